#!/usr/bin/python3
"""Writes tools/symmetry_calculator/tests/data/groups_and_settings.txt: for a
table of groups (given as the calculator's user types them) and settings,
the identification of the group and its operators in that setting, as a
second implementation gives them. They are the independent truth of the
calculator's tests.

The groups come from the Debian package python3-gemmi (run with
/usr/bin/python3), used only as a data source: the build and the tests read
the written file. The change of setting is made here by hand with exact
fractions: for the setting "a',b',c';p" (the new axes as rows of M, S = M^T
with the new axes as columns, p the new origin in old coordinates) each
operator (R, t) becomes (S^-1 R S, S^-1 (t + R p - p)). Every operator of
the cell is taken with the old cell's lattice translations that the new cell
holds, and is written once modulo whole translations of the new cell.

Each line, fields separated by " | ": the calculator's input; the setting
text; group number; Hall symbol; Laue class; point group; crystal system;
centric (1/0); inversion at the origin (1/0); operators of the new cell;
lattice points of the new cell; the operators, ";"-separated, each as the
nine rotation elements and, after "|", the three translation components
reduced into [0, 1), all as exact fractions.
"""
import itertools
import pathlib
from fractions import Fraction

import gemmi

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / 'tools' / 'symmetry_calculator' / 'tests' / 'data' / 'groups_and_settings.txt'

# (what the user types, the name the second implementation knows the
# setting by, the setting text as the calculator's setting field takes it)
CASES = [
    ('P 21/c', 'P 1 21/c 1', 'a,b,c;0,0,0'),
    ('14', 'P 1 21/c 1', 'a,b,c;0,0,0'),
    ('-P 2ybc', 'P 1 21/c 1', 'a,b,c;0,0,0'),
    ('P 21 21 21', 'P 21 21 21', 'a,b,c;0,0,0'),
    ('P -1', 'P -1', 'a,b,c;0,0,0'),
    ('C 2/c', 'C 1 2/c 1', 'a,b,c;0,0,0'),
    ('P 42/n b c', 'P 42/n b c:2', 'a,b,c;0,0,0'),
    ('I 41/a m d', 'I 41/a m d:2', 'a,b,c;0,0,0'),
    ('R -3 m', 'R -3 m:H', 'a,b,c;0,0,0'),
    ('P 63/m m c', 'P 63/m m c', 'a,b,c;0,0,0'),
    ('F d -3 m', 'F d -3 m:2', 'a,b,c;0,0,0'),
    ('I a -3 d', 'I a -3 d', 'a,b,c;0,0,0'),
    ('P 21/c', 'P 1 21/c 1', 'c,a,b;0,0,0'),
    ('P 21/c', 'P 1 21/c 1', 'a,b,c;1/4,1/4,0'),
    ('C 2/c', 'C 1 2/c 1', '-a-c,b,a;0,0,0'),
    ('P m m m', 'P m m m', '2a,b,c;0,0,0'),
    ('I m -3 m', 'I m -3 m', '-1/2a+1/2b+1/2c,1/2a-1/2b+1/2c,1/2a+1/2b-1/2c;0,0,0'),
    ('F m -3 m', 'F m -3 m', '1/2b+1/2c,1/2a+1/2c,1/2a+1/2b;0,0,0'),
    ('R -3 m', 'R -3 m:H', '2/3a+1/3b+1/3c,-1/3a+1/3b+1/3c,-1/3a-2/3b+1/3c;0,0,0'),
    ('P 6/m m m', 'P 6/m m m', 'a,a+2b,c;0,0,0'),
    ('P 63/m m c', 'P 63/m m c', 'a,a+2b,c;0,0,1/4'),
]


def parse_axes(text):
    """The rows of M and the origin p of a setting text such as '2a,b,c;0,0,1/4'."""
    axes, origin = text.split(';')
    rows = []
    for part in axes.split(','):
        coeff = {'a': Fraction(0), 'b': Fraction(0), 'c': Fraction(0)}
        term = ''
        for ch in part + '+':
            if ch in '+-' and term not in ('', '+', '-'):
                letter = term[-1]
                number = term[:-1]
                if number in ('', '+', '-'):
                    number += '1'
                coeff[letter] += Fraction(number)
                term = ch
            else:
                term += ch
        rows.append([coeff['a'], coeff['b'], coeff['c']])
    return rows, [Fraction(x) for x in origin.split(',')]


def inverse(m):
    a, b, c = m
    det = (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]))
    cof = [[(m[(j + 1) % 3][(i + 1) % 3] * m[(j + 2) % 3][(i + 2) % 3] -
             m[(j + 1) % 3][(i + 2) % 3] * m[(j + 2) % 3][(i + 1) % 3]) for j in range(3)] for i in range(3)]
    return [[cof[i][j] / det for j in range(3)] for i in range(3)], det


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(a, v):
    return [sum(a[i][k] * v[k] for k in range(3)) for i in range(3)]


def frac_text(x):
    return str(x.numerator) if x.denominator == 1 else f'{x.numerator}/{x.denominator}'


def main():
    lines = []
    for typed, name, setting in CASES:
        sg = gemmi.find_spacegroup_by_name(name)
        assert sg is not None, name
        ops = sg.operations()
        rows, p = parse_axes(setting)
        s = [[rows[j][i] for j in range(3)] for i in range(3)]
        s_inv, det = inverse(s)
        n_grid = abs(det.numerator // det.denominator) if det.denominator == 1 else int(abs(det)) + 1
        n_grid = max(n_grid, 1)
        keys = set()
        for op in ops:
            r = [[Fraction(x, op.DEN) for x in row] for row in op.rot]
            t = [Fraction(x, op.DEN) for x in op.tran]
            new_r = mul(mul(s_inv, r), s)
            for n in itertools.product(range(n_grid), repeat=3):
                u = [t[i] + sum(r[i][k] * p[k] for k in range(3)) - p[i] + n[i] for i in range(3)]
                new_t = [x % 1 for x in apply(s_inv, u)]
                keys.add((tuple(x for row in new_r for x in row), tuple(new_t)))
        lattice = sum(1 for k in keys if k[0] == (1, 0, 0, 0, 1, 0, 0, 0, 1))
        centric = ops.is_centrosymmetric()
        inversion_at_origin = any(
            k[0] == (-1, 0, 0, 0, -1, 0, 0, 0, -1) and k[1] == (0, 0, 0) for k in keys)
        texts = [' '.join(frac_text(x) for x in k[0]) + '|' + ' '.join(frac_text(x) for x in k[1])
                 for k in sorted(keys)]
        lines.append(' | '.join([typed, setting, str(sg.number), sg.hall, sg.laue_str(), sg.point_group_hm(),
                                 sg.crystal_system_str(), str(int(centric)), str(int(inversion_at_origin)),
                                 str(len(keys)), str(lattice), ';'.join(texts)]))
    header = ['# Groups and settings of the calculator\'s tests, written by',
              '# scripts/generate_symmetry_calculator_fixture.py (do not edit).',
              '# input | setting | number | Hall | Laue | point group | system | centric | -1 at origin'
              ' | operators | lattice points | operators (rotation|translation, ";"-separated)']
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text('\n'.join(header + lines) + '\n')


if __name__ == '__main__':
    main()
