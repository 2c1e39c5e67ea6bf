/*
 * Flattens both wordings of a message with simplified(), line breaks becoming spaces.
 */
#include "gui/report.h"

#include <iostream>

QString report_line(const Message& message) {
    std::cerr << message.english().simplified().toStdString() << std::endl;
    return message.translated().simplified();
}
