// The input files of the four indexing programs, reached through the
// dispatcher as the menu sends them: the dialogs answered by title, each
// file's full text for small peak lists of our own, the file's name, the
// wavelength lines, defaults and limits, Cancel and the refusals that write
// nothing, an existing file replaced only after OK, a working directory that
// cannot be written, and the edit and run questions with the starts they
// lead to (recorded by the driver, not run).
#include <cmath>
#include <ctime>
#include <functional>
#include <random>
#include <sstream>

#include "pattern_loader.h"
#include "indexing_inputs.h"
#include "peak_search.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// These titles are the keys that tie a queued answer to the window it is meant for. MESSAGE ends
// at the colon, while the refusals before a dialog come under "Vantor message: " with a trailing
// blank and the DICVOL refusals under a longer title still, so a test has to queue its answer
// under the exact one.
const std::string DICVOL = "Input parameters for DICVOL";
const std::string TREOR = "Input parameters for TREOR";
const std::string ITO = "Input parameters for ITO";
const std::string MCMAILLE = "Input parameters for McMaille";
const std::string MESSAGE = "Vantor message:";
// The buttons of a Yes/No box, as the driver numbers them.
constexpr int YES = 1, NO = 2;

// 17 December 2026, 19:30:05.
std::tm fixed_time() {
  // tm_mon counts from 0 and tm_year from 1900, so 11 is printed as month 12 and 126 as 1900 +
  // 126. The creation line of the DICVOL file depends on this clock; with the real time no
  // byte-for-byte comparison could hold.
  std::tm t{};
  t.tm_mday = 17;
  t.tm_mon = 11;
  t.tm_year = 126;
  t.tm_hour = 19;
  t.tm_min = 30;
  t.tm_sec = 5;
  return t;
}

// Pads on the left with blanks and leaves a longer text whole: right("100.00000", 12) gives three
// blanks and the nine characters. It builds the intensity column of the McMaille file.
std::string right(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// getline drops the line ends, and a file that ends in a newline gives no extra empty element, so
// the sizes the tests check are true line counts and the indices count from 0.
std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> out;
  std::istringstream in(read_file(file));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A dialog answered by the steps (fields typed, boxes clicked), then closed
// with the button; what its fields showed when it opened is kept.
struct Dialog_Answer {
  using Typed = std::vector<std::pair<int, std::string>>;
  // The defaults let {} stand for "change nothing, click OK". With braces, {{}, {8}} types nothing
  // and clicks field 8, {{{4, "50"}}} types 50 into field 4, and {{}, {}, rw::IDCANCEL} only
  // cancels.
  Dialog_Answer(Typed t = {}, std::vector<int> c = {}, int b = rw::IDOK)
      : typed(std::move(t)), clicked(std::move(c)), button(b) {}
  Typed typed;
  std::vector<int> clicked;
  int button;
};
// Shared by the whole file and refilled whenever a dialog queued through answer_dialog opens. A
// test reads it after run_command; if no such dialog opened, it still holds the texts of an
// earlier one.
std::map<int, std::string> shown;  // field -> text as the dialog opened
void answer_dialog(const std::string& title, const Dialog_Answer& a) {
  // The reply is queued here and runs later, inside run_command, when the dialog opens. It
  // captures the answer by value because the argument is often a temporary that is gone by then.
  drv::answer(title, [a](const drv::Prompt_Info& p) {
    shown.clear();
    // Read before anything is typed, so the map holds what the program itself put into the fields:
    // its defaults or the values kept from an earlier use.
    for (int f = 1; f <= 52; ++f) shown[f] = drv::field_text(p.dialog, f);
    for (const auto& [field, text] : a.typed) drv::type_into(p.dialog, field, text);
    for (int field : a.clicked) drv::click_check(p.dialog, field);
    return drv::Prompt_Reply{a.button};
  });
}

// Each test begins with the program started, its main window open and the clock fixed. The values
// the dialogs keep between uses live in indexing_inputs(), outside the fixture, so they are reset
// on both sides of a test; otherwise a number typed in one test would be the default shown in the
// next.
class VantorIndexingInputs : public Started_Test {
 public:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("indexing", "[OPTIONS]\n");
    open_main_window();
    indexing_inputs() = Indexing_Inputs{};
    // Set after the reset, which replaces the whole object and its clock with it.
    indexing_inputs().clock = fixed_time;
  }
  void TearDown() override {
    indexing_inputs() = Indexing_Inputs{};
    Started_Test::TearDown();
  }
  // Pattern 1 read from a two-column file of that name in the folder "data".
  void load(const std::string& name = "quartz.xy", const std::string& text = gaussian_pattern()) {
    fs::create_directories(dir->file("data"));
    // The data file lies in "data" while the written files are looked for by bare name in the
    // working directory. A test thus also shows that the output name is built from the file's own
    // name without its folder.
    const std::string path = dir->file("data/" + name);
    write_file(path, text);
    vp.current_file_name = path;
    vp.Num_file_format = 1;
    // The flag is on for the read alone and off again before any command, so that the dialogs and
    // messages run as they do from the menu.
    vp.run_Vantor_by_command_line = true;
    lecture_fichier();
    vp.run_Vantor_by_command_line = false;
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on and may
    // fail again further down.
    ASSERT_TRUE(vp.Lecture_ok);
    ASSERT_EQ(vp.Npat, 1);
    vp.legend_main.text = "Quartz test";
  }
  // The store as the point selection leaves it: pattern Npat + 1 holds the
  // points, which are also the selection's lists.
  void select(const std::vector<std::pair<float, float>>& points) {
    // Npat is set to 2, not increased, so a second call overwrites the first list: select_many(19)
    // followed by select_many(20) leaves twenty points. This relies on load having left a single
    // pattern in column 1.
    const int s = vp.Npat = 2;
    vp.select_point_X.clear();
    vp.select_point_Y.clear();
    for (std::size_t k = 0; k < points.size(); ++k) {
      // Store columns are numbered from 1 and the vector from 0, hence k + 1. The same points go
      // into the selection's lists, which keep the two in step.
      vp.X(static_cast<int>(k) + 1, s) = points[k].first;
      vp.Y(static_cast<int>(k) + 1, s) = points[k].second;
      vp.select_point_X.push_back(points[k].first);
      vp.select_point_Y.push_back(points[k].second);
    }
    vp.nombre_de_points(s) = static_cast<int>(points.size());
    vp.selected_points_number = static_cast<int>(points.size());
    // These two flags say where the peaks come from. With peak_search on they are the selection;
    // mark() turns both off, which makes the program take the pattern after the last one.
    vp.peak_search = true;
    vp.auto_peak_search = false;
  }
  void select_example() { select({{20.85678f, 1234.5f}, {26.63912f, 5678.25f}}); }
  // n selected points 20 + k, 100 k.
  void select_many(int n) {
    std::vector<std::pair<float, float>> p;
    // The first point is 21 with intensity 100 and the last 20 + n with 100 n, so select_many(30)
    // ends at 50 with 3000. Whole numbers are exact in single precision and print without
    // rounding.
    for (int k = 1; k <= n; ++k) p.push_back({20.0f + static_cast<float>(k), 100.0f * static_cast<float>(k)});
    select(p);
  }
  // Marked points in the pattern after the last one held.
  void mark(const std::vector<float>& x) {
    // Npat is not advanced, unlike in select(): the points have to stay one past the last pattern.
    // A test that has called select() must put Npat back to 1 first, or the points land in column
    // 3. Positions alone are written, as marked points have no intensity of their own.
    const int m = vp.Npat + 1;
    for (std::size_t k = 0; k < x.size(); ++k) vp.X(static_cast<int>(k) + 1, m) = x[k];
    vp.nombre_de_points(m) = static_cast<int>(x.size());
    vp.selected_points_number = static_cast<int>(x.size());
    vp.peak_search = vp.auto_peak_search = false;
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    // Goes through all prompts recorded so far, not just those of the last command. Tests that run
    // several commands therefore look at back(), and those that check the size run one command or
    // expect none.
    for (const drv::Prompt_Info& p : drv::prompts())
      if (p.kind == drv::PromptMessageBox) out.push_back(p.title + "|" + p.message);
    return out;
  }
  // The two questions after a file, answered.
  void answer_questions(int edit, int run) {
    // Both boxes have an empty title, so the order of the two calls is what tells them apart: the
    // edit question comes first, then the run question.
    drv::answer_button("", edit);
    drv::answer_button("", run);
  }
};

