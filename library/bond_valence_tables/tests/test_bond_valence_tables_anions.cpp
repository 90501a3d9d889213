// The two cation-by-anion tables (bond-valence and soft bond-valence
// parameters) and the reference list: their rows, their counts and
// conventions, and the fill and free life of the tables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>  // fmod
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>  // is_same_v
#include <vector>

#include "bond_valence_tables_testing.h"
#include "tlvr_bond_valence_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace bvt = tlvr::bond_valence_tables;
using bvt::testing::check_life;
using bvt::testing::listed_rows;

namespace {

// Row numbers count from 1, as in the listing and in the cases below.
const bvt::Bv_Table_Type& bv(int n) { return tlvr::at1(bvt::bv_table, n); }
const bvt::Bvel_Anion_Table_Type& soft(int n) { return tlvr::at1(bvt::bvel_anion_table, n); }

// Reads one array's worth of cells starting at the given position; at() throws when the row is too
// short. The element type picks whole-number or decimal parsing, so one template serves parameters
// and reference numbers.
template <class Array>
Array cells_of(const std::vector<std::string>& cells, std::size_t from) {
  Array a{};
  for (std::size_t j = 0; j < a.size(); ++j) {
    if constexpr (std::is_same_v<typename Array::value_type, int>)
      a[j] = std::stoi(cells.at(from + j));
    else
      a[j] = std::stof(cells.at(from + j));
  }
  return a;
}
using Reals = std::array<float, bvt::bv_anion_count>;
using Numbers = std::array<int, bvt::bv_anion_count>;

// Entries "ANION value ...; ..." of a row given in full: per anion column the
// values in field order; the other columns take `empty`.
std::vector<std::vector<float>> entries_of(const std::string& text, std::vector<float> empty) {
  // Each column starts as an empty entry, so a column that a case leaves out is still compared,
  // and a stray value there fails the test.
  std::vector<std::vector<float>> out(bvt::bv_anion_count, empty);
  std::istringstream items(text);
  for (std::string item; std::getline(items, item, ';');) {
    std::istringstream in(item);
    std::string anion;
    in >> anion;
    // Column names are four characters wide with trailing blanks, so "F-1" must become "F-1 "
    // before the lookup.
    const int j = bvt::bv_anion_column_of(tlvr::text::pad_to(anion, 4));
    EXPECT_GT(j, 0) << anion;
    // The size of the empty entry sets how many numbers are read per anion: three for the
    // bond-valence table, five for the soft one.
    std::vector<float> values(empty.size());
    for (float& v : values) in >> v;
    tlvr::at1(out, j) = values;
  }
  return out;
}

// The field order here must match the order of the numbers in the case texts: r0, b, reference
// number.
std::vector<float> bv_entry(const bvt::Bv_Table_Type& r, std::size_t j) {
  return {r.r0[j], r.b[j], float(r.refnum[j])};
}
// Same duty for the soft table, with the order r0, b, avcoor, rcutoff, reference number.
std::vector<float> soft_entry(const bvt::Bvel_Anion_Table_Type& r, std::size_t j) {
  return {r.r0[j], r.b[j], r.avcoor[j], r.rcutoff[j], float(r.refnum[j])};
}

// The two tables mark an absent entry differently: the bond-valence one keeps b at 0.37 beside a
// zero r0, while the soft one has zeros throughout.
const std::vector<float> bv_empty = {0.0f, 0.37f, 0.0f};
const std::vector<float> soft_empty = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// How many filled entries (r0 other than 0) each column holds.
template <class Row>
std::vector<int> filled_per_column(const std::vector<Row>& table) {
  // Adding the comparison counts 1 for a filled entry and 0 for an empty one.
  std::vector<int> n(bvt::bv_anion_count, 0);
  for (const Row& r : table)
    for (std::size_t j = 0; j < n.size(); ++j) n[j] += r.r0[j] != 0.0f;
  return n;
}

// Empty entries are passed over, so reference 0 never appears as a key unless a filled entry
// carries it.
template <class Row>
std::map<int, int> filled_per_reference(const std::vector<Row>& table) {
  std::map<int, int> n;
  for (const Row& r : table)
    for (std::size_t j = 0; j < r.r0.size(); ++j)
      if (r.r0[j] != 0.0f) ++n[r.refnum[j]];
  return n;
}

}  // namespace

