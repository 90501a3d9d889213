// The detector mode's cross-section and zone-surface windows, the panel's
// outside choices (instrument file, numor search, data folder,
// preferences), and the reciprocal grid built off the window's thread.
#include "detector_windows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "detector_mode.h"
#include "sections_and_surface.h"
#include "plot_state.h"
#include "preferences.h"
#include "preferences_dialog.h"
#include "tlvr_fixed_text.h"
#include "tlvr_message_boxes.h"
#include "tlvr_numor_data.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
namespace nd = tlvr::numor_data;
namespace det = vantor2006::detector;
using tlvr::text::trimmed;

namespace {

const nd::Crystal_Scan_Type* current_numor() { return Current_Detector_Numor(); }

void info_box(const std::string& text) { tlvr::message_boxes::show_info_box(text); }
void error_box(const std::string& text) { tlvr::message_boxes::show_error_box(text); }

// The cross section drawn into the current drawing target: a line of the
// 50 samples over the x extent of the drawn line.
void plot_cross_section() {
  // Draws into whatever target the caller has selected and selects none itself, so
  // Draw_Section_Window must choose its window first.
  auto& d = Detector2D;
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrColourRGB(gk::IRGB(255, 255, 255));
  gk::IGrAreaClear();
  const std::vector<float>& values = d.section_profile;
  std::vector<float> x(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    x[i] = i < d.section_points.size() ? d.section_points[i][0] : static_cast<float>(i + 1);
  float x_first = 0.0f, x_last = 1.0f;
  if (!x.empty()) {
    // The line may have been drawn from right to left, so the extent is searched for rather than
    // taken from the first and last point. Without samples it stays 0 to 1.
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    x_first = *lo;
    x_last = *hi;
  }
  const std::array<float, 4> range = det::Profile_Range(x_first, x_last, values);
  // The record keeps area and limits as pairs, low and high x and then low and high y. The plot
  // calls below take corners instead, which is why range[2] comes before range[1] there.
  d.section_record = {0.15f, 0.9f, 0.15f, 0.9f, range[0], range[1], range[2], range[3]};
  gk::IPgArea(0.15f, 0.15f, 0.9f, 0.9f);
  gk::IPgUnits(range[0], range[2], range[1], range[3]);
  gk::IGrColourRGB(gk::IRGB(0, 0, 0));
  gk::IGrCharSize(0.0133f, 0.04f);
  gk::IPgTitle("Cross Section", 'C');
  gk::IPgXLabel("Pixels", 'C');
  gk::IPgYLabelPosition("Intensity", "CR");  // turned to read upwards, not a letter a line
  gk::IPgBorder();
  gk::IPgXScale("NT");
  gk::IPgYScale("NT");
  if (!values.empty()) {
    gk::IPgNewPlot(1);
    gk::IPgStyle(1, gk::PgNoMarker, gk::PgSolidLine, gk::IRGB(131, 0, 0));
    gk::IPgXYPairs(x, values, 1);
  }
  gk::InfoError(1);
}

// Back to the drawing pane with the area of its last picture.
void back_to_pane() {
  const auto& d = Detector2D;
  // Without an open pane there is nothing to return to. Otherwise both the selected window and the
  // drawing target are set back, since the child windows change them.
  if (d.win_mode2d <= 0) return;
  gk::WindowSelect(d.win_mode2d);
  gk::IGrSelect(gk::DrawWin, d.win_mode2d);
}

std::array<float, 16> identity_view() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The centre of the zone, which the camera looks at: the scene is built
// about it.
std::array<float, 2> zone_centre() {
  const auto& s = Plot_State;
  // The middle of the chosen limits: 10 to 30 gives 20. Plot_Zone_Surface3D shifts the mesh by
  // this point.
  return {s.WinXmin + (s.WinXmax - s.WinXmin) * 0.5f, s.WinYmin + (s.WinYmax - s.WinYmin) * 0.5f};
}

void close_gl_window() {
  auto& d = Detector2D;
  // The GL selection is released before its window is closed, and the handle becomes -1 so that
  // the tests for an open window fail from here on.
  gk::WglSelect(0);
  if (d.win_gl > 0) gk::WindowCloseChild(d.win_gl);
  d.win_gl = -1;
  back_to_pane();
}

}  // namespace

// Each window is closed only if its handle is positive, so this may be called with none, one or
// both open. The pane is selected again in each case.
void Close_Detector_Windows() {
  auto& d = Detector2D;
  if (d.win_section > 0) {
    gk::WindowCloseChild(d.win_section);
    d.win_section = -1;
  }
  if (d.win_gl > 0) close_gl_window();
  back_to_pane();
}

// ---------------------------------------------------------------------------
// Cross section and omega scan.

void Compute_Section_Profile() {
  auto& d = Detector2D;
  // For an instrument without section plots the former profile is left as it is. The same holds
  // below when no section line has been drawn yet.
  if (!det::Has_Section_Plots(d.Instrument_2D)) return;
  if (d.view_kind == 0) {
    if (d.section_points.empty()) return;
    d.section_profile = det::Section_Profile(d.image, d.section_points);
  }
  // The omega scan's values are taken as it is drawn (Plot_Omega_Scan).
}

// Chooses the plot by view: the section of an image, or the omega scan. Neither target nor profile
// is prepared here, so for an image the profile last computed is drawn.
void Plot_Section_Scan() {
  const auto& d = Detector2D;
  if (d.view_kind == 0) {
    plot_cross_section();
  } else if (d.view_kind == 1) {
    Plot_Omega_Scan();
  }
}

void Open_Section_Window() {
  auto& d = Detector2D;
  // An open window is kept and reused, so there is at most one section window and its handle is
  // not overwritten.
  if (d.win_section > 0) return;
  int handle = 0;
  gk::WindowOpenChild(handle, 0, gk::KitDefault, gk::KitDefault, 600, 450, "Cross Section");
  d.win_section = handle;
  // Opening a child must not leave later drawing calls pointed at it, so the pane is made current
  // again.
  back_to_pane();
}

void Draw_Section_Window() {
  auto& d = Detector2D;
  if (d.win_section <= 0) return;
  gk::IGrSelect(gk::DrawWin, d.win_section);
  // The profile is taken anew from the present image and line at every drawing, so the window
  // follows a change of frame or numor.
  Compute_Section_Profile();
  plot_cross_section();
  d.plot_current = true;
  back_to_pane();
}

// ---------------------------------------------------------------------------
// Zone surface.

void Open_Zone_Window() {
  auto& d = Detector2D;
  // As with the section window, a second zone reuses the open window. Only the window is made
  // here; Plot_Zone_Surface3D fills it.
  if (d.win_gl > 0) return;
  int handle = 0;
  gk::WindowOpenChild(handle, 0, gk::KitDefault, gk::KitDefault, 600, 500, "Zone Surface");
  d.win_gl = handle;
  back_to_pane();
}

// The third column of the view matrix is the direction from the target to the eye. With the
// identity view and d = 10, the eye stands at (0, 0, 10).
std::array<float, 3> Zone_Eye(float d, const std::array<float, 16>& m) { return {d * m[8], d * m[9], d * m[10]}; }

std::array<float, 16> Turn_View(const std::array<float, 16>& m, float about_y, float about_x) {
  // Column-major 4 x 4 matrices: element (row r, column c) at c * 4 + r.
  const auto multiply = [](const std::array<float, 16>& a, const std::array<float, 16>& b) {
    std::array<float, 16> c{};
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) {
        float sum = 0.0f;
        // Row of a times column of b, in the column-major order: a's element (row, k) is at k * 4
        // + row and b's (k, col) at col * 4 + k.
        for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
        c[col * 4 + row] = sum;
      }
    return c;
  };
  const double pi = 3.14159265358979323846;
  // The angles come in degrees and are turned into radians for the sine and cosine.
  const float ay = static_cast<float>(about_y * pi / 180.0), ax = static_cast<float>(about_x * pi / 180.0);
  std::array<float, 16> ry = identity_view(), rx = identity_view();
  ry[0] = std::cos(ay);
  ry[8] = std::sin(ay);
  ry[2] = -std::sin(ay);
  ry[10] = std::cos(ay);
  rx[5] = std::cos(ax);
  rx[9] = -std::sin(ax);
  rx[6] = std::sin(ax);
  rx[10] = std::cos(ax);
  // The new turns are multiplied on the right, so they act about the axes of the view as already
  // turned, not about fixed ones. From the identity, 90 degrees about y moves the third column to
  // (1, 0, 0), and Zone_Eye then puts the eye on the x axis.
  return multiply(multiply(m, ry), rx);
}

