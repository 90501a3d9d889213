// Small linear systems with integer coefficients and a real right-hand side:
// the fixed points (lines, planes, points) of crystallographic symmetry
// operators, written with at most one free parameter per variable.
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "tlvr_error_state.h"
#include "tlvr_math_3d.h"

namespace tlvr::math_3d {

namespace {

template <std::size_t N>
using Reals = std::array<float, N>;
template <std::size_t N>
using Ints = std::array<int, N>;

void fail(std::string_view message) { raise_error(math3d_error, math3d_error_message, message); }

// The starting answer of every system: nothing solved yet.
template <std::size_t N>
void reset(Reals<N>& ts, Reals<N>& x, Ints<N>& ip) {
  ts.fill(0.0f);
  x.fill(1.0f);
  ip.fill(0);
}

template <std::size_t N>
void start(Reals<N>& ts, Reals<N>& x, Ints<N>& ip) {
  reset(ts, x, ip);
  init_err_math3d();
}

// Variable i (from 0) is its own free parameter.
template <std::size_t N>
void set_free(std::size_t i, Reals<N>& ts, Reals<N>& x, Ints<N>& ip) {
  ts[i] = 0.0f;
  x[i] = 1.0f;
  ip[i] = static_cast<int>(i) + 1;
}

// Variable i (from 0) is fixed at value.
template <std::size_t N>
void set_fixed(std::size_t i, float value, Reals<N>& ts, Reals<N>& x, Ints<N>& ip) {
  ts[i] = value;
  x[i] = 0.0f;
  ip[i] = 0;
}

float quotient(double numerator, double denominator) { return static_cast<float>(numerator / denominator); }

// One equation a v1 + b v2 = t. The coefficients are integers, or reals when
// a reduction has combined two equations; zero tests are exact either way.
template <class C>
void rule_1x2(C a, C b, float t, Reals<2>& ts, Reals<2>& x, Ints<2>& ip) {
  if (a != 0 && b != 0) {
    ip[0] = 1;
    ts[1] = quotient(t, b);
    x[1] = quotient(-static_cast<double>(a), b);
    ip[1] = 1;
  } else if (b != 0) {
    ip[0] = 1;
    ts[1] = quotient(t, b);
    x[1] = 0.0f;
  } else if (a != 0) {
    ts[0] = quotient(t, a);
    x[0] = 0.0f;
    ip[1] = 2;
  } else if (std::abs(t) < eps) {
    ip = {1, 2};
  } else {
    fail("Inconsistent solution (1x2)");
  }
}

// Copies the answer of a system in two of the variables, p < q (from 0),
// into the answer of the whole system; parameter 1 becomes p, 2 becomes q.
template <std::size_t N>
void place(const Reals<2>& ts2, const Reals<2>& x2, const Ints<2>& ip2, std::size_t p, std::size_t q, Reals<N>& ts,
           Reals<N>& x, Ints<N>& ip) {
  const std::size_t var[2] = {p, q};
  for (std::size_t k = 0; k < 2; ++k) {
    ts[var[k]] = ts2[k];
    x[var[k]] = x2[k];
    ip[var[k]] = ip2[k] == 0 ? 0 : static_cast<int>(var[ip2[k] - 1]) + 1;
  }
}

// The 1x2 rule on the variables p < q of a larger system.
template <class C, std::size_t N>
void rule_1x2_on(C a, C b, float t, std::size_t p, std::size_t q, Reals<N>& ts, Reals<N>& x, Ints<N>& ip) {
  Reals<2> ts2{}, x2{};
  Ints<2> ip2{};
  reset(ts2, x2, ip2);
  rule_1x2(a, b, t, ts2, x2, ip2);
  place(ts2, x2, ip2, p, q, ts, x, ip);
}

// The other two of the variables 0, 1, 2, in increasing order.
void others(std::size_t i, std::size_t& p, std::size_t& q) {
  p = i == 0 ? 1 : 0;
  q = i == 2 ? 1 : 2;
}

template <std::size_t C>
bool zero_row(const Ints<C>& row) {
  for (int v : row)
    if (v != 0) return false;
  return true;
}

template <std::size_t C>
int zeros_in(const Ints<C>& row) {
  int n = 0;
  for (int v : row)
    if (v == 0) ++n;
  return n;
}

// True when the answer satisfies every equation of w v = t for every value
// of the free parameters: the particular solution solves the system and,
// parameter by parameter, the coefficients solve the homogeneous one.
template <std::size_t R, std::size_t C>
bool satisfies_all(const std::array<Ints<C>, R>& w, const Reals<R>& t, const Reals<C>& ts, const Reals<C>& x,
                   const Ints<C>& ip) {
  const double tol = eps;
  for (std::size_t i = 0; i < R; ++i) {
    double sum = 0.0, scale = std::abs(static_cast<double>(t[i]));
    for (std::size_t j = 0; j < C; ++j) {
      const double term = w[i][j] * static_cast<double>(ts[j]);
      sum += term;
      scale += std::abs(term);
    }
    if (std::abs(sum - t[i]) > tol * (1.0 + scale)) return false;
    for (int k = 1; k <= static_cast<int>(C); ++k) {
      double slope = 0.0, slope_scale = 0.0;
      for (std::size_t j = 0; j < C; ++j) {
        if (ip[j] != k) continue;
        const double term = w[i][j] * static_cast<double>(x[j]);
        slope += term;
        slope_scale += std::abs(term);
      }
      if (std::abs(slope) > tol * (1.0 + slope_scale)) return false;
    }
  }
  return true;
}

void solve_1x3(const Vec3<int>& w, float t, Vec3<float>& ts, Vec3<float>& x, Vec3<int>& ip) {
  switch (zeros_in(w)) {
    case 3:
      if (std::abs(t) < eps)
        ip = {1, 2, 3};
      else
        fail("Inconsistent solution (1 x 3)");
      break;
    case 2:
      for (std::size_t j = 0; j < 3; ++j) {
        if (w[j] != 0)
          set_fixed(j, quotient(t, w[j]), ts, x, ip);
        else
          ip[j] = static_cast<int>(j) + 1;
      }
      break;
    case 1: {
      std::size_t i = 0;
      while (w[i] != 0) ++i;
      set_free(i, ts, x, ip);
      std::size_t p = 0, q = 0;
      others(i, p, q);
      rule_1x2_on(w[p], w[q], t, p, q, ts, x, ip);
      break;
    }
    default:
      // Three non-zero coefficients: two parameters would be needed.
      fail("Inconsistent case ax+by+cz=t (1x3)");
      break;
  }
}

void solve_2x2(const IntRows2x2& w, const Reals<2>& t, Reals<2>& ts, Reals<2>& x, Ints<2>& ip) {
  const int a = w[0][0], b = w[0][1], d = w[1][0], c = w[1][1];
  const int det = a * c - b * d;
  if (det != 0) {
    const float fdet = static_cast<float>(det);
    ts = {(static_cast<float>(c) * t[0] - static_cast<float>(b) * t[1]) / fdet,
          (static_cast<float>(a) * t[1] - static_cast<float>(d) * t[0]) / fdet};
    x = {0.0f, 0.0f};
    ip = {0, 0};
    return;
  }
  const bool zero0 = zero_row(w[0]), zero1 = zero_row(w[1]);
  if (zero0 && zero1) {
    if (std::abs(t[0]) <= eps && std::abs(t[1]) <= eps)
      ip = {1, 2};
    else
      fail("Inconsistent solution (2x2)");
    return;
  }
  if (zero0 || zero1) {
    const std::size_t i = zero0 ? 1 : 0;
    rule_1x2(w[i][0], w[i][1], t[i], ts, x, ip);
    return;
  }
  const bool zero_col0 = a == 0 && d == 0, zero_col1 = b == 0 && c == 0;
  if (zero_col0 || zero_col1) {
    const std::size_t j = zero_col0 ? 1 : 0;
    set_fixed(j, w[0][j] != 0 ? quotient(t[0], w[0][j]) : quotient(t[1], w[1][j]), ts, x, ip);
    set_free(1 - j, ts, x, ip);
    return;
  }
  // Proportional rows: the first one stands for both.
  rule_1x2(a, b, t[0], ts, x, ip);
}

// Two equations, both with one zero coefficient, in the same column k of
// the sparser row S: variable e is eliminated with S.
void solve_2x3_shared_pattern(const Vec3<int>& s, float ts_rhs, const Vec3<int>& d, float td_rhs, std::size_t k,
                              Vec3<float>& ts, Vec3<float>& x, Vec3<int>& ip) {
  std::size_t u = 0, e = 0;
  others(k, u, e);
  // Reduced equation d(k) v_k + c(u) v_u = r, with c(u) exact: its
  // numerator is an integer, so a vanishing coefficient is seen as zero.
  const long long numerator = static_cast<long long>(d[u]) * s[e] - static_cast<long long>(d[e]) * s[u];
  const double cu = numerator == 0 ? 0.0 : static_cast<double>(numerator) / s[e];
  const double ck = d[k];
  const float r =
      static_cast<float>(static_cast<double>(td_rhs) - static_cast<double>(d[e]) * static_cast<double>(ts_rhs) / s[e]);
  const std::size_t p = k < u ? k : u, q = k < u ? u : k;
  rule_1x2_on(p == k ? ck : cu, q == k ? ck : cu, r, p, q, ts, x, ip);
  if (math3d_error) return;
  // Variable e from S: s(u) v_u + s(e) v_e = tS.
  const double ratio = static_cast<double>(s[u]) / s[e];
  ts[e] = static_cast<float>(static_cast<double>(ts_rhs) / s[e] - ratio * ts[u]);
  x[e] = ip[u] == 0 ? 0.0f : static_cast<float>(-ratio * x[u]);
  ip[e] = ip[u];
}

// Two equations, each with one zero coefficient, in different columns: S
// links variables m and e, D links k and e.
void solve_2x3_crossed_pattern(const Vec3<int>& s, float ts_rhs, const Vec3<int>& d, float td_rhs, std::size_t k,
                               std::size_t m, Vec3<float>& ts, Vec3<float>& x, Vec3<int>& ip) {
  const std::size_t e = 3 - k - m;
  // Equating the two expressions of variable e gives
  // (s(m)/s(e)) v_m - (d(k)/d(e)) v_k = tS/s(e) - tD/d(e), with exact real
  // coefficients, both non-zero: the lower variable is the parameter.
  const double cm = static_cast<double>(s[m]) / s[e];
  const double ck = -static_cast<double>(d[k]) / d[e];
  const float r = static_cast<float>(static_cast<double>(ts_rhs) / s[e] - static_cast<double>(td_rhs) / d[e]);
  const std::size_t p = k < m ? k : m, q = k < m ? m : k;
  rule_1x2_on(p == k ? ck : cm, q == k ? ck : cm, r, p, q, ts, x, ip);
  if (math3d_error) return;
  // Variable 1 is the parameter of the answer.
  if (e == 0) {
    set_free(0, ts, x, ip);
    ts[k] = quotient(td_rhs, d[k]);
    x[k] = quotient(-static_cast<double>(d[0]), d[k]);
    ip[k] = 1;
    ts[m] = quotient(ts_rhs, s[m]);
    x[m] = quotient(-static_cast<double>(s[0]), s[m]);
    ip[m] = 1;
  } else {
    const Vec3<int>& row = k == 0 ? d : s;  // the row holding variables 1 and e
    const float rhs = k == 0 ? td_rhs : ts_rhs;
    ts[e] = quotient(rhs, row[e]);
    x[e] = quotient(-static_cast<double>(row[0]), row[e]);
    ip[e] = 1;
  }
}

void solve_2x3(const IntRows2x3& w, const Reals<2>& t, Vec3<float>& ts, Vec3<float>& x, Vec3<int>& ip) {
  Ints<3> zero_column{};
  int zero_columns = 0;
  for (std::size_t j = 0; j < 3; ++j) {
    zero_column[j] = w[0][j] == 0 && w[1][j] == 0;
    zero_columns += zero_column[j];
  }
  if (zero_columns == 3) {
    if (std::abs(t[0]) <= eps && std::abs(t[1]) <= eps)
      ip = {1, 2, 3};
    else
      fail("Inconsistent solution in (2x3)");
    return;
  }
  if (zero_columns == 2) {
    std::size_t j = 0;
    while (zero_column[j]) ++j;
    for (std::size_t i = 0; i < 3; ++i) set_free(i, ts, x, ip);
    set_fixed(j, w[0][j] != 0 ? quotient(t[0], w[0][j]) : quotient(t[1], w[1][j]), ts, x, ip);
    return;
  }
  if (zero_columns == 1) {
    std::size_t i = 0;
    while (!zero_column[i]) ++i;
    set_free(i, ts, x, ip);
    std::size_t p = 0, q = 0;
    others(i, p, q);
    const IntRows2x2 sub{{{w[0][p], w[0][q]}, {w[1][p], w[1][q]}}};
    Reals<2> ts2{}, x2{};
    Ints<2> ip2{};
    resolv_sist_2x2(sub, t, ts2, x2, ip2);
    place(ts2, x2, ip2, p, q, ts, x, ip);
    return;
  }
  const bool zero0 = zero_row(w[0]), zero1 = zero_row(w[1]);
  if (zero0 || zero1) {
    const std::size_t r = zero0 ? 1 : 0;
    resolv_sist_1x3(w[r], t[r], ts, x, ip);
    return;
  }
  // S is the sparser row (row 1 on a tie), D the other.
  const std::size_t si = zeros_in(w[1]) > zeros_in(w[0]) ? 1 : 0, di = 1 - si;
  const Vec3<int>& s = w[si];
  const Vec3<int>& d = w[di];
  switch (zeros_in(s)) {
    case 0:
      // Six non-zero coefficients are not solved: the single-equation rule
      // reports the case.
      resolv_sist_1x3(s, t[si], ts, x, ip);
      return;
    case 2: {
      std::size_t j = 0;
      while (s[j] == 0) ++j;
      set_fixed(j, quotient(t[si], s[j]), ts, x, ip);
      std::size_t p = 0, q = 0;
      others(j, p, q);
      const float r = static_cast<float>(static_cast<double>(t[di]) - d[j] * static_cast<double>(ts[j]));
      rule_1x2_on(d[p], d[q], r, p, q, ts, x, ip);
      return;
    }
    default: {
      std::size_t k = 0;
      while (s[k] != 0) ++k;
      if (zeros_in(d) == 0) {
        solve_2x3_shared_pattern(s, t[si], d, t[di], k, ts, x, ip);
      } else {
        std::size_t m = 0;
        while (d[m] != 0) ++m;
        solve_2x3_crossed_pattern(s, t[si], d, t[di], k, m, ts, x, ip);
      }
      return;
    }
  }
}

// True when two non-zero rows are proportional (all 2x2 minors vanish).
bool proportional(const Vec3<int>& a, const Vec3<int>& b) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = i + 1; j < 3; ++j)
      if (static_cast<long long>(a[i]) * b[j] != static_cast<long long>(a[j]) * b[i]) return false;
  return true;
}

