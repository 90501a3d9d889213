// Groups in any basis and origin: the new operators are the conjugates
// S^-1 g S of the old ones computed here, the new cell carries |det S| times
// the lattice points, and the way back gives the original group.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "space_groups.h"
#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;
using tlvr::test_support::group_of;

namespace {

using M3 = std::array<std::array<double, 3>, 3>;
using V3 = std::array<double, 3>;

M3 inverse_of(const M3& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  M3 b{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      b[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
    }
  return b;
}
M3 mul(const M3& a, const M3& b) {
  M3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
V3 mul(const M3& a, const V3& v) {
  V3 w{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) w[i] += a[i][k] * v[k];
  return w;
}
double det_of(const M3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

struct Op {
  M3 r{};
  V3 t{};
};
bool same_modulo_cell(const Op& a, const Op& b) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      if (std::fabs(a.r[i][j] - b.r[i][j]) > 1e-4) return false;
    const double d = a.t[i] - b.t[i];
    if (std::fabs(d - std::round(d)) > 1e-3) return false;
  }
  return true;
}
// x' = S^-1 (x - p): (R, t) -> (S^-1 R S, S^-1 (t + R p - p)).
Op conjugate(const Op& g, const M3& s, const V3& p) {
  const M3 si = inverse_of(s);
  Op h;
  h.r = mul(mul(si, g.r), s);
  V3 u = mul(g.r, p);
  for (int i = 0; i < 3; ++i) u[i] += g.t[i] - p[i];
  h.t = mul(si, u);
  return h;
}
// The operators of either kind of group record as reals.
template <class Group>
std::vector<Op> ops_of(const Group& g) {
  std::vector<Op> v;
  for (const auto& o : g.SymOp) {
    Op x;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) x.r[i][j] = o.Rotation[i][j];
      x.t[i] = o.Translation[i];
    }
    v.push_back(x);
  }
  return v;
}
bool contains(const std::vector<Op>& set, const Op& g) {
  for (const Op& h : set)
    if (same_modulo_cell(h, g)) return true;
  return false;
}
Mat3<float> as_float(const M3& m) {
  Mat3<float> f{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f[i][j] = static_cast<float>(m[i][j]);
  return f;
}

TEST(NonConventionalSettings, ConjugatesAndLatticePoints) {
  const double h = 0.5, t1 = 1.0 / 3.0, t2 = 2.0 / 3.0;
  struct Case {
    const char* group;
    M3 s;  // columns: the new basis vectors
    V3 p;
    char letter;
  } cases[] = {
      {"P 21/c", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 'P'},
      {"P 21/c", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.25, 0.25, 0.25}, 'P'},
      {"P 21/c", {{{0, 0, 1}, {0, 1, 0}, {-1, 0, -1}}}, {0, 0.25, 0}, 'P'},
      {"P m m m", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 'Z'},
      {"P m m m", {{{-2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 'Z'},  // negative determinant
      {"P 2 2 2", {{{1, 0, 1}, {0, 1, 1}, {0, 0, 2}}}, {0, 0, 0}, 'I'},
      {"P 4/m m m", {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 'C'},
      {"C 2/m", {{{h, -h, 0}, {h, h, 0}, {0, 0, 1}}}, {0, 0, 0}, 'P'},
      {"F m -3 m", {{{0, h, h}, {h, 0, h}, {h, h, 0}}}, {0, 0, 0}, 'P'},
      {"R -3 m", {{{t2, -t1, -t1}, {t1, t1, -t2}, {t1, t1, t1}}}, {0, 0, 0}, 'P'},
      {"P 6/m m m", {{{1, 1, 0}, {0, 2, 0}, {0, 0, 1}}}, {0, 0, 0}, 'C'},
      {"I a -3 d", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.125, 0.125, 0.125}, 'I'},
  };
  for (const Case& c : cases) {
    const Group_Symmetry_Type g = group_of(c.group);
    ASSERT_FALSE(symm_error) << c.group;
    Real_Operator_Group_Type n;
    setting_change_nonconv(as_float(c.s), {float(c.p[0]), float(c.p[1]), float(c.p[2])}, g, n, "IT");
    ASSERT_FALSE(symm_error) << c.group << symm_error_text;
    EXPECT_EQ(n.Latt_Letter, c.letter) << c.group;
    const double volume = std::fabs(det_of(c.s));
    EXPECT_EQ(n.Num_Latt, std::lround(g.Num_Latt * volume)) << c.group;
    EXPECT_EQ(n.Multiplicity, std::lround(g.Multiplicity * volume)) << c.group;
    ASSERT_EQ(static_cast<int>(n.SymOp.size()), n.Multiplicity) << c.group;
    ASSERT_EQ(n.SymopSymb.size(), n.SymOp.size()) << c.group;
    const std::vector<Op> old_ops = ops_of(g), new_ops = ops_of(n);
    for (std::size_t k = 0; k < new_ops.size(); ++k)
      for (std::size_t l = 0; l < k; ++l) EXPECT_FALSE(same_modulo_cell(new_ops[k], new_ops[l])) << c.group << " " << k;
    for (const Op& o : old_ops) EXPECT_TRUE(contains(new_ops, conjugate(o, c.s, c.p))) << c.group;
    // Back: S^-1 and the origin -S^-1 p give operators of the old group.
    const M3 si = inverse_of(c.s);
    V3 q = mul(si, c.p);
    for (double& x : q) x = -x;
    for (const Op& o : new_ops) EXPECT_TRUE(contains(old_ops, conjugate(o, si, q))) << c.group;
    // The centre: the operator that follows the reduced set is the inversion
    // through the centre position.
    if (n.Centro_Code != 1) {
      const auto& inv = n.SymOp[static_cast<std::size_t>(n.Num_Reduced)];
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(inv.Rotation[i][i], -1.0f) << c.group;
        const double d = inv.Translation[i] - 2.0 * n.Centre_Position[i];
        EXPECT_NEAR(d - std::round(d), 0.0, 1e-4) << c.group;
      }
      EXPECT_EQ(n.Centro_Code == 2, std::fabs(n.Centre_Position[0]) + std::fabs(n.Centre_Position[1]) +
                                            std::fabs(n.Centre_Position[2]) < 1e-4)
          << c.group;
    } else {
      EXPECT_EQ(n.Centro_Text, "Acentric");
    }
  }
}

TEST(NonConventionalSettings, TextsOfTheNewGroup) {
  const Group_Symmetry_Type g = group_of("P 21/c");
  const Mat3<float> identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Real_Operator_Group_Type n;
  setting_change_nonconv(identity, {0, 0, 0}, g, n);
  ASSERT_FALSE(symm_error);
  EXPECT_EQ(n.Centro_Code, 2);
  std::string packed;
  for (char ch : g.HM_Symbol)
    if (ch != ' ') packed += ch;
  EXPECT_EQ(n.HM_Symbol, packed);
  EXPECT_EQ(n.Hall_Symbol, "From:" + g.Hall_Symbol);
  // A Hall symbol of the full 16 characters stays whole after "From:".
  Real_Operator_Group_Type p6122;
  setting_change_nonconv(Mat3<float>{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, {0, 0, 0}, group_of("P 61 2 2"), p6122);
  ASSERT_FALSE(symm_error) << symm_error_text;
  EXPECT_EQ(p6122.Hall_Symbol, "From:P 61 2 (0 0 -1)");
  EXPECT_EQ(n.Setting_Type, "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:   1.00");
  EXPECT_EQ(n.Latt_Symbol, "mP");
  // Rows without a convention text, and the transpose with "IT", are one
  // change; "It" reads by rows.
  const Mat3<float> rows{{{1, 0, 0}, {1, 2, 0}, {0, 0, 1}}};
  const Mat3<float> columns{{{1, 1, 0}, {0, 2, 0}, {0, 0, 1}}};
  EXPECT_EQ(get_setting_info(rows, {0.5f, 0, 0}), get_setting_info(columns, {0.5f, 0, 0}, "IT"));
  EXPECT_EQ(get_setting_info(rows, {0.5f, 0, 0}), get_setting_info(rows, {0.5f, 0, 0}, "It"));
  EXPECT_EQ(get_setting_info(rows, {0.5f, 0, 0}), "a'=a, b'=a+2b, c'=c  -> Origin: (1/2,0,0)");
  // Doubling along a: a two-point cell that copies to integer rotations.
  Real_Operator_Group_Type d;
  setting_change_nonconv(Mat3<float>{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, group_of("P m m m"), d);
  ASSERT_FALSE(symm_error);
  EXPECT_NE(d.Setting_Type.find(" det:   2.00"), std::string::npos) << d.Setting_Type;
  Group_Symmetry_Type copy;
  copy_ns_spg_to_spg(d, copy);
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(copy.Num_Latt, 2);
  EXPECT_EQ(copy.Latt_Letter, 'Z');
  EXPECT_EQ(copy.Multiplicity, 16);
  EXPECT_EQ(copy.SymopSymb, d.SymopSymb);
}

// The rhombohedral lattice is hR on either axes: R -3 m taken from its
// hexagonal cell to the primitive rhombohedral one (obverse), and back.
TEST(NonConventionalSettings, ARhombohedralLatticeKeepsItsSymbolOnEitherAxes) {
  constexpr float t = 1.0f / 3.0f;
  Real_Operator_Group_Type rhombohedral;
  setting_change_nonconv(Mat3<float>{{{2 * t, t, t}, {-t, t, t}, {-t, -2 * t, t}}}, {0, 0, 0}, group_of("R -3 m"),
                         rhombohedral);
  ASSERT_FALSE(symm_error) << symm_error_text;
  EXPECT_EQ(rhombohedral.Latt_Letter, 'P');
  EXPECT_EQ(rhombohedral.Latt_Symbol, "hR");
  Real_Operator_Group_Type hexagonal;
  setting_change_nonconv(Mat3<float>{{{1, -1, 0}, {0, 1, -1}, {1, 1, 1}}}, {0, 0, 0}, group_of("R -3 m :R"), hexagonal);
  ASSERT_FALSE(symm_error) << symm_error_text;
  EXPECT_EQ(hexagonal.Latt_Letter, 'R');
  EXPECT_EQ(hexagonal.Latt_Symbol, "hR");
  // A hexagonal primitive lattice stays hP.
  Real_Operator_Group_Type p3;
  setting_change_nonconv(Mat3<float>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, group_of("P -3 m 1"), p3);
  EXPECT_EQ(p3.Latt_Symbol, "hP");
}

TEST(NonConventionalSettings, RefusedChanges) {
  const Group_Symmetry_Type g = group_of("P m m m");
  struct Case {
    Mat3<float> rows;
    const char* message;
  } cases[] = {
      {{{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, "Inversion Matrix Failed on: Setting_Change_NonConv"},
      {{{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, " The new basis vector a' (1/2,0,0) is no lattice translation of the group"},
  };
  for (const Case& c : cases) {
    Real_Operator_Group_Type n;
    n.Spg_Number = 99;
    setting_change_nonconv(c.rows, {0, 0, 0}, g, n);
    EXPECT_TRUE(symm_error);
    EXPECT_EQ(symm_error_text, c.message);
    EXPECT_EQ(n, Real_Operator_Group_Type{});
  }
  // A group without operators: a record never built, and the one a refused
  // Hall symbol leaves; either way, also through the rebuilt form.
  Group_Symmetry_Type refused;
  set_spacegroup("P 61 2 (y,x,z)", refused, {}, std::nullopt, "HAL");
  ASSERT_TRUE(symm_error);
  for (const Group_Symmetry_Type& empty : {Group_Symmetry_Type{}, refused}) {
    const Mat3<float> identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Real_Operator_Group_Type n;
    setting_change_nonconv(identity, {0, 0, 0}, empty, n);
    EXPECT_TRUE(symm_error);
    EXPECT_EQ(symm_error_text, " The space group holds no symmetry operators to change the setting of");
    EXPECT_EQ(n, Real_Operator_Group_Type{});
    Group_Symmetry_Type m;
    similar_transf_sg(identity, {0, 0, 0}, empty, m);
    EXPECT_TRUE(symm_error);
    EXPECT_EQ(symm_error_text, " The space group holds no symmetry operators to change the setting of");
    EXPECT_EQ(m, Group_Symmetry_Type{});
  }
}

TEST(RealOperatorGroups, CopyNeedsIntegerRotations) {
  // The orthohexagonal cell of a hexagonal group: the six-fold has elements
  // 1/2 and -3/2.
  Real_Operator_Group_Type n;
  setting_change_nonconv(Mat3<float>{{{1, 0, 0}, {1, 2, 0}, {0, 0, 1}}}, {0, 0, 0}, group_of("P 6/m m m"), n);
  ASSERT_FALSE(symm_error);
  Group_Symmetry_Type g = group_of("P 1");
  copy_ns_spg_to_spg(n, g);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, "No copy was possible for SpgN to Spg");
  Group_Symmetry_Type empty;
  empty.Asym_Unit = {};
  EXPECT_EQ(g, empty);

  struct Case {
    float element;
    bool ok;
    int rounded;
  } cases[] = {{0.004f, true, 0}, {0.996f, true, 1}, {-1.0f, true, -1}, {1.5f, false, 0},
               {2.5f, false, 0},  {-2.5f, false, 0}, {0.3f, false, 0},  {2.0001f, true, 2}};
  for (const Case& c : cases) {
    Real_Operator_Group_Type r;
    r.Multiplicity = 1;
    r.SymOp.resize(1);
    r.SymOp[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    r.SymOp[0].Rotation[0][1] = c.element;
    copy_ns_spg_to_spg(r, g);
    EXPECT_EQ(symm_error, !c.ok) << c.element;
    if (c.ok) {
      ASSERT_EQ(g.SymOp.size(), 1u);
      EXPECT_EQ(g.SymOp[0].Rotation[0][1], c.rounded) << c.element;
      EXPECT_TRUE(g.SymopSymb.empty());
    }
  }
}

// The rebuilt group holds the conjugates of the old operators (those whose
// rotations stay integral), each once, with |det S| times the operators, and
// a Hall symbol that gives them again; or, when no Hall symbol of the
// decoder writes it, the error " The group has no Hall symbol on these
// axes" with the group whole.
TEST(SimilarTransformations, RebuiltGroupsHoldTheConjugates) {
  const double h = 0.5, t1 = 1.0 / 3.0, t2 = 2.0 / 3.0;
  struct Case {
    const char* group;
    M3 s;
    V3 p;
    int multiplicity;
    char letter;
    const char* hall;  // empty: no Hall symbol
  } cases[] = {
      {"P 21/c", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 4, 'P', "-P 2ybc"},
      {"P 21/c", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.25, 0, 0.25}, 4, 'P', " P 2yab -1ac"},
      {"P 21/c", {{{0, 0, 1}, {0, 1, 0}, {-1, 0, -1}}}, {0, 0, 0}, 4, 'P', "-P 2yab"},
      // A cell doubled along a keeps its translation (1/2,0,0): a lattice
      // that no letter of a Hall symbol names.
      {"P m m m", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 16, 'Z', ""},
      {"P 4/m m m", {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 32, 'C', "-C 4 2"},
      // Its two-fold becomes a face diagonal, which a Hall symbol cannot
      // begin with.
      {"C 2/m", {{{h, -h, 0}, {h, h, 0}, {0, 0, 1}}}, {0, 0, 0}, 4, 'P', ""},
      {"F m -3 m", {{{0, h, h}, {h, 0, h}, {h, h, 0}}}, {0, 0, 0}, 48, 'P', ""},
      {"R -3 m", {{{t2, -t1, -t1}, {t1, t1, -t2}, {t1, t1, t1}}}, {0, 0, 0}, 12, 'P', "-P 3* 2"},
      // A second four-fold has no default axis in Hall's rules: the
      // symbol takes a two-fold and the three-fold instead.
      {"I a -3 d", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.125, 0.125, 0.125}, 96, 'I', " I 4bvw 2bvw 3 -1d"},
      // The orthohexagonal cell keeps only the operators of m m m.
      {"P 6/m m m", {{{1, 1, 0}, {0, 2, 0}, {0, 0, 1}}}, {0, 0, 0}, 16, 'C', "-C 2 2"},
      // New axes -c, a+b, -b: the two-fold along a is -x,y,2y-z there, no
      // element of a Hall symbol.
      {"P m m m", {{{0, 1, 0}, {0, 1, -1}, {-1, 0, 0}}}, {0, 0, 0}, 8, 'P', ""},
      // New axes b, c, a and a new origin.
      {"P 61 2 2", {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, {0, 0, 0}, 12, 'P', ""},
      {"P 63 2 2", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {t1, 0, 0}, 12, 'P', " P 6bc 2n (2 0 0)"},
      // A setting whose operators have coefficients of two digits is kept
      // whole, without a Hall symbol (none of its rotations is an element's).
      {"P 2 2 21", {{{-1, -2, -1}, {-1, -1, -2}, {0, 1, -2}}}, {13.0 / 24, 17.0 / 24, 11.0 / 12}, 4, 'P', ""},
      // An origin at an eighth: translations in eighths, no Hall symbol.
      {"P 6", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.125, 0, 0}, 6, 'P', ""},
  };
  for (const Case& c : cases) {
    const Group_Symmetry_Type g = group_of(c.group);
    Group_Symmetry_Type n;
    similar_transf_sg(as_float(c.s), {float(c.p[0]), float(c.p[1]), float(c.p[2])}, g, n, "IT");
    if (*c.hall) {
      ASSERT_FALSE(symm_error) << c.group << symm_error_text;
    } else {
      EXPECT_EQ(symm_error_text, " The group has no Hall symbol on these axes") << c.group;
    }
    EXPECT_EQ(n.Hall_Symbol, c.hall) << c.group;
    EXPECT_EQ(n.Multiplicity, c.multiplicity) << c.group;
    EXPECT_EQ(n.Latt_Letter, c.letter) << c.group;
    const std::vector<Op> old_ops = ops_of(g), new_ops = ops_of(n);
    for (std::size_t k = 0; k < new_ops.size(); ++k)
      for (std::size_t l = 0; l < k; ++l) EXPECT_FALSE(same_modulo_cell(new_ops[k], new_ops[l])) << c.group;
    const M3 si = inverse_of(c.s);
    V3 q = mul(si, c.p);
    for (double& x : q) x = -x;
    for (const Op& o : new_ops) EXPECT_TRUE(contains(old_ops, conjugate(o, si, q))) << c.group;
    EXPECT_EQ(n.Setting_Type, get_setting_info(as_float(c.s), {float(c.p[0]), float(c.p[1]), float(c.p[2])}, "IT"));
    if (*c.hall) {
      Group_Symmetry_Type again;
      set_spacegroup(n.Hall_Symbol, again, {}, std::nullopt, "HAL");
      EXPECT_TRUE(spgr_equal(n, again)) << c.group << " " << n.Hall_Symbol;
    } else {
      // The symbol of the old group stays, without its blanks.
      std::string packed;
      for (char ch : g.HM_Symbol)
        if (ch != ' ') packed += ch;
      EXPECT_EQ(n.HM_Symbol, "From(" + packed + ")") << c.group;
    }
  }
  // The identity gives the tabulated group back with its own symbol.
  const Group_Symmetry_Type g = group_of("P 21/c");
  Group_Symmetry_Type n;
  similar_transf_sg(Mat3<float>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, g, n);
  EXPECT_EQ(n.Hall_Symbol, g.Hall_Symbol);
  EXPECT_EQ(n.Spg_Number, 14);
  EXPECT_EQ(n.HM_Symbol, "P 1 21/C 1");
  // An imposed lattice letter replaces the centring found; one with no
  // centring generator (lower case) leaves the new cell primitive.
  const Mat3<float> diagonal{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}};
  struct Letter_Case {
    const char* lat_ch;
    int multiplicity;
    char letter;
  } letters[] = {{"C", 32, 'C'}, {"c", 16, 'P'}};
  for (const Letter_Case& c : letters) {
    Group_Symmetry_Type d;
    similar_transf_sg(diagonal, {0, 0, 0}, group_of("P 4/m m m"), d, {}, c.lat_ch);
    EXPECT_FALSE(symm_error) << c.lat_ch << symm_error_text;
    EXPECT_EQ(d.Multiplicity, c.multiplicity) << c.lat_ch;
    EXPECT_EQ(d.Latt_Letter, c.letter) << c.lat_ch;
  }
  // A singular matrix.
  similar_transf_sg(Mat3<float>{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, g, n);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, "Inversion Matrix Failed on: similar_SG");
  EXPECT_EQ(n, Group_Symmetry_Type{});
}

// Every group of the table on axes permuted (cyclically, and with two axes
// exchanged and the third reversed) and with origins moved by twelfths: the
// Hall symbol the rebuilt group gets gives its operators again, or the group
// has none (" The group has no Hall symbol on these axes") and is whole.
// On cyclically permuted axes every group whose lattice keeps its letter
// has one.
TEST(SimilarTransformations, EveryHallSymbolGivenRebuildsItsOperators) {
  struct Axes {
    M3 s;
    bool cyclic;
  };
  const Axes axes[] = {{{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, true},
                       {{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, true},
                       {{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}, false},
                       {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, false}};
  const V3 origins[] = {{0, 0, 0}, {1.0 / 12, 0, 0}, {0, 0.25, 1.0 / 3}, {5.0 / 12, 1.0 / 12, 7.0 / 12}};
  for (int number = 1; number <= 230; ++number) {
    const Group_Symmetry_Type g = group_of(std::to_string(number));
    for (const Axes& a : axes)
      for (const V3& p : origins) {
        const Vec3<float> origin{float(p[0]), float(p[1]), float(p[2])};
        Group_Symmetry_Type n;
        similar_transf_sg(as_float(a.s), origin, g, n, "IT");
        const std::string what = std::to_string(number) + " " + get_setting_info(as_float(a.s), origin, "IT");
        EXPECT_EQ(n.Multiplicity, g.Multiplicity) << what;
        if (symm_error) {
          EXPECT_EQ(symm_error_text, " The group has no Hall symbol on these axes") << what;
          EXPECT_EQ(n.Hall_Symbol, "") << what;
          // A hexagonal or trigonal group with two-folds across its axis
          // needs the face diagonals of x or y there, which readers of
          // Hall symbols take otherwise.
          const bool unshifted = p == V3{0, 0, 0};
          std::string laue = g.Laue_Class;
          while (!laue.empty() && laue.back() == ' ') laue.pop_back();
          const bool across = laue == "6/mmm" || laue == "-3m1" || laue == "-31m" || laue == "-3m";
          EXPECT_FALSE(a.cyclic && unshifted && g.Latt_Letter != 'R' && !across) << what;
          continue;
        }
        Group_Symmetry_Type again;
        set_spacegroup(n.Hall_Symbol, again, {}, std::nullopt, "HAL");
        ASSERT_FALSE(symm_error) << what << " " << n.Hall_Symbol << symm_error_text;
        EXPECT_TRUE(spgr_equal(n, again)) << what << " " << n.Hall_Symbol;
      }
  }
}

}  // namespace
