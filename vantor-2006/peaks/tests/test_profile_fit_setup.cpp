// The set-up dialogs of the peak fit, driven headless: their fields loaded
// from the fitting-peak table, the fitting range and a resolution file, the
// vector OK builds (values, codes, names, cycles), the refusals and field
// errors with their messages, Cancel, and the resources themselves.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "plot_state.h"
#include "profile_fit_irf.h"
#include "profile_fit_model.h"
#include "profile_fit_setup.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// The tests use this title as the key for queuing an answer to the file picker, for both dialogs,
// and compare it with the title of the prompt that was shown.
constexpr const char* picker_title = "Vantor: TOF Fitting Procedure";

// n fitting peaks, all selected, with the fitting range 10..20 set.
void table(int n) {
  // Only numbers are written here. The entries' selected and refine members, fit_cycles and the
  // codes of the ratio, S_L and D_L are not touched, so a test that needs particular ones sets
  // them after the call.
  auto& p = Peak_Lists;
  // The last member is the refinement code of the background height: 0 at the left end and 1 at
  // the right. The expected code vectors below start from this difference, so a tick on the left
  // turns its code on and a tick on the right turns its code off.
  p.fit_range_left = {10.0f, 100.0f, true, 0};
  p.fit_range_right = {20.0f, 120.0f, true, 1};
  p.nfit_peaks = n;
  // Every value grows with the entry number, so a test can tell which entry landed in a slot:
  // entry 1 sits at 10.5, entry 3 at 11.5 with FWHM 0.3. Entry 100 sits at 60, beyond the range
  // end of 20, and is still expected in the vector.
  for (int i = 1; i <= n; ++i) {
    auto& e = p.fit_peaks[static_cast<std::size_t>(i - 1)];
    const auto f = static_cast<float>(i);
    e.position = 10.0f + 0.5f * f;
    e.intensity = 1000.0f * f;
    e.left_half_position = 0.001f * f;
    e.half_height = 0.002f * f;
    e.fwhm = 0.1f * f;
    e.eta_shift = 0.01f * f;
  }
  p.lambda1 = 1.5406f;
  p.lambda2 = 1.5444f;
  p.alpha2_ratio = 0.5f;
  // One array serves both dialogs. For constant wavelength the six are U, V, W, Z, Eta and X; for
  // time of flight they are Alpha, Beta, Sig_2, Sig_1, Sig_0 and Eta.
  p.global_parameters = {0.01f, -0.02f, 0.03f, 0.04f, 0.5f, 0.006f};
  p.global_codes = {1, 0, 1, 0, 1, 0};
  p.S_L = 0.02f;
  p.D_L = 0.01f;
  p.d_to_tof = 5000.0f;
}

// Everything of the set-up the dialogs may change, for comparisons.
struct Setup_Snapshot {
  // Floats and ints go into two flat lists, so the defaulted comparison is exact and element by
  // element. A new field the dialogs may change has to be added in snapshot(), or the tests that
  // nothing changed will not notice it.
  std::vector<float> values;
  std::vector<int> ints;
  bool operator==(const Setup_Snapshot&) const = default;
};
// Copies the set-up out of Peak_Lists. The length depends on nfit_peaks, so two snapshots taken
// with different peak counts are unequal even when the shared entries agree.
Setup_Snapshot snapshot() {
  const auto& p = Peak_Lists;
  Setup_Snapshot s;
  s.values = {p.fit_range_left.x, p.fit_range_left.y, p.fit_range_right.x, p.fit_range_right.y, p.lambda1,
              p.lambda2, p.alpha2_ratio, p.d_to_tof, p.S_L, p.D_L};
  s.values.insert(s.values.end(), p.global_parameters.begin(), p.global_parameters.end());
  s.ints = {p.fit_range_left.code, p.fit_range_right.code, p.alpha2_ratio_code, p.S_L_code, p.D_L_code,
            p.fit_cycles, p.nfit_peaks};
  s.ints.insert(s.ints.end(), p.global_codes.begin(), p.global_codes.end());
  for (int i = 0; i < p.nfit_peaks; ++i) {
    const auto& e = p.fit_peaks[static_cast<std::size_t>(i)];
    s.values.insert(s.values.end(),
                    {e.position, e.intensity, e.left_half_position, e.half_height, e.fwhm, e.eta_shift});
    s.ints.push_back(e.selected);
    s.ints.insert(s.ints.end(), e.refine.begin(), e.refine.end());
  }
  return s;
}

// These three accessors count from 1, as the parameter numbers in the tests do, and subtract one
// for the stored arrays. Calling them with 0 would wrap to a huge index.
float pv(int j) { return Profile_Fit.params.pv[static_cast<std::size_t>(j - 1)]; }
int code(int j) { return Profile_Fit.params.code[static_cast<std::size_t>(j - 1)]; }
const std::string& name(int j) { return Profile_Fit.params.nampar[static_cast<std::size_t>(j - 1)]; }

// The grid call takes no dialog argument, so the dialog has to be selected first. The start value
// of -999 is one that no test expects, so a read that stores nothing cannot pass for a real cell
// value.
float cell(int dialog, int grid, int column, int row) {
  gk::WDialogSelect(dialog);
  float v = -999.0f;
  gk::WGridGetCellReal(grid, column, row, v);
  return v;
}

// Drives the two set-up routines directly. A test fills the table, queues the user's steps, and
// then calls cw() or tof(). The queued steps run while the dialog waits for input, so everything
// has to be queued before that call.
class Fit_Setup : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    // Profile_Fit and Irf_Fit_Record outlive a single test. Clearing them here is what lets the
    // tests read np equal to 0 as proof that no vector was built.
    Profile_Fit = Profile_Fit_State{};
    Irf_Fit_Record = Irf_Fit_Type{};
  }
  void TearDown() override {
    Profile_Fit = Profile_Fit_State{};
    Vantor2006_Test::TearDown();
  }
  // The user's steps in the dialog, then a last press (none when 0).
  static void steps(std::vector<std::function<void()>> list, int dialog = 0, int last = gk::IdOk) {
    // The steps run in list order, one for each turn of the dialog. The closing press is queued
    // last, so a step that reads fields sees the dialog before it closes.
    for (auto& s : list) drv::user_step(s);
    // The press is left out when dialog or last is 0. That suits a list that closes the dialog
    // itself, or one that leaves it open for a second batch of steps. The captures are by value
    // because the step runs after this function has returned.
    if (dialog != 0 && last != 0) drv::user_step([dialog, last] { drv::push_button(dialog, last); });
  }
  // The arguments are copied into the closure, text included, because the edit takes place later,
  // when the caller's temporaries are gone.
  static std::function<void()> edit(int dialog, int grid, int column, int row, const std::string& text) {
    return [=] { drv::edit_cell(dialog, grid, column, row, text); };
  }
  // A click toggles the box, so the outcome depends on the code the table had: a tick on a cell
  // that shows 1 turns refinement off.
  static std::function<void()> tick(int dialog, int grid, int column, int row) {
    return [=] { drv::click_cell_check(dialog, grid, column, row); };
  }
  static std::function<void()> press(int dialog, int button) {
    return [=] { drv::push_button(dialog, button); };
  }
  // The status starts at 99, which is neither 0 (OK, vector built) nor -1 (refused, cancelled or
  // closed on an error). A set-up that forgot to store its status would therefore fail the
  // comparison.
  static int cw() {
    int status = 99;
    CW_Fit_Setup(status);
    return status;
  }
  static int tof() {
    int status = 99;
    TOF_Fit_Setup(status);
    return status;
  }
  // The extension is appended as text and does not replace anything, so a stem with a dot in it,
  // such as "tof.v2", keeps its full name and becomes "tof.v2.irf".
  fs::path irf(const std::vector<std::string>& lines, const std::string& stem = "inst") {
    write_lines(work / (stem + ".irf"), lines);
    return work / (stem + ".irf");
  }
};

