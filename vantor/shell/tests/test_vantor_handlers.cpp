// The Plot, Options, Points, X space, Calculations, profile plot, Text,
// Tools, Help and toolbar commands.
#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;

namespace {

// Runs commands through rw_control() and checks the settings in vp, the boxes and the log lines
// that each one leaves. start() comes first, as it opens the window and sets the mark from which
// logged() reads; load() then puts one pattern in the store and drops the log lines of the
// reading.
class VantorHandlers : public Started_Test {
 protected:
  // The default settings switch the log file on, which the tests that compare logged() depend on.
  void start(const std::string& settings = "[OPTIONS]\nwrite_log_file = Y\n") {
    start_in("handlers", settings);
    open_main_window();
    // The mark is taken after the window is open, so the lines written during the start are not
    // counted as a command's.
    log_start = read_file(vp.log_file_name).size();
  }
  bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
  // The lines the log file received since the start (or the last call).
  std::vector<std::string> logged() {
    const std::string text = read_file(vp.log_file_name);
    std::vector<std::string> out;
    std::string line;
    // Only complete lines are returned: with "a\nb" after the mark the result is just "a", as a
    // line is stored when its newline is met.
    for (std::size_t k = log_start; k < text.size(); ++k) {
      if (text[k] == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += text[k];
      }
    }
    // Moving the mark to the end makes the next call return newer lines only, so a call whose
    // result is ignored simply discards what was logged.
    log_start = text.size();
    return out;
  }
  void load() {
    ASSERT_TRUE(load_quietly(dir->file("gauss.xy"), gaussian_pattern(), 1));
    logged();
  }
  int menu_state(int id) { return drv::menu_state(id, gk::ItemChecked); }
  std::size_t log_start = 0;
};

}  // namespace

TEST_F(VantorHandlers, FrameWidthStepsAreCappedAndWarnWithNothingPlotted) {
  start();
  // Starts 0.005 below the upper limit, so one step would pass 0.8 and has to be cut back to it;
  // 0.205 does the same for the lower limit 0.2.
  vp.cadre.largeur_tmp = 0.795f;
  // With true as last argument the answer serves more than one box of this title, here one for
  // each of the two commands.
  drv::answer_button("VANTOR WARNING !", 1, true);
  EXPECT_TRUE(command(214));
  EXPECT_FLOAT_EQ(vp.cadre.largeur_tmp, 0.8f);
  vp.cadre.largeur_tmp = 0.205f;
  EXPECT_TRUE(command(215));
  EXPECT_FLOAT_EQ(vp.cadre.largeur_tmp, 0.2f);
  EXPECT_EQ(drv::prompts().back().message, "! No data on screen!");
  EXPECT_EQ(logged(), (std::vector<std::string>{"  => WARNING: ! No data on screen!", " ",
                                                "  => WARNING: ! No data on screen!", " "}));
}

