// The sum, average and difference of loaded profiles, and the dialogs that
// delete, sort and show the profiles of the list.
#include "profile_operations.h"

#include <algorithm>
#include <cmath>  // fabs
#include <cstdio>
#include <limits>
#include <vector>

#include "plot_state.h"
#include "file_commands.h"
#include "preferences.h"
#include "profile_list.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

void LowPass_Filter1D(std::vector<float>& values) {
  // The five-point window does not fit into fewer values, so these stay as they are.
  if (values.size() < 5) return;
  // The window reads from this copy; reading from `values` would feed points already smoothed into
  // their neighbours.
  const std::vector<float> v = values;
  // Five-point quadratic Savitzky-Golay smoothing. The weights add up to 35, so a constant stretch
  // keeps its level, while a lone 35 among zeros becomes 17. The first two and last two values are
  // left unsmoothed, as the window would reach past the ends.
  for (std::size_t k = 2; k + 2 < v.size(); ++k)
    values[k] = (-3.0f * v[k - 2] + 12.0f * v[k - 1] + 17.0f * v[k] + 12.0f * v[k + 1] - 3.0f * v[k + 2]) / 35.0f;
}


namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

// Waits until a button of this dialog is pressed or the dialog or main window is asked to close,
// and drops every other message. The dialog is made current before the return, so callers can read
// its fields at once.
int next_push_button(int dialog) {
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    // Callers test for 0 and treat it as leaving the dialog.
    if (kind == gk::CloseRequest && (m.win == gk::MainWindow || m.win == dialog)) return 0;
    if (kind == gk::PushButton && m.win == dialog) {
      gk::WDialogSelect(dialog);
      return m.value1;
    }
  }
}

namespace {

constexpr const char* full_list = "The maximum number of profiles has been attained!";

// Profiles of these kinds can enter neither a sum or average nor a difference.
bool takes_no_part(const Profile_Type& r) {
  const auto kind = trimmed(r.kind);
  return kind == "PRF" || kind == "MONO";
}

// Exactly equal abscissae (a value that is not a number never equals).
bool same_points(const Powder_Pattern_Type& a, const Powder_Pattern_Type& b) {
  // Goes by the size of a alone, so the caller must have compared the two sizes before.
  for (std::size_t i = 0; i < a.x.size(); ++i)
    if (!(a.x[i] == b.x[i])) return false;
  return true;
}

// The range is taken over all y values, each narrowed to float. Without values the minimum stays
// above the maximum.
void intensity_range(Powder_Pattern_Type& p) {
  constexpr float big = std::numeric_limits<float>::max();
  p.y_min = big;
  p.y_max = -big;
  for (float v : p.y) {
    p.y_min = std::min(p.y_min, v);
    p.y_max = std::max(p.y_max, v);
  }
}

// The variance of point i of a profile: its variance when it holds them,
// the counting statistics of its intensity (|y|) when it was read without
// them, as the exports write it.
double variance_of(const Powder_Pattern_Type& p, std::size_t i) {
  // The entries of `sigma` are used as variances and are not squared. Without them an intensity of
  // -4 counts with variance 4, and an index past the intensities gives 0.
  if (p.alloc_sigma && i < p.sigma.size()) return p.sigma[i];
  return i < p.y.size() ? std::fabs(p.y[i]) : 0.0;
}

// Slot nperfiles + 1 becomes a deep copy of the source and is counted.
int append_copy(int source) {
  // There is no check for room here: the callers compare nperfiles with MAX_PROFILES first. The
  // new slot is counted only after both copies are made.
  const int m = nperfiles + 1;
  Copy_DiffPattern(Profile_Pattern(source), Profile_Pattern(m));
  Copy_Profile(Profile_Record(source), Profile_Record(m));
  nperfiles = m;
  return m;
}

std::string row_label(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", i);
  return text;
}

void unload(int dialog) {
  gk::WDialogUnload(dialog);
  gk::WindowSelect(gk::MainWindow);
}

}  // namespace

// ---------------------------------------------------------------------------

