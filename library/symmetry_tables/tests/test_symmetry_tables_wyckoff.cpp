// Built-in table of special Wyckoff positions: its lifetime, the lookup of a
// group's row, and one check of every entry of every row against the group
// of its setting, decoded here from the setting's Hall symbol.
#include <gtest/gtest-spi.h>  // EXPECT_NONFATAL_FAILURE: the check must refuse damaged rows
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_one_based.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::symmetry_tables;
using tlvr::at1;
namespace symm = tlvr::crystallographic_symmetry;

namespace {

const Wyckoff_Row_Type& row_of_key(std::string_view key) {
  set_wyckoff_info();
  return at1(wyckoff_info, wyckoff_row_of_symbol(key));
}

// ---- Lifetime and lookup ---------------------------------------------------------

TEST(WyckoffTable, FirstFillAllocatesTheRowsAndKeepsTheInvariants) {
  remove_wyckoff_info();
  ASSERT_TRUE(wyckoff_info.empty());
  set_wyckoff_info();
  ASSERT_EQ(wyckoff_info.size(), 273u);
  EXPECT_EQ(at1(wyckoff_info, 1).Symbol, "P 1");
  EXPECT_EQ(at1(wyckoff_info, 1).Num_Special, 0);
  EXPECT_EQ(at1(wyckoff_info, 273).Symbol, "I A -3 D");
  EXPECT_EQ(at1(wyckoff_info, 273).Num_Special, 7);
  EXPECT_EQ(at1(wyckoff_info, 273).Positions[6], "1/8,y,-y+1/4");

  std::set<std::string> keys;
  int total = 0;
  for (const Wyckoff_Row_Type& row : wyckoff_info) {
    SCOPED_TRACE(row.Symbol);
    EXPECT_TRUE(keys.insert(row.Symbol).second) << "repeated key";
    EXPECT_LE(row.Symbol.size(), wyckoff_key_width);
    ASSERT_GE(row.Num_Special, 0);
    ASSERT_LE(row.Num_Special, max_special_positions);
    for (int k = 1; k <= max_special_positions; ++k) {
      const std::string& e = at1(row.Positions, k);
      if (k <= row.Num_Special) {
        EXPECT_FALSE(e.empty()) << "entry " << k << " within the count is blank";
        EXPECT_LE(e.size(), wyckoff_entry_width - 3);
        EXPECT_EQ(e.find(' '), std::string::npos);
      } else {
        EXPECT_TRUE(e.empty()) << "entry " << k << " beyond the count is not blank";
      }
    }
    total += row.Num_Special;
  }
  EXPECT_EQ(total, 1783);
}

TEST(WyckoffTable, RefillKeepsTheStorageAndRestoresAlteredRows) {
  set_wyckoff_info();
  const std::vector<Wyckoff_Row_Type> first = wyckoff_info;
  const Wyckoff_Row_Type* storage = wyckoff_info.data();
  at1(wyckoff_info, 59).Symbol = "X";
  at1(wyckoff_info, 59).Num_Special = 3;
  at1(wyckoff_info, 59).Positions[25] = "junk";
  at1(wyckoff_info, 1).Positions[0] = "0,0,0";
  set_wyckoff_info();
  EXPECT_EQ(wyckoff_info.data(), storage);
  EXPECT_EQ(wyckoff_info, first);

  remove_wyckoff_info();
  EXPECT_TRUE(wyckoff_info.empty());
  remove_wyckoff_info();  // a second release does nothing
  EXPECT_TRUE(wyckoff_info.empty());
  EXPECT_EQ(wyckoff_row_of_symbol("P 21/C"), 0) << "no table, no row";
  set_wyckoff_info();
  EXPECT_EQ(wyckoff_info, first);
}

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
  for (const Case& c : cases) EXPECT_EQ(wyckoff_row_of_symbol(c.symbol), c.row) << '"' << c.symbol << '"';
}

