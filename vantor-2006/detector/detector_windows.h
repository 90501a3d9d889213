// The detector mode's extra windows and the panel's outside choices: the
// cross-section window (the image sampled along the drawn line), the
// OpenGL window of a zone's surface with its own message loop (turned by a
// drag, the eye moved with the wheel), the instrument file, the numor
// search by number, year and reactor cycle, the data folder, the
// preferences, and the reciprocal grid built on a worker thread while the
// window keeps answering.
#pragma once

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "reciprocal_grid.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

// Buttons of the panel handled here.
inline constexpr int button_year_search = 1628;

// ---- The cross section (view kind 0) and the omega scan's values.
// The section of the image along the drawn line (only for KS8, KR4 and
// KS8new; other instruments keep the values computed last).
void Compute_Section_Profile();
// The cross section drawn into the current drawing target, the section
// window (view kind 0); the omega scan into the drawing pane (view kind 1).
void Plot_Section_Scan();
// Opens the cross-section window when it is closed.
void Open_Section_Window();
// The section computed again and drawn into its window (when open).
void Draw_Section_Window();

// The cross-section and surface windows closed when open, the drawing pane
// current again.
void Close_Detector_Windows();

// ---- The zone surface.
// Opens the OpenGL window of the zone surface when it is closed.
void Open_Zone_Window();
// The surface of the zone (the window limits) of the image in the OpenGL
// window, then the window's own loop until it is closed; at once after the
// message for a zone too small.
void Plot_Zone_Surface3D();
// The camera d away from the zone's centre along the view axis of m (the
// third column of the turn), the scene rendered and shown.
void Gl_Update_View(float d, const std::array<float, 16>& m);
// The eye of a view: d times the view axis of m (elements 9, 10, 11 in
// storage order, the third column).
std::array<float, 3> Zone_Eye(float d, const std::array<float, 16>& m);
// The view matrix turned by `about_y` degrees about y, then `about_x`
// degrees about x (each turn multiplied on the right).
std::array<float, 16> Turn_View(const std::array<float, 16>& m, float about_y, float about_x);

// ---- The panel's outside choices.
void Choose_Instrument_File();  // "..." of the instrument file
void Search_Numor();            // "Search"
void Choose_Data_Directory();   // "..." of the data directory
void Detector_Preferences();    // "Preferences"

// ---- The reciprocal grid off the window's thread.
// A build of the grid on a worker thread: the numor's pixels binned there
// while the caller's thread serves the window; the result taken back on the
// caller's thread once done.
class Grid_Build {
 public:
  // Starts the build of the numor's grid; the numor, the detector geometry
  // and the orientation must stay as they are until it is taken back.
  explicit Grid_Build(const tlvr::numor_data::Crystal_Scan_Type& scan);
  ~Grid_Build();  // asks the worker to stop and waits for it
  Grid_Build(const Grid_Build&) = delete;
  Grid_Build& operator=(const Grid_Build&) = delete;
  // The build has ended (done or stopped).
  bool done() const;
  // Waits at most that long for the end; true when it has ended.
  bool wait_for(int milliseconds) const;
  // Frames binned so far, and the numor's frames.
  int frames_done() const { return progress_->frames_done.load(); }
  int frames() const { return frames_; }
  void cancel() { progress_->cancel.store(true); }
  // The grid, once done: true and the grid moved into `grid` when it was
  // built; false when the numor gave none or the build was stopped.
  bool take(detector::Reciprocal_Grid& grid);
  // The lines of bounds, ranges, divisions and steps of the build taken.
  const std::string& report() const { return report_; }

 private:
  struct Result {
    bool built = false;
    detector::Reciprocal_Grid grid;
    std::string report;
  };
  std::shared_ptr<detector::Grid_Build_Progress> progress_;
  int frames_ = 0;
  std::future<Result> result_;
  std::string report_;
};

// The grid of the current numor built as Grid_Build does, with the window
// served meanwhile: the panel's controls that change the data greyed,
// pushes, field changes and commands dropped, the picture repainted, the
// pointer read out, the progress in the status bar, a close request of the
// mode's window stopping the build (and leaving the mode after). True when
// a grid was built and stored.
bool Build_Grid_Responsive();

// The mode's window was asked to close while the grid was built.
inline bool detector_leave_pending = false;

}  // namespace vantor2006