void Sum_Average_Profiles(int mode, int& status, std::string& message) {
  // Stays -1 on each early return; 0 is set at the very end, when the new profile is complete.
  status = -1;
  gk::WDialogLoad(dialog_sum_average);
  gk::WDialogSelect(dialog_sum_average);
  gk::WDialogPutString(field_sum_text, mode == 0 ? "Sum of profiles" : "Average of profiles");
  gk::WGridRows(grid_sum, nperfiles);
  for (int k = 1; k <= nperfiles; ++k) {
    const auto& r = Profile_Record(k);
    gk::WGridLabelRow(grid_sum, k, row_label(k));
    gk::WGridPutCellString(grid_sum, 1, k, std::string(trimmed(r.file_name)));
    gk::WGridPutCellString(grid_sum, 2, k, std::string(trimmed(r.kind)));
    gk::WGridPutCellInteger(grid_sum, 3, k, static_cast<int>(Profile_Pattern(k).x.size()));
    gk::WGridPutCellCheckBox(grid_sum, 4, k, 0);
    if (takes_no_part(r)) gk::WGridStateCell(grid_sum, 4, k, gk::FieldDisabled);
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_push_button(dialog_sum_average);
    if (button == 0 || button == gk::IdCancel) {
      message = "Cancelled";
      unload(dialog_sum_average);
      return;
    }
    // OK is the one way out of the loop that goes on to the calculation.
    if (button == gk::IdOk) break;
    // Ticking all leaves the locked rows at 0, and unticking sets each row to 0.
    if (button == button_sum_all || button == button_sum_none)
      for (int k = 1; k <= nperfiles; ++k)
        gk::WGridPutCellCheckBox(grid_sum, 4, k,
                                 button == button_sum_all && !takes_no_part(Profile_Record(k)) ? 1 : 0);
  }
  std::vector<int> ticked;
  // The ticks are collected before the dialog is unloaded, because they are held in its grid.
  for (int k = 1; k <= nperfiles; ++k) {
    int on = 0;
    gk::WGridGetCellCheckBox(grid_sum, 4, k, on);
    // A locked row never takes part, whatever its cell says.
    if (on != 0 && !takes_no_part(Profile_Record(k))) ticked.push_back(k);
  }
  unload(dialog_sum_average);
  if (ticked.empty()) {
    message = "ERROR: No profile selected to make sum/average";
    return;
  }
  if (ticked.size() == 1) {
    message = "ERROR: Only one profile selected to make sum/average";
    return;
  }
  const auto& first = Profile_Pattern(ticked.front());
  // Sizes are compared for all ticked profiles before any abscissae, as same_points relies on
  // equal sizes.
  for (std::size_t j = 1; j < ticked.size(); ++j)
    if (Profile_Pattern(ticked[j]).x.size() != first.x.size()) {
      message = "ERROR: The X step size of selected profiles are not equal";
      return;
    }
  // There is no interpolation or tolerance: the profiles are added point by point, so each x must
  // be exactly equal.
  for (std::size_t j = 1; j < ticked.size(); ++j)
    if (!same_points(first, Profile_Pattern(ticked[j]))) {
      message = "ERROR: The points of selected profiles are at different positions ";
      return;
    }
  // Tested before append_copy, which would otherwise write past the last slot.
  if (nperfiles >= MAX_PROFILES) {
    message = full_list;
    return;
  }
  // The variances of the sum add: sigma = sqrt(sum of sigma^2), and of the
  // average sqrt(sum of sigma^2) / n.
  std::vector<double> variance(first.y.size(), 0.0);
  // The variances are added up from the unchanged source profiles. Variances of 9 and 16 at a
  // point give 25 for the sum and 25 / 4 = 6.25 for the average of two.
  for (const int k : ticked)
    for (std::size_t i = 0; i < variance.size(); ++i) variance[i] += variance_of(Profile_Pattern(k), i);
  // The result starts as a copy of the first ticked profile, so it takes over its abscissae and
  // other data, and the summing loop begins with the second one.
  const int m = append_copy(ticked.front());
  auto& result = Profile_Pattern(m);
  for (std::size_t j = 1; j < ticked.size(); ++j) {
    const auto& y = Profile_Pattern(ticked[j]).y;
    for (std::size_t i = 0; i < result.y.size() && i < y.size(); ++i) result.y[i] += y[i];
  }
  const double n = static_cast<double>(ticked.size());
  result.sigma.resize(variance.size());
  for (std::size_t i = 0; i < variance.size(); ++i)
    result.sigma[i] = mode == 0 ? variance[i] : variance[i] / (n * n);
  // Without the flag alloc_sigma, variance_of would ignore these values and return to |y| when the
  // result is used in a further operation.
  result.alloc_sigma = result.has_sigma = true;
  auto& record = Profile_Record(m);
  if (mode == 0) {
    record.kind = "SUMM";
    result.title = "Summation of profiles";
    record.file_name = "<summation>";
  } else {
    // The intensities are divided once after the summing, in double precision.
    for (double& v : result.y) v /= n;
    record.kind = "AVER";
    result.title = "Average of profiles";
    record.file_name = "<Average>";
  }
  // The copied range is that of the first profile, so it has to be found again.
  intensity_range(result);
  status = 0;
}

