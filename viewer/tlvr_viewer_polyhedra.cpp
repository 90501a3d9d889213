// The coordination polyhedra of the scene: one group per POLY line, around
// every generated position of every atom of its label the convex hull of
// the far ends of the bonds that start there, compiled once into a list per
// copy and placed at every lattice translation that brings the centre into
// the box.
#include <algorithm>
#include <cmath>

#include "tlvr_fixed_text.h"
#include "tlvr_viewer_gl_internal.h"
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

namespace {

void delete_list(Display_List& list) {
  if (gl::ready() && list.id != 0) glDeleteLists(list.id, 1);
  list = Display_List{};
}

void release(Polyhedra_Group& group) {
  delete_list(group.gl_list);
  for (Polyhedron& p : group.polyhedra)
    for (Display_List& l : p.lists) delete_list(l);
  group.polyhedra.clear();
}

// The far end of every bond column whose first end is the centre.
std::vector<Vec3f> vertices_around(const Vec3f& centre, const std::vector<Bond_Segment>& segments) {
  std::vector<Vec3f> found;
  for (const Bond_Segment& s : segments)
    for (const auto& e : s.endpoints) {
      const Vec3f d = {centre[0] - e[0], centre[1] - e[1], centre[2] - e[2]};
      if (Vector_Norm(d) < 1e-5f) found.push_back({e[3], e[4], e[5]});
    }
  return found;
}

// The hull of copy c, in Cartesian coordinates with the cell of this
// moment, into its list; fewer than 4 vertices leave the list empty.
void compile_copy(Polyhedron& p, std::size_t c) {
  std::vector<Vec3f> cart;
  cart.reserve(p.vertices[c].size());
  for (const Vec3f& v : p.vertices[c]) cart.push_back(Frac_To_Cart(v));
  const bool open = gl::begin_list(p.lists[c]);
  p.hulls[c] = cart.size() >= 4 ? chull3D(cart, p.colour, p.draw_edges, p.edge_colour, p.line_width) : Hull_Drawing{};
  if (open) gl::end_list();
}

}  // namespace

