// The drawings of the main window: the start screen, the 2-D plot of the
// loaded profiles with the components of an engine's profile file, the
// rebuild after the profile list changed, the repaint by plot mode, the
// markers of the calculation tools and the plot ranges.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "plot_state.h"
#include "picture_frame.h"
#include "start_up_configuration.h"
#include "peak_lists.h"
#include "preferences.h"
#include "profile_list.h"
#include "quick_view.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

using namespace frame;

// One data set of markers (marker != none) or of a line.
void plot_set(const std::vector<float>& x, const std::vector<float>& y, int marker, bool line, int line_style,
              int colour, float pitch) {
  // Each call opens a new plot of one data set, so curves are laid over each other one call at a
  // time and the set number passed to the kit stays 1.
  gk::IPgNewPlot(1);
  gk::IGrLineWidth(pitch);
  gk::IGrLineType(kit_line(line_style));
  gk::IPgStyle(1, marker, line ? gk::PgSolidLine : gk::PgNoLine, colour);
  gk::IPgXYPairs(x, y, 1);
  // The line type goes back to solid because frames, ticks and markers drawn later rely on it. The
  // width keeps the value of pitch, so a caller that draws something else afterwards has to set
  // its own width.
  gk::IGrLineType(gk::SolidLine);
}

// The first n values, in single precision as they are drawn.
template <class T>
std::vector<float> first_n(const std::vector<T>& values, int n) {
  // The count is held between 0 and the number of stored values: a negative n gives an empty
  // vector, and n = 500 with 480 values gives 480. An npoints larger than the array therefore
  // cannot read past its end.
  const auto count = static_cast<std::size_t>(std::max(0, std::min<int>(n, static_cast<int>(values.size()))));
  return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Each of the three copies is cut to its own array's length, so x, y and calc may come out with
// different sizes. That is why callers compare the size of calc with that of x before they use
// both.
std::vector<float> xs(const Powder_Pattern_Type& p) { return first_n(p.x, p.npoints); }
std::vector<float> ys(const Powder_Pattern_Type& p) { return first_n(p.y, p.npoints); }
std::vector<float> ycalcs(const Powder_Pattern_Type& p) { return first_n(p.calc, p.npoints); }

bool is_kind(int slot, std::string_view kind) { return trimmed(Profile_Record(slot).kind) == kind; }

// The palette colour of reflection marks in the x-space "Distance".
constexpr std::array<int, 19> distance_palette{65280,   255,    16711680, 65535,   16711935, 16776960, 0,
                                               12092191, 12517376, 60138,  4079359, 255,      612345,  22222,
                                               4444444, 5555,   111111,   33321,   667211};

// A solid ellipse of radius r (x units) and aspect ratio (height / width as
// drawn) about (x, y) in the present units.
void solid_ellipse(float x, float y, float r, float aspect, int colour) {
  gk::IGrColourRGB(colour);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrEllipse(x, y, r, aspect);
}

// The larger disc goes first and the smaller covers its middle, which leaves a rim 0.2 r wide. The
// fill stays solid and the colour stays that of the inner disc, so callers set both again before
// drawing lines or outlines.
void two_discs(float x, float y, float r) {
  solid_ellipse(x, y, 1.2f * r, 0.75f, rgb(128, 128, 0));
  solid_ellipse(x, y, r, 0.75f, rgb(0, 0, 200));
}

// Draws one vertical stick per selected peak, from the lower edge of the range up to the peak's
// intensity. The range must be the one the plot was drawn with, since it maps the frame to data
// units; whole-window units are put back at the end.
void Draw_Peak_Markers(float xmin, float xmax, float ymin, float ymax) {
  const auto& p = Peak_Lists;
  if (p.npeaks < 1) return;
  frame_in_plot_units(xmin, xmax, ymin, ymax);
  gk::IGrColourRGB(rgb(0, 0, 0));
  gk::IGrLineWidth(2.0f);
  for (int i = 0; i < std::min(p.npeaks, max_peaks); ++i) {
    const auto& peak = p.peaks[static_cast<std::size_t>(i)];
    gk::IGrJoin(peak.peak_position, ymin, peak.peak_position, peak.peak_intensity);
  }
  gk::IGrLineWidth(1.0f);
  whole_window_units();
}

void Draw_HKLGen_Markers(float xmin, float xmax, float ymin, float ymax) {
  const auto& p = Peak_Lists;
  // The stored count and the vector's size can differ, so the smaller one bounds the loop.
  const int n = std::min<int>(p.ngen_refl, static_cast<int>(p.gen_refl.size()));
  if (n < 1) return;
  frame_in_plot_units(xmin, xmax, ymin, ymax);
  gk::IGrColourRGB(rgb(0, 128, 0));
  gk::IGrLineWidth(1.0f);
  for (int i = 0; i < n; ++i) {
    const auto& r = p.gen_refl[static_cast<std::size_t>(i)];
    gk::IGrJoin(r.position, ymin, r.position, r.intensity);
  }
  whole_window_units();
}

void Draw_Background_Points(float xmin, float xmax, float ymin, float ymax) {
  const auto& p = Peak_Lists;
  const int n = std::min(p.nbkg_points, max_bkg_points);
  // Fewer than two points give no segment, and then the discs are left out as well: a single
  // background point shows nothing.
  if (n < 2) return;
  frame_in_plot_units(xmin, xmax, ymin, ymax);
  gk::IGrColourRGB(rgb(0, 0, 255));
  gk::IGrLineWidth(2.0f);
  for (int i = 1; i < n; ++i) {
    const auto& a = p.bkg_points[static_cast<std::size_t>(i)];
    const auto& b = p.bkg_points[static_cast<std::size_t>(i - 1)];
    gk::IGrJoin(a.position, a.background, b.position, b.background);
  }
  // The radius is a fraction of the x range, so the discs keep their size on the screen at each
  // zoom: a range of 10 to 110 gives r = 0.5 in x units. They are drawn after the segments so that
  // they lie on top of them.
  const float r = 0.005f * (xmax - xmin);
  for (int i = 0; i < n; ++i) {
    const auto& a = p.bkg_points[static_cast<std::size_t>(i)];
    two_discs(a.position, a.background, r);
  }
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrLineWidth(1.0f);
  whole_window_units();
}

// Draws the state of the fitting tool in the order it is built up: the left end of the range, then
// the right end with the base line between them, then the peaks. Nothing of a later stage appears
// while an earlier one is not set.
void Draw_Fit_Markers(float xmin, float xmax, float ymin, float ymax) {
  const auto& p = Peak_Lists;
  frame_in_plot_units(xmin, xmax, ymin, ymax);
  const float r = 0.003f * (xmax - xmin);
  const auto& e1 = p.fit_range_left;
  const auto& e2 = p.fit_range_right;
  // The base line y = a x + b runs through both range ends. With ends (10, 100) and (20, 200), a
  // is 10 and b is 0, so a peak at 15 has its foot at 150. Ends with equal x would divide by zero
  // and get slope 0 instead.
  const float a = e2.x != e1.x ? (e2.y - e1.y) / (e2.x - e1.x) : 0.0f;
  const float b = e1.y - a * e1.x;
  if (e1.set) {
    two_discs(e1.x, e1.y, r);
    if (e2.set) {
      two_discs(e2.x, e2.y, r);
      gk::IGrColourRGB(rgb(0, 0, 0));
      gk::IGrLineWidth(1.0f);
      gk::IGrJoin(e1.x, e1.y, e2.x, e2.y);
      for (const auto& peak : p.fit_peaks) {
        // The peaks in use stand at the front of the list: the first entry without an estimate
        // ends the drawing, so entries behind a gap would not be shown.
        if (!peak.first_estimate) break;
        two_discs(peak.position, peak.intensity, r);
        // The discs have just changed the drawing colour, so it is set again before each line that
        // follows them.
        gk::IGrColourRGB(rgb(0, 0, 255));
        gk::IGrJoin(peak.position, peak.intensity, peak.position, a * peak.position + b);
        if (peak.fwhm_known) {
          // Just the left half-height point is stored; the right one is its mirror image about the
          // peak. A peak at 15 with its left point at 14.8 gets the right one at 15.2.
          const float xh = peak.left_half_position, yh = peak.half_height;
          two_discs(xh, yh, r);
          two_discs(2.0f * peak.position - xh, yh, r);
          gk::IGrColourRGB(rgb(0, 0, 255));
          gk::IGrJoin(xh, yh, 2.0f * peak.position - xh, yh);
        }
      }
    }
  }
  gk::IGrFillPattern(gk::FillOutline);
  whole_window_units();
}

// Draws the markers of the present calculation tool over a plot that is already shown. It takes
// the Win ranges, so the plot below must have been drawn with these same ranges or the markers
// miss their curve.
void draw_tool_markers() {
  const auto& s = Plot_State;
  switch (s.CalcTool) {
    case 1: Draw_Fit_Markers(s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax); break;
    case 2: Draw_Peak_Markers(s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax); break;
    case 3: Draw_Background_Points(s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax); break;
    case 4: Draw_HKLGen_Markers(s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax); break;
    default: break;
  }
}

// The tick rows of `phases` phases below the lowest value of a range R.
void tick_layout(float band, int phases) {
  // The heights stored here are offsets from DiffBase, not data values; the plot adds DiffBase
  // when it draws a tick.
  auto& s = Plot_State;
  s.PrfPhases = phases;
  // Without phases the step and the rows keep their former values, so readers test PrfPhases
  // first.
  if (phases < 1) return;
  // The band is cut into 8 steps a phase plus 20 steps of space. A band of 140 with one phase has
  // 28 steps of 5, and its tick runs from 90 down to 55.
  s.TickStep = band / static_cast<float>(8 * phases + 20);
  // A tick is 7 steps high with 1 step between rows, 10 steps are free above the first row and 11
  // below the last. Phases beyond max_tick_phases still narrow the step but get no row.
  for (int k = 1; k <= std::min(phases, max_tick_phases); ++k) {
    s.TickUpper[static_cast<std::size_t>(k - 1)] = band - static_cast<float>(8 * (k - 1) + 10) * s.TickStep;
    s.TickLower[static_cast<std::size_t>(k - 1)] = band - static_cast<float>(8 * (k - 1) + 17) * s.TickStep;
  }
}

// Texts of the 2-D plot sized for the target they are drawn on. The kit
// draws a character as high as the fraction of the target's height given
// to IGrCharSize, and about 0.6 of that wide. On a target narrower than the
// window (a portrait page) the preferences' heights would make characters
// wider than their width asks, so that the y legend runs into the tick
// labels: the height is lowered until a character is no wider than asked.
// A text that must fit a room (a fraction of the target's width) is lowered
// further until it does.
constexpr float advance_of_height = 0.6f;
// Shared by char_size and text_width, so measure_target has to run for the present target before
// either of them is used.
float target_aspect = 1.5f;  // pixel width over pixel height of the plot's target

// The target's aspect, in the whole-window units in force.
void measure_target() {
  // The differences are taken as absolute values because pixel rows may count downwards while the
  // units count upwards. A target of no width or height gets 1.5, which keeps the later divisions
  // by the aspect finite.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  gk::IGrUnitsToPixels(0.0f, 0.0f, x0, y0);
  gk::IGrUnitsToPixels(W(), H(), x1, y1);
  const int w = std::abs(x1 - x0), h = std::abs(y1 - y0);
  target_aspect = w > 0 && h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.5f;
}

// Sets the character size; returns the height set.
float char_size(int size, std::size_t chars = 0, float room = 0.0f) {
  const float width = Text_Width(size);
  // A character of height h takes 0.6 h / aspect of the target's width, so the height is capped at
  // width * aspect / 0.6. For a width of 0.012 the cap is 0.03 at aspect 1.5 and 0.014 at aspect
  // 0.7.
  float height = std::min(Text_Height(size), width * target_aspect / advance_of_height);
  // The second cap applies only when both a text length and a room are given: 80 characters in a
  // room of 0.96 at aspect 1.5 may be 0.03 high at most. A room of 0 means no limit, so callers
  // must pass a positive one.
  if (chars > 0 && room > 0.0f)
    height = std::min(height, room * target_aspect / (advance_of_height * static_cast<float>(chars)));
  gk::IGrCharSize(width, height);
  return height;
}

// The width of a text of `chars` characters of that height, as a fraction
// of the target's width.
float text_width(std::size_t chars, float height) {
  // The inverse of the room rule in char_size: 20 characters of height 0.03 at aspect 1.5 take
  // 0.24 of the width.
  return static_cast<float>(chars) * advance_of_height * height / target_aspect;
}

}  // namespace

