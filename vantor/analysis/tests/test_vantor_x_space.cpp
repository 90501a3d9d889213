// The x-space conversions (single values against Bragg's law, the guards,
// regions and window, round trips of every chain for 2theta, time-of-flight
// and energy data), the X space commands with their all-or-nothing rule and
// the X_space index, the wavelength, coefficient, same-for-all, GSAS-kind and
// transformation dialogs answered through the driver, the file opened in d
// and the TRANSF_ batch keywords.
#include <cmath>
#include <functional>

#include "x_space.h"
#include "program_dialogs.h"
#include "small_routines.h"
#include "start_up.h"
#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "profile_file_reader.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;

namespace {

constexpr double PI = 3.141592653589793;
constexpr float LAMBDA = 1.5406f;
const std::string WAVELENGTH = " Enter wavelength (\u00c5):";

// Single precision: a relative tolerance of a few roundings.
void expect_close(float got, double want, double relative = 4.0e-6, const std::string& what = {}) {
  // The tolerance is relative above 1 and absolute below it, so values near 0 are not held to a
  // precision that single precision cannot give.
  EXPECT_NEAR(got, want, relative * std::max(1.0, std::fabs(want))) << what;
}

// Fixture for the abscissa conversions. The tests put patterns, a window and regions into the
// global store vp, then convert through a single routine, through transf_x_space() or through a
// menu command, and read the columns back with xs().
class VantorXSpace : public Started_Test {
 protected:
  void start(const std::string& settings = "[OPTIONS]\nwrite_log_file = Y\n") {
    start_in("x space", settings);
    open_main_window();
    // Remembers how long the log is once the program is up, so the first logged() starts behind
    // the start-up lines.
    log_start = read_file(vp.log_file_name).size();
  }
  // Pattern j: n points from a to b, plotted, with a wavelength and a p1.
  void pattern(int j, int n, float a, float b, float lambda = LAMBDA, float p1 = 0.0f) {
    // The count can only grow here. Tests that go back to one pattern set Npat themselves.
    vp.Npat = std::max(vp.Npat, j);
    vp.nombre_de_points(j) = n;
    for (int i = 1; i <= n; ++i) {
      vp.X(i, j) = a + (b - a) * static_cast<float>(i - 1) / static_cast<float>(std::max(1, n - 1));
      vp.Y(i, j) = 100.0f + static_cast<float>(i);
    }
    vp.trace_pattern(j) = true;
    // A wavelength or a p1 of 0 stands for a value not known: conversions that need it then open a
    // dialog. Tests pass 0 where they want the question asked.
    vp.longueur_d_onde(j) = lambda;
    vp.p1(j) = p1;
    vp.data_file(j).name = "p" + std::to_string(j) + ".xy";
    vp.nb_pattern_to_plot = 0;
    for (int k = 1; k <= vp.Npat; ++k) vp.nb_pattern_to_plot += vp.trace_pattern(k) ? 1 : 0;
    vp.Lecture_ok = true;
  }
  // Sets the zoom window and the data limits to the same values, as the conversions have to carry
  // both along.
  void window(float a, float b) {
    vp.zoom_Xmin = vp.Xmini = a;
    vp.zoom_Xmax = vp.Xmaxi = b;
  }
  // Adds a region behind those already there; the arrays count from 1. A test that repeats its
  // set-up must first put the number of regions back to 0.
  void region(float a, float b) {
    ++vp.nombre_de_regions_exclues;
    vp.ALOW(vp.nombre_de_regions_exclues) = a;
    vp.AHIGH(vp.nombre_de_regions_exclues) = b;
  }
  // Goes through rw_control with the main window's handle, as a menu choice does. The X_space
  // index and the title lines in the log are kept on this path, and a direct call of a conversion
  // would leave them untested.
  bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
  // Returns the complete lines added since the last call and moves log_start to the end of the
  // file. A call whose result is dropped is therefore a way to skip what was logged so far.
  std::vector<std::string> logged() {
    const std::string text = read_file(vp.log_file_name);
    std::vector<std::string> out;
    std::string line;
    for (std::size_t k = log_start; k < text.size(); ++k) {
      if (text[k] == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += text[k];
      }
    }
    log_start = text.size();
    return out;
  }
  std::vector<float> xs(int j) {
    std::vector<float> v;
    for (int i = 1; i <= vp.nombre_de_points(j); ++i) v.push_back(vp.X(i, j));
    return v;
  }
  // A dialog of that title answered by typing into its field 2 and closing
  // it with the button.
  void answer_field(const std::string& title, const std::string& text, int button = rw::IDOK) {
    // The text and the button are copied into the answer, because it runs when the dialog opens.
    // Answers queued under one title are used up in the order they were queued.
    drv::answer(title, [text, button](const drv::Prompt_Info& p) {
      drv::type_into(p.dialog, 2, text);
      return drv::Prompt_Reply{button};
    });
  }
  std::size_t log_start = 0;
};

}  // namespace

