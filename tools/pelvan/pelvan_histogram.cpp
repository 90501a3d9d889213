// G(r) of pelvan: the pair search over the central atoms, the cell atoms and
// the lattice translations, one Gaussian per pair, the normalisation, the
// damping and the termination at Qmax; the pair keys and the histogram of
// the distances of each kind.
#include <algorithm>  // max, min
#include <cmath>      // sqrt, exp, lround, ceil
#include <cstdint>
#include <string_view>
#include <numbers>
#include <vector>

#include "pelvan.h"
#include "pelvan_internal.h"
#include "tlvr_fft.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace pelvan {

namespace fio = tlvr::fortran_io;
using tlvr::at1;
using tlvr::text::trimmed;

namespace {

// The normalised Gaussian: 2 sqrt(ln 2 / pi) and 4 ln 2 in single precision.
constexpr float gaussian_height = 0.93943727f;
constexpr float gaussian_exponent = 2.7725887f;
// FWHM over standard deviation, and the half-width of a peak's window in FWHM.
constexpr float fwhm_of_sigma = 2.35482f;
constexpr float window_fwhm = 2.12f;
// The suffix of a cell atom's label after its parent's ("_001_000000"), and
// the characters of the parent's label compared.
constexpr std::size_t label_suffix = 11;
constexpr std::size_t parent_width = 10;

// The pair list: one row per pair found.
struct Pair_Row {
  float r = 0.0f;
  float h = 0.0f;
  int kind = 0;
  int mult = 0;
  int j = 0, i = 0, t = 0;
};

// Widths the grid takes peaks of: counted when a pair has none.
struct Peak_Count {
  long long without_width = 0;
};

// The grid G(r) is summed on before it is cut to the pattern's points: the
// pattern's own points and, when the curve is terminated at Qmax, the points
// of the same step below them down to r > 0 and those up to
// termination_reach beyond them, which the termination reaches.
struct Curve_Grid {
  int below = 0;      // points before the pattern's first
  int range = 0;      // the pattern's points
  int above = 0;      // points after its last
  float xmin = 0.0f;  // r of the pattern's first point
  float step = 0.0f;
  std::vector<float> x, g;  // r and the sum of every point, below + range + above

