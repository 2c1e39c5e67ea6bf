#include "goods/net_weight.h"

#include "repair/confusions.h"
#include "utils/characters.h"
#include "utils/number.h"
#include "utils/utils.h"

#include <cmath>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

// A word in Cyrillic capitals, Latin look-alikes read as Cyrillic, as
// recognition mixes the two.
std::wstring cyrillic_capitals(const std::wstring& word) {
    std::wstring capitals;
    for (wchar_t c : word)
        capitals += capital(c);
    return capitals;
}

bool is_one_of(const std::wstring& word, std::initializer_list<const wchar_t*> words) {
    for (const wchar_t* w : words) {
        if (word == w)
            return true;
    }
    return false;
}

bool starts_with(const std::wstring& word, const std::wstring& start) {
    return word.compare(0, start.size(), start) == 0;
}

// The letters from `at` on.
std::wstring word_at(const std::wstring& text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_letter(text[end]))
        ++end;
    return text.substr(at, end - at);
}

// The end of the unsigned decimal number that starts at `at`: digits, and a
// point or comma with digits after it.
std::size_t number_end(const std::wstring& text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end]))
        ++end;
    if (end + 1 < text.size() && is_separator(text[end]) && is_digit(text[end + 1])) {
        ++end;
        while (end < text.size() && is_digit(text[end]))
            ++end;
    }
    return end;
}

// The number of digits and a separator between `at` and `end`, in any locale.
// Throws std::out_of_range for one beyond a double.
double number_at(const std::wstring& text, std::size_t at, std::size_t end) {
    return parse_decimal(std::string(text.begin() + static_cast<std::ptrdiff_t>(at),
                                     text.begin() + static_cast<std::ptrdiff_t>(end)));
}

std::size_t skip_blanks(const std::wstring& text, std::size_t at) {
    while (at < text.size() && is_blank(text[at]))
        ++at;
    return at;
}

// What a mass or volume word is in kilograms or litres; 0 for any other word.
// Latin words count only glued to their number: "0.5L", not the size "52 L".
double unit_factor(const std::wstring& word, bool glued) {
    const std::wstring w = cyrillic_capitals(word);
    if (is_one_of(w, {L"Г", L"ГР", L"ГРАММ", L"МЛ"}))
        return 0.001;
    if (is_one_of(w, {L"КГ", L"Л", L"ЛИТР", L"ЛИТРА", L"ЛИТРОВ"}))
        return 1;
    if (!glued)
        return 0;
    if (is_one_of(word, {L"g", L"gr", L"ml", L"ML"}))
        return 0.001;
    if (is_one_of(word, {L"kg", L"KG", L"l", L"L"}))
        return 1;
    return 0;
}

// Whether a number starts at `at`: a digit that is no part of a number before it.
bool starts_number(const std::wstring& text, std::size_t at) {
    return is_digit(text[at]) && !(at > 0 && is_digit(text[at - 1])) &&
           !(at > 1 && is_separator(text[at - 1]) && is_digit(text[at - 2]));
}

bool is_times(wchar_t c) {
    return is_multiplication_sign(c) || c == L'×';
}

// The count of a pack written in front of a mass, "2x100г", "100пак x 2г":
// a whole number, perhaps a word, then a multiplication sign right before
// the mass's number at `at`.
std::optional<double> count_before(const std::wstring& text, std::size_t at) {
    std::size_t i = at;
    while (i > 0 && is_blank(text[i - 1]))
        --i;
    if (i == 0 || !is_times(text[i - 1]))
        return std::nullopt;
    --i;
    while (i > 0 && is_blank(text[i - 1]))
        --i;
    while (i > 0 && is_letter(text[i - 1]))
        --i;
    const std::size_t end = i;
    while (i > 0 && is_digit(text[i - 1]))
        --i;
    if (i == end || !starts_number(text, i))
        return std::nullopt;
    return number_at(text, i, end);
}

// The count written after a mass, "85г x 4": a multiplication sign, then a
// whole number.
std::optional<double> count_after(const std::wstring& text, std::size_t at) {
    std::size_t i = skip_blanks(text, at);
    if (i == text.size() || !is_times(text[i]))
        return std::nullopt;
    i = skip_blanks(text, i + 1);
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i]))
        ++i;
    if (i == start || (i < text.size() && is_separator(text[i])))
        return std::nullopt;
    return number_at(text, start, i);
}

// "2025 г", "2024г.": a year, which "г" follows as it follows grams.
bool is_year(const std::wstring& name, std::size_t start, std::size_t end,
             const std::wstring& word) {
    if (end - start != 4 || (word != L"г" && word != L"Г"))
        return false;
    const std::wstring digits = name.substr(start, 4);
    return digits.compare(0, 2, L"19") == 0 || digits.compare(0, 2, L"20") == 0;
}

// A mass or volume that a name states, for one piece of the goods, in
// kilograms or litres.
struct Mass {
    double per_piece = 0;
    // One of a range or a choice ("380/400г"): no one mass.
    bool ambiguous = false;
};

