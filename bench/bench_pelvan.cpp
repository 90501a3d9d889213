// pelvan's hot loops: G(r) of a 2 x 2 x 2 super-cell of a 20-atom cell on
// the default grid (pairs per second), the Qmax termination of 3981 points
// (the forward and inverse transform of 2N - 1 points for N = 1991), and the
// direct transform of 4000 Q values onto 2000 r values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pelvan.h"
#include "tlvr_fft.h"
#include "tlvr_fortran_io.h"

namespace {

namespace fio = tlvr::fortran_io;

// A P 1 cell of 20 atoms of two species at random positions, read as pelvan
// reads it, with the pair kinds and the shell set.
bool set_up_job() {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_pelvan.qzf";
  {
    // The inner block closes the stream, and so writes out its buffer, before the file is read
    // back below.
    std::ofstream out(file);
    out << "Cell 7.1 7.9 8.3 90 97 90\nSpgr P 1\nSUPCEL 2 2 2 N\n";
    // The fixed seed gives the same atoms on every run with the same standard library, which keeps
    // timings comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = 1; i <= 20; ++i)
      out << "Atom " << (i % 2 ? "Si" : "O") << i << " " << (i % 2 ? "Si" : "O") << " " << u(random) << " "
          << u(random) << " " << u(random) << " 0.5 1.0\n";
  }
  fio::Unit_Redirect console(6);
  fio::Unit_Redirect keyboard(5);
  fio::Unit_Redirect listing(pelvan::Pdf_Job_Settings.out_unit);
  try {
    // The name is passed without its extension, which goes separately as the second argument.
    pelvan::Read_Pdf_Input(std::filesystem::path(file).replace_extension().string(), "QZF");
    pelvan::Set_Radiation_Factors();
  } catch (const pelvan::Run_Ended&) {
    // A job that ends early is turned into a result the benchmark can report, instead of an
    // exception that leaves it.
    return false;
  }
  auto& p = pelvan::PDF_Pattern;
  p.xmin = 0.1f;
  p.step = 0.01f;
  p.xmax = 20.0f;
  // The number of points follows from the grid: (20.0 - 0.1) / 0.01 + 1 = 1991. Change it together
  // with xmin, step or xmax.
  pelvan::Allocate_Pdf_Pattern(p, 1991);
  for (int i = 0; i < p.npts; ++i) p.x[static_cast<std::size_t>(i)] = p.xmin + p.step * static_cast<float>(i);
  const auto& l = pelvan::Pdf_Job_Settings.cell.Lengths;
  // The outer limit goes past xmax by the longest cell edge, to leave room for the offset between
  // two atoms inside the cell.
  pelvan::Set_Shell_Indices(pelvan::Pdf_Job_Settings.cell, p.xmin, std::max({l[0], l[1], l[2]}) + p.xmax,
                            pelvan::Lattice_Shell);
  return true;
}

void BM_pelvan_compute_pdf(benchmark::State& state) {
  if (!set_up_job()) {
    state.SkipWithError("the job cannot be read");
    return;
  }
  pelvan::Pdf_Job_Settings.write_pairs = true;
  std::size_t pairs = 0;
  for (auto _ : state) {
    // Clears what the iteration before left in the calculated curve, so each one starts from the
    // same state. The fill is timed too.
    std::fill(pelvan::PDF_Pattern.ycalc.begin(), pelvan::PDF_Pattern.ycalc.end(), 0.0f);
    fio::Unit_Redirect console(6);
    pelvan::Compute_Pdf();
    pairs += pelvan::Pairs_PDF.pair_keys.size();
    benchmark::DoNotOptimize(pelvan::PDF_Pattern.ycalc.data());
  }
  // pairs adds up over all iterations and the rate flag divides it by the elapsed time.
  state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_pelvan_compute_pdf)->Unit(benchmark::kMillisecond);

void BM_pelvan_qmax_termination(benchmark::State& state) {
  std::vector<tlvr::fft::Complex> z(3981);
  // Only the first 1991 of the 3981 points are filled; the rest stay zero as padding.
  for (std::size_t k = 0; k < 1991; ++k) z[k] = {std::sin(0.01f * static_cast<float>(k)), 0.0f};
  for (auto _ : state) {
    std::vector<tlvr::fft::Complex> f = tlvr::fft::Fft_Complex(z);
    // Keeps 600 terms at each end, 0 to 599 and 3381 to 3980. The cleared middle holds the highest
    // frequencies, because a discrete transform stores the negative ones in its upper half.
    for (std::size_t k = 600; k < 3381; ++k) f[k] = {0.0f, 0.0f};
    f = tlvr::fft::Fft_Complex(f, std::nullopt, true);
    benchmark::DoNotOptimize(f.data());
  }
}
BENCHMARK(BM_pelvan_qmax_termination)->Unit(benchmark::kMicrosecond);

void BM_pelvan_fourier_transform(benchmark::State& state) {
  // The pattern is shared with the other pelvan benchmark, so it is replaced whole to drop that
  // grid and its curves.
  pelvan::PDF_Pattern = pelvan::PDF_Pattern_Type{};
  pelvan::Allocate_Pdf_Pattern(pelvan::PDF_Pattern, 2000);
  for (int i = 0; i < 2000; ++i) pelvan::PDF_Pattern.x[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i + 1);
  pelvan::Data_Table data;
  for (int i = 1; i <= 4000; ++i) {
    const float q = 0.01f * static_cast<float>(i);
    // A damped sine with a single distance, 2.5, so the transform should peak near r = 2.5. At the
    // last Q, 40, the damping is exp(-8), about 0.0003, so cutting the data there adds little
    // ripple.
    data.push_back({q, std::sin(2.5f * q) * std::exp(-0.005f * q * q)});
  }
  pelvan::Pdf_Job_Settings.use_modification = state.range(0) != 0;
  for (auto _ : state) {
    fio::Unit_Redirect console(6);
    // Each call covers 4000 Q values for 2000 r values, 8 million terms if summed directly.
    pelvan::Fourier_Transform_Data(data);
    benchmark::DoNotOptimize(pelvan::PDF_Pattern.yobs.data());
  }
}
BENCHMARK(BM_pelvan_fourier_transform)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
