// The calculator's core without a window: groups by symbol, number, Hall
// symbol and generators against a second implementation, the setting step
// (operators conjugated exactly, refused where they would need rounding),
// the operator counts of the radio positions, and the report lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "appended_symbols.h"
#include "symmetry_calculator.h"
#include "tlvr_fixed_text.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_string_utilities.h"

namespace sc = tlvr::symmetry_calculator;
namespace cs = tlvr::crystallographic_symmetry;
using cs::Mat3;
using cs::Vec3;
using sc::Box_Message;
using sc::Group_Symmetry_Type;

namespace {

// ---- operators as exact keys

struct Op {
  std::array<double, 9> r{};
  std::array<double, 3> t{};
};

double reduced(double x) {
  double v = x - std::floor(x);
  if (v > 1.0 - 1e-4) v = 0.0;
  return v;
}

bool same_op(const Op& a, const Op& b) {
  for (int i = 0; i < 9; ++i)
    if (std::fabs(a.r[i] - b.r[i]) > 1e-4) return false;
  for (int i = 0; i < 3; ++i) {
    const double d = a.t[i] - b.t[i];
    if (std::fabs(d - std::round(d)) > 1e-4) return false;
  }
  return true;
}

bool holds(const std::vector<Op>& set, const Op& op) {
  return std::any_of(set.begin(), set.end(), [&](const Op& o) { return same_op(o, op); });
}

// Equal as sets modulo whole translations, each operator once.
void expect_same_operators(const std::vector<Op>& got, const std::vector<Op>& want, const std::string& what) {
  EXPECT_EQ(got.size(), want.size()) << what;
  for (const Op& o : want) EXPECT_TRUE(holds(got, o)) << what << ": an operator of the second implementation is missing";
  for (std::size_t i = 0; i < got.size(); ++i)
    for (std::size_t j = i + 1; j < got.size(); ++j) EXPECT_FALSE(same_op(got[i], got[j])) << what << ": a repeat";
}

// The product op1 after op2, and closure of the set under it.
Op product(const Op& a, const Op& b) {
  Op c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c.r[3 * i + j] += a.r[3 * i + k] * b.r[3 * k + j];
    c.t[i] = a.t[i];
    for (int k = 0; k < 3; ++k) c.t[i] += a.r[3 * i + k] * b.t[k];
    c.t[i] = reduced(c.t[i]);
  }
  return c;
}

void expect_closed(const std::vector<Op>& ops, const std::string& what) {
  int missing = 0;
  for (const Op& a : ops)
    for (const Op& b : ops)
      if (!holds(ops, product(a, b))) ++missing;
  EXPECT_EQ(missing, 0) << what << ": products outside the set";
}

template <class Rotation>
Op op_of(const Rotation& r, const Vec3<float>& t) {
  Op o;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) o.r[3 * i + j] = static_cast<double>(r[i][j]);
    o.t[i] = reduced(t[i]);
  }
  return o;
}

std::vector<Op> ops_of(const Group_Symmetry_Type& g) {
  std::vector<Op> ops;
  for (const auto& s : g.SymOp) ops.push_back(op_of(s.Rotation, s.Translation));
  return ops;
}

std::vector<Op> ops_of(const cs::Real_Operator_Group_Type& g) {
  std::vector<Op> ops;
  for (const auto& s : g.SymOp) ops.push_back(op_of(s.Rotation, s.Translation));
  return ops;
}

double fraction(const std::string& s) {
  const auto slash = s.find('/');
  if (slash == std::string::npos) return std::stod(s);
  return std::stod(s.substr(0, slash)) / std::stod(s.substr(slash + 1));
}

bool integral(const Op& o) {
  return std::all_of(o.r.begin(), o.r.end(), [](double x) { return std::fabs(x - std::round(x)) < 1e-6; });
}

// ---- the fixture of the second implementation

struct Case {
  std::string input, setting, hall, laue, point_group, system;
  int number = 0, centric = 0, inversion_at_origin = 0, operators = 0, lattice_points = 0;
  std::vector<Op> ops;
};

std::string stripped(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  const auto b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::vector<std::string> split(const std::string& s, const std::string& by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t p; (p = s.find(by, start)) != std::string::npos; start = p + by.size())
    parts.push_back(s.substr(start, p - start));
  parts.push_back(s.substr(start));
  return parts;
}

std::vector<Case> fixture() {
  std::ifstream in(std::string(SYMMETRY_CALCULATOR_TEST_DATA_DIR) + "/groups_and_settings.txt");
  std::vector<Case> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, " | ");
    if (f.size() != 12) {
      ADD_FAILURE() << "fixture line of " << f.size() << " fields";
      continue;
    }
    Case c;
    c.input = f[0];
    c.setting = f[1];
    c.number = std::stoi(f[2]);
    c.hall = f[3];
    c.laue = f[4];
    c.point_group = f[5];
    c.system = f[6];
    c.centric = std::stoi(f[7]);
    c.inversion_at_origin = std::stoi(f[8]);
    c.operators = std::stoi(f[9]);
    c.lattice_points = std::stoi(f[10]);
    for (const auto& key : split(f[11], ";")) {
      const auto halves = split(key, "|");
      std::istringstream rot(halves[0]), tr(halves[1]);
      Op o;
      std::string w;
      for (double& x : o.r) rot >> w, x = fraction(w);
      for (double& x : o.t) tr >> w, x = fraction(w);
      c.ops.push_back(o);
    }
    cases.push_back(c);
  }
  EXPECT_GE(cases.size(), 20u);
  return cases;
}

std::string lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

Group_Symmetry_Type built(const std::string& symbol) {
  Group_Symmetry_Type g;
  bool done = false;
  const Box_Message box = sc::build_from_symbol(symbol, g, done);
  EXPECT_FALSE(box) << symbol << ": " << box.text;
  EXPECT_TRUE(done) << symbol;
  return g;
}

// A position text "x,1/2,0" of numbers and fractions at a point.
std::array<double, 3> point_of(const std::string& text) {
  const auto parts = split(text, ",");
  std::array<double, 3> p{};
  for (int i = 0; i < 3 && i < static_cast<int>(parts.size()); ++i) p[i] = reduced(fraction(stripped(parts[i])));
  return p;
}

}  // namespace

// ---- groups and settings against the second implementation

