// The engine's linear algebra and small routines: the complex LU solver with
// its vector operations, the real LU of the existence probabilities (the
// library's decomposition in double precision), products and powers of the
// layer matrices, the limits of the symmetry-test points, output names, the
// 2 pi scaling of the positions, and the output line and name length.
#include <algorithm>  // min, fill
#include <cmath>      // sin, sqrt, isfinite, llround, trunc
#include <string>
#include <utility>    // swap
#include <vector>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // lu_decomp, lu_backsub in double precision

namespace tlvr::fendral {

using detail::cabs1;

namespace {

// Element i (from 1) of a vector stepped through with stride inc.
template <class T>
T& element(std::span<T> v, int i, int inc) {
  return v[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(inc)];
}

// Column j from row i on of a column-major matrix, as a vector of stride 1.
template <class T>
std::span<T> column_from(std::span<T> a, int lda, int i, int j) {
  return a.subspan(static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda));
}

// Whether a(1:n, 1:n) of leading dimension lda lies inside the storage.
bool fits(std::size_t size, int n, int lda) {
  return n <= lda && static_cast<std::size_t>(lda) * static_cast<std::size_t>(n - 1) + static_cast<std::size_t>(n) <= size;
}

// A limit of the symmetry-test points: int(x), at most 10.
int capped_limit(double x) { return std::isfinite(x) && x < 10.0 ? static_cast<int>(x) : 10; }

}  // namespace

// ---- Output and names ---------------------------------------------------------------

void engine_print(std::string_view line) { fortran_io::write_record(fortran_io::stdout_unit, line); }

int Name_Length(std::string_view text, int declared_length) {
  const std::size_t declared = static_cast<std::size_t>(std::max(declared_length, 0));
  const std::string_view field = text.substr(0, std::min(text.size(), declared));
  const std::size_t blank = field.find(' ');
  if (blank != std::string_view::npos) return static_cast<int>(blank);
  return static_cast<int>(field.size());
}

std::string Make_Output_Name(std::string_view input_name, int input_length, int out_length,
                             std::string_view extension, int extension_length) {
  const std::string_view input = input_name.substr(0, std::min(input_name.size(), static_cast<std::size_t>(std::max(input_length, 0))));
  std::size_t stem = input.find('.');
  if (stem == std::string_view::npos) stem = input.find(' ');
  if (stem == std::string_view::npos) stem = std::min<std::size_t>(input.size(), 30);
  std::string out(input.substr(0, stem));
  out += '.';
  out += extension.substr(0, static_cast<std::size_t>(Name_Length(extension, extension_length)));
  out.resize(static_cast<std::size_t>(std::max(out_length, 0)), ' ');
  return out;
}

void Scale_Positions_By_Two_Pi(Engine_Data& e) {
  for (Actual_Layer& layer : e.actual_layers)
    for (Layer_Atom& atom : layer.atoms)
      for (int c = 0; c < 3; ++c) atom.position_2pi[c] = atom.position[c] * e.two_pi;
}

long long detail::nearest_integer(double x) {
  constexpr double limit = 9.0e18;
  if (!(x == x)) return 0;
  if (x >= limit) return static_cast<long long>(limit);
  if (x <= -limit) return -static_cast<long long>(limit);
  return std::llround(x);
}

double Fractional_Part(double x) {
  const double shifted = 1.0 + x - std::trunc(x);
  const double f = shifted - std::trunc(shifted);
  return 1.0 - f < 1.0e-5 ? 0.0 : f;
}

// ---- Complex vectors ------------------------------------------------------------------

void Complex_Axpy(int n, Complex z, std::span<const Complex> x, int incx, std::span<Complex> y, int incy) {
  if (n <= 0 || z == Complex{}) return;
  for (int i = 1; i <= n; ++i) element(y, i, incy) += z * element(x, i, incx);
}

