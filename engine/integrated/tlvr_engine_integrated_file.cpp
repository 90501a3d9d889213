// The integrated-intensity (and flipping-ratio) file of a phase in a
// pattern up to its first reflection line: the title, the format of the
// reflection lines, the header values with their echo, the X-ray powder
// line, the UB matrix and the propagation vectors.
#include <array>
#include <cmath>  // abs, isfinite
#include <string>
#include <string_view>
#include <type_traits>  // is_floating_point_v
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
using detail::integrated_file_unit;
using detail::integrated_listing;
using detail::Integrated_File_Header;
using detail::Stop_On_Integrated_File;

namespace {

constexpr std::size_t title_chars = 120;
constexpr std::size_t format_chars = 60;
constexpr std::size_t free_line_chars = 200;
// A number in the format above the length of a reflection line is no
// count or width the line can hold.
constexpr int largest_format_number = 200;
constexpr std::string_view format_error = "Error reading the format item in the integrated intensity file";

// ------------------------------------------------------------ the format
// Why the format line cannot be a format of reflection lines, or "" when it
// can: parentheses that do not pair, a number above the line's length, or a
// format the runtime does not compile.
std::string format_problem(std::string_view format) {
  int depth = 0;
  char quote = 0;
  int number = -1;
  for (const char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c >= '0' && c <= '9') {
      number = number < 0 ? c - '0' : 10 * number + (c - '0');
      if (number > largest_format_number)
        return "a repeat count or width above " + std::to_string(largest_format_number);
      continue;
    }
    number = -1;
    if (c == '\'' || c == '"') quote = c;
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return "a closing parenthesis without its opening one";
  }
  if (quote) return "a text that is not closed";
  if (depth != 0) return "an opening parenthesis without its closing one";
  const fio::Runtime_Error_Kept kept;
  fio::init_err_fortran_io();
  if (fio::read_formatted(std::string_view(" "), format) > 0) return fio::fortran_io_error_message;
  return {};
}

// The real fields of the format: every "f" or "F" counts the repeat count
// written between the comma before it and itself, 1 when none is written or
// what is written there is not a number.
int real_fields_of(std::string_view format) {
  const int length = static_cast<int>(text::trimmed_length(format));
  int count = 0;
  for (int j = 2; j <= length - 1; ++j) {
    const char c = format[zero_based(j)];
    if (c != 'f' && c != 'F') continue;
    const std::size_t comma = format.substr(0, zero_based(j)).rfind(',');
    const int comma_at = comma == std::string_view::npos ? 0 : static_cast<int>(comma) + 1;
    if (comma_at == j - 1) {
      ++count;
      continue;
    }
    const std::string_view between = text::stripped(format.substr(static_cast<std::size_t>(comma_at),
                                                                  static_cast<std::size_t>(j - 1 - comma_at)));
    int repeat = 0;
    bool digits = !between.empty();
    for (const char d : between) {
      if (d < '0' || d > '9') {
        digits = false;
        break;
      }
      repeat = 10 * repeat + (d - '0');
    }
    count += digits ? repeat : 1;
  }
  return count;
}

// The columns the format describes, 0 when it is not a plain numeric format.
int described_columns(std::string_view format) {
  const bool had_error = su::string_error;
  const std::string had_message = su::string_error_message;
  int columns = 0;
  su::numcol_from_numfmt(format, columns);
  su::string_error = had_error;
  su::string_error_message = had_message;
  return columns;
}

// ------------------------------------------------------------ free lines
[[noreturn]] void stop_on_free_line(const Integrated_File_Header& h, std::string_view what) {
  for (int i = 0; i < su::findfmt_messages.count; ++i) {
    const std::string& line = su::findfmt_messages.lines[static_cast<std::size_t>(i)];
    Write_Screen_Line(line);
    integrated_listing("(a)", line);
  }
  const int line = su::findfmt_status == -1 ? h.line : su::findfmt_line_number;
  Stop_On_Integrated_File(" Error reading the " + std::string(what) + " of the integrated intensity file",
                          Integrated_File_Place(h, line) + ", the " + std::string(what) +
                              (su::findfmt_status == -1 ? ": the file ends before it"
                                                        : ": not readable as finite numbers"));
}

