#!/usr/bin/python3
"""Writes library/crystallographic_symmetry/tests/data/space_group_properties.txt: for every tabulated
setting (rows 1 to 612 of the settings table) the properties of the space
group that its Hall symbol stands for, as a second implementation gives them.
They are the independent truth of the tests of set_spacegroup and
get_laue_pg.

The groups come from the Debian package python3-cctbx (apt-get install
python3-cctbx; run with /usr/bin/python3), used only as a data source: the
build and the tests read the written file.

Each line: row, group number, order (all operators of the cell), lattice
points, centric (1/0), inversion at the origin (1/0), crystal system, point
group, Laue class; the last two in their abstract form ("mm2", "-3m").
"""
import pathlib
import re

from cctbx import sgtbx

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / 'library' / 'symmetry_tables' / 'tlvr_symmetry_tables_data.cpp'
OUT = ROOT / 'library' / 'crystallographic_symmetry' / 'tests' / 'data' / 'space_group_properties.txt'


def main():
    quoted = r'"((?:[^"\\]|\\.)*)"'
    rows = re.findall(r'\{\s*(\d+),\s*' + quoted + r',\s*' + quoted + r',.*//\s*(\d+)', DATA.read_text())
    lines = ['# row number order lattice_points centric inversion_at_origin system point_group laue_class']
    for number, _hm, hall, row in rows:
        g = sgtbx.space_group(hall.replace('\\"', '"'))
        inv_origin = int(g.is_centric() and g.is_origin_centric())
        lines.append(f'{row} {number} {g.order_z()} {g.n_ltr()} {int(g.is_centric())} {inv_origin} '
                     f'{g.crystal_system()} {g.point_group_type()} {g.laue_group_type()}')
    assert len(lines) == 613, len(lines)
    OUT.write_text('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
