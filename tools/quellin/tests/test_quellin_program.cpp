// The program quellin run as users run it: the input file a code names, the
// outputs named after it, the ends of a run with their exit status, and the
// head of the block file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "quellin.h"
#include "quellin_testing.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using quellin_testing::fixture;
using quellin_testing::run_quellin;
using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::Scratch_Directory;

// An input that reads to its end without sites, with its title.
std::string input_titled(const std::string& title) {
  // The fixture opens with its title line, so the replacement runs from position 0 to the first
  // newline and keeps that newline.
  std::string text = fixture("p21c_gamma.smb");
  text.replace(0, text.find('\n'), "TITLE " + title);
  // Cutting at the first BASIR drops that line and what follows it, so the text keeps its KVEC
  // line but reaches the program without atoms. A title that itself held the word BASIR would move
  // the cut into the first line.
  return text.substr(0, text.find("BASIR"));
}

// The blank at the end belongs to the expected text, here and in the next constant.
const std::string no_kvec = " => Calculation of IRreps omitted ... no KVEC keyword given! ";
const std::string no_atoms = " => Calculation of basis functions omitted ... no ATOM keywords given! ";
// The test of the file names compares this list with the whole block file, so for an input without
// atoms it is the complete content, not just a beginning. The last entry is a line of two blanks.
const std::vector<std::string> block_file_head = {
    "   -------------------------------",
    "   Output of Quellin for Pradex",
    "   -------------------------------",
    "   The group of lines starting with the symbol of space groups and ",
    "   finishing with the last keyword BASI, may be pasted into the PCR file",
    "  "};

// A listing or block file that cannot be written whole (behind a link to a
// full device) is named on the console, and the run has no normal end.
TEST(QuellinProgram, AnOutputNotWrittenWholeIsSaidAndFails) {
  // On Linux, /dev/full can be opened for writing, but writes to it fail for lack of space. A
  // system without it has no such simple way to provoke the error, so the test is skipped there,
  // not failed.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // One output at a time is made to fail, so the message has to name the file concerned while the
  // other one can be written normally.
  for (const char* full : {"abc.qln", "abc.px"}) {
    SCOPED_TRACE(full);
    Scratch_Directory dir("quellin_full");
    tool_tests::write_file(dir / "abc.smb", fixture("pm1_k_half_zero_zero.smb"));
    // The link has to stand before the run and bear the very name the program gives its output.
    // Opening that name then leads to the full device, and the failure comes when the text is
    // written.
    fs::create_symlink("/dev/full", dir / full);
    const auto run = run_quellin(dir, {"abc"});
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_TRUE(has_line(run.output, " => Error writing file: " + std::string(full) +
                                         " (the disk is full or cannot be written): the file is incomplete"))
        << run.output;
    // The closing message must be absent as well as the status nonzero, since a user at the
    // console would otherwise read the run as a good one.
    EXPECT_EQ(run.output.find("Normal End"), std::string::npos) << run.output;
  }
}

