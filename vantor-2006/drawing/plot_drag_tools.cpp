// The plot's drag tools: the window dragged, the excluded-region band, and
// the offset and scaling arrows. Rubber shapes are drawn in exclusive-or in
// yellow (drawn again they vanish); positions are kept in graphics units.
#include "plot_drag_tools.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "excluded_regions.h"
#include "plot_state.h"
#include "picture_frame.h"
#include "graph_and_calculation_mouse.h"
#include "plot_pointer.h"
#include "offsets_and_scaling.h"
#include "preferences.h"
#include "profile_list.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
using tlvr::text::trimmed;

// The plot area in graphics units.
constexpr float area_left = 180.0f, area_right = 1020.0f, area_lower = 120.0f, area_upper = 680.0f;
// Separates the lines of the message box texts built below.
constexpr char carriage_return = '\r';
// Longest confirmation text, in characters. Profile names past it are missing from the question.
constexpr std::size_t confirmation_width = 500;

// Holds either graphics or data units, and the type doesn't tell which. to_data and to_graphics
// convert between them, so check the unit before mixing two points.
struct Point {
  float x = 0.0f, y = 0.0f;
};

// Each handler calls this before it converts the pointer or draws, so that both happen in the main
// window's graphics units.
void on_window() { frame::main_window_units(); }

// Switches the button-up messages. The tools turn them on at a press and off again when the drag
// ends, and their release branches depend on that pairing.
void release_messages(bool on) { gk::WMessageEnable(gk::MouseButUp, on ? 1 : 0); }

void enable_item(int command, bool on) { gk::WMenuSetState(command, gk::ItemEnabled, on ? 1 : 0); }

// Tests against the Last limits, with points on a limit counting as inside. The Win limits are a
// separate set, used for clamping and by the plot drag.
bool inside_drawn(float x, float y) {
  const auto& s = Plot_State;
  return !(x < s.LastXmin || x > s.LastXmax || y < s.LastYmin || y > s.LastYmax);
}

// The read-out of the tools: x and y in parts 3 and 4 inside the drawn
// limits, blanks outside; whether the pointer is inside.
bool read_out(float x, float y) {
  if (!inside_drawn(x, y)) {
    gk::WindowOutStatusBar(3, " ");
    gk::WindowOutStatusBar(4, " ");
    return false;
  }
  gk::WindowOutStatusBar(3, " X= " + std::string(trimmed(fio::fmt("(F12.4)", x))));
  gk::WindowOutStatusBar(4, " Y= " + std::string(trimmed(fio::fmt("(F12.1)", y))));
  return true;
}

Point to_data(const Point& g) {
  Point d;
  Plot_To_Data(g.x, g.y, d.x, d.y);
  return d;
}

Point to_graphics(float x, float y) {
  Point g;
  Data_To_Plot(x, y, g.x, g.y);
  return g;
}

// The question of a tool with the names of the selected profiles, one a
// line; true when the user answers Yes.
bool confirmed(std::string text, const std::vector<int>& selection) {
  // Profile numbers start at 1 and the selection at index 0. The smaller of the two counts bounds
  // the loop, so a selection of another length than the profile list is never read past its end.
  for (int k = 1; k <= std::min(nperfiles, static_cast<int>(selection.size())); ++k)
    if (selection[static_cast<std::size_t>(k - 1)] == 1)
      text += std::string(trimmed(Profile_Record(k).file_name)) + carriage_return;
  // Shortens only what is shown. each_selected still changes the selected profiles whose names
  // were cut off.
  if (text.size() > confirmation_width) text.resize(confirmation_width);
  tlvr::message_boxes::ask_yes_no_box(text, "Confirmation");
  return tlvr::message_boxes::last_box_button == 1;
}

// Calls change with the 1-based number of each selected profile, using the same bound and test as
// confirmed, so the profiles changed are those gathered for the question.
template <typename Change>
void each_selected(const std::vector<int>& selection, Change change) {
  for (int k = 1; k <= std::min(nperfiles, static_cast<int>(selection.size())); ++k)
    if (selection[static_cast<std::size_t>(k - 1)] == 1) change(k);
}

bool left_press(const Root_Mouse_Message& m) { return m.kind == gk::MouseButDown && m.message.value1 == 1; }
bool right_press(const Root_Mouse_Message& m) { return m.kind == gk::MouseButDown && m.message.value1 == 3; }
bool left_release(const Root_Mouse_Message& m) { return m.kind == gk::MouseButUp && m.message.value1 == 1; }
Point pointer(const Root_Mouse_Message& m) { return {m.message.gx, m.message.gy}; }

