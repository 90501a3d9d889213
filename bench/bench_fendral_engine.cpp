// Cost of the stacking-fault engine's intensity at one reciprocal point (row
// set-up, stacking matrix, wavefunction solve, form factors) for 2, 6 and 20
// layer types, and of the form factors of layers of 200 atoms: every
// spectrum and image point is made of these; and of a whole powder pattern
// of a two-layer random model with its broadening alone, of the same pattern
// of layers 200, 50 and 1 angstrom wide, and of its 0kl image.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>

#include "fendral_engine.h"
#include "tlvr_fortran_io.h"

namespace {

namespace fe = tlvr::fendral;

// n layer types, each its own layer of `atoms` atoms of one species, every
// transition allowed with random probabilities and vectors, on a hexagonal
// cell; prepared as the program prepares a calculation.
std::unique_ptr<fe::Engine_Data> bench_model(int types, int atoms) {
  auto e = std::make_unique<fe::Engine_Data>();
  std::mt19937 random(2015);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  e->layer_type_count = types;
  e->actual_layer_count = types;
  e->cell_a = e->cell_b = 2.46;
  e->cell_c = 3.35;
  e->cell_gamma = 2.0 * std::numbers::pi / 3.0;
  e->wavelength = 1.5406;
  e->statistical_stacking = true;
  e->infinite_thickness = true;
  e->species_count = 1;
  e->species[0].xray_coefficients = {2.31, 20.8439, 1.02, 10.2075, 1.5886, 0.5687, 0.865, 51.6512, 0.2156};
  for (int t = 1; t <= types; ++t) {
    e->layer_actual_map[static_cast<std::size_t>(t - 1)] = t;
    auto& layer = e->actual_layers[static_cast<std::size_t>(t - 1)];
    for (int a = 0; a < atoms; ++a) {
      fe::Layer_Atom atom;
      atom.position = {u(random), u(random), 0.1 * u(random)};
      atom.biso = 0.5 + 0.1 * (a % 3);
      atom.species = 1;
      layer.atoms.push_back(atom);
    }
    double total = 0.0;
    for (int j = 1; j <= types; ++j) total += (e->transition_prob(j, t) = 0.1 + u(random));
    for (int j = 1; j <= types; ++j) {
      e->transition_prob(j, t) /= total;
      e->transition_vector(j, t) = {u(random) / 3.0, u(random) / 3.0, 1.0};
    }
  }
  fe::Reciprocal_Constants(*e);
  fe::Init_Transition_Damping(*e);
  fe::Scale_Positions_By_Two_Pi(*e);
  fe::GET_G(*e);
  bool ok = true;
  fe::Prepare_Symmetry_Tests(*e, ok);
  return e;
}

void BM_point_intensity(benchmark::State& state) {
  const int types = static_cast<int>(state.range(0));
  auto e = bench_model(types, 4);
  bool ok = true;
  for (auto _ : state) benchmark::DoNotOptimize(fe::PNTINT(*e, 1, 1, 0.37, ok));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_point_intensity)->Arg(2)->Arg(6)->Arg(20);

void BM_layer_form_factors_200_atoms(benchmark::State& state) {
  auto e = bench_model(1, fe::max_layer_atoms);
  fe::Row_Setup(*e, 1, 1);
  fe::Layer_Vector f{};
  const double l = 0.37;
  const double q2 = e->recip_hh + e->recip_kk + e->recip_hk + e->recip_ll * l * l;
  for (auto _ : state) {
    fe::Layer_Form_Factors(*e, f, q2, l);
    benchmark::DoNotOptimize(f);
  }
  state.SetItemsProcessed(state.iterations() * fe::max_layer_atoms);
}
BENCHMARK(BM_layer_form_factors_200_atoms);

// A two-layer random model prepared for a whole calculation (symmetry wedge,
// threshold), X-rays over 2 theta 5 to 90 degrees in steps of 0.02 degree
// with the instrument's pseudo-Voigt.
// Layers of a finite width when `width` is given.
std::unique_ptr<fe::Engine_Data> spectrum_model(double width = 0.0) {
  auto e = bench_model(2, 4);
  if (width > 0.0) {
    e->finite_lateral_size = true;
    e->lateral_width_a = e->lateral_width_b = width;
  }
  e->point_group_code = 1;
  e->two_theta_min = 5.0 * std::numbers::pi / 180.0;
  e->two_theta_max = 90.0 * std::numbers::pi / 180.0;
  e->theta_step = 0.01 * std::numbers::pi / 180.0;
  e->broadening_type = 3;
  e->pv_u = 0.01;
  e->pv_v = -0.005;
  e->pv_w = 0.005;
  e->pv_x = 0.01f;
  e->pv_dg = 2000.0f;
  e->pv_dl = 2000.0f;
  e->pv_gamma = 0.5f;
  tlvr::fortran_io::Unit_Redirect quiet(tlvr::fortran_io::stdout_unit);
  bool ok = true;
  fe::OPTIMZ(*e, "bench.flts", ok, 10);
  return e;
}

// The whole powder pattern: raw spectrum and broadening.
void BM_powder_pattern(benchmark::State& state) {
  auto e = spectrum_model();
  for (auto _ : state) {
    e->cost_evaluation_count = 0;
    bool ok = true;
    fe::GOSPEC(*e, ok);
    if (!ok || e->broadening_type == fe::broadening_none) state.SkipWithError("the pattern failed");
    benchmark::DoNotOptimize(e->broadened_spectrum.data());
  }
  state.SetItemsProcessed(state.iterations() * e->spectrum_point_count);
}
BENCHMARK(BM_powder_pattern)->Unit(benchmark::kMillisecond);

// The whole powder pattern of layers of a finite width (in angstroms): the
// spreading of every contribution over the points the width reaches.
void BM_powder_pattern_finite_layers(benchmark::State& state) {
  auto e = spectrum_model(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    e->cost_evaluation_count = 0;
    bool ok = true;
    fe::GOSPEC(*e, ok);
    if (!ok) state.SkipWithError("the pattern failed");
    benchmark::DoNotOptimize(e->broadened_spectrum.data());
  }
  state.SetItemsProcessed(state.iterations() * e->spectrum_point_count);
}
BENCHMARK(BM_powder_pattern_finite_layers)->Arg(200)->Arg(50)->Arg(1)->Unit(benchmark::kMillisecond);

// The broadening alone, on the raw spectrum of the previous evaluation.
void BM_powder_broadening(benchmark::State& state) {
  auto e = spectrum_model();
  bool ok = true;
  fe::GOSPEC(*e, ok);
  e->cost_evaluation_count = 1;
  for (auto _ : state) {
    fe::GOSPEC(*e, ok);
    benchmark::DoNotOptimize(e->broadened_spectrum.data());
  }
  state.SetItemsProcessed(state.iterations() * e->spectrum_point_count);
}
BENCHMARK(BM_powder_broadening)->Unit(benchmark::kMillisecond);

// The 0kl image of the same model up to l = 4, samples and pixels.
void BM_selected_area_image_0kl(benchmark::State& state) {
  auto e = spectrum_model();
  const std::string name = (std::filesystem::temp_directory_path() / "bench_fendral_0kl.sadp").string();
  for (auto _ : state) {
    tlvr::fortran_io::Unit_Redirect quiet(tlvr::fortran_io::stdout_unit);
    double l_upper = 4.0;
    int columns = 0;
    bool ok = true;
    fe::GETSAD(*e, fe::GLQ16, 2, l_upper, columns, name, ok);
    std::ofstream sadp(name, std::ios::binary | std::ios::trunc);
    if (ok) fe::WRTSAD(*e, sadp, name, 2, l_upper, columns, ok);
    if (!ok) state.SkipWithError("the image failed");
  }
  std::filesystem::remove(name);
}
BENCHMARK(BM_selected_area_image_0kl)->Unit(benchmark::kMillisecond);

}  // namespace
