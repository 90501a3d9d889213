// The microstructure terms of a reflection: every derivative against a
// central difference over a table of models, the Laue-class forms at the
// equivalents of a reflection, the cell-variance models against a numerical
// propagation of the sigmas, and the cases of the size and shift models.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::at1;
using Hkl = std::array<float, 3>;

// Drives three engine routines, STRAIN, Hkl_Condition_Broadening and Anisotropic_Peak_Shift, and
// checks the width or shift they return together with its derivatives. The routines read global
// engine state, so a test first builds a ModelState, gives it a cell, then sets the model flags
// and parameter slots, and calls value(). The order matters, because the axis records take their Q
// from the metric that cell() fills. References come from finite differences, from
// symmetry-equivalent reflections, from a separate Q calculation in double precision, or from
// closed expressions written out in the tests.
enum class Routine { strain, size, shift };

// The engine's state for one phase in one pattern of the given cell.
class ModelState {
 public:
  // The member state is constructed before this body runs, so the arrays are freed and allocated
  // again inside the test state. The new limits are set between the two calls so that they are in
  // force when the arrays are allocated.
  ModelState() {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, 10, 20, 10, 10};
    Allocate_Engine_Arrays();
    Pattern_Slot(1).Lambda = {1.5406f, 1.5444f};
  }
  // Writes the cell twice, into the profile parameters and into Phase_Cell, so that models reading
  // either see the same values, and then derives metric. Call it before q(), value() or
  // set_model(), since metric is all zero until then and Q would come out as 0.
  void cell(const std::array<float, 6>& c) {
    for (int k = 0; k < 6; ++k) Profile_Parameters.Phase_Pattern_Cell(1, k + 1, 1) = c[k];
    cm::Cell_Type& cell = at1(Phase_Cell, 1);
    cm::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
    const auto& g = cell.GR;
    metric = {};
    metric[0][0] = g[0][0], metric[1][1] = g[1][1], metric[2][2] = g[2][2];
    // The mixed terms are doubled and stored above the diagonal alone, so six products give the
    // full Q: hh, kk, ll, and then kl, hl, hk once each. Filling the lower half as well would
    // count the mixed terms twice.
    metric[1][2] = 2.0f * g[1][2], metric[0][2] = 2.0f * g[0][2], metric[0][1] = 2.0f * g[0][1];
  }
  float q(const Hkl& h) const { return Reciprocal_Scalar_Product(metric, h, h); }
  // Static because the slots belong to the global engine state, not to this object. A ModelState
  // must still be alive, as its constructor allocates the arrays. The reference is writable, which
  // lets a test shift one parameter and put it back.
  static float& slot(int s) { return Profile_Parameters.Profile_Value(1, s, 1); }

  // The routine's value at h, with its derivatives when d is given.
  float value(Routine r, const Hkl& h, Model_Derivatives* d = nullptr) const {
    // Starts from zero, so a routine that leaves w alone for a reflection it does not broaden
    // yields 0 and not a leftover value.
    float w = 0.0f;
    const float qq = q(h);
    switch (r) {
      case Routine::strain: STRAIN(1, 1, h[0], h[1], h[2], 1, w, qq, metric, d); break;
      case Routine::size: Hkl_Condition_Broadening(1, 1, 1, h[0], h[1], h[2], 1, w, qq, metric, d); break;
      case Routine::shift: {
        const float lambda = Pattern_Slot(1).Lambda[0];
        const float sin2 = qq * lambda * lambda / 4.0f;
        // The shift routine takes a geometry factor from its caller: d = 1/sqrt(Q) when Uni is 1,
        // otherwise tan(theta) from sin^2(theta) = Q lambda^2 / 4. Q must be above 0, and in the
        // second case sin^2(theta) must stay below 1, or the root has no finite value.
        const float t = Pattern_Slot(1).Uni == 1 ? 1.0f / std::sqrt(qq) : std::sqrt(sin2 / (1.0f - sin2));
        Anisotropic_Peak_Shift(1, 1, 1, h[0], h[1], h[2], 1, t, w, qq, metric, d);
        break;
      }
    }
    return w;
  }

  Engine_Test_State state;
  Metric_Coefficients metric{};
};

