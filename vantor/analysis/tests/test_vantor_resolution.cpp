// The instrumental resolution: the FWHM and IRF curves (their angles, values,
// files and the patterns loaded back), the widths of each kind of function,
// the Voigt integral breadth, the resolution dialogs answered through the
// driver, and the instrumental-resolution files of every kind, damaged ones
// included.
#include <cmath>
#include <sstream>

#include "cw_peak_model.h"
#include "instrument_resolution.h"
#include "resolution_dialogs.h"
#include "tch_width_split.h"
#include "tlvr_fortran_io.h"
#include "tof_peak_model.h"
#include "vantor_kit.h"
#include "fit_test_support.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

namespace {

const std::string CAGLIOTI = "Instrumental resolutions:";
const std::string IRF_DIALOG = "Instrumental resolution:";
const std::string DIFFRACTOMETER = "      Select your diffractometer:      ";  // 39 characters

// The Caglioti dialog answered: U, V, W, Z and the limits typed (fields 4,
// 6, 8, 10, 12 and 14), then the button.
void answer_caglioti(const std::vector<std::string>& texts, int button = 1) {
  drv::answer(CAGLIOTI, [texts, button](const drv::Prompt_Info& p) {
    const int fields[6] = {4, 6, 8, 10, 12, 14};
    for (std::size_t i = 0; i < texts.size() && i < 6; ++i) drv::type_into(p.dialog, fields[i], texts[i]);
    return drv::Prompt_Reply{button};
  });
}

class VantorResolution : public Started_Test {
 protected:
  void start() {
    start_in("resolution", "[OPTIONS]\n");
    open_main_window();
    cwl_fit = Cwl_Fit_Data{};
    drv::answer_button("Vantor message:", 1, true);
    drv::answer_button("Vantor message: ERROR in file caglioti.xy", 1, true);
  }
  std::vector<std::string> data_lines(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& l : lines_of_file(name))
      if (!l.empty() && l[0] != '!') out.push_back(l);
    return out;
  }
};

}  // namespace

TEST_F(VantorResolution, FwhmCurves) {
  start();
  struct Case {
    std::vector<std::string> texts;
    std::vector<std::string> expected;  // the data lines
  };
  const std::vector<Case> cases = {
      // Z adds to the root, as in the fit: sqrt(U tan^2 + W) + Z/cos, not
      // the root of the sum (0.0713 at 10 degrees).
      {{"0.01", "0", "0.003", "0.002", "10", "12"}, {"  10.00   0.0575", "  11.00   0.0576", "  12.00   0.0578"}},
      {{"0", "0", "0.0025", "0", "10.7", "12.9"},
       {"  10.00   0.0500", "  11.00   0.0500", "  12.00   0.0500"}},
      {{"0", "0", "0.0025", "0", "-5.5", "-2.2"},
       {"  -5.00   0.0500", "  -4.00   0.0500", "  -3.00   0.0500", "  -2.00   0.0500"}},
      {{"", "0.0", "", "0.0", "30", "31.5"}, {"  30.00   0.2236", "  31.00   0.2236"}},
  };
  for (const Case& c : cases) {
    answer_caglioti(c.texts);
    const int patterns = vp.Npat;
    fwhm_calculation();
    EXPECT_EQ(data_lines("caglioti.xy"), c.expected) << c.texts[4];
    EXPECT_EQ(vp.Npat, patterns + 1) << "loaded back";
    EXPECT_EQ(vp.legend_Y.text, "FWHM (\xB0)");
  }
  // Four zero entries make W 0.05.
  EXPECT_FLOAT_EQ(vp.my_W, 0.05f);
  EXPECT_FLOAT_EQ(cwl_fit.value(6), 0.05f);
  // A negative square: one box, three header lines and "problem".
  answer_caglioti({"0", "0", "-0.01", "0", "10", "20"});
  fwhm_calculation();
  const auto l = lines_of_file("caglioti.xy");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[2], "!   10.0   1.0  20.0");
  EXPECT_EQ(l[3], "  10.00 problem");
  int boxes = 0;
  for (const auto& p : drv::prompts())
    boxes += p.message == "! Square of FWHM negative: check your U,V,W,Z parameters !" ? 1 : 0;
  EXPECT_EQ(boxes, 1);
  // Cancel: nothing written or loaded.
  fs::remove("caglioti.xy");
  answer_caglioti({}, 2);
  fwhm_calculation();
  EXPECT_FALSE(fs::exists("caglioti.xy"));
}

