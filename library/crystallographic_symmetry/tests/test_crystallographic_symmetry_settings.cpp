// Changes between the standard setting and the tabulated conventions: the
// worked example of group 11, the conjugates of every group computed here
// independently, round trips, and the failures that leave the group alone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "space_groups.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::crystallographic_symmetry;

namespace {

// The group of a number in its first tabulated setting.
Group_Symmetry_Type standard_group(int number) { return tlvr::test_support::group_of(std::to_string(number)); }

std::vector<std::string> texts_of(const Group_Symmetry_Type& g) {
  std::vector<std::string> t;
  for (const auto& op : g.SymOp) t.push_back(get_symsymbi(op.Rotation, op.Translation));
  return t;
}

TEST(ConventionChanges, WorkedExampleOfGroup11) {
  Group_Symmetry_Type g = standard_group(11);
  ASSERT_FALSE(symm_error) << symm_error_text;
  ASSERT_EQ(texts_of(g), (std::vector<std::string>{"x,y,z", "-x,y+1/2,-z", "-x,-y,-z", "x,-y+1/2,z"}));
  std::string table, inverse;

  Group_Symmetry_Type ko = g;
  setting_change_conv("it", "ko", ko, table, inverse);
  ASSERT_FALSE(symm_error) << symm_error_text;
  EXPECT_EQ(table, "-z,x,-y+1/4");
  EXPECT_EQ(inverse, "y,-z+1/4,-x");
  EXPECT_EQ(ko.Setting_Type, "Changed from IT to KO");
  const std::vector<std::string> ko_ops{"x,y,z", "-x,-y,z+1/2", "-x,-y,-z+1/2", "x,y,-z"};
  EXPECT_EQ(texts_of(ko), ko_ops);
  EXPECT_EQ(ko.SymopSymb, ko_ops);

  Group_Symmetry_Type ml = g;
  setting_change_conv("IT", "ML", ml, table, inverse);
  EXPECT_EQ(table, "z,x,y");
  EXPECT_EQ(inverse, "y,z,x");
  EXPECT_EQ(texts_of(ml), (std::vector<std::string>{"x,y,z", "-x,-y,z+1/2", "-x,-y,-z", "x,y,-z+1/2"}));

  setting_change_conv("ML", "KO", ml, table, inverse);
  EXPECT_EQ(table, "-z,x,-y+1/4");
  EXPECT_EQ(texts_of(ml), ko_ops);
  setting_change_conv("KO", "IT", ml, table, inverse);
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(texts_of(ml), texts_of(g));
  EXPECT_EQ(ml.SymopSymb, g.SymopSymb);
}

// Operators as reals, compared modulo whole-cell translations.
struct Real_Op {
  std::array<std::array<double, 3>, 3> r{};
  std::array<double, 3> t{};
};
bool same_modulo_cell(const Real_Op& a, const Real_Op& b) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      if (std::fabs(a.r[i][j] - b.r[i][j]) > 1e-6) return false;
    const double d = a.t[i] - b.t[i];
    if (std::fabs(d - std::round(d)) > 1e-4) return false;
  }
  return true;
}
Real_Op real_of(const Mat3<int>& r, const Vec3<float>& t) {
  Real_Op o;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) o.r[i][j] = r[i][j];
    o.t[i] = t[i];
  }
  return o;
}
Real_Op compose(const Real_Op& a, const Real_Op& b) {  // a after b
  Real_Op c;
  for (int i = 0; i < 3; ++i) {
    c.t[i] = a.t[i];
    for (int j = 0; j < 3; ++j) {
      c.t[i] += a.r[i][j] * b.t[j];
      for (int k = 0; k < 3; ++k) c.r[i][j] += a.r[i][k] * b.r[k][j];
    }
  }
  return c;
}
Real_Op inverted(const Real_Op& a) {  // by the adjugate
  const auto& m = a.r;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Real_Op b;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      b.r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
    }
  for (int i = 0; i < 3; ++i) {
    b.t[i] = 0.0;
    for (int j = 0; j < 3; ++j) b.t[i] -= b.r[i][j] * a.t[j];
  }
  return b;
}
double determinant(const Mat3<int>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Every group in every convention: the operators are the conjugates T g T^-1
// computed here, the texts describe them, and the way back gives the
// standard operators. Tables that change the cell volume are refused and the
// group is left as it was.
TEST(ConventionChanges, EveryGroupEveryConvention) {
  tlvr::symmetry_tables::set_system_equiv();
  const std::array<const char*, 4> codes = {"ML", "KO", "BC", "ZA"};
  int refused = 0;
  for (int n = 1; n <= 230; ++n) {
    const Group_Symmetry_Type g = standard_group(n);
    ASSERT_FALSE(symm_error) << n << symm_error_text;
    const auto& row = tlvr::symmetry_tables::system_equiv[n - 1];
    const std::array<std::string, 4> tables = {row.ML, row.KO, row.BC, row.ZA};
    for (std::size_t c = 0; c < codes.size(); ++c) {
      Mat3<int> tr{};
      Vec3<float> tt{};
      read_xsym(tables[c], 1, tr, tt);
      ASSERT_FALSE(symm_error) << n << " " << tables[c];
      Group_Symmetry_Type moved = g;
      std::string table, inverse;
      setting_change_conv("IT", codes[c], moved, table, inverse);
      if (std::fabs(std::fabs(determinant(tr)) - 1.0) > 0.5) {
        EXPECT_TRUE(symm_error) << n << " " << codes[c];
        EXPECT_EQ(moved, g) << n << " " << codes[c];
        ++refused;
        continue;
      }
      ASSERT_FALSE(symm_error) << n << " " << codes[c] << symm_error_text;
      const Real_Op t = real_of(tr, tt);
      const Real_Op t_inv = inverted(t);
      ASSERT_EQ(moved.SymOp.size(), g.SymOp.size());
      for (std::size_t k = 0; k < g.SymOp.size(); ++k) {
        const Real_Op expected = compose(compose(t, real_of(g.SymOp[k].Rotation, g.SymOp[k].Translation)), t_inv);
        const auto& op = moved.SymOp[k];
        EXPECT_TRUE(same_modulo_cell(real_of(op.Rotation, op.Translation), expected)) << n << " " << codes[c] << " op " << k + 1;
        for (float x : op.Translation) {
          EXPECT_GE(x, 0.0f);
          EXPECT_LT(x, 1.0f);
        }
        EXPECT_EQ(moved.SymopSymb[k], get_symsymbi(op.Rotation, op.Translation)) << n << " " << codes[c];
      }
      // The inverse text undoes the table text.
      Mat3<int> ir{};
      Vec3<float> it{};
      read_xsym(inverse, 1, ir, it);
      const Real_Op undo = compose(real_of(ir, it), t);
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(undo.r[i][j], i == j ? 1.0 : 0.0) << n << " " << inverse;
        EXPECT_NEAR(undo.t[i], 0.0, 1e-5) << n << " " << inverse;
      }
      Group_Symmetry_Type back = moved;
      setting_change_conv(codes[c], "IT", back, table, inverse);
      ASSERT_FALSE(symm_error) << n << " " << codes[c];
      EXPECT_EQ(texts_of(back), texts_of(g)) << n << " " << codes[c];
    }
  }
  EXPECT_GT(refused, 0);
}

