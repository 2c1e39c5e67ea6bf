#include "outputdialog.h"

#include "ui_outputdialog.h"

OutputDialog::OutputDialog(QWidget* parent, Check& check)
    : QDialog(parent)
    , check(check)
    , ui(new Ui::OutputDialog)
{
    ui->setupUi(this);
}

OutputDialog::~OutputDialog()
{
    delete ui;
}
