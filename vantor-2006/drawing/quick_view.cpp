// The quick-view window of profile files: opening, the folder scan, paging,
// the plot, the zoom, the hand-over to the profile list and the closing.
#include "quick_view.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "plot_state.h"
#include "picture_frame.h"
#include "start_up_configuration.h"
#include "preferences.h"
#include "profile_list.h"
#include "program_stop.h"
#include "main_window.h"
#include "x_space.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_one_based.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
using namespace frame;
using tlvr::message_boxes::show_error_box;
using tlvr::text::trimmed;

constexpr int black = 0;
constexpr int pure_blue = rgb(0, 0, 255);   // the difference curve
constexpr int dark_green = rgb(0, 128, 0);  // the reflection ticks
constexpr int width = 400, height = 300;

QuickView_State_Type& st() { return QuickView_State; }
int window() { return Win_Root.quick_view_window; }

void button(int command, bool on) { gk::WMenuSetState(command, gk::ItemEnabled, on ? 1 : 0); }

// The field is two characters wide, enough for the at most 50 files listed: 7 is written as " 7"
// with a leading blank, which trimming trailing blanks does not remove.
std::string i2(int value) { return fio::fmt("(I2)", value); }

std::string separator() { return std::string(1, Startup_Config.path_sep); }

// A fresh bitmap of the window's client size as the drawing target.
void new_bitmap() {
  gk::WindowSelect(window());
  gk::IGrSelect(gk::DrawWin, window());
  // The target has just been moved to the window, so the old bitmap is not the one being drawn
  // into when it is destroyed. A new one is made for each picture because the window may have
  // another size by now.
  if (st().bitmap != 0) gk::WBitmapDestroy(st().bitmap);
  st().bitmap = 0;
  int handle = 0;
  // A window without a client area still asks for a bitmap of at least 1 by 1.
  gk::WBitmapCreate(handle, std::max(1, gk::WInfoWindow(gk::WindowWidth)), std::max(1, gk::WInfoWindow(gk::WindowHeight)));
  st().bitmap = handle;
  // If no bitmap could be made, the handle stays 0 and the window remains the target: the picture
  // is then drawn straight into it, and show_bitmap skips the copy.
  if (handle != 0) gk::IGrSelect(gk::DrawBitmap, handle);
}

// The window as the target with the common frame's graphics units, in which
// the mouse's positions arrive; the bitmap copied into it.
void window_target() {
  gk::IGrSelect(gk::DrawWin, window());
  whole_window_units();
}
void show_bitmap() {
  window_target();
  if (st().bitmap != 0) gk::WBitmapPut(st().bitmap, 0, 0);
}

// A point in the common frame's graphics units as plot units of the range
// drawn last.
void to_plot_units(float gx, float gy, float& x, float& y) {
  // Works with the range drawn last, because that is what the pointer is over. A point a quarter
  // of the way across the frame, with x from 10 to 50, gives 20. Nothing is clamped: a point
  // outside the frame gives values outside the limits, which read_out relies on.
  const QuickView_Limits& l = st().last;
  x = l.xmin + (gx - frame_left()) / (frame_right() - frame_left()) * (l.xmax - l.xmin);
  y = l.ymin + (gy - frame_lower()) / (frame_upper() - frame_lower()) * (l.ymax - l.ymin);
}

// The first n values, in single precision as they are drawn.
template <class T>
std::vector<float> first_n(const std::vector<T>& v, int n) {
  // A negative n gives an empty vector and one beyond the end gives all the values there are. The
  // result can therefore be shorter than n, which is why the plot compares sizes before it pairs
  // two curves.
  const auto count = static_cast<std::size_t>(std::clamp<long long>(n, 0, static_cast<long long>(v.size())));
  return {v.begin(), v.begin() + static_cast<std::ptrdiff_t>(count)};
}

void plot_set(const std::vector<float>& x, const std::vector<float>& y, int marker, bool line, int line_type,
              int colour) {
  // Each call is a plot of one curve, so a curve with both markers and a line takes two calls. The
  // line type is put back to solid at the end for whatever is drawn next.
  gk::IPgNewPlot(1);
  gk::IGrLineWidth(1.0f);
  gk::IGrLineType(line_type);
  gk::IPgStyle(1, marker, line ? gk::PgSolidLine : gk::PgNoLine, colour);
  gk::IPgXYPairs(x, y, 1);
  gk::IGrLineType(gk::SolidLine);
}

