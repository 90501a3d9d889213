// Every number of quellin's keyword lines read whole by the one rule of the
// suite's keyword readers (fractions where a field takes them, a value too
// many refused naming the line), and the irreps quellin constructs written
// back as a LITTLE_GROUP block and accepted by its own check: one phase
// convention in the irreps it makes and the ones it checks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "quellin.h"
#include "quellin_testing.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"
#include "tool_tests.h"

namespace {

namespace fio = tlvr::fortran_io;
using quellin_testing::read_input;
using quellin_testing::Reading;
using quellin_testing::run_quellin;
using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

// The listing line of the propagation vector read.
std::string k_line(const Reading& r) {
  for (const std::string& line : tool_tests::lines_of(r.listing))
    if (line.rfind(" => Propagation vector: ", 0) == 0) return line;
  return {};
}

TEST(QuellinNumbers, KvecReadsNumbersAndFractionsWholeAndRefusesAValueTooMany) {
  struct Case {
    std::string kvec;
    std::string k;       // the listing line of the vector, "" for a refused line
    std::string reason;  // the console line of a refusal
  };
  const std::string takes = " => The line takes three numbers or fractions (the propagation vector) and, when given, a label: ";
  for (const Case& c : std::vector<Case>{
           {"KVEC 1/2 0 0 X", " => Propagation vector:   0.5000  0.0000  0.0000", ""},
           {"KVEC 0.5 0 0 X", " => Propagation vector:   0.5000  0.0000  0.0000", ""},
           {"KVEC 5e-1 0 0 X", " => Propagation vector:   0.5000  0.0000  0.0000", ""},
           {"KVEC 1/3 1/3 0 K", " => Propagation vector:   0.3333  0.3333  0.0000", ""},
           {"KVEC -1/4 0 1/2", " => Propagation vector:  -0.2500  0.0000  0.5000", ""},
           {"KVEC 1 0 0", " => Propagation vector:   1.0000  0.0000  0.0000", ""},
           {"KVEC 0.5 0 0 0.5 X", "", takes + "it holds a value too many, '0.5'"},
           {"KVEC 0.5 0 0 X Y", "", takes + "it holds a value too many, 'Y'"},
           {"KVEC 1/2 0 0 1/2", "", takes + "it holds a value too many, '1/2'"},
           {"KVEC 1//2 0 0 X", "", takes + "'1//2' is not a number or a fraction (the first component)"},
           {"KVEC 1/0 0 0", "", takes + "'1/0' is not a number or a fraction (the first component)"},
           {"KVEC 0.5 0", "", takes + "the line ends before the third component"},
           {"KVEC 0.5x 0 0", "", takes + "'0.5x' is not a number or a fraction (the first component)"}}) {
    SCOPED_TRACE(c.kvec);
    const Reading r = read_input("SPGR P -1\n" + c.kvec + "\n");
    if (c.k.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(has_line(r.console, c.reason)) << r.console;
      EXPECT_TRUE(has_line(r.console, " => Error reading " + c.kvec)) << r.console;
      EXPECT_TRUE(has_line(r.console, "    (line 2 of the input file )")) << r.console;
    } else {
      EXPECT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(k_line(r), c.k) << r.listing;
    }
  }
}

// The page's example with its vector written as a fraction gives the very
// listing of the decimal one; with a value too many it is refused.
TEST(QuellinNumbers, ThePagesExampleWithItsVectorAsAFraction) {
  Scratch_Directory dir("quellin_kvec_fraction");
  const std::string page = quellin_testing::fixture("pm1_k_half_zero_zero.smb");
  const auto with_kvec = [&page](const std::string& kvec) {
    std::string text = page;
    text.replace(text.find("KVEC 0.5 0 0 X"), 14, kvec);
    return text;
  };
  write_file(dir / "decimal.smb", page);
  write_file(dir / "fraction.smb", with_kvec("KVEC 1/2 0 0 X"));
  write_file(dir / "too_many.smb", with_kvec("KVEC 0.5 0 0 0.5 X"));
  ASSERT_EQ(run_quellin(dir, {"decimal"}, "\n").status, 0);
  ASSERT_EQ(run_quellin(dir, {"fraction"}, "\n").status, 0);
  const auto strip_dates = [](const std::string& text) {
    std::string out;
    for (const std::string& line : tool_tests::lines_of(text))
      if (line.find("Date") == std::string::npos && line.find("CPU") == std::string::npos &&
          line.find("fraction") == std::string::npos && line.find("decimal") == std::string::npos)
        out += line + "\n";
    return out;
  };
  EXPECT_EQ(strip_dates(file_text(dir / "fraction.qln")), strip_dates(file_text(dir / "decimal.qln")));
  EXPECT_EQ(file_text(dir / "fraction.px"), file_text(dir / "decimal.px"));
  const auto refused = run_quellin(dir, {"too_many"}, "\n");
  EXPECT_NE(refused.status, 0);
  EXPECT_TRUE(has_line(refused.output, " => Error reading KVEC 0.5 0 0 0.5 X")) << refused.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "too_many.px"));
  // Refused after a good run of the same code: no block file of the good
  // run stays to be pasted into a control file.
  ASSERT_TRUE(std::filesystem::exists(dir / "decimal.px"));
  write_file(dir / "decimal.smb", with_kvec("KVEC 1/2 0 0 1/2 X"));
  EXPECT_NE(run_quellin(dir, {"decimal"}, "\n").status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "decimal.px"));
  EXPECT_TRUE(has_line(file_text(dir / "decimal.qln"), " => Symbol of the space group: P -1"));
}

