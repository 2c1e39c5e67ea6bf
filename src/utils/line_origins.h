#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// For each line of a text the user has edited (`after`), the line of the text
// as it was given (`before`) that it came from, as far as the two tell:
// - lines the user left as they were keep their origins: the most lines equal
//   in both, in the same order;
// - between two such lines (or the text's ends), the changed lines come from
//   the lines between their origins, in order, when there are as many of each
//   (lines corrected in place); where lines were added, removed, split or
//   joined there, none of them has an origin.
// A line without an origin is better than one with a wrong one. When the
// changed part is too large to compare line by line (some 2000 lines on either
// side), its lines keep no origin.
std::vector<std::optional<std::size_t>> line_origins(const std::vector<std::wstring>& before,
                                                     const std::vector<std::wstring>& after);
