// The form "Symmetry Calculator" headless: a group by symbol and by
// generators shown in its fields and the operator grid, the radio
// selections, settings (a refused one leaving the group as built), the
// reports in the report area and the boxes of wrong input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "symmetry_calculator_program.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tlvr_gui_test_views.h"
#include "tlvr_message_boxes.h"

namespace {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace s = symmetry_calculator;

constexpr int D = s::dialog_calculator;

class Calculator_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("symcalc_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    start = fs::current_path();
    fs::current_path(dir);
    drv::start();
    for (const char* t : {"Error Message", "Warning Message", "Information Message"}) drv::answer_button(t, 1, true);
    s::Calculator_Open();
  }
  void TearDown() override {
    for (const auto& f : drv::failures()) ADD_FAILURE() << "driver: " << f;
    gk::WindowClose();
    drv::stop();
    fs::current_path(start);
    fs::remove_all(dir);
  }
  // Serves the queued messages; false when the program would end.
  static bool serve() {
    for (;;) {
      int kind = 0;
      gk::Win_Message m;
      gk::WMessagePeek(kind, m);
      if (kind == 0) return true;
      if (!s::Calculator_Dispatch(kind, m)) return false;
    }
  }
  static void press(int button) {
    drv::push_button(D, button);
    serve();
  }
  static void type(int field, const std::string& text) {
    drv::type_into(D, field, text);
    serve();
  }
  static void choose(int radio) {
    drv::click_check(D, radio);
    serve();
  }
  static std::vector<std::string> boxes(const std::string& title) {
    std::vector<std::string> out;
    for (const auto& p : drv::prompts())
      if (p.kind == drv::PromptMessageBox && p.title == title) out.push_back(p.message);
    return out;
  }
  static std::string text(int field) { return drv::field_text(D, field); }
  static std::vector<std::string> report() {
    std::vector<std::string> lines;
    const std::string t = text(s::field_report);
    std::size_t start = 0;
    for (std::size_t p; (p = t.find('\n', start)) != std::string::npos; start = p + 1) lines.push_back(t.substr(start, p - start));
    if (start < t.size()) lines.push_back(t.substr(start));
    return lines;
  }
  static std::vector<std::string> grid_texts() {
    std::vector<std::string> rows;
    for (int r = 1; r <= drv::grid_size(D, s::grid_operators)[0]; ++r)
      rows.push_back(drv::grid_cell_text(D, s::grid_operators, 1, r));
    return rows;
  }
  // Rows 1..used hold operators (state 1) with their numbers; the rest up to
  // row 6 are blank in state 2.
  static void expect_rows(int used, const std::string& what) {
    const int rows = drv::grid_size(D, s::grid_operators)[0];
    EXPECT_EQ(rows, std::max(6, used)) << what;
    for (int r = 1; r <= rows; ++r) {
      if (r <= used) {
        std::string number = std::to_string(r);
        number.insert(0, 3 - std::min<std::size_t>(3, number.size()), ' ');
        EXPECT_EQ(drv::grid_row_label(D, s::grid_operators, r), number) << what;
        EXPECT_EQ(drv::grid_cell_state(D, s::grid_operators, 1, r), 1) << what << " row " << r;
        EXPECT_FALSE(drv::grid_cell_text(D, s::grid_operators, 1, r).empty()) << what << " row " << r;
      } else {
        EXPECT_EQ(drv::grid_row_label(D, s::grid_operators, r), "") << what;
        EXPECT_EQ(drv::grid_cell_state(D, s::grid_operators, 1, r), 2) << what << " row " << r;
        EXPECT_EQ(drv::grid_cell_text(D, s::grid_operators, 1, r), "") << what << " row " << r;
      }
    }
  }
  fs::path dir, start;
};

