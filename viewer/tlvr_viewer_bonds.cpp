// Bond records: the search for the pairs of generated positions of two
// atom sets within a distance range (over the neighbouring cells), the list
// of bond records, their compilation into half cylinders in the colours of
// their atoms, and the queries of the bond dialog and the polyhedra.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>

#include "tlvr_fixed_text.h"
#include "tlvr_viewer_gl_internal.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

// All bond records live in this one state, created on the first call. Adding a record selects two
// atom sets by label or by element, searches them once for segments in fractional coordinates and
// stores the result. Compile_Bond then repeats the stored segments over the box, without a new
// search, and turns them into coloured half cylinders. Drawing goes through a master list that
// calls the lists of the visible records.
Structure_State& structure() {
  static Structure_State state;
  return state;
}

namespace {

// Compared with differences of fractional coordinates, so it is a fraction of the cell edges and
// not a length.
constexpr float same_atom_distance = 0.01f;
// A Cartesian length. It drops the pair that a position forms with itself, at distance 0, even
// when dmin is 0.
constexpr float shortest_bond = 0.01f;

Vec3f minus(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The 27 translations, x outermost, z innermost.
std::array<Vec3f, 27> neighbour_translations() {
  // The index is 9(x+1) + 3(y+1) + (z+1), so entry 13 is the zero translation. The sort of the
  // hits in Search_Bonds depends on this order.
  std::array<Vec3f, 27> t{};
  int n = 0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      for (int z = -1; z <= 1; ++z) t[static_cast<std::size_t>(n++)] = {float(x), float(y), float(z)};
  return t;
}

// The second ends of a search, by Cartesian grid cell of a side at least
// the largest distance sought, so that every partner of a point lies in the
// 27 cells around it.
class Partner_Grid {
 public:
  // The three indices refer to the atom list, that atom's positions and the translation table, so
  // the search can recompute the end point from its sources.
  struct Entry {
    int atom, position, translation;
    Vec3f cart;
  };
  // Each position is entered 27 times, once per translation: an atom with 4 positions gives 108
  // entries. The reach is used as a divisor and must be above zero.
  Partner_Grid(const std::vector<Scene_Atom>& atoms, const std::array<Vec3f, 27>& translations, float reach)
      : side_(reach) {
    for (int b = 0; b < static_cast<int>(atoms.size()); ++b) {
      const auto& positions = atoms[static_cast<std::size_t>(b)].positions;
      for (int p = 0; p < static_cast<int>(positions.size()); ++p)
        for (int t = 0; t < 27; ++t) {
          const Vec3f& tr = translations[static_cast<std::size_t>(t)];
          const Vec3f& q = positions[static_cast<std::size_t>(p)];
          const Vec3f cart = Frac_To_Cart({q[0] + tr[0], q[1] + tr[1], q[2] + tr[2]});
          cells_[key(index(cart))].push_back({b, p, t, cart});
        }
    }
  }
  // Visits candidates cell by cell and not in atom order, and some lie farther away than the
  // reach. The caller has to test the distance and restore the order.
  template <typename Visit>
  void around(const Vec3f& cart, Visit&& visit) const {
    const std::array<std::int64_t, 3> c = index(cart);
    for (std::int64_t i = -1; i <= 1; ++i)
      for (std::int64_t j = -1; j <= 1; ++j)
        for (std::int64_t k = -1; k <= 1; ++k) {
          const auto it = cells_.find(key({c[0] + i, c[1] + j, c[2] + k}));
          if (it == cells_.end()) continue;
          for (const Entry& e : it->second) visit(e);
        }
  }

 private:
  std::array<std::int64_t, 3> index(const Vec3f& c) const {
    std::array<std::int64_t, 3> n{};
    for (int i = 0; i < 3; ++i) {
      // Rounding down keeps cells equally wide on both sides of zero: with a side of 2, -0.5 falls
      // into cell -1 and 0.5 into cell 0.
      const double v = std::floor(static_cast<double>(c[static_cast<std::size_t>(i)]) / side_);
      // The limits keep the conversion to an integer defined and the index within the bits that
      // key gives it. Values that are not finite go to cell 0.
      n[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(std::clamp(std::isfinite(v) ? v : 0.0, -1.0e6, 1.0e6));
    }
    return n;
  }
  static std::uint64_t key(const std::array<std::int64_t, 3>& n) {
    // The offset of 1048576 makes each index positive. The largest one, 1000001 for a neighbour of
    // a cell at the limit, becomes 2048577 and still fits into 21 bits, so the three parts never
    // overlap and different cells have different keys.
    const auto part = [](std::int64_t v) { return static_cast<std::uint64_t>(v + (1 << 20)) & 0x1fffffu; };
    return (part(n[0]) << 42) | (part(n[1]) << 21) | part(n[2]);
  }
  double side_;
  std::unordered_map<std::uint64_t, std::vector<Entry>> cells_;
};

Bond_Record* nth_bond(int n) {
  auto& bonds = structure().bonds;
  if (n < 1 || n > static_cast<int>(bonds.size())) return nullptr;
  return &bonds[static_cast<std::size_t>(n - 1)];
}

// Resetting the handle keeps a later call from deleting the same id again. Without a context the
// id is only forgotten.
void delete_list(Display_List& list) {
  if (gl::ready() && list.id != 0) glDeleteLists(list.id, 1);
  list = Display_List{};
}

void add_spec(std::vector<Scene_Atom> first, std::vector<Scene_Atom> second, std::string name1, std::string name2,
              bool conn, float dmin, float dmax, float radius, bool hidden, const std::optional<Colour>& colour) {
  // No record is made when either name matches no atom. A search that finds no pair still leaves a
  // record, with an empty list of segments.
  if (first.empty() || second.empty()) return;
  Structure_State& st = structure();
  if (st.bonds.empty() && !glyphs().cylinder_built) Build_Cylinder_List();
  Bond_Record spec;
  spec.segments = Search_Bonds(first, second, dmin, dmax, conn, colour);
  // Element names are padded to the label width as well, so both kinds of record hold names of one
  // form.
  spec.name1 = text::pad_to(name1, label_width);
  spec.name2 = text::pad_to(name2, label_width);
  spec.dmin = dmin;
  spec.dmax = dmax;
  spec.is_conn = conn;
  spec.has_colour = colour.has_value();
  spec.colour = colour;
  spec.radius = radius;
  spec.hidden = hidden;
  spec.serial = st.next_serial++;
  st.bonds.push_back(std::move(spec));
  Compile_Bond(st.bonds.back());
  Compile_Bond_Master_List();
}

}  // namespace

// Returns one segment for each pair of atoms with at least one hit, holding all their end points.
// Each end point column has the fractional coordinates of the first end, then those of the second
// end with its translation added.
std::vector<Bond_Segment> Search_Bonds(const std::vector<Scene_Atom>& first_atoms,
                                       const std::vector<Scene_Atom>& second_atoms, float dmin, float dmax,
                                       bool by_element, const std::optional<Colour>& colour) {
  std::vector<Bond_Segment> segments;
  // No distance can be both above 0.01 and within [dmin, dmax].
  if (first_atoms.empty() || second_atoms.empty() || !(dmax > shortest_bond) || !(dmax >= dmin)) return segments;
  // Each set was selected by one name, so its first atom is enough to tell whether the two sets
  // are the same.
  const bool same_set = by_element ? first_atoms.front().element == second_atoms.front().element
                                   : first_atoms.front().label == second_atoms.front().label;
  const std::array<Vec3f, 27> translations = neighbour_translations();
  // The grid only selects candidates; each is tested with the distance of
  // the fractional difference. Its margin covers the rounding between the two.
  const float reach = std::isfinite(dmax) ? dmax * 1.001f + 1.0e-3f : 0.0f;
  // An infinite dmax, or one that overflows with the margin, leaves no usable cell side; the
  // search then goes through all candidates.
  const bool use_grid = reach > 0.0f && std::isfinite(reach);
  std::optional<Partner_Grid> grid;
  if (use_grid) grid.emplace(second_atoms, translations, reach);

  struct Hit {
    int b, pa, t, pb;
    std::array<float, 6> column;
  };
  std::vector<Hit> hits;
  for (int a = 0; a < static_cast<int>(first_atoms.size()); ++a) {
    const Scene_Atom& A = first_atoms[static_cast<std::size_t>(a)];
    // Within one set, each atom is paired only with itself and earlier ones, so a bond is not
    // found from both ends. Three atoms give 6 pairs instead of 9.
    const int last_partner = same_set ? std::min(a, static_cast<int>(second_atoms.size()) - 1)
                                      : static_cast<int>(second_atoms.size()) - 1;
    hits.clear();
    for (int pa = 0; pa < static_cast<int>(A.positions.size()); ++pa) {
      const Vec3f& pA = A.positions[static_cast<std::size_t>(pa)];
      const auto consider = [&](int b, int pb, int t) {
        // The grid holds every second atom, so partners past the limit must be turned away here.
        if (b > last_partner) return;
        const Scene_Atom& B = second_atoms[static_cast<std::size_t>(b)];
        // For an atom paired with itself, two different orbit positions are taken only from the
        // one with the higher index. Equal indices pass, so that a position can still bond to its
        // own images in neighbouring cells.
        if (Vector_Norm(minus(A.position, B.position)) <= same_atom_distance && pb > pa) return;
        const Vec3f& tr = translations[static_cast<std::size_t>(t)];
        const Vec3f& pB = B.positions[static_cast<std::size_t>(pb)];
        const Vec3f q = {pB[0] + tr[0], pB[1] + tr[1], pB[2] + tr[2]};
        // Frac_To_Cart is a pure matrix product without an offset, so it can be applied to a
        // difference of positions.
        const float d = Vector_Norm(Frac_To_Cart(minus(pA, q)));
        if (dmin <= d && d <= dmax && d > shortest_bond)
          hits.push_back({b, pa, t, pb, {pA[0], pA[1], pA[2], q[0], q[1], q[2]}});
      };
      if (grid) {
        grid->around(Frac_To_Cart(pA), [&](const Partner_Grid::Entry& e) { consider(e.atom, e.position, e.translation); });
      } else {
        for (int b = 0; b <= last_partner; ++b)
          for (int t = 0; t < 27; ++t)
            for (int pb = 0; pb < static_cast<int>(second_atoms[static_cast<std::size_t>(b)].positions.size()); ++pb)
              consider(b, pb, t);
      }
    }
    // Sorting by partner atom first brings all hits of one pair together, as the grouping below
    // needs. It also makes the result the same whether the hits came from the grid or from the
    // plain loops.
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
      return std::tie(x.b, x.pa, x.t, x.pb) < std::tie(y.b, y.pa, y.t, y.pb);
    });
    for (std::size_t i = 0; i < hits.size();) {
      const Scene_Atom& B = second_atoms[static_cast<std::size_t>(hits[i].b)];
      Bond_Segment seg;
      // Colours are copied at the time of the search. Without a common colour, each half takes
      // that of the atom at its end.
      seg.colour1 = colour ? *colour : A.colour;
      seg.colour2 = colour ? *colour : B.colour;
      const int b = hits[i].b;
      // Advances the outer index, so the next round starts at the first hit of the next partner.
      for (; i < hits.size() && hits[i].b == b; ++i) seg.endpoints.push_back(hits[i].column);
      segments.push_back(std::move(seg));
    }
  }
  return segments;
}

