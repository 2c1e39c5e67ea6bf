// Every text that the sources hand to the translation lookup is translated:
// lupdate, run over src/ into a copy of each translation file, finds nothing
// new, unfinished or gone; every translation keeps the placeholders of its
// source; and every text in a tr() or translate() call is one that lupdate
// can read.
#include "support/run_program.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TranslationFile {
    const char* name;
    // The English file holds only the plural forms of the texts.
    bool plural_only;
    // How many forms a text with a number needs in this language: 3 for Russian, 2 for English.
    int plural_forms;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TranslationFile; failures then show the file name instead of raw bytes.
void PrintTo(const TranslationFile& f, std::ostream* out) {
    *out << f.name;
}

// One message of a translation file, with the context it stands under. A numerus entry has a list
// of plural forms, another entry a single text.
struct Entry {
    QString context;
    QString source;
    bool numerus = false;
    QString type;             // "", "unfinished", "vanished" or "obsolete"
    QStringList translations; // the text, or each plural form
};

// Reads the file in one pass and relies on the order of its elements: a context's name precedes
// its messages, and in a message the source precedes the translation. Throws when the file cannot
// be opened or is not well-formed.
std::vector<Entry> read_ts(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    QXmlStreamReader xml(&file);
    std::vector<Entry> entries;
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            // Kept for the messages that follow, until the next context's name.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starts afresh, so that the flag and texts of the message before do not carry over.
            entry = Entry();
            entry.context = context;
            entry.numerus = xml.attributes().value("numerus") == QLatin1String("yes");
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value("type").toString();
            // A numerus translation contains child elements, on which readElementText would raise
            // an error. Its forms are left to the numerusform branch.
            if (!entry.numerus)
                entry.translations << xml.readElementText();
            // Stored before the plural forms are read, because that branch adds them to the last
            // entry.
            entries.push_back(entry);
        } else if (xml.name() == QLatin1String("numerusform")) {
            entries.back().translations << xml.readElementText();
        }
    }
    // atEnd() is also true after a parse error, so without this check a broken file would pass for
    // a shorter one.
    if (xml.hasError())
        throw std::runtime_error(path + ": " + xml.errorString().toStdString());
    return entries;
}

std::string listed(const std::vector<const Entry*>& entries) {
    std::string text;
    for (const Entry* e : entries)
        text += "  " + e->context.toStdString() + ": \"" + e->source.toStdString() + "\"\n";
    return text;
}

// A fresh directory that goes with the object.
class TempDirectory {
public:
    TempDirectory() {
        // mkdtemp replaces the X characters in place, so it needs a writable string; the result is
        // the name of the directory it made.
        std::string pattern = (fs::temp_directory_path() / "sumtrail-ts-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary directory");
        dir = pattern;
    }
    ~TempDirectory() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // A copy would remove the same directory a second time, possibly while the other object still
    // uses it.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& path() const { return dir; }

private:
    std::string dir;
};

// The translation file as lupdate leaves it after reading the sources.
std::vector<Entry> updated(const TranslationFile& file) {
    // Must outlive read_ts below, since the directory goes at the end of this function. lupdate
    // rewrites the file it is given, hence the copy: the project's own translations stay as they
    // are.
    const TempDirectory dir;
    const std::string copy = dir.path() + "/" + file.name;
    fs::copy_file(std::string(SUMTRAIL_TRANSLATIONS_DIR) + "/" + file.name, copy);
    // No -no-obsolete here: lupdate then keeps texts that have left the sources and marks them,
    // which is how the test finds them.
    std::vector<std::string> arguments = {"-locations", "none", SUMTRAIL_SOURCES, "-ts", copy};
    // Without this option lupdate would add the texts without a number to the English file as
    // unfinished.
    if (file.plural_only)
        arguments.insert(arguments.begin(), "-pluralonly");
    const ProgramRun run = run_program(SUMTRAIL_LUPDATE, arguments);
    if (run.exit_code != 0)
        throw std::runtime_error("lupdate failed: " + run.err);
    return read_ts(copy);
}

class Translations : public testing::TestWithParam<TranslationFile> {};

TEST_P(Translations, LupdateFindsNoTextMissing) {
    const TranslationFile& file = GetParam();
    // These point into entries, which must not change or go before the messages are built.
    std::vector<const Entry*> missing;
    std::vector<const Entry*> gone;
    const std::vector<Entry> entries = updated(file);
    for (const Entry& e : entries) {
        if (e.type == QLatin1String("unfinished"))
            missing.push_back(&e);
        else if (e.type == QLatin1String("vanished") || e.type == QLatin1String("obsolete"))
            gone.push_back(&e);
    }
    // Unlike the run in updated(), the suggested command drops the texts that are gone, so that
    // running it clears the second complaint.
    const std::string update = std::string("lupdate ") + (file.plural_only ? "-pluralonly " : "") +
                               "-locations none -no-obsolete src -ts translations/" + file.name;
    EXPECT_TRUE(missing.empty()) << "Texts without a translation in translations/" << file.name
                                 << " (run " << update << ", then translate them):\n"
                                 << listed(missing);
    EXPECT_TRUE(gone.empty()) << "Translations in translations/" << file.name
                              << " of texts the sources no longer have (run " << update << "):\n"
                              << listed(gone);
}

