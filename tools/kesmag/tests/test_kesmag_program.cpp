// The program kesmag run as users run it, on the generated data base with
// PRADEX pointing to a temporary folder and a script of answers.
#include <gtest/gtest.h>

#include <cstdlib>  // abs
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "kesmag_testing.h"
#include "magnetic_database.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
namespace mdb = magnetic_database;
using kesmag_testing::fixture_groups;
using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::Scratch_Directory;

constexpr const char* error_line = " => Error in the previous command ...";
constexpr const char* pause_text = "\n \n => Press <enter> to continue ...";

struct Kesmag_Run {
  int status = -1;
  std::string output;
  bool debug_written = false;
  std::string debug;
};

// Runs kesmag in <dir>/work on the data base of the groups installed under
// <dir>/suite (PRADEX as given; by default that folder); the program the
// build made, or the copy of it given.
Kesmag_Run run_kesmag(const Scratch_Directory& dir, const std::vector<mdb::Magnetic_Group_Entry_Type>& groups,
                      const std::string& input, std::optional<std::string> pradex = std::string("<suite>"),
                      const std::string& program = KESMAG_EXECUTABLE) {
  kesmag_testing::install_database(dir / "suite", kesmag_testing::database_text(groups).whole());
  fs::create_directories(dir / "work");
  fs::remove(dir / "work" / "kesmag_debug.txt");
  if (pradex && *pradex == "<suite>") pradex = (dir / "suite").string();
  kesmag_testing::Pradex_Setting setting(pradex);
  const tool_tests::Program_Run run = tool_tests::run_program(program, {}, input, dir / "work");
  Kesmag_Run r{run.status, run.output, fs::exists(dir / "work" / "kesmag_debug.txt"), ""};
  if (r.debug_written) r.debug = file_text(dir / "work" / "kesmag_debug.txt");
  return r;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The file-layout report of entry k of these groups, as the program's debug
// file holds it.
std::string file_report(const std::vector<mdb::Magnetic_Group_Entry_Type>& groups, int k, bool mxmymz = false) {
  kesmag_testing::clear_module_data();
  mdb::Magnetic_Groups = groups;
  mdb::Mxmymz_Operators = mxmymz;
  tlvr::crystallographic_symmetry::Hexa_Axes = kesmag_testing::hexagonal_family(groups[k - 1].og_number[0]);
  fio::connect_unit_to_string(79);
  mdb::Write_Magnetic_Group(k, 79);
  std::string text = fio::unit_output(79);
  fio::close_unit(79);
  kesmag_testing::clear_module_data();
  return text;
}

TEST(KesmagProgram, MenuAnswersAndLookups) {
  Scratch_Directory dir("kesmag_menu");
  const std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"option 3 typed with a leading blank", "1\n 3\n3.2.4\n\n", {" Group Ordering Number (BNS):    3"}, {error_line}},
      // An option is the number its answer holds, in any of its forms.
      {"option 3 with blanks around it", "1\n     3   \n3.2.4\n\n", {" Group Ordering Number (BNS):    3"},
       {error_line}},
      {"option 3 written 03", "1\n03\n3.2.4\n\n", {" Group Ordering Number (BNS):    3"}, {error_line}},
      {"option 3 written +3", "1\n+3\n3.2.4\n\n", {" Group Ordering Number (BNS):    3"}, {error_line}},
      {"option 0 written 00 with blanks", "1\n 00 \n", {" OPTION: "}, {error_line, "Press <enter>"}},
      {"an option of two numbers", "1\n3 3\n", {std::string(" OPTION: ") + error_line + pause_text}, {"Group Ordering"}},
      {"an option that is no whole number", "1\n3.5\n", {std::string(" OPTION: ") + error_line + pause_text},
       {"Group Ordering"}},
      {"an unknown option", "1\n8\n", {std::string(" OPTION: ") + error_line + pause_text}, {"Group Ordering"}},
      {"a letter for an option", "1\nx\n", {std::string(" OPTION: ") + error_line + pause_text}, {"Group Ordering"}},
      {"a label with a leading blank", "1\n5\n 45.1\n\n",
       {" => The BNS number:  45.1 is not correct! \n", error_line}, {"Group Ordering"}},
      {"a label as the numbers give it", "1\n5\n45.1\n", {" Group Ordering Number (BNS):   45"}, {}},
      {"an OG label", "1\n3\n19.2.20\n", {" Group Ordering Number (BNS):   19"}, {}},
      {"a symbol in another letter case", "1\n4\nb45\nB45\n",
       {" => The BNS symbol: b45 is illegal! \n", " Group Ordering Number (BNS):   45"}, {error_line}},
      {"an OG symbol with a comma", "1\n2\nO11,c\n", {" Group Ordering Number (BNS):   11"}, {}},
      {"an unknown OG symbol", "1\n2\nO99999\n\n", {" => The OG symbol: O99999 is illegal! \n", error_line}, {}},
      {"Litvin numbers out of range", "1\n1\n0\n1652\n",
       {" => The number of the Shubnikov group should be between 1 and 1651!\n", error_line}, {}},
      {"a Litvin number that is no integer", "1\n1\nabc\n", {error_line}, {"should be between"}},
      {"Exit", "1\n0\n", {" OPTION: "}, {error_line, "Press <enter>"}},
  };
  for (const Case& c : cases) {
    const Kesmag_Run r = run_kesmag(dir, groups, c.input);
    EXPECT_EQ(r.status, 0) << c.what;
    for (const std::string& p : c.present) EXPECT_TRUE(has(r.output, p)) << c.what << ": " << p;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(r.output, a)) << c.what << ": " << a;
    // The debug file is written by a report, and only then.
    EXPECT_EQ(r.debug_written, has(r.output, " Group Ordering Number (BNS): ")) << c.what;
  }
}

