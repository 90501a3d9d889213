// The reflection and microstructure series of a sequential refinement: list
// files gathered from per-file outputs written with the engine's own
// layouts, read back through the choice dialogs, their values checked
// against what was written, the toolbar stepping past both ends, and
// damaged lists refused with the store left as it was.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "command_dispatcher.h"
#include "small_routines.h"
#include "sequential_series.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_test_driver.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;
namespace drv = tlvr::gui_kit::driver;
namespace rw = tlvr::realwin;

namespace {

// One expected row of a reflection table. ivk is the number of its propagation vector and stays 0
// when the phase has none, in which case hkl_output writes no column for it.
struct Reflection {
  int h, k, l, ivk;
  float intensity, sigma, position, fwhm;
};

// Reflection j of data file b: values that tell both apart.
Reflection reflection(int j, int b, int ivk = 0) {
  // The table has four rows and j counts from 1, so j must stay within 1 to 4; a larger count
  // asked of hkl_output or mic_output would read past its end.
  const int hkl[4][3] = {{1, 0, 0}, {1, 1, 0}, {-2, 1, 10}, {2, 2, 2}};
  const float f = static_cast<float>(b), g = static_cast<float>(j);
  // The weights keep j and b apart in each value. For j = 2 and b = 3 the row is (1 1 0) with
  // intensity 2030, sigma 8, position 40.03 and width 0.203, so a value taken from the wrong row,
  // file or column shows up.
  return {hkl[j - 1][0], hkl[j - 1][1], hkl[j - 1][2], ivk, 1000.0f * g + 10.0f * f, 2.5f * g + f,
          20.0f + 10.0f * g + 0.01f * f, 0.1f * g + 0.001f * f};
}

// The per-file reflection output of one data file, as the engine writes its
// phase file: the Pattern# heading, the count line with the numor and the
// temperature, the vectors when the phase has some, one row a reflection.
std::string hkl_output(int b, float temperature, int n, int nvk) {
  std::string t = fio::fmt("(2(A,I3),1X,A20,A,F9.6,A,6F10.4)", " Pattern#", 1, " Phase No: ", 1,
                           std::string("Phase one           "), " Lambda: ", 1.5406f, " CELL: ", 5.43f, 5.43f, 5.43f,
                           90.0f, 90.0f, 90.0f) + "\n";
  // The temperature is written with two decimals, so values that differ by less than that come out
  // alike in the file. The numor is 100 + b.
  t += fio::fmt("(2I8,F8.2,3A)", n, 100 + b, temperature, "  SPGr: ", "F m -3 m",
                "  <-- The number of effective reflections may be lower") + "\n";
  if (nvk > 0) {
    t += fio::fmt("(A,I3)", " Number of propagation vectors:", nvk) + "\n";
    // All vectors get the same components, which leaves the number in front as the one thing that
    // distinguishes them.
    for (int v = 1; v <= nvk; ++v) t += fio::fmt("(I3,2X,3F10.5)", v, 0.5f, 0.0f, 0.25f) + "\n";
  }
  for (int j = 1; j <= n; ++j) {
    // With vectors the numbers alternate: reflections 1, 2, 3 and 4 belong to vectors 2, 1, 2 and
    // 1. The first label therefore ends in 2, which cannot be mistaken for the row number.
    const Reflection r = reflection(j, b, nvk > 0 ? 1 + (j % 2) : 0);
    // The two row layouts differ by one I4 column for the vector number after h, k and l, which
    // moves each later column four places to the right.
    t += (nvk > 0 ? fio::fmt("(4I4,I5,2F15.3,2(1X,F12.4))", r.h, r.k, r.l, r.ivk, 6, r.intensity, r.sigma,
                             r.position, r.fwhm)
                  : fio::fmt("(3I4,I5,2F15.3,2(1X,F12.4))", r.h, r.k, r.l, 6, r.intensity, r.sigma, r.position,
                             r.fwhm)) +
         "\n";
  }
  return t;
}

// A list file in the layout the run driver writes: its heading, then per
// data file the names, the temperature and the output's lines.
std::string list_file(const std::string& kind, const std::vector<std::string>& outputs, bool temperature = true) {
  // The count line comes from the number of outputs, so it agrees with the blocks that follow. A
  // test that needs a false count has to write its heading by hand.
  std::string t = "# Sequential Pradex: \n" +
                  fio::fmt("(A,I5)", "# Number of data files: ", static_cast<int>(outputs.size())) + "\n";
  for (std::size_t b = 0; b < outputs.size(); ++b) {
    const std::string num = std::to_string(b + 1);
    t += "#\n#  PCR file: abc.pcr\n#  DAT file: xyz" + num + ".dat\n#  " + kind + " file: xyz" + num + "_1." + kind +
         "\n";
    // These heading temperatures run 100, 150, 200 and so on, whatever the outputs hold. In the
    // propagation vector test the outputs say 10 and 20 and the X values expected are 10 and 20,
    // so the series must take the temperature from the output's own count line, not from here.
    if (temperature) t += fio::fmt("(A,F7.2)", "#  TEMPERATURE: ", 100.0f + 50.0f * static_cast<float>(b)) + "\n";
    t += outputs[b];
  }
  return t;
}

// Adjacent literals join into one long line. mic_output writes it as the third line, after two
// others that also begin with an exclamation mark.
const char* mic_title_line =
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain    "
    "h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH";

// Size and strain of reflection j in data file b.
float mic_size(int j, int b) { return 100.0f * static_cast<float>(j) + static_cast<float>(b); }
// Strain is kept about ten times smaller than size: for reflection 4 of file 2 the two are 41 and
// 402, so a mix-up of the two neighbouring columns fails the comparison.
float mic_strain(int j, int b) { return 10.0f * static_cast<float>(j) + 0.5f * static_cast<float>(b); }

// The per-file microstructure output: a few heading lines, the column
// titles, the rows in the engine's layout (a resolution-limited one among
// them, which carries no breadth), a blank line and the averages.
std::string mic_output(int b, int n, int first = 1) {
  std::string t = "!  Pattern No:  1 Phase No:   1 Phase one\n!\n" + std::string(mic_title_line) + "\n";
  // Rows run from first to first + n - 1, which lets a list start at a later reflection; first = 4
  // with n = 1 gives the single row (2 2 2). The last j must not exceed 4, the size of the table
  // in reflection().
  for (int j = first; j < first + n; ++j) {
    const Reflection r = reflection(j, b);
    const float w = 0.01f * static_cast<float>(j);
    // Size is written with two decimals and strain with four, which is why the tests allow 1e-2 on
    // the first and 1e-4 on the second.
    t += fio::fmt("(9F10.4,F10.2,F10.4,3I6,2X,3F8.4,2F10.2,F10.4)", 0.3f * static_cast<float>(j), w, w, w, w, w, w, w,
                  w, mic_size(j, b), mic_strain(j, b), r.h, r.k, r.l, r.position, 0.1f, 0.5f, 100.0f, 99.0f, 0.02f) +
         "\n";
    // The resolution-limited line goes right after the first row, in the middle of the table. A
    // reader that counted it would find one reflection too many and shift the places of all rows
    // behind it.
    if (j == first)
      t += fio::fmt("(7F8.4,3I6,I6,A)", 0.5f, 0.01f, 0.01f, 0.01f, 0.01f, 0.0f, 0.0f, 3, 1, 1, 0,
                    "  <- Resolution limited") + "\n";
  }
  t += "\n  => Average apparent size:   150.00 (  12.00)\n";
  return t;
}

// One distance line: "(" in column 16, the two names in 17-21 and 25-29,
// ")" in 30, value(esd) in 32-46, the translations in 48-49, 53-54, 58-59.
std::string distance_line(const std::string& a, const std::string& b, const std::string& value, int t1, int t2,
                          int t3) {
  // The widths add up to the fixed columns: three I5 fill 1-15, the names take five columns each
  // around a three-character separator, and the value takes fifteen. Changing one width moves
  // everything to its right.
  return fio::fmt("(3I5,A,A5,A,A5,A,1X,A15,1X,I2,3X,I2,3X,I2)", 1, 2, 3, "(", a, " - ", b, ")", value, t1, t2, t3) +
         "\n";
}

// The distance listing of one data file: two tables (two central atoms),
// each closed by a line of dashes and one of equals signs.
std::string dis_output(int b) {
  // Builds value(esd), the esd being one digit that counts units of the last decimal. For k = 2
  // and b = 3 the text is 2.2030(5), that is 2.203 with an error of 0.0005. k + b has to stay
  // below 10 to fit the I1 field.
  const auto d = [b](int k) {
    return fio::fmt("(F7.4,A,I1,A)", 2.0f + 0.1f * static_cast<float>(k) + 0.001f * static_cast<float>(b), "(",
                    k + b, ")");
  };
  std::string t = "\n                      ====== PROGRAM KELVRA ======\n\n";
  t += "    Distances less than  3.0000  to atom: Na1     0.0000  0.0000  0.0000\n";
  // A line of dashes stands above the rows as well as below them, so dashes alone do not mark the
  // end of a table; the line of equals signs comes just once per table.
  t += "    -------------------------------------------------------------------\n\n";
  t += distance_line("Na1", "Cl1", d(1), 0, 0, 0);
  // In the labels each translation is shown as 5 plus its value, so 1, -1, 0 becomes 645 and no
  // translation at all becomes 555.
  t += distance_line("Na1", "Cl1", d(2), 1, -1, 0);
  t += "    -------------------------------------------------------------------\n";
  t += "    ===================================================================\n";
  t += "    Distances less than  3.0000  to atom: Cl1     0.5000  0.5000  0.5000\n";
  t += "    -------------------------------------------------------------------\n\n";
  // The translations 0, 5, -5 reach both edges of the one-digit code: 5 + 5 = 10 does not fit and
  // gives a star, while 5 - 5 gives 0.
  t += distance_line("Cl1", "Na1", d(3), 0, 5, -5);
  t += "    -------------------------------------------------------------------\n";
  t += "    ===================================================================\n";
  return t;
}

// Fixture that starts the program with its main window open and offers helpers to write a list and
// queue the answer to the choice dialog. The tests work on the global vp, so each one sets Npat
// itself before a read whose slot number matters.
class VantorSeqSeries : public Started_Test {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since the session and the main window are built on top of
    // it.
    Started_Test::SetUp();
    start_in("seq series", "[OPTIONS]\n");
    open_main_window();
  }
  // Answers the next reflection choice with entry, radio button (1 the
  // first) and OK or Cancel.
  static void choose(const std::string& title, int entry, int radio, int button = rw::IDOK) {
    // The answer is queued here and runs later, when the reader opens its dialog. It captures by
    // copy because the arguments of choose() are gone by then.
    drv::answer(title, [=](const drv::Prompt_Info& p) {
      drv::choose_entry(p.dialog, 1, entry);
      // Control 1 is the list, so radio button 2 is control 3. The first button is not clicked,
      // which relies on the dialog opening with it selected.
      if (radio > 1) drv::click_check(p.dialog, 1 + radio);
      return drv::Prompt_Reply{button};
    });
  }
  std::string hkl_list(const std::vector<float>& temperatures, int n = 3, int nvk = 0) {
    std::vector<std::string> outputs;
    for (std::size_t b = 0; b < temperatures.size(); ++b)
      outputs.push_back(hkl_output(static_cast<int>(b) + 1, temperatures[b], n, nvk));
    const std::string path = dir->file("xyz_pxseq.hkl");
    write_file(path, list_file("HKL", outputs));
    // The readers are given just a suffix or "?", and find the list through this scroll name, so
    // it must be set before they are called. A second call overwrites the same file.
    vp.scroll_name(SCROLL_PXSEQ_HKL) = path;
    return path;
  }
  std::string mic_list(const std::string& name, int files, int n, int first = 1) {
    std::vector<std::string> outputs;
    for (int b = 1; b <= files; ++b) outputs.push_back(mic_output(b, n, first));
    const std::string path = dir->file(name);
    // Written without temperature lines, so a microstructure series has nothing but the file order
    // to plot against. The name is a parameter so that a second list can be written beside the
    // first.
    write_file(path, list_file("MIC", outputs, false));
    vp.scroll_name(SCROLL_PXSEQ_MIC) = path;
    return path;
  }
  // Copies as many points as the slot says it has, so comparing the result with a vector checks
  // the number of points along with the values. Slots and points count from 1.
  static std::vector<float> column(const Array2<double>& a, int slot) {
    std::vector<float> v;
    for (int j = 1; j <= vp.nombre_de_points(slot); ++j) v.push_back(static_cast<float>(a(j, slot)));
    return v;
  }
};

