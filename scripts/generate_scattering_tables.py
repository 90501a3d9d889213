#!/usr/bin/python3
"""Writes the constant data units of the element and scattering tables:

  library/tlvr_scattering_chemistry_elements_data.cpp    chemical table of the elements
  library/tlvr_scattering_chemistry_dispersion_data.cpp  anomalous dispersion f', f''
  library/tlvr_scattering_chemistry_magnetic_data.cpp    <j0> <j2> <j4> <j6> coefficients
  library/tlvr_scattering_chemistry_xray_data.cpp        four-Gaussian X-ray form factors

Run with /usr/bin/python3 after
  apt-get install python3-cctbx python3-periodictable python3-xraylib
The packages are needed only here: the build and the tests use the written
files. Every value fixed by the table definitions kept in this script (names,
oxidation states, ionic radii, the telling rows, the zero cells, whole mass
numbers, the rows given in full) wins over the packages; the packages fill the
remaining cells only. Each written unit names its sources in its first comment.
"""
import pathlib
import re
import sys

import numpy

HERE = pathlib.Path(__file__).resolve().parent
LIBRARY = HERE.parent / "library"
MINUS = "\u2212"


def flit(x):
    """A C++ float literal that gives back the single-precision value."""
    s = str(numpy.float32(x))
    if s in ("-0.0", "0.0", "-0", "0"):
        return "0.0f"
    if "e" not in s and "." not in s:
        s += ".0"
    return s + "f"


def rounded(x, decimals):
    return float(round(float(numpy.float32(x)), decimals))


def num(text):
    return float(text.replace(MINUS, "-"))


# ---------------------------------------------------------------------------
# Chemical table of the elements.

ELEMENT_NAMES = """
1 H Hydrogen|2 HE Helium|3 LI Lithium|4 BE Beryllium|5 B Boron|6 C Carbon|7 N Nitrogen|8 O Oxygen|
9 F Fluorine|10 NE Neon|11 NA Sodium|12 MG Magnesium|13 AL Aluminum|14 SI Silicon|15 P Phosphorus|
16 S Sulfur|17 CL Chlorine|18 AR Argon|19 K Potassium|20 CA Calcium|21 SC Scandium|22 TI Titanium|
23 V Vanadium|24 CR Chromium|25 MN Manganese|26 FE Iron|27 CO Cobalt|28 NI Nickel|29 CU Copper|
30 ZN Zinc|31 GA Gallium|32 GE Germanium|33 AS Arsenic|34 SE Selenium|35 BR Bromine|36 KR Krypton|
37 RB Rubidium|38 SR Strontium|39 Y Yttrium|40 ZR Zirconium|41 NB Niobium|42 MO Molybdenum|
43 TC Technetium|44 RU Ruthenium|45 RH Rhodium|46 PD Palladium|47 AG Silver|48 CD Cadmium|49 IN Indium|
50 SN Tin|51 SB Antimony|52 TE Tellurium|53 I Iodine|54 XE Xenon|55 CS Cesium|56 BA Barium|
57 LA Lanthanum|58 CE Cerium|59 PR Praseodymium|60 ND Neodymium|61 PM Promethium|62 SM Samarium|
63 EU Europium|64 GD Gadolinium|65 TB Terbium|66 DY Dysprosium|67 HO Holmium|68 ER Erbium|69 TM Thulium|
70 YB Ytterbium|71 LU Lutetium|72 HF Hafnium|73 TA Tantalum|74 W Tungsten|75 RE Rhenium|76 OS Osmium|
77 IR Iridium|78 PT Platinum|79 AU Gold|80 HG Mercury|81 TL Thallium|82 PB Lead|83 BI Bismuth|
84 PO Polonium|85 AT Astatine|86 RN Radon|87 FR Francium|88 RA Radium|89 AC Actinium|90 TH Thorium|
91 PA Protactinium|92 U Uranium|93 NP Neptunium|94 PU Plutonium|95 AM Americium|96 CM Curium|
97 BK Berkelium|98 CF Californium|99 ES Einsteinium|100 FM Fermium|101 MD Mendelevium|102 NO Nobelium|
103 LR Lawrencium|104 KU |105 HA |106 BS Boron-11|107 ZE Zero-scatter|108 D Deuterium
"""