// Both set-ups have to check the range and the peak list before they open a dialog. One end alone
// does not count as a range, which is why left only and right only are separate cases.
TEST_F(Fit_Setup, RefusalsBeforeTheDialogOpens) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string message;
  };
  // Each arrange function fills the table first and then spoils it through the comma operator. In
  // the other order table() would set both range ends again.
  const std::vector<Case> cases{
      {"no range", [] { table(2), Peak_Lists.fit_range_left.set = Peak_Lists.fit_range_right.set = false; },
       "ERROR: The background line is not yet selected!"},
      {"right end only", [] { table(2), Peak_Lists.fit_range_left.set = false; },
       "ERROR: The background line is not yet selected!"},
      {"left end only", [] { table(2), Peak_Lists.fit_range_right.set = false; },
       "ERROR: The background line is not yet selected!"},
      {"no peak", [] { table(0); }, "ERROR: No peak has been selected!"},
  };
  for (const auto& c : cases) {
    for (const bool time_of_flight : {false, true}) {
      // Starting the driver afresh empties its record of prompts, so the checks for exactly one
      // message and one prompt hold for each case by itself.
      drv::start();
      drv::answer_button("Error Message", 1, true);
      c.arrange();
      EXPECT_EQ(time_of_flight ? tof() : cw(), -1) << c.name;
      EXPECT_EQ(box_messages("Error Message"), std::vector<std::string>{c.message}) << c.name;
      EXPECT_EQ(drv::prompts().size(), 1u) << c.name;  // the box alone, no dialog
      EXPECT_EQ(Profile_Fit.params.np, 0);
      // front() is evaluated only when the check fails, because gtest streams the message in its
      // failure branch. The list then has at least one entry, so the call is valid.
      EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
    }
  }
}

