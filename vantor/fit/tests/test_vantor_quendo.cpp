// The interactive profile fitting: the selection of background and peaks by
// mouse clicks sent through the plot window (as the kit delivers them), the
// two parameter dialogs filled through the test driver, and end to end a
// Kalpha-doublet pattern on a sloping background, computed by the program's
// own peak model with counting noise, picked, started from poor values in
// the dialog and refined to the convergence the fit declares itself.
#include <cmath>
#include <random>
#include <sstream>

#include "cw_peak_model.h"
#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "menus_and_toolbars.h"
#include "mouse_modes.h"
#include "screen_drawing.h"
#include "profile_file_reader.h"
#include "tlvr_gui_kit.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_tof_profiles.h"
#include "tof_peak_model.h"
#include "vantor_kit.h"
#include "vantor_test_support.h"
#include "fit_results.h"
#include "starting_parameter_dialogs.h"
#include "peak_selection.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;
namespace cw = vantor::cw_diffraction_pv;
using tlvr::at1;

namespace {

// The driver matches queued answers to prompts by title, and prompts_titled counts by title too,
// so these strings must agree with the program's captions character for character.
const std::string CWL_DIALOG = "Starting parameters for CWL data profile fitting procedure";
const std::string TOF_DIALOG = "Starting parameters for TOF data profile fitting procedure";
const std::string IRF_CHOICE = "Select an IRF file:";

// Fields of the constant-wavelength dialog (item number + 1).
namespace cf {
constexpr int ANG_INIT = 2, ANG_FIN = 4, LAMBDA1 = 6, LAMBDA2 = 8, RATIO = 10, RATIO_CHECK = 11;
// Past the global fields the numbers depend on the peak count. A new row in the dialog shifts
// everything after it, so these constants and the base of 47 below have to follow such a change.
constexpr int U_CHECK = 26, V_CHECK = 29, W = 31, W_CHECK = 32, Z_CHECK = 35, ETA0 = 37, X_CHECK = 41;
// Peak k: its keep check, and box c (0 position .. 3 mixing shift) and its check.
constexpr int keep(int k) { return 47 + 10 * (k - 1) + 1; }
// Each peak takes ten fields: the keep check, then four pairs of box and check. Peak 1 has its
// keep check at 48, boxes at 49, 51, 53 and 55 and their checks one higher; peak 2 starts again at
// 58.
constexpr int box(int k, int c) { return 47 + 10 * (k - 1) + 2 + 2 * c; }
constexpr int check(int k, int c) { return box(k, c) + 1; }
constexpr int cycles(int npeak) { return 47 + 10 * npeak + 1; }
// The radio buttons, "Add peak(s)" and "Load IRF" come after the last peak row. With three peaks
// the cycles box is 78, radio 3 is 81, add_peaks 84 and load_irf 85, so a wrong npeak addresses
// another control.
constexpr int radio(int npeak, int r) { return cycles(npeak) + r; }
constexpr int add_peaks(int npeak) { return cycles(npeak) + 6; }
constexpr int load_irf(int npeak) { return cycles(npeak) + 7; }
}  // namespace cf
// Fields of the time-of-flight dialog.
namespace tf {
constexpr int TOF_INIT = 2, TOF_FIN = 4, COEFFICIENT = 6, ETA_CHECK = 30;
constexpr int keep(int k) { return 38 + 14 * (k - 1) + 1; }
// A time-of-flight peak takes fourteen fields: the keep check and six pairs of box and check. Peak
// 1 has its keep check at 39 and boxes at 40 to 50 in steps of two; peak 2 starts at 53.
constexpr int box(int k, int c) { return 38 + 14 * (k - 1) + 2 + 2 * c; }
constexpr int add_peaks(int npeak) { return 38 + 14 * npeak + 4; }
}  // namespace tf

// Fixture for the fitting tests. The fit data, the vp state and the selected widths are program
// globals, so each test calls start() first and then either loads a pattern and clicks on it or
// fills the globals directly and opens a dialog.
class VantorQuendo : public Started_Test {
 protected:
  // The program's own number for the main window and the kit's handle for the same window. Sizes
  // and plot coordinates are asked of the first; driver events go to the second.
  int window = 0, core = 0;
  void start() {
    start_in("quendo", "[OPTIONS]\n");
    window = open_main_window();
    core = rw::kit_window(window);
    drv::resize_window(core, 800, 600);
    tlvr::powderprofiles_finger::init_prof_val();
    vp.run_Vantor_by_command_line = false;
    // The fit data are reset by hand because they are globals and outlive a test in the same
    // process; peaks or codes left by an earlier test would otherwise be picked up by the next
    // one.
    cwl_fit = Cwl_Fit_Data{};
    tof_fit = Tof_Fit_Data{};
    selected_fwhm().fill(0.0f);
  }
  // Writes the points as two columns and reads them back through the program's own reader, so the
  // data on screen have gone the same way as a user's file.
  void load(const std::string& name, const std::vector<float>& x, const std::vector<float>& y) {
    std::ostringstream out;
    // Nine significant digits are enough for a float to survive the trip through text unchanged,
    // so the file holds exactly the x and y of the vectors.
    out.precision(9);
    for (std::size_t i = 0; i < x.size(); ++i) out << x[i] << " " << y[i] << "\n";
    read_pattern(name, out.str());
  }
  void load_gaussian() { read_pattern("gauss.xy", gaussian_pattern()); }
  // The pattern file read as pattern 1 and drawn.
  void read_pattern(const std::string& name, const std::string& text) {
    // The file stays in the test directory after the read, which lets a later job be pointed at
    // the same data by name.
    write_file(dir->file(name), text);
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 1;
    vp.run_Vantor_by_command_line = true;
    lecture_fichier();
    // Lowered before the check below, so that a failed read does not leave command-line mode
    // switched on. The assertion inside this void helper leaves just the helper; the calling test
    // runs on.
    vp.run_Vantor_by_command_line = false;
    ASSERT_TRUE(vp.Lecture_ok);
    vp.num_file_on_screen = 1;
    dessin();
  }
  int width() const {
    const rw::Rect r = rw::get_rect(window);
    return r.right - r.left;
  }
  int height() const {
    const rw::Rect r = rw::get_rect(window);
    return r.bottom - r.top;
  }
  // The data point goes to a window fraction and then to a whole pixel. The rounding means that a
  // click seldom lands exactly on the requested values, which is why the tests compare with what
  // click() returns.
  rw::Point pixel(float x, float y) const {
    float px = 0.0f;
    get_coord_pixel("X", x, px);
    return {static_cast<int>(std::lround(px * width())), static_cast<int>(std::lround(window_y(y) * height()))};
  }
  // The data coordinates the program takes from a pixel.
  std::pair<float, float> data(rw::Point at) const {
    // The way back from pixel() through the program's own conversion, so the result carries the
    // same rounding as the value the program stores, and the tests can compare the two floats for
    // equality.
    float px = 0, py = 0, x = 0, y = 0;
    rw::point_to_portion(window, at, px, py);
    get_position_curseur("X", px, x);
    get_position_curseur("Y", py, y);
    return {x, y};
  }
  // A click through the window, as the kit delivers it to the bound routine;
  // the data point it gave.
  std::pair<float, float> click(float x, float y, int button = gk::LeftButton) {
    // Button down and button up are both sent to the same pixel, and the pending messages are
    // served before returning, so the effect of the click, including a dialog it opens, is
    // complete when the next line of a test runs.
    const rw::Point p = pixel(x, y);
    drv::mouse_at_pixel(gk::MouseButDown, core, button, p.x, p.y);
    drv::mouse_at_pixel(gk::MouseButUp, core, button, p.x, p.y);
    rw::serve_pending_messages();
    // Converted after the messages are served, hence on the scale in force after the click. A
    // click that changed the plotted range would give a different point here.
    return data(p);
  }
  // Aimed at the middle of the plotted frame, since clicks outside the frame are not counted in
  // the selection.
  void right_click() { click(0.5f * (vp.first_X + vp.last_X), 0.5f * (vp.first_y + vp.last_y), gk::RightButton); }
  static std::string status() {
    const Menu_Module& m = menu_module();
    // The selection announces its next step in the first field of the status bar; an empty bar
    // gives an empty string instead of an access past the end.
    return m.status_bar.empty() ? std::string() : m.status_bar[0].text;
  }
  // field, type and said are static so that lambdas without a capture, such as the fill functions
  // of the dialog cases, can call them.
  static std::string field(const drv::Prompt_Info& p, int f) { return program_text(drv::field_text(p.dialog, f)); }
  static void type(const drv::Prompt_Info& p, int f, const std::string& text) { drv::type_into(p.dialog, f, text); }
  static int said(const std::string& text, const std::string& title) {
    // Counts over all prompts recorded so far, not since the last call. An expectation of 1
    // therefore also states that no earlier step of the same test raised the same message.
    int n = 0;
    for (const auto& p : drv::prompts()) n += p.message == text && p.title == title ? 1 : 0;
    return n;
  }
  // Constant-wavelength fit data of three peaks at 30, 31 and 33 within
  // 29..34, the wavelengths of copper, every value prepared as the dialog
  // prepares it (so that a Cancel changes nothing at all).
  void three_peaks() {
    Cwl_Fit_Data& f = cwl_fit;
    f = Cwl_Fit_Data{};
    f.Ang_init = 29.0f, f.Ang_fin = 34.0f;
    // Nbac comes before the peaks are filled in: the background intensities sit between the nine
    // global parameters and the peaks, so with two of them the first peak starts at parameter 12.
    f.Nbac = 2, f.Ncyc = 20;
    f.bg_pos(1) = 29.0f, f.bg_pos(2) = 34.0f;
    // Nine global values (ratio first, W sixth, eta0 eighth), then the two background intensities.
    // The array counts from 0 and the parameters from 1, hence v[i - 1].
    const float v[11] = {0.5f, 0, 0, 0, 0, 0.01f, 0, 0.3f, 0, 120.0f, 80.0f};
    for (int i = 1; i <= 11; ++i) at1(f.cwl_params.pv, i) = v[i - 1];
    const float pos[3] = {30.0f, 31.0f, 33.0f};
    for (int k = 1; k <= 3; ++k) {
      const int j = f.peak_index(k);
      at1(f.cwl_params.pv, j) = pos[k - 1];
      // Every peak gets values of its own: 1000, 2000 and 3000 for the intensity, 0.01 to 0.03 for
      // the width shift and 0.1 to 0.3 for the mixing shift. After a peak is dropped, a value
      // shows which peak it came from.
      at1(f.cwl_params.pv, j + 1) = 1000.0f * static_cast<float>(k);
      at1(f.cwl_params.pv, j + 2) = 0.01f * static_cast<float>(k);
      at1(f.cwl_params.pv, j + 3) = 0.1f * static_cast<float>(k);
      at1(f.cwl_params.code, j + 3) = static_cast<std::int16_t>(k == 3 ? 1 : 0);  // marks peak 3's codes
    }
    vp.npeak = 3;
    // With this set the procedure goes straight to the dialog; a resolution file is then asked for
    // just when its button is pushed.
    vp.quendo_again = true;
    vp.alpha1 = 1.540598f, vp.alpha2 = 1.544390f, vp.ratio_I = 0.5f;
  }
};

// A Kalpha doublet of two peaks on a sloping background, made by the
// program's own constant-wavelength model, with counting noise.
struct Truth {
  float ratio = 0.5f, w = 0.01f, eta0 = 0.35f;
  float pos[2] = {30.0f, 31.2f}, area[2] = {2000.0f, 1200.0f};
  float line(float x) const { return 300.0f - 25.0f * (x - 28.5f); }
};

// The model reads its parameters from the global cwl_fit, so this function overwrites that and
// clears it at the end. Call it before filling cwl_fit for a fit, or the prepared values are lost.
void doublet_pattern(const Truth& t, std::vector<float>& x, std::vector<float>& y) {
  Cwl_Fit_Data& f = cwl_fit;
  f = Cwl_Fit_Data{};
  f.Nbac = 2, f.Jobt = 1;
  f.Lambda1 = 1.540598f, f.Lambda2 = 1.544390f, f.lambda_ratio = f.Lambda2 / f.Lambda1;
  f.bg_pos(1) = 28.5f, f.bg_pos(2) = 32.5f;
  // The parameters in the model's order: nine global ones, two background intensities and two
  // peaks of four, which is 9 + 2 + 8 = 19, the count given to np below.
  const float v[19] = {t.ratio, 0, 0, 0, 0, t.w, 0, t.eta0, 0, t.line(28.5f), t.line(32.5f),
                       t.pos[0], t.area[0], 0, 0, t.pos[1], t.area[1], 0, 0};
  for (int i = 1; i <= 19; ++i) at1(f.cwl_params.pv, i) = v[i - 1];
  f.cwl_params.np = 19;
  // The fixed seed makes a run repeatable. The generator's sequence is laid down by the C++
  // standard but the method of poisson_distribution is not, so the counts can differ between
  // standard libraries and the tolerances of the fits must allow for that.
  std::mt19937 gen(20261228u);
  x.clear(), y.clear();
  // 401 points in steps of 0.01 from 28.5 to 32.5, both ends included. The model numbers its
  // points from 1, hence i + 1 in the call.
  for (int i = 0; i <= 400; ++i) {
    const float xi = 28.5f + 0.01f * static_cast<float>(i);
    float m = 0.0f;
    cw::sum_pv_peaks(i + 1, xi, m, {}, std::nullopt);
    x.push_back(xi);
    y.push_back(static_cast<float>(std::poisson_distribution<long>(m)(gen)));
  }
  // Without this reset the true parameters would stay in the global fit data, and a later fit
  // could start from the answer.
  f = Cwl_Fit_Data{};
}

}  // namespace

