// The dialogs of the excluded regions: the add dialog over the profile list
// and the administration dialog with its tree.
#include "excluded_regions.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "plot_state.h"
#include "profile_list.h"
#include "profile_operations.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

// The width is a minimum: a number with more digits is written in full, not cut.
std::string right_justified(int value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

std::string name_of(int profile) { return std::string(trimmed(Profile_Record(profile).file_name)); }

void clear_regions(Profile_Type& r) {
  r.nexcl = 0;
  r.excl_min.fill(0.0f);
  r.excl_max.fill(0.0f);
}

// Any exit code other than 1 counts as a refusal, so closing the question another way deletes
// nothing.
bool confirmed(const std::string& question) {
  gk::WMessageBox(gk::OKCancel, gk::QuestionIcon, 1, question, "Confirmation....");
  return gk::WInfoDialog(gk::ExitButtonCommon) == 1;
}

// Tree items: the profile p is item p * 1000 + r, r = 0 for the profile's
// own item and 1 to 100 for its regions; "No excluded regions" is r = 999.
constexpr int item_step = 1000, no_regions_item = 999;

// Rebuilds the tree from the records. The item numbers encode region positions, so the tree must
// be filled again after a deletion, or a later "Delete" would act on the wrong region.
void fill_tree() {
  gk::WDialogSelect(dialog_admin_excluded);
  gk::WDialogClearField(tree_excluded);
  for (int p = 1; p <= nperfiles; ++p) {
    const int top = p * item_step;
    // Each profile's item goes after that of the profile before it: profile 3 is item 3000, placed
    // after 2000. Profile 1 names item 0 as its predecessor.
    gk::WDialogInsertTreeViewItem(tree_excluded, top - item_step, gk::TreeViewAfter, top, name_of(p));
    const Profile_Type& r = Profile_Record(p);
    if (r.nexcl <= 0)
      gk::WDialogInsertTreeViewItem(tree_excluded, top, gk::TreeViewChild, top + no_regions_item,
                                    "No excluded regions");
    // The cap keeps the index inside the two limit arrays whatever the counter says.
    for (int k = 1; k <= std::min(r.nexcl, max_excluded_regions); ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      gk::WDialogInsertTreeViewItem(tree_excluded, top, gk::TreeViewChild, top + k,
                                    Excluded_Region_Label(k, r.excl_min[i], r.excl_max[i]));
    }
    gk::WDialogSetTreeViewState(tree_excluded, top, gk::TreeViewExpanded);
  }
}

}  // namespace

std::string Excluded_Region_Label(int r, float lower, float upper) {
  char text[64];
  std::snprintf(text, sizeof text, "(%2d)%12.4f /%12.4f", r, static_cast<double>(lower), static_cast<double>(upper));
  return text;
}

void Insert_ExclReg(float first, float second, bool& added, bool& error, std::string& message) {
  added = false;
  // The result starts as a failure, so that only an accepted OK has to change it.
  error = true;
  message.clear();
  gk::WDialogLoad(dialog_add_excluded);
  gk::WDialogSelect(dialog_add_excluded);
  gk::WGridRows(grid_add_excluded, nperfiles);
  for (int k = 1; k <= nperfiles; ++k) {
    gk::WGridLabelRow(grid_add_excluded, k, right_justified(k, 4));
    gk::WGridPutCellString(grid_add_excluded, 1, k, name_of(k));
    gk::WGridPutCellString(grid_add_excluded, 2, k, std::string(trimmed(Profile_Record(k).kind)));
    gk::WGridPutCellCheckBox(grid_add_excluded, 3, k, 0);
  }
  // The presets are put in order here, but the typed values are not: OK with "from" at or above
  // "to" is refused.
  gk::WDialogPutReal(field_excluded_from, std::min(first, second), "(F10.2)");
  gk::WDialogPutReal(field_excluded_to, std::max(first, second), "(F10.2)");
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_push_button(dialog_add_excluded);
    if (button == button_excluded_all || button == button_excluded_none) {
      for (int k = 1; k <= nperfiles; ++k)
        gk::WGridPutCellCheckBox(grid_add_excluded, 3, k, button == button_excluded_all ? 1 : 0);
      continue;
    }
    if (button == gk::IdOk) {
      float lower = 0.0f, upper = 0.0f;
      gk::WDialogGetReal(field_excluded_from, lower);
      gk::WDialogGetReal(field_excluded_to, upper);
      std::vector<int> ticked;
      for (int k = 1; k <= nperfiles; ++k) {
        int tick = 0;
        gk::WGridGetCellCheckBox(grid_add_excluded, 3, k, tick);
        if (tick != 0) ticked.push_back(k);
      }
      // Equal limits are refused as well, because such a region would have no width. A refusal
      // leaves the loop like an accepted OK does, so the dialog closes and the caller gets the
      // reason in the message.
      if (lower >= upper) {
        message = "ERROR: minimal X value >= maximal X value";
      } else if (ticked.empty()) {
        message = "ERROR: No profile selected to add excluded region";
      } else {
        for (const int k : ticked) {
          Profile_Type& r = Profile_Record(k);
          // A full profile is reported and passed over; the remaining ticked profiles still get
          // the region.
          if (r.nexcl >= max_excluded_regions) {
            tlvr::message_boxes::show_error_box("Profile No " + right_justified(k, 5) +
                                                " has too many Excluded Regions");
            continue;
          }
          // The counter is also the zero-based index of the next free entry: with nexcl = 2 the
          // limits go into index 2 as the third region. It is raised after both limits are stored.
          r.excl_min[static_cast<std::size_t>(r.nexcl)] = lower;
          r.excl_max[static_cast<std::size_t>(r.nexcl)] = upper;
          ++r.nexcl;
          added = true;
        }
        // False even when every ticked profile was full; the caller learns from `added` whether
        // any region was stored.
        error = false;
      }
      break;
    }
    // 0 is what next_push_button returns when the window is closed, so closing and Cancel end
    // alike.
    if (button == 0 || button == gk::IdCancel) {
      message = "Cancelled";
      break;
    }
  }
  gk::WDialogUnload(dialog_add_excluded);
}

