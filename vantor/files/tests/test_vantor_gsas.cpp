// Bank files (format 11), .cpi files (12) and the .txt and .asc exports (15)
// through the loader.
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;

namespace {

class VantorGsas : public Reader_Test {};

// "Type of GSAS data" answered with its first (constant wavelength) or second
// (time of flight) button; `repeat` answers every later question so.
void gsas_kind(int choice, bool repeat = false) {
  drv::answer("      Type of GSAS data       ", [choice](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, choice);
    return drv::Prompt_Reply{tlvr::realwin::IDOK};
  }, repeat);
}
int gsas_questions() {
  int n = 0;
  for (const drv::Prompt_Info& p : drv::prompts()) n += p.title == "      Type of GSAS data       " ? 1 : 0;
  return n;
}

std::vector<long> repeated(long value, int count) { return std::vector<long>(static_cast<std::size_t>(count), value); }

std::string std_bank(int points, const std::string& line) {
  return line + "\n" + integer_groups({repeated(4, points), repeated(400, points)}, {2, 6}, 10);
}

// A standard bank of time-of-flight intensities, one F8 field a point.
std::string tof_bank(int points, const std::string& line) {
  return line + "\n" + integer_groups({repeated(400, points)}, {8}, 10);
}

}  // namespace

TEST_F(VantorGsas, ConstantWavelengthStandardBanks) {
  start();
  gsas_kind(1);
  ASSERT_TRUE(load("a.gsa", "title\ninstrument line\n" + std_bank(2000, "BANK 1 2000 200 CONST 1000.0 2.0 0 0 STD"), 11));
  EXPECT_EQ(n(), 2000);
  EXPECT_FLOAT_EQ(x(1), 10.0f);
  EXPECT_NEAR(x(2) - x(1), 0.02f, 1e-5);
  EXPECT_NEAR(x(2000), 49.98f, 1e-3);
  EXPECT_FLOAT_EQ(s(1), 10.0f) << "sqrt(400 / 4)";
  EXPECT_TRUE(vp.raw_sigma(1));
  EXPECT_EQ(vp.gsas_type, 1);
  EXPECT_EQ(vp.PX_format(1), 12);
  EXPECT_FALSE(vp.data_tof);

  // Three banks, one question; a bank line without TYPE is standard data.
  const int asked = gsas_questions();
  gsas_kind(1);
  const std::string three = "t\n" + std_bank(5, "BANK 1 5 1 CONST 1000 2 0 0 STD") +
                            std_bank(5, "BANK 2 5 1 CONST 2000 2") + std_bank(5, "BANK 3 5 1 CONST 3000 2 0 0 STD");
  vp.Npat = vp.nb_pattern_to_plot = 0;
  ASSERT_TRUE(load("three.gsa", three, 11));
  EXPECT_EQ(vp.Npat, 3);
  EXPECT_EQ(gsas_questions() - asked, 1);
  EXPECT_FLOAT_EQ(x(1, 2), 20.0f);
  EXPECT_FLOAT_EQ(x(5, 3), 30.08f);
  EXPECT_EQ(vp.data_file(3).name, "three.gsa");
}

