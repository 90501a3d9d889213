// The program as it is started: the command line, the start-up with its
// limits and paths, in a process of its own under the offscreen platform.
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // geteuid

#include <sstream>

#include "start_up.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

class VantorCommandLine : public Vantor_Test {};

std::string store(const vantor_test::Run& r, const std::string& key) {
  auto it = r.store.find(key);
  return it == r.store.end() ? "" : it->second;
}

}  // namespace

TEST_F(VantorCommandLine, FilesNamedOnTheCommandLineArePlotted) {
  Scratch_Directory dir("command line");
  write_file(dir.file("scan.xy"), gaussian_pattern());
  write_file(dir.file("scan.dat"), gaussian_pattern());
  write_file(dir.file("Scan.XY"), "10 1\n11 2\n12 3\n");
  write_file(dir.file("multi.dat"), "10 1 2 3\n11 4 5 6\n");
  const std::vector<std::string> env = {"VANTOR=" + dir.path.string()};
  {
    const vantor_test::Run r = run_vantor(dir.path, {"scan.xy"}, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(store(r, "Npat"), "1");
    EXPECT_EQ(store(r, "points"), "1 1401");
    EXPECT_EQ(store(r, "Num_file_format"), "1");
    EXPECT_EQ(store(r, "fenetre_principale"), "1") << "after a plotted file no second window";
    ASSERT_EQ(r.windows.size(), 1u);
    EXPECT_EQ(r.windows[0].rfind("Vantor [", 0), 0u);
    EXPECT_TRUE(r.prompts.empty()) << r.prompts.front();
  }
  for (const std::vector<std::string>& args : {std::vector<std::string>{"scan.dat", "1"}, {"1", "scan.dat"}}) {
    const vantor_test::Run r = run_vantor(dir.path, args, env);
    EXPECT_EQ(store(r, "Npat"), "1") << args[0];
    EXPECT_EQ(store(r, "points"), "1 1401") << args[0];
  }
  {
    const vantor_test::Run r = run_vantor(dir.path, {"multi.dat", "1", "2"}, env);
    EXPECT_EQ(store(r, "Npat"), "3");
    EXPECT_EQ(store(r, "num_file_on_screen"), "2");
  }
  {
    const vantor_test::Run r = run_vantor(dir.path, {"Scan.XY"}, env);
    EXPECT_EQ(store(r, "Npat"), "1") << "a name of one word is opened as given";
    EXPECT_EQ(store(r, "points"), "1 3");
  }
}

TEST_F(VantorCommandLine, FailuresOpenTheOrdinaryWindow) {
  Scratch_Directory dir("command line failures");
  write_file(dir.file("scan.dat"), "10 1\n11 2\n");
  const std::vector<std::string> env = {"VANTOR=" + dir.path.string()};
  struct Case {
    std::vector<std::string> args;
    const char* title;
    const char* message;
  };
  for (const Case& c : {Case{{"scan.dat", "17"}, "Vantor message:", "! Erroneous Vantor format number !"},
                        Case{{"data"}, "Vantor message:", "! No extension in the data file name !"},
                        Case{{"none.xy"}, "Vantor WARNING:", " ==> none.xy does not exist in the current directory"},
                        Case{{"scan.zzz"}, "Vantor message:", "! Erroneous format in command line !"}}) {
    write_file(dir.file("scan.zzz"), "10 1\n");
    const vantor_test::Run r = run_vantor(dir.path, c.args, env);
    EXPECT_EQ(r.status, 0) << c.message;
    EXPECT_TRUE(r.prompted(c.title, c.message)) << c.message;
    EXPECT_EQ(r.windows.size(), 1u) << "the ordinary window opens: " << c.message;
    EXPECT_EQ(store(r, "Npat"), "0");
    EXPECT_EQ(store(r, "fenetre_principale"), "1") << "one window only";
  }
}

TEST_F(VantorCommandLine, LastProfileAndCommandFiles) {
  Scratch_Directory dir("command line kinds");
  fs::create_directories(dir.path / "home");
  // The plot kept at the last exit: two curves of two and three points.
  write_file((dir.path / "home" / "last.pgf").string(),
             "# NUMBER OF PATTERNS:            2\n# >>>>>>>> PATTERN #:      1\n#  NUMBER OF POINTS :          2\n"
             "#   DATA: X Y \n 10.0 1.0\n 11.0 2.0\n# >>>>>>>> PATTERN #:      2\n"
             "#  NUMBER OF POINTS :          3\n#   DATA: X Y \n 10.0 1.0\n 11.0 2.0\n 12.0 3.0\n# END OF FILE\n");
  write_file(dir.file("x.prf"), "profile\n");
  write_file(dir.file("job.cmd"), "FILE scan.xy\n");
  const std::vector<std::string> env = {"VANTOR=" + (dir.path / "home").string()};
  {
    const vantor_test::Run r = run_vantor(dir.path, {"LASTRUN.DAT"}, env);
    EXPECT_EQ(store(r, "Num_file_format"), "-1");
    EXPECT_EQ(store(r, "Npat"), "2");
    EXPECT_EQ(store(r, "points"), "2 3") << "the last curve, of three points";
  }
  {
    // The engine's profile file is read for real: a damaged one is refused
    // with its box, a sound one fills its four slots.
    const vantor_test::Run r = run_vantor(dir.path, {"x.prf"}, env);
    EXPECT_TRUE(r.prompted("Vantor message: x.prf", "Problem reading the data file: erroneous format ?"));
    EXPECT_EQ(store(r, "Npat"), "0");
    write_file(dir.file("x.prf"), "Profile\n  1      2     1.54060     1.54440     0.00000     0.00000     0.00000    0\n"
                                  "    0    0    0\n 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
                                  "     10.0000\t   5.000\t   4.000\t   1.000\t   0.000\n"
                                  "     10.5000\t   6.000\t   5.000\t   1.000\t   0.000\n");
    const vantor_test::Run ok = run_vantor(dir.path, {"x.prf"}, env);
    EXPECT_EQ(store(ok, "Npat"), "4");
  }
  {
    // The command file is run at once: its FILE line names no format, so
    // the run stops with its box and a failure status, without a window.
    const vantor_test::Run r = run_vantor(dir.path, {"job.cmd"}, env);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.prompted("Vantor message:", " ! Error reading 'FILE' arguments in job.cmd !"));
    EXPECT_TRUE(r.windows.empty()) << "no window";
  }
}

