// The pattern records of the control file between the cycle line and the
// instrument lines: each pattern's wavelength line with its VARY and FIX
// lines, the range lines, the background points and excluded regions with the
// "backgd" keyword, and the additional scattering factors.
#include <algorithm>  // max
#include <cmath>      // fabs
#include <cstdlib>    // abs
#include <string>

#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

using namespace detail;

namespace {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

constexpr int laue_unit = 10;
constexpr int time_of_flight_unit = 1;
constexpr int energy_unit = 2;
constexpr float minimum_wdt = 3.0f;
// The longest wavelength of a constant-wavelength pattern, in angstroms.
constexpr float largest_wavelength = 100.0f;
constexpr float end_mark = -100.0f;

bool is_neutron(const Pattern_Flags_Type& s) { return std::abs(s.Job) == 1 || std::abs(s.Job) == 3; }

// The first blank- or comma-separated word of a line.
std::string_view first_word(std::string_view line) {
  const std::size_t from = line.find_first_not_of(" ,\t");
  if (from == std::string_view::npos) return {};
  const std::size_t to = line.find_first_of(" ,\t", from);
  return line.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
}

// The next line that is not a comment, as the VARY or FIX line when its first
// word is the keyword; any other line is given back. The end of the file means
// that the line is absent.
bool read_keyword_line(std::string_view keyword, std::string& text) {
  std::string line;
  do {
    if (!Read_Text_Line(line)) return false;
  } while (!line.empty() && line[0] == '!');
  if (first_word(line) == keyword) {
    text = line;
    return true;
  }
  Give_Back_Line();
  return false;
}

// The constant-wavelength line of pattern p with what the resolution file
// already gave taking precedence.
bool read_constant_wavelength_line(int p) {
  Pattern_Flags_Type& s = Pattern_Slot(p);
  float lambda1 = 0, lambda2 = 0, ratio = 0, bkpos = 0, wdt = 0, cthm = 0, mur = 0, asylim = 0, rpolarz = 0,
        second_mur = 0;
  if (!Read_Data_Record({.fields = "ffffffffff",
                         .what = "the wavelength line of pattern " + std::to_string(p),
                         .labels = "Lambda1 Lambda2 Ratio Bkpos Wdt Cthm muR AsyLim Rpolarz 2nd-muR"},
                        lambda1, lambda2, ratio, bkpos, wdt, cthm, mur, asylim, rpolarz, second_mur))
    return false;
  // A wavelength no instrument gives (none, negative, thousands of
  // angstroms) is refused at its line, before any listing prints it; the
  // wavelengths of a resolution file that gives them stand instead.
  const bool line_wavelengths = s.Res == 0 || !at1(Resolution_Table.IRF_Wave, p);
  const auto refuse_wavelength = [p](const char* name, float value, const char* range) {
    Set_Reader_Error(100, {" " + std::string(name) + " of pattern " + std::to_string(p) + " (" +
                               std::string(text::stripped(fio::list_record(value))) +
                               ") is no wavelength an instrument gives",
                           " => Give it in angstroms, " + std::string(range), Check_Line_Text(Control_Line_Count())});
    return false;
  };
  if (line_wavelengths && !(lambda1 > 0.0f && lambda1 <= largest_wavelength))
    return refuse_wavelength("Lambda1", lambda1, "above 0 and at most 100");
  if (line_wavelengths && !(lambda2 >= 0.0f && lambda2 <= largest_wavelength))
    return refuse_wavelength("Lambda2", lambda2, "0 or above and at most 100");
  const Resolution_Table_Type& irf = Resolution_Table;
  s.Bkpos = bkpos;
  s.Wdt = wdt;
  s.MuR = {mur, second_mur};
  s.AsyLim = asylim;
  if (line_wavelengths) {
    s.Lambda = {lambda1, lambda2};
    s.Lambda_Weight[1] = ratio;
  }
  const float r = s.Lambda_Weight[1];
  if (s.Res == 0 || !at1(irf.IRF_Cthm, p)) s.Cthm = cthm;
  if (s.Res == 0 || !at1(irf.IRF_Rkk, p)) s.Rpolarz = rpolarz;
  if (s.MuR[0] < 0.0f) {
    s.Iabscor = 4;
    s.MuR[0] = -s.MuR[0];
  } else if (s.MuR[0] > 0.0001f) {
    s.Iabscor = s.Ilo == 2 ? 1 : 2;
  }
  s.Lambda2_Uvw = r < 0.0f;
  if (r < 0.0f) s.Lambda_Weight[1] = -r;
  s.Lambda_Weight[0] = 1.0f;
  if (s.Lambda_Weight[1] > 0.0f && s.Lambda_Weight[1] < 1.0f && s.MuR[1] < 1.0e-9f) s.MuR[1] = s.MuR[0];
  s.Wdt = std::max(s.Wdt, minimum_wdt);
  Read_Vary_Fix_Lines(p);
  const Vary_Fix_Lines_Type& vf = at1(Vary_Fix_Lines, p);
  if (vf.Vary_Given && has_keyword(vf.Vary_Text, "ratio")) {
    Global_Parameters.Global_Value(Ratio_Slot, p) = s.Lambda_Weight[1];
    Global_Parameters.Global_Code(Ratio_Slot, p) = 1.0f;
  }
  return true;
}

// The line of a time-of-flight or energy-dispersive pattern p.
bool read_dispersive_line(int p) {
  Pattern_Flags_Type& s = Pattern_Slot(p);
  if (!Read_Data_Record({.fields = "ffi",
                         .what = "the line of Bkpos, Wdt and Iabscor of pattern " + std::to_string(p),
                         .labels = "Bkpos Wdt Iabscor"},
                        s.Bkpos, s.Wdt, s.Iabscor))
    return false;
  Read_Vary_Fix_Lines(p);
  s.Lambda_Weight = {1.0f, 1.0f};
  s.Lambda = {1.0f, 1.0f};
  if (s.Uni == time_of_flight_unit) {
    if (std::abs(s.Job) == 3 || s.Prf == 1) s.Prf = 3;
    if (s.Npr != 7 && s.Npr != 9 && s.Npr != 10 && s.Npr != 13) s.Npr = 9;
  }
  return true;
}

// A range of pattern p: stored as read, or, for a pattern with a resolution
// file, each value the larger of the one read and the file's (0 where the
// file gave none: the standard range is not the file's).
void store_range(int p, const Range_Values& r) {
  Pattern_Flags_Type& s = Pattern_Slot(p);
  float* const values[] = {&s.Thmin, &s.Step, &s.Thmax, &s.PSD, &s.Sent0};
  const bool file_range = at1(Resolution_Table.IRF_Range, p);
  for (std::size_t k = 0; k < r.size(); ++k) {
    const bool from_file = s.Res != 0 && (k >= 3 || file_range);
    *values[k] = from_file ? std::max(*values[k], r[k]) : r[k];
  }
}

// The range of a pattern the run calculates (|Job| 2 or 3) gives its points:
// a step that is not above 0, or a Thmax below Thmin, gives none, and the
// reading ends with the reader's error naming the range line read last.
bool calculated_range_usable(int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const int job = std::abs(s.Job);
  if ((job != 2 && job != 3) || s.Int) return true;
  std::string fault;
  if (!(s.Step > 0.0f))
    fault = "Step is not above 0";
  else if (!(s.Thmax >= s.Thmin))
    fault = "Thmax is below Thmin";
  if (fault.empty()) return true;
  const auto shown = [](float x) { return fio::detail::shortest_text(fio::detail::Out_Item(x)); };
  Set_Reader_Error(100, {" The range of pattern" + pattern_number_text(p) + " (calculated, Job " + std::to_string(s.Job) +
                             ") gives no point: Thmin " + shown(s.Thmin) + ", Step " + shown(s.Step) + ", Thmax " +
                             shown(s.Thmax) + ": " + fault,
                         " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) + " !"});
  return false;
}

bool in_excluded_region(int p, float x) {
  const Background_Points_Type& b = Background_Points;
  for (int j = 1; j <= Pattern_Slot(p).Nex; ++j)
    if (b.Excluded_Low(j, p) <= x && x <= b.Excluded_High(j, p)) return true;
  return false;
}

// The largest abscissa of a background point: beyond every pattern in every
// unit the engine reads (2theta in degrees, time of flight in microseconds,
// energy in keV).
constexpr float max_background_position = 1.0e7f;

// The background points and excluded regions of powder pattern p, and the
// "backgd" keyword of its VARY and FIX lines.
bool read_background_points(int p) {
  Pattern_Flags_Type& s = Pattern_Slot(p);
  Background_Points_Type& b = Background_Points;
  Global_Parameters_Type& g = Global_Parameters;
  if ((s.Nba_Sign == 1 && s.Nba >= 2) || (s.Nba_Sign == -1 && s.Nba >= 6)) {
    for (int k = 1; k <= s.Nba; ++k) {
      const int slot = Background_Slot_Offset + k;
      if (!Read_Data_Record({.fields = "fff",
                             .what = "background point " + std::to_string(k) + " of pattern " + std::to_string(p) +
                                     " (Nba = " + std::to_string(s.Nba * s.Nba_Sign) + ")",
                             .labels = "2Theta/TOF/E Background Code",
                             // The points of a negative Nba have no code.
                             .least = s.Nba_Sign == -1 ? 2 : 3},
                            b.Background_Position(k, p), g.Global_Value(slot, p), g.Global_Code(slot, p)))
        return false;
      // A point beyond any pattern's abscissa (degrees, microseconds, keV)
      // would be placed by an index no pattern has.
      const float x = b.Background_Position(k, p);
      if (!(std::fabs(x) <= max_background_position)) {
        Set_Reader_Error(100, {" Background point " + std::to_string(k) + " of pattern " + std::to_string(p) + " at " +
                                   std::string(text::stripped(fio::list_record(x))) + ": outside any pattern",
                               " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                                   " !"});
        return false;
      }
      if (std::fabs(g.Global_Code(slot, p)) > 0.5f) s.Bkg_Refined = true;
    }
  }
  for (int k = 1; k <= s.Nex; ++k) {
    bool read = Read_Data_Record({.fields = "ff",
                                  .what = "excluded region " + std::to_string(k) + " of pattern " + std::to_string(p) +
                                          " (Nex = " + std::to_string(s.Nex) + ")",
                                  .labels = "LowT HighT"},
                                 b.Excluded_Low(k, p), b.Excluded_High(k, p));
    // A region is the x range [low, high]: a line whose second value lies
    // below its first (a single value, the second read as 0) is none.
    if (read && b.Excluded_High(k, p) < b.Excluded_Low(k, p)) {
      Set_Reader_Error(100, {" Excluded region " + std::to_string(k) + " of pattern " + std::to_string(p) + " from " +
                                 std::string(text::stripped(fio::list_record(b.Excluded_Low(k, p)))) + " to " +
                                 std::string(text::stripped(fio::list_record(b.Excluded_High(k, p)))) +
                                 ": its upper limit lies below its lower one",
                             " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                                 " !"});
      read = false;
    }
    if (!read) {
      // Where the block stands, for lines written elsewhere (after the
      // background coefficients, say); in one line after a refusal that
      // named the region itself, which the error's lines then keep.
      if (su::findfmt_messages.count + 3 <= su::message_lines_capacity) {
        Append_Reader_Error(" => The line was read as excluded region " + std::to_string(k) + " of pattern " +
                            std::to_string(p) + " (Nex = " + std::to_string(s.Nex) + "), a line LowT HighT:");
        Append_Reader_Error(" => the excluded regions follow the line of Thmin, Step and Thmax (and the background");
        Append_Reader_Error("    points), before the number of refined parameters");
      } else if (su::findfmt_messages.count < su::message_lines_capacity) {
        Append_Reader_Error(" => The excluded regions follow the line of Thmin, Step and Thmax (and background points), "
                            "before the number of refined parameters");
      }
      return false;
    }
  }

  const Vary_Fix_Lines_Type& vf = at1(Vary_Fix_Lines, p);
  if (vf.Vary_Given && has_keyword(vf.Vary_Text, "backgd")) {
    for (int k = 1; k <= s.Nba; ++k) {
      float& code = g.Global_Code(Background_Slot_Offset + k, p);
      if (!in_excluded_region(p, b.Background_Position(k, p)) && std::fabs(code) < 0.05f) code = 1.0f;
    }
    s.Bkg_Refined = true;
  }
  if (vf.Fix_Given && has_keyword(vf.Fix_Text, "backgd")) {
    for (int k = 1; k <= s.Nba; ++k) g.Global_Code(Background_Slot_Offset + k, p) = 0.0f;
    s.Bkg_Refined = false;
  }
  return true;
}

// After a table of the full 59 pairs: its end mark, when it follows, belongs
// to the table; any other line is the next record's.
void consume_end_mark() {
  std::string line;
  do {
    if (!Read_Text_Line(line)) return;
  } while (text::trimmed_length(line) == 0 || line[0] == '!' || line[0] == '#');
  float x = 0.0f;
  if (read_list_quietly(line, x) && std::fabs(x - end_mark) < 0.0001f) return;
  Give_Back_Line();
}

// Entry k of pattern p: its line, then the table or the coefficient lines its
// form asks for.
bool read_scattering_entry(int p, int k) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(k, p);
  std::string symbol;
  if (!Read_Data_Record({.fields = "4ffi",
                         .what = "additional scattering factor " + std::to_string(k) + " of pattern " + std::to_string(p),
                         .labels = "Symbol Value1 Value2 Type"},
                        symbol, e.Value1, e.Value2, e.Type))
    return false;
  e.Symbol = text::cut_to(text::stripped(symbol), scattering_symbol_width);
  if (e.Type == 0) {
    if (is_neutron(s)) return true;
    e.Symbol = string_utilities::l_case(e.Symbol);
  }
  if (e.Type == 2) return true;
  if (s.Nsc < 0) {
    for (int j = 1; j <= Scattering_Table_Pairs; ++j) {
      float x = 0.0f, y = 0.0f;
      // The end mark -100 stands alone on its line.
      const Line_Kind pair{.fields = "ff",
                           .what = "pair " + std::to_string(j) + " of the table of scattering factor " +
                                   std::to_string(k) + " of pattern " + std::to_string(p),
                           .labels = "x y",
                           .least = 1};
      if (!Read_Data_Record(pair, x, y)) return false;
      const bool end = std::fabs(x - end_mark) < 0.0001f;
      if (!end && Values_Of_Line_Read(pair) < 2) {
        Refuse_Line_Cut_Short(pair, 2);
        return false;
      }
      if (end) {
        e.Count = j - 1;
        return true;
      }
      at1(e.Table_X, j) = x;
      at1(e.Table_Y, j) = y;
    }
    e.Count = Scattering_Table_Pairs;
    consume_end_mark();
    return true;
  }
  Additional_Scattering_Type& a = Additional_Scattering;
  int& points = at1(a.Point_Count, p);
  points = 0;
  for (;;) {
    std::array<float, 9> c{};
    // A table point gives x, y and the 0 that marks it; a coefficient line
    // its nine coefficients.
    const Line_Kind coefficients{.fields = "fffffffff",
                                 .what = "a coefficient line of scattering factor " + std::to_string(k) + " of pattern " +
                                         std::to_string(p),
                                 .least = 3};
    if (!Read_Data_Record(coefficients, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8])) return false;
    std::copy(c.begin(), c.end(), e.Table_Y.begin());
    if (std::fabs(c[2]) > 1.0e-6f) {
      if (Values_Of_Line_Read(coefficients) >= 9) return true;
      Refuse_Line_Cut_Short(coefficients, 9);
      return false;
    }
    if (points == Scattering_Table_Pairs) {
      Set_Reader_Error(100, {" Too many scattering factor entries "});
      return false;
    }
    ++points;
    a.Point_X(points, p) = c[0];
    a.Point_Y(points, p) = c[1];
  }
}

}  // namespace

void Read_Vary_Fix_Lines(int pattern) {
  Vary_Fix_Lines_Type& vf = at1(Vary_Fix_Lines, pattern);
  std::string text;
  if (read_keyword_line("VARY", text)) {
    vf.Vary_Text = text::cut_to(text, control_line_width);
    vf.Vary_Given = true;
  }
  if (read_keyword_line("FIX", text)) {
    vf.Fix_Text = text::cut_to(text, control_line_width);
    vf.Fix_Given = true;
  }
}

void Read_Wavelength_Lines() {
  if (Run_Flags.Cry != 0 && Pattern_Slot(1).Uni != laue_unit) {
    for (Pattern_Flags_Type& s : Pattern_Flags) s.Lambda_Weight = {1.0f, 0.0f};
    return;
  }
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const Pattern_Flags_Type& s = Pattern_Slot(p);
    if (s.Uni == laue_unit) {
      Read_Laue_Pattern_Lines(p);
      if (Reader_Failed()) return;
    } else if (s.Int) {
      continue;
    } else if (s.Uni == time_of_flight_unit || s.Uni == energy_unit) {
      if (!read_dispersive_line(p)) return;
    } else if (!read_constant_wavelength_line(p)) {
      return;
    }
  }
}

void Read_Range_Lines(const Range_Values& cycle_line_range) {
  if (Old_Layout) {
    if (Pattern_Slot(1).Uni != laue_unit) {
      store_range(1, cycle_line_range);
      calculated_range_usable(1);
    }
    return;
  }
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    if (Pattern_Slot(p).Int) continue;
    Range_Values r{};
    // Time of flight and energy give no PSD and Sent0 (both or none).
    const int uni = Pattern_Slot(p).Uni;
    const Line_Kind range_line{.fields = "fffff",
                               .what = "the range line of pattern " + std::to_string(p),
                               .labels = "Thmin Step Thmax PSD Sent0",
                               .least = uni == time_of_flight_unit || uni == energy_unit ? 3 : 5};
    if (!Read_Data_Record(range_line, r[0], r[1], r[2], r[3], r[4])) return;
    if (Values_Of_Line_Read(range_line) == 4) {
      Refuse_Line_Cut_Short(range_line, 5);
      return;
    }
    store_range(p, r);
    if (!calculated_range_usable(p)) return;
  }
}

void Read_Background_Lines() {
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    Pattern_Flags_Type& s = Pattern_Slot(p);
    if (s.Bkpos <= 0.0f) s.Bkpos = (s.Thmax - s.Thmin) * 0.5f;
  }
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p)
    if (!Pattern_Slot(p).Int && !read_background_points(p)) return;
}