// Each point converts by Bragg's law; a point that has no value in the new
// space (an angle at or below 0 or above 180 degrees, a d, Q or
// sin(theta)/lambda at or below 0, a Q beyond the sphere of the
// wavelength) is left out with a box, never given a guard value (99, 0,
// 180) as if it were data. Each case is point 1 of a pattern whose point 2
// converts.
TEST_F(VantorXSpace, SingleValuesFollowBraggsLawAndPointsWithoutValuesAreLeftOut) {
  start();
  struct Case {
    const char* what;
    std::function<int()> conversion;
    float x;
    double want;  // NAN: the point is left out
    float second;  // point 2, which has a value
  };
  // NaN marks a point expected to be dropped. It has to be tested with isnan, since NaN does not
  // compare equal to itself.
  const double l = LAMBDA, none = std::nan("");
  // The limits come from sin(theta) lying between 0 and 1. Q ends at 4 pi / 1.5406 = 8.157,
  // reached at 2theta = 180, and d has no angle below 1.5406 / 2 = 0.770, so 0.7 is dropped. Q to
  // d and d to Q share one routine because 2 pi / x undoes itself, as 1 / (2 x) does for
  // sin(theta)/lambda.
  const std::vector<Case> cases = {
      {"2theta to Q at 0", passage_2theta_q, 0.0f, none, 40.0f},
      {"2theta to Q at -10", passage_2theta_q, -10.0f, none, 40.0f},
      {"2theta to Q above 180", passage_2theta_q, 181.0f, none, 40.0f},
      {"2theta to Q at 180", passage_2theta_q, 180.0f, 12.566370614359172 / l, 40.0f},
      {"2theta to Q at 40", passage_2theta_q, 40.0f, 4.0 * PI * std::sin(20.0 * PI / 180.0) / l, 50.0f},
      {"2theta to d at 0.1", passage_2theta_d, 0.1f, l / (2.0 * std::sin(0.05 * PI / 180.0)), 40.0f},
      {"2theta to d at -0.05", passage_2theta_d, -0.05f, none, 40.0f},
      {"2theta to d at 200", passage_2theta_d, 200.0f, none, 40.0f},
      {"2theta to d at 40", passage_2theta_d, 40.0f, l / (2.0 * std::sin(20.0 * PI / 180.0)), 50.0f},
      {"Q to d at 1e-6", passage_d_q_q_d, 1.0e-6f, 2.0 * PI / 1.0e-6, 2.0f},
      {"d to Q at 0", passage_d_q_q_d, 0.0f, none, 2.0f},
      {"d to Q at -1e-7", passage_d_q_q_d, -1.0e-7f, none, 2.0f},
      {"d to Q at 2", passage_d_q_q_d, 2.0f, PI, 3.0f},
      {"Q to 2theta beyond the sphere", passage_q_2theta, 4.0f * static_cast<float>(PI) / LAMBDA * 1.001f, none, 2.0f},
      {"Q to 2theta negative", passage_q_2theta, -2.0f, none, 2.0f},
      {"d to 2theta at 0", passage_d_2theta, 0.0f, none, 1.2f},
      {"d to 2theta below lambda / 2", passage_d_2theta, 0.7f, none, 1.2f},
      {"d to 2theta at 1.2", passage_d_2theta, 1.2f, 2.0 * std::asin(l / 2.4) * 180.0 / PI, 2.0f},
      {"sin(theta)/lambda to d at 0", passage_stl_d_d_stl, 0.0f, none, 0.25f},
      {"sin(theta)/lambda to d at 0.25", passage_stl_d_d_stl, 0.25f, 2.0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilt for each case, because a case that drops its first point leaves the pattern with one
    // point.
    pattern(1, 2, c.x, c.second);
    if (std::isnan(c.want)) drv::answer_button("Vantor message:", 1);
    // Counted just before the conversion, so the checks can demand exactly one more box for a
    // dropped point and none for a converted one.
    const std::size_t asked = drv::prompts().size();
    c.conversion();
    if (std::isnan(c.want)) {
      ASSERT_EQ(vp.nombre_de_points(1), 1) << "the point without a value is left out";
      ASSERT_EQ(drv::prompts().size(), asked + 1);
      EXPECT_NE(drv::prompts().back().message.find("1 of the 2 points of p1.xy have no value in "), std::string::npos)
          << drv::prompts().back().message;
    } else {
      ASSERT_EQ(vp.nombre_de_points(1), 2);
      EXPECT_EQ(drv::prompts().size(), asked) << "nothing to say";
      expect_close(vp.X(1, 1), c.want, 4.0e-6, c.what);
    }
  }
  // A pattern with no point of a value in the new space is not converted.
  pattern(1, 2, -1.0f, 0.0f);
  drv::answer_button("Vantor message:", 1);
  passage_2theta_d();
  EXPECT_EQ(drv::prompts().back().message,
            "! No point of p1.xy has a value in d (2theta at or below 0 or above 180 degrees): nothing converted !");
  // When no point would be left the pattern is kept whole: both points and their old abscissae are
  // still there.
  EXPECT_EQ(vp.nombre_de_points(1), 2);
  EXPECT_FLOAT_EQ(vp.X(1, 1), -1.0f);
  // Energy to d leaves the points at or below 0.
  pattern(1, 3, -5.0f, 20.0f, LAMBDA, 50.0f);
  // The middle point would be 7.5; it is set to 0 to cover that limit next to the negative one.
  // The third converts as p1 / E = 50 / 20 = 2.5. This conversion keeps all three points, where
  // the Bragg conversions above drop those without a value.
  vp.X(2, 1) = 0.0f;
  vp.coef_p1 = true;
  const std::size_t asked = drv::prompts().size();
  passage_energy_d_d_energy();
  EXPECT_FLOAT_EQ(vp.X(1, 1), -5.0f);
  EXPECT_FLOAT_EQ(vp.X(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(vp.X(3, 1), 2.5f);
  // No question was asked: every value was at hand.
  EXPECT_EQ(drv::prompts().size(), asked);
}

TEST_F(VantorXSpace, TimeOfFlightCalibrationSolvesForD) {
  start();
  float x = 0.0f, d = 0.0f;
  // With the quadratic term at 0 the calibration is a straight line: (10005 - 5) / 5000 = 2.
  vp.GLB1 = 5.0f, vp.GLB8 = 5000.0f, vp.GLB9 = 0.0f;
  calcul_tof(10005.0f, x, d);
  EXPECT_FLOAT_EQ(d, 2.0f) << "(t - GLB1) / GLB8";
  // A time shorter than the zero GLB1 would give a negative d; both results are then 0.
  calcul_tof(0.05f, x, d);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(x, 0.0f);
  // The quadratic term is tried with both signs, because the right root has to be chosen in each
  // case. With -3, a time of 30000 gives d of about 5.013: 6000 * 5.013 - 3 * 25.13 - 2 comes back
  // to 30000.
  for (const float difa : {2.5f, -3.0f, 40.0f}) {
    vp.GLB1 = -2.0f, vp.GLB8 = 6000.0f, vp.GLB9 = difa;
    for (const float t : {1000.0f, 12000.0f, 30000.0f}) {
      calcul_tof(t, x, d);
      const double back = vp.GLB1 + static_cast<double>(vp.GLB8) * d + static_cast<double>(vp.GLB9) * d * d;
      EXPECT_NEAR(back, t, 2.0e-6 * t) << "DIFA " << difa << " t " << t;
      EXPECT_GT(d, 0.0f);
      // The second result is the linear part of the time alone, without the zero and the quadratic
      // term.
      EXPECT_FLOAT_EQ(x, vp.GLB8 * d);
    }
  }
}

TEST_F(VantorXSpace, RegionsWindowAndUnplottedPatterns) {
  start();
  pattern(1, 50, 10.0f, 100.0f);
  pattern(2, 20, 5.0f, 60.0f);
  vp.trace_pattern(2) = false;
  const std::vector<float> kept = xs(2);
  region(20.0f, 30.0f);
  // The window starts below 0.1 degree on purpose, where d would grow without bound as the angle
  // goes to 0; the conversion takes 0.1 degree instead.
  window(0.05f, 120.0f);
  passage_2theta_d();
  const double l = LAMBDA;
  // The argument is 2theta in degrees, so dividing by 360 rather than 180 gives theta in radians.
  auto d_of = [l](double tt) { return l / (2.0 * std::sin(tt * PI / 360.0)); };
  // A larger angle means a smaller d, so the bounds must change places for the low one to stay
  // below the high one: 20 to 30 degrees becomes 2.976 to 4.436. The window is turned round in the
  // same way.
  expect_close(vp.ALOW(1), d_of(30.0), 4e-6, "low bound from the old high one");
  expect_close(vp.AHIGH(1), d_of(20.0), 4e-6, "high bound from the old low one");
  expect_close(vp.zoom_Xmax, d_of(0.1), 4e-6, "the window starts at 0.1 degree");
  expect_close(vp.zoom_Xmin, d_of(120.0), 4e-6);
  EXPECT_EQ(vp.Xmini, vp.zoom_Xmin);
  EXPECT_EQ(vp.Xmaxi, vp.zoom_Xmax);
  EXPECT_EQ(xs(2), kept) << "a pattern not plotted keeps its abscissae";
  expect_close(vp.X(1, 1), d_of(10.0));
}

TEST_F(VantorXSpace, EveryChainReturnsWhereItStarted) {
  start();
  struct Kind {
    const char* name;
    bool two_theta, tof, energy;
    float a, b, p1;
  };
  // For each kind the numbers are the first and last abscissa in its own raw space and the
  // coefficient p1, which is 0 where the wavelength is used instead.
  const std::vector<Kind> kinds = {{"2theta", true, false, false, 10.0f, 100.0f, 0.0f},
                                   {"tof", false, true, false, 1000.0f, 20000.0f, 5000.0f},
                                   {"energy", false, false, true, 10.0f, 100.0f, 50.0f}};
  // The code "2theta" stands for the raw space of whatever kind is loaded: the loop also uses it
  // for time-of-flight and energy data. Five codes give 20 ordered pairs for each kind.
  const char* codes[] = {"2theta", "q", "d", "stl", "1sd"};
  for (const Kind& k : kinds) {
    for (int s1 = 0; s1 < 5; ++s1) {
      for (int s2 = 0; s2 < 5; ++s2) {
        if (s1 == s2) continue;
        vp.data_2theta = k.two_theta, vp.data_tof = k.tof, vp.data_energy = k.energy;
        vp.coef_p1 = k.p1 > 0.0f;
        // region() adds to the list, so without this the regions of earlier rounds would pile up
        // and ALOW(1) would belong to an old one.
        vp.nombre_de_regions_exclues = 0;
        pattern(1, 40, k.a, k.b, LAMBDA, k.p1);
        // The second pattern has its own range, wavelength and p1, so a conversion that used the
        // values of pattern 1 for both would not come back to where it started.
        pattern(2, 25, k.a * 1.1f, k.b * 0.9f, 1.2f, k.p1 * 1.5f);
        region(k.a * 1.2f, k.a * 1.4f);
        window(k.a, k.b);
        bool done = false;
        // The data are built in the raw space, so they are first brought to the starting space of
        // the pair. The reference columns and bounds are taken after that step.
        if (s1 != 0) {
          transf_x_space("2theta", codes[s1], &done);
          ASSERT_TRUE(done) << k.name << " to " << codes[s1];
        }
        const std::vector<float> x1 = xs(1), x2 = xs(2);
        const float low = vp.ALOW(1), high = vp.AHIGH(1);
        transf_x_space(codes[s1], codes[s2], &done);
        ASSERT_TRUE(done) << k.name << ": " << codes[s1] << " to " << codes[s2];
        transf_x_space(codes[s2], codes[s1], &done);
        ASSERT_TRUE(done) << k.name << ": " << codes[s2] << " to " << codes[s1];
        const std::string what = std::string(k.name) + ": " + codes[s1] + " -> " + codes[s2] + " -> " + codes[s1];
        // The tolerance is wider than for a single conversion, since the roundings of two
        // conversions in single precision add up.
        for (std::size_t i = 0; i < x1.size(); ++i) expect_close(vp.X(static_cast<int>(i) + 1, 1), x1[i], 1.5e-5, what);
        for (std::size_t i = 0; i < x2.size(); ++i) expect_close(vp.X(static_cast<int>(i) + 1, 2), x2[i], 1.5e-5, what);
        expect_close(vp.ALOW(1), low, 1.5e-5, what + " low bound");
        expect_close(vp.AHIGH(1), high, 1.5e-5, what + " high bound");
      }
    }
  }
  EXPECT_TRUE(drv::prompts().empty()) << "every value was given";
  // 1/d to sin(theta)/lambda halves, and back doubles, with their legends.
  pattern(1, 3, 0.2f, 1.0f);
  transf_x_space("1sd", "stl");
  EXPECT_FLOAT_EQ(vp.X(3, 1), 0.5f);
  EXPECT_EQ(vp.legend_X.text, "sinTheta / lambda (\xC5-1)");
  transf_x_space("stl", "1sd");
  EXPECT_FLOAT_EQ(vp.X(3, 1), 1.0f);
  EXPECT_EQ(vp.legend_X.text, "s=1/d (\xC5-1)");
  // Equal or unknown codes convert nothing.
  bool done = true;
  // done is true before the call, so the false below must have been written by it.
  transf_x_space("q", "q", &done);
  EXPECT_FALSE(done);
  transf_x_space("q", "omega", &done);
  EXPECT_FALSE(done);
  EXPECT_FLOAT_EQ(vp.X(3, 1), 1.0f);
}

TEST_F(VantorXSpace, ACommandConvertsAllOrNothingAndKeepsTheIndexTrue) {
  start();
  pattern(1, 30, 10.0f, 80.0f, 1.54f);
  // Pattern 1 has its wavelength and pattern 2 has none, so the question comes when one pattern
  // could already be converted.
  pattern(2, 30, 12.0f, 70.0f, 0.0f);
  region(20.0f, 25.0f);
  window(10.0f, 80.0f);
  vp.legend_X.text = vp.legend_2theta;
  const std::vector<float> a = xs(1), b = xs(2);
  // Skips what was logged up to here, so the next call returns the lines of the command alone.
  logged();
  drv::answer(WAVELENGTH, [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "  2- p2.xy");
    drv::type_into(p.dialog, 2, "1.5406");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  EXPECT_TRUE(command(503));
  // The command writes its title before the question is asked, so a refused conversion still
  // leaves these two lines.
  EXPECT_EQ(logged(), (std::vector<std::string>{" ", " > Plot in Q space"}));
  // Pattern 1 lacked nothing and still stays as it was: the values are gathered for all the
  // patterns before the first one is converted. Region, window, legend and index stay with it, and
  // the typed wavelength is dropped on Cancel.
  EXPECT_EQ(xs(1), a);
  EXPECT_EQ(xs(2), b);
  EXPECT_FLOAT_EQ(vp.ALOW(1), 20.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 80.0f);
  EXPECT_EQ(vp.legend_X.text, vp.legend_2theta);
  EXPECT_EQ(vp.X_space, 1);
  EXPECT_EQ(vp.longueur_d_onde(2), 0.0f);

  answer_field(WAVELENGTH, "1.5406");
  EXPECT_TRUE(command(503));
  EXPECT_EQ(vp.X_space, 2);
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(2), 1.5406f);
  // Each pattern goes by its own wavelength: 4 pi * sin(5 deg) / 1.54 = 0.7112 for the first, and
  // 1.5406 with an angle of 6 degrees for the second.
  expect_close(vp.X(1, 1), 4.0 * PI * std::sin(5.0 * PI / 180.0) / 1.54);
  expect_close(vp.X(1, 2), 4.0 * PI * std::sin(6.0 * PI / 180.0) / 1.5406);
  EXPECT_EQ(vp.legend_X.text, vp.legend_q);
  // Q to d needs no wavelength: the index follows all the same.
  vp.wl = vp.coef_p1 = false;
  EXPECT_TRUE(command(504));
  EXPECT_EQ(vp.X_space, 3);
  // The expected value is worked out from the raw angle, so it checks both steps at once: 1.54 /
  // (2 * 0.08716) = 8.835, which is also 2 pi / 0.7112.
  expect_close(vp.X(1, 1), 1.54 / (2.0 * std::sin(5.0 * PI / 180.0)));
  // Refused after a success: the index stays.
  vp.longueur_d_onde(2) = 0.0f;
  // The way from d back to 2theta needs the wavelength again, and pattern 2 has just lost it. The
  // refusal must leave data and index in d, as they were after the last success.
  drv::answer_button(WAVELENGTH, rw::IDCANCEL);
  EXPECT_TRUE(command(502));
  EXPECT_EQ(vp.X_space, 3);
  expect_close(vp.X(1, 1), 1.54 / (2.0 * std::sin(5.0 * PI / 180.0)));
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorXSpace, WavelengthAndCoefficientDialogs) {
  start();
  pattern(1, 5, 10.0f, 20.0f, 1.2f);
  struct Case {
    const char* typed;
    int button;
    bool wl;
    float stored;
  };
  // The rows build on each other, because a refused entry keeps the value stored before: 1.2
  // stands until 1.5406 is accepted, and 1.5406 stands through the Cancel, the empty text and the
  // unreadable one.
  for (const Case& c : {Case{"0", rw::IDOK, false, 1.2f}, Case{"-1.5", rw::IDOK, false, 1.2f},
                        Case{"1.5406", rw::IDOK, true, 1.5406f}, Case{"2.0", rw::IDCANCEL, false, 1.5406f},
                        Case{"", rw::IDOK, false, 1.5406f}, Case{"abc", rw::IDOK, false, 1.5406f}}) {
    // Starts from the opposite of what is expected, so the dialog has to write the flag in both
    // outcomes.
    vp.wl = !c.wl;
    answer_field(WAVELENGTH, c.typed, c.button);
    select_longueurdonde(1);
    EXPECT_EQ(vp.wl, c.wl) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(vp.click_on_ok, c.wl) << c.typed;
    EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), c.stored) << c.typed;
  }
  // Another pattern's wavelength during a wavelength change.
  pattern(2, 5, 10.0f, 20.0f, 1.2f);
  vp.num_file_on_screen = 1;
  vp.change_wl = true;
  drv::answer(" Enter new wavelength (\u00c5):", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "  2- p2.xy");
    EXPECT_EQ(drv::field_text(p.dialog, 2), transf_variable_text_formate(1.2f));
    return drv::Prompt_Reply{rw::IDOK};
  });
  // While a wavelength is being changed the dialog has another title and shows the present value.
  // Confirming it unaltered counts as an answer, so wl turns true after the last row above left it
  // false.
  select_longueurdonde(2);
  EXPECT_TRUE(vp.wl);
  vp.change_wl = false;

  // A coefficient at or below eps is kept but not confirmed, and the
  // conversion stops before anything changes.
  vp.data_2theta = false, vp.data_tof = true;
  vp.nombre_de_regions_exclues = 0;
  pattern(1, 5, 1000.0f, 2000.0f, 0.0f, 0.0f);
  // pattern() does not lower the count, and pattern 2 of the step before would otherwise take part
  // in the conversion.
  vp.Npat = 1;
  const std::vector<float> before = xs(1);
  answer_field("Enter p1 coefficient: t.o.f. = p1 . d(\u00c5):", "0.0000005");
  bool done = true;
  transf_x_space("tof", "d", &done);
  EXPECT_FALSE(done);
  EXPECT_FLOAT_EQ(vp.p1(1), 5.0e-7f);
  EXPECT_FALSE(vp.coef_p1);
  EXPECT_EQ(xs(1), before);
  answer_field("Enter p1 coefficient: t.o.f. = p1 . d(\u00c5):", "5000");
  // The second try asks again, since the tiny coefficient was not confirmed. With 5000 the first
  // point becomes 1000 / 5000 = 0.2.
  transf_x_space("tof", "d", &done);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(vp.X(1, 1), 0.2f);
  EXPECT_EQ(vp.legend_X.text, vp.legend_d);
  // Energy data: a later pattern without a coefficient is asked too.
  vp.data_tof = false, vp.data_energy = true;
  pattern(1, 3, 10.0f, 30.0f, 0.0f, 40.0f);
  pattern(2, 3, 10.0f, 30.0f, 0.0f, 0.0f);
  // The flag already claims that the coefficient is known, but pattern 2 holds 0: each pattern's
  // own value decides. Then d = p1 / E gives 40 / 10 = 4 and 60 / 10 = 6.
  vp.coef_p1 = true;
  answer_field("Enter p1 coefficient: energy (KeV) = p1 / d(\u00c5):", "60");
  transf_x_space("energy", "d", &done);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(vp.X(1, 1), 4.0f);
  EXPECT_FLOAT_EQ(vp.X(1, 2), 6.0f);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorXSpace, OneWavelengthForAllThePlottedPatterns) {
  start();
  pattern(1, 5, 10.0f, 20.0f, 0.0f);
  pattern(2, 5, 10.0f, 20.0f, 0.0f);
  // This pattern already has a wavelength; the common answer must replace it as well.
  pattern(3, 5, 10.0f, 20.0f, 0.9f);
  // The first row is the choice when the dialog opens, so OK without a click means one wavelength
  // for all.
  drv::answer("Select wavelength", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "same wavelength");
    EXPECT_EQ(drv::field_text(p.dialog, 2), "one file, one wavelength");
    return drv::Prompt_Reply{rw::IDOK};
  });
  answer_field(WAVELENGTH, "0.7093");
  EXPECT_TRUE(command(501));
  EXPECT_TRUE(vp.same_for_all);
  for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(vp.longueur_d_onde(j), 0.7093f) << j;
  int asked = 0;
  for (const drv::Prompt_Info& p : drv::prompts()) asked += p.title == WAVELENGTH ? 1 : 0;
  EXPECT_EQ(asked, 1) << "only the first plotted pattern is asked";
  // One file, one wavelength: each is asked; a cancel goes on to the next.
  drv::answer("Select wavelength", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 2);
    return drv::Prompt_Reply{rw::IDOK};
  });
  // Three answers wait under one title, one for each plotted pattern. The second is cancelled, so
  // pattern 2 keeps the 0.7093 of the common answer while pattern 3 is still asked.
  answer_field(WAVELENGTH, "1.1");
  answer_field(WAVELENGTH, "1.2", rw::IDCANCEL);
  answer_field(WAVELENGTH, "1.3");
  EXPECT_TRUE(command(501));
  EXPECT_FALSE(vp.same_for_all);
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.1f);
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(2), 0.7093f);
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(3), 1.3f);
  // Cancelled question: nothing asked.
  const std::size_t shown = drv::prompts().size();
  drv::answer_button("Select wavelength", rw::IDCANCEL);
  EXPECT_TRUE(command(501));
  // One more prompt in all: the choice itself, with no wavelength dialog after it.
  EXPECT_EQ(drv::prompts().size(), shown + 1);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorXSpace, TransformationDialogConvertsWithoutTheIndex) {
  start();
  pattern(1, 4, 1.0f, 4.0f);
  // The index decides which initial row the dialog starts with, here Q. The default final row is
  // then the next one, d, which the second half of the test relies on.
  vp.X_space = 2;
  vp.Lecture_ok = true;
  // Equal rows: nothing converts and nothing is drawn.
  drv::answer("X space transformation", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 9);  // final: Q, like the initial row
    return drv::Prompt_Reply{rw::IDOK};
  });
  const int core = rw::kit_window(menu_module().fenetre_principale);
  // The number of drawn items serves as the sign of a redraw: it must be the same after a
  // transformation that does nothing.
  const std::size_t drawn = drv::drawn_items(core).size();
  const std::vector<float> before = xs(1);
  change_x_space_from_x1_to_x2();
  EXPECT_EQ(xs(1), before);
  EXPECT_EQ(drv::drawn_items(core).size(), drawn) << "no redraw";
  // Q to d by default (the row after Q): d = 2 pi / Q, the index kept.
  drv::answer_button("X space transformation", rw::IDOK);
  change_x_space_from_x1_to_x2();
  expect_close(vp.X(1, 1), 2.0 * PI);
  expect_close(vp.X(4, 1), PI / 2.0);
  // The menu commands move the index along with the data. This dialog converts the data but leaves
  // the index at 2, although the abscissae are now in d.
  EXPECT_EQ(vp.X_space, 2);
  EXPECT_NE(drv::drawn_items(core).size(), 0u);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorXSpace, GsasTimeOfFlightDoesNotMixWithConstantWavelength) {
  start();
  pattern(1, 5, 10.0f, 20.0f);
  vp.data_tof = false;
  // The dialog is reached after the reader has counted its new pattern, so a count of 2 means that
  // one pattern of constant wavelength is already there.
  vp.Npat = 2;  // the reader's new pattern
  drv::answer("      Type of GSAS data       ", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 2);
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer_button("Vantor message: ", 1);
  logged();
  // Set to true so that the refusal has to clear it; data_tof must stay false at the same time.
  vp.Lecture_ok = true;
  dialog_box_2theta_tof();
  EXPECT_EQ(drv::prompts().back().message, "! Time of flight data cannot be mixed with constant wavelength data !");
  EXPECT_EQ(logged(), (std::vector<std::string>{"  => ! Time of flight data cannot be mixed with constant wavelength data !",
                                                " "}));
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_FALSE(vp.data_tof);
  // The first pattern may be of either kind; the box shows the last choice.
  vp.Npat = 1;
  vp.Lecture_ok = true;
  // No row is clicked this time: the box opens with time of flight still chosen from the refused
  // attempt, and with no earlier pattern the choice is accepted.
  drv::answer_button("      Type of GSAS data       ", rw::IDOK);
  dialog_box_2theta_tof();
  EXPECT_TRUE(vp.data_tof);
  EXPECT_TRUE(vp.Lecture_ok);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorXSpace, AFileOpenedInDIsShownInD) {
  start();
  write_file(dir->file("first.xy"), gaussian_pattern(false, 40));
  write_file(dir->file("second.xy"), gaussian_pattern(false, 30));
  vp.current_file_name = dir->file("first.xy");
  vp.Num_file_format = 1;
  vp.run_Vantor_by_command_line = true;
  lecture_fichier();
  vp.run_Vantor_by_command_line = false;
  ASSERT_TRUE(vp.Lecture_ok);
  // A wavelength set by hand needs the flag below as well. Left as assumed, the conversion would
  // report the wavelength of the settings for this file too.
  vp.longueur_d_onde(1) = LAMBDA;
  vp.data_file(1).wavelength_assumed = false;  // given, as the wavelength dialog gives it
  EXPECT_TRUE(command(504));
  ASSERT_EQ(vp.X_space, 3);
  const double d10 = LAMBDA / (2.0 * std::sin(5.0 * PI / 180.0));
  expect_close(vp.X(1, 1), d10);
  // The new file: read in 2theta, then both in d; the wavelength of the
  // settings it takes, its file giving none, is said.
  answer_choice(DATA_FORMATS, 3);
  drv::answer_file("Select a data file:", dir->file("second.xy"));
  drv::answer_button("Vantor message:", 1);
  // Opening a file while d is shown has to bring old and new data into one space: the new
  // abscissae are read as angles and must not be drawn next to spacings.
  EXPECT_TRUE(command(101));
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.X_space, 3);
  expect_close(vp.X(1, 1), d10, 1e-5);
  // Both files start at 10 degrees and the wavelength of the settings equals LAMBDA, so both
  // patterns must begin at the same d, about 8.838.
  expect_close(vp.X(1, 2), d10, 1e-5);
  EXPECT_EQ(vp.legend_X.text, vp.legend_d);
  EXPECT_EQ(last_box_message(), "! No wavelength in the file of second.xy (1.54060 \u00c5): the conversion takes the "
                                "wavelength of the settings (WAVE in a command file, or the wavelength dialog, sets "
                                "another) !");
}

