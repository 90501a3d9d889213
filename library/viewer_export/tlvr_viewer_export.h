// Exports for outside viewers: density grids as VTK structured grids and as
// grid streams, and structures as PDB files with every atom expanded over
// the cell.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::viewer_export {

// Error state: set by an exporter that fails (message at most 132
// characters); every exporter clears it when it starts.
inline bool viewer_export_error = false;
inline std::string viewer_export_error_message;
inline constexpr std::size_t viewer_export_message_width = 132;

// A grid of values: extents na, nb, nc and the values with the first index
// fastest (value (i, j, k) at (i-1) + na (j-1) + na nb (k-1)).
struct Grid_View {
  std::array<int, 3> n{};
  std::span<const float> values;
};

// <name>.vts: the grid points from the start to one step short of the end
// of each fractional range, with the values appended raw. Grids whose byte
// counts do not fit the 32-bit header are refused.
void export_grid_vts(const Grid_View& grid, const crystal_metrics::Cell_Type& cell, float x_start, float x_end,
                     float y_start, float y_end, float z_start, float z_end, std::string_view filename);

// <name>.pdb: the cell, its scale matrix and one ATOM record for every
// distinct position of every atom in the cell, with the atom's chemical
// occupancy (its factor m/M times M over the site multiplicity) and its B
// (the isotropic B, else 8 pi^2 times its equivalent U).
void export_pdb(const crystal_metrics::Cell_Type& cell, const crystallographic_symmetry::Group_Symmetry_Type& group,
                const atom_lists::Structure_Atom_List_Type& atoms, std::string_view filename);

// <name>.pgrid (kind "P" or "p") or <name>.ggrid: header, extents, cell and
// the values.
void export_grid_stream(const Grid_View& grid, const crystal_metrics::Cell_Type& cell, std::string_view title,
                        std::string_view filename, std::string_view kind);

}  // namespace tlvr::viewer_export
