// The space-group report and the Wyckoff listing, as texts compared byte for
// byte, and the fraction texts the report writes.
#include <gtest/gtest.h>

#include <sstream>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

using namespace tlvr::crystallographic_symmetry;
using tlvr::fortran_io::Unit_Redirect;

namespace {

// Builds space groups from symbols or generators, has the library write them to one redirected
// Fortran unit, and compares the captured text with the expected text. Whole-report checks go
// through a helper that splits the capture into lines, while the other report tests open their own
// redirect and search or compare the raw text. Line positions are counted from the start for the
// header and from the end for the Wyckoff block, so a line added to the report shifts the indices
// in several tests. The last test leaves the unit aside and checks the fraction texts directly.
constexpr int report_unit = 41;

// Uses EXPECT rather than ASSERT because an ASSERT cannot return from a function that yields a
// value; a group that fails to set up is therefore still written and its lines returned. Callers
// check the line count before they index far into the result.
std::vector<std::string> report_lines(const std::string& symbol, bool full) {
  Group_Symmetry_Type g;
  set_spacegroup(symbol, g);
  EXPECT_FALSE(symm_error) << symbol << symm_error_text;
  // The redirect has to exist before the write, since it is what collects the text sent to the
  // unit.
  Unit_Redirect out(report_unit);
  write_spacegroup(g, report_unit, full);
  std::vector<std::string> lines;
  std::istringstream in(out.output());
  // getline yields no extra entry for the final newline, so an empty last element in an expected
  // list stands for a blank line that was really written.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Needs s no longer than n: the difference is unsigned and would wrap to a huge count.
std::string padded(const std::string& s, std::size_t n) { return s + blanks(n - s.size()); }

// A line of the Wyckoff block: multiplicity and letter in columns 1 to 29,
// then texts from columns 30, 50 and 70, the last in 40 columns.
std::string wyckoff_line(const std::string& first_29, const std::string& a, const std::string& b = "",
                         const std::string& c = "") {
  // The widths add up to 29 + 20 + 20 + 40 = 109 columns, and missing texts still leave their
  // blanks, so trailing spaces count in the comparison.
  return padded(first_29, 29) + padded(a, 20) + padded(b, 20) + padded(c, 40);
}

// These 22 lines are common to the short and the full form. The title block fills indices 0 to 4,
// the symbols and counts 5 to 18, and the asymmetric unit 19 to 21; other tests rely on these
// positions. The multiplicity 4 is 2 reduced operators times 2 for the centre, with a primitive
// lattice.
const std::vector<std::string> header_of_p21c = {
    "",
    "",
    "        Information on Space Group: ",
    "        --------------------------- ",
    "",
    " =>  Number of Space group:  14",
    " => Hermann-Mauguin Symbol: P 21/c",
    " =>            Hall Symbol: -P 2ybc",
    " =>   Table Setting Choice: b1",
    " =>           Setting Type: IT (Generated from Hermann-Mauguin symbol)",
    " =>         Crystal System: Monoclinic",
    " =>             Laue Class: 2/m",
    " =>            Point Group: 2/m",
    " =>        Bravais Lattice: P",
    " =>         Lattice Symbol: mP",
    " => Reduced Number of S.O.:   2",
    " =>   General multiplicity:   4",
    " =>         Centrosymmetry: Centric (-1 at origin)",
    " => Generators (exc. -1&L):   1",
    " =>        Asymmetric unit:  0.000 <= x <=  1.000",
    "                             0.000 <= y <=  0.250",
    "                             0.000 <= z <=  1.000",
};

}  // namespace

TEST(SpaceGroupReport, ShortFormOfP21c) {
  std::vector<std::string> expected = header_of_p21c;
  // The short form puts two operators on a line and lists the reduced ones alone, here 2 of the 4.
  expected.insert(expected.end(),
                  {"", " => List of S.O. without inversion and lattice centring translations",
                   " => SYMM(  1): x,y,z                               => SYMM(  2): -x,y+1/2,-z+1/2", ""});
  EXPECT_EQ(report_lines("P 21/c", false), expected);
}

TEST(SpaceGroupReport, FullFormOfP21c) {
  const auto lines = report_lines("P 21/c", true);
  std::vector<std::string> expected = header_of_p21c;
  // Centring vectors are printed two to a line of 100 columns. With none to print, one line of 100
  // blanks is still expected.
  expected.insert(expected.end(), {" => Centring vectors:  0", blanks(100), "",
                                   " => List of all Symmetry Operators and Symmetry Symbols", ""});
  // Guards the iterator ranges and indices below. The four operators take one line each, from k to
  // k + 3, so the Wyckoff block starts at k + 4.
  ASSERT_GE(lines.size(), expected.size() + 4);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  const std::size_t k = expected.size();
  EXPECT_EQ(lines[k], " => SYMM(  1): x,y,z                             Symbol: 1");
  EXPECT_EQ(lines[k + 2], " => SYMM(  3): -x,-y,-z                          Symbol: -1 0,0,0");
  // The Wyckoff block, the last letter first, three texts of 40 columns a line.
  const std::vector<std::string> wyckoff = {
      "",
      " => Special Wyckoff Positions for P 21/c",
      " ",
      "    Multp     Site        Representative Coordinates (centring translations excluded)",
      wyckoff_line("      2       d", "1/2,0,1/2", "1/2,1/2,0"),
      " "};
  ASSERT_GE(lines.size(), k + 4 + wyckoff.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + k + 4, lines.begin() + k + 4 + wyckoff.size()), wyckoff);
  EXPECT_EQ(lines.back(), " ");
  // A line holding one blank follows each Wyckoff position, so the last position, letter a, is the
  // line before the final one.
  EXPECT_EQ(lines[lines.size() - 2], wyckoff_line("      2       a", "0,0,0", "0,1/2,1/2"));
}

