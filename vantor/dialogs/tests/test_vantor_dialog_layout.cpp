// Every dialog of the program shows whole at its dialog font: each is opened
// headless as the user opens it and the driver's measure of what does not
// show whole (a control outside the dialog, controls over each other, a text
// cut) is empty.
#include <cstdio>
#include <cstdlib>  // _Exit
#include <functional>

#include "command_dispatcher.h"
#include "cw_peak_model.h"
#include "vantor_analysis.h"
#include "vantor_cell_tools.h"
#include "vantor_dialogs.h"
#include "vantor_engine_runs.h"
#include "vantor_files.h"
#include "vantor_fit.h"
#include "vantor_shell.h"
#include "screen_drawing.h"
#include "starting_parameter_dialogs.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Opens the program's dialogs one after the other in a started program with a plotted pattern, and
// fails for each one the driver finds a layout fault in. Dialogs that wait for an answer go
// through measure(), which opens them twice and looks at them from inside the answer. Boxes that
// stay up without an answer are measured from the handles kept in vp. Dialogs that keep their
// records are opened in child processes, whose exit code carries the verdict. Within one test the
// cases share vp, so what one case sets is still there for the next.
class VantorDialogLayout : public Started_Test {
 protected:
  // Called from the test bodies and not from a SetUp, because the last test has to start the
  // program inside its child processes. The window must be open before the pattern is plotted in
  // it.
  void start() {
    start_in("layout", "[OPTIONS]\n");
    open_main_window();
    plot_rising_pattern();
    vp.longueur_d_onde(1) = 1.540598f;
  }
};

// Three peaks of a constant-wavelength fit with values as a fit leaves them.
void three_fitted_peaks() {
  using tlvr::at1;
  Cwl_Fit_Data& f = cwl_fit;
  // Starts from a fresh record, so that nothing an earlier fit left in the shared cwl_fit mixes
  // with the values below.
  f = Cwl_Fit_Data{};
  f.Ang_init = 29.0f, f.Ang_fin = 34.0f;
  f.Nbac = 2, f.Ncyc = 20;
  // Long decimals, some of them negative, give the fields more text to hold than round numbers or
  // zeros would, and a cut text only shows with a text that is long enough.
  const float v[11] = {0.93013382f, 0.0123456f, 0.0234567f, 0.00312345f, -0.00412345f, 0.01234567f,
                       0.0f,        0.31234567f, 0.0123456f, 1234.5678f, 987.65432f};
  // at1 counts from 1 and v from 0, so parameter 1 takes v[0] and parameter 11 takes v[10],
  // 987.65432.
  for (int i = 1; i <= 11; ++i) at1(f.cwl_params.pv, i) = v[i - 1];
  for (int k = 1; k <= 3; ++k) {
    // Each peak has four consecutive values from its index on. For k = 2 they are about 31.930,
    // 2469.136, -0.0247 and 0.2469. The three first values, about 30.93, 31.93 and 32.93, stay
    // between Ang_init and Ang_fin.
    const int j = f.peak_index(k);
    at1(f.cwl_params.pv, j) = 29.93013382f + static_cast<float>(k);
    at1(f.cwl_params.pv, j + 1) = 1234.5678f * static_cast<float>(k);
    at1(f.cwl_params.pv, j + 2) = -0.01234567f * static_cast<float>(k);
    at1(f.cwl_params.pv, j + 3) = 0.1234567f * static_cast<float>(k);
  }
  // Must agree with the number of peaks filled by the loop above.
  vp.npeak = 3;
  vp.quendo_again = true;
  vp.alpha1 = 1.540598f, vp.alpha2 = 1.544390f, vp.ratio_I = 0.5f;
}

// What a dialog shows when it is opened: its title, whether it was shown
// and what of it does not show whole. The dialog is opened once unanswered
// to learn its title, then again with the measure taken while it is shown.
struct Measure {
  bool found = false;  // a dialog was shown the first time
  std::string title;
  // Set only from inside the answer to the second opening. If found is true and this is false, the
  // second opening showed no dialog of the title learned.
  bool shown = false;
  // Also empty when nothing was measured, so it means a whole dialog only together with shown.
  std::vector<std::string> faults;
};

