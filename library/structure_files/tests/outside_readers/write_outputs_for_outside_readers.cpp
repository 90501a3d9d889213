// Writes a small structure and a density grid in every exported format, for
// general-purpose outside readers to read back and compare:
//     write_outputs_for_outside_readers <structure.cif> <output folder>
// The structure is read from the CIF with our reader; the files written are
// form_kind0.cif, form_kind1.cif, form_kind2.cif, profile.cif, structure.pdb
// and grid.vts, and expected.json with what the files must hold that the
// CIF does not say (the grid and its fractional ranges, and the number of
// atoms in the cell as our library places them).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_one_based.h"
#include "tlvr_structure_files.h"
#include "tlvr_viewer_export.h"

namespace {

namespace sf = tlvr::structure_files;
namespace ve = tlvr::viewer_export;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;

// The grid: extents 3 x 4 x 5 over fractional ranges that start off the
// origin, with values that name their point (i + 10 j + 100 k, from 0).
constexpr std::array<int, 3> grid_n = {3, 4, 5};
constexpr std::array<float, 3> grid_start = {-0.25f, 0.0f, 0.1f};
constexpr std::array<float, 3> grid_end = {0.75f, 1.0f, 0.6f};

int failed(const std::string& what, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), message.c_str());
  return 1;
}

template <typename Range>
std::string json_list(const Range& values) {
  std::string t = "[";
  for (const auto& v : values) {
    if (t.size() > 1) t += ", ";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    t += buf;
  }
  return t + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <structure.cif> <output folder>\n", argv[0]);
    return 2;
  }
  const std::string source = argv[1];
  const std::string dir = std::string(argv[2]) + "/";

  sf::Cell_Type cell;
  sf::Group_Symmetry_Type group;
  sf::Structure_Atom_List_Type atoms;
  sf::read_structure_file(source, cell, group, atoms, "cif");
  if (sf::structure_error) return failed(source, sf::structure_error_message);

  for (int kind : {0, 1, 2}) {
    const std::string name = dir + "form_kind" + std::to_string(kind) + ".cif";
    sf::write_cif_submission_form(name, kind, "tlvr_out", cell, group, atoms);
    if (sf::structure_error) return failed(name, sf::structure_error_message);
  }
  sf::write_powder_cif(dir + "profile.cif", 3);
  if (sf::structure_error) return failed(dir + "profile.cif", sf::structure_error_message);

  // The PDB keeps the Cartesian frame of the cell as read (z along c); its
  // SCALE records say which frame that is.
  ve::export_pdb(cell, group, atoms, dir + "structure");
  if (ve::viewer_export_error) return failed(dir + "structure.pdb", ve::viewer_export_error_message);

  // The grid goes into the frame with x along a and y in the ab plane.
  cm::Cell_Type grid_cell;
  cm::set_crystal_cell(cell.Lengths, cell.Angles, grid_cell, "A");
  std::vector<float> values;
  for (int k = 0; k < grid_n[2]; ++k)
    for (int j = 0; j < grid_n[1]; ++j)
      for (int i = 0; i < grid_n[0]; ++i) values.push_back(static_cast<float>(i + 10 * j + 100 * k));
  ve::export_grid_vts(ve::Grid_View{grid_n, values}, grid_cell, grid_start[0], grid_end[0], grid_start[1],
                      grid_end[1], grid_start[2], grid_end[2], dir + "grid");
  if (ve::viewer_export_error) return failed(dir + "grid.vts", ve::viewer_export_error_message);

  // Every atom at each of its positions in the conventional cell.
  int in_cell = 0;
  for (int i = 1; i <= atoms.natoms; ++i) in_cell += cs::get_multip_pos(tlvr::at1(atoms.atom, i).x, group);

  std::ofstream json(dir + "expected.json");
  json << "{\n"
       << "  \"block\": \"tlvr_out\",\n"
       << "  \"atoms_in_cell\": " << in_cell << ",\n"
       << "  \"grid\": {\n"
       << "    \"n\": " << json_list(grid_n) << ",\n"
       << "    \"start\": " << json_list(grid_start) << ",\n"
       << "    \"end\": " << json_list(grid_end) << ",\n"
       << "    \"values\": " << json_list(values) << "\n"
       << "  }\n"
       << "}\n";
  if (!json) return failed(dir + "expected.json", "cannot be written");
  return 0;
}