void Difference_Profiles(int& status, std::string& message) {
  status = -1;
  std::vector<std::string> entries;
  for (int k = 1; k <= nperfiles; ++k) {
    char number[16];
    std::snprintf(number, sizeof number, "%5d", k);
    // The number and ". " take seven characters for list numbers of up to five digits, which
    // leaves thirteen of the file name.
    entries.push_back((std::string(number) + ". " + std::string(trimmed(Profile_Record(k).file_name))).substr(0, 20));
  }
  gk::WDialogLoad(dialog_difference);
  gk::WDialogSelect(dialog_difference);
  gk::WDialogPutMenu(list_minuend, entries, 1);
  gk::WDialogPutMenu(list_subtrahend, entries, 1);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  gk::WDialogSelect(dialog_difference);
  // The entries were added in list order from 1, so a menu position is also a profile number.
  int a = 0, b = 0;
  gk::WDialogGetMenu(list_minuend, a);
  gk::WDialogGetMenu(list_subtrahend, b);
  const bool ok = gk::WInfoDialog(gk::ExitButton) == gk::IdOk;
  unload(dialog_difference);
  if (!ok) {
    message = "Cancelled";
    return;
  }
  // Also catches the 0 that both variables start with, should the menu not set them.
  if (a < 1 || a > nperfiles || b < 1 || b > nperfiles) {
    message = "ERROR: No profile selected";
    return;
  }
  if (takes_no_part(Profile_Record(a)) || takes_no_part(Profile_Record(b))) {
    message = "Difference operation in PRF file is not permitted";
    return;
  }
  const auto& pa = Profile_Pattern(a);
  const auto& pb = Profile_Pattern(b);
  // Must come before same_points, which indexes both profiles by the size of the first.
  if (pa.x.size() != pb.x.size()) {
    message = "Size of selected profiles must be the same";
    return;
  }
  if (!same_points(pa, pb)) {
    message = "X arrays of each profiles are diferents";
    return;
  }
  if (nperfiles >= MAX_PROFILES) {
    message = full_list;
    return;
  }
  // The title is built from both names before the new profile is made, because the copy starts
  // with the name and title of the minuend.
  const std::string title = "Difference of profiles: " + std::string(trimmed(Profile_Record(a).file_name)) + " - " +
                            std::string(trimmed(Profile_Record(b).file_name));
  const std::vector<double> subtrahend = Profile_Pattern(b).y;  // b may be a
  // The variances of a difference add.
  std::vector<double> variance(pa.y.size());
  // When a and b are the same profile the intensities cancel to 0, but the variance is still twice
  // that of the profile.
  for (std::size_t i = 0; i < variance.size(); ++i) variance[i] = variance_of(pa, i) + variance_of(pb, i);
  const int m = append_copy(a);
  auto& result = Profile_Pattern(m);
  // The result already holds the minuend's intensities, so subtracting in place gives a - b.
  for (std::size_t i = 0; i < result.y.size() && i < subtrahend.size(); ++i) result.y[i] -= subtrahend[i];
  result.sigma = std::move(variance);
  result.alloc_sigma = result.has_sigma = true;
  intensity_range(result);
  Profile_Record(m).kind = "DIFF";
  Profile_Record(m).file_name = "<difference>";
  result.title = title.substr(0, 180);
  status = 0;
}

