// The KV5 detector image: the active numors' frames placed on one angle grid,
// written as "kv5.bin", and the pattern integrated over central cells, each
// cell's contribution moved to the scattering angle its height gives.
#include <algorithm>
#include <cmath>  // atan2, cos, fabs, lround
#include <ctime>  // clock
#include <fstream>
#include <string>
#include <vector>

#include "odrin.h"
#include "odrin_internal.h"
#include "tlvr_binary_records.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace odrin {

namespace nd = tlvr::numor_data;
namespace pp = tlvr::powder_patterns;
namespace mg = tlvr::math_general;
namespace fio = tlvr::fortran_io;
using detail::nint;
using detail::six_digits;

namespace {

// Turns the frames of the active KV5 numors into an image of cells against scattering angle,
// reduces that image to a powder pattern, and writes a calibration as an image of its own. Sizes,
// monitors and efficiencies are checked before the first count is read, then the image is filled,
// scaled and written, and last integrated. With or without a calibration the same tables and
// lambdas are used, so both cases take one path. Faults stay in the numor module's error state,
// which the caller has to read after the call. Cells, detectors, frames and grid points count from
// 1, their storage from 0.
constexpr int cells = 128;
constexpr int detectors = 128;
constexpr int pixels_per_frame = cells * detectors;
constexpr float detector_spacing = 1.25f;   // degrees between neighbouring detectors
constexpr float sample_distance = 1500.0f;  // sample to detector, in the unit of the cell heights
constexpr float first_angle = 0.05f;        // the grid starts here, degrees
constexpr int monitor_row = 2;
constexpr int angle_row = 4;

// Sets the error state and nothing more: the caller still has to return. The message is cut to 150
// characters.
void fail(const std::string& message) {
  nd::err_numor = true;
  nd::err_numor_message = message.substr(0, 150);
}

// cos of the angle under which cell q (1..128) is seen from the sample,
// measured from the middle of the detector.
const std::vector<float>& cell_cos_gamma() {
  // Built at the first call and kept, since the geometry does not depend on the numors.
  static const std::vector<float> table = [] {
    std::vector<float> t(cells);
    // 128 cells have 127 gaps, so the heights run from -150 for cell 1 to +150 for cell 128. No
    // cell lies at height 0: cells 64 and 65 are about 1.18 below and above it.
    const float spacing = 300.0f / 127.0f;
    for (int q = 1; q <= cells; ++q) {
      const float z = -150.0f + static_cast<float>(q - 1) * spacing;
      t[static_cast<std::size_t>(q - 1)] = std::cos(std::atan2(z, sample_distance));
    }
    return t;
  }();
  return table;
}

// The tables of one call: which cells take part and their efficiencies.
struct Cell_Tables {
  std::vector<float> efficiency = std::vector<float>(pixels_per_frame, 1.0f);  // (q, d) at (d-1)*128 + q-1
  std::vector<bool> in_use = std::vector<bool>(pixels_per_frame, true);
  // Null without a calibration; otherwise it points into the caller's calibration, which must
  // outlive these tables.
  const std::vector<float>* offsets = nullptr;
  // The cell runs fastest: at(1, 1) is 0, at(128, 1) is 127 and at(1, 2) is 128.
  static std::size_t at(int q, int d) { return static_cast<std::size_t>((d - 1) * cells + (q - 1)); }
};

bool calibration_tables(const nd::Calibration_Detector_Type& cal, Cell_Tables& t) {
  // The sizes come first because the loops below index all 128 x 128 entries, and the angles later
  // read one offset per detector.
  if (cal.Effic.rows != cells || cal.Effic.columns != detectors || cal.Active.rows != cells ||
      cal.Active.columns != detectors || cal.PosX.size() != static_cast<std::size_t>(detectors)) {
    fail(" The calibration does not describe 128 detectors of 128 cells");
    return false;
  }
  for (int d = 1; d <= detectors; ++d)
    for (int q = 1; q <= cells; ++q) {
      t.efficiency[Cell_Tables::at(q, d)] = cal.Effic(q, d);
      t.in_use[Cell_Tables::at(q, d)] = cal.Active(q, d);
    }
  t.offsets = &cal.PosX;
  return true;
}

// Checks what the image reads of a numor: the frames' monitors and angles,
// the counts of every frame, and the bank's travel over the frames.
bool numor_usable(const nd::Powder_Scan_Type& s) {
  // A numor without frames passes, as the loops over its frames then do nothing. The angle row is
  // the highest row read, so testing it covers the monitor row too.
  const int nf = s.n_frames;
  if (nf > 0 && (s.frame_values.rows < angle_row || s.frame_values.columns < nf ||
                 s.counts.rows < pixels_per_frame || s.counts.columns < nf)) {
    fail(" The frames of the Numor " + six_digits(s.numor) + " do not hold 128 x 128 cells, monitor and angle");
    return false;
  }
  float travel = 0.0f;
  // Steps are summed by size, so a bank moving back and forth does not cancel out. The limit is
  // the gap between two detectors: 13 frames 0.1 degrees apart travel 1.2 and pass, 14 travel 1.3
  // and are refused.
  for (int j = 1; j < nf; ++j) travel += std::fabs(s.frame_values(angle_row, j + 1) - s.frame_values(angle_row, j));
  if (travel > detector_spacing) {
    fail(" The number of frames and step for each frame are incompatible with this routine!");
    return false;
  }
  // Each frame's counts are divided by its monitor, so a single zero refuses the numor.
  for (int j = 1; j <= nf; ++j)
    if (s.frame_values(monitor_row, j) == 0.0f) {
      fail(" The monitor of frame " + std::to_string(j) + " of the Numor " + six_digits(s.numor) + " is zero");
      return false;
    }
  return true;
}

}  // namespace

