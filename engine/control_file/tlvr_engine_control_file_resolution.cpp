// The instrumental-resolution file of a pattern: its title, then the
// pattern's block in one of four grammars (a table of three or five columns,
// a time-of-flight keyword block ended by END, or a constant-wavelength or
// energy-dispersive keyword block ended by its parameter lines). What the
// block gives goes into the resolution record and replaces the control
// file's job, profile, geometry, wavelengths, polarisation and range. A
// required line that is missing or unreadable is the pending error, naming
// the file and the line; the reading then stops.
#include <algorithm>  // min
#include <array>
#include <cstdlib>    // abs
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"  // Open_Run_File, Set_Pending_Error
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

using namespace detail;

namespace {

namespace fio = tlvr::fortran_io;

constexpr int irf_unit = 13;      // the channel Open_Run_File gives the resolution file
constexpr int listing_unit = 7;   // the run's .out
constexpr std::size_t irf_line_width = 132;
constexpr std::size_t word_width = 6;
constexpr int time_of_flight_unit = 1;
constexpr int shape1_slot = 17, x_slot = 15, y_slot = 16;

// Lines read from the open file since it was opened, for the messages.
int irf_line_number = Run_Record(irf_line_number);

std::string file_name(int p) { return std::string(text::trimmed(at1(Resolution_File_Names, p))); }

// The next line of the file, left-adjusted; false at its end.
bool next_line(std::string& line) {
  std::string raw;
  fio::Runtime_Error_Kept kept;
  if (fio::read_record(irf_unit, raw) != 0) return false;
  ++irf_line_number;
  line = std::string(text::stripped(raw.substr(0, std::min(raw.size(), irf_line_width))));
  return true;
}

void close_file() {
  fio::close_unit(irf_unit);
  Resolution_Table.IRF_Kept_Open = false;
}

// The reading cannot go on at the line: the pending error, and the file
// closed.
void fail_at(int p, int line, std::string_view what) {
  Set_Pending_Error("Error reading the instrumental resolution file " + file_name(p) + " at line " +
                    std::to_string(line) + ": " + std::string(what));
  close_file();
}

// The same where the next line is missing.
void fail(int p, std::string_view what) { fail_at(p, irf_line_number + 1, what); }

// The same at the line read last, which does not read.
void fail_here(int p, std::string_view what) { fail_at(p, irf_line_number, what); }

// A TWOTH value of the line read last that gives no bank angle inside (0,
// 180) degrees stops the reading.
bool usable_two_theta(int p, float value) {
  if (Usable_Bank_Value(value)) return true;
  fail_at(p, irf_line_number,
          "TWOTH " + std::string(text::stripped(fio::fmt("(g14.6)", value))) +
              " gives no bank angle inside (0, 180) degrees (up to 2.0 it is 2 sin(theta))");
  return false;
}

// The next line, which the block cannot do without: at the end of the file
// the pending error says what is missing.
bool required_line(int p, std::string& line, std::string_view missing) {
  if (next_line(line)) return true;
  fail(p, missing);
  return false;
}

std::string_view from_column(std::string_view line, std::size_t column) {
  return line.substr(std::min(column - 1, line.size()));
}

// The first word from the column, at most six characters.
std::string word_at(std::string_view line, std::size_t column) {
  const std::string_view rest = text::stripped(from_column(line, column));
  return text::cut_to(rest.substr(0, std::min(rest.find_first_of(" ,"), rest.size())), word_width);
}

// No slash stands in the first n blank- or comma-separated items of the
// text: a list-directed read would end at it with the values before it and
// leave the others as they were, taking "1/2" for 1.
bool slash_free_items(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < n; ++k) {
    at = text.find_first_not_of(" ,\t", at);
    if (at == std::string_view::npos) return true;
    const std::size_t end = std::min(text.find_first_of(" ,\t", at), text.size());
    if (text.substr(at, end - at).find('/') != std::string_view::npos) return false;
    at = end;
  }
  return true;
}

// A list-directed read of the values that takes every one of them whole.
template <typename... T>
bool read_whole(std::string_view text, T&... targets) {
  return slash_free_items(text, sizeof...(T)) && read_list_quietly(text, targets...);
}

