// Helpers of the tesklar tests: the fixtures, molecules read from text,
// runs of the program's routines with the console and the ".tpcr" file
// captured, and the rigid-body blocks read back from a ".tpcr" text.
#pragma once

#include <string>
#include <vector>

#include "tool_tests.h"
#include "tesklar.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"
#include "tlvr_molecular_crystals.h"

namespace tesklar_testing {

inline constexpr int output_unit = 32;

inline std::string fixture(const std::string& name) { return std::string(TESKLAR_TEST_DATA_DIR) + "/" + name; }

inline int count_lines(const std::string& text, const std::string& line) {
  int n = 0;
  for (const std::string& l : tool_tests::lines_of(text)) n += l == line ? 1 : 0;
  return n;
}

// One molecule block read by the library's reader.
inline tesklar::Molecule molecule_from(const std::string& block) {
  const std::vector<std::string> lines = tool_tests::lines_of(block);
  tesklar::Molecule m;
  int first = 1;
  tlvr::molecular_crystals::Parse_Molecule_Lines(lines, first, static_cast<int>(lines.size()), m);
  return m;
}

// The cell of the parameters in the program's frame (x along a).
inline tlvr::crystal_metrics::Cell_Type cell_of(const tesklar::Vec3f& lengths, const tesklar::Vec3f& angles) {
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell(lengths, angles, cell, "A");
  return cell;
}

// Distance in angstrom between two fractional positions of the cell.
inline float distance_in(const tlvr::crystal_metrics::Cell_Type& cell, const tesklar::Vec3f& a, const tesklar::Vec3f& b) {
  return tlvr::math_3d::euclidean_length(tlvr::math_3d::times(cell.Cr_Orth_cel, tlvr::math_3d::difference(a, b)));
}

struct Frame {
  tesklar::Vec3f p1, p2, p3;
};

// The program data of molecules read with their frames (none for a
// frameless one) in a cell.
inline void set_molecules(const std::vector<std::pair<std::string, std::optional<Frame>>>& molecules,
                          const tlvr::crystal_metrics::Cell_Type* cell) {
  tesklar::N_Molecules = static_cast<int>(molecules.size());
  tesklar::Xyz_Given = {};
  for (std::size_t i = 0; i < molecules.size(); ++i) {
    tesklar::Molecules[i] = molecule_from(molecules[i].first);
    if (molecules[i].second) {
      tesklar::Xyz_Given[i] = true;
      tesklar::Xyz_P1[i] = molecules[i].second->p1;
      tesklar::Xyz_P2[i] = molecules[i].second->p2;
      tesklar::Xyz_P3[i] = molecules[i].second->p3;
    }
  }
  tesklar::Cell_Given = cell != nullptr;
  tesklar::Cell = cell ? *cell : tlvr::crystal_metrics::Cell_Type{};
}

struct Run_Text {
  std::string console;
  std::string output;
  bool converted = true;  // what Convert_Molecules returned
};

// Convert_Molecules on the program data as it stands.
inline Run_Text convert() {
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect output(output_unit);
  tesklar::Output_Unit = output_unit;
  const bool converted = tesklar::Convert_Molecules();
  tesklar::Output_Unit = 0;
  return {console.output(), output.output(), converted};
}

// A rigid-body block as it stands in a ".tpcr" text: its title and the four
// lines of each atom.
struct Block_Text {
  std::string title;
  std::vector<std::array<std::string, 4>> atoms;
};

inline std::vector<Block_Text> blocks_of(const std::string& text) {
  const std::vector<std::string> lines = tool_tests::lines_of(text);
  std::vector<Block_Text> blocks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(" => Spherical internal", 0) != 0 && lines[i].rfind(" => Cartesian internal", 0) != 0 &&
        lines[i].rfind(" => Z-matrix type", 0) != 0)
      continue;
    Block_Text block{lines[i], {}};
    std::size_t k = i + 4;  // after the empty line and the two comment lines
    while (k + 3 < lines.size() && !lines[k].empty() && lines[k][0] != ' ') {
      block.atoms.push_back({lines[k], lines[k + 1], lines[k + 2], lines[k + 3]});
      k += 4;
    }
    blocks.push_back(block);
  }
  return blocks;
}

// The number in columns first..last (from 1) of a line.
inline float field(const std::string& line, std::size_t first, std::size_t last) {
  return std::stof(line.substr(first - 1, last - first + 1));
}

}  // namespace tesklar_testing
