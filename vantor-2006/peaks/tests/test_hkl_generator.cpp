// The HKL generator driven headless: its set-up dialog answered by title,
// its tool window's buttons, sliders and "Fine" boxes through the kit's test
// driver, and the reflections it marks checked against d-spacings, Bragg
// angles, times of flight and Q computed here from the cell.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot_mouse.h"
#include "hkl_generator.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

constexpr double pi = 3.14159265358979323846;
// The value 32768 has 128 in its second byte and 0 in its lowest. drawn_marks compares item
// colours with it exactly, so a change of the plot's mark colour has to be made here too, or no
// mark is found.
constexpr int green = 0 + 256 * 128;  // the colour of the marks

// The user's answers to the set-up dialog: the symbol, then fields typed
// (empty: left as shown), then the button.
struct Setup_Answer {
  std::string symbol;
  // Each pair is a field identifier and the text to put there. The pairs are applied in order
  // after the symbol, so a later pair for the same field wins.
  std::vector<std::pair<int, std::string>> fields;
  int button = gk::IdOk;
};

// Registers the reply before the dialog exists. The answer is captured by value because the lambda
// runs later, when a dialog titled "HKL Gen" comes up, and must not depend on the caller's object
// still being alive.
void answer_setup(const Setup_Answer& a) {
  drv::answer("HKL Gen", [a](const drv::Prompt_Info&) {
    gk::WDialogSelect(dialog_hkl_setup);
    gk::WDialogPutString(field_hkl_symbol, a.symbol);
    for (const auto& [field, text] : a.fields) gk::WDialogPutString(field, text);
    return drv::Prompt_Reply(a.button);
  });
}

// The messages the windows sent, served as the event loop serves them.
void serve() {
  // The bound keeps a handler that goes on posting messages from hanging the test. When it is
  // reached the function returns without reporting anything, and the checks that follow see
  // whatever state was reached.
  for (int guard = 0; guard < 10000; ++guard) {
    // Both variables are made anew on each pass, so a kind left over from the previous message
    // cannot be mistaken for a new one. A kind of 0 means that the queue is empty.
    int kind = 0;
    gk::Win_Message m;
    gk::WMessagePeek(kind, m);
    if (kind == 0) return;
    // Messages of the generator window and of the main window go to their own handlers. A message
    // of any other window is taken from the queue and dropped.
    if (m.win == dialog_hkl_generator) HKLGen_Handler(kind, m);
    else if (m.win == gk::MainWindow) ihand_winroot(kind, m);
  }
}

// d-spacing of (h, k, l) in a cubic and a hexagonal cell.
double d_cubic(double a, int h, int k, int l) { return a / std::sqrt(double(h * h + k * k + l * l)); }
double d_hexagonal(double a, double c, int h, int k, int l) {
  return 1.0 / std::sqrt(4.0 / 3.0 * (h * h + h * k + k * k) / (a * a) + double(l * l) / (c * c));
}
// A cell parameter as its field shows it.
std::string text_of(float value) {
  // Needed where a cell value is not a round number. After the fine slider a is about 4.87944 and
  // its field reads "4.879", so comparing with the full float would fail.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value));
  return buffer;
}
// Returns 2theta in degrees from lambda = 2 d sin(theta). For lambda 1.5406 and d 2.3383 the sine
// is 0.3294, theta 19.23 and the result 38.47. When lambda exceeds 2d there is no reflection and
// asin gives NaN, so callers must leave such a d out or compare in a way that NaN fails.
double bragg(double lambda, double d) { return 2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / pi; }

// The Bragg angles of a face-centred cubic cell between two angles, in
// increasing order: one (h, k, l) with h >= k >= l >= 0 a set, indices all
// odd or all even.
std::vector<double> fcc_angles(double a, double lambda, double lo, double hi) {
  std::vector<double> out;
  // Starting h at 1 leaves out (0, 0, 0). The limit of 10 is ample for the cell used here: with a
  // = 4.86 and lambda 1.5406, h² + k² + l² cannot exceed about 39.8, so h stays at 6 or less.
  for (int h = 1; h <= 10; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        // Mixed parity is absent in a face-centred lattice: (1, 0, 0) and (2, 1, 1) are skipped,
        // (1, 1, 1) and (2, 0, 0) stay.
        if ((h % 2 != k % 2) || (k % 2 != l % 2)) continue;
        const double d = d_cubic(a, h, k, l);
        // Has to come before bragg is called, since a ratio above 1 has no arcsine. A ratio of
        // exactly 1, which is 180 degrees, is dropped as well.
        if (lambda / (2.0 * d) >= 1.0) continue;
        const double angle = bragg(lambda, d);
        if (angle >= lo && angle <= hi) out.push_back(angle);
      }
  std::sort(out.begin(), out.end());
  return out;
}

