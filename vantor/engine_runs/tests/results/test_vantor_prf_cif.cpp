// Powder CIF profiles as the plotting program loads them: files written by
// the engine's own powder CIF writer read back value by value (one pattern,
// several patterns browsed one after the other), small files of our own for
// the cases the engine does not write (time of flight with its d-spacings,
// identifier lists, uncertainties, unknown values, blank lines), and damaged
// files refused with their messages and nothing of the shown profile lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "x_space.h"
#include "profile_file_reader.h"
#include "powder_cif_profiles.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

namespace {

namespace eng = tlvr::engine;
namespace fio = tlvr::fortran_io;
namespace drv = tlvr::gui_kit::driver;
using tlvr::at1;
using vantor::vp;

constexpr float PI_F = 3.14159265358979f;

// The engine's state for `patterns` constant-wavelength patterns of
// `points` points from 10 degrees in steps of 0.5, two phases.
struct Engine_Cif {
  eng::test_support::Engine_Test_State state;
  int points;

  Engine_Cif(int patterns, int n) : points(n) {
    eng::Deallocate_Engine_Arrays();
    eng::Dimension_Limits = eng::Dimension_Limits_Type{patterns, n, 20, 20, 10};
    eng::Allocate_Engine_Arrays();
    eng::Run_Flags.Nph = 2;
    for (int p = 1; p <= patterns; ++p) pattern(p);
  }

  void pattern(int p) {
    eng::Pattern_Flags_Type& s = eng::Pattern_Slot(p);
    s.Job = 0;
    s.Uni = 0;
    s.Thmin = 10.0f;
    s.Step = 0.5f;
    s.Thmax = 10.0f + 0.5f * static_cast<float>(points - 1);
    s.Lambda = {1.54056f, 1.54439f};
    at1(eng::Data_Codes, p) = "data" + std::to_string(p);
    at1(eng::Measured_Patterns, p).NPTS = points;
    for (int i = 1; i <= points; ++i) {
      eng::Pattern_Points.TXV(i, p) = 10.0f + 0.5f * static_cast<float>(i - 1);
      eng::Pattern_Points.Y(i, p) = 100.0f * static_cast<float>(p) + static_cast<float>(i);
      eng::Pattern_Points.VAR(i, p) = eng::Pattern_Points.Y(i, p);
      eng::Pattern_Points.YC(i, p) = 99.0f * static_cast<float>(p) + static_cast<float>(i) + 0.25f;
      eng::Pattern_Points.BK(i, p) = 50.0f;
    }
  }

  // One more reflection of phase ph in pattern p at 2theta `position`.
  void reflection(int p, int ph, std::array<int, 3> hkl, float position, float d, int ivk = 0) {
    int r = 1;
    for (int q = 1; q <= eng::Max_Phases; ++q) r += eng::Phase_Reflection_Count(q, p);
    ++eng::Phase_Reflection_Count(ph, p);
    eng::Reflection_Arrays.IREFS(r, p) = eng::Pack_Reflection_Code(ph, 1, hkl).value();
    eng::Reflection_Arrays.REFS(r, 2, p) = position;
    eng::Reflection_Arrays.REFS(r, 4, p) = d;
    eng::Reflection_Arrays.IHKL(r, p) = ivk;
    eng::Reflection_Arrays.MLT(r, p) = 6;
    eng::Reflection_Arrays.FOBS(r, p) = 10.0f * static_cast<float>(r) + 100.0f * static_cast<float>(p - 1);
    eng::Reflection_Arrays.FF(r, p) = 11.0f * static_cast<float>(r);
    eng::Reflection_Arrays.FHASEN(r, p) = 0.5f * static_cast<float>(r);
  }
};

// The 2theta of a reflection of spacing d, as the engine's wavelength reads.
double two_theta(double lambda, double d) { return 2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / 3.14159265358979; }

std::size_t line_of(const std::string& text, const std::string& line) {
  std::size_t n = 1, at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (text.compare(at, (end == std::string::npos ? text.size() : end) - at, line) == 0) return n;
    if (end == std::string::npos) break;
    at = end + 1;
    ++n;
  }
  return 0;
}

