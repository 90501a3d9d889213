// The plot modes: the state table of the menu commands after each mode
// change, the toolbars, the calculation tools and the two resets.
#include "plot_fixtures.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// Fixture for the mode tests. Both helpers reduce a toolbar to its command numbers in button
// order, so the buttons in a slot can be compared with a toolbar's definition by plain vector
// equality.
class PlotModes : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    // Runs after the base set-up; the tests then change modes on the started program's menus,
    // toolbars and status bar.
    start_program({});
  }
  // Reads what window 0 holds in the slot at this moment. A slot without buttons gives an empty
  // vector, which the Toolbars test uses to see that the view toolbar is gone.
  std::vector<int> slot_commands(int slot) {
    std::vector<int> out;
    for (const auto& b : drv::toolbar_buttons(0, slot)) out.push_back(b.command);
    return out;
  }
  // Takes the expected commands from the program's resources, so a changed button needs no edit
  // here. An id that matches no toolbar gives an empty vector, which would compare equal to an
  // empty slot.
  std::vector<int> toolbar(int id) {
    std::vector<int> out;
    for (const auto& t : gk::program_resources().toolbars)
      if (t.id == id)
        for (const auto& b : t.buttons) out.push_back(b.command);
    return out;
  }
};

// The state table, transcribed: command, then the enabled state in single,
// multi, graph2dcontour, graph3d, graph3dsurf, none, calculation; -1 not
// touched. The numbered submenus are rows of their own.
struct Expected_Row {
  int command;
  // Indexed by the position of the mode in the test's list of modes; the two orders must stay the
  // same.
  std::array<int, 7> state;
};
// Negative, so that the tests on state >= 0 pass over these entries: they are neither prepared nor
// checked.
constexpr int X = -1;
// For example, 40014 is enabled in single, multi and none and disabled in the other four. Some
// rows left open under calculation, such as 40095 and 40008, are checked tool by tool in
// CalculationTools.
const std::vector<Expected_Row> expected_table{
    {40002, {X, X, X, X, X, 0, X}}, {40009, {1, 1, 1, 1, 1, 0, 1}}, {40014, {1, 1, 0, 0, 0, 1, 0}},
    {40015, {1, 1, 0, 0, 0, 1, 0}}, {40016, {1, 1, 0, 0, 0, 1, 0}}, {40017, {X, X, X, X, X, 0, X}},
    {40020, {1, 1, 0, 0, 0, 0, 0}}, {40021, {1, 1, 0, 0, 0, 0, 1}}, {40022, {0, 1, 1, 1, 1, 0, 0}},
    {40023, {1, 1, 0, 0, 0, 0, 0}}, {40025, {1, 1, 0, 0, 0, 0, 0}}, {40026, {0, 1, 0, 0, 0, 0, 0}},
    {40027, {0, 0, 1, 1, 1, 0, 0}}, {40028, {0, 1, 1, 0, 1, 0, 0}}, {40031, {0, 1, 0, 1, 1, 0, 0}},
    {40034, {1, 1, 0, 0, 0, 0, 0}}, {40037, {1, 1, 0, 0, 0, 0, 0}}, {40042, {X, X, X, X, X, 0, X}},
    {40043, {X, X, X, X, X, 0, X}}, {40044, {1, 1, 1, 1, 1, 0, 1}}, {40081, {X, X, X, X, X, 0, X}},
    {40087, {X, X, X, X, X, 0, X}}, {40088, {X, X, X, X, X, 0, X}}, {40089, {X, X, X, X, X, 0, X}},
    {40092, {X, X, X, X, X, 0, X}}, {40093, {X, X, X, X, X, 0, X}}, {40094, {X, X, X, X, X, 0, X}},
    {40095, {X, 0, 0, 0, 0, 1, X}}, {40096, {X, X, X, X, X, 1, X}}, {40097, {X, X, X, X, X, 0, X}},
    {40099, {X, 0, 0, 0, 0, 0, X}}, {40100, {0, 1, 0, 0, 0, 0, 0}}, {40101, {0, 1, 0, 0, 0, 0, 0}},
    {40102, {1, 1, 0, 0, 0, 0, 0}}, {40105, {1, 1, 0, 0, 0, 0, 0}}, {40110, {1, 1, 0, 0, 0, 0, 0}},
    {40113, {0, 0, 0, 0, 0, 0, 0}}, {40115, {1, 1, 0, 0, 0, 0, 0}}, {40122, {1, 1, 1, 1, 1, 0, 1}},
    {40123, {0, 1, 0, 0, 0, 0, 0}}, {40124, {1, 1, 0, 0, 0, 0, 0}}, {40125, {0, 1, 1, 1, 0, 0, 0}},
    {40138, {X, X, X, X, X, 1, X}}, {40139, {X, X, X, X, X, 0, X}}, {40141, {0, 1, 0, 0, 0, 0, 0}},
    {40144, {X, X, X, X, X, 0, X}}, {40145, {X, X, X, X, X, 0, X}}, {40146, {X, X, X, X, X, 0, X}},
    {40147, {X, X, X, X, X, 0, X}}, {40148, {X, X, X, X, X, 0, X}}, {40149, {1, 1, 0, 0, 0, 0, 0}},
    {40150, {X, 0, 0, 0, 0, 0, X}}, {40151, {1, 1, 0, 0, 0, 0, 0}}, {40154, {1, 1, 0, 0, 0, 0, 0}},
    {40157, {1, 1, 0, 0, 0, 1, 0}}, {40158, {0, 1, 0, 0, 0, 0, 0}}, {40159, {X, X, X, X, X, 0, X}},
    {40162, {1, 1, 0, 0, 0, 0, 0}}, {40163, {1, 1, 0, 0, 0, 0, 0}}, {40180, {X, X, X, X, X, 0, X}},
    {40194, {X, X, X, X, X, 0, X}},
    // The submenus by their numbers.
    {40006, {1, 1, 0, 0, 0, 1, 0}}, {40008, {X, X, X, X, X, 0, X}}, {40024, {1, 0, 0, 0, 0, 0, X}},
    {40035, {1, 1, 0, 0, 0, 0, 0}}, {40091, {1, 0, 0, 0, 0, 0, X}}, {40120, {1, 0, 0, 0, 0, 0, X}},
    {40215, {1, 1, 0, 0, 0, 0, 0}},
};