// The whole range of the file read: its x range, and y from 20 % of its
// span below its minimum to its maximum. A file of one x or one y value
// gets a range of width 1 there, so that the plot has units.
QuickView_Limits full_limits(const Powder_Pattern_Type& p) {
  // With y from 100 to 1100 the range runs from -100 to 1100; the extra room below holds the ticks
  // and the difference curve. If every y is 5, the span is 0 and the range becomes 5 to 6, which
  // keeps the divisions by the range in the unit conversion away from zero.
  QuickView_Limits l{p.x_min, p.x_max, p.y_min - 0.2f * (p.y_max - p.y_min), p.y_max};
  if (!(l.xmax > l.xmin)) l.xmax = l.xmin + 1.0f;
  if (!(l.ymax > l.ymin)) l.ymax = l.ymin + 1.0f;
  return l;
}

// File i of the valid list on show.
void show_file(int i) {
  auto& s = st();
  // The index counts from 1 and must lie within the valid list. Callers set index_text, and the
  // scan count_text as well, before calling, because the place in the status bar is written from
  // those texts and not from i.
  s.current = i;
  s.path = std::string(trimmed(s.directory)) + separator() + std::string(trimmed(tlvr::at1(s.valid, i)));
  int status = 0;
  // The scan kept only the names, so the file is read again each time it is shown.
  Read_Prf_File(s.path, s.pattern, s.profile, status, s.message);
  gk::WindowSelect(window());
  gk::WindowOutStatusBar(qv_part_file,
                         std::string(trimmed(s.profile.file_dir)) + separator() + std::string(trimmed(s.profile.file_name)));
  gk::WindowOutStatusBar(qv_part_index, QuickView_Place_Text(s.index_text, s.count_text));
  s.full = full_limits(s.pattern);
  // A zoom does not carry over from one file to the next: the range on show starts as the whole
  // file.
  s.view = s.full;
  QuickViewPrf_Plot(s.full.xmin, s.full.xmax, s.full.ymin, s.full.ymax);
}

// The profile files of the folder by name: how many there are and the first 50.
std::vector<std::string> profile_files(const std::string& folder, int& count) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // The error code forms of the iterator do not throw. A folder that cannot be read ends the loop
  // at once, and the caller sees a count of 0 like that of an empty folder.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    const std::string name = it->path().filename().string();
    // The comparison is case-sensitive, so "A.PRF" is not taken, and the length test leaves out a
    // file called just ".prf".
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".prf") == 0) names.push_back(name);
  }
  // The iterator promises no order. Sorting has to come before the cut to 50, or the files kept
  // would depend on the file system. With 73 files the count is 73 and the names are the first 50.
  std::sort(names.begin(), names.end());
  count = static_cast<int>(names.size());
  if (names.size() > static_cast<std::size_t>(qv_max_listed)) names.resize(static_cast<std::size_t>(qv_max_listed));
  return names;
}

