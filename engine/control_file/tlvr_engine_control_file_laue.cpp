// The block of a Laue or monochromatic single-crystal pattern (Uni 10): its
// options line, the names of its reflection files, its VARY and FIX lines,
// and the coefficients of its incident spectrum, absorption correction and
// detector efficiency in the pattern's global slots.
#include <algorithm>  // min
#include <array>
#include <cmath>  // fabs
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

using namespace detail;

namespace {

namespace fio = tlvr::fortran_io;

// Reads one pattern's block in the order its lines stand in the control file and stops at the
// first helper that returns false; the entry routine returns nothing, so its caller learns of a
// failure from the reader's error state. Values go to Global_Value and codewords to Global_Code,
// both indexed by slot and by pattern g. The VARY and FIX lines stand before the spectrum and
// absorption records but are applied after them, because they change codewords that those records
// may set.
constexpr std::size_t name_width = 80;
// A codeword smaller than this in magnitude counts as fixed: free_slots turns 0.0005 into 1 but
// can leave 21.0 or -11.0 as it is.
constexpr float free_below = 0.001f;
constexpr int efficiency_slots = 11;  // "eff_" frees slots 1..11 at most
constexpr int horizontal_first = 17;  // Chebyshev terms of the horizontal variable: 17..28
constexpr int vertical_first = 29;    // of the vertical variable: 29..40
constexpr int absorption_terms = 12;
constexpr int chebyshev_flux_terms = 60;

// The error_code overload makes a failed check count as an absent file instead of throwing.
bool present(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::exists(name, ec);
}

// The next line that is no comment ("!" or "#" first after its leading
// blanks), left-adjusted; false at the end of the file or on a read error.
bool read_plain_line(std::string& text) {
  std::string line;
  for (;;) {
    bool read = false;
    {
      fio::Runtime_Error_Kept kept;
      read = Read_Text_Line(line);
    }
    if (!read) return false;
    text = std::string(text::stripped(line));
    // A blank line comes back as an empty text, whereas Read_Data_Line skips it; where a file name
    // is due, it therefore fails the existence test.
    if (text.empty() || (text[0] != '!' && text[0] != '#')) return true;
  }
}

// Must run before the names and the spectrum are read, because Laue_Sets and Inc_Spect become loop
// counts there. Abs_Model and Det_Eff are not checked: a value without a branch of its own reads
// no records.
bool check_options(int g, const Laue_Pattern_Type& laue) {
  if (laue.Laue_Sets < 1) {
    Set_Reader_Error(100, {"         Number of reflection files/pattern:" + Count_Text(laue.Laue_Sets),
                           " Minimum Number of reflection files/pattern:" + Count_Text(1),
                           " Too few reflection files for pattern# " + pattern_number_text(g)});
    return false;
  }
  if (laue.Inc_Spect < 0) {
    Set_Reader_Error(100, {"         Incident spectrum model/pattern:" + Count_Text(laue.Inc_Spect),
                           " Models: 0, 1, 2, or N >= 3 histogram points",
                           " Wrong incident spectrum model of pattern# " + pattern_number_text(g)});
    return false;
  }
  if (laue.Inc_Spect > Max_Laue_Histogram_Points) {
    Set_Reader_Error(100, {"         Number of histogram points/pattern:" + Count_Text(laue.Inc_Spect),
                           " Maximum Number of histogram points/pattern:" + Count_Text(Max_Laue_Histogram_Points),
                           " Too many histogram points "});
    return false;
  }
  return true;
}

// Clearing the list first keeps a second reading from adding to the first. A name is cut to
// name_width before it is looked for, and stored before the test, so the name of a missing file
// remains as the last entry.
bool read_reflection_file_names(int g, Laue_Pattern_Type& laue) {
  laue.File_Names.clear();
  while (static_cast<int>(laue.File_Names.size()) < laue.Laue_Sets) {
    std::string name;
    if (!read_plain_line(name)) {
      Set_Reader_Error(100, {" Error reading the names of Laue reflections files of pattern " + pattern_number_text(g)});
      return false;
    }
    name = text::cut_to(name, name_width);
    laue.File_Names.push_back(name);
    if (!present(name)) {
      Set_Reader_Error(100, {" The LAUE reflection file: " + name + " does not exist! -> Pattern#" + pattern_number_text(g)});
      return false;
    }
  }
  return true;
}

bool read_histogram_file_name(int g, Laue_Pattern_Type& laue) {
  constexpr std::string_view keyword = "W_HISTOGRAM";
  std::string line;
  std::size_t at = std::string::npos;
  // Lines without the keyword are passed over, if need be to the end of the file. The match is
  // case-sensitive and may start anywhere in the line: "W_HISTOGRAM flux.dat" gives "flux.dat".
  do {
    if (!read_plain_line(line)) {
      Set_Reader_Error(100, {" Error reading the name of Flux vs. wavelength histogram file of pattern " +
                             pattern_number_text(g)});
      return false;
    }
    at = line.find(keyword);
  } while (at == std::string::npos);
  laue.Histogram_File = text::cut_to(text::stripped(std::string_view(line).substr(at + keyword.size())), name_width);
  if (present(laue.Histogram_File)) return true;
  Set_Reader_Error(100, {" The F(L) histogram file: " + laue.Histogram_File + " does not exist! -> Pattern#" +
                         pattern_number_text(g)});
  return false;
}

// Six values into slots first..first+5 (their codewords with `codes`).
bool read_six(int g, int first, bool codes) {
  // The record is read into a local array first, so a record that fails leaves the six slots as
  // they were.
  std::array<float, 6> v{};
  if (!Read_Data_Record({.fields = "ffffff",
                         .what = std::string(codes ? "the codewords of " : "the values of ") + "slots " +
                                 std::to_string(first) + " to " + std::to_string(first + 5) +
                                 " of the Laue pattern " + std::to_string(g)},
                        v))
    return false;
  auto& table = codes ? Global_Parameters.Global_Code : Global_Parameters.Global_Value;
  for (int k = 0; k < 6; ++k) table(first + k, g) = v[static_cast<std::size_t>(k)];
  return true;
}

bool read_spectrum(int g, Laue_Pattern_Type& laue) {
  Global_Parameters_Type& gp = Global_Parameters;
  // Models 0 and 2 read no wavelengths here, so their range stays 0 to 0.
  laue.Lambda_min = 0.0f;
  laue.Lambda_max = 0.0f;
  const int model = laue.Inc_Spect;
  if (model == 1) {
    if (!Read_Data_Record({.fields = "fff", .what = "the wavelength line of the incident spectrum of pattern " + std::to_string(g),
                           .labels = "Lambda_min Lambda_max Lambda_norm"},
                          laue.Lambda_min, laue.Lambda_max, laue.Lambda_norm))
      return false;
    // Ten lines of six values fill 60 consecutive flux slots. They carry no codewords; "flux_" on
    // the VARY line can free them later.
    for (int r = 0; r < chebyshev_flux_terms / 6; ++r)
      if (!read_six(g, Laue_First_Flux_Slot + 6 * r, false)) return false;
  } else if (model == 2) {
    if (!read_histogram_file_name(g, laue)) return false;
  } else if (model >= 3) {
    for (int i = 1; i <= model; ++i) {
      float lambda = 0.0f, flux = 0.0f, code = 0.0f;
      if (!Read_Data_Record({.fields = "fff",
                             .what = "histogram point " + std::to_string(i) + " of the incident spectrum of pattern " +
                                     std::to_string(g),
                             .labels = "Wavelength Flux Code"},
                            lambda, flux, code))
        return false;
      // Point 1 belongs in the first flux slot, hence the -1. Its wavelength is kept under the
      // same i in Background_Position, so the two tables must stay in step.
      gp.Global_Value(Laue_First_Flux_Slot - 1 + i, g) = flux;
      gp.Global_Code(Laue_First_Flux_Slot - 1 + i, g) = code;
      Background_Points.Background_Position(i, g) = lambda;
      // The range is taken from the first and last points without a search, so it relies on the
      // wavelengths rising from line to line.
      if (i == 1) laue.Lambda_min = lambda;
      laue.Lambda_max = lambda;
    }
    laue.Histogram_Points = model;
  }
  return true;
}

// Model 1 takes four coefficients with a line of codewords, then Chebyshev terms without
// codewords; model 2 takes six values and then their six codewords. The || between the reads keeps
// the values line ahead of the codewords line.
bool read_absorption(int g, const Laue_Pattern_Type& laue) {
  Global_Parameters_Type& gp = Global_Parameters;
  if (laue.Abs_Model == 1) {
    std::array<float, 4> v{}, c{};
    const std::string what = "the exponential absorption coefficients of pattern " + std::to_string(g);
    if (!Read_Data_Record({.fields = "ffff", .what = what, .labels = "A B C D"}, v) ||
        !Read_Data_Record({.fields = "ffff", .what = "the codewords of " + what, .labels = "A B C D"}, c))
      return false;
    for (int k = 0; k < 4; ++k) {
      gp.Global_Value(Laue_First_Absorption_Slot + k, g) = v[static_cast<std::size_t>(k)];
      gp.Global_Code(Laue_First_Absorption_Slot + k, g) = c[static_cast<std::size_t>(k)];
    }
    // Four lines of six cover slots 17..40: the first two lines hold the horizontal terms, the
    // last two the vertical ones.
    for (int r = 0; r < 4; ++r)
      if (!read_six(g, horizontal_first + 6 * r, false)) return false;
  } else if (laue.Abs_Model == 2) {
    if (!read_six(g, Laue_First_Absorption_Slot, false) || !read_six(g, Laue_First_Absorption_Slot, true))
      return false;
  }
  return true;
}

// With whatever_they_were false, a codeword already set survives, so a parameter tied to others by
// its codeword stays tied; with true, each slot of the range gets 1. An empty range (last below
// first) changes nothing.
void free_slots(int g, int first, int last, bool whatever_they_were) {
  for (int k = first; k <= last; ++k) {
    float& code = Global_Parameters.Global_Code(k, g);
    if (whatever_they_were || std::fabs(code) < free_below) code = 1.0f;
  }
}

void fix_slots(int g, int first, int last) {
  for (int k = first; k <= last; ++k) Global_Parameters.Global_Code(k, g) = 0.0f;
}

// The number of a numbered keyword of the text, when it is positive.
std::optional<int> positive_number(std::string_view text, std::string_view prefix) {
  const std::optional<int> n = numbered_keyword(text, prefix);
  // "flux_0" is treated as if the keyword were absent, so n is at least 1 and "first - 1 + n"
  // never falls before the first slot.
  if (!n || *n <= 0) return std::nullopt;
  return n;
}

// VARY comes before FIX, so a slot named by both ends up fixed. VARY frees terms 1 to n, FIX fixes
// term n and those after it: with "abs_4" on both lines, terms 1..3 are free and 4..12 are fixed.
void apply_vary_fix(int g, Laue_Pattern_Type& laue) {
  const Vary_Fix_Lines_Type& vf = at1(Vary_Fix_Lines, g);
  if (vf.Vary_Given) {
    const std::string& t = vf.Vary_Text;
    if (const auto n = positive_number(t, "eff_")) free_slots(g, 1, std::min(*n, efficiency_slots), false);
    if (const auto n = positive_number(t, "flux_"))
      free_slots(g, Laue_First_Flux_Slot, Laue_First_Flux_Slot - 1 + std::min(*n, Max_Laue_Histogram_Points), false);
    if (const auto n = positive_number(t, "abs_")) {
      // Beyond 12 the keyword frees the 12 terms of each variable.
      const int terms = std::min(*n, absorption_terms);
      free_slots(g, horizontal_first, horizontal_first - 1 + terms, true);
      free_slots(g, vertical_first, vertical_first - 1 + terms, true);
    }
    if (has_keyword(t, "multiphase")) laue.Multiphase = true;
  }
  if (vf.Fix_Given) {
    const std::string& t = vf.Fix_Text;
    if (const auto n = positive_number(t, "flux_"))
      fix_slots(g, Laue_First_Flux_Slot - 1 + *n, Global_Parameter_Slots);
    if (const auto n = positive_number(t, "abs_")) {
      // "abs_4" gives 17 - 1 + 4 = 20, so slots 20..28 are fixed; a number above 12 leaves this
      // range empty.
      fix_slots(g, horizontal_first - 1 + *n, vertical_first - 1);
      fix_slots(g, vertical_first - 1 + *n, Laue_First_Flux_Slot - 1);
    }
  }
}

}  // namespace

