// The numbers the engine gives to codes of 1.0 under Aut 1, as the user's
// guide describes them, on the guide's rutile example: the pattern made from
// docs/examples/rutile_pattern.pcr, and that calculation turned into a
// refinement with codes on the parameters of each case. The numbers are read
// from the listing's list of the refined parameters and their count from the
// rewritten control file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

const fs::path examples_dir = PX2K_DOCS_EXAMPLES_DIR;

// The text with the line `offset` lines below the first line that begins
// with `comment` replaced by `line`.
std::string with_line_below(const std::string& text, const std::string& comment, int offset, const std::string& line) {
  Lines lines = lines_of(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!starts_with(lines[k], comment)) continue;
    const std::size_t at = k + static_cast<std::size_t>(offset);
    if (at < lines.size()) lines[at] = line;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }
  ADD_FAILURE() << "no line begins with " << comment;
  return text;
}

// The code lines of the example's refinement, each blank or as the case gives.
struct Codes {
  std::string zero = "0.0";
  std::string background = "      0.00       0.00       0.00       0.00       0.00       0.00";
  std::string ti = "                0.00     0.00     0.00     0.00      0.00";
  std::string o = "                0.00     0.00     0.00     0.00      0.00";
  std::string scale = "     0.000     0.000     0.000     0.000     0.000     0.000";
  std::string widths = "     0.000      0.000      0.000      0.000      0.000      0.000      0.000";
  std::string cell = "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
};

std::string refinement_of_the_example(const Codes& c) {
  std::string t = file_text(examples_dir / "rutile_pattern.pcr");
  t = with_line_below(t, "!Job Npr Nph", 1,
                      "   0   7   1  -5   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1");
  t = with_line_below(t, "!Ipr Ppl Ioc Mat Pcr", 1, "   0   0   1   0   1   0   0   0   0   0  10   0   0   0   0   0   0");
  t = with_line_below(t, "!  Zero    Code", 1,
                      "  0.02500    " + c.zero + "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0");
  t = with_line_below(t, "!   Background coefficients", 2, c.background);
  t = with_line_below(t, "Ti     TI", 1, c.ti);
  t = with_line_below(t, "O      O", 1, c.o);
  t = with_line_below(t, "!  Scale", 2, c.scale);
  t = with_line_below(t, "!       U         V", 2, c.widths);
  t = with_line_below(t, "!     a          b", 2, c.cell);
  return t;
}

// The refined parameters of the listing, name by number, from its lines
// "      ->  Parameter number    n   -> Symbolic Name:   <name>   <value>".
std::map<int, std::string> numbered_parameters(const fs::path& listing) {
  static const std::regex line(R"(^\s+->  Parameter number\s+(\d+)\s+-> Symbolic Name:\s+(\S+)\s)");
  std::map<int, std::string> names;
  for (const std::string& l : lines_of(file_text(listing))) {
    std::smatch m;
    if (std::regex_search(l, m, line)) names.emplace(std::stoi(m[1]), m[2]);
  }
  return names;
}

