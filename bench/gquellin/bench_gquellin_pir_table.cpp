// Reading the table of physically irreducible representations: a generated
// table of the published table's full size (10294 entries of eight
// operators each), timed whole and per entry.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "generated_pir_table.h"
#include "gquellin_pir.h"

namespace {

void BM_ReadPirTable(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_gquellin_pir";
  std::filesystem::create_directories(dir);
  gquellin_test::write_generated_table(dir / "PIR_data.txt", 8);
  for (auto _ : state) {
    bool ok = tlvr::gquellin::pir::Read_Pir_Table(dir.string() + "/");
    benchmark::DoNotOptimize(ok);
  }
  state.counters["time_per_entry"] = benchmark::Counter(
      static_cast<double>(tlvr::gquellin::pir::table_entries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadPirTable)->Unit(benchmark::kMillisecond);

}  // namespace
