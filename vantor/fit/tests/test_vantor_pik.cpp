// The fitting input file: its blocks read into the fit data and handed to
// the fit driver one by one, the data file asked once, refined files copied
// and read back, and damaged files refused with their box and a log line
// naming the file and the line.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "tof_peak_model.h"
#include "fit_results.h"
#include "fit_input_file.h"
#include "fit_test_support.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
using tlvr::at1;

namespace {

// These titles identify the prompts: answers are registered under them and the shown boxes are
// counted by them, so they have to match the program's texts exactly.
const std::string CAPTION = "Vantor message:";
const std::string CHOOSE_INPUT = "Select Profile fitting input file to edit";
const std::string CHOOSE_DATA = "Select a data file:";

// The pieces of a constant-wavelength block, changed by the cases.
struct Cwl_Block {
  // The defaults form a valid file, so a case that changes one piece is refused for that piece
  // alone.
  std::string title = "Two test peaks";
  // In order: the range, background points, peaks, cycles, a further setting, the instrument code
  // and the job type. The ninth value announces a following block when it is 1.
  std::string control = "  20.0  30.0  2  1  5  0  0  2  0  0  50  0  0  0";
  std::string waves = "1.540560 1.544390  <=  Lambda1 & Lambda2";
  // Nine lines of a value and its flag, in the order of parameter slots 1 to 9.
  std::vector<std::string> globals = {"0.5 1", "0.0 0", "0.0 0", "0.01 1", "-0.01 1",
                                      "0.02 1", "0.0 0", "0.5 1", "0.0 0"};
  std::vector<std::string> background = {"20.0 100.0 1", "30.0 110.0 1"};
  // Four values come first and then their four flags, unlike the globals, where a flag follows its
  // value.
  std::vector<std::string> peaks = {"25.0 1000.0 0.0 0.0 1 1 0 0"};
  std::string whole;  // the whole file instead of the pieces
  std::string text() const {
    // A nonempty whole bypasses the pieces, for files too damaged to be assembled from them.
    if (!whole.empty()) return whole;
    std::string t = title + "\n! Ang_init   Ang_fin  Nbac Npeak\n" + control + "\n" + waves + "\n";
    // Text behind the two numbers is part of the test: the reader has to stop after value and
    // flag.
    for (const auto& l : globals) t += l + "   ! a global parameter\n";
    t += "!  Background Parameters:\n";
    for (const auto& l : background) t += l + "\n";
    t += "!  Reflection Parameters:\n";
    for (const auto& l : peaks) t += l + "\n";
    return t;
  }
};

struct Tof_Block {
  // The last value plays the part of the ninth in a constant-wavelength block: 1 announces another
  // block.
  std::string control = " 5000.0 9000.0  2  1  5  0  2  0";
  std::vector<std::string> background = {"5000.0 10.0 1", "9000.0 12.0 1"};
  std::string text() const {
    std::string t = "A TOF job\n" + control + "\n 7000.0\n";
    // The six globals are 0.1 to 0.6, so a value read back tells which line it came from.
    for (int i = 1; i <= 6; ++i) t += "0." + std::to_string(i) + " 1\n";
    for (const auto& l : background) t += l + "\n";
    // A time-of-flight peak has six values followed by six flags.
    t += "7000.0 500.0 0.0 0.0 0.0 0.0 1 1 0 0 0 0\n";
    return t;
  }
};

// The fit drivers are replaced by callbacks that copy the global fit data, so element k of a list
// shows what block k + 1 handed over. Nothing is fitted, and the tests look at reading alone.
class VantorPik : public Started_Test {
 protected:
  std::vector<Cwl_Fit_Data> cwl_fits;
  std::vector<Tof_Fit_Data> tof_fits;
  void SetUp() override {
    Started_Test::SetUp();
    start_in("pik", "[OPTIONS]\n");
    // The fit data are global, so they are cleared here to keep values of one test out of the
    // next.
    cwl_fit = Cwl_Fit_Data{};
    tof_fit = Tof_Fit_Data{};
    drv::answer_button(CAPTION, 1, true);
    // Logging is switched on because the damaged files are also checked by their log lines.
    vp.log_file = true;
    write_file(dir->file("data.dat"), "20 100\n30 110\n");
  }
  // Runs the start on the file written under `name`; the data file is
  // answered when asked.
  void run_cwl(const std::string& name, const std::string& text) {
    write_file(dir->file(name), text);
    // Both answers are registered before the start, which asks for the files while it runs.
    drv::answer_file(CHOOSE_INPUT, dir->file(name));
    drv::answer_file(CHOOSE_DATA, dir->file("data.dat"));
    int flag = 0;
    cwl_profile_fitting_start(flag, [this](int&) {
      // A copy is taken at this moment because the next block is read into the same global
      // structure.
      cwl_fits.push_back(cwl_fit);
      return 0;
    });
  }
  void run_tof(const std::string& text) {
    write_file(dir->file("t.pik"), text);
    drv::answer_file(CHOOSE_INPUT, dir->file("t.pik"));
    drv::answer_file(CHOOSE_DATA, dir->file("data.dat"));
    int flag = 0;
    tof_profile_fitting_start(flag, [this](int&) {
      tof_fits.push_back(tof_fit);
      return 0;
    });
  }
  // Prompts pile up over a whole test, so callers note the number of boxes before a run and look
  // at those from that index on.
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const drv::Prompt_Info& p : drv::prompts())
      if (p.title == CAPTION) out.push_back(p.message);
    return out;
  }
};

