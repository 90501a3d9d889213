// The diagrams of a size or strain table: the body of the points whose
// distance from the origin does not exceed the normalised value in their
// direction, sampled on a 61^3 grid over the cube from -1 to 1, as the map
// file of the Fourier-map programs (.bin), a VTK structured grid (.vts) and
// a grid stream (.ggrid).
#include <algorithm>  // clamp
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_density_maps.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output_mic_internal.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"  // note_failed_write
#include "tlvr_math_3d.h"
#include "tlvr_viewer_export.h"

namespace tlvr::engine::detail {

namespace {

constexpr int grid_points = 61;
constexpr float inside_value = 20.0f;
constexpr std::size_t run_title_width = 150;

// The nearest whole number, halves away from zero.
int nearest(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace

void Write_Size_Strain_Diagram(int phase, const Direction_Table& table, std::string_view stem, std::string_view kind) {
  density_maps::Bin_Map_File map;
  map.Title = text::pad_to(kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram", density_maps::bin_map_title_width);
  crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, map.Cell, "A");
  map.Group = at1(Phase_Space_Group, phase);
  atom_lists::Allocate_Atom_List(1, map.Atoms);
  if (!map.Atoms.atom.empty()) {
    map.Atoms.atom[0].label = "Fedum";
    map.Atoms.atom[0].chem_symbol = "Fe";
    map.Atoms.atom[0].scatterer_symbol = "Fe";
  }
  map.File_Reals = {2.0f, 2.0f, 0.0f};
  map.Variable_Integer = 1;
  map.Variable_Range = {0.0f, 1.0f, 2.0f};
  map.Points = {grid_points, grid_points, grid_points};
  map.Minimum = 0.0f;
  map.Maximum = inside_value;
  map.Ranges = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  const float step = 1.0f / static_cast<float>(grid_points - 1);
  map.Steps = {step, step, step};
  map.Tail = {5.0f, 0.0f};

  // The body: the lower half mirrors the upper.
  map.Values = density_maps::Density_Map(grid_points, grid_points, grid_points);
  const float delta = 2.0f / static_cast<float>(grid_points - 1);
  for (int iz = 1; iz <= grid_points; ++iz)
    for (int iy = 1; iy <= grid_points; ++iy)
      for (int ix = 1; ix <= grid_points; ++ix) {
        const math_3d::Vec3<float> p = {-1.0f + static_cast<float>(ix - 1) * delta,
                                        -1.0f + static_cast<float>(iy - 1) * delta,
                                        -1.0f + static_cast<float>(iz - 1) * delta};
        float r = 0.0f, theta = 0.0f, phi = 0.0f;
        math_3d::get_spheric_coord_sp(p, r, theta, phi, "D");
        if (theta > 90.0f) theta = 180.0f - theta;
        if (phi < 0.0f) phi += 360.0f;
        const int t = std::clamp(nearest(theta), 0, diagram_thetas - 1);
        const int f = std::clamp(nearest(phi), 0, diagram_phis - 1);
        map.Values(ix, iy, iz) = r > table[static_cast<std::size_t>(t * diagram_phis + f)] ? 0.0f : inside_value;
      }

  const std::string base(text::trimmed(stem));
  const std::string name = base + ".bin";
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) {
      Open_File_Name = name;
      Report_Open_Error(mic_unit);
      Stop_On_Output_Open_Error();
    }
    density_maps::write_bin_map_file(map, out);
    out.close();
    if (!out) fortran_io::note_failed_write(name);
  }
  // The viewer's grid files: one that does not open is named and fails the
  // run (one not written whole the library notes itself).
  const auto grid_file_failed = [] {
    if (!viewer_export::viewer_export_error) return;
    Write_Screen_Line(viewer_export::viewer_export_error_message);
    Note_Output_Not_Opened_In(viewer_export::viewer_export_error_message);
  };
  const viewer_export::Grid_View grid{map.Points, map.Values.values()};
  viewer_export::export_grid_vts(grid, map.Cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, base);
  grid_file_failed();
  viewer_export::export_grid_stream(grid, map.Cell, text::pad_to(Pcr_Title, run_title_width), base, "G");
  grid_file_failed();
}

}  // namespace tlvr::engine::detail