void Admin_ExclReg() {
  gk::WDialogLoad(dialog_admin_excluded);
  fill_tree();
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_push_button(dialog_admin_excluded);
    if (button == 0 || button == gk::IdOk) break;
    bool changed = false;
    if (button == button_delete_region) {
      int item = gk::TreeViewNoItem;
      std::string text;
      gk::WDialogGetTreeView(tree_excluded, item, text);
      // Items below 1000 belong to no profile.
      if (item == gk::TreeViewNoItem || item < item_step) continue;
      // Item 3002 gives p = 3 and r = 2, the second region of the third profile; item 3000 gives r
      // = 0, the profile itself.
      const int p = item / item_step, r = item % item_step;
      if (p < 1 || p > nperfiles || r == no_regions_item) continue;
      Profile_Type& profile = Profile_Record(p);
      if (profile.nexcl <= 0) continue;
      if (r >= 1 && r <= profile.nexcl) {
        if (!confirmed(std::string("Do you want to delete the excluded region") + '\r' + "No " +
                       right_justified(r, 3) + " of profile: " + name_of(p) + " ?"))
          continue;
        // Closes the gap so that the regions stay contiguous from index 0. Deleting region 2 of 4
        // copies index 2 to 1 and then 3 to 2. The old last entry keeps its values but lies beyond
        // the lowered counter.
        for (int k = r; k < profile.nexcl; ++k) {
          profile.excl_min[static_cast<std::size_t>(k - 1)] = profile.excl_min[static_cast<std::size_t>(k)];
          profile.excl_max[static_cast<std::size_t>(k - 1)] = profile.excl_max[static_cast<std::size_t>(k)];
        }
        --profile.nexcl;
        changed = true;
      } else if (r == 0) {
        if (!confirmed(std::string("Do you want to delete ALL excluded regions") + '\r' + "of profile: " +
                       name_of(p) + " ?"))
          continue;
        clear_regions(profile);
        changed = true;
      }
    } else if (button == button_delete_all_regions) {
      if (!confirmed(std::string("Do you want to delete ALL excluded regions") + '\r' + "of ALL profiles?")) continue;
      for (int p = 1; p <= nperfiles; ++p) clear_regions(Profile_Record(p));
      changed = true;
    } else if (button == button_insert_region) {
      bool added = false, error = false;
      std::string message;
      // With both presets at 0 the dialog opens with equal limits, so an OK without typing is
      // refused.
      Insert_ExclReg(0.0f, 0.0f, added, error, message);
      // Cancelling is the user's choice and gets no error box.
      if (error && message != "Cancelled") tlvr::message_boxes::show_error_box(message);
      changed = !error;
    }
    // Refusals and cancelled questions change nothing, so neither the tree nor the plot is redrawn
    // for them.
    if (changed) {
      fill_tree();
      Plot_Repaint();
      // Makes this dialog the current one again after the repaint.
      gk::WDialogSelect(dialog_admin_excluded);
    }
  }
  gk::WDialogUnload(dialog_admin_excluded);
  gk::WindowSelect(gk::MainWindow);
}

}  // namespace vantor2006
