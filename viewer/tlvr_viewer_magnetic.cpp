// The magnetic structure of the scene: the store of the magnetic lattice,
// the propagation vectors and the operators; the magnetic atoms with their
// orbit in the cell and the Fourier coefficient of every component at every
// generated position; and the drawing of their moments in every cell of the
// box as arrows, with the envelope traced by a modulated moment.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"  // modulo_lat
#include "tlvr_viewer_gl_internal.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

namespace sym = crystallographic_symmetry;

namespace {

// Phases in this code are kept in turns, fractions of a full cycle, and become radians through
// this factor when an exponential is formed. Only the angle passed to Component_Moment is already
// in radians.
constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
constexpr int envelope_steps = 200;

Magnetic_Store& store() { return structure().magnetic; }

// The k vector of a component, absent when its index is not stored.
const Vec3f* k_vector(int index) {
  // Indices count from 1. The pointer leads into the stored vector, so it must not be kept across
  // a change of the k vectors.
  const auto& k = store().k_vectors;
  if (!k || index < 1 || index > static_cast<int>(k->size())) return nullptr;
  return &(*k)[static_cast<std::size_t>(index - 1)];
}

// The MSYM text of operator w and set s (from 1), absent outside the store.
const std::string* msym_text(int w, int set) {
  const auto& m = store().msym_texts;
  if (!m || w < 1 || w > static_cast<int>(m->size())) return nullptr;
  const auto& row = (*m)[static_cast<std::size_t>(w - 1)];
  if (set < 1 || set > static_cast<int>(row.size())) return nullptr;
  return &row[static_cast<std::size_t>(set - 1)];
}

float dot(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The centring translations of the magnetic lattice; a lattice letter that
// is absent or does not build a group counts as P.
std::vector<Vec3f> lattice_translations() {
  std::vector<Vec3f> translations;
  if (store().lattice) {
    sym::Group_Symmetry_Type group;
    // The symmetry code reports failure through a shared error flag. It is cleared first so that
    // an older error is not taken for a failure of this lattice, and again at the end so that a
    // bad letter leaves no error behind.
    sym::init_err_symm();
    // The group of the lattice alone, its Hall symbol "C 1".
    sym::set_spacegroup(std::string(1, *store().lattice) + " 1", group, {}, std::nullopt, "HAL");
    if (!sym::symm_error)
      for (int i = 0; i < std::min(group.Num_Latt, static_cast<int>(group.Latt_trans.size())); ++i) {
        const auto& t = group.Latt_trans[static_cast<std::size_t>(i)];
        translations.push_back({t[0], t[1], t[2]});
      }
    sym::init_err_symm();
  }
  // The result holds at least the zero translation, so each operator gives at least one position.
  if (translations.empty()) translations.push_back({0.0f, 0.0f, 0.0f});
  return translations;
}

Scene_Magnetic_Atom* nth_atom(int n) {
  auto& atoms = structure().magnetic_atoms;
  if (n < 1 || n > static_cast<int>(atoms.size())) return nullptr;
  return &atoms[static_cast<std::size_t>(n - 1)];
}

// Needs the list_count with which the block was reserved. Base 0 means that no block is held, so
// the next Compile_Magnetic_Atom reserves a new one.
void delete_block(Scene_Magnetic_Atom& atom) {
  if (gl::ready() && atom.list_base != 0) glDeleteLists(atom.list_base, atom.list_count);
  atom.list_base = 0;
}

void add(Vec3f& a, const Vec3f& b) {
  for (int i = 0; i < 3; ++i) a[static_cast<std::size_t>(i)] += b[static_cast<std::size_t>(i)];
}

}  // namespace

// ---- The store ---------------------------------------------------------------------

const Magnetic_Store& Magnetic_Structure() { return store(); }

// The counts nk, nsym and nset decide the sizes, not the lengths of the input vectors: surplus
// entries are dropped and absent ones stay zero or blank. With nk = 2 and one vector given, the
// second is (0, 0, 0). Atoms already added are not touched here; their positions and coefficients
// were worked out from the store as it stood when they were added.
void Set_Magnetic_Structure(const Magnetic_Structure_Input& in) {
  Magnetic_Store& m = store();
  m.lattice = in.lattice.empty() ? ' ' : in.lattice.front();
  const int nk = std::max(in.nk, 0), nsym = std::max(in.nsym, 0), nset = std::max(in.nset, 0);
  m.k_vectors.emplace(static_cast<std::size_t>(nk), Vec3f{});
  for (int i = 0; i < nk && i < static_cast<int>(in.k_vectors.size()); ++i)
    (*m.k_vectors)[static_cast<std::size_t>(i)] = in.k_vectors[static_cast<std::size_t>(i)];
  m.symm_texts.emplace(static_cast<std::size_t>(nsym), std::string(magnetic_operator_width, ' '));
  for (int i = 0; i < nsym && i < static_cast<int>(in.symm_texts.size()); ++i)
    (*m.symm_texts)[static_cast<std::size_t>(i)] =
        text::pad_to(text::cut_to(in.symm_texts[static_cast<std::size_t>(i)], magnetic_operator_width),
                     magnetic_operator_width);
  m.msym_texts.emplace(static_cast<std::size_t>(nsym),
                       std::vector<std::string>(static_cast<std::size_t>(nset), std::string(magnetic_operator_width, ' ')));
  for (int w = 0; w < nsym && w < static_cast<int>(in.msym_texts.size()); ++w)
    for (int s = 0; s < nset && s < static_cast<int>(in.msym_texts[static_cast<std::size_t>(w)].size()); ++s)
      (*m.msym_texts)[static_cast<std::size_t>(w)][static_cast<std::size_t>(s)] = text::pad_to(
          text::cut_to(in.msym_texts[static_cast<std::size_t>(w)][static_cast<std::size_t>(s)], magnetic_operator_width),
          magnetic_operator_width);
  m.nset = nset;
}

void Clear_Magnetic_Structure() { store() = Magnetic_Store{}; }

void Add_K_Vector(const Vec3f& k) {
  Magnetic_Store& m = store();
  if (!m.k_vectors) m.k_vectors.emplace();
  m.k_vectors->push_back(k);
}

// The vectors after n move down by one number, and components refer to vectors by number. A number
// outside the store does nothing.
void Delete_K_Vector(int n) {
  auto& k = store().k_vectors;
  if (!k || n < 1 || n > static_cast<int>(k->size())) return;
  k->erase(k->begin() + (n - 1));
}

void Replace_K_Vector(int n, const Vec3f& k) {
  auto& v = store().k_vectors;
  if (!v || n < 1 || n > static_cast<int>(v->size())) return;
  (*v)[static_cast<std::size_t>(n - 1)] = k;
}

// ---- Magnetic atoms ------------------------------------------------------------------

Vec3f Kept_Magnetic_Position(const Vec3f& position) { return math_general::modulo_lat(position); }

// Moving an atom into the cell shifts it by d0, and the phase takes up k·d0 to allow for the
// shift. For x = 1.25 kept as 0.25, d0 is -1, so with k = (0.5, 0, 0) a phase of 0.1 becomes -0.4.
// Without a stored k vector the phase is unchanged.
float Kept_Component_Phase(int k_index, const Vec3f& position, float phase) {
  const Vec3f r0 = Kept_Magnetic_Position(position);
  const Vec3f d0 = {r0[0] - position[0], r0[1] - position[1], r0[2] - position[2]};
  const Vec3f* k = k_vector(k_index);
  return (k ? dot(*k, d0) : 0.0f) + phase;
}

// Positions are generated with the lattice translations outside and the operators inside, so with
// 4 operators the third operator of the second translation has index 6. Each component's
// coefficients use the same index. The store must therefore be filled before atoms are added: with
// no operators the atom has no positions.
void Add_Magnetic_Atom(const Magnetic_Atom_Input& in) {
  Structure_State& st = structure();
  if (st.magnetic_atoms.empty() && !glyphs().arrow_built) Build_Arrow_List();
  Scene_Magnetic_Atom atom;
  atom.label = text::pad_to(text::cut_to(in.label, label_width), label_width);
  atom.element = text::pad_to(text::cut_to(in.element, element_width), element_width);
  atom.scale = in.scale;
  atom.hidden = in.hidden;
  atom.group = in.group;
  const Vec3f r0 = Kept_Magnetic_Position(in.position);
  atom.position = r0;
  const std::vector<Vec3f> lattice = lattice_translations();
  const std::vector<std::string> symm = store().symm_texts.value_or(std::vector<std::string>{});
  const int nsym = static_cast<int>(symm.size());
  const int npos = nsym * static_cast<int>(lattice.size());
  for (const Moment_Component_Input& c : in.components) {
    Moment_Component mc;
    mc.k_index = c.k;
    mc.msym_set = c.msym;
    mc.s = c.s;
    mc.colour = c.colour;
    mc.phase = Kept_Component_Phase(c.k, in.position, c.phase);
    // Sized and zeroed before the positions are generated, so a component skipped below still has
    // a zero coefficient at every index.
    mc.coefficients.assign(static_cast<std::size_t>(npos), Complex3{});
    atom.components.push_back(std::move(mc));
  }
  atom.positions.reserve(static_cast<std::size_t>(npos));
  for (const Vec3f& L : lattice)
    for (int w = 1; w <= nsym; ++w) {
      sym::Mat3<int> R{};
      sym::Vec3<float> t{};
      sym::read_xsym(spatial_operator_text(symm[static_cast<std::size_t>(w - 1)]), 1, R, t);
      // Clearing the error keeps an unreadable text from affecting later symmetry calls. The
      // position is still added, which keeps the indices in step with the operators.
      sym::init_err_symm();
      Vec3f u{};
      for (int i = 0; i < 3; ++i)
        u[static_cast<std::size_t>(i)] = R[static_cast<std::size_t>(i)][0] * r0[0] + R[static_cast<std::size_t>(i)][1] * r0[1] +
                                         R[static_cast<std::size_t>(i)][2] * r0[2] + t[static_cast<std::size_t>(i)];
      const Vec3f rp = math_general::modulo_lat(Vec3f{u[0] + L[0], u[1] + L[1], u[2] + L[2]});
      const std::size_t p = atom.positions.size();
      // Coinciding images are kept, unlike those of ordinary atoms, because the index has to go on
      // naming one translation and operator.
      atom.positions.push_back(rp);
      // The whole shift from the operator's bare image to the kept position: the centring
      // translation plus the whole cells removed by the reduction.
      const Vec3f d = {rp[0] - u[0], rp[1] - u[1], rp[2] - u[2]};
      for (Moment_Component& c : atom.components) {
        const Vec3f* k = k_vector(c.k_index);
        const std::string* text = msym_text(w, c.msym_set);
        // A component that names a vector or a set the store does not hold
        // contributes nothing.
        if (!k || !text) continue;
        sym::Mat3<int> M{};
        float f = 0.0f;
        sym::read_msymm(*text, M, f);
        sym::init_err_symm();
        // Two phases are joined here: the shift d along k, and the operator's own phase f in
        // turns. With k·d = -0.5 and f = 0 the factor is -1, which reverses the moment; with k·d =
        // 0 and f = 0.25 it is -i.
        const std::complex<float> factor =
            std::exp(std::complex<float>(0.0f, -two_pi * dot(*k, d))) * std::exp(std::complex<float>(0.0f, -two_pi * f));
        for (int i = 0; i < 3; ++i) {
          std::complex<float> T{};
          for (int j = 0; j < 3; ++j)
            T += static_cast<float>(M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) *
                 c.s[static_cast<std::size_t>(j)];
          c.coefficients[p][static_cast<std::size_t>(i)] = T * factor;
        }
      }
    }
  if (in.envelope) {
    atom.envelope = true;
    if (in.envelope_colour)
      atom.envelope_colour = *in.envelope_colour;
    else if (!atom.components.empty())
      atom.envelope_colour = {atom.components[0].colour[0], atom.components[0].colour[1], atom.components[0].colour[2],
                              0.5f};
    else
      atom.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
    atom.edge = in.edge;
    atom.edge_colour = in.edge_colour.value_or(Colour{0.0f, 0.0f, 0.0f, 1.0f});
    atom.edge_width = in.edge_width.value_or(Default_Magnetic_Edge_Width);
    // One list for the arrows, then one fan per position, and one outline per position if edges
    // are drawn: 4 positions need 9 lists with edges and 5 without. Compiling and deleting both
    // rely on this count.
    atom.list_count = atom.edge ? 2 * npos + 1 : npos + 1;
  } else {
    atom.envelope = false;
    atom.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
    atom.edge = false;
    atom.edge_colour = {0.0f, 0.4f, 0.0f, 1.0f};
    atom.edge_width = 1.0f;
    atom.list_count = 1;
  }
  atom.serial = st.next_serial++;
  st.magnetic_atoms.push_back(std::move(atom));
  // Compiled after the move into the scene, so that the list base is written to the stored atom.
  // The master list comes last because it skips atoms whose base is still 0.
  Compile_Magnetic_Atom(st.magnetic_atoms.back());
  Compile_Magnetic_Master_List();
}

void Delete_Magnetic_Atom(int n) {
  Scene_Magnetic_Atom* atom = nth_atom(n);
  if (!atom) return;
  delete_block(*atom);
  structure().magnetic_atoms.erase(structure().magnetic_atoms.begin() + (n - 1));
}

// Atoms are removed from the back, each freeing its own lists, before the master goes. With the
// made flag off, Draw_Magnetic_Atoms does nothing until a master list is compiled again.
void Clear_Magnetic_Atoms() {
  Structure_State& st = structure();
  while (!st.magnetic_atoms.empty()) Delete_Magnetic_Atom(static_cast<int>(st.magnetic_atoms.size()));
  if (gl::ready() && st.magnetic_master.id != 0) glDeleteLists(st.magnetic_master.id, 1);
  st.magnetic_master = Display_List{};
  st.magnetic_master_made = false;
  st.magnetic_master_entries.clear();
}

void Set_Magnetic_Atoms_Hidden(bool hidden) {
  for (Scene_Magnetic_Atom& a : structure().magnetic_atoms) a.hidden = hidden;
  // Hiding only changes which atoms the master calls; their own lists stay compiled and can be
  // shown again without recomputing.
  Compile_Magnetic_Master_List();
}

void Compile_Magnetic_Master_List() {
  Structure_State& st = structure();
  st.magnetic_master_made = true;
  st.magnetic_master_entries.clear();
  for (const Scene_Magnetic_Atom& a : st.magnetic_atoms)
    if (!a.hidden) st.magnetic_master_entries.push_back(a.serial);
  if (!gl::begin_list(st.magnetic_master)) return;
  // The master calls each atom's list by number and holds no copy of its contents. An atom
  // recompiled under the same base therefore shows its new drawing without a new master.
  for (const Scene_Magnetic_Atom& a : st.magnetic_atoms)
    if (!a.hidden && a.list_base != 0) glCallList(a.list_base);
  gl::end_list();
}

void Recompile_Magnetic_Atoms() {
  for (Scene_Magnetic_Atom& a : structure().magnetic_atoms) Compile_Magnetic_Atom(a);
}

// ---- Moments -------------------------------------------------------------------------

Vec3f Cartesian_Moment(const Vec3f& m) {
  const auto& cell = scene().cell;
  // Without a cell the components are taken as Cartesian already.
  if (!cell) return m;
  Vec3f out{};
  for (int i = 0; i < 3; ++i)
    out[static_cast<std::size_t>(i)] = cell->unit_axes[static_cast<std::size_t>(i)][0] * m[0] +
                                       cell->unit_axes[static_cast<std::size_t>(i)][1] * m[1] +
                                       cell->unit_axes[static_cast<std::size_t>(i)][2] * m[2];
  return out;
}

// The real part of the coefficient after turning it by the angle a, in radians, and back by the
// component's phase, in turns. A coefficient of 2 with phase 0.25 gives 0 at a = 0 and 2 at a =
// pi/2. Here p counts from 0; an index out of range or a missing k vector gives a zero moment.
Vec3f Component_Moment(const Moment_Component& c, int p, float a) {
  Vec3f m{};
  if (!k_vector(c.k_index) || p < 0 || p >= static_cast<int>(c.coefficients.size())) return m;
  const std::complex<float> turn =
      std::exp(std::complex<float>(0.0f, a)) * std::exp(std::complex<float>(0.0f, -two_pi * c.phase));
  for (int i = 0; i < 3; ++i)
    m[static_cast<std::size_t>(i)] = (c.coefficients[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] * turn).real();
  return m;
}

// Works in two stages: arrows and envelopes are computed as plain data, which needs no GL context,
// and are then written into display lists if there is one. It can be repeated at will, since the
// data is rebuilt from the coefficients each time.
void Compile_Magnetic_Atom(Scene_Magnetic_Atom& atom) {
  Scene_Model& s = scene();
  if (!s.box) Default_Box();
  const Box_Limits box = *s.box;
  const int npos = static_cast<int>(atom.positions.size());
  ++atom.compilations;
  atom.arrows.clear();
  atom.envelopes.assign(atom.envelope ? static_cast<std::size_t>(npos) : 0u, {});
  for (int p = 0; p < static_cast<int>(atom.envelopes.size()); ++p) {
    auto& points = atom.envelopes[static_cast<std::size_t>(p)];
    for (int j = 0; j <= envelope_steps; ++j) {
      // Steps 0 to 200 give 201 points; the last is a full turn from the first and closes the
      // curve. Step 50 is at -pi/2.
      const float a = -two_pi * static_cast<float>(j) / static_cast<float>(envelope_steps);
      Vec3f m{};
      for (const Moment_Component& c : atom.components) add(m, Component_Moment(c, p, a));
      // Envelope points take half the scale, whereas the arrow below is stretched by the full
      // scale.
      for (float& x : m) x *= atom.scale * 0.5f;
      points.push_back(Cartesian_Moment(m));
    }
  }
  for (int p = 0; p < npos; ++p) {
    const Vec3f& r = atom.positions[static_cast<std::size_t>(p)];
    // The range goes one cell past the truncated limits on each side, and Inside_Box decides.
    // Limits 0 to 1 try cells -1 to 2, and a position at 0.8 reaches -0.2 through cell -1.
    for (int tx = Truncated(box[0]) - 1; tx <= Truncated(box[1]) + 1; ++tx)
      for (int ty = Truncated(box[2]) - 1; ty <= Truncated(box[3]) + 1; ++ty)
        for (int tz = Truncated(box[4]) - 1; tz <= Truncated(box[5]) + 1; ++tz) {
          const Vec3f T = {float(tx), float(ty), float(tz)};
          const Vec3f q = {r[0] + T[0], r[1] + T[1], r[2] + T[2]};
          if (!Inside_Box(q)) continue;
          const Vec3f site = Frac_To_Cart(q);
          // The phase gained from cell to cell. With k = (0.5, 0, 0) one step along the first axis
          // gives -pi, so the moment changes sign in each next cell.
          const auto cell_phase = [&](const Moment_Component& c) {
            const Vec3f* k = k_vector(c.k_index);
            return k ? -two_pi * dot(*k, T) : 0.0f;
          };
          // A grouped atom gets one arrow per site, the sum of its components in the first one's
          // colour; otherwise each component has its own arrow.
          if (atom.group) {
            Vec3f m{};
            for (const Moment_Component& c : atom.components) add(m, Component_Moment(c, p, cell_phase(c)));
            const Vec3f cart = Cartesian_Moment(m);
            const Colour colour = atom.components.empty() ? Colour{} : atom.components[0].colour;
            // A vanishing moment is still recorded, only marked as not drawn. The list code finds
            // where a site begins and ends by counting arrows, so none may be left out.
            atom.arrows.push_back({p, site, cart, colour, Vector_Norm(cart) > 1e-4f});
          } else {
            for (const Moment_Component& c : atom.components) {
              const Vec3f cart = Cartesian_Moment(Component_Moment(c, p, cell_phase(c)));
              atom.arrows.push_back({p, site, cart, c.colour, Vector_Norm(cart) > 1e-4f});
            }
          }
        }
  }
  if (!gl::ready()) return;
  // The block is reserved once and reused on later compilations, which keeps the numbers held by
  // the master list valid.
  if (atom.list_base == 0) atom.list_base = glGenLists(atom.list_count);
  if (atom.list_base == 0) return;
  const unsigned base = atom.list_base;
  for (int p = 1; p <= static_cast<int>(atom.envelopes.size()); ++p) {
    const auto& points = atom.envelopes[static_cast<std::size_t>(p - 1)];
    // With base 10 and edges, position 2 has its fan in list 13 and its outline in 14; without
    // edges its fan is in 12. List 10 itself holds the arrows.
    glNewList(atom.edge ? base + 2 * p - 1 : base + p, GL_COMPILE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, atom.envelope_colour.data());
    glBegin(GL_TRIANGLE_FAN);
    // The points are relative to the site; the arrow list moves the origin there before calling
    // these lists.
    glVertex3f(0.0f, 0.0f, 0.0f);
    for (const Vec3f& v : points) glVertex3fv(v.data());
    glEnd();
    glEndList();
    if (!atom.edge) continue;
    glNewList(base + 2 * p, GL_COMPILE);
    glLineWidth(atom.edge_width);
    glBegin(GL_LINE_STRIP);
    glColor4fv(atom.edge_colour.data());
    for (const Vec3f& v : points) glVertex3fv(v.data());
    glEnd();
    glEndList();
  }
  glNewList(base, GL_COMPILE);
  const std::size_t per_site = atom.group ? 1 : atom.components.size();
  for (std::size_t i = 0; i < atom.arrows.size(); ++i) {
    const Moment_Arrow& arrow = atom.arrows[i];
    if (per_site == 0) break;
    // The first arrow of a site opens its matrix and the last one closes it. With three
    // components, arrow 3 pushes and arrow 5 pops.
    if (i % per_site == 0) {
      glPushMatrix();
      glTranslatef(arrow.site[0], arrow.site[1], arrow.site[2]);
    }
    const Vec3f sph = Vector_To_Spherical(arrow.moment);
    glPushMatrix();
    // The arrow glyph is stretched along x, so x must be turned onto the moment: the elevation
    // lifts it towards z, then the azimuth swings it about z. OpenGL applies the later call first.
    // A moment along +z has azimuth 0 and elevation 90.
    glRotatef(sph[1], 0.0f, 0.0f, 1.0f);
    glRotatef(-sph[2], 0.0f, 1.0f, 0.0f);
    if (arrow.drawn) {
      // Only the length follows the moment; the thickness stays the same.
      glScalef(sph[0] * atom.scale, 1.0f, 1.0f);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, arrow.colour.data());
      gl::call_list(glyphs().arrow);
    }
    glPopMatrix();
    // The envelope is drawn after the arrow's rotation is undone, because its points are already
    // Cartesian. It traces the sum of the components, so only grouped atoms show it.
    if (atom.group && atom.envelope) {
      const unsigned p = static_cast<unsigned>(arrow.position) + 1;
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, atom.envelope_colour.data());
      if (atom.edge) {
        glCallList(base + 2 * p - 1);
        // With lighting off, the outline takes its plain colour instead of the material; the saved
        // attribute switches lighting back as it was.
        glPushAttrib(GL_LIGHTING_BIT);
        glDisable(GL_LIGHTING);
        glColor4fv(atom.edge_colour.data());
        glCallList(base + 2 * p);
        glPopAttrib();
      } else {
        glCallList(base + p);
      }
    }
    if (i % per_site == per_site - 1) glPopMatrix();
  }
  glEndList();
}

void Draw_Magnetic_Atoms() {
  Structure_State& st = structure();
  if (!st.magnetic_master_made) return;
  const Scene_Model& s = scene();
  // The change flags are only read here. Recompiling the atoms is enough, as the master calls them
  // by number.
  if (s.box_changed || s.cell_changed) Recompile_Magnetic_Atoms();
  gl::call_list(st.magnetic_master);
}

}  // namespace tlvr::viewer
