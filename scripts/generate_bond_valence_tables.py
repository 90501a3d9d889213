#!/usr/bin/python3
"""Writes the constant data units of the bond-valence tables:

  library/bond_valence_tables/tlvr_bond_valence_tables_ions_data.cpp      ion table
  library/bond_valence_tables/tlvr_bond_valence_tables_cations_data.cpp   per-cation Morse parameters
  library/bond_valence_tables/tests/data/bond_valence_tables.txt          every row as plain text

from the published compilation kept in the project's shared data folder:

  softbv_unitary.txt  per-ion data of the soft bond-valence compilation
                      (Chen and Adams, IUCrJ 4 (2017) 614-625), MIT licence
  softbv_binary.txt   its cation-anion pair parameters

Run with /usr/bin/python3 from the project root; `--data DIR` names the data
folder (default ../shared/data), `--check` writes nothing and fails when a
committed file differs from what the data give. The build and the tests use
the written files only.

Every value fixed by the table definitions kept in this script (the keys and
their order, the rows given in full, the cells named below) wins over the
files; the files fill the remaining cells. The reals are written in the
decimal form of their source.
"""
import argparse
import math
import pathlib
import sys

import numpy

ROOT = pathlib.Path(__file__).resolve().parent.parent
MODULE = ROOT / "library" / "bond_valence_tables"
FIXTURE = MODULE / "tests" / "data" / "bond_valence_tables.txt"
GENERATOR = "scripts/generate_bond_valence_tables.py"

SOFTBV_SOURCE = [
    "the soft bond-valence compilation of Chen and Adams, IUCrJ 4 (2017)",
    "614-625, 2017 edition, as distributed by its authors under the MIT licence",
]


def softbv_source(end):
    """The source lines as comment lines, the last one closed by `end`."""
    lines = ["// " + s for s in SOFTBV_SOURCE]
    lines[-1] += end
    return lines


def decimal(text):
    """The decimal text of a source value as a C++ float literal: trailing zeros
    after the first decimal are dropped, a whole number gets ".0"."""
    t = text.strip()
    float(t)
    if "e" in t.lower():
        raise ValueError(t)
    if "." not in t:
        t += ".0"
    whole, frac = t.split(".")
    frac = frac.rstrip("0") or "0"
    if whole in ("", "-"):
        whole += "0"
    if whole == "-0" and frac == "0":
        whole = "0"
    return whole + "." + frac


def flit(text):
    return decimal(text) + "f"


def rounded(x, decimals):
    """x rounded to a number of decimals, as decimal text."""
    return decimal(f"{x:.{decimals}f}")


def significant(x, digits):
    """x to a number of significant digits, as decimal text."""
    return decimal(f"{x:.{digits - 1 - math.floor(math.log10(abs(x)))}f}")


def ion_key(element, charge):
    """Four-character key: symbol in capitals, sign, one digit; zero is "-0"."""
    sign = "+" if charge > 0 else "-"
    return f"{element.upper()}{sign}{abs(charge)}".ljust(4)


# ---------------------------------------------------------------------------
# Ion table.

ION_KEYS = """
H+1 HX+1 D+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 N-3 O-2 OX-2 O+6 F-1 NA+1 MG+2 AL+3 SI+4 P+5 P+3 S-2 S+6
S+4 CL+7 CL+5 CL+3 CL-1 AR-0 K+1 CA+2 SC+3 TI+4 TI+3 TI+2 V+5 V+4 V+3 V+2 CR+6 CR+4 CR+3 CR+2 CR+5
MN+7 MN+6 MN+5 MN+4 MN+3 MN+2 FE+3 FE+2 FE+4 CO+3 CO+4 CO+2 CO+1 NI+2 NI+4 NI+3 CU+2 CU+3 CU+1 ZN+2
GA+3 GA+1 GE+4 GE+2 AS+5 AS+3 SE+6 SE+4 SE-2 BR+7 BR+5 BR-1 KR-0 RB+1 SR+2 Y+3 ZR+4 ZR+3 ZR+2 NB+5
NB+4 NB+3 NB+2 MO+6 MO+5 MO+4 MO+3 MO+2 TC+7 TC+4 RU+6 RU+5 RU+4 RU+3 RH+4 RH+3 PD+2 PD+4 AG+1 AG+3
AG+2 CD+2 IN+3 IN+1 SN+4 SN+2 SB+5 SB+3 TE+6 TE+4 TE+2 TE-2 I+7 I+5 I-1 XE+6 XE+4 XE+2 CS+1 BA+2
LA+3 CE+4 CE+3 PR+3 ND+3 SM+3 EU+3 EU+2 GD+3 TB+3 TB+4 DY+3 HO+3 ER+3 TM+3 YB+3 YB+2 LU+3 HF+4 TA+5
TA+4 TA+3 TA+2 W+6 W+5 W+4 W+3 W+2 RE+7 RE+6 RE+5 RE+4 RE+3 OS+8 OS+7 OS+6 OS+5 OS+4 IR+5 IR+4 IR+3
PT+2 PT+5 PT+4 PT+3 AU+3 AU+1 HG+2 HG+1 TL+3 TL+1 PB+4 PB+2 BI+5 BI+3 TH+4 U+6 NH+1 DU-1
""".split()

