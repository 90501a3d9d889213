// Dialogs of the graphics window that change what the map view shows: the
// limits of the plotted region (or the box of the isosurface), a plane
// through three points, the layers added into one section and the level of
// the isosurface; and the reset of what they set.
#include <algorithm>
#include <cmath>
#include <limits>

#include "gorvex.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace gorvex {

namespace gk = tlvr::gui_kit;

namespace {

// The dialog and field numbers must match those of the dialog resources. The arrays are indexed by
// cell axis or by point, so entry 0 of field_minimum belongs to the same axis as entry 0 of
// field_maximum.
constexpr int dialog_limits = 110;
constexpr std::array<int, 3> field_minimum{1071, 1072, 1073};
constexpr std::array<int, 3> field_maximum{1074, 1075, 1076};

constexpr int dialog_plane = 101;
constexpr std::array<int, 3> field_point{1095, 1096, 1097};
constexpr int field_radius = 1059;

constexpr int dialog_iso_limits = 121;
constexpr std::array<int, 3> field_centre{1261, 1262, 1263};
constexpr int field_range = 1260;

constexpr int dialog_iso_level = 120;
constexpr int field_sigma_level = 1256;

constexpr int dialog_add_layers = 108;
constexpr int field_from = 1115, field_to = 1173;
constexpr int radio_sum_all = 1098, radio_sum_positive = 1099, radio_sum_negative = 1100;

// Shows the loaded modal dialog until it is left with a button other than
// OK, or with OK and every field read by `read` holding a valid number.
// True when it was left with OK.
template <class Read>
bool show_until_valid(Read read) {
  // The dialog stays loaded between rounds and after the return, so the caller hides and unloads
  // it. The variables that read fills may hold part of a rejected entry when the user then
  // cancels, so callers use them only after true.
  for (;;) {
    gk::WDialogShow(-1, -1, gk::IdOk, gk::Modal);
    if (gk::WInfoDialog(gk::ExitButton) != gk::IdOk) return false;
    // Discards an error left by earlier calls, so that the check after read speaks for these
    // fields alone.
    gk::InfoError(1);
    read();
    if (gk::InfoError(1) == gk::ErrNone) return true;
  }
}

}  // namespace

void Map_Limits_Command() {
  if (Plot_Kind == 4) {
    Iso_Limits_Dialog();
    return;
  }
  // The layer goes back to the first and the layer sum is switched off before the dialog opens.
  // This holds after a cancel too, which is why the redraw at the end is made in either case.
  Layer_Index = {1, 1, 1};
  Add_Layers_Mode = false;
  Range_Count = 1;
  gk::WDialogLoad(dialog_limits);
  for (std::size_t a = 0; a < 3; ++a) {
    gk::WDialogPutReal(field_minimum[a], Plot_Limits[a][0], "(f8.3)");
    gk::WDialogPutReal(field_maximum[a], Plot_Limits[a][1], "(f8.3)");
  }
  auto limits = Plot_Limits;
  const bool ok = show_until_valid([&] {
    // A new attempt starts from the stored limits, so nothing carries over from a rejected entry.
    limits = Plot_Limits;
    for (std::size_t a = 0; a < 3; ++a) {
      gk::WDialogGetReal(field_minimum[a], limits[a][0]);
      gk::WDialogGetReal(field_maximum[a], limits[a][1]);
    }
  });
  gk::WDialogHide();
  gk::WDialogUnload(dialog_limits);
  if (ok) {
    Plot_Limits = limits;
    for (std::size_t a = 0; a < 3; ++a) {
      // The step spreads the plotted width over the grid count of the axis: limits 0.25 to 0.75
      // with 50 grid points give 0.01. Reversed limits still give a positive step. Equal limits or
      // a zero grid count give 0, which the next line turns into 1, so a stored step is never
      // zero.
      const float step = Map_Grid[a] > 0 ? std::abs(limits[a][1] - limits[a][0]) / static_cast<float>(Map_Grid[a]) : 0.0f;
      Plot_Steps[a] = step <= 1.0e-4f ? 1.0f : step;
    }
    // The section is taken again once limits and steps of all three axes are in place; a cancelled
    // dialog leaves them as they were and skips this.
    Extract_Map_Section();
  }
  Draw_Contour_Map();
}

