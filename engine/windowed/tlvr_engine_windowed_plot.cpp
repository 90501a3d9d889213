// The live plot of the fit: the observed, calculated and difference curves
// of the plotted pattern, the reflection marks of its phases, the excluded
// regions blanked, the axes and the caption with the cycle and the Chi2;
// drawn off screen and copied into the live-plot window in one piece.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_windowed.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;

namespace {

// Starting value of the searches for a smallest and a largest value: the smallest starts at +1e10
// and the largest at -1e10, so the first point compared replaces both.
constexpr float huge_value = 1.0e10f;
constexpr std::size_t caption_width = 120;
constexpr int phase_slots = 16;

// The plotted pattern, within the run's patterns.
int plotted_pattern() { return std::clamp(Run_Flags.Plot_Pattern, 1, std::max(1, Dimension_Limits.NPATT)); }

// The number of values of pattern w that its point arrays hold.
int value_count(int w) {
  // A pattern counts as empty until its x, observed and calculated arrays are allocated and have a
  // column w, so a repaint before the data are read draws axes without curves.
  const Pattern_Points_Type& P = Pattern_Points;
  if (!P.TXV.allocated() || !P.Y.allocated() || !P.YC.allocated()) return 0;
  if (w > P.TXV.extent(1) || w > P.Y.extent(1) || w > P.YC.extent(1)) return 0;
  const int n = at1(Measured_Patterns, w).NPTS;
  // Clamping to the shortest of the three arrays lets the loops from 1 to n index them all without
  // a further check.
  return std::clamp(n, 0, std::min({P.TXV.extent(0), P.Y.extent(0), P.YC.extent(0)}));
}

bool integrated_pattern(int w) { return Run_Flags.Cry > 0 || at1(Reflections_In_Data_File, w); }

// Both ends belong to the region, and Nex is held within the slots of the region table before it
// bounds the loop.
bool in_excluded_region(int w, float x) {
  const Pattern_Flags_Type& s = Pattern_Slot(w);
  for (int k = 1; k <= std::clamp(s.Nex, 0, Max_Excluded_Regions); ++k)
    if (Background_Points.Excluded_Low(k, w) <= x && x <= Background_Points.Excluded_High(k, w)) return true;
  return false;
}

// The graphics area, the plot area and the plot's user units of the current
// drawing target.
void set_plot_frame() {
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IPgArea(0.15f, 0.15f, 0.85f, 0.85f);
  const Plot_Ranges_Type& r = Plot_Ranges;
  // The frame leaves room of 3d below the data for the reflection marks and the difference curve,
  // and of d above. With ymin 0, ymax 1000 and d 80 the y units run from -240 to 1080.
  gk::IPgUnits(r.xmin, r.ymin - 3.0f * r.d, r.xmax, r.ymax + r.d);
}

// A data set of the pattern's values drawn as markers or a polyline.
void draw_set(const std::vector<float>& x, const std::vector<float>& y, bool markers, int rgb) {
  gk::IPgNewPlot(1);
  gk::IPgStyle(1, markers ? gk::MarkerDot : gk::PgNoMarker, markers ? gk::PgNoLine : gk::PgSolidLine, rgb);
  gk::IPgXYPairs(x, y, 1);
}

void draw_reflection_marks() {
  gk::IGrColourRGB(gk::IRGB(0, 128, 0));
  for (const Reflection_Mark& mark : Live_Plot_Marks()) gk::IPgJoin(mark.x, mark.top, mark.x, mark.bottom);
}

// Paints white over what is already drawn, so it has to follow the curves and marks and come
// before the border and scales, which it would otherwise cover at the edges.
void blank_excluded_regions(int w) {
  const Plot_Ranges_Type& r = Plot_Ranges;
  const Pattern_Flags_Type& s = Pattern_Slot(w);
  gk::IGrColourRGB(gk::IRGB(255, 255, 255));
  gk::IGrFillPattern(gk::FillSolid);
  for (int k = 1; k <= std::clamp(s.Nex, 0, Max_Excluded_Regions); ++k) {
    // The region is clipped to the plotted range. For a range of 10 to 100, a region 0 to 12 is
    // blanked from 10 to 12, while one from 0 to 5 fails the test below and is skipped.
    const float lo = std::max(r.xmin, Background_Points.Excluded_Low(k, w));
    const float hi = std::min(r.xmax, Background_Points.Excluded_High(k, w));
    if (r.xmin < hi && lo < r.xmax) gk::IPgRectangle(lo, r.ymin - 3.0f * r.d, hi, r.ymax + r.d);
  }
  // The fill pattern outlasts this routine, so it goes back to outline for the rectangles drawn
  // later.
  gk::IGrFillPattern(gk::FillOutline);
}

void draw_axis_titles(int w, bool integrated) {
  if (integrated) {
    gk::IPgXLabel("sin(Theta)/Lambda", 'R');
    gk::IPgYLabel("Intensity (arb. units)");
    return;
  }
  switch (Pattern_Slot(w).Uni) {
    case 0:
      gk::IPgXLabel("2Theta", 'R');
      gk::IPgYLabel("Intensity (arb. units)");
      break;
    case 1:
      gk::IPgXLabel("TOF (usec)", 'R');
      gk::IPgYLabel("Intensity (arb. units)");
      break;
    case 2:
      gk::IPgXLabel("Energy (KeV)", 'R');
      gk::IPgYLabel(" ");
      break;
    default:
      break;
  }
}

// The curves, marks and regions of the pattern's n values.
void draw_curves(int w, int n, bool stored) {
  const Pattern_Points_Type& P = Pattern_Points;
  const Plot_Ranges_Type& r = Plot_Ranges;
  const Pattern_Flags_Type& s = Pattern_Slot(w);
  std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), yc(x.size()), diff(x.size());
  for (int i = 1; i <= n; ++i) {
    x[static_cast<std::size_t>(i - 1)] = P.TXV(i, w);
    y[static_cast<std::size_t>(i - 1)] = P.Y(i, w);
  }
  draw_set(x, y, true, gk::IRGB(255, 0, 0));
  // Base line of the difference curve, 2d below the data and d above the bottom of the frame; a
  // perfect fit lies on it.
  const float zero = r.ymin - 2.0f * r.d;
  // Integrated intensities are separate values, so both sets are drawn as dots, with no background
  // added, and the routine returns before the marks and the blanking.
  if (integrated_pattern(w) && s.Ipr >= 0) {
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      yc[k] = P.YC(i, w);
      diff[k] = y[k] - yc[k] + zero;
    }
    draw_set(x, yc, true, gk::IRGB(0, 0, 0));
    draw_set(x, diff, true, gk::IRGB(0, 0, 255));
    gk::IGrColourRGB(gk::IRGB(0, 0, 255));
    gk::IPgJoin(r.xmin, zero, r.xmax, zero);
    return;
  }
  const bool no_background = Run_Flags.Cry != 0 && (at1(Reflections_In_Data_File, w) || s.Ipr < 0);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    // With stored set, or when no background applies, YC is drawn as it stands. Otherwise the
    // background is added to it: Y 120, YC 90 and b 20 give a calculated value of 110 and a
    // difference of 10 above the base line.
    const float b = stored || no_background ? 0.0f : Background_At_Point(i, w);
    yc[k] = P.YC(i, w) + b;
    diff[k] = y[k] - P.YC(i, w) - b + zero;
  }
  draw_set(x, yc, false, gk::IRGB(0, 0, 0));
  draw_set(x, diff, false, gk::IRGB(0, 0, 255));
  if (s.Ipr >= 0 || Run_Flags.Cry == 0) draw_reflection_marks();
  blank_excluded_regions(w);
}

}  // namespace