// A value read that is a real and no finite number (1e999 overflows one).
template <class T>
bool unbounded(const T& value) {
  if constexpr (std::is_floating_point_v<T>)
    return !std::isfinite(value);
  else
    return false;
}

// Reads the next data line (blank lines and "!" or "#" lines skipped) as the
// field kinds say and its values by the format findfmt builds for it; the
// fields the line does not give read as 0. False, with the line as read,
// when findfmt cannot read it or a real read is no finite number.
template <class... T>
bool read_free_line(Integrated_File_Header& h, std::string_view kinds, std::string& line, T&... values) {
  su::init_findfmt(h.line);
  std::string format;
  su::findfmt(integrated_file_unit, line, kinds, format);
  line = text::cut_to(line, free_line_chars);
  if (su::findfmt_status == -1) return false;
  h.line = su::findfmt_line_number;
  if (su::findfmt_status != 0) return false;
  const fio::Runtime_Error_Kept kept;
  return fio::read_formatted(std::string_view(line), format, values...) == 0 && !(unbounded(values) || ...);
}

template <class... T>
void read_header_line(Integrated_File_Header& h, std::string_view kinds, std::string_view what, T&... values) {
  std::string line;
  if (!read_free_line(h, kinds, line, values...)) stop_on_free_line(h, what);
}

// ---------------------------------------------------------------- steps
// A line that begins with "(" and reads as a format once its ")" is added,
// without a blank inside ("(3i4,2f13.4"): the format line cut short, not a
// comment.
bool format_cut_short(std::string_view item) {
  if (item.size() < 2 || item.front() != '(' || item.back() == ')') return false;
  if (item.find(' ') != std::string_view::npos) return false;
  if (item.find_first_of("iIfFeEgGaAxX") == std::string_view::npos) return false;
  return format_problem(std::string(item) + ")").empty();
}

// Step 3: the first line that begins with "(" and ends with ")".
void read_format_line(Integrated_File_Header& h) {
  std::string line;
  for (;;) {
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      status = fio::read_record(integrated_file_unit, line);
    }
    if (status != 0)
      Stop_On_Integrated_File(format_error, Integrated_File_Place(h, h.line) + ": the file ends before the format line");
    ++h.line;
    const std::string item(text::stripped(line.substr(0, std::min(line.size(), format_chars))));
    if (item.size() >= 2 && item.front() == '(' && item.back() == ')') {
      h.format = item;
      break;
    }
    if (format_cut_short(item))
      Stop_On_Integrated_File(format_error, Integrated_File_Place(h, h.line) + ": the format line " + item +
                                                " ends before its closing parenthesis: it is cut short");
  }
  const std::string problem = format_problem(h.format);
  if (!problem.empty())
    Stop_On_Integrated_File(format_error,
                            Integrated_File_Place(h, h.line) + ", the format " + h.format + ": " + problem);
  h.file_format = h.format;
}

void echo_header_head(const Integrated_File_Header& h, std::string_view title) {
  integrated_listing("(a)", h.itypdata == 2 ? " => Header of the Flipping Ratios file:"
                                            : " => Header of the Integrated Intensity file:");
  integrated_listing("(a,a)", " -> Title: ", title);
  integrated_listing("(a,a)", " -> Format of data: ", h.format);
}

// Step 7: the kind of radiation, and mu R of constant-wavelength data.
void echo_radiation(int n, int k, Integrated_File_Header& h) {
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(k, n);
  // mu R is the polarisation of beam + unless an X-ray powder line gives it.
  h.mur = h.polarp;
  if (pp.Jtyp == -1) {
    if (h.ipow == -2) {
      integrated_listing("(a,f8.4)", " -> T.O.F. Powder data, Sin(Theta_BANK) : ", h.lambda);
    } else {
      integrated_listing("(a)", " -> T.O.F. Single Xtal data ");
      // The name as a field of 25 characters.
      integrated_listing("(a,a)", " -> Extinction correction of type: ",
                         text::pad_to(Extinction_Model_Name(at1(Phase_Flags, k).Ext_Model), 25));
    }
  } else if (pp.Jtyp == 4) {
    integrated_listing("(a,f10.5)", " -> Electron diffraction single crystal data, wavelength (Angstr.): ", h.lambda);
  } else {
    integrated_listing("(a,f8.4)", " -> Wavelength (Angstr.): ", h.lambda);
    if (h.ipow == 2) integrated_listing("(a,f8.4)", " -> Absorption ( muR   ): ", h.mur);
  }
}

