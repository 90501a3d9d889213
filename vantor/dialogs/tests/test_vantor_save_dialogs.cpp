// The column and range choices of the exports: the range and step proposed,
// the limits accepted one step outside the data and refused beyond, the
// messages carrying the fields' first texts, the columns chosen per pattern
// and the boxes laid out twenty a column.
#include "pattern_writers.h"
#include "save_dialogs.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

const std::string INSTRM = "Create INSTRM_0 file:";
const std::string XY = "Save data as XY file in a selected X range:";
const std::string COLUMNS = "Select X and Y columns to save:";

class VantorSaveDialogs : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    // The 45-pattern layout needs vp.MaxCourbes to be at least 46, which patterns() asserts, and
    // the longest pattern used has 101 points.
    start_in("savedlg", "[DIMENSIONS OF ARRAYS]\nmax_patterns = 60\nmax_points = 200\nmax_refl = 100\n[OPTIONS]\n");
    open_main_window();
    // This one registration answers the message of each refused row in the range table, so the
    // tests need not queue one per case.
    drv::answer_button("Vantor message:", 1, true);
  }
  // Patterns of n points from x0 by 1, all drawn, the last on screen.
  void patterns(int count, int n, float x0) {
    // Checked before the loops below index any pattern.
    ASSERT_GE(vp.MaxCourbes, count + 1);
    vp.Npat = count;
    vp.sup = 0;
    for (int p = 1; p <= count; ++p) {
      vp.nombre_de_points(p) = n;
      // Point i lies at x0 + i - 1, so 101 points from 10 end at exactly 110 and the step is
      // exactly 1.
      for (int i = 1; i <= n; ++i) vp.X(i, p) = x0 + static_cast<float>(i - 1);
      vp.trace_pattern(p) = true;
      vp.data_file(p).name = "p" + std::to_string(p) + ".dat";
    }
    vp.num_file_on_screen = count;
    vp.Xmini = x0;
    vp.Xmaxi = x0 + static_cast<float>(n - 1);
  }
  // The message shown since the dialog, "" when none.
  std::string message_after(std::size_t from) const {
    // The prompt log grows through the test, so the caller notes its size before opening the
    // dialog. An empty result means the dialog raised no message, which covers both an accepted
    // range and a text that does not read.
    const auto& p = drv::prompts();
    for (std::size_t k = from; k < p.size(); ++k)
      if (p[k].title == "Vantor message:") return p[k].message;
    return "";
  }
};

TEST_F(VantorSaveDialogs, FreeFormatRangeAndStep) {
  patterns(1, 101, 10.0f);
  std::string step, first;
  drv::answer(INSTRM, [&](const drv::Prompt_Info& p) {
    first = drv::field_text(p.dialog, 2);
    step = drv::field_text(p.dialog, 6);
    EXPECT_EQ(drv::field_text(p.dialog, 1), "2theta_min (   10.000000 deg.) :");
    EXPECT_EQ(drv::field_text(p.dialog, 5), "Step in 2theta (    1.000000 deg.):");
    return drv::Prompt_Reply{rw::IDOK};
  });
  // Starts false so that the true expected below can only come from the dialog.
  bool pradex = false;
  dialog_box_2theta_limits(pradex);
  EXPECT_EQ(step, "    1.000000");
  EXPECT_EQ(first, "   10.000000");
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_TRUE(pradex) << "the engine's format opens chosen";
  EXPECT_FLOAT_EQ(vp.Theta_step, 1.0f);

  struct Case {
    const char *min, *max;
    bool accepted;
    std::string message;
  };
  // The data run from 10 to 110 by 1, so a minimum down to 9 and a maximum up to 111 pass, while 8
  // and 111.5 do not. The messages quote the data's own limit, not the widened one. A minimum of
  // 110.5 is refused although 111 is a good maximum, and an unreadable text is refused without a
  // message.
  const std::vector<Case> cases{
      {"9.0", "110", true, ""},
      {"8.0", "110", false, " !! 2theta_min <    10.000000     !!"},
      {"10", "111", true, ""},
      {"10", "111.5", false, " !! 2theta_max >   110.000000     !!"},
      {"110.5", "111", false, " !! 2theta_min >   110.000000     !!"},
      {"50", "40", false, "!! 2theta_min > 2theta_max !!"},
      {"abc", "110", false, ""},
  };
  for (const Case& c : cases) {
    const std::size_t seen = drv::prompts().size();
    drv::answer(INSTRM, [&](const drv::Prompt_Info& p) {
      drv::type_into(p.dialog, 2, c.min);
      drv::type_into(p.dialog, 4, c.max);
      drv::click_check(p.dialog, 8);
      return drv::Prompt_Reply{rw::IDOK};
    });
    // Set again for each row, since an accepted row leaves it false.
    pradex = true;
    dialog_box_2theta_limits(pradex);
    EXPECT_EQ(vp.click_on_ok, c.accepted) << c.min << " " << c.max;
    EXPECT_EQ(message_after(seen), c.message) << c.min << " " << c.max;
    if (c.accepted) {
      EXPECT_FALSE(pradex) << "the Checkcell format chosen";
    }
  }
  // Cancel: nothing to save.
  drv::answer_button(INSTRM, rw::IDCANCEL);
  dialog_box_2theta_limits(pradex);
  EXPECT_FALSE(vp.click_on_ok);
}