// The lines of a LITTLE_GROUP block, its ATOM, SUBL and header lines: every
// value read whole, a value too many or too few refused naming the line.
TEST(QuellinNumbers, BlockAtomAndSublLinesHoldExactlyTheirValues) {
  const std::string block = "SPGR P -1\nLITTLE_GROUP 2 2 1 1\nops  1   x,y,z\n          1\n          1\n"
                            "ops  2   -x,-y,-z\n          1\n          -1\n";
  struct Case {
    std::string input;
    bool refused;
    std::string reason;  // a console line
  };
  for (const Case& c : std::vector<Case>{
           {block + "KVEC 0 0 0\nATOM Fe Fe 0.1 0.2 0.3\n", false, ""},
           {block + "KVEC 0 0 0\nATOM Fe Fe 1/10 2e-1 0.3\n", false, ""},
           {block + "KVEC 0 0 0\nATOM Fe Fe 0.1 0.2\n", true,
            " => The line takes a label, a species and three coordinates (numbers or fractions): the line ends "
            "before the z coordinate"},
           {block + "KVEC 0 0 0\nATOM Fe Fe 0.1 0.2 0.3 0.4\n", true,
            " => The line takes a label, a species and three coordinates (numbers or fractions): it holds a value "
            "too many, '0.4'"},
           // A 1-dimensional matrix row with a value too many.
           {"SPGR P -1\nLITTLE_GROUP 2 1 1\nops  1   x,y,z\n          1\nops  2   -x,-y,-z\n         -1 5\nKVEC 0 0 0\n",
            true, " => The line takes the 1 elements of a 1 x 1 matrix from column 10 on: it holds 2 values, more than "
                  "the 1 it takes"},
           {"SPGR P -1\nLITTLE_GROUP 2 1 1\nops  1   x,y,z\n          1\nops  2   -x,-y,-z\n          x\nKVEC 0 0 0\n",
            true, " => The line takes the 1 elements of a 1 x 1 matrix from column 10 on: 'x' is not a number"},
           {"SPGR P -1\nLITTLE_GROUP 2 1 1 1\n", true,
            " => The line takes the number of operators, the number of irreps and the dimension of each irrep: it "
            "announces 1 irreps and holds 2 dimensions"},
           {"SPGR P -1\nLITTLE_GROUP 2.5 1 1\n", true, " => The number of operators '2.5' is not a whole number"},
           {"SPGR P -1\nLITTLE_GROUP 2e0 1 1\nops  1   x,y,z\n          1\nops  2   -x,-y,-z\n          1\nKVEC 0 0 0\n",
            false, ""},
           {"SPGR P -1\nKVEC 0.5 0 0\nSUBL Fe 2.5\n", true,
            " => The line takes a prefix and the number of its positions (a whole number, at least 1): '2.5' is not a "
            "whole number (the number of positions)"},
           {"SPGR P -1\nKVEC 0.5 0 0\nSUBL Fe 1 2\n", true,
            " => The line takes a prefix and the number of its positions (a whole number, at least 1): it holds a "
            "value too many, '2'"},
           {"SPGR P -1\nKVEC 0.5 0 0\nSUBL Fe 2\n    0.1 0.2 0.3\n    -1/10 -0.2 -3e-1\n", false, ""},
       }) {
    SCOPED_TRACE(c.input);
    const Reading r = read_input(c.input);
    EXPECT_EQ(r.status != 0, c.refused) << r.console;
    if (c.refused) {
      EXPECT_TRUE(has_line(r.console, c.reason)) << r.console;
    }
  }
}

// The operator of slot g in the x,y,z form without blanks.
std::string operator_text(int g) {
  return tlvr::string_utilities::pack_string(
      tlvr::crystallographic_symmetry::get_symsymbi(quellin::op_rot(g), quellin::op_trans(g)));
}

