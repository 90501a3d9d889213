// The site rule of the structure readers: an atom is placed on a special
// position only where its file's digits (or its standard deviations) allow
// it, in every coordinate, and once; the same table through the CIF, QZF
// and SHELX readers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::read_lines;
using structure_files_test::split_lines;

struct Site_Case {
  std::string group;
  std::array<double, 6> cell;
  std::array<std::string, 3> written;  // the coordinates as the file writes them
  std::array<float, 3> site;           // where the atom is taken
  int multiplicity;
  // Digits finer than single precision holds, whose site the precision
  // held decides, said in a note though the atom does not move.
  bool held_precision = false;
};

// Positions on and near special positions of four groups, written to three,
// four and five decimals and with standard deviations: on a special
// position, half a unit of the last digit off it (placed, moving no
// coordinate beyond half a unit), and one or two units off it (kept where
// the file puts them, with the orbit of the site they are on). The sites
// and multiplicities are cctbx's (scripts/generate_site_rule_cases.py): the
// largest site symmetry whose special operator takes the position no
// farther than its allowances, an allowance below the spacing of single
// precision at its coordinate (the precision it is held in) taken as that
// spacing. The thirds of P 6/m m m, written to six,
// seven and eight decimals, lie at and beyond the last digit the rule
// decides on.
const std::vector<Site_Case>& site_cases() {
  static const std::vector<Site_Case> cases = {
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.531", "0.062", "0.151"}, {0.531f, 0.062f, 0.151f}, 6},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.532", "0.062", "0.151"}, {0.532f, 0.062f, 0.151f}, 12},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.531", "0.063", "0.151"}, {0.5315f, 0.063f, 0.151f}, 6},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.531", "0.064", "0.151"}, {0.531f, 0.064f, 0.151f}, 12},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.5311", "0.0623", "0.1513"}, {0.53115f, 0.0623f, 0.1513f}, 6},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.5312", "0.0622", "0.1513"}, {0.5312f, 0.0622f, 0.1513f}, 12},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.53111", "0.06223", "0.15134"}, {0.531115f, 0.06223f, 0.15134f}, 6},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.53112", "0.06222", "0.15134"}, {0.53112f, 0.06222f, 0.15134f}, 12},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.5320(15)", "0.0620(15)", "0.1510(15)"}, {0.531f, 0.062f, 0.151f}, 6},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.5320(5)", "0.0620(5)", "0.1510(5)"}, {0.532f, 0.062f, 0.151f}, 12},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.333", "0.667", "0.25"}, {0.333333333f, 0.666666667f, 0.25f}, 2},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.3333", "0.6667", "0.2512"}, {0.333333333f, 0.666666667f, 0.2512f}, 2},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.33333", "0.66667", "0.25123"}, {0.333333333f, 0.666666667f, 0.25123f}, 2},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.3334", "0.6667", "0.2512"}, {0.3334f, 0.6667f, 0.2512f}, 6},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.33335", "0.66667", "0.25123"}, {0.33335f, 0.666675f, 0.25123f}, 6},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.1235", "-0.1234", "0.3"}, {0.12345f, -0.12345f, 0.3f}, 6},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.1236", "-0.1234", "0.3"}, {0.1236f, -0.1234f, 0.3f}, 12},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.12345", "-0.12344", "0.3"}, {0.123445f, -0.123445f, 0.3f}, 6},
      {"P -3 m 1", {5, 5, 6, 90, 90, 120}, {"0.12346", "-0.12344", "0.3"}, {0.12346f, -0.12344f, 0.3f}, 12},
      {"P 63/m m c", {5.2, 5.2, 6.4, 90, 90, 120}, {"0.333", "0.667", "0.061"}, {0.333333333f, 0.666666667f, 0.061f}, 4},
      {"P 63/m m c", {5.2, 5.2, 6.4, 90, 90, 120}, {"0.3333", "0.6667", "0.2500"}, {0.333333333f, 0.666666667f, 0.25f}, 2},
      {"P 63/m m c", {5.2, 5.2, 6.4, 90, 90, 120}, {"0.3333", "0.6667", "0.2501"}, {0.333333333f, 0.666666667f, 0.2501f}, 4},
      {"P 63/m m c", {5.2, 5.2, 6.4, 90, 90, 120}, {"0.3333", "0.6667", "0.2502"}, {0.333333333f, 0.666666667f, 0.2502f}, 4},
      {"P 63/m m c", {5.2, 5.2, 6.4, 90, 90, 120}, {"0.1234", "0.2468", "0.25"}, {0.1234f, 0.2468f, 0.25f}, 6},
      {"P 63/m m c", {5.2, 5.2, 6.4, 90, 90, 120}, {"0.1234", "0.2469", "0.25"}, {0.12345f, 0.2469f, 0.25f}, 6},
      {"P 63/m m c", {5.2, 5.2, 6.4, 90, 90, 120}, {"0.1234", "0.2470", "0.25"}, {0.1234f, 0.247f, 0.25f}, 12},
      {"P 63/m m c", {5.2, 5.2, 6.4, 90, 90, 120}, {"0.12340", "0.24690", "0.25000"}, {0.1234f, 0.2469f, 0.25f}, 12},
      {"P b m n", {5, 6, 7, 90, 90, 90}, {"0.12345", "0.49900", "0.23456"}, {0.12345f, 0.499f, 0.23456f}, 8},
      {"P b m n", {5, 6, 7, 90, 90, 90}, {"0.12345", "0.50000", "0.23456"}, {0.12345f, 0.5f, 0.23456f}, 4},
      {"P b m n", {5, 6, 7, 90, 90, 90}, {"0.12345", "0.49999", "0.23456"}, {0.12345f, 0.49999f, 0.23456f}, 8},
      {"P b m n", {5, 6, 7, 90, 90, 90}, {"0.1234", "0.4999", "0.2345"}, {0.1234f, 0.4999f, 0.2345f}, 8},
      {"P b m n", {5, 6, 7, 90, 90, 90}, {"0.123", "0.500", "0.234"}, {0.123f, 0.5f, 0.234f}, 4},
      {"P b m n", {5, 6, 7, 90, 90, 90}, {"0.2500", "0.2501", "0.3"}, {0.25f, 0.2501f, 0.3f}, 8},
      {"P b m n", {5, 6, 7, 90, 90, 90}, {"0.2500", "0.2500", "0.3"}, {0.25f, 0.25f, 0.3f}, 4},
      {"P b m n", {5, 6, 7, 90, 90, 90}, {"0.2500(2)", "0.2503(2)", "0.3"}, {0.25f, 0.2503f, 0.3f}, 8},
      {"P b m n", {5, 6, 7, 90, 90, 90}, {"0.2500(5)", "0.2503(5)", "0.3"}, {0.25f, 0.25f, 0.3f}, 4},
      {"F m -3 m", {5, 5, 5, 90, 90, 90}, {"0.2500", "0.2500", "0.2500"}, {0.25f, 0.25f, 0.25f}, 8},
      {"F m -3 m", {5, 5, 5, 90, 90, 90}, {"0.2501", "0.2500", "0.2499"}, {0.2501f, 0.25f, 0.2499f}, 96},
      {"F m -3 m", {5, 5, 5, 90, 90, 90}, {"0.000", "0.000", "0.001"}, {0.0f, 0.0f, 0.001f}, 24},
      {"F m -3 m", {5, 5, 5, 90, 90, 90}, {"0", "0", "0.0005"}, {0.0f, 0.0f, 0.0005f}, 24},
      {"P 6/m m m", {5, 5, 6, 90, 90, 120}, {"0.333330", "0.666670", "0.2500"}, {0.33333f, 0.66667f, 0.25f}, 12},
      {"P 6/m m m", {5, 5, 6, 90, 90, 120}, {"0.333333", "0.666667", "0.2500"}, {0.333333333f, 0.666666667f, 0.25f}, 4},
      {"P 6/m m m", {5, 5, 6, 90, 90, 120}, {"0.333334", "0.666666", "0.0"}, {0.333334f, 0.666666f, 0.0f}, 6},
      {"P 6/m m m", {5, 5, 6, 90, 90, 120}, {"0.333333", "0.666667", "0.5"}, {0.333333333f, 0.666666667f, 0.5f}, 2},
      {"P 6/m m m", {5, 5, 6, 90, 90, 120}, {"0.3333336", "0.6666664", "0.25"}, {0.3333336f, 0.6666664f, 0.25f}, 12},
      {"P 6/m m m", {5, 5, 6, 90, 90, 120}, {"0.3333333", "0.6666667", "0.25"}, {0.333333333f, 0.666666667f, 0.25f}, 4},
      {"P 6/m m m", {5, 5, 6, 90, 90, 120}, {"0.33333340", "0.66666660", "0.25"}, {0.3333334f, 0.6666666f, 0.25f}, 12, true},
      {"P 6/m m m", {5, 5, 6, 90, 90, 120}, {"0.33333350", "0.66666650", "0.25"}, {0.3333335f, 0.6666665f, 0.25f}, 12},
      {"P 6/m m m", {5, 5, 6, 90, 90, 120}, {"0.33333333", "0.66666667", "0.25"}, {0.333333333f, 0.666666667f, 0.25f}, 4, true},
  };
  return cases;
}

