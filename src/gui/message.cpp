/*
 * Builds texts as small trees and turns them into strings only when asked. translate, join and arg
 * store the ingredients; english and translated both go through resolve, which resolves the nested
 * messages first, in the same language, and then substitutes or joins them.
 */
#include "gui/message.h"

#include "gui/language.h"

#include <QStringList>

#include <utility>

namespace {

// Puts argument k in place of every %k of `text` (k from 1 to 99); a % that is
// not followed by the number of an argument stays.
QString substitute(const QString& text, const QStringList& arguments) {
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            int digits = 1;
            // Two digits are taken together when they are there. With three arguments "%12"
            // therefore stays as it is, and does not become argument 1 followed by a 2.
            if (i + 2 < text.size() && text.at(i + 2).isDigit())
                digits = 2;
            const int k = text.mid(i + 1, digits).toInt();
            if (k >= 1 && k <= arguments.size()) {
                result += arguments.at(k - 1);
                // Skips the digits, and the loop's own step skips the percent sign. The inserted
                // argument is not scanned.
                i += digits;
                continue;
            }
        }
        result += text.at(i);
    }
    return result;
}

} // namespace

Message::Message(QString text)
    : text(std::move(text)) {}

Message Message::translate(const char* context, const char* source, const char* disambiguation,
                           int n) {
    Message m;
    m.kind = Kind::translated;
    m.context = context;
    m.source = source;
    m.disambiguation = disambiguation;
    m.n = n;
    return m;
}

Message Message::join(const std::vector<Message>& parts, const QString& separator) {
    Message m;
    m.kind = Kind::joined;
    m.text = separator;
    // Dropping empty parts here keeps separators from doubling or standing at the ends.
    for (const Message& part : parts) {
        if (!part.isEmpty())
            m.items.push_back(part);
    }
    return m;
}

// Works on a copy, so one message can serve as the base for several. On a joined message the
// argument becomes a further part, even when it is empty.
Message Message::arg(const Message& argument) const {
    Message m = *this;
    m.items.push_back(argument);
    return m;
}

// Judged without resolving: a translated message counts as not empty whatever its translation
// says, and a plain one is judged by its own text, not by its arguments.
bool Message::isEmpty() const {
    switch (kind) {
    case Kind::plain:
        return text.isEmpty();
    case Kind::translated:
        return false;
    case Kind::joined:
        return items.empty();
    }
    return true;
}

QString Message::english() const {
    return resolve(true);
}

QString Message::translated() const {
    return resolve(false);
}

QString Message::resolve(bool english) const {
    QStringList resolved;
    for (const Message& item : items)
        resolved << item.resolve(english);
    switch (kind) {
    case Kind::plain:
        return items.empty() ? text : substitute(text, resolved);
    case Kind::joined:
        return resolved.join(text);
    case Kind::translated:
        break;
    }
    const QString base = english ? english_text(context, source, disambiguation, n)
                                 : interface_text(context, source, disambiguation, n);
    return substitute(base, resolved);
}
