// Expansion of atom lists to the cell and the merging of map peaks into them.
#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <string>
#include <vector>

#include "crystal_cells.h"
#include "space_groups.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystallographic_symmetry.h"

namespace al = tlvr::atom_lists;
namespace cs = tlvr::crystallographic_symmetry;

using tlvr::test_support::group_of;

namespace {

// The tests fill this by position, so the order of the fields matters; trailing ones may be left
// out and then describe a fully occupied, active atom.
struct Site {
  std::string label;
  al::Vec3f x;
  float occ = 1.0f;
  int mult = 1;
  bool active = true;
};

// Charge and the first auxiliary index get the same marker values in each atom, so that a test can
// tell whether the expansion copied fields it does not compute.
al::Structure_Atom_List_Type list_of(const std::vector<Site>& sites) {
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(static_cast<int>(sites.size()), list);
  for (std::size_t k = 0; k < sites.size(); ++k) {
    al::Structure_Atom_Type& a = list.atom[k];
    a.label = sites[k].label;
    // The symbol is simply the first two characters of the label, or the whole label if it is
    // shorter, so O1 yields O1 and not O.
    a.chem_symbol = sites[k].label.substr(0, 2);
    a.x = sites[k].x;
    a.occ = sites[k].occ;
    a.mult = sites[k].mult;
    a.active = sites[k].active;
    a.charge = 2.0f;
    a.aux_index[0] = 7;
  }
  return list;
}

// Positions equal up to a lattice translation, written by hand per test.
bool same_position(const al::Vec3f& a, const al::Vec3f& b) {
  for (int l = 0; l < 3; ++l) {
    // Removing the nearest whole number leaves the distance within the lattice: 0.9 against -0.1
    // differs by 1.0 and so counts as equal. Working in double keeps the subtraction from adding
    // rounding of its own.
    const double d = static_cast<double>(a[l]) - b[l];
    if (std::fabs(d - std::round(d)) > 1e-4) return false;
  }
  return true;
}

TEST(FillCellFromList, GeneralPositionGivesOneRecordPerOperator) {
  for (const char* symbol : {"P 21/c", "P 63/m m c", "F m -3 m", "I a -3 d"}) {
    SCOPED_TRACE(symbol);
    const cs::Group_Symmetry_Type g = group_of(symbol);
    // The multiplicity of 9 fits none of the groups; it only serves to show which record keeps the
    // source's value.
    const al::Structure_Atom_List_Type source = list_of({{"A", {0.1012f, 0.2034f, 0.3071f}, 0.5f, 9}});
    al::Structure_Atom_List_Type cell;
    al::Fill_Cell_From_List(g, source, cell, true);
    // On a general position no two operators give the same point, so the number of records is the
    // full number of operators, centring included.
    ASSERT_EQ(cell.natoms, g.Multiplicity);
    ASSERT_EQ(cell.atom.size(), static_cast<std::size_t>(g.Multiplicity));
    for (int t = 1; t <= cell.natoms; ++t) {
      const al::Structure_Atom_Type& a = cell.atom[static_cast<std::size_t>(t - 1)];
      // The first record keeps the plain label and the source multiplicity. The images are
      // numbered from 2 and get multiplicity 1.
      EXPECT_EQ(a.label, t == 1 ? std::string("A") : "A_" + std::to_string(t));
      EXPECT_EQ(a.mult, t == 1 ? 9 : 1);
      // Only one operator leads to each record here, so the occupancy stays that of the source.
      EXPECT_FLOAT_EQ(a.occ, 0.5f);
      EXPECT_EQ(a.charge, 2.0f);  // the other fields are the source's
      EXPECT_EQ(a.aux_index[0], 7);
      // Zero is allowed and one is not, which gives each position a single representation in the
      // cell.
      for (float c : a.x) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LT(c, 1.0f);
      }
    }
  }
}

