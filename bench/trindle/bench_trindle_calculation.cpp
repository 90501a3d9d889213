// trindle's speed: one value and one derivative evaluation of each of the
// library's nine peak shapes, the profile of the silicon job (its points
// times the reflections that touch them), and the structure factors of a
// 3 x 3 x 3 supercell of SrTiO3.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>  // setenv
#include <complex>
#include <filesystem>
#include <fstream>
#include <vector>

#include "trindle.h"
#include "tlvr_peak_shapes.h"
#include "tlvr_structure_factors.h"

namespace {

namespace ps = tlvr::peak_shapes;
namespace fs = std::filesystem;

using Value_Form = float (*)(float, ps::Par_View);
using Der_Form = void (*)(float, ps::Par_View, float&, std::optional<ps::Dpar_View>);

// Pairs the value and derivative functions of a peak shape with one parameter set, so that two
// benchmarks can run over a single table by index. The other benchmarks go through calculate,
// which writes a job file, loads it and leaves its results in trindle's globals for the timed
// loops to read.
struct Shape_Case {
  Value_Form value;
  Der_Form der;
  std::array<float, 4> par;
};

// The position in this table is the benchmark's "shape" argument, so a new row also needs the
// array size and both DenseRange bounds changed. Shorter parameter lists are filled with zeros:
// {1.5f} becomes 1.5, 0, 0, 0.
const std::array<Shape_Case, 9> shape_cases = {{
    {ps::Back_To_Back_Exp_Shape, ps::Back_To_Back_Exp_Shape_Der, {1.0f, 2.0f}},
    {ps::Exponential_Shape, ps::Exponential_Shape_Der, {1.5f}},
    {ps::Gaussian_Shape, ps::Gaussian_Shape_Der, {0.3f}},
    {ps::Hat_Shape, ps::Hat_Shape_Der, {0.3f}},
    {ps::Ikeda_Carpenter_Shape, ps::Ikeda_Carpenter_Shape_Der, {2.0f, 0.5f, 0.3f}},
    {ps::Lorentzian_Shape, ps::Lorentzian_Shape_Der, {0.3f}},
    {ps::Pseudo_Voigt_Shape, ps::Pseudo_Voigt_Shape_Der, {0.3f, 0.4f}},
    {ps::Split_Pseudo_Voigt_Shape, ps::Split_Pseudo_Voigt_Shape_Der, {0.2f, 0.4f, 0.3f, 0.6f}},
    {ps::TCH_Pseudo_Voigt_Shape, ps::TCH_Pseudo_Voigt_Shape_Der, {0.2f, 0.1f}},
}};
constexpr int points = 1000;

// Samples run from -1 in steps of 0.002: i = 0 gives -1, i = 500 gives 0 and i = 999 gives 0.998,
// so +1 itself is not reached.
void BM_shape_value(benchmark::State& state) {
  const Shape_Case& c = shape_cases[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state)
    for (int i = 0; i < points; ++i) benchmark::DoNotOptimize(c.value(-1.0f + 2.0f * i / points, c.par));
  state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_shape_value)->DenseRange(0, 8)->ArgName("shape");

void BM_shape_derivatives(benchmark::State& state) {
  const Shape_Case& c = shape_cases[static_cast<std::size_t>(state.range(0))];
  // Five slots, one more than the parameter array holds, reused by every call.
  std::array<float, 5> d{};
  for (auto _ : state)
    for (int i = 0; i < points; ++i) {
      float v = 0.0f;
      c.der(-1.0f + 2.0f * i / points, c.par, v, ps::Dpar_View(d));
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(d);
    }
  state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_shape_derivatives)->DenseRange(0, 8)->ArgName("shape");

// A job file in a folder of its own, loaded and calculated once.
fs::path job_folder() {
  // The static initialiser creates the folder on the first call; later calls return the same path.
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "tlvr_bench_trindle";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Replaces the job, reflections and pattern held in trindle's globals, so a benchmark must call it
// before its loop and cannot rely on what an earlier one left.
void calculate(const std::vector<std::string>& lines) {
  // The final 0 keeps a platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the calculation repaints the (absent) window
  // Changes the directory of the whole process; the relative names below depend on it.
  fs::current_path(job_folder());
  {
    // The inner block closes the stream, so the text is flushed to disk before the loader opens
    // the file.
    std::ofstream out("bench.qzf");
    for (const auto& l : lines) out << l << '\n';
  }
  trindle::Reset_Trindle_State();
  trindle::Load_Powder_Pattern_Qzf("bench.qzf", "bench");
  trindle::job.output_data_name = "bench.dat";
  trindle::Calc_Powder_Pattern();
}

void BM_profile_of_silicon(benchmark::State& state) {
  calculate({"Title  Silicon", "Cell 5.4310 5.4310 5.4310 90 90 90", "Spgr F d -3 m", "Jobtype   neutrons",
             "Lambda 1.56", "Pattern 20.0 0.01 95.0", "Backgd 0.0", "Atom Si Si 0.125 0.125 0.125 0.0 1.0"});
  long touched = 0;
  for (auto _ : state) {
    trindle::Calc_Pattern_Profile(trindle::job, trindle::reflections, trindle::pattern);
    benchmark::DoNotOptimize(trindle::pattern.calc.data());
  }
  // The points each reflection touches: its window, counted from the
  // profile of that reflection alone.
  for (const auto& r : trindle::reflections.Ref) {
    // A list holding a single reflection, with Num_Refs kept equal to the length of Ref.
    tlvr::reflections_utilities::Hkl_List_Type one;
    one.Num_Refs = 1;
    one.Ref = {r};
    // Fresh for each reflection, so points counted for one do not carry over to the next.
    tlvr::powder_patterns::Powder_Pattern_Type alone;
    trindle::Calc_Pattern_Profile(trindle::job, one, alone);
    // A point under two overlapping reflections counts twice, which makes touched a number of
    // point and reflection pairs, not of points.
    for (const float v : alone.calc) touched += v != 0.0f ? 1 : 0;
  }
  state.counters["points"] = trindle::pattern.npoints;
  state.counters["reflections"] = trindle::reflections.Num_Refs;
  state.SetItemsProcessed(state.iterations() * touched);
}
BENCHMARK(BM_profile_of_silicon);

void BM_structure_factors_of_a_supercell(benchmark::State& state) {
  // Parsing and setup stay outside the timing; the loop only reads the atoms, group and
  // reflections left behind.
  calculate({"Title  SrTiO3", "Cell 3.9 3.9 3.9 90 90 90", "Spgr P m -3 m", "Jobtype   neutrons", "SupCel 3 3 3 N",
             "RandomB 0.1", "Atom Sr Sr 0.5 0.5 0.5 0.44 1.0", "Atom Ti Ti 0 0 0 0.34 1.0",
             "Atom O O 0.5 0 0 0.53 3.0"});
  for (auto _ : state)
    for (auto& ref : trindle::reflections.Ref) {
      float q = 0.0f;
      std::complex<float> f;
      tlvr::structure_factors::single_structure_factor("P", "N", ref.Hkl, ref.Stl * ref.Stl, trindle::atoms_in_use,
                                                       trindle::group_in_use, q, {}, &f);
      benchmark::DoNotOptimize(q);
    }
  state.counters["atoms"] = trindle::atoms_in_use.natoms;
  state.SetItemsProcessed(state.iterations() * trindle::reflections.Num_Refs);
}
BENCHMARK(BM_structure_factors_of_a_supercell);

}  // namespace
