// The readers' look-ups in the bond-valence tables: first match on the whole
// key, case and blanks counting, and the printed source of an entry.
#include <gtest/gtest.h>

#include <string>

#include "tlvr_bond_valence_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace bvt = tlvr::bond_valence_tables;

namespace {

// References count from 0, with "Unknown" at position 0, so the number is used directly and not
// through at1. A number outside 0 to 35 makes at() throw, which fails the test.
std::string printed_source(int reference) {
  return "   => Reference: " + std::string(tlvr::text::trimmed(bvt::bv_references.at(reference)));
}

}  // namespace

TEST(BondValenceLookUps, KeysMatchInFullAndFirstMatchWins) {
  // The enumerators convert to integers, so a failure message shows the table as a number, with
  // ions as 0 and anions as 4.
  enum Table { ions, cations, bv_rows, soft_rows, anions };
  struct Case {
    Table table;
    const char* text;
    int found;
  };
  // A found value of 0 means no row. CF+3 must give 38 although row 43 has the same key. "H+1"
  // fails among the ions for want of its blank, while the cation look-up pads "H+1 " to five
  // characters and finds row 1. FE+5 gives 0 even though FE+9 has a row, so no other charge steps
  // in.
  const Case cases[] = {
      {ions, "FE+3", 51},        {ions, "Fe+3", 0},         {ions, "fe+3", 0},        {ions, "AR-0", 29},
      {ions, "AR+0", 0},         {ions, "H+1 ", 1},         {ions, "H+1", 0},         {ions, "B+3 ", 6},
      {ions, "U+6 ", 181},       {ions, "DU-1", 183},       {ions, "NH+1", 182},      {ions, "FE+3 ", 0},
      {cations, "FE+3", 40},     {cations, "fe+3", 0},      {cations, "Fe+3", 0},     {cations, "O-2 ", 0},
      {cations, "H+1 ", 1},      {cations, "NH+1", 9},      {cations, "NH4+1", 9},    {cations, "W+6 ", 132},
      {cations, "CS+1", 111},    {cations, "RE+3", 70},     {cations, "FE+2", 41},    {cations, "", 0},
      {bv_rows, "CF+3", 38},     {bv_rows, "FE+3", 72},     {bv_rows, "FE+9", 75},    {bv_rows, "fe+3", 0},
      {bv_rows, "H+1", 0},       {bv_rows, "H+1 ", 84},     {bv_rows, "ZR+3", 0},     {bv_rows, "TB+4", 0},
      {bv_rows, "NH+1", 129},    {bv_rows, "FE+5", 0},      {soft_rows, "GE+2", 48},  {soft_rows, "ZR+3", 167},
      {soft_rows, "TB+4", 136},  {soft_rows, "FE+9", 0},    {soft_rows, "Fe+3", 0},   {soft_rows, "NH+1", 87},
      {soft_rows, "FE+3", 43},   {anions, "O-2 ", 1},       {anions, "O-2", 0},       {anions, "Cl-1", 0},
      {anions, "CL-1", 3},       {anions, "SE-1", 14},      {anions, "O-1 ", 13},     {anions, "S-2", 0},
  };
  // The tables are shared by all tests of the program and the last test here frees them, so each
  // one is filled anew. An absent table would answer 0 to every key.
  bvt::fill_ion_table();
  bvt::fill_bvel_cation_table();
  bvt::fill_bv_table();
  bvt::fill_bvel_anion_table();
  for (const Case& c : cases) {
    int found = 0;
    switch (c.table) {
      case ions: found = bvt::ion_row_of(c.text); break;
      case cations: found = bvt::bvel_cation_row_of(c.text); break;
      case bv_rows: found = bvt::bv_row_of(c.text); break;
      case soft_rows: found = bvt::bvel_anion_row_of(c.text); break;
      case anions: found = bvt::bv_anion_column_of(c.text); break;
    }
    EXPECT_EQ(found, c.found) << "table " << c.table << " '" << c.text << "'";
  }
}

TEST(BondValenceLookUps, EmptyEntriesAndSourcesAreTakenAsTheyStand) {
  bvt::fill_bv_table();
  const auto& h = tlvr::at1(bvt::bv_table, bvt::bv_row_of("H+1 "));
  const int fluoride = bvt::bv_anion_column_of("F-1 ");
  // An entry without parameters still has b at 0.37; only r0 and the reference are zero, so b
  // cannot tell whether an entry is empty.
  EXPECT_EQ(tlvr::at1(h.r0, fluoride), 0.0f);
  EXPECT_EQ(tlvr::at1(h.b, fluoride), 0.37f);
  EXPECT_EQ(tlvr::at1(h.refnum, fluoride), 0);
  // Two columns of one row show both outcomes: bromide leads to a named citation and iodide to
  // "Unknown".
  const auto& ac = tlvr::at1(bvt::bv_table, bvt::bv_row_of("AC+3"));
  EXPECT_EQ(printed_source(tlvr::at1(ac.refnum, bvt::bv_anion_column_of("BR-1"))),
            "   => Reference: Zachariasen (1978) J.Less Common Metals 62, 1");
  EXPECT_EQ(printed_source(tlvr::at1(ac.refnum, bvt::bv_anion_column_of("I-1 "))), "   => Reference: Unknown");
  for (const auto& text : bvt::bv_references) {
    EXPECT_LE(text.size(), bvt::bv_reference_width);
    EXPECT_EQ(tlvr::text::trimmed(text), text);
  }
}

TEST(BondValenceLookUps, AbsentTablesHoldNoRow) {
  // No fill is needed beforehand, since freeing an absent table does nothing.
  bvt::free_ion_table();
  bvt::free_bvel_cation_table();
  bvt::free_bv_table();
  bvt::free_bvel_anion_table();
  // FE+3 has a row in each filled table (51, 40, 72 and 43), so a 0 here can come only from the
  // table being absent.
  for (const char* key : {"FE+3", "H+1 "}) {
    EXPECT_EQ(bvt::ion_row_of(key), 0);
    EXPECT_EQ(bvt::bvel_cation_row_of(key), 0);
    EXPECT_EQ(bvt::bv_row_of(key), 0);
    EXPECT_EQ(bvt::bvel_anion_row_of(key), 0);
  }
  EXPECT_EQ(bvt::bv_anion_column_of("O-2 "), 1) << "the anion list is a constant";
}
