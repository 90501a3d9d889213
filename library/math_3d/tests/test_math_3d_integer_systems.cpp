// Integer linear systems: fixed points of symmetry operators, the cases of
// each solver, consistency of every equation, and a check of the answers of
// many systems against an independent rank computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"

using namespace tlvr::math_3d;

namespace {

std::string message() { return std::string(tlvr::text::trimmed(math3d_error_message)); }

struct Answer3 {
  Vec3<float> ts{}, x{};
  Vec3<int> ip{};
};

Answer3 solve3(const Mat3<int>& w, const Vec3<float>& t) {
  Answer3 a;
  resolv_sist_3x3(w, t, a.ts, a.x, a.ip);
  return a;
}

void expect_answer(const Answer3& a, const Vec3<float>& ts, const Vec3<float>& x, const Vec3<int>& ip) {
  EXPECT_FALSE(math3d_error) << message();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a.ts[i], ts[i], 1e-6f) << "ts(" << i + 1 << ")";
    EXPECT_NEAR(a.x[i], x[i], 1e-6f) << "x(" << i + 1 << ")";
    EXPECT_EQ(a.ip[i], ip[i]) << "ip(" << i + 1 << ")";
  }
}

// Rank of a small real matrix by Gaussian elimination with partial pivoting.
int rank_of(std::vector<std::vector<double>> m) {
  const std::size_t rows = m.size(), cols = m.empty() ? 0 : m[0].size();
  int rank = 0;
  std::size_t r = 0;
  for (std::size_t c = 0; c < cols && r < rows; ++c) {
    std::size_t best = r;
    for (std::size_t i = r; i < rows; ++i)
      if (std::abs(m[i][c]) > std::abs(m[best][c])) best = i;
    if (std::abs(m[best][c]) < 1e-9) continue;
    std::swap(m[r], m[best]);
    for (std::size_t i = r + 1; i < rows; ++i) {
      const double f = m[i][c] / m[r][c];
      for (std::size_t j = c; j < cols; ++j) m[i][j] -= f * m[r][j];
    }
    ++r;
    ++rank;
  }
  return rank;
}

// Checks the answer of w v = t (R equations, C variables) as the solution
// set: every variable is ts + x * (its parameter), a parameter is a free
// variable, fixed variables carry x = 0, the equations hold for any values
// of the parameters, and the number of parameters is C - rank(w).
template <std::size_t R, std::size_t C>
void expect_solution_set(const std::array<std::array<int, C>, R>& w, const std::array<float, R>& t,
                         const std::array<float, C>& ts, const std::array<float, C>& x,
                         const std::array<int, C>& ip) {
  std::set<int> parameters;
  for (std::size_t i = 0; i < C; ++i) {
    ASSERT_GE(ip[i], 0);
    ASSERT_LE(ip[i], static_cast<int>(C));
    if (ip[i] == 0) {
      EXPECT_EQ(x[i], 0.0f);
    } else {
      parameters.insert(ip[i]);
    }
  }
  for (int k : parameters) {
    const std::size_t f = static_cast<std::size_t>(k - 1);
    EXPECT_EQ(ip[f], k) << "parameter " << k << " is not a free variable";
    EXPECT_EQ(ts[f], 0.0f);
    EXPECT_EQ(x[f], 1.0f);
  }
  std::vector<std::vector<double>> m;
  for (const auto& row : w) m.emplace_back(row.begin(), row.end());
  EXPECT_EQ(static_cast<int>(parameters.size()), static_cast<int>(C) - rank_of(m));
  for (double z : {0.0, 0.37, -1.25, 2.0}) {
    // Different parameters take different values: z times the parameter number.
    std::array<double, C> v{};
    for (std::size_t i = 0; i < C; ++i) v[i] = ts[i] + (ip[i] == 0 ? 0.0 : x[i] * z * ip[i]);
    for (std::size_t r = 0; r < R; ++r) {
      double sum = 0.0;
      for (std::size_t j = 0; j < C; ++j) sum += w[r][j] * v[j];
      EXPECT_NEAR(sum, t[r], 2e-5 * (1.0 + std::abs(z) * 8)) << "equation " << r + 1 << " at z = " << z;
    }
  }
}

Mat3<int> minus_identity(Mat3<int> w) {
  for (int i = 0; i < 3; ++i) w[i][i] -= 1;
  return w;
}