TEST_F(Fit_Setup, OneEntryShowsFiveRowsTheLastFourLocked) {
  table(1);
  // The four ticks of a constant-wavelength row show the first four of these codes: position 1,
  // intensity 0, FWHM 1, eta 1. The last two have no column in this grid.
  Peak_Lists.fit_peaks[0].refine = {1, 0, 1, 1, 0, 0};
  Peak_Lists.fit_cycles = 17;
  Peak_Lists.alpha2_ratio_code = 1;
  Peak_Lists.S_L_code = 1;
  std::vector<float> shown;
  std::vector<std::string> texts;
  std::vector<int> states, row_one_states;
  steps(
      {[&] {
        const int d = dialog_cw_fit_setup;
        EXPECT_EQ(drv::dialog_title(d), "Starting parameters for CWL data profile fitting procedure");
        EXPECT_EQ(drv::grid_size(d, grid_cw_peaks), (std::array<int, 2>{5, 9}));
        // The states are split by row: 9 cells of the filled row, which must be enabled, and 4 x 9
        // = 36 cells of the blank rows, which must be read-only.
        for (int row = 1; row <= 5; ++row)
          for (int column = 1; column <= 9; ++column)
            (row == 1 ? row_one_states : states).push_back(drv::grid_cell_state(d, grid_cw_peaks, column, row));
        // The order matches the expected list below: cycles, the select box, the four peak ticks,
        // the two background ticks, the ratio, S_L, D_L, U and V. The right background shows 1
        // because table() gives that end the code 1.
        texts = {drv::field_text(d, field_cw_cycles),
                 drv::grid_cell_text(d, grid_cw_peaks, 1, 1),
                 drv::grid_cell_text(d, grid_cw_peaks, 3, 1),
                 drv::grid_cell_text(d, grid_cw_peaks, 5, 1),
                 drv::grid_cell_text(d, grid_cw_peaks, 7, 1),
                 drv::grid_cell_text(d, grid_cw_peaks, 9, 1),
                 drv::grid_cell_text(d, grid_cw_background, 3, 1),
                 drv::grid_cell_text(d, grid_cw_background, 6, 1),
                 drv::grid_cell_text(d, grid_cw_wavelengths, 4, 1),
                 drv::grid_cell_text(d, grid_cw_asymmetry, 2, 1),
                 drv::grid_cell_text(d, grid_cw_asymmetry, 4, 1),
                 drv::grid_cell_text(d, grid_cw_profile, 2, 1),
                 drv::grid_cell_text(d, grid_cw_profile, 4, 1)};
        // Pairs of grid and column for the cells holding numbers, read from row 1 in the same
        // order as the expected values. Adding a pair here means adding a value there.
        const std::vector<std::array<int, 2>> at{{grid_cw_background, 1}, {grid_cw_background, 2},
                                                 {grid_cw_background, 4}, {grid_cw_background, 5},
                                                 {grid_cw_wavelengths, 1}, {grid_cw_wavelengths, 2},
                                                 {grid_cw_wavelengths, 3}, {grid_cw_profile, 1},
                                                 {grid_cw_profile, 3},     {grid_cw_profile, 5},
                                                 {grid_cw_profile, 7},     {grid_cw_profile, 9},
                                                 {grid_cw_profile, 11},    {grid_cw_asymmetry, 1},
                                                 {grid_cw_asymmetry, 3},   {grid_cw_peaks, 2},
                                                 {grid_cw_peaks, 4},       {grid_cw_peaks, 6},
                                                 {grid_cw_peaks, 8}};
        for (const auto& [g, c] : at) shown.push_back(cell(d, g, c, 1));
      }},
      dialog_cw_fit_setup, gk::IdCancel);
  EXPECT_EQ(cw(), -1);
  EXPECT_EQ(states, std::vector<int>(36, gk::FieldReadOnly));
  EXPECT_EQ(row_one_states, std::vector<int>(9, gk::FieldEnabled));
  EXPECT_EQ(texts, (std::vector<std::string>{"17", "1", "1", "0", "1", "1", "0", "1", "1", "1", "0", "1", "0"}));
  // The table stores a height, while this dialog shows an integrated intensity: 1000 x 1.6064467 x
  // 0.1, about 160.64. The comparison below is exact, so the factors should stay in this order;
  // another order could round the last bit differently.
  const float integrated = 1000.0f * 1.6064467f * 0.1f;
  EXPECT_EQ(shown, (std::vector<float>{10, 100, 20, 120, 1.5406f, 1.5444f, 0.5f, 0.01f, -0.02f, 0.03f, 0.04f, 0.5f,
                                       0.006f, 0.02f, 0.01f, 10.5f, integrated, 0.1f, 0.01f}));
  EXPECT_FALSE(drv::dialog_shown(dialog_cw_fit_setup));
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

TEST_F(Fit_Setup, ConstantWavelengthOkBuildsTheVector) {
  table(3);
  // Six different-looking codes for the third entry: the dialog can change only the first four,
  // and the check after OK shows that the last two come through untouched.
  Peak_Lists.fit_peaks[2].refine = {0, 1, 0, 1, 1, 1};
  const int d = dialog_cw_fit_setup;
  steps({[] { drv::type_into(dialog_cw_fit_setup, field_cw_cycles, "12"); },
         [] { drv::click_check(dialog_cw_fit_setup, radio_cw_output_irf); },
         edit(d, grid_cw_background, 2, 1, "101.5"), tick(d, grid_cw_background, 3, 1),
         edit(d, grid_cw_wavelengths, 2, 1, "1.5444"), tick(d, grid_cw_wavelengths, 4, 1),
         edit(d, grid_cw_profile, 11, 1, "0.007"), tick(d, grid_cw_profile, 12, 1),
         edit(d, grid_cw_asymmetry, 3, 1, "0.03"), tick(d, grid_cw_asymmetry, 4, 1),
         // The second entry leaves the fit; the third's intensity and FWHM are typed.
         tick(d, grid_cw_peaks, 1, 2), edit(d, grid_cw_peaks, 4, 3, "2000"), edit(d, grid_cw_peaks, 6, 3, "0.25"),
         edit(d, grid_cw_peaks, 8, 3, "-0.05")},
        d);
  // Copied before the dialog runs, so that the values of the unticked entry can be compared
  // afterwards with what it held.
  const auto entry2 = Peak_Lists.fit_peaks[1];
  // ASSERT rather than EXPECT, since all that follows reads the vector that only a successful OK
  // builds.
  ASSERT_EQ(cw(), 0);
  EXPECT_FALSE(drv::dialog_shown(d));
  const auto& f = Profile_Fit;
  // Two background heights, nine global parameters and four for each selected peak give 19. The
  // unticked second entry takes no slots.
  EXPECT_EQ(f.params.np, 2 + 9 + 4 * 2);
  EXPECT_EQ(f.controls.icyc, 12);
  EXPECT_EQ(Peak_Lists.fit_cycles, 12);
  EXPECT_EQ(f.nbck, 2);
  EXPECT_EQ(f.npeaks, 2);
  EXPECT_EQ(f.bkg_x, (std::vector<float>{10.0f, 20.0f}));
  EXPECT_FLOAT_EQ(f.lambda_quotient, 1.5444f / 1.5406f);
  EXPECT_TRUE(f.write_resolution);
  EXPECT_FALSE(f.write_ipc);
  const float integrated1 = 1000.0f * 1.6064467f * 0.1f;
  // Slots 1 to 9 hold the ratio, S_L, D_L, U, V, W, Z, Eta and X; slots 10 and 11 the background
  // heights; then come position, intensity, FWHM shift and eta shift for each peak. The third
  // entry therefore starts at slot 16 with position 11.5.
  const std::vector<float> values{0.5f,   0.02f, 0.03f, 0.01f,  -0.02f,      0.03f, 0.04f,  0.5f, 0.007f, 101.5f,
                                  120.0f, 10.5f, integrated1, 0.1f, 0.01f, 11.5f, 2000.0f, 0.25f, -0.05f};
  // The ticks show up here as flipped codes: the ratio in slot 1, D_L in slot 3, X in slot 9 and
  // the left background in slot 10 all went from 0 to 1. The last four are the third entry's own
  // codes 0, 1, 0, 1.
  const std::vector<int> codes{1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1};
  for (int j = 1; j <= f.params.np; ++j) {
    EXPECT_FLOAT_EQ(pv(j), values[static_cast<std::size_t>(j - 1)]) << j;
    EXPECT_EQ(code(j), codes[static_cast<std::size_t>(j - 1)]) << j;
  }
  // The slot after the last used one has to be zero, and its name empty, so nothing stands beyond
  // np.
  EXPECT_EQ(pv(20), 0.0f);
  EXPECT_EQ(name(1), "Ka2/Ka1-ratio");
  EXPECT_EQ(name(11), "background_2");
  EXPECT_EQ(name(16), "Bragg_Pos_2");  // the third entry is the second selected peak
  EXPECT_EQ(name(19), "Shf_EtaPV_2");
  EXPECT_TRUE(name(20).empty());
  // The set-up keeps what was confirmed; the table keeps heights, the
  // dropped entry its values.
  EXPECT_FLOAT_EQ(Peak_Lists.fit_range_left.y, 101.5f);
  EXPECT_EQ(Peak_Lists.fit_range_left.code, 1);
  EXPECT_EQ(Peak_Lists.alpha2_ratio_code, 1);
  EXPECT_EQ(Peak_Lists.global_codes, (std::array<int, 6>{1, 0, 1, 0, 1, 1}));
  EXPECT_EQ(Peak_Lists.D_L_code, 1);
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[0].intensity, 1000.0f);
  // On OK the typed integrated intensity is turned back into a height with the FWHM typed in the
  // same row: 2000 / (1.6064467 x 0.25), about 4980. Using the old FWHM of 0.3 would give another
  // height.
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[2].intensity, 2000.0f / (1.6064467f * 0.25f));
  EXPECT_EQ(Peak_Lists.fit_peaks[2].refine, (std::array<int, 6>{0, 1, 0, 1, 1, 1}));
  EXPECT_EQ(Peak_Lists.fit_peaks[1].selected, 0);
  EXPECT_EQ(Peak_Lists.fit_peaks[1].position, entry2.position);
  EXPECT_EQ(Peak_Lists.fit_peaks[1].intensity, entry2.intensity);
  // Opened again it shows "None" and the same integrated intensity.
  Profile_Fit.write_resolution = true;
  std::string radio;
  float shown = 0.0f;
  steps({[&] {
          gk::WDialogSelect(dialog_cw_fit_setup);
          int selected = 0;
          gk::WDialogGetRadioButton(radio_cw_output_none, selected);
          radio = std::to_string(selected);
          shown = cell(dialog_cw_fit_setup, grid_cw_peaks, 4, 3);
        }},
        d, gk::IdCancel);
  EXPECT_EQ(cw(), -1);
  EXPECT_EQ(radio, std::to_string(radio_cw_output_none));
  // The stored height multiplied by the factor and the FWHM of 0.25 gives the typed 2000 again, so
  // opening the dialog repeatedly does not make the intensity drift.
  EXPECT_FLOAT_EQ(shown, 2000.0f);
  EXPECT_FALSE(Profile_Fit.write_resolution);
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

