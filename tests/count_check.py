#!/usr/bin/env python3
"""Counts of the count screen against counts made here from the CSV.

Builds a sample database with its CSV, finds the companies of the county
with the most rows, and has Seeker count that set by four value-list fields
and by the employee field, writing each count with W. Every row of every
file must be what this script counts in the CSV: the companies of the
county with that value (each company once under each of its values), or in
that employee band, or with no value. The no-value row of IMPORT/EXPORT is
made a set, and counted again: it holds exactly the companies without one.

    count_check.py SEEKER SEEKER_BUILD
"""
import collections
import csv
import decimal
import os
import subprocess
import sys
import tempfile

START = "<Enter><Idle 2><Enter><Enter>"
# The count's field menu: its position of each field counted here.
FIELDS = {"CITY": 2, "SIC MAJOR GROUP": 3, "IMPORT/EXPORT": 5, "LOCATION TYPE": 12, "NUMBER OF EMPLOYEES": 14}
TRADE = {"EXPORT": "EXPORT", "IMPORT": "IMPORT", "BOTH": "IMPORT AND EXPORT"}
BANDS = [(1, 4, "1-4"), (5, 9, "5-9"), (10, 19, "10-19"), (20, 49, "20-49"), (50, 99, "50-99"),
         (100, 249, "100-249"), (250, 499, "250-499"), (500, 999, "500-999"), (1000, 10**9, "1000 and more")]
NONE = "(NO VALUE)"


def values_of(row, field):
    """The values a CSV row holds for a field, as the count names them."""
    if field == "CITY":
        return [row["CITY"]] if row["CITY"] else []
    if field == "SIC MAJOR GROUP":
        return sorted({code[:2] for code in row["SIC_CODES"].split()})
    if field == "IMPORT/EXPORT":
        return [TRADE[row["IMPORT_EXPORT"]]] if row["IMPORT_EXPORT"] else []
    if field == "LOCATION TYPE":
        return [row["LOCATION_TYPE"]] if row["LOCATION_TYPE"] else []
    n = int(row["EMPLOYEES"] or 0)
    return [text for low, high, text in BANDS if low <= n <= high]


def expected_counts(rows, field):
    counts = collections.Counter()
    for row in rows:
        values = values_of(row, field)
        counts.update(values)
        if not values:
            counts[NONE] += 1
    return counts


def share(count, total):
    value = decimal.Decimal(count * 100) / decimal.Decimal(total)
    return str(value.quantize(decimal.Decimal("0.1"), rounding=decimal.ROUND_HALF_UP))


def written_rows(path, field):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    assert rows[0] == ["VALUE", "COMPANIES", "SHARE"], rows[0]
    out = []
    for value, count, pct in rows[1:]:
        # A major group is named by its two digits and a description.
        if field == "SIC MAJOR GROUP" and value != NONE:
            value = value[:2]
        out.append((value, int(count), pct))
    return out


def check(path, field, expected, total, failures):
    rows = written_rows(path, field)
    got = {value: count for value, count, _ in rows}
    want = {value: count for value, count in expected.items()}
    want.setdefault(NONE, 0)
    if got != want:
        failures.append(f"{field}: counted {sorted(got.items())}, the CSV gives {sorted(want.items())}")
    for value, count, pct in rows:
        if pct != share(count, total):
            failures.append(f"{field}: {value} has the share {pct}, not {share(count, total)}")
    counts = [count for value, count, _ in rows[:-1]]
    if counts != sorted(counts, reverse=True) or rows[-1][0] != NONE:
        failures.append(f"{field}: the rows are not largest first with the no-value row last: {rows}")


def main():
    seeker, builder = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        db = os.path.join(work, "db")
        data = os.path.join(work, "companies.csv")
        subprocess.run([builder, "--sample", "3000", "--seed", "11", "--sample-csv", data, "--out", db],
                       check=True, stdout=subprocess.DEVNULL)
        with open(data, newline="", encoding="utf-8") as f:
            companies = list(csv.DictReader(f))
        county = collections.Counter(r["COUNTY"] for r in companies).most_common(1)[0][0]
        in_set = [r for r in companies if r["COUNTY"] == county]

        keys = START + "<Enter>" + county + "<Enter>"
        for field, place in FIELDS.items():
            keys += "<Alt-B>1<Enter><Home>" + "<Down>" * (place - 1) + "<Enter>"
            keys += f"WC:F{place}<Enter><Enter>"
            if field == "IMPORT/EXPORT":
                keys += "<End><Enter>"  # the no-value row as set 2
            keys += "<Esc>"
        keys += "<Alt-B>2<Enter><Home>" + "<Down>" * 4 + "<Enter>WC:NONE<Enter><Enter><Esc>"
        script = os.path.join(work, "script.keys")
        with open(script, "w") as f:
            f.write(keys)
        run = subprocess.run([seeker, "--keys", script, "--drive", "C=" + db, "--screen", os.path.join(work, "last")],
                             cwd=work, capture_output=True, text=True)
        if run.returncode != 0:
            print("seeker ended with", run.returncode, run.stderr)
            return 1

        failures = []
        for field, place in FIELDS.items():
            check(os.path.join(db, f"F{place}.CSV"), field, expected_counts(in_set, field), len(in_set), failures)
        # Set 2: the county's companies without IMPORT/EXPORT, all of them.
        without = [r for r in in_set if not r["IMPORT_EXPORT"]]
        rows = written_rows(os.path.join(db, "NONE.CSV"), "IMPORT/EXPORT")
        if rows != [(NONE, len(without), "100.0")]:
            failures.append(f"the no-value set counts {rows}, not the {len(without)} companies without a value")
        for failure in failures:
            print("FAIL:", failure)
        print(f"{county}: {len(in_set)} companies, {len(FIELDS)} fields counted, {len(failures)} failures")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