// Every blank- or comma-separated item of the text as a number; false when
// one of them is not.
bool numbers_of(std::string_view text, std::vector<float>& out) {
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" ,\t", at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(" ,\t", at), text.size());
    float x = 0.0f;
    if (!read_whole(text.substr(at, end - at), x)) return false;
    out.push_back(x);
    at = end;
  }
  return true;
}

bool starts(std::string_view line, std::string_view keyword) { return line.starts_with(keyword); }

// The number that follows the first `lower` of the line, else the first
// `upper`.
bool number_after(std::string_view line, std::string_view lower, std::string_view upper, float& x) {
  std::size_t at = line.find(lower);
  std::size_t length = lower.size();
  if (at == std::string_view::npos) {
    at = line.find(upper);
    length = upper.size();
  }
  return at != std::string_view::npos && read_whole(line.substr(at + length), x);
}

void read_wave(int p, std::string_view line) {
  float l1 = 0, l2 = 0, ratio = 0;
  if (!read_whole(from_column(line, 5), l1, l2, ratio)) return;
  Pattern_Flags_Type& s = Pattern_Slot(p);
  s.Lambda = {l1, l2};
  s.Lambda_Weight = {1.0f, ratio};
  at1(Resolution_Table.IRF_Wave, p) = true;
}

// The word begins with the keyword, written in upper case or all in lower
// case.
bool word_is(std::string_view word, std::string_view upper, std::string_view lower) {
  const std::string_view w = word.substr(0, std::min(word.size(), upper.size()));
  return w == upper || w == lower;
}

void read_geometry(int p, std::string_view line) {
  const std::string word = word_at(line, 5);
  if (word.empty()) return;
  Pattern_Flags_Type& s = Pattern_Slot(p);
  const auto is = [&](std::string_view upper, std::string_view lower) { return word_is(word, upper, lower); };
  float x = 0.0f;
  if (is("BRAG", "brag")) {
    s.Ilo = 0;
  } else if (is("DEBY", "deby")) {
    s.Ilo = -2;
  } else if (is("SYNC", "sync")) {
    s.Ilo = 3;
    if (number_after(line, "sync", "SYNC", x)) {
      s.Rpolarz = x;
      at1(Resolution_Table.IRF_Rkk, p) = true;
    }
  } else if (is("PSD", "psd")) {
    s.Ilo = 1;
    if (number_after(line, "psd", "PSD", x)) s.PSD = x;
  } else if (is("TRMB", "trmb")) {
    s.Ilo = 2;
  } else if (is("TRMF", "trmf")) {
    s.Ilo = 4;
    if (number_after(line, "trmf", "TRMF", x)) s.PSD = x;
  }
}

// The six parameters of one wavelength.
void store_parameters(int p, int wavelength, const std::vector<float>& v) {
  Resolution_Table_Type& r = Resolution_Table;
  r.U_inst(wavelength, p) = v[0];
  r.V_inst(wavelength, p) = v[1];
  r.W_inst(wavelength, p) = v[2];
  r.X_inst(wavelength, p) = v[3];
  r.Y_inst(wavelength, p) = v[4];
  r.Z_inst(wavelength, p) = v[5];
}