// ---------------------------------------------------------------------------
// The drag tool.

struct Drag_State {
  bool pressed = false;
  // Where the previous mouse message left the pointer; the next move is measured from here.
  Point last;  // data units
} drag;

// ---------------------------------------------------------------------------
// The excluded-region band.

struct Band_State {
  // 1 from the left press until end_band, otherwise 0.
  int selecting = 0;
  // x1 stays where the drag began and x2 follows the pointer, so x2 may be the smaller.
  float x1 = 0.0f, x2 = 0.0f;  // graphics units
} band;

// The band's edge for the pointer at graphics x `gx`, data x `x`: data x 0
// for a negative x, the plot's left edge left of the drawn range, its right
// edge right of it.
float band_edge(float gx, float x) {
  // With a drawn range of 5 to 90, data x 3 keeps the left edge 180, 40 gives the pointer's own
  // gx, and 95 gives the right edge 1020. The last test overrides the earlier ones.
  const auto& s = Plot_State;
  float edge = area_left;
  if (x < 0.0f) edge = to_graphics(0.0f, s.LastYmin).x;
  else if (x >= s.LastXmin) edge = gx;
  if (x > s.LastXmax) edge = area_right;
  return edge;
}

// In exclusive-or mode a second call with unchanged x1 and x2 removes the band, so call it before
// changing x2 and again afterwards.
void draw_band() {
  gk::IGrFillPattern(gk::FillHatched, 3, gk::HatchRising);
  gk::IGrRectangle(band.x1, area_lower, band.x2, area_upper);
}

// Shared by cancelling and finishing. It leaves x1 and x2 alone, as the release still reads them,
// and leaves the fill pattern and plot mode for the caller to reset.
void end_band() {
  band.selecting = 0;
  enable_item(40110, true);
  release_messages(false);
  Plot_State.MoveMode = 0;
}

// ---------------------------------------------------------------------------
// The scaling tools: one set of values for x, one for y.

struct Scaling_State {
  // Set by mouse moves only; presses and releases rely on the value from the latest move.
  bool inside = false;
  int pressed = 0;
  // Splits the tool into two steps: while false, a press and release choose the reference line;
  // once true, the next press and drag choose the factor.
  bool reference_set = false;
  Point P, E;          // graphics units
  float guide = 0.0f;  // graphics x (x tool) or y (y tool) of the moving guide line
  bool pivot_positive = true;
};

// Kept between calls, because each call handles a single mouse message.
Scaling_State scaling_x, scaling_y;

// What differs between the two scaling tools.
struct Axis {
  bool x;  // the x tool
  // A reference, since an Axis is built anew for each call while the state must outlast it.
  Scaling_State& state;
  char letter() const { return x ? 'X' : 'Y'; }
  std::string pivot_prompt() const {
    return std::string("Select pivot reference point to scaling ") + letter() + ".";
  }
  std::string factor_prompt() const { return std::string("Select multiply factor to scaling ") + letter() + "."; }
  std::string error() const { return std::string("Error selecting ") + letter() + " ref. Try again!"; }
  // The line across the plot at graphics position v: vertical for x.
  void line(float v) const {
    if (x) gk::IGrJoin(v, area_lower, v, area_upper);
    else gk::IGrJoin(area_left, v, area_right, v);
  }
  // The coordinate being scaled, here in graphics units and in along_data in data units.
  float along(const Point& g) const { return x ? g.x : g.y; }
  float along_data(const Point& d) const { return x ? d.x : d.y; }
};

// The moving arrow and guide line (drawn again, they vanish).
void rubber_arrow(const Axis& a) {
  // Erasing needs the same P, E and guide as the drawing did, so none of them may change between
  // the two calls.
  const auto& st = a.state;
  gk::IGrLineWidth(2.0f);
  gk::IGrArrowJoin(st.P.x, st.P.y, st.E.x, st.E.y);
  gk::IGrLineWidth(1.0f);
  a.line(st.guide);
}