TEST_F(VantorXSpace, BatchKeywordsConvertAndSetTheSpaceReached) {
  start();
  write_file(dir->file("a.xy"), gaussian_pattern(false, 20));
  // The two keywords form a chain, so the second one has to start from the d reached by the first.
  // The first point ends at 4 pi * sin(5 deg) / 1.5406 = 0.7109.
  write_file(dir->file("job.cmd"), "FILE a.xy 1\nWAVE 1.5406\nTRANSF_2THETA_D\nTRANSF_D_TO_Q\n");
  drv::answer_button("Vantor message", 1, true);
  ASSERT_TRUE(run_command_file(dir->file("job.cmd")));
  ASSERT_EQ(vp.Npat, 1);
  expect_close(vp.X(1, 1), 4.0 * PI * std::sin(5.0 * PI / 180.0) / 1.5406, 1e-5);
  EXPECT_EQ(vp.X_space, 2) << "the data are in Q: a later line converts from Q only";
  // Without a current file a keyword converts nothing, and says so at its
  // line.
  vp.current_file_name.clear();
  const std::vector<float> before = xs(1);
  write_file(dir->file("job2.cmd"), "TRANSF_Q_TO_D\n");
  drv::answer_button("Vantor message:", 1);
  // A keyword that cannot be carried out ends the command file with a failure, and the message
  // names both the keyword and its line.
  EXPECT_FALSE(run_command_file(dir->file("job2.cmd")));
  EXPECT_NE(last_box_message().find("TRANSF_Q_TO_D: no pattern is loaded to convert"), std::string::npos)
      << last_box_message();
  EXPECT_NE(last_box_message().find("stops at line 1 !"), std::string::npos) << last_box_message();
  EXPECT_EQ(xs(1), before);
}