// Draws the mesh already loaded from the eye given by distance and view. It builds nothing, so
// Plot_Zone_Surface3D must have defined the facets beforehand; turning and zooming need only this
// call.
void Gl_Update_View(float d, const std::array<float, 16>& m) {
  const auto& s = Detector2D;
  if (s.win_gl <= 0) return;
  gk::IGrSelect(gk::DrawWin, s.win_gl);
  if (!gk::gl_context_active()) {
    // The kit's own renderer draws into the window: a fresh picture.
    gk::IGrColourRGB(gk::IRGB(255, 255, 255));
    gk::IGrAreaClear();
  }
  const std::array<float, 3> eye = Zone_Eye(d, m);
  gk::W3dCamera(eye[0], eye[1], eye[2]);
  gk::IGrColourRGB(gk::IRGB(0, 0, 255));
  gk::W3dRender(gk::RenderGouraud);
  // The window was selected with a double buffer, so the rendered picture appears only with this
  // swap.
  gk::WglSwapBuffers();
  gk::InfoError(1);
}

// Builds the surface once and then runs its own message loop, returning only when a close request
// arrives or when the zone is too small. Drags and the wheel change just the view and the
// distance; the mesh stays the same.
void Plot_Zone_Surface3D() {
  auto& d = Detector2D;
  if (d.win_gl <= 0) return;
  gk::WindowSelect(d.win_gl);
  gk::IGrSelect(gk::DrawWin, d.win_gl);
  gk::WglSelect(gk::DrawWin, d.win_gl, gk::WglDoubleBuffer);
  // At least one pixel, so that Drag_Turn is not handed a width of zero.
  const int width = std::max(1, gk::WInfoWindow(gk::WindowWidth));
  const auto& s = Plot_State;
  const std::optional<det::Zone_Surface> surface =
      det::Build_Zone_Surface(d.image, d.reciprocal_view, {s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax});
  // A zone that gives no surface ends here before any scene is set up. The GL selection and the
  // pane are put back as they were needed for drawing the image.
  if (!surface) {
    info_box(det::zone_too_small);
    gk::WglSelect(0);
    back_to_pane();
    return;
  }
  // One quadrilateral mesh of material 1, pure blue, built about the
  // zone's centre (the camera's target).
  const std::array<float, 2> centre = zone_centre();
  const std::size_t n = surface->vertices.size();
  std::vector<float> x(n), y(n), z(n);
  for (std::size_t v = 0; v < n; ++v) {
    x[v] = surface->vertices[v][0];
    y[v] = surface->vertices[v][1];
    z[v] = surface->vertices[v][2];
  }
  gk::W3dReset(static_cast<int>(n) + 8, static_cast<int>(surface->facets.size()) + 8, 8);
  gk::W3dDefineMaterial(1, gk::IRGB(0, 0, 255));
  gk::W3dSelectMaterial(1);
  gk::W3dTransformReset();
  // The shift must be set before the vertices are handed over, so that the zone's centre comes to
  // lie at the origin in x and y. The heights are not shifted. The reset after it ends the shift.
  gk::W3dTranslate(-centre[0], -centre[1], 0.0f);
  gk::W3dVertices(x, y, z);
  gk::W3dTransformReset();
  gk::IGrColourRGB(gk::IRGB(0, 0, 255));
  // Facets refer to vertices by number, so the vertices have to be defined first, in the order in
  // which the surface lists them.
  for (const auto& f : surface->facets) gk::W3dFacet({f[0], f[1], f[2], f[3]});
  d.zone_vertices = static_cast<int>(n);
  d.zone_facets = static_cast<int>(surface->facets.size());

  // The eye three times the image's largest value away (not nearer than the
  // wheel's stop), looking down the view axis.
  float zmax = -std::numeric_limits<float>::max();
  for (const float v : d.image.values) zmax = std::max(zmax, v);
  // A largest value of 500 puts the eye at 1500. A largest value of 2 would give 6, so the stop of
  // 10 applies, as it does for an image without values.
  float distance = std::max(3.0f * zmax, 10.0f);
  std::array<float, 16> view = identity_view();
  d.zone_distance = distance;
  d.zone_view = view;
  Gl_Update_View(distance, view);

  bool dragging = false;
  std::array<int, 2> start{};
  for (;;) {
    // Both are made fresh for each message, and `update` gathers what the message changed, so
    // there is one redraw at the end of the turn and none for messages that change nothing.
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    bool update = false;
    switch (kind) {
      case gk::MouseButDown:
        if (m.value1 == gk::LeftButton) {
          // Releases are reported only while a drag is under way. The start point is stored here
          // because the first move is measured from it.
          gk::WMessageEnable(gk::MouseButUp, 1);
          start = {m.x, m.y};
          dragging = true;
        } else if (m.value1 == gk::WheelAway || m.value1 == gk::WheelToward) {
          // The wheel acts on the distance alone and leaves the view matrix as turned.
          distance = det::Wheel_Distance(distance, m.value1 == gk::WheelAway);
          update = true;
        }
        break;
      case gk::MouseButUp:
        if (m.value1 == gk::LeftButton) {
          gk::WMessageEnable(gk::MouseButUp, 0);
          dragging = false;
        }
        break;
      case gk::MouseMove:
        if (dragging) {
          const std::array<int, 2> now{m.x, m.y};
          const std::array<float, 2> turn = det::Drag_Turn(start, now, width);
          view = Turn_View(view, turn[0], turn[1]);
          // The start moves along with the pointer, since Turn_View adds to the present view.
          // Measuring from the first press each time would count the earlier part of the drag
          // again.
          start = now;
          update = true;
        }
        break;
      case gk::Expose:
      case gk::Resize: update = true; break;
      case gk::CloseRequest:
        // Every close request of the mode closes this window first.
        close_gl_window();
        return;
      default: break;
    }
    if (update) {
      // The camera is recorded in the shared state before the redraw, so that state agrees with
      // the picture shown.
      d.zone_distance = distance;
      d.zone_view = view;
      Gl_Update_View(distance, view);
    }
  }
}

