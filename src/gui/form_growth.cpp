/*
 * Records widget geometries once and computes each placement from those records, so repeated calls
 * with changing room do not add up.
 */
#include "gui/form_growth.h"

#include <algorithm>

void FormGrowth::add(QWidget* widget, int edges) {
    entries.push_back({widget, widget->geometry(), edges});
}

void FormGrowth::place(QSize room) const {
    const int wider = std::max(0, room.width());
    const int taller = std::max(0, room.height());
    for (const Entry& entry : entries) {
        // The QPointer becomes null when the widget is destroyed, so an entry may outlive its
        // widget.
        if (entry.widget.isNull())
            continue;
        const QRect& place = entry.place;
        // With 50 units of extra width, grow_wide turns a width of 200 into 250, and follow_right
        // turns x = 300 into 350.
        entry.widget->setGeometry(
            place.x() + ((entry.edges & follow_right) != 0 ? wider : 0),
            place.y() + ((entry.edges & follow_bottom) != 0 ? taller : 0),
            (entry.edges & grow_wide) != 0 ? place.width() + wider : entry.widget->width(),
            (entry.edges & grow_tall) != 0 ? place.height() + taller : entry.widget->height());
    }
}
