#!/usr/bin/env python3
"""Reference intensities of single-crystal calculations of vectors near the
fractions 1/2, 1/3, 1/4 and 0, for the table of the test of the kind of a
vector in engine/console/tests/test_console_end_to_end_magnetic_cif.cpp.

The structure is the one the user's guide documents for a magnetic phase: the
copy of an atom at the lattice translation L (centring translations included)
holds the moment m cos(2 pi (k.L + phi)), summed over the vectors the atom
takes (Vek 0 every vector, n or -n vector n; a vector and its opposite, given
both under a positive Nvk or added by a negative one, are one cosine). A Vek n
atom of a vector not equivalent to its opposite takes the Fourier component
of k alone (the guide: it scatters into the satellites of k and not into
those of -k). The kind of each vector is decided by the rule of the guide: a
component within 5e-6 of a fraction m/n (n = 1..4) stands for that fraction,
a vector of three such components is commensurate and stands for the point
of those fractions, and decisions are taken on that point.

The Fourier transform of the structure per nuclear cell is exact for
commensurate and incommensurate vectors alike:

    F(Q) = sum over the atoms of exp(2 pi i Q.x) sum over its cosines c of
           1/2 m exp(-2 pi i phi) S(Q - k_c)  +  1/2 m exp(+2 pi i phi) S(Q + k_c)

with S(g) = sum over the centring translations t of exp(2 pi i g.t) when g is
a whole vector and 0 otherwise. The intensity is

    I(Q) = (0.2696 f(s))^2 |F_perp(Q)|^2

with f the <j0> form factor of Fe3+ and s = |Q|/2 (Q in reciprocal angstroms
without 2 pi), as in scripts/generate_magnetic_vector_intensities.py.

Each reference row names the point by the keys (h, k, l, n) the engine lists
a satellite with (its progenitor and the vector of its list): the keys that
reach the same point by the rule, any one of which the .int holds. Run

    python3 scripts/generate_magnetic_vector_kind_intensities.py

and paste the rows.
"""
from fractions import Fraction

import numpy as np

from generate_magnetic_vector_intensities import CELL, form_factor

TOLERANCE = 5.0e-6
ATOMS = [  # label, position, real moment along the cell axes, magnetic phase
    ("Fe1", (0.1, 0.2, 0.3), (3.0, 1.0, 2.0), 0.1),
    ("Fe2", (0.6, 0.55, 0.85), (-1.0, 2.5, 0.5), 0.2),
]
CENTRINGS = {"P": [(0, 0, 0)], "I": [(0, 0, 0), (Fraction(1, 2),) * 3]}
PROGENITORS = [(0, 0, 0), (1, 0, 0), (-1, 0, 0), (0, 1, 1), (0, -1, -1), (2, 0, 0)]
FUNDAMENTALS = [(1, 0, 0), (0, 1, 1)]
# sin(theta)/lambda of the calculation's range, 5 to 60 degrees at 1.5406 A:
# the satellites of 000 are listed whatever their position.
S_MAX = np.sin(np.radians(30.0)) / 1.5406


def f32(text):
    return float(np.float32(float(text)))


def component_point(u):
    """The fraction a single-precision component stands for, or None."""
    for n in range(1, 5):
        m = round(u * n)
        if abs(u - m / n) <= TOLERANCE:
            return Fraction(int(m), n)
    return None


def point(k):
    """The commensurate point of k (three fractions), or None."""
    p = [component_point(u) for u in k]
    return None if any(c is None for c in p) else tuple(p)


def whole(g, lattice):
    if any(Fraction(c).denominator != 1 for c in g):
        return False
    return lattice == "P" or sum(int(c) for c in g) % 2 == 0


def equivalent(a, b, lattice):
    """a - b a reciprocal-lattice vector, by the rule."""
    pa, pb = point(a), point(b)
    if (pa is None) != (pb is None):
        return False
    if pa is not None:
        return whole([x - y for x, y in zip(pa, pb)], lattice)
    d = [x - y for x, y in zip(a, b)]
    if any(abs(x - round(x)) > 2 * TOLERANCE for x in d):
        return False
    return whole([round(x) for x in d], lattice)


def negated(k):
    return tuple(-x for x in k)


def stands_for(k):
    p = point(k)
    return tuple(float(c) for c in p) if p is not None else tuple(k)


