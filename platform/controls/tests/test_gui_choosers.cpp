// Colour, font, printer and multi-file choosers answered by scripted
// responders; the clipboard; help pages in the kit's own window or an
// outside viewer, and compiled help files refused with a message.
#include <fstream>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace fs = std::filesystem;

using GuiChoosers = Kit_Test;
using GuiHelp = Kit_Test;

// The colour variable goes both ways: red goes in as the one entry of info.numbers, and the chosen
// colour comes back in the same variable. The cancelled call then starts from that chosen colour,
// so the two halves must stay in this order.
TEST_F(GuiChoosers, ColourChooserStartsAtTheColourAndReturnsTheChosenOne) {
  drv::answer("Colour", [](const drv::Prompt_Info& info) {
    EXPECT_EQ(info.kind, drv::PromptColour);
    EXPECT_EQ(info.numbers, std::vector<int>{gk::IRGB(255, 0, 0)});
    return drv::Prompt_Reply(gk::CommonOK, "", {gk::IRGB(255, 128, 0)});
  });
  int rgb = gk::IRGB(255, 0, 0);
  gk::WSelectColour(rgb);
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), gk::CommonOK);
  // As the viewer splits it: red, green and blue from 0 to 255.
  EXPECT_EQ(rgb % 256, 255);
  // Red sits in the lowest byte, then green, then blue: 255 + 128 * 256 + 0 * 65536 = 33023, and
  // 33023 / 256 = 128.
  EXPECT_EQ(rgb / 256 % 256, 128);
  EXPECT_EQ(rgb / 65536, 0);
  drv::answer_button("Colour", gk::CommonCancel);
  gk::WSelectColour(rgb);
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), gk::CommonCancel);
  EXPECT_EQ(rgb, gk::IRGB(255, 128, 0)) << "a cancel changes nothing";
}

TEST_F(GuiChoosers, FontChooserReturnsFamilySizeAndStyle) {
  drv::answer("Font", [](const drv::Prompt_Info& info) {
    EXPECT_EQ(info.start_name, "Sans Serif");
    // The reply's numbers are read by position as size, bold and italic, so 8, 1, 0 means 8
    // points, bold and upright.
    return drv::Prompt_Reply(gk::CommonOK, "Courier", {8, 1, 0});
  });
  gk::Font_Choice font;
  gk::WSelectFont(font);
  EXPECT_EQ(font.family, "Courier");
  EXPECT_EQ(font.size, 8);
  EXPECT_TRUE(font.bold);
  EXPECT_FALSE(font.italic);
}

// The three dialogs build on each other's stored options: an accepted one changes them and a
// cancelled one must not. The numbers passed in are the copies and the orientation, here the
// defaults of one copy in portrait.
TEST_F(GuiChoosers, PrinterOptionsAreKeptForTheNextHardCopy) {
  drv::answer("Print", [](const drv::Prompt_Info& info) {
    EXPECT_EQ(info.kind, drv::PromptPrinter);
    EXPECT_EQ(info.numbers, (std::vector<int>{1, gk::Portrait}));
    return drv::Prompt_Reply(gk::CommonOK, "Office", {2, gk::Landscape});
  });
  gk::WHardcopyOptions();
  EXPECT_EQ(gk::hardcopy_options().printer, "Office");
  EXPECT_EQ(gk::hardcopy_options().copies, 2);
  EXPECT_EQ(gk::hardcopy_options().orientation, gk::Landscape);
  EXPECT_EQ(gk::hardcopy_options().file, "");
  // This text lands in the file option, while "Office" above landed in the printer option. The
  // printer name survives the switch to a file.
  drv::answer("Print", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, "plot.pdf", {1}); });
  gk::WHardcopyOptions();
  EXPECT_EQ(gk::hardcopy_options().file, "plot.pdf");
  EXPECT_EQ(gk::hardcopy_options().printer, "Office");
  drv::answer_button("Print", gk::CommonCancel);
  gk::WHardcopyOptions();
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), gk::CommonCancel);
  // One copy comes from the second, accepted answer. A cancel keeps the last accepted options and
  // does not fall back to older ones.
  EXPECT_EQ(gk::hardcopy_options().copies, 1);
}

// A program names the file of the next hard copy; the options dialog starts
// from it, and the name the user leaves or types there is the one kept.
TEST_F(GuiChoosers, HardCopyFileNamedBeforeTheOptionsDialog) {
  // The blanks around the name are dropped before it is stored, so the dialog below starts from
  // the bare name.
  gk::WHardcopyOptionsFile(" filename.ps ");
  EXPECT_EQ(gk::hardcopy_options().file, "filename.ps");
  drv::answer("Print", [](const drv::Prompt_Info& info) {
    EXPECT_EQ(info.start_name, "filename.ps");
    // Handing back info.start_name plays a user who leaves the proposed name as it is. The second
    // answer plays one who types another.
    return drv::Prompt_Reply(gk::CommonOK, info.start_name, {1});
  });
  gk::WHardcopyOptions();
  EXPECT_EQ(gk::hardcopy_options().file, "filename.ps");
  gk::WHardcopyOptionsFile("other.ps");
  drv::answer("Print", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, "mine.ps", {1}); });
  gk::WHardcopyOptions();
  EXPECT_EQ(gk::hardcopy_options().file, "mine.ps");
  // A blank name goes back to the printer.
  gk::WHardcopyOptionsFile("");
  EXPECT_EQ(gk::hardcopy_options().file, "");
}

