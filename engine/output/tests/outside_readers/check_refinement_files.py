"""Reads the files a refinement of the engine writes with the standard
readers of their formats, each value against the listing of the run, as a
user of the suite opens them:

    /usr/bin/python3 check_refinement_files.py <px2k> <generator> <rutile_pattern.pcr> <folder> <reader>

The pattern is the guide's rutile calculation (docs/examples/rutile_pattern.pcr,
Cu Ka1 + Ka2), made by the generator with counting noise; for the numpy
reader with a scale three hundred times larger, so that the strongest
reflections hold more than 10^6 counts. The refinement starts from a cell, zero, scale, widths, oxygen
position and B a little off and asks for the powder CIF and the VESTA file
(Rpa -1), the reflection file (Hkl 1) and the SHELX inputs (Fou 2: the
instruction file and its reflection list, HKLF 3), then runs again with the
sequential-results file (Rpa -2). The reader is one of:

- gemmi (python3-gemmi): the powder CIF rutile_prof.cif holds one row per
  reflection (its Ka1 entry), F^2 measured over F^2 calculated is Iobs over
  Icalc of the listing, the d-spacing that of the listing;
- pycifrw (python3-pycifrw): the same through PyCifRW;
- numpy (python3-numpy): every row of rutile.hkl splits into its eleven
  numbers (no glued fields at 10^6 counts and more), those of each
  reflection's Ka1 row equal to the listing's and its Ka2 row (code 2) of
  the same reflection, and every parameter row of rutile.seq gives the refined value and its
  standard deviation of the listing in their columns;
- cctbx (python3-cctbx): the instruction file rutile.ins reads with its
  cell, the listing's; its ZERR gives Z = 2 (the formula units of the UNIT
  line) and the cell's standard deviations of the listing; the reflection
  list rutile.fou reads as HKLF 3, one entry per reflection, each F with a
  standard deviation above 0, the one the relative deviation of the
  listing's Iobs gives; and the VESTA file's title is the control file's, with no
  density imported that no run wrote.
Without the reader its check exits with 77 (a skip) and says so.
"""

import math
import os
import re
import shutil
import subprocess
import sys

faults = []

TITLE = "Rutile TiO2, a refinement of the guide's pattern calculated with a hundred times its counts"


def fault(where, what):
    faults.append(f"{where}: {what}")


def run(program, args, folder):
    done = subprocess.run([program] + args, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=600)
    if done.returncode != 0:
        sys.exit(f"{os.path.basename(program)} {' '.join(args)} ended with {done.returncode}:\n"
                 f"{done.stdout[-4000:]}\n{done.stderr[-2000:]}")
    return done.stdout


def replace_line(lines, after, new):
    """The line after the comment that begins with `after` becomes `new`."""
    for i, line in enumerate(lines):
        if line.startswith(after):
            lines[i + 1] = new
            return
    sys.exit(f"the calculation has no line after '{after}'")


