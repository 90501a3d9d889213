// The ion table and the per-cation table of Morse parameters against oxide:
// their rows, the relations behind the Morse parameters and the fill and free
// life of the tables.
#include <gtest/gtest.h>

#include <cmath>  // fabs, log, round, sqrt
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bond_valence_tables_testing.h"
#include "tlvr_bond_valence_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace bvt = tlvr::bond_valence_tables;
using bvt::testing::check_life;
using bvt::testing::listed_rows;

namespace {

// Rows are counted from 1, as in the library. The reference points into the table's own storage,
// so the table has to be filled first, and the reference dies when the table is freed.
const bvt::Ion_Row_Type& ion(int n) { return tlvr::at1(bvt::ion_table, n); }
const bvt::Bvel_Cation_Table_Type& cation(int n) { return tlvr::at1(bvt::bvel_cation_table, n); }

// Splits on blanks, so the pieces of a list below need the blank before each closing quote.
// Without it the last key of one line and the first of the next would join, as in "S+4CL+7". The
// words carry no padding: "H+1" has three characters here and is padded by the test that uses it.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The keys in table order, as the tables are defined.
const std::vector<std::string> ion_keys = words(
    "H+1 HX+1 D+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 N-3 O-2 OX-2 O+6 F-1 NA+1 MG+2 AL+3 SI+4 P+5 P+3 S-2 S+6 S+4 "
    "CL+7 CL+5 CL+3 CL-1 AR-0 K+1 CA+2 SC+3 TI+4 TI+3 TI+2 V+5 V+4 V+3 V+2 CR+6 CR+4 CR+3 CR+2 CR+5 MN+7 MN+6 "
    "MN+5 MN+4 MN+3 MN+2 FE+3 FE+2 FE+4 CO+3 CO+4 CO+2 CO+1 NI+2 NI+4 NI+3 CU+2 CU+3 CU+1 ZN+2 GA+3 GA+1 GE+4 "
    "GE+2 AS+5 AS+3 SE+6 SE+4 SE-2 BR+7 BR+5 BR-1 KR-0 RB+1 SR+2 Y+3 ZR+4 ZR+3 ZR+2 NB+5 NB+4 NB+3 NB+2 MO+6 "
    "MO+5 MO+4 MO+3 MO+2 TC+7 TC+4 RU+6 RU+5 RU+4 RU+3 RH+4 RH+3 PD+2 PD+4 AG+1 AG+3 AG+2 CD+2 IN+3 IN+1 SN+4 "
    "SN+2 SB+5 SB+3 TE+6 TE+4 TE+2 TE-2 I+7 I+5 I-1 XE+6 XE+4 XE+2 CS+1 BA+2 LA+3 CE+4 CE+3 PR+3 ND+3 SM+3 "
    "EU+3 EU+2 GD+3 TB+3 TB+4 DY+3 HO+3 ER+3 TM+3 YB+3 YB+2 LU+3 HF+4 TA+5 TA+4 TA+3 TA+2 W+6 W+5 W+4 W+3 W+2 "
    "RE+7 RE+6 RE+5 RE+4 RE+3 OS+8 OS+7 OS+6 OS+5 OS+4 IR+5 IR+4 IR+3 PT+2 PT+5 PT+4 PT+3 AU+3 AU+1 HG+2 HG+1 "
    "TL+3 TL+1 PB+4 PB+2 BI+5 BI+3 TH+4 U+6 NH+1 DU-1");

// This order is not by atomic number: MO+5 to TA+4 start a second run after BI+3. A row number
// therefore cannot be worked out from the element and has to come from this list or a look-up.
const std::vector<std::string> cation_keys = words(
    "H+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 NH4+1 NA+1 MG+2 AL+3 SI+4 P+5 P+3 S+6 S+4 CL+7 CL+5 CL+3 K+1 CA+2 SC+3 "
    "TI+4 TI+3 V+5 V+4 V+3 CR+6 CR+5 CR+4 CR+3 MN+7 MN+6 MN+5 MN+4 MN+3 MN+2 FE+4 FE+3 FE+2 NI+3 NI+2 CO+3 CO+2 "
    "CU+3 CU+2 CU+1 ZN+2 GA+3 GE+4 AS+5 AS+3 SE+6 SE+4 BR+7 RB+1 SR+2 Y+3 ZR+4 NB+5 NB+4 NB+3 MO+6 W+5 W+4 RE+7 "
    "RE+6 RE+5 RE+3 OS+8 OS+7 OS+6 OS+4 IR+5 IR+4 PT+4 PT+2 AU+3 AU+1 HG+2 HG+1 TL+3 TL+1 PB+4 PB+2 BI+5 BI+3 "
    "MO+5 MO+4 MO+3 RU+6 RU+5 RU+4 RH+4 RH+3 PD+4 PD+2 AG+1 CD+2 TA+4 IN+3 SN+4 SN+2 SB+5 SB+3 I+7 I+5 TE+6 "
    "TE+4 CS+1 BA+2 LA+3 CE+4 CE+3 PR+3 ND+3 SM+3 EU+3 EU+2 GD+3 TB+4 TB+3 DY+3 HO+3 ER+3 TM+3 YB+3 LU+3 HF+4 "
    "TA+5 W+6");

// RE+3 has no oxide parameters: its six reals are zero.
constexpr int cation_without_parameters = 70;

// Element of an ion key; the hydrogen and oxygen variants belong to their element.
std::string element_of(const std::string& key) {
  // Cutting at the sign also drops the charge and any padding: "FE+3" gives "FE", "H+1 " gives "H"
  // and "AR-0" gives "AR". NH and DU are left as they are and count as elements of their own.
  const std::string letters = key.substr(0, key.find_first_of("+-"));
  if (letters == "HX" || letters == "D") return "H";
  if (letters == "OX") return "O";
  return letters;
}

// Rmin and D0 of a cation against oxide from its soft bond-valence parameters
// and the ion rows of the cation and of O-2.
struct Morse {
  double rmin, d0;
};
// The cation state, the coordination nc and r0 must be positive, or the logarithm and the
// divisions lose their meaning. The oxide state is stored as -2 and its sign is turned here, so
// that va is 2.
Morse morse_from_soft(double nc, double r0, double b, const bvt::Ion_Row_Type& c, const bvt::Ion_Row_Type& o) {
  const double vc = c.oxidation_state, va = -o.oxidation_state;
  const double nn = std::sqrt(double(c.principal_quantum_number) * o.principal_quantum_number);
  // For FE+3 the softness difference is 0.14752 - 0.08271 = 0.06481, which makes the factor
  // 0.93331 and the first term 1.59447. With log(3 / 5.733) = -0.64763 and b = 0.42 the second
  // term adds 0.27200, giving 1.86647. A coordination above the charge thus lengthens rmin.
  const double rmin = (0.9185 + 0.2285 * std::fabs(double(c.softness) - o.softness)) * r0 - b * std::log(vc / nc);
  // Classes 0 and 1 take half the product of the charges, classes 2 and 3 the root of twice that
  // product. H+1 (class 0): 14.4 * 2 * 0.457^2 / (2 * 1.12768 * sqrt(2)) = 1.8858. FE+3 (class 2):
  // 14.4 * sqrt(12) * 0.42^2 / (1.86647 * sqrt(8)) = 1.66681.
  const double d0 = c.element_class < 2 ? 14.4 * vc * va * b * b / (2.0 * rmin * nn)
                                        : 14.4 * std::sqrt(2.0 * va * vc) * b * b / (rmin * nn);
  return {rmin, d0};
}

// The rounding is done in double and only the result is narrowed, so it lands on the same float as
// a literal such as 1.86647f and can be compared with EXPECT_EQ.
float five_decimals(double x) { return static_cast<float>(std::round(x * 1e5) / 1e5); }

}  // namespace