TEST(SpaceGroupReport, FdMinus3mOriginChoice2) {
  const auto lines = report_lines("F d -3 m", true);
  // The 192 operators, one to a line, make up most of this length; the check keeps the ranges and
  // the indices counted from the end within bounds.
  ASSERT_GT(lines.size(), 240u);
  const std::vector<std::string> head = {
      " =>  Number of Space group: 227",
      " => Hermann-Mauguin Symbol: F d -3 m",
      " =>            Hall Symbol: -F 4vw 2vw 3",
      " =>   Table Setting Choice: 2",
      " =>           Setting Type: IT (Generated from Hermann-Mauguin symbol)",
      " =>         Crystal System: Cubic",
      " =>             Laue Class: m-3m",
      " =>            Point Group: m-3m",
      " =>        Bravais Lattice: F",
      " =>         Lattice Symbol: cF",
      " => Reduced Number of S.O.:  24",
      " =>   General multiplicity: 192",
      " =>         Centrosymmetry: Centric (-1 at origin)",
      " => Generators (exc. -1&L):   3",
      " =>        Asymmetric unit: -0.125 <= x <=  0.375",
      "                            -0.125 <= y <=  0.000",
      "                            -0.250 <= z <=  0.000",
      " => Centring vectors:  3",
      " => Latt( 1): (1/2,1/2,0)                          => Latt( 2): (1/2,0,1/2)                         ",
      " => Latt( 3): (0,1/2,1/2)" + blanks(75),
      "",
      " => List of all Symmetry Operators and Symmetry Symbols",
      "",
      " => SYMM(  1): x,y,z                             Symbol: 1",
  };
  // Skips the five title lines. The multiplicity 192 is 24 reduced operators times 2 for the
  // centre times 4 lattice points, that is, 3 centring vectors and the null one.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 5 + head.size()), head);
  // Counted from the end: the final blank line, position a, a blank line, then position b.
  // Position c has four texts and so takes two lines, b - 3 and b - 2, the second with its first
  // 29 columns empty.
  const std::size_t a = lines.size() - 2, b = lines.size() - 4;
  EXPECT_EQ(lines[a], wyckoff_line("      8       a", "1/8,1/8,1/8", "7/8,7/8,7/8"));
  EXPECT_EQ(lines[b], wyckoff_line("      8       b", "3/8,3/8,3/8", "5/8,5/8,5/8"));
  EXPECT_EQ(lines[b - 3], wyckoff_line("     16       c", "0,0,0", "0,1/4,1/4", "1/4,0,1/4"));
  EXPECT_EQ(lines[b - 2], wyckoff_line("", "1/4,1/4,0"));
  // A full line keeps its trailing blanks: 29 + 20 + 20 + 40 = 109.
  EXPECT_EQ(lines[b - 3].size(), 109u);
}

