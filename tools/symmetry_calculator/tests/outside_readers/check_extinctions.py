"""Checks symmetry_calculator's reflection conditions with an outside reader:

    /usr/bin/python3 check_extinctions.py <write_extinctions_for_outside_readers>

The program prints the "Systematic Extinctions" report of every group in its
standard setting, of every setting of the table, of groups moved to settings
of the user's, of every group in the settings that double or triple one axis
and of every group built from its tabulated generators with a translation
added that is no lattice vector of its cell (a multiplied cell that the form
refuses, its rotations not whole, is written as skipped); each with the Hall symbol of the
group as typed, or the generators, and the setting text. cctbx (its sgtbx)
builds the group from the Hall symbol or the generators alone; the change of
setting is made here with exact fractions (the new axes a', b', c' as rows of
M, S = M^T, p the new origin: each operator (R, t) becomes (S^-1 R S, S^-1 (t
+ R p - p)), with the old cell's lattice translations that the new cell
holds). Over every reflection with |h|, |k|, |l| up to 8 and the rows h00,
0k0 and 00l up to 24, a reflection is absent for cctbx exactly when a
condition of the report makes it absent (no absence left out, none false),
and every element a condition names is one the group has: the reflection of
the plane of a zone, a screw axis along its direction, a glide plane of its
indices, a centring translation. Where cctbx is not installed the check is
skipped.
"""

import itertools
import math
import re
import subprocess
import sys
from fractions import Fraction

try:
    import numpy
    from cctbx import sgtbx
    from cctbx.array_family import flex
except ImportError as missing:
    print(f"{missing}: the outside reader cctbx (or numpy) is not installed; the check is skipped")
    sys.exit(77)

ROW_RANGE = range(1, 25)
CUBE = 8
# Translations in 72nds of the cell edges: the quarters of a cell tripled
# along an axis are twelfths, its thirds ninths.
T_DEN = 72
def parse_axes(text):
    """The rows of M and the origin p of a setting text such as '2a,b,c;0,0,1/4'."""
    axes, origin = text.split(';')
    rows = []
    for part in axes.split(','):
        coeff = {'a': Fraction(0), 'b': Fraction(0), 'c': Fraction(0)}
        for sign, number, letter in re.findall(r'([+-]?)([0-9/]*)([abc])', part):
            value = Fraction(number) if number else Fraction(1)
            coeff[letter] += -value if sign == '-' else value
        rows.append([coeff['a'], coeff['b'], coeff['c']])
    return rows, [Fraction(x) for x in origin.split(',')]


def inverse(m):
    det = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
    cof = [[(m[(j + 1) % 3][(i + 1) % 3] * m[(j + 2) % 3][(i + 2) % 3] -
             m[(j + 1) % 3][(i + 2) % 3] * m[(j + 2) % 3][(i + 1) % 3]) for j in range(3)] for i in range(3)]
    return [[cof[i][j] / det for j in range(3)] for i in range(3)], det


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def term(x, letter):
    if x == 0:
        return ''
    sign = '+' if x > 0 else '-'
    size = abs(x)
    return sign + (letter if size == 1 else f'{size}*{letter}' if letter else str(size))


def operator_text(r, t):
    parts = []
    for i in range(3):
        text = ''.join(term(r[i][j], 'xyz'[j]) for j in range(3)) + term(t[i], '')
        parts.append(text.lstrip('+') or '0')
    return ','.join(parts)


def cctbx_group(hall, generators, setting):
    """The group of a Hall symbol, or of generators, in the setting given, as
    cctbx holds it."""
    if generators:
        group = sgtbx.space_group('P 1', t_den=T_DEN)
        for g in generators.split(';'):
            group.expand_smx(sgtbx.rt_mx(g.strip(), '', 1, T_DEN))
    else:
        group = sgtbx.space_group(hall, t_den=T_DEN)
    rows, p = parse_axes(setting)
    if rows == [[1, 0, 0], [0, 1, 0], [0, 0, 1]] and p == [0, 0, 0]:
        return group
    s = [[rows[j][i] for j in range(3)] for i in range(3)]
    s_inv, det = inverse(s)
    grid = max(1, int(abs(det)) + (0 if abs(det).denominator == 1 else 1))
    new_ops = set()
    for op in group.all_ops():
        r = [[Fraction(int(round(x))) for x in op.r().as_double()[3 * i:3 * i + 3]] for i in range(3)]
        t = [Fraction(x).limit_denominator(T_DEN) for x in op.t().as_double()]
        new_r = mul(mul(s_inv, r), s)
        if any(x.denominator != 1 for row in new_r for x in row):
            continue
        for n in itertools.product(range(-grid, grid + 1), repeat=3):
            u = [t[i] + sum(r[i][k] * p[k] for k in range(3)) - p[i] + n[i] for i in range(3)]
            new_t = tuple(sum(s_inv[i][k] * u[k] for k in range(3)) % 1 for i in range(3))
            new_ops.add((tuple(tuple(row) for row in new_r), new_t))
    moved = sgtbx.space_group('P 1', t_den=T_DEN)
    for new_r, new_t in sorted(new_ops):
        moved.expand_smx(sgtbx.rt_mx(operator_text(new_r, new_t), '', 1, T_DEN))
    return moved


