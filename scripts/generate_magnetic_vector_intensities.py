#!/usr/bin/env python3
"""Reference magnetic intensities of small structures of propagation vectors.

Each structure is the one the user's guide documents for a magnetic phase:
the copy of an atom in the nuclear cell at lattice translation L holds the
moment m cos(2 pi (k.L + phi)), summed over the vectors the atom takes (Vek 0
every given vector, n or -n vector n; a negative Nvk gives the vectors once,
their opposites being added by the engine). The structure is built site by
site over its magnetic cell, and at each scattering vector Q the magnetic
intensity per nuclear cell is

    I(Q) = (0.2696 f(s))^2 |M_perp(Q)|^2,
    M(Q) = (1 / cells) sum over the sites of m exp(2 pi i Q.X),

with f the <j0> form factor of Fe3+ (International Tables for
Crystallography, Vol. C, table 4.4.5.2: A 0.3972, a 13.2442, B 0.6295,
b 4.9034, C -0.0314, c 0.3496, D 0.0044) at s = sin(theta)/lambda = |Q|/2
(Q in reciprocal angstroms without 2 pi) on an orthorhombic cell.

The output is the table of cases of the test of every number of vectors in
engine/console/tests/test_console_end_to_end_magnetic_cif.cpp: run
    python3 scripts/generate_magnetic_vector_intensities.py
and paste the rows.
"""
import itertools

import numpy as np

CELL = np.array([4.2, 4.6, 3.8])
J0 = (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044)
ATOMS = [  # label, position, real moment along the cell axes, magnetic phase
    ("Fe1", (0.1, 0.2, 0.3), (3.0, 1.0, 2.0), 0.1),
    ("Fe2", (0.6, 0.55, 0.85), (-1.0, 2.5, 0.5), 0.2),
]
HALF, THIRD, QUARTER = 0.5, 0.3333333, 0.25
# name, Nvk of the control file, the vectors it gives, the vectors of the
# structure (those given once), Vek of each atom, multiples of the magnetic
# cell.
CASES = [
    ("Nvk 1, k = (1/2,0,0)", 1, [(HALF, 0, 0)], None, (0, 0), (2, 1, 1)),
    ("Nvk 2, (1/2,0,0) and (0,1/2,0)", 2, [(HALF, 0, 0), (0, HALF, 0)], None, (0, 0), (2, 2, 1)),
    ("Nvk 3, (1/2,0,0), (0,1/2,0), (0,0,1/2)", 3, [(HALF, 0, 0), (0, HALF, 0), (0, 0, HALF)], None, (0, 0),
     (2, 2, 2)),
    ("Nvk -1, k = (1/3,0,0)", -1, [(THIRD, 0, 0)], None, (0, 0), (3, 1, 1)),
    ("Nvk -2, (1/3,0,0) and (0,1/4,0)", -2, [(THIRD, 0, 0), (0, QUARTER, 0)], None, (0, 0), (3, 4, 1)),
    ("Nvk -3, (1/3,0,0), (0,1/4,0), (0,0,1/2)", -3, [(THIRD, 0, 0), (0, QUARTER, 0), (0, 0, HALF)], None, (0, 0),
     (3, 4, 2)),
    ("Nvk 2, (1/3,0,0) with its opposite", 2, [(THIRD, 0, 0), (-THIRD, 0, 0)], [(THIRD, 0, 0)], (0, 0), (3, 1, 1)),
    ("Nvk -2, Vek -1 and -2", -2, [(THIRD, 0, 0), (0, QUARTER, 0)], None, (-1, -2), (3, 4, 1)),
]


def form_factor(s2):
    a1, b1, a2, b2, a3, b3, c = J0
    return a1 * np.exp(-b1 * s2) + a2 * np.exp(-b2 * s2) + a3 * np.exp(-b3 * s2) + c


def sites(vectors, veks, cells):
    out = []
    for L in itertools.product(*(range(n) for n in cells)):
        L = np.array(L, float)
        for (_, x, m, phi), vek in zip(ATOMS, veks):
            taken = vectors if vek == 0 else [vectors[abs(vek) - 1]]
            moment = sum(np.array(m) * np.cos(2 * np.pi * (np.array(k) @ L + phi)) for k in taken)
            out.append((np.array(x) + L, moment))
    return out


def intensity(structure, cells, Q):
    Q = np.array(Q, float)
    M = sum(m * np.exp(2j * np.pi * Q @ X) for X, m in structure) / np.prod(cells)
    q = Q / CELL
    e = q / np.linalg.norm(q)
    perpendicular = M - e * (e @ M)
    return (0.2696 * form_factor(q @ q / 4)) ** 2 * np.vdot(perpendicular, perpendicular).real


def scattering_vectors(vectors):
    found = []
    for k in vectors:
        for sign in (1, -1):
            for h in ((0, 0, 0), (1, 0, 0), (0, 1, 1)):
                Q = tuple(hi + sign * ki for hi, ki in zip(h, k))
                if all(max(abs(a - b) for a, b in zip(Q, other)) > 1e-6 for other in found):
                    found.append(Q)
    return found


def vector_text(k):
    return "".join("%12.7f" % c for c in k)


def main():
    for name, nvk, given, structure_vectors, veks, cells in CASES:
        vectors = structure_vectors or given
        structure = sites(vectors, veks, cells)
        rows = ",\n       ".join("{{%.7f, %.7f, %.7f}, %.6f}" % (*Q, intensity(structure, cells, Q))
                                 for Q in scattering_vectors(vectors))
        texts = ", ".join('"%s"' % vector_text(k) for k in given)
        print('      {"%s", %d, {%s}, {%d, %d}, {%d, %d, %d},\n       {%s}},' % (name, nvk, texts, *veks, *cells, rows))


if __name__ == "__main__":
    main()