// ---------------------------------------------------------------------------
// The panel's outside choices.

void Choose_Instrument_File() {
  std::string name;
  gk::WSelectFile("all files|*.*|", gk::LoadDialog, name, "Open instrument file");
  // A cancelled dialog or a blank name leaves here, before the current instrument is touched.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || trimmed(name).empty()) return;
  nd::Read_Current_Instrm(name);
  gk::WDialogSelect(dialog_detector_panel);
  if (nd::err_numor) {
    error_box(std::string(trimmed(nd::err_numor_message)));
    // The error flag is shared by the calls on numor data and stays set until cleared. Left
    // standing, it would make a later check report this failure again.
    nd::err_numor = false;
    nd::err_numor_message.clear();
    return;
  }
  gk::WDialogPutString(field_instrument_file, name);
}

void Search_Numor() {
  auto& d = Detector2D;
  gk::WDialogSelect(dialog_detector_panel);
  // These stand for no choice: year entry 1 is "----", and cycle entry 8 is read below as no
  // cycle.
  int numor = 0, year_entry = 1, cycle_entry = 8;
  gk::WDialogGetInteger(field_search_numor, numor);
  gk::WDialogGetMenu(combo_year, year_entry);
  gk::WDialogGetMenu(combo_cycle, cycle_entry);
  // The first year entry is no year; otherwise its last two digits.
  int year = -1;
  if (year_entry > 1 && year_entry <= static_cast<int>(d.year_list.size())) {
    const std::string& text = d.year_list[static_cast<std::size_t>(year_entry - 1)];
    // Takes the last two digits: "1987" gives 87. The entry counts from 1, hence the step down by
    // one for the list index.
    year = text.size() >= 4 ? std::stoi(text.substr(2, 2)) : -1;
  }
  const int cycle = cycle_entry == 8 || cycle_entry < 1 ? -1 : cycle_entry;
  const char* ask = "Please, Select a Year and the Reactor cycle on the respective list!!";
  if (year == -1 ? cycle != -1 : (year == 0 || cycle <= 0)) {
    info_box(ask);
    return;
  }
  nd::Raw_Data_Directory();
  gk::WCursorShape(gk::CursorBusy);
  std::string path;
  // With no year chosen, the path is sought without year and cycle, leaving those arguments to
  // their defaults.
  if (year == -1) {
    nd::Scan_File_Path(numor, trimmed(d.Instrument_2D), path);
  } else {
    nd::Scan_File_Path(numor, trimmed(d.Instrument_2D), path, year, cycle);
  }
  gk::WCursorShape(gk::CursorArrow);
  gk::WDialogSelect(dialog_detector_panel);
  // A blank path means the numor was not found. The search fields go back to their starting
  // entries, while the data directory and the read range keep their values.
  if (trimmed(path).empty()) {
    nd::err_numor = false;
    error_box("Given Numor not found! Please check it!");
    gk::WDialogPutInteger(field_search_numor, 1);
    gk::WDialogPutOption(combo_year, 1);
    gk::WDialogPutOption(combo_cycle, 8);
    return;
  }
  const std::string found(trimmed(path));
  const std::size_t cut = found.find_last_of(gk::InfoOpSystemSeparator());
  // The separator is kept at the end of the directory: with '/' as separator, "data/1502" gives
  // "data/". A path without one gives an empty directory.
  const std::string directory = cut == std::string::npos ? std::string() : found.substr(0, cut + 1);
  nd::Instrument_File_Directory(directory);
  if (nd::err_numor) {
    error_box(std::string(trimmed(nd::err_numor_message)));
    nd::err_numor = false;
    return;
  }
  gk::WDialogPutString(field_data_directory, nd::Instrm_Directory);
  gk::WCursorShape(gk::CursorBusy);
  Scan_Numor_Directory(true);
  gk::WCursorShape(gk::CursorArrow);
  // Set after the directory has been scanned, so that the read range ends as the found numor
  // alone, whatever the scan put there.
  gk::WDialogPutInteger(spin_read_from, numor);
  gk::WDialogPutInteger(spin_read_to, numor);
}

