// quorin's drawing: the start screen and the About box, the scale of the
// views, the reciprocal-plane view and the 3-D view of reciprocal space.
#include <algorithm>
#include <cmath>
#include <span>

#include "quorin.h"
#include "tlvr_gui_kit.h"
#include "tlvr_math_general.h"

namespace quorin {

namespace gk = tlvr::gui_kit;
namespace mg = tlvr::math_general;
namespace ru = tlvr::reflections_utilities;

namespace {

// Puts back the drawing units computed by SET_SCALE_LIMITS. PLOT_SYSTEM and WRITE_INFO_INPLOT
// switch to 0..1 units for their texts and must end with this call, or what is drawn next would
// land in the wrong place.
void apply_units() {
  const auto& u = model.draw_units;
  gk::IGrUnits(u[0], u[1], u[2], u[3]);
}

// An arrow of straight strokes: the shaft and two strokes of the head.
void draw_arrow(float x1, float y1, float x2, float y2, float head) {
  gk::IGrJoin(x1, y1, x2, y2);
  const float dx = x2 - x1, dy = y2 - y1;
  const float len = std::sqrt(dx * dx + dy * dy);
  // An arrow without length has no direction, so the head is left out before the division; the
  // negated test catches NaN as well.
  if (!(len > 0.0f)) return;
  const float ux = dx / len, uy = dy / len;
  // Each head stroke runs back from the tip at 0.4 radian to the shaft. For an arrow along +x with
  // head 0.015 the strokes end about 0.0138 behind the tip and 0.0058 below and above it.
  const float c = std::cos(0.4f), s = std::sin(0.4f);
  gk::IGrJoin(x2, y2, x2 - head * (c * ux - s * uy), y2 - head * (s * ux + c * uy));
  gk::IGrJoin(x2, y2, x2 - head * (c * ux + s * uy), y2 - head * (-s * ux + c * uy));
}

// A string of blanks only, or an empty one, gives an empty string.
std::string left_trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

std::string right_trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The indices of a plane-list reflection with the layer's fixed index.
Vec3<int> layer_indices(const ru::Hkl_Record_Type& r) {
  // Along directions 1 to 3 the index kept in the list is replaced by the layer number, so the
  // absence test sees the reflection of the layer on display. For direction 3 and layer 2, (1 0 x)
  // becomes (1 0 2) whatever x is. Direction 4 keeps the indices of the list.
  Vec3<int> h = r.Hkl;
  const int vd = model.view_direction;
  if (vd >= 1 && vd <= 3) h[static_cast<std::size_t>(vd - 1)] = model.layer[static_cast<std::size_t>(vd - 1)];
  return h;
}

// Leaves the main window selected. Sizes are held at 1 or more so that the scale worked out from
// them cannot become zero.
void window_pixels(int& w, int& h) {
  gk::WindowSelect(gk::MainWindow);
  w = std::max(1, gk::WInfoWindow(gk::WindowWidth));
  h = std::max(1, gk::WInfoWindow(gk::WindowHeight));
}

}  // namespace

// ---------------------------------------------------------------------------
// Start screen and About box.

void INIT_DISPLAY() {
  gk::WindowSelect(gk::MainWindow);
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  // The first clear works on the drawing area still in force; the second, after the area is set to
  // the full window, empties the rest.
  gk::IGrAreaClear();
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrAreaClear();
}

void WRITE_LOGO_QUORIN() {
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  gk::IGrAreaClear();
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrColour("Yellow");
  gk::IGrCharJustify('C');
  gk::IGrCharSize(0.04f, 0.06f);
  gk::IGrCharOut(0.5f, 0.65f, "Quorin");
  // Font 2 serves the version line only; font 1 is set again afterwards because the font setting
  // outlasts this function.
  gk::IGrCharFont(2);
  gk::IGrCharSize(0.015f, 0.03f);
  gk::IGrCharOut(0.5f, 0.35f, std::string(quorin_version) + "  " + quorin_date);
  gk::IGrCharFont(1);
}

void ABOUT() {
  // The three texts go in between load and show, and the dialog is unloaded only when the modal
  // show has returned.
  gk::WDialogLoad(dialog_about);
  gk::WDialogPutString(1180, quorin_version);
  gk::WDialogPutString(1181, quorin_date);
  gk::WDialogPutString(1179, quorin_credit);
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  gk::WDialogUnload(dialog_about);
}

// ---------------------------------------------------------------------------
// Scale.

void SET_SCALE_LIMITS() {
  // Finds the extent of what the current view shows, then the scale and the units that centre it
  // in the main window. It needs the points and d_min in place beforehand, and it discards any
  // earlier view_scale, including a zoomed one.
  Quorin_Input& q = model;
  q.view_scale = 1.0f;
  int w = 1, h = 1;
  window_pixels(w, h);
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool any = false;
  if (q.view_2d) {
    for (const auto& p : q.plane_pos) {
      // The first point sets all four limits, so the starting zeros do not pull the origin into
      // the extent of a plane that lies to one side of it.
      if (!any) {
        xmin = xmax = p[0];
        ymin = ymax = p[1];
        any = true;
      }
      xmin = std::min(xmin, p[0]);
      xmax = std::max(xmax, p[0]);
      ymin = std::min(ymin, p[1]);
      ymax = std::max(ymax, p[1]);
    }
  } else if (q.ed_planes_read) {
    xmin = ymin = -1.0f / q.d_min;
    xmax = ymax = 1.0f / q.d_min;
  } else {
    for (int i = 0; i < q.n_points_3d; ++i) {
      const auto& p = q.points_3d[static_cast<std::size_t>(i)];
      if (!any) {
        xmin = xmax = p[0];
        ymin = ymax = p[1];
        any = true;
      }
      xmin = std::min(xmin, p[0]);
      xmax = std::max(xmax, p[0]);
      ymin = std::min(ymin, p[1]);
      ymax = std::max(ymax, p[1]);
    }
    // The 3-D extent is made symmetric about the origin by mirroring the limit of larger size:
    // -0.8 .. 0.5 becomes -0.8 .. 0.8, and 0.2 .. 0.5 becomes -0.5 .. 0.5. The plane view keeps
    // its limits as found.
    if (std::fabs(xmin) >= std::fabs(xmax)) xmax = -xmin; else xmin = -xmax;
    if (std::fabs(ymin) >= std::fabs(ymax)) ymax = -ymin; else ymin = -ymax;
  }
  // An axis without extent (one reflection, or none) spans -1/d_min .. +1/d_min.
  const float r = q.d_min > 0.0f ? 1.0f / q.d_min : 1.0f;
  if (!(xmax - xmin > 0.0f) || !std::isfinite(xmax - xmin)) {
    xmin = -r;
    xmax = r;
  }
  if (!(ymax - ymin > 0.0f) || !std::isfinite(ymax - ymin)) {
    ymin = -r;
    ymax = r;
  }
  q.plot_limits = {xmin, xmax, ymin, ymax};
  // One scale serves both axes, so angles and circles stay true, and the tighter axis fills 90% of
  // the window. With a 1000 by 600 window and limits -1 .. 1 on both axes the candidates are 450
  // and 270, and 270 is taken.
  q.view_scale = std::min(0.9f * w / (xmax - xmin), 0.9f * h / (ymax - ymin));
  const float mx = 0.5f * (w - (xmax - xmin) * q.view_scale);
  const float my = 0.5f * (h - (ymax - ymin) * q.view_scale);
  // The margins widen the units to exactly the window size, so one drawing unit is one pixel. In
  // the same example mx is 230 and my is 30, giving x from -500 to 500 and y from -300 to 300.
  q.draw_units = {xmin * q.view_scale - mx, ymin * q.view_scale - my, xmax * q.view_scale + mx,
                  ymax * q.view_scale + my};
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  apply_units();
}

// Returns a class from 1 to steps, which callers use less one as a colour index. With limits 0 and
// 180 and 18 steps a step is 10: 94 falls in class 9, 4 would be 0 and is raised to 1, and 180
// gives 18.
int intensity_class(float value, float vmin, float vmax, int steps) {
  const float step = std::fabs(vmax - vmin) / static_cast<float>(steps);
  const double quotient = (value - vmin) / static_cast<double>(step);
  // When all values are equal the step is zero and the quotient is infinite or NaN; the class is
  // then 1 and nothing non-finite reaches the conversion to an integer.
  int k = std::isfinite(quotient) ? nint(quotient) : 1;
  return std::clamp(k, 1, steps);
}

// ---------------------------------------------------------------------------
// The plane view.

std::string plane_caption() {
  const Quorin_Input& q = model;
  const int vd = q.view_direction;
  if (vd >= 1 && vd <= 3) {
    static const char* names[] = {"H= ", "K= ", "L= "};
    // The number is formatted to a width and stripped of its leading blanks, so layer 2 of
    // direction 1 reads "H= 2".
    return right_trim(names[vd - 1] + left_trim(format_i(q.layer[static_cast<std::size_t>(vd - 1)], 4)));
  }
  if (vd == 4) {
    return right_trim("View [uvw]= " +
                      left_trim(format_i(q.zone_uvw[0], 4) + format_i(q.zone_uvw[1], 4) + format_i(q.zone_uvw[2], 4)));
  }
  // Any other direction has no caption; WRITE_INFO_INPLOT then receives an empty text.
  return {};
}

// Redraws the whole plane view. The order is the stacking order: the grid lies under the
// reflection dots, and the filled intensity circles cover the dots they fall on. SET_SCALE_LIMITS
// must have run for the current plane, since every part uses its scale and units.
void DRAW_PLOT() {
  Quorin_Input& q = model;
  gk::IGrAreaClear();
  apply_units();
  gk::IGrLineType(gk::SolidLine);
  gk::IGrLineWidth(1.0f);
  if (q.show_cell_grid) {
    // A zone view takes its two integer basis vectors; the other directions take the pair held in
    // plane_dirs.
    if (q.view_direction == 4) {
      const Vec3f u1{static_cast<float>(q.zone_u1[0]), static_cast<float>(q.zone_u1[1]), static_cast<float>(q.zone_u1[2])};
      const Vec3f u2{static_cast<float>(q.zone_u2[0]), static_cast<float>(q.zone_u2[1]), static_cast<float>(q.zone_u2[2])};
      PLOT_RECCELL_GRID(u1, u2, q.d_min);
    } else {
      PLOT_RECCELL_GRID(q.plane_dirs[0], q.plane_dirs[1], q.d_min);
    }
  }
  PLOT_RECHKL_PLANE();
  if (q.show_observed) PLOT_INTENSITY_CIRCLES(q.intensity_kind);
  if (q.show_absences) PLOT_RECHKLABS_PLANE();
  if (q.show_circles) PLOT_RESOLUTION_CIRCLES();
  PLOT_SYSTEM();
  WRITE_INFO_INPLOT(plane_caption());
}

// Draws the net spanned by u1 and u2 with u1 along the x axis of the drawing. Zero or non-finite
// lengths and a d_min that is not positive draw nothing.
void PLOT_RECCELL_GRID(const Vec3f& u1, const Vec3f& u2, float d_min) {
  const auto& gr = model.cells[0].GR;
  const double n1 = mg::norm_r(std::span<const float>(u1), gr);
  const double n2 = mg::norm_r(std::span<const float>(u2), gr);
  if (!(n1 > 0.0) || !(n2 > 0.0) || !(d_min > 0.0f) || !std::isfinite(n1) || !std::isfinite(n2)) return;
  // Enough steps to reach 1/d_min along each vector, plus one. With d_min 1 and a vector of length
  // 0.1 this gives 11, so nodes run from -11 to 11.
  const int big1 = nint(1.0 / (d_min * n1)) + 1, big2 = nint(1.0 / (d_min * n2)) + 1;
  // The double loop visits (2*big1+1)*(2*big2+1) nodes, so this limit holds it to about 16
  // million.
  if (big1 > 2000 || big2 > 2000) return;
  double c = mg::scalar_r(std::span<const float>(u1), std::span<const float>(u2), gr) / (n1 * n2);
  // Rounding can push the squared cosine of nearly parallel vectors just over 1, which would make
  // the root below NaN.
  const double c2 = std::min(c * c, 1.0);
  const double s = std::sqrt(1.0 - c2);
  const double e1[2] = {n1, 0.0};
  const double e2[2] = {n2 * c, n2 * s};
  const float sc = model.view_scale;
  gk::IGrLineType(gk::SolidLine);
  gk::IGrLineWidth(1.0f);
  for (int i = -big1; i <= big1; ++i) {
    for (int j = -big2; j <= big2; ++j) {
      const double px = i * e1[0] + j * e2[0], py = i * e1[1] + j * e2[1];
      // Each node draws only the edges that leave it along +u1 and +u2, so no edge is drawn twice.
      // The two edges leaving the origin are blue and mark the directions of u1 and u2.
      gk::IGrColourRGB(i == 0 && j == 0 ? gk::IRGB(0, 0, 255) : model.grid_colour);
      // The last node of a row has no further edge, which closes the net at its border.
      if (i < big1)
        gk::IGrJoin(static_cast<float>(px * sc), static_cast<float>(py * sc), static_cast<float>((px + e1[0]) * sc),
                    static_cast<float>((py + e1[1]) * sc));
      if (j < big2)
        gk::IGrJoin(static_cast<float>(px * sc), static_cast<float>(py * sc), static_cast<float>((px + e2[0]) * sc),
                    static_cast<float>((py + e2[1]) * sc));
    }
  }
}

// A dot of the plane view: a filled circle a few drawing units (pixels) wide.
inline constexpr float dot_radius = 1.5f;

// Draws the reflections that the space group allows as dots of fixed pixel size. plane_pos must
// run parallel to plane_list, because one index serves both.
void PLOT_RECHKL_PLANE() {
  const Quorin_Input& q = model;
  gk::IGrColourRGB(q.plane_colour);
  gk::IGrFillPattern(gk::FillSolid);
  for (int i = 0; i < q.plane_list.Num_Refs; ++i) {
    const auto& r = q.plane_list.Ref[static_cast<std::size_t>(i)];
    if (ru::hkl_absenti(layer_indices(r), q.space_group)) continue;
    const auto& p = q.plane_pos[static_cast<std::size_t>(i)];
    gk::IGrCircle(p[0] * q.view_scale, p[1] * q.view_scale, dot_radius);
  }
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColourRGB(gk::IRGB(0, 0, 255));
  gk::IGrMarker(0.0f, 0.0f, gk::MarkerCross);
}

void PLOT_RECHKLABS_PLANE() {
  const Quorin_Input& q = model;
  gk::IGrColourRGB(q.absence_colour);
  gk::IGrFillPattern(gk::FillOutline);
  // The radius is 15% of base_radius in drawing units, so unlike the dots these circles grow with
  // the scale.
  const float radius = 0.5f * q.base_radius * 0.3f * q.view_scale;
  for (int i = 0; i < q.plane_list.Num_Refs; ++i) {
    const auto& r = q.plane_list.Ref[static_cast<std::size_t>(i)];
    // Stl is compared directly with d_min and, in PLOT_RESOLUTION_CIRCLES, with the d of a circle,
    // so in plane_list it has to hold a d-spacing.
    if (r.Stl < q.d_min) continue;
    if (!ru::hkl_absenti(layer_indices(r), q.space_group)) continue;
    const auto& p = q.plane_pos[static_cast<std::size_t>(i)];
    gk::IGrCircle(p[0] * q.view_scale, p[1] * q.view_scale, radius);
  }
}

void PLOT_RESOLUTION_CIRCLES() {
  const Quorin_Input& q = model;
  if (q.plane_list.Num_Refs <= 0) return;
  gk::IGrFillPattern(gk::FillOutline);
  for (int c = 0; c < std::min(q.n_circles, n_resolution_circles); ++c) {
    const float dc = q.circle_d[static_cast<std::size_t>(c)];
    // A circle finer than the resolution limit is left out, as the list is not expected to reach
    // that far.
    if (dc < q.d_min) continue;
    gk::IGrColourRGB(q.circle_colour[static_cast<std::size_t>(c)]);
    // The radius is taken from a listed reflection, not computed from d. The first one within
    // 0.001 of the wanted d ends the search, otherwise the nearest is used: for d 2.0 and a list
    // holding 2.3 and 1.9, the circle passes at the distance of the 1.9 reflection.
    double best = 10000.0;
    int chosen = 0;
    for (int i = 0; i < q.plane_list.Num_Refs; ++i) {
      const double diff = std::fabs(q.plane_list.Ref[static_cast<std::size_t>(i)].Stl - dc);
      if (diff <= 0.001) {
        chosen = i;
        break;
      }
      if (diff < best) {
        best = diff;
        chosen = i;
      }
    }
    const auto& p = q.plane_pos[static_cast<std::size_t>(chosen)];
    const float radius = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) * q.view_scale;
    gk::IGrCircle(0.0f, 0.0f, radius);
  }
}

