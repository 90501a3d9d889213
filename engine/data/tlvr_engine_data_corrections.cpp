// Corrections of a pattern's measured data before the first cycle: the
// intensity-correction file (a table of pairs, or the coefficients of an
// incident-spectrum function), the normalisation by that function, and the
// variance-correction file of the weighting scheme 3.
#include <algorithm>  // upper_bound
#include <cmath>      // exp, sin, sqrt, isfinite
#include <filesystem>
#include <string>
#include <utility>  // pair
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

// Changes a pattern's measured intensities and variances in place, by tables and functions read
// from files. The intensity side has two steps: one fills the pattern's entry in
// Correction_Tables, the other divides the points by the function kept there, so the reading must
// come first. The variance side does its reading, interpolation and subtraction in one call and
// writes two tables of the result. Both sides overwrite Pattern_Points, so a second call on the
// same pattern corrects it twice. A failed open stops the program for the intensity file but only
// gives a warning for the variance file.
constexpr int correction_unit = 25;
constexpr int listing_unit = 7;
constexpr int variance_unit = 43;
constexpr int variance_table_unit = 93;
constexpr int variance_difference_unit = 94;
// Header and table lines of the variance file are cut to this width before use.
constexpr std::size_t variance_line_width = 120;
// A corrected variance at or below this keeps the statistical one.
constexpr float smallest_variance = 1.0e-6f;

// Lines are dropped when the listing is not open, so callers need not test for it.
void to_listing(std::string_view line) {
  if (fio::is_unit_open(listing_unit)) fio::write_record(listing_unit, line);
}

// Reads list-directed values from the unit; false at the end of the file or
// on a value that cannot be read, the runtime's error state kept.
template <class... T>
bool read_values(int unit, T&... targets) {
  const fio::Runtime_Error_Kept kept;
  return fio::read_list(unit, targets...) == 0;
}

template <class... T>
bool read_values_from(std::string_view text, T&... targets) {
  const fio::Runtime_Error_Kept kept;
  return fio::read_list(text, targets...) == 0;
}

bool read_line(int unit, std::string& line) {
  const fio::Runtime_Error_Kept kept;
  return fio::read_record(unit, line) == 0;
}

[[noreturn]] void stop_with(const std::string& text) {
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}

// The second form: the correction type K, the function F and the count N,
// then N coefficients (K 1) or N pairs of a coefficient and its standard
// deviation (K 2). Values that cannot be read keep what they held.
void read_function_form(int n, const std::string& file) {
  // Type, function and count are stored as soon as they are read, so they stand even when the type
  // is neither 1 nor 2 or the coefficients after them do not read.
  Intensity_Correction_Table_Type& c = at1(Correction_Tables, n);
  int type = 0, function = 0, count = 0;
  if (!read_values(correction_unit, type, function, count)) return;
  c.Cor_Mode = type;
  c.Cor_Function = function;
  c.Cor_Count = count;
  if (type != 1 && type != 2) return;
  // This test must come before the buffers are built: the iterators and indices below run to count
  // and would leave Cor_Y and Cor_X.
  if (count > Max_Correction_Points) {
    fio::close_unit(correction_unit);
    stop_with(" => Too many coefficients in the intensity-correction file " + file + ": N =" +
              fio::fmt("(i8)", count));
  }
  if (count <= 0) return;
  if (type == 1) {
    std::vector<float> values(c.Cor_Y.begin(), c.Cor_Y.begin() + count);
    // Copied only when all the values read: a short list leaves Cor_Y as it was.
    if (read_values(correction_unit, values)) std::copy(values.begin(), values.end(), c.Cor_Y.begin());
    return;
  }
  // The file order is interleaved: for a count of 2 it is Y0, X0, Y1, X1, with the standard
  // deviations held in Cor_X. The buffer starts from the present contents, so the write-back after
  // a failed read restores what was not replaced.
  std::vector<float> pairs(2 * static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    pairs[2 * static_cast<std::size_t>(k)] = c.Cor_Y[static_cast<std::size_t>(k)];
    pairs[2 * static_cast<std::size_t>(k) + 1] = c.Cor_X[static_cast<std::size_t>(k)];
  }
  read_values(correction_unit, pairs);
  for (int k = 0; k < count; ++k) {
    c.Cor_Y[static_cast<std::size_t>(k)] = pairs[2 * static_cast<std::size_t>(k)];
    c.Cor_X[static_cast<std::size_t>(k)] = pairs[2 * static_cast<std::size_t>(k) + 1];
  }
}

