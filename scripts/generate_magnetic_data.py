#!/usr/bin/python3
"""Writes tools/kesmag/data/magnetic_data.tar.gz, the text data base
magnetic_data.txt of the 1651 magnetic space-group types that kesmag reads
from $PRADEX/Docs, from the published tables as Debian's package
python3-pymatgen ships them: pymatgen/symmetry/symm_data_magnetic.sqlite
(run with /usr/bin/python3; the package is needed here only, not by the
build, which unpacks the committed archive into the build's Docs folder).

Usage: generate_magnetic_data.py [OUTPUT_ARCHIVE]

The records are those kesmag's reader takes
(tools/kesmag/magnetic_database_text.cpp), each on lines of its own:
  - the 48 non-hexagonal, then the 24 hexagonal point operators: number,
    name, its x,y,z form (quoted), the nine matrix elements column after
    column;
  - one block per group type in the order of the BNS numbers: the BNS
    number, its label, symbol, the OG number, label and symbol; the magnetic
    type; for type 4 the OG-BNS matrix (column after column) with the origin
    shift over its denominator; the operators (point operator, translation
    over its denominator, time reversal +1 or -1); the lattice translations;
    the Wyckoff sites (positions listed, multiplicity, letter) each with its
    positions (translation over its denominator, coordinate and magnetic
    matrices column after column); for type 4 the same again in the OG
    setting.
The table's sites run from the general position down to site a, as here.
The 27th letter of the groups with 27 sites is written A.

Before writing, the table is checked: 1651 groups, 230, 230, 674 and 517 of
the types 1 to 4, 48 and 24 point operators numbered from 1, every count
within the reader's capacities, every block decoded to its end. Where
python3-spglib is installed, every group's type, BNS and OG numbers and its
operators (with the lattice translations, origin choice 2 where a group has
two) are compared with that package's; groups that it describes in another
setting are listed.
"""

import gzip
import io
import pathlib
import sqlite3
import sys
import tarfile
from array import array
from fractions import Fraction

TABLE = pathlib.Path("/usr/lib/python3/dist-packages/pymatgen/symmetry/symm_data_magnetic.sqlite")
DEFAULT_OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "tools" / "kesmag" / "data" / "magnetic_data.tar.gz"
TYPE_COUNTS = {1: 230, 2: 230, 3: 674, 4: 517}
MAX_OPERATORS, MAX_LATTICE, MAX_SITES, MAX_POSITIONS = 96, 6, 27, 96


def fail(text):
    sys.exit("generate_magnetic_data.py: " + text)


def quoted(text):
    if '"' in text:
        fail("a text holds a double quote: " + text)
    return '"' + text + '"'


def column_order(row_major):
    """The nine elements of a row-major matrix, column after column."""
    return [row_major[3 * j + i] for i in range(3) for j in range(3)]


def point_operator_lines(rows, hexagonal):
    chosen = sorted((r for r in rows if r[1] == hexagonal), key=lambda r: r[0])
    expected = 24 if hexagonal else 48
    if [r[0] for r in chosen] != list(range(expected)):
        fail("the %s point operators are not numbered 0 to %d" % ("hexagonal" if hexagonal else "non-hexagonal",
                                                                   expected - 1))
    lines = []
    for idx, _, name, matrix, xyz in chosen:
        elements = [int(v) for v in matrix.split(",")]
        if len(name) > 8 or len(xyz) > 10 or len(elements) != 9:
            fail("point operator %d does not fit its fields" % (idx + 1))
        lines.append(" ".join([str(idx + 1), quoted(name), quoted(xyz)] + [str(v) for v in column_order(elements)]))
    return lines


def groups_of(data, size, what, capacity):
    values = list(array("b", data))
    if len(values) % size != 0:
        fail("%s: %d bytes are no whole number of records of %d" % (what, len(values), size))
    groups = [values[i:i + size] for i in range(0, len(values), size)]
    if not 1 <= len(groups) <= capacity:
        fail("%s: %d records, beyond the reader's capacity %d" % (what, len(groups), capacity))
    return groups


