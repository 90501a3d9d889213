// The Levenberg-Marquardt core on the standard test problems of the method's
// authors, against an independent solver of the same method and the
// published results, and its control flow on small cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_optimization_lsq.h"

namespace {

using namespace tlvr::optimization_lsq;

// ---- The test problems, each written as the reference script writes it -----

template <class T>
struct Problem {
  // Aggregate initialisation in the problem functions relies on this member order: m, n, x0, then
  // the two callables, left empty and assigned afterwards. m is the number of residuals and n the
  // number of variables, so x0 must hold n values.
  int m = 0;
  int n = 0;
  std::vector<T> x0;
  // Reads n values and writes m values, both counted from 0, whereas the Jacobian below is
  // addressed from 1 as j(row, column). Residual f[i] therefore belongs to row i + 1, and every
  // problem has to keep that shift.
  std::function<void(const T* x, T* f)> residuals;
  std::function<void(const T* x, Column_Matrix<T>& j)> jacobian;
};

// Linear with independent columns. At x = (-1, ..., -1) the sum is -5 and t = 2 * (-5) / 10 + 1 =
// 0, which leaves five residuals of -1 and five of 0: the minimum norm sqrt(5) expected of the
// runs.
template <class T>
Problem<T> linear_full_rank() {
  Problem<T> p{10, 5, std::vector<T>(5, T(1)), {}, {}};
  p.residuals = [](const T* x, T* f) {
    T s = 0;
    for (int k = 0; k < 5; ++k) s += x[k];
    const T t = T(2) * s / T(10) + T(1);
    for (int i = 0; i < 10; ++i) f[i] = (i < 5 ? x[i] : T(0)) - t;
  };
  p.jacobian = [](const T*, Column_Matrix<T>& j) {
    for (int i = 1; i <= 10; ++i)
      for (int k = 1; k <= 5; ++k) j(i, k) = (i == k ? T(1) : T(0)) - T(2) / T(10);
  };
  return p;
}

// Each residual depends on x only through s = x1 + 2 x2 + ... + 5 x5, so the Jacobian has rank 1
// and a whole plane of points is minimal. The best s is 55 / 385 = 1 / 7, and the squared norm
// left is 10 - 55 * 55 / 385 = 90 / 42. Tests can compare the norm with this form, while x depends
// on the path taken.
template <class T>
Problem<T> linear_rank1() {
  Problem<T> p{10, 5, std::vector<T>(5, T(1)), {}, {}};
  p.residuals = [](const T* x, T* f) {
    T s = 0;
    for (int k = 0; k < 5; ++k) s += T(k + 1) * x[k];
    for (int i = 0; i < 10; ++i) f[i] = T(i + 1) * s - T(1);
  };
  p.jacobian = [](const T*, Column_Matrix<T>& j) {
    for (int i = 1; i <= 10; ++i)
      for (int k = 1; k <= 5; ++k) j(i, k) = T(i * k);
  };
  return p;
}

// The rank 1 problem with its first and last rows and its first and last columns zero. Such
// columns test the scaling, since a column norm of 0 cannot serve as a scale factor. Eight rows
// stay active with multipliers 1 to 8, so the squared minimum is 10 - 36 * 36 / 204 = 124 / 34.
template <class T>
Problem<T> linear_rank1_zero_rows() {
  Problem<T> p{10, 5, std::vector<T>(5, T(1)), {}, {}};
  p.residuals = [](const T* x, T* f) {
    T s = 0;
    for (int k = 1; k < 4; ++k) s += T(k + 1) * x[k];
    for (int i = 0; i < 10; ++i) f[i] = T(i) * s - T(1);
    // Overwrites the value the loop gave the last residual. Together with the multiplier 0 of the
    // first one, this makes rows 1 and 10 constant at -1, matching the zero rows of the Jacobian.
    f[9] = T(-1);
  };
  p.jacobian = [](const T*, Column_Matrix<T>& j) {
    for (int i = 1; i <= 10; ++i)
      for (int k = 1; k <= 5; ++k) j(i, k) = (i >= 2 && i <= 9 && k >= 2 && k <= 4) ? T((i - 1) * k) : T(0);
  };
  return p;
}

// A curved valley with a zero residual at (1, 1). The start (-1.2, 1) gives f = (10 * (1 - 1.44),
// 1 + 1.2) = (-4.4, 2.2), and the path has to follow the parabola x2 = x1 * x1 round to the
// solution.
template <class T>
Problem<T> rosenbrock() {
  Problem<T> p{2, 2, {T(-1.2), T(1)}, {}, {}};
  p.residuals = [](const T* x, T* f) {
    f[0] = T(10) * (x[1] - x[0] * x[0]);
    f[1] = T(1) - x[0];
  };
  p.jacobian = [](const T* x, Column_Matrix<T>& j) {
    j(1, 1) = T(-20) * x[0];
    j(1, 2) = T(10);
    j(2, 1) = T(-1);
    j(2, 2) = T(0);
  };
  return p;
}

template <class T>
Problem<T> helical_valley() {
  Problem<T> p{3, 3, {T(-1), T(0), T(0)}, {}, {}};
  // Two pi, computed in T so that each precision uses its own rounding. Being static, it can be
  // read by the lambdas without a capture and outlives this call.
  static const T tpi = T(8) * std::atan(T(1));
  // t is the angle of (x1, x2) in turns. The arc tangent covers only half a circle, so the left
  // half plane adds half a turn, and x1 = 0 gets a quarter turn with the sign of x2 instead of a
  // division by zero. At the start (-1, 0, 0), t = 0.5 and f = (10 * (0 - 5), 0, 0) = (-50, 0, 0).
  p.residuals = [](const T* x, T* f) {
    T t;
    if (x[0] > T(0))
      t = std::atan(x[1] / x[0]) / tpi;
    else if (x[0] < T(0))
      t = std::atan(x[1] / x[0]) / tpi + T(0.5);
    else
      t = std::copysign(T(0.25), x[1]);
    const T r = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    f[0] = T(10) * (x[2] - T(10) * t);
    f[1] = T(10) * (r - T(1));
    f[2] = x[2];
  };
  // The offsets added to t are constants, so one formula serves both half planes. It divides by s,
  // the squared distance from the x3 axis, and so needs x1 and x2 not both zero.
  p.jacobian = [](const T* x, Column_Matrix<T>& j) {
    const T s = x[0] * x[0] + x[1] * x[1];
    const T t1 = tpi * s;
    const T t2 = std::sqrt(s);
    j(1, 1) = T(100) * x[1] / t1;
    j(1, 2) = T(-100) * x[0] / t1;
    j(1, 3) = T(10);
    j(2, 1) = T(10) * x[0] / t2;
    j(2, 2) = T(10) * x[1] / t2;
    j(2, 3) = T(0);
    j(3, 1) = T(0);
    j(3, 2) = T(0);
    j(3, 3) = T(1);
  };
  return p;
}

// The last two residuals are squares, so their Jacobian rows carry the factors a and b and vanish
// at the solution 0. The rank drops there from 4 to 2, and convergence slows from quadratic to a
// crawl.
template <class T>
Problem<T> powell_singular() {
  Problem<T> p{4, 4, {T(3), T(-1), T(0), T(1)}, {}, {}};
  static const T r5 = std::sqrt(T(5));
  static const T r10 = std::sqrt(T(10));
  p.residuals = [](const T* x, T* f) {
    const T a = x[1] - T(2) * x[2];
    const T b = x[0] - x[3];
    f[0] = x[0] + T(10) * x[1];
    f[1] = r5 * (x[2] - x[3]);
    f[2] = a * a;
    f[3] = r10 * (b * b);
  };
  p.jacobian = [](const T* x, Column_Matrix<T>& j) {
    const T a = x[1] - T(2) * x[2];
    const T b = x[0] - x[3];
    const T rows[4][4] = {{T(1), T(10), T(0), T(0)},
                          {T(0), T(0), r5, -r5},
                          {T(0), T(2) * a, T(-4) * a, T(0)},
                          {T(2) * r10 * b, T(0), T(0), T(-2) * r10 * b}};
    for (int i = 1; i <= 4; ++i)
      for (int k = 1; k <= 4; ++k) j(i, k) = rows[i - 1][k - 1];
  };
  return p;
}

template <class T>
Problem<T> bard() {
  // Measured values kept in double and converted to T at each use. The table is static because the
  // lambdas capture nothing and run after this function has returned; the other data problems do
  // the same.
  static const double y[15] = {0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39,
                               0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39};
  Problem<T> p{15, 3, {T(1), T(1), T(1)}, {}, {}};
  p.residuals = [](const T* x, T* f) {
    for (int i = 0; i < 15; ++i) {
      // u climbs from 1 to 15 while v falls from 15 to 1, and w is the smaller of them: (1, 15, 1)
      // for the first point, (8, 8, 8) for the middle one, (15, 1, 1) for the last. At the start
      // (1, 1, 1) the first residual is 0.14 - (1 + 1 / 16) = -0.9225.
      const T u = T(i + 1), v = T(16) - u, w = std::min(u, v);
      f[i] = T(y[i]) - (x[0] + u / (x[1] * v + x[2] * w));
    }
  };
  p.jacobian = [](const T* x, Column_Matrix<T>& j) {
    for (int i = 0; i < 15; ++i) {
      const T u = T(i + 1), v = T(16) - u, w = std::min(u, v);
      const T d = x[1] * v + x[2] * w;
      const T d2 = d * d;
      j(i + 1, 1) = T(-1);
      j(i + 1, 2) = u * v / d2;
      j(i + 1, 3) = u * w / d2;
    }
  };
  return p;
}

template <class T>
Problem<T> kowalik_osborne() {
  static const double y[11] = {0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627,
                               0.0456, 0.0342, 0.0323, 0.0235, 0.0246};
  static const double u[11] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625};
  Problem<T> p{11, 4, {T(0.25), T(0.39), T(0.415), T(0.39)}, {}, {}};
  p.residuals = [](const T* x, T* f) {
    for (int i = 0; i < 11; ++i) {
      const T ui = T(u[i]);
      const T num = ui * (ui + x[1]);
      const T den = ui * (ui + x[2]) + x[3];
      f[i] = T(y[i]) - x[0] * num / den;
    }
  };
  p.jacobian = [](const T* x, Column_Matrix<T>& j) {
    for (int i = 0; i < 11; ++i) {
      const T ui = T(u[i]);
      const T num = ui * (ui + x[1]);
      const T den = ui * (ui + x[2]) + x[3];
      // The derivatives share their factors. The one for x3 is x1 * num * ui / den^2, which is j1
      // * j2 because the two minus signs cancel, and the one for x4 lacks only the factor ui.
      // Dividing by ui is possible because no entry of u is zero.
      const T j1 = -num / den;
      const T j2 = -ui * x[0] / den;
      const T j3 = j1 * j2;
      j(i + 1, 1) = j1;
      j(i + 1, 2) = j2;
      j(i + 1, 3) = j3;
      j(i + 1, 4) = j3 / ui;
    }
  };
  return p;
}