def make_files(pattern_pcr, folder, counts):
    """The calculation with `counts` times the guide's scale, and the
    refinement's control file."""
    with open(pattern_pcr) as f:
        calc = f.read().split("\n")
    replace_line(calc, "!  Scale        Shape1",
                 f"  {0.045 * counts:<13.6g}0.00000   0.00000   0.00000   0.00000   0.00000       0")
    with open(os.path.join(folder, "calc.pcr"), "w") as f:
        f.write("\n".join(calc))
    refine = list(calc)
    refine[0] = TITLE
    replace_line(refine, "!Job Npr Nph", "   0   7   1  -5   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0")
    replace_line(refine, "!Ipr Ppl Ioc", "   0   0   1   0   1   0   0   0   0   0  10  -1   0   1   2   0   0")
    replace_line(refine, "!NCY  Eps", " 30  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000")
    for i, line in enumerate(refine):
        if line.strip().endswith("!Number of refined parameters"):
            refine[i] = "     14    !Number of refined parameters"
    replace_line(refine, "!  Zero    Code", "  0.00000   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0")
    # The background: three terms as calculated and a fourth, 0, refined too.
    i = next(k for k, l in enumerate(refine) if l.startswith("!   Background coefficients"))
    refine[i + 1] = "   590.000   -140.000     75.000      0.000      0.000      0.000"
    refine[i + 2] = "     21.00      31.00      41.00      51.00       0.00       0.00"
    for k, line in enumerate(refine):
        if line.startswith("Ti     TI"):
            refine[k] = "Ti     TI     0.00000  0.00000  0.00000  0.40000  0.12500   0   0   0    0"
            refine[k + 1] = "                0.00     0.00     0.00    61.00      0.00"
        if line.startswith("O      O "):
            refine[k] = "O      O      0.30300  0.30300  0.00000  0.70000  0.25000   0   0   0    0"
            refine[k + 1] = "               71.00    71.00     0.00    81.00      0.00"
    i = next(k for k, l in enumerate(refine) if l.startswith("!  Scale        Shape1"))
    refine[i + 1] = f"  {0.043 * counts:<13.6g}0.00000   0.00000   0.00000   0.00000   0.00000       0"
    refine[i + 2] = "    91.000     0.000     0.000     0.000     0.000     0.000"
    i = next(k for k, l in enumerate(refine) if l.startswith("!       U         V          W"))
    refine[i + 1] = "   0.012000  -0.007000   0.007000   0.010000   0.030000   0.000000   0.000000    0"
    refine[i + 2] = "    101.000    111.000    121.000      0.000      0.000      0.000      0.000"
    i = next(k for k, l in enumerate(refine) if l.startswith("!     a          b         c"))
    refine[i + 1] = "   4.590000   4.590000   2.960000  90.000000  90.000000  90.000000"
    refine[i + 2] = "  131.00000  131.00000  141.00000    0.00000    0.00000    0.00000"
    with open(os.path.join(folder, "rutile.pcr"), "w") as f:
        f.write("\n".join(refine))
    return refine


class Listing:
    """What the listing rutile.out tells: the reflections of the last
    listing by (h, k, l, code), and the refined values and deviations."""

    def __init__(self, path):
        with open(path) as f:
            lines = f.read().split("\n")
        self.reflections = {}
        heading = None
        for n, line in enumerate(lines):
            if line.startswith("   No.  Code     H   K   L  Mult"):
                heading = n
        if heading is None:
            sys.exit("no reflection listing in rutile.out")
        for line in lines[heading + 1:]:
            values = line.split()
            if len(values) != 16:
                if self.reflections and line.strip() == "":
                    continue
                if self.reflections:
                    break
                continue
            try:
                v = [float(x) for x in values]
            except ValueError:
                break
            key = (int(v[2]), int(v[3]), int(v[4]), int(v[1]))
            self.reflections[key] = {"Icalc": v[8], "Iobs": v[9], "Sigma": v[10], "d": v[14], "2T": v[7],
                                     "Hw": v[6], "Mult": int(v[5])}
        self.final = {}
        for line in lines:
            m = re.match(r"\s*->\s+Parameter number\s+(\d+)\s*:\s*(\S+)\s+(\S+)\s*\(\s*\+/-\s*(\S+)\s*\)", line)
            if m:
                self.final[m.group(2)] = (float(m.group(3)), float(m.group(4)))
        if not self.final:
            sys.exit("no final list of the refined parameters in rutile.out")


def close(a, b, rel, abs_tol):
    return math.isclose(a, b, rel_tol=rel, abs_tol=abs_tol)


