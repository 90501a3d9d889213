"""Checks symmetry_calculator's reflection conditions with an outside reader:

    /usr/bin/python3 check_extinctions.py <write_extinctions_for_outside_readers>

The program prints the "Systematic Extinctions" report of every group in its
standard setting, of every setting of the table and of groups moved to
settings of the user's, each with the Hall symbol of the group as typed and
the setting text. cctbx (its sgtbx) builds the group from the Hall symbol
alone; the change of setting is made here with exact fractions (the new
axes a', b', c' as rows of M, S = M^T, p the new origin: each operator
(R, t) becomes (S^-1 R S, S^-1 (t + R p - p)), with the old cell's lattice
translations that the new cell holds). Over the rows h00, 0k0 and 00l (the
index up to 24) and the zones the report names (both free indices from -6
to 6), a reflection is absent for cctbx exactly when a condition of the
report makes it absent. Where cctbx is not installed the check is skipped.
"""

import itertools
import re
import subprocess
import sys
from fractions import Fraction

try:
    from cctbx import sgtbx
except ImportError as missing:
    print(f"{missing}: the outside reader cctbx is not installed; the check is skipped")
    sys.exit(77)

ROW_RANGE = range(1, 25)
ZONE_RANGE = range(-6, 7)
# The zones of the report, as the patterns of their reflections in the free
# indices (a, b).
ZONES = [
    lambda a, b: (0, a, b), lambda a, b: (a, 0, b), lambda a, b: (a, b, 0),
    lambda a, b: (a, -a, b), lambda a, b: (a, a, b), lambda a, b: (-2 * a, a, b),
    lambda a, b: (a, -2 * a, b), lambda a, b: (a, b, b), lambda a, b: (a, b, a),
    lambda a, b: (a, b, -b), lambda a, b: (-a, b, a),
]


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


def cctbx_group(hall, setting):
    """The group of a Hall symbol, in the setting given, as cctbx holds it."""
    group = sgtbx.space_group(hall, t_den=24)
    rows, p = parse_axes(setting)
    if rows == [[1, 0, 0], [0, 1, 0], [0, 0, 1]] and p == [0, 0, 0]:
        return group
    s = [[rows[j][i] for j in range(3)] for i in range(3)]
    s_inv, det = inverse(s)
    grid = max(1, int(abs(det)) + (0 if abs(det).denominator == 1 else 1))
    moved = sgtbx.space_group('P 1', t_den=24)
    for op in group.all_ops():
        r = [[Fraction(int(round(x))) for x in op.r().as_double()[3 * i:3 * i + 3]] for i in range(3)]
        t = [Fraction(x).limit_denominator(24) for x in op.t().as_double()]
        new_r = mul(mul(s_inv, r), s)
        if any(x.denominator != 1 for row in new_r for x in row):
            continue
        for n in itertools.product(range(-grid, grid + 1), repeat=3):
            u = [t[i] + sum(r[i][k] * p[k] for k in range(3)) - p[i] + n[i] for i in range(3)]
            new_t = [sum(s_inv[i][k] * u[k] for k in range(3)) % 1 for i in range(3)]
            moved.expand_smx(sgtbx.rt_mx(operator_text(new_r, new_t), '', 1, 24))
    return moved


# ---- The conditions of the report ---------------------------------------------------

TOKEN = re.compile(r'^([+-]?)(\d*)([hkl]?)$')


def read_condition(line):
    """A condition line as a test of a reflection: True when the reflection
    is in the condition's zone or row and breaks its rule (it is absent)."""
    text = line.strip()
    text = re.sub(r'^#\s*\d+:\s*', '', text)
    m = re.match(r'^\(([^)]*)\)\s*(.*?)\s*:', text)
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
            return len({x % 2 for x in hkl}) > 1
    else:
        r = re.match(r'^([-+0-9hkl]+)=(\d+)n$', rule)
        if not r:
            raise ValueError(f'rule "{rule}" of "{line}"')
        expression, modulus = r.group(1), int(r.group(2))
        terms = re.findall(r'([+-]?)(\d*)([hkl])', expression)

        def breaks(values, hkl):
            total = 0
            for sign, digits, letter in terms:
                total += (-1 if sign == '-' else 1) * (int(digits) if digits else 1) * values[letter]
            return total % modulus != 0

    def absent(hkl):
        values = {}
        for (factor, letter), x in zip(pattern, hkl):
            if letter is None:
                if x != 0:
                    return False
                continue
            if x % factor != 0:
                return False
            v = x // factor
            if values.setdefault(letter, v) != v:
                return False
        for letter in 'hkl':
            values.setdefault(letter, 0)
        return breaks(values, hkl)

    return absent


def reflections_compared():
    seen = set()
    for axis in range(3):
        for n in ROW_RANGE:
            h = [0, 0, 0]
            h[axis] = n
            seen.add(tuple(h))
    for zone in ZONES:
        for a in ZONE_RANGE:
            for b in ZONE_RANGE:
                h = zone(a, b)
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
    for line in run.stdout.splitlines():
        if line.startswith('REFUSED'):
            faults.append(line)
        elif line.startswith('CASE '):
            typed, setting, hall = line[5:].split('|')
            current = (typed, setting, hall, [])
        elif line == 'END':
            cases.append(current)
            current = None
        elif current is not None and (line.startswith('     #') or line.startswith('          (')):
            current[3].append(line)
    compared = reflections_compared()
    moved = 0
    for typed, setting, hall, lines in cases:
        name = f"'{typed}' in {setting} (Hall '{hall}')"
        try:
            conditions = [read_condition(line) for line in lines]
        except ValueError as why:
            faults.append(f"{name}: {why}")
            continue
        group = cctbx_group(hall, setting)
        moved += setting != 'a,b,c;0,0,0'
        wrong = [h for h in compared if group.is_sys_absent(h) != any(c(h) for c in conditions)]
        if wrong:
            shown = ', '.join(f"{h}{' absent' if group.is_sys_absent(h) else ' present'}" for h in wrong[:6])
            faults.append(f"{name}: {len(wrong)} reflections the report says otherwise than cctbx: {shown}")
    if len(cases) < 842 or moved < 20:
        faults.append(f"only {len(cases)} reports ({moved} in settings of the user's) written")
    if faults:
        print(f"{len(faults)} of {len(cases)} reports whose conditions are not cctbx's absences:")
        for f in faults:
            print("  " + f)
        sys.exit(1)
    print(f"the {len(cases)} reports ({moved} in settings of the user's) state cctbx's absences over the rows "
          f"and zones")


if __name__ == "__main__":
    main()
