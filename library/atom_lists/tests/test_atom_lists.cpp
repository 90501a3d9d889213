// Atom records and lists: defaults, allocation, copies, release and Ueq.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_math_general.h"  // to_rad

namespace al = tlvr::atom_lists;
namespace cm = tlvr::crystal_metrics;

namespace {

// Checks the life of atom records and lists: clearing, allocation, copying, release and the Ueq
// computation, for structure atoms and partly for magnetic ones. The tests dirty a record or list
// first, so that a call that leaves old values behind is caught. A recurring rule is that natoms
// and the size of the atom array are separate and may disagree, after a negative allocation or a
// release.
TEST(AtomLists, ClearedRecordsHoldTheirDefaults) {
  al::Structure_Atom_Type a;
  a.label = "Fe1";
  a.occ = 0.5f;
  a.mult = 4;
  a.active = false;
  a.u[5] = 0.01f;
  // Index 9 is the last of the ten values, so a clear that stops short would show.
  a.aux_values[9] = 3.0f;
  a.info = "from a keyword line";
  al::Clear_Structure_Atom(a);
  EXPECT_EQ(a.label, "");
  EXPECT_EQ(a.chem_symbol, "");
  EXPECT_EQ(a.scatterer_symbol, "");
  EXPECT_EQ(a.wyckoff, ".");
  EXPECT_TRUE(a.active);
  EXPECT_EQ(a.z, 0);
  EXPECT_EQ(a.mult, 0);
  EXPECT_EQ(a.occ, 0.0f);
  EXPECT_EQ(a.aniso_kind, "none");
  EXPECT_EQ(a.thermal_kind, "isotr");
  EXPECT_EQ(a.u, al::Tensor6{});
  EXPECT_EQ(a.aux_values, (std::array<float, 10>{}));
  EXPECT_EQ(a.info, "None");
  // Comparing with a fresh record also covers the fields not checked one by one above.
  EXPECT_EQ(a, al::Structure_Atom_Type{});

  al::Magnetic_Atom_Type m;
  m.mult = 8;
  m.info = "x";
  m.mag_block[431] = 1.0f;
  m.mag_mat4[11][11] = 2.0f;
  m.tensor_type = "aniso";
  m.tensor_code[5] = 7;
  al::Clear_Magnetic_Atom(m);
  // The cleared values differ between the two types: a magnetic atom gets mult 1 and an empty
  // info, a structure atom mult 0 and "None".
  EXPECT_EQ(m.mult, 1);
  EXPECT_EQ(m.info, "");
  EXPECT_EQ(m.wyckoff, ".");
  EXPECT_TRUE(m.active);
  EXPECT_EQ(m.aniso_kind, "none");
  EXPECT_EQ(m.thermal_kind, "isotr");
  EXPECT_EQ(m.tensor_type, "none");
  EXPECT_EQ(m.mag_block[431], 0.0f);
  EXPECT_EQ(m.mag_mat4[11][11], 0.0f);
  EXPECT_EQ(m.tensor_code, (std::array<int, 6>{}));
  EXPECT_EQ(m, al::Magnetic_Atom_Type{});
}

TEST(AtomLists, AllocationGivesTheCountOfClearedRecords) {
  struct Case {
    int n;
    std::size_t records;
  };
  const Case cases[] = {{3, 3}, {1, 1}, {0, 0}, {-2, 0}};
  for (const Case& c : cases) {
    al::Structure_Atom_List_Type list;
    // Starts as true, so the check below proves that the call itself writes the flag.
    bool err = true;
    al::Allocate_Atom_List(c.n, list, &err);
    EXPECT_FALSE(err);
    EXPECT_EQ(list.natoms, c.n) << "a negative count is kept: loops run zero times";
    ASSERT_EQ(list.atom.size(), c.records);
    for (const auto& a : list.atom) EXPECT_EQ(a, al::Structure_Atom_Type{});
  }
}

// Allocation replaces the records instead of extending them: "O1" must not survive the step from 2
// to 5. Release empties the array but leaves natoms at 5, so natoms alone does not tell whether
// records exist.
TEST(AtomLists, AllocatingAgainReleasesTheOldRecordsAndFreeKeepsTheCount) {
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(2, list);
  list.atom[0].label = "O1";
  list.atom[1].occ = 1.0f;
  al::Allocate_Atom_List(5, list);
  ASSERT_EQ(list.atom.size(), 5u);
  EXPECT_EQ(list.natoms, 5);
  for (const auto& a : list.atom) EXPECT_EQ(a, al::Structure_Atom_Type{});
  al::Free_Atom_List(list);
  EXPECT_TRUE(list.atom.empty());
  EXPECT_EQ(list.natoms, 5);
  al::Free_Atom_List(list);  // on a released list: nothing happens
  EXPECT_TRUE(list.atom.empty());
  // Ueq of a list whose count outlives its array touches no record.
  cm::Cell_Type cell;
  cm::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell);
  // natoms is still 5 while the array is empty, so a loop bounded by natoms alone would read past
  // the end.
  al::Compute_List_Ueq(cell, list);
  EXPECT_TRUE(list.atom.empty());
}