TEST_F(VantorResolution, WidthsOfEachKindOfFunction) {
  start();
  float hg = 0, hl = 0;
  vp.IRESO = 1;
  vp.my_U = 0.01f, vp.my_V = -0.005f, vp.my_W = 0.004f, vp.my_X = vp.my_Y = vp.my_Z = 0.0f;
  calcul_hg_hl(40.0f, hg, hl);
  EXPECT_EQ(hl, 0.0f);
  EXPECT_FLOAT_EQ(tch_fwhm(hg, hl), hg) << "H = HG";
  vp.my_U = vp.my_V = vp.my_W = 0.0f, vp.my_X = 0.01f, vp.my_Y = 0.02f, vp.my_Z = 0.003f;
  calcul_hg_hl(40.0f, hg, hl);
  EXPECT_EQ(hg, 0.0f);
  EXPECT_NEAR(tch_fwhm(hg, hl), hl, 1e-7f) << "H = HL";
  vp.IRESO = -1;
  vp.my_U = 0.01f, vp.my_V = -0.005f, vp.my_W = 0.004f;
  const double t = 20.0 * 3.141592653589793 / 180.0;
  const float h = static_cast<float>(std::sqrt(0.01 * std::tan(t) * std::tan(t) - 0.005 * std::tan(t) + 0.004));
  tch.eta = 0.0f;
  calcul_hg_hl(40.0f, hg, hl);
  EXPECT_NEAR(hg, h, 1e-5f);
  EXPECT_NEAR(hl, 0.0f, 1e-6f);
  tch.eta = 1.0f;
  calcul_hg_hl(40.0f, hg, hl);
  EXPECT_NEAR(hl, h, 1e-5f);
  EXPECT_NEAR(hg, 0.0f, 1e-5f);
  // A negative square of HG (IRESO 1): -0.1 and its box.
  vp.IRESO = 1, vp.my_W = -1.0f, vp.my_U = vp.my_V = 0.0f;
  calcul_hg_hl(40.0f, hg, hl);
  EXPECT_EQ(hg, -0.1f);
  // The Voigt breadth of a pure Gaussian is its own.
  float beta = 0;
  calcul_beta(0.07f, 0.0f, beta);
  EXPECT_FLOAT_EQ(beta, 0.07f);
}

TEST_F(VantorResolution, IrfCurvesAndTheirFiles) {
  start();
  vp.IRESO = 1;
  drv::answer(IRF_DIALOG, [](const drv::Prompt_Info& p) {
    const char* texts[8] = {"0.01", "-0.005", "0.004", "0", "0.02", "0.001", "20", "22"};
    const int fields[8] = {5, 7, 9, 11, 13, 15, 17, 19};
    for (int i = 0; i < 8; ++i) drv::type_into(p.dialog, fields[i], texts[i]);
    return drv::Prompt_Reply{1};
  });
  const int patterns = vp.Npat;
  irf_calculation();
  EXPECT_EQ(vp.Npat, patterns + 3);
  EXPECT_TRUE(vp.IRF_known);
  const auto g = data_lines("IRF_HG.xy"), l = data_lines("IRF_HL.xy"), h = data_lines("IRF_Hpv.xy");
  ASSERT_EQ(g.size(), 3u);
  ASSERT_EQ(l.size(), 3u);
  ASSERT_EQ(h.size(), 3u);
  float x = 0, hg = 0, hl = 0, hpv = 0;
  fio::read_formatted(g[1], "(1X,F6.2,1X,F8.4)", x, hg);
  fio::read_formatted(l[1], "(1X,F6.2,1X,F8.4)", x, hl);
  fio::read_formatted(h[1], "(1X,F6.2,1X,F8.4)", x, hpv);
  EXPECT_FLOAT_EQ(x, 21.0f);
  EXPECT_NEAR(hpv, tch_fwhm(hg, hl), 2e-4f);
  EXPECT_EQ(lines_of_file("IRF_HG.xy")[3], "!   HG**2 = U.tan**2(theta) + V.tan(theta) + W");
  EXPECT_EQ(lines_of_file("IRF_HL.xy")[5], fio::fmt("(3(A,F7.4))", "!      X = ", 0.0f, ";  Y = ", 0.02f, ";  Z = ", 0.001f));
  // A file of the FWHM/ETA form: the dialog made again with its labels.
  vp.IRESO = -1;
  std::string label;
  drv::answer(IRF_DIALOG, [&label](const drv::Prompt_Info& p) {
    label = program_text(drv::field_text(p.dialog, 2));
    return drv::Prompt_Reply{2};
  });
  irf_calculation();
  EXPECT_EQ(label, "  FWHM** = U.tan**2(theta) + V.tan(theta) + W");
}