ION_FIELDS = ["atomic_number", "symbol", "oxidation_state", "element_oxidation_state", "atomic_mass",
              "principal_quantum_number", "periodic_group", "element_class", "radius", "softness"]

ION_REALS = ("atomic_mass", "radius", "softness")

# Rows given in full; they must come out of the file and the cells below as they stand.
ION_TELLING = """
1 1 H+1 1 1 1.0079 1 1 0 0.37 0
2 1 HX+1 1 1 1.008 1 1 0 0.37 0
4 3 LI+1 1 1 6.941 1 1 1 1.31 0.02847
12 8 O-2 -2 -2 15.9994 2 6 1 1.33 0.14752
29 18 AR-0 0 0 39.948 3 8 1 0 0.99999
51 26 FE+3 3 3 55.845 4 8 2 1.26 0.08271
125 57 LA+3 3 3 138.906 6 0 3 1.81 0.065
135 65 TB+4 4 3 158.9254 6 0 3 1.61 0.99999
182 -1 NH+1 1 1 18.04 4 1 0 2.1 0.06993
183 -1 DU-1 -1 -1 1.0079 1 1 0 0 0
"""

# Cells the table fixes against the file: (key, field, value, what the file has).
ION_CELLS = [
    ("LI+1", "principal_quantum_number", "1", "2"),
    ("B+3 ", "principal_quantum_number", "1", "2"),
    ("AR-0", "radius", "0", "0.97"),
    ("KR-0", "radius", "0", "1.1"),
]
# Every selenium row carries element oxidation state 6 (the file: -2).
SELENIUM_ELEMENT_STATE = "6"
# The file gives TA+4 the atomic mass of cadmium; it takes that of TA+5.
TANTALUM_MASS_ROW, TANTALUM_MASS_FROM = "TA+4", "TA+5"


def read_unitary(data):
    rows = {}
    lines = (data / "softbv_unitary.txt").read_text().splitlines()
    assert lines[0].split() == ["an", "ty", "os", "od", "mass", "n", "g", "b", "rc", "sf"], lines[0]
    for number, line in enumerate(lines[1:], start=2):
        f = line.split("!")[0].split()
        if not f:
            continue
        assert len(f) == 10, (number, line)
        an, ty, os_, od, mass, n, g, b, rc, sf = f
        key = ion_key(ty, int(os_))
        assert key not in rows, (number, key)
        rows[key] = dict(atomic_number=an, symbol=key, oxidation_state=str(int(os_)), element_oxidation_state=od,
                         atomic_mass=mass, principal_quantum_number=n, periodic_group=g, element_class=b,
                         radius=rc, softness=sf)
    return rows


def ion_rows(data):
    assert len(ION_KEYS) == 183 and len(set(ION_KEYS)) == 183
    source = read_unitary(data)
    keys = [k.ljust(4) for k in ION_KEYS]
    extra = sorted(set(source) - set(keys))
    assert len(extra) == 8, extra
    rows = []
    for key in keys:
        row = dict(source[key])
        if key.startswith("SE"):
            row["element_oxidation_state"] = SELENIUM_ELEMENT_STATE
        rows.append(row)
    by_key = {r["symbol"]: r for r in rows}
    for key, field, value, file_value in ION_CELLS:
        assert by_key[key][field] == file_value, (key, field, by_key[key][field])
        by_key[key][field] = value
    assert by_key[TANTALUM_MASS_ROW]["atomic_mass"] == "112.411"
    by_key[TANTALUM_MASS_ROW]["atomic_mass"] = by_key[TANTALUM_MASS_FROM]["atomic_mass"]
    check_ion_rows(rows)
    return rows, extra


