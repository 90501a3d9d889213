#!/usr/bin/python3
"""Writes library/crystallographic_symmetry/tests/data/space_group_generators.txt:
for each of the 230 space-group types in its reference setting, sets of
generators and the group they generate, as a second implementation gives
them. They are the independent truth of the tests of the closure of
operators into a group.

The groups come from the Debian package python3-cctbx (apt-get install
python3-cctbx; run with /usr/bin/python3), used only as a data source: the
build and the tests read the written file.

Each group gives two lines, each: number, order (all operators of the cell),
lattice points, centric (1/0), then the generators separated by ';'.
- "folded": the generators of the group without its centring, with a
  centring vector added to one of them, so that the centring arises only as
  a product of the generators (the cube of -y+1/3,x-y+2/3,z+2/3 is a pure
  translation); where no single generator gives it so, the generator is
  given both without and with each centring vector.
- "all": every operator of the cell but the identity, in cctbx's order.
"""
import pathlib

from cctbx import sgtbx

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / 'library' / 'crystallographic_symmetry' / 'tests' / 'data' / 'space_group_generators.txt'


def closed(generators):
    g = sgtbx.space_group()
    for s in generators:
        g.expand_smx(sgtbx.rt_mx(s))
    return g


def folded_generators(group):
    gens = [str(s) for s in sgtbx.any_generator_set(group).non_primitive_generators]
    centrings = [group(i, 0, 0) for i in range(1, group.n_ltr())]
    if not centrings:
        return gens
    for k in range(len(gens)):
        for c in centrings:
            candidate = list(gens)
            candidate[k] = str(sgtbx.rt_mx(candidate[k]).multiply(c).mod_positive())
            if closed(candidate).order_z() == group.order_z():
                return candidate
    last = sgtbx.rt_mx(gens[-1])
    both = gens + [str(last.multiply(c).mod_positive()) for c in centrings]
    assert closed(both).order_z() == group.order_z()
    return both


def main():
    lines = ['# kind number order lattice_points centric ; generators']
    for number in range(1, 231):
        group = sgtbx.space_group_info(number).group()
        head = f'{number} {group.order_z()} {group.n_ltr()} {int(group.is_centric())}'
        folded = folded_generators(group)
        assert closed(folded).order_z() == group.order_z()
        lines.append('folded ' + head + ' ; ' + ';'.join(folded))
        every = [str(s) for s in group.all_ops() if not s.is_unit_mx()]
        lines.append('all ' + head + ' ; ' + ';'.join(every))
    OUT.write_text('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
