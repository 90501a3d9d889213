// Runs of the refinement engine and of the pair-distribution program from
// the main window: the control file chosen, its data file found, the program
// started with an argument vector in the control file's folder and waited
// for, and the profile file it wrote read into the next slot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantor2006 {

// The data file of the last engine run (the start name of its chooser).
inline std::string Engine_Data_Path;

// "Run Pradex": failed stays true when a chooser was left, the control file
// cannot be scanned, or the profile file is missing or unreadable (each
// shown in a box); on success the profile file is profile nperfiles.
void Run_Engine_Pcr(bool& failed, std::string& message);
// "Run Pelvan" on a QZF file: the program's profile file read likewise; the
// present x-space follows it only when it was read.
void Run_Program_LoadPrf(std::string_view file, bool& failed, std::string& message);

// Dialog 151 of a sequential run: the argument text of the engine ("cyc",
// the control file, the data-file code, the first and last numbers in six
// places, Y or N for the five outputs, "-temp" and the temperature file) and
// the same as an argument vector, one argument a field so that a path with
// a blank stays whole. status 0, or -1 and "Cancelled".
inline constexpr int dialog_sequential = 151, field_seq_control = 1326, button_seq_control = 1400,
                     field_seq_code = 1407, field_seq_first = 1401, field_seq_last = 1402,
                     field_seq_temperatures = 1674, button_seq_temperatures = 1711;
inline constexpr int seq_check_boxes[] = {1403, 1404, 1405, 1406, 1710};
void Sequential_Run_Dialog(std::string& arguments, std::vector<std::string>& words, int& status,
                           std::string& message);

}  // namespace vantor2006
