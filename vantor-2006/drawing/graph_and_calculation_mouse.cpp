// The mouse of the contour and 3-D graphs and the clicks of the calculation
// tools on the lists of Peak_Lists.
#include "graph_and_calculation_mouse.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "plot_state.h"
#include "picture_frame.h"
#include "peak_lists.h"
#include "peak_detection.h"
#include "profile_list.h"
#include "main_window.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_message_boxes.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_string_utilities.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
using tlvr::message_boxes::show_error_box;
using tlvr::message_boxes::show_info_box;

std::string right_trimmed(const std::string& s) { return std::string(tlvr::text::trimmed(s)); }

// The contour graph's band and the 3-D graph's drag.
struct Contour_Tool {
  // True from a left press to its release; start and end are graphics units, and end holds the
  // corner drawn last so that the next event can erase exactly that rectangle.
  bool band = false;
  float start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  bool inside = false;
} contour;

// last_x and last_y hold the previous mouse position of the drag, not the press point, so each
// move is judged against the one before it.
struct Turn_Tool {
  bool dragging = false;
  float last_x = 0, last_y = 0;
} turn;

// Draws with whatever colour, line width and plot mode are current; under mode "E" a second call
// with the same corners removes the rectangle again.
void band_rectangle(float x1, float y1, float x2, float y2) {
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrRectangle(x1, y1, x2, y2);
}

// The first profile at or above the temperature t (locate_r over the
// temperatures of the loaded profiles).
int pattern_at_temperature(float t) {
  // The list is rebuilt on each call, so it follows the profiles now loaded. The result counts
  // from 1 and may lie outside 1..nperfiles; the caller brings it into range.
  std::vector<float> temperatures;
  for (int k = 1; k <= nperfiles; ++k) temperatures.push_back(Profile_Pattern(k).t_sample);
  return tlvr::math_general::locate_r(temperatures, nperfiles, t);
}

// Records the profile range and plots it, but does not prepare the grid: a caller that wants a new
// range runs Prepare_MultiFile_Grid first.
void draw_contour(float xmin, float xmax, int first, int last) {
  Plot_State.FirstProfileShown = first;
  Plot_State.LastProfileShown = last;
  plot_graph2dcontour(xmin, xmax, first, last);
}

}  // namespace

