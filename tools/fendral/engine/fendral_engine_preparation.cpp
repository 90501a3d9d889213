// The preparation of a calculation: the reciprocal metric, the shortcut flags
// of the model, the rejection of non-physical uncertainty tensors and of
// impossible explicit sequences, the lateral-size profile, the intensity
// threshold of the symmetry tests and the symmetry wedge with its azimuths.
#include <cmath>  // sin, cos, sqrt, abs, atan2, asin, lround
#include <string>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"

namespace tlvr::fendral {

using detail::print_formatted;

namespace {

// Step of the lateral-size profile table.
constexpr double lateral_profile_step = 0.10571428571428572;

// Points of the symmetry tests and their largest 2 theta.
constexpr int symmetry_points = 25;

// P(x) of the lateral-size profile: Lorentzian up to 7, then a straight line
// to zero at the table's end.
double lateral_profile(double x) { return x <= 7.0 ? 1.0 / (1.0 + x * x) : (148.0 - 14.0 * x) * 0.0004; }

// Guards the lookups by layer number: a sequence entry outside the range counts as a forbidden
// pair and never indexes a table.
bool is_layer_type(const Engine_Data& e, int t) { return t >= 1 && t <= e.layer_type_count; }

// One test of the uncertainty tensor of transition i -> j: false after its
// three message lines.
bool tensor_test(double value, const char* component, const char* relative, int i, int j) {
  // Zero passes, so a transition with no uncertainty at all is accepted. A NaN fails the
  // comparison and is reported.
  if (value >= 0.0) return true;
  engine_print(std::string("ERROR: Non-physical interlayer uncertainty factor ") + component);
  print_formatted("(A,I2,A,I2)", "       for stacking from layer ", i, " to ", j);
  engine_print(std::string("       It is too large relative to ") + relative);
  return false;
}

// Step 4: every allowed transition's tensor must be positive in each of the
// three planes.
bool uncertainty_tensors_physical(const Engine_Data& e) {
  const int n = e.layer_type_count;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (!e.transition_exists(j, i)) continue;
      const double c11 = e.stacking_uncertainty_c11(j, i), c22 = e.stacking_uncertainty_c22(j, i),
                   c33 = e.stacking_uncertainty_c33(j, i), c12 = e.stacking_uncertainty_c12(j, i),
                   c23 = e.stacking_uncertainty_c23(j, i), c13 = e.stacking_uncertainty_c13(j, i);
      // Each root squared equals the product of its two metric terms, so apart from rounding the
      // first test asks for c11 * c22 >= c12 squared: 2 and 3 allow a c12 of 2 (6 - 4) but not of
      // 3 (6 - 9). The chain stops at the first failing plane, so one transition gives one
      // message.
      if (!tensor_test(e.recip_hh * e.recip_kk * c11 * c22 - e.recip_hk_root * e.recip_hk_root * c12 * c12, "C12",
                       "C11 and C22", i, j) ||
          !tensor_test(e.recip_kk * e.recip_ll * c22 * c33 - e.recip_kl_root * e.recip_kl_root * c23 * c23, "C23",
                       "C22 and C33", i, j) ||
          !tensor_test(e.recip_hh * e.recip_ll * c11 * c33 - e.recip_hl_root * e.recip_hl_root * c13 * c13, "C13",
                       "C11 and C33", i, j))
        return false;
    }
  return true;
}

// Step 9: an explicit sequence repeats one layer, or each pair of it must be
// an allowed transition. false when a forbidden pair was reported.
bool explicit_sequence_possible(Engine_Data& e, bool& ok) {
  e.explicit_all_same = false;
  if (!e.explicit_stacking || !(e.crystal_layer_count < max_sequence_length + 0.5f)) return true;
  const int count = static_cast<int>(std::lround(e.crystal_layer_count));
  if (count == 1) return true;
  auto layer = [&](int k) { return e.layer_sequence[static_cast<std::size_t>(k - 1)]; };
  bool all_same = true;
  for (int k = 2; k <= count; ++k) all_same = all_same && layer(k) == layer(1);
  // The flag does not replace the check below: the sequence 3, 3, 3 still needs the transition
  // from 3 to itself.
  e.explicit_all_same = all_same;
  e.stacking_error_reported = Layer_Table<bool>{};
  engine_print("Checking for conflicts in layer stackings . . .");
  for (int k = 1; k <= count - 1; ++k) {
    const int i = layer(k), j = layer(k + 1);
    const bool known = is_layer_type(e, i) && is_layer_type(e, j);
    if (known && e.transition_exists(j, i)) continue;
    ok = false;
    if (known && e.stacking_error_reported(j, i)) continue;
    if (known) e.stacking_error_reported(j, i) = true;
    print_formatted("(A,I2,A,I2)", "ERROR: Layer ", j, " cannot stack after layer ", i);
    return false;
  }
  return true;
}

// The azimuth of the reciprocal direction (h, k) in the hk plane.
double azimuth(const Engine_Data& e, const std::array<double, 2>& edge) {
  // Both arguments carry the same factor, the length of the h axis, which atan2 cancels. recip_hk
  // holds twice the product of the two axes, hence the halves. With recip_hh = recip_kk = recip_hk
  // = 1, the direction (0, 1) gives atan2(0.866, 0.5), 60 degrees.
  const double h = edge[0], k = edge[1];
  return std::atan2(k * std::sqrt(e.recip_hh * e.recip_kk - e.recip_hk * e.recip_hk / 4.0),
                    h * e.recip_hh + k * e.recip_hk / 2.0);
}

}  // namespace

