"""Compares our reading of small CIF files with gemmi's (python3-gemmi):

    /usr/bin/python3 check_cif_readings.py <write_cif_readings_for_outside_readers> <file.cif>...

The program prints our cell, atoms and group operators of each data block
of each file. gemmi reads the same blocks (in order, their headers in any
case; a block named as a global one is a structure when it holds atom
sites, and is passed over otherwise): the cell and the atom sites of its
small-structure reader (a site whose position the file does not give, and
one flagged a dummy by _atom_site_calc_flag dum, is passed over, as we pass
it over), their chemical occupancies (our
occupancy factor is the chemical occupancy times the site multiplicity over
the general multiplicity), and the operators the block gives: the operator
loop when the block has one, else the Hall symbol decoded as a Hall symbol,
else the group gemmi finds for the Hermann-Mauguin symbol in the block's
cell (which chooses the rhombohedral axes of a rhombohedral cell). Where
cctbx (python3-cctbx) reads the block too, the anisotropic displacements
(U_ij, from U or B items) are compared with its reading. Without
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
TOL_U = 2e-6

try:
    from cctbx import adptbx
    from iotbx import cif as cctbx_cif
except ImportError:
    cctbx_cif = None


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
        elif fields[0] == "general":
            current["general"] = int(fields[1])
        elif fields[0] == "atom":
            u = [float(v) for v in fields[9:15]] if len(fields) > 8 and fields[8] == "aniso" else None
            current["atoms"].append((fields[1], [float(v) for v in fields[2:5]], float(fields[5]), int(fields[7]), u))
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
        blocks = [b for b in gemmi.cif.read(path) if b.name and (not b.name.lower().startswith("global")
                                                                 or b.find_values("_atom_site_fract_x"))]
        structures = cctbx_structures(path)
        if len(blocks) != len([key for key in readings if key[0] == path]):
            faults.append(f"{path}: gemmi reads {len(blocks)} data blocks, we read "
                          f"{len([key for key in readings if key[0] == path])}")
        for number, block in enumerate(blocks, start=1):
            compared += 1
            # cctbx reads no beta_ij items: such a block is compared with
            # the truth of its own fixture (the U of its B_ij twin).
            structure = None if block.find_values("_atom_site_aniso_beta_11") else structures.get(block.name)
            faults += compare_block(f"{path} block {number}", readings.get((path, number)), block, structure)
    for f in faults:
        print(f)
    print(f"{compared} data blocks of {len(files)} files compared with gemmi, {len(faults)} faults")
    sys.exit(1 if faults else 0)


def cctbx_structures(path):
    """The crystal structures cctbx builds of the file's blocks, by block
    name; none where cctbx is missing or refuses the file."""
    if cctbx_cif is None:
        return {}
    try:
        return dict(cctbx_cif.reader(file_path=path).build_crystal_structures())
    except Exception:  # a block cctbx does not build (a position not given)
        return {}


def compare_block(path, ours, block, structure):
    faults = []
    if ours is None or "error" in ours:
        return [f"{path}: not read by our reader: {ours.get('error') if ours else 'no output'}"]
    st = gemmi.make_small_structure_from_block(block)
    theirs_cell = [st.cell.a, st.cell.b, st.cell.c, st.cell.alpha, st.cell.beta, st.cell.gamma]
    for k, (got, expected) in enumerate(zip(ours["cell"], theirs_cell)):
        if not math.isclose(got, expected, rel_tol=0, abs_tol=1e-4):
            faults.append(f"{path}: cell value {k + 1} is {got}, gemmi reads {expected}")
    dummies = {label for label, flag in zip(block.find_values("_atom_site_label"),
                                            block.find_values("_atom_site_calc_flag")) if flag.lower() == "dum"}
    sites = [s for s in st.sites if not any(math.isnan(v) for v in (s.fract.x, s.fract.y, s.fract.z))
             and s.label not in dummies]
    theirs_atoms = [(s.label, [s.fract.x, s.fract.y, s.fract.z], s.occ) for s in sites]
    if [a[0] for a in ours["atoms"]] != [a[0] for a in theirs_atoms]:
        faults.append(f"{path}: atoms {[a[0] for a in ours['atoms']]}, gemmi reads {[a[0] for a in theirs_atoms]}")
    else:
        for (label, x, occ, mult, _), (_, y, chemical) in zip(ours["atoms"], theirs_atoms):
            if any(not math.isclose(a, b, rel_tol=0, abs_tol=TOL) for a, b in zip(x, y)):
                faults.append(f"{path}: atom {label} at {x}, gemmi reads {y}")
            expected = chemical * mult / ours["general"]
            if not math.isclose(occ, expected, rel_tol=1e-5, abs_tol=1e-9):
                faults.append(f"{path}: atom {label} of occupancy factor {occ}, gemmi reads {expected}")
    if structure is not None:
        uc = structure.unit_cell()
        theirs_u = {sc.label: adptbx.u_star_as_u_cif(uc, sc.u_star) if sc.flags.use_u_aniso() else None
                    for sc in structure.scatterers()}
        for label, _, _, _, u in ours["atoms"]:
            expected = theirs_u.get(label)
            if (u is None) != (expected is None):
                faults.append(f"{path}: atom {label} anisotropic {u is not None}, cctbx reads {expected is not None}")
            elif u is not None and any(not math.isclose(a, b, rel_tol=0, abs_tol=TOL_U) for a, b in zip(u, expected)):
                faults.append(f"{path}: atom {label} of U_ij {u}, cctbx reads {list(expected)}")
    theirs_ops = gemmi_operators(block, st)
    if ours["ops"] != theirs_ops:
        faults.append(f"{path}: our {len(ours['ops'])} operators are not the {len(theirs_ops)} the file gives: "
                      f"ours only {sorted(ours['ops'] - theirs_ops)[:4]}, "
                      f"the file's only {sorted(theirs_ops - ours['ops'])[:4]}")
    return faults


if __name__ == "__main__":
    main()
