// The general and pattern lines of the control file: the NPATT header with
// the pattern weights, the data-file prompt, the general and pattern flag
// lines in both layouts, the weighting lines, the data-file, resolution-file
// and profile-points names with their checks, the output lines, the cycle
// line, and the settings forced for runs that are not powder refinements.
#include <algorithm>   // min, find
#include <array>
#include <charconv>    // from_chars
#include <climits>     // INT_MIN, INT_MAX
#include <cmath>       // fabs, isfinite
#include <limits>      // numeric_limits
#include <filesystem>  // exists
#include <string>
#include <system_error>
#include <vector>

#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"  // Write_Screen_Line, Get_Answer_Text
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"  // u_case

namespace tlvr::engine::detail {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

namespace {

constexpr int max_background_points = Max_Background_Points;
constexpr int max_excluded_regions = Max_Excluded_Regions;

bool file_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::exists(name, ec);
}

// The control-file line that holds each pattern's flags (Nba, Nex, Nsc), for
// the errors of their limits, which are checked once every flag line is read;
// and the line that holds Nph.
std::array<int, Max_Patterns> flag_line_of_pattern = Run_Record(flag_line_of_pattern);
int phase_count_line = Run_Record(phase_count_line);
// Whether the control file of the single-pattern layout names the data file
// of its pattern (Ask_For_Data_File_Name).
bool old_layout_names_data_file = Run_Record(old_layout_names_data_file);

// The weights of the last W_PAT line read as it gave them, and as their
// normalisation left them (both empty after a file of the single-pattern
// layout).
std::vector<float> given_weights = Run_Record(given_weights);
std::vector<float> normalised_weights = Run_Record(normalised_weights);

std::string check_line(int p) {
  return " => Please check your input file at line: " + fio::fmt("(I6)", at1(flag_line_of_pattern, p)) + " !";
}

using detail::magnitude;

// The words of a keyword line after its keyword (the first five characters
// of the left-adjusted line, which the first value may touch), separated by
// blanks, commas or tabs.
std::vector<std::string> words_after_keyword(std::string_view adjusted_line) {
  return Data_Words(adjusted_line.substr(std::min<std::size_t>(5, adjusted_line.size())));
}

// A word that is an integer and nothing else.
bool integer_word(const std::string& word, int& value) {
  const char* first = word.data() + (word.starts_with('+') ? 1 : 0);
  const char* last = word.data() + word.size();
  int read = 0;
  const auto [end, error] = std::from_chars(first, last, read);
  if (error != std::errc() || end != last || first == last) return false;
  value = read;
  return true;
}

// A word that is a real number a float holds, and nothing else.
bool real_word(const std::string& word, float& value) {
  double read = 0.0;
  if (!Real_Number_Word(word, read) || !std::isfinite(static_cast<float>(read))) return false;
  value = static_cast<float>(read);
  return true;
}

// A word that begins a remark after the values of a keyword line: the
// writer's "<- Flags ...", or a word beginning with "!" or "#".
bool remark_word(const std::string& word) { return word[0] == '<' || word[0] == '!' || word[0] == '#'; }

// A word of the user's line as a refusal quotes it.
std::string shown_word(std::string_view word) { return text::cut_to(word, 24); }

std::string count_of(std::size_t n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}


// The next line that does not begin with "!" after left adjustment, without
// its blanks; false at the end of the file.
bool read_name_line(std::string& name) {
  std::string line;
  do {
    if (!Read_Text_Line(line)) return false;
    name = std::string(text::stripped(line));
  } while (!name.empty() && name[0] == '!');
  return true;
}

// Job 1 or 3, or Ilo 3 or -2: the peak shift is a perpendicular displacement.
void set_perpendicular_displacement(Pattern_Flags_Type& p) {
  p.Perp_Displacement = p.Job == 1 || p.Job == 3 || p.Ilo == 3 || p.Ilo == -2;
}

// The WGHT lines of pattern p (at least one follows when its Iwg is 3), typed
// with any indentation and spacing: the keyword, the six reals a, b, c, d, e,
// f and a word, "refine" to refine the scheme. A later line replaces an
// earlier one, and the first other line is given back. A WGHT line without
// its six reals is refused naming the line.
bool read_weighting_lines(int p) {
  for (;;) {
    std::string line;
    do {
      if (!Read_Text_Line(line)) {
        Report_Line_Read_Error(true);
        return false;
      }
      line = std::string(text::stripped(line));
    } while (!line.empty() && line[0] == '!');
    const std::string keyword = line.substr(0, std::min<std::size_t>(4, line.size()));
    if (keyword != "WGHT" && keyword != "Wght" && keyword != "wght") {
      Give_Back_Line();
      return true;
    }
    const std::vector<std::string> words = Data_Words(std::string_view(line).substr(4));
    std::array<float, 6> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k < words.size() && real_word(words[k], values[k])) continue;
      Set_Reader_Error(100, {" The WGHT line of pattern " + std::to_string(p) + " gives " + count_of(k, "number") +
                                 (k < words.size() ? " before \"" + shown_word(words[k]) + "\"" : std::string()),
                             " => It takes the six reals a, b, c, d, e, f of the weighting scheme, then \"refine\""
                             " to refine them",
                             Check_Line_Text(Control_Line_Count())});
      return false;
    }
    Weight_Scheme_Type& scheme = Reflection_Arrays.WGHT(p);
    const bool refine = words.size() > values.size() && text::cut_to(words[values.size()], 6) == "refine";
    scheme = Weight_Scheme_Type{scheme.Refine || refine, values[0], values[1], values[2], values[3], values[4], values[5]};
  }
}

