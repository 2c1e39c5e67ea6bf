// gui/: the window's helpers: texts in the user's language, settings, the recognition dialog, the
// icon.
#pragma once

#include <QString>

#include <vector>

// A text for the user, kept as the source text of its translation with its
// arguments, so that it can be said in English on the console and in the
// interface language in the window, also again after the language changed.
class Message {
public:
    Message() = default;
    // A text that is the same in every language: a path, a store's name, a
    // reason given by the system or a library.
    explicit Message(QString text);

    // The same arguments as QCoreApplication::translate, so that lupdate
    // finds the text. Source texts are literals: only their addresses are kept.
    static Message translate(const char* context, const char* source,
                             const char* disambiguation = nullptr, int n = -1);
    // The parts with `separator` between them; empty parts are left out.
    static Message join(const std::vector<Message>& parts, const QString& separator);

    // The next argument: %1 for the first call, %2 for the second and so on.
    // All are put in at once, so an argument that holds "%2" stays as it is.
    Message arg(const Message& argument) const;
    Message arg(const QString& argument) const { return arg(Message(argument)); }

    bool isEmpty() const;
    // With the English plural forms.
    QString english() const;
    // In the language whose translations are installed.
    QString translated() const;

private:
    QString resolve(bool english) const;

    enum class Kind { plain, translated, joined };
    Kind kind = Kind::plain;
    // The plain text, or the separator of a join.
    QString text;
    const char* context = nullptr;
    const char* source = nullptr;
    const char* disambiguation = nullptr;
    int n = -1;
    // The arguments of a translated text, the parts of a join.
    std::vector<Message> items;
};