std::string Plot_Title(int n) {
  const auto& prefs = Plot_Preferences;
  if (n >= 2) return std::string(trimmed(prefs.multi_title));
  // A title from the preferences counts once it has at least 5 characters; a shorter one is
  // treated as not given and the profile's own title is used.
  if (trimmed(prefs.single_title).size() >= 5) return std::string(trimmed(prefs.single_title));
  // This test must come before the profile is read, since slots count from 1 and there is no slot
  // 0 to ask.
  if (n < 1) return {};
  std::string title = Profile_Pattern(n).title;
  // The text from "CELL:" onwards is cut off, so "Quartz CELL: 4.9" becomes "Quartz".
  const auto cell = title.find("CELL:");
  if (cell != std::string::npos) title.erase(cell);
  return std::string(trimmed(title));
}

// Draws the whole plot into a new bitmap and then shows it. Later layers cover earlier ones:
// background, profiles, scales and labels, the curves and ticks of the active profile, border,
// key. The range drawn is kept in the Last values, which other functions use to convert between
// data and window positions.
void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax) {
  auto& s = Plot_State;
  const auto& prefs = Plot_Preferences;
  // Slots 1 to n are read below, so n may not exceed the number of loaded profiles.
  n = std::clamp(n, 0, nperfiles);
  new_plot_bitmap();
  // Stored before any curve is drawn, because Excluded_Region_Points compares its regions with
  // LastXmin and LastXmax.
  s.LastXmin = xmin;
  s.LastXmax = xmax;
  s.LastYmin = ymin;
  s.LastYmax = ymax;

  whole_window_units();
  // Has to follow whole_window_units, as it converts the corner (W(), H()) to pixels in the units
  // in force.
  measure_target();
  gk::IPgArea(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IPgClipRectangle("P");
  gk::IGrColourRGB(prefs.frame_background);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, W(), H());
  gk::IGrColourRGB(prefs.frame_foreground);
  gk::IGrRectangle(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IGrFillPattern(gk::FillOutline);
  gk::IPgUnits(xmin, ymin, xmax, ymax);

  for (int i = 1; i <= n; ++i) {
    if (!profile_shown(i)) continue;
    // The style follows the slot number and starts again after profile_style_rows. Hiding a
    // profile therefore leaves the colours of the others as they are.
    const Profile_Style& style = prefs.profiles[static_cast<std::size_t>((i - 1) % profile_style_rows)];
    const Powder_Pattern_Type& pat = Profile_Pattern(i);
    const bool mono = is_kind(i, "MONO");
    const int marker = kit_marker(style.marker_type);
    const std::vector<float> x = xs(pat), y = ys(pat);
    char_size(style.marker_size);
    if (marker != gk::PgNoMarker) plot_set(x, y, marker, false, 0, style.marker_colour, 1.0f);
    if (mono) {
      std::vector<float> low(x.size()), high(x.size());
      for (std::size_t j = 0; j < x.size(); ++j) {
        // The sigma array holds squares, hence the root: a stored 25 at y = 100 gives a bar from
        // 95 to 105. A negative or absent value gives a bar of no length.
        const float sigma = j < pat.sigma.size() ? static_cast<float>(std::sqrt(std::max(0.0, pat.sigma[j]))) : 0.0f;
        low[j] = y[j] - sigma;
        high[j] = y[j] + sigma;
      }
      gk::IPgNewGraph(gk::PgScatterGraph, 1, static_cast<int>(x.size()));
      gk::IPgStyle(1, 0, gk::SolidLine, 0, style.line_colour, style.line_colour);
      gk::IPgErrorBars(x, low, high, 1);
      gk::IPgNewPlot(1);
    }
    // A "MONO" profile shows its points with error bars and is not joined by a line; the same
    // holds for its excluded points below.
    if (style.line_style >= 0 && !mono)
      plot_set(x, y, gk::PgNoMarker, true, style.line_style, style.line_colour, static_cast<float>(style.pitch));
    // A calculated curve shorter than x cannot be paired with it point by point and is left out.
    if (profile_show_calc(i) && pat.calc.size() >= x.size())
      plot_set(x, ycalcs(pat), gk::PgNoMarker, true, prefs.calc_curve.line_style, prefs.calc_curve.colour,
               static_cast<float>(prefs.calc_curve.pitch));
    // The excluded points are plotted a second time over the profile in their own colour, with the
    // same marker and line style, so this has to come after the profile's curve.
    if (prefs.excl_show) {
      const Profile_Type& rec = Profile_Record(i);
      for (int k = 1; k <= std::min(rec.nexcl, max_excluded_regions); ++k) {
        std::vector<float> ex, ey;
        Excluded_Region_Points(i, k, ex, ey);
        if (ex.empty()) continue;
        if (marker != gk::PgNoMarker) plot_set(ex, ey, marker, false, 0, prefs.excl_colour, 1.0f);
        if (style.line_style >= 0 && !mono)
          plot_set(ex, ey, gk::PgNoMarker, true, style.line_style, prefs.excl_colour,
                   static_cast<float>(style.pitch));
      }
    }
  }
  // Undoes the pitch left by the last curve before the scales are drawn.
  gk::IGrLineWidth(1.0f);

  // Position 1 stands for "not drawn", here and for the axis labels and the key.
  if (prefs.title.position != 1) {
    gk::IGrColourRGB(prefs.title.colour);
    // The whole title within the target, a margin of 2 % each side.
    const std::string title = Plot_Title(n);
    char_size(prefs.title.size, title.size(), 0.96f);
    gk::IPgTitle(title, justification(prefs.title.position));
  }
  gk::IPgYScaleAngle(0.0f);
  gk::IGrColourRGB(prefs.y_scale.colour);
  char_size(prefs.y_scale.size);
  gk::IPgYScale("TN");
  // Hides the y numbers below zero by painting over them in the left margin. It must follow the y
  // scale, which writes them, and precede the x scale, whose texts would otherwise be covered too.
  if (s.PrfLoaded && prefs.hide_negative) {
    float gx = 0.0f, gy = 0.0f;
    gk::IPgUnitsToGrUnits(0.0f, 0.0f, gx, gy);
    // gy is the window height of y = 0; with zero at or below the frame's lower edge there is
    // nothing to hide. For a lower edge of 100 and gy = 200 the patch reaches from 90 to 180,
    // short of the zero line itself.
    if (frame_lower() < gy) {
      gk::IGrColourRGB(prefs.frame_background);
      gk::IGrFillPattern(gk::FillSolid);
      gk::IGrRectangle(0.0f, 0.9f * frame_lower(), frame_left(), 0.9f * gy);
      gk::IGrFillPattern(gk::FillOutline);
    }
  }
  gk::IPgXScaleAngle(0.0f);
  gk::IGrColourRGB(prefs.x_scale.colour);
  char_size(prefs.x_scale.size);
  gk::IPgXScale("TN");
  if (prefs.y_label.position != 1) {
    // The legend of the first profile is copied into the shared state, so it stays there for later
    // plots. With an engine's profile loaded, the legend already in the state is kept.
    if (nperfiles >= 1 && !trimmed(Profile_Pattern(1).y_legend).empty() && !s.PrfLoaded)
      s.YLegend = std::string(trimmed(Profile_Pattern(1).y_legend));
    gk::IGrColourRGB(prefs.y_label.colour);
    char_size(prefs.y_label.size);
    gk::IPgYLabel(std::string(trimmed(s.YLegend)));
  }
  if (prefs.x_label.position != 1) {
    if (nperfiles >= 1 && !trimmed(Profile_Pattern(1).x_legend).empty() && !s.PrfLoaded)
      s.XLegend = std::string(trimmed(Profile_Pattern(1).x_legend));
    gk::IGrColourRGB(prefs.x_label.colour);
    char_size(prefs.x_label.size);
    gk::IPgXLabel(std::string(trimmed(s.XLegend)), justification(prefs.x_label.position));
  }

  if (s.PrfLoaded) {
    const int p = s.ProfilePRFactive;
    // An active slot that is unset or not among the n drawn ones is reported on the standard
    // output; the rest of the plot is still completed.
    if (p < 1) {
      std::puts("Fault /qvx_graphics/plot_graph2d/034");
    } else if (n < p) {
      std::puts("Fault /qvx_graphics/plot_graph2d/035");
    } else {
      const Powder_Pattern_Type& pat = Profile_Pattern(p);
      const Profile_Type& rec = Profile_Record(p);
      const bool mono = is_kind(p, "MONO");
      const std::vector<float> x = xs(pat), y = ys(pat);
      const bool has_calc = pat.calc.size() >= x.size();
      // Plots v against the active profile's x: as markers for a "MONO" profile, as a line for the
      // others.
      auto curve = [&](const std::vector<float>& v, const Curve_Style& style) {
        if (mono) {
          gk::IGrCharSize(Text_Width(style.marker_size), Text_Height(style.marker_size));
          plot_set(x, v, kit_marker(style.marker_type), false, style.line_style, style.colour, 1.0f);
        } else {
          plot_set(x, v, gk::PgNoMarker, true, style.line_style, style.colour, static_cast<float>(style.pitch));
        }
      };
      if (s.PrfShowCalc && has_calc) curve(ycalcs(pat), prefs.calc_curve);
      if (s.PrfShowDiff && has_calc) {
        std::vector<float> d(x.size());
        const std::vector<float> c = ycalcs(pat);
        // The difference, observed minus calculated, is drawn about DiffBase as its zero line:
        // with DiffBase = -140, y = 520 and calc = 500 the point lies at -120.
        for (std::size_t j = 0; j < d.size(); ++j) d[j] = s.DiffBase - c[j] + y[j];
        curve(d, prefs.diff_curve);
      }
      // The ticks are plain graphics lines, which do not use the plot units set by IPgUnits, so
      // the frame has to be given the data range here.
      frame_in_plot_units(xmin, xmax, ymin, ymax);
      gk::IGrColourRGB(prefs.refl_colour);
      gk::IGrLineWidth(static_cast<float>(prefs.refl_pitch));
      if (s.PrfShowRefl && rec.nphases >= 1 && rec.refl_pos && rec.refl_phase) {
        const bool distance = trimmed(pat.scattering_variable) == "Distance";
        const auto& pos = *rec.refl_pos;
        const auto& phase = *rec.refl_phase;
        // The reflection count is limited by the shorter of the two arrays, since each tick reads
        // a position and a phase.
        const int nref = std::min<int>(rec.nref, static_cast<int>(std::min(pos.size(), phase.size())));
        for (int r = 1; r <= nref; ++r) {
          const int v = tlvr::at1(phase, r);
          if (v < 1 || v > max_tick_phases) continue;  // no tick row for it
          if (distance) {
            const int tag =
                rec.refl_code && static_cast<int>(rec.refl_code->size()) >= r ? tlvr::at1(*rec.refl_code, r) : 0;
            // The remainder picks one of the 19 colours: a code of 45 gives 5, the fifth entry. A
            // remainder of 0 or less, as for 40 or a missing code, takes the first entry, which
            // keeps the index from going below 0.
            int number = tag % 20;
            if (number <= 0) number = 1;
            gk::IGrColourRGB(distance_palette[static_cast<std::size_t>(number - 1)]);
          }
          const float xr = tlvr::at1(pos, r);
          gk::IGrJoin(xr, s.DiffBase + s.TickUpper[static_cast<std::size_t>(v - 1)], xr,
                      s.DiffBase + s.TickLower[static_cast<std::size_t>(v - 1)]);
        }
      }
    }
  }
  whole_window_units();

  // The cross follows W() and H(), whereas the two rectangles have fixed window units about (600,
  // 400). A change of the window units has to take both into account.
  if (s.TargetAtCentre) {
    gk::IGrLineWidth(1.0f);
    gk::IGrFillPattern(gk::FillOutline);
    gk::IGrColourRGB(rgb(0, 0, 0));
    gk::IGrJoin(0.5f * W(), frame_lower(), 0.5f * W(), frame_upper());
    gk::IGrJoin(frame_left(), 0.5f * H(), frame_right(), 0.5f * H());
    gk::IGrRectangle(500.0f, 320.0f, 700.0f, 480.0f);
    gk::IGrRectangle(400.0f, 240.0f, 800.0f, 560.0f);
  }
  gk::IGrLineWidth(2.0f);
  gk::IGrColourRGB(rgb(0, 0, 0));
  gk::IPgBorder();
  gk::IGrLineWidth(1.0f);

  // The key stops at 32 entries: at 0.02 of the height a row, starting from 0.8, the last one
  // stands at 0.18.
  if (prefs.legend_position != 1 && nperfiles < 33) {
    float kx = prefs.legend_position == 2 ? 0.18f * W() : prefs.legend_position == 4 ? 0.87f * W() : 0.7f * W();
    // The key's texts start 1.3 sample widths (4 % of the width each)
    // right of kx and end inside the frame (or, for a key beside the
    // frame, inside the picture): a key too wide moves left, down to the
    // frame's left side, and only then takes smaller characters.
    std::size_t longest = 0;
    // All n names are measured, hidden profiles included, because the loop below lists them too.
    for (int i = 1; i <= n; ++i) longest = std::max(longest, trimmed(Profile_Record(i).file_name).size());
    const float key_start = 1.3f * 0.04f, margin = 0.01f;
    const float end = kx < frame_right() ? frame_right() / W() : 1.0f;
    const float start_limit = kx < frame_right() ? frame_left() / W() + margin : frame_right() / W() + margin;
    const float wanted = text_width(longest, char_size(prefs.legend_size));
    // Example: a key meant to start at 0.7, in a frame that ends at 0.85, with a longest name 0.2
    // wide, starts at 0.85 - 0.01 - 0.052 - 0.2 = 0.588.
    const float start = std::max(start_limit, std::min(kx / W(), end - margin - key_start - wanted));
    kx = start * W();
    // Sets the size again for the room that is really left. The floor of 0.01 keeps the room
    // positive, since char_size would take 0 as no limit.
    char_size(prefs.legend_size, longest, std::max(end - margin - key_start - start, 0.01f));
    for (int i = 1; i <= n; ++i) {
      const Profile_Style& style = prefs.profiles[static_cast<std::size_t>((i - 1) % profile_style_rows)];
      const float ky = (0.8f - 0.02f * static_cast<float>(i - 1)) * H();
      // A key entry of data set 1: a sample of a solid line with the
      // style's marker, in the style's colour, and the file name beside it.
      gk::IPgStyle(1, gk::PgMarkerFlag, gk::SolidLine, 0, style.line_colour, style.line_colour);
      gk::IPgMarker(1, kit_marker(style.marker_type) == gk::PgNoMarker ? gk::MarkerDot : kit_marker(style.marker_type));
      gk::IGrColourRGB(style.line_colour);
      gk::IPgKeySingle(1, kx, ky, std::string(trimmed(Profile_Record(i).file_name)));
    }
  }
  show_plot_bitmap();
  // The order here is xmin, ymin, xmax, ymax, unlike that of this function's own parameters. The
  // call comes last because the drawing above ends in whole-window units.
  window_plot_units(s.LastXmin, s.LastYmin, s.LastXmax, s.LastYmax);
  gk::InfoError(1);
}

// Shown when no profile is loaded or the mode is "none". The character sizes are fixed fractions
// and do not pass through char_size, so they are not adapted to the target's aspect.
void Draw_Welcome_Screen() {
  const auto& c = Startup_Config;
  new_plot_bitmap();
  whole_window_units();
  gk::IGrColourRGB(c.welcome_back_colour);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, W(), H());
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColourRGB(c.welcome_text_colour);
  gk::IGrCharJustify('C');
  gk::IGrCharSize(0.05f, 0.07f);
  gk::IGrCharOut(0.5f * W(), 0.6f * H(), std::string(trimmed(c.about.program)));
  gk::IGrCharSize(0.02f, 0.04f);
  gk::IGrCharOut(0.5f * W(), 0.5f * H(), std::string(trimmed(c.about.subtitle1)));
  gk::IGrCharOut(0.5f * W(), 0.45f * H(), std::string(trimmed(c.about.subtitle2)));
  gk::IGrCharSize(0.015f, 0.03f);
  gk::IGrCharOut(0.5f * W(), 0.2f * H(),
                 std::string(trimmed(c.about.version)) + "  " + std::string(trimmed(c.about.date)));
  show_plot_bitmap();
  gk::InfoError(1);
}