// A left press starts a band, moves stretch it, and its release turns it into a new x range and
// profile range. A right press goes back to all profiles.
void MouseMovement_graph2dcontour() {
  auto& s = Plot_State;
  frame::main_window_units();
  const auto& m = Root_Mouse.message;
  float x = 0, y = 0;
  gk::IPgUnitsFromGrUnits(m.gx, m.gy, x, y);
  switch (Root_Mouse.kind) {
    case gk::MouseMove: {
      contour.inside = s.LastXmin <= x && x <= s.LastXmax && 1.0f <= y && y <= static_cast<float>(nperfiles);
      if (!contour.inside) {
        gk::WindowOutStatusBar(3, " ");
        gk::WindowOutStatusBar(4, " ");
      } else {
        gk::WindowOutStatusBar(3, " X= " + right_trimmed(fio::fmt("(F12.4)", x)));
        // Adding 0.5 before the cut to an integer rounds to the nearest number: y = 3.6 shows 4, y
        // = 3.4 shows 3.
        gk::WindowOutStatusBar(4, " Pattern: " + right_trimmed(fio::fmt("(I3)", static_cast<int>(y + 0.5f))));
      }
      if (contour.band) {
        // The old rectangle is drawn a second time to erase it before the new one appears; the
        // order keeps end_x and end_y in step with the screen.
        band_rectangle(contour.start_x, contour.start_y, contour.end_x, contour.end_y);
        band_rectangle(contour.start_x, contour.start_y, m.gx, m.gy);
        contour.end_x = m.gx;
        contour.end_y = m.gy;
      }
      break;
    }
    case gk::MouseButDown:
      if (m.value1 == 1) {
        // Release messages are switched on just for the length of the drag and off again when the
        // button comes up.
        gk::WMessageEnable(gk::MouseButUp, 1);
        contour.band = true;
        gk::IGrLineWidth(2.0f);
        gk::IGrColour("Yellow");
        contour.start_x = contour.end_x = m.gx;
        contour.start_y = contour.end_y = m.gy;
        gk::IGrPlotMode("E");
        // This first rectangle has no size, but it must be drawn: the first move redraws the same
        // corners to erase them, and would otherwise leave a mark.
        band_rectangle(contour.start_x, contour.start_y, contour.end_x, contour.end_y);
      } else if (m.value1 == 3) {
        Get_Xrange_Profiles();
        bool error = false;
        std::string message;
        Prepare_MultiFile_Grid(s.DataXmin, s.DataXmax, 1, nperfiles, error, message);
        // The window takes the data range only if the grid could be prepared; after an error it
        // keeps its x range, and the plot is drawn in either case.
        if (!error) {
          s.WinXmin = s.DataXmin;
          s.WinXmax = s.DataXmax;
        } else {
          show_error_box("ERROR: " + right_trimmed(message));
        }
        draw_contour(s.WinXmin, s.WinXmax, 1, nperfiles);
      }
      break;
    case gk::MouseButUp: {
      // A release counts only if a left press on this graph began a band; other releases change
      // nothing.
      if (m.value1 != 1 || !contour.band) break;
      contour.band = false;
      gk::WMessageEnable(gk::MouseButUp, 0);
      // Erases the last band while mode "E" still holds; only then does normal mode draw the final
      // rectangle.
      band_rectangle(contour.start_x, contour.start_y, contour.end_x, contour.end_y);
      gk::IGrPlotMode("N");
      band_rectangle(contour.start_x, contour.start_y, m.gx, m.gy);
      contour.end_x = m.gx;
      contour.end_y = m.gy;
      float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      gk::IPgUnitsFromGrUnits(contour.start_x, contour.start_y, x1, y1);
      gk::IPgUnitsFromGrUnits(contour.end_x, contour.end_y, x2, y2);
      gk::IGrLineWidth(1.0f);
      // The drag may run either way: from x = 40 back to 20 still gives the range 20 to 40.
      s.WinXmin = std::min(x1, x2);
      s.WinXmax = std::max(x1, x2);
      int first = 0, last = 0;
      // The title of the grid's y axis tells whether y values are pattern numbers, rounded to the
      // nearest (2.6 to 5.2 gives 3 to 5), or temperatures to be looked up.
      if (Grid_Y_Title.find("Patt") != std::string::npos) {
        first = static_cast<int>(std::min(y1, y2) + 0.5f);
        last = static_cast<int>(std::max(y1, y2) + 0.5f);
      } else {
        first = pattern_at_temperature(std::min(y1, y2));
        if (first <= 1) first = 1;
        last = pattern_at_temperature(std::max(y1, y2));
        if (last <= 0) last = nperfiles;
      }
      // A band at most 0.02 wide in x, whatever its height, is taken as a plain click: the last
      // plotted ranges are drawn again without preparing a new grid.
      if (std::fabs(x1 - x2) <= 0.02f) {
        s.WinXmin = s.LastXmin;
        s.WinXmax = s.LastXmax;
        draw_contour(s.WinXmin, s.WinXmax, s.PlottedFirstProfile, s.PlottedLastProfile);
        break;
      }
      // The band may reach past the axes, so both ranges are cut to the loaded profiles and the x
      // range last plotted before the grid is built.
      first = std::max(first, 1);
      last = std::min(last, nperfiles);
      s.WinXmin = std::max(s.WinXmin, s.LastXmin);
      s.WinXmax = std::min(s.WinXmax, s.LastXmax);
      bool error = false;
      std::string message;
      Prepare_MultiFile_Grid(s.WinXmin, s.WinXmax, first, last, error, message);
      if (error) {
        std::string whole = message;
        // Brings the message to exactly 100 characters, padded with blanks or cut.
        whole.resize(100, ' ');
        show_error_box("ERROR: " + whole);
        // After a failed grid the ranges of the last plot are restored, so the redraw below does
        // not use the rejected selection.
        s.WinXmin = s.LastXmin;
        s.WinXmax = s.LastXmax;
        first = s.PlottedFirstProfile;
        last = s.PlottedLastProfile;
      }
      draw_contour(s.WinXmin, s.WinXmax, first, last);
      break;
    }
    default:
      break;
  }
}