  int size() const { return below + range + above; }
  float first() const { return x.empty() ? 0.0f : x.front(); }
  float last() const { return x.empty() ? 0.0f : x.back(); }
};

// Beyond the end of the range, the distance over which the curve to be
// terminated is computed and brought smoothly to zero: the termination of a
// crystal's curve takes every distance, and a curve cut off sharply rings.
constexpr float termination_reach = 10.0f;

// Whether the curve is terminated at Qmax: only when a frequency the step
// can hold lies above Qmax (Qmax dr below pi).
bool terminated_at_q_max() {
  const auto& job = Pdf_Job_Settings;
  const auto& p = PDF_Pattern;
  return job.apply_q_max && p.step > 0.0f &&
         static_cast<double>(job.q_max) * static_cast<double>(p.step) < std::numbers::pi;
}

// Points of the grid that x and ycalc both hold.
int grid_points() {
  const auto& p = PDF_Pattern;
  return std::max(0, std::min<int>(p.npts, static_cast<int>(std::min(p.ycalc.size(), p.x.size()))));
}

// The grid of the job's curve, with the pattern's present ycalc on its own
// points (the sum adds to it) and zeros elsewhere.
Curve_Grid curve_grid() {
  const auto& p = PDF_Pattern;
  Curve_Grid grid;
  grid.range = grid_points();
  grid.xmin = p.xmin;
  grid.step = p.step;
  if (grid.range >= 1 && terminated_at_q_max()) {
    const double step = p.step, xmin = p.x.front();
    // Points xmin - k step > 0 below, and termination_reach beyond the last.
    grid.below = xmin > 0.0 ? std::max(0, static_cast<int>(std::ceil(xmin / step - 1e-6)) - 1) : 0;
    grid.above = static_cast<int>(std::ceil(static_cast<double>(termination_reach) / step));
  }
  grid.x.reserve(static_cast<std::size_t>(grid.size()));
  for (int k = grid.below; k >= 1; --k)
    grid.x.push_back(static_cast<float>(static_cast<double>(p.x.front()) - k * static_cast<double>(p.step)));
  for (int k = 0; k < grid.range; ++k) grid.x.push_back(p.x[static_cast<std::size_t>(k)]);
  for (int k = 1; k <= grid.above; ++k)
    grid.x.push_back(static_cast<float>(static_cast<double>(p.x[static_cast<std::size_t>(grid.range - 1)]) +
                                        k * static_cast<double>(p.step)));
  grid.g.assign(static_cast<std::size_t>(grid.size()), 0.0f);
  std::copy_n(p.ycalc.begin(), grid.range, grid.g.begin() + grid.below);
  return grid;
}

// The points lo..hi (from 1) of the grid within 2.12 h of r, lo = nint((r -
// 2.12 h - x_1)/step + 1) and hi likewise, kept in 1..n; none when the
// window lies wholly outside the grid.
struct Peak_Window {
  int lo = 1, hi = 0;
  bool empty() const { return hi < lo; }
};

Peak_Window window_of(const Curve_Grid& grid, float r, float h) {
  const int n = grid.size();
  const float origin = grid.below == 0 ? grid.xmin : grid.first();
  float lo_f = (r - window_fwhm * h - origin) / grid.step + 1.0f;
  float hi_f = (r + window_fwhm * h - origin) / grid.step + 1.0f;
  if (!(hi_f >= 0.5f) || !(lo_f < static_cast<float>(n) + 0.5f)) return {};
  lo_f = std::max(lo_f, 1.0f);
  hi_f = std::min(hi_f, static_cast<float>(n));
  return {static_cast<int>(std::lround(lo_f)), static_cast<int>(std::lround(hi_f))};
}

// Adds w g(x - r; h) on the window of the peak.
void add_peak(Curve_Grid& grid, float r, float h, float w) {
  const Peak_Window window = window_of(grid, r, h);
  const float a = gaussian_height / h;
  const float b = gaussian_exponent / (h * h);
  for (int p = window.lo; p <= window.hi; ++p) {
    const float d = grid.x[static_cast<std::size_t>(p - 1)] - r;
    grid.g[static_cast<std::size_t>(p - 1)] += w * (a * std::exp(-b * d * d));
  }
}

// Whether a pair at r with a peak of width h takes part in the curve: its
// peak reaches a point of the grid, or, when it has no width, it lies
// within the grid (it is counted in the warning).
bool pair_reaches(const Curve_Grid& grid, float r, float h) {
  if (h > 0.0f) return !window_of(grid, r, h).empty();
  return r >= grid.first() && r <= grid.last();
}

Pair_Key pack_key(int j, int i, int t, int k) {
  const auto field = [](int value, int bits) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) & ((std::uint64_t{1} << bits) - 1);
  };
  return static_cast<Pair_Key>(field(j, 10) | (field(i, 10) << 10) | (field(t, 20) << 20) | (field(k, 14) << 40));
}

// The width of the pair's peak along the unit vector u (fractional
// difference over distance); 0 when the product under the root is not
// positive.
float peak_width(const Tensor6& u6, const Vec3f& u, float r) {
  const auto& job = Pdf_Job_Settings;
  const float q = u6[0] * u[0] * u[0] + u6[1] * u[1] * u[1] + u6[2] * u[2] * u[2] +
                  2.0f * ((u6[3] * u[1] + u6[4] * u[2]) * u[0] + u6[5] * u[1] * u[2]);
  const float product =
      q * (1.0f - job.delta2 / (r * r) + job.q_broad * job.q_broad * r * r - job.delta1 / r);
  if (!(product > 0.0f)) return 0.0f;
  const float sigma = std::sqrt(product);
  return r <= job.r_cut ? sigma * (job.s_ratio * fwhm_of_sigma) : sigma * fwhm_of_sigma;
}

// The central atoms in the frame of the (super-)cell: coordinates in its
// first sub-cell, multiplicities of the copies of each site in it.
struct Central_Atom {
  Vec3f x{};
  int mult = 0;
  float occupancy = 1.0f;  // chemical occupancy of its site
};

std::vector<Central_Atom> central_atoms() {
  const auto& job = Pdf_Job_Settings;
  const auto [na, nb, nc] = job.cell_repeats;
  std::vector<Central_Atom> central;
  for (int i = 1; i <= job.atoms.natoms; ++i) {
    const auto& a = at1(job.atoms.atom, i);
    central.push_back({{a.x[0] / static_cast<float>(na), a.x[1] / static_cast<float>(nb),
                        a.x[2] / static_cast<float>(nc)},
                       a.mult * na * nb * nc, chemical_occupancy(a, job.space_group.Multiplicity)});
  }
  return central;
}