// Computes the marks from the current Plot_Ranges without drawing, so the ranges must be set
// first. The list is empty while the reflection arrays are not allocated or lack pattern w.
std::vector<Reflection_Mark> Live_Plot_Marks() {
  const int w = plotted_pattern();
  const Plot_Ranges_Type& r = Plot_Ranges;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  std::vector<Reflection_Mark> marks;
  if (!R.IREFS.allocated() || !R.REFS.allocated() || w > R.IREFS.extent(1) || w > R.REFS.extent(2)) return marks;
  int total = 0;
  for (int ph = 1; ph <= phase_slots; ++ph) total += std::max(0, Phase_Reflection_Count(ph, w));
  // The sum over the phases is cut to what both arrays hold, which keeps the loop below within
  // them.
  total = std::min({total, R.IREFS.extent(0), R.REFS.extent(0)});
  // Step between the mark rows of successive phases. With ymin 0, d 80 and one phase, h is 80 / 4
  // = 20, so the marks of phase 1 run from -20 down to -60, clear of the difference base line at
  // -160.
  const float h = r.d / static_cast<float>(std::max(Run_Flags.Nph + 1, 4));
  for (int i = 1; i <= total; ++i) {
    const float x = R.REFS(i, 2, w);
    if (!(r.xmin < x && x < r.xmax)) continue;
    const float top = r.ymin - static_cast<float>(Unpack_Reflection_Code(R.IREFS(i, w)).phase) * h;
    marks.push_back({x, top, top - 2.0f * h});
  }
  return marks;
}