// Fixture that works the generator as a user would: open goes through the menu command and the
// set-up dialog, and the small helpers act on one control of the tool window and then run serve.
// Tests read the outcome from the globals HKLGen_State, Peak_Lists and Plot_State and from the
// drawn items.
class HKL_Generator : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    // The symbol, cell and slider scales live in a global that outlasts a closed window. Without
    // this reset a test would start from the cell and symbol of the one before it.
    HKLGen_State = HKLGen_State_Type{};
  }
  void TearDown() override {
    HKLGen_State = HKLGen_State_Type{};
    Vantor2006_Test::TearDown();
  }
  // One measured profile of 121 points from x0 by step with y = 1000 + the
  // point's number, plotted, then the window set to xmin..xmax.
  void one_profile(std::string_view xspace, float constant1, float constant2, float x0, float step, float xmin,
                   float xmax) {
    nperfiles = 1;
    auto& p = Profile_Pattern(1);
    p.npoints = 121;
    p.x.resize(121);
    p.y.resize(121);
    for (int i = 0; i < 121; ++i) {
      p.x[static_cast<std::size_t>(i)] = x0 + step * static_cast<float>(i);
      // The y values are all different, so an intensity tells exactly which point it was read
      // from: 1037 can only be point 37.
      p.y[static_cast<std::size_t>(i)] = 1000.0f + static_cast<float>(i + 1);
    }
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    p.y_min = p.y.front();
    p.y_max = p.y.back();
    // Just two names are used here, whatever x-space is asked for. The q, s and d cases are also
    // recorded as "2theta", and PresentXspace below carries the real choice.
    p.scattering_variable = xspace == "TOF" ? "TOF" : "2theta";
    p.conversion[0] = constant1;
    p.conversion[1] = constant2;
    Profile_Record(1).kind = "DATA";
    Profile_Record(1).file_name = "one.dat";
    Plot_State.PresentXspace = std::string(xspace);
    Plot_ReMake();
    // Assigned after Plot_ReMake so that the requested limits stand whatever the remake did to
    // them. Start then takes its range from these two values.
    Plot_State.WinXmin = xmin;
    Plot_State.WinXmax = xmax;
  }
  // "HKL Gen" from the Tools menu with the answers given.
  void open(const Setup_Answer& a) {
    // The reply has to be registered first, because the set-up dialog is opened and answered
    // inside the Root_Command call.
    answer_setup(a);
    Root_Command(40154);
  }
  void press(int button) {
    drv::push_button(dialog_hkl_generator, button);
    // The driver's push only leaves messages behind. Without serve the generator's handler would
    // not have run by the time the test looks at the result; the typing, slider and check box
    // helpers end the same way for that reason.
    serve();
  }
  void type_cell(int k, const std::string& text) {
    drv::type_into(dialog_hkl_generator, field_hkl_cell[static_cast<std::size_t>(k)], text);
    serve();
  }
  void slide(int k, int position) {
    drv::move_trackbar(dialog_hkl_generator, slider_hkl_cell[static_cast<std::size_t>(k)], position);
    serve();
  }
  void fine(int k) {
    drv::click_check(dialog_hkl_generator, fine_hkl_cell[static_cast<std::size_t>(k)]);
    serve();
  }
  std::string text(int field) { return drv::field_text(dialog_hkl_generator, field); }
  // The slider's field text is taken as a whole number. Text that does not start with one makes
  // std::stoi throw, which fails the test.
  int slider(int k) { return std::stoi(text(slider_hkl_cell[static_cast<std::size_t>(k)])); }
  std::vector<float> positions() {
    std::vector<float> out;
    // Reads the first ngen_refl entries in the order in which they are stored, which need not be
    // the order along x. Tests that need sorted values sort the result themselves.
    for (int i = 0; i < Peak_Lists.ngen_refl; ++i) out.push_back(Peak_Lists.gen_refl[static_cast<std::size_t>(i)].position);
    return out;
  }
  // The x of the vertical marks drawn in the main window, in plot units.
  std::vector<float> drawn_marks() {
    std::vector<float> out;
    const auto& s = Plot_State;
    for (const auto& item : drv::drawn_items(0)) {
      if (item.shape != 1 || item.colour != green || item.points.size() != 2) continue;
      // A mark is vertical, so its two ends share their x; the small tolerance allows for float
      // rounding. Sloping lines of the same colour are left out.
      if (std::abs(item.points[0][0] - item.points[1][0]) > 1e-6f) continue;
      // Turns the drawn fraction back into plot units. The plotting area starts at 180 of 1200 and
      // is 840 wide, so a fraction of 0.5 gives 600, which is (600 - 180) / 840 = 0.5 of the way:
      // 60 when the limits are 30 and 90.
      const float gx = item.points[0][0] * 1200.0f;
      out.push_back(s.LastXmin + (gx - 180.0f) / 840.0f * (s.LastXmax - s.LastXmin));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(HKL_Generator, AFaceCentredCubicCellMarksItsFiveReflectionsAtTheirBraggAngles) {
  // Points from 20 to 80 degrees: the last reflection lies beyond them.
  one_profile("2theta", 1.54f, 0.0f, 20.0f, 0.5f, 30.0f, 90.0f);
  open({"F m -3 m", {{field_hkl_lambda, "1.5406"}}});
  ASSERT_TRUE(drv::dialog_shown(dialog_hkl_generator));
  EXPECT_EQ(Plot_State.PlotMode, "calculation");
  EXPECT_EQ(Plot_State.CalcTool, 4);
  // The profile was made with 1.54, so this shows that the wavelength typed in the set-up dialog
  // is written back into the first profile.
  EXPECT_EQ(Profile_Pattern(1).conversion[0], 1.5406f);
  EXPECT_EQ(text(text_hkl_symbol), "F m -3 m");
  EXPECT_EQ(text(text_hkl_system), "Cubic");
  type_cell(0, "4.05");
  press(button_hkl_start);
  EXPECT_TRUE(box_messages("Error Message").empty());

  // Indices all odd or all even: the face-centred lattice's only ones.
  const std::vector<std::array<int, 3>> hkl{{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}, {2, 2, 2}};
  const std::vector<std::string> labels{" 1 1 1", " 2 0 0", " 2 2 0", " 3 1 1", " 2 2 2"};
  // Literal angles, so that a mistake made both in the generator and in the helpers above would
  // still show. They have two decimals, hence the wider tolerance of 0.01 below.
  const std::vector<double> published{38.47, 44.72, 65.09, 78.22, 82.43};
  // The window ends at 90 degrees and the next reflection, (4, 0, 0), stands at about 99, so the
  // list stops after (2, 2, 2).
  ASSERT_EQ(Peak_Lists.ngen_refl, 5);
  const auto& p = Profile_Pattern(1);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(labels[i]);
    const auto& r = Peak_Lists.gen_refl[i];
    const double angle = bragg(1.5406, d_cubic(4.05, hkl[i][0], hkl[i][1], hkl[i][2]));
    EXPECT_NEAR(r.position, angle, 0.001);
    EXPECT_NEAR(r.position, published[i], 0.01);
    EXPECT_EQ(r.label, labels[i]);
    // The point at or below the position; beyond the last, the last one's.
    const auto below = std::upper_bound(p.x.begin(), p.x.end(), r.position) - p.x.begin();
    // For (1, 1, 1) at 38.47 the first x above it is 38.5, at index 37. The index below is 36,
    // where x is 38.0 and y is 1037. The max keeps the index at 0 for a position before the first
    // point.
    const float expected = r.position >= p.x.back() ? p.y.back() : p.y[static_cast<std::size_t>(std::max<long>(below - 1, 0))];
    EXPECT_EQ(r.intensity, expected);
  }
  EXPECT_EQ(Peak_Lists.gen_refl[4].intensity, 1121.0f);
  // The plot marks them where they are.
  const auto marks = drawn_marks();
  ASSERT_EQ(marks.size(), 5u);
  // The tolerance is coarser than for the list because these positions are worked back from drawn
  // coordinates held as floats.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(marks[i], Peak_Lists.gen_refl[i].position, 0.1f);
  // The pointer below the curve at the first reflection: its label is shown.
  plot_mouse(gk::MouseMove, 0, Peak_Lists.gen_refl[0].position, Plot_State.WinYmin + 1.0f);
  std::vector<std::string> texts;
  for (const auto& item : drv::drawn_items(0))
    if (item.shape == 7) texts.push_back(item.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), " 1 1 1"), texts.end());
}