// Takes the first and last used x of each profile as its limits, which relies on x being in
// ascending order. Both the data range and the window range are set, so a zoom in x is lost.
void Get_Xrange_Profiles() {
  auto& s = Plot_State;
  float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
  for (int i = 1; i <= nperfiles; ++i) {
    const auto& p = Profile_Pattern(i);
    if (p.npoints < 1 || p.x.empty()) continue;
    lo = std::min(lo, static_cast<float>(p.x.front()));
    hi = std::max(hi, static_cast<float>(p.x[static_cast<std::size_t>(std::min<int>(p.npoints, static_cast<int>(p.x.size())) - 1)]));
  }
  if (Plot_Preferences.excl_ignore_sides) {
    float xlo = 0.0f, xhi = 0.0f;
    Profiles_Xrange(xlo, xhi);
    // The trimmed range replaces the full one only if something is left between its ends;
    // otherwise the full range stays.
    if (xlo < xhi) {
      lo = xlo;
      hi = xhi;
    }
  }
  s.DataXmin = lo;
  s.DataXmax = hi;
  s.WinXmin = lo;
  s.WinXmax = hi;
}

// Gives the x range over all profiles after cutting off excluded regions at either end; regions in
// the middle do not change it. Without profiles the result is inverted (xlo > xhi), which the
// caller tests for.
void Profiles_Xrange(float& xlo, float& xhi) {
  xlo = std::numeric_limits<float>::max();
  xhi = -std::numeric_limits<float>::max();
  for (int i = 1; i <= nperfiles; ++i) {
    const auto& p = Profile_Pattern(i);
    const auto& r = Profile_Record(i);
    float lo = static_cast<float>(p.x_min), hi = static_cast<float>(p.x_max);
    const int nexcl = std::min(r.nexcl, max_excluded_regions);
    // A region that begins at or before the present lower end moves that end to the region's far
    // side. In ascending order regions add up: from 5, the regions 0 to 10 and 8 to 12 give first
    // 10, then 12.
    for (int k = 0; k < nexcl; ++k)
      if (r.excl_min[static_cast<std::size_t>(k)] <= 0.0f || lo >= r.excl_min[static_cast<std::size_t>(k)])
        lo = std::max(lo, r.excl_max[static_cast<std::size_t>(k)]);
    // At the upper end a region that reaches hi or beyond pulls it back to the region's start: 120
    // with a region of 110 to 130 becomes 110.
    for (int k = 0; k < nexcl; ++k)
      if (hi <= r.excl_max[static_cast<std::size_t>(k)]) hi = std::min(hi, r.excl_min[static_cast<std::size_t>(k)]);
    xlo = std::min(xlo, lo);
    xhi = std::max(xhi, hi);
  }
}

