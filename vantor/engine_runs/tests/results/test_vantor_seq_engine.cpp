// The sequential results file as the engine writes it: a series of blocks
// made by the engine's own writer read back curve by curve, and once a real
// sequential run of the console engine started from the plot on two copies
// of its bundled demo, its results file read after the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sequential_refinements.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "vantor_params.h"
#include "vantor_test_support.h"

namespace {

namespace eng = tlvr::engine;
namespace fs = std::filesystem;
namespace drv = tlvr::gui_kit::driver;
using tlvr::at1;
using vantor::vp;
using vantor_test::read_file;
using vantor_test::write_file;

class VantorSeqEngine : public vantor_test::Started_Test {
 protected:
  void start() {
    start_in("seq engine", "[OPTIONS]\n");
    vantor_test::open_main_window();
    for (const char* t : {"Vantor message:", "Vantor message: Sequential Pradex:"}) drv::answer_button(t, 1, true);
  }
};

// Three runs of a two-phase series written by the engine: per block the data
// file, the temperature, the Chi2, the R-factors and volumes of both phases
// and four parameters (one of the background, one whose deviation exceeds
// twice its value, written as it is: the value and its deviation).
void write_engine_series() {
  eng::test_support::Engine_Test_State state;
  eng::Deallocate_Engine_Arrays();
  eng::Dimension_Limits = eng::Dimension_Limits_Type{1, 10, 20, 20, 10};
  eng::Allocate_Engine_Arrays();
  eng::Profile_Parameters = eng::Profile_Parameters_Type(1);
  eng::Control_Code = "run";
  eng::Run_Flags.Nph = 2;
  eng::Run_Flags.Rpa = -3;
  eng::Run_Flags.Refined_Parameter_Count = 4;
  eng::Parameter_Vector_Type& v = eng::Parameter_Vector;
  const char* names[] = {"Scale_ph1_pat1", "Bck_0_pat1", "Cell_A_ph1_pat1", "Zero_pat1"};
  for (int i = 1; i <= 4; ++i) v.NAMPAR(i) = names[i - 1];
  at1(eng::Measured_Patterns, 1).Numor = 77;
  for (int b = 1; b <= 3; ++b) {
    const float f = static_cast<float>(b);
    at1(eng::Data_Codes, 1) = "scan_00" + std::to_string(b);
    at1(eng::Measured_Patterns, 1).Tsamp = 100.0f + 50.0f * f;
    eng::Refinement_Control.Chi2 = 1.0f + f;
    for (int m = 0; m < 2; ++m) {
      eng::Final_Output_Results.R_Bragg_Table[0][static_cast<std::size_t>(m)] = 4.0f + f + 10.0f * m;
      eng::Final_Output_Results.Rf_Table[0][static_cast<std::size_t>(m)] = 3.0f + f + 10.0f * m;
      if (eng::Profile_Parameters.Phase_Volume_Terms.allocated()) {
        eng::Profile_Parameters.Phase_Volume_Terms(m + 1, 1, 1) = 160.0f + f + 100.0f * m;
        eng::Profile_Parameters.Phase_Volume_Terms(m + 1, 2, 1) = 0.0004f;
      }
    }
    v.VALX(1) = 0.5f * f;
    v.SVALX(1) = 0.01f;
    v.VALX(2) = 100.0f + f;
    v.SVALX(2) = 0.5f;
    v.VALX(3) = 5.43f + 0.001f * f;
    v.SVALX(3) = 0.0002f;
    v.VALX(4) = 0.001f;
    v.SVALX(4) = 0.05f;  // more than twice the value
    eng::Numfile += 1;
    eng::Write_Sequential_Results();
  }
}

}  // namespace

