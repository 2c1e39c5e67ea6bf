/*
 * Normalises text in one pass, copying character by character into a new string that is never
 * longer than the input.
 */
#include "utils/receipt_text.h"

std::wstring as_edited_text(const std::wstring& text) {
    std::wstring edited;
    edited.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Only the CR of a CR LF pair is dropped here; its LF is copied on the next turn, so the
        // pair gives one line feed.
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        if (c == L'\r' || c == L'\u0085' || c == L'\u2028' || c == L'\u2029')
            edited += L'\n';
        else if (c == L'\u00a0')
            edited += L' ';
        else
            edited += c;
    }
    return edited;
}
