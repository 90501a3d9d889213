// One reading of a small control file by the engine, as every run (and every
// data file of a sequential series) makes it: the release and allocation of
// the dynamic arrays at the standard limits, the reset, the general and
// pattern lines, each pattern's wavelength, range and instrument lines and a
// phase block, for 1 and for 80 patterns, and for a phase block of several
// thousand symmetry lines. The counters give the bytes the
// engine counts and the peak resident memory of the process so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>  // getrusage

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace {

namespace te = tlvr::engine;
namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;

std::string columns_of_four(int count, int value) {
  std::string line;
  for (int k = 0; k < count; ++k) line += fio::fmt("(I4)", value);
  return line;
}

// The wavelength line of a pattern, and its instrument line with the six
// coefficients of its polynomial background and their codewords.
const char* const wavelength_line = "  1.54056  1.54439  0.5  40.0  8.0  0.91  0.0  0.0  0.0  0.0\n";
const char* const instrument_lines =
    "  0.0  0.0  0.0  0.0  0.0  0.0  1.54056  0.0  0\n"
    "  10.0  0.0  0.0  0.0  0.0  0.0\n"
    "  0.0  0.0  0.0  0.0  0.0  0.0\n";

// A phase's lines of one pattern: scale, widths, cell, preferred
// orientation and asymmetry, each with its codes.
const char* const profile_lines =
    "  1.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0\n"
    "  0.00     0.00     0.00     0.00     0.00     0.00\n"
    "  0.01000  0.00000  0.01000  0.00000  0.00000  0.00000  0.00000  0\n"
    "  0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
    "  5.00000  5.00000  5.00000  90.00000  90.00000  90.00000\n"
    "  0.00     0.00     0.00     0.00     0.00     0.00\n"
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "  0.00     0.00     0.00     0.00     0.00     0.00\n";

// A phase's head and symmetry, given by `operators` operator lines, each
// followed by `matrices` magnetic matrices, or by the symbol P 1 when there
// are none.
std::string symmetry_block(int patterns, int operators, int matrices) {
  std::string block = "Phase\n";
  const bool listed = operators > 0;
  const std::string jbt_isy = listed ? "   1  -1" : "   0   0";
  if (patterns == 1) {
    block += "   0   0   0  0.0  0.0  0.0" + jbt_isy.substr(0, 4) + "   0" + jbt_isy.substr(4) + "   0   0  1.0   0   0   0\n";
  } else {
    block += "   0   0   0" + jbt_isy + "   0   0  1.0   0   0\n" + columns_of_four(patterns, 1) + "\n";
    for (int p = 1; p <= patterns; ++p) block += "   1   0   0   0   0\n  0.0  0.0  1.0  1.0  0.0  0.0  0.0\n";
  }
  block += "P 1\n";
  if (!listed) return block;
  block += fio::fmt("(4I5)", operators, 1, 1, matrices) + "\n";
  for (int k = 0; k < operators; ++k) {
    block += "SYMM x,y,z\n";
    for (int m = 0; m < matrices; ++m) block += "MSYM u,v,w,0.0\n";
  }
  return block;
}

// One phase block in the layout of the file: its head and symmetry, and its
// lines of each pattern.
std::string phase_block(int patterns, int operators, int matrices) {
  std::string block = symmetry_block(patterns, operators, matrices);
  for (int p = 1; p <= patterns; ++p) block += profile_lines;
  return block;
}

// A control file of `patterns` patterns with the data files it names, in the
// current directory, and one phase block.
void write_control_file(int patterns, int operators, int matrices) {
  std::ofstream pcr("bench.pcr");
  pcr << "COMM a small control file\n";
  if (patterns == 1) {
    pcr << "   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
        << "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
        << wavelength_line << "   5  0.10  1.00  1.00  1.00  1.00   10.000  0.050  100.000  0.000  0.000\n"
        << "   0\n"
        << instrument_lines << phase_block(1, operators, matrices);
    return;
  }
  pcr << "NPATT" << fio::fmt("(I5)", patterns) << "    " << columns_of_four(patterns, 1) << "\n";
  pcr << "W_PAT" << std::string(1, ' ');
  for (int p = 0; p < patterns; ++p) pcr << " 1.0";
  pcr << "\n   1   0   0   0   0   0   0\n";
  for (int p = 1; p <= patterns; ++p) pcr << columns_of_four(14, 0) << "\n";
  for (int p = 1; p <= patterns; ++p) {
    const std::string name = "p" + std::to_string(p) + ".dat";
    std::ofstream(name) << "\n";
    pcr << name << "\n";
  }
  pcr << "   0   1   0   0   0   0\n";
  for (int p = 1; p <= patterns; ++p) pcr << "   0   0   1   0   4   0   1   0   0   0   0\n";
  for (int p = 1; p <= patterns; ++p) pcr << wavelength_line;
  pcr << "   5  0.10  1.00  1.00  1.00  1.00\n";
  for (int p = 1; p <= patterns; ++p) pcr << "  10.000  0.050  100.000  0.000  0.000\n";
  pcr << "   0\n";
  for (int p = 1; p <= patterns; ++p) pcr << instrument_lines;
  pcr << phase_block(patterns, operators, matrices);
}

long peak_resident_kilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Arguments: patterns, operator lines of the phase, magnetic matrices after
// each.
void BM_read_control_file(benchmark::State& state) {
  const int patterns = static_cast<int>(state.range(0));
  const int operators = static_cast<int>(state.range(1));
  const int matrices = static_cast<int>(state.range(2));
  const fs::path previous = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("tlvr_bench_pcr_" + std::to_string(patterns) + "_" +
                                                    std::to_string(operators));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  std::ofstream("pradex.dim") << "MaxPOINT = 70000 !\nMaxREFLX = 20000 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n";
  write_control_file(patterns, operators, matrices);
  te::Control_Code = "bench";
  tlvr::at1(te::Data_Codes, 1) = "bench";

  for (auto _ : state) {
    fio::open_unit(1, "bench.pcr", fio::Open_Mode::read, fio::File_Status::old);
    te::Read_Control_File(te::Symmetry_Constraints);
    fio::close_unit(1);
    if (tlvr::string_utilities::findfmt_status != 0) state.SkipWithError("the control file was not read");
  }
  state.counters["allocated_MB"] = static_cast<double>(te::Allocated_Memory) / 1.0e6;
  state.counters["peak_rss_MB"] = static_cast<double>(peak_resident_kilobytes()) / 1024.0;
  state.counters["symmetry_lines"] = static_cast<double>(tlvr::at1(te::Phase_Symmetry, 1).Sym_Text_Count);

  te::Deallocate_Engine_Arrays();
  fs::current_path(previous);
  fs::remove_all(dir);
}
// One and 80 patterns with a phase in P 1, and one pattern whose magnetic
// phase lists its 384 operators with eight magnetic matrices each (3456
// symmetry lines).
BENCHMARK(BM_read_control_file)->Args({1, 0, 0})->Args({80, 0, 0})->Args({1, 384, 8})->Unit(benchmark::kMillisecond);

}  // namespace