TEST(BondValenceTables, KeysStandInTableOrder) {
  bvt::fill_ion_table();
  bvt::fill_bvel_cation_table();
  // A wrong size has to stop the test here, because the loops below index the key lists by row
  // number.
  ASSERT_EQ(bvt::ion_table.size(), ion_keys.size());
  ASSERT_EQ(bvt::bvel_cation_table.size(), cation_keys.size());
  for (int k = 1; k <= bvt::ion_table_rows; ++k)
    EXPECT_EQ(ion(k).symbol, tlvr::text::pad_to(ion_keys[tlvr::zero_based(k)], bvt::ion_symbol_width));
  for (int k = 1; k <= bvt::bvel_cation_table_rows; ++k)
    EXPECT_EQ(cation(k).symbol, tlvr::text::pad_to(cation_keys[tlvr::zero_based(k)], bvt::bvel_cation_symbol_width));
}

TEST(IonTable, EveryRowIsTheGeneratorsListing) {
  bvt::fill_ion_table();
  const auto listed = listed_rows("ion");
  // The count is asserted first, since an empty listing would let the loop below pass without
  // comparing anything.
  ASSERT_EQ(listed.size(), 183u);
  for (const auto& l : listed) {
    const auto& c = l.cells;
    ASSERT_EQ(c.size(), 9u) << l.symbol;
    // The symbol comes from the listing's own field and the nine cells fill the remaining members
    // in declaration order. Text is read straight to float, so the comparison can be exact.
    const bvt::Ion_Row_Type want{std::stoi(c[0]), l.symbol,        std::stoi(c[1]), std::stoi(c[2]), std::stof(c[3]),
                                 std::stoi(c[4]), std::stoi(c[5]), std::stoi(c[6]), std::stof(c[7]), std::stof(c[8])};
    EXPECT_EQ(ion(l.row), want) << "row " << l.row;
  }
}

