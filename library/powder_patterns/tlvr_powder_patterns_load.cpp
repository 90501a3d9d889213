// Loading one powder pattern from a file by the mode keyword of its format:
// the file is checked, opened, handed to the reader of the mode and closed,
// and the pattern receives its file name, kind, axis texts and label.
#include <algorithm>  // min, max
#include <array>
#include <cmath>       // isfinite
#include <filesystem>  // exists, path::preferred_separator
#include <span>
#include <string>
#include <system_error>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
namespace su = string_utilities;
using detail::set_error;

namespace {

constexpr std::size_t mode_width = 12;
constexpr std::size_t extension_width = 6;
// An x beyond this cannot be an angle: the pattern is a time-of-flight one.
constexpr float largest_angle = 180.0f;
constexpr std::string_view intensity_legend = "Intensity (arb. units)";

enum class Reader {
  kw3_ku9, nls, hb4, kx7, kx7_old, dmc_hrpt, socabim, xysigma, gsas, gsas_tof, panalytical, time_variable
};

// The x axis a row gives the pattern; `from_file` leaves it to the reader.
enum class Axis { two_theta, tof, from_file };

struct Mode_Row {
  std::array<std::string_view, 4> keywords;
  Reader reader;
  std::string_view kind;
  Axis axis;
  std::string_view label;
  bool constant_step;
};

// Tested in this order; the first row that holds the mode wins. A mode in
// no row is read in the free format.
constexpr std::array<Mode_Row, 12> mode_rows = {{
    {{"KW3", "KU9"}, Reader::kw3_ku9, "neutrons_cw", Axis::two_theta, "  3  - ", true},
    {{"NLS"}, Reader::nls, "xrays_cw", Axis::two_theta, "  4  - ", true},
    {{"HB4"}, Reader::hb4, "neutrons_cw", Axis::two_theta, "  5  - ", true},
    {{"KX7", "KV5", "HE3", "HC6"}, Reader::kx7, "neutrons_cw", Axis::two_theta, "  6  - ", true},
    {{"KX7OLD", "KV5OLD", "OLDKX7", "OLDKV5"}, Reader::kx7_old, "neutrons_cw", Axis::two_theta, "  1  - ", true},
    {{"DMC", "HRPT"}, Reader::dmc_hrpt, "neutrons_cw", Axis::two_theta, "  8  - ", true},
    {{"SOCABIM"}, Reader::socabim, "xrays_cw", Axis::two_theta, "  9  - ", true},
    {{"XYSIGMA"}, Reader::xysigma, "unknown", Axis::from_file, " 10  - ", false},
    {{"GSAS"}, Reader::gsas, "constant_wavelength", Axis::two_theta, " 12  - ", false},
    {{"GSASTOF"}, Reader::gsas_tof, "neutrons_tof", Axis::tof, " 12  - ", false},
    {{"PANALYTICAL"}, Reader::panalytical, "xrays_cw", Axis::two_theta, " 13  - ", false},
    {{"TIMEVARIABLE"}, Reader::time_variable, "xrays_cw", Axis::two_theta, " 11  - ", false},
}};

// The mode as the rows compare it, and the time-of-flight selector of a
// GSASTOF mode ("TOF" and the character after GSASTOF).
struct Mode_Choice {
  std::string mode;
  std::string selector;
};

Mode_Choice choose_mode(std::optional<std::string_view> mode) {
  Mode_Choice c;
  c.mode = text::pad_to(mode ? su::u_case(*mode) : std::string("DEFAULT"), mode_width);
  if (c.mode.starts_with("GSASTOF")) {
    c.selector = text::trimmed_length(c.mode) > 7 ? std::string("TOF") + c.mode[7] : std::string("TOF ");
    c.mode = "GSASTOF";
  }
  c.mode = std::string(text::trimmed(c.mode));
  return c;
}

const Mode_Row* row_of(std::string_view mode) {
  for (const Mode_Row& row : mode_rows)
    for (std::string_view keyword : row.keywords)
      if (!keyword.empty() && keyword == mode) return &row;
  return nullptr;
}

// file_name and file_path: the name split at its last directory separator.
void split_file_name(const std::string& name, Powder_Pattern_Type& pattern) {
  constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  const std::size_t last = name.rfind(separator);
  if (last == std::string::npos) {
    pattern.file_name = text::cut_to(name, file_name_width);
    pattern.file_path = std::string(".") + separator;
  } else {
    pattern.file_name = text::cut_to(std::string_view(name).substr(last + 1), file_name_width);
    pattern.file_path = text::cut_to(std::string_view(name).substr(0, last + 1), file_name_width);
  }
}

// The extension of the file name from its last ".", upper case, as a
// 6-character field; empty when the name has none.
std::string file_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return text::cut_to(su::u_case(file_name.substr(dot)), extension_width);
}