TEST_F(VantorResolution, DialogFieldsAndLimits) {
  start();
  struct Case {
    const char* lo;
    const char* hi;
    float want_lo, want_hi;
  };
  const Case cases[] = {{"100", "100.5", 0, 179}, {"-200", "50", 0, 50}, {"20", "500", 20, 179}, {"150", "10", 0, 179}};
  for (const Case& c : cases) {
    answer_caglioti({"0.01", "0.02", "0.03", "0", c.lo, c.hi});
    float lo = 10, hi = 150;
    dialog_box_caglioti_params(lo, hi);
    EXPECT_TRUE(vp.click_on_ok);
    EXPECT_FLOAT_EQ(lo, c.want_lo) << c.lo << " " << c.hi;
    EXPECT_FLOAT_EQ(hi, c.want_hi) << c.lo << " " << c.hi;
  }
  // "abc" in V: U stored, V and the rest not, click_on_ok false.
  cwl_fit = Cwl_Fit_Data{};
  answer_caglioti({"0.07", "abc", "0.03", "0", "10", "20"});
  float lo = 10, hi = 150;
  dialog_box_caglioti_params(lo, hi);
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_FLOAT_EQ(cwl_fit.value(4), 0.07f);
  EXPECT_FLOAT_EQ(cwl_fit.value(6), 0.0f);
}

TEST_F(VantorResolution, DiffractometerPresets) {
  start();
  vp.log_file = true;
  Log_Lines log;
  vp.num_file_on_screen = 1;
  // Preset 2 (its radio button is field 3).
  answer_choice(DIFFRACTOMETER, 3);
  dialog_box_diffractometer();
  EXPECT_FLOAT_EQ(cwl_fit.value(4), 0.015f);
  EXPECT_FLOAT_EQ(cwl_fit.value(5), -0.01f);
  EXPECT_FLOAT_EQ(cwl_fit.value(6), 0.008f);
  EXPECT_EQ(vp.my_diffracto(1), 2);
  const auto lines = log.since();
  EXPECT_TRUE(has_line(lines, " => diffractometer:   INEL CPS120 (U=0.016; V=-0.01; W=0.008)"));
  EXPECT_TRUE(has_line(lines, "                 U:   0.01500"));
  // With a preset recorded the FWHM command runs from 10 to 150 without a dialog.
  const int dialogs = static_cast<int>(drv::prompts().size());
  fwhm_calculation();
  const auto d = data_lines("caglioti.xy");
  ASSERT_EQ(d.size(), 141u);
  EXPECT_EQ(d.front().substr(0, 8), "  10.00 ");
  EXPECT_EQ(static_cast<int>(drv::prompts().size()), dialogs + 1) << "only the box of the stored file";
  // Cancel leaves my_diffracto of the current pattern at 0.
  answer_choice(DIFFRACTOMETER, 0, 2);
  dialog_box_diffractometer();
  EXPECT_EQ(vp.my_diffracto(1), 0);
}

