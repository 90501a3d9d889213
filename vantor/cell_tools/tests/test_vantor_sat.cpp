// The propagation-vector search input: its dialog, the .sat keyword file
// written from the peak list, and the editor and the program offered after.
#include <array>

#include "propagation_vector_input.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// The buttons of a Yes/No question, as the driver presses them.
constexpr int YES = 1, NO = 2;

// Fixture for the propagation-vector input. A test calls start(), queues the answers to the
// dialog, the file chooser, the message and the two questions, and only then runs command 416,
// because the prompts come up while that command runs.
class VantorSat : public Started_Test {
 protected:
  // Puts back everything a run can change, so it can be called again within one test. The fresh
  // Dravik_Parameters matter because values typed in one run are offered again in the next.
  void start() {
    start_in("sat", "");
    open_main_window();
    dravik_parameters() = Dravik_Parameters{};
    // The creation time is written into the file, so it has to be fixed for a comparison of the
    // whole text. tm_mon counts from 0 and tm_year from 1900: 2 and 113 give the 07-03-2013 of the
    // second line.
    set_input_file_clock([] {
      std::tm t{};
      t.tm_mday = 7, t.tm_mon = 2, t.tm_year = 113, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 41;
      return t;
    });
    vp.data_directory = dir->path.string() + "/";
    vp.PRF_title = "Ho2BaNiO5 at 1.5 K";
    vp.PRF_spgr = "I m m m";
    vp.PRF_cell = "3.75 5.72 11.26 90 90 90";
    vp.scroll_name(SCROLL_PROFILE) = "/d/hbno 1.5K.prf";
    peaks({{20.5f, 100.0f, 10.0f}, {31.25f, 250.5f, 12.0f}}, 2, 5.0f);
    wavelength(2.5f);
  }
  // The fixed clock is set outside the fixture object, so it is taken away here before the next
  // test can meet it.
  void TearDown() override {
    set_input_file_clock({});
    Started_Test::TearDown();
  }
  // The peak list (relative to the base level) and the last pattern's
  // number of points.
  static void peaks(const std::vector<std::array<float, 3>>& list, int points, float base) {
    // The program's arrays count from 1 and the list from 0, hence the k - 1 below.
    const int n = static_cast<int>(list.size());
    vp.position_pic.allocate(n);
    vp.intensite_pic.allocate(n);
    vp.background_pic.allocate(n);
    for (int k = 1; k <= n; ++k) {
      const auto& p = list[static_cast<std::size_t>(k - 1)];
      vp.position_pic(k) = p[0], vp.intensite_pic(k) = p[1], vp.background_pic(k) = p[2];
    }
    vp.npeak = vp.selected_points_number = n;
    // The point count of the last pattern is set apart from the number of peaks, since the file
    // lists no more peaks than either allows: with two peaks, 5 points give two lines, 1 gives one
    // and 0 gives none.
    vp.Npat = 2;
    vp.nombre_de_points(2) = points;
    // The base level is added to both the intensity and the background in the file: with 5, the
    // peak 250.5 over 12 is written as 255.5 over 17.
    vp.difference_shift = base;
  }
  // With a single pattern shown, the wavelength is that of the pattern on the screen, here number
  // 1, although the peaks belong to pattern 2. A value of 0 stands for an unknown wavelength, and
  // the file then gets 1.
  static void wavelength(float w) {
    vp.nb_pattern_to_plot = 1;
    vp.num_file_on_screen = 1;
    vp.longueur_d_onde(1) = w;
  }
  // The dialog answered: the edits made, then the button.
  void dialog(std::function<void(int)> edits, int button = 1) {
    // The edits are captured by value because they run when the dialog opens, after this function
    // has returned. An empty function leaves the fields as shown.
    drv::answer("Input parameters for Dravik", [edits, button](const drv::Prompt_Info& p) {
      if (edits) edits(p.dialog);
      return drv::Prompt_Reply{button};
    });
  }
  // Both answers are queued under the same title, so their order decides: the first goes to the
  // editor question, the second to the run question.
  void questions(int edit, int run) {
    drv::answer_button("", edit);
    drv::answer_button("", run);
  }
  std::string file() const { return dir->file("hbno.sat"); }
  // The whole file expected after start(). The cases of the table test change these lines by index
  // (6 the output kind, 8 the wavelength and tolerance, 12 the peak count), so a line added or
  // moved here shifts them all.
  static std::vector<std::string> defaults() {
    return {"! Input file for Dravik (QMB)",
            "! created by Vantor: 07-03-2013  at 09:05:41",
            "! PRF data file : /d/hbno 1.5K.prf",
            "TITLE Ho2BaNiO5 at 1.5 K",
            "SPGR  I m m m",
            "CELL  3.75 5.72 11.26 90 90 90",
            "SHORT-OUTPUT",
            "K_COMMENSURATE",
            "CWTOL 2.5    0.3",
            "K_RANGE 0.0  0.5   0.0  0.5   0.0  0.5",
            "K_DIV   100  100  100",
            "! peak_position  peak_intensity  peak_background",
            "2THETA_LIST     2",
            "       20.50000      105.00000       15.00000",
            "       31.25000      255.50000       17.00000"};
  }
  static std::string text_of(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
  }
  std::size_t started() const { return drv::processes().size(); }
};

}  // namespace