TEST_F(VantorHandlers, TogglesScalesAndModesAsATable) {
  start();
  load();
  // A row prepares the state in before, runs the command, compares the whole log output and then
  // runs check.
  struct Case {
    int id;
    std::vector<std::string> log;
    std::function<void()> before, check;
  };
  // The order of the rows matters, as they share one program: the second 213, 803 and 1125 rows
  // have an empty before and undo what the row above them switched. X_space set to 1 by row 305 is
  // still the value row 503 expects at its end.
  const std::vector<Case> cases = {
      {302, {}, [] { vp.scale_Y = Y_Scale_Record{}; }, [] { EXPECT_TRUE(vp.scale_Y.linear); }},
      {303, {" ", " > Change Y scale to log(Y)"}, [] {}, [] { EXPECT_TRUE(vp.scale_Y.log); }},
      {305, {" ", " > Change Y scale to Y(Q).Q2"}, [] { vp.X_space = 1; }, [] { EXPECT_FALSE(vp.scale_Y.yq2); }},
      {213, {" ", " > Plot error barrs"}, [] { vp.trace_sigma = false; }, [&] {
         EXPECT_TRUE(vp.trace_sigma);
         EXPECT_EQ(menu_state(213), 1);
       }},
      {213, {" ", " > Don't plot error barrs"}, [] {}, [&] { EXPECT_EQ(menu_state(213), 0); }},
      {803, {" ", " > Don't write files names on screen"}, [] { vp.legend_filename.write = true; }, [&] {
         // The command acts on both legends: before sets legend_filename, and the flag checked is
         // the one of legend_PRF_filename.
         EXPECT_FALSE(vp.legend_PRF_filename.write);
         EXPECT_EQ(menu_state(803), 0);
       }},
      {803, {" ", " > Write files names on screen"}, [] {}, [&] { EXPECT_EQ(menu_state(803), 1); }},
      {1125, {" ", " > Display Help Files in windows"}, [] { vp.help_files = false; }, [&] { EXPECT_EQ(menu_state(1125), 1); }},
      {1125, {" ", " > Don't display Help Files in windows"}, [] {}, [&] { EXPECT_EQ(menu_state(1125), 0); }},
      {704, {" ", " > Plot in excluded regions"}, [] { vp.plot_in_excluded_regions = true; }, [] { EXPECT_FALSE(vp.plot_in_excluded_regions); }},
      {209, {" ", " > Don't plot hidden parts"}, [] { vp.hidden_part = true; }, [] { EXPECT_FALSE(vp.hidden_part); }},
      // The redraw measures the whole pattern on the screen: the centroid's
      // twelve lines follow the command's.
      {610, {" ", " > Centroid calculation", " ", " => CENTROID:", "    . position             =    45.0000",
             "    . intensity            =         5.", "    . integrated intensity =       596.",
             "    . estimated FWHM       =     1.4285", " ", " => MAX. INTENSITY:",
             "    . position   =    45.0000", "    . intensity  =         9.", "    . background =         5.",
             "    . Int. - BG  =         5."}, [] {}, [] {
         EXPECT_FALSE(vp.centroide) << "set for its one redraw only";
       }},
      {602, {" ", " > Plot difference curve"}, [] {
         vp.sup_file = true;
         vp.nb_pattern_to_plot = 3;
         vp.sup = 1;
       }, [] {
         EXPECT_EQ(vp.sup, 1) << "three patterns plotted: no difference is asked for";
         // Put back to one pattern, so the count of three does not reach the rows below.
         vp.nb_pattern_to_plot = 1;
       }},
      {419, {" ", " > Cancel display of peak/background points"}, [] {
         vp.selected_points_number = 4;
         vp.BG_num = 2;
         vp.select_points = true;
       }, [] {
         EXPECT_EQ(vp.selected_points_number, 0);
         EXPECT_EQ(vp.BG_num, 0);
         EXPECT_FALSE(vp.select_points);
         // Only the selection is cleared; the pattern itself stays loaded.
         EXPECT_EQ(vp.Npat, 1);
       }},
      // A wavelength refused: nothing converts and the space stays raw.
      {503, {" ", " > Plot in Q space"}, [] {
         // A wavelength of 0 makes the command ask for one even though wl is set. The command's
         // line is logged although the box is then cancelled.
         vp.wl = true;
         vp.longueur_d_onde(1) = 0.0f;
         drv::answer_button(" Enter wavelength (Å):", rw::IDCANCEL);
       }, [] { EXPECT_EQ(vp.X_space, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    c.before();
    const std::size_t drawn = drv::drawn_items(rw::kit_window(menu_module().fenetre_principale)).size();
    EXPECT_TRUE(command(c.id));
    // Called once per row, so the mark moves on and no row sees the lines of the one before.
    EXPECT_EQ(logged(), c.log);
    c.check();
    (void)drawn;
  }
}

TEST_F(VantorHandlers, PointSavesAskForEnoughPeaksAndTheRightSpace) {
  start();
  load();
  drv::answer_button("Vantor message: ", 1, true);
  // One below the limit gives the warning, and 20, the limit itself, opens the parameter box.
  vp.npeak = 19;
  EXPECT_TRUE(command(413));
  EXPECT_EQ(drv::prompts().back().message, "!20 selected peaks are necessary to run ITO!");
  EXPECT_EQ(drv::prompts().back().icon, gk::ExclamationIcon);
  vp.npeak = 20;
  drv::answer_button("Input parameters for ITO", rw::IDCANCEL);
  EXPECT_TRUE(command(413));
  EXPECT_EQ(prompts_titled("Input parameters for ITO"), 1);
  // The 20 peaks are still set, so it is the space alone that stops command 414, before its
  // parameter box opens.
  vp.X_space = 3;
  EXPECT_TRUE(command(414));
  EXPECT_EQ(drv::prompts().back().message, "! Data have to be displayed in 2theta!");
  EXPECT_EQ(prompts_titled("Input parameters for McMaille"), 0);
  vp.npeak = 0;
  // X_space is still 3 here, yet the box is about the missing points and not about the space.
  EXPECT_TRUE(command(415));
  EXPECT_EQ(drv::prompts().back().message, "!No selected points !");
}

TEST_F(VantorHandlers, ASmoothingThatMadeItsCurveMarksTheExtraCurve) {
  start();
  load();
  vp.sup_file = true;
  // Switched on beforehand to show that the smoothing turns it off when it sets background_search.
  vp.peak_search = true;
  answer_typed("", 2, "1");
  EXPECT_TRUE(command(606));
  EXPECT_TRUE(vp.background_search);
  EXPECT_FALSE(vp.peak_search);
  // One pattern is loaded, so the extra curve is number 2.
  EXPECT_TRUE(vp.trace_pattern(2));
  EXPECT_EQ(drv::menu_state(117, gk::ItemEnabled), 1);
}

TEST_F(VantorHandlers, ProfileFittingOutsideTheDataAxisIsRefused) {
  start();
  load();
  vp.X_space = 2;
  vp.trace_sigma = true;
  // Kept from before the command, to show that a refusal leaves the calculation and the selection
  // of points as they were.
  const bool calcul = vp.quendo_calcul, selecting = vp.select_points;
  drv::answer_button("Vantor message: QUENDO not available", 1);
  EXPECT_TRUE(command(612));
  EXPECT_EQ(drv::prompts().back().message, "=> Plot in 2Theta space !");
  // The error bars are switched off even though the fit is refused.
  EXPECT_FALSE(vp.trace_sigma);
  EXPECT_EQ(vp.quendo_calcul, calcul);
  EXPECT_EQ(vp.select_points, selecting);
  EXPECT_EQ(logged(), (std::vector<std::string>{" ", " > Fit calculation",
                                                "  => QUENDO not available: Plot in 2Theta space !"}));
}

TEST_F(VantorHandlers, NavigationButtonsMoveByATenthWithoutBounds) {
  start();
  load();
  vp.zoom_Xmin = 10.0f, vp.zoom_Xmax = 20.0f, vp.delta_x = 10.0f;
  vp.zoom = false;
  command(2002);
  EXPECT_TRUE(vp.zoom) << "the redraw keeps the window";
  // The width is set again before the second step, so that both steps are a tenth of 10: the
  // window goes from 10-20 to 9-19 and then to 8-18.
  vp.delta_x = 10.0f;
  command(2002);
  EXPECT_EQ(vp.zoom_Xmin, 8.0f);
  EXPECT_EQ(vp.zoom_Xmax, 18.0f);
  vp.zoom_Xmin = 10.0f, vp.zoom_Xmax = 20.0f, vp.delta_x = 10.0f;
  command(2005);
  // A tenth of the width goes from each side: 10-20 becomes 11-19, with the centre still at 15 and
  // a width of 8.
  EXPECT_FLOAT_EQ(0.5f * (vp.zoom_Xmin + vp.zoom_Xmax), 15.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax - vp.zoom_Xmin, 8.0f);
  vp.zoom_Ymin = 0.0f, vp.zoom_Ymax = 100.0f, vp.delta_y = 100.0f;
  command(2008);
  // In Y only the top moves, by a tenth of 100, and the bottom stays at 0.
  EXPECT_EQ(vp.zoom_Ymin, 0.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Ymax, 90.0f);
  EXPECT_TRUE(vp.auto_first_grad_Y);
  // The previous-pattern button on the first pattern does nothing.
  vp.multi_pattern = true;
  vp.index_prf = 1;
  vp.multi_NPAT = 3;
  EXPECT_TRUE(command(2015));
  EXPECT_EQ(vp.index_prf, 1);
  // Nothing was read from the log since load(), so this covers the moves above as well: none of
  // these buttons writes a line.
  EXPECT_TRUE(logged().empty());
}

TEST_F(VantorHandlers, CancelledColourChoosersChangeNothing) {
  start();
  // A full copy of the settings, taken before any chooser opens, gives the colours to compare
  // with.
  const Vantor_Params before = vp;
  const std::vector<std::pair<int, std::string>> choosers = {{217, "Select color for excluded regions:"},
                                                            {312, "Select color for background:"},
                                                            {313, "Select color for background text:"},
                                                            {314, "Select color for plot area:"},
                                                            {315, "Select color for the plot frame:"}};
  for (const auto& [id, title] : choosers) {
    drv::answer_button(title, gk::CommonCancel);
    EXPECT_TRUE(command(id));
  }
  EXPECT_EQ(vp.excluded_region_color, before.excluded_region_color);
  EXPECT_EQ(vp.back_screen_color, before.back_screen_color);
  EXPECT_EQ(vp.back_text_color, before.back_text_color);
  EXPECT_EQ(vp.back_plot_color, before.back_plot_color);
  EXPECT_EQ(vp.frame_color, before.frame_color);
  drv::answer("Select color for background:", [](const drv::Prompt_Info&) {
    return drv::Prompt_Reply(gk::CommonOK, "", {rw::rgb(9, 8, 7)});
  });
  // The same command with OK does store the colour, so the unchanged values above come from the
  // cancelling and not from a command that does nothing.
  EXPECT_TRUE(command(312));
  EXPECT_EQ(vp.back_screen_color, rw::rgb(9, 8, 7));
}

TEST_F(VantorHandlers, HelpAndToolsEntriesReachTheirRoutines) {
  start();
  drv::answer_button("Enter unit cell parameters:", rw::IDCANCEL);
  drv::answer_button("Vantor message:", 1, true);
  EXPECT_TRUE(command(1102));
  EXPECT_TRUE(command(1119));
  EXPECT_TRUE(command(1007));
  EXPECT_TRUE(command(1136));
  // The guide looked for in the current directory (no suite directory), and
  // the browser, not defined, for a web page and for web site 3.
  std::vector<std::string> shown;
  // Title and message are joined to check the text and the order of the boxes in one comparison;
  // the unit cell box has no message, hence nothing after its bar.
  for (const drv::Prompt_Info& p : drv::prompts()) shown.push_back(p.title + "|" + p.message);
  EXPECT_EQ(shown, (std::vector<std::string>{"Vantor message:|vantor.pdf doesn't exist !",
                                             "Vantor message:| No browser defined in the Vantor.Set file!",
                                             "Enter unit cell parameters:|",
                                             "Vantor message:| No browser defined in the Vantor.Set file!"}));
  EXPECT_TRUE(drv::processes().empty());
  // Four commands ran but three left lines: 1136 shows its box without logging anything.
  EXPECT_EQ(logged(), (std::vector<std::string>{" ", " > Display the Vantor.PDF user's guide", " ",
                                                " > Display Vantor news (Vantor web site)", " ",
                                                " > Unit cell volume calculation"}));
}