// The residual is zero at (1, 10, 1), where the first two exponentials equal the pair that x3
// multiplies. It also vanishes at (10, 1, -1) and wherever x1 = x2 with x3 = 0, so a zero norm
// does not identify one particular x.
template <class T>
Problem<T> box_3d() {
  Problem<T> p{10, 3, {T(0), T(10), T(20)}, {}, {}};
  p.residuals = [](const T* x, T* f) {
    for (int i = 0; i < 10; ++i) {
      const T t = T(0.1) * T(i + 1);
      f[i] = std::exp(-t * x[0]) - std::exp(-t * x[1]) - x[2] * (std::exp(-t) - std::exp(T(-10) * t));
    }
  };
  p.jacobian = [](const T* x, Column_Matrix<T>& j) {
    for (int i = 0; i < 10; ++i) {
      const T t = T(0.1) * T(i + 1);
      j(i + 1, 1) = -t * std::exp(-t * x[0]);
      j(i + 1, 2) = t * std::exp(-t * x[1]);
      j(i + 1, 3) = std::exp(T(-10) * t) - std::exp(-t);
    }
  };
  return p;
}

template <class T>
Problem<T> osborne1() {
  static const double y[33] = {0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751,
                               0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558, 0.538, 0.522, 0.506, 0.490,
                               0.478, 0.467, 0.457, 0.448, 0.438, 0.431, 0.424, 0.420, 0.414, 0.411, 0.406};
  Problem<T> p{33, 5, {T(0.5), T(1.5), T(-1), T(0.01), T(0.02)}, {}, {}};
  p.residuals = [](const T* x, T* f) {
    for (int i = 0; i < 33; ++i) {
      // Times run from 0 to 320. At t = 0 both exponentials are 1, so the first residual at the
      // start is 0.844 - (0.5 + 1.5 - 1) = -0.156, and the first Jacobian row is zero in the two
      // columns of the decay rates.
      const T t = T(10) * T(i);
      f[i] = T(y[i]) - (x[0] + x[1] * std::exp(-t * x[3]) + x[2] * std::exp(-t * x[4]));
    }
  };
  p.jacobian = [](const T* x, Column_Matrix<T>& j) {
    for (int i = 0; i < 33; ++i) {
      const T t = T(10) * T(i);
      const T e4 = std::exp(-t * x[3]), e5 = std::exp(-t * x[4]);
      j(i + 1, 1) = T(-1);
      j(i + 1, 2) = -e4;
      j(i + 1, 3) = -e5;
      j(i + 1, 4) = t * x[1] * e4;
      j(i + 1, 5) = t * x[2] * e5;
    }
  };
  return p;
}

