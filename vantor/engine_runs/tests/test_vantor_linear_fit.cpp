// The linear fit of a microstructure plot: the least-squares line against
// lines of known slope and intercept (exact and with noise), the command on a
// size-strain plot read from its file with the point choices answered, the
// result window's texts and the fitted line drawn as the one supplementary
// curve.
#include <cmath>
#include <random>
#include <sstream>

#include "fit_test_support.h"
#include "microstructure_linear_fit.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

class VantorLinearFit : public Started_Test {
 protected:
  void start() {
    start_in("linfit", "[OPTIONS]\nwrite_log_file = Y\n");
    open_main_window();
  }
  // A size-strain plot file of the points (x, y) opened by its command.
  void open_ass(const std::vector<float>& x, const std::vector<float>& y) {
    std::ostringstream out;
    out.precision(9);
    for (std::size_t i = 0; i < x.size(); ++i) out << x[i] << " " << y[i] << " 1 " << i << " 0\n";
    write_file(dir->file("plot.ass"), out.str());
    drv::answer_file("Select a ASS file:", dir->file("plot.ass"));
    ASSERT_TRUE(run_command(107));
    ASSERT_TRUE(vp.ASS_plot);
    ASSERT_EQ(vp.Npat, 1);
    ASSERT_EQ(vp.nombre_de_points(1), static_cast<int>(x.size()));
  }
  std::vector<std::string> window() const { return window_lines(vp.linear_fit_window); }
  // The red lines drawn into the main window so far.
  static int red_lines() {
    int n = 0;
    for (const drv::Drawn_Item& d : drv::drawn_items(rw::kit_window(menu_module().fenetre_principale)))
      n += d.shape == 1 && d.colour == 255 ? 1 : 0;
    return n;
  }
};

// Every point chosen.
void choose_all(int n) {
  vp.fit_point.allocate(n, true);
}

}  // namespace

TEST(VantorLineFit, KnownLinesComeBack) {
  struct Case {
    std::vector<float> x, y;
    float slope, intercept;
    int used;
  };
  const std::vector<Case> cases = {
      {{0.5f, 1.0f, 2.0f, 4.0f}, {3.5f, 5.0f, 8.0f, 14.0f}, 3.0f, 2.0f, 4},  // exact points on y = 3x + 2
      {{1.0f, 3.0f}, {1.0f, 5.0f}, 2.0f, -1.0f, 2},                          // two points: the exact line
      {{2.0f}, {7.0f}, 0.0f, 0.0f, 1},                                        // one point: no fit
      {{2.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 3.0f}, 0.0f, 0.0f, 0},                // one abscissa: no slope
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.x.size());
    choose_all(n);
    const std::vector<float> sig(c.x.size(), 0.0f);
    float a = -9, b = -9, sa = -9, sb = -9, chi2 = -9;
    EXPECT_EQ(line_fit(c.x, c.y, sig, n, 0, a, b, sa, sb, chi2), c.used) << n;
    EXPECT_NEAR(b, c.slope, 1e-5f) << n;
    EXPECT_NEAR(a, c.intercept, 1e-5f) << n;
    EXPECT_NEAR(sa, 0.0f, 1e-5f) << n;
    EXPECT_NEAR(sb, 0.0f, 1e-5f) << n;
    EXPECT_NEAR(chi2, 0.0f, 1e-5f) << n;
  }
}

