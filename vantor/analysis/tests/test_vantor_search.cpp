// The automatic peak and background search: its settings dialogs answered
// through the driver, the detection steps on small derivative curves made
// here, whole searches on synthetic patterns (single peaks with and without
// counting noise, a copper K-alpha doublet pattern, d spacing, an engine
// profile's difference curve), the ends (no peak, more than 100 peaks, too
// few points, result files that cannot be written) and the background
// commands with their linear and spline curves and "data - background".
#include <cmath>
#include <random>
#include <sstream>

#include "cw_peak_model.h"
#include "background.h"
#include "command_dispatcher.h"
#include "start_up.h"
#include "menus_and_toolbars.h"
#include "peak_search.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;

namespace {

const std::string RUN = "Vantor message: Automatic peaks search procedure:";
const std::string RESULTS = "Vantor message: Automatic peaks search results:";
const std::string TOO_FEW_TEXT =
    "! Not enough data points to determine correctly background points !\n"
    "   ==> Increase number of data points or change the background threshold";

struct Peak {
  double position, height, fwhm;
};

// A pattern on a regular 2theta grid: Gaussian peaks on the background
// a + b * 2theta + c * 2theta^2, optionally with Poisson counting noise of a
// fixed seed.
struct Synthetic {
  std::vector<float> x, y;
};
Synthetic synthetic(double first, double last, double step, const std::vector<Peak>& peaks, double a, double b,
                    unsigned seed = 0, double c = 0.0) {
  Synthetic s;
  std::mt19937 random(seed);
  const int n = static_cast<int>(std::lround((last - first) / step)) + 1;
  for (int i = 0; i < n; ++i) {
    const double x = first + step * i;
    double y = a + b * x + c * x * x;
    for (const Peak& p : peaks) {
      const double sigma = p.fwhm / (2.0 * std::sqrt(2.0 * std::log(2.0)));
      y += p.height * std::exp(-0.5 * (x - p.position) * (x - p.position) / (sigma * sigma));
    }
    if (seed != 0) y = static_cast<double>(std::poisson_distribution<int>(y)(random));
    s.x.push_back(static_cast<float>(x));
    s.y.push_back(static_cast<float>(y));
  }
  return s;
}

std::vector<std::vector<double>> numbers_of(const std::string& file) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(read_file(file));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> out;
  std::istringstream in(read_file(file));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A file whose writes fail from the given line on (1: the first).
class Failing_File final : public Search_File {
 public:
  explicit Failing_File(int failing_line) : failing_(failing_line) {}
  bool open(const std::string& name) override {
    name_ = name;
    std::ofstream(name_, std::ios::trunc) << "";
    return true;
  }
  bool write_line(const std::string& text) override {
    if (++written_ >= failing_) return false;
    std::ofstream(name_, std::ios::app) << text << '\n';
    return true;
  }
  bool close() override { return true; }

 private:
  int failing_;
  int written_ = 0;
  std::string name_;
};

class VantorSearch : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("search", "[OPTIONS]\n");
    open_main_window();
    cwl_fit = Cwl_Fit_Data{};
    vp.nb_iter = 3;
  }
  void TearDown() override {
    set_search_file_maker({});
    Started_Test::TearDown();
  }
  // The pattern as pattern j, current and alone on the plot, its whole range
  // plotted.
  void load(const Synthetic& s, int j = 1) {
    const int n = static_cast<int>(s.x.size());
    vp.Npat = j;
    vp.nombre_de_points(j) = n;
    for (int i = 1; i <= n; ++i) {
      vp.X(i, j) = s.x[static_cast<std::size_t>(i - 1)];
      vp.Y(i, j) = s.y[static_cast<std::size_t>(i - 1)];
    }
    vp.trace_pattern(j) = true;
    vp.data_file(j) = {1, dir->file("synthetic.xy"), "synthetic.xy", dir->path.string()};
    vp.num_file_on_screen = j;
    vp.nb_pattern_to_plot = 1;
    vp.sup_file = true;
    vp.borne_inf_x = std::min(s.x.front(), s.x.back());
    vp.borne_sup_x = std::max(s.x.front(), s.x.back());
  }
  void peak_mode() {
    vp.peak_search = vp.auto_peak_search = true;
    vp.background_search = vp.auto_background_search = false;
  }
  void background_mode() {
    vp.peak_search = vp.auto_peak_search = false;
    vp.background_search = true;
  }
  std::vector<float> peaks() {
    const int last = vp.Npat;
    std::vector<float> out;
    for (int i = 1; i <= vp.nombre_de_points(last); ++i) out.push_back(vp.X(i, last));
    return out;
  }
  static void answer_results() {
    drv::answer_button(RESULTS, 1, true);
    drv::answer_button("Vantor Warning !", 1, true);
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const drv::Prompt_Info& p : drv::prompts())
      if (p.kind == drv::PromptMessageBox) out.push_back(p.title + "|" + p.message);
    return out;
  }
};

// ---- the dialogs

