// One atom of the model as the atom grids work on it: label, type, the 64
// parameters with their codewords and the integers of its line, taken from
// an atom slot of the model and put back into one.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tlvr_engine_state.h"

namespace tlvr::editor {

struct Atom_Row {
  std::string label, type;
  std::array<float, engine::Atom_Parameter_Slots> value{}, code{};
  int nt = 0, spc = 0, mag = 0, vek = 0, nki = 0;
  std::array<int, engine::Max_Further_Moment_Sets> dep{}, dvek{};
  int slot = 0;  // the model's slot it came from, 0 for a new atom
  float& v(int k) { return value[static_cast<std::size_t>(k - 1)]; }
  float& c(int k) { return code[static_cast<std::size_t>(k - 1)]; }
};

// The atom as a refusal names its row: "atom 2 (Fe1) of phase 1", or
// "atom 2 of phase 1" before its label is known.
inline std::string Atom_Row_Name(int i, std::string_view label, int phase) {
  std::string name = "atom " + std::to_string(i);
  if (!label.empty()) name += " (" + std::string(label) + ")";
  return name + " of phase " + std::to_string(phase);
}

// The atom of the slot (1 .. 830).
Atom_Row Model_Atom_Row(int slot);
// Puts the row into the slot (every field but the slot it came from).
void Store_Atom_Row(int slot, const Atom_Row& row);

}  // namespace tlvr::editor
