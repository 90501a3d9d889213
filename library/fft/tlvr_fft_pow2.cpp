// Split-radix transform of power-of-two vectors, and the convolution of two
// sampled functions through it.
#include <algorithm>  // min
#include <array>
#include <cmath>      // sin, cos
#include <cstddef>
#include <utility>    // swap

#include "tlvr_fft.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::fft {

namespace {

constexpr int max_exponent = 20;

// m with n = 2^m and 1 <= m <= 20, or 0 when n is no such power.
int power_of_two_exponent(std::ptrdiff_t n) {
  for (int m = 1; m <= max_exponent; ++m)
    if (n == (std::ptrdiff_t{1} << m)) return m;
  return 0;
}

bool is_inverse_mode(std::string_view mode) { return text::blank_padded_equal(mode, "INV"); }

// Transforms n = 2^m points held as real parts X(1..n) and imaginary parts
// Y(1..n): split-radix decimation in frequency, length-two butterflies,
// then bit reversal.
void split_radix(std::vector<float>& re, std::vector<float>& im, int m, bool inverse) {
  const int n = 1 << m;
  const auto X = [&](int i) -> float& { return re[zero_based(i)]; };
  const auto Y = [&](int i) -> float& { return im[zero_based(i)]; };
  const float two_pi = 2.0f * math_general::pi_v<float>;

  if (inverse)
    for (int i = 1; i <= n; ++i) Y(i) = -Y(i);

  // Within a stage the butterflies of every j start at the same block
  // offsets; taking the j in runs over all blocks keeps the accesses
  // contiguous. Each j keeps its rotation factors, evaluated once.
  constexpr int run = 128;
  std::array<float, run> cc1{}, ss1{}, cc3{}, ss3{};
  for (int k = 1; k <= m - 1; ++k) {
    const int span = n >> (k - 1);
    const int quarter = span / 4;
    const float e = two_pi / static_cast<float>(span);
    float a = 0.0f;
    for (int first = 1; first <= quarter; first += run) {
      const int last = std::min(quarter, first + run - 1);
      for (int j = first; j <= last; ++j) {
        const std::size_t c = static_cast<std::size_t>(j - first);
        cc1[c] = std::cos(a);
        ss1[c] = std::sin(a);
        const float a3 = a * 3.0f;
        cc3[c] = std::cos(a3);
        ss3[c] = std::sin(a3);
        a = static_cast<float>(j) * e;
      }
      int block = 0;  // the butterfly of j starts at block + j
      int id = 2 * span;
      do {
        for (int b = block; b + first <= n - 1; b += id) {
          for (int j = first; j <= last; ++j) {
            const std::size_t c = static_cast<std::size_t>(j - first);
            const int i0 = b + j;
            const int i1 = i0 + quarter;
            const int i2 = i1 + quarter;
            const int i3 = i2 + quarter;
            float r1 = X(i0) - X(i2);
            X(i0) = X(i0) + X(i2);
            float r2 = X(i1) - X(i3);
            X(i1) = X(i1) + X(i3);
            const float s1 = Y(i0) - Y(i2);
            Y(i0) = Y(i0) + Y(i2);
            float s2 = Y(i1) - Y(i3);
            Y(i1) = Y(i1) + Y(i3);
            const float s3 = r1 - s2;
            r1 = r1 + s2;
            s2 = r2 - s1;
            r2 = r2 + s1;
            X(i2) = r1 * cc1[c] - s2 * ss1[c];
            Y(i2) = -s2 * cc1[c] - r1 * ss1[c];
            X(i3) = s3 * cc3[c] + r2 * ss3[c];
            Y(i3) = r2 * cc3[c] - s3 * ss3[c];
          }
        }
        block = 2 * id - span;
        id = 4 * id;
      } while (block + first < n);
    }
  }

  int is = 1;
  int id = 4;
  do {
    for (int i0 = is; i0 <= n; i0 += id) {
      const int i1 = i0 + 1;
      const float r1 = X(i0);
      X(i0) = r1 + X(i1);
      X(i1) = r1 - X(i1);
      const float s1 = Y(i0);
      Y(i0) = s1 + Y(i1);
      Y(i1) = s1 - Y(i1);
    }
    is = 2 * id - 1;
    id = 4 * id;
  } while (is < n);

  int j = 1;
  for (int i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(X(i), X(j));
      std::swap(Y(i), Y(j));
    }
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }

  if (inverse) {
    const float fn = static_cast<float>(n);
    for (int i = 1; i <= n; ++i) {
      X(i) = X(i) / fn;
      Y(i) = Y(i) / (-fn);
    }
  }
}

// The transform of x written into out (which may be x itself).
void transform_pow2(const Const_Complex_View<1>& x, int m, bool inverse, const Complex_View<1>& out) {
  const std::size_t n = static_cast<std::size_t>(x.extent[0]);
  std::vector<float> re(n), im(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Complex z = x(i);
    re[i] = z.real();
    im[i] = z.imag();
  }
  split_radix(re, im, m, inverse);
  for (std::size_t i = 0; i < n; ++i) out(i) = Complex(re[i], im[i]);
}

