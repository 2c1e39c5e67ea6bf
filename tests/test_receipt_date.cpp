// The day a receipt was printed: from its QR code, else from its text.
#include "check/receipt_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// One text and the day expected from it, empty where the text must give none. The label becomes
// part of the test's name, so it has to be unique and hold only letters, digits and underscores.
struct DateCase {
    const char* label;
    std::wstring text;
    std::optional<CalendarDate> date;
};

// GoogleTest finds this by argument-dependent lookup and shows the label in failures instead of
// the struct's bytes.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.label;
}

class PrintedDate : public testing::TestWithParam<DateCase> {};

TEST_P(PrintedDate, IsTheFirstDayInTheCalendarThatTheTextPrints) {
    const DateCase& c = GetParam();
    const std::optional<CalendarDate> date = printed_date(c.text);
    // Fatal on purpose: past this line both optionals are filled or both empty, so the check of
    // one below covers dereferencing the other.
    ASSERT_EQ(date.has_value(), c.date.has_value()) << (date ? iso_date(*date) : "none");
    if (date) {
        EXPECT_EQ(iso_date(*date), iso_date(*c.date));
    }
}

const std::optional<CalendarDate> none;

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintedDate,
    testing::Values(DateCase{"points_and_time", L"СМЕНА:112 ЧЕК:58\n24.03.2023 18:42\nИТОГ ≡561.00",
                             CalendarDate{2023, 3, 24}},
                    DateCase{"two_digit_year", L"#0417  17.08.18 10:05", CalendarDate{2018, 8, 17}},
                    DateCase{"one_digit_day_and_month", L"Дата 1.2.2024", CalendarDate{2024, 2, 1}},
                    DateCase{"dashes", L"ДАТА 05-11-2022 ВРЕМЯ 09:15", CalendarDate{2022, 11, 5}},
                    DateCase{"slashes", L"05/11/2022", CalendarDate{2022, 11, 5}},
                    DateCase{"year_first", L"2021-12-31T23:59", CalendarDate{2021, 12, 31}},
                    DateCase{"leap_day", L"29.02.2024", CalendarDate{2024, 2, 29}},
                    DateCase{"the_first_of_two", L"10.01.2023\nгоден до 10.01.2024",
                             CalendarDate{2023, 1, 10}},
                    DateCase{"a_date_that_is_none_then_one", L"31.02.2023 и 28.02.2023",
                             CalendarDate{2023, 2, 28}},
                    DateCase{"no_leap_day", L"29.02.2023", none},
                    DateCase{"month_thirteen", L"12.13.2023", none},
                    DateCase{"mixed_separators", L"24.03-2023", none},
                    DateCase{"prices", L"1.000 X 49.90 ≡49.90\nИТОГ ≡1'714.91", none},
                    DateCase{"a_longer_number", L"ФН:9289000100123456 24.03.20231", none},
                    DateCase{"a_version", L"ККТ 1.05.12.3", none},
                    DateCase{"a_phone_number", L"8-800-555-35-35", none},
                    DateCase{"a_time_only", L"18:42", none}, DateCase{"nothing", L"", none}),
    [](const testing::TestParamInfo<DateCase>& info) { return info.param.label; });

TEST(ReceiptDate, TheQrCodesDateComesFirst) {
    const std::wstring text = L"24.03.2023 18:42";
    // The code says the 25th and the text the 24th, so the result shows which source was used.
    EXPECT_EQ(receipt_date(text, CalendarDate{2023, 3, 25}), (CalendarDate{2023, 3, 25}));
    EXPECT_EQ(receipt_date(text, std::nullopt), (CalendarDate{2023, 3, 24}));
    // A code whose date is no day is no help.
    EXPECT_EQ(receipt_date(text, CalendarDate{2023, 2, 30}), (CalendarDate{2023, 3, 24}));
    // With no code and only two numbers around a point, neither source gives a day.
    EXPECT_EQ(receipt_date(L"ИТОГ 3.35", std::nullopt), std::nullopt);
}

} // namespace
