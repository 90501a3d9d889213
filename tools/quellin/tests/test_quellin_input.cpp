// The input reader: keywords, the propagation vector with its snapping and
// label, generator lists, the blocks of operators and irreps, the sites of
// ATOM and SUBL lines, the bounds of the data, and damaged inputs.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <random>

#include "appended_symbols.h"
#include "quellin.h"
#include "quellin_testing.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"
#include "tool_tests.h"

namespace {

using quellin_testing::fixture;
using quellin_testing::lines_starting;
using quellin_testing::read_input;
using quellin_testing::Reading;
using tool_tests::has_line;
using tool_tests::lines_of;

// P 21/c with the trivial little group of a general k given in the input,
// then the lines of the case.
std::string p21c_general_k(const std::string& tail) {
  return "SPGR P 21/c\n"
         "LITTLE_GROUP  1  1  1\n"
         "ops  1    x,y,z\n"
         "          1\n"
         "KVEC 0.1 0.2 0.3 GP\n" +
         tail;
}

// The P 21/c input at k = 0 with its four operators, and the lines of the case.
std::string p21c_gamma(const std::string& tail) {
  std::string text = fixture("p21c_gamma.smb");
  text = text.substr(0, text.find("BASIR"));
  return text + tail;
}

// The text with its KVEC line replaced by another.
std::string with_kvec_line(std::string text, const std::string& line) {
  const std::size_t at = text.find("KVEC");
  return text.replace(at, text.find('\n', at) - at, line);
}

// Every keyword ends at a blank, a tab or a comma alike, and the run of
// them after it is one separator: the inputs below, each keyword followed
// by any run of one to three of them instead of its blank (and its values
// separated so), read to the listing of the blanks.
TEST(QuellinInput, EveryKeywordEndsAtABlankATabOrAComma) {
  const std::string subl = "SUBL Fe 2\n    0.1 0.2 0.3\n    0.9 0.7 0.2\n";
  const std::vector<std::string> inputs = {
      "TITLE P 21/c at Y\nSPGR P 21/c\nKVEC 0.5 0 0.5 Y\nBASIR AXI CEL\nATOM Mn Mn 0 0 0.5\n" + subl,
      "TITLE generated\nGEN -x,y+1/2,-z;-x,-y,-z\nKVEC 0 0 0 GM\nBASIR POL\nATOM Fe Fe 0.1 0.2 0.3\n",
      p21c_general_k("ATOM Fe Fe 0.1 0.2 0.3\n"),
  };
  for (const std::string& input : inputs) {
    const Reading blanks = read_input(input);
    ASSERT_EQ(blanks.status, 0) << blanks.console;
    for (const std::string& separator : tool_tests::separator_runs()) {
      std::string written;
      for (std::string line : lines_of(input)) {
        const std::size_t blank = line.find(' ');
        // A keyword line: its keyword, then its values; the texts of TITLE,
        // SPGR and GEN, the position lines of SUBL and the block's lines
        // keep their blanks.
        if (!line.empty() && line[0] != ' ' && blank != std::string::npos) {
          const std::string keyword = line.substr(0, blank);
          if (keyword == "TITLE" || keyword == "SPGR" || keyword == "GEN" || keyword == "LITTLE_GROUP") {
            line.replace(blank, 1, separator);
          } else if (keyword != "ops") {
            line = tool_tests::blanks_as(line, separator);
          }
        }
        written += line + "\n";
      }
      SCOPED_TRACE(tool_tests::shown_run(separator));
      const Reading r = read_input(written);
      ASSERT_EQ(r.status, 0) << r.console;
      // The block's lines are echoed as written, in a field of their width.
      const auto as_blanks = [](const std::string& text, const std::string& run) {
        std::string listing;
        for (std::string line : lines_of(text)) {
          const std::string header = "LITTLE_GROUP" + run;
          if (line.starts_with(header)) line.replace(0, header.size(), "LITTLE_GROUP ");
          listing += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
        }
        return listing;
      };
      EXPECT_EQ(as_blanks(r.listing, separator), as_blanks(blanks.listing, " "));
    }
  }
}

TEST(QuellinInput, KComponentsSnapToTheirFractions) {
  struct Case {
    float given;
    float expected;
  };
  for (const Case& c : {Case{0.3334f, 1.0f / 3}, {0.332f, 0.332f}, {-0.2501f, -0.25f}, {0.5009f, 0.5f},
                        {0.6661f, 2.0f / 3}, {-0.8745f, -0.875f}, {0.1665f, 1.0f / 6}, {0.0f, 0.0f}, {0.1f, 0.1f},
                        {1.0f, 1.0f}, {0.998f, 0.998f}})
    EXPECT_EQ(quellin::snapped_k_component(c.given), c.expected) << c.given;
}

// A line that ends with its third number names no point: its last
// characters are those of the number, no label.
TEST(QuellinInput, TheKVectorLineGivesItsLabelFromItsLastTwoCharacters) {
  struct Case {
    std::string line;
    std::string label;
  };
  for (const Case& c : {Case{"KVEC 0.5 0 0.5 X", " X"}, {"KVEC 0.5 0 0.5", ""}, {"KVEC 0.5 0 0", ""},
                        {"KVEC 0.5,0,0.5   ", ""}, {"KVEC 0 0 0  GM   ", "GM"}, {"KVEC 0.3334 0 -0.2501 Z", " Z"},
                        {"KVEC\t0.5\t0\t0.5\tX", " X"}, {"KVEC 0.5 0 0.5 X ! the zone boundary", " X"},
                        {"KVEC 0 0 0 GAMMA", "MA"}}) {
    const Reading r = read_input(with_kvec_line(p21c_gamma(""), c.line));
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(quellin::bz_label, c.label) << c.line;
    EXPECT_TRUE(has_line(r.listing, " => BZ-point labelled as " + (c.label.empty() ? "  " : c.label))) << c.line;
  }
  EXPECT_TRUE(has_line(read_input(p21c_general_k("")).listing, " => Propagation vector:   0.1000  0.2000  0.3000"));
  const Reading snapped = read_input(with_kvec_line(p21c_gamma(""), "KVEC 0.3334 0 -0.2501"));
  EXPECT_TRUE(has_line(snapped.listing, " => Propagation vector:   0.3333  0.0000 -0.2500"));
}

// The options of BASIR are its words: a remark is passed over and a word
// that is no option stops the run naming the line.
TEST(QuellinInput, TheBasirLineTakesItsOptionsAsWords) {
  Reading r = read_input(p21c_gamma("BASIR AXI ! not in the cell\nATOM Fe1 Fe 0.1 0.2 0.3\n"));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(quellin::polar_flag, 0);
  EXPECT_EQ(quellin::site_atom_op(3, 1), "(-x,-y,-z)") << "the images are kept";
  r = read_input(p21c_gamma("BASIR\tCEL\nATOM Fe1 Fe 0.1 0.2 0.3\n"));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(quellin::polar_flag, 1);
  EXPECT_EQ(quellin::site_atom_op(3, 1), "(-x,-y,-z) + (1,1,1)") << "the atoms inside the cell";
  r = read_input(p21c_gamma("BASIR AXAIL\nATOM Fe1 Fe 0.1 0.2 0.3\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has_line(r.console, " => The line takes the options AXIAL or POLAR, and CEL: 'AXAIL' is not an option"))
      << r.console;
  EXPECT_TRUE(has_line(r.console, " => Error reading BASIR AXAIL")) << r.console;
}

TEST(QuellinInput, AKVectorBeforeAnySpaceGroupStops) {
  const Reading r = read_input("TITLE no group\nKVEC 0 0 0 GM\nSPGR P 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has_line(r.listing,
                       " => No information on space group is given, please provide SPGR/GEN before KVEC !"));
  EXPECT_FALSE(quellin::kvec_given);
}

// Every symbol of the table with a word, a remark or a "!" appended, on the
// SPGR line: a remark after "!" is passed over, so the symbol before it is
// the group's; a word after the symbol is refused with it, the line named
// (a text that is itself a symbol of the table aside); a number with a word
// after it as well.
TEST(QuellinInput, TheSymbolOfSpgrIsReadWholeUpToARemark) {
  int refused = 0, remarks = 0;
  for (const auto& c : tlvr::test_support::appended_symbols()) {
    if (c.whole_is_a_symbol) continue;
    const Reading r = read_input("SPGR " + c.text + "\n");
    if (c.remark && c.symbol.size() <= 20) {
      EXPECT_EQ(r.status, 0) << c.text << r.console;
      EXPECT_EQ(quellin::spgr_symbol, c.symbol) << c.text;
      ++remarks;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.console.find("(line 1 of the input file"), std::string::npos) << c.text << r.console;
    refused += r.status == 1 ? 1 : 0;
  }
  EXPECT_GT(refused, 3600);
  EXPECT_GT(remarks, 2400);
  for (const char* line : {"SPGR 14 remark\n", "SPGR\n", "SPGR ! P 1\n", "SPGR P 21/c 1 (a remark of more)\n"}) {
    const Reading r = read_input(line);
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_NE(r.console.find("(line 1 of the input file"), std::string::npos) << line << r.console;
  }
}

TEST(QuellinInput, KeywordsTitleSpgrGenAndBasir) {
  Reading r = read_input("title My title\nSPGR P n m a\nBASIR axi cel\n! KVEC 0 0 0\n#ATOM x\n KVEC 0 0 0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.listing, " => Title: My title"));
  EXPECT_TRUE(has_line(r.listing, " => Symbol of the space group: P n m a"));
  EXPECT_TRUE(has_line(r.listing, " => The given space group P n m a is standard, IT generators will be used "));
  EXPECT_TRUE(has_line(r.listing, " => List of space group generators:  -x+1/2,-y,z+1/2; -x,y+1/2,-z; -x,-y,-z"));
  EXPECT_TRUE(quellin::generators_known);
  EXPECT_EQ(quellin::polar_flag, 0);
  EXPECT_TRUE(quellin::basir_given);
  EXPECT_FALSE(quellin::kvec_given);  // comments and lines that start with a blank are no keywords
  EXPECT_EQ(tlvr::math_general::epsg, 0.001f);

  // A symbol that is not among the standard groups leaves the generators unknown.
  r = read_input("SPGR -P 2ybc\n");
  EXPECT_TRUE(quellin::spgr_given);
  EXPECT_FALSE(quellin::generators_known);

  // The generator list starts after the keyword and its blanks, however many.
  std::string with_one;
  for (const char* line : {"GEN -x,y+1/2,-z;-x,-y,-z\n", "GEN  -x,y+1/2,-z;-x,-y,-z\n", "GEN    -x,y+1/2,-z;-x,-y,-z\n"}) {
    r = read_input(line);
    EXPECT_EQ(quellin::generators_text, "-x,y+1/2,-z;-x,-y,-z") << line;
    EXPECT_TRUE(has_line(r.listing, " => List of space group generators: -x,y+1/2,-z;-x,-y,-z")) << line;
  }
}

TEST(QuellinInput, ABlockIsReadIntoTheOperatorsAndIrreps) {
  const Reading r = read_input(fixture("p41_gamma.qzf"));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(quellin::irreps_from_input);
  EXPECT_TRUE(quellin::full_group_irreps);
  ASSERT_EQ(quellin::n_ops, 4);
  ASSERT_EQ(quellin::n_irreps, 4);
  EXPECT_EQ(quellin::op_label(2), "SYMM_K( 2)");
  EXPECT_EQ(quellin::op_rot(2), (quellin::Mat3i{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}));
  EXPECT_EQ(quellin::op_trans(2)[2], 0.25f);
  EXPECT_EQ(tlvr::text::trimmed(quellin::op_symbol(4)), "y,-x,z+3/4");
  for (int nu = 1; nu <= 4; ++nu) EXPECT_EQ(quellin::irrep_dim(nu), 1);
  EXPECT_FALSE(quellin::irrep_given_complex(2));
  EXPECT_TRUE(quellin::irrep_given_complex(3));
  // The characters of the complex irrep are 1, i, -1, -i; those of the real
  // ones their modules.
  const float expected_im[] = {0, 1, 0, -1};
  const float expected_re[] = {1, 0, -1, 0};
  for (int g = 1; g <= 4; ++g) {
    EXPECT_NEAR(quellin::irrep_char_re(3, g), expected_re[g - 1], 1e-5) << g;
    EXPECT_NEAR(quellin::irrep_char_im(3, g), expected_im[g - 1], 1e-5) << g;
    EXPECT_NEAR(quellin::irrep_char_im(4, g), -expected_im[g - 1], 1e-5) << g;
    EXPECT_EQ(quellin::irrep_char_re(2, g), g % 2 == 1 ? 1.0f : -1.0f);
  }
}

TEST(QuellinInput, ABlockBeyondTheBoundsStopsAtTheLimit) {
  struct Case {
    const char* header;
    const char* limit;
  };
  for (const Case& c : {Case{"LITTLE_GROUP 49 1 1", "49 operators: 48"}, {"LITTLE_GROUP 1 25 1", "25 irreps: 24"},
                        {"LITTLE_GROUP 1 1 49", "dimension 49: 48"}, {"LITTLE_GROUP 1 1 -49", "dimension -49: 48"},
                        {"LITTLE_GROUP 1 2 1 0", "dimension 0: 48"}, {"LITTLE_GROUP 0 1 1", "0 operators: 48"}}) {
    const Reading r = read_input(std::string("SPGR P 1\n") + c.header + "\nops  1    x,y,z\n          1\n");
    EXPECT_EQ(r.status, 1) << c.header;
    EXPECT_NE(r.console.find(" => Input beyond a limit of the program: "), std::string::npos) << r.console;
    EXPECT_NE(r.console.find(c.limit), std::string::npos) << c.header << "\n" << r.console;
  }
}

TEST(QuellinInput, DamagedBlockLinesStopWithTheLineRead) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string head = "SPGR P 1\nLITTLE_GROUP 1 1 -2\n";
  for (const Case& c :
       {Case{"SPGR P 1\nLITTLE_GROUP one 1 1\n", " => Error reading LITTLE_GROUP one 1 1"},
        {head + "ops  1    x,y,z\n          1 0 0 1\n          0 0 0\n", " => Error reading           0 0 0"},
        {head + "ops  1    x,y,z\n          1 0 zero 1\n", " => Error reading           1 0 zero 1"},
        {head + "ops  1    x,y,q\n", " => Error reading ops  1    x,y,q"},
        {head + "ops  1    x,y,z\n          1 0 0 1\n", " => Error reading LITTLE_GROUP 1 1 -2"}}) {
    const Reading r = read_input(c.text);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_TRUE(has_line(r.console, c.message)) << c.text << "\n" << r.console;
  }
}

TEST(QuellinInput, AnOrbitThatSplitsGivesOneSitePerSubOrbit) {
  const Reading r = read_input(p21c_general_k("ATOM Mn123 Mn 0.1 0.2 0.3\nATOM Fe Fe 0.15 0.25 0.35\n"));
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(quellin::n_sites, 8);  // the orbits of 4 split into 4 sub-orbits of G_k = {1}
  EXPECT_EQ(quellin::site_atom_name(1, 1), "Mn123_1");
  EXPECT_EQ(quellin::site_atom_name(1, 2), "Mn122_1");
  EXPECT_EQ(quellin::site_atom_name(1, 5), "Fe1_1");
  EXPECT_EQ(quellin::site_atom_name(1, 6), "Fe2_1");
  EXPECT_EQ(quellin::site_atom_name(1, 8), "Fe4_1");
  EXPECT_EQ(lines_starting(r.listing, "   -> The atom site: "),
            (std::vector<std::string>{"   -> The atom site: Mn123 is split in  4 orbits",
                                      "   -> The atom site: Fe    is split in  4 orbits"}));
  EXPECT_TRUE(has_line(r.listing, "   -> The total number of sites has been increased consequently"));
  EXPECT_TRUE(has_line(r.listing, " => No. of sites:    8"));
  // The second sub-orbit starts at the second position of the orbit.
  const quellin::Vec3f second = quellin::site_atom_pos(1, 2);
  EXPECT_NEAR(second[0], 0.9f, 1e-5);
  EXPECT_NEAR(second[1], 0.7f, 1e-5);
  EXPECT_NEAR(second[2], 0.2f, 1e-5);
}

TEST(QuellinInput, TheSitesKeepTheirImagesUnlessTheyAreAskedInTheCell) {
  Reading r = read_input(p21c_gamma("ATOM Fe1 Fe 0.1 0.2 0.3\n"));
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(quellin::site_n_atoms(1), 4);
  EXPECT_EQ(quellin::site_atom_op(3, 1), "(-x,-y,-z)");
  EXPECT_EQ(quellin::site_atom_xyz(2, 1), "-x,y+1/2,-z+1/2");
  EXPECT_TRUE(has_line(r.listing, " -> Fe1_3   :  -0.1000 -0.2000 -0.3000  : (-x,-y,-z)"));
  EXPECT_TRUE(has_line(r.listing, " => Warning no BASIR keyword given ... default calculation for polar vectors"));
  EXPECT_TRUE(has_line(r.listing, " => Calculation for polar vectors"));

  r = read_input(p21c_gamma("BASIR CEL\nATOM Fe1 Fe 1.1 0.2 0.3\n"));
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(quellin::site_n_atoms(1), 4);
  for (int j = 1; j <= 4; ++j)
    for (float c : quellin::site_atom_pos(j, 1)) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LT(c, 1.0f);
    }
  EXPECT_NEAR(quellin::site_atom_pos(1, 1)[0], 0.1f, 1e-5);
  EXPECT_EQ(quellin::site_atom_op(3, 1), "(-x,-y,-z) + (1,1,1)");
  EXPECT_EQ(quellin::site_atom_xyz(3, 1), "-x+1,-y+1,-z+1");
  EXPECT_EQ(quellin::site_atom_op(2, 1), "(-x,y+1/2,-z+1/2) + (1,0,0)");
  EXPECT_TRUE(has_line(r.listing, " -> Fe1_3   :   0.9000  0.8000  0.7000  : (-x,-y,-z) + (1,1,1)"));
  EXPECT_FALSE(has_line(r.listing, " => Warning no BASIR keyword given ... default calculation for polar vectors"));

  // A site on the inversion centre has two atoms.
  r = read_input(p21c_gamma("ATOM Fe2 Fe 0 0 0\n"));
  EXPECT_EQ(quellin::site_n_atoms(1), 2);
}

// A value that runs past column 120 is read whole, not cut there.
TEST(QuellinInput, AnAtomLineIsReadWholePastColumn120) {
  const std::string line = "ATOM Fe1 Fe 0.1 0.2" + std::string(98, ' ') + "0.3456";
  ASSERT_GT(line.size(), 120u);
  const Reading r = read_input(p21c_gamma(line + "\n"));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(quellin::site_atom_pos(1, 1)[2], 0.3456f);
}

TEST(QuellinInput, SublatticePositionsMustBeImagesOfTheFirst) {
  const std::string images = "SUBL Fe 4\n    0.1 0.2 0.3\n    0.9 0.7 0.2\n    -0.1 -0.2 -0.3\n    0.1 0.3 0.8\n";
  Reading r = read_input(p21c_gamma(images));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(quellin::atoms_ok);
  ASSERT_EQ(quellin::site_n_atoms(1), 4);
  EXPECT_EQ(quellin::site_atom_name(4, 1), "Fe_4");
  EXPECT_EQ(quellin::site_atom_op(2, 1), "(-x,y+1/2,-z+1/2) + (1,0,0)");
  EXPECT_EQ(quellin::site_atom_xyz(2, 1), "-x+1,y+1/2,-z+1/2");
  EXPECT_EQ(quellin::site_atom_op(3, 1), "(-x,-y,-z) + (0,0,0)");
  EXPECT_EQ(r.console.find("error"), std::string::npos);

  r = read_input(p21c_gamma("SUBL Fe 3\n    0.1 0.2 0.3\n    0.5 0.5 0.5\n    -0.1 -0.2 -0.3\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has_line(r.listing, " Fatal error: analysis for site   1"));
  EXPECT_TRUE(has_line(r.listing, " => The atom at (  0.5000  0.5000  0.5000) does not belong to the same "
                                  "sublattice as that of (  0.1000  0.2000  0.3000)"));
  EXPECT_TRUE(has_line(r.console, " => The program has finished with errors!"));

  // A position line that cannot be read keeps the site but accepts no atoms.
  r = read_input(p21c_gamma("SUBL Fe 2\n    0.1 0.2 0.3\n    0.5 x 0.5\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.listing, "  ERROR! -> exception occurred when reading sublattice positions "));
  EXPECT_FALSE(quellin::atoms_ok);
  EXPECT_EQ(quellin::site_n_atoms(1), 2);

  r = read_input(p21c_gamma("SUBL Fe 49\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("49 positions: 48"), std::string::npos) << r.console;
}

TEST(QuellinInput, BoundsOfSitesAndSplitSites) {
  std::string atoms;
  for (int i = 0; i < 251; ++i) atoms += "ATOM A" + std::to_string(i % 10) + " A 0 0 0\n";
  Reading r = read_input(p21c_gamma(atoms));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(quellin::too_many_sites);
  EXPECT_FALSE(quellin::atoms_ok);
  EXPECT_TRUE(has_line(r.listing, " => Too many sites! Diminish the input number of atoms!"));
  EXPECT_TRUE(has_line(r.listing, " => The number of sites is limited to:   250"));

  std::string splits;
  for (int i = 0; i < 11; ++i) splits += "ATOM B" + std::to_string(i) + " B 0.1 0.2 0.3\n";
  r = read_input(p21c_general_k(splits));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("10 split sites"), std::string::npos) << r.console;
}

TEST(QuellinInput, LinesOutOfOrderArePassedOverWithAWarning) {
  const Reading r = read_input("SPGR P 1\nATOM Fe Fe 0 0 0\nLITTLE_GROUP 1 1 1\nops  1    x,y,z\n          1\n"
                               "KVEC 0 0 0 GM\nKVEC 0.5 0 0\nLITTLE_GROUP 1 1 1\n");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(has_line(r.listing, " => Warning! an ATOM line before the KVEC line (line 2) is not used"));
  EXPECT_TRUE(has_line(r.listing, " => Warning! a second KVEC line (line 7) is not used"));
  EXPECT_TRUE(
      has_line(r.listing, " => Warning! a block of operators and irreps after the KVEC line (line 8) is not used"));
  EXPECT_EQ(quellin::kvec[0], 0.0f);
  EXPECT_FALSE(quellin::atoms_ok);
}

TEST(QuellinInput, DamagedInputsEndWithAStopOrTheirResults) {
  const std::vector<std::string> goods = {fixture("p21c_gamma.smb"), fixture("p41_gamma.qzf"),
                                          p21c_general_k("ATOM Mn Mn 0.1 0.2 0.3\nSUBL Fe 2\n    0 0 0\n    0 0.5 0.5\n")};
  std::mt19937 random(77);
  for (int round = 0; round < 150; ++round) {
    const std::string& good = goods[static_cast<std::size_t>(round) % goods.size()];
    const std::string damaged = tool_tests::damaged_copy(good, 1 + round % 4, random);
    Reading r;
    ASSERT_NO_THROW(r = read_input(damaged)) << damaged;
    EXPECT_TRUE(r.status == 0 || r.status == 1) << damaged;
  }
  // A line beyond the width of the line buffer.
  const Reading r = read_input("TITLE " + std::string(2600, 'x') + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("2530"), std::string::npos) << r.console;
}

}  // namespace