void solve_3x3_singular(const Mat3<int>& w, const Vec3<float>& t, Vec3<float>& ts, Vec3<float>& x, Vec3<int>& ip) {
  int zero_rows = 0;
  for (const auto& row : w) zero_rows += zero_row(row);
  if (zero_rows == 3) {
    if (std::abs(t[0]) < eps && std::abs(t[1]) < eps && std::abs(t[2]) < eps)
      ip = {1, 2, 3};
    else
      fail("Inconsistent system (3 x 3)");
    return;
  }
  if (zero_rows == 2) {
    std::size_t r = 0;
    while (zero_row(w[r])) ++r;
    resolv_sist_1x3(w[r], t[r], ts, x, ip);
    return;
  }
  if (zero_rows == 1) {
    std::size_t z = 0;
    while (!zero_row(w[z])) ++z;
    std::size_t a = 0, b = 0;
    others(z, a, b);
    resolv_sist_2x3({w[a], w[b]}, {t[a], t[b]}, ts, x, ip);
    return;
  }
  // A row proportional to another is replaced by the one with the smaller
  // coefficients, so that equal rows show the system's rank.
  Mat3<int> wr = w;
  Vec3<float> tr = t;
  const std::size_t pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pair : pairs) {
    const std::size_t i = pair[0], j = pair[1];
    if (!proportional(wr[i], wr[j])) continue;
    std::size_t k = 0;
    while (wr[i][k] == 0) ++k;
    if (std::abs(wr[i][k]) > std::abs(wr[j][k])) {
      wr[i] = wr[j];
      tr[i] = tr[j];
    } else {
      wr[j] = wr[i];
      tr[j] = tr[i];
    }
  }
  if (wr[0] == wr[1] && wr[1] == wr[2])
    resolv_sist_1x3(wr[0], tr[0], ts, x, ip);
  else if (wr[0] == wr[1])
    resolv_sist_2x3({wr[1], wr[2]}, {tr[1], tr[2]}, ts, x, ip);
  else
    resolv_sist_2x3({wr[0], wr[1]}, {tr[0], tr[1]}, ts, x, ip);
}

}  // namespace