// The Litvin number is searched through the whole table, however far from
// the number the entry that carries it stands; a number that no entry
// carries gets the message with the whole table as the range.
TEST(KesmagProgram, TheLitvinNumberIsFoundWhereverItsEntryStands) {
  Scratch_Directory dir("kesmag_litvin");
  struct Case {
    int number;
    int entry;  // the one entry that carries the number, 0 for none
  };
  for (const Case& c : std::vector<Case>{{1651, 1471}, {1651, 1470}, {1651, 1}, {1, 181}, {1, 182}, {1, 1651},
                                         {353, 353 + 181}, {353, 0}}) {
    std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
    for (auto& g : groups)
      if (g.og_number[2] == c.number) g.og_number[2] = 5000;
    if (c.entry > 0) groups[static_cast<std::size_t>(c.entry - 1)].og_number[2] = c.number;
    const Kesmag_Run r = run_kesmag(dir, groups, "1\n1\n" + std::to_string(c.number) + "\n\n");
    EXPECT_EQ(r.status, 0);
    if (c.entry > 0) {
      EXPECT_TRUE(has(r.output, fio::fmt("(A,I4)", " Group Ordering Number (BNS): ", c.entry))) << c.entry;
      EXPECT_FALSE(has(r.output, "is outside the range")) << c.entry;
      EXPECT_EQ(r.debug, file_report(groups, c.entry));
    } else {
      EXPECT_TRUE(has(r.output, " => The Shubnikov group number n_OG= 353    is outside the range:     1 1651\n"))
          << r.output;
      EXPECT_EQ(r.debug, "");
    }
  }
}

TEST(KesmagProgram, FamilyListsReturnToTheirPromptWithoutAPause) {
  Scratch_Directory dir("kesmag_families");
  std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
  groups[18].og_number[0] = 20;  // entry 19: BNS family 19, OG family 20
  const std::string family_prompt =
      " => Enter the symbol (or the number) of the crystallographic space group (eg: P2_12_12_1,P6_3/mmc,...): ";
  using tlvr::text::pad_to;
  const std::string entry19 = "  #   1 -> Group Number:   19 BNS: " + pad_to("19.1", 12) + " " + pad_to("B19", 14) +
                              "  OG: " + pad_to("19.2.20", 12) + " " + pad_to("O19", 14) +
                              "     Magnetic Group type:4\n"
                              "           OG-BNS transformation: (0,0,1/4; a,b,2c)\n";
  struct Case {
    std::string input;
    int listed;
    bool lists_entry19;
    std::string said = "";  // an answer that lists nothing is answered
  };
  for (const Case& c : std::vector<Case>{
           {"1\n7\n19\n\n", 8, true},
           {"1\n7\nB249\n\n", 8, true},
           {"1\n6\n19\n\n", 7, false},
           {"1\n6\nB19\n\n", 7, false},
           {"1\n6\nnothing\n\n", 0, false,
            " => The space group: nothing is not known! (give its number or its BNS symbol) \n"},
           {"1\n7\nabc\n\n", 0, false, " => The space group: abc is not known! (give its number or its BNS symbol) \n"},
           {"1\n6\n999\n\n", 0, false, " => No magnetic group belongs to the family 999 \n"}}) {
    const Kesmag_Run r = run_kesmag(dir, groups, c.input);
    if (!c.said.empty()) {
      EXPECT_TRUE(has(r.output, family_prompt + c.said + family_prompt)) << r.output;
    }
    EXPECT_FALSE(r.debug_written) << c.input;
    EXPECT_EQ(r.status, 0) << c.input;
    EXPECT_EQ(occurrences(r.output, " -> Group Number: "), c.listed) << c.input;
    EXPECT_EQ(has(r.output, family_prompt + entry19), c.lists_entry19) << c.input;
    EXPECT_EQ(occurrences(r.output, family_prompt), 2) << c.input;
    EXPECT_FALSE(has(r.output, "Press <enter>")) << c.input;
    EXPECT_EQ(occurrences(r.output, " ----  MAGNETIC SPACE GROUPS INFORMATION ----"), 2) << c.input;
  }
}