TEST(SpaceGroupReport, RMinus3mOnHexagonalAxes) {
  const auto lines = report_lines("R -3 m", true);
  ASSERT_GT(lines.size(), 30u);
  const std::vector<std::string> part = {
      " =>  Number of Space group: 166",
      " => Hermann-Mauguin Symbol: R -3 m",
      " =>            Hall Symbol: -R 3 2\"",
      " =>   Table Setting Choice: H",
      " =>           Setting Type: IT (Generated from Hermann-Mauguin symbol)",
      " =>         Crystal System: Trigonal",
      " =>             Laue Class: -3m1",
      " =>            Point Group: -3m",
      " =>        Bravais Lattice: R",
      " =>         Lattice Symbol: hR",
      " => Reduced Number of S.O.:   6",
      " =>   General multiplicity:  36",
      " =>         Centrosymmetry: Centric (-1 at origin)",
      " => Generators (exc. -1&L):   2",
      " =>        Asymmetric unit:  0.000 <= x <=  0.667",
      "                             0.000 <= y <=  0.667",
      "                             0.000 <= z <=  0.167",
      " => Centring vectors:  2",
      " => Latt( 1): (2/3,1/3,1/3)                        => Latt( 2): (1/3,2/3,2/3)                       ",
      blanks(100),
  };
  // Two centring vectors fill their line exactly, and a line of 100 blanks still follows. With
  // three vectors, as in F d -3 m, the third shares that last line with 75 blanks.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 5 + part.size()), part);
  // The short form has no centring block and lists the six reduced operators.
  const auto brief = report_lines("R -3 m", false);
  // 22 header lines, a blank and the list title, three lines of two operators, and a closing blank
  // line.
  EXPECT_EQ(brief.size(), 22u + 2u + 3u + 1u);
  EXPECT_EQ(brief[22], "");
  EXPECT_EQ(brief.back(), "");
}

TEST(SpaceGroupReport, CentreOffTheOriginAndOddOperatorCounts) {
  const auto lines = report_lines("P N N N:1", false);
  ASSERT_GT(lines.size(), 24u);
  EXPECT_EQ(lines[17], " =>         Centrosymmetry: Centric (-1 not at origin)  Gen(-1):-x+1/2,-y+1/2,-z+1/2");
  // The extra line comes right after the 22 header lines. The centre is half the translation of
  // the inversion: the point fixed by -x+1/2 is x = 1/4, and likewise for y and z.
  EXPECT_EQ(lines[22], " =>              Centre at: (1/4,1/4,1/4)");
  const auto p3 = report_lines("P 3", false);
  EXPECT_EQ(p3[p3.size() - 2], " => SYMM(  1): x,y,z                               => SYMM(  2): -y,x-y,z");
  // With an odd count the last operator stands alone and ends the report; after an even count, as
  // in P 21/c, an empty line follows.
  EXPECT_EQ(p3.back(), " => SYMM(  3): -x+y,-x,z");
}

