#pragma once

#include <QString>

// The interface languages: "en", the texts as the program writes them (its
// translation only spells plural forms), and "ru".
QString remembered_language();
void remember_language(const QString& language);

// Installs the translations of `language` for the whole application in place
// of those of the language before; an unknown language is taken as "en".
void install_language(const QString& language);

// The English text of a source text, whatever language is installed: the
// source itself, or its English plural form for `n`, with %n filled in.
QString english_text(const char* context, const char* source, const char* disambiguation, int n);

// The text of a source text in the interface language: the installed
// translation, or English while none is installed.
QString interface_text(const char* context, const char* source, const char* disambiguation, int n);

// True once only, under a Russian locale (the messages locale: LC_ALL, else
// LC_MESSAGES, else LANG; or the system locale) while no language has been
// chosen: the moment to say that the interface speaks Russian. Remembers
// that it came.
bool take_russian_hint();
