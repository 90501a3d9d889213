// The result files, the result windows and the fit plots of the profile
// fitting: the refined input read back field by field, the profile tables
// and their precision, the Thompson-Cox-Hastings split, the agreement
// factors, the instrumental corrections with apparent sizes, the
// placeholders of a non-Voigtian peak, and the curves of the fit plot with
// their files.
#include <cmath>
#include <random>
#include <sstream>

#include "cw_peak_model.h"
#include "instrument_resolution.h"
#include "profile_file_reader.h"
#include "tch_width_split.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powderprofiles_finger.h"
#include "tof_peak_model.h"
#include "vantor_kit.h"
#include "fit_test_support.h"
#include "vantor_test_support.h"
#include "fit_drivers.h"
#include "fit_results.h"
#include "fit_plots.h"

using namespace vantor;
using namespace vantor_test;
namespace cw = vantor::cw_diffraction_pv;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

namespace {

constexpr double pi = 3.141592653589793;

// The tests built on this fixture call start() first, because peaks() and window() take their
// paths from the scratch directory. Then peaks() puts the program in the state after a fit, the
// test switches on the options it wants, and window() writes the results and closes the files for
// reading.
class VantorFitResults : public Started_Test {
 protected:
  void start() {
    start_in("results", "[OPTIONS]\n");
    open_main_window();
    tlvr::powderprofiles_finger::init_prof_val();
    // The answer is registered in advance because several paths here raise a box with this title,
    // among them a failed split and the announcement of the IPC file.
    drv::answer_button("Vantor message:", 1, true);
  }
  // Peaks (position, intensity, width, mixing) as the fit data after a
  // fit: W = 0 so that each width is its shift, eta0 = 0; one model pass.
  void peaks(const std::vector<std::array<float, 4>>& list, int nbac = 2) {
    Cwl_Fit_Data& f = cwl_fit;
    f = Cwl_Fit_Data{};
    // Job type 2 has a K-alpha2 to K-alpha1 ratio of 0, so a peak here is one line and its width
    // is not mixed with a doublet's.
    f.Jobt = 2, f.Nbac = nbac, f.Npeak = static_cast<int>(list.size());
    f.Ang_init = 20.0f, f.Ang_fin = 80.0f;
    f.Lambda1 = f.Lambda2 = 1.5406f;
    vp.alpha1 = vp.alpha2 = 1.5406f;
    // The points are spread evenly over 20 to 80: two give 20 and 80, three give 20, 50 and 80.
    // The max keeps the divisor at 1 for a single point, which lands on 20.
    for (int i = 1; i <= nbac; ++i) f.bg_pos(i) = 20.0f + 60.0f * static_cast<float>(i - 1) / std::max(1, nbac - 1);
    // Slots 1 to 9 hold the global parameters, so the background values start at slot 10.
    for (int i = 1; i <= nbac; ++i) at1(f.cwl_params.pv, 9 + i) = 100.0f;
    for (std::size_t k = 0; k < list.size(); ++k) {
      // Peaks are numbered from 1, and the four values of a peak take consecutive slots from its
      // index on, position first.
      const int j = f.peak_index(static_cast<int>(k) + 1);
      for (int m = 0; m < 4; ++m) at1(f.cwl_params.pv, j + m) = list[k][static_cast<std::size_t>(m)];
      // The position alone gets a nonzero code, which is why the tests that read codes back expect
      // 1, 0, 0, 0.
      at1(f.cwl_params.code, j) = 1;
    }
    // Nine globals, the background values and four values per peak: two peaks on two background
    // points make 2 + 9 + 8 = 19.
    f.cwl_params.np = nbac + 9 + 4 * f.Npeak;
    vp.npeak = f.Npeak;
    // The model takes the free values packed in parameter order, without the fixed ones. With the
    // codes set above that is one position per peak.
    std::vector<float> a;
    for (int j = 1; j <= f.cwl_params.np; ++j)
      if (f.flag(j) != 0) a.push_back(f.value(j));
    // The intensity returned is not used; the pass is made for the state it leaves to the result
    // writers.
    float y = 0;
    cw::sum_pv_peaks(1, 20.0f, y, a, std::nullopt);
    // This reset also clears the open marks and the outcome flag, so a test has to set irf_open,
    // ipc_open or flag after calling peaks(), not before.
    quendo_files = Fit_Result_Files{};
    quendo_files.code = dir->file("job");
    quendo_files.ref_name = dir->file("job_PF.ref");
    quendo_files.irf_name = dir->file("job_PF.IRF");
    quendo_files.ipc_name = dir->file("job_PF.IPC");
    quendo_files.rst_name = dir->file("job_PF.RST");
    // REF and RST are marked open for every test. IRF and IPC stay as the reset left them until a
    // test opens them.
    quendo_files.ref_open = quendo_files.rst_open = true;
    vp.fit_file_name = dir->file("job.dat");
    vp.fichier_reduit = "job.dat";
  }
  // Observed and calculated profiles are both 100 at every point, with the weight 1/100, so the
  // difference is zero and the per-peak records are what matters.
  void window(int n = 3) {
    std::vector<float> y(static_cast<std::size_t>(n), 100.0f), yc(static_cast<std::size_t>(n), 100.0f),
        w(static_cast<std::size_t>(n), 0.01f);
    cwl_xrf_output_window(1.0f, n, y, yc, w);
    // The files are closed before a test reads them back, so that no record is still waiting in a
    // buffer.
    close_result_files();
  }
};

}  // namespace

