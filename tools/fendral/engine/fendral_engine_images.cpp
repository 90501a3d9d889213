// Output names that never overwrite a file by accident, and the
// selected-area diffraction image of a reciprocal plane through c*: its
// samples integrated column by column, their scale, and the raw big-endian
// pixel file.
#include <algorithm>  // max, min
#include <array>
#include <cerrno>
#include <cmath>      // sqrt, log, abs
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"

namespace tlvr::fendral {

using detail::nearest_integer;
using detail::print_formatted;

namespace {

// Numbered names run from stem1 to stem999.
constexpr int last_name_number = 999;
// The kinds of numbered outputs a run writes.
constexpr std::array<std::string_view, 6> run_output_kinds = {".out", ".dat", ".prf", ".pxt", ".sadp", ".str"};

// The pixel of m = 0 (from 1) and the half width of an image row.
constexpr int centre_pixel = 129;
// Also the number of l intervals between l = 0 and the upper bound, which ties the row count of
// the image to its width.
constexpr int half_row = 128;

// Largest column counts, symmetric and general; the samples of all columns
// must fit the sample array.
int column_limit(int samples_per_column) { return max_spectrum_points / samples_per_column - 1; }

std::string without_trailing_blanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

// The link itself is examined, not its target, so a dangling link still counts as taken.
bool name_taken(const std::string& name) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(name, ec);
  // A name that cannot be looked at is not offered either.
  return ec ? ec != std::errc::no_such_file_or_directory : std::filesystem::exists(status);
}

// The in-plane part X of 1/d^2 along image column m = 1 of the plane, and
// the row (h, k) of column m; 0 for a plane that is not one of the four.
double plane_coefficient(const Engine_Data& e, int plane) {
  // Column m lies at 1/d^2 = X m^2 when l = 0. The cross term enters with the sign of h k: plus
  // for the row (m, m), minus for (m, -m).
  switch (plane) {
    case 1: return e.recip_hh;
    case 2: return e.recip_kk;
    case 3: return e.recip_hh + e.recip_kk + e.recip_hk;
    case 4: return e.recip_hh + e.recip_kk - e.recip_hk;
    default: return 0.0;
  }
}

// The default stands for plane 4; GETSAD rejects other plane numbers before it asks for a row.
std::array<int, 2> plane_row(int plane, int m) {
  switch (plane) {
    case 1: return {m, 0};
    case 2: return {0, m};
    case 3: return {m, m};
    default: return {m, -m};
  }
}

// Counts from 1. The samples occupy raw_spectrum, the array of the powder pattern, so making an
// image overwrites that spectrum.
double& sample(Engine_Data& e, long index) { return e.raw_spectrum[static_cast<std::size_t>(index - 1)]; }

// The drawn sample j (0 .. row count - 1) of column m: the j-th l interval
// of that column, past its leading zero in the general case.
double drawn_sample(const Engine_Data& e, int m, int j) {
  // In the general case a column holds 257 samples, so the first drawn sample of column 2 has
  // index 2 * 257 + 1 = 515.
  const long first = static_cast<long>(m) * e.sadp_samples_per_column + (e.sadp_l_symmetric ? 0 : 1);
  return e.raw_spectrum[static_cast<std::size_t>(first + j)];
}

}  // namespace

// A dot counts as the start of an extension only after the last slash: "runs.v2/case" stays whole,
// while "runs.v2/case.dat" loses ".dat".
std::string Output_Root(std::string_view input_name) {
  const std::string input = without_trailing_blanks(input_name);
  const std::size_t directory_end = input.find_last_of('/');
  const std::size_t dot = input.find_last_of('.');
  const bool has_extension = dot != std::string::npos && (directory_end == std::string::npos || dot > directory_end);
  return has_extension ? input.substr(0, dot) : input;
}

