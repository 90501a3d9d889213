// fourier on inputs whose answer is known: the Patterson peaks of a lead
// atom in P n m a, the density of a Gaussian atom on its own scale, peak
// densities of any size in the peaks file, the structure export with its
// occupancies, and counts and values that no map can take refused before
// anything is allocated.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "fourier.h"
#include "fourier_testing.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

using fourier::Fourier_Job;
using fourier::Fourier_Map;
using fourier_testing::run_steps;
using tool_tests::file_text;
using tool_tests::run_program;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

using Frac = std::array<double, 3>;

// Reflection lines "h k l |F| |F| phase" of point scatterers f(s) = Z
// exp(-B s^2) in an orthogonal cell, over the whole box of indices.
std::string reflection_lines(const std::vector<Frac>& atoms, double z, double b, const std::array<double, 3>& cell,
                             const std::array<int, 3>& box, bool with_phase) {
  std::ostringstream out;
  out.precision(9);
  for (int h = -box[0]; h <= box[0]; ++h)
    for (int k = -box[1]; k <= box[1]; ++k)
      for (int l = -box[2]; l <= box[2]; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const double s2 = (h * h / (cell[0] * cell[0]) + k * k / (cell[1] * cell[1]) + l * l / (cell[2] * cell[2])) / 4;
        std::complex<double> f = 0.0;
        for (const Frac& x : atoms)
          f += std::polar(z * std::exp(-b * s2), 2 * std::numbers::pi * (h * x[0] + k * x[1] + l * x[2]));
        const double phase = with_phase ? std::arg(f) * 180 / std::numbers::pi : 0.0;
        out << h << ' ' << k << ' ' << l << ' ' << std::abs(f) << ' ' << std::abs(f) << ' ' << phase << '\n';
      }
  return out.str();
}

// A vector folded by the point symmetry m m m into [0, 1/2]^3.
Frac folded(Frac u) {
  for (double& c : u) {
    c -= std::floor(c);
    c = std::min(c, 1.0 - c);
  }
  return u;
}

double folded_distance(const Frac& a, const Frac& b, const std::array<double, 3>& cell) {
  const Frac fa = folded(a), fb = folded(b);
  double d2 = 0;
  for (int i = 0; i < 3; ++i) d2 += std::pow((fa[i] - fb[i]) * cell[i], 2);
  return std::sqrt(d2);
}