TEST_F(VantorCommandLine, AnEmptyStartAndTheLimitsOfTheStore) {
  Scratch_Directory dir("start");
  {
    const vantor_test::Run r = run_vantor(dir.path, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.prompted("Vantor message:",
                           " The VANTOR and PRADEX environment variables are not set. Vantor works without them: it "
                           "keeps its settings in vantor.set of the current folder (its defaults when there is "
                           "none). To keep one set of settings wherever Vantor starts, and let it find the suite's "
                           "programs, set PRADEX to the folder where the suite is installed (and VANTOR to Vantor's "
                           "own folder when that is elsewhere), for example with the line \"export "
                           "PRADEX=/path/to/the/suite\" in your shell's start-up file, then start Vantor again."));
    EXPECT_EQ(store(r, "MaxCourbes"), "15");
    EXPECT_EQ(store(r, "MaxPoints"), "200000");
    EXPECT_EQ(store(r, "MaxRefl"), "6000");
    ASSERT_EQ(r.windows.size(), 1u);
  }
  write_file(dir.file("vantor.set"), "[DIMENSIONS OF ARRAYS]\n Max_Patterns = 2000\n Max_Points = 2000000000\n"
                                     " Max_Refl = 6000\n");
  {
    const vantor_test::Run r = run_vantor(dir.path, {}, {"VANTOR=" + dir.path.string()});
    EXPECT_NE(r.status, 0) << "a failed start is not a success";
    EXPECT_TRUE(r.prompted("Vantor message: memory allocation:",
                           "! Problem to allocate memory for \"X\" array: Program will be stop!"));
    EXPECT_TRUE(r.windows.empty());
  }
  // vantor.dir that exists but cannot be opened ends the start.
  fs::create_directories(dir.path / "vantor.dir");
  {
    const vantor_test::Run r = run_vantor(dir.path, {}, {"VANTOR=" + dir.path.string()});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.prompted("Vantor message:", " Vantor.dir file can not be open: please check the file properties !!"));
  }
}

TEST_F(VantorCommandLine, AnUndeterminedFormatOfTheSettings) {
  Scratch_Directory dir("undetermined");
  write_file(dir.file("scan.dat"), "10 1\n11 2\n");
  start_store();
  drv::clear_failures();
  vp.my_cmd_line_default_format_dat = 0;
  drv::answer_button("Vantor WARNING:", 1);
  ligne_commande({"scan.dat"});
  EXPECT_FALSE(vp.run_Vantor_by_command_line);
  EXPECT_EQ(drv::prompts().back().message,
            "!! Undetermined format !! (complete the line [MY COMMAND LINE DEFAULT FORMATS] in vantor.set)");
  EXPECT_EQ(vp.Npat, 0);
}