TEST_F(VantorFitResults, TheSplitSolvesBothRelations) {
  start();
  // The mixings run from nearly Gaussian to nearly Lorentzian, at a constant total width of 0.12.
  for (const float eta : {0.05f, 0.3f, 0.5f, 0.8f, 0.95f}) {
    tch.h = 0.12f;
    tch.eta = eta;
    ASSERT_TRUE(tch_split());
    const float q = tch.ratio;
    // The ratio q = HL/H has to give back the mixing through the polynomial. For scale, q = 0.5
    // gives 0.683 - 0.119 + 0.014 = 0.578, and q = 1 gives 1.36603 - 0.47719 + 0.11116 = 1.
    EXPECT_NEAR(1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q, eta, 1e-6f);
    // The second relation: the Gaussian and Lorentzian widths together have to rebuild the total
    // width that was split.
    EXPECT_NEAR(tch_fwhm(tch.hg, tch.hl), 0.12f, 1e-5f);
  }
  // No sign change in the bracket: the box, Lecture_ok false.
  tch.eta = 1.5f;
  // The polynomial climbs from 0 at q = 0 to 1 at q = 1, so no ratio in that range reaches 1.5 and
  // the solver has nothing to find.
  EXPECT_FALSE(tch_split());
  // The count covers the whole test, so it also shows that the five solvable mixings raised no
  // box.
  EXPECT_EQ(prompts_titled("Vantor message:"), 1);
}

TEST_F(VantorFitResults, AgreementFactorsOfAHandCheckedCase) {
  // The weights are 1/y, so the sum of w y^2 is 100 + 200 + 300 = 600, the same as the sum of y.
  // Both denominators can therefore be checked with one number.
  const std::vector<float> y = {100, 200, 300}, yc = {110, 190, 300}, w = {0.01f, 0.005f, 1.0f / 300};
  const Agreement_Factors a = agreement_factors(3, y, yc, w, 1);
  // S = 600; sum |d| = 20; sum w d^2 = 1 + 0.5 = 1.5.
  EXPECT_NEAR(a.rp, 100.0 * 20.0 / 600.0, 1e-6);
  // This comes to 100 * sqrt(0.0025) = 5 percent.
  EXPECT_NEAR(a.rwp, 100.0 * std::sqrt(1.5 / 600.0), 1e-6);
  // Three points less the one refined parameter passed as the last argument leave 2 degrees of
  // freedom, hence 100 * sqrt(2/600), about 5.77 percent.
  EXPECT_NEAR(a.rexp, 100.0 * std::sqrt(2.0 / 600.0), 1e-6);
}