struct Cwl_Case {
  const char* name;
  std::function<void(Cwl_Block&)> change;
  // The number of blocks that have to reach the fit driver; 0 means the file is refused before any
  // fit.
  std::size_t fits;
  std::string box;  // the first line of the first box, "" none
  std::function<void(const Cwl_Fit_Data&)> check;
  std::string reason = {};  // the end of the box's second line, after the file's name
};

// The first line of a box.
std::string first_line(const std::string& box) { return box.substr(0, box.find('\n')); }

}  // namespace

TEST_F(VantorPik, ConstantWavelengthFiles) {
  const std::vector<Cwl_Case> cases = {
      {"eight control values keep the other settings",
       [](Cwl_Block& b) { b.control = "20.0 30.0 2 1 5 0 0 2"; }, 1, "",
       [](const Cwl_Fit_Data& f) {
         // The loop presets weight 1, correlation 33 and IRF 1. The control line ends with the job
         // type, so these three must survive, while the cycles come from the file.
         EXPECT_EQ(f.Weight, 1);
         EXPECT_EQ(f.Corr, 33);
         EXPECT_EQ(f.IRF, 1);
         EXPECT_EQ(f.Ncyc, 5);
       }},
      {"a title beginning with ! is a comment", [](Cwl_Block& b) { b.title = "!not the title\n  Real title"; }, 1,
       "", [](const Cwl_Fit_Data& f) { EXPECT_EQ(f.title, "Real title"); }},
      {"comments between background lines, points widen the range",
       [](Cwl_Block& b) { b.background = {"19.0 100.0 1", "! a comment", "   ! another", "31.5 110.0 0"}; }, 1, "",
       [](const Cwl_Fit_Data& f) {
         // The control line says 20 to 30, but the outer background points lie at 19 and 31.5, so
         // the range has to grow to take them in.
         EXPECT_FLOAT_EQ(f.Ang_init, 19.0f);
         EXPECT_FLOAT_EQ(f.Ang_fin, 31.5f);
         // Slot 11 is the second background value, after nine globals and the first point. This
         // also shows that the comments between the points were not counted as points.
         EXPECT_FLOAT_EQ(f.value(11), 110.0f);
         EXPECT_EQ(f.flag(11), 0);
       }},
      {"job type 2 fits with the ratio 0 fixed, the rest as read", [](Cwl_Block&) {}, 1, "",
       [](const Cwl_Fit_Data& f) {
         // The file gives 0.5 with flag 1. Job type 2 has to override both, or the fit would
         // refine a second wavelength that it does not use.
         EXPECT_EQ(f.value(1), 0.0f);
         EXPECT_EQ(f.flag(1), 0);
         EXPECT_NEAR(f.lambda_ratio, 1.544390 / 1.540560, 1e-6);
         EXPECT_FLOAT_EQ(f.value(6), 0.02f);
         EXPECT_FLOAT_EQ(f.value(f.peak_index(1)), 25.0f);
         EXPECT_FLOAT_EQ(f.value(f.peak_index(1) + 1), 1000.0f);
         EXPECT_EQ(f.flag(f.peak_index(1) + 2), 0);
         EXPECT_EQ(vp.npeak, 1);
         EXPECT_TRUE(f.asymmetry_sl_only);
       }},
      {"title unreadable", [](Cwl_Block& b) { b.whole = "! only comments\n   ! and more\n"; }, 0,
       "! read title: unknown format !", nullptr},
      {"short control line", [](Cwl_Block& b) { b.control = "20.0 30.0 2 1 5 0 0"; }, 0,
       "! read ain, afin ...: unknown format !", nullptr},
      {"unreadable control value", [](Cwl_Block& b) { b.control = "20.0 30.0 two 1 5 0 0 2"; }, 0,
       "! read ain, afin ...: unknown format !", nullptr},
      {"instrument 2", [](Cwl_Block& b) { b.control = "20.0 30.0 2 1 5 0 2 2"; }, 0,
       "!  Format non compatible with Vantor !", nullptr},
      {"instrument 7", [](Cwl_Block& b) { b.control = "20.0 30.0 2 1 5 0 7 2"; }, 0,
       "!  Format non compatible with Vantor !", nullptr},
      {"wavelength line unreadable", [](Cwl_Block& b) { b.waves = "x.y"; }, 0, " ! Wrong PIK file format !", nullptr},
      {"Lambda1 of 0", [](Cwl_Block& b) { b.waves = "0.0 0.0"; }, 0, " ! Wrong PIK file format !", nullptr,
       ", line 4: Lambda1 must not be 0"},
      {"101 background points",
       [](Cwl_Block& b) {
         // Count and list agree at 101, so the refusal comes from the table size and not from a
         // file that ends early.
         b.control = "20.0 30.0 101 1 5 0 0 2";
         b.background.assign(101, "25.0 100.0 1");
       },
       0, " ! WARNING: too many background parameters !", nullptr},
      {"no background point", [](Cwl_Block& b) { b.control = "20.0 30.0 0 1 5 0 0 2"; }, 0,
       " ! Wrong PIK file format !", nullptr},
      {"more peaks than the tables hold", [](Cwl_Block& b) { b.control = "20.0 30.0 2 101 5 0 0 2"; }, 0,
       " ! Wrong PIK file format !", nullptr},
      {"unreadable global line", [](Cwl_Block& b) { b.globals[4] = "-0.01 one"; }, 0, " ! Wrong PIK file format !",
       nullptr},
      {"blank global line", [](Cwl_Block& b) { b.globals[8] = ""; }, 0, " ! Wrong PIK file format !", nullptr},
      {"file cut inside its peak lines",
       [](Cwl_Block& b) {
         // Three peaks are announced, but the second line breaks off after three values and the
         // third does not exist.
         b.control = "20.0 30.0 2 3 5 0 0 2";
         b.peaks = {"25.0 1000.0 0.0 0.0 1 1 0 0", "26.0 500.0 0.0"};
       },
       0, " ! Wrong PIK file format !", nullptr},
  };
  for (const Cwl_Case& c : cases) {
    SCOPED_TRACE(c.name);
    cwl_fits.clear();
    cwl_fit = Cwl_Fit_Data{};
    // These presets make the first case meaningful: a setting that was reset instead of kept would
    // differ from them.
    cwl_fit.Weight = 1;
    cwl_fit.Corr = 33;
    cwl_fit.IRF = 1;
    Cwl_Block b;
    c.change(b);
    const std::size_t before = boxes().size();
    // The log position is taken before the run, so since() gives the lines of this case and not
    // those of the cases before.
    Log_Lines log;
    run_cwl("case.pik", b.text());
    ASSERT_EQ(cwl_fits.size(), c.fits);
    const std::vector<std::string> shown = boxes();
    if (c.box.empty()) {
      EXPECT_EQ(shown.size(), before);
      EXPECT_TRUE(vp.click_on_ok);
    } else {
      // The first box of this run has the index before, since boxes are appended in the order
      // shown.
      ASSERT_GT(shown.size(), before);
      EXPECT_EQ(first_line(shown[before]), c.box);
      // The refused instrument code is reported in two boxes, the message and then the file's
      // name. Other refusals put file and line into the second line of one box.
      if (c.box.find("Format non compatible") != std::string::npos) {
        ASSERT_GT(shown.size(), before + 1);
        EXPECT_EQ(shown[before + 1], dir->file("case.pik"));
      } else {
        // The box says where and why, not the log alone.
        EXPECT_NE(shown[before].find("\n " + dir->file("case.pik") + ", line "), std::string::npos) << shown[before];
      }
      if (!c.reason.empty()) {
        EXPECT_EQ(shown[before], c.box + "\n " + dir->file("case.pik") + c.reason);
      }
      if (c.box == " ! Wrong PIK file format !") {
        EXPECT_FALSE(vp.click_on_ok);
        // The log names the file and the line.
        EXPECT_TRUE(has_line(log.since(), dir->file("case.pik") + ", line "));
      }
    }
    // This also holds for refused files: a count of 101 must not stay in the fit data, where later
    // loops would run past the tables.
    EXPECT_LE(cwl_fit.Nbac, cwl_max_background);
    EXPECT_LE(cwl_fit.Npeak, cwl_max_peaks);
    if (c.check && !cwl_fits.empty()) c.check(cwl_fits.front());
  }
}

