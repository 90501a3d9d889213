// The supercell search input: the general dialog with the parent cell, the
// commensurate and incommensurate dialogs, and the positional .sat file
// written from the x values of the last pattern held.
#include <cmath>
#include <string>
#include <vector>

#include "small_routines.h"
#include "supercell_input.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;

namespace {

// The general dialog and both search dialogs carry this one title, so the answers queued under it
// are told apart by their order alone: the general dialog's first, the search dialog's second.
constexpr const char* DIALOG = "Input parameters for SuperCell";
constexpr const char* CHOOSER = "Save as SuperCell input file";

// Fields of the general dialog.
constexpr int TITLE = 2, NOBS = 5, TOL = 7, NSOL = 9, IDAT_1 = 11, IDAT_2 = 12, MONOCLINIC = 15, INCOMMENSURATE = 19,
              CELL_A = 22, WAVELENGTH = 34;
// Fields of the commensurate dialog.
constexpr int I_AMAX = 4, NTRIALS = 11, CUBIC = 19, DELTA_A = 22;
// Fields of the incommensurate dialog.
constexpr int F_CENTRED = 6, HARMONIC = 10, K_ALONG_C = 15, KZ_0 = 21, ICOND = 22, KX_MIN = 25, KZ_MAX = 35,
              NDIV_A = 38, R_ADMIS = 45;

// The peaks of the fixture in degrees 2theta, and the wavelength.
const std::vector<float> TWO_THETA{20.5f, 31.25f, 44.125f};
constexpr float LAMBDA = 1.5406f;

// Pads the flag columns of the third line, where each flag stands at a fixed distance from the one
// before; a miscounted blank fails the comparison of the whole file.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Each test calls start, queues its answers in the order the prompts will come, and then runs
// command 415. Answers must be queued first, since the command asks its questions while it runs.
class VantorSupercell : public Started_Test {
 protected:
  // Also called once per case inside loops, so it has to bring back whatever a case may have
  // changed: the parameters, the title, the wavelength and the points.
  void start() {
    start_in("supercell", "");
    open_main_window();
    // The parameters outlive a command and are offered again by the next one; without this reset a
    // value typed in one case would show up in the following case.
    supercell_parameters() = Supercell_Parameters{};
    vp.data_directory = dir->path.string() + "/";
    vp.legend_main.text = "LaMnO3 superstructure";
    vp.nb_pattern_to_plot = 1;
    vp.num_file_on_screen = 1;
    vp.longueur_d_onde(1) = LAMBDA;
    held(TWO_THETA);
  }
  // The points selected on the plot: the last pattern held holds them.
  static void held(const std::vector<float>& x) {
    // The positions go into column 2 of X, the number given to Npat, while the plot count and the
    // wavelength use 1. The file can show these values only if it takes them from the last
    // pattern.
    vp.Npat = 2;
    vp.sup = 0;
    vp.nombre_de_points(2) = static_cast<int>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) vp.X(static_cast<int>(i) + 1, 2) = x[i];
    // This count is what the general dialog offers as NOBS: 3 for the fixture, and 2 when a later
    // test lowers it.
    vp.selected_points_number = static_cast<int>(x.size());
  }
  // The next dialog answered: the edits made, then the button.
  static void dialog(std::function<void(int)> edits, int button = rw::IDOK) {
    // The edits and the button are captured by value because the answer runs later, from within
    // the command, when this function's arguments are gone. An empty function stands for a dialog
    // confirmed or cancelled as it was offered.
    drv::answer(DIALOG, [edits, button](const drv::Prompt_Info& p) {
      if (edits) edits(p.dialog);
      return drv::Prompt_Reply{button};
    });
  }
  // Both dialogs and the chooser answered, the file written and announced.
  void run(std::function<void(int)> general, std::function<void(int)> search, const std::string& name = "lmo.sat") {
    // The two dialogs are queued in the order they open, then the chooser, then the box that
    // announces the file. The function returns void, as ASSERT_TRUE requires.
    dialog(std::move(general));
    dialog(std::move(search));
    drv::answer_file(CHOOSER, dir->file(name));
    drv::answer_button("Vantor message:", 1);
    ASSERT_TRUE(run_command(415));
  }
  // Matches the default name given to run, so a test that lets run choose the name can read the
  // result back from here.
  std::string file() const { return dir->file("lmo.sat"); }
  static std::string text_of(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
  }
  // The file of the first-use values with the blank TOL and NSOL of the
  // general dialog (line 3: NOBS 3, TOL 0.03, NSOL 5, 2theta, triclinic,
  // commensurate), the commensurate part unchanged.
  static std::vector<std::string> commensurate() {
    // Returned by value, so that a case may edit its own copy by index: 2 holds the counts and
    // flags, 4 the cell and wavelength, 5 the unit heading, 6 to 8 the positions, 10 the index
    // limits, 12 the trials and crystal system, 14 the deltas.
    return {"LaMnO3 superstructure",
            "! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT",
            "    3   0.030   5" + blanks(7) + "1" + blanks(22) + "1" + blanks(21) + "0",
            "!    a          b         c         alpha       beta      gamma   Wavelength",
            "   5.00000    5.00000    5.00000   90.00000   90.00000   90.00000   1.54060",
            "! 2*theta (deg.)",
            " 20.50000",
            " 31.25000",
            " 44.12500",
            "!     IAmax   IBmax   ICmax",
            "       5       5       5",
            "!     NTRIALS  CSYSTEM",
            "        1        1",
            "! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA",
            "   0.0000   0.0000   0.0000      0.0000      0.0000      0.0000"};
  }
  // The dialog offers 0.3 and 0 here, but emptied fields are written as 0.030 and 5. The expected
  // lines of commensurate() rest on these two replacements, so a test using them must blank both
  // fields.
  static void blank_tol_and_nsol(int d) {
    drv::type_into(d, TOL, "");
    drv::type_into(d, NSOL, "");
  }
};

}  // namespace

