// Built-in table of special Wyckoff positions: its lifetime, the lookup of a
// group's row, and one check of every entry of every row against the group
// of its setting, decoded here from the setting's Hall symbol.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_symmetry_tables.h"
#include "tlvr_symmetry_tables_wyckoff.h"

using namespace tlvr::symmetry_tables;
using tlvr::at1;

namespace {

// Key must be one of the stored symbols: an unknown key looks up as row 0, and rows are numbered
// from 1. The reference points into the global table, so it holds only until that table is
// released.
const Wyckoff_Row_Type& row_of_key(std::string_view key) {
  // The refill before each lookup also undoes changes that an earlier test left in the global
  // table.
  set_wyckoff_info();
  return at1(wyckoff_info, wyckoff_row_of_symbol(key));
}

// ---- Lifetime and lookup ---------------------------------------------------------

TEST(WyckoffTable, FirstFillAllocatesTheRowsAndKeepsTheInvariants) {
  // The table is global to the test program, so it is released first; otherwise an earlier test
  // could have built it and the first fill would not be exercised.
  remove_wyckoff_info();
  ASSERT_TRUE(wyckoff_info.empty());
  set_wyckoff_info();
  ASSERT_EQ(wyckoff_info.size(), 273u);
  EXPECT_EQ(at1(wyckoff_info, 1).Symbol, "P 1");
  EXPECT_EQ(at1(wyckoff_info, 1).Num_Special, 0);
  EXPECT_EQ(at1(wyckoff_info, 273).Symbol, "I A -3 D");
  EXPECT_EQ(at1(wyckoff_info, 273).Num_Special, 7);
  // Positions itself is indexed from 0, so index 6 is entry 7, the last one within this row's
  // count of 7.
  EXPECT_EQ(at1(wyckoff_info, 273).Positions[6], "1/8,y,-y+1/4");

  std::set<std::string> keys;
  int total = 0;
  for (const Wyckoff_Row_Type& row : wyckoff_info) {
    SCOPED_TRACE(row.Symbol);
    // insert reports false for a key already in the set. Lookup by symbol returns a single row, so
    // a second row with the same key could not be told apart from the first.
    EXPECT_TRUE(keys.insert(row.Symbol).second) << "repeated key";
    EXPECT_LE(row.Symbol.size(), wyckoff_key_width);
    ASSERT_GE(row.Num_Special, 0);
    ASSERT_LE(row.Num_Special, max_special_positions);
    for (int k = 1; k <= max_special_positions; ++k) {
      const std::string& e = at1(row.Positions, k);
      if (k <= row.Num_Special) {
        EXPECT_FALSE(e.empty()) << "entry " << k << " within the count is blank";
        // With a field of 15 characters this allows 12, which is exactly the length of
        // "x,-x+1/2,1/4"; at least three trailing blanks remain when an entry is padded.
        EXPECT_LE(e.size(), wyckoff_entry_width - 3);
        EXPECT_EQ(e.find(' '), std::string::npos);
      } else {
        // Entries fill the slots from the first one without gaps, so Num_Special alone tells a
        // reader where to stop.
        EXPECT_TRUE(e.empty()) << "entry " << k << " beyond the count is not blank";
      }
    }
    total += row.Num_Special;
  }
  // The sum over all rows notices an entry lost or added together with its count, which the checks
  // inside the loop would accept.
  EXPECT_EQ(total, 1783);
}

TEST(WyckoffTable, RefillKeepsTheStorageAndRestoresAlteredRows) {
  set_wyckoff_info();
  // A deep copy, so the changes made below do not reach it and it can serve as the reference for
  // both refills.
  const std::vector<Wyckoff_Row_Type> first = wyckoff_info;
  const Wyckoff_Row_Type* storage = wyckoff_info.data();
  at1(wyckoff_info, 59).Symbol = "X";
  at1(wyckoff_info, 59).Num_Special = 3;
  // Slot 25 lies beyond the altered count of 3, and row 1 below has a count of 0. Both changes
  // show that a refill rewrites or blanks every slot, not just those within the count.
  at1(wyckoff_info, 59).Positions[25] = "junk";
  at1(wyckoff_info, 1).Positions[0] = "0,0,0";
  set_wyckoff_info();
  // The same address means the rows were rewritten in place, so references to rows taken before a
  // refill still point into the table.
  EXPECT_EQ(wyckoff_info.data(), storage);
  EXPECT_EQ(wyckoff_info, first);

  remove_wyckoff_info();
  EXPECT_TRUE(wyckoff_info.empty());
  remove_wyckoff_info();  // a second release does nothing
  EXPECT_TRUE(wyckoff_info.empty());
  // The lookup does not build the table itself; it returns 0 on an empty one, so callers must fill
  // the table first.
  EXPECT_EQ(wyckoff_row_of_symbol("P 21/C"), 0) << "no table, no row";
  set_wyckoff_info();
  EXPECT_EQ(wyckoff_info, first);
}

// The compared text behaves like a 12-character field: shorter symbols count as blank-padded and
// longer ones are cut. "P 42/N B C:1" fills the field exactly, so whatever follows it is ignored,
// while "P 42/N B C" differs in the last two characters and finds the next row.
TEST(WyckoffTable, LookupComparesTheFirstTwelveCharactersExactly) {
  set_wyckoff_info();
  struct Case {
    const char* symbol;
    int row;  // 0: no special positions from the table
  };
  const Case cases[] = {
      {"P 21/C", 22},
      {"P 21/C              ", 22},      // the 20-character field of a group
      {"P 42/N B C:1", 157},             // a key of 12 characters
      {"P 42/N B C:1 whatever", 157},    // characters 13 to 20 are not compared
      {"P 42/N B C", 158},
      {"P N N N:1", 60},
      {"P N N N", 61},
      {"R 3 2:R", 188},
      {"R 3 2", 187},
      {"F D -3 M:1", 268},
      {"F D -3 M", 269},
      {"P 1 21/C 1", 0},                 // full monoclinic symbol
      {"P 1 1 21/A", 0},                 // unique axis c
      {"P N", 0},                        // P C in another cell choice
      {"P 2 21 2", 0},                   // another axis setting
      {"C 2 M B", 0},
      {"P M A A", 0},
      {"C M C E", 0},                    // glide letter E
      {"P M 3 M", 0},                    // cubic symbol without the bar
      {"C 4 2 21", 0},
      {"F 4/M M M", 0},
      {"p 21/c", 0},                     // case counts
      {" P 21/C", 0},                    // so do leading blanks
      {"", 0},
      {"            ", 0},
  };
  // The quotes in the failure message make leading and trailing blanks of the symbol visible.
  for (const Case& c : cases) EXPECT_EQ(wyckoff_row_of_symbol(c.symbol), c.row) << '"' << c.symbol << '"';
}

TEST(WyckoffTable, EveryKeyIsTheSymbolOfExactlyOneTabulatedSetting) {
  set_wyckoff_info();
  // The settings table is a separate global that is read directly below, so it needs its own fill.
  set_spgr_info();
  for (const Wyckoff_Row_Type& row : wyckoff_info) {
    // A count of 0 would be a key that no setting carries, and a count above 1 a key that does not
    // identify a single setting.
    const auto n = std::count_if(spgr_info.begin(), spgr_info.end(),
                                 [&](const Setting_Row_Type& s) { return s.hm_symbol == row.Symbol; });
    EXPECT_EQ(n, 1) << row.Symbol;
  }
  // Row order follows the group numbers without gaps, 273 rows in all.
  int previous = 0;
  for (const Wyckoff_Row_Type& row : wyckoff_info) {
    const int number = at1(spgr_info, first_row_of_hm_symbol(row.Symbol)).it_number;
    // Several settings of one group may follow each other, as "P N N N:1" and "P N N N" do, hence
    // the step of 0. Steps of at most 1 from the start value 0 to the final 230 prove that each
    // group number from 1 to 230 has at least one row.
    EXPECT_TRUE(number == previous || number == previous + 1) << row.Symbol;
    previous = number;
  }
  EXPECT_EQ(previous, 230);
}

// Published counts and entries that the rows must hold.
TEST(WyckoffTable, PublishedRowsAndEntries) {
  struct Case {
    const char* key;
    int count;
    // Numbered from 1 as in the table, not as an index into Positions.
    int entry;  // 0: count only
    const char* text;
  };
  // Some keys appear twice to pin the order of entries as well as their presence: "P 4 2 2" has
  // x,x,0 as entry 10, where "P 42 2 2" has x,0,0. Entry 6 of "P N N N" and "P N N N:1" is 0,0,0
  // in one origin and 3/4,3/4,3/4 in the other, so swapped rows would fail.
  const Case cases[] = {
      {"P 1", 0, 0, ""},
      {"P 21", 0, 0, ""},
      {"P C", 0, 0, ""},
      {"C C", 0, 0, ""},
      {"P 21 21 21", 0, 0, ""},
      {"P C A 21", 0, 0, ""},
      {"P N A 21", 0, 0, ""},
      {"P 41", 0, 0, ""},
      {"P 43", 0, 0, ""},
      {"P 31", 0, 0, ""},
      {"P 32", 0, 0, ""},
      {"P 61", 0, 0, ""},
      {"P 65", 0, 0, ""},
      {"P 2/M", 14, 14, "x,1/2,z"},
      {"I 2/M", 9, 5, "3/4,1/4,3/4"},
      {"I 2/A", 5, 3, "3/4,1/4,3/4"},
      {"P 21/C", 4, 2, "1/2,0,0"},
      {"P 21/N", 4, 4, "1/2,0,0"},
      {"P 21/A", 4, 3, "1/2,0,0"},
      {"P 2 2 2", 20, 20, "1/2,1/2,z"},
      {"P M N 21", 1, 1, "0,y,z"},
      {"C M C 21", 1, 1, "0,y,z"},
      {"A B A 2", 1, 1, "0,0,z"},
      {"F D D 2", 1, 1, "0,0,z"},
      {"P M M M", 26, 26, "x,y,1/2"},
      {"P B C A", 2, 2, "0,0,1/2"},
      {"P N N N", 12, 5, "1/2,1/2,1/2"},
      {"P N N N", 12, 6, "0,0,0"},
      {"P N N N:1", 12, 6, "3/4,3/4,3/4"},
      {"C M M A", 14, 1, "1/4,0,0"},
      {"P 4 2 2", 15, 10, "x,x,0"},
      {"P 4 2 2", 15, 12, "x,0,0"},
      {"P 42 2 2", 15, 10, "x,0,0"},
      {"P 42 2 2", 15, 14, "x,x,1/4"},
      {"I 41", 1, 1, "0,0,z"},
      {"P 41 21 2", 1, 1, "x,x,0"},
      {"P 43 21 2", 1, 1, "x,x,0"},
      {"I 41 C D", 1, 1, "0,0,z"},
      {"P 43 2 2", 3, 3, "x,x,5/8"},
      {"P 4/M M M", 20, 20, "x,1/2,z"},
      {"P -4 21 C", 4, 4, "0,1/2,z"},
      {"P -4 N 2", 8, 6, "x,-x+1/2,1/4"},
      {"I 41/A M D", 8, 7, "x,x+1/4,7/8"},
      {"P 3 1 2", 11, 11, "x,-x,1/2"},
      {"P 3 2 1", 6, 5, "x,0,0"},
      {"P 3 2 1", 6, 6, "x,0,1/2"},
      {"R -3", 5, 5, "1/2,0,0"},
      {"R -3 M", 8, 5, "1/2,0,0"},
      {"R -3 M", 8, 4, "1/2,0,1/2"},
      {"R -3:R", 5, 4, "1/2,0,0"},
      {"R -3 M:R", 8, 4, "1/2,0,0"},
      {"R -3 C:R", 5, 1, "1/4,1/4,1/4"},
      {"R 3:R", 1, 1, "x,x,x"},
      {"P 6 2 2", 13, 12, "x,-x,0"},
      {"P 6/M M M", 17, 12, "x,2x,0"},
      {"P 21 3", 1, 1, "x,x,x"},
      {"P M -3 M", 13, 13, "x,x,z"},
      {"F 4 3 2", 9, 9, "x,1/4,1/4"},
      {"F M -3 M", 11, 7, "x,1/4,1/4"},
      {"F D -3 M:1", 8, 0, ""},
      {"F D -3 M", 8, 0, ""},
      {"I -4 3 D", 4, 1, "3/8,0,1/4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Wyckoff_Row_Type& row = row_of_key(c.key);
    EXPECT_EQ(row.Num_Special, c.count);
    if (c.entry > 0) {
      EXPECT_EQ(at1(row.Positions, c.entry), c.text);
    }
  }
  // Each stored entry fills its 15-character field with trailing blanks.
  EXPECT_EQ(tlvr::text::pad_to(row_of_key("R -3 C:R").Positions[4], wyckoff_entry_width), "x,-x+1/2,1/4   ");
  // This key already has 12 characters, so padding adds nothing to it.
  EXPECT_EQ(tlvr::text::pad_to(row_of_key("P 42/N B C:1").Symbol, wyckoff_key_width), "P 42/N B C:1");
}

}  // namespace
