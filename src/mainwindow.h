#pragma once

#include "gui/form_growth.h"
#include "check/receipt_date.h"
#include "gui/message.h"
#include "parser/parser.h"
#include "reading/photo_text.h"
#include "reading/store_catalogue.h"

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QTextEdit>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Ui {
class MainWindow;
}

struct ReceiptResult;
struct QrCodeOutcome;
class PhotoPane;
class QAction;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    // `sample_folder` holds the sample store modules installed with the
    // program; they are copied into an empty store module directory. The
    // default is share/sumtrail/modules/stores beside the program's bin folder.
    MainWindow(QWidget* parent, const QString& sample_folder);
    ~MainWindow() override;

    void setupStoresList();

    // The folder that holds the sample store modules of an installed program.
    static QString installed_sample_folder();

    // Shows the photo at `path` beside the image page's text, where the
    // window has the room. `places_by_text_line[i]` is where line i of the
    // text, as the editor holds it now, was read on the photo, upright as
    // its EXIF orientation tag says (an empty box where it is not known).
    void show_photo(const QString& path, std::vector<LineBox> places_by_text_line);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The window's size and position are kept for the next start.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_checkType_currentIndexChanged(int index);
    void on_parseButton_clicked();
    void on_storeType_currentIndexChanged(int index);
    void on_chooseImageButton_clicked();
    void on_openStoreFolderAction_triggered();
    void on_reloadStoresAction_triggered();
    void on_aboutAction_triggered();
    void on_quitAction_triggered();
    void on_photoModeCheckBox_toggled(bool checked);
    void on_englishAction_triggered();
    void on_russianAction_triggered();

private:
    // Lists the user's stores into the selector, after copying the sample
    // modules into an empty directory. False, after telling the user, when
    // the directory cannot be listed.
    bool fill_store_list();
    // Whether the selector's last item, the automatic reading, is chosen.
    bool automatic_chosen() const;
    // The text of a store's selector item.
    static Message store_item(const StoreCatalogue::Entry& entry);
    // Loads the store of selector item `index` into the parser from its file;
    // false, after telling the user unless `quietly`, when it cannot.
    bool load_store(int index, bool quietly);
    // The installed samples, the modules that cannot be loaded and, for an
    // empty list, where modules go.
    Message store_list_summary() const;
    static Message no_store_module(const std::string& directory);

    // A failure: one line on standard error, in English, and the same in the
    // status bar, in the interface language.
    void report(const Message& message);
    // What an action did, in the status bar only.
    void tell(const Message& message);
    void display_status(const QString& text);
    // The bar cuts a message that does not fit; its tooltip then holds it whole.
    void fit_status_tip();
    void clear_status();

    // Remembers the language and, when it is another one, puts every text of
    // the window into it.
    void choose_language(const QString& chosen);
    void retranslate();
    // The texts of the actions that the form does not have.
    void name_actions();

    // Shows what the photo's QR code says and keeps its total.
    void show_receipt_code(const QString& path, const QrCodeOutcome& code);
    // Paints the editor lines of the goods lines that do not add up and of
    // the lines not read, and says which text lines they are.
    Message mark_lines(const ReceiptResult& result);
    // Paints the characters of the image page's text that the repair changed
    // ((position, length) in code points).
    void mark_repairs(const QString& text,
                      const std::vector<std::pair<std::size_t, std::size_t>>& changed);

    // Gives the room of a window larger than the form to the editors and,
    // on the image page, to the photo pane.
    void lay_out();
    // Takes the cursor of the page's editor to its next marked line.
    void go_to_next_marked_line();

    Parser parser;
    std::unique_ptr<Ui::MainWindow> ui;
    // The window's size in the form, and the widgets that take the room
    // beyond it.
    QSize form_size;
    QRect form_pages;
    int form_parse_bottom = 0;
    FormGrowth growth;
    QAction* next_marked_action = nullptr;
    PhotoPane* photo_pane = nullptr;
    QString sample_folder;
    // The interface language in use, "en" or "ru".
    QString language;
    // The user's stores, item i of the selector naming entry i.
    StoreCatalogue catalogue;
    // The total in the QR code of the photo last recognised, in kopecks, and
    // the day the code gives.
    std::optional<long long> photo_total;
    std::optional<CalendarDate> photo_date;
    // Whether a photo has been recognised into the image page's editor, and
    // which one.
    bool photo_recognised = false;
    // The photo was read with the plain engine call, not in receipt photo mode.
    bool photo_read_plainly = false;
    QString photo_path;
    // The repair's marks on the image page's text, kept under the marks of
    // goods lines that do not add up.
    QList<QTextEdit::ExtraSelection> repair_marks;
    // What the status bar says.
    Message status;
};
