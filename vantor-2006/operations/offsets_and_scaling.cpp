// The offset, scaling, shift and normalisation dialogs and the changes they
// make to the loaded profiles in memory.
#include "offsets_and_scaling.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "plot_state.h"
#include "profile_list.h"
#include "vantor2006_operations.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
using tlvr::text::trimmed;

// Profiles of these two kinds cannot be ticked: their check box is disabled, and the button that
// ticks all rows passes over them.
bool locked(int slot) {
  const std::string kind(trimmed(Profile_Record(slot).kind));
  return kind == "PRF" || kind == "MONO";
}

std::string row_number(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", i);
  return text;
}

// The number of points that can be indexed in both x and y, never negative. With npoints = 100, 90
// x values and 95 y values it is 90, so loops up to it stay inside both vectors.
int points(const Powder_Pattern_Type& p) {
  return std::max(0, std::min(p.npoints, static_cast<int>(std::min(p.x.size(), p.y.size()))));
}

// The y limits from the values (no points: the largest float and its
// negative).
void y_limits(Powder_Pattern_Type& p) {
  const int n = points(p);
  p.y_min = std::numeric_limits<float>::max();
  p.y_max = -std::numeric_limits<float>::max();
  for (int i = 0; i < n; ++i) {
    p.y_min = std::min(p.y_min, static_cast<float>(p.y[static_cast<std::size_t>(i)]));
    p.y_max = std::max(p.y_max, static_cast<float>(p.y[static_cast<std::size_t>(i)]));
  }
}

// Searches all points, so the order of the x values does not matter. Without points the minimum
// ends up above the maximum.
void x_limits(Powder_Pattern_Type& p) {
  const int n = points(p);
  p.x_min = std::numeric_limits<float>::max();
  p.x_max = -std::numeric_limits<float>::max();
  for (int i = 0; i < n; ++i) {
    p.x_min = std::min(p.x_min, static_cast<float>(p.x[static_cast<std::size_t>(i)]));
    p.x_max = std::max(p.x_max, static_cast<float>(p.x[static_cast<std::size_t>(i)]));
  }
}

// One of the three selection dialogs: its grid, its manual check box and
// the value fields that check box disables.
struct Selection_Dialog {
  int dialog, grid, manual_box;
  std::vector<int> fields;
  // The message given back when OK is pressed without a tick.
  const char* nothing_ticked;
};

// The values are typed only when the change is applied from the dialog; in manual mode the fields
// are greyed.
void set_fields(const Selection_Dialog& d, bool manual) {
  for (const int f : d.fields) gk::WDialogFieldState(f, manual ? gk::FieldDisabled : gk::FieldEnabled);
}

