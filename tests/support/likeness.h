#pragma once

#include <string>

// How alike two texts are, 0 to 1: one less their edit distance over the
// longer length, in characters as they are given.
double likeness_of(const std::wstring& x, const std::wstring& y);
