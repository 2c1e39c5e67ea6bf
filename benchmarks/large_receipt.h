#pragma once

// A receipt of the common layout as long as a benchmark needs.

#include <cstddef>
#include <string>

// Goods of the common layout until the text holds `bytes` in UTF-8; with
// `discounts`, the discount lines that real receipts print among them.
inline std::wstring large_receipt(std::size_t bytes, bool discounts) {
    const std::wstring goods[] = {
        L"Молоко ПРОСТОКВАШИНО 2,5% 930мл\n2 x 89.99 =179.98\n",
        L"Уголь GIARDINO CLUB Premium берез.1,5кг\n1 x 129.99 =129.99\n",
        L"Арбуз ВЕС.\n7.925 x 39.99 =316.92\n",
        discounts ? L"Пакет ЛЕНТА средний майка 12кг\n3 х 6.99 =20.97\nПолучена скидка 1.00\n"
                  : L"Пакет ЛЕНТА средний майка 12кг\n3 х 6.99 =20.97\n",
    };
    std::wstring text = L"ООО \"Лента\"\nКАССОВЫЙ ЧЕК\nПРИХОД\n";
    // Cyrillic letters take two bytes in UTF-8; count the text as a file.
    std::size_t size = 0;
    for (std::size_t i = 0; size < bytes; ++i) {
        const std::wstring& line = goods[i % 4];
        text += line;
        size += line.size() * 2;
    }
    return text + L"ИТОГ =1000.00\nБЕЗНАЛИЧНЫМИ =1000.00\nСПАСИБО ЗА ПОКУПКУ\n";
}
