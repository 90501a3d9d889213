// The magnetic structure factors for a list of reflections, with and without
// the derivatives by every atom's twelve (or, for basis functions, its
// position, B, occupancy, phase and three coefficients) parameters:
//   symmetry: 48 operators (the 24 proper cubic rotations and their
//             negatives), 4 magnetic-matrix sets, 20 magnetic atoms spread
//             over the sets, 10 000 satellites of k = (0.1, 0.2, 0.3), with
//             anisotropic betas;
//   basis:    the same operators, 4 representations of 3 basis functions
//             (real and imaginary parts), the 20 atoms spread over them.
// Counter: seconds per atom-operator-reflection term.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"

namespace {

namespace te = tlvr::engine;

// With derivatives the atoms take 20 * 12 = 240 parameters, or 20 * 9 = 180 for basis functions;
// both must fit the limit of 600 set in prepare.
constexpr int operators = 48, sets = 4, atoms = 20, reflections = 10000;

// Parallel lists: ss[i] belongs to the reflection h[i].
struct Setup {
  std::vector<std::array<float, 3>> h;
  std::vector<float> ss;
};

// Rebuilds the engine's global state from nothing, so that a benchmark does not depend on which
// one ran before it. The limits are set before the allocation that uses them.
Setup prepare(bool basis, bool derivatives) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 10, 10, 600, 8};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Profile_Parameters = te::Profile_Parameters_Type(1);
  const std::array<float, 6> cell = {6.0f, 7.0f, 8.0f, 90.0f, 100.0f, 90.0f};
  for (int i = 0; i < 6; ++i) te::Profile_Parameters.Phase_Pattern_Cell(1, i + 1, 1) = cell[static_cast<std::size_t>(i)];
  te::Run_Flags.Nph = 1;
  te::Phase_Flags_Type& f = tlvr::at1(te::Phase_Flags, 1);
  f.Jbt = 1;
  // Has to match the routine that run picks from the same flag.
  f.Isy = basis ? -2 : 0;
  f.Nat = atoms;
  f.Nvk = 2;
  f.Nvk_Minus = "Y";
  te::Phase_Block_Type& b = tlvr::at1(te::Phase_Blocks, 1);
  b.K_Vector = {{0.1f, 0.2f, 0.3f}, {-0.1f, -0.2f, -0.3f}};
  tlvr::at1(te::Phase_Space_Group, 1).Latt_Letter = 'P';
  te::Phase_Symmetry_Type& s = tlvr::at1(te::Phase_Symmetry, 1);
  // The loop below appends, so the lists are emptied first to hold exactly 48 entries.
  s.Rot_Index.clear();
  s.Op_Translation.clear();
  // The fixed seed and an equal number of draws on every path give all four benchmarks the same
  // atoms and reflections, so their times can be compared. A draw made under one flag alone would
  // break this.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int k = 1; k <= operators; ++k) {
    // Operators 1 to 24 are followed by their negatives: k = 25 gives -1 and k = 48 gives -24.
    s.Rot_Index.push_back(k <= 24 ? k : -(k - 24));
    s.Op_Translation.push_back({0.5f * static_cast<float>(k % 2), 0.0f, 0.25f * static_cast<float>(k % 4)});
    for (int j = 1; j <= sets; ++j) {
      // The magnitude runs through 1 to 24 twice while the sign alternates with k + j: for k = 1,
      // set 1 gets 1 and set 2 gets -1.
      s.Mag_Index(j, k) = (k + j) % 2 == 0 ? (k - 1) % 24 + 1 : -((k - 1) % 24 + 1);
      s.Mag_Phase(j, k) = 0.1f * static_cast<float>(j);
    }
  }
  s.Nsym = operators;
  s.Cen = 1;
  s.MagMat = sets;
  s.N_Bas = 3;
  s.Basis_Kind = {0, 1, 0};
  s.Sym_Factor = 1.0f;
  s.Sym_Factor_Sq = 1;
  for (int k = 1; k <= operators; ++k)
    for (int r = 1; r <= sets; ++r)
      for (int n = 1; n <= 3; ++n) {
        // Filled in the symmetry case too, which keeps the random sequence the same for both.
        te::Basis_Functions.Basis_Real(n, r, k) = {unit(random), unit(random), unit(random)};
        te::Basis_Functions.Basis_Imag(n, r, k) = {0.1f * unit(random), 0.0f, 0.1f * unit(random)};
      }
  const std::array<float, 7> j0 = {0.4220f, 17.684f, 0.5948f, 6.005f, 0.0043f, -0.609f, -0.0219f};
  for (int i = 0; i < 7; ++i) te::Species_Coeff(i + 1, 1, 1) = j0[static_cast<std::size_t>(i)];
  te::Atom_Parameters_Type& A = te::Atom_Parameters;
  int parameter = 0;
  for (int a = 1; a <= atoms; ++a) {
    for (int q = 1; q <= 3; ++q) A.Atom_Value(a, q) = unit(random);
    A.Atom_Value(a, 4) = 0.5f;
    A.Atom_Value(a, 5) = 1.0f;
    // Maps the draw from 0..1 to -1..1: 0.75 becomes 0.5.
    for (int q = 6; q <= 11; ++q) A.Atom_Value(a, q) = 2.0f * unit(random) - 1.0f;
    A.Atom_Value(a, 12) = 0.1f * unit(random);
    if (!basis)
      for (int q = 13; q <= 15; ++q) A.Atom_Value(a, q) = 0.002f;
    // Atoms 1, 5, 9, 13 and 17 go to set 1, and the other sets likewise get five each.
    tlvr::at1(A.Mag, a) = (a - 1) % sets + 1;
    tlvr::at1(A.Vek, a) = -1;
    tlvr::at1(A.N_t, a) = 1;
    te::Atom_Species(a, 2, 1) = 1;
    if (derivatives) {
      const std::vector<int> slots = basis ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12}
                                           : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
      for (int q : slots) {
        // Numbers run on without gaps from 1: the second atom starts at 13, or at 10 for basis
        // functions.
        A.Atom_Number(a, q) = ++parameter;
        A.Atom_Code(a, q) = 1.0f;
      }
    }
  }
  // Zero when no derivatives are wanted, in step with the flag on the next line.
  te::Run_Flags.Refined_Parameter_Count = parameter;
  te::Codeword_State.No_Atom_Codes[0] = !derivatives;
  te::Clear_Magnetic_Moments();
  Setup out;
  std::uniform_int_distribution<int> index(-6, 6);
  // Indices from -6 to 6 allow 2,197 different satellites, so the 10,000 contain repeats. The
  // added k keeps every component away from zero.
  while (static_cast<int>(out.h.size()) < reflections) {
    const std::array<float, 3> h = {static_cast<float>(index(random)) + 0.1f, static_cast<float>(index(random)) + 0.2f,
                                    static_cast<float>(index(random)) + 0.3f};
    out.h.push_back(h);
    // This is (sin(theta)/lambda)^2 = 1/(4 d^2) from the squared cell edges, with the angle of 100
    // degrees neglected: (1.1, 0.2, 0.3) gives about 0.0090.
    out.ss.push_back(0.25f * (h[0] * h[0] / 36.0f + h[1] * h[1] / 49.0f + h[2] * h[2] / 64.0f));
  }
  return out;
}

