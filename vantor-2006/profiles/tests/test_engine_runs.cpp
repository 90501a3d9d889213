// Runs of the engine and of the pair-distribution program: the argument
// vector from the driver's process log, the scan of the control file and the
// choice of data file, and the profile file read afterwards.
#include <cmath>
#include <sstream>

#include "plot_fixtures.h"
#include "engine_runs.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class EngineRuns : public Vantor2006_Test {
 protected:
  fs::path lab;
  void SetUp() override {
    Vantor2006_Test::SetUp();
    lab = work / "lab 1";
    fs::create_directories(lab);
    exe_name(exe_engine) = "wpx2k";
  }
  std::vector<std::string> run(const fs::path& chosen, bool* failed_out = nullptr) {
    drv::answer_file("Pradex Program", chosen.string());
    bool failed = false;
    std::string message;
    Run_Engine_Pcr(failed, message);
    if (failed_out) *failed_out = failed;
    return drv::processes().empty() ? std::vector<std::string>{} : drv::processes().back().argv;
  }
};

TEST_F(EngineRuns, ThePartsExample) {
  write_lines(lab / "nacl.new", {"COMM NaCl", "! Files => DAT-file: nacl", "!Job Npr Nph", "0 5 1", "x", "y", "z"});
  write_lines(lab / "nacl.dat", {"data"});
  write_two_phase_file(lab / "nacl.prf");
  bool failed = true;
  EXPECT_EQ(run(lab / "nacl.new", &failed), (std::vector<std::string>{"wpx2k", "nacl", "nacl"}));
  EXPECT_FALSE(failed);
  EXPECT_EQ(drv::processes().back().directory, lab.string());
  EXPECT_EQ(drv::processes().back().flags & gk::ProcBlocked, gk::ProcBlocked);
  EXPECT_TRUE(fs::exists(lab / "nacl.pcr"));
  EXPECT_EQ(nperfiles, 1);
  EXPECT_EQ(Engine_Control_Path, (lab / "nacl.pcr").string());
  EXPECT_EQ(Engine_Data_Path, (lab / "nacl.dat").string());
}

