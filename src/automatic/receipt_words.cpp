#include "automatic/receipt_words.h"

#include "repair/confusions.h"
#include "utils/characters.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace std::string_view_literals;

namespace {

wchar_t upper(wchar_t c) {
    // Cyrillic letters, the most, need no look at the table of twins.
    if (c >= L'А' && c <= L'Я')
        return c;
    if (c >= L'а' && c <= L'я')
        return static_cast<wchar_t>(c - (L'а' - L'А'));
    c = capital(c);
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Digits that recognition read for letters stand for them where a word goes
// on around them ("ИТ0Г0", "П0ДЫТ0Г"); a run that goes on with other digits
// is a number ("РН0001234").
std::size_t folded_run_end(std::wstring_view line, std::size_t i) {
    if (i == 0 || !is_letter(line[i - 1]))
        return i;
    std::size_t j = i;
    while (j < line.size() && letter_lookalike(line[j]) != 0)
        ++j;
    return j < line.size() && is_digit(line[j]) ? i : j;
}

// The line's runs of letters in capitals, joined by one blank, and where
// each begins. The storage is kept from line to line: lines are many.
class Words {
public:
    explicit Words(std::wstring_view line)
        : raw(line)
        , joined(joined_storage())
        , starts(starts_storage())
        , ends(ends_storage()) {
        // Words and the blanks between them take no more than the line.
        joined.resize(line.size());
        starts.clear();
        ends.clear();
        std::size_t size = 0;
        std::size_t length = 0;
        std::size_t folded_to = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            wchar_t c = line[i];
            if (!is_letter(c)) {
                if (is_digit(c)) {
                    has_digit = true;
                    if (i >= folded_to && letter_lookalike(c) != 0)
                        folded_to = folded_run_end(line, i);
                }
                if (i >= folded_to) {
                    ampersands += c == L'&';
                    length = 0;
                    continue;
                }
                c = letter_lookalike(c);
            }
            if (length++ == 0) {
                if (starts.empty())
                    at_start = i == 0;
                else
                    joined[size++] = L' ';
                starts.push_back(size);
                ends.push_back(i);
            }
            ++ends.back();
            longest = std::max(longest, length);
            joined[size++] = upper(c);
        }
        joined.resize(size);
    }

    Words(const Words&) = delete;
    Words& operator=(const Words&) = delete;

    std::size_t count() const { return starts.size(); }

    std::wstring_view word(std::size_t i) const {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : joined.size();
        return std::wstring_view(joined).substr(starts[i], end - starts[i]);
    }

    std::wstring_view first() const { return word(0); }

    std::wstring_view all() const { return joined; }

    // The words from the `i`th on.
    std::wstring_view from(std::size_t i) const {
        return i < starts.size() ? std::wstring_view(joined).substr(starts[i])
                                 : std::wstring_view();
    }

    // Whether a number follows the `i`th word, perhaps after a colon or a
    // number sign: "Касса 0047", "СМЕНА:112", "Чек № 58", "ЧЕК N 2201".
    bool numbered(std::size_t i) const {
        std::size_t at = ends[i];
        const auto blanks = [&] {
            while (at < raw.size() && is_blank(raw[at]))
                ++at;
        };
        blanks();
        if (at < raw.size() &&
            (raw[at] == L':' || raw[at] == L'№' || raw[at] == L'N' || raw[at] == L'#'))
            ++at;
        blanks();
        return at < raw.size() && is_digit(raw[at]);
    }

    // Whether the words begin with `phrase` (words separated by one blank).
    bool begin_with(std::wstring_view phrase) const {
        return std::wstring_view(joined).substr(0, phrase.size()) == phrase &&
               (joined.size() == phrase.size() || joined[phrase.size()] == L' ');
    }

    bool at_start = false;
    bool has_digit = false;
    std::size_t longest = 0;
    std::size_t ampersands = 0;

private:
    static std::wstring& joined_storage() {
        thread_local std::wstring storage;
        return storage;
    }
    static std::vector<std::size_t>& starts_storage() {
        thread_local std::vector<std::size_t> storage;
        return storage;
    }
    static std::vector<std::size_t>& ends_storage() {
        thread_local std::vector<std::size_t> storage;
        return storage;
    }

    std::wstring_view raw;
    std::wstring& joined;
    std::vector<std::size_t>& starts;
    // Where each word ends in the line.
    std::vector<std::size_t>& ends;
};

bool begins(std::wstring_view word, std::wstring_view stem) {
    return word.substr(0, stem.size()) == stem;
}

// What a line's beginning makes of it.
enum Group : unsigned {
    total = 1,
    subtotal = 2,
    service = 4,
    vat = 8,
    mark = 16,
    heading = 32,
    cancel = 64,
    // A payment-object phrase that more may follow.
    mark_start = 128,
};

struct Phrase {
    std::wstring_view words;
    unsigned groups = 0;
    // The line must begin with it, nothing before its first letter.
    bool at_start = false;
    // The line's words are the phrase and no more.
    bool whole = false;
};

// The sum of the goods before discounts, which is not what was paid.
const std::wstring_view subtotal_phrases[] = {
    L"ПОДЫТОГ"sv,
    L"ПОДИТОГ"sv,
    L"ПОДЫТОГО"sv,
    L"ПОДИТОГО"sv,
    L"ПОД ИТОГ"sv,
    L"ПОД ИТОГО"sv,
    L"ПРОМ ИТОГ"sv,
    L"ПРОМЕЖ ИТОГ"sv,
    L"ПРОМЕЖУТОЧНЫЙ ИТОГ"sv,
    L"ПРОМЕЖУТОЧНАЯ СУММА"sv,
};

const std::wstring_view service_phrases[] = {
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
    L"ШТРИХКОД"sv,
    L"ШТРИХ КОД"sv,
    L"ШК"sv,
    L"EAN"sv,
    L"АРТИКУЛ"sv,
    L"АРТ"sv,
};

// "ИТОГО НДС" is the tax, not the total.
const std::wstring_view vat_phrases[] = {
    L"НДС"sv,         L"СУММА НДС"sv, L"В ТОМ ЧИСЛЕ"sv, L"В Т Ч"sv,    L"ВТ Ч"sv,
    L"ВКЛЮЧАЯ НДС"sv, L"БЕЗ НДС"sv,   L"ИТОГО НДС"sv,   L"ИТОГ НДС"sv, L"ВСЕГО НДС"sv,
};

// The payment-object and marking lines of a goods line.
const std::wstring_view mark_lines[] = {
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
};

const std::wstring_view mark_beginnings[] = {L"КОД МАРКИРОВКИ"sv, L"КМ"sv, L"GTIN"sv};

const std::wstring_view heading_lines[] = {L"ПРИХОД"sv, L"РАСХОД"sv, L"ПРОДАЖА"sv,
                                           L"ВОЗВРАТ ПРИХОДА"sv};

// Every phrase that a line's beginning is compared with, by its first word:
// most lines need one look-up.
class Phrases {
public:
    Phrases() {
        for (const std::wstring& p : total_phrases())
            add({p, total, true, false});
        for (const std::wstring_view p : subtotal_phrases)
            add({p, total | subtotal, true, false});
        for (const std::wstring& p : total_and_payment_words())
            add({p, service, true, false});
        for (const std::wstring_view p : service_phrases)
            add({p, service, false, false});
        for (const std::wstring_view p : vat_phrases)
            add({p, vat, false, false});
        for (const std::wstring_view p : mark_lines) {
            add({p, mark, false, true});
            add({p, mark_start, false, false});
        }
        for (const std::wstring_view p : mark_beginnings)
            add({p, mark, false, false});
        for (const std::wstring_view p : heading_lines)
            add({p, heading, false, true});
        for (const std::wstring_view p : {L"СТОРНО"sv, L"АННУЛИРОВАНИЕ"sv})
            add({p, cancel | service, true, false});
    }