// The operators and irreps of G_k quellin constructed, as a LITTLE_GROUP
// block: a complex irrep (one with a phase that is not a whole turn) is
// written with a negative dimension and its phase lines.
std::string little_group_block() {
  using namespace quellin;
  std::vector<bool> complex_irrep(static_cast<std::size_t>(n_irreps) + 1, false);
  for (int nu = 1; nu <= n_irreps; ++nu)
    for (int g = 1; g <= n_ops; ++g)
      for (int a = 1; a <= irrep_dim(nu); ++a)
        for (int b = 1; b <= irrep_dim(nu); ++b) {
          const float phase = irrep_phase(a, b, nu, g);
          if (std::fabs(phase - std::round(phase)) > 1.0e-6f && std::fabs(irrep_module(a, b, nu, g)) > 1.0e-6f)
            complex_irrep[static_cast<std::size_t>(nu)] = true;
        }
  std::string block = "LITTLE_GROUP " + std::to_string(n_ops) + " " + std::to_string(n_irreps);
  for (int nu = 1; nu <= n_irreps; ++nu)
    block += " " + std::to_string(complex_irrep[static_cast<std::size_t>(nu)] ? -irrep_dim(nu) : irrep_dim(nu));
  block += "\n";
  for (int g = 1; g <= n_ops; ++g) {
    block += fio::fmt("(A,I2,2X,A)", "ops  ", g, operator_text(g)) + "\n";
    for (int nu = 1; nu <= n_irreps; ++nu) {
      std::string modules = "         ", phases = "         ";
      for (int a = 1; a <= irrep_dim(nu); ++a)
        for (int b = 1; b <= irrep_dim(nu); ++b) {
          modules += fio::fmt("(F11.7)", irrep_module(a, b, nu, g));
          phases += fio::fmt("(F11.7)", irrep_phase(a, b, nu, g));
        }
      block += modules + "\n";
      if (complex_irrep[static_cast<std::size_t>(nu)]) block += phases + "\n";
    }
  }
  return block;
}

// Every (group, k) the tests use, and the body-centred group whose irreps
// need the phase of a centring translation: quellin's own irreps written
// back as a LITTLE_GROUP block run through its check to a normal end.
TEST(QuellinNumbers, ItsOwnIrrepsWrittenBackAsABlockAreAccepted) {
  struct Pair {
    std::string group, kvec;
  };
  int written = 0;
  for (const Pair& p : std::vector<Pair>{{"P -1", "0.5 0 0 X"},
                                         {"P 1", "0.1 0.2 0.3 GP"},
                                         {"P 21/c", "0 0 0 GM"},
                                         {"P 21/c", "0.5 0 0.5 E"},
                                         {"P 21", "0 0.5 0"},
                                         {"P 2/m", "0 0 0"},
                                         {"P 3", "0 0 0"},
                                         {"P 41", "0 0 0 GM"},
                                         {"P 4/m m m", "0 0 0"},
                                         {"P m m 2", "0 0 0"},
                                         {"P n m a", "0.5 0 0.5"},
                                         {"P 63/m m c", "0 0 0.5 A"},
                                         {"P 63/m m c", "0.33333 0.33333 0 K"},
                                         {"I 41/a m d", "0.5 0.5 0.5"},
                                         {"I 41/a m d", "0 0 0"},
                                         {"F d -3 m", "1 0 0 X"}}) {
    SCOPED_TRACE(p.group + " k = " + p.kvec);
    const std::string tail = "KVEC " + p.kvec + "\nBASIR AXI\nATOM Fe Fe 0.1234 0.2345 0.3456\n";
    const Reading made = read_input("SPGR " + p.group + "\n" + tail);
    ASSERT_EQ(made.status, 0) << made.console;
    ASSERT_GT(quellin::n_ops, 0);
    bool fits = true;  // the block holds an operator in columns 10 to 29
    for (int g = 1; g <= quellin::n_ops; ++g) fits = fits && operator_text(g).size() <= 20;
    if (!fits) continue;
    const std::string block = little_group_block();
    Scratch_Directory dir("quellin_irreps_written_back");
    write_file(dir / "back.smb", "TITLE written back\nSPGR " + p.group + "\n" + block + tail);
    const auto run = run_quellin(dir, {"back"}, "\n");
    EXPECT_EQ(run.status, 0) << block << run.output;
    EXPECT_EQ(run.output.find("is no representation"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("is no irreducible representation"), std::string::npos) << run.output;
    ++written;
  }
  EXPECT_GE(written, 14);
}

}  // namespace