// A powder pattern that the run only calculates (|Job| 2 or 3): the set-up
// gives it a grid of its own and never opens its data file.
bool calculated_powder_pattern(const Pattern_Flags_Type& slot) {
  return (slot.Job == 2 || slot.Job == 3 || slot.Job == -2 || slot.Job == -3) && !slot.Int;
}

// The W_PAT line after the NPATT line (comment and blank lines before it are
// passed over): the keyword and one weight, a finite number not below 0, per
// pattern. Anything else is refused naming the line, so that no pattern is
// refined with a weight the file does not give.
bool read_pattern_weights(std::vector<float>& weights) {
  std::string line;
  do {
    if (!Read_Text_Line(line)) {
      Report_Line_Read_Error(true);
      return false;
    }
    line = std::string(text::stripped(line));
  } while (line.empty() || line[0] == '!' || line[0] == '#');
  const int line_number = Control_Line_Count();
  const std::string usage = " => The line after NPATT is W_PAT followed by one weight per pattern (" +
                            std::to_string(weights.size()) + ")";
  if (su::u_case(line.substr(0, std::min<std::size_t>(5, line.size()))) != "W_PAT") {
    Set_Reader_Error(100, {" No W_PAT line after the NPATT line", usage, Check_Line_Text(line_number)});
    return false;
  }
  const std::vector<std::string> words = words_after_keyword(line);
  if (words.size() > weights.size() && !remark_word(words[weights.size()])) {
    Set_Reader_Error(100, {" The W_PAT line gives more weights than the " + count_of(weights.size(), "pattern") +
                               ": \"" + shown_word(words[weights.size()]) + "\"",
                           usage, Check_Line_Text(line_number)});
    return false;
  }
  for (std::size_t k = 0; k < weights.size(); ++k) {
    if (k >= words.size()) {
      Set_Reader_Error(100, {" The W_PAT line gives " + count_of(k, "weight") + " for " +
                                 count_of(weights.size(), "pattern"),
                             usage, Check_Line_Text(line_number)});
      return false;
    }
    if (!real_word(words[k], weights[k]) || weights[k] < 0.0f) {
      Set_Reader_Error(100, {" Weight " + std::to_string(k + 1) + " of the W_PAT line (\"" + shown_word(words[k]) +
                                 "\") is no finite number of at least 0",
                             usage, Check_Line_Text(line_number)});
      return false;
    }
  }
  return true;
}

