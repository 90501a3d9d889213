// The settings dialogs driven through their fields: the resolution circles
// (compacted rows keeping their colours, colours picked before OK), the zone
// axis, the space group and the unit cells.
#include <algorithm>
#include <cmath>

#include "quorin_test_support.h"

namespace quorin_test {
namespace {

using Settings_Test = Quorin_Test;

// A colour is packed with red in the low byte, green times 256 and blue times 65536, so 0x123456
// below has red 0x56, green 0x34 and blue 0x12.
constexpr int red = 255, green = 255 * 256, blue = 255 * 65536;
constexpr int picked = 0x123456;

// ---- resolution circles (103)

struct Circle_Script {
  std::vector<std::function<void()>> steps;  // the user's steps while the dialog is open
};

// The steps are queued before the dialog opens because the call on the last line returns after the
// dialog has closed. A script must therefore end by pushing OK (1) or Cancel (2).
void run_circles(const std::vector<std::function<void()>>& steps) {
  q::MAIN_WINDOW();
  gk::WMessageEnable(gk::FieldChanged, 1);
  for (const auto& s : steps) drv::user_step(s);
  q::DIALOG_RESOLUTION_CIRCLES();
}

void three_circles() {
  q::model.d_min = 0.9f;
  q::model.n_circles = 3;
  q::model.circle_d = {2.0f, 1.5f, 1.0f};
  q::model.circle_colour = {red, green, blue};
}

TEST_F(Settings_Test, CirclesDialogShowsTheCircles) {
  three_circles();
  // The expectations sit inside a queued step; without this flag the test would pass even if that
  // step never ran.
  bool reached = false;
  run_circles({[&] {
    EXPECT_TRUE(drv::dialog_shown(103));
    EXPECT_NE(drv::field_text(103, 1005).find("0.9"), std::string::npos);
    // Grid cells are addressed column first, then row. Circles 1 to 5 fill the left half and 6 to
    // 10 the right, so column 6, row 5 holds number 5 + 5 = 10.
    EXPECT_EQ(drv::grid_cell_text(103, 1009, 1, 1), " 1");
    EXPECT_EQ(drv::grid_cell_text(103, 1009, 6, 5), "10");
    // Column 2 is the tick: with three circles in the model, row 3 is ticked and row 4 is not.
    EXPECT_EQ(drv::grid_cell_text(103, 1009, 2, 3), "1");
    EXPECT_EQ(drv::grid_cell_text(103, 1009, 2, 4), "0");
    EXPECT_EQ(drv::grid_cell_text(103, 1009, 3, 2), "1.5000");
    EXPECT_EQ(drv::grid_cell_colour(103, 1009, 4, 1), red);
    EXPECT_EQ(drv::grid_cell_colour(103, 1009, 4, 3), blue);
    reached = true;
    drv::push_button(103, 2);
  }});
  EXPECT_TRUE(reached);
  EXPECT_FALSE(drv::dialog_shown(103));
  EXPECT_EQ(q::model.n_circles, 3);
}

TEST_F(Settings_Test, CirclesDialogTable) {
  struct Case {
    const char* name;
    std::vector<std::function<void()>> steps;
    int n;
    std::vector<float> d;
    std::vector<int> colours;
    float d_min;
  };
  // The reply is registered before the click, since the click on column 5 is what brings up the
  // colour prompt. The checks on its effect stand in a later step, after the dialog has handled
  // the click.
  auto pick_row4 = [] {
    drv::answer("Colour of the resolution circle",
                [](const drv::Prompt_Info&) { return drv::Prompt_Reply(1, "", {picked}); });
    drv::click_cell_check(103, 1009, 5, 4);
  };
  const std::vector<Case> cases = {
      // Circle 2 of three cleared: the former third becomes the second with its colour.
      {"clear 2", {[] { drv::click_cell_check(103, 1009, 2, 2); },
                   [] {
                     EXPECT_EQ(drv::grid_cell_colour(103, 1009, 4, 2), 0xFFFFFF);  // no colour shown
                     drv::push_button(103, 1);
                   }},
       2, {2.0f, 1.0f}, {red, blue}, 0.9f},
      // A colour for an unticked row: nothing on OK.
      {"unticked colour", {pick_row4,
                           [] {
                             EXPECT_EQ(drv::grid_cell_colour(103, 1009, 4, 4), picked);
                             EXPECT_EQ(drv::grid_cell_text(103, 1009, 5, 4), "0");  // the box serves as a button
                             // A valid d is typed so that the missing tick is the one reason left
                             // for dropping the row.
                             drv::edit_cell(103, 1009, 3, 4, "0.8");
                           },
                           [] { drv::push_button(103, 1); }},
       3, {2.0f, 1.5f, 1.0f}, {red, green, blue}, 0.9f},
      // The row ticked before OK takes the colour; a right-half circle and a
      // new d_min are read too.
      {"ticked colour", {pick_row4, [] { drv::click_cell_check(103, 1009, 2, 4); },
                         [] {
                           EXPECT_EQ(drv::grid_cell_colour(103, 1009, 4, 4), picked);
                           drv::edit_cell(103, 1009, 3, 4, "0.8");
                           // Column 7, row 2 is the tick of circle 7 (5 + 2) and column 8 its d.
                           // Circles 5 and 6 stay unticked, so after compaction circle 7 is the
                           // fifth entry.
                           drv::click_cell_check(103, 1009, 7, 2);
                           drv::edit_cell(103, 1009, 8, 2, "0.5");
                           drv::type_into(103, 1005, "0.7");
                         },
                         [] { drv::push_button(103, 1); }},
       5, {2.0f, 1.5f, 1.0f, 0.8f, 0.5f}, {red, green, blue, picked, 0}, 0.7f},
      // A ticked row whose d is no number is dropped.
      {"bad d", {[] { drv::edit_cell(103, 1009, 3, 1, "x"); }, [] { drv::push_button(103, 1); }},
       2, {1.5f, 1.0f}, {green, blue}, 0.9f},
      // Cancel keeps everything, the colour picked included.
      {"cancel", {pick_row4, [] { drv::click_cell_check(103, 1009, 2, 4); },
                  [] { drv::click_cell_check(103, 1009, 2, 1); }, [] { drv::push_button(103, 2); }},
       3, {2.0f, 1.5f, 1.0f}, {red, green, blue}, 0.9f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    three_circles();
    // Index 6 is circle 7, the right-half circle of the "ticked colour" case; its colour is fixed
    // here so that the 0 expected last in that case is known.
    q::model.circle_colour[6] = 0;
    run_circles(c.steps);
    ASSERT_EQ(q::model.n_circles, c.n);
    for (int i = 0; i < c.n; ++i) {
      EXPECT_FLOAT_EQ(q::model.circle_d[static_cast<std::size_t>(i)], c.d[static_cast<std::size_t>(i)]) << i;
      EXPECT_EQ(q::model.circle_colour[static_cast<std::size_t>(i)], c.colours[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_FLOAT_EQ(q::model.d_min, c.d_min);
    EXPECT_FALSE(drv::dialog_shown(103));
  }
}

// ---- zone axis (105)

TEST_F(Settings_Test, ZoneAxisDialogTable) {
  // The comma expression writes the file first and yields the result of reading it, so the
  // assertion tests the read.
  ASSERT_EQ((write_file("n.qzf", nacl_lines), read("n.qzf")), 0);
  struct Case {
    const char* text;
    int button;
    // 0 means the direction was taken, -1 that the dialog was cancelled or the text did not give
    // three indices, and 1 that the indices were read but are all zero, which is no direction.
    int result;
  };
  const Case cases[] = {
      {"1 1 0", gk::IdOk, 0}, {"1 1", gk::IdOk, -1}, {"", gk::IdOk, -1},
      {"1 1 0", gk::IdCancel, -1}, {"0 0 0", gk::IdOk, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.button));
    // Set anew for every case, because the accepted first case leaves direction 4 and [1 1 0]
    // behind and would hide a later case that wrongly changed them.
    q::model.view_direction = 3;
    q::model.zone_uvw = {0, 0, 1};
    drv::answer("Zone Axis Direction", [&](const drv::Prompt_Info&) {
      EXPECT_EQ(drv::field_text(105, 1034), "");
      drv::type_into(105, 1034, c.text);
      return drv::Prompt_Reply(c.button);
    });
    EXPECT_EQ(q::VIEW_ZONE_AXIS(), c.result);
    EXPECT_FALSE(drv::dialog_shown(105));
    if (c.result == 0) {
      EXPECT_EQ(q::model.view_direction, 4);
      EXPECT_EQ(q::model.zone_uvw, (q::Vec3<int>{1, 1, 0}));
      // For [1 1 0] the zone law h*1 + k*1 + l*0 = 0 reduces to h + k = 0 with l free, as in (1 -1
      // 0) or (0 0 1).
      for (const auto& u : {q::model.zone_u1, q::model.zone_u2}) EXPECT_EQ(u[0] + u[1], 0);  // in the zone
      EXPECT_NE(q::model.zone_u1, q::model.zone_u2);
    } else {
      EXPECT_EQ(q::model.view_direction, 3);
      EXPECT_EQ(q::model.zone_uvw, (q::Vec3<int>{0, 0, 1}));
    }
  }
  EXPECT_TRUE(error_messages().empty());
}

// Through the menu: the plane of [1 1 0] with its caption.
TEST_F(Settings_Test, ZoneAxisFromTheMenu) {
  write_file("n.qzf", nacl_lines);
  q::LOAD_SETTINGS_QUOR();
  q::LINE_ARGUMENTS({});
  q::MAIN_WINDOW();
  // The file answer must be waiting before the menu command runs, and the loop is run once for
  // Open so that the zone axis command finds a file loaded.
  drv::answer_file("Quorin Files", (dir / "n.qzf").string());
  drv::select_menu(40007);
  q::EVENT_LOOP();
  drv::answer("Zone Axis Direction", [](const drv::Prompt_Info&) {
    drv::type_into(105, 1034, "1 1 0");
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::select_menu(40103);
  q::EVENT_LOOP();
  EXPECT_EQ(q::model.view_direction, 4);
  bool caption = false;
  for (const auto& item : drv::drawn_items(0)) caption = caption || item.text == "View [uvw]= 1   1   0";
  EXPECT_TRUE(caption);
  EXPECT_GT(q::model.plane_list.Num_Refs, 0);
}

// ---- space group (109)

TEST_F(Settings_Test, SpaceGroupDialogTable) {
  ASSERT_EQ((write_file("n.qzf", nacl_lines), read("n.qzf")), 0);
  q::MAIN_WINDOW();
  struct Case {
    const char* text;
    int button;
    int result;
    const char* system;
    bool message;
  };
  // The order of the rows matters: the model is not reset, so each case starts from the group the
  // one before left. The refused "Q 9 z" and the blank text still show Monoclinic from "P 21/c",
  // and the cancelled "P 1" shows Cubic from "225".
  const Case cases[] = {
      {"P 21/c", gk::IdOk, 0, "Monoclinic", false},
      {"Q 9 z", gk::IdOk, 0, "Monoclinic", true},
      {"   ", gk::IdOk, 0, "Monoclinic", false},
      {"225", gk::IdOk, 0, "Cubic", false},
      {"P 1", gk::IdCancel, -1, "Cubic", false},
  };
  // Error messages accumulate over the cases, so this is a running count; the check after the loop
  // catches a box raised by a case that expects none.
  std::size_t boxes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string shown;
    drv::answer("Space Group", [&](const drv::Prompt_Info&) {
      shown = drv::field_text(109, 1039);
      drv::type_into(109, 1039, c.text);
      return drv::Prompt_Reply(c.button);
    });
    // A copy, taken before the dialog can change the symbol; it serves both as the text the field
    // should open with and as the value a refused symbol must leave.
    const std::string before = q::model.space_group.HM_Symbol;
    EXPECT_EQ(q::DIALOG_SPACEGROUP(), c.result);
    EXPECT_EQ(shown, before);
    EXPECT_EQ(q::model.space_group.Cryst_System, c.system);
    if (c.message) {
      EXPECT_EQ(error_messages().size(), ++boxes);
      EXPECT_EQ(q::model.space_group.HM_Symbol, before);
    }
    EXPECT_EQ(drv::status_text(4), q::model.space_group.HM_Symbol);
    EXPECT_FALSE(drv::dialog_shown(109));
  }
  EXPECT_EQ(error_messages().size(), boxes);
}

// ---- unit cells (111)

TEST_F(Settings_Test, CellDialogTable) {
  struct Case {
    const char* name;
    std::string f1, f2, f3;
    // Ticks the box that brings the second and third fields into use. In "one cell" it stays
    // clear, so the 3 3 3 typed for cell 2 is ignored and its a stays 7.
    bool multiple;
    int button;
    int result;
    int n_cells;
    std::array<float, 3> a;  // the a of cells 1..3
    const char* message;     // "" for none, "*" for the library's
  };
  // The angles 10 10 170 cannot form a cell, since 170 exceeds 10 + 10; six readable numbers thus
  // reach the library and are refused there, unlike "five numbers", which fails on the count.
  const Case cases[] = {
      {"one cell", "4 5 6 90 90 90", "3 3 3 90 90 90", "", false, gk::IdOk, 0, 1, {4, 7, 8}, ""},
      {"only the third", "", "", "9 9 9 90 90 90", true, gk::IdOk, 0, 3, {5.64f, 7, 9}, ""},
      {"both", "", "3 3 3 90 90 90", "2 2 2 90 90 90", true, gk::IdOk, 0, 3, {5.64f, 3, 2}, ""},
      {"five numbers", "4 5 6 90 90", "", "", false, gk::IdOk, 0, 1, {5.64f, 7, 8},
       "6 real numbers should be given for the cell parameters"},
      {"refused first", "4 5 6 10 10 170", "", "", false, gk::IdOk, 0, 1, {5.64f, 7, 8}, "*"},
      {"refused second", "", "3 3 3 10 10 170", "", true, gk::IdOk, 0, 2, {5.64f, 5.64f, 8}, "*"},
      {"second unreadable", "", "3 3 abc 90 90 90", "", true, gk::IdOk, 0, 1, {5.64f, 7, 8}, ""},
      {"cancel", "4 5 6 90 90 90", "", "", false, gk::IdCancel, -1, 1, {5.64f, 7, 8}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("n.qzf", nacl_lines);
    ASSERT_EQ(read("n.qzf"), 0);
    q::MAIN_WINDOW();
    drv::clear_failures();
    const std::size_t boxes = error_messages().size();
    // Reading the file restores cell 1 to 5.64; cells 2 and 3 get the marker lengths 7 and 8, so
    // an expected 7 or 8 means the dialog left that cell alone.
    tlvr::crystal_metrics::set_crystal_cell({7, 7, 7}, {90, 90, 90}, q::model.cells[1]);
    tlvr::crystal_metrics::set_crystal_cell({8, 8, 8}, {90, 90, 90}, q::model.cells[2]);
    std::string shown;
    drv::answer("Unit Cell Parameters", [&](const drv::Prompt_Info&) {
      shown = drv::field_text(111, 1042);
      // An empty f1 leaves the field as the dialog filled it, with the present cell 1.
      if (!c.f1.empty()) drv::type_into(111, 1042, c.f1);
      drv::type_into(111, 1043, c.f2);
      drv::type_into(111, 1045, c.f3);
      if (c.multiple) drv::click_check(111, 1044);
      return drv::Prompt_Reply(c.button);
    });
    EXPECT_EQ(q::DIALOG_CELL(), c.result);
    EXPECT_EQ(shown, "    5.64000    5.64000    5.64000    90.000    90.000    90.000");
    EXPECT_EQ(q::model.n_cells, c.n_cells);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(q::model.cells[static_cast<std::size_t>(k)].Lengths[0], c.a[static_cast<std::size_t>(k)], 1e-5f) << k;
    const auto all = error_messages();
    if (std::string(c.message).empty()) {
      EXPECT_EQ(all.size(), boxes);
    } else {
      // Stops the test here if the box is absent, because back() on an empty list is undefined.
      ASSERT_EQ(all.size(), boxes + 1);
      if (std::string(c.message) != "*") {
        EXPECT_EQ(all.back(), c.message);
      }
    }
    // The status bar shows cell 1, the 3-D axes follow the cells.
    EXPECT_EQ(drv::status_text(2).substr(0, 6), c.a[0] == 4.0f ? "4.0000" : "5.6400");
    // With right angles a* = 1/a, so the product is 1 whether a is 4 or 5.64. Axes left over from
    // before the change to 4 would give 4/5.64 = 0.71.
    EXPECT_NEAR(q::model.cell_vectors_ref[0][1][0] * q::model.cells[0].Lengths[0], 1.0f, 1e-4f);
    EXPECT_FALSE(drv::dialog_shown(111));
    // The message after << is evaluated on failure alone, so front() is not called on an empty
    // list.
    EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
  }
}

}  // namespace
}  // namespace quorin_test