// ---- the first program

TEST_F(VantorIndexingInputs, DicvolFileOfTheExampleByteForByteWithItsQuestions) {
  load();
  select_example();
  // Job type 2 makes the WAVE line a doublet, two wavelengths and the ratio 0.5. Type 1, used in
  // the case tables, repeats one wavelength with the ratio 1.0.
  vp.peak_search_jobtyp = 2;
  answer_dialog(DICVOL, {});
  drv::answer_button(MESSAGE, rw::IDOK);
  answer_questions(YES, YES);
  // Dialog, file, message, questions and starts all happen inside this call, so every answer has
  // to be queued before it.
  EXPECT_TRUE(run_command(411));
  // The dialog opened with the plot's title, the list's count, the copper
  // wavelength and the first-use values.
  EXPECT_EQ(shown[2], "Quartz test");
  EXPECT_EQ(shown[4], "2");
  EXPECT_EQ(shown[19], "25");
  EXPECT_EQ(shown[31], "2500");
  EXPECT_FLOAT_EQ(std::stof(shown[34]), 1.540598f);
  EXPECT_EQ(shown[43], "0.03");
  EXPECT_EQ(shown[45], "10");
  EXPECT_EQ(shown[47], "0");
  // The whole text is compared, blanks included, such as the one before the newline of the N,ITYPE
  // line. Ten lines precede the peaks; the other DICVOL tests count on this when they take l[6]
  // for the counts, l[7] for the limits, l[9] for the options and l[10] for the first peak.
  EXPECT_EQ(read_file("quartz.dic"),
            "# Input file for WDICVOL06 (created by Vantor)\n"
            "# created by Vantor: 17-12-2026  at 19:30:05\n"
            "! DATA FILE: quartz.xy\n"
            "! INSTRM: 10\n"
            "! WAVE:   1.54060  1.54439   0.5\n"
            " Quartz test\n"
            "   2   2   1   0   0   0   0   0                      ! N,ITYPE,JC,JT,JH,JO,JM,JTR \n"
            "  25.0  25.0  25.0      0.0   2500.0  90.0 125.0      ! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX\n"
            "  1.54060    0.000    0.000    0.000                  ! WAVE,POIMOL,DENS,DELDEN\n"
            "    0.030   10.000   0   0   1   0   1                "
            "! EPS, FOM, N_IMP, ZERO_search, ZERO_refinement, DV06_option, ISUP\n"
            "         20.85678       1234.50000\n"
            "         26.63912       5678.25000\n");
  EXPECT_EQ(vp.dicvol_file, "quartz.dic");
  EXPECT_TRUE(vp.click_on_ok);
  const std::vector<std::string> m = messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0], "Vantor message:|quartz.dic file has been created");
  EXPECT_EQ(m[1], "|Edit DICVOL06 input file ?");
  EXPECT_EQ(m[2], "|Run DICVOL06 ?");
  // The editor, then the program, each on the file, neither waited for.
  ASSERT_EQ(drv::processes().size(), 2u);
  // The file is passed by bare name, so both programs depend on being started in the directory
  // where it was written.
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{vp.my_editor, "quartz.dic"}));
  EXPECT_EQ(drv::processes()[1].argv, (std::vector<std::string>{vp.dicvol, "quartz.dic"}));
}