TEST_F(HKL_Generator, PositionsInEveryXSpaceFollowTheCellsDSpacings) {
  // Expected positions from the cell: the orbits of the Laue class by their
  // representatives, absences by the lattice's centring.
  struct Case {
    std::string name, symbol, xspace;
    // The two constants become the profile's conversion values: the wavelength for 2theta, the
    // linear and quadratic coefficients for TOF. The position formulas of the other x-spaces below
    // do not use them.
    float constant1, constant2, xmin, xmax;
    std::array<double, 2> ac;  // a, c
    bool hexagonal;
  };
  const std::vector<Case> cases{
      {"body-centred cubic in Q", "I m -3 m", "q-space", 0, 0, 2.0f, 7.0f, {3.30, 3.30}, false},
      {"primitive cubic in s", "P m -3 m", "s-space", 0, 0, 0.3f, 1.0f, {4.00, 4.00}, false},
      {"hexagonal in d", "P 6/m m m", "d-space", 1.5406f, 0, 1.2f, 3.5f, {3.00, 5.00}, true},
      {"hexagonal in time of flight", "P 6/m m m", "TOF", 5000.0f, -2.0f, 5000.0f, 16000.0f, {3.00, 5.00}, true},
      {"hexagonal in 2theta", "P 6/m m m", "2theta", 1.5406f, 0, 20.0f, 80.0f, {3.00, 5.00}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HKLGen_State = HKLGen_State_Type{};
    // The step spreads the 121 points over exactly the window, so the profile and the visible
    // range coincide in each x-space.
    one_profile(c.xspace, c.constant1, c.constant2, c.xmin, (c.xmax - c.xmin) / 120.0f, c.xmin, c.xmax);
    open({c.symbol, {}});
    ASSERT_TRUE(drv::dialog_shown(dialog_hkl_generator));
    type_cell(0, std::to_string(c.ac[0]));
    // In the cubic cases c equals a. Its field is read-only there, so the text typed makes no
    // difference to the expected cell.
    type_cell(2, std::to_string(c.ac[1]));
    press(button_hkl_start);
    ASSERT_TRUE(box_messages("Error Message").empty()) << box_messages("Error Message")[0];

    // The position of a d-spacing in the x-space.
    const auto position = [&](double d) {
      if (c.xspace == "q-space") return 2.0 * pi / d;
      if (c.xspace == "s-space") return 1.0 / d;
      // With 5000 and -2, a d of 2.598 gives 12990.4 - 13.5 = 12976.9.
      if (c.xspace == "TOF") return c.constant1 * d + c.constant2 * d * d;
      if (c.xspace == "2theta") return bragg(c.constant1, d);
      return d;
    };
    std::vector<double> expected;
    // Walks one representative of each set of equivalent indices. In a cubic cell the three
    // indices can be exchanged, so l stops at k; in a hexagonal cell l belongs to the c axis and
    // runs on its own. The limit of 12 is ample: Q up to 7 with a = 3.30 allows h² + k² + l² up to
    // about 13.5.
    for (int h = 0; h <= 12; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= (c.hexagonal ? 12 : k); ++l) {
          // The origin has no finite d-spacing. The indices are never negative here, so a sum of 0
          // can only be (0, 0, 0).
          if (h + k + l == 0) continue;
          // Body centring removes odd sums: (1, 0, 0) is absent, (1, 1, 0) is present.
          if (c.symbol[0] == 'I' && (h + k + l) % 2 != 0) continue;
          const double d = c.hexagonal ? d_hexagonal(c.ac[0], c.ac[1], h, k, l) : d_cubic(c.ac[0], h, k, l);
          const double x = position(d);
          // Both comparisons are false for the NaN that bragg gives when lambda exceeds 2d, so
          // unreachable reflections fall out here. Different sets with the same d are kept as
          // separate entries: (2, 2, 1) and (3, 0, 0) both have the sum of squares 9 and both
          // count in the primitive cubic case.
          if (x >= c.xmin && x <= c.xmax) expected.push_back(x);
        }
    // Both lists are sorted before they are compared, since 2theta, Q and s grow as d shrinks
    // while TOF and d itself do not.
    std::sort(expected.begin(), expected.end());
    auto got = positions();
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), expected.size());
    // The tolerance is relative because the x-spaces differ so much in size: it allows about 2.6
    // at a time of flight of 13000 but 0.001 at a Q of 5.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 2e-4 * std::abs(expected[i]));
    // The window must be closed before the next case. A set-up confirmed while it is still open
    // stores the new group but leaves the window as it was.
    press(button_hkl_close);
    ASSERT_FALSE(Plot_State.hkl_window_open);
  }
}