TEST(SymmetryCalculatorGroups, IdentificationAndOperatorsAgreeWithASecondImplementation) {
  for (const Case& c : fixture()) {
    const std::string what = c.input + " in " + c.setting;
    Group_Symmetry_Type g = built(c.input);
    EXPECT_EQ(g.Spg_Number, c.number) << what;
    EXPECT_EQ(g.Hall_Symbol, c.hall) << what;
    // The library names the two trigonal Laue classes by their axes: -3m1 and -31m are both -3m.
    const std::string laue = g.Laue_Class == "-3m1" || g.Laue_Class == "-31m" ? "-3m" : g.Laue_Class;
    EXPECT_EQ(laue, c.laue) << what;
    EXPECT_EQ(g.Point_Group, c.point_group) << what;
    EXPECT_EQ(lower(g.Cryst_System), c.system) << what;
    EXPECT_EQ(g.Centro_Code != 1, c.centric == 1) << what;
    const Group_Symmetry_Type as_built = g;

    // The exact conjugates, whatever their rotations, as the library's
    // change of setting gives them.
    std::array<std::array<float, 3>, 3> matrix{};
    std::array<float, 3> origin{};
    tlvr::string_utilities::get_transf(c.setting, matrix, origin);
    ASSERT_FALSE(tlvr::string_utilities::string_error) << what;
    cs::Real_Operator_Group_Type moved;
    cs::setting_change_nonconv(matrix, origin, as_built, moved);
    ASSERT_FALSE(cs::symm_error) << what << ": " << cs::symm_error_text;
    expect_same_operators(ops_of(moved), c.ops, what + " (conjugates)");
    expect_closed(ops_of(moved), what + " (conjugates)");
    EXPECT_EQ(moved.Num_Latt, c.lattice_points) << what;

    std::string setting = c.setting;
    const Box_Message box = sc::apply_setting(setting, g);
    const bool all_integral = std::all_of(c.ops.begin(), c.ops.end(), integral);
    if (all_integral) {
      EXPECT_FALSE(box) << what << ": " << box.text;
      EXPECT_EQ(g.Multiplicity, c.operators) << what;
      EXPECT_EQ(g.Num_Latt, c.lattice_points) << what;
      EXPECT_EQ(static_cast<int>(g.SymopSymb.size()), c.operators) << what;
      expect_same_operators(ops_of(g), c.ops, what);
      expect_closed(ops_of(g), what);
      if (sc::is_standard_setting(c.setting)) {
        EXPECT_EQ(g.Centro_Code == 2, c.inversion_at_origin == 1) << what;
      }
    } else {
      // Rotations with halves: no rounding, the group stays as built.
      EXPECT_EQ(box.kind, Box_Message::Kind::error) << what;
      EXPECT_EQ(box.text, "No copy was possible for SpgN to Spg") << what;
      EXPECT_EQ(g, as_built) << what;
    }
  }
}

TEST(SymmetryCalculatorGroups, TheFormsFieldsForPTwentyOneOverC) {
  // A short symbol that is no tabulated setting keeps the form typed, as
  // the library builds it; the tabulated one is that of the table.
  EXPECT_EQ(built("P 21/c").HM_Symbol, "P 21/c");
  const Group_Symmetry_Type g = built("P 1 21/c 1");
  EXPECT_EQ(g.SymopSymb, built("14").SymopSymb);
  EXPECT_EQ(g.Spg_Number, 14);
  EXPECT_EQ(g.HM_Symbol, "P 1 21/c 1");
  EXPECT_EQ(g.Hall_Symbol, "-P 2ybc");
  EXPECT_EQ(g.Laue_Class, "2/m");
  EXPECT_EQ(g.Point_Group, "2/m");
  EXPECT_EQ(g.Latt_Letter, 'P');
  EXPECT_EQ(g.Num_Reduced, 2);
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Centro_Text, "Centric (-1 at origin)");
}

TEST(SymmetryCalculatorGroups, RefusedSymbolsLeaveTheGroupAsItWas) {
  Group_Symmetry_Type g = built("P 21/c");
  const Group_Symmetry_Type kept = g;
  bool done = true;
  for (const char* bad : {"P 7", "Q 2 2 2", "231", "-P 9"}) {
    const Box_Message box = sc::build_from_symbol(bad, g, done);
    EXPECT_EQ(box.kind, Box_Message::Kind::error) << bad;
    EXPECT_FALSE(box.text.empty()) << bad;
    EXPECT_FALSE(done) << bad;
    EXPECT_EQ(g, kept) << bad;
  }
  EXPECT_FALSE(sc::build_from_symbol("   ", g, done)) << "a blank symbol does nothing";
  EXPECT_FALSE(done);
  EXPECT_EQ(g, kept);
}

// Every symbol of the table with a word, a remark or a "!" appended: the
// form has no remarks in its symbol field, so each is refused with the
// library's message and the group stays as it was (a text that is itself a
// symbol of the table aside).
TEST(SymmetryCalculatorGroups, ASymbolWithAWordAfterItIsRefused) {
  Group_Symmetry_Type g = built("P 21/c");
  const Group_Symmetry_Type kept = g;
  for (const auto& c : tlvr::test_support::appended_symbols()) {
    if (c.whole_is_a_symbol || c.text.size() > sc::symbol_width) continue;
    bool done = true;
    const Box_Message box = sc::build_from_symbol(c.text, g, done);
    EXPECT_EQ(box.kind, Box_Message::Kind::error) << c.text;
    EXPECT_FALSE(done) << c.text;
    EXPECT_EQ(g, kept) << c.text;
  }
}

// ---- generators