TEST_F(VantorIndexingInputs, DicvolCasesOfCountsSpacingImpuritiesNamesWavelengthsAndLimits) {
  struct Case {
    std::string name, data;
    // Runs after the load and before the dialog opens. It gets the fixture as an argument because
    // the lambdas in the table capture nothing and still need the select helpers.
    std::function<void(VantorIndexingInputs&)> before;
    Dialog_Answer answer;
    std::string file;  // blank: no file written
    std::function<void(const std::vector<std::string>&)> check;
  };
  // Some cases test how text is fitted to the file. An edge of 1000 needs six characters as 1000.0
  // and its field has five, so asterisks fill it. A title of 70 characters is cut to 64, the sixty
  // a's and "bcde", after the leading blank. For mno2.run.xy the output name is cut at the first
  // dot, while the DATA FILE line keeps the full name.
  const std::vector<Case> cases = {
      {"thirty points, fifty typed", "quartz.xy", [](VantorIndexingInputs& t) { t.select_many(30); },
       {{{4, "50"}}}, "quartz.dic",
       [](const std::vector<std::string>& l) {
         // The proposed count stops at 20 although 30 points are listed, and a typed 50 is brought
         // down to the 30 that exist. The file then has 10 + 30 = 40 lines, the last one being
         // point 30 at 50 with intensity 3000.
         EXPECT_EQ(shown[4], "20");
         ASSERT_EQ(l.size(), 40u);
         EXPECT_EQ(l[6].substr(0, 4), "  30");
         EXPECT_EQ(l[39], "         50.00000       3000.00000");
       }},
      // The positions below by numpy (from the single-precision positions
      // and wavelength, the result in single precision): d = 1.540598 /
      // (2 sin(2theta / 2)), theta, Q = 1e4 / d^2; from Q, d = 2 pi / Q.
      {"a Q plot preselects no spacing type: the lines go as their d-spacings", "quartz.xy",
       [](VantorIndexingInputs& t) {
         t.select_example();
         // On a Q plot the position 20.85678 becomes 2 pi / 20.85678 = 0.30125, and the file
         // declares type 3, the code for d-spacings. The declared type and the converted positions
         // have to change together.
         vp.X_space = 2;
       },
       {}, "quartz.dic",
       [](const std::vector<std::string>& l) {
         EXPECT_EQ(l[6].substr(0, 8), "   2   3");
         ASSERT_EQ(l.size(), 12u);
         EXPECT_EQ(l[10], "          0.30125       1234.50000");
         EXPECT_EQ(l[11], "          0.23586       5678.25000");
       }},
      {"2theta data with d-spacings chosen: the lines in d", "quartz.xy",
       [](VantorIndexingInputs& t) { t.select_example(); }, {{}, {8}}, "quartz.dic",
       [](const std::vector<std::string>& l) {
         EXPECT_EQ(l[6].substr(0, 8), "   2   3");
         ASSERT_EQ(l.size(), 12u);
         // For the first peak theta is 10.42839 degrees, and 1.540598 / (2 sin theta) gives
         // 4.25564. The intensity is carried over unchanged.
         EXPECT_EQ(l[10], "          4.25564       1234.50000");
         EXPECT_EQ(l[11], "          3.34357       5678.25000");
       }},
      {"2theta data with theta chosen: the lines in theta", "quartz.xy",
       [](VantorIndexingInputs& t) { t.select_example(); }, {{}, {6}}, "quartz.dic",
       [](const std::vector<std::string>& l) {
         EXPECT_EQ(l[6].substr(0, 8), "   2   1");
         ASSERT_EQ(l.size(), 12u);
         EXPECT_EQ(l[10], "         10.42839       1234.50000");
         EXPECT_EQ(l[11], "         13.31956       5678.25000");
       }},
      {"2theta data with Q chosen: the lines as 1e4 / d^2", "quartz.xy",
       [](VantorIndexingInputs& t) { t.select_example(); }, {{}, {9}}, "quartz.dic",
       [](const std::vector<std::string>& l) {
         EXPECT_EQ(l[6].substr(0, 8), "   2   4");
         ASSERT_EQ(l.size(), 12u);
         // Follows from the d-spacing of the case above: 1e4 / 4.25564^2 is about 552.166. This Q
         // differs from the 2 pi / d of a Q plot, so the two must not be exchanged.
         EXPECT_EQ(l[10], "        552.16583       1234.50000");
         EXPECT_EQ(l[11], "        894.49567       5678.25000");
       }},
      {"time-of-flight data: no spacing type holds them, no file", "quartz.xy",
       [](VantorIndexingInputs& t) {
         t.select_example();
         vp.data_2theta = false;
         vp.data_tof = true;
       },
       {{}, {7}}, "",
       [](const std::vector<std::string>&) {
         // The message is read from the last prompt, so the guard matters: back() on an empty list
         // would be undefined.
         ASSERT_FALSE(drv::prompts().empty());
         EXPECT_EQ(drv::prompts().back().title, "Vantor message: DICVOL input file");
         EXPECT_EQ(drv::prompts().back().message,
                   " ! The peak at 20.85678 (time of flight) has no 2theta for the wavelength 1.54060: the DICVOL "
                   "input file is not written !");
       }},
      {"impurities -3 with three lines", "quartz.xy", [](VantorIndexingInputs& t) { t.select_many(3); },
       {{{47, "-3"}}}, "",
       [](const std::vector<std::string>&) {
         ASSERT_FALSE(drv::prompts().empty());
         EXPECT_EQ(drv::prompts().back().title, "Vantor message: DICVOL input file");
         // The size of the number is compared with the peak count, sign aside: -3 is refused with
         // three lines, while the next case writes -2, which leaves one line that is no impurity.
         EXPECT_EQ(drv::prompts().back().message, "! Number of impurity lines = Number of peaks !");
       }},
      {"impurities -2 with three lines", "quartz.xy", [](VantorIndexingInputs& t) { t.select_many(3); }, {{{47, "-2"}}},
       "quartz.dic", [](const std::vector<std::string>& l) { EXPECT_EQ(l[9].substr(18, 4), "  -2"); }},
      {"a data file of two dots", "mno2.run.xy", [](VantorIndexingInputs& t) { t.select_example(); },
       {}, "mno2.dic", [](const std::vector<std::string>& l) { EXPECT_EQ(l[2], "! DATA FILE: mno2.run.xy"); }},
      {"molybdenum doublets", "quartz.xy",
       [](VantorIndexingInputs& t) {
         t.select_example();
         vp.peak_search_jobtyp = 3;
       },
       {}, "quartz.dic",
       [](const std::vector<std::string>& l) { EXPECT_EQ(l[4], "! WAVE:   0.70926  0.71354   0.5"); }},
      {"single peaks", "quartz.xy", [](VantorIndexingInputs& t) { t.select_example(); }, {{{34, "1.2"}}}, "quartz.dic",
       [](const std::vector<std::string>& l) {
         EXPECT_EQ(l[4], "! WAVE:   1.20000  1.20000  1.0");
         EXPECT_EQ(l[8].substr(0, 9), "  1.20000");
         // The typed wavelength does not stay in the file alone; it replaces the one held for
         // pattern 1 and is used from then on.
         EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.2f);
       }},
      {"an edge too wide for its field", "quartz.xy", [](VantorIndexingInputs& t) { t.select_example(); },
       {{{19, "1000"}}},
       "quartz.dic", [](const std::vector<std::string>& l) { EXPECT_EQ(l[7].substr(0, 7), " ***** "); }},
      {"a blank title, symmetries and options ticked", "quartz.xy", [](VantorIndexingInputs& t) { t.select_example(); },
       {{{2, "   "}}, {12, 15, 48, 49, 50}}, "quartz.dic",
       [](const std::vector<std::string>& l) {
         EXPECT_EQ(l[5], "  DICVOL input parameters:");
         EXPECT_EQ(l[6].substr(0, 32), "   2   2   0   1   0   0   1   0");
         // The three clicks turn the first-use options 0 1 0 into 1 0 1, so the zero refinement,
         // on at first, goes off. The 0 in front is the impurity count.
         EXPECT_EQ(l[9].substr(18, 16), "   0   1   0   1");
       }},
      {"a title of seventy characters", "quartz.xy", [](VantorIndexingInputs& t) { t.select_example(); },
       {{{2, std::string(60, 'a') + "bcdefghijk"}}}, "quartz.dic",
       [](const std::vector<std::string>& l) { EXPECT_EQ(l[5], " " + std::string(60, 'a') + "bcde"); }},
      {"d spacing data", "quartz.xy", [](VantorIndexingInputs& t) {
         t.select_example();
         vp.X_space = 3;
         vp.data_2theta = false;
       },
       {}, "quartz.dic",
       [](const std::vector<std::string>& l) {
         EXPECT_EQ(l[6].substr(0, 8), "   2   3");
         EXPECT_EQ(l[9].substr(0, 9), "    0.000");  // no angle data: EPS 0 at the first use
       }},
      {"a cell edge that does not read ends without a file", "quartz.xy",
       [](VantorIndexingInputs& t) { t.select_example(); },
       {{{21, "abc"}}}, "", [](const std::vector<std::string>&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything a case could inherit is set up anew: kept dialog values, driver, parameters,
    // store and window. Without it the spacing type chosen in one case would be written in a later
    // one that chooses none.
    indexing_inputs() = Indexing_Inputs{};
    indexing_inputs().clock = fixed_time;
    drv::start();
    vp = Vantor_Params{};
    start_store();
    open_main_window();
    // The files on disk outlive the reset above. Removing both output names makes a file found
    // afterwards proof that this case wrote it.
    fs::remove("quartz.dic");
    fs::remove("mno2.dic");
    load(c.data);
    // Set before the case's own step, so that the molybdenum case can replace it by 3.
    vp.peak_search_jobtyp = 1;
    c.before(*this);
    answer_dialog(DICVOL, c.answer);
    // Answers are queued for every box a case might reach, a written file as well as a refusal;
    // each case uses just the ones on its path.
    drv::answer_button(MESSAGE, rw::IDOK);
    drv::answer_button("Vantor message: DICVOL input file", rw::IDOK);
    answer_questions(NO, NO);
    EXPECT_TRUE(run_command(411));
    if (c.file.empty()) {
      EXPECT_FALSE(fs::exists("quartz.dic"));
      EXPECT_TRUE(drv::processes().empty());
      // A refused case has no lines to hand over; its check looks at the recorded prompts instead.
      c.check({});
    } else {
      ASSERT_TRUE(fs::exists(c.file));
      EXPECT_EQ(vp.dicvol_file, c.file);
      c.check(lines_of(c.file));
      // No to both questions: nothing started.
      EXPECT_TRUE(drv::processes().empty());
    }
  }
}

TEST_F(VantorIndexingInputs, DicvolKeepsTypedValuesAndTheSpacingTypeForTheNextUse) {
  load();
  select_example();
  // Types two values and picks d-spacings by field 8, to see which of them come back at the next
  // use.
  answer_dialog(DICVOL, {{{19, "30"}, {43, "0.05"}}, {8}});
  drv::answer_button(MESSAGE, rw::IDOK);
  answer_questions(NO, NO);
  EXPECT_TRUE(run_command(411));
  EXPECT_EQ(lines_of("quartz.dic")[6].substr(0, 8), "   2   3");
  // Next use on a Q plot: nothing preselected, the kept type written; the
  // kept values are the fields' texts, the boxes start as at first.
  vp.X_space = 2;
  answer_dialog(DICVOL, {});
  drv::answer_button(MESSAGE, rw::IDOK);
  answer_questions(NO, NO);
  EXPECT_TRUE(run_command(411));
  // The text comes back as it was typed, "30", not in the file's format "30.0".
  EXPECT_EQ(shown[19], "30");
  EXPECT_EQ(shown[43], "0.05");
  const std::vector<std::string> l = lines_of("quartz.dic");
  EXPECT_EQ(l[6].substr(0, 12), "   2   3   1");
  EXPECT_EQ(l[7].substr(0, 6), "  30.0");
  EXPECT_EQ(l[9].substr(0, 9), "    0.050");
}

TEST_F(VantorIndexingInputs, DicvolWavelengthZeroShowsCopperAndKeepsItAfterCancel) {
  load();
  select_example();
  vp.longueur_d_onde(1) = 0.0f;
  // An earlier file under the output name shows that Cancel neither empties nor rewrites it; the
  // missing file of a fresh directory would not tell the difference.
  write_file("quartz.dic", "an earlier file\n");
  answer_dialog(DICVOL, {{}, {}, rw::IDCANCEL});
  EXPECT_TRUE(run_command(411));
  EXPECT_FLOAT_EQ(std::stof(shown[34]), 1.540598f);
  // The copper value is stored when the dialog is filled, not when OK is clicked, so Cancel does
  // not bring the 0 back.
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.540598f);
  EXPECT_EQ(read_file("quartz.dic"), "an earlier file\n");
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(vp.click_on_ok);
  // OK replaces it.
  answer_dialog(DICVOL, {});
  drv::answer_button(MESSAGE, rw::IDOK);
  // No to editing does not skip the run question: a single process is started, the program itself.
  answer_questions(NO, YES);
  EXPECT_TRUE(run_command(411));
  EXPECT_EQ(lines_of("quartz.dic")[0], "# Input file for WDICVOL06 (created by Vantor)");
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{vp.dicvol, "quartz.dic"}));
}

