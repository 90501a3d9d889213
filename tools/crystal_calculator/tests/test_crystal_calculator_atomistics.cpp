// The Atomistics menu: the multiplicity of a position, the current
// structure read and shown with its charge totals, and the ionic
// polarisation of the symmetrised cell checked against a computation of
// our own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "crystal_calculator_testing.h"
#include "tlvr_fixed_text.h"

namespace {

using namespace crystal_calculator_testing;
namespace cc = crystal_calculator;
using tool_tests::Scratch_Directory;

// Forgets the current structure, as at the start of the program.
void forget_structure() {
  cc::Structure_Cell = {};
  cc::Structure_Group = {};
  cc::Structure_Atoms = {};
  cc::Structure_Loaded = false;
  cc::Positive_Charge = 0.0f;
  cc::Negative_Charge = 0.0f;
}

std::string load(const std::string& name) { return run_dialogue(cc::Load_Structure, {name, ""}); }

TEST(LoadStructure, KindOfFileByItsName) {
  struct Case {
    std::string name;
    std::string kind;
  };
  const Case cases[] = {{"Structure.CIF", ""},      {"phase.cif.old", "CIF"}, {"a.qzf.cif", "CIF"},
                        {"b.cif.qzf", "CIF"},       {"salt.qzf", "QZF"},      {"salt.QZF", ""},
                        {"notes.txt", ""}};
  for (const Case& c : cases) EXPECT_EQ(cc::structure_file_kind(c.name), c.kind) << c.name;
  const std::string out = load("Structure.CIF");
  EXPECT_TRUE(tool_tests::has_line(out, " => Enter the full name of the file:  => Illegal File name: Structure.CIF"))
      << out;
}

TEST(LoadStructure, MissingAndDamagedFilesKeepTheCurrentStructure) {
  forget_structure();
  Scratch_Directory dir("cc_load");
  std::filesystem::copy_file(fixture("rocksalt.qzf"), dir / "phase.cif.old");
  const std::string missing = load((dir / "none.qzf").string());
  EXPECT_NE(missing.find(" => File: " + (dir / "none.qzf").string() + "  does not exist!\n"), std::string::npos)
      << missing;
  EXPECT_FALSE(cc::Structure_Loaded);

  const std::string salt = load(fixture("rocksalt.qzf"));
  EXPECT_NE(salt.find(" => File: " + fixture("rocksalt.qzf") + " successfully read!\n"), std::string::npos) << salt;
  ASSERT_TRUE(cc::Structure_Loaded);
  EXPECT_EQ(cc::Structure_Atoms.natoms, 2);
  // Four cations of charge 1 and four anions of charge -1 in the cell.
  EXPECT_FLOAT_EQ(cc::Positive_Charge, 4.0f);
  EXPECT_FLOAT_EQ(cc::Negative_Charge, 4.0f);

  // A QZF file read as CIF fails: the message, and the salt stays.
  const std::string wrong = load((dir / "phase.cif.old").string());
  EXPECT_EQ(wrong.find("successfully read"), std::string::npos) << wrong;
  EXPECT_EQ(occurrences(wrong, "     Atomistic Calculations "), 2);
  tool_tests::write_file(dir / "empty.qzf", "");
  load((dir / "empty.qzf").string());
  EXPECT_EQ(cc::Structure_Atoms.natoms, 2);
  EXPECT_EQ(std::string(tlvr::text::trimmed(cc::Structure_Group.HM_Symbol)), "F m -3 m");
  EXPECT_FLOAT_EQ(cc::Positive_Charge, 4.0f);
}

TEST(LoadStructure, ChargeTotalsAndTheirDisplay) {
  forget_structure();
  cc::Structure_Atoms.natoms = 3;
  cc::Structure_Atoms.atom.resize(3);
  const std::array<std::pair<float, int>, 3> charge_and_mult = {{{0.005f, 4}, {-2.0f, 6}, {3.0f, 2}}};
  for (std::size_t k = 0; k < 3; ++k) {
    cc::Structure_Atoms.atom[k].label = "A" + std::to_string(k + 1);
    cc::Structure_Atoms.atom[k].charge = charge_and_mult[k].first;
    cc::Structure_Atoms.atom[k].mult = charge_and_mult[k].second;
  }
  cc::set_charge_totals();
  EXPECT_FLOAT_EQ(cc::Positive_Charge, 6.0f);
  EXPECT_FLOAT_EQ(cc::Negative_Charge, 12.02f);
  cc::Structure_Loaded = true;
  const std::string shown = run_dialogue(cc::Show_Structure, {"", "", ""});
  EXPECT_TRUE(tool_tests::has_line(shown, " => Total positive charge per unit cell:   6.0000")) << shown;
  EXPECT_TRUE(tool_tests::has_line(shown, " => Total negative charge per unit cell: -12.0200")) << shown;
  EXPECT_EQ(occurrences(shown, pause_line), 3);
  forget_structure();
  const std::string none = run_dialogue(cc::Show_Structure, {""});
  EXPECT_TRUE(tool_tests::has_line(none, std::string(cc::no_structure_text))) << none;
  EXPECT_EQ(occurrences(none, pause_line), 1);
}

TEST(PositionMultiplicity, PublishedMultiplicitiesAndOccupancies) {
  struct Case {
    std::string group;
    std::string position;
    std::string line;  // "" when the position is asked again
  };
  const Case cases[] = {
      {"P 21/c", "0.1 0.2 0.3", " Multiplicity:    4     Occupancy(SHELX/Pradex) proportional to:  1.0000"},
      {"F m -3 m", "0 0 0", " Multiplicity:    4     Occupancy(SHELX/Pradex) proportional to:  0.0208"},
      {"F m -3 m", "0.13 0.27 0.41", " Multiplicity:  192     Occupancy(SHELX/Pradex) proportional to:  1.0000"},
      // On a glide plane of the centred group: half the general multiplicity.
      {"F m -3 m", "0.1 0.2 0.3", " Multiplicity:   96     Occupancy(SHELX/Pradex) proportional to:  0.5000"},
      {"F m -3 m", "0.25 0.25 0.25 site", " Multiplicity:    8     Occupancy(SHELX/Pradex) proportional to:  0.0417"},
      {"F m -3 m", "1/2 0 0", ""},
      {"F m -3 m", "0.5,0 0", ""},
      {"F m -3 m", "0 0 0 0", ""},
  };
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Position_Multiplicity, {c.group, c.position, "", "", ""});
    if (c.line.empty()) {
      EXPECT_EQ(out.find(" Multiplicity: "), std::string::npos) << c.position;
      EXPECT_EQ(occurrences(out, " Position: "), 2) << c.position;
    } else {
      EXPECT_TRUE(tool_tests::has_line(out, c.line)) << c.group << " " << c.position << out;
    }
  }
}