// Turns the name in a reference line or a table into a fresh problem. A new problem needs an entry
// here, since at() throws std::out_of_range for an unknown name. The map is static, one for each
// T.
template <class T>
Problem<T> problem_named(const std::string& name) {
  static const std::map<std::string, Problem<T> (*)()> all = {
      {"linear_full_rank", linear_full_rank<T>}, {"linear_rank1", linear_rank1<T>},
      {"linear_rank1_zero_rows", linear_rank1_zero_rows<T>}, {"rosenbrock", rosenbrock<T>},
      {"helical_valley", helical_valley<T>}, {"powell_singular", powell_singular<T>}, {"bard", bard<T>},
      {"kowalik_osborne", kowalik_osborne<T>}, {"box_3d", box_3d<T>}, {"osborne1", osborne1<T>}};
  return all.at(name)();
}

// One run of the core with the controls of the one-tolerance entries.
template <class T>
struct Run {
  // njev keeps its 0 in a run with difference Jacobians, because lmdif has no such output. The
  // reference lines of form "dif" must therefore hold 0 in that place.
  int info = 0, nfev = 0, njev = 0;
  T fnorm = 0;
  std::vector<T> x;
};

// Multiplies the standard start by factor and runs lmder or lmdif from there. With factor 10,
// rosenbrock starts at (-12, 10). A start at zero would not move, and zero components stay zero.
template <class T>
Run<T> run_core(const Problem<T>& p, T factor, bool with_jacobian, T tol) {
  Run<T> r;
  r.x = p.x0;
  for (auto& v : r.x) v *= factor;
  std::vector<T> f;
  Column_Matrix<T> jac(p.m, p.n);
  std::vector<int> perm;
  if (with_jacobian) {
    Residuals_Jacobian_Model<T> model = [&](int, int, std::span<const T> x, std::span<T> fv, Column_Matrix<T>& j,
                                            int& iflag) {
      // iflag tells the model what is wanted: 1 for residuals at x, 2 for the Jacobian. Only the
      // requested output is written, so a Jacobian request leaves the residuals in fv untouched.
      if (iflag == 1) p.residuals(x.data(), fv.data());
      if (iflag == 2) p.jacobian(x.data(), j);
    };
    lmder(model, p.m, p.n, r.x, f, jac, tol, tol, T(0), 100 * (p.n + 1), 1, T(100), 0, r.info, r.nfev, r.njev, perm);
  } else {
    // With difference Jacobians the core asks for nothing but residuals, so every nonzero flag
    // gets them, whether x is a trial point or has one variable displaced. A flag of 0 would be a
    // print request.
    Residuals_Model<T> model = [&](int, int, std::span<const T> x, std::span<T> fv, int& iflag) {
      if (iflag != 0) p.residuals(x.data(), fv.data());
    };
    // The call limit is twice that of the analytic branch because the evaluations for difference
    // Jacobians count too. For n = 4 it is 200 * 5 = 1000, against 500 with a Jacobian.
    lmdif(model, p.m, p.n, r.x, f, tol, tol, T(0), 200 * (p.n + 1), T(0), 1, T(100), 0, r.info, r.nfev, jac, perm);
  }
  // Taken afresh from the residuals the core hands back, so the norm also checks that f belongs to
  // the final point. f went in empty, and the core has to size it to m.
  r.fnorm = tlvr::math_general::euclidean_norm(p.m, std::span<const T>(f));
  return r;
}

