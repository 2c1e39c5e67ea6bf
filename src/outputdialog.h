#pragma once

#include <QDialog>

class Check;

namespace Ui {
class OutputDialog;
}

class OutputDialog : public QDialog {
    Q_OBJECT

public:
    OutputDialog(QWidget* parent, Check& check);
    ~OutputDialog() override;

private:
    Check& check;
    Ui::OutputDialog* ui;
};