// ---------------------------------------------------------- polarisation

struct Point_Line {
  float x, y, z, q;
};

// The " => (x,y,z): " lines of a listing, in order.
std::vector<Point_Line> point_lines(const std::string& out) {
  std::vector<Point_Line> points;
  for (const std::string& line : lines_of(out)) {
    if (line.rfind(" => (x,y,z): ", 0) != 0) continue;
    Point_Line p{};
    std::sscanf(line.c_str() + 13, "%f %f %f  Qeff=%f", &p.x, &p.y, &p.z, &p.q);
    points.push_back(p);
  }
  return points;
}

// The three numbers of a result line after its text.
std::array<double, 3> vector_of(const std::string& out, const std::string& text) {
  const std::size_t at = out.find(text);
  std::array<double, 3> v{};
  if (at != std::string::npos) std::sscanf(out.c_str() + at + text.size(), "%lf %lf %lf", &v[0], &v[1], &v[2]);
  return v;
}

double value_of(const std::string& out, const std::string& text) { return vector_of(out, text)[0]; }

TEST(IonicPolarisation, RockSaltPointsCentresAndNoMoment) {
  forget_structure();
  load(fixture("rocksalt.qzf"));
  const std::string out = run_dialogue(cc::Ionic_Polarisation, {""});
  EXPECT_TRUE(tool_tests::has_line(out, " => Atom:  Na1,  Charge:     1.00     Modified Multiplicity: 14")) << out;
  EXPECT_TRUE(tool_tests::has_line(out, " => Atom:  Cl1,  Charge:    -1.00     Modified Multiplicity: 13")) << out;
  const std::vector<Point_Line> points = point_lines(out);
  ASSERT_EQ(points.size(), 27u);
  int corners = 0;
  int faces = 0;
  for (std::size_t k = 0; k < 14; ++k) {
    corners += std::fabs(points[k].q - 0.125f) < 1e-5f ? 1 : 0;
    faces += std::fabs(points[k].q - 0.5f) < 1e-5f ? 1 : 0;
  }
  EXPECT_EQ(corners, 8);
  EXPECT_EQ(faces, 6);
  int centre = 0;
  int edges = 0;
  for (std::size_t k = 14; k < 27; ++k) {
    centre += std::fabs(points[k].q + 1.0f) < 1e-5f ? 1 : 0;
    edges += std::fabs(points[k].q + 0.25f) < 1e-5f ? 1 : 0;
  }
  EXPECT_EQ(centre, 1);
  EXPECT_EQ(edges, 12);
  EXPECT_TRUE(tool_tests::has_line(
      out, " => Geometric centre of Q+ (fract. coordinates): (      0.5000      0.5000      0.5000 )"));
  EXPECT_TRUE(tool_tests::has_line(
      out, " => Geometric centre of Q- (fract. coordinates): (      0.5000      0.5000      0.5000 )"));
  EXPECT_TRUE(tool_tests::has_line(out, " => Ionic Dipolar Moment (electron.Angstrom):       0.0000"));
  EXPECT_TRUE(tool_tests::has_line(out, " => Ionic Polarisation (Coulomb/m^2)  :       0.0000"));
  EXPECT_EQ(out.find("Angle of Polarisation"), std::string::npos);
}