TEST(FourierRealInputs, PattersonPeaksOfLeadInPnmaAreTheVectorsOfThePattersonGroup) {
  const std::array<double, 3> cell{8.48, 5.40, 6.96};
  const double x = 0.1878, z = 0.1674;
  const std::vector<Frac> lead{{x, 0.25, z}, {0.5 - x, 0.75, 0.5 + z}, {-x, 0.75, -z}, {0.5 + x, 0.25, 0.5 - z}};
  Scratch_Directory dir("fourier_patterson");
  write_file(dir / "pb.fou", reflection_lines(lead, 82.0, 1.5, cell, {8, 5, 7}, false));
  run_steps("cell 8.48 5.40 6.96 90 90 90\nspgr P n m a\nfour patt fosq\nfile fou " + (dir / "pb.fou").string() + "\n",
            4);
  ASSERT_FALSE(fourier::Fourier_Error);
  Fourier_Job.n_peaks = 10;
  Fourier_Job.peaks_file = (dir / "pb.pks").string();
  {
    tlvr::fortran_io::Unit_Redirect out(fourier_testing::listing_test_unit);
    fourier::listing_unit = fourier_testing::listing_test_unit;
    fourier::Write_Peaks_File();
    fourier::listing_unit = 0;
  }
  ASSERT_FALSE(fourier::Fourier_Error);
  // The interatomic vectors: the origin (the 4 atoms on themselves) and
  // three Harker peaks of 4 pairs each, shared by the 2, 4 and 2 points of
  // their sites in the Patterson group: half, a quarter and half the
  // origin's height.
  const std::vector<Frac> vectors{{0, 0, 0}, {2 * x - 0.5, 0.5, 0.5}, {2 * x, 0.5, 2 * z}, {0.5, 0, 2 * z - 0.5}};
  const std::vector<double> heights{1.0, 0.5, 0.25, 0.5};
  const float origin = fourier::peaks.at(0)[4];
  std::vector<int> found(vectors.size(), 0);
  for (int i = 0; i < fourier::n_peaks_found; ++i) {
    const auto& p = fourier::peaks[static_cast<std::size_t>(i)];
    if (p[4] < 0.15f * origin) continue;  // ripples of the finite sum
    int near = -1;
    for (std::size_t v = 0; v < vectors.size(); ++v)
      if (folded_distance({p[0], p[1], p[2]}, vectors[v], cell) < 0.1) near = static_cast<int>(v);
    ASSERT_GE(near, 0) << "a strong peak at " << p[0] << " " << p[1] << " " << p[2] << " is no interatomic vector";
    ++found[static_cast<std::size_t>(near)];
    EXPECT_NEAR(p[4] / origin, heights[static_cast<std::size_t>(near)], 0.05) << "peak " << i + 1;
  }
  // Each vector once: none missing, none listed twice.
  for (std::size_t v = 0; v < vectors.size(); ++v) EXPECT_EQ(found[v], 1) << "vector " << v;
  // The peaks' site factors are those of the Patterson group m m m: the
  // origin sits on all its mirrors (1/8).
  EXPECT_FLOAT_EQ(fourier::peaks[0][3], 0.125f);
}

TEST(FourierRealInputs, TheMapIsTheDensityOnItsOwnScale) {
  // One Gaussian atom at the origin of a cubic cell: rho(r) = Z (4 pi / B)^1.5
  // exp(-4 pi^2 r^2 / B), and nothing far from it once F000 = Z is added.
  const double z = 26.0, b = 6.0, a = 6.0;
  Scratch_Directory dir("fourier_scale");
  write_file(dir / "g.fou", reflection_lines({{0, 0, 0}}, z, b, {a, a, a}, {11, 11, 11}, true));
  run_steps("cell 6 6 6 90 90 90\nspgr P 1\nfour fobs\nf000 26\ngrid 24 24 24\nfile fou " + (dir / "g.fou").string() +
                "\n",
            4);
  ASSERT_FALSE(fourier::Fourier_Error);
  const double peak = z * std::pow(4 * std::numbers::pi / b, 1.5);
  EXPECT_NEAR(Fourier_Map.rho(1, 1, 1), peak, 0.02 * peak);
  EXPECT_FLOAT_EQ(Fourier_Map.rho(1, 1, 1), Fourier_Map.rho_max);
  // Half way across the cell the density has fallen to nothing.
  EXPECT_NEAR(Fourier_Map.rho(13, 13, 13), 0.0, 0.01 * peak);
  // The mean of the density is F000 / V.
  EXPECT_NEAR(Fourier_Map.rho_mean, z / (a * a * a), 1e-4);
}

TEST(FourierRealInputs, PeakDensitiesOfAnySizeReadBack) {
  fourier::Init_Fourier_Data();
  const std::vector<float> densities{12.5f, 34885.2383f, 123456.78f, -2.5e9f, 7.0e20f};
  fourier::peaks.clear();
  for (float d : densities) fourier::peaks.push_back({0.5f, 0.25f, 0.125f, 1.0f, d});
  fourier::n_peaks_found = static_cast<int>(densities.size());
  tlvr::fortran_io::Unit_Redirect out(733);
  fourier::Write_Peak_List(733);
  std::istringstream lines(out.output());
  std::string line;
  std::size_t read = 0;
  while (std::getline(lines, line)) {
    if (line.find("Pk_") == std::string::npos) continue;
    std::istringstream words(line);
    std::string label;
    std::array<double, 5> v{};
    words >> label >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
    ASSERT_TRUE(words) << line;
    EXPECT_DOUBLE_EQ(v[0], 0.5);
    EXPECT_NEAR(v[4], densities[read], 1e-6 * std::abs(densities[read]) + 1e-4) << line;
    // The columns of the small values stay where they were.
    EXPECT_EQ(line.substr(0, 11), std::string(11 - label.size(), ' ') + label);
    ++read;
  }
  EXPECT_EQ(read, densities.size());
}