TEST_F(Calculator_Window, StartsWithAnEmptyGroupAndTheResourcesTexts) {
  EXPECT_TRUE(drv::dialog_shown(D));
  const auto* form = gk::find_dialog(gk::program_resources(), D);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title, "Symmetry Calculator");
  EXPECT_NE(gk::find_dialog(gk::program_resources(), 101), nullptr);
  EXPECT_EQ(text(s::field_setting), "a,b,c ;  0,0,0");
  EXPECT_EQ(text(s::field_coordinates), "Enter coordinates in this field");
  for (int f : {s::field_number, s::field_n_reduced, s::field_multiplicity}) EXPECT_EQ(text(f), "0");
  EXPECT_EQ(drv::field_state(D, s::field_report), gk::FieldReadOnly);
  EXPECT_EQ(drv::field_state(D, s::field_hm_symbol), gk::FieldReadOnly);
  // Before a build: no operators, no special positions, no orbit points.
  press(s::button_wyckoff);
  EXPECT_EQ(text(s::field_report), "");
  EXPECT_TRUE(drv::render_dialog_png(D, (dir / "symmetry_calculator.png").string()));
  EXPECT_GT(fs::file_size(dir / "symmetry_calculator.png"), 0u);
  EXPECT_FALSE(s::Calculator_Dispatch(gk::CloseRequest, {})) << "the close request ends the program";
}

// The form is the program's window: Escape neither closes it nor ends the
// program, and what the user typed stays; its close box still ends it.
TEST_F(Calculator_Window, EscapeNeitherClosesTheFormNorEndsTheProgram) {
  type(s::field_setting, "b,c,a ;  0,0,0");
  drv::dialog_key(D, drv::KeyEscape);
  EXPECT_TRUE(serve()) << "the program goes on";
  EXPECT_TRUE(drv::dialog_shown(D));
  EXPECT_EQ(text(s::field_setting), "b,c,a ;  0,0,0");
  EXPECT_FALSE(s::Calculator_Dispatch(gk::PushButton, [] {
    gk::Win_Message m;
    m.value1 = gk::IdCancel;
    return m;
  }())) << "the close box ends it";
}

// The form at the window's default size shows every control whole and clear
// of the others; the operator grid shows its six rows, also after a group of
// 48 operators fills it.
TEST_F(Calculator_Window, TheFormAndItsOperatorGridShowWhole) {
  EXPECT_EQ(drv::layout_faults(D), std::vector<std::string>{});
  type(s::field_symbol, "F m -3 m");
  press(s::button_go);
  EXPECT_EQ(drv::layout_faults(D), std::vector<std::string>{});
  for (int row = 1; row <= 6; ++row) {
    const auto cell = drv::grid_cell_rect(D, s::grid_operators, 1, row);
    EXPECT_GT(cell[3], 0) << "row " << row << " is to be seen";
  }
}

// The form, the calculator's window, opens whole on a screen of 1280 x 1024,
// empty and holding the 192 operators of F m -3 m.
TEST_F(Calculator_Window, TheFormOpensWholeOnAScreenOf1280By1024) {
  EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{}) << "empty";
  type(s::field_symbol, "F m -3 m");
  press(s::button_go);
  EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{}) << "F m -3 m";
}

TEST_F(Calculator_Window, AGroupBySymbolFillsTheFormAndTheRadioButtonsChooseTheOperators) {
  type(s::field_symbol, "P 21/c");
  press(s::button_go);
  EXPECT_TRUE(boxes("Error Message").empty());
  EXPECT_EQ(text(s::field_number), "14");
  EXPECT_EQ(text(s::field_hm_symbol), "P 21/c") << "the short symbol as the library keeps it";
  EXPECT_EQ(text(s::field_hall_symbol), "-P 2ybc");
  EXPECT_EQ(text(s::field_laue), "2/m");
  EXPECT_EQ(text(s::field_point_group), "2/m");
  EXPECT_EQ(text(s::field_lattice), "P");
  EXPECT_EQ(text(s::field_system), "Monoclinic");
  EXPECT_EQ(text(s::field_n_reduced), "2");
  EXPECT_EQ(text(s::field_multiplicity), "4");
  EXPECT_EQ(text(s::field_centro), "Centric (-1 at origin)");
  expect_rows(4, "Full List");
  EXPECT_EQ(grid_texts()[0], "x,y,z");
  const auto lines = report();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Setting: ", 0), 0u);
  EXPECT_EQ(lines[1], "");

  choose(s::radio_reduced);
  expect_rows(2, "Reduced set");
  choose(s::radio_no_centring);
  expect_rows(4, "No centring of a centric group");
  choose(s::radio_full);
  expect_rows(4, "Full List");

  type(s::field_symbol, "P 21 21 21");
  press(s::button_go);
  choose(s::radio_no_centring);
  expect_rows(4, "No centring of an acentric group");

  type(s::field_symbol, "F m -3 m");
  press(s::button_go);
  choose(s::radio_full);
  expect_rows(192, "F m -3 m");
  const auto centring = report();
  ASSERT_EQ(centring.size(), 5u);
  EXPECT_EQ(centring[2].substr(0, 35), "   Lattice centring vector #   1   ");
  EXPECT_NE(std::find(centring.begin(), centring.end(), "   Lattice centring vector #   3   (0,1/2,1/2)"), centring.end());
  EXPECT_TRUE(drv::render_dialog_png(D, (dir / "f_m_3_m.png").string()));

  // A symbol the library refuses: its box, and the form as it was.
  type(s::field_symbol, "P 7");
  press(s::button_go);
  ASSERT_EQ(boxes("Error Message").size(), 1u);
  EXPECT_EQ(text(s::field_number), "225");
}