Complex Complex_Dot_Conjugate(int n, std::span<const Complex> x, int incx, std::span<const Complex> y, int incy) {
  Complex sum{};
  for (int i = 1; i <= n; ++i) sum += std::conj(element(x, i, incx)) * element(y, i, incy);
  return sum;
}

void Complex_Scale(int n, Complex z, std::span<Complex> x, int incx) {
  for (int i = 1; i <= n; ++i) element(x, i, incx) *= z;
}

int Complex_Max_Index(int n, std::span<const Complex> x, int incx) {
  if (n < 1) return 0;
  int best = 1;
  double size = cabs1(element(x, 1, incx));
  for (int i = 2; i <= n; ++i) {
    const double s = cabs1(element(x, i, incx));
    if (s > size) {
      size = s;
      best = i;
    }
  }
  return best;
}

// ---- Complex LU ------------------------------------------------------------------------

void Complex_LU_Factor(std::span<Complex> a, int lda, int n, std::span<int> ipvt, int& info) {
  info = 0;
  if (n < 1 || !fits(a.size(), n, lda) || ipvt.size() < static_cast<std::size_t>(n)) return;
  auto at = [&](int i, int j) -> Complex& { return column_from(a, lda, i, j)[0]; };
  for (int k = 1; k <= n - 1; ++k) {
    const int l = Complex_Max_Index(n - k + 1, column_from(a, lda, k, k), 1) + k - 1;
    ipvt[static_cast<std::size_t>(k - 1)] = l;
    if (cabs1(at(l, k)) == 0.0) {
      info = k;
      continue;
    }
    if (l != k) std::swap(at(l, k), at(k, k));
    // The multipliers below the pivot, then the update of the trailing
    // columns, one column at a time.
    Complex_Scale(n - k, -1.0 / at(k, k), column_from(a, lda, k + 1, k), 1);
    for (int j = k + 1; j <= n; ++j) {
      const Complex t = at(l, j);
      if (l != k) {
        at(l, j) = at(k, j);
        at(k, j) = t;
      }
      Complex_Axpy(n - k, t, column_from(a, lda, k + 1, k), 1, column_from(a, lda, k + 1, j), 1);
    }
  }
  ipvt[static_cast<std::size_t>(n - 1)] = n;
  if (cabs1(at(n, n)) == 0.0) info = n;
}

void Complex_LU_Solve(std::span<const Complex> a, int lda, int n, std::span<const int> ipvt, std::span<Complex> b,
                      int job) {
  if (n < 1 || !fits(a.size(), n, lda) || ipvt.size() < static_cast<std::size_t>(n) ||
      b.size() < static_cast<std::size_t>(n))
    return;
  auto at = [&](int i, int j) { return column_from(a, lda, i, j)[0]; };
  auto x = [&](int i) -> Complex& { return b[static_cast<std::size_t>(i - 1)]; };
  if (job == 0) {
    // L y = b, then U x = y.
    for (int k = 1; k <= n - 1; ++k) {
      const int l = ipvt[static_cast<std::size_t>(k - 1)];
      const Complex t = x(l);
      if (l != k) {
        x(l) = x(k);
        x(k) = t;
      }
      Complex_Axpy(n - k, t, column_from(a, lda, k + 1, k), 1, b.subspan(static_cast<std::size_t>(k)), 1);
    }
    for (int k = n; k >= 1; --k) {
      x(k) = x(k) / at(k, k);
      Complex_Axpy(k - 1, -x(k), column_from(a, lda, 1, k), 1, b, 1);
    }
    return;
  }
  // conj(U)^T y = b, then conj(L)^T x = y.
  for (int k = 1; k <= n; ++k) {
    const Complex t = Complex_Dot_Conjugate(k - 1, column_from(a, lda, 1, k), 1, b, 1);
    x(k) = (x(k) - t) / std::conj(at(k, k));
  }
  for (int k = n - 1; k >= 1; --k) {
    x(k) += Complex_Dot_Conjugate(n - k, column_from(a, lda, k + 1, k), 1, b.subspan(static_cast<std::size_t>(k)), 1);
    const int l = ipvt[static_cast<std::size_t>(k - 1)];
    if (l != k) std::swap(x(l), x(k));
  }
}

