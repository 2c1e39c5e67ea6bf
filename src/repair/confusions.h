#pragma once

#include <string>
#include <vector>

// What text recognition confuses in receipts, in one table that the repair of
// recognised text and the automatic reading both look up. It was drawn up
// from what tesseract really read on pictures of receipts
// (tests/data/recognised/) and on photos.

// The digit that recognition read as this letter or mark, or 0. The zeros come
// from the dotted and slashed zeros of receipt printers.
wchar_t digit_lookalike(wchar_t c);

// The letter that recognition read this digit for inside a word, the other
// way round of digit_lookalike ("ИТ0Г0", "ООО" as "000"), or 0.
wchar_t letter_lookalike(wchar_t c);

// The digits that may have been printed where recognition read the digit
// `read`: dotted and slashed zeros come out as 8, 9 or 6, an 8 as 3, a 6 as 5,
// and a 7 of some fonts as 1. The opposite confusions are rare, and allowing
// them would make every line of quantity 1 whose price and sum differ in such
// a digit ambiguous. Empty for a digit read right as a rule.
const wchar_t* printed_digits(wchar_t read);

// The Cyrillic letter that recognition read as this Latin one, or 0.
wchar_t cyrillic_twin(wchar_t c);

// The Cyrillic capital of a letter, Latin look-alikes read as Cyrillic.
wchar_t capital(wchar_t c);

// The signs registers print between quantity and price; shop apps print
// "×".
bool is_multiplication_sign(wchar_t c);

// What recognition makes of a "*".
bool is_misread_multiplication_sign(wchar_t c);

// What recognition also makes of a small "*", alone or two of them ("«=",
// "*«", "%«"), which are other signs or letters too ("ж"): taken for one
// only where a line's arithmetic shows it, a percent sign only as part of
// two.
bool is_doubtful_multiplication_sign(wchar_t c);

// Marks recognition puts beside or in place of a "≡".
bool is_misread_equals_part(wchar_t c);

// A mark that recognition read for a whole "≡": "#", "~", ">", "»".
bool is_misread_equals(wchar_t c);

// The letters recognition reads for a "≡" glued to the sum after it
// ("Е59.90_А").
bool is_misread_equals_letter(wchar_t c);

// What recognition makes of the "_" between a sum and its tax group letter.
bool is_misread_underscore(wchar_t c);

// The units that column layouts print after a quantity ("1ШТ.", "0.488КГ"),
// longest first where one ends another.
const std::vector<std::wstring>& quantity_units();

// The words, in capitals, that begin the lines of totals and payments.
const std::vector<std::wstring>& total_and_payment_words();

// The words, in capitals, that begin a receipt's total line: the goods end
// there.
const std::vector<std::wstring>& total_words();

// The same, with the phrases of several words that begin a total line
// ("СУММА ПО ЧЕКУ"), one blank between their words; longest first where
// one begins another.
const std::vector<std::wstring>& total_phrases();
