// The frame dialogs: the frame width and its range, the frame features and
// graduations set by scroll bars whose value texts follow them, the grid and
// write-graduation boxes kept from the previous call, and the tic rows'
// criteria read one after the other; the log lines of each.
#include <memory>

#include "frame_dialogs.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// Drives the frame dialogs as a user would and checks what they leave behind in vp, in the plot
// and in the log. A test first registers an answer that moves bars, clicks boxes or types into the
// dialog, then opens the dialog by its menu command or by a direct call. The answer has to come
// before the opening. Likewise forget_redraw() comes just before it, so that redrawn() tells of
// that opening alone. The numbers given to the driver are those of the controls within the dialog.
class VantorFrameDialogs : public Started_Test {
 protected:
  // The log option is switched on in the settings text because the tests compare log lines. The
  // log reader is made last, once the program is started and the pattern plotted.
  void SetUp() override {
    Started_Test::SetUp();
    start_in("frame", "[OPTIONS]\nwrite_log_file = Y\n");
    open_main_window();
    plot_rising_pattern();
    log = std::make_unique<Log_Lines>();
  }
  // Held by pointer because it can be made only after SetUp has started the program.
  std::unique_ptr<Log_Lines> log;
  // Gives the lines written since the reader's last starting point. A test calls log->since() to
  // move that point and look at the next dialog alone.
  std::vector<std::string> logged() { return log->written(); }
};

TEST_F(VantorFrameDialogs, FrameWidthInItsRangeOnly) {
  drv::answer("", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "Frame width [0.2-0.8]:");
    drv::type_into(p.dialog, 2, "0.6");
    return drv::Prompt_Reply{rw::IDOK};
  });
  forget_redraw();
  run_command(212);
  EXPECT_TRUE(redrawn());
  // A width of 0.6 is centred on the page: the left edge is at 0.2 and the right at 0.2 + 0.6 =
  // 0.8.
  EXPECT_FLOAT_EQ(vp.cadre.gauche, 0.2f);
  EXPECT_FLOAT_EQ(vp.cadre.droite, 0.8f);
  EXPECT_FLOAT_EQ(vp.legend_Y.position_X, 0.12f);
  EXPECT_FLOAT_EQ(vp.cadre.largeur_tmp, 0.6f);
  const auto lines = logged();
  // The line is looked for anywhere in the log, so other lines written by the command do not
  // matter.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "     . frame width =  0.600"), lines.end());
  // 0.9 and an emptied field change no frame variable and redraw nothing.
  for (const char* typed : {"0.9", ""}) {
    // 0.9 lies above the upper limit of 0.8. The dialog is closed with OK, yet click_on_ok must
    // end false: it tells that the entry was accepted, not which button was pressed. The width and
    // the edge stay those of the 0.6 accepted before.
    drv::answer("", [typed](const drv::Prompt_Info& p) {
      drv::type_into(p.dialog, 2, typed);
      return drv::Prompt_Reply{rw::IDOK};
    });
    forget_redraw();
    run_command(212);
    EXPECT_FALSE(vp.click_on_ok) << typed;
    EXPECT_FALSE(redrawn()) << typed;
    EXPECT_FLOAT_EQ(vp.cadre.largeur_tmp, 0.6f) << typed;
    EXPECT_FLOAT_EQ(vp.cadre.gauche, 0.2f) << typed;
  }
  // A text that does not read: no log line.
  log->since();
  drv::answer("", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 2, "wide");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_frame_width();
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_TRUE(logged().empty());
}

