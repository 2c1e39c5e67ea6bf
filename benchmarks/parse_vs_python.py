#!/usr/bin/env python3
"""Parsing speed of sumtrail's core parser beside Python's `re`, in one run.

    cmake --build build --target parse_vs_python

or, with a build at hand,

    python3 benchmarks/parse_vs_python.py --timing build/benchmarks/parse_timing

Both sides parse the same receipts of 4 KB, 64 KB and 1 MB (the goods lines of
tests/data/receipts repeated, between a real head and foot) with the same store
module, the way Parser::parse does it: cut the body out with the start and end
patterns, collect every match of the name, price and quantity patterns, and
when the counts agree read the numbers and pair them up. The C++ side is
benchmarks/parse_timing (the receipt already in memory as wide text); the
Python side runs here on the text as a str. Each time is the shortest of at
least ten parses and a second of them: other work on the machine only
ever adds to a time.

The parser must be faster at every size, and its cost per kilobyte must stay
flat from 64 KB to 1 MB (within 25 %); the script says whether it is and exits
with 1 when it is not.

Python's `re` has no ECMAScript mode, so the module's patterns are translated:
- `$` outside brackets becomes `\\Z`, and so does `\\z`: Python's `$` also
  matches before a line feed that ends the text;
- `.` outside brackets becomes `[^\\n\\r\\f\\x85\\u2028\\u2029]`: Python's stops at
  a line feed only, store patterns' at every line end;
- the patterns are compiled with re.ASCII: `\\d`, `\\w`, `\\s` and `\\b` are ASCII
  in store patterns.
Everything else is passed as written, which the shipped modules need; a
pattern with an escape outside that plain subset (`\\h`, `\\u`, `\\p{...}`, ...)
is refused rather than measured wrongly.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES_KB = (4, 64, 1024)
PLAIN_ESCAPES = set("nrtfvdDwWsSbBAx0")
DOT = "[^\\n\\r\\f\\x85\\u2028\\u2029]"


def to_python(pattern):
    """The store pattern in Python's syntax (see the module's description)."""
    out = []
    i = 0
    in_class = False
    while i < len(pattern):
        c = pattern[i]
        if c == "\\":
            if i + 1 >= len(pattern):
                raise SystemExit(f"pattern ends in a backslash: {pattern!r}")
            e = pattern[i + 1]
            if e == "z" and not in_class:
                out.append("\\Z")
            elif e.isalnum() and e not in PLAIN_ESCAPES:
                raise SystemExit(f"escape \\{e} has no translation to Python: {pattern!r}")
            else:
                out.append(pattern[i : i + 2])
            i += 2
            continue
        if in_class:
            out.append(c)
            if c == "]" and not class_start:
                in_class = False
            class_start = False
        elif c == "[":
            out.append(c)
            in_class = True
            class_start = True
            if pattern.startswith("^", i + 1):
                out.append("^")
                i += 1
        elif c == ".":
            out.append(DOT)
        elif c == "$":
            out.append("\\Z")
        else:
            out.append(c)
        i += 1
    return "".join(out)


NUMBER = re.compile(r"\s*([+-]?)(\d*)(?:[.,](\d*))?(?:[eE]([+-]?\d+))?", re.ASCII)


def number(text):
    """A price or quantity as parse_decimal reads it: "." or "," separate."""
    m = NUMBER.match(text)
    sign, whole, fraction, exponent = m.groups()
    if not whole and not fraction:
        raise ValueError(f"not a number: {text!r}")
    value = f"{sign}{whole or '0'}.{fraction or '0'}"
    if exponent:
        value += f"e{exponent}"
    return float(value)


class Module:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            members = json.load(f)

        def compiled(key):
            return re.compile(to_python(members[key]), re.ASCII)

        self.start = compiled("check_start_regex")
        self.end = compiled("check_end_regex")
        self.name = compiled("goods_name_regex")
        self.price = compiled("goods_price_regex")
        self.quantity = compiled("goods_quantity_regex")

    def parse(self, text):
        start = self.start.search(text)
        rest = text[start.end() :] if start else text
        end = self.end.search(rest)
        body = rest[: end.start() - 1] if end and end.start() > 0 else rest
        names = [m.group() for m in self.name.finditer(body)]
        prices = [m.group() for m in self.price.finditer(body)]
        quantities = [m.group() for m in self.quantity.finditer(body)]
        if not len(names) == len(prices) == len(quantities):
            return []
        return [(n, number(p), number(q)) for n, p, q in zip(names, prices, quantities)]


def best_ms(parse, text):
    parse(text)
    times = []
    started = time.perf_counter()
    while len(times) < 10 or time.perf_counter() - started < 1:
        before = time.perf_counter()
        goods = parse(text)
        times.append((time.perf_counter() - before) * 1000)
    return min(times), len(goods)


def receipt_of(kilobytes):
    """A receipt of at least `kilobytes` KB of UTF-8: the head of the Lenta
    receipt, the goods lines of both sample receipts over and over, its foot."""
    head, foot, goods = None, None, []
    for name in ("lenta.txt", "dixy.txt"):
        with open(os.path.join(ROOT, "tests", "data", "receipts", name), encoding="utf-8") as f:
            lines = f.read().split("\n")
        start = lines.index("ПРИХОД") + 1
        end = next(i for i, line in enumerate(lines) if line.startswith("ИТОГ"))
        goods += lines[start:end]
        if head is None:
            head, foot = lines[:start], lines[end:]
    text = head[:]
    size = len("\n".join(text + foot).encode("utf-8"))
    i = 0
    while size < kilobytes * 1024:
        pair = goods[i % len(goods)] + "\n" + goods[(i + 1) % len(goods)] + "\n"
        text.append(pair.rstrip("\n"))
        size += len(pair.encode("utf-8"))
        i += 2
    return "\n".join(text + foot)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--timing", required=True, help="the parse_timing program")
    parser.add_argument(
        "--module",
        default=os.path.join(ROOT, "modules", "stores", "common-layout.json"),
        help="the store module (default: modules/stores/common-layout.json)",
    )
    args = parser.parse_args()

    module = Module(args.module)
    with tempfile.TemporaryDirectory() as directory:
        texts, paths = [], []
        for kb in SIZES_KB:
            texts.append(receipt_of(kb))
            paths.append(os.path.join(directory, f"receipt-{kb}k.txt"))
            with open(paths[-1], "w", encoding="utf-8", newline="") as f:
                f.write(texts[-1])
        result = subprocess.run(
            [args.timing, args.module] + paths, check=True, capture_output=True, text=True
        )
    ours = [line.split() for line in result.stdout.splitlines()]

    print(f"Parsing one receipt with {os.path.relpath(args.module, ROOT)}, best time of each side")
    print(f"{'size':>8} {'goods':>7} {'sumtrail':>11} {'per KB':>10} {'Python re':>11} "
          f"{'per KB':>10} {'Python / sumtrail':>18}")
    faster = True
    per_kb = []
    for kb, text, (size, goods, _runs, ms) in zip(SIZES_KB, texts, ours):
        kilobytes = int(size) / 1024
        ms = float(ms)
        python_ms, python_goods = best_ms(module.parse, text)
        if python_goods != int(goods):
            raise SystemExit(f"{kb} KB: sumtrail finds {goods} goods, Python {python_goods}")
        faster = faster and ms < python_ms
        per_kb.append(ms / kilobytes)
        label = f"{kb} KB" if kb < 1024 else "1 MB"
        print(f"{label:>8} {goods:>7} {ms:>8.3f} ms {ms / kilobytes:>7.4f} ms "
              f"{python_ms:>8.3f} ms {python_ms / kilobytes:>7.4f} ms {python_ms / ms:>17.1f}x")
    growth = per_kb[-1] / per_kb[1]
    flat = growth <= 1.25
    print(f"sumtrail is faster at every size: {'yes' if faster else 'NO'}")
    print(f"its cost per KB from 64 KB to 1 MB changes by {growth:.2f}x: "
          f"{'flat' if flat else 'NOT flat'}")
    return 0 if faster and flat else 1


if __name__ == "__main__":
    sys.exit(main())
