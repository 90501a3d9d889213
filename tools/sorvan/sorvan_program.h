// sorvan's program: the dialog "Sorvan Program" filled from the control file,
// Browse inspecting a reflection file, Run starting a selection, Exit.
#pragma once

#include <string>
#include <vector>

#include "sorvan.h"
#include "tlvr_gui_kit.h"

namespace sorvan {

using tlvr::sorvan::Selection_Conditions;

inline constexpr int dialog_sorvan = 102;
inline constexpr int field_hkl_file = 1002;
inline constexpr int button_browse = 1003;
inline constexpr int field_system = 1005;
inline constexpr int field_centred = 1006;
inline constexpr int field_code = 1008;
inline constexpr int label_max_angle = 1009;
inline constexpr int field_max_angle = 1010;
inline constexpr int label_fwhm = 1011;
inline constexpr int field_threshold = 1012;
inline constexpr int field_fwhm = 1015;
inline constexpr int field_title = 1018;
inline constexpr int field_cell = 1020;
inline constexpr int field_wavelength = 1022;
inline constexpr int field_format = 1024;
inline constexpr int label_n_sigma = 1026;
inline constexpr int field_n_sigma = 1027;
inline constexpr int button_run = 1028;
inline constexpr int button_exit = 1029;
inline constexpr int command_help = 9;

// Program-wide state.
struct Sorvan_State {
  Selection_Conditions cond;
  std::string op_system = "UNIX";
  char separator = '/';
  std::string suite_directory;    // PRADEX
  std::string current_directory;  // with a trailing separator
  std::string control_file;
  bool run_error = false;
  bool info_used = false;  // a run has written to the information window
  int exit_status = 0;     // non-zero when a stop ended the program
};
inline Sorvan_State state;

// Defaults of the program's start.
void Reset_Sorvan_State();

// Takes the control file from the arguments (changing into its directory),
// reads it and shows the dialog filled. False when the program ends at once
// (a control-file error, shown in its box).
bool Sorvan_Open(const std::vector<std::string>& arguments);

// Serves one message; false when the program ends.
bool Sorvan_Dispatch(int kind, const tlvr::gui_kit::Win_Message& message);

void Fill_Sorvan_Dialog();
// False when the dialog's input is refused (its box shown).
bool Read_Sorvan_Dialog();
void Browse_Reflection_File();
// Run: reads the dialog and selects; false when a stop ends the program.
bool Run_Selection();

// The whole program; its exit status.
int Sorvan_Main(const std::vector<std::string>& arguments);

}  // namespace sorvan
