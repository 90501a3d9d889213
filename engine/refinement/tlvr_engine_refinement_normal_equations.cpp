// Solution of the normal equations of a cycle: mirror, diagonal check,
// Cholesky factor, solution and inverse in double precision (LAPACK) for a
// positive definite matrix, Gauss-Jordan inversion in double precision with
// implicit row scaling for any other, covariance and damping of the shifts
// that change sign.
#include <algorithm>  // max, swap
#include <cmath>      // fabs, isfinite
#include <cstddef>
#include <string>
#include <vector>

#include "tlvr_engine_linear_algebra.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

constexpr int listing_unit = 7;
constexpr float smallest_diagonal = 1.0e-30f;
constexpr double smallest_pivot = 1.0e-37;

// The double-precision work of the inversion: the scaled matrix (rows of
// `stride` elements), the right-hand side, the row scales and the row
// permutation. Grown to MaxPARAM once and kept, so that no cycle allocates.
struct Inversion_Work {
  std::vector<double> matrix;
  std::vector<double> rhs;
  std::vector<double> scale;
  std::vector<int> permutation;
  std::vector<float> row_sums;
  std::vector<double> row_sums_double;
  std::size_t stride = 0;
  void reserve(int order) {
    const std::size_t n = static_cast<std::size_t>(std::max({order, Dimension_Limits.MaxPARAM, 1}));
    if (n <= stride) return;
    matrix.assign(n * n, 0.0);
    rhs.assign(n, 0.0);
    scale.assign(n, 0.0);
    permutation.assign(n, 0);
    row_sums.assign(n, 0.0f);
    row_sums_double.assign(n, 0.0);
    stride = n;
  }
};
Inversion_Work work = Data_Record(work);

// A column-major single-precision matrix with leading dimension ld: element
// (r, c), both from 0, at r + c ld.
struct Float_Matrix {
  float* data;
  std::size_t ld;
  float& operator()(std::size_t r, std::size_t c) const { return data[r + c * ld]; }
};

// f(k) for k = 0 .. n - 1, four at a time (so that the compiler keeps them
// in one vector) and then the rest: each entry is done the same either way.
template <class F>
void for_each_entry(std::size_t n, F&& f) {
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4)
    for (std::size_t j = 0; j < 4; ++j) f(k + j);
  for (; k < n; ++k) f(k);
}

std::string parameter_name(int m) {
  const Engine_Array<std::string, 1>& names = Parameter_Vector.NAMPAR;
  if (!names.allocated() || !names.contains({m})) return {};
  return std::string(text::trimmed(names(m)));
}

// The parameters whose columns make the matrix A of order n singular at the
// pivot of column k (from 0): k itself and the earlier pivot columns that combine
// into it. After the elimination of the columns before k, row perm[j] of
// the work holds in column k the coefficient c_j of pivot column j in that
// combination; a column counts when c_j times its largest element is more
// than a millionth of the largest element of column k. Numbers from 1.
std::vector<int> dependent_parameters(Float_Matrix A, std::size_t n, const double* W, std::size_t s, const int* perm,
                                      std::size_t k) {
  const auto largest_of_column = [&](std::size_t c) {
    double largest = 0.0;
    for (std::size_t r = 0; r < n; ++r) largest = std::max(largest, std::fabs(static_cast<double>(A(r, c))));
    return largest;
  };
  const double reach = largest_of_column(k);
  std::vector<int> numbers;
  for (std::size_t j = 0; j < k; ++j) {
    const double c = W[static_cast<std::size_t>(perm[j]) * s + k];
    if (std::fabs(c) * largest_of_column(j) > 1.0e-6 * reach) numbers.push_back(static_cast<int>(j) + 1);
  }
  numbers.push_back(static_cast<int>(k) + 1);
  return numbers;
}

// The parameters of a singular matrix, named as the message of a single
// parameter names it: " no.:    5 ->SL_asym_ph1_pat1, no.:    6 ->...".
std::string named_parameters(const std::vector<int>& numbers) {
  constexpr std::size_t shown = 12;
  std::string text;
  for (std::size_t i = 0; i < numbers.size() && i < shown; ++i)
    text += (i == 0 ? "" : ",") + fio::fmt("(A,I5,A)", " no.:", numbers[i], " ->") + parameter_name(numbers[i]);
  if (numbers.size() > shown) text += ", ... (" + std::to_string(numbers.size()) + " in all)";
  return text;
}

void report_vanishing_pivot(const std::vector<int>& dependent) {
  const std::string names = " ==> The rows of these parameters depend on one another:" + named_parameters(dependent);
  fio::write_record(listing_unit, " ==> Singular matrix!!, fix some parameters!");
  fio::write_record(listing_unit, names);
  Write_Screen_Line(" Singular matrix!!, fix some parameters!");
  Write_Screen_Line(names);
  Stop_Warning_Box(" Singular Matrix!! ", 1);
}