# Oxidation states and ionic radii of every row, in the table's own order.
STATES = (
    "H: −1 2.08, +1 0; HE: none; LI: +1 0.6; BE: +2 0.31; B: +3 0.2; C: +2 2.6, −4 0.15, +4 0; "
    "N: +2 0, −3 1.71, +3 0, +4 0, +5 0.11; O: −2 1.4, +6 0.09; F: −1 1.36, +7 0.07; NE: none; "
    "NA: +1 0.95; MG: +2 0.65; AL: +3 0.5; SI: −1 2.71, +4 0.41; P: −3 2.12, +3 0, +4 0, +5 0.34; "
    "S: −2 1.84, +2 0.29, +4 0, +6 0; CL: −1 1.81, +1 0, +3 0, +5 0, +7 0.26; AR: none; K: +1 1.33; "
    "CA: +2 0.99; SC: +3 0.81; TI: +2 0.9, +4 0.68; V: +2 0, +3 0.74, +4 0, +5 0.59; "
    "CR: +2 0, +3 0.69, +6 0.52; MN: +2 0.8, +3 0.72, +4 0.53, +6 0.46, +7 0.46; FE: +2 0.76, +3 0.64; "
    "CO: +2 0.74, +3 0.63; NI: +2 0.74, +3 0.63; CU: +1 0.96, +2 0.69; ZN: +2 0.74; GA: +1 1.13, +3 0.62; "
    "GE: +2 0.93, +4 0.53; AS: −3 2.22, +3 0, +5 0.47; SE: −2 1.98, +2 0, +4 0, +6 0.42; "
    "BR: −1 1.95, +1 0, +3 0, +5 0, +7 0.39; KR: none; RB: +1 1.48; SR: +2 1.13; Y: +3 0.93; ZR: +4 0.8; "
    "NB: +3 0.7, +5 0; MO: +2 0, +3 0, +4 0.68, +5 0, +6 0.62; TC: +7 0; RU: +2 0, +3 0.69, +4 0.67, +6 0, +8 0; "
    "RH: +2 0.86, +3 0, +4 0; PD: +2 0.86, +4 0; AG: +1 1.26; CD: +2 0.97; IN: +1 1.32, +3 0.81; "
    "SN: +2 1.12, +4 0.71; SB: −3 2.45, +3 0, +5 0.62; TE: −2 2.21, +2 0, +4 0, +6 0.56; "
    "I: −1 2.16, +1 0, +3 0, +5 0, +7 0.5; XE: none; CS: +1 1.69; BA: +2 1.35; LA: +3 1.15; "
    "CE: +3 1.11, +4 1.01; PR: +3 1.09, +4 0.92; ND: +3 1.08; PM: +3 1.06; SM: +2 0, +3 1.04; "
    "EU: +2 1.12, +3 0; GD: +3 1.02; TB: +3 1, +4 0; DY: +3 0.99; HO: +3 0.97; ER: +3 0.96; TM: +2 0, +3 0.95; "
    "YB: +2 1.13, +3 0.94; LU: +3 0.93; HF: +4 0.81; TA: +5 0.73; W: +2 0, +3 0, +4 0.68, +5 0, +6 0.64; "
    "RE: +1 0, +2 0, +4 0, +6 0, +7 0; OS: +2 0, +3 0, +4 0.69, +6 0, +8 0; IR: +2 0, +3 0, +4 0.66, +6 0; "
    "PT: +2 0.96, +4 0; AU: +1 1.37, +3 0; HG: +2 1.1; TL: +1 1.4, +3 0.95; PB: +2 1.2, +4 0.84; "
    "BI: +3 1.2, +5 0.74; PO: +2 0, +4 0; AT: −1 0, +1 0, +3 0, +5 0, +7 0; RN: none; FR: +1 1.76; "
    "RA: +2 1.4; AC: +3 1.18; TH: +3 1.14, +4 0.95; PA: +3 1.12, +4 0.98, +5 0; U: +3 1.11, +4 0.97, +5 0, +6 0; "
    "NP: +3 1.09, +4 0.95, +5 0, +6 0; PU: +3 1.07, +4 0.93, +5 0, +6 0; AM: +3 1.06, +4 0.92, +5 0, +6 0; "
    "CM: +3 0; BK: +3 0, +4 0; CF: +3 0; ES: none; FM: none; MD: none; NO: none; LR: none; KU: +4 0; "
    "HA: none; BS: +3 0.2; ZE: none; D: −1 2.08, +1 0"
)

