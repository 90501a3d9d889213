// Opening profile files, saving buffer files and reopening recent files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "prf_fixtures.h"
#include "plot_state.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "profile_list.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using vantor2006_test::box_messages;
using vantor2006_test::Vantor2006_Test;
using vantor2006_test::write_lines;
namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

// Dialogs are scripted here: a test queues the answer through drv before calling the command that
// raises the dialog, then reads box_messages and drv::prompts. Profile slots count from 1, and
// nperfiles is the number in use.
class FileCommands : public Vantor2006_Test {
 protected:
  // A profile file of the column layout with `npts` points from x0.
  std::string profile_file(const std::string& name, float x0 = 20.0f) {
    // Always three points, at x0, x0 + 0.1 and x0 + 0.2. The title repeats the file name and x0
    // differs between files, so a test can tell which file a slot holds.
    prf_fixtures::Column_File f;
    f.title = name;
    f.points = {{x0, 10, 11, -1, 2}, {x0 + 0.1f, 30, 29, 1, 2}, {x0 + 0.2f, 20, 21, -1, 2}};
    write_lines(work / name, f.lines());
    return (work / name).string();
  }
  // What the main window does after a file command.
  void open_as_the_window_does(const std::string& name) {
    Open_Prf_File(name);
    // Runs whether or not the open succeeded, so a refused open is followed by a redraw too.
    Plot_ReMake();
  }
};

TEST_F(FileCommands, OpenAProfileFile) {
  const std::string name = profile_file("first.prf");
  open_as_the_window_does(name);
  EXPECT_TRUE(box_messages("Error Message").empty());
  // Fatal on failure, since the lines below read slot 1.
  ASSERT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).file_name, "first.prf");
  EXPECT_EQ(Profile_Pattern(1).title, "first.prf");
  EXPECT_TRUE(Plot_State.PrfLoaded);
  EXPECT_EQ(Plot_State.ProfilePRFactive, 1);
  EXPECT_EQ(Plot_State.PresentXspace, "2theta");
  EXPECT_EQ(Plot_State.XLegend, "2theta (deg)");
  EXPECT_EQ(drv::menu_state(40042, gk::ItemChecked), 1);
  EXPECT_EQ(recent_file(1), name);
  EXPECT_EQ(drv::menu_text(40038), "1. " + name);
  EXPECT_EQ(drv::menu_state(40038, gk::ItemEnabled), 1);
}

TEST_F(FileCommands, ASecondProfileFileReplacesTheShownOneOnlyOnYes) {
  const std::string first = profile_file("first.prf");
  const std::string second = profile_file("second.prf", 30.0f);
  open_as_the_window_does(first);

  // Must be queued before the open, which raises the question because first.prf is already shown.
  drv::answer_button("Warning", 2);  // No
  open_as_the_window_does(second);
  EXPECT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).file_name, "first.prf");
  EXPECT_FLOAT_EQ(Profile_Pattern(1).x[0], 20.0f);
  // The recent list moves on even though the answer was No: second.prf takes place 1 and first.prf
  // drops to 2.
  EXPECT_EQ(recent_file(1), second);
  EXPECT_EQ(recent_file(2), first);
  const auto& asked = drv::prompts().back();
  EXPECT_EQ(asked.title, "Warning");
  EXPECT_EQ(asked.message, "The main window contain a PRF profile:\n\nfirst.prf\n\nDo you want overwrite this profile?");
  EXPECT_EQ(asked.buttons, gk::YesNo);
  EXPECT_EQ(asked.default_button, 2);
  EXPECT_TRUE(Profile_Pattern(2).x.empty());  // the dropped slot holds nothing

  drv::answer_button("Warning", 1);  // Yes
  open_as_the_window_does(second);
  // Yes reuses the slot instead of adding one: the count stays 1 while x[0] of slot 1 goes from 20
  // to 30.
  EXPECT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).file_name, "second.prf");
  EXPECT_FLOAT_EQ(Profile_Pattern(1).x[0], 30.0f);
  EXPECT_EQ(Plot_State.ProfilePRFactive, 1);
}