void Plane_Three_Points_Dialog() {
  Plane_Tilt = Plane_Azimuth = 0.0f;
  gk::WDialogLoad(dialog_plane);
  for (std::size_t p = 0; p < 3; ++p) gk::WDialogPutString(field_point[p], Plane_Points[p]);
  gk::WDialogPutReal(field_radius, 5.0f, "(f5.2)");
  std::array<std::string, 3> texts;
  float radius = 5.0f;
  const bool ok = show_until_valid([&] {
    for (std::size_t p = 0; p < 3; ++p) gk::WDialogGetString(field_point[p], texts[p]);
    gk::WDialogGetReal(field_radius, radius);
  });
  gk::WDialogHide();
  gk::WDialogUnload(dialog_plane);
  if (!ok) return;
  // A field of exactly three numbers gives a point, any other the origin.
  std::array<Vec3, 3> frac{}, cart{};
  for (std::size_t p = 0; p < 3; ++p) {
    std::array<float, 4> values{};
    std::array<int, 4> ints{};
    int count = 0;
    tlvr::string_utilities::getnum(std::string_view(texts[p]).substr(0, 80), values, ints, count);
    if (count == 3) frac[p] = {values[0], values[1], values[2]};
    cart[p] = Frac_To_Cart(frac[p]);
  }
  Vec3 a{}, b{};
  // Two edges from the first point span the plane and their cross product is its normal. In a
  // cubic cell of edge 1, the points 1 0 0, 0 1 0 and 0 0 1 give a = (-1, 1, 0), b = (-1, 0, 1)
  // and the normal (1, 1, 1).
  for (std::size_t d = 0; d < 3; ++d) a[d] = cart[1][d] - cart[0][d], b[d] = cart[2][d] - cart[0][d];
  Plane_Normal = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const float length = std::sqrt(Plane_Normal[0] * Plane_Normal[0] + Plane_Normal[1] * Plane_Normal[1] +
                                 Plane_Normal[2] * Plane_Normal[2]);
  constexpr float eps = 1.0e-4f;
  // The length is twice the area of the triangle, so it vanishes when points coincide or lie on
  // one line. Three empty fields end here too, as all of them stand for the origin.
  if (length <= eps) {
    tlvr::message_boxes::show_info_box("The points aren't defining a plane");
    return;
  }
  // A normal along Cartesian z means the three points lie at one height. The user is told that no
  // plane is needed, and plane mode is not switched on.
  if (std::abs(Plane_Normal[0]) <= eps && std::abs(Plane_Normal[1]) <= eps && std::abs(Plane_Normal[2]) >= eps) {
    tlvr::message_boxes::show_info_box("For these points you don't need define a plane");
    return;
  }
  constexpr float degrees = 57.29577951308232f;
  // atan2 gives -180 to 180 degrees; adding 360 and taking the remainder brings this to 0 up to
  // 360, so -90 becomes 270. The normal (1, 1, 1) gives an azimuth of 45.
  Plane_Azimuth = std::fmod(std::atan2(Plane_Normal[1], Plane_Normal[0]) * degrees + 360.0f, 360.0f);
  // The clamp keeps a quotient that rounding pushed just past 1 from making acos return NaN. The
  // normal (1, 1, 1) gives a tilt of about 54.7 degrees.
  Plane_Tilt = std::fmod(std::acos(std::clamp(Plane_Normal[2] / length, -1.0f, 1.0f)) * degrees + 360.0f, 360.0f);
  std::array<Vec3, 3> frame{};
  // The conversion takes nothing but the point, so the plane's angles have to be stored before
  // this loop runs.
  for (std::size_t p = 0; p < 3; ++p) frame[p] = Cart_To_Plane_Frame(cart[p]);
  const auto centre = [&](std::size_t d) {
    // The middle of the extent, not the mean: 0, 1 and 5 give 2.5. The list form of minmax returns
    // values rather than references, so lo and hi do not dangle.
    const auto [lo, hi] = std::minmax({frame[0][d], frame[1][d], frame[2][d]});
    return 0.5f * (lo + hi);
  };
  const float hc = centre(0), vc = centre(1);
  // The view is a square of twice the radius about that middle: a centre of 2.5 and radius 5 give
  // -2.5 to 7.5.
  Plane_Limits = {hc - radius, hc + radius, vc - radius, vc + radius};
  // Along the third axis of the plane's frame the three points share one height, so any of them
  // could supply the offset.
  Plane_Offset = frame[2][2];
  Plane_Mode = true;
  // The points are written back as they were understood, with four decimals, and are offered at
  // the next opening. A field that did not hold three numbers comes back as zeros.
  for (std::size_t p = 0; p < 3; ++p) {
    std::string text;
    for (std::size_t d = 0; d < 3; ++d) {
      const std::string number = tlvr::fortran_io::fmt("(f12.4)", frac[p][d]);
      if (d > 0) text += "   ";
      text += tlvr::text::stripped(number);
    }
    Plane_Points[p] = text.substr(0, 40);
  }
  Draw_Contour_Map();
}

