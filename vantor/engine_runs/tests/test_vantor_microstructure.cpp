// The microstructure files (the engine's .MIC, the .WHP and .ASS plot files
// and the intrinsic-profile .IPC file), their open commands, the two plot
// forms and the plot file written back.
#include <array>
#include <cmath>

#include "microstructure_files.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// One reflection line of the engine's microstructure file, in the layout its
// writer uses: s = 1/d first, the total integral breadth (x1000) eighth.
std::string mic_line(float s, float beta, std::array<int, 3> hkl) {
  // The caller chooses the two values the tests check: s in the first column and beta in the
  // eighth. The other seven are filler, all different from each other, so a reader taking a wrong
  // column gives a visibly wrong number.
  const std::array<float, 9> widths = {s, 0.01f, 0.02f, 0.03f, 0.04f, 1.5f, 2.5f, beta, 3.5f};
  // Each array fills a repeated descriptor: widths takes 9F10.4 and hkl takes 3I6. The eleven
  // fields before the indices take 110 characters, so h, k and l stand in columns 111 to 128.
  return fio::fmt("(9F10.4,F10.2,F10.4,3I6,2X,3F8.4,2F10.2,F10.4)", widths, 812.5f, 0.0123f, hkl, 28.4f, 0.12f,
                  0.45f, 1234.5f, 1200.25f, 2.75f) +
         "\n";
}

// The head the engine writes before the reflection lines, and its tail.
const std::string MIC_HEAD =
    "!  MICRO-STRUCTURAL ANALYSIS FROM PRADEX (still under development!)\n"
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain    "
    "h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH\n";
// Each reflection line already ends in a newline, so the newline that opens the tail makes a blank
// line. That blank line ends the data; without it the reader would meet the text of the average as
// if it were a reflection.
const std::string MIC_TAIL =
    "\n  Average apparent size   and standard deviation (anisotropy):    812.50 (     0.00)\n";

// An intrinsic-profile line: column 1 the position, column 15 Beta*, the
// others filler; `columns` values in all (the indices as the last three).
std::string ipc_line(float x, float beta, int columns) {
  std::string line;
  for (int c = 1; c <= columns; ++c) {
    // Filler in columns 2 to 19 is 0.5 + c, so column 2 holds 2.5. From column 20 the values count
    // up from 1: with 22 columns the last three are 1, 2 and 3, the indices checked below.
    const float v = c == 1 ? x : c == 15 ? beta : c > 19 ? static_cast<float>(c - 19) : 0.5f + c;
    line += (c > 19 ? fio::fmt("(I4)", static_cast<int>(v)) : fio::fmt("(F10.4)", v));
  }
  return line + "\n";
}

// Fixture for reading one file at a time through the program's global state. Nothing resets vp
// between two calls of read in a test, so each accepted file takes the next pattern slot: the
// second file of a test is checked in slot 2, the third in slot 3.
class VantorMicro : public Started_Test {
 protected:
  void start(const std::string& settings = "[OPTIONS]\n") { start_in("mic", settings); }
  bool read(const std::string& name, const std::string& text, int format) {
    write_file(dir->file(name), text);
    // lecture_mic_file takes no arguments: the file name and format number must be in vp before
    // the call, and the outcome comes back in vp.Lecture_ok.
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = format;
    lecture_mic_file();
    return vp.Lecture_ok;
  }
  // The list of prompts grows through a test, so this may return a box from an earlier step. Where
  // a new box matters, compare the size of the list as well. The empty check is needed because
  // back() on an empty list is undefined.
  std::string last_message() const { return drv::prompts().empty() ? "" : drv::prompts().back().message; }
};

}  // namespace