// The modes run one after another on the same program, so each starts from the state the one
// before it left. Calculation is entered through tool 4.
TEST_F(PlotModes, TheStateTableAfterEachModeChange) {
  struct Mode {
    const char* name;
    void (*set)();
  };
  const std::vector<Mode> modes{
      {"single", Set_Mode_Single},   {"multi", Set_Mode_Multi},   {"graph2dcontour", Set_Mode_Graph2DContour},
      {"graph3d", Set_Mode_Graph3D}, {"graph3dsurf", Set_Mode_Graph3DSurf}, {"none", Set_Mode_None},
      {"calculation", [] { Set_Calc_SubMode(4); }},
  };
  // Every command to the opposite of what each mode sets, then the mode.
  for (std::size_t column = 0; column < modes.size(); ++column) {
    SCOPED_TRACE(modes[column].name);
    // Makes each checked state the work of the mode change itself. Single expects 0 for 40022, so
    // it is set to 1 first; a mode that left the command alone would then fail.
    for (const auto& row : expected_table)
      if (row.state[column] >= 0) gk::WMenuSetState(row.command, gk::ItemEnabled, 1 - row.state[column]);
    // Any tool but 0 will do: the check after the change shows that entering a mode ends a running
    // drag tool.
    Plot_State.MoveMode = 3;
    modes[column].set();
    EXPECT_EQ(Plot_State.PlotMode, modes[column].name);
    EXPECT_EQ(Plot_State.MoveMode, 0);
    EXPECT_EQ(drv::status_text(5), modes[column].name);
    for (const auto& row : expected_table) {
      if (row.state[column] >= 0) {
        EXPECT_EQ(drv::menu_state(row.command, gk::ItemEnabled), row.state[column]) << row.command;
      }
    }
  }
}

TEST_F(PlotModes, Toolbars) {
  Set_Mode_Single();
  EXPECT_EQ(slot_commands(1), toolbar(toolbar_single));
  EXPECT_EQ(slot_commands(toolbar_view_slot), toolbar(toolbar_view));
  Set_Mode_Multi();
  EXPECT_EQ(slot_commands(1), toolbar(toolbar_multi));
  EXPECT_EQ(slot_commands(toolbar_view_slot), toolbar(toolbar_view));
  // A second Set_Mode_Multi keeps both toolbars and rewrites the menus and
  // the status bar.
  gk::WindowOutStatusBar(5, "x");
  // Multi enables 40100, so disabling it here shows that the second call writes the menu states
  // again although the mode stays the same.
  gk::WMenuSetState(40100, gk::ItemEnabled, 0);
  Set_Mode_Multi();
  EXPECT_EQ(slot_commands(1), toolbar(toolbar_multi));
  EXPECT_EQ(slot_commands(toolbar_view_slot), toolbar(toolbar_view));
  EXPECT_EQ(drv::status_text(5), "multi");
  EXPECT_EQ(drv::menu_state(40100, gk::ItemEnabled), 1);
  // The 3-D graph shares the multi toolbar in slot 1 but empties the view slot.
  Set_Mode_Graph3D();
  EXPECT_EQ(slot_commands(1), toolbar(toolbar_multi));
  EXPECT_TRUE(slot_commands(toolbar_view_slot).empty());
  Set_Mode_None();
  EXPECT_EQ(slot_commands(1), toolbar(toolbar_none));
  EXPECT_TRUE(slot_commands(toolbar_view_slot).empty());
  EXPECT_EQ(Plot_State.PresentXspace, "----");
}