constexpr std::array<float, 6> triclinic = {5.1f, 6.2f, 7.3f, 80.0f, 95.0f, 100.0f};
constexpr std::array<float, 6> monoclinic_b = {5.1f, 6.2f, 7.3f, 90.0f, 103.0f, 90.0f};
constexpr std::array<float, 6> monoclinic_c = {5.1f, 6.2f, 7.3f, 90.0f, 90.0f, 115.0f};
constexpr std::array<float, 6> orthorhombic = {5.1f, 6.2f, 7.3f, 90.0f, 90.0f, 90.0f};
constexpr std::array<float, 6> tetragonal = {5.1f, 5.1f, 7.3f, 90.0f, 90.0f, 90.0f};
constexpr std::array<float, 6> hexagonal = {5.1f, 5.1f, 13.0f, 90.0f, 90.0f, 120.0f};
constexpr std::array<float, 6> cubic = {5.1f, 5.1f, 5.1f, 90.0f, 90.0f, 90.0f};

// The profile slot that derivative entry i belongs to.
int slot_of(Routine r, int mods, int i) {
  switch (r) {
    case Routine::strain: return 17 + i;
    case Routine::size: return 50 + i;
    case Routine::shift: return (mods == 2 || mods == 1 || mods == -1) ? 38 : 63 + i;
  }
  return 0;
}

// One row of the derivative table. The fields are filled by position, so their order must match
// the initializers below. The field parameters tells how many derivative entries the model may
// fill; entries above it are required to be exactly zero.
struct Model_Case {
  std::string name;
  Routine routine;
  int str = 0, strain_model = 0, size_model = 0, mods = 0, laue = 1, uni = 0;
  std::array<float, 6> cell = triclinic;
  int parameters = 0;  // entries 1 .. parameters
};

// Parameters of a case: values of both signs, correlation angles in degrees.
void set_parameters(const Model_Case& c) {
  for (int i = 1; i <= 21; ++i) {
    // Every third value is negative: entries 1, 2, 3 become 0.46, 0.57, -0.68. For the one-slot
    // shift models all 21 writes land in slot 38 and the last one stays, -2.66.
    const float v = (0.35f + 0.11f * static_cast<float>(i)) * (i % 3 == 0 ? -1.0f : 1.0f);
    ModelState::slot(slot_of(c.routine, c.mods, i)) = v;
  }
  // True for the cell-variance models: Str 3 in the table below, or Str 1 with Strain_Model 0.
  // Some of their parameters are angles in degrees, so the small values written above are replaced
  // for those entries.
  const bool variance = c.routine == Routine::strain && ((c.str != 0 && c.str != 4 && c.str != 1) ||
                                                        (c.str == 1 && c.strain_model == 0));
  if (variance)
    for (int i = 3; i <= 10; ++i)
      if (i >= (c.laue >= 6 && c.laue <= 12 ? 3 : 5)) ModelState::slot(17 + i) = 7.0f * static_cast<float>(i) - 30.0f;
}

// Needs s.cell() to have run, because the fourth number of each axis record is the Q of that axis
// in the present cell. All three axes are set whichever routine the case uses, and models that do
// not read them are unaffected.
void set_model(const Model_Case& c, const ModelState& s) {
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Str = c.str, f.Strain_Model = c.strain_model, f.Size_Model = c.size_model, f.ModS = c.mods;
  at1(Phase_Symmetry, 1).Laue = c.laue;
  Pattern_Slot(1).Uni = c.uni;
  at1(Global_Parameters.Effective_Dtt1, 1) = 6000.0f;
  Global_Parameters.Global_Value(2, 1) = 3.5f;
  Phase_Blocks[0].Strain_Axis = {1.0f, 0.5f, 2.0f, s.q({1.0f, 0.5f, 2.0f})};
  Phase_Blocks[0].Size_Axis = {0.0f, 1.0f, 1.0f, s.q({0.0f, 1.0f, 1.0f})};
  Phase_Blocks[0].Shift_Axis = {1.0f, 1.0f, 0.0f, s.q({1.0f, 1.0f, 0.0f})};
  Reflection_Arrays.Shift_Coefficient(1, 1) = 0.8f;
}