// The displacement tensor of the pair of central atom i and cell atom j:
// the central atom's U as given (it stands at its own position) and the U of
// the copy j, rotated into place by the operator that made it, so that
// equivalent pairs have one width.
Tensor6 tensor_of_pair(int i, int j) {
  const auto& job = Pdf_Job_Settings;
  return pair_tensor(at1(job.atoms.atom, i).u, at1(job.cell_atoms.atom, j).u, job.cell);
}

// The asymmetric-unit atom each cell atom was made from.
std::vector<int> parents_of_cell_atoms() {
  const auto& job = Pdf_Job_Settings;
  std::vector<int> parents;
  for (int j = 1; j <= job.cell_atoms.natoms; ++j) {
    const std::string_view label = trimmed(at1(job.cell_atoms.atom, j).label);
    const std::size_t length = label.size() > label_suffix ? label.size() - label_suffix : 0;
    const std::string parent = tlvr::text::cut_to(label.substr(0, length), parent_width);
    int found = 0;
    for (int p = 1; p <= job.atoms.natoms; ++p)
      if (tlvr::text::blank_padded_equal(at1(job.atoms.atom, p).label, parent)) found = p;
    if (found == 0)
      fatal_error("=> Internal error: the cell atom " + std::string(label) +
                  " has no parent in the asymmetric unit");
    parents.push_back(found);
  }
  return parents;
}

Vec3f cartesian(const Cell_Type& cell, const Vec3f& d) {
  Vec3f v{};
  for (int r = 0; r < 3; ++r) v[r] = cell.Cr_Orth_cel[r][0] * d[0] + cell.Cr_Orth_cel[r][1] * d[1] +
                                     cell.Cr_Orth_cel[r][2] * d[2];
  return v;
}

// The curve of the grid terminated at Qmax: the transform of the whole
// curve, taken as odd in r (G(-r) = -G(r), as a sine transform has it), cut
// at Qmax and transformed back,
//   G_t(x) = (dr/pi) sum_k G(x_k) [S(x - x_k) - S(x + x_k)], S(s) = sin(Qmax s)/s,
// over the points x_k > 0 of the grid, those beyond the range brought
// smoothly to zero over termination_reach. Both sums are convolutions along
// the grid, done by one pair of transforms.
void terminate_at_q_max(Curve_Grid& grid) {
  const double q = Pdf_Job_Settings.q_max, step = grid.step;
  const int m = grid.size();
  if (m < 1) return;
  std::vector<double> a(static_cast<std::size_t>(m), 0.0);
  const double end = grid.range >= 1 ? grid.x[static_cast<std::size_t>(grid.below + grid.range - 1)] : 0.0;
  for (int k = 0; k < m; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    if (!(grid.x[kk] > 0.0f)) continue;
    const double t = std::clamp((grid.x[kk] - end) / termination_reach, 0.0, 1.0);
    a[kk] = static_cast<double>(grid.g[kk]) * (1.0 - t * t * t * (10.0 - 15.0 * t + 6.0 * t * t));
  }
  // (dr/pi) S(s), with its limit q dr/pi at s = 0.
  const auto kernel = [&](double s) {
    return std::fabs(s) < 1e-9 * step ? q * step / std::numbers::pi : step * std::sin(q * s) / (std::numbers::pi * s);
  };
  // Differences and sums of two grid indices both run over 0..2m-2 once
  // shifted: the direct sum is (a * h)(K + m - 1) with h(n) = kernel((n - m
  // + 1) dr), the mirrored one (b * e)(K + m - 1) with b the points in
  // reverse order and e(n) = kernel(x_0 + x_0 + n dr).
  const auto span = static_cast<std::size_t>(2 * m - 1);
  std::size_t length = 1;
  while (length < span) length *= 2;
  using tlvr::fft::Complex;
  std::vector<Complex> direct(length), signal(length), mirrored(length), reversed(length);
  const double x0 = grid.x.front();
  for (std::size_t n = 0; n < span; ++n) {
    direct[n] = static_cast<float>(kernel((static_cast<double>(n) - (m - 1)) * step));
    mirrored[n] = static_cast<float>(kernel(2.0 * x0 + static_cast<double>(n) * step));
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(m); ++k) {
    signal[k] = static_cast<float>(a[k]);
    reversed[k] = static_cast<float>(a[static_cast<std::size_t>(m) - 1 - k]);
  }
  const auto fs = tlvr::fft::Fft_Complex(signal), fd = tlvr::fft::Fft_Complex(direct);
  const auto fr = tlvr::fft::Fft_Complex(reversed), fm = tlvr::fft::Fft_Complex(mirrored);
  std::vector<Complex> product(length);
  for (std::size_t n = 0; n < length; ++n) product[n] = fs[n] * fd[n] - fr[n] * fm[n];
  const auto back = tlvr::fft::Fft_Complex(product, std::nullopt, true);
  // The transforms are unitary: a convolution is sqrt(length) times the
  // inverse of the product.
  const auto unitary = static_cast<float>(std::sqrt(static_cast<double>(length)));
  for (int k = 0; k < m; ++k)
    grid.g[static_cast<std::size_t>(k)] = back[static_cast<std::size_t>(k + m - 1)].real() * unitary;
}