// Keeps the number it finds in e, so that the outputs of one run share it. With replace set, the
// plain name is returned without looking for an existing file.
std::string Unique_Output_Name(Engine_Data& e, std::string_view root, std::string_view extension, bool& ok,
                               bool replace) {
  ok = true;
  const std::string stem = without_trailing_blanks(root);
  const std::string ext = without_trailing_blanks(extension);
  if (replace) return stem + ext;
  if (e.output_number == 0 || e.output_stem != stem) {
    // The first number free for every kind of output of the run.
    for (int i = 1; i <= last_name_number && e.output_number == 0; ++i) {
      // The requested extension is tested as well, since it need not be among the listed kinds. An
      // existing case1.prf alone moves a new run to number 2.
      bool free = !name_taken(stem + std::to_string(i) + ext);
      for (const std::string_view kind : run_output_kinds)
        free = free && !name_taken(stem + std::to_string(i) + std::string(kind));
      if (free) {
        e.output_number = i;
        e.output_stem = stem;
      }
    }
  }
  // The shared number is tested again, because a file of this kind may have been written under it
  // since.
  if (e.output_number != 0 && e.output_stem == stem) {
    std::string name = stem + std::to_string(e.output_number) + ext;
    if (!name_taken(name)) return name;
  }
  // Otherwise take the first number free for this extension alone, without changing the number of
  // the run.
  for (int i = 1; i <= last_name_number; ++i) {
    std::string name = stem + std::to_string(i) + ext;
    if (!name_taken(name)) return name;
  }
  ok = false;
  engine_print("ERROR: All output names from " + stem + "1" + ext + " to " + stem + std::to_string(last_name_number) +
               ext + " exist.");
  return {};
}

// Opens the file before the integration, so an unusable name fails before the long calculation.
// The pixel ceiling must be set before GETSAD, which derives the scale from it.
void Open_Sadp(Engine_Data& e, std::string_view input_name, std::string& file_name, bool& ok) {
  file_name = Unique_Output_Name(e, Output_Root(input_name), ".sadp", ok, e.replace_files);
  if (!ok) return;
  std::ofstream sadp(file_name, std::ios::binary | std::ios::trunc);
  if (!sadp) {
    engine_print("Problems opening output file " + file_name);
    print_formatted("(A,I0)", "IOSTAT = ", errno);
    ok = false;
    return;
  }
  engine_print("");
  if (e.sadp_bit_depth == 8) {
    engine_print("File will be saved in unsigned 8-bit format.");
    e.sadp_max_value = 255;
  } else {
    engine_print("File will be saved in unsigned 16-bit format.");
    e.sadp_max_value = 32767;
  }
  // A local copy: GETSAD lowers it, and WRTSAD needs the lowered value, while the setting in e
  // stays as it was.
  double l_upper = e.sadp_l_upper;
  int column_count = 0;
  GETSAD(e, e.sadp_adaptive == 1 ? AGLQ16 : GLQ16, e.sadp_plane, l_upper, column_count, file_name, ok);
  if (ok) WRTSAD(e, sadp, file_name, e.sadp_plane, l_upper, column_count, ok);
}