def check_ion_rows(rows):
    for line in ION_TELLING.strip().splitlines():
        f = line.split()
        got = rows[int(f[0]) - 1]
        want = dict(zip(ION_FIELDS, f[1:]))
        want["symbol"] = want["symbol"].ljust(4)
        for field in ION_FIELDS:
            a, b = got[field], want[field]
            same = a == b if field == "symbol" else float(a) == float(b)
            assert same, (f[0], field, a, b)
    elements = {}
    for r in rows:
        element = r["symbol"].split("+")[0].split("-")[0]
        element = {"HX": "H", "D": "H", "OX": "O"}.get(element, element)
        elements.setdefault(element, []).append(r)
    for element, group in elements.items():
        for field in ("atomic_number", "element_oxidation_state", "principal_quantum_number", "periodic_group",
                      "element_class"):
            assert len({r[field] for r in group}) == 1, (element, field)
        cations = {float(r["radius"]) for r in group if int(r["oxidation_state"]) > 0}
        assert len(cations) <= 1, (element, cations)
        for r in group:
            if int(r["oxidation_state"]) < 0 and cations and element != "DU":
                assert float(r["radius"]) > max(cations), (r["symbol"], cations)
    for r in rows:
        assert r["softness"] != "0" or r["symbol"] in ("H+1 ", "HX+1", "D+1 ", "DU-1"), r["symbol"]


def ion_unit(rows):
    out = [
        "// Constant rows of the ion table, from the per-ion data (file softbv_unitary.txt) of",
        *softbv_source("."),
        "// Rows in table order; keys write a neutral noble gas with \"-0\" and the",
        "// variants HX+1 (hydrogen), OX-2 (oxide), NH+1 (ammonium) and DU-1 (dummy",
        "// anion) in capitals. The table fixes, against the file: principal quantum",
        "// number 1 for LI+1 and B+3 (the file: 2), radius 0 for AR-0 and KR-0 (0.97,",
        "// 1.1), element oxidation state 6 in every selenium row (-2), and the atomic",
        "// mass of TA+5 for TA+4 (the file repeats cadmium's 112.411).",
        f"// Generated by {GENERATOR}; do not edit by hand.",
        '#include "tlvr_bond_valence_tables.h"',
        "",
        "namespace tlvr::bond_valence_tables {",
        "",
        "const std::array<Ion_Row_Data, ion_table_rows> ion_rows = {{",
    ]
    for r in rows:
        out.append(f'    {{{r["atomic_number"]}, "{r["symbol"]}", {r["oxidation_state"]}, '
                   f'{r["element_oxidation_state"]}, {flit(r["atomic_mass"])}, {r["principal_quantum_number"]}, '
                   f'{r["periodic_group"]}, {r["element_class"]}, {flit(r["radius"])}, {flit(r["softness"])}}},')
    out += ["}};", "", "}  // namespace tlvr::bond_valence_tables", ""]
    return "\n".join(out)


# ---------------------------------------------------------------------------
# Per-cation Morse parameters against oxide.

CATION_KEYS = """
H+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 NH4+1 NA+1 MG+2 AL+3 SI+4 P+5 P+3 S+6 S+4 CL+7 CL+5 CL+3 K+1 CA+2
SC+3 TI+4 TI+3 V+5 V+4 V+3 CR+6 CR+5 CR+4 CR+3 MN+7 MN+6 MN+5 MN+4 MN+3 MN+2 FE+4 FE+3 FE+2 NI+3 NI+2
CO+3 CO+2 CU+3 CU+2 CU+1 ZN+2 GA+3 GE+4 AS+5 AS+3 SE+6 SE+4 BR+7 RB+1 SR+2 Y+3 ZR+4 NB+5 NB+4 NB+3
MO+6 W+5 W+4 RE+7 RE+6 RE+5 RE+3 OS+8 OS+7 OS+6 OS+4 IR+5 IR+4 PT+4 PT+2 AU+3 AU+1 HG+2 HG+1 TL+3
TL+1 PB+4 PB+2 BI+5 BI+3 MO+5 MO+4 MO+3 RU+6 RU+5 RU+4 RH+4 RH+3 PD+4 PD+2 AG+1 CD+2 TA+4 IN+3 SN+4
SN+2 SB+5 SB+3 I+7 I+5 TE+6 TE+4 CS+1 BA+2 LA+3 CE+4 CE+3 PR+3 ND+3 SM+3 EU+3 EU+2 GD+3 TB+4 TB+3
DY+3 HO+3 ER+3 TM+3 YB+3 LU+3 HF+4 TA+5 W+6
""".split()

CATION_FIELDS = ["av_coord", "r0", "r_cutoff", "d0", "rmin", "alpha"]
CATION_REFERENCE = 33

