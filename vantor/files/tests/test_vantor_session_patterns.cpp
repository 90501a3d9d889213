// A session saved over files of several patterns (banks, scans, counters)
// and opened again gives every pattern its own data, title and drawing
// features back, the hidden ones hidden.
#include "plot_file.h"
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Takes files of several formats through one round trip: load, give the patterns features of their
// own, copy out what the store holds, save by menu command 125, open by command 111, copy out
// again and compare. The store is the global vp, which the opening fills anew, so the first copy
// has to be taken before it. The later tests write the session text by hand instead, to hold lines
// that the round trip does not produce.
class VantorSessionPatterns : public Reader_Test {
 protected:
  // Runs a menu command as the main window would send it. The values go through named locals, so
  // whatever rw_control does to its arguments stays inside this call.
  static bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
};

// What a pattern of the store holds, to compare before the save and after
// the session is opened again.
struct Pattern_State {
  // The zero defaults matter: colour, coef_y and offset_x stay 0 for a hidden pattern, so two
  // hidden states compare equal whatever their drawing features are.
  int points = 0, format = 0;
  float x1 = 0, xn = 0, y1 = 0, yn = 0, coef_y = 0, offset_x = 0;
  std::string title, path;
  bool shown = false;
  int colour = 0;
  // Compares the floats exactly and takes the path in too. The round trip therefore evens out the
  // four end values, which carry rounding, before it relies on this.
  bool operator==(const Pattern_State&) const = default;
};
// Lets a failed comparison print both states in words. The path is compared but not printed, so
// two states that print alike can still differ by it.
std::ostream& operator<<(std::ostream& out, const Pattern_State& s) {
  return out << s.points << " points " << s.x1 << ".." << s.xn << " y " << s.y1 << ".." << s.yn << " \"" << s.title
             << "\" " << s.format << (s.shown ? " shown" : " hidden") << " colour " << s.colour << " coef "
             << s.coef_y << " offset " << s.offset_x;
}
// Element p - 1 of the result is pattern p, as the store counts its patterns from 1.
std::vector<Pattern_State> store_patterns() {
  std::vector<Pattern_State> all;
  for (int p = 1; p <= vp.Npat; ++p) {
    Pattern_State s;
    s.points = vp.nombre_de_points(p);
    s.format = vp.data_file(p).format;
    // Points are counted from 1, so the number of points is also the index of the last one. The
    // pattern must hold at least one point.
    s.x1 = vp.X(1, p), s.xn = vp.X(s.points, p), s.y1 = vp.Y(1, p), s.yn = vp.Y(s.points, p);
    s.title = vp.data_file(p).name, s.path = vp.data_file(p).path;
    s.shown = vp.trace_pattern(p);
    s.colour = s.shown ? vp.set_pattern(p).color : 0;
    if (s.shown) s.coef_y = vp.total_coef_mult_Y(p), s.offset_x = vp.total_offset_X(p);
    all.push_back(s);
  }
  return all;
}

// Counts rising by 3 from base, eight to a line: counts(3, 1) gives 1 4 7. Scans with different
// bases thus differ from their first value on.
std::string counts(int n, int base) {
  std::string t;
  for (int i = 0; i < n; ++i) t += std::to_string(base + 3 * i) + (i % 8 == 7 ? "\n" : " ");
  return t + "\n";
}

// A table of one row per record: the angle, a value for each counter, and a closing 0. Counter k
// holds 10 * k + r in record r, so counter 2 runs from 20 to 25 over six records and shares no
// value with its neighbours; a swapped counter shows in its end values.
std::string counter_file(int counters, int records) {
  std::string t = "HE3 data\nno wavelength here\nline 3\nefficiencies\n";
  for (int k = 1; k <= counters; ++k) t += "1.0 ";
  t += "\ndiv\nmon\nomega\ntemp\nowner\n-----\n2theta_1\n";
  for (int r = 0; r < records; ++r) {
    t += std::to_string(20.0 + 0.05 * r);
    for (int k = 1; k <= counters; ++k) t += " " + std::to_string(10 * k + r);
    t += " 0\n";
  }
  return t;
}