// Steps of G(r) after the sum of the peaks, on every point of the grid:
// normalisation, damping and the termination at Qmax.
void normalise_damp_terminate(Curve_Grid& grid, float n_cell_atoms) {
  const auto& job = Pdf_Job_Settings;
  const double four_pi = 4.0 * std::numbers::pi;
  auto& g = grid.g;
  const auto& x = grid.x;
  for (std::size_t k = 0; k < g.size(); ++k) {
    // A grid point at r = 0 has no defined G: it is set to 0.
    if (x[k] == 0.0f) {
      g[k] = 0.0f;
      continue;
    }
    const float per_atom = (g[k] / n_cell_atoms) / x[k];
    g[k] = static_cast<float>((static_cast<double>(per_atom) -
                               four_pi * static_cast<double>(job.number_density) * static_cast<double>(x[k])) *
                              static_cast<double>(PDF_Pattern.scale));
  }
  if (job.q_damp > 0.0f)
    for (std::size_t k = 0; k < g.size(); ++k) g[k] *= std::exp(-0.5f * (x[k] * job.q_damp) * (x[k] * job.q_damp));
  if (terminated_at_q_max()) terminate_at_q_max(grid);
}

// Groups the rows of one kind (sorted by distance) into distances of the
// histogram's unit.
Pair_Kind_Distances grouped(const std::vector<const Pair_Row*>& rows, int kind, float unit_per_angstrom) {
  Pair_Kind_Distances d;
  d.kind = kind;
  const long long tau = std::lround(0.5f * unit_per_angstrom * PDF_Pattern.step);
  std::vector<long long> rho;
  for (const Pair_Row* row : rows) rho.push_back(std::lround(row->r * unit_per_angstrom));
  std::size_t n = 0;
  while (n < rows.size()) {
    const std::size_t first = n;
    int m = rows[n]->mult;
    std::size_t s = 1;
    while (n + s < rows.size() && std::llabs(rho[first] - rho[n + s]) < tau) {
      m += rows[n + s]->mult;
      ++s;
    }
    const Pair_Row& row = *rows[first];
    d.mult.push_back(m);
    d.keys.push_back(pack_key(row.j, row.i, row.t, m));
    d.distance.push_back(static_cast<float>(rho[first]) / unit_per_angstrom);
    d.fwhm.push_back(row.h);
    n += s;
  }
  d.num_distances = static_cast<int>(d.mult.size());
  return d;
}

// d = T(t) - x_i + x_j, its length r and the width of the peak along it.
struct Pair_Measure {
  float r = 0.0f;
  float h = 0.0f;
};

Pair_Measure measured(const Vec3f& d, const Tensor6& u6) {
  const Vec3f v = cartesian(Pdf_Job_Settings.cell, d);
  const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(r > 0.0f)) return {r, 0.0f};
  return {r, peak_width(u6, {d[0] / r, d[1] / r, d[2] / r}, r)};
}

Vec3f pair_vector(const Vec3f& tr, const Vec3f& xi, const Vec3f& xj) {
  return {tr[0] - xi[0] + xj[0], tr[1] - xi[1] + xj[1], tr[2] - xi[2] + xj[2]};
}

