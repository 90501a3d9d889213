// The engine run from the plot: the starts recorded by the kit's test driver
// (the engine by argument vector, the editors without waiting), the files the
// run writes and reads around the engine, the status file, and once a real
// run of the console engine on its bundled demo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store_setup.h"
#include "settings_reader.h"
#include "small_routines.h"
#include "profile_file_reader.h"
#include "engine_run.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

namespace {

namespace drv = tlvr::gui_kit::driver;
namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
using vantor::vp;
using vantor_test::read_file;
using vantor_test::write_file;

// A control file of the job given (its first data line), with an NPATT line
// when asked.
std::string control_file(int job, bool several = false) {
  std::string text = "COMM a title\n";
  if (several) text += "NPATT 2 1 1\nW_PAT 1.0 1.0\n";
  text += "! a comment\n" + fio::fmt("(19I4)", std::vector<int>{job, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                 0, 0}) +
          "\n";
  return text;
}

// A small profile of the engine's column layout.
std::string small_profile() {
  std::string text = "Run result\n" + fio::fmt("(I3,I7,5F12.5,I5)", 1, 2, 1.5406f, 1.5444f, 0.0f, 0.0f, 0.0f, 0) +
                     "\n    0    0    0\n" + " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i < 2; ++i)
    text += fio::fmt("(F12.4,4(A,F8.0))", 10.0f + static_cast<float>(i), "\t", 5.0f, "\t", 4.0f, "\t", 1.0f, "\t",
                     0.0f) +
            "\n";
  return text;
}

std::vector<std::string> file_lines(const std::string& path) {
  std::vector<std::string> out;
  std::string text = read_file(path), line;
  for (const char c : text) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

class VantorPx : public vantor_test::Started_Test {
 protected:
  std::string work;  // the working directory of the runs
  // The after-run switches come from the settings, which the plot of the
  // new profile reads again.
  void start(const std::string& folder = "work dir", const std::string& settings = "[OPTIONS]\n") {
    start_in("px", settings);
    vp.vantor_file_setup = dir->file("vantor.set");
    bool report = false;
    vantor::read_vantor_set(report);
    vp.run_Vantor_by_command_line = true;
    work = dir->file(folder);
    fs::create_directories(work);
    // The engine's variable names the folder of pradex.dir (the program
    // reads it again when it reads its settings again).
    setenv("PRADEX", dir->path.string().c_str(), 1);
    vp.pradex_getenv = true;
    vp.pradex_path_name = dir->path.string();
    vp.pradex_dir = dir->file("pradex.dir");
    write_file(vp.pradex_dir, work + "\nold\n");
    vp.Pradex = "/opt/suite/px2k";
    vp.num_pradex = 0;  // a windowed start
    vp.PCR_history = false;
    for (const std::string& t : {std::string("Vantor message: "), std::string("Vantor message:")})
      drv::answer_button(t, 1, true);
  }
  std::string in_work(const std::string& name) const { return work + "/" + name; }
  // The engine starts recorded since the mark.
  std::vector<drv::Process_Record> starts(std::size_t from = 0) const {
    return std::vector<drv::Process_Record>(drv::processes().begin() + static_cast<std::ptrdiff_t>(from),
                                            drv::processes().end());
  }
  void run(const std::string& chosen) {
    drv::answer_file("Select Pradex input file", in_work(chosen));
    vantor::run_pradex();
  }
  bool shown(const std::string& text) const {
    for (const auto& p : drv::prompts())
      if (p.message == text) return true;
    return false;
  }
};

}  // namespace

TEST_F(VantorPx, TheStatusFileByItsFirstLine) {
  start();
  vp.pradex_path_name = dir->path.string();
  const std::string file = dir->file("pradex.tmp");
  struct Case {
    std::string text;
    int status;
  };
  for (const Case& c : {Case{"  NORMAL END OF PRADEX\n", 1}, Case{"NORMAL END\n", -1}, Case{"WAITING COMMAND\n", 0},
                        Case{"Error on Intensity, check your instr parameter\n", -1},
                        Case{"PRADEX INTERRUPTED\n", -1}, Case{"", 0}}) {
    write_file(file, c.text);
    int status = 7;
    vantor::lecture_pradex_tmp(status);
    EXPECT_EQ(status, c.status) << c.text;
  }
  fs::remove(file);
  int status = 7;
  vantor::lecture_pradex_tmp(status);
  EXPECT_EQ(status, 0) << "no file";
}

TEST_F(VantorPx, ANewControlFileIsCopiedAndTheRunIsRecordedAndPlotted) {
  start();
  write_file(in_work("TEST.NEW"), control_file(0));
  write_file(in_work("TEST.dat"), "10 1\n");
  // What the engine leaves: its profile file.
  write_file(in_work("TEST.prf"), small_profile());
  vp.PCR_history = true;
  const std::size_t mark = drv::processes().size();
  run("TEST.NEW");
  EXPECT_TRUE(shown("Pradex input file .NEW is copied to .PCR file before launching Pradex"));
  EXPECT_EQ(read_file(in_work("TEST.pcr")), control_file(0));
  const std::vector<drv::Process_Record> s = starts(mark);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].argv, (std::vector<std::string>{"/opt/suite/px2k", "TEST", "TEST.dat"}));
  EXPECT_EQ(fs::path(s[0].directory), fs::path(work));
  // The working-folder file: exactly two lines, the folder and the code.
  EXPECT_EQ(file_lines(vp.pradex_dir), (std::vector<std::string>{work + "/", "TEST"}));
  // The history: the frame, the date and the control file.
  const std::vector<std::string> h = file_lines(in_work("TEST_pcr_history.lst"));
  ASSERT_GE(h.size(), 5u);
  const std::string rule = "!" + std::string(80, '#');
  EXPECT_EQ(h[0], rule);
  EXPECT_EQ(h[1].substr(0, 8), "! Date: ");
  EXPECT_NE(h[1].find("     Time: "), std::string::npos);
  EXPECT_EQ(h[2], rule);
  EXPECT_EQ(h[3], "COMM a title");
  EXPECT_EQ(h.back(), rule);
  // The new profile plotted.
  EXPECT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_EQ(vp.nombre_de_points(1), 2);
  EXPECT_EQ(vp.file_name(vantor::FILE_NAME_PCR), in_work("TEST.pcr"));
}

