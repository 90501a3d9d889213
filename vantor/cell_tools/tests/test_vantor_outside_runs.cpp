// Outside programs run from the menus: the console programs' file arguments
// and where they run, the user programs whose results are loaded, the
// configuration file of the structure-solution program, the lattice files of
// the fourth indexing program, the picked programs and the indexing programs
// on a chosen input. The starts are recorded by the kit's driver and not run,
// except where a script of the test stands for the outside program (no real
// outside program is installed here).
#include <chrono>
#include <thread>

#include "command_dispatcher.h"
#include "store_setup.h"
#include "small_routines.h"
#include "program_services.h"
#include "outside_programs.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

constexpr int WAITED = 2;  // the kit's flag of a start waited for

class VantorOutsideRuns : public Started_Test {
 protected:
  std::string data;  // the data directory, with its separator
  void start(const std::string& settings = "[RUN PROGRAMS]\n Tool = /opt/p/tool ! a tool ! DOS version (2)\n\n") {
    start_in("runs", settings);
    open_main_window();
    data = dir->file("da ta&x;y|z%w") + "/";
    fs::create_directories(data);
    vp.data_directory = data;
  }
  // User program 1 becomes this program.
  int program(const std::string& path, const std::string& label, const std::string& kind,
              const std::string& help = "") {
    const int entry = vp.user_progr_num(1);
    vp.user_progr(1) = path;
    vp.user_progr_name(1) = label;
    vp.user_progr_help(1) = help;
    vp.pradex_progr(1) = l_case(help).rfind("pradex", 0) == 0;
    vp.version(entry) = kind;
    vp.nb_dos_arg(entry) = 0;
    windows_or_dos_version(entry);
    return entry;
  }
  // The argument choosers of the program answered with files of the data
  // directory (made when missing).
  void arguments(const std::string& command, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!fs::exists(data + names[i])) write_file(data + names[i], "x\n");
      drv::answer_file("Select argument " + std::to_string(i + 1) + " for " + command + ": ", data + names[i]);
    }
  }
  std::size_t started() const { return drv::processes().size(); }
  drv::Process_Record last() const { return drv::processes().empty() ? drv::Process_Record{} : drv::processes().back(); }
  static std::string here() { return fs::current_path().string(); }
  static std::string without_separator(const std::string& d) { return d.substr(0, d.size() - 1); }
};

// A pattern in the format of the multidetector instruments: 20 points from
// 10 degrees in steps of 0.1.
std::string instrument_pattern() {
  std::string t = "summed detectors\nStep            " + std::string("   0.100") + "\n  10.000\n1000.0001000.000\n";
  for (int line = 0; line < 3; ++line) {
    for (int k = 0; k < 10; ++k) t += " 1   " + std::to_string(100 + 10 * line + k);
    t += "\n";
  }
  return t + " 1 -1000\n";
}
// Free format: start, step, end, then the ten counts.
const std::string FREE_PATTERN = "10.0 0.1 10.9\n1 2 3 4 5 6 7 8 9 10\n";

}  // namespace

TEST_F(VantorOutsideRuns, ConsoleProgramsGetTheirArgumentsAsSingleWordsWhereTheyWork) {
  start();
  vp.log_file = true;
  vp.log_file_name = dir->file("runs.log");
  Log_Lines log;
  const std::size_t before = started();
  arguments("\"/opt/p/tool\"", {"x &y.dat", "z;w|%a b.dat"});
  ASSERT_TRUE(run_command(930));
  ASSERT_EQ(started(), before + 1);
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/opt/p/tool", "x &y.dat", "z;w|%a b.dat"}));
  EXPECT_EQ(fs::path(last().directory), fs::path(without_separator(data))) << "VANTOR defined: the data directory";
  EXPECT_EQ(last().flags & WAITED, 0);
  const std::vector<std::string> lines = log.written();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\"/opt/p/tool\"  x &y.dat z;w|%a b.dat"), lines.end())
      << "the command text: the quoted path, two blanks, the first name, one blank, the second";
  EXPECT_FALSE(fs::exists(dir->file("jzx_temp.bat")));
  EXPECT_FALSE(fs::exists(data + "jzx_temp.bat"));
  EXPECT_EQ(here(), dir->path.string()) << "the program's own directory is unchanged";

  // Without VANTOR the program runs in the current directory.
  vp.vantor_path_name.clear();
  arguments("\"/opt/p/tool\"", {"a.dat", "b.dat"});
  ASSERT_TRUE(run_command(930));
  EXPECT_EQ(fs::path(last().directory), dir->path);
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/opt/p/tool", "a.dat", "b.dat"}));

  // Cancelling the second chooser starts nothing.
  const std::size_t now = started();
  drv::answer_file("Select argument 1 for \"/opt/p/tool\": ", data + "a.dat");
  drv::answer_button("Select argument 2 for \"/opt/p/tool\": ", rw::IDCANCEL);
  run_progr(1);
  EXPECT_EQ(started(), now);
  EXPECT_FALSE(vp.click_on_ok);
}