def check_cif_rows(where, rows, listing):
    """rows: (h, k, l, status, F2meas, F2calc, d) of the powder CIF."""
    ka1 = {k: v for k, v in listing.reflections.items() if k[3] == 1}
    if len(rows) != len(ka1):
        fault(where, f"{len(rows)} reflection rows, the listing gives {len(ka1)} reflections (Ka1)")
    seen = set()
    for h, k, l, status, meas, calc, d in rows:
        key = (h, k, l, 1)
        if key in seen:
            fault(where, f"({h} {k} {l}) has two rows")
        seen.add(key)
        r = ka1.get(key)
        if r is None:
            fault(where, f"({h} {k} {l}) is no reflection of the listing")
            continue
        if status != "o":
            fault(where, f"({h} {k} {l}) status {status}")
        if not close(d, r["d"], 1e-4, 2e-5):
            fault(where, f"({h} {k} {l}) d {d}, listing {r['d']}")
        # F^2 measured over F^2 calculated, each to its four decimals, is the
        # listing's Iobs over Icalc, each to its last digit.
        ratio, listed = meas / calc, r["Iobs"] / r["Icalc"]
        tolerance = 0.6e-4 / calc + 0.6e-4 / meas * ratio + 0.06 / r["Icalc"] + 0.06 / r["Iobs"] * listed
        if abs(ratio - listed) > tolerance * max(1.0, listed) + 1e-6:
            fault(where, f"({h} {k} {l}) F2meas/F2calc {meas}/{calc} = {ratio:.6f}, listing Iobs/Icalc "
                         f"{r['Iobs']}/{r['Icalc']} = {listed:.6f}")


def check_gemmi(folder, listing):
    import gemmi
    path = os.path.join(folder, "rutile_prof.cif")
    where = "rutile_prof.cif (gemmi)"
    try:
        doc = gemmi.cif.read_file(path)
    except Exception as e:
        fault(where, f"not read: {e}")
        return
    block = doc.sole_block()
    table = block.find(["_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_observed_status",
                        "_refln_F_squared_meas", "_refln_F_squared_calc", "_refln_d_spacing"])
    rows = [(int(r[0]), int(r[1]), int(r[2]), r[3], gemmi.cif.as_number(r[4]), gemmi.cif.as_number(r[5]),
             gemmi.cif.as_number(r[6])) for r in table]
    check_cif_rows(where, rows, listing)


def check_pycifrw(folder, listing):
    import CifFile
    path = os.path.join(folder, "rutile_prof.cif")
    where = "rutile_prof.cif (PyCifRW)"
    try:
        doc = CifFile.ReadCif(path)
    except Exception as e:
        fault(where, f"not read: {e}")
        return
    block = doc[doc.keys()[0]]
    tags = ["_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_observed_status", "_refln_F_squared_meas",
            "_refln_F_squared_calc", "_refln_d_spacing"]
    columns = [block[t] for t in tags]
    rows = [(int(c[0]), int(c[1]), int(c[2]), c[3], float(c[4]), float(c[5]), float(c[6])) for c in zip(*columns)]
    check_cif_rows(where, rows, listing)


