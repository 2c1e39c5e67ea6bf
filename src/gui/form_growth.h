#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

// The forms place their widgets at fixed positions made for their default
// size. In a larger window the widgets added here take the extra room, or
// follow the edges beside and below them; at the form's size, and below it,
// every one of them has the form's geometry.
class FormGrowth {
public:
    enum Edges {
        // The widget takes the extra width or height.
        grow_wide = 1,
        grow_tall = 2,
        // The widget moves with the right or the bottom edge.
        follow_right = 4,
        follow_bottom = 8,
    };

    // `widget` at its place now, which is its place in the form; `edges` is
    // an OR of Edges. A size the widget does not grow in is left as the
    // widget has it (a button that grew for its text keeps its width).
    void add(QWidget* widget, int edges);

    // Places the widgets for `room` more than the form has in each direction
    // (none where it is negative).
    void place(QSize room) const;

private:
    struct Entry {
        QPointer<QWidget> widget;
        QRect place;
        int edges;
    };
    std::vector<Entry> entries;
};