TEST_F(HKL_Generator, WindowsAtZeroAndWithoutReflections) {
  one_profile("2theta", 1.5406f, 0.0f, 0.0f, 1.0f, 0.0f, 120.0f);
  open({"F m -3 m", {}});
  type_cell(0, "4.05");
  // From 0 degrees: the lower limit of s is raised, and every reflection up
  // to 120 degrees is there, (111) first.
  press(button_hkl_start);
  EXPECT_TRUE(box_messages("Error Message").empty());
  // A lower bound rather than the exact count. Up to 120 degrees this cell has eight reflections,
  // from (1, 1, 1) to (4, 2, 0) at about 116.6.
  ASSERT_GE(Peak_Lists.ngen_refl, 7);
  EXPECT_EQ(Peak_Lists.gen_refl[0].label, " 1 1 1");
  // None between 20 and 30 degrees: count 0 and no complaint.
  press(button_hkl_stop);
  Plot_State.WinXmin = 20.0f;
  Plot_State.WinXmax = 30.0f;
  // The generator was stopped first because Start is disabled while it runs. The lowest reflection
  // is at 38.47 degrees, so 20 to 30 holds none, and the earlier list must be emptied rather than
  // kept.
  press(button_hkl_start);
  EXPECT_TRUE(box_messages("Error Message").empty());
  EXPECT_EQ(Peak_Lists.ngen_refl, 0);
  EXPECT_TRUE(Peak_Lists.gen_refl.empty());
  EXPECT_TRUE(drawn_marks().empty());
}