TEST_F(VantorSat, TheDefaultsGiveTheKeywordFileAndTheEditorAndTheProgramAreOffered) {
  start();
  std::string shown_title, shown_wavelength;
  // The fields are read before the button is pressed, while the dialog still exists.
  dialog([&](int d) {
    shown_title = drv::field_text(d, 2);
    shown_wavelength = drv::field_text(d, 14);
  });
  drv::answer_file("Save as Dravik input file", dir->file("hbno"));
  drv::answer_button("Vantor message:", 1);
  questions(YES, YES);
  const std::size_t before = started();
  ASSERT_TRUE(run_command(416));
  EXPECT_EQ(shown_title, "Ho2BaNiO5 at 1.5 K") << "a blank title shows the profile file's";
  EXPECT_EQ(shown_wavelength, "2.5");
  EXPECT_EQ(read_file(file()), text_of(defaults())) << "a name without extension gets .sat";
  const auto& p = drv::prompts();
  // Checked first because the indexes below count back from the end and would wrap around on a
  // shorter list.
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p[p.size() - 3].message, "hbno.sat has been created ");
  EXPECT_EQ(p[p.size() - 2].message, "Edit Dravik input file ?");
  EXPECT_EQ(p.back().message, "Run Dravik ?");
  ASSERT_EQ(started(), before + 2);
  const auto& s = drv::processes();
  EXPECT_EQ(s[before].argv, (std::vector<std::string>{"xdg-open", file()}));
  EXPECT_EQ(s[before + 1].argv, (std::vector<std::string>{"dravik", file()}));
  // Bit 2 of the flags marks a start that is waited for.
  EXPECT_EQ(s[before].flags & 2, 0);
  EXPECT_EQ(s[before + 1].flags & 2, 0) << "neither is waited for";
  EXPECT_EQ(vp.selected_points_number, 0) << "the next point selected starts a new selection";
  EXPECT_EQ(vp.current_file_name, "hbno.sat");
}

