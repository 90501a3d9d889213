"""Reads the structure files a run of the engine writes with general-purpose
outside readers, as a user of the suite opens them:

    /usr/bin/python3 check_engine_files.py <px2k> <control file> <folder> [cctbx | pycifrw]

The control file is a calculation of two phases (silicon in F d -3 m with
its origin at the centre of inversion, a telluride in R -3 m on hexagonal
axes) whose output flags ask for the CIF report (Rpa -1), the distance CIF
of the first phase (Jdi 3) and the SHELX file (Fou 2). It is run by px2k in
the folder, then:

- every CIF is parsed by gemmi (python3-gemmi): the report's phase blocks
  build structures with as many atoms in the cell as the engine places there
  (8 and 15), their H-M names give the groups of their Hall symbols and
  operators, the profile CIF parses, the distance CIF has a data block and
  every bond and angle value is a number;
- the SHELX file ends its instructions with HKLF after the atoms;
- with the argument cctbx, the SHELX file is read by cctbx
  (python3-cctbx, its reader cctbx.xray.structure.from_shelx), which must
  find the atom, its 8 positions in the cell, the group of 192 operators
  and the cell;
- with the argument pycifrw, every CIF is read by PyCifRW
  (python3-pycifrw): the report's phase blocks hold the cells, labels and
  coordinates of the control file, the profile CIF one block whose point
  loop has a value of every column for every point, the distance CIF one
  block with bond distances.
Without cctbx or PyCifRW their check exits with 77 (a skip) and says so.
"""

import math
import os
import shutil
import subprocess
import sys

# What the outside-reader checks share for PyCifRW, beside the library's.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "library",
                                "structure_files", "tests", "outside_readers"))
from pycifrw_reading import CELL_TAGS, cif_number, read_by_pycifrw  # noqa: E402

# The atoms the engine places in the cell of each phase: the occupancy
# column of the control file times the general multiplicity of the group
# (0.04167 x 192 for Si; 0.16667, 0.08333 and 0.16667 x 36 for the
# telluride).
ATOMS_IN_CELL = {"Si": 8, "Bi2Te3": 15}

# The phases of the control file as the report must hold them: cell, and the
# label and fractional coordinates of each atom.
PHASES = {
    "Si": ([5.431, 5.431, 5.431, 90.0, 90.0, 90.0], [("Si", (0.125, 0.125, 0.125))]),
    "Bi2Te3": ([4.386, 4.386, 30.497, 90.0, 90.0, 120.0],
               [("Bi1", (0.0, 0.0, 0.4001)), ("Te1", (0.0, 0.0, 0.0)), ("Te2", (0.0, 0.0, 0.7903))]),
}

faults = []


def fault(where, what):
    faults.append(f"{where}: {what}")


def run_engine(px2k, pcr, folder):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            os.remove(path)
    shutil.copy(pcr, os.path.join(folder, "files.pcr"))
    run = subprocess.run([px2k, "files"], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         timeout=300)
    if run.returncode != 0:
        sys.exit(f"{px2k} files ended with {run.returncode}:\n{run.stdout[-3000:]}\n{run.stderr[-2000:]}")


def op_set(ops):
    return {op.wrap().triplet() for op in ops}


def read_cif(gemmi, path):
    """The CIF document, or None with a fault when it does not parse."""
    try:
        return gemmi.cif.read_file(path)
    except Exception as e:  # a syntax error of the file
        fault(os.path.basename(path), f"not read as CIF: {e}")
        return None