// Every extension the program's page names for a column file opens from the
// command line: .xy and .int, .xye and .xys with their sigmas, the .chi of
// area detectors.
TEST_F(VantorCommandLine, EveryColumnFileExtensionOfThePageOpens) {
  Scratch_Directory dir("extensions");
  struct Case {
    std::string name, text, points;
  };
  const Case cases[] = {
      {"scan.xye", "10.0 100 10\n10.5 121 11\n11.0 144 12\n", "1 3"},
      {"scan.xys", "10.0 100 10\n10.5 121 11\n", "1 2"},
      {"g.chi", "title\nx axis\ny axis\n       4\n 1.0 5.0\n 1.5 6.0\n 2.0 7.0\n 2.5 8.0\n", "1 4"},
      {"scan.int", "10.0 100\n10.5 121\n", "1 2"},
  };
  const std::vector<std::string> env = {"VANTOR=" + dir.path.string()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir.file(c.name), c.text);
    const vantor_test::Run r = run_vantor(dir.path, {c.name}, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(store(r, "Num_file_format"), "1");
    EXPECT_EQ(store(r, "Npat"), "1");
    EXPECT_EQ(store(r, "points"), c.points);
    EXPECT_FALSE(r.prompted("Vantor message:", "! Erroneous format in command line !"));
  }
}

// A command file never waits for an answer: a file of several Y columns is
// read whole without the choice of the columns, its first Y column shown
// and saved under the header of the file read.
TEST_F(VantorCommandLine, ACommandFileReadsAFileOfSeveralColumnsWithoutAQuestion) {
  Scratch_Directory dir("columns");
  write_file(dir.file("multi.xy"), "10.0 100 200 300 400\n10.5 101 201 301 401\n11.0 102 202 302 402\n");
  write_file(dir.file("job.cmd"), "FILE multi.xy 1\nSAVE_AS_XY\n");
  const vantor_test::Run r = run_vantor(dir.path, {"job.cmd"}, {"VANTOR=" + dir.path.string()});
  EXPECT_EQ(r.status, 0);
  for (const std::string& p : r.prompts) EXPECT_EQ(p.find("Select columns to plot"), std::string::npos) << p;
  const std::string saved = read_file(dir.file("multi_xy.XY"));
  EXPECT_NE(saved.find("! Initial file:   multi.xy\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("! Initial format:   1\n"), std::string::npos) << saved;
  std::vector<float> y;
  std::istringstream lines(saved);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    float a = 0, b = 0;
    if (!line.empty() && line[0] != '!' && fields >> a >> b) y.push_back(b);
  }
  EXPECT_EQ(y, (std::vector<float>{100.0f, 101.0f, 102.0f})) << "the first Y column";
}

// Something under the name of a command or data file that is no file to
// read (a pipe, which would be waited on for ever, a directory, a file
// without read permission) is refused with its true reason, and a command
// file that stops so ends with a failure status.
TEST_F(VantorCommandLine, PipesDirectoriesAndUnreadableFilesAreRefusedWithTheirReason) {
  Scratch_Directory dir("not files");
  ASSERT_EQ(::mkfifo(dir.file("pipe.cmd").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(dir.file("pipe.xy").c_str(), 0644), 0);
  fs::create_directories(dir.path / "folder.cmd");
  fs::create_directories(dir.path / "folder.xy");
  const std::vector<std::string> env = {"VANTOR=" + dir.path.string()};
  struct Case {
    std::string command_file, reason;
  };
  std::vector<Case> cases = {{"pipe.cmd", "it is a pipe, not a regular file"}, {"folder.cmd", "it is a directory"}};
  // The super-user reads a file whatever its permissions.
  if (::geteuid() != 0) {
    write_file(dir.file("locked.cmd"), "FILE a.xy 1\n");
    fs::permissions(dir.file("locked.cmd"), fs::perms::none);
    cases.push_back({"locked.cmd", "no read permission"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_file);
    const vantor_test::Run r = run_vantor(dir.path, {c.command_file}, env);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.prompted("Vantor message:", "! " + c.command_file + " command file cannot be read: " + c.reason + " !"));
  }
  // A pipe or a directory as the data file of a FILE line, in every raw format.
  for (const std::string data : {"pipe.xy", "folder.xy"}) {
    const std::string reason = data == "pipe.xy" ? "it is a pipe, not a regular file" : "it is a directory";
    for (int format = 1; format <= 16; ++format) {
      SCOPED_TRACE(data + " as format " + std::to_string(format));
      write_file(dir.file("job.cmd"), "FILE " + data + " " + std::to_string(format) + "\nSAVE_AS_XY\n");
      const vantor_test::Run r = run_vantor(dir.path, {"job.cmd"}, env);
      EXPECT_NE(r.status, 0);
      EXPECT_TRUE(r.prompted("Vantor message:", "! " + data + " cannot be read: " + reason + " !"));
    }
  }
  // Named on the command line: the box with the reason, then the ordinary window.
  const vantor_test::Run r = run_vantor(dir.path, {"pipe.xy"}, env);
  EXPECT_TRUE(r.prompted("Vantor message:", "! pipe.xy cannot be read: it is a pipe, not a regular file !"));
  EXPECT_EQ(store(r, "Npat"), "0");
}
