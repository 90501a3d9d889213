// Multiply Y / Shift X with its accumulated factors, and the efficiency
// correction of every profile from an efficiency file.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "efficiency.h"
#include "plot_state.h"
#include "offsets_and_scaling.h"
#include "profile_list.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

// Number of points that may be indexed in both x and y. With npoints 50, 40 x values and 45 y
// values it gives 40; a negative npoints gives 0.
int points_of(const Powder_Pattern_Type& p) {
  return std::clamp(p.npoints, 0, static_cast<int>(std::min(p.x.size(), p.y.size())));
}

// Fills every row of the column, ticked or not; the profiles themselves change only at Apply.
void put_rows(int column, float value) {
  for (int k = 1; k <= nperfiles; ++k) gk::WGridPutCellReal(grid_multiply, column, k, value);
}

// Column 3 and 4 of the ticked rows applied to their profiles.
bool apply_rows() {
  // The ticked rows are gathered before anything is changed, so with none ticked the function
  // returns false and leaves all profiles as they were.
  std::vector<int> ticked;
  for (int k = 1; k <= nperfiles; ++k) {
    int on = 0;
    gk::WGridGetCellCheckBox(grid_multiply, 2, k, on);
    if (on != 0) ticked.push_back(k);
  }
  if (ticked.empty()) return false;
  for (const int k : ticked) {
    float s = 0.0f, f = 1.0f;
    gk::WGridGetCellReal(grid_multiply, 3, k, s);
    gk::WGridGetCellReal(grid_multiply, 4, k, f);
    Offset_Profile(k, s, 0.0f);
    Scale_Profile_Y(k, f, 0.0f);
    auto& p = Profile_Pattern(k);
    // Sigma takes the square of the factor, as a variance does: with f = 3 the intensities grow 3
    // times and these values 9 times.
    for (double& v : p.sigma) v *= static_cast<double>(f) * f;
    // The totals build up over repeated Applies: a multiplier of 2 applied twice stands here as 4.
    // Both arrays are indexed by profile number from 1.
    Accumulated_Shift[static_cast<std::size_t>(k)] += s;
    Accumulated_Multiplier[static_cast<std::size_t>(k)] *= f;
  }
  return true;
}

// Writes one shift and one divisor for each profile, leaving out the unused element 0. The file
// holds divisors, so an accumulated multiplier of 4 is written as 0.25.
bool save_accumulated() {
  const auto n = static_cast<std::size_t>(nperfiles);
  std::vector<float> shifts(Accumulated_Shift.begin() + 1, Accumulated_Shift.begin() + 1 + static_cast<long>(n));
  std::vector<float> divisors(n);
  for (std::size_t k = 0; k < n; ++k) divisors[k] = 1.0f / Accumulated_Multiplier[k + 1];
  return Write_Efficiency_File(efficiency_file_name, shifts, divisors);
}

}  // namespace

// Runs its own message loop until the dialog is closed or Apply finds no ticked row. Both ways out
// set error and a message, while changes from earlier Applies stay in the profiles. The grid opens
// with the neutral shift 0 and multiplier 1, but the accumulated totals are not reset here.
void Multiply_Shift_Normalize(bool& error, std::string& message) {
  gk::WDialogLoad(dialog_multiply);
  gk::WDialogSelect(dialog_multiply);
  gk::WGridRows(grid_multiply, nperfiles);
  for (int k = 1; k <= nperfiles; ++k) {
    gk::WGridPutCellString(grid_multiply, 1, k, std::string(trimmed(Profile_Record(k).file_name)));
    gk::WGridPutCellCheckBox(grid_multiply, 2, k, 0);
    gk::WGridPutCellReal(grid_multiply, 3, k, 0.0f);
    gk::WGridPutCellReal(grid_multiply, 4, k, 1.0f);
  }
  gk::WDialogPutReal(field_set_shift, 0.0f, "(F10.4)");
  gk::WDialogPutReal(field_set_multiplier, 1.0f, "(F10.4)");
  gk::WDialogPutReal(field_normalize_to, 0.0f, "(F10.4)");
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::SemiModeless);
  error = false;
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::Expose && m.win == gk::MainWindow) {
      Plot_Repaint();
      continue;
    }
    // Closing the main window counts as the dialog's own close button, so the loop ends and the
    // dialog is unloaded.
    const bool closed = kind == gk::CloseRequest && (m.win == gk::MainWindow || m.win == dialog_multiply);
    if (!closed && (kind != gk::PushButton || m.win != dialog_multiply)) continue;
    gk::WDialogSelect(dialog_multiply);
    const int button = closed ? button_multiply_close : m.value1;
    float value = 0.0f;
    if (button == button_multiply_close) {
      error = true;
      message = "Cancelled";
      break;
    } else if (button == button_set_shift) {
      gk::WDialogGetReal(field_set_shift, value);
      put_rows(3, value);
    } else if (button == button_set_multiplier) {
      gk::WDialogGetReal(field_set_multiplier, value);
      put_rows(4, value);
    } else if (button == button_normalize) {
      gk::WDialogGetReal(field_normalize_to, value);
      // A profile whose highest intensity is 0 keeps a multiplier of 1.
      for (int k = 1; k <= nperfiles; ++k) {
        const float top = Profile_Pattern(k).y_max;
        // Only the grid is filled here: normalizing to 1000 with a highest intensity of 250 puts 4
        // in the row, which takes effect at Apply if the row is ticked.
        gk::WGridPutCellReal(grid_multiply, 4, k, top != 0.0f ? value / top : 1.0f);
      }
    } else if (button == button_multiply_all || button == button_multiply_none) {
      for (int k = 1; k <= nperfiles; ++k)
        gk::WGridPutCellCheckBox(grid_multiply, 2, k, button == button_multiply_all ? 1 : 0);
    } else if (button == button_multiply_apply) {
      if (!apply_rows()) {
        error = true;
        message = "ERROR: No profile selected to multiply";
        break;
      }
      Plot_Repaint();
    } else if (button == button_multiply_save) {
      if (!save_accumulated()) tlvr::message_boxes::show_error_box(efficiency_write_error);
    }
  }
  gk::WDialogUnload(dialog_multiply);
  gk::WindowSelect(gk::MainWindow);
}

void Apply_Efficiency(bool& error, std::string& message) {
  // Set first so that each early return needs only its message; it is cleared once the file has
  // been read.
  error = true;
  int n = 0;
  // The longest profile sets the number of points asked of the reader, since one table serves all
  // profiles.
  for (int k = 1; k <= nperfiles; ++k) n = std::max(n, points_of(Profile_Pattern(k)));
  if (nperfiles > 0 && n == 0) {
    message = "ERROR zero points in profiles!";
    return;
  }
  std::string name;
  gk::WSelectFile("Input Efficiency File |*.eff;*.xy|", gk::LoadDialog, name, "Select Eff files to open");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) {
    message = "Cancelled";
    return;
  }
  name = std::string(trimmed(name));
  Efficiency_Table table;
  if (!Read_Efficiency_File(name, n, table)) {
    message = "ERROR opening the file " + name;
    return;
  }
  error = false;
  for (int k = 1; k <= nperfiles; ++k) {
    auto& p = Profile_Pattern(k);
    for (int i = 0; i < points_of(p); ++i) {
      const auto j = static_cast<std::size_t>(i);
      // The table is matched by point index, not by x value: the first entry corrects the first
      // point of every profile, wherever that point lies.
      p.x[j] += table.shifts[j];
      p.y[j] /= table.divisors[j];
    }
  }
}

}  // namespace vantor2006