TEST(BondValenceAnionTables, EveryRowIsTheGeneratorsListing) {
  bvt::fill_bv_table();
  bvt::fill_bvel_anion_table();
  const auto bv_listed = listed_rows("bv");
  const auto soft_listed = listed_rows("anion");
  const auto references = listed_rows("reference");
  // The row counts are asserted first because listed_rows returns nothing for an unreadable
  // listing, and the loops below would then pass without comparing a row.
  ASSERT_EQ(bv_listed.size(), 247u);
  ASSERT_EQ(soft_listed.size(), 168u);
  ASSERT_EQ(references.size(), 36u);
  for (const auto& l : bv_listed) {
    // Three blocks of 14 columns, one after the other: r0 from cell 0, b from 14, reference
    // numbers from 28.
    ASSERT_EQ(l.cells.size(), 42u) << l.symbol;
    const bvt::Bv_Table_Type want{l.symbol, cells_of<Reals>(l.cells, 0), cells_of<Reals>(l.cells, 14),
                                  cells_of<Numbers>(l.cells, 28)};
    // The listing's own row number picks the table row, so a row in the wrong place fails even if
    // its values are right. The comparison is exact, with no tolerance.
    EXPECT_EQ(bv(l.row), want) << "bv row " << l.row;
  }
  for (const auto& l : soft_listed) {
    // Five blocks of 14: r0, b, avcoor, rcutoff and reference numbers, starting at cells 0, 14,
    // 28, 42 and 56.
    ASSERT_EQ(l.cells.size(), 70u) << l.symbol;
    const bvt::Bvel_Anion_Table_Type want{l.symbol,
                                          cells_of<Reals>(l.cells, 0),
                                          cells_of<Reals>(l.cells, 14),
                                          cells_of<Reals>(l.cells, 28),
                                          cells_of<Reals>(l.cells, 42),
                                          cells_of<Numbers>(l.cells, 56)};
    EXPECT_EQ(soft(l.row), want) << "soft row " << l.row;
  }
  // The reference list is indexed by the listed number directly, without at1, unlike the two
  // tables.
  for (const auto& l : references) EXPECT_EQ(bvt::bv_references.at(l.row), l.symbol) << l.row;
}

