// Writes our reading of each CIF named on the command line, for an outside
// reader to compare with its own reading of the same file:
//     write_cif_readings_for_outside_readers a.cif b.cif > readings.txt
// For each file, tab-separated lines: "file" and its name; "cell" and the
// six values; "atom", the label, x, y and z of each atom; "ops" and the
// group's operators separated by ";". A file our reader refuses gives
// "error" and the message, and the program ends with 1.
#include <cstdio>
#include <string>

#include "tlvr_one_based.h"
#include "tlvr_structure_files.h"

namespace {

namespace sf = tlvr::structure_files;

}  // namespace

int main(int argc, char** argv) {
  int failures = 0;
  for (int a = 1; a < argc; ++a) {
    sf::Cell_Type cell;
    sf::Group_Symmetry_Type group;
    sf::Structure_Atom_List_Type atoms;
    sf::init_err_structure_files();
    sf::read_structure_file(argv[a], cell, group, atoms, "cif");
    std::printf("file\t%s\n", argv[a]);
    if (sf::structure_error) {
      std::printf("error\t%s\n", sf::structure_error_message.c_str());
      ++failures;
      continue;
    }
    std::printf("cell\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\n", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                cell.Angles[0], cell.Angles[1], cell.Angles[2]);
    for (int k = 1; k <= atoms.natoms; ++k) {
      const sf::Structure_Atom_Type& atom = tlvr::at1(atoms.atom, k);
      std::printf("atom\t%s\t%.6f\t%.6f\t%.6f\n", atom.label.c_str(), atom.x[0], atom.x[1], atom.x[2]);
    }
    std::string ops;
    for (int k = 1; k <= group.Multiplicity && k <= static_cast<int>(group.SymopSymb.size()); ++k)
      ops += (k > 1 ? ";" : "") + tlvr::at1(group.SymopSymb, k);
    std::printf("ops\t%s\n", ops.c_str());
  }
  return failures == 0 ? 0 : 1;
}