TEST(ProfileModels, EveryDerivativeIsTheCentralDifferenceOfItsModel) {
  std::vector<Model_Case> cases;
  const auto add = [&](Model_Case c) { cases.push_back(std::move(c)); };
  for (int m = 1; m <= 11; ++m) {
    // Parameter counts of simple strain models 1 to 11, indexed by the model number; the leading 0
    // only fills the place of model 0.
    const int count = std::array<int, 12>{0, 1, 1, 1, 2, 3, 3, 1, 3, 4, 6, 8}[m];
    add({"simple strain " + std::to_string(m), Routine::strain, 0, m, 0, 0, 1, 0,
         m == 8 ? hexagonal : (m == 3 || m == 4 ? monoclinic_c : triclinic), count});
  }
  add({"simple strain 7, time of flight", Routine::strain, 0, 7, 0, 0, 1, 1, triclinic, 1});
  add({"quartic strain -1", Routine::strain, 1, 1, 0, 0, 1, 0, triclinic, 15});
  add({"quartic strain -3m R", Routine::strain, 1, 7, 0, 0, 7, 2, hexagonal, 4});
  for (const auto& [laue, count, cell] : std::vector<std::tuple<int, int, std::array<float, 6>>>{
           {1, 6, triclinic}, {2, 9, monoclinic_b}, {-2, 9, monoclinic_c}, {4, 8, tetragonal}, {9, 7, hexagonal},
           {11, 6, hexagonal}, {13, 5, cubic}, {14, 4, cubic}})
    add({"harmonic strain " + std::to_string(laue), Routine::strain, 4, laue, 0, 0, laue, 0, cell, count});
  add({"cell variance, hexagonal", Routine::strain, 3, 0, 0, 0, 9, 0, hexagonal, 3});
  add({"cell variance, monoclinic", Routine::strain, 3, 0, 0, 0, 2, 1, monoclinic_b, 10});
  // Str 1 with Strain_Model 0 also takes the cell-variance path, here with four sigmas and six
  // correlation angles, which makes the 10 entries.
  add({"cell variance at beta 90", Routine::strain, 1, 0, 0, 0, 3, 0, orthorhombic, 10});
  add({"size quadratic form", Routine::size, 2, 0, 0, 0, 1, 0, triclinic, 6});
  add({"size platelet", Routine::size, 0, 0, 1, 0, 1, 0, triclinic, 1});
  add({"size needle, energy", Routine::size, 0, 0, -1, 0, 1, 2, triclinic, 1});
  for (const auto& [model, count, cell] : std::vector<std::tuple<int, int, std::array<float, 6>>>{
           {15, 9, monoclinic_b}, {16, 7, hexagonal}, {17, 5, cubic}, {18, 6, orthorhombic}, {19, 6, hexagonal},
           {20, 5, hexagonal}, {21, 8, tetragonal}, {22, 6, triclinic}, {-17, 5, cubic}})
    add({"size harmonics " + std::to_string(model), Routine::size, 0, 0, model, 0, 1, 0, cell, count});
  add({"shift coefficient", Routine::shift, 0, 0, 0, 2, 1, 0, triclinic, 1});
  add({"shift cosine", Routine::shift, 0, 0, 0, 1, 1, 0, triclinic, 1});
  add({"shift sine", Routine::shift, 0, 0, 0, -1, 1, 0, triclinic, 1});
  add({"shift -1", Routine::shift, 0, 0, 0, 101, 1, 0, triclinic, 21});
  add({"shift 2/m c unique, time of flight", Routine::shift, 0, 0, 0, -102, 1, 1, monoclinic_c, 15});
  add({"shift -3m1", Routine::shift, 0, 0, 0, 109, 1, 0, hexagonal, 9});

  // Indices are fractional and of mixed sign so that few terms vanish by chance, as they would at
  // h = 0 or h = k. A vanished term would hide a wrong derivative.
  const std::vector<Hkl> reflections = {{1.3f, -2.2f, 3.1f}, {2.0f, 1.0f, 0.5f}, {-3.0f, 0.7f, 1.9f}};
  for (const Model_Case& c : cases) {
    ModelState s;
    s.cell(c.cell);
    set_model(c, s);
    set_parameters(c);
    for (const Hkl& h : reflections) {
      Model_Derivatives d{};
      // The fill value shows up any entry the routine fails to write: entries past the model's
      // count must come back as 0, not 99.
      d.fill(99.0f);
      const float w = s.value(c.routine, h, &d);
      // Asking for derivatives must not change the result, so the comparison is exact.
      EXPECT_EQ(s.value(c.routine, h), w) << c.name;
      float largest = 0.0f;
      for (int i = 1; i <= c.parameters; ++i) largest = std::max(largest, std::abs(d[i - 1]));
      // Guards against a model that returns nothing at all, since zero derivatives would agree
      // with zero differences.
      EXPECT_GT(largest, 0.0f) << c.name;
      for (int i = 1; i <= Model_Derivative_Count; ++i) {
        if (i > c.parameters) {
          EXPECT_EQ(d[i - 1], 0.0f) << c.name << " entry " << i;
          continue;
        }
        float& p = ModelState::slot(slot_of(c.routine, c.mods, i));
        const float p0 = p;
        // Large steps: the models are quadratic in their parameters but for the
        // correlation angles, and single precision limits a small step.
        const float step = 5.0e-2f * std::max(std::abs(p0), 1.0f);
        p = p0 + step;
        const double up = s.value(c.routine, h);
        p = p0 - step;
        const double down = s.value(c.routine, h);
        // Restored before the next entry, since later entries and reflections share the same
        // global slots.
        p = p0;
        const double difference = (up - down) / (2.0 * static_cast<double>(step));
        // The tolerance is relative, with a floor of 1e-5 of the largest derivative, so that a
        // tiny entry is not judged against the rounding of the much larger total.
        EXPECT_NEAR(d[i - 1], difference, 1.0e-3 * std::max<double>(std::abs(d[i - 1]), 1.0e-2 * largest))
            << c.name << " entry " << i << " at " << h[0] << " " << h[1] << " " << h[2];
      }
    }
  }
}