TEST(SymmetryCalculatorGenerators, TheFieldIsSplitAtSemicolonsIntoAtMostTen) {
  struct Row {
    std::string text;
    std::vector<std::string> want;
  } rows[] = {
      {"x,y,z;-x,-y,-z;", {"x,y,z", "-x,-y,-z"}},
      {"   -x,y+1/2,-z+1/2 ; -x,-y,-z", {"-x,y+1/2,-z+1/2", " -x,-y,-z"}},
      {"x,y,z", {"x,y,z"}},
      {"x,y,z;   ", {"x,y,z"}},
      {"1;2;3;4;5;6;7;8;9;10;11;12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"   ", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(sc::split_generators(r.text), r.want) << r.text;
  const std::string long_part(80, 'x');
  EXPECT_EQ(sc::split_generators(long_part)[0].size(), sc::generator_width);
}

TEST(SymmetryCalculatorGenerators, GroupsFromGeneratorsAndTheBlankField) {
  Group_Symmetry_Type g;
  bool done = false;
  EXPECT_FALSE(sc::build_from_generators("x,y,z;-x,-y,-z;", g, done));
  EXPECT_TRUE(done);
  EXPECT_EQ(g.Spg_Number, 2);
  EXPECT_EQ(g.HM_Symbol, "P -1");
  EXPECT_EQ(g.Multiplicity, 2);

  EXPECT_FALSE(sc::build_from_generators("-x,y+1/2,-z+1/2;-x,-y,-z", g, done));
  EXPECT_EQ(g.Spg_Number, 14);
  // A setting the table does not hold (a four-fold along x with screw and
  // glide parts) gets a Hall symbol that gives its operators again; a group
  // that none writes (a lattice centred by (1/3,0,0)) is shown without one.
  EXPECT_FALSE(sc::build_from_generators("x+1/2,-y+1/2,-z;x+3/4,z+3/4,-y+3/4", g, done));
  EXPECT_EQ(g.Hall_Symbol, " P 4xbd");
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_FALSE(sc::build_from_generators("x+1/3,y,z;-x,-y,z", g, done));
  EXPECT_TRUE(done);
  EXPECT_EQ(g.Hall_Symbol, "");
  EXPECT_EQ(g.HM_Symbol, "Unknown");
  EXPECT_EQ(g.Multiplicity, 6);
  // Twelve parts: the first ten are used, so the last two (which would make
  // a larger group) are not.
  EXPECT_FALSE(sc::build_from_generators("x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;-x,-y,-z;-x,-y,z;x,-y,-z",
                                         g, done));
  EXPECT_EQ(g.Spg_Number, 2);

  const Group_Symmetry_Type kept = g;
  const Box_Message blank = sc::build_from_generators("    ", g, done);
  EXPECT_EQ(blank.kind, Box_Message::Kind::info);
  EXPECT_EQ(blank.text, "You need introduce generators separed by \";\" !");
  EXPECT_FALSE(done);
  EXPECT_EQ(g, kept);
  const Box_Message bad = sc::build_from_generators("x,y,q", g, done);
  EXPECT_EQ(bad.kind, Box_Message::Kind::error);
  EXPECT_FALSE(done);
  EXPECT_EQ(g, kept);
}

// ---- the setting step

TEST(SymmetryCalculatorSettings, StandardSettingTexts) {
  struct Row {
    const char* text;
    bool standard;
  } rows[] = {{"a,b,c ;  0,0,0", true}, {"a,b,c;0,0,0", true},      {" a , b , c ; 0 , 0 , 0 junk", true},
              {"a,b,c;0,0,0.5", true},  {"c,a,b;0,0,0", false},      {"a,b,c;1/2,0,0", false},
              {"A,B,C;0,0,0", false},   {"a,b,c", false}};
  for (const Row& r : rows) EXPECT_EQ(sc::is_standard_setting(r.text), r.standard) << r.text;

  Group_Symmetry_Type g = built("P 21/c");
  const Group_Symmetry_Type kept = g;
  std::string setting = "   ";
  EXPECT_FALSE(sc::apply_setting(setting, g));
  EXPECT_EQ(setting, "a,b,c;0,0,0") << "a blank field becomes the standard setting";
  EXPECT_EQ(g, kept);
}

TEST(SymmetryCalculatorSettings, ANewSettingHoldsTheConjugatedOperators) {
  Group_Symmetry_Type g = built("P 1 21/c 1");
  std::string setting = "c,a,b;0,0,0";
  ASSERT_FALSE(sc::apply_setting(setting, g));
  Op wanted;  // -x+1/2, -y, z+1/2
  wanted.r = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  wanted.t = {0.5, 0.0, 0.5};
  EXPECT_TRUE(holds(ops_of(g), wanted));
  EXPECT_EQ(g.Spg_Number, 14);
  EXPECT_EQ(g.Setting_Type.substr(0, 20), "a'=c, b'=a, c'=b  ->");
  EXPECT_NE(std::find(g.SymopSymb.begin(), g.SymopSymb.end(), "-x+1/2,-y,z+1/2"), g.SymopSymb.end());
  // The special positions are those of the group shown: 2a holds (0,0,0)
  // and its image (1/2,0,1/2) under -x+1/2,-y,z+1/2.
  ASSERT_EQ(g.Wyckoff_Set.Num_Orbits, 4);
  const auto& two_a = g.Wyckoff_Set.Orbits[0];
  ASSERT_EQ(two_a.Num_Points, 2);
  EXPECT_EQ((std::set<std::array<double, 3>>{point_of(two_a.Point_Texts[0]), point_of(two_a.Point_Texts[1])}),
            (std::set<std::array<double, 3>>{{0, 0, 0}, {0.5, 0, 0.5}}));
  // The Hall symbol of the group as built is named whole after "From:".
  Group_Symmetry_Type p6122 = built("P 61 2 2");
  std::string bca = "b,c,a;0,0,0";
  ASSERT_FALSE(sc::apply_setting(bca, p6122));
  EXPECT_EQ(p6122.Hall_Symbol, "From:P 61 2 (0 0 -1)");
}

// Fractions in the origin and in the matrix read as the decimals they are,
// as crystal_calculator reads them in its change of setting.
TEST(SymmetryCalculatorSettings, FractionsInTheOriginAndTheMatrixRead) {
  for (const char* text : {"a,b,c;1/4,0,0", "a,b,c;0.25,0,0"}) {
    Group_Symmetry_Type g = built("75");
    std::string setting = text;
    ASSERT_FALSE(sc::apply_setting(setting, g)) << text;
    EXPECT_EQ(g.SymopSymb.at(1), "-y+3/4,x+1/4,z") << text;
  }
  for (const char* text : {"1/2a+1/2b,-1/2a+1/2b,c;0,0,0", "0.5a+0.5b,-0.5a+0.5b,c;0,0,0"}) {
    Group_Symmetry_Type g = built("C m m m");
    std::string setting = text;
    ASSERT_FALSE(sc::apply_setting(setting, g)) << text;
    EXPECT_EQ(g.Multiplicity, 8) << text;
    EXPECT_EQ(g.Latt_Letter, 'P') << text;
  }
}

// "SG from Generators": the Hall symbol shown decodes into the operators
// of the generators (I a -3 d with its origin moved).
TEST(SymmetryCalculatorGenerators, TheHallSymbolShownRebuildsTheGroup) {
  Group_Symmetry_Type g;
  bool done = false;
  EXPECT_FALSE(sc::build_from_generators("-z+11/12,y+1/4,x+7/12;z-1/3,-x+1/2,y-1/3", g, done));
  ASSERT_TRUE(done);
  EXPECT_EQ(g.Multiplicity, 96);
  ASSERT_FALSE(g.Hall_Symbol.empty());
  Group_Symmetry_Type again;
  bool again_done = false;
  EXPECT_FALSE(sc::build_from_symbol(g.Hall_Symbol, again, again_done)) << g.Hall_Symbol;
  ASSERT_TRUE(again_done);
  EXPECT_TRUE(cs::spgr_equal(g, again)) << g.Hall_Symbol;
}

TEST(SymmetryCalculatorSettings, RefusedSettingsLeaveTheGroupAsBuilt) {
  struct Row {
    const char* setting;
    const char* group;
    const char* message_start;
  } rows[] = {
      {"a,b;0,0,0", "P 21/c", " Bad matrix setting"},
      {"a,b,c;0,0", "P 21/c", " Bad origin setting"},
      {"a,a,c;0,0,0", "P 21/c", "Inversion Matrix Failed on: Setting_Change_NonConv"},
      {"1/2a,b,c;0,0,0", "P m m m", " The new basis vector a'"},
      {"a,a+2b,c;0,0,0", "P 6/m m m", "No copy was possible for SpgN to Spg"},
  };
  for (const Row& r : rows) {
    Group_Symmetry_Type g = built(r.group);
    const Group_Symmetry_Type kept = g;
    std::string setting = r.setting;
    const Box_Message box = sc::apply_setting(setting, g);
    EXPECT_EQ(box.kind, Box_Message::Kind::error) << r.setting;
    EXPECT_EQ(box.text.rfind(r.message_start, 0), 0u) << r.setting << ": " << box.text;
    EXPECT_EQ(g, kept) << r.setting;
  }
}

// ---- radio positions

TEST(SymmetryCalculatorForm, OperatorCountsOfTheRadioPositions) {
  struct Row {
    const char* group;
    int full, reduced, no_centring;
  } rows[] = {{"P 21/c", 4, 2, 4}, {"P 21 21 21", 4, 4, 4}, {"C 2/c", 8, 2, 4}, {"F d -3 m", 192, 24, 48}, {"I 41", 8, 4, 4}};
  for (const Row& r : rows) {
    const Group_Symmetry_Type g = built(r.group);
    EXPECT_EQ(sc::selection_count(g, 1), r.full) << r.group;
    EXPECT_EQ(sc::selection_count(g, 2), r.reduced) << r.group;
    EXPECT_EQ(sc::selection_count(g, 3), r.no_centring) << r.group;
  }
  EXPECT_EQ(sc::selection_count(Group_Symmetry_Type{}, 1), 0) << "no group yet: no operators";
}

TEST(SymmetryCalculatorForm, SettingLinesNameTheCentringVectors) {
  const Group_Symmetry_Type g = built("F m -3 m");
  const auto lines = sc::setting_lines(g);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("Setting: ", 0), 0u);
  EXPECT_EQ(lines[1], "");
  const std::set<std::string> want{"(0,1/2,1/2)", "(1/2,0,1/2)", "(1/2,1/2,0)"};
  std::set<std::string> got;
  for (int k = 1; k <= 3; ++k) {
    const std::string& line = lines[static_cast<std::size_t>(k + 1)];
    EXPECT_EQ(line.substr(0, 35), "   Lattice centring vector #   " + std::to_string(k) + "   ") << line;
    got.insert(line.substr(35));
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(sc::setting_lines(built("P 1")).size(), 2u);
}

// ---- reports

TEST(SymmetryCalculatorReports, OperatorSymbolsInTheirColumns) {
  const Group_Symmetry_Type g = built("P 21/c");
  const auto lines = sc::operator_symbol_lines(g, 4);
  ASSERT_EQ(lines.size(), 4u);
  // The geometric elements of P 1 21/c 1 as the International Tables give them.
  const char* symbols[] = {"1", "2 (0,1/2,0) 0,y,1/4", "-1 0,0,0", "c x,1/4,z"};
  for (int i = 0; i < 4; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(line.substr(0, 11), "SymmOp   " + std::to_string(i + 1) + ":") << line;
    EXPECT_EQ(line.substr(13, g.SymopSymb[static_cast<std::size_t>(i)].size()), g.SymopSymb[static_cast<std::size_t>(i)]);
    EXPECT_EQ(line.substr(44), std::string("Symbol: ") + symbols[i]) << line;
  }
  EXPECT_EQ(sc::operator_symbol_lines(g, 2).size(), 2u);
}

TEST(SymmetryCalculatorReports, SpecialWyckoffPositionsOfPTwentyOneOverC) {
  const Group_Symmetry_Type g = built("P 1 21/c 1");
  const auto lines = sc::special_wyckoff_lines(g);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Special Wyckoff Positions for P 1 21/c 1");
  EXPECT_EQ(lines[1], "    Multp    Site           Representative Coordinates (centring translations excluded)");
  // The International Tables: 2d (1/2,0,1/2), 2c (0,0,1/2), 2b (1/2,0,0), 2a (0,0,0), each with its image
  // under the two-fold screw axis.
  const std::vector<std::vector<std::array<double, 3>>> published = {
      {{0.5, 0, 0.5}, {0.5, 0.5, 0}}, {{0, 0, 0.5}, {0, 0.5, 0}}, {{0.5, 0, 0}, {0.5, 0.5, 0.5}}, {{0, 0, 0}, {0, 0.5, 0.5}}};
  const char letters[] = {'d', 'c', 'b', 'a'};
  for (int k = 0; k < 4; ++k) {
    const std::string& line = lines[static_cast<std::size_t>(k + 2)];
    EXPECT_EQ(line.substr(0, 7), "      2") << line;
    EXPECT_EQ(line[14], letters[k]) << line;
    ASSERT_GE(line.size(), 50u) << line;
    const std::string first = stripped(line.substr(29, 20)), second = stripped(line.substr(49));
    std::set<std::array<double, 3>> got{point_of(first), point_of(second)};
    std::set<std::array<double, 3>> want(published[static_cast<std::size_t>(k)].begin(),
                                         published[static_cast<std::size_t>(k)].end());
    EXPECT_EQ(got, want) << line;
  }
  EXPECT_TRUE(sc::special_wyckoff_lines(Group_Symmetry_Type{}).empty());
}

// Every position of every special orbit stands apart from its neighbours,
// whatever the length of its text: the positions of a line, split at two
// blanks or more, are as many as the orbit gives the line, each a point of
// three coordinates (I a -3 d 32e holds texts of 20 characters, the width
// of a column).
TEST(SymmetryCalculatorReports, WyckoffPositionsNeverRunTogether) {
  for (const char* symbol : {"P 1 21/c 1", "I a -3 d", "F d -3 m", "I 41/a m d", "P 6/m m m", "R -3 m", "P m -3 m",
                             "F m -3 m", "P n -3 n", "I m -3 m"}) {
    SCOPED_TRACE(symbol);
    const Group_Symmetry_Type g = built(symbol);
    const auto lines = sc::special_wyckoff_lines(g);
    ASSERT_GE(lines.size(), 3u);
    std::size_t line = 2;
    for (int k = g.Wyckoff_Set.Num_Orbits; k >= 1; --k) {
      const int points = g.Wyckoff_Set.Orbits[static_cast<std::size_t>(k - 1)].Num_Points;
      for (int first = 0; first < std::max(points, 1); first += 3, ++line) {
        ASSERT_LT(line, lines.size());
        const std::string& text = lines[line];
        std::vector<std::string> items;
        std::size_t at = text.size() > 29 ? 29 : text.size();
        while (at < text.size()) {
          const std::size_t start = text.find_first_not_of(' ', at);
          if (start == std::string::npos) break;
          std::size_t end = text.find("  ", start);
          if (end == std::string::npos) end = text.size();
          items.push_back(text.substr(start, end - start));
          at = end;
        }
        EXPECT_EQ(static_cast<int>(items.size()), std::min(3, points - first)) << text;
        for (const std::string& item : items) EXPECT_EQ(std::count(item.begin(), item.end(), ','), 2) << item;
      }
    }
    EXPECT_EQ(line, lines.size());
  }
}

// After a change of setting the Wyckoff report lists the special positions
// of the group shown: the International Tables' positions carried into the
// new basis and origin (published ones checked as points or texts), and for
// every orbit the orbit of its representative at a general value of its
// parameters, under the operators shown, as many points as its multiplicity,
// fewer than the general position's.
TEST(SymmetryCalculatorReports, AfterASettingChangeTheWyckoffReportIsThatOfTheGroupShown) {
  struct Case {
    std::string group, setting;
    char letter;
    std::string representative;                // the text of the first point, when given
    std::set<std::array<double, 3>> points;    // the points of an orbit without parameters
  };
  const std::vector<Case> cases = {
      {"P 1 21/c 1", "c,a,b;0,0,0", 'a', "", {{0, 0, 0}, {0.5, 0, 0.5}}},
      {"P 21/c", "a,b,c;1/4,0,0", 'a', "", {{0.75, 0, 0}, {0.75, 0.5, 0.5}}},
      {"P 21/c", "a,b,c;1/4,0,0", 'e', "", {}},
      {"P n m a", "b,c,a;0,0,0", 'c', "1/4,y,z", {}},
      {"P n m a", "b,c,a;0,0,0", 'b', "", {{0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0.5, 0}, {0.5, 0, 0.5}}},
      {"P 61 2 2", "b,c,a;1/8,0,1/3", 'a', "", {}},
      {"P 61 2 2", "a,b,c;0,0,1/4", 'b', "", {}},
      {"F m -3 m", "b,c,a;1/4,1/4,1/4", 'b', "", {{0.25, 0.25, 0.25}}},
      {"C m m m", "1/2a+1/2b,-1/2a+1/2b,c;0,0,0", 'a', "", {{0, 0, 0}}},
      // A cell twice as long: (1/2,0,0) is a centring vector, excluded.
      {"P m m m", "2a,b,c;0,0,0", 'a', "", {{0, 0, 0}}},
  };
  const std::array<float, 3> general{0.1234f, 0.2345f, 0.3456f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + " in " + c.setting + ", " + c.letter);
    Group_Symmetry_Type g = built(c.group);
    const int orbits_built = g.Wyckoff_Set.Num_Orbits;
    std::string setting = c.setting;
    ASSERT_FALSE(sc::apply_setting(setting, g));
    ASSERT_EQ(g.Wyckoff_Set.Num_Orbits, orbits_built) << "the same letters";
    const int k = c.letter - 'a';
    if (k >= orbits_built) {
      EXPECT_TRUE(c.points.empty() && c.representative.empty()) << "no such letter in this group";
      continue;
    }
    const auto& orbit = g.Wyckoff_Set.Orbits[static_cast<std::size_t>(k)];
    if (!c.representative.empty()) {
      EXPECT_EQ(orbit.Point_Texts[0], c.representative);
    }
    if (!c.points.empty()) {
      std::set<std::array<double, 3>> got;
      for (int p = 0; p < orbit.Num_Points; ++p) got.insert(point_of(orbit.Point_Texts[static_cast<std::size_t>(p)]));
      EXPECT_EQ(got, c.points);
    }
    // Every orbit of the report against the operators shown.
    for (int o = 0; o < g.Wyckoff_Set.Num_Orbits; ++o) {
      const auto& each = g.Wyckoff_Set.Orbits[static_cast<std::size_t>(o)];
      ASSERT_GE(each.Num_Points, 1) << o;
      Mat3<int> a{};
      Vec3<float> t{};
      cs::read_xsym(each.Point_Texts[0], 1, a, t, false);
      Vec3<float> x{};
      for (int i = 0; i < 3; ++i) {
        x[i] = t[i];
        for (int j = 0; j < 3; ++j) x[i] += static_cast<float>(a[i][j]) * general[static_cast<std::size_t>(j)];
      }
      int mult = 0;
      std::vector<Vec3<float>> images;
      cs::get_orbit(x, g, mult, images);
      EXPECT_EQ(mult, each.Orbit_Mult) << each.Point_Texts[0];
      EXPECT_LT(mult, g.Multiplicity) << each.Point_Texts[0] << " is special";
      EXPECT_EQ(each.Num_Points * g.Num_Latt, each.Orbit_Mult) << each.Point_Texts[0];
    }
  }
  // The report names the group shown and lists its positions.
  Group_Symmetry_Type pnma = built("P n m a");
  std::string bca = "b,c,a;0,0,0";
  ASSERT_FALSE(sc::apply_setting(bca, pnma));
  const auto lines = sc::special_wyckoff_lines(pnma);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Special Wyckoff Positions for " + pnma.HM_Symbol);
  EXPECT_EQ(lines[2].substr(0, 30), "      4       c              1");
}

TEST(SymmetryCalculatorReports, SystematicExtinctionsAreTheLibrarysLines) {
  const Group_Symmetry_Type g = built("P 21/c");
  const auto lines = sc::extinction_lines(g);
  int n = 0;
  std::vector<std::string> library;
  tlvr::reflections_utilities::search_extinctions_file(g, n, library);
  ASSERT_GT(n, 0);
  ASSERT_EQ(static_cast<int>(lines.size()), n);
  for (int i = 0; i < n; ++i) {
    std::string want = library[static_cast<std::size_t>(i)];
    want.erase(want.find_last_not_of(' ') + 1);
    EXPECT_EQ(lines[static_cast<std::size_t>(i)], want);
  }
  // The conditions of P 1 21/c 1 in the International Tables: none for the
  // lattice, h0l with l = 2n, 0k0 with k = 2n (and 00l with l = 2n, which
  // follows from h0l).
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  EXPECT_NE(text.find("no general reflection condition"), std::string::npos) << text;
  EXPECT_NE(text.find("(  h  0  l)     l=2n"), std::string::npos) << text;
  EXPECT_NE(text.find("(0 k 0)      k=2n"), std::string::npos) << text;
  EXPECT_EQ(text.find("h=2n"), std::string::npos) << text;
}

// The condition lines of the serial section of a report, without their
// leading blanks.
std::vector<std::string> serial_conditions(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  bool in_section = false;
  for (const std::string& line : lines) {
    if (line.find(">>> Serial reflections conditions") != std::string::npos) in_section = true;
    if (in_section && line.find('(') != std::string::npos) found.push_back(line.substr(line.find_first_not_of(' ')));
  }
  return found;
}

// The serial conditions of a group shown in a setting of the user's are
// those of its own axes, named by the elements that give them: a six-fold
// screw along b, the d-glides of F d d 2 on any axes (no orthorhombic
// group has a four-fold axis), the R centring's rows; an origin shift adds
// nothing.
TEST(SymmetryCalculatorReports, SerialConditionsAreThoseOfTheAxesOfTheSettingShown) {
  struct Case {
    std::string group, setting;
    std::vector<std::string> serial;
  };
  const std::string r_centred = "centred lattice (R)";
  const std::vector<Case> cases = {
      {"P 61 2 2", "b,c,a;0,0,0", {"(0 k 0)      k=6n : screw axis // [010] with  b/6 translation (61 or 65)"}},
      {"P 61 2 2", "b,c,a;1/8,0,1/3", {"(0 k 0)      k=6n : screw axis // [010] with  b/6 translation (61 or 65)"}},
      {"P 41", "b,c,a;0,0,0",
       {"#46: (0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
        "#47: (0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)"}},
      {"P 31", "c,a,b;0,0,0", {"(h 0 0)      h=3n : screw axis // [100] with  a/3 translation (31 or 32)"}},
      {"P 63", "b,c,a;0,0,0", {"(0 k 0)      k=2n : screw axis // [010] with 3b/6 translation (63)"}},
      {"P 1 21/c 1", "c,a,b;0,0,0",
       {"(h 0 0)      h=2n : glide plane (001) with translation (1/2,0,0) (a)",
        "#48: (0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)"}},
      {"P 61 2 2", "a,b,c;0,0,1/4",
       {"#57: (0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
        "#58: (0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)"}},
      {"F d d 2", "a,b,c;0,0,0",
       {"(h 0 0)      h=4n : glide plane (010) with translation (1/4,0,1/4) (d)",
        "(0 k 0)      k=4n : glide plane (100) with translation (0,1/4,1/4) (d)",
        "(0 0 l)      l=4n : glide plane (100) with translation (0,1/4,1/4) (d)"}},
      {"F d d 2", "c,a,b;1/8,1/8,0",
       {"(h 0 0)      h=4n : glide plane (010) with translation (1/4,0,1/4) (d)",
        "(0 k 0)      k=4n : glide plane (001) with translation (1/4,1/4,0) (d)",
        "(0 0 l)      l=4n : glide plane (010) with translation (1/4,0,1/4) (d)"}},
      {"R -3 m", "a,b,c;0,0,0",
       {"(h 0 0)      h=3n : " + r_centred, "(0 k 0)      k=3n : " + r_centred, "(0 0 0 l)    l=3n : " + r_centred}},
      {"R -3 m", "a,b,c;0,0,1/2",
       {"(h 0 0)      h=3n : " + r_centred, "(0 k 0)      k=3n : " + r_centred, "(0 0 0 l)    l=3n : " + r_centred}},
      {"P 4 21 2", "a-b,a+b,c;0,0,0",
       {"(h 0 0)      h=2n : centred lattice (C)", "(0 k 0)      k=2n : centred lattice (C)",
        "(h -h 0)     h=2n : screw axis // [1-10] (21)", "(h h 0)      h=2n : screw axis // [110] (21)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + " in " + c.setting);
    Group_Symmetry_Type g = built(c.group);
    std::string setting = c.setting;
    ASSERT_FALSE(sc::apply_setting(setting, g));
    const auto lines = sc::extinction_lines(g);
    EXPECT_EQ(serial_conditions(lines), c.serial);
    for (const std::string& line : lines) EXPECT_EQ(line.find("41 or 43"), std::string::npos) << line;
  }
}

// The whole text of a report, for the searches below.
std::string report_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// A setting that centres the cell with a translation no lattice letter
// names, and generators with such a translation: the report states the
// condition of that translation and names no element the group has not.
TEST(SymmetryCalculatorReports, ACentringNoLatticeLetterNamesHasItsCondition) {
  struct Case {
    std::string group, setting;
    std::vector<std::string> present, absent;  // texts the report holds, and does not
  };
  const std::vector<Case> cases = {
      {"P 1", "2a,b,c;0,0,0", {"(h k l)      h=2n : centring translation (1/2,0,0)"}, {"glide plane with", "glide plane (", "no general"}},
      {"x+1/2,y,z", "", {"(h k l)      h=2n : centring translation (1/2,0,0)"}, {"glide plane with", "glide plane (", "no general"}},
      {"P 21/c", "2a,b,c;0,0,0", {"(h k l)      h=2n : centring translation (1/2,0,0)"}, {"(01-1)", "(011)"}},
      {"P m m m", "a,2b,c;0,0,0", {"(h k l)      k=2n : centring translation (0,1/2,0)"}, {}},
      {"I 41/a m d", "a,b,2c;0,0,0",
       {"(h k l)      2h+2k+l=4n : centring translation (1/2,1/2,1/4)",
        "(0 0 l)      l=8n : screw axis // [001] with c/8 translation (41 or 43)"},
       {"0c/4", "(01-10)", "(-1010)"}},
      {"P 31 2 1", "a,b,3c;0,0,0", {"(h k l)      l=3n : centring translation (0,0,1/3)", "l=9n : screw axis"},
       {"0c/3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + " in " + c.setting);
    Group_Symmetry_Type g;
    bool done = false;
    if (c.setting.empty()) {
      ASSERT_FALSE(sc::build_from_generators(c.group, g, done));
    } else {
      g = built(c.group);
      std::string setting = c.setting;
      ASSERT_FALSE(sc::apply_setting(setting, g));
    }
    const std::string text = report_text(sc::extinction_lines(g));
    for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
    for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
  }
}

// One group has one report, however the form builds it: by its number, its
// Hermann-Mauguin symbol or its Hall symbol, from its generators, or moved
// by an origin shift alone; for every group in its standard setting.
TEST(SymmetryCalculatorReports, ExtinctionsAreOneReportHoweverTheGroupIsBuilt) {
  std::mt19937 draw(7);
  for (int number = 1; number <= 230; ++number) {
    SCOPED_TRACE(number);
    const Group_Symmetry_Type by_number = built(std::to_string(number));
    const std::vector<std::string> report = sc::extinction_lines(by_number);
    EXPECT_EQ(sc::extinction_lines(built(std::string(tlvr::text::stripped(by_number.HM_Symbol)))), report);
    EXPECT_EQ(sc::extinction_lines(built(cs::unambiguous_hall_symbol(by_number.Hall_Symbol))), report);
    // The group's own operators, each that those before do not give, as
    // the generators field takes them.
    std::string field;
    std::vector<std::string> generators;
    std::set<std::string> reached;
    for (int k = 1; k < by_number.Multiplicity; ++k) {
      const std::string op(tlvr::text::trimmed(by_number.SymopSymb[static_cast<std::size_t>(k)]));
      if (reached.count(op)) continue;
      generators.push_back(op);
      Group_Symmetry_Type g;
      cs::set_spacegroup(" ", g, generators, static_cast<int>(generators.size()), "GEN");
      ASSERT_FALSE(cs::symm_error) << op << ": " << cs::symm_error_text;
      reached.clear();
      for (int j = 0; j < g.Multiplicity; ++j) reached.insert(std::string(tlvr::text::trimmed(g.SymopSymb[static_cast<std::size_t>(j)])));
    }
    if (generators.empty()) generators.push_back("x,y,z");
    ASSERT_LE(generators.size(), sc::max_generators);
    for (const std::string& gen : generators) field += gen + ";";
    Group_Symmetry_Type by_generators;
    bool done = false;
    ASSERT_FALSE(sc::build_from_generators(field, by_generators, done));
    EXPECT_EQ(sc::extinction_lines(by_generators), report);
    // An origin shift in twelfths.
    Group_Symmetry_Type shifted = by_number;
    std::uniform_int_distribution<int> twelfths(0, 11);
    std::string setting = "a,b,c;" + std::to_string(twelfths(draw)) + "/12," + std::to_string(twelfths(draw)) + "/12," +
                          std::to_string(twelfths(draw)) + "/12";
    ASSERT_FALSE(sc::apply_setting(setting, shifted)) << setting;
    EXPECT_EQ(sc::extinction_lines(shifted), report) << setting;
  }
}

TEST(SymmetryCalculatorReports, OrbitOfAnAtomIsTheGeneralPosition) {
  const Group_Symmetry_Type g = built("P 1 21/c 1");
  std::vector<std::string> lines;
  ASSERT_FALSE(sc::atom_orbit_lines(g, " 0.1 0.2 0.3", lines));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "  Equivalent positions of the atom provided in Orbit of an Atom");
  EXPECT_EQ(lines[1], "  =============================================================");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "  1:   0.100000  0.200000  0.300000");
  // x,y,z; -x,y+1/2,-z+1/2; -x,-y,-z; x,-y+1/2,z+1/2 of (0.1, 0.2, 0.3), into the cell.
  const std::set<std::string> want{"  0.100000  0.200000  0.300000", "  0.900000  0.700000  0.200000",
                                   "  0.900000  0.800000  0.700000", "  0.100000  0.300000  0.800000"};
  std::set<std::string> got;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, 5), "  " + std::to_string(i - 2) + ": ") << lines[i];
    got.insert(lines[i].substr(5));
  }
  EXPECT_EQ(got, want);

  ASSERT_FALSE(sc::atom_orbit_lines(built("F d -3 m"), "0.125 0.125 0.125", lines));
  EXPECT_EQ(lines.size(), 3u + 8u) << "site 8a of F d -3 m (origin choice 2)";
  ASSERT_FALSE(sc::atom_orbit_lines(built("F d -3 m"), "0.1 0.2 0.3", lines));
  EXPECT_EQ(lines.size(), 3u + 192u);

  for (const char* bad : {"Enter coordinates in this field", "0.1 0.2", "0.1 abc 0.3", "", "   "}) {
    lines = {"old"};
    const Box_Message box = sc::atom_orbit_lines(g, bad, lines);
    EXPECT_EQ(box.kind, Box_Message::Kind::error) << bad;
    EXPECT_EQ(box.text, "The coordinates in (x,y,z)-field are not correct!") << bad;
    EXPECT_TRUE(lines.empty()) << bad;
  }
}

