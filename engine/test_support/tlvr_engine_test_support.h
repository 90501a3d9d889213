// Helpers of the engine's tests: the recording body of the message routines
// (the screen is a list of lines, boxes are recorded, answers come from a
// list), a scratch directory that is the current directory for the length of
// a test, the engine's state as at program start, and snapshots of that
// state to compare.
//
//     Engine_Test_State state;              // fresh state, test overrides cleared
//     Scratch_Directory dir;                // cd into a new empty directory
//     Write_Screen_Line("abc");
//     EXPECT_EQ(Recorded_Messages.screen.back(), " =>abc");
#pragma once

#include <array>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_state.h"

namespace tlvr::engine::test_support {

// One message box as the recording body saw it.
struct Recorded_Box {
  std::string title;
  std::string text;  // without trailing blanks
  int stop = 0;      // the stop flag of a stop box, 0 for an error box
};

struct Message_Recording {
  std::vector<std::string> screen;  // the lines the screen text window would show
  std::vector<Recorded_Box> boxes;
  std::deque<std::string> answers;  // Get_Answer_Text takes these in turn, then blanks
  std::vector<std::string> standard_output;  // the lines of Write_Standard_Output_Line
  std::vector<int> plot_refreshes;  // the counters of Refresh_Live_Plot, in order
};
inline Message_Recording Recorded_Messages;

// The date and time every Current_Date_Time call of a test returns while an
// Engine_Test_State lives, unless the test sets another source.
inline constexpr std::array<int, 8> test_date_time = {2024, 3, 5, 60, 9, 7, 3, 123};

// Puts the engine's global data, its test overrides and clock sources and the
// recording back to their state at program start (the clocks fixed at
// test_date_time and 0 seconds), and does so again when it goes out of scope.
class Engine_Test_State {
 public:
  Engine_Test_State();
  ~Engine_Test_State();
  Engine_Test_State(const Engine_Test_State&) = delete;
  Engine_Test_State& operator=(const Engine_Test_State&) = delete;
};

// A copy of the engine's global data, for tests that compare the state two
// ways of getting there leave. Every record of the engine's state belongs here.
struct Engine_State_Snapshot {
  std::string Control_Code;
  std::array<std::string, Max_Patterns> Data_Codes, Data_Extensions, Resolution_File_Names, Spr_File_Names;
  std::array<bool, Max_Patterns> Reflections_In_Data_File{};
  bool Error_Flag = false;
  std::string Error_Message;
  Dimension_Limits_Type Dimension_Limits;
  Dimension_Source_Type Dimension_Source;
  Parameter_Vector_Type Parameter_Vector;
  Reflection_Arrays_Type Reflection_Arrays;
  Pattern_Points_Type Pattern_Points;
  std::int64_t Allocated_Memory = 0;
  Run_Flags_Type Run_Flags;
  Refinement_Control_Type Refinement_Control;
  Pattern_Flags_Table Pattern_Flags{};
  std::array<Vary_Fix_Lines_Type, Max_Patterns> Vary_Fix_Lines;
  std::array<Laue_Pattern_Type, Max_Patterns> Laue_Patterns;
  std::string Pcr_Title;
  bool Old_Layout = true;
  std::array<Phase_Flags_Type, Max_Phases> Phase_Flags;
  Phase_Pattern_Flags_Table Phase_Pattern_Flags{};
  std::array<bool, Max_Phases> Phase_Cell_Stored{};
  Atom_Parameters_Type Atom_Parameters;
  Profile_Parameters_Type Profile_Parameters;
  Global_Parameters_Type Global_Parameters;
  Background_Points_Type Background_Points;
  Additional_Scattering_Type Additional_Scattering;
  Object_Orientation_Type Object_Orientation;
  Resolution_Table_Type Resolution_Table;
  std::array<Phase_Block_Type, Max_Phases> Phase_Blocks;
  Engine_Error_State_Type Engine_Error_State;
  Codeword_State_Type Codeword_State;
  Special_Reflections_Type Special_Reflections;
  std::vector<Sash_Record_Type> Sash_Records;
  std::array<Measured_Pattern_Type, Max_Patterns> Measured_Patterns;
  std::array<Phase_Atom_Summary_Type, Max_Phases> Phase_Atom_Summary;
  std::vector<float> Relative_Occupancy;
  int findfmt_status = 0;
  int findfmt_line_number = 0;
  int findfmt_message_count = 0;
  std::array<std::string, 5> findfmt_messages;
};
Engine_State_Snapshot engine_state_snapshot();
// The names of the records in which two snapshots differ; empty when equal.
std::vector<std::string> differences(const Engine_State_Snapshot& a, const Engine_State_Snapshot& b);

// A new empty directory that is the current directory while the object
// lives; removed with its files afterwards.
class Scratch_Directory {
 public:
  Scratch_Directory();
  ~Scratch_Directory();
  Scratch_Directory(const Scratch_Directory&) = delete;
  Scratch_Directory& operator=(const Scratch_Directory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The environment variable PRADEX as a test sets it (unset for nullopt), put
// back as it was when the object goes.
class Pradex_Variable {
 public:
  explicit Pradex_Variable(const std::optional<std::string>& value);
  ~Pradex_Variable();
  Pradex_Variable(const Pradex_Variable&) = delete;
  Pradex_Variable& operator=(const Pradex_Variable&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Allocates the engine's arrays afresh for npatt patterns of max_point points
// (10 reflections, parameters and overlaps), the four limits as a dimension
// file in the working directory gives them, with "a.dat" as the data file of
// every pattern: the set-up of the data readers' tests.
void Allocate_Data_Patterns(int npatt, int max_point);

// The lines of a text file (without their line ends); empty when it is missing.
std::vector<std::string> file_lines(const std::filesystem::path& file);
// The records of a unit's captured output (Unit_Redirect::output), without
// their line ends.
std::vector<std::string> text_lines(const std::string& text);
// Whether one of the lines equals `line`, or contains `part`.
bool has_line(const std::vector<std::string>& lines, const std::string& line);
bool has_text(const std::vector<std::string>& lines, const std::string& part);
// Writes a text file of the given lines.
void write_file(const std::filesystem::path& file, const std::vector<std::string>& lines = {});

}  // namespace tlvr::engine::test_support
