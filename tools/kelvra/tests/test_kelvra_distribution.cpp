// The bond-length distribution from a neighbour table written by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvra.h"
#include "kelvra_testing.h"
#include "tlvr_atom_lists.h"
#include "tlvr_fortran_io.h"

namespace kelvra {
namespace {

using testing::Slot;
using testing::set_neighbours;

// Compares whole reports of Bonds_Distribution with the text expected. A test first writes the
// global neighbour table, then distribution() makes an atom list from the symbols and returns what
// was written to the unit. The symbol at place k stands for atom k + 1 of the table, so both must
// be in the same order. The limit of 3.2 passed there also appears in the header text, and the two
// have to change together.
constexpr int unit = 71;

const std::string header =
    "\n"
    "  ---------------------------------------------\n"
    "  {--- BONDS DISTRIBUTIONS (UP TO  3.200 ) ---}\n"
    "  ---------------------------------------------\n";

// Only the label and the symbol are set; the other members stay as the allocation leaves them.
tlvr::atom_lists::Structure_Atom_List_Type atoms_of(const std::vector<std::string>& symbols) {
  tlvr::atom_lists::Structure_Atom_List_Type list;
  tlvr::atom_lists::Allocate_Atom_List(static_cast<int>(symbols.size()), list);
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    list.atom[k].label = symbols[k] + std::to_string(k + 1);
    list.atom[k].chem_symbol = symbols[k];
  }
  return list;
}

std::string distribution(const std::vector<std::string>& symbols) {
  tlvr::fortran_io::Unit_Redirect out(unit);
  Bonds_Distribution(atoms_of(symbols), 3.2f, unit);
  return out.output();
}

class Distribution : public testing::Kelvra_Test {};

TEST_F(Distribution, EqualLengthsWithinAThousandthAreGrouped) {
  // Si1 with three oxygens at 1.6100, 1.6105 and 1.6200; each oxygen sees Si1.
  set_neighbours({{{2, 1.6100f}, {3, 1.6105f}, {4, 1.6200f}}, {{1, 1.6100f}}, {{1, 1.6105f}}, {{1, 1.6200f}}});
  // 1.6105 lies 0.0005 above 1.6100 and joins it, and the group prints its first length; 1.6200 is
  // 0.0100 away and starts its own. Each bond is listed from both ends, so both orders of the pair
  // show three.
  EXPECT_EQ(distribution({"Si", "O", "O", "O"}),
            header +
                "\n Bond type: SI - O       Num:    3\n"
                "  Num. Bonds         Distance\n"
                "     2                  1.6100\n"
                "     1                  1.6200\n"
                "\n Bond type: O  - SI      Num:    3\n"
                "  Num. Bonds         Distance\n"
                "     2                  1.6100\n"
                "     1                  1.6200\n");
}

TEST_F(Distribution, AGroupIsMeasuredFromItsFirstLength) {
  // Contacts between atoms of one species, listed from both ends.
  set_neighbours({{{2, 1.0016f}, {2, 1.0000f}}, {{1, 1.0008f}}});
  // In rising order the lengths are 1.0000, 1.0008 and 1.0016. The last is 0.0008 from its
  // neighbour but 0.0016 from the first of the group, so it starts a new one. "Fe" and "FE" count
  // as one species.
  EXPECT_EQ(distribution({"Fe", "FE"}), header +
                                            "\n Bond type: FE - FE      Num:    3\n"
                                            "  Num. Bonds         Distance\n"
                                            "     2                  1.0000\n"
                                            "     1                  1.0016\n");
}

TEST_F(Distribution, TwentyOneElementsAreTooMany) {
  const std::vector<std::string> symbols = {"H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na",
                                            "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca", "Sc"};
  // Each atom needs a row of its own here, so the same single contact is repeated for every
  // symbol.
  set_neighbours(std::vector<std::vector<Slot>>(symbols.size(), {{1, 2.0f}}));
  EXPECT_EQ(distribution(symbols), header + "\nOverflow the number of different species the program can use\n");
  // Without atoms nothing is written, not even the header, though the table still holds its 21
  // rows.
  EXPECT_EQ(distribution({}), "");
}

}  // namespace
}  // namespace kelvra