TEST_F(VantorFitResults, RefinedInputAndProfileTable) {
  start();
  peaks({{30.0f, 1200.5f, 0.1f, 0.4f}, {50.0f, 800.25f, 0.12f, 0.3f}});
  Cwl_Fit_Data& f = cwl_fit;
  // The settings differ from one another, so values written into each other's columns would show
  // when the control line is read back.
  f.Ncyc = 7, f.Inte = 1, f.Corr = 50;
  f.cwl_controls.constr = true;
  // The percentage is a real number here but an integer column in the file, so 12.6 has to come
  // back as 13.
  f.cwl_controls.percent = 12.6f;
  vp.create_IRF_file = false;
  const std::vector<float> x = {30.0f, 40.0f, 50.0f}, y = {500, 120, 400}, yc = {490, 118, 405};
  // The argument 4 comes back below as the instrument code of the control line.
  cwl_output_files(3, x, y, yc, 4, 1.25f);
  const auto l = lines_of_file(dir->file("job_PF.new"));
  ASSERT_EQ(l.size(), 2u + 1 + 1 + 1 + 9 + 2 + 2 + 2 + 2 + 1);
  EXPECT_EQ(l[0], " => TITLE: job.dat");
  EXPECT_EQ(l[1].size(), 96u);
  float a0 = 0, a1 = 0;
  int nbac = 0, npeak = 0, ncyc = 0, inte = 0, inst = 0, jobt = 0, cont = 0, weight = 0, corr = 0, constr = 0,
      percent = 0, irf = 0;
  // The fixed columns are read with the format itself instead of splitting at blanks, so a shifted
  // column fails even where the numbers look right. A return of 0 means that all fields were
  // converted.
  ASSERT_EQ(fio::read_formatted(l[2], "(2F10.4,9I6,1X,I6,3X,I6,I6)", a0, a1, nbac, npeak, ncyc, inte, inst, jobt, cont,
                                weight, corr, constr, percent, irf),
            0);
  EXPECT_EQ(std::vector<int>({nbac, npeak, ncyc, inte, inst, jobt, constr, percent, irf}),
            std::vector<int>({2, 2, 7, 1, 4, 2, 1, 13, 0}));
  EXPECT_FLOAT_EQ(a0, 20.0f);
  // The peaks read back within the written decimals, with their codes.
  float pos = 0, inten = 0, dg = 0, de = 0;
  int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  ASSERT_EQ(fio::read_formatted(l[21], "(F14.6,F14.2,2F14.6,4I3)", pos, inten, dg, de, c1, c2, c3, c4), 0) << l[21];
  EXPECT_FLOAT_EQ(pos, 50.0f);
  // Intensities are written with two decimals, so half a unit of the last one, 0.005, is the
  // largest rounding allowed. Widths have six decimals and a tighter limit.
  EXPECT_NEAR(inten, 800.25f, 0.005f);
  EXPECT_NEAR(dg, 0.12f, 1e-6f);
  EXPECT_EQ(std::vector<int>({c1, c2, c3, c4}), std::vector<int>({1, 0, 0, 0}));
  EXPECT_EQ(l.back().substr(0, 10), "!  Chi2 = ");
  EXPECT_EQ(l[5], fio::fmt("(F16.6,4X,I2,5X,A)", 0.0f, 0, " <= Kalph2/Kalph1 ratio      &  Flag "));
  EXPECT_EQ(l[6].substr(l[6].size() - 3), "\"  ");
  // The profile table: n = 3 points with Npeak = n - 1 = 2 peaks.
  const auto t = lines_of_file(dir->file("job_PF.xrf"));
  // Seven head lines and three points. Profile and peaks share the rows: the first two rows carry
  // a point and a peak, and the third has run out of peaks and is shorter. One peak less than
  // points tests exactly that edge.
  ASSERT_EQ(t.size(), 7u + 3);
  EXPECT_EQ(t[7].size(), 97u) << "a peak record";
  EXPECT_EQ(t[8].size(), 97u);
  EXPECT_EQ(t[9].size(), 50u) << "one profile-only record";
  // A title that already holds the prefix gets no second one.
  vp.fit_from_pik = true;
  // With fit_from_pik set, the title comes from the fit data; before, it was built from the
  // reduced name of the data file.
  f.title = " => TITLE: from the input";
  cwl_output_files(3, x, y, yc, 4, 1.25f);
  EXPECT_EQ(lines_of_file(dir->file("job_PF.xrf"))[0], " => TITLE: from the input");
  vp.fit_from_pik = false;
  // No background point: the two comment lines alone.
  peaks({{30.0f, 1000.0f, 0.1f, 0.4f}}, 0);
  cwl_output_files(3, x, y, yc, 4, 1.25f);
  const auto nb = lines_of_file(dir->file("job_PF.new"));
  EXPECT_EQ(nb[14], "!  Background Parameters:");
  EXPECT_EQ(nb[15], "!    2Theta/TOF/Energy   Background    Flag");
  EXPECT_EQ(nb[16], "!  Reflection Parameters:");
}

