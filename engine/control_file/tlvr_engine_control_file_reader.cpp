// The control-file reader's driver: the arrays re-created for the sizes of the
// dimension file, the reset, and the records read in their fixed order, from
// the title to the "Pattern to plot" record, with the closing rules of the
// plot.
#include <algorithm>  // min, max
#include <climits>    // INT_MIN, INT_MAX
#include <cmath>      // pow
#include <cstdlib>    // abs, strtol
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"
#include "tlvr_symmetry_tables.h"  // set_spgr_info

namespace tlvr::engine {

namespace su = tlvr::string_utilities;
using namespace detail;

namespace {

// The comment an earlier run leaves with its Chi2; the number stands from
// column 42 on.
constexpr std::string_view chi2_comment = "! Current global Chi2 (Bragg contrib.) = ";
constexpr std::size_t chi2_column = 42;
constexpr int integrated_irf = 4;
constexpr int live_plot = 4;
constexpr int listing_unit = 7;  // the run's listing, held while the control file is read

// Closes the debug listing however the reading ends.
struct Listing_Closer {
  Listing_Closer() = default;
  Listing_Closer(const Listing_Closer&) = delete;
  Listing_Closer& operator=(const Listing_Closer&) = delete;
  ~Listing_Closer() { Close_Debug_Listing(); }
};

// Step 2: the title, and the debug listing when it asks for one.
bool read_title() {
  std::string title;
  const bool read = Read_Text_Line(title);
  Pcr_Title = text::cut_to(title, title_width);
  if (su::l_case(Pcr_Title).find("print_pcr") != std::string::npos) Open_Debug_Listing(Pcr_Title);
  if (read) return true;
  Set_Reader_Error(-2, {"  Error reading the *.PCR at the first line"});
  return false;
}

// Half a unit of the last digit of the first number of the text, as written
// (0.0005 for "1.096", 0.005 for "0.1096E+02", 0.5 for "1096"); 0 for a text
// that holds no such number.
float half_unit_of_last_digit(std::string_view text) {
  text = text::stripped(text);
  const std::string_view number = text.substr(0, std::min(text.find_first_of(" ,\t!"), text.size()));
  const std::size_t exponent_mark = number.find_first_of("EeDd");
  const std::string_view mantissa = number.substr(0, std::min(exponent_mark, number.size()));
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  int exponent = 0;
  if (exponent_mark != std::string_view::npos) {
    const std::string digits(number.substr(exponent_mark + 1));
    char* end = nullptr;
    const long e = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || end != digits.c_str() + digits.size() || e < -40 || e > 40) return 0.0f;
    exponent = static_cast<int>(e);
  }
  return static_cast<float>(0.5 * std::pow(10.0, exponent - decimals));
}

// The data file a comment "! Files => DAT-file: <file>,  PCR-file: <code>"
// names; blank for any other line.
std::string files_comment_data_file(std::string_view line) {
  constexpr std::string_view head = "! Files => DAT-file:";
  constexpr std::string_view tail = ",  PCR-file:";
  if (!line.starts_with(head)) return {};
  line.remove_prefix(head.size());
  return std::string(text::stripped(line.substr(0, std::min(line.rfind(tail), line.size()))));
}

// Step 3: the comment lines, with the Chi2 of an earlier run and the data
// file the comments name; gives the first data line, left-adjusted.
bool read_comment_lines(std::string& first_data_line, std::string& named_data_file) {
  for (;;) {
    std::string line;
    if (!Read_Text_Line(line)) {
      Report_Line_Read_Error(true);
      return false;
    }
    line = std::string(text::stripped(line));
    if (line.find(chi2_comment) != std::string::npos) {
      float chi2 = 0.0f;
      const std::string_view number = std::string_view(line).substr(std::min(chi2_column - 1, line.size()));
      if (read_list_quietly(number, chi2)) {
        Refinement_Control.Current_Global_Chi2 = chi2;
        Refinement_Control.Named_Chi2_Half_Unit = half_unit_of_last_digit(number);
      }
    }
    if (const std::string named = files_comment_data_file(line); !named.empty()) named_data_file = named;
    if (line.empty() || line[0] != '!') {
      first_data_line = line;
      return true;
    }
  }
}

// Step 14: with the interactive plot request the first pattern redraws after
// every cycle, unless some pattern already does (Ls2 4, or -4, which also
// serves the run-request file after each cycle). Gives the Ls2 the first
// pattern had when the request changed it.
std::optional<int> apply_plot_request(std::optional<int> plot_request) {
  if (!plot_request) return std::nullopt;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p)
    if (std::abs(Pattern_Slot(p).Ls2) == live_plot) return std::nullopt;
  if (*plot_request != 1) return std::nullopt;
  const int before = Pattern_Slot(1).Ls2;
  Pattern_Slot(1).Ls2 = live_plot;
  return before;
}

