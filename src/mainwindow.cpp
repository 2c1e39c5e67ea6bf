#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "check/check.h"
#include "check/receipt_code.h"
#include "check/total_check.h"
#include "image/checkimage.h"
#include "image/qrcode.h"
#include "outputdialog.h"
#include "report.h"
#include "utils/module_directory.h"

#include <QApplication>
#include <QFileDialog>

#include <exception>
#include <iostream>

namespace {

QString file_name(const std::string& path) {
    return QString::fromStdString(path.substr(path.rfind('/') + 1));
}

QString cannot_load(const std::string& path, const std::exception& e) {
    return MainWindow::tr("Cannot load store module %1: %2")
        .arg(QString::fromStdString(path), QString::fromStdString(e.what()));
}

// Recognition blocks the event loop, so the cursor tells the user to wait.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::MainWindow>()) {
    ui->setupUi(this);
    setupStoresList();
}

MainWindow::~MainWindow() = default;

void MainWindow::report(const QString& message) {
    statusBar()->showMessage(report_line(message));
}

void MainWindow::setupStoresList() {
    parser = Parser();
    std::vector<std::string> paths;
    try {
        paths = parser.search_modules();
    } catch (const std::exception& e) {
        report(tr("Cannot list the store modules: %1").arg(QString::fromStdString(e.what())));
        return;
    }

    // Every entry gets an item, loadable or not, so that item i keeps naming
    // entry i of a listing.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        QString item;
        try {
            item = QString::fromStdWString(StoreModule(paths[i]).get_name());
        } catch (const std::exception& e) {
            item = file_name(paths[i]) + tr(" (cannot be loaded)");
            // Item 0 is loaded by the store-change slot as soon as it is
            // appended, and that slot reports its own failure.
            if (i > 0)
                report(cannot_load(paths[i], e));
        }
        ui->storeType->addItem(item);
    }
}

void MainWindow::on_checkType_currentIndexChanged(int index) {
    ui->inputHolder->setCurrentIndex(index);
}

std::string MainWindow::store_module_path(int index) {
    std::vector<std::string> paths;
    try {
        paths = parser.search_modules();
    } catch (const std::exception& e) {
        report(tr("Cannot list the store modules: %1").arg(QString::fromStdString(e.what())));
        return {};
    }
    if (index < 0 || static_cast<std::size_t>(index) >= paths.size()) {
        if (paths.empty() && ui->storeType->count() == 0) {
            report(tr("No store module is installed. Put store module files into %1 and restart "
                      "sumtrail.")
                       .arg(QString::fromStdString(module_directory(store_modules_literal))));
        } else {
            report(tr("The store module directory has changed. Restart sumtrail to refresh the "
                      "store list."));
        }
        return {};
    }
    return paths[static_cast<std::size_t>(index)];
}

bool MainWindow::load_store_module(const std::string& path) {
    try {
        parser.set_module(path);
        return true;
    } catch (const std::exception& e) {
        report(cannot_load(path, e));
        return false;
    }
}

void MainWindow::on_storeType_currentIndexChanged(int index) {
    const std::string path = store_module_path(index);
    if (!path.empty())
        load_store_module(path);
}

void MainWindow::on_parseButton_clicked() {
    QString text;
    if (ui->checkType->currentIndex() == 0)
        text = ui->checkContent->toPlainText();
    else
        text = ui->checkContentFromImage->toPlainText();
    const std::wstring check_plaintext = text.toStdWString();

    const std::string path = store_module_path(ui->storeType->currentIndex());
    if (path.empty() || !load_store_module(path))
        return;

    std::vector<Goods> goods;
    try {
        goods = parser.parse(check_plaintext);
    } catch (const std::exception& e) {
        report(tr("Cannot parse the receipt with store module %1: %2")
                   .arg(QString::fromStdString(path), QString::fromStdString(e.what())));
        return;
    }
    if (goods.empty()) {
        report(QStringLiteral(
            "An error has occured. Check was matched incorrectly. Vector sizes are different"));
        return;
    }

    Check check;
    for (const Goods& g : goods)
        check.add_goods(g);

    // The dialog refers to this receipt, so it goes with it. Shown before
    // exec(), it would stay modeless and leave Parse pressable while it is
    // open on this receipt.
    OutputDialog d(this, check);
    d.set_receipt_total(receipt_total(check_plaintext));
    d.setModal(true);
    d.show();
    if (d.exec() == QDialog::Accepted)
        statusBar()->showMessage(d.saved_message());
}

void MainWindow::on_chooseImageButton_clicked() {
    const QString filename = QFileDialog::getOpenFileName();
    // A cancelled chooser leaves the label and the user's corrected text alone.
    if (filename.isEmpty())
        return;

    const std::string path = filename.toStdString();
    // What was said of the previous photo, its QR code included, is stale.
    photo_total.reset();
    statusBar()->clearMessage();
    std::cout << path << std::endl;
    const std::string new_text = "Path to image: " + path;
    ui->pathLabel->setText(QString::fromStdString(new_text));

    try {
        BusyCursor busy;
        CheckImage i(path);
        const std::string parsed = i.parse_text();
        ui->checkContentFromImage->setPlainText(QString::fromStdString(parsed));
    } catch (const std::exception& e) {
        report(tr("Cannot recognise the text of %1: %2")
                   .arg(filename, QString::fromStdString(e.what())));
        return;
    }
    read_receipt_code(filename);
}

void MainWindow::read_receipt_code(const QString& path) {
    std::optional<std::string> text;
    try {
        BusyCursor busy;
        text = read_qr_code(path.toStdString());
    } catch (const std::exception& e) {
        report(
            tr("Cannot look for a QR code in %1: %2").arg(path, QString::fromStdString(e.what())));
        return;
    }
    // Most photos show no code, and that is no error.
    if (!text)
        return;
    try {
        const ReceiptCode code = ReceiptCode::parse(*text);
        photo_total = code.total_kopecks;
        statusBar()->showMessage(
            tr("Receipt QR code: %1").arg(QString::fromStdString(code.describe())));
    } catch (const std::exception& e) {
        report(tr("The QR code in %1 is not a receipt's: %2")
                   .arg(path, QString::fromStdString(e.what())));
    }
}

std::optional<long long> MainWindow::receipt_total(const std::wstring& text) {
    if (ui->checkType->currentIndex() == 1 && photo_total)
        return photo_total;
    try {
        if (const std::optional<double> printed = parser.printed_total(text))
            return to_kopecks(*printed);
    } catch (const std::exception& e) {
        report(tr("Cannot read the receipt's printed total: %1")
                   .arg(QString::fromStdString(e.what())));
    }
    return std::nullopt;
}