// "%1 %2 %n": the placeholders of a text, each once, in order.
std::string placeholders(const QString& text) {
    // Matches %1 to %99 and %n. The set makes order and repetition irrelevant: "%2 of %1" and "%1:
    // %2, %1" both give "%1 %2", so a translation may reorder its placeholders.
    static const QRegularExpression placeholder(QStringLiteral("%(?:[1-9][0-9]?|n)"));
    std::set<std::string> found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured().toStdString());
    std::string list;
    for (const std::string& p : found)
        list += (list.empty() ? "" : " ") + p;
    return list;
}

TEST_P(Translations, EveryTranslationKeepsThePlaceholdersOfItsSource) {
    const TranslationFile& file = GetParam();
    // Reads the project's file itself, not a copy updated by lupdate.
    const std::vector<Entry> entries =
        read_ts(std::string(SUMTRAIL_TRANSLATIONS_DIR) + "/" + file.name);
    // With no entries the loop would check nothing and the test would pass.
    ASSERT_FALSE(entries.empty());
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.source.toStdString());
        if (file.plural_only) {
            EXPECT_TRUE(e.numerus) << "the English file holds plural forms only";
        }
        EXPECT_EQ(e.translations.size(), e.numerus ? file.plural_forms : 1);
        for (const QString& t : e.translations) {
            EXPECT_FALSE(t.isEmpty());
            // Applies to each plural form on its own, so a form that leaves out %n fails even when
            // the others have it.
            EXPECT_EQ(placeholders(t), placeholders(e.source)) << t.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Translations,
                         testing::Values(TranslationFile{"sumtrail_ru.ts", false, 3},
                                         TranslationFile{"sumtrail_en.ts", true, 2}),
                         [](const auto& info) {
                             // Names must differ within the suite. They depend on plural_only
                             // alone, so another file with the same flag as one of these needs a
                             // new naming rule.
                             return std::string(info.param.plural_only ? "English" : "Russian");
                         });

// The string literals, joined as the compiler joins adjacent ones, that start
// at `at`; empty when there is no literal there.
QString literal_at(const QString& code, int& at) {
    QString text;
    bool found = false;
    // Each turn skips white space and reads one literal, so "a " "b" gives a b. On return, at
    // stands on the first character that is neither, where the caller looks for a comma.
    for (;;) {
        while (at < code.size() && code.at(at).isSpace())
            ++at;
        if (at >= code.size() || code.at(at) != QLatin1Char('"'))
            break;
        found = true;
        for (++at; at < code.size() && code.at(at) != QLatin1Char('"'); ++at) {
            // The character after a backslash is consumed with it, so an escaped quote does not
            // end the literal.
            if (code.at(at) == QLatin1Char('\\') && at + 1 < code.size()) {
                ++at;
                const QChar c = code.at(at);
                text += c == QLatin1Char('n')   ? QChar('\n')
                        : c == QLatin1Char('t') ? QChar('\t')
                                                : c;
            } else {
                text += code.at(at);
            }
        }
        // Steps over the closing quote. If the code ended inside the literal, at is now one past
        // its size, which is why the bounds are tested with < and >= rather than equality.
        ++at;
    }
    return found ? text : QString();
}

// lupdate skips a translate() call whose arguments it cannot read (a
// static_cast<int>(…) as the number, for one) without a word, and the text
// then never reaches a translator.
TEST(TranslationCalls, EveryTextInTheSourcesReachesLupdate) {
    std::set<std::pair<QString, QString>> known;
    std::set<QString> known_sources;
    // The Russian file is used because it is updated without -pluralonly and so takes in texts
    // without a number too.
    for (const Entry& e : updated(TranslationFile{"sumtrail_ru.ts", false, 3})) {
        known.emplace(e.context, e.source);
        known_sources.insert(e.source);
    }

    // The word boundary keeps names that merely end in tr, such as str(, from matching.
    // Declarations match as well, but drop out below for want of a literal.
    static const QRegularExpression call(QStringLiteral("\\b(tr|translate)\\s*\\("));
    std::vector<std::string> lost;
    int calls = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SUMTRAIL_SOURCES)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const QString code = QString::fromStdString(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        for (auto it = call.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            int at = m.capturedEnd();
            QString context;
            // translate() names its context first. A call whose context is not a literal followed
            // by a comma is passed over, as there is no pair to look up.
            if (m.captured(1) == QLatin1String("translate")) {
                context = literal_at(code, at);
                while (at < code.size() && code.at(at).isSpace())
                    ++at;
                if (context.isEmpty() || at >= code.size() || code.at(at) != QLatin1Char(','))
                    continue;
                ++at;
            }
            const QString source = literal_at(code, at);
            // A variable or other expression in place of the text gives nothing to compare.
            if (source.isEmpty())
                continue;
            ++calls;
            // A tr() call does not spell out its context, so its text is accepted under any
            // context; for translate() the pair must match.
            const bool read = context.isEmpty() ? known_sources.count(source) > 0
                                                : known.count({context, source}) > 0;
            if (!read)
                lost.push_back(entry.path().filename().string() + ": \"" + source.toStdString() +
                               "\"");
        }
    }
    // If no call were found, the list of lost texts would be empty and the check below would prove
    // nothing.
    EXPECT_GT(calls, 0) << "the sources were read";
    std::string list;
    for (const std::string& text : lost)
        list += "  " + text + "\n";
    EXPECT_TRUE(lost.empty()) << "Texts that lupdate does not find in their tr() or translate() "
                                 "call (keep the number argument a plain name or int(…)):\n"
                              << list;
}

} // namespace