// The working directory gone: the file cannot be created.
TEST_F(VantorIndexingInputs, AnUnwritableWorkingDirectoryIsReportedWithTheFileNameAndNoQuestion) {
  load();
  select_example();
  fs::create_directories(dir->file("gone"));
  fs::current_path(dir->file("gone"));
  // A directory removed while it is the current one accepts no new file whatever rights the user
  // has, which makes the failure certain without touching permissions.
  fs::remove(dir->file("gone"));
  answer_dialog(DICVOL, {});
  drv::answer_button(MESSAGE, rw::IDOK, true);
  EXPECT_TRUE(run_command(411));
  // Back to an existing directory before the checks with relative names and before the fixture
  // cleans up.
  fs::current_path(dir->path);
  const std::vector<std::string> m = messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0], "Vantor message:|! Error opening the quartz.dic file !");
  EXPECT_TRUE(drv::processes().empty());
  // The dialog was closed with OK, yet the flag ends false, just as after Cancel: it stays true
  // only when the file was written.
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_FALSE(fs::exists("quartz.dic"));
}

// The list of a real automatic search on twelve peaks of our own.
TEST_F(VantorIndexingInputs, APeakSearchListGivesThreeNumbersAPeak) {
  const std::vector<double> tops = {12, 17, 22, 27, 32, 37, 42, 47, 52, 57, 62, 67};
  std::string text;
  // The step 0.02 is not exact in binary and its error adds up over 3000 steps; the small margin
  // keeps the last point at 70 from being lost.
  for (double x = 10.0; x <= 70.0 + 1e-9; x += 0.02) {
    double y = 100.0;
    // Each peak is 2000 high over a background of 100 with a standard deviation of 0.06, about
    // 0.14 wide at half height or seven steps, and the peaks lie 5 apart, so they do not overlap.
    for (double t : tops) y += 2000.0 * std::exp(-0.5 * (x - t) * (x - t) / (0.06 * 0.06));
    std::ostringstream row;
    // The stream's default of six significant digits would round an intensity such as 1234.567 to
    // 1234.57.
    row.precision(10);
    row << x << ' ' << y << '\n';
    text += row.str();
  }
  load("quartz.xy", text);
  // The whole pattern plotted, alone.
  vp.borne_inf_x = 10.0f;
  vp.borne_sup_x = 70.0f;
  vp.nb_pattern_to_plot = 1;
  vp.trace_pattern(1) = true;
  vp.sup_file = true;
  drv::answer_button("Vantor message: Automatic peaks search results:", rw::IDOK, true);
  // Dialogs get OK and every other box No. The edit and run questions of the later command 411
  // have an empty title too, which is why answer_questions is not called in this test.
  drv::answer("", [](const drv::Prompt_Info& p) {
    return drv::Prompt_Reply{p.kind == drv::PromptDialog ? rw::IDOK : NO};
  }, true);
  EXPECT_TRUE(run_command(401));
  ASSERT_EQ(vp.selected_points_number, 12);
  answer_dialog(DICVOL, {});
  drv::answer_button(MESSAGE, rw::IDOK);
  EXPECT_TRUE(run_command(411));
  const std::vector<std::string> l = lines_of("quartz.dic");
  ASSERT_EQ(l.size(), 22u);
  EXPECT_EQ(l[6].substr(0, 4), "  12");
  // ISUP is 2 here and 1 for hand-selected points. It goes with the number of values per line:
  // three from the automatic search, two from a selection.
  EXPECT_EQ(l[9].substr(34, 4), "   2");
  for (std::size_t k = 0; k < tops.size(); ++k) {
    std::istringstream row(l[10 + k]);
    std::vector<double> v;
    for (double d; row >> d;) v.push_back(d);
    ASSERT_EQ(v.size(), 3u) << l[10 + k];
    EXPECT_NEAR(v[0], tops[k], 0.03);
    // position_pic counts from 1. The margin covers the rounding to five decimals, at most
    // 0.000005, and the conversion from single precision.
    EXPECT_NEAR(v[0], vp.position_pic(static_cast<int>(k) + 1), 1e-5);
  }
}