TEST(FillCellFromList, SpecialPositionsCollectTheOccupancyOfTheirStabiliser) {
  struct Case {
    const char* symbol;
    // False expands with the primitive part of the group only; true adds the centring copies.
    bool conventional;
    al::Vec3f x;
    int records;
    // Equals 0.25 times the number of operators that leave the site in place: two at the inversion
    // centre of P -1 give 0.5, four at the origin of C 2/m give 1.0. A centring translation makes
    // a new record and adds nothing to the occupancy.
    float occ;  // of each record, source occupancy 0.25
  };
  // The mirror cases need a tolerance across the face: y = 1e-6 is reflected to -1e-6, which wraps
  // to 0.999999, yet the two must merge. At y = 0.25 the image is at 0.75 and both records keep
  // 0.25.
  const Case cases[] = {
      {"P -1", false, {0.0f, 0.0f, 0.0f}, 1, 0.5f},          // inversion centre at the origin
      {"C 2/m", false, {0.0f, 0.0f, 0.0f}, 1, 1.0f},         // primitive part: four operators, no centring
      {"C 2/m", true, {0.0f, 0.0f, 0.0f}, 2, 1.0f},          // and the C-centred copy
      {"P -1", false, {0.5f, 0.0f, 1.0f}, 1, 0.5f},          // 0.0 and 1.0 are one position
      {"P 1 m 1", true, {0.3f, 1.0e-6f, 0.2f}, 1, 0.5f},     // 1e-6 from the face y = 0 on the mirror
      {"P 1 m 1", true, {0.3f, 0.9999995f, 0.2f}, 1, 0.5f},  // and just below 1
      {"P 1 m 1", true, {0.3f, 0.25f, 0.2f}, 2, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " y=" + std::to_string(c.x[1]));
    const cs::Group_Symmetry_Type g = group_of(c.symbol);
    al::Structure_Atom_List_Type cell;
    al::Fill_Cell_From_List(g, list_of({{"M1", c.x, 0.25f}}), cell, c.conventional);
    ASSERT_EQ(cell.natoms, c.records);
    for (const al::Structure_Atom_Type& a : cell.atom) EXPECT_FLOAT_EQ(a.occ, c.occ);
  }
}

TEST(FillCellFromList, InactiveAtomsAndEmptyLists) {
  const cs::Group_Symmetry_Type g = group_of("P 21/c");
  al::Structure_Atom_List_Type cell;
  // A is inactive and leaves no record. B sits on an inversion centre of P 21/c, so the four
  // operators give only two positions.
  al::Fill_Cell_From_List(g, list_of({{"A", {0.1f, 0.2f, 0.3f}, 1.0f, 4, false}, {"B", {0, 0, 0}}}), cell, true);
  ASSERT_EQ(cell.natoms, 2);
  EXPECT_EQ(cell.atom[0].label, "B");
  // The numbering starts afresh for each atom and is not shifted by the skipped one.
  EXPECT_EQ(cell.atom[1].label, "B_2");
  // The output still holds two atoms from the call above, so this also checks that old records are
  // removed.
  al::Fill_Cell_From_List(g, al::Structure_Atom_List_Type{}, cell, true);
  EXPECT_EQ(cell.natoms, 0);
  EXPECT_TRUE(cell.atom.empty());
}

// A long label and its position numbers are kept whole: cut to a width,
// the positions of one site would share a name.
TEST(FillCellFromList, LabelsOfLongSitesStayWholeAndDistinct) {
  const cs::Group_Symmetry_Type g = group_of("F m -3 m");
  al::Structure_Atom_List_Type cell;
  al::Fill_Cell_From_List(g, list_of({{"Oxygen_site_number1", {0.11f, 0.23f, 0.37f}}}), cell, true);
  ASSERT_EQ(cell.natoms, 192);
  EXPECT_EQ(cell.atom[191].label, "Oxygen_site_number1_192");
  // Position numbers are written without leading zeros or blanks.
  EXPECT_EQ(cell.atom[8].label, "Oxygen_site_number1_9");
  // A set drops repeated labels, so equal sizes mean that no two positions share one.
  std::set<std::string> labels;
  for (const al::Structure_Atom_Type& a : cell.atom) labels.insert(a.label);
  EXPECT_EQ(labels.size(), cell.atom.size());
}

