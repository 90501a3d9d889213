#!/usr/bin/python3
"""Writes library/crystallographic_symmetry/tests/data/symmetry_groups_hall.txt and
library/crystallographic_symmetry/tests/data/symmetry_groups_hm.txt: for every tabulated setting the
space group that its Hall symbol, and that its Hermann-Mauguin symbol, stand
for, as a second implementation builds it. They are the independent truth of
the decoder tests.

The groups come from the Debian package python3-cctbx (apt-get install
python3-cctbx; run with /usr/bin/python3), used only as a data source here:
the build and the tests read the written files.

A group is written modulo its lattice: every operator, centring and inversion
copies included, becomes a key "r11 r12 r13 r21 r22 r23 r31 r32 r33|t1 t2 t3"
with the translation in 24ths of the cell edges, reduced into [0, 24) and
replaced by the smallest of its images under the lattice translations. The
distinct keys, sorted, joined by ";", give the group's FNV-1a 64-bit hash.
Each line: key of the setting, number of lattice points, number of distinct
keys, hash (hex); rows listed in FULL_ROWS add their keys on the next line.

Hermann-Mauguin symbols are taken without their setting suffix, and each
stands for the setting the decoder builds: its row without suffix, else its
origin-choice-2 row (origin at the inversion centre), else its row in
hexagonal axes; a setting the package does not name by symbol takes the
row's Hall symbol.
"""
import pathlib
import re

from cctbx import sgtbx

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / 'library' / 'symmetry_tables' / 'tlvr_symmetry_tables_data.cpp'
OUT_HALL = ROOT / 'library' / 'crystallographic_symmetry' / 'tests' / 'data' / 'symmetry_groups_hall.txt'
OUT_HM = ROOT / 'library' / 'crystallographic_symmetry' / 'tests' / 'data' / 'symmetry_groups_hm.txt'
FULL_ROWS = {1, 2, 8, 15, 23, 57, 90, 163, 200, 260, 300, 410, 430, 460, 495, 500,
             505, 510, 520, 527, 540, 553, 554, 570, 590, 600, 612}


def fnv1a64(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h ^= b
        h = (h * 0x100000001b3) & 0xffffffffffffffff
    return h


def group_keys(group):
    ltr = [tuple(int(round(24 * c)) % 24 for c in t.as_double()) for t in group.ltr()]
    keys = set()
    for op in group.all_ops():
        r = [int(round(v)) for v in op.r().as_double()]
        t = [int(round(24 * v)) % 24 for v in op.t().as_double()]
        best = min(tuple((t[i] + c[i]) % 24 for i in range(3)) for c in ltr)
        keys.add(' '.join(map(str, r)) + '|' + ' '.join(map(str, best)))
    return len(ltr), sorted(keys)


def line_of(key, group):
    n_latt, keys = group_keys(group)
    return f'{key} {n_latt} {len(keys)} {fnv1a64(";".join(keys)):016x}', keys


def main():
    quoted = r'"((?:[^"\\]|\\.)*)"'
    rows = re.findall(r'\{\s*(\d+),\s*' + quoted + r',\s*' + quoted + r',.*//\s*(\d+)', DATA.read_text())
    rows = [(n, hm, hall.replace('\\"', '"'), r) for n, hm, hall, r in rows]
    hall_lines = ['# row lattice_points distinct_operators hash; keys of some rows follow theirs']
    hm_lines = ['# symbol|lattice_points distinct_operators hash (symbol as decoded, setting suffix dropped)']
    representative = {}  # base symbol -> (preference, row)
    preference = {'': 0, '2': 1, 'H': 2}
    for number, hm, hall, row in rows:
        row = int(row)
        line, keys = line_of(str(row), sgtbx.space_group(hall))
        hall_lines.append(line)
        if row in FULL_ROWS:
            hall_lines.append('  ' + ';'.join(keys))
        base, _, suffix = hm.partition(':')
        base = base.strip()
        if suffix not in preference:
            continue
        if base not in representative or preference[suffix] < representative[base][0]:
            representative[base] = (preference[suffix], hm, hall)
    for base, (_, hm, hall) in representative.items():
        try:
            group = sgtbx.space_group_info(symbol=hm).group()
        except RuntimeError:
            # Settings the package does not name (A 1, I -1, ...): the
            # group of the row's Hall symbol.
            group = sgtbx.space_group(hall)
        n_latt, keys = group_keys(group)
        hm_lines.append(f'{base}|{n_latt} {len(keys)} {fnv1a64(";".join(keys)):016x}')
    OUT_HALL.write_text('\n'.join(hall_lines) + '\n')
    OUT_HM.write_text('\n'.join(hm_lines) + '\n')
    print(len(rows), 'rows,', len(hm_lines) - 1, 'symbols')


if __name__ == '__main__':
    main()