// Three records, each a line of nine numbers followed by 70 counts, ten to a line. Count d of
// record r is 100 * r + d, so the last count of the last record is 270 and no two counts in the
// file are equal.
std::string detector_file() {
  std::string t = "h1\nh2\nh3\nh4\nh5\nh6\nh7\n";
  for (int r = 0; r < 3; ++r) {
    t += "1 0.5";
    for (int g = 0; g < 7; ++g) t += " " + std::to_string(10.0f + 0.1f * r + 20.0f * static_cast<float>(g));
    t += "\n";
    for (int d = 1; d <= 70; ++d) t += std::to_string(100 * r + d) + (d % 10 == 0 ? "\n" : " ");
  }
  return t;
}

// One scan block whose counts come from counts(). Blocks can be joined, as the text ends with a
// line break: scan(10, 0.5f, 3, 1) stands for the angles 10, 10.5 and 11.
std::string scan(float start, float step, int n, int base, bool with_step = true) {
  return "; scan\n_START=" + std::to_string(start) + (with_step ? "\n_STEPSIZE=" + std::to_string(step) : "") +
         "\n_STEPTIME=1\n_COUNTS\n" + counts(n, base);
}

// The lines of a session written by hand before its pattern lines, its data
// folder the one given.
std::string session_head(const fs::path& folder) {
  std::string t = "[X_space]:   1  0\n[Main legend]: t\n[X legend]: x\n[Y legend]: y\n";
  t += "[Xmin Xmax]:  10.0  30.0\n[Ymin Ymax]:  0.0  100.0\n[X_shift Y_shift]:  0.0  0.0\n";
  t += "[X and Y graduations]:   0  0  5  5\n[Write text](X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1\n";
  t += "[Grid (X and Y)]:  0  0\n[Frame features]:  0.60\n[Hidden part / 3Dlines step]:  1  0\n";
  // The pattern lines of the tests name their files without a folder, so this line is what leads
  // the opening to them.
  t += "[Data directory]:  " + folder.string() + "/\n" + std::string(180, '-') + "\n";
  return t + "  File_name  format  title  coef_mult_X  coef_mult_Y  offset_X  offset_Y\n";
}

}  // namespace