# ---- The conditions of the report ---------------------------------------------------

TOKEN = re.compile(r'^([+-]?)(\d*)([hkl]?)$')


def read_condition(line):
    """A condition line as a test of reflections: a function of the arrays
    h, k, l giving True where the reflection is in the condition's zone or
    row and breaks its rule (it is absent); with the pattern of the zone or
    row, as pairs (factor, letter) per index, and the text of what it names."""
    text = line.strip()
    text = re.sub(r'^#\s*\d+:\s*', '', text)
    m = re.match(r'^\(([^)]*)\)\s*(.*?)\s*:\s*(.*)$', text)
    if not m:
        raise ValueError(f'no condition in "{line}"')
    tokens = m.group(1).split()
    if len(tokens) == 4:  # hexagonal indices h k i l: i is -(h+k)
        tokens = tokens[:2] + tokens[3:]
    pattern = []
    for tok in tokens:
        t = TOKEN.match(tok)
        if not t:
            raise ValueError(f'index "{tok}" of "{line}"')
        sign, digits, letter = t.groups()
        if not letter:
            pattern.append((0, None))
        else:
            factor = int(digits) if digits else 1
            pattern.append((-factor if sign == '-' else factor, letter))
    rule = m.group(2)
    if 'same parity' in rule:
        def breaks(values, hkl):
            return (hkl[0] % 2 != hkl[1] % 2) | (hkl[1] % 2 != hkl[2] % 2)
    else:
        r = re.match(r'^([-+0-9hkl]+)=(\d+)n$', rule)
        if not r:
            raise ValueError(f'rule "{rule}" of "{line}"')
        expression, modulus = r.group(1), int(r.group(2))
        terms = re.findall(r'([+-]?)(\d*)([hkl])', expression)

        def breaks(values, hkl):
            total = 0
            for sign, digits, letter in terms:
                total = total + (-1 if sign == '-' else 1) * (int(digits) if digits else 1) * values[letter]
            return total % modulus != 0

    def absent(hkl):
        inside = numpy.ones(len(hkl[0]), dtype=bool)
        values = {}
        for (factor, letter), x in zip(pattern, hkl):
            if letter is None:
                inside &= x == 0
                continue
            inside &= x % factor == 0
            v = x // factor
            if letter in values:
                inside &= values[letter] == v
            else:
                values[letter] = v
        zero = numpy.zeros(len(hkl[0]), dtype=int)
        for letter in 'hkl':
            values.setdefault(letter, zero)
        return inside & breaks(values, hkl)

    return absent, pattern, m.group(3)


def as_ints(op):
    r = [int(round(x)) for x in op.r().as_double()]
    return [r[0:3], r[3:6], r[6:9]], [Fraction(x).limit_denominator(24) for x in op.t().as_double()]


def keeps(r, h):
    return all(sum(h[i] * r[i][j] for i in range(3)) == h[j] for j in range(3))


def det(r):
    return (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
            r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))


def trace(r):
    return r[0][0] + r[1][1] + r[2][2]


def is_reflection(r):
    return det(r) == -1 and trace(r) == 1


