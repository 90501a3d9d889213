// The program starts of the main window, read from the driver's process log:
// each an argument vector in which a file name is one argument whatever it
// holds; the editor child window, the About box, a program that cannot be
// started, and the runs that load a profile file.
#include <map>

#include "plot_fixtures.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class ProgramStarts : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    start_program({});
    Startup_Config.use_internal_editor = false;
  }
  std::string inst(const std::string& name) const { return (suite / name).string(); }
  const drv::Process_Record& last() const { return drv::processes().back(); }
};

TEST_F(ProgramStarts, ArgumentVectors) {
  fs::path odd = work / "run $(touch x); a&b.sat";
  write_lines(odd, {"x"});
  write_lines(work / "abc1.pxt", {"x"});
  struct Case {
    std::string control;
    int command;
    std::string chosen;  // the chooser's answer, when the command asks
    std::vector<std::string> argv;
    int flags;
  };
  const std::string abc = (work / "abc.pcr").string();
  const std::string xyz = (work / "xyz.pcr").string();
  const std::string spaced = (work / "my run.pcr").string();
  const std::vector<Case> cases{
      {"", 40117, "", {inst("morvet")}, 0},
      {spaced, 40117, "", {inst("morvet"), spaced}, 0},
      {abc, 40108, "", {inst("px_studio"), (work / "abc1.pxt").string()}, 0},
      {xyz, 40108, "", {inst("px_studio")}, 0},
      {"", 40142, "", {inst("gquellin")}, 0},
      {"", 40178, odd.string(), {"xterm", "-e", inst("dravik"), odd.string()}, 0},
      {"", 40197, odd.string(), {"xterm", "-e", inst("odrin"), "-fil", odd.string()}, 0},
      {"", 40193, odd.string(), {inst("treor90"), odd.string()}, 0},
      {"", 40192, odd.string(), {inst("ito15"), "ito_inp.dat"}, 0},
      {"", 40085, "", {"acroread", inst("docs/Pradex_Manual.pdf")}, 0},
      {"", 40082, "", {"gedit", inst("docs/pradex.ins")}, 0},
      {"", 40130, "", {"firefox", Startup_Config.about.web_site}, 0},
      {"", 40079, "", {"firefox", Startup_Config.about.download_page}, 0},
  };
  const std::map<int, std::string> choosers{{40178, "Run DRAVIK program"}, {40197, "Run Odrin program"},
                                            {40193, "Run TREOR90 program"}, {40192, "Run ITO15 program"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.control);
    Startup_Config.last_file = c.control;
    if (!c.chosen.empty()) drv::answer_file(choosers.at(c.command), c.chosen);
    const auto before = drv::processes().size();
    Root_Command(c.command);
    ASSERT_EQ(drv::processes().size(), before + 1);
    EXPECT_EQ(last().argv, c.argv);
    EXPECT_EQ(last().flags, c.flags);
  }
  // "Run Ito" copied the chosen file onto its fixed input name.
  EXPECT_EQ(file_text(work / "ito_inp.dat"), "x\n");
  EXPECT_FALSE(fs::exists(work / "x"));
  EXPECT_TRUE(drv::failures().empty());
}

// Without an installation folder a program of the suite is started by its
// name, and found in its own folder of the build tree.
TEST_F(ProgramStarts, WithoutAnInstallationFolderASuiteProgramIsFoundInTheBuildTree) {
  Startup_Config.install_dir.clear();
  Root_Command(40142);
  ASSERT_FALSE(drv::processes().empty());
  EXPECT_EQ(last().argv, std::vector<std::string>{"gquellin"});
  EXPECT_EQ(last().program, GQUELLIN_PROGRAM);
}

TEST_F(ProgramStarts, AProgramThatCannotBeStartedIsNamedInABox) {
  drv::script_start_failure();
  Root_Command(40142);
  ASSERT_FALSE(box_messages("Error Message").empty());
  EXPECT_NE(box_messages("Error Message").back().find(inst("gquellin")), std::string::npos);
}

TEST_F(ProgramStarts, TheEditorWindowAndTheAboutBox) {
  Startup_Config.use_internal_editor = true;
  Root_Command(40107);
  const int editor = Win_Root.editor_window;
  ASSERT_GT(editor, 0);
  EXPECT_EQ(drv::window_title(editor), "Vantor text editor");
  EXPECT_EQ(drv::editor_text(editor), "");
  gk::Win_Message m;
  m.win = editor;
  ihand_wineditor(gk::CloseRequest, m);
  EXPECT_FALSE(drv::window_open(editor));
  EXPECT_TRUE(drv::window_open(0));
  // The control file in the editor.
  const fs::path control = work / "abc.pcr";
  write_lines(control, {"COMM control file"});
  Startup_Config.last_file = control.string();
  Root_Command(40104);
  EXPECT_EQ(drv::editor_text(Win_Root.editor_window).rfind("COMM control file", 0), 0u);
  EXPECT_TRUE(drv::processes().empty());

  std::string program, version;
  int curve_pixels = -1, tick_pixels = -1;
  drv::answer("About", [&](const drv::Prompt_Info&) {
    gk::WDialogGetString(1230, program);
    gk::WDialogGetString(1231, version);
    // The picture of our own (bitmap 2001): its red curve and green ticks.
    curve_pixels = dialog_colour_count(dialog_about, 200 + 256 * 30 + 65536 * 40, work / "about.png");
    tick_pixels = dialog_colour_count(dialog_about, 20 + 256 * 110 + 65536 * 40, work / "about.png");
    return drv::Prompt_Reply(1);
  });
  Root_Command(40018);
  EXPECT_GT(curve_pixels, 20);
  EXPECT_EQ(tick_pixels, 6);  // three ticks of one column and two rows
  EXPECT_EQ(program, "Vantor-2006");
  EXPECT_EQ(version, Startup_Config.about.version + " " + Startup_Config.about.date);
}

TEST_F(ProgramStarts, RunsThatLoadAProfileFile) {
  // The chooser left: the box, and the start state with nothing loaded.
  drv::answer_button("Pradex Program", gk::CommonCancel);
  Root_Command(40135);
  EXPECT_EQ(box_messages("Error Message").back(), "Error loading PRF file ...");
  EXPECT_EQ(Plot_State.PlotMode, "none");
  EXPECT_EQ(drv::menu_state(40016, gk::ItemEnabled), 1);
  // A run whose control file needs no data file: its profile file is read.
  const fs::path lab = work / "lab";
  fs::create_directories(lab);
  write_lines(lab / "run.pcr", {"COMM x", "! NPATT 1", "a", "b", "c", "d"});
  write_two_phase_file(lab / "run.prf");
  exe_name(exe_engine) = "wpx2k";
  drv::answer_file("Pradex Program", (lab / "run.pcr").string());
  Root_Command(40135);
  ASSERT_EQ(nperfiles, 1);
  drv::answer_file("Pradex Program", (lab / "run.pcr").string());
  Root_Command(40135);
  ASSERT_EQ(nperfiles, 2);
  EXPECT_EQ(Plot_State.PresentXspace, "2theta");
  // Refused by the x-space check (a time-of-flight list): dropped.
  Plot_State.PresentXspace = "TOF";
  drv::answer_file("Pradex Program", (lab / "run.pcr").string());
  Root_Command(40135);
  EXPECT_EQ(nperfiles, 2);
  EXPECT_EQ(box_messages("Error Message").back(),
            "Present space: TOF, file in 2theta,\nIt is not possible to merge different scattering variables");
}

}  // namespace