void Read_Laue_Pattern_Lines(int g) {
  Laue_Pattern_Type& laue = at1(Laue_Patterns, g);
  Pattern_Flags_Type& slot = Pattern_Slot(g);
  // Thmin and Thmax receive limits in sinTheta/L here, not angles.
  if (!Read_Data_Record({.fields = "iiiifff",
                         .what = "the Laue line of pattern " + std::to_string(g),
                         .labels = "Laue_Sets Inc_Spect. Abs_Model Det_Eff SinTheta/L(min) SinTheta/L(max) Delta(SinT/Lamb)"},
                        laue.Laue_Sets, laue.Inc_Spect, laue.Abs_Model, laue.Det_Eff, slot.Thmin,
                        slot.Thmax, laue.Delta))
    return;
  // A step of zero or below would be useless as an increment, so it becomes 0.01.
  if (laue.Delta <= 1.0e-6f) laue.Delta = 0.01f;
  if (!check_options(g, laue) || !read_reflection_file_names(g, laue)) return;
  Read_Vary_Fix_Lines(g);
  // Read_Vary_Fix_Lines returns no result, so its failure has to be asked for before the next
  // record is read.
  if (Reader_Failed() || !read_spectrum(g, laue) || !read_absorption(g, laue)) return;
  // Two lines fill slots 1..12 with values alone; their codewords are left to the "eff_" keyword.
  if (laue.Det_Eff == 1 && (!read_six(g, 1, false) || !read_six(g, 7, false))) return;
  apply_vary_fix(g, laue);
}

}  // namespace tlvr::engine