// The interval k (0-based, 0 .. count - 3) of the table x[0 .. count - 2]
// that holds h, when x[0] <= h <= x[count - 2].
std::optional<std::size_t> interval_of(const std::vector<float>& x, int count, float h) {
  // Needs x in ascending order. With count 6 the table is x[0] to x[4] and the intervals are 0 to
  // 3. An h equal to x[4] makes upper_bound return the end, so k is 5 - 1 = 4 and is held at 3,
  // which keeps x[k + 1] inside the table. The negated range test also turns away an h that is not
  // a number.
  if (count < 3) return std::nullopt;
  const auto last = x.begin() + (count - 1);  // one past x[count - 2]
  if (!(h >= x.front() && h <= *(last - 1))) return std::nullopt;
  auto above = std::upper_bound(x.begin(), last, h);
  std::size_t k = static_cast<std::size_t>(above - x.begin());
  k = k == 0 ? 0 : k - 1;
  if (k > static_cast<std::size_t>(count - 3)) k = static_cast<std::size_t>(count - 3);
  return k;
}

void variance_warning(std::string_view first) {
  to_listing("");
  to_listing(first);
  to_listing(" => WARNING: corrected variances are not used!");
  to_listing("");
}

}  // namespace

// The first line is taken as a title and not used. In the table form the count rises only after a
// full pair is stored, so it covers just the pairs that were read; reading ends at the first pair
// that fails or at Max_Correction_Points.
void Read_Intensity_Corrections(int n) {
  Open_Run_File(21, n, 0);
  if (Error_Flag) stop_with(Error_Message);
  const std::string file = fio::file_of_unit(correction_unit);
  Intensity_Correction_Table_Type& c = at1(Correction_Tables, n);
  std::string title;
  if (read_line(correction_unit, title)) {
    if (Pattern_Slot(n).Cor == 1) {
      c.Cor_Count = 0;
      for (int k = 0; k < Max_Correction_Points; ++k) {
        float x = 0.0f, value = 0.0f;
        if (!read_values(correction_unit, x, value)) break;
        c.Cor_X[static_cast<std::size_t>(k)] = x;
        c.Cor_Y[static_cast<std::size_t>(k)] = value;
        c.Cor_Count = k + 1;
      }
    } else if (Pattern_Slot(n).Cor == 2) {
      read_function_form(n, file);
    }
  }
  fio::close_unit(correction_unit);
}

