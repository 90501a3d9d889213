"""Reads the files our writers produce with general-purpose outside readers
and compares their content with the structure they were written from.

    /usr/bin/python3 check_outputs.py <writer program> <structure.cif> <folder> [pycifrw]

The writer program reads the structure CIF with our reader and writes the
CIF forms, a powder profile CIF, a PDB file and a VTK structured grid into
the folder. The truth for the structure is the outside reader's own reading
of the same source CIF; the truth for the grid is expected.json together
with the outside reader's orthogonalisation of the cell.

The readers are Debian's python3-gemmi (CIF syntax, small structures, PDB)
and python3-vtk9 (VTK XML structured grids). A missing reader is a failure,
never a skip. With the argument pycifrw the CIF files are read instead by a
second reader, PyCifRW (python3-pycifrw), and compared with its reading of
the source CIF: cell, labels and fractional coordinates; without PyCifRW
that check exits with 77 (a skip) and says so.
"""

import json
import math
import os
import subprocess
import sys

from pycifrw_reading import CELL_TAGS, cif_number, read_by_pycifrw

try:
    import gemmi
    from vtkmodules.vtkCommonCore import vtkCommand
    from vtkmodules.vtkIOXML import vtkXMLStructuredGridReader
    missing_reader = None
except ImportError as missing:
    missing_reader = missing

# Tolerances follow the precision of what is written: fractional
# coordinates and U values carry at least four decimals, cell lengths four,
# angles and PDB Cartesian coordinates three.
TOL_FRACT = 1e-4
TOL_U = 1e-4
TOL_OCC = 1e-4
TOL_LENGTH = 1e-4
TOL_ANGLE = 1e-3
TOL_PDB_CART = 1.5e-3
TOL_GRID = 1e-4

FILES_WRITTEN = ["form_kind0.cif", "form_kind1.cif", "form_kind2.cif", "profile.cif", "structure.pdb",
                 "grid.vts", "expected.json"]

faults = []


def fault(where, what):
    faults.append(f"{where}: {what}")


def near(where, what, got, expected, tol):
    if not math.isclose(got, expected, rel_tol=0.0, abs_tol=tol):
        fault(where, f"{what} is {got}, expected {expected}")


def cell_params(cell):
    return [cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma]


def compare_cells(where, got, expected):
    for name, g, e, tol in zip(("a", "b", "c", "alpha", "beta", "gamma"), cell_params(got),
                               cell_params(expected), [TOL_LENGTH] * 3 + [TOL_ANGLE] * 3):
        near(where, f"cell {name}", g, e, tol)


def op_set(ops):
    """Operators as canonical triplets, translations brought into [0, 1)."""
    return {op.wrap().triplet() for op in ops}


def group_ops(symbol):
    sg = gemmi.find_spacegroup_by_name(symbol)
    return None if sg is None else sg.operations()


def read_truth(source):
    """The source structure as the outside reader sees it: the first data
    block that holds atoms."""
    doc = gemmi.cif.read_file(source)
    for block in doc:
        if block.find_value("_cell_length_a") is not None:
            small = gemmi.make_small_structure_from_block(block)
            ops = group_ops(small.spacegroup_hm)
            if ops is None:
                sys.exit(f"{source}: the outside reader knows no group '{small.spacegroup_hm}'")
            return small, ops
    sys.exit(f"{source}: no data block with a cell")