// ---- the second program

TEST_F(VantorIndexingInputs, TreorFileOfTheExampleByteForByteWithItsQuestions) {
  load();
  select_example();
  vp.peak_search_jobtyp = 2;
  answer_dialog(TREOR, {});
  drv::answer_button(MESSAGE, rw::IDOK);
  answer_questions(YES, YES);
  EXPECT_TRUE(run_command(412));
  EXPECT_EQ(shown[9], "1500");
  EXPECT_EQ(shown[11], "125");
  EXPECT_EQ(shown[13], "20");
  EXPECT_FLOAT_EQ(std::stof(shown[16]), 1.540598f);
  EXPECT_EQ(shown[18], "0");
  EXPECT_EQ(shown[21], "10");
  // The peak list ends with a line holding one blank, and the keywords follow it. With two peaks
  // the file has 14 lines; the cases below expect 13 when MONO or MERIT is left out.
  EXPECT_EQ(read_file("quartz.inp"),
            "! DATA FILE: quartz.xy\n"
            "! INSTRM: 10\n"
            "! WAVE:   1.54060  1.54439   0.5\n"
            " Quartz test\n"
            "         20.85678       1234.50000\n"
            "         26.63912       5678.25000\n"
            " \n"
            "  CHOICE=3,\n"
            "  WAVE= 1.54060,\n"
            "  MONO=125.00,\n"
            "  VOL=  1500.,\n"
            "  CEM=  20.,\n"
            "  MERIT=  10.,\n"
            "  END*\n");
  EXPECT_EQ(vp.treor_file, "quartz.inp");
  const std::vector<std::string> m = messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0], "Vantor message:|quartz.inp file has been created");
  EXPECT_EQ(m[1], "|Edit WTREOR90 input file ?");
  EXPECT_EQ(m[2], "|Run WTREOR90 ?");
  ASSERT_EQ(drv::processes().size(), 2u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{vp.my_editor, "quartz.inp"}));
  EXPECT_EQ(drv::processes()[1].argv, (std::vector<std::string>{vp.treor, "quartz.inp"}));
}