TEST(IonicPolarisation, BoundaryCopiesOfSinglePoints) {
  // (0, 0.3, 0.7): one zero coordinate, one copy at x = 1.
  const auto face = cc::modified_orbit(std::vector<cc::cs::Vec3<float>>{{0.0f, 0.3f, 0.7f}}, 2.0f);
  ASSERT_EQ(face.size(), 2u);
  EXPECT_EQ(face[1].x, (cc::cs::Vec3<float>{1.0f, 0.3f, 0.7f}));
  EXPECT_FLOAT_EQ(face[0].q_eff, 1.0f);
  EXPECT_FLOAT_EQ(face[1].q_eff, 1.0f);
  // The origin: the seven other corners in their order, each with q/8.
  const auto corner = cc::modified_orbit(std::vector<cc::cs::Vec3<float>>{{0.0f, 0.0f, 0.0f}}, -4.0f);
  const std::vector<cc::cs::Vec3<float>> order = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                  {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  ASSERT_EQ(corner.size(), order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    EXPECT_EQ(corner[k].x, order[k]) << k;
    EXPECT_FLOAT_EQ(corner[k].q_eff, -0.5f);
  }
  // An edge (two zeros): three copies, the first zero, the second, both.
  const auto edge = cc::modified_orbit(std::vector<cc::cs::Vec3<float>>{{0.0f, 0.5f, 0.0f}}, 1.0f);
  ASSERT_EQ(edge.size(), 4u);
  EXPECT_EQ(edge[1].x, (cc::cs::Vec3<float>{1.0f, 0.5f, 0.0f}));
  EXPECT_EQ(edge[2].x, (cc::cs::Vec3<float>{0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(edge[3].x, (cc::cs::Vec3<float>{1.0f, 0.5f, 1.0f}));
  // Copies follow the whole orbit.
  const auto two = cc::modified_orbit(std::vector<cc::cs::Vec3<float>>{{0.0f, 0.3f, 0.7f}, {0.4f, 0.3f, 0.7f}}, 1.0f);
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[1].x, (cc::cs::Vec3<float>{0.4f, 0.3f, 0.7f}));
}

TEST(IonicPolarisation, LabelFieldAndMissingCharges) {
  forget_structure();
  load(fixture("rocksalt.qzf"));
  cc::Structure_Atoms.atom[1].label = "Oxygen1";
  const std::string out = run_dialogue(cc::Ionic_Polarisation, {""});
  EXPECT_TRUE(tool_tests::has_line(out, " => Atom: Oxygen1,  Charg   -1.00     Modified Multiplicity: 13")) << out;
  // An atom without charge stops the calculation; a structure with charges
  // computes again.
  load(fixture("uncharged.qzf"));
  const std::string stopped = run_dialogue(cc::Ionic_Polarisation, {""});
  EXPECT_TRUE(tool_tests::has_line(stopped, " => Calculation of P impossible. No charges have been provided! "));
  EXPECT_EQ(stopped.find(" => Atom: "), std::string::npos);
  load(fixture("rocksalt.qzf"));
  EXPECT_NE(run_dialogue(cc::Ionic_Polarisation, {""}).find(" => Ionic Dipolar Moment"), std::string::npos);
  // No structure, or no anion: a message and the pause.
  forget_structure();
  EXPECT_TRUE(tool_tests::has_line(run_dialogue(cc::Ionic_Polarisation, {""}), std::string(cc::no_structure_text)));
  load(fixture("rocksalt.qzf"));
  cc::Structure_Atoms.atom[1].charge = 1.0f;
  const std::string cations = run_dialogue(cc::Ionic_Polarisation, {""});
  EXPECT_NE(cations.find(" => No negative charge is present in the cell"), std::string::npos) << cations;
  EXPECT_EQ(cations.find(" => Ionic Dipolar Moment"), std::string::npos);
}

TEST(IonicPolarisation, TetragonalBariumTitanate) {
  forget_structure();
  load(fixture("batio3.qzf"));
  ASSERT_TRUE(cc::Structure_Loaded);
  const std::string out = run_dialogue(cc::Ionic_Polarisation, {""});
  // The symmetrised cell by hand, each point with the charge it holds: Ba on
  // the eight corners (1/4 each), Ti and O1 inside, O2 at (1/2,0,z) and
  // (0,1/2,z) with their copies at y = 1 and x = 1 (-1 each).
  const double a = 3.9925, c = 4.0365;
  struct Charge {
    std::array<double, 3> x;
    double q;
  };
  const std::vector<Charge> cations = {{{0, 0, 0}, 0.25}, {{1, 0, 0}, 0.25}, {{0, 1, 0}, 0.25}, {{0, 0, 1}, 0.25},
                                       {{1, 1, 0}, 0.25}, {{1, 0, 1}, 0.25}, {{0, 1, 1}, 0.25}, {{1, 1, 1}, 0.25},
                                       {{0.5, 0.5, 0.482}, 4.0}};
  const std::vector<Charge> anions = {{{0.5, 0.5, 0.016}, -2.0},
                                      {{0.5, 0.0, 0.515}, -1.0},
                                      {{0.0, 0.5, 0.515}, -1.0},
                                      {{0.5, 1.0, 0.515}, -1.0},
                                      {{1.0, 0.5, 0.515}, -1.0}};
  // Centres weighted by the charges.
  auto centre = [](const std::vector<Charge>& points) {
    std::array<double, 3> m{};
    double w = 0.0;
    for (const auto& p : points) {
      for (int i = 0; i < 3; ++i) m[i] += std::fabs(p.q) * p.x[i];
      w += std::fabs(p.q);
    }
    for (double& v : m) v /= w;
    return m;
  };
  const auto c_plus = centre(cations);
  const auto c_minus = centre(anions);
  const auto shown_plus = vector_of(out, " => Geometric centre of Q+ (fract. coordinates): (");
  const auto shown_minus = vector_of(out, " => Geometric centre of Q- (fract. coordinates): (");
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(shown_plus[i], c_plus[i], 1e-4) << out;
    EXPECT_NEAR(shown_minus[i], c_minus[i], 1e-4);
  }
  // The moment is the direct sum of the point charges of the cell.
  double direct_z = 0.0;
  for (const auto& set : {cations, anions})
    for (const auto& p : set) direct_z += p.q * p.x[2] * c;
  // Positive charge per cell: Ba 2 and Ti 4; the moment along c.
  const double q = 6.0;
  const double p_z = q * (c_plus[2] - c_minus[2]) * c;
  EXPECT_NEAR(p_z, direct_z, 1e-9);
  const auto cartesian = vector_of(out, " => Cartesian Dipolar Moment vector   :(");
  EXPECT_NEAR(cartesian[0], 0.0, 1e-4);
  EXPECT_NEAR(cartesian[1], 0.0, 1e-4);
  EXPECT_NEAR(cartesian[2], p_z, 2e-4);
  EXPECT_NEAR(value_of(out, " => Ionic Dipolar Moment (electron.Angstrom): "), std::fabs(p_z), 2e-4);
  EXPECT_NEAR(value_of(out, " => Distance between  Q+  and  Q- (Angstrom): "), std::fabs(p_z) / q, 2e-4);
  const double volume = a * a * c;
  EXPECT_NEAR(value_of(out, " => Ionic Polarisation (Coulomb/m^2)  : "), 16.021765 * std::fabs(p_z) / volume, 2e-4);
  EXPECT_NEAR(value_of(out, " => Ionic Polarisation (uCoulomb/cm^2): "), 1602.1765 * std::fabs(p_z) / volume, 2e-2);
  // E12.4 keeps four digits.
  EXPECT_NEAR(value_of(out, " => Ionic Dipolar Moment (Coulomb.Metre): "), 1.6021766e-29 * std::fabs(p_z),
              1e-32);
  EXPECT_TRUE(tool_tests::has_line(out, " => Angle of Polarisation vector with c-axis:      0.000 degrees")) << out;
  EXPECT_TRUE(tool_tests::has_line(out, " => Angle of Polarisation vector with a-axis:     90.000 degrees"));
}

TEST(IonicPolarisation, ZincOxideFromACifHasItsMomentAlongC) {
  forget_structure();
  const std::string read = load(fixture("zno.cif"));
  ASSERT_TRUE(cc::Structure_Loaded) << read;
  // The charges come from the type symbols Zn2+ and O2-.
  EXPECT_FLOAT_EQ(cc::Structure_Atoms.atom[0].charge, 2.0f);
  EXPECT_FLOAT_EQ(cc::Structure_Atoms.atom[1].charge, -2.0f);
  const std::string out = run_dialogue(cc::Ionic_Polarisation, {""});
  // The direct sum over the symmetrised cell: Zn at z = 0 on the faces (1/2
  // of its charge at z = 0 and at z = 1), Zn at z = 1/2, O at u and u + 1/2;
  // the in-plane parts cancel between the pairs at (1/3, 2/3) and (2/3, 1/3).
  const double c = 5.2066, u = 0.3819;
  const double direct_z = (2.0 * 0.5 * 0.0 + 2.0 * 0.5 * 1.0 + 2.0 * 0.5 - 2.0 * u - 2.0 * (u + 0.5)) * c;
  const auto p = vector_of(out, " => Cartesian Dipolar Moment vector   :(");
  EXPECT_NEAR(p[0], 0.0, 2e-4) << out;
  EXPECT_NEAR(p[1], 0.0, 2e-4);
  EXPECT_NEAR(p[2], direct_z, 2e-3);
  EXPECT_TRUE(tool_tests::has_line(out, " => Angle of Polarisation vector with c-axis:    180.000 degrees")) << out;
}

TEST(LoadStructure, ACifValueThatDoesNotReadIsAnErrorNamingItsItemAndLine) {
  forget_structure();
  const std::string out = load(fixture("damaged_cell.cif"));
  EXPECT_EQ(out.find("successfully read"), std::string::npos) << out;
  EXPECT_NE(out.find("_cell_length_a on line 2"), std::string::npos) << out;
  EXPECT_FALSE(cc::Structure_Loaded);

  // Values no real holds and cells no file may give are refused, never
  // listed as infinite or as a negative volume.
  Scratch_Directory dir("crystal_calculator_overflow");
  const std::string text = tool_tests::file_text(fixture("damaged_cell.cif"));
  struct Case {
    std::string from, to, words;
  };
  for (const Case& c : std::vector<Case>{
           {"Na1 Na+ 0 0 0", "Na1 Na+ 1e39 0 0", "_atom_site_fract_x, the value '1e39' is too large a number"},
           {"Na1 Na+ 0 0 0", "Na1 Na+ 0 0 123456789012345678901234567890123456789012345",
            "_atom_site_fract_z, the value '1234567890"},
           {"abc", "-5.0", "Line 2: the cell value -5 of _cell_length_a is not a cell length"},
           {"_cell_angle_alpha                      90", "_cell_angle_alpha -60", "Line 5: the cell value -60 of _cell_angle_alpha"}}) {
    std::string cif = text;
    if (c.from != "abc") cif.replace(cif.find("abc"), 3, "5.0");
    cif.replace(cif.find(c.from), c.from.size(), c.to);
    const std::string file = (dir / "v.cif").string();
    tool_tests::write_file(file, cif);
    forget_structure();
    const std::string shown = load(file);
    EXPECT_EQ(shown.find("successfully read"), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.words), std::string::npos) << c.words << "\n" << shown;
    EXPECT_FALSE(cc::Structure_Loaded) << c.to;
  }
}

}  // namespace
