#pragma once

#include <optional>
#include <string>
#include <vector>

// A store definition: its display name and the five patterns that cut a
// receipt's body out of its text and find the goods in it, and optionally a
// sixth that finds the total printed on the receipt.
class StoreModule {
public:
    StoreModule() = default;
    // Loads a store module file: a JSON object with six string members and an
    // optional seventh, "check_total_regex".
    explicit StoreModule(std::string path);

    std::wstring get_name() const { return name; }

    // Cuts `check` in place to the receipt body: from just after the first match
    // of the start pattern to just before the character in front of the first
    // match of the end pattern. A pattern that finds nothing cuts nothing.
    std::wstring trim_check(std::wstring& check) const;

    // All whole matches of the goods patterns, in text order, as UTF-8.
    std::vector<std::string> parse_name(std::wstring str) const;
    std::vector<std::string> parse_price(std::wstring str) const;
    std::vector<std::string> parse_quantity(std::wstring str) const;

    // The first match of the total pattern in the whole receipt text, as UTF-8;
    // no value when the module has no total pattern or it finds nothing.
    std::optional<std::string> parse_total(std::wstring str) const;

private:
    std::string path;
    std::wstring name;
    std::wstring goods_name_regex;
    std::wstring goods_price_regex;
    std::wstring goods_quantity_regex;
    std::wstring check_start_regex;
    std::wstring check_end_regex;
    std::optional<std::wstring> check_total_regex;
};