void Read_Scattering_Factor_Lines() {
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const int entries = Pattern_Slot(p).Nsc_Count;
    for (int k = 1; k <= entries; ++k)
      if (!read_scattering_entry(p, k)) return;
  }
}

}  // namespace tlvr::engine

namespace tlvr::engine::detail {

namespace {

constexpr std::string_view word_separators = " ,\t";

// Calls f(word) for each word of the text until f returns true.
template <class F>
bool any_word(std::string_view text, F&& f) {
  std::size_t at = 0;
  while ((at = text.find_first_not_of(word_separators, at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(word_separators, at), text.size());
    if (f(text.substr(at, end - at), text.substr(end))) return true;
    at = end;
  }
  return false;
}

}  // namespace

bool has_keyword(std::string_view text, std::string_view keyword) {
  return any_word(text, [keyword](std::string_view word, std::string_view) { return word == keyword; });
}

std::optional<int> numbered_keyword(std::string_view text, std::string_view prefix) {
  std::optional<int> number;
  any_word(text, [&](std::string_view word, std::string_view rest) {
    if (!word.starts_with(prefix)) return false;
    std::string_view digits = word.substr(prefix.size());
    std::string next;
    if (digits.empty()) {
      const std::string_view after = text::stripped(rest);
      const std::size_t end = std::min(after.find_first_of(word_separators), after.size());
      next = std::string(after.substr(0, end));
      digits = next;
    }
    if (digits.empty() || digits.find_first_not_of("+-0123456789") != std::string_view::npos) return false;
    int n = 0;
    if (!read_list_quietly(digits, n)) return false;
    number = n;
    return true;
  });
  return number;
}

}  // namespace tlvr::engine::detail
