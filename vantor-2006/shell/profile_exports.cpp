// The exports of the shown profile: a free-format file resampled at a
// constant step, and an XY file of the measured points in a range with a
// linear background taken off. Files are written whole through the
// library's safe writer, so a file that cannot be written leaves an older
// one of that name as it was.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "profile_list.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_gui_kit.h"
#include "tlvr_math_general.h"
#include "tlvr_message_boxes.h"
#include "tlvr_system_helpers.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
using tlvr::message_boxes::show_error_box;
using tlvr::text::trimmed;

constexpr std::size_t export_name_width = 255;

// The first shown profile; 0 when none is shown.
int active_profile() {
  for (int slot = 1; slot <= nperfiles; ++slot)
    if (profile_shown(slot)) return slot;
  return 0;
}

// The save chooser; a name without any "." gets the extension; an existing
// file is replaced only after Yes. Empty when the user gives up.
std::string choose_export_file(const std::string& filter, const std::string& extension,
                               const std::string& overwrite_title) {
  std::string name;
  gk::WSelectFile(filter, gk::SaveDialog, name, "Export Pattern File");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return {};
  name = tlvr::text::cut_to(name, export_name_width);
  if (name.empty()) return {};
  if (name.find('.') == std::string::npos) name += extension;
  if (!Confirm_Overwrite(name, overwrite_title)) return {};
  return name;
}

// The decimals of the values: by the largest, rounded half away from zero.
int free_format_decimals(const std::vector<float>& values) {
  const float largest = *std::max_element(values.begin(), values.end());
  const double m = std::round(static_cast<double>(largest));
  if (m < 0.0 || m >= 10000.0) return 1;
  if (m >= 1000.0) return 2;
  if (m >= 100.0) return 3;
  return 4;
}

// Whether a point's x lies within the limits of the dialog, which are
// single-precision reals: compared as one, so that the proposed limits (the
// smallest and largest x) hold the end points.
bool in_limits(double x, float xmin, float xmax) {
  const auto v = static_cast<float>(x);
  return v >= xmin && v <= xmax;
}

// The first point (from 1) an export would write that holds a value no
// file can hold as a number: for the XY file a point in [xmin, xmax] whose
// intensity less the background A x + B or deviation is not finite, for the
// free-format file (every point, the spline passing through all of them) an
// x or an intensity that is not; 0 when there is none.
int first_point_not_finite(const Powder_Pattern_Type& pattern, bool in_range_only, float xmin = 0.0f,
                           float xmax = 0.0f, float a = 0.0f, float b = 0.0f) {
  const int n = std::min({pattern.npoints, static_cast<int>(pattern.x.size()), static_cast<int>(pattern.y.size())});
  const bool variances = static_cast<int>(pattern.sigma.size()) >= n && pattern.alloc_sigma;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double x = pattern.x[k], y = pattern.y[k];
    if (!in_range_only) {
      if (!fio::within_single_precision(x) || !fio::within_single_precision(y)) return i + 1;
      continue;
    }
    if (!in_limits(x, xmin, xmax)) continue;
    const double variance = variances ? pattern.sigma[k] : std::fabs(y);
    if (!fio::within_single_precision(y - (a * x + b)) || !fio::within_single_precision(std::sqrt(variance)))
      return i + 1;
  }
  return 0;
}

// The refusal of an export that would write a point no reader takes.
void refuse_not_finite(int point) {
  show_error_box("Point " + std::to_string(point) + " holds a value that is not a finite number: nothing written");
}

}  // namespace

