// Small stacking models for the engine's tests, filled the way the program's
// model copy fills the engine data, and the capture of the engine's output.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "fendral_engine.h"
#include "tlvr_fortran_io.h"

namespace engine_test {

using namespace tlvr::fendral;

struct Atom_Spec {
  std::string name = "O";
  double x = 0.0, y = 0.0, z = 0.0;
  double biso = 0.0;
  double occupancy = 1.0;
  int number = 1;
};

// A model of `types` layer types, each defined by its own actual layer, on
// the cell a, b, c, gamma (degrees); X-rays of 1.5406 Angstrom, infinitely
// thick, statistical stacking, no transitions yet.
inline std::unique_ptr<Engine_Data> model(int types, double a, double b, double c, double gamma_degrees) {
  auto e = std::make_unique<Engine_Data>();
  e->layer_type_count = types;
  e->actual_layer_count = types;
  for (int t = 1; t <= types; ++t) e->layer_actual_map[static_cast<std::size_t>(t - 1)] = t;
  e->cell_a = a;
  e->cell_b = b;
  e->cell_c = c;
  e->cell_gamma = gamma_degrees * std::numbers::pi / 180.0;
  e->radiation_type = radiation_xray;
  e->wavelength = 1.5406;
  e->statistical_stacking = true;
  e->infinite_thickness = true;
  return e;
}

// Puts the atoms into actual layer `layer` with its z range, as the model
// copy does.
inline void set_atoms(Engine_Data& e, int layer, const std::vector<Atom_Spec>& atoms, int symmetry = 0) {
  Actual_Layer& l = e.actual_layers[static_cast<std::size_t>(layer - 1)];
  l.symmetry = symmetry;
  l.atoms.clear();
  for (const Atom_Spec& s : atoms) {
    Layer_Atom a;
    a.type_name = s.name;
    a.number = s.number;
    a.position = {s.x, s.y, s.z};
    a.biso = s.biso;
    a.occupancy = s.occupancy;
    l.atoms.push_back(a);
  }
  if (!atoms.empty()) {
    l.z_top = l.z_bottom = atoms.front().z;
    for (const Atom_Spec& s : atoms) {
      l.z_top = std::max(l.z_top, s.z);
      l.z_bottom = std::min(l.z_bottom, s.z);
    }
  }
}

// Transition from layer i to layer j.
inline void set_transition(Engine_Data& e, int i, int j, double probability, std::array<double, 3> vector) {
  e.transition_prob(j, i) = probability;
  e.transition_vector(j, i) = vector;
}

// One species that scatters with the constant f for X-rays (the constant
// term alone) and neutrons, given to every atom.
inline void constant_scatterer(Engine_Data& e, double f) {
  e.species_count = 1;
  e.species[0].name = "O   ";
  e.species[0].xray_coefficients = {0, 0, 0, 0, 0, 0, 0, 0, f};
  e.species[0].neutron_length = f;
  e.species[0].z = 8;
  for (Actual_Layer& l : e.actual_layers)
    for (Layer_Atom& a : l.atoms) a.species = 1;
}

// An ordered crystal on the cell a, b, c, gamma: one layer of one atom at the
// origin with B = 0 and f = 1, each layer right above the last; not prepared.
inline std::unique_ptr<Engine_Data> ordered_model(double a, double b, double c, double gamma_degrees) {
  auto e = model(1, a, b, c, gamma_degrees);
  set_atoms(*e, 1, {{"O", 0, 0, 0, 0.0}});
  set_transition(*e, 1, 1, 1.0, {0, 0, 1});
  constant_scatterer(*e, 1.0);
  return e;
}

// The ordered crystal of one atom scattering with f (neutrons of length f,
// or X-rays of constant f) stacked as an explicit sequence of one layer:
// the intensity is f^2 whatever l. Not prepared.
inline std::unique_ptr<Engine_Data> flat_model(double a, double c, double f, int radiation = radiation_neutron) {
  auto e = ordered_model(a, a, c, 90);
  constant_scatterer(*e, f);
  e->radiation_type = radiation;
  e->statistical_stacking = false;
  e->explicit_stacking = true;
  e->infinite_thickness = false;
  e->crystal_layer_count = 1.0f;
  e->layer_sequence[0] = 1;
  return e;
}

// Two layer types with different atoms and vectors on a hexagonal cell,
// every transition allowed; not prepared.
inline std::unique_ptr<Engine_Data> two_layer_hexagonal_model() {
  auto e = model(2, 2.5, 2.5, 6.0, 120);
  set_atoms(*e, 1, {{"O", 0, 0, 0, 0.5}, {"O", 1.0 / 3, 2.0 / 3, 0.2, 0.8, 0.7}});
  set_atoms(*e, 2, {{"O", 2.0 / 3, 1.0 / 3, 0.1, 0.6}, {"O", 0.1, 0.3, -0.15, 0.6}});
  set_transition(*e, 1, 1, 0.6, {0, 0, 1});
  set_transition(*e, 1, 2, 0.4, {1.0 / 3, 2.0 / 3, 1});
  set_transition(*e, 2, 1, 0.3, {2.0 / 3, 1.0 / 3, 1});
  set_transition(*e, 2, 2, 0.7, {0.1, 0.0, 1.05});
  constant_scatterer(*e, 1.0);
  return e;
}

// The engine's output (unit 6) while f runs.
inline std::string captured(const std::function<void()>& f) {
  tlvr::fortran_io::Unit_Redirect out(tlvr::fortran_io::stdout_unit);
  f();
  return out.output();
}

// What the program does before its calculations: metric, damping, 2 pi
// positions and existence probabilities (its messages are not looked at).
inline void prepare_basics(Engine_Data& e) {
  Reciprocal_Constants(e);
  Init_Transition_Damping(e);
  Scale_Positions_By_Two_Pi(e);
  captured([&] { GET_G(e); });
}

// The classification and the symmetry-test constants of the preparation
// (its messages are not looked at).
inline Preparation_Status prepared(Engine_Data& e) {
  bool ok = true;
  Preparation_Status status = Preparation_Status::failed;
  captured([&] { status = Prepare_Symmetry_Tests(e, ok); });
  return status;
}

// The whole preparation of a calculation, as the program runs it once the
// model is read: the basics, then OPTIMZ with its wedge (messages not looked
// at).
inline Preparation_Status ready_for_calculation(Engine_Data& e) {
  prepare_basics(e);
  bool ok = true;
  Preparation_Status status = Preparation_Status::failed;
  captured([&] { status = OPTIMZ(e, "model.flts", ok, 10); });
  return status;
}

// The engine's output (unit 6) while f runs with `answers` as the text of
// the engine's input unit.
inline std::string answered(const Engine_Data& e, const std::string& answers, const std::function<void()>& f) {
  tlvr::fortran_io::Unit_Redirect in(e.input_unit, answers);
  return captured(f);
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace engine_test