std::string Live_Plot_Caption() {
  const int w = plotted_pattern();
  const std::string file =
      std::string(text::trimmed(at1(Data_Codes, w))) + std::string(text::trimmed(at1(Data_Extensions, w)));
  // The cycle last drawn has precedence over the running counter, because a Stop moves that
  // counter past the last cycle and a later repaint would show the wrong number. A negative value
  // means no cycle has been drawn.
  const int counter = Live_Plot_Cycle >= 0 ? Live_Plot_Cycle : Refinement_Control.Current_Cycle;
  const float chi2 = at1(Refinement_Control.Pattern_Chi2, w);
  const float temperature = at1(Measured_Patterns, w).Tsamp;
  // The file name stands apart from the number before it, as the cycle
  // stands apart from the Chi2.
  const std::string apart = "     ";
  std::string caption;
  if (Run_Flags.Cry == 3)
    caption = fio::fmt("(A,I10)", "Function evaluations: ", counter) + std::string(11, ' ') + file;
  else if (temperature > 1.0e-6f)
    caption = fio::fmt("(A,F8.2,A,I3,A,E10.3)", "Temperature: ", temperature, "    Cycle:", counter, "     Chi2:", chi2) +
              apart + file;
  else
    caption = fio::fmt("(A,I3,A,E10.3)", "Cycle:", counter, "     Chi2:", chi2) + apart + file;
  return text::cut_to(caption, caption_width);
}

void Clear_Live_Plot() {
  // Reset ahead of the window test, so the caption forgets the old cycle even when there is no
  // plot window.
  Live_Plot_Cycle = -1;
  if (Plot_Window <= 0) return;
  gk::IGrSelect(gk::DrawWin, Plot_Window);
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrAreaClear();
}

// Sets Plot_Ranges from the data and so discards a zoom. Integrated patterns take all their
// points; the others keep to the pattern's Plot_Range limits and leave excluded regions out where
// they can.
void Live_Plot_Ranges() {
  const int w = plotted_pattern();
  const int n = value_count(w);
  Plot_Ranges_Type& r = Plot_Ranges;
  const Pattern_Points_Type& P = Pattern_Points;
  if (integrated_pattern(w)) {
    float lo = huge_value, hi = -huge_value, top = -huge_value;
    for (int i = 1; i <= n; ++i) {
      lo = std::min(lo, P.TXV(i, w));
      hi = std::max(hi, P.TXV(i, w));
      top = std::max(top, P.Y(i, w));
    }
    // A small margin keeps the first and last points off the frame.
    r.xmin = lo - 0.02f;
    r.xmax = hi + 0.02f;
    r.ymin = 0.0f;
    r.ymax = top;
  } else {
    r.xmin = r.ymin = huge_value;
    r.xmax = r.ymax = -huge_value;
    const std::array<float, 2> limits = Pattern_Slot(w).Plot_Range;
    // These values leave both loops below empty when the pattern has no points.
    int i1 = 0, i2 = -1;
    if (n > 0) {
      const std::span<const float> txv = P.TXV.slice(w);
      i1 = math_general::locate_r(txv, n, limits[0]);
      i2 = math_general::locate_r(txv, n, limits[1]);
    }
    for (int i = std::max(i1, 1); i <= i2; ++i) {
      r.xmin = std::min(r.xmin, P.TXV(i, w));
      r.xmax = std::max(r.xmax, P.TXV(i, w));
      // Negative intensities do not pull the lower edge below zero.
      r.ymin = std::max(0.0f, std::min(r.ymin, P.Y(i, w)));
    }
    const Pattern_Flags_Type& s = Pattern_Slot(w);
    for (int k = 1; k <= std::clamp(s.Nex, 0, Max_Excluded_Regions); ++k) {
      const float lo = Background_Points.Excluded_Low(k, w);
      const float hi = Background_Points.Excluded_High(k, w);
      // An excluded region lying over an end of the range moves that end to the region's inner
      // edge: with xmin 10 and a region 0 to 12, the plot starts at 12.
      if (lo <= r.xmin && r.xmin < hi) r.xmin = hi;
      if (lo <= r.xmax && r.xmax <= hi) r.xmax = lo;
    }
    r.xmax = std::min(r.xmax, limits[1]);
    r.xmin = std::max(r.xmin, limits[0]);
    for (int i = std::max(i1, 1); i <= i2; ++i)
      if (!in_excluded_region(w, P.TXV(i, w))) r.ymax = std::max(r.ymax, P.Y(i, w));
  }
  // The unit of vertical spacing for frame, marks and difference curve. It must follow each change
  // of ymin or ymax, as it does after a mouse zoom.
  r.d = 0.08f * (r.ymax - r.ymin);
}

