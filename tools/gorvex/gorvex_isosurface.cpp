// The isosurface view: the surface of the map at a level of sigma units as
// outlined polygons seen along z, shaded by depth, with a fragment of the
// structure (read from the code's .enl file) drawn as its bonds; the mouse
// turns and zooms the scene.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "gorvex.h"
#include "tlvr_density_maps.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_math_general.h"
#include "tlvr_message_boxes.h"

namespace gorvex {

namespace gk = tlvr::gui_kit;

namespace {

// Cartesian coordinates of the fragment no larger than this in magnitude are set to exactly zero.
constexpr float snap = 1.0e-4f;

// The records of the groups of each kind (index: the kind, 1 to 6).
constexpr int group_records[7] = {0, 3, 4, 7, 10, 4, 7};

// The result is false in every case, so that a caller can report and leave in a single return
// statement.
bool refuse_fragment(const std::string& file, int line, const std::string& why) {
  tlvr::message_boxes::show_error_box("The fragment file " + file + ", line " + std::to_string(line) + ": " + why);
  return false;
}

// The bounding box (x min, x max, y min, y max) of the x and y of points.
template <class Points>
std::array<float, 4> bounding_box(const Points& points, std::size_t count) {
  // The box starts inside out, so the first point sets all four sides. With a count of 0 it comes
  // back inside out, and callers therefore handle empty sets before asking.
  std::array<float, 4> box{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  for (std::size_t n = 0; n < count; ++n) {
    box[0] = std::min(box[0], points[n][0]);
    box[1] = std::max(box[1], points[n][0]);
    box[2] = std::min(box[2], points[n][1]);
    box[3] = std::max(box[3], points[n][1]);
  }
  return box;
}

void set_view_units(const std::array<float, 4>& box, float margin) {
  const float wx = std::abs(box[1] - box[0]), wy = std::abs(box[3] - box[2]);
  View_Units.h_min = box[0] - margin * wx;
  View_Units.h_max = box[1] + margin * wx;
  View_Units.v_min = box[2] - margin * wy;
  View_Units.v_max = box[3] + margin * wy;
}

// Every position of the scene taken through a turn: the fragment (when one
// is shown) and the vertices in use.
template <class Turn>
void turn_scene(Turn turn) {
  // Only the three coordinates change; the fourth value of a vertex, its polygon kind, must
  // survive every turn because the drawing reads it.
  if (Fragment_On)
    for (Vec3& p : Fragment_Cartesian) p = turn(p);
  for (int n = 0; n < Iso_Vertex_Count; ++n) {
    auto& r = Iso_Vertices[static_cast<std::size_t>(n)];
    const Vec3 p = turn(Vec3{r[0], r[1], r[2]});
    r[0] = p[0], r[1] = p[1], r[2] = p[2];
  }
}

// The accumulated rotation takes the turn after it: R := Q R, so that R p
// is the scene's orientation for a position p of a new mesh.
template <class Turn>
void accumulate(Turn turn) {
  // Turning each column of R as a vector gives the columns of Q R. This holds only for a linear
  // turn about the origin, which is why the scene is kept centred there.
  for (std::size_t c = 0; c < 3; ++c) {
    const Vec3 column = turn(Vec3{View_Rotation[0][c], View_Rotation[1][c], View_Rotation[2][c]});
    for (std::size_t r = 0; r < 3; ++r) View_Rotation[r][c] = column[r];
  }
}

template <class Turn>
void turn_all(Turn turn) {
  turn_scene(turn);
  accumulate(turn);
}

}  // namespace

// An entry line holds an atom, an operator, a link count and the linked entries: "3 2 2 1 4" is
// atom 3 under operator 2, bonded to entries 1 and 4. A file that is absent or has no entries
// gives false silently, a malformed one with a message. The globals are assigned only after the
// whole file has passed, so a false result leaves the earlier fragment in place.
bool Read_Fragment_File() {
  const std::string file = std::string(tlvr::text::trimmed(Code_Name)) + ".enl";
  std::ifstream in(file);
  if (!in) return false;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(tlvr::text::cut_to(line, 150));
  }
  if (lines.size() < 2) return false;
  // One comment line at the top: at most lines - 1 entries. Comment and
  // blank lines are passed over; only the entries read are kept.
  const std::size_t room = lines.size() - 1;
  std::vector<Fragment_Entry> entries;
  std::vector<int> entry_lines;
  const int natoms = Map_Atoms.natoms;
  const int nops = static_cast<int>(Map_Group.SymOp.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string text(tlvr::text::stripped(lines[l]));
    if (text.empty() || text[0] == '!') continue;
    const int number = static_cast<int>(l) + 1;
    if (entries.size() == room)
      return refuse_fragment(file, number, "more entries than the file's lines less its comment line");
    const Line_Numbers n = numbers_of(text, 15);
    if (n.n < 2) return refuse_fragment(file, number, "an entry needs an atom and an operator");
    Fragment_Entry e;
    e.atom = n.i[0];
    e.op = n.i[1];
    e.links = n.n >= 3 ? n.i[2] : 0;
    if (e.atom < 1 || e.atom > natoms)
      return refuse_fragment(file, number, "atom " + std::to_string(e.atom) + " is not in the map's atom list");
    if (e.op < 1 || e.op > nops)
      return refuse_fragment(file, number, "operator " + std::to_string(e.op) + " is not an operator of the group");
    if (e.links < 0 || e.links > max_fragment_links)
      return refuse_fragment(file, number, "an entry has at most " + std::to_string(max_fragment_links) + " links");
    if (n.n < 3 + e.links) return refuse_fragment(file, number, "fewer links than the link count");
    for (int k = 0; k < e.links; ++k) e.link[static_cast<std::size_t>(k)] = n.i[static_cast<std::size_t>(3 + k)];
    entries.push_back(e);
    entry_lines.push_back(number);
  }
  // Links may point forward to entries further down, so they can be checked only once the total is
  // known. They number the entries, not the lines or atoms; entry_lines keeps the line for the
  // message, since comments and blanks shift the count.
  for (std::size_t k = 0; k < entries.size(); ++k)
    for (int j = 0; j < entries[k].links; ++j) {
      const int to = entries[k].link[static_cast<std::size_t>(j)];
      if (to < 1 || to > static_cast<int>(entries.size()))
        return refuse_fragment(file, entry_lines[k], "a link to entry " + std::to_string(to) + ", which does not exist");
    }
  if (entries.empty()) return false;
  Fragment_Entries = std::move(entries);
  Fragment_Fractional.assign(Fragment_Entries.size(), Vec3{});
  for (std::size_t k = 0; k < Fragment_Entries.size(); ++k) {
    const auto& e = Fragment_Entries[k];
    const auto& atom = Map_Atoms.atom[static_cast<std::size_t>(e.atom - 1)];
    // Atom and operator numbers in the file count from 1, hence the two subtractions; both were
    // checked against their lists while reading.
    Fragment_Fractional[k] =
        tlvr::crystallographic_symmetry::applyso(Map_Group.SymOp[static_cast<std::size_t>(e.op - 1)], atom.x);
  }
  Reset_Fragment_Coordinates();
  Fragment_On = true;
  return true;
}

// Rebuilds the positions from the fractional ones, which drops any turn or zoom applied to them.
// The mean becomes Scene_Centre, the point Build_Isosurface later subtracts from the mesh so that
// surface and bonds share one origin. An empty fragment leaves centre and units as they were.
void Reset_Fragment_Coordinates() {
  const std::size_t n = Fragment_Fractional.size();
  Fragment_Cartesian.assign(n, Vec3{});
  if (n == 0) return;
  Vec3 mean{};
  for (std::size_t k = 0; k < n; ++k) {
    Vec3 c = Frac_To_Cart(Fragment_Fractional[k]);
    for (float& u : c)
      if (std::abs(u) <= snap) u = 0.0f;
    Fragment_Cartesian[k] = c;
    for (std::size_t d = 0; d < 3; ++d) mean[d] += c[d];
  }
  for (float& m : mean) m /= static_cast<float>(n);
  Scene_Centre = mean;
  for (Vec3& c : Fragment_Cartesian)
    for (std::size_t d = 0; d < 3; ++d) c[d] -= mean[d];
  set_view_units(bounding_box(Fragment_Cartesian, n), 0.2f);
}

// Applies the accumulated rotation to a scene just built in its original orientation.
// View_Rotation itself does not change, so a second call on the same positions would turn them
// twice.
void Rotate_Scene() {
  const auto R = View_Rotation;
  turn_scene([&](const Vec3& p) {
    Vec3 q{};
    for (std::size_t r = 0; r < 3; ++r) q[r] = R[r][0] * p[0] + R[r][1] * p[1] + R[r][2] * p[2];
    return q;
  });
}

// Leaves the vertices centred but not turned; a caller that wants to keep the present orientation
// has to apply View_Rotation afterwards.
void Build_Isosurface(const std::optional<std::array<float, 6>>& box, bool set_units) {
  if (Iso_Vertices.size() != static_cast<std::size_t>(iso_capacity))
    Iso_Vertices.assign(static_cast<std::size_t>(iso_capacity), std::array<float, 4>{});
  Iso_Vertex_Count = 0;
  const auto& n = Density_Extents;
  // A map that is absent or does not match its extents ends here with a vertex count of 0. The
  // first factor is widened so that the product is not computed in int.
  if (n[0] <= 0 || n[1] <= 0 || n[2] <= 0 || Density_Map.size() != static_cast<std::size_t>(n[0]) * n[1] * n[2])
    return;
  namespace dm = tlvr::density_maps;
  dm::Density_Map rho(n[0], n[1], n[2]);
  std::copy(Density_Map.begin(), Density_Map.end(), rho.values().begin());
  // The level is given in sigmas above the mean: 2 sigma with a deviation of 0.5 and a mean of 0.1
  // contours at a density of 1.1.
  const float level = Iso_Sigma_Level * Map_Sigma + Map_Mean;
  std::vector<int> counts{0};
  tlvr::math_general::Matrix<float> v;
  dm::Calc_Isosurface_Mesh(rho, n[0], n[1], n[2], 1, std::span<const float>(&level, 1), "TT", counts, v, box);
  // The count is bounded by the columns of v as well as by the capacity, so the loop below can
  // neither read past the mesh nor write past Iso_Vertices.
  Iso_Vertex_Count = std::clamp(counts.empty() ? 0 : counts[0], 0, std::min(iso_capacity, v.cols));
  Vec3 mean{};
  // The mesh matrix counts from 1 and Iso_Vertices from 0. Row 4 is carried along unchanged as the
  // polygon kind.
  for (int k = 1; k <= Iso_Vertex_Count; ++k) {
    const Vec3 c = Frac_To_Cart({v(1, k), v(2, k), v(3, k)});
    Iso_Vertices[static_cast<std::size_t>(k - 1)] = {c[0], c[1], c[2], v(4, k)};
    for (std::size_t d = 0; d < 3; ++d) mean[d] += c[d];
  }
  // An empty mesh keeps the centre and the units it had.
  if (Iso_Vertex_Count == 0) return;
  // With a fragment shown its centre is kept; centring the mesh on its own mean would shift the
  // surface against the bonds.
  if (!Fragment_On) {
    for (float& m : mean) m /= static_cast<float>(Iso_Vertex_Count);
    Scene_Centre = mean;
  }
  for (int k = 0; k < Iso_Vertex_Count; ++k)
    for (std::size_t d = 0; d < 3; ++d) Iso_Vertices[static_cast<std::size_t>(k)][d] -= Scene_Centre[d];
  if (set_units && !Iso_Box_Fixed && !Fragment_On)
    set_view_units(bounding_box(Iso_Vertices, static_cast<std::size_t>(Iso_Vertex_Count)), 0.2f);
}

// The fragment is read before the mesh is built because the build depends on Fragment_On and
// Scene_Centre. It is optional, so the result of the reading is not tested. The rotation starts
// again from the identity, matching positions that have not been turned.
void Isosurface_Command() {
  if (Plot_Kind == 4) return;
  Plot_Kind = 4;
  Mark_Plot_Kind();
  Set_Isosurface_Controls();
  gk::WindowOutStatusBar(1, " ");
  Read_Fragment_File();
  Build_Isosurface();
  View_Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Draw_Isosurface_View();
}

void Set_Isosurface_Controls() {
  for (const int item : iso_disabled_items) gk::WMenuSetState(item, gk::ItemEnabled, 0);
  gk::WMenuSetState(g_pointer, gk::ItemEnabled, 0);
  gk::WMessageEnable(gk::MouseMove, 1);
  gk::WMessageEnable(gk::MouseButUp, 1);
}

// Draws the scene into the bitmap first and copies it to the window at the end. The positions are
// only read, so turning and zooming must be finished before the call.
void Draw_Isosurface_View() {
  Capture_View_Bitmap(false);
  gk::IGrSelect(gk::DrawBitmap, View_Bitmap);
  Full_Window_Area();
  Clear_View_Area();
  float x1 = View_Units.h_min, x2 = View_Units.h_max, y1 = View_Units.v_min, y2 = View_Units.v_max;
  if (!(std::abs(x2 - x1) > 0.0f)) x1 -= 1.0f, x2 += 1.0f;  // a view of no width: one angstrom either side
  if (!(std::abs(y2 - y1) > 0.0f)) y1 -= 1.0f, y2 += 1.0f;
  gk::IGrUnits(x1, y1, x2, y2);
  gk::IGrColourN(120);
  if (Fragment_On && !Fragment_Cartesian.empty()) {
    // Each bond once, from its lower end.
    static std::vector<float> z;
    static std::vector<int> order;
    z.clear();
    for (const Vec3& p : Fragment_Cartesian) z.push_back(p[2]);
    tlvr::math_general::sort_r(z, static_cast<int>(z.size()), order);
    // The sorted order holds entry numbers counting from 1, like the links, so both are lowered by
    // one when used as an index.
    for (const int i : order) {
      const auto& e = Fragment_Entries[static_cast<std::size_t>(i - 1)];
      const Vec3& a = Fragment_Cartesian[static_cast<std::size_t>(i - 1)];
      for (int k = 0; k < e.links; ++k) {
        const Vec3& b = Fragment_Cartesian[static_cast<std::size_t>(e.link[static_cast<std::size_t>(k)] - 1)];
        // The depth test drops the link seen from the higher end. A bond therefore has to be
        // listed at its lower entry to appear, and listing it at both keeps it visible after any
        // turn. At equal depth both ends draw the same line.
        if (b[2] >= a[2]) gk::IGrJoin(a[0], a[1], b[0], b[1]);
      }
    }
  }
  float zmin = std::numeric_limits<float>::max(), zmax = -std::numeric_limits<float>::max();
  for (int n = 0; n < Iso_Vertex_Count; ++n) {
    zmin = std::min(zmin, Iso_Vertices[static_cast<std::size_t>(n)][2]);
    zmax = std::max(zmax, Iso_Vertices[static_cast<std::size_t>(n)][2]);
  }
  // The polygons' corners, kept between drawings so that a redraw takes no
  // new room for them.
  static std::vector<float> px(4), py(4);
  const auto polygon = [&](int first, int count) {
    px.resize(static_cast<std::size_t>(count));
    py.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      px[static_cast<std::size_t>(k)] = Iso_Vertices[static_cast<std::size_t>(first + k)][0];
      py[static_cast<std::size_t>(k)] = Iso_Vertices[static_cast<std::size_t>(first + k)][1];
    }
    gk::IGrPolygonComplex(px, py);
  };
  const auto line = [&](int from, int to) {
    const auto& a = Iso_Vertices[static_cast<std::size_t>(from)];
    const auto& b = Iso_Vertices[static_cast<std::size_t>(to)];
    gk::IGrJoin(a[0], a[1], b[0], b[1]);
  };
  // Vertices lie in groups whose first record tells the kind, and the step is the length of the
  // group. Kind 3 at n = 10 takes a triangle from 10 to 12 and a quadrilateral from 13 to 16, and
  // the next group starts at 17.
  for (int n = 0; n < Iso_Vertex_Count;) {
    const auto& first = Iso_Vertices[static_cast<std::size_t>(n)];
    const int kind = static_cast<int>(std::lround(first[3]));
    // The range of the kind is tested first because it is the index into group_records. The last
    // test keeps a group cut off at the end of the list from reading vertices beyond the count.
    if (kind < 1 || kind > 6 || n + group_records[kind] > Iso_Vertex_Count) {
      ++n;  // passed over singly
      continue;
    }
    // The whole group takes one colour, from the depth of its first vertex within the range found
    // above.
    gk::IGrColourN(static_cast<int>(std::lround(Depth_Colour_Index(first[2], zmin, zmax))));
    switch (kind) {
      case 1: polygon(n, 3); break;
      case 2: polygon(n, 4); break;
      case 3: polygon(n, 3), polygon(n + 3, 4); break;
      case 4: polygon(n, 3), polygon(n + 3, 3), polygon(n + 6, 4); break;
      // The fourth record is the far end of a line from the triangle's first corner; kind 6 does
      // the same from its second triangle, giving seven records.
      case 5: polygon(n, 3), line(n, n + 3); break;
      case 6: polygon(n, 3), polygon(n + 3, 3), line(n + 3, n + 6); break;
      default: break;
    }
    n += group_records[kind];
  }
  gk::IGrColourN(120);
  gk::IGrSelect(gk::DrawWin);
  Full_Window_Area();
  gk::WBitmapPut(View_Bitmap, 0, 0);
}

