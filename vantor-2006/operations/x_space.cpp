// The x-space of a new profile, the conversion of all loaded profiles and
// the tables of their wavelengths and dtt1/dtt2.
#include "x_space.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numeric>  // iota
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "profile_list.h"
#include "profile_operations.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_math_general.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;

namespace {

constexpr double two_pi = 6.283185307179586;
const std::string line_break(1, message_line_break);

using tlvr::text::trimmed;

// ---------------------------------------------------------------------------
// Kinds of scattering variable.

// A reciprocal kind is a profile read in d, Q or s, as the program's own
// exports of converted profiles name it.
enum class Kind { angle, time_of_flight, integrated, general, reciprocal, unknown };

// The names are compared exactly, capitals included, so "energy" does not count as a general
// variable.
bool is_general(std::string_view name) {
  static const std::array<std::string_view, 6> general{"Lambda", "Energy", "Temperature",
                                                       "Frequency", "Time", "Distance"};
  return std::find(general.begin(), general.end(), name) != general.end();
}

// A name that fits none of the kinds, such as "d-spacing" or "Q", is unknown, and a new profile
// that carries it is refused before anything else is looked at.
Kind kind_of(std::string_view var) {
  if (var == "2theta") return Kind::angle;
  if (var == "TOF") return Kind::time_of_flight;
  if (var == "mono") return Kind::integrated;
  if (is_general(var)) return Kind::general;
  if (var == "d-space" || var == "q-space" || var == "s-space") return Kind::reciprocal;
  return Kind::unknown;
}

// ---------------------------------------------------------------------------
// The maps of one value. Quotients by 0 give 0.

float quotient(double numerator, double divisor) {
  // An abscissa of 0 stays 0 under 1/x instead of becoming infinite, which would spoil the ranges
  // taken from the points afterwards. The division is done in double and narrowed at the end.
  return divisor == 0.0 ? 0.0f : static_cast<float>(numerator / divisor);
}

float two_theta_to_d(float two_theta, float lambda) {
  // From lambda = 2 d sin(theta), with theta half of the abscissa: 20 degrees and 1.54 give 1.54 /
  // 0.3473 = 4.434.
  return quotient(lambda, 2.0f * tlvr::math_general::sind_sp(two_theta / 2.0f));
}

float d_to_two_theta(float d, float lambda) {
  // The inverse of two_theta_to_d. For d below lambda / 2 the quotient exceeds 1, as for d = 0.5
  // with 1.54, and the angle comes out as 180 degrees. A d of 0 gives 0 degrees through quotient.
  return 2.0f * tlvr::math_general::asind_sp(quotient(lambda, 2.0f * d));
}

// Each of these two maps is its own inverse, so one function serves both directions between d and
// Q, and between d and s.
float reciprocal_2pi(float x) { return quotient(two_pi, x); }
float reciprocal(float x) { return quotient(1.0, x); }

// ---------------------------------------------------------------------------
// The common steps of a converter.

void update_ranges(Powder_Pattern_Type& p) {
  // The search starts from the far ends of the float range, so the first point replaces both
  // limits. With no points the limits stay at these start values. The loops also stop at the real
  // length of x and y, which may be shorter than npoints.
  constexpr float big = std::numeric_limits<float>::max();
  const auto n = static_cast<std::size_t>(std::max(0, p.npoints));
  float xmin = big, xmax = -big, ymin = big, ymax = -big;
  for (std::size_t i = 0; i < n && i < p.x.size(); ++i) {
    xmin = std::min(xmin, static_cast<float>(p.x[i]));
    xmax = std::max(xmax, static_cast<float>(p.x[i]));
  }
  for (std::size_t i = 0; i < n && i < p.y.size(); ++i) {
    ymin = std::min(ymin, static_cast<float>(p.y[i]));
    ymax = std::max(ymax, static_cast<float>(p.y[i]));
  }
  p.x_min = xmin;
  p.x_max = xmax;
  p.y_min = ymin;
  p.y_max = ymax;
}

void map_points(Powder_Pattern_Type& p, const std::function<float(float)>& f) {
  // The elements past npoints are not part of the profile and keep their values.
  const auto n = std::min(p.x.size(), static_cast<std::size_t>(std::max(0, p.npoints)));
  for (std::size_t i = 0; i < n; ++i) p.x[i] = f(p.x[i]);
}

void map_reflections(Profile_Type& profile, const std::function<float(float)>& f) {
  // A profile may have no reflection list. The positions are mapped in place and not reversed even
  // when the axis turns, so entry k remains the same reflection and anything kept beside it by
  // index still fits.
  if (!profile.refl_pos) return;
  for (float& x : *profile.refl_pos) x = f(x);
}

// Region i (1 to nexcl) is dropped, the later ones move down.
void drop_region(Profile_Type& profile, int i) {
  // Regions are numbered from 1 but stored from 0: dropping region 1 of 2 copies element 1 to
  // element 0 and lowers the count to 1.
  for (int j = i; j < profile.nexcl; ++j) {
    profile.excl_min[static_cast<std::size_t>(j - 1)] = profile.excl_min[static_cast<std::size_t>(j)];
    profile.excl_max[static_cast<std::size_t>(j - 1)] = profile.excl_max[static_cast<std::size_t>(j)];
  }
  --profile.nexcl;
}

// Regions with a limit <= 0 cannot be converted out of 2theta or time of
// flight: each is announced and removed, from the last to the first.
void validate_regions(Profile_Type& profile) {
  // The count is forced into the range of the arrays before it is used as an index.
  profile.nexcl = std::clamp(profile.nexcl, 0, max_excluded_regions);
  // Going downwards, a removal moves just the regions already looked at, so none is skipped and
  // the number shown is the one the region had before any removal.
  for (int i = profile.nexcl; i >= 1; --i) {
    const auto k = static_cast<std::size_t>(i - 1);
    if (profile.excl_min[k] > 0.0f && profile.excl_max[k] > 0.0f) continue;
    char number[16];
    std::snprintf(number, sizeof number, "%3d", i);
    tlvr::message_boxes::show_error_box("The excluded region No. " + std::string(number) + " of" + line_break +
                                        std::string(trimmed(profile.file_name)) + " contains an invalid value." +
                                        line_break + "This excluded region will be deleted");
    drop_region(profile, i);
  }
}

// Each region's limits mapped; `turns` exchanges them (the map reverses
// the axis) so that lower <= upper stays.
void map_regions(Profile_Type& profile, const std::function<float(float)>& f, bool turns) {
  profile.nexcl = std::clamp(profile.nexcl, 0, max_excluded_regions);
  for (std::size_t k = 0; k < static_cast<std::size_t>(profile.nexcl); ++k) {
    // Both limits are mapped before either is stored, because the exchange needs both results.
    // From 25 to 26 degrees with 1.54 the results are 3.558 and 3.423; with turns set they are
    // stored as 3.423 to 3.558.
    const float lower = f(profile.excl_min[k]), upper = f(profile.excl_max[k]);
    profile.excl_min[k] = turns ? upper : lower;
    profile.excl_max[k] = turns ? lower : upper;
  }
}

// A whole converter of a map applied alike to points, reflections and
// regions.
void convert(Powder_Pattern_Type& p, Profile_Type& profile, const std::function<float(float)>& f, bool turns) {
  // The caller sets turns when f falls as its argument grows. The points are then reversed with
  // everything that belongs to them, so x ascends again after the map. The reflections and regions
  // are handled apart, since neither is stored point by point.
  map_points(p, f);
  if (turns) Reverse_Profile_Points(p);
  update_ranges(p);
  map_reflections(profile, f);
  map_regions(profile, f, turns);
}

// The comparison is written so that a wavelength that is not a number is unusable too.
bool lambda_usable(const Powder_Pattern_Type& p) { return p.conversion[0] > 0.0f; }
bool dtt_usable(const Powder_Pattern_Type& p) {
  // A negative dtt1 is unusable whatever dtt2 is. A dtt1 of 0 passes when dtt2 is clear enough to
  // carry t = dtt2 d^2 alone: 0 with 0.01 is usable, 0 with 0 is not, which is the case where
  // tof_to_d has nothing to divide by.
  const float dtt1 = p.conversion[0], dtt2 = p.conversion[1];
  if (dtt1 < 0.0f) return false;
  return dtt1 > 0.0f || std::fabs(dtt2) > dtt2_negligible;
}

// ---------------------------------------------------------------------------
// The tables of all profiles' constants.

// The table of every profile's two constants; true after OK (all rows
// written back), false after Cancel or when the main window is to close.
bool edit_table(bool wavelengths) {
  // Both tables share this routine, because both edit the two elements of conversion; they differ
  // in their dialog, their grid and the fields above the grid.
  const int dialog = wavelengths ? dialog_wavelength_table : dialog_dtt_table;
  const int grid = wavelengths ? grid_wavelengths : grid_dtt;
  gk::WDialogLoad(dialog);
  gk::WDialogSelect(dialog);
  // Row k stands for slot k, and the OK branch relies on this when it writes the values back.
  gk::WGridRows(grid, nperfiles);
  for (int k = 1; k <= nperfiles; ++k) {
    const auto& p = Profile_Pattern(k);
    gk::WGridLabelRow(grid, k, std::to_string(k));
    gk::WGridPutCellString(grid, 1, k, std::string(trimmed(Profile_Record(k).file_name)));
    gk::WGridPutCellReal(grid, 2, k, p.conversion[0]);
    gk::WGridPutCellReal(grid, 3, k, p.conversion[1]);
  }
  if (wavelengths) {
    gk::WDialogPutReal(field_table_lambda, 0.0f, "(F12.4)");
  } else {
    gk::WDialogPutReal(field_table_dtt1, 0.0f, "(F8.2)");
    gk::WDialogPutReal(field_table_dtt2, 0.0f, "(F8.4)");
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  bool ok = false;
  // The loop runs until OK, Cancel or a closing main window; other buttons leave the table open.
  for (;;) {
    const int button = next_push_button(dialog);
    if (button == 0 || button == gk::IdCancel) break;
    // "Set all" fills the grid and not the profiles, so a Cancel after it still changes nothing.
    // For wavelengths the third column is left as it is, because the dialog has one field for the
    // first value alone.
    if (button == button_set_all) {
      float first = 0.0f, second = 0.0f;
      gk::WDialogGetReal(wavelengths ? field_table_lambda : field_table_dtt1, first);
      if (!wavelengths) gk::WDialogGetReal(field_table_dtt2, second);
      for (int k = 1; k <= nperfiles; ++k) {
        gk::WGridPutCellReal(grid, 2, k, first);
        if (!wavelengths) gk::WGridPutCellReal(grid, 3, k, second);
      }
    } else if (button == gk::IdOk) {
      // This is where the profiles receive the values, all rows at once. The values are not
      // checked here; validate does that before a conversion.
      for (int k = 1; k <= nperfiles; ++k) {
        auto& p = Profile_Pattern(k);
        gk::WGridGetCellReal(grid, 2, k, p.conversion[0]);
        gk::WGridGetCellReal(grid, 3, k, p.conversion[1]);
      }
      ok = true;
      break;
    }
  }
  gk::WDialogUnload(dialog);
  gk::WindowSelect(gk::MainWindow);
  return ok;
}

void validate(bool wavelengths, int& error_flag, std::string& message) {
  // One test serves for the decision to open the table and for the check of what was typed, so the
  // two cannot disagree. An empty list passes with flag 0 and no table.
  const auto usable = wavelengths ? lambda_usable : dtt_usable;
  error_flag = 0;
  if (nperfiles <= 0) return;
  bool all = true;
  for (int k = 1; k <= nperfiles; ++k) all = all && usable(Profile_Pattern(k));
  if (all) return;
  // Cancel ends the matter before any profile has been converted, and the constants are as they
  // were.
  if (!edit_table(wavelengths)) {
    error_flag = -1;
    message = "Conversion of xspace cancelled";
    return;
  }
  // After OK each row is checked again, and the files that still fail are named in slot order.
  // What was typed stays stored in the profiles even when the result is a refusal.
  std::string text = wavelengths ? "Invalid value of wavelength found in:" : "Invalid values of ddt1/dtt2 found for:";
  text += line_break;
  for (int k = 1; k <= nperfiles; ++k) {
    if (usable(Profile_Pattern(k))) continue;
    error_flag = -1;
    text += std::string(trimmed(Profile_Record(k).file_name)) + line_break;
  }
  // The list of names grows with the number of profiles, so the message is cut to its first 500
  // characters. It is written just when something failed; otherwise the caller's text stays.
  if (error_flag != 0) message = text.substr(0, 500);
}

// ---------------------------------------------------------------------------
// The dialog of one profile's wavelength or dtt1/dtt2; false after Cancel.
// The values typed are stored also on Cancel (the caller drops the profile).
bool ask_constants(Powder_Pattern_Type& p, std::string_view file, bool wavelength) {
  // The dialog starts with the profile's present constants, so OK without typing returns the same
  // values and the caller's second check decides on them.
  const int dialog = wavelength ? dialog_set_lambda : dialog_set_dtt;
  gk::WDialogLoad(dialog);
  gk::WDialogSelect(dialog);
  gk::WDialogPutString(field_xs_file_name, std::string(trimmed(file)));
  if (wavelength) {
    gk::WDialogPutReal(field_xs_lambda, p.conversion[0]);
  } else {
    gk::WDialogPutReal(field_xs_dtt1, p.conversion[0]);
    gk::WDialogPutReal(field_xs_dtt2, p.conversion[1]);
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  gk::WDialogSelect(dialog);
  gk::WDialogGetReal(wavelength ? field_xs_lambda : field_xs_dtt1, p.conversion[0]);
  if (!wavelength) gk::WDialogGetReal(field_xs_dtt2, p.conversion[1]);
  // The button that ended the dialog is asked for before the dialog is unloaded.
  const bool ok = gk::WInfoDialog(gk::ExitButton) != gk::IdCancel;
  gk::WDialogUnload(dialog);
  gk::WindowSelect(gk::MainWindow);
  return ok;
}

// Gives the text for a pair that has already been refused; it decides nothing itself. It expects a
// known present space, since whatever matches none of the earlier branches is worded as s-space.
// Capitals, blanks and the name "d-spacing" differ from branch to branch, and the tests compare
// several of these texts letter by letter, so the wording cannot be unified without changing them.
std::string refusal(std::string_view present, Kind present_kind, Kind kind, std::string_view var) {
  const std::string p(present);
  auto two = [](std::string_view a, std::string_view b) { return std::string(a) + line_break + std::string(b); };
  const char* merge_vars = "It is not possible to merge different scattering variables";
  const char* merge_spaces = "It is not possible to merge different x-spaces";
  const char* not_permitted = "conversion of xspace is not permitted";
  if (kind == Kind::reciprocal) {
    // A profile read in d, Q or s has no angle or time of flight to go back
    // to: it joins only the reciprocal spaces.
    const std::string first = "Present space: " + std::string(p == "mono" ? "Integrated Intensity" : p) +
                              ", file in " + std::string(var) + ",";
    if (present_kind == Kind::general) return two(first, merge_spaces);
    return two(first, p == "mono" ? not_permitted : merge_vars);
  }
  // The general spaces come first, since their texts insert the name of the space and one branch
  // serves all six.
  if (present_kind == Kind::general) {
    switch (kind) {
      case Kind::angle: return two("Present space: " + p + ", file in 2Theta,", merge_spaces);
      case Kind::time_of_flight: return two("Present space: " + p + ", file in TOF,", merge_spaces);
      case Kind::integrated: return two("Present Space: " + p + ", file type Integrated Intensity ", merge_spaces);
      default: return two("Present Space: " + p + ", file type General Abcisa ", merge_spaces);
    }
  }
  if (p == "2theta") {
    if (kind == Kind::time_of_flight)
      return two("Present space: 2theta, file in TOF,", std::string(merge_vars) + " ");
    if (kind == Kind::integrated) return two("Present Space: 2theta, file type Integrated Intensity,", not_permitted);
    return two("Present Space: 2theta, file type: General Abcisa,", merge_spaces);
  }
  if (p == "TOF") {
    if (kind == Kind::angle) return two("Present space: TOF, file in 2theta,", merge_vars);
    if (kind == Kind::integrated) return two("Present space: TOF, file type Integrated Intensity,", not_permitted);
    return two("Present Space: TOF, file type: General Abcisa,", merge_spaces);
  }
  if (p == "mono") {
    switch (kind) {
      case Kind::angle: return two("Present space: Integrated Intensity, file in 2theta,", not_permitted);
      case Kind::time_of_flight: return two("Present space: Integrated Intensity, file in TOF,", not_permitted);
      case Kind::integrated:
        return two("Present space: Integrated Intensity, file type Integrated Intensity,",
                   "only one profile of type Integrated Intensity can be plotted at same time");
      default: return two("Present Space: Integrated Intensity, file type: General Abcisa,", merge_spaces);
    }
  }
  if (p == "d-space") {
    if (kind == Kind::integrated)
      return two("Present space: d-spacing, file type Integrated Intensity,",
                 "only a single Integrated Intensity type is allowed at the same time");
    return two("Present Space: d-spacing, file type: General Abcisa,", merge_spaces);
  }
  if (p == "q-space") {
    if (kind == Kind::integrated)
      return two("Present Space: q-space, file type Integrated Intensity ,",
                 "only one profile of type Integrated Intensity is allowed at same time");
    return two("Present Space: q-space, file type: General Abcisa,", merge_spaces);
  }
  // s-space
  if (kind == Kind::integrated)
    return two("Present Space: s-space, file type Integrated Intensity,",
               "only one Integrated Intensity pattern is allowed at the same time");
  return two("Present Space: s-space, file type: General Abcisa,", merge_spaces);
}

}  // namespace

// ---------------------------------------------------------------------------

float tof_to_d(float t, float c1, float c2) {
  // Solves t = dtt1 d + dtt2 d^2 for d. With a negligible dtt2 the equation is linear: t = 10000
  // and dtt1 = 5000 give 2. Dividing by dtt2 would be of no use here.
  if (std::fabs(c2) <= dtt2_negligible) return quotient(t, c1);
  // Without the linear term d is sqrt(t / dtt2), for example sqrt(4 / 0.01) = 20. A negative ratio
  // has no real root and gives 0. This case must be settled before the division by c1 below.
  if (c1 == 0.0f) {
    const float ratio = t / c2;
    return ratio >= 0.0f ? std::sqrt(ratio) : 0.0f;
  }
  // The roots of a u^2 + u - t = 0 for u = dtt1 d, the smaller one from the
  // product of the roots: accurate for any a, however small, so a realistic
  // dtt2 (a of order 1e-7) is not dropped.
  const float a = c2 / c1 / c1;
  // The two divisions can underflow to 0 for a very large dtt1; the quadratic term then has no
  // effect and the linear form is used.
  if (a == 0.0f) return quotient(t, c1);
  // With a negative dtt2 the time has a greatest value: for 6000 and -3 it is 3000000, reached at
  // d = 1000. A longer time makes disc negative and gives 0. The negated comparison also catches a
  // disc that is not a number.
  const float disc = 1.0f + 4.0f * a * t;
  if (!(disc >= 0.0f)) return 0.0f;  // no real root
  const float r = std::sqrt(disc);
  float u1 = (r - 1.0f) / (2.0f * a);
  float u2 = (-1.0f - r) / (2.0f * a);
  // For small a, r is close to 1 and r - 1 loses nearly all its digits in float, while -1 - r
  // keeps them. The product of the roots is -t / a, so the poor one is had from the good one. With
  // t = 1000, dtt1 = 100 and dtt2 = 1, a is 0.0001, u2 is -10916, u1 becomes 916.1 and d is 9.161.
  if (std::fabs(u1) > std::fabs(u2))
    u2 = quotient(-t, a * u1);
  else
    u1 = quotient(-t, a * u2);
  // With a negative a and a positive t both roots are positive; u1 is then the smaller, the one
  // that tends to t as dtt2 goes to 0, so it is preferred.
  const float u = u1 > 0.0f ? u1 : u2;
  return u / c1;
}

void Reverse_Profile_Points(Powder_Pattern_Type& p) {
  const auto n = static_cast<std::size_t>(std::max(0, p.npoints));
  auto turn = [n](auto& values) {
    // Each array that runs along the points is turned over the same n elements, so index i still
    // means one point in all of them. An array shorter than n, such as one not filled for this
    // profile, is left alone.
    if (values.size() >= n) std::reverse(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
  };
  turn(p.x);
  turn(p.y);
  turn(p.calc);
  turn(p.sigma);
  turn(p.status);
  turn(p.background);
  turn(p.merged_count);
}

bool Order_Profile_Points(Powder_Pattern_Type& p) {
  // Returns true when the points had to be moved. Lists of no point or one point count as
  // ascending and leave at the first return, so n is at least 2 below and the step can divide by n
  // - 1.
  const auto n = std::min(p.x.size(), static_cast<std::size_t>(std::max(0, p.npoints)));
  bool ascending = true, descending = true;
  // Equal neighbours are allowed in an ascending list but not in a descending one: 30, 20, 20, 10
  // is not reversed but sorted, which keeps the two points at 20 in the order they were read.
  for (std::size_t i = 1; i < n && (ascending || descending); ++i) {
    ascending = ascending && p.x[i - 1] <= p.x[i];
    descending = descending && p.x[i] < p.x[i - 1];
  }
  if (ascending) return false;
  // An abscissa that is not a number has no place in any order.
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(p.x[i])) return false;
  if (descending) {
    Reverse_Profile_Points(p);
  } else {
    // The order is worked out in full before x itself is moved, and then applied to each array.
    // For x = 3, 1, 2 it is 1, 2, 0: new point 0 is old point 1. Sorting x alone would part the
    // ordinates from their abscissae.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p.x[a] < p.x[b]; });
    // It reads from a copy, since writing in place would overwrite values still to be fetched.
    auto permute = [&](auto& values) {
      if (values.size() < n) return;
      auto kept = values;
      for (std::size_t i = 0; i < n; ++i) values[i] = kept[order[i]];
    };
    permute(p.x);
    permute(p.y);
    permute(p.calc);
    permute(p.sigma);
    permute(p.status);
    permute(p.background);
    permute(p.merged_count);
  }
  p.x_min = p.x.front();
  p.x_max = p.x[n - 1];
  // The mean step between neighbours, as the readers give it, now positive.
  p.step = (p.x_max - p.x_min) / static_cast<float>(n - 1);
  return true;
}

void Conv_2Theta_to_D(Powder_Pattern_Type& p, Profile_Type& profile) {
  const float lambda = p.conversion[0];
  // From the last point to the first: a point at or below 0 degrees takes
  // the d of the point after it (0 for the last point).
  const auto n = std::min(p.x.size(), static_cast<std::size_t>(std::max(0, p.npoints)));
  // Taking the neighbour's d keeps the axis from breaking at angles without a d of their own: -1,
  // 0, 20 and 30 degrees with 1.54 give 4.434, 4.434, 4.434 and 2.975. This needs the next point's
  // result, hence the loop from the end and not map_points.
  float next = 0.0f;
  for (std::size_t i = n; i-- > 0;) {
    if (p.x[i] > 0.0f) next = two_theta_to_d(p.x[i], lambda);
    p.x[i] = next;
  }
  // d falls as the angle grows, so the points are turned once they are all mapped.
  Reverse_Profile_Points(p);
  update_ranges(p);
  const auto f = [lambda](float x) { return two_theta_to_d(x, lambda); };
  map_reflections(profile, f);
  // Regions that touch 0 must go before the limits are mapped; a limit of 0 would otherwise become
  // d = 0 and no longer mark the place it stood for.
  validate_regions(profile);
  map_regions(profile, f, true);
}

void Conv_D_to_2Theta(Powder_Pattern_Type& p, Profile_Type& profile) {
  const float lambda = p.conversion[0];
  // Uses the same stored wavelength as the way into d, so a profile converted there and back
  // returns to its angles within rounding.
  convert(p, profile, [lambda](float d) { return d_to_two_theta(d, lambda); }, true);
}

void Conv_TOF_to_D(Powder_Pattern_Type& p, Profile_Type& profile) {
  const float c1 = p.conversion[0], c2 = p.conversion[1];
  const auto f = [c1, c2](float t) { return tof_to_d(t, c1, c2); };
  // The points are not reversed, since d grows with the time for the usual constants. The regions
  // are still validated, as a limit at or below 0 has no place on the d axis.
  map_points(p, f);
  update_ranges(p);
  map_reflections(profile, f);
  validate_regions(profile);
  map_regions(profile, f, false);
}

void Conv_D_to_TOF(Powder_Pattern_Type& p, Profile_Type& profile) {
  const float c1 = p.conversion[0], c2 = p.conversion[1];
  // The forward equation t = dtt1 d + dtt2 d^2, factored: d = 2 with 6000 and 2.5 gives 2 x 6005 =
  // 12010.
  convert(p, profile, [c1, c2](float d) { return d * (c2 * d + c1); }, false);
}

void Conv_D_to_Q(Powder_Pattern_Type& p, Profile_Type& profile) { convert(p, profile, reciprocal_2pi, true); }
// The map 2 pi / x and the reversal of the points both undo themselves, so the way back is the
// same call.
void Conv_Q_to_D(Powder_Pattern_Type& p, Profile_Type& profile) { Conv_D_to_Q(p, profile); }
void Conv_D_to_S(Powder_Pattern_Type& p, Profile_Type& profile) { convert(p, profile, reciprocal, true); }
void Conv_S_to_D(Powder_Pattern_Type& p, Profile_Type& profile) { Conv_D_to_S(p, profile); }

void Conv_S_to_Q(Powder_Pattern_Type& p, Profile_Type& profile) {
  // Q is 2 pi times s, a rising map, so nothing is turned. Going directly also spares two
  // reciprocals and the reversals a way through d would need.
  convert(p, profile, [](float s) { return static_cast<float>(two_pi * s); }, false);
}
void Conv_Q_to_S(Powder_Pattern_Type& p, Profile_Type& profile) {
  convert(p, profile, [](float q) { return static_cast<float>(q / two_pi); }, false);
}

// ---------------------------------------------------------------------------

void Check_Lambda(const Powder_Pattern_Type& p, std::string_view file, int& error_flag, std::string& message) {
  // On success the message is left untouched, and a caller may rely on that.
  if (lambda_usable(p)) {
    error_flag = 0;
    return;
  }
  error_flag = -1;
  message = "lambda<=0 - Value incorrect for " + std::string(trimmed(file)) + line_break + "Operation cancelled.";
}

void Check_Dtt1(const Powder_Pattern_Type& p, std::string_view file, int& error_flag, std::string& message) {
  if (dtt_usable(p)) {
    error_flag = 0;
    return;
  }
  error_flag = -1;
  message = "vtt1 < 0 - Value incorrect for " + std::string(trimmed(file)) + line_break + "Operation cancelled.";
}

void Check_Xspace_NewProfile(Powder_Pattern_Type& pattern, Profile_Type& profile, int& error_flag,
                             std::string& message) {
  // The flag starts as refused, so each early return below that does not set it leaves the profile
  // refused. The order of the tests decides which message is given: an unknown variable is
  // reported even when the list has no present space yet.
  error_flag = -1;
  const std::string var(trimmed(pattern.scattering_variable));
  const std::string present(trimmed(Plot_State.PresentXspace));
  const Kind kind = kind_of(var);
  if (kind == Kind::unknown) {
    message = "Unknown scattering variable: " + var;
    return;
  }
  if (present == "----") {
    Set_Xspace(var);
    error_flag = 0;
    message = "noerror";
    return;
  }
  const bool reciprocal_space = present == "d-space" || present == "q-space" || present == "s-space";
  const bool known = reciprocal_space || present == "2theta" || present == "TOF" || present == "mono" ||
                     is_general(present);
  if (!known) {
    message = "Vantor in unknown X-space ";
    return;
  }
  const Kind present_kind = is_general(present) ? Kind::general : kind_of(present);
  // These pairs fit as they are. Two integrated profiles are missing on purpose of the rule that
  // just one may be shown, so mono into mono falls through to the refusal.
  const bool accept = (present == "2theta" && kind == Kind::angle) ||
                      (present == "TOF" && kind == Kind::time_of_flight) ||
                      (present_kind == Kind::general && var == present) ||
                      (kind == Kind::reciprocal && var == present);
  if (accept) {
    error_flag = 0;
    message = "noerror";
    return;
  }
  if (reciprocal_space && kind == Kind::reciprocal) {
    // From one reciprocal space into another: no constant is needed.
    if (var == "q-space" && present == "s-space") {
      Conv_Q_to_S(pattern, profile);
    } else if (var == "s-space" && present == "q-space") {
      Conv_S_to_Q(pattern, profile);
    } else {
      // Equal spaces were accepted above and the pairs of Q and s are handled, so d is one side of
      // the pair here and exactly one of these four calls runs.
      if (var == "q-space") Conv_Q_to_D(pattern, profile);
      if (var == "s-space") Conv_S_to_D(pattern, profile);
      if (present == "q-space") Conv_D_to_Q(pattern, profile);
      if (present == "s-space") Conv_D_to_S(pattern, profile);
    }
    error_flag = 0;
    return;
  }
  // Past this point the present space is d, Q or s and the file is in 2theta or TOF, the one
  // combination that needs constants.
  if (!reciprocal_space || (kind != Kind::angle && kind != Kind::time_of_flight)) {
    message = refusal(present, present_kind, kind, var);
    return;
  }
  // Into d, Q or s: the wavelength or dtt1/dtt2 must be usable first.
  const bool angle = kind == Kind::angle;
  const auto check = angle ? Check_Lambda : Check_Dtt1;
  // The message is written only when the profile stays refused.
  std::string first_check;
  // The result goes to a local text, so a failure that the dialog then mends leaves no trace in
  // the caller's message.
  check(pattern, profile.file_name, error_flag, first_check);
  if (error_flag != 0) {
    if (!ask_constants(pattern, profile.file_name, angle)) {
      error_flag = -1;
      message = "Load profile cancelled";
      return;
    }
    // What was typed is checked by the same rule as before, and there is no second dialog: a value
    // still unusable refuses the profile.
    check(pattern, profile.file_name, error_flag, message);
    if (error_flag != 0) return;
  }
  if (angle)
    Conv_2Theta_to_D(pattern, profile);
  else
    Conv_TOF_to_D(pattern, profile);
  // For Q and s the profile goes through d. Each of the two steps from 2theta reverses the points,
  // so they end in the order they were read, ascending in Q or s.
  if (present == "q-space") Conv_D_to_Q(pattern, profile);
  if (present == "s-space") Conv_D_to_S(pattern, profile);
  error_flag = 0;
}

void Check_Xspace_NewProfile(int slot, bool& refused, std::string& message) {
  // The profile is examined where it lies in its slot and may be converted there; counting it in
  // nperfiles is left to the caller.
  int flag = -1;
  Check_Xspace_NewProfile(Profile_Pattern(slot), Profile_Record(slot), flag, message);
  refused = flag != 0;
}

// ---------------------------------------------------------------------------

void Change_Wavelength(int& error_flag) { error_flag = edit_table(true) ? 0 : -1; }
void Change_Dtt(int& error_flag) { error_flag = edit_table(false) ? 0 : -1; }
void Validate_Wavelengths(int& error_flag, std::string& message) { validate(true, error_flag, message); }
void Validate_Dtt(int& error_flag, std::string& message) { validate(false, error_flag, message); }

void Change_Xspace(std::string_view target_in, int& error_flag, std::string& message) {
  using Converter = void (*)(Powder_Pattern_Type&, Profile_Type&);
  // All refusals come before the first converter runs, so the list is converted as a whole or not
  // at all; a part of it in another space could not share one axis.
  error_flag = -1;
  const std::string target(trimmed(target_in));
  const std::string present(trimmed(Plot_State.PresentXspace));
  if (target == present) {
    message = "Same xspace...";
    return;
  }
  // conversion[0] is a wavelength for an angle profile and dtt1 for a time-of-flight one, so a
  // list holding both has no common way back.
  if ((target == "2theta" || target == "TOF") && Plot_State.MixedXspace) {
    message = "Profiles with diferent scat_var were loaded." + line_break +
              "Unable to converter xspace to scar_var of origin.";
    return;
  }
  const std::array<std::string_view, 5> targets{"2theta", "TOF", "d-space", "q-space", "s-space"};
  if (std::find(targets.begin(), targets.end(), target) == targets.end()) {
    message = "Unknown Xspace target";
    return;
  }
  // The general variables are absent here, so a list in Energy or Temperature gets the same
  // message as one in "----".
  const std::array<std::string_view, 6> presents{"2theta", "TOF", "d-space", "q-space", "s-space", "mono"};
  if (std::find(presents.begin(), presents.end(), present) == presents.end()) {
    message = (target == "q-space" ? "Vantor in unknown xspace  : " : "Vantor in unknown xspace : ") + present;
    return;
  }
  if (present == "mono") {
    message = target == "s-space" ? "Conversion not posible" : "Conversion not possible";
    return;
  }
  if (present == "TOF" && target == "2theta") {
    message = "Fault in Vantor: Impossible to convert TOF -> 2theta";
    return;
  }
  if (present == "2theta" && target == "TOF") {
    message = "Fault in Vantor: Impossible to convert 2theta -> TOF";
    return;
  }
  // The chain: into d first (unless already there), then out of d.
  std::vector<Converter> chain;
  // For 2theta to Q the chain is Conv_2Theta_to_D, then Conv_D_to_Q. When d-space is the target or
  // the start, one converter is enough.
  if (present == "2theta") chain.push_back(Conv_2Theta_to_D);
  if (present == "TOF") chain.push_back(Conv_TOF_to_D);
  if (present == "q-space" && target == "s-space") {
    chain.push_back(Conv_Q_to_S);
  } else if (present == "s-space" && target == "q-space") {
    chain.push_back(Conv_S_to_Q);
  } else {
    if (present == "q-space") chain.push_back(Conv_Q_to_D);
    if (present == "s-space") chain.push_back(Conv_S_to_D);
    if (target == "2theta") chain.push_back(Conv_D_to_2Theta);
    if (target == "TOF") chain.push_back(Conv_D_to_TOF);
    if (target == "q-space") chain.push_back(Conv_D_to_Q);
    if (target == "s-space") chain.push_back(Conv_D_to_S);
  }
  // The constants are needed on the way out of 2theta or TOF, and the tables may open here. This
  // has to be over before the loop below, since a Cancel in the middle of it would leave some
  // profiles converted.
  if (present == "2theta" || present == "TOF") {
    int flag = 0;
    if (present == "2theta")
      Validate_Wavelengths(flag, message);
    else
      Validate_Dtt(flag, message);
    if (flag != 0) return;
  }
  // Each profile runs through the whole chain with its own constants before the next one starts.
  for (int k = 1; k <= nperfiles; ++k)
    for (Converter c : chain) c(Profile_Pattern(k), Profile_Record(k));
  // The present space changes once the data have, and before the legends are copied, because
  // XLegend has to be that of the new space by then.
  Set_Xspace(target);
  // The legend a profile was read with names the quantity of its file: the
  // axis, which takes it before the present one, names the converted one.
  for (int k = 1; k <= nperfiles; ++k) Profile_Pattern(k).x_legend = Plot_State.XLegend;
  error_flag = 0;
}

}  // namespace vantor2006
