// symmetry_calculator's window: the form "Symmetry Calculator" in which the
// user names a group, a setting and a cell, and the buttons that build the
// group and fill the report area.
#pragma once

#include <string>

#include "symmetry_calculator.h"
#include "tlvr_gui_kit.h"

namespace symmetry_calculator {

inline constexpr int dialog_calculator = 102;
inline constexpr int field_symbol = 1008;
inline constexpr int button_go = 1009;
inline constexpr int field_setting = 1043;
inline constexpr int field_generators = 1037;
inline constexpr int button_generators = 1004;
inline constexpr int field_number = 1023;
inline constexpr int field_hm_symbol = 1026;
inline constexpr int field_hall_symbol = 1027;
inline constexpr int field_general_symbol = 1044;
inline constexpr int field_system = 1005;
inline constexpr int field_laue = 1029;
inline constexpr int field_point_group = 1030;
inline constexpr int field_lattice = 1031;
inline constexpr int field_n_reduced = 1024;
inline constexpr int field_multiplicity = 1025;
inline constexpr int field_centro = 1028;
inline constexpr int grid_operators = 1034;
inline constexpr int radio_full = 1032;
inline constexpr int radio_reduced = 1046;
inline constexpr int radio_no_centring = 1047;
inline constexpr int field_cell_axes = 1045;
inline constexpr int field_cell_angles = 1048;
inline constexpr int button_metrics = 1051;
inline constexpr int button_symbols = 1006;
inline constexpr int button_wyckoff = 1002;
inline constexpr int button_extinctions = 1039;
inline constexpr int button_orbit = 1040;
inline constexpr int field_coordinates = 1042;
inline constexpr int field_report = 1036;

// The texts the fields start with.
inline constexpr const char* initial_setting = "a,b,c ;  0,0,0";
inline constexpr const char* initial_coordinates = "Enter coordinates in this field";

// The line end of the report area's text control.
inline constexpr const char* line_end = "\n";

// Program-wide state: the current group (empty before the first build) and
// the current cell.
struct Calculator_State {
  tlvr::symmetry_calculator::Group_Symmetry_Type group;
  tlvr::symmetry_calculator::Cell_Type cell;
};
inline Calculator_State state;

// Opens the form with its fields at their start values.
void Calculator_Open();

// Serves one message; false when the program ends.
bool Calculator_Dispatch(int kind, const tlvr::gui_kit::Win_Message& message);

// The group's fields, the operator grid of the radio selection and the
// setting lines of the report area.
void Show_Group_Setting();

// The radio position selected: 1 "Full List", 2 "Reduced set", 3 "No centring".
int Radio_Position();

// The whole program; its exit status.
int Symmetry_Calculator_Main();

}  // namespace symmetry_calculator