# Telling rows: weight, covalent, van der Waals, volume, Fermi, incoherent, absorption.
TELLING = """
1 1.00797 0.32 1.33 14.1 −0.3739 80.26 0.3326
2 4.0026 0.93 1.5 31.8 0.326 0 0.00747
6 12.011 0.77 1.7 5.3 0.6646 0.001 0.0035
8 15.9994 0.73 1.5 14 0.5803 0 0.00019
23 50.9414 1.32 2.43 8.3 −0.0382 5.08 5.08
26 55.847 1.17 2.44 7.1 0.945 0.4 2.56
64 157.25 1.61 2.89 19.9 0.65 0 49700
70 173.04 0 3.04 24.8 1.243 4 34.8
85 210 0 2.6 0 0 0 0
104 261 0 0 0 0 0 0
106 10.81 0.82 1.93 4.6 0.665 1.7 767
107 0 0.82 1.93 4.6 0 0 0
108 2.00797 0.32 1.33 14.1 0.6671 0 0
"""

WHOLE_WEIGHTS = dict(TC=97, PM=145, PO=209, AT=210, RN=222, FR=223, AC=227, PU=244, AM=243, CM=247,
                     BK=247, CF=251, ES=254, FM=257, MD=258, NO=255, LR=260, KU=261, HA=262)

ZERO = {
    "weight": "ZE",
    "covalent": "YB AT RN FR RA AC PA NP PU AM CM BK CF ES FM MD NO LR KU HA",
    "vdw": "ES FM MD NO LR KU HA",
    "volume": "TC PM AT RN FR AC PU CM BK CF ES FM MD NO LR KU HA",
    "fermi": "PO AT RN FR AC BK CF ES FM MD NO LR KU HA ZE",
    "incoherent": "HE O SB XE CE GD IR PO AT RN FR RA AC TH PU CM BK CF ES FM MD NO LR KU HA ZE D",
    "absorption": "PO AT RN FR AC BK CF ES FM MD NO LR KU HA ZE D",
}

# Fermi lengths fixed by the table's rules (real parts, single isotopes, B-11, D).
FERMI = dict(B=0.53, CD=0.487, SM=0.8, GD=0.65, TC=0.68, PM=1.26, RA=1.0, PA=0.91, NP=1.055,
             PU=1.41, AM=0.83, CM=0.95, BS=0.665, D=0.6671)

# Radium: the package gives no density; 5 g/cm3 is the handbook value.
EXTRA_DENSITY = dict(RA=5.0)

COLUMNS = ["weight", "covalent", "vdw", "volume", "fermi", "incoherent", "absorption"]


def parse_states():
    table = {}
    for item in STATES.split(";"):
        sym, rest = item.split(":")
        pairs = []
        if rest.strip() != "none":
            for p in rest.split(","):
                st, rad = p.split()
                pairs.append((int(num(st)), num(rad)))
        table[sym.strip()] = pairs
    return table


