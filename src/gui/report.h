#pragma once

#include "gui/message.h"

#include <QString>

// Writes a message in English as one line on standard error, whatever the
// interface language, and returns that line in the interface language, so
// that a window can show the same message.
QString report_line(const Message& message);