TEST_F(VantorOutsideRuns, TheKindTextDecidesTheRouteAndTheArgumentCount) {
  struct Case {
    const char* kind;
    int choosers;     // the argument choosers shown
    bool in_data;     // started in the data directory
  };
  const Case cases[] = {
      {"DOS version (7)", 3, true}, {"DOS version (0)", 0, true}, {"DOS version", 0, true},
      {"Windows version", 0, false}, {"W (2)", 0, false}, {"dos version (2)", 0, false},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    program("/opt/p/prog", "Prog", c.kind);
    std::vector<std::string> names;
    for (int i = 1; i <= c.choosers; ++i) names.push_back("f" + std::to_string(i) + ".dat");
    arguments("\"/opt/p/prog\"", names);
    const std::size_t asked = drv::prompts().size(), before = started();
    run_progr(1);
    EXPECT_EQ(drv::prompts().size() - asked, static_cast<std::size_t>(c.choosers));
    ASSERT_EQ(started(), before + 1);
    std::vector<std::string> argv{"/opt/p/prog"};
    argv.insert(argv.end(), names.begin(), names.end());
    EXPECT_EQ(last().argv, argv);
    EXPECT_EQ(fs::path(last().directory), c.in_data ? fs::path(without_separator(data)) : dir->path);
  }
}

TEST_F(VantorOutsideRuns, ProgramsTakingAStemGetTheNameBeforeItsExtension) {
  start();
  program("/opt/p/conv", "INEL converter", "DOS version (2)");
  arguments("\"/opt/p/conv\"", {"abc.dat", "abc"});
  run_progr(1);
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/opt/p/conv", "abc"})) << "abc.dat gives abc, abc a blank";
}

TEST_F(VantorOutsideRuns, TheSummingUtilitiesAreWaitedForAndTheirSumLoaded) {
  start();
  const std::string vantor_dir = dir->path.string();
  // The first utility, named without a directory, is told the multidetector
  // file (none loaded: an empty line list) and its sum is loaded with the
  // instruments' format.
  program("korbalt", "Sum", "Windows version");
  write_file(data + "sum.dat", instrument_pattern());
  write_file(vantor_dir + "/sum_dat.tmp", data + "sum.dat\n");
  vp.file_type.MPD = true;
  vp.current_file_name = "/d/hc6 scan.mpd";
  forget_redraw();
  run_progr(1);
  EXPECT_EQ(read_file(vantor_dir + "/hc6_mpd.tmp"), "/d/hc6 scan.mpd\n");
  EXPECT_EQ(last().argv, std::vector<std::string>{"korbalt"});
  EXPECT_NE(last().flags & WAITED, 0);
  EXPECT_EQ(vp.Num_file_format, 7);
  EXPECT_EQ(vp.current_file_name, data + "sum.dat");
  ASSERT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 20);
  EXPECT_FLOAT_EQ(vp.X(1, 1), 10.0f);
  EXPECT_TRUE(redrawn());

  // The second reads the format from the next line.
  program("/opt/u/trevlin", "Sum 2", "Windows version");
  write_file(data + "sum.xy", FREE_PATTERN);
  write_file(vantor_dir + "/sum_dat.tmp", data + "sum.xy\n2\n");
  run_progr(1);
  EXPECT_NE(last().flags & WAITED, 0);
  EXPECT_EQ(vp.Num_file_format, 2);
  ASSERT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 10);

  // A second line that is no integer: the error report, nothing loaded.
  write_file(vantor_dir + "/sum_dat.tmp", data + "sum.xy\ntwo\n");
  const std::string box = "Vantor message:" + vantor_dir + "/sum_dat.tmp";
  drv::answer_button(box, 1);
  vp.current_file_name = "kept";
  program("/opt/u/trevlin", "Sum 2", "Windows version");  // the load read the settings again
  run_progr(1);
  EXPECT_EQ(drv::prompts().back().title, box);
  EXPECT_EQ(drv::prompts().back().message, "! Problem !");
  EXPECT_EQ(vp.current_file_name, "kept") << "nothing loaded";
}