TEST_F(PlotModes, CalculationTools) {
  const std::vector<int> tool_commands{40095, 40099, 40194, 40146, 40150, 40096, 40097, 40092, 40180, 40147,
                                       40093, 40094, 40138, 40139, 40159, 40148, 40144, 40145, 40002};
  Set_Calc_SubMode(0);
  // With tool 0 just three of the listed commands are enabled: 40095, 40096 and 40138.
  for (int c : tool_commands)
    EXPECT_EQ(drv::menu_state(c, gk::ItemEnabled), c == 40095 || c == 40096 || c == 40138 ? 1 : 0) << c;
  Plot_State.PrfLoaded = false;
  Set_Calc_SubMode(2);
  EXPECT_EQ(drv::menu_state(40180, gk::ItemEnabled), 0);
  EXPECT_EQ(drv::menu_state(40092, gk::ItemEnabled), 1);
  Plot_State.PrfLoaded = true;
  // The same tool is chosen again because PrfLoaded is read during the call; 40180 follows the
  // flag only then.
  Set_Calc_SubMode(2);
  EXPECT_EQ(drv::menu_state(40180, gk::ItemEnabled), 1);
  // The tool's submenu is checked by its number, the others not; "Save peaks"
  // opens with the peak tool.
  EXPECT_EQ(drv::menu_state(40091, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40024, gk::ItemChecked), 0);
  EXPECT_EQ(drv::menu_state(40120, gk::ItemChecked), 0);
  EXPECT_EQ(drv::menu_state(40008, gk::ItemEnabled), 1);
  // Changing from tool 2 to tool 3 must move the check mark from 40091 to 40120 and disable 40008
  // again.
  Set_Calc_SubMode(3);
  EXPECT_EQ(drv::menu_state(40120, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40091, gk::ItemChecked), 0);
  EXPECT_EQ(drv::menu_state(40008, gk::ItemEnabled), 0);
  Set_Calc_SubMode(2);
  EXPECT_EQ(Plot_State.PlotMode, "calculation");
  EXPECT_EQ(Plot_State.CalcTool, 2);
  EXPECT_EQ(drv::menu_state(40125, gk::ItemEnabled), 0);
}

TEST_F(PlotModes, Resets) {
  Peak_Lists.fit_cycles = 3;
  Peak_Lists.nfit_peaks = 4;
  // Entry 7 is spoilt on purpose: 0 selected plus three refine flags makes 3, so it fails the sum
  // of 4 below unless the reset rewrites it.
  Peak_Lists.fit_peaks[7].selected = 0;
  Peak_Lists.fit_peaks[7].refine = {0, 0, 0, 1, 1, 1};
  Peak_Lists.fit_peaks[7].label = "p8";
  Reset_Fit_Peaks();
  EXPECT_EQ(Peak_Lists.fit_cycles, 30);
  EXPECT_EQ(Peak_Lists.nfit_peaks, 0);
  // Goes over the whole array, not just the first nfit_peaks entries, as the count is 0 by now.
  for (const auto& peak : Peak_Lists.fit_peaks) {
    const int ones = peak.selected + static_cast<int>(std::count(peak.refine.begin(), peak.refine.end(), 1));
    EXPECT_EQ(ones, 4);
    EXPECT_TRUE(peak.label.empty());
  }
  // Reset_All unloads the HKL generator's dialog and the reflection log.
  gk::WDialogLoad(dialog_clipboard);
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  // The reflection log holds lines, shown and read back whole.
  gk::WDialogPutString(1264, "(1 0 0)  12.500\n(1 1 0)  17.750\n(1 1 1)  21.800");
  EXPECT_EQ(drv::field_text(dialog_clipboard, 1264), "(1 0 0)  12.500\n(1 1 0)  17.750\n(1 1 1)  21.800");
  // Set by hand, since the dialog was loaded directly; the reset then has a flag to clear as well
  // as a dialog to close.
  Startup_Config.clipboard_dialog_open = true;
  Plot_State.hkl_window_open = true;
  Plot_State.TargetAtCentre = true;
  Plot_State.ProfileShown[5] = false;
  Reset_All();
  EXPECT_FALSE(drv::dialog_shown(dialog_clipboard));
  EXPECT_FALSE(Startup_Config.clipboard_dialog_open);
  EXPECT_FALSE(Plot_State.hkl_window_open);
  EXPECT_FALSE(Plot_State.TargetAtCentre);
  // ProfileShown counts from 0 and profile_shown from 1, so this is the entry [5] hidden above.
  EXPECT_TRUE(profile_shown(6));
}

}  // namespace