def check_numpy(folder, listing, seq_listing):
    import numpy
    where = "rutile.hkl (numpy)"
    path = os.path.join(folder, "rutile.hkl")
    with open(path) as f:
        rows = [l for l in f.read().split("\n") if l.strip() and not l.startswith(">") and not l.startswith("!")
                and not l.lstrip().startswith("Code")]
    try:
        table = numpy.loadtxt(rows, ndmin=2)
    except ValueError as e:
        fault(where, f"numpy does not read the rows: {e}")
        return
    if table.shape[1] != 11:
        fault(where, f"rows of {table.shape[1]} columns, not the 11 of the layout")
        return
    if table[:, 8].max() < 1.0e6:
        fault(where, f"the strongest Iobs is {table[:, 8].max()}: the check needs one of 10^6 counts or more")
    ka1_rows = {(int(row[1]), int(row[2]), int(row[3])): row for row in table if int(row[0]) == 1}
    if len(ka1_rows) != len(listing.reflections):
        fault(where, f"{len(ka1_rows)} rows of Ka1, the listing gives {len(listing.reflections)} reflections")
    for row in table:
        key = (int(row[1]), int(row[2]), int(row[3]), int(row[0]))
        if key[3] == 2:
            # The Ka2 entry of a reflection: its indices, multiplicity and d.
            partner = ka1_rows.get(key[:3])
            if partner is None or partner[4] != row[4] or partner[5] != row[5]:
                fault(where, f"{key} is the Ka2 entry of no Ka1 row of the same multiplicity and d")
            continue
        r = listing.reflections.get(key)
        if r is None:
            fault(where, f"{key} is no reflection of the listing")
            continue
        for name, column in (("Iobs", 8), ("Icalc", 9)):
            if not close(row[column], r[name], 0, 0.051 + 1e-7 * abs(r[name])):
                fault(where, f"{key} {name} {row[column]}, listing {r[name]}")
        if not close(row[10], row[8] - row[9], 0, 0.11):
            fault(where, f"{key} io-ic {row[10]} is not Iobs - Icalc")

    where = "rutile.seq (numpy)"
    widths = [6, 20, 18, 18]
    with open(os.path.join(folder, "rutile.seq")) as f:
        lines = f.read().split("\n")
    rows = [l for l in lines if len(l) >= 62 and l[:6].strip().isdigit() and l[6:26].strip() in seq_listing.final]
    if len(rows) != len(seq_listing.final):
        fault(where, f"{len(rows)} parameter rows, the listing refines {len(seq_listing.final)} parameters")
    table = numpy.genfromtxt(rows, delimiter=widths, dtype=None, encoding=None, autostrip=True)
    for row in numpy.atleast_1d(table):
        name = str(row[1])
        value, sigma = seq_listing.final[name]
        if not close(float(row[2]), value, 2e-7, 1e-12) or not close(float(row[3]), sigma, 2e-7, 1e-12):
            fault(where, f"{name} {row[2]} +/- {row[3]}, listing {value} +/- {sigma}")