// Cell contents of known structures against positions written out by hand.
TEST(FillCellFromList, CellContentsOfKnownStructures) {
  struct Case {
    const char* name;
    const char* symbol;
    std::vector<Site> asymmetric;
    // Written as the formulas give them, so some coordinates are negative; same_position takes
    // care of the lattice translations.
    std::vector<std::pair<std::string, al::Vec3f>> cell;  // base label and position
  };
  // The free coordinates of the oxygen sites in rutile and wurtzite; the remaining coordinates are
  // fixed by symmetry.
  const float xo = 0.305f, zo = 0.382f;
  const float t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  const std::vector<Case> cases = {
      {"rock salt",
       "F m -3 m",
       {{"Na", {0, 0, 0}}, {"Cl", {0.5f, 0.5f, 0.5f}}},
       {{"Na", {0, 0, 0}},
        {"Na", {0, 0.5f, 0.5f}},
        {"Na", {0.5f, 0, 0.5f}},
        {"Na", {0.5f, 0.5f, 0}},
        {"Cl", {0.5f, 0.5f, 0.5f}},
        {"Cl", {0.5f, 0, 0}},
        {"Cl", {0, 0.5f, 0}},
        {"Cl", {0, 0, 0.5f}}}},
      {"rutile",
       "P 42/m n m",
       {{"Ti", {0, 0, 0}}, {"O", {xo, xo, 0}}},
       {{"Ti", {0, 0, 0}},
        {"Ti", {0.5f, 0.5f, 0.5f}},
        {"O", {xo, xo, 0}},
        {"O", {-xo, -xo, 0}},
        {"O", {0.5f + xo, 0.5f - xo, 0.5f}},
        {"O", {0.5f - xo, 0.5f + xo, 0.5f}}}},
      {"monoclinic",
       "P 1 21/c 1",
       {{"Fe", {0, 0, 0}}, {"O", {0.1f, 0.2f, 0.3f}}},
       {{"Fe", {0, 0, 0}},
        {"Fe", {0, 0.5f, 0.5f}},
        {"O", {0.1f, 0.2f, 0.3f}},
        {"O", {-0.1f, 0.7f, 0.2f}},
        {"O", {-0.1f, -0.2f, -0.3f}},
        {"O", {0.1f, 0.3f, 0.8f}}}},
      {"wurtzite",
       "P 63 m c",
       {{"Zn", {t1, t2, 0}}, {"O", {t1, t2, zo}}},
       {{"Zn", {t1, t2, 0}}, {"Zn", {t2, t1, 0.5f}}, {"O", {t1, t2, zo}}, {"O", {t2, t1, 0.5f + zo}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cs::Group_Symmetry_Type g = group_of(c.symbol);
    al::Structure_Atom_List_Type source = list_of(c.asymmetric);
    al::Structure_Atom_List_Type cell;
    al::Fill_Cell_From_List(g, source, cell, true);
    ASSERT_EQ(cell.natoms, static_cast<int>(c.cell.size()));
    int multiplicities = 0;
    // A second count, from the symmetry module: for rock salt both sites have multiplicity 4,
    // which makes 8 records.
    for (const al::Structure_Atom_Type& a : source.atom) multiplicities += cs::get_multip_pos(a.x, g);
    EXPECT_EQ(cell.natoms, multiplicities);
    // Since the total is already known to match, finding each expected position exactly once rules
    // out both missing and surplus atoms.
    for (const auto& [label, x] : c.cell) {
      int found = 0;
      // The part before the underscore is the source label. A first record has no underscore, so
      // find returns npos and the whole label is taken.
      for (const al::Structure_Atom_Type& a : cell.atom)
        if (a.label.substr(0, a.label.find('_')) == label && same_position(a.x, x)) ++found;
      EXPECT_EQ(found, 1) << label << " at " << x[0] << " " << x[1] << " " << x[2];
    }
    // Every operator maps each atom onto one of its records: the occupancies add up to the whole orbit.
    for (const al::Structure_Atom_Type& s : source.atom) {
      // Na in rock salt has four records, each reached by 48 of the 192 operators. With a source
      // occupancy of 1 they carry 48 each and add up to 192.
      float occ = 0.0f;
      for (const al::Structure_Atom_Type& a : cell.atom)
        if (a.label.substr(0, a.label.find('_')) == s.label) occ += a.occ;
      EXPECT_FLOAT_EQ(occ, static_cast<float>(g.Multiplicity));
    }
  }
}

// ---- Merging of map peaks ---------------------------------------------------

TEST(MergePeaksIntoList, NoPeaksGiveTheModelList) {
  // With no peaks the whole list must come back equal, including the order of the atoms and their
  // chemical symbols.
  const al::Structure_Atom_List_Type model = list_of({{"Fe1", {0.1f, 0.2f, 0.3f}}, {"O1", {0.5f, 0.5f, 0.5f}}});
  al::Structure_Atom_List_Type merged;
  al::Merge_Peaks_Into_List(crystal_cells::make_cell({10, 10, 10}, {90, 90, 90}), model, 0, {}, group_of("P 21/c"),
                            merged);
  EXPECT_EQ(merged, model);
}

TEST(MergePeaksIntoList, MarksAndNewPeaks) {
  // With edges of 10 A a difference of 0.01 in a coordinate is 0.1 A, which makes the distances in
  // the cases easy to read.
  const auto cell = crystal_cells::make_cell({10, 10, 10}, {90, 90, 90});
  const cs::Group_Symmetry_Type p1 = group_of("P 1");
  struct Case {
    const char* what;
    std::vector<Site> model;
    std::vector<al::Map_Peak> peaks;
    // A matched atom has its symbol replaced by the number of the peak, right-justified in two
    // characters; a new peak has two stars there.
    std::vector<std::pair<std::string, std::string>> expected;  // label and chem_symbol, in order
  };
  // In the fourth case peak 2 is 0.2 A from O1, so O1 moves ahead of Fe1. Peaks 1 and 3 are new
  // and become Pk_3 and Pk_4, after their places in the merged list and not their places among the
  // peaks. The last two distances, 0.1 A on either side and 0.26 A, lie on both sides of the
  // matching limit.
  const std::vector<Case> cases = {
      {"an atom at 0.99 and a peak at 0.01 match across the face",
       {{"Fe1", {0.99f, 0.5f, 0.5f}}},
       {{0.01f, 0.5f, 0.5f, 7.0f}},
       {{"Fe1", " 1"}}},
      {"a peak near two atoms marks both",
       {{"Fe1", {0.50f, 0.5f, 0.5f}}, {"O1", {0.52f, 0.5f, 0.5f}}},
       {{0.51f, 0.5f, 0.5f, 7.0f}},
       {{"Fe1", " 1"}, {"O1", " 1"}}},
      {"an atom near two peaks keeps the later; the earlier is not new",
       {{"Fe1", {0.5f, 0.5f, 0.5f}}},
       {{0.49f, 0.5f, 0.5f, 7.0f}, {0.51f, 0.5f, 0.5f, 6.0f}},
       {{"Fe1", " 2"}}},
      {"marked atoms first, unmarked next, new peaks numbered by their place",
       {{"Fe1", {0.1f, 0.1f, 0.1f}}, {"O1", {0.5f, 0.5f, 0.5f}}},
       {{0.3f, 0.3f, 0.3f, 7.0f}, {0.5f, 0.5f, 0.52f, 6.0f}, {0.8f, 0.8f, 0.8f, 5.0f}},
       {{"O1", " 2"}, {"Fe1", "Fe"}, {"Pk_3", "**"}, {"Pk_4", "**"}}},
      {"a peak 0.26 A away is new",
       {{"Fe1", {0.5f, 0.5f, 0.5f}}},
       {{0.526f, 0.5f, 0.5f, 7.0f}},
       {{"Fe1", "Fe"}, {"Pk_2", "**"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    al::Structure_Atom_List_Type merged;
    al::Merge_Peaks_Into_List(cell, list_of(c.model), static_cast<int>(c.peaks.size()), c.peaks, p1, merged);
    // The exact size shows that a peak matched to an atom is not appended as well.
    ASSERT_EQ(merged.natoms, static_cast<int>(c.expected.size()));
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      EXPECT_EQ(merged.atom[k].label, c.expected[k].first);
      EXPECT_EQ(merged.atom[k].chem_symbol, c.expected[k].second);
    }
  }
}

TEST(MergePeaksIntoList, PeaksMatchThroughTheOperators) {
  // In P 21/c the peak's image (-x, -y, -z) lies on the atom.
  const auto cell = crystal_cells::make_cell({6, 7, 8}, {90, 100, 90});
  // Taken as it stands the peak is far from the atom, even with lattice translations, so a match
  // can come only from applying the inversion.
  const std::vector<al::Map_Peak> peaks = {{-0.1f, -0.2f, -0.3f, 3.0f}};
  al::Structure_Atom_List_Type merged;
  al::Merge_Peaks_Into_List(cell, list_of({{"Fe1", {0.1f, 0.2f, 0.3f}}}), 1, peaks, group_of("P 21/c"), merged);
  ASSERT_EQ(merged.natoms, 1);
  EXPECT_EQ(merged.atom[0].chem_symbol, " 1");
}

TEST(MergePeaksIntoList, EmptyModelGivesEveryPeak) {
  const cs::Group_Symmetry_Type g = group_of("P 21/c");
  // The first peak is on a general position and the second on an inversion centre, which leads to
  // the multiplicities 4 and 2 below.
  std::vector<al::Map_Peak> peaks = {{0.1f, 0.2f, 0.3f, 9.5f}, {0.0f, 0.0f, 0.0f, 4.25f}};
  al::Structure_Atom_List_Type merged;
  al::Merge_Peaks_Into_List(crystal_cells::make_cell({6, 7, 8}, {90, 100, 90}), al::Structure_Atom_List_Type{}, 2, peaks,
                            g, merged);
  ASSERT_EQ(merged.natoms, 2);
  const int mults[] = {4, 2};
  for (int j = 0; j < 2; ++j) {
    const al::Structure_Atom_Type& p = merged.atom[static_cast<std::size_t>(j)];
    // Without model atoms the place in the merged list and the place among the peaks coincide.
    EXPECT_EQ(p.label, "Pk_" + std::to_string(j + 1));
    EXPECT_EQ(p.chem_symbol, "**");
    EXPECT_EQ(p.x, (al::Vec3f{peaks[j][0], peaks[j][1], peaks[j][2]}));
    // The fourth number of a peak ends up in the occupancy of its record.
    EXPECT_EQ(p.occ, peaks[j][3]);
    EXPECT_TRUE(p.active);
    EXPECT_EQ(p.mult, mults[j]);
    EXPECT_EQ(p.biso, 0.0f);  // cleared record
  }
}

TEST(MergePeaksIntoList, MarksAboveNinetyNineAreStars) {
  std::vector<al::Map_Peak> peaks;
  // The peaks run along x in steps of 0.01 A. The offset of 0.0003 keeps them off the limit of
  // 0.25 A: peak 74 at 0.0743 is 0.257 A from the atom, peak 75 at 0.0753 is 0.247 A.
  for (int j = 1; j <= 100; ++j) peaks.push_back({0.001f * static_cast<float>(j) + 0.0003f, 0.0f, 0.0f, 1.0f});
  al::Structure_Atom_List_Type merged;
  // The atom sits on peak 100; peaks 1 to 74 lie farther than 0.25 A.
  al::Merge_Peaks_Into_List(crystal_cells::make_cell({10, 10, 10}, {90, 90, 90}),
                            list_of({{"Fe1", {0.1f, 0.0f, 0.0f}}}), 100, peaks, group_of("P 1"), merged);
  // One model atom and the 74 peaks out of reach; peaks 75 to 100 match the atom and are not
  // added.
  ASSERT_EQ(merged.natoms, 1 + 74);
  // The last matching peak is number 100, which does not fit in two characters. The mark then
  // looks like that of a new peak, and only the label tells them apart.
  EXPECT_EQ(merged.atom[0].chem_symbol, "**");
  EXPECT_EQ(merged.atom[1].label, "Pk_2");
  EXPECT_EQ(merged.atom[74].label, "Pk_75");
}

}  // namespace