// The title written into each candidate file is the file's own name. The title echoed in the
// listing therefore tells which of several files was opened, something the names of the outputs
// alone could not show.
TEST(QuellinProgram, TheCodeNamesTheInputAndTheOutputs) {
  struct Case {
    std::vector<std::string> files;  // written in the directory, each titled by its name
    std::string argument;
    std::string title_read;
    std::string outputs;  // stem of the listing and the block file
  };
  // A bare code takes the qzf file before the smb file, while a code with its extension takes just
  // that file. Text from an exclamation mark on is no part of the code. The dot in the directory
  // run.2 is not taken for the start of an extension, but in the file name the stem ends at the
  // first dot: x.y.txt gives x.qln and x.px.
  for (const Case& c : std::vector<Case>{{{"abc.qzf", "abc.smb"}, "abc", "abc.qzf", "abc"},
                                         {{"abc.smb"}, "abc", "abc.smb", "abc"},
                                         {{"abc.qzf", "abc.smb"}, "abc.smb", "abc.smb", "abc"},
                                         {{"abc.smb"}, "abc!a comment", "abc.smb", "abc"},
                                         {{"run.2/abc.smb"}, "run.2/abc.smb", "run.2/abc.smb", "run.2/abc"},
                                         {{"run.2/abc.smb"}, "run.2/abc", "run.2/abc.smb", "run.2/abc"},
                                         {{"x.y.txt"}, "x.y.txt", "x.y.txt", "x"}}) {
    Scratch_Directory dir("quellin_names");
    for (const std::string& f : c.files) {
      // Needed for the names with a directory in them. For a plain name the parent is the scratch
      // directory itself, which already exists, and the call then changes nothing.
      fs::create_directories((dir / f).parent_path());
      tool_tests::write_file(dir / f, input_titled(f));
    }
    const auto run = run_quellin(dir, {c.argument});
    EXPECT_EQ(run.status, 0) << c.argument << "\n" << run.output;
    EXPECT_TRUE(has_line(run.output, no_atoms)) << run.output;
    EXPECT_TRUE(has_line(run.output, " => Normal End ... Results in file: " + c.outputs + ".qln")) << run.output;
    const std::string listing = file_text(dir / (c.outputs + ".qln"));
    EXPECT_TRUE(has_line(listing, " => Title: " + c.title_read)) << c.argument;
    EXPECT_TRUE(has_line(listing, no_atoms));
    // Compared as a whole list of lines: without atoms, nothing may follow the head in the block
    // file.
    EXPECT_EQ(tool_tests::lines_of(file_text(dir / (c.outputs + ".px"))), block_file_head) << c.argument;
  }
  // From another directory: the outputs stand beside the input.
  Scratch_Directory dir("quellin_up");
  fs::create_directories(dir / "work");
  fs::create_directories(dir / "run.2");
  tool_tests::write_file(dir / "run.2/abc.smb", input_titled("up"));
  // The program is started in work while the input lies in its sibling run.2. The outputs must
  // follow the path of the argument, not the working directory.
  const auto run = tool_tests::run_program(QUELLIN_EXECUTABLE, {"../run.2/abc.smb"}, "", dir / "work");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(dir / "run.2/abc.qln"));
  EXPECT_TRUE(fs::exists(dir / "run.2/abc.px"));
}

// Inputs that cannot go far stop before the listing and the block file are
// created, with their message on the console.
TEST(QuellinProgram, AnInputThatCannotBeAnalysedStopsBeforeAnyFileIsWritten) {
  // An empty input means that no abc.smb is written at all, which is the case of the missing file.
  // The two strings are a message and the line that must come directly after it.
  struct Case {
    std::string input;  // of abc.smb; none when empty
    std::vector<std::string> lines;
  };
  for (const Case& c : std::vector<Case>{
           {"", {"  => Error opening the input file of code: abc", "    the input file abc.smb does not exist"}},
           {"SPGR P 1\nATOM Fe Fe 0 0 0\n", {no_kvec, "    (input file abc.smb)"}},
           {"TITLE t\nKVEC 0 0 0\nSPGR P 1\n",
            {" => No information on space group is given, please provide SPGR/GEN before KVEC !",
             "    (input file abc.smb)"}}}) {
    Scratch_Directory dir("quellin_missing");
    if (!c.input.empty()) tool_tests::write_file(dir / "abc.smb", c.input);
    const auto run = run_quellin(dir, {"abc"});
    EXPECT_EQ(run.status, 1) << c.input;
    const std::vector<std::string> lines = tool_tests::lines_of(run.output);
    // The message is searched for anywhere in the output, since the banner comes before it, but
    // the second line is tied to its position right after the first. Both iterators are checked
    // against the end before they are used, as reading past the last line would be undefined.
    const auto first = std::find(lines.begin(), lines.end(), c.lines[0]);
    ASSERT_NE(first, lines.end()) << run.output;
    ASSERT_NE(first + 1, lines.end());
    EXPECT_EQ(*(first + 1), c.lines[1]);
    // This is what sets these cases apart from later failures: not even an empty or partial output
    // may be left beside the input.
    EXPECT_FALSE(fs::exists(dir / "abc.qln")) << c.input;
    EXPECT_FALSE(fs::exists(dir / "abc.px")) << c.input;
  }
}