TEST_F(Fit_Setup, WithoutAFirstWavelengthTheQuotientIsZero) {
  table(1);
  // A first wavelength of zero would be the divisor of the quotient. The set-up still succeeds
  // with its 2 + 9 + 4 = 15 parameters, and the quotient is stored as 0.
  Peak_Lists.lambda1 = 0.0f;
  steps({}, dialog_cw_fit_setup);
  ASSERT_EQ(cw(), 0);
  EXPECT_EQ(Profile_Fit.lambda_quotient, 0.0f);
  EXPECT_EQ(Profile_Fit.params.np, 15);
}

TEST_F(Fit_Setup, AHundredPeaksFillTheLargestVectors) {
  table(100);
  steps({}, dialog_cw_fit_setup);
  ASSERT_EQ(cw(), 0);
  // 2 + 9 + 4 x 100 parameters. The last peak takes slots 408 to 411, with its eta shift in the
  // last.
  EXPECT_EQ(Profile_Fit.params.np, 411);
  EXPECT_EQ(name(411), "Shf_EtaPV_100");
  EXPECT_FLOAT_EQ(pv(410), 10.0f);  // FWHM of the hundredth
  steps({[] { EXPECT_EQ(drv::grid_size(dialog_tof_fit_setup, grid_tof_peaks)[0], 100); }}, dialog_tof_fit_setup);
  ASSERT_EQ(tof(), 0);
  // 2 + 6 + 6 x 100 parameters. The state is not cleared between the two set-ups, so this also
  // shows that the second one replaces the count of the first instead of adding to it.
  EXPECT_EQ(Profile_Fit.params.np, 608);
  EXPECT_EQ(name(608), "Shf___Eta_100");
  EXPECT_FLOAT_EQ(pv(608), 1.0f);
  // The hundredth peak starts at 8 + 99 x 6 + 1 = 603. Slot 606 is its alpha shift, the first of
  // the three shifts that are not refined by default.
  EXPECT_EQ(code(603), 1);  // position, intensity and sigma shift refined after a reset
  EXPECT_EQ(code(606), 0);
}

TEST_F(Fit_Setup, TimeOfFlightOkBuildsTheVector) {
  table(2);
  Peak_Lists.fit_peaks[1].refine = {1, 0, 0, 1, 1, 1};
  const int d = dialog_tof_fit_setup;
  std::string coefficient;
  // The coefficient is read before it is typed over, so the text kept is the one the dialog opened
  // with: 5000 shown with three digits.
  steps({[&] {
           coefficient = drv::field_text(d, field_tof_d2tof);
           drv::type_into(d, field_tof_cycles, "40");
           drv::type_into(d, field_tof_d2tof, "4800.5");
         },
         edit(d, grid_tof_background, 4, 1, "19.5"), tick(d, grid_tof_background, 6, 1),
         edit(d, grid_tof_globals, 5, 1, "1.5"), tick(d, grid_tof_globals, 2, 1), tick(d, grid_tof_globals, 12, 1),
         edit(d, grid_tof_peaks, 8, 1, "0.3"), tick(d, grid_tof_peaks, 9, 1), tick(d, grid_tof_peaks, 3, 2)},
        d);
  ASSERT_EQ(tof(), 0);
  EXPECT_EQ(coefficient, "0.500E+04");
  const auto& f = Profile_Fit;
  // A time-of-flight peak has six parameters against the four of constant wavelength, and there
  // are six global ones, so two peaks give 20.
  EXPECT_EQ(f.params.np, 2 + 6 + 6 * 2);
  EXPECT_EQ(f.controls.icyc, 40);
  EXPECT_FLOAT_EQ(f.d2tof, 4800.5f);
  EXPECT_FLOAT_EQ(Peak_Lists.d_to_tof, 4800.5f);
  EXPECT_EQ(f.bkg_x, (std::vector<float>{10.0f, 19.5f}));
  EXPECT_EQ(f.npeaks, 2);
  // Here the six global parameters come first, then the two background heights in slots 7 and 8,
  // then position, intensity and the sigma, alpha, beta and eta shifts of each peak. The typed 1.5
  // is Sig_2 in slot 3, and the typed 0.3 is the alpha shift in slot 12.
  const std::vector<float> values{0.01f, -0.02f, 1.5f,  0.04f,  0.5f,  0.006f, 100.0f,  120.0f, 10.5f, 1000.0f,
                                  0.001f, 0.3f,  0.1f,  0.01f,  11.0f, 2000.0f, 0.002f, 0.004f, 0.2f,  0.02f};
  // Three clicks turn codes off (Alpha in slot 1, the right background in slot 8, the second
  // position in slot 15) and two turn them on (Eta in slot 6, the first alpha shift in slot 12).
  const std::vector<int> codes{0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1};
  for (int j = 1; j <= f.params.np; ++j) {
    EXPECT_FLOAT_EQ(pv(j), values[static_cast<std::size_t>(j - 1)]) << j;
    EXPECT_EQ(code(j), codes[static_cast<std::size_t>(j - 1)]) << j;
  }
  EXPECT_EQ(name(1), "Global-alpha");
  EXPECT_EQ(name(8), "background_2");
  EXPECT_EQ(name(9), "TOF___Pos_1");
  EXPECT_EQ(name(20), "Shf___Eta_2");
  // The table's members carry other meanings in this dialog: half_height holds the alpha shift,
  // left_half_position the sigma shift and fwhm the beta shift.
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[0].half_height, 0.3f);
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[0].intensity, 1000.0f);  // an integrated intensity, unchanged
  EXPECT_EQ(Peak_Lists.fit_range_right.code, 0);
  EXPECT_EQ(Peak_Lists.fit_cycles, 40);
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