Mat3<int> multiplied(const Mat3<int>& a, const Mat3<int>& b) {
  Mat3<int> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// All products of the generators: the rotation parts of a point group.
std::vector<Mat3<int>> group_from(const std::vector<Mat3<int>>& generators) {
  std::vector<Mat3<int>> group{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
  for (std::size_t i = 0; i < group.size(); ++i)
    for (const auto& g : generators) {
      const Mat3<int> p = multiplied(group[i], g);
      if (std::find(group.begin(), group.end(), p) == group.end()) group.push_back(p);
    }
  return group;
}

}  // namespace

TEST(IntegerSystems, FixedPointsOfSymmetryOperators) {
  struct Case {
    const char* name;
    Mat3<int> w;
    Vec3<float> t;
    Vec3<float> ts, x;
    Vec3<int> ip;
  };
  const Case cases[] = {
      // Two-fold along z at x = 1/4, y = 0: x and y fixed, z free.
      {"2 at x=1/4", {{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {-0.5f, 0, 0}, {0.25f, 0, 0}, {0, 0, 1}, {0, 0, 3}},
      // Mirror perpendicular to z through the origin: x and y free, z = 0.
      {"m at z=0", {{{0, 0, 0}, {0, 0, 0}, {0, 0, -2}}}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 2, 0}},
      // Three-fold along [111] through the origin: x = y = z.
      {"3 along [111]", minus_identity({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}), {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}},
      // Mirror perpendicular to y at y = 1/4.
      {"m at y=1/4", {{{0, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {0, -0.5f, 0}, {0, 0.25f, 0}, {1, 0, 1}, {1, 0, 3}},
      // Inversion centre at (1/4, 1/4, 1/4): a point.
      {"-1 at 1/4,1/4,1/4", {{{-2, 0, 0}, {0, -2, 0}, {0, 0, -2}}}, {-0.5f, -0.5f, -0.5f}, {0.25f, 0.25f, 0.25f},
       {0, 0, 0}, {0, 0, 0}},
      // Two-fold along [110] through the origin (x' = y, y' = x, z' = -z): x = y, z = 0.
      {"2 along [110]", minus_identity({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}), {0, 0, 0}, {0, 0, 0}, {1, 1, 0},
       {1, 1, 0}},
      // Two-fold along [1-10] at z = 1/4: x = -y, z = 1/4.
      {"2 along [1-10]", minus_identity({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}), {0, 0, -0.5f}, {0, 0, 0.25f},
       {1, -1, 0}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_answer(solve3(c.w, c.t), c.ts, c.x, c.ip);
  }
}

TEST(IntegerSystems, NonSingularAndAllZeroSystems) {
  // A non-singular system: the exact point, no parameters.
  const Mat3<int> w{{{2, 1, 0}, {0, 3, -1}, {1, 0, 4}}};
  const Vec3<float> t{1.0f, -2.0f, 0.5f};
  const Answer3 a = solve3(w, t);
  EXPECT_FALSE(math3d_error);
  EXPECT_EQ(a.x, (Vec3<float>{0, 0, 0}));
  EXPECT_EQ(a.ip, (Vec3<int>{0, 0, 0}));
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(w[i][0] * a.ts[0] + w[i][1] * a.ts[1] + w[i][2] * a.ts[2], t[i], 1e-6f);

  const Mat3<int> zero{};
  expect_answer(solve3(zero, {0, 0, 1.0e-6f}), {0, 0, 0}, {1, 1, 1}, {1, 2, 3});
  solve3(zero, {0, 0, 1.0e-4f});
  EXPECT_TRUE(math3d_error);
  EXPECT_EQ(message(), "Inconsistent system (3 x 3)");
  // A wider tolerance accepts the same right-hand side.
  set_eps(1.0e-3f);
  expect_answer(solve3(zero, {0, 0, 1.0e-4f}), {0, 0, 0}, {1, 1, 1}, {1, 2, 3});
  set_eps_default();
}

TEST(IntegerSystems, OneEquation) {
  struct Case {
    IntRow2 w;
    float t;
    std::array<float, 2> ts, x;
    std::array<int, 2> ip;
  };
  const Case cases[] = {
      {{2, 4}, 1.0f, {0, 0.25f}, {1, -0.5f}, {1, 1}},
      {{0, 4}, 1.0f, {0, 0.25f}, {1, 0}, {1, 0}},
      {{-2, 0}, 1.0f, {-0.5f, 0}, {0, 1}, {0, 2}},
      {{0, 0}, 0.0f, {0, 0}, {1, 1}, {1, 2}},
  };
  for (const Case& c : cases) {
    std::array<float, 2> ts{}, x{};
    std::array<int, 2> ip{};
    resolv_sist_1x2(c.w, c.t, ts, x, ip);
    EXPECT_FALSE(math3d_error);
    EXPECT_EQ(ts, c.ts);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(ip, c.ip);
  }
  std::array<float, 2> ts{}, x{};
  std::array<int, 2> ip{};
  resolv_sist_1x2({0, 0}, 0.5f, ts, x, ip);
  EXPECT_TRUE(math3d_error);
  EXPECT_EQ(message(), "Inconsistent solution (1x2)");

  Vec3<float> ts3{}, x3{};
  Vec3<int> ip3{};
  resolv_sist_1x3({0, 2, 0}, 1.0f, ts3, x3, ip3);
  EXPECT_FALSE(math3d_error);
  EXPECT_EQ(ts3, (Vec3<float>{0, 0.5f, 0}));
  EXPECT_EQ(x3, (Vec3<float>{1, 0, 1}));
  EXPECT_EQ(ip3, (Vec3<int>{1, 0, 3}));
  resolv_sist_1x3({1, 0, -1}, 0.5f, ts3, x3, ip3);  // x - z = 1/2, y free
  EXPECT_FALSE(math3d_error);
  EXPECT_EQ(ip3, (Vec3<int>{1, 2, 1}));
  EXPECT_EQ(ts3[2], -0.5f);
  EXPECT_EQ(x3[2], 1.0f);
  for (float t : {0.0f, 3.0f}) {
    resolv_sist_1x3({1, 1, 1}, t, ts3, x3, ip3);
    EXPECT_TRUE(math3d_error);
    EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");
  }
  resolv_sist_1x3({0, 0, 0}, 0.1f, ts3, x3, ip3);
  EXPECT_EQ(message(), "Inconsistent solution (1 x 3)");
  // A failure leaves the starting values.
  EXPECT_EQ(ts3, (Vec3<float>{0, 0, 0}));
  EXPECT_EQ(x3, (Vec3<float>{1, 1, 1}));
  EXPECT_EQ(ip3, (Vec3<int>{0, 0, 0}));
}

TEST(IntegerSystems, TwoEquationsInTwoVariables) {
  std::array<float, 2> ts{}, x{};
  std::array<int, 2> ip{};
  resolv_sist_2x2({{{1, 1}, {1, -1}}}, {1.0f, 0.5f}, ts, x, ip);
  EXPECT_FALSE(math3d_error);
  EXPECT_EQ(ts, (std::array<float, 2>{0.75f, 0.25f}));
  EXPECT_EQ(ip, (std::array<int, 2>{0, 0}));
  // Proportional rows, consistent: one parameter.
  resolv_sist_2x2({{{1, 2}, {2, 4}}}, {1.0f, 2.0f}, ts, x, ip);
  EXPECT_FALSE(math3d_error);
  EXPECT_EQ(ip, (std::array<int, 2>{1, 1}));
  EXPECT_EQ(ts[1], 0.5f);
  EXPECT_EQ(x[1], -0.5f);
  // One zero column: the other variable from the first row that has it.
  resolv_sist_2x2({{{0, 2}, {0, -4}}}, {1.0f, -2.0f}, ts, x, ip);
  EXPECT_FALSE(math3d_error);
  EXPECT_EQ(ts[1], 0.5f);
  EXPECT_EQ(ip, (std::array<int, 2>{1, 0}));
  resolv_sist_2x2({{{0, 0}, {0, 0}}}, {0.0f, 1.0e-3f}, ts, x, ip);
  EXPECT_EQ(message(), "Inconsistent solution (2x2)");
}

// Equations that a reduction sets aside are tested too: an inconsistent
// system is reported, not solved.
TEST(IntegerSystems, DroppedEquationsAreChecked) {
  struct Case3 {
    const char* name;
    Mat3<int> w;
    Vec3<float> t;
  };
  const Case3 cases3[] = {
      // A zero row with a non-zero right-hand side beside a mirror.
      {"zero row", {{{0, 0, 0}, {0, 0, 0}, {0, 0, -2}}}, {0.5f, 0, 0}},
      {"zero row beside two rows", {{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {0, 0, 0.5f}},
      // A duplicate row with a different right-hand side.
      {"duplicate rows", {{{1, -1, 0}, {2, -2, 0}, {0, 0, -2}}}, {0.25f, 0.25f, 0}},
      // A three-fold with a translation along its axis (a screw): the third
      // equation, a combination of the first two, does not hold.
      {"dependent third row", minus_identity({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}), {-1.0f / 3, -1.0f / 3, -1.0f / 3}},
  };
  for (const Case3& c : cases3) {
    SCOPED_TRACE(c.name);
    solve3(c.w, c.t);
    EXPECT_TRUE(math3d_error);
    EXPECT_EQ(message(), "Inconsistent system (3 x 3)");
  }

  std::array<float, 2> ts{}, x{};
  std::array<int, 2> ip{};
  resolv_sist_2x2({{{1, 0}, {0, 0}}}, {1.0f, 0.5f}, ts, x, ip);
  EXPECT_EQ(message(), "Inconsistent solution (2x2)");
  resolv_sist_2x2({{{1, 2}, {2, 4}}}, {1.0f, 1.0f}, ts, x, ip);
  EXPECT_EQ(message(), "Inconsistent solution (2x2)");
  resolv_sist_2x2({{{0, 2}, {0, -4}}}, {1.0f, 2.0f}, ts, x, ip);
  EXPECT_EQ(message(), "Inconsistent solution (2x2)");

  Vec3<float> ts3{}, x3{};
  Vec3<int> ip3{};
  resolv_sist_2x3({{{1, 0, 0}, {2, 0, 0}}}, {1.0f, 1.0f}, ts3, x3, ip3);
  EXPECT_EQ(message(), "Inconsistent solution in (2x3)");
  // Through the 2x2 rule of the two non-zero columns: its message.
  resolv_sist_2x3({{{0, 0, 0}, {1, 1, 0}}}, {0.5f, 1.0f}, ts3, x3, ip3);
  EXPECT_EQ(message(), "Inconsistent solution (2x2)");
  // The same systems with consistent right-hand sides are solved.
  resolv_sist_2x3({{{1, 0, 0}, {2, 0, 0}}}, {1.0f, 2.0f}, ts3, x3, ip3);
  EXPECT_FALSE(math3d_error);
  EXPECT_EQ(ts3[0], 1.0f);
  EXPECT_EQ(ip3, (Vec3<int>{0, 2, 3}));
  expect_answer(solve3(minus_identity({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}), {0.25f, -0.25f, 0.0f}), {0, 0.25f, 0.25f},
                {1, 1, 1}, {1, 1, 1});
}

// Reductions whose quotients are not integers give exact answers.
TEST(IntegerSystems, NonIntegerQuotients) {
  Vec3<float> ts{}, x{};
  Vec3<int> ip{};
  // x + 2z = 1 and 3x + y = 2: y = 2 - 3x, z = 1/2 - x/2.
  resolv_sist_2x3({{{1, 0, 2}, {3, 1, 0}}}, {1.0f, 2.0f}, ts, x, ip);
  expect_answer({ts, x, ip}, {0, 2, 0.5f}, {1, -3, -0.5f}, {1, 1, 1});
  // 2x + 3z = 3 and x + y + z = 2: y = 1 - x/3, z = 1 - 2x/3.
  resolv_sist_2x3({{{2, 0, 3}, {1, 1, 1}}}, {3.0f, 2.0f}, ts, x, ip);
  expect_answer({ts, x, ip}, {0, 1, 1}, {1, -1.0f / 3, -2.0f / 3}, {1, 1, 1});
  // Rows in the ratio 2 : 3 are one equation; the third row fixes y.
  expect_answer(solve3({{{2, 0, 2}, {3, 0, 3}, {0, 1, 0}}}, {0, 0, 0.25f}), {0, 0.25f, 0}, {1, 0, -1}, {1, 0, 1});
}

TEST(IntegerSystems, SixNonZeroCoefficientsAreNotSolved) {
  Vec3<float> ts{}, x{};
  Vec3<int> ip{};
  resolv_sist_2x3({{{1, 1, 1}, {1, 2, 3}}}, {0.0f, 0.0f}, ts, x, ip);
  EXPECT_TRUE(math3d_error);
  EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");
}

// Every rotation of the cubic and hexagonal holohedries, with a location
// (W - I) v0 for a few points v0: consistent systems whose answers must be
// the whole fixed set.
TEST(IntegerSystems, FixedSetsOfPointGroupOperators) {
  const Mat3<int> inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const auto cubic = group_from({{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, inversion});
  const auto hexagonal =
      group_from({{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}}, inversion});
  ASSERT_EQ(cubic.size(), 48u);
  ASSERT_EQ(hexagonal.size(), 24u);
  const Vec3<double> points[] = {{0, 0, 0}, {0.25, 0.125, 0.5}, {-0.375, 0.75, 0.0625}};
  for (const auto* group : {&cubic, &hexagonal}) {
    for (const Mat3<int>& op : *group) {
      const Mat3<int> w = minus_identity(op);
      for (const Vec3<double>& v0 : points) {
        Vec3<float> t{};
        for (int i = 0; i < 3; ++i) t[i] = static_cast<float>(w[i][0] * v0[0] + w[i][1] * v0[1] + w[i][2] * v0[2]);
        const Answer3 a = solve3(w, t);
        ASSERT_FALSE(math3d_error) << message();
        expect_solution_set(w, t, a.ts, a.x, a.ip);
      }
    }
  }
}

// Many small systems with coefficients -2..2: consistent ones are solved
// with their whole solution set (or refused only for the documented case of
// three non-zero coefficients in every equation used), inconsistent ones are
// reported.
TEST(IntegerSystems, ManySystemsAgainstRanks) {
  std::mt19937 gen(20261219);
  std::discrete_distribution<int> coefficient({1, 2, 6, 2, 1});  // -2..2, zeros frequent
  std::uniform_int_distribution<int> eighths(-8, 8);
  for (int trial = 0; trial < 4000; ++trial) {
    Mat3<int> w{};
    for (auto& row : w)
      for (int& e : row) e = coefficient(gen) - 2;
    Vec3<double> v0{};
    for (double& v : v0) v = eighths(gen) / 8.0;
    Vec3<float> t{};
    for (int i = 0; i < 3; ++i) t[i] = static_cast<float>(w[i][0] * v0[0] + w[i][1] * v0[1] + w[i][2] * v0[2]);
    const bool perturb = trial % 3 == 0;
    if (perturb) t[trial % 9 / 3] += 0.5f;

    std::vector<std::vector<double>> m, augmented;
    int full_rows = 0;
    for (int i = 0; i < 3; ++i) {
      m.push_back({double(w[i][0]), double(w[i][1]), double(w[i][2])});
      augmented.push_back({double(w[i][0]), double(w[i][1]), double(w[i][2]), double(t[i])});
      full_rows += w[i][0] != 0 && w[i][1] != 0 && w[i][2] != 0;
    }
    const int rank = rank_of(m);
    const bool consistent = rank_of(augmented) == rank;
    SCOPED_TRACE("trial " + std::to_string(trial));
    const Answer3 a = solve3(w, t);
    if (!consistent) {
      EXPECT_TRUE(math3d_error);
    } else if (math3d_error) {
      EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");
      EXPECT_TRUE((rank == 1 && full_rows >= 1) || (rank == 2 && full_rows >= 2));
    } else {
      expect_solution_set(w, t, a.ts, a.x, a.ip);
    }

    // The first two rows as a 2x3 system.
    const IntRows2x3 w2{w[0], w[1]};
    const std::array<float, 2> t2{t[0], t[1]};
    Vec3<float> ts{}, x{};
    Vec3<int> ip{};
    resolv_sist_2x3(w2, t2, ts, x, ip);
    const std::vector<std::vector<double>> m2{m[0], m[1]}, aug2{augmented[0], augmented[1]};
    const int rank2 = rank_of(m2);
    const int full2 = (w[0][0] && w[0][1] && w[0][2]) + (w[1][0] && w[1][1] && w[1][2]);
    if (rank_of(aug2) != rank2) {
      EXPECT_TRUE(math3d_error);
    } else if (math3d_error) {
      EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");
      EXPECT_TRUE((rank2 == 1 && full2 >= 1) || (rank2 == 2 && full2 == 2));
    } else {
      expect_solution_set(w2, t2, ts, x, ip);
    }
  }
}