// A lattice that no letter names prints its vectors in the short form too;
// the count printed is that of the vectors listed, in every lattice.
TEST(SpaceGroupReport, CentringCountIsThatOfTheVectorsListed) {
  struct Case {
    std::vector<std::string> generators;
    char letter;
    int vectors;  // centring vectors besides the null translation
  };
  // The counts follow from closing the generators. A shift of 1/3 also gives 2/3, hence 2 vectors.
  // The fourfold axis turns (1/2,0,0) into (0,1/2,0), and their sum (1/2,1/2,0) makes 3. For F,
  // the two shifts given add up to the third.
  const Case cases[] = {
      {{"x+1/3,y,z", "-x,-y,z"}, 'Z', 2},
      {{"-y,x,z", "x+1/2,y,z"}, 'Z', 3},
      {{"-x,-y,z", "x+1/2,y+1/2,z"}, 'C', 1},
      {{"-x,-y,z", "x+1/2,y+1/2,z+1/2"}, 'I', 1},
      {{"-x,-y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2"}, 'F', 3},
      {{"-x,-y,z"}, 'P', 0},
  };
  for (const Case& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(" ", g, c.generators, static_cast<int>(c.generators.size()), "GEN");
    ASSERT_FALSE(symm_error) << c.generators[0] << symm_error_text;
    // The modulo picks the second generator for the message, or the first where there is only one.
    ASSERT_EQ(g.Latt_Letter, c.letter) << c.generators[1 % c.generators.size()];
    // Num_Latt includes the null translation, which the report leaves out of its count.
    ASSERT_EQ(g.Num_Latt, c.vectors + 1);
    for (bool full : {false, true}) {
      Unit_Redirect out(report_unit);
      write_spacegroup(g, report_unit, full);
      const std::string text = out.output();
      // A lattice with a conventional letter has no centring block in the short form, so there is
      // nothing further to count.
      if (c.letter != 'Z' && !full) {
        EXPECT_EQ(text.find("Centring vectors"), std::string::npos) << text;
        continue;
      }
      const std::string label = c.letter == 'Z' ? " => Non-conventional Centring vectors:" : " => Centring vectors:";
      EXPECT_NE(text.find(label + tlvr::fortran_io::fmt("(I3)", c.vectors) + "\n"), std::string::npos) << text;
      int listed = 0;
      // Counts occurrences, not lines, because two vectors may share a line; searching from at + 1
      // moves past the match just found.
      for (std::size_t at = text.find(" => Latt("); at != std::string::npos; at = text.find(" => Latt(", at + 1))
        ++listed;
      EXPECT_EQ(listed, c.vectors) << text;
    }
  }
  // No Hall symbol has a letter for the lattice centred by (1/3,0,0).
  Group_Symmetry_Type g;
  const std::vector<std::string> gens = {"x+1/3,y,z", "-x,-y,z"};
  set_spacegroup(" ", g, gens, 2, "GEN");
  EXPECT_EQ(g.Hall_Symbol, "");
  Unit_Redirect out(report_unit);
  write_spacegroup(g, report_unit);
  const std::string text = out.output();
  EXPECT_NE(text.find(" => Latt( 1): (1/3,0,0)"), std::string::npos) << text;
  EXPECT_NE(text.find(" => Latt( 2): (2/3,0,0)"), std::string::npos) << text;
  // The newline in the searched text makes sure that nothing follows the letter.
  EXPECT_NE(text.find(" =>        Bravais Lattice: Z\n"), std::string::npos) << text;
}

