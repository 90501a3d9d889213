// The quick-view window of profile files: a child window of the main window
// that pages through the engine's profile files (.prf) of one folder without
// loading them into the profile list. It shows one file at a time as a small
// plot of the observed, calculated and difference curves with the reflection
// ticks, steps to the previous and the next file, zooms with a rubber band
// (the right button shows the whole file again), and hands the file on show
// to the main window's profile list after the x-space check.
//
// Everything the window holds is kept for the whole run: a reopened window
// holds the folder, the lists and the file of its earlier use.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "profile_record.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

// Resources of the window.
inline constexpr int toolbar_quick_view = 30105;
inline constexpr int dialog_quick_view_scan = 120, progress_quick_view_scan = 1221;
inline constexpr int command_quick_view = 40030;  // the main window's "Quick View PRF"
inline constexpr int qv_scan = 40127, qv_previous = 40103, qv_next = 40131, qv_hand_over = 40126,
                     qv_close = 40114;
// At most this many profile files of a folder are examined.
inline constexpr int qv_max_listed = 50;
// Parts of the status bar: the file on show, its place in the list, and
// the pointer's x and y.
inline constexpr int qv_part_file = 1, qv_part_index = 2, qv_part_x = 3, qv_part_y = 4;

// Limits of a plot: x from xmin to xmax, y from ymin to ymax.
struct QuickView_Limits {
  float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
};

struct QuickView_State_Type {
  int bitmap = 0;                    // off-screen picture of the window; 0 none
  std::string directory;             // the folder chosen
  std::vector<std::string> listing;  // its "*.prf" names, by name, at most 50
  std::vector<std::string> valid;    // the names the reader took, in listing order
  int current = 0;                   // 1..valid.size(): the file on show
  std::string index_text, count_text;  // current and count written with (I2)
  std::string path;                  // folder, separator and name of the file read last
  std::string message;               // the reader's message
  std::string bad_files;             // the names the reader refused, each after a line break
  QuickView_Limits full, view, last;  // the whole file, the range on show, the range drawn last
  bool rubber = false;               // a zoom drag is on
  float start_x = 0.0f, start_y = 0.0f, end_x = 0.0f, end_y = 0.0f;  // its corners, graphics units
  Powder_Pattern_Type pattern;       // the file on show
  Profile_Type profile;
  int hand_over_flag = 0;            // the x-space check of the last hand-over
  std::string hand_over_message;
  int valid_count() const { return static_cast<int>(valid.size()); }
};
inline QuickView_State_Type QuickView_State;

// "Quick View PRF": opens the window (its handle in Win_Root) with the three
// stepping and hand-over buttons disabled and the empty screen.
void QuickViewPrf_Open();
// The window's handler of one message.
void ihand_winqvprf(int kind, const tlvr::gui_kit::Win_Message& message);
// The plot of the file on show over these limits.
void QuickViewPrf_Plot(float xmin, float xmax, float ymin, float ymax);
// The plot again with the present preferences over the whole file, or the
// empty screen when nothing is on show (after the preferences are applied).
void QuickViewPrf_Plot_Again();
// The empty screen: "Select the directory to view".
void QuickViewPrf_Welcome();
// The excluded regions of the file on show painted over the plot frame in
// the quick view's foreground colour.
void QuickViewPrf_Mask_Excluded(float xmin, float ymin, float xmax, float ymax);
// Puts the window's picture back when it is open (repaints while a dialog
// runs its own loop).
void QuickViewPrf_Refresh();

// The texts of the status bar: the file's place "( i / n )" from the two
// texts written with (I2), trailing blanks trimmed; and the pointer's read-out.
std::string QuickView_Place_Text(const std::string& index_text, const std::string& count_text);
std::string QuickView_Readout_X(float x);
std::string QuickView_Readout_Y(float y);

}  // namespace vantor2006