TEST(BondValenceAnionTables, TellingRowsHoldEveryEntry) {
  struct Case {
    bool soft;
    int row;
    const char* key;
    const char* entries;
  };
  // Each case states its row in full. For row 43, "CL-1 2.45 0.37 2" puts {2.45, 0.37, 2} in the
  // CL-1 column and expects {0, 0.37, 0} in the other 13. Keys keep their padding blank, as in
  // "H+1 ".
  const Case cases[] = {
      {false, 1, "AC+3", "O-2 2.24 0.37 2; F-1 2.13 0.37 2; CL-1 2.63 0.37 2; BR-1 2.75 0.40 16"},
      {false, 38, "CF+3", "O-2 2.07 0.37 2; F-1 1.95 0.37 2; CL-1 2.45 0.37 2; BR-1 2.55 0.40 16"},
      {false, 43, "CF+3", "CL-1 2.45 0.37 2"},
      {false, 72, "FE+3", "O-2 1.759 0.37 1; F-1 1.679 0.37 1; CL-1 2.09 0.37 2; S-2 2.149 0.37 1; N-3 1.815 0.37 10"},
      {false, 75, "FE+9",
       "O-2 1.74 0.38 15; BR-1 2.26 0.37 2; I-1 2.47 0.37 2; S-2 2.16 0.37 2; SE-2 2.28 0.37 2; TE-2 2.53 0.37 2; "
       "N-3 1.86 0.37 2; P-3 2.27 0.37 2; AS-3 2.35 0.37 2; H-1 1.53 0.37 2"},
      {false, 84, "H+1 ", "O-2 0.569 0.94 5"},
      {false, 114, "MN+9",
       "O-2 1.754 0.37 7; BR-1 2.26 0.37 2; I-1 2.49 0.37 2; S-2 2.2 0.37 2; TE-2 2.55 0.37 2; N-3 1.87 0.37 2; "
       "P-3 2.24 0.37 2; AS-3 2.36 0.37 2; H-1 1.55 0.37 2; SE-1 2.32 0.37 2"},
      {false, 224, "U+2 ", "O-1 2.08 0.37 5"},
      {false, 228, "U+6 ", "O-2 2.051 0.519 18; F-1 1.98 0.40 16; CL-1 2.42 0.40 16; N-3 1.93 0.35 5"},
      {true, 1, "AG+1",
       "O-2 1.78239 0.394 4.438 5.0 33; F-1 1.58298 0.498 9.0 5.0 34; CL-1 1.98819 0.429 5.667 5.0 34; "
       "BR-1 2.03699 0.47 5.0 5.5 34; I-1 2.08036 0.53 4.692 6.0 34; S-2 2.11006 0.365 3.308 5.0 34; "
       "SE-2 2.17409 0.385 0.0 5.0 34; TE-2 2.34487 0.42 0.0 5.0 34"},
      {true, 19, "CE+3",
       "O-2 2.03118 0.449 9.147 5.5 33; F-1 1.92656 0.458 12.75 5.5 34; S-2 2.50404 0.489 0.0 6.0 34; "
       "SE-2 2.52663 0.52 0.0 7.0 34"},
      {true, 43, "FE+3",
       "O-2 1.7084 0.42 5.733 5.0 33; F-1 1.63674 0.411 5.992 5.0 34; CL-1 1.98266 0.538 5.429 6.0 34; "
       "BR-1 2.13627 0.578 4.0 6.5 34; I-1 2.37658 0.523 4.0 6.0 34"},
      {true, 48, "GE+2", "CL-1 2.07494 0.49 0.0 5.5 34; I-1 2.29129 0.591 0.0 7.0 34; TE-2 2.26937 0.585 0.0 7.0 34"},
      {true, 50, "H+1 ",
       "O-2 0.87045 0.457 1.923 4.0 33; F-1 0.70779 0.558 2.0 4.5 35; CL-1 1.0104 0.685 6.333 5.5 34; "
       "BR-1 1.2 0.725 0.0 6.0 34; I-1 1.29 0.786 0.0 6.5 34; S-2 1.19164 0.591 1.0 5.5 35; "
       "SE-2 1.2975 0.625 0.0 6.0 34; TE-2 1.4039 0.678 0.0 6.5 34; N-3 0.91281 0.54 0.0 5.0 34"},
      {true, 37, "D+1 ",
       "O-2 0.87141 0.457 1.923 4.0 34; F-1 0.70779 0.558 0.0 4.5 34; CL-1 1.0104 0.685 0.0 5.5 34; "
       "BR-1 1.2 0.725 0.0 6.0 34; I-1 1.29 0.786 0.0 6.5 34; S-2 1.19164 0.591 0.0 5.5 34; "
       "SE-2 1.2975 0.625 0.0 6.0 34; TE-2 1.4039 0.678 0.0 6.5 34"},
      {true, 55, "HX+1",
       "O-2 0.7815 0.457 1.923 4.0 34; F-1 0.66653 0.558 0.0 4.5 34; CL-1 0.96 0.685 0.0 5.5 34; "
       "BR-1 1.15 0.725 0.0 6.0 34; I-1 1.24 0.786 0.0 6.5 34; S-2 1.09778 0.591 0.0 5.5 34; "
       "SE-2 1.2128 0.625 0.0 6.0 34; TE-2 1.3171 0.678 0.0 6.5 34"},
  };
  bvt::fill_bv_table();
  bvt::fill_bvel_anion_table();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.soft ? " soft" : ""));
    // The empty entry has to be that of the table under test, since it also decides how many
    // numbers entries_of reads.
    const auto want = entries_of(c.entries, c.soft ? soft_empty : bv_empty);
    EXPECT_EQ(c.soft ? soft(c.row).Symb : bv(c.row).Symb, c.key);
    for (std::size_t j = 0; j < want.size(); ++j)
      EXPECT_EQ(c.soft ? soft_entry(soft(c.row), j) : bv_entry(bv(c.row), j), want[j]) << bvt::bv_anion_list[j];
  }
}