    unsigned groups_of(const Words& w) const {
        const auto found = by_first.find(w.first());
        if (found == by_first.end())
            return 0;
        unsigned groups = 0;
        for (const Phrase& p : found->second) {
            if (p.at_start && !w.at_start)
                continue;
            if (p.whole ? w.all() == p.words : w.begin_with(p.words))
                groups |= p.groups;
        }
        return groups;
    }

private:
    void add(const Phrase& p) {
        const std::wstring_view first = p.words.substr(0, p.words.find(L' '));
        by_first[first].push_back(p);
    }

    // Short words of capitals: a plain hash does.
    struct Hash {
        std::size_t operator()(std::wstring_view w) const {
            std::size_t h = 2166136261u;
            for (const wchar_t c : w)
                h = (h ^ static_cast<std::size_t>(c)) * 16777619u;
            return h;
        }
    };

    // The keys look into the phrases, which live as long as the program.
    std::unordered_map<std::wstring_view, std::vector<Phrase>, Hash> by_first;
};

const Phrases& phrases() {
    static const Phrases all;
    return all;
}

// "ПОДbIТОГ", "ПОДЬIТОГ": a subtotal word as recognition splits its "Ы".
bool recognised_subtotal(std::wstring_view first) {
    if (first.size() < 7 || first.size() > 9 || !begins(first, L"ПОД"sv))
        return false;
    const std::wstring_view end = first.substr(first.size() - 4);
    return end.substr(1) == L"ТОГ"sv || end == L"ТОГО"sv;
}

// "Сумма без скидки: 2345.00", "ИТОГО БЕЗ УЧЕТА СКИДОК": the goods before a
// discount on the receipt.
bool before_discounts(const Words& w) {
    const std::wstring_view f = w.first();
    if (f != L"СУММА"sv && f != L"ИТОГ"sv && f != L"ИТОГО"sv && f != L"ВСЕГО"sv &&
        f != L"СТОИМОСТЬ"sv)
        return false;
    for (std::size_t i = 1; i + 1 < w.count(); ++i) {
        const std::wstring_view a = w.word(i);
        if (a != L"БЕЗ"sv && a != L"ДО"sv)
            continue;
        std::size_t next = i + 1;
        if ((w.word(next) == L"УЧЕТА"sv || w.word(next) == L"УЧЁТА"sv) && next + 1 < w.count())
            ++next;
        if (begins(w.word(next), L"СКИД"sv))
            return true;
    }
    return false;
}

// "СЕКЦИЯ 1", "ОТД.01": a department line above the goods of it.
bool section(const Words& w) {
    const std::wstring_view f = w.first();
    return w.count() <= 2 &&
           (f == L"СЕКЦИЯ"sv || f == L"ОТДЕЛ"sv || f == L"ОТД"sv || f == L"ОТДЕЛЕНИЕ"sv);
}

// The text of a receipt's QR code, "t=20230422T1408&s=3625.70&fn=…": pairs
// of a key and a value joined by "&".
bool code_text(std::wstring_view line) {
    std::size_t pairs = 0;
    for (std::size_t i = line.find(L'&'); i != std::wstring_view::npos;
         i = line.find(L'&', i + 1)) {
        std::size_t j = i + 1;
        while (j < line.size() && is_latin(line[j]))
            ++j;
        if (j > i + 1 && j < line.size() && line[j] == L'=' && ++pairs == 2)
            return true;
    }
    return false;
}

struct WordMarks {
    bool discount = false;
    bool column = false;
    bool receipt_title = false;
    // The seller's, the supplier's or the register's data, wherever on the
    // line: "Поставщик: ИП Смирнов А.А., ИНН 502912345678", "Касса 0047".
    bool register_data = false;
};

// What the words of a line say wherever they stand, in one pass.
WordMarks word_marks(const Words& w) {
    WordMarks m;
    for (std::size_t i = 0; i < w.count(); ++i) {
        const std::wstring_view word = w.word(i);
        switch (word[0]) {
        case L'С':
            m.discount = m.discount || begins(word, L"СКИД"sv);
            m.column = m.column || word == L"СТОИМОСТЬ"sv;
            m.register_data = m.register_data || (word == L"СМЕНА"sv && w.numbered(i));
            break;
        case L'И':
            m.register_data = m.register_data || word == L"ИНН"sv;
            break;
        case L'П':
            m.register_data = m.register_data || word == L"ПОСТАВЩИК"sv ||
                              word == L"ПОСТАВЩИКА"sv || word == L"ПРОДАВЕЦ"sv ||
                              word == L"ПРОДАВЦА"sv;
            m.receipt_title = m.receipt_title || word == L"ПРИХОД"sv;
            break;
        case L'А':
            m.register_data = m.register_data || word == L"АГЕНТ"sv || word == L"АГЕНТА"sv;
            break;
        case L'В':
            m.discount = m.discount || begins(word, L"ВЫГОД"sv);
            break;
        case L'Э':
            m.discount = m.discount || begins(word, L"ЭКОНОМ"sv);
            break;
        case L'Д':
            m.discount = m.discount || begins(word, L"ДИСКОНТ"sv);
            break;
        case L'Ц':
            m.column = m.column || word == L"ЦЕНА"sv;
            break;
        case L'К':
            m.column = m.column || word == L"КОЛ"sv || word == L"КОЛИЧЕСТВО"sv;
            m.register_data = m.register_data || (word == L"КАССА"sv && w.numbered(i));
            m.receipt_title = m.receipt_title || (word == L"КАССОВЫЙ"sv && i + 1 < w.count() &&
                                                  w.word(i + 1) == L"ЧЕК"sv);
            break;
        case L'Н':
            m.column = m.column || word == L"НАИМЕНОВАНИЕ"sv;
            break;
        case L'Т':
            m.receipt_title = m.receipt_title || (word == L"ТОВАРНЫЙ"sv && i + 1 < w.count() &&
                                                  w.word(i + 1) == L"ЧЕК"sv);
            break;
        case L'Ч':
            m.register_data = m.register_data || (word == L"ЧЕК"sv && w.numbered(i));
            m.receipt_title =
                m.receipt_title || (word == L"ЧЕК"sv && i + 2 < w.count() &&
                                    w.word(i + 1) == L"НА"sv && w.word(i + 2) == L"ПРОДАЖУ"sv);
            break;
        default:
            break;
        }
    }
    return m;
}

bool marking_tag(std::wstring_view line) {
    return line.front() == L'[' && line.back() == L']' && line.size() <= 5;
}

// "ТОВАР  ПОЛНЫЙ РАСЧЕТ": words that are payment-object phrases one after
// another and nothing else.
bool only_mark_phrases(const Words& w) {
    std::size_t i = 0;
    while (i < w.count()) {
        const std::wstring_view rest = w.from(i);
        std::size_t longest = 0;
        for (const std::wstring_view p : mark_lines)
            if (p.size() > longest && rest.substr(0, p.size()) == p &&
                (rest.size() == p.size() || rest[p.size()] == L' '))
                longest = p.size();
        if (longest == 0)
            return false;
        // The words of the phrase are those up to its end.
        while (i < w.count() && w.from(i).size() > rest.size() - longest)
            ++i;
    }
    return true;
}

// A marking tag of at most three characters in brackets at either end of
// the line ("[М] ПОДАКЦИЗНЫЙ ТОВАР", "[М+] ТОВАР", "ТОВАР [М]"), and the
// line without it and the blanks beside it.
std::wstring_view without_tags(std::wstring_view line) {
    if (line.size() > 5 && line.front() == L'[') {
        const std::size_t close = line.find(L']');
        if (close != std::wstring_view::npos && close <= 4) {
            line.remove_prefix(close + 1);
            while (!line.empty() && is_blank(line.front()))
                line.remove_prefix(1);
        }
    }
    if (line.size() > 5 && line.back() == L']') {
        const std::size_t open = line.rfind(L'[');
        if (open != std::wstring_view::npos && line.size() - open <= 5) {
            line.remove_suffix(line.size() - open);
            while (!line.empty() && is_blank(line.back()))
                line.remove_suffix(1);
        }
    }
    return line;
}

} // namespace

