// The legend texts and places (each value stored as it passes, the first
// failure ending the dialog with the row's own message) and the reflection
// texts: the box chosen by the command, the per-phase boxes rebuilt for a new
// phase count, and the flags the boxes give.
#include <memory>

#include "legend_dialogs.h"
#include "screen_drawing.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

const std::string POSITIONS = "Enter positions and rotation values:";
const std::string REFLEXION = "- Reflexion text -";

class VantorLegendDialogs : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("legend", "[OPTIONS]\nwrite_log_file = Y\n");
    open_main_window();
    drv::answer_button("Vantor WARNING !", 1, true);
    log = std::make_unique<Log_Lines>();
  }
  std::unique_ptr<Log_Lines> log;
  std::vector<std::string> logged() { return log->written(); }
  // The positions typed by field (fields 5 to 20: row r's x at 4r + 1).
  static void positions(std::map<int, std::string> typed) {
    drv::answer(POSITIONS, [typed](const drv::Prompt_Info& p) {
      for (const auto& [f, t] : typed) drv::type_into(p.dialog, f, t);
      return drv::Prompt_Reply{rw::IDOK};
    });
  }
  std::string warning_since(std::size_t from) const {
    const auto& p = drv::prompts();
    for (std::size_t k = from; k < p.size(); ++k)
      if (p[k].title == "Vantor WARNING !") return p[k].message;
    return "";
  }
  // Field of row r (1 X legend ... 4 file names), column c (1 x, 2 y, 3 rotation).
  static int field(int r, int c) { return 4 * r + c; }
};

TEST_F(VantorLegendDialogs, LegendTexts) {
  drv::answer("Enter plot legend:", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 2, "  2Theta (deg.)  ");
    drv::type_into(p.dialog, 6, "");
    return drv::Prompt_Reply{rw::IDOK};
  });
  log->since();
  dialog_box_legende();
  EXPECT_TRUE(vp.change_legende);
  EXPECT_EQ(vp.legend_X.text, "2Theta (deg.)");
  EXPECT_EQ(vp.legend_main.text, "");
  const auto lines = logged();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(10, ' ') + ". legend on X: 2Theta (deg.)");
  drv::answer_button("Enter plot legend:", rw::IDCANCEL);
  dialog_box_legende();
  EXPECT_FALSE(vp.change_legende);
}

TEST_F(VantorLegendDialogs, PositionsCheckedInTurn) {
  struct Case {
    std::map<int, std::string> typed;
    bool accepted;
    std::string warning;
  };
  const std::vector<Case> cases{
      {{{field(3, 1), "-1"}, {field(3, 3), "0"}}, true, ""},
      {{{field(3, 1), "-1"}, {field(3, 2), "0.9"}, {field(3, 3), "90"}},
       false,
       "!! Centered format and non zero rotation value are incompatible !!"},
      {{{field(4, 1), "-0.1"}}, false, "!! X position in the 0. - 1. range !!"},
      {{{field(1, 3), "360"}}, true, ""},
      {{{field(1, 3), "360.5"}}, false, "!! Rotation value 0. - 360. range !!"},
      {{{field(2, 3), "361"}}, false, "!! Rotation value in the 0. - 360. range !!"},
      {{{field(3, 1), "1.5"}}, false, "!! X < 1. !!"},
      {{{field(2, 2), "abc"}}, false, ""},
  };
  for (const Case& c : cases) {
    vp.legend_main.position_X = 0.5f;
    vp.legend_main.position_Y = 0.95f;
    vp.legend_main.rotation = 0.0f;
    vp.legend_X.rotation = 0.0f;
    vp.legend_Y.rotation = 90.0f;
    vp.legend_filename.position_X = 0.1f;
    const std::size_t seen = drv::prompts().size();
    positions(c.typed);
    select_legends_positions();
    EXPECT_EQ(vp.click_on_ok, c.accepted) << c.warning;
    EXPECT_EQ(warning_since(seen), c.warning);
  }
  // The centring refused after x, y and rotation were stored.
  positions({{field(3, 1), "-1"}, {field(3, 2), "0.9"}, {field(3, 3), "90"}});
  select_legends_positions();
  EXPECT_FLOAT_EQ(vp.legend_main.position_X, -1.0f);
  EXPECT_FLOAT_EQ(vp.legend_main.position_Y, 0.9f);
  EXPECT_FLOAT_EQ(vp.legend_main.rotation, 90.0f);
  // The log of a good OK.
  vp.legend_main.position_X = 0.5f;
  vp.legend_main.position_Y = 0.95f;
  vp.legend_main.rotation = 0.0f;
  positions({});
  log->since();
  run_command(820);
  EXPECT_TRUE(vp.click_on_ok);
  const auto lines = logged();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 2], " Main legend:     0.500 0.950  0.0");
}