void Live_Plot_Area() {
  if (Plot_Window <= 0) return;
  gk::IGrSelect(gk::DrawWin, Plot_Window);
  set_plot_frame();
  gk::IGrAreaClear();
}

// Builds the picture in a bitmap and then copies it to the window. The bitmap is kept afterwards,
// since an Expose event repaints from it without drawing the curves again; the previous one is
// destroyed first, so one exists at a time.
void Draw_Live_Plot(bool stored) {
  if (Plot_Window <= 0) return;
  const int w = plotted_pattern();
  if (Live_Plot_Bitmap != 0) gk::WBitmapDestroy(Live_Plot_Bitmap);
  gk::WindowSelect(Plot_Window);
  // A bitmap needs at least one pixel each way, even if the window reports a size of zero.
  const int width = std::max(1, gk::WInfoWindow(gk::WindowWidth));
  const int height = std::max(1, gk::WInfoWindow(gk::WindowHeight));
  gk::WBitmapCreate(Live_Plot_Bitmap, width, height);
  gk::IGrSelect(gk::DrawBitmap, Live_Plot_Bitmap);
  set_plot_frame();
  gk::IGrAreaClear();

  const int n = value_count(w);
  if (n > 0) draw_curves(w, n, stored);

  gk::IGrColourRGB(gk::IRGB(0, 0, 0));
  gk::IPgBorder();
  gk::IGrCharSize(0.0133f, 0.04f);
  gk::IPgXScale("TN");
  gk::IPgYScale("TN");
  // The same test as in draw_curves, so the titles match the kind of curves drawn.
  draw_axis_titles(w, integrated_pattern(w) && Pattern_Slot(w).Ipr >= 0);
  gk::IPgTitle(Live_Plot_Caption(), 'R');

  gk::IGrSelect(gk::DrawWin, Plot_Window);
  // The frame is set again for the window itself, because the mouse zoom converts pointer
  // positions through the window's units, not the bitmap's.
  set_plot_frame();
  gk::IGrAreaClear();
  gk::WBitmapPut(Live_Plot_Bitmap, 0, 0);
}

// Called with the cycle counter as a fit proceeds. The ranges are worked out on the first call and
// after a stopped job; otherwise they stay as they are. A counter below 1 draws nothing, yet the
// window's events are still served.
void Refresh_Live_Plot(int counter) {
  if (!Live_Plot_Ready) {
    Live_Plot_Ranges();
    Live_Plot_Area();
    Live_Plot_Ready = true;
  } else if (Live_Plot_Stale) {
    Live_Plot_Ranges();
    Live_Plot_Area();
    Live_Plot_Stale = false;
  }
  if (counter >= 1) {
    // Must be stored before drawing, as the caption reads it.
    Live_Plot_Cycle = Refinement_Control.Current_Cycle;
    Draw_Live_Plot();
  }
  // The window between two cycles: its repaints, resizes and Stop. A Stop
  // finishes the refinement as the run-request file's finish request does:
  // the cycle counter past the last cycle, the final output after it.
  Serve_Window_During_Job();
  // With NCY 10 and a Stop during cycle 4 the counter becomes 11, while Live_Plot_Cycle still
  // holds 4 for the caption.
  if (Finish_Requested) Refinement_Control.Current_Cycle = Refinement_Control.NCY + 1;
}

}  // namespace tlvr::engine