// Entry 194 (OG family 194) names its operators from the hexagonal table,
// entry 62 after it from the other; the debug file holds both reports in
// order, and the notation answer "2" switches the positions to mx, my, mz.
TEST(KesmagProgram, ReportsOfARunGoToTheDebugFileInOrder) {
  Scratch_Directory dir("kesmag_debug_file");
  const std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
  ASSERT_EQ(groups[193].og_number, (std::array<int, 3>{194, 2, 193}));
  ASSERT_EQ(groups[193].bns_operators[0].point_operator, 3);
  ASSERT_EQ(groups[61].bns_operators[0].point_operator, 15);
  for (const bool mxmymz : {false, true}) {
    const Kesmag_Run r = run_kesmag(dir, groups, std::string(mxmymz ? "2" : "1") + "\n1\n193\n\n1\n61\n\n0\n");
    EXPECT_EQ(r.status, 0);
    const std::size_t first = r.output.find(" Group Ordering Number (BNS):  194");
    const std::size_t second = r.output.find(" Group Ordering Number (BNS):   62");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    const std::string report194 = r.output.substr(first, second - first);
    const std::string report62 = r.output.substr(second);
    EXPECT_TRUE(has(report194, "(3z|0,0,0)"));
    EXPECT_FALSE(has(report194, "(2y|0,0,0)"));
    EXPECT_TRUE(has(report62, "(4z-1|0,0,0)"));
    EXPECT_FALSE(has(report62, "(-3z|0,0,0)"));
    EXPECT_EQ(std::regex_search(r.output, std::regex(";-?[uvw]")), !mxmymz);
    EXPECT_EQ(std::regex_search(r.output, std::regex("[ ,]-?m[xyz],")), mxmymz);
    EXPECT_EQ(r.debug, file_report(groups, 194, mxmymz) + file_report(groups, 62, mxmymz));
    EXPECT_EQ(occurrences(r.output, "(2) use mxmymz operators: "), 1);
  }
}

TEST(KesmagProgram, TheEndOfTheInputAtAnyPromptEndsNormally) {
  Scratch_Directory dir("kesmag_end_of_input");
  const std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
  for (const char* input : {"", "1\n", "1\n1\n", "1\n2\n", "1\n5\n", "1\n6\n", "1\n1\n1\n", "1\n7\n19\n"}) {
    const Kesmag_Run r = run_kesmag(dir, groups, input);
    EXPECT_EQ(r.status, 0) << input;
    EXPECT_TRUE(r.output.ends_with(" OPTION: ")) << input;
    EXPECT_EQ(r.debug_written, has(r.output, " Group Ordering Number (BNS): ")) << input;
  }
}

// A copy of the build's kesmag in the folder (made once per folder).
std::string kesmag_copy(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path copy = folder / "kesmag";
  if (!fs::exists(copy)) fs::copy_file(KESMAG_EXECUTABLE, copy);
  return copy.string();
}

