// The maximum-entropy density file: a map computed elsewhere, in fixed
// columns, over the whole cell or a fraction of it that the symmetry of the
// space group completes.
#include <cmath>      // lround
#include <cstdint>
#include <exception>
#include <vector>

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_density_maps.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace fourier {

namespace fio = tlvr::fortran_io;
namespace dm = tlvr::density_maps;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::text::trimmed;

namespace {

// Goes with the "(8F10.0)" that reads a line of densities; the two must change together.
constexpr int values_per_line = 8;
// Points of the completed map beyond this are refused as an allocation.
constexpr long long largest_map = 1LL << 31;

// nint: halves away from zero.
long long nearest_integer(double x) { return std::llround(x); }

// Reads the file line by line and words its errors. It keeps only a reference to the name, which
// must therefore outlive the reader, and it does not close the unit: the caller does so after a
// failure.
struct Mem_Reader {
  Numbered_Lines lines;
  const std::string& name;

  // The next line; false, with the error naming the file and the line, when
  // the file ends before it or it cannot be read.
  bool next(std::string_view what) {
    // Both the end of the file and a read error give a value other than 0 and are treated alike.
    if (lines.next() == 0) return true;
    ++lines.line_number;
    fail(what);
    return false;
  }
  void fail(std::string_view what) {
    fourier_error(fio::fmt("(4A,I0)", "Reading the Maximum Entropy Density File ", trimmed(name), ": ", what,
                           lines.line_number) );
  }
};

}  // namespace

// Reads in order a title, the grid, three lines of limits, a header and the densities. If an upper
// limit is below 1, the symmetry then fills the rest of the cell. Every failure raises the error
// and closes the unit, and job.grid is replaced only at the very end.
void Read_Mem_Density() {
  Fourier_Error = false;
  Fourier_Job_Type& job = Fourier_Job;
  Fourier_Map_Type& map = Fourier_Map;
  const int unit = open_for_reading(job.mem_file);
  if (unit == 0) return fourier_error(opening_refusal("Opening the Maximum Entropy Density File: ", job.mem_file));
  Mem_Reader file{Numbered_Lines(unit), job.mem_file};
  int file_unit = unit;
  const auto close = [&file_unit] { close_and_forget(file_unit); };

  std::array<int, 3> n{};
  if (!file.next("no title at line ") || !file.next("no grid at line ")) return close();
  // Each division must be at least 1, because the grid is used as a divisor further down.
  if (fio::read_formatted(file.lines.record, "(3I4)", n) != 0 || n[0] < 1 || n[1] < 1 || n[2] < 1) {
    fio::init_err_fortran_io();
    file.fail("bad grid at line ");
    return close();
  }
  std::array<long long, 3> factor{1, 1, 1};
  bool complete = false;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (!file.next("no limits at line ")) return close();
    std::array<float, 2> limits{};
    // Written as a negation so that a limit that is not a number is refused too; a plain "<= 0"
    // would let it through.
    if (fio::read_formatted(file.lines.record, "(2F6.0)", limits) != 0 || !(limits[1] > 0.0f)) {
      fio::init_err_fortran_io();
      file.fail("bad limits at line ");
      return close();
    }
    if (limits[1] < 1.0f) {
      // How many times the block of the file fits along the axis: a limit of 0.5 gives 2, and
      // 0.3333 gives 3.0003, rounded to 3.
      factor[axis] = std::max(1LL, nearest_integer(1.0 / limits[1]));
      complete = true;
    }
    map.map_limits[axis] = limits;
  }
  if (complete)
    for (auto& limits : map.map_limits) limits[1] = 1.0f;

  std::array<int, 3> final_grid{};
  long long points = 1;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const long long divisions = factor[axis] * n[axis];
    // Divisions are tested before the product. With both factors at most 2^31 the product is at
    // most 2^62, which a long long holds.
    points = divisions > largest_map ? largest_map + 1 : points * divisions;
    if (points > largest_map) {
      fourier_error("Allocating memory for RHO array");
      return close();
    }
    final_grid[axis] = static_cast<int>(divisions);
    map.map_step[axis] = 1.0f / static_cast<float>(divisions);
  }
  std::vector<std::uint8_t> mask;
  try {
    map.rho = dm::Density_Map(final_grid[0], final_grid[1], final_grid[2]);
    mask.assign(map.rho.size(), 0);
  } catch (const std::exception&) {
    map.rho = dm::Density_Map();
    fourier_error("Allocating memory for RHO array");
    return close();
  }
  // Storage place of a point counted from 1, x fastest: with 64 divisions along x, point (1,2,1)
  // is at 64.
  const auto offset = [&final_grid](long long i, long long j, long long k) {
    return static_cast<std::size_t>((i - 1) + final_grid[0] * ((j - 1) + final_grid[1] * (k - 1)));
  };

  if (!file.next("no header of the densities at line ")) return close();
  const long long total = static_cast<long long>(n[0]) * n[1] * n[2];
  std::vector<float> line_values;
  for (long long read = 0; read < total;) {
    if (!file.next("the densities end at line ")) {
      map.rho = dm::Density_Map();
      return close();
    }
    // The last line may be short: 20 densities are read as 8, 8 and 4, so blank fields after the
    // last one are not taken as values.
    line_values.assign(static_cast<std::size_t>(std::min<long long>(values_per_line, total - read)), 0.0f);
    if (fio::read_formatted(file.lines.record, "(8F10.0)", line_values) != 0) {
      fio::init_err_fortran_io();
      file.fail("bad density at line ");
      map.rho = dm::Density_Map();
      return close();
    }
    for (const float value : line_values) {
      // Splits the running count into indices from 1, on the grid of the file and not the
      // completed one: with n = 32 x 32 x 32, count 33 is point (2,2,1).
      const long long i = read % n[0] + 1;
      const long long j = (read / n[0]) % n[1] + 1;
      const long long k = read / (static_cast<long long>(n[0]) * n[1]) + 1;
      map.rho(static_cast<int>(i), static_cast<int>(j), static_cast<int>(k)) = value;
      // Marks the point as given by the file, so that no symmetry copy replaces it.
      mask[offset(i, j, k)] = 1;
      ++read;
    }
  }
  close();

  if (complete) {
    int mult = 0;
    std::vector<tlvr::math_3d::Vec3f> orbit;
    // Only the points of the file serve as sources, all of them marked already, so a copied value
    // is never copied on.
    for (int k = 1; k <= n[2]; ++k)
      for (int j = 1; j <= n[1]; ++j)
        for (int i = 1; i <= n[0]; ++i) {
          const std::array<int, 3> index{i, j, k};
          tlvr::math_3d::Vec3f x{};
          for (std::size_t axis = 0; axis < 3; ++axis)
            x[axis] = static_cast<float>(index[axis] - 1) / static_cast<float>(final_grid[axis]);
          cs::get_orbit(x, job.group, mult, orbit);
          for (std::size_t p = 1; p < orbit.size() && p < static_cast<std::size_t>(mult); ++p) {
            std::array<long long, 3> to{};
            bool inside = true;
            for (std::size_t axis = 0; axis < 3; ++axis) {
              // Back from a fraction to an index: 0.5 of 64 divisions gives 32, plus 1 is 33.
              to[axis] = nearest_integer(static_cast<double>(orbit[p][axis]) * final_grid[axis]) + 1;
              inside = inside && to[axis] >= 1 && to[axis] <= final_grid[axis];
            }
            // The range is tested first, since the offset of an outside point must not index the
            // mask. A filled point keeps its value, so the first copy to reach it stays.
            if (!inside || mask[offset(to[0], to[1], to[2])] != 0) continue;
            mask[offset(to[0], to[1], to[2])] = 1;
            map.rho(static_cast<int>(to[0]), static_cast<int>(to[1]), static_cast<int>(to[2])) = map.rho(i, j, k);
          }
        }
  }
  // The job takes over the completed grid, so the listing shows the divisions of the map as it now
  // stands.
  job.grid = map.grid = final_grid;
  dm::Map_Statistics(map.rho, map.rho_max, map.rho_min, map.rho_mean, map.rho_sigma);
}

}  // namespace fourier
