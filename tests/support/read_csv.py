"""Reads a CSV file with Python's csv module and writes its records as JSON.

Usage: read_csv.py INPUT.csv OUTPUT.json

The reader is strict: a malformed quoted field is an error, and the script
then exits with a non-zero status.
"""
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as source:
    records = list(csv.reader(source, strict=True))
with open(sys.argv[2], "w", encoding="utf-8") as target:
    json.dump(records, target)