void read_panalytical(int unit, Powder_Pattern_Type& pattern) {
  const std::string extension = file_extension(pattern.file_name);
  if (extension == ".CSV") {
    Parse_Csv_Scan_File(unit, pattern);
  } else if (extension == ".UDF") {
    Parse_Udf_Scan_File(unit, pattern);
  } else if (extension == ".JCP") {
    Parse_Jcp_Scan_File(unit, pattern);
  } else if (extension == ".XRDML") {
    Parse_Xrdml_Scan_File(unit, pattern);
  } else if (extension.empty()) {
    set_error(" Pattern files of mode PANALYTICAL end in .CSV, .UDF, .JCP or .XRDML: " + pattern.file_name +
              " has no extension");
  } else {
    set_error(" Pattern files of mode PANALYTICAL end in .CSV, .UDF, .JCP or .XRDML, not in " + extension);
  }
}

void run_reader(Reader reader, int unit, const Mode_Choice& choice, Powder_Pattern_Type& pattern) {
  switch (reader) {
    case Reader::nls: Parse_Nls_File(unit, pattern); break;
    case Reader::kx7: Parse_KX7_File(unit, pattern); break;
    case Reader::kx7_old: Parse_KX7_Old_File(unit, pattern); break;
    case Reader::xysigma: Parse_XYSigma_File(unit, pattern); break;
    case Reader::panalytical: read_panalytical(unit, pattern); break;
    case Reader::kw3_ku9: Parse_KW3_KU9_File(unit, pattern); break;
    case Reader::hb4: Parse_HB4_File(unit, pattern); break;
    case Reader::dmc_hrpt: Parse_Dmc_Hrpt_File(unit, pattern); break;
    case Reader::socabim: Parse_Uxd_File(unit, pattern); break;
    case Reader::gsas: Parse_Gsas_File(unit, pattern); break;
    case Reader::gsas_tof: Parse_Gsas_File(unit, pattern, choice.selector); break;
    case Reader::time_variable: Parse_Time_Variable_File(unit, pattern); break;
  }
}

void set_axis(Powder_Pattern_Type& pattern, Axis axis) {
  if (axis == Axis::tof) {
    pattern.scattering_variable = "TOF";
    pattern.x_legend = "TOF(micro-seconds)";
  } else {
    pattern.scattering_variable = "2theta";
    pattern.x_legend = "2theta(degrees)";
  }
}

// x of the last point, when the pattern has one.
std::optional<float> last_x(const Powder_Pattern_Type& pattern) {
  if (pattern.npoints < 1 || static_cast<std::size_t>(pattern.npoints) > pattern.x.size()) return std::nullopt;
  return at1(pattern.x, pattern.npoints);
}

Axis axis_of_last_x(const Powder_Pattern_Type& pattern) {
  const std::optional<float> x = last_x(pattern);
  return x && *x > largest_angle ? Axis::tof : Axis::two_theta;
}

void set_row_texts(const Mode_Row& row, std::string_view keyword, Powder_Pattern_Type& pattern) {
  pattern.kind = row.kind;
  if (row.axis != Axis::from_file) {
    set_axis(pattern, row.axis);
    pattern.y_legend = intensity_legend;
  }
  pattern.instrument = text::cut_to(std::string(row.label) + std::string(keyword), kind_width);
}

// What the free format leaves open: kind, label and the axis texts the file
// did not give.
void complete_free_format(Powder_Pattern_Type& pattern) {
  pattern.kind = "unknown";
  pattern.instrument = "  0  - Free format";
  pattern.constant_step = true;
  if (pattern.y_legend.empty()) pattern.y_legend = intensity_legend;
  if (pattern.x_legend.empty()) {
    set_axis(pattern, axis_of_last_x(pattern));
  } else if (pattern.scattering_variable.empty()) {
    pattern.scattering_variable = "2theta";
  }
}