std::string number_text(double v) {
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%g", v);
  return buffer.data();
}

std::string cif_of(const Site_Case& c) {
  static constexpr std::array<const char*, 6> items = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                                       "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  std::string t = "data_site\n";
  for (std::size_t k = 0; k < 6; ++k) t += std::string(items[k]) + " " + number_text(c.cell[k]) + "\n";
  t += "_symmetry_space_group_name_H-M '" + c.group + "'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
       "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nO1 O " +
       c.written[0] + " " + c.written[1] + " " + c.written[2] + "\n";
  return t;
}

std::string qzf_of(const Site_Case& c) {
  std::string t = "Title site\nCell";
  for (double v : c.cell) t += " " + number_text(v);
  return t + "\nSpgr " + c.group + "\nAtom O1 O " + c.written[0] + " " + c.written[1] + " " + c.written[2] + "\n";
}

// A SHELX file of the group's LATT and SYMM lines, as the library writes
// them; none for coordinates with deviations, which the format does not
// write.
std::string shelx_of(const Site_Case& c) {
  for (const std::string& w : c.written)
    if (w.find('(') != std::string::npos) return {};
  Group_Symmetry_Type group;
  tlvr::crystallographic_symmetry::set_spacegroup(c.group, group);
  std::string t = "TITL site\nCELL 0.71073";
  for (double v : c.cell) t += " " + number_text(v);
  t += "\n";
  for (const std::string& line : shx_symmetry_lines(group)) t += line + "\n";
  return t + "SFAC O\nUNIT 1\nFVAR 1.0\nO1 1 " + c.written[0] + " " + c.written[1] + " " + c.written[2] +
         " 11.0 0.02\nHKLF 4\n";
}