def check_report(gemmi, path):
    where = os.path.basename(path)
    doc = read_cif(gemmi, path)
    if doc is None:
        return
    seen = set()
    for block in doc:
        if block.find_value("_cell_length_a") is None or not block.find_values("_atom_site_label"):
            continue
        small = gemmi.make_small_structure_from_block(block)
        name = gemmi.cif.as_string(block.find_value("_pd_phase_name") or "") or small.name
        phase = next((p for p in ATOMS_IN_CELL if p.lower() in (name + " " + block.name).lower()), None)
        if phase is None:
            fault(where, f"block data_{block.name} names no phase of the run ({name})")
            continue
        seen.add(phase)
        at = f"{where} data_{block.name}"
        sg = gemmi.find_spacegroup_by_name(small.spacegroup_hm)
        hall = block.find_value("_symmetry_space_group_name_Hall")
        listed = [gemmi.Op(gemmi.cif.as_string(t)) for t in block.find_values("_symmetry_equiv_pos_as_xyz")]
        if sg is None:
            fault(at, f"gemmi knows no group '{small.spacegroup_hm}'")
            continue
        ops = op_set(sg.operations())
        if hall is None or op_set(gemmi.symops_from_hall(gemmi.cif.as_string(hall))) != ops:
            fault(at, f"H-M name '{small.spacegroup_hm}' is not the group of the Hall symbol {hall}")
        if op_set(listed) != ops:
            fault(at, f"H-M name '{small.spacegroup_hm}' is not the group of the listed operators")
        in_cell = len(small.get_all_unit_cell_sites())
        if in_cell != ATOMS_IN_CELL[phase]:
            fault(at, f"{in_cell} atoms in the cell as read back (group '{small.spacegroup_hm}'), "
                      f"{ATOMS_IN_CELL[phase]} as the engine places them")
    for phase in ATOMS_IN_CELL:
        if phase not in seen:
            fault(where, f"no block of phase {phase} with atoms")


def check_profile(gemmi, path):
    read_cif(gemmi, path)


def check_distances(gemmi, path):
    where = os.path.basename(path)
    doc = read_cif(gemmi, path)
    if doc is None:
        return
    if len(doc) != 1:
        fault(where, f"blocks {[b.name for b in doc]}, expected one")
        return
    block = doc[0]
    sg = gemmi.find_spacegroup_by_name(gemmi.cif.as_string(block.find_value("_symmetry_space_group_name_H-M")))
    hall = block.find_value("_symmetry_space_group_name_Hall")
    if sg is None or hall is None or op_set(sg.operations()) != op_set(gemmi.symops_from_hall(gemmi.cif.as_string(hall))):
        fault(where, "the H-M name is not the group of the Hall symbol")
    for tag in ("_geom_bond_distance", "_geom_angle"):
        values = list(block.find_values(tag))
        if not values:
            fault(where, f"no {tag} values")
        for v in values:
            if math.isnan(gemmi.cif.as_number(v)) or ("(" in v and not v.endswith(")")):
                fault(where, f"{tag} value {v} is no whole number")
                break


def shelx_lines(path):
    with open(path) as f:
        return [line.rstrip("\n") for line in f]


def check_shelx_order(path):
    where = os.path.basename(path)
    lines = [l for l in shelx_lines(path) if l.strip()]
    keys = [l.split()[0].upper() for l in lines]
    if "HKLF" not in keys:
        fault(where, "no HKLF instruction")
        return
    if keys[-1] != "END" or keys[-2] != "HKLF":
        fault(where, f"HKLF is not the last instruction before END: {keys}")
    atoms = [k for k, l in zip(keys, lines) if k.startswith("SI")]
    if not atoms:
        fault(where, "no atom line")


def check_shelx_cctbx(path):
    from cctbx import xray  # present: main() has skipped the check without it
    where = os.path.basename(path)
    try:
        with open(path) as f:
            xs = xray.structure.from_shelx(file=f)
    except Exception as e:  # what the reader refuses
        fault(where, f"not read by cctbx: {e}")
        return
    labels = [s.label for s in xs.scatterers()]
    if [label.upper() for label in labels] != ["SI"]:
        fault(where, f"cctbx reads atoms {labels}, expected the one Si atom")
    if xs.expand_to_p1().scatterers().size() != ATOMS_IN_CELL["Si"]:
        fault(where, f"cctbx places {xs.expand_to_p1().scatterers().size()} atoms in the cell, "
                     f"expected {ATOMS_IN_CELL['Si']}")
    if xs.space_group().order_z() != 192:
        fault(where, f"cctbx builds the group {xs.space_group_info()} of {xs.space_group().order_z()} operators, "
                     "expected F d -3 m of 192")
    for name, got, expected in zip(CELL_TAGS, xs.unit_cell().parameters(), PHASES["Si"][0]):
        if not math.isclose(got, expected, abs_tol=1e-4):
            fault(where, f"cctbx reads {name} {got}, expected {expected}")


