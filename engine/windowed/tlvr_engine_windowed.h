// The windowed engine wpx2k: its main window with the screen text and the
// live plot of the fit, the jobs it starts (Start_Run), the choice of its
// input files, its sequential mode and the windowed bodies of the engine's
// message routines (declared with the run driver: lines into the screen text
// window or the series' log, boxes of the GUI kit).
//
//     wpx2k                         only the window; Load, Run, Mode, Edit PCR, Exit
//     wpx2k x                       runs x.pcr at once (data file x.dat, x.uxd ... found;
//                                   none for a calculation)
//     wpx2k x.pcr y.dat             runs x.pcr on y.dat
//     wpx2k seq <command text>      the sequential mode ("seq" or "cyc", any case)
//
// The command text of the sequential mode:
//     <code> <data code>[.ext] <first> <last> [5 option characters] [count] [-temp <file>]
// e.g. "cu_ref cu_ 1 25 yynny -temp temps.dat" refines cu_ref.pcr against
// cu_1.dat ... cu_25.dat, keeps the PRF and HKL files, writes the calculated
// patterns and reads the temperatures from temps.dat. The options keep PRF,
// HKL, MIC/STR/SIZ and DIS files and write the CALC files ("y" or "Y").
//
// The program remembers its working directory and the last control code in
// $HOME/.pradex_dir; the size of its window is the fraction "shorten = f" of
// the screen given in $HOME/pradex.dim (0.7 without one).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_records.h"
#include "tlvr_engine_sequential.h"

