// The density map of a Fourier job: the coefficients expanded by the
// symmetry of the space group over one half of reciprocal space, placed on
// the grid, transformed by the FFT and scaled with F000, the cell volume and
// the job's scale.
#include <algorithm>  // none_of
#include <cmath>    // cos, sin
#include <complex>
#include <exception>
#include <numbers>  // pi

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_density_maps.h"
#include "tlvr_fft.h"
#include "tlvr_fortran_io.h"

namespace fourier {

namespace fio = tlvr::fortran_io;
namespace dm = tlvr::density_maps;
namespace ru = tlvr::reflections_utilities;
using tlvr::math_3d::Vec3;

namespace {

constexpr int smallest_division = 8;
constexpr int largest_division = 1 << 20;

// The transform takes powers of two from 8 to 2^20 on each axis.
bool transformable(const std::array<int, 3>& grid) {
  for (const int n : grid)
    if (n < smallest_division || n > largest_division || (n & (n - 1)) != 0) return false;
  return true;
}

std::string untransformable_grid_text(const std::array<int, 3>& grid) {
  return fio::fmt("(A,I0,A,I0,A,I0,A)", "The grid ", grid[0], " x ", grid[1], " x ", grid[2],
                  " cannot be transformed: each division must be a power of two from 8 to 1048576");
}

// Whether a reciprocal point lies in the half of reciprocal space where the
// coefficients are placed: l > 0, or l = 0 and h > 0, or h = l = 0 and k >= 0.
bool in_placed_half(const Vec3<int>& h) {
  return h[2] > 0 || (h[2] == 0 && (h[0] > 0 || (h[0] == 0 && h[1] >= 0)));
}

// Storage offset of a reciprocal point on the work grid: each index reduced
// modulo its division (x fastest).
std::size_t grid_offset(const Vec3<int>& h, const std::array<int, 3>& n) {
  std::array<std::size_t, 3> i{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const int r = h[axis] % n[axis];
    i[axis] = static_cast<std::size_t>(r < 0 ? r + n[axis] : r);
  }
  return i[0] + static_cast<std::size_t>(n[0]) * (i[1] + static_cast<std::size_t>(n[1]) * i[2]);
}

}  // namespace

void Calc_Density_FFT() {
  Fourier_Error = false;
  const Fourier_Job_Type& job = Fourier_Job;
  Fourier_Map_Type& map = Fourier_Map;
  const std::array<int, 3>& n = job.grid;
  map.n_used = 0;
  map.grid = n;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    map.map_limits[axis] = {0.0f, 1.0f};
    map.map_step[axis] = 1.0f / static_cast<float>(n[axis]);
  }
  const float volume = job.cell.Dir_Vol;
  Set_Fourier_Coefficients();
  const auto in_the_map = [&](const Hkl_Record_Type& r) {
    return r.Stl >= job.s_min && r.Stl <= job.s_max && r.F_Obs >= job.sigma_cut * r.Sigma_F_Obs;
  };
  // A map of no reflection holds nothing but F000: refused, with the reason.
  const auto listed = reflections.begin();
  if (std::none_of(listed, listed + n_reflections, in_the_map)) {
    if (n_reflections == 0) return fourier_error("No reflection has been read from the file " + job.reflection_file);
    return fourier_error(fio::fmt("(A,I0,A)", "None of the ", n_reflections,
                                  " reflections read lies within the limits of sin(theta)/lambda "
                                  "and above the sigma cut-off: no map is calculated"));
  }
  if (!transformable(n)) return fourier_error(untransformable_grid_text(n));
  if (const std::string refusal = grid_refusal(n); !refusal.empty()) return fourier_error(refusal);

  std::vector<tlvr::fft::Complex> w;
  try {
    map.rho = dm::Density_Map(n[0], n[1], n[2]);
  } catch (const std::exception&) {
    map.rho = dm::Density_Map();
    return fourier_error("Allocating memory for RHO array");
  }
  try {
    w.assign(map.rho.size(), tlvr::fft::Complex());
  } catch (const std::exception&) {
    map.rho = dm::Density_Map();
    return fourier_error("Allocating memory for Re[RHO]");
  }

  // The intensities of a Patterson synthesis are the same at every
  // equivalent: their coefficients take no translation phase.
  const bool patterson = job.synthesis == patterson_fobs || job.synthesis == patterson_fcalc;
  const int n_operators = std::min(job.group.Multiplicity, static_cast<int>(job.group.SymOp.size()));
  for (int i = 0; i < n_reflections; ++i) {
    const Hkl_Record_Type& r = reflections[static_cast<std::size_t>(i)];
    if (!in_the_map(r)) continue;
    ++map.n_used;
    const std::complex<float> c(r.Aux_1 / volume, r.Aux_2 / volume);
    for (int k = 0; k < n_operators; ++k) {
      const auto& op = job.group.SymOp[static_cast<std::size_t>(k)];
      Vec3<int> h = ru::hr_i(r.Hkl, op);
      std::complex<float> coefficient = c;
      if (!patterson) {
        const double theta = -2.0 * std::numbers::pi *
                             (r.Hkl[0] * static_cast<double>(op.Translation[0]) +
                              r.Hkl[1] * static_cast<double>(op.Translation[1]) +
                              r.Hkl[2] * static_cast<double>(op.Translation[2]));
        coefficient *= std::complex<float>(static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)));
      }
      if (!in_placed_half(h)) {
        h = {-h[0], -h[1], -h[2]};
        coefficient = std::conj(coefficient);
      }
      w[grid_offset(h, n)] = coefficient;
    }
  }

  int fft_error = 0;
  tlvr::fft::Fft_3D(tlvr::fft::Complex_View<3>(w.data(), n), -1, fft_error);
  if (fft_error != 0) {
    map.rho = dm::Density_Map();
    return fourier_error(untransformable_grid_text(n));
  }
  // Each coefficient stands in the half space for itself and its Friedel
  // mate (the density is real): the whole sum is twice the real part of
  // the half.
  const float points = static_cast<float>(w.size());
  const float f000_term = map.n_used > 0 ? job.f000 / volume : 0.0f;
  const auto values = map.rho.values();
  for (std::size_t p = 0; p < w.size(); ++p) values[p] = (2.0f * w[p].real() * points + f000_term) * job.scale;
  w = std::vector<tlvr::fft::Complex>();
  dm::Map_Statistics(map.rho, map.rho_max, map.rho_min, map.rho_mean, map.rho_sigma);
}

}  // namespace fourier