// Needs nonzero cell edges and an angle in radians whose sine is not zero. It must run before
// Prepare_Symmetry_Tests, whose tensor tests and THRESH read these values. For a = b = 2 and gamma
// = 120 degrees, recip_hh, recip_kk and recip_hk all come to 1/3; at 90 degrees recip_hk vanishes.
void Reciprocal_Constants(Engine_Data& e) {
  const double s = std::sin(e.cell_gamma);
  e.recip_hh = 1.0 / ((e.cell_a * s) * (e.cell_a * s));
  e.recip_kk = 1.0 / ((e.cell_b * s) * (e.cell_b * s));
  e.recip_ll = 1.0 / (e.cell_c * e.cell_c);
  e.recip_hk = -2.0 * std::cos(e.cell_gamma) / (e.cell_a * e.cell_b * s * s);
  e.recip_hk_root = std::sqrt(e.recip_hh * e.recip_kk);
  e.recip_kl_root = std::sqrt(e.recip_kk * e.recip_ll);
  e.recip_hl_root = std::sqrt(e.recip_hh * e.recip_ll);
}

bool Common_Uncertainty_Test(const Engine_Data& e, const Layer_Table<double>& component, double& common_value) {
  const int n = e.layer_type_count;
  double sum = 0.0;
  int count = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (e.transition_exists(j, i)) {
        sum += std::abs(component(j, i));
        ++count;
      }
  const double mean = count > 0 ? sum / count : 0.0;
  common_value = mean;
  double deviation = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (e.transition_exists(j, i)) deviation += std::abs(component(j, i) - mean);
  // The summed, not averaged, deviation must stay within a thousandth of the mean. Values 2.000
  // and 2.001 pass (0.001 against 0.0020005), 2.00 and 2.01 do not. With no allowed transition
  // both sides are 0 and the test passes.
  return deviation <= std::abs(0.001 * mean);
}