// The data-file line of pattern p in the NPATT layout, with its existence
// check. A calculated pattern keeps the name as written (the updated control
// file writes it back) and runs whether or not that file exists.
bool read_data_file_name(int p) {
  std::string text;
  if (!read_name_line(text)) {
    Report_Line_Read_Error(true);
    return false;
  }
  std::string name, extension;
  if (Sequential_Mode != 0 && !Multi_Pattern_Run) {
    // The sequential series supplies the data file of every pattern.
    name = at1(Data_Codes, 1);
    extension = at1(Data_Extensions, 1);
  } else {
    split_data_file_name(text, name, extension);
    // A blank line names no file, and a calculated pattern opens none: no
    // extension is guessed for either, so that the name written back reads
    // back the same.
    if (extension.empty() && !text::trimmed(name).empty() && !calculated_powder_pattern(Pattern_Slot(p)))
      extension = file_exists(name + ".dat") ? ".dat" : ".int";
  }
  at1(Data_Codes, p) = text::cut_to(name, file_name_width);
  at1(Data_Extensions, p) = text::cut_to(extension, extension_width);
  const std::string file =
      std::string(text::trimmed(at1(Data_Codes, p))) + std::string(text::trimmed(at1(Data_Extensions, p)));
  if (file_exists(file) || calculated_powder_pattern(Pattern_Slot(p))) return true;
  Set_Reader_Error(100, {" The data file: " + file + " does not exist! -> Pattern#" + pattern_number_text(p)});
  return false;
}

// The NPATT layout names the data file of every pattern, and the other
// layout may name that of its pattern (its "! Files =>" comment): a data file
// that the command line of a single run named and that no pattern reads is
// not used, which the screen says with the files that are. The name serves
// the first reading after the command line only.
void tell_unused_command_line_data_file() {
  const std::string named(text::trimmed(Command_Line_Data_File));
  Command_Line_Data_File.clear();
  if (named.empty() || (Old_Layout && !old_layout_names_data_file) || Sequential_Mode != 0) return;
  std::string named_code, named_extension;
  split_data_file_name(named, named_code, named_extension);
  std::string used;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const std::string code(text::trimmed(at1(Data_Codes, p))), extension(text::trimmed(at1(Data_Extensions, p)));
    if (code == named_code && (named_extension.empty() || extension == named_extension)) return;
    if (p <= 3) used += (p > 1 ? ", " : "") + code + extension;
  }
  if (Dimension_Limits.NPATT > 3) used += ", ...";
  Write_Screen_Line(" => The data file named on the command line, " + named +
                    ", is not used: the control file names the data file of each pattern");
  Write_Screen_Line(" => Data file" + std::string(Dimension_Limits.NPATT > 1 ? "s" : "") + " read: " + used);
}

// What follows the output line of pattern p: Ioc of a pattern with a
// resolution file, and the profile-points file name.
bool after_output_line(int p) {
  Pattern_Flags_Type& slot = Pattern_Slot(p);
  if (slot.Res != 0 && slot.Ioc == 0) slot.Ioc = 1;
  if (slot.Ipr == -2) {
    std::string name;
    if (!read_name_line(name)) {
      Set_Reader_Error(100, {" Error reading the name of *.spr file of pattern " + pattern_number_text(p)});
      return false;
    }
    at1(Spr_File_Names, p) = text::cut_to(name, file_name_width);
  } else if (slot.Ipr == -1) {
    // Each pattern of a run of several has a file of its own.
    std::string name(text::trimmed(Control_Code));
    if (Dimension_Limits.NPATT > 1) name += "_" + std::to_string(p);
    at1(Spr_File_Names, p) = text::cut_to(name, file_name_width);
  }
  return true;
}

}  // namespace

std::string pattern_number_text(int pattern) { return fio::fmt("(I3)", pattern); }

int Phase_Count_Line() { return phase_count_line; }

void split_data_file_name(std::string_view text, std::string& name, std::string& extension) {
  const std::string_view t = text::stripped(text);
  const std::size_t file_part = t.find_last_of("/\\");
  const std::size_t dot = t.rfind('.');
  if (dot == std::string_view::npos || (file_part != std::string_view::npos && dot < file_part)) {
    name = std::string(t);
    extension.clear();
    return;
  }
  name = std::string(t.substr(0, dot));
  extension = text::cut_to(t.substr(dot), extension_width);
}