TEST_F(VantorPik, InstrumentCodesSelectTheDataFormats) {
  // The two lists are read in pairs: code 0 gives format 2 and code 10 gives format 1, so the
  // format cannot be computed by adding a constant.
  const int inst[] = {0, 1, 3, 4, 5, 6, 8, 9, 10, 11};
  const int format[] = {2, 3, 4, 5, 6, 7, 8, 9, 1, 10};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(pik_data_format(inst[k]), format[k]) << inst[k];
  // A result of 0 means there is no format. Codes 2 and 7 lie inside the range and are refused
  // like the values outside it.
  for (int refused : {-1, 2, 7, 12, 1000}) EXPECT_EQ(pik_data_format(refused), 0) << refused;
  Cwl_Block b;
  // The seventh value is the instrument code, and 10 has to arrive as format 1 both in the current
  // setting and in the one kept for the fit.
  b.control = "20.0 30.0 2 1 5 0 10 2";
  run_cwl("case.pik", b.text());
  EXPECT_EQ(vp.Num_file_format, 1);
  EXPECT_EQ(vp.fit_file_format, 1);
  EXPECT_EQ(vp.fit_file_name, dir->file("data.dat"));
  EXPECT_EQ(vp.fichier_reduit, "data.dat");
}

TEST_F(VantorPik, TwoBlocksRunTwoFitsAndAskTheDataFileOnce) {
  Cwl_Block first, second;
  // The ninth value 1 makes the reader go on after the peak line, and the 0 in the second block
  // ends the job.
  first.control = "20.0 30.0 2 1 5 0 0 1 1";
  second.title = "Second job";
  second.control = "40.0 50.0 3 2 7 0 0 1 0";
  // Counts, range and cycles all differ from the first block, so anything left over from it would
  // show in the second fit.
  second.background = {"40.0 10.0 1", "45.0 11.0 1", "50.0 12.0 1"};
  second.peaks = {"44.0 10.0 0.0 0.0 1 1 0 0", "46.0 20.0 0.0 0.0 1 1 1 1"};
  run_cwl("two.pik", first.text() + second.text());
  ASSERT_EQ(cwl_fits.size(), 2u);
  EXPECT_EQ(prompts_titled(CHOOSE_DATA), 1);
  const Cwl_Fit_Data& f = cwl_fits[1];
  EXPECT_EQ(f.title, "Second job");
  EXPECT_EQ(f.Nbac, 3);
  EXPECT_EQ(f.Npeak, 2);
  EXPECT_EQ(f.Ncyc, 7);
  EXPECT_FLOAT_EQ(f.Ang_init, 40.0f);
  EXPECT_FLOAT_EQ(f.bg_pos(2), 45.0f);
  EXPECT_FLOAT_EQ(f.value(f.peak_index(2)), 46.0f);
  EXPECT_EQ(f.flag(f.peak_index(2) + 3), 1);
  EXPECT_FLOAT_EQ(f.value(1), 0.5f);  // job type 1 keeps the ratio
  EXPECT_TRUE(vp.click_on_ok);
}

