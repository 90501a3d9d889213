// The peaks of maps made of Gaussian blobs at known places: how many are
// found, their site occupancies and densities, holes of difference maps,
// and the peaks file line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fourier.h"
#include "fourier_testing.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tool_tests.h"

namespace {

using fourier::Fourier_Job;
using fourier::Fourier_Map;
using tool_tests::file_text;
using tool_tests::lines_of;
using tool_tests::Scratch_Directory;
using Vec3f = tlvr::math_3d::Vec3f;

// Centre in fractions of the cell edges and density at the centre. A negative height digs a hole,
// as the difference map test needs.
struct Blob {
  Vec3f x;
  float height;
};

// A 32^3 map of a cubic cell of edge 10 holding a Gaussian blob (sigma
// 0.4 angstrom) at every image of each blob by the group.
void set_blob_map(const std::vector<Blob>& blobs) {
  constexpr int n = 32;
  // Fourier_Map is shared by the tests, so a new map drops the densities of the run before. The
  // loops below add to what it holds.
  Fourier_Map.rho = tlvr::density_maps::Density_Map(n, n, n);
  Fourier_Map.grid = Fourier_Job.grid = {n, n, n};
  for (const Blob& blob : blobs) {
    int mult = 0;
    std::vector<Vec3f> orbit;
    // The group must already be set in Fourier_Job, which is why Peak_Run runs the directives
    // before it calls this function.
    tlvr::crystallographic_symmetry::get_orbit(blob.x, Fourier_Job.group, mult, orbit);
    for (const Vec3f& centre : orbit)
      for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= n; ++j)
          for (int i = 1; i <= n; ++i) {
            const std::array<int, 3> index{i, j, k};
            double d2 = 0.0;
            for (int a = 0; a < 3; ++a) {
              // Grid indices count from 1: index 9 stands for 8/32 = 0.25.
              double t = (index[a] - 1) / static_cast<double>(n) - centre[a];
              // Takes the nearest lattice image, so a blob at the cell edge continues on the other
              // side: 31/32 from a centre at 0 becomes -1/32.
              t -= std::round(t);
              d2 += 100.0 * t * t;
            }
            // 0.16 is sigma squared. One grid step from the centre d2 is about 0.098, which leaves
            // about 0.74 of the height. Blobs are summed, so they must lie well apart to keep
            // their own heights.
            Fourier_Map.rho(i, j, k) += blob.height * static_cast<float>(std::exp(-d2 / (2 * 0.16)));
          }
  }
}

// Runs the peak search in its constructor and keeps the listing and the peaks file as text. The
// job and the peaks stay in the fourier globals, where a later Peak_Run replaces them.
struct Peak_Run {
  Scratch_Directory dir{"fourier_peaks"};
  std::string listing;
  std::string peaks_file;
  Peak_Run(const std::string& group, int wanted, const std::vector<Blob>& blobs) {
    fourier_testing::run_steps("cell 10 10 10 90 90 90\nspgr " + group + "\n");
    set_blob_map(blobs);
    Fourier_Job.n_peaks = wanted;
    Fourier_Job.peaks_file = (dir / "job.pks").string();
    tlvr::fortran_io::Unit_Redirect out(fourier_testing::listing_test_unit);
    fourier::listing_unit = fourier_testing::listing_test_unit;
    fourier::Write_Peaks_File();
    // Set back while the redirect still exists, so nothing later writes to the captured unit.
    fourier::listing_unit = 0;
    listing = out.output();
    peaks_file = file_text(dir / "job.pks");
  }
};

TEST(FourierPeaks, TheSeparateMaximaOfTheAsymmetricUnit) {
  Peak_Run run("P 1", 10, {{{0.25f, 0.25f, 0.25f}, 5}, {{0.75f, 0.25f, 0.5f}, 4}, {{0.5f, 0.75f, 0.0f}, 3},
                           {{0.0f, 0.5f, 0.75f}, 2}});
  ASSERT_FALSE(fourier::Fourier_Error) << run.listing;
  EXPECT_EQ(fourier::n_peaks_found, 4);
  // Ten peaks were asked for; the job's count is lowered to the number found.
  EXPECT_EQ(Fourier_Job.n_peaks, 4);
  const std::vector<std::string> lines = lines_of(run.peaks_file);
  ASSERT_EQ(lines.size(), 8u) << run.peaks_file;
  EXPECT_EQ(lines[0], "       Number of Peaks =     4");
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2], "       Peak    x/a       y/b       z/c      Occ      Density");
  EXPECT_EQ(lines[3], " ");
  EXPECT_EQ(lines[4], "       Pk_1    0.2500    0.2500    0.2500    1.0000    5.0000");
  EXPECT_EQ(lines[7], "       Pk_4    0.0000    0.5000    0.7500    1.0000    2.0000");
}

TEST(FourierPeaks, LabelsOfMoreThanNinePeaks) {
  std::vector<Blob> blobs;
  for (int i = 0; i < 12; ++i)
    blobs.push_back({{(i % 3) / 3.0f, ((i / 3) % 2) / 2.0f, (i / 6) / 2.0f}, 10.0f - 0.5f * static_cast<float>(i)});
  Peak_Run run("P 1", 20, blobs);
  ASSERT_EQ(fourier::n_peaks_found, 12);
  const std::vector<std::string> lines = lines_of(run.peaks_file);
  ASSERT_EQ(lines.size(), 16u);
  // Labels are right-aligned in 11 columns, so a second digit takes one leading blank.
  EXPECT_EQ(lines[15].substr(0, 11), "      Pk_12");
  // 11 columns of label and five numbers of 10 columns each.
  EXPECT_EQ(lines[15].size(), 61u);
}

TEST(FourierPeaks, SitesOccupanciesAndHoles) {
  // On a twofold axis of a group of order 4: half of the general position.
  Peak_Run axis("P 2 2 2", 5, {{{0.25f, 0.0f, 0.0f}, 6}});
  ASSERT_EQ(fourier::n_peaks_found, 1) << axis.peaks_file;
  // The site has two images, x = 0.25 and x = 0.75, against four for a general position: 2/4 =
  // 0.5.
  EXPECT_FLOAT_EQ(fourier::peaks[0][3], 0.5f);
  EXPECT_NEAR(fourier::peaks[0][4], 6.0f, 1e-4f);
  // A difference map: the deep hole comes before the small peak.
  Peak_Run hole("P 1", 5, {{{0.5f, 0.5f, 0.5f}, -8}, {{0.0f, 0.0f, 0.0f}, 2}});
  ASSERT_EQ(fourier::n_peaks_found, 2) << hole.peaks_file;
  // The order goes by magnitude, 8 before 2, and the sign is kept in the density.
  EXPECT_NEAR(fourier::peaks[0][4], -8.0f, 1e-4f);
  EXPECT_NEAR(fourier::peaks[0][0], 0.5f, 1e-4f);
  EXPECT_NEAR(fourier::peaks[1][4], 2.0f, 1e-4f);
}

TEST(FourierPeaks, NoPeakAskedForStopsTheRun) {
  Peak_Run run("P 1", 0, {{{0.25f, 0.25f, 0.25f}, 5}});
  EXPECT_TRUE(fourier::Fourier_Error);
  EXPECT_TRUE(tool_tests::has_line(run.listing, " => Message Error: Number of peaks to found is zero")) << run.listing;
  EXPECT_TRUE(run.peaks_file.empty());
}

}  // namespace