TEST_F(VantorSearch, PeakThresholdDialogReadsDefaultsRangesAndNoisyData) {
  vp.Npat = vp.num_file_on_screen = 1;
  vp.longueur_d_onde(1) = 1.5406f;
  vp.peak_critere = 0.02f;
  vp.shoulder_critere = 2.0f;
  vp.background_critere = 0.05f;
  vp.nb_iter = 1;
  // First showing: a cleared peak field reads as its default, the passes as 3.
  drv::answer("", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 13), "3");
    drv::type_into(p.dialog, 2, "");
    drv::type_into(p.dialog, 4, "3.5");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_peak_thresholds();
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_FLOAT_EQ(vp.peak_critere, 0.02f);
  EXPECT_FLOAT_EQ(vp.shoulder_critere, 3.5f);
  EXPECT_EQ(vp.nb_iter, 3);
  EXPECT_EQ(vp.peak_search_jobtyp, 1);

  // The passes: out of range gives 3; "Noisy data" 50 whatever was typed, a
  // shoulder threshold below 5 becoming 10 and 5 staying.
  struct Case {
    std::string iterations, shoulder;
    bool noisy;
    int nb_iter;
    float shoulder_after;
  };
  for (const Case& c : {Case{"11", "2", false, 3, 2.0f}, Case{"-1", "2", false, 3, 2.0f},
                        Case{"7", "4.9", true, 50, 10.0f}, Case{"0", "5.0", true, 50, 5.0f},
                        Case{"4", "2", false, 4, 2.0f}}) {
    drv::answer("", [c](const drv::Prompt_Info& p) {
      drv::type_into(p.dialog, 13, c.iterations);
      drv::type_into(p.dialog, 4, c.shoulder);
      if (c.noisy) drv::click_check(p.dialog, 14);
      return drv::Prompt_Reply{rw::IDOK};
    });
    dialog_box_peak_thresholds();
    EXPECT_TRUE(vp.click_on_ok) << c.iterations;
    EXPECT_EQ(vp.nb_iter, c.nb_iter) << c.iterations;
    EXPECT_FLOAT_EQ(vp.shoulder_critere, c.shoulder_after) << c.shoulder;
    if (c.noisy) {
      EXPECT_FLOAT_EQ(vp.peak_critere, 0.05f);
      // The box stays ticked for the next showing: untick it.
      drv::answer("", [](const drv::Prompt_Info& p) {
        drv::click_check(p.dialog, 14);
        return drv::Prompt_Reply{rw::IDCANCEL};
      });
      dialog_box_peak_thresholds();
      EXPECT_FALSE(vp.click_on_ok);
      vp.peak_critere = 0.02f;
    }
  }

  // A cleared iteration field ends without OK.
  drv::answer("", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 13, "");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_peak_thresholds();
  EXPECT_FALSE(vp.click_on_ok);

  // The copper doublet sets the current wavelength to 0; the fields show
  // what was typed before and the passes are not reset.
  vp.nb_iter = 4;
  drv::answer("", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 13), "");
    EXPECT_EQ(drv::field_text(p.dialog, 4), "2");
    EXPECT_EQ(drv::field_text(p.dialog, 2), "0.02");
    drv::click_check(p.dialog, 8);
    drv::type_into(p.dialog, 13, "6");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_peak_thresholds();
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_EQ(vp.peak_search_jobtyp, 2);
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 0.0f);
  EXPECT_EQ(vp.nb_iter, 6);
}

TEST_F(VantorSearch, BackgroundThresholdAndExcludedRegionDialogs) {
  vp.background_critere = 0.05f;
  drv::answer("", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 4), "3");
    drv::type_into(p.dialog, 2, "");
    drv::type_into(p.dialog, 4, "12");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_background_threshold();
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_FLOAT_EQ(vp.background_critere, 0.05f);
  EXPECT_EQ(vp.nb_iter, 3);
  drv::answer("", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 2, "0.1");
    drv::click_check(p.dialog, 5);
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_background_threshold();
  EXPECT_FLOAT_EQ(vp.background_critere, 0.1f);
  EXPECT_EQ(vp.nb_iter, 50);
  drv::answer("", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 4, "many");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_background_threshold();
  EXPECT_FALSE(vp.click_on_ok);

  // Two regions: an upper limit below the lower one becomes the lower one,
  // a blank field reads 0.
  vp.nombre_de_regions_exclues = 2;
  vp.nb_item = 3 * 2 + 4;
  vp.ALOW(1) = 1.0f, vp.AHIGH(1) = 2.0f, vp.ALOW(2) = 3.0f, vp.AHIGH(2) = 4.0f;
  drv::answer("Enter excluded regions limits:", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 5), "2");
    drv::type_into(p.dialog, 4, "40");
    drv::type_into(p.dialog, 5, "30");
    drv::type_into(p.dialog, 7, "");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_excluded_regions();
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_FLOAT_EQ(vp.ALOW(1), 40.0f);
  EXPECT_FLOAT_EQ(vp.AHIGH(1), 40.0f);
  EXPECT_FLOAT_EQ(vp.ALOW(2), 0.0f);
  EXPECT_FLOAT_EQ(vp.AHIGH(2), 4.0f);
  EXPECT_TRUE(vp.plot_in_excluded_regions);
  // The same count shows the texts of the last showing; a bad text stops the
  // reading there.
  vp.plot_in_excluded_regions = false;
  drv::answer("Enter excluded regions limits:", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 5), "30");
    drv::type_into(p.dialog, 4, "50");
    drv::type_into(p.dialog, 5, "x");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_excluded_regions();
  EXPECT_FLOAT_EQ(vp.ALOW(1), 50.0f);
  EXPECT_FLOAT_EQ(vp.AHIGH(1), 40.0f);
  EXPECT_FALSE(vp.plot_in_excluded_regions);
}

// ---- detection on small curves

// n points x = 1..n, y given, and a derivative of 2n - 2 values flat (0)
// but for a jump of 2 at its first values, so that the flatness limit is
// 2 * background_critere.
struct Curve {
  std::vector<float> x, y, d;
};
Curve flat_curve(int n) {
  Curve c;
  for (int i = 1; i <= n; ++i) {
    c.x.push_back(static_cast<float>(i));
    c.y.push_back(100.0f + static_cast<float>(i % 7));
  }
  c.d.assign(static_cast<std::size_t>(2 * n - 2), 0.0f);
  c.d[0] = 2.0f;
  return c;
}