TEST_F(VantorSupercell, AFreshStartOffersTheDefaultCellAndWritesTheCommensurateFile) {
  start();
  std::vector<std::string> general, search;
  dialog([&](int d) {
    // Read before the two fields are blanked, so the list holds the values as offered. Cell fields
    // lie two apart: CELL_A + 6 is 28, the alpha angle, and the seventh step, 34, is the
    // wavelength.
    for (int f : {TITLE, NOBS, TOL, NSOL, CELL_A, CELL_A + 6, WAVELENGTH}) general.push_back(drv::field_text(d, f));
    blank_tol_and_nsol(d);
  });
  dialog([&](int d) {
    for (int f : {I_AMAX, NTRIALS, DELTA_A}) search.push_back(drv::field_text(d, f));
  });
  // The chosen name has no extension, yet the file is read back below as lmo.sat.
  drv::answer_file(CHOOSER, dir->file("lmo"));
  drv::answer_button("Vantor message:", 1);
  ASSERT_TRUE(run_command(415));
  // Numbers are shown as the program shows every field's value: those of
  // single precision with the digits they hold.
  EXPECT_EQ(general, (std::vector<std::string>{"LaMnO3 superstructure", "3", transf_variable_text_formate(0.3f), "0",
                                               "5", "90", transf_variable_text_formate(LAMBDA)}));
  EXPECT_EQ(search, (std::vector<std::string>{"5", "0", "0"}));
  EXPECT_EQ(read_file(file()), text_of(commensurate())) << "a name without extension gets .sat";
  EXPECT_EQ(drv::prompts().back().title, "Vantor message:");
  EXPECT_EQ(drv::prompts().back().message, "lmo.sat has been created ");
  // The name is kept without its folder, which stays in data_directory with its closing slash.
  EXPECT_EQ(vp.current_file_name, "lmo.sat");
  EXPECT_EQ(vp.data_directory, dir->path.string() + "/");
  EXPECT_EQ(drv::processes().size(), 0u) << "nothing is edited or run";
}