// Command 40127: a folder chosen, its profile files read one by one, the
// refused ones listed, and the first accepted one shown.
void scan_folder() {
  auto& s = st();
  std::string folder = " ";
  gk::WSelectDir(gk::DirChange, folder, "Select Directory to Search");
  // Nothing in the state has changed up to here, so cancelling leaves the file on show as it was.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  s.directory = std::string(trimmed(folder));
  // From here until a file is accepted nothing counts as on show: the mouse, the stepping and the
  // hand-over all test this list and return while it is empty.
  s.valid.clear();
  s.current = 0;
  s.path = " ";
  s.bad_files = " ";
  int count = 0;
  s.listing = profile_files(s.directory, count);
  if (count == 0) {
    // Nothing is on show any more: nothing to step to or hand over.
    button(qv_previous, false);
    button(qv_next, false);
    button(qv_hand_over, false);
    show_error_box("No PRF file in the selected directory");
    return;
  }
  // The number listed, at most 50, and not the number found. The progress bar and the comparison
  // with the accepted files below both refer to it.
  const int n = static_cast<int>(s.listing.size());
  gk::WDialogLoad(dialog_quick_view_scan);
  gk::WDialogSelect(dialog_quick_view_scan);
  gk::WDialogRangeProgressBar(progress_quick_view_scan, 1, n);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::SemiModeless);
  for (int i = 1; i <= n; ++i) {
    gk::WDialogSelect(dialog_quick_view_scan);
    gk::WDialogPutProgressBar(progress_quick_view_scan, i);
    const std::string& name = tlvr::at1(s.listing, i);
    s.path = s.directory + separator() + name;
    int status = 0;
    // All reads go into the same pattern and profile, so after the loop these hold the last file
    // tried. That is why show_file(1) below reads the first accepted one again.
    Read_Prf_File(s.path, s.pattern, s.profile, status, s.message);
    if (status == 0)
      s.valid.push_back(name);
    else
      s.bad_files = std::string(trimmed(s.bad_files)) + message_line_break + name;
  }
  gk::WDialogUnload(dialog_quick_view_scan);
  show_bitmap();
  // Some files were refused. Their names already start with a line break each, and the text is cut
  // to 250 characters, so a long list loses its end.
  if (s.valid_count() != n) {
    const std::string text = "Unknown format files:" + std::string(1, message_line_break) + s.bad_files;
    gk::WMessageBox(gk::OKOnly, gk::InformationIcon, 1, tlvr::text::cut_to(text, 250), "Attention");
  }
  s.count_text = i2(s.valid_count());
  if (s.valid.empty()) {
    button(qv_previous, false);
    button(qv_next, false);
    // Nothing readable is on show: nothing to hand over either.
    button(qv_hand_over, false);
    show_error_box("No valid PRF file in the selected directory");
    return;
  }
  // Both status texts must be set before show_file, which writes them. The index is written once
  // more after it without the leading blank of (I2).
  s.index_text = i2(1);
  button(qv_previous, false);
  button(qv_next, s.valid_count() > 1);
  button(qv_hand_over, true);
  show_file(1);
  gk::WindowOutStatusBar(qv_part_index, "( 1 / " + std::string(trimmed(s.count_text)) + " )");
  gk::WMessageEnable(gk::MouseMove, 1);
  gk::WMessageEnable(gk::MouseButDown, 1);
  // Button-up messages stay off until a left press starts a drag; the mouse handler turns them on
  // there and off again at the end of the drag.
  gk::WMessageEnable(gk::MouseButUp, 0);
}

void step(int by) {
  auto& s = st();
  // The inner maximum keeps the upper bound at 1 or more when the list is empty, since clamp needs
  // its bounds in order. At either end of the list the index does not change and the step does
  // nothing.
  const int i = std::clamp(s.current + by, 1, std::max(1, s.valid_count()));
  if (s.valid.empty() || i == s.current) return;
  button(by > 0 ? qv_previous : qv_next, true);
  // A step makes the opposite direction possible and checks its own for the end. With three files,
  // going from 2 to 3 enables "previous" and disables "next", because 3 < 3 is false.
  button(by > 0 ? qv_next : qv_previous, by > 0 ? i < s.valid_count() : i > 1);
  s.index_text = i2(i);
  show_file(i);
}

// The rubber band of a zoom drag, drawn straight into the window.
void rubber_rectangle(float x1, float y1, float x2, float y2) { gk::IGrRectangle(x1, y1, x2, y2); }

void read_out(float gx, float gy) {
  const auto& l = st().last;
  float x = 0.0f, y = 0.0f;
  to_plot_units(gx, gy, x, y);
  // The limits are taken in either order. Outside the frame both parts of the status bar are
  // blanked, so no reading from an earlier position stays there.
  const bool inside = x >= std::min(l.xmin, l.xmax) && x <= std::max(l.xmin, l.xmax) &&
                      y >= std::min(l.ymin, l.ymax) && y <= std::max(l.ymin, l.ymax);
  gk::WindowOutStatusBar(qv_part_x, inside ? QuickView_Readout_X(x) : " ");
  gk::WindowOutStatusBar(qv_part_y, inside ? QuickView_Readout_Y(y) : " ");
}

