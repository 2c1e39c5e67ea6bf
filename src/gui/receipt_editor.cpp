#include "gui/receipt_editor.h"

#include "utils/receipt_text.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>

namespace {

// The UTF-8 length of `text`, as the receipt is read, without converting it.
std::uint64_t utf8_length(const QString& text) {
    std::uint64_t bytes = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // A surrogate pair is four bytes, two for each half.
        bytes += u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return bytes;
}

} // namespace

ReceiptEditor::ReceiptEditor(QWidget* parent)
    : QPlainTextEdit(parent) {}

void ReceiptEditor::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    const std::uint64_t kept =
        utf8_length(document()->toPlainText()) - utf8_length(textCursor().selectedText());
    if (kept + utf8_length(text) > max_receipt_text_bytes) {
        emit insertionRefused();
        return;
    }
    text.replace(QChar(0x85), QLatin1Char('\n'));
    QMimeData normalised;
    normalised.setText(text);
    QPlainTextEdit::insertFromMimeData(&normalised);
}