void Choose_Data_Directory() {
  gk::WDialogSelect(dialog_detector_panel);
  std::string directory;
  // The directory shown in the panel is passed to the dialog as its starting value and comes back
  // in the same string.
  gk::WDialogGetString(field_data_directory, directory);
  gk::WSelectDir(0, directory, "Select Data Directory");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  nd::Instrument_File_Directory(std::string(trimmed(directory)));
  gk::WDialogSelect(dialog_detector_panel);
  if (nd::err_numor) {
    error_box(std::string(trimmed(nd::err_numor_message)));
    // Cleared once reported, for the next check. The panel's directory text is changed only after
    // this test, so a failed choice leaves it as it was.
    nd::err_numor = false;
    return;
  }
  gk::WDialogPutString(field_data_directory, nd::Instrm_Directory);
  Scan_Numor_Directory(false);
}

void Detector_Preferences() {
  // The plot mode is set before the dialog opens. The views are redrawn afterwards only if there
  // is a current picture.
  Plot_State.PlotMode = "graph_2dcontour";
  Preferences_Dialog(Detector2D.win_mode2d);
  gk::WDialogSelect(dialog_detector_panel);
  if (Detector2D.plot_current) Redraw_Detector_Views();
}

// ---------------------------------------------------------------------------
// The grid off the window's thread.