TEST_F(VantorSupercell, TheIncommensurateFileOfPositionsHeldInReciprocalSpacings) {
  start();
  // The plot in 1/d: the points hold 2 sin(theta) / lambda, written as held.
  vp.X_space = 5;
  std::vector<float> s;
  // Dividing by 360 halves the 2theta angle on its way to radians. For 20.5 degrees, theta is
  // 10.25, its sine 0.17794, and 2 * 0.17794 / 1.5406 gives 0.23101, the first position expected
  // in the file.
  for (float t : TWO_THETA) s.push_back(static_cast<float>(2.0 * std::sin(t * M_PI / 360.0) / LAMBDA));
  held(s);
  // Neither unit is clicked: the plot's space chooses 1/d.
  run(
      [](int d) {
        // The leading blanks of the title reach the file and the trailing ones are dropped.
        drv::type_into(d, TITLE, "  two k  ");
        // TOL is written with three decimals, so 0.0125 appears as 0.013.
        drv::type_into(d, TOL, "0.0125");
        drv::type_into(d, NSOL, "12");
        drv::click_check(d, MONOCLINIC);
        drv::click_check(d, INCOMMENSURATE);
        drv::type_into(d, CELL_A, "5.5237");
        // Four steps of two after A: field 30, the beta angle, expected as 105.50000 in the fifth
        // column of the cell line.
        drv::type_into(d, CELL_A + 8, "105.5");
      },
      [](int d) {
        // F centring gives lattice type 3 in the file, where the untouched dialog gives 1.
        drv::click_check(d, F_CENTRED);
        drv::type_into(d, HARMONIC, "2");
        drv::click_check(d, K_ALONG_C);
        drv::click_check(d, KZ_0);
        // ICOND puts the closing 1 on the conditions line and also brings in the Kx, Ky, Kz limits
        // and the ndiv lines, which are absent when it is left off.
        drv::click_check(d, ICOND);
        drv::type_into(d, NDIV_A, "20");
        drv::type_into(d, R_ADMIS, "0.125");
      });
  // The conditions line reads 3 for the axis along c, then six flags of which the second, z=0, is
  // set by KZ_0, then the 1 of ICOND. The K limits were not typed and appear as 0 to 1.
  EXPECT_EQ(read_file(file()),
            text_of({"  two k",
                     "! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT",
                     "    3   0.013  12" + blanks(7) + "2" + blanks(22) + "2" + blanks(21) + "1",
                     "!    a          b         c         alpha       beta      gamma   Wavelength",
                     "   5.52370    5.00000    5.00000   90.00000  105.50000   90.00000   1.54060",
                     "! 1/d (A-1)",
                     "  0.23101",
                     "  0.34966",
                     "  0.48763",
                     "!     Lattice_Type   Harmonics",
                     "           3           2",
                     "!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions",
                     "   3 0 1 0 0 0 0 1",
                     "! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max",
                     "    0.00    1.00        0.00    1.00        0.00    1.00",
                     "!    ndiv_a  ndiv_b  ndiv_c",
                     "      20       0       0",
                     "! R_admis (max. value)",
                     "   0.125"}));
}