// ---------------------------------------------------------------------------

void Delete_Profiles() {
  if (nperfiles < 1) return;
  gk::WDialogLoad(dialog_delete);
  gk::WDialogSelect(dialog_delete);
  gk::WGridRows(grid_delete, nperfiles);
  for (int k = 1; k <= nperfiles; ++k) {
    const auto& r = Profile_Record(k);
    gk::WGridLabelRow(grid_delete, k, row_label(k));
    gk::WGridPutCellString(grid_delete, 1, k, std::string(trimmed(r.file_name)));
    gk::WGridPutCellCheckBox(grid_delete, 2, k, 0);
    gk::WGridPutCellString(grid_delete, 3, k, std::string(trimmed(r.kind)));
    gk::WGridPutCellString(grid_delete, 4, k, std::string(trimmed(Profile_Pattern(k).scattering_variable)));
    gk::WGridPutCellString(grid_delete, 5, k, std::string(trimmed(Profile_Pattern(k).title)));
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_push_button(dialog_delete);
    if (button == 0 || button == gk::IdCancel) break;
    if (button == button_delete_all || button == button_delete_none) {
      for (int k = 1; k <= nperfiles; ++k) gk::WGridPutCellCheckBox(grid_delete, 2, k, button == button_delete_all);
      continue;
    }
    if (button != gk::IdOk) continue;
    // One entry more than there are profiles, so that ticks can be indexed by the slot number;
    // entry 0 stays unused.
    std::vector<int> ticks(static_cast<std::size_t>(nperfiles) + 1, 0);
    int count = 0;
    for (int k = 1; k <= nperfiles; ++k) {
      gk::WGridGetCellCheckBox(grid_delete, 2, k, ticks[static_cast<std::size_t>(k)]);
      if (ticks[static_cast<std::size_t>(k)] != 0) ++count;
    }
    // OK without a tick closes the dialog and deletes nothing.
    if (count == 0) break;
    std::string question = "The following profiles will be delete:\n\n";
    for (int k = 1; k <= nperfiles; ++k)
      if (ticks[static_cast<std::size_t>(k)] != 0) question += std::string(trimmed(Profile_Record(k).file_name)) + "\n";
    question += "\nAre you sure?";
    gk::WMessageBox(gk::YesNo, gk::ExclamationIcon, 2, question.substr(0, 500), "Warning");
    // Any answer but yes goes back to the open dialog with its ticks intact, so the choice can be
    // corrected.
    if (gk::WInfoDialog(gk::ExitButtonCommon) != 1) continue;
    if (count == nperfiles) {
      // As "Reset": the start state with the open commands offered.
      Reset_All();
      Set_Mode_None();
    } else {
      // The ticks travel to the end of the list by neighbour exchanges, and the unticked ones keep
      // their order. Ticks 1 0 1 0 become 0 1 0 1 after the first pass and 0 0 1 1 after the
      // second. As many passes as profiles are enough for any pattern.
      for (int pass = 1; pass <= nperfiles; ++pass)
        for (int k = 1; k < nperfiles; ++k) {
          auto& here = ticks[static_cast<std::size_t>(k)];
          auto& next = ticks[static_cast<std::size_t>(k + 1)];
          if (here == 0 || next != 0) continue;
          Move_Pattern(Profile_Pattern(k), Profile_Pattern(k + 1));
          Move_Profile(Profile_Record(k), Profile_Record(k + 1));
          std::swap(here, next);
        }
      // The old count is kept because the slots behind the shortened list, which are now the
      // ticked ones, still have to be reset.
      const int old = nperfiles;
      nperfiles -= count;
      for (int k = nperfiles + 1; k <= old; ++k) {
        Reset_Pattern(Profile_Pattern(k));
        Reset_Profile(Profile_Record(k));
      }
    }
    break;
  }
  unload(dialog_delete);
}

