#pragma once

#include <optional>
#include <string>
#include <string_view>

// The kinds of receipt lines that hold no goods, told by their words. Each
// function takes the line's text (any case, Latin look-alikes allowed, as
// recognition gives them) from the first to the last non-blank character.
// What recognition confuses is in repair/confusions.h; these are the words
// that registers print.

// What a line is, as far as its words tell.
struct LineKinds {
    // "ИТОГ ≡561.00", "Итог с учетом скидок 676.13", "СУММА ПО ЧЕКУ =1081.06",
    // "ПОДЫТОГ: 761.53": the goods end at such a line.
    bool total = false;
    // The subtotal of the goods before discounts, which is not what was paid.
    bool subtotal = false;
    // Payments, change, cards, bonuses, fiscal and register data, addresses,
    // phone numbers and the like: "СДАЧА 7.60", "Бал=0.00", "ИНН 7100000042",
    // "СМЕНА:112 ЧЕК:58", "Тел. 8 800 555-35-35".
    bool service = false;
    // What a receipt prints before its goods, and column headers:
    // "КАССОВЫЙ ЧЕК", "ПРИХОД", "ЧЕК НА ПРОДАЖУ", "ЦЕНА  КОЛ-ВО  ИТОГ".
    bool heading = false;
    // "НДС 20%   53.27", "в том числе НДС 18 %", "СУММА НДС 10% ≡34.12".
    bool vat = false;
    // "Получена скидка 10.00", "Ваша выгода составила = 1.50".
    bool discount = false;
    // "СТОРНО =27.00": the register cancels a goods line above of that sum.
    // Such lines are service lines too.
    bool cancel = false;
    // The payment-object and marking lines of a goods line, which are no
    // name: "ТОВАР", "УСЛУГА", "ПОДАКЦИЗНЫЙ ТОВАР", "[М]", "ТРК №2",
    // "ПОЛНЫЙ РАСЧЕТ".
    bool mark = false;
    // The line holds a letter.
    bool letters = false;

    // A line that never names goods.
    bool no_name() const { return total || service || heading || vat || discount || mark; }
};

LineKinds line_kinds(std::wstring_view line);

// A column header that names the price and the quantity columns ("Цена
// Кол-во  Сумма", "КОЛ-ВО  ЦЕНА  ИТОГ"): whether the price column comes
// before the quantity's. No value for a line that holds a digit or does not
// name both.
std::optional<bool> price_column_first(std::wstring_view line);

// A line that begins with "НДС" and its rate, as column layouts print it in
// front of the numbers of a goods line: the length of that beginning with
// the blanks after it, or 0.
std::size_t vat_prefix_length(std::wstring_view line);