TEST_F(HKL_Generator, TheSetUpDialogsRefusals) {
  struct Case {
    std::string name, xspace;
    Setup_Answer answer;
    std::string message;  // blank: none shown
  };
  const std::vector<Case> cases{
      {"no x-space", "----", {"F m -3 m", {}}, "xspace not permitted for this operation"},
      {"mono", "mono", {"F m -3 m", {}}, "xspace not permitted for this operation"},
      {"cancelled", "2theta", {"F m -3 m", {}, gk::IdCancel}, ""},
      {"no wavelength", "2theta", {"F m -3 m", {{field_hkl_lambda, "0"}}}, "Bad wavelength"},
      {"a wavelength that is no number", "2theta", {"F m -3 m", {{field_hkl_lambda, "abc"}}}, "Bad wavelength"},
      {"no dtt1 nor dtt2", "TOF", {"F m -3 m", {{field_hkl_dtt1, "0"}, {field_hkl_dtt2, "0"}}},
       "Error: if dtt2=0 then dtt1 must be > 0"},
      {"blank symbol", "2theta", {"   ", {}}, "Empty SPGR field"},
      {"unknown symbol", "2theta", {"X 9 q", {{field_hkl_lambda, "1.7"}}}, "Bad SPGR, unknow CrystalSys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh driver and main window, so that the exact count of one error box
    // below belongs to this case alone.
    drv::start();
    drv::answer_button("Error Message", 1, true);
    gk::WindowOpen(gk::StatusBar, 0, 0, 800, 500, main_menu, "vantor-2006 tests");
    HKLGen_State = HKLGen_State_Type{};
    // The plot is made in a valid x-space and the refused one is put in afterwards, so the refusal
    // comes from the generator's command and not from drawing the profile.
    one_profile(c.xspace == "mono" || c.xspace == "----" ? "2theta" : c.xspace, 1.5406f, 0.0f, 20.0f, 0.5f, 30.0f,
                90.0f);
    Plot_State.PresentXspace = c.xspace;
    Peak_Lists.ngen_refl = 0;
    open(c.answer);
    EXPECT_FALSE(drv::dialog_shown(dialog_hkl_generator));
    EXPECT_FALSE(Plot_State.hkl_window_open);
    EXPECT_EQ(Plot_State.CalcTool, 0);
    const auto boxes = box_messages("Error Message");
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.message);
    }
    // This is the symbol of a newly reset state. Neither a refusal nor a cancel may replace it,
    // even when the symbol typed was a good one.
    EXPECT_EQ(HKLGen_State.symbol, "P b m n");
    EXPECT_TRUE(drv::failures().empty()) << drv::failures()[0];
  }
  // The refused symbol kept the wavelength typed with it.
  EXPECT_EQ(Profile_Pattern(1).conversion[0], 1.7f);
}

TEST_F(HKL_Generator, OtherXSpacesShowTheConstantsAndChangeNone) {
  one_profile("2theta", 1.5406f, 0.0f, 20.0f, 0.5f, 30.0f, 90.0f);
  Plot_State.PresentXspace = "d-space";
  std::array<int, 5> states{};
  std::string shown;
  // Written out instead of using answer_setup, because the field states and the shown wavelength
  // have to be read while the dialog is up. Capturing by reference works since the reply runs
  // inside the Root_Command call below.
  drv::answer("HKL Gen", [&](const drv::Prompt_Info&) {
    const std::array<int, 5> fields{radio_hkl_2theta, radio_hkl_tof, field_hkl_lambda, field_hkl_dtt1, field_hkl_dtt2};
    for (std::size_t k = 0; k < 5; ++k) states[k] = drv::field_state(dialog_hkl_setup, fields[k]);
    shown = drv::field_text(dialog_hkl_setup, field_hkl_lambda);
    gk::WDialogPutString(field_hkl_symbol, "P 63/m m c");
    return drv::Prompt_Reply(gk::IdOk);
  });
  Root_Command(40154);
  EXPECT_EQ(states, (std::array<int, 5>{0, 0, 0, 0, 0}));
  EXPECT_NEAR(std::stof(shown), 1.5406f, 1e-5f);
  // Compared exactly, unlike the shown text above: OK in an x-space without its own constants must
  // not write the rounded field text back.
  EXPECT_EQ(Profile_Pattern(1).conversion[0], 1.5406f);
  EXPECT_EQ(HKLGen_State.symbol, "P 63/m m c");
  EXPECT_EQ(HKLGen_State.crystal_system, "Hexagonal");
  EXPECT_TRUE(Plot_State.hkl_window_open);
}

