// Timers and nested loops: repeating timers of their own numbers, stopped
// and restarted; a semi-modeless dialog that polls the queue itself and a
// waiting start, both while a timer ticks, with no message lost or given
// twice; and a waiting start that lets no user input through until its end.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <thread>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiLoops = Kit_Test;

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The next timer message within two seconds; its timer number, 0 when none came.
int next_tick() {
  for (int i = 0; i < 400; ++i) {
    gk::Win_Message m;
    if (Kit_Test::next_message(m) == gk::TimerExpired) return m.value1;
    sleep_ms(5);
  }
  return 0;
}

// Timer messages waiting now (the queue is emptied).
int ticks_waiting() {
  int n = 0, kind = 0;
  do {
    gk::Win_Message m;
    kind = Kit_Test::next_message(m);
    if (kind == gk::TimerExpired) ++n;
  } while (kind != 0);
  return n;
}

}  // namespace

TEST_F(GuiLoops, TimersTickWithTheirNumberUntilStoppedAndRestart) {
  gk::WindowOpen(0, -1, -1, 200, 100, 0, "Timers");
  drain_messages();
  EXPECT_FALSE(drv::timer_running(1));
  gk::WMessageTimer(20, 1);
  EXPECT_TRUE(drv::timer_running(1));
  EXPECT_EQ(next_tick(), 1);
  gk::WMessageTimer(0, 1);
  EXPECT_FALSE(drv::timer_running(1));
  ticks_waiting();
  long sent = drv::timer_ticks(1);
  sleep_ms(80);
  EXPECT_EQ(ticks_waiting(), 0) << "a stopped timer sends nothing";
  EXPECT_EQ(drv::timer_ticks(1), sent);
  gk::WMessageTimer(10, 2);
  EXPECT_EQ(next_tick(), 2);
  gk::WMessageTimer(0, 2);
  gk::WMessageTimer(15, 1);
  EXPECT_EQ(next_tick(), 1) << "restarted";
  gk::WMessageTimer(0, 1);
  gk::WMessageTimer(10, 0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
  drain_messages();
}

TEST_F(GuiLoops, SemiModelessLoopAndWaitingStartLoseNoTickAndNoCommand) {
  gk::WindowOpen(0, -1, -1, 200, 100, 0, "Ticks");
  gk::WDialogLoad(102);
  gk::WDialogShow(-1, -1, gk::IdOk, gk::SemiModeless);
  drain_messages();
  drv::run_processes(true);
  gk::WMessageTimer(15, 1);
  drv::user_step([] { drv::push_button(102, 9); });
  drv::user_step([] { sleep_ms(60); });
  drv::user_step([] { drv::push_button(102, 9); });
  drv::user_step([] { drv::push_button(102, gk::IdOk); });

  // The dialog's own loop, as a program writes it.
  long ticks = 0, helps = 0, oks = 0, ticks_in_wait = 0;
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::TimerExpired) ++ticks;
    if (kind == gk::PushButton && m.value1 == 9 && ++helps == 2) {
      long before = drv::timer_ticks(1);
      gk::IOsCommand({"/bin/sleep", "0.35"}, gk::ProcBlocked | gk::ProcHide);
      ticks_in_wait = drv::timer_ticks(1) - before;
    }
    if (kind == gk::PushButton && m.value1 == gk::IdOk) ++oks;
    if (kind == gk::CloseRequest || oks == 1) break;
  }
  gk::WMessageTimer(0, 1);
  ticks += ticks_waiting();
  EXPECT_EQ(helps, 2);
  EXPECT_EQ(oks, 1);
  EXPECT_GE(ticks_in_wait, 2) << "the timer kept ticking while the start waited";
  EXPECT_EQ(ticks, drv::timer_ticks(1)) << "every tick sent arrived once";
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].flags, gk::ProcBlocked | gk::ProcHide);
}

TEST_F(GuiLoops, WaitingStartHoldsUserInputUntilItsEnd) {
  gk::WindowOpen(0, -1, -1, 200, 100, 0, "Waiting");
  drain_messages();
  drv::run_processes(true);
  QWidget* frame = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->property("tlvr_window").isValid() && w->property("tlvr_window").toInt() == gk::MainWindow) frame = w;
  ASSERT_NE(frame, nullptr);
  // A key typed while the program waits, and a look at the queue later on.
  QTimer::singleShot(50, [frame] {
    QCoreApplication::postEvent(frame, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  });
  int queued_in_wait = -1;
  QTimer::singleShot(200, [&queued_in_wait] { queued_in_wait = drv::queued_messages(); });
  gk::IOsCommand({"/bin/sleep", "0.4"}, gk::ProcBlocked);
  EXPECT_EQ(queued_in_wait, 0) << "no input is queued during the wait";
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::KeyDown);
  EXPECT_EQ(m.value1, 'a');
  EXPECT_EQ(next_message(m), 0) << "once";
}