Grid_Build::Grid_Build(const nd::Crystal_Scan_Type& scan)
    : progress_(std::make_shared<det::Grid_Build_Progress>()), frames_(scan.n_frames) {
  // The worker gets its own share of the progress object and does not reach it through this
  // object. The scan is held by reference only, so it must outlive the build and stay unchanged
  // meanwhile.
  const std::shared_ptr<det::Grid_Build_Progress> progress = progress_;
  // The async policy forces a separate thread. A deferred task would run only at get(), and
  // wait_for() would never report it ready. The report is gathered as text, so the worker does not
  // write to the console itself.
  result_ = std::async(std::launch::async, [&scan, progress] {
    Result r;
    std::ostringstream out;
    r.built = det::Build_Reciprocal_Grid(scan, r.grid, out, progress.get());
    r.report = out.str();
    return r;
  });
}

// Asks the worker to stop and waits until it has, because it still reads the caller's scan. After
// take() the future is no longer valid and nothing is left to wait for.
Grid_Build::~Grid_Build() {
  if (!result_.valid()) return;
  cancel();
  result_.wait();
}

bool Grid_Build::done() const { return wait_for(0); }

bool Grid_Build::wait_for(int milliseconds) const {
  // A result already taken counts as done; waiting on a future without a state is undefined.
  if (!result_.valid()) return true;
  return result_.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
}