void Sorting_Profiles() {
  if (nperfiles < 1) return;
  gk::WDialogLoad(dialog_sorting);
  gk::WDialogSelect(dialog_sorting);
  gk::WDialogFieldState(radio_sort_name, gk::FieldDisabled);
  gk::WDialogFieldState(radio_sort_title, gk::FieldDisabled);
  gk::WDialogPutRadioButton(radio_sort_temperature);
  gk::WDialogPutRadioButton(radio_ascending);
  // Used for the first display and again after each sort, so the rows follow the new order. The
  // fourth column then starts again from the list positions 1, 2, 3 and so on.
  auto fill = [] {
    gk::WGridRows(grid_sorting, nperfiles);
    for (int k = 1; k <= nperfiles; ++k) {
      gk::WGridLabelRow(grid_sorting, k, row_label(k));
      gk::WGridPutCellString(grid_sorting, 1, k, std::string(trimmed(Profile_Record(k).file_name)));
      gk::WGridPutCellString(grid_sorting, 2, k, std::string(trimmed(Profile_Pattern(k).title)));
      gk::WGridPutCellReal(grid_sorting, 3, k, Profile_Pattern(k).t_sample);
      gk::WGridPutCellReal(grid_sorting, 4, k, static_cast<float>(k));
    }
  };
  fill();
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_push_button(dialog_sorting);
    // OK and Cancel both just close the dialog. The sorting is done by the apply button, and a
    // sort already made is not taken back.
    if (button == 0 || button == gk::IdOk || button == gk::IdCancel) break;
    if (button != button_sort_apply) continue;
    int by = 0, order = 0;  // the chosen button of each group
    // The identifier passed in names a button of the group; what comes back is the chosen one,
    // which is then compared with it.
    gk::WDialogGetRadioButton(radio_sort_custom, by);
    gk::WDialogGetRadioButton(radio_descending, order);
    const bool custom = by == radio_sort_custom, descending = order == radio_descending;
    std::vector<float> keys(static_cast<std::size_t>(nperfiles));
    for (int k = 1; k <= nperfiles; ++k) {
      // The stored temperature and the list position stand in when a cell yields no value.
      float temperature = Profile_Pattern(k).t_sample, value = static_cast<float>(k);
      gk::WGridGetCellReal(grid_sorting, 3, k, temperature);
      gk::WGridGetCellReal(grid_sorting, 4, k, value);
      // The keys come from the grid, so an edited temperature decides the order, but it is not
      // stored in the profile here. Slot k has its key at index k - 1.
      keys[static_cast<std::size_t>(k - 1)] = custom ? value : temperature;
    }
    // The first argument gives the direction: 2 for descending and 1 for ascending.
    Sort_Profiles(descending ? 2 : 1, keys);
    fill();
    Plot_Repaint();
    gk::WDialogSelect(dialog_sorting);
  }
  unload(dialog_sorting);
}