class VantorPrfCif : public vantor_test::Started_Test {
 protected:
  void start() {
    start_in("cif", "[OPTIONS]\n");
    vp.run_Vantor_by_command_line = true;
  }
  void answer_boxes(const std::string& file) {
    for (const std::string& t : {"Vantor message: ERROR in file " + file, "Vantor message: " + file,
                                 std::string("Vantor message: "), std::string("Vantor message:"),
                                 std::string("Vantor message: CIF file"), std::string("Vantor message: CIF file:"),
                                 std::string("Vantor warning!"), std::string("Vantor warning:")})
      drv::answer_button(t, 1, true);
  }
  // The file loaded as format 105 after the slots in use (none unless kept).
  bool load(const std::string& name, const std::string& text, bool keep_slots = false) {
    vantor_test::write_file(dir->file(name), text);
    return load_existing(name, keep_slots);
  }
  bool load_existing(const std::string& name, bool keep_slots = false) {
    answer_boxes(dir->file(name));
    if (!keep_slots) vp.Npat = vp.nb_pattern_to_plot = 0;
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 105;
    vantor::lecture_rietveld_file();
    return vp.Lecture_ok;
  }
  std::string engine_file(const std::string& name, int pattern = 1) {
    eng::Write_Powder_Cif(dir->file(name), pattern);
    return vantor_test::read_file(dir->file(name));
  }
  static bool shown(const std::string& text) {
    for (const auto& p : drv::prompts())
      if (p.message == text) return true;
    return false;
  }
  static int times_shown(const std::string& text) {
    int n = 0;
    for (const auto& p : drv::prompts()) n += p.message == text ? 1 : 0;
    return n;
  }
};

// What a load may change, to tell that a failed one changed nothing.
struct Shown {
  std::vector<float> values;
  std::vector<std::string> labels;
  std::array<int, 4> counts{};
  int npat = 0, to_plot = 0, nphase = 0, multi_npat = 0, index = 0, passed = 0;
  bool multi = false, tof = false, two_theta = false, wl = false;
  float lambda = 0.0f;
  std::string legend, x_legend;

  static Shown now() {
    Shown s;
    for (int k = 1; k <= 4; ++k) {
      s.counts[static_cast<std::size_t>(k - 1)] = vp.nombre_de_points(k);
      for (int i = 1; i <= vp.nombre_de_points(k); ++i) {
        s.values.push_back(vp.X(i, k));
        s.values.push_back(vp.Y(i, k));
      }
    }
    for (int j = 1; j <= vp.nombre_de_points(4); ++j) s.labels.push_back(vp.H_ref(j).hkl);
    s.npat = vp.Npat, s.to_plot = vp.nb_pattern_to_plot, s.nphase = vp.NPHASE;
    s.multi_npat = vp.multi_NPAT, s.index = vp.index_prf, s.passed = vp.multi_pat, s.multi = vp.multi_pattern;
    s.tof = vp.data_tof, s.two_theta = vp.data_2theta, s.wl = vp.wl, s.lambda = vp.longueur_d_onde(1);
    s.legend = vp.legend_main.text, s.x_legend = vp.legend_X.text;
    return s;
  }
  bool operator==(const Shown&) const = default;
};

}  // namespace

