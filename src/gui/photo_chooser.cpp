/*
 * Shows the file dialog for a photo and keeps its folder in the settings between calls.
 * start_folder reads what choose_photo stored after the previous choice.
 */
#include "gui/photo_chooser.h"

#include "gui/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString last_folder_key = QStringLiteral("image/lastFolder");

QString start_folder() {
    const QString last = open_settings()->value(last_folder_key).toString();
    // The remembered folder may have been removed or be on a drive no longer mounted, so it is
    // checked before use.
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists())
        return pictures;
    return QDir::homePath();
}

} // namespace

QString choose_photo(QWidget* parent) {
    // The chooser's name filters ignore case: phones write IMG_1234.JPG.
    const QString images = QStringLiteral("*.jpg *.jpeg *.png *.webp *.tif *.tiff *.bmp *.pbm "
                                          "*.pgm *.ppm *.pnm *.pam *.pfm *.sr *.ras *.hdr *.pic "
                                          "*.jp2 *.exr");
    // The patterns are put in after translation, so translators see only the %1; two semicolons
    // separate the filters.
    const QString filters =
        QCoreApplication::translate("MainWindow", "Images (%1);;All files (*)").arg(images);
    const QString chosen = QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("MainWindow", "Choose a photo of the receipt"),
        start_folder(), filters);
    // A cancelled dialog gives an empty string, which must not replace the remembered folder.
    if (!chosen.isEmpty())
        open_settings()->setValue(last_folder_key, QFileInfo(chosen).absolutePath());
    return chosen;
}