TEST(IonTable, TellingRowsHoldEveryField) {
  struct Case {
    int row, z;
    const char* symbol;
    int state, element_state;
    float mass;
    int n, group, element_class;
    float radius, softness;
  };
  // The rows cover the special values: HX+1 differs from H+1 in mass alone apart from its key,
  // TB+4 has state 4 while its element has 3, AR-0 has no charge and a zero radius, and the two
  // pseudo-ions have atomic number -1.
  const Case cases[] = {
      {1, 1, "H+1 ", 1, 1, 1.0079f, 1, 1, 0, 0.37f, 0.0f},
      {2, 1, "HX+1", 1, 1, 1.008f, 1, 1, 0, 0.37f, 0.0f},
      {4, 3, "LI+1", 1, 1, 6.941f, 1, 1, 1, 1.31f, 0.02847f},
      {12, 8, "O-2 ", -2, -2, 15.9994f, 2, 6, 1, 1.33f, 0.14752f},
      {29, 18, "AR-0", 0, 0, 39.948f, 3, 8, 1, 0.0f, 0.99999f},
      {51, 26, "FE+3", 3, 3, 55.845f, 4, 8, 2, 1.26f, 0.08271f},
      {125, 57, "LA+3", 3, 3, 138.906f, 6, 0, 3, 1.81f, 0.065f},
      {135, 65, "TB+4", 4, 3, 158.9254f, 6, 0, 3, 1.61f, 0.99999f},
      {182, -1, "NH+1", 1, 1, 18.04f, 4, 1, 0, 2.1f, 0.06993f},
      {183, -1, "DU-1", -1, -1, 1.0079f, 1, 1, 0, 0.0f, 0.0f},
  };
  bvt::fill_ion_table();
  for (const Case& c : cases) {
    const bvt::Ion_Row_Type want{c.z, c.symbol, c.state, c.element_state, c.mass, c.n,
                                 c.group, c.element_class, c.radius, c.softness};
    EXPECT_EQ(ion(c.row), want) << "row " << c.row;
  }
}