// A suffix such as "_1.hkl" leads to the title with the phase number, "?" to the plain one. The
// answers are matched by title, so the constants must equal the dialog titles to the last blank.
const std::string PHASE1 = "Select reflexion to plot for phase #1: ";
const std::string BY_HAND = "Select reflexion to plot:";

TEST_F(VantorSeqSeries, ReflectionSeriesAgainstTheTemperatureAndSteppedPastBothEnds) {
  hkl_list({100.0f, 150.0f, 200.0f});
  vp.Npat = 0;
  choose(PHASE1, 2, 1);
  lecture_pxseq_hkl_list("_1.hkl");
  ASSERT_EQ(vp.Npat, 1);
  // first is the number of reflections found in the list, second the one now plotted, counted from
  // 1.
  EXPECT_EQ(vp.PXSEQ.first, 3);
  EXPECT_EQ(vp.PXSEQ.second, 2);
  EXPECT_EQ(vp.H_ref(1).hkl, "(   1   0   0)");
  EXPECT_EQ(vp.H_ref(3).hkl, "(  -2   1  10)");
  // Two brackets and three four-column indices make 14 characters; the two-digit index 10 must not
  // widen the label.
  EXPECT_EQ(vp.H_ref(3).hkl.size(), 14u);
  EXPECT_TRUE(vp.file_type.PXSEQ_hkl);
  EXPECT_TRUE(vp.hkl_buttons);
  EXPECT_FALSE(vp.SEQ_file_order);
  EXPECT_EQ(column(vp.X, 1), (std::vector<float>{100.0f, 150.0f, 200.0f}));
  for (int b = 1; b <= 3; ++b) {
    EXPECT_FLOAT_EQ(vp.Y(b, 1), reflection(2, b).intensity) << b;
    EXPECT_NEAR(vp.sigY(b, 1), reflection(2, b).sigma, 1e-3) << b;
  }
  EXPECT_TRUE(vp.sigma(1));
  EXPECT_TRUE(vp.trace_sigma);
  EXPECT_EQ(vp.legend_Y.text, vp.legend_intensity);
  EXPECT_EQ(vp.legend_main.text, "(   1   1   0)");
  EXPECT_EQ(vp.data_file(1).name, "(   1   1   0)");

  // Next through the toolbar, then past the last: the last stays, no read.
  tools_command(2014);
  EXPECT_EQ(vp.PXSEQ.second, 3);
  EXPECT_FLOAT_EQ(vp.Y(2, 1), reflection(3, 2).intensity);
  // A marker no list contains: had the step past the end read the file again, it would have been
  // replaced by 3020.
  vp.Y(2, 1) = -7.0f;
  plot_following_hkl(+1);
  EXPECT_EQ(vp.PXSEQ.second, 3);
  EXPECT_EQ(vp.Y(2, 1), -7.0f) << "past the last nothing is replotted";
  // Two steps back lead from reflection 3 to 1, which sets up the same check at the lower end.
  tools_command(2013);
  tools_command(2013);
  EXPECT_EQ(vp.PXSEQ.second, 1);
  EXPECT_FLOAT_EQ(vp.Y(1, 1), reflection(1, 1).intensity);
  vp.Y(1, 1) = -7.0f;
  plot_following_hkl(-1);
  EXPECT_EQ(vp.PXSEQ.second, 1);
  EXPECT_EQ(vp.Y(1, 1), -7.0f) << "before the first nothing is replotted";
}