// ---- Real LU ------------------------------------------------------------------------------

bool LUDCMP(std::span<double> a, int n, int lda, std::span<int> indx, double& d) {
  d = 1.0;
  if (n <= 0) return true;
  if (n > max_lu_order || !fits(a.size(), n, lda) || indx.size() < static_cast<std::size_t>(n)) {
    engine_print("Matrix too large for LUDCMP");
    return false;
  }
  math_general::Matrix<double> m(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) m(i, j) = column_from(a, lda, i, j)[0];
  // A zero pivot comes back as 1e-20 and a zero row unchanged; neither is
  // an error here, so the singular flag is not looked at.
  bool singular = false;
  std::vector<int> exchanges;
  math_general::lu_decomp(m, d, singular, exchanges);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) column_from(a, lda, i, j)[0] = m(i, j);
  std::copy(exchanges.begin(), exchanges.end(), indx.begin());
  return true;
}

void Lu_Back_Substitute(std::span<const double> a, std::span<double> b, std::span<const int> indx, int n, int lda) {
  if (n <= 0 || !fits(a.size(), n, lda) || b.size() < static_cast<std::size_t>(n)) return;
  math_general::Matrix<double> m(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) m(i, j) = column_from(a, lda, i, j)[0];
  math_general::lu_backsub(m, indx.subspan(0, std::min(indx.size(), static_cast<std::size_t>(n))),
                           b.subspan(0, static_cast<std::size_t>(n)));
}

// ---- Layer matrices ---------------------------------------------------------------------

void Complex_Matrix_Multiply(Complex_Matrix& a, const Complex_Matrix& b, int n) {
  const Complex_Matrix copy = a;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      Complex sum{};
      for (int m = 1; m <= n; ++m) sum += copy(i, m) * b(m, j);
      a(i, j) = sum;
    }
}

void Complex_Matrix_Square(Complex_Matrix& r, const Complex_Matrix& a, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      Complex sum{};
      for (int m = 1; m <= n; ++m) sum += a(i, m) * a(m, j);
      r(i, j) = sum;
    }
}

void Complex_Matrix_Power(Engine_Data& e, Complex_Matrix& r) {
  const int n = e.layer_type_count;
  r = Complex_Matrix{};
  for (int i = 1; i <= n; ++i) r(i, i) = 1.0;
  Complex_Matrix power = e.stacking_matrix;
  Complex_Matrix squared;
  for (int b = 1; b <= e.max_binary_power; ++b) {
    if (e.binary_power_bits[static_cast<std::size_t>(b - 1)] == 1) Complex_Matrix_Multiply(r, power, n);
    if (b < e.max_binary_power) {
      Complex_Matrix_Square(squared, power, n);
      power = squared;
    }
  }
}

// ---- Symmetry-test limits ------------------------------------------------------------------

void Symmetry_Test_Limits(Engine_Data& e) {
  const double q = 2.0 * std::sin(e.symmetry_test_max_2theta / 2.0);
  auto reach = [&](double coefficient) { return q / (e.wavelength * std::sqrt(coefficient)); };
  // int(x) <= 1 means x < 2. A zero angle or wavelength could never reach 2:
  // the halving stops there.
  while ((reach(e.recip_hh) < 2.0 || reach(e.recip_kk) < 2.0) && q > 0.0 && e.wavelength > 0.0)
    e.wavelength /= 2.0;
  e.symmetry_test_h_max = capped_limit(reach(e.recip_hh));
  e.symmetry_test_k_max = capped_limit(reach(e.recip_kk));
  e.symmetry_test_l_max = capped_limit(reach(e.recip_ll));
}

}  // namespace tlvr::fendral