void Write_Detector_Image(const std::vector<nd::Powder_Scan_Type>& numors, int n_numors,
                          const std::vector<bool>& active, const std::vector<bool>& excluded_detectors,
                          pp::Powder_Pattern_Type& pattern, std::optional<float> monitor_norm,
                          std::optional<float> cell_percent, const nd::Calibration_Detector_Type* calibration) {
  // Cleared before any check, so a call that fails does not hand back the pattern of an earlier
  // group.
  pattern = pp::Powder_Pattern_Type{};
  const std::clock_t started = std::clock();
  // Clears what an earlier call left, so an error found after this call was raised by it.
  nd::Init_Err_Numor();
  const int n = std::min(n_numors, static_cast<int>(numors.size()));
  if (n < 1) return fail(" Number of Numors in the List is zero!");
  std::vector<int> list;  // 0-based indices of the active numors, in list order
  // An activity list shorter than the numor list leaves the remaining numors inactive.
  for (int i = 0; i < n && i < static_cast<int>(active.size()); ++i)
    if (active[static_cast<std::size_t>(i)]) list.push_back(i);
  if (list.empty()) return fail(" Number of active Numors in the List was zero!");

  Cell_Tables tables;
  if (calibration != nullptr && !calibration_tables(*calibration, tables)) return;
  // Only cells in use are tested: the image skips the others before it divides by their
  // efficiency.
  for (int d = 1; d <= detectors; ++d)
    for (int q = 1; q <= cells; ++q)
      if (tables.in_use[Cell_Tables::at(q, d)] && tables.efficiency[Cell_Tables::at(q, d)] == 0.0f)
        return fail(" The efficiency of cell " + std::to_string(q) + " of detector " + std::to_string(d) +
                    " is zero");
  for (const int k : list)
    if (!numor_usable(numors[static_cast<std::size_t>(k)])) return;

  const nd::Powder_Scan_Type& first_active = numors[static_cast<std::size_t>(list.front())];
  int frames = 0;
  // The numor with the most frames sets the size of the grid for all of them.
  for (const int k : list) frames = std::max(frames, numors[static_cast<std::size_t>(k)].n_frames);
  if (frames < 1) return fail(" The active Numors hold no frames: no detector image can be made");
  const float norm = monitor_norm ? *monitor_norm : first_active.frame_values(monitor_row, 1);

  // Detectors beyond the end of the list count as not excluded, so an empty list excludes none.
  const auto excluded = [&](int d) {
    return static_cast<std::size_t>(d - 1) < excluded_detectors.size() && excluded_detectors[static_cast<std::size_t>(d - 1)];
  };
  // Angle of detector d in frame j of a numor: 1.25 degrees apart below the
  // bank angle, or the bank angle plus the calibrated offset.
  const auto angle = [&](const nd::Powder_Scan_Type& s, int j, int d) {
    // Without offsets detector 1 stands at the bank angle and detector 128 lies 127 * 1.25 =
    // 158.75 degrees below it.
    const float bank = s.frame_values(angle_row, j);
    if (tables.offsets != nullptr) return bank + (*tables.offsets)[static_cast<std::size_t>(d - 1)];
    float t = bank;
    for (int e = 2; e <= d; ++e) t -= detector_spacing;
    return t;
  };
  // Normalised count of cell q of detector d in frame j; even detectors run
  // their raw cells the other way.
  const auto normalised = [&](const nd::Powder_Scan_Type& s, int j, int q, int d) {
    // In an even detector cell 1 is raw cell 128: cell 1 of detector 2 is read from row 128 + 128
    // = 256. The efficiency is looked up by q, not by the raw cell.
    const int raw = d % 2 == 1 ? q : cells + 1 - q;
    // Brings each frame to the common monitor: with norm 5000, a frame of monitor 10000 has its
    // counts halved.
    const float f = norm / s.frame_values(monitor_row, j);
    return s.counts(cells * (d - 1) + raw, j) * f / tables.efficiency[Cell_Tables::at(q, d)];
  };

  float theta_max = -1.0e30f;
  for (const int k : list) {
    const nd::Powder_Scan_Type& s = numors[static_cast<std::size_t>(k)];
    for (int j = 1; j <= s.n_frames; ++j)
      for (int d = 1; d <= detectors; ++d) theta_max = std::max(theta_max, angle(s, j, d));
  }
  const int npoints = cells * frames;
  // The step is a whole number of thousandths of a degree. With 25 frames there are 3200 points,
  // and a largest angle of 160 gives 160000 / 3199 = 50.02, so istep is 50 and the grid runs from
  // 0.05 to 160.
  const int istep = nint(1000.0f * theta_max / static_cast<float>(npoints - 1));
  if (istep <= 0) return fail(" The detector angles of the active Numors give no step for the angle grid");
  const float step = static_cast<float>(istep) / 1000.0f;
  std::vector<float> x(static_cast<std::size_t>(npoints));
  for (int i = 1; i <= npoints; ++i)
    x[static_cast<std::size_t>(i - 1)] = static_cast<float>(50 + (i - 1) * istep) / 1000.0f;

  // The image S(q, i) and its contribution counts H(i).
  std::vector<float> image(static_cast<std::size_t>(cells) * static_cast<std::size_t>(npoints), 0.0f);
  std::vector<int> hits(static_cast<std::size_t>(npoints), 0);
  const auto pixel = [&](int q, int i) { return static_cast<std::size_t>(i - 1) * cells + static_cast<std::size_t>(q - 1); };
  for (const int k : list) {
    const nd::Powder_Scan_Type& s = numors[static_cast<std::size_t>(k)];
    for (int d = 1; d <= detectors; ++d) {
      if (excluded(d)) continue;
      for (int j = 1; j <= s.n_frames; ++j) {
        // The first frame has none before it: jp is then j itself, delta is 0 and the count is
        // taken as it stands.
        const int jp = std::max(j - 1, 1);
        const float t = angle(s, j, d);
        const float tp = angle(s, jp, d);
        const float delta = t - tp;
        const int i = mg::locate_rb(x, t);
        for (int q = 1; q <= cells; ++q) {
          if (!tables.in_use[Cell_Tables::at(q, d)]) continue;
          const float now = normalised(s, j, q, d);
          float v = now;
          // Moves the count to the grid angle by a straight line between this frame and the one
          // before. With 100 at 10.0 degrees, 120 at 10.2 and the grid point at 10.15, v is 100 +
          // 0.75 * 20 = 115. Steps of 0.1 degrees or less skip this, which also keeps a zero delta
          // out of the division.
          if (std::fabs(delta) > 0.1f) {
            const float before = normalised(s, jp, q, d);
            v = before + (x[static_cast<std::size_t>(i - 1)] - tp) / delta * (now - before);
          }
          image[pixel(q, i)] += v;
          ++hits[static_cast<std::size_t>(i - 1)];
        }
      }
    }
  }
  const float used = static_cast<float>(std::count(tables.in_use.begin(), tables.in_use.end(), true));
  std::vector<float> variance(image.size());
  for (int i = 1; i <= npoints; ++i) {
    // Rows reached by more detectors are brought down to the level of the others. With all 16384
    // cells in use, a row hit by one detector has 128 hits and scale 128, a row hit by two has 256
    // and scale 64. Rows without a hit stay zero.
    const float scale = used / static_cast<float>(std::max(hits[static_cast<std::size_t>(i - 1)], 1));
    for (int q = 1; q <= cells; ++q) {
      image[pixel(q, i)] *= scale;
      // The image already carries one factor of scale, so this gives the summed count times scale
      // squared, the variance of a count multiplied by scale.
      variance[pixel(q, i)] = image[pixel(q, i)] * scale;
    }
  }

  {
    std::ofstream out("kv5.bin", std::ios::binary | std::ios::trunc);
    tlvr::binary_records::Record_Writer writer(out);
    // The two sizes go first, then the 128 cells of the first angle, those of the second, and so
    // on.
    writer.fields(cells, npoints);
    for (const float v : image) writer.fields(nint(v));
  }

  pp::New_Powder_Pattern(pattern, npoints);
  // The heading comes from the first numor of the list even when it is inactive. The checks above
  // may then have passed it over, hence the test that its monitor is held.
  const nd::Powder_Scan_Type& first = numors.front();
  pattern.title = std::string(tlvr::text::trimmed(first.title));
  pattern.kind = "neutron";
  pattern.scattering_variable = "2theta";
  pattern.instrument = "KV5";
  pattern.x_min = first_angle;
  pattern.x_max = theta_max;
  pattern.step = step;
  pattern.monitor = first.frame_values.holds(monitor_row, 1) ? first.frame_values(monitor_row, 1) : 0.0f;
  pattern.t_setting = first.conditions[0];
  pattern.t_sample = first.conditions[2];
  pattern.conversion[0] = first.wavelength;
  pattern.x.assign(x.begin(), x.end());
  pattern.merged_count.assign(static_cast<std::size_t>(npoints), 0);

  // Half the number of cells, counted from the middle: 100 percent gives 64 and cells 1 to 128, 50
  // percent gives 32 and cells 33 to 96. At least two cells remain.
  const int half = std::clamp(nint(0.64f * cell_percent.value_or(100.0f)), 1, 64);
  fio::write_formatted(console_unit, "(A,2I4)", " => Vertical Integration between cells: ", 65 - half, 64 + half);
  for (int i = 1; i <= npoints - 1; ++i) {
    const float ct = mg::cosd_sp(x[static_cast<std::size_t>(i - 1)]);
    for (int q = 65 - half; q <= 64 + half; ++q) {
      // The cosine of the scattering angle is the product of the cosines of the height angle and
      // the in-plane angle. For cell 128 at 10 degrees it is 0.99504 * 0.98481 = 0.97992, so the
      // count moves to 11.5 degrees.
      const float a = mg::acosd_sp(cell_cos_gamma()[static_cast<std::size_t>(q - 1)] * ct);
      const int m = nint((a - first_angle) / step) + 1;
      // Contributions moved off the grid are dropped, not piled up at its ends.
      if (m < 1 || m > npoints - 1) continue;
      pattern.y[static_cast<std::size_t>(m - 1)] += image[pixel(q, i)];
      pattern.sigma[static_cast<std::size_t>(m - 1)] += variance[pixel(q, i)];
      ++pattern.merged_count[static_cast<std::size_t>(m - 1)];
    }
  }
  for (int m = 1; m <= npoints - 1; ++m) {
    // Makes each point a mean. sigma holds summed variances here, so it is divided by the count
    // squared: four variances of 100 give 400 / 16 = 25. Points that nothing reached stay zero.
    const float c = static_cast<float>(std::max(pattern.merged_count[static_cast<std::size_t>(m - 1)], 1));
    pattern.y[static_cast<std::size_t>(m - 1)] /= c;
    pattern.sigma[static_cast<std::size_t>(m - 1)] /= c * c;
  }
  // The last grid point takes no part in the integration, so it is left out of the pattern's
  // length.
  pattern.npoints = npoints - 1;
  const float seconds = static_cast<float>(std::clock() - started) / static_cast<float>(CLOCKS_PER_SEC);
  fio::write_formatted(console_unit, "(A,F8.2,A)", " => CPU-time for calculating and writing image and diff-pat: ",
                       seconds, " seconds");
}

void Write_Calibration_Image(const nd::Calibration_Detector_Type& calibration) {
  std::ofstream out("calib_kv5.bin", std::ios::binary | std::ios::trunc);
  tlvr::binary_records::Record_Writer writer(out);
  writer.fields(cells, detectors);
  for (int d = 1; d <= detectors; ++d)
    for (int q = 1; q <= cells; ++q) {
      // Cells the calibration does not hold, or marks inactive, are written as 0. The others are
      // written in thousandths, so an efficiency of 0.875 becomes 875.
      const bool use = calibration.Active.holds(q, d) && calibration.Active(q, d);
      writer.fields(use && calibration.Effic.holds(q, d) ? nint(1000.0f * calibration.Effic(q, d)) : 0);
    }
}

}  // namespace odrin