TEST_F(VantorSeqSeries, PositionAndWidthHaveNoErrorBarsAndEqualTemperaturesPlotAgainstTheFileOrder) {
  struct Case {
    int radio;
    const char* mode;
    // A pointer to member lets the one loop compare position and width with the same expected row.
    float Reflection::*value;
  };
  for (const Case c : {Case{2, "position", &Reflection::position}, Case{3, "fwhm", &Reflection::fwhm}}) {
    // The second temperature differs from 300 as a float, but with two decimals the file holds
    // 300.00 four times. The heading lines still rise from 100 to 250, so falling back to the file
    // order shows that they do not decide.
    hkl_list({300.0f, 300.00005f, 300.0f, 300.0f});
    vp.Npat = 0;
    // Set again in each pass, because the pass before left "File order" here and the check below
    // would then prove nothing.
    vp.legend_X.text = "Temperature";
    choose(BY_HAND, 3, c.radio);
    lecture_pxseq_hkl_list("?");
    ASSERT_EQ(vp.Npat, 1) << c.mode;
    EXPECT_EQ(trimmed(vp.PXSEQ.text), c.mode);
    EXPECT_EQ(column(vp.X, 1), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f})) << c.mode;
    EXPECT_TRUE(vp.SEQ_file_order);
    EXPECT_EQ(vp.legend_X.text, "File order");
    for (int b = 1; b <= 4; ++b) {
      EXPECT_NEAR(vp.Y(b, 1), reflection(3, b).*(c.value), 1e-4) << c.mode << b;
      EXPECT_EQ(vp.sigY(b, 1), 0.0f);
    }
    EXPECT_FALSE(vp.sigma(1)) << c.mode;
    EXPECT_FALSE(vp.trace_sigma) << c.mode;
    EXPECT_EQ(vp.legend_Y.text, c.radio == 2 ? vp.legend_bragg_position : vp.legend_fwhm);
  }
}

