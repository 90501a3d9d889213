// symmetry_calculator's window: the form, its buttons and radio buttons.
#include "symmetry_calculator_program.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "tlvr_message_boxes.h"

namespace symmetry_calculator {

namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
namespace sc = tlvr::symmetry_calculator;

namespace {

// The rows the operator grid always shows.
constexpr int min_grid_rows = 6;

// Selects the form before reading, because the field calls name only a field and act on the dialog
// selected at the time.
std::string field_string(int field) {
  std::string text;
  gk::WDialogSelect(dialog_calculator);
  gk::WDialogGetString(field, text);
  return text;
}

// A text of blanks only becomes empty, so a field shows nothing instead of a run of blanks.
std::string trim_right(const std::string& s) {
  const auto b = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(0, b + 1);
}

// A message of kind none shows nothing, so callers can pass on every result without testing it
// first.
void show(const sc::Box_Message& box) {
  if (box.kind == sc::Box_Message::Kind::info) mb::show_info_box(box.text);
  else if (box.kind == sc::Box_Message::Kind::error) mb::show_error_box(box.text);
}

// Replaces the whole report area; an empty list clears it.
void put_report(const std::vector<std::string>& lines) {
  gk::WDialogSelect(dialog_calculator);
  gk::WDialogPutString(field_report, sc::join_lines(lines, line_end));
}

// After a build: the setting step, then the display.
void setting_step_and_display() {
  std::string setting = field_string(field_setting);
  // Kept for comparison because apply_setting may change the text, by cutting it or by filling a
  // blank field. The field is rewritten only then, and keeps the user's own spacing otherwise.
  const std::string before = setting;
  const sc::Box_Message box = sc::apply_setting(setting, state.group);
  if (setting != before) gk::WDialogPutString(field_setting, setting);
  // A refused setting is reported but does not stop the display: the group is then still the one
  // just built, and the form shows that.
  show(box);
  Show_Group_Setting();
}

// When nothing was built, the group and the displayed fields stay as they were, and the setting
// field is not even read.
void go() {
  bool built = false;
  const sc::Box_Message box = sc::build_from_symbol(field_string(field_symbol), state.group, built);
  show(box);
  if (built) setting_step_and_display();
}

// Follows the same path as the symbol button after the build, so the setting field applies to
// groups from generators too.
void from_generators() {
  bool built = false;
  const sc::Box_Message box = sc::build_from_generators(field_string(field_generators), state.group, built);
  show(box);
  if (built) setting_step_and_display();
}

// Takes the operator count from the radio buttons, so the report covers the same operators as the
// grid, and echoes the lines to standard output.
void operator_symbols() {
  const std::vector<std::string> lines =
      sc::operator_symbol_lines(state.group, sc::selection_count(state.group, Radio_Position()));
  put_report(lines);
  for (const auto& line : lines) std::cout << line << '\n';
  std::cout.flush();
}

void atom_orbit() {
  std::vector<std::string> lines;
  const sc::Box_Message box = sc::atom_orbit_lines(state.group, field_string(field_coordinates), lines);
  if (box) {
    show(box);
    return;
  }
  put_report(lines);
  // Index 3 is the first position line; the two heading lines and the empty line after them go to
  // the report area only.
  for (std::size_t i = 3; i < lines.size(); ++i) std::cout << lines[i] << '\n';
  std::cout.flush();
}

void cell_metrics() {
  std::vector<std::string> lines;
  bool done = false;
  sc::Box_Message setting_box;
  std::string setting = field_string(field_setting);
  const std::string before = setting;
  const sc::Box_Message box = sc::cell_metrics_lines(field_string(field_cell_axes), field_string(field_cell_angles),
                                                     setting, state.cell, lines, done, setting_box);
  // A bad cell ends here with the old report still standing.
  if (box) {
    show(box);
    return;
  }
  // A blank lengths or angles field comes back without a box; the form is then left untouched, and
  // a blank setting is not filled in either.
  if (!done) return;
  if (setting != before) gk::WDialogPutString(field_setting, setting);
  // Shown ahead of the report, which in that case describes the cell in the axes the user typed.
  show(setting_box);
  put_report(lines);
}

}  // namespace

int Radio_Position() {
  // Starts at 0, which matches neither button below, so the full list is the answer whenever no
  // other choice is reported.
  int selected = 0;
  gk::WDialogSelect(dialog_calculator);
  gk::WDialogGetRadioButton(radio_full, selected);
  if (selected == radio_reduced) return 2;
  if (selected == radio_no_centring) return 3;
  return 1;
}

// Redraws from the state alone and builds nothing, so it serves both after a build and when the
// radio selection changes. It also replaces any report on show with the setting lines.
void Show_Group_Setting() {
  const auto& g = state.group;
  gk::WDialogSelect(dialog_calculator);
  gk::WDialogPutInteger(field_number, g.Spg_Number);
  gk::WDialogPutString(field_hm_symbol, trim_right(g.HM_Symbol));
  // As the symbol field reads it back.
  gk::WDialogPutString(field_hall_symbol, trim_right(tlvr::crystallographic_symmetry::unambiguous_hall_symbol(g.Hall_Symbol)));
  gk::WDialogPutString(field_general_symbol, trim_right(g.Gen_Symbols));
  gk::WDialogPutString(field_system, trim_right(g.Cryst_System));
  gk::WDialogPutString(field_laue, trim_right(g.Laue_Class));
  gk::WDialogPutString(field_point_group, trim_right(g.Point_Group));
  // The letter is a single character; trimming turns a blank one into an empty field.
  gk::WDialogPutString(field_lattice, trim_right(std::string(1, g.Latt_Letter)));
  gk::WDialogPutInteger(field_n_reduced, g.Num_Reduced);
  gk::WDialogPutInteger(field_multiplicity, g.Multiplicity);
  gk::WDialogPutString(field_centro, trim_right(g.Centro_Text));

  const int count = sc::selection_count(g, Radio_Position());
  // With 4 operators the grid keeps 6 rows and the second loop empties rows 5 and 6; with 8 it
  // grows to 8 rows and that loop does not run.
  gk::WGridRows(grid_operators, std::max(min_grid_rows, count));
  std::string label;
  for (int row = 1; row <= count; ++row) {
    gk::IntegerToString(row, label, "(I3)");
    gk::WGridLabelRow(grid_operators, row, label);
    gk::WGridStateCell(grid_operators, 1, row, gk::FieldEnabled);
    gk::WGridPutCellString(grid_operators, 1, row, trim_right(g.SymopSymb[static_cast<std::size_t>(row - 1)]));
  }
  // Rows beyond the count may still hold operators of a larger group or selection, so label and
  // text are cleared before the cell is closed to input.
  for (int row = count + 1; row <= min_grid_rows; ++row) {
    gk::WGridLabelRow(grid_operators, row, "");
    gk::WGridPutCellString(grid_operators, 1, row, "");
    gk::WGridStateCell(grid_operators, 1, row, gk::FieldReadOnly);
  }
  std::vector<std::string> lines = sc::setting_lines(g);
  // Every line of this area ends with a line end, the last one too.
  gk::WDialogPutString(field_report, sc::join_lines(lines, line_end) + line_end);
}

void Calculator_Open() {
  // Opening starts from an empty group and cell, so nothing of an earlier run of the form remains.
  state = Calculator_State{};
  gk::WDialogLoad(dialog_calculator);
  // Shown modeless, so the call returns and the fields below can be filled; messages are then
  // served by the loop of Symmetry_Calculator_Main.
  gk::WDialogShow(-1, -1, button_go, gk::Modeless);
  gk::WDialogPutString(field_setting, initial_setting);
  gk::WDialogPutString(field_coordinates, initial_coordinates);
  for (int f : {field_number, field_n_reduced, field_multiplicity}) {
    gk::WDialogPutInteger(f, 0);
    gk::WDialogFieldState(f, gk::FieldReadOnly);
  }
  for (int f : {field_hm_symbol, field_hall_symbol, field_general_symbol, field_system, field_laue, field_point_group,
                field_lattice, field_centro, field_report})
    gk::WDialogFieldState(f, gk::FieldReadOnly);
  gk::WGridRows(grid_operators, min_grid_rows);
  for (int row = 1; row <= min_grid_rows; ++row) gk::WGridStateCell(grid_operators, 1, row, gk::FieldReadOnly);
  // The radio buttons act through FieldChanged messages, so without this the grid would not follow
  // a change of selection.
  gk::WMessageEnable(gk::FieldChanged, 1);
}

// The return value steers the main loop: only the close box and a close request give false, while
// unknown buttons and other messages are passed over.
bool Calculator_Dispatch(int kind, const gk::Win_Message& message) {
  if (kind == gk::PushButton) {
    switch (message.value1) {
      case button_go: go(); break;
      case button_generators: from_generators(); break;
      case button_symbols: operator_symbols(); break;
      case button_wyckoff: put_report(sc::special_wyckoff_lines(state.group)); break;
      case button_extinctions: {
        std::vector<std::string> lines = sc::extinction_lines(state.group);
        gk::WDialogSelect(dialog_calculator);
        // A group without conditions clears the area; otherwise the last line gets a line end too,
        // which put_report would not add.
        gk::WDialogPutString(field_report, lines.empty() ? std::string() : sc::join_lines(lines, line_end) + line_end);
        break;
      }
      case button_orbit: atom_orbit(); break;
      case button_metrics: cell_metrics(); break;
      case gk::IdCancel: return false;  // the form's close box
      default: break;
    }
    return true;
  }
  // Reacts only when both values name the same radio button; a message with two different fields
  // falls through and redraws nothing.
  if (kind == gk::FieldChanged && message.value1 == message.value2 &&
      (message.value1 == radio_full || message.value1 == radio_reduced || message.value1 == radio_no_centring)) {
    Show_Group_Setting();
    return true;
  }
  return kind != gk::CloseRequest;
}

// Expects the window library to be initialised already, which main does before the call and undoes
// after it. The window is closed only once the loop has ended.
int Symmetry_Calculator_Main() {
  Calculator_Open();
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (!Calculator_Dispatch(kind, message)) break;
  }
  gk::WindowClose();
  return 0;
}

}  // namespace symmetry_calculator
