// What a window and its dialogs show, as lines a test compares: every
// control of a dialog (its text, its tick or choice, its state; a grid's
// size, row labels, cells and cell states), and a window's title, status
// bar, toolbars and menu commands. Two states of a program that show the
// same lines look the same to the user; the lines that differ name the
// control. For the tests of the windowed programs (they link the driver).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"

namespace tlvr::gui_kit::driver {

// Every control of a loaded dialog as the user sees it, one line each,
// headed by its id (the controls in `skip` and labels of the number 0
// aside): what it shows (a field
// its text, a check box or radio button its tick, a drop-down list its
// entry, a trackbar its value), and its state; a grid its size, then each
// row's label and each cell's text and state. A dialog not loaded is one
// line that says so; the first line says whether the dialog is shown.
inline std::vector<std::string> dialog_view(int dialog, const std::vector<int>& skip = {}) {
  std::vector<std::string> view;
  const Resource_Dialog* resource = find_dialog(program_resources(), dialog);
  if (!resource) return {"dialog " + std::to_string(dialog) + ": not in the resources"};
  const bool loaded = std::any_of(resource->controls.begin(), resource->controls.end(),
                                  [dialog](const Resource_Control& c) { return field_state(dialog, c.id) != -1; });
  if (!loaded) return {"dialog " + std::to_string(dialog) + ": not loaded"};
  view.push_back("dialog " + std::to_string(dialog) + (dialog_shown(dialog) ? ": shown" : ": hidden"));
  const int current = WInfoDialog(CurrentDialog);
  WDialogSelect(dialog);
  for (const Resource_Control& control : resource->controls) {
    // Labels of the number 0 are fixed texts no program changes.
    if (control.id == 0 || std::find(skip.begin(), skip.end(), control.id) != skip.end()) continue;
    const std::string head = std::to_string(control.id) + " ";
    const std::string state = " [state " + std::to_string(field_state(dialog, control.id)) + "]";
    int value = 0;
    switch (control.kind) {
      case FieldCheckBox:
        WDialogGetCheckBox(control.id, value);
        view.push_back(head + "ticked " + std::to_string(value) + state);
        break;
      case FieldRadio:
        WDialogGetRadioButton(control.id, value);
        view.push_back(head + "chosen " + std::to_string(value == control.id ? 1 : 0) + state);
        break;
      case FieldMenu: {
        std::string text;
        WDialogGetMenu(control.id, value, text);
        view.push_back(head + "entry " + std::to_string(value) + " '" + text + "'" + state);
        break;
      }
      case FieldTrackbar:
        WDialogGetTrackbar(control.id, value);
        view.push_back(head + "at " + std::to_string(value) + state);
        break;
      case FieldGrid: {
        const std::array<int, 2> size = grid_size(dialog, control.id);
        view.push_back(head + "grid " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + state);
        for (int row = 1; row <= size[0]; ++row) {
          std::string line = head + "row " + std::to_string(row) + " '" + grid_row_label(dialog, control.id, row) + "'";
          for (int column = 1; column <= size[1]; ++column)
            line += " | '" + grid_cell_text(dialog, control.id, column, row) + "' [state " +
                    std::to_string(grid_cell_state(dialog, control.id, column, row)) + "]";
          view.push_back(line);
        }
        break;
      }
      default:
        view.push_back(head + "'" + field_text(dialog, control.id) + "'" + state);
        break;
    }
  }
  if (current > 0) WDialogSelect(current);
  return view;
}

// A window as the user sees it around its dialogs: its title, the parts of
// its status bar from 1 to `status_parts`, the buttons of its toolbar slots
// 1 to 3 and of the toolbar of its drawing pane (shown, enabled, ticked),
// and of each command listed whether it is enabled and ticked in the menu.
inline std::vector<std::string> window_view(int window, int status_parts, const std::vector<int>& commands) {
  std::vector<std::string> view;
  if (!window_open(window)) return {"window " + std::to_string(window) + ": not open"};
  view.push_back("title '" + window_title(window) + "'");
  for (int part = 1; part <= status_parts; ++part)
    view.push_back("status " + std::to_string(part) + " '" + status_text(part, window) + "'");
  for (const int slot : {1, 2, 3, ToolbarDrawingPane})
    for (const Button_State& b : toolbar_buttons(window, slot))
      if (b.command != 0)
        view.push_back("toolbar " + std::to_string(slot) + " " + std::to_string(b.command) + " shown " +
                       std::to_string(b.shown) + " enabled " + std::to_string(b.enabled) + " ticked " +
                       std::to_string(b.checked));
  for (const int command : commands)
    view.push_back("menu " + std::to_string(command) + " enabled " + std::to_string(menu_state(command, ItemEnabled)) +
                   " ticked " + std::to_string(menu_state(command, ItemChecked)));
  return view;
}

// The lines of `got` that are not the lines of `expected` at their place,
// each shown beside the line expected there; empty when the two are equal.
inline std::vector<std::string> view_differences(const std::vector<std::string>& got,
                                                 const std::vector<std::string>& expected) {
  std::vector<std::string> differences;
  const std::size_t n = std::max(got.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string g = i < got.size() ? got[i] : "(none)";
    const std::string e = i < expected.size() ? expected[i] : "(none)";
    if (g != e) differences.push_back(g + "  <- expected: " + e);
  }
  return differences;
}

}  // namespace tlvr::gui_kit::driver