// Collects the points of excluded region k (from 1) of a profile. The result is either empty or
// holds at least two points, so callers need to test only for empty.
void Excluded_Region_Points(int slot, int k, std::vector<float>& x, std::vector<float>& y) {
  x.clear();
  y.clear();
  const auto& p = Profile_Pattern(slot);
  const auto& r = Profile_Record(slot);
  if (k < 1 || k > std::min(r.nexcl, max_excluded_regions)) return;
  const float a = r.excl_min[static_cast<std::size_t>(k - 1)], b = r.excl_max[static_cast<std::size_t>(k - 1)];
  const int npts = std::min<int>(p.npoints, static_cast<int>(std::min(p.x.size(), p.y.size())));
  if (npts < 1 || a > b) return;
  const float xmin = Plot_State.LastXmin, xmax = Plot_State.LastXmax;
  // A region outside the range last drawn is skipped, which ties the result to the latest
  // plot_graph2d call. A region partly inside is returned whole, without cutting it at the range's
  // edges.
  if (a >= xmax || b <= xmin) return;
  if (a > p.x[static_cast<std::size_t>(npts - 1)] || b < p.x.front()) return;
  for (int j = 0; j < npts; ++j) {
    const auto xj = static_cast<float>(p.x[static_cast<std::size_t>(j)]);
    if (xj >= a && xj <= b) {
      x.push_back(xj);
      y.push_back(static_cast<float>(p.y[static_cast<std::size_t>(j)]));
    }
  }
  // A single point cannot form a line, so it is dropped.
  if (x.size() < 2) {
    x.clear();
    y.clear();
  }
}