TEST_F(VantorSeqSeries, PropagationVectorsInLabelsAndTitle) {
  hkl_list({10.0f, 20.0f}, 4, 2);
  vp.Npat = 0;
  choose(PHASE1, 1, 1);
  lecture_pxseq_hkl_list("_1.hkl");
  ASSERT_EQ(vp.Npat, 1);
  // The fourth index is the vector number, 1 + (1 % 2) = 2 for the first reflection. The plot
  // title shows the same number after its own k# mark.
  EXPECT_EQ(vp.H_ref(1).hkl, "(   1   0   0   2)");
  EXPECT_EQ(vp.H_ref(2).hkl, "(   1   1   0   1)");
  EXPECT_EQ(vp.legend_main.text, "(   1   0   0  \\ k#   2)");
  EXPECT_FLOAT_EQ(vp.Y(2, 1), reflection(1, 2).intensity);
  EXPECT_EQ(column(vp.X, 1), (std::vector<float>{10.0f, 20.0f}));
}

TEST_F(VantorSeqSeries, CancelAndDamagedListsLeaveTheStore) {
  // Cancel: the slot given back, nothing read.
  hkl_list({100.0f, 150.0f});
  vp.Npat = 0;
  choose(PHASE1, 1, 1, rw::IDCANCEL);
  lecture_pxseq_hkl_list("_1.hkl");
  EXPECT_EQ(vp.Npat, 0);
  EXPECT_FALSE(vp.file_type.PXSEQ_hkl);
  // No data files: the message, no curve.
  write_file(vp.scroll_name(SCROLL_PXSEQ_HKL), "# Sequential Pradex: \n# Number of data files:     0\n#\n" +
                                                   hkl_output(1, 100.0f, 2, 0));
  // The answers are queued before the read, since the reader waits on its dialogs while it runs.
  drv::answer_button("Vantor", rw::IDOK);
  choose(PHASE1, 1, 1);
  vp.Npat = 0;
  lecture_pxseq_hkl_list("_1.hkl");
  bool told = false;
  // All recorded prompts are searched, so the message need not be the last one shown.
  for (const auto& p : drv::prompts()) told = told || (p.title == "Vantor" && p.message == "Number of data files = 0 !");
  EXPECT_TRUE(told);
  EXPECT_FALSE(vp.file_type.PXSEQ_hkl);
  // An unreadable reflection line: a message naming the file, the slot given back.
  std::string damaged = list_file("HKL", {hkl_output(1, 100.0f, 3, 0)});
  // Searching from the last character but one skips the final line end and finds the one before
  // the last row. Three further on are columns 3 and 4 of that row, where the h of (-2 1 10)
  // stands, so "-2" turns into "x?" and the line keeps its length.
  damaged.replace(damaged.rfind("\n", damaged.size() - 2) + 3, 2, "x?");
  const std::string path = vp.scroll_name(SCROLL_PXSEQ_HKL);
  write_file(path, damaged);
  drv::answer_button("Vantor message:", rw::IDOK);
  vp.Npat = 0;
  lecture_pxseq_hkl_list("_1.hkl");
  EXPECT_EQ(vp.Npat, 0);
  EXPECT_NE(drv::prompts().back().message.find(path), std::string::npos) << drv::prompts().back().message;
  // A missing list: silent, no slot.
  vp.scroll_name(SCROLL_PXSEQ_HKL) = dir->file("none_pxseq.hkl");
  // The count is taken just before the read; if it is unchanged afterwards, neither a message nor
  // a choice dialog came up.
  const std::size_t shown = drv::prompts().size();
  lecture_pxseq_hkl_list("?");
  EXPECT_EQ(vp.Npat, 0);
  EXPECT_EQ(drv::prompts().size(), shown);
}