// Adds the peak of a pair, or counts it when it has no width.
void add_pair_peak(Curve_Grid& grid, float r, float h, float w, Peak_Count& skipped) {
  if (h > 0.0f)
    add_peak(grid, r, h, w);
  else
    ++skipped.without_width;
}

// Normalisation, damping and Qmax of the sum, its points of the range into
// ycalc, the warning for the pairs without a peak and the first CPU-time
// line.
void finish_curve(Curve_Grid& grid, const Peak_Count& skipped, std::string_view cpu_text, float& t0) {
  // Per atom of the super-cell: its content counts partly occupied sites
  // by their occupancy, as the pair weights do.
  const float content = super_cell_content();
  normalise_damp_terminate(grid, content > 0.0f ? content : 1.0f);
  std::copy_n(grid.g.begin() + grid.below, grid.range, PDF_Pattern.ycalc.begin());
  if (skipped.without_width > 0)
    fio::write_record(console_unit, " => Warning! " + std::to_string(skipped.without_width) +
                                        " pairs have a zero or undefined peak width and add no peak");
  const float t1 = cpu_seconds();
  write_cpu_line(cpu_text, t1 - t0);
  t0 = t1;
}

// The rows by ascending distance, and the pair keys of them.
std::vector<Pair_Row> sorted_with_keys(std::vector<Pair_Row>& rows) {
  std::vector<float> distances;
  distances.reserve(rows.size());
  for (const Pair_Row& row : rows) distances.push_back(row.r);
  std::vector<int> order;
  tlvr::math_general::sort_r(distances, static_cast<int>(distances.size()), order);
  std::vector<Pair_Row> sorted;
  sorted.reserve(rows.size());
  for (const int m : order) sorted.push_back(rows[static_cast<std::size_t>(m - 1)]);
  rows.clear();
  rows.shrink_to_fit();
  auto& pairs = Pairs_PDF;
  pairs.pair_keys.clear();
  pairs.keys_truncated = false;
  for (const Pair_Row& row : sorted) {
    pairs.pair_keys.push_back(pack_key(row.j, row.i, row.t, row.kind));
    pairs.keys_truncated = pairs.keys_truncated || row.j > 1023 || row.i > 1023 || row.t > 1048575 ||
                           row.kind > 16383;
  }
  return sorted;
}

// The rows of each kind, in their order.
std::vector<std::vector<const Pair_Row*>> rows_by_kind(const std::vector<Pair_Row>& sorted, std::size_t kinds) {
  std::vector<std::vector<const Pair_Row*>> by_kind(kinds);
  for (const Pair_Row& row : sorted)
    if (row.kind >= 1 && static_cast<std::size_t>(row.kind) <= kinds)
      by_kind[static_cast<std::size_t>(row.kind - 1)].push_back(&row);
  return by_kind;
}

// The largest mean-square displacement along any direction of the tensor
// of an atom, bounded by its Frobenius norm in Cartesian axes.
double largest_displacement(const Tensor6& u) {
  const auto& cell = Pdf_Job_Settings.cell;
  const Mat3f r = symmetric_matrix(pair_tensor(u, Tensor6{}, cell));
  double sum = 0.0;
  for (int m = 0; m < 3; ++m)
    for (int n = 0; n < 3; ++n) {
      double c = 0.0;  // (O^t R O)(m, n), O Cartesian to fractional
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
          c += static_cast<double>(cell.Orth_Cr_cel[p][m]) * r[p][q] * static_cast<double>(cell.Orth_Cr_cel[q][n]);
      sum += c * c;
    }
  return std::sqrt(sum);
}

double largest_displacement(const Structure_Atom_List_Type& atoms) {
  double largest = 0.0;
  for (int k = 1; k <= atoms.natoms; ++k) largest = std::max(largest, largest_displacement(at1(atoms.atom, k).u));
  return largest;
}