TEST_F(VantorSearch, BackgroundPointsOfIntervalsAndTheirFlatnessLimit) {
  vp.background_critere = 0.5f;  // the limit is 1.0
  Curve c = flat_curve(100);
  c.y.front() = c.y.back() = -1000.0f;  // the ends are never taken
  int nb = static_cast<int>(std::sqrt(100.0));
  recherche_du_bruit_de_fond(c.x, c.y, 100, c.d, 198, nb);
  EXPECT_EQ(nb, 10);
  ASSERT_EQ(vp.background_X.size(), 10u);
  for (std::size_t k = 0; k < vp.background_X.size(); ++k) {
    EXPECT_GT(vp.background_X[k], 1.0f);
    EXPECT_LT(vp.background_X[k], 100.0f);
    if (k > 0) {
      EXPECT_GT(vp.background_X[k], vp.background_X[k - 1]);
    }
  }
  // The height is the mean of the point and its two neighbours.
  const auto q = static_cast<std::size_t>(vp.background_X[3]);  // y(q) is c.y[q - 1]
  EXPECT_NEAR(vp.background_Y[3], (c.y[q - 2] + c.y[q - 1] + c.y[q]) / 3.0, 1e-4);

  // A candidate whose derivative range equals the limit is refused, one just
  // below it taken. Ten points and three intervals: the lowest point of
  // the second interval is point 5 (derivative values 8, 9, 10).
  for (const auto& [range, taken] : {std::pair{1.0f, false}, std::pair{0.99f, true}}) {
    Curve s = flat_curve(10);
    s.y = {5, 4, 9, 9, 1, 9, 9, 9, 2, 5};
    s.d[9] = range;
    int three = 3;
    recherche_du_bruit_de_fond(s.x, s.y, 10, s.d, 18, three);
    bool has5 = false;
    for (float x : vp.background_X) has5 = has5 || x == 5.0f;
    EXPECT_EQ(has5, taken) << range;
  }

  // A gap wider than an interval gives no point twice.
  Curve g;
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 30.0f, 31.0f, 32.0f, 33.0f}) {
    g.x.push_back(x);
    g.y.push_back(10.0f + x);
  }
  g.d.assign(18, 0.0f);
  g.d[0] = 2.0f;
  int five = 5;
  recherche_du_bruit_de_fond(g.x, g.y, 10, g.d, 18, five);
  for (std::size_t k = 1; k < vp.background_X.size(); ++k) EXPECT_GT(vp.background_X[k], vp.background_X[k - 1]);
  EXPECT_EQ(five, static_cast<int>(vp.background_X.size()));

  // Fewer than two points: the message of the background search.
  drv::answer_button("Vantor message: Background points search procedure", 1);
  Curve f = flat_curve(10);
  f.d.assign(18, 0.0f);  // no jump: the limit is 0 and nothing is flat enough
  int one = 3;
  recherche_du_bruit_de_fond(f.x, f.y, 10, f.d, 18, one);
  EXPECT_EQ(one, 0);
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts().back().message, TOO_FEW_TEXT);
}

// A derivative of m values with sign changes where the table puts them.
TEST_F(VantorSearch, PeaksNeedASwingAboveTheThresholdAndAStrictSignChange) {
  const int m = 20;
  std::vector<float> x, y, s(static_cast<std::size_t>(m), 0.0f);
  for (int i = 1; i <= m; ++i) {
    x.push_back(static_cast<float>(i));
    y.push_back(static_cast<float>(10 * i));
  }
  // Maximum A between 4 and 5 with swing 4 - (-4) = 8; maximum B between 12
  // and 13 with swing 2 - (-2) = 4; a zero beside the top at 16-17 (none).
  std::vector<float> d = {0, 1, 2, 4, -4, -2, -1, 0, 0, 0, 1, 2, -2, -1, 1, 1, 0, -1, 0, 0};
  vp.background_X.clear();
  vp.position_pic.allocate(m);
  vp.intensite_pic.allocate(m);
  vp.shoulder_critere = 1.0e9f;  // no shoulder
  struct Case {
    float critere;
    std::vector<float> positions;
  };
  for (const Case& c : {Case{0.5f, {4.5f}}, Case{0.49f, {4.5f, 12.5f}}, Case{0.0f, {4.5f, 12.5f}}}) {
    vp.peak_critere = c.critere;
    int count = 0;
    new_recherche_de_pics(x, y, d, s, m, count, 0);
    ASSERT_EQ(count, static_cast<int>(c.positions.size())) << c.critere;
    for (int k = 1; k <= count; ++k) EXPECT_FLOAT_EQ(vp.position_pic(k), c.positions[static_cast<std::size_t>(k - 1)]);
    // The height: y linearly interpolated at the zero.
    EXPECT_FLOAT_EQ(vp.intensite_pic(1), 45.0f);
  }
  // The peak list never grows past its room.
  vp.position_pic.allocate(1);
  vp.intensite_pic.allocate(1);
  int count = 0;
  new_recherche_de_pics(x, y, d, s, m, count, 0);
  EXPECT_EQ(count, 1);
}

