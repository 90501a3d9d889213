"""Expected sites of positions written to a file's digits, from cctbx.

    /usr/bin/python3 scripts/generate_site_rule_cases.py

A coordinate written to n decimals says it within half a unit of its last
digit, one written with a standard deviation within that deviation (the
larger of the two); a whole number written without decimals ("0", "1.")
is exact. A
position is taken on a special position when the point of that position
nearest it, in the crystal's metric, lies within those allowances in every
coordinate, an allowance below the spacing of single-precision reals at the
coordinate (the precision the readers hold it in) being taken as that
spacing; of all such sites, the one of the largest site symmetry.

The candidate sites are those cctbx finds (its site symmetry, special
operator and multiplicity, from sgtbx) at the point of the fixed set of each
operator of the group, with its whole-cell shifts, nearest the position;
the special operator of a site, the mean of its site symmetry, applied to
the position gives the point the position is taken to. The script prints
one C++ row per case: the group, the coordinates as written, the position
expected and its multiplicity.
"""

import itertools
import sys

try:
    from cctbx import crystal, sgtbx, uctbx
except ImportError as missing:
    sys.exit(f"cctbx is needed: {missing}")

def held_precision(v):
    """The spacing of single-precision reals at v, the precision the readers
    hold a coordinate in: an allowance below it is taken as it."""
    import numpy

    return float(numpy.spacing(numpy.float32(abs(v))))


def allowance(word):
    number, _, rest = word.partition("(")
    sd = 0.0
    if rest:
        digits = rest.rstrip(")")
        decimals = len(number.split(".")[1]) if "." in number else 0
        sd = int(digits) * 10.0 ** -decimals
    decimals_written = "." in number and number.split(".")[1][:1].isdigit()
    if not decimals_written and "e" not in number.lower():
        return sd
    decimals = len(number.split(".")[1]) if "." in number else 0
    return max(0.5 * 10.0 ** -decimals, sd)


def value(word):
    return float(word.partition("(")[0])


def site_of(group_symbol, cell, words):
    info = sgtbx.space_group_info(group_symbol)
    group = info.group()
    x = [value(w) for w in words]
    u = [allowance(w) for w in words]
    symmetry = crystal.symmetry(unit_cell=uctbx.unit_cell(cell), space_group_info=info)
    best = (1, tuple(x))
    for op in group:
        r = op.r().as_double()
        t = op.t().as_double()
        for shift in itertools.product((-1, 0, 1), repeat=3):
            # The cyclic group of the operator with this shift: the mean of
            # the images of x under its powers is the point of its fixed set
            # nearest x.
            images, y = [], list(x)
            for _ in range(12):
                y = [sum(r[3 * i + j] * y[j] for j in range(3)) + t[i] + shift[i] for i in range(3)]
                images.append(y)
                if max(abs(a - b) for a, b in zip(y, x)) < 1e-9:
                    break
            else:
                continue
            p = [sum(v[i] for v in images) / len(images) for i in range(3)]
            site = symmetry.special_position_settings(min_distance_sym_equiv=1e-6).site_symmetry(p)
            if site.is_point_group_1():
                continue
            q = site.special_op() * x
            if all(abs(q[i] - x[i]) <= max(u[i], held_precision(x[i])) + 1e-12 for i in range(3)):
                multiplicity = site.multiplicity()
                if multiplicity < best[0] or best[0] == 1:
                    best = (multiplicity, tuple(q))
    general = group.order_z()
    if best[0] == 1:
        return general, tuple(x)
    return best