// Forward transforms of F and G, their product, and its inverse transform.
std::vector<Complex> convolved_samples(std::vector<Complex> f, std::vector<Complex> g) {
  Fft_Pow2(f);
  Fft_Pow2(g);
  std::vector<Complex> h(f.size());
  for (std::size_t k = 0; k < h.size(); ++k) {
    const Complex a = f[k], b = g[k];
    h[k] = Complex(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
  }
  Fft_Pow2(h, "INV");
  return h;
}

// Samples f rotated by half the grid, so that the sample at the grid
// centre stands at index 0, and g in grid order; f before g at each point.
void sample_pair(const detail::Sampled_Function& f, const detail::Sampled_Function& g, int n, float x_min,
                 float step, std::vector<Complex>& fs, std::vector<Complex>& gs, std::vector<float>* abscissae) {
  fs.assign(static_cast<std::size_t>(n), Complex{});
  gs.assign(static_cast<std::size_t>(n), Complex{});
  for (int s = 0; s < n; ++s) {
    const float x = static_cast<float>(s) * step + x_min;
    fs[static_cast<std::size_t>((s + n / 2) % n)] = Complex(f(x), 0.0f);
    gs[static_cast<std::size_t>(s)] = Complex(g(x), 0.0f);
    if (abscissae) (*abscissae)[static_cast<std::size_t>(s)] = x;
  }
}

}  // namespace

bool Fft_Pow2(Complex_View<1> x, std::string_view mode, int* error_flag) {
  const int m = power_of_two_exponent(x.extent[0]);
  if (error_flag) *error_flag = m == 0 ? 1 : 0;
  if (m == 0) return false;
  transform_pow2(x, m, is_inverse_mode(mode), x);
  return true;
}

std::vector<Complex> Fft_Pow2_Copy(Const_Complex_View<1> x, std::string_view mode) {
  const int m = power_of_two_exponent(x.extent[0]);
  if (m == 0) return {};
  std::vector<Complex> result(static_cast<std::size_t>(x.extent[0]));
  transform_pow2(x, m, is_inverse_mode(mode), result);
  return result;
}

namespace detail {

std::vector<float> convolve_on_grid(const Sampled_Function& f, const Sampled_Function& g, const Sampling_Grid& grid) {
  const int n = grid.n;
  std::vector<float> result(static_cast<std::size_t>(n > 0 ? n : 0), 0.0f);
  if (power_of_two_exponent(n) == 0) return result;

  const float step = (grid.x_max - grid.x_min) / static_cast<float>(n - 1);
  std::vector<Complex> fs, gs;
  sample_pair(f, g, n, grid.x_min, step, fs, gs, nullptr);
  const std::vector<Complex> h = convolved_samples(std::move(fs), std::move(gs));

  // Means of neighbouring samples: the rotation of f leaves the product half
  // a step off the grid.
  const auto r = [&](int i) -> float& { return result[zero_based(i)]; };
  r(1) = h[0].real();
  for (int i = 2; i <= n; ++i) r(i) = (h[zero_based(i)].real() + h[zero_based(i - 1)].real()) * 0.5f;

  float sum = 0.0f;
  for (float v : result) sum += v;
  const float area = step * sum;
  if (area != 0.0f)
    for (float& v : result) v = v / area;
  return result;
}

std::vector<float> convolve_on_window(const Sampled_Function& f, float half_width, const Sampled_Function& g, int n) {
  int m = 1 << max_exponent;
  for (int k = 1; k <= max_exponent; ++k) {
    if ((1 << k) >= n) {
      m = 1 << k;
      break;
    }
  }
  const float w = half_width;
  const float x_min = -w;
  const float step = 2.0f * w / static_cast<float>(m - 1);
  std::vector<float> abscissae(static_cast<std::size_t>(m));
  std::vector<float> result(static_cast<std::size_t>(n), 0.0f);

  std::vector<Complex> fs, gs;
  sample_pair(f, g, m, x_min, step, fs, gs, &abscissae);
  const std::vector<Complex> h = convolved_samples(std::move(fs), std::move(gs));

  std::vector<Complex> means(static_cast<std::size_t>(m));
  const auto D = [&](int i) -> Complex& { return means[zero_based(i)]; };
  const auto H = [&](int i) -> const Complex& { return h[zero_based(i)]; };
  const auto X = [&](int i) { return abscissae[zero_based(i)]; };
  D(1) = H(1);
  for (int i = 2; i <= m; ++i) D(i) = (H(i - 1) + H(i)) * 0.5f;

  float sum = 0.0f;
  for (int i = 1; i <= m; ++i) sum += D(i).real();
  const float area = step * sum;
  if (area != 0.0f)
    for (Complex& d : means) d = Complex(d.real() / area, d.imag() / area);

  const auto r = [&](int i) -> float& { return result[zero_based(i)]; };
  if (n == m) {
    for (int i = 1; i <= n; ++i) r(i) = D(i).real();
    return result;
  }
  r(n) = D(m).real();
  const float h_out = n > 1 ? 2.0f * w / static_cast<float>(n - 1) : 0.0f;
  int j = 1;
  for (int i = 1; i <= n - 1; ++i) {
    const float x = -w + static_cast<float>(i - 1) * h_out;
    while (j < m - 1 && x > X(j + 1)) ++j;
    // A point on a sample takes its value as it stands, so that a window of
    // zero width (all samples at one abscissa) gives no 0/0.
    r(i) = x == X(j) ? D(j).real() : D(j).real() + (x - X(j)) * (D(j + 1).real() - D(j).real()) / step;
  }
  return result;
}

}  // namespace detail

}  // namespace tlvr::fft
