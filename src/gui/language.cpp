/*
 * Keeps the chosen interface language in the settings and swaps the application's translators to
 * match it. install_language fills program_texts and, for Russian, toolkit_texts. interface_text
 * checks program_texts to decide whether to ask the application for a translation or to fall back
 * to english_text, which has a translator of its own. take_russian_hint reads the same settings: a
 * stored language suppresses the hint.
 */
#include "gui/language.h"

#include "gui/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

const char* const language_key = "interface/language";
const char* const russian_hint_key = "interface/russianHintShown";

// The translators in use; they must outlive their installation.
std::unique_ptr<QTranslator> program_texts;
std::unique_ptr<QTranslator> toolkit_texts;

// Where the .qm files are: installed beside the program, else in the build
// tree the program was built in.
QString translations_folder() {
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/../share/sumtrail/translations"));
    if (QFileInfo::exists(installed + QStringLiteral("/sumtrail_en.qm")))
        return installed;
    return QStringLiteral(SUMTRAIL_BUILD_TRANSLATIONS);
}

// The first variable that is not empty decides, so LC_ALL=en_US hides LANG=ru_RU here; the system
// locale can still make the answer true. The third character is read only when the value is longer
// than "ru", and it keeps words that merely start with these letters from matching.
bool russian_locale() {
    QByteArray messages;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = qgetenv(variable);
        if (!messages.isEmpty())
            break;
    }
    // "ru", "ru_RU.UTF-8", "ru_UA", "ru.KOI8-R", "ru@…"
    const bool russian_messages = messages.startsWith("ru") &&
                                  (messages.size() == 2 || QByteArray("_.@").contains(messages[2]));
    return russian_messages || QLocale::system().language() == QLocale::Russian;
}

} // namespace

QString remembered_language() {
    const QString language = open_settings()->value(language_key).toString();
    return language == QLatin1String("ru") ? language : QStringLiteral("en");
}

void remember_language(const QString& language) {
    open_settings()->setValue(language_key, language);
}

void install_language(const QString& language) {
    const bool russian = language == QLatin1String("ru");
    // Both old translators go before anything is loaded, so a change from Russian to English
    // leaves no Russian toolkit texts behind.
    for (std::unique_ptr<QTranslator>* t : {&program_texts, &toolkit_texts}) {
        if (*t)
            QCoreApplication::removeTranslator(t->get());
        t->reset();
    }
    program_texts = std::make_unique<QTranslator>();
    // When loading fails the pointer is emptied again, because interface_text takes a null
    // program_texts as the sign to use English.
    if (program_texts->load(russian ? QStringLiteral("sumtrail_ru") : QStringLiteral("sumtrail_en"),
                            translations_folder()))
        QCoreApplication::installTranslator(program_texts.get());
    else
        program_texts.reset();
    // The toolkit's own texts (OK, Cancel, the file chooser), where Debian's
    // qttranslations5-l10n provides them.
    if (russian) {
        toolkit_texts = std::make_unique<QTranslator>();
        if (toolkit_texts->load(QStringLiteral("qtbase_ru"),
                                QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(toolkit_texts.get());
    }
}

QString english_text(const char* context, const char* source, const char* disambiguation, int n) {
    // Loaded once, on the first call, and not installed, so its texts do not depend on the
    // interface language. The folder lookup needs the application object to exist by then.
    static const std::unique_ptr<QTranslator> english = [] {
        auto texts = std::make_unique<QTranslator>();
        texts->load(QStringLiteral("sumtrail_en"), translations_folder());
        return texts;
    }();
    QString text = english->translate(context, source, disambiguation, n);
    if (text.isEmpty())
        text = QString::fromUtf8(source);
    // QTranslator leaves %n in the text, unlike QCoreApplication::translate, so it is filled in
    // here: with n = 3, "%n lines" becomes "3 lines". A negative n means the text has no number.
    if (n >= 0)
        text.replace(QLatin1String("%n"), QString::number(n));
    return text;
}

QString interface_text(const char* context, const char* source, const char* disambiguation, int n) {
    if (!program_texts)
        return english_text(context, source, disambiguation, n);
    return QCoreApplication::translate(context, source, disambiguation, n);
}

bool take_russian_hint() {
    const std::unique_ptr<QSettings> settings = open_settings();
    if (settings->contains(language_key) || settings->value(russian_hint_key).toBool() ||
        !russian_locale())
        return false;
    // Stored before returning, so the next call finds the flag and answers false.
    settings->setValue(russian_hint_key, true);
    return true;
}