// The listing says what the rewritten control file will show, whichever
// front end took the Ls2 of a pattern as 4.
void note_live_plot_taken(int pattern, int before) {
  if (!fortran_io::is_unit_open(listing_unit)) return;
  fortran_io::write_record(listing_unit, " => Ls2 " + std::to_string(before) + " of the " +
                                             (pattern == Run_Flags.Plot_Pattern ? "plotted " : "") + "pattern " +
                                             std::to_string(pattern) +
                                             " is taken as 4 (the plot follows every cycle): the control file is"
                                             " rewritten with Ls2 4");
}

bool check_phase_count() {
  const int nph = Run_Flags.Nph;
  if (nph >= 1 && nph <= Max_Phases) return true;
  Set_Reader_Error(100, {"         Number of phases:" + Count_Text(nph),
                         " Maximum Number of phases:" + Count_Text(Max_Phases), " Wrong number of phases ",
                         " => Please check your input file at line: " + fortran_io::fmt("(I6)", Phase_Count_Line()) +
                             " !"});
  return false;
}

// Step 23: the rest of the file up to a "Pattern to plot" line, and the
// record after it: x1, x2 and the pattern, read whole as every data line is
// (a line cut short, a value too many or a pattern that is no whole number
// is refused at its line). Pattern 0 is pattern 1: its range is x1 to x2,
// and the record is written back with the 0 it gave. A pattern the file
// does not hold is refused. A comment with no record after it leaves the
// plot as a file without the record gives.
bool read_pattern_to_plot() {
  std::string line;
  while (Read_Text_Line(line)) {
    if (line.find("Pattern to plot") == std::string::npos) continue;
    std::string record;
    if (!Peek_Data_Line(record)) return true;
    float x1 = 0.0f, x2 = 0.0f;
    int pattern = 0;
    const Line_Kind plot_line{.fields = "ffi", .what = "the plot line", .labels = "2Th1/TOF1 2Th2/TOF2 Pattern"};
    if (!Read_Data_Record(plot_line, x1, x2, pattern)) return false;
    if (pattern < 0 || pattern > Dimension_Limits.NPATT) {
      Set_Reader_Error(100, {"         Pattern to plot:" + Count_Text(pattern),
                             "      Number of patterns:" + Count_Text(Dimension_Limits.NPATT),
                             " Wrong pattern to plot ", Check_Line_Text(Control_Line_Count())});
      return false;
    }
    Run_Flags.Plot_Line_Read = true;
    Run_Flags.Plot_Pattern_Read = pattern;
    Run_Flags.Plot_Pattern = std::max(pattern, 1);
    Pattern_Slot(Run_Flags.Plot_Pattern).Plot_Range = {x1, x2};
    return true;
  }
  return true;
}

