#pragma once

#include <QString>

// Writes a message as one line on standard error and returns that line, so
// that a window can show the same text.
QString report_line(const QString& message);