// Draws the reflections of hkl_list on the plane, sized and coloured by class. Kind 0 shows F_Obs,
// kind 1 F_Calc and kind 2 their difference.
void PLOT_INTENSITY_CIRCLES(int kind) {
  Quorin_Input& q = model;
  if (q.hkl_list.Num_Refs <= 0) return;
  auto value = [&](const ru::Hkl_Record_Type& r) {
    return kind == 0 ? r.F_Obs : kind == 1 ? r.F_Calc : r.Aux_1;
  };
  // The difference is stored in Aux_1 of the model's own list, overwriting what was there, and
  // must be filled before the limits are taken from it.
  if (kind == 2)
    for (auto& r : q.hkl_list.Ref) r.Aux_1 = r.F_Obs - r.F_Calc;
  // The limits span the whole list and not just the displayed layer, so a colour means the same
  // value on every layer.
  float vmin = value(q.hkl_list.Ref[0]), vmax = vmin;
  for (const auto& r : q.hkl_list.Ref) {
    vmin = std::min(vmin, value(r));
    vmax = std::max(vmax, value(r));
  }
  gk::IGrFillPattern(gk::FillSolid);
  const int vd = q.view_direction;
  for (const auto& r : q.hkl_list.Ref) {
    // The fixed index is checked against the layer here, which is why the match below compares
    // only the two free indices for directions 1 to 3.
    if (vd >= 1 && vd <= 3 && r.Hkl[static_cast<std::size_t>(vd - 1)] != q.layer[static_cast<std::size_t>(vd - 1)])
      continue;
    for (int i = 0; i < q.plane_list.Num_Refs; ++i) {
      const auto& p = q.plane_list.Ref[static_cast<std::size_t>(i)];
      bool match = false;
      switch (vd) {
        case 1: match = r.Hkl[1] == p.Hkl[1] && r.Hkl[2] == p.Hkl[2]; break;
        case 2: match = r.Hkl[0] == p.Hkl[0] && r.Hkl[2] == p.Hkl[2]; break;
        case 3: match = r.Hkl[0] == p.Hkl[0] && r.Hkl[1] == p.Hkl[1]; break;
        case 4: match = r.Hkl == p.Hkl; break;
        default: break;
      }
      if (!match) continue;
      const int k = intensity_class(value(r), vmin, vmax, 18);
      gk::IGrColourRGB(q.intensity_colours[static_cast<std::size_t>(k - 1)]);
      // Class 18 gives half of base_radius and class 9 a quarter of it.
      const float radius = 0.5f * q.base_radius * static_cast<float>(k) / 18.0f * q.view_scale;
      const auto& pos = q.plane_pos[static_cast<std::size_t>(i)];
      gk::IGrCircle(pos[0] * q.view_scale, pos[1] * q.view_scale, radius);
    }
  }
  gk::IGrFillPattern(gk::FillOutline);
}

