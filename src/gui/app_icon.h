#pragma once

#include <QIcon>

// The program's icon, the receipt of dist/io.github.sumtrail.Sumtrail.svg,
// painted at the usual sizes so that no image plugin is needed to show it.
QIcon app_icon();