TEST_F(VantorSeqEngine, TheEnginesSeriesReadsCurveByCurve) {
  start();
  write_engine_series();
  ASSERT_TRUE(fs::exists(dir->file("run.seq")));
  vp.scroll_name(vantor::SCROLL_PXSEQ_SEQ) = dir->file("run.seq");
  drv::answer_button(vantor_test::SKIP_BACKGROUND, 2);  // No
  vp.fichier_reduit = "run.seq";
  vantor_test::answer_seq_curves("run.seq", std::string(13, '1'));
  vantor::lecture_seq_file();
  ASSERT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vantor_test::prompts_titled(vantor_test::SKIP_BACKGROUND), 1) << "one background parameter";
  const vantor::Seq_Results& r = vantor::last_seq_results();
  ASSERT_EQ(r.curves, 13);
  EXPECT_EQ(r.background_parameters, 1);
  EXPECT_EQ(r.titles, (std::vector<std::string>{"GLOBAL_CHI_2", "RB_1 (%)", "RF_1 (%)", "Unit_Cell_Volume_1",
                                                "Weight_Fraction_1", "RB_2 (%)", "RF_2 (%)", "Unit_Cell_Volume_2",
                                                "Weight_Fraction_2", "Scale_ph1_pat1", "Bck_0_pat1",
                                                "Cell_A_ph1_pat1", "Zero_pat1"}));
  EXPECT_EQ(r.data_files, (std::vector<std::string>{"scan_001", "scan_002", "scan_003"}));
  EXPECT_EQ(r.file_numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(vp.Npat, 13);
  EXPECT_FALSE(vp.SEQ_file_order);
  for (int b = 1; b <= 3; ++b) {
    const float f = static_cast<float>(b);
    SCOPED_TRACE(b);
    for (int j = 1; j <= 13; ++j) EXPECT_FLOAT_EQ(vp.X(b, j), 100.0f + 50.0f * f);
    EXPECT_FLOAT_EQ(vp.Y(b, 1), 1.0f + f);
    EXPECT_FLOAT_EQ(vp.Y(b, 2), 4.0f + f);
    EXPECT_FLOAT_EQ(vp.Y(b, 3), 3.0f + f);
    EXPECT_FLOAT_EQ(vp.Y(b, 6), 14.0f + f);
    EXPECT_FLOAT_EQ(vp.Y(b, 7), 13.0f + f);
    if (eng::Profile_Parameters.Phase_Volume_Terms.allocated()) {
      EXPECT_FLOAT_EQ(vp.Y(b, 4), 160.0f + f);
      EXPECT_FLOAT_EQ(vp.sigY(b, 4), 0.02f);
      EXPECT_FLOAT_EQ(vp.Y(b, 8), 260.0f + f);
    }
    EXPECT_FLOAT_EQ(vp.Y(b, 10), 0.5f * f);
    EXPECT_FLOAT_EQ(vp.sigY(b, 10), 0.01f);
    EXPECT_FLOAT_EQ(vp.Y(b, 11), 100.0f + f);
    EXPECT_NEAR(vp.Y(b, 12), 5.43f + 0.001f * f, 1e-6);
    EXPECT_FLOAT_EQ(vp.Y(b, 13), 0.001f);
    EXPECT_FLOAT_EQ(vp.sigY(b, 13), 0.05f);
  }
  // The background parameter left out.
  drv::answer_button(vantor_test::SKIP_BACKGROUND, 1);  // Yes
  vantor_test::answer_seq_curves("run.seq", std::string(12, '0'));
  vantor::lecture_seq_file();
  ASSERT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vantor::last_seq_results().curves, 12);
  EXPECT_EQ(vantor::last_seq_results().titles[10], "Cell_A_ph1_pat1");
  EXPECT_EQ(vantor::last_seq_results().first_slot, 14);
}

