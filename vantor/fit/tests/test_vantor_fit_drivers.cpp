// The fit drivers end to end: synthetic constant-wavelength patterns (one
// pseudo-Voigt, a Kalpha doublet) and a time-of-flight peak made with the
// library's own kernel, with counting noise from a fixed seed, fitted from
// poor starting values to a convergence the fit declares; the result files,
// the listing, the "Continue ?" question, the excluded region, the failed
// fit of an exact pattern, the per-peak curves and the repeated job.
#include <cmath>
#include <random>
#include <sstream>

#include "cw_peak_model.h"
#include "pattern_loader.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_tof_profiles.h"
#include "tof_peak_model.h"
#include "vantor_kit.h"
#include "fit_test_support.h"
#include "vantor_test_support.h"
#include "fit_drivers.h"
#include "fit_results.h"

using namespace vantor;
using namespace vantor_test;
namespace cw = vantor::cw_diffraction_pv;
using tlvr::at1;

namespace {

constexpr double pi = 3.141592653589793;

// The unit-area pseudo-Voigt in closed form.
double pseudo_voigt(double x, double pos, double h, double eta) {
  const double d = x - pos;
  const double g = 2.0 * std::sqrt(std::log(2.0) / pi) / h * std::exp(-4.0 * std::log(2.0) * d * d / (h * h));
  const double l = 2.0 / (pi * h) / (1.0 + 4.0 * d * d / (h * h));
  return eta * l + (1.0 - eta) * g;
}

// Counts with Poisson noise of a fixed seed.
std::vector<float> counted(const std::vector<double>& mean, unsigned seed = 20261228u) {
  std::mt19937 gen(seed);
  std::vector<float> y;
  for (double m : mean) y.push_back(static_cast<float>(std::poisson_distribution<long>(m)(gen)));
  return y;
}

class VantorFitDrivers : public Started_Test {
 protected:
  void start() {
    start_in("fit", "[OPTIONS]\n");
    open_main_window();
    tlvr::powderprofiles_finger::init_prof_val();
    vp.run_Vantor_by_command_line = false;
    // The convergence boxes and the notes of the files written.
    drv::answer_button("Vantor message: profile fitting ", 1, true);
    drv::answer_button("Vantor message: Profile fitting ", 1, true);
    drv::answer_button("Vantor message:", 1, true);
  }
  // The pattern as an XY file loaded as pattern 1 (in format 1, or another
  // format of the column reader).
  void load(const std::string& name, const std::vector<float>& x, const std::vector<float>& y, int format = 1) {
    std::ostringstream out;
    out.precision(9);
    for (std::size_t i = 0; i < x.size(); ++i) out << x[i] << " " << y[i] << "\n";
    write_file(dir->file(name), out.str());
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = format;
    lecture_fichier();
    ASSERT_TRUE(vp.Lecture_ok);
    vp.num_file_on_screen = 1;
    vp.fit_file_name = dir->file(name);
    vp.fit_file_format = format;
  }
  // A Jorgensen-Von Dreele peak at 20000 microseconds (alpha 0.05, beta
  // 0.02, sigma^2 100, area 20000) on 50, 301 points 2 apart, counted, as a
  // column file of that format.
  void tof_peak_pattern(const std::string& name, int format, unsigned seed) {
    namespace tp = tlvr::tof_profiles;
    tp::tof_lorentz_on = false;
    std::vector<float> x;
    std::vector<double> mean;
    for (int i = 0; i <= 300; ++i) {
      const float t = 19800.0f + 2.0f * i;
      float p = 0;
      tp::tof_jorgensen_vondreele(t - 20000.0f, 0.05f, 0.02f, 2.35482f * 10.0f, 0.0f, p);
      x.push_back(t);
      mean.push_back(50.0 + 20000.0 * p);
    }
    load(name, x, counted(mean, seed), format);
  }
  // Its fit from 20020 and an area of 16000, the profile of the instrument
  // known: the background, the position and the area refined, "Continue ?"
  // answered Yes. The outcome.
  static int fit_tof_peak() {
    Tof_Fit_Data& f = tof_fit;
    f = Tof_Fit_Data{};
    f.TOF_init = 19800.0f, f.TOF_fin = 20400.0f, f.Nbac = 2, f.Ncyc = 30, f.d_to_tof = 10000.0f;
    const float v[14] = {0.05f, 0.02f, 0.0f, 25.0f, 0.0f, 0.0f, 40.0f, 40.0f, 20020.0f, 16000.0f, 0, 0, 0, 0};
    const int c[14] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0};
    for (int j = 1; j <= 14; ++j)
      at1(f.tof_params.pv, j) = v[j - 1], at1(f.tof_params.code, j) = static_cast<std::int16_t>(c[j - 1]);
    vp.npeak = 1;
    drv::answer_button("Profile fitting", rw::IDYES, true);
    int outcome = 0;
    tof_profile_fitting(outcome);
    return outcome;
  }
  // One pseudo-Voigt at 40 degrees, FWHM 0.1, eta 0.5, area 10000 on 200;
  // with `doublet` its Kalpha2 of half the Kalpha1 intensity.
  void one_peak_pattern(bool doublet, bool descending = false, const std::string& name = "scan.xy",
                        unsigned seed = 20261228u) {
    std::vector<float> x;
    std::vector<double> mean;
    const double ratio = 0.5, l1 = 1.540598, l2 = 1.544390;
    const double pos2 = 2.0 * std::asin(l2 / l1 * std::sin(20.0 * pi / 180.0)) * 180.0 / pi;
    for (int i = 0; i <= 200; ++i) {
      const double xi = 39.0 + 0.01 * i;
      x.push_back(static_cast<float>(xi));
      double m = 200.0;
      if (doublet)
        m += 10000.0 / (1.0 + ratio) * (pseudo_voigt(xi, 40.0, 0.1, 0.5) + ratio * pseudo_voigt(xi, pos2, 0.1, 0.5));
      else
        m += 10000.0 * pseudo_voigt(xi, 40.0, 0.1, 0.5);
      mean.push_back(m);
    }
    std::vector<float> y = counted(mean, seed);
    if (descending) {
      std::reverse(x.begin(), x.end());
      std::reverse(y.begin(), y.end());
    }
    load(name, x, y);
  }
  // The fit data: one peak started at 40.05, W 0.016, area 8000; the
  // position, area, W, eta0 and the two background heights refined.
  void one_peak_job(bool doublet, int ncyc = 30) {
    Cwl_Fit_Data& f = cwl_fit;
    f = Cwl_Fit_Data{};
    f.Ang_init = 39.0f, f.Ang_fin = 41.0f;
    f.Nbac = 2, f.Ncyc = ncyc, f.Jobt = doublet ? 1 : 2, f.Inte = 1;
    f.Lambda1 = 1.540598f, f.Lambda2 = doublet ? 1.544390f : 1.540598f;
    f.lambda_ratio = f.Lambda2 / f.Lambda1;
    vp.alpha1 = f.Lambda1, vp.alpha2 = f.Lambda2;
    f.bg_pos(1) = 39.0f, f.bg_pos(2) = 41.0f;
    const float v[15] = {doublet ? 0.4f : 0.0f, 0, 0, 0, 0, 0.016f, 0, 0.3f, 0, 150.0f, 150.0f, 40.05f, 8000.0f, 0, 0};
    const int c[15] = {doublet ? 1 : 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0};
    for (int j = 1; j <= 15; ++j) at1(f.cwl_params.pv, j) = v[j - 1], at1(f.cwl_params.code, j) = static_cast<std::int16_t>(c[j - 1]);
    vp.npeak = 1;
  }
  // How often a box said `text`.
  static int count_said(const std::string& text) {
    int n = 0;
    for (const auto& p : drv::prompts()) n += p.message == text ? 1 : 0;
    return n;
  }
  // A flat pattern of eleven points loaded first.
  void load_flat() {
    std::ostringstream flat;
    for (int i = 0; i <= 10; ++i) flat << 10.0 + i << " 5\n";
    write_file(dir->file("flat.xy"), flat.str());
    vp.current_file_name = dir->file("flat.xy");
    vp.Num_file_format = 1;
    lecture_fichier();
    ASSERT_TRUE(vp.Lecture_ok);
  }
  // The one-peak job fitted until convergence without the fit plot, so that
  // the store keeps the fitted pattern.
  void fit_kept() {
    one_peak_job(false);
    cwl_fit.Cont = 1;
    drv::answer_button("Profile fitting", rw::IDYES, true);
    fit();
  }
  int fit() {
    int outcome = 0;
    cwl_profile_fitting(outcome);
    return outcome;
  }
  // The files the result window lists after " Output files:", each looked
  // for by its name as listed, in the folder of the job's files (the file
  // system of the tests tells case apart).
  static std::vector<std::string> listed_files_missing(const fs::path& folder, std::size_t& listed) {
    std::vector<std::string> missing;
    listed = 0;
    bool in_list = false;
    for (const std::string& l : window_lines(vp.quendo_text_window)) {
      if (l == " Output files:") {
        in_list = true, listed = 0, missing.clear();  // the last job's list
        continue;
      }
      if (!in_list || l.rfind("    . ", 0) != 0) continue;
      const std::string name = l.substr(6, l.find(':') - 6);
      ++listed;
      if (!fs::exists(folder / name)) missing.push_back(name);
    }
    return missing;
  }
};

}  // namespace