bool read_constant_wavelength_block(int p) {
  Pattern_Flags_Type& s = Pattern_Slot(p);
  Resolution_Table_Type& r = Resolution_Table;
  for (;;) {
    std::string line;
    if (!required_line(p, line, "the six parameters of the instrument are missing")) return false;
    float a = 0, b = 0, c = 0;
    int npr = 0;
    const std::string_view key = Resolution_Keyword_Of_Line(line, false).keyword;
    if (key == "JOBT") {
      s.Job = Resolution_Job_Of_Values(from_column(line, 5), false, s.Job);
    } else if (key == "WAVE") {
      read_wave(p, line);
    } else if (key == "THRG" || key == "ENRG") {
      if (read_whole(from_column(line, 5), a, b, c)) {
        s.Thmin = a, s.Step = b, s.Thmax = c;
        at1(r.IRF_Range, p) = true;
      }
    } else if (key == "S2ENRG") {
      if (read_whole(from_column(line, 7), a, b, c)) at1(r.Dtt1_i, p) = a, at1(r.Dtt2_i, p) = b, at1(r.Zero_i, p) = c;
    } else if (key == "TWOTH") {
      if (read_whole(from_column(line, 6), a)) {
        if (!usable_two_theta(p, a)) return false;
        at1(r.TwoThetaBank, p) = a;
      }
    } else if (key == "CTHM") {
      if (read_whole(from_column(line, 5), a)) {
        s.Cthm = a;
        at1(r.IRF_Cthm, p) = true;
      }
    } else if (key == "RKK") {
      if (read_whole(from_column(line, 4), a)) {
        s.Rpolarz = a;
        at1(r.IRF_Rkk, p) = true;
      }
    } else if (key == "GEOM") {
      read_geometry(p, line);
    } else if (key == "PROF") {
      if (read_whole(from_column(line, 5), npr, a, b, c)) {
        s.Npr = npr;
        if (npr != 7)
          for (int phase = 1; phase <= std::min(Run_Flags.Nph, Max_Phases); ++phase) {
            Profile_Parameters.Profile_Value(phase, shape1_slot, p) = a;
            Profile_Parameters.Profile_Value(phase, x_slot, p) = b;
            Profile_Parameters.Profile_Value(phase, y_slot, p) = c;
          }
      }
    } else if (key == "ASYM") {
      if (read_whole(from_column(line, 5), a, b)) {
        r.IRF_SL(1, p) = a;
        r.IRF_DL(1, p) = b;
        at1(r.IRF_NPTS, p) = 1;
        at1(r.IRF_Asym, p) = true;
      }
    } else if (!starts(line, "!") && !starts(line, "#")) {
      std::vector<float> v;
      if (!numbers_of(line, v) || v.size() < 6) {
        fail_here(p, "six parameters U, V, W, X, Y, Z expected");
        return false;
      }
      store_parameters(p, 1, v);
      // The parameters of the second wavelength, or those of the first.
      std::vector<float> second;
      if (!next_line(line) || !numbers_of(line, second) || second.size() < 6) second = v;
      store_parameters(p, 2, second);
      return true;
    }
  }
}

// The count of a table; false (with the pending error) when it cannot be
// read or passes the 400 rows.
bool read_count(int p, std::string_view text, int& n) {
  if (!read_whole(text, n)) {
    fail_here(p, "the number of rows of the table is unreadable");
    return false;
  }
  if (n > Max_Resolution_Rows) {
    fail_here(p, std::to_string(n) + " rows, more than the " + std::to_string(Max_Resolution_Rows) + " a table holds");
    return false;
  }
  at1(Resolution_Table.IRF_NPTS, p) = std::max(n, 0);
  return true;
}

enum class Rows { read, missing, unreadable };

// n rows of `columns` numbers read free-format over as many lines as they
// take (the rest of the last line skipped), into the given columns.
Rows read_rows(int n, const std::vector<Resolution_Table_Type::Table*>& columns, int p) {
  std::vector<float> v;
  const std::size_t wanted = static_cast<std::size_t>(n) * columns.size();
  while (v.size() < wanted) {
    std::string line;
    if (!next_line(line)) return Rows::missing;
    // A comment line may stand among the rows (the editor's templates write
    // the column heads after the count).
    if (starts(line, "!") || starts(line, "#")) continue;
    if (!numbers_of(line, v)) return Rows::unreadable;
  }
  for (int i = 1; i <= n; ++i)
    for (std::size_t c = 0; c < columns.size(); ++c)
      (*columns[c])(i, p) = v[static_cast<std::size_t>(i - 1) * columns.size() + c];
  return Rows::read;
}