void Iso_Limits_Dialog() {
  gk::WDialogLoad(dialog_iso_limits);
  for (const int f : field_centre) gk::WDialogPutReal(f, 0.0f, "(f8.4)");
  gk::WDialogPutReal(field_range, 3.0f, "(f4.2)");
  Vec3 centre{};
  float range = 3.0f;
  const bool ok = show_until_valid([&] {
    for (std::size_t d = 0; d < 3; ++d) gk::WDialogGetReal(field_centre[d], centre[d]);
    gk::WDialogGetReal(field_range, range);
  });
  gk::WDialogHide();
  gk::WDialogUnload(dialog_iso_limits);
  if (!ok) return;
  // The box about the centre, half the range either side, in fractions of
  // the cell's edges.
  std::array<float, 6> box{};
  for (std::size_t d = 0; d < 3; ++d) {
    // The range is a length in the units of the cell edges and is divided by the edge to become a
    // fraction. A range of 3 on an edge of 10 gives a half width of 0.15, so a centre of 0.5 gives
    // 0.35 to 0.65.
    const float half = Map_Cell.Lengths[d] > 0.0f ? 0.5f * range / Map_Cell.Lengths[d] : 0.0f;
    box[2 * d] = centre[d] - half;
    box[2 * d + 1] = centre[d] + half;
  }
  Iso_Box_Fixed = true;
  const Vec3 new_centre = Frac_To_Cart(centre);
  if (Fragment_On) {
    // The coordinates are reset first, so the shift is not added on top of an earlier one.
    Reset_Fragment_Coordinates();
    Vec3 shift{};
    // Scene_Centre must still hold the old centre here, which is why it is replaced only after
    // this block. An old centre at 5 and a new one at 3 move the atoms by +2.
    for (std::size_t d = 0; d < 3; ++d) shift[d] = Scene_Centre[d] - new_centre[d];
    for (Vec3& p : Fragment_Cartesian)
      for (std::size_t d = 0; d < 3; ++d) p[d] += shift[d];
    // With a fragment on, its own extent in fractions replaces the box worked out from the range;
    // the typed centre then acts through the shift and the scene centre.
    for (std::size_t d = 0; d < 3; ++d) {
      box[2 * d] = std::numeric_limits<float>::max();
      box[2 * d + 1] = -std::numeric_limits<float>::max();
      for (const Vec3& f : Fragment_Fractional) {
        box[2 * d] = std::min(box[2 * d], f[d]);
        box[2 * d + 1] = std::max(box[2 * d + 1], f[d]);
      }
    }
  }
  Scene_Centre = new_centre;
  Build_Isosurface(box, false);
  // The view spans what is shown, without margin.
  const auto span = [](const auto& points, std::size_t count) {
    // Starting from a copy keeps the other members of the view units, and with no points the
    // present view stays as it is. The count is passed separately because the vertex list is read
    // up to Iso_Vertex_Count, not to its size.
    View_Units_Type u = View_Units;
    if (count == 0) return u;
    u.h_min = u.v_min = std::numeric_limits<float>::max();
    u.h_max = u.v_max = -std::numeric_limits<float>::max();
    for (std::size_t n = 0; n < count; ++n) {
      u.h_min = std::min(u.h_min, points[n][0]);
      u.h_max = std::max(u.h_max, points[n][0]);
      u.v_min = std::min(u.v_min, points[n][1]);
      u.v_max = std::max(u.v_max, points[n][1]);
    }
    return u;
  };
  View_Units = Fragment_On ? span(Fragment_Cartesian, Fragment_Cartesian.size())
                           : span(Iso_Vertices, static_cast<std::size_t>(Iso_Vertex_Count));
  Draw_Isosurface_View();
}

