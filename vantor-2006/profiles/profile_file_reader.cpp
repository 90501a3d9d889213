// The reader of profile files: the engine's older layout and its column
// layouts Prf=+3 and Prf=-3, the single-crystal list and pelvan's
// pair-distance files with their pair files, into one pattern record and one
// profile record.
//
// Every step that fails ends the call with status -1 and a message that
// names the step, the file and the line; the counts a file declares are
// checked against the tables they fill (16 phases, 100 excluded regions, 16
// pair files) and against the size of the file before anything is allocated.
#include <algorithm>  // max, min
#include <cmath>      // cos, sin, fabs
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>  // bad_alloc
#include <span>
#include <string>
#include <vector>

#include "start_up_configuration.h"  // path_sep, message_line_break
#include "profile_list.h"  // Reset_Pattern, Reset_Profile
#include "profile_record.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace vantor2006 {

namespace {

namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
using tlvr::at1;
using tlvr::text::trimmed;

constexpr std::size_t line_width = 200;
constexpr std::size_t message_width = 500;
constexpr float degrees_to_radians = 0.017453292519943295f;

// A failed step: the message the call returns.
struct Read_Failure {
  std::string message;
};

// The lines of one file, read one at a time, cut to 200 characters.
class Line_Source {
 public:
  Line_Source(const std::string& path, std::string label) : in_(path, std::ios::binary), label_(std::move(label)) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    bytes_ = error ? 0 : static_cast<std::uintmax_t>(size);
  }
  bool is_open() const { return in_.is_open(); }
  // The next line; false at the end of the file.
  bool next(std::string& line) {
    if (!std::getline(in_, line)) return false;
    ++line_number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > line_width) line.resize(line_width);
    return true;
  }
  // The next line, or the failure `what` at the end of the file.
  const std::string& need(const std::string& what) {
    if (!next(line_)) fail_after_end(what);
    return line_;
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw Read_Failure{what + " (line " + std::to_string(line_number_) + " of " + label_ + ")"};
  }
  [[noreturn]] void fail_after_end(const std::string& what) const {
    throw Read_Failure{what + " (the file " + label_ + " ends after line " + std::to_string(line_number_) + ")"};
  }
  // A count the file declares: each entry takes at least one byte of it.
  void check_declared(long long count, const std::string& what) const {
    if (count < 0) fail("ERROR: negative number of " + what + ": " + std::to_string(count));
    if (static_cast<std::uintmax_t>(count) > bytes_)
      fail("ERROR: " + std::to_string(count) + " " + what + " declared, more than the file can hold");
  }
  long long line_number() const { return line_number_; }

 private:
  std::ifstream in_;
  std::string label_;
  std::string line_;
  std::uintmax_t bytes_ = 0;
  long long line_number_ = 0;
};

// One record read by a format; the failure `what` when it does not read.
template <class... Targets>
void read_fields(Line_Source& src, std::string_view format, const std::string& what, Targets&&... targets) {
  const std::string& line = src.need(what);
  if (fio::read_formatted(line, format, std::forward<Targets>(targets)...) != 0) src.fail(what);
}

// n values, `per_line` to a line, each line read by `format`. A block of no
// values is one empty line, as the engine writes it.
template <class T>
void read_block(Line_Source& src, std::span<T> values, std::size_t per_line, std::string_view format,
                const std::string& what) {
  if (values.empty()) src.need(what);
  for (std::size_t first = 0; first < values.size(); first += per_line) {
    std::span<T> part = values.subspan(first, std::min(per_line, values.size() - first));
    read_fields(src, format, what, part);
  }
}

// Values in free format, continuing over as many lines as they need.
template <class T>
void read_free(Line_Source& src, std::span<T> values, const std::string& what) {
  std::string text;
  for (;;) {
    const std::string& line = src.need(what);
    text += line;
    text += '\n';
    const int status = fio::read_list(std::string_view(text), values);
    if (status == 0) return;
    if (status > 0) src.fail(what);
  }
}

void allocate_points(Powder_Pattern_Type& pattern, int npts, bool with_background, bool with_sigma) {
  const std::size_t n = static_cast<std::size_t>(npts);
  pattern.npoints = npts;
  pattern.x.assign(n, 0.0f);
  pattern.y.assign(n, 0.0f);
  pattern.calc.assign(n, 0.0f);
  pattern.alloc_x = pattern.alloc_y = pattern.alloc_calc = true;
  if (with_background) {
    pattern.background.assign(n, 0.0f);
    pattern.alloc_background = true;
  }
  if (with_sigma) {
    pattern.sigma.assign(n, 0.0f);
    pattern.alloc_sigma = true;
  }
}

