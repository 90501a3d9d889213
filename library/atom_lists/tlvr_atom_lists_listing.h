// Readable tables of an atom list: one line per atom, then the anisotropic
// atoms with their values in the other two conventions and the principal
// axes of their displacement ellipsoids.
#pragma once

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"

namespace tlvr::atom_lists {

// Writes the table of the list to a text unit. mode 0 short table, 1 long
// table (moment, charge, "-" for inactive atoms); any other mode writes the
// headings and the anisotropic table only. Without a cell the conversions
// to and from betas and the ellipsoid analysis are left out.
void Print_Atom_List(const Structure_Atom_List_Type& list, int mode = 0, int unit = 6,
                     const crystal_metrics::Cell_Type* cell = nullptr);

}  // namespace tlvr::atom_lists