// The Hall symbol shown, typed into the symbol field, builds the group
// shown: those of P 1 1 2, A 1 1 2 and I 1 1 2 carry their axis, for P 2,
// A 2 and I 2 name P 1 2 1, A 1 2 1 and I 1 2 1.
TEST_F(Calculator_Window, TheHallSymbolShownReadsBackAsTheGroupShown) {
  for (const std::string symbol : {"P 1 1 2", "A 1 1 2", "I 1 1 2", "P 1 2 1", "P 21/c", "P n n n:1"}) {
    SCOPED_TRACE(symbol);
    type(s::field_symbol, symbol);
    press(s::button_go);
    const std::vector<std::string> shown = grid_texts();
    const std::string hall = text(s::field_hall_symbol);
    type(s::field_symbol, hall);
    press(s::button_go);
    EXPECT_TRUE(boxes("Error Message").empty());
    EXPECT_EQ(grid_texts(), shown) << hall;
    if (symbol.ends_with("1 1 2")) {
      EXPECT_TRUE(hall.ends_with(" 2z")) << hall;
    }
  }
}

TEST_F(Calculator_Window, GroupsFromGenerators) {
  type(s::field_generators, "x,y,z;-x,-y,-z;");
  press(s::button_generators);
  EXPECT_TRUE(boxes("Error Message").empty());
  EXPECT_EQ(text(s::field_number), "2");
  EXPECT_EQ(text(s::field_hm_symbol), "P -1");
  expect_rows(2, "P -1");

  type(s::field_generators, "   ");
  press(s::button_generators);
  const auto info = boxes("Information Message");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0], "You need introduce generators separed by \";\" !");
  EXPECT_EQ(text(s::field_number), "2") << "nothing else happens";

  type(s::field_generators, "x,y,z;-x,2y,z");
  press(s::button_generators);
  EXPECT_EQ(boxes("Error Message").size(), 1u);
  EXPECT_EQ(text(s::field_number), "2");

  // A four-fold along x: a Hall symbol that gives the operators shown.
  type(s::field_generators, "x+1/2,-y+1/2,-z;x+3/4,z+3/4,-y+3/4");
  press(s::button_generators);
  EXPECT_EQ(boxes("Error Message").size(), 1u);
  EXPECT_EQ(text(s::field_hall_symbol), " P 4xbd");
  expect_rows(4, "P 4 along x");
}

