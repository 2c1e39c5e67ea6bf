#pragma once

#include <QString>

class QWidget;

// Asks for a photo of a receipt. The chooser lists images (the formats the
// recognition reads, whatever the case of their extension) and opens in the
// folder of the photo chosen last, else in the pictures folder, else in the
// home folder; the folder of the photo chosen is remembered. Empty when the
// chooser is cancelled.
QString choose_photo(QWidget* parent);