void THRESH(Engine_Data& e, bool& ok) {
  // Has to precede Symmetry_Test_Limits, which may halve e.wavelength.
  const detail::Wavelength_Restorer restore_wavelength(e);
  Symmetry_Test_Limits(e);
  int seed = -1;
  double sum = 0.0;
  for (int point = 1; point <= e.symmetry_test_points; ++point) {
    int h = 0, k = 0;
    double l = 0.0;
    do {
      // The added 1 makes up for the truncation: with a limit of 4, a draw of 0.9 gives int(4.5) =
      // 4. l is not truncated and needs none. The loop condition is a negated <=, so a NaN from
      // the arcsine or the root also causes a new draw.
      h = static_cast<int>((e.symmetry_test_h_max + 1) * Subtractive_Random(e, seed));
      k = static_cast<int>((e.symmetry_test_k_max + 1) * Subtractive_Random(e, seed));
      l = e.symmetry_test_l_max * Subtractive_Random(e, seed);
    } while (!(2.0 * std::asin(e.wavelength / 2.0 * std::sqrt(detail::q_squared(e, h, k, l))) <=
               e.symmetry_test_max_2theta));
    sum += PNTINT(e, h, k, l, ok);
    if (!ok) {
      engine_print("ERROR in intensity calculation in THRESH");
      print_formatted("(A,I3,A,I3,A,F7.2)", "   at h,k,l = ", h, ",", k, ",", l);
      return;
    }
  }
  // One hundred-thousandth of the mean intensity: a sum of 5000 over 25 points gives 0.002.
  e.intensity_threshold = e.symmetry_test_points > 0 ? 1.0e-5 * sum / e.symmetry_test_points : 0.0;
}