// The engine's powder CIF of one pattern read back value by value: points,
// the observed value with its uncertainty dropped, the reflections of two
// phases as 2theta marks from their d-spacings, satellite indices, a
// reflection of no d-spacing without a mark.
TEST_F(VantorPrfCif, TheEnginesPowderCifReadsBackValueByValue) {
  start();
  Engine_Cif e(1, 12);
  eng::Pattern_Points.Y(5, 1) = 1234.0f;
  eng::Pattern_Points.VAR(5, 1) = 35.0f * 35.0f;
  e.reflection(1, 1, {1, 0, 2}, 12.0f, 3.0f);
  e.reflection(1, 1, {1, 1, 0}, 13.0f, 1.5f);
  e.reflection(1, 2, {2, 0, 0}, 14.0f, 0.8f);
  e.reflection(1, 2, {0, 0, 0}, 14.5f, 0.0f);  // no d-spacing: no mark
  // A satellite of phase 2: its indices with the propagation vector added.
  at1(eng::Phase_Flags, 2).Nvk = 1;
  at1(eng::Phase_Blocks, 2).K_Vector = {{0.5f, 0.0f, 0.0f}};
  e.reflection(1, 2, {1, 0, 2}, 15.0f, 1.0f, 1);
  const std::string text = engine_file("one.cif");
  ASSERT_NE(text.find("1234(35)"), std::string::npos) << "the fixture carries the uncertainty";

  ASSERT_TRUE(load("one.cif", text));
  EXPECT_TRUE(vp.prof_fit_type.CIF);
  EXPECT_TRUE(vp.data_2theta);
  EXPECT_FALSE(vp.data_tof || vp.data_energy);
  EXPECT_EQ(vp.X_space, 1);
  EXPECT_EQ(vp.legend_main.text, "data1");
  EXPECT_EQ(vp.legend_X.text, vp.legend_2theta);
  EXPECT_FALSE(vp.multi_pattern);
  EXPECT_EQ(vp.multi_NPAT, 0);
  EXPECT_TRUE(vp.wl);
  for (int s = 1; s <= 4; ++s) EXPECT_FLOAT_EQ(vp.longueur_d_onde(s), 1.5406f) << s;
  // The slots of a profile loaded alone.
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_EQ(vp.nb_pattern_to_plot, 4);
  const char* titles[4] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
  for (int s = 1; s <= 4; ++s) {
    EXPECT_EQ(vp.data_file(s).name, titles[s - 1]);
    EXPECT_EQ(vp.data_file(s).format, 105);
  }
  // The points.
  ASSERT_EQ(vp.nombre_de_points(1), 12);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(vp.nombre_de_points(s), 12);
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(vp.X(i, 1), eng::Pattern_Points.TXV(i, 1));
    EXPECT_FLOAT_EQ(vp.X(i, 2), vp.X(i, 1));
    EXPECT_FLOAT_EQ(vp.X(i, 3), vp.X(i, 1));
    EXPECT_FLOAT_EQ(vp.Y(i, 1), eng::Pattern_Points.Y(i, 1));
    EXPECT_FLOAT_EQ(vp.Y(i, 2), eng::Pattern_Points.YC(i, 1));
    // The difference curve below the profiles.
    EXPECT_FLOAT_EQ(vp.Y(i, 3), vp.Y(i, 1) - vp.Y(i, 2) - vp.PRF_decalage_difference);
  }
  EXPECT_FLOAT_EQ(vp.Y(5, 1), 1234.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 10.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 15.5f);
  // The reflections: four with marks, the one of no d-spacing left out.
  ASSERT_EQ(vp.nombre_de_points(4), 4);
  EXPECT_EQ(vp.NPHASE, 2);
  const std::array<float, 4> d = {3.0f, 1.5f, 0.8f, 1.0f};
  const std::array<int, 4> phase = {1, 1, 2, 2};
  const std::array<int, 4> record = {1, 2, 3, 5};
  const std::array<const char*, 4> label = {"(   1   0   2)", "(   1   1   0)", "(   2   0   0)", "(   1.50   0.00   2.00)"};
  for (int j = 1; j <= 4; ++j) {
    SCOPED_TRACE(j);
    const std::size_t k = static_cast<std::size_t>(j - 1);
    const int r = record[k];
    EXPECT_NEAR(vp.X(j, 4), two_theta(1.5406, d[k]), 2e-4);
    EXPECT_EQ(vp.H_ref(j).hkl, label[k]);
    EXPECT_EQ(vp.H_ref(j).i_phase, phase[k]);
    EXPECT_FLOAT_EQ(vp.H_ref(j).F2_obs, eng::Reflection_Arrays.FOBS(r, 1));
    EXPECT_FLOAT_EQ(vp.H_ref(j).F2_calc, eng::Reflection_Arrays.FF(r, 1));
    EXPECT_NEAR(vp.H_ref(j).F_phase, eng::Reflection_Arrays.FHASEN(r, 1) * 180.0f / PI_F, 0.006f);
  }
  // The tick rows, phase 2 below phase 1.
  EXPECT_FLOAT_EQ(vp.Y(1, 4), vp.Y(2, 4));
  EXPECT_LT(vp.Y(3, 4), vp.Y(1, 4));
  EXPECT_TRUE(drv::failures().empty());
}