TEST_F(VantorIndexingInputs, TreorCasesOfOptionalLinesNamesWavelengthsAndSpacing) {
  struct Case {
    std::string name, data_file;
    // Takes no fixture, unlike the DICVOL table: the loop has already loaded and selected, and a
    // case just adjusts vp afterwards.
    std::function<void()> before;
    Dialog_Answer answer;
    std::string file;
    std::function<void(const std::vector<std::string>&)> check;
  };
  // Compares whole lines, so blanks and the closing comma count. The table's lambdas hold it by
  // reference, which is fine as it lives to the end of the test.
  auto has = [](const std::vector<std::string>& l, const std::string& line) {
    return std::find(l.begin(), l.end(), line) != l.end();
  };
  const std::vector<Case> cases = {
      {"BETAmax 0 leaves out MONO", "quartz.xy", [] {}, {{{11, "0"}}}, "quartz.inp",
       [&](const std::vector<std::string>& l) {
         EXPECT_FALSE(has(l, "  MONO=  0.00,"));
         // The length is the stronger check: 13 lines mean that MONO is gone in whatever format it
         // might have been written.
         EXPECT_EQ(l.size(), 13u);
       }},
      {"a cell edge of 0 writes 20", "quartz.xy", [] {}, {{{13, "0"}}}, "quartz.inp",
       [&](const std::vector<std::string>& l) { EXPECT_TRUE(has(l, "  CEM=  20.,")); }},
      {"a negative cell edge writes 20", "quartz.xy", [] {}, {{{13, "-5"}}}, "quartz.inp",
       [&](const std::vector<std::string>& l) { EXPECT_TRUE(has(l, "  CEM=  20.,")); }},
      {"MERIT 0 leaves out MERIT", "quartz.xy", [] {}, {{{21, "0"}}}, "quartz.inp",
       [&](const std::vector<std::string>& l) {
         EXPECT_EQ(l.size(), 13u);
         EXPECT_EQ(l[11], "  CEM=  20.,");
       }},
      {"a.b.dat gives a.inp", "a.b.dat", [] {}, {}, "a.inp",
       [&](const std::vector<std::string>& l) { EXPECT_EQ(l[0], "! DATA FILE: a.b.dat"); }},
      {"a name without a dot", "quartzdata", [] {}, {}, "quartzdata.inp", [&](const std::vector<std::string>&) {}},
      {"a wavelength typed as 0", "quartz.xy", [] {}, {{{16, "0"}}}, "quartz.inp",
       [&](const std::vector<std::string>& l) {
         EXPECT_EQ(l[2], "! WAVE:   1.54060  1.54060  1.0");
         EXPECT_TRUE(has(l, "  WAVE= 1.54060,"));
         // The 0 is replaced by copper in the file and in the program's own value, so the next
         // dialog does not meet the 0 again.
         EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.5405982f);
       }},
      {"molybdenum doublets", "quartz.xy", [] { vp.peak_search_jobtyp = 3; }, {}, "quartz.inp",
       [&](const std::vector<std::string>& l) { EXPECT_EQ(l[2], "! WAVE:   0.70926  0.71354   0.5"); }},
      // The positions below by numpy, as in the DICVOL cases.
      {"a Q plot at the first use: the lines as their d-spacings", "quartz.xy", [] { vp.X_space = 2; }, {},
       "quartz.inp",
       [&](const std::vector<std::string>& l) {
         // TREOR's codes are not those of DICVOL: d-spacings are 4 here and 3 there, 2theta is 3
         // here and 2 there, theta is 2 here and 1 there.
         EXPECT_TRUE(has(l, "  CHOICE=4,"));
         EXPECT_EQ(l[4], "          0.30125       1234.50000");
       }},
      {"theta chosen, a blank title: the lines in theta", "quartz.xy", [] {}, {{{2, ""}}, {4}}, "quartz.inp",
       [&](const std::vector<std::string>& l) {
         EXPECT_EQ(l[3], "  TREOR input parameters:");
         EXPECT_TRUE(has(l, "  CHOICE=2,"));
         EXPECT_EQ(l[4], "         10.42839       1234.50000");
         EXPECT_EQ(l[5], "         13.31956       5678.25000");
       }},
      {"d-spacings chosen for 2theta data: the lines in d", "quartz.xy", [] {}, {{}, {6}}, "quartz.inp",
       [&](const std::vector<std::string>& l) {
         EXPECT_TRUE(has(l, "  CHOICE=4,"));
         EXPECT_EQ(l[4], "          4.25564       1234.50000");
       }},
      {"marked points write their position alone", "quartz.xy",
       [] {
         // select_example has already filled pattern 2. Setting Npat back to 1 makes it the
         // pattern after the last one, and just its positions are overwritten. The old intensities
         // 1234.5 and 5678.25 are still in the store, so lines without them show that marked
         // points take no intensity.
         vp.peak_search = false;
         vp.Npat = 1;
         vp.nombre_de_points(2) = 2;
         vp.X(1, 2) = 30.5f;
         vp.X(2, 2) = 31.25f;
       },
       {}, "quartz.inp", [&](const std::vector<std::string>& l) {
         EXPECT_EQ(l[4], "         30.50000");
         EXPECT_EQ(l[5], "         31.25000");
         EXPECT_EQ(l[6], " ");
       }},
      {"a MERIT that does not read ends without a file", "quartz.xy", [] {}, {{{21, "x"}}}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock is not fixed again here, since the TREOR file has no creation line.
    indexing_inputs() = Indexing_Inputs{};
    drv::start();
    vp = Vantor_Params{};
    start_store();
    open_main_window();
    for (const char* f : {"quartz.inp", "a.inp", "quartzdata.inp"}) fs::remove(f);
    load(c.data_file);
    vp.peak_search_jobtyp = 1;
    select_example();
    c.before();
    answer_dialog(TREOR, c.answer);
    drv::answer_button(MESSAGE, rw::IDOK);
    answer_questions(NO, NO);
    EXPECT_TRUE(run_command(412));
    EXPECT_TRUE(drv::processes().empty());
    // The refused case has an empty check, and calling an empty std::function throws, so the loop
    // must move on before the call. A value that does not read ends without any message.
    if (c.file.empty()) {
      EXPECT_FALSE(fs::exists("quartz.inp"));
      EXPECT_TRUE(messages().empty());
      continue;
    }
    ASSERT_TRUE(fs::exists(c.file));
    EXPECT_EQ(vp.treor_file, c.file);
    c.check(lines_of(c.file));
  }
}