TEST_F(FileCommands, TheChooserOfProfileFiles) {
  const std::string name = profile_file("one.prf");
  // two.prf is never written. The refusal below is the only error, so it comes from the number of
  // names picked and not from a failed read.
  drv::answer_files("Select PRF files to open", work.string(), {"one.prf", "two.prf"});
  Choose_Prf_File();
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Trying to select more than one file!"}));
  EXPECT_EQ(nperfiles, 0);

  drv::answer_button("Select PRF files to open", gk::CommonCancel);
  Choose_Prf_File();
  EXPECT_EQ(nperfiles, 0);

  // A name ended by two NUL characters is one file.
  drv::answer_file("Select PRF files to open", name + std::string(2, '\0'));
  Choose_Prf_File();
  EXPECT_EQ(nperfiles, 1);
  const auto& chooser = drv::prompts().back();
  EXPECT_EQ(chooser.filter, "Input PRF File (*.prf)|*.prf|");
}

TEST_F(FileCommands, AFailedReadGivesTheSlotBack) {
  // The file ends after its third line, so the reader fails at the column headings, after a valid
  // start.
  write_lines(work / "bad.prf", {"title", "  1      3     1.54060     1.54440     0.00000     0.00000     0.00000    0",
                                 "1 0 0"});
  Open_Prf_File((work / "bad.prf").string());
  EXPECT_EQ(nperfiles, 0);
  ASSERT_EQ(box_messages("Error Message").size(), 1u);
  // rfind with position 0 matches at the start only, so this compares the beginning of the message
  // and leaves the rest free.
  EXPECT_EQ(box_messages("Error Message")[0].rfind("Error reading headings of columns", 0), 0u);
  EXPECT_FALSE(Plot_State.PrfLoaded);
  // A dash marks an empty entry: a file that fails to read is not listed, unlike one declined at
  // the overwrite question.
  EXPECT_EQ(recent_file(1), "-");
  Open_Prf_File((work / "missing.prf").string());
  // Messages accumulate over the test, so the second failure is at index 1.
  EXPECT_EQ(box_messages("Error Message")[1].rfind("ERROR 00: File not found", 0), 0u);
  EXPECT_EQ(nperfiles, 0);
}

TEST_F(FileCommands, TheTwoThousandFirstProfileIsRefused) {
  // Setting the count stands in for loading that many files. The file opened next is well formed,
  // so only the limit can refuse it.
  nperfiles = MAX_PROFILES;
  Open_Prf_File(profile_file("more.prf"));
  EXPECT_EQ(nperfiles, MAX_PROFILES);
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"The maximum number of profiles has been attained!"}));
}