// Removes the old arrow, works out the new end and draws again. The first drag relies on the arrow
// already drawn at the press.
void scaling_drag(const Axis& a, const Point& g, float x, float y) {
  auto& st = a.state;
  const auto& s = Plot_State;
  rubber_arrow(a);
  if (a.x) st.E.x = g.x;
  else st.E.y = g.y;
  if (!inside_drawn(x, y)) {
    // Only the scaled coordinate is clamped; the other one is put back to that of P further down.
    if (a.x) x = std::clamp(x, s.WinXmin, s.WinXmax);
    else y = std::clamp(y, s.WinYmin, s.WinYmax);
    st.E = to_graphics(x, y);
  }
  const float v = a.x ? x : y;
  // Keeps the end on the pivot's side of 0. With a pivot at 10 and the pointer at -3, the arrow
  // stops at 0 and the warning says "lower".
  if ((st.pivot_positive && v <= 0.0f) || (!st.pivot_positive && v >= 0.0f)) {
    st.E = a.x ? to_graphics(0.0f, y) : to_graphics(x, 0.0f);
    gk::WindowOutStatusBar(1, std::string("Warning, ") + a.letter() + " final value can't be " +
                                  (st.pivot_positive ? "lower" : "upper") + " that " + a.letter() +
                                  " ref selected.");
  }
  // to_graphics sets both coordinates, so the one not being scaled is restored here, keeping the
  // arrow straight along its axis.
  if (a.x) st.E.y = st.P.y;
  else st.E.x = st.P.x;
  st.guide = a.along(st.E);
  rubber_arrow(a);
}

// Leaves the tool, whether cancelled or completed. P and E are kept, but the next use begins again
// with the reference.
void scaling_end(const Axis& a) {
  auto& st = a.state;
  st.pressed = 0;
  Plot_State.MoveMode = 0;
  st.reference_set = false;
  gk::WindowOutStatusBar(1, " ");
  release_messages(false);
}

void scaling_tool(const Axis& a, const std::vector<int>& selection) {
  auto& st = a.state;
  const auto& m = Root_Mouse;
  on_window();
  const Point g = pointer(m);
  const Point d = to_data(g);
  if (m.kind == gk::MouseMove) {
    st.inside = inside_drawn(d.x, d.y);
    if (!st.inside) {
      gk::WindowOutStatusBar(1, "Warning, out of plotting zone.");
      read_out(d.x, d.y);
    } else {
      gk::WindowOutStatusBar(1, st.reference_set ? a.factor_prompt() : a.pivot_prompt());
      read_out(d.x, d.y);
    }
    // During the first step the button may be down as well, but no arrow has been drawn yet, so
    // there is nothing to move.
    if (st.reference_set && st.pressed == 1) scaling_drag(a, g, d.x, d.y);
  } else if (right_press(m)) {
    scaling_end(a);
    gk::IGrPlotMode("N");
  } else if (left_press(m) && st.inside) {
    if (!st.reference_set) {
      release_messages(true);
      st.pressed = 1;
      st.P = st.E = g;
      gk::WindowOutStatusBar(1, a.factor_prompt());
    } else {
      // The second press starts P afresh, so the arrow and the factor are measured from here and
      // not from the first press.
      st.P = st.E = g;
      st.guide = a.along(st.P);
      st.pivot_positive = a.along_data(d) > 0.0f;
      release_messages(true);
      st.pressed = 1;
      gk::IGrColour("Black");
      gk::IGrLineType(0);
      gk::IGrLineWidth(1.0f);
      // The black line is drawn in normal mode so that it stays; the arrow and guide that follow
      // are exclusive-or and can be removed.
      gk::IGrPlotMode("N");
      a.line(a.along(st.P));
      gk::IGrColour("Yellow");
      gk::IGrPlotMode("E");
      rubber_arrow(a);
    }
  } else if (left_release(m) && st.inside && st.pressed == 1) {
    if (!st.reference_set) {
      st.pressed = 0;
      release_messages(false);
      st.E = g;
      const Point p = to_data(st.P), e = to_data(st.E);
      if (std::fabs(a.x ? p.y - e.y : p.x - e.x) <= 0.02f) {
        gk::IGrColour("Black");
        gk::IGrLineType(1);
        gk::IGrLineWidth(2.0f);
        gk::IGrPlotMode("N");
        a.line(a.along(st.E));
        gk::IGrLineType(0);
        gk::IGrLineWidth(1.0f);
        // MoveMode is untouched, so the tool stays active and waits for the second press.
        st.reference_set = true;
      } else {
        tlvr::message_boxes::show_error_box(a.error());
      }
      return;
    }
    const Point p = to_data(st.P), e = to_data(st.E);
    const float pivot = a.along_data(p);
    if (pivot == 0.0f) {
      // The factor end / pivot has no value: back to the choice of the
      // reference, nothing scaled.
      rubber_arrow(a);
      st.pressed = 0;
      st.reference_set = false;
      release_messages(false);
      gk::IGrPlotMode("N");
      tlvr::message_boxes::show_error_box(a.error());
      Plot_Repaint();
      return;
    }
    // Done before the question, so answering No also ends the tool.
    scaling_end(a);
    gk::IGrLineType(0);
    gk::IGrLineWidth(1.0f);
    gk::IGrPlotMode("N");
    // A pivot at 10 dragged to 15 gives 1.5, and dragged to 5 gives 0.5.
    const float f = a.along_data(e) / pivot;
    const std::string text = std::string("The following profiles will be scaling at ") + a.letter() + " according" +
                             carriage_return + "to following equation: " + Scaling_Equation(a.letter(), f) +
                             carriage_return;
    if (confirmed(text, selection))
      each_selected(selection, [&](int k) { a.x ? Scale_Profile_X(k, f, 0.0f) : Scale_Profile_Y(k, f, 0.0f); });
    // Needed after a No as well, because the arrow and the black lines are still in the window.
    Plot_Repaint();
  }
}