// ---- the third program

TEST_F(VantorIndexingInputs, ItoFileOfTwentyPeaksAndTheDispatchersCount) {
  load();
  select_many(19);
  // Zeroed because the count of twenty can also be met by npeak, as the step further down shows.
  vp.npeak = 0;
  drv::answer_button("Vantor message: ", rw::IDOK);
  EXPECT_TRUE(run_command(413));
  EXPECT_EQ(messages().back(), "Vantor message: |!20 selected peaks are necessary to run ITO!");
  EXPECT_EQ(prompts_titled(ITO), 0);
  // Twenty peaks held by the profile fit let nineteen listed pass.
  vp.npeak = 20;
  answer_dialog(ITO, {{{7, "0.02"}}, {}, rw::IDCANCEL});
  EXPECT_TRUE(run_command(413));
  EXPECT_EQ(prompts_titled(ITO), 1);
  EXPECT_FALSE(fs::exists("quartz.ito"));
  vp.npeak = 0;
  select_many(20);
  answer_dialog(ITO, {});
  drv::answer_button(MESSAGE, rw::IDOK);
  EXPECT_TRUE(run_command(413));
  EXPECT_EQ(shown[2], "Quartz test");
  EXPECT_FLOAT_EQ(std::stof(shown[5]), 1.540598f);
  // The 0.02 typed before the Cancel above was dropped: the field shows the first value again.
  EXPECT_EQ(shown[7], "0");
  std::string expected =
      "NAME= Quartz test\n"
      "00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6 0\n"
      "   0.00000   4.00000  14.00000   0.00000\n";
  // ITO gets positions alone, in fifteen characters and without the intensities 100 to 2000 that
  // the selection holds.
  for (int k = 1; k <= 20; ++k) expected += "       " + std::to_string(20 + k) + ".00000\n";
  expected += "0.0 \nEND\n";
  EXPECT_EQ(read_file("quartz.ito"), expected);
  EXPECT_EQ(vp.ito_file, "quartz.ito");
  EXPECT_EQ(messages().back(), "Vantor message:|quartz.ito file has been created");
  EXPECT_TRUE(drv::processes().empty());  // neither edited nor run
}

TEST_F(VantorIndexingInputs, ItoBlankTitleWavelengthZeroKeptZeroShiftAndName) {
  load("a.b.dat");
  select_many(20);
  // Unlike DICVOL, which puts copper into the field at once, ITO leaves a held 0 as it is, and the
  // second line of the file shrinks to "9".
  vp.longueur_d_onde(1) = 0.0f;
  answer_dialog(ITO, {{{2, ""}, {7, "0.125"}}});
  drv::answer_button(MESSAGE, rw::IDOK);
  EXPECT_TRUE(run_command(413));
  EXPECT_EQ(shown[5], "0");  // shown as held
  std::vector<std::string> l = lines_of("a.ito");
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], "NAME=  ITO input parameters:");
  EXPECT_EQ(l[1], "9");
  EXPECT_EQ(l[2], "   0.12500   4.00000  14.00000   0.00000");
  // The zero shift typed is the field's text at the next use.
  answer_dialog(ITO, {{}, {}, rw::IDCANCEL});
  EXPECT_TRUE(run_command(413));
  EXPECT_EQ(shown[7], "0.125");
  // A zero shift that does not read: no file, the wavelength read before it kept.
  fs::remove("a.ito");
  answer_dialog(ITO, {{{5, "1.2"}, {7, "zero"}}});
  EXPECT_TRUE(run_command(413));
  EXPECT_FALSE(fs::exists("a.ito"));
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.2f);
}

// ---- the fourth program

TEST_F(VantorIndexingInputs, McmailleFileOfSelectedAndMarkedPoints) {
  load("a.b.dat");
  select_many(20);
  answer_dialog(MCMAILLE, {{{2, "Test"}}});
  drv::answer_button(MESSAGE, rw::IDOK);
  EXPECT_TRUE(run_command(414));
  std::string expected =
      "Test\n"
      "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)\n"
      "  1.540598   0.000  3\n"
      "! List of 2theta positions, intensity (min.=20)\n";
  for (int k = 1; k <= 20; ++k)
    expected += "      " + std::to_string(20 + k) + ".00000  " + right(std::to_string(100 * k) + ".00000", 12) + "\n";
  EXPECT_EQ(read_file("a_mcmy.dat"), expected);
  EXPECT_EQ(vp.mcmaille_file, "a_mcmy.dat");
  EXPECT_EQ(messages().back(), "Vantor message:|a_mcmy.dat file has been created");
  // Marked points carry 100.0; a wavelength typed as 0 is written as copper
  // and stays; a blank title takes the default.
  std::vector<float> x;
  for (int k = 1; k <= 20; ++k) x.push_back(20.85678f + static_cast<float>(k - 1));
  // The selection above left Npat at 2. It goes back to 1 so that mark() writes into pattern 2.
  vp.Npat = 1;
  mark(x);
  answer_dialog(MCMAILLE, {{{2, ""}, {5, "0"}}});
  drv::answer_button(MESSAGE, rw::IDOK);
  EXPECT_TRUE(run_command(414));
  const std::vector<std::string> l = lines_of("a_mcmy.dat");
  // Four lines of title, remarks and wavelength, then the twenty peaks.
  ASSERT_EQ(l.size(), 24u);
  EXPECT_EQ(l[0], " McMaille input parameters:");
  EXPECT_EQ(l[2], "  1.540598   0.000  3");
  EXPECT_EQ(l[4], "       20.85678   100.0");
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.540598f);
  EXPECT_TRUE(drv::processes().empty());
}

