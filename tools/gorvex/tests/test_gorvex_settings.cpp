// The settings file and the directory file in a temporary HOME: byte for
// byte round trips, the colour sets in the palette, short and odd files, the
// launcher's tpx.set before gorvex's own directory file.
#include "gorvex_test_support.h"

namespace gorvex_test {
namespace {

using Settings = Gorvex_Test;

void defaults() {
  g::Background_Colour = g::Foreground_Colour = 0;
  g::Colour_Set_Choice = 1;
  for (int l = 0; l < 20; ++l) g::Level_Style[static_cast<std::size_t>(l)] = {197 + l, 0, 1};
  g::User_Level_Colours = {};
  g::Browser_Command.clear();
  g::Install_Level_Colours(1);
}

TEST_F(Settings, WrittenAndReadBackByteForByte) {
  defaults();
  g::Background_Colour = gk::IRGB(255, 255, 0);
  g::Foreground_Colour = gk::IRGB(0, 0, 255);
  g::Colour_Set_Choice = 3;
  for (int l = 0; l < 20; ++l) {
    g::User_Level_Colours[static_cast<std::size_t>(l)] = {10 * l, 255 - l, 3 * l};
    g::Level_Style[static_cast<std::size_t>(l)].line_type = l % 5;
    g::Level_Style[static_cast<std::size_t>(l)].width = 1 + l % 5;
  }
  g::Browser_Command = "/usr/bin/browser";
  ASSERT_TRUE(g::Write_Gorvex_Settings("GORVEX"));
  const fs::path file = dir / "home" / ".pxs" / "gorvex.set";
  const std::string text = file_text(file);
  const auto lines = file_lines(file);
  ASSERT_EQ(lines.size(), 4u + 20u + 3u);
  EXPECT_EQ(lines[0], "!---- Background /Foreground ----!");
  EXPECT_EQ(lines[1], "               65535            16711680");
  EXPECT_EQ(lines[3], "  3");
  EXPECT_EQ(lines[4], "          65280    0    1");
  EXPECT_EQ(lines[5], "         261642    1    2");
  EXPECT_EQ(lines[25], "  Browser = /usr/bin/browser" + std::string(150 - 16, ' '));
  EXPECT_EQ(lines[26], " ");

  defaults();
  g::Read_Gorvex_Settings("PRADEX");
  EXPECT_EQ(g::Colour_Set_Choice, 3);
  EXPECT_EQ(g::Browser_Command, "/usr/bin/browser");
  for (int l = 0; l < 20; ++l)
    EXPECT_EQ(gk::InfoGrPalette(197 + l), gk::IRGB(10 * l, 255 - l, 3 * l)) << l;
  EXPECT_EQ(gk::InfoGrPalette(0), gk::IRGB(255, 255, 0));
  ASSERT_TRUE(g::Write_Gorvex_Settings("GORVEX"));
  EXPECT_EQ(file_text(file), text);
}

TEST_F(Settings, ShortOddAndDamagedFiles) {
  const fs::path file = dir / "home" / ".pxs" / "gorvex.set";
  fs::create_directories(file.parent_path());
  // Only the two colours: set 1 and its styles stay.
  defaults();
  write_file(file, {"! colours", "  100   200"});
  g::Read_Gorvex_Settings("PRADEX");
  EXPECT_EQ(g::Background_Colour, 100);
  EXPECT_EQ(g::Foreground_Colour, 200);
  EXPECT_EQ(g::Colour_Set_Choice, 1);
  EXPECT_EQ(gk::InfoGrPalette(197), g::colour_set(1)[0]);
  // Set 2 installs its colours.
  write_file(file, {"0 0", "2", "1 2"});
  g::Read_Gorvex_Settings("PRADEX");
  EXPECT_EQ(gk::InfoGrPalette(216), g::colour_set(2)[19]);
  EXPECT_EQ(g::Level_Style[0].line_type, 1);
  EXPECT_EQ(g::Level_Style[0].width, 2);
  // Set 4 reads no level lines and writes none.
  defaults();
  write_file(file, {"0 0", "4", "3 3", "3 3"});
  g::Read_Gorvex_Settings("PRADEX");
  EXPECT_EQ(g::Colour_Set_Choice, 4);
  EXPECT_EQ(g::Level_Style[0].line_type, 0);
  ASSERT_TRUE(g::Write_Gorvex_Settings("GORVEX"));
  EXPECT_EQ(file_lines(file).size(), 4u + 3u);
  // Garbage of every kind reads without harm.
  write_file(file, {"xx yy", "\x01\x02", "99999999999999999999 7", "Browser", "Browser ="});
  g::Read_Gorvex_Settings("PRADEX");
  // An unwritable file is said by the caller at the end of the program.
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_FALSE(g::Write_Gorvex_Settings("GORVEX"));
}

TEST_F(Settings, TheWorkingDirectoryFromTpxSetElseFromTheDirectoryFile) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  write_file(dir / "home" / ".gorvex_dir", {(dir / "b").string()});
  g::Working_Directory_File();
  EXPECT_EQ(fs::current_path(), dir / "b");
  EXPECT_EQ(g::Working_Directory, (dir / "b").string());

  fs::create_directories(dir / "home" / ".pxs");
  write_file(dir / "home" / ".pxs" / "tpx.set", {"LastDirectory =   ", "  LastDirectory = " + (dir / "a").string()});
  g::Working_Directory_File();
  EXPECT_EQ(fs::current_path(), dir / "a");
  // A tpx.set without the line leaves the directory, and .gorvex_dir unread.
  write_file(dir / "home" / ".pxs" / "tpx.set", {"Editor = ed"});
  g::Working_Directory_File();
  EXPECT_EQ(fs::current_path(), dir / "a");

  // Writing holds the current directory, not Working_Directory.
  fs::current_path(dir / "b");
  g::Working_Directory = "/somewhere/else";
  g::Working_Directory_File("  Write");
  EXPECT_EQ(file_lines(dir / "home" / ".gorvex_dir"), (std::vector<std::string>{(dir / "b").string()}));
}

}  // namespace
}  // namespace gorvex_test