void Iso_Mouse_Move(float h, float v) {
  // The position is recorded even when no button is held, so that a drag starts from the latest
  // point and the scene does not jump.
  const float dx = h - Mouse_X, dy = v - Mouse_Y;
  Mouse_X = h;
  Mouse_Y = v;
  if (Mouse_Button != 1 && Mouse_Button != 3) return;
  const float wx = View_Units.h_max - View_Units.h_min, wy = View_Units.v_max - View_Units.v_min;
  // A drag across the full width gives an angle of 45, a quarter of it 11.25. A view without width
  // gives 0 instead of a division by zero.
  const float ax = std::abs(wx) > 0.0f ? 45.0f * dx / wx : 0.0f;
  const float ay = std::abs(wy) > 0.0f ? 45.0f * dy / wy : 0.0f;
  if (Mouse_Button == 1) {
    // Turns about different axes do not commute, so the scene and View_Rotation must take them in
    // the same order; turn_all applies each one to both before the next begins.
    if (dx != 0.0f) turn_all([ax](const Vec3& p) { return Rotate_About_Y(p, ax); });
    if (dy != 0.0f) turn_all([ay](const Vec3& p) { return Rotate_About_X(p, ay); });
  } else {
    if (dx != 0.0f) turn_all([ax](const Vec3& p) { return Rotate_About_Z(p, -ax); });
    // The step depends on the direction of the movement, not on its size, and one step up and one
    // down give 1.05 * 0.95 = 0.9975, not quite the old size. The factor is not recorded in
    // View_Rotation, so a rebuilt mesh comes back unzoomed.
    if (dy != 0.0f) {
      // The zoom scales the whole list and the fragment; the units stay.
      const float f = dy > 0.0f ? 1.05f : 0.95f;
      for (auto& r : Iso_Vertices) r[0] *= f, r[1] *= f, r[2] *= f;
      if (Fragment_On)
        for (Vec3& p : Fragment_Cartesian)
          for (float& u : p) u *= f;
    }
  }
  Draw_Isosurface_View();
}

}  // namespace gorvex