TEST_F(VantorSessionPatterns, FilesOfSeveralPatternsComeBackPatternByPattern) {
  struct Case {
    const char* name;
    std::string text;
    int format;
    // How many patterns the reader must make of the file; the test stops if it finds another
    // number, as the comparisons after it would mean nothing.
    int patterns;
    std::string settings = "[OPTIONS]\n";
  };
  std::string isis = "title\n1000 2 3\n";
  // The banks differ in length and range, so a mix-up shows: bank 2 has 5 + 2 = 7 points, X from
  // 2000 to 2060 and Y from 2 to 8.
  for (int b = 1; b <= 3; ++b) {
    isis += "BANK " + std::to_string(b) + "\n";
    for (int i = 0; i < 5 + b; ++i) isis += std::to_string(1000 * b + 10 * i) + " " + std::to_string(b + i) + " 0.5\n";
  }
  const std::vector<Case> cases = {
      {"one.xy", "10 5\n10.5 7\n11 9\n", 1, 1},
      {"banks.gsa", "t\nBANK 1 3 1 CONST 1000 10 0 0 FXY\n1000 25\n1010 0\n1020 5\n"
                    "BANK 2 2 1 CONST 2000 10 0 0 FXY\n2000 7\n2010 8\n", 11, 2},
      {"std.gsa", "t\nBANK 1 3 1 CONST 1000 2 0 0 STD\n 4   400 4   500 4   600\n"
                  "BANK 2 2 1 CONST 2000 2 0 0 STD\n 4   700 4   800\n", 11, 2},
      {"isis.dat", isis, 14, 3},
      {"philips", "4\n1\n1000\n100\n104\n1\n2\n3\n4\n5\n2\n2\n500\n200\n202\n7\n8\n9\n", 13, 2},
      {"two.uxd", "_SAMPLE= two\n" + scan(10, 0.5f, 3, 1) + scan(20, 0.25f, 4, 50), 56, 2},
      {"a.he3", counter_file(20, 6), 52, 20},
      {"a.mpd", detector_file(), 53, 70},
  };
  for (const Case& c : cases) {
    for (bool hide : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (hide ? " with pattern 2 hidden" : ""));
      // Pattern 2 is hidden only where a third one follows, so that the hidden pattern has a shown
      // one on either side. Files of one or two patterns run once, with nothing hidden.
      if (hide && c.patterns < 3) continue;
      start(c.settings);
      // An answer has to stand before the call that opens its box, so this one is given ahead of
      // the load.
      drv::answer("      Type of GSAS data       ", [](const drv::Prompt_Info& p) {
        drv::click_check(p.dialog, 1);
        return drv::Prompt_Reply{tlvr::realwin::IDOK};
      }, true);
      ASSERT_TRUE(load(c.name, c.text, c.format)) << last_message();
      ASSERT_EQ(vp.Npat, c.patterns);
      // Each shown pattern with features of its own.
      for (int p = 1; p <= vp.Npat; ++p) {
        // The colour is set in both records of the pattern. With at most 70 patterns the largest
        // part is 2 * 70 = 140, within the 255 of a colour, so the patterns of a file all get
        // different colours.
        vp.set_pattern(p).color = vp.pattern(p).color = rw::rgb(p, 2 * p, 3);
        // Factors and offsets also differ by pattern: pattern 2 gets a factor of 2.0 and an offset
        // of 0.5. None is the neutral 1 or 0, so a feature that is lost on the way cannot pass for
        // one that came back.
        vp.total_coef_mult_Y(p) = 1.0f + 0.5f * static_cast<float>(p);
        vp.total_offset_X(p) = 0.25f * static_cast<float>(p);
      }
      // Hidden before the first copy is taken, so that copy already says hidden and leaves the
      // features at 0.
      if (hide) vp.trace_pattern(2) = false;
      dessin();
      const std::vector<Pattern_State> before = store_patterns();
      // Two empty titles would compare equal after the round trip, so the titles are first
      // required to hold text.
      for (const Pattern_State& s : before) EXPECT_FALSE(trimmed(s.title).empty()) << s;
      drv::answer_file("Select a file name to save the plot:", dir->file("session.jzx"));
      drv::answer_button("Vantor message:", 1);
      ASSERT_TRUE(command(125));
      drv::answer_file("Select a template file:", dir->file("session.jzx"));
      if (c.format == 56) answer_choice(".UXD data:", 0);  // counts, asked at the opening
      ASSERT_TRUE(command(111));
      ASSERT_TRUE(vp.Lecture_ok) << vp.message_line << " " << last_message();
      // The multipliers and offsets are applied to the data at the opening:
      // they are taken off again to compare with the file's own points.
      for (int p = 1; p <= vp.Npat; ++p) {
        for (int i = 1; i <= vp.nombre_de_points(p); ++i) {
          // For the first point of one.xy, 10 and 5, the offset 0.25 and the factor 1.5 give 10.25
          // and 7.5 after the opening, and this brings back 10 and 5. The hidden pattern is
          // treated the same way.
          vp.X(i, p) -= vp.total_offset_X(p);
          vp.Y(i, p) /= vp.total_coef_mult_Y(p);
        }
      }
      const std::vector<Pattern_State> after = store_patterns();
      // Stops here when the numbers differ, as the loop below uses the index of one list in the
      // other.
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t p = 0; p < before.size(); ++p) {
        const Pattern_State& b = before[p];
        Pattern_State a = after[p];
        // The tolerance grows with the value but does not fall below 1e-4: an X of 1000 may be off
        // by 0.1, a Y of 5 by 0.0005. Text and the undone factor both cost some digits.
        EXPECT_NEAR(a.x1, b.x1, 1e-4f * std::max(1.0f, std::fabs(b.x1))) << "pattern " << p + 1;
        EXPECT_NEAR(a.xn, b.xn, 1e-4f * std::max(1.0f, std::fabs(b.xn))) << "pattern " << p + 1;
        EXPECT_NEAR(a.y1, b.y1, 1e-4f * std::max(1.0f, std::fabs(b.y1))) << "pattern " << p + 1;
        EXPECT_NEAR(a.yn, b.yn, 1e-4f * std::max(1.0f, std::fabs(b.yn))) << "pattern " << p + 1;
        // The end values have been judged with their tolerance, so they are made equal here and
        // the exact comparison decides on the rest: points, format, title, path, visibility,
        // colour, factor and offset.
        a.x1 = b.x1, a.xn = b.xn, a.y1 = b.y1, a.yn = b.yn;
        EXPECT_EQ(a, b) << "pattern " << p + 1;
      }
    }
  }
}