LineKinds line_kinds(std::wstring_view line) {
    LineKinds k;
    if (!line.empty() && (line.front() == L'[' || line.back() == L']')) {
        const std::wstring_view untagged = without_tags(line);
        if (untagged.size() < line.size() && !untagged.empty()) {
            // A tag marks the goods; the rest of the line says what it is.
            k = line_kinds(untagged);
            return k;
        }
    }
    const Words w(line);
    if (w.ampersands >= 2 && code_text(line)) {
        k.letters = true;
        k.service = true;
        return k;
    }
    if (w.count() == 0)
        return k;
    k.letters = true;
    const unsigned groups = phrases().groups_of(w);
    const bool pump = begins(w.first(), L"ТРК"sv) || w.first() == L"КОЛОНКА"sv;
    k.vat = (groups & vat) != 0;
    k.mark = (groups & mark) != 0 || pump || marking_tag(line) ||
             ((groups & mark_start) != 0 && only_mark_phrases(w));
    // Lines of numbers with a sign or tax letter between them are most lines.
    if (w.longest < 2)
        return k;
    const WordMarks m = word_marks(w);
    k.subtotal = w.at_start && ((groups & subtotal) != 0 || recognised_subtotal(w.first()) ||
                                before_discounts(w));
    // "ИТОГО СКИДКА 53.85", "ИТОГО НДС" sum discounts or tax, not the goods.
    const bool of_other_sums =
        !k.subtotal && (k.vat || (w.count() > 1 && begins(w.word(1), L"СКИД"sv)));
    k.total = k.subtotal || ((groups & total) != 0 && w.at_start && !of_other_sums);
    k.service = (groups & service) != 0 || m.register_data;
    k.cancel = (groups & cancel) != 0;
    k.heading =
        (groups & heading) != 0 || m.receipt_title || section(w) || (!w.has_digit && m.column);
    k.discount = m.discount && !k.subtotal;
    return k;
}

std::optional<bool> price_column_first(std::wstring_view line) {
    const Words w(line);
    if (w.has_digit)
        return std::nullopt;
    std::optional<std::size_t> price;
    std::optional<std::size_t> quantity;
    for (std::size_t i = 0; i < w.count(); ++i) {
        const std::wstring_view word = w.word(i);
        if (!price && word == L"ЦЕНА"sv)
            price = i;
        if (!quantity && (word == L"КОЛ"sv || word == L"КОЛИЧЕСТВО"sv))
            quantity = i;
    }
    if (!price || !quantity)
        return std::nullopt;
    return *price < *quantity;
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