TEST_F(VantorPik, ASecondBlockCutShortKeepsTheFirstFit) {
  Cwl_Block first;
  first.control = "20.0 30.0 2 1 5 0 0 2 1";
  // The first block is complete and announces another, but the text stops shortly after the second
  // title, before any background or peak line.
  run_cwl("cut.pik", first.text() + "Second job\n20.0 30.0 2 1\n1.54 0.0\n0.0 0\n");
  EXPECT_EQ(cwl_fits.size(), 1u);
  EXPECT_FALSE(vp.click_on_ok);
  // The last box is the one examined, since the refusal comes after the first block has been
  // fitted.
  const std::vector<std::string> shown = boxes();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(first_line(shown.back()), " ! Wrong PIK file format !");
}

TEST_F(VantorPik, ARefinedFileIsCopiedBesideItselfAndReadFromTheCopy) {
  Cwl_Block b;
  b.control = "20.0 30.0 2 1 5 0 0 3";  // a simulation: no data file asked
  bool copy_seen = false;
  write_file(dir->file("x.NEW"), b.text());
  drv::answer_file(CHOOSE_INPUT, dir->file("x.NEW"));
  int flag = 0;
  cwl_profile_fitting_start(flag, [&](int&) {
    // The check runs inside the driver, which shows that the copy is there before the fit begins
    // and not merely after it.
    copy_seen = fs::exists(dir->file("x.pik"));
    return 0;
  });
  EXPECT_TRUE(copy_seen);
  // The copy has to match byte for byte, and the refined file itself has to remain.
  EXPECT_EQ(read_file(dir->file("x.pik")), b.text());
  EXPECT_TRUE(fs::exists(dir->file("x.NEW")));
  EXPECT_EQ(vp.file_name(FILE_NAME_PIK), "x.pik");
  EXPECT_EQ(vp.fichier_reduit, "x.pik");
  EXPECT_EQ(prompts_titled(CHOOSE_DATA), 0);
}