void allocate_reflections(Profile_Type& profile, int nref) {
  if (nref < 1) return;
  const std::size_t n = static_cast<std::size_t>(nref);
  profile.refl_code.emplace(n, 0);
  profile.refl_vk.emplace(n, 0);
  profile.refl_phase.emplace(n, 0);
  profile.refl_pos.emplace(n, 0.0f);
  profile.refl_label.emplace(n);
}

// The reflection arrays cut to their first n entries.
void keep_reflections(Profile_Type& profile, int n) {
  profile.nref = n;
  if (!profile.refl_code) return;
  const std::size_t m = static_cast<std::size_t>(n);
  profile.refl_code->resize(m);
  profile.refl_vk->resize(m);
  profile.refl_phase->resize(m);
  profile.refl_pos->resize(m);
  profile.refl_label->resize(m);
}

// The counts of the phases, in one group for up to 8 phases, else a group
// for phases 1 to 8 and one for phases 9 on: each group the reflection
// counts of its phases, then their vector counts; the last group holds one
// value more when `extra` is set, which is returned (0 otherwise). ic and
// nvk get 16 entries, zero beyond the phases.
template <class Read_Group>
int read_phase_counts(int nphases, std::vector<int>& ic, std::vector<int>& nvk, bool extra, Read_Group read_group) {
  ic.assign(max_profile_phases, 0);
  nvk.assign(max_profile_phases, 0);
  int last_value = 0;
  const auto group = [&](int first, int last, int number, bool with_extra) {
    const int n = last - first + 1;
    std::vector<int> v(static_cast<std::size_t>(2 * n + (with_extra ? 1 : 0)), 0);
    read_group(std::span<int>(v), number);
    for (int k = 1; k <= n; ++k) {
      at1(ic, first + k - 1) = at1(v, k);
      at1(nvk, first + k - 1) = at1(v, n + k);
    }
    if (with_extra) last_value = v.back();
  };
  if (nphases <= 8) {
    group(1, nphases, 1, extra);
  } else {
    group(1, 8, 1, false);
    group(9, nphases, 2, extra);
  }
  return last_value;
}

// The counts of the phases: nvk becomes the profile's list and sizes the
// vector table (kmax the largest count), nref the sum of the reflections.
void set_phase_counts(Line_Source& src, Profile_Type& profile, const std::vector<int>& ic, const std::vector<int>& nvk) {
  long long nref = 0;
  int kmax = 0;
  for (int p = 1; p <= profile.nphases; ++p) {
    if (at1(ic, p) < 0 || at1(nvk, p) < 0)
      src.fail("ERROR: negative count of reflections or propagation vectors for phase " + std::to_string(p));
    nref += at1(ic, p);
    kmax = std::max(kmax, at1(nvk, p));
  }
  src.check_declared(nref, "reflections");
  src.check_declared(static_cast<long long>(kmax) * profile.nphases, "propagation vectors");
  profile.nref = static_cast<int>(nref);
  profile.nvk.emplace(nvk.begin(), nvk.begin() + profile.nphases);
  profile.vk.emplace(kmax, profile.nphases);
}

int total_vectors(const Profile_Type& profile) {
  int sum = 0;
  for (int n : *profile.nvk) sum += n;
  return sum;
}

// One line (3F10.5) per propagation vector, phase by phase.
void read_vectors(Line_Source& src, Profile_Type& profile, const std::string& what) {
  for (int p = 1; p <= profile.nphases; ++p)
    for (int k = 1; k <= at1(*profile.nvk, p); ++k) {
      std::array<float, 3> v{};
      read_fields(src, "(3F10.5)", what, v);
      for (int c = 1; c <= 3; ++c) (*profile.vk)(c, k, p) = at1(v, c);
    }
}

void check_phases(Line_Source& src, int nphases) {
  if (nphases > max_profile_phases)
    src.fail("ERROR: the file declares " + std::to_string(nphases) + " phases, more than the limit of " +
             std::to_string(max_profile_phases));
  if (nphases < 0) src.fail("ERROR: negative number of phases: " + std::to_string(nphases));
}

void check_regions(Line_Source& src, int nexcl) {
  if (nexcl > max_excluded_regions)
    src.fail("ERROR: the file declares " + std::to_string(nexcl) + " excluded regions, more than the limit of " +
             std::to_string(max_excluded_regions));
  if (nexcl < 0) src.fail("ERROR: negative number of excluded regions: " + std::to_string(nexcl));
}

