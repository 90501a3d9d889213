#!/usr/bin/python3
"""Writes the constant data units of the bond-valence tables:

  library/bond_valence_tables/tlvr_bond_valence_tables_ions_data.cpp      ion table
  library/bond_valence_tables/tlvr_bond_valence_tables_cations_data.cpp   per-cation Morse parameters
  library/bond_valence_tables/tlvr_bond_valence_tables_bv_data.cpp        bond-valence parameters, references
  library/bond_valence_tables/tlvr_bond_valence_tables_anions_data.cpp    soft bond-valence parameters
  library/bond_valence_tables/tests/data/bond_valence_tables.txt          every row as plain text

from the published compilations kept in the project's shared data folder:

  softbv_unitary.txt  per-ion data of the soft bond-valence compilation
                      (Chen and Adams, IUCrJ 4 (2017) 614-625), MIT licence
  softbv_binary.txt   its cation-anion pair parameters
  bvparm2011.cif      the accumulated table of bond-valence parameters,
                      edition 2011-06-01, with its copyright notice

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
# Cation-by-anion tables: the anion columns and the reference list.

ANIONS = "O-2 F-1 CL-1 BR-1 I-1 S-2 SE-2 TE-2 N-3 P-3 AS-3 H-1 O-1 SE-1".split()
ANION_KEYS = [a.ljust(4) for a in ANIONS]

# Reference letters of the accumulated table that number 1 to 31, in order.
BV_REFERENCE_LETTERS = [chr(c) for c in range(ord("a"), ord("z") + 1)] + ["aa", "ab", "ac", "ae", "af"]
# Reference 35 is the accumulated table's entry of that paper.
SOFT_2004_LETTER = "ax"
REFERENCE_WIDTH = 80
REFERENCES_GIVEN = {
    0: "Unknown",
    32: "Private communication (second source)",
    33: "Adams and Rao (2011) Phys. Status Solidi A 208, No. 8, 1746-1753",
    34: "Adams (2013) Structure and Bonding 158, 91-128",
}


def read_accumulated(data):
    """The parameter rows (line, cation key, anion key, r0, b, reference letter)
    in file order, the reference texts by letter, and the file's copyright
    notice with its disclaimer."""
    lines = (data / "bvparm2011.cif").read_text().splitlines()
    assert lines[2].strip() == "Data_BOND_VALENCE_PARAMETERS_2011-06-01", lines[2]
    stars = [k for k, l in enumerate(lines[:60]) if l.startswith("#****")]
    assert "COPYRIGHT NOTICE" in lines[stars[0] + 1] and "DISCLAIMER" in lines[stars[1]], stars
    notice = [l.lstrip("#").rstrip() for l in lines[stars[0] + 1:stars[1]]]
    notice += [" DISCLAIMER"] + [l.lstrip("#").rstrip() for l in lines[stars[1] + 1:stars[2]]]
    while not notice[-1].strip():
        notice.pop()
    heads = [k for k, l in enumerate(lines) if l.strip() == "loop_"]
    assert len(heads) == 2, heads
    texts = {}
    for line in lines[heads[0] + 3:heads[1]]:
        if not line.strip():
            continue
        letter, rest = line.split(None, 1)
        rest = rest.strip()
        assert rest[0] == "'" and rest[-1] == "'", line
        texts[letter] = rest[1:-1].strip()
    fields = [l.strip() for l in lines[heads[1] + 1:heads[1] + 9]]
    assert fields[0] == "_valence_param_atom_1" and fields[-1] == "_valence_param_details", fields
    rows = []
    for number, line in enumerate(lines[heads[1] + 9:], start=heads[1] + 10):
        if not line.strip() or line.startswith("#"):
            continue
        f = line.split(None, 7)
        assert len(f) >= 7, (number, line)
        c, vc, a, va, r0, b, letter = f[:7]
        rows.append(dict(line=number, cation=ion_key(c, int(vc)), anion=ion_key(a, int(va)),
                         r0=r0, b=b, letter=letter))
    return rows, texts, notice


def references(texts):
    refs = dict(REFERENCES_GIVEN)
    for k, letter in enumerate(BV_REFERENCE_LETTERS, start=1):
        refs[k] = texts[letter][:REFERENCE_WIDTH].rstrip()
    refs[35] = texts[SOFT_2004_LETTER][:REFERENCE_WIDTH].rstrip()
    assert sorted(refs) == list(range(36))
    for text in refs.values():
        assert 0 < len(text) <= REFERENCE_WIDTH and '"' not in text and "\\" not in text, text
    return [refs[k] for k in range(36)]


def entries(text, width):
    """Entries "ANION real ... reference; ..." of a row given in full, by anion key."""
    out = {}
    for item in text.split(";"):
        f = item.split()
        assert len(f) == width + 1, item
        out[f[0].ljust(4)] = [decimal(x) for x in f[1:-1]] + [str(int(f[-1]))]
    return out


# ---------------------------------------------------------------------------
# Bond-valence parameter table.

BV_KEYS = """
AC+3 AG+1 AG+2 AG+3 AG+9 AL+3 AM+3 AM+4 AM+5 AM+6 AS+2 AS+3 AS+5 AU+1 AU+3 AU+5 AU+9 B+3 BA+2 BE+2 BI+2 BI+3
BI+5 BI+9 BK+3 BK+4 BR+3 BR+5 BR+7 C+2 C+4 C+9 CA+2 CD+2 CE+3 CE+4 CE+9 CF+3 CF+4 CL+3 CL+5 CL+7 CF+3 CM+3
CM+4 CO+1 CO+2 CO+3 CO+4 CO+9 CR+2 CR+3 CR+4 CR+5 CR+6 CR+9 CS+1 CU+1 CU+2 CU+3 DY+2 DY+3 DY+9 ER+2 ER+3 ER+9
ES+3 EU+2 EU+3 EU+9 FE+2 FE+3 FE+4 FE+6 FE+9 GA+1 GA+3 GA+9 GD+2 GD+3 GD+9 GE+4 GE+9 H+1 HF+3 HF+4 HF+9 HG+1
HG+2 HG+9 HO+3 HO+9 I+1 I+3 I+5 I+7 IN+1 IN+3 IN+9 IR+4 IR+5 IR+9 K+1 KR+2 LA+3 LI+1 LU+3 MG+2 MN+2 MN+3 MN+4
MN+6 MN+7 MN+9 MO+3 MO+4 MO+5 MO+6 MO+9 N+3 N+5 NA+1 NB+3 NB+4 NB+5 NB+9 ND+2 ND+3 NH+1 NI+2 NI+3 NI+4 NI+9
NP+3 NP+4 NP+5 NP+6 NP+7 O+2 OS+4 OS+5 OS+6 OS+8 P+3 P+4 P+5 P+9 PA+4 PA+5 PB+2 PB+4 PB+9 PD+2 PD+4 PD+9 PM+3
PO+4 PR+3 PT+2 PT+3 PT+4 PT+9 PU+3 PU+4 PU+5 PU+6 PU+7 RB+1 RE+1 RE+3 RE+4 RE+5 RE+6 RE+7 RE+9 RH+3 RH+4 RH+5
RH+9 RU+2 RU+3 RU+4 RU+5 RU+6 RU+7 RU+9 S+2 S+4 S+6 S+9 SB+3 SB+5 SB+9 SC+3 SE+2 SE+4 SE+6 SE+9 SI+4 SM+3 SN+2
SN+3 SN+4 SN+9 SR+2 TA+4 TA+5 TA+9 TB+3 TC+4 TC+7 TE+4 TE+6 TE+9 TH+4 TI+2 TI+3 TI+4 TI+9 TL+1 TL+3 TL+9 TM+3
U+2 U+3 U+4 U+5 U+6 U+9 V+1 V+2 V+3 V+4 V+5 V+9 W+5 W+6 W+9 XE+2 XE+4 XE+6 XE+8 Y+3 YB+3 ZN+2 ZR+2 ZR+4
""".split()

BV_EMPTY = ["0", "0.37", "0"]
# The row that repeats CF+3 holds its chloride entry alone.
BV_REPEATED_ROW, BV_REPEATED_ANION = 43, "CL-1"

# Rows given in full (r0 b reference; every other entry empty).
BV_TELLING = {
    "AC+3": "O-2 2.24 0.37 2; F-1 2.13 0.37 2; CL-1 2.63 0.37 2; BR-1 2.75 0.40 16",
    "CF+3": "O-2 2.07 0.37 2; F-1 1.95 0.37 2; CL-1 2.45 0.37 2; BR-1 2.55 0.40 16",
    "FE+3": "O-2 1.759 0.37 1; F-1 1.679 0.37 1; CL-1 2.09 0.37 2; S-2 2.149 0.37 1; N-3 1.815 0.37 10",
    "FE+9": "O-2 1.74 0.38 15; BR-1 2.26 0.37 2; I-1 2.47 0.37 2; S-2 2.16 0.37 2; SE-2 2.28 0.37 2; "
            "TE-2 2.53 0.37 2; N-3 1.86 0.37 2; P-3 2.27 0.37 2; AS-3 2.35 0.37 2; H-1 1.53 0.37 2",
    "H+1": "O-2 0.569 0.94 5",
    "MN+9": "O-2 1.754 0.37 7; BR-1 2.26 0.37 2; I-1 2.49 0.37 2; S-2 2.2 0.37 2; TE-2 2.55 0.37 2; "
            "N-3 1.87 0.37 2; P-3 2.24 0.37 2; AS-3 2.36 0.37 2; H-1 1.55 0.37 2; SE-1 2.32 0.37 2",
    "U+2": "O-1 2.08 0.37 5",
    "U+6": "O-2 2.051 0.519 18; F-1 1.98 0.40 16; CL-1 2.42 0.40 16; N-3 1.93 0.35 5",
}
# Telling entries that the 2011 edition does not give so: H+1 against oxide
# (credited there to a later source), U+2 (given there against O-2).
BV_TELLING_NOT_IN_FILE = {("H+1 ", "O-2 "), ("U+2 ", "O-1 ")}
BV_TELLING_MOVED = {("U+2 ", "O-2 "): "O-1 "}
BV_SPECIAL_B = {("CR+9", "0.34"), ("V+9 ", "0.34"), ("CO+9", "0.42"), ("FE+9", "0.38"), ("H+1 ", "0.94"),
                ("MO+9", "0.3"), ("PB+2", "0.49"), ("U+6 ", "0.519")}
BV_SE1 = {"GA+1": ["2.55", "0.37", "5"], "MN+9": ["2.32", "0.37", "2"], "PR+3": ["2.72", "0.37", "2"],
          "RH+9": ["2.33", "0.37", "2"]}
# What the rule gives: filled entries per column and per reference.
BV_COLUMN_COUNTS = [178, 168, 141, 124, 99, 126, 78, 70, 107, 68, 68, 68, 1, 4]
BV_REFERENCE_COUNTS = {1: 128, 2: 797, 4: 2, 5: 258, 7: 1, 9: 1, 10: 19, 11: 2, 12: 7, 13: 1, 15: 6, 16: 68,
                       17: 1, 18: 1, 19: 3, 20: 1, 23: 1, 26: 1, 27: 2}


def bv_rows(data):
    assert len(BV_KEYS) == 247 and len(set(BV_KEYS)) == 246
    source, texts, notice = read_accumulated(data)
    number = {letter: k for k, letter in enumerate(BV_REFERENCE_LETTERS, start=1)}
    chosen = {}
    for r in source:
        if r["letter"] in number and r["anion"] in ANION_KEYS:
            # Two r0 are written with a decimal comma.
            entry = [decimal(r["r0"].replace(",", ".")), decimal(r["b"]), str(number[r["letter"]])]
            chosen.setdefault((r["cation"], r["anion"]), entry)
    rows, notes = [], []
    for k, key in enumerate(BV_KEYS, start=1):
        key = key.ljust(4)
        row = {a: chosen.get((key, a), BV_EMPTY) for a in ANION_KEYS}
        if k == BV_REPEATED_ROW:
            row = {a: row[a] if a == BV_REPEATED_ANION else BV_EMPTY for a in ANION_KEYS}
        if key.strip() in BV_TELLING and k != BV_REPEATED_ROW:
            given = entries(BV_TELLING[key.strip()], 3)
            for a in ANION_KEYS:
                if (key, a) in BV_TELLING_NOT_IN_FILE:
                    continue
                want = given.get(BV_TELLING_MOVED.get((key, a), a), BV_EMPTY)
                assert [float(x) for x in row[a]] == [float(x) for x in want], (key, a, row[a], want)
            row = {a: given.get(a, BV_EMPTY) for a in ANION_KEYS}
        if all(row[a] == BV_EMPTY for a in ANION_KEYS):
            notes.append(f"{key.strip()} has no entry")
        rows.append(dict(Symb=key, entries=row))
    check_bv_rows(rows)
    return rows, references(texts), notice, notes


def check_bv_rows(rows):
    columns = [sum(r["entries"][a] != BV_EMPTY for r in rows) for a in ANION_KEYS]
    assert columns == BV_COLUMN_COUNTS, columns
    per_reference = {}
    special = set()
    for r in rows:
        for a, (r0, b, ref) in r["entries"].items():
            assert (float(r0) == 0.0) == (ref == "0"), (r["Symb"], a)
            if ref == "0":
                assert b == "0.37", (r["Symb"], a)
                continue
            per_reference[int(ref)] = per_reference.get(int(ref), 0) + 1
            assert 0.569 <= float(r0) <= 3.18, (r["Symb"], a, r0)
            if b not in ("0.37", "0.35", "0.4"):
                assert a == "O-2 ", (r["Symb"], a, b)
                special.add((r["Symb"], b))
    assert per_reference == BV_REFERENCE_COUNTS, sorted(per_reference.items())
    assert special == BV_SPECIAL_B, special
    se1 = {r["Symb"].strip(): r["entries"]["SE-1"] for r in rows if r["entries"]["SE-1"] != BV_EMPTY}
    assert se1 == BV_SE1, se1


# ---------------------------------------------------------------------------
# Soft bond-valence parameter table.

BVEL_ANION_KEYS = """
AG+1 AG+2 AG+3 AL+3 AS+3 AS+5 AU+1 AU+3 B+3 BA+2 BE+2 BI+3 BI+5 BR+7 C+2 C+4 CA+2 CD+2 CE+3 CE+4 CL+3 CL+5
CL+7 CO+1 CO+2 CO+3 CO+4 CR+2 CR+3 CR+4 CR+5 CR+6 CS+1 CU+1 CU+2 CU+3 D+1 DY+3 ER+3 EU+2 EU+3 FE+2 FE+3 FE+4
GA+1 GA+3 GD+3 GE+2 GE+4 H+1 HF+4 HG+1 HG+2 HO+3 HX+1 I+5 I+7 IN+1 IN+3 IR+3 IR+4 IR+5 K+1 LA+3 LI+1 LU+3
MG+2 MN+2 MN+3 MN+4 MN+5 MN+6 MN+7 MO+2 MO+3 MO+4 MO+5 MO+6 N+3 N+5 NA+1 NB+2 NB+3 NB+4 NB+5 ND+3 NH+1 NI+2
NI+3 NI+4 OS+4 OS+5 OS+6 OS+7 OS+8 P+3 P+5 PB+2 PB+4 PD+2 PD+4 PR+3 PT+2 PT+3 PT+4 PT+5 RB+1 RE+3 RE+4 RE+5
RE+6 RE+7 RH+3 RH+4 RU+3 RU+4 RU+5 RU+6 S+4 S+6 SB+3 SB+5 SC+3 SE+4 SE+6 SI+4 SM+3 SN+2 SN+4 SR+2 TA+2 TA+3
TA+4 TA+5 TB+3 TB+4 TC+4 TC+7 TE+2 TE+4 TE+6 TH+4 TI+2 TI+3 TI+4 TL+1 TL+3 TM+3 U+6 V+2 V+3 V+4 V+5 W+2 W+3
W+4 W+5 W+6 XE+2 XE+4 XE+6 Y+3 YB+2 YB+3 ZN+2 ZR+2 ZR+3 ZR+4
""".split()

BVEL_EMPTY = ["0", "0", "0", "0", "0"]
# The file's anion names of the filled columns; oxide from "Ox", else from "O".
BVEL_FILE_ANIONS = ["Ox", "F", "Cl", "Br", "I", "S", "Se", "Te", "N"]
# Rows given in full (r0 b avcoor rcutoff reference; every other entry empty).
BVEL_TELLING = {
    "AG+1": "O-2 1.78239 0.394 4.438 5.0 33; F-1 1.58298 0.498 9.0 5.0 34; CL-1 1.98819 0.429 5.667 5.0 34; "
            "BR-1 2.03699 0.47 5.0 5.5 34; I-1 2.08036 0.53 4.692 6.0 34; S-2 2.11006 0.365 3.308 5.0 34; "
            "SE-2 2.17409 0.385 0.0 5.0 34; TE-2 2.34487 0.42 0.0 5.0 34",
    "CE+3": "O-2 2.03118 0.449 9.147 5.5 33; F-1 1.92656 0.458 12.75 5.5 34; S-2 2.50404 0.489 0.0 6.0 34; "
            "SE-2 2.52663 0.52 0.0 7.0 34",
    "FE+3": "O-2 1.7084 0.42 5.733 5.0 33; F-1 1.63674 0.411 5.992 5.0 34; CL-1 1.98266 0.538 5.429 6.0 34; "
            "BR-1 2.13627 0.578 4.0 6.5 34; I-1 2.37658 0.523 4.0 6.0 34",
    "GE+2": "CL-1 2.07494 0.49 0.0 5.5 34; I-1 2.29129 0.591 0.0 7.0 34; TE-2 2.26937 0.585 0.0 7.0 34",
    "H+1": "O-2 0.87045 0.457 1.923 4.0 33; F-1 0.70779 0.558 2.0 4.5 35; CL-1 1.0104 0.685 6.333 5.5 34; "
           "BR-1 1.2 0.725 0.0 6.0 34; I-1 1.29 0.786 0.0 6.5 34; S-2 1.19164 0.591 1.0 5.5 35; "
           "SE-2 1.2975 0.625 0.0 6.0 34; TE-2 1.4039 0.678 0.0 6.5 34; N-3 0.91281 0.54 0.0 5.0 34",
    "D+1": "O-2 0.87141 0.457 1.923 4.0 34; F-1 0.70779 0.558 0.0 4.5 34; CL-1 1.0104 0.685 0.0 5.5 34; "
           "BR-1 1.2 0.725 0.0 6.0 34; I-1 1.29 0.786 0.0 6.5 34; S-2 1.19164 0.591 0.0 5.5 34; "
           "SE-2 1.2975 0.625 0.0 6.0 34; TE-2 1.4039 0.678 0.0 6.5 34",
    "HX+1": "O-2 0.7815 0.457 1.923 4.0 34; F-1 0.66653 0.558 0.0 4.5 34; CL-1 0.96 0.685 0.0 5.5 34; "
            "BR-1 1.15 0.725 0.0 6.0 34; I-1 1.24 0.786 0.0 6.5 34; S-2 1.09778 0.591 0.0 5.5 34; "
            "SE-2 1.2128 0.625 0.0 6.0 34; TE-2 1.3171 0.678 0.0 6.5 34",
}
# Single cells fixed outside the rows given in full: (key, anion, field, value).
BVEL_CELLS = [("B+3 ", "N-3 ", 1, "0.315"), ("B+3 ", "BR-1", 4, "33"), ("SB+5", "S-2 ", 4, "33")]
BVEL_CUTOFF_8 = {("CR+6", "TE-2"), ("CS+1", "I-1 ")}
BVEL_NO_COORDINATION = ["NB+2", "TA+2"]
BVEL_REFERENCE_35 = {("H+1 ", "F-1 "), ("H+1 ", "S-2 "), ("MO+2", "CL-1"), ("MO+2", "S-2 "), ("MO+3", "F-1 "),
                     ("MO+3", "CL-1"), ("MO+3", "BR-1"), ("MO+3", "S-2 "), ("MO+4", "CL-1")}
BVEL_COLUMN_COUNTS = [148, 104, 93, 54, 50, 88, 56, 45, 35, 0, 0, 0, 0, 0]


def bvel_anion_rows(data):
    assert len(BVEL_ANION_KEYS) == 168 and BVEL_ANION_KEYS == sorted(BVEL_ANION_KEYS)
    pairs = read_binary(data)
    with_oxide_row = {(AMMONIUM_ION if k == AMMONIUM_KEY else k).ljust(4) for k in CATION_KEYS}
    rows, notes = [], []
    for key in BVEL_ANION_KEYS:
        key = key.ljust(4)
        row = {}
        for a, name in zip(ANION_KEYS, BVEL_FILE_ANIONS + [None] * 5):
            p = pairs.get((key, name)) or (pairs.get((key, "O")) if name == "Ox" else None)
            if p is None:
                row[a] = BVEL_EMPTY
                continue
            assert p["anion_key"].replace("OX", "O").strip().ljust(4) == a, (key, name, p)
            if (key, a) in BVEL_REFERENCE_35:
                ref = "35"
            elif a == "O-2 " and key in with_oxide_row:
                ref = "33"
            else:
                ref = "34"
            row[a] = [decimal(p["r0"]), decimal(p["b"]), decimal(p["cn"]), decimal(p["rc"]), ref]
        for k, a, field, value in BVEL_CELLS:
            if k == key:
                row[a] = row[a][:field] + [value] + row[a][field + 1:]
        if key.strip() in BVEL_NO_COORDINATION:
            row = {a: e if e == BVEL_EMPTY else e[:2] + ["0.0"] + e[3:] for a, e in row.items()}
        if key.strip() in BVEL_TELLING:
            given = entries(BVEL_TELLING[key.strip()], 5)
            same = sum(a in given and [float(x) for x in row[a][:2] + row[a][3:4]] ==
                       [float(x) for x in given[a][:2] + given[a][3:4]] for a in ANION_KEYS)
            notes.append(f"{key.strip()}: r0, b and cut-off of {same} of {len(given)} entries as the file")
            row = {a: given.get(a, BVEL_EMPTY) for a in ANION_KEYS}
        rows.append(dict(Symb=key, entries=row))
    check_bvel_anion_rows(rows)
    return rows, notes


def check_bvel_anion_rows(rows):
    columns = [sum(r["entries"][a] != BVEL_EMPTY for r in rows) for a in ANION_KEYS]
    assert columns == BVEL_COLUMN_COUNTS, columns
    for r in rows:
        for a, e in r["entries"].items():
            if e == BVEL_EMPTY:
                continue
            r0, b, cn, rc, ref = (float(x) for x in e)
            assert 0.66653 <= r0 <= 2.82304 and 0.315 <= b <= 0.786, (r["Symb"], a, e)
            assert 4.0 <= rc <= 8.0 and rc * 2 == int(rc * 2), (r["Symb"], a, e)
            assert ref in (33, 34, 35), (r["Symb"], a, e)
            assert (rc == 8.0) == ((r["Symb"], a) in BVEL_CUTOFF_8), (r["Symb"], a, e)
        assert any(e != BVEL_EMPTY for e in r["entries"].values()), r["Symb"]
    by_key = {r["Symb"]: r["entries"] for r in rows}
    assert by_key["B+3 "]["N-3 "][1] == "0.315"


def reals(values):
    return "{" + ", ".join(flit(v) for v in values) + "}"


def array_lines(values, indent):
    """One array of a row: on one line, or in two halves when too long."""
    line = indent + values + ","
    if len(line) <= 118:
        return [line]
    items = values[1:-1].split(", ")
    half = (len(items) + 1) // 2
    return [indent + "{" + ", ".join(items[:half]) + ",", indent + " " + ", ".join(items[half:]) + "},"]


def bv_unit(rows, refs, copyright_notice):
    notice = [
        "// Constant rows of the bond-valence parameter table and the reference list,",
        "// from the accumulated table of bond-valence parameters, edition 2011-06-01",
        "// (file bvparm2011.cif), which carries this notice:",
        "//",
    ]
    notice += ["//  " + line if line.strip() else "//" for line in copyright_notice]
    notice += [
        "//",
        "// Changes made here: per cation and anion the first entry of the file whose",
        "// reference is one of a to ac, ae, af (numbers 1 to 31 here), on the 14",
        "// anions of the table; the decimal comma of two r0 read as a point; H+1",
        "// against oxide 0.569 / 0.94 with reference 5 and U+2 against O-1 (the file:",
        "// O-2); the repeated CF+3 row holds its chloride entry alone; an empty entry",
        "// is r0 0.0, b 0.37, reference 0. References 1 to 31 and 35 are the file's",
        "// texts, cut to 80 characters.",
        f"// Generated by {GENERATOR}; do not edit by hand.",
        '#include "tlvr_bond_valence_tables.h"',
        "",
        "namespace tlvr::bond_valence_tables {",
        "",
        "const std::array<std::string_view, bv_reference_count> bv_references = {",
    ]
    out = notice
    for text in refs:
        out.append(f'    "{text}",')
    out += ["};", "", "const std::array<Bv_Row_Data, bv_table_rows> bv_rows = {{"]
    for r in rows:
        e = [r["entries"][a] for a in ANION_KEYS]
        out.append(f'    {{"{r["Symb"]}",')
        out += array_lines(reals([x[0] for x in e]), "     ")
        out += array_lines(reals([x[1] for x in e]), "     ")
        out += ["     {" + ", ".join(x[2] for x in e) + "}},"]
    out += ["}};", "", "}  // namespace tlvr::bond_valence_tables", ""]
    return "\n".join(out)


def bvel_anion_unit(rows):
    out = [
        "// Constant rows of the soft bond-valence parameter table (r0, b, avcoor,",
        "// rcutoff, reference per anion), from the pair data (file softbv_binary.txt) of",
        *softbv_source("."),
        "// Oxide from the \"Ox\" lines, else the \"O\" lines; F-1 to N-3 from the lines",
        "// of those anions; the columns P-3, AS-3, H-1, O-1 and SE-1 stay empty. The",
        "// rows AG+1, CE+3, FE+3, GE+2, H+1, D+1 and HX+1 are the 2011 and 2013 sets'",
        "// own values, every entry they do not hold empty. The table fixes, against the",
        "// file: b 0.315 for B+3 with N-3 (the file: 0.301), avcoor 0.0 throughout NB+2",
        "// and TA+2. References: 33 for the oxide entry of a cation of the per-cation",
        "// table (NH+1 there NH4+1) and for B+3 with BR-1 and SB+5 with S-2, 35 for",
        "// H+1 with F-1 and S-2, MO+2 with CL-1 and S-2, MO+3 with F-1, CL-1, BR-1 and",
        "// S-2 and MO+4 with CL-1, 34 for every other entry. An empty entry is zero in",
        "// all five.",
        f"// Generated by {GENERATOR}; do not edit by hand.",
        '#include "tlvr_bond_valence_tables.h"',
        "",
        "namespace tlvr::bond_valence_tables {",
        "",
        "const std::array<Bvel_Anion_Row_Data, bvel_anion_table_rows> bvel_anion_rows = {{",
    ]
    for r in rows:
        e = [r["entries"][a] for a in ANION_KEYS]
        out.append(f'    {{"{r["Symb"]}",')
        for field in range(4):
            out += array_lines(reals([x[field] for x in e]), "     ")
        out += ["     {" + ", ".join(x[4] for x in e) + "}},"]
    out += ["}};", "", "}  // namespace tlvr::bond_valence_tables", ""]
    return "\n".join(out)


# ---------------------------------------------------------------------------
# Plain-text copy of every row, read by the tests.

def fixture(ions, cations, bv, refs, bvel):
    out = [
        "# Every row of the bond-valence tables as the generator writes them; one line a row:",
        "# ion <row> <symbol> " + " ".join(f for f in ION_FIELDS if f != "symbol"),
        "# cation <row> <symbol> " + " ".join(CATION_FIELDS) + " reference",
        "# bv <row> <symbol> r0 x 14, b x 14, refnum x 14 (anion columns " + " ".join(ANIONS) + ")",
        "# anion <row> <symbol> r0 x 14, b x 14, avcoor x 14, rcutoff x 14, refnum x 14",
        "# reference <number> <text>",
        "# Symbols and texts stand between bars with their blanks.",
        f"# Generated by {GENERATOR}; do not edit by hand.",
    ]
    for k, r in enumerate(ions, start=1):
        cells = [decimal(r[f]) if f in ION_REALS else r[f] for f in ION_FIELDS if f != "symbol"]
        out.append(f"ion {k} |{r['symbol']}| " + " ".join(cells))
    for k, r in enumerate(cations, start=1):
        out.append(f"cation {k} |{r['symbol']}| " + " ".join(decimal(r[f]) for f in CATION_FIELDS) +
                   f" {CATION_REFERENCE}")
    for tag, rows, width in (("bv", bv, 3), ("anion", bvel, 5)):
        for k, r in enumerate(rows, start=1):
            e = [r["entries"][a] for a in ANION_KEYS]
            out.append(f"{tag} {k} |{r['Symb']}| " + " ".join(x[f] for f in range(width) for x in e))
    for k, text in enumerate(refs):
        out.append(f"reference {k} |{text}|")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", type=pathlib.Path, default=ROOT.parent / "shared" / "data")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    ions, extra = ion_rows(args.data)
    cations, notes = cation_rows(args.data, ions)
    bv, refs, notice, bv_notes = bv_rows(args.data)
    bvel, bvel_notes = bvel_anion_rows(args.data)
    files = {
        MODULE / "tlvr_bond_valence_tables_ions_data.cpp": ion_unit(ions),
        MODULE / "tlvr_bond_valence_tables_cations_data.cpp": cation_unit(cations),
        MODULE / "tlvr_bond_valence_tables_bv_data.cpp": bv_unit(bv, refs, notice),
        MODULE / "tlvr_bond_valence_tables_anions_data.cpp": bvel_anion_unit(bvel),
        FIXTURE: fixture(ions, cations, bv, refs, bvel),
    }
    print("ions of the file not in the table: " + " ".join(k.strip() for k in extra))
    for table, lines in (("cation table", notes), ("bond-valence table", bv_notes),
                         ("soft bond-valence table", bvel_notes)):
        for n in lines:
            print(f"{table}: {n}")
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