void Add_Bond(std::string_view label1, std::string_view label2, float dmin, float dmax, float radius, bool hidden,
              const std::optional<Colour>& colour) {
  add_spec(Find_Atoms_By_Label(label1), Find_Atoms_By_Label(label2), text::cut_to(label1, label_width),
           text::cut_to(label2, label_width), false, dmin, dmax, radius, hidden, colour);
}

// Joins by element where Add_Bond joins by label, so one record covers all atoms of the two
// elements, whatever their labels.
void Add_Conn(std::string_view element1, std::string_view element2, float dmin, float dmax, float radius, bool hidden,
              const std::optional<Colour>& colour) {
  add_spec(Find_Atoms_By_Element(element1), Find_Atoms_By_Element(element2), text::cut_to(element1, element_width),
           text::cut_to(element2, element_width), true, dmin, dmax, radius, hidden, colour);
}

// Later records move down by one number. The master list is not rebuilt here.
void Delete_Bond(int n) {
  Bond_Record* bond = nth_bond(n);
  if (!bond) return;
  delete_list(bond->list);
  structure().bonds.erase(structure().bonds.begin() + (n - 1));
}

void Clear_Bonds() {
  Structure_State& st = structure();
  while (!st.bonds.empty()) Delete_Bond(static_cast<int>(st.bonds.size()));
  delete_list(st.bond_master);
  st.bond_master_made = false;
  st.bond_master_entries.clear();
}

