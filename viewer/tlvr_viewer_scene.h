// The structure viewer's scene: one crystal with its cell, space group and
// box, its atoms, the view and display settings and the change flags, held
// as module data (one scene at a time). Each piece is built and drawn by the
// unit that owns it: cell, axes, box and group in tlvr_viewer_cell.cpp, the
// positions of an atom in tlvr_viewer_positions.cpp, the atom list in
// tlvr_viewer_atoms.cpp, the element defaults in tlvr_viewer_elements.cpp.
// The bonds, polyhedra and magnetic structure are kept by the units of
// tlvr_viewer_structure.h. Pieces refer to each other by text and number,
// never by pointer. Records in lists are addressed by their position in list
// order from 1; an operation on a position beyond the list does nothing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystal_metrics.h"             // Cell_Type
#include "tlvr_crystallographic_symmetry.h"  // Group_Symmetry_Type
#include "tlvr_math_3d.h"                    // Vec3f, Mat3f

namespace tlvr::viewer {

using math_3d::Mat3f;
using math_3d::Vec3f;

// A colour: red, green, blue, alpha, each from 0 to 1.
using Colour = std::array<float, 4>;

inline constexpr Colour Default_Atom_Colour = {0.50f, 0.50f, 0.50f, 1.00f};
inline constexpr float Default_Atom_Radius = 1.00f;
inline constexpr std::size_t label_width = 10;
inline constexpr std::size_t element_width = 2;

// An OpenGL display list of an object: 0 while none has been made (no GL
// context, or not built yet). The lists die with their context: after a new
// context the program rebuilds them all (Rebuild_Display_Lists).
struct Display_List {
  unsigned id = 0;
};

// ---- Cell, axes, box, group ------------------------------------------------

struct Scene_Cell {
  float a = 0.0f, b = 0.0f, c = 0.0f;
  float alpha = 0.0f, beta = 0.0f, gamma = 0.0f;
  float volume = 0.0f;
  Mat3f orthogonal{};  // M: Cartesian = M fractional; by rows (m[i][j] row i, column j)
  Mat3f unit_axes{};   // U: M with its columns divided by a, b, c
  Colour colour = {0.5f, 0.5f, 0.5f, 1.0f};
  float line_width = 1.45f;
  bool hidden = false;
  bool multiple = false;
  Display_List frame;
  // The twelve frame edges (corner pairs, Cartesian) in the order they are compiled.
  std::vector<std::array<Vec3f, 2>> frame_edges;
};

struct Axis_Glyph {
  Vec3f tip{};        // v = U (L e_i), the arrow's tip relative to the axes' origin
  Vec3f spherical{};  // (r, phi, theta) of v
};

struct Scene_Axes {
  Vec3f origin = {-0.3f, -0.3f, -0.3f};  // fractional
  float length = 2.0f;                   // angstrom
  bool hidden = false;
  Display_List list;
  std::array<Axis_Glyph, 3> axes;  // a, b, c as compiled
};

// xmin, xmax, ymin, ymax, zmin, zmax, fractional.
using Box_Limits = std::array<float, 6>;
inline constexpr Box_Limits Default_Box_Limits = {-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f};

// ---- Atoms -----------------------------------------------------------------

struct Scene_Atom {
  std::string label = std::string(label_width, ' ');      // blank-padded to 10
  std::string element = std::string(element_width, ' ');  // blank-padded to 2
  float radius = 1.0f;
  float spare = 0.5f;
  Colour colour = Default_Atom_Colour;
  Vec3f position{};  // fractional, as stored by the position generator
  int multiplicity = 0;
  bool default_colour = true;
  std::vector<Vec3f> positions;  // the generated positions, the first the atom's own
  bool hidden = false;
  Display_List list;
  long serial = 0;  // tells the atom apart in the master list's entries
  // What the last compilation put into the list: the Cartesian centre of
  // every sphere, and how often the list was compiled.
  std::vector<Vec3f> spheres;
  long compilations = 0;
};

// ---- The whole scene -----------------------------------------------------------

struct Scene_Model {
  std::optional<Scene_Cell> cell;
  std::optional<Scene_Axes> axes;
  std::optional<crystal_metrics::Cell_Type> library_cell;
  std::optional<crystallographic_symmetry::Group_Symmetry_Type> group;
  // The generators the group was made from (GENR lines), none when it was
  // set from a symbol or a listing of all its operators.
  std::vector<std::string> group_generators;
  std::optional<Box_Limits> box;
  Vec3f box_centre{};      // Cartesian centre of the box
  double scene_size = 0.0;  // the largest Cartesian extent of the box

  std::vector<Scene_Atom> atoms;
  Display_List atom_master;
  // The atoms the master list calls, by serial, in order: an atom deleted
  // since the list was compiled is called no more (its list is gone).
  std::vector<long> atom_master_entries;
  long next_atom_serial = 1;

  // Display settings.
  float arrow_offset = -0.5f;
  float max_conn_distance = 1.9f;
  bool fit_box_to_atoms = false;

  // Change flags: raised when the group, box or cell is set, lowered by the redraw.
  bool group_changed = false;
  bool box_changed = false;
  bool cell_changed = false;