TEST_F(VantorLegendDialogs, ReflexionTextsPerPhase) {
  vp.file_type.RIETVELD = true;
  vp.NPHASE = 3;
  for (int i = 1; i <= 3; ++i)
    vp.write_indices_reflexion(i) = vp.write_position_reflexion(i) = vp.write_d_reflexion(i) = false;
  vp.write_position = true;
  std::string last_label;
  drv::answer(REFLEXION, [&](const drv::Prompt_Info& p) {
    last_label = drv::field_text(p.dialog, 10);
    drv::click_check(p.dialog, 5);   // phase 1's d box
    drv::click_check(p.dialog, 13);  // phase 3's d box
    return drv::Prompt_Reply{rw::IDOK};
  });
  run_command(801);
  EXPECT_EQ(last_label, " 3:");
  EXPECT_TRUE(vp.write_position) << "d boxes alone write the positions";
  EXPECT_FALSE(vp.indices_hkl.write);
  EXPECT_TRUE(vp.write_d_reflexion(3));
  EXPECT_FALSE(vp.write_position_reflexion(1));
  // A file of two phases: the boxes made again, 11 items.
  vp.NPHASE = 2;
  bool has_third = true;
  drv::answer(REFLEXION, [&](const drv::Prompt_Info& p) {
    has_third = drv::field_state(p.dialog, 12) >= 0;
    drv::click_check(p.dialog, 3);  // phase 1's indices box
    drv::click_check(p.dialog, 5);  // phase 1's d box, ticked at the last OK, unticked
    return drv::Prompt_Reply{rw::IDOK};
  });
  run_command(801);
  EXPECT_TRUE(vp.indices_hkl.write);
  EXPECT_FALSE(vp.write_position) << "no position and no d box ticked";
  EXPECT_FALSE(has_third) << "11 items: no row of a third phase";
}

TEST_F(VantorLegendDialogs, SingleBoxKeepsItsFirstLabel) {
  vp.reflexion_file = true;
  vp.indices_hkl.write = false;
  std::string label;
  drv::answer(REFLEXION, [&](const drv::Prompt_Info& p) {
    label = drv::field_text(p.dialog, 1);
    drv::click_check(p.dialog, 1);
    return drv::Prompt_Reply{rw::IDOK};
  });
  run_command(801);
  EXPECT_EQ(label, "Write reflexions comments");
  EXPECT_TRUE(vp.indices_hkl.write);
  // With a wavelength in 2theta the positions and d-spacings dialog opens.
  vp.Npat = 1;
  vp.trace_pattern(1) = true;
  vp.nb_pattern_to_plot = vp.num_file_on_screen = 1;
  vp.longueur_d_onde(1) = 1.54f;
  vp.X_space = 1;
  drv::answer(REFLEXION, [&](const drv::Prompt_Info& p) {
    label = drv::field_text(p.dialog, 2);
    drv::click_check(p.dialog, 2);
    return drv::Prompt_Reply{rw::IDOK};
  });
  const bool d_before = vp.peak_search_write_d;
  run_command(801);
  EXPECT_EQ(label, "Write reflexions d_hkl");
  EXPECT_NE(vp.peak_search_write_d, d_before);
}

}  // namespace