void Set_Bonds_Hidden(bool hidden) {
  for (Bond_Record& b : structure().bonds) b.hidden = hidden;
  Compile_Bond_Master_List();
}

void Compile_Bond(Bond_Record& bond) {
  Scene_Model& s = scene();
  if (!s.box) Default_Box();
  const Box_Limits box = *s.box;
  bond.halves.clear();
  ++bond.compilations;
  // For a box of 0 to 1, tx runs from -1 to 1. The second ends already carry their own translation
  // from the search, so both ends are shifted together.
  for (const Bond_Segment& seg : bond.segments)
    for (int tx = Truncated(box[0]) - 1; tx <= Truncated(box[1]); ++tx)
      for (int ty = Truncated(box[2]) - 1; ty <= Truncated(box[3]); ++ty)
        for (int tz = Truncated(box[4]) - 1; tz <= Truncated(box[5]); ++tz)
          for (const auto& e : seg.endpoints) {
            const Vec3f p1 = {e[0] + float(tx), e[1] + float(ty), e[2] + float(tz)};
            const Vec3f p2 = {e[3] + float(tx), e[4] + float(ty), e[5] + float(tz)};
            // A bond with one end outside the box is left out whole, not cut at the face. Ends
            // that coincide have no direction and are skipped.
            if (!Inside_Box(p1) || !Inside_Box(p2) || !(Vector_Norm(minus(p1, p2)) > 0.0f)) continue;
            const Vec3f c1 = Frac_To_Cart(p1), c2 = Frac_To_Cart(p2);
            const Vec3f mid = {(c1[0] + c2[0]) * 0.5f, (c1[1] + c2[1]) * 0.5f, (c1[2] + c2[2]) * 0.5f};
            const Vec3f spherical = Vector_To_Spherical(minus(c2, c1));
            // Both halves share direction and length and differ in start and colour. For ends at x
            // = 0 and x = 2 they start at 0 and 1, and the scale below is 2 * 0.5 = 1 for each.
            bond.halves.push_back({c1, spherical, seg.colour1});
            bond.halves.push_back({mid, spherical, seg.colour2});
          }
  if (!gl::begin_list(bond.list)) return;
  for (const Bond_Half& h : bond.halves) {
    glPushMatrix();
    glTranslatef(h.start[0], h.start[1], h.start[2]);
    // Read from the last call back: the cylinder is stretched along x to half the bond length,
    // tilted about y, then turned about z. A positive turn about y takes x towards -z, hence the
    // minus sign.
    glRotatef(h.spherical[1], 0.0f, 0.0f, 1.0f);
    glRotatef(-h.spherical[2], 0.0f, 1.0f, 0.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, h.colour.data());
    glScalef(h.spherical[0] * 0.5f, bond.radius, bond.radius);
    gl::call_list(glyphs().cylinder);
    glPopMatrix();
  }
  gl::end_list();
}

