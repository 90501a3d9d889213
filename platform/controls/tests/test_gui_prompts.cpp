// Message boxes and choosers: the values they are shown with, the button
// that closed them, filter strings, and the change of directory on OK.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include "gui_test_support.h"
#include "tlvr_gui_session_hook.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace fs = std::filesystem;

using GuiPrompts = Kit_Test;

TEST_F(GuiPrompts, MessageBoxIsShownWithItsValuesAndAnsweredByTitle) {
  // The answer is laid down first, under the title of the box. The call that opens the box finds
  // it by that title and returns with button 2 already stored.
  drv::answer_button("Overwrite?", 2);
  gk::WMessageBox(gk::YesNo, gk::QuestionIcon, 1, "The file exist,\rDo you want overwrite it?", "Overwrite?");
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), 2);
  // Exactly one prompt is required before its first entry is read; an empty list would make the
  // access below invalid.
  ASSERT_EQ(drv::prompts().size(), 1u);
  const drv::Prompt_Info& p = drv::prompts()[0];
  EXPECT_EQ(p.kind, drv::PromptMessageBox);
  EXPECT_EQ(p.title, "Overwrite?");
  EXPECT_EQ(p.message, "The file exist,\rDo you want overwrite it?");
  EXPECT_EQ(p.buttons, gk::YesNo);
  EXPECT_EQ(p.icon, gk::QuestionIcon);
  EXPECT_EQ(p.default_button, 1);
}

TEST_F(GuiPrompts, AnswerOutsideTheButtonSetIsTakenToTheNearestButton) {
  // The box has a single button, so the scripted answer 5 is brought down to 1.
  drv::answer_button("OK box", 5);
  gk::WMessageBox(gk::OKOnly, gk::InformationIcon, 1, "m", "OK box");
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), 1);
}

TEST_F(GuiPrompts, DefaultButtonOutsideTheButtonSetIsTheFirst) {
  drv::answer_button("bad default", 1);
  // A wrong default is treated differently from a wrong answer: with two buttons, 7 becomes the
  // first button and not the nearest one, which would be 2.
  gk::WMessageBox(gk::YesNo, gk::StopIcon, 7, "m", "bad default");
  EXPECT_EQ(drv::prompts().back().default_button, 1);
}

TEST_F(GuiPrompts, FilterStringsBecomeToolkitFilters) {
  struct Case {
    const char* filter;
    std::vector<std::string> expected;
  };
  // Descriptions and pattern lists alternate between the bars. Semicolons, with or without a blank
  // after them, become single blanks; the closing bar may be missing; a description without
  // patterns takes every file; an empty string gives no filter at all.
  const Case cases[] = {
      {"PCR files|*.pcr;*.new|", {"PCR files (*.pcr *.new)"}},
      {"Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
       {"Data files (*.dat *.xys *.uxd *.int *.acq *.udf *.csv *.xrdml)"}},
      {"Reflections File|*.hkl;*.cif|All|*.*|", {"Reflections File (*.hkl *.cif)", "All (*.*)"}},
      {"Quorin File|*.qzf", {"Quorin File (*.qzf)"}},
      {"Anything|", {"Anything (*)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(gk::filter_descriptions(c.filter), c.expected) << c.filter;
}

TEST_F(GuiPrompts, FileChooserGivesTheChosenNameAndKeepsTheDirectory) {
  Scratch_Directory dir("tlvr gui chooser");
  // The test creates no such file: a scripted answer hands over a name, and the chooser takes it
  // as it is.
  std::string chosen = (dir.path / "x.pcr").string();
  std::string name = "start";
  drv::answer_file("Select input PCR file", chosen);
  gk::WSelectFile("PCR files|*.pcr;*.new|", gk::LoadDialog, name, "Select input PCR file");
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), gk::CommonOK);
  EXPECT_EQ(name, chosen);
  // The variable is both input and output. Its old value "start" was shown to the prompt before
  // the chosen name replaced it.
  EXPECT_EQ(drv::prompts().back().start_name, "start");
  EXPECT_EQ(drv::prompts().back().filter, "PCR files|*.pcr;*.new|");
  EXPECT_EQ(fs::current_path(), dir.keep);
}

TEST_F(GuiPrompts, FileChooserChangesToTheDirectoryOfTheFileWhenAsked) {
  Scratch_Directory dir("tlvr gui chooser");
  std::string name;
  drv::answer_file("Kelvra GU-Interface", (dir.path / "x.pcr").string());
  // The options are added up as bits. DirChange is the one that makes the chooser move to the
  // folder of the chosen file; the test above leaves it out and stays where it was.
  gk::WSelectFile("Kelvra Input File|*.cif|", gk::LoadDialog + gk::PromptOn + gk::DirChange, name,
                  "Kelvra GU-Interface");
  EXPECT_EQ(fs::current_path(), dir.path);
}

TEST_F(GuiPrompts, CancelledSaveChooserLeavesTheName) {
  std::string name = "unchanged";
  // The chooser is answered with a button instead of a file, and cancelling must not touch the
  // name passed in.
  drv::answer_button("Select data file", gk::CommonCancel);
  gk::WSelectFile("Data files|*.dat|", gk::SaveDialog, name, "Select data file");
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), gk::CommonCancel);
  EXPECT_EQ(name, "unchanged");
  EXPECT_EQ(drv::prompts().back().kind, drv::PromptFileSave);
}

TEST_F(GuiPrompts, DirectoryChooserGivesTheDirectoryAndChangesToItWhenAsked) {
  Scratch_Directory dir("tlvr gui chooser");
  std::string folder;
  drv::answer_file("Select Working Directory", dir.path.string());
  // Here the chosen path is itself the new working directory, while a file chooser uses the folder
  // that holds the file.
  gk::WSelectDir(gk::DirChange + gk::DirCreate, folder, "Select Working Directory");
  EXPECT_EQ(folder, dir.path.string());
  EXPECT_EQ(fs::current_path(), dir.path);
  EXPECT_EQ(drv::prompts().back().kind, drv::PromptDirectory);
}

// A box shown for real belongs to the main window: it stands above it, also
// when the window stays on top of all others, instead of hiding behind it
// while it blocks the window's menus.
TEST_F(GuiPrompts, AShownBoxBelongsToTheMainWindowThatStaysOnTop) {
  gk::WindowOpen(gk::AlwaysOnTop, 10, 10, 400, 60, 0, "Toolbar");
  QWidget* frame = nullptr;
  // A missing property converts to 0, so isValid() is asked first; otherwise a widget without the
  // property would pass for a window numbered 0.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->property("tlvr_window").isValid() && w->property("tlvr_window").toInt() == gk::MainWindow) frame = w;
  ASSERT_NE(frame, nullptr);
  gk::hook::install(nullptr);  // no session answers: the box is shown
  QWidget* owner = nullptr;
  // WMessageBox does not return until the box is closed, so the click has to be arranged
  // beforehand. The timer fires inside the box's own event loop, notes the parent and presses OK;
  // without it the test would wait forever.
  QTimer::singleShot(100, [&owner] {
    // The cast gives null when no message box is active. The owner then stays null and the
    // comparison at the end fails.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      owner = box->parentWidget();
      box->button(QMessageBox::Ok)->click();
    }
  });
  gk::WMessageBox(gk::OKOnly, gk::InformationIcon, 1, "Sorry, this version of Morvet is not implemented yet!",
                  "Information Message");
  drv::start();
  EXPECT_EQ(owner, frame);
}