// One line of the reference file, in field order: problem name, multiplier of the start, "der" or
// "dif", termination code, the two counts, final norm and then the final x.
struct Reference {
  std::string problem;
  int factor = 1;
  std::string form;
  int info = 0, nfev = 0, njev = 0;
  double fnorm = 0;
  std::vector<double> x;
};

// Reads whitespace-separated fields, skipping blank lines and those that begin with '#'. The
// numbers after the norm are taken as x until the line ends, so the number of variables is not
// stored and callers compare it with the problem.
std::vector<Reference> reference_runs() {
  std::ifstream in(std::string(TLVR_TEST_DATA_DIR) + "/lsq_reference_runs.txt");
  std::vector<Reference> runs;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Reference r;
    s >> r.problem >> r.factor >> r.form >> r.info >> r.nfev >> r.njev >> r.fnorm;
    double v;
    while (s >> v) r.x.push_back(v);
    runs.push_back(r);
  }
  return runs;
}

TEST(LmCore, DoublePrecisionTwinFollowsTheIndependentSolverStepForStep) {
  const auto runs = reference_runs();
  // A file that cannot be opened gives an empty list, and the loop below would then check nothing.
  // The exact count turns that, or a lost line, into a failure.
  ASSERT_EQ(runs.size(), 52u);
  const double tol = std::sqrt(Lsq_Machine<double>::eps);
  for (const auto& ref : runs) {
    const std::string what = ref.problem + " x" + std::to_string(ref.factor) + " " + ref.form;
    const auto p = problem_named<double>(ref.problem);
    const auto r = run_core<double>(p, ref.factor, ref.form == "der", tol);
    EXPECT_EQ(r.info, ref.info) << what;
    EXPECT_EQ(r.njev, ref.njev) << what;
    // Fatal on a mismatch, because the loop over the components indexes both vectors by the size
    // of r.x.
    ASSERT_EQ(r.x.size(), ref.x.size()) << what;
    if (what == "powell_singular x10 dif") {
      // The one path that parts: both runs crawl towards the singular
      // solution 0 for a thousand evaluations and stop at the call limit one
      // difference Jacobian apart (1003 and 1000), x within 1e-10 of 0.
      EXPECT_EQ(r.nfev, 1003) << what;
      for (double v : r.x) EXPECT_LT(std::abs(v), 1e-10) << what;
      continue;
    }
    EXPECT_EQ(r.nfev, ref.nfev) << what;
    // Relative to each component, or to the largest one for components that
    // went to zero.
    double scale = 0;
    for (double v : ref.x) scale = std::max(scale, std::abs(v));
    // With a largest component of 1, a component of 0.5 may be off by 5e-9 and one of 0 by 1e-16.
    // Without the second bound, a component whose reference is exactly 0 would have to match
    // exactly.
    for (std::size_t k = 0; k < r.x.size(); ++k)
      EXPECT_LE(std::abs(r.x[k] - ref.x[k]), 1e-8 * std::max(std::abs(ref.x[k]), 1e-8 * scale))
          << what << " x" << k + 1;
  }
}