def check_cifs_pycifrw(CifFile, files):
    where = os.path.basename(files["files.cif"])
    doc = read_by_pycifrw(CifFile, files["files.cif"], fault)
    if doc is not None:
        for phase, (cell, atoms) in PHASES.items():
            if phase.lower() not in doc.keys():
                fault(where, f"PyCifRW finds no block data_{phase} among {list(doc.keys())}")
                continue
            block = doc[phase]
            at = f"{where} data_{phase}"
            for tag, expected in zip(CELL_TAGS, cell):
                if not math.isclose(cif_number(block[tag]), expected, abs_tol=1e-3):
                    fault(at, f"{tag} {block[tag]}, expected {expected}")
            labels = list(block["_atom_site_label"])
            if labels != [label for label, _ in atoms]:
                fault(at, f"labels {labels}, expected {[label for label, _ in atoms]}")
                continue
            for n, (label, xyz) in enumerate(atoms):
                for axis, expected in zip("xyz", xyz):
                    got = cif_number(block[f"_atom_site_fract_{axis}"][n])
                    if not math.isclose(got, expected, abs_tol=1e-4):
                        fault(f"{at} {label}", f"fract_{axis} {got}, expected {expected}")
    where = os.path.basename(files["files_prof.cif"])
    doc = read_by_pycifrw(CifFile, files["files_prof.cif"], fault)
    if doc is not None:
        if len(doc.keys()) != 1:
            fault(where, f"blocks {list(doc.keys())}, expected one")
        else:
            block = doc[list(doc.keys())[0]]
            points = block.get("_pd_proc_2theta_corrected")
            if not points:
                fault(where, "no _pd_proc_2theta_corrected values")
            else:
                for tag in ("_pd_proc_point_id", "_pd_proc_intensity_total", "_pd_calc_intensity_total",
                            "_pd_proc_intensity_bkg_calc"):
                    values = block.get(tag) or []
                    if len(values) != len(points):
                        fault(where, f"{len(values)} values of {tag} for {len(points)} points")
    where = os.path.basename(files["files_1_dis.cif"])
    doc = read_by_pycifrw(CifFile, files["files_1_dis.cif"], fault)
    if doc is not None:
        blocks = list(doc.keys())
        if len(blocks) != 1 or not doc[blocks[0]].get("_geom_bond_distance"):
            fault(where, f"blocks {blocks}, expected one with bond distances")


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    px2k, pcr, folder = (os.path.abspath(a) for a in sys.argv[1:4])
    reader = sys.argv[4] if len(sys.argv) == 5 else "gemmi"
    if reader not in ("gemmi", "cctbx", "pycifrw"):
        sys.exit(__doc__)
    if reader == "cctbx":
        try:
            import cctbx.xray  # noqa: F401
        except ImportError:
            print("cctbx is not installed here (scripts/install_deps.sh installs python3-cctbx): "
                  "the SHELX file was not read by cctbx")
            sys.exit(77)
    if reader == "pycifrw":
        try:
            import CifFile
        except ImportError:
            print("PyCifRW is not installed here (scripts/install_deps.sh installs python3-pycifrw): "
                  "the CIF files were not read by it")
            sys.exit(77)
    if reader == "gemmi":
        try:
            import gemmi
        except ImportError as missing:
            sys.exit(f"{missing}: the outside reader python3-gemmi is installed by scripts/install_deps.sh")

    run_engine(px2k, pcr, folder)
    files = {name: os.path.join(folder, name) for name in ("files.cif", "files_prof.cif", "files_1_dis.cif", "files.ins")}
    for name, path in files.items():
        if not os.path.exists(path):
            fault(name, "not written by the run")
    if faults:
        pass  # a file is missing: nothing more to read
    elif reader == "cctbx":
        check_shelx_cctbx(files["files.ins"])
    elif reader == "pycifrw":
        check_cifs_pycifrw(CifFile, files)
    else:
        check_report(gemmi, files["files.cif"])
        check_profile(gemmi, files["files_prof.cif"])
        check_distances(gemmi, files["files_1_dis.cif"])
        check_shelx_order(files["files.ins"])

    if faults:
        print(f"{len(faults)} differences between the engine's files and what the outside readers read:")
        for f in faults:
            print("  " + f)
        sys.exit(1)
    print("the engine's CIF and SHELX files read back by "
          + (f"gemmi {gemmi.__version__}" if reader == "gemmi" else reader) + " with the engine's structures")


if __name__ == "__main__":
    main()