// Draws the two axis arrows in the lower left corner in 0..1 units: the first horizontal, the
// second turned by the true angle between the axes. A cosine of 0.5 puts the second tip near
// (0.06, 0.089).
void PLOT_SYSTEM() {
  const Quorin_Input& q = model;
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrColour("white");
  gk::IGrCharJustify('L');
  gk::IGrCharSize(0.008f, 0.02f);
  Vec3f v1{}, v2{};
  std::string l1, l2;
  double cosv = 0.0;
  const auto& gr = q.cells[0].GR;
  if (q.view_direction == 4) {
    const std::array<int, 3> a = q.zone_u1, b = q.zone_u2;
    const double na = mg::norm_i(std::span<const int>(a), gr), nb = mg::norm_i(std::span<const int>(b), gr);
    cosv = mg::scalar_i(std::span<const int>(a), std::span<const int>(b), gr) / (na * nb);
    l1 = right_trim(format_i(a[0], 4) + format_i(a[1], 4) + format_i(a[2], 4));
    l2 = right_trim(format_i(b[0], 4) + format_i(b[1], 4) + format_i(b[2], 4));
  } else {
    switch (q.view_direction) {
      case 1: v1 = {0, 1, 0}; v2 = {0, 0, 1}; l1 = "b*"; l2 = "c*"; break;
      // The b* view draws a* along x as the points do.
      case 2: v1 = {1, 0, 0}; v2 = {0, 0, 1}; l1 = "a*"; l2 = "c*"; break;
      default: v1 = {1, 0, 0}; v2 = {0, 1, 0}; l1 = "a*"; l2 = "b*"; break;
    }
    const double na = mg::norm_r(std::span<const float>(v1), gr), nb = mg::norm_r(std::span<const float>(v2), gr);
    cosv = mg::scalar_r(std::span<const float>(v1), std::span<const float>(v2), gr) / (na * nb);
  }
  // A zero-length axis makes the cosine non-finite; the axes are then drawn at a right angle. The
  // clamp after it keeps the root real when rounding passes 1.
  if (!std::isfinite(cosv)) cosv = 0.0;
  cosv = std::clamp(cosv, -1.0, 1.0);
  const double sinv = std::sqrt(1.0 - cosv * cosv);
  draw_arrow(0.02f, 0.02f, 0.08f, 0.02f, 0.015f);
  gk::IGrCharOut(0.09f, 0.02f, l1);
  const float tx = static_cast<float>(0.02 + 0.08 * cosv), ty = static_cast<float>(0.02 + 0.08 * sinv);
  draw_arrow(0.02f, 0.02f, tx, ty, 0.015f);
  gk::IGrCharOut(tx + 0.01f, ty, l2);
  gk::IGrCharSize(0.013333f, 0.033333f);
  apply_units();
}