TEST_F(VantorOutsideRuns, TheConverterAndThePeakListUtilityResultsAreLoaded) {
  start();
  // The converter's result: argument 1 followed by ".uxd", format 9.
  program("/opt/u/inelconv", "INEL", "DOS version (1)");
  arguments("\"/opt/u/inelconv\"", {"raw.dat"});
  write_file(data + "raw.uxd", "_START=5\n_STEPSIZE=0.5\n_STEPTIME=2\n_COUNTS\n1;2;3\n4;5\n");
  answer_choice(".UXD data:", 0);
  run_progr(1);
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/opt/u/inelconv", "raw"}));
  EXPECT_NE(last().flags & WAITED, 0);
  EXPECT_EQ(vp.Num_file_format, 9);
  EXPECT_EQ(vp.current_file_name, data + "raw.uxd");
  ASSERT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 5);

  EXPECT_EQ(prompts_titled(".UXD data:"), 1);

  // The peak-list utility's: argument 1 up to its last "." and "txt", format 2.
  program("/opt/u/dovrek", "Peaks", "DOS version (1)");
  arguments("\"/opt/u/dovrek\"", {"scan.one.dat"});
  write_file(data + "scan.one.txt", FREE_PATTERN);
  run_progr(1);
  EXPECT_NE(last().flags & WAITED, 0);
  EXPECT_EQ(vp.Num_file_format, 2);
  EXPECT_EQ(vp.current_file_name, data + "scan.one.txt");
  ASSERT_EQ(vp.Npat, 1);

  // An engine build is waited for, then its profile looked for.
  program("/opt/u/myengine", "Engine", "DOS version (1)", "Pradex build of mine");
  arguments("\"/opt/u/myengine\"", {"ref.dat"});
  run_progr(1);
  EXPECT_NE(last().flags & WAITED, 0);
  EXPECT_EQ(vp.current_file_name, data + "ref.PRF");

  // Any other program: not waited for, nothing follows.
  program("/opt/u/other", "Other", "Windows version");
  vp.current_file_name = "kept";
  run_progr(1);
  EXPECT_EQ(last().argv, std::vector<std::string>{"/opt/u/other"});
  EXPECT_EQ(last().flags & WAITED, 0);
  EXPECT_EQ(vp.current_file_name, "kept");
}

TEST_F(VantorOutsideRuns, AScriptStandingForTheUtilityGetsItsArgumentsWholeAndItsSumIsDrawn) {
  start();
  // The script writes its arguments one a line, and its answer file.
  const std::string script = dir->file("korbalt");
  write_file(script,
             "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > arguments.txt\n"
             "printf '%s\\n' \"$PWD/sum.dat\" > \"$VANTOR/sum_dat.tmp\"\n");
  fs::permissions(script, fs::perms::owner_all);
  write_file(data + "sum.dat", instrument_pattern());
  program(script, "Sum", "DOS version (2)");
  arguments("\"" + script + "\"", {"a b&c.dat", "d;e|f%.dat"});
  drv::run_processes(true);
  forget_redraw();
  run_progr(1);
  drv::run_processes(false);
  EXPECT_EQ(read_file(data + "arguments.txt"), "a b&c.dat\nd;e|f%.dat\n");
  EXPECT_FALSE(fs::exists(dir->file("hc6_mpd.tmp"))) << "a utility named with its directory is told nothing";
  ASSERT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 20);
  EXPECT_TRUE(redrawn());
}

TEST_F(VantorOutsideRuns, TheStructureSolutionProgramsConfigurationNamesTheDataDirectory) {
  start();
  const std::string home = dir->file("solver") + "/";
  fs::create_directories(home);
  std::string long_file;
  for (int k = 1; k <= 150; ++k) long_file += "line " + std::to_string(k) + "   \n";
  write_file(home + "sirware.cfg", long_file);
  write_file(home + "expo2004.cfg", "a\nb\nc\nd\ne\n");
  program(home + "expo", "Solve", "Windows version");
  run_progr(1);
  std::string expected = "line 1\n" + data + "\nexpo.in\nexpo.out\n";
  for (int k = 5; k <= 150; ++k) expected += "line " + std::to_string(k) + "\n";
  EXPECT_EQ(read_file(home + "sirware.cfg"), expected) << "every line kept, lines 2 to 4 changed";
  EXPECT_EQ(last().argv, std::vector<std::string>{home + "expo"});
  EXPECT_EQ(fs::path(last().directory), fs::path(dir->file("solver")));

  program(home + "expo2004", "Solve", "Windows version");
  run_progr(1);
  EXPECT_EQ(read_file(home + "expo2004.cfg"), "a\nb\nc\n" + data + "\ne\n");
  EXPECT_EQ(last().argv, std::vector<std::string>{home + "expo2004"});

  // A missing file is left alone and the program still starts; a path
  // without a directory starts nothing.
  fs::remove(home + "sirware.cfg");
  const std::size_t before = started();
  program(home + "expo", "Solve", "Windows version");
  run_progr(1);
  EXPECT_FALSE(fs::exists(home + "sirware.cfg"));
  EXPECT_EQ(started(), before + 1);
  program("expo", "Solve", "Windows version");
  run_progr(1);
  EXPECT_EQ(started(), before + 1);
}