// The FWHM curve is the width the fit gives its peaks: at every angle the
// curve's value is the Kalpha1 width of a peak placed there, computed by a
// pass of the fit's model with the same U, V, W, Z.
TEST_F(VantorResolution, TheFwhmCurveIsTheWidthOfTheFittedPeaks) {
  start();
  struct Case {
    float u, v, w, z;
  };
  const Case cases[] = {{0.01f, 0.0f, 0.003f, 0.002f}, {0.004f, -0.003f, 0.0025f, 0.0f}, {0.0f, 0.0f, 0.0004f, 0.01f},
                        {0.02f, -0.015f, 0.006f, 0.004f}};
  for (const Case& c : cases) {
    for (float angle = 10.0f; angle <= 150.0f; angle += 20.0f) {
      Cwl_Fit_Data& f = cwl_fit;
      f = Cwl_Fit_Data{};
      f.Nbac = 2;
      f.Jobt = 2;
      f.lambda_ratio = 1.0f;
      const float v[7] = {0, 0, 0, c.u, c.v, c.w, c.z};
      for (int j = 1; j <= 7; ++j) at1(f.cwl_params.pv, j) = v[j - 1];
      at1(f.cwl_params.pv, f.peak_index(1)) = angle;
      at1(f.cwl_params.pv, f.peak_index(1) + 1) = 100.0f;
      f.cwl_params.np = f.peak_index(1) + 3;
      float y = 0.0f;
      cw_diffraction_pv::sum_pv_peaks(1, angle, y, {}, std::nullopt);
      float curve = 0.0f;
      caglioti_formula(angle, curve);
      EXPECT_NEAR(curve, cw_diffraction_pv::fwhm1(1), 1e-6f * cw_diffraction_pv::fwhm1(1))
          << "U " << c.u << " V " << c.v << " W " << c.w << " Z " << c.z << " at " << angle;
    }
  }
}