#ifdef VANTOR_PX2K_PROGRAM
// The console engine refines its demo's control file over two numbered copies
// of the demo pattern in one sequential process started from the plot; the
// control file is given back as it was, the engine's kept as _final, the
// profiles of both files kept, and the results file read after the run.
TEST_F(VantorSeqEngine, TheConsoleEngineRunsASeriesAndItsResultsArePlotted) {
  start();
  const std::string work = dir->file("series");
  fs::create_directories(work);
  std::string control = read_file((fs::path(VANTOR_DEMO_DIR) / "silicon.pcr").string());
  // Rpa -3: the engine writes the sequential results file.
  const std::string flags = "   0   0   1   0   1   0   0   0   0   1  10   0   0";
  const std::size_t at = control.find(flags);
  ASSERT_NE(at, std::string::npos);
  control.replace(at, flags.size(), "   0   0   1   0   1   0   0   0   0   1  10  -3   0");
  write_file(work + "/si.pcr", control);
  for (const char* n : {"si1.dat", "si2.dat"}) fs::copy_file(fs::path(VANTOR_DEMO_DIR) / "silicon.dat", work + "/" + n);
  setenv("PRADEX", dir->path.string().c_str(), 1);
  vp.pradex_getenv = true;
  vp.pradex_dir = dir->file("pradex.dir");
  write_file(vp.pradex_dir, work + "\nold\n");
  vp.Pradex = VANTOR_PX2K_PROGRAM;
  drv::answer_file("Select Pradex input file", work + "/si.pcr");
  drv::answer("Sequential mode of Pradex:", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 4, "si");
    drv::type_into(p.dialog, 6, "1");
    drv::type_into(p.dialog, 8, "2");
    drv::click_check(p.dialog, 9);  // keep the profiles
    return drv::Prompt_Reply{1};
  });
  drv::answer_button(vantor_test::SKIP_BACKGROUND, 1);  // Yes
  vantor_test::answer_seq_curves("si.seq", "1");
  drv::run_processes(true);
  vantor::run_px_seq();
  drv::run_processes(false);
  EXPECT_EQ(read_file(work + "/si.pcr"), control) << "given back as before the run";
  EXPECT_TRUE(fs::exists(work + "/si_final.pcr"));
  EXPECT_TRUE(fs::exists(work + "/si1.prf"));
  EXPECT_TRUE(fs::exists(work + "/si2.prf"));
  ASSERT_TRUE(vp.Lecture_ok);
  const vantor::Seq_Results& r = vantor::last_seq_results();
  EXPECT_EQ(r.data_files, (std::vector<std::string>{"si1", "si2"}));
  // The engine numbers the files of its series from 0.
  EXPECT_EQ(r.file_numbers, (std::vector<int>{0, 1}));
  EXPECT_EQ(r.phases, 1);
  EXPECT_EQ(r.parameters, 9);
  // Its two background parameters left out, as answered.
  EXPECT_EQ(r.background_parameters, 2);
  ASSERT_EQ(r.curves, 12);
  EXPECT_EQ(r.titles[0], "GLOBAL_CHI_2");
  EXPECT_EQ(r.titles[7], "Cell_A_ph1_pat1");
  EXPECT_TRUE(vp.SEQ_file_order) << "no temperatures: the file numbers";
  EXPECT_EQ(vp.nombre_de_points(8), 2);
  // Refined from a = 5.425 to the cell the demo pattern was calculated with.
  for (int b = 1; b <= 2; ++b) {
    EXPECT_NEAR(vp.Y(b, 8), 5.4310f, 2e-4f) << b;
    EXPECT_GT(vp.sigY(b, 8), 0.0f);
    EXPECT_GT(vp.Y(b, 1), 0.0f);
  }
  // The plotted Chi2 of a file is the global Chi2 its refinement ended on,
  // the value the engine records in the control file it leaves for the next
  // run (the last file's, kept as _final); not the pattern Chi2 of the
  // screen, which counts every point where the global one counts only those
  // with a Bragg contribution.
  const std::string final_control = read_file(work + "/si_final.pcr");
  const std::string key = "! Current global Chi2 (Bragg contrib.) = ";
  const std::size_t k = final_control.find(key);
  ASSERT_NE(k, std::string::npos);
  const float recorded = std::stof(final_control.substr(k + key.size(), 14));
  EXPECT_NEAR(vp.Y(2, 1), recorded, 1e-3f * recorded);
  EXPECT_EQ(vp.Npat, r.curves);
}
#endif
