"""Checks the Hermann-Mauguin names our structure files give the groups of
every tabulated setting with an outside reader:

    /usr/bin/python3 check_group_names.py <write_group_names_for_outside_readers>

The program prints, for the group of every row of the settings table (built
from its Hall symbol), the name our CIF writers write and the group's
operators. gemmi (python3-gemmi) builds a group from the name alone: it
must never be another group. Where the tables give an origin choice or the
axes of a rhombohedral group (setting codes 1..., 2..., H and R), gemmi
must know the name. The table's further settings that gemmi does not
tabulate (non-standard centrings and cells, origins off the inversion
centre) keep the Hall symbol and the operators the files write beside the
name.

Each row's Hermann-Mauguin symbol, as the table spells it, must also build
in our library the group of the row's Hall symbol, and, where gemmi knows
the symbol, the group gemmi builds from it: the same operators at the same
origin.
"""

import subprocess
import sys

try:
    import gemmi
except ImportError as missing:
    sys.exit(f"{missing}: the outside reader python3-gemmi is installed by scripts/install_deps.sh")


def op_set(ops):
    return {op.wrap().triplet() for op in ops}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    run = subprocess.run([sys.argv[1]], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{sys.argv[1]} failed ({run.returncode}): {run.stderr.strip()}")
    faults = []
    checked = 0
    for line in run.stdout.splitlines():
        head, name, ops, symbol, symbol_ops = line.split("|")
        row, code = head.split()
        chosen_setting = code[0] in "12" or code in ("H", "R")
        ours = op_set(gemmi.Op(t) for t in ops.split(";"))
        from_symbol = op_set(gemmi.Op(t) for t in symbol_ops.split(";"))
        if from_symbol != ours:
            faults.append(f"row {row}: our group of '{symbol}' is not the group of the row's Hall symbol")
        # A bare symbol of a group with two origins or two kinds of axes is
        # our row's setting (origin choice 2, hexagonal axes); gemmi is told
        # which.
        by_symbol = gemmi.find_spacegroup_by_name(
            symbol if ":" in symbol or not chosen_setting else f"{symbol}:{code[0]}")
        if by_symbol is not None and op_set(by_symbol.operations()) != from_symbol:
            faults.append(f"row {row}: '{symbol}' is {by_symbol.xhm()} ({by_symbol.hall}) for gemmi, "
                          "another group or origin than ours")
        sg = gemmi.find_spacegroup_by_name(name)
        checked += 1
        if sg is None and chosen_setting:
            faults.append(f"row {row} (setting {code}): gemmi knows no group '{name}'")
        elif sg is not None and op_set(sg.operations()) != ours:
            faults.append(f"row {row} (setting {code}): '{name}' is {sg.xhm()} ({sg.hall}) for gemmi, another group")
    if checked != 612:
        faults.append(f"{checked} names written, expected one for each of the 612 settings")
    if faults:
        print(f"{len(faults)} names or symbols that do not build our group in gemmi {gemmi.__version__}:")
        for f in faults:
            print("  " + f)
        sys.exit(1)
    print(f"the {checked} names and the table's symbols build our groups in gemmi {gemmi.__version__}")


if __name__ == "__main__":
    main()
