// Numors per second through the block routines (a numor held in memory is
// counted, located and every block decoded), through the KV5 reader, and
// through the KP1 frame-file reader picking three frames of a long file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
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

// The header blocks of a numor of `code` with 2 angles, `frames` frames of
// `cells` cells.
std::vector<std::string> header_blocks(const std::string& code, int frames, int cells) {
  std::vector<std::string> lines;
  const auto block = [&lines](char letter, int n) {
    lines.push_back(std::string(10, letter));
    add_records(lines, fio::fmt("(2I8)", n, 0));
  };
  block('R', 4711);
  block('A', 32);
  lines.push_back(code + " EXP-12345601-Jan-24 12:00:00");
  block('A', 20);
  lines.push_back("benchmark numor");
  block('I', 31);
  std::vector<int> ints(31, 0);
  ints[4] = 2;  // angles
  ints[6] = frames;
  ints[23] = cells;
  add_records(lines, fio::fmt("(10I8)", ints));
  block('F', 50);
  add_records(lines, fio::fmt("(5F16.5)", std::vector<float>(50, 1.5f)));
  return lines;
}

// One frame: an F block of time, monitor, total counts and two angles, and
// the I block of the counts.
void add_frame(std::vector<std::string>& lines, int j, int cells, const std::string& count_lines) {
  lines.push_back(std::string(10, 'F'));
  add_records(lines, fio::fmt("(2I8)", 5, 0));
  add_records(lines, fio::fmt("(5F16.5)", std::vector<float>{60000.0f, 1.0e6f, 5.0e5f, 1000.0f * j, 45000.0f}));
  lines.push_back(std::string(10, 'I'));
  add_records(lines, fio::fmt("(2I8)", cells, 0));
  add_records(lines, count_lines);
}

std::string count_lines_of(int cells) {
  std::vector<int> counts(static_cast<std::size_t>(cells));
  for (int c = 0; c < cells; ++c) counts[static_cast<std::size_t>(c)] = (c * 37) % 5000;
  return fio::fmt("(10I8)", counts);
}

// A KV5 numor of `frames` frames of `cells` cells.
std::vector<std::string> frame_numor(int frames, int cells) {
  std::vector<std::string> lines = header_blocks("KV5", frames, cells);
  const std::string counts = count_lines_of(cells);
  for (int j = 1; j <= frames; ++j) add_frame(lines, j, cells, counts);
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

namespace {

std::string bench_file(const std::string& name, const std::vector<std::string>& lines) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("tlvr_bench_" + name);
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
  return path.string();
}

// A KV5 numor file of 20 frames of 16384 cells.
const std::string& kv5_file() {
  static const std::string file = bench_file("kv5_numor", frame_numor(20, 16384));
  return file;
}

// A KP1 frame file of 1000 frames of 256 cells: the header, then per frame
// an S block, the frame's F block and its I block.
const std::string& kp1_file() {
  static const std::string file = [] {
    std::vector<std::string> lines = header_blocks("KP1", 1000, 256);
    const std::string counts = count_lines_of(256);
    for (int k = 1; k <= 1000; ++k) {
      lines.push_back(std::string(10, 'S'));
      add_records(lines, fio::fmt("(6I8)", k, 0, 0, 0, 0, 0));
      add_frame(lines, k, 256, counts);
    }
    return bench_file("kp1_frames", lines);
  }();
  return file;
}

}  // namespace

static void BM_kv5_numor_20_frames_of_16384_cells(benchmark::State& state) {
  const std::string& file = kv5_file();
  nd::Powder_Scan_Type scan;
  for (auto _ : state) {
    nd::Load_Scan_KV5(file, scan);
    benchmark::DoNotOptimize(scan.counts.data.data());
  }
  if (nd::err_numor) state.SkipWithError(nd::err_numor_message.c_str());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_kv5_numor_20_frames_of_16384_cells)->Unit(benchmark::kMillisecond);

// Three frames far apart, one behind the others, read from the open file.
static void BM_kp1_three_frames_of_1000(benchmark::State& state) {
  const std::string& file = kp1_file();
  const std::vector<int> frames{900, 17, 500};
  for (auto _ : state) {
    nd::Crystal_Scan_Type scan;  // a new record: the header is read too
    nd::Load_Scan_KP1(file, scan, frames);
    benchmark::DoNotOptimize(scan.counts.data.data());
    if (nd::err_numor) state.SkipWithError(nd::err_numor_message.c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_kp1_three_frames_of_1000)->Unit(benchmark::kMillisecond);
