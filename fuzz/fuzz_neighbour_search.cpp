// The neighbour searches of the distance routines on a structure read from a
// QZF file: the first line holds the distance limit and the limit of the
// angles, the rest the file. The listing, the table with standard deviations
// and the table through all operators run on it, then one atom moved.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tlvr_fuzz_input.h"
#include "tlvr_geometry.h"
#include "tlvr_structure_files.h"

namespace geo = tlvr::geometry;
namespace sf = tlvr::structure_files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [first, rest] = tlvr::fuzz::split_first_line(tlvr::fuzz::as_text(data, size));
  float dmax = 3.0f, dangl = 2.5f;
  const std::string limits(first);
  std::sscanf(limits.c_str(), "%f %f", &dmax, &dangl);
  const tlvr::fuzz::Scratch_File file(rest, ".qzf");
  sf::Cell_Type cell;
  sf::Group_Symmetry_Type group;
  sf::Structure_Atom_List_Type atoms;
  sf::init_err_structure_files();
  sf::read_structure_file(file.name(), cell, group, atoms, "qzf");
  // A few hundred atoms at most: the searches of a larger list only take longer.
  if (sf::structure_error || atoms.natoms > 300) return 0;
  geo::Print_Distances_List(dmax, dangl, cell, group, atoms);
  geo::Distances_Angles_With_Sigmas(dmax, dangl, cell, group, atoms);
  geo::Free_Neighbour_Table();
  geo::init_err_geometry();
  geo::Build_Neighbour_Table(0, dmax, cell, group, atoms);
  if (atoms.natoms >= 1 && !atoms.atom.empty()) {
    atoms.atom[0].x[0] += 0.01f;
    geo::Update_Neighbour_Table(1, 0, dmax, cell, group, atoms);
  }
  geo::Free_Neighbour_Table();
  geo::init_err_geometry();
  return 0;
}