TEST(WyckoffTable, EveryKeyIsTheSymbolOfExactlyOneTabulatedSetting) {
  set_wyckoff_info();
  set_spgr_info();
  for (const Wyckoff_Row_Type& row : wyckoff_info) {
    const auto n = std::count_if(spgr_info.begin(), spgr_info.end(),
                                 [&](const Setting_Row_Type& s) { return s.hm_symbol == row.Symbol; });
    EXPECT_EQ(n, 1) << row.Symbol;
  }
  // Row order follows the group numbers without gaps, 273 rows in all.
  int previous = 0;
  for (const Wyckoff_Row_Type& row : wyckoff_info) {
    const int number = at1(spgr_info, first_row_of_hm_symbol(row.Symbol)).it_number;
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
    int entry;  // 0: count only
    const char* text;
  };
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
  EXPECT_EQ(tlvr::text::pad_to(row_of_key("P 42/N B C:1").Symbol, wyckoff_key_width), "P 42/N B C:1");
}


// ---- One check of every entry against the group of its setting ----------------

using Vec = std::array<double, 3>;
using IMat = std::array<std::array<int, 3>, 3>;

struct Operator {
  IMat r{};
  Vec t{};
};

// An entry read as the set c + M p of the free parameters p = (x, y, z).
struct Locus {
  IMat m{};
  Vec c{};
  int free = 0;  // number of distinct letters
};

constexpr double tol = 1e-4;
constexpr Vec generic = {0.1237, 0.2711, 0.3967};

bool integral(double v) { return std::abs(v - std::round(v)) < tol; }

Vec apply(const IMat& m, const Vec& v) {
  Vec r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += m[i][j] * v[j];
  return r;
}

Vec point_of(const Locus& l, const Vec& p) {
  Vec r = apply(l.m, p);
  for (int i = 0; i < 3; ++i) r[i] += l.c[i];
  return r;
}

// Entries are read with the library's reader of operator texts, as the
// group builder reads them.
Locus locus_of(const std::string& entry) {
  symm::Mat3<int> rotation{};
  symm::Vec3<float> translation{};
  symm::read_xsym(entry, 1, rotation, translation, false);
  EXPECT_FALSE(symm::symm_error) << entry << ": " << symm::symm_error_text;
  Locus l;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) l.m[i][j] = rotation[i][j];
    l.c[i] = translation[i];
  }
  for (int j = 0; j < 3; ++j) l.free += (l.m[0][j] || l.m[1][j] || l.m[2][j]) ? 1 : 0;
  return l;
}

// Rank of a stack of integer rows, by elimination.
int rank_of(std::vector<std::array<double, 3>> rows) {
  int rank = 0;
  for (int col = 0; col < 3 && rank < static_cast<int>(rows.size()); ++col) {
    std::size_t pivot = rank;
    while (pivot < rows.size() && std::abs(rows[pivot][col]) < 1e-9) ++pivot;
    if (pivot == rows.size()) continue;
    std::swap(rows[pivot], rows[rank]);
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (k != static_cast<std::size_t>(rank)) {
        const double f = rows[k][col] / rows[rank][col];
        for (int j = 0; j < 3; ++j) rows[k][j] -= f * rows[rank][j];
      }
    ++rank;
  }
  return rank;
}

// All operators of a setting modulo whole-cell translations: the reduced set
// decoded from the Hall symbol, its inversion images, and every centring.
std::vector<Operator> operators_of_setting(std::string_view hm_symbol) {
  set_spgr_info();
  const int row = first_row_of_hm_symbol(hm_symbol);
  EXPECT_GT(row, 0) << hm_symbol;
  if (row == 0) return {};
  int system = 0, centring = 0, lattice = 0, n = 0, generators = 0;
  symm::Decoded_Rotations rotations{};
  symm::Decoded_Translations translations{};
  std::string lattice_symbol;
  symm::Vec3<float> centre{};
  symm::get_so_from_hall(system, centring, lattice, n, rotations, translations, lattice_symbol, centre, generators,
                         at1(spgr_info, row).hall_symbol);
  EXPECT_FALSE(symm::symm_error) << hm_symbol << ": " << symm::symm_error_text;
  std::vector<Operator> reduced;
  for (int k = 0; k < n; ++k) {
    Operator op;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.r[i][j] = rotations[k][i][j];
      op.t[i] = translations[k][i];
    }
    reduced.push_back(op);
  }
  if (centring != 1) {  // x -> -(R x + t) + 2 c
    for (int k = 0; k < n; ++k) {
      Operator op = reduced[k];
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) op.r[i][j] = -op.r[i][j];
        op.t[i] = 2.0 * centre[i] - op.t[i];
      }
      reduced.push_back(op);
    }
  }
  std::vector<Operator> all;
  for (int v = 0; v < symm::Lat_Num; ++v)
    for (Operator op : reduced) {
      for (int i = 0; i < 3; ++i) op.t[i] += symm::Lat_Tr[v][i];
      all.push_back(op);
    }
  return all;
}