TEST(KesmagProgram, ADataBaseThatCannotBeReadEndsTheProgram) {
  Scratch_Directory dir("kesmag_start_up");
  const std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
  const std::string ending = " ... Press <cr> to finish";
  // A program that stands where no data base is either.
  const std::string alone = kesmag_copy(dir / "alone");
  const Kesmag_Run unset = run_kesmag(dir, groups, "\n", std::nullopt, alone);
  EXPECT_EQ(unset.status, 1);
  const std::string folder = (dir / "alone").string();
  EXPECT_EQ(unset.output,
            " ... Reading database ....\n"
            " => The PRADEX environment variable is not defined!\n"
            "    This is needed for localizing the data base: magnetic_data.txt\n"
            "    that should be within the $PRADEX/Docs directory\n"
            "    (it is not beside the program either: " + folder + "/Docs/magnetic_data.txt, " + folder +
                "/magnetic_data.txt, " + dir.path.string() + "/Docs/magnetic_data.txt)\n"
            " ... Error reading the database ....\n"
            "The environment variable PRADEX, pointing to the directory where the Pradex Suite is installed, needs to "
            "be defined\n" + ending);
  EXPECT_FALSE(unset.debug_written);

  const std::string elsewhere = (dir / "nowhere").string();
  const Kesmag_Run missing = run_kesmag(dir, groups, "", elsewhere, alone);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, " ... Reading database ....\n ... Error reading the database ....\n"
                            "     Error opening the data base: " + mdb::database_path(elsewhere) +
                                " (the file magnetic_data.txt of the tables of the magnetic space groups belongs in "
                                "$PRADEX/Docs)\n" + ending);
  EXPECT_FALSE(missing.debug_written);

  kesmag_testing::install_database(dir / "cut", kesmag_testing::database_text(groups).whole().substr(0, 20000));
  const Kesmag_Run cut = run_kesmag(dir, groups, "", (dir / "cut").string(), alone);
  EXPECT_EQ(cut.status, 1);
  EXPECT_TRUE(has(cut.output, " ... Error reading the database ....\nError in the data base " +
                                  mdb::database_path((dir / "cut").string()) + " at line "))
      << cut.output;
  EXPECT_TRUE(cut.output.ends_with(ending));
  EXPECT_FALSE(cut.debug_written);
}

// The data base is found as the suite's programs find their data: in the
// installation PRADEX names, else beside the program, in the root of its
// build tree, or one folder up from it (an installation's bin/ beside its
// Docs/), with PRADEX unset or naming a folder without it.
TEST(KesmagProgram, TheDataBaseIsFoundBesideTheProgramOrInItsBuildTree) {
  const std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
  const std::string text = kesmag_testing::database_text(groups).whole();
  struct Case {
    std::string name;
    std::string program;    // relative to the scratch folder; "" for the build's
    std::string database;   // relative to the scratch folder; "" for none of ours
    bool pradex_elsewhere;  // PRADEX names a folder without the data base
  };
  const std::vector<Case> cases = {
      {"the build's program, PRADEX unset", "", "", false},
      {"the build's program, PRADEX elsewhere", "", "", true},
      {"in Docs beside the program", "p/kesmag", "p/Docs/magnetic_data.txt", false},
      {"beside the program", "p/kesmag", "p/magnetic_data.txt", false},
      {"an installation's bin and Docs", "i/bin/kesmag", "i/Docs/magnetic_data.txt", false},
      {"beside the program, PRADEX elsewhere", "p/kesmag", "p/magnetic_data.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Directory dir("kesmag_found");
    std::string program = KESMAG_EXECUTABLE;
    if (!c.program.empty()) program = kesmag_copy((dir / c.program).parent_path());
    if (!c.database.empty()) {
      fs::create_directories((dir / c.database).parent_path());
      tool_tests::write_file(dir / c.database, text);
    }
    const std::optional<std::string> pradex =
        c.pradex_elsewhere ? std::optional<std::string>((dir / "empty").string()) : std::nullopt;
    const Kesmag_Run r = run_kesmag(dir, groups, "1\n0\n", pradex, program);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r.output, " ... Reading database ....\n ... done ....")) << r.output;
    EXPECT_FALSE(has(r.output, "PRADEX")) << r.output;
  }
}