TEST_F(VantorSearch, ShouldersNeedThreeStrictlyMonotonicValuesOnEachSide) {
  const int m = 24;
  std::vector<float> x, y, s;
  for (int i = 1; i <= m; ++i) {
    x.push_back(static_cast<float>(i));
    y.push_back(static_cast<float>(100 + i));
    s.push_back(static_cast<float>((i - 12) * (i - 12)));  // the curvature's minimum at 12
  }
  // A hump of the negative derivative at 10, falling to -20 at 15.
  std::vector<float> d(static_cast<std::size_t>(m), -5.0f);
  const std::vector<float> hump = {-9, -8, -7, -3, -6, -8, -12, -16, -20, -10, -8};
  for (std::size_t k = 0; k < hump.size(); ++k) d[6 + k] = hump[k];  // d(7..17)
  vp.background_X = {2.0f};  // noise of d(1..7) around it: 4
  vp.peak_critere = 0.0f;
  vp.shoulder_critere = 2.0f;
  vp.position_pic.allocate(m);
  vp.intensite_pic.allocate(m);
  int count = 0;
  new_recherche_de_pics(x, y, d, s, m, count, 1);
  ASSERT_EQ(count, 1);
  EXPECT_FLOAT_EQ(vp.position_pic(1), 12.0f);
  EXPECT_FLOAT_EQ(vp.intensite_pic(1), 112.0f);
  // A plateau of two equal values on the rising part: no shoulder.
  d[8] = d[7];
  count = 0;
  new_recherche_de_pics(x, y, d, s, m, count, 1);
  EXPECT_EQ(count, 0);
}

TEST_F(VantorSearch, DoubletsAndIntensityChecks) {
  struct Case {
    float second;
    float net_ratio;
    int kept;
  };
  vp.peak_search_jobtyp = 2;
  for (const Case& c : {Case{30.075f, 0.5f, 1}, Case{30.300f, 0.5f, 2}, Case{30.075f, 0.8f, 2}}) {
    vp.position_pic.allocate(2);
    vp.intensite_pic.allocate(2);
    vp.background_pic.allocate(2);
    vp.position_pic(1) = 30.0f, vp.position_pic(2) = c.second;
    vp.background_pic(1) = vp.background_pic(2) = 100.0f;
    vp.intensite_pic(1) = 1100.0f, vp.intensite_pic(2) = 100.0f + 1000.0f * c.net_ratio;
    int count = 2;
    search_doublets(count);
    EXPECT_EQ(count, c.kept) << c.second << " " << c.net_ratio;
    EXPECT_FLOAT_EQ(vp.position_pic(1), 30.0f);
  }
  // Intensity check: a background of 0 keeps a peak whose neighbours are
  // positive; a negative background drops it with its line.
  std::vector<float> x, y;
  for (int i = 1; i <= 12; ++i) {
    x.push_back(static_cast<float>(i));
    y.push_back(i >= 4 && i <= 9 ? 5.0f : 0.0f);
  }
  vp.position_pic.allocate(2);
  vp.intensite_pic.allocate(2);
  vp.background_pic.allocate(2);
  vp.position_pic(1) = 6.5f, vp.background_pic(1) = 0.0f;
  vp.position_pic(2) = 7.0f, vp.background_pic(2) = -1.0f;
  vp.peak_critere = 0.02f;
  int count = 2;
  verif_intensite(x, y, 12, count);
  EXPECT_EQ(count, 1);
  EXPECT_FLOAT_EQ(vp.position_pic(1), 6.5f);
  EXPECT_NE(vp.peaks_window, 0);
}

// ---- whole searches

