// Stand-ins of the viewer's bonds, coordination polyhedra and magnetic
// structure until their own units are built: each operation records the call
// with the arguments it is given, the clearing operations empty the records,
// and the drawing operations draw nothing. Tests read the records; the bond
// dialog's name list reads the bond specifications from them.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_viewer_scene.h"

namespace tlvr::viewer {

struct Bond_Spec_Call {
  bool conn = false;  // CONN (element symbols) or BOND (atom labels)
  std::string name1, name2;
  float dmin = 0.0f, dmax = 0.0f, radius = 1.0f;
  bool hidden = false;
  std::optional<Colour> colour;
};

struct Polyhedra_Group_Call {
  std::string label;
  bool hidden = false;
  std::optional<Colour> colour;
  bool edge = false;
  std::array<float, 3> edge_colour{};
  float edge_width = 1.0f;
};

struct Magnetic_Structure_Call {
  std::string lattice;
  std::vector<Vec3f> k_vectors;
  std::vector<std::string> symm_texts;               // nsym
  std::vector<std::vector<std::string>> msym_texts;  // nsym by nset
  int nk = 0, nsym = 0, nset = 0;
};

struct Moment_Component_Call {
  int k = 0, msym = 0;
  std::array<std::complex<float>, 3> s{};  // along the cell axes
  float phase = 0.0f;                      // cycles
  Colour colour{};
};

struct Magnetic_Atom_Call {
  std::string label, element;
  Vec3f position{};
  std::vector<Moment_Component_Call> components;
  float scale = 1.0f;
  bool hidden = false, group = false;
  bool envelope = false;
  std::optional<Colour> envelope_colour;
  bool edge = false;
  Colour edge_colour{};
  std::optional<float> edge_width;  // absent: the magnetic atoms' default width
};

struct Stand_In_Records {
  std::vector<Bond_Spec_Call> bonds;
  std::vector<Polyhedra_Group_Call> polyhedra;
  std::vector<Magnetic_Structure_Call> magnetic_structures;
  std::vector<Magnetic_Atom_Call> magnetic_atoms;
  bool magnetic_atoms_hidden = false;
  int bond_clears = 0, polyhedra_clears = 0, magnetic_structure_clears = 0, magnetic_atom_clears = 0;
};
Stand_In_Records& stand_ins();

inline constexpr float Default_Magnetic_Edge_Width = 2.0f;

void Add_Bond(std::string_view label1, std::string_view label2, float dmin, float dmax, float radius, bool hidden,
              const std::optional<Colour>& colour = std::nullopt);
void Add_Conn(std::string_view element1, std::string_view element2, float dmin, float dmax, float radius, bool hidden,
              const std::optional<Colour>& colour = std::nullopt);
void Clear_Bonds();
void Draw_Bonds();
void Add_Polyhedra_Group(std::string_view label, bool hidden, const std::optional<Colour>& colour, bool edge,
                         const std::array<float, 3>& edge_colour, float edge_width);
void Clear_Polyhedra_Groups();
void Draw_Polyhedra();
void Set_Magnetic_Structure(const Magnetic_Structure_Call& structure);
void Clear_Magnetic_Structure();
void Add_Magnetic_Atom(const Magnetic_Atom_Call& atom);
void Clear_Magnetic_Atoms();
void Draw_Magnetic_Atoms();
void Set_Magnetic_Atoms_Hidden(bool hidden);

// The names the bond dialog offers: "name1--name2" per specification (names
// trimmed), then "-New bond-", each 22 characters.
std::vector<std::string> Bond_Name_List();

}  // namespace tlvr::viewer
