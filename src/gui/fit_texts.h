#pragma once

#include <initializer_list>

class QWidget;

// The forms give their buttons and check boxes fixed sizes made for the
// English texts. Where a text needs more room (a translation, a large font),
// the widget grows to the right as far as its size hint; otherwise, and again
// once the text fits, it keeps the form's width.
void fit_to_texts(std::initializer_list<QWidget*> widgets);