bool read_table_block(int p) {
  Resolution_Table_Type& r = Resolution_Table;
  const bool five = Pattern_Slot(p).Res == 8;
  for (;;) {
    std::string line;
    if (!required_line(p, line, "the table is missing")) return false;
    float a = 0, b = 0, c = 0;
    if (starts(line, "!") || starts(line, "#")) continue;
    if (starts(line, "WAVE")) {
      read_wave(p, line);
      continue;
    }
    if (!five && starts(line, "S2ENRG")) {
      if (read_whole(from_column(line, 7), a, b, c)) at1(r.Dtt1_i, p) = a, at1(r.Dtt2_i, p) = b, at1(r.Zero_i, p) = c;
      continue;
    }
    int n = 0;
    if (!read_count(p, line, n)) return false;
    std::vector<Resolution_Table_Type::Table*> columns = {&r.IRF_X, &r.IRF_SIG, &r.IRF_GAM};
    if (five) columns.insert(columns.end(), {&r.IRF_SL, &r.IRF_DL});
    const Rows rows = read_rows(n, columns, p);
    if (rows == Rows::read) return true;
    const std::string_view what = "the rows of the table are missing or unreadable";
    if (rows == Rows::missing)
      fail(p, what);
    else
      fail_here(p, what);
    return false;
  }
}

// A lookup list of the time-of-flight block, one row per line; the flags are
// set only for a table that holds rows.
bool read_row_list(int p, std::string_view line, std::size_t column, bool with_shift) {
  Resolution_Table_Type& r = Resolution_Table;
  int n = 0;
  if (!read_whole(from_column(line, column), n)) return true;
  if (!read_count(p, from_column(line, column), n)) return false;
  if (Debug_Listing_On()) Write_Debug_Line(text::trimmed(line));
  const std::size_t width = with_shift ? 6 : 5;
  for (int i = 1; i <= n; ++i) {
    std::string row;
    std::vector<float> v;
    const bool missing = !next_line(row);
    if (missing || !numbers_of(row, v) || v.size() < width) {
      const std::string text = with_shift ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, "
                                            "gamma, alpha, beta & Shift"
                                          : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, "
                                            "gamma, alpha & beta";
      if (fio::is_unit_open(listing_unit)) fio::write_record(listing_unit, text);
      if (missing)
        fail(p, text);
      else
        fail_here(p, text);
      return false;
    }
    if (Debug_Listing_On()) Write_Debug_Line(fio::fmt("(I8)", i) + "  " + std::string(text::trimmed(row)));
    r.IRF_X(i, p) = v[0];
    r.IRF_SIG(i, p) = v[1];
    r.IRF_GAM(i, p) = v[2];
    r.IRF_ALF(i, p) = v[3];
    r.IRF_BET(i, p) = v[4];
    r.IRF_SHF(i, p) = with_shift ? v[5] : 0.0f;
  }
  if (n >= 1) {
    at1(r.IRF_SigGam_Table, p) = at1(r.IRF_AlfBet_Table, p) = true;
    if (with_shift) at1(r.IRF_Shift_Table, p) = true;
  }
  return true;
}

// A free-format lookup list of two or three columns; a list that cannot be
// read sets no flag.
bool read_column_list(int p, std::string_view line, const std::vector<Resolution_Table_Type::Table*>& columns,
                      std::array<bool, Max_Patterns>& flag) {
  int n = 0;
  if (!read_whole(from_column(line, 11), n)) return true;
  if (!read_count(p, from_column(line, 11), n)) return false;
  if (read_rows(n, columns, p) == Rows::read && n >= 1) at1(flag, p) = true;
  return true;
}