// The rotations of a group: its operators' rotations and their opposites.
std::vector<cm::Mat3<int>> laue_rotations(const std::string& symbol) {
  cs::Group_Symmetry_Type group;
  cs::set_spacegroup(symbol, group);
  std::vector<cm::Mat3<int>> rotations;
  for (const cs::Seitz_Operator_Type& op : group.SymOp) {
    cm::Mat3<int> minus = op.Rotation;
    for (auto& row : minus)
      for (int& x : row) x = -x;
    rotations.push_back(op.Rotation);
    rotations.push_back(minus);
  }
  return rotations;
}

// Indices transform as a row vector, h R, while the rotation acts on coordinates as columns. With
// rows (0 -1 0), (1 -1 0), (0 0 1) the reflection (1 2 3) becomes (2 -3 3).
Hkl times(const Hkl& h, const cm::Mat3<int>& R) {
  Hkl u{};
  for (int j = 0; j < 3; ++j)
    for (int m = 0; m < 3; ++m) u[j] += h[m] * static_cast<float>(R[m][j]);
  return u;
}

TEST(ProfileModels, LaueClassFormsAreEqualAtEveryEquivalentAndHaveTheirNumberOfTerms) {
  struct Class {
    int laue;
    std::string group;
    std::array<float, 6> cell;
    int quartic, harmonic;  // terms of the strain forms
    int size_model;         // a size harmonic model of the class, 0 none
    int shift_terms;        // quadratic and quartic terms of the shift form
  };
  const std::vector<Class> classes = {
      {1, "P -1", triclinic, 15, 6, 22, 21},
      {2, "P 1 2/m 1", monoclinic_b, 9, 9, 15, 13},
      {-2, "P 1 1 2/m", monoclinic_c, 9, 9, 0, 13},
      {3, "P m m m", orthorhombic, 6, 6, 18, 9},
      {4, "P 4/m", tetragonal, 4, 8, 21, 6},
      {5, "P 4/m m m", tetragonal, 4, 6, 0, 6},
      {6, "R -3", hexagonal, 4, 5, 20, 6},
      {7, "R -3 m", hexagonal, 4, 7, 0, 6},
      {8, "P -3", hexagonal, 3, 5, 20, 5},
      {9, "P -3 m 1", hexagonal, 3, 7, 0, 5},
      {10, "P -3 1 m", hexagonal, 3, 7, 16, 5},  // size model 16 is the -3m of this setting
      {11, "P 6/m", hexagonal, 3, 6, 19, 5},
      {12, "P 6/m m m", hexagonal, 3, 5, 0, 5},
      {13, "P m -3", cubic, 2, 5, 17, 3},
      {14, "P m -3 m", cubic, 2, 4, 0, 3},
  };
  const std::vector<Hkl> reflections = {{1.3f, -2.2f, 3.1f}, {0.4f, 2.7f, -1.6f}, {3.2f, 1.1f, 0.9f}};
  for (const Class& c : classes) {
    const std::vector<cm::Mat3<int>> rotations = laue_rotations(c.group);
    ASSERT_FALSE(rotations.empty()) << c.group;
    struct Form {
      std::string name;
      Model_Case model;
      int terms;
    };
    // Laue class -2 needs its own shift code, as 100 + laue would give 98 in place of -102. The
    // models leave parameters at 0, which is enough because set_parameters fills 21 slots
    // regardless.
    std::vector<Form> forms = {
        {"quartic strain", {"", Routine::strain, 1, c.laue, 0, 0, c.laue, 0, c.cell}, c.quartic},
        {"harmonic strain", {"", Routine::strain, 4, c.laue, 0, 0, c.laue, 0, c.cell}, c.harmonic},
        {"shift", {"", Routine::shift, 0, 0, 0, c.laue == -2 ? -102 : 100 + c.laue, c.laue, 0, c.cell},
         c.shift_terms}};
    // The 0 for the number of terms turns the count off for the size models, which are then
    // checked for symmetry alone.
    if (c.size_model != 0)
      forms.push_back({"size harmonics", {"", Routine::size, 0, 0, c.size_model, 0, c.laue, 0, c.cell}, 0});
    for (const Form& f : forms) {
      ModelState s;
      s.cell(c.cell);
      set_model(f.model, s);
      set_parameters(f.model);
      for (const Hkl& h : reflections) {
        Model_Derivatives d{};
        const float w = s.value(f.model.routine, h, &d);
        if (f.terms > 0) {
          // The number of terms is read from the derivatives: a coefficient that belongs to the
          // form has a nonzero derivative at a general reflection, and one that the class forbids
          // is exactly 0.
          EXPECT_EQ(std::count_if(d.begin(), d.end(), [](float x) { return x != 0.0f; }), f.terms)
              << c.group << " " << f.name;
        }
        for (const cm::Mat3<int>& R : rotations) {
          const float wr = s.value(f.model.routine, times(h, R));
          EXPECT_NEAR(wr, w, 2.0e-5f * std::abs(w) + 1.0e-9f) << c.group << " " << f.name;
        }
      }
    }
  }
}