TEST_F(VantorResolution, ResolutionFiles) {
  start();
  auto read = [&](const std::string& text, int ireso, bool tof = false) {
    write_file(dir->file("instr.irf"), text);
    vp.IRF_file_name = dir->file("instr.irf");
    vp.IRESO = ireso;
    vp.data_tof = tof;
    vp.data_2theta = !tof;
    vp.Lecture_ok = true;
    read_irf_file("yes");
    return vp.Lecture_ok;
  };
  struct Wave {
    const char* line;
    float a1, a2, ratio;
  };
  for (const Wave& w : {Wave{"WAVE 1.5406", 1.5406f, 1.5406f, 1.0f}, Wave{"WAVE 1.5406 1.5444", 1.5406f, 1.5444f, 0.5f},
                        Wave{"WAVE 1.5406 1.5406", 1.5406f, 1.5406f, 1.0f},
                        Wave{"WAVE 1.5406 1.5444 0.48", 1.5406f, 1.5444f, 0.48f}}) {
    ASSERT_TRUE(read(std::string("title\n") + w.line + "\n0.01 -0.02 0.03 0 0.05 0\n", 1)) << w.line;
    EXPECT_FLOAT_EQ(vp.alpha1, w.a1) << w.line;
    EXPECT_FLOAT_EQ(vp.alpha2, w.a2) << w.line;
    EXPECT_FLOAT_EQ(vp.ratio_I, w.ratio) << w.line;
  }
  // Parameters, the codes of the global parameters cleared, the window.
  for (int i = 1; i <= 12; ++i) at1(cwl_fit.cwl_params.code, i) = 1;
  ASSERT_TRUE(read("title\n! a comment\nJOBT X-rays\n0.01 -0.02 0.03 0 0.05 0\n", 1));
  EXPECT_EQ(std::vector<float>({vp.my_U, vp.my_V, vp.my_W, vp.my_X, vp.my_Y, vp.my_Z}),
            std::vector<float>({0.01f, -0.02f, 0.03f, 0.0f, 0.05f, 0.0f}));
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(cwl_fit.flag(i), 0) << i;
  EXPECT_EQ(cwl_fit.flag(10), 1) << "the background keeps its code";
  EXPECT_TRUE(vp.IRF_known);
  EXPECT_EQ(program_text(drv::window_title(rw::kit_window(vp.IRF_IRESO_window))), " Instrumental Resolution Function:  ");
  const auto w = window_lines(vp.IRF_IRESO_window);
  EXPECT_TRUE(has_line(w, " JOBT  X-rays"));
  EXPECT_TRUE(has_line(w, fio::fmt("(6F11.5)", 0.01f, -0.02f, 0.03f, 0.0f, 0.05f, 0.0f)));
  // A table with and without its WAVE line.
  for (const char* table : {"title\nWAVE 1.5406\n3\n20 0.1 0.01\n40 0.12\n 0.02\n60 0.15 0.03\n",
                            "title\n! comment\n3\n20 0.1 0.01 40 0.12 0.02 60 0.15 0.03\n"}) {
    ASSERT_TRUE(read(table, 4)) << table;
    EXPECT_EQ(vp.npts_IRF, 3);
    EXPECT_FLOAT_EQ(vp.X_IRESO_4(2), 40.0f);
    EXPECT_FLOAT_EQ(vp.HL_IRESO_4(3), 0.03f);
  }
  // A table of 150 rows grows the arrays.
  std::string big = "title\n150\n";
  for (int i = 1; i <= 150; ++i) big += std::to_string(i) + " 0.1 0.01\n";
  ASSERT_TRUE(read(big, 8));
  EXPECT_EQ(vp.npts_IRF, 150);
  EXPECT_FLOAT_EQ(vp.X_IRESO_4(150), 150.0f);
  // Two time-of-flight banks.
  const std::string banks = "title\nD2TOF 7000\nSIGMA 1 2 3\nGAMMA 0 0 0\nALFBE 0.1 0.2 0.3 0.4\nEND\n"
                            "SIGMA 4 5 6\nALFBE 1.1 1.2 1.3 1.4\nEND\n";
  vp.file_type.multi_bank = true;
  vp.selected_BANK = 2;
  ASSERT_TRUE(read(banks, 5, true));
  EXPECT_EQ(std::vector<float>({vp.sig2, vp.sig1, vp.sig0}), std::vector<float>({4, 5, 6}));
  EXPECT_FLOAT_EQ(vp.alfa0, 1.1f);
  EXPECT_FLOAT_EQ(tof_fit.d_to_tof, 7000.0f);
  vp.selected_BANK = 3;
  EXPECT_FALSE(read(banks, 5, true));
  EXPECT_TRUE(has_line({drv::prompts().back().message},
                       "! NO IRF defined for the BANK #3 in the " + dir->file("instr.irf") + " IRF file !"));
  vp.file_type.multi_bank = false;
  // Damaged files: each a failure with its message, the parameters kept.
  vp.my_U = 0.5f;
  struct Damaged {
    const char* text;
    int ireso;
    bool tof;
    const char* message;
  };
  const std::string file = dir->file("instr.irf");
  for (const Damaged& d : {Damaged{"", 1, false, "Problem reading "}, Damaged{"title\nJOBT x\n", 1, false, "Problem reading "},
                           Damaged{"title\n\n0.01 0.02 0.03 0 0 0\n", 1, false, "Problem reading "},
                           Damaged{"title\n0.01 0.02 x 0 0 0\n", 1, false, "Problem reading "},
                           Damaged{"title\n", 4, false, "Problem reading "},
                           Damaged{"title\nthree\n", 4, false, "Problem reading number of points in "},
                           Damaged{"title\n3\n20 0.1 0.01\n40 x\n", 4, false, "Problem reading values of HG,HL in "},
                           Damaged{"title\nGAMMA 1 2 3\nEND\n", 5, true, "Problem reading "}}) {
    EXPECT_FALSE(read(d.text, d.ireso, d.tof)) << d.text;
    EXPECT_EQ(drv::prompts().back().message, std::string(d.message) + file + " file ") << d.text;
    EXPECT_FLOAT_EQ(vp.my_U, 0.5f) << d.text;
  }
  // Kind 5 chosen in the dialog reads the time-of-flight branch, whatever
  // the data loaded.
  vp.data_2theta = true, vp.data_tof = false;
  answer_choice("Select IRESO value:", 7);
  select_ireso_value();
  EXPECT_EQ(vp.IRESO, 5);
  EXPECT_TRUE(vp.data_tof);
  write_file(file, "title\nSIGMA 7 8 9\nEND\n");
  vp.Lecture_ok = true;
  read_irf_file("no");
  EXPECT_TRUE(vp.Lecture_ok);
  EXPECT_FLOAT_EQ(vp.sig2, 7.0f);
  fs::remove(file);
  vp.IRESO = 1, vp.data_2theta = true, vp.data_tof = false;
  read_irf_file("no");
  EXPECT_FALSE(vp.Lecture_ok) << "a missing file";
}
