// Load in the normal mode: the control file chosen in its dialog (a refined
// x.new copied over x.pcr), the job code and NPATT read from it, the data
// file found beside it or chosen in its own dialog; and the split of a path.
#include "windowed_test_support.h"

namespace wpx2k_test {
namespace {

using Selection = Windowed_Test;

// The directory keeps its final separator, so directory and name can be joined as they are. Blanks
// at the end of the path are dropped, those inside it stay, and a path that ends in a separator
// has an empty name.
TEST_F(Selection, SplitPathCutsAtTheLastSeparator) {
  struct Case {
    std::string path, name, directory;
  };
  const Case cases[] = {
      {"/a/b/x.pcr", "x.pcr", "/a/b/"}, {"x.pcr  ", "x.pcr", ""}, {"/a/", "", "/a/"}, {"a b/c d", "c d", "a b/"}};
  for (const auto& c : cases) {
    std::string name, directory;
    en::Split_Path(c.path, name, directory);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(directory, c.directory) << c.path;
  }
}

// A control file whose first data line begins with the job code.
std::vector<std::string> control_file(const std::string& job_line, bool npatt = false) {
  // The optional NPATT line stands between the title and the comment, so a reader must pass over
  // it to reach the job line.
  std::vector<std::string> lines = {"A title"};
  if (npatt) lines.push_back("NPATT 2 1 1");
  lines.push_back("!Job Npr Nph");
  lines.push_back(job_line);
  return lines;
}

// Each case selects one control file and checks what is taken from it. Jobs 2, 3 and -3 and Cry 4
// need no data file: the data code becomes the control code and the extension stays empty. For the
// others a file beside the control file is looked for, and the data dialog opens when none is
// found.
TEST_F(Selection, TheControlFileDecidesWhetherAndWhichDataFileIsTaken) {
  struct Case {
    const char* name;
    std::string chosen;                                   // in the scratch directory
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    std::string data_answer;                              // the data dialog's answer ("" cancels)
    std::string control_code, data_code, data_extension;
    bool multi_pattern, data_dialog, cancelled;
  };
  const auto job0 = control_file("   0   5   1");
  const Case cases[] = {
      {"job 2 needs no data file", "x.pcr", {{"x.pcr", control_file("   2   5   1")}}, "", "x", "x", "", false, false, false},
      {"job -3", "x.pcr", {{"x.pcr", control_file("  -3   5   1")}}, "", "x", "x", "", false, false, false},
      {"job 3", "x.pcr", {{"x.pcr", control_file("   3   5   1")}}, "", "x", "x", "", false, false, false},
      {"a single-crystal calculation (Cry 4)", "x.pcr",
       {{"x.pcr", control_file("   0   5   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0")}}, "",
       "x", "x", "", false, false, false},
      {"integrated intensities (Cry 1) read their file", "x.pcr",
       {{"x.pcr", control_file("   0   5   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0")},
        {"x.int", {}}},
       "", "x", "x", ".int", false, false, false},
      {"the job line after many comments", "x.pcr",
       {{"x.pcr", [] {
          std::vector<std::string> lines = {"A title"};
          for (int k = 0; k < 14; ++k) lines.push_back("! a comment");
          lines.push_back("   2   5   1");
          return lines;
        }()}},
       "", "x", "x", "", false, false, false},
      {"NPATT", "x.pcr", {{"x.pcr", control_file("   0   5   1", true)}}, "", "x", "x", "", true, false, false},
      {"NPATT and W_PAT typed indented, a blank line and a comment",
       "x.pcr",
       {{"x.pcr", {"A title", "  NPATT 2 1 1", "\tW_PAT 0.5 0.5", "", "   ! flags", "   0   5   1"}}},
       "", "x", "x", "", true, false, false},
      {"dat before xys", "cu.pcr", {{"cu.pcr", job0}, {"cu.dat", {}}, {"cu.xys", {}}}, "", "cu", "cu", ".dat", false, false, false},
      {"cu1.int", "cu.pcr", {{"cu.pcr", job0}, {"cu1.int", {}}}, "", "cu", "cu", ".int", false, false, false},
      {"acq is not searched", "cu.pcr", {{"cu.pcr", job0}, {"cu.acq", {}}}, "", "cu", "", "", false, true, true},
      {"x.New is read, x.pcr run", "x.New", {{"x.New", control_file("   2   5   1")}, {"x.pcr", job0}}, "", "x", "x", "", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share file names. A cu.dat left from one case could be taken in place of the
    // cu1.int of the next, so each case has to begin afresh.
    next_case();
    for (const auto& [file, lines] : c.files) write_file(dir / file, lines);
    drv::answer_file("Select input PCR file", (dir / c.chosen).string());
    // The cancel is queued just for the cases that expect the data dialog. There it leaves data
    // code and extension empty and the whole selection counts as cancelled.
    if (c.data_dialog) drv::answer_button("Select data file", gk::CommonCancel);
    gk::WindowOpen(0, -1, -1, 400, 300, 0, "Pradex Program");
    bool cancelled = false;
    en::Select_Input_Files(cancelled);
    EXPECT_EQ(cancelled, c.cancelled);
    EXPECT_EQ(en::Control_Code, c.control_code);
    EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), c.data_code);
    EXPECT_EQ(tlvr::at1(en::Data_Extensions, 1), c.data_extension);
    EXPECT_EQ(en::Multi_Pattern_Run, c.multi_pattern);
    EXPECT_EQ(en::Working_Directory, dir.string() + "/");
    for (const auto& f : drv::failures()) ADD_FAILURE() << "driver: " << f;
  }
  // x.New was not copied over x.pcr.
  EXPECT_EQ(file_lines(dir / "x.pcr"), job0);
}

// The old x.pcr is there beforehand, so the test shows that the copy replaces an existing file and
// does not merely create one.
TEST_F(Selection, ARefinedNewFileBecomesTheControlFile) {
  write_file(dir / "x.new", control_file("   2   5   1"));
  write_file(dir / "x.pcr", {"old"});
  drv::answer_file("Select input PCR file", (dir / "x.new").string());
  gk::WindowOpen(0, -1, -1, 400, 300, 0, "Pradex Program");
  // Starts as true, so the expected false must have been written by the call.
  bool cancelled = true;
  en::Select_Input_Files(cancelled);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(en::Control_Code, "x");
  EXPECT_EQ(file_lines(dir / "x.pcr"), control_file("   2   5   1"));
  // No temporary copy may be left beside the control file once the selection is done.
  EXPECT_FALSE(fs::exists(dir / "x.pcr.tmp_copy"));
}

// Job 0 needs a data file and none lies beside x.pcr, so the data dialog is asked and answered
// with a file in another folder.
TEST_F(Selection, ADataFileElsewhereMovesTheWorkingDirectoryAndKeepsItsPath) {
  write_file(dir / "x.pcr", control_file("   0   5   1"));
  fs::create_directories(dir / "data");
  write_file(dir / "data" / "d.xy", {});
  drv::answer_file("Select input PCR file", (dir / "x.pcr").string());
  drv::answer_file("Select data file", (dir / "data" / "d.xy").string());
  gk::WindowOpen(0, -1, -1, 400, 300, 0, "Pradex Program");
  bool cancelled = true;
  en::Select_Input_Files(cancelled);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(en::Working_Directory, (dir / "data").string() + "/");
  // The data code carries the full path without the extension, so the file can be found although
  // the current directory stays with the control file.
  EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), (dir / "data" / "d").string());
  EXPECT_EQ(tlvr::at1(en::Data_Extensions, 1), ".xy");
  EXPECT_EQ(fs::current_path(), dir);  // the run finds its control file here
}

