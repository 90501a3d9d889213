// The tools of the Reflections menu, each run as a dialogue: published
// multiplicities and absences, the asymmetric unit, the equivalents with
// their phases and the file of unique reflections.
#include <gtest/gtest.h>

#include <cmath>

#include "crystal_calculator_testing.h"
#include "tlvr_fixed_text.h"

namespace {

using namespace crystal_calculator_testing;
namespace cc = crystal_calculator;
using tool_tests::Scratch_Directory;

TEST(AsuReciprocalSpace, ReflectionsMovedIntoTheAsymmetricUnit) {
  const std::string out = run_dialogue(cc::Asu_Reciprocal_Space, {"P m -3 m", "", "-1 2 3", "1 2", "0 -5 0", "", ""});
  EXPECT_NE(out.find(" => Reciprocal Asymmetric Unit \n"), std::string::npos) << out;
  // In m-3m the unit is h >= k >= l >= 0.
  EXPECT_NE(out.find("stops:  Input reflection:   -1   2   3   Equivalent reflection in A.U.:    3   2   1\n"),
            std::string::npos)
      << out;
  // "1 2" is asked again without a message.
  EXPECT_NE(out.find("stops:  Enter a reflection [3 integers] <cr> -> stops:  Input reflection:    0  -5   0"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Equivalent reflection in A.U.:    5   0   0"), std::string::npos);
  // The empty line goes back to the group prompt.
  EXPECT_EQ(occurrences(out, " => Space Group (HM/Hall/Num): "), 2);
}

TEST(EquivalentReflections, TwoToALineWithPausesEveryTwelveLines) {
  struct Case {
    std::string group;
    int lines;
    int pauses;
  };
  const Case cases[] = {{"P m -3 m", 24, 3}, {"P 3", 2, 1}};
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Equivalent_Reflections, {c.group, "1 2 3 400", "", "", "", "0 0 0 90"});
    int entry_lines = 0;
    // Lines of one entry (5X, 3I4, F8.1) or two (then 10X, 3I4, F8.1).
    for (const std::string& line : lines_of(out))
      entry_lines += line.rfind("     ", 0) == 0 && (line.size() == 25 || line.size() == 55) && line[23] == '.' ? 1 : 0;
    EXPECT_EQ(entry_lines, c.lines) << c.group << out;
    EXPECT_EQ(occurrences(out, pause_line), c.pauses) << c.group;
  }
  // The typed phase stands as typed; the others are reduced into [0, 360).
  cc::cs::Group_Symmetry_Type p3;
  cc::cs::set_spacegroup("P 3", p3);
  const auto list = cc::equivalent_reflections({1, 2, 3}, 400.0f, p3);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Phase, 400.0f);
  const std::string out = run_dialogue(cc::Equivalent_Reflections, {"P 3", "1 2 3 400", "", "0 0 0 0"});
  EXPECT_TRUE(tool_tests::has_line(out, "        1   2   3   400.0             2  -3   3    40.0")) << out;
  EXPECT_TRUE(tool_tests::has_line(out, "       -3   1   3    40.0")) << out;
}

TEST(EquivalentReflections, GroupIsKeptAndUnreadableAnswersAskAgain) {
  const std::string out =
      run_dialogue(cc::Equivalent_Reflections, {"P 1", "a b c d", "1", "0 0 5", "", "2 0 0 0", "", "0 0 0 90"});
  EXPECT_EQ(occurrences(out, " => Space Group (HM/Hall/Num): "), 1);
  // The word is asked again; "1" and "0 0 5" make one reflection over two
  // lines.
  EXPECT_EQ(occurrences(out, "  Reflection hkl and phase (0 0 0 0 for exit): "), 4);
  EXPECT_TRUE(tool_tests::has_line(out, "        1   0   0     5.0")) << out;
}