class Case:
    def __init__(self, name, nvk, given, veks, lattice="P", refusal=None):
        self.name, self.nvk, self.lattice, self.refusal = name, nvk, lattice, refusal
        self.texts = given
        self.given = [tuple(f32(x) for x in k.split()) for k in given]
        self.veks = veks
        # The engine's list: the vectors given, then with a negative Nvk
        # their opposites.
        self.stored = self.given + ([negated(k) for k in self.given] if nvk < 0 else [])

    def cosines(self):
        """The cosines of the structure: one per vector given, a vector and
        its opposite given both under a positive Nvk being one."""
        out = []
        for i, k in enumerate(self.given):
            if self.nvk > 0 and any(equivalent(k, negated(c), self.lattice) for c in out[:i] if c is not None):
                out.append(None)
            else:
                out.append(k)
        return out

    def atom_terms(self, vek):
        """The cosines an atom takes, each with whether it scatters into the
        satellites of -k too (a real cosine) or into those of k alone."""
        if vek == 0:
            return [(k, True) for k in self.cosines() if k is not None]
        k = self.given[abs(vek) - 1]
        return [(k, vek < 0 or equivalent(k, negated(k), self.lattice))]

    def amplitude(self, Q):
        F = np.zeros(3, complex)
        for (_, x, m, phi), vek in zip(ATOMS, self.veks):
            x, m = np.array(x), np.array(m)
            for k, both in self.atom_terms(vek):
                for sign in ((-1, 1) if both else (-1,)):
                    # the term of exp(-sign 2 pi i (k.L + phi)) scatters at Q = -sign k + g
                    g = [q + sign * c for q, c in zip(Q, stands_for(k))]
                    g = [Fraction(round(c)) if abs(c - round(c)) < 1e-9 else c for c in g]
                    if not all(isinstance(c, Fraction) for c in g):
                        continue
                    lattice_sum = sum(np.exp(2j * np.pi * float(sum(gi * ti for gi, ti in zip(g, t))))
                                      for t in CENTRINGS[self.lattice])
                    F += 0.5 * m * np.exp(2j * np.pi * sign * phi) * lattice_sum * np.exp(2j * np.pi * np.dot(Q, x))
        return F

    def intensity(self, Q):
        F = self.amplitude(Q)
        q = np.array(Q) / CELL
        e = q / np.linalg.norm(q)
        perpendicular = F - e * np.dot(e, F)
        return (0.2696 * form_factor(q @ q / 4)) ** 2 * np.vdot(perpendicular, perpendicular).real

    def keys_of(self, p, n):
        """The keys (progenitor, vector) that reach the point p + k_n."""
        Q = [pi + c for pi, c in zip(p, stands_for(self.stored[n - 1]) if n else (0, 0, 0))]
        keys = []
        for m in range(0, len(self.stored) + 1):
            k = stands_for(self.stored[m - 1]) if m else (0.0, 0.0, 0.0)
            if m and n and not equivalent(self.stored[m - 1], self.stored[n - 1], self.lattice):
                continue
            if (m == 0) != (n == 0) and not equivalent(self.stored[max(m, n) - 1], (0.0, 0.0, 0.0), self.lattice):
                continue
            g = [q - c for q, c in zip(Q, k)]
            if all(abs(c - round(c)) < 1e-6 for c in g):
                h = tuple(int(round(c)) for c in g)
                if self.lattice == "P" or sum(h) % 2 == 0:
                    keys.append(h + (m,))
        return tuple(Q), keys

    def rows(self):
        seen, out = [], []
        lattice_vector = [equivalent(k, (0.0, 0.0, 0.0), self.lattice) for k in self.stored]
        for n in range(0, len(self.stored) + 1):
            if n and lattice_vector[n - 1]:
                continue
            for p in PROGENITORS if n else FUNDAMENTALS:
                if self.lattice == "I" and sum(p) % 2:
                    continue
                Q, keys = self.keys_of(p, n)
                if np.linalg.norm(np.array(Q) / CELL) / 2 > S_MAX:
                    continue
                if any(max(abs(a - b) for a, b in zip(Q, other)) < 1e-9 for other in seen):
                    continue
                seen.append(Q)
                out.append((Q, keys, self.intensity(Q)))
        return out

    def mcif_cells(self):
        """The cell the magnetic CIF is written on, or None when the guide
        says no file is written."""
        used = self.given
        cells = [1, 1, 1]
        for k in used:
            p = point(k)
            if p is None:
                return None
            cells = [int(np.lcm(c, Fraction(x).denominator)) for c, x in zip(cells, p)]
        if max(cells) > 4:
            return None
        if self.nvk > 0:
            for i, k in enumerate(self.given):
                if not equivalent(k, negated(k), self.lattice) and not any(
                        equivalent(c, negated(k), self.lattice) for c in self.given):
                    return None
        for vek in self.veks:
            if vek > 0 and not equivalent(self.given[vek - 1], negated(self.given[vek - 1]), self.lattice):
                return None
        return cells


def v(x, y, z):
    return "%12.7f%12.7f%12.7f" % (x, y, z)