// Hands the result over once: get() empties the future, so a second call returns false. Called
// before the build is done, it blocks. `grid` is replaced only on success.
bool Grid_Build::take(det::Reciprocal_Grid& grid) {
  if (!result_.valid()) return false;
  Result r;
  try {
    // An exception thrown in the worker is raised again here, on the caller's thread.
    r = result_.get();
  } catch (const std::exception&) {
    // Memory the grid could not have: no grid.
    return false;
  }
  report_ = std::move(r.report);
  // The report is kept even when no grid was built, so it can still be read after a failure.
  if (!r.built) return false;
  grid = std::move(r.grid);
  return true;
}

namespace {

// The panel's controls that change the data, and the toolbar's commands.
const std::vector<int> data_controls{1577, 1656, 1657, 1658, 1620, 1626, 1627, 1628, 1579, 1578, 1582,
                                     1583, 1584, 2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020,
                                     2024, 1586, 1648, 1649, 1650, 1651, 1652, 1653, 1654, 1597};
const std::vector<int> toolbar_commands{40181, 40182, 40183, 40184, 40185, 40189, 40190};

void show_progress(const Grid_Build& build) {
  const auto& d = Detector2D;
  gk::WindowSelect(d.win_mode2d);
  gk::WindowOutStatusBar(1, " Building the reciprocal grid: frame " + std::to_string(build.frames_done()) +
                                " of " + std::to_string(build.frames()));
}

}  // namespace

