#!/usr/bin/python3
"""Writes the constant data units of the element and scattering tables:

  library/scattering_chemistry/tlvr_scattering_chemistry_elements_data.cpp    chemical table of the elements
  library/scattering_chemistry/tlvr_scattering_chemistry_dispersion_data.cpp  anomalous dispersion f', f''
  library/scattering_chemistry/tlvr_scattering_chemistry_magnetic_data.cpp    <j0> <j2> <j4> <j6> coefficients
  library/scattering_chemistry/tlvr_scattering_chemistry_xray_data.cpp        four-Gaussian X-ray form factors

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
LIBRARY = HERE.parent / "library" / "scattering_chemistry"
MINUS = "\u2212"


def flit(x):
    """A C++ float literal that gives back the single-precision value."""
    s = numpy.format_float_positional(numpy.float32(x), trim="0")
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

# Fermi lengths fixed by the table's rules (real parts, single isotopes, B-11, D),
# in 10^-12 cm like the column: samarium's real part is 0.80 fm, so 0.08.
FERMI = dict(B=0.53, CD=0.487, SM=0.08, GD=0.65, TC=0.68, PM=1.26, RA=1.0, PA=0.91, NP=1.055,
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



# ---------------------------------------------------------------------------
# Anomalous dispersion.

DISPERSION_KEYS = (
    "h he li be b c n o f ne na mg al si p s cl ar k ca sc ti v cr mn fe co ni cu zn ga ge as se br kr "
    "rb sr y zr nb mo tc ru rh pd ag cd in sn sb te i xe cs ba la ce pr nd pm sm eu gd tb dy ho er tm yb "
    "lu hf ta w re os ir pt au hg tl pb bi po at rn fr ra ac th pa u np pu am cm bk ze"
).split()

# Cr, Fe, Cu, Mo and Ag K-alpha wavelengths (angstrom) at which the columns are computed.
DISPERSION_WAVELENGTHS = [2.28988, 1.93631, 1.54059, 0.70932, 0.55942]

DISPERSION_GIVEN = {
    3: ("0.002 0.002 0.001 0 0", "0.001 0.001 0 0 0"),
    8: ("0.090 0.069 0.047 0.008 0.003", "0.073 0.052 0.032 0.006 0.004"),
    26: ("−1.339 −2.095 −1.179 0.301 0.244", "0.764 0.566 3.204 0.845 0.545"),
    29: ("−0.795 −1.129 −2.019 0.263 0.265", "1.196 0.888 0.589 1.266 0.826"),
    64: ("−5.779 −7.565 −9.242 −0.564 −0.774", "5.773 4.427 11.946 3.904 2.595"),
    97: ("−14.827 −10.539 −6.498 −7.990 −7.485", "26.801 21.942 16.317 4.908 7.931"),
}

KEV_ANGSTROM = 12.398419843320026


def dispersion_rows():
    import xraylib
    from cctbx.eltbx import sasaki

    rows, report = [], []
    for z, key in enumerate(DISPERSION_KEYS, start=1):
        if z in DISPERSION_GIVEN:
            fp, fdp = ([num(v) for v in t.split()] for t in DISPERSION_GIVEN[z])
            source = "given"
        elif z in (1, 2, 98):
            fp, fdp, source = [0.0] * 5, [0.0] * 5, "zero"
        else:
            try:
                t = sasaki.table(key.capitalize(), True)
                fp = [rounded(t.at_angstrom(w).fp(), 3) for w in DISPERSION_WAVELENGTHS]
                fdp = [rounded(t.at_angstrom(w).fdp(), 3) for w in DISPERSION_WAVELENGTHS]
                source = "sasaki"
            except (RuntimeError, ValueError):
                energies = [KEV_ANGSTROM / w for w in DISPERSION_WAVELENGTHS]
                fp = [rounded(xraylib.Fi(z, e), 3) for e in energies]
                fdp = [rounded(-xraylib.Fii(z, e), 3) for e in energies]
                source = "xraylib"
        rows.append(dict(key=key, fp=fp, fdp=fdp, source=source))
    # How far each package lies from the rows the table gives.
    for z in sorted(DISPERSION_GIVEN):
        fp, fdp = ([num(v) for v in t.split()] for t in DISPERSION_GIVEN[z])
        key = DISPERSION_KEYS[z - 1]
        for name in ("sasaki", "xraylib"):
            try:
                if name == "sasaki":
                    t = sasaki.table(key.capitalize(), True)
                    p = [t.at_angstrom(w).fp() for w in DISPERSION_WAVELENGTHS]
                    pp = [t.at_angstrom(w).fdp() for w in DISPERSION_WAVELENGTHS]
                else:
                    energies = [KEV_ANGSTROM / w for w in DISPERSION_WAVELENGTHS]
                    p = [xraylib.Fi(z, e) for e in energies]
                    pp = [-xraylib.Fii(z, e) for e in energies]
            except (RuntimeError, ValueError):
                continue
            d = max(abs(a - b) for a, b in zip(p + pp, fp + fdp))
            report.append(f"{key} {name} {d:.3f}")
    return rows, report


def write_dispersion():
    rows, report = dispersion_rows()
    print("largest difference from the given rows:", "; ".join(report))
    out = [
        "// Constant rows of the anomalous-dispersion table: f' and f'' (electrons) of",
        "// H to BK and the zero scatterer at the Cr, Fe, Cu, Mo and Ag K-alpha lines.",
        "// The rows of LI, O, FE, CU, GD and BK are the table's own (relativistic",
        "// Cromer-Liberman values of the International Tables for X-ray",
        "// Crystallography); H, HE and ZE are zero. No package holds that",
        "// tabulation: LI to BI and U come from the Sasaki (1989) tables of",
        "// python3-cctbx, PO to PA and NP to CM from python3-xraylib (f' = Fi,",
        "// f'' = -Fii), both at 2.28988, 1.93631, 1.54059, 0.70932 and 0.55942",
        "// angstrom and rounded to three decimals. On the given rows the Sasaki",
        "// values differ by at most 0.006 electrons up to CU and 0.042 for GD; the",
        "// xraylib values by 0.07 for FE, 0.44 for GD and 1.3 electrons for BK.",
        "// Generated by scripts/generate_scattering_tables.py; do not edit by hand.",
        '#include "tlvr_scattering_chemistry.h"',
        "",
        "namespace tlvr::scattering_chemistry {",
        "",
        "const std::array<Dispersion_Row_Data, dispersion_table_rows> dispersion_rows = {{",
    ]
    for r in rows:
        out.append(f'    {{"{r["key"]:<2}", {{{", ".join(flit(x) for x in r["fp"])}}},\n'
                   f'     {{{", ".join(flit(x) for x in r["fdp"])}}}}},')
    out += ["}};", "", "}  // namespace tlvr::scattering_chemistry", ""]
    (LIBRARY / "tlvr_scattering_chemistry_dispersion_data.cpp").write_text("\n".join(out))


# ---------------------------------------------------------------------------
# Magnetic form factors.

J0_CODES = (
    "MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 "
    "MMN0 MMN1 MMN2 MMN3 MMN4 MMN5 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 "
    "MNI0 MNI1 MNI2 MNI3 MNI4 MCU0 MCU1 MCU2 MCU3 MCU4 "
    "MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 MTC0 MTC1 MRU0 MRU1 MRH0 MRH1 MPD0 MPD1 "
    "MCE2 MND2 MND3 MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 MDY3 MHO2 MHO3 MER2 MER3 MTM2 MTM3 MYB2 MYB3 "
    "MU3 MU4 MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 MPU5 MPU6 MAM2 MAM3 MAM4 MAM5 MAM6 MAM7 MPR3 "
    "MO1 MXX1 MXX2 "
    "JCE2 JCE3 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 JTM3 JYB3 JO1"
).split()

# Rows given in full (and the telling rows): table, row, seven coefficients.
MAGNETIC_GIVEN = """
j0 20 0.422 17.684 0.5948 6.005 0.0043 −0.609 −0.0219
j0 27 0.3972 13.2442 0.6295 4.9034 −0.0314 0.3496 0.0044
j0 36 0.0163 35.8826 0.3916 13.2233 0.6052 4.3388 −0.0133
j0 67 0.0186 25.3867 0.2895 11.1421 0.7135 3.752 −0.0217
j2 27 1.3602 11.998 1.5188 5.003 0.4705 1.991 0.0038
j4 27 −0.5507 11.493 0.2153 4.906 0.3468 1.523 0.0095
j6 9 −0.0662 6.031 −0.085 2.154 0.1323 0.891 0.0048
j2 37 1.1612 7.7 1.0027 3.263 0.2719 1.378 0.0025
j2 38 1.1612 7.7 1.0027 3.263 0.2719 1.378 0.0025
j0 23 0.7405 5.07409 0.29237 11.66547 −1.78834 0.00593 1.75568
j2 23 −0.11904 6.59893 −0.23941 10.73086 0.35048 1.49116 0.00776
j4 23 0.19236 0.32487 1.67062 6.65663 −1.82036 6.19424 −0.04334
j0 97 0.0504 24.9989 0.2572 12.0377 0.7142 5.0039 −0.0219
j2 97 0.8734 18.9876 1.5594 6.0872 0.8142 2.415 0.0111
j4 97 −0.397 10.9919 0.0818 5.9897 0.3656 1.5021 0.011
j6 39 −0.0224 7.9931 −0.1202 3.9406 0.1299 0.8938 0.0051
j0 98 0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 −0.00460676
j0 99 0 0 0 0 0 0 0
j0 100 0 0 0 0 0 0 0
j0 101 0.031972 8.926222 0.265792 7.67851 0.682151 2.329783 0.020578
j0 102 0.051183 6.115375 0.277738 7.952485 0.654079 2.287 0.016355
j0 103 0.023288 0.582954 0.349391 5.601756 0.615363 1.932779 0.011454
j0 104 0.089354 2.282004 0.206157 1.708607 0.669916 2.297662 0.04839
j0 105 0.073287 4.412361 0.371485 4.019648 0.539459 1.557985 0.017335
j0 106 0.060537 10.775218 0.271475 13.097898 0.665241 3.162837 0.001566
j0 107 0.049801 18.734161 0.277437 10.084129 0.661194 2.745624 0.010774
j0 108 0.049792 15.112189 0.270644 9.158312 0.679388 2.88026 −0.000131
j0 109 0.175586 5.938148 0.228867 11.464046 0.583298 2.167554 0.011186
j0 110 0.146536 12.639305 0.375822 5.511785 0.515731 2.090789 0.093576
j0 111 0.023234 0.70324 0.270745 9.993475 0.677581 2.521403 0.027101
j0 112 0.023234 0.70324 0.270745 9.993475 0.677581 2.521403 0.027101
j0 113 0.043204 0.910121 0.279392 8.683387 0.668537 2.417518 0.008207
j0 114 0.037734 6.081446 0.256447 9.598846 0.679204 2.139296 0.025543
j0 115 0.038871 5.311772 0.259781 8.173226 0.678414 2.082836 0.022169
j0 116 0.03767 4.455198 0.254184 9.151058 0.677308 2.021746 0.029718
j0 117 0.028279 2.291633 0.265583 7.7767 0.67572 2.018924 0.029883
j0 118 0.09238 2.046342 0.258408 7.471918 0.609716 1.913869 0.038824
j0 119 0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 −0.00460676
"""


def magnetic_tables():
    import periodictable

    given = {}
    for line in MAGNETIC_GIVEN.strip().splitlines():
        t, r, *c = line.split()
        given[(t, int(r))] = [num(v) for v in c]
    assert len(J0_CODES) == 119

    def ion(code):
        m = re.fullmatch(r"([A-Z]+?)(\d)", code[1:])
        return getattr(periodictable, m.group(1).capitalize()), int(m.group(2))

    def package(table, code):
        el, charge = ion(code)
        ff = el.magnetic_ff.get(charge)
        coeff = getattr(ff, table, None) if ff else None
        if coeff is None:
            return None
        if table == "j0":
            return [rounded(x, 4) for x in coeff]
        return [rounded(x, 3 if k % 2 else 4) for k, x in enumerate(coeff)]

    tables = {"j0": [], "j2": [], "j4": [], "j6": []}
    for i, code in enumerate(J0_CODES, start=1):
        jobs = [("j0", i, code)]
        if i <= 97:
            jobs += [("j2", i, code[1:]), ("j4", i, code[1:])]
        if 59 <= i <= 97:
            jobs.append(("j6", i - 58, code[1:]))
        for table, row, row_code in jobs:
            coeff = given.get((table, row))
            from_package = package(table, code) if i <= 97 else None
            if coeff is None:
                coeff = from_package
            elif from_package is not None:
                assert max(abs(a - b) for a, b in zip(coeff, from_package)) < 1e-3, (table, row, coeff, from_package)
            assert coeff is not None, (table, row, code)
            tables[table].append((row_code, coeff))
    assert [len(tables[t]) for t in ("j0", "j2", "j4", "j6")] == [119, 97, 97, 39]
    for code, c in tables["j0"][:97]:
        assert abs(c[0] + c[2] + c[4] + c[6] - 1) < 0.01, (code, c)
    return tables


def write_magnetic():
    tables = magnetic_tables()
    out = [
        "// Constant rows of the magnetic form-factor tables: coefficients A, a, B, b,",
        "// C, c, D of <j0>, <j2>, <j4> and <j6> (International Tables for",
        "// Crystallography Vol. C, section 4.4.5) of the 3d, 4d, rare-earth and actinide",
        "// ions, from the Debian package python3-periodictable, <j0> to four decimals",
        "// and the exponents of <j2>, <j4>, <j6> to three. The rows of MN5, PR3, O1,",
        "// XX1, XX2, the J-rows and the rows of MN2, FE3, NI2, GD3 (<j0>), FE3",
        "// (<j2>, <j4>), NI3, NI4 (<j2>) and GD3 (<j6>) are the table's own.",
        "// Generated by scripts/generate_scattering_tables.py; do not edit by hand.",
        '#include "tlvr_scattering_chemistry.h"',
        "",
        "namespace tlvr::scattering_chemistry {",
    ]
    sizes = {"j0": "magnetic_j0_rows", "j2": "magnetic_j2_rows", "j4": "magnetic_j4_rows", "j6": "magnetic_j6_rows"}
    for t in ("j0", "j2", "j4", "j6"):
        out += ["", f"const std::array<Magnetic_Ff_Row_Data, {sizes[t]}> magnetic_{t}_data = {{{{"]
        for code, c in tables[t]:
            out.append(f'    {{"{code:<4}", {{{", ".join(flit(x) for x in c)}}}}},')
        out.append("}};")
    out += ["", "}  // namespace tlvr::scattering_chemistry", ""]
    (LIBRARY / "tlvr_scattering_chemistry_magnetic_data.cpp").write_text("\n".join(out))


# ---------------------------------------------------------------------------
# X-ray form factors.

XRAY_KEYS = (
    "h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p s cl cl-1 ar "
    "k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 mn+3 mn+4 fe fe+2 fe+3 co "
    "co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se br br-1 kr rb rb+1 sr sr+2 y y+3 zr "
    "zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh rh+3 rh+4 pd pd+2 pd+4 ag ag+1 ag+2 cd cd+2 in "
    "in+3 sn sn+2 sn+4 sb sb+3 sb+5 te i i-1 xe cs cs+1 ba ba+2 la la+3 ce ce+3 ce+4 pr pr+3 pr+4 nd nd+3 "
    "pm pm+3 sm sm+3 eu eu+2 eu+3 gd gd+3 tb tb+3 dy dy+3 ho ho+3 er er+3 tm tm+3 yb yb+2 yb+3 lu lu+3 hf "
    "hf+4 ta ta+5 w w+6 re os os+4 ir ir+3 ir+4 pt pt+2 pt+4 au au+1 au+3 hg hg+1 hg+2 tl tl+1 tl+3 pb "
    "pb+2 pb+4 bi bi+3 bi+5 po at rn fr ra ra+2 ac ac+3 th th+4 pa u u+3 u+4 u+6 np np+3 np+4 np+6 pu pu+3 "
    "pu+4 pu+6 am cm bk cf o-2 ze d"
).split()

# Rows as stored: a1..a4, b1..b4, c.
XRAY_GIVEN = {
    "h": "0.493002 0.322912 0.140191 0.04081 10.5109 26.1257 3.14236 57.7997 0.003038",
    "o-1": "4.1916 1.63969 1.52673 −20.307 12.8573 4.17236 47.0179 −0.01404 21.9412",
    "ti+4": "19.5114 8.23473 2.01341 1.5208 0.178847 6.67018 −0.29263 12.9464 −13.28",
    "fe+3": "11.1764 7.3863 3.3948 0.0724 4.6147 0.3005 11.6729 38.5566 0.9707",
    "o-2": "4.758 3.637 0 0 7.831 30.05 0 0 1.594",
    "ze": "0 0 0 0 0 0 0 0 0",
    "d": "0.493002 0.322912 0.140191 0.04081 10.5109 26.1257 3.14236 57.7997 0.003038",
}


def xray_rows():
    import xraylib
    from cctbx.eltbx import xray_scattering

    assert len(XRAY_KEYS) == 214
    rows = []
    for key in XRAY_KEYS:
        m = re.fullmatch(r"([a-z]+?)(v)?(?:([+-])(\d))?", key)
        letters, valence, sign, charge = m.groups()
        if key in ("cv", "siv"):
            letters, label = key[:-1], key[:-1].capitalize() + "val"
        elif sign:
            label = letters.capitalize() + charge + sign
        else:
            letters, valence = (letters + (valence or "")), None
            label = letters.capitalize()
        z = 1 if key in ("d", "ze") else xraylib.SymbolToAtomicNumber(letters.capitalize())
        electrons = z - (int(sign + charge) if sign else 0)
        if key in XRAY_GIVEN:
            v = [num(x) for x in XRAY_GIVEN[key].split()]
            a, b, c = v[0:4], v[4:8], v[8]
        else:
            g = xray_scattering.it1992(label, True).fetch()
            a, b, c = list(g.array_of_a()), list(g.array_of_b()), g.c()
        if key != "ze":
            assert abs(sum(a) + c - electrons) <= 0.06, (key, sum(a) + c, electrons)
        rows.append(dict(key=key, z=z, a=a, b=b, c=c))
    h = xray_scattering.it1992("H", True).fetch()
    assert [float(numpy.float32(x)) for x in h.array_of_a()] == [float(numpy.float32(x)) for x in rows[0]["a"]]
    return rows


def write_xray():
    rows = xray_rows()
    out = [
        "// Constant rows of the X-ray form-factor table: the four-Gaussian",
        "// coefficients a1..a4, b1..b4 and c of International Tables for",
        "// Crystallography Vol. C, Table 6.1.1.4, from the Debian package python3-cctbx",
        "// (its table of 1992), for H to CF with the valence forms of C and Si; then",
        "// the two-term fit of O2-, the zero scatterer and deuterium, which repeats H.",
        "// Generated by scripts/generate_scattering_tables.py; do not edit by hand.",
        '#include "tlvr_scattering_chemistry.h"',
        "",
        "namespace tlvr::scattering_chemistry {",
        "",
        "const std::array<Xray_Ff_Row_Data, xray_ff_table_rows> xray_ff_rows = {{",
    ]
    for r in rows:
        out.append(f'    {{"{r["key"]:<4}", {r["z"]}, {{{", ".join(flit(x) for x in r["a"])}}},\n'
                   f'     {{{", ".join(flit(x) for x in r["b"])}}}, {flit(r["c"])}}},')
    out += ["}};", "", "}  // namespace tlvr::scattering_chemistry", ""]
    (LIBRARY / "tlvr_scattering_chemistry_xray_data.cpp").write_text("\n".join(out))


def main():
    targets = sys.argv[1:] or ["elements", "dispersion", "magnetic", "xray"]
    for t in targets:
        globals()["write_" + t]()


if __name__ == "__main__":
    main()