// The engine's patterns in one file, named in an identifier list at its head:
// the first read behind the list, the next and the previous through the
// toolbar's buttons; a single identifier reads the file from its first line.
TEST_F(VantorPrfCif, PatternsOfOneFileAreBrowsedOneAfterTheOther) {
  start();
  Engine_Cif e(2, 6);
  e.reflection(1, 1, {1, 0, 0}, 11.0f, 2.0f);
  e.reflection(1, 1, {1, 1, 1}, 12.0f, 1.75f);
  e.reflection(2, 1, {1, 1, 0}, 11.5f, 1.25f);
  e.reflection(2, 2, {2, 0, 0}, 12.0f, 1.0f);
  eng::Write_Powder_Cif(dir->file("blocks.cif"), 1);
  const std::string blocks = engine_file("blocks.cif", 2);
  ASSERT_NE(blocks.find("_pd_block_id    data2"), std::string::npos) << "both blocks in one file";
  const std::string head = "data_global\nloop_\n_pd_block_diffractogram_id\n  data1\n  data2\n\n";
  // "> Open a Rietveld file:" with the powder CIF chosen in the format list.
  vantor_test::write_file(dir->file("two.cif"), head + blocks);
  vantor_test::open_main_window();
  answer_boxes(dir->file("two.cif"));
  vantor_test::answer_choice("      Format of Rietveld data file      ", 8);
  drv::answer_file("Select a Rietveld file:", dir->file("two.cif"));
  EXPECT_TRUE(vantor_test::run_command(103));
  ASSERT_TRUE(vp.Lecture_ok) << (drv::prompts().empty() ? "" : drv::prompts().back().message);
  EXPECT_EQ(vp.Num_file_format, 105);
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_TRUE(vp.PRF_buttons) << "the previous and next buttons browse the patterns";
  EXPECT_TRUE(vp.multi_pattern);
  EXPECT_EQ(vp.multi_NPAT, 2);
  EXPECT_EQ(vp.index_prf, 1);
  EXPECT_EQ(vp.multi_pat, 1);
  EXPECT_EQ(vp.legend_main.text, "data1");
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 101.0f);
  EXPECT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_EQ(vp.NPHASE, 1);

  EXPECT_TRUE(vantor_test::run_command(2016));  // "> Load next PRF file"
  EXPECT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.index_prf, 2);
  EXPECT_EQ(vp.multi_pat, 2);
  EXPECT_EQ(vp.legend_main.text, "data2");
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 201.0f);
  EXPECT_FLOAT_EQ(vp.Y(6, 2), 204.25f);
  ASSERT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_EQ(vp.H_ref(2).hkl, "(   2   0   0)");
  EXPECT_EQ(vp.NPHASE, 2);
  EXPECT_NEAR(vp.X(2, 4), two_theta(1.5406, 1.0), 2e-4);
  // Beyond the last: nothing moves.
  const Shown second = Shown::now();
  EXPECT_TRUE(vantor_test::run_command(2016));
  EXPECT_EQ(Shown::now(), second);

  EXPECT_TRUE(vantor_test::run_command(2015));  // "> Load previous PRF file"
  EXPECT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.index_prf, 1);
  EXPECT_EQ(vp.multi_pat, 1);
  EXPECT_EQ(vp.legend_main.text, "data1");
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 101.0f);
  EXPECT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_EQ(vp.H_ref(2).hkl, "(   1   1   1)");
  // And on again from there.
  EXPECT_TRUE(vantor_test::run_command(2016));
  EXPECT_EQ(vp.legend_main.text, "data2");

  // One identifier: the file is read from line 1 (the list itself passed
  // over), not as a file of several patterns.
  const std::string one_head = "data_global\nloop_\n_pd_block_diffractogram_id\n  data1\n\n";
  vp.multi_pattern = false;
  ASSERT_TRUE(load("one.cif", one_head + blocks));
  EXPECT_FALSE(vp.multi_pattern);
  EXPECT_EQ(vp.multi_NPAT, 1);
  EXPECT_EQ(vp.multi_pat, 0);
  EXPECT_EQ(vp.legend_main.text, "data1");
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 101.0f);
  EXPECT_TRUE(drv::failures().empty());
}