void check_points(Line_Source& src, int npts) {
  src.check_declared(npts, "points");
  if (npts > tlvr::powder_patterns::max_pattern_points)
    src.fail("ERROR: " + std::to_string(npts) + " points, more than a pattern may hold");
}

// The label of reflection i by its phase, indices and vector; a vector
// number beyond its phase's list gives the label without a vector.
std::string label_of(const Profile_Type& profile, int i, const std::array<int, 3>& hkl) {
  const int phase = at1(*profile.refl_phase, i);
  const int k = at1(*profile.refl_vk, i);
  if (k >= 1 && profile.nvk && phase >= 1 && phase <= profile.nphases && k <= at1(*profile.nvk, phase)) {
    const std::array<float, 3> v{(*profile.vk)(1, k, phase), (*profile.vk)(2, k, phase), (*profile.vk)(3, k, phase)};
    return reflection_label(hkl, phase, &v);
  }
  return reflection_label(hkl, phase);
}

bool in_excluded_region(const Profile_Type& profile, float x) {
  for (int j = 1; j <= profile.nexcl; ++j)
    if (at1(profile.excl_min, j) <= x && x <= at1(profile.excl_max, j)) return true;
  return false;
}

// ymax: the larger of the largest y and ycalc over the points in no excluded
// region (from 0); ymin: the smaller of the smallest y and ycalc of all.
void set_intensity_range(Powder_Pattern_Type& pattern, const Profile_Type& profile) {
  float ymax = 0.0f;
  float ymin = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < pattern.x.size(); ++i) {
    const float y = static_cast<float>(pattern.y[i]);
    ymin = std::min({ymin, y, pattern.calc[i]});
    if (!in_excluded_region(profile, static_cast<float>(pattern.x[i]))) ymax = std::max({ymax, y, pattern.calc[i]});
  }
  pattern.y_max = ymax;
  pattern.y_min = pattern.x.empty() ? 0.0f : ymin;
}

// The extremes of x, y and ycalc over every point (the single-crystal and
// pair-distance variants).
void set_full_ranges(Powder_Pattern_Type& pattern) {
  if (pattern.x.empty()) return;
  const auto [xmin, xmax] = std::minmax_element(pattern.x.begin(), pattern.x.end());
  const auto [ymin, ymax] = std::minmax_element(pattern.y.begin(), pattern.y.end());
  const auto [cmin, cmax] = std::minmax_element(pattern.calc.begin(), pattern.calc.end());
  pattern.x_min = *xmin;
  pattern.x_max = *xmax;
  pattern.y_max = std::max(static_cast<float>(*ymax), *cmax);
  pattern.y_min = std::min(static_cast<float>(*ymin), *cmin);
}

