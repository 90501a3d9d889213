// The nuclear F^2 of the single-crystal fixture (P 21/c, Fe anisotropic and
// an anomalous scatterer of Cu radiation, two oxygens) against an
// independent sum over the four operators of the group with the published
// form-factor coefficients and dispersion terms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "integrated_refinement_run.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_state.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::integrated_test;

struct Species {
  std::array<double, 9> c;  // a1 b1 a2 b2 a3 b3 a4 b4 c
  double fp, fpp;           // f' and f'' of Cu K-alpha
};
const Species iron = {{11.7695, 4.7611, 7.3573, 0.3072, 3.5222, 15.3535, 2.3045, 76.8805, 1.0369}, -1.179, 3.204};
const Species oxygen = {{3.0485, 13.2771, 2.2868, 5.7011, 1.5463, 0.3239, 0.867, 32.9089, 0.2508}, 0.047, 0.032};

struct Atom {
  const Species* species;
  std::array<double, 3> x;
  double biso;
  std::array<double, 6> beta;  // 11 22 33 12 13 23
};
const std::vector<Atom> atoms = {
    {&iron, {0.12, 0.23, 0.34}, 0.0, {0.005, 0.0035, 0.0025, 0.0003, 0.0006, -0.0002}},
    {&oxygen, {0.41, 0.12, 0.07}, 0.8, {}},
    {&oxygen, {0.77, 0.38, 0.21}, 0.9, {}},
};

// The operators of P 1 21/c 1: x,y,z; -x,y+1/2,-z+1/2; -x,-y,-z; x,-y+1/2,z+1/2.
struct Op {
  std::array<int, 3> d;  // diagonal of the rotation
  std::array<double, 3> t;
};
const std::array<Op, 4> ops = {{{{1, 1, 1}, {0, 0, 0}},
                                {{-1, 1, -1}, {0, 0.5, 0.5}},
                                {{-1, -1, -1}, {0, 0, 0}},
                                {{1, -1, 1}, {0, 0.5, 0.5}}}};

double s2_of(const std::array<int, 3>& h) {
  // a 5.2, b 6.1, c 7.3, beta 104 degrees.
  const double a = 5.2, b = 6.1, c = 7.3, beta = 104.0 * std::numbers::pi / 180.0;
  const double sb = std::sin(beta), cb = std::cos(beta);
  const double inv_d2 = (h[0] * h[0] / (a * a) + h[2] * h[2] / (c * c) - 2.0 * h[0] * h[2] * cb / (a * c)) / (sb * sb) +
                        h[1] * h[1] / (b * b);
  return inv_d2 / 4.0;
}

double independent_f2(const std::array<int, 3>& h) {
  const double s2 = s2_of(h);
  std::complex<double> F = 0.0;
  for (const Atom& at : atoms) {
    const std::array<double, 9>& c = at.species->c;
    double f0 = c[8];
    for (int i = 0; i < 4; ++i) f0 += c[static_cast<std::size_t>(2 * i)] * std::exp(-c[static_cast<std::size_t>(2 * i + 1)] * s2);
    const std::complex<double> f(f0 + at.species->fp, at.species->fpp);
    for (const Op& op : ops) {
      // h . (R x + t) and the rotated indices h R of the anisotropic term.
      double phase = 0.0;
      std::array<double, 3> hr{};
      for (std::size_t i = 0; i < 3; ++i) {
        phase += h[i] * (op.d[i] * at.x[i] + op.t[i]);
        hr[i] = h[i] * op.d[i];
      }
      const std::array<double, 6>& b = at.beta;
      const double aniso = std::exp(-(b[0] * hr[0] * hr[0] + b[1] * hr[1] * hr[1] + b[2] * hr[2] * hr[2] +
                                      2.0 * (b[3] * hr[0] * hr[1] + b[4] * hr[0] * hr[2] + b[5] * hr[1] * hr[2])));
      F += f * std::exp(-at.biso * s2) * aniso * std::polar(1.0, 2.0 * std::numbers::pi * phase);
    }
  }
  return std::norm(F);
}

TEST(IntegratedStructureFactor, NuclearF2EqualsAnIndependentSum) {
  const std::vector<Test_Line> lines = {{{1, 0, 0}}, {{0, 1, 1}}, {{1, 1, 0}}, {{-1, 1, 1}}, {{0, 0, 2}},
                                        {{-1, 0, 2}}, {{1, 1, 1}}, {{2, 1, -3}}, {{-2, 3, 1}}, {{3, 2, 2}},
                                        {{-4, 2, 5}}, {{1, 5, -2}}};
  Integrated_Refinement_Run run({}, lines, "1.5406 0 0");
  Calc_Integrated_Intensities(1, 0);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int j = Dimension_Limits.MaxREFLX; j > Dimension_Limits.MaxREFLX - static_cast<int>(lines.size()); --j) {
    const std::array<int, 3> h = Unpack_Reflection_Code(R.IREFS(j, 1)).hkl;
    const double expected = independent_f2(h);
    EXPECT_NEAR(R.FF(j, 1), expected, 1.0e-5 * expected) << h[0] << " " << h[1] << " " << h[2];
  }
}

}  // namespace