// Runs open twice, so an opener has to set up in its own body whatever the dialog needs and must
// bear being repeated.
Measure measure(const std::function<void()>& open) {
  Measure m;
  // The driver's list of prompts keeps growing over the test. Scanning from its present size keeps
  // a dialog of an earlier case from being taken for this one.
  const std::size_t before = drv::prompts().size();
  open();
  // Prompts of other kinds are passed over, and the scan ends at the first dialog. An opener that
  // shows several dialogs is thus measured on the first one only.
  for (std::size_t k = before; k < drv::prompts().size() && !m.found; ++k)
    if (drv::prompts()[k].kind == drv::PromptDialog) {
      m.found = true;
      m.title = drv::prompts()[k].title;
    }
  // The first opening was given no answer here, so what the driver noted as a failure during it
  // must not count against the test.
  drv::clear_failures();
  if (!m.found) return m;
  // Answers are registered by title, which is why the title had to be learned first. The layout is
  // taken inside the answer because the dialog is on screen only until the reply is returned.
  // Replying Cancel closes it without accepting its fields.
  drv::answer(m.title, [&m](const drv::Prompt_Info& p) {
    m.shown = true;
    m.faults = drv::layout_faults(p.dialog);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  open();
  // Drops the failures noted in the second opening too, so that the caller judges by shown and
  // faults alone.
  drv::clear_failures();
  return m;
}

// Puts each fault on an indented line of its own. An empty list gives an empty text, so it can be
// appended to a message unconditionally.
std::string listed(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& f : faults) text += "\n  " + f;
  return text;
}

TEST_F(VantorDialogLayout, EveryDialogShowsEveryLabelFieldAndButtonWhole) {
  start();
  // The openers below hold these variables by reference and the dialogs get them as arguments, so
  // they must outlive the loop over the cases. Their values afterwards are not checked.
  std::string filter;
  bool flag = false, other = false;
  float low = 10.0f, high = 120.0f;
  // The sizes match the count of 3 passed to the two column dialogs below.
  std::vector<bool> x_columns(3, true), y_columns(3, true);
  Seq_Arguments seq;
  struct Case {
    std::string name;
    std::function<void()> open;
  };
  // The cases run in this order in one program. An opener that needs particular data sets it
  // itself, as the excluded regions and the starting parameters do, so it does not depend on the
  // cases before it.
  const Case cases[] = {
      {"zoom", [] { run_command(202); }},
      {"focus", [] { run_command(201); }},
      {"X space transformation", [] { change_x_space_from_x1_to_x2(); }},
      {"X data space", [] { dialog_box_x_space(); }},
      {"wavelength", [] { select_longueurdonde(1); }},
      {"p1 coefficient", [] { coefficient_passage(1); }},
      {"Type of GSAS data", [] { dialog_box_2theta_tof(); }},
      {"same for all", [] { dialog_box_same_for_all("wavelength"); }},
      {"data format", [&] { dialog_box_format(filter); }},
      {"raw data format", [&] { dialog_box_format_raw_data(filter); }},
      {"Rietveld format", [&] { select_rietveld_format(filter); }},
      {"INSTRM = 11 data", [&] { instrm11_data_type(flag); }},
      {".UXD data", [&] { dialog_box_cps(flag); }},
      {"microstructural plot", [] { pxmic_dialog_box(); }},
      {"buffer file extension", [&] { get_extension_box(filter); }},
      {"patterns drawn", [] { dialog_box_select_files(); }},
      {"patterns drawn, boxes", [] { new_dialog_box_select_files(); }},
      {"sections drawn", [] { dialog_box_select_sections(); }},
      {"detectors drawn", [] { dialog_box_select_detecteurs(); }},
      {"frame width", [] { dialog_box_frame_width(); }},
      {"frame features", [] { dialog_box_frame_features(); }},
      {"graduations", [] { dialog_box_graduations(); }},
      {"tics positions", [] { dialog_box_tics_positions(); }},
      {"legend", [] { dialog_box_legende(); }},
      {"legend positions", [] { select_legends_positions(); }},
      {"orientation", [] { orientation_box(); }},
      {"diffractometer", [] { dialog_box_diffractometer(); }},
      {"U V W", [] { dialog_box_u_v_w(); }},
      {"IRESO value", [] { select_ireso_value(); }},
      {"zero shifts", [] { dialog_box_zero_shifts(); }},
      {"shifts", [] { dialog_box_shifts(); }},
      {"peak thresholds", [] { dialog_box_peak_thresholds(); }},
      {"background threshold", [] { dialog_box_background_threshold(); }},
      {"smoothing", [] { calcul_smoothing(); }},
      {"wavelength change", [] { change_wave_length(); }},
      {"normalization", [] { data_normalization(); }},
      {"multiply patterns", [] { multiply_plotted_patterns(); }},
      {"unit cell volume", [] { uc_volume(); }},
      {"excluded regions",
       [] {
         // The count and the limits are set at each opening, so that both openings of measure()
         // show two regions with their values.
         vp.nombre_de_regions_exclues = 2;
         vp.ALOW(1) = 10.0f, vp.AHIGH(1) = 12.5f, vp.ALOW(2) = 77.25f, vp.AHIGH(2) = 180.0f;
         dialog_box_excluded_regions();
       }},
      {"Dravik", [] { dialog_box_dravik(); }},
      {"HKL generation", [] { hkl_generation(); }},
      {"DICVOL", [] { dialog_box_dicvol06(); }},
      {"TREOR", [] { dialog_box_treor(); }},
      {"ITO", [] { dialog_box_ito(); }},
      {"McMaille", [] { dialog_box_mcmaille(); }},
      {"supercell", [] { dialog_box_supercell(); }},
      {"system applications", [] { define_system_applications(); }},
      {"line value", [] { select_xy_line_value("X"); }},
      {"Caglioti parameters", [&] { dialog_box_caglioti_params(low, high); }},
      {"IRF HG HL", [&] { dialog_box_irf_hg_hl(low, high, 1); }},
      {"IRF IRESO 4", [&] { dialog_box_irf_ireso_4(low, high); }},
      {"X and Y columns to save", [&] { save_colonnes_dialog_box(3, x_columns, y_columns); }},
      {"Y columns to save", [&] { save_colonnes_yy_dialog_box(3, y_columns); }},
      {"INSTRM_0 limits", [&] { dialog_box_2theta_limits(flag); }},
      {"XY limits", [&] { dialog_box_2theta_limits_xy(flag, other); }},
      {"line style", [] { dialog_box_select_style(1); }},
      {"marker", [] { dialog_box_select_marker(1); }},
      {"pen width", [] { dialog_box_select_pen_width(1); }},
      {"fit all points", [&] { fit_all_points_dialog_box(flag); }},
      {"points for the linear fit", [] { fit_points_dialog_box(); }},
      {"plot type", [] { select_plot_type(); }},
      {"sequential mode", [&] { get_pxseq_arguments(seq); }},
      {"HKL list", [] { hkl_list_dialog_box("_1"); }},
      {"microstructure HKL list", [] { mic_hkl_list_dialog_box("_1"); }},
      {"distance list", [] { seq_dist_list_dialog_box("_1"); }},
      {"SEQ files", [] { dialog_box_select_files_seq(3); }},
      {"viewer question", [] { launch_appli("PS"); }},
      {"molecular weight", [] { molecular_weight(); }},
      {"background points", [] { background_points_selection(); }},
      {"HDF5 reflexion", [] { select_hkl_reflexion(); }},
      {"save the setup", [] { save_vantor_setup(); }},
      {"k vectors 0", [] { dialog_box_kvt_0(); }},
      {"k vectors 1", [] { dialog_box_kvt_1(); }},
      {"FWHM", [] { fwhm_calculation(); }},
      {"TOF starting parameters", [] { tof_dialog_box_quendo_parameters(); }},
      {"CWL starting parameters",
       [] {
         three_fitted_peaks();
         cwl_dialog_box_quendo_parameters();
       }},
  };
  for (const Case& c : cases) {
    const Measure m = measure(c.open);
    // Expectations rather than assertions let the loop go on, so one run reports each faulty
    // dialog. The check on faults passes for a dialog that never appeared, so this one has to
    // catch that case, and its message tells which of the two openings failed.
    EXPECT_TRUE(m.shown) << c.name << ": " << (!m.found ? "no dialog was shown" : "\"" + m.title + "\" was not shown again");
    EXPECT_TRUE(m.faults.empty()) << c.name << " (\"" << m.title << "\"):" << listed(m.faults);
  }
}

// The boxes that stay open while the program works show whole too.
TEST_F(VantorDialogLayout, BoxesThatStayOpenShowWhole) {
  start();
  // Set before the boxes are created, so that a box showing the file name has a long text to fit.
  vp.current_file_name = "a pattern with a long name of its own.xy";
  // These boxes return to the caller while still open, so no answer is needed and measure() does
  // not apply. Each one is closed before the next mode, so the handle in vp is that of the box
  // just created.
  for (const char* mode : {"read", "process", "both"}) {
    create_reading_data_box(mode);
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // faults themselves.
    EXPECT_EQ(drv::layout_faults(vp.reading_data_box), std::vector<std::string>{}) << mode;
    close_reading_data_box();
  }
  stop_dialog_box();
  EXPECT_EQ(drv::layout_faults(vp.stop_box), std::vector<std::string>{}) << "the stop button";
  waiting_proc();
}

// The dialogs that build their records once a run and keep them: each is
// measured in a process of its own, so that the records the other tests
// build them with are not these.
TEST_F(VantorDialogLayout, DialogsThatKeepTheirRecordsShowWhole) {
  // In this style the child runs the test program anew up to the statement under test, instead of
  // going on from a copy of the parent's memory. Records built earlier in the parent therefore do
  // not reach it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::string name;
    void (*open)();
  };
  const Case cases[] = {
      {"grid", dialog_box_grille},
      {"write graduations", dialog_box_write_grad},
      {"reflexion text 1", reflexion_text_dialog_box1},
      {"reflexion text 2theta d", reflexion_text_dialog_box_2t_d},
      {"reflexion text 3", reflexion_text_dialog_box3},
      {"3-D lines step", dialog_box_3dlines_step},
  };
  // Only the child runs the block, so the parent never starts the program here. The child exits
  // with 0 if the dialog was shown without faults and with 1 otherwise. Its measure cannot come
  // back as a value, so it is written to stderr, which the test framework prints when the exit
  // code is not the expected one. _Exit ends the child at once, without running destructors or
  // exit handlers.
  for (const Case& c : cases)
    EXPECT_EXIT(
        {
          start();
          const Measure m = measure(c.open);
          std::fprintf(stderr, "%s (\"%s\")%s%s", c.name.c_str(), m.title.c_str(), m.shown ? "" : ": not shown",
                       listed(m.faults).c_str());
          std::fflush(stderr);
          std::_Exit(m.shown && m.faults.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.name;
}

}  // namespace
