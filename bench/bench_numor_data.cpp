// Numors per second through the block routines: a numor held in memory is
// counted, located and every block decoded.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"

namespace nd = tlvr::numor_data;
namespace fio = tlvr::fortran_io;

namespace {

void add_records(std::vector<std::string>& lines, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

// A numor of `frames` frames: the header blocks, then per frame an F block
// of time, monitor, total counts and two angles and an I block of `cells`
// counts.
std::vector<std::string> frame_numor(int frames, int cells) {
  std::vector<std::string> lines;
  const auto block = [&lines](char letter, int n) {
    lines.push_back(std::string(10, letter));
    add_records(lines, fio::fmt("(2I8)", n, 0));
  };
  block('R', 4711);
  block('A', 32);
  lines.push_back("KV5 EXP-12345601-Jan-24 12:00:00");
  block('A', 20);
  lines.push_back("benchmark numor");
  std::vector<float> header(50, 1.5f);
  block('F', 50);
  add_records(lines, fio::fmt("(5F16.5)", header));
  block('I', 31);
  add_records(lines, fio::fmt("(10I8)", std::vector<int>(31, 7)));
  std::vector<int> counts(static_cast<std::size_t>(cells));
  for (int c = 0; c < cells; ++c) counts[static_cast<std::size_t>(c)] = (c * 37) % 5000;
  const std::string count_lines = fio::fmt("(10I8)", counts);
  for (int j = 1; j <= frames; ++j) {
    block('F', 5);
    add_records(lines, fio::fmt("(5F16.5)", std::vector<float>{60000.0f, 1.0e6f, 5.0e5f, 1000.0f * j, 45000.0f}));
    block('I', cells);
    add_records(lines, count_lines);
  }
  return lines;
}

}  // namespace

static void BM_numor_blocks_100_frames_of_1600_cells(benchmark::State& state) {
  const std::vector<std::string> lines = frame_numor(100, 1600);
  const int n = static_cast<int>(lines.size());
  double checksum = 0.0;
  for (auto _ : state) {
    nd::Count_Blocks(lines, n);
    nd::Locate_Blocks(lines, n);
    const int frames = nd::block_counts[3];
    for (int j = 1; j <= frames; ++j) {
      const nd::Block_Place f = nd::block_place(nd::Block_Kind::F, j);
      nd::Parse_Block_F(lines, f.marker, f.last);
      const nd::Block_Place i = nd::block_place(nd::Block_Kind::I, j);
      nd::Parse_Block_I(lines, i.marker, i.last);
      checksum += nd::block_ints.back();
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines"] = n;
}
BENCHMARK(BM_numor_blocks_100_frames_of_1600_cells)->Unit(benchmark::kMillisecond);