TEST_F(VantorMicro, EngineFileInBothForms) {
  start();
  // The engine's line of a reflection without sample broadening, in its own
  // shorter layout: passed over.
  const std::string limited =
      fio::fmt("(7F8.4,3I6,I6,A)", 0.3f, 0.01f, 0.02f, 0.03f, 0.04f, -0.001f, 0.002f, std::array<int, 3>{1, 1, 0}, 0,
               " <- Resolution limited") +
      "\n";
  // The limited line stands between the first and second full reflections. If it were stored,
  // point 2 would not be the (-2 1 10) reflection checked below.
  const std::string text = MIC_HEAD + mic_line(0.25f, 2.0f, {1, 0, 0}) + limited + mic_line(0.5f, 3.0f, {-2, 1, 10}) +
                           mic_line(0.75f, 4.0f, {1, 1, 1}) + MIC_TAIL;
  // A format 201 file can be shown in either form, so the flag must be set before the read: it
  // decides whether the values are stored as d* and beta or converted.
  vp.WHP_plot = true;
  ASSERT_TRUE(read("a.mic", text, 201));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.num_file_on_screen, 1);
  ASSERT_EQ(vp.nombre_de_points(1), 3) << "the blank line after the reflections ends the data";
  EXPECT_FLOAT_EQ(vp.X(2, 1), 0.5f);
  EXPECT_FLOAT_EQ(vp.Y(2, 1), 3.0f);
  EXPECT_TRUE(vp.hkl_indices);
  // Each index takes three characters: " -2", "  1" and " 10" give "( -2  1 10)".
  EXPECT_EQ(vp.H_ref(2).hkl, "( -2  1 10)");
  EXPECT_EQ(vp.H_ref(2).l, 10);
  EXPECT_EQ(vp.legend_X.text, "d* (A-1)");
  EXPECT_EQ(vp.legend_Y.text, "Beta* x1000 (A-1)");
  EXPECT_EQ(vp.data_file(1).format, 201);
  EXPECT_EQ(vp.data_file(1).name, "a.mic");
  EXPECT_FALSE(vp.sigma(1));

  vp.WHP_plot = false;
  vp.ASS_plot = true;
  // The line after the zero one is a good reflection; it proves that reading stops at the zero
  // instead of skipping it.
  ASSERT_TRUE(read("b.mic", MIC_HEAD + mic_line(0.5f, 3.0f, {2, 0, 0}) + mic_line(0.0f, 9.0f, {9, 9, 9}) +
                                mic_line(0.6f, 9.0f, {9, 9, 9}),
                   201));
  EXPECT_EQ(vp.Npat, 2);
  ASSERT_EQ(vp.nombre_de_points(2), 1) << "a first value of 0 ends the data, that line not counted";
  // With d* = 0.5 and beta = 3, X is 3 / 0.5^2 = 12 and Y is (3 / 0.5)^2 = 36.
  EXPECT_FLOAT_EQ(vp.X(1, 2), 3.0f / 0.25f);
  EXPECT_FLOAT_EQ(vp.Y(1, 2), 36.0f);
  EXPECT_EQ(vp.legend_X.text, "beta* / d*2 (A)");
  EXPECT_EQ(vp.legend_Y.text, "(beta* / d*)2 ");
}

// A satellite's line as the engine writes it, its indices h + k as reals:
// read as a point labelled with those indices, not refused.
TEST_F(VantorMicro, SatelliteLinesOfTheEngineAreRead) {
  start();
  const std::array<float, 9> widths = {0.4f, 0.01f, 0.02f, 0.03f, 0.04f, 1.5f, 2.5f, 5.0f, 3.5f};
  // 3F6.2 is as wide as the 3I6 of an ordinary line, 18 characters, so the columns after the
  // indices do not move.
  const std::string satellite = fio::fmt("(9F10.4,F10.2,F10.4,3F6.2,2X,3F8.4,2F10.2,F10.4)", widths, 812.5f, 0.0123f,
                                         std::array<float, 3>{1.5f, 0.0f, -0.25f}, 28.4f, 0.12f, 0.45f, 1234.5f,
                                         1200.25f, 2.75f) +
                                "\n";
  vp.WHP_plot = true;
  ASSERT_TRUE(read("s.mic", MIC_HEAD + mic_line(0.25f, 2.0f, {1, 0, 0}) + satellite + MIC_TAIL, 201));
  ASSERT_EQ(vp.nombre_de_points(1), 2);
  EXPECT_FLOAT_EQ(vp.X(2, 1), 0.4f);
  EXPECT_FLOAT_EQ(vp.Y(2, 1), 5.0f);
  EXPECT_EQ(vp.H_ref(1).hkl, "(  1  0  0)");
  // Real indices take six characters each with two decimals, while the integer line of the same
  // file keeps its three-character form.
  EXPECT_EQ(vp.H_ref(2).hkl, "(  1.50  0.00 -0.25)");
}

