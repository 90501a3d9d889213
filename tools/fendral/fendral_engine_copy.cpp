// The copy of the stacking model into the engine's working state.
#include <algorithm>

#include "fendral.h"

namespace fendral {

// Overwrites the fields of the global Engine named below and leaves its other fields as they were.
// The engine holds copies, so a later change of the model reaches it only through another call.
void Load_Model_Into_Engine(const Stacking_Model& m) {
  tlvr::fendral::Engine_Data& e = Engine;
  // The clamped count bounds the loops over layer types and transitions, so a wrong count in the
  // model cannot index beyond the tables.
  const int n = std::clamp(m.num_layer_types, 0, max_layer_types);
  e.radiation_type = m.radiation;
  e.wavelength = m.lambda1;
  e.wavelength_2 = m.lambda2;
  e.wavelength_ratio = m.ratio;
  e.broadening_type = m.profile_type;
  e.cell_a = m.cell_a;
  e.cell_b = m.cell_b;
  e.cell_c = m.cell_c;
  e.cell_gamma = m.cell_gamma;
  // The symbol is cut and then padded to exactly 12 characters: "-1" becomes those two characters
  // and ten blanks.
  std::string symbol = m.symm_text.substr(0, 12);
  symbol.resize(12, ' ');
  e.point_group_symbol = symbol;
  for (int d = 1; d <= max_layer_types; ++d) {
    tlvr::fendral::Actual_Layer& target = tlvr::at1(e.actual_layers, d);
    const Distinct_Layer& source = m.layer(d);
    target.symmetry = source.symmetry;
    // Beyond the n layer types only the symmetry is copied; the atoms and z limits of those slots
    // keep their earlier content. There are never more distinct layers than layer types, so n
    // covers them all.
    if (d > n) continue;
    // Without this a second load would append the atoms to those of the first.
    target.atoms.clear();
    for (const Flts_Atom& a : source.atoms) {
      tlvr::fendral::Layer_Atom atom;
      atom.type_name = a.name;
      atom.number = a.number;
      for (std::size_t c = 0; c < 3; ++c) atom.position[c] = a.pos[c];
      atom.biso = a.biso;
      atom.occupancy = a.occ;
      target.atoms.push_back(atom);
    }
    target.z_top = source.high_z;
    target.z_bottom = source.low_z;
  }
  e.explicit_stacking = m.explicit_stacking;
  // The recursion averages over the statistics only when no explicit sequence is given.
  e.statistical_stacking = m.recursive_stacking && !m.explicit_stacking;
  e.finite_lateral_size = m.finite_width;
  e.infinite_thickness = m.infinite_thickness;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const Flts_Transition& t = m.transition(i, j);
      // The model is indexed from, to and the engine to, from, so every table in this loop is
      // filled with the indices swapped.
      e.transition_prob(j, i) = t.alpha;
      e.transition_vector(j, i) = {t.t[0], t.t[1], t.t[2]};
      e.stacking_uncertainty_c11(j, i) = t.fw[0];  // FW_11: a a
      e.stacking_uncertainty_c22(j, i) = t.fw[1];  // FW_22: b b
      e.stacking_uncertainty_c33(j, i) = t.fw[2];  // FW_33: c c
      e.stacking_uncertainty_c12(j, i) = t.fw[3];  // FW_12: a b
      e.stacking_uncertainty_c13(j, i) = t.fw[4];  // FW_31: a c
      e.stacking_uncertainty_c23(j, i) = t.fw[5];  // FW_23: b c
    }
  e.pv_x = m.x;
  e.pv_dg = m.Dg;
  e.pv_dl = m.Dl;
  e.trim_origin = m.trim;
  e.actual_layer_count = m.num_distinct_layers;
  e.lateral_width_a = m.diameter_a;
  e.lateral_width_b = m.diameter_b;
  e.pv_u = m.u;
  e.pv_v = m.v;
  e.pv_w = m.w;
  e.pv_gamma = 0.0f;
  e.crystal_layer_count = m.num_layers;
  // The whole sequence is copied, not only the layers in use, so the engine's array has to be at
  // least as long as the model's.
  std::copy(m.explicit_sequence.begin(), m.explicit_sequence.end(), e.layer_sequence.begin());
  // The map counts layer types from 1 while the model's vector starts at 0, hence the conversion
  // on one side only.
  for (int t = 1; t <= n; ++t) tlvr::at1(e.layer_actual_map, t) = m.layer_equiv[tlvr::zero_based(t)];
  e.point_group_code = m.symm_code;
  e.symmetry_tolerance = m.symm_tolerance;
  e.layer_type_count = n;
  for (int k = 1; k <= std::clamp(m.n_refined_slots, 0, max_refined_slots); ++k)
    tlvr::at1(e.refined_multipliers, k) = tlvr::at1(m.refined_multiplier, k);
  // The settings of the calculation the engine reads.
  e.replace_files = m.replace_files;
  e.two_theta_min = m.engine_th2_min;
  e.two_theta_max = m.engine_th2_max;
  e.theta_step = m.engine_theta_step;
  e.sadp_plane = m.i_plane;
  e.sadp_l_upper = m.l_upper;
  e.sadp_log_scale = m.loglin;
  e.sadp_brightness = m.brightness;
}

}  // namespace fendral
