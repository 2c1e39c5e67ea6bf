#pragma once

#include <QSettings>

#include <memory>

// The program's remembered choices, in $XDG_CONFIG_HOME/sumtrail/sumtrail.conf
// (else $HOME/.config/sumtrail/sumtrail.conf). The file is found afresh on
// every call, so a changed HOME takes effect at once.
std::unique_ptr<QSettings> open_settings();
