// The cell calculators of the tools menu: the volume of a unit cell typed in
// a dialog, and the molecular weight of a formula given kind by kind in a
// question-and-answer window. Neither writes a file.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// ---- cell volume

// "Enter unit cell parameters:": the six values of the program's cell,
// edited in place. True when all six were read (each at least 1.0E-6); a
// cancel, a blank field or a bad value gives false, the values read before
// it staying in the cell. An accepted cell becomes the reflection list's.
bool get_unit_cell_parameters();
// The program's cell volume from its cell, through the library's cell
// record. False (volume unchanged) when the angles form no cell.
bool volume_calculation();
// The text of the volume box for the program's cell and volume.
std::string volume_box_text();
// The cell-volume command: the dialog, then the box with the volume.
void uc_volume();

// ---- atomic table

inline constexpr int atom_table_slots = 201;
// Slots 1-103 the elements by atomic number, 104-200 empty, 201 deuterium.
struct Atomic_Table {
  std::array<std::string, atom_table_slots> symbols;  // 2 characters, "Fe", "H "
  std::array<float, atom_table_slots> weights{};      // g/mol
};
// The program's table of atomic weights.
const Atomic_Table& definition_data();
// The slot (1 to 201) whose symbol equals the label, trailing blanks ignored;
// 0 when none does.
int atom_slot(std::string_view label);
// A label as the table writes symbols: the first item of the answer, cut to
// 4 characters, first letter capital and a second small.
std::string atom_label(std::string_view answer);

// ---- molecular weight

// One kind of atom of the molecule.
struct Atom_Kind {
  std::string label;
  int slot = 0;
  float count = 0.0f;
  float atomic_percent = 0.0f;
  float weight_percent = 0.0f;
};
struct Molecule {
  std::vector<Atom_Kind> kinds;
  std::string formula;
  double weight = 0.0;
  double atoms = 0.0;
};
// The formula's part of one kind: its symbol, then the whole part of its
// count in 1, 2 or 3 digits (nothing from 1000 on).
std::string formula_part(const std::string& symbol, float count);
// The weight, the total of atoms and each kind's percentages.
void molecule_totals(Molecule& molecule);
// The lines of the results: the table of kinds, the formula and the weight.
std::vector<std::string> molecule_report(const Molecule& molecule);

// The questions and answers of the molecular-weight command: `write` shows a
// line, `read` gets the user's answer (nothing when the window is gone).
// Returns the molecule when it was computed.
std::optional<Molecule> molecular_weight_dialogue(const std::function<void(const std::string&)>& write,
                                                  const std::function<std::optional<std::string>()>& read);
// The answer to a question of a question-and-answer window: typed in a
// one-line box titled `title` over the window, the question as its prompt.
// Nothing when the box is cancelled or the window is gone.
std::optional<std::string> typed_line(int window, const std::string& title, const std::string& question);

// The molecular-weight command in its window "Molecular weight calculation:".
void molecular_weight();

}  // namespace vantor