// Runs the dialog; `apply` is called with the ticked slots when OK is
// pressed with the manual box clear, and returns false with a message to
// refuse. The dialog is unloaded on every path.
template <typename Before, typename Apply>
void run_selection(const Selection_Dialog& d, bool& manual, std::vector<int>& selection, bool& error,
                   std::string& message, Before before, Apply apply) {
  // Matches the check box, which is set to 1 below. Both have to start alike, because `manual` is
  // read again only when a field changes.
  manual = true;
  error = true;
  message.clear();
  gk::WDialogLoad(d.dialog);
  gk::WDialogSelect(d.dialog);
  gk::WGridRows(d.grid, nperfiles);
  for (int k = 1; k <= nperfiles; ++k) {
    gk::WGridLabelRow(d.grid, k, row_number(k));
    gk::WGridPutCellString(d.grid, 1, k, std::string(trimmed(Profile_Record(k).file_name)));
    gk::WGridPutCellString(d.grid, 2, k, std::string(trimmed(Profile_Record(k).kind)));
    gk::WGridPutCellCheckBox(d.grid, 3, k, 0);
    if (locked(k)) gk::WGridStateCell(d.grid, 3, k, gk::FieldDisabled);
  }
  gk::WDialogPutCheckBox(d.manual_box, 1);
  // The caller's presets go in after the dialog is loaded and before it is shown.
  before();
  set_fields(d, true);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // The loop needs these messages to follow the manual box; they are switched off again once it
  // ends.
  gk::WMessageEnable(gk::FieldChanged, 1);
  for (bool open = true; open;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    // The loop takes the messages itself, so it also has to answer the redraw requests that arrive
    // while the dialog is open.
    if (kind == gk::Expose) {
      Plot_Refresh_Markers();
      continue;
    }
    if (kind == gk::CloseRequest && (m.win == gk::MainWindow || m.win == d.dialog)) {
      message = "Cancelled";
      break;
    }
    // Messages of other windows are dropped, so the rest of the loop deals with this dialog alone.
    if (m.win != d.dialog) continue;
    gk::WDialogSelect(d.dialog);
    // Every field change reads the manual box again, whichever field it came from; that is
    // harmless when the box itself did not change.
    if (kind == gk::FieldChanged) {
      int ticked = 0;
      gk::WDialogGetCheckBox(d.manual_box, ticked);
      manual = ticked != 0;
      set_fields(d, manual);
      continue;
    }
    if (kind != gk::PushButton) continue;
    switch (m.value1) {
      case button_select_all_profiles:
      case button_deselect_all_profiles:
        // Ticking passes over the locked rows, while unticking clears every row.
        for (int k = 1; k <= nperfiles; ++k)
          if (m.value1 == button_deselect_all_profiles || !locked(k))
            gk::WGridPutCellCheckBox(d.grid, 3, k, m.value1 == button_select_all_profiles ? 1 : 0);
        break;
      case gk::IdCancel:
        message = "Cancelled";
        open = false;
        break;
      case gk::IdOk: {
        int count = 0;
        // One entry per profile, 1 for ticked and 0 for not, with slot k at index k - 1. The list
        // is written only on OK, so after a cancel the caller's earlier content is still there.
        selection.assign(static_cast<std::size_t>(std::max(0, nperfiles)), 0);
        for (int k = 1; k <= nperfiles; ++k) {
          int tick = 0;
          gk::WGridGetCellCheckBox(d.grid, 3, k, tick);
          selection[static_cast<std::size_t>(k - 1)] = tick != 0 ? 1 : 0;
          if (tick != 0) ++count;
        }
        // Set before the checks: OK closes the dialog even when the request is then refused.
        open = false;
        if (count == 0) {
          message = d.nothing_ticked;
          break;
        }
        // In manual mode `apply` is not called and the selection alone is the result. When `apply`
        // returns false, error stays true and the message it wrote reaches the caller.
        if (manual || apply(selection, message)) error = false;
        break;
      }
      default:
        break;
    }
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(d.dialog);
  gk::WindowSelect(gk::MainWindow);
}

// The map that fixes r and carries p to n: v * t + o. Refused when p is r.
bool linear_map(float r, float p, float n, float& t, float& o, std::string& message) {
  // The test is exact because p - r is the divisor below.
  if (p == r) {
    message = "Present value equal to the reference value: scaling impossible";
    return false;
  }
  // With r = 10, p = 20 and n = 30, t is 2 and o is 10 * (20 - 30) / 10 = -10: 10 maps to 10 and
  // 20 maps to 30. With n equal to p the map is the identity.
  t = (n - r) / (p - r);
  o = r * (p - n) / (p - r);
  return true;
}

template <typename Change>
void each_selected(const std::vector<int>& selection, Change change) {
  // Stops at the shorter of the profile list and the selection, so neither is read past its end.
  for (int k = 1; k <= std::min(nperfiles, static_cast<int>(selection.size())); ++k)
    if (selection[static_cast<std::size_t>(k - 1)] == 1) change(k);
}

// One body for both axes: x_axis picks the dialog, the grid, the fields, the message and the
// function that changes the profile.
void scaling(bool x_axis, bool& manual, std::vector<int>& selection, bool& error, std::string& message) {
  const int reference = x_axis ? field_x_reference : field_y_reference;
  const int present = x_axis ? field_x_present : field_y_present;
  const int wanted = x_axis ? field_x_new : field_y_new;
  const Selection_Dialog d{x_axis ? dialog_scaling_x : dialog_scaling_y, x_axis ? grid_scaling_x : grid_scaling_y,
                           x_axis ? check_scaling_x_manual : check_scaling_y_manual,
                           {reference, present, wanted},
                           x_axis ? "No files have been selected for scaling X. Operation cancelled"
                                  : "No files have been selected for scaling Y. Operation cancelled"};
  run_selection(
      d, manual, selection, error, message,
      [&] {
        // Presets of zero make the present value equal to the reference, so an OK without typing
        // is refused by linear_map.
        for (const int f : d.fields) gk::WDialogPutReal(f, 0.0f, "(F12.1)");
      },
      [&](const std::vector<int>& chosen, std::string& why) {
        float r = 0, p = 0, n = 0, t = 1, o = 0;
        gk::WDialogGetReal(reference, r);
        gk::WDialogGetReal(present, p);
        gk::WDialogGetReal(wanted, n);
        // Refusing before the first profile is touched means that either all ticked profiles are
        // scaled or none is.
        if (!linear_map(r, p, n, t, o, why)) return false;
        each_selected(chosen, [&](int k) { x_axis ? Scale_Profile_X(k, t, o) : Scale_Profile_Y(k, t, o); });
        return true;
      });
}

}  // namespace