TEST_F(HKL_Generator, SlidersMoveTheCellAndTheMarks) {
  one_profile("2theta", 1.5406f, 0.0f, 20.0f, 0.5f, 30.0f, 90.0f);
  open({"F m -3 m", {}});
  type_cell(0, "4.05");
  press(button_hkl_start);
  ASSERT_EQ(Peak_Lists.ngen_refl, 5);
  EXPECT_EQ(drv::field_state(dialog_hkl_generator, button_hkl_start), gk::FieldDisabled);
  EXPECT_EQ(drv::field_state(dialog_hkl_generator, button_hkl_change), gk::FieldDisabled);
  EXPECT_EQ(drv::field_state(dialog_hkl_generator, button_hkl_stop), gk::FieldEnabled);
  EXPECT_EQ(drv::field_state(dialog_hkl_generator, field_hkl_cell[0]), gk::FieldReadOnly);

  // +40 at the normal scale: a and, the cell being cubic, b and c with their
  // sliders to the reference times 1.2.
  slide(0, 40);
  // A slider gives reference x (1 + position / scale). The normal scale is 200, so 40 means 4.05 x
  // 1.2 = 4.86, and the ends at 100 either way would be the 50 % of the labels.
  EXPECT_NEAR(HKLGen_State.cell[0], 4.86f, 1e-5f);
  EXPECT_EQ(HKLGen_State.cell[1], HKLGen_State.cell[0]);
  EXPECT_EQ(HKLGen_State.cell[2], HKLGen_State.cell[0]);
  EXPECT_EQ(slider(1), 40);
  EXPECT_EQ(slider(2), 40);
  EXPECT_EQ(text(field_hkl_cell[2]), "4.860");
  // The marks moved to the new cell's Bragg angles.
  const std::vector<double> expected = fcc_angles(4.86, 1.5406, 30.0, 90.0);
  // The larger cell moves the reflections to lower angles, which brings (4, 0, 0) and (3, 3, 1)
  // inside the 90 degree limit: seven instead of the five before.
  ASSERT_EQ(expected.size(), 7u) << "111, 200, 220, 311, 222, 400, 331";
  const auto got = positions();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 0.001);
  const auto marks = drawn_marks();
  ASSERT_EQ(marks.size(), expected.size());
  for (std::size_t i = 0; i < marks.size(); ++i) EXPECT_NEAR(marks[i], expected[i], 0.1);

  // "Fine" re-centres on the present value; +40 then gives 1.004 times it.
  fine(0);
  EXPECT_EQ(slider(0), 0);
  EXPECT_EQ(text(left_label_hkl_cell[0]), "-1%");
  EXPECT_EQ(text(right_label_hkl_cell[0]), "+1%");
  // With a scale of 10000, a position of 100 is 1 %, in agreement with the two labels. A position
  // of 40 is then 0.4 %.
  EXPECT_EQ(HKLGen_State.scale[0], 10000.0f);
  slide(0, 40);
  EXPECT_NEAR(HKLGen_State.cell[0], 4.86f * 1.004f, 1e-3f) << "as its field shows it, to three decimals";
  // Stop and Start: the sliders centred on the present values.
  const int generated = Peak_Lists.ngen_refl;
  press(button_hkl_stop);
  EXPECT_EQ(drv::field_state(dialog_hkl_generator, slider_hkl_cell[0]), gk::FieldDisabled);
  EXPECT_EQ(drv::field_state(dialog_hkl_generator, field_hkl_cell[0]), gk::FieldEnabled);
  EXPECT_EQ(Peak_Lists.ngen_refl, generated) << "the marks stay";
  const float present = HKLGen_State.cell[0];
  press(button_hkl_start);
  EXPECT_EQ(slider(0), 0);
  EXPECT_EQ(slider(1), 0);
  // Start takes the present value as the new reference. Were the old one kept, a centred slider
  // would stand for a different cell from the one shown.
  EXPECT_EQ(HKLGen_State.reference[0], present);
  slide(0, -40);
  // Still divided by 10000: the fine setting of a survives Stop and Start, and -40 gives 0.996 of
  // the present value.
  EXPECT_NEAR(HKLGen_State.cell[0], present * (1.0f - 40.0f / 10000.0f), 1e-3f);

  // Close, then "HKL Gen" again: symbol, cell and wavelength kept, no
  // marks, the labels back at 50 %.
  press(button_hkl_close);
  EXPECT_FALSE(Plot_State.hkl_window_open);
  EXPECT_EQ(Plot_State.PlotMode, "single");
  const auto cell = HKLGen_State.cell;
  std::string shown_symbol, shown_lambda;
  drv::answer("HKL Gen", [&](const drv::Prompt_Info&) {
    shown_symbol = drv::field_text(dialog_hkl_setup, field_hkl_symbol);
    shown_lambda = drv::field_text(dialog_hkl_setup, field_hkl_lambda);
    return drv::Prompt_Reply(gk::IdOk);
  });
  Root_Command(40154);
  EXPECT_EQ(shown_symbol, "F m -3 m");
  EXPECT_NEAR(std::stof(shown_lambda), 1.5406f, 1e-5f);
  EXPECT_EQ(text(text_hkl_symbol), "F m -3 m");
  // Exact equality, so reopening must keep the stored floats and not read them back from fields
  // that show three decimals.
  EXPECT_EQ(HKLGen_State.cell, cell);
  EXPECT_EQ(text(field_hkl_cell[0]), text_of(cell[0]));
  EXPECT_EQ(Profile_Pattern(1).conversion[0], 1.5406f);
  EXPECT_EQ(Peak_Lists.ngen_refl, 0);
  EXPECT_EQ(text(left_label_hkl_cell[0]), "-50%");
  EXPECT_EQ(text(right_label_hkl_cell[0]), "+50%");
  EXPECT_EQ(HKLGen_State.scale[0], 200.0f);
  // Starts at 1 so that a read which left the variable alone would fail the check instead of
  // passing as unticked.
  int fine_checked = 1;
  gk::WDialogSelect(dialog_hkl_generator);
  gk::WDialogGetCheckBox(fine_hkl_cell[0], fine_checked);
  EXPECT_EQ(fine_checked, 0);
  EXPECT_TRUE(drv::failures().empty()) << drv::failures()[0];
}

