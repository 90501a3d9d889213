"""Compares our reading of small SHELX files with cctbx's (python3-cctbx):

    /usr/bin/python3 check_shelx_readings.py <write_cif_readings_for_outside_readers> <file.res>...
    /usr/bin/python3 check_shelx_readings.py <program> --through-shelx <folder> <file.cif>...

With --through-shelx each CIF block is first written by our SHELX writer
into the folder, and the files compared are those it wrote: cctbx reads
them (their SFAC types are elements) as the structure we read back.

The program prints our cell, group operators and atoms of each file (label,
x, y, z, occupancy factor, Ueq and site multiplicity). cctbx reads the same
file into a crystal structure: the cell, the operators of its space group
and its scatterers, whose occupancies are chemical ones: our occupancy
factor is the chemical occupancy times the site multiplicity over the
general multiplicity. Without cctbx the check exits with 77 (a skip) and
says so.
"""

import math
import os
import subprocess
import sys

try:
    import cctbx.xray
    from cctbx import sgtbx
except ImportError as missing:
    print(f"skipped: {missing} (python3-cctbx is installed by scripts/install_deps.sh)")
    sys.exit(77)

TOL = 1e-5


def op_set(texts):
    return {sgtbx.rt_mx(t).mod_positive().as_xyz() for t in texts}


def our_readings(program, files):
    run = subprocess.run([program] + files, capture_output=True, text=True)
    readings = {}
    current = None
    for line in run.stdout.splitlines():
        fields = line.split("\t")
        if fields[0] == "file":
            current = readings.setdefault(fields[1], {"atoms": []})
        elif fields[0] == "error":
            current["error"] = fields[1]
        elif fields[0] == "cell":
            current["cell"] = [float(v) for v in fields[1:]]
        elif fields[0] == "general":
            current["general"] = int(fields[1])
        elif fields[0] == "atom":
            current["atoms"].append((fields[1], [float(v) for v in fields[2:7]], int(fields[7])))
        elif fields[0] == "ops":
            current["ops"] = op_set(t for t in fields[1].split(";") if t)
    return readings


def compare(path, ours):
    if ours is None or "error" in ours:
        return [f"{path}: not read by our reader: {ours.get('error') if ours else 'no output'}"]
    faults = []
    with open(path) as f:
        xs = cctbx.xray.structure.from_shelx(file=f)
    uc = xs.unit_cell()
    for k, (got, expected) in enumerate(zip(ours["cell"], uc.parameters())):
        if not math.isclose(got, expected, rel_tol=0, abs_tol=1e-4):
            faults.append(f"{path}: cell value {k + 1} is {got}, cctbx reads {expected}")
    theirs_ops = op_set(op.as_xyz() for op in xs.space_group().all_ops())
    if ours["ops"] != theirs_ops:
        faults.append(f"{path}: our {len(ours['ops'])} operators are not cctbx's {len(theirs_ops)}")
    theirs = list(xs.scatterers())
    # SHELX names are read without regard to case; cctbx gives them upper-cased.
    if [a[0].upper() for a in ours["atoms"]] != [sc.label.upper() for sc in theirs]:
        faults.append(f"{path}: atoms {[a[0] for a in ours['atoms']]}, cctbx reads {[sc.label for sc in theirs]}")
        return faults
    for (label, values, mult), sc in zip(ours["atoms"], theirs):
        x, occ, ueq = values[:3], values[3], values[4]
        if any(not math.isclose(a, b, rel_tol=0, abs_tol=TOL) for a, b in zip(x, sc.site)):
            faults.append(f"{path}: atom {label} at {x}, cctbx reads {list(sc.site)}")
        if mult != sc.multiplicity():
            faults.append(f"{path}: atom {label} of multiplicity {mult}, cctbx finds {sc.multiplicity()}")
        expected_occ = sc.occupancy * sc.multiplicity() / ours["general"]
        if not math.isclose(occ, expected_occ, rel_tol=0, abs_tol=1e-5):
            faults.append(f"{path}: atom {label} of occupancy factor {occ}, cctbx reads {expected_occ}")
        if not math.isclose(ueq, sc.u_iso_or_equiv(uc), rel_tol=1e-4, abs_tol=1e-6):
            faults.append(f"{path}: atom {label} of Ueq {ueq}, cctbx reads {sc.u_iso_or_equiv(uc)}")
    return faults


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    files = sys.argv[2:]
    if files[0] == "--through-shelx":
        if len(files) < 3:
            sys.exit(__doc__)
        os.makedirs(files[1], exist_ok=True)
    readings = our_readings(sys.argv[1], files)
    if files[0] == "--through-shelx":
        files = list(readings)
        if not files:
            sys.exit("no SHELX file was written")
    faults = []
    for path in files:
        faults += compare(path, readings.get(path))
    for f in faults:
        print(f)
    print(f"{len(files)} files compared with cctbx, {len(faults)} faults")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
