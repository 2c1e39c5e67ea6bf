#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The faults text recognition makes in receipts that can be undone from the
// text alone, without a store module. Each function looks at the whole text
// and returns what to change, in text order and never overlapping, and how many
// numbers the changes repair. Lines are separated by line feeds.

// Replaces `length` characters at `position` with `replacement`.
struct TextEdit {
    std::size_t position = 0;
    std::size_t length = 0;
    std::wstring replacement;
};

struct TextEdits {
    std::vector<TextEdit> edits;
    std::size_t numbers = 0;
};

// Quantity lines: "1.000 X 49.90   ≡49.90_А", "64.50 *   1.250≡   80.63 С",
// "1.МОЛОКО 3,2% 1Л   79.90 *2   =   159.80", and "2 X 45.90" with its sum
// on a line of its own ("1   ≡91.80_А"). In them:
// - look-alike letters in the numbers become digits, a lone "З" a quantity 3
//   ("ЗХ 70.80" → "3Х 70.80"), and so does a position number ("З.СМЕТАНА");
// - a "+" or "°" read for "*" becomes "*" again where the line adds up;
// - a misread "≡" before the sum becomes "=": "Е178.00", "#61.20", "-=",
//   "1.000- 45.58"; so does one read as a digit or another mark, or lost,
//   where the line's arithmetic shows it ("1 X 96.90   296.90");
// - misread tax group marks after the sum are undone: a lone "_" goes, "_6",
//   "_5Б" and " 5" become "_Б" and " Б", a Latin "A" becomes "А".
// In the lines of totals and payments ("ИТОГ Е1143.28", "итого =2525.17") a
// misread "≡" becomes "=" and a total word that recognition put in small
// letters gets its capitals back. The register's own signs, blanks and
// layout stay as they are; lines that are not of these shapes are left alone.
TextEdits quantity_line_edits(const std::wstring& text);

// Numbers standing on their own (not glued to letters) in which recognition
// read a digit as a look-alike letter or mark: О, о, O, o, @, ©, ® for 0, З, з
// for 3, б for 6, l, I, | for 1. "1О9.9О" becomes "109.90"; "ООО", "1л", "С0",
// "1О" and "IO1" stay as they are.
TextEdits number_edits(const std::wstring& text);

// Latin letters inside a word that holds Cyrillic letters become their
// Cyrillic look-alikes ("Mолоко" → "Молоко"), when every Latin letter of the
// word has one; words without Cyrillic letters stay as they are ("DOLMIO").
TextEdits lookalike_letter_edits(const std::wstring& text);