TEST_F(HKL_Generator, FineAnglesAndTheCouplingsOfTetragonalCells) {
  one_profile("2theta", 1.5406f, 0.0f, 20.0f, 0.5f, 30.0f, 90.0f);
  open({"P 1", {}});
  press(button_hkl_start);
  ASSERT_TRUE(box_messages("Error Message").empty());
  fine(5);
  EXPECT_EQ(text(left_label_hkl_cell[5]), "-5%");
  EXPECT_EQ(text(right_label_hkl_cell[5]), "+5%");
  // Angles have a fine scale of their own: 100 / 2000 is 5 %, where a length gets 1 %. The 40
  // below therefore gives 90 x 1.02 = 91.8, while beta at the normal scale goes to 90 x 0.8 = 72.
  EXPECT_EQ(HKLGen_State.scale[5], 2000.0f);
  EXPECT_EQ(HKLGen_State.scale[4], 200.0f) << "beta's scale untouched";
  EXPECT_EQ(text(left_label_hkl_cell[4]), "-50%");
  slide(5, 40);
  EXPECT_NEAR(HKLGen_State.cell[5], 90.0f * 1.02f, 1e-3f);
  slide(4, -40);
  EXPECT_NEAR(HKLGen_State.cell[4], 90.0f * 0.8f, 1e-3f);
  // "Change" is disabled while the generator runs, so it has to be stopped before the group can be
  // replaced.
  press(button_hkl_stop);

  // Tetragonal: the a slider moves b's with it, c acts alone, the angles
  // have no slider to move.
  drv::answer("HKL Gen", [](const drv::Prompt_Info&) {
    gk::WDialogPutString(field_hkl_symbol, "P 4/m m m");
    return drv::Prompt_Reply(gk::IdOk);
  });
  // Brings up the same set-up dialog as the menu command, which is why the reply registered above
  // under "HKL Gen" answers it.
  press(button_hkl_change);
  EXPECT_EQ(text(text_hkl_system), "Tetragonal");
  type_cell(0, "4.0");
  type_cell(2, "6.0");
  press(button_hkl_start);
  EXPECT_EQ(drv::field_state(dialog_hkl_generator, slider_hkl_cell[1]), gk::FieldReadOnly);
  EXPECT_EQ(drv::field_state(dialog_hkl_generator, slider_hkl_cell[3]), gk::FieldReadOnly);
  EXPECT_EQ(drv::field_state(dialog_hkl_generator, slider_hkl_cell[2]), gk::FieldEnabled);
  slide(0, 20);
  // 4.0 x (1 + 20 / 200) = 4.4. The c slider below works from its own reference: 6.0 x (1 - 10 /
  // 200) = 5.7, with a left at 4.4.
  EXPECT_NEAR(HKLGen_State.cell[0], 4.4f, 1e-5f);
  EXPECT_EQ(HKLGen_State.cell[1], HKLGen_State.cell[0]);
  EXPECT_EQ(slider(1), 20);
  EXPECT_EQ(HKLGen_State.cell[2], 6.0f);
  slide(2, -10);
  EXPECT_NEAR(HKLGen_State.cell[2], 6.0f * 0.95f, 1e-5f);
  EXPECT_NEAR(HKLGen_State.cell[0], 4.4f, 1e-5f);
  EXPECT_EQ(HKLGen_State.cell[3], 90.0f);
}

