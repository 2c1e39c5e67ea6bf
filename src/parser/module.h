#pragma once

#include <string>
#include <vector>

// A store definition: its display name and the five patterns that cut a
// receipt's body out of its text and find the goods in it.
class StoreModule {
public:
    StoreModule() = default;
    // Loads a store module file (a JSON object with six string members).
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

private:
    std::string path;
    std::wstring name;
    std::wstring goods_name_regex;
    std::wstring goods_price_regex;
    std::wstring goods_quantity_regex;
    std::wstring check_start_regex;
    std::wstring check_end_regex;
};
