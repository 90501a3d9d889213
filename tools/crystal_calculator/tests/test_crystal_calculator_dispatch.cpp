// The principal menu and the Space Groups menu run as the program: which
// answers choose what, the golden transcript of a session, and the end of
// input at any prompt.
#include <gtest/gtest.h>

#include "crystal_calculator_testing.h"

namespace {

using namespace crystal_calculator_testing;
using tool_tests::Scratch_Directory;

const std::string principal_heading = "     Principal Menu ";
const std::string space_groups_heading = "     Space Groups Menu ";
const std::string close_prompt = " => Press <enter> to close the program ...";

TEST(PrincipalMenu, BlankAnswerAndZeroBothEndThroughTheClosingPause) {
  Scratch_Directory dir("cc_principal_end");
  const auto blank = run_calculator({""}, dir.path);
  const auto zero = run_calculator({"0"}, dir.path);
  EXPECT_EQ(blank.status, 0);
  EXPECT_EQ(zero.status, 0);
  EXPECT_EQ(blank.output, zero.output);
  EXPECT_EQ(count_lines(blank.output, principal_heading), 1);
  // The prompt and the closing pause stay on their lines: nothing follows.
  EXPECT_TRUE(blank.output.ends_with(" OPTION:  \n" + close_prompt)) << blank.output;
}

TEST(PrincipalMenu, AnswersAreJudgedByTheirTwoCharacterField) {
  struct Case {
    std::string answer;
    std::string heading;  // the heading of the screen chosen, "" for none
  };
  const Case cases[] = {
      {" 3", "     Atomistic Calculations "},
      {"3x", ""},
      {"1 whatever", space_groups_heading},
      {"1", space_groups_heading},
      {"6", ""},
      {"01", ""},
  };
  Scratch_Directory dir("cc_principal_choices");
  for (const Case& c : cases) {
    const auto run = run_calculator({c.answer, "", "0"}, dir.path);
    EXPECT_EQ(run.status, 0) << c.answer;
    if (c.heading.empty()) {
      // Redisplayed without a message: the menu twice, then the end.
      EXPECT_EQ(count_lines(run.output, principal_heading), 2) << c.answer;
      EXPECT_EQ(count_lines(run.output, space_groups_heading), 0) << c.answer;
    } else {
      EXPECT_EQ(count_lines(run.output, c.heading), 1) << c.answer;
    }
  }
}

TEST(SpaceGroupsMenu, TwoDigitChoicesAndWhatNamesNoOption) {
  struct Case {
    std::string answer;
    bool option_10;
  };
  const Case cases[] = {{"10", true}, {" 10", true}, {"1 0", false}, {"01", false}, {"11", false}};
  Scratch_Directory dir("cc_space_group_choices");
  for (const Case& c : cases) {
    const auto run = run_calculator({"1", c.answer, "", "", ""}, dir.path);
    EXPECT_EQ(run.status, 0) << c.answer;
    EXPECT_EQ(count_lines(run.output, "     Space Group in a new base and origin"), c.option_10 ? 1 : 0) << c.answer;
    // Every option returns to the menu; an answer that names none redraws it.
    EXPECT_EQ(count_lines(run.output, space_groups_heading), 2) << c.answer;
  }
}

TEST(SpaceGroupsMenu, OnlyALeadingYMeansYes) {
  struct Case {
    std::string answer;
    bool yes;
  };
  const Case cases[] = {{"y", true}, {"Y", true}, {"yes", true}, {" y", false}, {"n", false}, {"", false}};
  const std::string yes_no = " Generators from International Tables ?(Y/[N]): ";
  Scratch_Directory dir("cc_yes_no");
  for (const Case& c : cases) {
    const auto run = run_calculator({"1", "4", c.answer}, dir.path);
    // What the entry asks next.
    const std::string next = run.output.substr(run.output.find(yes_no) + yes_no.size());
    EXPECT_TRUE(next.starts_with(c.yes ? " Give the number or the space group symbol : "
                                       : "  \n Give the number of generators (max 10): "))
        << c.answer;
  }
}

// The screens of the submenus, from their first line to the prompt.
TEST(Submenus, ScreensAreExact) {
  const std::string title = "     " + std::string(crystal_calculator::title_text);
  struct Case {
    std::string answer;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"2",
       {" ", title, " ", "     Reflections Menu ", " ========================", " ", " ", " [0] Back...", " ",
        " [1] Asymmetric Unit in Reciprocal Space", " [2] Change an arbitrary reflection to the Asymmetric Unit",
        " [3] Systematic Absence of Reflections", " [4] List of Equivalent Reflections",
        " [5] List of unique reflections within a range of S or D (output to a File)",
        " [6] Multiplicity of reflections", " "}},
      {"3",
       {" ", title, " ", "     Atomistic Calculations ", " ==============================", " ", " ", " [0] Back...", " ",
        " [1] Multiplicity of an atom position", " [2] Read a QZF or CIF file to load a crystal structure",
        " [3] Show current structure information",
        " [4] Calculate Ionic Dipolar moment & polarisation of a symmetrized single unit cell", " "}},
      {"4",
       {" ", title, " ", "            Chemical Information ", "        ============================", " ", " ",
        " [0] Back...", " ", " [1] International Table", " "}},
  };
  Scratch_Directory dir("cc_submenus");
  for (const Case& c : cases) {
    const std::string out = run_calculator({c.answer}, dir.path).output;
    // The submenu's screen follows the principal menu's prompt.
    const std::size_t start = out.find(" OPTION: ") + std::string(" OPTION: ").size();
    const std::size_t end = out.find(" OPTION: ", start);
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(out.substr(start, end - start), expected) << c.answer;
  }
}