// The published data base as the build installs it (PRADEX naming the
// build directory): its counts and one lookup.
TEST(KesmagProgram, ThePublishedDataBaseOfTheBuild) {
  const fs::path suite = KESMAG_SUITE_DIRECTORY;
  kesmag_testing::Pradex_Setting setting(suite.string());
  bool ok = false;
  std::string message;
  {
    fio::Unit_Redirect console(fio::stdout_unit);
    mdb::Read_Magnetic_Database(ok, message);
  }
  ASSERT_TRUE(ok) << message;
  std::array<int, 5> types{};
  for (const auto& g : mdb::Magnetic_Groups)
    if (g.magnetic_type >= 1 && g.magnetic_type <= 4) ++types[static_cast<std::size_t>(g.magnetic_type)];
  EXPECT_EQ(mdb::Magnetic_Groups.size(), 1651u);
  EXPECT_EQ(types, (std::array<int, 5>{0, 230, 230, 674, 517}));
  // The Litvin number 353 stands far from its entry in the BNS order.
  int litvin353 = 0;
  for (int e = 1; e <= mdb::group_count; ++e)
    if (mdb::Magnetic_Groups[static_cast<std::size_t>(e - 1)].og_number[2] == 353) litvin353 = e;
  EXPECT_GT(std::abs(litvin353 - 353), 180);
  kesmag_testing::clear_module_data();

  Scratch_Directory dir("kesmag_published");
  const tool_tests::Program_Run run = tool_tests::run_program(KESMAG_EXECUTABLE, {}, "1\n5\n45.237\n\n0\n", dir.path);
  EXPECT_EQ(run.status, 0);
  const std::size_t at = run.output.find("      Magnetic Group Symbols: BNS:45.237");
  EXPECT_NE(at, std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" Group Ordering Number (BNS):  335"), std::string::npos) << "spglib's UNI number";

  // P2 (BNS 3.1): its twofold axis -x,y,-z is named 2y; the group of Litvin
  // number 353 is found.
  const tool_tests::Program_Run p2 = tool_tests::run_program(KESMAG_EXECUTABLE, {}, "1\n5\n3.1\n\n1\n353\n\n0\n", dir.path);
  EXPECT_EQ(p2.status, 0);
  EXPECT_TRUE(has(p2.output, "(2y|0,0,0)")) << p2.output;
  EXPECT_FALSE(has(p2.output, "(4x-1|0,0,0)")) << p2.output;
  EXPECT_TRUE(has(p2.output, fio::fmt("(A,I4)", " Group Ordering Number (BNS): ", litvin353))) << p2.output;
  EXPECT_FALSE(has(p2.output, "is outside the range")) << p2.output;
}

// The notation question takes the number its answer holds, with blanks
// around it or in any other form of that number, refuses what is none of
// its two options, as the menu refuses what is none of its options, and
// asks again; the Litvin number reads as a whole number in any notation
// ("1.93e2" is 193).
TEST(KesmagProgram, TheNotationQuestionRefusesWhatIsNoneOfItsOptions) {
  Scratch_Directory dir("kesmag_notation_question");
  const std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
  struct Case {
    std::string answers;  // to the notation question, each on its line
    std::vector<std::string> refused;
    bool mxmymz;
  };
  for (const Case& c : std::vector<Case>{{"abc\n2\n", {"abc"}, true},
                                         {"999\n3\n-1\n2\n", {"999", "3", "-1"}, true},
                                         {"2.5\n1\n", {"2.5"}, false},
                                         {"1 2\n2\n", {"1 2"}, true},
                                         {"1\n", {}, false},
                                         {"2\n", {}, true},
                                         // The number the answer holds, in any of its forms.
                                         {" 2\n", {}, true},
                                         {"      2   \n", {}, true},
                                         {"02\n", {}, true},
                                         {"+2\n", {}, true},
                                         {"2e0\n", {}, true},
                                         {" 1 \n", {}, false},
                                         {"01\n", {}, false},
                                         {"   \n", {}, false},
                                         {"\n", {}, false}}) {
    SCOPED_TRACE(c.answers);
    const Kesmag_Run r = run_kesmag(dir, groups, c.answers + "1\n1.93e2\n\n0\n");
    EXPECT_EQ(r.status, 0);
    for (const std::string& answer : c.refused)
      EXPECT_TRUE(has(r.output, " => The option " + answer +
                                    " is none of the two: give 1 (uvw-like operators) or 2 (mxmymz operators)"))
          << r.output;
    EXPECT_EQ(count_of(r.output, "is none of the two"), c.refused.size());
    ASSERT_TRUE(has(r.output, " Group Ordering Number (BNS):  194")) << r.output;
    EXPECT_EQ(std::regex_search(r.output, std::regex("[ ,]-?m[xyz],")), c.mxmymz);
  }
}

}  // namespace