TEST_F(VantorSeqSeries, MicrostructureSizeAndStrainAppendedListsAndStepping) {
  mic_list("xyz_seq.mic", 3, 3);
  vp.Npat = 0;
  choose(PHASE1, 2, 1);
  lecture_seq_mic("_1.mic");
  ASSERT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.PXSEQ.first, 3) << "the resolution-limited line is no reflection";
  EXPECT_EQ(vp.H_ref(3).hkl, "(  -2   1  10)");
  EXPECT_TRUE(vp.file_type.PXSEQ_mic);
  for (int b = 1; b <= 3; ++b) EXPECT_NEAR(vp.Y(b, 1), mic_size(2, b), 1e-2) << b;
  EXPECT_EQ(column(vp.X, 1), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_FALSE(vp.sigma(1));
  EXPECT_EQ(vp.legend_Y.text, vp.legend_size);
  EXPECT_EQ(vp.legend_main.text, "(   1   1   0)");
  // The strain of the next reflection through the toolbar.
  vp.PXSEQ.text = "Max_strain";
  tools_command(2014);
  EXPECT_EQ(vp.PXSEQ.second, 3);
  for (int b = 1; b <= 3; ++b) EXPECT_NEAR(vp.Y(b, 1), mic_strain(3, b), 1e-4) << b;
  EXPECT_EQ(vp.legend_Y.text, vp.legend_strain);
  vp.Y(1, 1) = -7.0f;
  plot_following_hkl(+1);
  EXPECT_EQ(vp.PXSEQ.second, 3);
  EXPECT_EQ(vp.Y(1, 1), -7.0f);
  // A second list into the plot appends its reflections.
  mic_list("abc_seq.mic", 2, 1, 4);
  // The values are read by the reflection's place in each file's table.
  choose(BY_HAND, 1, 2);
  // Npat is not reset this time, so the curve goes to slot 2. Entry 1 of this list is reflection
  // 4, with the strains 40.5 and 41.
  lecture_seq_mic("?");
  ASSERT_EQ(vp.Npat, 2);
  for (int b = 1; b <= 2; ++b) EXPECT_NEAR(vp.Y(b, 2), mic_strain(4, b), 1e-4) << b;
  EXPECT_NEAR(vp.Y(2, 1), mic_strain(3, 2), 1e-4) << "the first curve stays";
  // The three reflections of the first list and the one of the second now stand in one table, the
  // new one at place 4.
  EXPECT_EQ(vp.PXSEQ.first, 4);
  EXPECT_EQ(vp.H_ref(4).hkl, "(   2   2   2)");
  EXPECT_EQ(vp.legend_main.text, "") << "a second curve has no title";
}