TEST_F(VantorFitResults, TimeOfFlightTableTakesItsDecimalsFromTheHighestCount) {
  start();
  Tof_Fit_Data& f = tof_fit;
  f = Tof_Fit_Data{};
  f.Nbac = 2, f.Npeak = 1, f.d_to_tof = 10000.0f, f.TOF_init = 1000.0f, f.TOF_fin = 3000.0f;
  f.bg_pos(1) = 1000.0f, f.bg_pos(2) = 3000.0f;
  // Two background values, six globals and six values for the one peak make 14 parameters, and
  // slot 9, set next, is that peak's position.
  f.tof_params.np = 14;
  at1(f.tof_params.pv, 9) = 2000.0f;
  quendo_files.code = dir->file("tof");
  vp.fichier_reduit = "tof.dat";
  const std::vector<float> x = {1000.0f, 2000.0f, 3000.0f}, yc = {1, 2, 3};
  // The cases sit on both sides of a threshold: 100 gets three decimals and 99.9 gets four, while
  // 12345 is left with one. Each then takes seven characters of the eight-character column.
  for (const auto& [top, decimals] : std::vector<std::pair<float, int>>{{100.0f, 3}, {99.9f, 4}, {12345.0f, 1}}) {
    // The varied count is the largest of the three in every case, so it alone decides the decimals
    // of the whole table.
    const std::vector<float> y = {10.0f, top, 20.0f};
    tof_output_files(3, x, y, yc);
    const auto l = lines_of_file(dir->file("tof_TOF.prf"));
    ASSERT_EQ(l.size(), 4u + 3);
    EXPECT_EQ(l[0], "TITLE: tof.dat");
    EXPECT_EQ(l[3], " T.O.F.\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK");
    std::string field = l[5].substr(13, 8);  // Yobs of the second point, after its tab
    EXPECT_EQ(field, fio::fmt("(F8." + std::to_string(decimals) + ")", top)) << top;
    // The peak's mark stands in the row of the first point although the peak lies at 2000, the
    // second point: the list of peaks fills the rows from the top, whatever the positions are.
    EXPECT_NE(l[4].find("\t(  0  0  0)\t  0"), std::string::npos) << l[4];
  }
  // The head read as the engine's profile layout: one phase, three points,
  // the d-to-TOF coefficient among the constants.
  const auto l = lines_of_file(dir->file("tof_TOF.prf"));
  int phases = 0, points = 0, xkind = 0;
  float l1 = 0, l2 = 0, zero = 0, dtt1 = 0, dtt2 = 0;
  ASSERT_EQ(fio::read_formatted(l[1], "(I3,I7,5F12.5,I5)", phases, points, l1, l2, zero, dtt1, dtt2, xkind), 0);
  EXPECT_EQ(phases, 1);
  EXPECT_EQ(points, 3);
  EXPECT_FLOAT_EQ(dtt1, 10000.0f);
  EXPECT_EQ(xkind, 1) << "time of flight";
}

// The time-of-flight table loads through the reader of the engine's profile
// files as a time-of-flight profile: observed, calculated, difference and
// one mark per peak at its fitted position.
TEST_F(VantorFitResults, TimeOfFlightTableLoadsAsAnEngineProfile) {
  start();
  vp.run_Vantor_by_command_line = true;
  Tof_Fit_Data& f = tof_fit;
  f = Tof_Fit_Data{};
  f.Nbac = 2, f.Npeak = 2, f.d_to_tof = 10000.0f, f.TOF_init = 19000.0f, f.TOF_fin = 21000.0f;
  f.bg_pos(1) = 19000.0f, f.bg_pos(2) = 21000.0f;
  // Six globals come first in a time-of-flight job, so slots 7 and 8 are the two background
  // values.
  at1(f.tof_params.pv, 7) = at1(f.tof_params.pv, 8) = 50.0f;
  f.tof_params.np = f.Nbac + 6 + 6 * f.Npeak;
  // Both positions lie between the points, which are 500 apart, so a mark taken from the profile's
  // own abscissas would not pass.
  at1(f.tof_params.pv, f.peak_index(1)) = 19600.25f;
  at1(f.tof_params.pv, f.peak_index(2)) = 20400.5f;
  quendo_files.code = dir->file("tof");
  vp.fichier_reduit = "tof.dat";
  const std::vector<float> x = {19000.0f, 19500.0f, 20000.0f, 20500.0f, 21000.0f};
  const std::vector<float> y = {50.5f, 310.25f, 60.0f, 420.75f, 49.5f}, yc = {51.0f, 300.0f, 62.5f, 415.0f, 50.0f};
  tof_output_files(5, x, y, yc);

  vp.Npat = vp.nb_pattern_to_plot = 0;
  // The flags start out as an angular pattern, so the checks after loading pass only if the reader
  // itself switches them to time of flight.
  vp.data_2theta = true, vp.data_tof = false;
  vp.current_file_name = dir->file("tof_TOF.prf");
  vp.Num_file_format = 101;
  lecture_rietveld_file();
  ASSERT_TRUE(vp.Lecture_ok) << testing::PrintToString(prompts_titled("Vantor message:"));
  EXPECT_TRUE(vp.data_tof);
  EXPECT_FALSE(vp.data_2theta);
  // The four patterns are the observed, calculated and difference curves, then the peak marks,
  // which have one point per peak instead of one per abscissa.
  ASSERT_EQ(vp.Npat, 4);
  for (int s = 1; s <= 3; ++s) ASSERT_EQ(vp.nombre_de_points(s), 5) << s;
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(vp.X(i, 1), at1(x, i), 1e-3f) << i;
    // Three decimals for a highest count below 1000: within them.
    EXPECT_NEAR(vp.Y(i, 1), at1(y, i), 5e-4f) << i;
    EXPECT_NEAR(vp.Y(i, 2), at1(yc, i), 5e-4f) << i;
  }
  ASSERT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_NEAR(vp.X(1, 4), 19600.25f, 1e-3f);
  EXPECT_NEAR(vp.X(2, 4), 20400.5f, 1e-3f);
  EXPECT_FLOAT_EQ(vp.GLB8, 10000.0f) << "the d-to-TOF coefficient";
}

