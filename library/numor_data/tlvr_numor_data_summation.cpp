// Summing powder numors into one pattern: cell by cell for the
// position-sensitive detectors (KW3, KU9), through cubic splines onto a
// common grid for the scanned detector row (KX7) and the nine banks (KT2).
#include <algorithm>  // min, max
#include <array>
#include <cmath>      // abs, lround
#include <limits>
#include <string>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // locate_r, second_derivative, splint
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_string_utilities.h"

namespace tlvr::numor_data {

namespace pp = tlvr::powder_patterns;
namespace mg = tlvr::math_general;
using pp::Powder_Pattern_Type;

namespace {

constexpr float largest_real = std::numeric_limits<float>::max();
// Wavelengths and scan starts of numors added cell by cell agree within this.
constexpr float agreement = 0.1f;
constexpr int kt2_cells = 64;
constexpr float kt2_step = 0.125f;       // grid step and cell spacing (degrees)
constexpr float kt2_bank_span = 15.0f;   // angle between the first cells of two banks
constexpr float kx7_spacing = 6.0f;      // angle between two detectors without a calibration
constexpr std::size_t suffix_width = 50;

constexpr std::string_view no_numors = " Number of Numors in the List was zero!";
constexpr std::string_view no_active = " Number of active Numors in the List was zero!";

void refuse(std::string_view message) { raise_error(err_numor, err_numor_message, message); }

std::string numor_text(int numor) { return "Numor: " + detail::six_digit_numor(numor); }

// The positions (from 1) of the active numors in list order: of the first
// n_scans numors, those the list holds and whose entry is true.
std::vector<int> active_positions(std::span<const Powder_Scan_Type> scans, int n_scans,
                                  const std::vector<bool>& active) {
  const long long n = std::min<long long>({n_scans, static_cast<long long>(scans.size()),
                                           static_cast<long long>(active.size())});
  std::vector<int> positions;
  for (int i = 1; i <= n; ++i)
    if (active[zero_based(i)]) positions.push_back(i);
  return positions;
}

const Powder_Scan_Type& numor_at(std::span<const Powder_Scan_Type> scans, int position) {
  return scans[zero_based(position)];
}

// The opening checks every adder makes; the active positions, empty after a refusal.
std::vector<int> listed_numors(std::span<const Powder_Scan_Type> scans, int n_scans,
                               const std::vector<bool>& active) {
  if (n_scans < 1) {
    refuse(no_numors);
    return {};
  }
  std::vector<int> positions = active_positions(scans, n_scans, active);
  if (positions.empty()) refuse(no_active);
  return positions;
}

// The title a numor gives its pattern.
std::string numor_title(const Powder_Scan_Type& scan) {
  return text::cut_to(std::string(text::trimmed(scan.title)) + ", Instr: " +
                          std::string(text::trimmed(scan.instrument)) + ", Header:" +
                          std::string(text::trimmed(scan.header)),
                      pp::title_width);
}

// The fields a pattern takes from the numor that leads it.
void take_numor_fields(Powder_Pattern_Type& pattern, const Powder_Scan_Type& scan, std::string_view instrument) {
  pattern.title = numor_title(scan);
  pattern.kind = "neutrons_cw";
  pattern.scattering_variable = "2theta";
  pattern.instrument = text::cut_to(instrument, pp::kind_width);
  pattern.t_setting = scan.conditions[0];
  pattern.t_sample = scan.conditions[2];
  pattern.conversion[0] = scan.wavelength;
}

void set_y_range(Powder_Pattern_Type& pattern) {
  pattern.y_min = largest_real;
  pattern.y_max = -largest_real;
  for (const float v : pattern.y) {
    pattern.y_min = std::min(pattern.y_min, v);
    pattern.y_max = std::max(pattern.y_max, v);
  }
}

// Creates the n points of a pattern. Fewer than one point is refused by the
// pattern module and leaves the pattern without points; a grid the pattern
// module cannot hold (too many points) is refused here too, with its reason.
bool create_points(Powder_Pattern_Type& pattern, int n) {
  pp::New_Powder_Pattern(pattern, n);
  if (n >= 1 && static_cast<int>(pattern.x.size()) == n) return true;
  pattern.npoints = 0;
  if (n >= 1) refuse(pp::Err_Patterns_Message);
  return false;
}

// Points of a regular grid from lowest to highest: nint((highest - lowest)
// / step) + 1 (halves away from zero), 0 without a range, and beyond what a
// pattern holds when the range is too long for its points.
int grid_points(float lowest, float highest, float step) {
  if (!(highest >= lowest)) return 0;
  const float intervals = (highest - lowest) / step;
  if (!(intervals < static_cast<float>(pp::max_pattern_points))) return pp::max_pattern_points + 1;
  return static_cast<int>(std::lround(intervals)) + 1;
}

// A calibration fit for a detector of `columns` columns of `cells` cells.
bool calibration_covers(const Calibration_Detector_Type& calibration, int cells, int columns) {
  return cells < 1 || columns < 1 ||
         (calibration.Effic.holds(cells, columns) && calibration.Active.holds(cells, columns) &&
          static_cast<int>(calibration.PosX.size()) >= columns);
}

std::string calibration_message(std::string_view instrument) {
  return " The calibration does not hold the cells of the " + std::string(instrument) + " numors";
}

// The numor holds counts of `cells` cells in `frames` frames and the frame
// values of `rows` rows (none asked when 0).
bool holds_frames(const Powder_Scan_Type& scan, int cells, int frames, int rows) {
  const bool counts = cells < 1 || frames < 1 || scan.counts.holds(cells, frames);
  const bool values = rows < 1 || frames < 1 || scan.frame_values.holds(rows, frames);
  return counts && values;
}

std::string arrays_message(const Powder_Scan_Type& scan) {
  return " Impossible to add the numors selected. " + numor_text(scan.numor) +
         " holds fewer counts or frame values than the list needs";
}

// One curve of a numor: its usable points in increasing order of their
// position, the spline's second derivatives and the weight of its
// variances.
struct Curve {
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> d2;
  float lowest = largest_real;
  float highest = -largest_real;

