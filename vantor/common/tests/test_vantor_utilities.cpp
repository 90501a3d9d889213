// The small text, number and line routines, on the values the program's
// routines rely on.
#include <sstream>

#include "small_routines.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Checks the small text, number and line routines against tables of literal inputs and expected
// results. Several of these routines work through the shared store instead of a return value, so
// the tests set or read fields of vp, such as ier, Lecture_ok and Xmini, around the call. Message
// boxes are observed through the driver's prompt list, with answers registered before the call
// that raises them. The last test starts the store and a main window, because the pause it checks
// has to serve menu commands.
class VantorUtilities : public Vantor_Test {};

}  // namespace

TEST_F(VantorUtilities, ShortestTextsAndEditDescriptorsOfSinglePrecisionValues) {
  struct Text_Case {
    float value;
    const char* text;
  };
  // 12.3f is stored as 12.30000019, hence the seven decimals of 12.3000002. 1.0e-9f is expected to
  // vanish into 0. 2147483648 is one more than a 32-bit int holds, so whole values of that size
  // must not pass through one.
  for (const Text_Case& c : {Text_Case{12.5f, "12.5"}, {3.0f, "3"}, {-0.25f, "-0.25"}, {0.5f, "0.5"},
                             {12.3f, "12.3000002"}, {1234.5678f, "1234.56774902"}, {1.0e-9f, "0"}, {100.0f, "100"},
                             {1.0e10f, "10000000000"}, {2147483648.0f, "2147483648"}, {3.0e20f, "3E+20"}})
    EXPECT_EQ(transf_variable_text_formate(c.value), c.text) << c.value;
  struct Descriptor_Case {
    float value;
    int decimals;
    const char* descriptor;
  };
  // The width counts sign, digits and point: -12.5 takes 5, and 1234.5678 with 8 decimals takes 4
  // + 1 + 8 = 13. -0.7 without decimals is cut to 0 and fits I1, where rounding to -1 would need
  // I2. 2.9996 rounds up to 3.000, still 5 wide.
  for (const Descriptor_Case& c : {Descriptor_Case{-12.5f, 1, "(F5.1)"}, {-3.0f, 0, "(I2)"}, {-0.7f, 0, "(I1)"},
                                   {-2147483647.0f, 0, "(I11)"}, {2.9996f, 3, "(F5.3)"}, {1234.5678f, 8, "(F13.8)"}})
    EXPECT_EQ(format_ecriture(c.value, c.decimals), c.descriptor) << c.value;
  EXPECT_EQ(determ_format(12.3f), 7) << "single precision: 12.3 is 12.30000019";
  EXPECT_EQ(determ_format(2.9996f, 3), 3) << "the fraction rounds up past its field";
  EXPECT_EQ(determ_format(1234.5678f, 4), 4);
  EXPECT_EQ(determ_format(0.001f, 3), 3);
  EXPECT_EQ(determ_format(12.0f), 0);
}

TEST_F(VantorUtilities, ColourTextsAndValueWithEsd) {
  int colour = -1;
  EXPECT_TRUE(decode_rgb_color("RGB(1,2,3)", colour));
  // Red is the lowest byte: 1 + 256 * 2 + 65536 * 3 = 197121.
  EXPECT_EQ(colour, 197121);
  EXPECT_TRUE(decode_rgb_color("RGB( 12 , 34 , 56 )", colour));
  EXPECT_EQ(colour, 12 + 256 * 34 + 65536 * 56);
  colour = 77;
  EXPECT_FALSE(decode_rgb_color("RGB(255,0)", colour)) << "one comma: the middle part is empty";
  EXPECT_EQ(colour, 77) << "a failed read leaves the colour";
  // The closing parenthesis is required, but the word RGB before the opening one is not.
  EXPECT_FALSE(decode_rgb_color("RGB(255,0,0", colour));
  EXPECT_TRUE(decode_rgb_color("(255,0,0)", colour));
  EXPECT_EQ(get_rgb_color(197121), "RGB(  1,  2,  3)");
  EXPECT_EQ(get_rgb_color(255), "RGB(255,  0,  0)");
  struct Esd_Case {
    const char* text;
    float value, esd;
  };
  // The digits in parentheses count in units of the value's last decimal: 1.2345(3) gives 3 *
  // 0.0001, 12.5(12) gives 12 * 0.1 = 1.2, and 123(4) gives 4. Without parentheses the esd must
  // become 0, which the start value of -1 makes visible.
  for (const Esd_Case& c : {Esd_Case{"1.2345(3)", 1.2345f, 0.0003f}, {"12.5(12)", 12.5f, 1.2f}, {"123(4)", 123.0f, 4.0f},
                            {"  0.25", 0.25f, 0.0f}}) {
    std::string text = c.text;
    float value = -1, esd = -1;
    get_value_esd(text, value, esd);
    EXPECT_FLOAT_EQ(value, c.value) << c.text;
    EXPECT_FLOAT_EQ(esd, c.esd) << c.text;
  }
}