TEST_F(VantorSearch, ThreePeaksOnALineWithAndWithoutNoise) {
  const std::vector<Peak> truth = {{20.0, 1000.0, 0.15}, {35.0, 500.0, 0.15}, {50.0, 200.0, 0.15}};
  for (unsigned seed : {0u, 12345u}) {
    SCOPED_TRACE(seed);
    load(synthetic(15.0, 55.0, 0.02, truth, 100.0, 2.0, seed));
    // Counting noise: the settings of "Noisy data".
    vp.nb_iter = seed ? 50 : 3;
    vp.peak_critere = seed ? 0.05f : 0.02f;
    vp.shoulder_critere = seed ? 10.0f : 2.0f;
    peak_mode();
    answer_results();
    automatic_search();
    ASSERT_TRUE(vp.peak_search);
    ASSERT_EQ(vp.Npat, 2);
    const std::vector<float> found = peaks();
    ASSERT_EQ(found.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(found[k], truth[k].position, vp.step) << k;
    EXPECT_NEAR(vp.step, 0.01f, 1e-6f);
    EXPECT_EQ(vp.selected_points_number, 3);
    EXPECT_EQ(vp.data_file(2).name, "peaks.aps");
    EXPECT_EQ(vp.set_pattern(2).color, 32768);
    EXPECT_EQ(vp.set_pattern(2).marker, 1);
    EXPECT_EQ(vp.set_pattern(2).size, 0.0f);
    EXPECT_EQ(vp.set_pattern(2).style, 4);
    EXPECT_TRUE(vp.trace_pattern(2));

    const auto background = numbers_of("background.xy");
    ASSERT_GE(background.size(), 10u);
    for (const auto& row : background) {
      const double line = 100.0 + 2.0 * row[0];
      EXPECT_NEAR(row[1], line, seed ? 3.0 * std::sqrt(line) : 0.005 * line) << row[0];
    }
    const std::vector<std::string> header = lines_of("background.xy");
    EXPECT_EQ(header[0], "! Data file: " + dir->file("synthetic.xy"));
    EXPECT_EQ(header[1], "! Format:       1");
    EXPECT_EQ(header[2], "! position      background_value");

    const std::vector<std::string> aps = lines_of("peak.aps");
    ASSERT_EQ(aps.size(), 5u);
    EXPECT_EQ(aps[0], "! synthetic.xy");
    EXPECT_EQ(aps[1], "! peak_position   peak_intensity   background");
    for (std::size_t k = 2; k < 5; ++k) EXPECT_EQ(aps[k].size(), 45u) << aps[k];

    // The fit's parameter list: nine globals, the fit's background points,
    // four values per peak with only the intensity refined.
    const Cwl_Fit_Data& f = cwl_fit;
    const int nba = f.Nbac;
    const int nb = static_cast<int>(background.size());
    EXPECT_EQ(nba, nb <= 10 ? 2 : std::min(nb / 5, 100));
    ASSERT_EQ(f.cwl_params.np, 9 + nba + 4 * 3);
    const std::vector<float> globals = {0.0f, 0.0f, 0.0f, 0.2f, -0.1f, 0.2f, 0.0f, 0.1f, 0.0f};
    for (int i = 1; i <= 9; ++i) {
      EXPECT_FLOAT_EQ(f.value(i), globals[static_cast<std::size_t>(i - 1)]) << i;
      EXPECT_EQ(f.flag(i), 0);
    }
    // Each fit background point is the lowest of its group of five.
    for (int g = 0; g < nba && nb > 10; ++g) {
      double low = 1e30, at = 0;
      for (int j = 5 * g; j < 5 * g + 5; ++j)
        if (background[static_cast<std::size_t>(j)][1] < low) low = background[static_cast<std::size_t>(j)][1], at = background[static_cast<std::size_t>(j)][0];
      EXPECT_NEAR(f.bg_pos(g + 1), at, 1e-4);
      EXPECT_NEAR(f.value(10 + g), low, 1e-3);
    }
    for (int k = 1; k <= 3; ++k) {
      const int j = 9 + nba + 4 * (k - 1) + 1;
      EXPECT_FLOAT_EQ(f.value(j), vp.position_pic(k));
      EXPECT_NEAR(f.value(j + 1), truth[static_cast<std::size_t>(k - 1)].height,
                  0.1 * truth[static_cast<std::size_t>(k - 1)].height);
      EXPECT_EQ(f.flag(j), 0);
      EXPECT_EQ(f.flag(j + 1), 1);
      EXPECT_EQ(f.flag(j + 2), 0);
      EXPECT_EQ(f.flag(j + 3), 0);
    }
    EXPECT_EQ(f.Npeak, 3);
    EXPECT_EQ(vp.npeak, 3);
    EXPECT_EQ(f.Jobt, 2);
    EXPECT_FLOAT_EQ(f.lambda_ratio, 1.0f);
    EXPECT_FLOAT_EQ(f.Ang_init, 15.0f);
    EXPECT_FLOAT_EQ(f.Ang_fin, 55.0f);
  }
}

// Peaks before the first background point, with counting noise: the first
// point of a range is never a background point, so a peak near the start
// lies before them all; the background goes on to it along the spline's
// end slope and it is found with the others, its background that of the
// pattern, as that of a peak after the last background point is.
TEST_F(VantorSearch, APeakBeforeTheFirstBackgroundPointIsFound) {
  struct Case {
    const char* what;
    double first, last, step;
    std::vector<Peak> peaks;
    double a, b, c;
    unsigned seed;
  };
  const std::vector<Case> cases = {
      {"eleven peaks over 10-80 on a quadratic background", 10.0, 80.0, 0.02,
       {{10.3, 2000.0, 0.12}, {17.0, 1500.0, 0.12}, {24.0, 1800.0, 0.12}, {31.0, 1200.0, 0.12}, {38.0, 1600.0, 0.12},
        {45.0, 1400.0, 0.12}, {52.0, 1700.0, 0.12}, {59.0, 1300.0, 0.12}, {66.0, 1500.0, 0.12}, {73.0, 1100.0, 0.12},
        {79.0, 1000.0, 0.12}},
       200.0, 5.0, -0.04, 2024u},
      {"peaks 0.15 from the start and the end of a scan", 20.0, 30.0, 0.01,
       {{20.15, 1500.0, 0.1}, {25.0, 1500.0, 0.1}, {29.85, 1500.0, 0.1}}, 100.0, 2.0, 0.0, 77u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(synthetic(c.first, c.last, c.step, c.peaks, c.a, c.b, c.seed, c.c));
    vp.nb_iter = 50;
    vp.peak_critere = 0.05f;
    vp.shoulder_critere = 10.0f;
    peak_mode();
    answer_results();
    const std::size_t shown = drv::prompts().size();
    automatic_search();
    ASSERT_TRUE(vp.peak_search);
    const std::vector<float> found = peaks();
    ASSERT_EQ(found.size(), c.peaks.size());
    for (std::size_t k = 0; k < found.size(); ++k) EXPECT_NEAR(found[k], c.peaks[k].position, 2.0 * c.step) << k;
    const auto background = numbers_of("background.xy");
    ASSERT_FALSE(background.empty());
    EXPECT_LT(c.peaks.front().position, background.front()[0]) << "the first peak lies before the background points";
    for (std::size_t k = 0; k < found.size(); ++k) {
      const double at = c.peaks[k].position, truth = c.a + c.b * at + c.c * at * at;
      EXPECT_NEAR(vp.background_pic(static_cast<int>(k) + 1), truth, 4.0 * std::sqrt(truth)) << k;
    }
    bool said = false;
    for (std::size_t k = shown; k < drv::prompts().size(); ++k)
      said = said || drv::prompts()[k].message ==
                         fio::fmt("(I3,A)", static_cast<int>(c.peaks.size()), " peaks have been found");
    EXPECT_TRUE(said);
  }
}

TEST_F(VantorSearch, TheFitTakesTwoBackgroundPointsUpToTenThenTheLowestOfFive) {
  // A falling line and one narrow peak: every interval gives its point, so
  // n points give floor(sqrt(n)) background points.
  for (const auto& [points, expected] : {std::pair{100, 2}, std::pair{121, 2}, std::pair{576, 4}}) {
    const double last = 10.0 + 0.05 * (points - 1);
    const int intervals = static_cast<int>(std::sqrt(points));
    const double centre = 10.0 + (last - 10.0) / intervals * (intervals / 2 + 0.5);
    load(synthetic(10.0, last, 0.05, {{centre, 1000.0, 0.1}}, 500.0, -10.0));
    vp.nb_iter = 0;
    peak_mode();
    answer_results();
    automatic_search();
    const auto background = numbers_of("background.xy");
    ASSERT_EQ(static_cast<int>(background.size()), static_cast<int>(std::sqrt(points))) << points;
    EXPECT_EQ(cwl_fit.Nbac, expected) << points;
    // Ten or fewer: the two ends; more: the lowest of each group of five,
    // on a falling line its last point.
    for (int g = 0; g < expected; ++g) {
      const std::size_t j = intervals <= 10 ? (g == 0 ? 0 : background.size() - 1) : static_cast<std::size_t>(5 * g + 4);
      EXPECT_NEAR(cwl_fit.bg_pos(g + 1), background[j][0], 1e-4) << points;
      EXPECT_NEAR(cwl_fit.value(10 + g), background[j][1], 1e-3) << points;
    }
  }
}

TEST_F(VantorSearch, CopperDoubletsKeepTheAlpha1PeaksInTwoThetaAndInD) {
  // Kalpha2 at the position of the same d for 1.544390 A, half as high.
  const double l1 = 1.540598, l2 = 1.544390;
  std::vector<Peak> lines;
  const std::vector<double> alpha1 = {60.0, 90.0, 120.0};
  for (double p : alpha1) {
    const double theta2 = std::asin(l2 / l1 * std::sin(p * M_PI / 360.0));
    lines.push_back({p, 1000.0, 0.1});
    lines.push_back({theta2 * 360.0 / M_PI, 500.0, 0.1});
  }
  const Synthetic s = synthetic(55.0, 125.0, 0.02, lines, 100.0, 0.0);
  load(s);
  vp.peak_search_jobtyp = 2;
  peak_mode();
  answer_results();
  automatic_search();
  std::vector<float> found = peaks();
  ASSERT_EQ(found.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(found[k], alpha1[k], vp.step);
  EXPECT_FLOAT_EQ(cwl_fit.value(1), 0.5f);
  EXPECT_EQ(cwl_fit.Jobt, 1);
  EXPECT_FLOAT_EQ(cwl_fit.Lambda1, 1.540598f);
  EXPECT_FLOAT_EQ(cwl_fit.Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(cwl_fit.lambda_ratio, 1.54439f / 1.540598f);

  // The same pattern in d, its points stored with d falling: the lists are
  // in increasing d.
  Synthetic d;
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    d.x.push_back(static_cast<float>(l1 / (2.0 * std::sin(s.x[i] * M_PI / 360.0))));
    d.y.push_back(s.y[i]);
  }
  vp.peak_search_jobtyp = 1;
  vp.X_space = 3;
  load(d);
  peak_mode();
  automatic_search();
  found = peaks();
  ASSERT_EQ(found.size(), 6u);
  for (std::size_t k = 1; k < found.size(); ++k) EXPECT_GT(found[k], found[k - 1]);
  const auto background = numbers_of("background.xy");
  for (std::size_t k = 1; k < background.size(); ++k) EXPECT_GT(background[k][0], background[k - 1][0]);
  EXPECT_LT(cwl_fit.Ang_init, cwl_fit.Ang_fin);
  EXPECT_NEAR(cwl_fit.Ang_init, d.x.back(), 1e-5);
}

TEST_F(VantorSearch, AnEngineProfileIsSearchedOnItsDifferenceCurve) {
  // Pattern 1 observed (lowest 50), 2 calculated, 3 the difference drawn
  // 200 below: a peak the calculation missed at 40.
  const Synthetic obs = synthetic(30.0, 50.0, 0.02, {{40.0, 800.0, 0.2}}, 50.0, 0.0);
  const Synthetic diff = synthetic(30.0, 50.0, 0.02, {{40.0, 800.0, 0.2}}, -200.0, 0.0);
  load(obs, 1);
  load(obs, 2);
  load(diff, 3);
  vp.num_file_on_screen = 1;
  vp.Npat = 4;
  vp.nombre_de_points(4) = 0;
  vp.prof_fit_type.Pradex = true;
  vp.PRF_decalage_difference = 200.0f;
  peak_mode();
  answer_results();
  automatic_search();
  ASSERT_EQ(vp.Npat, 5);
  const float shift = 50.0f + 200.0f;
  EXPECT_FLOAT_EQ(vp.difference_shift, shift);
  ASSERT_EQ(vp.nombre_de_points(5), 1);
  EXPECT_NEAR(vp.X(1, 5), 40.0f, vp.step);
  // Stored in the frame of pattern 3, written raised by the shift.
  EXPECT_NEAR(vp.intensite_pic(1), 600.0f, 5.0f);
  EXPECT_NEAR(vp.background_pic(1), -200.0f, 1.0f);
  const auto aps = numbers_of("peak.aps");
  ASSERT_EQ(aps.size(), 1u);
  EXPECT_NEAR(aps[0][1], vp.intensite_pic(1) + shift, 1e-3);
  EXPECT_NEAR(aps[0][2], vp.background_pic(1) + shift, 1e-3);
  for (const auto& row : numbers_of("background.xy")) EXPECT_NEAR(row[1], -200.0, 2.0);
  // Background mode: the points stored lowered as in the file.
  vp.Npat = 4;
  background_mode();
  automatic_search();
  ASSERT_EQ(vp.Npat, 5);
  EXPECT_EQ(vp.data_file(5).name, "background");
  EXPECT_EQ(vp.set_pattern(5).marker, 5);
  EXPECT_EQ(vp.set_pattern(5).size, 3.0f);
  for (int i = 1; i <= vp.nombre_de_points(5); ++i) EXPECT_NEAR(vp.Y(i, 5), -200.0f, 2.0f);
}

TEST_F(VantorSearch, ThePeakSearchCommandAsksItsThresholdsAndDrawsTheResult) {
  load(synthetic(15.0, 25.0, 0.02, {{20.0, 1000.0, 0.15}}, 100.0, 0.0));
  answer_results();
  drv::answer("", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 13, "3");
    return drv::Prompt_Reply{rw::IDOK};
  });
  set_menu_state(417, rw::MF_GRAYED);
  int c = 401, w = menu_module().fenetre_principale, p = 0, l = 0;
  rw_control(c, w, p, l);
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_TRUE(vp.peak_search);
  EXPECT_EQ(vp.nombre_de_points(2), 1);
  EXPECT_NEAR(vp.X(1, 2), 20.0f, vp.step);
  EXPECT_EQ(drv::menu_state(417, gk::ItemEnabled), 1);
  // Run again, the earlier result is dropped first.
  drv::answer("", [](const drv::Prompt_Info&) { return drv::Prompt_Reply{rw::IDOK}; });
  c = 401;
  rw_control(c, w, p, l);
  EXPECT_EQ(vp.Npat, 2);
  // Cancel: the result dropped, nothing searched.
  drv::answer_button("", rw::IDCANCEL);
  c = 401;
  rw_control(c, w, p, l);
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_FALSE(vp.peak_search);
}

// ---- the ends

TEST_F(VantorSearch, NoPeakTooManyPeaksAndTooFewPoints) {
  // A rising line with a steep step: no peak, no pattern, the search flag
  // cleared.
  Synthetic edge = synthetic(10.0, 20.0, 0.02, {}, 100.0, 1.0);
  for (std::size_t i = 0; i < edge.x.size(); ++i) edge.y[i] += 50.0f * std::tanh((edge.x[i] - 15.0f) / 0.1f);
  load(edge);
  peak_mode();
  answer_results();
  automatic_search();
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_FALSE(vp.peak_search);
  EXPECT_EQ(messages().back(), RESULTS + "| ! No peak detected !");

  // 101 peaks: the pattern, the file and the count, then the warning; the
  // fit is left as it was and its menu entry greyed.
  std::vector<Peak> many;
  for (int k = 0; k < 101; ++k) many.push_back({10.0 + k, 1000.0, 0.1});
  load(synthetic(8.0, 112.0, 0.02, many, 100.0, 0.0));
  peak_mode();
  vp.npeak = cwl_fit.Npeak = 7;
  vp.selected_points_number = 7;
  set_menu_state(612, rw::MF_ENABLED);
  automatic_search();
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.nombre_de_points(2), 101);
  EXPECT_EQ(numbers_of("peak.aps").size(), 101u);
  const std::vector<std::string> shown = messages();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], RESULTS + "|101 peaks have been found");
  EXPECT_EQ(shown.back(),
            "Vantor Warning !|! Number of peaks is greater than 100: automatic fit will not be allowed !");
  EXPECT_EQ(drv::menu_state(612, gk::ItemEnabled), 0);
  EXPECT_EQ(vp.npeak, 7);
  EXPECT_EQ(cwl_fit.Npeak, 7);
  EXPECT_EQ(vp.selected_points_number, 7);

  // Five points: the message of too few background points.
  load(synthetic(10.0, 10.08, 0.02, {{10.04, 100.0, 0.02}}, 10.0, 0.0));
  peak_mode();
  drv::answer_button("Vantor message: Peak search procedure:", 1);
  automatic_search();
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_FALSE(vp.peak_search);
  EXPECT_EQ(drv::prompts().back().message, TOO_FEW_TEXT);
}