TEST_F(Fit_Setup, CancelAndClosingChangeNothing) {
  table(3);
  // One snapshot serves all four rounds. The table is not filled again, so each round has to leave
  // it as it was for the next to pass.
  const auto before = snapshot();
  for (const bool time_of_flight : {false, true}) {
    const int d = time_of_flight ? dialog_tof_fit_setup : dialog_cw_fit_setup;
    const int peaks = time_of_flight ? grid_tof_peaks : grid_cw_peaks;
    const int background = time_of_flight ? grid_tof_background : grid_cw_background;
    for (const int way : {0, 1}) {
      // The cells are changed before leaving, so that there is something to discard. No dialog is
      // passed to steps(), because the last step here does the closing: way 0 presses Cancel, way
      // 1 asks the main window to close.
      steps({edit(d, background, 1, 1, "11"), tick(d, background, 3, 1), edit(d, peaks, 2, 1, "12.5"),
             tick(d, peaks, 1, 2), [d, way] {
               if (way == 0) drv::push_button(d, gk::IdCancel);
               else drv::request_close(gk::MainWindow);
             }});
      EXPECT_EQ(time_of_flight ? tof() : cw(), -1);
      EXPECT_FALSE(drv::dialog_shown(d));
      EXPECT_TRUE(snapshot() == before);
      EXPECT_EQ(Profile_Fit.params.np, 0);
      EXPECT_EQ(Profile_Fit.controls.icyc, 0);
    }
  }
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

TEST_F(Fit_Setup, ConstantWavelengthFieldErrorsCloseTheDialog) {
  struct Case {
    int grid, column;
    std::string message;
  };
  // One or two number columns for each group of fields, each with the message of its group. Both
  // ends of the background share one message.
  const std::vector<Case> cases{
      {grid_cw_background, 1, " Error in the limits of Background definitions!"},
      {grid_cw_background, 5, " Error in the limits of Background definitions!"},
      {grid_cw_wavelengths, 3, " Error in the wavelength fields!"},
      {grid_cw_profile, 7, " Errors in the Profiles parameters!"},
      {grid_cw_asymmetry, 3, " Errors in the Asymmetry parameters!"},
  };
  table(2);
  const auto before = snapshot();
  for (const auto& c : cases) {
    // An empty cell counts as an error just like unreadable text; it is not taken as zero.
    for (const std::string text : {"abc", ""}) {
      drv::start();
      drv::answer_button("Error Message", 1, true);
      // The cycles are typed in correctly, yet the snapshot, which includes fit_cycles, has to
      // stay equal. So one bad field keeps the good ones from being stored as well.
      steps({edit(dialog_cw_fit_setup, c.grid, c.column, 1, text),
             [] { drv::type_into(dialog_cw_fit_setup, field_cw_cycles, "5"); }},
            dialog_cw_fit_setup);
      EXPECT_EQ(cw(), -1) << c.message;
      EXPECT_EQ(box_messages("Error Message"), std::vector<std::string>{c.message});
      EXPECT_FALSE(drv::dialog_shown(dialog_cw_fit_setup));
      EXPECT_TRUE(snapshot() == before) << c.message;
      EXPECT_EQ(Profile_Fit.params.np, 0);
      EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
    }
  }
}

TEST_F(Fit_Setup, TimeOfFlightFieldErrorsKeepTheDialogOpen) {
  table(1);
  const int d = dialog_tof_fit_setup;
  std::vector<bool> shown;
  // The step captures by reference, so shown has to live until tof() returns. It is queued right
  // after each refused OK and records whether the dialog is still open at that point.
  auto still_shown = [&] { shown.push_back(drv::dialog_shown(d)); };
  // Cycles beyond the spin field's range and an unreadable coefficient keep
  // the values the set-up had.
  steps({[] { drv::type_into(dialog_tof_fit_setup, field_tof_cycles, "1001"); },
         [] { drv::type_into(dialog_tof_fit_setup, field_tof_d2tof, "5e3x"); },
         edit(d, grid_tof_background, 2, 1, "x"), press(d, gk::IdOk), still_shown,
         edit(d, grid_tof_background, 2, 1, "99"), edit(d, grid_tof_globals, 11, 1, ""), press(d, gk::IdOk),
         still_shown, edit(d, grid_tof_globals, 11, 1, "0.25")},
        d);
  ASSERT_EQ(tof(), 0);
  EXPECT_EQ(shown, (std::vector<bool>{true, true}));
  // One message for each refused OK, in the order of the presses: the background is complained
  // about first, and the profile values once the background has been corrected.
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Background values were undefined! Please check it!",
                                                                     "Profiles values were undefined! Please check it!"}));
  EXPECT_FLOAT_EQ(pv(7), 99.0f);
  EXPECT_FLOAT_EQ(pv(6), 0.25f);
  // The typed 1001 lies above the field's limit of 1000, so the set-up keeps the 30 cycles it
  // started with. The error is not reported in a box.
  EXPECT_EQ(Profile_Fit.controls.icyc, 30);
  EXPECT_EQ(Profile_Fit.d2tof, 5000.0f);
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

TEST_F(Fit_Setup, AnUnreadablePeakRowDropsThatPeak) {
  for (const bool time_of_flight : {false, true}) {
    table(3);
    const int d = time_of_flight ? dialog_tof_fit_setup : dialog_cw_fit_setup;
    const int g = time_of_flight ? grid_tof_peaks : grid_cw_peaks;
    // Taken after table() in each round, because the first round leaves the entry unselected.
    const auto entry2 = Peak_Lists.fit_peaks[1];
    drv::start();
    drv::answer_button("Error Message", 1, true);
    // The row gets one unreadable cell, the beta shift for time of flight or the intensity for
    // constant wavelength, and one good new position. The good one has to be dropped along with
    // the row.
    steps({edit(d, g, time_of_flight ? 10 : 4, 2, "1..2"), edit(d, g, 2, 2, "17")}, d);
    ASSERT_EQ(time_of_flight ? tof() : cw(), 0);
    EXPECT_EQ(box_messages("Error Message"), std::vector<std::string>{" Error in the Peak parameters on line:  2!"});
    const auto& p = Peak_Lists.fit_peaks[1];
    EXPECT_EQ(p.selected, 0);
    EXPECT_EQ(p.refine, (std::array<int, 6>{}));
    EXPECT_EQ(p.position, entry2.position);  // nothing of the row is taken
    EXPECT_EQ(Profile_Fit.npeaks, 2);
    EXPECT_EQ(Profile_Fit.params.np, time_of_flight ? 8 + 12 : 11 + 8);
    // The slot follows from the layout: 8 + 6 + 1 = 15 for time of flight and 11 + 4 + 1 = 16 for
    // constant wavelength. The value 11.5 shows that the peaks after the dropped one move up
    // without a gap.
    EXPECT_FLOAT_EQ(pv(time_of_flight ? 15 : 16), 11.5f);  // the third entry is the second peak
  }
}