// Final residual norms published with the test set of the method's authors
// (the standard test set of the method's authors; the linear problems by
// their closed forms), for the runs that reach them.
TEST(LmCore, DoublePrecisionTwinReachesThePublishedResults) {
  struct Published {
    const char* problem;
    int factor;
    double fnorm;  // 0: a zero-residual problem
  };
  const Published cases[] = {
      {"linear_full_rank", 1, std::sqrt(5.0)},
      {"linear_full_rank", 10, std::sqrt(5.0)},
      {"linear_full_rank", 100, std::sqrt(5.0)},
      {"linear_rank1", 1, std::sqrt(90.0 / 42.0)},
      {"linear_rank1", 10, std::sqrt(90.0 / 42.0)},
      {"linear_rank1", 100, std::sqrt(90.0 / 42.0)},
      {"linear_rank1_zero_rows", 1, std::sqrt(124.0 / 34.0)},
      {"linear_rank1_zero_rows", 10, std::sqrt(124.0 / 34.0)},
      {"linear_rank1_zero_rows", 100, std::sqrt(124.0 / 34.0)},
      {"rosenbrock", 1, 0}, {"rosenbrock", 10, 0}, {"rosenbrock", 100, 0},
      {"helical_valley", 1, 0}, {"helical_valley", 10, 0}, {"helical_valley", 100, 0},
      {"powell_singular", 1, 0}, {"powell_singular", 10, 0}, {"powell_singular", 100, 0},
      {"bard", 1, 0.9063596e-1}, {"bard", 10, 0.4174769e1}, {"bard", 100, 0.4174769e1},
      {"kowalik_osborne", 1, 0.1753584e-1}, {"kowalik_osborne", 10, 0.3205219e-1},
      {"box_3d", 1, 0},
      {"osborne1", 1, 0.7392493e-2},
  };
  const double tol = std::sqrt(Lsq_Machine<double>::eps);
  for (const auto& c : cases)
    for (const bool with_jacobian : {true, false}) {
      const auto p = problem_named<double>(c.problem);
      const auto r = run_core<double>(p, c.factor, with_jacobian, tol);
      const std::string what = std::string(c.problem) + " x" + std::to_string(c.factor) + (with_jacobian ? " der" : " dif");
      // A zero-residual problem needs an absolute bound, since a relative one would allow no
      // deviation at all from 0. The others are held to 2e-7 relative, in step with the seven
      // published digits: 0.09063596 may be off by about 1.8e-8.
      if (c.fnorm == 0)
        EXPECT_LT(r.fnorm, 1e-10) << what;
      else
        EXPECT_NEAR(r.fnorm, c.fnorm, 2e-7 * c.fnorm) << what;
    }
}