TEST_F(VantorSearch, ResultFilesThatCannotBeWrittenAppendNothing) {
  const Synthetic s = synthetic(15.0, 25.0, 0.02, {{20.0, 1000.0, 0.15}}, 100.0, 0.0);
  // "peak.aps" a directory: it cannot be created.
  fs::create_directory("peak.aps");
  load(s);
  peak_mode();
  drv::answer_button(RUN, 1, true);
  automatic_search();
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_FALSE(vp.peak_search);
  EXPECT_FALSE(vp.background_search);
  EXPECT_EQ(messages().back(), RUN + "| Problem opening the 'peak.aps' file: please check the file properties. ");
  fs::remove("peak.aps");

  // Writes that fail after the first line, of either file, are told and
  // append nothing.
  struct Case {
    int failing_file;  // 1 background.xy, 2 peak.aps
    int failing_line;
    std::string text;
  };
  for (const Case& c :
       {Case{2, 2, " Problem writing in the 'peak.xy' file. Please check the file properties ! "},
        Case{2, 3, " Problem writing in the 'peak.xy' file. Please check the file properties ! "},
        Case{1, 5, " Problem writing in the 'background.xy' file: please check file properties ! "}}) {
    auto made = std::make_shared<int>(0);
    set_search_file_maker([made, c]() -> std::unique_ptr<Search_File> {
      ++*made;
      return std::make_unique<Failing_File>(*made == c.failing_file ? c.failing_line : 1 << 30);
    });
    load(s);
    peak_mode();
    automatic_search();
    EXPECT_EQ(vp.Npat, 1) << c.failing_line;
    EXPECT_FALSE(vp.peak_search);
    EXPECT_FALSE(vp.background_search);
    EXPECT_EQ(messages().back(), RUN + "|" + c.text);
  }
}