// ---------------------------------------------------------------------------
// The older layout ("3111" on line 2).
void read_older_layout(Line_Source& src, Powder_Pattern_Type& pattern, Profile_Type& profile) {
  float thmax = 0, thmin = 0, ste = 0;
  int ivers = 0;
  read_fields(src, "(2F8.3,F8.5,I8)", "ERROR: thmax,thmin,ste,ivers", thmax, thmin, ste, ivers);
  pattern.x_min = thmin;
  pattern.x_max = thmax;

  int nphases = 0, npts = 0;
  float lambda1 = 0, lambda2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
  read_fields(src, "(I3,I7,5F10.5)", "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9", nphases, npts, lambda1,
              lambda2, glb1, glb8, glb9);
  check_phases(src, nphases);
  profile.nphases = nphases;
  pattern.conversion[0] = lambda1;
  pattern.conversion[1] = lambda2;
  if (npts < 1) src.fail("ERROR: npts <= 0");
  check_points(src, npts);
  allocate_points(pattern, npts, true, false);

  // The counts in the 5-column fields the engine writes them in: the
  // reflections of the phases, then their vectors; with more than 8 phases
  // a second line for phases 9 on (and one more field, not used).
  std::vector<int> ic, nvk;
  read_phase_counts(nphases, ic, nvk, false, [&](std::span<int> values, int line) {
    read_fields(src, "(17I5)",
                nphases <= 8 ? "ERROR: reading nphases <= 8"
                             : "ERROR: reading nphases > 8 (Part " + std::to_string(line) + ")",
                values);
  });
  set_phase_counts(src, profile, ic, nvk);
  allocate_reflections(profile, profile.nref);

  read_block(src, std::span<double>(pattern.y), 8, "(8(F7.0,1X))", "ERROR: reading Yobs values");
  read_block(src, std::span<float>(pattern.calc), 8, "(8(F7.0,1X))", "ERROR: reading Ycalc values");
  std::vector<int> no_codes;
  std::vector<float> no_positions;
  std::span<int> codes = profile.refl_code ? std::span<int>(*profile.refl_code) : std::span<int>(no_codes);
  read_block(src, codes, 8, "(8I10)", "ERROR: loading reflection codes");
  if (profile.nref >= 1) {
    const long long codes_line = src.line_number();
    for (int i = 1; i <= profile.nref; ++i) {
      const int phase = decode_reflection_code(at1(*profile.refl_code, i)).phase;
      if (phase < 1 || phase > nphases)
        throw Read_Failure{"ERROR: loading reflection codes: reflection " + std::to_string(i) + " is of phase " +
                           std::to_string(phase) + ", outside 1 to " + std::to_string(nphases) + " (lines up to " +
                           std::to_string(codes_line) + ")"};
      at1(*profile.refl_phase, i) = phase;
    }
  }
  std::span<float> positions = profile.refl_pos ? std::span<float>(*profile.refl_pos) : std::span<float>(no_positions);
  read_block(src, positions, 10, "(10F8.3)", "ERROR: loading angular positions of reflections");

  int nexcl = 0;
  read_fields(src, "(I8)", "ERROR: reading number of excluded regions", nexcl);
  check_regions(src, nexcl);
  profile.nexcl = nexcl;
  for (int j = 1; j <= nexcl; ++j) {
    float low = 0, high = 0;
    read_fields(src, "(2F8.2)", "ERROR: reading excluded regions", low, high);
    at1(profile.excl_min, j) = low - Prf_Shift(low, glb1, glb8, glb9);
    at1(profile.excl_max, j) = high - Prf_Shift(high, glb1, glb8, glb9);
  }

  if (total_vectors(profile) != 0) {
    read_vectors(src, profile, "ERROR: reading propagation vectors");
    std::vector<int> none;
    read_block(src, profile.refl_vk ? std::span<int>(*profile.refl_vk) : std::span<int>(none), 24, "(24I3)",
               "ERROR: reading indices of propagation vectors");
  }

  // The reflection positions of this layout stay as read.
  for (int i = 1; i <= profile.nref; ++i)
    at1(*profile.refl_label, i) = label_of(profile, i, decode_reflection_code(at1(*profile.refl_code, i)).hkl);

  for (int i = 1; i <= npts; ++i) {
    const float t = static_cast<float>(i - 1) * ste + thmin;
    at1(pattern.x, i) = t - Prf_Shift(t, glb1, glb8, glb9);
  }
  set_intensity_range(pattern, profile);
  pattern.scattering_variable = pattern.x.front() > 180.0f ? "TOF" : "2theta";
}

// ---------------------------------------------------------------------------
// The column layouts Prf=+3 and Prf=-3.

// The phase of a reflection by its tick value: the first phase whose tick
// equals it, else the phase whose tick is nearest (the first of equals).
int phase_of_tick(int tick, const std::vector<long long>& ticks) {
  int best = 1;
  long long distance = std::numeric_limits<long long>::max();
  for (int j = 1; j <= static_cast<int>(ticks.size()); ++j) {
    const long long d = std::llabs(at1(ticks, j) - tick);
    if (d == 0) return j;
    if (d < distance) {
      distance = d;
      best = j;
    }
  }
  return best;
}