void Normalize_By_Incident_Spectrum(int n) {
  const Intensity_Correction_Table_Type& c = at1(Correction_Tables, n);
  const int npts = at1(Measured_Patterns, n).NPTS;
  if ((c.Cor_Function != 1 && c.Cor_Function != 2) || npts <= 0) return;
  // Coefficient k (from 1) and its standard deviation; places beyond the
  // lists count as 0.
  const auto coefficient = [&](int k) { return k >= 1 && k <= Max_Correction_Points ? c.Cor_Y[k - 1] : 0.0f; };
  const auto sigma = [&](int k) { return k >= 1 && k <= Max_Correction_Points ? c.Cor_X[k - 1] : 0.0f; };
  const int count = c.Cor_Count;
  Pattern_Points_Type& Q = Pattern_Points;
  int unnormalised = 0;
  for (int i = 1; i <= npts; ++i) {
    const float x = Q.TXV(i, n);
    float t = 0.0f, s = 0.0f;
    if (c.Cor_Function == 1) {
      // Polynomial in x, with its power carried along: coefficients 2 and 3 at x = 2 give t = 2 +
      // 3 * 2 = 8. The variance s sums the squared deviations times the squared powers.
      float power = 1.0f;
      for (int k = 0; k < count; ++k) {
        t += coefficient(k + 1) * power;
        s += sigma(k + 1) * sigma(k + 1) * power * power;
        power *= x;
      }
    } else {
      const float x2 = x * x;
      // At x = 0 this is not finite, nor is t, and the point is passed over by the test below.
      const float g = std::exp(-coefficient(3) / x2) / (x2 * x2 * x);
      t = coefficient(1) + coefficient(2) * g;
      s = sigma(1) * sigma(1) + g * g * (sigma(2) * sigma(2) - sigma(3) * sigma(3) * coefficient(2) * coefficient(2) / x2);
      if (count >= 4) {
        // Beyond the first three, coefficients go in pairs of an amplitude and an exponent: a
        // count of 5 gives one pair (4, 5), a count of 7 adds (6, 7).
        const int pairs = (count - 2) / 2;
        for (int j = 0; j < pairs; ++j) {
          const float a = coefficient(4 + 2 * j);
          const float e = std::exp(-coefficient(5 + 2 * j) * x2);
          t += a * e;
          s += e * e * (sigma(4 + 2 * j) * sigma(4 + 2 * j) - a * a * x2);
        }
      }
    }
    // Dividing by such a t would put infinities or NaN into the pattern, so the point keeps both
    // its intensity and its variance and is only counted.
    if (t == 0.0f || !std::isfinite(t)) {
      ++unnormalised;
      continue;
    }
    // Both old values are taken before Y is overwritten, since the new variance also uses the old
    // intensity.
    const float y = Q.Y(i, n);
    const float v = Q.VAR(i, n);
    Q.Y(i, n) = y / t;
    Q.VAR(i, n) = v / (t * t) + (y != 0.0f ? s / y : 0.0f);
  }
  if (unnormalised > 0)
    to_listing(fio::fmt_apart("(a,i8,a,i3,a)", " => WARNING:", unnormalised, " points of pattern", n,
                              " have no incident-spectrum value and keep their intensities"));
}

