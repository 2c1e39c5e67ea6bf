#pragma once

#include <QString>

// The interface languages: "en", the texts as the program writes them (its
// translation only spells plural forms), and "ru".
QString remembered_language();
void remember_language(const QString& language);

// Installs the translations of `language` for the whole application in place
// of those of the language before; an unknown language is taken as "en".
void install_language(const QString& language);
