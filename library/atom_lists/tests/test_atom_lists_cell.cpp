// Cell contents, label pairs, atoms of the cell and site images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "space_groups.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"

namespace al = tlvr::atom_lists;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace fio = tlvr::fortran_io;

using tlvr::test_support::group_of;

namespace {

// Charge and moment are set to non-zero values so that the tests can follow them into the cell
// contents and the printed lines.
al::Structure_Atom_List_Type one_atom(const char* label, al::Vec3f x) {
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(1, list);
  list.atom[0].label = label;
  list.atom[0].chem_symbol = "Fe";
  list.atom[0].x = x;
  list.atom[0].charge = 3;
  list.atom[0].moment = 4.5f;
  return list;
}

TEST(CellContents, AllocationSizesAndCapacity) {
  struct Case {
    int nasym, nops;
    float dmax;
    int natoms, capacity;
  };
  // The number of positions is the product of the first two arguments, 4 * 8 = 32 in the first
  // case. The capacity is a separate figure: a single position with a distance of 6 still gets
  // 120, and an empty cell gets 1.
  for (const Case c : {Case{4, 8, 3.0f, 32, 32}, Case{1, 1, 6.0f, 1, 120}, Case{0, 8, 1.0f, 0, 1}}) {
    al::Cell_Contents_Type r;
    al::Allocate_Cell_Contents(c.nasym, c.nops, c.dmax, r);
    EXPECT_EQ(r.natoms, c.natoms);
    EXPECT_EQ(r.capacity, c.capacity);
    EXPECT_EQ(r.labels.size(), static_cast<std::size_t>(c.natoms));
  }
  al::Cell_Contents_Type r;
  // This allocation makes four entries (2 * 2), which the next one finds in place.
  al::Allocate_Cell_Contents(2, 2, 3.0f, r);
  r.labels[1] = "Fe1_2";
  r.xyz[1] = {0.5f, 0.5f, 0.5f};
  r.distinct_count = 7;
  al::Allocate_Cell_Contents(3, 3, 3.0f, r);  // arrays keep their size, contents cleared
  EXPECT_EQ(r.natoms, 9);
  EXPECT_EQ(r.labels.size(), 4u);
  EXPECT_EQ(r.labels[1], "");
  EXPECT_EQ(r.xyz[1], (al::Vec3f{0, 0, 0}));
  // The distinct count is not among the contents that a new allocation clears.
  EXPECT_EQ(r.distinct_count, 7);
  al::Free_Cell_Contents(r);
  EXPECT_TRUE(r.labels.empty());
  EXPECT_EQ(r.natoms, 9);
}

TEST(CellContents, ConversionsToAndFromAtomLists) {
  al::Cell_Contents_Type r;
  al::Allocate_Cell_Contents(2, 1, 1.0f, r);
  r.labels = {"Fe1_1", "O2_3"};
  r.xyz = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
  r.charges = {3, -2};
  r.moments = {4.5f, 0};
  // The last of the extra values of the second position is set, which shows below that the row is
  // carried over to its end.
  r.var[1][9] = 7;
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(2, list);
  // Info has no counterpart in the cell contents, so the conversion must leave the text already in
  // the list alone.
  list.atom[1].info = "kept";
  al::Cell_Contents_To_List(r, list);
  EXPECT_EQ(list.atom[0].label, "Fe1_1");
  EXPECT_EQ(list.atom[0].chem_symbol, "Fe");
  // The symbol is the first two characters of the label, digit included: Fe1_1 gives Fe, but O2_3
  // gives O2.
  EXPECT_EQ(list.atom[1].chem_symbol, "O2");
  EXPECT_EQ(list.atom[1].charge, -2.0f);
  EXPECT_EQ(list.atom[1].aux_values[9], 7.0f);
  EXPECT_EQ(list.atom[1].occ, 1.0f);
  EXPECT_EQ(list.atom[1].mult, 1);
  EXPECT_EQ(list.atom[1].info, "kept");

  al::Cell_Contents_Type back;
  al::Allocate_Cell_Contents(2, 1, 1.0f, back);
  // The way back restores labels, coordinates and extra values, so these are compared with the
  // contents the list was made from.
  al::List_To_Cell_Contents(list, back);
  EXPECT_EQ(back.labels, r.labels);
  EXPECT_EQ(back.xyz, r.xyz);
  EXPECT_EQ(back.var, r.var);
  EXPECT_EQ(back.charges, (std::vector<float>{0, 0}));  // not copied
}

TEST(CellContents, LabelPairs) {
  struct Case {
    const char* a;
    const char* b;
    const char* text;
  };
  // The text is eight characters wide. The results are as if the first label, cut at its
  // underscore, were laid down from column 1 and the second written over it from column 5. Ca12345
  // and Na thus give Ca12Na5, where the 5 is left over from the first label.
  for (const Case c : {Case{"Fe1_3", "O2_11", "Fe1 O2  "}, Case{"Fe1", "O2", "Fe1 O2  "},
                       Case{"Ca123_1", "O_2", "Ca12O   "}, Case{"Ca12345_1", "Na_2", "Ca12Na5 "}})
    EXPECT_EQ(al::Label_Pair_Text(c.a, c.b), c.text) << c.a << " " << c.b;
  const std::string pair = al::Label_Pair_Text("Fe1_3", "O2_11");
  // The order of the two labels and their position numbers do not matter; only the parts before
  // the underscore are compared with the pair.
  EXPECT_TRUE(al::Same_Label_Pair("O2_5", "Fe1_1", pair));
  EXPECT_TRUE(al::Same_Label_Pair("Fe1_7", "O2_2", pair));
  // A label without an underscore is not matched here, although Label_Pair_Text accepts one.
  EXPECT_FALSE(al::Same_Label_Pair("Fe1", "O2_2", pair));
  EXPECT_FALSE(al::Same_Label_Pair("Fe2_1", "O2_2", pair));
  // An empty part before the underscore matches the pair.
  EXPECT_TRUE(al::Same_Label_Pair("_1", "O2_2", pair));
}

TEST(AtomsInCell, PositionsMultiplicitiesAndLabels) {
  const cs::Group_Symmetry_Type g = group_of("P 1 21/c 1");
  // The x of 1.1 lies outside the cell on purpose, to tell the first position, which is kept as
  // given, from its images, which are brought into the cell.
  al::Structure_Atom_List_Type atoms = one_atom("Fe1", {1.1f, 0.2f, 0.3f});
  al::Cell_Contents_Type cell;
  al::Allocate_Cell_Contents(1, g.Multiplicity, 2.0f, cell);
  std::string text;
  {
    // The redirect collects what is written to unit 77 while it lives, so the text must be taken
    // before the scope closes.
    fio::Unit_Redirect out(77);
    al::Print_Atoms_In_Cell(77, true, true, g, atoms, cell);
    text = out.output();
  }
  // The call also writes to the input list: the multiplicity of the site is stored back into the
  // atom.
  EXPECT_EQ(atoms.atom[0].mult, 4);
  EXPECT_EQ(cell.natoms, 4);
  EXPECT_EQ(cell.labels[0], "Fe1_1");
  EXPECT_EQ(cell.labels[3], "Fe1_4");
  EXPECT_EQ(cell.xyz[0], (al::Vec3f{1.1f, 0.2f, 0.3f}));  // the first as given
  // Starts at 1 because the first position still has its x of 1.1.
  for (int k = 1; k < 4; ++k)
    for (float v : cell.xyz[static_cast<std::size_t>(k)]) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 1.0f);
    }
  EXPECT_EQ(cell.charges[2], 3.0f);
  EXPECT_NE(text.find("     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL \n"), std::string::npos);
  EXPECT_NE(text.find("       Fe1_1     1.10000   0.20000   0.30000   M =  4.500 Q =  3.000\n"), std::string::npos)
      << text;
}