bool Build_Polyhedra(std::string_view label, std::vector<Polyhedron>& result, bool draw_edges,
                     const std::array<float, 3>& edge_colour, float line_width, const std::optional<Colour>& colour) {
  result.clear();
  const std::vector<Scene_Atom> atoms = Find_Atoms_By_Label(label);
  if (atoms.empty()) return false;
  bool any = false;
  std::vector<Bond_Segment> segments = Collect_Centre_Bonds(label, any);
  // The CONN lines of each distinct element once, and not again when the
  // element is the label itself (those were gathered above): the same
  // segments twice would only repeat every vertex.
  std::vector<std::string> elements;
  for (const Scene_Atom& a : atoms) {
    if (std::find(elements.begin(), elements.end(), a.element) != elements.end()) continue;
    elements.push_back(a.element);
    if (text::blank_padded_equal(text::pad_to(a.element, label_width), text::cut_to(label, label_width))) continue;
    bool found = false;
    std::vector<Bond_Segment> more = Collect_Centre_Bonds(text::pad_to(a.element, label_width), found);
    any = any || found;
    segments.insert(segments.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  if (!any) return false;
  bool success = false;
  for (const Scene_Atom& a : atoms) {
    Polyhedron p;
    p.centres = a.positions;
    p.edge_colour = edge_colour;
    p.line_width = line_width;
    p.draw_edges = draw_edges;
    p.colour = colour ? *colour : a.colour;
    const std::size_t n = p.centres.size();
    p.lists.resize(n);
    p.vertices.resize(n);
    p.hulls.resize(n);
    for (std::size_t c = 0; c < n; ++c) {
      // Each copy keeps every vertex it finds.
      p.vertices[c] = vertices_around(p.centres[c], segments);
      if (c == 0) p.vertex_count = static_cast<int>(p.vertices[c].size());
      success = !p.vertices[c].empty();
      compile_copy(p, c);
    }
    result.push_back(std::move(p));
  }
  return success;
}

void Add_Polyhedra_Group(std::string_view label, bool hidden, const std::optional<Colour>& colour, bool draw_edges,
                         const std::array<float, 3>& edge_colour, float line_width) {
  std::vector<Polyhedron> built;
  if (!Build_Polyhedra(label, built, draw_edges, edge_colour, line_width, colour)) {
    for (Polyhedron& p : built)
      for (Display_List& l : p.lists) delete_list(l);
    return;
  }
  Structure_State& st = structure();
  Polyhedra_Group group;
  group.label = text::pad_to(text::cut_to(label, label_width), label_width);
  group.hidden = hidden;
  group.polyhedra = std::move(built);
  group.serial = st.next_serial++;
  st.polyhedra.push_back(std::move(group));
  Compile_Polyhedra_Group(st.polyhedra.back());
  Compile_Polyhedra_Master_List();
}

void Compile_Polyhedra_Group(Polyhedra_Group& group) {
  Scene_Model& s = scene();
  if (!s.box) Default_Box();
  const Box_Limits box = *s.box;
  group.placements.clear();
  ++group.compilations;
  for (int i = Truncated(box[0]) - 1; i <= Truncated(box[1]); ++i)
    for (int j = Truncated(box[2]) - 1; j <= Truncated(box[3]); ++j)
      for (int k = Truncated(box[4]) - 1; k <= Truncated(box[5]); ++k)
        for (int p = 0; p < static_cast<int>(group.polyhedra.size()); ++p) {
          const Polyhedron& poly = group.polyhedra[static_cast<std::size_t>(p)];
          for (int c = 0; c < static_cast<int>(poly.centres.size()); ++c) {
            const Vec3f& centre = poly.centres[static_cast<std::size_t>(c)];
            if (!Inside_Box({centre[0] + float(i), centre[1] + float(j), centre[2] + float(k)})) continue;
            group.placements.push_back({p, c, Frac_To_Cart({float(i), float(j), float(k)})});
          }
        }
  if (!gl::begin_list(group.gl_list)) return;
  for (const Polyhedron_Placement& pl : group.placements) {
    glPushMatrix();
    glTranslatef(pl.translation[0], pl.translation[1], pl.translation[2]);
    gl::call_list(group.polyhedra[static_cast<std::size_t>(pl.polyhedron)].lists[static_cast<std::size_t>(pl.copy)]);
    glPopMatrix();
  }
  gl::end_list();
}

void Compile_Polyhedra_Master_List() {
  Structure_State& st = structure();
  st.polyhedra_master_made = true;
  st.polyhedra_master_entries.clear();
  for (const Polyhedra_Group& g : st.polyhedra)
    if (!g.hidden) st.polyhedra_master_entries.push_back(g.serial);
  if (!gl::begin_list(st.polyhedra_master)) return;
  for (const Polyhedra_Group& g : st.polyhedra)
    if (!g.hidden) gl::call_list(g.gl_list);
  gl::end_list();
}

void Recompile_Polyhedra_Hulls() {
  for (Polyhedra_Group& g : structure().polyhedra)
    for (Polyhedron& p : g.polyhedra)
      for (std::size_t c = 0; c < p.lists.size(); ++c) compile_copy(p, c);
}

void Recompile_Polyhedra_Groups() {
  for (Polyhedra_Group& g : structure().polyhedra) Compile_Polyhedra_Group(g);
}

void Delete_Polyhedra_Group(int n) {
  auto& groups = structure().polyhedra;
  if (n < 1 || n > static_cast<int>(groups.size())) return;
  release(groups[static_cast<std::size_t>(n - 1)]);
  groups.erase(groups.begin() + (n - 1));
}

void Clear_Polyhedra_Groups() {
  Structure_State& st = structure();
  for (Polyhedra_Group& g : st.polyhedra) release(g);
  st.polyhedra.clear();
  delete_list(st.polyhedra_master);
  st.polyhedra_master_made = false;
  st.polyhedra_master_entries.clear();
}

void Draw_Polyhedra() {
  const Scene_Model& s = scene();
  if (s.box_changed || s.cell_changed || s.group_changed) Recompile_Polyhedra_Groups();
  gl::call_list(structure().polyhedra_master);
}

}  // namespace tlvr::viewer
