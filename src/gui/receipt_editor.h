#pragma once

#include <QPlainTextEdit>

class QMimeData;

// The window's receipt text editors. A paste or a drop that would make the
// text larger than max_receipt_text_bytes (utils/receipt_text.h) is refused
// whole before it reaches the editor, and the next-line character U+0085 of
// what is pasted becomes a line end, as sumtrail-parse takes it.
class ReceiptEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ReceiptEditor(QWidget* parent = nullptr);

signals:
    // A paste or drop was refused.
    void insertionRefused();

protected:
    void insertFromMimeData(const QMimeData* source) override;
};
