#pragma once

#include <string>

// A receipt text as the window's text editor hands it over, for readers of
// receipt files to see what a user who pastes it sees: every kind of line end
// (CR LF, CR, the Unicode line and paragraph separators) becomes a line feed
// and a no-break space a blank.
std::wstring as_edited_text(const std::wstring& text);