std::vector<Mass> masses_in(const std::wstring& name, double quantity) {
    std::vector<Mass> masses;
    std::size_t at = 0;
    while (at < name.size()) {
        if (!starts_number(name, at)) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        const std::size_t end = number_end(name, start);
        const std::size_t word_start = skip_blanks(name, end);
        const std::wstring word = word_at(name, word_start);
        at = end;
        const double factor = unit_factor(word, word_start == end);
        if (factor == 0 || is_year(name, start, end, word))
            continue;
        at = word_start + word.size();
        Mass mass;
        mass.per_piece = number_at(name, start, end) * factor;
        mass.ambiguous = start > 1 && name[start - 1] == L'/' && is_digit(name[start - 2]);
        if (const std::optional<double> count = count_before(name, start)) {
            mass.per_piece *= *count;
        } else if (const std::optional<double> count = count_after(name, at)) {
            // "0,5л x 6" bought 6 times repeats the quantity in the name.
            if (std::fabs(*count - quantity) > 1e-6)
                mass.per_piece *= *count;
        }
        masses.push_back(mass);
    }
    return masses;
}

// Whether the name says that the goods are sold by weight: "ВЕС", "весовые",
// "развес", or the unit "кг" with no number in front ("Капуста кг").
bool is_weighed(const std::wstring& name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::wstring word = cyrillic_capitals(word_at(name, at));
        if (word.empty()) {
            ++at;
            continue;
        }
        std::size_t before = at;
        while (before > 0 && is_blank(name[before - 1]))
            --before;
        const bool after_number = before > 0 && is_digit(name[before - 1]);
        // "ВЕСОВ" alone is "of scales", not "weighed".
        if (word == L"ВЕС" || (starts_with(word, L"ВЕСОВ") && word.size() > 5) ||
            starts_with(word, L"РАЗВЕС") || (word == L"КГ" && !after_number))
            return true;
        at += word.size();
    }
    return false;
}

// Whether the goods are a container, whose mass or volume is what it holds:
// "Пакет майка 12кг", "Мешки для мусора 60л". The goods are the first word.
bool is_container(const std::wstring& name) {
    std::size_t at = 0;
    while (at < name.size() && !is_letter(name[at]))
        ++at;
    const std::wstring word = cyrillic_capitals(word_at(name, at));
    return starts_with(word, L"ПАКЕТ") || starts_with(word, L"КОНТЕЙНЕР") ||
           is_one_of(word, {L"МЕШОК", L"МЕШКИ", L"МЕШКОВ", L"ВЕДРО", L"КАНИСТРА"});
}

QuantityUnit unit_of_word(const std::wstring& word) {
    if (is_one_of(word, {L"pcs", L"PCS"}))
        return QuantityUnit::pieces;
    if (is_one_of(word, {L"kg", L"KG"}))
        return QuantityUnit::kilograms;
    if (is_one_of(word, {L"g", L"G"}))
        return QuantityUnit::grams;
    if (is_one_of(word, {L"l", L"L"}))
        return QuantityUnit::litres;
    if (is_one_of(word, {L"ml", L"ML"}))
        return QuantityUnit::millilitres;
    const std::wstring w = cyrillic_capitals(word);
    if (is_one_of(w, {L"ШТ", L"ШТУК", L"ШТУКА", L"ШТУКИ"}))
        return QuantityUnit::pieces;
    if (is_one_of(w, {L"УП", L"УПАК", L"УПК"}))
        return QuantityUnit::packs;
    if (w == L"КГ")
        return QuantityUnit::kilograms;
    if (is_one_of(w, {L"Г", L"ГР"}))
        return QuantityUnit::grams;
    if (w == L"Л")
        return QuantityUnit::litres;
    if (w == L"МЛ")
        return QuantityUnit::millilitres;
    if (w == L"М")
        return QuantityUnit::metres;
    return QuantityUnit::none;
}

} // namespace

QuantityUnit unit_after_quantity(const std::wstring& text, std::size_t position,
                                 std::size_t length) {
    if (length == 0)
        return QuantityUnit::none;
    const std::size_t at = skip_blanks(text, position);
    if (at >= text.size() || !is_digit(text[at]))
        return QuantityUnit::none;
    const std::size_t end = number_end(text, at);
    return unit_of_word(word_at(text, skip_blanks(text, end)));
}

std::optional<double> net_weight_kg(const std::string& name, double quantity, QuantityUnit unit) {
    if (!std::isfinite(quantity) || quantity < 0)
        return std::nullopt;
    switch (unit) {
    case QuantityUnit::kilograms:
    case QuantityUnit::litres:
        return quantity;
    case QuantityUnit::grams:
    case QuantityUnit::millilitres:
        return quantity / 1000;
    case QuantityUnit::metres:
        return std::nullopt;
    case QuantityUnit::none:
    case QuantityUnit::pieces:
    case QuantityUnit::packs:
        break;
    }
    std::wstring wide;
    std::vector<Mass> masses;
    try {
        wide = from_utf8(name);
        masses = masses_in(wide, quantity);
    } catch (const std::exception&) {
        // Not UTF-8, or a number beyond any mass: the name says nothing.
        return std::nullopt;
    }
    if (unit == QuantityUnit::none && is_weighed(wide))
        return quantity;
    if (masses.empty() || is_container(wide))
        return std::nullopt;
    for (const Mass& mass : masses) {
        if (mass.ambiguous || std::fabs(mass.per_piece - masses.front().per_piece) > 1e-9)
            return std::nullopt;
    }
    return masses.front().per_piece * quantity;
}