// Q of a reflection from the cell, in double precision.
double q_of_cell(const std::array<double, 6>& c, const Hkl& h) {
  const double d2r = 3.14159265358979323846 / 180.0;
  const double ca = std::cos(c[3] * d2r), cb = std::cos(c[4] * d2r), cg = std::cos(c[5] * d2r);
  const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                          {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                          {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
  // h G^-1 h by the adjugate.
  double adj[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The cyclic indices give each cofactor its sign, so no separate factor of -1 is needed.
      // They are taken in swapped order, row from j and column from i, which makes this the
      // transposed cofactor matrix that the inverse requires.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      adj[i][j] = g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1];
    }
  const double det = g[0][0] * adj[0][0] + g[0][1] * adj[1][0] + g[0][2] * adj[2][0];
  double q = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * adj[i][j] * h[j];
  return q / det;
}

TEST(ProfileModels, CellVarianceStrainIsTheVarianceOfQPropagatedThroughTheCell) {
  struct Case {
    std::string name;
    int laue;
    std::array<float, 6> cell;
    std::vector<int> varied;       // cell entries that carry sigmas, in parameter order
    std::vector<float> sigmas;     // P1 ..
    std::vector<float> correlations;  // the following parameters, degrees
  };
  const std::vector<Case> cases = {
      {"hexagonal", 9, hexagonal, {0, 2}, {0.004f, 0.009f}, {35.0f}},
      {"monoclinic", 2, monoclinic_b, {0, 1, 2, 4}, {0.003f, 0.005f, 0.004f, 0.06f},
       {20.0f, -15.0f, 40.0f, 10.0f, -30.0f, 25.0f}},
  };
  const std::vector<Hkl> reflections = {{1.0f, 2.0f, 3.0f}, {-2.0f, 1.0f, 4.0f}, {3.0f, 0.0f, -1.0f}};
  for (const Case& c : cases) {
    ModelState s;
    s.cell(c.cell);
    Model_Case m{"", Routine::strain, 3, 0, 0, 0, c.laue, 0, c.cell};
    set_model(m, s);
    // Cleared first so that entries beyond the listed ones add nothing to the variance.
    for (int i = 1; i <= 21; ++i) ModelState::slot(17 + i) = 0.0f;
    std::vector<float> params = c.sigmas;
    params.insert(params.end(), c.correlations.begin(), c.correlations.end());
    for (std::size_t i = 0; i < params.size(); ++i) ModelState::slot(18 + static_cast<int>(i)) = params[i];
    const std::size_t n = c.varied.size();
    // rho(i, j) in parameter order: the pairs (0,1), (0,2), ... of the sigmas.
    std::vector<std::vector<double>> rho(n, std::vector<double>(n, 0.0));
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
      rho[i][i] = 1.0;
      // A parameter is an angle whose sine is the correlation. For the monoclinic case the fourth
      // angle, 10 degrees, belongs to the pair (1,2) and gives 0.17.
      for (std::size_t j = i + 1; j < n; ++j) rho[i][j] = rho[j][i] = std::sin(c.correlations[next++] * M_PI / 180.0);
    }
    for (const Hkl& h : reflections) {
      std::array<double, 6> cell{};
      for (int k = 0; k < 6; ++k) cell[k] = c.cell[k];
      std::vector<double> d(n);
      for (std::size_t i = 0; i < n; ++i) {
        std::array<double, 6> up = cell, down = cell;
        const double step = 1.0e-5 * cell[c.varied[i]];
        up[c.varied[i]] += step;
        down[c.varied[i]] -= step;
        // The hexagonal a moves b with it.
        if (c.laue == 9 && c.varied[i] == 0) up[1] = up[0], down[1] = down[0];
        d[i] = (q_of_cell(up, h) - q_of_cell(down, h)) / (2.0 * step);
      }
      double variance = 0.0;
      // The full double sum counts each off-diagonal pair twice, as the propagation of correlated
      // errors requires; the diagonal has rho = 1 and gives the plain squares.
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) variance += c.sigmas[i] * c.sigmas[j] * rho[i][j] * d[i] * d[j];
      const double q = q_of_cell(cell, h);
      const double expected = 1.8203743e-4 * variance / (q * q);
      float w = 0.0f;
      // Called directly rather than through value(), so that the Q passed in is the one the
      // expected width was divided by.
      STRAIN(1, 1, h[0], h[1], h[2], 1, w, static_cast<float>(q), s.metric);
      EXPECT_NEAR(w, expected, 1.0e-3 * expected) << c.name << " " << h[0] << h[1] << h[2];
    }
  }
  // Model 9 has neither K nor 1/Q^2.
  ModelState s;
  s.cell(triclinic);
  at1(Phase_Flags, 1).Str = 0;
  at1(Phase_Flags, 1).Strain_Model = 9;
  for (int i = 1; i <= 4; ++i) ModelState::slot(17 + i) = static_cast<float>(i);
  const Hkl h = {1.0f, 2.0f, 2.0f};  // N = 9
  // The numerators add up to 2*16 + 3*20 + 4*4 = 108 over N^2 = 81, so the expected width is 1 +
  // 1.3333 = 2.3333.
  EXPECT_NEAR(s.value(Routine::strain, h), 1.0f + 2.0f * 16.0f / 81.0f + 3.0f * 20.0f / 81.0f + 4.0f * 4.0f / 81.0f,
              1.0e-6f);
}