bool Read_Npatt_Header(const std::string& npatt_line) {
  const int npatt_line_number = Control_Line_Count();
  const std::vector<std::string> words = words_after_keyword(npatt_line);
  int npatt = 0;
  if (words.empty() || !integer_word(words[0], npatt)) {
    Set_Reader_Error(100, {" The NPATT line gives no number of patterns" +
                               (words.empty() ? std::string() : ": \"" + shown_word(words[0]) + "\" is not an integer"),
                           Check_Line_Text(npatt_line_number)});
    return false;
  }
  if (npatt < 1 || npatt > Max_Patterns) {
    Set_Reader_Error(100,
                     {"         Number of patterns (NPATT):" + Count_Text(npatt),
                      " Maximum Number of patterns (NPATT):" + Count_Text(Max_Patterns), " Wrong number of patterns ",
                      Check_Line_Text(npatt_line_number)});
    return false;
  }
  Dimension_Limits.NPATT = npatt;
  Old_Layout = false;

  // The flags: none (every pattern refined) or one integer per pattern,
  // before a remark (the writer's "<- Flags ...", or a word beginning with
  // "!" or "#"), which is not read, as nothing after the last flag is. A
  // word in the place of a flag that is no integer (a flag typed "*1") is
  // refused naming the line: no pattern is refined or left out by a guess.
  const std::string usage = " => Give one flag per pattern (1 refined, 0 excluded), or none to refine every pattern";
  std::vector<int> refined(static_cast<std::size_t>(npatt), 1);
  std::size_t flags = 0;
  for (; flags < refined.size() && flags + 1 < words.size(); ++flags) {
    const std::string& word = words[flags + 1];
    if (remark_word(word)) break;
    const bool integer = integer_word(word, refined[flags]);
    if (!integer || (refined[flags] != 0 && refined[flags] != 1)) {
      Set_Reader_Error(100, {" Flag " + std::to_string(flags + 1) + " of the NPATT line (\"" + shown_word(word) +
                                 "\") is " + (integer ? "neither 0 nor 1" : "no integer"),
                             usage, Check_Line_Text(npatt_line_number)});
      return false;
    }
  }
  if (flags > 0 && flags < refined.size()) {
    Set_Reader_Error(100, {" The NPATT line gives " + count_of(flags, "flag") + " for " + count_of(refined.size(), "pattern"),
                           usage, Check_Line_Text(npatt_line_number)});
    return false;
  }
  // A value after the last flag is no remark: the line gives more flags than
  // patterns, and which of them were meant is not for the reader to guess.
  if (flags + 1 < words.size() && !remark_word(words[flags + 1])) {
    Set_Reader_Error(100, {" The NPATT line gives more values than its " + count_of(refined.size(), "pattern") +
                               " have flags: \"" + shown_word(words[flags + 1]) + "\"",
                           usage, Check_Line_Text(npatt_line_number)});
    return false;
  }
  if (flags == 0) refined.assign(refined.size(), 1);
  // A run with every pattern excluded refines nothing and calculates nothing.
  if (std::find(refined.begin(), refined.end(), 1) == refined.end()) {
    Set_Reader_Error(100, {" The NPATT line excludes every pattern: no pattern is left to refine",
                           " => Give at least one pattern the flag 1", Check_Line_Text(npatt_line_number)});
    return false;
  }

  std::vector<float> weights(static_cast<std::size_t>(npatt), 1.0f);
  if (!read_pattern_weights(weights)) return false;
  given_weights = weights;
  for (int p = 1; p <= npatt; ++p) {
    Pattern_Slot(p).Pattern_Refined = at1(refined, p);
    Pattern_Slot(p).W_PAT = at1(weights, p);
  }
  return true;
}

void Ask_For_Data_File_Name(std::string_view named) {
  old_layout_names_data_file = !text::stripped(named).empty() && Sequential_Mode == 0;
  if (old_layout_names_data_file) {
    std::string name, extension;
    split_data_file_name(named, name, extension);
    at1(Data_Codes, 1) = text::cut_to(name, file_name_width);
    at1(Data_Extensions, 1) = extension;
  }
  if (!text::stripped(at1(Data_Codes, 1)).empty()) return;
  Write_Screen_Line("==> Give the name of data file (yy for yy.dat)  ");
  Write_Screen_Line("                           (yy.uxd, or yy.acq)  ");
  Write_Screen_Line("                 (<cr> =" + std::string(text::trimmed(Control_Code)) + "): ");
  std::string answer;
  Get_Answer_Text(answer, file_name_width);
  std::string name = Control_Code, extension;
  if (!text::stripped(answer).empty()) split_data_file_name(answer, name, extension);
  at1(Data_Codes, 1) = text::cut_to(name, file_name_width);
  at1(Data_Extensions, 1) = extension;
}