TEST(ConventionChanges, FailuresLeaveTheGroupAlone) {
  const Group_Symmetry_Type g = standard_group(5);
  struct Case {
    const char* from;
    const char* to;
    int number;
    const char* message;  // nullptr: any message
  } cases[] = {
      {"  ", "KO", 5, " Blank Option"},
      {"IT", "", 5, " Blank Option"},
      {"IT", "KO", 0, " Space Group Not Defined..."},
      {"IT", "KO", 231, " Space Group Not Defined..."},
      {"IT", "K ", 5, nullptr},
      {"KO", "XX", 5, nullptr},
      {"QQ", "IT", 5, nullptr},
      // C 1 2 1 to its "BC" cell doubles the volume: refused, not turned
      // into x,2y,2z.
      {"IT", "BC", 5, nullptr},
      {"BC", "IT", 5, nullptr},
  };
  for (const Case& c : cases) {
    Group_Symmetry_Type h = g;
    h.Spg_Number = c.number;
    const Group_Symmetry_Type before = h;
    std::string table = "old", inverse = "old";
    setting_change_conv(c.from, c.to, h, table, inverse);
    EXPECT_TRUE(symm_error) << c.from << " " << c.to;
    if (c.message) {
      EXPECT_EQ(symm_error_text, c.message);
    }
    EXPECT_EQ(h, before) << c.from << " " << c.to;
    EXPECT_EQ(inverse, "") << c.from << " " << c.to;
  }
  // Equal codes change only the setting text.
  Group_Symmetry_Type h = g;
  std::string table, inverse;
  setting_change_conv("ko", "KO", h, table, inverse);
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(h.Setting_Type, "Changed from KO to KO");
  EXPECT_EQ(h.SymOp, g.SymOp);
  EXPECT_EQ(table, "");
  EXPECT_EQ(inverse, "");
}

// A group in a tabulated convention travels through the binary group block:
// written, read back and written again gives the same bytes and the same
// operators and texts; a block cut short is refused.
TEST(ConventionChanges, ChangedGroupsThroughTheBinaryBlock) {
  int tested = 0;
  for (int number : {11, 62, 142, 167, 227}) {
    Group_Symmetry_Type g = standard_group(number);
    std::string table, inverse;
    setting_change_conv("IT", "KO", g, table, inverse);
    if (symm_error) continue;  // a table that changes the cell volume
    std::ostringstream out(std::ios::binary);
    write_bin_spacegroup(g, out);
    const std::string bytes = out.str();
    std::istringstream in(bytes, std::ios::binary);
    Group_Symmetry_Type back;
    bool ok = false;
    read_bin_spacegroup(back, in, ok);
    ASSERT_TRUE(ok) << number;
    EXPECT_EQ(back.SymOp, g.SymOp) << number;
    EXPECT_EQ(back.SymopSymb, g.SymopSymb) << number;
    EXPECT_EQ(back.Setting_Type, "Changed from IT to KO") << number;
    std::ostringstream again(std::ios::binary);
    write_bin_spacegroup(back, again);
    EXPECT_EQ(again.str(), bytes) << number;
    std::istringstream cut(bytes.substr(0, bytes.size() - 1), std::ios::binary);
    read_bin_spacegroup(back, cut, ok);
    EXPECT_FALSE(ok) << number;
    ++tested;
  }
  EXPECT_GE(tested, 3);
}

}  // namespace