// All cases run in one started program, so a slot left behind by one refused file would also make
// the checks of the later cases fail.
TEST_F(VantorMicro, DamagedFilesUseNoSlot) {
  start();
  const std::string missing = dir->file("none.whp");
  vp.current_file_name = missing;
  vp.Num_file_format = 202;
  drv::answer_button("Vantor message:", 1);
  lecture_mic_file();
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_EQ(last_message(), "! ERROR OPENING THE " + missing + " FILE !");
  EXPECT_EQ(vp.Npat, 0);
  EXPECT_EQ(vp.nb_pattern_to_plot, 0);

  // An empty message means that the case only requires some box to be shown; its wording is not
  // checked.
  struct Case {
    std::string text;
    int format;
    std::string message;
  };
  // In the 201 and 204 cases a readable line comes before the damaged one, so a failure after a
  // good point must still leave no pattern. The last case has no damaged value at all: a file
  // without points is refused too.
  const Case cases[] = {
      {"! head\n1.0 2.0 3.0\n1.0 2.0\n", 202, "!! Erroneous format !!"},
      {"1.0 2.0\n1.5 x\n", 203, ""},
      {MIC_HEAD + mic_line(0.25f, 2.0f, {1, 0, 0}) + "    0.5000    abcdef\n", 201, "!! Erroneous PXMIC format !!"},
      {ipc_line(0.5f, 1.0f, 19) + "0.6 y" + std::string(80, ' ') + "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\n",
       204, "!! Erroneous IPC format !!"},
      {"! only a head\n\n", 202, ""},
  };
  for (const Case& c : cases) {
    // The boxes differ in title from case to case, so all three titles get an answer before the
    // read.
    for (const std::string& title : {std::string("Vantor message:"), "Vantor message:" + dir->file("bad.dat"),
                                     "Vantor message: ERROR in file " + dir->file("bad.dat")})
      drv::answer_button(title, 1, true);
    const std::size_t shown = drv::prompts().size();
    EXPECT_FALSE(read("bad.dat", c.text, c.format)) << c.text;
    EXPECT_EQ(vp.Npat, 0) << c.text;
    EXPECT_EQ(vp.nb_pattern_to_plot, 0) << c.text;
    EXPECT_GT(drv::prompts().size(), shown) << c.text;
    if (!c.message.empty()) {
      bool seen = false;
      // The search starts at the boxes shown by this read, so a message from an earlier case
      // cannot satisfy it. It looks through all of them because one read may show more than one
      // box.
      for (std::size_t k = shown; k < drv::prompts().size(); ++k) seen = seen || drv::prompts()[k].message == c.message;
      EXPECT_TRUE(seen) << c.message;
    }
  }
}

TEST_F(VantorMicro, PlotFilesWithAndWithoutIndicesAndTheLimit) {
  // The 50 is the limit on points that the last two files of this test run into.
  start("[DIMENSIONS OF ARRAYS]\n 15\n 50\n 100\n");
  ASSERT_TRUE(read("a.whp", "! comment\n0.1 2.0\n0.2, 3.0\n0.3\n4.0\n", 202));
  ASSERT_EQ(vp.nombre_de_points(1), 3) << "free form: a point may go on over two lines";
  EXPECT_FLOAT_EQ(vp.Y(3, 1), 4.0f);
  EXPECT_FALSE(vp.hkl_indices);
  EXPECT_EQ(vp.legend_X.text, "d* (A-1)");

  // Five values a line are X, Y and the indices, which is what turns the labels on; the two-value
  // lines of the first file left them off.
  ASSERT_TRUE(read("b.ass", "10.0 0.5 1 2 3\n20.0 0.25 -1 0 4\n", 203));
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_TRUE(vp.hkl_indices);
  EXPECT_EQ(vp.H_ref(2).hkl, "( -1  0  4)");
  EXPECT_FLOAT_EQ(vp.X(2, 2), 20.0f) << "taken as it stands";
  EXPECT_EQ(vp.legend_X.text, "beta* / d*2 (A)");

  std::string fifty;
  for (int i = 1; i <= 50; ++i) fifty += std::to_string(i) + " 1\n";
  drv::answer_button("Vantor message:", 1);
  // Going over the limit is a warning, not a refusal: the read still succeeds and the pattern gets
  // its slot.
  ASSERT_TRUE(read("full.whp", fifty + "51 1\n", 202));
  EXPECT_EQ(last_message(), "! NPTS = 51. Please increase MaxPoints in \"vantor.set !");
  EXPECT_EQ(vp.nombre_de_points(3), 50) << "the points up to the limit are kept";
  const std::size_t shown = drv::prompts().size();
  drv::answer_button("Vantor message:", 1);
  ASSERT_TRUE(read("exact.whp", fifty, 202));
  EXPECT_EQ(drv::prompts().size(), shown + 1) << "exactly the limit still shows the message";
  EXPECT_EQ(vp.nombre_de_points(4), 50);
}