TEST(StructureSites, AnAtomIsPlacedOnlyWithinWhatItsDigitsAllow) {
  struct Reader {
    const char* mode;
    const char* file;
    std::string (*text)(const Site_Case&);
  };
  const Reader readers[] = {{"cif", "site.cif", cif_of}, {"qzf", "site.qzf", qzf_of}, {"shx", "site.res", shelx_of}};
  int read = 0;
  for (const Site_Case& c : site_cases()) {
    for (const Reader& r : readers) {
      const std::string text = r.text(c);
      if (text.empty()) continue;
      const std::string what = std::string(r.mode) + " " + c.group + " " + c.written[0] + " " + c.written[1] + " " +
                               c.written[2];
      const auto s = read_lines(split_lines(text), r.file, r.mode);
      ASSERT_FALSE(structure_error) << what << ": " << structure_error_message;
      ASSERT_EQ(s.atoms.natoms, 1) << what;
      const Structure_Atom_Type& a = s.atoms.atom[0];
      EXPECT_EQ(a.mult, c.multiplicity) << what;
      bool moved = false;
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.x[k], c.site[k], 1.0e-6f) << what << ", coordinate " << k + 1;
        // Never moved beyond what the digits allow, nor again from there.
        float given = 0.0f, sd = 0.0f;
        ASSERT_EQ(detail::read_number(c.written[k], given, sd), detail::Number_Reading::read) << c.written[k];
        EXPECT_LE(std::fabs(a.x[k] - given), detail::coordinate_allowance(c.written[k], sd) + 1.0e-6) << what;
        moved = moved || a.x[k] != given;
      }
      // The orbit of the atom as read, on the site it was given, has as
      // many points as that site's multiplicity.
      int points = 0;
      std::vector<tlvr::crystallographic_symmetry::Vec3<float>> orbit;
      tlvr::crystallographic_symmetry::get_orbit(a.x, s.group, {0.0, 0.0, 0.0}, points, orbit);
      EXPECT_EQ(points, c.multiplicity) << what;
      // A note names an atom the reader moves, or one whose site the
      // precision held decides, and only such an atom.
      EXPECT_EQ(structure_notes.size(), moved || c.held_precision ? 1u : 0u) << what;
      if (c.held_precision && !moved) {
        ASSERT_FALSE(structure_notes.empty()) << what;
        EXPECT_EQ(structure_notes[0].rfind("Atom O1 at ", 0), 0u) << structure_notes[0];
        EXPECT_NE(structure_notes[0].find("than single precision holds: its site is decided at the precision"),
                  std::string::npos)
            << structure_notes[0];
      }
      if (moved) {
        EXPECT_EQ(structure_notes[0].rfind("Atom O1 at ", 0), 0u) << structure_notes[0];
        EXPECT_NE(structure_notes[0].find(" lies within the precision of its coordinates ("), std::string::npos)
            << structure_notes[0];
      }
      ++read;
    }
  }
  EXPECT_GT(read, 100);
}

