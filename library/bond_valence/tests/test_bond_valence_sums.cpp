// Bond-valence sums: the listing and the summary of small hand-made
// configurations, the bonding limit, and rutile, corundum and spinel against
// an independent computation of the same formula.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bond_valence_testing.h"
#include "tlvr_bond_valence.h"
#include "tlvr_bond_valence_internal.h"
#include "tlvr_bond_valence_tables.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"

namespace {

using namespace tlvr::bond_valence;
using namespace tlvr::bond_valence::testing;
namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
namespace cm = tlvr::crystal_metrics;
namespace geo = tlvr::geometry;
namespace al = tlvr::atom_lists;

// Calc_BVS lists nothing on a unit below 1, so the number has to be positive; listing() captures
// this same unit.
constexpr int lun = 77;
const std::string rule_71 = "    -------------------------------------------------------------------";

// getline drops the line ends, and a final newline adds no empty last element, so the exact line
// counts tested below hold. Blank lines inside the text are kept as empty strings.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file that cannot be opened gives an empty string, so an absent summary shows up as a failed
// comparison in the test rather than as an exception.
std::string file_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// True when the block stands, line for line, somewhere in the lines.
bool holds_block(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
  // The bound is written as a sum because lines.size() - block.size() would wrap around in
  // unsigned arithmetic when the block is the longer one.
  for (std::size_t start = 0; start + block.size() <= lines.size(); ++start) {
    bool same = true;
    for (std::size_t k = 0; same && k < block.size(); ++k) same = lines[start + k] == block[k];
    if (same) return true;
  }
  return false;
}

// Gives each test a scratch directory of its own and runs Calc_BVS in it. listing() returns what
// went to the unit, and summary() then reads the file the same call left behind, so it must be
// called after listing() with the same name.
class BondValenceSums : public Bond_Valence_Test {
 protected:
  void SetUp() override {
    Bond_Valence_Test::SetUp();
    // The running test's name is part of the path, so different tests never meet each other's
    // summary files, even when run at the same time.
    dir_ = fs::temp_directory_path() / ("tlvr_bond_valence_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    Bond_Valence_Test::TearDown();
  }

  // The listing of Calc_BVS on the configuration; the summary goes to the
  // code `name` in the test's directory.
  std::string listing(const Bond_Valence_Config_Type& config, const std::string& name = "job",
                      const std::vector<std::string>& lines = {}) {
    // The redirect has to exist before Calc_BVS writes and is still alive when its output is read.
    fio::Unit_Redirect out(lun);
    Calc_BVS(config, lun, lines, (dir_ / name).string());
    return out.output();
  }

  // The suffix is the one Calc_BVS appends to its file code.
  std::string summary(const std::string& name = "job") { return file_text(dir_ / (name + "_sum.bvs")); }

  fs::path dir_;
};

// An iron atom with four oxygens at 2.0 angstrom (sigma 0.0012), the oxygen
// with two irons; with a third atom, an oxygen without neighbours.
Bond_Valence_Config_Type iron_oxide(bool lone_oxygen) {
  // Label, element, charge and multiplicity. The bonds balance over the cell: 4 irons with 4 bonds
  // each and 8 oxygens with 2 each both give 16.
  std::vector<Atom_Spec> atoms = {{"Fe1", "Fe", 3, 4}, {"O1", "O", -2, 8}};
  // One list per atom, in atom order; each slot holds the neighbour's atom number counted from 1,
  // the distance and its standard deviation. Each contact is entered from both ends because every
  // atom is summed from its own list.
  std::vector<std::vector<Slot>> slots = {{{2, 2.0f, 0.0012f}, {2, 2.0f, 0.0012f}, {2, 2.0f, 0.0012f}, {2, 2.0f, 0.0012f}},
                                          {{1, 2.0f, 0.0012f}, {1, 2.0f, 0.0012f}}};
  if (lone_oxygen) {
    atoms.push_back({"Oxygen_far_away", "O", -2, 8});
    // The empty list keeps the neighbour table as long as the atom list; Calc_BVS refuses a
    // configuration whose atoms the table does not hold.
    slots.push_back({});
  }
  // The order matters: Collect_Species numbers the species, and the pair tables are then built for
  // that numbering. The pair tables and the neighbour table are shared state outside the
  // configuration, so they describe the configuration built last.
  Bond_Valence_Config_Type config = config_of(atoms);
  Collect_Species(config);
  Set_Species_BV_Params(config);
  set_neighbours(slots);
  EXPECT_FALSE(err_bond_valence) << err_bond_valence_text;
  return config;
}

// Worked by hand: s = exp((1.759 - 2.0) / 0.37) = 0.5213, four bonds give 2.085, and r1 = 2.085 -
// 3 = -0.915, which is 30.49 % of 3. One bond has sigma 0.5213 x 0.0012 / 0.37 = 0.0017, printed
// (2) in units of the last decimal; four add in quadrature to 0.0034, printed (3).
TEST_F(BondValenceSums, ListingOfACationWithFourOxygens) {
  const Bond_Valence_Config_Type config = iron_oxide(false);
  const std::string text = listing(config);
  EXPECT_FALSE(err_bond_valence) << err_bond_valence_text;
  const std::vector<std::string> out = lines_of(text);
  // Entry 1 is the source the table names for this pair. Taking the text from the table keeps the
  // expected line right when the wording of the reference changes.
  const std::string reference(tlvr::bond_valence_tables::bv_references[1]);
  // Compared character for character, blanks at line ends included. The predicted distance inverts
  // the formula for a bond of valence 3/4: 1.759 - 0.37 ln 0.75 = 1.8654.
  const std::vector<std::string> head = {
      "",
      "  ------------------------------------------------",
      "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}",
      "  ------------------------------------------------",
      "",
      " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
      "   (data read from internal table)",
      "",
      "   Type  1: FE+3 with type  2: O-2  d0= 1.759    B0= 0.370   => Reference: " + reference,
      "   Cation (Eff. radius): FE+3( 0.640)      Anion  (Eff. radius): O-2 ( 1.400)",
      "",
      "",
      "",
      rule_71,
      " => Bond-valence and coordination of atom: Fe1  occupancy:  1.000(  0)",
      rule_71,
      "",
      " (Fe1 )-(O1  ) :  2.0000(  12)   0.521(  2)",
      " (Fe1 )-(O1  ) :  2.0000(  12)   0.521(  2)",
      " (Fe1 )-(O1  ) :  2.0000(  12)   0.521(  2)",
      " (Fe1 )-(O1  ) :  2.0000(  12)   0.521(  2)",
      "",
      " Coordination number:     4      Eff.Coor. number:  4.00  for atom: Fe1 ",
      " Average distance  :  2.0000(   6)  Distortion:     0.000 xE-04",
      " Predicted distance:  1.8654        Single bond-valence S= 0.750",
      "                                      Valence:    3.000",
      "                                         Sums:    2.085(  3)",
      " Deviation from the Valence Sum Rule (r1,%dev):  -0.915  30.488",
      " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ",
      " Deviation from the Equal Valence Rule    (r2):   0.000",
      " {r2=<sij-<sij>>rms}",
      "",
      "",
      rule_71,
      " => Bond-valence and coordination of atom: O1   occupancy:  1.000(  0)",
  };
  // Stops the test on a short listing, since the loop below would otherwise index past its end.
  ASSERT_GE(out.size(), head.size()) << text;
  for (std::size_t k = 0; k < head.size(); ++k) EXPECT_EQ(out[k], head[k]) << "line " << k + 1;

  // Indices of the hand computation: r1 = -0.9146 for Fe (mult 4), -0.9573
  // for O (mult 8), N_Atoms_UCell 12.
  const std::vector<std::string> tail = {
      "",
      " => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit (Num_Atoms).",
      "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but multiplying ",
      "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in the ",
      "    conventional unit cell. In all cases the result of the different expressions is multiplied by 100.0",
      "",
      " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =  93.62 /100",
      " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =  94.31 /100",
      " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =  42.07 %",
      " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=  94.33 /100",
  };
  // Without this the iterator arithmetic below could start before the beginning of the listing.
  ASSERT_GE(out.size(), tail.size());
  // Old index: sqrt((0.8365 + 0.9164) / 2) = 0.9362, unweighted. Index (a) weights by
  // multiplicity: (0.9146 x 4 + 0.9573 x 8) / 12 = 0.9431. Index (b) also divides by the charge:
  // (0.9146 x 4 / 3 + 0.9573 x 8 / 2) / 12 = 0.4207. Index (c): sqrt((0.8365 x 4 + 0.9164 x 8) /
  // 12) = 0.9433.
  const std::vector<std::string> last(out.end() - static_cast<std::ptrdiff_t>(tail.size()), out.end());
  EXPECT_EQ(last, tail);
  // Searched for anywhere, because the block's position depends on the length of the last atom's
  // report, which is not checked line by line.
  EXPECT_TRUE(holds_block(out, {"",
                                " => Lines concerning predicted average distances and single",
                                "    bond-valence values, as well as the deviations from the",
                                "    Equal Valence Rule,  apply only to those central atoms",
                                "    having N coordination-atoms of the same chemical species. ",
                                "    (The term 'single bond-valence' refers to the valence value",
                                "    of a single bond for a regular polyhedron, so S=Valence/N)",
                                ""}));

  // The valence column keeps the sign of the charge while the sum is positive: 2 x 0.5213 = 1.043
  // stands beside -2.000. The four index lines must be identical to those of the listing, hence
  // the reuse of tail[6] to tail[9].
  EXPECT_EQ(summary(), "  Subroutine Calc_BVS (KWT-ORN, version: March-2005)\n"
                       "  Title: Summary of Bond-Valence calculations for file: " +
                           (dir_ / "job").string() +
                           ".qzf\n"
                           "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)\n"
                           "    Fe1       4.00  2.0000(   6)         0.000       3.000       2.085(  3)\n"
                           "    O1        2.00  2.0000(   8)         0.000      -2.000       1.043(  2)\n" +
                           tail[6] + "\n" + tail[7] + "\n" + tail[8] + "\n" + tail[9] + "\n");
}

// The lone oxygen enters the old index through the divisor alone: sqrt((0.8365 + 0.9164) / 3) =
// 0.7644. Had its deviation of 2 been added to the sum, the index would be 138.48.
TEST_F(BondValenceSums, AtomWithoutBondsIsWarnedAndCountsInTheOldIndexOnly) {
  const Bond_Valence_Config_Type config = iron_oxide(true);
  const std::vector<std::string> out = lines_of(listing(config));
  // The heading cuts the label to 4 characters, while the warning prints it in a field of 20.
  EXPECT_TRUE(holds_block(out, {rule_71, " => Bond-valence and coordination of atom: Oxyg occupancy:  1.000(  0)",
                                rule_71, "", "  => Warning!! atom: Oxygen_far_away      is non-coordinated",
                                "     Increase the tolerance factor for ionic radii", ""}));
  // G0 over three atoms; the others as before (N_Atoms_UCell 20 now).
  EXPECT_TRUE(holds_block(
      out, {" =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =  76.44 /100"}));
  const std::string s = summary();
  // An atom without bonds gets no row in the summary, and the rows of the others stay.
  EXPECT_EQ(s.find("Oxyg"), std::string::npos);
  EXPECT_NE(s.find("\n    O1        2.00"), std::string::npos);
}

TEST_F(BondValenceSums, BondingLimitFollowsTheTolerance) {
  // Radii 1.0 and 1.0: the limit is 2 (1 + t).
  struct Case {
    float tolerance;
    float distance;
    bool bonded;
  };
  // Tolerances are percentages, and 0.05 falls in the range (at most 0.1) where 20 percent is used
  // instead, so it shares the limit 2.4 with the first pair. 10 percent gives 2.2. At 50 percent
  // the limit is 3.0, and a distance of exactly 3.0 still bonds.
  const Case cases[] = {
      {20.0f, 2.39f, true},  {20.0f, 2.41f, false}, {0.05f, 2.39f, true}, {0.05f, 2.41f, false},
      {10.0f, 2.19f, true},  {10.0f, 2.21f, false}, {50.0f, 3.0f, true},  {50.0f, 3.0001f, false},
  };
  for (const Case& c : cases) {
    Bond_Valence_Config_Type config = config_of({{"Na1", "Na", 1}, {"Cl1", "Cl", -1}});
    // nullopt leaves the occupancies unscaled, so that the tolerance can be given as the third
    // argument.
    Collect_Species(config, std::nullopt, c.tolerance);
    Set_Species_BV_Params(config);
    // Has to follow Collect_Species, which fills in the radii itself and would overwrite these
    // values.
    config.radius = {1.0f, 1.0f};
    set_neighbours({{{2, c.distance, 0.0f}}, {{1, c.distance, 0.0f}}});
    const std::string text = listing(config);
    // Both atoms see the same distance, so either both are coordinated or both get the warning;
    // the two checks must therefore flip together.
    EXPECT_EQ(text.find(" Coordination number:     1") != std::string::npos, c.bonded)
        << c.tolerance << " " << c.distance;
    EXPECT_EQ(text.find("is non-coordinated") == std::string::npos, c.bonded) << c.tolerance << " " << c.distance;
  }
}

TEST_F(BondValenceSums, IonsOfOneSignNeverBond) {
  Bond_Valence_Config_Type config = config_of({{"O1", "O", -2}, {"F1", "F", -1}, {"Na1", "Na", 1}});
  Collect_Species(config);
  Set_Species_BV_Params(config);
  // Slots use atom numbers, not species numbers: 1 is O1, 2 is F1 and 3 is Na1, although the
  // sodium cation is the first species. O1 has nothing but F1 close by at 1.0 angstrom, so it must
  // end up without bonds, while F1 still bonds to Na1.
  set_neighbours({{{2, 1.0f, 0.0f}}, {{1, 1.0f, 0.0f}, {3, 2.3f, 0.0f}}, {{2, 2.3f, 0.0f}}});
  const std::vector<std::string> out = lines_of(listing(config));
  EXPECT_TRUE(holds_block(out, {"  => Warning!! atom: O1                   is non-coordinated"}));
  bool bonded = false;
  // rfind with position 0 tests for a line start. The bond valence that follows is left out of the
  // comparison.
  for (const std::string& line : out) bonded = bonded || line.rfind(" (F1  )-(Na1 ) :  2.3000(   0)", 0) == 0;
  EXPECT_TRUE(bonded);
}

TEST_F(BondValenceSums, UserLinesOverrideTheTables) {
  const Bond_Valence_Config_Type config = iron_oxide(false);
  // The pair's d0 now equals the distance, so s = exp(0 / 0.5) = 1.000 with sigma 1.000 x 0.0012 /
  // 0.5 = 0.0024, printed (2). User values carry reference number 0, shown as Unknown.
  const std::vector<std::string> out = lines_of(listing(config, "job", {"Fe+3 O-2 2.0 0.5"}));
  EXPECT_TRUE(holds_block(out, {" Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
                                "   (read from external conditions)", "",
                                "   Type  1: FE+3 with type  2: O-2  d0= 2.000    B0= 0.500   => Reference: Unknown"}));
  EXPECT_TRUE(holds_block(out, {" (Fe1 )-(O1  ) :  2.0000(  12)   1.000(  2)"}));
}

TEST_F(BondValenceSums, FieldsTooNarrowShowAsterisks) {
  const Bond_Valence_Config_Type config = iron_oxide(false);
  // Replaces the table iron_oxide has just filled, keeping two lists for two atoms. A sigma of 1.5
  // is 15000 units of the fourth decimal, too wide for 4 columns; for the valence, 0.5213 x 1.5 /
  // 0.37 = 2.113 is 2113 units of the third decimal, too wide for 3.
  set_neighbours({{{2, 2.0f, 1.5f}}, {}});
  const std::vector<std::string> out = lines_of(listing(config));
  EXPECT_TRUE(holds_block(out, {" (Fe1 )-(O1  ) :  2.0000(****)   0.521(***)"}));
}

TEST_F(BondValenceSums, SummaryIsReplacedAndNamedByTheCode) {
  Bond_Valence_Config_Type config = iron_oxide(false);
  listing(config);
  // The new label tells the second run's summary from the first; it appears cut to 4 characters,
  // as Seco.
  config.atom[0].label = "Second";
  listing(config);
  const std::string s = summary();
  EXPECT_EQ(s.find("Fe1"), std::string::npos);
  // The title must stand at the very start and occur just once, which shows that the file was
  // replaced and not appended to.
  EXPECT_EQ(s.find("  Subroutine Calc_BVS"), 0u);
  EXPECT_EQ(s.find("  Subroutine Calc_BVS", 1), std::string::npos);
  EXPECT_NE(s.find("\n    Seco      4.00"), std::string::npos);

  // Without a code: summary.bvs in the working directory, untitled.
  const fs::path before = fs::current_path();
  // The default summary goes to the working directory, so that is moved into the scratch directory
  // for one call. It is put back before any check, and in any case before TearDown deletes the
  // directory.
  fs::current_path(dir_);
  // Unit 0 turns off the listing, but the summary is written all the same.
  Calc_BVS(config, 0);
  fs::current_path(before);
  // 100 characters is exactly the length of the two title lines, 53 and 47 with their newlines.
  EXPECT_EQ(file_text(dir_ / "summary.bvs").substr(0, 100),
            "  Subroutine Calc_BVS (KWT-ORN, version: March-2005)\n"
            "  Title: Summary of Bond-Valence calculations \n");

  // A summary that cannot be made is reported; the listing is still written.
  const std::string text = listing(config, "no_such_directory/job");
  EXPECT_TRUE(err_bond_valence);
  EXPECT_EQ(err_bond_valence_text, " The summary file cannot be opened: " + (dir_ / "no_such_directory/job").string() + "_sum.bvs");
  EXPECT_NE(text.find(" => Bond-valence and coordination of atom: Seco"), std::string::npos);
}

TEST_F(BondValenceSums, IndicesWithoutCellAtomsAreNotComputed) {
  Bond_Valence_Config_Type config = iron_oxide(false);
  // Done after Collect_Species, which computes this value. The old index divides by the number of
  // listed atoms instead, so it keeps its 93.62.
  config.n_atoms_ucell = 0.0f;
  const std::vector<std::string> out = lines_of(listing(config));
  const std::vector<std::string> indices = {
      " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =  93.62 /100",
      " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell = not computed: N_Atoms_UCell is zero",
      " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell = not computed: N_Atoms_UCell is zero",
      " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}= not computed: N_Atoms_UCell is zero"};
  EXPECT_TRUE(holds_block(out, indices));
  EXPECT_NE(summary().find(indices[3]), std::string::npos);
}

// Calc_BVS and GII_With_Coulomb must refuse the same misfits with the same message. Each case
// starts from a good configuration and spoils one thing, either in the configuration itself or in
// the shared neighbour table.
TEST_F(BondValenceSums, ConfigurationsThatDoNotFitAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(Bond_Valence_Config_Type&);
    std::string message;
  };
  const Case cases[] = {
      {"neighbour table of another list", [](Bond_Valence_Config_Type&) { set_neighbours({{}}); },
       " The neighbour table does not hold the atoms of this configuration"},
      {"neighbour outside the list",
       [](Bond_Valence_Config_Type&) { set_neighbours({{{3, 2.0f, 0.0f}}, {}}); },
       " The neighbour table does not hold the atoms of this configuration"},
      {"atom without species", [](Bond_Valence_Config_Type& c) { c.atom[1].aux_index[0] = 0; },
       " The Atom O1                  has no species"},
      {"tables of other species", [](Bond_Valence_Config_Type& c) {
         // Both counts go up together so that 1 cation and 2 anions still add up to 3; what no
         // longer fits is the pair tables, built for 2 species.
         c.num_species = 3;
         c.num_anions = 2;
       },
       " The pair tables are not set for the species of this configuration"},
  };
  for (const Case& c : cases) {
    // The previous case leaves the error set, and iron_oxide expects it clear. Building the
    // configuration anew also restores the tables the previous case may have spoiled.
    init_err_bond_valence();
    Bond_Valence_Config_Type config = iron_oxide(false);
    c.spoil(config);
    EXPECT_EQ(listing(config), "") << c.what;
    EXPECT_TRUE(err_bond_valence) << c.what;
    EXPECT_EQ(err_bond_valence_text, c.message) << c.what;
    // Start values no valid result would have, so that the 0 checked below must have been written
    // by the call.
    float gii = -1.0f, repulsion = -1.0f;
    // GII_With_Coulomb does not clear the error state. Without the reset, the message left by
    // Calc_BVS would pass the next check by itself.
    init_err_bond_valence();
    GII_With_Coulomb(config, gii, repulsion);
    EXPECT_EQ(err_bond_valence_text, c.message) << c.what;
    EXPECT_EQ(gii, 0.0f) << c.what;
    // The refusal comes before the summary is opened, so not even an empty file is left.
    EXPECT_FALSE(fs::exists(dir_ / "job_sum.bvs")) << c.what;
  }
}

// Here d0 - d = -0.241, so s = 0.5213 and sigma = 0.5213 x 0.01 / 0.37 = 0.0141.
TEST(BondValenceFormula, ValenceAndItsSigma) {
  float s = 0, sigma = 0;
  Bond_Valence_With_Sigma(1.759f, 0.37f, 2.0f, 0.01f, s, sigma);
  EXPECT_NEAR(s, std::exp(-0.241 / 0.37), 1e-6);
  EXPECT_NEAR(sigma, std::exp(-0.241 / 0.37) * 0.01 / 0.37, 1e-7);
}

// ---- Known structures ---------------------------------------------------------

// A structure of ours: space group, cell, atoms with published charges;
// occupancies as a control file holds them (site occupancy x mult / M).
struct Site {
  const char* label;
  const char* element;
  // The sign also decides which sites count as counter-ions in independent_sums.
  float charge;
  // Fractional coordinates in the cell of the structure.
  al::Vec3f x;
};
struct Structure_Case {
  const char* name;
  const char* group;
  // Edges in angstrom and angles in degrees.
  cm::Vec3<float> lengths, angles;
  std::vector<Site> sites;
};

const Structure_Case rutile = {"rutile", "P 42/m n m", {4.594f, 4.594f, 2.959f}, {90, 90, 90},
                               {{"Ti", "Ti", 4, {0, 0, 0}}, {"O", "O", -2, {0.305f, 0.305f, 0}}}};
// Described on hexagonal axes, as the angle of 120 degrees shows; the coordinates are fractions of
// that larger cell, not of the rhombohedral one.
const Structure_Case corundum = {"corundum", "R -3 c", {4.7589f, 4.7589f, 12.991f}, {90, 90, 120},
                                 {{"Al", "Al", 3, {0, 0, 0.35216f}}, {"O", "O", -2, {0.30624f, 0, 0.25f}}}};
// Mg at 1/8 and Al at 1/2 belong to the setting with the origin at the inversion centre. In the
// other origin choice of this group the same numbers would be different positions.
const Structure_Case spinel = {"spinel", "F d -3 m", {8.0832f, 8.0832f, 8.0832f}, {90, 90, 90},
                               {{"Mg", "Mg", 2, {0.125f, 0.125f, 0.125f}},
                                {"Al", "Al", 3, {0.5f, 0.5f, 0.5f}},
                                {"O", "O", -2, {0.2624f, 0.2624f, 0.2624f}}}};

// The group is kept beside the configuration because independent_sums needs its operators.
struct Prepared {
  cs::Group_Symmetry_Type group;
  cm::Cell_Type cell;
  al::Structure_Atom_List_Type atoms;
  Bond_Valence_Config_Type config;
};

// The bond-valence sequence of a caller, with coordinate standard deviations
// of 0.001 on every site and cell sigmas of 0.001 angstrom.
Prepared prepare(const Structure_Case& c) {
  Prepared p;
  cs::set_spacegroup(c.group, p.group);
  EXPECT_FALSE(cs::symm_error) << c.group;
  cm::set_crystal_cell(c.lengths, c.angles, p.cell, std::nullopt, cm::Vec3<float>{0.001f, 0.001f, 0.001f},
                       cm::Vec3<float>{0, 0, 0});
  std::vector<Atom_Spec> specs;
  for (const Site& s : c.sites) {
    const int mult = cs::get_multip_pos({s.x[0], s.x[1], s.x[2]}, p.group);
    // For Ti in rutile the multiplicity is 2 and M is 16, so the occupancy is stored as 0.125;
    // Collect_Species multiplies by 16 / 2 and gets 1 back. That is why M has to be passed to it
    // below.
    specs.push_back({s.label, s.element, s.charge, mult, static_cast<float>(mult) / p.group.Multiplicity, 0.0f});
  }
  p.atoms = atom_list_of(specs);
  for (std::size_t k = 0; k < c.sites.size(); ++k) {
    p.atoms.atom[k].x = c.sites[k].x;
    // These feed the standard deviations of the distances and, through them, those of the sums.
    p.atoms.atom[k].x_std = {0.001f, 0.001f, 0.001f};
  }
  p.config = config_of(p.atoms);
  Collect_Species(p.config, p.group.Multiplicity, 20.0f);
  Set_Species_BV_Params(p.config);
  EXPECT_FALSE(err_bond_valence) << c.name << ": " << err_bond_valence_text;
  // The 3.0 angstrom reach must cover the largest bonding limit, or bonds would be lost: with the
  // radii below, Ti-O has (0.68 + 1.40) x 1.2 = 2.496. The neighbour table is shared, so a
  // structure has to be evaluated before the next one is prepared.
  geo::Distances_Angles_With_Sigmas(3.0f, 0.0f, p.cell, p.group, p.atoms);
  EXPECT_FALSE(geo::err_geometry) << c.name << ": " << geo::err_geometry_text;
  return p;
}

// Published parameters and radii: r0 of each cation against oxide (b 0.37),
// ionic radii of the cations and 1.40 for oxide.
struct Published {
  const char* element;
  double r0, radius;
};
// The 0.0 of oxide marks it as having no r0 of its own; independent_sums then takes the cation's.
// Oxide must stay last, as published_of falls back on entry 3.
constexpr Published published[] = {{"Ti", 1.815, 0.68}, {"Al", 1.620, 0.50}, {"Mg", 1.693, 0.65}, {"O", 0.0, 1.40}};

const Published& published_of(const std::string& element) {
  for (const Published& p : published)
    if (element == p.element) return p;
  return published[3];
}

// Bond-valence sums by brute force: every image of every site by every
// operator of the general position and cell shifts -2..2, distances by the
// metric tensor of the cell parameters, in double precision.
std::vector<double> independent_sums(const Structure_Case& c, const cs::Group_Symmetry_Type& group) {
  const double deg = std::acos(-1.0) / 180.0;
  const double a = c.lengths[0], b = c.lengths[1], cc = c.lengths[2];
  const double ca = std::cos(c.angles[0] * deg), cb = std::cos(c.angles[1] * deg), cg = std::cos(c.angles[2] * deg);
  // The squared distance between fractional positions is d G d. The off-diagonal terms matter for
  // corundum, where a b cos 120 is -a b / 2; in the other two cells they vanish up to rounding.
  const double g[3][3] = {{a * a, a * b * cg, a * cc * cb}, {a * b * cg, b * b, b * cc * ca}, {a * cc * cb, b * cc * ca, cc * cc}};
  auto distance = [&](const double* u, const double* v) {
    double d[3] = {v[0] - u[0], v[1] - u[1], v[2] - u[2]}, s = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += d[i] * g[i][j] * d[j];
    return std::sqrt(s);
  };
  // Distinct images in the cell of each site.
  std::vector<std::vector<std::array<double, 3>>> images(c.sites.size());
  for (std::size_t n = 0; n < c.sites.size(); ++n) {
    for (const cs::Seitz_Operator_Type& op : group.SymOp) {
      std::array<double, 3> y{};
      for (int i = 0; i < 3; ++i) {
        y[i] = op.Translation[i];
        for (int j = 0; j < 3; ++j) y[i] += op.Rotation[i][j] * double(c.sites[n].x[j]);
        // Brings the coordinate into the cell. The small offset makes a value such as 0.9999999,
        // which is 0 with rounding noise, wrap to about 0 instead of staying near 1.
        y[i] -= std::floor(y[i] + 1e-6);
      }
      bool seen = false;
      for (const auto& z : images[n]) {
        double off = 0;
        // remainder measures to the nearest whole number, so coordinates near 0 and near 1 count
        // as the same place.
        for (int i = 0; i < 3; ++i) off += std::fabs(std::remainder(z[i] - y[i], 1.0));
        seen = seen || off < 1e-5;
      }
      // A site on a symmetry element is produced several times over: the 16 operators of rutile
      // give just 2 places for Ti. Without this test each of its bonds would be counted 8 times.
      if (!seen) images[n].push_back(y);
    }
  }
  std::vector<double> sums;
  for (std::size_t n = 0; n < c.sites.size(); ++n) {
    const Published& pn = published_of(c.sites[n].element);
    const double x0[3] = {c.sites[n].x[0], c.sites[n].x[1], c.sites[n].x[2]};
    double sum = 0;
    for (std::size_t m = 0; m < c.sites.size(); ++m) {
      // Sites of the same sign, the site itself included, do not contribute.
      if ((c.sites[m].charge < 0) == (c.sites[n].charge < 0)) continue;
      const Published& pm = published_of(c.sites[m].element);
      const double r0 = pn.r0 > 0 ? pn.r0 : pm.r0;
      // The 1.2 stands for the 20 percent tolerance given in prepare; the two have to change
      // together.
      const double limit = (pn.radius + pm.radius) * 1.2;
      for (const auto& y : images[m])
        for (int i = -2; i <= 2; ++i)
          for (int j = -2; j <= 2; ++j)
            for (int k = -2; k <= 2; ++k) {
              const double x1[3] = {y[0] + i, y[1] + j, y[2] + k};
              const double d = distance(x0, x1);
              if (d >= 0.001 && d <= limit) sum += std::exp((r0 - d) / 0.37);
            }
    }
    sums.push_back(sum);
  }
  return sums;
}

TEST_F(BondValenceSums, KnownStructuresAgreeWithAnIndependentComputation) {
  for (const Structure_Case* c : {&rutile, &corundum, &spinel}) {
    Prepared p = prepare(*c);
    const std::vector<double> expected = independent_sums(*c, p.group);
    const double factor = detail::bonding_factor(p.config.tolerance);
    for (int i = 1; i <= p.config.natoms; ++i) {
      // The weighting by occupancy has no counterpart in independent_sums, which is right as long
      // as every site is fully occupied.
      float bvs = 0;
      for (const detail::Bond& b : detail::neighbours_of(p.config, i, factor).bonds)
        bvs += detail::occupancy_of(p.config, b.atom) * b.s;
      EXPECT_NEAR(bvs, expected[static_cast<std::size_t>(i - 1)], 1e-4) << c->name << " atom " << i;
    }
    // The printed sums round the same values.
    listing(p.config, c->name);
    const std::vector<std::string> s = lines_of(summary(c->name));
    // Two title lines and the column heading, one row per site, then four indices. The count also
    // shows that every site found a bond, since an atom without one has no row.
    ASSERT_EQ(s.size(), 3 + c->sites.size() + 4) << c->name;
    for (std::size_t n = 0; n < c->sites.size(); ++n) {
      const std::string& line = s[3 + n];
      // Columns 58 to 69 hold the sum. Three printed decimals can be off by 5e-4, and the bound
      // adds a little for single precision.
      EXPECT_NEAR(std::stod(line.substr(58, 12)), expected[n], 5.1e-4) << c->name << ": " << line;
    }
  }
}

TEST_F(BondValenceSums, RutileSumsAndIndicesFromThePrintedValues) {
  Prepared p = prepare(rutile);
  // The stored 0.125 has been scaled back to full occupancy, so the cell holds 2 Ti and 4 O, 6
  // atoms in all.
  EXPECT_FLOAT_EQ(p.config.atom[0].aux_values[0], 1.0f);
  EXPECT_FLOAT_EQ(p.config.n_atoms_ucell, 6.0f);
  const std::string text = listing(p.config, "rutile");
  const std::vector<std::string> s = lines_of(summary("rutile"));
  ASSERT_EQ(s.size(), 9u) << text;
  // Atom, N_eff, d_av(sigma), distortion, valence, BVS(sigma).
  struct Row {
    double q, bvs;
    int sigma;
  };
  auto row = [](const std::string& line) {
    // The valence stands in columns 46 to 57, the sum in 58 to 69, and the sigma in 71 to 73 after
    // the bracket.
    return Row{std::stod(line.substr(46, 12)), std::stod(line.substr(58, 12)), std::stoi(line.substr(71, 3))};
  };
  const Row ti = row(s[3]), o = row(s[4]);
  EXPECT_EQ(s[3].substr(0, 18), "    Ti        6.00");
  EXPECT_EQ(s[4].substr(0, 18), "    O         3.00");
  EXPECT_NEAR(ti.bvs, 4.0, 0.1);
  EXPECT_NEAR(o.bvs, 2.0, 0.05);
  // The neighbour table's standard deviations reach the sums.
  EXPECT_GT(ti.sigma, 0);
  EXPECT_GT(o.sigma, 0);

  const double r1_ti = ti.bvs - 4.0, r1_o = o.bvs - 2.0;
  // In printed order: the old index over 2 sites, then (a), (b) and (c) with multiplicities 2 and
  // 4 over 6 atoms; (b) also divides by the charges 4 and 2.
  const double expected[4] = {100 * std::sqrt((r1_ti * r1_ti + r1_o * r1_o) / 2),
                              100 * (std::fabs(r1_ti) * 2 + std::fabs(r1_o) * 4) / 6,
                              (100 * std::fabs(r1_ti) / 4 * 2 + 100 * std::fabs(r1_o) / 2 * 4) / 6,
                              100 * std::sqrt((r1_ti * r1_ti * 2 + r1_o * r1_o * 4) / 6)};
  // The value follows the equals sign at column 79 in all four lines. Rounding a sum by up to
  // 0.0005 shifts an index by up to 0.05 after the factor 100, and its own two decimals add 0.005,
  // so 0.06 is enough.
  for (int n = 0; n < 4; ++n) {
    const std::string& line = s[5 + static_cast<std::size_t>(n)];
    // Printed sums carry 3 decimals: the indices agree to what that allows.
    EXPECT_NEAR(std::stod(line.substr(80, 7)), expected[n], 0.06) << line;
  }
}

}  // namespace