TEST_F(FileCommands, SaveBufferFile) {
  const fs::path buffer = work / "list.buf";
  // Only a profile file loaded: the buffer file is created empty.
  open_as_the_window_does(profile_file("only.prf"));
  drv::answer_file("Save Buffer Data File", buffer.string());
  Save_Buffer_File();
  ASSERT_TRUE(fs::exists(buffer));
  EXPECT_EQ(tool_tests::file_text(buffer), "");
  EXPECT_EQ(drv::prompts().back().filter, "Buffer Data File (*.buf)|*.buf|");

  // Data profiles in slot order, a blank directory as the separator and the name.
  for (const auto& [dir, file] : std::vector<std::pair<std::string, std::string>>{{"/data/a", "s1.dat"}, {"", "s2.xy"}}) {
    // The slots are filled by hand without points, as the buffer file needs only kind, directory
    // and name. The count goes from 1 to 3.
    ++nperfiles;
    Profile_Record(nperfiles).kind = "DATA";
    Profile_Record(nperfiles).file_dir = dir;
    Profile_Record(nperfiles).file_name = file;
  }
  // The first save left an empty file at this path, so this save has to ask before overwriting.
  drv::answer_file("Save Buffer Data File", buffer.string());
  drv::answer_button("Over Write BUF file?", 2);  // No: the file stays
  Save_Buffer_File();
  // Two data profiles are loaded by now, so a write would have changed the text; empty means the
  // file was left alone.
  EXPECT_EQ(tool_tests::file_text(buffer), "");
  const auto& asked = drv::prompts().back();
  EXPECT_EQ(asked.message, "The file exist,\nDo you want overwrite it?");
  EXPECT_EQ(asked.default_button, 2);

  drv::answer_file("Save Buffer Data File", buffer.string());
  drv::answer_button("Over Write BUF file?", 1);
  Save_Buffer_File();
  // Slot 1 is the profile file and is skipped. Slot 2 gives "/data/a" + "/" + "s1.dat"; slot 3,
  // with its blank directory, gives "" + "/" + "s2.xy".
  EXPECT_EQ(tool_tests::file_text(buffer), "/data/a/s1.dat\n/s2.xy\n");

  drv::answer_button("Save Buffer Data File", gk::CommonCancel);
  Save_Buffer_File();
  // Covers the whole test so far: neither the cancel nor the earlier saves reported an error.
  EXPECT_TRUE(box_messages("Error Message").empty());

  drv::answer_file("Save Buffer Data File", (work / "no_folder" / "x.buf").string());
  Save_Buffer_File();
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Unable to write buffer file!"}));
  // A failed save must not create the missing folder.
  EXPECT_FALSE(fs::exists(work / "no_folder"));
}

TEST_F(FileCommands, RecentFilesByTheirExtension) {
  const std::string upper = profile_file("run.PRF");
  profile_file("run.Prf");
  Open_Recent_File(upper);
  EXPECT_EQ(nperfiles, 1);
  Open_Recent_File((work / "run.Prf").string());
  // The extension match is not fully case-blind: run.PRF opened, but run.Prf is refused and the
  // count stays 1.
  EXPECT_EQ(nperfiles, 1);
  // A buffer file and two pattern files, none of them there: the buffer's
  // question (Cancel), the reader's error naming the file, the format
  // dialog of an extension that does not tell (Cancel).
  drv::answer_button("File doesn't exist", 2);
  Open_Recent_File("/d/list.buf");
  Open_Recent_File("/d/scan.XYS");
  drv::answer_button("Format of the data file", gk::IdCancel);
  Open_Recent_File("/d/scan.gss");
  Open_Recent_File("/d/scan.Dat");
  Open_Recent_File("   ");
  Open_Recent_File("/d/noextension");
  EXPECT_EQ(box_messages("File doesn't exist"), (std::vector<std::string>{"File doesn't exist..."}));
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_EQ(nperfiles, 1);
  // In call order: run.Prf, scan.XYS, scan.Dat, the blank name, the name without extension.
  // list.buf reports in its own box, and the cancelled format dialog of scan.gss adds nothing.
  EXPECT_EQ(box_messages("Error Message"),
            (std::vector<std::string>{"Unknown file extension",
                                      "ERROR in file: scan.XYS\n The file /d/scan.XYS doesn't exist",
                                      "Unknown file extension", "Bad name: len_trim=0",
                                      "Bad name: without extension"}));
}

TEST_F(FileCommands, AShownProfileFileWithoutItsSlotIsAFault) {
  // The threadsafe style runs the death test in a freshly started copy of the test program, which
  // repeats this test up to EXPECT_EXIT.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string name = profile_file("first.prf");
  Plot_State.PrfLoaded = true;
  // Contradicts the line above on purpose: a profile file is marked as loaded, yet no slot is
  // active.
  Plot_State.ProfilePRFactive = 0;
  // The call ends the process, so it runs in a child; the exit code must be 1 and the error output
  // must match the fault text.
  EXPECT_EXIT(Open_Prf_File(name), ::testing::ExitedWithCode(1), "Fault /qvx_io_files/Open_Prf_File/37");
}

}  // namespace