std::vector<std::string> Free_Format_Lines(const Powder_Pattern_Type& pattern) {
  const int n = pattern.npoints;
  if (n < 2 || static_cast<int>(pattern.x.size()) < n || static_cast<int>(pattern.y.size()) < n) return {};
  const float step = (pattern.x_max - pattern.x_min) / static_cast<float>(n - 1);
  // The spline works in single precision.
  const std::vector<float> x(pattern.x.begin(), pattern.x.begin() + n);
  const std::vector<float> y(pattern.y.begin(), pattern.y.begin() + n);
  std::vector<float> d2(static_cast<std::size_t>(n), 0.0f);
  // The natural spline through the points, evaluated on the constant step.
  tlvr::math_general::spline(x, y, n, 2.0f * tlvr::math_general::natural_spline_end,
                             2.0f * tlvr::math_general::natural_spline_end, d2);
  std::vector<float> values(static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n; ++i)
    tlvr::math_general::splint(x, y, d2, n, pattern.x_min + static_cast<float>(i) * step,
                               values[static_cast<std::size_t>(i)]);
  const std::string value_format = "(F8." + std::to_string(free_format_decimals(values)) + ")";

  std::vector<std::string> lines;
  lines.push_back(fio::fmt("(3(1X,F14.6))", pattern.x_min, step, pattern.x_max) + "  " +
                  std::string(trimmed(pattern.title)));
  std::string line;
  for (int i = 0; i < n; ++i) {
    line += fio::fmt(value_format, values[static_cast<std::size_t>(i)]);
    if ((i + 1) % 10 == 0 || i + 1 == n) {
      lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

std::vector<std::string> Xys_Lines(const Powder_Pattern_Type& pattern, const std::string& file_name, float xmin,
                                   float xmax, float a, float b) {
  // The quantity of the x values written: the present x-space once the
  // profiles were converted, else the scattering variable they were read in.
  const std::string present(trimmed(Plot_State.PresentXspace));
  const bool converted = present == "2theta" || present == "TOF" || present == "d-space" || present == "q-space" ||
                         present == "s-space";
  const std::string variable = converted ? present : std::string(trimmed(pattern.scattering_variable));
  std::vector<std::string> lines = {"XYDATA",
                                    "TITLE: " + std::string(trimmed(pattern.title)),
                                    "! File saved from Vantor-2006",
                                    "! File name: " + std::string(trimmed(file_name)),
                                    "! Scattering variable: " + variable,
                                    "! " + variable + "     Intensity"};
  for (auto& l : lines) l = std::string(trimmed(l));
  const int n = std::min({pattern.npoints, static_cast<int>(pattern.x.size()), static_cast<int>(pattern.y.size())});
  const bool variances = static_cast<int>(pattern.sigma.size()) >= n && pattern.alloc_sigma;
  for (int i = 0; i < n; ++i) {
    const double x = pattern.x[static_cast<std::size_t>(i)];
    if (!in_limits(x, xmin, xmax)) continue;
    const double y = pattern.y[static_cast<std::size_t>(i)];
    // Points read without variances (raw counts): the counting statistics.
    const double variance = variances ? pattern.sigma[static_cast<std::size_t>(i)] : std::fabs(y);
    // Each value with the digits it needs to read back as itself, in double
    // precision; the root of the variance is the deviation read, exactly.
    // A background of 0 (A and B 0) leaves the intensity as it is.
    const double background = a == 0.0f && b == 0.0f ? 0.0 : static_cast<double>(a) * x + b;
    lines.push_back(fio::exact_fixed_field(x, 14, 4) + "  " + fio::exact_fixed_field(y - background, 16, 4) +
                    fio::exact_fixed_field(std::sqrt(std::max(variance, 0.0)), 16, 4));
  }
  return lines;
}

void Export_Dat_File() {
  const int slot = active_profile();
  if (slot == 0) return;
  const std::string name = choose_export_file("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", ".dat",
                                              "Overwrite DAT file?");
  if (name.empty()) return;
  const Powder_Pattern_Type& pattern = Profile_Pattern(slot);
  if (pattern.npoints < 2) {
    show_error_box("Number of Points to Save was Wrong!");
    return;
  }
  if (const int point = first_point_not_finite(pattern, false); point != 0) return refuse_not_finite(point);
  if (!tlvr::system_helpers::write_lines_whole(name, Free_Format_Lines(pattern)))
    show_error_box("Unable to write Free Format Pattern File!");
}

void Export_Xys_File() {
  const int slot = active_profile();
  if (slot == 0) return;
  const Powder_Pattern_Type& pattern = Profile_Pattern(slot);
  // The limits proposed are the smallest and largest x of the points, so
  // that the export as proposed holds every point (a reader's x_max may be
  // the range its header gives, a little below the last x on the grid).
  const auto n = static_cast<std::ptrdiff_t>(
      std::min(pattern.x.size(), static_cast<std::size_t>(std::max(0, pattern.npoints))));
  float low = pattern.x_min, high = pattern.x_max;
  if (n > 0) {
    const auto [lo, hi] = std::minmax_element(pattern.x.begin(), pattern.x.begin() + n);
    low = *lo;
    high = *hi;
  }
  gk::WDialogLoad(dialog_export_xys);
  gk::WDialogPutReal(field_xys_xmin, low);
  gk::WDialogPutReal(field_xys_xmax, high);
  gk::WDialogPutReal(field_xys_a, 0.0f);
  gk::WDialogPutReal(field_xys_b, 0.0f);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  float xmin = 0.0f, xmax = 0.0f, a = 0.0f, b = 0.0f;
  const bool confirmed = gk::WInfoDialog(gk::ExitButton) == gk::IdOk;
  if (confirmed) {
    gk::WDialogGetReal(field_xys_xmin, xmin);
    gk::WDialogGetReal(field_xys_xmax, xmax);
    gk::WDialogGetReal(field_xys_a, a);
    gk::WDialogGetReal(field_xys_b, b);
  }
  gk::WDialogUnload(dialog_export_xys);
  if (!confirmed) return;
  if (const int point = first_point_not_finite(pattern, true, xmin, xmax, a, b); point != 0)
    return refuse_not_finite(point);
  const std::string name = choose_export_file("XY Pattern File Format (*.xys)|*.xys|", ".xys", "Overwrite XY file?");
  if (name.empty()) return;
  if (!tlvr::system_helpers::write_lines_whole(name, Xys_Lines(pattern, name, xmin, xmax, a, b)))
    show_error_box("Unable to write XY Pattern File!");
}

}  // namespace vantor2006
