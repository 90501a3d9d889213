// Text-editor windows: empty or on a file, the read-only option bit, text put
// at a position, the text length the kit reports.
#include <filesystem>
#include <fstream>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiEditor = Kit_Test;

namespace {

// A file of two lines ended by carriage return and line feed.
std::string two_line_file(const Scratch_Directory& dir) {
  // The name holds blanks on purpose of the path handling: the whole string is one path, not
  // several words.
  std::filesystem::path file = dir.path / "tlvr gui editor.txt";
  // Binary mode keeps the stream from translating the line ends, so the file holds the same 16
  // bytes everywhere: twice six characters and two for the line end.
  std::ofstream out(file, std::ios::binary);
  out << "line 1\r\nline 2\r\n";
  return file.string();
}

}  // namespace

TEST_F(GuiEditor, LinesAppendedAtLengthPlusOneReadBackInOrder) {
  gk::WindowOpen(0, -1, -1, 300, 200, 0, "main");
  int child = 0;
  gk::WindowOpenChild(child, 0, -1, -1, -1, 300, "Info Window");
  gk::WEditFile("", 8388652, 4);
  // Each text goes just behind the last character, at length plus one. The lengths before the puts
  // are 0, 12 and 14, so the positions are 1, 13 and 15; the last text of 12 characters brings the
  // length to 26.
  for (const char* line : {"first line", "", "third line"}) {
    int position = gk::WInfoEditor(child, gk::EditTextLength) + 1;
    gk::WEditPutTextPart(std::string(line) + "\r\n", position);
  }
  EXPECT_EQ(drv::editor_text(child), "first line\r\n\r\nthird line\r\n");
  EXPECT_EQ(gk::WInfoEditor(child, gk::EditTextLength), 26);
  std::string text;
  gk::WEditGetText(text);
  EXPECT_EQ(text, drv::editor_text(child));
}

TEST_F(GuiEditor, TextPutInsideOrOutsideTheTextLandsAtTheNearestPlace) {
  gk::WindowOpen(0, -1, -1, 300, 200, 0, "main");
  gk::WEditFile("", 0);
  struct Case {
    const char* text;
    int position;
    const char* result;
  };
  // The cases share one editor and each builds on the text the one before left, so their order
  // matters. Position 0 acts as 1, position 99 as the end, and position 3 of "<abc>" lies before
  // the "b".
  const Case cases[] = {
      {"ac", 1, "ac"},       {"b", 2, "abc"},     {"<", 0, "<abc"},
      {">", 99, "<abc>"},    {"\r\n", 3, "<a\r\nbc>"},
  };
  for (const auto& c : cases) {
    gk::WEditPutTextPart(c.text, c.position);
    EXPECT_EQ(drv::editor_text(gk::MainWindow), c.result) << c.text;
  }
}

TEST_F(GuiEditor, EditorOnAFileShowsItReadOnlyByTheOptionBit) {
  Scratch_Directory dir("tlvr gui editor");
  std::string file = two_line_file(dir);
  gk::WindowOpen(0, -1, -1, 300, 200, 0, "main");
  gk::WEditFile(file, gk::EditReadOnly);
  EXPECT_TRUE(drv::editor_read_only(gk::MainWindow));
  EXPECT_EQ(drv::editor_text(gk::MainWindow), "line 1\r\nline 2\r\n");
  EXPECT_EQ(gk::WInfoEditor(gk::MainWindow, gk::EditTextLength), 16);
}

TEST_F(GuiEditor, EditorReopenedOnAMissingFileIsEmptyEditableAndSetsTheError) {
  Scratch_Directory dir("tlvr gui editor");
  std::string file = two_line_file(dir);
  gk::WindowOpen(0, -1, -1, 300, 200, 0, "main");
  gk::WEditFile(file, gk::EditReadOnly);
  // A second editor in the same window takes the place of the first, so neither the read-only
  // state nor the old text may survive.
  gk::WEditFile(file + ".missing", 0);
  EXPECT_FALSE(drv::editor_read_only(gk::MainWindow));
  EXPECT_EQ(gk::InfoError(1), gk::ErrFileAccess);
  EXPECT_EQ(drv::editor_text(gk::MainWindow), "");
}

TEST_F(GuiEditor, EditorOfAWindowThatIsNotOpenIsAnError) {
  // The answer 0 is also the length of an empty text; only the last error tells the two apart.
  EXPECT_EQ(gk::WInfoEditor(5, gk::EditTextLength), 0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchWindow);
}