TEST_F(VantorXSpace, SingleCrystalProfilesShareTheFirstWavelength) {
  start();
  for (int j = 1; j <= 3; ++j) pattern(j, 4, 0.1f, 0.4f, 0.05f);
  // With both flags set the patterns are parts of one single-crystal profile, so one question must
  // do for all three, and the profile's name takes the place of the pattern's in the dialog.
  vp.prof_fit_type.Pradex = vp.PX_Xtal = true;
  vp.PRF_reduit = "xtal.prf";
  vp.sup = 0;
  drv::answer(WAVELENGTH, [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "xtal.prf") << "the profile's name";
    drv::type_into(p.dialog, 2, "0.8");
    return drv::Prompt_Reply{rw::IDOK};
  });
  bool done = false;
  transf_x_space("stl", "2theta", &done);
  ASSERT_TRUE(done);
  EXPECT_EQ(prompts_titled(WAVELENGTH), 1) << "pattern 1 alone is asked";
  for (int j = 1; j <= 3; ++j) {
    EXPECT_FLOAT_EQ(vp.longueur_d_onde(j), 0.8f) << j;
    // From sin(theta)/lambda the angle is 2 asin(x * lambda): 0.4 * 0.8 = 0.32 gives 37.33
    // degrees. The 0.05 held before would give a quite different angle.
    expect_close(vp.X(4, j), 2.0 * std::asin(0.4 * 0.8) * 180.0 / PI, 4e-6);
  }
  // Refused: nothing converts.
  for (int j = 1; j <= 3; ++j) pattern(j, 4, 0.1f, 0.4f, 0.05f);
  drv::answer_button(WAVELENGTH, rw::IDCANCEL);
  // done is still true from the conversion above, so the false expected next shows that a refusal
  // writes it.
  transf_x_space("stl", "2theta", &done);
  EXPECT_FALSE(done);
  EXPECT_FLOAT_EQ(vp.X(4, 1), 0.4f);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorXSpace, PowderCifTimeOfFlightGoesToQThroughItsDSpacings) {
  start();
  // A time-of-flight CIF profile with the d-spacing of each point.
  std::string cif = "data_t\n_pd_block_id t\nloop_\n_pd_meas_time_of_flight\n_pd_proc_d_spacing\n"
                    "_pd_meas_intensity_total\n_pd_calc_intensity_total\n";
  // The rows read 1000.5 1.25, 2000.5 2.25 and 3000.5 3.25. The spacings are not proportional to
  // the times, so a result shows whether it came from the column or from a coefficient.
  for (int i = 1; i <= 3; ++i)
    cif += std::to_string(1000 * i) + ".5 " + std::to_string(i) + ".25 100 90\n";
  write_file(dir->file("t.cif"), cif);
  vp.current_file_name = dir->file("t.cif");
  vp.Num_file_format = 105;
  vp.run_Vantor_by_command_line = true;
  lecture_rietveld_file();
  ASSERT_TRUE(vp.Lecture_ok);
  ASSERT_TRUE(vp.data_tof && vp.prof_fit_type.CIF);
  transf_x_space("tof", "q");
  EXPECT_FLOAT_EQ(vp.X(3, 1), static_cast<float>(2.0 * PI / 3.25)) << "the stored d-spacings";
  // In Q the profile holds one pattern more than the three that were read, and the way back takes
  // it off again. Loops up to Npat meet a different count in the two spaces.
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, static_cast<float>(2.0 * PI / 3.25)) << "the window follows";
  transf_x_space("q", "tof");
  // Compared exactly: the times that were read are put back, not worked out again from Q.
  EXPECT_EQ(vp.X(3, 1), 3000.5f) << "the times of flight read";
  EXPECT_EQ(vp.Npat, 3);
  // Straight to d: the coefficient p1, as for other data.
  vp.coef_p1 = true;
  for (int j = 1; j <= 3; ++j) vp.p1(j) = 1000.0f;
  // Directly to d the spacing column is not used: 3000.5 / 1000 = 3.0005 and not the 3.25 of the
  // file.
  transf_x_space("tof", "d");
  EXPECT_FLOAT_EQ(vp.X(3, 1), 3.0005f);
  // A profile without a d-spacing column goes by the coefficients too.
  write_file(dir->file("n.cif"), "_pd_block_id n\nloop_\n_pd_meas_time_of_flight\n_pd_meas_intensity_total\n"
                                 "_pd_calc_intensity_total\n1000 1 1\n2000 2 2\n3000 3 3\n");
  vp.current_file_name = dir->file("n.cif");
  // Both counts go back to 0, so the next profile is loaded as the first and not added to the one
  // before.
  vp.Npat = vp.nb_pattern_to_plot = 0;
  lecture_rietveld_file();
  ASSERT_TRUE(vp.Lecture_ok);
  transf_x_space("tof", "q");
  // The coefficient of 1000 set above is still in force, so the last point has d = 3000 / 1000 = 3
  // and Q = 2 pi / 3. No further pattern is added on this path.
  EXPECT_FLOAT_EQ(vp.X(3, 1), static_cast<float>(2.0 * PI / 3.0));
  EXPECT_EQ(vp.Npat, 3);
}

TEST_F(VantorXSpace, TheRawSpaceOfDataOfNoKnownKindIsAsked) {
  start();
  pattern(1, 3, 10.0f, 30.0f);
  vp.data_2theta = vp.data_tof = vp.data_energy = false;
  vp.X_space = 1;
  answer_choice("Select the X data space:", 2);
  // The command for the raw space must first know which one is meant. The answer sets the kind and
  // the legend but leaves the abscissae alone, since the data are already in it.
  EXPECT_TRUE(command(502));
  EXPECT_TRUE(vp.data_tof);
  EXPECT_FALSE(vp.data_2theta || vp.data_energy);
  EXPECT_EQ(vp.legend_X.text, vp.legend_tof);
  EXPECT_FLOAT_EQ(vp.X(1, 1), 10.0f) << "nothing converted";
  // Q, d, sin(theta)/lambda or 1/d of data of no kind: 2theta is taken.
  vp.data_tof = false;
  // With the kind cleared again no question is asked for d: the data are taken as 2theta and
  // converted with the wavelength of the pattern.
  EXPECT_TRUE(command(504));
  EXPECT_TRUE(vp.data_2theta);
  EXPECT_EQ(vp.X_space, 3);
  EXPECT_TRUE(drv::failures().empty());
}