  // Save status: raised with its message (80 characters at most) by a save
  // that was refused or failed, lowered and cleared by a good one.
  bool save_error = false;
  std::string save_status;
};

// The scene of the program.
Scene_Model& scene();
// Everything of the viewer back to its state at program start: the scene,
// the view, the glyph settings and the bonds, polyhedra and magnetic structure (tests, and the start).
void Reset_Viewer_State();

// ---- Element colours and radii -------------------------------------------------

// The colour and the drawing radius of an element symbol of exactly two
// characters, by exact, case-sensitive comparison: "Fe" and "FE" match iron,
// "H " hydrogen; anything else the grey default and 1.00.
Colour Default_Element_Colour(std::string_view symbol);
float Default_Element_Radius(std::string_view symbol);
struct Element_Default {
  std::string_view symbol;
  std::array<float, 3> rgb;
  float radius;
};
// The 86 rows, hydrogen to radon.
extern const std::array<Element_Default, 86> Element_Defaults;

// ---- Vectors -------------------------------------------------------------------------

// (r, phi, theta): length, azimuth atan2(y, x) and elevation 90 - acos(z / r),
// in degrees (57.29578 per radian); (0, 0, 90) for the zero vector.
Vec3f Vector_To_Spherical(const Vec3f& v);
Vec3f Unit_Vector(const Vec3f& v);
float Vector_Norm(const Vec3f& v);
float Dot_Product(const Vec3f& u, const Vec3f& v);

// ---- Cell, axes, box, group ----------------------------------------------------

void Set_Cell(const Vec3f& lengths, const Vec3f& angles);
void Set_Box_Limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
void Default_Box();
Vec3f Frac_To_Cart(const Vec3f& p);
bool Inside_Box(const Vec3f& p);
// With generators and their count, mode "FIX" when `fix`, else "GEN".
void Set_Space_Group(std::string_view symbol);
void Set_Space_Group(std::string_view symbol, const std::vector<std::string>& generators, int count, bool fix = false);
// The group that Set_Space_Group sets, for the writer to see what a line of
// the file gives back: from a symbol, or from generators (all operators
// with `fix`); P 1 when they give none.
crystallographic_symmetry::Group_Symmetry_Type Space_Group_Of(std::string_view symbol);
crystallographic_symmetry::Group_Symmetry_Type Space_Group_Of(std::string_view symbol,
                                                              const std::vector<std::string>& generators, int count,
                                                              bool fix = false);
void Default_Space_Group();
// The unit-cell translations (i, j, k) at which the frame is drawn: every cell
// of the box when it is multiple, else the origin alone.
std::vector<std::array<int, 3>> Cell_Translations();
// Truncation toward zero of a box limit, kept within +-1e6 so that no
// conversion overflows on extreme limits.
int Truncated(float x);
void Draw_Cell();
void Draw_Axes();
// Recompiles the cell frame and the axes lists (a new context).
void Compile_Cell_Lists();

// ---- Atom positions ----------------------------------------------------------------

void Set_Atom_Positions(std::string_view label, std::string_view element, const Vec3f& position, float spare,
                        float radius, const Colour& colour, const crystallographic_symmetry::Group_Symmetry_Type& group,
                        Scene_Atom& atom);
void Regenerate_Atom_Positions(Scene_Atom& atom, const crystallographic_symmetry::Group_Symmetry_Type& group);
// The position an atom given at `position` is kept at: reduced into the cell,
// or as given when the box is fitted to the atoms.
Vec3f Kept_Atom_Position(const Vec3f& position);

// ---- Atoms ---------------------------------------------------------------------------

void Add_Atom(std::string_view label, std::string_view element, const Vec3f& position, float spare, float radius,
              bool hidden, const std::optional<Colour>& colour = std::nullopt);
void Delete_Atom(int n);
void Clear_Atoms();
void Compile_Atom(Scene_Atom& atom);
void Compile_Atom_Master_List();
void Recompile_Atoms();
void Draw_Atoms();
void Set_Atoms_Hidden(bool hidden);
void Set_Hydrogens_Hidden(bool hidden);
// Copies of the atoms whose label (trailing blanks ignored) or element matches, in list order.
std::vector<Scene_Atom> Find_Atoms_By_Label(std::string_view name);
std::vector<Scene_Atom> Find_Atoms_By_Element(std::string_view element);
// Entry i: the element and the label, trimmed, one blank between, padded to
// 13; then "-New atom-".
std::vector<std::string> Atom_Name_List();

struct Atom_Fields {
  std::string label = text_default_label();
  std::string element = "??";
  Vec3f position{};
  float spare = 0.0f;
  float radius = 1.0f;
  bool hidden = false;
  Colour colour = {0.0f, 0.0f, 0.0f, 0.0f};
  int multiplicity = 0;
  bool default_colour = true;
  static std::string text_default_label() { return "???" + std::string(label_width - 3, ' '); }
};
Atom_Fields Get_Atom(int n);

// What Modify_Atom is given; absent fields stay as they are.
struct Atom_Change {
  std::optional<std::string> label, element;
  std::optional<Vec3f> position;
  std::optional<float> spare, radius;
  std::optional<bool> hidden;
  std::optional<Colour> colour;
  bool default_colour = false;  // take the colour from the element table
};
void Modify_Atom(int n, const Atom_Change& change);

}  // namespace tlvr::viewer