def element_rows():
    import periodictable
    from cctbx.eltbx import covalent_radii, neutron, van_der_waals_radii

    rows = []
    for entry in ELEMENT_NAMES.replace("\n", "").split("|"):
        parts = entry.split(" ", 2)
        rows.append(dict(row=int(parts[0]), symbol=parts[1], name=parts[2].strip()))
    assert len(rows) == 108 and [r["row"] for r in rows] == list(range(1, 109))
    states = parse_states()
    assert list(states) == [r["symbol"] for r in rows]
    telling = {int(l.split()[0]): [num(v) for v in l.split()[1:]] for l in TELLING.strip().splitlines()}
    zero = {k: set(v.split()) for k, v in ZERO.items()}

    def package_values(sym):
        """The package figures for an element symbol (upper case)."""
        cap = sym.capitalize()
        el = getattr(periodictable, cap)
        weight = float(el.mass)
        density = EXTRA_DENSITY.get(sym, el.density)
        volume = round(weight / density, 1) if density else None
        try:
            cov = rounded(covalent_radii.table(cap).radius(), 2)
        except RuntimeError:
            cov = None
        vdw = van_der_waals_radii.vdw.table.get(cap)
        try:
            n = neutron.neutron_news_1992_table(cap, True)
            fermi = float(f"{n.bound_coh_scatt_length().real / 10:.5g}")
            absorption = float(f"{n.abs_cross_sect():.5g}")
        except (RuntimeError, ValueError):
            # Elements missing from the 1992 table: absorption from the other
            # package (its figures come from the same compilation).
            fermi = None
            absorption = el.neutron.absorption
        inc = el.neutron.incoherent
        return [weight, cov, vdw, volume, fermi, None if inc is None else float(inc), absorption]

    for r in rows:
        sym, z = r["symbol"], r["row"]
        r["z"] = {106: 5, 107: 1, 108: 1}.get(z, z)
        pairs = states[sym]
        r["states"] = [p[0] for p in pairs] + [0] * (5 - len(pairs))
        r["radii"] = [p[1] for p in pairs] + [0.0] * (5 - len(pairs))
        if z in telling:
            values = telling[z]
        elif sym == "B":
            # Boron-11 holds the boron row but for the Fermi length.
            values = telling[106][:4] + [FERMI["B"]] + telling[106][5:]
        elif z >= 104:
            values = [WHOLE_WEIGHTS[sym], 0, 0, 0, 0, 0, 0]
        else:
            values = package_values(sym)
            for k, col in enumerate(COLUMNS):
                if sym in zero[col]:
                    values[k] = 0.0
            if sym in WHOLE_WEIGHTS:
                values[0] = WHOLE_WEIGHTS[sym]
            if sym in FERMI:
                values[4] = FERMI[sym]
        missing = [COLUMNS[k] for k, v in enumerate(values) if v is None]
        assert not missing, (sym, missing)
        r["values"] = values
    by_sym = {r["symbol"]: r for r in rows}
    # Boron-11, the zero scatterer and deuterium borrow the cells the table says.
    b, h = by_sym["B"], by_sym["H"]
    assert by_sym["BS"]["values"][1:4] == b["values"][1:4] and b["values"][5:] == by_sym["BS"]["values"][5:]
    assert by_sym["BS"]["values"][0] == round(b["values"][0], 2)
    assert by_sym["ZE"]["values"][1:4] == b["values"][1:4]
    assert by_sym["D"]["values"][1:4] == h["values"][1:4] and by_sym["D"]["states"] == h["states"]
    # Every zero cell named by the table is 0, and no other cell is.
    for k, col in enumerate(COLUMNS):
        zeros = {r["symbol"] for r in rows if r["values"][k] == 0}
        assert zeros == zero[col], (col, sorted(zeros ^ zero[col]))
    negative = {r["symbol"] for r in rows if r["values"][4] < 0}
    assert negative == {"H", "LI", "TI", "V", "MN"}, negative
    return rows


def write_elements():
    rows = element_rows()
    out = [
        "// Constant rows of the chemical table of the elements. Names, oxidation",
        "// states, ionic radii, the rows of H, HE, C, O, V, FE, GD, YB, AT, KU, BS, ZE",
        "// and D, the whole mass numbers and every zero cell are the table's own;",
        "// the remaining cells come from Debian packages: atomic weights (IUPAC",
        "// standard atomic weights) and incoherent cross-sections from",
        "// python3-periodictable; covalent radii, van der Waals radii, coherent",
        "// scattering lengths (real part, 1992 Neutron News compilation, fm / 10) and",
        "// absorption cross-sections from python3-cctbx; atomic volumes are the",
        "// atomic weight over the density of python3-periodictable (radium 5 g/cm3).",
        "// Generated by scripts/generate_scattering_tables.py; do not edit by hand.",
        '#include "tlvr_scattering_chemistry.h"',
        "",
        "namespace tlvr::scattering_chemistry {",
        "",
        "const std::array<Element_Row_Data, element_table_rows> element_rows = {{",
    ]
    for r in rows:
        v = r["values"]
        out.append(
            f'    {{"{r["symbol"]:<2}", "{r["name"]:<12}", {r["z"]}, {flit(v[0])}, {flit(v[1])}, {flit(v[2])}, '
            f'{flit(v[3])},\n     {{{", ".join(str(s) for s in r["states"])}}}, '
            f'{{{", ".join(flit(x) for x in r["radii"])}}}, {flit(v[4])}, {flit(v[5])}, {flit(v[6])}}},'
        )
    out += ["}};", "", "}  // namespace tlvr::scattering_chemistry", ""]
    (LIBRARY / "tlvr_scattering_chemistry_elements_data.cpp").write_text("\n".join(out))


def main():
    targets = sys.argv[1:] or ["elements", "dispersion", "magnetic", "xray"]
    for t in targets:
        globals()["write_" + t]()


if __name__ == "__main__":
    main()