TEST(FourierRealInputs, CountsAndValuesNoMapCanTakeAreRefused) {
  Scratch_Directory dir("fourier_refusals");
  write_file(dir / "big.fou", "100000 0 0 10 10 0\n1 0 0 5 5 0\n");
  write_file(dir / "ok.fou", "1 0 0 5 5 0\n");
  write_file(dir / "inf.fou", "1 0 0 " + std::string(70, '9') + " 5 0\n");
  const std::string head = "cell 8 8 8 90 90 90\nspgr P 1\nfour fobs\n";
  struct Case {
    std::string directives;
    int step;
    std::string says;
  };
  const std::vector<Case> cases{
      {"scan 99999999\n", 2, "The number of peaks to search must be from 0 to 10000"},
      {"scan -3\n", 2, "The number of peaks to search"},
      {"list dist 1.0 99999999\n", 2, "The distance limits must be from 0 to 50.0"},
      {"list dist 1.0 1e400\n", 2, "In List Dist values"},
      {"cell 8 8 inf 90 90 90\n", 2, "Cell Parameters in Input File"},
      {"f000 1e400\n", 2, "F000 Parameters"},
      {"atom Fe 0.1 nan 0.3\n", 2, "Coordinates of the atom are wrong"},
      {"file fou " + (dir / "big.fou").string() + "\n", 3, "has more points than the 16777216 a map may have"},
      {"file fou " + (dir / "inf.fou").string() + "\n", 3, "A value of the reflection is not a finite number"},
  };
  for (const Case& c : cases) {
    const std::string listing = run_steps(head + c.directives, 4);
    EXPECT_TRUE(fourier::Fourier_Error) << c.directives;
    EXPECT_NE(listing.find(c.says), std::string::npos) << c.directives << listing;
    EXPECT_EQ(Fourier_Map.rho.size(), 0u) << c.directives;
  }
  // The limits themselves are taken.
  run_steps(head + "scan 10000\nlist dist 1.0 50\nfile fou " + (dir / "ok.fou").string() + "\n", 4);
  EXPECT_FALSE(fourier::Fourier_Error);
  EXPECT_EQ(Fourier_Job.n_peaks, 10000);
}

TEST(FourierRealInputs, TheStructureExportKeepsTheOccupanciesGiven) {
  Scratch_Directory dir("fourier_pdb");
  // Fe1 on a general position of P -1 with the factor 0.5 (half occupied),
  // O1 on the inversion centre without an occupancy (fully occupied).
  write_file(dir / "s.inp",
             "cell 6 7 8 90 90 90\nspgr P -1\nfour fobs\natom Fe1 0.1 0.2 0.3 0.5\natom O1 0 0 0\nfile fou s.fou\n");
  write_file(dir / "s.fou", "1 0 0 5 5 0\n0 1 0 4 4 0\n");
  const auto run = run_program(FOURIER_EXECUTABLE, {"s"}, "", dir.path);
  ASSERT_EQ(run.status, 0) << file_text(dir / "s.fout");
  std::vector<double> occupancies;
  std::istringstream lines(file_text(dir / "s.pdb"));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("ATOM")) occupancies.push_back(std::stod(line.substr(54, 6)));
  EXPECT_EQ(occupancies, (std::vector<double>{0.5, 0.5, 1.0}));
}

}  // namespace