TEST(BondValenceAnionTables, ColumnsAndReferencesHoldTheirCounts) {
  bvt::fill_bv_table();
  bvt::fill_bvel_anion_table();
  // One count per anion column, in column order. They add up to 1300, as do the counts per
  // reference below, so a change to an entry's presence must be carried into both.
  EXPECT_EQ(filled_per_column(bvt::bv_table),
            (std::vector<int>{178, 168, 141, 124, 99, 126, 78, 70, 107, 68, 68, 68, 1, 4}));
  EXPECT_EQ(filled_per_reference(bvt::bv_table),
            (std::map<int, int>{{1, 128}, {2, 797}, {4, 2},   {5, 258}, {7, 1},   {9, 1},   {10, 19},
                                {11, 2},  {12, 7},  {13, 1},  {15, 6},  {16, 68}, {17, 1},  {18, 1},
                                {19, 3},  {20, 1},  {23, 1},  {26, 1},  {27, 2}}));
  // The last five columns of the soft table hold nothing. The others add up to 673, the same as
  // 133 + 531 + 9 by reference.
  EXPECT_EQ(filled_per_column(bvt::bvel_anion_table),
            (std::vector<int>{148, 104, 93, 54, 50, 88, 56, 45, 35, 0, 0, 0, 0, 0}));
  EXPECT_EQ(filled_per_reference(bvt::bvel_anion_table), (std::map<int, int>{{33, 133}, {34, 531}, {35, 9}}));
  // Index 13 is the last column, SE-1. Its four entries are compared as text; to_string runs on a
  // float on both sides, so equal values give equal strings.
  std::map<std::string, std::string> se1;
  for (const auto& r : bvt::bv_table)
    if (r.r0[13] != 0.0f) se1[r.Symb] = std::to_string(r.r0[13]) + "/" + std::to_string(r.refnum[13]);
  EXPECT_EQ(se1, (std::map<std::string, std::string>{{"GA+1", std::to_string(2.55f) + "/5"},
                                                     {"MN+9", std::to_string(2.32f) + "/2"},
                                                     {"PR+3", std::to_string(2.72f) + "/2"},
                                                     {"RH+9", std::to_string(2.33f) + "/2"}}));
}

