// Operations on the profile list as a whole: the sum, average and difference
// of loaded profiles into a new profile, and the dialogs that delete, sort
// and show or hide profiles. Each runs its dialog with its own message loop
// and returns when the dialog closes.
#pragma once

#include <string>
#include <vector>

namespace vantor2006 {

// Smooths the values in place: every value but the first two and the last
// two becomes (-3 v[k-2] + 12 v[k-1] + 17 v[k] + 12 v[k+1] - 3 v[k+2]) / 35
// of the values before the call; fewer than 5 values are left as they are.
void LowPass_Filter1D(std::vector<float>& values);

// Resources.
inline constexpr int dialog_sum_average = 141, dialog_difference = 139;
inline constexpr int field_sum_text = 1338, grid_sum = 1331, button_sum_all = 1332, button_sum_none = 1333;
inline constexpr int list_minuend = 1226, list_subtrahend = 1227;
inline constexpr int dialog_delete = 138, grid_delete = 1220, button_delete_all = 1409, button_delete_none = 1410;
inline constexpr int dialog_sorting = 142, grid_sorting = 1290;
inline constexpr int radio_sort_name = 1020, radio_sort_title = 1021, radio_sort_temperature = 1022,
                     radio_sort_custom = 1023, radio_ascending = 1229, radio_descending = 1291,
                     button_sort_apply = 1320;
inline constexpr int dialog_show = 119, group_show_prf = 1032, check_show_calc = 1040, check_show_diff = 1042,
                     check_show_refl = 1044, grid_show = 1033, button_show_all = 1043, button_show_none = 1408;

// The next push button of a dialog shown beside the main window (other
// messages are passed over); 0 when the dialog or the main window is to
// close.
int next_push_button(int dialog);

// Summation (mode 0) or average (any other mode) of the profiles ticked in
// dialog 141, appended as a new profile: status 0, or -1 and the reason
// ("Cancelled" after Cancel). The points must coincide exactly; only the
// observed intensities are combined, everything else is the first ticked
// profile's.
void Sum_Average_Profiles(int mode, int& status, std::string& message);
// Profile A minus profile B of dialog 139, appended as a new profile.
void Difference_Profiles(int& status, std::string& message);

// Dialog 138: the ticked profiles are removed after a question, the others
// keep their order; removing all empties the list (plot mode "none").
void Delete_Profiles();
// Dialog 142: reorders the list by temperature or a custom field typed into
// the grid, ascending or descending.
void Sorting_Profiles();
// Dialog 119: which profiles are drawn, and the curves of a profile file.
void ShowProfile_Config();

// Dialog 147: the profiles shown one at a time, by hand or on the kit's
// repeating timer 1; the shown flags and the twelve profile styles are
// restored on every way out.
inline constexpr int dialog_player = 147, button_play = 1348, button_stop = 1349, button_first = 1350,
                     button_leave = 1351, button_step = 1354, trackbar_speed = 1347, check_repeat = 1353,
                     check_reverse = 1355, progress_player = 1221, field_player_name = 1315,
                     field_player_title = 1352;
struct Player_State {
  int current = 1;         // the profile shown
  int interval_ms = 1000;  // of the timer: 10000 / the track bar's position
  bool playing = false, repeat = true, reverse = false;
};
inline Player_State Player;
void Playing_Profiles();

}  // namespace vantor2006
