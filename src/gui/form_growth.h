#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

// Lets a form whose widgets stand at fixed places grow with its window: at
// the form's own size every widget keeps its place, and what a larger window
// gives in width and height goes to the widgets that take it, while those
// beside or below them follow the edges. A form never gets smaller than its
// own size.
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

    // The form as it is now is its own size.
    explicit FormGrowth(QWidget* form);

    // `widget` at its place now, which is its place in the form; `edges` is
    // an OR of Edges.
    void add(QWidget* widget, int edges);
    // Places every widget for the form's size now; for the form's resize event.
    void apply();

private:
    struct Entry {
        QPointer<QWidget> widget;
        QRect place;
        int edges;
    };
    QWidget* form;
    QSize form_size;
    std::vector<Entry> entries;
};
