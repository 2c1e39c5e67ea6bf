#pragma once

#include <vector>

class QPlainTextEdit;

// The editor's lines painted across its whole width (the goods lines that do
// not add up and the lines not read), top to bottom, each once.
std::vector<int> marked_lines(const QPlainTextEdit& editor);

// Puts the editor's cursor at the start of the first marked line below the
// cursor's line, or of the first marked line when none is below. False, the
// cursor left where it is, when no line is marked.
bool go_to_next_marked_line(QPlainTextEdit& editor);