TEST_F(VantorPx, TheDataArgumentFollowsTheJobAndTheFilesPresent) {
  struct Case {
    std::string control;
    std::vector<std::string> data_files;
    std::vector<std::string> argv_tail;  // after the engine and the code
    const char* plotted;                 // the profile looked for after the run
  };
  const std::vector<Case> cases = {
      {control_file(2), {"job.dat"}, {}, "job.PRF"},
      {control_file(3), {"job.dat"}, {}, "job.PRF"},
      {control_file(-3), {"job.dat"}, {}, "job.PRF"},
      {control_file(0, true), {"job.dat"}, {}, "job_1.PRF"},
      // The NPATT head typed indented, with tabs and a blank line.
      {"COMM a title\n  NPATT 2 1 1\n\tW_PAT\t1.0\t1.0\n\n   ! a comment\n" +
           fio::fmt("(19I4)", std::vector<int>{0, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "\n",
       {"job.dat"}, {}, "job_1.PRF"},
      {control_file(0), {"job.uxd"}, {"job.uxd"}, "job.PRF"},
      {control_file(0), {"job.dat", "job.uxd"}, {"job.dat"}, "job.PRF"},
      {control_file(0), {"job1.int", "job2.int"}, {}, "job.PRF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control + (c.data_files.empty() ? "" : c.data_files.front()));
    start();
    write_file(in_work("job.pcr"), c.control);
    for (const std::string& f : c.data_files) write_file(in_work(f), "10 1\n");
    const std::size_t mark = drv::processes().size();
    run("job.pcr");
    const std::vector<drv::Process_Record> s = starts(mark);
    ASSERT_EQ(s.size(), 1u);
    std::vector<std::string> want = {"/opt/suite/px2k", "job"};
    want.insert(want.end(), c.argv_tail.begin(), c.argv_tail.end());
    EXPECT_EQ(s[0].argv, want);
    EXPECT_EQ(vp.current_file_name, in_work(c.plotted));
    vp.multi_pattern = false;
    vp.multi_NPAT = 0;
  }
}

TEST_F(VantorPx, NamesWithBlanksAndShellCharactersReachTheEngineWhole) {
  start("a b & c; d");
  write_file(in_work("my job;x.pcr"), control_file(0));
  write_file(in_work("my job;x.dat"), "10 1\n");
  vp.Pradex = dir->file("engine dir/px2k & more");
  const std::size_t mark = drv::processes().size();
  run("my job;x.pcr");
  const std::vector<drv::Process_Record> s = starts(mark);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].argv, (std::vector<std::string>{dir->file("engine dir/px2k & more"), "my job;x", "my job;x.dat"}));
  EXPECT_EQ(fs::path(s[0].directory), fs::path(work));
  EXPECT_EQ(file_lines(vp.pradex_dir), (std::vector<std::string>{work + "/", "my job;x"}));
}

TEST_F(VantorPx, EditorsAndTheViewerAfterTheRun) {
  // No job1.pxt: the viewer is not started.
  start("work dir", "[AFTER PRADEX RUN]\n  plot_prf   edit_pcr   draw_pxt\n\n[RUN PROGRAMS]\n Edit = /usr/bin/editor ! ! Windows version\n");
  write_file(in_work("job.pcr"), control_file(2));
  write_file(in_work("job.prf"), small_profile());
  ASSERT_TRUE(vp.edit_pcr);
  ASSERT_EQ(vp.my_editor, "/usr/bin/editor");
  std::size_t mark = drv::processes().size();
  run("job.pcr");
  std::vector<drv::Process_Record> s = starts(mark);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].argv, (std::vector<std::string>{"/usr/bin/editor", vantor::trimmed(in_work("job.pcr"))}));
  // With the scene file the viewer starts on it.
  write_file(in_work("job1.pxt"), "scene\n");
  write_file(dir->file("vantor.set"), "[AFTER PRADEX RUN]\nDRAW_PXT\n");
  bool report = false;
  vantor::read_vantor_set(report);
  vp.file_name(vantor::FILE_NAME_PXT).clear();
  mark = drv::processes().size();
  run("job.pcr");
  s = starts(mark);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].argv, (std::vector<std::string>{"px_studio", in_work("job1.pxt")}));
  // "auto" without a scene file starts nothing.
  vp.file_name(vantor::FILE_NAME_PXT).clear();
  fs::remove(in_work("job1.pxt"));
  mark = drv::processes().size();
  vantor::launch_px_studio("auto");
  EXPECT_EQ(starts(mark).size(), 0u);
}

