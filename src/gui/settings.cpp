/*
 * Works out the settings path from the environment and opens it as INI.
 */
#include "gui/settings.h"

#include <QDir>
#include <QString>

#include <cstdlib>

std::unique_ptr<QSettings> open_settings() {
    QString folder = QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME"));
    // An unset, empty or relative value, such as "conf", falls back to HOME.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QString::fromLocal8Bit(std::getenv("HOME")) + QStringLiteral("/.config");
    return std::make_unique<QSettings>(folder + QStringLiteral("/sumtrail/sumtrail.conf"),
                                       QSettings::IniFormat);
}