// The search of the pairs for the curve of this grid and job.
Pair_Search_Limits search_limits(const Curve_Grid& grid) {
  const auto& job = Pdf_Job_Settings;
  // A pair at r has the width H = 2.35482 s sqrt(Q f(r)), f(r) = 1 - d2/r^2
  // + b^2 r^2 - d1/r: its peak reaches 2.12 H, at most c sqrt(f(r)) with the
  // largest Q of two atoms and the larger width ratio.
  const double q = largest_displacement(job.atoms) + largest_displacement(job.cell_atoms);
  const double c = static_cast<double>(window_fwhm) * static_cast<double>(fwhm_of_sigma) *
                   std::max(1.0, std::fabs(static_cast<double>(job.s_ratio))) * std::sqrt(q);
  const double d1 = std::max(0.0, -static_cast<double>(job.delta1));
  const double d2 = std::max(0.0, -static_cast<double>(job.delta2));
  const double b = job.q_broad;
  constexpr double closest = 0.1;  // closer atoms are one site
  // Below the grid: r + c sqrt(f(r)) >= x_first, f bounded over 0.1..x_first.
  const double first = std::max(static_cast<double>(grid.first()), closest);
  const double lo = std::max(closest, first - c * std::sqrt(1.0 + d2 / (closest * closest) + d1 / closest + b * b * first * first));
  // Beyond the grid: R - x_last = c sqrt(A + b^2 R^2) with A bounding the
  // other terms for r >= x_last; R grows without bound once c b reaches 1.
  const double last = std::max(static_cast<double>(grid.last()), closest);
  const double a = 1.0 + d2 / (last * last) + d1 / last;
  const double beta = c * b;
  if (!(beta < 0.99))
    fatal_error("=> The peak widths of BROAD " + std::string(tlvr::text::stripped(fio::fmt("(G12.5)", job.q_broad))) +
                " grow as fast as the distances: no distance holds every pair whose peak reaches the r range");
  const double hi = (last + std::sqrt(beta * beta * last * last + (1.0 - beta * beta) * c * c * a)) / (1.0 - beta * beta);
  if (!std::isfinite(hi) || !std::isfinite(lo))
    fatal_error("=> The displacements of the atoms give no bound to the widths of the peaks");
  return {static_cast<float>(lo), static_cast<float>(std::nextafter(static_cast<float>(hi), HUGE_VALF))};
}

void compute(float unit_per_angstrom) {
  const auto& job = Pdf_Job_Settings;
  const auto& kinds = Pair_Kind_Table;
  const auto& shell = Lattice_Shell;
  float t0 = cpu_seconds();

  Curve_Grid grid = curve_grid();
  const Pair_Search_Limits limits = search_limits(grid);
  const float r2_lo = limits.lo * limits.lo;
  const float r2_hi = limits.hi * limits.hi;
  // The pairs are counted before any is kept: each central atom pairs with
  // about (shell volume / cell volume) copies of each cell atom.
  const double hi = limits.hi, lo = limits.lo;
  const double expected = static_cast<double>(job.atoms.natoms) * static_cast<double>(job.cell_atoms.natoms) *
                          (4.0 * std::numbers::pi / 3.0) * (hi * hi * hi - lo * lo * lo) /
                          static_cast<double>(job.cell.Dir_Vol);
  if (!(expected <= most_pairs))
    fatal_error("=> The r range up to " + fio::fmt("(F0.2)", PDF_Pattern.xmax) + " angstrom holds about " +
                std::string(tlvr::text::stripped(fio::fmt("(ES10.2)", expected))) + " atom pairs, more than the " +
                std::to_string(static_cast<long long>(most_pairs)) +
                " the program keeps: give a shorter r range (PDF_R) or a smaller super-cell");
  const std::vector<Central_Atom> central = central_atoms();
  const std::vector<int> parents = parents_of_cell_atoms();
  const int n_t = std::min(shell.n_cells, static_cast<int>(shell.translations.size()));
  std::vector<Pair_Row> rows;
  Peak_Count skipped;
  for (int i = 1; i <= job.atoms.natoms; ++i) {
    const Central_Atom& c = at1(central, i);
    for (int j = 1; j <= job.cell_atoms.natoms; ++j) {
      const Vec3f& xj = at1(job.cell_atoms.atom, j).x;
      const int kind = kinds.kind_of(at1(parents, j), i);
      const float w = static_cast<float>(c.mult) * at1(kinds.amp, kind) * c.occupancy *
                      at1(job.cell_atoms.atom, j).occ;
      const Tensor6 u6 = tensor_of_pair(i, j);
      for (int t = 1; t <= n_t; ++t) {
        const Vec3f d = pair_vector(shell.translations[static_cast<std::size_t>(t - 1)], c.x, xj);
        const Vec3f v = cartesian(job.cell, d);
        const float r2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        if (r2 < r2_lo || r2 > r2_hi) continue;
        const float r = std::sqrt(r2);
        const float h = peak_width(u6, {d[0] / r, d[1] / r, d[2] / r}, r);
        if (!pair_reaches(grid, r, h)) continue;
        rows.push_back({r, h, kind, c.mult, j, i, t});
        add_pair_peak(grid, r, h, w, skipped);
      }
    }
  }
  finish_curve(grid, skipped, " => CPU-time used to calculate PDF: ", t0);
  const std::vector<Pair_Row> sorted = sorted_with_keys(rows);

  if (!job.write_pairs) return;
  auto& pairs = Pairs_PDF;
  pairs.num_kinds = static_cast<int>(std::min(job.pair_count, most_pair_kinds));
  pairs.kinds.assign(static_cast<std::size_t>(std::max(pairs.num_kinds, 0)), Pair_Kind_Distances{});
  const auto by_kind = rows_by_kind(sorted, pairs.kinds.size());
  for (int k = 1; k <= pairs.num_kinds; ++k)
    at1(pairs.kinds, k) = grouped(at1(by_kind, k), k, unit_per_angstrom);
  write_cpu_line(" => CPU-time used to construct Pairs_PDF histogram: ", cpu_seconds() - t0);
}

