// The viewer's model as a scene file can carry it, taken whole and compared
// field by field: for the round trips of the scene writer (read, save, read
// again) in the tests and in the fuzz target. What the file does not carry
// by design is left out: the hidden flag of magnetic atoms, the edge colour
// of polyhedra drawn without edges, the edge of a magnetic atom without an
// envelope, the spare value of atoms, and groups of polyhedra around a
// label no atom has. Everything compared must be equal to the last bit: the
// writer writes every number so that it reads back as itself.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_quaternions.h"
#include "tlvr_viewer_scene.h"
#include "tlvr_viewer_structure.h"

namespace viewer_test {

// A copy of everything the scene file carries, taken after a reading.
struct Scene_Snapshot {
  tlvr::viewer::Scene_Model scene;
  tlvr::viewer::Structure_State structure;
  tlvr::viewer::Colour background{};
  tlvr::viewer::Quaternion view{};
};

inline Scene_Snapshot Take_Scene_Snapshot(const tlvr::viewer::Quaternion& view) {
  return {tlvr::viewer::scene(), tlvr::viewer::structure(), tlvr::viewer::view().background_colour, view};
}

// Equal values; two reals that are no numbers count as equal (a moment's
// coefficients from an operator text that gives none, in both scenes).
template <class T>
bool equal_values(const T& a, const T& b);
template <class T>
bool equal_values(const std::complex<T>& a, const std::complex<T>& b);
template <class T, std::size_t N>
bool equal_values(const std::array<T, N>& a, const std::array<T, N>& b);
template <class T>
bool equal_values(const std::vector<T>& a, const std::vector<T>& b);
template <class T>
bool equal_values(const std::optional<T>& a, const std::optional<T>& b);

inline bool equal_reals(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

template <class T>
bool equal_values(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>)
    return equal_reals(a, b);
  else
    return a == b;
}
template <class T>
bool equal_values(const std::complex<T>& a, const std::complex<T>& b) {
  return equal_reals(a.real(), b.real()) && equal_reals(a.imag(), b.imag());
}
template <class T, std::size_t N>
bool equal_values(const std::array<T, N>& a, const std::array<T, N>& b) {
  for (std::size_t i = 0; i < N; ++i)
    if (!equal_values(a[i], b[i])) return false;
  return true;
}
template <class T>
bool equal_values(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!equal_values(a[i], b[i])) return false;
  return true;
}
template <class T>
bool equal_values(const std::optional<T>& a, const std::optional<T>& b) {
  return a.has_value() == b.has_value() && (!a || equal_values(*a, *b));
}

// Collects the first differences, each naming the field.
class Scene_Differences {
 public:
  template <class T>
  void same(const std::string& field, const T& a, const T& b) {
    if (!equal_values(a, b)) add(field);
  }
  void same_vec(const std::string& field, const tlvr::viewer::Vec3f& a, const tlvr::viewer::Vec3f& b) {
    for (int i = 0; i < 3; ++i) same(field + "[" + std::to_string(i) + "]", a[i], b[i]);
  }
  template <class T>
  bool same_size(const std::string& field, const std::vector<T>& a, const std::vector<T>& b) {
    same(field + " count", a.size(), b.size());
    return a.size() == b.size();
  }
  void add(const std::string& field) {
    if (fields_.size() < 20) fields_.push_back(field);
  }
  std::string text() const {
    std::string t;
    for (const std::string& f : fields_) t += (t.empty() ? "" : ", ") + f;
    return t;
  }

 private:
  std::vector<std::string> fields_;
};