// Keeps the window answering while a worker builds the grid: the controls that change the data are
// disabled, messages are served in a loop, and the controls are put back at the end. False means
// no current numor, a leave request, or a build that failed.
bool Build_Grid_Responsive() {
  auto& d = Detector2D;
  const nd::Crystal_Scan_Type* r = current_numor();
  if (r == nullptr) return false;
  gk::WDialogSelect(dialog_detector_panel);
  std::vector<int> kept_states;
  for (const int f : data_controls) {
    // Each state is read before the control is disabled and stored in list order. The restore at
    // the end goes by the same index, so a control that was disabled before stays disabled.
    kept_states.push_back(gk::WInfoFieldState(f));
    gk::WDialogFieldState(f, gk::FieldDisabled);
  }
  std::vector<int> kept_commands;
  for (const int c : toolbar_commands) {
    kept_commands.push_back(gk::WMenuGetState(c, gk::ItemEnabled));
    gk::WMenuSetState(c, gk::ItemEnabled, 0);
  }
  gk::WCursorShape(gk::CursorBusy);
  d.grid_building = true;
  bool built = false;
  {
    // The inner block bounds the build's life: its destructor has waited for the worker before
    // grid_building is cleared and the controls return.
    Grid_Build build(*r);
    show_progress(build);
    int shown = 0;
    for (;;) {
      // Waiting messages first: the window answers before the result is taken.
      int kind = 0;
      gk::Win_Message m;
      gk::WMessagePeek(kind, m);
      if (kind != 0) {
        switch (kind) {
          case gk::Expose:
          case gk::Resize:
            // The section window is redrawn by its own routine. Paint messages of the surface
            // window are passed over, and those of other windows repaint the pane.
            if (m.win == d.win_section && kind == gk::Expose) {
              Draw_Section_Window();
            } else if (m.win != d.win_section && m.win != d.win_gl) {
              back_to_pane();
              Repaint_Detector_Pane();
            }
            break;
          case gk::MouseMove: Detector_Mouse_Readout(kind, m); break;
          case gk::CloseRequest:
            if (m.win == d.win_mode2d) {
              // The pane is not closed here. The build is told to stop and the wish to leave is
              // noted; the loop then runs on until the worker has finished.
              build.cancel();
              detector_leave_pending = true;
            } else if (m.win == d.win_section && d.win_section > 0) {
              gk::WindowCloseChild(d.win_section);
              d.win_section = -1;
              back_to_pane();
            } else if (m.win == d.win_gl && d.win_gl > 0) {
              close_gl_window();
            }
            break;
          default: break;  // pushes, field changes, commands, presses: the data stays as it is
        }
        // Goes back for the next message at once, so the queue is emptied before the build is
        // looked at again.
        continue;
      }
      if (build.done()) break;
      // The status text is written only when the frame count has moved, not at every pass of the
      // loop.
      if (build.frames_done() != shown) {
        shown = build.frames_done();
        show_progress(build);
      }
      // Rests for up to 20 milliseconds, but wakes as soon as the result is ready. Without the
      // pause the loop would spin; a much longer one would make the window slow to answer.
      build.wait_for(20);
    }
    // With a leave pending the result is not taken, even if the grid was completed, and the former
    // grid stays in place.
    built = !detector_leave_pending && build.take(d.grid);
    if (built) std::cout << build.report() << std::flush;
  }
  d.grid_building = false;
  gk::WCursorShape(gk::CursorArrow);
  // The status line is cleared of the progress text only if the pane is still open.
  if (d.win_mode2d > 0) {
    gk::WindowSelect(d.win_mode2d);
    gk::WindowOutStatusBar(1, "");
  }
  gk::WDialogSelect(dialog_detector_panel);
  for (std::size_t i = 0; i < data_controls.size(); ++i) gk::WDialogFieldState(data_controls[i], kept_states[i]);
  for (std::size_t i = 0; i < toolbar_commands.size(); ++i)
    gk::WMenuSetState(toolbar_commands[i], gk::ItemEnabled, kept_commands[i]);
  return built;
}

}  // namespace vantor2006