// The largest row sum of |A| of the leading block of order n, the sums in
// Sum precision (float, or double for the matrix's norm). The matrix is
// walked down its columns, each row's sum taken over the columns in order.
template <class Sum>
float row_sum_norm_in(Float_Matrix A, std::size_t n, std::vector<Sum>& row_sums) {
  work.reserve(static_cast<int>(n));
  Sum* sums = row_sums.data();
  std::fill(sums, sums + n, Sum{0});
  for (std::size_t c = 0; c < n; ++c) {
    const float* __restrict column = &A(0, c);
    Sum* __restrict to = sums;
    for_each_entry(n, [&](std::size_t r) { to[r] += std::fabs(static_cast<Sum>(column[r])); });
  }
  float norm = 0.0f;
  for (std::size_t r = 0; r < n; ++r) norm = std::max(norm, static_cast<float>(sums[r]));
  return norm;
}
float row_sum_norm(Float_Matrix A, std::size_t n) { return row_sum_norm_in(A, n, work.row_sums); }
float row_sum_norm_double(Float_Matrix A, std::size_t n) { return row_sum_norm_in(A, n, work.row_sums_double); }

// The lower triangle of the leading block of order n made the mirror of the
// upper one, in tiles so that both triangles are read and written along
// their columns.
void mirror_upper(Float_Matrix A, std::size_t n) {
  constexpr std::size_t tile = 32;
  for (std::size_t c0 = 0; c0 < n; c0 += tile)
    for (std::size_t r0 = c0; r0 < n; r0 += tile) {
      const std::size_t c1 = std::min(c0 + tile, n), r1 = std::min(r0 + tile, n);
      for (std::size_t c = c0; c < c1; ++c)
        for (std::size_t r = std::max(r0, c + 1); r < r1; ++r) A(r, c) = A(c, r);
    }
}

// Inverts the leading block of order n >= 2 of A in place and replaces b by
// the solution; the condition estimate on return. A vanishing pivot stops the
// program.
void gauss_jordan(Float_Matrix A, float* b, std::size_t n, float& condition) {
  work.reserve(static_cast<int>(n));
  const std::size_t s = work.stride;
  double* W = work.matrix.data();
  double* x = work.rhs.data();
  double* scale = work.scale.data();
  int* perm = work.permutation.data();

  const float norm = row_sum_norm_double(A, n);
  for (std::size_t r = 0; r < n; ++r) {
    double largest = 0.0;
    for (std::size_t c = 0; c < n; ++c) largest = std::max(largest, std::fabs(static_cast<double>(A(r, c))));
    // A row of zeros stays as it is and fails at its pivot.
    const double f = largest > 0.0 ? 1.0 / largest : 1.0;
    scale[r] = largest > 0.0 ? largest : 1.0;
    double* row = W + r * s;
    for (std::size_t c = 0; c < n; ++c) row[c] = static_cast<double>(A(r, c)) * f;
    x[r] = static_cast<double>(b[r]) * f;
    perm[r] = static_cast<int>(r);
  }

  for (std::size_t k = 0; k < n; ++k) {
    std::size_t best = k;
    double largest = std::fabs(W[static_cast<std::size_t>(perm[k]) * s + k]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const double v = std::fabs(W[static_cast<std::size_t>(perm[i]) * s + k]);
      if (v > largest) {
        largest = v;
        best = i;
      }
    }
    std::swap(perm[k], perm[best]);
    if (!(largest >= smallest_pivot)) report_vanishing_pivot(dependent_parameters(A, n, W, s, perm, k));
    const std::size_t r = static_cast<std::size_t>(perm[k]);
    double* R = W + r * s;
    const double inverse = 1.0 / R[k];
    for (std::size_t c = 0; c < n; ++c) R[c] *= inverse;
    R[k] = inverse;
    x[r] *= inverse;
    for (std::size_t q = 0; q < n; ++q) {
      if (q == r) continue;
      double* Q = W + q * s;
      const double u = Q[k];
      if (u == 0.0) continue;
      x[q] -= u * x[r];
      for (std::size_t c = 0; c < n; ++c) Q[c] -= u * R[c];
      Q[k] = -u * inverse;
    }
  }

  // Row perm[k] of the work holds row k of the inverse of the scaled matrix
  // with its columns permuted; column j of that inverse divided by the scale
  // of row j is column j of A^-1.
  for (std::size_t k = 0; k < n; ++k) {
    const double* row = W + static_cast<std::size_t>(perm[k]) * s;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t c = static_cast<std::size_t>(perm[j]);
      A(k, c) = static_cast<float>(row[j] / scale[c]);
    }
    b[k] = static_cast<float>(x[perm[k]]);
  }
  condition = norm * row_sum_norm(A, n);
}