void mouse(int kind, const gk::Win_Message& m) {
  auto& s = st();
  if (s.valid.empty()) return;  // nothing on show
  if (kind == gk::MouseButDown && m.value1 == gk::LeftButton) {
    gk::WMessageEnable(gk::MouseButUp, 1);
    gk::IGrColour("Yellow");
    s.rubber = true;
    s.start_x = s.end_x = m.gx;
    s.start_y = s.end_y = m.gy;
    // In this mode, drawing the same rectangle a second time takes it off again. The whole drag
    // rests on this, so each rectangle drawn must be remembered in start and end exactly as drawn.
    gk::IGrPlotMode("E");
    gk::IGrFillPattern(gk::FillOutline);
    rubber_rectangle(s.start_x, s.start_y, s.end_x, s.end_y);
  } else if (kind == gk::MouseButDown && m.value1 == gk::RightButton) {
    s.view = s.full;
    QuickViewPrf_Plot(s.view.xmin, s.view.xmax, s.view.ymin, s.view.ymax);
  } else if (kind == gk::MouseMove) {
    if (s.rubber) {
      gk::IGrPlotMode("E");
      gk::IGrColour("Yellow");
      gk::IGrFillPattern(gk::FillOutline);
      // The first call removes the rectangle of the previous move and the second draws the new
      // one. The end corner is updated only afterwards; done earlier, the old rectangle could no
      // longer be removed.
      rubber_rectangle(s.start_x, s.start_y, s.end_x, s.end_y);
      rubber_rectangle(s.start_x, s.start_y, m.gx, m.gy);
      s.end_x = m.gx;
      s.end_y = m.gy;
    }
    read_out(m.gx, m.gy);
  } else if (kind == gk::MouseButUp && m.value1 == gk::LeftButton && s.rubber) {
    s.rubber = false;
    gk::WMessageEnable(gk::MouseButUp, 0);
    // Takes the last rectangle off while the drag's mode is still set. Then normal mode comes
    // back, so that the new plot is not drawn in the drag's mode.
    rubber_rectangle(s.start_x, s.start_y, s.end_x, s.end_y);
    gk::IGrPlotMode("N");
    rubber_rectangle(s.start_x, s.start_y, m.gx, m.gy);
    s.end_x = m.gx;
    s.end_y = m.gy;
    float xs = 0.0f, ys = 0.0f, xe = 0.0f, ye = 0.0f;
    // Both corners are converted before the plot below, which replaces the range that the
    // conversion uses.
    to_plot_units(s.start_x, s.start_y, xs, ys);
    to_plot_units(s.end_x, s.end_y, xe, ye);
    // Only the width in x decides: a drag of 0.02 or less counts as a click and draws the present
    // range again. The minima and maxima allow a drag in any direction, so one from 40 back to 30
    // shows 30 to 40.
    if (std::fabs(xs - xe) > 0.02f)
      s.view = {std::min(xs, xe), std::max(xs, xe), std::min(ys, ye), std::max(ys, ye)};
    else
      s.view = s.last;
    QuickViewPrf_Plot(s.view.xmin, s.view.xmax, s.view.ymin, s.view.ymax);
  }
}

// Command 40126: the file on show joins the main window's profile list.
void hand_over() {
  auto& s = st();
  if (s.valid.empty()) return;  // nothing on show
  const std::string& mode = Plot_State.PlotMode;
  // Only these three modes accept a new profile; all others get the warning, and nothing is
  // copied.
  if (mode != "single" && mode != "multi" && mode != "none") {
    gk::WMessageBox(gk::OKOnly, gk::ExclamationIcon, 1,
                    std::string("Unable to add profile to main") + message_line_break +
                        "window in mode 2D contour, 3D, 3D Surf" + message_line_break + "or fitting",
                    "Warning");
    return;
  }
  // With a PRF profile already loaded the file replaces the active one and the list does not grow,
  // so the limit on the number of profiles matters only otherwise.
  const bool overwrite = Plot_State.PrfLoaded;
  if (!overwrite && nperfiles >= MAX_PROFILES) {
    show_error_box("The maximum number of profiles has been attained!");
    return;
  }
  gk::WindowSelect(gk::MainWindow);
  s.hand_over_message.clear();
  // Comes before any copying: a flag other than 0 ends the hand-over with the message of the
  // check. The main window is selected for the check, and the quick view again before any box
  // appears.
  Check_Xspace_NewProfile(s.pattern, s.profile, s.hand_over_flag, s.hand_over_message);
  gk::WindowSelect(window());
  if (s.hand_over_flag != 0) {
    show_error_box(std::string(trimmed(s.hand_over_message)));
    return;
  }
  if (overwrite) {
    const int p = Plot_State.ProfilePRFactive;
    // An overwrite needs an active profile to write to; 0 stops the program before it is used as
    // an index below.
    if (p == 0) Program_Stop("Fault /qvx_win_qvprf/ihand_winqvprf/20");
    const std::string breaks(2, message_line_break);
    s.message = "The main window contain a PRF profile:" + breaks + std::string(trimmed(Profile_Record(p).file_name)) +
                breaks + "Do you want overwrite this profile?";
    gk::WMessageBox(gk::YesNo, gk::QuestionIcon, 2, s.message, "Warning");
    // Any answer but 1 returns here, before either copy is made.
    if (gk::WInfoDialog(gk::ExitButtonCommon) != 1) return;
    Copy_DiffPattern(s.pattern, Profile_Pattern(p));
    Copy_Profile(s.profile, Profile_Record(p));
  } else {
    // The count is raised first and then serves as the index of the new record: with 2 profiles
    // loaded, the file goes into number 3. The limit tested above keeps this within MAX_PROFILES.
    nperfiles += 1;
    Plot_State.PrfLoaded = true;
    Copy_DiffPattern(s.pattern, Profile_Pattern(nperfiles));
    Copy_Profile(s.profile, Profile_Record(nperfiles));
  }
  Plot_ReMake();
  gk::WindowSelect(window());
}