void ShowProfile_Config() {
  if (nperfiles < 1) return;  // nothing to show or hide (the menu greys it then)
  auto& s = Plot_State;
  gk::WDialogLoad(dialog_show);
  gk::WDialogSelect(dialog_show);
  // The flag alone is not enough: the active number must also lie inside the list, because it is
  // used as a slot for the file name.
  const bool prf = s.PrfLoaded && s.ProfilePRFactive >= 1 && s.ProfilePRFactive <= nperfiles;
  gk::WDialogPutString(group_show_prf,
                       prf ? "File PRF loaded : " + std::string(trimmed(Profile_Record(s.ProfilePRFactive).file_name)) + " "
                           : "File PRF loaded : <<< none >>> ");
  // Without such a profile its three check boxes are greyed, and OK below does not read them.
  for (int field : {group_show_prf, check_show_calc, check_show_diff, check_show_refl})
    gk::WDialogFieldState(field, prf ? gk::FieldEnabled : gk::FieldDisabled);
  if (prf) {
    gk::WDialogPutCheckBox(check_show_calc, s.PrfShowCalc ? 1 : 0);
    gk::WDialogPutCheckBox(check_show_diff, s.PrfShowDiff ? 1 : 0);
    gk::WDialogPutCheckBox(check_show_refl, s.PrfShowRefl ? 1 : 0);
  }
  gk::WGridRows(grid_show, nperfiles);
  for (int k = 1; k <= nperfiles; ++k) {
    gk::WGridLabelRow(grid_show, k, row_label(k));
    gk::WGridPutCellString(grid_show, 1, k, std::string(trimmed(Profile_Record(k).file_name)));
    gk::WGridPutCellString(grid_show, 2, k, std::string(trimmed(Profile_Record(k).kind)));
    gk::WGridPutCellCheckBox(grid_show, 3, k, profile_shown(k) ? 1 : 0);
    gk::WGridPutCellString(grid_show, 4, k, std::string(trimmed(Profile_Pattern(k).title)));
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // next_push_button would drop the menu command handled below, so this dialog has a message loop
  // of its own.
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::CloseRequest && (m.win == gk::MainWindow || m.win == dialog_show)) break;
    if (kind == gk::MenuSelect && m.value1 == 40009) {
      Save_Buffer_File();
      continue;
    }
    if (kind != gk::PushButton || m.win != dialog_show) continue;
    gk::WDialogSelect(dialog_show);
    const int button = m.value1;
    if (button == gk::IdCancel) break;
    if (button == button_show_all || button == button_show_none) {
      const bool on = button == button_show_all;
      // ProfileShown holds a limited number of entries, so the loop also stops at
      // max_shown_profiles.
      for (int k = 1; k <= nperfiles && k <= max_shown_profiles; ++k) {
        s.ProfileShown[static_cast<std::size_t>(k - 1)] = on;
        gk::WGridPutCellCheckBox(grid_show, 3, k, on ? 1 : 0);
      }
    } else if (button == gk::IdOk) {
      if (prf) {
        int calc = 0, diff = 0, refl = 0;
        gk::WDialogGetCheckBox(check_show_calc, calc);
        gk::WDialogGetCheckBox(check_show_diff, diff);
        gk::WDialogGetCheckBox(check_show_refl, refl);
        s.PrfShowCalc = calc != 0;
        s.PrfShowDiff = diff != 0;
        s.PrfShowRefl = refl != 0;
      }
      for (int k = 1; k <= nperfiles && k <= max_shown_profiles; ++k) {
        int on = 0;
        gk::WGridGetCellCheckBox(grid_show, 3, k, on);
        s.ProfileShown[static_cast<std::size_t>(k - 1)] = on != 0;
      }
      Plot_Repaint();
    }
  }
  unload(dialog_show);
}

// ---------------------------------------------------------------------------

namespace {

void player_show() {
  auto& s = Plot_State;
  const int n = std::min(nperfiles, max_shown_profiles);
  // The inner max keeps the upper bound at 1 or more, because std::clamp needs a lower bound that
  // is not above the upper one.
  Player.current = std::clamp(Player.current, 1, std::max(1, n));
  // Exactly one profile stays visible, which is what makes the repaint below show a single frame.
  for (int k = 1; k <= n; ++k) s.ProfileShown[static_cast<std::size_t>(k - 1)] = k == Player.current;
  gk::WDialogSelect(dialog_player);
  gk::WDialogPutProgressBar(progress_player, Player.current);
  gk::WDialogPutString(field_player_name, std::string(trimmed(Profile_Record(Player.current).file_name)));
  gk::WDialogPutString(field_player_title, std::string(trimmed(Profile_Pattern(Player.current).title)));
  Plot_Repaint();
  // The dialog is selected a second time so that it is current again after the repaint.
  gk::WDialogSelect(dialog_player);
}

// One step along the list; false when it stays at the end (no repeat).
bool player_step() {
  // With n = 3, going forward from 3 leads to 1 when repeating; otherwise the position stays at 3
  // and the result is false. In reverse the same holds from 1 to n.
  const int n = std::min(nperfiles, max_shown_profiles);
  if (!Player.reverse) {
    if (Player.current < n) ++Player.current;
    else if (Player.repeat) Player.current = 1;
    else return false;
  } else {
    if (Player.current > 1) --Player.current;
    else if (Player.repeat) Player.current = n;
    else return false;
  }
  return true;
}

// May also be called when nothing is playing, as the button for the first profile does; it then
// sets the same idle state again.
void player_stop() {
  gk::WDialogSelect(dialog_player);
  gk::WDialogFieldState(button_play, gk::FieldEnabled);
  gk::WDialogFieldState(button_step, gk::FieldEnabled);
  gk::WMessageTimer(0, 1);
  // The message loop tests this flag, so a timer message that was already waiting causes no
  // further step.
  Player.playing = false;
}

}  // namespace