// Is the point on the locus, up to a whole-cell translation? Each letter's
// first component holds it alone with coefficient 1 or -1, which fixes its
// value; the other components must then agree.
bool on_locus(const Vec& q, const Locus& l) {
  Vec p{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (l.m[i][j] != 0) {
        p[j] = (q[i] - l.c[i]) / l.m[i][j];
        break;
      }
  const Vec back = point_of(l, p);
  for (int i = 0; i < 3; ++i)
    if (!integral(back[i] - q[i])) return false;
  return true;
}

// Does some operator carry the generic point of `from` onto the locus `to`?
bool same_orbit(const std::vector<Operator>& ops, const Locus& from, const Locus& to) {
  const Vec p = point_of(from, generic);
  for (const Operator& op : ops) {
    Vec q = apply(op.r, p);
    for (int i = 0; i < 3; ++i) q[i] += op.t[i];
    if (on_locus(q, to)) return true;
  }
  return false;
}

struct Checked_Position {
  Locus locus;
  int multiplicity = 0;
};

// The shared check of one row: every entry is the whole fixed set of its
// site-symmetry group (a point, line or plane as its letters say) with more
// than the identity, the multiplicities never decrease, and no two entries
// share an orbit.
std::vector<Checked_Position> check_row(const Wyckoff_Row_Type& row, const std::vector<Operator>& ops) {
  std::vector<Checked_Position> positions;
  int last = 0;
  for (int k = 1; k <= row.Num_Special; ++k) {
    const std::string& entry = at1(row.Positions, k);
    SCOPED_TRACE(row.Symbol + " entry " + std::to_string(k) + " " + entry);
    const Locus l = locus_of(entry);
    int site_order = 0;
    std::vector<std::array<double, 3>> conditions;
    for (const Operator& op : ops) {
      IMat rm{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int s = 0; s < 3; ++s) rm[i][j] += op.r[i][s] * l.m[s][j];
      if (rm != l.m) continue;
      const Vec image = apply(op.r, l.c);
      bool fixes = true;
      for (int i = 0; i < 3; ++i) fixes = fixes && integral(image[i] + op.t[i] - l.c[i]);
      if (!fixes) continue;
      ++site_order;
      for (int i = 0; i < 3; ++i) {
        std::array<double, 3> c{};
        for (int j = 0; j < 3; ++j) c[j] = op.r[i][j] - (i == j ? 1 : 0);
        conditions.push_back(c);
      }
    }
    EXPECT_GT(site_order, 1) << "not a special position";
    EXPECT_EQ(3 - rank_of(conditions), l.free) << "not the whole fixed set of its site symmetry";
    const int multiplicity = site_order > 0 ? static_cast<int>(ops.size()) / site_order : 0;
    EXPECT_GE(multiplicity, last) << "multiplicity decreases";
    EXPECT_EQ(multiplicity * site_order, static_cast<int>(ops.size()));
    last = multiplicity;
    for (const Checked_Position& earlier : positions)
      if (earlier.multiplicity == multiplicity && earlier.locus.free == l.free) {
        EXPECT_FALSE(same_orbit(ops, l, earlier.locus)) << "shares an orbit with an earlier entry";
      }
    positions.push_back({l, multiplicity});
  }
  return positions;
}

std::vector<int> multiplicities_of(const std::vector<Checked_Position>& positions) {
  std::vector<int> m;
  for (const Checked_Position& p : positions) m.push_back(p.multiplicity);
  return m;
}

TEST(WyckoffTable, EveryEntryIsASpecialPositionOfItsOwnSetting) {
  set_wyckoff_info();
  int points = 0, lines = 0, planes = 0;
  for (const Wyckoff_Row_Type& row : wyckoff_info) {
    SCOPED_TRACE(row.Symbol);
    const std::vector<Operator> ops = operators_of_setting(row.Symbol);
    ASSERT_FALSE(ops.empty());
    for (const Checked_Position& p : check_row(row, ops)) {
      points += p.locus.free == 0;
      lines += p.locus.free == 1;
      planes += p.locus.free == 2;
    }
  }
  EXPECT_EQ(points, 767);
  EXPECT_EQ(lines, 832);
  EXPECT_EQ(planes, 184);
}

// Multiplicities of the special positions as International Tables give them.
TEST(WyckoffTable, MultiplicitiesComputedFromTheGroupAgreeWithPublishedValues) {
  struct Case {
    const char* key;
    std::vector<int> multiplicities;
  };
  const Case cases[] = {
      {"P 21/C", {2, 2, 2, 2}},
      {"P M M M", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4}},
      {"F 2 2 2", {4, 4, 4, 4, 8, 8, 8, 8, 8, 8}},
      {"P M M 2", {1, 1, 1, 1, 2, 2, 2, 2}},
      {"P 4/N:1", {2, 2, 2, 4, 4, 4}},
      {"P 4/N", {2, 2, 2, 4, 4, 4}},
      {"I 41/A", {4, 4, 8, 8, 8}},
      {"I 41/A:1", {4, 4, 8, 8, 8}},
      {"P 4 2 2", {1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4}},
      {"R -3 M", {3, 3, 6, 9, 9, 18, 18, 18}},
      {"R -3 M:R", {1, 1, 2, 3, 3, 6, 6, 6}},
      {"P 6/M M M", {1, 1, 2, 2, 2, 3, 3, 4, 6, 6, 6, 6, 6, 12, 12, 12, 12}},
      {"P -6 C 2", {2, 2, 2, 2, 2, 2, 4, 4, 4, 6, 6}},
      {"F D -3 M", {8, 8, 16, 16, 32, 48, 96, 96}},
      {"F D -3 M:1", {8, 8, 16, 16, 32, 48, 96, 96}},
      {"I A -3 D", {16, 16, 24, 24, 32, 48, 48}},
      {"P M -3 M", {1, 1, 3, 3, 6, 6, 8, 12, 12, 12, 24, 24, 24}},
  };
  set_wyckoff_info();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Wyckoff_Row_Type& row = row_of_key(c.key);
    EXPECT_EQ(multiplicities_of(check_row(row, operators_of_setting(c.key))), c.multiplicities);
  }
}