TEST(VantorLineFit, NoisyLineWithinItsSigmasAndPointsLeftOut) {
  // y = 2.5 x + 4 at 40 points with Gaussian noise of 0.05 and two wild
  // points that the choice leaves out.
  std::mt19937 gen(20261228u);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> x, y;
  for (int i = 0; i < 42; ++i) {
    x.push_back(0.1f + 0.05f * static_cast<float>(i));
    y.push_back(2.5f * x.back() + 4.0f + noise(gen));
  }
  y[10] += 50.0f;
  y[30] -= 80.0f;
  choose_all(42);
  vp.fit_point(11) = false;
  vp.fit_point(31) = false;
  const std::vector<float> sig(42, 0.0f);
  float a = 0, b = 0, sa = 0, sb = 0, chi2 = 0;
  ASSERT_EQ(line_fit(x, y, sig, 42, 0, a, b, sa, sb, chi2), 40);
  EXPECT_NEAR(b, 2.5f, 3.0f * sb);
  EXPECT_NEAR(a, 4.0f, 3.0f * sa);
  // The deviations are those of the noise: sb = 0.05 / sqrt(sum of t^2).
  double mean = 0, st2 = 0;
  int m = 0;
  for (int i = 0; i < 42; ++i)
    if (i != 10 && i != 30) mean += x[i], ++m;
  mean /= m;
  for (int i = 0; i < 42; ++i)
    if (i != 10 && i != 30) st2 += (x[i] - mean) * (x[i] - mean);
  EXPECT_NEAR(sb, 0.05 / std::sqrt(st2), 0.3 * 0.05 / std::sqrt(st2));
  // The normal equations: the residuals of the chosen points sum to 0 and
  // are orthogonal to x.
  double r = 0, rx = 0;
  for (int i = 0; i < 42; ++i)
    if (i != 10 && i != 30) {
      const double d = y[i] - a - b * x[i];
      r += d, rx += d * x[i];
    }
  EXPECT_NEAR(r, 0.0, 1e-3);
  EXPECT_NEAR(rx, 0.0, 1e-3);
  EXPECT_NEAR(chi2 / (m - 2), 0.05f * 0.05f, 0.4f * 0.05f * 0.05f);
  // Weighted, a wild point with a huge sigma counts for almost nothing.
  choose_all(42);
  std::vector<float> s(42, 0.05f);
  s[10] = s[30] = 1.0e4f;
  float wa = 0, wb = 0, wsa = 0, wsb = 0, wchi2 = 0;
  ASSERT_EQ(line_fit(x, y, s, 42, 1, wa, wb, wsa, wsb, wchi2), 42);
  EXPECT_NEAR(wb, b, 1e-3f);
  EXPECT_NEAR(wa, a, 1e-3f);
  EXPECT_NEAR(wsb, 0.05 / std::sqrt(st2), 0.05 * 0.05 / std::sqrt(st2));
}

