// The input reader: the keywords of the .qzf file, the reflection, spot,
// angle and plane files it names, the structure factors of the generated
// list, and damaged input (a clear message, the model as it was).
#include <cmath>
#include <complex>
#include <random>

#include "quorin_test_support.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_structure_factors.h"

namespace quorin_test {
namespace {

using Reader_Test = Quorin_Test;

struct Box_Case {
  const char* name;
  std::vector<std::string> lines;              // the .qzf file
  std::vector<std::pair<std::string, std::string>> files;  // further files: name, text
  const char* box;                             // the error box's text; "" = read succeeds
};

TEST_F(Reader_Test, FixturesGiveTheirBoxTexts) {
  const std::vector<std::string> base = {"TITLE t", "CELL 4 4 4 90 90 90", "SPGR P 1"};
  auto with = [&](std::vector<std::string> extra) {
    auto l = base;
    l.insert(l.end(), extra.begin(), extra.end());
    return l;
  };
  const std::vector<Box_Case> cases = {
      {"cell5", {"TITLE t", "CELL 4 4 4 90 90", "SPGR P 1"}, {}, "The number of items for defining the Cell Parameters is wrong"},
      {"second_cell5", with({"CELL 5 5 5 90 90"}), {}, "The number of items for defining the Cell Parameters is wrong"},
      {"cell_words", with({"CELL abc"}), {}, ""},
      // A cell that is no cell is refused at its line, before any list of
      // reflections is sized from it.
      {"cell_2e31", {"TITLE t", "CELL 2147483648 5.64 5.64 90 90 90", "SPGR P 1"}, {},
       "The cell value 2.14748e+09 of a is not a cell length (above 0 and below 10000 angstrom) (line 2)"},
      {"cell_negative_angle", {"TITLE t", "CELL 4 4 4 90 -1e38 90", "SPGR P 1"}, {},
       "The cell value -1e+38 of beta is not a cell angle (above 0 and below 180 degrees) (line 2)"},
      {"second_cell_zero", with({"CELL 0 5 5 90 90 90"}), {},
       "The cell value 0 of a is not a cell length (above 0 and below 10000 angstrom) (line 4)"},
      {"wave2", with({"WAVE 1.5 2.0"}), {}, "Error reading the Wavelength"},
      {"lambda2", with({"LAMBDA 1.5 2.0"}), {}, ""},
      {"hkl_missing", with({"HKLFIL none.hkl"}), {}, "Reflection file not found. Please check it!"},
      {"ref_missing", with({"REFFIL none.ref"}), {}, "Reflection file not found. Please check it!"},
      {"ang_missing", with({"DIFGEOM 0", "ANGFIL none.ang"}), {}, "Reflection file not found. Please check it!"},
      {"hkl_empty", with({"HKLFIL e.hkl"}), {{"e.hkl", ""}}, "No lines could be read for e.hkl"},
      {"ref_empty", with({"REFFIL e.ref"}), {{"e.ref", ""}}, "No lines could be read for e.ref"},
      {"ref_no_spots", with({"REFFIL s.ref"}), {{"s.ref", "1 2 3\n1 2 3 4 5\n"}},
       "No valid reflections information could be read for s.ref"},
      {"ref_header_only", with({"REFFIL s.ref"}), {{"s.ref", "h k l 4\n1 2 3 4\nnot numbers\n"}}, ""},
      {"detsamp2", with({"DETSAMP 1 2"}), {}, "Error reading the Distance between Detector and Sample"},
      {"difgeom2", with({"DIFGEOM 1 2"}), {}, "Error reading the Diffractometer Geometry"},
      {"difgeom7_angles", with({"DIFGEOM 7", "ANGFIL a.ang"}), {{"a.ang", "10 20 30\n"}}, "Diffractometer Geometry not known!"},
      {"difgeom7", with({"DIFGEOM 7"}), {}, ""},
      {"eld_missing", with({"ELDFIL none.eld"}), {}, "Electron diffraction file not found. Please check it!"},
      {"angles0", with({"DIFGEOM 0", "ANGFIL a.ang"}), {{"a.ang", "10 20 30\n10 20\n"}},
       "Error reading the angles for (bisecting geometry)"},
      {"angles1", with({"DIFGEOM 1", "ANGFIL a.ang"}), {{"a.ang", "10 20 30\n"}}, "Error reading the angles for (4C+0D)"},
      {"angles2", with({"DIFGEOM 2", "ANGFIL a.ang"}), {{"a.ang", "1 2 3 4 5\n"}}, "Error reading the angles for (4C+2D)"},
      {"angles3", with({"DIFGEOM 3", "ANGFIL a.ang"}), {{"a.ang", "1 2 3 4\n"}}, "Error reading the angles for (NB+0D)"},
      {"angles4", with({"DIFGEOM 4", "ANGFIL a.ang"}), {{"a.ang", "1 2 3 4 5 6\n"}}, "Error reading the angles for (NB+2D)"},
      {"dmin0", with({"D_MIN 0"}), {}, "The value of d_min must be a positive number of angstrom"},
      {"wave0", with({"WAVE 0"}), {}, "The wavelength must be a positive number of angstrom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".qzf";
    write_file(file, c.lines);
    for (const auto& [name, text] : c.files) write_text(name, text);
    drv::start();
    drv::answer_button("Error Message", 1, true);
    q::model = q::Quorin_Input{};
    q::INIT_GLOBAL_PARAMETERS();
    const int result = read(file);
    const auto boxes = error_messages();
    if (std::string(c.box).empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
    } else {
      EXPECT_EQ(result, -1);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.box);
    }
    for (const auto& [name, text] : c.files) fs::remove(name);
  }
}

// An input that is there but cannot be read (a directory of that name) is
// said to be so, naming it, not to be missing.
TEST_F(Reader_Test, AnInputThatCannotBeReadIsSaidToBe) {
  fs::create_directory("folder.qzf");
  EXPECT_EQ(read("folder.qzf"), -1);
  const auto boxes = error_messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The file folder.qzf cannot be read: it is a directory");
}

TEST_F(Reader_Test, KeywordValuesAndDefaults) {
  write_file("k.qzf", {"TITLE  A test title", "CELL 4 5 6 90 95 90", "SPGR P 1 21/c 1", "CELL 7 7 7 90 90 90",
                       "CELL 8 8 8 90 90 120", "CELL 9 9 9 90 90 90", "RADIATION Neutrons", "LAMBDA 1.5 2.0"});
  ASSERT_EQ(read("k.qzf"), 0);
  const auto& m = q::model;
  EXPECT_EQ(m.title, "A test title");
  EXPECT_EQ(m.n_cells, 3);  // a fourth CELL line is ignored
  EXPECT_FLOAT_EQ(m.cells[0].Lengths[1], 5.0f);
  EXPECT_FLOAT_EQ(m.cells[1].Lengths[0], 7.0f);
  EXPECT_FLOAT_EQ(m.cells[2].Angles[2], 120.0f);
  EXPECT_EQ(m.radiation, "neutrons");
  EXPECT_FLOAT_EQ(m.wavelength, 1.5f);
  EXPECT_FLOAT_EQ(m.d_min, 1.0f);  // no D_MIN
  EXPECT_FLOAT_EQ(m.d_max, 50.0f);
  for (int c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(m.xyz_min[c], -1.0f);
    EXPECT_FLOAT_EQ(m.xyz_max[c], 1.0f);
  }
  EXPECT_EQ(m.geometry, -1);
  EXPECT_NE(console.str().find("-----  Output screen of the program Quorin  -----"), std::string::npos);

  write_file("w.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "WAVELENGTH 0.71", "DMIN 0.5", "D_MIN2 0.8"});
  ASSERT_EQ(read("w.qzf"), 0);
  EXPECT_FLOAT_EQ(q::model.wavelength, 0.71f);  // WAVE matches WAVELENGTH
  EXPECT_FLOAT_EQ(q::model.d_min, 0.8f);        // D_MIN matches D_MIN2 first
  EXPECT_FLOAT_EQ(q::model.xyz_max[2], 1.25f);
}

TEST_F(Reader_Test, DetectorBlock) {
  namespace dg = tlvr::diffractometer_geometry;
  write_file("d.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "psd_data", "! a comment", "name_inst ABC",
                       "nh_nv_pixels  x y", "pixel_mm_hv  1.0 2.0", "psd_data", "name_inst XYZ"});
  dg::Area_Detector_Parameters = {};
  ASSERT_EQ(read("d.qzf"), 0);
  EXPECT_EQ(q::model.detector_name, "xyz");  // later lines of the block are all examined
  EXPECT_EQ(dg::Area_Detector_Parameters.nh, 640);
  EXPECT_EQ(dg::Area_Detector_Parameters.nv, 256);
  EXPECT_FLOAT_EQ(dg::Area_Detector_Parameters.gh, 1.0f);
  EXPECT_FLOAT_EQ(dg::Area_Detector_Parameters.gv, 2.0f);
  EXPECT_FLOAT_EQ(dg::Area_Detector_Parameters.distance, 764.0f);
  EXPECT_EQ(dg::Area_Detector_Parameters.type, 3);

  write_file("d2.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "psd_data", "name_inst ABC", "nh_nv_pixels 100 200"});
  ASSERT_EQ(read("d2.qzf"), 0);
  EXPECT_EQ(q::model.detector_name, "abc");
  EXPECT_EQ(dg::Area_Detector_Parameters.nh, 100);
  EXPECT_EQ(dg::Area_Detector_Parameters.nv, 200);
}

TEST_F(Reader_Test, ReflectionFileLinesAndStructureFactors) {
  // 5-number lines: Fo and sFo; other counts give a zero reflection.
  write_text("r.hkl", "1 0 0 10.0 1.0\n\n0 2 0 20.0 2.0\n");
  write_file("r.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "HKLFIL r.hkl"});
  ASSERT_EQ(read("r.qzf"), 0);
  const auto& l = q::model.hkl_list;
  ASSERT_EQ(l.Num_Refs, 3);
  EXPECT_EQ(l.Ref[0].Hkl, (q::Vec3<int>{1, 0, 0}));
  EXPECT_FLOAT_EQ(l.Ref[0].F_Obs, 10.0f);
  EXPECT_FLOAT_EQ(l.Ref[0].Sigma_F_Obs, 1.0f);
  EXPECT_FLOAT_EQ(l.Ref[0].Stl, 0.125f);
  EXPECT_EQ(l.Ref[1].Hkl, (q::Vec3<int>{0, 0, 0}));
  EXPECT_FLOAT_EQ(l.Ref[1].Stl, 0.0f);
  EXPECT_FLOAT_EQ(l.Ref[2].Stl, 0.25f);

  // A spot file whose only line of four numbers is its header: one spot.
  write_text("s.ref", "   4  0  0  1\nh k l intensity\n1 2 3\n");
  write_file("s.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "REFFIL s.ref"});
  ASSERT_EQ(read("s.qzf"), 0);
  ASSERT_EQ(q::model.n_obs, 1);
  EXPECT_EQ(q::model.obs_spots[0].h, (q::Vec3f{4, 0, 0}));
  EXPECT_FLOAT_EQ(q::model.obs_spots[0].intensity, 1.0f);

  // A last line of six numbers in a file with atoms: the list is generated.
  write_text("r6.hkl", "1 1 1 10.0 9.0 1.0\n");
  auto lines = nacl_lines;
  lines.push_back("HKLFIL r6.hkl");
  write_file("n6.qzf", lines);
  ASSERT_EQ(read("n6.qzf"), 0);
  EXPECT_GT(q::model.hkl_list.Num_Refs, 10);

  // 5-number lines with atoms: Fc is the squared modulus of the single reflection.
  write_text("r5.hkl", "2 0 0 10.0 1.0\n1 1 1 10.0 1.0\n");
  lines = nacl_lines;
  lines.push_back("HKLFIL r5.hkl");
  write_file("n5.qzf", lines);
  ASSERT_EQ(read("n5.qzf"), 0);
  ASSERT_EQ(q::model.hkl_list.Num_Refs, 2);
  EXPECT_GT(q::model.hkl_list.Ref[0].F_Calc, q::model.hkl_list.Ref[1].F_Calc);
}

// The generated list of a cubic F structure of two species: no systematic
// absence, |F| = 4 |f1 + f2| for h, k, l all even, 4 |f1 - f2| for all odd,
// each f = f0 + f' + i f'' with the anomalous terms of the job's wavelength.
TEST_F(Reader_Test, GeneratedListOfTwoSpeciesFcc) {
  write_file("nacl.qzf", nacl_lines);
  ASSERT_EQ(read("nacl.qzf"), 0);
  const auto& m = q::model;
  ASSERT_GT(m.hkl_list.Num_Refs, 20);
  namespace sc = tlvr::scattering_chemistry;
  auto f_of = [](const std::string& symbol, float s) {
    if (sc::xray_ff_table.empty()) sc::fill_xray_ff_table();
    const int row = sc::xray_ff_row_of(symbol);
    if (row < 1) {
      ADD_FAILURE() << "no form factor " << symbol;
      return 0.0;
    }
    const auto& r = sc::xray_ff_table[static_cast<std::size_t>(row - 1)];
    return static_cast<double>(tlvr::structure_factors::four_gaussian_value(s, r.a, r.b, r.c));
  };
  // f' + i f'' of an element at the K-alpha1 line nearest the job's wavelength.
  sc::fill_dispersion_table();
  auto anomalous_of = [&m](const std::string& symbol) {
    const int row = sc::dispersion_row_of(symbol);
    if (row < 1) {
      ADD_FAILURE() << "no dispersion row " << symbol;
      return std::complex<double>();
    }
    const auto& d = sc::dispersion_table[static_cast<std::size_t>(row - 1)];
    const auto column = static_cast<std::size_t>(sc::nearest_dispersion_column(m.wavelength) - 1);
    return std::complex<double>(d.f_prime[column], d.f_double_prime[column]);
  };
  const std::complex<double> na = anomalous_of("na"), cl = anomalous_of("cl");
  sc::free_dispersion_table();
  ASSERT_GT(cl.real(), 0.1) << "copper radiation gives chlorine an f' of its own";
  int even = 0, odd = 0;
  for (const auto& r : m.hkl_list.Ref) {
    const int h = r.Hkl[0], k = r.Hkl[1], l = r.Hkl[2];
    // F centring: h, k, l all of one parity.
    EXPECT_TRUE((h % 2 == 0) == (k % 2 == 0) && (k % 2 == 0) == (l % 2 == 0)) << h << " " << k << " " << l;
    EXPECT_LE(r.Stl, 1.0f / m.d_min + 1e-5f);
    const double s = r.Stl;
    const std::complex<double> f1 = f_of("na  ", static_cast<float>(s)) + na,
                               f2 = f_of("cl  ", static_cast<float>(s)) + cl;
    const double expected = (h % 2 == 0) ? 4.0 * std::abs(f1 + f2) : 4.0 * std::abs(f1 - f2);
    // Thermal factor B = 0.5 on both atoms; the occupancies 4/192 of the sites.
    const double t = std::exp(-0.5 * s * s);
    EXPECT_NEAR(r.F_Calc, expected * t, 1e-3 * expected * t + 1e-3) << h << " " << k << " " << l;
    (h % 2 == 0 ? even : odd)++;
  }
  EXPECT_GT(even, 5);
  EXPECT_GT(odd, 5);
}

TEST_F(Reader_Test, PlaneFileThroughTheInput) {
  write_text("p.eld",
             "camera_constant abc\n"
             "angular_tolerance\n"
             "reciprocal_bases\n"
             "2.0 3.0 60.0\n"
             "1.0 1.0 0.0 0.0 C\n"
             "end_reciprocal_bases\n");
  // With ELDFIL the geometry is 5: the angle file's lines are counted, not read.
  write_text("a.ang", "not angles\n1 2\n");
  write_file("p.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "ELDFIL p.eld", "ANGFIL a.ang"});
  ASSERT_EQ(read("p.qzf"), 0);
  EXPECT_EQ(q::model.n_obs, 2);
  EXPECT_TRUE(q::model.angles_read);
  EXPECT_TRUE(q::model.ed_planes_read);
  EXPECT_EQ(q::model.geometry, 5);
  EXPECT_FLOAT_EQ(q::ed.camera_constant, 1.0f);
  EXPECT_FLOAT_EQ(q::ed.angular_tolerance, 3.0f);
  ASSERT_EQ(q::ed.n_ed_planes, 2);
  const std::string out = console.str();
  EXPECT_NE(out.find(" => Error reading camera_constant, line-> camera_constant abc"), std::string::npos);
  EXPECT_NE(out.find(" => List of processed Electron Diffraction reciprocal experimental planes"), std::string::npos);
  EXPECT_NE(out.find("   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type"), std::string::npos);
  // Sorted by u1: the centred plane (u1 = 2) first, then 2.0 3.0 60.0 (u2 3).
  EXPECT_NE(out.find("       2.0000       1.4142      45.0000       0.0000          P"), std::string::npos) << out;
  EXPECT_NE(out.find("       2.0000       3.0000      60.0000       0.0000          P"), std::string::npos) << out;
}

// A file that fails keeps the model as it was and names the file and line.
TEST_F(Reader_Test, FailureLeavesTheModelAndNamesTheLine) {
  write_file("good.qzf", {"TITLE good", "CELL 4 4 4 90 90 90", "SPGR P 1", "D_MIN 0.5"});
  ASSERT_EQ(read("good.qzf"), 0);
  write_file("bad.qzf", {"TITLE bad", "CELL 6 6 6 90 90 90", "SPGR P 1", "D_MIN 0.8", "WAVE 1 2"});
  EXPECT_EQ(read("bad.qzf"), -1);
  EXPECT_EQ(q::model.title, "good");
  EXPECT_FLOAT_EQ(q::model.d_min, 0.5f);
  EXPECT_FLOAT_EQ(q::model.cells[0].Lengths[0], 4.0f);
  EXPECT_NE(console.str().find(" => bad.qzf, line 5: Error reading the Wavelength"), std::string::npos);
  // A blank name (a cancelled picker): -1 without a message.
  drv::start();
  q::model.input_file.clear();
  q::READ_INPUT_FILE();
  EXPECT_EQ(q::model.input_error, -1);
  EXPECT_TRUE(error_messages().empty());
}

// Damaged files: truncated lines, stray bytes, huge numbers. Never a crash.
TEST_F(Reader_Test, DamagedFilesGiveMessagesNotCrashes) {
  std::mt19937 random(12345);
  const std::string good =
      "TITLE t\nCELL 4 4 4 90 90 90\nSPGR P 1\nD_MIN 1.0\nHKLFIL r.hkl\nREFFIL s.ref\nDIFGEOM 2\nDETSAMP 100\n"
      "ANGFIL a.ang\nELDFIL p.eld\npsd_data\nnh_nv_pixels 10 20\n";
  const std::string hkl = "1 0 0 10 1\n0 1 0 5 1 2\n";
  const std::string ref = "1 0 0 10\n0.5 0.5 0 3\n";
  const std::string ang = "20 10 5 3 100 4\n30 15 0 0 -50 20\n";
  const std::string eld = "camera_constant 1.1\nreciprocal_bases\n0.3 0.4 80 10 P\n0.3 0.3 90\nend_reciprocal_bases\n";
  const std::vector<std::string> junk = {"\xff\xfe", "1e39", "-99999999999999999999", "\0\0", "!", "\"", "1,2,3", "nan", "inf"};
  for (int trial = 0; trial < 60; ++trial) {
    auto damage = [&](std::string text) {
      const int kind = static_cast<int>(random() % 3);
      if (kind == 0 && !text.empty()) text.resize(random() % text.size());
      if (kind == 1) text.insert(random() % (text.size() + 1), junk[random() % junk.size()]);
      if (kind == 2 && !text.empty()) text[random() % text.size()] = static_cast<char>(random() % 256);
      return text;
    };
    write_text("x.qzf", trial % 5 == 0 ? damage(good) : good);
    write_text("r.hkl", damage(hkl));
    write_text("s.ref", damage(ref));
    write_text("a.ang", damage(ang));
    write_text("p.eld", damage(eld));
    drv::start();
    drv::answer_button("Error Message", 1, true);
    const int result = read("x.qzf");
    EXPECT_TRUE(result == 0 || result == -1);
    if (result == -1) {
      EXPECT_EQ(error_messages().size(), 1u);
    } else {
      // What was read can be turned into points without fault.
      q::REFLEC_ANG_3D();
      q::GEN_CARTESIAN_ED(q::ed.ed_planes, q::ed.n_ed_planes, q::model.d_min);
      q::LIST_REFLEC_PLANE({1, 0, 0}, {0, 1, 0}, q::model.d_min);
    }
  }
}

}  // namespace
}  // namespace quorin_test
