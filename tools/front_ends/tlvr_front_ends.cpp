// The shared parts of the front ends: the replacing write, the start of the
// console program, the view of a file, and the contents of a form with the
// question before its edits are left.
#include "tlvr_front_ends.h"

#include <algorithm>  // find
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::front_ends {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;

bool write_lines_replacing(const std::string& file, const std::vector<std::string>& lines) {
  const fs::path target(file);
  // A path that ends in a separator names no file, and there is nothing to rename onto.
  if (target.filename().empty()) return false;
  // The temporary file is in the target's own directory, so the rename stays within one file
  // system, where it can replace the target in one step. For "job.fou" it is ".job.fou.saving";
  // one left from an earlier write is overwritten.
  const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".saving");
  bool written = false;
  {
    // Binary mode keeps each line end a single '\n' on Windows too.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      for (const auto& line : lines) out << line << '\n';
      // Closing writes out what is still buffered, so a full disk may show only here. The state is
      // therefore read after the close, and the file is closed before it is renamed.
      out.close();
      written = !out.fail();
    }
  }
  std::error_code ec;
  if (written) {
    fs::rename(temporary, target, ec);
    written = !ec;
  }
  // Reached when the open, the write or the rename failed. An error of the removal itself is
  // dropped, since the result is already false.
  if (!written) fs::remove(temporary, ec);
  return written;
}

void run_and_report(const std::vector<std::string>& argv, int flags) {
  const std::string program = argv.empty() ? std::string() : argv.front();
  gk::WCursorShape(gk::CursorBusy);
  gk::IOsCommand(argv, flags);
  gk::WCursorShape(gk::CursorArrow);
  // Asked after the command has run and the arrow cursor is back, so the user does not meet the
  // error box under a busy cursor. An empty text means there is nothing to report.
  const std::string failure = gk::command_failure_text(program);
  if (!failure.empty()) message_boxes::show_error_box(failure);
}

std::string Command_Waits_For_View_Text(const std::string& title) {
  return "The window \"" + title + "\" is open: close it first, then choose the command again";
}

void view_until_closed(const std::string& file, const std::string& title, int width, int height) {
  int child = 0;
  gk::WindowOpenChild(child, 0, gk::KitDefault, gk::KitDefault, width > 0 ? width : gk::KitDefault,
                      height > 0 ? height : gk::KitDefault, title);
  gk::WEditFile(file, 0);
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    // The main window takes no command while the view is open, its close
    // box no more than its Exit: the user is told so, rather than the
    // command vanishing without a word or the program ending under the view.
    if (kind == gk::MenuSelect || (kind == gk::CloseRequest && m.win != child)) {
      message_boxes::show_info_box(Command_Waits_For_View_Text(title));
      gk::WindowSelect(child);
      continue;
    }
    // A close request that gets this far is the child's own, as the main window's was answered
    // above.
    if (kind == gk::CloseRequest) break;
  }
  gk::WindowCloseChild(child);
  gk::WindowSelect(gk::MainWindow);
}

std::vector<std::string> form_contents(int dialog, const std::vector<int>& skip) {
  std::vector<std::string> contents;
  const gk::Resource_Dialog* resource = gk::find_dialog(gk::program_resources(), dialog);
  if (!resource) return contents;
  // Controls are read from the selected dialog, so the one selected before is noted here and
  // selected again at the end, if there was one.
  const int current = gk::WInfoDialog(gk::CurrentDialog);
  gk::WDialogSelect(dialog);
  for (const gk::Resource_Control& control : resource->controls) {
    if (std::find(skip.begin(), skip.end(), control.id) != skip.end()) continue;
    std::string shown;
    int value = 0;
    switch (control.kind) {
      case gk::FieldString:
      case gk::FieldInteger:
      case gk::FieldReal:
        gk::WDialogGetString(control.id, shown);
        break;
      case gk::FieldCheckBox:
        gk::WDialogGetCheckBox(control.id, value);
        shown = std::to_string(value);
        break;
      case gk::FieldRadio:
        gk::WDialogGetRadioButton(control.id, value);
        shown = std::to_string(value);
        break;
      case gk::FieldMenu:
        gk::WDialogGetMenu(control.id, value);
        shown = std::to_string(value);
        break;
      case gk::FieldGrid: {
        const int rows = gk::WInfoGrid(control.id, gk::GridRows);
        const int columns = gk::WInfoGrid(control.id, gk::GridColumns);
        // The size is part of the text, so an added or removed row counts as a change even when
        // its cells are blank. The cells follow row by row, each on its own line.
        shown = std::to_string(rows) + " x " + std::to_string(columns);
        for (int r = 1; r <= rows; ++r)
          for (int c = 1; c <= columns; ++c) {
            std::string cell;
            gk::WGridGetCellString(control.id, c, r, cell);
            shown += '\n' + cell;
          }
        break;
      }
      default:
        // Goes on to the next control and so passes over the push_back below: these kinds leave no
        // entry at all.
        continue;  // labels, buttons, pictures: nothing the user edits
    }
    contents.push_back(std::to_string(control.id) + ": " + shown);
  }
  if (current > 0) gk::WDialogSelect(current);
  return contents;
}