HALF, THIRD, QUARTER = 0.5, 0.3333333, 0.25
CASES = [
    Case("Nvk -1, (1/2,0,0), Vek 1 and 1", -1, [v(HALF, 0, 0)], (1, 1)),
    Case("Nvk -2, (1/2,0,0) and (0,1/2,0), Vek 1 and 2", -2, [v(HALF, 0, 0), v(0, HALF, 0)], (1, 2)),
    Case("Nvk 1, 1e-7 from (1/2,0,0)", 1, [v(HALF + 1e-7, 0, 0)], (0, 0)),
    Case("Nvk 1, 1e-6 from (0,1/2,0), Vek 1 and -1", 1, [v(0, HALF + 1e-6, 0)], (1, -1)),
    Case("Nvk 1, 1e-5 from (1/2,0,0)", 1, [v(HALF + 1e-5, 0, 0)], (0, 0), refusal="put Nvk=-1!"),
    Case("Nvk -1, 1e-5 from (1/2,0,0)", -1, [v(HALF + 1e-5, 0, 0)], (0, 0)),
    Case("Nvk -1, 1e-4 from (0,0,1/2), Vek -1 and 0", -1, [v(0, 0, HALF - 1e-4)], (-1, 0)),
    Case("Nvk -1, 1e-6 from (1/3,0,0), Vek 0 and -1", -1, [v(THIRD + 1e-6, 0, 0)], (0, -1)),
    Case("Nvk -1, 2e-3 from (0,1/3,0)", -1, [v(0, THIRD + 2e-3, 0)], (0, 0)),
    Case("Nvk -1, 1e-3 from (1/4,0,0), Vek 1 and 0", -1, [v(QUARTER - 1e-3, 0, 0)], (1, 0)),
    Case("Nvk -1, 1e-7 from (0,0,1/4)", -1, [v(0, 0, QUARTER + 1e-7)], (0, 0)),
    Case("Nvk 1, 1e-7 from 0", 1, [v(1e-7, 0, 0)], (0, 0)),
    Case("Nvk -1, 1e-5 from 0", -1, [v(1e-5, 0, 0)], (0, 0)),
    Case("Nvk 2, 1e-6 from (1/3,0,0) with its opposite", 2, [v(THIRD + 1e-6, 0, 0), v(-THIRD - 1e-6, 0, 0)], (0, 0)),
    Case("Nvk 2, (1/3,0,0) and 1e-4 from (0,1/4,0)", 2, [v(THIRD, 0, 0), v(0, QUARTER + 1e-4, 0)], (0, 0),
         refusal="K1 is not equivalent to -K1 and the list holds no -K1"),
    Case("Nvk -2, (1/3,0,0) with its opposite", -2, [v(THIRD, 0, 0), v(-THIRD, 0, 0)], (0, 0),
         refusal="K2 is equivalent to -K1, which Nvk=-2 adds"),
    Case("Nvk 2, (1/2,0,0) twice", 2, [v(HALF, 0, 0), v(HALF + 1e-6, 0, 0)], (0, 0),
         refusal="K2 is equivalent to K1"),
    Case("Nvk -2, 2e-3 from (1/2,0,0) and (0,0,1/2), Vek -1 and 2", -2, [v(HALF + 2e-3, 0, 0), v(0, 0, HALF)],
         (-1, 2)),
    Case("Nvk 2, (1/2,0,0) and 1e-7 from (0,0,1/2), Vek 1 and 0", 2, [v(HALF, 0, 0), v(0, 0, HALF + 1e-7)], (1, 0)),
    Case("I, Nvk 1, (1,0,0)", 1, [v(1, 0, 0)], (0, 0), lattice="I"),
    Case("I, Nvk -1, 1e-3 from (1,0,0)", -1, [v(1.001, 0, 0)], (0, 0), lattice="I"),
]


def main():
    for c in CASES:
        texts = ", ".join('"%s"' % t for t in c.texts)
        head = '      {"%s", %d, {%s}, {%d, %d}, \'%s\', ' % (c.name, c.nvk, texts, c.veks[0], c.veks[1], c.lattice)
        if c.refusal:
            print(head + '"%s", {}, {}},' % c.refusal)
            continue
        cells = c.mcif_cells()
        rows = []
        for Q, keys, intensity in c.rows():
            key_text = ", ".join("{%d, %d, %d, %d}" % k for k in keys)
            rows.append("{{%.7f, %.7f, %.7f}, {%s}, %.6f}" % (*Q, key_text, intensity))
        cell_text = "{%d, %d, %d}" % tuple(cells) if cells else "{}"
        print(head + '"", ' + cell_text + ',\n       {' + ",\n        ".join(rows) + '}},')


if __name__ == "__main__":
    main()
