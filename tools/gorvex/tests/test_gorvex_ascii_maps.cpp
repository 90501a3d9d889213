// Keyword map files converted into binary maps (accepted forms, damaged
// files refused with their message and no binary map), the round trip of a
// loaded map through a keyword file, the .asc route and the section file of
// the current layer.
#include <cstdio>
#include <sstream>

#include "gorvex_test_support.h"
#include "tlvr_density_maps.h"

namespace gorvex_test {
namespace {

using Ascii_Maps = Gorvex_Test;

// The structure part shared by the keyword maps here. It holds no grid line and no density, so a
// test appends those, damaged or intact.
const std::vector<std::string> structure_lines{"Title keyword map", "Keyword map of a test", "Cell 4 5 6 90 90 90",
                                               "Spgr P 1", "Atom O1 O 0.1 0.2 0.3 0.5 1.0"};

// The head is taken by value, so structure_lines stays unchanged however often it is extended.
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Converts the file through the loader's route for kind 3; true when the
// map was loaded.
bool convert_and_load(const fs::path& file) {
  // The error flag is the sole sign of success that is returned, so one left from an earlier load
  // must be cleared first.
  g::Gorvex_Error = false;
  g::Input_Kind = 3;
  g::Ascii_Map_File = file.string();
  g::Calculate_Fourier_Map();
  return !g::Gorvex_Error;
}

TEST_F(Ascii_Maps, AcceptedKeywordMapsBecomeBinaryMapsThatLoad) {
  // A lower-case keyword line is an ordinary line; the grid line may start
  // with blanks; values run over lines and may be separated by commas.
  std::vector<std::string> values;
  // Four lines of sixteen numbers hold 0 to 63, with a comma after each number whose place in the
  // line is a multiple of three. A value thus equals its position in the file, which makes the
  // order of the axes easy to check.
  for (int k = 0; k < 4; ++k) {
    std::string line;
    for (int n = 0; n < 16; ++n) line += std::to_string(k * 16 + n) + (n % 3 == 0 ? ", " : "  ");
    values.push_back(line);
  }
  // The lower-case line asks for a grid of 9 and stands before the real one, so the grid of 4
  // found below shows that it was passed over.
  write_file(dir / "k.map", with(structure_lines, with({"grid 9 9 9 0 0 0 0 0 0", "   GRID 4 4 4 0 0 0 0 0 0",
                                                         "DENSITY_MAP"},
                                                        values)));
  ASSERT_TRUE(convert_and_load(dir / "k.map")) << ::testing::PrintToString(error_messages());
  EXPECT_TRUE(fs::exists(dir / "k.bin"));
  EXPECT_EQ(g::Map_Peaks, 0);
  EXPECT_EQ(g::Map_Grid, (std::array<int, 3>{4, 4, 4}));
  // The six zeros after the dimensions still lead to the whole cell, 0 to 1 on each axis, with a
  // step of 1 / 4 = 0.25.
  for (std::size_t d = 0; d < 3; ++d) {
    EXPECT_FLOAT_EQ(g::Plot_Limits[d][0], 0.0f);
    EXPECT_FLOAT_EQ(g::Plot_Limits[d][1], 1.0f);
    EXPECT_FLOAT_EQ(g::Plot_Steps[d], 0.25f);
  }
  EXPECT_EQ(g::Fourier_Job.title, "Keyword map of a test");
  EXPECT_FLOAT_EQ(g::Map_Cell.Lengths[2], 6.0f);
  ASSERT_EQ(g::Fourier_Job.atoms.natoms, 1);
  EXPECT_EQ(g::Fourier_Job.atoms.atom[0].label, "O1");
  // Indices start at 1, so the value is (i - 1) + 4 (j - 1) + 16 (k - 1); the last point gives 3 +
  // 12 + 48 = 63.
  EXPECT_FLOAT_EQ(g::rho(2, 1, 1), 1.0f);   // x fastest
  EXPECT_FLOAT_EQ(g::rho(1, 2, 1), 4.0f);   // then y
  EXPECT_FLOAT_EQ(g::rho(4, 4, 4), 63.0f);  // the last value
  // The reference statistics come from the library routine run on the same 64 values, so the test
  // fixes no formula for sigma. The routine returns the maximum before the minimum.
  tlvr::density_maps::Density_Map expected(4, 4, 4);
  for (std::size_t n = 0; n < 64; ++n) expected.values()[n] = static_cast<float>(n);
  float hi = 0, lo = 0, mean = 0, sigma = 0;
  tlvr::density_maps::Map_Statistics(expected, hi, lo, mean, sigma);
  EXPECT_FLOAT_EQ(g::Map_Density_Max, hi);
  EXPECT_FLOAT_EQ(g::Map_Density_Min, lo);
  EXPECT_FLOAT_EQ(g::Map_Mean, mean);
  EXPECT_FLOAT_EQ(g::Map_Sigma, sigma);
  EXPECT_TRUE(error_messages().empty());
}

TEST_F(Ascii_Maps, DamagedKeywordMapsAreRefusedAndWriteNoBinaryMap) {
  const std::string grid_dims = "Opening the Ascii File in MAP format (Grid Dimensions)";
  const std::string no_keyword = "Keyword DENSITY_MAP not provided!";
  const std::string data = "Error reading the Ascii File in MAP format (data)";
  const std::string eight = "1 2 3 4 5 6 7 8";
  // Each case breaks one thing in an otherwise good file of 2 x 2 x 2 = 8 values. The messages
  // follow the order of reading: grid line, then keyword, then data. Unlike GRID, which may follow
  // blanks, DENSITY_MAP must start its line. The huge grid asks for 10^15 values, more than a
  // 32-bit count can hold, and must end in the ordinary data message.
  const struct Case {
    std::string what;
    std::vector<std::string> tail;
    std::string message;
  } cases[] = {
      {"third integer 0", {"GRID 2 2 0 0 0 0 0 0 0", "DENSITY_MAP", eight}, grid_dims},
      {"a negative dimension", {"GRID 2 -2 2 0 0 0 0 0 0", "DENSITY_MAP", eight}, grid_dims},
      {"no grid line", {"DENSITY_MAP", eight}, grid_dims},
      {"fewer than nine integers", {"GRID 2 2 2 0 0 0", "DENSITY_MAP", eight}, grid_dims},
      {"a letter on the grid line", {"GRID 2 2 2 0 0 x 0 0 0", "DENSITY_MAP", eight}, grid_dims},
      {"keyword after one blank", {"GRID 2 2 2 0 0 0 0 0 0", " DENSITY_MAP", eight}, no_keyword},
      {"keyword in lower case", {"GRID 2 2 2 0 0 0 0 0 0", "density_map", eight}, no_keyword},
      {"end after the grid line", {"GRID 2 2 2 0 0 0 0 0 0"}, no_keyword},
      {"too few values", {"GRID 2 2 2 0 0 0 0 0 0", "DENSITY_MAP", "1 2 3", "4 5 6 7"}, data},
      {"an unreadable value", {"GRID 2 2 2 0 0 0 0 0 0", "DENSITY_MAP", "1 2 3 4 5 6 7 x8"}, data},
      {"a huge grid in a small file", {"GRID 100000 100000 100000 0 0 0 0 0 0", "DENSITY_MAP", eight}, data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Restarting the driver gives each case an empty list of prompts, so the exact comparison
    // below sees this case's message alone. The answer to the error box has to be set again after
    // it.
    drv::start();
    drv::answer_button("Error Message", 1, true);
    // Removing the file first ties the check for its absence to this case.
    fs::remove(dir / "d.bin");
    write_file(dir / "d.map", with(structure_lines, c.tail));
    EXPECT_FALSE(convert_and_load(dir / "d.map"));
    EXPECT_EQ(error_messages(), std::vector<std::string>{c.message});
    EXPECT_FALSE(fs::exists(dir / "d.bin"));
  }
  // The structure reader's own message, naming the file.
  drv::start();
  drv::answer_button("Error Message", 1, true);
  write_file(dir / "bad.map", {"Title", "t", "Cell 4 5 6 90 90 90", "Spgr Q 9 9", "GRID 2 2 2 0 0 0 0 0 0",
                               "DENSITY_MAP", eight});
  EXPECT_FALSE(convert_and_load(dir / "bad.map"));
  // The test looks just for one message that names the file, since the rest of the wording belongs
  // to the structure reader.
  ASSERT_EQ(error_messages().size(), 1u);
  EXPECT_NE(error_messages()[0].find("bad.map"), std::string::npos) << error_messages()[0];
  EXPECT_FALSE(fs::exists(dir / "bad.bin"));
  // A keyword map that cannot be opened.
  drv::start();
  drv::answer_button("Error Message", 1, true);
  // Read_Density_Map_Ascii is called directly here, without the loader, so the test sets the flag
  // and both file names itself.
  g::Gorvex_Error = false;
  g::Ascii_Map_File = (dir / "missing.map").string();
  g::Binary_Map_File = (dir / "missing.bin").string();
  g::Read_Density_Map_Ascii();
  EXPECT_TRUE(g::Gorvex_Error);
  EXPECT_FALSE(fs::exists(dir / "missing.bin"));
}

TEST_F(Ascii_Maps, ALoadedMapRoundTripsThroughAKeywordMap) {
  // Three different edges and grid counts, and a density that depends differently on x, y and z,
  // make exchanged axes show up as changed values.
  Test_Map m;
  m.lengths = {4.0f, 5.0f, 6.0f};
  m.grid = {6, 5, 4};
  m.density = [](float x, float y, float z) { return std::sin(6.2831853f * x) * 3.0f + y * y - 0.7f * z; };
  write_map(dir / "orig.bin", m);
  g::Gorvex_Error = false;
  g::Input_Kind = 1;
  g::Binary_Map_File = "orig.bin";
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  const std::vector<float> original = g::Density_Map;
  std::vector<std::string> lines = structure_lines;
  lines.push_back("GRID 6 5 4 0 0 0 6 5 4");
  lines.push_back("DENSITY_MAP");
  // The 120 values go out seven to a line, 17 full lines and one with a single value, so line ends
  // do not fall together with the grid rows of six.
  for (std::size_t n = 0; n < original.size(); n += 7) {
    std::string line;
    for (std::size_t q = n; q < std::min(original.size(), n + 7); ++q) {
      char text[32];
      // Nine significant digits are enough to bring back a 32-bit float exactly, which is why the
      // maps are compared with EXPECT_EQ and no tolerance.
      std::snprintf(text, sizeof text, "%.9g ", static_cast<double>(original[q]));
      line += text;
    }
    lines.push_back(line);
  }
  write_file(dir / "copy.map", lines);
  ASSERT_TRUE(convert_and_load(dir / "copy.map")) << ::testing::PrintToString(error_messages());
  EXPECT_EQ(g::Density_Map, original);
  // And the binary map it wrote loads on its own, as any other does.
  g::Density_Map.clear();
  g::Density_Extents = {};
  g::Input_Kind = 1;
  g::Binary_Map_File = "copy.bin";
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  EXPECT_EQ(g::Density_Map, original);
}

TEST_F(Ascii_Maps, AnAscNameOpensTheBinaryMapOfItsStem) {
  Test_Map m;
  m.grid = {4, 4, 4};
  write_map(dir / "s.bin", m);
  // The .asc file has to exist but holds no map; the density must therefore come from s.bin. With
  // the default density x, the second of four points along x is 0.25.
  write_file(dir / "s.asc", {"not read"});
  g::Input_Kind = 2;
  g::Ascii_Map_File = "s.asc";
  g::Gorvex_Error = false;
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  EXPECT_FLOAT_EQ(g::rho(2, 1, 1), 0.25f);
  // An .asc that cannot be opened stops the load with its message.
  g::Ascii_Map_File = "gone.asc";
  g::Calculate_Fourier_Map();
  EXPECT_TRUE(g::Gorvex_Error);
  EXPECT_EQ(error_messages(), std::vector<std::string>{"Opening the Ascii File"});
}

TEST_F(Ascii_Maps, TheSectionFileHoldsTheCurrentLayerOfThePlotGrid) {
  Test_Map m;
  m.lengths = {10.0f, 12.0f, 14.0f};
  m.grid = {10, 12, 14};
  // The weights 100, 10 and 1 keep the three directions apart, so a wrong layer or exchanged axes
  // change the values.
  m.density = [](float x, float y, float z) { return 100.0f * x + 10.0f * y + z; };
  write_map(dir / "sec.bin", m);
  g::Input_Kind = 1;
  g::Binary_Map_File = "sec.bin";
  g::Gorvex_Error = false;
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  for (int axis = 1; axis <= 3; ++axis) {
    SCOPED_TRACE(axis);
    g::Section_Axis = axis;
    // Three different layers, so taking the entry of another axis would select another section.
    g::Layer_Index = {3, 4, 5};
    g::Ascii_Map_File = "view.asc";
    g::Write_Map_Ascii();
    ASSERT_FALSE(g::Gorvex_Error);
    const auto lines = file_lines(dir / "view.asc");
    // The plot grid includes both ends of the cell, so 10, 12 and 14 intervals give 11, 13 and 15
    // points. For axis 1 the file has two heading lines and 11 x 13 = 143 points, 145 lines in
    // all.
    const std::array<int, 3> nh{11, 13, 15}, nv{13, 15, 11};
    const auto a = static_cast<std::size_t>(axis - 1);
    ASSERT_EQ(lines.size(), 2u + static_cast<std::size_t>(nh[a] * nv[a]));
    EXPECT_EQ(lines[0].size(), 80u);
    EXPECT_EQ(lines[1], "CELL     10.00000    12.00000    14.00000    90.00000    90.00000    90.00000");
    const int layer = g::Layer_Index[a];
    std::size_t at = 2;
    // The second coordinate runs fastest in the file. The position at moves on in the inner loop
    // and is not reset, so one misplaced line upsets the points after it.
    for (int i = 1; i <= nh[a]; ++i)
      for (int j = 1; j <= nv[a]; ++j, ++at) {
        // A line has fixed columns: ten characters for each coordinate, three blanks and fifteen
        // for the density, 38 together.
        const std::string& line = lines[at];
        ASSERT_EQ(line.size(), 38u);
        EXPECT_EQ(line.substr(20, 3), "   ");
        const float h = std::stof(line.substr(0, 10)), v = std::stof(line.substr(10, 10)),
                    d = std::stof(line.substr(23));
        // The plot grid takes its indices in cell order, so the layer is the third, first or
        // second index for axis 1, 2 or 3; for axis 3 the two running indices also change places.
        const float expected = axis == 1 ? g::plot_grid(i, j, layer)
                               : axis == 2 ? g::plot_grid(layer, i, j)
                                           : g::plot_grid(j, layer, i);
        // The tolerances are half a unit of the third decimal for the density and of the fourth
        // for the coordinates. A coordinate is the fraction of the way along its side: point 6 of
        // 11 is at 0.5.
        EXPECT_NEAR(d, expected, 0.0005f);
        EXPECT_NEAR(h, static_cast<float>(i - 1) / static_cast<float>(nh[a] - 1), 0.00005f);
        EXPECT_NEAR(v, static_cast<float>(j - 1) / static_cast<float>(nv[a] - 1), 0.00005f);
      }
  }
  // A section file that cannot be created.
  g::Ascii_Map_File = (dir / "no" / "such" / "view.asc").string();
  g::Write_Map_Ascii();
  EXPECT_TRUE(g::Gorvex_Error);
  EXPECT_EQ(error_messages(), std::vector<std::string>{"Opening the Ascii File"});
}

TEST_F(Ascii_Maps, TheExportNamesTheSectionFileFromTheCode) {
  const struct {
    // The name is cut at its first dot, not its last, so a.b.c gives a.asc, and trailing blanks
    // are dropped before the extension is added.
    std::string chosen, expected;
  } names[] = {{"map.old", "map.asc"}, {"map", "map.asc"}, {"a.b.c", "a.asc"}, {"view  ", "view.asc"}};
  for (const auto& n : names) EXPECT_EQ(g::export_file_name(n.chosen, "asc"), n.expected) << n.chosen;
  EXPECT_EQ(g::export_file_name("map.old", "ps"), "map.ps");
  Test_Map m;
  m.grid = {4, 4, 4};
  write_map(dir / "e.bin", m);
  g::Input_Kind = 1;
  g::Binary_Map_File = "e.bin";
  g::Gorvex_Error = false;
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  const struct {
    std::string code, proposed;
  } codes[] = {{"xx", "xx.asc"}, {"", "gorvex.asc"}};
  for (const auto& c : codes) {
    SCOPED_TRACE(c.code);
    // The restarted driver has no answer for the file dialog, so the dialog counts as cancelled.
    drv::start();
    g::Code_Name = c.code;
    g::Ascii_Map_File = "kept.map";
    g::Export_Section_Ascii();  // cancelled: nothing written, the name kept
    ASSERT_FALSE(drv::prompts().empty());
    EXPECT_EQ(drv::prompts().back().title, "Graphics File");
    EXPECT_EQ(drv::prompts().back().start_name, c.proposed);
    EXPECT_EQ(drv::prompts().back().filter, "Fourier Graphic File|*.asc|");
    EXPECT_EQ(g::Ascii_Map_File, "kept.map");
    EXPECT_FALSE(fs::exists(dir / c.proposed));
  }
  // The chosen extension is replaced: out.old is written as out.asc, and that name is kept in
  // Ascii_Map_File.
  drv::answer_file("Graphics File", (dir / "out.old").string());
  g::Export_Section_Ascii();
  EXPECT_EQ(g::Ascii_Map_File, (dir / "out.asc").string());
  // A grid of 4 gives 5 points along a side, so the section has 25 points below the two heading
  // lines.
  EXPECT_EQ(file_lines(dir / "out.asc").size(), 2u + 25u);
}

}  // namespace
}  // namespace gorvex_test