Preparation_Status Prepare_Symmetry_Tests(Engine_Data& e, bool& ok) {
  const detail::Wavelength_Restorer restore_wavelength(e);
  const int n = e.layer_type_count;
  // Comes first because the later checks and averages read this table. The indices are (to, from),
  // and a probability under 1e-7 counts as forbidden.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) e.transition_exists(j, i) = e.transition_prob(j, i) >= 1.0e-7;

  if (e.statistical_stacking && !e.infinite_thickness) {
    // The argument is the layer count plus one, cut to a whole number: 50 layers pass 51.
    if (!BINPOW(e, static_cast<float>(static_cast<long>(1.0f + e.crystal_layer_count)))) {
      engine_print(" => ERROR returned by BINPOW to OPTIMZ");
      print_formatted("(A,I9)", "The argument passed was l_cnt+1 = ", std::lround(e.crystal_layer_count) + 1);
      ok = false;
      return Preparation_Status::failed;
    }
  }

  for (int t = 1; t <= n; ++t) {
    const int a = e.layer_actual_map[static_cast<std::size_t>(t - 1)];
    if (a < 1 || a > max_layer_types) continue;
    Actual_Layer& layer = e.actual_layers[static_cast<std::size_t>(a - 1)];
    if (layer.atoms.empty()) {
      layer.single_b = false;
      continue;
    }
    const double m = static_cast<double>(layer.atoms.size());
    double mean = 0.0;
    for (const Layer_Atom& atom : layer.atoms) mean += atom.biso;
    mean /= m;
    double spread = 0.0;
    for (const Layer_Atom& atom : layer.atoms) spread += std::abs(atom.biso - mean);
    // Makes the spread relative to the mean: B values 1.000 and 1.001 give about 0.0005 and count
    // as single, 1.000 and 1.004 give about 0.002 and do not. With a zero mean the plain sum is
    // kept, so all-zero values still pass.
    if (mean != 0.0) spread /= m * mean;
    layer.single_b = std::abs(spread) <= 0.001;
  }

  if (!uncertainty_tensors_physical(e)) {
    ok = false;
    return Preparation_Status::failed;
  }

  e.uncertainty_common_zero = true;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const bool none = e.stacking_uncertainty_c11(j, i) == 0.0 && e.stacking_uncertainty_c22(j, i) == 0.0 &&
                        e.stacking_uncertainty_c33(j, i) == 0.0 && e.stacking_uncertainty_c12(j, i) == 0.0 &&
                        e.stacking_uncertainty_c23(j, i) == 0.0 && e.stacking_uncertainty_c13(j, i) == 0.0;
      e.transition_no_uncertainty(j, i) = none;
      e.uncertainty_common_zero = e.uncertainty_common_zero && none;
    }
  // The chain stops at the first component that varies and leaves the later common values
  // unwritten, so they hold only when uncertainty_common is true.
  e.uncertainty_common = Common_Uncertainty_Test(e, e.stacking_uncertainty_c11, e.common_c11) &&
                         Common_Uncertainty_Test(e, e.stacking_uncertainty_c22, e.common_c22) &&
                         Common_Uncertainty_Test(e, e.stacking_uncertainty_c33, e.common_c33) &&
                         Common_Uncertainty_Test(e, e.stacking_uncertainty_c12, e.common_c12) &&
                         Common_Uncertainty_Test(e, e.stacking_uncertainty_c23, e.common_c23) &&
                         Common_Uncertainty_Test(e, e.stacking_uncertainty_c13, e.common_c13);

  e.real_intensity_form = true;
  for (int a = 1; a <= e.actual_layer_count && a <= max_layer_types; ++a)
    e.real_intensity_form =
        e.real_intensity_form && e.actual_layers[static_cast<std::size_t>(a - 1)].symmetry == centrosymmetric_layer;

  double rz_sum = 0.0;
  int allowed = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (e.transition_exists(j, i)) {
        rz_sum += e.transition_vector(j, i)[2];
        ++allowed;
      }
  e.mean_rz = allowed > 0 ? rz_sum / allowed : 0.0;
  double rz_spread = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (e.transition_exists(j, i)) rz_spread += std::abs(e.transition_vector(j, i)[2] - e.mean_rz);
  // An absolute limit on the summed deviation: 0.50000 and 0.50004 share a value, 0.5000 and
  // 0.5002 do not.
  e.common_rz = rz_spread <= 1.0e-4;

  // A forbidden pair asks for the program to finish, unlike the other checks, which return failed.
  if (!explicit_sequence_possible(e, ok)) return Preparation_Status::finish_program;
  if (!ok) return Preparation_Status::failed;

  if (e.finite_lateral_size) {
    e.lateral_profile_width = lateral_profile_step;
    auto entry = [&](int i) -> double& {
      return e.lateral_profile_table[static_cast<std::size_t>(i + lateral_profile_half_width)];
    };
    entry(0) = 1.0;
    // Mirrored, as the profile is even in x. Both branches give 0.02 at x = 7, so they join
    // without a jump between entries 66 (x = 6.98) and 67 (x = 7.08); the line reaches zero at
    // entry 100.
    for (int i = 1; i <= lateral_profile_half_width; ++i) entry(i) = entry(-i) = lateral_profile(i * lateral_profile_step);
    const double wa = e.lateral_width_a * std::sin(e.cell_gamma), wb = e.lateral_width_b;
    // Widths of 3 and 4 after the sine give 5/12; neither may be zero.
    e.lateral_origin_term = std::sqrt(1.0 / (wa * wa) + 1.0 / (wb * wb));
  }

  // THRESH reads the point count and the angle limit, so they are set before the call.
  e.symmetry_test_points = symmetry_points;
  e.max_symmetry_deviation = 0.0;
  e.symmetry_test_max_2theta = e.pi_value / 4.0;
  THRESH(e, ok);
  return ok ? Preparation_Status::done : Preparation_Status::failed;
}

Preparation_Status OPTIMZ(Engine_Data& e, std::string_view input_name, bool& ok, int name_length) {
  static_cast<void>(input_name);
  static_cast<void>(name_length);
  const Preparation_Status status = Prepare_Symmetry_Tests(e, ok);
  if (status != Preparation_Status::done) return status;
  if (e.point_group_code == 11) engine_print(" => Axial integration only selected.");
  const int code = e.point_group_code;
  e.sadp_l_symmetric = code != 1 && code != 3 && code != 5 && code != 6 && code != 11;
  Set_Symmetry_Wedge(e);
  // These two codes take the full circle and ignore the wedge edges. The others read the edges, so
  // this has to follow Set_Symmetry_Wedge; an edge (1, 0) gives an azimuth of 0.
  if (e.point_group_code == 1 || e.point_group_code == 11) {
    e.wedge_phi_min = -e.pi_value;
    e.wedge_phi_max = e.pi_value;
  } else {
    e.wedge_phi_min = azimuth(e, e.wedge_edge_1);
    e.wedge_phi_max = azimuth(e, e.wedge_edge_2);
  }
  return Preparation_Status::done;
}

}  // namespace tlvr::fendral