void WRITE_INFO_INPLOT(const std::string& text) {
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrCharJustify('R');
  gk::IGrCharSize(0.01f, 0.03f);
  gk::IGrColour("Yellow");
  gk::IGrCharOut(0.95f, 0.95f, right_trim(text));
  // Character size, left justification and units are set back here because they stay in force for
  // whatever is drawn next.
  gk::IGrCharSize(0.013333f, 0.033333f);
  gk::IGrCharJustify('L');
  apply_units();
}

// ---------------------------------------------------------------------------
// The 3-D view.

void destroy_view_bitmap() {
  // Handle 0 means that there is no bitmap. Clearing it makes DRAW_PLOT_3D create a new one at its
  // next call.
  if (shell.view_bitmap != 0) gk::WBitmapDestroy(shell.view_bitmap);
  shell.view_bitmap = 0;
}

// The bitmap takes the window size of this moment and DRAW_PLOT_3D reuses it as it is, so a change
// of window size calls for a new one.
void make_view_bitmap() {
  destroy_view_bitmap();
  int w = 1, h = 1;
  window_pixels(w, h);
  gk::WBitmapCreate(shell.view_bitmap, w, h);
}

void DRAW_PLOT_3D() {
  Quorin_Input& q = model;
  if (shell.view_bitmap == 0) make_view_bitmap();
  // The scene is drawn into the bitmap and copied to the window in one go at the end, so the
  // window never shows a half-drawn view.
  gk::IGrSelect(gk::DrawBitmap, shell.view_bitmap);
  gk::IGrAreaClear();
  apply_units();
  gk::IGrColour("white");
  gk::IGrFillPattern(gk::FillSolid);
  const int n = std::min<int>(q.n_points_3d, static_cast<int>(q.points_3d.size()));
  if (q.show_observed && n > 0) {
    float vmin = q.points_3d[0][3], vmax = vmin;
    std::vector<float> z(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Hidden points count in the limits too, so hiding points or changing d_min does not
      // recolour the rest.
      vmin = std::min(vmin, q.points_3d[static_cast<std::size_t>(i)][3]);
      vmax = std::max(vmax, q.points_3d[static_cast<std::size_t>(i)][3]);
      z[static_cast<std::size_t>(i)] = q.points_3d[static_cast<std::size_t>(i)][2];
    }
    std::vector<int> index;
    // Points are drawn in the order of their z, so that later circles cover earlier ones at the
    // same place on the screen.
    mg::sort_r(z, n, index);
    // If the sort does not return one entry per point, the stored order is used, also counted from
    // 1 to suit the subtraction below.
    if (index.size() != static_cast<std::size_t>(n)) {
      index.resize(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) index[static_cast<std::size_t>(i)] = i + 1;
    }
    const float radius = 0.004f * q.view_scale;
    for (int pos = 0; pos < n; ++pos) {
      const int i = index[static_cast<std::size_t>(pos)] - 1;  // the sort counts from 1
      const auto& p = q.points_3d[static_cast<std::size_t>(i)];
      // Written as a negated comparison so that a point whose d is NaN is skipped as well.
      if (!(p[4] >= q.d_min) || !q.point_shown[static_cast<std::size_t>(i)]) continue;
      const int k = intensity_class(p[3], vmin, vmax, 20);
      gk::IGrColourRGB(q.intensity_colours[static_cast<std::size_t>(k - 1)]);
      // The shift is added before scaling, so it is in the units of the points and its effect on
      // the screen grows with the scale.
      gk::IGrCircle((p[0] + q.view_shift[0]) * q.view_scale, (p[1] + q.view_shift[1]) * q.view_scale, radius);
    }
  }
  gk::IGrFillPattern(gk::FillOutline);
  for (int c = 1; c <= std::min(q.n_cells, max_cells); ++c) {
    // The axes of cell 1 are drawn even when its net is switched off, and this call also brings
    // cell_rotation up to date on each redraw that has a cell.
    if (c == 1) PLOT_SYSTEM_3D(1);
    if (q.cell_plotted[static_cast<std::size_t>(c - 1)]) PLOT_RECCELL_3D(c);
  }
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  gk::WBitmapPut(shell.view_bitmap, 0, 0);
}