TEST_F(VantorFitDrivers, OnePseudoVoigtIsRecoveredFromPoorStartingValues) {
  start();
  one_peak_pattern(false);
  one_peak_job(false);
  drv::answer_button("Profile fitting", rw::IDYES, true);
  EXPECT_EQ(fit(), 0);
  const Cwl_Fit_Data& f = cwl_fit;
  ASSERT_TRUE(f.cwl_controls.reached) << "the fit declares its convergence";
  EXPECT_NEAR(f.value(12), 40.0f, 0.002f);
  EXPECT_NEAR(f.value(12), 40.0f, 3.0f * at1(f.cwl_params.spv, 12)) << "within three standard deviations";
  EXPECT_NEAR(cw::fwhm1(1), 0.1f, 0.001f);
  EXPECT_NEAR(f.value(13), 10000.0f, 100.0f);
  // Chi2 as the profile table's neighbour, the refined input, reports it.
  const auto fresh = lines_of_file("scan_PF.new");
  ASSERT_FALSE(fresh.empty());
  float chi2 = 0;
  ASSERT_EQ(tlvr::fortran_io::read_formatted(fresh.back(), "(10X,G14.6)", chi2), 0) << fresh.back();
  EXPECT_GT(chi2, 0.8f);
  EXPECT_LT(chi2, 1.3f);
  // The convergence box, and the fitted range excluded.
  EXPECT_EQ(prompts_titled("Vantor message: profile fitting "), 1);
  ASSERT_GE(vp.nombre_de_regions_exclues, 1);
  EXPECT_FLOAT_EQ(vp.ALOW(vp.nombre_de_regions_exclues), 39.0f);
  EXPECT_FLOAT_EQ(vp.AHIGH(vp.nombre_de_regions_exclues), 41.0f);
}