// Step 8: powder peak clusters.
void read_powder_constants(int n, int k, Integrated_File_Header& h) {
  if (std::abs(h.ipow) <= 1) return;
  h.itypdata = 0;
  const int jtyp = Phase_Pattern(k, n).Jtyp;
  if (jtyp == 0) {
    // A line of two values (the files of extracted intensities the system
    // writes) leaves mu R as the header gave it.
    const float header_mur = h.mur;
    std::string line;
    if (!read_free_line(h, "fff", line, h.cos2_monochromator, h.polarisation_constant, h.mur))
      stop_on_free_line(h, "X-ray powder line");
    std::array<float, 3> given{};
    const fio::Runtime_Error_Kept kept;
    if (fio::read_list(std::string_view(line), given) < 0) h.mur = header_mur;
    integrated_listing("(a,/,a,f8.4,/,a,f8.4,/,a,f8.4)", " -> X-ray Powder data:",
                       "                     cos2(2theta_monok)=", h.cos2_monochromator,
                       "                  Polarization constant=", h.polarisation_constant,
                       "             Absorption correction(muR)=", h.mur);
  } else if (jtyp == -1) {
    // The bank's angle stays where the instrument lines put it (global value
    // 9 holds 2 sin(theta) of the bank, Bank_Angle its 2 theta).
    at1(Global_Parameters.Sin_Theta_Bank, n) = h.lambda;
  }
}

// Step 10: the kind of data.
void echo_data_type(Integrated_File_Header& h) {
  std::string kind;
  if (h.itypdata == 1) {
    kind = " F and Sig(F) have been converted to F2, Sig(F2)";
  } else if (h.itypdata == 2) {
    kind = " Flipping Ratios  R= I+/I- have been input";
    h.polarp = Beam_Polarisation(h.polarp);
    h.polarm = Beam_Polarisation(h.polarm);
  } else {
    kind = h.ipow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                       : " F2 and Sig(F2) have been input";
  }
  if (h.ipow == 2) kind = " Powder integrated intensities of peak-clusters (C.W.)";
  if (h.ipow == -2) kind = " Powder F^2 of peak-clusters (T.O.F.)";
  integrated_listing("(a,a)", " -> Type of data: ", kind);
}

// Step 11: the reals after the observation and its sigma.
void check_real_fields(Integrated_File_Header& h, int real_fields) {
  int need = 5;
  std::string_view warning = " WARNING: For integrated intensity data the program expect to read 3 final real numbers";
  if (h.itypdata == 2) {
    integrated_listing("(a,f8.4)", "   Polarization degree of beam +: ", h.polarp);
    integrated_listing("(a,f8.4)", "   Polarization degree of beam -: ", h.polarm);
    if (h.nuclear_sf_given == 0) {
      need = 7;
      warning = " WARNING: For flipping ratio data the program expect to read 5 final real numbers";
    } else {
      integrated_listing("(a)", "   Nuclear structure factors read from input flipping-ratios file ");
      need = 8;
      warning = " WARNING: For flipping ratio data the program expect to read 6 final real numbers";
    }
  }
  if (real_fields >= need) return;
  h.format.pop_back();
  h.format += "," + std::to_string(need - real_fields) + "f8.0)";
  Write_Screen_Line(warning);
  Write_Screen_Line(" WARNING: The format has been changed accordingly to: " + std::string(text::trimmed(h.format)));
}

