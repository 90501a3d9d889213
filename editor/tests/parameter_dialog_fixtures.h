// Control files of our own for the parameter-dialog tests: one pattern and
// the phases given, each with its atoms, written by hand and then rewritten
// once by the engine's writer (Editor_Test::control_file).
#pragma once

#include <string>
#include <vector>

namespace editor_test {

struct Atom_Spec {
  std::string label;
  std::string type;
  float x = 0.0f, y = 0.0f, z = 0.0f, b = 0.5f, occ = 1.0f;
  float cx = 0.0f, cy = 0.0f, cz = 0.0f, cb = 0.0f, cocc = 0.0f;  // codewords
  int nt = 0;
  std::vector<float> further;  // betas (N_t 2) or form-factor parameters, with no codes
};

// An isotropic atom, B 0.5, occupancy 1, every code fixed.
Atom_Spec atom(const std::string& label, const std::string& type, float x, float y, float z);

struct Phase_Spec {
  std::string name = "Phase";
  int jbt = 0;
  int irf = 0;
  int isy = 0;
  std::string symbol = "P 1";
  float atz = 0.0f;
  std::vector<Atom_Spec> atoms;
  std::vector<std::string> symmetry_lines;  // for Isy -1: the block after the symbol
  float cell = 5.0f;
};

// The text of a control file with one pattern and these phases; `refined`
// the count of refined parameters it states (the codewords given: the zero
// shift 21, the first background term 11, the first phase's scale 31).
std::string pcr_text(const std::vector<Phase_Spec>& phases);

// Two phases: phase 1 "Iron oxide" with atoms Fe1 (0.1, 0.2, 0.3) and O1
// (0.4, 0.5, 0.6), B 0.5, all atom codes fixed; phase 2 "Copper" with Cu.
std::vector<Phase_Spec> two_phases();

}  // namespace editor_test