void read_column_layout(Line_Source& src, const std::string& line2, Powder_Pattern_Type& pattern,
                        Profile_Type& profile, std::string& note) {
  const int columns = Count_Columns(line2);
  if (columns != 7 && columns != 8) src.fail("Error in number of columns");

  int nphases = 0, npts = 0, unit = 0;
  float lambda1 = 0, lambda2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
  bool tof = false;
  if (columns == 8) {
    if (fio::read_formatted(line2, "(I3,I7,5F12.5,I5)", nphases, npts, lambda1, lambda2, glb1, glb8, glb9, unit) != 0)
      src.fail("Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...");
    tof = unit == 1;
  } else {
    if (fio::read_formatted(line2, "(I3,I7,5F12.5)", nphases, npts, lambda1, lambda2, glb1, glb8, glb9) != 0)
      src.fail("Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ...");
    tof = glb8 > 10.0f;
  }
  check_phases(src, nphases);
  profile.nphases = nphases;
  pattern.scattering_variable = tof ? "TOF" : "2theta";
  pattern.conversion[0] = tof ? glb8 : lambda1;
  pattern.conversion[1] = tof ? glb9 : lambda2;
  if (npts < 1) src.fail("ERROR Format Special: npts <= 0");
  check_points(src, npts);
  allocate_points(pattern, npts, true, false);

  std::vector<int> ic, nvk;
  const int nexcl = read_phase_counts(nphases, ic, nvk, true, [&](std::span<int> values, int) {
    read_free(src, values, "Error reading: ic, nvk");
  });
  check_regions(src, nexcl);
  set_phase_counts(src, profile, ic, nvk);
  allocate_reflections(profile, profile.nref);
  const int nref = profile.nref;
  std::vector<int> tick(static_cast<std::size_t>(std::max(nref, 0)), 0);
  std::vector<std::array<int, 3>> hkl(tick.size());

  if (total_vectors(profile) != 0) read_vectors(src, profile, "Error reading propagation vectors");

  const auto corrected = [&](float x) { return tof ? x - glb1 : x - Prf_Shift(x, glb1, glb8, glb9); };
  profile.nexcl = nexcl;
  for (int j = 1; j <= nexcl; ++j) {
    float low = 0, high = 0;
    read_fields(src, "(2F14.5)", "Error reading excluded regions", low, high);
    at1(profile.excl_min, j) = corrected(low);
    at1(profile.excl_max, j) = corrected(high);
  }

  const std::string heading(trimmed(src.need("Error reading headings of columns")));
  bool beside = false;  // Prf=-3: the reflections beside the points
  if (heading.size() == 52) {
    beside = true;
  } else if (heading.size() != 46) {
    src.fail(std::string("Error! Prf is not => Prf=+3 or Prf=-3!") + message_line_break + "Line read: " + heading);
  }

  std::string c1, c2, c3, c4, c5, c6, c7, c8;  // the tab and bracket characters between the fields
  float difference = 0.0f;
  struct Point_Fields {
    double *x, *y;
    float *calc, *difference, *background;
  };
  const auto point = [&](int i) -> Point_Fields {
    return {&at1(pattern.x, i), &at1(pattern.y, i), &at1(pattern.calc, i), &difference, &at1(pattern.background, i)};
  };
  // The ticks of the phases are placed below the highest count: a count that
  // is not a finite number of sensible size is refused at its line.
  const auto check_counts = [&](int i) {
    const std::pair<const char*, double> counts[2] = {{"Yobs", at1(pattern.y, i)}, {"Ycalc", at1(pattern.calc, i)}};
    for (const auto& [field, y] : counts)
      if (!(std::fabs(y) < 1.0e15))
        src.fail(std::string("ERROR: ") + field + " of point " + std::to_string(i) + " out of range");
  };
  int read_reflections = nref;
  if (!beside) {
    const std::string what = "Error reading profile for Prf=+3";
    for (int i = 1; i <= npts; ++i) {
      auto p = point(i);
      read_fields(src, "(F12.4,4(A1,F8.0))", what, *p.x, c1, *p.y, c2, *p.calc, c3, *p.difference, c4, *p.background);
      check_counts(i);
    }
    for (int j = 1; j <= nref; ++j) {
      auto& h = at1(hkl, j);
      read_fields(src, "(F12.4,37X,I8,A1,A1,3I3,A1,A1,I3)", "Error reading reflections for Prf=+3",
                  at1(*profile.refl_pos, j), at1(tick, j), c1, c2, h[0], h[1], h[2], c3, c4, at1(*profile.refl_vk, j));
    }
  } else {
    const std::string what = "Error reading profile for Prf=-3";
    read_reflections = std::min(npts, nref);
    for (int i = 1; i <= npts; ++i) {
      auto p = point(i);
      if (i <= read_reflections) {
        auto& h = at1(hkl, i);
        read_fields(src, "(F12.4,4(A1,F8.0),A1,F12.4,A1,I8,A1,A1,3I3,A1,A1,I3)", what, *p.x, c1, *p.y, c2, *p.calc,
                    c3, *p.difference, c4, *p.background, c5, at1(*profile.refl_pos, i), c6, at1(tick, i), c7, c8, h[0], h[1], h[2],
                    c1, c2, at1(*profile.refl_vk, i));
      } else {
        float unused = 0.0f;
        read_fields(src, "(F12.4,4(A1,F8.0),A1,F12.4)", what, *p.x, c1, *p.y, c2, *p.calc, c3, *p.difference, c4, *p.background, c5,
                    unused);
      }
      check_counts(i);
    }
    if (read_reflections < nref) {
      note = "Warning: " + std::to_string(nref - read_reflections) + " of the " + std::to_string(nref) +
             " reflections of the file were dropped: a Prf=-3 file holds at most one reflection per point (" +
             std::string(trimmed(profile.file_name)) + ")";
      keep_reflections(profile, read_reflections);
    }
  }

  for (double& x : pattern.x) x = corrected(static_cast<float>(x));
  for (int j = 1; j <= profile.nref; ++j) at1(*profile.refl_pos, j) = corrected(at1(*profile.refl_pos, j));

  float ymax_all = 0.0f;
  for (std::size_t i = 0; i < pattern.y.size(); ++i)
    ymax_all = std::max({ymax_all, static_cast<float>(pattern.y[i]), pattern.calc[i]});
  const long long s = static_cast<long long>(ymax_all * 0.0625f);
  std::vector<long long> ticks(static_cast<std::size_t>(std::max(nphases, 1)));
  for (int j = 1; j <= static_cast<int>(ticks.size()); ++j) at1(ticks, j) = -(j - 1) * s;
  for (int j = 1; j <= profile.nref; ++j) {
    const int phase = phase_of_tick(at1(tick, j), ticks);
    at1(*profile.refl_phase, j) = phase;
    at1(*profile.refl_code, j) = encode_reflection_code(phase, at1(hkl, j));
    at1(*profile.refl_label, j) = label_of(profile, j, at1(hkl, j));
  }

  pattern.x_min = pattern.x.front();
  pattern.x_max = pattern.x.back();
  set_intensity_range(pattern, profile);
}