// The pair kinds of the job, which the reader and the kind table bound.
int kind_count() {
  return static_cast<int>(std::clamp<std::int64_t>(Pdf_Job_Settings.pair_count, 0, most_pair_kinds));
}

// Whether a stored key names a pair of the present lists; the message of
// the refusal otherwise.
bool key_names_a_pair(const std::array<int, 4>& f, bool kind_in_key) {
  const auto& job = Pdf_Job_Settings;
  return f[0] >= 1 && f[0] <= job.cell_atoms.natoms && f[1] >= 1 && f[1] <= job.atoms.natoms && f[2] >= 1 &&
         f[2] <= std::min(Lattice_Shell.n_cells, static_cast<int>(Lattice_Shell.translations.size())) &&
         (!kind_in_key || (f[3] >= 1 && static_cast<std::size_t>(f[3]) <= Pair_Kind_Table.amp.size()));
}

bool refused(std::string_view what) {
  fio::write_record(console_unit, " => " + std::string(what) + ": G(r) is left as it was");
  return false;
}

// The stored products a recalculation needs, checked before ycalc changes.
bool keys_usable(bool needs_histogram) {
  const auto& pairs = Pairs_PDF;
  if (pairs.keys_truncated) return refused("The pair keys hold indices beyond their fields");
  if (needs_histogram && pairs.kinds.size() < static_cast<std::size_t>(kind_count()))
    return refused("There is no histogram of the pairs for every pair kind");
  for (const Pair_Key key : pairs.pair_keys)
    if (!key_names_a_pair(Unpack_Pair_Key(key), true)) return refused("A pair key names no pair of the lists");
  if (needs_histogram)
    for (const auto& kind : pairs.kinds)
      for (const Pair_Key key : kind.keys)
        if (!key_names_a_pair(Unpack_Pair_Key(key), false)) return refused("A pair key names no pair of the lists");
  return true;
}

}  // namespace

Pair_Search_Limits Pair_Search_Range() { return search_limits(curve_grid()); }

void Compute_Pdf() { compute(10000.0f); }

void Compute_Pdf_Fine() { compute(1000000.0f); }