// A single point has no interval to derive a step from, so the step must come out as zero. It is
// set even though the dialog is cancelled.
TEST_F(VantorSaveDialogs, OnePointPatternShowsNoStep) {
  patterns(1, 1, 20.0f);
  std::string step;
  drv::answer(INSTRM, [&](const drv::Prompt_Info& p) {
    step = drv::field_text(p.dialog, 6);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  bool pradex = true;
  dialog_box_2theta_limits(pradex);
  EXPECT_EQ(step, "    0.000000");
  EXPECT_EQ(vp.Theta_step, 0.0f);
}

TEST_F(VantorSaveDialogs, XyRangeKeptAndOnlyTheMinimumChecked) {
  patterns(1, 11, 10.0f);
  // Both limits at zero count as unset, so the maximum opens at 20, the last of 11 points from 10.
  vp.Theta_ini = vp.Theta_fin = 0.0f;
  std::string opened;
  drv::answer(XY, [&](const drv::Prompt_Info& p) {
    opened = drv::field_text(p.dialog, 4);
    drv::type_into(p.dialog, 2, "12");
    drv::type_into(p.dialog, 4, "500");
    // One click on each box reverses the values passed in: header from true to false, sigma from
    // false to true.
    drv::click_check(p.dialog, 5);
    drv::click_check(p.dialog, 6);
    return drv::Prompt_Reply{rw::IDOK};
  });
  bool header = true, sigma = false;
  dialog_box_2theta_limits_xy(header, sigma);
  EXPECT_EQ(opened, "   20.000000") << "unset limits open at the data's range";
  EXPECT_TRUE(vp.click_on_ok) << "the maximum is not compared with the data";
  EXPECT_FALSE(header);
  EXPECT_TRUE(sigma);
  // The next call opens with the range left.
  drv::answer(XY, [&](const drv::Prompt_Info& p) {
    opened = drv::field_text(p.dialog, 2);
    // 9.5 lies below the data's 10, yet the message quotes 12, the minimum left by the first call.
    drv::type_into(p.dialog, 2, "9.5");
    return drv::Prompt_Reply{rw::IDOK};
  });
  const std::size_t seen = drv::prompts().size();
  dialog_box_2theta_limits_xy(header, sigma);
  EXPECT_EQ(opened, "   12.000000");
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_EQ(message_after(seen), " !! 2theta_min <    12.000000     !!") << "the first field's text as it opened";
  // The typed minimum is stored even though the range is refused.
  EXPECT_FLOAT_EQ(vp.Theta_ini, 9.5f);
}

TEST_F(VantorSaveDialogs, NoColumnChosenSavesNothing) {
  patterns(2, 3, 1.0f);
  drv::answer(COLUMNS, [](const drv::Prompt_Info& p) {
    // Each pattern takes three fields, a label, an X box and a Y box: 2 to 4 for the first, 5 to 7
    // for the second. Drawn patterns open ticked, so these four clicks clear every box.
    for (int f : {3, 4, 6, 7}) drv::click_check(p.dialog, f);
    return drv::Prompt_Reply{rw::IDOK};
  });
  const std::size_t seen = drv::prompts().size();
  // The call returns true even with nothing saved; click_on_ok tells the two apart.
  ASSERT_TRUE(save_as_multi_file());
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_EQ(message_after(seen), "! No selected column !");
  EXPECT_EQ(prompts_titled("Select a file name to save the data:"), 0) << "no file is chosen, none written";
  // A pattern not drawn opens unticked; the boxes give the columns.
  vp.trace_pattern(1) = false;
  drv::answer(COLUMNS, [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 2), "  1- p1.dat");
    // Field 4 ticks Y of the undrawn first pattern and field 6 unticks X of the second, whose Y
    // stays ticked. That leaves no X and both Y.
    drv::click_check(p.dialog, 4);
    drv::click_check(p.dialog, 6);
    return drv::Prompt_Reply{rw::IDOK};
  });
  std::vector<bool> x(2), y(2);
  save_colonnes_dialog_box(2, x, y);
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_EQ(x, (std::vector<bool>{false, false}));
  EXPECT_EQ(y, (std::vector<bool>{true, true}));
}

TEST_F(VantorSaveDialogs, TwentyPatternsAColumn) {
  // The lambda returns a value, so its checks must be EXPECT; a fatal ASSERT needs a void
  // function.
  auto width_for = [&](int count) {
    patterns(count, 2, 1.0f);
    int width = 0;
    drv::answer("Select Y columns to save:", [&](const drv::Prompt_Info& p) {
      const std::string png = dir->file("columns.png");
      // The width is measured on the rendered image, and only ratios are compared, so the pixel
      // scale cancels out.
      EXPECT_TRUE(drv::render_dialog_png(p.dialog, png));
      tlvr::gui_kit::Rgba_Image image;
      std::string error;
      EXPECT_TRUE(drv::read_png(png, image, error)) << error;
      width = image.width;
      // Here a pattern has only a label and a Y box, so the label of pattern p is field 2p, such
      // as field 42 for pattern 21.
      EXPECT_EQ(drv::field_text(p.dialog, 2 * count), fio::fmt("(I3)", count) + "- p" + std::to_string(count) + ".dat");
      return drv::Prompt_Reply{rw::IDCANCEL};
    });
    std::vector<bool> y(static_cast<std::size_t>(count));
    save_colonnes_yy_dialog_box(count, y);
    EXPECT_FALSE(vp.click_on_ok);
    return width;
  };
  // 20 patterns just fill one column, 21 open a second and 45 need a third. With 100 per column
  // plus 100 the widths are 200, 300 and 400, hence the ratios 1.5 and 2.
  const int two_columns = width_for(20 + 1), three_columns = width_for(45), one_column = width_for(20);
  EXPECT_NEAR(static_cast<double>(three_columns) / one_column, 2.0, 0.05) << "a box 100 wide per column, and 100";
  EXPECT_NEAR(static_cast<double>(two_columns) / one_column, 1.5, 0.05);
}

}  // namespace
