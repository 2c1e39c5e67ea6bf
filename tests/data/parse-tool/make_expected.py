#!/usr/bin/env python3
"""Writes the expected output of sumtrail-parse for the sample receipts.

The files are made from receipts/NAME.expected.csv, independently of the
program: Python's csv module reads the goods, "%f" writes the numbers (the C
locale), and a field holding a comma, a quote or a line end is quoted as in
RFC 4180. A line's total is the register's: the printed price times the
printed quantity in decimal arithmetic, rounded to the kopeck half away from
zero; the total line is the sum of those. The NAME.exact files are what
--exact writes: the products and their sum in binary floating point, as "%f"
spells them. The net weights are those written by hand in
receipts/net-weights.csv. Run it from tests/data.
"""
import csv
from decimal import ROUND_HALF_UP, Decimal


def quoted(field):
    if any(c in field for c in ',"\r\n'):
        return '"' + field.replace('"', '""') + '"'
    return field


def kopecks(price, quantity):
    # ROUND_HALF_UP rounds halves away from zero.
    return (Decimal(price) * Decimal(quantity)).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)


with open("receipts/net-weights.csv", newline="", encoding="utf-8") as f:
    net_weights = list(csv.reader(f))[1:]

for name, header, total in [("lenta", False, False), ("dixy", True, True)]:
    with open(f"receipts/{name}.expected.csv", newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))[1:]
    weights = [weight for receipt, _, weight in net_weights if receipt == name]
    assert len(weights) == len(rows)
    for exact in (False, True):
        out = "Name,Price,Quantity,Net weight,Total price\n" if header else ""
        sum_of_products = 0.0
        sum_of_lines = Decimal(0)
        for (goods_name, price, quantity), weight in zip(rows, weights):
            product = float(price) * float(quantity)
            line = kopecks(price, quantity)
            written = "%f" % product if exact else "%.2f0000" % line
            weight = "%f" % float(weight) if weight else ""
            fields = [quoted(goods_name), "%f" % float(price), "%f" % float(quantity), weight, written]
            out += ",".join(fields) + "\n"
            sum_of_products += product
            sum_of_lines += line
        if total:
            out += quoted("Total: " + ("%f" % sum_of_products if exact else "%.2f0000" % sum_of_lines))
        suffix = (".header-total" if header else "") + (".exact" if exact else "")
        with open(f"parse-tool/{name}{suffix}.csv", "w", encoding="utf-8", newline="") as f:
            f.write(out)
