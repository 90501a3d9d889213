// Offsets, scaling, staggering and monitor normalisation of the loaded
// profiles, each from its dialog of the Profiles menu.
#pragma once

#include <string>
#include <vector>

namespace vantor2006 {

inline constexpr int dialog_offset = 105, dialog_scaling_x = 154, dialog_scaling_y = 152, dialog_shift = 143,
                     dialog_normalize = 146;
inline constexpr int grid_offset = 1340, grid_scaling_x = 1416, grid_scaling_y = 1412;
inline constexpr int check_offset_manual = 1343, check_scaling_x_manual = 1417, check_scaling_y_manual = 1411;
inline constexpr int field_offset_x = 1341, field_offset_y = 1342;
inline constexpr int field_x_reference = 1418, field_x_present = 1419, field_x_new = 1420;
inline constexpr int field_y_reference = 1413, field_y_present = 1414, field_y_new = 1415;
inline constexpr int field_shift_x = 1334, field_shift_y = 1335, field_last_shift_x = 1336, field_last_shift_y = 1337;
inline constexpr int field_average_monitor = 1345, field_target_monitor = 1346;
inline constexpr int button_select_all_profiles = 1332, button_deselect_all_profiles = 1333;

// The three dialogs over the ticked profiles. `manual` comes back true when
// the user left the choice to the mouse (only the selection is recorded);
// otherwise the change is applied to the ticked profiles. `error` is true
// after Cancel ("Cancelled") or a refusal with its message.
void OffsetAlign_Profiles(bool& manual, std::vector<int>& selection, bool& error, std::string& message);
void ScalingX_Profiles(bool& manual, std::vector<int>& selection, bool& error, std::string& message);
void ScalingY_Profiles(bool& manual, std::vector<int>& selection, bool& error, std::string& message);
// Profile i moves by (i - 1) times the new steps, less what the earlier
// steps moved it.
void Shift_Profiles(bool& error, std::string& message);
// Every profile's intensities brought to one monitor count.
void Normalize_Monitor(bool& error, std::string& message);

// The changes themselves, on profile `slot` (the mouse tools apply them
// too): x and y offsets with the excluded regions, and the linear maps
// v * t + o of x (with the regions) or of y and their limits.
void Offset_Profile(int slot, float dx, float dy);
void Scale_Profile_X(int slot, float t, float o);
void Scale_Profile_Y(int slot, float t, float o);

}  // namespace vantor2006
