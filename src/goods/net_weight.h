#pragma once

// How much a goods line weighs, from what the receipt prints: the quantity of
// goods sold by weight, or the mass or volume in the goods' name.

#include "goods/goods.h"

#include <cstddef>
#include <optional>
#include <string>

// The unit printed right after the number that a quantity match starts with,
// on the same line, blanks between allowed: "1.734КГ", "1ШТ.", "2 шт",
// "0,5 л". `position` and `length` are the match's place in `text`, in wide
// characters; a match of length 0 (a quantity the receipt does not print) and
// a word that is no unit give QuantityUnit::none.
QuantityUnit unit_after_quantity(const std::wstring& text, std::size_t position,
                                 std::size_t length);

// The net weight of a goods line in kilograms:
// - the quantity itself when it is printed in kilograms (or grams), or when
//   no unit is printed and the name says the goods are weighed ("ВЕС",
//   "весовые", "развес", or "кг" with no number in front);
// - else the mass in the name times the quantity: "450г", "1кг", "0,5 кг",
//   "100 г"; a pack "2x100г" or "100пак x 2г" is the count times the mass,
//   "85г x 4" the same unless 4 is the quantity itself, which the name only
//   repeats then;
// - for goods sold by volume, litres stand in for kilograms: a quantity in
//   litres, or the volume in the name ("0.5л", "1,5 Л", "330мл", "0.5L")
//   times the quantity.
// No value where the receipt does not say: no mass in the name, a quantity in
// metres, two different masses in one name, a range such as "380/400г", or
// the capacity of a container ("Пакет майка 12кг", "Мешки для мусора 60л").
std::optional<double> net_weight_kg(const std::string& name, double quantity, QuantityUnit unit);
