#include "gui/form_growth.h"

#include <algorithm>

FormGrowth::FormGrowth(QWidget* form)
    : form(form)
    , form_size(form->size()) {
    form->setMinimumSize(form_size);
}

void FormGrowth::add(QWidget* widget, int edges) {
    entries.push_back({widget, widget->geometry(), edges});
}

void FormGrowth::apply() {
    const int wider = std::max(0, form->width() - form_size.width());
    const int taller = std::max(0, form->height() - form_size.height());
    for (const Entry& entry : entries) {
        if (entry.widget.isNull())
            continue;
        // A size the widget took for its text (see fit_to_texts) stays where
        // the widget does not grow.
        const QRect& place = entry.place;
        entry.widget->setGeometry(
            place.x() + ((entry.edges & follow_right) != 0 ? wider : 0),
            place.y() + ((entry.edges & follow_bottom) != 0 ? taller : 0),
            (entry.edges & grow_wide) != 0 ? place.width() + wider : entry.widget->width(),
            (entry.edges & grow_tall) != 0 ? place.height() + taller : entry.widget->height());
    }
}