// Fits the y range to the points inside the present x window, leaving room below for the
// difference curve and the ticks if an engine's profile is loaded. It changes only the state; the
// caller has to redraw. Hidden profiles count as well.
void Focus_Yrange() {
  auto& s = Plot_State;
  // The search starts with the data limits swapped, so that the first point found replaces them.
  // If no point lies in the window, or all have the same y, lowest is not below highest and the y
  // range stays as it was.
  float lowest = s.DataYmax, highest = s.DataYmin;
  for (int i = 1; i <= nperfiles; ++i) {
    const auto& p = Profile_Pattern(i);
    const int npts = std::min<int>(p.npoints, static_cast<int>(std::min(p.x.size(), p.y.size())));
    for (int j = 0; j < npts; ++j) {
      const auto x = static_cast<float>(p.x[static_cast<std::size_t>(j)]);
      if (x > s.WinXmin && x < s.WinXmax) {
        const auto y = static_cast<float>(p.y[static_cast<std::size_t>(j)]);
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
      }
    }
  }
  if (lowest >= highest) return;
  // Points from 100 to 1100 give a margin of 50 and a range of 50 to 1150.
  const float margin = 0.05f * (highest - lowest);
  s.WinYmax = highest + margin;
  const float lower = lowest - margin;
  if (!s.PrfLoaded) {
    s.WinYmin = lower;
    return;
  }
  // For that range R is 1100, DiffBase is 50 - 154 = -104 and WinYminPrf is 50 - 220 = -170.
  const float R = s.WinYmax - lower;
  s.DiffBase = lower - 0.14f * R;
  s.WinYminPrf = lower - 0.2f * R;
  const int h = s.PrfPhases;
  // The band equals the distance from DiffBase to the lower limit, so the tick rows fall between
  // the difference's zero line and the profile.
  if (h >= 1) tick_layout(0.14f * R, h);
  // The window reaches down only as far as what is shown needs: below DiffBase for the difference
  // curve, to the foot of the last tick row for ticks alone, and otherwise just to the profile's
  // margin.
  if (s.PrfShowDiff)
    s.WinYmin = s.WinYminPrf;
  else if (s.PrfShowRefl && h >= 1)
    s.WinYmin = s.DiffBase + s.TickLower[static_cast<std::size_t>(std::min(h, max_tick_phases) - 1)];
  else
    s.WinYmin = lower;
}