// Fills the sample array column by column, replaces the direct beam, applies the logarithm and
// then finds the scale. On return column_count is the index of the last column, so there is one
// column more than its value.
void GETSAD(Engine_Data& e, Streak_Integrator integrate, int plane, double& l_upper, int& column_count,
            std::string_view file_name, bool& ok) {
  // The largest 1/d^2 that can be reached, at sin(theta) = 1.
  const double q2_max = 4.0 / (e.wavelength * e.wavelength);
  const double q2_top = e.recip_ll * l_upper * l_upper;
  if (!(q2_top > 0.0)) {
    print_formatted("(A,G12.5)", "ERROR: Illegal value in GETSAD: 1/d**2 = ", q2_top);
    ok = false;
    return;
  }
  if (q2_top > q2_max) {
    engine_print("Upper bound exceeds 180 degrees!");
    // The small subtraction keeps the bound just inside the limit.
    l_upper = 2.0 / (e.wavelength * std::sqrt(e.recip_ll)) - 1.0e-10;
    print_formatted("(A,G12.5)", "Upper bound reduced to ", l_upper);
  }
  const double x = plane_coefficient(e, plane);
  // This test must precede the division by x, which is 0 for an unknown plane.
  if (plane < 1 || plane > 4) {
    print_formatted("(A,I3)", "ERROR: Illegal view value in GETSAD", plane);
    ok = false;
    return;
  }
  // The columns reach as far in 1/d as the l axis does: x = 0.04, recip_ll = 0.01 and l_upper = 8
  // give sqrt(0.25) * 8 = 4.
  const double columns = std::sqrt(e.recip_ll / x) * l_upper;
  column_count = columns < max_spectrum_points ? static_cast<int>(columns) : max_spectrum_points;

  // Moving the bounds by half an interval centres one interval on l = 0, so the direct beam falls
  // into a single sample. An upper bound of 12.8 gives dl = 0.1 and l_upper = 12.75; the symmetric
  // case then starts at -0.05 with 129 intervals, the general one at -12.75 with 256.
  const double dl = l_upper / half_row;
  l_upper -= dl / 2.0;
  const bool symmetric = e.sadp_l_symmetric;
  const double lowest = symmetric ? -dl / 2.0 : -l_upper;
  e.sadp_row_count = symmetric ? half_row : 2 * half_row;
  const long long intervals = nearest_integer((l_upper - 1.0e-10 - lowest) / dl + 1.0);
  // Every column holds its l intervals, after one leading zero for l = -L in
  // the general case.
  e.sadp_samples_per_column = static_cast<int>(std::min<long long>(intervals, max_spectrum_points)) + (symmetric ? 0 : 1);
  if (e.sadp_samples_per_column < e.sadp_row_count + (symmetric ? 0 : 1)) {
    print_formatted("(A,I0)", "Error in GETSAD: loop counter is too small. cnt = ", e.sadp_samples_per_column);
    ok = false;
    return;
  }
  if (static_cast<long long>(column_count + 1) * e.sadp_samples_per_column > max_spectrum_points)
    column_count = column_limit(e.sadp_samples_per_column);
  // At least 1, as it divides the interval counter below.
  const long long progress = std::max<long long>(1, nearest_integer(l_upper / (20.0 * dl)));
  // Zero, not one, selects the logarithmic scale.
  const bool log_scale = e.sadp_log_scale == 0;

  long stored = 0, origin = 0;
  auto store = [&](double value) { sample(e, ++stored) = value; };
  for (int m = 0; m <= column_count; ++m) {
    const auto [h, k] = plane_row(plane, m);
    print_formatted("(A,I3,A,I3,10X,3A)", "h = ", h, " k = ", k, "'", file_name, "'");
    Row_Setup(e, h, k);
    auto overflow = [&](double l) {
      if (stored < max_spectrum_points) return false;
      print_formatted("(A,I3,A,I3,A,G12.5)", "ERROR in GETSAD: spectrum array overflow at h = ", h, ", k = ", k,
                      ", l = ", l);
      ok = false;
      return true;
    };
    if (!symmetric) {
      if (overflow(lowest)) return;
      store(0.0);
    }
    for (long long i = 0; i < intervals; ++i) {
      const double l0 = lowest + static_cast<double>(i) * dl, l1 = l0 + dl;
      if (overflow(l0)) return;
      double intensity = 0.0;
      // The direct beam is not integrated. Its place is kept with a zero and remembered, to be
      // filled from its neighbours once they are known.
      if (m == 0 && l0 < 0.0 && l1 > 0.0) {
        // The interval holding the direct beam.
        store(0.0);
        origin = stored;
      } else {
        // An interval whose upper end lies beyond the limit still stores its zero, since
        // drawn_sample relies on columns of equal length.
        if (!(detail::q_squared(e, h, k, l1) > q2_max)) {
          intensity = integrate(e, h, k, l0, l1, ok);
          if (!ok) {
            print_formatted("(A,I3,A,I3,A,G12.5)", "ERROR in GETSAD at h = ", h, ", k = ", k, ", l = ", l0);
            return;
          }
          if (e.radiation_type == radiation_xray)
            intensity *= detail::polarisation_factor(detail::sin_theta(e, detail::q_squared(e, h, k, l0 + dl / 2.0)));
        }
        store(intensity);
      }
      if (i % progress == 0) {
        if (log_scale)
          print_formatted("(A,G12.5,A,G12.5)", "l = ", l0, " log(intensity) = ",
                          intensity + 1.0 > 0.0 ? std::log(intensity + 1.0) : 0.0);
        else
          print_formatted("(A,G12.5,A,G12.5)", "l = ", l0, " intensity = ", intensity);
      }
    }
  }
  if (stored < 2 || column_count < 0) {
    print_formatted("(A,I0)", "Error in GETSAD: loop counter is too small. cnt = ", column_count);
    ok = false;
    return;
  }
  // Slightly above its neighbours, the origin passes the strict peak test below without outshining
  // the pattern. This has to happen before the logarithm, as the factor applies to intensities.
  if (origin > 0) {
    const double next = origin < stored ? sample(e, origin + 1) : 0.0;
    const double before = origin > 1 ? sample(e, origin - 1) : 0.0;
    sample(e, origin) = 1.0001 * (symmetric ? next : std::max(before, next));
  }
  // Adding 1 maps zero intensity to 0 and keeps weak samples from going negative; 999 becomes
  // about 6.9.
  if (log_scale)
    for (long i = 1; i <= stored; ++i) {
      double& s = sample(e, i);
      s = s + 1.0 > 0.0 ? std::log(s + 1.0) : 0.0;
    }

  // The largest and second largest peak of the drawn samples; the origin
  // opens the list when it is the first sample of all.
  const bool origin_first = symmetric && origin == 1;
  double largest = origin_first ? sample(e, 1) : 0.0, second = 0.0;
  // Peaks of 5, 9 and 7 leave 9 as the largest and 7 as the second. A peak equal to the largest
  // becomes the second.
  auto consider = [&](double peak) {
    if (peak > largest) {
      second = largest;
      largest = peak;
    } else if (peak > second) {
      second = peak;
    }
  };
  const int rows = e.sadp_row_count;
  for (int m = 0; m <= column_count; ++m) {
    // The first sample has a neighbour on one side only. The origin is skipped here if it already
    // opened the list.
    const bool first_is_peak = rows > 1 && drawn_sample(e, m, 0) > drawn_sample(e, m, 1);
    if (first_is_peak && !(m == 0 && origin_first)) consider(drawn_sample(e, m, 0));
    for (int j = 1; j <= rows - 2; ++j) {
      const double s = drawn_sample(e, m, j);
      if (s > drawn_sample(e, m, j - 1) && s > drawn_sample(e, m, j + 1)) consider(s);
    }
  }
  // On the linear scale the second peak sets the scale, so that one dominant peak saturates
  // instead of darkening the rest. The logarithm has already compressed the range, so there the
  // largest serves.
  const double peak = log_scale ? largest : second;
  if (!(peak > 0.0)) {
    print_formatted("(A,G12.5)", "ERROR in intensity scaling in GETSAD. 'SCALE FACTOR' = ", peak);
    ok = false;
    return;
  }
  // With a ceiling of 255, brightness 1 and a peak of 500 the scale is 0.508: that peak is drawn
  // at 254, and one of 2000 is cut to 255.
  e.sadp_scale = (e.sadp_max_value - 1) * e.sadp_brightness / peak;
}

