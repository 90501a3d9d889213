// The user's operations on the excluded regions of the loaded profiles: the
// dialog that adds one region to the ticked profiles, and the dialog that
// lists every profile's regions as a tree and deletes them.
#pragma once

#include <string>

namespace vantor2006 {

inline constexpr int dialog_add_excluded = 121, dialog_admin_excluded = 110;
inline constexpr int grid_add_excluded = 1228, field_excluded_from = 1225, field_excluded_to = 1224;
inline constexpr int button_excluded_all = 1332, button_excluded_none = 1333;
inline constexpr int tree_excluded = 1319, button_delete_region = 1322, button_delete_all_regions = 1323,
                     button_insert_region = 1324;

// Dialog 121 with the two limits (either order) as presets: OK appends the
// typed region to every ticked profile with room for it (a full profile gets
// an error box of its own). `error` is false after that, `added` true when a
// profile got the region; Cancel gives "Cancelled", a refused OK its reason.
void Insert_ExclReg(float first, float second, bool& added, bool& error, std::string& message);
// Dialog 110: the tree of the regions, "Delete" of the selected region or of
// all regions of the selected profile, "Delete all", "Insert"; each deletion
// after its question.
void Admin_ExclReg();
// The label of region r in the tree: "(", r in two places, ")", the limits
// in twelve places with four decimals, separated by " /".
std::string Excluded_Region_Label(int r, float lower, float upper);

}  // namespace vantor2006