TEST_F(GuiChoosers, MultiFileChooserGivesTheDirectoryAndTheNames) {
  drv::answer_files("Select PRF files", "/data/run 7", {"a.prf", "b c.prf"});
  std::string answer;
  gk::WSelectFile("PRF files|*.prf|", gk::LoadDialog | gk::MultiFile, answer, "Select PRF files");
  ASSERT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), gk::CommonOK);
  // The flags also carry LoadDialog, so only the multi-file bit is masked out and compared.
  EXPECT_EQ(drv::prompts().back().flags & gk::MultiFile, gk::MultiFile);
  // As the programs read it: the directory, then each name after a NUL.
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Each pass takes the text up to the next NUL and moves start just past it: the NULs are at 11
  // and 17, so start goes 0, 12, 18. Blanks cannot separate the parts, as the directory and a name
  // both contain one.
  for (std::size_t nul; (nul = answer.find('\0', start)) != std::string::npos; start = nul + 1)
    parts.push_back(answer.substr(start, nul - start));
  // No NUL follows the last name, so the loop ends without it and the rest of the text is added
  // here.
  parts.push_back(answer.substr(start));
  EXPECT_EQ(parts, (std::vector<std::string>{"/data/run 7", "a.prf", "b c.prf"}));
}

TEST_F(GuiChoosers, ClipboardTakesTextBackByteForByte) {
  // Leading blanks, double blanks and CR LF line ends are here on purpose: trimming or a change of
  // line ends on the way would make the comparison fail.
  const std::string text = "  h  k  l   F2\r\n  1  0  0  12.5\r\n";
  gk::WClipboardPutText(text);
  std::string back;
  gk::WClipboardGetText(back);
  EXPECT_EQ(back, text);
}

TEST_F(GuiHelp, HtmlPageShowsInTheKitsHelpWindow) {
  Scratch_Directory dir("tlvr gui help");
  fs::path page = dir.path / "dialog_main.htm";
  // The unnamed stream closes at the end of this statement, so the page is complete on disk before
  // the help call reads it.
  std::ofstream(page) << "<html><body><h1>Main window</h1><p>Seven buttons open the dialogs.</p></body></html>\n";
  drv::show_help_pages(true);
  // The name is padded with trailing blanks, which must be dropped for the file to be found.
  gk::WHelpFile(page.string() + "   ");
  ASSERT_EQ(drv::help_pages().size(), 1u);
  EXPECT_NE(drv::help_window_text().find("Seven buttons open the dialogs."), std::string::npos);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);

  // A missing page brings up a prompt titled "Help", so its answer has to be registered before the
  // call.
  drv::answer("Help", [](const drv::Prompt_Info& info) {
    EXPECT_NE(info.message.find("does not exist"), std::string::npos) << info.message;
    return drv::Prompt_Reply(1);
  });
  gk::WHelpFile((dir.path / "missing.htm").string());
  EXPECT_EQ(gk::InfoError(1), gk::ErrFileAccess);
}

TEST_F(GuiHelp, OutsideViewerIsStartedWithThePageAsItsArgument) {
  drv::show_help_pages(true);
  gk::WHelpBrowser("/usr/bin/html viewer");
  // The page name holds blanks and a semicolon and the viewer's path holds a blank, yet each must
  // arrive as one argument. Splitting at blanks, or joining both into a command line for a shell,
  // would give a different argv.
  gk::WHelpFile("/opt/pradex/morvet_htman/index.htm; rm -rf x");
  gk::WHelpBrowser("");
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv,
            (std::vector<std::string>{"/usr/bin/html viewer", "/opt/pradex/morvet_htman/index.htm; rm -rf x"}));
}

TEST_F(GuiHelp, CompiledHelpFilesGiveAMessageAndOpenNothing) {
  // One extension is in lower case and one in upper case, so the check must not depend on case.
  // Each file brings its own prompt, hence an answer registered in every pass and two prompts
  // counted at the end.
  for (const char* name : {"/opt/pradex/Help/sorvan.chm", "/opt/pradex/Help/OLD.HLP"}) {
    drv::answer("Help", [](const drv::Prompt_Info& info) {
      EXPECT_EQ(info.kind, drv::PromptMessageBox);
      EXPECT_NE(info.message.find("cannot be shown on this system"), std::string::npos) << info.message;
      return drv::Prompt_Reply(1);
    });
    gk::WHelpFile(name);
  }
  EXPECT_EQ(drv::prompts().size(), 2u);
  EXPECT_TRUE(drv::help_pages().empty());
}