TEST(AtomsInCell, PositionNumbersBeyondNinetyNineAreWrittenInFull) {
  const cs::Group_Symmetry_Type g = group_of("F m -3 m");
  // A general position, so no images coincide and the full 48 * 4 = 192 positions of the F-centred
  // group are reached.
  al::Structure_Atom_List_Type atoms = one_atom("X", {0.11f, 0.23f, 0.37f});
  al::Site_Images_Set_Type images;
  cm::Cell_Type cell;
  cm::set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell);
  al::Build_Site_Images(g, cell, atoms, images);
  ASSERT_EQ(images.natoms, 1);
  ASSERT_EQ(images.atom[0].mult, 192);
  // The numbers start at 1, so index 99 is the first one that needs three digits.
  EXPECT_EQ(images.atom[0].labels[99], "X_100");
  EXPECT_EQ(images.atom[0].labels[191], "X_192");

  al::Cell_Contents_Type contents;
  al::Allocate_Cell_Contents(1, g.Multiplicity, 2.0f, contents);
  al::Print_Atoms_In_Cell(0, false, true, g, atoms, contents);
  // Centring copies count as the position they come from.
  EXPECT_EQ(atoms.atom[0].mult, 48);
  EXPECT_EQ(contents.labels[47], "X_48");
}