// Derives ranges, active profile, menu states and mode anew from the profile list and then draws.
// To be called after the list has changed; any zoom is given up. An unexpected mode is reported
// but does not stop the rebuild.
void Plot_ReMake() {
  auto& s = Plot_State;
  if (s.PlotMode != "none" && s.PlotMode != "single" && s.PlotMode != "multi")
    std::puts("Fault /qvx_graphics/Plot_ReMake/02 mode invalid por this subroutine");
  // With an empty list the state is left untouched and only the start screen is drawn; the code
  // below reads slot 1 and needs at least one profile.
  if (nperfiles == 0) {
    Draw_Welcome_Screen();
    return;
  }
  gk::WindowSelect(gk::MainWindow);
  Get_Xrange_Profiles();
  float ylo = std::numeric_limits<float>::max(), yhi = -std::numeric_limits<float>::max();
  for (int i = 1; i <= nperfiles; ++i) {
    ylo = std::min(ylo, static_cast<float>(Profile_Pattern(i).y_min));
    yhi = std::max(yhi, static_cast<float>(Profile_Pattern(i).y_max));
  }
  s.DataYmin = ylo;
  s.DataYmax = yhi;
  // For y from 0 to 1000 the window runs from -50 to 1050, DiffBase is -140 and WinYminPrf is
  // -200. With one phase the ticks then lie between -50 and -85.
  const float R = yhi - ylo;
  s.WinYmax = yhi + 0.05f * R;
  s.WinYmin = ylo - 0.05f * R;
  s.FirstProfileShown = 1;
  s.LastProfileShown = nperfiles;
  s.TickBand = 0.14f * R;
  s.DiffBase = ylo - 0.14f * R;
  s.WinYminPrf = ylo - 0.2f * R;
  gk::WMenuSetState(40016, gk::ItemEnabled, 1);
  // Cleared before the search, so that nothing remains of a profile that has been removed. The
  // first slot of kind "PRF" or "MONO" becomes the active one; later ones are drawn as ordinary
  // profiles.
  s.PrfLoaded = false;
  s.ProfilePRFactive = 0;
  for (int i = 1; i <= nperfiles; ++i)
    if (is_kind(i, "PRF") || is_kind(i, "MONO")) {
      s.ProfilePRFactive = i;
      s.PrfLoaded = true;
      break;
    }
  if (s.PrfLoaded) {
    s.WinYmin = s.WinYminPrf;
    s.PrfPhases = Profile_Record(s.ProfilePRFactive).nphases;
    if (s.PrfPhases > 0) tick_layout(s.TickBand, s.PrfPhases);
  }
  // One profile with another x variable than the first is enough to disable both commands;
  // otherwise each is enabled only for its own variable, "2theta" or "TOF".
  s.MixedXspace = false;
  const std::string first(trimmed(Profile_Pattern(1).scattering_variable));
  for (int i = 2; i <= nperfiles; ++i)
    if (trimmed(Profile_Pattern(i).scattering_variable) != first) {
      gk::WMenuSetState(40042, gk::ItemEnabled, 0);
      gk::WMenuSetState(40043, gk::ItemEnabled, 0);
      s.MixedXspace = true;
      break;
    }
  if (!s.MixedXspace) {
    gk::WMenuSetState(40042, gk::ItemEnabled, first == "2theta" ? 1 : 0);
    gk::WMenuSetState(40043, gk::ItemEnabled, first == "TOF" ? 1 : 0);
  }
  // Peaks, background points and generated reflections are dropped by setting their counts to 0,
  // which is what the marker functions test. With several profiles the lists are left alone.
  if (nperfiles == 1) {
    Set_Calc_SubMode(0);
    Set_Mode_Single();
    Peak_Lists.npeaks = 0;
    Peak_Lists.nbkg_points = 0;
    Peak_Lists.ngen_refl = 0;
    if (s.PrfLoaded)
      for (int command : {40024, 40095, 40099, 40120, 40138, 40139, 40154, 40215})
        gk::WMenuSetState(command, gk::ItemEnabled, 0);
  } else {
    Set_Mode_Multi();
  }
  gk::InfoError(1);
  plot_graph2d(nperfiles, s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax);
}

