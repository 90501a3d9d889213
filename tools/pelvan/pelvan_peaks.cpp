// Peaks given as positions, widths and multiplicities summed on pelvan's
// G(r) grid, and the transform of a measured structure function into the
// observed G(r).
#include <algorithm>  // min, max
#include <cmath>      // sin, cos, exp
#include <numbers>
#include <vector>

#include "pelvan.h"
#include "pelvan_internal.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace pelvan {

namespace fio = tlvr::fortran_io;
using tlvr::at1;

namespace {

// Half-width of the window of a peak, in FWHM.
constexpr float window_fwhm = 5.0f;

// 3 (sin X - X cos X) / X^3, 1 at X = 0 (its limit).
float modification_factor(float x) {
  if (x == 0.0f) return 1.0f;
  return 3.0f / (x * x * x) * (std::sin(x) - std::cos(x) * x);
}

// The checks both forms of the transform make of their data; false, with a
// message on the console, when it cannot be transformed.
bool transformable(const Data_Table& data) {
  if (data.size() < 2) {
    fio::write_record(console_unit, " => The data to transform need at least two rows of Q and S(Q)");
    return false;
  }
  for (const auto& row : data)
    if (row.size() < 2) {
      fio::write_record(console_unit, " => The data to transform need at least two columns, Q and S(Q)");
      return false;
    }
  const auto& job = Pdf_Job_Settings;
  if (job.use_modification && job.modification[1] == 0.0f) {
    fio::write_record(console_unit, " => The width of the modification function is zero");
    return false;
  }
  return true;
}

// The modification length D(r) at every point of the grid.
std::vector<float> modification_lengths(float q_last) {
  const auto& job = Pdf_Job_Settings;
  const auto [a, s, r0] = job.modification;
  const double length = 6.283185307179586 / static_cast<double>(q_last);
  std::vector<float> d;
  for (const float r : PDF_Pattern.x)
    d.push_back(static_cast<float>(
        static_cast<double>(1.0f - a * std::exp(-2.7725887f * (r - r0) * (r - r0) / s)) * length));
  return d;
}

}  // namespace

void Calculate_All_Gaussians(const Data_Table& positions, const Data_Table& widths,
                             std::span<const float> kind_weights, const std::vector<std::vector<int>>& multiplicities,
                             std::span<const int> counts) {
  auto& p = PDF_Pattern;
  const bool timed = Pdf_Job_Settings.debug;
  const float start = timed ? cpu_seconds() : 0.0f;
  const int n = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.ycalc.size())));
  const std::size_t kinds = std::min({positions.size(), widths.size(), kind_weights.size(), multiplicities.size(),
                                      counts.size()});
  for (std::size_t k = 0; k < kinds && n >= 1; ++k) {
    const std::size_t peaks = std::min({static_cast<std::size_t>(std::max(counts[k], 0)), positions[k].size(),
                                        widths[k].size(), multiplicities[k].size()});
    for (std::size_t i = 0; i < peaks; ++i) {
      const float r = positions[k][i], h = widths[k][i];
      if (!(h > 0.0f)) continue;  // a peak needs a width
      const float w = static_cast<float>(multiplicities[k][i]) * kind_weights[k];
      const int j1 = std::max(tlvr::math_general::locate_r(p.x, n, r - window_fwhm * h), 1);
      const int j2 = std::min(tlvr::math_general::locate_r(p.x, n, r + window_fwhm * h), n);
      if (j2 < j1) continue;
      std::vector<float> offsets;
      for (int q = j1; q <= j2; ++q) offsets.push_back(at1(p.x, q) - r);
      const std::vector<float> g = Gaussian_Values(offsets, h);
      for (int q = j1; q <= j2; ++q) at1(p.ycalc, q) += w * at1(g, q - j1 + 1);
    }
  }
  if (timed) {
    const float elapsed = cpu_seconds() - start;
    float factor = 1.0f;
    std::string unit;
    Cpu_Time_Units(elapsed, factor, unit);
    fio::write_list(console_unit, " => CPU-time used to calculate all gaussians: ", elapsed * factor, unit);
  }
}

void Gaussian_Profile(std::span<const float> offsets, float fwhm, std::vector<float>& values) {
  values = Gaussian_Values(offsets, fwhm);
}

Data_Table Outer_Product(std::span<const float> u, std::span<const float> v) {
  Data_Table p(u.size(), std::vector<float>(v.size()));
  for (std::size_t j = 0; j < v.size(); ++j)
    for (std::size_t i = 0; i < u.size(); ++i) p[i][j] = u[i] * v[j];
  return p;
}

namespace {

// Q and A_i = (Q_i dQ) y_i of the rows of the data, dQ the first step.
struct Transform_Inputs {
  std::vector<float> q, a;
};

Transform_Inputs inputs_of(const Data_Table& data) {
  Transform_Inputs in;
  const float dq = data[1][0] - data[0][0];
  for (const auto& row : data) {
    in.q.push_back(row[0]);
    in.a.push_back((row[0] * dq) * row[1]);
  }
  return in;
}

float two_over_pi(float t) { return static_cast<float>(2.0 * static_cast<double>(t) / 3.141592653589793); }

// The transform by one of its two forms, between the two messages.
template <class Sum>
void transform(const Data_Table& data, Sum sum) {
  const float start = cpu_seconds();
  fio::write_record(console_unit, " => Fourier transforming the data... please be patient!");
  if (transformable(data)) sum(inputs_of(data), std::min(PDF_Pattern.x.size(), PDF_Pattern.yobs.size()));
  write_cpu_line(" => CPU-time used to calculate FT: ", cpu_seconds() - start);
}

}  // namespace

void Fourier_Transform_Data(const Data_Table& data) {
  transform(data, [](const Transform_Inputs& in, std::size_t n) {
    auto& p = PDF_Pattern;
    const bool modified = Pdf_Job_Settings.use_modification;
    const Data_Table x = modified ? Outer_Product(in.q, modification_lengths(in.q.back())) : Data_Table{};
    const Data_Table qr = Outer_Product(in.q, std::span<const float>(p.x).first(n));
    for (std::size_t j = 0; j < n; ++j) {
      float t = 0.0f;
      for (std::size_t i = 0; i < in.q.size(); ++i)
        t += in.a[i] * (std::sin(qr[i][j]) * (modified ? modification_factor(x[i][j]) : 1.0f));
      p.yobs[j] = two_over_pi(t);
    }
  });
}

void Fourier_Transform_Data_Mat(const Data_Table& data) {
  transform(data, [](const Transform_Inputs& in, std::size_t n) {
    auto& p = PDF_Pattern;
    // S = sin(q r) M as a whole matrix, then the row A S.
    Data_Table s = Outer_Product(in.q, std::span<const float>(p.x).first(n));
    const Data_Table x = Pdf_Job_Settings.use_modification ? Outer_Product(in.q, modification_lengths(in.q.back()))
                                                           : Data_Table{};
    for (std::size_t i = 0; i < s.size(); ++i)
      for (std::size_t j = 0; j < n; ++j) s[i][j] = std::sin(s[i][j]) * (x.empty() ? 1.0f : modification_factor(x[i][j]));
    std::vector<float> t(n, 0.0f);
    for (std::size_t i = 0; i < s.size(); ++i)
      for (std::size_t j = 0; j < n; ++j) t[j] += in.a[i] * s[i][j];
    for (std::size_t j = 0; j < n; ++j) p.yobs[j] = two_over_pi(t[j]);
  });
}

}  // namespace pelvan