// Dragging with any button turns the plot. Each move event changes an angle by one degree however
// far the mouse went, and the graph is replotted at once.
void MouseMovement_graph3d() {
  auto& s = Plot_State;
  const auto& m = Root_Mouse.message;
  switch (Root_Mouse.kind) {
    case gk::MouseButDown:
      gk::WMessageEnable(gk::MouseButUp, 1);
      turn.dragging = true;
      turn.last_x = m.gx;
      turn.last_y = m.gy;
      break;
    case gk::MouseButUp:
      gk::WMessageEnable(gk::MouseButUp, 0);
      turn.dragging = false;
      break;
    case gk::MouseMove:
      if (!turn.dragging) break;
      if (m.gx > turn.last_x) {
        // Rotation stops at 180 and -180 instead of wrapping round; elevation likewise stays
        // between 0 and 45.
        if (s.Rotation3D < 180.0f) s.Rotation3D += 1.0f;
      } else if (s.Rotation3D > -180.0f) {
        s.Rotation3D -= 1.0f;
      }
      if (m.gy > turn.last_y) {
        if (s.Elevation3D < 45.0f) s.Elevation3D += 1.0f;
      } else if (s.Elevation3D > 0.0f) {
        s.Elevation3D -= 1.0f;
      }
      gk::WindowOutStatusBar(3, " Rotation : " + right_trimmed(fio::fmt("(F8.2)", s.Rotation3D)));
      gk::WindowOutStatusBar(4, " Elevation : " + right_trimmed(fio::fmt("(F8.2)", s.Elevation3D)));
      turn.last_x = m.gx;
      turn.last_y = m.gy;
      if (s.PlotMode == "graph3d")
        plot_graph3d(nperfiles, s.DataXmin, s.DataXmax, s.DataYmin, s.DataYmax, s.Rotation3D, s.Elevation3D);
      else if (s.PlotMode == "graph3dsurf")
        plot_graph3dsurf(s.Rotation3D, s.Elevation3D);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------

void Calculation_Click(float x, float y) {
  switch (Plot_State.CalcTool) {
    case 1: {
      // The scattering variable of the first profile, compared in lower case, decides the fit:
      // "tof" peaks are taken without a width estimate, and other variables ignore the click.
      const std::string variable =
          tlvr::string_utilities::l_case(tlvr::text::trimmed(Profile_Pattern(1).scattering_variable));
      if (variable == "2theta") Mouse_Fit_Peak(x, y, false);
      else if (variable == "tof") Mouse_Fit_Peak(x, y, true);
      break;
    }
    case 2: Mouse_Peak(x, y, Win_Root.peak_insert, Win_Root.peak_delete); break;
    case 3: Mouse_Background_Point(x, y, Win_Root.bkg_insert, Win_Root.bkg_delete); break;
    default: break;
  }
}

// The first click sets the left background point and the second the right one; each later click
// inside that range adds a peak, or deletes the one already there.
void Mouse_Fit_Peak(float x, float y, bool no_fwhm) {
  auto& L = Peak_Lists;
  if (!L.fit_range_left.set) {
    L.fit_range_left.x = x;
    L.fit_range_left.y = y;
    L.fit_range_left.set = true;
    gk::WindowOutStatusBar(1, "Select now the upper limit on background points");
    return;
  }
  if (!L.fit_range_right.set) {
    L.fit_range_right.x = x;
    L.fit_range_right.y = y;
    L.fit_range_right.set = true;
    // The right limit must be strictly larger, which also keeps the division by right - left below
    // from being by zero. When refused, only the right point is cleared, so the next click tries
    // it again.
    if (x <= L.fit_range_left.x) {
      show_error_box(std::string("ERROR: The maximal X-value CANNOT") + '\r' +
                     "       be lower than the minimal X-value");
      L.fit_range_right.set = false;
    }
    gk::WindowOutStatusBar(1, "From now, you only need add/delete peaks into the range define previously");
    return;
  }
  if (L.nfit_peaks >= max_fit_peaks) {
    show_info_box("The maximum number of peaks to fit was reached!");
    return;
  }
  const float left = L.fit_range_left.x, right = L.fit_range_right.x;
  if (x < left || x > right) return;
  // Background under the click, on the straight line through the two limit points: with (10, 100)
  // and (20, 200), x = 15 gives 150.
  const float b = L.fit_range_left.y + (x - left) / (right - left) * (L.fit_range_right.y - L.fit_range_left.y);
  float w = 0.0f;
  if (!no_fwhm) {
    w = tlvr::powder_patterns::Peak_FWHM_Estimate(Profile_Pattern(1), x, y, b);
    // A negative width estimate ends the click before the list is touched, so nothing is added or
    // deleted.
    if (w < 0.0f) return;
  }
  // A click within a thousandth of the range from a listed peak deletes it: for 10 to 20 the reach
  // is 0.01, so a click at 15.008 removes a peak at 15.
  const float reach = 0.001f * (right - left);
  for (int k = 0; k < L.nfit_peaks; ++k) {
    if (std::fabs(L.fit_peaks[static_cast<std::size_t>(k)].position - x) > reach) continue;
    // Later peaks move down one place, so the used entries stay together at 0 to nfit_peaks - 1.
    for (int i = k; i + 1 < L.nfit_peaks; ++i)
      L.fit_peaks[static_cast<std::size_t>(i)] = L.fit_peaks[static_cast<std::size_t>(i + 1)];
    --L.nfit_peaks;
    gk::WindowOutStatusBar(1, "A peak was deleted");
    return;
  }
  Fit_Peak_Record& peak = L.fit_peaks[static_cast<std::size_t>(L.nfit_peaks)];
  peak.position = x;
  peak.intensity = y;
  peak.first_estimate = true;
  if (!no_fwhm) {
    // Half the width to the left, and halfway between background and top: x = 15 and w = 0.4 give
    // 14.8, y = 350 over b = 150 gives 250.
    peak.left_half_position = x - w / 2.0f;
    peak.half_height = (y - b) * 0.5f + b;
    peak.fwhm = w;
    peak.fwhm_known = true;
  }
  ++L.nfit_peaks;
  gk::WindowOutStatusBar(1, "A peak was added");
}

// Acts only when exactly one of the two flags is set; with both or neither the click does nothing.
void Mouse_Peak(float x, float y, bool insert, bool remove) {
  auto& L = Peak_Lists;
  if (insert && !remove) {
    if (L.npeaks >= max_peaks) {
      show_error_box("The limit number of peaks has been attained!");
      return;
    }
    const int count = L.npeaks;
    // The background of the neighbours; a first peak has none to take.
    float background = 0.0f;
    if (count >= 1) {
      std::vector<float> positions;
      for (int i = 0; i < count; ++i) positions.push_back(L.peaks[static_cast<std::size_t>(i)].peak_position);
      const int j = tlvr::math_general::locate_r(positions, count, x);
      // Positions from the search count from 1, the array from 0, hence k - 1.
      const auto at = [&](int k) { return L.peaks[static_cast<std::size_t>(k - 1)].peak_background; };
      background = j < count ? (at(j) + at(j + 1)) / 2.0f : at(count);
    }
    L.peaks[static_cast<std::size_t>(count)] = {x, y, background};
    L.npeaks = count + 1;
    // The new peak was put at the end; sorting restores the order by position that the neighbour
    // search of the next insertion relies on.
    Sort_Xpoints(L.peaks, L.npeaks);
  } else if (remove && !insert) {
    // The catch distance is 1% of the visible x range, so zooming in makes it finer: a window from
    // 20 to 60 gives 0.4. The first peak in the list within it goes, not the nearest.
    const float t = 0.01f * (Plot_State.WinXmax - Plot_State.WinXmin);
    for (int k = 0; k < L.npeaks; ++k) {
      const float p = L.peaks[static_cast<std::size_t>(k)].peak_position;
      if (!(x - t < p && p < x + t)) continue;
      for (int i = k; i + 1 < L.npeaks; ++i) L.peaks[static_cast<std::size_t>(i)] = L.peaks[static_cast<std::size_t>(i + 1)];
      --L.npeaks;
      return;
    }
    show_error_box("No peaks found in this position for removing");
  }
}

// Works like Mouse_Peak, but the clicked y is itself the background value, so no neighbours are
// needed.
void Mouse_Background_Point(float x, float y, bool insert, bool remove) {
  auto& L = Peak_Lists;
  if (insert && !remove) {
    if (L.nbkg_points >= max_bkg_points) {
      show_error_box("The limit number of background points has been attained!");
      return;
    }
    L.bkg_points[static_cast<std::size_t>(L.nbkg_points)] = {x, y};
    ++L.nbkg_points;
    Sort_Xpoints(L.bkg_points, L.nbkg_points);
  } else if (remove && !insert) {
    // Removal needs a match in both directions, each within 1% of the window: with y from 0 to
    // 5000 the click must be less than 50 from the point's height.
    const float tx = 0.01f * (Plot_State.WinXmax - Plot_State.WinXmin);
    const float ty = 0.01f * (Plot_State.WinYmax - Plot_State.WinYmin);
    for (int k = 0; k < L.nbkg_points; ++k) {
      const Bkg_Point& p = L.bkg_points[static_cast<std::size_t>(k)];
      if (!(x - tx < p.position && p.position < x + tx && y - ty < p.background && p.background < y + ty)) continue;
      for (int i = k; i + 1 < L.nbkg_points; ++i)
        L.bkg_points[static_cast<std::size_t>(i)] = L.bkg_points[static_cast<std::size_t>(i + 1)];
      --L.nbkg_points;
      return;
    }
    // Reached only when no point matched, since a removal returns from inside the loop.
    show_error_box("No background point found in this position for removing");
  }
}

}  // namespace vantor2006