void Normalise_Pattern_Weights() {
  const int npatt = Dimension_Limits.NPATT;
  normalised_weights.clear();
  if (Old_Layout) given_weights.clear();
  const auto keep_normalised = [npatt] {
    for (int p = 1; p <= npatt; ++p) normalised_weights.push_back(Pattern_Slot(p).W_PAT);
  };
  float sum = 0.0f;
  for (int p = 1; p <= npatt; ++p)
    if (Pattern_Slot(p).Pattern_Refined != 0) sum += Pattern_Slot(p).W_PAT;
  // With no refined pattern the weights are never used: they stay as read.
  // Weights that already sum to 1 (to the rounding of their sum) stay as
  // read too, so that a file written from them reads back the same weights.
  if (sum != 0.0f && std::fabs(sum - 1.0f) > static_cast<float>(npatt) * std::numeric_limits<float>::epsilon())
    for (int p = 1; p <= npatt; ++p) Pattern_Slot(p).W_PAT /= sum;
  keep_normalised();
}

bool Read_Flag_Lines() {
  Run_Flags_Type& run = Run_Flags;
  int opt = 0, aut = 0;
  if (Old_Layout) {
    Pattern_Flags_Type& p1 = Pattern_Slot(1);
    if (!Read_Data_Record({.fields = "iiiiiiiiiiiiiiiiiii",
                           .what = "the flag line",
                           .labels = "Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut"},
                          p1.Job, p1.Npr, run.Nph, p1.Nba, p1.Nex, p1.Nsc, p1.Nor, run.Dum,
                          p1.Iwg, p1.Ilo, run.Ias, p1.Res, p1.Ste, run.Nre, run.Cry, p1.Uni, p1.Cor, opt, aut))
      return false;
    flag_line_of_pattern.fill(Control_Line_Count());
    phase_count_line = Control_Line_Count();
    run.Opt = opt == 1;
    run.Aut = aut == 1;
    if (p1.Uni == 10 && run.Cry == 0) run.Cry = 1;
    set_perpendicular_displacement(p1);
    if (p1.Iwg == 3 && !read_weighting_lines(1)) return false;
  } else {
    if (!Read_Data_Record({.fields = "iiiiiii", .what = "the general flag line", .labels = "Nph Dum Ias Nre Cry Opt Aut"},
                          run.Nph, run.Dum, run.Ias, run.Nre, run.Cry, opt, aut)) return false;
    phase_count_line = Control_Line_Count();
    run.Opt = opt == 1;
    run.Aut = aut == 1;
    const int npatt = Dimension_Limits.NPATT;
    for (int p = 1; p <= npatt; ++p) {
      Pattern_Flags_Type& s = Pattern_Slot(p);
      int integrated = 0;
      if (!Read_Data_Record({.fields = "iiiiiiiiiiiiii",
                             .what = "the flag line of pattern " + std::to_string(p),
                             .labels = "Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int"},
                            s.Job, s.Npr, s.Nba, s.Nex, s.Nsc, s.Nor, s.Iwg, s.Ilo, s.Res, s.Ste,
                            s.Uni, s.Cor, s.Anm, integrated))
        return false;
      at1(flag_line_of_pattern, p) = Control_Line_Count();
      if (integrated != 0) s.Int = true;
      set_perpendicular_displacement(s);
    }
    for (int p = 1; p <= npatt; ++p)
      if (Pattern_Slot(p).Iwg == 3 && !read_weighting_lines(p)) return false;
  }

  if (run.Cry > 0) Pattern_Slot(1).Int = true;
  if (run.Cry == 3 || run.Cry == -3) Allocate_Annealing_Arrays();

  if (!Old_Layout)
    for (int p = 1; p <= Dimension_Limits.NPATT; ++p)
      if (!read_data_file_name(p)) return false;
  tell_unused_command_line_data_file();
  return true;
}