def wyckoff_sites(data, what):
    """The sites of a Wyckoff blob: (positions listed, multiplicity, letter, positions)."""
    b = list(array("b", data))
    count = b[0]
    if not 1 <= count <= MAX_SITES:
        fail("%s: %d sites" % (what, count))
    sites, at = [], 1
    for k in range(count):
        listed, lattice_points = b[at], b[at + 1]
        if not 1 <= listed <= MAX_POSITIONS:
            fail("%s: site %d lists %d positions" % (what, k + 1, listed))
        positions = [b[at + 2 + 22 * j:at + 2 + 22 * (j + 1)] for j in range(listed)]
        if any(len(p) != 22 for p in positions):
            fail("%s: site %d is cut short" % (what, k + 1))
        letter_index = count - 1 - k
        letter = chr(ord("a") + letter_index) if letter_index < 26 else "A"
        sites.append((listed, listed * lattice_points, letter, positions))
        at += 2 + 22 * listed
    if at != len(b):
        fail("%s: %d bytes after the last site" % (what, len(b) - at))
    return sites


def setting_lines(operators, lattice, sites, what):
    lines = [str(len(operators)), " ".join(" ".join(str(v) for v in op) for op in operators)]
    lines += [str(len(lattice)), " ".join(" ".join(str(v) for v in t) for t in lattice)]
    lines.append(str(len(sites)))
    for listed, multiplicity, letter, positions in sites:
        lines.append("%d %d %s" % (listed, multiplicity, letter))
        lines += [" ".join(str(v) for v in p) for p in positions]
    for op in operators:
        if op[4] <= 0 or op[5] not in (1, -1):
            fail("%s: an operator with denominator %d and time reversal %d" % (what, op[4], op[5]))
    return lines


def group_lines(row):
    (mag_type, bns1, bns2, bns_symbol, og1, og2, og3, og_symbol, transform, bns_ops, bns_lattice, bns_wyckoff,
     og_ops, og_lattice, og_wyckoff) = row
    what = "BNS %d.%d" % (bns1, bns2)
    if len(bns_symbol) > 14 or len(og_symbol) > 14:
        fail(what + ": a symbol longer than its 14 characters")
    lines = ["%d %d %s %s %d %d %d %s %s" % (bns1, bns2, quoted("%d.%d" % (bns1, bns2)), quoted(bns_symbol), og1, og2,
                                             og3, quoted("%d.%d.%d" % (og1, og2, og3)), quoted(og_symbol)),
             str(mag_type)]
    if mag_type == 4:
        t = list(array("b", transform))
        if len(t) != 13:
            fail(what + ": the OG-BNS transformation has %d values" % len(t))
        lines.append(" ".join(str(v) for v in t))
    elif transform or og_ops or og_lattice or og_wyckoff:
        fail(what + ": an OG part for a group of type %d" % mag_type)
    bns = (groups_of(bns_ops, 6, what + " operators", MAX_OPERATORS),
           groups_of(bns_lattice, 4, what + " lattice", MAX_LATTICE), wyckoff_sites(bns_wyckoff, what + " sites"))
    lines += setting_lines(*bns, what)
    if mag_type == 4:
        og = (groups_of(og_ops, 6, what + " OG operators", MAX_OPERATORS),
              groups_of(og_lattice, 4, what + " OG lattice", MAX_LATTICE),
              wyckoff_sites(og_wyckoff, what + " OG sites"))
        # The reader keeps one operator count and one header per site for both settings.
        if len(og[0]) != len(bns[0]) or [s[:3] for s in og[2]] != [s[:3] for s in bns[2]]:
            fail(what + ": the OG part counts other operators or sites than the BNS part")
        lines += setting_lines(*og, what + " OG")
    return lines


def ordered_groups(connection):
    rows = connection.execute(
        "SELECT magtype, BNS1, BNS2, BNS_label, OG1, OG2, OG3, OG_label, OG_BNS_transform, BNS_symops, BNS_lattice,"
        " BNS_Wyckoff, OG_symops, OG_lattice, OG_Wyckoff FROM space_groups").fetchall()
    rows.sort(key=lambda r: (r[1], r[2]))
    if len(rows) != 1651:
        fail("%d groups in the table" % len(rows))
    counts = {t: sum(1 for r in rows if r[0] == t) for t in TYPE_COUNTS}
    if counts != TYPE_COUNTS:
        fail("groups by type %s, not %s" % (counts, TYPE_COUNTS))
    return rows


