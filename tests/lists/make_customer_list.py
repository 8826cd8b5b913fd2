#!/usr/bin/env python3
"""Makes a customer list to match against a directory, and works out what
matching it must give.

From a directory CSV (seeker-build --sample-csv) it writes, into OUT:
  DIRECTORY.CSV        the directory with 20 companies given a second record
                       (a division at the same ZIP code, its own telephone)
  CUSTOMERS.CSV        1,000 rows (UTF-8 with a byte-order mark): companies of
                       the directory written the way customers' own lists
                       write them (suffixes, punctuation, case, "&", "The",
                       missing, wrong and 11-digit telephones, some of
                       the wrong ones 11 digits beginning with 2), 10 of
                       them twice, 100 rows that are in no record (10 of them a
                       company's name at a ZIP code one digit off), 20 that
                       are in two records and 2 rows that cannot be read
  EXPECTED-SET.TXT     the record numbers the match must find, one a line
  EXPECTED-UNMATCHED.CSV  the rows not found, with the heading
  EXPECTED-COUNTS.TXT  rows, rows matched, companies, rows not found, unreadable

Matching rules: the telephone's ten digits (eleven beginning with 1: the last
ten) first; a row whose telephone finds no record, or that has none, by the
normalised name and the ZIP code's first five digits.
"""
import csv
import io
import re
import sys

END_WORDS = {"INC", "INCORPORATED", "CO", "COMPANY", "CORP", "CORPORATION", "LLC", "LTD", "LIMITED"}
ALNUM = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")


def norm(name, directory):
    if directory:
        name = name.split(" - ", 1)[0]
    out = []
    for byte in name.encode("cp437", errors="replace"):
        ch = chr(byte)
        if "a" <= ch <= "z":
            ch = ch.upper()
        if ch == "&":
            out.append(" AND ")
        elif ch in " \t":
            out.append(" ")
        elif ch in ALNUM or byte >= 0x80:
            out.append(ch)
    words = "".join(out).split()
    if words and words[0] == "THE":
        words = words[1:]
    while words and words[-1] in END_WORDS:
        words.pop()
    return " ".join(words)


def phone_key(text):
    digits = "".join(c for c in text if c.isdigit())
    if len(digits) == 11 and digits[0] == "1":
        return digits[1:]
    return digits if len(digits) == 10 else ""


def zip_key(text):
    digits = "".join(c for c in text if c.isdigit())
    return digits[:5] if len(digits) >= 5 else ""


def csv_line(fields):
    buf = io.StringIO()
    csv.writer(buf, lineterminator="").writerow(fields)
    return buf.getvalue()


