// utils/: text conversion, numbers, module files and folders, tasks on threads.
#pragma once

#include <string>

// Strict UTF-8 (RFC 3629) conversion between narrow and wide text, one code
// point per wchar_t. Both throw std::range_error on input that is not valid
// Unicode: surrogates, values above U+10FFFF, and malformed or truncated
// sequences. A byte-order mark is an ordinary character in both directions.
std::string to_utf8(std::wstring wide_string);
std::wstring from_utf8(std::string string);
