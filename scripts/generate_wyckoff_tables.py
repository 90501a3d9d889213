#!/usr/bin/python3
"""Writes library/symmetry_tables/tlvr_symmetry_tables_wyckoff_data.cpp, the constant rows of
the built-in table of special Wyckoff positions: for each of the 273 keyed
settings its Hermann-Mauguin symbol, the number of its special positions and
one coordinate triplet of each, in the order of the Wyckoff letters.

Usage: generate_wyckoff_tables.py ROWS_FILE
ROWS_FILE is the text of the tabulated special positions: its tables of rows
(lines "| row | "KEY" | count | ..."), which give every key and count, and its
tables of rows in full (lines "| row | "KEY" | "entry", "entry", ... |"),
which bind the entries of those rows. It is read here only; the build and the
tests use the written file.

The entries of the rows that are not given in full are the special positions
of International Tables Vol. A in letter order, each by its representative
triplet, as shipped by the Debian package python3-cctbx (run with
/usr/bin/python3), written in the table's notation with every constant
reduced into [0, 1).

Before writing, every row is checked: its key names exactly one setting of
the settings table (library/symmetry_tables/tlvr_symmetry_tables_data.cpp), its count is the
number of special positions of that setting's group, its entries obey the
notation, lie on special positions of their own setting (the group decoded
by the package from the setting's Hall symbol), fall in distinct orbits with
multiplicities that never decrease; a row not given in full follows the
letters a, b, ... exactly. Rows given in full whose letters differ from the
package's order are listed as notes.
"""

import pathlib
import re
import sys
from fractions import Fraction

from cctbx import sgtbx, uctbx

ROOT = pathlib.Path(__file__).resolve().parent.parent
SETTINGS = ROOT / "library" / "symmetry_tables" / "tlvr_symmetry_tables_data.cpp"
OUTPUT = ROOT / "library" / "symmetry_tables" / "tlvr_symmetry_tables_wyckoff_data.cpp"

ROW_COUNT = 273
ENTRY_TOTAL = 1783
MAX_ENTRIES = 26
KEY_WIDTH = 12
ENTRY_MAX_TEXT = 12

# Generic values of the free parameters: no special position passes through
# a point with these coordinates.
GENERIC = {"x": Fraction(1237, 10007), "y": Fraction(2711, 10007), "z": Fraction(3967, 10007)}


def read_rows_file(path):
    text = pathlib.Path(path).read_text()
    counts, full = {}, {}
    for line in text.splitlines():
        m = re.match(r'\| (\d+) \| "([^"]+)" \| (\d+) \|', line)
        if m:
            counts[int(m.group(1))] = (m.group(2), int(m.group(3)))
            continue
        m = re.match(r'\| (\d+) \| "([^"]+)" \| (.*) \|$', line)
        if m and (m.group(3).startswith('"') or m.group(3).startswith("none")):
            entries = [] if m.group(3).startswith("none") else re.findall(r'"([^"]*)"', m.group(3))
            full[int(m.group(1))] = (m.group(2), entries)
    if sorted(counts) != list(range(1, ROW_COUNT + 1)):
        raise SystemExit("the rows file does not give rows 1 to 273 with their counts")
    for n, (key, entries) in full.items():
        if counts[n][0] != key or counts[n][1] != len(entries):
            raise SystemExit(f"row {n} {key}: entries in full disagree with key or count")
    return counts, full


def read_settings():
    text = SETTINGS.read_text()
    halls = {}
    for m in re.finditer(r'\{\s*(\d+), "([^"]*)",\s*"((?:[^"\\]|\\.)*)"', text):
        halls.setdefault(m.group(2), []).append(m.group(3).replace('\\"', '"'))
    return halls


def parse_component(text):
    """Linear coefficients of x, y, z and the constant of one coordinate."""
    coeff = {"x": 0, "y": 0, "z": 0}
    const = Fraction(0)
    for sign, body in re.findall(r"([+-]?)([^+-]+)", text.replace("*", "")):
        s = -1 if sign == "-" else 1
        m = re.fullmatch(r"(\d*)([xyz])", body)
        if m:
            coeff[m.group(2)] += s * (int(m.group(1)) if m.group(1) else 1)
        else:
            const += s * Fraction(body)
    return coeff, const


def parse_entry(text):
    return [parse_component(c) for c in text.split(",")]


def fraction_text(f):
    return "0" if f == 0 else f"{f.numerator}/{f.denominator}"