TEST_F(VantorGsas, EnterAnswersTheKindQuestionAndEscapeOrCancelAbandonsTheFile) {
  start();
  ASSERT_TRUE(load("shown.xy", "10 1\n11 2\n", 1));
  const Store_State before = Store_State::now();
  // "Time of flight data" is chosen, then the key is pressed or Cancel
  // clicked; the responder answers with the other button, so what is read is
  // the key's or the button's doing.
  struct Case {
    const char* what;
    int key;  // 0: the Cancel button is clicked
    int other_button;
    bool opened;
  };
  for (const Case& c : {Case{"Escape cancels: the file is not opened", drv::KeyEscape, tlvr::realwin::IDOK, false},
                        Case{"Cancel: the file is not opened", 0, tlvr::realwin::IDOK, false},
                        Case{"Enter presses OK", drv::KeyEnter, tlvr::realwin::IDCANCEL, true}}) {
    SCOPED_TRACE(c.what);
    // A file opened goes to a new plot; one abandoned beside the pattern
    // shown leaves it as it was.
    vp.data_tof = false;
    vp.Npat = vp.nb_pattern_to_plot = c.opened ? 0 : 1;
    drv::answer("      Type of GSAS data       ", [&c](const drv::Prompt_Info& p) {
      drv::click_check(p.dialog, 2);
      if (c.key != 0) drv::dialog_key(p.dialog, c.key);
      else drv::push_button(p.dialog, 4);
      return drv::Prompt_Reply{c.other_button};
    });
    EXPECT_EQ(load("keys.gsa", "title\n" + tof_bank(5, "BANK 1 5 1 CONST 1000.0 2.0 0 0 STD"), 11), c.opened);
    if (c.opened) {
      EXPECT_TRUE(vp.data_tof);
      EXPECT_EQ(vp.gsas_type, -1);
      EXPECT_EQ(n(), 5);
    } else {
      EXPECT_FALSE(vp.data_tof) << "the kind stays";
      EXPECT_TRUE(Store_State::now() == before);
    }
  }
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

// Records beyond the points the BANK line declares (a last record written
// twice, one record more than the points) belong to no bank and are passed:
// the bank opens with its points, as the engine reads it. A last record cut
// inside a field gives no point of that field, and a box says how many
// points the BANK line declares and how many were read, and where the
// reading ended.
TEST_F(VantorGsas, RecordsBeyondTheBankArePassedAndACutFieldIsNoPoint) {
  start();
  const std::string three = "t\nBANK 1 3 1 CONST 1000 2 0 0 STD\n" + integer_groups({{1, 1, 1}, {400, 401, 402}}, {2, 6}, 10);
  std::string fxye = "t\nBANK 1 4 4 CONST 1000 10 0 0 FXYE\n";
  for (int i = 0; i < 4; ++i) fxye += std::to_string(1000 + 10 * i) + " " + std::to_string(50 + i) + " 2\n";
  struct Case {
    std::string name, text;
    int points;
    float y_last;
    std::string box;  // the box of a short bank, empty when none
  };
  const std::vector<Case> cases = {
      {"one.gsa", three + " 1   403\n", 3, 402.0f, ""},
      {"again.gsa", fxye + "1030 53 2\n", 4, 53.0f, ""},
      {"more.gsa", fxye + "1040 54 2\n1050 55 2\n", 4, 53.0f, ""},
      // "   410" cut to "   4": the field is not whole.
      {"cut.gsa", "t\nBANK 1 30 3 CONST 1000 2 0 0 STD\n" + integer_groups({repeated(1, 20), repeated(400, 20)}, {2, 6}, 10) +
                      " 1   409 1   4\n",
       21, 409.0f, "GSAS bank 1: the BANK line declares 30 points, only 21 were read (line 5 is cut short)"},
  };
  gsas_kind(1, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vp.Npat = vp.nb_pattern_to_plot = 0;
    const std::size_t shown = drv::prompts().size();
    if (!c.box.empty()) expect_box(file_title(c.name));
    ASSERT_TRUE(load(c.name, c.text, 11)) << last_message();
    EXPECT_EQ(n(), c.points);
    EXPECT_FLOAT_EQ(y(c.points), c.y_last);
    std::vector<std::string> boxes;
    for (std::size_t k = shown; k < drv::prompts().size(); ++k)
      if (drv::prompts()[k].title != "      Type of GSAS data       ") boxes.push_back(drv::prompts()[k].message);
    EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
  }
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

// Time-of-flight banks open in their own units: a bank of logarithmic bins,
// or one whose start is no angle, without the question; a bank of constant
// steps that could be either, as the question is answered. Each is named by
// its number in the file, whichever pattern it becomes.
TEST_F(VantorGsas, TimeOfFlightBanksOpenInTheirUnitsUnderTheirNumber) {
  start();
  std::string slog = "A time-of-flight bank\nBANK 2 5 5 SLOG 10000 10020.01 0.0005 0 FXYE\n";
  float t = 10000.0f;
  for (int i = 0; i < 5; ++i, t *= 1.0005f) slog += tlvr::fortran_io::fmt("(f12.3,2f10.3)", t, 20.0f + i, 2.0f) + "\n";
  std::string far = "t\nBANK 4 3 1 CONST 30000 10 0 0 FXYE\n30000 5 1\n30010 6 1\n30020 7 1\n";
  std::string near = "t\nBANK 2 20 20 CONST 10000 10 0 0 FXYE\n";
  for (int i = 0; i < 20; ++i) near += std::to_string(10000 + 10 * i) + " 100 10\n";
  const int asked = gsas_questions();

  ASSERT_TRUE(load("slog.gsa", slog, 11)) << last_message();
  EXPECT_EQ(n(), 5);
  EXPECT_FLOAT_EQ(x(1), 10000.0f);
  EXPECT_TRUE(vp.data_tof);
  EXPECT_EQ(vp.gsas_type, -1);
  EXPECT_EQ(vp.data_file(1).name, "BANK_2");

  ASSERT_TRUE(load("far.gsa", far, 11)) << last_message();
  EXPECT_FLOAT_EQ(x(3, 2), 30020.0f);
  EXPECT_EQ(vp.data_file(2).name, "BANK_4");
  EXPECT_EQ(gsas_questions(), asked) << "the file shows its kind";

  gsas_kind(2);
  ASSERT_TRUE(load("near.gsa", near, 11)) << last_message();
  EXPECT_EQ(gsas_questions(), asked + 1);
  EXPECT_FLOAT_EQ(x(1, 3), 10000.0f);
  EXPECT_FLOAT_EQ(x(20, 3), 10190.0f);
  EXPECT_FLOAT_EQ(y(1, 3), 100.0f);
  EXPECT_EQ(vp.data_file(3).name, "BANK_2");
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

TEST_F(VantorGsas, RecordTypesAndTheirAbscissae) {
  start();
  expect_box("Vantor message: GSAS data");
  EXPECT_FALSE(load("esd.gsa", "t\nBANK 1 5 1 RALF 1000 2 0 0 ESD\n", 11));
  EXPECT_EQ(last_message(), "=> Only BINTYP=CONST is allowed for ESD data\ndata file " + dir->file("esd.gsa") +
                                ", line 2, the BANK line: ESD data need CONST binning, not RALF");
  expect_box("Vantor message: GSAS data");
  EXPECT_FALSE(load("odd.gsa", "t\nBANK 1 5 1 CONST 1000 2 0 0 WHAT\n", 11));
  EXPECT_EQ(last_message(), " !! WHAT keyword not recognized by Vantor !!\ndata file " + dir->file("odd.gsa") +
                                ", line 2, the BANK line: the data type \"WHAT\" is none of STD, ESD, ALT, FXY and FXYE");
  EXPECT_EQ(vp.Npat, 0);

  gsas_kind(2);
  ASSERT_TRUE(load("tof.gsa", "t\nBANK 1 3 1 CONST 1000 10 0 0 FXYE\n1000 5 1\n1010 6 0\n1020 7 2\n", 11));
  EXPECT_FLOAT_EQ(x(1), 1000.0f) << "time of flight kept as stored";
  EXPECT_FLOAT_EQ(x(3), 1020.0f);
  EXPECT_FLOAT_EQ(s(2), 1.0f);
  EXPECT_TRUE(vp.data_tof);
  EXPECT_EQ(vp.gsas_type, -1);
  EXPECT_EQ(vp.data_file(1).name, "BANK_1");

  // A new plot and a constant-wavelength file: its abscissae in centidegrees.
  vp.Npat = vp.nb_pattern_to_plot = 0;
  vp.data_tof = false, vp.data_2theta = true;
  gsas_kind(1);
  ASSERT_TRUE(load("cw.gsa", "t\nBANK 1 2 1 CONST 1000 10 0 0 FXY\n1000 25\n1010 0\n", 11));
  EXPECT_FLOAT_EQ(x(1), 10.0f);
  EXPECT_FLOAT_EQ(x(2), 10.1f);
  EXPECT_FLOAT_EQ(y(2), 0.0f) << "a count of zero stays zero, as the engine reads it";
  EXPECT_FLOAT_EQ(s(2), 1.0f);
  EXPECT_FLOAT_EQ(s(1), 5.0f);
  EXPECT_EQ(vp.gsas_type, 1);

  // ALT with RALF bins: X in 1/32, counts per 1000 units.
  vp.Npat = vp.nb_pattern_to_plot = 0;
  const std::string alt = "t\nBANK 1 3 1 RALF 32000 32 0 0 ALT\n   32000   10.0  0.5   32032   10.0  0.5   32096   10.0  0.5\n";
  ASSERT_TRUE(load("alt.gsa", alt, 11));
  // The last point has no bin to the next one: like the engine, the plot
  // leaves it out.
  EXPECT_EQ(n(), 2);
  EXPECT_FLOAT_EQ(x(1), 1000.0f);
  EXPECT_FLOAT_EQ(x(2), 1001.0f);
  EXPECT_FLOAT_EQ(y(1), 10000.0f);
  EXPECT_FLOAT_EQ(y(2), 5000.0f);
  EXPECT_FLOAT_EQ(s(2), 250.0f);

  // A heading of any length before the BANK line, as the engine reads it.
  vp.Npat = vp.nb_pattern_to_plot = 0;
  gsas_kind(1);
  ASSERT_TRUE(load("long.gsa", "1\n2\n3\n4\n5\n6\n7\n8\n9\nBANK 1 2 2 CONST 1000 10 0 0 FXY\n1000 2\n1010 4\n", 11));
  EXPECT_EQ(n(), 2);
  EXPECT_FLOAT_EQ(y(2), 4.0f);
  expect_box("Vantor message: GSAS data");
  EXPECT_FALSE(load("nobank.gsa", "1\n2\n3\n4\n5\n6\n7\n1 2\n3 4\n", 11));
  EXPECT_EQ(last_message().substr(0, last_message().find('\n')), "=> Error in the input GSAS-file: BANK not found!");
  EXPECT_NE(last_message().find(dir->file("nobank.gsa")), std::string::npos) << last_message();
  EXPECT_EQ(vp.Npat, 1);
}

TEST_F(VantorGsas, CpiFiles) {
  start();
  std::string text = "comment\n10.0\n80.0\n0.02\nCu\n1.5406\nother header\nSCANDATA\n";
  for (int i = 0; i < 3501; ++i) text += std::to_string(i % 7) + "\n";
  ASSERT_TRUE(load("a.cpi", text, 12));
  EXPECT_EQ(n(), 3501);
  EXPECT_NEAR(x(3501), 80.0f, 1e-3);
  EXPECT_FLOAT_EQ(y(8), 0.0f);
  EXPECT_FLOAT_EQ(s(8), 1.0f);
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.5406f);
  expect_box(file_title("b.cpi"));
  EXPECT_FALSE(load("b.cpi", "comment\n10.0\n80.0\n0.02\nCu\n1.5406\n1\n2\n", 12));
  EXPECT_EQ(last_message(), "! Erroneous format !");
  expect_box(error_title("c.cpi"));
  EXPECT_FALSE(load("c.cpi", "comment\n10.0\n10.4\n0.1\nCu\n1.5\nSCANDATA\n1\n2\n3\n", 12));
  EXPECT_EQ(last_message(), "Error reading the data: point 4, the file ends after line 10");
  expect_box(file_title("d.cpi"));
  EXPECT_FALSE(load("d.cpi", "comment\n10.0\n9.0\n0.1\n", 12));
  EXPECT_EQ(last_message(), "! THmin <= THmax !");
  EXPECT_EQ(vp.Npat, 1);
}

TEST_F(VantorGsas, TextExports) {
  start();
  ASSERT_TRUE(load("a.txt", "Sample\tMy sample\nStart\t10\nStop\t10.2\nStep\t0.1\n10.00\t5\n10.15\t6\n10.20\t7\n", 15));
  EXPECT_EQ(n(), 3);
  EXPECT_FLOAT_EQ(x(2), 10.15f) << "X from the data";
  EXPECT_EQ(vp.legend_main.text, "My sample");
  EXPECT_NEAR(vp.step, 0.1f, 1e-6);
  ASSERT_TRUE(load("b.txt", "10 5\n10.1 6\n10.2 7\n10.3 8\n", 15));
  EXPECT_EQ(n(2), 4) << "no header: the data from the first line, one point a line";
  EXPECT_FLOAT_EQ(y(4, 2), 8.0f);
  ASSERT_TRUE(load("c.txt", "20,5\n", 15));
  EXPECT_EQ(n(3), 1);
  EXPECT_FLOAT_EQ(vp.step, 0.0f) << "one point: a step of 0";

  const std::string head = "*SAMPLE\t= my asc\n*WAVE_LENGTH1\t= 1.54\n*START\t=  10\n*STOP\t= 10.4\n*STEP\t= 0.1\n";
  ASSERT_TRUE(load("a.asc", head + "*COUNT\t= 5\n1, 2, 3\n4,5\n*END\n", 15));
  EXPECT_EQ(n(4), 5);
  EXPECT_FLOAT_EQ(y(5, 4), 5.0f) << "commas read as blanks";
  EXPECT_NEAR(x(5, 4), 10.4f, 1e-5);
  EXPECT_FLOAT_EQ(vp.alpha1, 1.54f);
  EXPECT_EQ(vp.legend_main.text, "my asc");
  expect_box(error_title("b.asc"));
  EXPECT_FALSE(load("b.asc", head + "*COUNT\t= 6\n1, 2, 3\n4,5\n", 15));
  EXPECT_EQ(last_message(), "Error reading the data: point 6, the file ends after line 8");
  expect_box(file_title("c.asc"));
  EXPECT_FALSE(load("c.asc", head, 15));
  EXPECT_EQ(last_message(), "! Erroneous format !");
  expect_box("Vantor warning:");
  EXPECT_FALSE(load("d.gsa", "10 5\n", 15)) << "only .txt and .asc files";
  EXPECT_EQ(vp.Npat, 4);
  // A line of a tab alone among the points is a blank line.
  ASSERT_TRUE(load("tab.txt", "10 5\n10.1 6\n\t\n10.2 7\n", 15)) << last_message();
  EXPECT_EQ(n(5), 3);
  EXPECT_FLOAT_EQ(y(3, 5), 7.0f);
}

// A text export of several blocks, each with its header and its points
// from the same start, gives a pattern a block, named by its place.
TEST_F(VantorGsas, TextExportsOfSeveralBlocksGiveAPatternABlock) {
  start();
  ASSERT_TRUE(load("one.txt", "10 5\n11 6\n", 15));
  std::string text;
  for (int b = 1; b <= 3; ++b) {
    text += "Sample\tblock " + std::to_string(b) + "\nStart\t0\nStop\t3\nStep\t1\n";
    for (int i = 0; i <= 3; ++i) text += std::to_string(i) + ".0\t" + std::to_string(100 * b + i) + "\n";
  }
  ASSERT_TRUE(load("blocks.txt", text, 15)) << last_message();
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_EQ(vp.nb_pattern_to_plot, 4);
  for (int b = 1; b <= 3; ++b) {
    SCOPED_TRACE(b);
    const int p = 1 + b;
    EXPECT_EQ(vp.data_file(p).name, "scan_#" + std::to_string(b));
    EXPECT_EQ(vp.data_file(p).path, dir->file("blocks.txt"));
    EXPECT_EQ(vp.data_file(p).number_in_file, b);
    ASSERT_EQ(n(p), 4);
    for (int i = 1; i <= 4; ++i) {
      EXPECT_FLOAT_EQ(x(i, p), static_cast<float>(i - 1));
      EXPECT_FLOAT_EQ(y(i, p), static_cast<float>(100 * b + i - 1));
    }
  }
  EXPECT_EQ(vp.data_file(1).name, "one.txt") << "the pattern shown before stays";
  ASSERT_TRUE(load("two.txt", "20 5\n21 6\n", 15));
  EXPECT_EQ(vp.Npat, 5);
  EXPECT_EQ(vp.data_file(5).name, "two.txt");
}

TEST_F(VantorGsas, DamagedFilesLeaveTheStore) {
  start("[DIMENSIONS OF ARRAYS]\n 5\n 2000\n 100\n");
  ASSERT_TRUE(load("good.txt", "10 5\n11 6\n", 15));
  const Store_State before = Store_State::now();
  struct Case {
    const char* name;
    int format;
    std::string text;
    std::string title, message;
  };
  const std::vector<Case> cases = {
      {"bad.gsa", 11, "t\nBANK 1 3 1 CONST 1000 10 0 0 FXYE\n1000 5 1\n1010 x 0\n", "Vantor message: GSAS data",
       "! Error in the GSAS file !\ndata file " + dir->file("bad.gsa") +
           ", line 4, an x, y, e record of the FXYE bank: Bad real number 'x' for item 2 at column 6 of list input"},
      {"empty.gsa", 11, "t\nBANK 1 99999 1 CONST 1000 10 0 0 FXY\n", "Vantor message: GSAS data",
       "! Error in the GSAS file !\ndata file " + dir->file("empty.gsa") +
           ", line 3: the bank holds no data record that reads"},
      {"big.gsa", 11, "t\nBANK 1 2001 2001 CONST 1000 10 0 0 FXY\n" + free_values(2 * 2001, 2), "Vantor message:",
       "! NPTS = 2001. Please increase MaxPoints in \"vantor.set !"},
      {"bad.txt", 15, "10 5\n11 x\n", "E", "Error reading X and Y data at line 2"},
      {"big.asc", 15, "*COUNT\t= 2001\n", "Vantor message:", "! NPTS = 2001. Please increase MaxPoints in \"vantor.set !"},
      {"bin.cpi", 12, std::string("\x01\x02\n\xff\xfe\n", 6), "E", ": line 2 (2Theta_min)"},
  };
  gsas_kind(1, true);
  for (const Case& c : cases) {
    expect_box(c.title == "E" ? error_title(c.name) : c.title);
    EXPECT_FALSE(load(c.name, c.text, c.format)) << c.name;
    EXPECT_EQ(last_message(), c.message) << c.name;
    EXPECT_TRUE(Store_State::now() == before) << c.name;
  }
  // A bank shorter than its BANK line: the points it holds, as the engine
  // reads them.
  expect_box(file_title("cut.gsa"));
  ASSERT_TRUE(load("cut.gsa", std_bank(20, "BANK 1 30 2 CONST 1000 2 0 0 STD"), 11));
  EXPECT_EQ(last_message(),
            "GSAS bank 1: the BANK line declares 30 points, only 20 were read (the file ends after line 3)");
  EXPECT_EQ(n(2), 20);
  EXPECT_FLOAT_EQ(x(20, 2), 10.38f);
  vp.Npat = 1;
  // More banks than the store holds: those that fit, with the warning.
  std::string banks = "t\n";
  for (int b = 1; b <= 6; ++b) banks += std_bank(2, "BANK " + std::to_string(b) + " 2 1 CONST 1000 2 0 0 STD");
  expect_box("Vantor warning:");
  ASSERT_TRUE(load("banks.gsa", banks, 11));
  EXPECT_EQ(last_message(), "!! Max_Patterns =   5 in Vantor.set !!");
  EXPECT_EQ(vp.Npat, 5);
  EXPECT_EQ(n(5), 2);
}

// .asc keyword lines as their writers write them, a tab or blanks before
// "=", give the same points; a *START or *STEP cut to its keyword, missing
// or giving a step of 0, and a *STOP that is not where the start, the step
// and the count put the last point, are refused at their line, the store as
// it was.
TEST_F(VantorGsas, AscHeadersReadAsWrittenAndTheirGridChecked) {
  start();
  struct Good {
    const char* name;
    std::string text;
  };
  const std::vector<Good> good = {
      {"tab.asc", "*SAMPLE\t= s\n*START\t= 10.0\n*STOP\t= 10.2\n*STEP\t= 0.1\n*COUNT\t= 3\n1, 2, 3\n*END\n"},
      {"blank.asc", "*SAMPLE = s\n*START  =  10.0\n*STOP = 10.2\n*STEP = 0.1\n*COUNT = 3\n1, 2, 3\n*END\n"},
      {"crlf.asc", "*SAMPLE\t= s\r\n*START\t= 10.0\r\n*STOP\t= 10.2\r\n*STEP\t= 0.1\r\n*COUNT\t= 3\r\n1, 2, 3\r\n*END\r\n"},
      {"no_stop.asc", "*START = 10\n*STEP = 0.1\n*COUNT = 3\n1 2 3\n"},
      {"one.asc", "*START = 10\n*COUNT = 1\n5\n"},
      {"stop_within.asc", "*START = 10.00\n*STOP = 10.21\n*STEP = 0.10\n*COUNT = 3\n1 2 3\n"},
  };
  for (const Good& g : good) {
    SCOPED_TRACE(g.name);
    ASSERT_TRUE(load(g.name, g.text, 15)) << last_message();
    const int p = vp.Npat;
    const int n_points = std::string(g.name) == "one.asc" ? 1 : 3;
    ASSERT_EQ(n(p), n_points);
    for (int i = 1; i <= n_points; ++i) EXPECT_FLOAT_EQ(x(i, p), static_cast<float>(10.0 + 0.1 * (i - 1))) << i;
  }
  const Store_State before = Store_State::now();
  struct Bad {
    const char* name;
    std::string text, message;
  };
  const std::string tail = "*COUNT\t= 3\n1, 2, 3\n";
  const std::vector<Bad> bad = {
      {"cut_start.asc", "*START\n*STOP\t= 10.2\n*STEP\t= 0.1\n" + tail,
       "Error readind the \"*START\" field at line 1: it gives no value"},
      {"empty_start.asc", "*START\t=\n*STOP\t= 10.2\n*STEP\t= 0.1\n" + tail,
       "Error readind the \"*START\" field at line 1: it gives no value"},
      {"cut_step.asc", "*START\t= 10\n*STOP\t= 10.2\n*STEP\t=\n" + tail,
       "Error readind the \"*STEP\" field at line 3: it gives no value"},
      {"no_start.asc", "*STOP\t= 10.2\n*STEP\t= 0.1\n" + tail,
       "Error reading the header: no *START line before the *COUNT line (line 3) gives the x of the first point"},
      {"no_step.asc", "*START\t= 10\n*STOP\t= 10.2\n" + tail,
       "Error reading the header: no *STEP line before the *COUNT line (line 3) gives the step of the points"},
      {"zero_step.asc", "*START\t= 10\n*STOP\t= 10.2\n*STEP\t= 0\n" + tail,
       "Error readind the \"*STEP\" field at line 3: a step of 0 puts the 3 points at one x"},
      {"far_stop.asc", "*START\t= 10\n*STOP\t= 99\n*STEP\t= 0.1\n" + tail,
       "Error readind the \"*STOP\" field at line 2: 99 is not where the start 10, the step 0.1 and the 3 points of "
       "*COUNT put the last point (10.2)"},
      // Within the half hundredths of the stop, the start and twice the step
      // (0.02) a stop reads; 10.23 lies beyond.
      {"near_stop.asc", "*START\t= 10.00\n*STOP\t= 10.23\n*STEP\t= 0.10\n" + tail,
       "Error readind the \"*STOP\" field at line 2: 10.23 is not where the start 10.00, the step 0.10 and the 3 "
       "points of *COUNT put the last point (10.2)"},
      {"cut_count.asc", "*START\t= 10\n*STEP\t= 0.1\n*COUNT\t=\n1, 2, 3\n",
       "Error readind the \"*COUNT\" field at line 3: it gives no count of points"},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.name);
    expect_box(error_title(c.name));
    EXPECT_FALSE(load(c.name, c.text, 15));
    EXPECT_EQ(last_message(), c.message);
    EXPECT_TRUE(Store_State::now() == before);
  }
}

// A .asc file of several groups is read as the one pattern of its first: a
// *GROUP_COUNT above 1 is refused at its line, and so is a second group
// after the *END of the first (a file without the count); the end of the
// file (*EOF) after the group reads.
TEST_F(VantorGsas, AnAscFileOfSeveralGroupsIsRefusedAtItsLine) {
  start();
  const std::string group = "*BEGIN\n*START\t=  10\n*STOP\t= 10.2\n*STEP\t= 0.1\n*COUNT\t= 3\n1, 2, 3\n*END\n";
  struct Case {
    std::string name, text, message;
  };
  const Case cases[] = {
      {"counted.asc", "*TYPE\t= Raw\n*GROUP_COUNT\t= 2\n" + group + group + "*EOF\n",
       "Error readind the \"*GROUP_COUNT\" field at line 2: the file holds 2 groups of points, and a .asc file is read "
       "as the one pattern of its first"},
      {"uncounted.asc", group + group + "*EOF\n",
       "Error reading the data: line 8 follows the *END of the group at line 7: a second group of points is not read "
       "(a .asc file is read as one pattern): *BEGIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = vp.Npat;
    expect_box(error_title(c.name));
    EXPECT_FALSE(load(c.name, c.text, 15));
    EXPECT_EQ(last_message(), c.message);
    EXPECT_EQ(vp.Npat, before) << "nothing read";
  }
  ASSERT_TRUE(load("one.asc", "*TYPE\t= Raw\n*GROUP_COUNT\t= 1\n" + group + "*EOF\n", 15)) << last_message();
  EXPECT_EQ(n(vp.Npat), 3);
  EXPECT_EQ(vp.Y(3, vp.Npat), 3.0);
}
