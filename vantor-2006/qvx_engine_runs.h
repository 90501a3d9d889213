// Runs of the refinement engine and of the pair-distribution program from
// the main window: the control file chosen, its data file found, the program
// started with an argument vector in the control file's folder and waited
// for, and the profile file it wrote read into the next slot.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace vantor2006