TEST(ProfileModels, StrainOfAReflectionBeyondTheListStopsTheRun) {
  ModelState s;
  s.cell(cubic);
  float w = 0.0f;
  // Reflection 21 is one past the 20 that ModelState puts into Dimension_Limits. The call is
  // expected to end in the engine's stop, which Run_Until_Stop reports as a nonzero status.
  const int status = Run_Until_Stop([&] { STRAIN(1, 21, 1.0f, 0.0f, 0.0f, 1, w, 0.04f, s.metric); });
  EXPECT_NE(status, 0);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, "  Too many reflections passed to STRAIN!");
}

TEST(ProfileModels, SizeModelsBroadenTheirClassesOfReflections) {
  struct Case {
    std::string name;
    int str, model;
    Hkl h;
    float z1_factor;  // w / (F Z1); -1 for the quadratic form
    int entry;        // the derivative entry that carries F, 0 none
  };
  const std::vector<Case> cases = {
      {"model 0", 0, 0, {1, 2, 3}, 0.0f, 0},
      {"model 2, (0 0 4)", 0, 2, {0, 0, 4}, 1.0f, 1},
      {"model 2, (1 0 4)", 0, 2, {1, 0, 4}, 0.0f, 0},
      {"model 2, (0 0 0)", 0, 2, {0, 0, 0}, 0.0f, 0},
      {"model 2, rounded", 0, 2, {0.4f, -0.5f, 4.2f}, 0.0f, 0},  // K = -1: not 0
      {"model 11, h = k", 0, 11, {3, 3, 1}, 0.0f, 0},
      {"model 11, h != k", 0, 11, {3, 2, 1}, 1.0f, 1},
      {"model -14, mixed parity", 0, -14, {1, 2, 2}, 1.0f, 1},
      {"model -14, all odd", 0, -14, {1, 3, 5}, 0.0f, 0},
      {"model 23", 0, 23, {1, 2, 3}, 1.0f, 1},
      {"model -20", 0, -20, {1, 2, 3}, 1.0f, 1},
      {"model -12", 0, -12, {1, 2, 3}, 1.0f, 1},
      {"Str 2 over model 2", 2, 2, {1, 0, 4}, -1.0f, 1},
  };
  for (const Case& c : cases) {
    ModelState s;
    s.cell(orthorhombic);
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Str = c.str;
    f.Size_Model = c.model;
    ModelState::slot(51) = 0.7f;
    Model_Derivatives d{};
    const float w = s.value(Routine::size, c.h, &d);
    const float F = 0.036475625f * 1.5406f;
    // F is the size constant times the first wavelength, about 0.0562, so a fully broadened
    // reflection has w = 0.0393. For Str 2 just the first coefficient is set, which leaves its h^2
    // term divided by Q.
    const float expected = c.z1_factor >= 0.0f ? c.z1_factor * F * 0.7f : F / s.q(c.h) * 0.7f * c.h[0] * c.h[0];
    EXPECT_FLOAT_EQ(w, expected) << c.name;
    for (int i = 1; i <= Model_Derivative_Count; ++i)
      if (i != c.entry && c.model != -20 && c.str != 2) {
        EXPECT_EQ(d[i - 1], 0.0f) << c.name << " entry " << i;
      }
    if (c.entry == 1 && c.z1_factor > 0.0f) {
      EXPECT_FLOAT_EQ(d[0], F) << c.name;
    }
  }
  // Platelet and needle along and across the size direction.
  ModelState s;
  s.cell(orthorhombic);
  at1(Phase_Flags, 1).Size_Model = 1;
  // With right angles, (0 0 3) lies along this axis and (2 1 0) is perpendicular to it. The
  // platelet broadens the first in full and the second not at all, and the needle does the
  // reverse.
  Phase_Blocks[0].Size_Axis = {0.0f, 0.0f, 1.0f, s.q({0, 0, 1})};
  ModelState::slot(51) = 0.7f;
  const float F = 0.036475625f * 1.5406f;
  EXPECT_NEAR(s.value(Routine::size, {0, 0, 3}), F * 0.7f, 1.0e-6f);
  EXPECT_NEAR(s.value(Routine::size, {2, 1, 0}), 0.0f, 1.0e-7f);
  at1(Phase_Flags, 1).Size_Model = -1;
  EXPECT_NEAR(s.value(Routine::size, {0, 0, 3}), 0.0f, 1.0e-6f);
  EXPECT_NEAR(s.value(Routine::size, {2, 1, 0}), F * 0.7f, 1.0e-6f);
  // A satellite.
  at1(Phase_Flags, 1).Size_Model = 8;
  EXPECT_EQ(s.value(Routine::size, {1, 1, 1}), 0.0f);
  // Nothing else changes between the two calls, so this entry alone turns the broadening on. It is
  // entry (1, 1) because value() passes reflection 1 of phase 1.
  Reflection_Arrays.IHKL(1, 1) = 2;
  EXPECT_FLOAT_EQ(s.value(Routine::size, {1, 1, 1}), F * 0.7f);
}

