// Loading binary maps (whole, truncated inside every record, with a header
// announcing a huge grid), the resampling over limits and the sections
// against properties of analytic densities, and the depth shades.
#include <cmath>
#include <cstring>
#include <limits>

#include "gorvex_test_support.h"
#include "tlvr_density_maps.h"

namespace gorvex_test {
namespace {

using Map_Loading = Gorvex_Test;
using Sections = Gorvex_Test;

constexpr float two_pi = 6.28318530718f;

// A map file loaded as the current file (the job is then the map's).
bool load(const fs::path& file, bool peaks = true) {
  g::Gorvex_Error = false;
  g::Input_Kind = 1;
  g::Reset_Graphics_Parameters();  // as every load does first
  std::ifstream in(file, std::ios::binary);
  g::Read_Map_Binary(in, peaks);
  return !g::Gorvex_Error;
}

TEST_F(Map_Loading, AWholeMapWithItsCellGroupAtomsAndPeaks) {
  Test_Map m;
  m.title = "loaded map";
  m.version = "zz.z9";  // any five characters
  m.lengths = {4.0f, 5.0f, 6.0f};
  m.angles = {90.0f, 100.0f, 90.0f};
  m.group = "P 1 21/c 1";
  m.atoms = {{"Fe1", {0.1f, 0.2f, 0.3f}}};
  m.peaks = {{"", {0.5f, 0.5f, 0.5f}}};
  m.grid = {8, 10, 12};
  write_map(dir / "m.bin", m);
  ASSERT_TRUE(load(dir / "m.bin"));
  EXPECT_EQ(g::Fourier_Job.title, "loaded map");
  EXPECT_EQ(g::Map_Title, "loaded map");
  EXPECT_EQ(g::Map_Version, "zz.z9");
  EXPECT_FLOAT_EQ(g::Map_Cell.Lengths[1], 5.0f);
  EXPECT_FLOAT_EQ(g::Fourier_Job.cell[4], 100.0f);
  EXPECT_EQ(g::Map_Group.Multiplicity, 4);
  // The peaks are drawn with the atoms; the job keeps the atoms alone.
  ASSERT_EQ(g::Map_Atoms.natoms, 2);
  EXPECT_EQ(g::Map_Atoms.atom[1].label, "Pk_1");
  ASSERT_EQ(g::Fourier_Job.atoms.natoms, 1);
  EXPECT_EQ(g::Fourier_Job.atoms.atom[0].label, "Fe1");
  EXPECT_EQ(g::Binary_Map_File, "job.bin");
  EXPECT_EQ(g::Reflection_File, "job.fou");
  EXPECT_EQ(g::Map_Grid, (std::array<int, 3>{8, 10, 12}));
  EXPECT_FLOAT_EQ(g::rho(3, 1, 1), 0.25f);
  // beta != 90 flags axis 3 only.
  EXPECT_EQ(g::Oblique_Flags, (std::array<int, 3>{0, 0, 1}));
  // Another map of the same divisions keeps the arrays; other divisions resize both.
  const float* density = g::Density_Map.data();
  const float* grid = g::Plot_Grid.data();
  m.peaks.clear();
  write_map(dir / "same.bin", m);
  ASSERT_TRUE(load(dir / "same.bin"));
  EXPECT_EQ(g::Density_Map.data(), density);
  EXPECT_EQ(g::Plot_Grid.data(), grid);
  EXPECT_EQ(g::Map_Atoms.natoms, 1) << "no peaks: the header's atoms stay";
  m.grid = {4, 4, 4};
  write_map(dir / "other.bin", m);
  ASSERT_TRUE(load(dir / "other.bin"));
  EXPECT_EQ(g::Density_Map.size(), 64u);
  EXPECT_EQ(g::Plot_Grid.size(), 125u);
}

// The refinement engine writes its density maps through the library's map
// writer: on a grid of three different extents every value must land on its
// own point here, or x and z would be exchanged in the drawing.
TEST_F(Map_Loading, AMapOfTheLibrarysWriterKeepsEveryPoint) {
  namespace dm = tlvr::density_maps;
  dm::Bin_Map_File file;
  file.Title = "engine map";
  tlvr::crystal_metrics::set_crystal_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, file.Cell, "A");
  tlvr::crystallographic_symmetry::set_spacegroup("P 1", file.Group);
  tlvr::atom_lists::Allocate_Atom_List(1, file.Atoms);
  file.Atoms.atom[0].label = "Fe1";
  file.Points = {3, 4, 5};
  file.Ranges = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  file.Steps = {0.5f, 1.0f / 3.0f, 0.25f};
  file.Values = dm::Density_Map(3, 4, 5);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j)
      for (int k = 1; k <= 5; ++k) file.Values(i, j, k) = static_cast<float>(100 * i + 10 * j + k);
  {
    std::ofstream out(dir / "engine.bin", std::ios::binary | std::ios::trunc);
    dm::write_bin_map_file(file, out);
  }
  ASSERT_TRUE(load(dir / "engine.bin"));
  ASSERT_EQ(g::Map_Grid, (std::array<int, 3>{3, 4, 5}));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j)
      for (int k = 1; k <= 5; ++k) EXPECT_EQ(g::rho(i, j, k), static_cast<float>(100 * i + 10 * j + k)) << i << j << k;
}