TEST_F(VantorUtilities, CharacterEditsPathsAndExtensions) {
  std::string t = "## > text";
  // Both leading marks go, and so does the blank after them.
  remove_character_left('#', t);
  EXPECT_EQ(t, "> text");
  remove_character_left('>', t);
  EXPECT_EQ(t, "text");
  t = "\"c:/progs/my tool.exe\"";
  without_car(t, "\"");
  EXPECT_EQ(t, "c:/progs/my tool.exe");
  EXPECT_EQ(remove_car("a b  c", " "), "abc");
  EXPECT_EQ(remove_car("   ", " "), "");
  EXPECT_EQ(remove_car("x_stop_y_stop", "_stop"), "x_y");
  t = "1,2,3";
  replace_car(t, ",", " ");
  EXPECT_EQ(t, "1 2 3");
  t = "abc";
  replace_car(t, "z", "y");
  EXPECT_EQ(t, "abc");
  // Every occurrence before the trailing blanks, in one pass left to right;
  // the text grows no longer than it was.
  struct Replacement {
    std::string text, old_text, new_text, expected;
  };
  // The result is cut to the old length: "ab,cd,ef" has 8 characters, so "ab, cd, ef" loses its
  // last two. Inserted text is not searched again, or the doubled commas would never end. Tabs at
  // the end are replaced since only blanks count as trailing, which is also why the all-blank text
  // stays as it is.
  const std::vector<Replacement> replacements = {
      {"a\t\tb\t\t", "\t", " ", "a  b  "},
      {"x_stop_y_stop", "_stop", "", "x_y"},
      {"ab,cd,ef", ",", ", ", "ab, cd, "},
      {"a,,b", ",", ",,", "a,,,"},
      {"   ", " ", "x", "   "},
  };
  for (const Replacement& r : replacements) {
    std::string text = r.text;
    replace_car(text, r.old_text, r.new_text);
    EXPECT_EQ(text, r.expected) << r.text;
  }
  EXPECT_FALSE(test_alpha_character(" abc"));
  EXPECT_TRUE(test_alpha_character("abc"));
  std::string name = "/data2.old/scan";
  test_extension(name, ".bgr");
  EXPECT_EQ(name, "/data2.old/scan") << "a dot in the directory counts";
  name = "scan";
  test_extension(name, ".bgr");
  EXPECT_EQ(name, "scan.bgr");
  std::string file, directory;
  get_name_directory("/a/b/file.dat", file, directory);
  EXPECT_EQ(file, "file.dat");
  EXPECT_EQ(directory, "/a/b/");
  get_name_directory("file.dat", file, directory);
  EXPECT_EQ(file, "file.dat");
  EXPECT_EQ(directory, "");
  EXPECT_EQ(verif_logical_item(true), 'T');
}

TEST_F(VantorUtilities, ColumnCountsAndTheNaNCheck) {
  struct Case {
    const char* line;
    int count;
    bool ok;
  };
  // A comma does not separate columns, and a quoted title is one column whatever blanks it holds.
  // A blank line still counts 1, so Lecture_ok is what tells it from a real column. The spellings
  // NaN and -nan pass; -NaN, tested below, does not.
  for (const Case& c : {Case{"1.0 2.0 3.0", 3, true}, {"  1.0   2.0", 2, true}, {"1.0,2.0", 1, true},
                        {"\"a title\" 1.0 2.0", 3, true}, {"    ", 1, false}, {"1.0 NaN", 2, true},
                        {"1.0 -nan", 2, true}}) {
    EXPECT_EQ(nombre_de_colonnes(c.line), c.count) << c.line;
    EXPECT_EQ(vp.Lecture_ok, c.ok) << c.line;
  }
  EXPECT_TRUE(drv::prompts().empty());
  EXPECT_EQ(nombre_de_colonnes("1.0 -NaN 3.0"), 3);
  EXPECT_FALSE(vp.Lecture_ok);
  // The test has to stop here if no box came up, because back() on an empty list is undefined.
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts().back().title, "Vantor WARNING:");
  EXPECT_EQ(drv::prompts().back().message, " ==> Error reading: string  2 is -NaN !!");
  drv::clear_failures();  // the box was left unanswered on purpose
}

