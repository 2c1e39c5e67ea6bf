#include "gui/form_growth.h"

void FormGrowth::add(QWidget* widget, unsigned follow) {
    members.push_back({widget, widget->geometry(), follow});
}

void FormGrowth::place(QSize room) const {
    room = room.expandedTo(QSize(0, 0));
    for (const Member& m : members) {
        const int y = m.form.y() + (m.follow & down ? room.height() : 0);
        const int width = m.follow & wider ? m.form.width() + room.width() : m.widget->width();
        const int height = m.follow & taller ? m.form.height() + room.height() : m.widget->height();
        m.widget->setGeometry(m.form.x(), y, width, height);
    }
}
