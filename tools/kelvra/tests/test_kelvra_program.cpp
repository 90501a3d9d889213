// kelvra run as a program in a scratch directory on structures of our own:
// the input chosen, the listing, the result files and the stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "kelvra_testing.h"
#include "tlvr_bond_valence_tables.h"
#include "tlvr_structure_files.h"
#include "tool_tests.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
namespace bvt = tlvr::bond_valence_tables;
using testing::srtio3_qzf;
using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::lines_of;
using tool_tests::Program_Run;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

constexpr float a = 3.905f;

Program_Run kelvra(const Scratch_Directory& dir, const std::vector<std::string>& args, const std::string& input = "") {
  return tool_tests::run_program(KELVRA_EXECUTABLE, args, input, dir.path);
}

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The listing without its CPU-time line, which differs from run to run.
std::string listing_without_time(const fs::path& path) {
  std::string kept;
  for (const std::string& line : lines_of(file_text(path)))
    if (line.rfind(" => CPU-time: ", 0) != 0) kept += line + "\n";
  return kept;
}

// The bond-valence sum of the summary line of an atom.
float summary_sum(const std::string& summary, const std::string& label) {
  for (const std::string& line : lines_of(summary)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first != label) continue;
    const std::size_t paren = line.rfind('(');
    const std::size_t start = line.rfind(' ', paren);
    return std::stof(line.substr(start + 1, paren - start - 1));
  }
  ADD_FAILURE() << "no summary line for " << label;
  return 0.0f;
}

// No word of the text is an infinite or undefined number or a field of
// stars (the banner's lines of stars aside).
::testing::AssertionResult numbers_are_written(const std::string& text) {
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("    *", 0) == 0) continue;
    std::istringstream words(line);
    for (std::string w; words >> w;) {
      std::string bare = w;
      for (const char drop : {'(', ')', '='}) std::erase(bare, drop);
      for (const std::string_view bad : {"Inf", "-Inf", "inf", "-inf", "NaN", "nan", "-nan"})
        if (bare == bad) return ::testing::AssertionFailure() << "\"" << w << "\" in: " << line;
      if (w.size() >= 2 && w.find_first_not_of('*') == std::string::npos)
        return ::testing::AssertionFailure() << "stars in: " << line;
    }
  }
  return ::testing::AssertionSuccess();
}

// The number after the text that begins a line of the listing; 0 when no
// line begins so.
float number_after(const std::string& listing, const std::string& head) {
  for (const std::string& line : lines_of(listing))
    if (line.rfind(head, 0) == 0) return std::stof(line.substr(head.size()));
  return 0.0f;
}

// r0 of a cation against oxide in the library's bond-valence table.
float table_r0(const std::string& cation) {
  bvt::fill_bv_table();
  for (const bvt::Bv_Table_Type& row : bvt::bv_table)
    if (row.Symb == cation) return row.r0[0];
  ADD_FAILURE() << cation << " not in the table";
  return 0.0f;
}