TEST(IonTable, ElementsAgreeInTheirSharedFields) {
  bvt::fill_ion_table();
  // The map holds pointers into ion_table, which stay good because nothing refills or frees the
  // table before the end of this test.
  std::map<std::string, const bvt::Ion_Row_Type*> first_of;
  std::map<std::string, float> cation_radius;
  for (const auto& r : bvt::ion_table) {
    const std::string element = element_of(r.symbol);
    // The emplace inserts only for a new element and otherwise hands back the stored entry, so f
    // is the element's first row. HX+1 and D+1 are both held against H+1 this way. Mass is left
    // out of the comparison because it differs among these variants.
    const auto* f = first_of.emplace(element, &r).first->second;
    EXPECT_EQ(r.atomic_number, f->atomic_number) << r.symbol;
    EXPECT_EQ(r.element_oxidation_state, f->element_oxidation_state) << r.symbol;
    EXPECT_EQ(r.principal_quantum_number, f->principal_quantum_number) << r.symbol;
    EXPECT_EQ(r.periodic_group, f->periodic_group) << r.symbol;
    EXPECT_EQ(r.element_class, f->element_class) << r.symbol;
    // Neutral atoms and anions stay out of the map, as only the cations of an element share one
    // radius.
    if (r.oxidation_state > 0) {
      EXPECT_EQ(cation_radius.emplace(element, r.radius).first->second, r.radius) << r.symbol;
    }
  }
  EXPECT_EQ(first_of.size(), 84u) << "82 elements and the two pseudo-ions";
  // A second pass is needed because an anion can stand before the cations of its element: O-2 is
  // row 12 and O+6 comes after it. The count test skips elements without a cation row, such as F,
  // for which the index operator would insert a radius of zero.
  for (const auto& r : bvt::ion_table) {
    if (r.oxidation_state < 0 && cation_radius.count(element_of(r.symbol))) {
      EXPECT_GT(r.radius, cation_radius[element_of(r.symbol)]) << r.symbol;
    }
  }
  for (const char* s : {"SE+6", "SE+4", "SE-2"}) EXPECT_EQ(ion(bvt::ion_row_of(s)).element_oxidation_state, 6);
  for (const char* s : {"H+1 ", "HX+1", "D+1 ", "DU-1"}) EXPECT_EQ(ion(bvt::ion_row_of(s)).softness, 0.0f) << s;
  for (const char* s : {"AR-0", "KR-0", "TB+4"}) EXPECT_EQ(ion(bvt::ion_row_of(s)).softness, 0.99999f) << s;
  for (const char* s : {"AR-0", "KR-0", "DU-1"}) EXPECT_EQ(ion(bvt::ion_row_of(s)).radius, 0.0f) << s;
}

TEST(BvelCationTable, EveryRowIsTheGeneratorsListing) {
  bvt::fill_bvel_cation_table();
  const auto listed = listed_rows("cation");
  ASSERT_EQ(listed.size(), 132u);
  for (const auto& l : listed) {
    const auto& c = l.cells;
    // Six reals and the reference number; the cells are indexed without a check below, so their
    // count is asserted first.
    ASSERT_EQ(c.size(), 7u) << l.symbol;
    const bvt::Bvel_Cation_Table_Type want{l.symbol,        std::stof(c[0]), std::stof(c[1]), std::stof(c[2]),
                                           std::stof(c[3]), std::stof(c[4]), std::stof(c[5]), std::stoi(c[6])};
    EXPECT_EQ(cation(l.row), want) << "row " << l.row;
  }
}

TEST(BvelCationTable, PublishedRowsHoldAndTheRelationsGiveThemAgain) {
  // The symbol is the five-character key of the cation table and ion the four-character key of the
  // ion table. They name the same species, but ammonium is NH4+1 in one and NH+1 in the other.
  struct Case {
    int row;
    const char* symbol;
    const char* ion;
    float av_coord, r0, r_cutoff, d0, rmin, alpha;
    double b;
  };
  const Case cases[] = {
      {1, "H+1  ", "H+1 ", 1.923f, 0.87045f, 4.0f, 1.8858f, 1.12768f, 2.188184f, 0.457},
      {9, "NH4+1", "NH+1", 3.467f, 2.0338f, 6.0f, 0.40537f, 2.45364f, 2.262443f, 0.442},
      {40, "FE+3 ", "FE+3", 5.733f, 1.7084f, 5.0f, 1.66681f, 1.86647f, 2.380952f, 0.42},
      {111, "CS+1 ", "CS+1", 11.79f, 2.25899f, 6.5f, 0.23307f, 3.13121f, 2.386635f, 0.419},
      {132, "W+6  ", "W+6 ", 5.688f, 1.90641f, 5.0f, 1.84267f, 1.77713f, 2.493766f, 0.401},
  };
  bvt::fill_bvel_cation_table();
  bvt::fill_ion_table();
  const auto& oxide = ion(bvt::ion_row_of("O-2 "));
  for (const Case& c : cases) {
    const bvt::Bvel_Cation_Table_Type want{c.symbol, c.av_coord, c.r0, c.r_cutoff, c.d0, c.rmin, c.alpha, 33};
    EXPECT_EQ(cation(c.row), want) << c.symbol;
    // The b given in the case is used rather than 1 / alpha, which is already rounded. That is
    // what allows exact agreement to five decimals here, where the test over all rows needs a
    // tolerance.
    const Morse m = morse_from_soft(c.av_coord, c.r0, c.b, ion(bvt::ion_row_of(c.ion)), oxide);
    EXPECT_EQ(five_decimals(m.rmin), c.rmin) << c.symbol;
    EXPECT_EQ(five_decimals(m.d0), c.d0) << c.symbol;
    EXPECT_EQ(static_cast<float>(std::round(1e6 / c.b) / 1e6), c.alpha) << c.symbol << ": 1/b to seven digits";
  }
}

