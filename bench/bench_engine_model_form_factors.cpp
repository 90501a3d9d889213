// The model form-factor dispatch as the flipping ratios call it: once per
// atom, symmetry operator and reflection, the operators of a reflection
// sharing its s2 and each turning the scattering vector to its own
// direction. An f orbital (HXAP, hydrogen-like 4f) and the multipole
// expansion to order 4 (MULT), with and without the derivatives by every
// refined model parameter.
// Counter: seconds per call of the dispatch.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <string_view>
#include <vector>

#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"

namespace {

namespace te = tlvr::engine;

// One pass of the timed loop makes 48 x 2000 = 96,000 calls.
constexpr int operators = 48, reflections = 2000;

struct Setup {
  // Stored reflection by reflection: operator o of reflection r is at r * operators + o, the index
  // that run() uses.
  std::vector<std::array<float, 3>> u;  // reflections x operators directions
  std::vector<float> s2;
};

// Fills the engine's shared atom tables for one atom and returns the scattering vectors. The
// generator has a fixed seed and the derivatives flag draws nothing from it, so the runs with and
// without derivatives of one type work on identical numbers. HXAP takes 13 draws before the
// vectors and MULT 38, so the two types see different vectors.
Setup prepare(const char* type, bool derivatives) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 10, 10, 600, 8};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Atom_Parameters_Type& A = te::Atom_Parameters;
  tlvr::at1(A.Atom_Type, 1) = type;
  // The record list outlives a benchmark, so it is emptied first; the record filled below through
  // index 0 is then the only one.
  te::Multipole_Records.clear();
  te::Multipole_Records.push_back(te::Multipole_Record_Type{});
  tlvr::at1(A.Spc, 1) = 1;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int last = 0;
  if (std::string_view(type) == "HXAP") {
    te::Multipole_Records[0].Exponents = {0, 4, 0, 0, 0, 0};
    A.Atom_Value(1, 19) = 1.0f;
    // Position 20 and the odd positions get values within -1 to 1, the other even ones values
    // within -180 to 180.
    for (int k = 20; k <= 32; ++k) A.Atom_Value(1, k) = (k == 20 || k % 2 == 1) ? unit(random) : 180.0f * unit(random);
    A.Atom_Value(1, 33) = 12.0f;
    last = 33;
  } else {
    te::Multipole_Records[0].Exponents = {0, 2, 2, 2, 4, 4};
    for (int k = 19; k <= 50; ++k) A.Atom_Value(1, k) = 0.1f * unit(random);
    // Overwrites six of the small values just drawn with values from 2 to 4. It has to follow the
    // loop above, which would otherwise replace them; the same holds for position 19 below.
    for (int k : {20, 22, 26, 32, 40, 50}) A.Atom_Value(1, k) = 3.0f + unit(random);
    A.Atom_Value(1, 19) = 1.0f;
    last = 50;
  }
  if (derivatives)
    for (int k = 19; k <= last; ++k) {
      // Numbers the parameters from 1 without gaps: position 19 becomes 1, and the last becomes 15
      // for HXAP (33) or 32 for MULT (50).
      A.Atom_Number(1, k) = k - 18;
      A.Atom_Code(1, k) = 1.0f;
    }
  Setup out;
  for (int r = 0; r < reflections; ++r) {
    // Maps the draw from -1 to 1 onto 0 to 1, so s2 is not negative.
    out.s2.push_back(0.5f * (unit(random) + 1.0f));
    for (int o = 0; o < operators; ++o) {
      std::array<float, 3> u = {unit(random), unit(random), unit(random)};
      const float n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      // Scales the vector to unit length, so that it carries a direction only and the magnitude
      // comes in through s2 alone.
      for (float& c : u) c /= n;
      out.u.push_back(u);
    }
  }
  return out;
}

// Prepares the state once, outside the timing, then times whole passes over all reflections and
// operators. One derivative object serves all calls, so building it is not part of the cost per
// call.
void run(benchmark::State& state, const char* type, bool derivatives) {
  const Setup setup = prepare(type, derivatives);
  te::Model_Form_Factor_Derivatives d;
  for (auto _ : state) {
    float sum = 0.0f;
    for (int r = 0; r < reflections; ++r)
      for (int o = 0; o < operators; ++o) {
        float F1 = 0.0f, F2 = 0.0f;
        // The null pointer is what asks for the values alone; passing &d asks for the derivatives
        // too.
        te::Multipole_Type_Dispatch(1, 1, setup.s2[static_cast<std::size_t>(r)],
                                    setup.u[static_cast<std::size_t>(r * operators + o)], F1, F2,
                                    derivatives ? &d : nullptr);
        // Adding the results, and one derivative where there are any, to a sum that DoNotOptimize
        // receives keeps the compiler from dropping the work.
        sum += F1 + F2 + (derivatives ? d.dF1[20] : 0.0f);
      }
    benchmark::DoNotOptimize(sum);
  }
  // The rate is calls per second and kInvert turns it into seconds per call: 10 iterations are
  // 960,000 calls, and 0.48 s for them gives 5e-7. The cast comes first so that the product is
  // formed in double.
  state.counters["per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * reflections * operators,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ModelFormFactorOrbitalF(benchmark::State& state) { run(state, "HXAP", false); }
void BM_ModelFormFactorOrbitalFDerivatives(benchmark::State& state) { run(state, "HXAP", true); }
void BM_ModelFormFactorMultipoles(benchmark::State& state) { run(state, "MULT", false); }
void BM_ModelFormFactorMultipolesDerivatives(benchmark::State& state) { run(state, "MULT", true); }

BENCHMARK(BM_ModelFormFactorOrbitalF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelFormFactorOrbitalFDerivatives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelFormFactorMultipoles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelFormFactorMultipolesDerivatives)->Unit(benchmark::kMillisecond);

}  // namespace