TEST_F(VantorFitResults, ResultWindowWithPlaceholdersAndARepeatedFit) {
  start();
  // The second mixing is above 1, which no ratio HL/H from 0 to 1 can give, so this peak cannot be
  // split and gets the placeholders.
  peaks({{30.0f, 1000.0f, 0.1f, 0.4f}, {50.0f, 900.0f, 0.12f, 1.2f}});
  vp.create_IRF_file = true;
  quendo_files.irf_open = true;
  vp.quendo_again = true;
  vp.X_space = 1;
  vp.IRF_known = true, vp.IRESO = 1, vp.create_IPC_file = true;
  // With U, V, X, Y and Z at 0 the instrument has a constant Gaussian width of sqrt(0.001), about
  // 0.032, below the 0.1 of the first peak, so a sample width remains.
  vp.my_W = 0.001f, vp.my_U = vp.my_V = vp.my_X = vp.my_Y = vp.my_Z = 0.0f;
  quendo_files.ipc_open = true;
  window();
  EXPECT_TRUE(has_line(lines_of_file(dir->file("job_PF.IPC")), "   <<< problem: non Voigtian profile !"));
  const auto w = window_lines(vp.quendo_text_window);
  EXPECT_TRUE(has_line(w, std::string(120, '-')));
  EXPECT_TRUE(has_line(w, "!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 "));
  EXPECT_TRUE(has_line(w, "_PF.IRF:  instrumental resolution file"));
  EXPECT_TRUE(has_line(w, "   >> Average apparent size and standard deviation (anisotropy): "));
  const auto ref = lines_of_file(dir->file("job_PF.ref"));
  ASSERT_EQ(ref.size(), 2u + 1 + 2);
  EXPECT_EQ(ref[1], " => TITLE: " + dir->file("job.dat"));
  // The Voigtian peak: its widths; the other: five placeholders.
  EXPECT_EQ(ref[3].find("******"), std::string::npos);
  // The sum steps over position and intensity with their deviations, and over width and mixing
  // with theirs. The next 50 characters are five placeholders of ten each.
  EXPECT_EQ(ref[4].substr(12 + 12 + 1 + 24 + 1 + 48, 50), std::string("    ******    ******    ******    ******    ******"));
  const auto irf = lines_of_file(dir->file("job_PF.IRF"));
  ASSERT_EQ(irf.size(), 2u);
  EXPECT_NE(irf[1].find("    ******    ******"), std::string::npos);
  // The split of the first peak in the REF record: HG and HL recombine.
  float p = 0, sp = 0, in = 0, sin = 0, fwhm = 0, sf = 0, eta = 0, se = 0, hg2 = 0, hg = 0, hl = 0;
  ASSERT_EQ(fio::read_formatted(ref[3], "(2F12.6,1X,2F12.2,1X,7F12.6)", p, sp, in, sin, fwhm, sf, eta, se, hg2, hg, hl),
            0);
  EXPECT_NEAR(tch_fwhm(hg, hl), 0.1f, 2e-5f);
}