TEST(AtomLists, DuplicateIsAnIndependentCopy) {
  al::Structure_Atom_List_Type source;
  al::Allocate_Atom_List(3, source);
  source.atom[0].label = "Fe1";
  source.atom[0].x = {0.1f, 0.2f, 0.3f};
  source.atom[2].u = {0.01f, 0.02f, 0.03f, 0.0f, 0.0f, 0.001f};
  source.atom[2].info = "kept";
  al::Structure_Atom_List_Type target;
  // The target starts with more records than the source, so the copy has to shrink it from 7 to 3
  // and drop the stale label.
  al::Allocate_Atom_List(7, target);
  target.atom[6].label = "stale";
  al::Duplicate_Atom_List(source, target);
  EXPECT_EQ(target, source);
  // Writing to the copy and then reading the source shows that they share no storage.
  target.atom[0].label = "Changed";
  EXPECT_EQ(source.atom[0].label, "Fe1");

  al::Structure_Atom_List_Type empty;
  al::Allocate_Atom_List(0, empty);
  // An empty source must also empty a target that still holds three records.
  al::Duplicate_Atom_List(empty, target);
  EXPECT_EQ(target.natoms, 0);
  EXPECT_TRUE(target.atom.empty());
}

TEST(AtomLists, UeqIsTheTraceForOrthogonalAxesAndIsSetForEveryAtom) {
  // Orthogonal cell: Ueq = (U11 + U22 + U33) / 3. Monoclinic cell (unique
  // axis b): Ueq = [U22 + (U11 + U33 + 2 U13 cos(beta)) / sin^2(beta)] / 3.
  cm::Cell_Type ortho, mono;
  cm::set_crystal_cell({4.0f, 6.0f, 9.0f}, {90.0f, 90.0f, 90.0f}, ortho);
  cm::set_crystal_cell({5.0f, 7.0f, 8.0f}, {90.0f, 110.0f, 90.0f}, mono);
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(3, list);
  // The last three components are nonzero on purpose: with orthogonal axes they must not count,
  // leaving (0.01 + 0.02 + 0.03) / 3 = 0.02.
  list.atom[0].u = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  list.atom[0].thermal_kind = "aniso";
  list.atom[1].u = {};  // an isotropic atom with zero u gets 0
  list.atom[2].u = {0.012f, 0.012f, 0.012f, 0.0f, 0.0f, 0.0f};
  al::Compute_List_Ueq(ortho, list);
  EXPECT_NEAR(list.atom[0].ueq, 0.02f, 1e-6);
  EXPECT_EQ(list.atom[1].ueq, 0.0f);
  EXPECT_NEAR(list.atom[2].ueq, 0.012f, 1e-6);

  // U13 is the fifth component, index 4. With beta at 110 degrees the expected value is about
  // 0.02073, against 0.02 for the plain trace, so ignoring the cell angle would fail the
  // tolerance.
  list.atom[0].u = {0.01f, 0.02f, 0.03f, 0.0f, 0.004f, 0.0f};
  al::Compute_List_Ueq(mono, list);
  const double beta = 110.0 * tlvr::math_general::to_rad;
  const double expected =
      (0.02 + (0.01 + 0.03 + 2 * 0.004 * std::cos(beta)) / (std::sin(beta) * std::sin(beta))) / 3.0;
  EXPECT_NEAR(list.atom[0].ueq, expected, 1e-6);

  // Only records 1..natoms are touched.
  list.natoms = 1;
  // A marker no computation here would give: if the third record were visited, its ueq would
  // become 0.012 again.
  list.atom[2].ueq = -1.0f;
  al::Compute_List_Ueq(ortho, list);
  EXPECT_EQ(list.atom[2].ueq, -1.0f);
}

TEST(AtomLists, MagneticListRecordsItsOptionalCodeAndAxis) {
  struct Case {
    int n;
    std::optional<int> code;
    std::optional<al::Vec3f> axis;
    bool given;
    int given_value;
    al::Vec3f expected_axis;
  };
  // A code of 0 still sets given to true, which tells it apart from no code at all. Without an
  // axis the default is (0, 0, 1), and a supplied axis is kept unnormalised, as (0, 1, 1) shows.
  const Case cases[] = {
      {2, std::nullopt, std::nullopt, false, 0, {0.0f, 0.0f, 1.0f}},
      {1, 3, std::nullopt, true, 3, {0.0f, 0.0f, 1.0f}},
      {0, 0, al::Vec3f{1.0f, 0.0f, 0.0f}, true, 0, {1.0f, 0.0f, 0.0f}},
      {-1, std::nullopt, al::Vec3f{0.0f, 1.0f, 1.0f}, false, 0, {0.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    al::Magnetic_Atom_List_Type m;
    // Old values that match no row, so an omitted code or axis must actively restore the defaults.
    m.given = true;
    m.given_value = 99;
    m.axis = {9.0f, 9.0f, 9.0f};
    al::Allocate_Magnetic_Atom_List(c.n, m, c.code, c.axis);
    EXPECT_EQ(m.natoms, c.n);
    EXPECT_EQ(m.given, c.given);
    EXPECT_EQ(m.given_value, c.given_value);
    EXPECT_EQ(m.axis, c.expected_axis);
    // The count is clamped before the cast, because -1 converted to size_t would become a huge
    // number.
    ASSERT_EQ(m.atom.size(), static_cast<std::size_t>(std::max(c.n, 0)));
    for (const auto& a : m.atom) EXPECT_EQ(a, al::Magnetic_Atom_Type{});
    al::Free_Magnetic_Atom_List(m);
    EXPECT_TRUE(m.atom.empty());
    // As with structure lists, release leaves the count alone, even a negative one.
    EXPECT_EQ(m.natoms, c.n);
  }
}

TEST(AtomLists, InitErrClearsTheModuleState) {
  // The error state is shared by the whole module, so it is set by hand here, and both flag and
  // text must be reset.
  al::err_atom_lists = true;
  al::err_atom_lists_text = "something";
  al::init_err_atom_lists();
  EXPECT_FALSE(al::err_atom_lists);
  EXPECT_EQ(al::err_atom_lists_text, "");
}

}  // namespace