TEST_F(VantorPx, WithoutTheEnginesVariableTheRunStillHappens) {
  start();
  unsetenv("PRADEX");
  vp.pradex_getenv = false;
  vp.data_directory = work;
  write_file(in_work("job.pcr"), control_file(2));
  const std::size_t mark = drv::processes().size();
  run("job.pcr");
  EXPECT_TRUE(shown("No PRADEX environment variable has been defined: "));
  EXPECT_EQ(starts(mark).size(), 1u);
  EXPECT_TRUE(shown("No PRADEX environment variable defined : PRF file cannot be displayed !"));
  EXPECT_EQ(file_lines(vp.pradex_dir), (std::vector<std::string>{work, "old"})) << "not rewritten";
}

#ifdef VANTOR_PX2K_PROGRAM
// The console engine itself on its bundled demo, run from the plot: the new
// profile ends in its four slots.
TEST_F(VantorPx, TheConsoleEngineRunsTheDemoAndItsProfileIsPlotted) {
  start();
  for (const char* f : {"silicon.pcr", "silicon.dat"})
    fs::copy_file(fs::path(VANTOR_DEMO_DIR) / f, in_work(f));
  vp.Pradex = VANTOR_PX2K_PROGRAM;
  drv::run_processes(true);
  run("silicon.pcr");
  drv::run_processes(false);
  ASSERT_TRUE(fs::exists(in_work("silicon.prf")));
  EXPECT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_EQ(vp.data_file(4).name, "Bragg_position");
  EXPECT_EQ(vp.nombre_de_points(1), 2000);
  EXPECT_GT(vp.nombre_de_points(4), 5);
}
#endif