void Force_Non_Powder_Settings() {
  Run_Flags_Type& run = Run_Flags;
  if (run.Cry != 0) {
    Dimension_Limits.NPATT = 1;
    for (Pattern_Flags_Type& s : Pattern_Flags) s.Npr = s.Nba = s.Nex = s.Res = s.Ste = 0;
    run.Dum = 0;
  }
  if (run.Dum == 3)
    for (Pattern_Flags_Type& s : Pattern_Flags) s.Excluded_Margin_Factor = 1.0f;
  if (run.Nph == 0) run.Nph = 1;
}

bool Read_Resolution_File_Names() {
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    if (Pattern_Slot(p).Res == 0) continue;
    std::string name;
    if (!read_name_line(name)) {
      Set_Reader_Error(100, {" Error reading the name of resolution file of pattern " + pattern_number_text(p)});
      return false;
    }
    at1(Resolution_File_Names, p) = text::cut_to(name, file_name_width);
    if (!file_exists(name)) {
      Set_Reader_Error(100, {" The IRF file: " + name + " does not exist! -> Pattern#" + pattern_number_text(p)});
      return false;
    }
  }
  return true;
}

bool Check_Limits_And_Read_Resolution_Files() {
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    Pattern_Flags_Type& s = Pattern_Slot(p);
    s.Nba_Sign = s.Nba < 0 ? -1 : 1;
    s.Nba = magnitude(s.Nba);
    if (s.Nba > max_background_points) {
      Set_Reader_Error(100, {"         Number of backg. points/pattern:" + Count_Text(s.Nba),
                             " Maximum Number of backg. points/pattern:" + Count_Text(max_background_points),
                             " Too many background points ", check_line(p)});
      return false;
    }
    if (s.Nex > max_excluded_regions) {
      Set_Reader_Error(100, {"          Number of excl. regions/pattern: " + Count_Text(s.Nex),
                             "  Maximum number of excl. regions/pattern: " + Count_Text(max_excluded_regions),
                             " Too many excluded regions ", check_line(p)});
      return false;
    }
    if (s.Nsc_Count > Max_Scattering_Entries) {
      Set_Reader_Error(100, {"         Number of scatt. factors/pattern:" + Count_Text(s.Nsc_Count),
                             " Maximum Number of scatt. factors/pattern:" + Count_Text(Max_Scattering_Entries),
                             " Too many additional scattering factors ", check_line(p)});
      return false;
    }
    if (s.Res != 0) {
      Read_Resolution_File(p);
      if (Reader_Failed()) return false;
    }
  }
  return true;
}

bool Read_Output_Flag_Lines() {
  Run_Flags_Type& run = Run_Flags;
  if (Old_Layout) {
    Pattern_Flags_Type& p1 = Pattern_Slot(1);
    if (!Read_Data_Record({.fields = "iiiiiiiiiiiiiiiii",
                           .what = "the output flag line",
                           .labels = "Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana"},
                          p1.Ipr, p1.Ppl, p1.Ioc, run.Mat, run.Pcr, p1.Ls1, p1.Ls2, p1.Ls3,
                          run.NLI, p1.Prf, p1.Ins, run.Rpa, run.Sym, p1.Hkl, p1.Fou, run.Sho, p1.Ana))
      return false;
    return after_output_line(1);
  }
  if (!Read_Data_Record({.fields = "iiiiii", .what = "the general output flag line", .labels = "Mat Pcr NLI Rpa Sym Sho"},
                        run.Mat, run.Pcr, run.NLI, run.Rpa, run.Sym, run.Sho)) return false;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    Pattern_Flags_Type& s = Pattern_Slot(p);
    if (!Read_Data_Record({.fields = "iiiiiiiiiii",
                           .what = "the output flag line of pattern " + std::to_string(p),
                           .labels = "Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana"},
                          s.Ipr, s.Ppl, s.Ioc, s.Ls1, s.Ls2, s.Ls3, s.Prf, s.Ins, s.Hkl, s.Fou, s.Ana))
      return false;
    if (!after_output_line(p)) return false;
  }
  return true;
}