void Offset_Profile(int slot, float dx, float dy) {
  auto& p = Profile_Pattern(slot);
  const int n = points(p);
  // The offsets as typed, applied to the points in double precision.
  const double x_offset = fio::written_value(dx), y_offset = fio::written_value(dy);
  for (int i = 0; i < n; ++i) {
    p.x[static_cast<std::size_t>(i)] += x_offset;
    p.y[static_cast<std::size_t>(i)] += y_offset;
  }
  // A constant offset moves the limits by the same amount, so no search over the points is needed.
  p.x_min += dx;
  p.x_max += dx;
  p.y_min += dy;
  p.y_max += dy;
  auto& r = Profile_Record(slot);
  // The regions are limits in x, so they follow dx to stay over the same points; dy does not
  // concern them.
  for (int k = 0; k < std::min(r.nexcl, max_excluded_regions); ++k) {
    r.excl_min[static_cast<std::size_t>(k)] += dx;
    r.excl_max[static_cast<std::size_t>(k)] += dx;
  }
}

void Scale_Profile_X(int slot, float t, float o) {
  auto& p = Profile_Pattern(slot);
  // The points are mapped with double precision values of t and o, while the limits below use the
  // floats themselves.
  const double factor = fio::written_value(t), offset = fio::written_value(o);
  for (int i = 0; i < points(p); ++i)
    p.x[static_cast<std::size_t>(i)] = p.x[static_cast<std::size_t>(i)] * factor + offset;
  p.x_min = p.x_min * t + o;
  p.x_max = p.x_max * t + o;
  auto& r = Profile_Record(slot);
  for (int k = 0; k < std::min(r.nexcl, max_excluded_regions); ++k) {
    auto& lo = r.excl_min[static_cast<std::size_t>(k)];
    auto& hi = r.excl_max[static_cast<std::size_t>(k)];
    lo = lo * t + o;
    hi = hi * t + o;
  }
}

// The excluded regions are left alone here, as they are limits in x.
void Scale_Profile_Y(int slot, float t, float o) {
  auto& p = Profile_Pattern(slot);
  const double factor = fio::written_value(t), offset = fio::written_value(o);
  for (int i = 0; i < points(p); ++i)
    p.y[static_cast<std::size_t>(i)] = p.y[static_cast<std::size_t>(i)] * factor + offset;
  p.y_min = p.y_min * t + o;
  p.y_max = p.y_max * t + o;
}

void OffsetAlign_Profiles(bool& manual, std::vector<int>& selection, bool& error, std::string& message) {
  const Selection_Dialog d{dialog_offset, grid_offset, check_offset_manual, {field_offset_x, field_offset_y},
                           "No files have been selected for offset/align. Operation cancelled"};
  run_selection(
      d, manual, selection, error, message,
      [] {
        gk::WDialogPutReal(field_offset_x, 0.0f);
        gk::WDialogPutReal(field_offset_y, 0.0f);
      },
      [](const std::vector<int>& chosen, std::string&) {
        float dx = 0, dy = 0;
        gk::WDialogGetReal(field_offset_x, dx);
        gk::WDialogGetReal(field_offset_y, dy);
        // Zero is a valid offset, so nothing is refused here: with the presets untouched the
        // profiles stay where they are.
        each_selected(chosen, [&](int k) { Offset_Profile(k, dx, dy); });
        return true;
      });
}

void ScalingX_Profiles(bool& manual, std::vector<int>& selection, bool& error, std::string& message) {
  scaling(true, manual, selection, error, message);
}

void ScalingY_Profiles(bool& manual, std::vector<int>& selection, bool& error, std::string& message) {
  scaling(false, manual, selection, error, message);
}