TEST_F(VantorSat, WhatIsTypedOrChosenChangesOnlyItsLines) {
  // One run of the command: `before` changes the program's state, `edits` the dialog, and
  // `expected` turns the default lines into those wanted. The whole file is compared, so a change
  // in any other line fails too.
  struct Case {
    const char* what;
    std::function<void()> before;
    std::function<void(int)> edits;
    std::function<void(std::vector<std::string>&)> expected;
  };
  const std::vector<Case> cases{
      {"special k-vectors not searched", {}, [](int d) { drv::click_check(d, 18); },
       [](auto& l) { l.erase(l.begin() + 7); }},
      {"blank space group and cell", {},
       [](int d) {
         drv::type_into(d, 4, "");
         drv::type_into(d, 6, "");
       },
       [](auto& l) { l[4] = "SPGR  ", l[5] = "CELL  "; }},
      {"long output", {}, [](int d) { drv::click_check(d, 16); }, [](auto& l) { l[6] = "LONG-OUTPUT"; }},
      {"no output", {}, [](int d) { drv::click_check(d, 17); }, [](auto& l) { l[6] = "NO-OUTPUT"; }},
      {"no peak line", [] { vp.nombre_de_points(2) = 0; }, {},
       [](auto& l) { l.resize(13), l[12] = "2THETA_LIST     0"; }},
      {"more points than listed peaks", [] { vp.nombre_de_points(2) = 5; }, {}, [](auto&) {}},
      {"one point of two peaks", [] { vp.nombre_de_points(2) = 1; }, {},
       [](auto& l) { l.resize(14), l[12] = "2THETA_LIST     1"; }},
      {"no wavelength known", [] { wavelength(0.0f); }, {}, [](auto& l) { l[8] = "CWTOL 1    0.3"; }},
      {"two patterns shown: the first drawn of the range",
       [] {
         // The range covers patterns 1 to 3, but the first is not drawn, so the 1.25 of pattern 2
         // is expected, neither the 2.5 of pattern 1 nor the 3 of pattern 3.
         vp.nb_pattern_to_plot = 2;
         vp.first_file = 1, vp.last_file = 3, vp.step_file = 1;
         vp.trace_pattern(1) = false, vp.trace_pattern(2) = true, vp.trace_pattern(3) = true;
         vp.longueur_d_onde(2) = 1.25f, vp.longueur_d_onde(3) = 3.0f;
       },
       {}, [](auto& l) { l[8] = "CWTOL 1.25    0.3"; }},
      {"typed values as typed",
       {},
       [](int d) {
         drv::type_into(d, 8, "0.25");
         drv::type_into(d, 10, "0 1 0 1 0 0");
         drv::type_into(d, 12, "50 50 1");
         drv::type_into(d, 14, "4.2 dtt1");
       },
       [](auto& l) { l[8] = "CWTOL 4.2 dtt1    0.25", l[9] = "K_RANGE 0 1 0 1 0 0", l[10] = "K_DIV   50 50 1"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    // Must follow start(), which would overwrite the wavelength and the point count set here.
    if (c.before) c.before();
    dialog(c.edits);
    drv::answer_file("Save as Dravik input file", file());
    drv::answer_button("Vantor message:", 1);
    questions(NO, NO);
    ASSERT_TRUE(run_command(416));
    std::vector<std::string> lines = defaults();
    c.expected(lines);
    EXPECT_EQ(read_file(file()), text_of(lines));
  }
}

TEST_F(VantorSat, TypedValuesAreOfferedAgain) {
  start();
  dialog([](int d) {
    drv::type_into(d, 2, "my title");
    drv::type_into(d, 4, "P 1 21/c 1");
    drv::type_into(d, 8, "0.2");
  });
  drv::answer_file("Save as Dravik input file", file());
  drv::answer_button("Vantor message:", 1);
  questions(NO, NO);
  ASSERT_TRUE(run_command(416));
  // The typed group replaces the profile's own, while the title and the tolerance are only seen
  // again through the second dialog.
  EXPECT_EQ(vp.PRF_spgr, "P 1 21/c 1");
  std::array<std::string, 3> shown;
  dialog([&](int d) { shown = {drv::field_text(d, 2), drv::field_text(d, 4), drv::field_text(d, 8)}; },
         rw::IDCANCEL);
  // A value other than 0, so that a cancelled dialog emptying the selection would show.
  vp.selected_points_number = 4;
  const std::size_t asked = drv::prompts().size();
  ASSERT_TRUE(run_command(416));
  EXPECT_EQ(shown, (std::array<std::string, 3>{"my title", "P 1 21/c 1", "0.2"}));
  EXPECT_EQ(drv::prompts().size(), asked + 1) << "a cancelled dialog: no chooser and no question";
  EXPECT_EQ(vp.selected_points_number, 4);
}

TEST_F(VantorSat, ACancelledChooserAsksAboutTheLastFileAndAFileThatCannotBeWrittenAsksNothing) {
  start();
  // No file chosen yet: nothing to offer.
  dialog({});
  drv::answer_button("Save as Dravik input file", rw::IDCANCEL);
  std::size_t asked = drv::prompts().size();
  ASSERT_TRUE(run_command(416));
  EXPECT_EQ(drv::prompts().size(), asked + 2) << "the dialog and the chooser alone";
  // Cancelling the chooser still empties the selection, unlike cancelling the dialog.
  EXPECT_EQ(vp.selected_points_number, 0);
  // A file written, then the chooser cancelled: the questions act on it.
  vp.selected_points_number = 2;
  dialog({});
  drv::answer_file("Save as Dravik input file", file());
  drv::answer_button("Vantor message:", 1);
  questions(NO, NO);
  ASSERT_TRUE(run_command(416));
  // The run before left the selection at 0, so it is filled again.
  vp.selected_points_number = 2;
  dialog({});
  drv::answer_button("Save as Dravik input file", rw::IDCANCEL);
  // Refusing the editor and accepting the program leaves exactly one start, whose argument shows
  // that the name of the earlier file was kept.
  questions(NO, YES);
  const std::size_t before = started();
  ASSERT_TRUE(run_command(416));
  ASSERT_EQ(started(), before + 1);
  EXPECT_EQ(drv::processes().back().argv, (std::vector<std::string>{"dravik", file()}));
  // A folder that does not exist: the failure names the file; no file, no
  // question.
  const std::string bad = dir->file("missing") + "/k.sat";
  vp.selected_points_number = 2;
  dialog({});
  drv::answer_file("Save as Dravik input file", bad);
  // Success and failure come under the same title, so only the text checked below tells them
  // apart.
  drv::answer_button("Vantor message:", 1);
  asked = drv::prompts().size();
  ASSERT_TRUE(run_command(416));
  // The dialog, the chooser and the failure message; a question would make it four.
  EXPECT_EQ(drv::prompts().size(), asked + 3);
  EXPECT_NE(drv::prompts().back().message.find(bad), std::string::npos);
  EXPECT_FALSE(fs::exists(bad));
}