TEST(BondValenceAnionTables, KeysAndEntriesKeepTheTablesConventions) {
  bvt::fill_bv_table();
  bvt::fill_bvel_anion_table();
  // Keys ascend in character code; the bond-valence table repeats CF+3 once, in row 43.
  for (int k = 2; k <= bvt::bv_table_rows; ++k) {
    // Row 43 breaks the order against both of its neighbours, so both comparisons are skipped. The
    // check of row 42 against row 44 closes the gap.
    if (k == 43 || k == 44) continue;
    EXPECT_LT(bv(k - 1).Symb, bv(k).Symb) << k;
  }
  EXPECT_LT(bv(42).Symb, bv(44).Symb);
  EXPECT_EQ(bv(43).Symb, bv(38).Symb);
  for (int k = 2; k <= bvt::bvel_anion_table_rows; ++k) EXPECT_LT(soft(k - 1).Symb, soft(k).Symb) << k;
  // Sets drop repeats, so the 247 bond-valence rows give 246 keys, CF+3 being the double.
  std::set<std::string> bv_keys, soft_only;
  for (const auto& r : bvt::bv_table) bv_keys.insert(r.Symb);
  for (const auto& r : bvt::bvel_anion_table)
    if (!bv_keys.count(r.Symb)) soft_only.insert(r.Symb);
  EXPECT_EQ(bv_keys.size(), 246u);
  // These 18 soft keys have no bond-valence row. The other 150 of the 168 are in both tables.
  EXPECT_EQ(soft_only, (std::set<std::string>{"D+1 ", "GE+2", "HX+1", "IR+3", "MN+5", "MO+2", "NB+2", "OS+7", "PT+5",
                                              "TA+2", "TA+3", "TB+4", "TE+2", "W+2 ", "W+3 ", "W+4 ", "YB+2",
                                              "ZR+3"}));

  std::set<std::string> special_b, bv_empty_rows;
  for (const auto& r : bvt::bv_table) {
    bool any = false;
    for (std::size_t j = 0; j < r.r0.size(); ++j) {
      SCOPED_TRACE(r.Symb + " " + std::string(bvt::bv_anion_list[j]));
      // The two zeros go together: a filled entry has to name its reference, and an empty one must
      // not.
      EXPECT_EQ(r.refnum[j] == 0, r.r0[j] == 0.0f);
      if (r.r0[j] == 0.0f) {
        EXPECT_EQ(r.b[j], 0.37f);
        continue;
      }
      any = true;
      // The bounds are met by actual entries at least at the low end: 0.569 is H+1 with O-2.
      EXPECT_GE(r.r0[j], 0.569f);
      EXPECT_LE(r.r0[j], 3.18f);
      // Collects b values other than the three usual ones, as key plus value. A row that uses one
      // special value in several columns shows once, and a second value would add a second item.
      if (r.b[j] != 0.37f && r.b[j] != 0.35f && r.b[j] != 0.40f) special_b.insert(r.Symb + std::to_string(r.b[j]));
    }
    if (!any) bv_empty_rows.insert(r.Symb);
  }
  EXPECT_EQ(special_b, (std::set<std::string>{"CR+9" + std::to_string(0.34f), "V+9 " + std::to_string(0.34f),
                                              "CO+9" + std::to_string(0.42f), "FE+9" + std::to_string(0.38f),
                                              "H+1 " + std::to_string(0.94f), "MO+9" + std::to_string(0.30f),
                                              "PB+2" + std::to_string(0.49f), "U+6 " + std::to_string(0.519f)}));
  EXPECT_EQ(bv_empty_rows, (std::set<std::string>{"BI+2", "O+2 ", "SN+3", "TC+7", "W+5 "}))
      << "no entry of these has a source of the table's reference list";

  std::set<std::string> cutoff_8, reference_35;
  for (const auto& r : bvt::bvel_anion_table) {
    bool any = false;
    for (std::size_t j = 0; j < r.r0.size(); ++j) {
      const std::string pair = r.Symb + " " + std::string(bvt::bv_anion_list[j]);
      SCOPED_TRACE(pair);
      if (r.r0[j] == 0.0f) {
        // The whole entry is compared, so a leftover b or cutoff beside a zero r0 fails.
        EXPECT_EQ(soft_entry(r, j), soft_empty);
        continue;
      }
      any = true;
      EXPECT_LT(j, 9u) << "the columns P-3 to SE-1 are empty";
      EXPECT_GE(r.r0[j], 0.66653f);
      EXPECT_LE(r.r0[j], 2.82304f);
      EXPECT_GE(r.b[j], 0.315f);
      EXPECT_LE(r.b[j], 0.786f);
      EXPECT_GE(r.rcutoff[j], 4.0f);
      EXPECT_LE(r.rcutoff[j], 8.0f);
      // Cutoffs go in steps of 0.5. Such multiples are exact in binary, so comparing the remainder
      // with zero needs no tolerance: 5.5 passes, 5.3 would not.
      EXPECT_EQ(std::fmod(r.rcutoff[j], 0.5f), 0.0f);
      EXPECT_NE(r.refnum[j], 0);
      // 8.0 is the top of the permitted range, and the pairs that reach it are listed by name
      // below.
      if (r.rcutoff[j] == 8.0f) cutoff_8.insert(pair);
      if (r.refnum[j] == 35) reference_35.insert(pair);
    }
    // Every soft row must have at least one filled entry, whereas the bond-valence table has five
    // rows with none.
    EXPECT_TRUE(any);
  }
  EXPECT_EQ(cutoff_8, (std::set<std::string>{"CR+6 TE-2", "CS+1 I-1 "}));
  EXPECT_EQ(reference_35, (std::set<std::string>{"H+1  F-1 ", "H+1  S-2 ", "MO+2 CL-1", "MO+2 S-2 ", "MO+3 F-1 ",
                                                 "MO+3 CL-1", "MO+3 BR-1", "MO+3 S-2 ", "MO+4 CL-1"}));
  // Looks rows up by key instead of by number, so this also exercises bvel_anion_row_of. The value
  // 0.315 is the lower bound used for b above.
  const auto& b3 = soft(bvt::bvel_anion_row_of("B+3 "));
  EXPECT_EQ(b3.b[8], 0.315f);
  EXPECT_EQ(b3.refnum[3], 33);
  EXPECT_EQ(soft(bvt::bvel_anion_row_of("SB+5")).refnum[5], 33);
  // avcoor may be zero in a filled entry: GE+2 has r0 values for CL-1, I-1 and TE-2, yet no
  // average coordination in any column.
  for (const char* key : {"NB+2", "TA+2", "GE+2"})
    EXPECT_EQ(soft(bvt::bvel_anion_row_of(key)).avcoor, Reals{}) << key;
}

TEST(BondValenceAnionTables, FillRestoresInPlaceAndFreeReleasesOnce) {
  bvt::Bv_Table_Type changed_bv{"XX+1", {}, {}, {}};
  // 9.0 lies above the largest r0 in the table, 3.18, so the changed row is sure to differ from
  // the built-in one when check_life compares them.
  changed_bv.r0[0] = 9.0f;
  check_life(bvt::bv_table, bvt::fill_bv_table, bvt::free_bv_table, 247, changed_bv);
  bvt::Bvel_Anion_Table_Type changed_soft{"XX+1", {}, {}, {}, {}, {}};
  // Likewise beyond the largest cutoff, 8.0. The number passed below is the row count expected
  // after each fill.
  changed_soft.rcutoff[4] = 9.0f;
  check_life(bvt::bvel_anion_table, bvt::fill_bvel_anion_table, bvt::free_bvel_anion_table, 168, changed_soft);
}