TEST_F(VantorSupercell, WhatIsTypedOrHeldChangesOnlyItsLines) {
  // The before step runs after start and ahead of the command, general and search edit the two
  // dialogs, and expected turns a copy of the standard lines into those of the case. The first
  // three may be empty; expected is called unconditionally and must be given.
  struct Case {
    const char* what;
    std::function<void()> before;
    std::function<void(int)> general, search;
    std::function<void(std::vector<std::string>&)> expected;
  };
  // Takes NOBS already padded to its five columns, such as "   -2", and supplies the rest of the
  // line as it stands in commensurate().
  const auto line_3 = [](const std::string& nobs) {
    return nobs + "   0.030   5" + blanks(7) + "1" + blanks(22) + "1" + blanks(21) + "0";
  };
  // The NOBS cases separate the count from the positions: 7 is written as 7 although three points
  // are held and three position lines follow, whereas 0 or a word becomes 1 with a single
  // position.
  const std::vector<Case> cases{
      {"a negative NOBS as typed, no position line", {}, [](int d) { drv::type_into(d, NOBS, "-2"); }, {},
       [&](auto& l) {
         // With -2 the count is written as typed, and the three position lines, 6 to 8, go while
         // their heading at 5 stays.
         l[2] = line_3("   -2");
         l.erase(l.begin() + 6, l.begin() + 9);
       }},
      {"NOBS 0: one observation", {}, [](int d) { drv::type_into(d, NOBS, "0"); }, {},
       [&](auto& l) {
         // Erasing 7 and 8 leaves 20.50000, the first point held, as the single position.
         l[2] = line_3("    1");
         l.erase(l.begin() + 7, l.begin() + 9);
       }},
      {"NOBS not a number: one observation", {}, [](int d) { drv::type_into(d, NOBS, "many"); }, {},
       [&](auto& l) {
         l[2] = line_3("    1");
         l.erase(l.begin() + 7, l.begin() + 9);
       }},
      {"more observations than points held: those held", {}, [](int d) { drv::type_into(d, NOBS, "7"); }, {},
       [&](auto& l) { l[2] = line_3("    7"); }},
      {"the smallest length accepted", {}, [](int d) { drv::type_into(d, CELL_A, "0.0001"); }, {},
       [](auto& l) { l[4].replace(0, 10, "   0.00010"); }},
      {"Q space: no unit chosen, Idat kept", [] { vp.X_space = 2; }, {}, {},
       [&](auto& l) {
         // With X_space 2 and neither unit clicked, Idat is 0, and the heading is that of 1/d. The
         // positions below it are written as held.
         l[2] = "    3   0.030   5" + blanks(7) + "0" + blanks(22) + "1" + blanks(21) + "0";
         l[5] = "! 1/d (A-1)";
       }},
      {"a title of 90 characters: its first 80", {},
       [](int d) { drv::type_into(d, TITLE, std::string(40, 'a') + std::string(50, 'b')); }, {},
       [](auto& l) { l[0] = std::string(40, 'a') + std::string(40, 'b'); }},
      {"Q space, 2theta chosen", [] { vp.X_space = 2; }, [](int d) { drv::click_check(d, IDAT_1); }, {},
       [](auto&) {}},
      {"1/d chosen over 2theta", {}, [](int d) { drv::click_check(d, IDAT_2); }, {},
       [&](auto& l) {
         // Choosing the other unit changes the flag and the heading but converts nothing: 20.50000
         // is still the first position.
         l[2] = "    3   0.030   5" + blanks(7) + "2" + blanks(22) + "1" + blanks(21) + "0";
         l[5] = "! 1/d (A-1)";
       }},
      {"commensurate values typed, blank counts, an unreadable delta",
       {},
       {},
       [](int d) {
         // The three limits are two fields apart. A blank and a 0 both come out as 1, and 12 as
         // typed.
         drv::type_into(d, I_AMAX, "");
         drv::type_into(d, I_AMAX + 2, "0");
         drv::type_into(d, I_AMAX + 4, "12");
         drv::type_into(d, NTRIALS, "250");
         drv::click_check(d, CUBIC);
         drv::type_into(d, DELTA_A, "0.05");
         drv::type_into(d, DELTA_A + 6, "0.5");
         // Ten fields after delta_A is delta_GAMMA; text that is no number is written as 0.0000
         // and does not stop the file.
         drv::type_into(d, DELTA_A + 10, "wide");
       },
       [](auto& l) {
         l[10] = "       1       1      12";
         l[12] = "      250        7";
         l[14] = "   0.0500   0.0000   0.0000      0.5000      0.0000      0.0000";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases must not build on each other: the one after the first Q space case expects Idat 1
    // again, so start has to undo X_space as well as the parameters.
    start();
    if (c.before) c.before();
    run(
        [&c](int d) {
          // Blanking comes first, so that a case typing into either field would have the last
          // word.
          blank_tol_and_nsol(d);
          if (c.general) c.general(d);
        },
        c.search);
    std::vector<std::string> lines = commensurate();
    c.expected(lines);
    EXPECT_EQ(read_file(file()), text_of(lines));
  }
}

TEST_F(VantorSupercell, WithoutICONDTheKLinesAreLeftOutAndTheTypedLimitsNotKept) {
  start();
  run([](int d) { drv::click_check(d, INCOMMENSURATE); },
      [](int d) {
        // KZ_0 still sets its flag without ICOND; the limits typed next are discarded.
        drv::click_check(d, KZ_0);
        drv::type_into(d, KX_MIN, "0.25");
        drv::type_into(d, KZ_MAX, "0.5");
        drv::type_into(d, HARMONIC, "");
        drv::type_into(d, R_ADMIS, "");
      });
  const std::string text = read_file(file());
  const std::string tail = "!     Lattice_Type   Harmonics\n           1           1\n"
                           "!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions\n   1 0 1 0 0 0 0 0\n"
                           "! R_admis (max. value)\n   1.000\n";
  // The sizes are unsigned, so a text shorter than the tail would wrap the difference and make
  // substr throw; this check ends the test first.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << "blank fields read as 1";
  // KX_MIN and KZ_MAX are the first and last of the six limits, typed as 0.25 and 0.5, yet both
  // ends hold their starting values.
  EXPECT_EQ(supercell_parameters().k_limits, (std::array<float, 6>{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}));
}

TEST_F(VantorSupercell, ARefusedCellValueNamesItsFieldAndEndsWithoutFile) {
  // In the order of the fields, so that message k belongs to field CELL_A + 2 * k; k = 6 reaches
  // the wavelength at 34.
  const std::vector<std::string> messages{
      "! Erroneous A parameter value !",    "! Erroneous B parameter value !",    "! Erroneous C parameter value !",
      "! Erroneous Alfa parameter value !", "! Erroneous Beta parameter value !", "! Erroneous Gamma parameter value !",
      "! Erroneous Wavelength value !"};
  // Too small, blank, unreadable and negative. The value 0.00005 lies just under 0.0001, which
  // another test shows accepted. Seven fields take these four in turn: Beta, k = 4, gets 0.00005
  // again.
  const std::vector<std::string> refused{"0.00005", "", "x", "-90"};
  for (std::size_t k = 0; k < messages.size(); ++k) {
    const std::string typed = refused[k % refused.size()];
    SCOPED_TRACE(messages[k] + " from '" + typed + "'");
    start();
    dialog([&](int d) {
      drv::type_into(d, TOL, "0.5");
      drv::type_into(d, CELL_A + 2 * static_cast<int>(k), typed);
    });
    drv::answer_button("Vantor message:", 1);
    // The record of prompts keeps growing over the loop, so the count is taken just before the
    // command and compared as a difference.
    const std::size_t asked = drv::prompts().size();
    ASSERT_TRUE(run_command(415));
    ASSERT_EQ(drv::prompts().size(), asked + 2) << "the dialog and the message alone";
    EXPECT_EQ(drv::prompts().back().message, messages[k]);
    EXPECT_EQ(drv::prompts().back().icon, gk::ExclamationIcon);
    const Supercell_Parameters& s = supercell_parameters();
    // TOL comes before the cell in the dialog and is stored even though the cell is then refused.
    EXPECT_EQ(s.TOL, 0.5f) << "the values before the cell are kept";
    EXPECT_EQ(s.cell, (std::array<float, 6>{5, 5, 5, 90, 90, 90})) << "the cell keeps its values";
    EXPECT_EQ(s.wavelength, LAMBDA);
    EXPECT_FALSE(fs::exists(file()));
  }
}

TEST_F(VantorSupercell, ValuesAreOfferedAgainAndCancelWritesNothing) {
  start();
  // A Cancel in the first dialog: nothing kept, no second dialog.
  dialog([](int d) { drv::type_into(d, TOL, "0.5"); }, rw::IDCANCEL);
  ASSERT_TRUE(run_command(415));
  // The typed 0.5 is lost with the Cancel, and the starting 0.3 remains.
  EXPECT_EQ(supercell_parameters().TOL, 0.3f);
  EXPECT_EQ(prompts_titled(DIALOG), 1);
  // A Cancel in the second: the first dialog's values kept, no chooser.
  dialog([](int d) {
    drv::type_into(d, TOL, "0.5");
    drv::type_into(d, CELL_A, "7.25");
  });
  // A Cancel here discards the typed 3, so IAmax stays 5, but does not take back the 0.5 and 7.25
  // confirmed in the first dialog.
  dialog([](int d) { drv::type_into(d, I_AMAX, "3"); }, rw::IDCANCEL);
  ASSERT_TRUE(run_command(415));
  EXPECT_EQ(supercell_parameters().TOL, 0.5f);
  EXPECT_EQ(supercell_parameters().cell[0], 7.25f);
  EXPECT_EQ(supercell_parameters().IAmax, 5);
  EXPECT_EQ(prompts_titled(CHOOSER), 0);
  // A Cancel in the chooser: no file and no message.
  dialog({});
  dialog({});
  drv::answer_button(CHOOSER, rw::IDCANCEL);
  const std::size_t asked = drv::prompts().size();
  ASSERT_TRUE(run_command(415));
  // Two dialogs and the chooser; a fourth prompt would be a message after the Cancel.
  EXPECT_EQ(drv::prompts().size(), asked + 3);
  EXPECT_EQ(drv::prompts().back().title, CHOOSER);
  for (const auto& e : fs::directory_iterator(dir->path)) EXPECT_NE(e.path().extension(), ".sat") << e.path();
  // What was confirmed is offered again; the title, NOBS and the wavelength
  // are taken anew.
  vp.legend_main.text = "second title";
  vp.selected_points_number = 2;
  // A wavelength of 0 is not offered as such: the field shows 1.
  vp.longueur_d_onde(1) = 0.0f;
  std::vector<std::string> shown;
  dialog([&](int d) {
    for (int f : {TITLE, NOBS, TOL, CELL_A, WAVELENGTH}) shown.push_back(drv::field_text(d, f));
  });
  dialog([&](int d) { shown.push_back(drv::field_text(d, I_AMAX)); }, rw::IDCANCEL);
  ASSERT_TRUE(run_command(415));
  // The wavelength precedes the last entry, which is IAmax read from the second dialog: 5, not the
  // 3 typed before its Cancel.
  EXPECT_EQ(shown, (std::vector<std::string>{"second title", "2", "0.5", "7.25", "1", "5"}));
}

TEST_F(VantorSupercell, AFileThatCannotBeCreatedIsNamedAndNothingIsWritten) {
  start();
  // The folder is never created, so opening the file for writing fails.
  const std::string bad = dir->file("missing") + "/lmo.sat";
  dialog({});
  dialog({});
  drv::answer_file(CHOOSER, bad);
  drv::answer_button("Vantor message:", 1);
  const std::size_t asked = drv::prompts().size();
  ASSERT_TRUE(run_command(415));
  // Both dialogs, the chooser and the error box; the failure shows only once a name has been
  // chosen.
  ASSERT_EQ(drv::prompts().size(), asked + 4);
  EXPECT_EQ(drv::prompts().back().message, "! Error opening the " + bad + " file !");
  EXPECT_FALSE(fs::exists(dir->file("missing")));
  // A name that could not be opened is not remembered as the last file.
  EXPECT_EQ(supercell_parameters().last_file, "");
}

TEST_F(VantorSupercell, APlotWithoutPeaksOrPointsIsRefused) {
  start();
  vp.selected_points_number = 0;
  vp.npeak = 0;
  // This title ends in a blank, unlike that of the boxes answered in the other tests; the two are
  // different titles and the blank must be kept.
  drv::answer_button("Vantor message: ", 1);
  ASSERT_TRUE(run_command(415));
  EXPECT_EQ(drv::prompts().back().message, "!No selected points !");
  EXPECT_EQ(prompts_titled(DIALOG), 0);
}