def main(source, out):
    with open(source, encoding="utf-8", newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        directory = [row for row in reader]
    col = {name: i for i, name in enumerate(header)}
    company, division, zipc, phone = col["COMPANY"], col["DIVISION"], col["ZIP"], col["PHONE"]

    # Companies whose name and ZIP code no other record shares, with a phone.
    def dkey(r):
        name = r[company] + (" - " + r[division] if r[division] else "")
        return norm(name, True), zip_key(r[zipc])
    counts = {}
    for r in directory:
        counts[dkey(r)] = counts.get(dkey(r), 0) + 1
    phones = {}
    for r in directory:
        phones[phone_key(r[phone])] = phones.get(phone_key(r[phone]), 0) + 1
    usable = [i for i, r in enumerate(directory)
              if counts[dkey(r)] == 1 and phone_key(r[phone]) and phones[phone_key(r[phone])] == 1
              and norm(r[company], False)]
    doubled = usable[:20]
    plain = usable[20:20 + 868]
    assert len(plain) == 868, "the directory is too small"
    # Companies written at a ZIP code that differs from theirs in its fifth
    # digit only, and at which no company of that name is.
    near = []
    for i in usable[20 + 868:]:
        if len(near) == 10:
            break
        name, zip5 = dkey(directory[i])
        for d in "0123456789":
            other = zip5[:4] + d
            if other != zip5 and (name, other) not in counts:
                near.append((directory[i][company], other))
                break
    assert len(near) == 10, "the directory is too small"
    seconds = {}
    for n, i in enumerate(doubled):
        second = list(directory[i])
        second[division] = "PLANT %d" % (n + 1)
        second[phone] = "(419) 555-%04d" % (7000 + n)
        seconds[i] = second
    # Each second record right after its first: the builder keeps the rows
    # in ZIP code order, as the sample's CSV has them, so that a record's
    # number is its row's place.
    rows_of = {}
    grown = []
    for i, r in enumerate(directory):
        rows_of[i] = len(grown)
        grown.append(r)
        if i in seconds:
            grown.append(seconds[i])
    directory = grown
    doubled = [rows_of[i] for i in doubled]
    plain = [rows_of[i] for i in plain]
    assert all(directory[k][zipc] <= directory[k + 1][zipc] for k in range(len(directory) - 1))
    with open(out + "/DIRECTORY.CSV", "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\r\n")
        w.writerow(header)
        w.writerows(directory)

    def variant(name, n):
        kind = n % 8
        if kind == 0:
            return name.lower() + " Inc."
        if kind == 1:
            return name.title().replace(" ", "  ") + ", LLC"
        if kind == 2:
            return "The " + name + " Corporation"
        if kind == 3:  # "&" and AND written the other way
            return re.sub(r" (AND|&) ", lambda m: " & " if m.group(1) == "AND" else " and ", name) + " Co. Ltd."
        if kind == 4:
            return name.replace(" ", ".") + "!"
        if kind == 5:
            return name + " Company, Inc."
        if kind == 6:
            return name.replace("A", "a") + " (HQ)"
        return name

    def telephone(text, n):
        digits = phone_key(text)
        kind = n % 5
        if kind == 0:
            return ""                                           # missing
        if kind == 1:
            return "1-%s-%s-%s" % (digits[:3], digits[3:6], digits[6:])  # 11 digits
        if kind == 2 and n % 2:
            return "999-555-%04d" % n                           # wrong: the name decides
        if kind == 2:
            return "2-%s-%s-%s" % (digits[:3], digits[3:6], digits[6:])  # 11 digits, not from 1: none
        if kind == 3:
            return "+1 (%s) %s.%s" % (digits[:3], digits[3:6], digits[6:])
        return digits

    heading = ["Customer Name", "Street", "Zip/Postal Code", "Phone #", "Balance"]
    rows = []  # (line text, fields or None for unreadable)
    for n, i in enumerate(plain):
        r = directory[i]
        fields = [variant(r[company], n), r[col["STREET"]], r[zipc] + ("-1234" if n % 3 == 0 else ""),
                  telephone(r[phone], n), "%d.%02d" % (n * 7, n % 100)]
        rows.append((csv_line(fields), fields))
    # Ten companies listed twice, the second time written another way and
    # without a telephone: their records are taken once.
    for n, i in enumerate(plain[:10]):
        r = directory[i]
        fields = [variant(r[company], n + 3), r[col["STREET"]], r[zipc], "", "2.00"]
        rows.append((csv_line(fields), fields))
    for n, i in enumerate(doubled):
        r = directory[i]
        fields = [r[company].lower(), r[col["STREET"]], r[zipc], "", "0.00"]
        rows.append((csv_line(fields), fields))
    for name, zip5 in near:
        rows.append((csv_line([name, "1 Main St", zip5, "", "1.00"]), [name, "1 Main St", zip5, "", "1.00"]))
    for n in range(90):
        fields = ["Nowhere Fabricators %d, Inc." % n, "1 Main St", "4%04d" % (9000 + n), "(999) 444-%04d" % n, "1.00"]
        rows.append((csv_line(fields), fields))
    rows.append(('"Open Quote" Tooling,1 Main St,43002,,1.00', None))  # text after a closing quote
    rows.append(("Short Row Inc,43002", None))                        # too few fields
    # Mixed in, so that found and not found rows alternate.
    rows.sort(key=lambda item: hash_order(item[0]))

    # The expected result, by the rules.
    by_phone, by_name = {}, {}
    for number, r in enumerate(directory, start=1):
        p = phone_key(r[phone])
        if p:
            by_phone.setdefault(p, []).append(number)
        name = r[company] + (" - " + r[division] if r[division] else "")
        k = (norm(name, True), zip_key(r[zipc]))
        if k[0] and k[1]:
            by_name.setdefault(k, []).append(number)
    found, unmatched = set(), []
    matched = unreadable = 0
    for line, fields in rows:
        records = None
        if fields is not None and len(fields) == len(heading):
            records = by_phone.get(phone_key(fields[3]))
            if records is None:
                records = by_name.get((norm(fields[0], False), zip_key(fields[2])))
        if fields is None:
            unreadable += 1
        if records:
            matched += 1
            found.update(records)
        else:
            unmatched.append(line)

    with open(out + "/CUSTOMERS.CSV", "w", encoding="utf-8-sig", newline="") as f:
        f.write(csv_line(heading) + "\r\n")
        for line, _ in rows:
            f.write(line + "\r\n")
    with open(out + "/EXPECTED-UNMATCHED.CSV", "w", encoding="utf-8-sig", newline="") as f:
        f.write(csv_line(heading) + "\r\n")
        for line in unmatched:
            f.write(line + "\r\n")
    with open(out + "/EXPECTED-SET.TXT", "w") as f:
        f.write("".join("%d\n" % r for r in sorted(found)))
    with open(out + "/EXPECTED-COUNTS.TXT", "w") as f:
        f.write("%d %d %d %d %d\n" % (len(rows), matched, len(found), len(unmatched), unreadable))


def hash_order(text):
    h = 2166136261
    for b in text.encode("utf-8"):
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