void Playing_Profiles() {
  if (nperfiles < 1) return;
  auto& s = Plot_State;
  // Every profile drawn alike while the player runs; all put back after.
  const std::vector<bool> shown = s.ProfileShown;
  const auto styles = Plot_Preferences.profiles;
  for (std::size_t k = 1; k < Plot_Preferences.profiles.size(); ++k)
    Plot_Preferences.profiles[k] = Plot_Preferences.profiles[0];
  // Starts from the default state, so nothing is left over from an earlier run.
  Player = Player_State{};
  gk::WDialogLoad(dialog_player);
  gk::WDialogSelect(dialog_player);
  gk::WDialogRangeTrackbar(trackbar_speed, 2, 40);
  gk::WDialogPutTrackbar(trackbar_speed, 10);
  gk::WDialogPutCheckBox(check_repeat, 1);
  gk::WDialogPutCheckBox(check_reverse, 0);
  gk::WDialogRangeProgressBar(progress_player, 1, std::min(nperfiles, max_shown_profiles));
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // Needed for the speed bar and the two check boxes, whose changes arrive as field messages.
  gk::WMessageEnable(gk::FieldChanged, 1);
  player_show();
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::CloseRequest && (m.win == gk::MainWindow || m.win == dialog_player)) break;
    if (kind == gk::TimerExpired && m.value1 == 1 && Player.playing) {
      // At the end of the list without repeat the player stops itself, and the last profile is
      // shown once more.
      if (!player_step()) player_stop();
      player_show();
      continue;
    }
    if (m.win != dialog_player) continue;
    gk::WDialogSelect(dialog_player);
    if (kind == gk::FieldChanged) {
      if (m.value1 == trackbar_speed) {
        int p = 10;
        gk::WDialogGetTrackbar(trackbar_speed, p);
        // A higher setting means a shorter interval: 2 gives 5000 ms, 10 gives 1000 ms and 40
        // gives 250 ms. The lower bound of 1 rules out a division by zero.
        Player.interval_ms = 10000 / std::max(1, p);
        // A running timer is set again at once; otherwise the new interval waits for the next
        // start.
        if (Player.playing) gk::WMessageTimer(Player.interval_ms, 1);
      } else if (m.value1 == check_repeat || m.value1 == check_reverse) {
        int on = 0;
        gk::WDialogGetCheckBox(m.value1, on);
        (m.value1 == check_repeat ? Player.repeat : Player.reverse) = on != 0;
      }
      continue;
    }
    if (kind != gk::PushButton) continue;
    const int button = m.value1;
    if (button == button_leave || button == gk::IdCancel) break;
    if (button == button_play) {
      // Play and Step are greyed while the timer runs; player_stop enables them again.
      gk::WDialogFieldState(button_play, gk::FieldDisabled);
      gk::WDialogFieldState(button_step, gk::FieldDisabled);
      gk::WMessageTimer(Player.interval_ms, 1);
      Player.playing = true;
    } else if (button == button_stop) {
      player_stop();
    } else if (button == button_first) {
      // Stopping first keeps the timer from moving on from the first profile.
      player_stop();
      Player.current = 1;
      player_show();
    } else if (button == button_step) {
      // The result is not needed here: at the end without repeat the position stays and the same
      // profile is shown again.
      player_step();
      player_show();
    }
  }
  // Each way out of the loop comes through here, so the messages and the timer are switched off
  // and the saved flags and styles put back however the player was left.
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WMessageTimer(0, 1);
  Player.playing = false;
  unload(dialog_player);
  s.ProfileShown = shown;
  Plot_Preferences.profiles = styles;
}

}  // namespace vantor2006