// A result not to be trusted ends each per-peak record of the REF file with
// its flag, as it ends those of the RST file; the peak of a mixing below 0
// keeps its placeholders and is flagged too. A trusted result has none.
TEST_F(VantorFitResults, AnUntrustedResultFlagsItsRefRecords) {
  // All three outcomes run in one test, and start() and peaks() are repeated so that no records of
  // the pass before are counted.
  for (const std::string flag : {"! not converged", "! not physical", ""}) {
    SCOPED_TRACE(flag);
    start();
    // The mixing -0.2 lies below the range of the split, as 1.2 lies above it in the test before.
    peaks({{30.0f, 1000.0f, 0.1f, 0.4f}, {50.0f, 900.0f, 0.12f, -0.2f}});
    vp.create_IRF_file = false;
    vp.X_space = 1;
    // The flag is set after peaks(), which resets the structure holding it.
    quendo_files.flag = flag;
    window();
    const std::string end = flag.empty() ? std::string() : "  " + flag;
    const auto ref = lines_of_file(dir->file("job_PF.ref"));
    ASSERT_EQ(ref.size(), 2u + 1 + 2);
    const auto rst = lines_of_file(dir->file("job_PF.RST"));
    ASSERT_GE(rst.size(), 2u);
    // With two peaks, the last two lines of either file are the per-peak records.
    for (const std::vector<std::string>& records :
         {std::vector<std::string>(ref.end() - 2, ref.end()), std::vector<std::string>(rst.end() - 2, rst.end())}) {
      for (const std::string& record : records) {
        SCOPED_TRACE(record);
        EXPECT_TRUE(record.ends_with(end));
        // An empty ending matches any string, so for the trusted result this search for an
        // exclamation mark is the check that counts.
        EXPECT_EQ(record.find('!') == std::string::npos, flag.empty());
      }
    }
    EXPECT_NE(ref[4].find("    ******    ******    ******    ******    ******"), std::string::npos);
  }
}