// ---------------------------------------------------------------------------
// The single-crystal list (" Sin" on line 2): one reflection a line.
void read_single_crystal(Line_Source& src, Powder_Pattern_Type& pattern, Profile_Type& profile) {
  struct Entry {
    float x, y, calc, sigma;
    std::array<int, 3> hkl;
  };
  std::vector<Entry> entries;
  std::string line;
  while (src.next(line)) {
    if (trimmed(line).empty()) continue;
    Entry e{};
    float skipped = 0.0f;
    if (fio::read_list(std::string_view(line), e.x, e.y, e.calc, e.sigma, skipped, e.hkl[0], e.hkl[1], e.hkl[2]) != 0)
      src.fail("ERROR: reading the single-crystal list (sin(theta)/lambda, Gobs, Gcal, Sigma, DIF/Sigma, h, k, l)");
    entries.push_back(e);
  }
  const int npts = static_cast<int>(entries.size());
  allocate_points(pattern, npts, false, true);
  profile.nphases = 1;
  profile.nref = npts;
  allocate_reflections(profile, npts);
  for (int i = 1; i <= npts; ++i) {
    const Entry& e = at1(entries, i);
    at1(pattern.x, i) = e.x;
    at1(pattern.y, i) = e.y;
    at1(pattern.calc, i) = e.calc;
    at1(pattern.sigma, i) = e.sigma;
    at1(*profile.refl_phase, i) = 1;
    at1(*profile.refl_pos, i) = e.x;
    at1(*profile.refl_code, i) = encode_reflection_code(1, e.hkl);
    at1(*profile.refl_label, i) = reflection_label(e.hkl, 1);
  }
  if (npts >= 1) {
    set_full_ranges(pattern);
    pattern.scattering_variable = "mono";
    profile.kind = "MONO";
  }
}

// ---------------------------------------------------------------------------
// The pair-distance file ("# R " on line 2) and its pair files.

// A pair file held in memory, read in two passes: the counts of its kinds,
// then the distances.
struct Pair_File {
  std::string path;
  std::vector<std::string> lines;
};

bool load_pair_file(const std::string& name, const Profile_Type& profile, Pair_File& out) {
  std::vector<std::string> candidates{name};
  if (!profile.file_dir.empty() && !fs::path(name).is_absolute())
    candidates.push_back(profile.file_dir + Startup_Config.path_sep + name);
  for (const std::string& path : candidates) {
    std::error_code error;
    if (fs::is_directory(path, error)) continue;
    Line_Source src(path, path);
    if (!src.is_open()) continue;
    out.path = path;
    std::string line;
    while (src.next(line)) out.lines.push_back(line);
    return true;
  }
  return false;
}

