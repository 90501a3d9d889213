// The structure built on the atoms of the scene: bond records with
// the bonds their search finds (drawn as two half cylinders), the convex
// hull, the coordination polyhedra around the atoms of a label, and the
// magnetic structure (lattice, propagation vectors and operators) with its
// magnetic atoms, their Fourier coefficients over the orbit and the drawing
// of their moments and envelopes. Like the atoms, every object keeps in its
// record what its display list was compiled with, so that the model can be
// examined without an OpenGL context; GL calls are made only with one.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_viewer_scene.h"

namespace tlvr::viewer {

// ---- Bond search and bonds --------------------------------------------------

// The bonds of one pair of atoms: column j holds the first end (a generated
// position of the first atom) and the second end (a generated position of
// the second atom plus a lattice translation), fractional.
struct Bond_Segment {
  Colour colour1{}, colour2{};
  std::vector<std::array<float, 6>> endpoints;
};

// Every pair of generated positions, one of each set, whose Cartesian
// distance lies in [dmin, dmax] and exceeds 0.01, the second shifted by the
// 27 translations -1..1. One segment per pair of atoms that holds a bond, in
// the order of the pairs; the columns in the order of the first position,
// the translation (x outermost) and the second position.
std::vector<Bond_Segment> Search_Bonds(const std::vector<Scene_Atom>& first_atoms,
                                       const std::vector<Scene_Atom>& second_atoms, float dmin, float dmax,
                                       bool by_element, const std::optional<Colour>& colour = std::nullopt);

// One half cylinder as compiled: its start (Cartesian), the direction angles
// of the bond (r, azimuth, elevation) and the colour.
struct Bond_Half {
  Vec3f start{};
  Vec3f spherical{};
  Colour colour{};
};

struct Bond_Record {
  std::string name1, name2;  // blank-padded to 10
  float dmin = 0.0f, dmax = 0.0f;
  bool is_conn = false;
  bool has_colour = false;
  std::optional<Colour> colour;  // the bond record's own colour
  float radius = 1.0f;
  std::vector<Bond_Segment> segments;
  bool hidden = false;
  Display_List list;
  long serial = 0;
  // What the last compilation drew, two halves per bond, and how often.
  std::vector<Bond_Half> halves;
  long compilations = 0;
};

void Add_Bond(std::string_view label1, std::string_view label2, float dmin, float dmax, float radius, bool hidden,
              const std::optional<Colour>& colour = std::nullopt);
void Add_Conn(std::string_view element1, std::string_view element2, float dmin, float dmax, float radius, bool hidden,
              const std::optional<Colour>& colour = std::nullopt);
void Delete_Bond(int n);
void Clear_Bonds();
void Set_Bonds_Hidden(bool hidden);
void Compile_Bond(Bond_Record& bond);
void Compile_Bond_Master_List();
void Refresh_Bonds_For_Box();
void Draw_Bonds();

struct Bond_Fields {
  std::string name1 = "???" + std::string(label_width - 3, ' '), name2 = name1;
  float dmin = 0.0f, dmax = 2.0f, radius = 1.0f;
  bool is_conn = true, has_colour = true, hidden = false;
  Colour colour = {1.0f, 1.0f, 1.0f, 1.0f};
};
Bond_Fields Get_Bond(int n);

// The segments of every bond record whose first name is the centre, whose
// second name differs, and whose dmin lies below the scene's Max_Conn_Distance;
// `found` tells whether any such bond record exists.
std::vector<Bond_Segment> Collect_Centre_Bonds(std::string_view centre, bool& found);

// The names the bond dialog offers: "name1--name2" per bond record (names
// trimmed), then "-New bond-", each 22 characters.
std::vector<std::string> Bond_Name_List();

// ---- Convex hull ------------------------------------------------------------------

// What a hull drew: its triangles with their unnormalised outward normals,
// and the true edges (between faces that are not coplanar).
struct Hull_Drawing {
  std::vector<std::array<Vec3f, 3>> triangles;
  std::vector<Vec3f> normals;
  std::vector<std::array<Vec3f, 2>> edges;
};

struct Hull_Status {
  bool error = false;
  std::string message = "No error in chull3D";  // blank-padded to 120
};
// The error state of the last hull (read by tests; no user sees it).
const Hull_Status& Hull_State();

// The hull of the points, `rows` reals a point (only 3 is accepted), drawn
// into the current display list when a context is active.
Hull_Drawing chull3D(std::span<const float> points, int rows, const Colour& colour, bool draw_edges,
                     const std::array<float, 3>& edge_colour, float line_width);
Hull_Drawing chull3D(const std::vector<Vec3f>& points, const Colour& colour, bool draw_edges,
                     const std::array<float, 3>& edge_colour, float line_width);

// ---- Polyhedra ----------------------------------------------------------------------

struct Polyhedron {
  Colour colour{};
  std::array<float, 3> edge_colour{};
  float line_width = 1.0f;
  int vertex_count = 0;
  std::vector<Vec3f> centres;                // one copy around each
  std::vector<std::vector<Vec3f>> vertices;  // per copy, fractional
  std::vector<Display_List> lists;           // per copy
  std::vector<Hull_Drawing> hulls;           // per copy, as drawn into its list
  bool draw_edges = true;
};

// One placement of a copy: the polyhedron, the copy (from 0) and the
// Cartesian translation.
struct Polyhedron_Placement {
  int polyhedron = 0, copy = 0;
  Vec3f translation{};
};

struct Polyhedra_Group {
  std::string label;
  std::vector<Polyhedron> polyhedra;
  bool hidden = false;
  Display_List gl_list;
  long serial = 0;
  std::vector<Polyhedron_Placement> placements;
  long compilations = 0;
};

void Add_Polyhedra_Group(std::string_view label, bool hidden, const std::optional<Colour>& colour = std::nullopt,
                         bool draw_edges = true, const std::array<float, 3>& edge_colour = {0.0f, 0.0f, 0.0f},
                         float line_width = 1.0f);
bool Build_Polyhedra(std::string_view label, std::vector<Polyhedron>& result, bool draw_edges,
                     const std::array<float, 3>& edge_colour, float line_width, const std::optional<Colour>& colour);
void Compile_Polyhedra_Group(Polyhedra_Group& group);
void Compile_Polyhedra_Master_List();
void Recompile_Polyhedra_Groups();
// Every copy's hull list again from its stored vertices (a new context).
void Recompile_Polyhedra_Hulls();
void Delete_Polyhedra_Group(int n);
void Clear_Polyhedra_Groups();
void Draw_Polyhedra();

// ---- Magnetic structure ----------------------------------------------------------------

// What Set_Magnetic_Structure is given (the reader's magnetic block).
struct Magnetic_Structure_Input {
  std::string lattice;
  std::vector<Vec3f> k_vectors;                      // at least nk
  std::vector<std::string> symm_texts;               // at least nsym
  std::vector<std::vector<std::string>> msym_texts;  // [operator][set]
  int nk = 0, nsym = 0, nset = 0;
};

struct Magnetic_Store {
  std::optional<char> lattice;
  std::optional<std::vector<Vec3f>> k_vectors;
  std::optional<std::vector<std::string>> symm_texts;               // 80 characters each
  std::optional<std::vector<std::vector<std::string>>> msym_texts;  // [operator][set], 80 characters
  int nset = 0;
};
const Magnetic_Store& Magnetic_Structure();
inline constexpr std::size_t magnetic_operator_width = 80;

// The operator of a magnetic text that may carry its time reversal as a
// fourth component ("-x,y+1/2,-z,-1"): the text up to the third comma,
// which the library reads as an operator.
inline std::string_view spatial_operator_text(std::string_view text) {
  std::size_t at = 0;
  for (int commas = 0; commas < 3; ++commas) {
    at = text.find(',', at);
    if (at == std::string_view::npos) return text;
    ++at;
  }
  return text.substr(0, at - 1);
}

void Set_Magnetic_Structure(const Magnetic_Structure_Input& structure);
void Clear_Magnetic_Structure();
void Add_K_Vector(const Vec3f& k);
void Delete_K_Vector(int n);
void Replace_K_Vector(int n, const Vec3f& k);

// One SKP line.
struct Moment_Component_Input {
  int k = 0, msym = 0;
  std::array<std::complex<float>, 3> s{};  // along the cell axes
  float phase = 0.0f;                      // cycles
  Colour colour{};
};

// One MATOM line with its SKP lines.
struct Magnetic_Atom_Input {
  std::string label, element;
  Vec3f position{};
  std::vector<Moment_Component_Input> components;
  float scale = 1.0f;
  bool hidden = false, group = false;
  bool envelope = false;
  std::optional<Colour> envelope_colour;
  bool edge = false;
  std::optional<Colour> edge_colour;  // absent: (0, 0, 0, 1)
  std::optional<float> edge_width;    // absent: the default width
};

using Complex3 = std::array<std::complex<float>, 3>;

struct Moment_Component {
  int k_index = 0, msym_set = 0;
  Complex3 s{};
  float phase = 0.0f;                 // cycles, corrected for the reduction of the position
  std::vector<Complex3> coefficients;  // per generated position
  Colour colour{};
};

// One arrow as compiled: its site (Cartesian), the moment (Cartesian, or
// along the axes without a cell), the colour, and whether it was drawn
// (|m| > 1e-4).
struct Moment_Arrow {
  int position = 0;  // the generated position, from 0
  Vec3f site{};
  Vec3f moment{};
  Colour colour{};
  bool drawn = false;
};

struct Scene_Magnetic_Atom {
  std::string label, element;
  Vec3f position{};
  std::vector<Vec3f> positions;
  std::vector<Moment_Component> components;
  bool hidden = false, group = false;
  bool envelope = false;
  Colour envelope_colour{};
  bool edge = false;
  Colour edge_colour{};
  float edge_width = 1.0f;
  float scale = 1.0f;
  unsigned list_base = 0;
  int list_count = 1;
  long serial = 0;
  // What the last compilation drew: the arrows, and per generated position
  // the 201 points of its envelope (empty without an envelope).
  std::vector<Moment_Arrow> arrows;
  std::vector<std::vector<Vec3f>> envelopes;
  long compilations = 0;
};

inline constexpr float Default_Magnetic_Edge_Width = 2.0f;

void Add_Magnetic_Atom(const Magnetic_Atom_Input& atom);
// The position a magnetic atom given at `position` is kept at (reduced into
// the cell), and the phase a component of it given with `phase` is kept with:
// grown by k times the reduction, so that the moment is the one at the given
// position (an unknown k number grows nothing).
Vec3f Kept_Magnetic_Position(const Vec3f& position);
float Kept_Component_Phase(int k_index, const Vec3f& position, float phase);
void Delete_Magnetic_Atom(int n);
void Clear_Magnetic_Atoms();
void Set_Magnetic_Atoms_Hidden(bool hidden);
void Compile_Magnetic_Master_List();
void Recompile_Magnetic_Atoms();
void Compile_Magnetic_Atom(Scene_Magnetic_Atom& atom);
void Draw_Magnetic_Atoms();
// The moment of a component at generated position p (from 0) for the phase
// angle a (radians), along the crystal axes; zero for a component whose k
// vector or MSYM set is not stored.
Vec3f Component_Moment(const Moment_Component& c, int p, float a);
// A moment along the crystal axes in Cartesian components (U m), or as it is
// without a cell.
Vec3f Cartesian_Moment(const Vec3f& m);

// ---- The structure's module data --------------------------------------------------

struct Structure_State {
  std::vector<Bond_Record> bonds;
  Display_List bond_master;
  bool bond_master_made = false;
  std::vector<long> bond_master_entries;
  std::vector<Polyhedra_Group> polyhedra;
  Display_List polyhedra_master;
  bool polyhedra_master_made = false;
  std::vector<long> polyhedra_master_entries;
  Magnetic_Store magnetic;
  std::vector<Scene_Magnetic_Atom> magnetic_atoms;
  Display_List magnetic_master;
  bool magnetic_master_made = false;
  std::vector<long> magnetic_master_entries;
  long next_serial = 1;
};
Structure_State& structure();

}  // namespace tlvr::viewer
