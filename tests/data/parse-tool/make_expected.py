#!/usr/bin/env python3
"""Writes the expected output of sumtrail-parse for the sample receipts.

The files are made from receipts/NAME.expected.csv, independently of the
program: Python's csv module reads the goods, "%f" writes the numbers (the C
locale), and a field holding a comma, a quote or a line end is quoted as in
RFC 4180. Run it from tests/data.
"""
import csv


def quoted(field):
    if any(c in field for c in ',"\r\n'):
        return '"' + field.replace('"', '""') + '"'
    return field


for name, header, total in [("lenta", False, False), ("dixy", True, True)]:
    with open(f"receipts/{name}.expected.csv", newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))[1:]
    out = "Name,Price,Quantity,Net weight,Total price\n" if header else ""
    sum_of_lines = 0.0
    for goods_name, price, quantity in rows:
        price, quantity = float(price), float(quantity)
        fields = [quoted(goods_name), "%f" % price, "%f" % quantity, "TODO", "%f" % (price * quantity)]
        out += ",".join(fields) + "\n"
        sum_of_lines += price * quantity
    if total:
        out += quoted("Total: %f" % sum_of_lines)
    suffix = ".header-total" if header else ""
    with open(f"parse-tool/{name}{suffix}.csv", "w", encoding="utf-8", newline="") as f:
        f.write(out)
