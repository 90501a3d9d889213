// The engine's state as at program start, scratch directories and small file
// helpers of the engine's tests.
#include <algorithm>  // find, any_of
#include <cstdlib>  // getenv, setenv, unsetenv
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>  // getpid

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine::test_support {

namespace fs = std::filesystem;

namespace {

// The unit of the control-file reader's debug listing.
constexpr int debug_listing_unit = 111;

// The run's units that a test may leave open, the annealing's scene and logs
// (30, 95 to 97) among them.
constexpr std::array<int, 30> run_units = {1,  2,  3,  4,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                           18, 19, 21, 22, 23, 24, 25, 26, 29, 30, 31, 32, 95, 96, 97};

// Runs before and after each test that holds an Engine_Test_State. Units are closed first, so no
// file of the last test stays attached to a unit number the next one opens.
void reset_engine_state() {
  for (int unit : run_units) fortran_io::close_unit(unit);
  fortran_io::close_unit(debug_listing_unit);
  fortran_io::init_err_fortran_io();
  // A write that failed in an earlier test (a full disk made on purpose) is
  // not reported by the next one's stop.
  (void)fortran_io::take_failed_writes();
  // Every record of the engine (its data, the run's and the program's), the
  // test overrides among them, as at the start of the program: the reset the
  // programs start their jobs from, and the program's own records with it.
  Reset_Program_State();
  // The format reader keeps its error state in string_utilities, so it is set back here on its
  // own.
  string_utilities::findfmt_status = 0;
  string_utilities::init_findfmt();
  // These must follow Reset_Program_State, which clears such overrides. A fixed date and a clock
  // that stays at zero make dates and run times in the output the same on each run.
  Local_Date_Time_Source = [] { return test_date_time; };
  Monotonic_Clock_Source = [] { return 0.0; };
  Recorded_Messages = {};
}

}  // namespace

// Copies the records so that a test can take one snapshot before a call and one after it, and pass
// both to differences. A new engine record must be added both here and there, or a change to it
// goes unnoticed.
Engine_State_Snapshot engine_state_snapshot() {
  namespace su = string_utilities;
  Engine_State_Snapshot s;
  s.Control_Code = Control_Code;
  s.Data_Codes = Data_Codes;
  s.Data_Extensions = Data_Extensions;
  s.Resolution_File_Names = Resolution_File_Names;
  s.Spr_File_Names = Spr_File_Names;
  s.Reflections_In_Data_File = Reflections_In_Data_File;
  s.Error_Flag = Error_Flag;
  s.Error_Message = Error_Message;
  s.Dimension_Limits = Dimension_Limits;
  s.Dimension_Source = Dimension_Source;
  s.Parameter_Vector = Parameter_Vector;
  s.Reflection_Arrays = Reflection_Arrays;
  s.Pattern_Points = Pattern_Points;
  s.Allocated_Memory = Allocated_Memory;
  s.Run_Flags = Run_Flags;
  s.Refinement_Control = Refinement_Control;
  s.Pattern_Flags = Pattern_Flags;
  s.Vary_Fix_Lines = Vary_Fix_Lines;
  s.Laue_Patterns = Laue_Patterns;
  s.Pcr_Title = Pcr_Title;
  s.Old_Layout = Old_Layout;
  s.Phase_Flags = Phase_Flags;
  s.Phase_Pattern_Flags = Phase_Pattern_Flags;
  s.Phase_Cell_Stored = Phase_Cell_Stored;
  s.Atom_Parameters = Atom_Parameters;
  s.Profile_Parameters = Profile_Parameters;
  s.Global_Parameters = Global_Parameters;
  s.Background_Points = Background_Points;
  s.Additional_Scattering = Additional_Scattering;
  s.Object_Orientation = Object_Orientation;
  s.Resolution_Table = Resolution_Table;
  s.Phase_Blocks = Phase_Blocks;
  s.Engine_Error_State = Engine_Error_State;
  s.Codeword_State = Codeword_State;
  s.Special_Reflections = Special_Reflections;
  s.Sash_Records = Sash_Records;
  s.Measured_Patterns = Measured_Patterns;
  s.Phase_Atom_Summary = Phase_Atom_Summary;
  s.Relative_Occupancy = Relative_Occupancy;
  s.findfmt_status = su::findfmt_status;
  s.findfmt_line_number = su::findfmt_line_number;
  s.findfmt_message_count = su::findfmt_messages.count;
  s.findfmt_messages = su::findfmt_messages.lines;
  return s;
}

// Returns the names of the records that differ, in the order of the checks; an empty list means
// that all compared records are equal. The names are labels for test output, and some cover
// several fields.
std::vector<std::string> differences(const Engine_State_Snapshot& a, const Engine_State_Snapshot& b) {
  std::vector<std::string> names;
  const auto check = [&names](bool same, const char* name) {
    if (!same) names.emplace_back(name);
  };
  check(a.Control_Code == b.Control_Code, "Control_Code");
  check(a.Data_Codes == b.Data_Codes, "Data_Codes");
  check(a.Data_Extensions == b.Data_Extensions, "Data_Extensions");
  check(a.Resolution_File_Names == b.Resolution_File_Names, "Resolution_File_Names");
  check(a.Spr_File_Names == b.Spr_File_Names, "Spr_File_Names");
  check(a.Reflections_In_Data_File == b.Reflections_In_Data_File, "Reflections_In_Data_File");
  // Flag and text make one entry, so a change in either or both gives the name once.
  check(a.Error_Flag == b.Error_Flag && a.Error_Message == b.Error_Message, "pending error");
  check(a.Dimension_Limits == b.Dimension_Limits, "Dimension_Limits");
  check(a.Dimension_Source == b.Dimension_Source, "Dimension_Source");
  check(a.Parameter_Vector == b.Parameter_Vector, "Parameter_Vector");
  check(a.Reflection_Arrays == b.Reflection_Arrays, "Reflection_Arrays");
  check(a.Pattern_Points == b.Pattern_Points, "Pattern_Points");
  check(a.Allocated_Memory == b.Allocated_Memory, "Allocated_Memory");
  check(a.Run_Flags == b.Run_Flags, "Run_Flags");
  check(a.Refinement_Control == b.Refinement_Control, "Refinement_Control");
  // Compared pattern by pattern so that the name tells which one changed: a difference at index 2
  // is reported as Pattern_Flags(3).
  for (std::size_t p = 0; p < a.Pattern_Flags.size(); ++p)
    if (!(a.Pattern_Flags[p] == b.Pattern_Flags[p]))
      names.push_back("Pattern_Flags(" + std::to_string(p + 1) + ")");
  check(a.Vary_Fix_Lines == b.Vary_Fix_Lines, "Vary_Fix_Lines");
  check(a.Laue_Patterns == b.Laue_Patterns, "Laue_Patterns");
  check(a.Pcr_Title == b.Pcr_Title && a.Old_Layout == b.Old_Layout, "title and layout");
  check(a.Phase_Flags == b.Phase_Flags, "Phase_Flags");
  check(a.Phase_Pattern_Flags == b.Phase_Pattern_Flags, "Phase_Pattern_Flags");
  check(a.Phase_Cell_Stored == b.Phase_Cell_Stored, "Phase_Cell_Stored");
  check(a.Atom_Parameters == b.Atom_Parameters, "Atom_Parameters");
  check(a.Profile_Parameters == b.Profile_Parameters, "Profile_Parameters");
  check(a.Global_Parameters == b.Global_Parameters, "Global_Parameters");
  check(a.Background_Points == b.Background_Points, "Background_Points");
  check(a.Additional_Scattering == b.Additional_Scattering, "Additional_Scattering");
  check(a.Object_Orientation == b.Object_Orientation, "Object_Orientation");
  check(a.Resolution_Table == b.Resolution_Table, "Resolution_Table");
  check(a.Phase_Blocks == b.Phase_Blocks, "Phase_Blocks");
  check(a.Engine_Error_State == b.Engine_Error_State, "Engine_Error_State");
  check(a.Codeword_State == b.Codeword_State, "Codeword_State");
  check(a.Special_Reflections == b.Special_Reflections, "Special_Reflections");
  check(a.Sash_Records == b.Sash_Records, "Sash_Records");
  check(a.Measured_Patterns == b.Measured_Patterns, "Measured_Patterns");
  check(a.Phase_Atom_Summary == b.Phase_Atom_Summary, "Phase_Atom_Summary");
  check(a.Relative_Occupancy == b.Relative_Occupancy, "Relative_Occupancy");
  check(a.findfmt_status == b.findfmt_status && a.findfmt_line_number == b.findfmt_line_number &&
            a.findfmt_message_count == b.findfmt_message_count && a.findfmt_messages == b.findfmt_messages,
        "reader's error state");
  return names;
}

// The reset in the constructor protects this test from earlier ones that did not use this class;
// the one in the destructor protects later tests.
Engine_Test_State::Engine_Test_State() { reset_engine_state(); }
Engine_Test_State::~Engine_Test_State() {
  reset_engine_state();
  // The reset above has just installed the test clocks again, so they can be removed only after
  // it.
  Local_Date_Time_Source = nullptr;
  Monotonic_Clock_Source = nullptr;
}

// Makes an empty directory and moves the process into it. The working directory belongs to the
// whole process, so tests that use this cannot share a process in parallel threads. The old path
// is read in the initializer, before the move.
Scratch_Directory::Scratch_Directory() : previous_(fs::current_path()) {
  static int made = 0;
  // The process number keeps parallel test programs apart and the counter keeps directories within
  // one program apart, as in tlvr_engine_4711_2.
  path_ = fs::temp_directory_path() /
          ("tlvr_engine_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
  // Process numbers come round again, so an earlier run may have left a directory with this name.
  fs::remove_all(path_);
  fs::create_directories(path_);
  fs::current_path(path_);
}

// The order matters: files in the directory are closed, then the process leaves it, then it is
// deleted. The error_code forms are used because an exception must not leave a destructor.
Scratch_Directory::~Scratch_Directory() {
  for (int unit : run_units) fortran_io::close_unit(unit);
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

// Sets PRADEX for the life of the object, or removes it when no value is given. The old text is
// copied before setenv, which may make the pointer from getenv invalid.
Pradex_Variable::Pradex_Variable(const std::optional<std::string>& value) {
  if (const char* old = std::getenv("PRADEX")) saved_ = old;
  if (value)
    ::setenv("PRADEX", value->c_str(), 1);
  else
    ::unsetenv("PRADEX");
}

// A variable that was not set before is removed again, not set to an empty text, since a program
// can tell the two apart.
Pradex_Variable::~Pradex_Variable() {
  if (saved_)
    ::setenv("PRADEX", saved_->c_str(), 1);
  else
    ::unsetenv("PRADEX");
}

// Gives a test arrays for npatt patterns without reading a control file. The old arrays are
// released first, so it can be called more than once, and the limits are in place before the new
// ones are allocated.
void Allocate_Data_Patterns(int npatt, int max_point) {
  Deallocate_Engine_Arrays();
  Dimension_Limits = Dimension_Limits_Type{npatt, max_point, 10, 10, 10};
  // The limits as a dimension file in the working directory gives them: they
  // stay.
  Dimension_Source = Dimension_Source_Type{"pradex.dim", {1, 2, 3, 4}};
  Allocate_Engine_Arrays();
  for (int n = 1; n <= npatt; ++n) {
    at1(Data_Codes, n) = "a";
    at1(Data_Extensions, n) = ".dat";
  }
}

// A file that cannot be opened gives an empty list, just as an empty file does. A last line
// without a line end is kept.
std::vector<std::string> file_lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits as file_lines does: "a\n\nb" gives "a", "" and "b", and a line end at the close of the
// text adds no empty line, so "a\n" gives one line.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// The whole line must match, blanks included; has_text looks for a part of a line.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The part must lie within a single line, so text that runs over a line end is not found.
bool has_text(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Replaces a file that already exists. The stream closes on return, so the engine can open the
// file at once, and file_lines gives the same list back if no entry holds a line end.
void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& line : lines) out << line << '\n';
}

}  // namespace tlvr::engine::test_support