// The answers are the text given to the program on its standard input. With no argument the code
// is read from there, so "abc" and a newline starts a normal run, while an empty text ends the
// input at the prompt and gives status 1.
TEST(QuellinProgram, TheEndsOfARunAndTheirStatus) {
  struct Case {
    std::string input;  // of abc.smb
    std::vector<std::string> args;
    std::string answers;
    int status;
    std::string line;  // on the console
  };
  // Missing atoms still make a normal end with status 0, whereas a missing KVEC is an error. The
  // limit on the components of k goes by size and includes 100 itself: -100 is refused just as
  // 1e30 is, and that case is recognised by the place in the input that the console reports.
  for (const Case& c : std::vector<Case>{
           {"SPGR P 1\n", {"abc"}, "", 1, no_kvec},
           {input_titled("t"), {}, "abc\n", 0, no_atoms},
           {input_titled("t"), {}, "", 1, " => No code of the input file given: the program stops"},
           {"SPGR P 1\nLITTLE_GROUP 1 1 1\nops 1     x,y,z\nbad\nKVEC 0 0 0\n", {"abc"}, "", 1,
            " => Error reading bad"},
           {"SPGR X 9\nKVEC 0 0 0\n", {"abc"}, "", 1, " => Please provide the generators in a XX.in file"},
           {"SPGR P n m a\nKVEC 1e30 0 0\n", {"abc"}, "", 1,
            " => A component of the propagation vector is 100 or more in size"},
           {"SPGR P n m a\nKVEC 0.5 -100 0\n", {"abc"}, "", 1, "    (line 2 of the input file abc.smb)"}}) {
    Scratch_Directory dir("quellin_ends");
    tool_tests::write_file(dir / "abc.smb", c.input);
    const auto run = run_quellin(dir, c.args, c.answers);
    EXPECT_EQ(run.status, c.status) << c.line << "\n" << run.output;
    EXPECT_TRUE(has_line(run.output, c.line)) << run.output;
  }
}

// The identity gives 3 x 4 = 12. The inversion leaves the three axial components unchanged and
// brings each site back to itself but for a lattice translation: (0,0,1/2) goes to (0,0,-1/2), a
// shift of (0,0,-1), for which k.T = -1/2 and the phase factor is -1. The other three sites get
// the same factor, hence -12.
TEST(QuellinProgram, CharactersOfAnySizeAreListed) {
  // Mn on 4b of P n m a with k = (1/2,0,1/2): the magnetic representation has
  // the characters 12 and -12 (three components on four sites).
  Scratch_Directory dir("quellin_characters");
  tool_tests::write_file(dir / "abc.smb", "TITLE Pnma\nSPGR P n m a\nKVEC 0.5 0 0.5\nBASIR AXI\nATOM Mn Mn 0 0 0.5\n");
  const auto run = run_quellin(dir, {"abc"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> lines = tool_tests::lines_of(file_text(dir / "abc.qln"));
  // The characters stand on the line directly below this heading, so the test needs both lines to
  // exist before it looks at the second.
  const auto gamma = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("  GAMMA "); });
  ASSERT_NE(gamma, lines.end());
  ASSERT_NE(gamma + 1, lines.end());
  // The blank before each number is part of what is looked for: a value of five characters such as
  // -12.0 must not run into its neighbour.
  EXPECT_NE((gamma + 1)->find(" 12.0 0.0"), std::string::npos) << *(gamma + 1);
  EXPECT_NE((gamma + 1)->find(" -12.0 0.0"), std::string::npos) << *(gamma + 1);
  // Fortran-style output fills a numeric field that is too narrow with asterisks, so two of them
  // together anywhere in the listing would mean a lost number.
  for (const std::string& line : lines) EXPECT_EQ(line.find("**"), std::string::npos) << line;
}

// The console and the listing name one version of the program.
TEST(QuellinProgram, TheConsoleBanner) {
  Scratch_Directory dir("quellin_banner");
  tool_tests::write_file(dir / "abc.smb", input_titled("t"));
  // The code is given as an answer and not as an argument, because the prompt that closes the
  // expected lines belongs to the dialogue for a missing argument.
  const auto run = run_quellin(dir, {}, "abc\n");
  const std::vector<std::string> lines = tool_tests::lines_of(run.output);
  // This has to stop the test when it fails: the comparison below takes the first nine lines by
  // iterator and would run past the end of a shorter output.
  ASSERT_GE(lines.size(), 9u);
  const std::string plus = "   +++++++++++++++++++++++++++++++++++++++++++++++++++";
  const std::string version = "   +++ PROGRAM:Quellin (Version 4.10, November 2012)+++";
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9),
            (std::vector<std::string>{"", "", "", plus, version, plus, "", "  ",
                                      " => Code of the Input file (XX for XX.opr or XX.smb): "}));
  EXPECT_TRUE(has_line(tool_tests::file_text(dir / "abc.qln"), version));
}