// The single-precision build against its double twin under the tolerance of
// single precision: the same termination code, and the same final norm to
// single-precision tolerance. On the paths listed rounding ends the single
// run under another of the convergence tests (1 to 3), or, on the
// rank-deficient problems, at another point of the valley of minima; the
// recorded single outcome is checked there.
TEST(LmCore, SinglePrecisionReachesTheSameEnd) {
  struct Differs {
    std::string run;
    int single_info;
    double single_fnorm;  // to 1e-3 relative
  };
  // The key must equal the text built as "problem xfactor form" character for character. An entry
  // that matches no run is never looked at, and its run is then held to the double result instead.
  const std::vector<Differs> differing = {
      {"linear_full_rank x1 dif", 1, 2.236068},
      {"linear_full_rank x10 dif", 1, 2.236068},
      {"linear_full_rank x100 der", 3, 2.236068},
      {"linear_full_rank x100 dif", 1, 2.236068},
      {"linear_rank1 x10 dif", 2, 1.581328},      // 8 % above the minimum
      {"linear_rank1 x100 der", 2, 1.464505},
      {"linear_rank1 x100 dif", 2, 1.468797},
      {"linear_rank1_zero_rows x10 dif", 2, 1.910898},
      {"bard x1 dif", 1, 0.09063596},
      {"bard x100 dif", 3, 4.174777},
      {"kowalik_osborne x100 dif", 1, 0.01753592},  // the deeper minimum, where double stops at 0.0425
  };
  const auto runs = reference_runs();
  const float tol_f = std::sqrt(Lsq_Machine<float>::eps);
  for (const auto& ref : runs) {
    const bool with_jacobian = ref.form == "der";
    const std::string what = ref.problem + " x" + std::to_string(ref.factor) + " " + ref.form;
    const auto pd = problem_named<double>(ref.problem);
    const auto pf = problem_named<float>(ref.problem);
    // Double runs again with the tolerance of single precision, so that both stop by the same
    // criterion. The reference lines supply only the problem, factor and form here; their recorded
    // results belong to a tighter tolerance.
    const auto rd = run_core<double>(pd, ref.factor, with_jacobian, static_cast<double>(tol_f));
    const auto rf = run_core<float>(pf, static_cast<float>(ref.factor), with_jacobian, tol_f);
    const auto listed = std::find_if(differing.begin(), differing.end(), [&](const Differs& d) { return d.run == what; });
    if (listed != differing.end()) {
      EXPECT_EQ(rf.info, listed->single_info) << what;
      EXPECT_NEAR(rf.fnorm, listed->single_fnorm, 1e-3 * listed->single_fnorm) << what;
      continue;
    }
    // The norm at the scaled start gives a scale for problems whose final norm is near 0, where a
    // bound relative to the result would be meaningless. For rosenbrock x1 the start norm is
    // sqrt(4.4^2 + 2.2^2) = 4.92, so the single result may differ by about 4.9e-6.
    std::vector<double> x0(pd.x0.begin(), pd.x0.end());
    std::vector<double> f0(static_cast<std::size_t>(pd.m));
    for (auto& v : x0) v *= ref.factor;
    pd.residuals(x0.data(), f0.data());
    const double start_norm = tlvr::math_general::euclidean_norm(pd.m, std::span<const double>(f0));
    EXPECT_EQ(rf.info, rd.info) << what;
    EXPECT_NEAR(rf.fnorm, rd.fnorm, 1e-3 * std::max(rd.fnorm, 1e-3 * start_norm)) << what;
  }
}

// ---- Control flow of the core on small cases --------------------------------

// What the core asked of the model, in order: 1 and 2 for evaluations, 0 for
// print requests; njev_at_print counts the Jacobians before each request.
struct Call_Log {
  std::vector<int> flags;
  std::vector<int> jacobians_at_print;
  int jacobians = 0;
};

// f = (x - 1, c): the minimum x = 1 keeps a residual of norm |c|.
Residuals_Jacobian_Model<float> offset_line(Call_Log& log, float c = 2.0f) {
  // The log is captured by reference and must outlive the returned model; c is copied. The flag is
  // recorded before anything is computed, so the log also holds requests that produce no output.
  return [&log, c](int, int, std::span<const float> x, std::span<float> f, Column_Matrix<float>& j, int& iflag) {
    log.flags.push_back(iflag);
    if (iflag == 0) log.jacobians_at_print.push_back(log.jacobians);
    if (iflag == 1) {
      f[0] = x[0] - 1.0f;
      f[1] = c;
    }
    if (iflag == 2) {
      ++log.jacobians;
      j(1, 1) = 1.0f;
      j(2, 1) = 0.0f;
    }
  };
}

