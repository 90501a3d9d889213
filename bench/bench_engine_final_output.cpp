// The whole final output of a job of five patterns and three phases at the
// default dimensions (70,000 points, 20,000 reflections per pattern), each
// pattern with 20,000 measured points and a profile file: the driver's own
// work (the profiles with their background, the background recomputed, the
// steps and files in their order) with the writers it calls as they stand.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace te = tlvr::engine;

namespace {

constexpr int patterns = 5;
constexpr int phases = 3;
constexpr int points = 20000;

void make_job() {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = te::Dimension_Limits_Type{};
  te::Dimension_Limits.NPATT = patterns;
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Profile_Parameters = te::Profile_Parameters_Type(patterns);
  te::Run_Flags.Nph = phases;
  te::Run_Flags.Pcr = 0;
  te::Run_Flags.Refined_Parameter_Count = 30;
  te::Open_Run_File(2, 0, 0);
  te::Open_Run_File(1000, 0, 0);
  for (int p = 1; p <= patterns; ++p) {
    te::Pattern_Flags_Type& s = te::Pattern_Slot(p);
    s.Job = 0;
    s.Prf = 3;
    s.Pattern_Refined = 1;
    tlvr::at1(te::Measured_Patterns, p).NPTS = points;
    for (int ph = 1; ph <= phases; ++ph) {
      te::Phase_Pattern(ph, p).Contribution = 1;
      te::Phase_Reflection_Count(ph, p) = 2000;
    }
  }
}

// The profiles as the last cycle leaves them: YC without background.
void reset_profiles() {
  for (int p = 1; p <= patterns; ++p)
    for (int i = 1; i <= points; ++i) {
      te::Pattern_Points.BK(i, p) = 100.0f + 0.001f * static_cast<float>(i);
      te::Pattern_Points.YC(i, p) = 50.0f * (1.0f + std::sin(0.01f * static_cast<float>(i)));
      te::Pattern_Points.Y(i, p) = te::Pattern_Points.YC(i, p) + te::Pattern_Points.BK(i, p);
    }
}

void BM_Final_Output_Five_Patterns_Three_Phases(benchmark::State& state) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tlvr_bench_final_output";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  te::Control_Code = "bench";
  make_job();
  for (auto _ : state) {
    state.PauseTiming();
    reset_profiles();
    state.ResumeTiming();
    te::Final_Output(16, te::List_Atom_Masses);
    benchmark::DoNotOptimize(te::Pattern_Points.YC(points, patterns));
  }
  state.SetItemsProcessed(state.iterations() * patterns * points);
  tlvr::fortran_io::close_unit(7);
  tlvr::fortran_io::close_unit(8);
  te::Deallocate_Engine_Arrays();
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Final_Output_Five_Patterns_Three_Phases)->Unit(benchmark::kMillisecond);

}  // namespace