TEST_F(VantorUtilities, KeywordSearchAndCommentSkipping) {
  {
    std::istringstream in("! [options] old\n[Options]\n");
    std::string key = "[OPTIONS]", line;
    // Starts as the opposite of the expected answer, so the call itself must have set it.
    bool found = true;
    recherche(in, key, found, line);
    EXPECT_FALSE(found) << "the commented line holding the key ends the search";
    // The key is put into lower case in the caller's own string.
    EXPECT_EQ(key, "[options]");
  }
  {
    std::istringstream in("x\n  [OPTIONS]\n");
    std::string key = "[OPTIONS]", line;
    bool found = false;
    recherche(in, key, found, line);
    EXPECT_TRUE(found);
    // The matching line comes back trimmed and in lower case.
    EXPECT_EQ(line, "[options]");
  }
  {
    std::istringstream in("! comment\n   ! indented comment\n  12 13\n");
    std::string line;
    EXPECT_EQ(get_texte(in, line), 0);
    EXPECT_EQ(line, "12 13");
    EXPECT_EQ(get_texte(in, line), -1) << "the end of the file gives a blank line and its status";
    EXPECT_EQ(line, "");
  }
}

TEST_F(VantorUtilities, ErrorReportsByStatus) {
  Scratch_Directory dir("error reports");
  vp.log_file_name = dir.file("vantor.log");
  vp.ier = -1;
  gestion_des_erreurs("scan.xy", "Error reading line 1");
  EXPECT_TRUE(vp.Lecture_ok) << "the end of a file is no error";
  EXPECT_TRUE(drv::prompts().empty());
  // The status is passed in through vp.ier, not as an argument; 5 stands for a real read error
  // here, against the -1 of a file's end.
  vp.ier = 5;
  vp.log_file = true;
  drv::answer_button("Vantor message: ERROR in file scan.xy", 1);
  gestion_des_erreurs("scan.xy", "Error reading line 1");
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_EQ(drv::prompts().back().message, "Error reading line 1");
  EXPECT_EQ(read_file(vp.log_file_name), "  => ERROR in file scan.xy : Error reading line 1\n \n");
  // Without a message text the box has a different title, so it needs an answer of its own.
  drv::answer_button("Vantor message:scan.xy", 1);
  gestion_des_erreurs("scan.xy");
  EXPECT_EQ(drv::prompts().back().message, "! Problem !");
}

TEST_F(VantorUtilities, DisplayRangesAreBroughtBackToTheData) {
  struct Case {
    float data_min, data_max, lo, hi, want_lo, want_hi;
  };
  // A range wholly outside the data, such as 0 to 5 against 10 to 80, falls back to the data's
  // range, while 5 to 50 overlaps it and stays. Equal limits are opened by 5 percent each way, 20
  // to 19 and 21; for -10 the factors change places, since -10 * 1.05 = -10.5 is the lower end.
  // Five percent of 0 is nothing, so 0 inside the data opens to -1 and 1.
  for (const Case& c : {Case{10, 80, 0, 5, 10, 80}, {10, 80, 90, 95, 10, 80}, {10, 80, 5, 50, 5, 50},
                        {10, 80, 20, 20, 20 * 0.95f, 20 * 1.05f}, {10, 80, 0, 0, 10, 80}, {-5, 5, 0, 0, -1, 1},
                        {-20, 0, -10, -10, -10 * 1.05f, -10 * 0.95f}}) {
    vp.Xmini = c.data_min, vp.Xmaxi = c.data_max, vp.Ymini = 0, vp.Ymaxi = 1;
    float lo = c.lo, hi = c.hi, ylo = 0, yhi = 1;
    test_min_max(lo, hi, ylo, yhi);
    EXPECT_FLOAT_EQ(lo, c.want_lo) << c.lo << " " << c.hi;
    EXPECT_FLOAT_EQ(hi, c.want_hi) << c.lo << " " << c.hi;
    EXPECT_LT(lo, hi) << "a narrow range is opened, never turned over";
  }
}

TEST_F(VantorUtilities, TheWaitFollowsItsClockAndServesCommands) {
  Scratch_Directory dir("wait");
  drv::answer_button("Vantor message:", 1);  // no VANTOR or PRADEX
  start_store();
  ASSERT_TRUE(rw::window_exists(open_main_window()));
  double now = 100.0;
  int reads = 0;
  drv::answer_button("Vantor message: Environment variables:", 1);
  // Time moves only when the clock is read, 0.25 s a reading: the first gives 100.25 and the third
  // 100.75, so the command is picked before the second is over.
  set_wait_clock([&] {
    ++reads;
    if (reads == 3) drv::select_menu(1124);  // the user picks a command during the pause
    return now += 0.25;
  });
  wait(1.0f);
  // The clock refers to the local variables now and reads, so it is taken off before an assertion
  // can leave the test.
  set_wait_clock({});
  EXPECT_GE(now - 100.0, 1.0);
  EXPECT_LE(now - 100.0, 1.5) << "it returns once one second of its clock has passed";
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts().back().title, "Vantor message: Environment variables:")
      << "the command picked during the pause was served";
}
