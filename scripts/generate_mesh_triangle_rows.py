#!/usr/bin/env python3
"""Writes the triangle rows 128 to 255 of the iso-surface case table.

The rows 0 to 127 of library/density_maps/tlvr_density_maps_mesh_table_data.cpp
hold the polygon groups of each corner configuration. A configuration and its
complement cross the same cell edges, so row 255 - r is made of triangles
over the edges of row r: a triangle is kept, a quadrilateral a b c d becomes
a b c and a c d, and the six-edge and five-edge rows read as rings of edges
around the cell (types 5 and 6) are fanned from their first edge. Seven rows
keep the triangles tabulated for them. Every row is checked to use exactly
the crossed edges, in at most four triangles, and the block between the
markers of the data file is rewritten.

Usage: scripts/generate_mesh_triangle_rows.py [data file]
"""
import pathlib
import re
import sys

DATA = pathlib.Path(__file__).resolve().parent.parent / "library/density_maps/tlvr_density_maps_mesh_table_data.cpp"
BEGIN = "    // Triangle rows: written by scripts/generate_mesh_triangle_rows.py.\n"
END = "    // End of the triangle rows.\n"

# Corners joined by each edge; the six faces as sets of corners.
EDGES = {1: (1, 2), 2: (2, 3), 3: (3, 4), 4: (4, 1), 5: (5, 6), 6: (6, 7),
         7: (7, 8), 8: (8, 5), 9: (1, 5), 10: (2, 6), 11: (4, 8), 12: (3, 7)}
FACES = [{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {4, 3, 7, 8}, {1, 4, 8, 5}, {2, 3, 7, 6}]
GROUP_SIZE = {1: 3, 2: 4, 3: 7, 4: 10, 5: 4, 6: 7}

# Rows whose triangles are given as tabulated.
KEPT = {
    128: [(7, 8, 11)],
    135: [(3, 4, 11), (7, 8, 9), (7, 9, 12), (9, 10, 12)],
    165: [(1, 4, 9), (2, 3, 12), (5, 6, 10), (7, 8, 11)],
    170: [(1, 4, 5), (4, 5, 8), (2, 3, 6), (3, 6, 7)],
    248: [(3, 4, 12), (4, 9, 12), (9, 10, 12)],
    252: [(2, 4, 9), (2, 9, 10)],
    254: [(1, 4, 9)],
}

ROW = re.compile(r"/\*\s*(\d+)\s*\*/\s*\{(\d+),\s*(\d+),\s*\{([^}]*)\}\}")


def crossed_edges(case):
    flag = lambda corner: (case >> (corner - 1)) & 1
    return {e for e, (a, b) in EDGES.items() if flag(a) != flag(b)}


def split_quad(q):
    a, b, c, d = q
    return [(a, b, c), (a, c, d)]


def ring(edges):
    """The edges in order around the cell: neighbours share a face."""
    neighbours = {e: [] for e in edges}
    for face in FACES:
        on_face = [e for e in edges if set(EDGES[e]) <= face]
        if len(on_face) == 2:
            a, b = on_face
            neighbours[a].append(b)
            neighbours[b].append(a)
        elif on_face:
            raise SystemExit(f"edges {sorted(edges)} do not form one ring")
    order = [min(edges)]
    while len(order) < len(edges):
        step = [e for e in neighbours[order[-1]] if e not in order]
        order.append(step[0])
    return order


def triangles_of(kind, groups, edges):
    if kind in (5, 6):
        r = ring(set(edges))
        return [(r[0], r[k], r[k + 1]) for k in range(1, len(r) - 1)]
    out = []
    for g in groups:
        if kind == 1:
            out.append(tuple(g))
        elif kind == 2:
            out += split_quad(g)
        elif kind == 3:
            out += [tuple(g[0:3])] + split_quad(g[3:7])
        elif kind == 4:
            out += [tuple(g[0:3]), tuple(g[3:6])] + split_quad(g[6:10])
    return out


def main():
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else DATA
    text = path.read_text()
    head, rest = text.split(BEGIN)
    _, tail = rest.split(END)
    polygon_rows = {}
    for m in ROW.finditer(head):
        row, ngroups, kind = int(m.group(1)), int(m.group(2)), int(m.group(3))
        edges = [int(e) for e in m.group(4).replace(",", " ").split()]
        if row == 0:
            continue
        size = GROUP_SIZE[kind]
        if len(edges) != ngroups * size or set(edges) != crossed_edges(row):
            raise SystemExit(f"row {row} does not use the crossed edges of its configuration")
        polygon_rows[row] = (kind, [edges[k:k + size] for k in range(0, len(edges), size)], edges)
    if sorted(polygon_rows) != list(range(1, 128)):
        raise SystemExit("the rows 1 to 127 are not all in the data file")

    lines = []
    for row in range(128, 256):
        if row == 255:
            tris = []
        elif row in KEPT:
            tris = KEPT[row]
        else:
            tris = triangles_of(*polygon_rows[255 - row])
        used = [e for t in tris for e in t]
        if len(tris) > 4 or set(used) != crossed_edges(row):
            raise SystemExit(f"row {row}: {tris} is not a triangulation of its crossed edges")
        kind = 1 if tris else 0
        lines.append(f"    /* {row:3d} */ {{{len(tris)}, {kind}, {{{', '.join(str(e) for e in used)}}}}},\n")
    path.write_text(head + BEGIN + "".join(lines) + END + tail)


if __name__ == "__main__":
    main()