// Redraws from the stored state without deriving it again, so a zoom is kept. The contour plot
// takes the window range in x and the shown patterns, "graph3d" the full data ranges and the
// stored angles.
void Plot_Repaint() {
  const auto& s = Plot_State;
  const std::string& mode = s.PlotMode;
  if (mode == "none") {
    Draw_Welcome_Screen();
  } else if (mode == "single" || mode == "multi") {
    plot_graph2d(nperfiles, s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax);
  } else if (mode == "calculation") {
    plot_graph2d(nperfiles, s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax);
    // The markers follow the plot because plot_graph2d ends by showing its bitmap, which would
    // cover them.
    draw_tool_markers();
  } else if (mode == "graph2dcontour") {
    plot_graph2dcontour(s.WinXmin, s.WinXmax, s.FirstProfileShown, s.LastProfileShown);
  } else if (mode == "graph3d") {
    plot_graph3d(nperfiles, s.DataXmin, s.DataXmax, s.DataYmin, s.DataYmax, s.Rotation3D, s.Elevation3D);
  } else if (mode == "graph3dsurf") {
    plot_graph3dsurf(s.Rotation3D, s.Elevation3D);
  }
}

// Puts the kept bitmap back on the window, which wipes whatever was drawn over it, and redraws the
// tool markers if needed. The profiles are not plotted again, so a changed range or style calls
// for Plot_Repaint instead.
void Plot_Refresh_Markers() {
  const std::string& mode = Plot_State.PlotMode;
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  if (mode == "none" || mode == "single" || mode == "multi" || mode == "graph3d" || mode == "graph2dcontour" ||
      mode == "graph_2dcontour" || mode == "graph3dsurf") {
    // A handle of 0 means that no plot has been drawn yet.
    if (Plot_State.PlotBitmap != 0) gk::WBitmapPut(Plot_State.PlotBitmap, 0, 0);
  } else if (mode == "calculation") {
    if (Plot_State.PlotBitmap != 0) gk::WBitmapPut(Plot_State.PlotBitmap, 0, 0);
    draw_tool_markers();
  }
  QuickViewPrf_Refresh();
  gk::InfoError(1);
}