TEST_F(Map_Loading, TruncatedCopiesGiveTheMessageOfTheirRecord) {
  Test_Map m;
  m.atoms = {{"O1", {0.1f, 0.1f, 0.1f}}};
  m.peaks = {{"", {0.3f, 0.3f, 0.3f}}};
  const auto ends = write_map(dir / "full.bin", m);
  const std::string full = file_text(dir / "full.bin");
  const std::vector<std::string> messages = {
      "Error reading the binary file...(Title)",
      "Version of Fourier-Gorvex NOT FOUND in the binary file",
      "Error reading the binary file...(Cell...)",
      "Error reading the binary file...(Symmetry...)",
      "Error reading the binary file...(Number of Atoms ...)",
      "Error reading the binary file...(Files...)",
      "Error reading the binary file...(Variables...)",
      "Error reading the binary file...(Grid size of FFT...)",
      "",  // the statistics: no message
      "Error reading the binary file...(Density Map...)",
      "Error reading the binary file...( Peaks data...)"};
  ASSERT_EQ(ends.size(), messages.size());
  long long begin = 0;
  for (std::size_t r = 0; r < ends.size(); ++r) {
    const long long cut = (begin + ends[r]) / 2;  // inside record r
    SCOPED_TRACE(r);
    {
      std::ofstream out(dir / "cut.bin", std::ios::binary | std::ios::trunc);
      out.write(full.data(), cut);
    }
    const std::size_t boxes = error_messages().size();
    EXPECT_FALSE(load(dir / "cut.bin"));
    const auto now = error_messages();
    if (messages[r].empty()) {
      EXPECT_EQ(now.size(), boxes);
    } else {
      ASSERT_EQ(now.size(), boxes + 1);
      EXPECT_EQ(now.back(), messages[r]);
    }
    begin = ends[r];
  }
}

