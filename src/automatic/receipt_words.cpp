#include "automatic/receipt_words.h"

#include "repair/confusions.h"
#include "utils/characters.h"

#include <algorithm>
#include <initializer_list>

namespace {

wchar_t upper(wchar_t c) {
    c = capital(c);
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// The line's runs of letters in capitals, joined by one blank.
struct Words {
    std::wstring joined;
    std::wstring first;
    std::size_t count = 0;
    bool at_start = false;
    bool has_digit = false;

    explicit Words(const std::wstring& line) {
        bool in_word = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const wchar_t c = line[i];
            has_digit = has_digit || is_digit(c);
            if (!is_letter(c)) {
                in_word = false;
                continue;
            }
            if (!in_word) {
                if (count == 0)
                    at_start = i == 0;
                else
                    joined += L' ';
                ++count;
                in_word = true;
            }
            joined += upper(c);
            if (count == 1)
                first += upper(c);
        }
    }

    // Whether the words begin with `phrase` (words separated by one blank).
    bool begin_with(const std::wstring& phrase) const {
        return joined.compare(0, phrase.size(), phrase) == 0 &&
               (joined.size() == phrase.size() || joined[phrase.size()] == L' ');
    }

    bool begin_with_any(std::initializer_list<const wchar_t*> phrases) const {
        return std::any_of(phrases.begin(), phrases.end(),
                           [&](const wchar_t* p) { return begin_with(p); });
    }

    bool are_any(std::initializer_list<const wchar_t*> phrases) const {
        return std::any_of(phrases.begin(), phrases.end(),
                           [&](const wchar_t* p) { return joined == p; });
    }

    bool contain(const std::wstring& word) const {
        for (std::size_t at = joined.find(word); at != std::wstring::npos;
             at = joined.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            if ((at == 0 || joined[at - 1] == L' ') &&
                (end == joined.size() || joined[end] == L' '))
                return true;
        }
        return false;
    }

    bool contain_stem(const std::wstring& stem) const {
        for (std::size_t at = joined.find(stem); at != std::wstring::npos;
             at = joined.find(stem, at + 1))
            if (at == 0 || joined[at - 1] == L' ')
                return true;
        return false;
    }

    bool contain_phrase(const std::wstring& phrase) const {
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
    return w.begin_with_any({
        L"ОПЛАТА",
        L"ОПЛАЧЕНО",
        L"КАРТОЙ",
        L"НАЛИЧНЫЕ",
        L"ПРЕДОПЛАТА",
        L"БАЛ",
        L"БАЛАНС",
        L"БОНУС",
        L"БОНУСЫ",
        L"БОНУСОВ",
        L"БОНУСАМИ",
        L"БАЛЛЫ",
        L"БАЛЛОВ",
        L"НАЧИСЛЕНО",
        L"СПИСАНО",
        L"ИНН",
        L"ККТ",
        L"РН ККТ",
        L"ЗН ККТ",
        L"ФН",
        L"ФД",
        L"ФП",
        L"ФПД",
        L"ФФД",
        L"ККМ",
        L"ЭКЛЗ",
        L"КПК",
        L"СМЕНА",
        L"ЧЕК",
        L"ДАТА",
        L"ВРЕМЯ",
        L"КАССИР",
        L"КАССА",
        L"ОПЕРАТОР",
        L"СНО",
        L"САЙТ",
        L"ЭЛ АДР",
        L"АДРЕС",
        L"МЕСТО РАСЧЕТОВ",
        L"ТЕЛ",
        L"ТЕЛЕФОН",
        L"ТЕРМИНАЛ",
        L"RRN",
        L"КОД АВТОРИЗАЦИИ",
        L"ОДОБРЕНО",
        L"СПАСИБО",
        L"ВОЗВРАТ",
        L"ВАША КАРТА",
        L"ДИСКОНТНАЯ КАРТА",
        L"КАРТА ЛОЯЛЬНОСТИ",
        L"ПОКУПАТЕЛЬ",
        L"КЛИЕНТ",
        L"ОФИЦИАНТ",
        L"ВСТРЕЧНОЕ ПРЕДСТАВЛЕНИЕ",
        L"ПРИЗНАК",
        L"ОКРУГЛЕНИЕ",
        L"ЧАЕВЫЕ",
    });
}

bool heading(const Words& w) {
    if (w.contain_phrase(L"КАССОВЫЙ ЧЕК") || w.contain_phrase(L"ТОВАРНЫЙ ЧЕК") ||
        w.contain_phrase(L"ЧЕК НА ПРОДАЖУ"))
        return true;
    if (w.are_any({L"ПРИХОД", L"РАСХОД", L"ПРОДАЖА", L"ВОЗВРАТ ПРИХОДА"}))
        return true;
    // Column headers hold no numbers.
    return !w.has_digit && (w.contain(L"ЦЕНА") || w.contain(L"КОЛ") || w.contain(L"КОЛИЧЕСТВО") ||
                            w.contain(L"НАИМЕНОВАНИЕ") || w.contain(L"СТОИМОСТЬ"));
}

bool vat(const Words& w) {
    return w.begin_with_any(
        {L"НДС", L"СУММА НДС", L"В ТОМ ЧИСЛЕ", L"В Т Ч", L"ВТ Ч", L"ВКЛЮЧАЯ НДС", L"БЕЗ НДС"});
}

bool discount(const Words& w) {
    return w.contain_stem(L"СКИДК") || w.contain_stem(L"ВЫГОД") || w.contain_stem(L"ЭКОНОМ") ||
           w.contain_stem(L"ДИСКОНТ");
}

bool mark(const Words& w, const std::wstring& line) {
    if (w.first.compare(0, 3, L"ТРК") == 0 || w.first == L"КОЛОНКА")
        return true;
    // A marking tag alone: "[М]", "[М+]".
    if (line.front() == L'[' && line.back() == L']' && line.size() <= 5)
        return true;
    return w.are_any({
               L"ТОВАР",
               L"УСЛУГА",
               L"РАБОТА",
               L"ПОДАКЦИЗНЫЙ ТОВАР",
               L"ПОДАКЦИЗНЫЙ",
               L"ПЛАТЕЖ",
               L"ВЫПЛАТА",
               L"АГЕНТСКОЕ ВОЗНАГРАЖДЕНИЕ",
               L"ИНОЙ ПРЕДМЕТ РАСЧЕТА",
               L"СОСТАВНОЙ ПРЕДМЕТ РАСЧЕТА",
               L"ИМУЩЕСТВЕННОЕ ПРАВО",
               L"ТОВАР МАРКИРОВАННЫЙ",
               L"МАРКИРОВАННЫЙ ТОВАР",
               L"ПОЛНЫЙ РАСЧЕТ",
               L"ПОЛНЫЙ РАСЧЁТ",
               L"ПОЛНАЯ ПРЕДОПЛАТА",
               L"ЧАСТИЧНЫЙ РАСЧЕТ",
               L"АВАНС",
           }) ||
           w.begin_with_any({L"КОД МАРКИРОВКИ", L"КМ", L"GTIN"});
}

} // namespace

LineKinds line_kinds(const std::wstring& line) {
    LineKinds k;
    const Words w(line);
    if (w.count == 0)
        return k;
    k.letters = true;
    k.total = total(w);
    k.subtotal = w.at_start && w.begin_with_any({L"ПОДЫТОГ", L"ПРОМЕЖУТОЧНЫЙ ИТОГ"});
    k.service = service(w);
    k.heading = heading(w);
    k.vat = vat(w);
    k.discount = discount(w);
    k.mark = mark(w, line);
    return k;
}

std::size_t vat_prefix_length(const std::wstring& line) {
    std::size_t i = 0;
    for (const wchar_t c : std::wstring(L"НДС")) {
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