# Rows of the 2011 oxide set as published: av_coord r0 r_cutoff d0 rmin alpha.
CATION_GIVEN = {
    "H+1": "1.923 0.87045 4.0 1.8858 1.12768 2.188184",
    "NH4+1": "3.467 2.0338 6.0 0.40537 2.45364 2.262443",
    "FE+3": "5.733 1.7084 5.0 1.66681 1.86647 2.380952",
    "CS+1": "11.79 2.25899 6.5 0.23307 3.13121 2.386635",
    "W+6": "5.688 1.90641 5.0 1.84267 1.77713 2.493766",
}
# Ranges of the published set: (low, high) of r0, d0, rmin, alpha.
CATION_RANGES = dict(r0=(0.87045, 2.25899), d0=(0.23307, 6.27677), rmin=(1.03098, 3.13121),
                     alpha=(1.74216, 2.95858), av_coord=(1.0, 11.79))
# The ion table names ammonium NH+1.
AMMONIUM_KEY, AMMONIUM_ION = "NH4+1", "NH+1"
OXIDE = "O-2 "


def read_binary(data):
    """Pair lines by (cation key, anion name as the file writes it), in file order."""
    pairs = {}
    lines = (data / "softbv_binary.txt").read_text().splitlines()
    assert lines[0].split("\t")[:4] == ["Type+", "os+", "Type-", "os-"], lines[0]
    for number, line in enumerate(lines[1:], start=2):
        f = line.split("!")[0].split()
        if not f:
            continue
        assert len(f) == 8, (number, line)
        cation, vc, anion, va, r0, b, cn, rc = f
        assert int(vc) > 0 and int(va) < 0, (number, line)
        key = ion_key(cation, int(vc))
        assert (key, anion) not in pairs, (number, line)
        pairs[(key, anion)] = dict(r0=r0, b=b, cn=cn, rc=rc, anion_key=ion_key(anion, int(va)), line=number)
    return pairs


def morse(nc, r0, b, ion, oxide):
    """Rmin and D0 of a cation against oxide from its soft bond-valence parameters,
    evaluated in single precision like the published set (its D0 of N+5 is the
    single-precision value rounded; in double precision it rounds one unit up)."""
    f = numpy.float32
    vc, nq, cls, sc = (f(int(ion["oxidation_state"])), f(int(ion["principal_quantum_number"])),
                       int(ion["element_class"]), f(float(ion["softness"])))
    va, na, sa = (f(abs(int(oxide["oxidation_state"]))), f(int(oxide["principal_quantum_number"])),
                  f(float(oxide["softness"])))
    nc, r0, b = f(nc), f(r0), f(b)
    rmin = (f(0.9185) + f(0.2285) * abs(sc - sa)) * r0 - b * numpy.log(vc / nc)
    if cls < 2:
        d0 = f(14.4) * (vc * va) * b * b / (f(2.0) * rmin * numpy.sqrt(nq * na))
    else:
        d0 = f(14.4) * numpy.sqrt(f(2.0) * va * vc) * b * b / (rmin * numpy.sqrt(nq * na))
    return float(rmin), float(d0)


def cation_rows(data, ions):
    assert len(CATION_KEYS) == 132 and len(set(CATION_KEYS)) == 132
    pairs = read_binary(data)
    ion_of = {r["symbol"]: r for r in ions}
    oxide = ion_of[OXIDE]
    rows, notes = [], []
    for key in CATION_KEYS:
        ion_name = (AMMONIUM_ION if key == AMMONIUM_KEY else key).ljust(4)
        ion = ion_of[ion_name]
        line = pairs.get((ion_name, "Ox")) or pairs.get((ion_name, "O"))
        if key in CATION_GIVEN:
            values = dict(zip(CATION_FIELDS, CATION_GIVEN[key].split()))
            # The published rows agree with the file in r0, b and cut-off, and
            # the relations give their Rmin and D0 from their own Nc.
            assert float(line["r0"]) == float(values["r0"]), key
            assert float(line["rc"]) == float(values["r_cutoff"]), key
            assert significant(1.0 / float(line["b"]), 7) == values["alpha"], key
            rmin, d0 = morse(float(values["av_coord"]), float(values["r0"]), float(line["b"]), ion, oxide)
            assert rounded(rmin, 5) == values["rmin"] and rounded(d0, 5) == values["d0"], (key, rmin, d0)
            source = "given"
        elif line is None:
            values = {f: "0" for f in CATION_FIELDS}
            notes.append(f"{key} has no oxide line")
            source = "none"
        else:
            nc, r0, b = float(line["cn"]), float(line["r0"]), float(line["b"])
            rmin, d0 = morse(nc, r0, b, ion, oxide)
            values = dict(av_coord=decimal(line["cn"]), r0=decimal(line["r0"]), r_cutoff=decimal(line["rc"]),
                          d0=rounded(d0, 5), rmin=rounded(rmin, 5), alpha=significant(1.0 / b, 7))
            source = "reconstructed"
        rows.append(dict(symbol=key.ljust(5), source=source, **values))
    for r in rows:
        if r["source"] == "none":
            continue
        assert float(r["r_cutoff"]) in (4.0, 4.5, 5.0, 5.5, 6.0, 6.5), r
        for field, (low, high) in CATION_RANGES.items():
            if not low <= float(r[field]) <= high:
                notes.append(f"{r['symbol'].strip()} {field} {r[field]} outside {low}-{high}")
    return rows, notes