TEST_F(Calculator_Window, SettingsOfTheGroup) {
  type(s::field_symbol, "P 1 21/c 1");
  type(s::field_setting, "c,a,b;0,0,0");
  press(s::button_go);
  EXPECT_TRUE(boxes("Error Message").empty());
  const auto rows = grid_texts();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "-x+1/2,-y,z+1/2"), rows.end());
  EXPECT_EQ(report()[0].rfind("Setting: a'=c, b'=a, c'=b", 0), 0u) << report()[0];

  // The Hall symbol of the group as built, whole after "From:".
  type(s::field_symbol, "P 61 2 2");
  type(s::field_setting, "b,c,a;0,0,0");
  press(s::button_go);
  EXPECT_TRUE(boxes("Error Message").empty());
  EXPECT_EQ(text(s::field_hall_symbol), "From:P 61 2 (0 0 -1)");

  // Rotations with halves in the orthohexagonal cell: refused, not rounded.
  type(s::field_symbol, "P 6/m m m");
  type(s::field_setting, "a,a+2b,c;0,0,0");
  press(s::button_go);
  auto errors = boxes("Error Message");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "No copy was possible for SpgN to Spg");
  EXPECT_EQ(text(s::field_number), "191");
  EXPECT_EQ(text(s::field_hm_symbol), "P 6/m m m");
  EXPECT_EQ(text(s::field_multiplicity), "24");
  expect_rows(24, "P 6/m m m as built");

  // A setting without its origin part is refused by the reader of settings.
  type(s::field_setting, "a,a+2b,c");
  press(s::button_go);
  errors = boxes("Error Message");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].rfind(" No appropriate separator (;)", 0), 0u) << errors[1];
  EXPECT_EQ(text(s::field_multiplicity), "24");

  // A blank setting field is the standard setting, written into the field.
  type(s::field_setting, "");
  press(s::button_go);
  EXPECT_EQ(text(s::field_setting), "a,b,c;0,0,0");
  EXPECT_EQ(boxes("Error Message").size(), 2u);
}

TEST_F(Calculator_Window, ReportsInTheReportArea) {
  type(s::field_symbol, "P 21/c");
  press(s::button_go);

  press(s::button_symbols);
  auto lines = report();
  ASSERT_EQ(lines.size(), 4u);
  std::string first = "SymmOp   1:  x,y,z";
  first.resize(44, ' ');
  EXPECT_EQ(lines[0], first + "Symbol: 1");
  choose(s::radio_reduced);
  press(s::button_symbols);
  EXPECT_EQ(report().size(), 2u);

  press(s::button_wyckoff);
  lines = report();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Special Wyckoff Positions for P 21/c");
  EXPECT_EQ(lines[2].substr(0, 15), "      2       d");
  EXPECT_EQ(lines[5].substr(0, 15), "      2       a");

  press(s::button_extinctions);
  const std::string extinctions = text(s::field_report);
  EXPECT_NE(extinctions.find("(0 k 0)      k=2n"), std::string::npos) << extinctions;
  EXPECT_EQ(extinctions.back(), '\n');

  // A cell doubled along a, centred by (1/2,0,0), which no lattice letter
  // names: its condition, and no glide plane of a group that has none.
  type(s::field_symbol, "P 1");
  type(s::field_setting, "2a,b,c;0,0,0");
  press(s::button_go);
  press(s::button_extinctions);
  const std::string doubled = text(s::field_report);
  EXPECT_NE(doubled.find("(h k l)      h=2n : centring translation (1/2,0,0)"), std::string::npos) << doubled;
  EXPECT_EQ(doubled.find("glide plane ("), std::string::npos) << doubled;
  EXPECT_EQ(doubled.find("glide plane with"), std::string::npos) << doubled;
  type(s::field_symbol, "P 21/c");
  type(s::field_setting, "a,b,c;0,0,0");
  press(s::button_go);

  press(s::button_orbit);
  ASSERT_EQ(boxes("Error Message").size(), 1u);
  EXPECT_EQ(boxes("Error Message")[0], "The coordinates in (x,y,z)-field are not correct!");
  type(s::field_coordinates, "0.1 0.2 0.3");
  press(s::button_orbit);
  lines = report();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "  1:   0.100000  0.200000  0.300000");

  type(s::field_cell_axes, "4 4 4");
  type(s::field_cell_angles, "90 90 90");
  press(s::button_metrics);
  lines = report();
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[3], "                        Direct Cell Volume =      64.0000");
  EXPECT_EQ(lines[6], "         a*=     0.250000      b*=     0.250000      c*=     0.250000");
  EXPECT_EQ(lines[8], "                    Reciprocal Cell Volume =   0.01562500");
  type(s::field_cell_axes, "4 4");
  press(s::button_metrics);
  EXPECT_EQ(boxes("Error Message").back(), "Bad unit cell parameters!");
  type(s::field_cell_axes, "4 4 4");
  type(s::field_cell_angles, "90 x 90");
  press(s::button_metrics);
  EXPECT_EQ(boxes("Error Message").back(), "Bad unit cell angles!");
  EXPECT_EQ(report()[3], "                        Direct Cell Volume =      64.0000") << "the last report stays";
}