TEST_F(VantorOutsideRuns, TheFourthIndexingProgramNeedsItsSevenLatticeFiles) {
  start();
  program("/opt/m/mcm", "MCMAILLE", "DOS version (1)");
  for (const char* name : {"cub.hkl", "hex.hkl", "mon.hkl"}) write_file(data + name, "x\n");
  arguments("\"/opt/m/mcm\"", {"quartz.dat"});
  drv::answer_button("Vantor message: launching McMaille", 1);
  const std::size_t before = started();
  run_progr(1);
  EXPECT_EQ(started(), before);
  EXPECT_EQ(drv::prompts().back().message, "! ort.hkl file is missing in the current directory!");
  for (const char* name : {"ort.hkl", "rho.hkl", "tet.hkl", "tri.hkl"}) write_file(data + name, "x\n");
  arguments("\"/opt/m/mcm\"", {"quartz.dat"});
  run_progr(1);
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/opt/m/mcm", "quartz"}));
}

TEST_F(VantorOutsideRuns, PickedProgramsScriptsAndCommandFiles) {
  start();
  vp.log_file = true;
  vp.log_file_name = dir->file("runs.log");
  Log_Lines log;
  for (const char* name : {"tool", "job.bat", "plot.cmd"}) write_file(data + name, "x\n");
  drv::answer_file("Select an .EXE file to run", data + "tool");
  ASSERT_TRUE(run_command(942));
  EXPECT_EQ(last().argv, std::vector<std::string>{data + "tool"});
  EXPECT_EQ(last().flags & WAITED, 0);
  drv::answer_file("Select a script .bat file to run", data + "job.bat");
  ASSERT_TRUE(run_command(1002));
  EXPECT_EQ(last().argv, std::vector<std::string>{data + "job.bat"});
  vp.data_directory = dir->path.string() + "/";
  drv::answer_file("Select a Vantor .CMD command file to run", data + "plot.cmd");
  ASSERT_TRUE(run_command(1003));
  EXPECT_EQ(last().argv, (std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), data + "plot.cmd"}));
  EXPECT_EQ(vp.data_directory, data);
  EXPECT_EQ(vp.selected_file_name, data + "plot.cmd");
  const std::vector<std::string> lines = log.written();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "> Selected and run Vantor command file .CMD:");
  EXPECT_EQ(lines.back(), data + "plot.cmd");
  // A cancelled chooser starts nothing.
  const std::size_t before = started();
  drv::answer_button("Select an .EXE file to run", rw::IDCANCEL);
  ASSERT_TRUE(run_command(942));
  EXPECT_EQ(started(), before);
}

TEST_F(VantorOutsideRuns, TheIndexingProgramsRunOnAChosenInputFile) {
  start();
  for (const char* name : {"q.dic", "q.inp", "q.ito"}) write_file(data + name, std::string("input ") + name + "\n");
  drv::answer_file("Select DICVOL input file:", data + "q.dic");
  ASSERT_TRUE(run_command(923));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"Wdicvol06", data + "q.dic"}));
  EXPECT_EQ(vp.dicvol_file, data + "q.dic");
  drv::answer_file("Select TREOR input file:", data + "q.inp");
  ASSERT_TRUE(run_command(924));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"wtreor90", data + "q.inp"}));
  drv::answer_file("Select ITO input file:", data + "q.ito");
  ASSERT_TRUE(run_command(925));
  EXPECT_EQ(last().argv, std::vector<std::string>{"wito15"});
  EXPECT_EQ(read_file(dir->file("ito_inp.dat")), "input q.ito\n");
  ASSERT_TRUE(run_command(926));
  EXPECT_EQ(last().argv, std::vector<std::string>{"supercel"});
  const std::size_t before = started();
  drv::answer_button("Select DICVOL input file:", rw::IDCANCEL);
  ASSERT_TRUE(run_command(923));
  EXPECT_EQ(started(), before);
}