// The allowance of a coordinate as its word writes it.
TEST(StructureSites, TheAllowanceOfACoordinateIsWhatItsWordSays) {
  struct Case {
    std::string word;
    double sd;
    double allowance;
  };
  const Case cases[] = {
      {"0.532", 0.0, 0.0005},      {"0.5320", 0.0, 0.00005},   {"0.53200", 0.0, 0.000005},
      {"0.5320(4)", 0.0004, 0.0004}, {"0.53(2)", 0.02, 0.02},  {"0.532(1)", 0.001, 0.001},
      {"0", 0.0, 0.0},             {"1", 0.0, 0.0},            {"-1", 0.0, 0.0},
      {"0.", 0.0, 0.0},            {"-1.", 0.0, 0.0},          {"5e-1", 0.0, 0.05},
      {"10.50000", 0.0, 0.000005}, {"0.5", 0.0, 0.05},         {".5", 0.0, 0.05},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(detail::coordinate_allowance(c.word, c.sd), c.allowance, 1e-12) << c.word;
}

// The decimals a coordinate was read with, which its writers write at
// least: the places of its last digit, trailing zeros kept.
TEST(StructureSites, TheDecimalsOfACoordinateAreThoseOfItsLastDigit) {
  const std::pair<const char*, int> cases[] = {{"0.2500", 4}, {"0.333330", 6}, {"0", 0},     {"-1.", 0},
                                               {"0.4995(1)", 4}, {"2.5e-1", 2}, {"25e-2", 2}, {"5e2", 0},
                                               {".5", 1},       {"0.33333340", 8}};
  for (const auto& [word, decimals] : cases) EXPECT_EQ(detail::coordinate_decimals(word), decimals) << word;
}

}  // namespace