TEST_F(VantorIndexingInputs, McmailleRefusesDataNotIn2Theta) {
  load();
  select_many(20);
  // Twenty peaks are selected, so the count cannot be what stops the command; both other axis
  // types are tried and no dialog may open.
  for (int space : {2, 3}) {
    vp.X_space = space;
    drv::answer_button("Vantor message: ", rw::IDOK);
    EXPECT_TRUE(run_command(414));
    EXPECT_EQ(messages().back(), "Vantor message: |! Data have to be displayed in 2theta!");
  }
  EXPECT_EQ(prompts_titled(MCMAILLE), 0);
  EXPECT_FALSE(fs::exists("quartz_mcmy.dat"));
}

// ---- all four

TEST_F(VantorIndexingInputs, CancelLeavesAnEarlierFileAndAsksNothing) {
  load();
  select_many(20);
  const std::vector<std::tuple<int, std::string, std::string>> commands = {
      {411, DICVOL, "quartz.dic"},
      {412, TREOR, "quartz.inp"},
      {413, ITO, "quartz.ito"},
      {414, MCMAILLE, "quartz_mcmy.dat"}};
  for (const auto& [id, title, file] : commands) {
    SCOPED_TRACE(title);
    write_file(file, "kept\n");
    // A new title is typed before the Cancel, so the test also covers a dialog left with changes
    // in it.
    answer_dialog(title, {{{2, "changed"}}, {}, rw::IDCANCEL});
    EXPECT_TRUE(run_command(id));
    EXPECT_EQ(read_file(file), "kept\n");
    EXPECT_FALSE(vp.click_on_ok);
  }
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(drv::processes().empty());
  // With no peaks at all, no dialog opens.
  vp.selected_points_number = vp.npeak = 0;
  drv::answer_button("Vantor message: ", rw::IDOK, true);
  for (const auto& [id, title, file] : commands) {
    EXPECT_TRUE(run_command(id));
    EXPECT_EQ(messages().back(), "Vantor message: |!No selected peaks !");
    // The count runs over the whole test: the one dialog is that of the Cancel loop above, and a 2
    // would mean that it opened again without peaks.
    EXPECT_EQ(prompts_titled(title), 1);
  }
}

// With the help files on, the program's guide accompanies the dialog: it
// goes after a Cancel and after a written file, and stays when a field does
// not read.
TEST_F(VantorIndexingInputs, TheGuideWindowsAccompanyTheDialogs) {
  fs::create_directories(dir->file("docs"));
  write_file(dir->file("docs/wdicvol04.ins"), "first guide\n");
  write_file(dir->file("docs/treor.ins"), "second guide\n");
  load();
  select_example();
  vp.help_files = true;
  bool open_meanwhile = false;
  // answer_dialog cannot be used, because the guide window has to be looked at while the dialog is
  // still open. The reference to the local flag holds, as the reply runs within run_command below.
  drv::answer(DICVOL, [&open_meanwhile](const drv::Prompt_Info&) {
    open_meanwhile = vp.WinDIC_ins_window != 0 && rw::window_exists(vp.WinDIC_ins_window);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  EXPECT_TRUE(run_command(411));
  EXPECT_TRUE(open_meanwhile);
  EXPECT_EQ(vp.WinDIC_ins_window, 0);
  answer_dialog(DICVOL, {});
  drv::answer_button(MESSAGE, rw::IDOK);
  answer_questions(NO, NO);
  EXPECT_TRUE(run_command(411));
  EXPECT_EQ(vp.WinDIC_ins_window, 0);
  answer_dialog(TREOR, {{{9, "large"}}});
  EXPECT_TRUE(run_command(412));
  // Asserted first, since an id of 0 stands for no window and the next check needs a real one.
  ASSERT_NE(vp.TREOR_ins_window, 0);
  EXPECT_TRUE(rw::window_exists(vp.TREOR_ins_window));
  EXPECT_FALSE(fs::exists("quartz.inp"));
  // The guide left open by the failed reading is taken down by the next Cancel of the same dialog.
  answer_dialog(TREOR, {{}, {}, rw::IDCANCEL});
  EXPECT_TRUE(run_command(412));
  EXPECT_EQ(vp.TREOR_ins_window, 0);
}

// With the pattern list full there is no pattern of marked points: each
// command is refused as one with no peaks, before its dialog.
TEST_F(VantorIndexingInputs, AFullPatternListHasNoMarkedPoints) {
  load();
  // With Npat equal to the number of columns, Npat + 1 would lie outside the store, so the marked
  // points must not be read at all.
  vp.Npat = vp.X.columns();
  vp.peak_search = vp.auto_peak_search = false;
  // Both counts are 25, above the twenty that ITO asks for, so the refusal comes from the missing
  // pattern and not from too few peaks.
  vp.selected_points_number = vp.npeak = 25;
  drv::answer_button("Vantor message: ", rw::IDOK, true);
  for (const auto& [id, title] : std::vector<std::pair<int, std::string>>{
           {411, DICVOL}, {412, TREOR}, {413, ITO}, {414, MCMAILLE}}) {
    SCOPED_TRACE(title);
    EXPECT_TRUE(run_command(id));
    EXPECT_EQ(messages().back(), "Vantor message: |!No selected peaks !");
    EXPECT_EQ(prompts_titled(title), 0);
  }
  for (const char* f : {"quartz.dic", "quartz.inp", "quartz.ito", "quartz_mcmy.dat"}) EXPECT_FALSE(fs::exists(f));
}

}  // namespace
