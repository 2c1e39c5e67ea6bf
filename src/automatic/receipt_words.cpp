#include "automatic/receipt_words.h"

#include "repair/confusions.h"
#include "utils/characters.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

using namespace std::string_view_literals;

namespace {

wchar_t upper(wchar_t c) {
    c = capital(c);
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// The line's runs of letters in capitals, joined by one blank.
struct Words {
    std::wstring joined;
    std::wstring_view first;
    std::size_t count = 0;
    bool at_start = false;
    bool has_digit = false;
    std::size_t longest = 0;

    // `first` looks into `joined`.
    Words(const Words&) = delete;
    Words& operator=(const Words&) = delete;

    explicit Words(std::wstring_view line) {
        joined.reserve(line.size());
        std::size_t length = 0;
        bool in_word = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const wchar_t c = line[i];
            has_digit = has_digit || is_digit(c);
            if (!is_letter(c)) {
                in_word = false;
                length = 0;
                continue;
            }
            longest = std::max(longest, ++length);
            if (!in_word) {
                if (count == 0)
                    at_start = i == 0;
                else
                    joined += L' ';
                ++count;
                in_word = true;
            }
            joined += upper(c);
        }
        first = std::wstring_view(joined).substr(0, joined.find(L' '));
    }

    // Whether the words begin with `phrase` (words separated by one blank).
    bool begin_with(std::wstring_view phrase) const {
        return std::wstring_view(joined).substr(0, phrase.size()) == phrase &&
               (joined.size() == phrase.size() || joined[phrase.size()] == L' ');
    }

    bool begin_with_any(std::initializer_list<std::wstring_view> phrases) const {
        return std::any_of(phrases.begin(), phrases.end(),
                           [&](std::wstring_view p) { return begin_with(p); });
    }

    bool are_any(std::initializer_list<std::wstring_view> phrases) const {
        return std::any_of(phrases.begin(), phrases.end(),
                           [&](std::wstring_view p) { return joined == p; });
    }

    bool contain(std::wstring_view word) const {
        for (std::size_t at = joined.find(word); at != std::wstring::npos;
             at = joined.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            if ((at == 0 || joined[at - 1] == L' ') &&
                (end == joined.size() || joined[end] == L' '))
                return true;
        }
        return false;
    }

    bool contain_stem(std::wstring_view stem) const {
        for (std::size_t at = joined.find(stem); at != std::wstring::npos;
             at = joined.find(stem, at + 1))
            if (at == 0 || joined[at - 1] == L' ')
                return true;
        return false;
    }

    bool contain_phrase(std::wstring_view phrase) const {
        return joined.find(phrase) != std::wstring::npos;
    }
};

bool total(const Words& w) {
    if (!w.at_start)
        return false;
    const std::vector<std::wstring>& phrases = total_phrases();
    return std::any_of(phrases.begin(), phrases.end(),
                       [&](const std::wstring& p) { return w.begin_with(p); });
}

bool service(const Words& w) {
    const std::vector<std::wstring>& payments = total_and_payment_words();
    if (w.at_start && std::find(payments.begin(), payments.end(), w.first) != payments.end())
        return true;
    // Every phrase begins with one of these words: most lines need one look.
    static const std::unordered_set<std::wstring_view> first_words = {
        L"ОПЛАТА"sv,     L"ОПЛАЧЕНО"sv, L"КАРТОЙ"sv,   L"НАЛИЧНЫЕ"sv,   L"ПРЕДОПЛАТА"sv,
        L"БАЛ"sv,        L"БАЛАНС"sv,   L"БОНУС"sv,    L"БОНУСЫ"sv,     L"БОНУСОВ"sv,
        L"БОНУСАМИ"sv,   L"БАЛЛЫ"sv,    L"БАЛЛОВ"sv,   L"НАЧИСЛЕНО"sv,  L"СПИСАНО"sv,
        L"ИНН"sv,        L"ККТ"sv,      L"РН"sv,       L"ЗН"sv,         L"ФН"sv,
        L"ФД"sv,         L"ФП"sv,       L"ФПД"sv,      L"ФФД"sv,        L"ККМ"sv,
        L"ЭКЛЗ"sv,       L"КПК"sv,      L"СМЕНА"sv,    L"ЧЕК"sv,        L"ДАТА"sv,
        L"ВРЕМЯ"sv,      L"КАССИР"sv,   L"КАССА"sv,    L"ОПЕРАТОР"sv,   L"СНО"sv,
        L"САЙТ"sv,       L"ЭЛ"sv,       L"АДРЕС"sv,    L"МЕСТО"sv,      L"ТЕЛ"sv,
        L"ТЕЛЕФОН"sv,    L"ТЕРМИНАЛ"sv, L"RRN"sv,      L"КОД"sv,        L"ОДОБРЕНО"sv,
        L"СПАСИБО"sv,    L"ВОЗВРАТ"sv,  L"ВАША"sv,     L"ДИСКОНТНАЯ"sv, L"КАРТА"sv,
        L"ПОКУПАТЕЛЬ"sv, L"КЛИЕНТ"sv,   L"ОФИЦИАНТ"sv, L"ВСТРЕЧНОЕ"sv,  L"ПРИЗНАК"sv,
        L"ОКРУГЛЕНИЕ"sv, L"ЧАЕВЫЕ"sv,
    };
    if (first_words.find(w.first) == first_words.end())
        return false;
    return w.begin_with_any({
        L"ОПЛАТА"sv,
        L"ОПЛАЧЕНО"sv,
        L"КАРТОЙ"sv,
        L"НАЛИЧНЫЕ"sv,
        L"ПРЕДОПЛАТА"sv,
        L"БАЛ"sv,
        L"БАЛАНС"sv,
        L"БОНУС"sv,
        L"БОНУСЫ"sv,
        L"БОНУСОВ"sv,
        L"БОНУСАМИ"sv,
        L"БАЛЛЫ"sv,
        L"БАЛЛОВ"sv,
        L"НАЧИСЛЕНО"sv,
        L"СПИСАНО"sv,
        L"ИНН"sv,
        L"ККТ"sv,
        L"РН ККТ"sv,
        L"ЗН ККТ"sv,
        L"ФН"sv,
        L"ФД"sv,
        L"ФП"sv,
        L"ФПД"sv,
        L"ФФД"sv,
        L"ККМ"sv,
        L"ЭКЛЗ"sv,
        L"КПК"sv,
        L"СМЕНА"sv,
        L"ЧЕК"sv,
        L"ДАТА"sv,
        L"ВРЕМЯ"sv,
        L"КАССИР"sv,
        L"КАССА"sv,
        L"ОПЕРАТОР"sv,
        L"СНО"sv,
        L"САЙТ"sv,
        L"ЭЛ АДР"sv,
        L"АДРЕС"sv,
        L"МЕСТО РАСЧЕТОВ"sv,
        L"ТЕЛ"sv,
        L"ТЕЛЕФОН"sv,
        L"ТЕРМИНАЛ"sv,
        L"RRN"sv,
        L"КОД АВТОРИЗАЦИИ"sv,
        L"ОДОБРЕНО"sv,
        L"СПАСИБО"sv,
        L"ВОЗВРАТ"sv,
        L"ВАША КАРТА"sv,
        L"ДИСКОНТНАЯ КАРТА"sv,
        L"КАРТА ЛОЯЛЬНОСТИ"sv,
        L"ПОКУПАТЕЛЬ"sv,
        L"КЛИЕНТ"sv,
        L"ОФИЦИАНТ"sv,
        L"ВСТРЕЧНОЕ ПРЕДСТАВЛЕНИЕ"sv,
        L"ПРИЗНАК"sv,
        L"ОКРУГЛЕНИЕ"sv,
        L"ЧАЕВЫЕ"sv,
    });
}

bool heading(const Words& w) {
    if (w.contain_phrase(L"КАССОВЫЙ ЧЕК"sv) || w.contain_phrase(L"ТОВАРНЫЙ ЧЕК"sv) ||
        w.contain_phrase(L"ЧЕК НА ПРОДАЖУ"sv))
        return true;
    if (w.are_any({L"ПРИХОД"sv, L"РАСХОД"sv, L"ПРОДАЖА"sv, L"ВОЗВРАТ ПРИХОДА"sv}))
        return true;
    // Column headers hold no numbers.
    return !w.has_digit &&
           (w.contain(L"ЦЕНА"sv) || w.contain(L"КОЛ"sv) || w.contain(L"КОЛИЧЕСТВО"sv) ||
            w.contain(L"НАИМЕНОВАНИЕ"sv) || w.contain(L"СТОИМОСТЬ"sv));
}

bool vat(const Words& w) {
    return w.begin_with_any({L"НДС"sv, L"СУММА НДС"sv, L"В ТОМ ЧИСЛЕ"sv, L"В Т Ч"sv, L"ВТ Ч"sv,
                             L"ВКЛЮЧАЯ НДС"sv, L"БЕЗ НДС"sv});
}

bool discount(const Words& w) {
    return w.contain_stem(L"СКИДК") || w.contain_stem(L"ВЫГОД") || w.contain_stem(L"ЭКОНОМ") ||
           w.contain_stem(L"ДИСКОНТ");
}

bool mark(const Words& w, std::wstring_view line) {
    if (w.first.substr(0, 3) == L"ТРК"sv || w.first == L"КОЛОНКА"sv)
        return true;
    // A marking tag alone: "[М]", "[М+]".
    if (line.front() == L'[' && line.back() == L']' && line.size() <= 5)
        return true;
    return w.are_any({
               L"ТОВАР"sv,
               L"УСЛУГА"sv,
               L"РАБОТА"sv,
               L"ПОДАКЦИЗНЫЙ ТОВАР"sv,
               L"ПОДАКЦИЗНЫЙ"sv,
               L"ПЛАТЕЖ"sv,
               L"ВЫПЛАТА"sv,
               L"АГЕНТСКОЕ ВОЗНАГРАЖДЕНИЕ"sv,
               L"ИНОЙ ПРЕДМЕТ РАСЧЕТА"sv,
               L"СОСТАВНОЙ ПРЕДМЕТ РАСЧЕТА"sv,
               L"ИМУЩЕСТВЕННОЕ ПРАВО"sv,
               L"ТОВАР МАРКИРОВАННЫЙ"sv,
               L"МАРКИРОВАННЫЙ ТОВАР"sv,
               L"ПОЛНЫЙ РАСЧЕТ"sv,
               L"ПОЛНЫЙ РАСЧЁТ"sv,
               L"ПОЛНАЯ ПРЕДОПЛАТА"sv,
               L"ЧАСТИЧНЫЙ РАСЧЕТ"sv,
               L"АВАНС"sv,
           }) ||
           w.begin_with_any({L"КОД МАРКИРОВКИ"sv, L"КМ"sv, L"GTIN"sv});
}

} // namespace

LineKinds line_kinds(std::wstring_view line) {
    LineKinds k;
    const Words w(line);
    if (w.count == 0)
        return k;
    k.letters = true;
    // Lines of numbers with a sign or tax letter between them are most lines.
    if (w.longest < 2) {
        k.vat = vat(w);
        k.mark = mark(w, line);
        return k;
    }
    k.total = total(w);
    k.subtotal = w.at_start && w.begin_with_any({L"ПОДЫТОГ"sv, L"ПРОМЕЖУТОЧНЫЙ ИТОГ"sv});
    k.service = service(w);
    k.heading = heading(w);
    k.vat = vat(w);
    k.discount = discount(w);
    k.mark = mark(w, line);
    return k;
}

std::size_t vat_prefix_length(std::wstring_view line) {
    std::size_t i = 0;
    for (const wchar_t c : L"НДС"sv) {
        if (i >= line.size() || upper(line[i]) != c)
            return 0;
        ++i;
    }
    while (i < line.size() && is_blank(line[i]))
        ++i;
    const std::size_t digits = i;
    while (i < line.size() && (is_digit(line[i]) || is_separator(line[i])))
        ++i;
    if (i == digits)
        return 0;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != L'%')
        return 0;
    ++i;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    return i;
}