TEST_F(Map_Loading, AHeaderAnnouncingAHugeGridAllocatesNothing) {
  Test_Map m;
  m.grid = {4, 4, 4};
  const auto ends = write_map(dir / "small.bin", m);
  std::string bytes = file_text(dir / "small.bin");
  // The grid record starts after the variables record: 1000 x 1000 x 1000.
  const std::size_t at = static_cast<std::size_t>(ends[6]);
  for (int a = 0; a < 3; ++a) {
    const int v = 1000;
    std::memcpy(&bytes[at + 4 * static_cast<std::size_t>(a)], &v, 4);
  }
  {
    std::ofstream out(dir / "huge.bin", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  EXPECT_FALSE(load(dir / "huge.bin"));
  EXPECT_EQ(error_messages().back(), "Error reading the binary file...(Density Map...)");
  EXPECT_LT(g::Density_Map.size(), 1000000u);
  // Negative divisions count as 0.
  const int minus = -5;
  std::memcpy(&bytes[at], &minus, 4);
  {
    std::ofstream out(dir / "negative.bin", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  load(dir / "negative.bin");
  EXPECT_EQ(g::Map_Grid[0], 0);
}

// Damaged words of the cell and of the densities (a NaN or 1e38 written over
// any of them) are refused with a message naming the file: the load fails and
// no graphics mode follows. Every word of the cell record is tried.
TEST_F(Map_Loading, CellsAndDensitiesThatAreNoNumbersAreRefusedNamingTheFile) {
  Test_Map m;
  m.angles = {90.0f, 104.0f, 90.0f};
  m.grid = {4, 4, 4};
  const auto ends = write_map(dir / "good.bin", m);
  const std::string good = file_text(dir / "good.bin");
  ASSERT_TRUE(load(dir / "good.bin"));
  const auto damaged = [&](std::size_t at, float word) {
    std::string bytes = good;
    std::memcpy(&bytes[at], &word, 4);
    std::ofstream(dir / "bad.bin", std::ios::binary | std::ios::trunc) << bytes;
    g::Gorvex_Error = false;
    g::Reset_Graphics_Parameters();
    std::ifstream in(dir / "bad.bin", std::ios::binary);
    g::Read_Map_Binary(in, true, "bad.bin");
    return g::Gorvex_Error;
  };
  const std::size_t cell_start = static_cast<std::size_t>(ends[1]);
  constexpr std::size_t cell_words = 74;
  for (const float word : {std::nanf(""), 1.0e38f, -1.0e38f}) {
    for (std::size_t k = 0; k < cell_words; ++k) {
      SCOPED_TRACE("cell word " + std::to_string(k) + " = " + std::to_string(word));
      const std::size_t boxes = error_messages().size();
      EXPECT_TRUE(damaged(cell_start + 4 * k, word));
      ASSERT_EQ(error_messages().size(), boxes + 1);
      EXPECT_EQ(error_messages().back().rfind("The binary map file bad.bin holds no cell: ", 0), 0u)
          << error_messages().back();
    }
  }
  EXPECT_EQ(error_messages().back(),
            "The binary map file bad.bin holds no cell: its metric, matrices or volumes do not follow from its "
            "lengths and angles");
  damaged(cell_start + 4, 1.0e38f);
  EXPECT_EQ(error_messages().back(),
            "The binary map file bad.bin holds no cell: the cell value 1e+38 of b is not a cell length (above 0 and "
            "below 10000 angstrom)");

  const std::size_t density_start = static_cast<std::size_t>(ends[8]);
  struct Case {
    std::size_t point;  // from 0, x fastest
    float word;
    std::string message;
  };
  const Case cases[] = {
      {0, std::nanf(""), "The binary map file bad.bin holds a density that is not a number at point (1, 1, 1)"},
      {5, 1.0e38f, "The binary map file bad.bin holds a density beyond 1e15 in magnitude at point (2, 2, 1)"},
      {63, -std::numeric_limits<float>::infinity(),
       "The binary map file bad.bin holds a density that is not a number at point (4, 4, 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_TRUE(damaged(density_start + 4 * c.point, c.word));
    EXPECT_EQ(error_messages().back(), c.message);
  }
  EXPECT_FALSE(damaged(density_start, 1.0e15f)) << "a large density that is one loads";
}

// A map loaded from the function over the given limits.
void map_of(const fs::path& file, const Test_Map& m) {
  write_map(file, m);
  ASSERT_TRUE(load(file));
}

TEST_F(Sections, ResamplingOverLimits) {
  Test_Map m;
  m.grid = {8, 8, 8};
  m.density = [](float x, float y, float z) { return std::sin(two_pi * x) + 0.5f * std::cos(two_pi * y) + z * 0; };
  map_of(dir / "a.bin", m);
  for (int k = 1; k <= 9; ++k)
    for (int j = 1; j <= 9; ++j) {
      EXPECT_EQ(g::plot_grid(9, j, k), g::rho(1, j <= 8 ? j : 1, k <= 8 ? k : 1));
      EXPECT_EQ(g::plot_grid(3, j, k), g::rho(3, j <= 8 ? j : 1, k <= 8 ? k : 1));
    }
  // Shifted by a quarter: the grid points fall on grid points of the map.
  struct Case {
    float lo, hi;
    int shift;  // in grid steps
  };
  for (const Case c : {Case{-0.25f, 0.75f, -2}, Case{-1.5f, -0.5f, 4}, Case{2.25f, 3.25f, 2}}) {
    SCOPED_TRACE(c.lo);
    g::Plot_Limits[0] = {c.lo, c.hi};
    g::Extract_Map_Section();
    for (int i = 1; i <= 9; ++i) {
      const int source = ((i - 1 + c.shift) % 8 + 8) % 8 + 1;
      EXPECT_NEAR(g::plot_grid(i, 2, 3), g::rho(source, 2, 3), 1e-5f) << i;
    }
  }
}

TEST_F(Sections, ALinearDensityIsReproducedExactly) {
  // Linear inside the cell (the wrap only touches the last cell, left out).
  Test_Map m;
  m.grid = {10, 10, 10};
  m.density = [](float x, float y, float z) { return 1.0f + 2.0f * x - 3.0f * y + 0.5f * z; };
  map_of(dir / "lin.bin", m);
  g::Plot_Limits = {{{0.05f, 0.85f}, {0.1f, 0.8f}, {0.0f, 0.9f}}};
  g::Plot_Steps = {0.08f, 0.07f, 0.09f};
  g::Extract_Map_Section();
  for (int k = 1; k <= 11; ++k)
    for (int j = 1; j <= 11; ++j)
      for (int i = 1; i <= 11; ++i) {
        const float x = 0.05f + 0.08f * (i - 1), y = 0.1f + 0.07f * (j - 1), z = 0.09f * (k - 1);
        if (x > 0.9f || y > 0.9f || z > 0.9f) continue;
        EXPECT_NEAR(g::plot_grid(i, j, k), m.density(x, y, z), 2e-5f) << i << " " << j << " " << k;
      }
}

TEST_F(Sections, HexagonalObliqueLayersAndPlanesSampleTheFunction) {
  Test_Map m;
  m.lengths = {4.0f, 4.0f, 6.0f};
  m.angles = {90.0f, 90.0f, 120.0f};
  m.grid = {48, 48, 32};
  m.density = [](float x, float y, float z) {
    return std::cos(two_pi * x) + std::cos(two_pi * y) + 0.5f * std::sin(two_pi * z);
  };
  map_of(dir / "hex.bin", m);
  EXPECT_EQ(g::Oblique_Flags, (std::array<int, 3>{1, 0, 0}));
  const auto value_at_cart = [&](const g::Vec3& c) {
    const g::Vec3 f = g::Cart_To_Frac(c);
    return m.density(f[0], f[1], f[2]);
  };
  // An oblique layer of axis 1 on a Cartesian box.
  g::Section_Axis = 1;
  g::View_Units = {-2.0f, 4.0f, 0.0f, 3.4f, 6.0f / 96, 3.4f / 96};
  g::section_clear(97, 97);
  int sh = 0, sv = 0;
  g::Add_Oblique_Layer(5, sh, sv);
  EXPECT_EQ(sh, 97);
  EXPECT_EQ(sv, 97);
  const float zc = g::Frac_To_Cart({0, 0, 4.0f / 32})[2];
  double worst = 0;
  for (int i = 1; i <= 97; i += 8)
    for (int j = 1; j <= 97; j += 8) {
      const g::Vec3 c{-2.0f + (i - 1) * 6.0f / 96, (j - 1) * 3.4f / 96, zc};
      worst = std::max(worst, std::abs(static_cast<double>(g::section(i, j) - value_at_cart(c))));
    }
  EXPECT_LT(worst, 0.01);
  // A tilted plane.
  g::Plane_Tilt = 30.0f;
  g::Plane_Azimuth = 20.0f;
  g::Plane_Offset = 1.2f;
  g::Plane_Limits = {-3.0f, 3.0f, -2.0f, 2.0f};
  g::Add_Layers_Mode = false;
  g::section_clear(50, 50);
  g::Sample_Plane_Section();
  worst = 0;
  for (int p = 1; p <= 50; p += 7)
    for (int q = 1; q <= 50; q += 7) {
      const float h = -3.0f + (p - 1) * 6.0f / 49, v = -2.0f + (q - 1) * 4.0f / 49;
      worst = std::max(worst, std::abs(static_cast<double>(g::section(p, q) -
                                                           value_at_cart(g::Plane_Frame_To_Cart({h, v, 1.2f})))));
      // The plane frame and back.
      const g::Vec3 back = g::Cart_To_Plane_Frame(g::Plane_Frame_To_Cart({h, v, 1.2f}));
      EXPECT_NEAR(back[0], h, 1e-4f);
      EXPECT_NEAR(back[2], 1.2f, 1e-4f);
    }
  EXPECT_LT(worst, 0.01);
  // Eleven planes summed with 0.5 angstrom on each side of a constant density.
  Test_Map flat;
  flat.density = [](float, float, float) { return 1.0f; };
  map_of(dir / "flat.bin", flat);
  g::Add_Layers_Mode = true;
  g::Add_From = g::Add_To = 0.5f;
  g::section_clear(50, 50);
  g::Sample_Plane_Section();
  EXPECT_NEAR(g::section(10, 20), 11.0f, 1e-4f);
}

TEST_F(Sections, DepthShadesAndFolding) {
  EXPECT_FLOAT_EQ(g::Depth_Colour_Index(1.0f, 1.0f, 3.0f), 95.0f);
  EXPECT_FLOAT_EQ(g::Depth_Colour_Index(3.0f, 1.0f, 3.0f), 83.0f);
  EXPECT_FLOAT_EQ(g::Depth_Colour_Index(2.0f, 1.0f, 3.0f), 89.0f);
  EXPECT_FLOAT_EQ(g::Depth_Colour_Index(2.0f, 2.0f, 2.0f), 89.0f);
  EXPECT_FLOAT_EQ(g::Depth_Colour_Index(0.0f, 1.0f, 3.0f), 95.0f);
  EXPECT_FLOAT_EQ(g::fold_into_cell(-1.5f), 0.5f);
  EXPECT_FLOAT_EQ(g::fold_into_cell(-0.25f), 0.75f);
  EXPECT_FLOAT_EQ(g::fold_into_cell(1.00005f), 1.0f);
  EXPECT_FLOAT_EQ(g::fold_into_cell(3.25f), 0.25f);
  const g::Vec3 r = g::Rotate_About_Z({1, 0, 0}, 90.0f);
  EXPECT_NEAR(r[1], -1.0f, 1e-6f);
}

}  // namespace
}  // namespace gorvex_test