void close_window() {
  gk::WindowSelect(gk::MainWindow);
  gk::WMenuSetState(command_quick_view, gk::ItemEnabled, 1);
  if (window() >= 0) gk::WindowCloseChild(window());
  // The handle of -1 marks the window as closed; the plot, the empty screen and the message
  // handler test for it and return. The bitmap is kept, and new_bitmap replaces it after a
  // reopening.
  Win_Root.quick_view_window = -1;
  Plot_State.quick_view_open = false;
  // A drag cut short by the closing must not go on in a window opened later.
  st().rubber = false;
}

}  // namespace

std::string QuickView_Place_Text(const std::string& index_text, const std::string& count_text) {
  return "( " + std::string(trimmed(index_text)) + " / " + std::string(trimmed(count_text)) + " )";
}

std::string QuickView_Readout_X(float x) { return "X= " + fio::fmt("(F12.4)", x); }
std::string QuickView_Readout_Y(float y) { return "Y= " + fio::fmt("(F12.1)", y); }

void QuickViewPrf_Open() {
  int handle = -1;
  gk::WindowOpenChild(handle, gk::StatusBar, gk::KitDefault, gk::KitDefault, width, height, "Quick View PRF Window", 0,
                      toolbar_quick_view);
  // The handle has to be stored before the empty screen is drawn, because QuickViewPrf_Welcome
  // looks it up there and returns if it is negative.
  Win_Root.quick_view_window = handle;
  gk::WindowSelect(handle);
  // The file on show and its place, then the pointer's read-out.
  gk::WindowStatusBarParts({150, 75, 90, -1});
  button(qv_previous, false);
  button(qv_next, false);
  button(qv_hand_over, false);
  QuickViewPrf_Welcome();
}

void QuickViewPrf_Welcome() {
  if (window() < 0) return;
  new_bitmap();
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  // The whole window is measured from 0 to 1 here, so the text at (0.5, 0.5) stays in the middle
  // at any size. The copy at the end brings back the common frame's units for the mouse.
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrColourRGB(Plot_Preferences.quick_background);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColourRGB(black);
  gk::IGrCharJustify('C');
  gk::IGrCharSize(0.02f, 0.05f);
  gk::IGrCharOut(0.5f, 0.5f, "Select the directory to view");
  show_bitmap();
  gk::InfoError(1);
}