TEST_F(EngineRuns, TheScanAndTheDataFile) {
  write_two_phase_file(lab / "x.prf");
  struct Case {
    std::string name;
    std::vector<std::string> lines, beside, argv;
  };
  const std::vector<Case> cases{
      {"x.pcr", {"COMM", "NPATT 1 0", "a", "b", "c", "d"}, {}, {"wpx2k", "x"}},
      {"x.pcr", {"COMM", "!Job", "-3 1", "a", "b", "c", "d"}, {}, {"wpx2k", "x"}},
      {"x.pcr", {"COMM", "!Job", "0", "a", "b", "c", "d"}, {"x.dat", "x.int"}, {"wpx2k", "x", "x"}},
      {"x.pcr", {"COMM", "!Job", "0", "a", "b", "c", "d"}, {"x.int"}, {"wpx2k", "x", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[1] + " " + std::to_string(c.beside.size()));
    for (const char* f : {"x.dat", "x.int"}) fs::remove(lab / f);
    for (const auto& f : c.beside) write_lines(lab / f, {"data"});
    write_lines(lab / c.name, c.lines);
    EXPECT_EQ(run(lab / c.name), c.argv);
  }
  // Neither: the data chooser is answered.
  for (const char* f : {"x.dat", "x.int"}) fs::remove(lab / f);
  write_lines(lab / "other.xy", {"data"});
  drv::answer_file("Pradex Program", (lab / "x.pcr").string());
  drv::answer_file("Pradex Program", (lab / "other.xy").string());
  bool failed = true;
  std::string message;
  Run_Engine_Pcr(failed, message);
  EXPECT_EQ(drv::processes().back().argv, (std::vector<std::string>{"wpx2k", "x", "other.xy"}));
  // x.NEW is copied, x.New is not.
  write_lines(lab / "y.NEW", {"COMM", "NPATT", "a", "b"});
  write_lines(lab / "z.New", {"COMM", "NPATT", "a", "b"});
  run(lab / "y.NEW");
  run(lab / "z.New");
  EXPECT_TRUE(fs::exists(lab / "y.pcr"));
  EXPECT_FALSE(fs::exists(lab / "z.pcr"));
  EXPECT_EQ(drv::processes().back().argv, (std::vector<std::string>{"wpx2k", "z"}));
}

TEST_F(EngineRuns, ACodeWithABlankTheConsoleFormAndTheProfileFile) {
  write_lines(lab / "my run.pcr", {"COMM", "NPATT", "a", "b"});
  write_two_phase_file(lab / "my run_1.prf");
  bool failed = true;
  EXPECT_EQ(run(lab / "my run.pcr", &failed), (std::vector<std::string>{"wpx2k", "my run"}));
  EXPECT_FALSE(failed);
  EXPECT_EQ(nperfiles, 1);
  exe_name(exe_engine) = "px2k";
  Startup_Config.console_prefix = "xterm -e";
  EXPECT_EQ(run(lab / "my run.pcr"), (std::vector<std::string>{"xterm", "-e", "px2k", "my run", "", "lprompt"}));
  // Missing and damaged profile files: the boxes, the list unchanged.
  fs::remove(lab / "my run_1.prf");
  run(lab / "my run.pcr", &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(box_messages("Error Message").back(), "PRF File not found");
  write_lines(lab / "my run.prf", {"garbage", "more garbage"});
  run(lab / "my run.pcr", &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(box_messages("Error Message").back(), "Unknown PRF Format");
  EXPECT_EQ(nperfiles, 2);  // the two runs that read a profile file
  // A control file too short to scan, and a name without an extension.
  write_lines(lab / "short.pcr", {"COMM"});
  run(lab / "short.pcr", &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(box_messages("Error Message").back(), "Unable to read the control file " + (lab / "short.pcr").string());
}

TEST_F(EngineRuns, ThePairDistributionRunKeepsTheXspaceAfterAFailedRead) {
  exe_name(exe_pair_distribution) = "pelvan";
  fs::current_path(lab);
  Set_Xspace("2theta");
  bool failed = false;
  std::string message;
  Run_Program_LoadPrf((lab / "g.qzf").string(), failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(drv::processes().back().argv, with_console_prefix({"pelvan", "g.qzf"}));
  EXPECT_EQ(Plot_State.PresentXspace, "2theta");
  EXPECT_EQ(nperfiles, 0);
  write_two_phase_file(lab / "g.prf");
  Run_Program_LoadPrf((lab / "g.qzf").string(), failed, message);
  EXPECT_FALSE(failed);
  EXPECT_EQ(nperfiles, 1);
}

TEST_F(EngineRuns, TheSequentialDialog) {
  const std::string control = (work / "seq dir" / "run").string();
  auto fill = [control](int first, int last) {
    drv::user_step([=] {
      drv::type_into(dialog_sequential, field_seq_control, control);
      drv::type_into(dialog_sequential, field_seq_code, "ni");
      drv::type_into(dialog_sequential, field_seq_first, std::to_string(first));
      drv::type_into(dialog_sequential, field_seq_last, std::to_string(last));
      drv::click_check(dialog_sequential, 1403);
      drv::type_into(dialog_sequential, field_seq_temperatures, "temps.dat");
      drv::push_button(dialog_sequential, gk::IdOk);
    });
  };
  fill(1, 40);
  std::string arguments;
  std::vector<std::string> words;
  int status = 1;
  std::string message;
  Sequential_Run_Dialog(arguments, words, status, message);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(arguments, "cyc " + control + " ni      1     40 Y N N N N -temp temps.dat");
  EXPECT_EQ(words, (std::vector<std::string>{"cyc", control, "ni", "1", "40", "Y", "N", "N", "N", "N", "-temp",
                                             "temps.dat"}));
  fill(1, 1234567);
  Sequential_Run_Dialog(arguments, words, status, message);
  EXPECT_EQ(arguments, "cyc " + control + " ni      1 ****** Y N N N N -temp temps.dat");
  drv::user_step([] { drv::push_button(dialog_sequential, gk::IdCancel); });
  Sequential_Run_Dialog(arguments, words, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  // From the menu: the engine on the words, the control path whole.
  fill(1, 40);
  Root_Command(40161);
  ASSERT_FALSE(drv::processes().empty());
  const auto& argv = drv::processes().back().argv;
  ASSERT_EQ(argv.size(), 13u);
  EXPECT_EQ(argv[1], "cyc");
  EXPECT_EQ(argv[2], control);
  EXPECT_EQ(drv::processes().back().flags & gk::ProcBlocked, gk::ProcBlocked);
  EXPECT_TRUE(drv::failures().empty());
}

#ifdef VANTOR2006_PX2K_PROGRAM
// The cell parameter a of the control file's phase: the first number of the
// line after the "!     a" heading.
float control_file_cell_a(const fs::path& pcr) {
  std::istringstream lines(file_text(pcr));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("!     a", 0) == 0 && std::getline(lines, line)) return std::stof(line);
  return 0.0f;
}

// The console engine of the build tree on the bundled demo: started with a
// blank console prefix, it refines the pattern, and the profile file it
// writes is read and drawn.
TEST_F(EngineRuns, TheConsoleEngineRefinesTheDemoAndItsProfileFileIsDrawn) {
  const fs::path demo = fs::path(VANTOR2006_DEMO_DIR);
  for (const char* f : {"silicon.pcr", "silicon.dat"}) fs::copy_file(demo / f, lab / f);
  ASSERT_NEAR(control_file_cell_a(lab / "silicon.pcr"), 5.425f, 1e-4f);
  exe_name(exe_engine) = VANTOR2006_PX2K_PROGRAM;
  Startup_Config.console_prefix = "";
  drv::run_processes(true);
  gk::IOsCommandTimeLimit(240000);  // a run left waiting would end at the bound, and fail below
  drv::answer_file("Pradex Program", (lab / "silicon.pcr").string());
  Root_Command(40135);
  drv::run_processes(false);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv,
            (std::vector<std::string>{VANTOR2006_PX2K_PROGRAM, "silicon", "silicon", "lprompt"}));
  EXPECT_EQ(drv::processes()[0].directory, lab.string());
  EXPECT_EQ(gk::InfoOsCommand(gk::CommandTimedOut), 0);
  EXPECT_EQ(gk::InfoOsCommand(gk::CommandExitStatus), 0);
  // Refined: the rewritten control file holds the cell the pattern was made
  // from (5.4310), not the start value.
  EXPECT_TRUE(fs::exists(lab / "silicon.out"));
  EXPECT_NEAR(control_file_cell_a(lab / "silicon.pcr"), 5.4310f, 5e-4f);
  // Read and drawn.
  ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
  EXPECT_TRUE(box_messages("Error Message").empty());
  EXPECT_EQ(Profile_Record(1).file_name, "silicon.prf");
  EXPECT_EQ(Plot_State.PlotMode, "single");
  EXPECT_TRUE(Plot_State.PrfLoaded);
  EXPECT_EQ(Plot_State.ProfilePRFactive, 1);
  EXPECT_EQ(Plot_State.PresentXspace, "2theta");
  const auto& p = Profile_Pattern(1);
  ASSERT_GT(p.npoints, 1000);
  ASSERT_EQ(p.calc.size(), static_cast<std::size_t>(p.npoints));
  // The calculated profile follows the observed one after the refinement.
  double misfit = 0.0, total = 0.0;
  for (int i = 0; i < p.npoints; ++i) {
    misfit += std::abs(p.y[static_cast<std::size_t>(i)] - p.calc[static_cast<std::size_t>(i)]);
    total += std::abs(p.y[static_cast<std::size_t>(i)]);
  }
  EXPECT_LT(misfit / total, 0.1);
  // The canvas: red markers on the observed points, the calculated curve
  // in black.
  const fs::path picture = work / "silicon.png";
  ASSERT_TRUE(drv::render_canvas_png(0, picture.string()));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(picture.string(), image, error)) << error;
  int red = 0, black = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      red += pixel(image, x, y) == 255 ? 1 : 0;
      black += pixel(image, x, y) == 0 ? 1 : 0;
    }
  EXPECT_GT(red, 500) << "the observed points";
  EXPECT_GT(black, 500) << "the calculated curve, the axes and texts";
  EXPECT_TRUE(drv::failures().empty());
}
#endif

}  // namespace