TEST_F(VantorFrameDialogs, FrameFeaturesFromScrollBars) {
  vp.frame_line_thickness = 3;
  // The box for the upper line therefore opens ticked, and the single click below unticks it.
  vp.X_line_up = true;
  // No bar for this length is moved, so it must come out of OK unchanged.
  const int before = vp.major_Y_tics.length;
  std::string moved_text;
  drv::answer("Select frame features:", [&](const drv::Prompt_Info& p) {
    drv::move_trackbar(p.dialog, 2, 7);  // the frame line thickness
    // Read inside the answer, before the reply is returned, so it shows the text that follows the
    // bar and not a value stored by OK.
    moved_text = drv::field_text(p.dialog, 3);
    drv::move_trackbar(p.dialog, 5, 0);  // the major X tics thickness
    drv::click_check(p.dialog, 29);      // "Draw up X line"
    return drv::Prompt_Reply{rw::IDOK};
  });
  forget_redraw();
  run_command(316);
  // The text is padded to a fixed width, so the blanks on both sides are removed before comparing.
  EXPECT_EQ(trimmed(adjustl(moved_text)), "7") << "the value text follows the bar before OK";
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_TRUE(redrawn());
  EXPECT_EQ(vp.frame_line_thickness, 7);
  EXPECT_EQ(vp.major_X_tics.thickness, 0);
  EXPECT_EQ(vp.major_Y_tics.length, before);
  EXPECT_FALSE(vp.X_line_up);
  EXPECT_TRUE(vp.X_line_down);
  // Cancel changes nothing, and the features are logged all the same.
  log->since();
  // The bar goes to 1 and box 28 is clicked, but Cancel must leave the thickness at the 7 accepted
  // above and the lower line drawn.
  drv::answer("Select frame features:", [](const drv::Prompt_Info& p) {
    drv::move_trackbar(p.dialog, 2, 1);
    drv::click_check(p.dialog, 28);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  dialog_box_frame_features();
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_EQ(vp.frame_line_thickness, 7);
  EXPECT_TRUE(vp.X_line_down);
  const auto lines = logged();
  // One title line and thirteen features. This is an assertion because the lines are indexed
  // below, and a shorter log would be read past its end. The values logged are those kept from the
  // earlier OK, 7 and 0.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "> New frame features:");
  EXPECT_EQ(lines[1], "     Frame line thickness   :    7");
  EXPECT_EQ(lines[2], "     Major X tics thickness :    0");
  EXPECT_EQ(lines[10], "     Draw down  X line    : yes");
  EXPECT_EQ(lines[11], "     Draw up    X line    : no");
}

TEST_F(VantorFrameDialogs, GraduationsAllowNoMinorInterval) {
  // Four different counts, so that a mix-up of X with Y or of major with minor would show in the
  // log line.
  vp.grad_X.nb = 4;
  vp.grad_auto_X = false;
  vp.grad_Y.nb = 6;
  vp.grad_auto_Y = false;
  vp.X_tics_number = 5;
  vp.Y_tics_number = 2;
  drv::answer("Select numbers of X and Y graduations:", [](const drv::Prompt_Info& p) {
    drv::move_trackbar(p.dialog, 2, 0);
    drv::move_trackbar(p.dialog, 8, 0);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  dialog_box_graduations();
  EXPECT_EQ(logged(), (std::vector<std::string>{"> Number of major X and Y intervals:   4  6",
                                                    "> Number of minor X and Y intervals:   5  2"}))
      << "Cancel: the counts as they were";
  // Bar 2 holds the major X count, bar 8 the minor X count and bar 11 the minor Y count. The major
  // Y bar is left alone, so its 6 and its manual setting must survive. For minor intervals 0 is a
  // count like any other, while for major ones it switches to automatic.
  drv::answer("Select numbers of X and Y graduations:", [](const drv::Prompt_Info& p) {
    drv::move_trackbar(p.dialog, 2, 0);
    drv::move_trackbar(p.dialog, 8, 0);
    drv::move_trackbar(p.dialog, 11, 10);
    return drv::Prompt_Reply{rw::IDOK};
  });
  forget_redraw();
  dialog_box_graduations();
  EXPECT_TRUE(redrawn());
  EXPECT_TRUE(vp.grad_auto_X) << "0 major intervals: automatic (the redraw then counts them)";
  EXPECT_EQ(vp.X_tics_number, 0);
  EXPECT_EQ(vp.Y_tics_number, 10);
  EXPECT_EQ(vp.grad_Y.nb, 6);
  EXPECT_FALSE(vp.grad_auto_Y);
}

TEST_F(VantorFrameDialogs, GridAndWrittenGraduationsKeepTheBoxesLeft) {
  // The X box opens ticked, so the first click turns the grid off.
  vp.grille_X = true;
  drv::answer("- Plot Grid -", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 1);
    return drv::Prompt_Reply{rw::IDOK};
  });
  forget_redraw();
  dialog_box_grille();
  EXPECT_FALSE(vp.grille_X);
  EXPECT_TRUE(redrawn());
  // Cancel leaves the boxes as the user left them.
  drv::answer("- Plot Grid -", [](const drv::Prompt_Info& p) {
    // Ticks the Y box and cancels. The same click at the next opening then unticks it, and OK
    // gives no Y grid. Had Cancel restored the box, that second click would have ticked it and
    // turned the grid on.
    drv::click_check(p.dialog, 2);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  dialog_box_grille();
  drv::answer("- Plot Grid -", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 2);
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_grille();
  EXPECT_FALSE(vp.grille_Y) << "the box ticked before the Cancel, unticked";
  // A plot file read meanwhile turns the X grid on: the box shows it, and
  // OK keeps it.
  vp.grille_X = true;
  // Nothing is clicked here, so the result shows what the boxes held on opening: X follows the
  // value set from outside, and Y is as last accepted.
  drv::answer_button("- Plot Grid -", rw::IDOK);
  dialog_box_grille();
  EXPECT_TRUE(vp.grille_X) << "the grid as it is now";
  EXPECT_FALSE(vp.grille_Y);

  drv::answer("- Write graduations -", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 2);
    return drv::Prompt_Reply{rw::IDOK};
  });
  run_command(805);
  EXPECT_TRUE(vp.grad_X.write);
  EXPECT_FALSE(vp.grad_Y.write);
  // Sets the flag behind the dialog's back. The Y box was left unticked at the previous call, so
  // OK without a click writes false over it.
  vp.grad_Y.write = true;
  drv::answer_button("- Write graduations -", rw::IDOK);
  dialog_box_write_grad();
  EXPECT_FALSE(vp.grad_Y.write) << "the box as left at the previous call";
}

TEST_F(VantorFrameDialogs, TicPositionsReadInTurn) {
  vp.tics_space = {20.0f, 1.0f};
  vp.prf_diff_shift = 0.1875f;
  // The fields are read in order and reading stops at the first that is not a number. 12.5 is
  // already stored when "far" fails, the 3 after it is not taken, and the plot is not redrawn.
  drv::answer("Enter tics and diff. position criteria:", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 2, "12.5");
    drv::type_into(p.dialog, 4, "far");
    drv::type_into(p.dialog, 6, "3");
    return drv::Prompt_Reply{rw::IDOK};
  });
  // One more prompt than before is the dialog itself, so the unreadable text brings up no message
  // box.
  const std::size_t seen = drv::prompts().size();
  forget_redraw();
  run_command(705);
  EXPECT_FLOAT_EQ(vp.tics_space[0], 12.5f);
  EXPECT_FLOAT_EQ(vp.tics_space[1], 1.0f);
  EXPECT_FLOAT_EQ(vp.prf_diff_shift, 0.1875f);
  EXPECT_FALSE(redrawn());
  EXPECT_EQ(drv::prompts().size(), seen + 1) << "no message";
  log->since();
  // Field 2 is not touched and still gives the 12.5 stored by the call that failed, as the log
  // shows.
  drv::answer("Enter tics and diff. position criteria:", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 4, "2");
    drv::type_into(p.dialog, 6, "");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_tics_positions();
  EXPECT_TRUE(redrawn());
  EXPECT_FLOAT_EQ(vp.prf_diff_shift, 0.0f) << "an emptied field reads 0.0";
  // Each label is padded to 26 characters and each number to 10, so the values line up in the log.
  const std::string blanks(18, ' ');
  EXPECT_EQ(logged(), (std::vector<std::string>{blanks + "Tics shift (for phase #1):   12.5000",
                                                    blanks + "Tics interval:" + std::string(12, ' ') + "    2.0000",
                                                    blanks + "Diff. shift coef.:" + std::string(8, ' ') +
                                                        "    0.0000"}));
}

}  // namespace