// Relies on the samples, row count and scale that GETSAD left in e, and on the l_upper and
// column_count it returned.
void WRTSAD(Engine_Data& e, std::ofstream& sadp, std::string_view file_name, int plane, double l_upper,
            int column_count, bool& ok) {
  engine_print("Writing SADP data to file '" + std::string(file_name) + "'. . .");
  const bool wide = e.sadp_bit_depth != 8;
  // Pixels between neighbouring columns, chosen so that 1/d has the same scale across as along l:
  // l_upper = 8 with a coefficient four times recip_ll gives 16 * 2 = 32.
  const double u = half_row / l_upper * std::sqrt(plane_coefficient(e, plane) / e.recip_ll);
  const int rows = e.sadp_row_count;
  std::array<int, sadp_row_pixels> row{};
  // The cap is applied before the conversion to an integer; negative values become black.
  auto pixel = [&](double value) {
    const double scaled = std::min(static_cast<double>(e.sadp_max_value), value * e.sadp_scale);
    return scaled > 0.0 ? static_cast<int>(nearest_integer(scaled)) : 0;
  };
  auto write_row = [&] {
    std::array<char, 2 * sadp_row_pixels> bytes{};
    std::size_t n = 0;
    for (int value : row) {
      if (wide) bytes[n++] = static_cast<char>((value >> 8) & 0xFF);
      bytes[n++] = static_cast<char>(value & 0xFF);
    }
    sadp.write(bytes.data(), static_cast<std::streamsize>(n));
    return static_cast<bool>(sadp);
  };
  // Row j of the image from sample j of each column, the left half from the
  // mirrored sample unless the pattern is symmetric in l.
  auto fill_row = [&](int j, bool mirrored) {
    // Columns usually lie several pixels apart, and the pixels between them must stay black.
    row.fill(0);
    for (int m = 0; m <= column_count; ++m) {
      const long long d = nearest_integer(m * u);
      // A column is dropped on both sides as soon as either pixel would leave the row.
      if (centre_pixel + d > sadp_row_pixels || centre_pixel - d < 1) continue;
      const int right = pixel(drawn_sample(e, m, j));
      row[static_cast<std::size_t>(centre_pixel + d - 1)] = right;
      // The left pixel (-h, -k, l) is taken from (h, k, -l). For m = 0 both assignments hit the
      // centre pixel, and this later one stands.
      row[static_cast<std::size_t>(centre_pixel - d - 1)] = mirrored ? pixel(drawn_sample(e, m, rows - 1 - j)) : right;
    }
  };
  bool written = true;
  // The highest l is written first and becomes the top row.
  for (int j = rows - 1; j >= 0 && written; --j) {
    fill_row(j, !e.sadp_l_symmetric);
    written = write_row();
  }
  // The lower half repeats the samples in rising order from 1, so the l = 0 row appears once. With
  // the blank row this makes 128 + 127 + 1 = 256 rows.
  if (e.sadp_l_symmetric)
    for (int j = 1; j <= rows - 1 && written; ++j) {
      fill_row(j, false);
      written = write_row();
    }
  if (written) {
    row.fill(0);
    written = write_row();
  }
  if (!written) {
    engine_print("ERROR: problems writing to binary SADP file.");
    ok = false;
  }
  // Closing flushes buffered bytes, so a full disk may show only here. The file is closed even
  // after a failed write, but then no second message follows.
  sadp.close();
  if (sadp.fail()) {
    if (written) engine_print("ERROR: problems closing binary SADP file.");
    ok = false;
    return;
  }
  if (!ok) return;
  print_formatted("(I0,A,I0,A,I0,A)", sadp_row_pixels, " x ", sadp_row_pixels, " pixels: ", wide ? 16 : 8, " bits deep.");
  engine_print(" (Caution: Because of a compiler-dependent issue");
  engine_print("  the true image width in pixels is found by");
  if (wide) {
    engine_print("  dividing the file size in bytes by 512.");
    engine_print("  The byte-order is big-endian.)");
  } else {
    engine_print("  dividing the file size in bytes by 256.)");
  }
}

}  // namespace tlvr::fendral