void Compile_Bond_Master_List() {
  Structure_State& st = structure();
  // Set even when no list can be built, as are the entries.
  st.bond_master_made = true;
  st.bond_master_entries.clear();
  for (const Bond_Record& b : st.bonds)
    if (!b.hidden) st.bond_master_entries.push_back(b.serial);
  if (!gl::begin_list(st.bond_master)) return;
  for (const Bond_Record& b : st.bonds)
    if (!b.hidden) gl::call_list(b.list);
  gl::end_list();
}

// Brings the bonds up to date for a new box without drawing; changes of cell or group are left to
// Draw_Bonds.
void Refresh_Bonds_For_Box() {
  if (!scene().box_changed) return;
  for (Bond_Record& b : structure().bonds) Compile_Bond(b);
}

void Draw_Bonds() {
  const Scene_Model& s = scene();
  // The flags are read and not cleared here, so every draw recompiles while one of them is set.
  // End points are stored as fractions, so recompiling places them by the current cell.
  if (s.box_changed || s.cell_changed || s.group_changed)
    for (Bond_Record& b : structure().bonds) Compile_Bond(b);
  gl::call_list(structure().bond_master);
}

Bond_Fields Get_Bond(int n) {
  Bond_Fields f;
  const Bond_Record* b = nth_bond(n);
  if (!b) return f;
  f.name1 = b->name1;
  f.name2 = b->name2;
  f.dmin = b->dmin;
  f.dmax = b->dmax;
  f.radius = b->radius;
  f.is_conn = b->is_conn;
  f.has_colour = b->has_colour;
  f.hidden = b->hidden;
  // A record without a colour of its own reports that of the first atom in its first segment. With
  // neither segments nor colour, the default of the fields stays.
  if (!b->segments.empty())
    f.colour = b->segments.front().colour1;
  else if (b->colour)
    f.colour = *b->colour;
  return f;
}

// Gathers the segments of the records that lead from the centre to a different name; the centre
// must be the first name. Hidden records count too, and found can be true with an empty result
// when a matching record has no segments.
std::vector<Bond_Segment> Collect_Centre_Bonds(std::string_view centre, bool& found) {
  found = false;
  std::vector<Bond_Segment> collected;
  const std::string name = text::cut_to(centre, label_width);
  for (const Bond_Record& b : structure().bonds) {
    if (!text::blank_padded_equal(b.name1, name) || text::blank_padded_equal(b.name2, name)) continue;
    if (!(scene().max_conn_distance > b.dmin)) continue;
    found = true;
    collected.insert(collected.end(), b.segments.begin(), b.segments.end());
  }
  return collected;
}

std::vector<std::string> Bond_Name_List() {
  // Entries follow the record numbers, and the closing "-New bond-" is one past the last. Names
  // lose their padding first, so "C1" and "O1" give "C1--O1".
  constexpr std::size_t width = 22;
  std::vector<std::string> names;
  for (const Bond_Record& b : structure().bonds)
    names.push_back(text::pad_to(std::string(text::trimmed(b.name1)) + "--" + std::string(text::trimmed(b.name2)), width));
  names.push_back(text::pad_to("-New bond-", width));
  return names;
}

}  // namespace tlvr::viewer