// Draws a box of labels whose lower left corner stands at the data point (x, y) and which grows to
// the right and upwards, one line a label. The point is placed by the Last ranges, those of the
// plot on the screen.
void Draw_Refl_LabelBox(float x, float y, int width_chars, const std::vector<std::string>& labels) {
  if (labels.empty()) return;
  const auto& s = Plot_State;
  // Plot units to window units over the drawn plot frame.
  const float fx = s.LastXmax != s.LastXmin ? (x - s.LastXmin) / (s.LastXmax - s.LastXmin) : 0.5f;
  // An empty range would divide by zero and puts the box at the middle of the frame instead. A y
  // of 30 in a range of 10 to 110 gives 0.2 of the frame's height.
  const float fy = s.LastYmax != s.LastYmin ? (y - s.LastYmin) / (s.LastYmax - s.LastYmin) : 0.5f;
  const float X = frame_left() + fx * (frame_right() - frame_left());
  const float Y = frame_lower() + fy * (frame_upper() - frame_lower());
  whole_window_units();
  // A line of 20 window units holds one label, its characters 0.7 of the
  // line high; the box is 6 units a character of `width_chars` wide. A
  // longest label that would not fit takes smaller characters, down to half
  // the line; below that the box widens instead.
  constexpr float line_units = 20.0f, char_of_line = 0.7f, least_of_line = 0.5f, width_of_height = 0.62f;
  // The entries are used as left, bottom, width and height of the units in force, so
  // whole_window_units must have been called before.
  const auto& u = s.graphics_units;
  int px0 = 0, py0 = 0, px1 = 0, py1 = 0;
  gk::IGrUnitsToPixels(u[0], u[1], px0, py0);
  gk::IGrUnitsToPixels(u[0] + u[2], u[1] + u[3], px1, py1);
  // Units per pixel are needed in both directions because a character's width follows from its
  // height in pixels, while x and y units may differ in size on the screen.
  const float x_units_a_pixel = px1 != px0 ? u[2] / static_cast<float>(std::abs(px1 - px0)) : 1.0f;
  const float y_units_a_pixel = py1 != py0 ? u[3] / static_cast<float>(std::abs(py1 - py0)) : 1.0f;
  // The x units of one character `part` of a line high.
  const auto char_units = [&](float part) {
    // At one unit a pixel both ways, a part of 0.7 is 14 pixels high and 8.68 units wide.
    return part * line_units / y_units_a_pixel * width_of_height * x_units_a_pixel;
  };
  std::size_t longest = 0;
  for (const auto& label : labels) longest = std::max(longest, trimmed(label).size());
  // The extra character makes up the half character of space on either side of the longest label.
  const float chars = static_cast<float>(longest) + 1.0f;
  float width = 6.0f * static_cast<float>(width_chars);
  // The width grows in proportion to the part, so one division gives the part that just fits. With
  // 10 characters in 60 units and 8.68 units each, 0.484 is raised to 0.5; a character then takes
  // 6.2 units and the box widens to 62.
  const float of_line =
      std::clamp(char_of_line * width / (chars * char_units(char_of_line)), least_of_line, char_of_line);
  width = std::max(width, chars * char_units(of_line));
  const float X2 = X + width;
  const float Y2 = Y + line_units * static_cast<float>(labels.size());
  gk::IGrColourRGB(rgb(220, 220, 220));
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(X, Y, X2, Y2);
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColourRGB(rgb(0, 0, 0));
  // Dark lines at the bottom and right and light ones at the left and top make the box look
  // raised.
  gk::IGrJoin(X, Y, X2, Y);
  gk::IGrJoin(X2, Y, X2, Y2);
  gk::IGrColourRGB(rgb(255, 255, 255));
  gk::IGrJoin(X, Y, X, Y2);
  gk::IGrJoin(X, Y2, X2, Y2);
  // The area is given as fractions of the window, hence the division by the units' width and
  // height.
  gk::IGrArea((X - u[0]) / u[2], (Y - u[1]) / u[3], (X2 - u[0]) / u[2], (Y2 - u[1]) / u[3]);
  const auto n = static_cast<float>(labels.size());
  const float box_chars = width / char_units(of_line);
  // Inside the box one x unit is a character and one y unit a line, so label t is written at
  // height t + 0.5 and the first label stands in the lowest line.
  gk::IGrUnits(0.0f, 0.0f, box_chars, n);
  gk::IGrColour("Black");
  gk::IGrCharJustify('L');
  // Sizes are fractions of the box's area, whose lines hold one label each.
  gk::IGrCharSize(1.0f / box_chars, of_line / n);
  for (std::size_t t = 0; t < labels.size(); ++t)
    gk::IGrCharOut(0.5f, static_cast<float>(t) + 0.5f, std::string(trimmed(labels[t])));
  // Replaces the box's units, which would misplace whatever is drawn next.
  whole_window_units();
}

}  // namespace vantor2006
