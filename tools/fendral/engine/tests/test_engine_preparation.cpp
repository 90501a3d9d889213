// The preparation: the reciprocal metric against the inverted direct metric,
// the classification flags, the refusals (non-physical tensors, impossible
// explicit sequences, too thick crystals), the threshold, the lateral-size
// table and the wedge azimuths, and the wavelength kept on every return.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "engine_test_models.h"
#include "fendral_engine.h"

using namespace engine_test;

namespace {

// A model with equal transition probabilities, so those leaving a layer sum to 1, and a height of
// 1.0 for each transition. Tests change single values from this uniform start and call the
// preparation again; prepare_basics runs last, when cell, atoms and transitions are in place.
std::unique_ptr<Engine_Data> stacked_model(int types, double a, double b, double gamma) {
  auto e = model(types, a, b, 6.0, gamma);
  for (int t = 1; t <= types; ++t) set_atoms(*e, t, {{"O", 0.1 * t, 0.05, 0.0, 0.7}, {"O", 0.4, 0.3, 0.2 * t, 0.7}});
  for (int i = 1; i <= types; ++i)
    for (int j = 1; j <= types; ++j) set_transition(*e, i, j, 1.0 / types, {0.1 * j, 0.0, 1.0});
  constant_scatterer(*e, 1.0);
  prepare_basics(*e);
  return e;
}

// Runs the preparation with its console text captured. The flag is set to true first because a
// refusal leaves it false and tests reuse one variable over several runs; 11 is the length of the
// file name. Without an out pointer the text is dropped.
Preparation_Status run_optimz(Engine_Data& e, bool& ok, std::string* out = nullptr) {
  Preparation_Status status = Preparation_Status::failed;
  ok = true;
  const std::string text = captured([&] { status = OPTIMZ(e, "sample.flts", ok, 11); });
  if (out) *out = text;
  return status;
}

}  // namespace

TEST(ReciprocalConstants, AgreeWithTheInvertedDirectMetric) {
  // An oblique cell with unequal axes: at 90 degrees the cross term would vanish and a wrong sign
  // or factor in it would go unnoticed.
  auto e = model(1, 2.5, 3.5, 6.0, 105);
  Reciprocal_Constants(*e);
  const double a = 2.5, b = 3.5, c = 6.0, g = e->cell_gamma;
  // Direct metric of the layer cell (alpha = beta = 90) and its inverse.
  const double g11 = a * a, g22 = b * b, g12 = a * b * std::cos(g), det = g11 * g22 - g12 * g12;
  struct Hkl {
    int h, k;
    double l;
  };
  for (const Hkl& p : {Hkl{1, 0, 0}, Hkl{0, 1, 0}, Hkl{1, 1, 0.5}, Hkl{2, -3, 1.25}}) {
    const double expected = (g22 * p.h * p.h + g11 * p.k * p.k - 2 * g12 * p.h * p.k) / det + p.l * p.l / (c * c);
    // recip_hk already contains the factor 2 of the mixed term, so it is multiplied by h * k once.
    // The index -3 also checks its sign.
    const double q2 = e->recip_hh * p.h * p.h + e->recip_kk * p.k * p.k + e->recip_hk * p.h * p.k + e->recip_ll * p.l * p.l;
    EXPECT_NEAR(q2, expected, 1e-14) << p.h << p.k << p.l;
  }
  // The roots are taken from the squared terms alone and do not involve recip_hk.
  EXPECT_DOUBLE_EQ(e->recip_hk_root, std::sqrt(e->recip_hh * e->recip_kk));
  EXPECT_DOUBLE_EQ(e->recip_kl_root, std::sqrt(e->recip_kk * e->recip_ll));
  EXPECT_DOUBLE_EQ(e->recip_hl_root, std::sqrt(e->recip_hh * e->recip_ll));
}

TEST(Preparation, NonPhysicalTensorIsRefused) {
  auto e = stacked_model(1, 3.0, 3.0, 90);
  e->stacking_uncertainty_c11(1, 1) = 1.0;
  e->stacking_uncertainty_c22(1, 1) = 1.0;
  // C12 squared is 4 while C11 * C22 is 1. Such a tensor is not positive definite, so the
  // displacement it describes would have a negative mean square in some direction.
  e->stacking_uncertainty_c12(1, 1) = 2.0;
  bool ok = true;
  std::string out;
  EXPECT_EQ(run_optimz(*e, ok, &out), Preparation_Status::failed);
  EXPECT_FALSE(ok);
  EXPECT_EQ(out,
            "ERROR: Non-physical interlayer uncertainty factor C12\n"
            "       for stacking from layer  1 to  1\n"
            "       It is too large relative to C11 and C22\n");
  // A completed preparation sets this count, 25 in the threshold test below, so 0 shows that the
  // later steps were not reached.
  EXPECT_EQ(e->symmetry_test_points, 0) << "nothing after the refusal";
}