namespace tlvr::engine {

// ------------------------------------------------------------ program data
// What the system and the installation are, set at the start of the program
// (Windowed_Main) and read by the banner and the names it forms.
inline std::string OS_Kind = Program_Record(OS_Kind, [] { return std::string("UNIX"); });  // "WIND" or "UNIX"
inline char Path_Separator = Program_Record(Path_Separator, [] { return '/'; });
inline std::string Directory_File = Program_Record(Directory_File);  // <Install_Directory>.pradex_dir
inline std::string Dimension_File = Program_Record(Dimension_File);  // <Install_Directory>pradex.dim
// The text handed to the sequential mode: the command line's words after
// "seq", blank for the dialog. Set by the start and Load; read by Start_Run.
inline std::string Command_Text = Program_Record(Command_Text);
// A job has been started (from the menu or the command line): enables Edit
// PCR and the mouse on the live plot.
inline bool Run_Done = Program_Record(Run_Done);
// The size of the main window as a fraction of the screen.
inline float shorten = Program_Record(shorten, [] { return 0.7f; });
inline constexpr float default_shorten = 0.7f;

// Windows of the program (kit handles). The screen text is the main
// window's client area, below its menu ("Pradex Program"; -1 while the
// window is not open); the live plot ("Pradex Live Plot"; 0 while not open)
// is a window of its own placed below the main window, so that neither
// hides the other.
inline int Text_Window = Program_Record(Text_Window, [] { return -1; });
inline int Plot_Window = Program_Record(Plot_Window);
// Where the windows stand on a screen of that size, the main window's size
// fraction given: left, top, width and height of the main window (its share
// of the program's area: the top third) and of the live plot (the rest,
// below it, a title bar's height apart).
struct Window_Places {
  std::array<int, 4> main{};
  std::array<int, 4> plot{};
};
Window_Places Place_Windows(int screen_width, int screen_height, float fraction);

// Menu commands of the main window (menu 30001).
inline constexpr int main_menu = 30001;
inline constexpr int command_load = 40001;
inline constexpr int command_run = 40003;
inline constexpr int command_exit = 40004;
inline constexpr int command_sequential = 40005;
inline constexpr int command_normal = 40006;
inline constexpr int command_edit_pcr = 40007;
// Stop, enabled while a job runs: the refinement ends after its current
// cycle with its final output, as the run-request file's finish request
// ends it.
inline constexpr int command_stop = 40008;
// The control-file editor Edit PCR starts.
inline constexpr std::string_view editor_program = "morvet";

// The program: start-up, the command-line job, the menu until Exit, the
// working-directory file at the end. `arguments` are the command-line words
// after the program's name. Returns the exit status: 0 after Exit, non-zero
// after a stop box that ended the program (a fatal error of a run) or a run
// that failed.
int Windowed_Main(std::span<const std::string> arguments);

// The size of the main window from the screen's (halves away from zero).
std::array<int, 2> Main_Window_Size(int screen_width, int screen_height, float fraction);
// "shorten" of a dimension file: the real after the first "=" of the first
// line holding "shorten"; 0.7 without the file, the line, the "=" or a number.
float Read_Shorten(const std::string& dimension_file);

// Adds the text without its trailing blanks as one line at the end of the
// screen text window (nothing while the window is not open).
void Append_Screen_Text(std::string_view text);

// A job runs (a run or a series from the menu or the command line): the
// window serves its repaints, resizes and the Stop command meanwhile.
inline bool Job_Running = Program_Record(Job_Running);
// Stop (or a close of the main window) was asked during the job: the
// refinement finishes after its current cycle.
inline bool Finish_Requested = Program_Record(Finish_Requested);
// The main window was closed, or Exit chosen, during the job: the program
// ends when the job has ended.
inline bool Exit_After_Job = Program_Record(Exit_After_Job);
// Serves the window's messages that wait while a job runs (the live plot's
// refresh calls it after each cycle): repaints and resizes of the plot are
// drawn, Stop asks the refinement to finish, Exit and a close of the main
// window ask it to finish and the program to end after it; the menu's other
// commands wait for the end of the job (they are refused with a line of the
// screen text). Nothing is served outside a job.
void Serve_Window_During_Job();

// ---------------------------------------------------------------- jobs
// One job with the current settings: the sequential mode with Command_Text
// when Sequential_Mode is 1, else the banner and Run_Refinement(1); then the
// live plot recomputes its ranges at its next refresh.
void Start_Run();
// The banner of a job, one Write_Screen_Line a line, with the system's line.
void Write_Windowed_Banner();

// ------------------------------------------------------ input-file selection
// Load in the normal mode: the control file and, when the run reads one
// (Control_File_Run_Kind), the data file through file dialogs
// (Control_Code, Data_Codes(1), Data_Extensions(1), Working_Directory,
// Multi_Pattern_Run). `cancelled` is set when either dialog was cancelled. A
// control file x.new chosen is copied over x.pcr first.
void Select_Input_Files(bool& cancelled);
// What a control file says in its first lines of the data its run reads:
// after the title, the comments and blank lines, an NPATT line makes a
// multi-pattern file (its data files are named inside it); the first other
// line is the job line, whose first value is the job code of the first
// pattern and whose fifteenth is Cry (a value the line leaves out at its
// end is 0).
inline constexpr std::size_t cry_position = 15;
struct Control_File_Run_Kind {
  bool opened = false;         // the file could be opened
  bool job_line_read = false;  // its job line was found and begins with a whole number
  bool multi_pattern = false;
  int job = 0;
  int cry = 0;
  // The run reads no data file of its own: a pattern calculation (|Job| 2
  // or 3), a single-crystal calculation (Cry 4), or a multi-pattern run.
  bool Reads_No_Data_File() const {
    return multi_pattern || (job_line_read && (job == 2 || job == -2 || job == 3 || job == -3 || cry == 4));
  }
};
Control_File_Run_Kind Read_Control_File_Run_Kind(const std::string& name);
// Cuts a path at its last Path_Separator: `directory` up to and including it
// (blank without one), `name` the rest without trailing blanks.
void Split_Path(std::string_view path, std::string& name, std::string& directory);
// The data file of the control code found beside it: the first of
// <code>.dat, .uxd, .int, 1.int, .udf, .csv, .xrdml, .xys that exists sets
// Data_Codes(1) to the code and Data_Extensions(1) to the extension (".int"
// for 1.int). False when none exists.
bool Find_Data_File_Of_Code(const std::string& code);
// The data-file dialog: on OK the chosen file's name goes to Data_Codes(1)
// (its extension from the last "." to Data_Extensions(1)) and its directory
// to Working_Directory; on Cancel both are blank and it returns false.
bool Choose_Data_File();
inline constexpr std::string_view data_file_filter =
    "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";

// --------------------------------------------------------- sequential mode
// The sequential mode over a numbered series, with a command text or (blank)
// the dialog "Pradex Sequential Options". Returns after the series, a
// cancelled dialog or a naming error; a malformed command text ends the
// program. `command_text` is not changed: the caller clears Command_Text.
void Command_Line_Run(std::string_view command_text);
// The settings of a command text that is not blank: Control_Code, the
// series (code, extension, numbers, the four keep options), Save_Calc_Files,
// the start of Numfile and the temperature file. A text without a blank
// after the control code or after the data-file code, or without two
// integers after it, writes "  ==> Error in command line! cmd_line=" with
// the text to the screen and ends the program with "Pradex stopped!".
void Read_Windowed_Command_Text(std::string_view command_text, Sequential_Series_Type& series);
// The sequential dialog (dialog 101). Every out-argument is cleared first.
void Sequential_Options_Dialog(std::string& control_code, std::string& data_code, std::string& extension,
                               int& first, int& last, std::array<bool, 5>& options, bool& cancelled);
inline constexpr int sequential_dialog = 101;
inline constexpr int windowed_log_unit = 35;

// --------------------------------------------------------- live plot
// The plot's ranges: x from xmin to xmax, y from ymin - 3 d to ymax + d.
struct Plot_Ranges_Type {
  float xmin = 0.0f;
  float xmax = 1.0f;
  float ymin = 0.0f;
  float ymax = 1.0f;
  float d = 0.0f;
};
inline Plot_Ranges_Type Plot_Ranges = Program_Record(Plot_Ranges);
inline int Live_Plot_Bitmap = Program_Record(Live_Plot_Bitmap);  // the off-screen picture, 0 before the first drawing
inline bool Live_Plot_Ready = Program_Record(Live_Plot_Ready);   // the ranges and the area were set up once
inline bool Live_Plot_Stale = Program_Record(Live_Plot_Stale);   // a run ended: the next refresh recomputes the ranges
// The cycle counter the last drawing during the cycles showed (-1 before the
// first of a job): the drawings after the run (repaint, resize, zoom) show
// the last cycle run, not the counter the loop leaves behind (NCY after a
// convergence).
inline int Live_Plot_Cycle = Program_Record(Live_Plot_Cycle, [] { return -1; });

// The ranges from the data of the plotted pattern (Run_Flags.Plot_Pattern).
void Live_Plot_Ranges();
// The live-plot window as drawing target with its plot area and units.
void Live_Plot_Area();
// Draws the plot off screen and copies it into the window; `stored` draws YC
// as it is (after a run), the in-cycle form adds the background.
void Draw_Live_Plot(bool stored = false);
// The reflection marks of the plotted pattern inside the x range: a line at
// x from ymin - p h down by 2 h for a reflection of phase p, h = d /
// max(Nph + 1, 4).
struct Reflection_Mark {
  float x = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};
std::vector<Reflection_Mark> Live_Plot_Marks();
// The caption of the plot: cycle (or function evaluations), Chi2, the
// temperature, then the data-file name.
std::string Live_Plot_Caption();
// Makes sure the live-plot window is open and clears it.
void Clear_Live_Plot();

}  // namespace tlvr::engine
