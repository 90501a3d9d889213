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

// Adds w g(x - r; h) on the window of the peak, grid points lo..hi (from 1)
// with lo = nint((r - 2.12 h - xmin)/step + 1) and hi likewise, kept in 1..n.
void add_peak(std::vector<float>& g, const std::vector<float>& x, int n, float xmin, float step, float r, float h,
              float w) {
  float lo_f = (r - window_fwhm * h - xmin) / step + 1.0f;
  float hi_f = (r + window_fwhm * h - xmin) / step + 1.0f;
  if (!(hi_f >= 0.5f) || !(lo_f < static_cast<float>(n) + 0.5f)) return;
  lo_f = std::max(lo_f, 1.0f);
  hi_f = std::min(hi_f, static_cast<float>(n));
  const int lo = static_cast<int>(std::lround(lo_f));
  const int hi = static_cast<int>(std::lround(hi_f));
  const float a = gaussian_height / h;
  const float b = gaussian_exponent / (h * h);
  for (int p = lo; p <= hi; ++p) {
    const float d = x[static_cast<std::size_t>(p - 1)] - r;
    g[static_cast<std::size_t>(p - 1)] += w * (a * std::exp(-b * d * d));
  }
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

// Steps of G(r) after the sum of the peaks: normalisation, damping, Qmax.
void normalise_damp_terminate(std::vector<float>& g, const std::vector<float>& x, int n, float n_cell_atoms) {
  const auto& job = Pdf_Job_Settings;
  const double four_pi = 4.0 * std::numbers::pi;
  for (int k = 0; k < n; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    // A grid point at r = 0 has no defined G: it is set to 0.
    if (x[kk] == 0.0f) {
      g[kk] = 0.0f;
      continue;
    }
    const float per_atom = (g[kk] / n_cell_atoms) / x[kk];
    g[kk] = static_cast<float>((static_cast<double>(per_atom) -
                                four_pi * static_cast<double>(job.number_density) * static_cast<double>(x[kk])) *
                               static_cast<double>(PDF_Pattern.scale));
  }
  if (job.q_damp > 0.0f)
    for (int k = 0; k < n; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      g[kk] *= std::exp(-0.5f * (x[kk] * job.q_damp) * (x[kk] * job.q_damp));
    }
  if (job.apply_q_max && n >= 1) {
    const int length = 2 * n - 1;
    std::vector<tlvr::fft::Complex> z(static_cast<std::size_t>(length));
    for (int k = 0; k < n; ++k) z[static_cast<std::size_t>(k)] = {g[static_cast<std::size_t>(k)], 0.0f};
    const float product = job.q_max * PDF_Pattern.step * static_cast<float>(length);
    const double quotient = static_cast<double>(product) / (2.0 * std::numbers::pi);
    const double iq_d = std::ceil(quotient);
    z = tlvr::fft::Fft_Complex(z);
    // Elements iq .. 2N - iq + 1 (from 1) are cleared, never beyond the array.
    if (iq_d <= static_cast<double>(length)) {
      const long long iq = static_cast<long long>(iq_d);
      for (long long e = std::max(iq, 1LL); e <= 2LL * n - iq + 1 && e <= length; ++e)
        z[static_cast<std::size_t>(e - 1)] = {0.0f, 0.0f};
    }
    z = tlvr::fft::Fft_Complex(z, std::nullopt, true);
    for (int k = 0; k < n; ++k) g[static_cast<std::size_t>(k)] = z[static_cast<std::size_t>(k)].real();
  }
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

// Points of the grid that x and ycalc both hold.
int grid_points() {
  const auto& p = PDF_Pattern;
  return std::max(0, std::min<int>(p.npts, static_cast<int>(std::min(p.ycalc.size(), p.x.size()))));
}

// Adds the peak of a pair, or counts it when it has no width.
void add_pair_peak(float r, float h, float w, Peak_Count& skipped) {
  auto& p = PDF_Pattern;
  if (h > 0.0f)
    add_peak(p.ycalc, p.x, grid_points(), p.xmin, p.step, r, h, w);
  else
    ++skipped.without_width;
}

// Normalisation, damping and Qmax of the sum, the warning for the pairs
// without a peak and the first CPU-time line.
void finish_curve(const Peak_Count& skipped, std::string_view cpu_text, float& t0) {
  auto& p = PDF_Pattern;
  // Per atom of the super-cell: its content counts partly occupied sites
  // by their occupancy, as the pair weights do.
  const float content = super_cell_content();
  normalise_damp_terminate(p.ycalc, p.x, grid_points(), content > 0.0f ? content : 1.0f);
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

void compute(float unit_per_angstrom) {
  const auto& job = Pdf_Job_Settings;
  const auto& pattern = PDF_Pattern;
  const auto& kinds = Pair_Kind_Table;
  const auto& shell = Lattice_Shell;
  float t0 = cpu_seconds();

  const float lo_limit = std::max(pattern.xmin - 0.5f, 0.1f);
  const float r2_lo = lo_limit * lo_limit;
  const float r2_hi = (pattern.xmax + 0.5f) * (pattern.xmax + 0.5f);
  // The pairs are counted before any is kept: each central atom pairs with
  // about (shell volume / cell volume) copies of each cell atom.
  const double hi = static_cast<double>(pattern.xmax) + 0.5, lo = lo_limit;
  const double expected = static_cast<double>(job.atoms.natoms) * static_cast<double>(job.cell_atoms.natoms) *
                          (4.0 * std::numbers::pi / 3.0) * (hi * hi * hi - lo * lo * lo) /
                          static_cast<double>(job.cell.Dir_Vol);
  if (!(expected <= most_pairs))
    fatal_error("=> The r range up to " + fio::fmt("(F0.2)", pattern.xmax) + " angstrom holds about " +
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
        rows.push_back({r, h, kind, c.mult, j, i, t});
        add_pair_peak(r, h, w, skipped);
      }
    }
  }
  finish_curve(skipped, " => CPU-time used to calculate PDF: ", t0);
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

void Compute_Pdf() { compute(10000.0f); }

void Compute_Pdf_Fine() { compute(1000000.0f); }

void Recalculate_Pdf() {
  const auto& job = Pdf_Job_Settings;
  const auto& kinds = Pair_Kind_Table;
  auto& pairs = Pairs_PDF;
  if (!keys_usable(job.write_pairs)) return;
  float t0 = cpu_seconds();
  std::fill(PDF_Pattern.ycalc.begin(), PDF_Pattern.ycalc.end(), 0.0f);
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
    add_pair_peak(m.r, m.h, w, skipped);
  }
  finish_curve(skipped, " => CPU-time used for (re)calculate PDF: ", t0);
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
      add_pair_peak(m.r, m.h, w, skipped);
    }
  }
  finish_curve(skipped, " => CPU-time used to update PDF: ", t0);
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