TEST(Preparation, UncertaintyClassification) {
  auto e = stacked_model(2, 3.0, 3.0, 90);
  bool ok = true;
  ASSERT_EQ(run_optimz(*e, ok), Preparation_Status::done);
  // The model has no uncertainties yet. All zero is a special case of all equal, so both flags
  // hold.
  EXPECT_TRUE(e->uncertainty_common_zero);
  EXPECT_TRUE(e->uncertainty_common);
  EXPECT_EQ(e->common_c11, 0.0);
  EXPECT_EQ(e->common_c33, 0.0);

  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) e->stacking_uncertainty_c33(j, i) = 0.04;
  // The same model is prepared again, so the flags must be worked out afresh on each call and not
  // just set once.
  ASSERT_EQ(run_optimz(*e, ok), Preparation_Status::done);
  EXPECT_FALSE(e->uncertainty_common_zero);
  EXPECT_TRUE(e->uncertainty_common);
  EXPECT_DOUBLE_EQ(e->common_c33, 0.04);
  EXPECT_FALSE(e->transition_no_uncertainty(1, 2));

  // One deviating transition out of four is enough to lose the common value.
  e->stacking_uncertainty_c33(2, 1) = 0.05;
  ASSERT_EQ(run_optimz(*e, ok), Preparation_Status::done);
  EXPECT_FALSE(e->uncertainty_common);

  // A forbidden transition neither counts for the common value nor breaks it.
  e->stacking_uncertainty_c33(2, 1) = 0.04;
  // Existence follows from the probability: at 0 the transition drops out, and its 9.0 is not
  // compared with the 0.04 of the other three.
  e->transition_prob(2, 1) = 0.0;
  e->stacking_uncertainty_c33(2, 1) = 9.0;
  ASSERT_EQ(run_optimz(*e, ok), Preparation_Status::done);
  EXPECT_TRUE(e->uncertainty_common);
  EXPECT_FALSE(e->transition_exists(2, 1));
}

TEST(Preparation, LayerAndStackingFlags) {
  auto e = stacked_model(2, 3.0, 3.0, 90);
  // The second atom of layer 2 now differs from the first in its B value, so that layer alone
  // loses single_b.
  e->actual_layers[1].atoms[1].biso = 0.9;
  bool ok = true;
  ASSERT_EQ(run_optimz(*e, ok), Preparation_Status::done);
  EXPECT_TRUE(e->actual_layers[0].single_b);
  EXPECT_FALSE(e->actual_layers[1].single_b);
  // The real form needs centrosymmetric layers; it appears below once both layers are marked so.
  EXPECT_FALSE(e->real_intensity_form);
  EXPECT_DOUBLE_EQ(e->mean_rz, 1.0);
  EXPECT_TRUE(e->common_rz);

  e->actual_layers[0].symmetry = centrosymmetric_layer;
  e->actual_layers[1].symmetry = centrosymmetric_layer;
  e->transition_vector(2, 2)[2] = 1.2;
  ASSERT_EQ(run_optimz(*e, ok), Preparation_Status::done);
  EXPECT_TRUE(e->real_intensity_form);
  // The mean over the four transitions: (1.0 + 1.0 + 1.0 + 1.2) / 4 = 1.05. With one height
  // differing, common_rz must go.
  EXPECT_DOUBLE_EQ(e->mean_rz, 1.05);
  EXPECT_FALSE(e->common_rz);
}

