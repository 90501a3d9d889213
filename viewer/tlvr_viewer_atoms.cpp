// The crystallographic atoms of the scene in insertion order: each drawn as
// spheres of its own radius and colour at every position of its orbit that
// falls into the box, compiled into its display list; a master list calls
// the lists of the atoms shown. Also the queries of the atom dialog.
#include <algorithm>

#include "tlvr_fixed_text.h"
#include "tlvr_viewer_gl_internal.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_scene.h"

namespace tlvr::viewer {

namespace {

// Atoms sit in one vector and callers address them by a number from 1, which this function turns
// into a pointer, or null when out of range. Adding an atom generates its positions from the space
// group, stores it, compiles its own display list and then rebuilds the master list. Drawing calls
// the master list alone, after recompiling the atoms when the box, cell or group flag is set.
// Sphere centres and master entries are worked out even without an OpenGL context; only the list
// building depends on one.
Scene_Atom* nth_atom(int n) {
  auto& atoms = scene().atoms;
  if (n < 1 || n > static_cast<int>(atoms.size())) return nullptr;
  return &atoms[static_cast<std::size_t>(n - 1)];
}

// Where the atom's spheres go: in molecule mode its first position alone,
// otherwise every generated position under the lattice translations from
// int(min) - 1 to int(max) + 1 that falls into the box.
std::vector<Vec3f> sphere_centres(const Scene_Atom& atom) {
  const Scene_Model& s = scene();
  std::vector<Vec3f> centres;
  if (atom.positions.empty()) return centres;
  // Molecule mode returns before the box is read, so its atoms are not clipped.
  if (s.fit_box_to_atoms) {
    centres.push_back(Frac_To_Cart(atom.positions.front()));
    return centres;
  }
  // The box must be set here; Compile_Atom sees to that before it calls.
  const Box_Limits& b = *s.box;
  // Truncation goes towards zero, so a minimum of -0.5 gives 0 and the extra cell on each side is
  // needed to reach everything inside. For a box of 0 to 1, tx runs from -1 to 2; an atom at x = 0
  // is then tried at -1, 0, 1 and 2, and 0 and 1 are kept because the box faces count as inside.
  for (int tx = Truncated(b[0]) - 1; tx <= Truncated(b[1]) + 1; ++tx)
    for (int ty = Truncated(b[2]) - 1; ty <= Truncated(b[3]) + 1; ++ty)
      for (int tz = Truncated(b[4]) - 1; tz <= Truncated(b[5]) + 1; ++tz)
        for (const Vec3f& p : atom.positions) {
          const Vec3f q = {p[0] + static_cast<float>(tx), p[1] + static_cast<float>(ty), p[2] + static_cast<float>(tz)};
          if (Inside_Box(q)) centres.push_back(Frac_To_Cart(q));
        }
  return centres;
}

std::string_view trimmed_field(const std::string& field) { return text::trimmed(field); }

}  // namespace

void Add_Atom(std::string_view label, std::string_view element, const Vec3f& position, float spare, float radius,
              bool hidden, const std::optional<Colour>& colour) {
  Scene_Model& s = scene();
  // All atoms draw the same sphere list, scaled to their radius, so it has to exist before the
  // first atom is compiled.
  if (s.atoms.empty() && !glyphs().sphere_built) Build_Sphere_List();
  // Positions cannot be generated without a group. The default one also raises group_changed, so
  // Compile_Atom below generates them once more.
  if (!s.group) Default_Space_Group();
  Scene_Atom atom;
  const std::string symbol = text::pad_to(element, element_width);
  const Colour c = colour ? *colour : Default_Element_Colour(symbol);
  Set_Atom_Positions(label, element, position, spare, radius, c, *s.group, atom);
  atom.default_colour = !colour.has_value();
  atom.hidden = hidden;
  // Deleting an atom does not turn the counter back, so a serial stays with its atom while the
  // atom's number may shift.
  atom.serial = s.next_atom_serial++;
  s.atoms.push_back(std::move(atom));
  // Compiles the stored atom, not the local one, which has been moved from; the list id must end
  // up in the vector's element.
  Compile_Atom(s.atoms.back());
  Compile_Atom_Master_List();
}

// Later atoms move down by one: after deleting 2 of 4, the former 3 is number 2. The master list
// is left as it was, so Compile_Atom_Master_List has to run before the change is drawn.
void Delete_Atom(int n) {
  Scene_Atom* atom = nth_atom(n);
  if (!atom) return;
  if (gl::ready() && atom->list.id != 0) glDeleteLists(atom->list.id, 1);
  scene().atoms.erase(scene().atoms.begin() + (n - 1));
}

// Deletes from the end, so no remaining atom has to move.
void Clear_Atoms() {
  Scene_Model& s = scene();
  while (!s.atoms.empty()) Delete_Atom(static_cast<int>(s.atoms.size()));
  if (gl::ready() && s.atom_master.id != 0) glDeleteLists(s.atom_master.id, 1);
  s.atom_master = Display_List{};
  s.atom_master_entries.clear();
}

// Positions come first, since the spheres are derived from them. Colour and radius are written
// into the list, so a change to either shows only after another compilation.
void Compile_Atom(Scene_Atom& atom) {
  Scene_Model& s = scene();
  if (!s.box) Default_Box();
  if (s.group_changed && s.group) Regenerate_Atom_Positions(atom, *s.group);
  atom.spheres = sphere_centres(atom);
  ++atom.compilations;
  if (!gl::begin_list(atom.list)) return;
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, atom.colour.data());
  for (const Vec3f& c : atom.spheres) {
    // OpenGL applies the last transformation first: the sphere is scaled about its own centre and
    // then moved into place.
    glPushMatrix();
    glTranslatef(c[0], c[1], c[2]);
    glScalef(atom.radius, atom.radius, atom.radius);
    gl::call_list(glyphs().sphere);
    glPopMatrix();
  }
  gl::end_list();
}

