// Density maps: the peak search and the iso-surface mesh of a 128^3 map of
// Gaussian blobs, and the contour segments of a 1000 x 1000 array at 20
// levels.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_density_maps.h"

namespace dm = tlvr::density_maps;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

// Both the size of the shared map and the dimensions handed to the mesh routine, which have to
// agree.
constexpr int grid = 128;

// Gaussian blobs at a few sites and their images by the group's operators,
// on a grid of n^3 points over a cell of 10 angstrom.
dm::Density_Map blob_map(int n, const cs::Group_Symmetry_Type& g) {
  const std::array<std::array<float, 3>, 4> sites{{{0.1f, 0.2f, 0.3f},
                                                   {0.35f, 0.05f, 0.4f},
                                                   {0.2f, 0.45f, 0.15f},
                                                   {0.42f, 0.33f, 0.07f}}};
  // The map starts from a slightly negative background, to which the blobs are added, so the top
  // of a lone blob is 0.95.
  dm::Density_Map rho(n, n, n, -0.05f);
  for (const auto& s : sites)
    for (const auto& op : g.SymOp) {
      // The image may fall outside the cell; the floor below brings it back. A coordinate of -0.1
      // becomes 0.9, which is grid step 115 for n = 128.
      const auto c = cs::applyso(op, dm::Vec3<float>{s[0], s[1], s[2]});
      // Only the grid points within 0.15 of the image are touched.
      const int reach = static_cast<int>(0.15f * n) + 1;
      // Steps counted from 0. Rounding can give n itself, which wrap takes back to the first
      // point.
      std::array<int, 3> centre{};
      for (int a = 0; a < 3; ++a) centre[a] = static_cast<int>(std::lround((c[a] - std::floor(c[a])) * n));
      for (int dk = -reach; dk <= reach; ++dk)
        for (int dj = -reach; dj <= reach; ++dj)
          for (int di = -reach; di <= reach; ++di) {
            // Squared distance in square angstrom, with 100 as the square of the 10 angstrom edge
            // and the axes taken as orthogonal. For n = 128 the reach is 20 steps or 1.56
            // angstrom, where the exponential is down to about 1e-6, so the cut leaves no visible
            // edge.
            const float r2 = 100.0f * static_cast<float>(di * di + dj * dj + dk * dk) / static_cast<float>(n * n);
            // Maps any step to the map's indices 1 to n. The second remainder is needed because %
            // keeps the sign in C++: for n = 128, -3 gives 126 and 128 gives 1.
            const auto wrap = [n](int i) { return ((i % n) + n) % n + 1; };
            rho(wrap(centre[0] + di), wrap(centre[1] + dj), wrap(centre[2] + dk)) += std::exp(-r2 / 0.18f);
          }
    }
  return rho;
}

// Built on the first call and then shared, so the peak search uses the same operators that made
// the map.
const cs::Group_Symmetry_Type& group() {
  static const cs::Group_Symmetry_Type g = [] {
    cs::Group_Symmetry_Type s;
    cs::set_spacegroup("P 1 21/c 1", s);
    return s;
  }();
  return g;
}

// Built once and read by two benchmarks. Each takes its reference ahead of the timed loop, which
// keeps the construction out of the measurement.
const dm::Density_Map& map128() {
  static const dm::Density_Map rho = blob_map(grid, group());
  return rho;
}

void BM_Search_Peaks_Map(benchmark::State& state) {
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell({10.0f, 10.0f, 10.0f}, {90.0f, 95.0f, 90.0f}, cell);
  const dm::Density_Map& rho = map128();
  dm::Matrix<float> peaks(5, 40);
  for (auto _ : state) {
    // Set back in each pass to 40, the number of columns of peaks, so no pass depends on the count
    // left by the one before.
    int npeaks = 40;
    dm::Search_Peaks_Map(rho, group(), cell, npeaks, peaks, true);
    benchmark::DoNotOptimize(npeaks);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rho.size()));
}
BENCHMARK(BM_Search_Peaks_Map)->Unit(benchmark::kMillisecond);

void BM_Calc_Isosurface_Mesh(benchmark::State& state) {
  const dm::Density_Map& rho = map128();
  // On a lone blob this level lies about 0.33 angstrom, or four grid steps, from the centre.
  const std::vector<float> levels{0.5f};
  std::vector<int> counts(1);
  dm::Matrix<float> vertices(4, dm::max_mesh_vertices);
  for (auto _ : state) {
    dm::Calc_Isosurface_Mesh(rho, grid, grid, grid, 1, levels, "TT", counts, vertices);
    benchmark::DoNotOptimize(counts[0]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rho.size()));
}
BENCHMARK(BM_Calc_Isosurface_Mesh)->Unit(benchmark::kMillisecond);

void BM_Contour_Segments_2D(benchmark::State& state) {
  constexpr int n = 1000;
  dm::Matrix<float> d(n, n);
  std::vector<float> x(n), y(n);
  for (int i = 1; i <= n; ++i) x[i - 1] = y[i - 1] = static_cast<float>(i) / n;
  // The matrix counts from 1 and the vectors from 0. The product swings between about -1 and 1, so
  // every level below is crossed.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      d(i, j) = std::sin(12.0f * x[i - 1]) * std::cos(9.0f * y[j - 1]);
  std::vector<float> levels(20);
  // Levels from -0.95 to 0.95 in steps of 0.1. They pass 0 by at -0.05 and 0.05, and so avoid the
  // value at which the zero lines of the sine and the cosine cross.
  for (int k = 0; k < 20; ++k) levels[k] = -0.95f + 0.1f * static_cast<float>(k);
  dm::Matrix<float> points(3, dm::max_contour_points);
  for (auto _ : state) {
    int count = 0;
    dm::Contour_Segments_2D(d, 1, n, 1, n, x, y, levels, 20, count, points);
    benchmark::DoNotOptimize(count);
  }
  // The cast comes first so that the product is formed in 64 bits.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * n);
}
BENCHMARK(BM_Contour_Segments_2D)->Unit(benchmark::kMillisecond);

}  // namespace