// Cells count from 1, and the axes are entries 1 to 3 of the cell's vectors. Dropping z projects
// them straight along the viewing direction.
void PLOT_SYSTEM_3D(int cell) {
  const Quorin_Input& q = model;
  const auto& v = q.cell_vectors[static_cast<std::size_t>(cell - 1)];
  const float s = q.view_scale, sx = q.view_shift[0], sy = q.view_shift[1];
  for (int k = 0; k < 3; ++k) {
    gk::IGrColourRGB(q.cell_axis_colours[static_cast<std::size_t>(cell - 1)][static_cast<std::size_t>(k)]);
    const auto& a = v[static_cast<std::size_t>(k + 1)];
    gk::IGrJoin(sx * s, sy * s, (a[0] + sx) * s, (a[1] + sy) * s);
  }
  GET_ROTCELL();
}

// Draws the net of one cell over its inclusive index ranges, each family of lines in the colour of
// the axis it follows. Every line spans the full range in one stroke: with ranges 0..1 on all axes
// there are four lines per family, the 12 edges of a single cell.
void PLOT_RECCELL_3D(int cell) {
  const Quorin_Input& q = model;
  const auto& v = q.cell_vectors[static_cast<std::size_t>(cell - 1)];
  const auto& rg = q.cell_ranges[static_cast<std::size_t>(cell - 1)];
  const auto& col = q.cell_axis_colours[static_cast<std::size_t>(cell - 1)];
  const float s = q.view_scale, sx = q.view_shift[0], sy = q.view_shift[1];
  auto point = [&](int p, int qq, int r, float& x, float& y) {
    // The node is the sum of p, qq and r times the three axes, of which only x and y are needed,
    // then shifted and scaled like the points.
    x = (p * v[1][0] + qq * v[2][0] + r * v[3][0] + sx) * s;
    y = (p * v[1][1] + qq * v[2][1] + r * v[3][1] + sy) * s;
  };
  auto line = [&](int p1, int q1, int r1, int p2, int q2, int r2) {
    float x1, y1, x2, y2;
    point(p1, q1, r1, x1, y1);
    point(p2, q2, r2, x2, y2);
    gk::IGrJoin(x1, y1, x2, y2);
  };
  gk::IGrColourRGB(col[0]);
  for (int r = rg[2][0]; r <= rg[2][1]; ++r)
    for (int qq = rg[1][0]; qq <= rg[1][1]; ++qq) line(rg[0][0], qq, r, rg[0][1], qq, r);
  gk::IGrColourRGB(col[1]);
  for (int r = rg[2][0]; r <= rg[2][1]; ++r)
    for (int p = rg[0][0]; p <= rg[0][1]; ++p) line(p, rg[1][0], r, p, rg[1][1], r);
  gk::IGrColourRGB(col[2]);
  for (int p = rg[0][0]; p <= rg[0][1]; ++p)
    for (int qq = rg[1][0]; qq <= rg[1][1]; ++qq) line(p, qq, rg[2][0], p, qq, rg[2][1]);
}

namespace {
Mat3f axis_matrix(const std::array<Vec3f, 4>& v) {
  Mat3f a{};
  // The three axes become the columns, so the matrix times (h, k, l) gives h, k and l times the
  // axes, summed.
  for (int i = 0; i < 3; ++i) a[static_cast<std::size_t>(i)] = {v[1][i], v[2][i], v[3][i]};
  return a;
}
Mat3f product(const Mat3f& a, const Mat3f& b) {
  // The sums accumulate in c, so it has to start from zero.
  Mat3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
}  // namespace

// Applied to a column vector, the product uses view_to_hkl first and the axes second. This one
// takes the reference axes of cell 1, GET_ROTCELL its current axes, so each must be called again
// when its axes or view_to_hkl change.
void GET_ROTMAT() { model.data_rotation = product(axis_matrix(model.cell_vectors_ref[0]), model.view_to_hkl); }

void GET_ROTCELL() { model.cell_rotation = product(axis_matrix(model.cell_vectors[0]), model.view_to_hkl); }

}  // namespace quorin