// The standard deviations a fit gives are those of its values: over fifty
// patterns of the same peak with their own counting noise, the mean
// deviation of the position and of the area is within 20 % of the scatter
// of the fitted values.
TEST_F(VantorFitDrivers, DeviationsAgreeWithTheScatterOverFiftyNoisyPatterns) {
  start();
  drv::answer_button("Profile fitting", rw::IDYES, true);
  constexpr int seeds = 50;
  struct Quantity {
    const char* name;
    int index;
    std::vector<double> values, deviations;
  };
  std::vector<Quantity> q = {{"position", 12, {}, {}}, {"area", 13, {}, {}}};
  for (int k = 0; k < seeds; ++k) {
    SCOPED_TRACE("seed " + std::to_string(k));
    vp.Npat = vp.nb_pattern_to_plot = 0;
    vp.nombre_de_regions_exclues = 0;
    one_peak_pattern(false, false, "scan.xy", 1000u + static_cast<unsigned>(k));
    one_peak_job(false);
    fit();
    ASSERT_TRUE(cwl_fit.cwl_controls.reached);
    for (Quantity& v : q) {
      v.values.push_back(cwl_fit.value(v.index));
      v.deviations.push_back(at1(cwl_fit.cwl_params.spv, v.index));
    }
  }
  for (const Quantity& v : q) {
    double mean = 0, spread = 0, deviation = 0;
    for (double x : v.values) mean += x / seeds;
    for (double x : v.values) spread += (x - mean) * (x - mean) / (seeds - 1);
    for (double s : v.deviations) deviation += s / seeds;
    const double scatter = std::sqrt(spread);
    EXPECT_NEAR(deviation / scatter, 1.0, 0.2) << v.name << ": mean deviation " << deviation << ", scatter " << scatter;
  }
}