// ---- the background commands

TEST_F(VantorSearch, BackgroundCommandsLinearSplineAndSubtraction) {
  // Without two background points: the message.
  load(synthetic(10.0, 10.1, 0.02, {}, 100.0, 0.0));
  drv::answer_button("Vantor message: Background points search procedure", 1);
  drv::answer_button("Vantor message: ", 1);
  remove_background_contribution();
  EXPECT_EQ(messages().back(), "Vantor message: | You have to select background points before !");
  EXPECT_EQ(vp.Npat, 1);

  // The automatic choice appends "background" and enables the peak editing.
  const Synthetic s = synthetic(10.0, 30.0, 0.02, {{20.0, 1000.0, 0.2}}, 100.0, 1.0);
  load(s);
  answer_choice("Select your background selection:", 0);
  drv::answer("", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 2, "0.05");
    drv::type_into(p.dialog, 4, "3");
    return drv::Prompt_Reply{rw::IDOK};
  });
  set_menu_state(417, rw::MF_GRAYED);
  background_points_selection();
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.data_file(2).name, "background");
  EXPECT_EQ(vp.BG_num, vp.nombre_de_points(2));
  EXPECT_EQ(drv::menu_state(417, gk::ItemEnabled), 1);

  // Linear interpolation: "data - background", dark blue; the sigma of a
  // point with 3 on a background of 16 is 5.
  vp.sigma_arrays = true;
  vp.sigY.allocate(vp.MaxPoints, vp.MaxCourbes, 0.0f);
  vp.sigma(1) = true;
  for (int i = 1; i <= vp.nombre_de_points(1); ++i) vp.sigY(i, 1) = 3.0f;
  vp.background_Y.assign(vp.background_Y.size(), 16.0f);
  answer_choice("Select your interpolation type:", 0);
  remove_background_contribution();
  ASSERT_EQ(vp.sup, 1);
  EXPECT_EQ(vp.data_file(3).name, "data - background");
  EXPECT_EQ(vp.set_pattern(3).color, 128 * 65536);
  EXPECT_EQ(vp.data_file(2).name, "background (linear interpol.)");
  EXPECT_EQ(vp.BG_num, 0);
  EXPECT_FLOAT_EQ(vp.sigY(100, 3), 5.0f);
  EXPECT_FLOAT_EQ(vp.Y(100, 3), vp.Y(100, 1) - 16.0f);
  EXPECT_TRUE(vp.sigma(3));

  // Linear and spline curves through three picked points: at a point's x
  // its value, flat beyond the last point for the linear curve, curving on
  // for the spline. Picked out of order, one x twice.
  for (int kind : {1, 2}) {
    vp.Npat = 2;
    vp.sup = 0;
    vp.BG_num = 4;
    const float px[4] = {20.0f, 12.0f, 16.0f, 12.0f}, py[4] = {120.0f, 100.0f, 104.0f, 500.0f};
    for (int i = 1; i <= 4; ++i) vp.X(i, 2) = px[i - 1], vp.Y(i, 2) = py[i - 1];
    vp.auto_background_search = false;
    answer_choice("Select your interpolation type:", kind == 2 ? 2 : 0);
    remove_background_contribution();
    ASSERT_EQ(vp.background_X, (std::vector<float>{12.0f, 16.0f, 20.0f}));
    auto at_x = [](float x) {
      for (int i = 1; i <= vp.nombre_de_points(2); ++i)
        if (std::fabs(vp.X(i, 2) - x) < 1e-3f) return vp.Y(i, 2);
      return -1.0;
    };
    EXPECT_NEAR(at_x(16.0f), 104.0f, 1e-3f) << kind;
    EXPECT_NEAR(at_x(12.0f), 100.0f, 1e-3f) << kind;
    if (kind == 1) {
      EXPECT_FLOAT_EQ(at_x(14.0f), 102.0f);
      EXPECT_FLOAT_EQ(at_x(25.0f), 120.0f);
      EXPECT_FLOAT_EQ(at_x(30.0f), 120.0f);
    } else {
      EXPECT_EQ(vp.data_file(2).name, "background (spline interpol.)");
      EXPECT_GT(std::fabs(at_x(30.0f) - 2.0f * at_x(25.0f) + at_x(20.0f)), 1.0f);
    }
  }
}