// This list holds calls and no geometry, so hiding or showing atoms needs only this rebuild.
void Compile_Atom_Master_List() {
  Scene_Model& s = scene();
  s.atom_master_entries.clear();
  for (const Scene_Atom& atom : s.atoms)
    if (!atom.hidden) s.atom_master_entries.push_back(atom.serial);
  if (!gl::begin_list(s.atom_master)) return;
  for (const Scene_Atom& atom : s.atoms)
    if (!atom.hidden) gl::call_list(atom.list);
  gl::end_list();
}

void Recompile_Atoms() {
  for (Scene_Atom& atom : scene().atoms) Compile_Atom(atom);
}

void Draw_Atoms() {
  Scene_Model& s = scene();
  if (s.box_changed || s.cell_changed || s.group_changed) Recompile_Atoms();
  gl::call_list(s.atom_master);
}

void Set_Atoms_Hidden(bool hidden) {
  for (Scene_Atom& atom : scene().atoms) atom.hidden = hidden;
  Compile_Atom_Master_List();
}

void Set_Hydrogens_Hidden(bool hidden) {
  // Elements are stored padded with blanks, so the comparison needs "H " and "D "; helium or
  // hafnium does not match.
  for (Scene_Atom& atom : scene().atoms)
    if (atom.element == "H " || atom.element == "D ") atom.hidden = hidden;
  Compile_Atom_Master_List();
}

// Returns copies in insertion order, including atoms that share the label. The name is cut to the
// field width first, so a longer name matches on its leading characters.
std::vector<Scene_Atom> Find_Atoms_By_Label(std::string_view name) {
  std::vector<Scene_Atom> found;
  for (const Scene_Atom& atom : scene().atoms)
    if (text::blank_padded_equal(atom.label, text::cut_to(name, label_width))) found.push_back(atom);
  return found;
}

std::vector<Scene_Atom> Find_Atoms_By_Element(std::string_view element) {
  std::vector<Scene_Atom> found;
  for (const Scene_Atom& atom : scene().atoms)
    if (text::blank_padded_equal(atom.element, text::cut_to(element, element_width))) found.push_back(atom);
  return found;
}

std::vector<std::string> Atom_Name_List() {
  // Entry order follows the atom numbers. The closing "-New atom-" entry has the number one past
  // the last atom, for which nth_atom gives null.
  constexpr std::size_t width = 13;
  std::vector<std::string> names;
  for (const Scene_Atom& atom : scene().atoms)
    names.push_back(
        text::pad_to(std::string(trimmed_field(atom.element)) + " " + std::string(trimmed_field(atom.label)), width));
  names.push_back(text::pad_to("-New atom-", width));
  return names;
}

Atom_Fields Get_Atom(int n) {
  Atom_Fields f;
  const Scene_Atom* atom = nth_atom(n);
  if (!atom) return f;
  f.label = atom->label;
  f.element = atom->element;
  f.position = atom->position;
  f.spare = atom->spare;
  f.radius = atom->radius;
  f.hidden = atom->hidden;
  f.colour = atom->colour;
  f.multiplicity = atom->multiplicity;
  f.default_colour = atom->default_colour;
  return f;
}

void Modify_Atom(int n, const Atom_Change& change) {
  Scene_Atom* atom = nth_atom(n);
  if (!atom) return;
  if (change.label) atom->label = text::pad_to(*change.label, label_width);
  if (change.element) atom->element = text::pad_to(*change.element, element_width);
  if (change.spare) atom->spare = *change.spare;
  if (change.hidden) {
    atom->hidden = *change.hidden;
    Compile_Atom_Master_List();
  }
  // Label, element, spare value and visibility do not alter the atom's own list, so a change to
  // these alone ends here.
  if (!change.position && !change.radius && !change.colour && !change.default_colour) return;
  if (change.radius) atom->radius = *change.radius;
  if (change.position) {
    atom->position = *change.position;
    Scene_Model& s = scene();
    if (!s.group) Default_Space_Group();
    Regenerate_Atom_Positions(*atom, *s.group);
  }
  if (change.colour) {
    atom->colour = *change.colour;
    atom->default_colour = false;
  }
  // Applied last, so it replaces a colour given in the same change, and it looks up the element as
  // already updated above.
  if (change.default_colour) {
    atom->colour = Default_Element_Colour(atom->element);
    atom->default_colour = true;
  }
  Compile_Atom(*atom);
}

}  // namespace tlvr::viewer