TEST(SiteImages, ImagesAcrossTheCellEdgeAreOnePosition) {
  struct Case {
    const char* group;
    al::Vec3f x;
    // The expected counts follow from the site. The point of P m -3 m lies within 0.0001 of (0, 0,
    // 1/2) and so has its three positions, with the small offsets from the cell edge ignored. The
    // general point of C 1 2/m 1 has 4 * 2 = 8, centring included.
    int mult;
  };
  // (0, 0, z) of P 1 2/m 1 lies on the twofold axis: two positions, whichever
  // side of the cell edge the images fall.
  for (const Case c : {Case{"P 1 2/m 1", {0.0f, 0.0f, 0.27f}, 2}, Case{"P 1 2/m 1", {-0.0002f, 0.1f, 0.27f}, 4},
                       Case{"P 1 2/m 1", {0.9999f, 0.1f, 0.27f}, 4}, Case{"C 1 2/m 1", {0.1f, 0.2f, 0.3f}, 8},
                       Case{"P 1", {0.2f, 0.3f, 0.4f}, 1}, Case{"P m -3 m", {0.9999f, 0.0001f, 0.5f}, 3}}) {
    const cs::Group_Symmetry_Type g = group_of(c.group);
    al::Structure_Atom_List_Type atoms = one_atom("A", c.x);
    cm::Cell_Type cell;
    // One monoclinic cell serves all the groups, even the cubic one, since the expected counts
    // depend on fractional coordinates only.
    cm::set_crystal_cell({5, 6, 7}, {90, 100, 90}, cell);
    al::Site_Images_Set_Type images;
    al::Build_Site_Images(g, cell, atoms, images);
    ASSERT_EQ(images.natoms, 1);
    EXPECT_EQ(images.atom[0].mult, c.mult) << c.group << " " << c.x[0];
    // The symmetry module counts the same positions without a cell, so the two results must agree.
    EXPECT_EQ(images.atom[0].mult, cs::get_multip_pos(c.x, g)) << c.group << " " << c.x[0];
    EXPECT_EQ(images.atom[0].chem_symbol, "Fe");
  }
}

TEST(SiteImages, ListingWithCartesianCoordinates) {
  const cs::Group_Symmetry_Type g = group_of("P -1");
  al::Structure_Atom_List_Type atoms = one_atom("O1", {0.25f, 0.5f, 0.75f});
  cm::Cell_Type cell;
  // In a cubic cell of 4 A the Cartesian coordinates are four times the fractional ones, so 0.25,
  // 0.5, 0.75 is listed as 1, 2, 3.
  cm::set_crystal_cell({4, 4, 4}, {90, 90, 90}, cell);
  al::Site_Images_Set_Type images;
  std::string text;
  {
    fio::Unit_Redirect out(78);
    al::Build_Site_Images(g, cell, atoms, images, 78);
    text = out.output();
  }
  EXPECT_NE(text.find(" => Equivalent positions of atom: O1                  \n"), std::string::npos);
  EXPECT_NE(text.find("       O1_1                     0.25000   0.50000   0.75000     1.00000   2.00000   3.00000\n"),
            std::string::npos)
      << text;
  // Inversion gives (-0.25, -0.5, -0.75), which is moved into the cell as (0.75, 0.5, 0.25) before
  // the Cartesian values 3, 2, 1 are formed.
  EXPECT_NE(text.find("       O1_2                     0.75000   0.50000   0.25000     3.00000   2.00000   1.00000\n"),
            std::string::npos);
}

}  // namespace
