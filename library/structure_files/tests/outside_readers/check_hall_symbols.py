"""Checks the Hall symbols our library writes with an outside reader:

    /usr/bin/python3 check_hall_symbols.py <write_hall_symbols_for_outside_readers>

The program prints, for groups in settings that no table holds (random
changes of basis and origin shifts of all 230 groups), each Hall symbol the
library gives and the group's operators. cctbx (its sgtbx) builds a group
from the symbol alone: it must be the group of those operators, each
operator once, translations taken modulo whole cells. Where cctbx is not
installed the check is skipped.
"""

import subprocess
import sys

try:
    from cctbx import sgtbx
except ImportError as missing:
    print(f"{missing}: the outside reader cctbx is not installed; the check is skipped")
    sys.exit(77)


def key_of(op):
    """An operator as its rotation and its translation modulo whole cells."""
    r = tuple(int(round(x)) for x in op.r().as_double())
    t = tuple(round(x % 1.0, 4) % 1.0 for x in op.t().as_double())
    return r + t


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    run = subprocess.run([sys.argv[1]], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{sys.argv[1]} failed ({run.returncode}): {run.stderr.strip()}")
    faults = []
    checked = 0
    for line in run.stdout.splitlines():
        symbol, ops = line.split("|")
        ours = {key_of(sgtbx.rt_mx(text, "", 1, 24)) for text in ops.split(";")}
        checked += 1
        try:
            group = sgtbx.space_group(symbol.strip())
        except Exception as refused:  # cctbx says why in its own words
            faults.append(f"'{symbol}': cctbx refuses it: {refused}")
            continue
        theirs = {key_of(op) for op in group.all_ops()}
        if theirs != ours:
            faults.append(f"'{symbol}': cctbx reads {len(theirs)} operators, we hold {len(ours)} "
                          f"({len(theirs & ours)} in common)")
    if checked < 600:
        faults.append(f"only {checked} symbols written, expected at least 600")
    if faults:
        print(f"{len(faults)} of {checked} Hall symbols that cctbx reads as another group or not at all:")
        for f in faults:
            print("  " + f)
        sys.exit(1)
    print(f"the {checked} Hall symbols are read by cctbx as the groups we hold")


if __name__ == "__main__":
    main()