TEST_F(VantorLinearFit, AllPointsOnASizeStrainPlot) {
  start();
  // Slope 2.5 and intercept 4: apparent size 1000/2.5, strain 2 sqrt(4).
  open_ass({0.8f, 0.2f, 0.4f, 0.6f}, {6.0f, 4.5f, 5.0f, 5.5f});
  Log_Lines log;
  dessin();
  const int red_before = red_lines();
  drv::answer_button("Fit all points ?", rw::IDYES);
  ASSERT_TRUE(run_command(626));
  EXPECT_GE(red_lines() - red_before, 3) << "the line drawn at once, through the four points in the frame";
  const auto w = window();
  EXPECT_TRUE(has_line(w, " Microstructural data: linear fit"));
  EXPECT_TRUE(has_line(w, "    Data file: " + dir->file("plot.ass")));
  EXPECT_TRUE(has_line(w, "      y = a.x + b"));
  EXPECT_TRUE(has_line(w, "      a =    2.50000"));
  EXPECT_TRUE(has_line(w, "      b =    4.00000"));
  EXPECT_TRUE(has_line(w, "   Chi2 =   0.000000"));
  EXPECT_TRUE(has_line(w, " Apparent size and apparent strains are calculated from the Halder-Wagner approximation:"));
  EXPECT_TRUE(has_line(w, " ===> Apparent size (A) = 1000./a   :   400.00"));
  EXPECT_TRUE(has_line(w, " ===> Apparent strain   = 2.sqrt(b) :     4.00 E-04"));
  // The line from x = 0, ordered by x, through every point.
  EXPECT_EQ(vp.sup, 1);
  ASSERT_EQ(vp.nombre_de_points(2), 5);
  const float xs[5] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_FLOAT_EQ(vp.X(i, 2), xs[i - 1]) << i;
    EXPECT_NEAR(vp.Y(i, 2), 2.5f * xs[i - 1] + 4.0f, 1e-5f) << i;
  }
  EXPECT_EQ(vp.data_file(2).name, "linear fit");
  EXPECT_TRUE(vp.trace_pattern(2));
  EXPECT_EQ(vp.pattern(2).color, 255);
  EXPECT_EQ(vp.pattern(2).style, 1);
  EXPECT_FLOAT_EQ(vp.pattern(2).size, 0.0f);
  EXPECT_EQ(vp.pattern(2).marker, vp.set_pattern(4).marker);
  EXPECT_EQ(vp.pattern(2).pen_width, vp.pattern(1).pen_width);
  EXPECT_TRUE(vp.plot_linear_fit);
  EXPECT_EQ(vp.last_file, 2);
  EXPECT_EQ(vp.pattern(1).color, vp.MIC_pattern(1).color);
  EXPECT_EQ(vp.pattern(1).marker, vp.MIC_pattern(1).marker);
  EXPECT_TRUE(has_line(log.since(), "> Linear fit of microstructural data"));

  // A second fit, two points left out, replaces the line: the points left
  // out still get a point on it.
  drv::answer_button("Fit all points ?", rw::IDNO);
  drv::answer("Select points for the linear fit", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 1);
    drv::click_check(p.dialog, 3);
    return drv::Prompt_Reply{rw::IDOK};
  });
  vp.Y(1, 1) = 100.0f;  // a wild point, left out
  ASSERT_TRUE(run_command(626));
  EXPECT_FALSE(vp.fit_point(1));
  EXPECT_FALSE(vp.fit_point(3));
  EXPECT_TRUE(vp.fit_point(2));
  EXPECT_EQ(vp.sup, 1);
  EXPECT_EQ(vp.Npat, 1);
  ASSERT_EQ(vp.nombre_de_points(2), 5);
  EXPECT_NEAR(vp.Y(5, 2), 2.5f * 0.8f + 4.0f, 1e-5f) << "the point left out lies on the line";
  EXPECT_EQ(count_of(window(), " ===> Apparent size (A) = 1000./a   :   400.00"), 2) << "each fit appends";
}

TEST_F(VantorLinearFit, SizeAndStrainNotCalculatedAndTooFewPoints) {
  start();
  // A falling line through the origin: no size, no strain.
  open_ass({0.2f, 0.4f, 0.6f}, {-0.2f, -0.4f, -0.6f});
  drv::answer_button("Fit all points ?", rw::IDYES);
  ASSERT_TRUE(run_command(626));
  EXPECT_TRUE(has_line(window(), " ===> Apparent size is not calculated: no size broadening"));
  EXPECT_TRUE(has_line(window(), " ===> Apparent strain   = 2.sqrt(b) : not calculated !"));
  EXPECT_EQ(vp.sup, 1);

  // One chosen point: no fit, said in one line, the plot left as it is.
  vp.sup = 0;
  vp.plot_linear_fit = false;
  drv::answer_button("Fit all points ?", rw::IDNO);
  drv::answer("Select points for the linear fit", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 1);
    drv::click_check(p.dialog, 2);
    return drv::Prompt_Reply{rw::IDOK};
  });
  const std::size_t before = window().size();
  ASSERT_TRUE(run_command(626));
  const auto w = window();
  EXPECT_TRUE(has_line(w, " ! At least two chosen points are needed for a linear fit: no fit made !"));
  EXPECT_EQ(count_of(std::vector<std::string>(w.begin() + static_cast<long>(before), w.end()), "      a = "), 0);
  EXPECT_EQ(vp.sup, 0);
  EXPECT_FALSE(vp.plot_linear_fit);

  // Nothing loaded: nothing asked.
  vp.Npat = 0;
  const std::size_t shown = drv::prompts().size();
  ASSERT_TRUE(run_command(626));
  EXPECT_EQ(drv::prompts().size(), shown);
}