TEST_F(VantorPik, ACancelledChoiceRunsNothing) {
  // Button 2 cancels the choice, so no file name reaches the reader.
  drv::answer_button(CHOOSE_INPUT, 2);
  int flag = 0, fits = 0;
  cwl_profile_fitting_start(flag, [&](int&) { return ++fits; });
  EXPECT_EQ(fits, 0);
  EXPECT_FALSE(vp.click_on_ok);
}

TEST_F(VantorPik, ARefinedResultFileStartsTheNextFitFromItsValues) {
  Cwl_Fit_Data& f = cwl_fit;
  f.Ang_init = 20.5f;
  f.Ang_fin = 31.25f;
  f.Nbac = 3;
  f.Npeak = 2;
  f.Ncyc = 8;
  // Job type 1 is needed for the round trip: type 2 would read the ratio back as 0 with flag 0,
  // and the 0.5 below would be lost.
  f.Jobt = 1;
  f.Corr = 40;
  f.Lambda1 = 1.540598f;
  f.Lambda2 = 1.544390f;
  const float globals[9] = {0.5f, 0.012f, 0.034f, 0.0123f, -0.0045f, 0.0067f, 0.001f, 0.345f, 0.0021f};
  for (int i = 1; i <= 9; ++i) {
    at1(f.cwl_params.pv, i) = globals[i - 1];
    // Odd slots are free and even ones fixed, so flags shifted by one line would not match.
    at1(f.cwl_params.code, i) = i % 2;
  }
  const float bg[3] = {20.5f, 26.0f, 31.25f};
  for (int i = 1; i <= 3; ++i) {
    f.bg_pos(i) = bg[i - 1];
    at1(f.cwl_params.pv, 9 + i) = 100.0f + i;
    at1(f.cwl_params.code, 9 + i) = 1;
  }
  const float peaks[8] = {24.123456f, 1234.56f, 0.0123f, -0.0456f, 28.654321f, 987.65f, 0.0f, 0.1f};
  for (int k = 0; k < 8; ++k) {
    at1(f.cwl_params.pv, f.peak_index(1) + k) = peaks[k];
    // The flags fall on k = 0, 3 and 6: the first and fourth value of peak 1 and the third of peak
    // 2. The two peaks thus have different patterns.
    at1(f.cwl_params.code, f.peak_index(1) + k) = k % 3 == 0 ? 1 : 0;
  }
  vp.fichier_reduit = "refined";
  quendo_files.code = dir->file("rt");
  const std::vector<float> none;
  // No points are passed, because the refined input file needs just the parameters.
  cwl_output_files(0, none, none, none, 0, 1.5f);
  // The snapshot is taken first because f refers to the global structure that the next line
  // clears.
  const Cwl_Fit_Data written = f;
  cwl_fit = Cwl_Fit_Data{};

  write_file(dir->file("data.dat"), "20 100\n30 110\n");
  drv::answer_file(CHOOSE_INPUT, dir->file("rt_PF.new"));
  drv::answer_file(CHOOSE_DATA, dir->file("data.dat"));
  int flag = 0;
  cwl_profile_fitting_start(flag, [this](int&) {
    cwl_fits.push_back(cwl_fit);
    return 0;
  });
  ASSERT_EQ(cwl_fits.size(), 1u);
  const Cwl_Fit_Data& r = cwl_fits[0];
  EXPECT_EQ(r.Nbac, 3);
  EXPECT_EQ(r.Npeak, 2);
  EXPECT_EQ(r.Ncyc, 8);
  EXPECT_EQ(r.Corr, 40);
  EXPECT_NEAR(r.Ang_init, 20.5f, 1e-4);
  EXPECT_NEAR(r.Ang_fin, 31.25f, 1e-4);
  EXPECT_NEAR(r.Lambda1, 1.540598f, 1e-6);
  EXPECT_NEAR(r.Lambda2, 1.544390f, 1e-6);
  const int npar = 9 + 3 + 8;
  for (int j = 1; j <= npar; ++j) {
    // The limit has an absolute part for values near 0 and a relative part for large ones: for the
    // intensity 1234.56 it is about 0.0025.
    EXPECT_NEAR(r.value(j), written.value(j), 2e-6 + 2e-6 * std::abs(written.value(j)))
        << j;
    EXPECT_EQ(r.flag(j), written.flag(j)) << j;
  }
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(r.bg_pos(i), written.bg_pos(i), 1e-4);
  EXPECT_TRUE(fs::exists(dir->file("rt_PF.pik")));

  // Values too wide for their columns (a ratio, an intensity, a background
  // a fit gone far can end on) are written whole, never as stars, and read
  // back as they were.
  cwl_fit = written;
  // Written in full with six decimals, this takes 21 characters, more than the 16 of its column,
  // where Fortran's fixed format would print stars.
  at1(cwl_fit.cwl_params.pv, 1) = -3.5e12f;
  at1(cwl_fit.cwl_params.pv, 10) = -7.25e13f;
  at1(cwl_fit.cwl_params.pv, cwl_fit.peak_index(1) + 1) = 4.2e15f;
  at1(cwl_fit.cwl_params.pv, cwl_fit.peak_index(2) + 2) = 1.0e9f;
  const Cwl_Fit_Data wide = cwl_fit;
  cwl_output_files(0, none, none, none, 0, 1.5f);
  // The search covers the whole file, so it fails for an overflow in any column. The file's text
  // is shown then.
  EXPECT_EQ(read_file(dir->file("rt_PF.new")).find('*'), std::string::npos) << read_file(dir->file("rt_PF.new"));
  cwl_fit = Cwl_Fit_Data{};
  cwl_fits.clear();
  drv::answer_file(CHOOSE_INPUT, dir->file("rt_PF.new"));
  drv::answer_file(CHOOSE_DATA, dir->file("data.dat"));
  cwl_profile_fitting_start(flag, [this](int&) {
    cwl_fits.push_back(cwl_fit);
    return 0;
  });
  ASSERT_EQ(cwl_fits.size(), 1u);
  for (int j = 1; j <= npar; ++j) {
    EXPECT_NEAR(cwl_fits[0].value(j), wide.value(j), 2e-6 + 2e-6 * std::abs(wide.value(j))) << j;
    EXPECT_EQ(cwl_fits[0].flag(j), wide.flag(j)) << j;
  }
}