TEST(SpaceGroupReport, LongTextsAreNotCut) {
  // Operator texts wider than their half line push the next column along.
  Group_Symmetry_Type g;
  set_spacegroup("P 1", g);
  // Overwrites the fields of a valid P 1 with a made-up second operator. The texts and counts no
  // longer describe a real group, which is enough to test the layout.
  g.Num_Reduced = 2;
  g.Multiplicity = 2;
  g.SymopSymb = {"x+1/2,y+1/2,z+1/2-x-y-z+1/3-1/4+2/3", "x,y,z"};
  g.SymOp.resize(2);
  Unit_Redirect out(report_unit);
  write_spacegroup(g, report_unit);
  EXPECT_NE(out.output().find(" => SYMM(  1): x+1/2,y+1/2,z+1/2-x-y-z+1/3-1/4+2/3 => SYMM(  2): x,y,z\n"),
            std::string::npos)
      << out.output();

  Wyckoff_Set_Type w;
  w.Num_Orbits = 1;
  w.Orbits[0].Orbit_Mult = 2;
  w.Orbits[0].Num_Points = 2;
  // This text is 25 characters long, more than its field of 20 columns, so the next text must
  // follow whole after a single blank.
  w.Orbits[0].Point_Texts[0] = "x+1/12,-x+y+1/12,2x-y+1/6";
  w.Orbits[0].Point_Texts[1] = "0,0,0";
  Unit_Redirect out2(report_unit);
  write_wyckoff(w, "P 1", report_unit);
  EXPECT_NE(out2.output().find("x+1/12,-x+y+1/12,2x-y+1/6 0,0,0"), std::string::npos) << out2.output();
}

TEST(SpaceGroupReport, WyckoffListingOrderAndEmptySets) {
  Wyckoff_Set_Type w;
  {
    // The inner scope ends this redirect before the same unit is redirected again below. A set
    // without orbits writes nothing, not even the title.
    Unit_Redirect out(report_unit);
    write_wyckoff(w, "P 1", report_unit);
    EXPECT_EQ(out.output(), "");
  }
  w.Num_Orbits = 2;
  // Letters follow from the place in the list, counted back from the end: of two orbits, index 0
  // is written as b and index 1 as a. The four texts of the first orbit also force a continuation
  // line.
  w.Orbits[0] = {4, "", 4, "", {"x,0,0", "-x,0,0", "0,x,0", "0,-x,0"}};
  w.Orbits[1] = {1, "", 1, "", {"0,0,0"}};
  Unit_Redirect out(report_unit);
  write_wyckoff(w, "P 4", report_unit, true);
  const std::string expected = std::string("\n => Special Wyckoff Positions for P 4\n \n") +
                               "    Multp     Site        Representative Coordinates (centring translations excluded)\n" +
                               wyckoff_line("      4       b", "x,0,0", "-x,0,0", "0,x,0") + "\n" +
                               wyckoff_line("", "0,-x,0") + "\n \n" + wyckoff_line("      1       a", "0,0,0") + "\n \n";
  EXPECT_EQ(out.output(), expected);
}

TEST(FractionTexts, VectorsOfFractions) {
  using tlvr::string_utilities::frac_trans_1dig;
  using tlvr::string_utilities::frac_trans_2dig;
  EXPECT_EQ(frac_trans_1dig({0.5f, 0.0f, 0.25f}), "(1/2,0,1/4)");
  EXPECT_EQ(frac_trans_1dig({2.0f / 3.0f, -1.0f / 3.0f, 1.0f}), "(2/3,-1/3,1)");
  // 1/12 needs a denominator of two digits, so the one-digit form falls back to the decimal 0.083,
  // while the two-digit form below writes the fraction.
  EXPECT_EQ(frac_trans_1dig({1.0f / 12.0f, 0.0f, 0.0f}), "(0.083,0,0)");
  EXPECT_EQ(frac_trans_2dig({1.0f / 12.0f, -0.5f, 0.0f}), "(1/12,-1/2,0)");
  // The last argument limits the length: (1/2,1/2,1/2) is cut to its first 6 characters, even in
  // the middle of a fraction.
  EXPECT_EQ(frac_trans_1dig({0.5f, 0.5f, 0.5f}, 6), "(1/2,1");
}