void Iso_Level_Dialog() {
  gk::WDialogLoad(dialog_iso_level);
  gk::WDialogPutReal(field_sigma_level, Iso_Sigma_Level, "(f4.1)");
  float level = Iso_Sigma_Level;
  const bool ok = show_until_valid([&] { gk::WDialogGetReal(field_sigma_level, level); });
  gk::WDialogHide();
  gk::WDialogUnload(dialog_iso_level);
  // A level changed by no more than 0.0001 counts as unchanged and saves the rebuild.
  if (!ok || std::abs(level - Iso_Sigma_Level) <= 1.0e-4f) return;
  Iso_Sigma_Level = level;
  // The fragment is reset and the surface rebuilt before Rotate_Scene, so the rotation is applied
  // to fresh coordinates of both. Reset_Isosurface_View leaves that call out.
  if (Fragment_On) Reset_Fragment_Coordinates();
  Build_Isosurface();
  Rotate_Scene();
  Draw_Isosurface_View();
}

void Reset_Isosurface_View() {
  Iso_Box_Fixed = false;
  if (Fragment_On) Reset_Fragment_Coordinates();
  Build_Isosurface();
  Draw_Isosurface_View();
}

Add_Layers_Split split_added_layers(float from, float to) {
  Add_Layers_Split s;
  s.add_from = from;
  s.add_to = to;
  float lo = std::min(from, to), hi = std::max(from, to);
  // Both ends below zero move up by one cell: -0.3 to -0.1 becomes the single range 0.7 to 0.9.
  if (from < 0.0f && to < 0.0f) {
    s.add_from = from + 1.0f;
    s.add_to = to + 1.0f;
    s.ranges = {{{lo + 1.0f, hi + 1.0f}}};
  } else if (from < 0.0f || to < 0.0f) {
    if (hi - lo > 2.0f) {
      s.refusal = "Interval exceedes 2 units";
    } else if (hi > 1.0f) {
      s.refusal = "Upper conditions exceedes the unit";
    } else {
      // An interval across zero is cut there and its negative part moved up one cell: -0.2 to 0.3
      // gives 0 to 0.3 and 0.8 to 1, while add_from and add_to keep the typed values.
      s.ranges = {{{0.0f, hi}}, {{lo + 1.0f, 1.0f}}};
    }
  } else {
    // When both ends lie above 1 the whole cells are dropped: 1.2 to 1.6 becomes 0.2 to 0.6.
    if (lo > 1.0f && hi > 1.0f) {
      lo -= std::floor(lo);
      hi -= std::floor(hi);
      if (lo > hi) std::swap(lo, hi);
    }
    s.add_from = lo;
    s.add_to = hi;
    // An upper end beyond 1 wraps round to the start of the cell: 0.7 to 1.2 gives 0.7 to 1 and 0
    // to 0.2.
    if (hi <= 1.0f) s.ranges = {{{lo, hi}}};
    else s.ranges = {{{lo, 1.0f}}, {{0.0f, hi - std::floor(hi)}}};
  }
  return s;
}

