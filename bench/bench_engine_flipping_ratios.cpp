// The flipping ratios of a phase with model magnetisation densities as a
// refinement cycle forms them: 2000 reflections of a cubic phase with 48
// operators and four model atoms (a p, a d and an f orbital and a multipole
// atom), with the derivatives by every model parameter, the scale and the
// extinction; and the 61^3 magnetisation-density map of four orbital atoms
// at the end of a run (densities, symmetrisation and the three files).
// Counters: seconds per ratio; seconds per map.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"

namespace {

namespace te = tlvr::engine;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::at1;

constexpr int reflections = 2000;

// Phase 1 in P m -3 m (48 operators) with four model atoms on general
// positions; every model parameter refined when asked.
void prepare(bool derivatives) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 10, reflections + 10, 600, 8};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Run_Flags.Nph = 1;
  cs::Group_Symmetry_Type& g = at1(te::Phase_Space_Group, 1);
  cs::set_spacegroup("P m -3 m", g);
  te::Phase_Symmetry_Type& s = at1(te::Phase_Symmetry, 1);
  for (int k = 0; k < g.Multiplicity; ++k) {
    int index = 0;
    cs::searchop(g.SymOp[static_cast<std::size_t>(k)].Rotation, 1, 36, index);
    s.Rot_Index.push_back(index);
    s.Op_Translation.push_back(g.SymOp[static_cast<std::size_t>(k)].Translation);
  }
  s.Nsym = g.Multiplicity;
  s.Cen = 1;
  tlvr::crystal_metrics::set_crystal_cell({8.4f, 8.4f, 8.4f}, {90.0f, 90.0f, 90.0f}, at1(te::Phase_Cell, 1));
  te::Phase_Flags_Type& f = at1(te::Phase_Flags, 1);
  f.Jbt = 10;
  f.Nat = 4;
  f.Ext_Model = 1;
  te::Phase_Pattern_Flags_Type& pp = te::Phase_Pattern(1, 1);
  pp.Itypdata = 2;
  pp.polarp = 0.95f;
  pp.polarm = 0.9f;
  pp.Integrated_Lambda = 0.84f;
  te::Profile_Parameters.Profile_Value(1, 1, 1) = 1.0f;
  te::Profile_Parameters.Profile_Value(1, 13, 1) = 0.5f;
  te::N_Species(1) = 1;
  te::Species_Dfp(1, 1) = 0.5f;

  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  te::Atom_Parameters_Type& A = te::Atom_Parameters;
  te::Multipole_Records.clear();
  const std::array<const char*, 4> types = {"DIPO", "QUAD", "HXAP", "MULT"};
  const std::array<std::array<int, 6>, 4> exponents = {{{0, -2, 0, 0, 0, 0}, {0, -3, 0, 0, 0, 0}, {0, 4, 0, 0, 0, 0},
                                                        {2, 4, 2, 2, 4, 4}}};
  const std::array<int, 4> last = {25, 29, 33, 50};
  int number = 0;
  for (int a = 1; a <= 4; ++a) {
    const auto i = static_cast<std::size_t>(a - 1);
    at1(A.Atom_Type, a) = types[i];
    at1(A.N_t, a) = 4;
    te::Atom_Species(a, 1, 1) = -1;
    for (int c = 1; c <= 3; ++c) A.Atom_Value(a, c) = unit(random);
    A.Atom_Value(a, 5) = 1.0f;
    te::Multipole_Records.push_back(te::Multipole_Record_Type{});
    te::Multipole_Records.back().Exponents = exponents[i];
    at1(A.Spc, a) = a;
    for (int k = 19; k <= last[i]; ++k) A.Atom_Value(a, k) = 0.2f + unit(random);
    A.Atom_Value(a, last[i]) = 4.0f;
    if (a == 4)
      for (int k : {20, 22, 26, 32, 40, 50}) A.Atom_Value(a, k) = 3.0f + unit(random);
    if (derivatives)
      for (int k = 19; k <= last[i]; ++k) {
        A.Atom_Number(a, k) = ++number;
        A.Atom_Code(a, k) = 1.0f;
      }
  }
  if (derivatives) {
    te::Profile_Parameters.Profile_Number(1, 1, 1) = ++number;
    te::Profile_Parameters.Profile_Number(1, 13, 1) = ++number;
  }
  te::Run_Flags.Refined_Parameter_Count = number;
  for (int j = 1; j <= reflections; ++j) {
    te::Reflection_Arrays.GAM(j, 1) = 0.3f + 0.7f * unit(random);
    te::Reflection_Arrays.ICOD(j, 1) = 1;
  }
}

void flipping_ratios(benchmark::State& state) {
  const bool derivatives = state.range(0) != 0;
  prepare(derivatives);
  std::vector<std::array<float, 3>> h;
  for (int a = 1; h.size() < reflections; ++a)
    for (int b = 0; b <= a && h.size() < reflections; ++b)
      for (int c = 0; c <= b && h.size() < reflections; ++c) h.push_back({float(a), float(b), float(c)});
  const auto& cell = at1(te::Phase_Cell, 1);
  for (auto _ : state) {
    float sum = 0.0f;
    for (int j = 1; j <= reflections; ++j) {
      const std::array<float, 3>& q = h[static_cast<std::size_t>(j - 1)];
      const float s2 = 0.25f * (q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) / (cell.Lengths[0] * cell.Lengths[0]);
      float r = 0.0f;
      te::Multipole_Structure_Factor(1, j, 1, 48, 4, 0, 1, q, s2, r);
      sum += r;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["s_per_ratio"] =
      benchmark::Counter(static_cast<double>(reflections), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(flipping_ratios)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void density_map(benchmark::State& state) {
  prepare(false);
  // Four orbital atoms: the multipole atom becomes a d orbital.
  te::Atom_Parameters_Type& A = te::Atom_Parameters;
  at1(A.Atom_Type, 4) = "QUAD";
  te::Multipole_Records[3].Exponents = {0, -3, 0, 0, 0, 0};
  te::Control_Code = (std::filesystem::temp_directory_path() / "bench_flipping").string();
  for (auto _ : state) te::Magnetization_Density_Maps(1, 0, 4, std::array<int, 3>{61, 61, 61});
  for (const char* ext : {"_dens_1.bin", "_dens_1.vts", "_dens_1.pgrid"})
    std::filesystem::remove(te::Control_Code + ext);
}
BENCHMARK(density_map)->Unit(benchmark::kMillisecond);

}  // namespace