def primitive(v):
    g = 0
    for x in v:
        g = math.gcd(g, abs(x))
    if g == 0:
        return tuple(v)
    v = [x // g for x in v]
    for x in v:
        if x != 0:
            if x < 0:
                v = [-y for y in v]
            break
    return tuple(v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def null_direction(m):
    for a in range(3):
        for b in range(a + 1, 3):
            u = cross(m[a], m[b])
            if u != (0, 0, 0):
                return primitive(u)
    return (0, 0, 0)


def named_element_missing(group, pattern, named):
    """Why the element a condition names is not one of the group's; None
    when it is (or when the condition names the lattice as a whole)."""
    ops = [as_ints(op) for op in group.all_ops()]
    if 'glide plane' in named and named.startswith('('):
        # A numbered zonal condition: a reflection of the zone's plane.
        zone = []
        letters = sorted({letter for _, letter in pattern if letter})
        for letter in letters:
            zone.append([factor if l == letter else 0 for factor, l in pattern])
        if not any(is_reflection(r) and all(keeps(r, u) for u in zone) for r, _ in ops):
            return "no reflection leaves the zone " + str(zone)
        return None
    if 'glide plane (' in named:
        digits = re.search(r'glide plane \(([-0-9]+)\)', named).group(1)
        indices = tuple(int(x) for x in re.findall(r'-?\d', digits))
        for r, _ in ops:
            if not is_reflection(r):
                continue
            plus = [[r[i][j] + (1 if i == j else 0) for j in range(3)] for i in range(3)]
            normal = null_direction([[plus[j][i] for j in range(3)] for i in range(3)])
            if normal == primitive(indices):
                return None
        return f"no reflection of the plane {indices}"
    s = re.search(r'screw axis // \[([-0-9]+)\]', named)
    if s:
        indices = primitive(tuple(int(x) for x in re.findall(r'-?\d', s.group(1))))
        for r, _ in ops:
            if det(r) != 1 or r == [[1, 0, 0], [0, 1, 0], [0, 0, 1]]:
                continue
            minus = [[r[i][j] - (1 if i == j else 0) for j in range(3)] for i in range(3)]
            if null_direction(minus) == indices:
                return None
        return f"no rotation about {indices}"
    c = re.search(r'centring translation \(([^)]*)\)', named)
    if c:
        vector = [Fraction(x) for x in c.group(1).split(',')]
        for r, t in ops:
            if r == [[1, 0, 0], [0, 1, 0], [0, 0, 1]] and all((t[i] - vector[i]) % 1 == 0 for i in range(3)):
                return None
        return f"no centring translation {c.group(1)}"
    return None


def reflections_compared():
    seen = set()
    for axis in range(3):
        for n in ROW_RANGE:
            h = [0, 0, 0]
            h[axis] = n
            seen.add(tuple(h))
    for h in itertools.product(range(-CUBE, CUBE + 1), repeat=3):
        if h != (0, 0, 0):
            seen.add(h)
    return sorted(seen)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    run = subprocess.run([sys.argv[1]], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{sys.argv[1]} failed ({run.returncode}): {run.stderr.strip()}")
    faults = []
    cases = []
    current = None
    skipped = 0
    for line in run.stdout.splitlines():
        if line.startswith('REFUSED'):
            faults.append(line)
        elif line.startswith('SKIPPED'):
            skipped += 1
        elif line.startswith('CASE '):
            typed, setting, hall, generators = line[5:].split('|')
            current = (typed, setting, hall, generators, [])
        elif line == 'END':
            cases.append(current)
            current = None
        elif current is not None and (line.startswith('     #') or line.startswith('          (')):
            current[4].append(line)
    compared = reflections_compared()
    indices = flex.miller_index(compared)
    hkl = [numpy.array([h[i] for h in compared]) for i in range(3)]
    moved = multiplied = generated = 0
    for typed, setting, hall, generators, lines in cases:
        name = f"'{typed}' in {setting} (Hall '{hall}')"
        try:
            conditions = [read_condition(line) for line in lines]
        except ValueError as why:
            faults.append(f"{name}: {why}")
            continue
        group = cctbx_group(hall, generators, setting)
        moved += setting != 'a,b,c;0,0,0'
        multiplied += bool(re.match(r'^(a,b,[23]c|a,[23]b,c|[23]a,b,c);', setting))
        generated += bool(generators)
        theirs = numpy.array(list(group.is_sys_absent(indices)), dtype=bool)
        ours = numpy.zeros(len(compared), dtype=bool)
        for absent, _, _ in conditions:
            ours |= absent(hkl)
        wrong = numpy.nonzero(theirs != ours)[0]
        if len(wrong):
            shown = ', '.join(f"{compared[i]}{' absent' if theirs[i] else ' present'}" for i in wrong[:6])
            faults.append(f"{name}: {len(wrong)} reflections the report says otherwise than cctbx: {shown}")
        for line, (_, pattern, named) in zip(lines, conditions):
            why = named_element_missing(group, pattern, named)
            if why:
                faults.append(f"{name}: '{line.strip()}' names an element the group has not: {why}")
    # A multiplied cell whose rotations are not whole is refused by the form
    # (a tetragonal a doubled); of each group at least the axis of its
    # principal rotation is multiplied.
    if (len(cases) < 842 + 230 + 2 * 230 or moved < 20 or multiplied + skipped != 6 * 230 or multiplied < 230 or
            generated < 2 * 230):
        faults.append(f"only {len(cases)} reports ({moved} in settings of the user's, {multiplied} in multiplied "
                      f"cells, {generated} of generators) written")
    if faults:
        print(f"{len(faults)} faults in {len(cases)} reports:")
        for f in faults:
            print("  " + f)
        sys.exit(1)
    print(f"the {len(cases)} reports ({moved} in settings of the user's, {multiplied} in multiplied cells, "
          f"{generated} of generators) state cctbx's absences over every reflection up to {CUBE} and the rows, "
          f"naming elements the groups have")


if __name__ == "__main__":
    main()