TEST_F(VantorSearch, CommandsLogTheirStepsAndTheRegionCommandReadsItsLimits) {
  start_in("search log", "[OPTIONS]\nwrite_log_file = Y\n");
  open_main_window();
  vp.nb_iter = 3;
  ASSERT_TRUE(vp.log_file);
  const std::size_t start = read_file(vp.log_file_name).size();
  load(synthetic(10.0, 30.0, 0.02, {{20.0, 1000.0, 0.2}}, 100.0, 1.0));
  // Excluded regions from the menu: the count, then the limits.
  answer_typed("", 2, "1");
  vp.ALOW(1) = vp.AHIGH(1) = 0.0f;
  answer_typed("Enter excluded regions limits:", 5, "12.5");
  int c = 216, w = menu_module().fenetre_principale, p = 0, l = 0;
  rw_control(c, w, p, l);
  EXPECT_FLOAT_EQ(vp.ALOW(1), 0.0f);
  EXPECT_FLOAT_EQ(vp.AHIGH(1), 12.5f);
  // Remove background contribution: searched, interpolated, subtracted.
  vp.nombre_de_regions_exclues = 0;
  answer_choice("Select your interpolation type:", 2);
  c = 622;
  rw_control(c, w, p, l);
  EXPECT_EQ(vp.data_file(2).name, "background (spline interpol.)");
  EXPECT_EQ(vp.sup_comment, "data - background");
  const std::string logged = read_file(vp.log_file_name).substr(start);
  std::size_t at = 0;
  for (const char* line : {"> Remove background contribution:", "   . automatic background points selection",
                           "   . background points determination by Spline interpolation",
                           "   . data - background calculation"}) {
    const std::size_t found = logged.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << logged;
    at = found;
  }
}

}  // namespace