TEST_F(Fit_Setup, ResolutionFileFillsTheConstantWavelengthGrids) {
  table(1);
  const auto file = irf({"Resolution of an instrument", "WAVE 1.5401 1.5439 0.48", "ASYM 0.031 0.012",
                         "0.11 -0.12 0.13 0.14 0.15 0.16"});
  const int d = dialog_cw_fit_setup;
  std::string field;
  // The answer is queued before the button is pressed, as the picker opens inside that step and
  // needs its reply at once.
  drv::answer_file(picker_title, file.string());
  steps({press(d, button_load_irf), [&] { field = drv::field_text(d, field_cw_irf_file); }}, d);
  ASSERT_EQ(cw(), 0);
  EXPECT_EQ(field, file.string());
  const auto& prompt = drv::prompts().back();
  EXPECT_EQ(prompt.title, picker_title);
  EXPECT_EQ(prompt.filter, "Instrumental Resolution Files|*.irf|");
  EXPECT_EQ(prompt.start_name, fs::current_path().string());
  // Ratio, S_L, D_L, U, V, W, Z, Eta0, X.
  const std::vector<float> globals{0.48f, 0.031f, 0.012f, 0.11f, -0.12f, 0.13f, 0.16f, 0.15f, 0.14f};
  for (int j = 1; j <= 9; ++j) EXPECT_FLOAT_EQ(pv(j), globals[static_cast<std::size_t>(j - 1)]) << j;
  EXPECT_FLOAT_EQ(Peak_Lists.lambda1, 1.5401f);
  EXPECT_FLOAT_EQ(Peak_Lists.lambda2, 1.5439f);
  EXPECT_FLOAT_EQ(Profile_Fit.lambda_quotient, 1.5439f / 1.5401f);
  EXPECT_EQ(Peak_Lists.global_codes, (std::array<int, 6>{1, 0, 1, 0, 1, 0}));  // ticks stay as they were
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

TEST_F(Fit_Setup, ResolutionFileWithoutSomeLinesAndNotReadable) {
  table(1);
  const auto before = snapshot();
  const int d = dialog_cw_fit_setup;
  // A file with a wavelength only: the asymmetry and profile cells stay.
  const auto file = irf({"Title", "WAVE 1.1 1.2 0.3"}, "wave");
  drv::answer_file(picker_title, file.string());
  steps({press(d, button_load_irf)}, d);
  ASSERT_EQ(cw(), 0);
  // The ratio comes from the WAVE line, while S_L in slot 2 and U in slot 4 keep the table's
  // values, since the file has no lines for them.
  EXPECT_FLOAT_EQ(pv(1), 0.3f);
  EXPECT_FLOAT_EQ(pv(2), 0.02f);
  EXPECT_FLOAT_EQ(pv(4), 0.01f);
  // A picked file that does not exist: the reader's message, nothing changes;
  // a cancelled picker blanks the file field. Then Cancel.
  table(1);
  std::vector<std::string> fields;
  drv::answer_file(picker_title, (work / "gone.irf").string());
  // The last argument 0 queues no closing press, so the dialog stays open for the second pick in
  // the next batch.
  steps({press(d, button_load_irf), [&] { fields.push_back(drv::field_text(d, field_cw_irf_file)); }}, d, 0);
  // Queued after the answer for the file that does not exist, so the first press of the button
  // gets that file and the second gets Cancel.
  drv::answer_button(picker_title, gk::CommonCancel);
  steps({press(d, button_load_irf), [&] { fields.push_back(drv::field_text(d, field_cw_irf_file)); }}, d, gk::IdCancel);
  EXPECT_EQ(cw(), -1);
  EXPECT_EQ(box_messages("Error Message"),
            std::vector<std::string>{"Error when openning the IRF File: " + (work / "gone.irf").string()});
  // The field keeps the path of the file that could not be read, and a cancelled picker leaves a
  // single blank in it.
  EXPECT_EQ(fields, (std::vector<std::string>{(work / "gone.irf").string(), " "}));
  // The comparison works because table(1) was called again after the first part, whose OK had
  // stored the file's wavelengths in the set-up.
  EXPECT_TRUE(snapshot() == before);
  // The resolution table a run writes (upper-case extension) is found again.
  write_lines(work / "run_pf.IRF", {"! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L",
                                    "WAVE 1.7 1.8 0.4"});
  drv::answer_file(picker_title, (work / "run_pf.IRF").string());
  steps({press(d, button_load_irf)}, d);
  ASSERT_EQ(cw(), 0);
  EXPECT_FLOAT_EQ(Peak_Lists.lambda1, 1.7f);
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

TEST_F(Fit_Setup, ResolutionFileFillsTheTimeOfFlightFields) {
  table(1);
  // The first D2TOF number becomes the coefficient, and the three SIGMA numbers go in file order
  // to slots 3 to 5. Alpha, Beta and Eta keep the table's values. The WAVE line is there to show
  // that it is ignored.
  const auto file = irf({"TOF instrument", "D2TOF 7432.1 -2.5", "SIGMA 11.0 22.0 33.0", "WAVE 9 9 9"}, "tof.v2");
  const int d = dialog_tof_fit_setup;
  std::string field, coefficient;
  drv::answer_file(picker_title, file.string());
  steps({press(d, button_load_irf), [&] {
           field = drv::field_text(d, field_tof_irf_file);
           coefficient = drv::field_text(d, field_tof_d2tof);
         }},
        d);
  ASSERT_EQ(tof(), 0);
  EXPECT_EQ(field, file.string());
  EXPECT_EQ(coefficient, "0.743E+04");
  // The field shows three digits; left as shown it stands for the value read.
  EXPECT_FLOAT_EQ(Profile_Fit.d2tof, 7432.1f);
  const std::vector<float> globals{0.01f, -0.02f, 11.0f, 22.0f, 33.0f, 0.006f};
  for (int j = 1; j <= 6; ++j) EXPECT_FLOAT_EQ(pv(j), globals[static_cast<std::size_t>(j - 1)]) << j;
  EXPECT_FLOAT_EQ(Peak_Lists.lambda1, 1.5406f);  // a TOF set-up takes no wavelength
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

// Goes through the menu command instead of calling a set-up directly, and checks that the
// scattering variable, in capitals or small letters, chooses the dialog.
TEST_F(Fit_Setup, StartRefinementRunsTheSetUpOfTheScatteringVariable) {
  table(2);
  nperfiles = 1;
  struct Case {
    std::string variable;
    int dialog;
    int button;
    bool run;  // the fit ran after the set-up: its listing is written
    std::string xspace = "";  // the profiles' x space when converted from the variable's
    std::string refusal = "";  // the box that refuses the fit before its set-up
  };
  const std::vector<Case> cases{
      {"2THETA", dialog_cw_fit_setup, gk::IdOk, true},
      {"2theta", dialog_cw_fit_setup, gk::IdCancel, false},
      {"TOF", dialog_tof_fit_setup, gk::IdOk, true},
      {"tof", dialog_tof_fit_setup, gk::IdCancel, false},
      // Profiles converted from their variable's space: the models would
      // place the peaks and the Kalpha2 line as if the x values were 2theta
      // or time of flight.
      {"2theta", dialog_cw_fit_setup, gk::IdOk, false, "d-space",
       "Fitting procedure is not available for this type of data: the fit is made in 2theta, and the profiles are "
       "in d-space!"},
      {"TOF", dialog_tof_fit_setup, gk::IdOk, false, "q-space",
       "Fitting procedure is not available for this type of data: the fit is made in TOF, and the profiles are in "
       "q-space!"},
  };
  Profile_Record(1).file_name = "fit.dat";
  for (const auto& c : cases) {
    // Removed in every round; otherwise the listing of an earlier run would make a cancelled or
    // refused one look as if the fit had run.
    fs::remove(work / "fit_pf.out");
    Profile_Pattern(1).scattering_variable = c.variable;
    // The fit is allowed only while the x space on show is that of the scattering variable. A case
    // with no xspace of its own gets the matching one.
    Plot_State.PresentXspace = c.xspace.empty() ? c.variable : c.xspace;
    // The driver is not restarted between the cases, so the boxes add up. The count taken here
    // lets a refusal be checked as exactly one more.
    const std::size_t boxes = box_messages("Error Message").size();
    bool shown = false;
    // A refused case opens no dialog, so steps queued for it would be left over and run in a later
    // one.
    if (c.refusal.empty()) steps({[&shown, d = c.dialog] { shown = drv::dialog_shown(d); }}, c.dialog, c.button);
    Root_Command(40150);
    EXPECT_EQ(shown, c.refusal.empty()) << c.variable;
    EXPECT_EQ(fs::exists(work / "fit_pf.out"), c.run) << c.variable;
    if (!c.refusal.empty()) {
      ASSERT_EQ(box_messages("Error Message").size(), boxes + 1) << c.variable;
      EXPECT_EQ(box_messages("Error Message").back(), c.refusal);
    }
  }
  // The profile holds no point inside the fitting range: both runs said so.
  std::vector<std::string> said = box_messages("Error Message");
  // The two refusals were checked in the loop. Taking them out leaves the messages of the two
  // cases that press OK.
  said.erase(std::remove_if(said.begin(), said.end(),
                            [](const std::string& m) { return m.rfind("Fitting procedure", 0) == 0; }),
             said.end());
  EXPECT_EQ(said, std::vector<std::string>(2, "No point of the profile lies inside the fitting range!"));
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

// Reads the dialog definitions only and opens nothing, so it needs no fixture. It guards the ids
// and column orders that the tests above rely on.
TEST(Fit_Setup_Resources, ControlsTextsAndColumnHeadings) {
  const auto& set = gk::program_resources();
  const gk::Resource_Dialog* cw = gk::find_dialog(set, dialog_cw_fit_setup);
  const gk::Resource_Dialog* tof = gk::find_dialog(set, dialog_tof_fit_setup);
  ASSERT_NE(cw, nullptr);
  ASSERT_NE(tof, nullptr);
  EXPECT_EQ(cw->title, "Starting parameters for CWL data profile fitting procedure");
  EXPECT_EQ(tof->title, "Starting parameters for TOF data profile fitting procedure");
  struct Control {
    const gk::Resource_Dialog* dialog;
    int id, kind;
    std::string label;  // checked when not blank
  };
  const std::vector<Control> controls{
      {cw, field_cw_cycles, gk::FieldInteger, ""},     {cw, radio_cw_output_none, gk::FieldRadio, "None"},
      {cw, radio_cw_output_irf, gk::FieldRadio, "Create .IRF File"},
      {cw, radio_cw_output_ipc, gk::FieldRadio, "Create .IPC File"},
      {cw, field_cw_irf_file, gk::FieldString, ""},    {cw, button_load_irf, gk::FieldButton, "Load IRF file"},
      {cw, gk::IdOk, gk::FieldButton, "OK"},           {cw, gk::IdCancel, gk::FieldButton, "Cancel"},
      {tof, field_tof_cycles, gk::FieldInteger, ""},   {tof, field_tof_d2tof, gk::FieldReal, "d to TOF Coeff:"},
      {tof, field_tof_irf_file, gk::FieldString, ""},  {tof, button_load_irf, gk::FieldButton, "Load IRF file"},
      {tof, gk::IdOk, gk::FieldButton, "OK"},          {tof, gk::IdCancel, gk::FieldButton, "Cancel"},
  };
  for (const auto& c : controls) {
    const gk::Resource_Control* control = gk::find_control(*c.dialog, c.id);
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(control->kind, c.kind) << c.id;
    if (!c.label.empty()) {
      EXPECT_EQ(control->label, c.label) << c.id;
    }
  }
  for (const auto* d : {cw, tof}) {
    const int cycles = d == cw ? field_cw_cycles : field_tof_cycles;
    // The pointer is used without a check because the loop above has already ended the test if
    // either cycles field was not found.
    const auto* spin = gk::find_control(*d, cycles);
    EXPECT_TRUE(spin->has_range);
    EXPECT_EQ(spin->low, 0.0);
    // This upper limit is what makes the typed 1001 cycles fall outside the field's range in the
    // time-of-flight error test.
    EXPECT_EQ(spin->high, 1000.0);
  }
  // The three radio buttons form one group.
  EXPECT_EQ(gk::find_control(*cw, radio_cw_output_none)->radio_group,
            gk::find_control(*cw, radio_cw_output_ipc)->radio_group);
  // Column headings ("" for a tick) and kinds: a tick is a check box.
  const std::string T;
  // The place in each list plus one is the column number used in the tests: "Shift Beta" is the
  // tenth heading of the time-of-flight peaks, hence column 10 there.
  const std::vector<std::pair<const gk::Resource_Dialog*, std::pair<int, std::vector<std::string>>>> grids{
      {cw, {grid_cw_background, {"Xmin", "Ymin", T, "X max", "Y max", T}}},
      {cw, {grid_cw_wavelengths, {"Lambda1", "Lambda2", "I (Ka2/Ka1)", T}}},
      {cw, {grid_cw_profile, {"U", T, "V", T, "W", T, "Z", T, "Eta", T, "X", T}}},
      {cw, {grid_cw_asymmetry, {"S_L", T, "D_L", T}}},
      {cw, {grid_cw_peaks, {T, "Position", T, "Intensity", T, "Shift FWHM", T, "Shift ETA", T}}},
      {tof, {grid_tof_background, {"Xmin", "Ymin", T, "X max", "Y max", T}}},
      {tof, {grid_tof_globals, {"Alpha", T, "Beta", T, "Sig_2", T, "Sig_1", T, "Sig_0", T, "Eta", T}}},
      {tof,
       {grid_tof_peaks,
        {T, "TOF_Position", T, "Intensity", T, "Shift Sigma", T, "Shift Alpha", T, "Shift Beta", T, "Shift Eta", T}}},
  };
  for (const auto& [dialog, grid] : grids) {
    const auto* control = gk::find_control(*dialog, grid.first);
    ASSERT_NE(control, nullptr) << grid.first;
    EXPECT_EQ(control->kind, gk::FieldGrid);
    ASSERT_EQ(control->columns.size(), grid.second.size()) << grid.first;
    for (std::size_t k = 0; k < grid.second.size(); ++k) {
      EXPECT_EQ(control->columns[k].title, grid.second[k]) << grid.first << " " << k;
      EXPECT_EQ(control->columns[k].kind, grid.second[k].empty() ? gk::FieldCheckBox : gk::FieldReal)
          << grid.first << " " << k;
    }
    // The peak grids need room for the hundred peaks of the largest table; the other grids are
    // read in row 1 only.
    EXPECT_GE(control->rows, grid.first == grid_cw_peaks || grid.first == grid_tof_peaks ? 100 : 1);
  }
}

}  // namespace

namespace {

// For tests that start the program and work through its menu commands, from opening a file to the
// finished fit, with no table filled by hand.
class Fit_From_The_Window : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    start_program({});
    // Cleared after the program has started, so the test begins with empty fit records whatever
    // the start-up did to them.
    Profile_Fit = Profile_Fit_State{};
    Irf_Fit_Record = Irf_Fit_Type{};
  }
  void TearDown() override {
    Profile_Fit = Profile_Fit_State{};
    Vantor2006_Test::TearDown();
  }
};

}  // namespace

// A Gaussian of area 500 and FWHM 0.2 at 30 degrees on a background of 50
// (what the set-up refines by default: no mixing), the counts exact, opened as the user does and fitted by
// the detection of fitting peaks ("Single peaks") and "Start Refinement":
// a pattern without a wavelength is fitted as one line, the ratio of a
// second line 0 in the set-up and the listing, and its intensity is the
// area of the peak; a pattern with its wavelength as two lines at one place
// in the ratio 1, of the same total.
TEST_F(Fit_From_The_Window, APatternWithoutAWavelengthIsFittedAsOneLine) {
  // With eta at 0 the Lorentzian term drops out and the curve is a pure Gaussian; the full mixture
  // is kept so that another eta can be tried.
  constexpr double pi = 3.141592653589793, H = 0.2, eta = 0.0, area = 500.0;
  std::string xy, uxd = "_WL1=1.540598\n_START=29.0\n_STEPSIZE=0.01\n_STEPCOUNT=201\n_COUNTS\n";
  // 201 points from 29.00 to 31.00, which has to agree with the start, step and count in the
  // header of the second file.
  for (int i = 0; i <= 200; ++i) {
    // d is the distance from the centre in units of the FWHM. At x = 30.1 it is 0.5, where the
    // Gaussian factor is exp(-ln 2) = 0.5, half the height.
    const double x = 29.0 + 0.01 * i, d = (x - 30.0) / H;
    // The factor before the exponential scales the curve to unit area, so area is the true
    // integral. The top lies at about 50 + 500 x 0.9394 / 0.2 = 2399 counts.
    const double y = 50.0 + area * (eta * 2.0 / (pi * H) / (1.0 + 4.0 * d * d) +
                                    (1.0 - eta) * std::sqrt(4.0 * std::log(2.0) / pi) / H *
                                        std::exp(-4.0 * std::log(2.0) * d * d));
    char line[64];
    std::snprintf(line, sizeof line, "%.2f %.6f\n", x, y);
    xy += line;
    // Only the count is written here, as the x values of this format follow from the start and
    // step in the header.
    std::snprintf(line, sizeof line, "%.6f\n", y);
    uxd += line;
  }
  tool_tests::write_file(work / "nowave.xy", xy);
  tool_tests::write_file(work / "wave.uxd", uxd);
  struct Case {
    std::string file, stem;
    float lambda, ratio;
  };
  for (const Case& c : {Case{"nowave.xy", "nowave", 0.0f, 0.0f}, Case{"wave.uxd", "wave", 1.540598f, 1.0f}}) {
    SCOPED_TRACE(c.file);
    Root_Command(40019);
    drv::answer_files("Select data files to open", work.string(), {c.file});
    Root_Command(40014);
    ASSERT_EQ(nperfiles, 1);
    // The first conversion value holds the wavelength read from the file and is 0 for the plain
    // x-y file. The ratio expected in the dialog differs with it.
    EXPECT_FLOAT_EQ(Profile_Pattern(1).conversion[0], c.lambda);
    drv::answer("Peaks detection condition", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::IdOk); });
    Root_Command(40194);
    ASSERT_GE(Peak_Lists.nfit_peaks, 1);
    // Starts at -1, which neither case expects, so a step that did not run cannot look like the
    // ratio 0 of the first file.
    float shown_ratio = -1.0f;
    // Queued before the press of OK, so the cell is read while the dialog is still open.
    drv::user_step([&shown_ratio] {
      gk::WDialogSelect(dialog_cw_fit_setup);
      gk::WGridGetCellReal(grid_cw_wavelengths, 3, 1, shown_ratio);
    });
    drv::user_step([] { drv::push_button(dialog_cw_fit_setup, gk::IdOk); });
    Root_Command(40150);
    EXPECT_FLOAT_EQ(shown_ratio, c.ratio) << "the set-up shows the ratio of the fit";
    // The checks that follow read fitted values, which mean something only if the refinement was
    // reached; otherwise they would be looking at the starting values.
    ASSERT_TRUE(Profile_Fit.controls.reached);
    EXPECT_EQ(name(13), "Intensity_1");
    // The tolerance is 0.2 percent of 500, that is 1. Counting the area once for each of the two
    // lines would miss it by far. With one peak and eleven parameters before it, position is slot
    // 12 and intensity slot 13.
    EXPECT_NEAR(pv(13), area, 0.002 * area) << "the area of the peak, not twice it";
    EXPECT_NEAR(pv(12), 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pv(1), c.ratio);
    const std::string listing = file_text(work / (c.stem + "_pf.out"));
    char ratio_line[80];
    std::snprintf(ratio_line, sizeof ratio_line, " => Kalph2/Kalph1 ratio    :%14.6f", c.ratio);
    // The line is searched for with its exact spacing and number width. If it is not found, the
    // start of the listing is printed to show what was written instead.
    EXPECT_NE(listing.find(ratio_line), std::string::npos) << listing.substr(0, 1200);
  }
}