void Add_Layers_Dialog() {
  // What the view shows now, restored when the range is refused, so that a
  // refused range does not leave a sum of nothing on the next redraw.
  const bool old_mode = Add_Layers_Mode;
  const int old_count = Range_Count;
  const auto old_start = Range_Start, old_end = Range_End;
  const float old_from = Add_From, old_to = Add_To;
  const bool old_all = Sum_All, old_positive = Sum_Positive, old_negative = Sum_Negative;

  Range_Start = {0.0f, 0.0f};
  Range_End = {0.0f, 0.0f};
  gk::WDialogLoad(dialog_add_layers);
  gk::WDialogPutReal(field_from, 0.0f, "(f6.4)");
  gk::WDialogPutReal(field_to, 1.0f, "(f6.4)");
  gk::WDialogPutRadioButton(Sum_Positive ? radio_sum_positive : Sum_Negative ? radio_sum_negative : radio_sum_all);
  float from = 0.0f, to = 1.0f;
  int sum = radio_sum_all;
  const bool ok = show_until_valid([&] {
    gk::WDialogGetReal(field_from, from);
    gk::WDialogGetReal(field_to, to);
    // The group is named by its first button, and sum receives the identifier of the chosen one,
    // which is compared with the three constants below.
    gk::WDialogGetRadioButton(radio_sum_all, sum);
  });
  gk::WDialogHide();
  gk::WDialogUnload(dialog_add_layers);
  // Leaving without OK switches the sum off and does not bring back the saved state; that is kept
  // for a refused range.
  if (!ok) {
    Range_Count = 1;
    Add_Layers_Mode = false;
    return;
  }
  const Add_Layers_Split s = split_added_layers(from, to);
  // A refusal comes without ranges, so it has to be tested before they are copied.
  if (!s.refusal.empty()) {
    tlvr::message_boxes::show_error_box(s.refusal);
    Add_Layers_Mode = old_mode;
    Range_Count = old_count;
    Range_Start = old_start;
    Range_End = old_end;
    Add_From = old_from;
    Add_To = old_to;
    Sum_All = old_all;
    Sum_Positive = old_positive;
    Sum_Negative = old_negative;
    return;
  }
  Sum_All = sum == radio_sum_all;
  Sum_Positive = sum == radio_sum_positive;
  Sum_Negative = sum == radio_sum_negative;
  Add_Layers_Mode = true;
  Add_From = s.add_from;
  Add_To = s.add_to;
  // The split yields one range or two, which is what the two places of Range_Start and Range_End
  // can hold.
  Range_Count = static_cast<int>(s.ranges.size());
  for (std::size_t r = 0; r < s.ranges.size(); ++r) {
    Range_Start[r] = s.ranges[r][0];
    Range_End[r] = s.ranges[r][1];
  }
  Draw_Contour_Map();
}

void Reset_View_Command() {
  Add_Layers_Mode = Atoms_On = Legends_On = Plane_Mode = User_Levels = false;
  Range_Count = 1;
  Layer_Index = {1, 1, 1};
  Sum_All = true;
  Sum_Positive = Sum_Negative = false;
  // The isosurface has its own reset; the menu items, view angles and plot limits below are left
  // untouched for it.
  if (Plot_Kind == 4) {
    Reset_Isosurface_View();
    return;
  }
  for (const int item : {g_axis, g_layer_up, g_layer_down, g_add_layers, g_simulation, g_pointer, g_atoms, g_ascii})
    gk::WMenuSetState(item, gk::ItemEnabled, 1);
  gk::WMenuSetState(g_atoms, gk::ItemChecked, 0);
  gk::WMenuSetState(g_legends, gk::ItemChecked, 0);
  if (Plot_Kind != 3) {
    gk::WMessageEnable(gk::MouseMove, 0);
    gk::WMessageEnable(gk::MouseButUp, 0);
  }
  View_Azimuth = -90.0f;
  View_Elevation = 22.5f;
  gk::IGrAreaClear();
  // The section is extracted again only if some limit differs from 0 to 1 by more than 0.0001;
  // otherwise the present one still covers the whole cell and a redraw is enough.
  bool whole_cell = true;
  for (const auto& lim : Plot_Limits)
    whole_cell = whole_cell && std::abs(lim[0]) <= 1.0e-4f && std::abs(lim[1] - 1.0f) <= 1.0e-4f;
  if (!whole_cell) {
    for (std::size_t a = 0; a < 3; ++a) {
      Plot_Limits[a] = {0.0f, 1.0f};
      const float step = Map_Grid[a] > 0 ? 1.0f / static_cast<float>(Map_Grid[a]) : 0.0f;
      Plot_Steps[a] = step <= 1.0e-4f ? 1.0f : step;
    }
    Extract_Map_Section();
  }
  Draw_Contour_Map();
}

}  // namespace gorvex