TEST(KelvraProgram, SumsOfThePerovskiteFollowTheBondValenceFormula) {
  struct Case {
    std::string keywords;
    float ti_r0 = 0.0f;  // 0: the table's
  };
  const float d_ti = a / 2.0f, d_sr = a / std::sqrt(2.0f), b = 0.37f;
  for (const Case& c : {Case{"RESTRAINTS\n", 0.0f}, Case{"  bvparm Ti+4 O-2 1.80 0.37\n", 1.80f}}) {
    SCOPED_TRACE(c.keywords);
    Scratch_Directory dir("kelvra_sums");
    write_file(dir / "sto.qzf", srtio3_qzf(c.keywords));
    const Program_Run run = kelvra(dir, {"sto"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string summary = file_text(dir / "sto_sum.bvs");
    ASSERT_FALSE(summary.empty());
    // The summary is shown on the console as the file holds it.
    EXPECT_TRUE(contains(run.output, summary));
    const float r0_sr = table_r0("SR+2"), r0_ti = c.ti_r0 > 0.0f ? c.ti_r0 : table_r0("TI+4");
    const float s_sr = std::exp((r0_sr - d_sr) / b), s_ti = std::exp((r0_ti - d_ti) / b);
    EXPECT_NEAR(summary_sum(summary, "Sr"), 12.0f * s_sr, 0.0015f);
    EXPECT_NEAR(summary_sum(summary, "Ti"), 6.0f * s_ti, 0.0015f);
    EXPECT_NEAR(summary_sum(summary, "O"), 4.0f * s_sr + 2.0f * s_ti, 0.0015f);
    EXPECT_NEAR(summary_sum(summary, "Sr"), 2.0f, 0.15f);
    EXPECT_NEAR(summary_sum(summary, "Ti"), 4.0f, 0.15f);
    EXPECT_NEAR(summary_sum(summary, "O"), 2.0f, 0.15f);
    const std::vector<std::string> console = lines_of(run.output);
    ASSERT_GE(console.size(), 4u);
    EXPECT_EQ(console[console.size() - 3], " => Global results in File: sto.bvs");
    EXPECT_EQ(console[console.size() - 2], " => Summary of BVS in File: sto_sum.bvs");
    EXPECT_EQ(fs::exists(dir / "TLVR_Restraints.tpcr"), c.ti_r0 == 0.0f);
  }
}

TEST(KelvraProgram, TheListingOfARunIsTheGoldenOne) {
  Scratch_Directory dir("kelvra_golden");
  write_file(dir / "sto.qzf", srtio3_qzf("DISTANCE\nVDIST\nDMAX 3.0\n"));
  ASSERT_EQ(kelvra(dir, {"sto"}).status, 0);
  EXPECT_EQ(listing_without_time(dir / "sto.bvs"),
            listing_without_time(fs::path(KELVRA_TEST_DATA_DIR) / "srtio3_golden.bvs"));
}

TEST(KelvraProgram, TheDistanceLimitIsTheOneTheDmaxLineGives) {
  // Sr-Ti is 3.382 angstrom in the perovskite: inside a limit of 3.5, outside
  // one of 3.2.
  struct Case {
    std::string dmax_line;
    int status;
    std::string heading;  // of the first distance block, or the message
    bool sr_ti;
  };
  const std::vector<Case> cases = {
      {"DMAX 3.5", 0, "    Distances less than  3.5000  to atom:  Sr    0.5000  0.5000  0.5000", true},
      {"DMAX 3.5 0.0", 0, "    Distances less than  3.5000  to atom:  Sr    0.5000  0.5000  0.5000", true},
      {"DMAX 3.0", 0, "    Distances less than  3.0000  to atom:  Sr    0.5000  0.5000  0.5000", false},
      {"DMAX three", 1,
       " => Line 8 of the input file, \"DMAX three\": the distance and angle limits of DMAX cannot be read", false},
      // A limit that can list nothing would end as a perfect structure.
      {"DMAX 0", 1,
       " => Line 8 of the input file, \"DMAX 0\": the distance limit of DMAX must be above 0 (it lists the "
       "distances up to it)",
       false},
      {"DMAX -1 2.5", 1,
       " => Line 8 of the input file, \"DMAX -1 2.5\": the distance limit of DMAX must be above 0 (it lists the "
       "distances up to it)",
       false},
      {"DMAX nan", 1, " => Line 8 of the input file, \"DMAX nan\": the distance and angle limits of DMAX cannot be read",
       false},
      // Angles among some 2,800 neighbours of each atom: millions of lines.
      {"DMAX 20 20", 1, " => The angle limit     20.0000 would list ", false},
      // A limit too wide for its field is said as its value, not as stars.
      {"DMAX 1e9", 1, " => The distance limit       1e+09 spans more than a million cells: no neighbour search",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dmax_line);
    Scratch_Directory dir("kelvra_dmax");
    write_file(dir / "sto.qzf", srtio3_qzf("DISTANCE\n" + c.dmax_line + "\n"));
    const Program_Run run = kelvra(dir, {"sto"});
    EXPECT_EQ(run.status, c.status) << run.output;
    const std::string listing = file_text(dir / "sto.bvs");
    EXPECT_TRUE(contains(listing, c.heading)) << listing;
    EXPECT_EQ(contains(listing, "( Sr  )-( Ti  ):   3.3818"), c.sr_ti);
    if (c.status != 0) {
      EXPECT_TRUE(contains(run.output, c.heading));
      EXPECT_FALSE(contains(listing, "Distances less than"));
      EXPECT_TRUE(has_line(run.output, " => PROGRAM KELVRA finished in error!"));
    }
  }
}

TEST(KelvraProgram, TheCodeComesFromTheArgumentOrThePrompt) {
  Scratch_Directory dir("kelvra_code");
  write_file(dir / "sto.qzf", srtio3_qzf(""));
  ASSERT_EQ(kelvra(dir, {"sto"}).status, 0);
  const std::string first = listing_without_time(dir / "sto.bvs");
  ASSERT_TRUE(fs::exists(dir / "sto_gen.cif"));
  // The generated CIF is the structure of each run: one already there is
  // replaced.
  const std::string generated = file_text(dir / "sto_gen.cif");
  write_file(dir / "sto_gen.cif", "of an earlier run\n");
  ASSERT_EQ(kelvra(dir, {"sto.qzf"}).status, 0);
  EXPECT_EQ(listing_without_time(dir / "sto.bvs"), first);
  EXPECT_EQ(file_text(dir / "sto_gen.cif"), generated);
  ASSERT_EQ(kelvra(dir, {}, "sto\n").status, 0);
  EXPECT_EQ(listing_without_time(dir / "sto.bvs"), first);

  // The answer at the prompt keeps its extension.
  fs::remove(dir / "sto.bvs");
  const Program_Run missing = kelvra(dir, {}, "sto.qzf\n");
  EXPECT_NE(missing.status, 0);
  EXPECT_TRUE(has_line(missing.output, " => Code of the file xx.qzf(cif) (give xx): "));
  EXPECT_TRUE(has_line(missing.output, " File: sto.qzf.qzf (or .cif) does'nt exist!"));
  EXPECT_FALSE(fs::exists(dir / "sto.bvs"));
  // The end of the input is a blank code: the program ends quietly.
  const Program_Run blank = kelvra(dir, {}, "");
  EXPECT_EQ(blank.status, 0);
  EXPECT_FALSE(fs::exists(dir / "sto.bvs"));
}

TEST(KelvraProgram, ACifInputIsConvertedAndReadsNoKeyword) {
  Scratch_Directory dir("kelvra_cif");
  write_file(dir / "abc.cif",
             "data_srtio3\n_cell_length_a 3.905\n_cell_length_b 3.905\n_cell_length_c 3.905\n"
             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
             "_symmetry_space_group_name_H-M 'P m -3 m'\n"
             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\nSr Sr2+ 0.5 0.5 0.5\nTi Ti4+ 0 0 0\nO O2- 0.5 0 0\n");
  write_file(dir / "QZF_file.qzf", "VDIST\n");
  const Program_Run run = kelvra(dir, {"abc.cif"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has_line(run.output, " => A QZF-file has been generated from CIF -> QZF_file.qzf"));
  EXPECT_TRUE(has_line(run.output, "    This file may be used to add instructions for KELVRA"));
  const std::vector<std::string> qzf = lines_of(file_text(dir / "QZF_file.qzf"));
  ASSERT_GE(qzf.size(), 2u);
  EXPECT_EQ(qzf[0], "Title  QZF-file generated from CIF file: abc.cif");
  EXPECT_EQ(qzf[1], "!  Automatically generated QZF file (Write_QZF)");
  const std::string listing = file_text(dir / "abc.bvs");
  EXPECT_TRUE(has_line(listing, " => Data obtained from CIF file: abc.cif"));
  EXPECT_TRUE(contains(listing, "    Distances less than"));
  EXPECT_FALSE(contains(listing, "Distortion for Coordination Polyhedra"));
  EXPECT_FALSE(fs::exists(dir / "abc_gen.cif"));

  // With both files the QZF file is read.
  write_file(dir / "abc.qzf", srtio3_qzf("VDIST\n"));
  ASSERT_EQ(kelvra(dir, {"abc"}).status, 0);
  const std::string both = file_text(dir / "abc.bvs");
  EXPECT_TRUE(has_line(both, " => Content of the input file: "));
  EXPECT_TRUE(contains(both, "Distortion for Coordination Polyhedra"));
}

// Palladium oxide whose CIF gives the group by its operators alone, with
// the origin moved off that of its symbol: the QZF file written of it gives
// the operators, and kelvra reads it back to the same sums.
TEST(KelvraProgram, TheQzfFileOfACifOfOperatorsReadsBack) {
  Scratch_Directory dir("kelvra_operators");
  std::string ops;
  for (const char* op : {"x,y,z", "-y+1/2,x,z+1/2", "y,-x+1/2,z+1/2", "x,-y+1/2,-z+1/2", "-x+1/2,y,-z+1/2",
                         "-x+1/2,-y+1/2,z", "y,x,-z", "-y+1/2,-x+1/2,-z", "-x+1/2,-y+1/2,-z+1/2", "y,-x+1/2,-z",
                         "-y+1/2,x,-z", "-x+1/2,y,z", "x,-y+1/2,z", "x,y,-z+1/2", "-y+1/2,-x+1/2,z+1/2", "y,x,z+1/2"})
    ops += std::string("'") + op + "'\n";
  write_file(dir / "pdo.cif",
             "data_pdo\n_cell_length_a 3.0434\n_cell_length_b 3.0434\n_cell_length_c 5.3363\n"
             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
             "loop_\n_space_group_symop_operation_xyz\n" + ops +
             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nPd1 Pd2+ 0.75 0.25 0.75 0.005\nO1 O2- 0.75 0.75 0 0.007\n");
  const Program_Run from_cif = kelvra(dir, {"pdo.cif"});
  ASSERT_EQ(from_cif.status, 0) << from_cif.output;
  const std::string qzf = file_text(dir / "QZF_file.qzf");
  EXPECT_FALSE(contains(qzf, "Spgr")) << qzf;
  EXPECT_TRUE(has_line(qzf, "SYMM  -y+1/2,x,z+1/2")) << qzf;
  const Program_Run from_qzf = kelvra(dir, {"QZF_file"});
  ASSERT_EQ(from_qzf.status, 0) << from_qzf.output;
  // The same sums, under the other file's name.
  std::vector<std::string> cif_sums = lines_of(file_text(dir / "pdo_sum.bvs"));
  std::vector<std::string> qzf_sums = lines_of(file_text(dir / "QZF_file_sum.bvs"));
  ASSERT_GE(cif_sums.size(), 5u);
  ASSERT_EQ(qzf_sums.size(), cif_sums.size());
  EXPECT_TRUE(has_line(file_text(dir / "pdo_sum.bvs"), "    Pd1       4.00  2.0237(   0)         0.000       2.000       2.138(  0)"));
  EXPECT_EQ(std::vector<std::string>(qzf_sums.begin() + 2, qzf_sums.end()),
            std::vector<std::string>(cif_sums.begin() + 2, cif_sums.end()));
}

// A vacant site (occupancy 0, or one no structure gives, such as 1e-320)
// holds no ion: it is left out of the sums and the indices, and out of the
// bonds of its neighbours, and the listing and the summary say so. The
// other atoms have the sums of the structure without it; an atom whose
// every bond goes to a vacant site has no sum; nothing is written as Inf,
// NaN or stars.
TEST(KelvraProgram, AVacantSiteIsLeftOutOfTheSums) {
  const std::string head = "data_sto\n_cell_length_a 3.905\n_cell_length_b 3.905\n_cell_length_c 3.905\n"
                           "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                           "_symmetry_space_group_name_H-M 'P m -3 m'\nloop_\n_atom_site_label\n"
                           "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                           "_atom_site_occupancy\nSr Sr2+ 0.5 0.5 0.5 1\nTi Ti4+ 0 0 0 1\nO O2- 0.5 0 0 1\n";
  const auto run_of = [](const Scratch_Directory& dir, const std::string& cif) {
    write_file(dir / "sto.cif", cif);
    const Program_Run run = kelvra(dir, {"sto"});
    EXPECT_EQ(run.status, 0) << run.output;
    return std::make_pair(file_text(dir / "sto.bvs"), file_text(dir / "sto_sum.bvs"));
  };
  Scratch_Directory dir("kelvra_vacant");
  const auto [plain_listing, plain_summary] = run_of(dir, head);
  for (const std::string occupancy : {"0", "0.0", "1e-320", "1e-30"}) {
    SCOPED_TRACE(occupancy);
    // Li on the empty faces of the cube, 2.76 angstrom from O and Ti.
    const auto [listing, summary] = run_of(dir, head + "Li Li1+ 0.5 0.5 0 " + occupancy + "\n");
    EXPECT_TRUE(has_line(listing, " => Atom Li is a vacant site: left out of the bond-valence sums and the "
                                  "instability indices, and out of the bonds of its neighbours"))
        << listing;
    EXPECT_TRUE(contains(summary, "    Li      vacant site: left out of the sums")) << summary;
    for (const char* label : {"Sr", "Ti", "O"})
      EXPECT_FLOAT_EQ(summary_sum(summary, label), summary_sum(plain_summary, label)) << label;
    // The indices.
    for (const std::string& line : lines_of(plain_listing)) {
      if (line.rfind(" =>  ", 0) == 0) {
        EXPECT_TRUE(has_line(listing, line)) << line;
      }
    }
    EXPECT_TRUE(numbers_are_written(listing));
    EXPECT_TRUE(numbers_are_written(summary));
  }
  // Rutile with its titanium site vacant: the oxygen bonds to vacant sites
  // only, and no index is computed from nothing.
  const auto [listing, summary] =
      run_of(dir, "data_r\n_cell_length_a 4.5937\n_cell_length_b 4.5937\n_cell_length_c 2.9587\n"
                  "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                  "_symmetry_space_group_name_H-M 'P 42/m n m'\nloop_\n_atom_site_label\n"
                  "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                  "_atom_site_occupancy\nTi1 Ti4+ 0 0 0 0.0\nO1 O2- 0.3048 0.3048 0 1.0\n");
  EXPECT_TRUE(has_line(listing, " => Atom O1 bonds only to vacant sites: it has no bond-valence sum")) << listing;
  EXPECT_TRUE(contains(summary, "    O1      bonds only to vacant sites: no sum")) << summary;
  EXPECT_TRUE(contains(listing, "= not computed: no atom has a bond-valence sum"));
  EXPECT_TRUE(numbers_are_written(listing));
}

TEST(KelvraProgram, AnAtomWithoutChargeGivesNoSums) {
  Scratch_Directory dir("kelvra_nocharge");
  write_file(dir / "sto.qzf",
             "Cell 3.905 3.905 3.905 90 90 90\nSpgr P m -3 m\nAtom Sr Sr 0.5 0.5 0.5\nAtom Ti Ti 0 0 0\n"
             "Atom O O 0.5 0 0\n");
  const Program_Run run = kelvra(dir, {"sto"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string listing = file_text(dir / "sto.bvs");
  EXPECT_TRUE(has_line(listing, " => Bond-Valence calculations imposible: ionic charges must be provided!"));
  EXPECT_TRUE(contains(listing, "BONDS DISTRIBUTIONS"));
  EXPECT_FALSE(fs::exists(dir / "sto_sum.bvs"));
  EXPECT_FALSE(contains(run.output, "Summary of BVS"));
}

TEST(KelvraProgram, DamagedInputStopsInError) {
  Scratch_Directory dir("kelvra_damaged");
  write_file(dir / "sto.qzf", "Cell 3.905 abc\nSpgr P m -3 m\nAtom Sr Sr2+ 0.5 0.5 0.5\n");
  const Program_Run run = kelvra(dir, {"sto"});
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(has_line(run.output, " => PROGRAM KELVRA finished in error!"));
  EXPECT_FALSE(fs::exists(dir / "sto.bvs"));

  const Program_Run table = [&] {
    write_file(dir / "sto.qzf", srtio3_qzf("BVPAR Ti+4\n"));
    return kelvra(dir, {"sto"});
  }();
  EXPECT_NE(table.status, 0);
  EXPECT_TRUE(contains(table.output, "    Setting Table: "));
  EXPECT_TRUE(has_line(table.output, " => PROGRAM KELVRA finished in error!"));

  // A test ion without sign has no charge, which the species collection refuses.
  write_file(dir / "sto.qzf", srtio3_qzf("MAP 4 4 4 Li 3.0\n"));
  const Program_Run species = kelvra(dir, {"sto"});
  EXPECT_NE(species.status, 0);
  EXPECT_TRUE(contains(species.output, "    Species on list:  The Atom LI"));
  EXPECT_TRUE(has_line(file_text(dir / "sto.bvs"), " => PROGRAM KELVRA finished in error!"));

  // Cut and overwritten copies end normally or in error, never by a crash.
  const std::string good = srtio3_qzf("DISTANCE\nVDIST\nMAP 4 4 4 Li+1 3.0 0.2\nPXT_CMD CONN Ti O 0 2\n");
  std::mt19937 random(85);
  for (int k = 0; k < 12; ++k) {
    write_file(dir / "cut.qzf", tool_tests::damaged_copy(good, 3, random));
    const Program_Run damaged = kelvra(dir, {"cut"});
    EXPECT_TRUE(damaged.status == 0 || damaged.status == 1) << damaged.output;
  }
}

// The published cases of a group read whole: a remark after the symbol of
// the Spgr line (kelvra's page gives no remarks there) is refused naming
// its line, not read as an inversion at (1/4,1/4,1/4) whose bonds do not
// exist; a damaged operator list of a CIF is refused naming the operator
// and its line, not closed into a group of 12 operators.
TEST(KelvraProgram, AGroupIsReadWholeOrRefusedNamingItsLine) {
  Scratch_Directory dir("kelvra_group_whole");
  write_file(dir / "tri.qzf", "Title t\nCell 5.0 6.0 7.0 90 90 90\nSpgr  P -1 ! triclinic\n"
                              "Atom S1 S  0.1 0.2 0.3 0.5\nAtom O8 O 0.3 0.2 0.1 0.5\nDMAX 3.0\n");
  const Program_Run remark = kelvra(dir, {"tri"});
  EXPECT_EQ(remark.status, 1);
  EXPECT_TRUE(contains(remark.output, "Problems with the space group 'P -1 ! triclinic'")) << remark.output;
  EXPECT_TRUE(contains(remark.output, "(line 3) (file tri.qzf)")) << remark.output;
  EXPECT_FALSE(fs::exists(dir / "tri_gen.cif"));
  write_file(dir / "p.cif",
             "data_p\n_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n_cell_angle_alpha 90\n"
             "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 21 21 21'\nloop_\n"
             "_symmetry_equiv_pos_as_xyz\nx,y,z\n-x+1/2,-y,z+1/2\n-x,y+1/2,-z+1/2\nx+1/2,-y+1/2,-z+1/3\nloop_\n"
             "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "S1 S2- 0.1 0.2 0.3\nO1 O2- 0.3 0.1 0.2\n");
  const Program_Run damaged = kelvra(dir, {"p"});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_TRUE(contains(damaged.output,
                       "operator 'x+1/2,-y+1/2,-z+1/3' in line 14: closes the list into a group of 12 operators, of "
                       "which the list holds 4: it adds the translation (0,0,1/3)"))
      << damaged.output;
  EXPECT_FALSE(contains(damaged.output, "General multiplicity:  12"));
}

// Every stop on an error ends with a non-zero status, the missing input and
// a cell that is no cell included.
TEST(KelvraProgram, FailuresEndWithANonZeroStatus) {
  struct Case {
    std::string qzf;  // of sto.qzf; none when empty
    std::string line;  // on the console
  };
  const std::string atoms = "Atom Sr Sr2+ 0.5 0.5 0.5 0.5\nAtom Ti Ti4+ 0 0 0 0.3\nAtom O O2- 0.5 0 0 0.6\n";
  for (const Case& c : std::vector<Case>{
           {"", " File: sto.qzf (or .cif) does'nt exist!"},
           {"Cell 0 3.905 3.905 90 90 90\nSpgr P m -3 m\n" + atoms,
            " => The cell of sto.qzf is no cell:     0.0000    3.9050    3.9050   90.000   90.000   90.000"},
           // An angle no cell has is refused by the structure reader.
           {"Cell 3.905 3.905 3.905 90 90 200\nSpgr P m -3 m\n" + atoms,
            " => Cell line 1: the cell value 200 of gamma is not a cell angle (above 0 and below 180 degrees) (file "
            "sto.qzf)"},
           {"Cell 3.905 3.905 3.905 10 10 100\nSpgr P m -3 m\n" + atoms,
            " => The cell of sto.qzf is no cell:     3.9050    3.9050    3.9050   10.000   10.000  100.000"},
           {"Cell 3.905 3.905 3.905 90 90 90\nSpgr X y z\n" + atoms, " => PROGRAM KELVRA finished in error!"},
           {"Cell 3.905 nan 3.905 90 90 90\nSpgr P m -3 m\n" + atoms, " => PROGRAM KELVRA finished in error!"}}) {
    SCOPED_TRACE(c.qzf);
    Scratch_Directory dir("kelvra_status");
    if (!c.qzf.empty()) write_file(dir / "sto.qzf", c.qzf);
    const Program_Run run = kelvra(dir, {"sto"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(has_line(run.output, c.line)) << run.output;
    if (c.line != " => PROGRAM KELVRA finished in error!" && !c.qzf.empty()) {
      EXPECT_TRUE(has_line(run.output, " => PROGRAM KELVRA finished in error!"));
    }
    EXPECT_FALSE(fs::exists(dir / "sto.bvs"));
    EXPECT_FALSE(contains(run.output, "Normal End"));
  }
}

// A refused run leaves no result of an earlier run of its code beside its
// listing as if it were its own: every result of the code is removed, the
// map of a MAP line that was refused too, and the structure the scene
// imports. A run refused before it writes its listing leaves every file of
// the earlier run as it was.
TEST(KelvraProgram, ARefusedRunLeavesNoEarlierResultAsItsOwn) {
  const std::string atoms = "Atom Sr Sr2+ 0.5 0.5 0.5 0.5\nAtom Ti Ti4+ 0 0 0 0.3\nAtom O O2- 0.5 0 0 0.6\n";
  const std::vector<std::string> results = {"sto.bvs",        "sto_sum.bvs",   "sto.map",
                                            "sto_bvs.pgrid",  "sto_bvel.pgrid", "sto_str.vesta"};
  struct Case {
    std::string qzf;
    std::set<std::string> removed;
    bool listing_of_the_run;  // the refused run writes its own listing
  };
  const std::set<std::string> all_results = {"sto_sum.bvs", "sto.map", "sto_bvs.pgrid", "sto_bvel.pgrid", "sto_str.vesta", "sto_gen.cif"};
  for (const Case& c : std::vector<Case>{
           {srtio3_qzf("MAP 10 10 10 LI+1 0\n"), all_results, true},
           {srtio3_qzf("DMAX 0\n"), all_results, true},
           {srtio3_qzf("DMAX -1\n"), all_results, true},
           {srtio3_qzf("BVPAR XX+9 O-2 1.0\n"), all_results, true},
           {srtio3_qzf("DMAX 0\nMAP 10 10 10 Li+1 4.0\n"), all_results, true},
           {srtio3_qzf("MAP 0 0 0 Li+1 3.0\n"), all_results, true},
           {srtio3_qzf("BVEL 4 4 4 O-2 -1\n"), all_results, true},
           // Refused before its listing: the earlier listing goes too.
           {"Cell 3.905 3.905 3.905 90 90 180\nSpgr P m -3 m\n" + atoms, all_results, false},
           {"Cell 3.905 3.905 3.905 90 90 90\nSpgr X y z\n" + atoms, all_results, false}}) {
    SCOPED_TRACE(c.qzf);
    Scratch_Directory dir("kelvra_stale");
    write_file(dir / "sto.qzf", srtio3_qzf(""));
    ASSERT_EQ(kelvra(dir, {"sto"}).status, 0);
    ASSERT_TRUE(fs::exists(dir / "sto_sum.bvs"));
    for (const char* earlier : {"sto.map", "sto_bvs.pgrid", "sto_bvel.pgrid", "sto_str.vesta"})
      write_file(dir / earlier, "of an earlier run\n");
    write_file(dir / "other_sum.bvs", "of another code\n");
    write_file(dir / "sto.qzf", c.qzf);
    const Program_Run run = kelvra(dir, {"sto"});
    EXPECT_EQ(run.status, 1) << run.output;
    for (const std::string& result : results) {
      if (result == "sto.bvs") continue;
      EXPECT_EQ(fs::exists(dir / result), c.removed.count(result) == 0) << result;
    }
    // The listing of the refused run, which says why, or none.
    ASSERT_EQ(fs::exists(dir / "sto.bvs"), c.listing_of_the_run);
    if (c.listing_of_the_run) {
      EXPECT_TRUE(contains(file_text(dir / "sto.bvs"), " => PROGRAM KELVRA finished in error!"));
    }
    EXPECT_EQ(file_text(dir / "other_sum.bvs"), "of another code\n");
    EXPECT_TRUE(fs::exists(dir / "sto.qzf"));
    EXPECT_EQ(fs::exists(dir / "sto_gen.cif"), c.removed.count("sto_gen.cif") == 0);
  }
}

// The user's cases of two map lines and of a map line of tabs: the map of
// MAP then BVEL is that of the BVEL line alone (and the other way), and a
// map line whose keyword and values a tab separates writes its map.
TEST(KelvraProgram, TheLaterMapLineIsTheMapAndATabEndsItsKeyword) {
  const auto map_of = [](const std::string& keywords) {
    Scratch_Directory dir("kelvra_map_lines");
    write_file(dir / "sto.qzf", srtio3_qzf(keywords));
    const Program_Run run = kelvra(dir, {"sto"});
    EXPECT_EQ(run.status, 0) << run.output;
    std::string grids;
    for (const char* f : {"sto_bvs.pgrid", "sto_bvel.pgrid"}) grids += std::string(f) + ":" + file_text(dir / f) + "\n";
    return grids;
  };
  const std::string bvel = map_of("BVEL 6 6 6 NA+1 2.5 0.1\n");
  const std::string map = map_of("MAP 6 6 6 NA+1 2.5 0.1\n");
  EXPECT_NE(bvel, map);
  EXPECT_EQ(map_of("MAP 10 10 10 LI+1 3.0 0.1\nBVEL 6 6 6 NA+1 2.5 0.1\n"), bvel);
  EXPECT_EQ(map_of("BVEL 10 10 10 LI+1 3.0 0.1\nMAP 6 6 6 NA+1 2.5 0.1\n"), map);
  EXPECT_EQ(map_of("MAP\t6\t6\t6\tNA+1\t2.5\t0.1\n"), map);
  EXPECT_EQ(map_of("BVEL,6,6,6,NA+1,2.5,0.1\n"), bvel);
}

// A file of the run that cannot be written whole (behind a link to a full
// device) is named on the console, and the run ends in error, not normally.
TEST(KelvraProgram, AFileNotWrittenWholeIsSaidAndEndsTheRunInError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  struct Case {
    const char* keywords;
    const char* full;
  };
  for (const Case& c : {Case{"", "sto.bvs"}, Case{"", "sto_sum.bvs"}, Case{"MAP 8 8 8 Li+1 4.0\n", "sto_bvs.pgrid"},
                        Case{"MAP 8 8 8 Li+1 4.0\n", "sto_str.vesta"}}) {
    const std::string full = c.full;
    SCOPED_TRACE(full);
    Scratch_Directory dir("kelvra_full");
    write_file(dir / "sto.qzf", srtio3_qzf(c.keywords));
    fs::create_symlink("/dev/full", dir / full);
    const Program_Run run = kelvra(dir, {"sto"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(has_line(run.output, " => Error writing file: " + full +
                                         " (the disk is full or cannot be written): the file is incomplete"))
        << run.output;
    EXPECT_TRUE(has_line(run.output, " => PROGRAM KELVRA finished in error!"));
    EXPECT_FALSE(contains(run.output, "Normal End"));
  }
}

// The QZF file made from a CIF stands beside the CIF, wherever kelvra runs.
TEST(KelvraProgram, TheQzfFileFromACifStandsBesideIt) {
  Scratch_Directory dir("kelvra_cif_place");
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "work");
  write_file(dir / "data/abc.cif",
             "data_srtio3\n_cell_length_a 3.905\n_cell_length_b 3.905\n_cell_length_c 3.905\n"
             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
             "_symmetry_space_group_name_H-M 'P m -3 m'\n"
             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\nSr Sr2+ 0.5 0.5 0.5\nTi Ti4+ 0 0 0\nO O2- 0.5 0 0\n");
  const Program_Run run = tool_tests::run_program(KELVRA_EXECUTABLE, {"../data/abc.cif"}, "", dir / "work");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has_line(run.output, " => A QZF-file has been generated from CIF -> ../data/QZF_file.qzf"));
  EXPECT_TRUE(fs::exists(dir / "data/QZF_file.qzf"));
  EXPECT_FALSE(fs::exists(dir / "work/QZF_file.qzf"));
  EXPECT_EQ(lines_of(file_text(dir / "data/QZF_file.qzf")).front(),
            "Title  QZF-file generated from CIF file: ../data/abc.cif");
}

// Occupancies are factors m/M. Factors above m/M of their sites that are
// none above 1 are the chemical occupancies (1 for a 4c site of P n m a,
// m/M = 1/2): the console and the listing say each is multiplied by m/M, as
// pelvan says it, and the sums are those of the sites as they can be filled.
// A factor above 1 that fills a site more than full is refused naming the
// atom; a full general site or a half-filled one draws no word.
TEST(KelvraProgram, AnOccupancyAboveItsSiteIsConvertedOrRefused) {
  struct Case {
    std::string occupancies;  // of S1 (4c) and O1 (8d)
    int status;
    std::vector<std::string> lines;  // on the console and in the listing
  };
  const std::string converted =
      " => Warning! Occupancy factors above m/M of their sites are read as chemical occupancies (1 for a full site) "
      "and multiplied by m/M:";
  for (const Case& c : std::vector<Case>{
           {"0.5 1.0", 0, {}},
           {"1.0 1.0", 0,
            {converted, " => Warning!     Atom S1: 1.00000 x 4/8 = 0.50000", " => Warning!     Atom O1: 1.00000 x 8/8 = 1.00000"}},
           {"0.25 1.5", 1,
            {" => Warning! Atom O1: occupancy factor 1.50000 exceeds m/M = 1.00000 (8/8) of its site, which is then more "
             "than full (the factor is the chemical occupancy times m/M)",
             " => A site more than full holds more atoms than it has places: give its occupancy factor as m/M times the "
             "chemical occupancy",
             " => PROGRAM KELVRA finished in error!"}}}) {
    SCOPED_TRACE(c.occupancies);
    std::istringstream occ(c.occupancies);
    std::string s_occ, o_occ;
    occ >> s_occ >> o_occ;
    Scratch_Directory dir("kelvra_occupancy");
    write_file(dir / "pnma.qzf", "Title sulphate-like\nCell 8.5 5.4 6.9 90 90 90\nSpgr P n m a\n"
                                 "Atom S1 S6+ 0.19 0.25 0.17 0.5 " + s_occ + "\n"
                                 "Atom O1 O2- 0.08 0.03 0.29 0.8 " + o_occ + "\n");
    const Program_Run run = kelvra(dir, {"pnma"});
    EXPECT_EQ(run.status, c.status) << run.output;
    const std::string listing = file_text(dir / "pnma.bvs");
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(has_line(run.output, line)) << line << "\n" << run.output;
      EXPECT_TRUE(has_line(listing, line)) << line;
    }
    if (c.lines.empty()) {
      EXPECT_FALSE(contains(run.output, "Warning!")) << run.output;
    }
  }
  // The rock salt of the checkout, Occ 1.0 on 4a and 4b of F m -3 m (m/M =
  // 4/192): each ion with its six neighbours at a/2, and a sum of
  // 6 exp((2.15 - 2.8201)/0.37) = 0.981 (Na-Cl, R0 2.15, b 0.37), not one of
  // 48 full sites.
  Scratch_Directory dir("kelvra_rocksalt");
  fs::copy_file(fs::path(KELVRA_TEST_DATA_DIR) / "rocksalt.qzf", dir / "rocksalt.qzf");
  const Program_Run run = kelvra(dir, {"rocksalt"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has_line(run.output, " => Warning!     Atom Na1: 1.00000 x 4/192 = 0.02083")) << run.output;
  const std::string summary = file_text(dir / "rocksalt_sum.bvs");
  EXPECT_TRUE(has_line(summary, "    Na1       6.00  2.8201(   0)         0.000       1.000       0.981(  0)")) << summary;
  EXPECT_TRUE(has_line(summary, "    Cl1       6.00  2.8201(   0)         0.000      -1.000       0.981(  0)")) << summary;
}

// The test ion of a MAP line in every notation the atom lines accept names
// the same ion: the maps are those of the notation the species table uses.
TEST(KelvraProgram, TheTestIonOfAMapLineInEveryNotationOfTheAtomLines) {
  struct Case {
    std::string ion, same_as;
  };
  for (const Case& c : std::vector<Case>{{"O2- 3.0 0.1", "O-2 3.0 0.1"},
                                         {"o-2 3.0 0.1", "O-2 3.0 0.1"},
                                         {"Li1+ 3.0", "LI+1 3.0"},
                                         {"Li+1 3.0", "LI+1 3.0"},
                                         {"LI+ 3.0", "LI+1 3.0"},
                                         {"Li+ 3.0", "LI+1 3.0"},
                                         {"Na+ 3.0", "NA+1 3.0"}}) {
    SCOPED_TRACE(c.ion);
    Scratch_Directory dir("kelvra_test_ion");
    write_file(dir / "a.qzf", srtio3_qzf("MAP 6 6 6 " + c.ion + "\n"));
    write_file(dir / "b.qzf", srtio3_qzf("MAP 6 6 6 " + c.same_as + "\n"));
    const Program_Run a = kelvra(dir, {"a"});
    const Program_Run b = kelvra(dir, {"b"});
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    EXPECT_EQ(file_text(dir / "a.map"), file_text(dir / "b.map"));
    EXPECT_EQ(file_text(dir / "a_bvs.pgrid"), file_text(dir / "b_bvs.pgrid"));
  }
}

// After a map run, a run of sums on a moved structure rewrites the structure
// the scene imports: the earlier map, grid and scene go, so that no scene
// shows a structure over the map of another.
TEST(KelvraProgram, AScenesStructureIsAlwaysThatOfItsMap) {
  Scratch_Directory dir("kelvra_scene");
  write_file(dir / "s.qzf", srtio3_qzf("MAP 6 6 6 LI+1 3.0\n"));
  ASSERT_EQ(kelvra(dir, {"s"}).status, 0);
  for (const char* file : {"s.map", "s_bvs.pgrid", "s_str.vesta", "s_gen.cif"}) ASSERT_TRUE(fs::exists(dir / file));
  std::string moved = srtio3_qzf("");
  moved.replace(moved.find("3.905 3.905 3.905"), 17, "3.950 3.950 3.950");
  write_file(dir / "s.qzf", moved);
  ASSERT_EQ(kelvra(dir, {"s"}).status, 0);
  for (const char* file : {"s.map", "s_bvs.pgrid", "s_str.vesta"}) EXPECT_FALSE(fs::exists(dir / file)) << file;
  EXPECT_TRUE(contains(file_text(dir / "s_gen.cif"), "3.95"));
  EXPECT_TRUE(fs::exists(dir / "s_sum.bvs"));
}

// The files kelvra writes of a structure read back as it was: the QZF
// file made of a CIF keeps a mixed site's occupancies with their
// deviations (Na 0.071(2), K 0.929(2) on 4a of F m -3 m, factors 1/48 of
// them, to their last digit), and the CIF made of a QZF file keeps labels with blanks and labels
// longer than five characters, which its loop quotes; kelvra reads both
// back to the same sums.
TEST(KelvraProgram, TheFilesMadeOfAStructureReadBackAsItWas) {
  Scratch_Directory dir("kelvra_round_trip");
  write_file(dir / "mixed.cif",
             "data_mixed\n_cell_length_a 6.0\n_cell_length_b 6.0\n_cell_length_c 6.0\n"
             "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
             "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
             "Na1 Na+ 0 0 0 0.071(2)\nK1 K+ 0 0 0 0.929(2)\nCl1 Cl- 0.5 0.5 0.5 1\n");
  const Program_Run from_cif = kelvra(dir, {"mixed.cif"});
  ASSERT_EQ(from_cif.status, 0) << from_cif.output;
  const std::string qzf = file_text(dir / "QZF_file.qzf");
  // The factors 0.071/48 and 0.929/48 and their deviation 0.002/48, with
  // the digits that give them back (not rounded to 0.00148(4)).
  EXPECT_TRUE(contains(qzf, " 0.00147916679(4166667) ")) << qzf;
  EXPECT_TRUE(contains(qzf, " 0.01935416833(4166667) ")) << qzf;
  const Program_Run from_qzf = kelvra(dir, {"QZF_file"});
  ASSERT_EQ(from_qzf.status, 0) << from_qzf.output;
  // The same sums, under the other file's name.
  const std::vector<std::string> cif_sums = lines_of(file_text(dir / "mixed_sum.bvs"));
  const std::vector<std::string> qzf_sums = lines_of(file_text(dir / "QZF_file_sum.bvs"));
  ASSERT_GE(cif_sums.size(), 6u);
  ASSERT_EQ(qzf_sums.size(), cif_sums.size());
  // The sums of the atoms (the indices below them differ in their last
  // digit: the occupancies are written to their deviations' digits).
  EXPECT_EQ(std::vector<std::string>(qzf_sums.begin() + 2, qzf_sums.begin() + 6),
            std::vector<std::string>(cif_sums.begin() + 2, cif_sums.begin() + 6));

  write_file(dir / "labels.qzf",
             "Title labels\nCell 3.905 3.905 3.905 90 90 90\nSpgr P m -3 m\n"
             "Atom \"Sr (1)\" Sr2+ 0.5 0.5 0.5 0.5\nAtom Ti_long_1 Ti4+ 0 0 0 0.3\n"
             "Atom O1_445 O2- 0.5 0 0 0.6\n");
  const Program_Run labels = kelvra(dir, {"labels"});
  ASSERT_EQ(labels.status, 0) << labels.output;
  const std::string generated = file_text(dir / "labels_gen.cif");
  EXPECT_TRUE(contains(generated, "\n 'Sr (1)' ")) << generated;
  tlvr::structure_files::Cell_Type cell;
  tlvr::structure_files::Group_Symmetry_Type group;
  tlvr::structure_files::Structure_Atom_List_Type atoms;
  tlvr::structure_files::read_structure_file((dir / "labels_gen.cif").string(), cell, group, atoms, "cif");
  ASSERT_FALSE(tlvr::structure_files::structure_error) << tlvr::structure_files::structure_error_message;
  ASSERT_EQ(atoms.natoms, 3);
  EXPECT_EQ(atoms.atom[0].label, "Sr (1)");
  EXPECT_EQ(atoms.atom[1].label, "Ti_long_1");
  EXPECT_EQ(atoms.atom[2].label, "O1_445");
}

// A structure file that does not give a structure is refused with the
// whole reason, naming its line or item, and the run ends in error: fields
// of a QZF atom line that are no numbers, a CIF without a cell length or
// with one given unknown, and a malformed operator. Atoms a CIF
// gives no position are passed over, which the run says.
TEST(KelvraProgram, AStructureFileIsReadAsItHoldsItOrRefusedSayingWhy) {
  const std::string cif_atoms = "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                "_atom_site_fract_y\n_atom_site_fract_z\nSr Sr2+ 0.5 0.5 0.5\nTi Ti4+ 0 0 0\n"
                                "O O2- 0.5 0 0\n";
  const std::string cell = "_cell_length_a 3.905\n_cell_length_b 3.905\n_cell_length_c 3.905\n";
  struct Case {
    std::string file;
    std::string text;
    std::string line;  // on the console
  };
  const std::vector<Case> cases = {
      {"sto.qzf", "Cell 3.905 3.905 3.905 90 90 90\nSpgr P m -3 m\nAtom Sr Sr2+ 0.5 0.5 0.5\nAtom Ti Ti4+ 3..5 0 0\n",
       "Error reading parameters of atom:Ti: the x value '3..5' is not a number (line 4) (file sto.qzf)"},
      {"sto.qzf", "Cell 3.905 3.905 3.905 90 90 90\nSpgr P m -3 m\nAtom Sr Sr2+ 0.5 0.5 0.5 1e 1\n",
       "Error reading parameters of atom:Sr: the Biso value '1e' is not a number (line 3) (file sto.qzf)"},
      {"sto.cif", "data_sto\n_cell_length_a 3.905\n_cell_length_c 3.905\n_symmetry_space_group_name_H-M 'P m -3 m'\n" +
                      cif_atoms,
       " => The cell item _cell_length_b is not given in this data block (file sto.cif)"},
      {"sto.cif", "data_sto\n_cell_length_a 3.905\n_cell_length_b ?\n_cell_length_c 3.905\n"
                  "_symmetry_space_group_name_H-M 'P m -3 m'\n" + cif_atoms,
       " => The cell item _cell_length_b on line 3 has no value ('?') (file sto.cif)"},
      {"sto.cif", "data_sto\n" + cell + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,y,z+1/0\n" + cif_atoms,
       " => Problems with the symmetry operators -> operator '-x,y,z+1/0' in line 8:  The operator '-x,y,z+1/0' has "
       "a fraction whose denominator is 0 (file sto.cif)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scratch_Directory dir("kelvra_refused_structure");
    write_file(dir / c.file, c.text);
    const Program_Run run = kelvra(dir, {"sto"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(has_line(run.output, c.line)) << run.output;
    EXPECT_TRUE(has_line(run.output, " => PROGRAM KELVRA finished in error!"));
    EXPECT_FALSE(fs::exists(dir / "sto.bvs"));
  }

  Scratch_Directory dir("kelvra_dummy_atoms");
  write_file(dir / "sto.cif", "data_sto\n" + cell + "_symmetry_space_group_name_H-M 'P m -3 m'\n" + cif_atoms +
                                  "Du1 . . . .\n");
  const Program_Run run = kelvra(dir, {"sto"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string note = " => Atom Du1 (line 15) has no position (_atom_site_fract_x is '.'): it is not read";
  EXPECT_TRUE(has_line(run.output, note)) << run.output;
  EXPECT_TRUE(has_line(file_text(dir / "sto.bvs"), note));

  // A site the file flags as a dummy, written with numbers (at -1 -1 -1,
  // occupancy 2), is no atom: passed by, and said, not a site more than
  // full that stops the run; the sums are those of the perovskite alone.
  Scratch_Directory flagged("kelvra_flagged_dummy");
  write_file(flagged / "sto.cif",
             "data_sto\n" + cell + "_symmetry_space_group_name_H-M 'P m -3 m'\nloop_\n_atom_site_label\n"
             "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "_atom_site_occupancy\n_atom_site_calc_flag\nSr Sr2+ 0.5 0.5 0.5 1. d\nTi Ti4+ 0 0 0 1. d\n"
             "O O2- 0.5 0 0 1. d\nH1 H1+ -1. -1. -1. 2. dum\n");
  const Program_Run dummy = kelvra(flagged, {"sto"});
  ASSERT_EQ(dummy.status, 0) << dummy.output;
  const std::string passed =
      " => Atom H1 (line 17) is flagged a dummy site (_atom_site_calc_flag dum): it is not read";
  EXPECT_TRUE(has_line(dummy.output, passed)) << dummy.output;
  const std::string flagged_listing = file_text(flagged / "sto.bvs");
  EXPECT_TRUE(has_line(flagged_listing, passed));
  EXPECT_FALSE(contains(flagged_listing, "more than full"));
  EXPECT_FALSE(contains(file_text(flagged / "QZF_file.qzf"), "H1"));

  // An angle given unknown is the one the cubic lattice fixes, as one not
  // given is.
  Scratch_Directory unknown("kelvra_unknown_angle");
  write_file(unknown / "sto.cif", "data_sto\n" + cell + "_cell_angle_gamma ?\n_symmetry_space_group_name_H-M "
                                  "'P m -3 m'\n" + cif_atoms);
  const Program_Run read = kelvra(unknown, {"sto"});
  EXPECT_EQ(read.status, 0) << read.output;
  EXPECT_TRUE(fs::exists(unknown / "sto.bvs"));
}

// A CIF written to three decimals: the thirds of Ca1 lie within what their
// digits allow of the threefold axis and are placed on it, said; O3, one
// unit of its last digit off the mirror line x,2x-1,z of P -3 m 1, keeps
// where the file puts it and the twelvefold general position (cctbx's
// multiplicity of it), in the listing, its occupancy factor and the QZF
// file written of the CIF.
TEST(KelvraProgram, AnAtomStaysWhereItsFilesDigitsPutIt) {
  Scratch_Directory dir("kelvra_site_digits");
  write_file(dir / "x.cif",
             "data_p3m1\n_cell_length_a 5.000\n_cell_length_b 5.000\n_cell_length_c 6.000\n"
             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 120\n"
             "_symmetry_space_group_name_H-M 'P -3 m 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
             "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nBa1 Ba2+ 0 0 0\n"
             "Ca1 Ca2+ 0.333 0.667 0.250\nO3 O2- 0.532 0.062 0.151\n");
  const Program_Run run = kelvra(dir, {}, "x\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string placed = " => Atom Ca1 at 0.333 0.667 0.25 lies within the precision of its coordinates "
                             "(0.0005) of a special position of its group: it is placed there, at 0.3333333 "
                             "0.6666667 0.25";
  EXPECT_TRUE(has_line(run.output, placed)) << run.output;
  EXPECT_FALSE(contains(run.output, "Atom O3 at")) << run.output;
  const std::string listing = file_text(dir / "x.bvs");
  EXPECT_TRUE(has_line(listing, placed));
  // The atom list: label, species, x, y, z, B, occupancy factor, multiplicity.
  EXPECT_TRUE(has_line(listing, "    Ca1        Ca       0.3333    0.6667    0.2500    0.0000    0.1667        2  None"))
      << listing;
  EXPECT_TRUE(has_line(listing, "    O3         O        0.5320    0.0620    0.1510    0.0000    1.0000       12  None"))
      << listing;
  const std::string qzf = file_text(dir / "QZF_file.qzf");
  EXPECT_TRUE(contains(qzf, "O3  O     0.53200       0.06200       0.15100")) << qzf;
  EXPECT_TRUE(contains(qzf, "Ca1  Ca    0.33333334    0.6666667     0.25000")) << qzf;
}

// The multiplicity the listing's atom table gives the atom (the word
// before its information text); 0 when no line lists it.
int listed_multiplicity(const std::string& listing, const std::string& label) {
  for (const std::string& line : lines_of(listing)) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() == 9 && words[0] == label && words[8] == "None") return std::stoi(words[7]);
  }
  return 0;
}

// The summary lines of the sums, from the first atom on.
std::vector<std::string> sums_of(const fs::path& summary) {
  const std::vector<std::string> lines = lines_of(file_text(summary));
  return lines.size() > 2 ? std::vector<std::string>(lines.begin() + 2, lines.end()) : lines;
}

// Every file kelvra writes of a structure reads back, by kelvra, as the
// structure it wrote: the QZF file of a CIF and the CIF of a QZF file give
// the same multiplicities and the same sums. Ba1 of P 6/m m m lies 3.3e-6
// from a third where its six decimals allow 5e-7 (on the mirror x,-x,z, of
// multiplicity 12; written 0.33333 it would be read on 4h, of 4); O2 lies
// within its digits of 2d and is placed there; the charges stand in the
// CIF's type symbols and in the QZF file's column.
TEST(KelvraProgram, EveryFileItWritesReadsBackAsTheStructureItWrote) {
  const std::string cell = "_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 6.0\n_cell_angle_alpha 90\n"
                           "_cell_angle_beta 90\n_cell_angle_gamma 120\n";
  Scratch_Directory dir("kelvra_reads_its_files");
  write_file(dir / "bw.cif",
             "data_bw\n" + cell + "_symmetry_space_group_name_H-M 'P 6/m m m'\nloop_\n_atom_site_label\n"
             "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "_atom_site_occupancy\nBa1 Ba2+ 0.333330 0.666670 0.2500 1\nW1 W6+ 0 0 0 1\n"
             "O1 O2- 0.5 0 0 1\nO2 O2- 0.333333 0.666667 0.5000 1\n");
  write_file(dir / "bq.qzf",
             "Title bw\nCell 5.0 5.0 6.0 90 90 120\nSpgr P 6/m m m\n"
             "Atom Ba1 Ba 0.333330 0.666670 0.2500 0.0 0.5 0.0 2.00\n"
             "Atom W1 W 0 0 0 0.0 0.041666668 0.0 6.00\n"
             "Atom O1 O 0.5 0 0 0.0 0.125 0.0 -2.00\n"
             "Atom O2 O 0.333333 0.666667 0.5000 0.0 0.083333336 0.0 -2.00\n");
  struct Case {
    std::string input;    // the code kelvra runs first
    std::string written;  // the file it writes, which kelvra runs next
    std::string code;     // that file's code
    std::string digits;   // the line of Ba1 in the written file holds them
  };
  const std::vector<Case> cases = {
      {"bw.cif", "QZF_file.qzf", "QZF_file", "0.333330      0.666670"},
      {"bq", "bq_gen.cif", "bq_gen", " 0.333330 0.666670 "},
  };
  const std::vector<std::pair<std::string, int>> multiplicities = {{"Ba1", 12}, {"W1", 1}, {"O1", 3}, {"O2", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Program_Run first = kelvra(dir, {c.input});
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string stem = c.input.substr(0, c.input.find('.'));
    const std::string first_listing = file_text(dir / (stem + ".bvs"));
    const std::string written = file_text(dir / c.written);
    bool digits = false;
    for (const std::string& line : lines_of(written)) digits = digits || (contains(line, "Ba1") && contains(line, c.digits));
    EXPECT_TRUE(digits) << written;
    const Program_Run again = kelvra(dir, {c.code});
    ASSERT_EQ(again.status, 0) << again.output;
    const std::string listing = file_text(dir / (c.code + ".bvs"));
    EXPECT_FALSE(contains(listing, "imposible")) << listing;
    for (const auto& [label, m] : multiplicities) {
      EXPECT_EQ(listed_multiplicity(first_listing, label), m) << label << "\n" << first_listing;
      EXPECT_EQ(listed_multiplicity(listing, label), m) << label << "\n" << listing;
    }
    const std::vector<std::string> sums = sums_of(dir / (stem + "_sum.bvs"));
    ASSERT_GE(sums.size(), 4u);
    EXPECT_EQ(sums_of(dir / (c.code + "_sum.bvs")), sums);
  }
  // The charges the CIF's type symbols carry.
  const std::string generated = file_text(dir / "bq_gen.cif");
  for (const char* type : {" Ba2+", " W6+", " O2-"}) EXPECT_TRUE(contains(generated, type)) << type << "\n" << generated;
}

// The scene imports the generated CIF: after the structure of the input
// changes, the next run's scene shows the structure of its own map.
TEST(KelvraProgram, TheSceneShowsTheStructureOfItsRun) {
  Scratch_Directory dir("kelvra_scene_run");
  write_file(dir / "sto.qzf", srtio3_qzf("MAP 6 6 6 Li+1 4.0\n"));
  ASSERT_EQ(kelvra(dir, {"sto"}).status, 0);
  write_file(dir / "sto.qzf",
             "Title  Cubic SrTiO3\nCell  3.950 3.950 3.950 90 90 90\nSpgr  P m -3 m\n"
             "Atom Sr  Sr2+  0.5 0.5 0.5  0.5\nAtom Ti  Ti4+  0.0 0.0 0.0  0.3\nAtom O2  O2-   0.5 0.0 0.0  0.6\n"
             "MAP 6 6 6 Li+1 4.0\n");
  const Program_Run second = kelvra(dir, {"sto"});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_TRUE(has_line(file_text(dir / "sto_str.vesta"), "sto_gen.cif"));
  tlvr::structure_files::Cell_Type cell;
  tlvr::structure_files::Group_Symmetry_Type group;
  tlvr::structure_files::Structure_Atom_List_Type atoms;
  tlvr::structure_files::read_structure_file((dir / "sto_gen.cif").string(), cell, group, atoms, "cif");
  ASSERT_FALSE(tlvr::structure_files::structure_error) << tlvr::structure_files::structure_error_message;
  EXPECT_FLOAT_EQ(cell.Lengths[0], 3.95f);
  ASSERT_EQ(atoms.natoms, 3);
  EXPECT_EQ(atoms.atom[2].label, "O2");
}

TEST(KelvraProgram, MapsWriteTheirFilesAndTheScene) {
  struct Case {
    std::string keywords;
    std::vector<std::string> files;      // written
    std::vector<std::string> absent;     // not written
    std::vector<std::string> lines;      // in the listing
    std::vector<std::string> no_pieces;  // nowhere in the listing
    std::string grid;                    // named by the scene
  };
  const std::vector<Case> cases = {
      {"MAP 6 6 6 Li+1 4.0 0.3\nPXT_CMD CONN Ti O 0.0 2.1\nPXT_CMD POLY Ti\n",
       {"sto.map", "sto_bvs.pgrid", "sto_str.vesta", "sto_gen.cif"},
       {"sto_sum.bvs", "sto_bvel.pgrid"},
       {"       Calculation of Bond-Valence Map with softBVS parameters",
        " => Global distance cutoff:    4.0000 angstroms",
        " => Delta (Output for valence +/- delta):    0.3000 valence units",
        " => Bond Valence Map in File: sto.map", " => VESTA File: sto_str.vesta"},
       {"Calculation of Bond-Valence Energy Landscape Map"},
       "sto_bvs.pgrid"},
      {"MAP 6 6 6 Li+1 4.0 0.005\n", {"sto.map"}, {}, {" => Delta (Output for valence +/- delta):    0.0050 valence units"},
       {}, "sto_bvs.pgrid"},
      // Values too wide for their fields are written as their values.
      {"MAP 6 6 6 Li+1 4.0 1e9\n", {"sto.map"}, {}, {" => Delta (Output for valence +/- delta):     1e+09 valence units"},
       {":**"}, "sto_bvs.pgrid"},
      {"MAP 6 6 6 Li+1 4.0 1e30\n", {"sto.map"}, {}, {" => Delta (Output for valence +/- delta):     1e+30 valence units"},
       {":**"}, "sto_bvs.pgrid"},
      {"MAP 6 6 6 Li+1 4.0 0.001\n", {"sto.map", "sto_bvs.pgrid"}, {"sto_sum.bvs"}, {}, {"Delta", "volume"},
       "sto_bvs.pgrid"},
      {"BVEL 6 6 6 O-2 4.0 0.005\n",
       {"sto_bvel.pgrid", "sto_str.vesta"},
       {"sto.map", "sto_sum.bvs"},
       {"       Calculation of Bond-Valence Energy Landscape Map", "   Type  1: SR+2 with type  3: O-2 ",
        "   Type  2: TI+4 with type  3: O-2 ", " => Bond Valence Energy Landscape in File: sto_bvel.pgrid"},
       {"Delta", "volume", "Type  3"},
       "sto_bvel.pgrid"},
      {"BVEL 6 6 6 O-2 4.0\nBVELPAR Ti+4 O-2 6.0 1.8 5.5 2.5 1.9 2.0\n",
       {"sto_bvel.pgrid"},
       {"sto.map"},
       {"    D0  =  2.50000       Rmin =  1.90000  Alpha =  2.00000",
        "  Av. Coord.=  6.00000    R0  =  1.80000   R-cutoff =  5.50000   => Reference: Unknown"},
       {},
       "sto_bvel.pgrid"},
      {"BVEL 6 6 6 O-2 4.0 0.5\nOUTMAP\n",
       {"sto.map", "sto_bvel.pgrid"},
       {},
       {" => Value of Delta (for volume calculation) :    0.5000 eV",
        " => Bond Valence Energy Landscape in File: sto.map"},
       {},
       "sto_bvel.pgrid"},
      // The later of two map lines is the map of the run.
      {"MAP 6 6 6 Li+1 4.0\nBVEL 6 6 6 Li+1 4.0\n", {"sto_bvel.pgrid"}, {"sto_bvs.pgrid", "sto.map"},
       {" => Bond Valence Energy Landscape in File: sto_bvel.pgrid"},
       {"Calculation of Bond-Valence Map with softBVS parameters"}, "sto_bvel.pgrid"},
      {"BVEL 6 6 6 Li+1 4.0\nMAP 6 6 6 Li+1 4.0\n", {"sto.map", "sto_bvs.pgrid"}, {"sto_bvel.pgrid"},
       {" => Bond Valence Map in File: sto.map"},
       {"Calculation of Bond-Valence Energy Landscape Map", "Energy parameters"}, "sto_bvs.pgrid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords);
    Scratch_Directory dir("kelvra_maps");
    write_file(dir / "sto.qzf", srtio3_qzf(c.keywords));
    const Program_Run run = kelvra(dir, {"sto"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(contains(run.output, "Summary of Bond-Valence"));
    for (const std::string& f : c.files) EXPECT_TRUE(fs::exists(dir / f)) << f;
    for (const std::string& f : c.absent) EXPECT_FALSE(fs::exists(dir / f)) << f;
    const std::string listing = file_text(dir / "sto.bvs");
    for (const std::string& l : c.lines) EXPECT_TRUE(has_line(listing, l)) << l;
    for (const std::string& p : c.no_pieces) EXPECT_FALSE(contains(listing, p)) << p;
    if (fs::exists(dir / "sto.map")) {
      EXPECT_FALSE(contains(file_text(dir / "sto.map"), "**"));
    }
    EXPECT_TRUE(has_line(file_text(dir / "sto_str.vesta"), "+1.000000E+000 " + c.grid));
    // The volume fraction is the available volume over the cell's.
    const float volume = number_after(listing, " => Available volume for ion mobility in the unit cell:");
    const float fraction = number_after(listing, " => Volume  fraction for ion mobility in the unit cell:");
    EXPECT_NEAR(fraction, 100.0f * volume / (a * a * a), 0.006f);
  }
}

}  // namespace
}  // namespace kelvra
