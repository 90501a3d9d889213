// The engine's global data: the codes and names of a run's files, where
// messages go and the pending error, the run-level flags the run driver
// dispatches on, and the cycle counters of the refinement. Every record says
// who fills it and who reads it; nothing else in the engine is global.
//
// Texts are held without their trailing blanks and never longer than the
// width of their field (text::cut_to on assignment). Per-pattern tables are
// numbered from 1 as the control file numbers the patterns: at1(Data_Codes, n).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace tlvr::engine {

// ---------------------------------------------------------------- limits
inline constexpr int Max_Patterns = 80;
inline constexpr int Max_Phases = 16;

// Field widths of the texts below.
inline constexpr std::size_t file_name_width = 512;   // codes, directories, file names
inline constexpr std::size_t extension_width = 6;     // ".dat", ".xrdml", with the dot
inline constexpr std::size_t error_message_width = 512;
inline constexpr std::size_t date_time_text_width = 70;
inline constexpr std::size_t extinction_warning_width = 120;

// The unit that stands for the screen text (the console, or the windowed
// build's text window) in Message_Unit.
inline constexpr int screen_unit = 6;

// ------------------------------------------------------- codes of a run
// Control_Code: the control file's name without directory and extension.
// Filled by the main program, the input-file selection and the sequential
// driver; read by Open_Run_File for every name built from the code and by the
// run driver for " => PCR file code: ".
inline std::string Control_Code;
// Data-file code and extension (with its dot, blank until one is chosen or
// found) of each pattern. Filled by the main program, the file selection, the
// sequential driver and the control-file reader; Open_Run_File purpose 5
// stores the extension of the file it opened.
inline std::array<std::string, Max_Patterns> Data_Codes;
inline std::array<std::string, Max_Patterns> Data_Extensions;
// Each pattern's instrumental-resolution file as the control file names it,
// and whether its data file is itself its list of reflections. Filled by the
// control-file reader; read by Open_Run_File purposes 13 and 6.
inline std::array<std::string, Max_Patterns> Resolution_File_Names;
inline std::array<bool, Max_Patterns> Reflections_In_Data_File{};
// The directory of the run files (ending with a separator when not blank) and
// the suite's installation directory. Filled by the main program; read by the
// front ends and the file selection.
inline std::string Working_Directory;
inline std::string Install_Directory;

// ------------------------------------------------------- run switches
// The run modes chosen outside the control file. Sequential_Mode is 1 while
// the sequential driver runs a series (the main window's Mode menu, the
// console's sequential command); Multi_Pattern_Run is set when a sequential
// series keeps each pattern's own data file (the "multi_pattern" command) or
// the control file is a multi-pattern file. Filled by the main program and
// the sequential driver; read by the control-file reader, the set-up and the
// writers of the updated control file.
inline int Sequential_Mode = 0;
inline bool Multi_Pattern_Run = false;

// ------------------------------------------------------- run-file opening
// True while the current run's control file holds more than one pattern:
// per-pattern file names then carry "_" and the pattern number. Cleared by
// the run driver at the start of every run, set by Open_Run_File purpose 1000.
inline bool Pattern_Suffix_On = false;
// Name and unit of the file Open_Run_File tried last; Report_Open_Error
// quotes them.
inline std::string Open_File_Name;
inline int Open_File_Unit = 0;

// ------------------------------------------------- messages and errors
// Where message lines go: screen_unit for the screen text, any other value an
// open text file. Set by the main program at start; the sequential driver
// points it at its log for the length of each run.
inline int Message_Unit = screen_unit;
// The engine's pending error. Set by Report_Open_Error, Open_Run_File and the
// readers that report through it; cleared by the reset at the start of each
// control-file reading. Whoever finds the flag set shows the message in the
// stop box with the stop flag 1.
inline bool Error_Flag = false;
inline std::string Error_Message;
// The last date query of Current_Date_Time (and of the run timer): year,
// month, day, difference from universal time in minutes, hour, minute,
// second, thousandths; and the text "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss"
// that the run driver prints into the listings and the set-up into the
// run-summary block. Zero and blank until the first query.
inline std::array<int, 8> Date_Time_Values{};
inline std::string Date_Time_Text;

// ---------------------------------------------------------- run flags
// The run-level flags of the control file. Filled by the control-file reader
// and (the number of refined parameters) by the decoding of the codewords;
// the run driver reads them to name the per-pattern files and to choose
// between the refinement and the global searches.
struct Run_Flags_Type {
  int NPATT = 1;                    // number of patterns
  int Cry = 0;                      // job: |Cry| 3 simulated annealing, 2 Monte Carlo, else least squares
  int Nre = 0;                      // number of parameters with limits
  int Refined_Parameter_Count = 0;  // number of refined parameters
};
inline Run_Flags_Type Run_Flags;

// ------------------------------------------------------ refinement cycle
// The counters of the refinement loop. NCY is filled by the control-file
// reader (and forced by the set-up for calculations and searches);
// Current_Cycle is set by the refinement loop at the start of each cycle
// (it counts function evaluations during a simulated annealing). The
// run-request poll moves the loop's counter past NCY to finish a refinement.
struct Refinement_Control_Type {
  int Current_Cycle = 0;
  int NCY = 0;
};
inline Refinement_Control_Type Refinement_Control;

// ------------------------------------------------- extinction warning
// Set by the extinction corrections of integrated-intensity data when they fix
// a correction to 1.0, with the last such warning; the run driver writes the
// text to the screen after the final output.
inline bool Extinction_Warning_Flag = false;
inline std::string Extinction_Warning_Text;

// ------------------------------------------------ system and series count
// The operating-system code: "WIN", "LIN", "MAC" (and "SOL", which the
// dimension-file reader accepts). "WIN" at program start; each build's
// start-up sets it from the running system. Read by the banners, the
// sequential log header and the dimension-file reader.
inline std::string OS_Code = "WIN";
// The number of data files the sequential driver has processed, counted on
// from the start value of its command text; 0 for single runs. Set by the
// front ends and the sequential driver; the final output writes it in the
// results of sequential refinements.
inline int Numfile = 0;

}  // namespace tlvr::engine