def check_structure_cif(path, truth, truth_ops, block_name, atoms_in_cell):
    where = os.path.basename(path)
    try:
        doc = gemmi.cif.read_file(path)
    except Exception as e:  # a syntax error of the file
        fault(where, f"not read as CIF: {e}")
        return
    block = doc.find_block(block_name)
    if block is None:
        fault(where, f"no block data_{block_name} among {[b.name for b in doc]}")
        return
    small = gemmi.make_small_structure_from_block(block)
    compare_cells(where, small.cell, truth.cell)
    volume = block.find_value("_cell_volume")
    if volume is None:
        fault(where, "no _cell_volume")
    else:
        near(where, "_cell_volume", gemmi.cif.as_number(volume), truth.cell.volume, 1e-3)

    # The group three ways: by its H-M symbol, by its Hall symbol and by the
    # listed operators; each must give the operators of the source's group.
    expected_ops = op_set(truth_ops)
    ops = group_ops(small.spacegroup_hm)
    if ops is None or op_set(ops) != expected_ops:
        fault(where, f"H-M symbol '{small.spacegroup_hm}' does not name the source's group")
    hall = block.find_value("_symmetry_space_group_name_Hall")
    try:
        if hall is None or op_set(gemmi.symops_from_hall(gemmi.cif.as_string(hall))) != expected_ops:
            fault(where, f"Hall symbol {hall} does not give the source's group")
    except (RuntimeError, ValueError) as e:
        fault(where, f"Hall symbol {hall} not understood: {e}")
    listed = [gemmi.cif.as_string(t) for t in block.find_values("_symmetry_equiv_pos_as_xyz")]
    try:
        listed_ops = [gemmi.Op(t) for t in listed]
        if len(listed_ops) != len(truth_ops) or op_set(listed_ops) != expected_ops:
            fault(where, f"operators {listed} are not those of the group")
    except (RuntimeError, ValueError) as e:
        fault(where, f"operator not understood: {e}")

    # The structure the outside reader builds from the file: as many atoms in
    # the cell as our library places there (a name that gives another origin
    # or other axes puts more or fewer).
    in_cell = len(small.get_all_unit_cell_sites())
    if in_cell != atoms_in_cell:
        fault(where, f"{in_cell} atoms in the cell as read back, {atoms_in_cell} as we place them")

    if [s.label for s in small.sites] != [s.label for s in truth.sites]:
        fault(where, f"labels {[s.label for s in small.sites]}, expected {[s.label for s in truth.sites]}")
        return
    for got, exp in zip(small.sites, truth.sites):
        at = f"{where} {exp.label}"
        if got.type_symbol != exp.type_symbol:
            fault(at, f"type symbol '{got.type_symbol}', expected '{exp.type_symbol}'")
        for axis, g, e in zip("xyz", got.fract.tolist(), exp.fract.tolist()):
            near(at, f"fract_{axis}", g, e, TOL_FRACT)
        near(at, "occupancy", got.occ, exp.occ, TOL_OCC)
        exp_aniso = exp.aniso.nonzero()
        if got.aniso.nonzero() != exp_aniso:
            fault(at, "anisotropic U present in one file and not in the other")
            continue
        if exp_aniso:
            for name in ("u11", "u22", "u33", "u12", "u13", "u23"):
                near(at, name.upper(), getattr(got.aniso, name), getattr(exp.aniso, name), TOL_U)
            # The equivalent isotropic U is a third of the trace of the
            # Cartesian tensor.
            near(at, "U_iso_or_equiv", got.u_iso, truth.cell.calculate_u_eq(exp.aniso), TOL_U)
        else:
            near(at, "U_iso_or_equiv", got.u_iso, exp.u_iso, TOL_U)


def check_profile_cif(path):
    where = os.path.basename(path)
    try:
        doc = gemmi.cif.read_file(path)
    except Exception as e:
        fault(where, f"not read as CIF: {e}")
        return
    block = doc.find_block("profile")
    if block is None or len(doc) != 1:
        fault(where, f"blocks {[b.name for b in doc]}, expected data_profile alone")
        return
    block_id = block.find_value("_pd_block_id")
    if block_id is None or gemmi.cif.as_int(block_id) != 3:
        fault(where, f"_pd_block_id {block_id}, expected 3")
    tags = ["_pd_proc_point_id", "_pd_proc_2theta_corrected", "_pd_proc_energy_incident",
            "_pd_proc_d_spacing", "_pd_proc_intensity_net", "_pd_calc_intensity_net",
            "_pd_proc_ls_weight"]
    table = block.find(tags)
    if len(table) != 1 or any(not gemmi.cif.is_null(v) for v in table[0]):
        fault(where, f"profile loop holds {len(table)} rows, expected one row of '?'")