def entry_text(components):
    """The table's notation of a triplet, constants reduced into [0, 1)."""
    parts = []
    for coeff, const in components:
        const = const - (const.numerator // const.denominator)
        term = ""
        for letter in "xyz":
            c = coeff[letter]
            if c:
                term += {1: "", -1: "-", 2: "2"}.get(c, "?") + letter
        if term:
            parts.append(term + ("" if const == 0 else "+" + fraction_text(const)))
        else:
            parts.append(fraction_text(const))
    return ",".join(parts)


CONSTANT = r"(?:0|[1-7]/[2-8])"
TERMS = [
    {"x", "-x"},
    {"y", "x", "-x", "2x", "x+1/2", "x+1/4", "-x+1/2"},
    {"z", "x", "y", "-y", "y+1/2", "y+1/4", "-y+1/2", "-y+1/4"},
]


def check_notation(where, entry):
    if len(entry) > ENTRY_MAX_TEXT or " " in entry:
        raise SystemExit(f"{where}: entry {entry!r} too long or with a blank")
    comps = entry.split(",")
    if len(comps) != 3:
        raise SystemExit(f"{where}: entry {entry!r} is not a triplet")
    for i, c in enumerate(comps):
        if re.fullmatch(CONSTANT, c):
            f = Fraction(c)
            if not 0 <= f < 1 or (f != 0 and (str(f) != c or f.denominator not in (2, 3, 4, 6, 8))):
                raise SystemExit(f"{where}: constant {c!r} of {entry!r}")
        elif c not in TERMS[i]:
            raise SystemExit(f"{where}: term {c!r} of {entry!r}")


def point_of(components, values):
    return tuple(const + sum(coeff[l] * values[l] for l in "xyz") for coeff, const in components)


def group_of(hall):
    group = sgtbx.space_group(hall)
    return group, sgtbx.space_group_info(group=group).wyckoff_table()


def letter_and_multiplicity(group, table, point):
    """Letter of the position through a point, its multiplicity, and the
    number of points of the point's own orbit."""
    cell = sgtbx.space_group_info(group=group).any_compatible_unit_cell(volume=1000.0)
    site = sgtbx.site_symmetry(cell, group, tuple(float(c) for c in point), 0.001)
    mapping = table.mapping(site)
    return mapping.position().letter(), mapping.position().multiplicity(), site.multiplicity()


def package_row(table):
    positions = [table.position(i) for i in range(table.size())][::-1][:-1]
    return [entry_text(parse_entry(str(p.special_op_simplified()))) for p in positions]


def build_rows(counts, full, halls):
    rows, notes = [], []
    total = 0
    for n in range(1, ROW_COUNT + 1):
        key, count = counts[n]
        if len(key) > KEY_WIDTH or len(halls.get(key, [])) != 1:
            raise SystemExit(f"row {n} {key}: not the symbol of exactly one tabulated setting")
        group, table = group_of(halls[key][0])
        if table.size() - 1 != count:
            raise SystemExit(f"row {n} {key}: count {count}, the group has {table.size() - 1} special positions")
        entries = full[n][1] if n in full else package_row(table)
        seen = set()
        last = 0
        letters = []
        for k, entry in enumerate(entries, start=1):
            where = f"row {n} {key} entry {k}"
            check_notation(where, entry)
            components = parse_entry(entry)
            letter, mult, site_mult = letter_and_multiplicity(group, table, point_of(components, GENERIC))
            if mult != site_mult:
                raise SystemExit(f"{where}: {entry!r} is not the whole special position {letter}")
            if letter in seen:
                raise SystemExit(f"{where}: {entry!r} repeats position {letter}")
            if mult < last:
                raise SystemExit(f"{where}: multiplicity {mult} after {last}")
            seen.add(letter)
            letters.append(letter)
            last = mult
        expected = "abcdefghijklmnopqrstuvwxyz"[:count]
        if "".join(letters) != expected:
            if n not in full:
                raise SystemExit(f"row {n} {key}: letters {''.join(letters)}")
            notes.append(f"row {n} {key}: letters {''.join(letters)}")
        total += len(entries)
        rows.append((n, key, entries))
    if total != ENTRY_TOTAL:
        raise SystemExit(f"{total} entries, not {ENTRY_TOTAL}")
    return rows, notes


def cpp_string(text):
    return '"' + text + '"'


def write(rows):
    out = [
        "// Constant rows of the built-in table of special Wyckoff positions: for each",
        "// of the 273 keyed settings its Hermann-Mauguin symbol, the number of its",
        "// special positions and one coordinate triplet of each, in the order of the",
        "// Wyckoff letters of International Tables Vol. A. Generated by",
        "// scripts/generate_wyckoff_tables.py from the tabulated special positions",
        "// and python3-cctbx; do not edit by hand.",
        '#include "tlvr_symmetry_tables.h"',
        "",
        "namespace tlvr::symmetry_tables {",
        "",
        "const std::array<Wyckoff_Row_Data, wyckoff_info_rows> wyckoff_rows = {{",
    ]
    for n, key, entries in rows:
        head = f"    {{{cpp_string(key)}, {len(entries)}, {{"
        if not entries:
            out.append(head + "}},  // " + str(n))
            continue
        lines = []
        current = ""
        for e in entries:
            piece = cpp_string(e) + ", "
            if len(current) + len(piece) > 88:
                lines.append(current.rstrip())
                current = ""
            current += piece
        lines.append(current.rstrip().rstrip(","))
        out.append(head + "  // " + str(n))
        for line in lines:
            out.append("        " + line)
        out.append("    }},")
    out += ["}};", "", "}  // namespace tlvr::symmetry_tables", ""]
    OUTPUT.write_text("\n".join(out))


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    counts, full = read_rows_file(sys.argv[1])
    rows, notes = build_rows(counts, full, read_settings())
    for note in notes:
        print(note)
    write(rows)
    print(f"wrote {OUTPUT.relative_to(ROOT)}: {len(rows)} rows")


if __name__ == "__main__":
    main()