// A time-of-flight profile with the d-spacing of each point: shown on its
// times of flight without marks; on the d-spacings with them (Npat 4), and
// back to the very times of flight read.
TEST_F(VantorPrfCif, ATimeOfFlightProfileSwitchesToItsDSpacingsAndBackExactly) {
  start();
  std::string text = "data_tof\n_pd_block_id  TOF bank 1\n\nloop_\n_pd_proc_point_id\n_pd_meas_time_of_flight\n"
                     "_pd_proc_d_spacing\n_pd_meas_intensity_total\n_pd_calc_intensity_total\n\n";
  std::vector<float> tof, dsp;
  for (int i = 1; i <= 8; ++i) {
    tof.push_back(5000.123f + 1000.377f * static_cast<float>(i));
    dsp.push_back(0.80001f + 0.1003f * static_cast<float>(i));
    text += fio::fmt("(I5,F14.5,F10.5,2F10.2)", i, tof.back(), dsp.back(), 100.0f + static_cast<float>(i), 90.0f) + "\n";
  }
  text += "\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_pd_refln_phase_id\n_refln_F_squared_meas\n"
          "_refln_F_squared_calc\n_refln_phase_calc\n_refln_d_spacing\n"
          "  1 1 0  1  10.0  11.0  0.0  1.05\n  2 0 0  1  20.0  21.0  0.0  1.25\n";
  ASSERT_TRUE(load("tof.cif", text));
  EXPECT_TRUE(vp.data_tof);
  EXPECT_FALSE(vp.data_2theta);
  EXPECT_EQ(vp.legend_main.text, "TOF bank 1");
  EXPECT_EQ(vp.legend_X.text, vp.legend_tof);
  EXPECT_EQ(vp.Npat, 3) << "no marks on the times of flight";
  EXPECT_EQ(vp.nombre_de_points(4), 0);
  EXPECT_EQ(vp.data_file(3).name, "Yobs-Ycalc");
  std::vector<float> read_tof;
  for (int i = 1; i <= 8; ++i) read_tof.push_back(vp.X(i, 1));
  for (int i = 1; i <= 8; ++i) EXPECT_NEAR(read_tof[static_cast<std::size_t>(i - 1)], tof[static_cast<std::size_t>(i - 1)], 0.01f);

  vantor::passage_tof_d_cif();
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_EQ(vp.data_file(4).name, "Bragg_position");
  ASSERT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_FLOAT_EQ(vp.X(1, 4), 1.05f);
  EXPECT_FLOAT_EQ(vp.X(2, 4), 1.25f);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_NEAR(vp.X(i, 1), dsp[static_cast<std::size_t>(i - 1)], 1e-5f);
    EXPECT_EQ(vp.X(i, 2), vp.X(i, 1));
    EXPECT_EQ(vp.X(i, 3), vp.X(i, 1));
  }
  // The tick row lies below the profiles.
  EXPECT_LT(vp.Y(1, 4), 90.0f);
  EXPECT_FALSE(vantor::cif_axis_switch_ready(true)) << "already on the d-spacings";
  vantor::passage_tof_d_cif();
  EXPECT_NEAR(vp.X(1, 1), dsp[0], 1e-5f) << "a second switch to d does nothing";

  vantor::passage_d_tof_cif();
  EXPECT_EQ(vp.Npat, 3);
  EXPECT_EQ(vp.nombre_de_points(4), 0);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(vp.X(i, 1), read_tof[static_cast<std::size_t>(i - 1)]) << "exactly";

  // Through the change of x space: to Q over the d-spacings and back.
  vantor::transf_x_space("tof", "q");
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_NEAR(vp.X(1, 1), 2.0f * PI_F / dsp[0], 1e-4f);
  vantor::transf_x_space("q", "tof");
  EXPECT_EQ(vp.Npat, 3);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(vp.X(i, 1), read_tof[static_cast<std::size_t>(i - 1)]) << "exactly";
  EXPECT_TRUE(drv::failures().empty());
}