TEST_F(Selection, AControlFileThatCannotBeReadIsNamedAndTheJobCodeCountsAsZero) {
  drv::answer_file("Select input PCR file", (dir / "missing.pcr").string());
  // This one answer serves both error boxes, the one for opening and the one for reading the file.
  drv::answer_button("Error Message", 1, true);
  // With the job code counted as 0 the selection goes on to ask for a data file. Cancelling that
  // dialog is what ends it as cancelled.
  drv::answer_button("Select data file", gk::CommonCancel);
  gk::WindowOpen(0, -1, -1, 400, 300, 0, "Pradex Program");
  bool cancelled = false;
  en::Select_Input_Files(cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"! error opening the missing.pcr file !",
                                                                       "! Error reading the missing.pcr file !"}));
}

TEST_F(Selection, LoadFromTheMenuRunsTheChosenDemoAndACancelRunsNothing) {
  copy_demo("si", "si");
  // The answers for one dialog title are used in the order they are queued: the first Load is
  // cancelled, the second gets si.pcr.
  drv::answer_button("Select input PCR file", gk::CommonCancel);
  drv::answer_file("Select input PCR file", (dir / "si.pcr").string());
  drv::user_step([] { drv::select_menu(en::command_load); });  // cancelled
  drv::user_step([] { drv::select_menu(en::command_load); });
  std::string screen;
  then_exit(&screen);
  EXPECT_EQ(run({}), 0);
  const auto lines = screen_lines(screen);
  // Each run writes one start line to the screen, so a count of 1 shows that the cancelled Load
  // started nothing.
  int starts = 0;
  for (const auto& l : lines) starts += l.find(" => START Date:") != std::string::npos;
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(fs::exists(dir / "si.out"));
  // At exit the directory file holds the folder and code of the job chosen through the menu, as it
  // does for a job named on the command line.
  EXPECT_EQ(file_lines(dir / "home" / ".pradex_dir"), (std::vector<std::string>{dir.string() + "/", "si"}));
}

}  // namespace
}  // namespace wpx2k_test