// ---------------------------------------------------------------------------
// The offset tool.

struct Offset_State {
  bool inside = false;
  int pressed = 0;
  Point P, E;  // graphics units
} offset;

void offset_arrow() { gk::IGrArrowJoin(offset.P.x, offset.P.y, offset.E.x, offset.E.y); }

// Written (F12.4), the leading blanks moved to the end.
std::string left_adjusted(float v) {
  // 1.5 becomes "1.5000" followed by six blanks, keeping the width of 12.
  const std::string t = fio::fmt("(F12.4)", v);
  const std::size_t first = t.find_first_not_of(' ');
  std::string out = first == std::string::npos ? std::string() : t.substr(first);
  out.resize(t.size(), ' ');
  return out;
}

}  // namespace

std::string Scaling_Equation(char axis, float factor) {
  std::string text = std::string(1, axis) + "' = " + left_adjusted(factor) + axis + " ";
  text = std::string(trimmed(text)) + left_adjusted(0.0f);
  if (text.size() > 50) text.resize(50);
  return std::string(trimmed(text));
}

void MouseMovement_DragPlot() {
  auto& s = Plot_State;
  const auto& m = Root_Mouse;
  on_window();
  const Point d = to_data(pointer(m));
  // The limits themselves count as outside here, unlike in inside_drawn.
  const bool inside = s.WinXmin < d.x && d.x < s.WinXmax && s.WinYmin < d.y && d.y < s.WinYmax;
  if (left_press(m)) {
    if (!inside) return;
    release_messages(true);
    drag.pressed = true;
    drag.last = d;
  } else if (m.kind == gk::MouseMove) {
    if (inside && drag.pressed) {
      // The view shifts by half the pointer's movement, the opposite way: from x 10 to 8, dx is 1
      // and a window of 0 to 100 becomes 1 to 101. Both limits move alike, so the span is kept.
      const float dx = 0.5f * (drag.last.x - d.x), dy = 0.5f * (drag.last.y - d.y);
      s.WinXmin += dx;
      s.WinXmax += dx;
      s.WinYmin += dy;
      s.WinYmax += dy;
      drag.last = d;  // as converted before the redraw
      Plot_Repaint();
      return;
    }
    // Also followed outside the window limits, so a drag that comes back in doesn't jump by the
    // distance covered outside.
    drag.last = d;
  } else if (m.kind == gk::MouseButUp) {
    // Ends this drag only. The tool stays active for another one until the right button is
    // pressed.
    release_messages(false);
    drag.pressed = false;
  } else if (right_press(m)) {
    drag.pressed = false;
    release_messages(false);
    s.MoveMode = 0;
    gk::WCursorShape(gk::CursorArrow);
    enable_item(40113, false);
    enable_item(40105, true);
  }
}