TEST(SymmetryCalculatorReports, MetricsOfACubicCell) {
  sc::Cell_Type cell;
  std::vector<std::string> lines;
  bool done = false;
  Box_Message setting_box;
  std::string setting = "a,b,c ;  0,0,0";
  ASSERT_FALSE(sc::cell_metrics_lines("4 4 4", "90 90 90", setting, cell, lines, done, setting_box));
  ASSERT_TRUE(done);
  EXPECT_FALSE(setting_box);
  const std::vector<std::string> head = {
      " => Direct cell parameters:",
      "         a =       4.0000      b =       4.0000      c =       4.0000",
      "     alpha =       90.000   beta =       90.000  gamma =       90.000",
      "                        Direct Cell Volume =      64.0000",
      "",
      " => Reciprocal cell parameters:",
      "         a*=     0.250000      b*=     0.250000      c*=     0.250000",
      "     alpha*=       90.000   beta*=       90.000  gamma*=       90.000",
      "                    Reciprocal Cell Volume =   0.01562500",
      "",
      " => Direct and Reciprocal Metric Tensors:",
      "                   GD                                       GR",
      "     16.0000      0.0000      0.0000          0.062500    0.000000    0.000000"};
  ASSERT_GE(lines.size(), head.size());
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
  EXPECT_NE(std::find(lines.begin(), lines.end(), " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z"),
            lines.end());
  EXPECT_EQ(lines.back(), "    0.000000    0.000000    0.250000            0.0000      0.0000      4.0000");
  EXPECT_EQ(lines.size(), 28u);
}