TEST_F(VantorSeqSeries, OneMicrostructureFileGivesTheFileOrderCaption) {
  mic_list("xyz_seq.mic", 1, 2);
  vp.Npat = 0;
  // A caption that differs from the expected one, so that the check proves the reader replaced it.
  vp.legend_X.text = "Temperature";
  choose(PHASE1, 1, 2);
  lecture_seq_mic("_1.mic");
  ASSERT_EQ(vp.Npat, 1);
  EXPECT_TRUE(vp.SEQ_file_order);
  EXPECT_EQ(vp.legend_X.text, "File order");
  EXPECT_NEAR(vp.Y(1, 1), mic_strain(1, 1), 1e-4);
}

TEST_F(VantorSeqSeries, DistanceSeriesWithErrorBarsSteppedPastBothEnds) {
  std::vector<std::string> outputs;
  for (int b = 1; b <= 3; ++b) outputs.push_back(dis_output(b));
  const std::string path = dir->file("xyz_1_seq.dis");
  // The list carries temperatures of 100, 150 and 200 in its headings, yet the X values expected
  // below are 1, 2 and 3: the distance series goes by file order.
  write_file(path, list_file("DIS", outputs));
  vp.scroll_name(SCROLL_PXSEQ_DIST) = path;
  vp.Npat = 0;
  drv::answer("Select calculated distance to plot for phase #1: ", [](const drv::Prompt_Info& p) {
    drv::choose_entry(p.dialog, 1, 2);
    return drv::Prompt_Reply{rw::IDOK};
  });
  lecture_seq_dist("_1.dis");
  ASSERT_EQ(vp.Npat, 1);
  // The distances are numbered through both tables, two from the first and one from the second.
  // entries is indexed from 0 while second counts from 1, so entries[1] is distance 2.
  EXPECT_EQ(vp.SEQ_dis.first, 3);
  EXPECT_EQ(vp.SEQ_dis.entries[0][0], "(Na1 - Cl1_555)");
  EXPECT_EQ(vp.SEQ_dis.entries[1][0], "(Na1 - Cl1_645)");
  EXPECT_EQ(vp.SEQ_dis.entries[2][0], "(Cl1 - Na1_5*0)") << "a translation of +5 does not fit one digit";
  EXPECT_TRUE(vp.file_type.PXSEQ_dist);
  EXPECT_TRUE(vp.dist_buttons);
  for (int b = 1; b <= 3; ++b) {
    EXPECT_NEAR(vp.Y(b, 1), 2.2f + 0.001f * static_cast<float>(b), 1e-5) << b;
    // The digit in brackets is 2 + b, in units of the fourth decimal: file 1 gives 2.2010(3),
    // hence an error of 0.0003.
    EXPECT_NEAR(vp.sigY(b, 1), 1.0e-4f * static_cast<float>(2 + b), 1e-7) << b;
  }
  EXPECT_EQ(column(vp.X, 1), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_TRUE(vp.sigma(1));
  EXPECT_EQ(vp.legend_Y.text, vp.legend_distance);
  EXPECT_EQ(vp.legend_main.text, "dist_(Na1 - Cl1_645)");
  // The distance of the second table through the toolbar, then past the end.
  tools_command(2019);
  EXPECT_EQ(vp.SEQ_dis.second, 3);
  // Distance 3 of file 1 is 2 + 0.3 + 0.001, which shows that the step crossed from the first
  // table into the second.
  EXPECT_NEAR(vp.Y(1, 1), 2.301f, 1e-5);
  vp.Y(1, 1) = -7.0f;
  plot_next_dist(+1);
  EXPECT_EQ(vp.SEQ_dis.second, 3);
  EXPECT_EQ(vp.Y(1, 1), -7.0f);
  // Back from distance 3 to 1, again across the border between the tables; file 3 then holds
  // 2.103.
  tools_command(2018);
  tools_command(2018);
  EXPECT_EQ(vp.SEQ_dis.second, 1);
  EXPECT_NEAR(vp.Y(3, 1), 2.103f, 1e-5);
  plot_next_dist(-1);
  EXPECT_EQ(vp.SEQ_dis.second, 1);
  // One data file: the file-order caption; chosen by hand: the plain caption.
  write_file(path, list_file("DIS", {dis_output(1)}));
  vp.Npat = 0;
  vp.legend_X.text = "Temperature";
  drv::answer_button("Select calculated distance to plot:", rw::IDOK);
  lecture_seq_dist("?");
  ASSERT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.legend_X.text, "File order");
  EXPECT_TRUE(vp.SEQ_file_order);
  // No data files: the message; Cancel gives the slot back.
  write_file(path, "# Sequential Pradex: \n# Number of data files:     0\n" + dis_output(1));
  drv::answer_button("Vantor", rw::IDOK);
  drv::answer_button("Select calculated distance to plot:", rw::IDOK);
  vp.Npat = 0;
  lecture_seq_dist("?");
  EXPECT_EQ(drv::prompts().back().message, "Number of data files = 0 !");
  drv::answer_button("Select calculated distance to plot:", rw::IDCANCEL);
  vp.Npat = 0;
  lecture_seq_dist("?");
  EXPECT_EQ(vp.Npat, 0);
}