// The reading rules, each on a small file of our own.
TEST_F(VantorPrfCif, TheReadingRulesOfThePatternAndItsReflections) {
  start();
  const std::string profile_head =
      "data_p\n_diffrn_radiation_wavelength 1.5\nloop_\n_pd_proc_point_id\n_pd_proc_2theta_corrected\n"
      "_pd_proc_intensity_total\n_pd_calc_intensity_total\n";
  const std::string reflections =
      "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_calc\n"
      "_refln_phase_calc\n_refln_d_spacing\n";
  struct Case {
    const char* name;
    std::string text;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"identifier on its own line", "data_p\n_pd_block_id\n   Sample A  \n" + profile_head.substr(7) + "1 10 5 4\n2 11 6 5\n",
       [] {
         EXPECT_EQ(vp.legend_main.text, "Sample A");
         EXPECT_EQ(vp.Npat, 3) << "no reflections: three slots";
         EXPECT_EQ(vp.nombre_de_points(4), 0);
         EXPECT_EQ(vp.NPHASE, 0);
       }},
      {"identifier on its line", "data_p\n_pd_block_id   Sample A\n" + profile_head.substr(7) + "1 10 5 4\n2 11 6 5\n",
       [] { EXPECT_EQ(vp.legend_main.text, "Sample A"); }},
      {"uncertainties, unknown values and blank lines",
       "_pd_block_id x\n" + profile_head + "\n\n1 10.0 1234(35) 1200(5)\n2 10.5 . 7\n3 11.0 1300 1290.5\n\n4 11.5 1 1\n",
       [] {
         ASSERT_EQ(vp.nombre_de_points(1), 2) << "the row with '.' dropped, the rows after a blank line not read";
         EXPECT_FLOAT_EQ(vp.Y(1, 1), 1234.0f);
         EXPECT_FLOAT_EQ(vp.Y(1, 2), 1200.0f);
         EXPECT_FLOAT_EQ(vp.X(2, 1), 11.0f);
         EXPECT_FLOAT_EQ(vp.Y(2, 2), 1290.5f);
         for (int s = 1; s <= 4; ++s) EXPECT_FLOAT_EQ(vp.longueur_d_onde(s), 1.5f);
       }},
      {"reflections without a phase column",
       "_pd_block_id x\n" + profile_head + "1 10 5 4\n2 11 6 5\n" + reflections +
           "1 0 2 10.5 11.5 180.0 3.0\n1.5 0 2 1 2 0 1.5\n-1 -2 -3 1 2 0 2.0\n",
       [] {
         ASSERT_EQ(vp.nombre_de_points(4), 3);
         EXPECT_EQ(vp.H_ref(1).hkl, "(   1   0   2)");
         EXPECT_EQ(vp.H_ref(2).hkl, "(   1.50   0.00   2.00)");
         EXPECT_EQ(vp.H_ref(3).hkl, "(  -1  -2  -3)");
         for (int j = 1; j <= 3; ++j) EXPECT_EQ(vp.H_ref(j).i_phase, 1);
         EXPECT_EQ(vp.NPHASE, 1);
         EXPECT_FLOAT_EQ(vp.H_ref(1).F2_obs, 10.5f);
         EXPECT_FLOAT_EQ(vp.H_ref(1).F2_calc, 11.5f);
         EXPECT_FLOAT_EQ(vp.H_ref(1).F_phase, 180.0f);
         EXPECT_NEAR(vp.X(1, 4), two_theta(1.5, 3.0), 2e-4);
         EXPECT_EQ(vp.Npat, 4);
       }},
      {"an empty reflection loop", "_pd_block_id x\n" + profile_head + "1 10 5 4\n2 11 6 5\n\n" + reflections + "\n",
       [] {
         EXPECT_EQ(vp.nombre_de_points(4), 0);
         EXPECT_EQ(vp.NPHASE, 0);
         EXPECT_EQ(vp.Npat, 3);
       }},
      {"an unknown wavelength", "_pd_block_id x\n_diffrn_radiation_wavelength ?\n" + profile_head.substr(profile_head.find("loop_")) + "1 10 5 4\n2 11 6 5\n",
       [] { EXPECT_FALSE(vp.wl); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vp.wl = false;
    ASSERT_TRUE(load("rule.cif", c.text));
    c.check();
  }

  // A profile of exactly MaxPoints rows is kept whole, with the warning once;
  // a longer one keeps its first MaxPoints and the reading goes on.
  vp.MaxPoints = 3;
  const std::string warning = "! NPTS = 3. Please increase MaxPoints in \"vantor.set !";
  ASSERT_TRUE(load("three.cif", "_pd_block_id x\n" + profile_head + "1 10 5 4\n2 11 6 5\n3 12 7 6\n"));
  EXPECT_EQ(vp.nombre_de_points(1), 3);
  EXPECT_EQ(times_shown(warning), 1);
  ASSERT_TRUE(load("five.cif", "_pd_block_id x\n" + profile_head + "1 10 5 4\n2 11 6 5\n3 12 7 6\n4 13 8 7\n5 14 9 8\n\n" +
                                   reflections + "1 0 0 1 1 0 2.0\n1 1 0 1 1 0 1.5\n"));
  EXPECT_EQ(vp.nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(vp.X(3, 1), 12.0f);
  EXPECT_EQ(vp.nombre_de_points(4), 2) << "the reflections after the rows read";
  EXPECT_EQ(times_shown(warning), 2);
  EXPECT_TRUE(drv::failures().empty());
}

// Damaged files, one table: each refused with its message naming the file
// (and the line where it reads by lines), the profile shown before left as
// it was, nothing booked.
TEST_F(VantorPrfCif, DamagedFilesAreRefusedAndChangeNothing) {
  start();
  Engine_Cif e(1, 6);
  e.reflection(1, 1, {1, 0, 0}, 11.0f, 2.0f);
  e.reflection(1, 2, {1, 1, 0}, 12.0f, 1.5f);
  const std::string good = engine_file("good.cif");
  eng::Pattern_Slot(1).Uni = 1;  // the engine's d-spacing profile: no 2theta or time-of-flight column
  eng::Global_Parameters.Effective_Dtt1[0] = 2.0f;
  const std::string d_only = engine_file("d.cif");
  ASSERT_NE(d_only.find("_pd_proc_d_spacing"), std::string::npos);

  // Where things are in the good file: the rows of points 3 and 6, the
  // second reflection row.
  const auto line_at = [](const std::string& text, std::size_t pos) {
    return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
  };
  const std::size_t row3 = good.find("     3    11.0000"), row6 = good.find("     6    12.5000");
  const std::size_t refl2 = good.find("   1   1   0  6  2");
  ASSERT_NE(row3, std::string::npos);
  ASSERT_NE(row6, std::string::npos);
  ASSERT_NE(refl2, std::string::npos);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  std::string bad_obs = good;
  bad_obs.replace(bad_obs.find('(', row3) - 3, 3, "abc");
  std::string bad_d = good;
  bad_d.replace(bad_d.find('\n', refl2) - 7, 7, "  x.xxx");
  const std::string points = "Error reading X, Yobs and Ycalc data in CIF file";
  const std::string refls = "Error reading reflections in CIF file";
  const std::string profile_loop = std::to_string(line_of(good, "loop_"));
  const std::string reflection_loop = std::to_string(line_of(good, "loop_                          "));

  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty", "", "'_pd_block_id' not detected: No profile data included in the CIF file !!"},
      {"no powder loop", "data_x\n_pd_block_id  x\n_cell_length_a 5.0\nloop_\n_atom_site_label\nSi1\n",
       "'_pd_calc_intensity_total' not detected: No profile data included in the CIF file !!"},
      {"no block identifier", replaced("_pd_block_id", "_pd_block_name"),
       "'_pd_block_id' not detected: No profile data included in the CIF file !!"},
      {"truncated profile loop", good.substr(0, row6 + 30), points + ": 3 values for 5 columns: line " + line_at(good, row6)},
      {"truncated reflection loop", good.substr(0, refl2 + 30),
       refls + ": 6 values for 10 columns: line " + line_at(good, refl2)},
      {"no observed column", replaced("_pd_proc_intensity_total", "_pd_proc_intensity_net"),
       points + ": no observed intensity (_pd_proc_intensity_total) column in the loop: line " + profile_loop},
      {"no index column", replaced("      _refln_index_k", "      _refln_index_q"),
       refls + ": no index (_refln_index_h, _k, _l) column in the loop: line " + reflection_loop},
      {"d-spacing profile", d_only,
       points +
           ": no 2theta (_pd_proc_2theta_corrected) or time-of-flight (_pd_meas_time_of_flight) column in the loop: "
           "line " +
           std::to_string(line_of(d_only, "loop_"))},
      {"non-numeric intensity", bad_obs, points + ": line " + line_at(good, row3)},
      {"non-numeric d-spacing", bad_d, refls + ": line " + line_at(good, refl2)},
      {"no wavelength", replaced("_diffrn_radiation_wavelength", "_diffrn_radiation_type"),
       "Wavelength is missing in the CIF file."},
      {"bad wavelength", replaced("1.5406", "1.5x06"),
       "Error reading CIF file: _diffrn_radiation_walength: line " +
           std::to_string(line_of(good, "_diffrn_radiation_wavelength            1.5406"))},
      {"a list of two, the first pattern cut", "loop_\n_pd_block_diffractogram_id\n a\n b\n\n" + good.substr(0, row6 + 30),
       points + ": 3 values for 5 columns: line " + line_at("\n\n\n\n\n" + good, row6 + 5)},
      {"no loop_", "_pd_block_id x\n_pd_calc_intensity_total 5\n",
       "Error reading CIF file: no loop_ line opens the loop of _pd_calc_intensity_total: line 2"},
  };
  ASSERT_TRUE(load("shown.cif", good));
  const auto shown_since = [](std::size_t from, const std::string& text) {
    for (std::size_t k = from; k < drv::prompts().size(); ++k)
      if (drv::prompts()[k].message == text) return true;
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vp.wl = false;  // as a fresh start leaves it: a wavelength only from the file
    const Shown before = Shown::now();
    const std::size_t from = drv::prompts().size();
    EXPECT_FALSE(load("bad.cif", c.text, true));
    EXPECT_TRUE(shown_since(from, c.message)) << c.message;
    EXPECT_TRUE(shown_since(from, "Problem reading the data file: erroneous format ?"));
    EXPECT_EQ(Shown::now(), before);
  }
  // A file that does not open.
  const Shown before = Shown::now();
  EXPECT_FALSE(load_existing("missing.cif", true));
  EXPECT_TRUE(shown("! ERROR OPENING THE " + dir->file("missing.cif") + " FILE !"));
  EXPECT_EQ(Shown::now(), before);
}
