// Writes our reading of each CIF or SHELX file (.res, .ins) named on the
// command line, for an outside reader to compare with its own reading of
// the same file:
//     write_cif_readings_for_outside_readers a.cif b.res > readings.txt
// For each data block of a CIF (each file of SHELX), tab-separated lines:
// "file", its name and the block number; "cell" and the six values;
// "general" and the general multiplicity of the group; "atom", the label,
// x, y, z, the occupancy factor, Ueq, the site multiplicity, then "aniso"
// and the six U_ij (11, 22, 33, 12, 13, 23, angstrom squared) or "iso" of
// each atom; "ops" and the group's operators separated by ";". A block our
// reader refuses gives "error" and the message, and the program ends
// with 1. With --through-shelx and a folder first, each CIF block is
// written into the folder as a SHELX instruction file (<name>_<block>.ins)
// by our writer, and the reading given is that of the file written.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "tlvr_one_based.h"
#include "tlvr_structure_files.h"

namespace {

namespace sf = tlvr::structure_files;

bool is_shelx(std::string_view name) { return name.ends_with(".res") || name.ends_with(".ins"); }

// The number of data blocks of the CIF (1 when it holds no header).
int blocks_of(const char* name) {
  std::array<std::string, 64> names;
  std::array<sf::Phase_Line_Range, 64> ranges{};
  int n = 0;
  sf::count_phases_in_cif(name, n, names, ranges);
  return n > 0 ? n : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int failures = 0;
  int first = 1;
  std::string through_shelx;  // the folder of the SHELX files written, when asked for
  if (argc > 2 && std::string_view(argv[1]) == "--through-shelx") {
    through_shelx = argv[2];
    first = 3;
  }
  for (int a = first; a < argc; ++a) {
    const bool shelx = is_shelx(argv[a]);
    const int blocks = shelx ? 1 : blocks_of(argv[a]);
    for (int b = 1; b <= blocks; ++b) {
      sf::Cell_Type cell;
      sf::Group_Symmetry_Type group;
      sf::Structure_Atom_List_Type atoms;
      sf::init_err_structure_files();
      std::string name = argv[a];
      sf::read_structure_file(name, cell, group, atoms, shelx ? "shx" : "cif", b);
      if (!through_shelx.empty() && !sf::structure_error) {
        const std::string stem = std::filesystem::path(name).stem().string();
        name = (std::filesystem::path(through_shelx) / (stem + "_" + std::to_string(b) + ".ins")).string();
        sf::write_shx_ins_file(name, 2, stem, 0.71073f, 4, cell, group, atoms);
        if (!sf::structure_error) sf::read_structure_file(name, cell, group, atoms, "shx");
      }
      std::printf("file\t%s\t%d\n", name.c_str(), b);
      if (sf::structure_error) {
        std::printf("error\t%s\n", sf::structure_error_message.c_str());
        ++failures;
        continue;
      }
      std::printf("cell\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\n", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                  cell.Angles[0], cell.Angles[1], cell.Angles[2]);
      std::printf("general\t%d\n", group.Multiplicity);
      for (int k = 1; k <= atoms.natoms; ++k) {
        const sf::Structure_Atom_Type& atom = tlvr::at1(atoms.atom, k);
        std::printf("atom\t%s\t%.6f\t%.6f\t%.6f\t%.8g\t%.6f\t%d", atom.label.c_str(), atom.x[0], atom.x[1],
                    atom.x[2], atom.occ, atom.ueq, atom.mult);
        if (atom.thermal_kind == "aniso") {
          const tlvr::crystal_metrics::Tensor6 u = atom.aniso_kind == "beta"
                                                       ? tlvr::crystal_metrics::convert_betas_u(atom.u, cell)
                                                       : atom.u;
          std::printf("\taniso\t%.8g\t%.8g\t%.8g\t%.8g\t%.8g\t%.8g\n", u[0], u[1], u[2], u[3], u[4], u[5]);
        } else {
          std::printf("\tiso\n");
        }
      }
      std::string ops;
      for (int k = 1; k <= group.Multiplicity && k <= static_cast<int>(group.SymopSymb.size()); ++k)
        ops += (k > 1 ? ";" : "") + tlvr::at1(group.SymopSymb, k);
      std::printf("ops\t%s\n", ops.c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}