// The format must read a reflection line's fields: a blank line read by it
// gives the indices, the observation, the code and the reals as zeros.
void check_format_reads_fields(int n, int k, const Integrated_File_Header& h, int format_line) {
  const bool with_vectors = at1(Phase_Flags, k).Nvk != 0;
  std::array<int, 5> integers{};
  std::array<float, 2> observation{};
  std::vector<float> reals(static_cast<std::size_t>(detail::Reflection_Line_Reals(Phase_Pattern(k, n).Jtyp, h, with_vectors)));
  int status = 0;
  std::string message;
  {
    const fio::Runtime_Error_Kept kept;
    fio::init_err_fortran_io();
    const std::string_view blank = " ";
    status = with_vectors ? fio::read_formatted(blank, h.format, integers[0], integers[1], integers[2], integers[3],
                                                observation, integers[4], reals)
                          : fio::read_formatted(blank, h.format, integers[0], integers[1], integers[2], observation,
                                                integers[4], reals);
    message = fio::fortran_io_error_message;
  }
  if (status > 0)
    Stop_On_Integrated_File(format_error, Integrated_File_Place(h, format_line) + ", the format " + h.format +
                                              ": it does not read the fields of a reflection line: " + message);
}

// Step 13: the count of the propagation vectors and the vectors.
void read_propagation_vectors(int k, Integrated_File_Header& h) {
  const Phase_Flags_Type& flags = at1(Phase_Flags, k);
  if (flags.Nvk == 0) return;
  int count = 0;
  read_header_line(h, "i", "number of propagation vectors", count);
  if (count != flags.Nvk) {
    Stop_On_Integrated_File(" Wrong number of k-vectors!! ",
                            Integrated_File_Place(h, h.line) + ", the number of propagation vectors: " +
                                std::to_string(count) + " where the phase has " + std::to_string(flags.Nvk));
  }
  const std::vector<std::array<float, 3>>& given = at1(Phase_Blocks, k).K_Vector;
  for (int i = 1; i <= count; ++i) {
    int index = i;
    std::array<float, 3> v{};
    std::string line;
    if (!read_free_line(h, "ifff", line, index, v[0], v[1], v[2])) {
      index = i;
      v = {};
      int status = 0;
      {
        const fio::Runtime_Error_Kept kept;
        status = line.empty() ? -1 : fio::read_list(std::string_view(line), v[0], v[1], v[2]);
      }
      if (status != 0 || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
        Stop_On_Integrated_File(" Error reading the k-vectors!! ",
                                Integrated_File_Place(h, h.line) + ", propagation vector " + std::to_string(i) +
                                    ": not readable as an index and three components");
      }
    }
    if (static_cast<std::size_t>(i) > given.size()) continue;
    const std::array<float, 3>& kv = given[static_cast<std::size_t>(i - 1)];
    for (int c = 0; c < 3; ++c) {
      if (std::abs(v[static_cast<std::size_t>(c)] - kv[static_cast<std::size_t>(c)]) >= 1.0e-4f) {
        Write_Message_Value(" Difference between read and supplied K-vectors: ", index, 0.0f, 1);
        break;
      }
    }
  }
}

// Keeps the header of phase k in pattern n where the rest of the run reads it.
void store_header(int n, int k, const Integrated_File_Header& h) {
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(k, n);
  pp.Integrated_Lambda = h.lambda;
  pp.Itypdata = h.itypdata;
  pp.iPow = h.ipow;
  pp.polarp = h.polarp;
  pp.polarm = h.polarm;
  pp.Nuclear_Sf_Given = h.nuclear_sf_given;
  Integrated_Header = {h.polarp, h.polarm, h.nuclear_sf_given};
}

}  // namespace

namespace detail {

std::string Integrated_File_Place(const Integrated_File_Header& h, int line) {
  return "integrated-intensity file " + h.file + ", line " + std::to_string(line);
}

void Stop_On_Integrated_File(std::string_view box_text, std::string_view location) {
  fio::close_unit(integrated_file_unit);
  const std::string line = " => " + std::string(location);
  Write_Screen_Line(line);
  integrated_listing("(a)", line);
  Stop_Warning_Box(box_text, 1);
  Stop_Program(box_text);
}

}  // namespace detail