TEST_F(VantorSeqSeries, TheChoiceOfTheCurvesOfAResultsFile) {
  // The layout changes between 20 and 21 curves, so both sides of the limit are checked.
  EXPECT_EQ(seq_choice_layout(20).columns, 1);
  EXPECT_EQ(seq_choice_layout(20).width, 150);
  EXPECT_EQ(seq_choice_layout(21).columns, 2);
  EXPECT_EQ(seq_choice_layout(21).width, 250);
  const char* names[] = {"GLOBAL_CHI_2", "RB_1 (%)", "Unit_Cell_Volume_1"};
  // Puts back the state the dialog starts from: three named curves, none ticked and none counted.
  // It must run before each dialog, as the one before leaves its ticks behind.
  const auto curves = [&names] {
    vp.Npat = 0;
    vp.nb_pattern_to_plot = 0;
    for (int i = 1; i <= 3; ++i) {
      vp.data_file(i).name = names[i - 1];
      vp.trace_pattern(i) = false;
    }
    // The dialog builds its title from this name, and the queued answers below are matched by that
    // title.
    vp.fichier_reduit = "run.SEQ";
  };
  struct Case {
    std::vector<int> ticked;
    int radio;  // 1 file order, 2 external parameter
    const char* caption;
    const char* x_caption;
    const char* y_caption;
  };
  // The three cases cover the captions: a single curve lends its name to the Y axis and several
  // leave it empty, while an external parameter without a typed caption gets the default text.
  for (const Case& c : {Case{{3}, 1, "", "File order", "Unit_Cell_Volume_1"},
                        Case{{1, 3}, 2, "", "External parameter", ""},
                        Case{{2}, 2, "Temperature (K)", "Temperature (K)", "RB_1 (%)"}}) {
    curves();
    std::string label;
    // Capturing by reference works here because the dialog runs inside the same pass of the loop,
    // while c and label are still alive.
    drv::answer("SEQ file: run.SEQ", [&c, &label](const drv::Prompt_Info& p) {
      label = drv::field_text(p.dialog, 1);
      for (const int t : c.ticked) drv::click_check(p.dialog, t);
      // The controls are numbered in one sequence: 1 to 3 are the curves, 4 and 5 the two radio
      // buttons, and 7 the caption field. With another number of curves these figures would no
      // longer fit.
      drv::click_check(p.dialog, 3 + c.radio);
      drv::type_into(p.dialog, 7, c.caption);
      return drv::Prompt_Reply{rw::IDOK};
    });
    dialog_box_select_files_seq(3);
    EXPECT_EQ(label, "  1- GLOBAL_CHI_2");
    EXPECT_TRUE(vp.select_files);
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(bool(vp.trace_pattern(i)), std::find(c.ticked.begin(), c.ticked.end(), i) != c.ticked.end()) << i;
    EXPECT_EQ(vp.nb_pattern_to_plot, static_cast<int>(c.ticked.size()));
    // The first ticked curve becomes the current one; with 1 and 3 ticked that is 1.
    EXPECT_EQ(vp.num_file_on_screen, c.ticked.front());
    EXPECT_EQ(vp.SEQ_file_order, c.radio == 1);
    EXPECT_EQ(vp.legend_X.text, c.x_caption);
    EXPECT_EQ(vp.legend_Y.text, c.y_caption);
  }
  // Cancel drops the loaded patterns.
  curves();
  // Starts from two patterns so that the 0 expected after Cancel is a real change.
  vp.Npat = 2;
  drv::answer_button("SEQ file: run.SEQ", rw::IDCANCEL);
  dialog_box_select_files_seq(1);
  EXPECT_FALSE(vp.select_files);
  EXPECT_EQ(vp.Npat, 0);
  // The background question: Yes skips, No keeps.
  drv::answer_button("Vantor \\ Plot of SEQ file parameters: ", 1);
  skip_background_box();
  EXPECT_TRUE(vp.SEQ_skip_background);
  // The second answer starts from a flag that is already true, so it shows that No clears it and
  // does not merely leave it alone.
  drv::answer_button("Vantor \\ Plot of SEQ file parameters: ", 2);
  skip_background_box();
  EXPECT_FALSE(vp.SEQ_skip_background);
  EXPECT_EQ(drv::prompts().back().message, "Do you want to skip refined background parameters  ? ");
}

}  // namespace
