#pragma once

#include <string>

// The fiscal data that a Russian receipt's QR code carries, as a query string
// such as "t=20201225T1016&s=1113.99&fn=9282440300829880&i=10556&fp=189504453&n=1".
struct ReceiptCode {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    long long total_kopecks = 0; // "s", roubles with kopecks after a point
    std::string fiscal_drive;    // "fn", the fiscal drive number
    std::string document;        // "i", the fiscal document number
    std::string fiscal_sign;     // "fp"
    int operation = 0;           // "n": 1 sale, 2 sale refund, 3 expense, 4 expense refund

    // Fields may come in any order and unknown ones are ignored. Throws
    // std::invalid_argument naming the field that is missing or malformed.
    static ReceiptCode parse(const std::string& text);

    // "25.12.2020 10:16, total 1113.99, FN 9282440300829880, FD 10556, FP 189504453"
    std::string describe() const;
    // "25.12.2020 10:16"
    std::string date_time() const;
};