TEST(ProfileModels, UserSizeConditionsTakeTheFirstHoldingRecordAndWriteTheirLines) {
  ModelState s;
  s.cell(orthorhombic);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  Phase_Block_Type& b = Phase_Blocks[0];
  ModelState::slot(51) = 0.5f;
  ModelState::slot(52) = 0.25f;
  const float F = 0.036475625f * 1.5406f;
  // Odd h: record 1; else even k: record 2; else nothing.
  f.Size_Model = -2;
  // The last five numbers state that n1 h + n2 k + n3 l equals a multiple of the fourth plus the
  // fifth. Here h = 2n + 1, so h = -3 holds with n = -2; the next record asks for k = 2n.
  b.Size_Condition[0] = {{0, 0, 0}, {1.0f, 0.0f, 0.0f, 2.0f, 1.0f}};
  b.Size_Condition[1] = {{0, 0, 0}, {0.0f, 1.0f, 0.0f, 2.0f, 0.0f}};
  struct Case {
    Hkl h;
    float w;
    int entry;
  };
  // The reflection (-3 2 1) meets both records and must take the first one's parameter, which
  // shows that the search stops at the first match.
  for (const Case& c : std::vector<Case>{{{1, 1, 0}, F * 0.5f, 1}, {{-3, 2, 1}, F * 0.5f, 1},
                                         {{2, 2, 1}, F * 0.25f, 2}, {{2, 1, 1}, 0.0f, 0}}) {
    Model_Derivatives d{};
    EXPECT_FLOAT_EQ(s.value(Routine::size, c.h, &d), c.w) << c.h[0] << c.h[1] << c.h[2];
    for (int i = 1; i <= 2; ++i) EXPECT_FLOAT_EQ(d[i - 1], i == c.entry ? F : 0.0f);
  }
  // Signed codes: (1, 2, 3) only for h, k, l all positive; (-1, 0, 3) only for
  // h negative, k = 0 and l positive.
  f.Size_Model = -1 - 1;
  b.Size_Condition[1] = {{0, 0, 0}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
  b.N_Zero_Size_Conditions = 1;  // leaves one record
  b.Size_Condition[0] = {{1, 2, 3}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};  // s = r = 0 always holds
  EXPECT_FLOAT_EQ(s.value(Routine::size, {1, 2, 3}), F * 0.5f);
  EXPECT_EQ(s.value(Routine::size, {1, -2, 3}), 0.0f);
  b.Size_Condition[0].n = {-1, 0, 3};
  // The index 0.2 counts as zero, so the indices are rounded before their signs are compared with
  // the codes.
  EXPECT_FLOAT_EQ(s.value(Routine::size, {-2, 0.2f, 1}), F * 0.5f);
  EXPECT_EQ(s.value(Routine::size, {2, 0, 1}), 0.0f);
  // The calls above also wrote lines, so the record is emptied to leave just those of the next two
  // calls.
  Recorded_Messages.standard_output.clear();
  s.value(Routine::size, {2, 0, 1});
  b.Size_Condition[0].n = {0, 0, 0};
  s.value(Routine::size, {-2, 0, 1});
  // For (2 0 1) the printed condit is the reflection's own code: h > 0 gives 1, k = 0 gives 0, l >
  // 0 gives 3. A record whose codes are all zero writes the short line with the indices alone.
  EXPECT_EQ(Recorded_Messages.standard_output,
            (std::vector<std::string>{
                "  hkl:           2           0           1   condit:           1           0           3   cod_hkl:"
                "          -1           0           3 T",
                "  hkl:          -2           0           1"}));
}

TEST(ProfileModels, ShiftModelsCases) {
  ModelState s;
  Pattern_Slot(1).Lambda = {0.7f, 0.7f};
  s.cell(tetragonal);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  for (int slot = 64; slot <= 84; ++slot) ModelState::slot(slot) = 0.0f;
  // 104 with S7 alone.
  f.ModS = 104;
  ModelState::slot(70) = 0.3f;
  const Hkl h = {2, 1, 3};
  const float q = s.q(h);
  const float lambda = 0.7f;
  const float sin2 = q * lambda * lambda / 4.0f;
  const float t = std::sqrt(sin2 / (1.0f - sin2));
  const float F = 0.02f * t / q;
  Model_Derivatives d{};
  // The seventh term of this form is h^4 + k^4, which is 16 + 1 = 17 at (2 1 3).
  EXPECT_NEAR(s.value(Routine::shift, h, &d), F * 0.3f * 17.0f, 1.0e-6f);
  for (int i = 1; i <= 21; ++i) {
    if (i == 7) {
      EXPECT_NEAR(d[6], F * 17.0f, 1.0e-6f);
    } else if (i != 1 && i != 2 && i != 8 && i != 9 && i != 10) {
      EXPECT_EQ(d[i - 1], 0.0f) << i;
    }
  }
  // Conditions: h = 1, 4, 7 by record 1; h = 0 ends the search.
  f.ModS = -2;
  Phase_Blocks[0].Shift_Condition[0] = {1, 0, 0, 3, 1};
  Phase_Blocks[0].Shift_Condition[1] = {0, 1, 0, 1, 1};  // k = 0 holds
  ModelState::slot(64) = 0.4f;
  ModelState::slot(65) = 0.9f;
  const auto F_of = [&](const Hkl& x) {
    const float qq = s.q(x), s2 = qq * lambda * lambda / 4.0f;
    return 0.02f * std::sqrt(s2 / (1.0f - s2)) / qq;
  };
  // Record 1 holds for h = 3n + 1, and h = -2 belongs to it with n = -1, so a remainder taken from
  // a negative index must still match.
  for (float hh : {1.0f, 4.0f, 7.0f, -2.0f})
    EXPECT_NEAR(s.value(Routine::shift, {hh, 0, 1}), F_of({hh, 0, 1}) * 0.4f, 1.0e-6f) << hh;
  // Although k = 0 satisfies the second record, as (2 0 1) shows below, this reflection gets no
  // shift, so the search must not go on past h = 0.
  EXPECT_EQ(s.value(Routine::shift, {0, 0, 1}), 0.0f);
  EXPECT_NEAR(s.value(Routine::shift, {2, 0, 1}), F_of({2, 0, 1}) * 0.9f, 1.0e-6f);
  EXPECT_EQ(s.value(Routine::shift, {2, 1, 1}), 0.0f);
  // Model 2 with a zero coefficient.
  f.ModS = 2;
  ModelState::slot(38) = 0.5f;
  Reflection_Arrays.Shift_Coefficient(1, 1) = 0.0f;
  EXPECT_EQ(s.value(Routine::shift, h, &d), 0.0f);
  EXPECT_EQ(d[0], 0.0f);
  // The time-of-flight shift has the opposite sign.
  f.ModS = 113;
  // Slots 65 and 70 still hold positive values from the cases above, so the checks below compare
  // signs and not sizes.
  ModelState::slot(64) = 0.4f;
  const float two_theta = s.value(Routine::shift, h);
  Pattern_Slot(1).Uni = 1;
  at1(Global_Parameters.Effective_Dtt1, 1) = 6000.0f;
  const float tof = s.value(Routine::shift, h);
  EXPECT_GT(two_theta, 0.0f);
  EXPECT_LT(tof, 0.0f);
}

}  // namespace