namespace {

// Digits finer than single precision holds are decided at the precision
// the coordinate is held in, and said: 0.33333332 lies 1.3e-8 from a third,
// beyond the 5e-9 of its eight decimals, but is held 2e-8 from it, within
// the spacing of single precision there (3e-8), and is taken on 4h of
// P 6/m m m, the note naming it; 0.3333334, 6.7e-8 from a third where its
// seven decimals allow 5e-8, above that spacing, is not (on the mirror
// x,-x,z, of 12).
TEST(StructureSites, DigitsFinerThanSinglePrecisionAreDecidedAtThePrecisionHeld) {
  struct Case {
    std::array<const char*, 3> written;
    int multiplicity;
    const char* note;  // its opening words after the position
  };
  const Case cases[] = {
      {{"0.33333332", "0.66666668", "0.25"}, 4, " is given to more digits (0.000000005, 0.000000005, 0.005) than single "
                                              "precision holds: its site is decided at the precision its coordinates "
                                              "are held in, where it lies on a special position of its group, of "
                                              "multiplicity 4"},
      {{"0.33333333", "0.66666667", "0.25"}, 4, " is given to more digits"},
      {{"0.3333334", "0.6666666", "0.25"}, 12, ""},
  };
  for (const Case& c : cases) {
    const std::string text = "Title fine\nCell 5 5 6 90 90 120\nSpgr P 6/m m m\nAtom Ba1 Ba " +
                             std::string(c.written[0]) + " " + c.written[1] + " " + c.written[2] + "\n";
    const auto s = read_lines(split_lines(text), "fine.qzf", "qzf");
    ASSERT_FALSE(structure_error) << structure_error_message;
    ASSERT_EQ(s.atoms.natoms, 1);
    EXPECT_EQ(s.atoms.atom[0].mult, c.multiplicity) << c.written[0];
    if (*c.note == '\0') {
      EXPECT_TRUE(structure_notes.empty()) << c.written[0] << ": " << structure_notes_text();
      continue;
    }
    ASSERT_EQ(structure_notes.size(), 1u) << c.written[0];
    EXPECT_EQ(structure_notes[0].rfind("Atom Ba1 at ", 0), 0u) << structure_notes[0];
    EXPECT_NE(structure_notes[0].find(c.note), std::string::npos) << structure_notes[0];
  }
}

// A coordinate beyond what a fractional coordinate can mean is refused at
// its line by every structure reader, and never handed to the site search;
// one within max_site_coordinate cells is read. The QZF atom of
// 1.1e24 in F m -3 m among them.
TEST(StructureSites, CoordinatesBeyondEveryCellAreRefusedAtTheirLine) {
  struct Reader {
    const char* mode;
    const char* file;
    int atom_line;                                      // the line the atom stands on
    std::string (*text)(const std::string& x);          // the file with the atom at x, 0, 0
  };
  const auto cif = [](const std::string& x) {
    return "data_far\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
           "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n"
           "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "Na1 Na+ " + x + " 0.0 0.0\n";
  };
  const auto qzf = [](const std::string& x) {
    return "Title far\nCell 5 5 5 90 90 90\nSpgr F m -3 m\nAtom Na1 Na+1 " + x + " 0.0 0.0 0.8 1.0\n";
  };
  const auto shelx = [](const std::string& x) {
    Group_Symmetry_Type group;
    tlvr::crystallographic_symmetry::set_spacegroup("F m -3 m", group);
    std::string t = "TITL far\nCELL 0.71073 5 5 5 90 90 90\n";
    for (const std::string& line : shx_symmetry_lines(group)) t += line + "\n";
    // The coordinate as free variable 2 times 1: a code of the format
    // holds no value beyond a million itself.
    return t + "SFAC NA\nUNIT 4\nFVAR 1.0 " + x + "\nNA1 1 21.0 0.0 0.0 11.0 0.02\nHKLF 4\n";
  };
  const auto pcr = [](const std::string& x) {
    std::vector<std::string> lines = structure_files_test::fixture_lines("sf_p21c.pcr");
    lines[17] = "Fe1    FE+3   " + x + "  0.00000  0.00000  0.78957   0.50000   0   0   0    0";
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
  };
  const Reader readers[] = {
      {"cif", "far.cif", 15, +cif}, {"qzf", "far.qzf", 4, +qzf}, {"shx", "far.res", 0, +shelx}, {"pcr", "far.pcr", 18, +pcr}};
  for (const Reader& r : readers) {
    const int line = r.atom_line != 0 ? r.atom_line : static_cast<int>(split_lines(r.text("1")).size()) - 1;
    for (const std::string x : {"1e6", "1e12", "1e24", "1e38", "-1e24", "1111111111111111111111111.0", "8193.0"}) {
      const std::string what = std::string(r.mode) + " x " + x;
      const auto s = read_lines(split_lines(r.text(x)), r.file, r.mode);
      EXPECT_TRUE(structure_error) << what;
      EXPECT_NE(structure_error_message.find("cells from the origin"), std::string::npos)
          << what << ": " << structure_error_message;
      EXPECT_NE(structure_error_message.find("line " + std::to_string(line)), std::string::npos)
          << what << ": " << structure_error_message;
    }
    // Far out, but within the cells a coordinate can mean.
    const auto s = read_lines(split_lines(r.text("8000.25")), r.file, r.mode);
    EXPECT_FALSE(structure_error) << r.mode << ": " << structure_error_message;
  }
}

// The site search itself is bounded: a position beyond max_site_coordinate
// (or not finite) is on no special position and keeps its full orbit.
TEST(StructureSites, TheSiteSearchTakesNoPositionBeyondEveryCell) {
  namespace cs = tlvr::crystallographic_symmetry;
  Group_Symmetry_Type group;
  cs::set_spacegroup("F m -3 m", group);
  ASSERT_FALSE(cs::symm_error);
  for (const float x : {1.1e24f, -1.0e24f, 1.0e38f, 1.0e6f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()}) {
    const cs::Vec3<float> position{x, 0.0f, 0.0f};
    const cs::Site_Within site = cs::site_within(position, group, {0.05, 0.05, 0.05});
    EXPECT_EQ(site.multiplicity, group.Multiplicity) << x;
    EXPECT_EQ(cs::get_multip_pos(position, group), group.Multiplicity) << x;
  }
}

}  // namespace