TEST(SymmetryCalculatorReports, MetricsInANewSettingAndTheirErrors) {
  sc::Cell_Type cell;
  std::vector<std::string> lines;
  bool done = false;
  Box_Message setting_box;
  std::string setting = "2a,b,c;0,0,0";
  ASSERT_FALSE(sc::cell_metrics_lines("4 4 4", "90 90 90", setting, cell, lines, done, setting_box));
  EXPECT_FALSE(setting_box);
  EXPECT_EQ(lines[3], "                        Direct Cell Volume =     128.0000");
  EXPECT_FLOAT_EQ(cell.Lengths[0], 8.0f);

  setting = "a,b;0,0,0";
  ASSERT_FALSE(sc::cell_metrics_lines("4 4 4", "90 90 90", setting, cell, lines, done, setting_box));
  EXPECT_EQ(setting_box.kind, Box_Message::Kind::error) << "a refused setting is shown ...";
  EXPECT_EQ(lines[3], "                        Direct Cell Volume =      64.0000") << "... and the cell as given reported";
  setting = "";
  ASSERT_FALSE(sc::cell_metrics_lines("4 4 4", "90 90 90", setting, cell, lines, done, setting_box));
  EXPECT_EQ(setting, "a,b,c;0,0,0");

  struct Row {
    const char *lengths, *angles, *message;
    bool done;
  } rows[] = {
      {"4 4", "90 90 90", "Bad unit cell parameters!", false},
      {"4 x 4", "90 90 90", "Bad unit cell parameters!", false},
      {"4 4 4", "90 90", "Bad unit cell angles!", false},
      {"4 4 4", "ninety", "Bad unit cell angles!", false},
      {"4 4 4", "60 60 170", " Bad cell parameters", false},
      {"", "90 90 90", "", false},
      {"4 4 4", "  ", "", false},
  };
  for (const Row& r : rows) {
    const sc::Cell_Type kept = cell;
    lines = {"old"};
    setting = "a,b,c;0,0,0";
    const Box_Message box = sc::cell_metrics_lines(r.lengths, r.angles, setting, cell, lines, done, setting_box);
    EXPECT_EQ(stripped(box.text), stripped(r.message)) << r.lengths << " / " << r.angles;
    EXPECT_EQ(done, r.done);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(cell.Dir_Vol, kept.Dir_Vol) << "the current cell stays";
  }
}

