// The wavelengths of the spectral-line markers from their dialog, driven
// headless: the anode found for profile 1's wavelength, the anodes' lines,
// typed lines and their refusals, Cancel, and the markers drawn after.
#include <cmath>
#include <numbers>

#include "plot_mouse.h"
#include "spectral_lines.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

constexpr int dialog = dialog_spectral_lines;
constexpr int grid = grid_spectral_lines;

std::string cell(int row) { return drv::grid_cell_text(dialog, grid, 1, row); }

class Spectral_Lines : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    line_profile(1, 0.0f);
  }
  std::array<float, 5>& stored() { return Profile_Pattern(1).conversion; }
  // The dialog as it opens, then closed by the button given.
  struct Shown {
    std::string title, option;
    std::array<std::string, 4> rows;
    int row4_state = -1;
  };
  Shown open_and_close(int button) {
    Shown s;
    drv::user_step([&s, button] {
      s.title = drv::dialog_title(dialog);
      s.option = drv::field_text(dialog, menu_spectral_anode);
      for (int r = 1; r <= 4; ++r) s.rows[static_cast<std::size_t>(r - 1)] = cell(r);
      s.row4_state = drv::grid_cell_state(dialog, grid, 1, 4);
      drv::push_button(dialog, button);
    });
    Settings_SpectralLines();
    return s;
  }
};

TEST_F(Spectral_Lines, OpensOnTheAnodeWithinOneHundredthOfTheFirstWavelength) {
  struct Case {
    float lambda1;
    std::string option;
    std::array<std::string, 3> rows;
  };
  const std::vector<Case> cases{{1.5406f, "Cu", {"1.54059", "1.54431", "1.39220"}},
                                {1.55f, "Cu", {"1.54059", "1.54431", "1.39220"}},
                                {0.7f, "Mo", {"0.70932", "0.71360", "0.63225"}},
                                {1.56f, "User define", {"", "", ""}},
                                {0.05f, "User define", {"", "", ""}},
                                {0.0f, "User define", {"", "", ""}}};
  for (const Case& c : cases) {
    stored()[0] = c.lambda1;
    const auto before = stored();
    const Shown s = open_and_close(gk::IdCancel);
    EXPECT_EQ(s.title, "Wavelengths for Spectral Lines");
    EXPECT_EQ(s.option, c.option) << c.lambda1;
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(s.rows[r], c.rows[r]) << c.lambda1 << " row " << r + 1;
    EXPECT_EQ(s.rows[3], "1.47630");
    EXPECT_EQ(s.row4_state, gk::FieldReadOnly);
    EXPECT_EQ(stored(), before) << "Cancel changes nothing";
  }
  EXPECT_TRUE(drv::failures().empty());
}

// Every anode of the menu, chosen and confirmed, stores its published lines;
// the third and fifth constants are left alone.
TEST_F(Spectral_Lines, EachAnodeStoresItsLines) {
  struct Case {
    int option;
    std::string name;
    float k_alpha1, k_alpha2, k_beta;
  };
  const std::vector<Case> cases{{2, "Cr", 2.28988f, 2.29428f, 2.08480f}, {3, "Fe", 1.93631f, 1.94043f, 1.75650f},
                                {4, "Cu", 1.54059f, 1.54431f, 1.39220f}, {5, "Mo", 0.70932f, 0.71360f, 0.63225f},
                                {6, "Ag", 0.55942f, 0.56380f, 0.49708f}, {7, "Co", 1.78919f, 1.79321f, 1.62083f},
                                {8, "Ni", 1.65805f, 1.66199f, 1.50017f}};
  for (const Case& c : cases) {
    stored() = {1.0f, 1.0f, 0.5f, 1.0f, 7.0f};
    std::string shown;
    drv::user_step([&] {
      drv::choose_entry(dialog, menu_spectral_anode, c.option);
    });
    drv::user_step([&] {
      shown = drv::field_text(dialog, menu_spectral_anode);
      drv::push_button(dialog, gk::IdOk);
    });
    Settings_SpectralLines();
    EXPECT_EQ(shown, c.name);
    EXPECT_EQ(stored(), (std::array<float, 5>{c.k_alpha1, c.k_alpha2, 0.5f, c.k_beta, 7.0f})) << c.name;
  }
  EXPECT_EQ(Spectral_Anode_Option(2.28988f), 2);
  EXPECT_EQ(Spectral_Anode_Option(1.65805f), 8);
  EXPECT_TRUE(box_messages("Error Message").empty());
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Spectral_Lines, UserDefineClearsTheGridAndAnAnodeRefillsIt) {
  stored()[0] = 1.5406f;
  std::array<std::string, 4> cleared, refilled;
  drv::user_step([] { drv::choose_entry(dialog, menu_spectral_anode, 1); });
  drv::user_step([&] {
    for (int r = 1; r <= 4; ++r) cleared[static_cast<std::size_t>(r - 1)] = cell(r);
    drv::choose_entry(dialog, menu_spectral_anode, 2);
  });
  drv::user_step([&] {
    for (int r = 1; r <= 4; ++r) refilled[static_cast<std::size_t>(r - 1)] = cell(r);
    drv::push_button(dialog, gk::IdCancel);
  });
  Settings_SpectralLines();
  EXPECT_EQ(cleared, (std::array<std::string, 4>{"", "", "", "1.47630"}));
  EXPECT_EQ(refilled, (std::array<std::string, 4>{"2.28988", "2.29428", "2.08480", "1.47630"}));
  EXPECT_EQ(stored()[0], 1.5406f) << "Cancel after a new choice stores nothing";
}