void Force_Search_And_Sequential_Settings() {
  Run_Flags_Type& run = Run_Flags;
  if (run.Cry >= 2 || run.Cry <= -2) {
    for (Pattern_Flags_Type& s : Pattern_Flags) {
      s.Ppl = s.Ls1 = s.Ls3 = s.Hkl = s.Ana = 0;
      s.Ioc = 1;
    }
    run.Mat = 0;
    run.Sho = 0;
  }
  if (run.Cry == 4) {
    run.Nph = 1;
    int& job = Pattern_Slot(1).Job;
    if (job == 0)
      job = 2;
    else if (job == 1)
      job = 3;
    else if (job == 4)
      job = -4;
  }
  if (Sequential_Mode != 0) {
    if (run.Rpa == -1 || run.Rpa == 0) run.Rpa = -2;
    run.Sym = 0;
    for (Pattern_Flags_Type& s : Pattern_Flags) {
      s.Ipr = s.Ppl = s.Ls1 = s.Ls3 = s.Hkl = s.Fou = s.Ana = 0;
      s.Ioc = 1;
    }
    run.Mat = 0;
    run.Pcr = 1;
    run.Sho = 1;
  }
}

namespace {

// The values of the cycle line of the single-pattern layout: the range of
// pattern 1 follows the six control values, without PSD and Sent0 in time
// of flight and energy, and not at all for a Laue pattern (the writer
// writes them so).
int cycle_line_values(int uni) {
  if (uni == 10) return 6;
  if (uni == 1 || uni == 2) return 9;
  return 11;
}

}  // namespace

bool Read_Cycle_Line(Range_Values& cycle_line_range) {
  Refinement_Control_Type& c = Refinement_Control;
  cycle_line_range = {};
  const Line_Kind single_layout{.fields = "iffffffffff",
                                .what = "the cycle line",
                                .labels = "NCY Eps R_at R_an R_pr R_gl Thmin Step Thmax PSD Sent0",
                                .least = cycle_line_values(Pattern_Slot(1).Uni)};
  const bool read =
      Old_Layout ? Read_Data_Record(single_layout, c.NCY, c.Eps, c.R_at, c.R_an, c.R_pr, c.R_gl, cycle_line_range[0],
                                    cycle_line_range[1], cycle_line_range[2], cycle_line_range[3], cycle_line_range[4])
                 : Read_Data_Record({.fields = "ifffff", .what = "the cycle line", .labels = "NCY Eps R_at R_an R_pr R_gl"},
                                    c.NCY, c.Eps, c.R_at, c.R_an, c.R_pr, c.R_gl);
  if (!read) return false;
  // PSD and Sent0 come together or not at all.
  if (Old_Layout && Values_Of_Line_Read(single_layout) == 10) {
    Refuse_Line_Cut_Short(single_layout, 11);
    return false;
  }
  if (c.Eps < 0.001f) {
    // The test of convergence needs an Eps: one below 0.001 becomes 0.01, as
    // the screen says.
    Write_Screen_Line(" => WARNING: Eps " + std::string(text::stripped(fio::list_record(c.Eps))) + " (line " +
                      std::to_string(Control_Line_Count()) + ") is below 0.001: the cycles test convergence with Eps 0.01");
    c.Eps = 0.01f;
  }
  return true;
}

}  // namespace tlvr::engine::detail

namespace tlvr::engine {

std::optional<std::string> Pattern_Count_Out_Of_Range() {
  const int npatt = Dimension_Limits.NPATT;
  if (npatt < 1) return "There is no pattern: a control file holds 1 to " + std::to_string(Max_Patterns);
  if (npatt > Max_Patterns)
    return "There are " + std::to_string(npatt) + " patterns: a control file holds 1 to " +
           std::to_string(Max_Patterns);
  return std::nullopt;
}

Reading_Memory Take_Reading_Memory() {
  Reading_Memory memory;
  memory.texts = detail::Texts_Read();
  memory.given_weights = detail::given_weights;
  memory.normalised_weights = detail::normalised_weights;
  return memory;
}

void Put_Reading_Memory(const Reading_Memory& memory) {
  detail::Texts_Read() = memory.texts;
  detail::given_weights = memory.given_weights;
  detail::normalised_weights = memory.normalised_weights;
}

std::vector<float> Pattern_Weights_As_Given() {
  const int npatt = Dimension_Limits.NPATT;
  std::vector<float> held;
  for (int p = 1; p <= npatt; ++p) held.push_back(Pattern_Slot(p).W_PAT);
  const bool as_read = detail::given_weights.size() == held.size() && detail::normalised_weights == held;
  return as_read ? detail::given_weights : held;
}

}  // namespace tlvr::engine
