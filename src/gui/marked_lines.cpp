/*
 * Finds the painted lines in the editor's extra selections and moves the cursor through them.
 * go_to_next_marked_line reads the list afresh on each call, so it follows the current marks and
 * relies on their ascending order.
 */
#include "gui/marked_lines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>

#include <algorithm>

std::vector<int> marked_lines(const QPlainTextEdit& editor) {
    std::vector<int> lines;
    for (const QTextEdit::ExtraSelection& mark : editor.extraSelections()) {
        if (!mark.format.property(QTextFormat::FullWidthSelection).toBool())
            continue;
        const QTextDocument* document = mark.cursor.document();
        if (document == nullptr)
            continue;
        const int first = document->findBlock(mark.cursor.selectionStart()).blockNumber();
        const int last = document->findBlock(mark.cursor.selectionEnd()).blockNumber();
        if (first < 0)
            continue;
        // An end that belongs to no block gives -1 for last; the maximum then still keeps the
        // first line.
        for (int line = first; line <= std::max(first, last); ++line)
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

bool go_to_next_marked_line(QPlainTextEdit& editor) {
    const std::vector<int> lines = marked_lines(editor);
    if (lines.empty())
        return false;
    const int current = editor.textCursor().blockNumber();
    // The search is for a strictly greater line: with marks on 2, 5 and 9, the cursor on 5 goes to
    // 9, and on 9 it wraps round to 2.
    const auto below = std::upper_bound(lines.begin(), lines.end(), current);
    const int next = below == lines.end() ? lines.front() : *below;
    const QTextBlock block = editor.document()->findBlockByNumber(next);
    if (!block.isValid())
        return false;
    editor.setTextCursor(QTextCursor(block));
    editor.ensureCursorVisible();
    return true;
}