// The pattern's own .wgt file is preferred, and corr_var.wgt serves patterns without one. Each
// early return comes before the first write to VAR, so a warning means the variances are
// unchanged.
void Read_Variance_Correction(int n, int npts) {
  namespace fs = std::filesystem;
  std::string file = std::string(text::trimmed(at1(Data_Codes, n))) + ".wgt";
  if (!fs::exists(file)) file = "corr_var.wgt";
  if (!fs::exists(file)) {
    variance_warning(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
    return;
  }
  if (fio::open_unit(variance_unit, file, fio::Open_Mode::read, fio::File_Status::old) != 0) {
    fio::init_err_fortran_io();
    variance_warning(" => WARNING: error reading file => " + file);
    return;
  }
  std::string header;
  int code = 0;
  float factor = 0.0f;
  if (!read_line(variance_unit, header) || !read_values(variance_unit, code, factor)) {
    fio::close_unit(variance_unit);
    variance_warning(" => WARNING: error reading file => " + file);
    return;
  }
  to_listing("");
  to_listing(" => File for modifying variances => " + file);
  to_listing(" => Variances are modified according to Var= Var(statistics) - fact * corr ");
  to_listing("    Where corr is interpolated between the SQUARES of the given values ");
  to_listing(" => Header: " + std::string(text::trimmed(text::cut_to(header, variance_line_width))));
  to_listing(fio::fmt_apart("(a,f10.4)", "    Multiplier factor: ", factor));
  switch (code) {
    case 0:
      to_listing("    Scattering variable: 2Theta ");
      break;
    case 1:
      to_listing("    Scattering variable: T.O.F. ");
      break;
    case 2:
      to_listing("    Scattering variable: s=1/d ");
      break;
    case 3:
      to_listing("    Scattering variable: Q= 2pi/d ");
      break;
    default:
      break;
  }

  const std::size_t points = npts > 0 ? static_cast<std::size_t>(npts) : 0;
  // Sized by the pattern, so at most npts lines of the table are read.
  std::vector<float> x(points, 0.0f), c2(points, 0.0f);
  int count = 0;
  for (std::size_t k = 0; k < points; ++k) {
    std::string line;
    if (!read_line(variance_unit, line)) break;
    // Counted before it is parsed, so an unreadable line still counts and leaves zeros in its
    // place. Seven good lines and a bad eighth give count 8, and interval_of then uses x[0] to
    // x[6], the good ones.
    ++count;
    float xk = 0.0f, ck = 0.0f;
    // Parsed from this one line and not from the unit, so a short line fails here and cannot take
    // its second value from the next.
    if (!read_values_from(text::cut_to(line, variance_line_width), xk, ck)) break;
    x[k] = xk;
    // Squared before interpolation: values 2 and 4 become 4 and 16, and halfway between them the
    // correction is 10, not 3 squared.
    c2[k] = ck * ck;
  }
  fio::close_unit(variance_unit);
  if (count < 6) {
    variance_warning(" => WARNING: too small number of points in file => " + file);
    return;
  }

  // These choose the scale of h. With both at 0, h is the pattern's own abscissa t; m = 1 removes
  // t, and o brings in 1/d, times 2 pi for code 3.
  float m = 0.0f, o = 0.0f;
  if (code == 2) {
    m = 1.0f;
    o = 1.0f;
  } else if (code == 3) {
    m = 1.0f;
    o = 6.2831855f;
  }
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  const float zero = Global_Parameters.Global_Value(1, n);
  const float lambda = p.Lambda[0];
  const float dtt1 = at1(Global_Parameters.Effective_Dtt1, n);
  Pattern_Points_Type& Q = Pattern_Points;
  std::vector<float> corr(points, 0.0f);
  for (int i = 1; i <= npts; ++i) {
    const float t = Q.TXV(i, n);
    float h = 0.0f;
    // Dividing by 114.59156 halves an angle in degrees and turns it into radians. With t - zero =
    // 60 and lambda = 1.5, code 2 gives 2 * 0.5 / 1.5 = 0.667 and code 3 gives 4.189. For any
    // other Uni the correction stays 0.
    if (p.Uni == 0)
      h = t * (1.0f - m) + o * 2.0f * std::sin((t - zero) / 114.59156f) / lambda;
    else if (p.Uni == 1)
      h = t * (1.0f - m) + o * dtt1 / t;
    else
      continue;
    const std::optional<std::size_t> k = interval_of(x, count, h);
    // Points outside the table keep a correction of 0, with no extrapolation.
    if (!k) continue;
    const std::size_t a = *k;
    corr[static_cast<std::size_t>(i - 1)] = c2[a] + (h - x[a]) * (c2[a + 1] - c2[a]) / (x[a + 1] - x[a]);
  }

  // The names are fixed and the files replaced, so they hold the last pattern corrected. Writes
  // below test the unit first and are skipped for a file that did not open.
  for (const auto& [unit, name] : {std::pair{variance_table_unit, "test_var.xy"},
                                   std::pair{variance_difference_unit, "test_var2.xy"}})
    if (fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0)
      Report_Output_Not_Opened(name);
  fio::init_err_fortran_io();
  int kept = 0;
  std::vector<float> corrected(points, 0.0f);
  for (int i = 1; i <= npts; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);
    const float scaled = factor * corr[j];
    // A variance of 100 with factor 0.5 and correction 10 becomes 95, and the ratio written below
    // is 100 / 5 = 20. VAR itself is not changed until the next loop.
    corrected[j] = Q.VAR(i, n) - scaled;
    if (corr[j] > 0.0f && fio::is_unit_open(variance_difference_unit))
      fio::write_formatted(variance_difference_unit, "(3f20.5)", corrected[j], Q.TXV(i, n),
                           scaled != 0.0f ? Q.VAR(i, n) / scaled : 0.0f);
  }
  fio::close_unit(variance_difference_unit);
  for (int i = 1; i <= npts; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);
    const float old = Q.VAR(i, n);
    // A corrected value that is not a number fails this test too, so the old variance stays. Only
    // points that had a correction count as kept.
    if (corrected[j] > smallest_variance) {
      Q.VAR(i, n) = corrected[j];
    } else if (corr[j] != 0.0f) {
      ++kept;
    }
    // Written after the update, so each row shows the variance before and after, with the
    // correction before the factor is applied.
    if (fio::is_unit_open(variance_table_unit))
      fio::write_formatted(variance_table_unit, "(4f20.5)", Q.TXV(i, n), old, corr[j], Q.VAR(i, n));
  }
  fio::close_unit(variance_table_unit);
  if (kept > 0)
    to_listing(fio::fmt_apart("(a,i8,a,i3,a)", " => WARNING:", kept, " points of pattern", n,
                              " keep their statistical variance: the corrected one is not positive"));
}

}  // namespace tlvr::engine