float Beam_Polarisation(float given) { return std::abs(given) < 1.0e-5f ? 1.0f : given; }

void Take_Calculation_Controls(int phase) {
  const Single_Crystal_Control_Type& sx = Single_Crystal_Control;
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, 1);
  const bool ratios = sx.itypd == 2;
  // The values calculated are F^2 or flipping ratios; structure factors
  // given as F are no kind of calculated value.
  pp.Itypdata = ratios ? 2 : 0;
  pp.iPow = ratios || std::abs(sx.ipow) > 1 ? 0 : sx.ipow;
  pp.polarp = ratios ? Beam_Polarisation(sx.Polarp) : sx.Polarp;
  pp.polarm = ratios ? Beam_Polarisation(sx.Polarm) : sx.Polarm;
  pp.Nuclear_Sf_Given = 0;
  Integrated_Header = {pp.polarp, pp.polarm, 0};
  if (sx.UB_Given) {
    Phase_Block_Type& block = at1(Phase_Blocks, phase);
    block.Reflection_Matrix = sx.UB;
    block.Reflection_Matrix_Given = true;
  }
}

void Read_Integrated_Intensities(int n, int k) {
  // Step 1: the statistics, the file.
  Reset_Integrated_Stats(n, k, Integrated_Reader::intensity_file);
  Phase_Pattern(k, n).NRefl_Obs = 0;
  Open_Run_File(6, n, k);
  if (!fio::is_unit_open(integrated_file_unit)) {
    const std::string text = Error_Message;
    Stop_Warning_Box(text, 1);
    Stop_Program(text);
  }
  Integrated_File_Header h;
  h.file = fio::file_of_unit(integrated_file_unit);

  // Step 2: the title.
  std::string title;
  {
    const fio::Runtime_Error_Kept kept;
    if (fio::read_record(integrated_file_unit, title) == 0) ++h.line;
  }
  title = text::cut_to(title, title_chars);

  // Steps 3 and 4: the format, the header line.
  read_format_line(h);
  const int format_line = h.line;
  read_header_line(h, "fiiffiii", "header line", h.lambda, h.itypdata, h.ipow, h.polarp, h.polarm, h.ub_mat,
                   h.header_ext_type, h.nuclear_sf_given);
  if (h.header_ext_type > 4 || h.header_ext_type < 0) h.header_ext_type = 0;

  // Steps 5 to 7.
  if (h.itypdata == 2) h.ipow = 0;
  echo_header_head(h, title);
  const int real_fields = real_fields_of(h.format);
  h.rest_column = described_columns(h.format) + 1;
  echo_radiation(n, k, h);

  // Steps 8 and 9: powder constants, the UB matrix.
  read_powder_constants(n, k, h);
  crystal_metrics::Mat3<float> ub{};
  if (h.ub_mat == 1) {
    for (int row = 0; row < 3; ++row)
      read_header_line(h, "fff", "UB matrix", ub[static_cast<std::size_t>(row)][0],
                       ub[static_cast<std::size_t>(row)][1], ub[static_cast<std::size_t>(row)][2]);
    at1(Phase_Blocks, k).Reflection_Matrix = ub;
  }

  // Steps 10 to 12.
  echo_data_type(h);
  check_real_fields(h, real_fields);
  check_format_reads_fields(n, k, h, format_line);
  if (h.ub_mat == 1) {
    integrated_listing("(a,3f9.5)", " -> Orientation Matrix (UB): ", ub[0]);
    integrated_listing("(a,3f9.5)", std::string(29, ' '), ub[1]);
    integrated_listing("(a,3f9.5)", std::string(29, ' '), ub[2]);
  }
  store_header(n, k, h);

  // Steps 13 and 14.
  read_propagation_vectors(k, h);
  const float dmin = Phase_Pattern(k, n).dlim;
  if (dmin > 0.001f) integrated_listing("(a,f7.4,a)", " => Only reflections with d > dmin: ", dmin, " Angstroms are considered");

  // Step 15.
  detail::Read_Integrated_Reflections(n, k, h);
}

}  // namespace tlvr::engine