bool read_time_of_flight_block(int p) {
  Pattern_Flags_Type& s = Pattern_Slot(p);
  Resolution_Table_Type& r = Resolution_Table;
  const auto set = [p](std::array<float, Max_Patterns>& field, float value) { at1(field, p) = value; };
  std::string line;
  while (next_line(line) && !starts(line, "END")) {
    if (line.empty() || starts(line, "!") || starts(line, "#")) continue;
    float a = 0, b = 0, c = 0, d = 0, e = 0;
    int n = 0;
    const std::string_view key = Resolution_Keyword_Of_Line(line, true).keyword;
    if (key == "JOBT") {
      s.Job = Resolution_Job_Of_Values(from_column(line, 5), true, s.Job);
    } else if (key == "NPROF" || key == "PROF") {
      if (read_whole(from_column(line, 6), n)) s.Npr = n;
    } else if (key == "ZD2TOF") {
      if (s.Res == 5 && read_whole(from_column(line, 7), a, b, c)) set(r.Zero_i, a), set(r.Dtt1_i, b), set(r.Dtt2_i, c);
      if (s.Res == 6 && read_whole(from_column(line, 7), a, b)) set(r.Zero_i, a), set(r.Dtt1_i, b), set(r.Dtt2_i, 0);
    } else if (key == "D2TOF") {
      const std::string_view values = from_column(line, 6);
      if (s.Res == 5 && Count_Line_Items(values) == 3 && read_whole(values, a, b, c)) {
        set(r.Dtt1_i, a), set(r.Dtt2_i, b), set(r.Zero_i, c);
      } else if (s.Res == 5 && read_whole(values, a, b)) {
        set(r.Dtt1_i, a), set(r.Dtt2_i, b);
      } else if (s.Res == 6 && read_whole(values, a)) {
        s.Npr = 10;
      }
    } else if (key == "TOFRG") {
      if (read_whole(from_column(line, 6), a, b, c)) {
        s.Thmin = a, s.Step = b, s.Thmax = c;
        set(r.Tof_min, a), set(r.Tof_max, c);
        at1(r.IRF_Range, p) = true;
      }
    } else if (key == "D2TOT") {
      if (read_whole(from_column(line, 6), a, b, c, d))
        set(r.Dtt1t_i, a), set(r.Dtt2t_i, b), set(r.xcross_i, c), set(r.wcross_i, d);
    } else if (key == "ZD2TOT") {
      if (read_whole(from_column(line, 7), a, b, c, d, e))
        set(r.Zerot_i, a), set(r.Dtt1t_i, b), set(r.Dtt2t_i, c), set(r.xcross_i, d), set(r.wcross_i, e);
    } else if (key == "TWOTH") {
      if (read_whole(from_column(line, 6), a)) {
        if (!usable_two_theta(p, a)) return false;
        set(r.TwoThetaBank, a);
      }
    } else if (key == "SIGMA") {
      if (read_whole(from_column(line, 6), a, b, c)) set(r.Sig2_i, a), set(r.Sig1_i, b), set(r.Sig0_i, c);
    } else if (key == "GAMMA") {
      if (read_whole(from_column(line, 6), a, b, c)) set(r.Gamma2_i, a), set(r.Gamma1_i, b), set(r.Gamma0_i, c);
    } else if (key == "ALFBE") {
      if (read_whole(from_column(line, 6), a, b, c, d))
        set(r.Alpha0_i, a), set(r.Beta0_i, b), set(r.Alpha1_i, c), set(r.Beta1_i, d);
    } else if (key == "ALFBT") {
      if (read_whole(from_column(line, 6), a, b, c, d))
        set(r.Alpha0t_i, a), set(r.Beta0t_i, b), set(r.Alpha1t_i, c), set(r.Beta1t_i, d);
    } else if (key == "LIST_SIG_GAM_ALF_BET_SHIFT") {
      if (!read_row_list(p, line, 27, true)) return false;
    } else if (key == "LIST_SIG_GAM_ALF_BET") {
      if (!read_row_list(p, line, 21, false)) return false;
    } else if (key == "LISTALFBET") {
      if (!read_column_list(p, line, {&r.IRF_X, &r.IRF_ALF, &r.IRF_BET}, r.IRF_AlfBet_Table)) return false;
    } else if (key == "LIST_SHIFT") {
      if (!read_column_list(p, line, {&r.IRF_X, &r.IRF_SHF}, r.IRF_Shift_Table)) return false;
    } else if (key == "LISTSIGGAM") {
      if (!read_column_list(p, line, {&r.IRF_X, &r.IRF_SIG, &r.IRF_GAM}, r.IRF_SigGam_Table)) return false;
    }
  }
  return true;
}

struct Keyword_Column {
  std::string_view keyword;
  std::size_t column;  // where its values begin, 1-based
};