TEST(LmCore, TerminationCasesAndPrintRequests) {
  const auto ros = rosenbrock<float>();
  // Gives rosenbrock the same logging as offset_line, with a separate log for each run so that
  // counts do not mix. ros and the log are held by reference.
  auto rosenbrock_model = [&ros](Call_Log& log) {
    return Residuals_Jacobian_Model<float>([&ros, &log](int, int, std::span<const float> x, std::span<float> f,
                                                        Column_Matrix<float>& j, int& iflag) {
      log.flags.push_back(iflag);
      if (iflag == 0) log.jacobians_at_print.push_back(log.jacobians);
      if (iflag == 1) ros.residuals(x.data(), f.data());
      if (iflag == 2) {
        ++log.jacobians;
        ros.jacobian(x.data(), j);
      }
    });
  };
  struct Case {
    const char* what;
    bool rosenbrock;
    std::vector<float> x0;
    float tol;
    int max_calls, scale_mode, nprint;
    // The expected termination code. The value -1 stands for no fixed code: the run must then end
    // exactly as the plain run does, in code and in x.
    int info;
    std::vector<int> jacobians_at_print;  // checked when nprint > 0
  };
  const std::vector<Case> cases = {
      {"f(x0) = 0", false, {1.0f}, 1e-5f, 100, 1, 0, 4, {}},
      {"improper: negative tolerance, with print requests", true, {-1.2f, 1.0f}, -1.0f, 100, 1, 2, 0, {0}},
      {"improper: no calls allowed", true, {-1.2f, 1.0f}, 1e-5f, 0, 1, 0, 0, {}},
      {"improper: caller scale factors", true, {-1.2f, 1.0f}, 1e-5f, 100, 2, 0, 0, {}},
      {"a call limit of 1", true, {-1.2f, 1.0f}, 1e-5f, 1, 1, 0, 5, {}},
      {"any scale mode but 2 scales automatically", true, {-1.2f, 1.0f}, 1e-5f, 300, 3, 0, -1, {}},
      {"print every 3 iterations", true, {-1.2f, 1.0f}, 1e-5f, 300, 1, 3, -1, {}},
  };
  // The runs with scale mode 1 and no printing that the last two compare with.
  Call_Log plain_log;
  std::vector<float> plain_x = {-1.2f, 1.0f}, f;
  Column_Matrix<float> jac(2, 2);
  std::vector<int> perm;
  int plain_info = 0, nfev = 0, njev = 0;
  // The limit of 300 and the tolerances must stay equal to those of the cases with info -1,
  // otherwise the exact comparison of x below would compare different paths.
  lmder(rosenbrock_model(plain_log), 2, 2, plain_x, f, jac, 1e-5f, 1e-5f, 0.0f, 300, 1, 100.0f, 0, plain_info, nfev,
        njev, perm);

  for (const auto& c : cases) {
    Call_Log log;
    std::vector<float> x = c.x0, fv;
    Column_Matrix<float> j(2, static_cast<int>(c.x0.size()));
    // Values the core does not return here, so an output it fails to set shows up as a mismatch
    // instead of passing with a leftover from the run before.
    int info = -99;
    nfev = njev = -1;
    const int n = static_cast<int>(c.x0.size());
    if (c.rosenbrock)
      lmder(rosenbrock_model(log), 2, n, x, fv, j, c.tol, c.tol, 0.0f, c.max_calls, c.scale_mode, 100.0f, c.nprint,
            info, nfev, njev, perm);
    else
      lmder(offset_line(log, 0.0f), 2, n, x, fv, j, c.tol, c.tol, 0.0f, c.max_calls, c.scale_mode, 100.0f, c.nprint, info,
            nfev, njev, perm);
    if (c.info >= 0) {
      EXPECT_EQ(info, c.info) << c.what;
    }
    // Improper input must be refused before any evaluation, with x unchanged. The expected log is
    // built as (count, value): one 0 when printing is on, otherwise empty. So the single request
    // of the negative tolerance case still reaches the model.
    if (c.info == 0) {
      EXPECT_EQ(nfev, 0) << c.what;
      EXPECT_EQ(x, c.x0) << c.what;
      EXPECT_EQ(log.flags, std::vector<int>(c.nprint > 0 ? 1 : 0, 0)) << c.what;
    }
    // With c = 0 and x = 1 both residuals are 0. The core still evaluates once and forms one
    // Jacobian, then its gradient test ends the run with code 4 before a step is tried.
    if (std::string(c.what) == "f(x0) = 0") {
      EXPECT_EQ(nfev, 1);
      EXPECT_EQ(njev, 1);
      EXPECT_EQ(x, c.x0) << "no step";
    }
    if (c.info == -1) {  // the same path as the plain run
      EXPECT_EQ(info, plain_info) << c.what;
      // Exact equality of floats is intended: neither print requests nor scale mode 3 may alter a
      // single rounding on the way.
      EXPECT_EQ(x, plain_x) << c.what;
    }
    if (c.nprint == 3) {
      // At the Jacobians of iterations 1, 4, 7, ... and once at the end.
      ASSERT_GE(log.jacobians_at_print.size(), 4u);
      EXPECT_EQ(log.jacobians_at_print[0], 1);
      EXPECT_EQ(log.jacobians_at_print[1], 4);
      EXPECT_EQ(log.jacobians_at_print[2], 7);
      EXPECT_EQ(log.flags.back(), 0);
      // Requests fall at Jacobians 1, 4, 7 and so on, after the Jacobian has been counted. Seven
      // Jacobians give (7 - 1) / 3 + 1 = 3 periodic requests, and the closing one makes 4.
      const int periodic = (log.jacobians - 1) / 3 + 1;
      EXPECT_EQ(static_cast<int>(log.jacobians_at_print.size()), periodic + 1);
    }
  }
}