// Steps 24 and 25: the plot of a single pattern, and the plotted pattern;
// `requested_from` the Ls2 of pattern 1 that the plot request of step 14
// changed.
void apply_plot_closing_rules(std::optional<int> requested_from) {
  if (Dimension_Limits.NPATT == 1) {
    if (Run_Flags.Cry == 0) {
      for (int k = 1; k <= Run_Flags.Nph; ++k)
        if (Phase_Pattern(k, 1).Irf == integrated_irf) Pattern_Slot(1).Ls2 = 0;
    } else if (Phase_Pattern(1, 1).Irf == 0) {
      Phase_Pattern(1, 1).Irf = integrated_irf;
    }
  }
  if (Run_Flags.Plot_Pattern == 0) Run_Flags.Plot_Pattern = 1;
  int& ls2 = Pattern_Slot(Run_Flags.Plot_Pattern).Ls2;
  if (ls2 == 0) {
    ls2 = live_plot;
    note_live_plot_taken(Run_Flags.Plot_Pattern, 0);
  } else if (requested_from && Pattern_Slot(1).Ls2 == live_plot) {
    note_live_plot_taken(1, *requested_from);
  }
}

}  // namespace

// Step 1: the values every reading starts from, before the reset.
void Set_Starting_Values() {
  Run_Flags.Opt = false;
  Run_Flags.Aut = false;
  Old_Layout = true;
  Dimension_Limits.NPATT = 1;
  for (Pattern_Flags_Type& slot : Pattern_Flags) {
    slot.Pattern_Refined = 1;
    slot.W_PAT = 0.0f;
  }
  Pattern_Slot(1).W_PAT = 1.0f;
  Refinement_Control.Current_Global_Chi2 = 1.0e8f;
  Refinement_Control.Named_Chi2_Half_Unit = 0.0f;
  Phase_Cell_Stored = {};
}

void Read_Control_File(const Reading_Constraints& symmetry_constraints, std::optional<int> plot_request) {
  su::findfmt_status = 0;
  su::init_findfmt();
  Start_Line_Reader();
  const Listing_Closer closer;

  Set_Starting_Values();
  if (!read_title()) return;
  std::string first_data_line, named_data_file;
  if (!read_comment_lines(first_data_line, named_data_file)) return;

  // Step 4: the layout.
  const std::string head = first_data_line.substr(0, 5);
  if (head == "NPATT" || head == "npatt") {
    if (!Read_Npatt_Header(first_data_line)) return;
  } else {
    Give_Back_Line();
    Ask_For_Data_File_Name(named_data_file);
  }

  // Step 5: arrays for this reading's sizes, and the reset.
  Deallocate_Engine_Arrays();
  Read_Dimension_File();
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Refinement_Control.Cycle_Switch = 1;

  Normalise_Pattern_Weights();
  if (!Read_Flag_Lines()) return;

  for (Pattern_Flags_Type& slot : Pattern_Flags) slot.Nsc_Count = slot.Nsc == INT_MIN ? INT_MAX : std::abs(slot.Nsc);
  symmetry_tables::set_spgr_info();

  Force_Non_Powder_Settings();
  if (!Read_Resolution_File_Names()) return;
  if (!Check_Limits_And_Read_Resolution_Files()) return;
  if (!Read_Output_Flag_Lines()) return;
  const std::optional<int> requested_from = apply_plot_request(plot_request);
  Force_Search_And_Sequential_Settings();
  if (!check_phase_count()) return;

  Read_Wavelength_Lines();
  if (Reader_Failed()) return;
  Range_Values cycle_line_range{};
  if (!Read_Cycle_Line(cycle_line_range)) return;
  Read_Range_Lines(cycle_line_range);
  if (Reader_Failed()) return;
  if (Refinement_Control.NCY < 1) Refinement_Control.NCY = 1;

  if (Run_Flags.Cry == 0) {
    Read_Background_Lines();
    if (Reader_Failed()) return;
  }
  Read_Scattering_Factor_Lines();
  if (Reader_Failed()) return;
  Load_Powder_Pattern_Blocks();
  if (Reader_Failed()) return;
  if (symmetry_constraints) symmetry_constraints(0);
  if (Reader_Failed()) return;

  Run_Flags.Plot_Pattern = 1;
  Run_Flags.Plot_Pattern_Read = 1;
  Pattern_Slot(1).Plot_Range = {Pattern_Slot(1).Thmin, Pattern_Slot(1).Thmax};
  if (!read_pattern_to_plot()) return;
  apply_plot_closing_rules(requested_from);

  su::findfmt_line_number = Control_Line_Count();
  su::findfmt_status = 0;
}

}  // namespace tlvr::engine