TEST(ConsoleAutomaticCodes, NumbersFollowTheOrderTheGuideDescribes) {
  const Program_Directory dir;
  calculate_pattern(dir, "rutile_pattern", file_text(examples_dir / "rutile_pattern.pcr"), "rutile.dat", "7");
  struct Case {
    std::string what;
    Codes codes;
    std::map<int, std::string> expected;
  };
  Codes guide;  // the guide's example: Zero, a, c, U, V, W, X and Y
  guide.zero = "1.0";
  guide.widths = "     1.000      1.000      1.000      1.000      1.000      0.000      0.000";
  guide.cell = "    1.00000    0.00000    1.00000    0.00000    0.00000    0.00000";
  Codes all = guide;  // with the background, the scale, x of O and B of Ti
  all.background = "      1.00       1.00       1.00       0.00       0.00       0.00";
  all.scale = "     1.000     0.000     0.000     0.000     0.000     0.000";
  all.o = "                1.00     1.00     0.00     0.00      0.00";
  all.ti = "                0.00     0.00     0.00     1.00      0.00";
  all.cell = "    1.00000    1.00000    1.00000    0.00000    0.00000    0.00000";
  Codes written = all;  // W numbered 5 by the user, a, U, V, X and Y fixed
  written.widths = "     0.000      0.000     51.000      0.000      0.000      0.000      0.000";
  written.cell = "    0.00000    0.00000    1.00000    0.00000    0.00000    0.00000";
  for (const Case& c : std::vector<Case>{
           {"the guide's example",
            guide,
            {{1, "Cell_A_ph1_pat1"}, {2, "Zero_pat1"}, {3, "U-Cagl_ph1_pat1"}, {4, "V-Cagl_ph1_pat1"},
             {5, "W-Cagl_ph1_pat1"}, {6, "Cell_C_ph1_pat1"}, {7, "X-tan_ph1_pat1"}, {8, "Y-cos_ph1_pat1"}}},
           // a and x of O first (b and y tied to them, y's number left free
           // and taken by the zero), then the pattern, the profile and the
           // other atom parameters.
           {"the pattern, the profile and the atoms",
            all,
            {{1, "Cell_A_ph1_pat1"}, {2, "X_O_ph1"}, {3, "Zero_pat1"}, {4, "Bck_0_pat1"}, {5, "Bck_1_pat1"},
             {6, "Bck_2_pat1"}, {7, "Scale_ph1_pat1"}, {8, "U-Cagl_ph1_pat1"}, {9, "V-Cagl_ph1_pat1"},
             {10, "W-Cagl_ph1_pat1"}, {11, "Cell_C_ph1_pat1"}, {12, "X-tan_ph1_pat1"}, {13, "Y-cos_ph1_pat1"},
             {14, "Biso_Ti_ph1"}}},
           // x of O gets 6 above the user's 5; the numbers 1 to 4 and y's 7,
           // which nobody holds, are taken first.
           {"a number written by the user",
            written,
            {{1, "Zero_pat1"}, {2, "Bck_0_pat1"}, {3, "Bck_1_pat1"}, {4, "Bck_2_pat1"}, {5, "W-Cagl_ph1_pat1"},
             {6, "X_O_ph1"}, {7, "Scale_ph1_pat1"}, {8, "Cell_C_ph1_pat1"}, {9, "Biso_Ti_ph1"}}},
       }) {
    SCOPED_TRACE(c.what);
    dir.write("rutile.pcr", refinement_of_the_example(c.codes));
    const Program_Result run = dir.start(px2k, {"rutile", "rutile.dat"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(numbered_parameters(dir.run() / "rutile.out"), c.expected);
    const std::string count = std::to_string(c.expected.size()) + "    !Number of refined parameters";
    const Lines pcr = lines_of(file_text(dir.run() / "rutile.pcr"));
    EXPECT_TRUE(std::ranges::any_of(pcr, [&](const std::string& l) { return l.find(count) != std::string::npos; }))
        << "the rewritten file holds " << count;
  }
}

// The guide's three runs, each from the file the run before rewrote: the
// scale and three background coefficients; then Zero, a, c, U, V, W, X and
// Y above those four (a and b 5, Zero 6, U 7, V 8, W 9, c 10, X 11, Y 12);
// then the atoms, x and y of O and the B of Ti and O: the coordinates first
// (x and y of O share 13), then the B in the order of the atom lines (Ti 14,
// O 15), which the rewritten file holds as 131.00, 141.00 and 151.00.
TEST(ConsoleAutomaticCodes, TheGuidesRunsNumberTheirCodesAsItSays) {
  const Program_Directory dir;
  calculate_pattern(dir, "rutile_pattern", file_text(examples_dir / "rutile_pattern.pcr"), "rutile.dat", "7");
  Codes first;
  first.background = "      1.00       1.00       1.00       0.00       0.00       0.00";
  first.scale = "     1.000     0.000     0.000     0.000     0.000     0.000";
  dir.write("rutile.pcr", refinement_of_the_example(first));
  struct Step {
    std::string what;
    struct Line {
      std::string comment;
      int below;  // the line so many below the comment takes the codes
      std::string codes;
    };
    std::vector<Line> codes;
    std::map<int, std::string> added;               // the numbers the run adds
  };
  const std::vector<Step> steps = {
      {"the scale and the background",
       {},
       {{1, "Bck_0_pat1"}, {2, "Bck_1_pat1"}, {3, "Bck_2_pat1"}, {4, "Scale_ph1_pat1"}}},
      {"the zero, the cell and the widths",
       {{"!  Zero    Code", 1, "  0.02500    1.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0"},
        {"!       U         V", 2, "      1.000      1.000      1.000      1.000      1.000      0.000      0.000"},
        {"!     a          b", 2, "    1.00000    0.00000    1.00000    0.00000    0.00000    0.00000"}},
       {{5, "Cell_A_ph1_pat1"}, {6, "Zero_pat1"}, {7, "U-Cagl_ph1_pat1"}, {8, "V-Cagl_ph1_pat1"},
        {9, "W-Cagl_ph1_pat1"}, {10, "Cell_C_ph1_pat1"}, {11, "X-tan_ph1_pat1"}, {12, "Y-cos_ph1_pat1"}}},
      {"the atoms",
       {{"Ti     TI", 1, "                  0.00     0.00     0.00     1.00      0.00"},
        {"O      O ", 1, "                  1.00     1.00     0.00     1.00      0.00"}},
       {{13, "X_O_ph1"}, {14, "Biso_Ti_ph1"}, {15, "Biso_O_ph1"}}},
  };
  std::map<int, std::string> expected;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::string pcr = file_text(dir.run() / "rutile.pcr");
    for (const Step::Line& line : step.codes) pcr = with_line_below(pcr, line.comment, line.below, line.codes);
    dir.write("rutile.pcr", pcr);
    const Program_Result run = dir.start(px2k, {"rutile", "rutile.dat"});
    ASSERT_EQ(run.status, 0) << run.output;
    expected.insert(step.added.begin(), step.added.end());
    EXPECT_EQ(numbered_parameters(dir.run() / "rutile.out"), expected);
  }
  // The atoms' codes as the rewritten file holds them.
  const Lines pcr = lines_of(file_text(dir.run() / "rutile.pcr"));
  const auto codes_below = [&](const std::string& atom) {
    const auto line = std::ranges::find_if(pcr, [&](const std::string& l) { return starts_with(l, atom); });
    EXPECT_TRUE(line != pcr.end() && line + 1 != pcr.end()) << atom;
    return line != pcr.end() && line + 1 != pcr.end() ? numbers_in(*(line + 1)) : std::vector<double>{};
  };
  EXPECT_EQ(codes_below("Ti     TI"), (std::vector<double>{0.0, 0.0, 0.0, 141.0, 0.0}));
  EXPECT_EQ(codes_below("O      O "), (std::vector<double>{131.0, 131.0, 0.0, 151.0, 0.0}));
}

}  // namespace