TEST(ReflectionsToAsu, OnlyEquivalentsLyingThereThemselves) {
  // In P 1 the list holds the reflection alone: (-1 0 0) is in the unit only
  // as its Friedel opposite.
  const std::string none = run_dialogue(cc::Reflections_To_Asu, {"P 1", "-1 0 0 30", "", "0 0 0 0"});
  EXPECT_EQ(none.find(" Reflection in asymmetric unit: "), std::string::npos) << none;
  EXPECT_EQ(occurrences(none, pause_line), 1);
  const std::string one = run_dialogue(cc::Reflections_To_Asu, {"P -1", "-1 0 0 30", "", "0 0 0 0"});
  EXPECT_TRUE(tool_tests::has_line(one, " Reflection in asymmetric unit:    1   0   0    30.0")) << one;
}

TEST(SystematicAbsencesAndMultiplicity, PublishedValues) {
  struct Case {
    std::string group;
    std::string reflection;
    std::string line;
  };
  const Case cases[] = {
      {"P 21/c", "0 1 0", " This reflexion IS a Systematic Absence"},
      {"P 21/c", "0 2 0", " This reflexion IS NOT a Systematic Absence"},
      {"P 21/c", "1 0 1", " This reflexion IS a Systematic Absence"},
      {"F m -3 m", "1 1 0", " This reflexion IS a Systematic Absence"},
      {"I 41/a m d", "0 0 2", " This reflexion IS a Systematic Absence"},
      {"I 41/a m d", "0 0 4", " This reflexion IS NOT a Systematic Absence"},
  };
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Systematic_Absences, {c.group, c.reflection, "", "0 0 0"});
    EXPECT_TRUE(tool_tests::has_line(out, c.line)) << c.group << " " << c.reflection << out;
  }
  const Case multiplicities[] = {
      {"P m -3 m", "1 2 3", "      Multiplicity of reflection:    1   2   3 :     48"},
      {"P m -3 m", "1 1 2", "      Multiplicity of reflection:    1   1   2 :     24"},
      {"P m -3 m", "1 0 0", "      Multiplicity of reflection:    1   0   0 :      6"},
      {"P 6/m m m", "1 2 3", "      Multiplicity of reflection:    1   2   3 :     24"},
      {"P 1", "1 2 3", "      Multiplicity of reflection:    1   2   3 :      2"},
  };
  for (const Case& c : multiplicities) {
    const std::string out = run_dialogue(cc::Reflection_Multiplicity, {c.group, c.reflection, "", "0 0 0"});
    EXPECT_TRUE(tool_tests::has_line(out, c.line)) << c.group << out;
  }
}

TEST(UniqueReflectionsFile, IntervalInEitherOrderAndFileReplaced) {
  Scratch_Directory dir("cc_unique");
  const std::string file = (dir / "list.hkl").string();
  const std::vector<std::string> head = {"P 21/c", "5.1 6.2 7.3 90 101.5 90"};
  std::vector<std::string> answers = head;
  for (const std::string& s : {std::string("0.5 0.1"), file, std::string("0.1 0.5"), (dir / "other.hkl").string(),
                               std::string("-1 0")})
    answers.push_back(s);
  const std::string out = run_dialogue(cc::Unique_Reflections_File, answers);
  const std::string first = tool_tests::file_text(file);
  const std::string second = tool_tests::file_text(dir / "other.hkl");
  ASSERT_FALSE(first.empty()) << out;
  EXPECT_NE(first.find(" => List of reflections within:   0.5000  0.1000 1/Ang\n"), std::string::npos) << first;
  EXPECT_NE(second.find(" => List of reflections within:   0.1000  0.5000 1/Ang\n"), std::string::npos);
  // The same reflections after the same group and cell reports.
  auto tail_after = [](const std::string& text, const std::string& mark) { return text.substr(text.find(mark)); };
  EXPECT_EQ(tail_after(first, "   h   k   l"), tail_after(second, "   h   k   l"));
  EXPECT_EQ(first.substr(0, first.find(" => List of")), second.substr(0, second.find(" => List of")));
  EXPECT_TRUE(first.starts_with("    LIST OF UNIQUE REFLECTIONS\n ================================\n"));
  EXPECT_NE(first.find("        Metric information:"), std::string::npos);
  // The reflection lines: 3I4, I5, F10.5, I8, numbered from 1.
  const std::vector<std::string> lines = lines_of(tail_after(first, "   ===="));
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 35u);
  EXPECT_EQ(lines[1].substr(27), "       1");
  // A second interval into the first file replaces it, shorter or not.
  std::vector<std::string> again = head;
  for (const std::string& s : {std::string("0.05 0.2"), file, std::string("0 0")}) again.push_back(s);
  run_dialogue(cc::Unique_Reflections_File, again);
  const std::string replaced = tool_tests::file_text(file);
  EXPECT_LT(replaced.size(), first.size());
  EXPECT_EQ(replaced.find("0.5000"), std::string::npos);
}