// Follows the order of a selection: left background, right background, then for each peak its top
// and a point at half height. The stored values are checked before the right click, which converts
// them for the dialog.
TEST_F(VantorQuendo, ClicksPickTheBackgroundThePeaksAndTheirWidths) {
  start();
  load_gaussian();
  run_command(612);
  EXPECT_TRUE(vp.quendo_calcul);
  EXPECT_EQ(mouse_binding().routine, "cwl_quendo_proc");
  EXPECT_EQ(status(), "Mouse: Left: select left background / Right: Valid & exit");
  // Outside the frame: not counted.
  click(vp.last_X + 0.05f * (vp.last_X - vp.first_X), 500.0f);
  // Five percent of the frame's extent beyond its edge, here above the top and in the click before
  // to the right.
  click(40.0f, vp.last_y + 0.05f * (vp.last_y - vp.first_y));
  EXPECT_EQ(vp.quendo_selected_point, 0);
  const auto b1 = click(40.0f, 150.0f);
  EXPECT_EQ(status(), "Mouse: Left : select right background / Right: cancel");
  const auto b2 = click(50.0f, 110.0f);
  EXPECT_EQ(status(), "Mouse: Left : select intensity / Right: cancel");
  const auto t1 = click(45.0f, 12000.0f);
  EXPECT_EQ(status(), "Mouse: Left : select Fwhm / Right: cancel");
  const auto h1 = click(45.5f, 6000.0f);
  EXPECT_EQ(status(), "Mouse: Left : select intensity / Right: cancel");
  const auto t2 = click(47.0f, 3000.0f);
  // This half-height point lies to the left of its peak while the first one lay to the right; the
  // width comes from the absolute distance, so either side will do.
  const auto h2 = click(46.7f, 1500.0f);
  EXPECT_EQ(vp.npeak, 2);
  // Two background points and two clicks for each of the two peaks: 2 + 2 x 2 = 6.
  EXPECT_EQ(vp.quendo_selected_point, 6);
  const Cwl_Fit_Data& f = cwl_fit;
  EXPECT_EQ(f.Ang_init, b1.first);
  EXPECT_EQ(f.Ang_fin, b2.first);
  EXPECT_EQ(f.bg_pos(1), b1.first);
  EXPECT_EQ(f.bg_pos(2), b2.first);
  EXPECT_EQ(f.value(10), b1.second);
  EXPECT_EQ(f.value(11), b2.second);
  // The straight line through the two background clicks, slope s and intercept t. The height of a
  // peak is counted from this line, not from zero.
  const float s = (b2.second - b1.second) / (b2.first - b1.first), t = b1.second - s * b1.first;
  EXPECT_EQ(f.value(12), t1.first);
  EXPECT_NEAR(f.value(13), t1.second - (s * t1.first + t), 1e-3f * t1.second);
  // The full width is twice the distance between the top and the half-height click. For the
  // positions asked for this is about 2 x 0.5 = 1.0 for the first peak and 2 x 0.3 = 0.6 for the
  // second.
  const float w1 = 2.0f * std::abs(t1.first - h1.first), w2 = 2.0f * std::abs(t2.first - h2.first);
  EXPECT_FLOAT_EQ(f.value(14), w1);
  EXPECT_EQ(f.value(16), t2.first);
  EXPECT_FLOAT_EQ(f.value(18), w2);
  EXPECT_FLOAT_EQ(selected_fwhm()[0], w1);
  EXPECT_FLOAT_EQ(selected_fwhm()[1], w2);
  // Copied now because f refers to the global data, and the right click replaces these heights by
  // height times width in the same places.
  const float height1 = f.value(13), height2 = f.value(17);

  // The right click: no resolution file is asked for; the dialog shows what
  // the selection made (W the squared mean width, intensities height x
  // FWHM, no width shift).
  drv::answer_button(IRF_CHOICE, 2);
  Cwl_Fit_Data shown;
  int dialogs = 0;
  drv::answer(CWL_DIALOG, [&](const drv::Prompt_Info&) {
    // The fit data are copied while the dialog is open, since the Cancel that follows ends the
    // cycle and clears the peak count.
    shown = cwl_fit;
    ++dialogs;
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  right_click();
  ASSERT_EQ(dialogs, 1);
  // The same number as load_irf(2), the highest field of the layout above for two peaks: 47 + 20 +
  // 1 + 7.
  EXPECT_EQ(vp.nb_item, 75);
  // The square of the mean width: widths of 1.0 and 0.6 have the mean 0.8, so W is 0.25 x 1.6 x
  // 1.6 = 0.64. The shifts checked below are 0 because W now carries the common width.
  EXPECT_FLOAT_EQ(shown.value(6), 0.25f * (w1 + w2) * (w1 + w2));
  EXPECT_FLOAT_EQ(shown.value(13), height1 * w1);
  EXPECT_FLOAT_EQ(shown.value(17), height2 * w2);
  EXPECT_EQ(shown.value(14), 0.0f);
  EXPECT_EQ(shown.value(18), 0.0f);
  // The cancelled dialog ends the cycle.
  EXPECT_FALSE(vp.quendo_calcul);
  // Both flags down and no peaks left mean that the next fit command begins a new selection
  // instead of reopening the dialog.
  EXPECT_FALSE(vp.quendo_again);
  EXPECT_EQ(vp.npeak, 0);
}

// The limits of the selection one after another in the same window: a single peak, no peak, the
// fifteenth and sixteenth peak, and a plot that is not in 2theta. Each part starts the mode again
// with command 612.
TEST_F(VantorQuendo, SelectionEdges) {
  start();
  load_gaussian();
  // One peak: W 0 and its own FWHM as width shift.
  run_command(612);
  click(40.0f, 100.0f);
  click(50.0f, 100.0f);
  const auto top = click(45.0f, 12000.0f);
  const auto half = click(45.4f, 6000.0f);
  drv::answer_button(IRF_CHOICE, 2);
  Cwl_Fit_Data shown;
  drv::answer(CWL_DIALOG, [&](const drv::Prompt_Info&) {
    shown = cwl_fit;
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  right_click();
  EXPECT_EQ(shown.value(6), 0.0f);
  // With one peak the width goes to that peak's own shift and W stays 0, unlike the two-peak case
  // where W takes the mean. The clicks asked for give about 2 x 0.4 = 0.8.
  EXPECT_FLOAT_EQ(shown.value(14), 2.0f * std::abs(top.first - half.first));

  // A right click before any peak: the mode ends, nothing is asked.
  const std::size_t prompts = drv::prompts().size();
  run_command(612);
  click(40.0f, 100.0f);
  right_click();
  EXPECT_FALSE(vp.quendo_calcul);
  // The prompt count has not moved since before the command, so neither the resolution file nor
  // the dialog was asked for.
  EXPECT_EQ(drv::prompts().size(), prompts);
  EXPECT_EQ(mouse_binding().routine, "mouse_zoom") << "redrawn without the selection";
  EXPECT_EQ(drv::menu_state(612, gk::ItemEnabled), 1);

  // Fifteen peaks at most.
  run_command(612);
  click(12.0f, 100.0f);
  // The range 12 to 78 holds all fifteen peaks, whose tops run from 15 in steps of 4 to 71, with
  // each half-height click 0.5 to the right.
  click(78.0f, 100.0f);
  for (int k = 0; k < 15; ++k) {
    click(15.0f + 4.0f * static_cast<float>(k), 500.0f);
    click(15.5f + 4.0f * static_cast<float>(k), 250.0f);
  }
  EXPECT_EQ(vp.npeak, 15);
  drv::answer_button("Vantor message: Profile fitting procedure", 1);
  // The top of a sixteenth peak: it is refused with a message and leaves both counters as they
  // were, the points at 2 + 2 x 15 = 32.
  click(77.0f, 500.0f);
  EXPECT_EQ(said("!! Maximum peaks number = 15 !!", "Vantor message: Profile fitting procedure"), 1);
  EXPECT_EQ(vp.npeak, 15);
  EXPECT_EQ(vp.quendo_selected_point, 32);
  // The selection is still open at this point. Lowering the flag by hand lets the last expectation
  // show that the refused command does not raise it.
  vp.quendo_calcul = false;

  // Data in another space than 2theta: no fitting.
  vp.X_space = 2;
  drv::answer_button("Vantor message: QUENDO not available", 1);
  run_command(612);
  EXPECT_EQ(said("=> Plot in 2Theta space !", "Vantor message: QUENDO not available"), 1);
  EXPECT_FALSE(vp.quendo_calcul);
}

// Each case changes a few boxes of the same three-peak dialog, confirms it and checks what the
// program took over. The data are rebuilt for every case, so their order does not matter, but the
// recorded prompts add up over the whole test.
TEST_F(VantorQuendo, ConstantWavelengthDialogReadsItsBoxesBack) {
  start();
  // fill works on the open dialog just before OK is returned; check runs after the dialog routine
  // has come back and looks at the global state.
  struct Case {
    const char* name;
    std::function<void(const drv::Prompt_Info&)> fill;
    std::function<void()> check;
  };
  const float l2_over_l1 = 1.544390f / 1.540598f;
  const Case cases[] = {
      {"every keep check cleared keeps every peak",
       [](const drv::Prompt_Info& p) {
         // The checks are set when the dialog opens, so a click clears them. Clearing all of them
         // counts as dropping none; otherwise the fit would be left without a peak.
         for (int k = 1; k <= 3; ++k) drv::click_check(p.dialog, cf::keep(k));
       },
       [] {
         EXPECT_EQ(vp.npeak, 3);
         EXPECT_EQ(cwl_fit.Npeak, 3);
         EXPECT_EQ(cwl_fit.value(cwl_fit.peak_index(3)), 33.0f);
       }},
      {"a cleared keep check drops that peak, the next move up",
       [](const drv::Prompt_Info& p) { drv::click_check(p.dialog, cf::keep(2)); },
       [] {
         EXPECT_EQ(vp.npeak, 2);
         // The click counter follows the peaks that remain, 2 + 2 x 2 = 6, as if just these had
         // been picked.
         EXPECT_EQ(vp.quendo_selected_point, 6);
         const int j = cwl_fit.peak_index(2);
         EXPECT_EQ(cwl_fit.value(j), 33.0f);
         EXPECT_EQ(cwl_fit.value(j + 1), 3000.0f);
         // three_peaks sets a code in the third peak alone, so finding it in the second place
         // shows that the codes moved together with the values.
         EXPECT_EQ(cwl_fit.flag(j + 3), 1) << "its codes along";
         EXPECT_EQ(cwl_fit.flag(cwl_fit.peak_index(1) + 3), 0);
       }},
      {"a peak outside the range is dropped",
       [](const drv::Prompt_Info& p) { type(p, cf::ANG_FIN, "32.5"); },
       [] {
         // The peak at 33 lies beyond the new end of 32.5; those at 30 and 31 stay, although no
         // keep check was touched.
         EXPECT_EQ(vp.npeak, 2);
         EXPECT_EQ(cwl_fit.value(cwl_fit.peak_index(2)), 31.0f);
         EXPECT_EQ(cwl_fit.Ang_fin, 32.5f);
         // The last background point stood at the old end of 34 and is moved in with the range.
         EXPECT_EQ(cwl_fit.bg_pos(2), 32.5f);
       }},
      {"no peak inside the range",
       [](const drv::Prompt_Info& p) {
         // All three peaks, at 30, 31 and 33, lie below this range, so none is left and the
         // warning comes up.
         type(p, cf::ANG_INIT, "35");
         type(p, cf::ANG_FIN, "36");
       },
       [] {
         EXPECT_EQ(vp.npeak, 0);
         EXPECT_EQ(said(" !! No reflexions in the angular range !!", "Vantor warning:"), 1);
       }},
      {"Lambda2 0 makes a single line",
       [](const drv::Prompt_Info& p) { type(p, cf::LAMBDA2, "0"); },
       [] {
         // Jobt 2 is the single line and 1 the doublet. The wavelength ratio goes back to 1 so
         // that no second line is displaced from the first.
         EXPECT_EQ(cwl_fit.Jobt, 2);
         EXPECT_EQ(cwl_fit.lambda_ratio, 1.0f);
         EXPECT_EQ(vp.alpha2, 0.0f);
       }},
      {"a ratio of 0 makes a single line",
       [](const drv::Prompt_Info& p) { type(p, cf::RATIO, "0"); },
       [] {
         EXPECT_EQ(cwl_fit.Jobt, 2);
         EXPECT_EQ(cwl_fit.lambda_ratio, 1.0f);
       }},
      {"two wavelengths and a ratio make a doublet",
       [](const drv::Prompt_Info& p) { drv::click_check(p.dialog, cf::RATIO_CHECK); },
       [&] {
         EXPECT_EQ(cwl_fit.Jobt, 1);
         // About 1.00246, the second wavelength over the first. The click on the ratio's check
         // appears as code 1 of the first parameter.
         EXPECT_FLOAT_EQ(cwl_fit.lambda_ratio, l2_over_l1);
         EXPECT_EQ(cwl_fit.flag(1), 1);
         EXPECT_EQ(vp.ratio_I, 0.5f);
         EXPECT_TRUE(vp.quendo_calcul);
         EXPECT_EQ(cwl_fit.Cont, 0);
         EXPECT_EQ(cwl_fit.Inte, 1);
       }},
      {"the checks of U, V, Z and X change no code",
       [](const drv::Prompt_Info& p) {
         for (int c : {cf::U_CHECK, cf::V_CHECK, cf::Z_CHECK, cf::X_CHECK}) drv::click_check(p.dialog, c);
         // The W check serves as the control: its code does change, so the codes that stay 0 are
         // not explained by clicks that failed to reach the dialog.
         drv::click_check(p.dialog, cf::W_CHECK);
       },
       [] {
         for (int i : {4, 5, 7, 9}) EXPECT_EQ(cwl_fit.flag(i), 0) << i;
         EXPECT_EQ(cwl_fit.flag(6), 1) << "the W check is read";
       }},
      {"150 cycles are 99", [](const drv::Prompt_Info& p) { type(p, cf::cycles(3), "150"); },
       [] { EXPECT_EQ(cwl_fit.Ncyc, 99); }},
      {"an empty width-shift box reads 0", [](const drv::Prompt_Info& p) { type(p, cf::box(2, 2), ""); },
       [] {
         // An empty box is accepted as 0, in contrast to an unreadable text such as "12x", which
         // brings the dialog back. The third peak keeps its 0.03, so the gap does not shift the
         // boxes after it.
         EXPECT_EQ(cwl_fit.value(cwl_fit.peak_index(2) + 2), 0.0f);
         EXPECT_EQ(cwl_fit.value(cwl_fit.peak_index(3) + 2), 0.03f);
       }},
      {"intrinsic components without a resolution file",
       [](const drv::Prompt_Info& p) { drv::click_check(p.dialog, cf::radio(3, 3)); },
       [] {
         EXPECT_EQ(said("!! I.R.F. missing : intrinsic components can not be calculated !!", "Vantor message:"), 1);
         // The message does not take the choice back: the output of intrinsic components stays
         // selected.
         EXPECT_TRUE(vp.create_IPC_file);
         EXPECT_FALSE(vp.create_IRF_file);
       }},
      {"the .IRF output", [](const drv::Prompt_Info& p) { drv::click_check(p.dialog, cf::radio(3, 2)); },
       [] {
         EXPECT_TRUE(vp.create_IRF_file);
         EXPECT_FALSE(vp.create_IPC_file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    three_peaks();
    // Cleared so that the 6 expected in the keep-check case must come from the dialog routine and
    // not from an earlier case.
    vp.quendo_selected_point = 0;
    vp.create_IRF_file = vp.create_IPC_file = false;
    drv::answer_button("Vantor warning:", 1);
    drv::answer_button("Vantor message:", 1);
    drv::answer(CWL_DIALOG, [&](const drv::Prompt_Info& p) {
      c.fill(p);
      return drv::Prompt_Reply{rw::IDOK};
    });
    // The dialog routine is called directly and not through cwl_quendo_procedure, so a case ends
    // with the values read and quendo_calcul raised.
    cwl_dialog_box_quendo_parameters();
    c.check();
  }
}

// Changes boxes, checks and a radio button and then cancels. Any value written while the dialog is
// open, and not at OK, would show up in the comparison with the copy.
TEST_F(VantorQuendo, TheDialogShowsTheFitDataAndCancelChangesNothing) {
  start();
  three_peaks();
  vp.quendo_calcul = true;
  const Cwl_Fit_Data before = cwl_fit;
  const float alpha2 = vp.alpha2;
  drv::answer(CWL_DIALOG, [&](const drv::Prompt_Info& p) {
    EXPECT_EQ(field(p, cf::ANG_INIT), field_value(29.0f));
    EXPECT_EQ(field(p, cf::LAMBDA1), field_value(1.540598f));
    EXPECT_EQ(field(p, cf::box(3, 0)), field_value(33.0f));
    EXPECT_EQ(field(p, cf::box(2, 1)), field_value(2000.0f));
    EXPECT_EQ(field(p, cf::W), field_value(0.01f));
    EXPECT_EQ(field(p, cf::cycles(3)), "20");
    for (int f : {cf::ANG_INIT, cf::LAMBDA2, cf::RATIO, cf::W, cf::box(1, 0), cf::cycles(3)}) type(p, f, "1.5");
    for (int k = 1; k <= 3; ++k) drv::click_check(p.dialog, cf::keep(k));
    drv::click_check(p.dialog, cf::radio(3, 3));
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  cwl_dialog_box_quendo_parameters();
  EXPECT_FALSE(vp.quendo_calcul);
  EXPECT_FALSE(vp.add_peaks);
  EXPECT_FALSE(vp.load_irf_file);
  const Cwl_Fit_Data& f = cwl_fit;
  // The complete arrays of values and codes are compared, so a change in a parameter that no box
  // here touches would be noticed as well.
  EXPECT_EQ(f.cwl_params.pv, before.cwl_params.pv);
  EXPECT_EQ(f.cwl_params.code, before.cwl_params.code);
  EXPECT_EQ(f.Ang_init, before.Ang_init);
  EXPECT_EQ(f.Ncyc, before.Ncyc);
  EXPECT_EQ(f.Jobt, before.Jobt);
  // The dialog routine by itself leaves the peaks alone. It is the procedure around it that drops
  // them after a Cancel, as the test of the "Load IRF" button shows.
  EXPECT_EQ(vp.npeak, 3);
  EXPECT_EQ(vp.alpha2, alpha2);
  EXPECT_FALSE(vp.create_IPC_file);
}

TEST_F(VantorQuendo, AnUnreadableBoxShowsTheDialogAgainAndNothingIsFitted) {
  start();
  three_peaks();
  vp.quendo_calcul = true;  // on from the selection
  const Cwl_Fit_Data before = cwl_fit;
  // Two answers queued under one title are used in turn, one for each time the dialog appears. The
  // readable 32.5 goes in beside the bad box to show that not even the good values are taken over.
  drv::answer(CWL_DIALOG, [](const drv::Prompt_Info& p) {
    type(p, cf::box(1, 1), "12x");
    type(p, cf::ANG_FIN, "32.5");
    return drv::Prompt_Reply{rw::IDOK};
  });
  std::string shown_again;
  drv::answer(CWL_DIALOG, [&](const drv::Prompt_Info& p) {
    shown_again = field(p, cf::box(1, 1));
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  cwl_quendo_procedure();
  EXPECT_EQ(prompts_titled(CWL_DIALOG), 2);
  EXPECT_EQ(shown_again, "12x") << "as the user left it";
  EXPECT_EQ(cwl_fit.Ang_fin, before.Ang_fin) << "nothing taken";
  EXPECT_EQ(cwl_fit.cwl_params.pv, before.cwl_params.pv);
  EXPECT_EQ(vp.quendo_window, 0) << "no fit started";
  EXPECT_FALSE(vp.quendo_calcul);
}

TEST_F(VantorQuendo, LoadIrfFileAsksForTheFileAndShowsTheDialogAgain) {
  start();
  three_peaks();
  drv::answer(CWL_DIALOG, [](const drv::Prompt_Info& p) {
    // The button is pushed and the dialog is then left with OK; the procedure sees the request,
    // asks for the file and opens the dialog once more, where the second answer cancels.
    drv::push_button(p.dialog, cf::load_irf(3));
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer_button(IRF_CHOICE, 2);
  drv::answer_button(CWL_DIALOG, rw::IDCANCEL);
  cwl_quendo_procedure();
  EXPECT_EQ(prompts_titled(IRF_CHOICE), 1);
  EXPECT_EQ(prompts_titled(CWL_DIALOG), 2);
  // The request is used up once the file has been asked for. If it stayed raised, the procedure
  // would ask again after every dialog.
  EXPECT_FALSE(vp.load_irf_file);
  EXPECT_EQ(vp.npeak, 0);
  // "Add peak(s)" leaves the procedure with the mouse to the add-peaks tool.
  three_peaks();
  // The peaks had to be built again before this because the Cancel above cleared them. This time
  // the procedure must return with all three in place, so that further ones can be added to them.
  drv::answer(CWL_DIALOG, [](const drv::Prompt_Info& p) {
    drv::push_button(p.dialog, cf::add_peaks(3));
    return drv::Prompt_Reply{rw::IDOK};
  });
  cwl_quendo_procedure();
  EXPECT_TRUE(vp.add_peaks);
  EXPECT_TRUE(vp.quendo_calcul);
  EXPECT_EQ(status(), "Mouse: Left: select intensity / Right: Valid & cancel");
  EXPECT_EQ(vp.npeak, 3);
}

// Covers what the time-of-flight dialog proposes from the resolution parameters, its refusal of a
// zero coefficient, and the reading of its boxes. tof_fit is used directly, without a pattern or
// clicks.
TEST_F(VantorQuendo, TimeOfFlightDialog) {
  start();
  Tof_Fit_Data& f = tof_fit;
  vp.alfa0 = 0.1f, vp.alfa1 = 0.5f, vp.beta0 = 0.02f, vp.beta1 = 0.01f;
  vp.sig2 = 10.0f, vp.sig1 = 5.0f, vp.sig0 = 1.0f, vp.gamma2 = 0.5f, vp.gamma1 = 1.0f, vp.gamma0 = 0.2f;
  auto prepare = [&](float lo, float hi, float coefficient) {
    f = Tof_Fit_Data{};
    f.TOF_init = lo, f.TOF_fin = hi, f.d_to_tof = coefficient;
    f.Nbac = 2;
    const float pos[3] = {10500.0f, 11000.0f, 11500.0f};
    for (int k = 1; k <= 3; ++k) {
      const int j = f.peak_index(k);
      for (int c = 0; c < 6; ++c) {
        // Position plus slot number: the peak at 11500 holds 11500 to 11505. Every one of its six
        // values is different, so a removal that shifts them by a wrong amount is seen.
        at1(f.tof_params.pv, j + c) = pos[k - 1] + static_cast<float>(c);
        at1(f.tof_params.code, j + c) = static_cast<std::int16_t>(k == 3 ? 1 : 0);
      }
    }
    vp.npeak = 3;
    vp.quendo_again = true;
  };
  // The closed forms at the middle of the range.
  auto expected = [&](float lo, float hi, float coefficient) {
    // The d value at the middle of the range: (10000 + 12000) / (2 x 5000) = 2.2 for the first
    // range and 4.6 for the second.
    const double d = (lo + hi) / (2.0 * coefficient);
    const double g = std::sqrt(8.0 * std::log(2.0) * (vp.sig2 * std::pow(d, 4) + vp.sig1 * d * d + vp.sig0));
    const double l = vp.gamma2 * d * d + vp.gamma1 * d + vp.gamma0;
    // The Thompson-Cox-Hastings pseudo-Voigt: the Gaussian width g and the Lorentzian width l
    // combine into the total width h, and the mixing follows from l / h. At d = 2.2, g is about
    // 37.9 and l is 4.82.
    const double h = std::pow(std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                                  4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5),
                              0.2);
    const double q = l / h;
    // Alpha, beta and the mixing, in the order in which they are compared below. At d = 2.2, alpha
    // is 0.5 / 2.2 + 0.1, about 0.327.
    return std::array<double, 3>{vp.alfa1 / d + vp.alfa0, vp.beta1 / std::pow(d, 4) + vp.beta0,
                                 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q};
  };
  for (const auto& [lo, hi] : {std::pair{10000.0f, 12000.0f}, std::pair{20000.0f, 26000.0f}}) {
    prepare(lo, hi, 5000.0f);
    drv::answer_button(TOF_DIALOG, rw::IDCANCEL);
    tof_dialog_box_quendo_parameters();
    const auto e = expected(lo, hi, 5000.0f);
    // These values are still there after the Cancel: the proposals are written to the fit data
    // before the dialog opens and are not undone by it.
    EXPECT_NEAR(f.value(1), e[0], 1e-5 * std::abs(e[0]));
    EXPECT_NEAR(f.value(2), e[1], 1e-5 * std::abs(e[1]));
    EXPECT_NEAR(f.value(6), e[2], 1e-5);
    EXPECT_TRUE(vp.Lecture_ok);
  }
  EXPECT_NE(f.value(1), static_cast<float>(expected(10000.0f, 12000.0f, 5000.0f)[0])) << "follows the range";

  // No coefficient: nothing proposed, the warning, and the dialog to come
  // back.
  prepare(10000.0f, 12000.0f, 0.0f);
  // A marker no proposal would give. With a coefficient of 0 there is no d value to compute from,
  // so it has to survive.
  at1(f.tof_params.pv, 1) = 7.0f;
  drv::answer_button(TOF_DIALOG, rw::IDOK);
  drv::answer_button("Vantor warning!", 1);
  vp.quendo_calcul = true;
  tof_dialog_box_quendo_parameters();
  EXPECT_EQ(f.value(1), 7.0f);
  EXPECT_EQ(said(" d to TOF coefficient must absolutely be entered !", "Vantor warning!"), 1);
  // This flag down is the sign that the dialog has to come back, which sets the case apart from a
  // plain Cancel, where it stays up.
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_FALSE(vp.quendo_calcul);

  // A cleared keep check removes the peak's six values and codes; the
  // global eta check is code 6.
  prepare(10000.0f, 12000.0f, 5000.0f);
  drv::answer(TOF_DIALOG, [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, tf::keep(2));
    drv::click_check(p.dialog, tf::ETA_CHECK);
    // Typed into the row of peak 3 as the dialog shows it. Once peak 2 is removed, the value has
    // to arrive in the second place together with the rest of that peak.
    type(p, tf::box(3, 5), "0.25");
    return drv::Prompt_Reply{rw::IDOK};
  });
  tof_dialog_box_quendo_parameters();
  EXPECT_EQ(vp.npeak, 2);
  EXPECT_EQ(f.Npeak, 2);
  const int j = f.peak_index(2);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(f.value(j + c), 11500.0f + static_cast<float>(c)) << c;
  EXPECT_EQ(f.value(j + 5), 0.25f);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(f.flag(j + c), 1) << c;
  EXPECT_EQ(f.flag(f.peak_index(1) + 2), 0);
  // Code 6 belongs to the global mixing, ahead of the two background values at 7 and 8 and the
  // first peak at 9.
  EXPECT_EQ(f.flag(6), 1);
  EXPECT_TRUE(vp.quendo_calcul);
  EXPECT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(f.bg_pos(1), 10000.0f);
}

// The whole way of a user: picking by mouse, poor values in the dialog, the refinement, the dialog
// reopened on the result and the written profile read back. The later parts rely on the state that
// the fit leaves behind.
TEST_F(VantorQuendo, AKalphaDoubletPickedAndStartedFromPoorValuesIsRecovered) {
  start();
  const Truth truth;
  std::vector<float> x, y;
  doublet_pattern(truth, x, y);
  load("doublet.xy", x, y);
  auto observed = [&](float at) {
    // The index of a position on the 0.01 grid: 30.0 gives 150 and 31.2 gives 270. Rounding is
    // needed because the float quotient can fall just below the whole number, and truncation would
    // take the point before.
    const std::size_t i = static_cast<std::size_t>(std::lround((at - 28.5f) / 0.01f));
    return y[i];
  };
  run_command(612);
  // Background near the ends, each peak's top and a point at half height.
  click(28.6f, observed(28.6f));
  click(32.4f, observed(32.4f));
  for (int k = 0; k < 2; ++k) {
    const float p = truth.pos[k], top = observed(p), base = truth.line(p);
    click(p, top);
    // Half of the true width of 0.1 to the right of the top, at the level halfway between the
    // background line and the observed top.
    click(p + 0.05f, base + 0.5f * (top - base));
  }
  ASSERT_EQ(vp.npeak, 2);

  drv::answer_button(IRF_CHOICE, 2);
  drv::answer(CWL_DIALOG, [](const drv::Prompt_Info& p) {
    // Poor starting values: positions off by a third of the width, W twice
    // the true one, the ratio and the mixing far off.
    type(p, cf::box(1, 0), "30.03");
    type(p, cf::box(2, 0), "31.17");
    type(p, cf::W, "0.02");
    type(p, cf::ETA0, "0.7");
    type(p, cf::RATIO, "0.3");
    // Sets the code of the intensity ratio. Without it the ratio would stay at the poor 0.3 during
    // the refinement.
    drv::click_check(p.dialog, cf::RATIO_CHECK);
    type(p, cf::cycles(2), "40");
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer_button("Profile fitting", rw::IDYES, true);
  // The constant-wavelength fit writes "profile" in this title with a small p, the time-of-flight
  // fit with a capital, and both end in a blank. The answer has to use the right spelling.
  drv::answer_button("Vantor message: profile fitting ", 1, true);
  drv::answer_button("Vantor message:", 1, true);
  right_click();

  const Cwl_Fit_Data& f = cwl_fit;
  // Asserted, because the tolerances that follow have no meaning for a refinement that stopped
  // early.
  ASSERT_TRUE(f.cwl_controls.reached) << "the fit declares its convergence";
  EXPECT_EQ(f.Jobt, 1);
  for (int k = 1; k <= 2; ++k) {
    const int j = f.peak_index(k);
    // A tenth of the 0.03 by which the starting position was off, so the unrefined value would not
    // pass.
    EXPECT_NEAR(f.value(j), truth.pos[k - 1], 0.003f) << k;
    EXPECT_NEAR(f.value(j + 1), truth.area[k - 1], 0.04f * truth.area[k - 1]) << k;
  }
  EXPECT_NEAR(f.value(6), truth.w, 0.1f * truth.w);
  EXPECT_NEAR(f.value(8), truth.eta0, 0.1f);
  EXPECT_NEAR(f.value(1), truth.ratio, 0.06f);
  // The background points lie where the mouse put them, near 28.6 and 32.4, so the true line is
  // evaluated there (about 297.5 and 202.5) and not at the ends of the pattern.
  EXPECT_NEAR(f.value(10), truth.line(f.bg_pos(1)), 0.1f * truth.line(f.bg_pos(1)));
  EXPECT_NEAR(f.value(11), truth.line(f.bg_pos(2)), 0.1f * truth.line(f.bg_pos(2)));
  EXPECT_FALSE(vp.quendo_calcul);
  // After a finished fit this flag stays up, whereas a cancelled dialog lowers it. It is what
  // makes the next command open the dialog instead of a new selection.
  EXPECT_TRUE(vp.quendo_again);
  EXPECT_TRUE(vp.quendo_text_window != 0 && rw::window_exists(vp.quendo_text_window)) << "the result window";
  EXPECT_EQ(drv::menu_state(613, gk::ItemEnabled), 1);

  // The next command reopens the dialog on the refined values.
  const float refined = f.value(f.peak_index(2));
  std::string shown;
  // Reads the position box of the second peak, which must show the refined number and not the
  // 31.17 typed earlier.
  auto reopened = [&](const drv::Prompt_Info& p) {
    shown = field(p, cf::box(2, 0));
    return drv::Prompt_Reply{rw::IDCANCEL};
  };
  drv::answer(CWL_DIALOG, reopened);
  run_command(612);
  EXPECT_EQ(prompts_titled(IRF_CHOICE), 1) << "asked once";
  EXPECT_EQ(prompts_titled(CWL_DIALOG), 2);
  EXPECT_EQ(shown, field_value(refined));
  EXPECT_FALSE(vp.quendo_again) << "cancelled: the cycle ends";

  // The profile table read back as a fit profile: five curves, and a fit
  // profile on display goes to the dialog too.
  const std::string xrf = quendo_files.code + "_PF.xrf";
  EXPECT_EQ(xrf, dir->file("doublet_PF.xrf"));
  // Emptied first, so that the five curves counted below must come from this read and not from the
  // plot before it.
  vp.Npat = 0;
  vp.current_file_name = xrf;
  vp.Num_file_format = 100;
  lecture_rietveld_file();
  ASSERT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.Npat, 5);
  // (the cancel above left no peak: the range shows)
  drv::answer(CWL_DIALOG, [&](const drv::Prompt_Info& p) {
    shown = field(p, cf::ANG_INIT);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  run_command(612);
  EXPECT_EQ(prompts_titled(CWL_DIALOG), 3);
  EXPECT_EQ(shown, field_value(f.Ang_init));
}

// One click per peak is enough here, as it gives position and height together; the width has to
// come from the resolution file. The test goes through the selection twice, first declining the
// file and then supplying it.
TEST_F(VantorQuendo, TimeOfFlightSelectionNeedsAResolutionFileAndFitsOnAddPeaks) {
  start();
  namespace tp = tlvr::tof_profiles;
  tp::tof_lorentz_on = false;
  std::vector<float> x, y;
  std::mt19937 gen(7u);
  for (int i = 0; i <= 300; ++i) {
    const float t = 19800.0f + 2.0f * static_cast<float>(i);
    float p = 0;
    // A single peak at 20000 with a Gaussian sigma of 10, turned into a full width by 2.35482, and
    // no Lorentzian part. Scaled by 20000 on a background of 50, it gets counting noise in the
    // line after next.
    tp::tof_jorgensen_vondreele(t - 20000.0f, 0.05f, 0.02f, 2.35482f * 10.0f, 0.0f, p);
    x.push_back(t);
    y.push_back(static_cast<float>(std::poisson_distribution<long>(50.0 + 20000.0 * p)(gen)));
  }
  load("tof.dat", x, y);
  vp.data_2theta = false;
  // The kind of data decides which selection command 612 starts. The flags are set after the load,
  // so the reading cannot overwrite them.
  vp.data_tof = true;
  auto select = [&] {
    run_command(612);
    EXPECT_EQ(mouse_binding().routine, "tof_quendo_proc");
    click(19810.0f, 50.0f);
    EXPECT_EQ(status(), "Mouse: Left : select right background / Right: cancel");
    const auto b2 = click(20390.0f, 50.0f);
    EXPECT_EQ(status(), "Mouse: Left: select intensity and position / Right: cancel");
    EXPECT_EQ(tof_fit.TOF_fin, b2.first);
    EXPECT_EQ(tof_fit.value(8), b2.second);
    // Point 100 of the grid is 19800 + 2 x 100 = 20000, the top of the peak. Nine tenths of its
    // count keeps the click inside the frame.
    const auto top = click(20000.0f, 0.9f * y[100]);
    EXPECT_EQ(vp.npeak, 1);
    EXPECT_EQ(tof_fit.value(9), top.first);
    return top;
  };
  // Without a resolution file the fit ends quietly, the heights kept.
  select();
  // Taken before the right click. If the heights had been converted without a resolution file, the
  // comparison below would fail.
  const float height = tof_fit.value(10);
  drv::answer_button("Select an IRF file (IRESO=5):", 2);
  right_click();
  EXPECT_EQ(prompts_titled(TOF_DIALOG), 0);
  EXPECT_FALSE(vp.quendo_calcul);
  EXPECT_EQ(tof_fit.value(10), height);

  // With one: each height becomes an intensity with the Gaussian FWHM at
  // the peak; "Add peak(s)" is refused and the fit runs.
  write_file(dir->file("tof.irf"),
             "TOF resolution\nD2TOF 10000.0\nSIGMA 0.0 25.0 0.0\nGAMMA 0.0 0.0 0.0\nALFBE 0.05 0.02 0.0 0.0\nEND\n");
  const auto top = select();
  const float h = tof_fit.value(10);
  // Frees the two background values, the position and the intensity. The shape parameters before
  // them keep the codes they have.
  for (int i = 7; i <= 10; ++i) at1(tof_fit.tof_params.code, i) = 1;
  drv::answer_file("Select an IRF file (IRESO=5):", dir->file("tof.irf"));
  Tof_Fit_Data shown;
  drv::answer(TOF_DIALOG, [&](const drv::Prompt_Info& p) {
    shown = tof_fit;
    // For time-of-flight data the button brings a message and the procedure goes on to the fit,
    // unlike the constant-wavelength dialog, where it leaves for the add-peaks tool.
    drv::push_button(p.dialog, tf::add_peaks(1));
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer_button("Vantor message:", 1, true);
  drv::answer_button("Vantor message: Profile fitting ", 1, true);
  drv::answer_button("Profile fitting", rw::IDYES, true);
  right_click();
  const double d = top.first / 10000.0;
  // The file gives a variance of 25 x d x d. At d = 2 that is 100, so sigma is 10 and the factor
  // from height to intensity is about 23.55, which matches the width the data were made with.
  EXPECT_NEAR(shown.value(10), h * std::sqrt(8.0 * std::log(2.0) * 25.0 * d * d), 1e-3 * shown.value(10));
  EXPECT_FLOAT_EQ(shown.value(1), 0.05f) << "alpha proposed from the resolution";
  EXPECT_EQ(vp.IRESO, 5);
  EXPECT_EQ(said("! This option is not currenly available !", "Vantor message:"), 1);
  EXPECT_FALSE(vp.add_peaks);
  EXPECT_TRUE(vp.quendo_again) << "the fit ran";
  EXPECT_TRUE(tof_fit.tof_controls.reached);
  EXPECT_NEAR(tof_fit.value(9), 20000.0f, 4.0f);
}

// Command 614 takes everything from an input file, with no clicks and no parameter dialog. After
// the fit the program puts the profile it has just written on display.
TEST_F(VantorQuendo, AFittingInputFileFromTheMenuIsFittedAndItsProfileShown) {
  start();
  const Truth truth;
  std::vector<float> x, y;
  doublet_pattern(truth, x, y);
  // Besides showing the pattern, this leaves doublet.xy in the test directory, where the job's
  // question for a data file is answered with it.
  load("doublet.xy", x, y);
  // One job: the doublet from poor values, the data file asked (Jobt 1),
  // read as a two-column file (Inst 10).
  write_file(dir->file("doublet.pik"),
             "The doublet\n"
             "  28.5  32.5  2  2  40  0  10  1  0  0  50  0  0.0  0\n"
             "1.540598 1.544390\n"
             "0.3 1\n0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.02 1\n0.0 0\n0.7 1\n0.0 0\n"
             "28.5 290.0 1\n32.5 210.0 1\n"
             "30.03 1500.0 0.0 0.0 1 1 0 0\n"
             "31.17 1500.0 0.0 0.0 1 1 0 0\n");
  // The job starts with the same positions, W, ratio and mixing as the dialog test, and with 1500
  // for both intensities against true values of 2000 and 1200.
  drv::answer_file("Select Profile fitting input file to edit", dir->file("doublet.pik"));
  drv::answer_file("Select a data file:", dir->file("doublet.xy"));
  drv::answer_button("Profile fitting", rw::IDYES, true);
  drv::answer_button("Vantor message: profile fitting ", 1, true);
  drv::answer_button("Vantor message:", 1, true);
  run_command(614);
  const Cwl_Fit_Data& f = cwl_fit;
  ASSERT_TRUE(f.cwl_controls.reached);
  for (int k = 1; k <= 2; ++k) EXPECT_NEAR(f.value(f.peak_index(k)), truth.pos[k - 1], 0.003f) << k;
  EXPECT_FALSE(vp.fit_from_pik) << "the switches go off after the command";
  // The profile table of the job is on display, as a fit profile.
  EXPECT_EQ(vp.Num_file_format, 100);
  EXPECT_EQ(vp.current_file_name, dir->file("doublet_PF.xrf"));
  EXPECT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.Npat, 5);
  EXPECT_EQ(drv::menu_state(613, gk::ItemEnabled), 1);
  EXPECT_FALSE(vp.zoom);

  // A cancelled choice of the file: nothing shown.
  drv::answer_button("Select Profile fitting input file to edit", 2);
  // Cancelling the choice still clears the display, so the five curves of the first job are gone,
  // while the count of fit messages stays at one.
  run_command(614);
  EXPECT_EQ(vp.Npat, 0) << "the reset, and nothing read";
  EXPECT_EQ(prompts_titled("Vantor message: profile fitting "), 1) << "no second fit";
}

// The time-of-flight counterpart, started by command 615. The data are not loaded beforehand; the
// job reads them itself from the file it asks for.
TEST_F(VantorQuendo, ATimeOfFlightInputFileFromTheMenuIsFittedAndItsProfileShown) {
  start();
  namespace tp = tlvr::tof_profiles;
  tp::tof_lorentz_on = false;
  // The default of six digits is enough here, as the positions are even whole numbers from 19800
  // to 20400 and the counts are integers.
  std::ostringstream data;
  std::mt19937 gen(11u);
  for (int i = 0; i <= 300; ++i) {
    const float t = 19800.0f + 2.0f * static_cast<float>(i);
    float p = 0;
    tp::tof_jorgensen_vondreele(t - 20000.0f, 0.05f, 0.02f, 2.35482f * 10.0f, 0.0f, p);
    data << t << " " << std::poisson_distribution<long>(50.0 + 20000.0 * p)(gen) << "\n";
  }
  write_file(dir->file("tof.dat"), data.str());
  write_file(dir->file("tof.pik"),
             "A TOF job\n"
             " 19800.0 20400.0  2  1  30  10  1  0\n"
             " 10000.0\n"
             "0.05 0\n0.02 0\n0.0 0\n25.0 0\n0.0 0\n0.0 0\n"
             "19800.0 40.0 1\n20400.0 40.0 1\n"
             "20020.0 16000.0 0.0 0.0 0.0 0.0 1 1 0 0 0 0\n");
  drv::answer_file("Select Profile fitting input file to edit", dir->file("tof.pik"));
  drv::answer_file("Select a data file:", dir->file("tof.dat"));
  drv::answer_button("Profile fitting", rw::IDYES, true);
  drv::answer_button("Vantor message: Profile fitting ", 1, true);
  drv::answer_button("Vantor message:", 1, true);
  run_command(615);
  ASSERT_TRUE(tof_fit.tof_controls.reached);
  EXPECT_NEAR(tof_fit.value(9), 20000.0f, 4.0f);
  // Two percent of the true area. The job starts from 16000 and with the position off by 20, so
  // both have to be refined to pass.
  EXPECT_NEAR(tof_fit.value(10), 20000.0f, 400.0f);
  // The profile the job wrote, under the name it was written.
  EXPECT_EQ(vp.current_file_name, dir->file("tof_TOF.prf"));
  EXPECT_EQ(vp.Num_file_format, 101);
  EXPECT_TRUE(vp.Lecture_ok);
}

// The caller prepares one peak and the procedure itself chooses the codes and the number of
// cycles, then fits without asking for a resolution file or showing the dialog.
TEST_F(VantorQuendo, TheAutomaticSinglePeakJobFitsWithoutTheDialog) {
  start();
  const Truth truth;
  std::vector<float> x, y;
  doublet_pattern(truth, x, y);
  load("doublet.xy", x, y);
  Cwl_Fit_Data& f = cwl_fit;
  // Filled after doublet_pattern, which clears cwl_fit at its end. The range 29.6 to 30.5 takes in
  // the peak at 30 and leaves out the one at 31.2.
  f.Ang_init = 29.6f, f.Ang_fin = 30.5f, f.Nbac = 2, f.Jobt = 1;
  f.Lambda1 = 1.540598f, f.Lambda2 = 1.544390f, f.lambda_ratio = f.Lambda2 / f.Lambda1;
  f.bg_pos(1) = 29.6f, f.bg_pos(2) = 30.5f;
  // W is 0 and the starting width of 0.12 stands in the peak's own shift, parameter 14, so that
  // single value carries the whole width.
  const float v[15] = {truth.ratio, 0, 0, 0, 0, 0, 0, 0.5f, 0, 250.0f, 250.0f, 30.02f, 1500.0f, 0.12f, 0};
  for (int i = 1; i <= 15; ++i) at1(f.cwl_params.pv, i) = v[i - 1];
  vp.npeak = 1;
  // Raised on purpose, so the check after the fit shows that the automatic job lowers it.
  vp.create_IRF_file = true;
  drv::answer_button("Profile fitting", rw::IDYES, true);
  drv::answer_button("Vantor message: profile fitting ", 1, true);
  drv::answer_button("Vantor message:", 1, true);
  cwl_quendo_procedure("fit_auto_single_peak");
  EXPECT_EQ(prompts_titled(CWL_DIALOG), 0);
  EXPECT_EQ(prompts_titled(IRF_CHOICE), 0);
  // The test sets none of these codes. The procedure frees the mixing, both background values and
  // the position, intensity and width shift of the peak; the intensity ratio stays held.
  for (int i : {8, 10, 11, 12, 13, 14}) EXPECT_EQ(f.flag(i), 1) << i;
  EXPECT_EQ(f.flag(1), 0);
  EXPECT_EQ(f.Ncyc, 99);
  EXPECT_FALSE(vp.create_IRF_file);
  ASSERT_TRUE(f.cwl_controls.reached);
  EXPECT_NEAR(f.value(12), truth.pos[0], 0.003f);
  // The true W of 0.01 is a squared width, so the shift should come out near 0.1.
  EXPECT_NEAR(f.value(14), std::sqrt(truth.w), 0.01f) << "the width in the peak's own shift";
  EXPECT_TRUE(vp.quendo_again);
}

TEST_F(VantorQuendo, TimeOfFlightDialogTakesNothingFromAnUnreadableBoxOrACancel) {
  start();
  Tof_Fit_Data& f = tof_fit;
  // The coefficient is 0 on purpose: no shape values are then proposed, and the arrays can be
  // compared as a whole with the copy taken below.
  f.TOF_init = 10000.0f, f.TOF_fin = 12000.0f, f.d_to_tof = 0.0f, f.Nbac = 2, f.Ncyc = 10;
  at1(f.tof_params.pv, 9) = 11000.0f, at1(f.tof_params.pv, 10) = 500.0f;
  vp.npeak = 1;
  vp.quendo_again = true;
  const Tof_Fit_Data before = tof_fit;
  // An unreadable box: the dialog again with the texts as they were left;
  // then a Cancel: nothing taken.
  drv::answer(TOF_DIALOG, [](const drv::Prompt_Info& p) {
    type(p, tf::COEFFICIENT, "5000");
    // An exponent without digits is not a number. The valid 5000 typed beside it has to remain
    // visible in the reopened dialog and yet not reach the fit data.
    type(p, tf::box(1, 1), "5e");
    return drv::Prompt_Reply{rw::IDOK};
  });
  std::string coefficient;
  drv::answer(TOF_DIALOG, [&](const drv::Prompt_Info& p) {
    coefficient = field(p, tf::COEFFICIENT);
    type(p, tf::TOF_FIN, "13000");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  vp.quendo_calcul = true;
  tof_dialog_box_quendo_parameters();
  EXPECT_EQ(prompts_titled(TOF_DIALOG), 2);
  EXPECT_EQ(coefficient, "5000");
  EXPECT_EQ(f.tof_params.pv, before.tof_params.pv);
  EXPECT_EQ(f.tof_params.code, before.tof_params.code);
  // The 13000 typed before the Cancel is dropped, just like the texts from the first round.
  EXPECT_EQ(f.TOF_fin, 12000.0f);
  EXPECT_EQ(f.d_to_tof, 0.0f);
  EXPECT_FALSE(vp.quendo_calcul);
  // Cancelled with the coefficient still 0, the dialog does not ask to be shown again; that demand
  // belongs to leaving with OK.
  EXPECT_TRUE(vp.Lecture_ok);
}