def cation_unit(rows):
    given = ", ".join(k for k in CATION_KEYS if k in CATION_GIVEN)
    empty = ", ".join(r["symbol"].strip() for r in rows if r["source"] == "none")
    out = [
        "// Constant rows of the per-cation table of Morse parameters against oxide",
        "// (av_coord, r0, r_cutoff, d0, rmin, alpha; reference 33 throughout: the 2011",
        "// oxide set, Phys. Status Solidi A 208 (2011) 1746-1753).",
        f"// The rows {given} are the 2011 set's own values.",
        "// The others are reconstructed from the oxide lines (\"Ox\", else \"O\") of",
        "// the pair data (file softbv_binary.txt) of",
        *softbv_source(":"),
        "// av_coord, r0 and r_cutoff as the file gives them, alpha = 1/b to seven",
        "// significant digits, and, with the oxidation state V, principal quantum",
        "// number n, class and softness s of the ion table (oxide: 2, 2, s(O-2)),",
        "//   rmin = (0.9185 + 0.2285 |s - s(O-2)|) r0 - b ln(V / av_coord),",
        "//   d0 = 14.4 (2V) b^2 / (2 rmin sqrt(2n))        for classes 0 and 1,",
        "//   d0 = 14.4 sqrt(2 (2V)) b^2 / (rmin sqrt(2n))  for classes 2 and 3,",
        "// both evaluated in single precision and rounded to five decimals; NH4+1",
        "// takes the ion row NH+1.",
        f"// {empty} has no oxide line in the file: its six reals are 0.",
        f"// Generated by {GENERATOR}; do not edit by hand.",
        '#include "tlvr_bond_valence_tables.h"',
        "",
        "namespace tlvr::bond_valence_tables {",
        "",
        "const std::array<Bvel_Cation_Row_Data, bvel_cation_table_rows> bvel_cation_rows = {{",
    ]
    for r in rows:
        reals = ", ".join(flit(r[f]) for f in CATION_FIELDS)
        out.append(f'    {{"{r["symbol"]}", {reals}, {CATION_REFERENCE}}},')
    out += ["}};", "", "}  // namespace tlvr::bond_valence_tables", ""]
    return "\n".join(out)


# ---------------------------------------------------------------------------
# Plain-text copy of every row, read by the tests.

def fixture(ions, cations):
    out = [
        "# Every row of the bond-valence tables as the generator writes them; one line a row:",
        "# ion <row> <symbol> " + " ".join(f for f in ION_FIELDS if f != "symbol"),
        "# cation <row> <symbol> " + " ".join(CATION_FIELDS) + " reference",
        "# Symbols stand between bars with their blanks.",
        f"# Generated by {GENERATOR}; do not edit by hand.",
    ]
    for k, r in enumerate(ions, start=1):
        cells = [decimal(r[f]) if f in ION_REALS else r[f] for f in ION_FIELDS if f != "symbol"]
        out.append(f"ion {k} |{r['symbol']}| " + " ".join(cells))
    for k, r in enumerate(cations, start=1):
        out.append(f"cation {k} |{r['symbol']}| " + " ".join(decimal(r[f]) for f in CATION_FIELDS) +
                   f" {CATION_REFERENCE}")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", type=pathlib.Path, default=ROOT.parent / "shared" / "data")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    ions, extra = ion_rows(args.data)
    cations, notes = cation_rows(args.data, ions)
    files = {
        MODULE / "tlvr_bond_valence_tables_ions_data.cpp": ion_unit(ions),
        MODULE / "tlvr_bond_valence_tables_cations_data.cpp": cation_unit(cations),
        FIXTURE: fixture(ions, cations),
    }
    print("ions of the file not in the table: " + " ".join(k.strip() for k in extra))
    for n in notes:
        print("cation table: " + n)
    stale = []
    for path, text in files.items():
        if args.check:
            if not path.exists() or path.read_text() != text:
                stale.append(str(path.relative_to(ROOT)))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
    if stale:
        print("differs from the data: " + " ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