TEST_F(HKL_Generator, TheWindowsStatesByCrystalSystem) {
  one_profile("2theta", 1.5406f, 0.0f, 20.0f, 0.5f, 30.0f, 90.0f);
  constexpr int E = gk::FieldEnabled, R = gk::FieldReadOnly;
  struct Case {
    std::string symbol, system;
    // The expected state of the six cell fields once the window is open. After Start the sliders
    // take the same pattern, with a free parameter enabled and a tied or fixed one read-only.
    std::array<int, 6> states;
    std::array<float, 6> cell;  // after a = 4, b = 5, c = 6, 80, 100, 110 typed
  };
  const std::vector<Case> cases{
      {"P 1", "Triclinic", {E, E, E, E, E, E}, {4, 5, 6, 80, 100, 110}},
      {"P 1 2/m 1", "Monoclinic", {E, E, E, R, E, R}, {4, 5, 6, 90, 100, 90}},
      {"P m m m", "Orthorhombic", {E, E, E, R, R, R}, {4, 5, 6, 90, 90, 90}},
      {"P 4/m m m", "Tetragonal", {E, R, E, R, R, R}, {4, 4, 6, 90, 90, 90}},
      {"R -3 m", "Trigonal", {E, R, E, R, R, R}, {4, 4, 6, 90, 90, 120}},
      {"P 6/m m m", "Hexagonal", {E, R, E, R, R, R}, {4, 4, 6, 90, 90, 120}},
      {"P m -3 m", "Cubic", {E, R, R, R, R, R}, {4, 4, 4, 90, 90, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    HKLGen_State = HKLGen_State_Type{};
    // The cell goes straight into the state without passing through the fields, so it is the
    // opening of the window that must impose the crystal system. For "R -3 m" b becomes 4 and the
    // angles 90, 90 and 120.
    HKLGen_State.cell = {4, 5, 6, 80, 100, 110};
    open({c.symbol, {}});
    ASSERT_TRUE(drv::dialog_shown(dialog_hkl_generator));
    EXPECT_EQ(text(text_hkl_system), c.system);
    std::array<int, 6> states{};
    for (std::size_t k = 0; k < 6; ++k) states[k] = drv::field_state(dialog_hkl_generator, field_hkl_cell[k]);
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(HKLGen_State.cell, c.cell);
    for (std::size_t k = 0; k < 6; ++k) {
      // Before Start the sliders are disabled even for free parameters, as there is no reference
      // yet for them to act on.
      EXPECT_EQ(drv::field_state(dialog_hkl_generator, slider_hkl_cell[k]), gk::FieldDisabled);
      EXPECT_EQ(drv::field_state(dialog_hkl_generator, fine_hkl_cell[k]), gk::FieldReadOnly);
    }
    EXPECT_EQ(drv::field_state(dialog_hkl_generator, button_hkl_start), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(dialog_hkl_generator, button_hkl_stop), gk::FieldDisabled);
    press(button_hkl_start);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_EQ(drv::field_state(dialog_hkl_generator, slider_hkl_cell[k]), c.states[k] == E ? E : R) << k;
    press(button_hkl_close);
  }
}

TEST_F(HKL_Generator, GenerationsRefusedKeepOrClearTheMarks) {
  // Refused before the cell is built: the message, and the marks of the last
  // generation stay. A cell or limits the library refuses: its message and
  // no marks.
  one_profile("2theta", 1.5406f, 0.0f, 20.0f, 0.5f, 30.0f, 90.0f);
  // The triclinic group leaves all three angles free, which the last two cases need in order to
  // type angles that cannot be used.
  open({"P 1", {}});
  type_cell(0, "4.05");
  press(button_hkl_start);
  ASSERT_TRUE(box_messages("Error Message").empty());
  const int generated = Peak_Lists.ngen_refl;
  // A count above 0 is needed to tell marks that were kept from marks that were cleared.
  ASSERT_GT(generated, 0);
  press(button_hkl_stop);
  struct Case {
    std::string name, xspace;
    float xmin, xmax;
    std::array<std::string, 3> angles;
    std::string message;
    bool marks_kept;
  };
  // The order matters: the case that clears the marks comes last, because the earlier ones compare
  // with the count generated above. The range from 0 to 20 degrees is refused although 0 to 120 is
  // accepted elsewhere, so a lower limit of 0 is not the cause by itself. Three angles of 150 add
  // up to more than 360 and cannot form a cell.
  const std::vector<Case> cases{
      {"x-space without reflections", "mono", 30, 90, {"90", "90", "90"}, "xspace not permited", true},
      {"d-space from 0", "d-space", 0, 3, {"90", "90", "90"}, "Bad window limits", true},
      {"negative Q", "q-space", -5, -1, {"90", "90", "90"}, "Bad window limits", true},
      {"narrow range of s", "2theta", 0, 20, {"90", "90", "90"}, "Error liminf*limsup < 0.0001", true},
      {"an angle of 0", "2theta", 30, 90, {"0", "90", "90"}, "Wrong cell parameters", true},
      {"angles that make no cell", "2theta", 30, 90, {"150", "150", "150"}, "Bad cell parameters", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drv::clear_failures();
    Plot_State.PresentXspace = c.xspace;
    Plot_State.WinXmin = c.xmin;
    Plot_State.WinXmax = c.xmax;
    for (int k = 0; k < 3; ++k) type_cell(3 + k, c.angles[static_cast<std::size_t>(k)]);
    // Error boxes add up over the cases, so the count is taken just before Start and one more is
    // expected. Being read after the typing, it leaves out any box the typing itself might raise.
    const std::size_t before = box_messages("Error Message").size();
    press(button_hkl_start);
    const auto boxes = box_messages("Error Message");
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back(), c.message);
    EXPECT_EQ(Peak_Lists.ngen_refl, c.marks_kept ? generated : 0);
    EXPECT_EQ(drv::field_state(dialog_hkl_generator, button_hkl_start), gk::FieldEnabled) << "still stopped";
  }
}

TEST_F(HKL_Generator, ResetAllClosesTheWindow) {
  one_profile("2theta", 1.5406f, 0.0f, 20.0f, 0.5f, 30.0f, 90.0f);
  open({"F m -3 m", {}});
  ASSERT_TRUE(drv::dialog_shown(dialog_hkl_generator));
  // A second "HKL Gen" while open stores the new group; the window's texts
  // stay until it is refreshed.
  open({"P m -3 m", {}});
  EXPECT_EQ(HKLGen_State.symbol, "P m -3 m");
  EXPECT_EQ(text(text_hkl_symbol), "F m -3 m");
  // No serve follows, so the window has to be closed within this call and not by a message left in
  // the queue.
  Reset_All();
  EXPECT_FALSE(drv::dialog_shown(dialog_hkl_generator));
  EXPECT_FALSE(Plot_State.hkl_window_open);
  EXPECT_EQ(Peak_Lists.ngen_refl, 0);
}

}  // namespace