TEST_F(VantorMicro, IntrinsicProfileFile) {
  start();
  vp.WHP_plot = true;
  // Twenty columns leave only one value after column 19, too few for three indices, so no labels
  // are expected. The 50.0 line after the blank one must not be counted.
  ASSERT_TRUE(read("a.ipc", "! head\n" + ipc_line(30.0f, 2.5f, 20) + ipc_line(40.0f, 3.5f, 19) + "\n" +
                                ipc_line(50.0f, 9.0f, 19),
                   204));
  ASSERT_EQ(vp.nombre_de_points(1), 2) << "20 columns read as 19; a blank line ends the data";
  EXPECT_FLOAT_EQ(vp.X(1, 1), 30.0f);
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 2.5f);
  EXPECT_FALSE(vp.hkl_indices);

  vp.WHP_plot = false;
  vp.ASS_plot = true;
  ASSERT_TRUE(read("b.ipc", ipc_line(2.0f, 4.0f, 22) + ipc_line(0.0f, 1.0f, 22), 204));
  ASSERT_EQ(vp.nombre_de_points(2), 1) << "a first value of 0 ends the data";
  EXPECT_TRUE(vp.hkl_indices);
  EXPECT_EQ(vp.H_ref(1).hkl, "(  1  2  3)");
  // With position 2 and beta 4, X is 4 / 2^2 = 1 and Y is (4 / 2)^2 = 4.
  EXPECT_FLOAT_EQ(vp.X(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(vp.Y(1, 2), 4.0f);
}

TEST_F(VantorMicro, FormsTurnBothWaysAndPointsWithoutValueGo) {
  start();
  ASSERT_TRUE(read("a.whp", "0.123 4.567 1 0 0\n0.25 1.5 1 1 0\n0.731 12.25 2 1 1\n", 202));
  vp.WHP_plot = true;
  // The file was read directly, not through an open command, so the flags saying which plot is
  // shown are set by hand before the form commands run.
  vp.file_type.MIC = true;
  const float x1 = vp.X(1, 1), y1 = vp.Y(1, 1), x3 = vp.X(3, 1), y3 = vp.Y(3, 1);
  ASSERT_TRUE(run_command(510));
  EXPECT_TRUE(vp.ASS_plot);
  EXPECT_FALSE(vp.WHP_plot);
  // Here d* = 0.25 and beta = 1.5, so X is 1.5 / 0.0625 = 24 and Y is (1.5 / 0.25)^2 = 36.
  EXPECT_FLOAT_EQ(vp.X(2, 1), 1.5f / 0.0625f);
  EXPECT_FLOAT_EQ(vp.Y(2, 1), 36.0f);
  EXPECT_EQ(vp.legend_X.text, "beta* / d*2 (A)");
  EXPECT_EQ(vp.legend_Y.text, "(beta* / d*)2 ");
  // The way back follows from the two formulas: beta = Y / X, here 36 / 24 = 1.5, and d* = sqrt(Y)
  // / X, here 6 / 24 = 0.25.
  ASSERT_TRUE(run_command(508));
  EXPECT_TRUE(vp.WHP_plot);
  // The tolerance is relative because the division, square and root each round in single
  // precision, so the values need not return bit for bit.
  EXPECT_NEAR(vp.X(1, 1), x1, 1e-6f * x1);
  EXPECT_NEAR(vp.Y(1, 1), y1, 1e-6f * y1);
  EXPECT_NEAR(vp.X(3, 1), x3, 1e-6f * x3);
  EXPECT_NEAR(vp.Y(3, 1), y3, 1e-6f * y3);
  EXPECT_EQ(vp.legend_X.text, "d* (A-1)");
  EXPECT_EQ(vp.legend_Y.text, "Beta* x1000 (A-1)");

  // A negative Y in the size-strain form has no root: dropped with its label.
  vp.Y(2, 1) = -1.0f;
  // The way back divides by X, so a zero gives no finite value. This point and the negative one
  // are the two counted in the warning.
  vp.X(1, 1) = 0.0f;
  // The previous command left the d* form on, so the flags are set back by hand to make 508
  // convert again.
  vp.WHP_plot = false;
  vp.ASS_plot = true;
  drv::answer_button("Vantor warning:", 1);
  ASSERT_TRUE(run_command(508));
  EXPECT_EQ(last_message(), "2 point(s) without a real converted value dropped !");
  ASSERT_EQ(vp.nombre_de_points(1), 1);
  // The third point moves down to slot 1 and its label must move with it; otherwise the remaining
  // point would carry the label of a dropped one.
  EXPECT_EQ(vp.H_ref(1).hkl, "(  2  1  1)");
}

TEST_F(VantorMicro, SavedPlotFileReadsBack) {
  start();
  vp.WHP_plot = true;
  ASSERT_TRUE(read("src.mic", MIC_HEAD + mic_line(0.25f, 2.0f, {1, 0, 0}) + mic_line(0.5f, 3.25f, {-2, 1, 10}),
                   201));
  vp.file_type.MIC = true;
  drv::answer_file("Save data as a file for a Williamson Hall plot", dir->file("out.WHP"));
  ASSERT_TRUE(run_command(511)) << "the form shown decides, not the command";
  // The indices are written as bare numbers without the brackets of the label, so each line holds
  // five values and the free-form reader finds the labels again. The head lines start with "!",
  // which that reader passes over.
  EXPECT_EQ(read_file(dir->file("out.WHP")), "! data file: src.mic\n! beta_star (A-1) = f[d_star(A-1)]\n!" +
                                                 std::string(64, '-') + "\n       0.25000       2.00000       1  0  0\n"
                                                 "       0.50000       3.25000      -2  1 10\n");
  // read writes its text to the named file first, so the file's own content is passed in to leave
  // it unchanged.
  ASSERT_TRUE(read("out.WHP", read_file(dir->file("out.WHP")), 202));
  EXPECT_EQ(vp.nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(vp.Y(2, 2), 3.25f);
  EXPECT_EQ(vp.H_ref(2).hkl, "( -2  1 10)");

  // 509 saves the form shown, so the plot must be turned to the size-strain form before it writes
  // an .ASS file.
  run_command(510);
  drv::answer_file("Save data as a file for a Average Size-Strain plot", dir->file("out.ASS"));
  ASSERT_TRUE(run_command(509));
  EXPECT_NE(read_file(dir->file("out.ASS")).find("\n! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]\n"),
            std::string::npos);
  vp.WHP_plot = vp.ASS_plot = false;
  const std::size_t shown = drv::prompts().size();
  ASSERT_TRUE(run_command(509));
  EXPECT_EQ(drv::prompts().size(), shown) << "no form shown: nothing asked";
}

TEST_F(VantorMicro, OpenCommandsResetForAnotherForm) {
  start();
  write_file(dir->file("a.whp"), "0.1 2.0\n0.2 3.0\n");
  write_file(dir->file("b.ass"), "10.0 0.5\n20.0 0.25\n");
  drv::answer_file("Select a ASS file:", dir->file("b.ass"));
  ASSERT_TRUE(run_command(107));
  EXPECT_TRUE(vp.ASS_plot);
  EXPECT_EQ(vp.Npat, 1);
  drv::answer_file("Select a WHP file:", dir->file("a.whp"));
  ASSERT_TRUE(run_command(106));
  EXPECT_EQ(vp.Npat, 1) << "a WHP file while an ASS plot is shown starts a new plot";
  EXPECT_TRUE(vp.WHP_plot);
  EXPECT_FALSE(vp.ASS_plot);
  EXPECT_TRUE(vp.file_type.MIC);
  // The second point of b.ass has X = 20, so 0.2 shows that slot 1 now holds the points of the WHP
  // file.
  EXPECT_FLOAT_EQ(vp.X(2, 1), 0.2f);
  drv::answer_file("Select a WHP file:", dir->file("a.whp"));
  // The same file is opened again while its own form is shown: it is added beside the first, not
  // taken as a replacement.
  ASSERT_TRUE(run_command(106));
  EXPECT_EQ(vp.Npat, 2) << "a second WHP file adds a pattern";
  EXPECT_EQ(vp.nb_pattern_to_plot, 2);
}
