// What a run says about a control file that cannot give a fit, as a new user
// meets it: a mistyped space group and a phase with fewer atom lines than
// its Nat stop the reading naming the file and the line; S_L and D_L refined
// while AsyLim leaves the asymmetry off are said before the first cycle;
// S_L and D_L refined from the same value make the normal matrix singular,
// and the message names both. The patterns are the guide's X-ray template
// calculated by the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

const fs::path examples = PX2K_EXAMPLES_DIR;

bool has_line(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The text with `from` replaced once by `to`.
std::string with(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The X-ray template (Cu Ka1 + Ka2, rutile) and its pattern, calculated by
// the engine, in a directory of its own under the code "r".
struct Template_Run {
  Program_Directory dir;
  std::string pcr = file_text(examples / "xray_bragg_brentano.pcr");
  Template_Run() {
    dir.write("xray_bragg_brentano_calc.pcr", file_text(examples / "xray_bragg_brentano_calc.pcr"));
    // Seed 7: counting noise under which S_L and D_L from the same value
    // give rows that vanish together at the first pivot (with some others
    // the vanishing diagonal of S_L is met a cycle or two later).
    const Program_Result made = dir.start(generator, {"xray_bragg_brentano_calc", "r.dat", "7"});
    EXPECT_EQ(made.status, 0) << made.output;
  }
  // The template with Thompson-Cox-Hastings peaks (Npr 7) whose S_L and D_L
  // start at the values given and are refined as parameters 12 and 13, with
  // the asymmetry limit given.
  std::string with_axial_divergence(const std::string& asylim, const std::string& s_l, const std::string& d_l) const {
    std::string t = with(pcr, "   0   5   1   0   0", "   0   7   1   0   0");
    t = with(t, "   0         0.000   0   5   0", "   0         0.000   0   7   0");
    t = with(t, "  0.0000    0.00    0.0000  0.0000", "  0.0000  " + asylim + "    0.0000  0.0000");
    t = with(t, "     11    !Number of refined parameters", "     13    !Number of refined parameters");
    t = with(t,
             "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
             "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
             "     0.00     0.00     0.00     0.00     0.00     0.00\n",
             "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
             "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  " +
                 s_l + "  " + d_l +
                 "\n"
                 "     0.00     0.00     0.00     0.00     0.00     0.00   121.00   131.00\n");
    return t;
  }
  Program_Result run(const std::string& text) const {
    dir.write("r.pcr", text);
    return dir.start(px2k, {"r"});
  }
  Lines listing() const { return lines_of(file_text(dir.run() / "r.out")); }
};

TEST(ConsoleRefinementMessages, SlAndDlFromTheSameValueAreNamedByTheSingularMatrix) {
  const Template_Run t;
  const Program_Result run = t.run(t.with_axial_divergence("  80.00", "0.02000", "0.02000"));
  EXPECT_NE(run.status, 0);
  const std::string named =
      " ==> The rows of these parameters depend on one another: no.:   12 ->SL_asym_ph1_pat1, no.:   13 ->DL_asym_ph1_pat1";
  EXPECT_TRUE(has_line(run.lines(), " =>  Singular matrix!!, fix some parameters!")) << run.output;
  EXPECT_TRUE(has_line(run.lines(), named)) << run.output;
  const Lines out = t.listing();
  EXPECT_TRUE(has_line(out, " ==> Singular matrix!!, fix some parameters!"));
  EXPECT_TRUE(has_line(out, named));
  // The new parameters of the stopped run are written whole.
  EXPECT_EQ(lines_with_stars(run.lines()), Lines{});
  EXPECT_EQ(lines_with_stars(out), Lines{});
}

TEST(ConsoleRefinementMessages, SlAndDlThatTheAsymmetryLimitLeavesOffAreSaidBeforeTheFirstCycle) {
  const Template_Run t;
  const Program_Result run = t.run(t.with_axial_divergence("   0.00", "0.02000", "0.01000"));
  EXPECT_NE(run.status, 0);
  const Lines screen = run.lines();
  for (const char* name : {"SL_asym_ph1_pat1", "DL_asym_ph1_pat1"}) {
    const std::string warning = std::string(" => Warning: ") + name +
                                " is refined but has no effect: the asymmetry is applied only at 2theta <= AsyLim"
                                "    0.00, below the pattern (from   20.00): fix it or raise AsyLim";
    EXPECT_TRUE(has_line(screen, warning)) << run.output;
    EXPECT_TRUE(has_line(t.listing(), warning)) << name;
    // Before the first cycle: ahead of the cycle's singular-matrix message.
    const auto said = std::find(screen.begin(), screen.end(), warning);
    const auto singular = std::find_if(screen.begin(), screen.end(), [](const std::string& l) {
      return l.find("Singular matrix!!, problem with SL_asym_ph1_pat1") != std::string::npos;
    });
    EXPECT_LT(said, singular) << run.output;
  }
  // With the asymmetry on for the pattern nothing is said.
  const Program_Result on = t.run(t.with_axial_divergence("  80.00", "0.02000", "0.01000"));
  EXPECT_EQ(on.output.find("is refined but has no effect"), std::string::npos) << on.output;
}

// Damaged control files stop the reading with the symbol or the count that
// is wrong, the file and the line, on the screen and in the listing.
TEST(ConsoleRefinementMessages, AMistypedGroupAndAShortAtomListStopTheReadingNamingTheLine) {
  const Template_Run t;
  struct Case {
    const char* what;
    std::string pcr;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"P 63/q for P 63/m",
       with(t.pcr, "P 42/m n m                 <--", "P 63/q                     <--"),
       {"  Error building the space group of phase  1 from the symbol P 63/q",
        " The symbol 'P 63/q' is no group number, table symbol or Hall symbol: no space-group symbol has the "
        "character 'q'",
        " => Please check your input file at line:     49 !"}},
      {"Nat 3 with two atom lines", with(t.pcr, "   2   0   0 0.0 0.0 1.0   0", "   3   0   0 0.0 0.0 1.0   0"),
       {" Phase  1 has fewer atom lines than Nat =    3: after 2 atom(s), line    57 of r.pcr is a line of another block",
        " => Please check your input file at line:     57 !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Result run = t.run(c.pcr);
    EXPECT_NE(run.status, 0);
    const Lines out = t.listing();
    EXPECT_TRUE(has_line(out, " Error reading the PCR file:"));
    for (const std::string& line : c.said) {
      EXPECT_NE(run.output.find(line.substr(line.find_first_not_of(' '))), std::string::npos) << line << "\n"
                                                                                              << run.output;
      EXPECT_TRUE(has_line(out, line)) << line;
    }
    EXPECT_FALSE(fs::exists(t.dir.run() / "r.prf")) << "nothing is calculated";
  }
}

}  // namespace