def check_cctbx(folder, listing):
    from cctbx import xray
    import iotbx.shelx.hklf
    where = "rutile.ins (cctbx)"
    path = os.path.join(folder, "rutile.ins")
    try:
        with open(path) as f:
            xs = xray.structure.from_shelx(file=f)
    except Exception as e:
        fault(where, f"not read: {e}")
        return
    cell = xs.unit_cell().parameters()
    for n, name in enumerate(("Cell_A_ph1_pat1", None, "Cell_C_ph1_pat1")):
        if name is None:
            continue
        value = listing.final[name][0]
        if not close(cell[n], value, 0, 6e-5):
            fault(where, f"cell {n} {cell[n]}, listing {value}")
    with open(path) as f:
        zerr = [l for l in f.read().split("\n") if l.upper().startswith("ZERR")]
    if len(zerr) != 1:
        fault(where, f"{len(zerr)} ZERR lines")
        return
    numbers = [float(x) for x in zerr[0].split()[1:]]
    if len(numbers) != 7:
        fault(where, f"ZERR gives {len(numbers)} numbers")
        return
    if int(numbers[0]) != 2:
        fault(where, f"ZERR Z {numbers[0]}, the UNIT line holds two formula units of TiO2")
    sigma_a, sigma_c = listing.final["Cell_A_ph1_pat1"][1], listing.final["Cell_C_ph1_pat1"][1]
    for n, expected in ((1, sigma_a), (2, sigma_a), (3, sigma_c), (4, 0.0), (5, 0.0), (6, 0.0)):
        if not close(numbers[n], expected, 0, 0.6e-6 + 1e-3 * expected):
            fault(where, f"ZERR esd {n} {numbers[n]}, listing {expected}")

    where = "rutile.fou (cctbx, HKLF 3)"
    try:
        reader = iotbx.shelx.hklf.reader(file_name=os.path.join(folder, "rutile.fou"))
        arrays = reader.as_miller_arrays(crystal_symmetry=xs.crystal_symmetry())
    except Exception as e:
        fault(where, f"not read as HKLF 3: {e}")
        return
    amplitudes = arrays[0]
    ka1 = [k for k in listing.reflections if k[3] == 1]
    if amplitudes.size() != len(ka1):
        fault(where, f"{amplitudes.size()} reflections, the listing gives {len(ka1)} (Ka1)")
    zero_sigmas = [h for h, s in zip(amplitudes.indices(), amplitudes.sigmas()) if not s > 0.0]
    if zero_sigmas:
        fault(where, f"{len(zero_sigmas)} of {amplitudes.size()} reflections with sigma(F) 0, first {zero_sigmas[0]}")
    seen = set()
    for h, f, s in zip(amplitudes.indices(), amplitudes.data(), amplitudes.sigmas()):
        r = listing.reflections.get((h[0], h[1], h[2], 1))
        if r is None:
            fault(where, f"{tuple(h)} is no reflection of the listing")
            continue
        if h in seen:
            fault(where, f"{tuple(h)} has two entries")
        seen.add(h)
        # sigma(F) = sqrt(F^2 + sigma(F^2)) - F, sigma(F^2) / F^2 that of
        # Iobs in the listing (F^2 is the observed F^2, Iobs on the scale of
        # the structure factors): equal to the digits written.
        sigma_f2 = f * f * r["Sigma"] / r["Iobs"]
        expected = math.sqrt(f * f + sigma_f2) - f
        if abs(s - expected) > 0.0051 + (0.01 + 0.06 / r["Iobs"]) * expected:
            fault(where, f"{tuple(h)} sigma(F) {s}, F {f} by the listing's Sigma/Iobs {r['Sigma']}/{r['Iobs']}: "
                         f"{expected:.4f}")

    where = "rutile.vesta"
    with open(os.path.join(folder, "rutile.vesta")) as f:
        vesta = f.read().split("\n")
    if "TITLE" not in vesta or vesta[vesta.index("TITLE") + 1].strip() != TITLE:
        fault(where, f"TITLE {vesta[vesta.index('TITLE') + 1] if 'TITLE' in vesta else 'missing'}, expected {TITLE}")
    if any(l.startswith("IMPORT_DENSITY") for l in vesta) and not os.path.exists(os.path.join(folder, "rutile.pgrid")):
        fault(where, "imports the density rutile.pgrid, which no run wrote")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    px2k, generator, pattern_pcr, folder = (os.path.abspath(a) for a in sys.argv[1:5])
    reader = sys.argv[5]
    modules = {"gemmi": "gemmi", "pycifrw": "CifFile", "numpy": "numpy", "cctbx": "cctbx.xray"}
    if reader not in modules:
        sys.exit(__doc__)
    try:
        __import__(modules[reader])
    except ImportError:
        print(f"{reader} is not installed here (scripts/install_deps.sh installs it): the files were not read by it")
        sys.exit(77)

    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    refine = make_files(pattern_pcr, folder, 300 if reader == "numpy" else 1)
    run(generator, ["calc", "rutile.dat", "7"], folder)
    run(px2k, ["rutile", "rutile.dat"], folder)
    listing = Listing(os.path.join(folder, "rutile.out"))
    for name in ("rutile_prof.cif", "rutile.hkl", "rutile.ins", "rutile.fou", "rutile.vesta"):
        if not os.path.exists(os.path.join(folder, name)):
            fault(name, "not written by the run")
    seq_listing = None
    if reader == "numpy":
        # The same start again, with the sequential-results file.
        refine_seq = list(refine)
        replace_line(refine_seq, "!Ipr Ppl Ioc", "   0   0   1   0   1   0   0   0   0   0  10  -3   0   1   0   0   0")
        with open(os.path.join(folder, "rutile.pcr"), "w") as f:
            f.write("\n".join(refine_seq))
        run(px2k, ["rutile", "rutile.dat"], folder)
        seq_listing = Listing(os.path.join(folder, "rutile.out"))
    if not faults:
        if reader == "gemmi":
            check_gemmi(folder, listing)
        elif reader == "pycifrw":
            check_pycifrw(folder, listing)
        elif reader == "numpy":
            check_numpy(folder, listing, seq_listing)
        else:
            check_cctbx(folder, listing)
    if faults:
        print(f"{len(faults)} differences between the engine's files and what {reader} reads:")
        for f in faults:
            print("  " + f)
        sys.exit(1)
    print(f"the refinement's files read back by {reader} with the values of the listing")


if __name__ == "__main__":
    main()
