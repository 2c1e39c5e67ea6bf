/*
 * Logs a message to standard error, whitespace collapsed.
 */
#include "report.h"

#include <iostream>

QString report_line(const QString& message) {
    // Inner line breaks become single blanks.
    QString line = message.simplified();
    std::cerr << line.toStdString() << std::endl;
    return line;
}