// The cases follow the pattern of the constant-wavelength test, with the messages of the
// time-of-flight reader and its own limit on background points.
TEST_F(VantorPik, TimeOfFlightFiles) {
  struct Case {
    const char* name;
    std::function<std::string()> text;
    std::size_t fits;
    std::string box;
  };
  const std::vector<Case> cases = {
      {"a good file", [] { return Tof_Block{}.text(); }, 1, ""},
      {"title unreadable", [] { return std::string("! only a comment\n"); }, 0, "! Unknown format !"},
      {"control line short",
       [] {
         Tof_Block b;
         b.control = "5000 9000 2 1 5 0";
         return b.text();
       },
       0, "! Unknown format !"},
      {"background line unreadable",
       [] {
         Tof_Block b;
         b.background[1] = "9000.0 high 1";
         return b.text();
       },
       0, " ! Wrong PIK file format !"},
      {"61 background points",
       [] {
         Tof_Block b;
         b.control = " 5000.0 9000.0  61  1  5  0  2  0";
         // The list is as long as the announced count, so the limit is reached before the end of
         // the lines.
         b.background.assign(61, "7000 10 1");
         return b.text();
       },
       0, " ! WARNING: too many background parameters !"},
      {"two blocks",
       [] {
         Tof_Block a, b;
         a.control = " 5000.0 9000.0  2  1  5  0  2  1";
         b.background = {"4000.0 10.0 1", "9500.0 12.0 1"};
         return a.text() + b.text();
       },
       2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tof_fits.clear();
    tof_fit = Tof_Fit_Data{};
    const std::size_t before = boxes().size();
    run_tof(c.text());
    ASSERT_EQ(tof_fits.size(), c.fits);
    const std::vector<std::string> shown = boxes();
    if (c.box.empty()) {
      EXPECT_EQ(shown.size(), before);
    } else {
      ASSERT_GT(shown.size(), before);
      EXPECT_EQ(first_line(shown[before]), c.box);
    }
    EXPECT_LE(tof_fit.Nbac, tof_max_background);
  }
  // The good file's values, and the second block's range widened to its
  // background points.
  tof_fits.clear();
  run_tof(Tof_Block{}.text());
  ASSERT_EQ(tof_fits.size(), 1u);
  const Tof_Fit_Data& f = tof_fits[0];
  EXPECT_FLOAT_EQ(f.d_to_tof, 7000.0f);
  // Slot 6 is the last global, and slot 8 the second background value after six globals and one
  // point.
  EXPECT_FLOAT_EQ(f.value(6), 0.6f);
  EXPECT_FLOAT_EQ(f.value(8), 12.0f);
  EXPECT_FLOAT_EQ(f.value(f.peak_index(1) + 1), 500.0f);
  EXPECT_EQ(f.flag(f.peak_index(1) + 2), 0);
  EXPECT_EQ(vp.Num_file_format, 2);
  Tof_Block a, b;
  a.control = " 5000.0 9000.0  2  1  5  0  2  1";
  b.background = {"4000.0 10.0 1", "9500.0 12.0 1"};
  tof_fits.clear();
  run_tof(a.text() + b.text());
  ASSERT_EQ(tof_fits.size(), 2u);
  // The second control line says 5000 to 9000, while its background points lie at 4000 and 9500
  // and have to widen the range on both sides.
  EXPECT_FLOAT_EQ(tof_fits[1].TOF_init, 4000.0f);
  EXPECT_FLOAT_EQ(tof_fits[1].TOF_fin, 9500.0f);
}

// The refined input file of a time-of-flight job names the instrument code
// of its data's format: read back, it asks the data file in that format
// again (an X-Y pattern: code 10, format 1), with every value it holds.
TEST_F(VantorPik, ARefinedTimeOfFlightFileAsksItsDataInTheirFormat) {
  load_quietly(dir->file("tof.xy"), "5000 10\n7000 500\n9000 12\n", 1);
  ASSERT_GE(vp.Npat, 1);
  // The format belongs to the loaded pattern, and from it the writer has to derive the instrument
  // code. Without this pattern the check at the end would mean nothing.
  ASSERT_EQ(vp.data_file(vp.Npat).format, 1);
  Tof_Fit_Data& f = tof_fit;
  f = Tof_Fit_Data{};
  f.Nbac = 2, f.Npeak = 1, f.Ncyc = 6, f.d_to_tof = 7000.0f, f.TOF_init = 5000.0f, f.TOF_fin = 9000.0f;
  f.bg_pos(1) = 5000.0f, f.bg_pos(2) = 9000.0f;
  f.tof_params.np = f.Nbac + 6 + 6 * f.Npeak;
  // Six globals, two background values and six peak values, in slot order.
  const float values[14] = {0.12f, 0.03f, 0.0f, 12.0f, 0.0f, 0.0f, 10.0f, 12.0f, 7000.25f, 500.5f, 0, 0, 0, 0};
  for (int j = 1; j <= f.tof_params.np; ++j) {
    at1(f.tof_params.pv, j) = values[j - 1];
    // Free are slots 1 and 2 and everything from 7 on; the four globals 3 to 6 stay fixed, so both
    // flag values occur in the file.
    at1(f.tof_params.code, j) = j <= 2 || j >= 7 ? 1 : 0;
  }
  quendo_files.code = dir->file("tofjob");
  vp.fichier_reduit = "tof.xy";
  const std::vector<float> x = {5000.0f, 7000.0f, 9000.0f}, y = {10.0f, 500.0f, 12.0f}, yc = {10.0f, 499.0f, 12.0f};
  tof_output_files(3, x, y, yc);
  // As in the constant-wavelength round trip, the copy is made before the reference f is used to
  // clear the global data.
  const Tof_Fit_Data written = f;
  f = Tof_Fit_Data{};
  // The format is set to 0 so that the 1 expected below must come from the instrument code in the
  // file, not from the earlier load.
  vp.Num_file_format = 0;
  drv::answer_file(CHOOSE_INPUT, dir->file("tofjob_PF.new"));
  drv::answer_file(CHOOSE_DATA, dir->file("tof.xy"));
  int flag = 0;
  tof_profile_fitting_start(flag, [this](int&) {
    tof_fits.push_back(tof_fit);
    return 0;
  });
  ASSERT_EQ(tof_fits.size(), 1u);
  EXPECT_EQ(vp.Num_file_format, 1);
  EXPECT_EQ(vp.fit_file_format, 1);
  const Tof_Fit_Data& r = tof_fits[0];
  EXPECT_EQ(r.Nbac, 2);
  EXPECT_EQ(r.Npeak, 1);
  EXPECT_EQ(r.Ncyc, 6);
  EXPECT_FLOAT_EQ(r.d_to_tof, 7000.0f);
  // The loop runs to the count of the copy, all 14 parameters, and compares the flags as well as
  // the values.
  for (int j = 1; j <= written.tof_params.np; ++j) {
    EXPECT_NEAR(r.value(j), written.value(j), 1e-4 * std::abs(written.value(j)) + 1e-4) << j;
    EXPECT_EQ(r.flag(j), written.flag(j)) << j;
  }
}
