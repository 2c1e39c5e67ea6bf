/*
 * Widens widgets to their size hint, with the width found on the first call as the lower limit.
 */
#include "gui/fit_texts.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

void fit_to_texts(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets) {
        QVariant form_width = widget->property("formWidth");
        if (!form_width.isValid()) {
            form_width = widget->width();
            // Kept on the widget itself, so later calls compare with this width and not with an
            // already widened one.
            widget->setProperty("formWidth", form_width);
        }
        widget->resize(std::max(form_width.toInt(), widget->sizeHint().width()), widget->height());
    }
}
