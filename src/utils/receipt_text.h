#pragma once

#include <cstdint>
#include <string>

// No receipt text comes near this size, not a month of receipts in one
// file; the window and sumtrail-parse refuse a longer one before they read
// it whole.
constexpr std::uint64_t max_receipt_text_bytes = 16ull * 1024 * 1024;

// A receipt text as the window's text editor hands it over, for readers of
// receipt files to see what a user who pastes it sees: every kind of line end
// (CR LF, CR, the next-line character U+0085, the Unicode line and paragraph
// separators) becomes a line feed and a no-break space a blank.
std::wstring as_edited_text(const std::wstring& text);