// Typed lines: an empty cell keeps its stored value; a 0 is refused and yet
// already stored; a text that is no number is refused; the dialog stays open
// after each refusal until a good OK or Cancel.
TEST_F(Spectral_Lines, TypedLinesAndTheRefusals) {
  stored() = {1.56f, 1.5444f, 0.5f, 1.3922f, 0.0f};
  drv::user_step([] {
    drv::edit_cell(dialog, grid, 1, 1, "1.6");
    drv::edit_cell(dialog, grid, 1, 3, "1.45");
    drv::push_button(dialog, gk::IdOk);
  });
  Settings_SpectralLines();
  EXPECT_EQ(stored(), (std::array<float, 5>{1.6f, 1.5444f, 0.5f, 1.45f, 0.0f})) << "empty K-alpha2 kept";
  EXPECT_TRUE(box_messages("Error Message").empty());

  // A K-beta of 0: refused, the 0 stored; then a bad text: refused; then
  // Cancel leaves what the refused OKs stored.
  stored() = {1.56f, 1.5444f, 0.5f, 1.3922f, 0.0f};
  bool open_after_zero = false, open_after_text = false;
  drv::user_step([] {
    drv::edit_cell(dialog, grid, 1, 3, "0");
    drv::push_button(dialog, gk::IdOk);
  });
  drv::user_step([&] {
    open_after_zero = !drv::dialog_title(dialog).empty();
    drv::edit_cell(dialog, grid, 1, 3, "1.4");
    drv::edit_cell(dialog, grid, 1, 2, "abc");
    drv::push_button(dialog, gk::IdOk);
  });
  drv::user_step([&] {
    open_after_text = !drv::dialog_title(dialog).empty();
    drv::push_button(dialog, gk::IdCancel);
  });
  Settings_SpectralLines();
  EXPECT_EQ(box_messages("Error Message"),
            (std::vector<std::string>{"One or more values were zeros!", "Some values were undefined"}));
  EXPECT_TRUE(open_after_zero);
  EXPECT_TRUE(open_after_text);
  // The readable K-beta of the second OK is stored, the bad K-alpha2 not.
  EXPECT_EQ(stored(), (std::array<float, 5>{1.56f, 1.5444f, 0.5f, 1.4f, 0.0f}));
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Spectral_Lines, ZeroStoredIsRefusedEvenWhenNotTyped) {
  stored() = {1.56f, 0.0f, 0.5f, 1.3922f, 0.0f};
  drv::user_step([] { drv::push_button(dialog, gk::IdOk); });
  drv::user_step([] {
    drv::edit_cell(dialog, grid, 1, 2, "1.57");
    drv::push_button(dialog, gk::IdOk);
  });
  Settings_SpectralLines();
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"One or more values were zeros!"}));
  EXPECT_EQ(stored()[1], 1.57f);
}

// After "Mo" is confirmed the markers of a drag stand where the new lines
// fall: 2 asin(lambda / lambda1 sin(theta)) for the pointer's 2theta.
TEST_F(Spectral_Lines, MarkersFollowTheNewWavelengths) {
  gk::WindowSelect(0);
  auto& s = Plot_State;
  s.PlotMode = "single";
  s.DataXmin = 0.0f;
  s.DataXmax = 100.0f;
  s.DataYmin = 0.0f;
  s.DataYmax = 100.0f;
  plot_graph2d(1, 0.0f, 100.0f, 0.0f, 100.0f);
  drv::user_step([] { drv::choose_entry(dialog, menu_spectral_anode, 5); });
  drv::user_step([] { drv::push_button(dialog, gk::IdOk); });
  Settings_SpectralLines();
  Win_Root.spectral_lines = true;
  Win_Root.line_flags = {true, true, true, true};
  const int yellow = 255 + 256 * 255, magenta = 255 + 65536 * 255, green = 0x008000, cyan = 256 * 255 + 65536 * 255;
  plot_mouse(gk::MouseButDown, 1, 20.0f, 50.0f);
  const auto last_x = [](int colour) {
    const auto items = window_items(1, colour);
    return items.empty() ? -1.0f : items.back().points.front()[0];
  };
  // The drawn fraction across the canvas is linear in the data x: the
  // K-alpha1 marker at the pointer's x and the tungsten marker fix it.
  const auto at = [](float lambda) {
    const double rad = std::numbers::pi / 180.0;
    return static_cast<float>(2.0 * std::asin(lambda / 0.70932 * std::sin(10.0 * rad)) / rad);
  };
  const float f1 = last_x(yellow), fw = last_x(cyan);
  ASSERT_GE(f1, 0.0f);
  ASSERT_GE(fw, 0.0f);
  const float xw = at(1.4763f);
  const auto fraction = [&](float x) { return f1 + (fw - f1) * (x - 20.0f) / (xw - 20.0f); };
  EXPECT_NEAR(last_x(magenta), fraction(at(0.71360f)), 1e-3f);
  EXPECT_NEAR(last_x(green), fraction(at(0.63225f)), 1e-3f);
  EXPECT_LT(last_x(green), f1);
  EXPECT_GT(last_x(magenta), f1);
  plot_mouse(gk::MouseButUp, 1, 20.0f, 50.0f);
}

}  // namespace
