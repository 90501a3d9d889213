// The recording stand-ins of the bonds, polyhedra and magnetic structure.
#include "tlvr_viewer_stand_ins.h"

#include "tlvr_fixed_text.h"

namespace tlvr::viewer {

// Each operation here goes through this one record object, created on the first call and handed
// out by reference, so callers can read or change it directly. Adding appends in call order, and
// clearing empties a list but leaves its counter rising. Reset_Viewer_State does not touch these
// records, so lists and counts outlive it.
Stand_In_Records& stand_ins() {
  static Stand_In_Records records;
  return records;
}

void Add_Bond(std::string_view label1, std::string_view label2, float dmin, float dmax, float radius, bool hidden,
              const std::optional<Colour>& colour) {
  // The values are matched to Bond_Spec_Call by position; swapping dmin, dmax and radius there
  // would still compile.
  stand_ins().bonds.push_back({false, text::cut_to(label1, label_width), text::cut_to(label2, label_width), dmin, dmax,
                               radius, hidden, colour});
}

// Shares the bonds list with Add_Bond, so one Clear_Bonds empties both kinds.
void Add_Conn(std::string_view element1, std::string_view element2, float dmin, float dmax, float radius, bool hidden,
              const std::optional<Colour>& colour) {
  stand_ins().bonds.push_back({true, text::cut_to(element1, element_width), text::cut_to(element2, element_width),
                               dmin, dmax, radius, hidden, colour});
}

void Clear_Bonds() {
  stand_ins().bonds.clear();
  // Counts calls, even when the list was already empty.
  ++stand_ins().bond_clears;
}

void Draw_Bonds() {}

void Add_Polyhedra_Group(std::string_view label, bool hidden, const std::optional<Colour>& colour, bool edge,
                         const std::array<float, 3>& edge_colour, float edge_width) {
  stand_ins().polyhedra.push_back({text::cut_to(label, label_width), hidden, colour, edge, edge_colour, edge_width});
}

void Clear_Polyhedra_Groups() {
  stand_ins().polyhedra.clear();
  ++stand_ins().polyhedra_clears;
}

void Draw_Polyhedra() {}

// Appends instead of replacing, so the latest structure is the last entry.
void Set_Magnetic_Structure(const Magnetic_Structure_Call& structure) {
  stand_ins().magnetic_structures.push_back(structure);
}

void Clear_Magnetic_Structure() {
  stand_ins().magnetic_structures.clear();
  ++stand_ins().magnetic_structure_clears;
}

void Add_Magnetic_Atom(const Magnetic_Atom_Call& atom) { stand_ins().magnetic_atoms.push_back(atom); }

void Clear_Magnetic_Atoms() {
  stand_ins().magnetic_atoms.clear();
  ++stand_ins().magnetic_atom_clears;
}

void Draw_Magnetic_Atoms() {}

// Sets one overall flag; the atoms' own hidden values stay, and Clear_Magnetic_Atoms does not
// reset it.
void Set_Magnetic_Atoms_Hidden(bool hidden) { stand_ins().magnetic_atoms_hidden = hidden; }

std::vector<std::string> Bond_Name_List() {
  // Two names of 10 characters and "--" fill exactly 22.
  constexpr std::size_t width = 22;
  std::vector<std::string> names;
  for (const Bond_Spec_Call& b : stand_ins().bonds)
    names.push_back(text::pad_to(std::string(text::trimmed(b.name1)) + "--" + std::string(text::trimmed(b.name2)), width));
  // Comes last, so entry i matches bonds[i] and an empty list still gives one entry.
  names.push_back(text::pad_to("-New bond-", width));
  return names;
}

}  // namespace tlvr::viewer