void MouseMovement_SelExclReg() {
  const auto& m = Root_Mouse;
  on_window();
  const Point g = pointer(m);
  const Point d = to_data(g);
  if (left_press(m)) {
    release_messages(true);
    band.selecting = 1;
    gk::IGrColour("Yellow");
    // The press needs no inside test, as band_edge moves an outlying pointer to an edge. The band
    // starts with no width, and drawing it now gives the first move something to erase.
    band.x1 = band.x2 = band_edge(g.x, d.x);
    gk::IGrPlotMode("E");
    draw_band();
  } else if (m.kind == gk::MouseMove) {
    read_out(d.x, d.y);
    if (band.selecting != 1) return;
    draw_band();
    band.x2 = band_edge(g.x, d.x);
    draw_band();
  } else if (right_press(m)) {
    end_band();
    gk::IGrFillPattern(gk::FillOutline);
    gk::IGrPlotMode("N");
  } else if (left_release(m) && band.selecting == 1) {
    end_band();
    gk::IGrFillPattern(gk::FillOutline);
    gk::IGrPlotMode("N");
    // Only x is used; area_lower just completes the point.
    const float a = to_data({band.x1, area_lower}).x, b = to_data({band.x2, area_lower}).x;
    if (nperfiles == 1) {
      auto& r = Profile_Record(1);
      // nexcl is both the number of regions and the index of the next free place, so it must stay
      // below the maximum before writing.
      if (r.nexcl < max_excluded_regions) {
        // Dragging leftwards from 40 to 25 still stores 25 as the minimum and 40 as the maximum.
        r.excl_min[static_cast<std::size_t>(r.nexcl)] = std::min(a, b);
        r.excl_max[static_cast<std::size_t>(r.nexcl)] = std::max(a, b);
        ++r.nexcl;
      } else {
        tlvr::message_boxes::show_error_box("Profile No " + std::string(trimmed(r.file_name)) +
                                            "has too much number of Excluded Regions");
      }
    } else {
      bool added = false, error = false;
      std::string message;
      Insert_ExclReg(a, b, added, error, message);
      // A cancelled insertion comes back as an error too, but is passed over without a box.
      if (error && trimmed(message) != "Cancelled") tlvr::message_boxes::show_error_box(trimmed(message));
    }
    if (Plot_Preferences.excl_ignore_sides) Plot_ReMake();
    else Plot_Repaint();
  }
}

void MouseMovement_OffsetAlign(const std::vector<int>& selection) {
  const auto& m = Root_Mouse;
  const auto& s = Plot_State;
  on_window();
  const Point g = pointer(m);
  const Point d = to_data(g);
  if (m.kind == gk::MouseMove) {
    // The read-out also decides whether a following press may start an arrow.
    offset.inside = read_out(d.x, d.y);
    if (offset.pressed != 1) return;
    offset_arrow();
    offset.E = g;
    if (!offset.inside)
      offset.E = to_graphics(std::clamp(d.x, s.WinXmin, s.WinXmax), std::clamp(d.y, s.WinYmin, s.WinYmax));
    offset_arrow();
  } else if (left_press(m) && offset.inside) {
    release_messages(true);
    offset.pressed = 1;
    gk::IGrColour("Yellow");
    offset.P = offset.E = g;
    gk::IGrPlotMode("E");
    gk::IGrLineWidth(2.0f);
    offset_arrow();
  } else if (right_press(m)) {
    offset.pressed = 0;
    Plot_State.MoveMode = 0;
    release_messages(false);
    // The release isn't tested for being inside: E was already clamped to the window limits by the
    // last move, and that E is used rather than the release position.
    gk::IGrPlotMode("N");
  } else if (left_release(m) && offset.pressed == 1) {
    offset.pressed = 0;
    Plot_State.MoveMode = 0;
    release_messages(false);
    gk::IGrLineWidth(1.0f);
    gk::IGrPlotMode("N");
    const Point p = to_data(offset.P), e = to_data(offset.E);
    // From (10, 200) to (12.5, 150) the shift is 2.5 and -50, shown as "2.500 , -50.0". The
    // profiles get the unrounded values.
    const float dx = e.x - p.x, dy = e.y - p.y;
    const std::string text = std::string("The following profiles will be shift to") + carriage_return +
                             "the relative position: " + std::string(trimmed(fio::fmt("(F8.3)", dx))) + " , " +
                             std::string(trimmed(fio::fmt("(F8.1)", dy))) + carriage_return;
    if (confirmed(text, selection)) each_selected(selection, [&](int k) { Offset_Profile(k, dx, dy); });
    Plot_Repaint();
  }
}

void MouseMovement_ScalingY(const std::vector<int>& selection) { scaling_tool({false, scaling_y}, selection); }

void MouseMovement_ScalingX(const std::vector<int>& selection) { scaling_tool({true, scaling_x}, selection); }

}  // namespace vantor2006
