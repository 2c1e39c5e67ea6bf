#pragma once

#include "parser/parser.h"

#include <QMainWindow>

#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void setupStoresList();

private slots:
    void on_checkType_currentIndexChanged(int index);
    void on_parseButton_clicked();
    void on_storeType_currentIndexChanged(int index);
    void on_chooseImageButton_clicked();

private:
    // The store module file at a selector position, read from a fresh listing;
    // empty (after telling the user why) when there is none.
    std::string store_module_path(int index);
    // Loads a store module into the parser; reports and keeps the loaded one
    // when it fails.
    bool load_store_module(const std::string& path);
    void report(const QString& message);
    // Reads the receipt's QR code in the photo at `path`, if it has one.
    void read_receipt_code(const QString& path);
    // What the receipt states as its total: for the image page the QR code of
    // the photo last recognised, else the printed total the store finds.
    std::optional<long long> receipt_total(const std::wstring& text);

    Parser parser;
    std::unique_ptr<Ui::MainWindow> ui;
    // The total in the QR code of the photo last recognised, in kopecks.
    std::optional<long long> photo_total;
};