// Near a minimum with a residual left, the gradient test of machine
// precision ends the run (code 8); the one-tolerance entries report it as 4.
TEST(LmCore, OneToleranceEntriesReportCode8As4) {
  Residuals_Model<float> model = [](int, int, std::span<const float> x, std::span<float> f, int& iflag) {
    if (iflag == 0) return;
    f[0] = x[0] - 1.0f;
    f[1] = 2.0f;
  };
  // One float above the minimum, f is about (1.2e-7, 2) and the scaled gradient about 1.2e-7 / 2 =
  // 6e-8. That is not 0, so the zero gradient tolerance does not end the run with code 4, yet it
  // lies below the float machine precision of 1.2e-7. Starting at exactly 1 would give code 4 at
  // once.
  const float x0 = std::nextafter(1.0f, 2.0f);
  std::vector<float> x = {x0}, f;
  Column_Matrix<float> jac(2, 1);
  std::vector<int> perm;
  int info = 0, nfev = 0;
  lmdif(model, 2, 1, x, f, 0.0f, 0.0f, 0.0f, 400, 0.0f, 1, 100.0f, 0, info, nfev, jac, perm);
  EXPECT_EQ(info, 8);
  // The run works on x in place, so each of the following runs needs the start set again.
  x = {x0};
  lmdif1(model, 2, 1, x, f, 0.0f, 0, info, perm);
  EXPECT_EQ(info, 4);

  Call_Log log;
  x = {x0};
  int nj = 0;
  lmder(offset_line(log), 2, 1, x, f, jac, 0.0f, 0.0f, 0.0f, 400, 1, 100.0f, 0, info, nfev, nj, perm);
  EXPECT_EQ(info, 8);
  x = {x0};
  lmder1(offset_line(log), 2, 1, x, f, jac, 0.0f, 0, info, perm);
  EXPECT_EQ(info, 4);

  // A negative tolerance: info 0 and no call at all, not even to print.
  Call_Log none;
  // Printing is switched on to show the difference from lmder, which still sends one print request
  // when it refuses a negative tolerance. x may hold anything here, as only info and the empty log
  // are checked.
  lmder1(offset_line(none), 2, 1, x, f, jac, -1.0f, 5, info, perm);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(none.flags.empty());
}

// A stop asked for by the model is the termination code; lmdif counts the
// whole difference Jacobian it was in.
TEST(LmCore, TheModelStopsTheRun) {
  const auto ros = rosenbrock<float>();
  int calls = 0;
  Residuals_Model<float> model = [&](int, int, std::span<const float> x, std::span<float> f, int& iflag) {
    if (iflag == 0) return;
    ros.residuals(x.data(), f.data());
    // Call 1 is the start, call 2 displaces the first variable and call 3 the second, so the stop
    // falls inside the first difference Jacobian. The count is 1 + 2 = 3. The first variable has
    // already been restored to exactly -1.2 by then, while the second is still displaced.
    if (++calls == 3) iflag = -7;
  };
  std::vector<float> x = {-1.2f, 1.0f}, f;
  Column_Matrix<float> jac(2, 2);
  std::vector<int> perm;
  int info = 0, nfev = 0;
  lmdif(model, 2, 2, x, f, 1e-5f, 1e-5f, 0.0f, 400, 0.0f, 1, 100.0f, 0, info, nfev, jac, perm);
  EXPECT_EQ(info, -7);
  EXPECT_EQ(nfev, 3);
  EXPECT_EQ(x[0], -1.2f);
  EXPECT_NE(x[1], 1.0f) << "the variable of the interrupted column stays displaced";
}

}  // namespace