void run(benchmark::State& state, bool basis, bool derivatives) {
  const Setup setup = prepare(basis, derivatives);
  te::Magnetic_Sf_Options options;
  options.k = 1;
  for (auto _ : state) {
    float sum = 0.0f;
    for (int r = 0; r < reflections; ++r) {
      float I = 0.0f;
      const auto i = static_cast<std::size_t>(r);
      if (basis)
        te::Magnetic_Sf_Basis(1, 1, 1, operators, atoms, 0, 1, setup.h[i], setup.ss[i], I, options);
      else
        te::Magnetic_Sf_Symmetry(1, 1, 1, operators, atoms, 0, 1, setup.h[i], setup.ss[i], I, options);
      // The sum makes each result count as used, so the calls cannot be optimised away.
      sum += I;
    }
    benchmark::DoNotOptimize(sum);
  }
  // Rate and invert together turn the number of terms into seconds per term. One iteration has
  // 10,000 * 20 * 48 = 9.6 million terms, so 9.6 ms would read as 1 ns.
  state.counters["per_atom_operator_term"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * reflections * atoms * operators,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MagneticSymmetry(benchmark::State& state) { run(state, false, false); }
void BM_MagneticSymmetryDerivatives(benchmark::State& state) { run(state, false, true); }
void BM_MagneticBasis(benchmark::State& state) { run(state, true, false); }
void BM_MagneticBasisDerivatives(benchmark::State& state) { run(state, true, true); }

BENCHMARK(BM_MagneticSymmetry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagneticSymmetryDerivatives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagneticBasis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagneticBasisDerivatives)->Unit(benchmark::kMillisecond);

}  // namespace