void grid_as_loaded(int dialog, int grid) {
  const gk::Resource_Dialog* resource = gk::find_dialog(gk::program_resources(), dialog);
  const gk::Resource_Control* control = resource ? gk::find_control(*resource, grid) : nullptr;
  if (!control) return;
  const int current = gk::WInfoDialog(gk::CurrentDialog);
  gk::WDialogSelect(dialog);
  gk::WGridRows(grid, 0);  // the rows go with their cells and labels
  // Gives the grid the number of rows in its resource again, whatever number the last job had set.
  gk::WGridRows(grid, control->rows);
  if (current > 0) gk::WDialogSelect(current);
}

bool edits_may_be_left(bool edited, const std::function<bool()>& save) {
  if (!edited) return true;
  message_boxes::ask_yes_no_cancel_box(save_changes_question, "Save");
  // Button 2 is No and button 1 is Yes. Whatever else the box reports gives false, and `save` runs
  // for Yes alone.
  if (message_boxes::last_box_button == 2) return true;
  return message_boxes::last_box_button == 1 && save();
}

Kept_Directory::Kept_Directory() { gk::IOsDirName(directory_); }

void Kept_Directory::restore() const {
  std::string now;
  gk::IOsDirName(now);
  // The directory is entered only when it differs, so restore() may be called on paths that never
  // left it.
  if (now != directory_) gk::IOsDirChange(directory_);
}

void Shown_Values::clear() { shown_.clear(); }

void Shown_Values::put_cell(int grid, int column, int row, float value, const std::string& format) {
  gk::WGridPutCellReal(grid, column, row, value, format);
  std::string text;
  // The text is read back from the control instead of being formatted here, because the later
  // comparison is with what the control shows. With four decimals 0.33333334 is shown as 0.3333;
  // while that text stands a read gives 0.33333334, and once the user types 0.3334 the read gives
  // 0.3334.
  gk::WGridGetCellString(grid, column, row, text);
  shown_[{gk::WInfoDialog(gk::CurrentDialog), grid, column, row}] = {text, {value}};
}

void Shown_Values::put_real(int field, float value, const std::string& format) {
  gk::WDialogPutReal(field, value, format);
  std::string text;
  gk::WDialogGetString(field, text);
  // A field has no column or row and uses 0 and 0. Putting a new value replaces the entry kept
  // before.
  shown_[{gk::WInfoDialog(gk::CurrentDialog), field, 0, 0}] = {text, {value}};
}

void Shown_Values::put_numbers(int field, const std::string& text, const std::vector<float>& values) {
  gk::WDialogPutString(field, text);
  std::string shown;
  gk::WDialogGetString(field, shown);
  shown_[{gk::WInfoDialog(gk::CurrentDialog), field, 0, 0}] = {shown, values};
}

bool Shown_Values::kept(const std::tuple<int, int, int, int>& key, const std::string& text,
                        std::vector<float>& values) const {
  const auto shown = shown_.find(key);
  // The comparison is of the exact text: a number retyped in another form, such as 0.50 for 0.5,
  // counts as typed. A control that was given no value is not found and is read from its text too.
  if (shown == shown_.end() || shown->second.text != text) return false;
  values = shown->second.values;
  return true;
}

bool Shown_Values::get_cell(int grid, int column, int row, float& value) const {
  std::string text;
  gk::WGridGetCellString(grid, column, row, text);
  // The text is read as a number first even when the kept value will replace it: this sets the
  // kit's error status and leaves the typed number in `value` when the function returns false.
  gk::WGridGetCellReal(grid, column, row, value);
  std::vector<float> values;
  if (!kept({gk::WInfoDialog(gk::CurrentDialog), grid, column, row}, text, values) || values.size() != 1) return false;
  value = values[0];
  return true;
}

bool Shown_Values::get_real(int field, float& value) const {
  std::string text;
  gk::WDialogGetString(field, text);
  gk::WDialogGetReal(field, value);
  std::vector<float> values;
  // An entry made by put_numbers can hold several values or none, which is no single real, so the
  // number read from the text stands.
  if (!kept({gk::WInfoDialog(gk::CurrentDialog), field, 0, 0}, text, values) || values.size() != 1) return false;
  value = values[0];
  return true;
}

bool Shown_Values::get_numbers(int field, const std::string& text, std::vector<float>& values) const {
  // The caller passes the text it has read. On false it must take the numbers from that text
  // itself.
  return kept({gk::WInfoDialog(gk::CurrentDialog), field, 0, 0}, text, values);
}

}  // namespace tlvr::front_ends