// The differences between two snapshots, field by field ("" when none).
inline std::string Scene_Difference(const Scene_Snapshot& x, const Scene_Snapshot& y) {
  namespace vw = tlvr::viewer;
  Scene_Differences d;
  const vw::Scene_Model &a = x.scene, &b = y.scene;

  d.same("background", x.background, y.background);
  // The view goes through an angle and an axis: the same rotation to a few
  // units of the last place (q and -q are one rotation).
  float dot = 0.0f;
  for (int i = 0; i < 4; ++i) dot += x.view[i] * y.view[i];
  if (std::fabs(std::fabs(dot) - 1.0f) > 1e-5f) d.add("view");

  d.same("cell present", a.cell.has_value(), b.cell.has_value());
  if (a.cell && b.cell) {
    d.same_vec("cell lengths", {a.cell->a, a.cell->b, a.cell->c}, {b.cell->a, b.cell->b, b.cell->c});
    d.same_vec("cell angles", {a.cell->alpha, a.cell->beta, a.cell->gamma}, {b.cell->alpha, b.cell->beta, b.cell->gamma});
    d.same("cell hidden", a.cell->hidden, b.cell->hidden);
    d.same("cell multiple", a.cell->multiple, b.cell->multiple);
    d.same("cell colour", a.cell->colour, b.cell->colour);
  }
  d.same("group present", a.group.has_value(), b.group.has_value());
  if (a.group && b.group) {
    d.same("group multiplicity", a.group->Multiplicity, b.group->Multiplicity);
    d.same("group operators", a.group->SymopSymb, b.group->SymopSymb);
  }
  d.same("box", a.box, b.box);
  d.same("molecule", a.fit_box_to_atoms, b.fit_box_to_atoms);
  d.same("arrow offset", a.arrow_offset, b.arrow_offset);
  d.same("largest connectivity distance", a.max_conn_distance, b.max_conn_distance);

  if (d.same_size("atoms", a.atoms, b.atoms))
    for (std::size_t i = 0; i < a.atoms.size(); ++i) {
      const vw::Scene_Atom &p = a.atoms[i], &q = b.atoms[i];
      const std::string n = "atom " + std::to_string(i + 1) + " ";
      d.same(n + "label", p.label, q.label);
      d.same(n + "element", p.element, q.element);
      d.same(n + "radius", p.radius, q.radius);
      d.same(n + "colour", p.colour, q.colour);
      d.same(n + "default colour", p.default_colour, q.default_colour);
      d.same_vec(n + "position", p.position, q.position);
      d.same(n + "multiplicity", p.multiplicity, q.multiplicity);
      d.same(n + "positions", p.positions, q.positions);
      d.same(n + "hidden", p.hidden, q.hidden);
    }

  const vw::Structure_State &s = x.structure, &t = y.structure;
  if (d.same_size("bonds", s.bonds, t.bonds))
    for (std::size_t i = 0; i < s.bonds.size(); ++i) {
      const vw::Bond_Record &p = s.bonds[i], &q = t.bonds[i];
      const std::string n = "bond " + std::to_string(i + 1) + " ";
      d.same(n + "names", p.name1 + "--" + p.name2, q.name1 + "--" + q.name2);
      d.same(n + "connectivity", p.is_conn, q.is_conn);
      d.same(n + "dmin", p.dmin, q.dmin);
      d.same(n + "dmax", p.dmax, q.dmax);
      d.same(n + "radius", p.radius, q.radius);
      d.same(n + "coloured", p.has_colour, q.has_colour);
      d.same(n + "hidden", p.hidden, q.hidden);
      if (d.same_size(n + "pairs", p.segments, q.segments))
        for (std::size_t k = 0; k < p.segments.size(); ++k) {
          d.same(n + "pair colour", p.segments[k].colour1, q.segments[k].colour1);
          d.same(n + "pair colour", p.segments[k].colour2, q.segments[k].colour2);
          d.same(n + "pair ends", p.segments[k].endpoints, q.segments[k].endpoints);
        }
    }

  std::vector<const vw::Polyhedra_Group*> g, h;
  for (const vw::Polyhedra_Group& p : s.polyhedra)
    if (!p.polyhedra.empty()) g.push_back(&p);
  for (const vw::Polyhedra_Group& p : t.polyhedra)
    if (!p.polyhedra.empty()) h.push_back(&p);
  if (d.same_size("polyhedra groups", g, h))
    for (std::size_t i = 0; i < g.size(); ++i) {
      const std::string n = "polyhedra group " + std::to_string(i + 1) + " ";
      d.same(n + "label", g[i]->label, h[i]->label);
      d.same(n + "hidden", g[i]->hidden, h[i]->hidden);
      if (d.same_size(n + "polyhedra", g[i]->polyhedra, h[i]->polyhedra))
        for (std::size_t k = 0; k < g[i]->polyhedra.size(); ++k) {
          const vw::Polyhedron &p = g[i]->polyhedra[k], &q = h[i]->polyhedra[k];
          d.same(n + "colour", p.colour, q.colour);
          d.same(n + "vertices", p.vertices, q.vertices);
          d.same(n + "edges", p.draw_edges, q.draw_edges);
          if (p.draw_edges && q.draw_edges) d.same(n + "edge colour", p.edge_colour, q.edge_colour);
          d.same(n + "edge width", p.line_width, q.line_width);
        }
    }

  const vw::Magnetic_Store &m = s.magnetic, &o = t.magnetic;
  d.same("magnetic lattice", m.lattice, o.lattice);
  d.same("propagation vectors", m.k_vectors, o.k_vectors);
  d.same("magnetic operators", m.symm_texts, o.symm_texts);
  d.same("magnetic operator texts", m.msym_texts, o.msym_texts);
  d.same("magnetic sets", m.nset, o.nset);
  if (d.same_size("magnetic atoms", s.magnetic_atoms, t.magnetic_atoms))
    for (std::size_t i = 0; i < s.magnetic_atoms.size(); ++i) {
      const vw::Scene_Magnetic_Atom &p = s.magnetic_atoms[i], &q = t.magnetic_atoms[i];
      const std::string n = "magnetic atom " + std::to_string(i + 1) + " ";
      d.same(n + "label", p.label, q.label);
      d.same(n + "element", p.element, q.element);
      d.same_vec(n + "position", p.position, q.position);
      d.same(n + "positions", p.positions, q.positions);
      d.same(n + "scale", p.scale, q.scale);
      d.same(n + "group", p.group, q.group);
      d.same(n + "envelope", p.envelope, q.envelope);
      if (p.envelope && q.envelope) {
        d.same(n + "envelope colour", p.envelope_colour, q.envelope_colour);
        d.same(n + "edge", p.edge, q.edge);
        if (p.edge && q.edge) {
          d.same(n + "edge colour", p.edge_colour, q.edge_colour);
          d.same(n + "edge width", p.edge_width, q.edge_width);
        }
      }
      if (d.same_size(n + "components", p.components, q.components))
        for (std::size_t k = 0; k < p.components.size(); ++k) {
          const vw::Moment_Component &c = p.components[k], &e = q.components[k];
          const std::string m_ = n + "component " + std::to_string(k + 1) + " ";
          d.same(m_ + "k", c.k_index, e.k_index);
          d.same(m_ + "set", c.msym_set, e.msym_set);
          d.same(m_ + "moment", c.s, e.s);
          d.same(m_ + "phase", c.phase, e.phase);
          d.same(m_ + "colour", c.colour, e.colour);
          d.same(m_ + "coefficients", c.coefficients, e.coefficients);
        }
    }
  return d.text();
}

}  // namespace viewer_test