def check_pdb(path, truth, truth_ops):
    where = os.path.basename(path)
    try:
        st = gemmi.read_structure(path)
    except Exception as e:
        fault(where, f"not read as PDB: {e}")
        return
    compare_cells(where, st.cell, truth.cell)
    ops = group_ops(st.spacegroup_hm)
    if ops is None or op_set(ops) != op_set(truth_ops):
        fault(where, f"CRYST1 group '{st.spacegroup_hm}' is not the source's group")

    # The SCALE records must be a fractionalisation of the CRYST1 cell: the
    # Cartesian axes they imply have the cell's lengths and angles.
    orth = st.cell.frac.mat.inverse().tolist()
    metric = [[sum(orth[k][i] * orth[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    expected_metric = truth.cell.metric_tensor()
    g = [expected_metric.u11, expected_metric.u22, expected_metric.u33,
         expected_metric.u12, expected_metric.u13, expected_metric.u23]
    for (i, j), e in zip(((0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)), g):
        near(where, f"metric G{i + 1}{j + 1} of the SCALE matrix", metric[i][j], e, 1e-4 * max(1.0, abs(e)))

    # Every atom of the source at each of its distinct positions in the cell,
    # atom by atom.
    expected = []
    for site in truth.sites:
        images = []
        for op in truth_ops:
            f = gemmi.Fractional(*op.apply_to_xyz(site.fract.tolist())).wrap_to_unit()
            if not any(sum(abs(a - b) for a, b in zip(f.tolist(), q.tolist())) < 1e-4 for q in images):
                images.append(f)
        expected += [(site, f) for f in images]
    atoms = list(st[0].all()) if len(st) else []
    if len(atoms) != len(expected):
        fault(where, f"{len(atoms)} atoms, expected {len(expected)}")
        return

    def distance(got_fract, f):
        # Same position up to a lattice translation, compared in angstrom.
        diff = gemmi.Fractional(*[g_ - e_ - round(g_ - e_) for g_, e_ in zip(got_fract.tolist(), f.tolist())])
        return truth.cell.orthogonalize(diff).length()

    # The atoms of a site in whatever order the operators give them: each
    # expected position matched with the written atom nearest to it.
    written = [(cra.atom, st.cell.fractionalize(cra.atom.pos)) for cra in atoms]
    for n, (site, f) in enumerate(expected, start=1):
        atom, got_fract = min(written, key=lambda w: distance(w[1], f))
        written.remove((atom, got_fract))
        at = f"{where} atom {n}"
        element = site.element.name
        if atom.element.name != element:
            fault(at, f"element {atom.element.name}, expected {element}")
        if distance(got_fract, f) > TOL_PDB_CART:
            fault(at, f"at fractional {got_fract.tolist()}, expected {f.tolist()}")
        # The source's occupancy and isotropic (or equivalent) displacement,
        # to the two decimals of the records.
        near(at, "occupancy", atom.occ, site.occ, 0.006)
        near(at, "B", atom.b_iso, 8 * math.pi ** 2 * site.u_iso, 0.006)


def check_vts(path, grid, truth):
    where = os.path.basename(path)
    errors = []
    reader = vtkXMLStructuredGridReader()
    reader.AddObserver(vtkCommand.ErrorEvent, lambda obj, event: errors.append(event))
    reader.SetFileName(path)
    reader.Update()
    data = reader.GetOutput()
    if errors or reader.GetErrorCode() != 0 or data is None:
        fault(where, "not read as a VTK structured grid")
        return
    n = grid["n"]
    if list(data.GetDimensions()) != n:
        fault(where, f"dimensions {data.GetDimensions()}, expected {n}")
        return
    npts = n[0] * n[1] * n[2]
    if data.GetNumberOfPoints() != npts:
        fault(where, f"{data.GetNumberOfPoints()} points, expected {npts}")
        return
    scalars = data.GetPointData().GetScalars()
    if scalars is None or scalars.GetName() != "density":
        fault(where, "no point scalars named 'density'")
        return
    if scalars.GetNumberOfTuples() != npts:
        fault(where, f"{scalars.GetNumberOfTuples()} values, expected {npts}")
        return
    start, end = grid["start"], grid["end"]
    step = [(e - s) / m for s, e, m in zip(start, end, n)]
    bad_points = bad_values = 0
    p = 0
    for k in range(n[2]):
        for j in range(n[1]):
            for i in range(n[0]):
                f = gemmi.Fractional(start[0] + i * step[0], start[1] + j * step[1], start[2] + k * step[2])
                expected = truth.cell.orthogonalize(f).tolist()
                got = data.GetPoint(p)
                if any(abs(g - e) > TOL_GRID * max(1.0, abs(e)) for g, e in zip(got, expected)):
                    if bad_points == 0:
                        fault(where, f"point {i + 1},{j + 1},{k + 1} at {got}, expected {expected}")
                    bad_points += 1
                if scalars.GetValue(p) != grid["values"][p]:
                    if bad_values == 0:
                        fault(where, f"value {i + 1},{j + 1},{k + 1} is {scalars.GetValue(p)}, "
                                     f"expected {grid['values'][p]}")
                    bad_values += 1
                p += 1
    if bad_points > 1 or bad_values > 1:
        fault(where, f"{bad_points} points and {bad_values} values differ in all")


def pycifrw_structure(block):
    """Cell, atom labels and fractional coordinates of a data block."""
    cell = [cif_number(block[tag]) for tag in CELL_TAGS]
    labels = list(block["_atom_site_label"])
    fract = list(zip(*[[cif_number(v) for v in block[f"_atom_site_fract_{axis}"]] for axis in "xyz"]))
    return cell, labels, fract


def check_by_pycifrw(CifFile, folder, source, block_name):
    truth_doc = read_by_pycifrw(CifFile, source, fault)
    if truth_doc is None:
        return
    truth_blocks = [truth_doc[name] for name in truth_doc.keys() if "_cell_length_a" in truth_doc[name]]
    if not truth_blocks:
        sys.exit(f"{source}: no data block with a cell for PyCifRW")
    cell, labels, fract = pycifrw_structure(truth_blocks[0])
    for kind in (0, 1, 2):
        path = os.path.join(folder, f"form_kind{kind}.cif")
        where = os.path.basename(path)
        doc = read_by_pycifrw(CifFile, path, fault)
        if doc is None:
            continue
        if block_name.lower() not in doc.keys():
            fault(where, f"PyCifRW finds no block data_{block_name} among {list(doc.keys())}")
            continue
        got_cell, got_labels, got_fract = pycifrw_structure(doc[block_name])
        for name, g, e, tol in zip(CELL_TAGS, got_cell, cell, [TOL_LENGTH] * 3 + [TOL_ANGLE] * 3):
            near(where, name, g, e, tol)
        if got_labels != labels:
            fault(where, f"PyCifRW reads labels {got_labels}, expected {labels}")
            continue
        for label, g, e in zip(labels, got_fract, fract):
            for axis, gv, ev in zip("xyz", g, e):
                near(f"{where} {label}", f"fract_{axis}", gv, ev, TOL_FRACT)
    doc = read_by_pycifrw(CifFile, os.path.join(folder, "profile.cif"), fault)
    if doc is not None and list(doc.keys()) != ["profile"]:
        fault("profile.cif", f"PyCifRW reads blocks {list(doc.keys())}, expected data_profile alone")


def main():
    if len(sys.argv) not in (4, 5) or (len(sys.argv) == 5 and sys.argv[4] != "pycifrw"):
        sys.exit(__doc__)
    writer, source, folder = sys.argv[1:4]
    with_pycifrw = len(sys.argv) == 5
    if with_pycifrw:
        try:
            import CifFile
        except ImportError:
            print("PyCifRW is not installed here (scripts/install_deps.sh installs python3-pycifrw): "
                  "the CIF files were not read by it")
            sys.exit(77)
    elif missing_reader is not None:
        sys.exit(f"{missing_reader}: the outside readers python3-gemmi and python3-vtk9 are installed by "
                 "scripts/install_deps.sh")
    os.makedirs(folder, exist_ok=True)
    for name in FILES_WRITTEN:  # no file of an earlier run may stand in for a missing one
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    run = subprocess.run([writer, source, folder], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{writer} failed ({run.returncode}): {run.stderr.strip()}")
    with open(os.path.join(folder, "expected.json")) as f:
        expected = json.load(f)

    if with_pycifrw:
        check_by_pycifrw(CifFile, folder, source, expected["block"])
        if faults:
            print(f"{len(faults)} differences between our CIF files and what PyCifRW reads:")
            for f in faults:
                print("  " + f)
            sys.exit(1)
        print("CIF files read back by PyCifRW with the same cell, labels and coordinates")
        return

    truth, truth_ops = read_truth(source)
    for kind in (0, 1, 2):
        check_structure_cif(os.path.join(folder, f"form_kind{kind}.cif"), truth, truth_ops, expected["block"],
                            expected["atoms_in_cell"])
    truth_in_cell = len(truth.get_all_unit_cell_sites())
    if expected["atoms_in_cell"] != truth_in_cell:
        fault(os.path.basename(source), f"our library places {expected['atoms_in_cell']} atoms in the cell, "
                                        f"the outside reader {truth_in_cell}")
    check_profile_cif(os.path.join(folder, "profile.cif"))
    check_pdb(os.path.join(folder, "structure.pdb"), truth, truth_ops)
    check_vts(os.path.join(folder, "grid.vts"), expected["grid"], truth)

    if faults:
        print(f"{len(faults)} differences between our files and what the outside readers read:")
        for f in faults:
            print("  " + f)
        sys.exit(1)
    print(f"CIF, PDB and VTK files read back by gemmi {gemmi.__version__} and VTK with the same content")


if __name__ == "__main__":
    main()