// The keywords of each keyword block, in the order the lines are compared
// with them.
constexpr std::array<Keyword_Column, 11> constant_wavelength_keywords = {{
    {"JOBT", 5}, {"WAVE", 5}, {"THRG", 5}, {"ENRG", 5}, {"S2ENRG", 7}, {"TWOTH", 6},
    {"CTHM", 5}, {"RKK", 4}, {"GEOM", 5}, {"PROF", 5}, {"ASYM", 5},
}};
constexpr std::array<Keyword_Column, 18> time_of_flight_keywords = {{
    {"JOBT", 5},        {"NPROF", 6},      {"PROF", 6},       {"ZD2TOF", 7},
    {"D2TOF", 6},       {"TOFRG", 6},      {"D2TOT", 6},      {"ZD2TOT", 7},
    {"TWOTH", 6},       {"SIGMA", 6},      {"GAMMA", 6},      {"ALFBE", 6},
    {"ALFBT", 6},       {"LIST_SIG_GAM_ALF_BET_SHIFT", 27}, {"LIST_SIG_GAM_ALF_BET", 21},
    {"LISTALFBET", 11}, {"LIST_SHIFT", 11}, {"LISTSIGGAM", 11},
}};

}  // namespace

Resolution_Keyword_Line Resolution_Keyword_Of_Line(std::string_view adjusted_line, bool time_of_flight) {
  const std::string_view line = text::stripped(adjusted_line);
  const std::span<const Keyword_Column> keywords =
      time_of_flight ? std::span<const Keyword_Column>(time_of_flight_keywords)
                     : std::span<const Keyword_Column>(constant_wavelength_keywords);
  for (const Keyword_Column& k : keywords)
    if (line.starts_with(k.keyword)) return {k.keyword, from_column(line, k.column)};
  return {};
}

int Resolution_Job_Of_Values(std::string_view values, bool time_of_flight, int job) {
  const std::string word = word_at(values, 1);
  if (time_of_flight) {
    if (word_is(word, "TOF", "tof") && job != -3) job = -1;
    if (word_is(word, "TOFC", "tofc")) job = -3;
    return job;
  }
  if (word_is(word, "NEUC", "neuc")) job = 3;
  if (word_is(word, "NEUT", "neut") && job != 3) job = 1;
  if (word_is(word, "XR", "xr") && job != 2) job = 0;
  if (word_is(word, "CRX", "crx")) job = 2;
  return job;
}

int detail::Count_Line_Items(std::string_view text, char separator) {
  const std::size_t n = std::min(text::trimmed_length(text), text.empty() ? 0 : text.size() - 1);
  if (n == 0) return 0;
  const std::size_t first = std::min(text.find_first_not_of(' '), text.size());
  std::string adjusted(text.substr(first));
  adjusted.resize(text.size() + 1, ' ');
  int count = 1;
  for (std::size_t i = 0; i < n; ++i)
    if (adjusted[i] == separator && adjusted[i + 1] != separator) ++count;
  return count;
}

void Read_Resolution_File(int p) {
  if (p < 1 || p > Max_Patterns) {
    Set_Pending_Error("The external instrumental function can be given only for " + fio::fmt("(I3)", Max_Patterns) +
                      " patterns!");
    return;
  }
  Resolution_Table_Type& r = Resolution_Table;
  if (!r.IRF_Kept_Open) {
    Open_Run_File(13, p, 0);
    if (Error_Flag) return;
    irf_line_number = 0;
    std::string title;
    if (!required_line(p, title, "the title line is missing")) return;
    r.IRF_Title = text::cut_to(title, irf_title_width);
  }
  for (auto* flag : {&r.IRF_Wave, &r.IRF_Rkk, &r.IRF_Range, &r.IRF_Cthm, &r.IRF_Asym, &r.IRF_AlfBet_Table,
                     &r.IRF_SigGam_Table, &r.IRF_Shift_Table})
    at1(*flag, p) = false;

  Pattern_Flags_Type& s = Pattern_Slot(p);
  const bool read = s.Res == 4 || s.Res == 8       ? read_table_block(p)
                    : s.Uni == time_of_flight_unit ? read_time_of_flight_block(p)
                                                   : read_constant_wavelength_block(p);
  if (!read) return;
  const int npatt = Dimension_Limits.NPATT;
  if (npatt <= 1 || p >= npatt || file_name(p + 1) != file_name(p))
    close_file();
  else
    r.IRF_Kept_Open = true;
  if (std::abs(s.Job) == 1 || std::abs(s.Job) == 3) s.Cthm = 0.0f;
}

}  // namespace tlvr::engine