TEST(Preparation, ExplicitSequences) {
  auto e = stacked_model(2, 3.0, 3.0, 90);
  e->statistical_stacking = false;
  e->explicit_stacking = true;
  // The first index is the layer on top, the second the one below it. Layer 2 may now be followed
  // by itself alone, with probability 1.
  e->transition_prob(1, 2) = 0.0;  // 1 cannot follow 2
  e->transition_prob(2, 2) = 1.0;
  // The steps 1 to 2 and 2 to 2 are allowed; the conflict is in the last one, 2 to 1, so the check
  // has to run to the end of the sequence.
  const std::array<int, 4> sequence = {1, 2, 2, 1};
  std::copy(sequence.begin(), sequence.end(), e->layer_sequence.begin());
  // Tells how many entries of the longer layer_sequence array belong to the crystal.
  e->crystal_layer_count = 4.0f;
  bool ok = true;
  std::string out;
  // An impossible sequence gives a status of its own, unlike the tensor and thickness refusals,
  // which return failed. A caller must tell the two apart.
  EXPECT_EQ(run_optimz(*e, ok, &out), Preparation_Status::finish_program);
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "Checking for conflicts in layer stackings . . .\nERROR: Layer  1 cannot stack after layer  2\n");

  auto same = stacked_model(2, 3.0, 3.0, 90);
  same->statistical_stacking = false;
  same->explicit_stacking = true;
  same->layer_sequence.fill(2);
  same->crystal_layer_count = 5.0f;
  EXPECT_EQ(run_optimz(*same, ok), Preparation_Status::done);
  EXPECT_TRUE(same->explicit_all_same);
  // With a single layer the flag is false although nothing differs, and the true from the run
  // before must be cleared.
  same->crystal_layer_count = 1.0f;
  EXPECT_EQ(run_optimz(*same, ok, &out), Preparation_Status::done);
  EXPECT_FALSE(same->explicit_all_same);
  EXPECT_EQ(out.find("Checking"), std::string::npos) << "a single layer is not checked";
}

TEST(Preparation, TooThickCrystalIsRefused) {
  auto e = stacked_model(1, 3.0, 3.0, 90);
  // The layer count matters to this refusal for a finite crystal, so the default is switched off.
  e->infinite_thickness = false;
  // A crystal of 2000 layers is prepared; one beyond the largest count the
  // stacking matrix is raised to is refused.
  e->crystal_layer_count = 2000.0f;
  bool ok = true;
  std::string out;
  EXPECT_EQ(run_optimz(*e, ok, &out), Preparation_Status::done) << out;
  // This is 2^24 - 1, which a float holds exactly, as it does the sum 16777216 that the message
  // prints. Further up, consecutive integers are no longer distinct in a float.
  e->crystal_layer_count = 16777215.0f;
  EXPECT_EQ(run_optimz(*e, ok, &out), Preparation_Status::failed);
  EXPECT_NE(out.find(" => ERROR returned by BINPOW to OPTIMZ\nThe argument passed was l_cnt+1 =  16777216\n"),
            std::string::npos)
      << out;
}