// An older session without the places of the patterns in their files takes
// them in the order of its lines; so does a place the file does not have.
TEST_F(VantorSessionPatterns, LinesWithoutPlacesTakeThePatternsInOrder) {
  start();
  // The two scans have 3 and 4 points and start at 10 and 20, which tells below which scan each
  // line received.
  write_file(dir->file("two.uxd"), scan(10, 0.5f, 3, 1) + scan(20, 0.25f, 4, 50));
  std::string t = session_head(dir->path);
  t += "  two.uxd  56  RGB(255,  0,  0)  0  0.00  1  2  scan_#1  1.0  1.0  0.0  0.0\n";
  // This line ends with a place, the largest 32-bit integer, far beyond the two scans of the file;
  // the line before it ends with no place at all.
  t += "  two.uxd  56  RGB(0,  0,  255)  0  0.00  1  2  scan_#2  1.0  1.0  0.0  0.0  2147483647\n";
  write_file(dir->file("old.jzx"), t);
  drv::answer_file("Select a template file:", dir->file("old.jzx"));
  answer_choice(".UXD data:", 0);
  ASSERT_TRUE(command(111));
  ASSERT_TRUE(vp.Lecture_ok) << vp.message_line;
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.nombre_de_points(1), 3);
  EXPECT_EQ(vp.nombre_de_points(2), 4);
  EXPECT_FLOAT_EQ(vp.X(1, 2), 20.0f);
  // The colour belongs to the line and not to the scan, so the second line's blue has to be on the
  // second pattern.
  EXPECT_EQ(vp.set_pattern(2).color, rw::rgb(0, 0, 255));
  EXPECT_TRUE(vp.trace_pattern(1) && vp.trace_pattern(2));
}

// A session whose pattern cannot be read again is refused after the box of
// its reader, with a box that names that pattern: its place in the list, its
// file and the format it is listed with (a format no reader has included).
TEST_F(VantorSessionPatterns, APatternThatCannotBeReadIsNamed) {
  struct Case {
    const char* what;
    std::string second;  // the second pattern line: file and format
    std::string file;    // the file it names, whole
    int format;
    std::string reader_says;
  };
  start();
  // Given once, ahead of the loop, for the message boxes of both cases.
  drv::answer_button("Vantor message:", 1, true);
  write_file(dir->file("one.xy"), "10 5\n10.5 7\n11 9\n");
  // This file is sound and can be read as format 1, so in the first case the format number 0 alone
  // is the reason for the refusal. The file gone.xy of the second case is not written at all.
  write_file(dir->file("two.xy"), "! two columns\n12 5\n12.5 7\n13 9\n");
  const std::vector<Case> cases = {
      {"a format no reader has", "two.xy  0", dir->file("two.xy"), 0,
       "! No reader for the data format number 0 of the " + dir->file("two.xy") + " file !"},
      {"a file that is not there", "gone.xy  1", dir->file("gone.xy"), 1,
       "! ERROR OPENING THE " + dir->file("gone.xy") + " FILE !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string t = session_head(dir->path);
    // The first line can be read in both cases, so the message must name pattern 2 and not simply
    // the first line.
    t += "  one.xy  1  RGB(255,  0,  0)  0  0.00  1  2  one  1.0  1.0  0.0  0.0\n";
    t += "  " + c.second + "  RGB(0,  0,  255)  0  0.00  1  2  second  1.0  1.0  0.0  0.0\n";
    write_file(dir->file("s.jzx"), t);
    drv::answer_file("Select a template file:", dir->file("s.jzx"));
    // The prompts of the earlier case are still in the list; only those added from here on are
    // looked at.
    const std::size_t before = drv::prompts().size();
    // The command counts as handled even though the session is refused, so the refusal has to be
    // read from the boxes.
    ASSERT_TRUE(command(111));
    std::vector<std::string> said;
    for (std::size_t k = before; k < drv::prompts().size(); ++k)
      if (drv::prompts()[k].kind == drv::PromptMessageBox) said.push_back(drv::prompts()[k].message);
    // Comparing whole lists checks the number and the order of the boxes as well: first the
    // reader's own reason, then the session's message with the pattern number.
    EXPECT_EQ(said, (std::vector<std::string>{c.reader_says, "! Error reading the " + dir->file("s.jzx") +
                                                                 " file: its pattern 2 (" + c.file + ", format " +
                                                                 std::to_string(c.format) + ") could not be read !"}));
  }
}
