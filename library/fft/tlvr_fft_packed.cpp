// The power-of-two transform over packed float arrays: interleaved complex
// values and real data packed in place, as the smoothing filters of the
// plotting programs hold them.
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tlvr_fft.h"

namespace tlvr::fft {

void Fft_Interleaved(std::span<float> data, int nn, int isign) {
  if (nn < 2 || nn > (1 << 20) || (nn & (nn - 1)) != 0) return;
  if (data.size() < 2 * static_cast<std::size_t>(nn)) return;
  std::vector<Complex> c(static_cast<std::size_t>(nn));
  // Fft_Pow2's forward kernel is exp(-...); exp(+...) is its conjugate on the
  // conjugated data.
  const bool plus = isign == 1;
  for (std::size_t k = 0; k < c.size(); ++k) {
    const float im = data[2 * k + 1];
    c[k] = {data[2 * k], plus ? -im : im};
  }
  Fft_Pow2(c);
  for (std::size_t k = 0; k < c.size(); ++k) {
    data[2 * k] = c[k].real();
    data[2 * k + 1] = plus ? -c[k].imag() : c[k].imag();
  }
}

void Fft_Real_Packed(std::span<float> data, int n, int isign) {
  if (n < 4 || (n & (n - 1)) != 0 || data.size() < static_cast<std::size_t>(n)) return;
  // d(i): element i counted from 1.
  auto d = [&](int i) -> float& { return data[static_cast<std::size_t>(i - 1)]; };
  const double c1 = 0.5, c2 = isign == 1 ? -0.5 : 0.5;
  double theta = std::numbers::pi / static_cast<double>(n / 2);
  if (isign == 1) Fft_Interleaved(data, n / 2, 1);
  else theta = -theta;
  double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  const int np3 = n + 3;
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = i + i - 1, i2 = i1 + 1, i3 = np3 - i2, i4 = i3 + 1;
    const double h1r = c1 * (d(i1) + d(i3)), h1i = c1 * (d(i2) - d(i4));
    const double h2r = -c2 * (d(i2) + d(i4)), h2i = c2 * (d(i1) - d(i3));
    d(i1) = static_cast<float>(h1r + wr * h2r - wi * h2i);
    d(i2) = static_cast<float>(h1i + wr * h2i + wi * h2r);
    d(i3) = static_cast<float>(h1r - wr * h2r + wi * h2i);
    d(i4) = static_cast<float>(-h1i + wr * h2i + wi * h2r);
    wtemp = wr;
    wr = wtemp * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
  const float h1r = d(1);
  if (isign == 1) {
    d(1) = h1r + d(2);
    d(2) = h1r - d(2);
  } else {
    d(1) = static_cast<float>(c1 * (h1r + d(2)));
    d(2) = static_cast<float>(c1 * (h1r - d(2)));
    Fft_Interleaved(data, n / 2, -1);
  }
}

}  // namespace tlvr::fft