// A session through the principal menu, options 6, 4, 5 and 2 and back,
// compared with its transcript (checked line by line when it was made).
TEST(Session, TranscriptOfASessionIsExact) {
  Scratch_Directory dir("cc_session");
  const std::vector<std::string> answers = lines_of(tool_tests::file_text(fixture("session_answers.txt")));
  const auto run = run_calculator(answers, dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, tool_tests::file_text(fixture("session_transcript.txt")));
}

// The script visits every prompt of the Space Groups options; cut after
// any answer, the program still ends with status 0 through its closing
// pause, every option and menu left in turn.
TEST(EndOfInput, AnyPromptEndsTheProgramCleanly) {
  const std::vector<std::string> script = {
      "1",                                                        // Space Groups
      "1", "P 21/c", "", "",                                      // option 1
      "2", "F m -3 m", "", "",                                    // option 2
      "3", "n", "", "2", "-x,y+1/2,-z+1/2", "-x,-y,-z", "",       // option 3
      "4", "y", "225", "",                                        // option 4
      "5", "2", "y", "14", "P 1 21/C 1", "", "",                  // option 5
      "6", "P n m a", "", "",                                     // option 6
      "7", "n", "1", "x,-y,z", "", "n", "0",                      // option 7
      "8", "P 21/c", "", "", "", "", "",                          // option 8
      "9", "-x,-y,z;-x,y,-z", "", "a-b,a+b,c;0,0,0", "",          // option 9
      "10", "P 1", "1 0 0", "0 1 0", "0 0 1", "0 0 0", "", "",    // option 10
      "0",                                                        // back
      "2",                                                        // Reflections
      "1", "P m -3 m", "", "1 2 3", "", "",                       // tool 1
      "2", "P -1", "-1 0 0 30", "", "0 0 0 0",                    // tool 2
      "3", "P 21/c", "0 1 0", "", "0 0 0",                        // tool 3
      "4", "P 3", "1 2 3 400", "", "0 0 0 0",                     // tool 4
      "5", "P 1", "5 5 5 90 90 90", "0 0.2", "list.hkl", "0 0",  // tool 5
      "6", "P m -3 m", "1 2 3", "", "0 0 0",                      // tool 6
      "0",                                                        // back
      "3",                                                        // Atomistics
      "1", "F m -3 m", "0 0 0", "", "", "",                       // entry 1
      "2", "salt.qzf", "",                                        // entry 2
      "3", "", "", "",                                            // entry 3
      "4", "",                                                    // entry 4
      "0",                                                        // back
      "4", "1", "Fe", "", "", "0",                                // Chemical Information
      "5",                                                        // Geometry
      "1", "1", "a", "4 4 4 90 90 90", "", "0",                   // cell
      "2", "1 0 0", "0 1 0", "", "",                              // zone axis
      "5", "1 0 0", "0 1 0", "", "",                              // angle
      "7", "1 1 0", "", "",                                       // direction
      "8", "2a+b,c,-b", "", "",                                   // new basis
      "9", "0 0 1", "1", "90", "1", "2", "", "",                  // zone planes
      "10", "0 0 1", "45", "135", "90", "6", "1", "", "",         // trapezoid edges
      "11", "1 0 0", "0 0 1", "0 180", "1", "", "",               // planes at an axis
      "12", "0 0 0", "1 0 0", "0 0 1", "", "",                    // Euler frame
      "",                                                         // back
      "0"};
  Scratch_Directory dir("cc_end_of_input");
  std::filesystem::copy_file(fixture("rocksalt.qzf"), dir / "salt.qzf");
  for (std::size_t n = 0; n <= script.size(); ++n) {
    const std::vector<std::string> cut(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(n));
    std::string input;
    for (const std::string& a : cut) input += a + "\n";
    const auto run = tool_tests::run_program(CRYSTAL_CALCULATOR_EXECUTABLE, {}, input, dir.path);
    EXPECT_EQ(run.status, 0) << "after " << n << " answers";
    EXPECT_TRUE(run.output.ends_with(close_prompt)) << "after " << n << " answers";
  }
}

}  // namespace
