#pragma once

#include "pattern/pattern.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The goods patterns of a store module: every match of each in the receipt
// body is one value, and the n-th values of all of them make the n-th goods
// line.
enum class GoodsField { name, price, quantity, sum };

// Where the receipt body lies in a receipt text, in wide characters, and
// whether the start and end patterns found anything.
struct BodyRange {
    std::size_t start = 0;
    std::size_t length = 0;
    bool start_found = false;
    bool end_found = false;
};

// A store definition: its display name and the five patterns that cut a
// receipt's body out of its text and find the goods in it, optionally a
// pattern that finds the total printed on the receipt and one that finds each
// goods line's printed sum.
class StoreModule {
public:
    StoreModule() = default;
    // Loads a store module file: a JSON object with six string members and the
    // optional string members "check_total_regex" and "goods_sum_regex".
    explicit StoreModule(std::string path);

    std::wstring get_name() const { return name; }
    const std::string& get_path() const { return path; }

    // Cuts `check` in place to the receipt body: from just after the first match
    // of the start pattern to just before the character in front of the first
    // match of the end pattern. A pattern that finds nothing cuts nothing.
    std::wstring trim_check(std::wstring& check) const;
    // The same cut, as a place in `check`. Both patterns are compiled before
    // either is searched.
    BodyRange body_range(const std::wstring& check) const;

    // All whole matches of the goods patterns, in text order, as UTF-8.
    std::vector<std::string> parse_name(std::wstring str) const;
    std::vector<std::string> parse_price(std::wstring str) const;
    std::vector<std::string> parse_quantity(std::wstring str) const;
    // All matches of one goods pattern in `body`, searched as a text of its own.
    std::vector<TextMatch> goods_matches(GoodsField field, const std::wstring& body) const;
    bool has_sum_pattern() const { return goods_sum_regex.has_value(); }

    // The first match of the total pattern in the whole receipt text, as UTF-8;
    // no value when the module has no total pattern or it finds nothing.
    std::optional<std::string> parse_total(std::wstring str) const;
    std::optional<TextMatch> total_match(const std::wstring& str) const;

    // The text of a pattern member by its key in the module file
    // ("goods_price_regex"); no value for an absent optional member.
    std::optional<std::wstring> pattern_member(const std::string& key) const;
    // The keys of the pattern members, in the order in which they are used.
    static const std::vector<std::string>& pattern_keys();

private:
    const std::wstring* goods_pattern(GoodsField field) const;

    std::string path;
    std::wstring name;
    std::wstring goods_name_regex;
    std::wstring goods_price_regex;
    std::wstring goods_quantity_regex;
    std::wstring check_start_regex;
    std::wstring check_end_regex;
    std::optional<std::wstring> check_total_regex;
    std::optional<std::wstring> goods_sum_regex;
};