// Reads the lines of a pair file in order, with its name and line in the
// message of a failure.
class Pair_Lines {
 public:
  explicit Pair_Lines(const Pair_File& file) : file_(file) {}
  const std::string& need(const std::string& what) {
    if (next_ >= file_.lines.size()) fail(what + ": the file ends");
    return file_.lines[next_++];
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw Read_Failure{what + " (line " + std::to_string(next_) + " of the pair file " + file_.path + ")"};
  }

 private:
  const Pair_File& file_;
  std::size_t next_ = 0;
};

// Lines 1 to 3 and the counts of the kinds of a pair file.
std::vector<int> pair_kind_counts(Pair_Lines& in, std::size_t bytes) {
  in.need("ERROR: reading the pair file");
  const std::string& second = in.need("ERROR: reading the number of pair kinds");
  const std::size_t colon = second.find(':');
  int n = 0;
  if (colon == std::string::npos || fio::read_list(std::string_view(second).substr(colon + 1), n) != 0)
    in.fail("ERROR: reading the number of pair kinds");
  if (n < 0 || static_cast<std::size_t>(n) > bytes) in.fail("ERROR: impossible number of pair kinds " + std::to_string(n));
  in.need("ERROR: reading the pair file");
  std::vector<int> counts(static_cast<std::size_t>(n), 0);
  for (int& count : counts) {
    if (fio::read_formatted(in.need("ERROR: reading the number of distances of a pair kind"), "(I8)", count) != 0 ||
        count < 0 || static_cast<std::size_t>(count) > bytes)
      in.fail("ERROR: reading the number of distances of a pair kind");
  }
  return counts;
}

std::size_t bytes_of(const Pair_File& file) {
  std::size_t bytes = 0;
  for (const auto& line : file.lines) bytes += line.size() + 1;
  return bytes;
}

void read_pair_distance(Line_Source& src, Powder_Pattern_Type& pattern, Profile_Type& profile, int& status) {
  std::vector<std::string> pair_names;
  std::string line;
  for (;;) {
    if (!src.next(line)) src.fail_after_end("ERROR: the file ends inside its header of pair files");
    if (line.find("Pairs") == std::string::npos) break;
    if (static_cast<int>(pair_names.size()) == max_pair_files)
      src.fail("ERROR: more pair files than the limit of " + std::to_string(max_pair_files));
    const std::size_t colon = line.find(':');
    pair_names.emplace_back(tlvr::text::stripped(colon == std::string::npos ? line : line.substr(colon + 1)));
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return;  // status -1, message unchanged
  int npts = 0;
  if (fio::read_list(std::string_view(line).substr(colon + 1), npts) != 0)
    src.fail("ERROR: reading the number of points after the colon");
  if (npts < 1) src.fail("ERROR: npts <= 0");
  check_points(src, npts);

  allocate_points(pattern, npts, false, true);
  src.need("ERROR: reading the legend lines");
  src.need("ERROR: reading the legend lines");
  for (int i = 1; i <= npts; ++i) {
    const std::string& point = src.need("ERROR: reading the points (r, Gobs, Sigma, Gcalc)");
    if (fio::read_list(std::string_view(point), at1(pattern.x, i), at1(pattern.y, i), at1(pattern.sigma, i),
                       at1(pattern.calc, i)) != 0)
      src.fail("ERROR: reading the points (r, Gobs, Sigma, Gcalc)");
  }
  for (double& v : pattern.y) v *= 1000.0;
  for (float& v : pattern.calc) v *= 1000.0f;
  for (double& v : pattern.sigma) v *= 1000.0;

  // First pass: the counts of every pair file that can be read.
  std::vector<Pair_File> files(pair_names.size());
  std::vector<bool> present(pair_names.size(), false);
  long long nref = 0;
  for (std::size_t f = 0; f < pair_names.size(); ++f) {
    if (pair_names[f].empty() || !load_pair_file(pair_names[f], profile, files[f])) continue;
    present[f] = true;
    Pair_Lines in(files[f]);
    long long in_file = 0;
    for (int count : pair_kind_counts(in, bytes_of(files[f]))) in_file += count;
    if (in_file > static_cast<long long>(bytes_of(files[f])))
      in.fail("ERROR: " + std::to_string(in_file) + " distances declared, more than the pair file can hold");
    nref += in_file;
  }
  profile.nref = static_cast<int>(nref);
  allocate_reflections(profile, profile.nref);

  // Second pass: the distances, numbered on from 1 in file order.
  int j = 0;
  for (std::size_t f = 0; f < pair_names.size(); ++f) {
    if (!present[f]) continue;
    Pair_Lines in(files[f]);
    const std::vector<int> counts = pair_kind_counts(in, bytes_of(files[f]));
    for (int m = 1; m <= static_cast<int>(counts.size()); ++m) {
      in.need("ERROR: reading the heading of a pair kind");
      std::string name(tlvr::text::stripped(in.need("ERROR: reading the label of a pair kind")));
      name = tlvr::text::cut_to(name.substr(0, name.find(' ')), reflection_label_width);
      in.need("ERROR: reading the heading of the distances");
      for (int d = 1; d <= at1(counts, m); ++d) {
        int number = 0, multiplicity = 0;
        float distance = 0.0f, fwhm = 0.0f;
        if (fio::read_list(std::string_view(in.need("ERROR: reading a distance (Num, Rij, fwhm, mult)")), number,
                           distance, fwhm, multiplicity) != 0)
          in.fail("ERROR: reading a distance (Num, Rij, fwhm, mult)");
        ++j;
        at1(*profile.refl_pos, j) = distance;
        at1(*profile.refl_phase, j) = static_cast<int>(f) + 1;
        at1(*profile.refl_code, j) = m;
        at1(*profile.refl_label, j) = pair_label(distance, name, multiplicity);
      }
    }
  }
  profile.nphases = profile.nref != 0 ? static_cast<int>(pair_names.size()) : 1;

  set_full_ranges(pattern);
  pattern.scattering_variable = "Distance";
  profile.kind = "PRF";
  status = 0;
}

}  // namespace