TEST(BvelCationTable, EveryRowFollowsTheRelationsAndStaysInThePublishedRanges) {
  bvt::fill_bvel_cation_table();
  bvt::fill_ion_table();
  const auto& oxide = ion(bvt::ion_row_of("O-2 "));
  for (int k = 1; k <= bvt::bvel_cation_table_rows; ++k) {
    const auto& r = cation(k);
    SCOPED_TRACE(r.symbol);
    EXPECT_EQ(r.reference, 33);
    // The zeros of this row would put a division by zero into 1 / alpha and into the logarithm, so
    // it is compared whole and left out of the relations.
    if (k == cation_without_parameters) {
      EXPECT_EQ(r, (bvt::Bvel_Cation_Table_Type{"RE+3 ", 0, 0, 0, 0, 0, 0, 33}));
      continue;
    }
    const float cutoff = r.r_cutoff;
    // Multiples of one half have exact binary forms, so comparing floats with == is sound here.
    EXPECT_TRUE(cutoff == 4.0f || cutoff == 4.5f || cutoff == 5.0f || cutoff == 5.5f || cutoff == 6.0f ||
                cutoff == 6.5f);
    // The bounds are inclusive and are themselves table values: CS+1 supplies 11.79, 2.25899,
    // 0.23307 and 3.13121, and H+1 supplies 0.87045. A new row outside them needs the bounds
    // moved.
    EXPECT_GE(r.av_coord, 1.0f);
    EXPECT_LE(r.av_coord, 11.79f);
    EXPECT_GE(r.r0, 0.87045f);
    EXPECT_LE(r.r0, 2.25899f);
    EXPECT_GE(r.d0, 0.23307f);
    EXPECT_LE(r.d0, 6.27677f);
    EXPECT_GE(r.rmin, 1.03098f);
    EXPECT_LE(r.rmin, 3.13121f);
    EXPECT_GE(r.alpha, 1.74216f);
    EXPECT_LE(r.alpha, 2.95858f);
    // Rounded to five decimals from single-precision arithmetic: within 1.5 units of the last.
    const std::string species = k == 9 ? "NH+1" : r.symbol.substr(0, 4);
    // Taking four characters turns the key "FE+3 " into the ion key "FE+3". It would turn NH4+1
    // into "NH4+", which is no ion key, hence the name set by hand for row 9.
    const Morse m = morse_from_soft(r.av_coord, r.r0, 1.0 / r.alpha, ion(bvt::ion_row_of(species)), oxide);
    EXPECT_NEAR(r.rmin, m.rmin, 1.5e-5);
    EXPECT_NEAR(r.d0, m.d0, 1.5e-5);
  }
}

TEST(BondValenceTables, FillRestoresInPlaceAndFreeReleasesOnce) {
  // The row handed over equals no built-in row: its key is in mixed case and its values differ
  // from those of FE+3.
  check_life(bvt::ion_table, bvt::fill_ion_table, bvt::free_ion_table, 183,
             bvt::Ion_Row_Type{26, "Fe+3", 2, 2, 1.0f, 1, 1, 1, 9.0f, 9.0f});
  check_life(bvt::bvel_cation_table, bvt::fill_bvel_cation_table, bvt::free_bvel_cation_table, 132,
             bvt::Bvel_Cation_Table_Type{"XX+1 ", 1, 2, 3, 4, 5, 6, 0});

  // Filling again makes the closing check on 183 rows independent of the state in which check_life
  // leaves the table.
  bvt::fill_ion_table();
  // The second round frees tables that are already absent, which must do nothing.
  for (int k = 0; k < 2; ++k) {
    bvt::free_bv_table();
    bvt::free_bvel_anion_table();
    EXPECT_TRUE(bvt::bv_table.empty());
    EXPECT_TRUE(bvt::bvel_anion_table.empty());
  }
  EXPECT_EQ(bvt::ion_table.size(), 183u) << "the other tables' frees leave the ion table";
}
