// repair_receipt_text over arbitrary receipt text, with no store module or
// one of two with a sum and a total pattern (two-line and one-line items). It
// never throws or crashes, and:
// - the changed ranges lie inside the repaired text, in order, non-empty,
//   neither overlapping nor touching;
// - the characters outside them are characters of the input, in its order, and
//   a result without changed ranges is the input itself;
// - text without digits changes only Latin letters into Cyrillic ones, and
//   text without digits and Latin letters not at all;
// - repairing the result again changes nothing;
// - the module's verdicts are sane: no more lines not adding up than lines.
//
// The first input byte picks the module (bits 0 and 1: none, two-line,
// one-line, two-line), whether a QR code's total is given (bit 2: then the
// next three bytes are its kopecks, little-endian) and how the rest becomes
// wide text (bit 3): as UTF-8 when it is valid and one character per byte when
// not, or as raw 32-bit characters, which may be no Unicode values at all.
#include "fuzz_text.h"
#include "parser/module.h"
#include "repair/repair.h"
#include "require.h"
#include "temp_file.h"
#include "utils/characters.h"
#include "utils/utils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

const char* const two_line = R"json({
    "name": "Два ряда",
    "check_start_regex": "ПРИХОД\\n",
    "check_end_regex": "ИТОГ",
    "check_total_regex": "ИТОГ *[=≡] *\\K[0-9]+[.,][0-9]{2}",
    "goods_name_regex": "[^\\n]+(?=\\n[0-9]+(?:[.,][0-9]{1,3})? *[xхXХ*] *[0-9]+[.,][0-9]{2} *[=≡][0-9]+[.,][0-9]{2}(?:_[А-Я]| [А-Я]|[А-Я])? *(?:\\n|$))",
    "goods_price_regex": "(?<=\\n)[0-9]+(?:[.,][0-9]{1,3})? *[xхXХ*] *\\K[0-9]+[.,][0-9]{2}(?= *[=≡][0-9]+[.,][0-9]{2}(?:_[А-Я]| [А-Я]|[А-Я])? *(?:\\n|$))",
    "goods_quantity_regex": "(?<=\\n)[0-9]+(?:[.,][0-9]{1,3})?(?= *[xхXХ*] *[0-9]+[.,][0-9]{2} *[=≡][0-9]+[.,][0-9]{2}(?:_[А-Я]| [А-Я]|[А-Я])? *(?:\\n|$))",
    "goods_sum_regex": "(?<=\\n)[0-9]+(?:[.,][0-9]{1,3})? *[xхXХ*] *[0-9]+[.,][0-9]{2} *[=≡]\\K[0-9]+[.,][0-9]{2}(?=(?:_[А-Я]| [А-Я]|[А-Я])? *(?:\\n|$))"
})json";

const char* const one_line = R"json({
    "name": "Одна строка",
    "check_start_regex": "ЧЕК НА ПРОДАЖУ\\n",
    "check_end_regex": "ИТОГО",
    "check_total_regex": "ИТОГО *= *\\K[0-9]+[.,][0-9]{2}",
    "goods_name_regex": "(?:^|(?<=\\n))[0-9]+\\.\\K[^\\n]+?(?= +[0-9]+[.,][0-9]{2} *\\* *[0-9]+(?:[.,][0-9]{1,3})? *= *[0-9]+[.,][0-9]{2} *(?:\\n|$))",
    "goods_price_regex": "[0-9]+[.,][0-9]{2}(?= *\\* *[0-9]+(?:[.,][0-9]{1,3})? *= *[0-9]+[.,][0-9]{2} *(?:\\n|$))",
    "goods_quantity_regex": "(?<=\\*) *\\K[0-9]+(?:[.,][0-9]{1,3})?(?= *= *[0-9]+[.,][0-9]{2} *(?:\\n|$))",
    "goods_sum_regex": "= *\\K[0-9]+[.,][0-9]{2}(?= *(?:\\n|$))"
})json";

struct Loaded {
    std::unique_ptr<TempFile> file;
    StoreModule module;
};

Loaded& loaded(int which) {
    static Loaded modules[2];
    return modules[which];
}

void check_ranges(const std::wstring& text, const RepairResult& r) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < r.changed.size(); ++i) {
        const TextMatch& m = r.changed[i];
        require(m.length > 0, "an empty changed range");
        require(m.end() <= r.text.size(), "a changed range beyond the text");
        require(i == 0 || m.position > end, "changed ranges out of order, overlapping or touching");
        end = m.end();
    }
    // The unchanged characters, in order, must be a subsequence of the input.
    std::size_t k = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < r.text.size(); ++i) {
        if (next < r.changed.size() && i >= r.changed[next].position) {
            if (i + 1 == r.changed[next].end())
                ++next;
            continue;
        }
        while (k < text.size() && text[k] != r.text[i])
            ++k;
        require(k < text.size(), "an unchanged character that the input does not hold there");
        ++k;
    }
    require(!r.changed.empty() || r.text == text, "a changed text without changed ranges");
}

void check_without_digits(const std::wstring& text, const RepairResult& r) {
    bool latin = false;
    for (const wchar_t c : text) {
        if (is_digit(c))
            return;
        latin = latin || is_latin(c);
    }
    if (!latin) {
        require(r.text == text, "text without digits and Latin letters changed");
        return;
    }
    require(r.text.size() == text.size(), "text without digits changed in length");
    for (std::size_t i = 0; i < text.size(); ++i)
        require(r.text[i] == text[i] ||
                    (is_latin(text[i]) && r.text[i] >= 0x400 && r.text[i] <= 0x4FF),
                "text without digits changed other than a Latin letter into a Cyrillic one");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* const json[2] = {two_line, one_line};
    for (int i = 0; i < 2; ++i) {
        Loaded& m = loaded(i);
        m.file = std::make_unique<TempFile>();
        m.file->write(json[i]);
        m.module = StoreModule(m.file->path());
        require(m.module.has_sum_pattern(), "a fuzzing module has a sum pattern");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int pick = data[0] & 3;
    const StoreModule* module = pick == 0 ? nullptr : &loaded(pick == 2 ? 1 : 0).module;
    std::optional<long long> code_total;
    std::size_t start = 1;
    if ((data[0] & 4) != 0) {
        if (size < 4)
            return 0;
        code_total = data[1] | (data[2] << 8) | (data[3] << 16);
        start = 4;
    }
    const std::wstring text = receipt_text(data + start, size - start, (data[0] & 8) != 0);

    const RepairResult r = repair_receipt_text(text, module, code_total);
    check_ranges(text, r);
    check_without_digits(text, r);
    require(r.changed.empty() == (r.text == text), "changed ranges on an unchanged text");
    require(!r.lines_not_adding_up || module, "lines checked without a module");
    require(!r.lines_not_adding_up || *r.lines_not_adding_up <= r.text.size(),
            "more lines not adding up than the text can hold");

    const RepairResult again = repair_receipt_text(r.text, module, code_total);
    require(again.text == r.text, "a second repair changes the text");
    require(again.changed.empty() && again.numbers_repaired == 0,
            "a second repair reports changes");
    require(again.lines_not_adding_up == r.lines_not_adding_up,
            "a second repair counts other lines");
    return 0;
}