TEST(Preparation, ThresholdWedgeAndWavelength) {
  auto e = stacked_model(2, 3.0, 3.0, 90);
  e->point_group_code = 8;
  e->point_group_symbol = "4/MMM";
  bool ok = true;
  ASSERT_EQ(run_optimz(*e, ok), Preparation_Status::done);
  const double threshold = e->intensity_threshold;
  EXPECT_GT(threshold, 0.0);
  // With a = 3 the symmetry limits do halve the wavelength on the way: 0.765 / 1.5406 * 3 = 1.49
  // cuts to 1, one short of what they need. The original value must be back when the preparation
  // returns.
  EXPECT_EQ(e->wavelength, 1.5406);
  EXPECT_EQ(e->symmetry_test_points, 25);
  EXPECT_DOUBLE_EQ(e->symmetry_test_max_2theta, std::numbers::pi / 4);
  EXPECT_TRUE(e->sadp_l_symmetric);
  EXPECT_DOUBLE_EQ(e->wedge_phi_min, 0.0);
  EXPECT_DOUBLE_EQ(e->wedge_phi_max, std::numbers::pi / 4) << "the (1, 1) direction of a square net";
  // A second run on the same model would give another threshold if the first had left something
  // changed, such as the wavelength.
  ASSERT_EQ(run_optimz(*e, ok), Preparation_Status::done);
  EXPECT_EQ(e->intensity_threshold, threshold) << "the threshold is reproducible";

  struct Case {
    int code;
    bool l_symmetric;
  };
  for (const Case& c : {Case{1, false}, Case{3, false}, Case{5, false}, Case{6, false}, Case{11, false},
                        Case{2, true}, Case{4, true}, Case{10, true}}) {
    e->point_group_code = c.code;
    // Both mirrors are set before each run, so the codes are compared from the same starting
    // point.
    e->h_mirror = true;
    e->k_mirror = false;
    std::string out;
    ASSERT_EQ(run_optimz(*e, ok, &out), Preparation_Status::done);
    EXPECT_EQ(e->sadp_l_symmetric, c.l_symmetric) << c.code;
    // Compares two truth values: code 11 must print exactly this line and nothing else, while for
    // the other codes the output just has to differ from it.
    EXPECT_EQ(out == " => Axial integration only selected.\n", c.code == 11) << c.code;
    // These two codes take the full circle, from -pi to pi, instead of a reduced wedge.
    if (c.code == 1 || c.code == 11) {
      EXPECT_DOUBLE_EQ(e->wedge_phi_min, -std::numbers::pi);
      EXPECT_DOUBLE_EQ(e->wedge_phi_max, std::numbers::pi);
    }
  }

  // A threshold whose intensities fail: the wavelength the limits halved is
  // put back all the same.
  e->point_group_code = 8;
  // Each layer now follows itself with probability 0.5 and damping 2, a product of 1, and the zero
  // vectors make every phase factor 1. This is the state in which the intensity calculation fails.
  for (int t = 1; t <= 2; ++t)
    for (int u = 1; u <= 2; ++u) e->transition_damping(u, t) = 1.0 / 0.5;
  // Clears the transitions between different layers, which the loop below does not set.
  e->transition_prob = {};
  for (int t = 1; t <= 2; ++t) set_transition(*e, t, t, 0.5, {0, 0, 0});
  std::string out;
  EXPECT_EQ(run_optimz(*e, ok, &out), Preparation_Status::failed);
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find("ERROR in intensity calculation in THRESH\n   at h,k,l = "), std::string::npos) << out;
  EXPECT_EQ(e->wavelength, 1.5406);
  // The failed run left the flag false. It is raised again so that the false checked below must
  // come from THRESH itself.
  ok = true;
  captured([&] { THRESH(*e, ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(e->wavelength, 1.5406);
}

TEST(Preparation, LateralSizeProfile) {
  // At 120 degrees the width across the a direction is 200 * sin(120) = 173.2, so a missing sine
  // would show in the origin term.
  auto e = stacked_model(1, 3.0, 3.0, 120);
  e->finite_lateral_size = true;
  e->lateral_width_a = 200.0;
  e->lateral_width_b = 100.0;
  bool ok = true;
  ASSERT_EQ(run_optimz(*e, ok), Preparation_Status::done);
  // The table runs from n = -100 to 100 and is stored from index 0, hence the shift by 100.
  auto entry = [&](int n) { return e->lateral_profile_table[static_cast<std::size_t>(n + 100)]; };
  // The straight tail 148 - 14 x reaches zero at x = 148 / 14 = 10.571, and a hundred steps cover
  // that distance.
  const double step = 0.10571428571428572;
  EXPECT_EQ(e->lateral_profile_width, step);
  EXPECT_EQ(entry(0), 1.0);
  // The core is the Lorentzian 1 / (1 + x * x); here x = 1.057 gives about 0.47.
  EXPECT_DOUBLE_EQ(entry(10), 1.0 / (1.0 + std::pow(10 * step, 2)));
  EXPECT_EQ(entry(-10), entry(10));
  EXPECT_NEAR(entry(66), 1.0 / (1.0 + std::pow(66 * step, 2)), 1e-15);  // x just below 7
  // 66 steps reach x = 6.98 and 67 steps 7.08, so these two entries lie on either side of the
  // change from curve to straight line. Both forms give 0.02 at x = 7.
  EXPECT_NEAR(entry(67), (148.0 - 14.0 * 67 * step) * 0.0004, 1e-15);
  EXPECT_NEAR(1.0 / (1.0 + 49.0), (148.0 - 14.0 * 7.0) * 0.0004, 1e-15) << "continuous at 7";
  EXPECT_NEAR(entry(100), 0.0, 1e-15);
  // The two widths add as squares of their reciprocals; 1e-4 is 1 / 100^2 from the b width. That
  // makes sqrt(3.33e-5 + 1e-4) = 0.01155.
  EXPECT_NEAR(e->lateral_origin_term, std::sqrt(1.0 / std::pow(200.0 * std::sin(e->cell_gamma), 2) + 1e-4), 1e-15);
}