// A positive definite A (both triangles) of order n >= 2 inverted in place
// and b replaced by the solution, with the condition estimate, by Cholesky;
// false, and nothing changed, for a matrix that is not positive definite.
bool cholesky(Float_Matrix A, float* b, std::size_t n, float& condition) {
  work.reserve(static_cast<int>(n));
  double* W = work.matrix.data();
  double* x = work.rhs.data();
  for (std::size_t c = 0; c < n; ++c) {
    double* __restrict to = W + c * n;
    const float* __restrict from = &A(0, c);
    for_each_entry(c + 1, [&](std::size_t r) { to[r] = static_cast<double>(from[r]); });
    x[c] = static_cast<double>(b[c]);
  }
  if (!Cholesky_Solve_And_Invert(static_cast<int>(n), W, x)) return false;
  // A matrix with a value that is not a number goes the other way, which
  // reports it at its pivot.
  for (std::size_t k = 0; k < n; ++k)
    if (!std::isfinite(x[k]) || !std::isfinite(W[k + k * n])) return false;
  const float norm = row_sum_norm_double(A, n);
  for (std::size_t c = 0; c < n; ++c) {
    float* __restrict to = &A(0, c);
    const double* __restrict from = W + c * n;
    for_each_entry(c + 1, [&](std::size_t r) { to[r] = static_cast<float>(from[r]); });
  }
  mirror_upper(A, n);
  for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<float>(x[k]);
  condition = norm * row_sum_norm(A, n);
  return true;
}

// Order 1 or more; the matrix and vector as the engine keeps them. A
// symmetric matrix is tried by Cholesky first.
void invert(Engine_Array<float, 2>& matrix, Engine_Array<float, 1>& vector, int order, float& condition,
            bool symmetric) {
  const Float_Matrix A{matrix.elements().data(), static_cast<std::size_t>(matrix.extent(0))};
  float* b = vector.elements().data();
  if (order == 1) {
    const float a = A(0, 0);
    A(0, 0) = 1.0f / a;
    b[0] = b[0] / a;
    condition = 1.0f;
    return;
  }
  if (symmetric && cholesky(A, b, static_cast<std::size_t>(order), condition)) return;
  gauss_jordan(A, b, static_cast<std::size_t>(order), condition);
}

}  // namespace

Normal_Solution Solve_Normal_Equations(int P, float chi2, std::span<float> previous_shift) {
  if (P < 1) return Normal_Solution::solved;
  Engine_Array<float, 2>& rjac = Parameter_Vector.RJAC;
  Engine_Array<float, 1>& vx = Parameter_Vector.VX;
  const Float_Matrix A{rjac.elements().data(), static_cast<std::size_t>(rjac.extent(0))};
  const std::size_t n = static_cast<std::size_t>(P);
  mirror_upper(A, n);
  for (std::size_t m = 0; m < n; ++m) {
    if (A(m, m) < smallest_diagonal) {
      const int number = static_cast<int>(m) + 1;
      const std::string name = parameter_name(number);
      fio::write_record(listing_unit,
                        fio::fmt("(A,I5,A,A)", " ==> Singular matrix!!, problem with parameter no.:", number, " ->", name));
      Write_Message_Value(" ==> Singular matrix!!, problem with " + name + " no.:", number, 0.0f, 1);
      Stop_Warning_Box(" Singular Matrix!! ", 0);
      return Normal_Solution::singular_diagonal;
    }
  }
  invert(rjac, vx, P, Refinement_Control.Condition_Estimate, true);
  const float factor = std::max(chi2, 1.0f);
  for (std::size_t c = 0; c < n; ++c) {
    float* __restrict column = &A(0, c);
    for_each_entry(n, [&](std::size_t r) { column[r] *= factor; });
  }
  float* shift = vx.elements().data();
  for (std::size_t i = 0; i < n && i < previous_shift.size(); ++i) {
    const float s = shift[i];
    float& q = previous_shift[i];
    const bool same_sign = (s < 0.0f) == (q < 0.0f);
    if (q == 0.0f || same_sign || std::fabs(s) < 0.75f * std::fabs(q))
      q = s;
    else
      shift[i] = 0.5f * s;
  }
  return Normal_Solution::solved;
}

void Invert_Normal_Matrix(Engine_Array<float, 2>& matrix, Engine_Array<float, 1>& vector, int order,
                          float& condition) {
  if (order < 1) {
    condition = 0.0f;
    return;
  }
  invert(matrix, vector, order, condition, false);
}

}  // namespace tlvr::engine