void Recalculate_Pdf() {
  const auto& job = Pdf_Job_Settings;
  const auto& kinds = Pair_Kind_Table;
  auto& pairs = Pairs_PDF;
  if (!keys_usable(job.write_pairs)) return;
  float t0 = cpu_seconds();
  std::fill(PDF_Pattern.ycalc.begin(), PDF_Pattern.ycalc.end(), 0.0f);
  Curve_Grid grid = curve_grid();
  const std::vector<Central_Atom> central = central_atoms();
  std::vector<Pair_Row> rows;
  rows.reserve(pairs.pair_keys.size());
  Peak_Count skipped;
  for (const Pair_Key key : pairs.pair_keys) {
    const auto [j, i, t, kind] = Unpack_Pair_Key(key);
    const Central_Atom& c = at1(central, i);
    const float w =
        static_cast<float>(c.mult) * at1(kinds.amp, kind) * c.occupancy * at1(job.cell_atoms.atom, j).occ;
    const Pair_Measure m = measured(pair_vector(at1(Lattice_Shell.translations, t), c.x,
                                                at1(job.cell_atoms.atom, j).x),
                                    tensor_of_pair(i, j));
    rows.push_back({m.r, m.h, kind, c.mult, j, i, t});
    add_pair_peak(grid, m.r, m.h, w, skipped);
  }
  finish_curve(grid, skipped, " => CPU-time used for (re)calculate PDF: ", t0);
  const std::vector<Pair_Row> sorted = sorted_with_keys(rows);

  if (!job.write_pairs) return;
  const auto by_kind = rows_by_kind(sorted, static_cast<std::size_t>(kind_count()));
  for (int k = 1; k <= kind_count(); ++k) {
    Pair_Kind_Distances fresh = grouped(at1(by_kind, k), k, 1000000.0f);
    const auto& old = at1(pairs.kinds, k);
    long long old_total = 0, new_total = 0;
    for (const int m : old.mult) old_total += m;
    for (const int m : fresh.mult) new_total += m;
    if (old_total != new_total)
      fio::write_list(console_unit, "oups in pair ", tlvr::text::pad_to(at1(kinds.labels, k), 20));
    at1(pairs.kinds, k) = std::move(fresh);
  }
  write_cpu_line(" => CPU-time used to (re)construct Pairs_PDF histogram: ", cpu_seconds() - t0);
}

void Update_Pdf() {
  const auto& job = Pdf_Job_Settings;
  const auto& kinds = Pair_Kind_Table;
  if (!keys_usable(true)) return;
  float t0 = cpu_seconds();
  std::fill(PDF_Pattern.ycalc.begin(), PDF_Pattern.ycalc.end(), 0.0f);
  Curve_Grid grid = curve_grid();
  const std::vector<Central_Atom> central = central_atoms();
  Peak_Count skipped;
  for (int k = 1; k <= kind_count(); ++k) {
    const Pair_Kind_Distances& kind = at1(Pairs_PDF.kinds, k);
    const int n = std::min({kind.num_distances, static_cast<int>(kind.keys.size()), static_cast<int>(kind.mult.size())});
    for (int g = 1; g <= n; ++g) {
      // The weight of the whole group from its multiplicity, which the key
      // holds only up to 16383.
      const auto [j, i, t, key_mult] = Unpack_Pair_Key(at1(kind.keys, g));
      static_cast<void>(key_mult);
      const float w = static_cast<float>(at1(kind.mult, g)) * at1(kinds.amp, k) * at1(central, i).occupancy *
                      at1(job.cell_atoms.atom, j).occ;
      const Pair_Measure m = measured(pair_vector(at1(Lattice_Shell.translations, t), at1(central, i).x,
                                                  at1(job.cell_atoms.atom, j).x),
                                      tensor_of_pair(i, j));
      add_pair_peak(grid, m.r, m.h, w, skipped);
    }
  }
  finish_curve(grid, skipped, " => CPU-time used to update PDF: ", t0);
}

std::vector<Pair_Key> Pack_Pair_Keys(std::span<const int> j, std::span<const int> i, std::span<const int> t,
                                     std::span<const int> k) {
  std::vector<Pair_Key> keys;
  keys.reserve(j.size());
  for (std::size_t n = 0; n < j.size() && n < i.size() && n < t.size() && n < k.size(); ++n)
    keys.push_back(pack_key(j[n], i[n], t[n], k[n]));
  return keys;
}

std::array<int, 4> Unpack_Pair_Key(Pair_Key key) {
  const auto bits = static_cast<std::uint64_t>(key);
  return {static_cast<int>(bits & 1023u), static_cast<int>((bits >> 10) & 1023u),
          static_cast<int>((bits >> 20) & 1048575u), static_cast<int>((bits >> 40) & 16383u)};
}

std::vector<std::array<int, 4>> Unpack_Pair_Keys(std::span<const Pair_Key> keys) {
  std::vector<std::array<int, 4>> fields;
  fields.reserve(keys.size());
  for (const Pair_Key key : keys) fields.push_back(Unpack_Pair_Key(key));
  return fields;
}

std::vector<float> Gaussian_Values(std::span<const float> offsets, float fwhm) {
  const float a = gaussian_height / fwhm;
  const float b = gaussian_exponent / (fwhm * fwhm);
  std::vector<float> values;
  values.reserve(offsets.size());
  for (const float d : offsets) values.push_back(a * std::exp(-b * d * d));
  return values;
}

}  // namespace pelvan