void Shift_Profiles(bool& error, std::string& message) {
  error = true;
  message.clear();
  // Checked before the dialog is loaded, so a refusal leaves nothing to unload.
  if (Plot_State.PrfLoaded) {
    message = "Profile PRF in memory. Operation not permitted";
    return;
  }
  auto& s = Plot_State;
  gk::WDialogLoad(dialog_shift);
  gk::WDialogSelect(dialog_shift);
  // The present steps fill both the editable fields and the read-only ones, which keep the old
  // values in view while new ones are typed.
  gk::WDialogPutReal(field_shift_x, s.shift_x);
  gk::WDialogPutReal(field_shift_y, s.shift_y);
  gk::WDialogPutReal(field_last_shift_x, s.shift_x);
  gk::WDialogPutReal(field_last_shift_y, s.shift_y);
  gk::WDialogFieldState(field_last_shift_x, gk::FieldReadOnly);
  gk::WDialogFieldState(field_last_shift_y, gk::FieldReadOnly);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  gk::WDialogSelect(dialog_shift);
  const bool ok = gk::WInfoDialog(gk::ExitButton) == gk::IdOk;
  // The fields are read before the dialog is unloaded, even if it was cancelled; the values are
  // then simply not used.
  float sx = s.shift_x, sy = s.shift_y;
  gk::WDialogGetReal(field_shift_x, sx);
  gk::WDialogGetReal(field_shift_y, sy);
  gk::WDialogUnload(dialog_shift);
  gk::WindowSelect(gk::MainWindow);
  if (!ok) {
    message = "Cancelled";
    return;
  }
  for (int k = 1; k <= nperfiles; ++k) {
    const float step = static_cast<float>(k - 1);
    // Only the change of the step is applied. Going from a step of 5 to 8 moves profile 3 by 2 *
    // (8 - 5) = 6, which brings its total from 10 to 16. Profile 1 never moves, and a new step of
    // 0 takes the earlier staggering back.
    Offset_Profile(k, step * (sx - s.shift_x), step * (sy - s.shift_y));
    // The limits are searched anew from the moved points, replacing those Offset_Profile has just
    // shifted.
    x_limits(Profile_Pattern(k));
    y_limits(Profile_Pattern(k));
  }
  // Stored after the loop, because the loop needs the old steps for the difference; the next call
  // measures from these.
  s.shift_x = sx;
  s.shift_y = sy;
  error = false;
}

void Normalize_Monitor(bool& error, std::string& message) {
  error = true;
  message.clear();
  if (Plot_State.PrfLoaded) {
    message = "Profile PRF in memory. Operation not permitted";
    return;
  }
  if (!Uniform_Profiles) {
    message = "Normalization impossible: non-uniform profiles";
    return;
  }
  float sum = 0.0f;
  for (int k = 1; k <= nperfiles; ++k) {
    const float m = Profile_Pattern(k).monitor;
    // Every monitor is tested before the dialog opens, since each later serves as a divisor and a
    // late refusal would leave some profiles changed.
    if (m < 1.0f) {
      message = "Normalization impossible: some profile has no valid monitor";
      return;
    }
    sum += m;
  }
  // The average of the monitors, at least 1: monitors of 1000 and 3000 give 2000. An empty list
  // gives 1 instead of dividing by zero.
  const float fallback = std::max(1.0f, nperfiles > 0 ? sum / static_cast<float>(nperfiles) : 0.0f);
  gk::WDialogLoad(dialog_normalize);
  gk::WDialogSelect(dialog_normalize);
  gk::WDialogPutReal(field_average_monitor, fallback);
  gk::WDialogPutReal(field_target_monitor, fallback);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  gk::WDialogSelect(dialog_normalize);
  const bool ok = gk::WInfoDialog(gk::ExitButton) == gk::IdOk;
  float target = fallback;
  gk::WDialogGetReal(field_target_monitor, target);
  gk::WDialogUnload(dialog_normalize);
  gk::WindowSelect(gk::MainWindow);
  if (!ok) {
    message = "Cancelled";
    return;
  }
  // Written as a negation so that a value that is not a number also falls back to the average.
  if (!(target >= 1.0f)) target = fallback;
  for (int k = 1; k <= nperfiles; ++k) {
    auto& p = Profile_Pattern(k);
    // A target of 2000 doubles the intensities of a profile whose monitor is 1000.
    const float factor = target / p.monitor;
    for (int i = 0; i < points(p); ++i) p.y[static_cast<std::size_t>(i)] *= factor;
    y_limits(p);
  }
  error = false;
}

}  // namespace vantor2006