// The exponent in the moment line is 2k, component by component: k = (1/2,0,1/2) gives 1, 0, 1 and
// k = (-1/2,0,0) gives -1, 0, 0, with its sign kept.
TEST(QuellinProgram, EachSiteGetsTheGeneralInformationOnItsVector) {
  struct Case {
    std::string lines;  // after the space group
    std::string k_line;
    std::string moment_line;
    // With the whole group P 21/c the four Fe positions form one orbit and the two Co positions
    // another: 2 sites. For k = (0.1,0.2,0.3) just the identity keeps k, every position becomes an
    // orbit of its own, and there are 4 + 2 = 6.
    std::size_t sites;  // the orbits split under a smaller G_k
  };
  const std::string equal = "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ";
  for (const Case& c : std::vector<Case>{
           {"KVEC 0 0 0\nBASIR AXI\n",
            "       In the present case k = ( 0.00000, 0.00000, 0.00000) is equivalent to -k and all Sk(j) should be real",
            equal, 2},
           {"KVEC 0.5 0 0.5\nBASIR AXI\n",
            "       In the present case k = ( 0.50000, 0.00000, 0.50000) is equivalent to -k and all Sk(j) should be real",
            "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  "
            "m(L,j) = Sk(j)(-1)^{1 L1 + 0 L2 + 1 L3 }", 2},
           {"KVEC -0.5 0 0\nBASIR AXI\n",
            "       In the present case k = (-0.50000, 0.00000, 0.00000) is equivalent to -k and all Sk(j) should be real",
            "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  "
            "m(L,j) = Sk(j)(-1)^{-1 L1 + 0 L2 + 0 L3 }", 2},
           {"KVEC 0.1 0.2 0.3\nBASIR AXI\n",
            "       We consider only the propagation vector pair (k,-k) with k = ( 0.10000, 0.20000, 0.30000)", "", 6}}) {
    Scratch_Directory dir("quellin_general");
    tool_tests::write_file(dir / "abc.smb", "SPGR P 21/c\n" + c.lines + "ATOM Fe Fe 0.1 0.2 0.3\nATOM Co Co 0 0 0\n");
    const auto run = run_quellin(dir, {"abc"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string listing = file_text(dir / "abc.qln");
    const std::vector<std::string> heads = quellin_testing::lines_starting(
        listing, "                     General information relating the calculated basis functions with the ");
    ASSERT_EQ(heads.size(), c.sites) << c.k_line;  // one per site
    // The heading is longer than the prefix searched for, so its end is checked apart: "magnetic
    // structure" has 18 characters. Taking the first heading relies on the count of sites having
    // been asserted before.
    EXPECT_EQ(heads[0].substr(heads[0].size() - 18), "magnetic structure");
    EXPECT_TRUE(has_line(listing, c.k_line)) << c.k_line;
    // The last case leaves this text empty, as its k is not equivalent to -k and no such relation
    // is expected of it.
    if (!c.moment_line.empty()) {
      EXPECT_TRUE(has_line(listing, c.moment_line)) << c.moment_line;
    }
    // Co_1 and Co_2 share a site just when the orbit is not split; with 6 sites each of them
    // stands alone and this line would not appear.
    if (c.sites == 2) {
      EXPECT_TRUE(
          has_line(listing, "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: Co_1 Co_2 "))
          << c.k_line;
    }
  }
  // Without AXI the texts are those of displacements.
  Scratch_Directory dir("quellin_polar");
  tool_tests::write_file(dir / "abc.smb", "SPGR P 21/c\nKVEC 0 0 0\nATOM Fe Fe 0.1 0.2 0.3\n");
  ASSERT_EQ(run_quellin(dir, {"abc"}).status, 0);
  const std::string listing = file_text(dir / "abc.qln");
  EXPECT_TRUE(has_line(listing, "                                 d(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }"));
  EXPECT_TRUE(has_line(listing, "       The components of d(L,j), Sk(j) and BsV(n,j) are given with respect to a "
                                "frame with unit vectors along a,b,c"));
}

// The symbol of an SPGR line is read from its first character whatever the
// blanks before it (files written with one blank or with several read alike):
// the standard group is found and the block's symbol line begins with the
// lattice letter.
TEST(QuellinProgram, TheSpaceGroupSymbolIsReadWhateverTheBlanksBeforeIt) {
  // An empty list of generators, as for I 41/a m d, means that this one line is not compared; the
  // other checks still apply.
  struct Case {
    std::string symbol;
    std::string generators;
  };
  for (const Case& c : {Case{"C 2/c", "x+1/2,y+1/2,z; -x,y,-z+1/2; -x,-y,-z"},
                        Case{"P 21/c", "-x,y+1/2,-z+1/2; -x,-y,-z"},
                        Case{"I 41/a m d", ""}}) {
    std::vector<std::string> listings, blocks;
    // The single blank is the reference, and the runs with two and five blanks are compared with
    // it after the loop.
    for (const int blanks : {1, 2, 5}) {
      SCOPED_TRACE(c.symbol + " after " + std::to_string(blanks) + " blanks");
      Scratch_Directory dir("quellin_spgr_blanks");
      tool_tests::write_file(dir / "abc.smb", "TITLE blanks\nSPGR" + std::string(blanks, ' ') + c.symbol +
                                                  "\nKVEC 0 0 0 GM\nBASIR AXI\nATOM Fe Fe 0.1 0.2 0.3\n");
      const auto run = run_quellin(dir, {"abc"});
      // A failure here leaves the test at once. The indices 1 and 2 used after the loop rely on
      // this, since by then three listings and three blocks have been stored.
      ASSERT_EQ(run.status, 0) << run.output;
      listings.push_back(file_text(dir / "abc.qln"));
      blocks.push_back(file_text(dir / "abc.px"));
      const std::string& listing = listings.back();
      EXPECT_TRUE(has_line(listing, " => Symbol of the space group: " + c.symbol));
      EXPECT_TRUE(has_line(listing, " => The given space group " + c.symbol + " is standard, IT generators will be used "))
          << listing;
      if (!c.generators.empty()) {
        EXPECT_TRUE(has_line(listing, " => List of space group generators:  " + c.generators)) << listing;
      }
      // The expected line starts with the first letter of the symbol, so C 2/c gives "C -1". A
      // blank taken for the first character of the symbol would show up here.
      const std::string symbol_line =
          c.symbol.substr(0, 1) + " -1                           <--Space group symbol for hkl generation";
      EXPECT_TRUE(has_line(blocks.back(), symbol_line)) << blocks.back();
    }
    // The files are compared as whole texts. Each run has its own directory but the same code abc,
    // so the names of the files bring no difference into them.
    EXPECT_EQ(listings[1], listings[0]) << c.symbol;
    EXPECT_EQ(listings[2], listings[0]) << c.symbol;
    EXPECT_EQ(blocks[1], blocks[0]) << c.symbol;
    EXPECT_EQ(blocks[2], blocks[0]) << c.symbol;
  }
}

}  // namespace

namespace {

// Irreps given in the input that are no irreducible representation of G_k
// (a character of the inversion changed) are refused naming the irrep, the
// block and the sum of the squared moduli of the characters; the run ends
// in error and offers no block for the control file. The irreps as given,
// and those of a complex 1-dimensional irrep, run to the end.
TEST(QuellinProgram, IrrepsThatAreNoRepresentationAreRefused) {
  // The text to replace begins with the line of an operator, which fixes whose matrices are
  // changed; the lines below it are those of irreps 1 to 4 in turn. Both texts empty means the
  // fixture is used as it stands.
  struct Case {
    std::string name;
    std::string from, to;  // one line of the fixture replaced
    int status;
    std::string line;
  };
  const std::string block_head = " of the block at line 3 (LITTLE_GROUP  4  4  1 1 1 1) is no irreducible "
                                 "representation of its 4 operators: the sum of the squared moduli of its characters is ";
  // The sums follow from the four characters of an irrep. Irrep 2 is (1,1,-1,-1): with 1000 for
  // the inversion the sum is 3 + 1000000, printed as 0.10000E+07, and with 0 it is 3. In irrep 4
  // the last character becomes 2, so 1 + 1 + 1 + 4 = 7. A sum of 4 is not enough: (1,1,1,-1) fails
  // since D(2)D(3) = 1 while D(4) = -1, and (1,1,1,1) multiplies correctly but repeats irrep 1,
  // with which its product sums to 4.
  const std::vector<Case> cases = {
      {"as given", "", "", 0, " => Normal End ... Results in file: abc.qln"},
      {"a character of 1000", "ops  3    -x,-y,-z\n          1\n         -1\n",
       "ops  3    -x,-y,-z\n          1\n         1000\n", 1,
       " => The irrep 2" + block_head + "0.10000E+07, not 4; no basis functions are computed"},
      {"a character of 0", "ops  3    -x,-y,-z\n          1\n         -1\n",
       "ops  3    -x,-y,-z\n          1\n          0\n", 1,
       " => The irrep 2" + block_head + "3.0000, not 4; no basis functions are computed"},
      {"a character of 1 for -1", "ops  4    x,-y+1/2,z+1/2\n          1\n         -1\n         -1\n          1\n",
       "ops  4    x,-y+1/2,z+1/2\n          1\n         -1\n         -1\n          2\n", 1,
       " => The irrep 4" + block_head + "7.0000, not 4; no basis functions are computed"},
      // The right sum of squares, but no homomorphism: (1, 1, 1, -1).
      {"a character of 1 for the inversion", "ops  3    -x,-y,-z\n          1\n         -1\n",
       "ops  3    -x,-y,-z\n          1\n          1\n", 1,
       " => The irrep 2 of the block at line 3 (LITTLE_GROUP  4  4  1 1 1 1) is no representation of its 4 "
       "operators: the product of its matrices of operators 2 (-x,y+1/2,-z+1/2, line 9) and 3 (-x,-y,-z, line 14) "
       "is not its matrix of their product, operator 4 (x,-y+1/2,z+1/2, line 19); no basis functions are computed"},
      // A representation, but the trivial one again.
      {"irrep 2 the same as irrep 1",
       "ops  3    -x,-y,-z\n          1\n         -1\n          1\n         -1\nops  4    x,-y+1/2,z+1/2\n"
       "          1\n         -1\n",
       "ops  3    -x,-y,-z\n          1\n          1\n          1\n         -1\nops  4    x,-y+1/2,z+1/2\n"
       "          1\n          1\n",
       1,
       " => The irrep 2 of the block at line 3 (LITTLE_GROUP  4  4  1 1 1 1) is not orthogonal to the irrep 1: the "
       "sum over the 4 operators of the products of their characters is 4.0000, not 0; no basis functions are "
       "computed"},
      // A value whose sign stands in column 9, or that begins in column 8,
      // is no value read from column 10 on.
      {"-1 one column to the left", "ops  3    -x,-y,-z\n          1\n         -1\n",
       "ops  3    -x,-y,-z\n          1\n        -1\n", 1, "    (line 16 of the input file abc.smb)"},
      {"1000 three columns to the left", "ops  3    -x,-y,-z\n          1\n         -1\n",
       "ops  3    -x,-y,-z\n          1\n       1000\n", 1,
       " => The values of a matrix line stand from column 10 on; this one has a number in columns 1 to 9:"},
      {"-1 wholly in columns 8 and 9", "ops  3    -x,-y,-z\n          1\n         -1\n",
       "ops  3    -x,-y,-z\n          1\n       -1 1\n", 1, "    (line 16 of the input file abc.smb)"},
      {"a label in columns 1 to 9", "ops  3    -x,-y,-z\n          1\n         -1\n",
       "ops  3    -x,-y,-z\n          1\nIRREPR#2   -1\n", 0, " => Normal End ... Results in file: abc.qln"},
      {"a label of a letter and a digit in columns 1 to 9", "ops  3    -x,-y,-z\n          1\n         -1\n",
       "ops  3    -x,-y,-z\n          1\nE2         -1\n", 0, " => Normal End ... Results in file: abc.qln"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = fixture("p21c_gamma.smb");
    if (!c.from.empty()) {
      const std::size_t at = text.find(c.from);
      // Without this check a fixture whose layout had changed would make the replacement throw an
      // exception instead of giving a clear failure of the named case.
      ASSERT_NE(at, std::string::npos);
      text.replace(at, c.from.size(), c.to);
    }
    Scratch_Directory dir("quellin_no_irrep");
    tool_tests::write_file(dir / "abc.smb", text);
    const auto run = run_quellin(dir, {"abc"});
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_TRUE(has_line(run.output, c.line)) << run.output;
    // One comparison serves both outcomes: the block file must be there after a normal end and
    // must be absent after a refusal.
    EXPECT_EQ(fs::exists(dir / "abc.px"), c.status == 0);
    // A refused case has no block file to read, so the search for overfull fields is left to the
    // accepted ones.
    if (c.status != 0) continue;
    for (const std::string& line : tool_tests::lines_of(file_text(dir / "abc.px"))) {
      EXPECT_EQ(line.find("**"), std::string::npos) << line;
    }
  }
}

}  // namespace