// The check itself refuses rows with the faults it is meant to catch.
TEST(WyckoffTable, TheCheckRefusesDamagedRows) {
  struct Case {
    const char* key;
    std::vector<std::string> entries;
    const char* complaint;
  };
  const Case cases[] = {
      {"P 21/C", {"0,0,0", "0,0,0"}, "shares an orbit"},
      {"P 21/C", {"0,0,0", "0,1/2,1/2"}, "shares an orbit"},  // image of the origin under the screw axis
      {"P 21/C", {"x,y,z"}, "not a special position"},
      {"P 2/M", {"x,0,0"}, "not the whole fixed set"},
      {"P 2/M", {"x,0,z", "0,0,0"}, "multiplicity decreases"},
      {"P 4 2 2", {"x,x,0", "x,-x,0"}, "shares an orbit"},
      {"P 6/M M M", {"x,2x,0", "x,-x,0"}, "shares an orbit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Wyckoff_Row_Type row;
    row.Symbol = c.key;
    row.Num_Special = static_cast<int>(c.entries.size());
    std::copy(c.entries.begin(), c.entries.end(), row.Positions.begin());
    const std::vector<Operator> ops = operators_of_setting(c.key);
    EXPECT_NONFATAL_FAILURE(check_row(row, ops), c.complaint);
  }
}

// A locus carried to other coordinates: c' = T c + s, M' = T M.
Locus carried(const Locus& l, const IMat& t, const Vec& shift) {
  Locus r;
  r.c = apply(t, l.c);
  for (int i = 0; i < 3; ++i) r.c[i] += shift[i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int s = 0; s < 3; ++s) r.m[i][j] += t[i][s] * l.m[s][j];
  r.free = l.free;
  return r;
}

// Twin rows describe the same positions in other coordinates: entry k of
// the first row, carried over, lies in the orbit of entry k of the second.
TEST(WyckoffTable, TwinRowsListTheSamePositionsInTheSameOrder) {
  constexpr IMat unit = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  constexpr IMat to_cell_2 = {{{0, 0, -1}, {0, 1, 0}, {1, 0, -1}}};   // -z, y, x-z
  constexpr IMat to_cell_3 = {{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};   // z-x, y, -x
  constexpr IMat to_rhombohedral = {{{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}}};
  struct Case {
    const char* from;
    const char* to;
    IMat t;
    Vec shift;  // minus the new origin in old coordinates
  };
  std::vector<Case> cases = {
      {"C 2", "A 2", to_cell_2, {}},           {"C 2", "I 2", to_cell_3, {}},
      {"C M", "A M", to_cell_2, {}},           {"C M", "I M", to_cell_3, {}},
      {"C 2/M", "A 2/M", to_cell_2, {}},       {"C 2/M", "I 2/M", to_cell_3, {}},
      {"P 2/C", "P 2/N", to_cell_2, {}},       {"P 2/C", "P 2/A", to_cell_3, {}},
      {"P 21/C", "P 21/N", to_cell_2, {}},     {"P 21/C", "P 21/A", to_cell_3, {}},
      {"C 2/C", "A 2/N", to_cell_2, {}},       {"C 2/C", "I 2/A", to_cell_3, {}},
  };
  const char* rhombohedral[] = {"R 3", "R -3", "R 3 2", "R 3 M", "R 3 C", "R -3 M", "R -3 C"};
  for (const char* key : rhombohedral) cases.push_back({key, nullptr, to_rhombohedral, {}});
  struct Origin_Shift {
    const char* key;
    Vec origin;  // the origin of choice 2 in choice-1 coordinates
  };
  const Origin_Shift shifts[] = {
      {"P N N N", {-0.25, -0.25, -0.25}}, {"P B A N", {0.25, 0.25, 0}},     {"P M M N", {0.25, 0.25, 0}},
      {"C C C A", {0, 0.25, 0.25}},       {"F D D D", {0.125, 0.125, 0.125}}, {"P 4/N", {-0.25, 0.25, 0}},
      {"P 42/N", {0.25, 0.25, 0.25}},     {"I 41/A", {0, 0.25, 0.125}},     {"P 4/N B M", {0.25, 0.25, 0}},
      {"P 4/N N C", {0.25, 0.25, 0.25}},  {"P 4/N M M", {0.75, 0.25, 0}},   {"P 4/N C C", {0.75, 0.25, 0}},
      {"P 42/N B C", {0.25, 0.75, 0.25}}, {"P 42/N N M", {0.25, 0.75, 0.25}}, {"P 42/N M C", {0.25, 0.75, 0.25}},
      {"P 42/N C M", {0.25, 0.75, 0.25}}, {"I 41/A M D", {0, 0.75, 0.125}}, {"I 41/A C D", {0, 0.75, 0.125}},
      {"P N -3", {0.25, 0.25, 0.25}},     {"F D -3", {0.125, 0.125, 0.125}}, {"P N -3 N", {0.25, 0.25, 0.25}},
      {"P N -3 M", {0.25, 0.25, 0.25}},   {"F D -3 M", {0.125, 0.125, 0.125}}, {"F D -3 C", {0.375, 0.375, 0.375}},
  };
  std::vector<std::string> names;  // keeps the built keys alive
  names.reserve(2 * std::size(shifts) + std::size(rhombohedral));
  for (const Origin_Shift& s : shifts) {
    names.push_back(std::string(s.key) + ":1");
    cases.push_back({names.back().c_str(), s.key, unit, {-s.origin[0], -s.origin[1], -s.origin[2]}});
  }
  for (Case& c : cases)
    if (c.to == nullptr) {
      names.push_back(std::string(c.from) + ":R");
      c.to = names.back().c_str();
    }
  set_wyckoff_info();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const Wyckoff_Row_Type& from = row_of_key(c.from);
    const Wyckoff_Row_Type& to = row_of_key(c.to);
    ASSERT_EQ(from.Num_Special, to.Num_Special);
    const std::vector<Operator> ops = operators_of_setting(c.to);
    for (int k = 1; k <= from.Num_Special; ++k) {
      const Locus moved = carried(locus_of(at1(from.Positions, k)), c.t, c.shift);
      EXPECT_TRUE(same_orbit(ops, moved, locus_of(at1(to.Positions, k)))) << "entry " << k;
    }
  }
}

}  // namespace
