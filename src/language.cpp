#include "language.h"

#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

const char* const language_key = "interface/language";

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
    for (std::unique_ptr<QTranslator>* t : {&program_texts, &toolkit_texts}) {
        if (*t)
            QCoreApplication::removeTranslator(t->get());
        t->reset();
    }
    program_texts = std::make_unique<QTranslator>();
    if (program_texts->load(russian ? QStringLiteral("sumtrail_ru") : QStringLiteral("sumtrail_en"),
                            translations_folder()))
        QCoreApplication::installTranslator(program_texts.get());
    // The toolkit's own texts (OK, Cancel, the file chooser), where Debian's
    // qttranslations5-l10n provides them.
    if (russian) {
        toolkit_texts = std::make_unique<QTranslator>();
        if (toolkit_texts->load(QStringLiteral("qtbase_ru"),
                                QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(toolkit_texts.get());
    }
}