float Prf_Shift(float x, float glb1, float glb8, float glb9, bool time_of_flight) {
  if (time_of_flight) return glb1;
  const float half = 0.5f * x * degrees_to_radians;
  return glb1 + glb8 * std::cos(half) + glb9 * std::sin(half);
}

int Count_Columns(std::string_view text) {
  int count = 0;
  bool in_value = false;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (!blank && !in_value) ++count;
    in_value = !blank;
  }
  return count;
}

void Read_Prf_File(std::string_view file, Powder_Pattern_Type& pattern, Profile_Type& profile, int& status,
                   std::string& message) {
  fio::Runtime_Error_Kept kept;  // the runtime's error state is the caller's
  Reset_Pattern(pattern);
  Reset_Profile(profile);
  status = -1;
  const std::string path(trimmed(file));
  try {
    std::error_code error;
    if (!fs::exists(path, error)) throw Read_Failure{"ERROR 00: File not found (" + path + ")"};
    if (fs::is_directory(path, error)) throw Read_Failure{"Error open file (" + path + " is a folder)"};
    Line_Source src(path, path);
    if (!src.is_open()) throw Read_Failure{"Error open file (" + path + ")"};

    const std::size_t sep = path.rfind(Startup_Config.path_sep);
    if (sep != std::string::npos && sep >= 1) {
      profile.file_dir = tlvr::text::cut_to(path.substr(0, sep), profile_file_name_width);
      profile.file_name = tlvr::text::cut_to(path.substr(sep + 1), profile_file_name_width);
    } else {
      profile.file_name = tlvr::text::cut_to(path, profile_file_name_width);
    }
    profile.kind = "PRF";

    const std::string line1 = src.need("ERROR: Reading line 1");
    if (line1.compare(0, 4, "IGOR") == 0) src.fail("ERROR: file type IGOR");
    std::string_view title = tlvr::text::stripped(line1);
    if (title.substr(0, 6) == "Title:") title.remove_prefix(6);
    pattern.title = tlvr::text::cut_to(title, tlvr::powder_patterns::title_width);

    const std::string line2 = src.need("ERROR: Reading line 2");
    const std::string_view head = std::string_view(line2).substr(0, 4);
    std::string note;
    if (head == "3111") {
      read_older_layout(src, pattern, profile);
      status = 0;
    } else if (head == " Sin") {
      read_single_crystal(src, pattern, profile);
      status = 0;
    } else if (head == "# R ") {
      read_pair_distance(src, pattern, profile, status);
    } else {
      read_column_layout(src, line2, pattern, profile, note);
      status = 0;
    }
    if (!note.empty()) message = tlvr::text::cut_to(note, message_width);
  } catch (const Read_Failure& failure) {
    status = -1;
    message = tlvr::text::cut_to(failure.message, message_width);
  } catch (const std::bad_alloc&) {
    status = -1;
    message = "ERROR: not enough memory to read " + tlvr::text::cut_to(path, message_width - 40);
  }
}

}  // namespace vantor2006