def operator_set(rows, point_operators, number):
    """The group's operators with its lattice translations, translations taken modulo 1."""
    row = rows[number - 1]
    hexagonal = 1 if 143 <= row[4] <= 194 else 0
    lattice = [tuple(Fraction(t[k], t[3]) % 1 for k in range(3)) for t in groups_of(row[10], 4, "", MAX_LATTICE)]
    found = set()
    for op in groups_of(row[9], 6, "", MAX_OPERATORS):
        matrix = tuple(point_operator_matrix(point_operators, hexagonal, op[0]))
        for t in lattice:
            found.add((matrix, tuple((Fraction(op[1 + k], op[4]) + t[k]) % 1 for k in range(3)), op[5] == -1))
    return found


def point_operator_matrix(point_operators, hexagonal, number):
    for idx, hexa, _, matrix, _ in point_operators:
        if hexa == hexagonal and idx + 1 == number:
            return [int(v) for v in matrix.split(",")]
    fail("no point operator %d" % number)


def compare_with_spglib(rows, point_operators):
    try:
        import spglib
    except ImportError:
        print("python3-spglib is not installed: no comparison with it")
        return
    origin_choice_2 = {}
    for hall in range(1, 531):
        kind = spglib.get_spacegroup_type(hall)
        if kind["choice"] == "2":
            origin_choice_2[kind["number"]] = hall
    other_setting = []
    for number, row in enumerate(rows, 1):
        kind = spglib.get_magnetic_spacegroup_type(number)
        if (kind["type"], kind["bns_number"], kind["og_number"]) != (row[0], "%d.%d" % row[1:3], "%d.%d.%d" % row[4:7]):
            fail("group %d: spglib has type %s, BNS %s, OG %s" % (number, kind["type"], kind["bns_number"],
                                                                kind["og_number"]))
        theirs = spglib.get_magnetic_symmetry_from_database(number, origin_choice_2.get(row[1], 0))
        found = set()
        for rotation, translation, reversal in zip(theirs["rotations"], theirs["translations"],
                                                   theirs["time_reversals"]):
            found.add((tuple(int(v) for v in rotation.flatten()),
                       tuple(Fraction(float(v)).limit_denominator(12) % 1 for v in translation), bool(reversal)))
        if found != operator_set(rows, point_operators, number):
            other_setting.append("%d.%d" % row[1:3])
    print("spglib: every type, BNS and OG number agrees; the operators agree but for %d groups that it describes in"
          " another setting: %s" % (len(other_setting), " ".join(other_setting)))


def main():
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_OUTPUT
    connection = sqlite3.connect("file:%s?mode=ro" % TABLE, uri=True)
    point_operators = connection.execute("SELECT idx, hex, symbol, matrix, string FROM point_operators").fetchall()
    rows = ordered_groups(connection)
    lines = point_operator_lines(point_operators, 0) + point_operator_lines(point_operators, 1)
    for row in rows:
        lines += group_lines(row)
    compare_with_spglib(rows, point_operators)
    text = ("\n".join(lines) + "\n").encode("ascii")
    # A fixed date in the archive and its gzip header: the same table gives the same bytes.
    member = tarfile.TarInfo("magnetic_data.txt")
    member.size = len(text)
    member.mtime = 0
    member.mode = 0o644
    buffer = io.BytesIO()
    with gzip.GzipFile(fileobj=buffer, mode="wb", mtime=0, compresslevel=9) as zipped:
        with tarfile.open(fileobj=zipped, mode="w", format=tarfile.USTAR_FORMAT) as archive:
            archive.addfile(member, io.BytesIO(text))
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(buffer.getvalue())
    print("%s: %d lines, %d bytes, %d compressed" % (output, len(lines), len(text), len(buffer.getvalue())))


if __name__ == "__main__":
    main()