void resolv_sist_1x2(const IntRow2& w, float t, std::array<float, 2>& ts, std::array<float, 2>& x,
                     std::array<int, 2>& ip) {
  start(ts, x, ip);
  rule_1x2(w[0], w[1], t, ts, x, ip);
}

void resolv_sist_1x3(const Vec3<int>& w, float t, Vec3<float>& ts, Vec3<float>& x, Vec3<int>& ip) {
  start(ts, x, ip);
  solve_1x3(w, t, ts, x, ip);
}

void resolv_sist_2x2(const IntRows2x2& w, const std::array<float, 2>& t, std::array<float, 2>& ts,
                     std::array<float, 2>& x, std::array<int, 2>& ip) {
  start(ts, x, ip);
  solve_2x2(w, t, ts, x, ip);
  // The reduction may have set an equation aside: it must hold as well.
  if (!math3d_error && !satisfies_all(w, t, ts, x, ip)) fail("Inconsistent solution (2x2)");
}

void resolv_sist_2x3(const IntRows2x3& w, const std::array<float, 2>& t, Vec3<float>& ts, Vec3<float>& x,
                     Vec3<int>& ip) {
  start(ts, x, ip);
  solve_2x3(w, t, ts, x, ip);
  if (!math3d_error && !satisfies_all(w, t, ts, x, ip)) fail("Inconsistent solution in (2x3)");
}

void resolv_sist_3x3(const Mat3<int>& w, const Vec3<float>& t, Vec3<float>& ts, Vec3<float>& x, Vec3<int>& ip) {
  start(ts, x, ip);
  const int det = determ_a_i(w);
  if (det != 0) {
    // Cramer's rule on real copies.
    for (std::size_t k = 0; k < 3; ++k) {
      Mat3<float> m{};
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) m[i][j] = j == k ? t[i] : static_cast<float>(w[i][j]);
      ts[k] = determ_a_r(m) / static_cast<float>(det);
    }
    x = {0.0f, 0.0f, 0.0f};
    ip = {0, 0, 0};
    return;
  }
  solve_3x3_singular(w, t, ts, x, ip);
  // Equations dropped on the way (zero rows, duplicates, a dependent third
  // row) must hold for the answer as well.
  if (!math3d_error && !satisfies_all(w, t, ts, x, ip)) fail("Inconsistent system (3 x 3)");
}

}  // namespace tlvr::math_3d
