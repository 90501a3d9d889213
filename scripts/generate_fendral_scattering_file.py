#!/usr/bin/python3
"""Writes tools/fendral/data/data.sfc, the scattering-factor file of the
stacking-fault program, from the library's own tables (no other source):

  library/scattering_chemistry/tlvr_scattering_chemistry_xray_data.cpp
      the species (every row of the X-ray form-factor table: elements, ions
      and valence forms as the library names them), their four-Gaussian
      coefficients a1..a4, b1..b4, c and their atomic numbers;
  library/scattering_chemistry/tlvr_scattering_chemistry_elements_data.cpp
      the coherent neutron scattering length of each species' element
      (10^-12 cm; an ion or valence form takes its element's length).

One record per species, in order of atomic number (the table's order within
one Z), the first being "H   ":
  columns 1-4     the species name in upper case, blank-padded;
  columns 5-103   a1, b1, a2, b2, a3, b3, a4, b4, c, each F11.6;
  columns 104-114 the neutron scattering length, F11.6;
  columns 115-117 the atomic number, I3.

Run with /usr/bin/python3 from anywhere; the build and the tests use the
written file, and the engine's tests check it against the library's tables.
"""
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
LIBRARY = ROOT / "library" / "scattering_chemistry"
OUTPUT = ROOT / "tools" / "fendral" / "data" / "data.sfc"

FLOAT = r"(-?[0-9.]+(?:e-?[0-9]+)?)f"
XRAY_ROW = re.compile(
    r'\{"(.{4})", (\d+), \{' + r", ".join([FLOAT] * 4) + r"\},\s*\{" + r", ".join([FLOAT] * 4) + r"\}, " + FLOAT + r"\}")
ELEMENT_ROW = re.compile(
    r'\{"(.{2})", "[^"]*", \d+, [^{]*\{[^}]*\}, \{[^}]*\}, ' + FLOAT + r", " + FLOAT + r", " + FLOAT + r"\}")


def xray_rows():
    text = (LIBRARY / "tlvr_scattering_chemistry_xray_data.cpp").read_text()
    rows = []
    for m in XRAY_ROW.finditer(text):
        g = m.groups()
        a = [float(x) for x in g[2:6]]
        b = [float(x) for x in g[6:10]]
        rows.append({"symbol": g[0], "z": int(g[1]), "a": a, "b": b, "c": float(g[10])})
    if len(rows) != 214:
        raise SystemExit(f"expected the 214 rows of the X-ray table, found {len(rows)}")
    return rows


def neutron_lengths():
    text = (LIBRARY / "tlvr_scattering_chemistry_elements_data.cpp").read_text()
    lengths = {m.group(1): float(m.group(2)) for m in ELEMENT_ROW.finditer(text)}
    if len(lengths) != 108:
        raise SystemExit(f"expected the 108 rows of the element table, found {len(lengths)}")
    return lengths


def element_of(symbol, lengths):
    """The element symbol (two characters, upper case) of a species key:
    the letters before a sign, without the 'v' of a valence form."""
    letters = re.match(r"[a-z]+", symbol.strip()).group(0).upper()
    if letters.ljust(2) not in lengths and letters.endswith("V"):
        letters = letters[:-1]
    key = letters.ljust(2)
    if key not in lengths:
        raise SystemExit(f"no element row for the species {symbol!r}")
    return key


def main():
    lengths = neutron_lengths()
    rows = sorted(xray_rows(), key=lambda r: r["z"])
    lines = []
    for r in rows:
        values = []
        for a, b in zip(r["a"], r["b"]):
            values += [a, b]
        values.append(r["c"])
        values.append(lengths[element_of(r["symbol"], lengths)])
        line = r["symbol"].upper().ljust(4) + "".join(f"{v:11.6f}" for v in values) + f"{r['z']:3d}"
        assert len(line) == 117, line
        lines.append(line)
    assert lines[0].startswith("H   ")
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_text("\n".join(lines) + "\n")
    print(f"wrote {len(lines)} species to {OUTPUT}")


if __name__ == "__main__":
    main()