TEST(UniqueReflectionsFile, EveryUniqueReflectionIsWritten) {
  // P 1 with a = b = c = 5 A and sin(theta)/lambda up to 1.99: the lattice
  // points with h^2 + k^2 + l^2 <= 396 but the origin, one of each Friedel
  // pair (more than 16,000).
  int expected = 0;
  for (int h = -20; h <= 20; ++h)
    for (int k = -20; k <= 20; ++k)
      for (int l = -20; l <= 20; ++l) expected += h * h + k * k + l * l <= 396 ? 1 : 0;
  expected = (expected - 1) / 2;
  Scratch_Directory dir("cc_unique_many");
  const std::string file = (dir / "many.hkl").string();
  const std::string out = run_dialogue(cc::Unique_Reflections_File, {"P 1", "5 5 5 90 90 90", "0 1.99", file, "0 0"});
  EXPECT_NE(out.find(" " + std::to_string(expected) + " unique reflections in the interval"), std::string::npos)
      << out;
  const std::string text = tool_tests::file_text(file);
  const std::vector<std::string> lines = lines_of(text.substr(text.find("   ====")));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(expected) + 1);
  EXPECT_EQ(std::stoi(lines.back().substr(27)), expected);
}

TEST(UniqueReflectionsFile, AnIntervalTooWideToHoldIsRefusedBeforeItIsSearched) {
  // The estimate is the volume of the sphere of radius 2 s times the cell
  // volume (125 A^3): 4188790205 for s = 100, and in powers of ten where no
  // 64-bit whole number holds it.
  struct Case {
    const char* interval;
    const char* estimate;
  };
  for (const Case& c : {Case{"0 100", "about 4188790205"}, Case{"0 1e12", "about 4.2e+39"},
                        Case{"1e30 0", "about 4.2e+93"}, Case{"0 3e38", "about 1.1e+119"}}) {
    SCOPED_TRACE(c.interval);
    Scratch_Directory dir("cc_unique_wide");
    const std::string file = (dir / "wide.hkl").string();
    const std::string out =
        run_dialogue(cc::Unique_Reflections_File, {"P 1", "5 5 5 90 90 90", c.interval, "", "0 0.2", file, "0 0"});
    EXPECT_NE(out.find(" The interval reaches " + std::string(c.estimate) +
                       " reflections, more than the 20000000 that can be searched: give a smaller sin(theta)/lambda"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("-9223372036854775808"), std::string::npos);
    // The tool goes on with the next interval.
    EXPECT_FALSE(tool_tests::file_text(file).empty());
  }
}

TEST(UniqueReflectionsFile, FileNamesThatCannotBeUsedAreAskedAgain) {
  Scratch_Directory dir("cc_unique_names");
  const std::string file = (dir / "ok.hkl").string();
  const std::string out = run_dialogue(cc::Unique_Reflections_File, {"P 1", "5 5 5 90 90 90", "0 0.2", "",
                                                                     (dir / "no/such/dir.hkl").string(), "", file,
                                                                     "0 0"});
  EXPECT_NE(out.find("cannot be opened for writing"), std::string::npos) << out;
  EXPECT_EQ(occurrences(out, " Name of the output file: "), 3);
  EXPECT_FALSE(tool_tests::file_text(file).empty());
}

}  // namespace