TEST(SymmetryCalculatorText, LinesJoinedWithoutTrailingBlanks) {
  EXPECT_EQ(sc::join_lines({"a  ", "", " b "}, "\n"), "a\n\n b");
  EXPECT_EQ(sc::join_lines({}, "\n"), "");
}

// Texts of the user's that are no symbols, generators, settings, positions
// or cells: a box or a result, never a crash, and a refused step leaves the
// group and the cell as they were.
TEST(SymmetryCalculatorDamagedInput, RandomTextsGiveBoxesOrResults) {
  const std::string alphabet = "abcxyzPFIRC-+/;,.0123456789 :()";
  std::mt19937 random(162);
  std::uniform_int_distribution<std::size_t> length(0, 70), pick(0, alphabet.size() - 1);
  const auto text = [&] {
    std::string t(length(random), ' ');
    for (char& ch : t) ch = alphabet[pick(random)];
    return t;
  };
  Group_Symmetry_Type g = built("P 21/c");
  sc::Cell_Type cell;
  for (int i = 0; i < 400; ++i) {
    const Group_Symmetry_Type before = g;
    bool done = false;
    Box_Message box = i % 2 == 0 ? sc::build_from_symbol(text(), g, done) : sc::build_from_generators(text(), g, done);
    if (!done) {
      EXPECT_EQ(g, before);
    } else {
      EXPECT_GT(g.Multiplicity, 0);
      EXPECT_EQ(static_cast<int>(g.SymOp.size()), g.Multiplicity);
    }
    const Group_Symmetry_Type built_group = g;
    std::string setting = text();
    box = sc::apply_setting(setting, g);
    if (box) {
      EXPECT_EQ(g, built_group) << setting;
    }
    std::vector<std::string> lines;
    sc::atom_orbit_lines(g, text(), lines);
    sc::operator_symbol_lines(g, sc::selection_count(g, 1 + i % 3));
    sc::special_wyckoff_lines(g);
    Box_Message setting_box;
    sc::cell_metrics_lines(text(), text(), setting, cell, lines, done, setting_box);
  }
  std::vector<std::string> lines;
  bool done = false;
  EXPECT_EQ(sc::build_from_generators(";;;", g, done).kind, Box_Message::Kind::error);
  EXPECT_EQ(sc::build_from_generators(std::string(600, ';'), g, done).kind, Box_Message::Kind::error);
}
