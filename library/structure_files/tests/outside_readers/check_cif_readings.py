"""Compares our reading of small CIF files with gemmi's (python3-gemmi):

    /usr/bin/python3 check_cif_readings.py <write_cif_readings_for_outside_readers> <file.cif>...

The program prints our cell, atoms and group operators of each data block
of each file. gemmi reads the same blocks (its blocks other than a global
one, in order; their headers in any case): the cell and the atom sites of
its small-structure reader, and the operators the block gives: the operator
loop when the block has one, else the Hall symbol decoded as a Hall symbol,
else the group gemmi finds for the Hermann-Mauguin symbol in the block's
cell (which chooses the rhombohedral axes of a rhombohedral cell). Without
gemmi the check exits with 77 (a skip) and says so.
"""

import math
import subprocess
import sys

try:
    import gemmi
except ImportError as missing:
    print(f"skipped: {missing} (python3-gemmi is installed by scripts/install_deps.sh)")
    sys.exit(77)

SYMOP_TAGS = ["_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz", "_space_group_symop.operation_xyz"]
HALL_TAGS = ["_symmetry_space_group_name_Hall", "_space_group_name_Hall", "_space_group.name_Hall"]
TOL = 1e-5


def op_set(ops):
    return {op.wrap().triplet() for op in ops}


def gemmi_operators(block, structure):
    for tag in SYMOP_TAGS:
        values = list(block.find_values(tag))
        if values:
            return op_set(gemmi.Op(gemmi.cif.as_string(v)) for v in values)
    for tag in HALL_TAGS:
        value = block.find_value(tag)
        if value:
            return op_set(gemmi.symops_from_hall(gemmi.cif.as_string(value)))
    group = structure.find_spacegroup()
    return op_set(group.operations()) if group else set()


def our_readings(program, files):
    run = subprocess.run([program] + files, capture_output=True, text=True)
    readings = {}
    current = None
    for line in run.stdout.splitlines():
        fields = line.split("\t")
        if fields[0] == "file":
            current = readings.setdefault((fields[1], int(fields[2])), {"atoms": []})
        elif fields[0] == "error":
            current["error"] = fields[1]
        elif fields[0] == "cell":
            current["cell"] = [float(v) for v in fields[1:]]
        elif fields[0] == "atom":
            current["atoms"].append((fields[1], [float(v) for v in fields[2:5]]))
        elif fields[0] == "ops":
            current["ops"] = op_set(gemmi.Op(t) for t in fields[1].split(";") if t)
    return readings


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    files = sys.argv[2:]
    readings = our_readings(sys.argv[1], files)
    faults = []
    compared = 0
    for path in files:
        blocks = [b for b in gemmi.cif.read(path) if b.name and b.name.lower() != "global"]
        if len(blocks) != len([key for key in readings if key[0] == path]):
            faults.append(f"{path}: gemmi reads {len(blocks)} data blocks, we read "
                          f"{len([key for key in readings if key[0] == path])}")
        for number, block in enumerate(blocks, start=1):
            compared += 1
            faults += compare_block(f"{path} block {number}", readings.get((path, number)), block)
    for f in faults:
        print(f)
    print(f"{compared} data blocks of {len(files)} files compared with gemmi, {len(faults)} faults")
    sys.exit(1 if faults else 0)


def compare_block(path, ours, block):
    faults = []
    if ours is None or "error" in ours:
        return [f"{path}: not read by our reader: {ours.get('error') if ours else 'no output'}"]
    st = gemmi.make_small_structure_from_block(block)
    theirs_cell = [st.cell.a, st.cell.b, st.cell.c, st.cell.alpha, st.cell.beta, st.cell.gamma]
    for k, (got, expected) in enumerate(zip(ours["cell"], theirs_cell)):
        if not math.isclose(got, expected, rel_tol=0, abs_tol=1e-4):
            faults.append(f"{path}: cell value {k + 1} is {got}, gemmi reads {expected}")
    theirs_atoms = [(s.label, [s.fract.x, s.fract.y, s.fract.z]) for s in st.sites]
    if [a[0] for a in ours["atoms"]] != [a[0] for a in theirs_atoms]:
        faults.append(f"{path}: atoms {[a[0] for a in ours['atoms']]}, gemmi reads {[a[0] for a in theirs_atoms]}")
    else:
        for (label, x), (_, y) in zip(ours["atoms"], theirs_atoms):
            if any(not math.isclose(a, b, rel_tol=0, abs_tol=TOL) for a, b in zip(x, y)):
                faults.append(f"{path}: atom {label} at {x}, gemmi reads {y}")
    theirs_ops = gemmi_operators(block, st)
    if ours["ops"] != theirs_ops:
        faults.append(f"{path}: our {len(ours['ops'])} operators are not the {len(theirs_ops)} the file gives: "
                      f"ours only {sorted(ours['ops'] - theirs_ops)[:4]}, "
                      f"the file's only {sorted(theirs_ops - ours['ops'])[:4]}")
    return faults


if __name__ == "__main__":
    main()