// A pattern read whole whose x, intensity or variance is no finite number
// at a point (a value beyond the reals, which reads as infinite) is refused,
// naming the point (after `which`, the pattern of a file of several),
// whatever its format.
void refuse_values_beyond_the_reals(const Powder_Pattern_Type& pattern, const std::string& which = {}) {
  if (Err_Patterns) return;
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(pattern.npoints, 0)), pattern.x.size(),
                                  pattern.y.size(), pattern.sigma.size()});
  for (std::size_t i = 0; i < n; ++i) {
    // A variance is the square of a deviation the reals hold.
    const double variance = pattern.sigma[i];
    const char* what = !fio::within_single_precision(pattern.x[i])   ? "x"
                       : !fio::within_single_precision(pattern.y[i]) ? "the intensity"
                       : !(std::isfinite(variance) && fio::within_single_precision(std::sqrt(std::fabs(variance))))
                           ? "the variance"
                           : nullptr;
    if (what) {
      set_error(" Error in Intensity file, " + which + "point " + std::to_string(i + 1) + ": " + what +
                " is not a finite number");
      return;
    }
  }
}

}  // namespace

void Load_Powder_Pattern(std::string_view filename, Powder_Pattern_Type& pattern,
                         std::optional<std::string_view> mode) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  const std::string name(text::trimmed(filename));
  detail::Input_File file(name);
  if (!file.is_open()) return;
  split_file_name(name, pattern);

  const Mode_Choice choice = choose_mode(mode);
  if (const Mode_Row* row = row_of(choice.mode)) {
    const std::string_view keyword = mode ? *mode : std::string_view();
    if (row->reader == Reader::panalytical) set_row_texts(*row, keyword, pattern);
    run_reader(row->reader, file.unit(), choice, pattern);
    if (row->reader != Reader::panalytical) set_row_texts(*row, keyword, pattern);
    if (row->constant_step) pattern.constant_step = true;
    if (row->reader == Reader::xysigma && pattern.scattering_variable.empty())
      pattern.scattering_variable = axis_of_last_x(pattern) == Axis::tof ? "TOF" : "2theta";
  } else {
    Parse_Free_Format_File(file.unit(), pattern);
    if (!Err_Patterns) complete_free_format(pattern);
  }
  refuse_values_beyond_the_reals(pattern);

  if (file.close() != 0) set_error(" Problems closing the data file: " + name);
}

void Load_Powder_Patterns_Multi(std::string_view filename, std::span<Powder_Pattern_Type> patterns, int& count,
                                std::optional<std::string_view> mode) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  const std::string name(text::trimmed(filename));
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    set_error(" The file " + name + " doesn't exist");
    return;
  }
  int unit = -1;
  su::get_logunit(unit);
  if (unit < 1 || fortran_io::open_unit(unit, name, fortran_io::Open_Mode::read, fortran_io::File_Status::old) != 0) {
    set_error(" Error opening the file " + name);
    return;
  }
  for (Powder_Pattern_Type& p : patterns) split_file_name(name, p);
  if (mode) {
    const std::string upper(text::trimmed(su::u_case(*mode)));
    if (upper == "ISIS") {
      Parse_Isis_Banks(unit, patterns, count);
      for (Powder_Pattern_Type& p : patterns) {
        p.kind = "neutrons_tof";
        set_axis(p, Axis::tof);
        p.y_legend = intensity_legend;
        p.instrument = text::cut_to(" 14  - " + std::string(*mode), kind_width);
      }
    } else if (upper == "XYSIGMA" || upper == "GSAS") {
      set_error(" Pattern files of mode " + upper + " hold no reader of several patterns");
    } else {
      set_error("Invalid Mode");
    }
  }
  if (!Err_Patterns)
    for (int k = 0; k < std::min(count, static_cast<int>(patterns.size())) && !Err_Patterns; ++k)
      refuse_values_beyond_the_reals(patterns[static_cast<std::size_t>(k)], "pattern " + std::to_string(k + 1) + ", ");
  if (fortran_io::close_unit(unit) != 0 && !Err_Patterns) set_error(" Problems closing data file");
}

}  // namespace tlvr::powder_patterns