// The values no peak can have are named, peak by peak, and mark the result.
TEST_F(VantorFitDrivers, UnphysicalPeaksAreNamedAndMarkTheResult) {
  start();
  one_peak_pattern(false);
  drv::answer_button("Profile fitting", rw::IDYES, true);
  one_peak_job(false);
  fit();
  ASSERT_TRUE(cwl_fit.cwl_controls.reached);
  EXPECT_TRUE(cwl_unphysical_peaks().empty());
  EXPECT_EQ(quendo_files.flag, "");
  const Cwl_Fit_Data fitted = cwl_fit;
  struct Case {
    int index;
    float value;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {12, 45.0f, "peak 1: the position 45.000 lies outside the fitted range 39.000 - 41.000"},
      {13, -5.0f, "peak 1: the intensity -5.0000 is not positive"},
      {13, std::nanf(""), "peak 1: a refined value is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    cwl_fit = fitted;
    at1(cwl_fit.cwl_params.pv, c.index) = c.value;
    EXPECT_EQ(cwl_unphysical_peaks(), std::vector<std::string>{c.problem});
  }
  cwl_fit = fitted;
  const int boxes = prompts_titled("t");
  drv::answer_button("t", 1);
  EXPECT_EQ(detail::untrusted_result("t", true, {"peak 1: x"}, true), "! not physical");
  EXPECT_EQ(prompts_titled("t"), boxes + 1);
  EXPECT_EQ(drv::prompts().back().message,
            " Convergence reached, but the result is not physical:\n peak 1: x\n The records of the result files carry "
            "\"! not physical\".");
  EXPECT_EQ(detail::untrusted_result("t", true, {}, true), "");
  EXPECT_EQ(prompts_titled("t"), boxes + 1) << "a trusted result asks nothing";
}

TEST_F(VantorFitDrivers, TheKalphaDoubletGivesItsPositionAreaAndRatio) {
  start();
  one_peak_pattern(true);
  one_peak_job(true);
  drv::answer_button("Profile fitting", rw::IDYES, true);
  fit();
  const Cwl_Fit_Data& f = cwl_fit;
  ASSERT_TRUE(f.cwl_controls.reached);
  EXPECT_NEAR(f.value(12), 40.0f, 0.002f);
  EXPECT_NEAR(f.value(13), 10000.0f, 100.0f);
  EXPECT_NEAR(f.value(1), 0.5f, 0.03f);
}

TEST_F(VantorFitDrivers, ATimeOfFlightPeakIsRecovered) {
  start();
  tof_peak_pattern("tof.dat", 1, 20261228u);
  Tof_Fit_Data& f = tof_fit;
  EXPECT_EQ(fit_tof_peak(), 0);
  ASSERT_TRUE(f.tof_controls.reached);
  EXPECT_NEAR(f.value(9), 20000.0f, 4.0f) << "within 0.02 %";
  EXPECT_NEAR(f.value(10), 20000.0f, 200.0f) << "within 1 %";
  EXPECT_EQ(prompts_titled("Vantor message: Profile fitting "), 1);
  for (const char* name : {"tof_PF.ref", "tof_PF.out", "tof_PF.new", "tof_TOF.prf"})
    EXPECT_TRUE(fs::exists(dir->file(name))) << name;
  std::size_t listed = 0;
  EXPECT_EQ(listed_files_missing(dir->path, listed), std::vector<std::string>{}) << "the window names its files";
  EXPECT_EQ(listed, 4u);
}

// A time-of-flight fit of data whose format no instrument code selects (an
// SPC file, format 16): its refined input names the file of the fitted
// points it writes beside it, with the code of that layout (10), and "Fit
// with TOF .PIK/.NEW" on it reads those points and fits again to the same
// values.
TEST_F(VantorFitDrivers, TheRefinedInputOfATimeOfFlightFitReadsBackAndFitsAgain) {
  start();
  tof_peak_pattern("tof.spc", 16, 5u);
  Tof_Fit_Data& f = tof_fit;
  fit_tof_peak();
  ASSERT_TRUE(f.tof_controls.reached);
  const Tof_Fit_Data written = f;
  const std::vector<std::string> lines = lines_of_file(dir->file("tof_PF.new"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "! Data file: tof_PF.xys (x, y, sigma: format 1)");
  EXPECT_EQ(refined_input_inst(lines, 6), 10);
  ASSERT_TRUE(fs::exists(dir->file("tof_PF.xys")));

  vp.Npat = vp.nb_pattern_to_plot = 0;
  f = Tof_Fit_Data{};
  drv::answer_file("Select Profile fitting input file to edit", dir->file("tof_PF.new"));
  drv::answer_file("Select a data file:", dir->file("tof_PF.xys"));
  ASSERT_TRUE(run_command(615));
  EXPECT_EQ(vp.fit_file_format, 1);
  EXPECT_TRUE(f.tof_controls.reached);
  ASSERT_EQ(f.Nbac, written.Nbac);
  ASSERT_EQ(f.Npeak, 1);
  expect_same_fit(f, written, 6 + written.Nbac + 6, 2e-4, 2e-4);
}

TEST_F(VantorFitDrivers, NamesListingAndARepeatedJob) {
  start();
  one_peak_pattern(false, false, "scan");  // a data name without "."
  one_peak_job(false);
  vp.create_IRF_file = true;
  vp.X_space = 1;
  // A resolution function loaded: the intrinsic profile components too.
  vp.IRF_known = true, vp.create_IPC_file = true, vp.IRESO = 1;
  vp.my_W = 0.004f, vp.my_U = vp.my_V = vp.my_X = vp.my_Y = vp.my_Z = 0.0f;
  drv::answer_button("Profile fitting", rw::IDYES, true);
  fit();
  for (const char* name :
       {"jzx_PF.ref", "jzx_PF.out", "jzx_PF.new", "jzx_PF.xrf", "jzx_PF.IRF", "jzx_PF.RST", "jzx_PF.IPC"})
    EXPECT_TRUE(fs::exists(name)) << name;
  // The result window lists them as they are written (a data name without
  // "." gives the files the stem "jzx").
  std::size_t listed = 0;
  EXPECT_EQ(listed_files_missing(fs::current_path(), listed), std::vector<std::string>{});
  EXPECT_EQ(listed, 5u) << "new, out, ref, xrf and the IRF file";
  const auto out = lines_of_file("jzx_PF.out");
  ASSERT_GT(out.size(), 12u);
  EXPECT_EQ(out[2], "            ------------------------------------ ");
  EXPECT_EQ(out[3], "                  --- PROGRAM: QUENDO ---");
  EXPECT_EQ(count_of(out, tlvr::fortran_io::fmt("(A,1X,F12.6)", " => 2Theta(init)    :", 39.0f)), 1);
  EXPECT_GT(count_of(out, " => Marquardt Least Squares Fitting for "), 0) << "the routine's own listing";
  const auto ref1 = lines_of_file("jzx_PF.ref"), irf1 = lines_of_file("jzx_PF.IRF"),
             rst1 = lines_of_file("jzx_PF.RST"), ipc1 = lines_of_file("jzx_PF.IPC");
  // The same job again: one more complete block in each appended file, the
  // earlier one intact; the listing replaced.
  one_peak_job(false);
  vp.quendo_again = true;
  fit();
  const auto ref2 = lines_of_file("jzx_PF.ref"), irf2 = lines_of_file("jzx_PF.IRF"),
             rst2 = lines_of_file("jzx_PF.RST"), ipc2 = lines_of_file("jzx_PF.IPC");
  EXPECT_EQ(count_of(ref1, " => TITLE: "), 1);
  EXPECT_EQ(count_of(ref2, " => TITLE: "), 2);
  ASSERT_GT(ref2.size(), ref1.size());
  EXPECT_TRUE(std::equal(ref1.begin(), ref1.end(), ref2.begin())) << "the first block stays as it was";
  EXPECT_EQ(irf2.size(), irf1.size() + 1) << "one more peak record, no second head";
  EXPECT_EQ(rst2.size(), rst1.size() + 1);
  EXPECT_EQ(count_of(ipc1, "! => Data file name: "), 1);
  EXPECT_EQ(count_of(ipc2, "! => Data file name: "), 1) << "the head once, in the new file";
  EXPECT_EQ(ipc2.size(), ipc1.size() + 1) << "the second job's peak line";
  EXPECT_TRUE(std::equal(ipc1.begin(), ipc1.end(), ipc2.begin()));
  EXPECT_EQ(count_of(lines_of_file("jzx_PF.out"), "--- PROGRAM: QUENDO ---"), 1) << "the listing is replaced";
}

TEST_F(VantorFitDrivers, ContinueAnsweredNoWritesTheResultsWithoutTheConvergenceBox) {
  start();
  one_peak_pattern(false, true);  // stored in descending 2theta
  one_peak_job(false, 1);
  std::swap(cwl_fit.Ang_init, cwl_fit.Ang_fin);  // the range given reversed
  drv::answer_button("Profile fitting", rw::IDNO, true);
  const int regions = vp.nombre_de_regions_exclues;
  fit();
  EXPECT_FALSE(cwl_fit.cwl_controls.reached);
  EXPECT_EQ(prompts_titled("Profile fitting"), 1);
  bool asked = false;
  for (const auto& p : drv::prompts()) asked = asked || (p.title == "Profile fitting" && p.message == "Continue ?");
  EXPECT_TRUE(asked);
  // No convergence box: the one box of the title says the fit did not
  // converge, and every record of its results carries the flag.
  ASSERT_EQ(prompts_titled("Vantor message: profile fitting "), 1);
  for (const auto& p : drv::prompts())
    if (p.title == "Vantor message: profile fitting ") {
      EXPECT_EQ(p.message.find(" Convergence not reached: the results are those of the last cycle."), 0u) << p.message;
      EXPECT_EQ(p.message.find("Convergence Reached"), std::string::npos);
    }
  EXPECT_EQ(vp.nombre_de_regions_exclues, regions);
  EXPECT_TRUE(fs::exists(dir->file("scan_PF.xrf")));
  const auto rst = lines_of_file("scan_PF.RST");
  int flagged = 0;
  for (const std::string& l : rst) flagged += l.ends_with("  ! not converged") ? 1 : 0;
  EXPECT_EQ(flagged, 1) << "the one peak's record";
  EXPECT_FLOAT_EQ(cwl_fit.Ang_init, 39.0f) << "exchanged";
  EXPECT_FLOAT_EQ(cwl_fit.Ang_fin, 41.0f);
  const Fit_Points& p = fit_points;
  ASSERT_EQ(p.n, 201);
  EXPECT_TRUE(std::is_sorted(p.x.begin(), p.x.end())) << "fitted in ascending 2theta";
}

TEST_F(VantorFitDrivers, AnExactPatternIsAFailedFitWithoutResults) {
  start();
  one_peak_job(false, 5);
  // The model's own values at the starting parameters, without noise.
  std::vector<float> x, y;
  std::vector<float> a;
  for (int j = 1; j <= 15; ++j)
    if (cwl_fit.flag(j) != 0) a.push_back(cwl_fit.value(j));
  cwl_fit.cwl_params.np = 15;
  for (int i = 0; i <= 200; ++i) {
    const float xi = 39.0f + 0.01f * static_cast<float>(i);
    float yi = 0;
    cw::sum_pv_peaks(i + 1, xi, yi, a, std::nullopt);
    x.push_back(xi);
    y.push_back(yi);
  }
  load("exact.xy", x, y);
  drv::answer_button("Profile fitting", rw::IDNO, true);
  EXPECT_EQ(fit(), 1);
  EXPECT_FALSE(fs::exists(dir->file("exact_PF.xrf")));
  EXPECT_FALSE(fs::exists(dir->file("exact_PF.new")));
}

TEST_F(VantorFitDrivers, SixteenPeaksMakeNoPerPeakCurves) {
  start();
  one_peak_pattern(false);
  Cwl_Fit_Data& f = cwl_fit;
  one_peak_job(false, 1);
  vp.npeak = 16;
  for (int k = 1; k <= 16; ++k) {
    const int j = f.peak_index(k);
    at1(f.cwl_params.pv, j) = 39.05f + 0.12f * static_cast<float>(k - 1);
    at1(f.cwl_params.pv, j + 1) = 500.0f;
    at1(f.cwl_params.code, j) = at1(f.cwl_params.code, j + 1) = 0;
  }
  at1(f.cwl_params.code, f.peak_index(1) + 1) = 1;
  drv::answer_button("Profile fitting", rw::IDNO, true);
  fit();
  EXPECT_EQ(fit_points.curves.columns(), 0);
  vp.npeak = 15;
  f.Npeak = 15;
  fit();
  EXPECT_EQ(fit_points.curves.columns(), 15);
}

TEST_F(VantorFitDrivers, ATimeOfFlightDataNameWithoutADotGivesEmptyStems) {
  start();
  // Stored in descending time of flight: fitted in that order.
  std::vector<float> x, y;
  for (int i = 100; i >= 0; --i) x.push_back(19900.0f + 2.0f * i), y.push_back(50.0f + (i == 50 ? 500.0f : 0.0f));
  load("tofdata", x, y);
  Tof_Fit_Data& f = tof_fit;
  f = Tof_Fit_Data{};
  f.TOF_init = 19900.0f, f.TOF_fin = 20100.0f, f.Nbac = 2, f.Ncyc = 2, f.d_to_tof = 10000.0f;
  const float v[14] = {0.05f, 0.02f, 0.0f, 25.0f, 0.0f, 0.0f, 50.0f, 50.0f, 20000.0f, 1000.0f, 0, 0, 0, 0};
  for (int j = 1; j <= 14; ++j) at1(f.tof_params.pv, j) = v[j - 1];
  at1(f.tof_params.code, 10) = 1;
  vp.npeak = 1;
  drv::answer_button("Profile fitting", rw::IDNO, true);
  int outcome = 0;
  tof_profile_fitting(outcome);
  for (const char* name : {"_PF.ref", "_PF.out", "_PF.new"}) EXPECT_TRUE(fs::exists(name)) << name;
  ASSERT_EQ(fit_points.n, 101);
  EXPECT_TRUE(std::is_sorted(fit_points.x.rbegin(), fit_points.x.rend())) << "the stored order";
  EXPECT_FLOAT_EQ(f.TOF_init, 19900.0f);
  EXPECT_FLOAT_EQ(f.TOF_fin, 20100.0f);
  const auto out = lines_of_file("_PF.out");
  ASSERT_GT(out.size(), 10u);
  EXPECT_EQ(out[4], "                (version 0.1 January 2003) ");
  EXPECT_EQ(count_of(out, tlvr::fortran_io::fmt("(A,F14.3)", " => TOF(init)       : ", 19900.0f)), 1);
}

TEST_F(VantorFitDrivers, AResultFileThatCannotBeWrittenIsNamedInABox) {
  start();
  one_peak_pattern(false);
  one_peak_job(false, 1);
  fs::create_directories(dir->file("scan_PF.ref"));  // a folder where the file would be
  drv::answer_button("Profile fitting", rw::IDNO, true);
  fit();
  int boxes = 0;
  for (const auto& p : drv::prompts())
    boxes += p.message == "! Error writing the " + dir->file("scan_PF.ref") + " file !" ? 1 : 0;
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(fs::exists(dir->file("scan_PF.xrf"))) << "the other results are written";
}

TEST_F(VantorFitDrivers, ThePatternsOwnSigmasGiveTheWeights) {
  start();
  std::ostringstream out;
  for (int i = 0; i <= 200; ++i) out << 39.0 + 0.01 * i << " " << 200 + (i == 100 ? 800 : 0) << " 4\n";
  write_file(dir->file("sig.xy"), out.str());
  vp.current_file_name = dir->file("sig.xy");
  vp.Num_file_format = 1;
  lecture_fichier();
  ASSERT_TRUE(vp.Lecture_ok);
  vp.num_file_on_screen = 1;
  vp.fit_file_name = dir->file("sig.xy");
  one_peak_job(false, 1);
  drv::answer_button("Profile fitting", rw::IDNO, true);
  fit();
  ASSERT_EQ(fit_points.n, 201);
  ASSERT_TRUE(vp.sigma(1).value) << "the third column holds the sigmas";
  EXPECT_FLOAT_EQ(fit_points.w[0], 1.0f / 16.0f) << "w = 1 / sigma^2";
}

// The data file of a fit: named by the fit profile on display, read when no
// pattern is loaded; a damaged profile is said and the file kept.
TEST_F(VantorFitDrivers, AFitProfileOnDisplayNamesTheDataFile) {
  start();
  one_peak_pattern(false, false, "real.xy");
  vp.Npat = vp.nb_pattern_to_plot = vp.num_file_on_screen = 0;  // nothing loaded: the fit reads its file
  vp.file_type.XRF = true;
  vp.fit_file_name = dir->file("scan.xy");  // the code: "scan"
  vp.fit_file_format = 9;
  write_file(dir->file("scan_PF.xrf"), " => TITLE: scan\n => Data file name: " + dir->file("real.xy") +
                                           "   \n => Instrm        :    1\n");
  fit_kept();
  EXPECT_EQ(vp.fit_file_name, dir->file("real.xy"));
  EXPECT_EQ(vp.fit_file_format, 1);
  ASSERT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.data_file(1).path, dir->file("real.xy"));
  EXPECT_EQ(vp.fichier_reduit, "real.xy");
  EXPECT_TRUE(cwl_fit.cwl_controls.reached);
  EXPECT_NEAR(cwl_fit.value(12), 40.0f, 0.002f);
  EXPECT_TRUE(fs::exists(dir->file("scan_PF.ref"))) << "the results keep the code";

  // Damaged profiles: the box, and the shown pattern's own file.
  const std::string said = " Problem reading the data file name in " + dir->file("scan") + "_PF.xrf";
  for (const char* text : std::initializer_list<const char*>{"", " => TITLE: scan\n Data file name\n => Instrm        :    1\n",
                           " => TITLE: scan\n => Data file name:   \n => Instrm        :    1\n",
                           " => TITLE: scan\n => Data file name: x.xy\n => Instrm        :  one\n",
                           " => TITLE: scan\n => Data file name: x.xy\n", nullptr}) {
    SCOPED_TRACE(text ? text : "(no file)");
    if (text)
      write_file(dir->file("scan_PF.xrf"), text);
    else
      fs::remove(dir->file("scan_PF.xrf"));
    vp.fit_file_name = dir->file("scan.xy");
    const int before = count_said(said);
    fit_kept();
    EXPECT_EQ(count_said(said), before + 1);
    EXPECT_EQ(vp.fit_file_name, dir->file("real.xy"));
    EXPECT_TRUE(cwl_fit.cwl_controls.reached);
  }

  // The profile table of a job of an older version, its name upper-cased,
  // is read when it is the only one.
  fs::remove(dir->file("scan_PF.xrf"));
  write_file(dir->file("scan_PF.XRF"), " => TITLE: scan\n => Data file name: " + dir->file("real.xy") +
                                           "\n => Instrm        :    1\n");
  vp.fit_file_name = dir->file("scan.xy");
  vp.fit_file_format = 9;
  const int boxes = count_said(said);
  fit_kept();
  EXPECT_EQ(count_said(said), boxes) << "read without a problem";
  EXPECT_EQ(vp.fit_file_name, dir->file("real.xy"));
  EXPECT_EQ(vp.fit_file_format, 1);
}

// A pattern its reader marked as not to be read again is copied into
// pattern 1 with counting sigmas and fitted, its file never opened.
TEST_F(VantorFitDrivers, APatternNotToBeReadAgainIsCopiedAndFitted) {
  start();
  load_flat();
  one_peak_pattern(false, false, "detector.xy");
  ASSERT_EQ(vp.Npat, 2);
  vp.num_file_on_screen = 2;
  vp.data_file(2).read_once = true;
  fs::remove(dir->file("detector.xy"));
  vp.fit_file_pending = true;  // even a waiting file is not read
  const float y7 = vp.Y(7, 2);
  fit_kept();
  ASSERT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.num_file_on_screen, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 201);
  EXPECT_EQ(vp.data_file(1).path, dir->file("detector.xy"));
  EXPECT_FLOAT_EQ(vp.Y(7, 1), y7);
  EXPECT_FLOAT_EQ(vp.sigY(7, 1), std::sqrt(y7));
  EXPECT_FLOAT_EQ(fit_points.w[6], 1.0f / y7);
  EXPECT_TRUE(cwl_fit.cwl_controls.reached);
  EXPECT_NEAR(cwl_fit.value(12), 40.0f, 0.002f);
  // Counts of zero and nearly zero take sigma 1.
  vp.Y(1, 1) = 0.0f, vp.Y(2, 1) = 1.0e-12f, vp.Y(3, 1) = 4.0f;
  ASSERT_TRUE(detail::establish_pattern(true));
  EXPECT_FLOAT_EQ(vp.sigY(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(vp.sigY(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(vp.sigY(3, 1), 2.0f);
}

// A file chosen in the file dialog and waiting is read by a
// constant-wavelength fit, which fits it; a time-of-flight fit keeps the
// loaded pattern.
TEST_F(VantorFitDrivers, AWaitingFileIsReadOnlyByTheConstantWavelengthFit) {
  start();
  load_flat();
  vp.num_file_on_screen = 1;
  one_peak_pattern(false, false, "chosen.xy");
  vp.Npat = vp.nb_pattern_to_plot = 1;  // only flat.xy loaded; chosen.xy waits
  vp.num_file_on_screen = 1;
  vp.fit_file_name = dir->file("chosen.xy");
  vp.fit_file_format = 1;
  vp.fit_file_pending = true;
  EXPECT_TRUE(detail::establish_pattern(false));
  EXPECT_EQ(vp.Npat, 1) << "time of flight: no waiting-file check";
  EXPECT_TRUE(vp.fit_file_pending);
  EXPECT_TRUE(detail::establish_pattern(true));
  EXPECT_FALSE(vp.fit_file_pending) << "the mark is cleared";
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.num_file_on_screen, 2);
  EXPECT_EQ(vp.data_file(2).path, dir->file("chosen.xy"));
  // Through the fit: the waiting file is read and fitted.
  vp.Npat = vp.nb_pattern_to_plot = vp.num_file_on_screen = 1;
  vp.file_type.XRF = false;
  vp.fit_file_pending = true;
  fit_kept();
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_EQ(fit_points.n, 201);
  EXPECT_TRUE(cwl_fit.cwl_controls.reached);
  EXPECT_NEAR(cwl_fit.value(12), 40.0f, 0.002f);
}
