// VTK grids, PDB files and grid streams, read back byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "crystal_cells.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_structure_files.h"
#include "tlvr_viewer_export.h"

namespace {

using namespace tlvr::viewer_export;
namespace sf = tlvr::structure_files;

// Runs the three exporters on small inputs and compares what lands on disk with byte offsets,
// columns and messages worked out by hand. Binary files are read whole by file_bytes and decoded
// at fixed positions by int_at and real_at, so the tests pin the layout as well as the values. The
// atoms come from a CIF file under data_dir. Each test writes under its own base name in the
// temporary directory, and looks at viewer_export_error after an export and before the next one,
// which clears it.
const std::string data_dir = TLVR_TEST_DATA_DIR;

// Binary mode and stream-buffer iterators keep blanks and line ends as they are, so string
// positions equal file offsets. A file that cannot be opened gives an empty string.
std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The caller must make sure that four bytes exist from `at` on; nothing here checks the length.
std::int32_t int_at(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // Starts at the highest byte, since the files are little-endian: 20 01 00 00 (hex) gives 0x120 =
  // 288. The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
  // others.
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return static_cast<std::int32_t>(v);
}

float real_at(const std::string& b, std::size_t at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(int_at(b, at));
  float f = 0.0f;
  std::memcpy(&f, &bits, 4);
  return f;
}

tlvr::crystal_metrics::Cell_Type cubic_cell(float a) { return crystal_cells::make_cell({a, a, a}, {90, 90, 90}); }

// A 2 x 3 x 4 grid of the values 0, 0.5, 1, ...
std::vector<float> grid_values() {
  std::vector<float> values(24);
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = static_cast<float>(k) * 0.5f;
  return values;
}

TEST(ViewerExport, VtkGridOffsetsCountsAndValues) {
  const std::vector<float> values = grid_values();
  const Grid_View grid{{2, 3, 4}, values};
  const std::string base = ::testing::TempDir() + "ve_grid";
  export_grid_vts(grid, cubic_cell(10.0f), 0, 1, 0, 1, 0, 1, base);
  ASSERT_FALSE(viewer_export_error) << viewer_export_error_message;
  const std::string b = file_bytes(base + ".vts");
  EXPECT_NE(b.find("<StructuredGrid WholeExtent=\"0 1 0 2 0 3\">\n"), std::string::npos);
  EXPECT_NE(b.find("<Piece Extent=\"0 1 0 2 0 3\">\n"), std::string::npos);
  // The density block starts after the points block: 24 points of 12 bytes plus the 4-byte count
  // in front of them, 288 + 4 = 292.
  EXPECT_NE(b.find("offset=\"292\""), std::string::npos);
  // VTK's attribute name, so that readers take the density as the active scalars.
  EXPECT_NE(b.find("<PointData Scalars=\"density\">\n"), std::string::npos);
  // The tag has 29 characters and its newline is the 30th, so `start` is the underscore itself.
  // The offsets of the header count from the byte after it, start + 1.
  const std::size_t start = b.find("<AppendedData encoding=\"raw\">\n_") + 30;
  ASSERT_EQ(b[start], '_');
  EXPECT_EQ(int_at(b, start + 1), 288);
  // Point 2 is (i, j, k) = (2, 1, 1): x = 1/2 of a 10 A cell.
  EXPECT_FLOAT_EQ(real_at(b, start + 5 + 12), 5.0f);
  // Past the first count (start + 1 to start + 4) and 288 bytes of points comes the second count,
  // 24 values of 4 bytes = 96.
  EXPECT_EQ(int_at(b, start + 5 + 288), 96);
  for (std::size_t k = 0; k < 24; ++k) EXPECT_FLOAT_EQ(real_at(b, start + 5 + 292 + 4 * k), values[k]);
  EXPECT_EQ(b.substr(start + 5 + 292 + 96), "\n</AppendedData>\n</VTKFile>\n");
}

TEST(ViewerExport, VtkGridFailuresAreClearedByTheNextSoundCall) {
  const std::vector<float> values = grid_values();
  const Grid_View grid{{2, 3, 4}, values};
  // A file of its own: the tests run in parallel.
  const std::string base = ::testing::TempDir() + "ve_grid_after_failure";
  export_grid_vts(grid, cubic_cell(10.0f), 0, 1, 0, 1, 0, 1, "/no/such/dir/ve_grid");
  EXPECT_TRUE(viewer_export_error);
  EXPECT_EQ(viewer_export_error_message, "Error opening the file: /no/such/dir/ve_grid.vts");
  // Claims 2 x 3 x 5 = 30 points over 24 values, so it is refused before any file is opened.
  const Grid_View short_grid{{2, 3, 5}, values};
  export_grid_vts(short_grid, cubic_cell(10.0f), 0, 1, 0, 1, 0, 1, base);
  EXPECT_TRUE(viewer_export_error);
  export_grid_vts(grid, cubic_cell(10.0f), 0, 1, 0, 1, 0, 1, base);
  EXPECT_FALSE(viewer_export_error);  // a sound call clears the earlier failure
}

TEST(ViewerExport, GridStreamHeader) {
  std::vector<float> values = {1, 2, 3, 4, 5, 6};
  const Grid_View grid{{1, 2, 3}, values};
  const std::string base = ::testing::TempDir() + "ve_stream";
  struct Case {
    std::string kind;
    std::string extension;
    int code;
  };
  // "G" and the blank kind write the same .ggrid file in turn; that works because each export
  // replaces the contents.
  for (const Case& c : std::vector<Case>{{"p", ".pgrid", 1}, {"G", ".ggrid", 0}, {" ", ".ggrid", 0}}) {
    export_grid_stream(grid, cubic_cell(4.0f), "sixteen chars ok", base, c.kind);
    ASSERT_FALSE(viewer_export_error);
    const std::string b = file_bytes(base + c.extension);
    // Four integers, the title line, seven integers, the point count, six cell constants and six
    // values: 176 bytes.
    ASSERT_EQ(b.size(), 16u + 80u + 28u + 4u + 24u + 24u);
    EXPECT_EQ(int_at(b, 0), 3);
    EXPECT_EQ(b.substr(16, 80), "sixteen chars ok" + std::string(63, ' ') + "\n");
    EXPECT_EQ(int_at(b, 96), c.code);
    // The seven integers start at byte 96, so byte 116 holds the sixth, the second grid extent.
    // The extents 1, 2, 3 differ so that a swapped order would show.
    EXPECT_EQ(int_at(b, 116), 2);
    EXPECT_EQ(int_at(b, 124), 6);
    EXPECT_FLOAT_EQ(real_at(b, 128), 4.0f);
    EXPECT_FLOAT_EQ(real_at(b, 152 + 20), 6.0f);
  }
}

TEST(ViewerExport, PdbExpandsEveryAtomOverTheCell) {
  sf::Cell_Type cell;
  sf::Group_Symmetry_Type group;
  sf::Structure_Atom_List_Type atoms;
  sf::read_structure_file(data_dir + "/sf_p21c.cif", cell, group, atoms, "cif");
  ASSERT_FALSE(sf::structure_error) << sf::structure_error_message;
  atoms.atom[1].x[0] -= 1.0f;  // a whole-cell shift changes no record
  const std::string base = ::testing::TempDir() + "ve_p21c";
  export_pdb(cell, group, atoms, base);
  ASSERT_FALSE(viewer_export_error);
  sf::File_Lines_Type lines;
  sf::file_to_lines(base + ".pdb", lines);
  std::vector<std::string> records;
  for (const auto& l : lines.line)
    if (l.rfind("ATOM  ", 0) == 0) records.push_back(l);
  // Four operators act on each atom; at the inversion centre their images coincide in pairs, which
  // leaves two distinct positions.
  ASSERT_EQ(records.size(), 2u + 4u + 4u);  // Fe1 at the inversion centre, O1 and Na1 general
  EXPECT_EQ(records[0].substr(6, 5), "    1");
  EXPECT_EQ(records[0].substr(11, 5), "   Fe");
  EXPECT_EQ(records[0].substr(76, 2), "Fe");
  EXPECT_EQ(records[9].substr(6, 5), "   10");
  // Cartesian coordinates of O1's first position from the orthogonalisation matrix.
  const float x = 0.25f, y = 0.12f, z = 0.34f;
  const float cx = cell.Cr_Orth_cel[0][0] * x + cell.Cr_Orth_cel[0][1] * y + cell.Cr_Orth_cel[0][2] * z;
  // Fe1 takes records 0 and 1, so O1 starts at record 2. Its x was moved to -0.75 above and must
  // come back as 0.25; the tolerance matches the three decimals of the column.
  EXPECT_NEAR(std::stof(records[2].substr(30, 8)), cx, 1e-3f);
  EXPECT_EQ(lines.line[1].substr(0, 6), "CRYST1");
}

// A value too wide for the fixed columns of its record refuses the file,
// naming the value: no record of stars is written, and a file of an earlier
// export stays as it was.
TEST(ViewerExport, PdbValuesTooWideForTheirColumnsRefuseTheFile) {
  struct Case {
    const char* what;
    std::function<void(sf::Cell_Type&, sf::Structure_Atom_List_Type&)> change;
    std::string said;
  };
  const Case cases[] = {
      {"a cell edge of 123456 A",
       [](sf::Cell_Type& cell, sf::Structure_Atom_List_Type&) {
         // 123456.000 needs ten characters and the column has nine.
         cell = crystal_cells::make_cell({123456.0f, cell.Lengths[1], cell.Lengths[2]}, cell.Angles);
       },
       "The cell edge a = 123456 does not fit "},
      {"a B of 1234.5",
       [](sf::Cell_Type&, sf::Structure_Atom_List_Type& atoms) { atoms.atom[0].biso = 1234.5f; },
       "Atom Fe1: its B = 1234.5 does not fit "},
      {"a Cartesian z of 12345 A",
       [](sf::Cell_Type& cell, sf::Structure_Atom_List_Type& atoms) {
         // An edge of 50000.000 just fills its nine columns, so the cell check passes and the
         // refusal has to come from the atom: 0.2469 x 50000 = 12345, nine characters in a field
         // of eight.
         cell = crystal_cells::make_cell({cell.Lengths[0], cell.Lengths[1], 50000.0f}, cell.Angles);
         atoms.atom[0].x = {0.0f, 0.0f, 0.2469f};
       },
       "Atom Fe1: its Cartesian z = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sf::Cell_Type cell;
    sf::Group_Symmetry_Type group;
    sf::Structure_Atom_List_Type atoms;
    sf::read_structure_file(data_dir + "/sf_p21c.cif", cell, group, atoms, "cif");
    ASSERT_FALSE(sf::structure_error) << sf::structure_error_message;
    const std::string base = ::testing::TempDir() + "ve_wide";
    {
      // The inner scope closes the stream, so the text is on disk before the export runs.
      std::ofstream earlier(base + ".pdb");
      earlier << "an earlier export\n";
    }
    c.change(cell, atoms);
    export_pdb(cell, group, atoms, base);
    EXPECT_TRUE(viewer_export_error);
    // Position 0 means that the message begins with the expected text; the Cartesian case leaves
    // its number open.
    EXPECT_EQ(viewer_export_error_message.find(c.said), 0u) << viewer_export_error_message;
    EXPECT_NE(viewer_export_error_message.find(base + ".pdb ("), std::string::npos) << viewer_export_error_message;
    std::ifstream kept(base + ".pdb");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "an earlier export\n");
  }
}

}  // namespace
