#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

// The forms place their widgets at fixed positions made for the window's
// default size. In a larger window, the widgets added here take the extra
// room: each follows it with the edges it is added with. At the form's size,
// and below it, every one of them has the form's geometry.
class FormGrowth {
public:
    enum Follow : unsigned {
        wider = 1,  // the right edge follows the room to the right
        taller = 2, // the bottom edge follows the room below
        down = 4,   // the whole widget moves with the room below
    };

    // Takes `widget`'s geometry now as its form geometry. A size the widget
    // does not follow in is left as the widget has it (a button that grew
    // for its text keeps its width).
    void add(QWidget* widget, unsigned follow);

    // Places the widgets for `room` more than the form has in each direction
    // (none where it is negative).
    void place(QSize room) const;

private:
    struct Member {
        QWidget* widget;
        QRect form;
        unsigned follow;
    };
    std::vector<Member> members;
};