void QuickViewPrf_Mask_Excluded(float xmin, float ymin, float xmax, float ymax) {
  const Profile_Type& r = st().profile;
  const auto& f = Plot_State.plot_frame;
  gk::IGrArea(f[0], f[1], f[2], f[3]);
  // With the plot's own units set on the frame, the limits of a region serve directly as corners:
  // one from 20 to 25 is filled over the whole height from ymin to ymax.
  gk::IGrUnits(xmin, ymin, xmax, ymax);
  gk::IGrColourRGB(Plot_Preferences.quick_foreground);
  gk::IGrFillPattern(gk::FillSolid);
  // The count comes from the file read, so it is held to the size of the arrays; a negative one
  // paints nothing.
  for (int k = 0; k < std::clamp(r.nexcl, 0, max_excluded_regions); ++k)
    gk::IGrRectangle(r.excl_min[static_cast<std::size_t>(k)], ymin, r.excl_max[static_cast<std::size_t>(k)], ymax);
  gk::IGrFillPattern(gk::FillOutline);
  whole_window_units();
  // The border and scales are drawn after this, so the frame and the plot units changed above are
  // set up again.
  gk::IPgArea(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IPgUnits(xmin, ymin, xmax, ymax);
}

void QuickViewPrf_Plot(float xmin, float xmax, float ymin, float ymax) {
  if (window() < 0) return;
  auto& s = st();
  const auto& prefs = Plot_Preferences;
  gk::WMessageEnable(gk::MouseMove, 1);
  // Recorded at once, since the pointer's read-out and the zoom convert positions with this range.
  s.last = {xmin, xmax, ymin, ymax};
  new_bitmap();
  const Powder_Pattern_Type& p = s.pattern;
  const Profile_Type& r = s.profile;
  // The level at which the difference curve is zero. With y from 100 to 1100 it is 100 - 140 =
  // -40, above the lower limit of -100 that full_limits gives the same file.
  const float offset = p.y_min - 0.14f * (p.y_max - p.y_min);

  whole_window_units();
  gk::IPgArea(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IPgClipRectangle("P");
  gk::IGrColourRGB(prefs.quick_background);
  gk::IGrFillPattern(gk::FillSolid);
  // The background fills the whole window first and the foreground then fills the frame, so the
  // margins keep the background colour.
  gk::IGrRectangle(0.0f, 0.0f, W(), H());
  gk::IGrColourRGB(prefs.quick_foreground);
  gk::IGrRectangle(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IGrFillPattern(gk::FillOutline);
  gk::IPgUnits(xmin, ymin, xmax, ymax);

  const bool mono = trimmed(r.kind) == "MONO";
  const int n = std::max(0, p.npoints);
  const std::vector<float> x = first_n(p.x, n), y = first_n(p.y, n);
  const std::vector<float> calc = first_n(p.calc, n);
  // The calculated curve is drawn only with one value for each x; a file without it, or with a
  // shorter one, shows just the observed points.
  const bool has_calc = calc.size() == x.size() && !x.empty();
  const Profile_Style& row1 = prefs.profiles[0];
  gk::IGrCharSize(Text_Width(row1.marker_size), Text_Height(row1.marker_size));
  if (y.size() == x.size() && !x.empty()) {
    plot_set(x, y, gk::MarkerDot, false, gk::SolidLine, row1.marker_colour);
    if (!mono) plot_set(x, y, gk::PgNoMarker, true, gk::SolidLine, row1.line_colour);
  }
  if (has_calc) {
    if (mono)
      plot_set(x, calc, gk::MarkerDot, false, gk::SolidLine, prefs.calc_curve.colour);
    else
      plot_set(x, calc, gk::PgNoMarker, true, kit_line(prefs.calc_curve.line_style), prefs.calc_curve.colour);
    if (y.size() == x.size()) {
      std::vector<float> d(x.size());
      // With the offset at -40, an observed 500 and a calculated 480 give -20, which is 20 above
      // the zero level of the difference.
      for (std::size_t j = 0; j < d.size(); ++j) d[j] = offset + y[j] - calc[j];
      if (mono)
        plot_set(x, d, gk::MarkerDot, false, gk::SolidLine, prefs.diff_curve.colour);
      else
        plot_set(x, d, gk::PgNoMarker, true, gk::SolidLine, pure_blue);
    }
  }

  // The reflection ticks, one band a phase, 0.1 offset apart: only where
  // the band lies above the bottom of the range.
  if (r.refl_pos && r.refl_phase) {
    gk::IGrColourRGB(dark_green);
    gk::IGrLineWidth(1.0f);
    // Limited by the shorter of the two arrays, because both are read at the same index.
    const int nref = std::min<int>(r.nref, static_cast<int>(std::min(r.refl_pos->size(), r.refl_phase->size())));
    for (int k = 1; k <= nref; ++k) {
      const float pos = tlvr::at1(*r.refl_pos, k);
      // Phase 1 has factor 0.3 and phase 2 has 0.4. With an offset of -40 the ticks of phase 1 run
      // from -12 down to -15.4 and those of phase 2 from -16 to -19.4, so the bands do not touch.
      const float g = 0.3f + 0.1f * static_cast<float>(tlvr::at1(*r.refl_phase, k) - 1);
      if (!(xmin < pos && pos < xmax) || !(g * offset > ymin)) continue;
      float gx1 = 0.0f, gy1 = 0.0f, gx2 = 0.0f, gy2 = 0.0f;
      // IGrJoin works in graphics units, so both ends are converted from plot units first. The
      // lower end is held at ymin, which keeps a tick from running out of the frame.
      gk::IPgUnitsToGrUnits(pos, g * offset, gx1, gy1);
      gk::IPgUnitsToGrUnits(pos, std::max((g + 0.085f) * offset, ymin), gx2, gy2);
      gk::IGrJoin(gx1, gy1, gx2, gy2);
    }
  }
  // The order matters: after the curves and ticks, so that these are covered within the excluded
  // regions, and before the border and scales, so that those stay visible.
  if (prefs.quick_match_foreground) QuickViewPrf_Mask_Excluded(xmin, ymin, xmax, ymax);

  gk::IGrColourRGB(black);
  gk::IGrLineWidth(1.0f);
  gk::IPgBorder();
  Set_Graph_Text(prefs.title.colour, prefs.title.size, prefs.title.font, 1);
  // Set after Set_Graph_Text, which is given the size from the preferences, so that the fixed size
  // is the one in force. The same holds for the scales below.
  gk::IGrCharSize(0.013333f, 0.04f);
  gk::IPgTitle(tlvr::text::cut_to(trimmed(p.title), 180), 'C');
  Set_Graph_Text(prefs.x_label.colour, prefs.x_scale.size, prefs.x_scale.font, prefs.x_scale.style);
  gk::IGrCharSize(0.013333f, 0.04f);
  gk::IPgXScale("TN");
  gk::IPgYScale("TN");
  // An unknown variable leaves both axis titles blank.
  const std::string variable(trimmed(p.scattering_variable));
  std::string x_title = " ", y_title = " ";
  if (variable == "2theta") {
    x_title = "2Theta";
    y_title = "Intensity (arb. units)";
  } else if (variable == "TOF") {
    x_title = "TOF (usec)";
    y_title = "Intensity (arb. units)";
  } else if (variable == "mono") {
    x_title = "Intensity (arb. units)";
    y_title = "Fcalc. - Fobs.";
  }
  gk::IPgXLabel(x_title, 'C');
  gk::IPgYLabel(y_title);
  // All the drawing above went into the bitmap; this copy brings it to the screen in one go and
  // makes the window the target again for the mouse.
  show_bitmap();
  gk::InfoError(1);
}

void QuickViewPrf_Plot_Again() {
  if (window() < 0) return;
  const auto& s = st();
  if (s.valid.empty()) {
    QuickViewPrf_Welcome();
  } else {
    QuickViewPrf_Plot(s.full.xmin, s.full.xmax, s.full.ymin, s.full.ymax);
  }
}

void QuickViewPrf_Refresh() {
  // Copies the existing picture without reading or plotting anything, so it is cheap enough for
  // repeated calls.
  if (!Plot_State.quick_view_open || window() < 0 || st().bitmap == 0) return;
  show_bitmap();
  gk::InfoError(1);
}

void ihand_winqvprf(int kind, const gk::Win_Message& message) {
  if (window() < 0) return;
  gk::WindowSelect(window());
  // Done before each message is handled, because drawing elsewhere may have left another target or
  // other units, and the zoom rectangles are drawn without setting up their own.
  window_target();
  switch (kind) {
    case gk::MenuSelect:
      switch (message.value1) {
        case qv_scan: scan_folder(); break;
        case qv_previous: step(-1); break;
        case qv_next: step(+1); break;
        case qv_hand_over: hand_over(); break;
        case qv_close: close_window(); break;
        default: break;
      }
      break;
    case gk::MouseButDown:
    case gk::MouseButUp:
    case gk::MouseMove: mouse(kind, message); break;
    // An uncovered window needs only the copy. A change of size needs a new plot, as the bitmap
    // still has the old size; that plot keeps the zoomed range.
    case gk::Expose: show_bitmap(); break;
    case gk::Resize:
      if (!st().valid.empty())
        QuickViewPrf_Plot(st().view.xmin, st().view.xmax, st().view.ymin, st().view.ymax);
      else
        QuickViewPrf_Welcome();
      break;
    case gk::CloseRequest:
      // The mouse messages are switched off only when the main window shows no plot; in its other
      // modes they are left on.
      if (Plot_State.PlotMode == "none") {
        gk::WMessageEnable(gk::MouseMove, 0);
        gk::WMessageEnable(gk::MouseButUp, 0);
        gk::WMessageEnable(gk::MouseButDown, 0);
      }
      close_window();
      break;
    default: break;
  }
}

}  // namespace vantor2006
