#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from a tiny database that the
builder made (seeker-build --sample 40 --seed 1 --out DB --sample-csv CSV),
plus a few hand-made edge cases. Inputs of several files are cut as the
targets' SplitInput reads them: every part but the last preceded by its
length in two bytes, low byte first. The inputs that once found a fault
(named after what they hold) are kept in the corpora beside these.

usage: make_corpus.py DB CSV OUTDIR   (OUTDIR is tests/fuzz)
"""
import os
import struct
import sys


def joined(*parts):
    out = b""
    for p in parts[:-1]:
        out += struct.pack("<H", len(p)) + p
    return out + parts[-1]


def single(v):
    """A whole number as a stored single of the database."""
    if v == 0:
        return b"\0\0\0\0"
    import math
    neg = v < 0
    f, e = math.frexp(abs(v))
    m = round((f * 2 - 1) * 8388608)
    if m >= 8388608:
        m, e = 0, e + 1
    return bytes([m & 0xFF, (m >> 8) & 0xFF, ((m >> 16) & 0x7F) | (0x80 if neg else 0), e + 128])


def words(*records):
    return b"".join(struct.pack("<H", r) for r in records)


def main():
    db, csv, out = sys.argv[1:4]

    def read(name):
        with open(os.path.join(db, name), "rb") as f:
            return f.read()

    def put(target, name, data):
        d = os.path.join(out, "corpus_" + target)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)

    # Term index: the real entry and block files, one entry, a negative length.
    put("termindex", "tiny_index", joined(read("DIRDAT.TEN"), read("DIRDAT.TBK")))
    put("termindex", "one_entry", joined(b"\1\0\0\1\6\0", b"\1STEEL" + b"\0" * 64))
    put("termindex", "negative_length", joined(b"\1\x10\0\1\4\0\1\x20\0", b"\1ABC\1DEF" + b"\0" * 64))
    put("termindex", "tags_differ", joined(b"\1\xe0\3\2\x0c\0\2\x20\0", b"\0" * 1100))

    # Postings: the real file, its first section record alone, a huge header.
    pst = read("DIRDAT.PST")
    put("postings", "tiny_postings", pst)
    put("postings", "first_record", pst[:1024])
    put("postings", "huge_values", pst[:512] + single(2 ** 24) + single(-5) + single(2 ** 40) + pst[524:2048])
    put("postings", "empty", b"")

    # Range files: bounds, count, value file, record-number file.
    vzp, rzp = read("DIRDAT.VZP"), read("DIRDAT.RZP")
    put("range", "zip_all", b"\x01\x00\0\0" + joined(vzp, rzp))
    put("range", "zip_between", b"\x37\x90\0\0" + joined(vzp, rzp))
    put("range", "one_value", b"\x05\x00\x01\x00" + joined(single(43004), words(7)))
    put("range", "unsorted", b"\x10\x20\x05\x00" +
        joined(b"".join(single(v) for v in (9, 3, 7, 1, 5)), words(5, 4, 3, 2, 1)))
    put("range", "many_records", b"\x01\x00\x00\x02" + joined(b"".join(single(i // 3) for i in range(512)),
                                                           words(*range(512, 0, -1))))

    # Key files: order byte, the set's records, the key file.
    for i, name in enumerate(("DIRDAT.KCN", "DIRDAT.KEM", "DIRDAT.KSI", "DIRDAT.KCI", "DIRDAT.KCO")):
        put("order", "all_" + name[-3:].lower(), bytes([i]) + joined(words(*range(1, 41)), read(name)))
    put("order", "odd_records", b"\x01" + joined(words(0, 3, 3, 65535, 16001, 2, 32000), read("DIRDAT.KEM")))

    # Note files: the word line, note texts 1 and 2, the bitmap and the links.
    un1, un2, ubm, ulk = read("DIRDAT.UN1"), read("DIRDAT.UN2"), read("DIRDAT.UBM"), read("DIRDAT.ULK")
    put("notes", "no_notes", joined(b"STEEL", un1, un2, ubm, ulk))
    text1 = b" 2".ljust(30) + b"Steel and wire".ljust(30) + b"Call Mr. O'Neil".ljust(30)
    text2 = b" 1".ljust(40) + b"Visited 1999".ljust(40)
    bitmap = bytearray(ubm)
    bitmap[0] |= 0x80 | 0x20  # records 1 and 3 in bitmap 1
    bitmap[6] |= 0x20         # record 3 in bitmap 2
    links = bytearray(ulk)
    links[0:4] = words(2, 0)
    links[8:12] = words(3, 2)
    put("notes", "three_notes", joined(b"STE?", text1, text2, bytes(bitmap), bytes(links)))
    put("notes", "huge_count", joined(b"?", b" 99999".ljust(30), b"x", b"\xff" * 12, words(70, 9) * 40))

    # Set lists: a real save of three sets and damaged ones.
    three = (b"!@#DIRDAT 3 \r\n 5 \r\n 11 \r\n 2 \r\n\"ONE\"\r\n 3 \r\n -1 \r\n\"GONE\"\r\n 3 \r\n"
             b" 3 \r\n\"THREE\"\r\n 6 \r\n 4 \r\n 9 \r\n 1 \r\n 2 \r\n 40 \r\n")
    put("setlist", "three_sets", three)
    put("setlist", "huge_numbers", b"!@#DIRDAT 1 \n 0 \n 11 \n 9223372036854775807 \n\"X\"\n -9223372036854775807 \n")
    put("setlist", "negative_record", b"!@#DIRDAT 1 \n 1 \n 11 \n 1 \n\"X\"\n 2 \n-25536 \n")
    put("setlist", "other_database", b"!@#DIRDATX 0 \n 0 \n 11 \n")

    # Key scripts.
    put("keyscript", "menus", b"<F3><Down><Enter>STEEL<Enter><Idle 3><Dump after>\n<F5><Esc><F10>Y")
    put("keyscript", "ahead_busy", b"<Ahead><F4>ab</Ahead><Busy><Esc><Alt-C><Ctrl-PgUp><LT>\xe2\x88\x9a")
    put("keyscript", "unclosed", b"abc<Enter")

    # CSV: the sample's header and first rows, quoting edge cases.
    with open(csv, "rb") as f:
        lines = f.read().split(b"\n")
    put("csv", "sample_rows", b"\n".join(lines[:6]) + b"\n")
    put("csv", "quotes", b"\xef\xbb\xbfA,B,C\r\n\"x,y\",\"he said \"\"hi\"\"\",\"two\nlines\"\r\n\r\n1,2,3")
    put("csv", "bad_quote", b"A,B\n\"open,1\n")

    # Output: eight setting bytes, then the record text, note 1, note 2, the
    # value texts (one a line) and the target's own part (export: the chosen
    # fields; print: the title). The records are the tiny database's own,
    # each opened by the byte of field 1.
    texts = read("DIRDAT.RTX").split(b"\x7f")[1:6]
    records = [b"\x7f" + t.rstrip(b"\0 ") for t in texts]
    values = (b"3452 BOLTS, NUTS, SCREWS, RIVETS AND WASHERS\nCHIEF EXECUTIVE\n10 TO 19 EMPLOYEES\nEXPORT\n"
              b"3312 STEEL WORKS\nPLANT MANAGER  ")
    note1 = b"Ruiz, Buyer".ljust(30)
    note2 = b"Visited 1999, \"big\" order".ljust(40)
    for fmt in range(4):
        for across in range(4):
            setting = bytes([fmt, across | (across << 2), 0x25 * across, 1, 2, 8, fmt * 0x13, 0])
            rec = records[(fmt + across) % len(records)]
            notes = (note1, note2) if across % 2 else (b"", b"")
            name = "format%d_across%d" % (fmt + 1, across + 1)
            put("format", name, setting + joined(rec, notes[0], notes[1], values))
            put("print", name, setting + joined(rec, notes[0], notes[1], values, b"OHIO BUYERS"))
    put("format", "long_words", bytes([2, 0, 0, 1, 2, 3, 4, 5]) +
        joined(b"\x7f" + b"A" * 90 + b"\x80\x81" + (b"WORD " * 60 + b"-") * 3, note1, note2, b""))
    put("print", "long_card", bytes([1, 0, 0, 8, 1, 2, 3, 4]) +
        joined(b"\x7f" + b"\x81".join([b"X" * 50] * 20), note1, note2, values, b"T" * 40))
    for form, rec in enumerate(records[:3]):
        put("export", "all_fields_%d" % form, bytes([form, 0, 0, 1, 2, 3, 4, 5]) +
            joined(rec, note1, note2, values, b""))
    put("export", "contacts_and_sic", bytes([0, 0, 0, 8, 7, 1, 2, 3]) +
        joined(records[0], note1, note2, values, bytes([16, 17, 22, 24, 25, 28, 0])))
    put("export", "quotes_and_commas", bytes([0, 0, 0x40, 7, 8, 0, 0, 0]) +
        joined(b"\x7fA \"B\", C - D\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b12,5\x8c\"7\x8d\x8e\x8f"
               b"X,Y\x90\x91\x92\x93\x94\x95123456789\x96",
               b"\"", b"a,b", b"1,2\n\"\n", bytes(range(29))))

    # Schema: the bundled one (given on the command line's tools directory) and small edge cases.
    schema_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "schema",
                               "industrial.json")
    with open(schema_path, "rb") as f:
        put("schema", "industrial", f.read())
    put("schema", "empty_object", b"{}")
    put("schema", "wrong_types", b'{"baseName": 5, "searchFields": [{"name": [1]}], "sizes": {"termBlock": -1}}')


if __name__ == "__main__":
    main()