  int points() const { return static_cast<int>(x.size()); }
  void add(float angle, float intensity) {
    x.push_back(angle);
    y.push_back(intensity);
    lowest = std::min(lowest, angle);
    highest = std::max(highest, angle);
  }
  // A cubic spline needs two points: a shorter curve contributes nothing.
  void prepare() {
    if (points() < 2) return;
    d2.assign(x.size(), 0.0f);
    mg::second_derivative(x, y, points(), d2);
  }
  bool covers(float at) const { return points() >= 2 && lowest <= at && at <= highest; }
  float value(float at) const {
    float v = 0.0f;
    mg::splint(x, y, d2, points(), at, v);
    return v;
  }
};

// The sums of one grid point.
struct Point_Sum {
  float y = 0.0f;
  float variance = 0.0f;
  int n = 0;

  // One curve's value v at the point, its variance weighted by w.
  void add(float v, float w) {
    y += v;
    variance += w * v;
    ++n;
  }
};

// The grid x(k) = (k - 1) step + lowest, then every point's mean of the
// curves that reached it: y the mean, sigma |S| / n², or y 0 and sigma 1 where
// nothing reached.
template <class Add_Point>
void fill_grid(Powder_Pattern_Type& pattern, float lowest, float step, Add_Point add_point) {
  for (int k = 1; k <= pattern.npoints; ++k) {
    const float xk = static_cast<float>(k - 1) * step + lowest;
    Point_Sum sum;
    add_point(xk, sum);
    at1(pattern.x, k) = xk;
    if (sum.n > 0) {
      at1(pattern.y, k) = sum.y / static_cast<float>(sum.n);
      at1(pattern.sigma, k) = std::abs(sum.variance) / static_cast<float>(sum.n * sum.n);
    } else {
      at1(pattern.y, k) = 0.0f;
      at1(pattern.sigma, k) = 1.0f;
    }
    at1(pattern.merged_count, k) = sum.n;
  }
}

// The fields of a pattern on a grid, once its points are filled.
void finish_grid_pattern(Powder_Pattern_Type& pattern, const Powder_Scan_Type& first, std::string_view instrument,
                         float lowest, float highest, float step) {
  take_numor_fields(pattern, first, instrument);
  pattern.x_min = lowest;
  pattern.x_max = highest;
  pattern.step = step;
  set_y_range(pattern);
}

// Instrument code of a numor for the choice of adder: its first four
// characters, left-adjusted and upper-cased, without trailing blanks.
std::string adder_code(std::string_view instrument) {
  return std::string(text::trimmed(string_utilities::u_case(text::stripped(instrument.substr(0, 4)))));
}

}  // namespace

// ---- Choosing the adder ----------------------------------------------------------

void Sum_Powder_Scans(std::span<const Powder_Scan_Type> scans, int n_scans, const std::vector<bool>& active,
                      Powder_Pattern_Type& pattern, std::optional<float> norm_value,
                      std::optional<int> detector, const Calibration_Detector_Type* calibration,
                      bool use_positions, bool sort_cells) {
  pattern = Powder_Pattern_Type{};
  Init_Err_Numor();
  const std::vector<int> positions = listed_numors(scans, n_scans, active);
  if (positions.empty()) return;
  const Powder_Scan_Type& first = numor_at(scans, positions.front());
  const std::string code = adder_code(first.instrument);
  if (code.empty()) return refuse(" The Instrument name for the first active numor was empty!");

  if (code == "KW3" || code == "KU9") {
    Powder_Scan_Type summed_scan;
    Add_Scans_Cellwise(scans, n_scans, active, summed_scan, calibration);
    // The cell options count only with a calibration, positions first.
    const bool positions_asked = calibration != nullptr && use_positions;
    const bool order_asked = calibration != nullptr && !use_positions && sort_cells;
    Scan_To_Pattern(summed_scan, pattern, norm_value, calibration, positions_asked, order_asked);
  } else if (code == "KX7") {
    Add_Scans_KX7(scans, n_scans, active, pattern, norm_value, calibration);
  } else if (code == "KT2") {
    Add_Scans_KT2(scans, n_scans, active, pattern, norm_value, detector, calibration);
  } else {
    // The pattern stays without points: a list that cannot be summed is
    // refused, never handed on as an empty success.
    refuse(" No summation of numors is defined for the instrument: " + code);
  }

  const std::string suffix = text::cut_to(
      fortran_io::fmt("(2(A,I7))", " Numors added from ", first.numor, " to ", numor_at(scans, positions.back()).numor),
      suffix_width);
  pattern.title = text::cut_to(std::string(text::trimmed(pattern.title)) + " " + suffix, pp::title_width);
}

// ---- Cell by cell ------------------------------------------------------------------

void Add_Scans_Cellwise(std::span<const Powder_Scan_Type> scans, int n_scans, const std::vector<bool>& active,
                        Powder_Scan_Type& summed_scan, const Calibration_Detector_Type* calibration) {
  Init_Powder_Scan(summed_scan);
  Init_Err_Numor();
  const std::vector<int> positions = listed_numors(scans, n_scans, active);
  if (positions.empty()) return;
  const Powder_Scan_Type& first = numor_at(scans, positions.front());
  for (const int p : positions)
    if (std::abs(first.wavelength - numor_at(scans, p).wavelength) > agreement)
      return refuse("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
  for (const int p : positions)
    if (std::abs(first.scan[0] - numor_at(scans, p).scan[0]) > agreement)
      return refuse("Impossible to add the numors selected. Not all Numors have the same initial Angle!");

  // Only the first frame of every numor is added, over the cells of the first.
  const int cells = first.n_pixels;
  if (cells > 0 && first.n_frames < 1) return refuse(arrays_message(first));
  for (const int p : positions)
    if (!holds_frames(numor_at(scans, p), cells, 1, 0)) return refuse(arrays_message(numor_at(scans, p)));
  if (calibration != nullptr && !calibration_covers(*calibration, 1, cells))
    return refuse(calibration_message(adder_code(first.instrument)));

  summed_scan = first;
  summed_scan.counts.allocate(first.n_pixels, first.n_frames);
  float monitor = 0.0f, time = 0.0f;
  for (const int p : positions) {
    const Powder_Scan_Type& scan = numor_at(scans, p);
    monitor += scan.monitor;
    time += scan.time;
    summed_scan.monitor = monitor;
    summed_scan.time = time;
    for (int j = 1; j <= cells; ++j) {
      if (calibration == nullptr) {
        summed_scan.counts(j, 1) = scan.counts(j, 1) + summed_scan.counts(j, 1);
      } else {
        // The efficiencies are used as they stand; a cell of efficiency 0
        // adds nothing.
        const float e = calibration->Effic(1, j);
        if (e != 0.0f) summed_scan.counts(j, 1) = scan.counts(j, 1) / e + summed_scan.counts(j, 1);
      }
    }
  }
}

// ---- One numor to a pattern -----------------------------------------------------

void Scan_To_Pattern(const Powder_Scan_Type& scan, Powder_Pattern_Type& pattern, std::optional<float> norm_value,
                     const Calibration_Detector_Type* calibration, bool use_positions, bool sort_cells) {
  pattern = Powder_Pattern_Type{};
  const int cells = scan.n_pixels;
  const float start = scan.scan[0];
  const float step = scan.scan[1];
  const float monitor = scan.monitor;
  const float time = scan.time;
  take_numor_fields(pattern, scan, scan.instrument);
  pattern.x_min = start;
  pattern.step = step;
  pattern.monitor = monitor;
  pattern.count_time = time;
  pattern.norm_monitor = monitor;
  set_y_range(pattern);

  // A numor without cells (what a refused cellwise sum leaves) gives a
  // pattern without points, and the refusal's message stands. The
  // refusals below leave the pattern without points as well.
  if (cells < 1) return;
  if (!holds_frames(scan, cells, 1, 0)) return refuse(arrays_message(scan));
  const bool ordered = calibration != nullptr && (use_positions || sort_cells);
  if (ordered) {
    bool fits = static_cast<int>(KU9_Cell_Order.size()) == cells;
    for (const int o : KU9_Cell_Order)
      fits = fits && o >= 1 && o <= cells && (!use_positions || o <= static_cast<int>(calibration->PosX.size()));
    if (!fits)
      return refuse(" The cell order of the last KU9 calibration does not match the cells of " +
                    numor_text(scan.numor));
  }
  float factor = 1.0f;
  const bool scaled = norm_value.has_value();
  if (scaled) {
    const float v = *norm_value;
    if (v >= 0.0f) {
      if (monitor == 0.0f) return refuse(" Impossible to normalise to a monitor: the monitor of " + numor_text(scan.numor) + " is zero");
      factor = v / monitor;
      pattern.norm_monitor = v;
    } else {
      if (time == 0.0f) return refuse(" Impossible to normalise to a counting time: the time of " + numor_text(scan.numor) + " is zero");
      factor = std::abs(v) / time;
      pattern.norm_monitor = monitor * factor;
    }
  }
  if (!create_points(pattern, cells)) return;

  for (int i = 1; i <= cells; ++i) {
    const int o = ordered ? at1(KU9_Cell_Order, i) : i;
    const float x = calibration != nullptr && use_positions ? at1(calibration->PosX, o) + start
                                                            : static_cast<float>(i - 1) * step + start;
    const float y = scan.counts(o, 1);
    at1(pattern.x, i) = x;
    at1(pattern.y, i) = y;
    at1(pattern.sigma, i) = y;
    at1(pattern.merged_count, i) = 1;
  }
  pattern.x_max = at1(pattern.x, cells);
  if (scaled) {
    const float factor2 = factor * factor;
    for (int i = 1; i <= cells; ++i) {
      at1(pattern.y, i) = factor * at1(pattern.y, i);
      at1(pattern.sigma, i) = at1(pattern.sigma, i) * factor2;
    }
  }
  set_y_range(pattern);
}

// ---- Nine banks (KT2) ---------------------------------------------------------------

void Add_Scans_KT2(std::span<const Powder_Scan_Type> scans, int n_scans, const std::vector<bool>& active,
                   Powder_Pattern_Type& pattern, std::optional<float> norm_value, std::optional<int> detector,
                   const Calibration_Detector_Type* calibration) {
  pattern = Powder_Pattern_Type{};
  Init_Err_Numor();
  const std::vector<int> positions = listed_numors(scans, n_scans, active);
  if (positions.empty()) return;
  if (calibration != nullptr && !calibration_covers(*calibration, kt2_cells, kt2_banks))
    return refuse(calibration_message("KT2"));
  for (const int p : positions) {
    const Powder_Scan_Type& scan = numor_at(scans, p);
    // The detector angle is frame value (3, 1).
    if (!holds_frames(scan, kt2_cells, kt2_banks, 0) || !scan.frame_values.holds(3, 1))
      return refuse(arrays_message(scan));
    if (scan.monitor == 0.0f)
      return refuse(" Impossible to normalise to a monitor: the monitor of " + numor_text(scan.numor) + " is zero");
  }
  const Powder_Scan_Type& first = numor_at(scans, positions.front());
  const float norm = norm_value.value_or(first.monitor);
  pattern.monitor = norm;
  float time = 0.0f;
  for (const int p : positions) time += numor_at(scans, p).time;
  pattern.count_time = time;

  // Cell c of bank b is usable when it is switched on and its efficiency
  // can divide.
  const auto usable = [calibration](int c, int b) {
    return calibration == nullptr || (calibration->Active(c, b) && calibration->Effic(c, b) != 0.0f);
  };
  struct Bank {
    std::array<float, kt2_cells> angles{};  // every cell, usable or not
    Curve curve;
  };
  std::vector<Bank> banks(positions.size() * kt2_banks);
  std::vector<float> ratios;  // N / M of each active numor
  float lowest = 1.0e10f, highest = -largest_real;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const Powder_Scan_Type& scan = numor_at(scans, positions[i]);
    const float ratio = norm / scan.monitor;
    ratios.push_back(ratio);
    const float a = scan.frame_values(3, 1);
    for (int b = 1; b <= kt2_banks; ++b) {
      Bank& bank = banks[i * kt2_banks + zero_based(b)];
      const float shift = calibration != nullptr ? at1(calibration->PosX, b) : 0.0f;
      for (int c = 1; c <= kt2_cells; ++c) {
        const float angle =
            (static_cast<float>(b - 1) * kt2_bank_span + a + shift) + static_cast<float>(c - 1) * kt2_step;
        at1(bank.angles, c) = angle;
        if (!usable(c, b)) continue;
        const float intensity = calibration != nullptr
                                    ? ratio / std::abs(calibration->Effic(c, b)) * scan.counts(c, b)
                                    : scan.counts(c, b) * ratio;
        bank.curve.add(angle, intensity);
        lowest = std::min(lowest, angle);
        highest = std::max(highest, angle);
      }
      bank.curve.prepare();
    }
  }

  const int first_bank = detector ? *detector : 1;
  const int last_bank = detector ? *detector : kt2_banks;
  if (create_points(pattern, grid_points(lowest, highest, kt2_step))) {
    fill_grid(pattern, lowest, kt2_step, [&](float xk, Point_Sum& sum) {
      for (std::size_t i = 0; i < positions.size(); ++i) {
        for (int b = std::max(first_bank, 1); b <= std::min(last_bank, kt2_banks); ++b) {
          const Bank& bank = banks[i * kt2_banks + zero_based(b)];
          const int L = mg::locate_r(bank.angles, kt2_cells, xk);
          if (!usable(L, b) || !bank.curve.covers(xk)) continue;
          const float v = bank.curve.value(xk);
          sum.add(v, calibration != nullptr ? ratios[i] / std::abs(calibration->Effic(L, b)) : ratios[i]);
        }
      }
    });
  }
  finish_grid_pattern(pattern, first, "KT2", lowest, highest, kt2_step);
}

// ---- A scanned row of detectors (KX7) --------------------------------------------

void Add_Scans_KX7(std::span<const Powder_Scan_Type> scans, int n_scans, const std::vector<bool>& active,
                   Powder_Pattern_Type& pattern, std::optional<float> norm_value,
                   const Calibration_Detector_Type* calibration) {
  pattern = Powder_Pattern_Type{};
  Init_Err_Numor();
  const std::vector<int> positions = listed_numors(scans, n_scans, active);
  if (positions.empty()) return;
  // The detectors are those of the list's first numor, active or not.
  const int detectors = scans.front().n_pixels;
  for (const int p : positions) {
    const Powder_Scan_Type& scan = numor_at(scans, p);
    if (!holds_frames(scan, detectors, scan.n_frames, 3)) return refuse(arrays_message(scan));
  }
  const Powder_Scan_Type& first = numor_at(scans, positions.front());
  if (first.n_frames < 2 || first.frame_values(3, 1) == first.frame_values(3, 2))
    return refuse(" Impossible to add the numors selected. " + numor_text(first.numor) +
                  " gives no angle step: it needs two frames at different angles");
  if (calibration != nullptr) {
    if (!calibration_covers(*calibration, 1, detectors)) return refuse(calibration_message("KX7"));
    for (const int p : positions) {
      const Powder_Scan_Type& scan = numor_at(scans, p);
      for (int j = 1; j <= scan.n_frames; ++j)
        if (scan.frame_values(2, j) == 0.0f)
          return refuse(" Impossible to normalise to a monitor: the monitor of frame " + std::to_string(j) +
                        " of " + numor_text(scan.numor) + " is zero");
    }
  }
  const float norm = norm_value.value_or(first.frame_values(2, 1));
  pattern.monitor = norm;
  float time = 0.0f;
  for (const int p : positions) time += numor_at(scans, p).time;
  pattern.count_time = time;
  const float step = std::abs(first.frame_values(3, 1) - first.frame_values(3, 2));

  // Detector k is usable when it is switched on and its efficiency can
  // divide; an unusable detector gives no curve.
  const auto usable = [calibration](int k) {
    return calibration == nullptr || (calibration->Active(1, k) && calibration->Effic(1, k) != 0.0f);
  };
  const std::size_t n_detectors = static_cast<std::size_t>(std::max(detectors, 0));
  std::vector<Curve> curves(positions.size() * n_detectors);
  float lowest = 1.0e10f, highest = -largest_real;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const Powder_Scan_Type& scan = numor_at(scans, positions[i]);
    for (int j = 1; j <= scan.n_frames; ++j) {
      const float a = scan.frame_values(3, j);
      const float m = scan.frame_values(2, j);
      float angle = a;
      for (int k = 1; k <= detectors; ++k) {
        if (calibration == nullptr)
          angle = k == 1 ? a : angle - kx7_spacing;
        else
          angle = k == 1 ? a + at1(calibration->PosX, 1) : (a + at1(calibration->PosX, 1)) + at1(calibration->PosX, k);
        if (!usable(k)) continue;
        const float intensity =
            calibration != nullptr ? norm * scan.counts(k, j) / (calibration->Effic(1, k) * m) : scan.counts(k, j);
        curves[i * n_detectors + zero_based(k)].add(angle, intensity);
        lowest = std::min(lowest, angle);
        highest = std::max(highest, angle);
      }
    }
    for (int k = 1; k <= detectors; ++k) curves[i * n_detectors + zero_based(k)].prepare();
  }

  if (create_points(pattern, grid_points(lowest, highest, step))) {
    fill_grid(pattern, lowest, step, [&](float xk, Point_Sum& sum) {
      for (std::size_t i = 0; i < positions.size(); ++i) {
        for (int k = detectors; k >= 1; --k) {
          const Curve& curve = curves[i * n_detectors + zero_based(k)];
          if (!curve.covers(xk)) continue;
          const float v = curve.value(xk);
          sum.add(v, calibration != nullptr ? 1.0f / std::abs(calibration->Effic(1, k)) : 1.0f);
        }
      }
    });
  }
  finish_grid_pattern(pattern, first, "KX7", lowest, highest, step);
}

}  // namespace tlvr::numor_data