# (group, cell, coordinates as a file writes them)
HEXAGONAL = (5.0, 5.0, 6.0, 90, 90, 120)
CASES = [
    # P -3 m 1: the twelvefold general position near x,2x-1,z (6i), the
    # thirds of 2d, and x,-x,z, to three, four and five decimals.
    ("P -3 m 1", HEXAGONAL, ("0.531", "0.062", "0.151")),
    ("P -3 m 1", HEXAGONAL, ("0.532", "0.062", "0.151")),
    ("P -3 m 1", HEXAGONAL, ("0.531", "0.063", "0.151")),
    ("P -3 m 1", HEXAGONAL, ("0.531", "0.064", "0.151")),
    ("P -3 m 1", HEXAGONAL, ("0.5311", "0.0623", "0.1513")),
    ("P -3 m 1", HEXAGONAL, ("0.5312", "0.0622", "0.1513")),
    ("P -3 m 1", HEXAGONAL, ("0.53111", "0.06223", "0.15134")),
    ("P -3 m 1", HEXAGONAL, ("0.53112", "0.06222", "0.15134")),
    ("P -3 m 1", HEXAGONAL, ("0.5320(15)", "0.0620(15)", "0.1510(15)")),
    ("P -3 m 1", HEXAGONAL, ("0.5320(5)", "0.0620(5)", "0.1510(5)")),
    ("P -3 m 1", HEXAGONAL, ("0.333", "0.667", "0.25")),
    ("P -3 m 1", HEXAGONAL, ("0.3333", "0.6667", "0.2512")),
    ("P -3 m 1", HEXAGONAL, ("0.33333", "0.66667", "0.25123")),
    ("P -3 m 1", HEXAGONAL, ("0.3334", "0.6667", "0.2512")),
    ("P -3 m 1", HEXAGONAL, ("0.33335", "0.66667", "0.25123")),
    ("P -3 m 1", HEXAGONAL, ("0.1235", "-0.1234", "0.3")),
    ("P -3 m 1", HEXAGONAL, ("0.1236", "-0.1234", "0.3")),
    ("P -3 m 1", HEXAGONAL, ("0.12345", "-0.12344", "0.3")),
    ("P -3 m 1", HEXAGONAL, ("0.12346", "-0.12344", "0.3")),
    # P 63/m m c: thirds of 4f and 2c, x,2x,1/4 of 6h, the mirror at z = 1/4.
    ("P 63/m m c", (5.2, 5.2, 6.4, 90, 90, 120), ("0.333", "0.667", "0.061")),
    ("P 63/m m c", (5.2, 5.2, 6.4, 90, 90, 120), ("0.3333", "0.6667", "0.2500")),
    ("P 63/m m c", (5.2, 5.2, 6.4, 90, 90, 120), ("0.3333", "0.6667", "0.2501")),
    ("P 63/m m c", (5.2, 5.2, 6.4, 90, 90, 120), ("0.3333", "0.6667", "0.2502")),
    ("P 63/m m c", (5.2, 5.2, 6.4, 90, 90, 120), ("0.1234", "0.2468", "0.25")),
    ("P 63/m m c", (5.2, 5.2, 6.4, 90, 90, 120), ("0.1234", "0.2469", "0.25")),
    ("P 63/m m c", (5.2, 5.2, 6.4, 90, 90, 120), ("0.1234", "0.2470", "0.25")),
    ("P 63/m m c", (5.2, 5.2, 6.4, 90, 90, 120), ("0.12340", "0.24690", "0.25000")),
    # P b m n: a mirror at y = 0 and 1/2 and the axis 1/4,1/4,z.
    ("P b m n", (5.0, 6.0, 7.0, 90, 90, 90), ("0.12345", "0.49900", "0.23456")),
    ("P b m n", (5.0, 6.0, 7.0, 90, 90, 90), ("0.12345", "0.50000", "0.23456")),
    ("P b m n", (5.0, 6.0, 7.0, 90, 90, 90), ("0.12345", "0.49999", "0.23456")),
    ("P b m n", (5.0, 6.0, 7.0, 90, 90, 90), ("0.1234", "0.4999", "0.2345")),
    ("P b m n", (5.0, 6.0, 7.0, 90, 90, 90), ("0.123", "0.500", "0.234")),
    ("P b m n", (5.0, 6.0, 7.0, 90, 90, 90), ("0.2500", "0.2501", "0.3")),
    ("P b m n", (5.0, 6.0, 7.0, 90, 90, 90), ("0.2500", "0.2500", "0.3")),
    ("P b m n", (5.0, 6.0, 7.0, 90, 90, 90), ("0.2500(2)", "0.2503(2)", "0.3")),
    ("P b m n", (5.0, 6.0, 7.0, 90, 90, 90), ("0.2500(5)", "0.2503(5)", "0.3")),
    # F m -3 m: 8c and the fourfold axis through 4a.
    ("F m -3 m", (5.0, 5.0, 5.0, 90, 90, 90), ("0.2500", "0.2500", "0.2500")),
    ("F m -3 m", (5.0, 5.0, 5.0, 90, 90, 90), ("0.2501", "0.2500", "0.2499")),
    ("F m -3 m", (5.0, 5.0, 5.0, 90, 90, 90), ("0.000", "0.000", "0.001")),
    ("F m -3 m", (5.0, 5.0, 5.0, 90, 90, 90), ("0", "0", "0.0005")),
    # P 6/m m m: the thirds of 2c, 2d and 4h and the mirror x,-x,z (12o)
    # written to six, seven and eight decimals, at and beyond what each
    # allows: 0.333330 is 3.3e-6 from a third, beyond its 5e-7; 0.3333336
    # 2.7e-7, beyond its 5e-8.
    ("P 6/m m m", HEXAGONAL, ("0.333330", "0.666670", "0.2500")),
    ("P 6/m m m", HEXAGONAL, ("0.333333", "0.666667", "0.2500")),
    ("P 6/m m m", HEXAGONAL, ("0.333334", "0.666666", "0.0")),
    ("P 6/m m m", HEXAGONAL, ("0.333333", "0.666667", "0.5")),
    ("P 6/m m m", HEXAGONAL, ("0.3333336", "0.6666664", "0.25")),
    ("P 6/m m m", HEXAGONAL, ("0.3333333", "0.6666667", "0.25")),
    ("P 6/m m m", HEXAGONAL, ("0.33333340", "0.66666660", "0.25")),
    ("P 6/m m m", HEXAGONAL, ("0.33333350", "0.66666650", "0.25")),
    ("P 6/m m m", HEXAGONAL, ("0.33333333", "0.66666667", "0.25")),
]


def literal(v):
    text = f"{v:.9g}"
    return (text if "." in text or "e" in text else text + ".0") + "f"


def main():
    for group, cell, words in CASES:
        multiplicity, q = site_of(group, cell, words)
        quoted = ", ".join(f'"{w}"' for w in words)
        position = ", ".join(literal(v) for v in q)
        cell_text = ", ".join(f"{c:g}" for c in cell)
        print(f'      {{"{group}", {{{cell_text}}}, {{{quoted}}}, {{{position}}}, {multiplicity}}},')


if __name__ == "__main__":
    main()