TEST_F(VantorFitResults, InstrumentalCorrectionsGiveTheApparentSizes) {
  start();
  // The instrument: HGi = 0.05, HLi = 0.02 at every angle (IRESO 1).
  vp.IRF_known = true, vp.IRESO = 1, vp.create_IPC_file = true, vp.X_space = 1;
  // The Gaussian width is the root of W, sqrt(0.0025) = 0.05, and the Lorentzian width is Z alone.
  // U, V, X and Y, which would bring in the angle, are 0.
  vp.my_U = vp.my_V = 0.0f, vp.my_W = 0.0025f, vp.my_X = vp.my_Y = 0.0f, vp.my_Z = 0.02f;
  const float lambda = 1.5406f, size = 500.0f, hg_s = 0.04f;
  std::vector<std::array<float, 4>> list;
  std::vector<float> expected;
  for (const float tth : {30.0f, 60.0f}) {
    const double theta = tth * pi / 360.0;
    // Size broadening as a Lorentzian: the integral breadth lambda / (size cos theta) in degrees,
    // times 2/pi for the full width at half maximum. At 2theta = 30 this is 0.1828 * 0.6366, about
    // 0.116 degrees.
    const float hl_s = static_cast<float>(2.0 / pi * 180.0 / pi * lambda / (size * std::cos(theta)));
    // Gaussian widths add in squares and Lorentzian widths linearly, so the first comes to
    // sqrt(0.0025 + 0.0016), about 0.064. The result window has to undo both to find the sample's
    // part.
    const float hg = std::sqrt(0.05f * 0.05f + hg_s * hg_s), hl = 0.02f + hl_s;
    const float h = tch_fwhm(hg, hl), q = hl / h;
    const float eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
    list.push_back({tth, 10000.0f, h, eta});
    float beta = 0;
    // The widths become integral breadths first: a Gaussian of 0.04 gives about 0.0426, and the
    // Lorentzian factor pi/2 cancels the 2/pi above.
    calcul_beta(static_cast<float>(0.5 * hg_s * std::sqrt(pi / std::log(2.0))), static_cast<float>(hl_s * pi / 2),
                beta);
    // The Gaussian part of the sample adds to the breadth, so the expected size comes out below
    // the 500 that went into the Lorentzian part.
    expected.push_back(static_cast<float>(lambda / (std::cos(theta) * beta * pi / 180.0)));
  }
  peaks(list);
  quendo_files.ipc_open = true;
  window();
  const auto ipc = lines_of_file(dir->file("job_PF.IPC"));
  std::vector<float> sizes;
  for (const auto& l : ipc) {
    // This keeps the rows of the peaks: comments, short lines and the average lines are passed
    // over. The length is tested first, so l[0] is not read from an empty line.
    if (l.size() < 30 || l[0] == '!' || l.find(">>") != std::string::npos) continue;
    // Size and strain close the row in 4 + 9 + 4 + 9 = 26 characters.
    const std::string tail = l.substr(l.size() - 26);
    float s = 0, strain = 0;
    ASSERT_EQ(fio::read_formatted(tail, "(4X,F9.2,4X,F9.4)", s, strain), 0) << l;
    sizes.push_back(s);
  }
  ASSERT_EQ(sizes.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(sizes[k], expected[k], 0.02f * expected[k]);
  std::string average;
  for (const auto& l : ipc)
    if (l.find("   >> Average apparent size") == 0) average = l;
  ASSERT_FALSE(average.empty());
  float mean = 0;
  ASSERT_EQ(fio::read_formatted(average.substr(65, 9), "(F9.2)", mean), 0) << average;
  // The printed mean and the two printed sizes are each rounded to two decimals, which can add up
  // to a difference of 0.01; the limit is just above that.
  EXPECT_NEAR(mean, 0.5f * (sizes[0] + sizes[1]), 0.011f);
  EXPECT_EQ(prompts_titled("Vantor message:"), 1) << "the IPC file announced";

  // A sample narrower than the instrument: the problem line, nothing summed.
  vp.my_W = 0.09f;
  // The instrument's Gaussian width is now sqrt(0.09) = 0.3, more than the whole 0.1 of this peak,
  // so subtracting the squares gives a negative result.
  peaks({{30.0f, 1000.0f, 0.1f, 0.4f}});
  quendo_files.ipc_open = true;
  vp.IPC_file_exist = true;
  window();
  const auto again = lines_of_file(dir->file("job_PF.IPC"));
  EXPECT_TRUE(has_line(again, "   30.0000   <<< problem: HG_sample negative !!"));
  // The second run adds to the same file, so the search starts behind the lines counted after the
  // first run. Otherwise the averages found there could match.
  EXPECT_FALSE(has_line(std::vector<std::string>(again.begin() + static_cast<long>(ipc.size()), again.end()),
                        "   >> Average")) << "one peak: no average lines";
}

TEST_F(VantorFitResults, WithoutAWavelengthTheReciprocalBreadthsAreZero) {
  start();
  vp.IRF_known = true, vp.IRESO = 1, vp.create_IPC_file = true, vp.X_space = 1;
  vp.my_U = vp.my_V = 0.0f, vp.my_W = 0.0004f, vp.my_X = vp.my_Y = vp.my_Z = 0.0f;
  peaks({{30.0f, 1000.0f, 0.1f, 0.4f}});
  // The wavelengths are cleared after peaks(), which sets them to 1.5406.
  cwl_fit.Lambda1 = cwl_fit.Lambda2 = 0.0f;  // a job without a wavelength
  quendo_files.ipc_open = true;
  window();
  const auto ipc = lines_of_file(dir->file("job_PF.IPC"));
  std::string row;
  for (const auto& l : ipc)
    if (l.size() > 30 && l[0] != '!') row = l;
  ASSERT_FALSE(row.empty());
  float tth = 0, dstar = 0, b[7] = {};
  float hgo = 0, hgi = 0, hg = 0, hlo = 0, hli = 0, hl = 0;
  ASSERT_EQ(fio::read_formatted(row, "(2(1X,F9.4),1X,6(1X,F7.4),4X,6(1X,F7.4),2X,F7.4)", tth, dstar, hgo, hgi, hg, hlo,
                                hli, hl, b[0], b[1], b[2], b[3], b[4], b[5], b[6]),
            0);
  // The comparisons are exact: these columns have to hold a plain 0, not the outcome of a division
  // by the zero wavelength.
  EXPECT_EQ(dstar, 0.0f);
  for (float v : b) EXPECT_EQ(v, 0.0f);
  // The observed width needs no wavelength, so the row still carries its measured part.
  EXPECT_GT(hgo, 0.0f);
}

TEST_F(VantorFitResults, FitPlotCurvesAndFiles) {
  start();
  std::vector<std::array<float, 4>> list;
  // The positions run from 26 to 71 in steps of 5, except for the fourth peak, placed at 85 beyond
  // the end of the range at 80.
  for (int k = 1; k <= 10; ++k)
    list.push_back({k == 4 ? 85.0f : 21.0f + 5.0f * static_cast<float>(k), 1000.0f, 0.1f, 0.4f});  // 4 outside
  peaks(list);
  vp.data_directory = dir->path.string() + "/";
  // Two leftovers of an earlier fit: number 12 is above the ten peaks of this one and has to go,
  // number 3 has to be replaced.
  write_file(dir->file("peak_12.xy"), "old\n");
  write_file(dir->file("peak_3.xy"), "old\n");
  // The plot renames this pattern to Yobs, yet the files below still have to carry this title, so
  // it must be saved before the renaming.
  vp.data_file(1).name = "scan title";
  vp.num_file_on_screen = 1;
  const int n = 41;
  std::vector<float> x, y, yc;
  for (int i = 0; i < n; ++i) x.push_back(20.0f + 1.5f * i), y.push_back(100.0f + i), yc.push_back(99.0f + i);
  Array2<float> curves;
  curves.allocate(n, 11, 7.0f);
  cwl_fit_final_plot(x, y, yc, curves, n, 0);
  EXPECT_EQ(vp.data_file(1).name, "Yobs");
  EXPECT_EQ(vp.data_file(2).name, "peak_1.xy");
  // Names follow the peak number, not the slot: peaks 1 to 3 take slots 2 to 4, and with the
  // fourth left out peak 5 takes slot 5.
  EXPECT_EQ(vp.data_file(5).name, "peak_5.xy") << "the peak outside the range has no curve";
  EXPECT_EQ(vp.data_file(10).name, "peak_10.xy");
  EXPECT_EQ(vp.data_file(11).name, "jzx_fit.cal");
  EXPECT_EQ(vp.data_file(12).name, "Yobs-Ycalc");
  EXPECT_EQ(vp.data_file(13).name, "peaks positions");
  EXPECT_EQ(vp.Npat, 13);
  EXPECT_EQ(vp.nb_pattern_to_plot, 13);
  EXPECT_EQ(vp.last_file, 13);
  EXPECT_EQ(vp.nombre_de_points(13), 9) << "nor a position";
  EXPECT_EQ(vp.pattern(1).color, 255);
  EXPECT_EQ(vp.pattern(13).color, 128 * 256);
  EXPECT_FALSE(fs::exists(dir->file("peak_4.xy")));
  for (const char* name : {"peak_9.xy", "peak_10.xy", "jzx_fit.cal", "obs_calc.xy", "peaks.xy"}) {
    const auto l = lines_of_file(dir->file(name));
    ASSERT_FALSE(l.empty()) << name;
    EXPECT_EQ(l[0].substr(0, 19), "! TITLE: scan title") << name;
    // The title is padded to a field of 256 characters after the nine of the "! TITLE: " prefix.
    EXPECT_EQ(l[0].size(), 9u + 256) << name;
  }
  EXPECT_EQ(lines_of_file(dir->file("peak_9.xy"))[1], "! Peak:  9");
  // The heading counts all ten peaks, including the one without a curve.
  EXPECT_EQ(lines_of_file(dir->file("jzx_fit.cal"))[1], "! Calculated profile with 10 peaks");
  EXPECT_EQ(lines_of_file(dir->file("obs_calc.xy"))[1], "! Yobs - Ycalc ");
  EXPECT_EQ(lines_of_file(dir->file("peaks.xy"))[1], "! peaks position");
  // This name has no directory, so the file is looked for in the current directory and not beside
  // the others.
  EXPECT_TRUE(fs::exists("jzx_fit.dom"));
  EXPECT_FALSE(fs::exists(dir->file("peak_12.xy"))) << "earlier per-peak files are removed";
  EXPECT_EQ(lines_of_file(dir->file("peak_3.xy")).size(), 2u + n) << "and written anew";
  // The outcome flag set: no calculated and difference curves.
  peaks({{30.0f, 1000.0f, 0.1f, 0.4f}});
  cwl_fit_final_plot(x, y, yc, curves, n, 1);
  EXPECT_EQ(vp.Npat, 2) << "Yobs and the positions, no per-peak curve for one peak";
  EXPECT_EQ(vp.data_file(2).name, "peaks positions");
}