// The input of a build: every field the user types, and the button.
struct Group_Input {
  std::string symbol, generators, setting, coordinates, axes, angles;
  int button;  // Go! or SG from Generators
};

// Every field of a group comes from its own input: each way a group is
// built (Go! from a symbol in its standard setting, in another setting, of
// a rhombohedral group with an origin shift, SG from Generators), after a
// group that sets every field (a centred group moved to a setting with an
// origin shift, with every report asked for and the operators listed
// without centring) and after one that sets none (P 1 as it stands), shows
// the form under each radio button and every report of the same group
// built in a fresh window.
TEST_F(Calculator_Window, EveryFieldOfAGroupBuiltAfterAnotherIsAsInAFreshWindow) {
  const Group_Input every = {"F d d 2", "", "c,a,b;1/8,1/8,0", "0.1 0.2 0.3", "5 6 7", "90 90 90", s::button_go};
  const Group_Input none = {"P 1", "", "a,b,c;0,0,0", "0 0 0", "3 3 3", "90 90 90", s::button_go};
  const std::vector<std::pair<std::string, Group_Input>> ways = {
      {"Go! in the standard setting",
       {"P 4/n m m", "", "a,b,c;0,0,0", "0.25 0.25 0.1", "4 4 6", "90 90 90", s::button_go}},
      {"Go! in another setting", {"I 41/a m d", "", "b,c,a;1/4,0,0", "0 0 0.3", "7 7 9", "90 90 90", s::button_go}},
      {"Go! of a rhombohedral group with an origin shift",
       {"R -3 m", "", "a,b,c;0,0,1/2", "0 0 0.2", "5 5 14", "90 90 120", s::button_go}},
      {"SG from Generators",
       {"", "-x,-y,z+1/2; y,x,-z; -x,-y,-z", "a,b,c;0,0,0", "0.1 0.1 0", "4 4 5", "90 90 90", s::button_generators}},
  };
  const auto build = [](const Group_Input& in) {
    type(s::field_symbol, in.symbol);
    type(s::field_generators, in.generators);
    type(s::field_setting, in.setting);
    type(s::field_coordinates, in.coordinates);
    type(s::field_cell_axes, in.axes);
    type(s::field_cell_angles, in.angles);
    press(in.button);
  };
  const std::vector<int> reports = {s::button_symbols, s::button_wyckoff, s::button_extinctions, s::button_orbit,
                                    s::button_metrics};
  struct Outcome {
    std::vector<std::vector<std::string>> views;
    std::vector<std::string> errors;
  };
  const auto outcome_of = [&](const Group_Input* before, const Group_Input& way) {
    gk::WindowClose();
    drv::start();
    for (const char* t : {"Error Message", "Warning Message", "Information Message"}) drv::answer_button(t, 1, true);
    s::Calculator_Open();
    if (before) {
      build(*before);
      choose(s::radio_no_centring);
      for (const int button : reports) press(button);
      choose(s::radio_full);
    }
    Outcome o;
    build(way);
    o.views.push_back(drv::dialog_view(D));
    for (const int radio : {s::radio_reduced, s::radio_no_centring, s::radio_full}) {
      choose(radio);
      o.views.push_back(drv::dialog_view(D));
    }
    for (const int button : reports) {
      press(button);
      o.views.push_back({text(s::field_report)});
    }
    o.errors = boxes("Error Message");
    return o;
  };
  for (const auto& [what, way] : ways) {
    const Outcome fresh = outcome_of(nullptr, way);
    EXPECT_TRUE(fresh.errors.empty()) << what;
    for (const auto& [name, before] :
         {std::pair{"a group that sets every field", &every}, std::pair{"a group that sets none", &none}}) {
      SCOPED_TRACE(what + " after " + name);
      const Outcome got = outcome_of(before, way);
      ASSERT_EQ(got.views.size(), fresh.views.size());
      for (std::size_t v = 0; v < got.views.size(); ++v)
        EXPECT_EQ(drv::view_differences(got.views[v], fresh.views[v]), std::vector<std::string>{}) << "view " << v;
      EXPECT_EQ(got.errors, fresh.errors);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  tlvr::gui_kit::WInitialise(argc, argv);
  const int result = RUN_ALL_TESTS();
  tlvr::gui_kit::WTerminate();
  return result;
}
