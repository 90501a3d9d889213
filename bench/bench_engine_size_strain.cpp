// The size and strain files of one phase (91 x 361 directions each, every
// direction with its model derivatives and its table line) and the three
// diagrams of one table, for a cubic phase with an anisotropic size model of
// spherical harmonics and a quartic strain model; and the three diagrams of
// one table alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_mic_internal.h"
#include "tlvr_engine_state.h"

namespace te = tlvr::engine;

namespace {

void make_phase() {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 100, 40, 4, 8};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Run_Flags.Nph = 1;
  te::Control_Code = "bench";
  te::Pattern_Slot(1).Uni = 0;
  te::Pattern_Slot(1).Lambda = {1.5406f, 1.5406f};
  te::Phase_Pattern(1, 1).Contribution = 1;
  te::Phase_Pattern(1, 1).Npr = 7;
  te::Phase_Flags_Type& f = tlvr::at1(te::Phase_Flags, 1);
  f.Str = 1;
  f.Strain_Model = 14;
  f.Size_Model = 17;
  auto& P = te::Profile_Parameters;
  for (int s = 6; s <= 8; ++s) P.Profile_Value(1, s, 1) = 1.0f / 16.0f;
  for (int k = 1; k <= 3; ++k) P.Phase_Pattern_Cell(1, k, 1) = 4.0f;
  for (int k = 4; k <= 6; ++k) P.Phase_Pattern_Cell(1, k, 1) = 90.0f;
  P.Profile_Value(1, 3, 1) = 0.01f;   // U
  P.Profile_Value(1, 15, 1) = 0.02f;  // X
  P.Profile_Value(1, 16, 1) = 0.05f;  // Y
  P.Profile_Value(1, 18, 1) = 0.3f;   // S_400
  P.Profile_Value(1, 19, 1) = 0.1f;   // S_220
  P.Profile_Value(1, 33, 1) = 0.4f;   // Xi
  for (int s = 51; s <= 55; ++s) P.Profile_Value(1, s, 1) = 0.02f * static_cast<float>(s - 50);
  tlvr::crystal_metrics::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, tlvr::at1(te::Phase_Cell, 1));
}

template <void (*Writer)(int, int)>
void BM_Size_Strain_File(benchmark::State& state) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tlvr_bench_size_strain";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  make_phase();
  for (auto _ : state) Writer(1, 1);
  state.SetItemsProcessed(state.iterations() * 91 * 361);
  te::Deallocate_Engine_Arrays();
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Size_Strain_File<te::Write_Size_File>)->Name("BM_Size_File_With_Diagrams")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Size_Strain_File<te::Write_Strain_File>)->Name("BM_Strain_File_With_Diagrams")->Unit(benchmark::kMillisecond);

// The three diagrams of one normalised table (61^3 grid points).
void BM_Size_Strain_Diagram(benchmark::State& state) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tlvr_bench_size_strain_diagram";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  make_phase();
  auto table = std::make_unique<te::detail::Direction_Table>();
  for (int t = 0; t < te::detail::diagram_thetas; ++t)
    for (int p = 0; p < te::detail::diagram_phis; ++p)
      (*table)[static_cast<std::size_t>(t * te::detail::diagram_phis + p)] =
          0.5f + 0.4f * std::cos(0.0349f * static_cast<float>(t)) * std::cos(0.0175f * static_cast<float>(p));
  for (auto _ : state) te::detail::Write_Size_Strain_Diagram(1, *table, "bench_diagram", "size");
  state.SetItemsProcessed(state.iterations() * 61 * 61 * 61);
  te::Deallocate_Engine_Arrays();
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Size_Strain_Diagram)->Unit(benchmark::kMillisecond);

}  // namespace
