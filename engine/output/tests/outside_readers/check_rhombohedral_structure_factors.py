"""Compares the structure factors the engine calculates on rhombohedral
axes with those of cctbx (python3-cctbx), an outside program:

    /usr/bin/python3 check_rhombohedral_structure_factors.py <px2k> <folder>

For each of the seven rhombohedral groups, set on rhombohedral axes (":R")
and on hexagonal axes, and for X-rays and neutrons, a calculation run (Cry 4) of a crystal of three
atoms (Fe on the three-fold axis, O on a general position, a half-occupied
Ni at the origin) writes |F|^2 of every reflection to <code>.int; cctbx
calculates |F|^2 of the same reflections by direct summation over the same
atoms, with the X-ray form factors and dispersion terms the engine lists
(its coefficient lines) and the neutron scattering lengths of its own table.
Every reflection must agree to 2e-4 of |F|^2. The occupancy column of the
control file is the site multiplicity over the general one times the
occupancy, which cctbx takes as such. Without cctbx the check exits with 77
(a skip) and says so.
"""

import math
import os
import subprocess
import sys

try:
    from cctbx import adptbx, crystal, miller, xray
    from cctbx import eltbx  # noqa: F401
    from cctbx.eltbx import xray_scattering
    from cctbx.array_family import flex
except ImportError:
    print("cctbx (python3-cctbx) is not installed: the check is skipped")
    sys.exit(77)

GROUPS = ["R 3", "R -3", "R 3 2", "R 3 m", "R 3 c", "R -3 m", "R -3 c"]
A, ALPHA = 5.3, 56.5
# label, type, site, B, occupancy column
ATOMS = [("Fe", "FE", (0.1, 0.1, 0.1), 0.4, 0.25), ("O", "O", (0.31, 0.07, 0.22), 0.6, 1.0),
         ("Ni", "NI", (0.0, 0.0, 0.0), 0.3, 0.5)]
# Coherent scattering lengths (fm) of the engine's table (Sears).
NEUTRON = {"Fe": 9.45, "O": 5.803, "Ni": 10.3}

PCR = """COMM Rhombohedral crystal {symbol}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   5   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
    1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    70.0000   0.000   0.000
      0    !Number of refined parameters
Rhombohedral crystal
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
{symbol}                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
{atoms}!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   0
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
{cell}
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat
  1.2000  0  0  0.0  0.0  0
"""


def hexagonal_site(x):
    """The obverse hexagonal coordinates of a point on rhombohedral axes."""
    return ((2 * x[0] - x[1] - x[2]) / 3.0, (x[0] + x[1] - 2 * x[2]) / 3.0, (x[0] + x[1] + x[2]) / 3.0)


def hexagonal_cell():
    a = 2.0 * A * math.sin(math.radians(ALPHA) / 2.0)
    c = A * math.sqrt(3.0 * (1.0 + 2.0 * math.cos(math.radians(ALPHA))))
    return (a, a, c, 90.0, 90.0, 120.0)


def setting(group, rhombohedral):
    """Symbol, cell and atoms of the crystal on rhombohedral or hexagonal axes."""
    if rhombohedral:
        return group + " :R", (A, A, A, ALPHA, ALPHA, ALPHA), ATOMS
    atoms = [(label, kind, hexagonal_site(x), b, occ) for label, kind, x, b, occ in ATOMS]
    return group, hexagonal_cell(), atoms


def control_file(symbol, job, cell, atom_list):
    atoms = ""
    for label, kind, x, b, occ in atom_list:
        atoms += "%-6s %-6s %8.5f %8.5f %8.5f %8.5f %8.5f   0   0   0    0\n" % (label, kind, x[0], x[1], x[2], b, occ)
        atoms += "                0.00     0.00     0.00     0.00      0.00\n"
    return PCR.format(symbol=symbol, job=job, atoms=atoms, cell="".join("%11.6f" % v for v in cell))


def engine_intensities(path):
    values = {}
    with open(path) as f:
        lines = f.read().splitlines()
    for line in lines[5:]:
        hkl = (int(line[0:4]), int(line[4:8]), int(line[8:12]))
        values[hkl] = float(line[12:25])
    return values


def xray_coefficients(listing):
    """The engine's form factor of each species: a1 b1 .. a4 b4 c, f', f''."""
    coefficients = {}
    with open(listing) as f:
        for line in f:
            words = line.split()
            if len(words) == 14 and words[0] in ("FE", "O", "NI"):
                try:
                    v = [float(w) for w in words[1:]]
                except ValueError:
                    continue
                coefficients[words[0]] = (v[0:8:2], v[1:8:2], v[8], v[11], v[12])
    return coefficients


def cctbx_intensities(symbol, cell, atom_list, job, listing, indices):
    symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    # Sites are special only where they are (cctbx would otherwise move a
    # site within 0.5 A of an image onto the element of symmetry).
    special = crystal.special_position_settings(symmetry, min_distance_sym_equiv=0.01)
    group = symmetry.space_group()
    coefficients = xray_coefficients(listing) if job == 0 else None
    scatterers = flex.xray_scatterer()
    for label, kind, x, b, occ in atom_list:
        site_symmetry = special.site_symmetry(x)
        occupancy = occ * group.order_z() / site_symmetry.multiplicity()
        s = xray.scatterer(label=label, site=x, u=adptbx.b_as_u(b), occupancy=occupancy, scattering_type=label)
        if coefficients is not None:
            s.fp, s.fdp = coefficients[kind][3], coefficients[kind][4]
        scatterers.append(s)
    structure = xray.structure(special_position_settings=special, scatterers=scatterers)
    if coefficients is not None:
        custom = {label: xray_scattering.gaussian(list(coefficients[kind][0]), list(coefficients[kind][1]),
                                                  coefficients[kind][2]) for label, kind, _, _, _ in ATOMS}
    else:
        custom = {label: xray_scattering.gaussian(NEUTRON[label] / 10.0) for label, _, _, _, _ in ATOMS}
    structure.scattering_type_registry(custom_dict=custom)
    millers = miller.set(symmetry, flex.miller_index(indices), anomalous_flag=True)
    f = millers.structure_factors_from_scatterers(structure, algorithm="direct").f_calc()
    return {h: abs(v) ** 2 for h, v in zip(f.indices(), f.data())}


def main():
    px2k, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    failures = 0
    compared = 0
    for group, rhombohedral, job in [(g, r, j) for g in GROUPS for r in (True, False) for j in (0, 1)]:
        symbol, cell, atom_list = setting(group, rhombohedral)
        code = "%s%d" % ("rh" if rhombohedral else "hx", job)
        with open(os.path.join(folder, code + ".pcr"), "w") as f:
            f.write(control_file(symbol, job, cell, atom_list))
        run = subprocess.run([px2k, code], cwd=folder, capture_output=True, text=True)
        if run.returncode != 0:
            print("px2k failed on", symbol, job, run.stdout[-2000:])
            return 1
        engine = engine_intensities(os.path.join(folder, code + ".int"))
        outside = cctbx_intensities(symbol, cell, atom_list, job, os.path.join(folder, code + ".out"), list(engine))
        for h, f2 in engine.items():
            compared += 1
            if abs(f2 - outside[h]) > 2.0e-4 * outside[h] + 5.0e-4:
                failures += 1
                print("%s %s %s: engine %.4f, cctbx %.4f" % (symbol, "X-rays" if job == 0 else "neutrons", h, f2,
                                                            outside[h]))
    print("%d reflections compared, %d differ" % (compared, failures))
    return 1 if failures or compared < 100 else 0


if __name__ == "__main__":
    sys.exit(main())
