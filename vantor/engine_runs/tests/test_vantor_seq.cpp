// Sequential refinements: the set-up dialog answered through the driver, the
// naming of the numbered data files, the recorded start of the one engine
// process with its script and the list files gathered after it, and the
// reader of the sequential results file on files in the engine's layout,
// whole and damaged.
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "sequential_refinements.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// Titles of the prompts the driver answers or counts. `start()` registers standing answers under
// MESSAGE and SERIES, and also under MESSAGE followed by a blank, which is a key of its own.
const std::string SETUP = "Sequential mode of Pradex:";
const std::string MESSAGE = "Vantor message:";
const std::string SERIES = "Vantor message: Sequential Pradex:";

// Splits at each newline and drops it. A final newline adds no empty entry and an empty text gives
// an empty list, so `lines_of(read_file(...))` can be compared with a plain list of lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// One block of a sequential results file in the engine's layout: the data
// file, its number and temperature, the Chi2, per phase R_Bragg, R_F,
// volume and weight fraction with their deviations, and the parameters.
struct Block {
  std::string data;
  int number = 1;
  float temperature = 300.0f;
  float chi2 = 1.5f;
  // Order within the six: R_Bragg, R_F, volume, its deviation, weight fraction, its deviation. R_F
  // stands where the other two lines carry a deviation, because the engine's layout puts both R
  // factors on one line.
  std::vector<std::array<float, 6>> phases;
  // Name, then value and deviation.
  std::vector<std::pair<std::string, std::array<float, 2>>> parameters;
};

// Writes one block in fixed columns through the Fortran formatter. A block takes 6 + 3 * phases +
// parameters lines, so with one phase and two parameters it has 11. The line numbers in the
// messages expected by DamagedResultsFilesChangeNothing rest on that count and on the order of the
// lines here.
std::string block_text(const Block& b) {
  std::string t = "NEW_REFINEMENT       " + b.data + "\n";
  t += fio::fmt("(A,I5)", "NUMPAR ", static_cast<int>(b.parameters.size())) + "\n";
  t += fio::fmt("(A,I5)", "N_PATT ", 1) + "\n";
  t += fio::fmt("(A,I5)", "NPHASE ", static_cast<int>(b.phases.size())) + "\n";
  // The group in brackets may repeat up to 25 times but is used once here. Number 11 at 110 K
  // gives "PARVAL    11    110.0000     1011". The damage tests search for such pieces with their
  // exact blanks, so a changed width would make them miss.
  t += fio::fmt("(A,I5,2X,25(F10.4,I9))", "PARVAL ", b.number, b.temperature, 1000 + b.number) + "\n";
  t += fio::fmt("(A,E17.6)", "GLOBAL_CHI_2 ", b.chi2) + "\n";
  int k = 0;
  for (const auto& p : b.phases) {
    ++k;
    t += fio::fmt("(I6,A,2E18.8)", k, "         R_Bragg(%):", p[0], p[1]) + "\n";
    t += fio::fmt("(I6,A,2E18.8)", k, "   Unit_Cell_Volume:", p[2], p[3]) + "\n";
    t += fio::fmt("(I6,A,2E18.8)", k, "    Weight_Fraction:", p[4], p[5]) + "\n";
  }
  int i = 0;
  for (const auto& [name, v] : b.parameters) {
    std::string padded = name;
    // The name fills exactly 20 columns: a shorter one is padded and a longer one cut. It follows
    // the number without a blank, as in "     2Par_2".
    padded.resize(20, ' ');
    t += fio::fmt("(I6,A,2E18.8)", ++i, padded, v[0], v[1]) + "\n";
  }
  return t;
}

// A series of n blocks of `phases` phases and `parameters` parameters, of
// which the first `background` are background parameters; the values tell
// block, phase and parameter apart.
std::string series_text(int n, int phases, int parameters, int background = 0, bool same_temperature = false) {
  std::string t;
  for (int b = 1; b <= n; ++b) {
    Block k;
    k.data = "scan_" + std::to_string(b) + ".dat";
    // Numbers start at 11, so a file number can't be mistaken for the index of its block.
    k.number = 10 + b;
    // With equal temperatures the series has no usable external value, which is the case where the
    // reader turns to the file numbers. The rising temperatures fit the ten columns of F10.4 up to
    // block 9989, at 99990.0000.
    k.temperature = same_temperature ? 295.0f : 100.0f + 10.0f * static_cast<float>(b);
    k.chi2 = 1.0f + 0.5f * static_cast<float>(b);
    for (int p = 1; p <= phases; ++p) {
      const float f = static_cast<float>(p);
      k.phases.push_back({5.0f * f + b, 4.0f * f + b, 160.0f + f + 0.1f * b, 0.01f * f, 0.5f * f, 0.02f * f});
    }
    for (int i = 1; i <= parameters; ++i)
      k.parameters.push_back({i <= background ? "Bck_" + std::to_string(i - 1) + "_pat1" : "Par_" + std::to_string(i),
                              {static_cast<float>(i) + 0.01f * b, 0.001f * static_cast<float>(i)}});
    t += block_text(k);
  }
  return t;
}

// Whether a box or radio button of the dialog shown is ticked.
int check_state(int dialog, int field) {
  int state = -1;
  tlvr::gui_kit::WDialogSelect(dialog);
  if (field >= 14 && field <= 17) {
    tlvr::gui_kit::WDialogGetRadioButton(field, state);
    return state == field ? 1 : 0;
  }
  tlvr::gui_kit::WDialogGetCheckBox(field, state);
  return state;
}

// The user's answers to the set-up dialog.
struct Answers {
  std::string pcr;            // typed over the control file's name when not empty
  std::string data = "xyz";
  std::string first = "1", last = "20";
  // Character k belongs to box 9 + k, and a 'y' means a click. The boxes start unticked, so a
  // click ticks them.
  std::string switches = "ynnnn";  // PRF, HKL, MIC, DIS, CALC boxes
  int plot = 14;                   // the radio button chosen
  bool run = true, script = false;
  std::string temperatures;
  int button = rw::IDOK;
};

// Registers the reply and returns; the typing happens later, when the dialog comes up. The answers
// are therefore captured by value, since the caller may have passed a temporary.
void answer_setup(const Answers& s) {
  drv::answer(SETUP, [s](const drv::Prompt_Info& p) {
    // An empty `pcr` leaves the field alone, so "-" is the way to ask for the field to be emptied.
    if (!s.pcr.empty()) drv::type_into(p.dialog, 2, s.pcr == "-" ? "" : s.pcr);
    drv::type_into(p.dialog, 4, s.data);
    drv::type_into(p.dialog, 6, s.first);
    drv::type_into(p.dialog, 8, s.last);
    for (int k = 0; k < 5; ++k)
      if (s.switches[static_cast<std::size_t>(k)] == 'y') drv::click_check(p.dialog, 9 + k);
    // Button 14 is already chosen when the dialog opens, so only another choice needs a click.
    if (s.plot != 14) drv::click_check(p.dialog, s.plot);
    // Box 18 starts ticked and box 19 unticked. A click toggles, which is why the first is clicked
    // for false and the second for true.
    if (!s.run) drv::click_check(p.dialog, 18);
    if (s.script) drv::click_check(p.dialog, 19);
    if (!s.temperatures.empty()) drv::type_into(p.dialog, 23, s.temperatures);
    return drv::Prompt_Reply{s.button};
  });
}

// Fixture for the whole series. `start()` must come first in each test, since it makes the working
// folder and the settings the other helpers use. `run()` takes a series through the chooser and
// the set-up dialog, and `read_seq()` takes a text through the reader of results files.
class VantorSeq : public Started_Test {
 protected:
  std::string work;
  // The default folder name holds a blank, so every run that uses it also checks that such a path
  // stays in one piece.
  void start(const std::string& folder = "work dir") {
    start_in("seq", "[OPTIONS]\n");
    open_main_window();
    work = dir->file(folder);
    fs::create_directories(work);
    // Replaces any value the variable has outside, so the result doesn't depend on the machine the
    // test runs on.
    setenv("PRADEX", dir->path.string().c_str(), 1);
    vp.pradex_getenv = true;
    vp.pradex_dir = dir->file("pradex.dir");
    // The file begins with a stale second entry, "old". A test that later finds the folder and
    // "abc" there knows the run rewrote it.
    write_file(vp.pradex_dir, work + "\nold\n");
    vp.Pradex = "/opt/suite/px2k";
    // The final `true` keeps the answer for every later prompt of that title. Without it, a second
    // message in the same test would find no reply.
    for (const std::string& t : {MESSAGE, SERIES, std::string("Vantor message: ")}) drv::answer_button(t, 1, true);
  }
  std::string in_work(const std::string& name) const { return work + "/" + name; }
  // Looks for the whole message, not a part of it, among all prompts logged so far. A message from
  // an earlier run in the same test still counts, so tests with several runs use different texts
  // or look at the last prompt.
  bool shown(const std::string& text) const {
    for (const auto& p : drv::prompts())
      if (p.message == text) return true;
    return false;
  }
  // The driver's record keeps growing during a test. The caller notes its size before a run, and
  // this returns a copy of what was added since. `mark` must not be larger than the present size.
  std::vector<drv::Process_Record> starts_since(std::size_t mark) const {
    return {drv::processes().begin() + static_cast<std::ptrdiff_t>(mark), drv::processes().end()};
  }
  // The data files code + numbers (zero-padded to width when given).
  void data_files(const std::string& code, int first, int last, int width = 0, const std::string& ext = ".dat") {
    for (int n = first; n <= last; ++n) {
      std::string num = std::to_string(n);
      // Width 3 turns 12 into "012". A number that already has the width or more is left as it is,
      // and width 0 never pads.
      if (static_cast<int>(num.size()) < width) num.insert(0, static_cast<std::size_t>(width) - num.size(), '0');
      write_file(in_work(code + num + ext), "10 1\n");
    }
  }
  // A series run on abc.pcr with the answers given.
  void run(const Answers& s, const std::string& control = "abc.pcr") {
    // An existing control file is kept, so a test can prepare its own or run twice on the same
    // one.
    if (!fs::exists(in_work(control))) write_file(in_work(control), "COMM the series\n");
    // Both replies have to be in place before `run_px_seq()`, which puts up the chooser and the
    // dialog before it returns.
    drv::answer_file("Select Pradex input file", in_work(control));
    answer_setup(s);
    run_px_seq();
  }
  // Reads a sequential results file, choosing the curves flagged "1".
  bool read_seq(const std::string& text, const std::string& choice, const std::string& name = "run.SEQ") {
    // Writes the text to a file and sets the two names the reader needs: the full path to open,
    // and the bare name, which also appears in the title of the curve dialog.
    write_file(dir->file(name), text);
    vp.scroll_name(SCROLL_PXSEQ_SEQ) = dir->file(name);
    vp.fichier_reduit = name;
    // `choice` has one character per curve: the Chi2, four for each phase, and the parameters. One
    // phase and two parameters need 1 + 4 + 2 = 7. An empty choice registers no answer, for files
    // that must be refused before the dialog comes up.
    if (!choice.empty()) answer_seq_curves(name, choice);
    lecture_seq_file();
    return vp.Lecture_ok;
  }
};

}  // namespace

// `forma` gives the Fortran format and the digit count for a number, so that code, number and
// extension join without blanks. Zero, negative numbers and those from 100000000 up all get nine
// digits.
TEST(VantorSeqForma, DigitCountsAndTheirFormats) {
  struct Case {
    int n;
    const char* fmt;
    int digits;
  };
  // The cases sit on both sides of the steps: 9 and 10, then 99999999 and 100000000.
  for (const Case& c : {Case{1, "(a,i1,a)", 1}, Case{9, "(a,i1,a)", 1}, Case{10, "(a,i2,a)", 2},
                        Case{99, "(a,i2,a)", 2}, Case{12345, "(a,i5,a)", 5}, Case{99999999, "(a,i8,a)", 8},
                        Case{100000000, "(a,i9,a)", 9}, Case{0, "(a,i9,a)", 9}, Case{-5, "(a,i9,a)", 9}}) {
    std::string fmt;
    int digits = 0;
    forma(c.n, fmt, digits);
    EXPECT_EQ(fmt, c.fmt) << c.n;
    EXPECT_EQ(digits, c.digits) << c.n;
    // For zero and the negative case the nine-column format is wider than the number and would
    // leave blanks in the name, so the joined name is checked only for numbers with an exact
    // width.
    if (c.n > 0 && c.n < 100000000) {
      EXPECT_EQ(fio::fmt(fmt, "run", c.n, ".dat"), "run" + std::to_string(c.n) + ".dat");
    }
  }
}

// The typed name loses its leading blanks and is split at the first dot, so "my.data.dat" gives
// "my" and ".data.dat". Without a dot the extension is ".dat". The extension holds ten characters
// with its dot, which cuts ".abcdefghijkl" to ".abcdefghi".
TEST_F(VantorSeq, TheSetUpDialogTakesTheCodeAndExtensionAtTheFirstDot) {
  start();
  struct Case {
    std::string typed, code, extension;
  };
  for (const Case& c : {Case{"run.xy", "run", ".xy"}, Case{"run", "run", ".dat"}, Case{"my.data.dat", "my", ".data.dat"},
                        Case{"  run.dat", "run", ".dat"}, Case{"run.abcdefghijkl", "run", ".abcdefghi"}}) {
    SCOPED_TRACE(c.typed);
    // The dialog is called directly here, without the chooser that otherwise supplies this name. A
    // blank name would be refused and `click_on_ok` would be false.
    vp.file_name(FILE_NAME_PCR) = "abc.pcr";
    Answers s;
    s.data = c.typed;
    answer_setup(s);
    Seq_Arguments a;
    get_pxseq_arguments(a);
    EXPECT_TRUE(vp.click_on_ok);
    EXPECT_EQ(vp.SEQ_dat_code, c.code);
    EXPECT_EQ(vp.SEQ_dat_extension, c.extension);
  }
}

TEST_F(VantorSeq, TheSetUpDialogShowsItsStartValuesAndGivesTheSwitches) {
  start();
  vp.file_name(FILE_NAME_PCR) = "abc.pcr";
  // Zero stands for no range yet: the dialog then shows 1 and 2 in the fields for the first and
  // last number.
  vp.SEQ_first_numor = vp.SEQ_last_numor = 0;
  vp.legend_X.text = "Temperature (K)";
  vp.SEQ_temp_file = "temps.txt";
  drv::answer(SETUP, [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 2), "abc.pcr");
    EXPECT_EQ(drv::field_text(p.dialog, 4), "");
    EXPECT_EQ(drv::field_text(p.dialog, 6), "1");
    EXPECT_EQ(drv::field_text(p.dialog, 8), "2");
    EXPECT_EQ(drv::field_text(p.dialog, 21), "Temperature (K)");
    EXPECT_EQ(drv::field_text(p.dialog, 23), "temps.txt");
    // Only the first radio button and the run box start ticked. The clicks further down rely on
    // this, as a click turns a box over whatever its state.
    for (int f = 9; f <= 19; ++f) EXPECT_EQ(check_state(p.dialog, f), f == 14 || f == 18 ? 1 : 0) << f;
    drv::type_into(p.dialog, 4, "run");
    drv::type_into(p.dialog, 6, "seven");  // not an integer: the value shown stays
    drv::type_into(p.dialog, 8, "12");
    drv::click_check(p.dialog, 10);
    drv::click_check(p.dialog, 13);
    drv::click_check(p.dialog, 15);  // distances
    drv::click_check(p.dialog, 18);  // no run
    drv::click_check(p.dialog, 19);  // the script
    return drv::Prompt_Reply{rw::IDOK};
  });
  Seq_Arguments a;
  get_pxseq_arguments(a);
  ASSERT_TRUE(vp.click_on_ok);
  EXPECT_EQ(vp.SEQ_first_numor, 1);
  EXPECT_EQ(vp.SEQ_last_numor, 12);
  // The five switches in the order of boxes 9 to 13. Boxes 10 and 13 were clicked, hence "nynny".
  EXPECT_EQ(std::string({a.save_prf, a.save_hkl, a.save_mic, a.save_dis, a.calc}), "nynny");
  // Choosing 15 has released 14, so exactly one of the four plot flags is set.
  EXPECT_EQ((std::array<int, 4>{a.plot_seq, a.plot_dist, a.plot_hkl, a.plot_mic}), (std::array<int, 4>{0, 1, 0, 0}));
  EXPECT_FALSE(vp.SEQ_run_PX);
  EXPECT_TRUE(vp.SEQ_create_script);
  // Opened again, the boxes start as before; the texts are remembered.
  drv::answer(SETUP, [](const drv::Prompt_Info& p) {
    EXPECT_EQ(check_state(p.dialog, 10), 0);
    EXPECT_EQ(check_state(p.dialog, 18), 1);
    EXPECT_EQ(check_state(p.dialog, 14), 1);
    EXPECT_EQ(drv::field_text(p.dialog, 8), "12");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  get_pxseq_arguments(a);
  EXPECT_FALSE(vp.click_on_ok);
  // Cancel clears `click_on_ok` but leaves the code accepted the time before.
  EXPECT_EQ(vp.SEQ_dat_code, "run");
}

// The chooser opens from inside the set-up dialog, so its answer is registered beforehand, and the
// field can be read as soon as the button has been pushed. Only the bare name is kept, although
// the file chosen lies in another folder.
TEST_F(VantorSeq, BrowsePutsTheBareNameOfTheTemperaturesFile) {
  start();
  fs::create_directories(dir->file("other place"));
  write_file(dir->file("other place/temps.txt"), "1 300\n");
  vp.file_name(FILE_NAME_PCR) = "abc.pcr";
  drv::answer_file("Select temperature file", dir->file("other place/temps.txt"));
  drv::answer(SETUP, [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 4, "run");
    drv::push_button(p.dialog, 24);
    EXPECT_EQ(drv::field_text(p.dialog, 23), "temps.txt");
    return drv::Prompt_Reply{rw::IDOK};
  });
  Seq_Arguments a;
  get_pxseq_arguments(a);
  EXPECT_EQ(vp.SEQ_temp_file, "temps.txt");
  // A cancelled choice leaves the field as it was.
  drv::answer("Select temperature file", [](const drv::Prompt_Info&) { return drv::Prompt_Reply{rw::IDCANCEL}; });
  drv::answer(SETUP, [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 4, "run");
    drv::push_button(p.dialog, 24);
    // The name shown here is the one remembered from the first pass.
    EXPECT_EQ(drv::field_text(p.dialog, 23), "temps.txt");
    return drv::Prompt_Reply{rw::IDOK};
  });
  get_pxseq_arguments(a);
  EXPECT_EQ(vp.SEQ_temp_file, "temps.txt");
}

TEST_F(VantorSeq, BlankControlFileOrCodeIsRefusedAndNothingStarts) {
  start();
  // The data files are all there, so a run that doesn't start can only have stopped at the blank
  // field.
  data_files("xyz", 1, 20);
  struct Case {
    Answers setup;
    std::string message;
  };
  Answers no_pcr;
  no_pcr.pcr = "-";
  Answers no_code;
  // Once the leading blanks are gone nothing stands before the dot, so the code is empty although
  // the field is not.
  no_code.data = "  .dat";
  for (const Case& c : {Case{no_pcr, " ! Please fill the PCR input file !"},
                        Case{no_code, " ! Please fill the data file code !"}}) {
    SCOPED_TRACE(c.message);
    const std::size_t mark = drv::processes().size();
    run(c.setup);
    EXPECT_FALSE(vp.click_on_ok);
    EXPECT_TRUE(shown(c.message));
    EXPECT_TRUE(starts_since(mark).empty());
  }
}

// The plain name is tried first. If it isn't there, zero-padded widths follow from eight digits
// downwards until a file is found. Files padded to four are found after the tries 8, 7, 6, 5, 4;
// if nothing fits, the search ends at two.
TEST_F(VantorSeq, DataFilesFoundPlainOrZeroPadded) {
  start();
  struct Case {
    const char* name;
    int width;  // of the files on disk, 0 plain
    int v;
    bool found, padded;
    int found_width;
    std::vector<int> tried;
    // The name the search settled on. Where nothing is found it is the plain name, which the
    // message about the first data file shows.
    const char* first;
  };
  const std::vector<Case> cases = {
      {"padded to four", 4, 1, true, true, 4, {8, 7, 6, 5, 4}, "run0001.dat"},
      {"plain", 0, 1, true, false, 0, {}, "run1.dat"},
      {"plain from ten", 0, 10, true, false, 0, {}, "run10.dat"},
      {"padded from twelve", 3, 12, true, true, 3, {8, 7, 6, 5, 4, 3}, "run012.dat"},
      {"nine digits are never found", 9, 1, false, false, 0, {8, 7, 6, 5, 4, 3, 2}, "run1.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files left from the case before would be found first, above all a plain run1.dat, so each
    // case starts with an empty folder.
    fs::remove_all(work);
    fs::create_directories(work);
    data_files("run", c.v, c.v + 2, c.width);
    const Seq_Naming n = seq_data_naming(work, "run", ".dat", c.v);
    EXPECT_EQ(n.found, c.found);
    EXPECT_EQ(n.padded, c.padded);
    EXPECT_EQ(n.width, c.found_width);
    EXPECT_EQ(n.widths_tried, c.tried);
    EXPECT_EQ(n.first_file, c.first);
    if (c.found) {
      // The naming is worked out from the first number only. This checks that it also leads to
      // another file of the series: with width 4, number 3 gives "run0003".
      EXPECT_TRUE(fs::exists(in_work(seq_file_code("run", n, c.v + 2) + ".dat")));
    }
  }
  // The last try leaves the stem the message names.
  fs::remove_all(work);
  fs::create_directories(work);
  // At the last width, two, number 1 has a single zero before it, which leaves "run0". The refusal
  // message is built from this stem, as in "nope0.dat".
  EXPECT_EQ(seq_data_naming(work, "run", ".dat", 1).remaining_stem, "run0");
}

TEST_F(VantorSeq, TheOneEngineStartAndItsCommandText) {
  start();
  data_files("xyz", 1, 20);
  vp.log_file = true;
  vp.log_file_name = dir->file("vantor.log");
  Log_Lines log;
  const std::size_t mark = drv::processes().size();
  run(Answers{});
  const std::vector<drv::Process_Record> s = starts_since(mark);
  ASSERT_EQ(s.size(), 1u);
  // Each argument is an entry of its own and the numbers carry no blanks. The five letters at the
  // end are the boxes in dialog order.
  EXPECT_EQ(s[0].argv, (std::vector<std::string>{"/opt/suite/px2k", "cyc", "abc", "xyz.dat", "1", "20", "y", "n",
                                                 "n", "n", "n"}));
  EXPECT_EQ(fs::path(s[0].directory), fs::path(work));
  EXPECT_FALSE(shown("Some sequential data files are lacking ... continuing!"));
  // The engine's working folder and code; the control file saved.
  EXPECT_EQ(lines_of(read_file(vp.pradex_dir)), (std::vector<std::string>{work + "/", "abc"}));
  EXPECT_EQ(read_file(in_work("abc_save.pcr")), "COMM the series\n");
  EXPECT_EQ(vp.SEQ_nb_datafile, 20);
  // The logged text differs from the argument list: the engine path is quoted and each number is
  // set right-aligned in eight columns after a blank. The comparison therefore depends on the
  // exact blanks.
  bool logged = false;
  for (const std::string& l : log.since())
    logged = logged || l.find("=> \"/opt/suite/px2k\" cyc abc xyz.dat        1       20 y n n n n") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_FALSE(fs::exists(in_work("SEQ_abc.bat")));
}

// A temperatures file adds "y", "-temp" and its name after the five switches. A range from 20 down
// to 10 is passed on in that order, not sorted. A blank in the data code stays inside one
// argument.
TEST_F(VantorSeq, StartsWithTemperaturesBackwardsRangesAndBlanks) {
  struct Case {
    const char* name;
    Answers setup;
    std::vector<std::string> tail;  // after the engine path and "cyc"
  };
  Answers temps;
  temps.temperatures = "temps.txt";
  Answers backwards;
  backwards.first = "20";
  backwards.last = "10";
  Answers blank;
  blank.data = "my data";
  blank.switches = "nyyyy";
  const std::vector<Case> cases = {
      {"temperatures", temps, {"abc", "xyz.dat", "1", "20", "y", "n", "n", "n", "n", "y", "-temp", "temps.txt"}},
      {"backwards", backwards, {"abc", "xyz.dat", "20", "10", "y", "n", "n", "n", "n"}},
      {"a blank in the code", blank, {"abc", "my data.dat", "1", "20", "n", "y", "y", "y", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set up anew for each case; the mark is taken after this, so only the start of the present
    // case is compared.
    start();
    data_files("xyz", 1, 20);
    data_files("my data", 1, 20);
    const std::size_t mark = drv::processes().size();
    run(c.setup);
    const std::vector<drv::Process_Record> s = starts_since(mark);
    ASSERT_EQ(s.size(), 1u);
    std::vector<std::string> want = {"/opt/suite/px2k", "cyc"};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(s[0].argv, want);
  }
}

TEST_F(VantorSeq, MissingFilesAreToldAndUnknownNamingStartsNothing) {
  start();
  data_files("xyz", 1, 20);
  // A gap inside the series is only reported. The engine still starts over the full range, while
  // the count of data files falls from 20 to 19.
  fs::remove(in_work("xyz7.dat"));
  std::size_t mark = drv::processes().size();
  run(Answers{});
  EXPECT_TRUE(shown("Some sequential data files are lacking ... continuing!"));
  EXPECT_EQ(starts_since(mark).size(), 1u);
  EXPECT_EQ(vp.SEQ_nb_datafile, 19);
  // No file of the code under any naming.
  Answers other;
  // No file has this code, so the naming can't be determined. Unlike a gap in the series, that
  // stops the run before the engine starts.
  other.data = "nope";
  mark = drv::processes().size();
  run(other);
  EXPECT_TRUE(shown("! Illegal format for names of data files! -> nope0.dat"));
  EXPECT_TRUE(shown(" Initial Datafile -> nope1.dat"));
  EXPECT_TRUE(starts_since(mark).empty());
  EXPECT_TRUE(fs::exists(in_work("abc_save.pcr")));
  // A control file of another extension.
  write_file(in_work("abc.txt"), "x\n");
  drv::answer_file("Select Pradex input file", in_work("abc.txt"));
  run_px_seq();
  EXPECT_TRUE(shown("Incorrect Pradex input file !"));
  // Two set-up dialogs came from the two runs before. The count shows that the wrong extension was
  // refused before a third could open.
  EXPECT_EQ(prompts_titled(SETUP), 2);
}

// The script is written whether or not the engine is to start. Its line has "seq" as the first
// word after the engine path, where a direct start has "cyc"; with a temperatures file it is "cyc"
// in both.
TEST_F(VantorSeq, TheScriptForALaterRun) {
  start();
  data_files("xyz", 1, 20);
  Answers s;
  s.script = true;
  s.run = false;
  const std::size_t mark = drv::processes().size();
  run(s);
  EXPECT_EQ(read_file(in_work("SEQ_abc.bat")), "\"/opt/suite/px2k\" seq abc xyz.dat        1       20 y n n n n\n");
  EXPECT_TRUE(shown("SEQ_abc.bat script file has been created."));
  // Leaving out the start doesn't leave out the preparation: the saved control file and the
  // engine's folder entry are still written.
  EXPECT_TRUE(starts_since(mark).empty()) << "Run Pradex unticked";
  EXPECT_TRUE(fs::exists(in_work("abc_save.pcr")));
  EXPECT_EQ(lines_of(read_file(vp.pradex_dir)), (std::vector<std::string>{work + "/", "abc"}));
  // With a temperatures file the line keeps "cyc"; a name with a blank is
  // quoted.
  s.temperatures = "my temps.txt";
  run(s);
  EXPECT_EQ(read_file(in_work("SEQ_abc.bat")),
            "\"/opt/suite/px2k\" cyc abc xyz.dat        1       20 y n n n n y -temp \"my temps.txt\"\n");
  // A name a command interpreter would act on is refused: no script.
  fs::remove(in_work("SEQ_abc.bat"));
  s.temperatures = "t&del.txt";
  run(s);
  EXPECT_TRUE(shown("! The name t&del.txt holds a character a command interpreter acts on: no script is written !"));
  // The script of the run before was removed first, so finding none shows that the refused run
  // wrote nothing.
  EXPECT_FALSE(fs::exists(in_work("SEQ_abc.bat")));
}

TEST_F(VantorSeq, AFailedSaveCopyStopsBeforeTheStart) {
  start();
  data_files("xyz", 1, 20);
  fs::create_directories(in_work("abc_save.pcr"));  // a folder: the copy fails
  const std::size_t mark = drv::processes().size();
  run(Answers{});
  EXPECT_TRUE(starts_since(mark).empty());
  // The copy is made between the file chooser and the set-up dialog, so its failure ends the run
  // before the user is asked for anything more.
  EXPECT_EQ(prompts_titled(SETUP), 0);
  EXPECT_EQ(read_file(in_work("abc.pcr")), "COMM the series\n");
}

// The engine stands in as a small program that changes the control file as
// the engine's runs do; the series' per-file outputs are written by the test.
TEST_F(VantorSeq, AfterTheRunTheControlFileIsBackAndTheListsAreGathered) {
  start();
  data_files("xyz", 1, 3, 3);
  // Two phases; data file 2 has no outputs of its own.
  for (const char* n : {"001", "003"}) {
    for (const char* p : {"1", "2"}) {
      write_file(in_work(std::string("xyz") + n + "_" + p + ".hkl"),
                 std::string("  reflections of phase ") + p + " of " + n + "   \n   1   0   0  12.5\n");
      write_file(in_work(std::string("xyz") + n + "_" + p + ".dis"),
                 std::string(" PROGRAM KELVRA\n distances of phase ") + p + " of " + n + "\n");
    }
  }
  const std::string engine = dir->file("engine");
  // The second argument is the code "abc", and the process runs in the working folder, so the
  // added line goes into abc.pcr there. The script has to be executable to be started, hence the
  // permissions set next.
  write_file(engine, "#!/bin/sh\necho \"refined by the series\" >> \"$2.pcr\"\n");
  fs::permissions(engine, fs::perms::owner_all);
  vp.Pradex = engine;
  vp.temperature(1) = 12.5f;  // data file 1's temperature; 3 lies outside none
  Answers s;
  s.first = "1";
  s.last = "3";
  // Boxes 10 and 12, the reflections and the distances.
  s.switches = "nynyn";
  s.plot = 15;  // the distances
  // Processes are really run only for this series. Elsewhere in these tests the start is just
  // recorded, so the switch goes back directly afterwards.
  drv::run_processes(true);
  run(s);
  drv::run_processes(false);
  // The control file as the engine left it is kept under the "_final" name, and abc.pcr gets back
  // its text from before the run.
  EXPECT_EQ(read_file(in_work("abc_final.pcr")), "COMM the series\nrefined by the series\n");
  EXPECT_EQ(read_file(in_work("abc.pcr")), "COMM the series\n");
  // One reflection list (the highest phase found), two distance lists.
  const std::vector<std::string> hkl = lines_of(read_file(in_work("xyz_pxseq.hkl")));
  // The header counts the three files of the range, though only two had outputs to gather. The
  // block of file 001 has a temperature line because a value was set for it, and the block of 003
  // has none. Blanks at the end of the copied lines are gone.
  const std::vector<std::string> want_hkl = {"# Sequential Pradex: ",
                                             "# Number of data files:     3",
                                             "#",
                                             "#  PCR file: abc.pcr",
                                             "#  DAT file: xyz001.dat",
                                             "#  HKL file: xyz001_2.hkl",
                                             "#  TEMPERATURE:   12.50",
                                             "  reflections of phase 2 of 001",
                                             "   1   0   0  12.5",
                                             "#",
                                             "#  PCR file: abc.pcr",
                                             "#  DAT file: xyz003.dat",
                                             "#  HKL file: xyz003_2.hkl",
                                             "  reflections of phase 2 of 003",
                                             "   1   0   0  12.5"};
  EXPECT_EQ(hkl, want_hkl);
  for (const char* p : {"1", "2"}) {
    const std::vector<std::string> dis = lines_of(read_file(in_work(std::string("xyz_") + p + "_seq.dis")));
    // Three header lines, then for file 001 the three name lines, the temperature and two lines of
    // text, which makes 9. File 003 adds a "#", three name lines and two lines of text: 15 in all.
    ASSERT_EQ(dis.size(), 15u) << p;
    EXPECT_EQ(dis[5], std::string("#  DIS file: xyz001_") + p + ".dis");
    EXPECT_EQ(dis[8], std::string(" distances of phase ") + p + " of 001");
    EXPECT_EQ(dis[12], std::string("#  DIS file: xyz003_") + p + ".dis");
  }
  // The MIC box was not ticked, so no such list is made.
  EXPECT_FALSE(fs::exists(in_work("xyz_seq.mic")));
  // The distance plot starts from the first phase's list.
  // (its outputs hold no distance table, so nothing is offered)
  EXPECT_EQ(vp.scroll_name(SCROLL_PXSEQ_DIST), in_work("xyz_1_seq.dis"));
  EXPECT_FALSE(vp.file_type.PXSEQ_dist);
  EXPECT_FALSE(vp.file_type.PXSEQ_hkl) << "the reflection series is not plotted";
  EXPECT_EQ(prompts_titled("SEQ file: " + vp.fichier_reduit), 0);
}

TEST_F(VantorSeq, TheResultsFileCurvesTitlesAndValues) {
  start();
  // Two phases and ten parameters give 1 + 4 * 2 + 10 = 19 curves. The answer declines every one
  // of them.
  ASSERT_TRUE(read_seq(series_text(3, 2, 10), std::string(19, '0') + ""));
  EXPECT_EQ(prompts_titled("SEQ file: run.SEQ"), 1);
  EXPECT_EQ(last_seq_results().curves, 19);
  EXPECT_EQ(prompts_titled(SKIP_BACKGROUND), 0);
  // Choosing nothing is still a successful read. The values stand in the store and are checked
  // below, but the number of loaded patterns doesn't move.
  EXPECT_EQ(vp.Npat, 0) << "no curve chosen";
  const Seq_Results& r = last_seq_results();
  ASSERT_EQ(r.curves, 19);
  EXPECT_EQ(r.titles[0], "GLOBAL_CHI_2");
  EXPECT_EQ(r.titles[1], "RB_1 (%)");
  EXPECT_EQ(r.titles[2], "RF_1 (%)");
  EXPECT_EQ(r.titles[3], "Unit_Cell_Volume_1");
  EXPECT_EQ(r.titles[4], "Weight_Fraction_1");
  EXPECT_EQ(r.titles[5], "RB_2 (%)");
  EXPECT_EQ(r.titles[8], "Weight_Fraction_2");
  EXPECT_EQ(r.titles[9], "Par_1");
  EXPECT_EQ(r.titles[18], "Par_10");
  EXPECT_EQ(r.data_files, (std::vector<std::string>{"scan_1.dat", "scan_2.dat", "scan_3.dat"}));
  EXPECT_EQ(r.file_numbers, (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(vp.SEQ_first_datafile, "scan_1.dat");
  EXPECT_EQ(vp.SEQ_last_datafile, "scan_3.dat");
  // The values against the temperatures.
  EXPECT_FALSE(vp.SEQ_file_order);
  // X and Y take the point first and then the curve. A point is a block of the file, and block 2
  // lies at 100 + 10 * 2 = 120.
  EXPECT_FLOAT_EQ(vp.X(2, 1), 120.0f);
  EXPECT_FLOAT_EQ(vp.Y(3, 1), 2.5f);
  EXPECT_FLOAT_EQ(vp.Y(1, 4), 161.1f);                  // volume of phase 1, block 1
  EXPECT_FLOAT_EQ(vp.sigY(1, 4), 0.01f);
  EXPECT_FLOAT_EQ(vp.Y(2, 7), 10.0f);                   // R_F of phase 2, block 2
  EXPECT_FLOAT_EQ(vp.Y(3, 19), 10.03f);
  EXPECT_FLOAT_EQ(vp.sigY(3, 19), 0.01f);
  EXPECT_EQ(vp.nombre_de_points(19), 3);
  EXPECT_FALSE(vp.sigma(2));
  EXPECT_FALSE(vp.sigma(3));
  EXPECT_TRUE(vp.sigma(4) && vp.sigma(6) && vp.sigma(7) && vp.sigma(19));
  EXPECT_EQ(vp.MaxCourbes, 1000);
  EXPECT_EQ(vp.nb_item, 25);
}

// All seven curves are stored even if one is chosen; the choice decides which are drawn. An x
// caption that begins like a standard one is replaced by "PARVAL", and a single chosen curve lends
// its title to the y axis.
TEST_F(VantorSeq, ChosenCurvesJoinThePlotWithTheirCaptions) {
  start();
  vp.legend_X.text = "2 Theta";  // the start of a standard caption
  ASSERT_TRUE(read_seq(series_text(2, 1, 2), "0001000"));
  EXPECT_EQ(vp.Npat, 7);
  EXPECT_EQ(vp.legend_X.text, "PARVAL");
  EXPECT_EQ(vp.legend_Y.text, "Unit_Cell_Volume_1");
  EXPECT_TRUE(vp.change_legende);
  EXPECT_TRUE(vp.trace_pattern(4));
  EXPECT_TRUE(vp.file_type.PXSEQ_SEQ);
  // One phase: the plain R-factor titles.
  EXPECT_EQ(vp.data_file(2).name, "R_Bragg(%):");
  EXPECT_EQ(vp.data_file(3).name, "RF (%):");
  // A second file appends; two curves chosen leave the y caption blank; an
  // x caption of the user's stays.
  vp.legend_X.text = "Pressure (GPa)";
  ASSERT_TRUE(read_seq(series_text(2, 1, 2), "1100000", "second.SEQ"));
  EXPECT_EQ(vp.Npat, 14);
  // The first file took slots 1 to 7, so the second begins at 8.
  EXPECT_EQ(last_seq_results().first_slot, 8);
  EXPECT_EQ(vp.legend_X.text, "Pressure (GPa)");
  EXPECT_EQ(vp.legend_Y.text, "");
}

TEST_F(VantorSeq, BackgroundSkippedEqualValuesAndThePhaseNames) {
  start();
  // Three background parameters skipped: 16 curves of 19.
  drv::answer_button(SKIP_BACKGROUND, 1);  // Yes
  // The question comes once per file, not once per background parameter. Skipping leaves 19 - 3 =
  // 16 curves, and the choice string must be as long as what remains.
  ASSERT_TRUE(read_seq(series_text(2, 2, 10, 3), std::string(16, '0')));
  EXPECT_EQ(prompts_titled(SKIP_BACKGROUND), 1);
  EXPECT_EQ(last_seq_results().curves, 16);
  // Index 0 is the Chi2 and 1 to 8 are the two phases, so index 9 is the first parameter kept.
  EXPECT_EQ(last_seq_results().titles[9], "Par_4");
  // Kept, they are curves of their own.
  drv::answer_button(SKIP_BACKGROUND, 2);  // No
  ASSERT_TRUE(read_seq(series_text(2, 2, 10, 3), std::string(19, '0')));
  EXPECT_EQ(last_seq_results().titles[9], "Bck_0_pat1");
  // Equal external values: the file numbers of the PARVAL lines.
  ASSERT_TRUE(read_seq(series_text(3, 3, 1, 0, true), std::string(14, '0')));
  // When the external value is the same in every block the points would fall on top of each other.
  // The x values then come from the file numbers, here 11 to 13.
  EXPECT_TRUE(vp.SEQ_file_order);
  EXPECT_FLOAT_EQ(vp.X(1, 1), 11.0f);
  EXPECT_FLOAT_EQ(vp.X(3, 14), 13.0f);
  EXPECT_EQ(last_seq_results().titles[11], "Unit_Cell_Volume_3");
  EXPECT_EQ(last_seq_results().titles[9], "RB_3 (%)");
}

TEST_F(VantorSeq, FreeFormLinesAndTheScanOfTheFirstBlock) {
  start();
  // Blank-separated numbers and names read as the engine's columns do.
  const std::string free_form =
      "NEW_REFINEMENT a.dat\nNUMPAR 1\nNPHASE 1\nPARVAL 1 10.0\nGLOBAL_CHI_2 2.0\n"
      "1 R_Bragg(%): 3.0 4.0\n1 Unit_Cell_Volume: 100.0 0.5\n1 Weight_Fraction: 1.0 0.0\n2 Scale 0.25 0.01\n"
      "NEW_REFINEMENT b.dat\nPARVAL 2 20.0\nGLOBAL_CHI_2 3.0\n"
      "1 R_Bragg(%): 3.5 4.5\n1 Unit_Cell_Volume: 101.0 0.5\n1 Weight_Fraction: 1.0 0.0\n2 Scale 0.5 0.01\n";
  ASSERT_TRUE(read_seq(free_form, "000001"));
  // Chi2 and the four curves of the phase come first, so the only parameter has index 5. The
  // second block carries no counts of its own and is read with those of the first.
  EXPECT_EQ(last_seq_results().titles[5], "Scale");
  EXPECT_FLOAT_EQ(vp.Y(2, 6), 0.5f);
  EXPECT_FLOAT_EQ(vp.X(2, 6), 20.0f);
  // An empty line before the counts ends the scan: no phase is known.
  const std::string text = series_text(2, 1, 2);
  // Puts an empty line directly after the first line of an otherwise good text.
  ASSERT_FALSE(read_seq(text.substr(0, text.find('\n') + 1) + "\n" + text.substr(text.find('\n') + 1), ""));
  EXPECT_TRUE(shown("Number of phase not defined !!"));
}

TEST_F(VantorSeq, DamagedResultsFilesChangeNothing) {
  start();
  // A pattern already loaded, which every failed read must leave.
  vp.Npat = 1;
  vp.nombre_de_points(1) = 2;
  vp.X(1, 1) = 10.0f;
  vp.Y(1, 1) = 5.0f;
  vp.data_file(1).name = "loaded";
  const std::string good = series_text(2, 1, 2);
  const std::string file = dir->file("bad.SEQ");
  drv::answer_button("Vantor message: ERROR in file " + file, 1, true);
  // Replaces the last occurrence, so the damage lies in block 2 while block 1 stays good. That
  // checks that a sound beginning leaves nothing behind. If `from` isn't found the text comes back
  // unchanged, is read successfully, and the case fails visibly.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string t = good;
    const std::size_t at = t.rfind(from);
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  const std::size_t cut = good.rfind("     2Par_2");
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty", "", "Number of phase not defined !!"},
      {"no counts", "NEW_REFINEMENT a.dat\nNUMPAR    -9\nNPHASE     1\n", "Unknown number of refined parameters !!"},
      {"bad PARVAL", replaced("PARVAL    12", "PARVAL    x2"), "Invalid PARVAL line !"},
      {"bad Chi2", replaced("GLOBAL_CHI_2      0.2", "GLOBAL_CHI_2      z.2"), "Invalid GLOBAL_CHI_2 line !"},
      {"truncated", good.substr(0, cut), "! The parameter lines end early in block 2 (scan_2.dat) (line 22) !"},
      {"bad number", replaced("0.10200000E+01", "0.102000x0E+01"), "! Invalid parameter line (line 21) !"},
      {"bad phase line", replaced("   Unit_Cell_Volume:", "   Unit_Cell_Volume: x"), "! Invalid phase line (line 19) !"},
      {"more parameters", replaced("NUMPAR     2", "NUMPAR     3"),
       "! NUMPAR or NPHASE differs from the first block's in block 2 (scan_2.dat) !"},
      {"block without its values", good + "NEW_REFINEMENT       scan_3.dat\n",
       "! Refinement block cut short in block 3 (scan_3.dat) (line 23) !"},
      {"bad NPHASE", "NEW_REFINEMENT a.dat\nNPHASE     q\n", "! Invalid NPHASE line !"},
      {"phases past any store", "NEW_REFINEMENT a.dat\nNUMPAR     1\nNPHASE 999999999\n",
       "! The file holds 3999999998 curves: Max_Patterns = 15 holds 14 more !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read_seq(c.text, std::string(7, '1'), "bad.SEQ"));
    ASSERT_FALSE(drv::prompts().empty());
    // The last prompt is compared rather than searching them all, because one message occurs in
    // more than one kind of damage and could come from an earlier case.
    EXPECT_EQ(drv::prompts().back().message, c.message);
    EXPECT_EQ(vp.Npat, 1);
    EXPECT_EQ(vp.nombre_de_points(1), 2);
    EXPECT_EQ(vp.data_file(1).name, "loaded");
    // Slot 2 is the next free one, where a failed read would have left its points.
    EXPECT_EQ(vp.nombre_de_points(2), 0);
    EXPECT_FALSE(vp.file_type.PXSEQ_SEQ);
  }
  // The answers offered above would have chosen every curve. None was used: each file is refused
  // before the curve dialog.
  EXPECT_EQ(prompts_titled("SEQ file: bad.SEQ"), 0);
  // A file that is not there.
  vp.scroll_name(SCROLL_PXSEQ_SEQ) = dir->file("none.SEQ");
  lecture_seq_file();
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_EQ(drv::prompts().back().message, "! ERROR OPENING THE " + dir->file("none.SEQ") + " FILE !");
}

TEST_F(VantorSeq, TheStoreLimitsAreKept) {
  start();
  // More blocks than a pattern holds: the store grows to them.
  ASSERT_TRUE(read_seq(series_text(1200, 1, 1), std::string(6, '1')));
  EXPECT_EQ(vp.Npat, 6);
  EXPECT_EQ(vp.nombre_de_points(6), 1200);
  EXPECT_GE(vp.MaxPoints, 1200);
  // Block 1200 lies at 100 + 10 * 1200 = 12100, which just fills the temperature column.
  EXPECT_FLOAT_EQ(vp.X(1200, 1), 100.0f + 12000.0f);
  EXPECT_FLOAT_EQ(vp.Y(1200, 6), 1.0f + 12.0f);
  EXPECT_FLOAT_EQ(vp.sigY(1200, 6), 0.001f);
  // With curves loaded the store grows keeping them.
  ASSERT_TRUE(read_seq(series_text(1300, 1, 1), std::string(6, '1'), "longer.SEQ"));
  EXPECT_EQ(vp.Npat, 12);
  EXPECT_GE(vp.MaxPoints, 1300);
  // Curve 6 is the parameter of the first file, 1 + 0.01 * 1200 = 13. It must still be there after
  // the store has grown for 1300 points.
  EXPECT_FLOAT_EQ(vp.Y(1200, 6), 13.0f);
  EXPECT_FLOAT_EQ(vp.Y(1300, 12), 14.0f);
  // Curves past the slots are refused, naming the limit.
  const std::string file = dir->file("wide.SEQ");
  drv::answer_button("Vantor message: ERROR in file " + file, 1, true);
  // 1 + 4 + 995 = 1000 curves would fit an empty store, but 12 slots are taken, which leaves 988.
  // The file is refused before the dialog, so no choice is registered.
  EXPECT_FALSE(read_seq(series_text(2, 1, 995), "", "wide.SEQ"));
  EXPECT_EQ(drv::prompts().back().message, "! The file holds 1000 curves: Max_Patterns = 1000 holds 988 more !");
  EXPECT_EQ(vp.Npat, 12);
  EXPECT_EQ(vp.nombre_de_points(13), 0);
}

TEST_F(VantorSeq, TheDisplayCommandReadsTheChosenFile) {
  start();
  write_file(dir->file("run.SEQ"), series_text(2, 1, 1));
  drv::answer_file("Select sequential seq file", dir->file("run.SEQ"));
  answer_seq_curves("run.SEQ", "100000");
  ASSERT_TRUE(run_command(919));
  EXPECT_TRUE(vp.file_type.PXSEQ_SEQ);
  EXPECT_EQ(vp.Npat, 6);
  EXPECT_EQ(vp.fichier_reduit, "run.SEQ");
  EXPECT_EQ(vp.Num_file_format, -10);
  // Finds the last chooser shown. The pointer leads into the driver's own list, so it is used
  // before another prompt is raised.
  const drv::Prompt_Info* chooser = nullptr;
  for (const auto& p : drv::prompts())
    if (p.title == "Select sequential seq file") chooser = &p;
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->filter, "SEQ files (Sequential Pradex output)|*.SEQ|");
  // A damaged file clears the flag.
  write_file(dir->file("bad.SEQ"), "NEW_REFINEMENT x\n");
  drv::answer_file("Select sequential seq file", dir->file("bad.SEQ"));
  // The flag was set by the good file above, so a false value here means that the failed read
  // cleared it.
  vantor::select_pxseq_file("seq");
  EXPECT_FALSE(vp.file_type.PXSEQ_SEQ);
  // The lists go to their readers with "?".
  write_file(dir->file("x_1_seq.dis"), "# Sequential Pradex: \n");
  drv::answer_file("Select sequential dis file", dir->file("x_1_seq.dis"));
  ASSERT_TRUE(run_command(921));
  // The path is stored even though the list turns out to hold nothing to show.
  EXPECT_EQ(vp.scroll_name(SCROLL_PXSEQ_DIST), dir->file("x_1_seq.dis"));
  EXPECT_FALSE(vp.file_type.PXSEQ_dist) << "a list without distances is not shown";
}

// Goes through the menu command rather than calling `run_px_seq()`, because the command's reset is
// what could lose the range, the caption and the temperatures file between two runs.
TEST_F(VantorSeq, TheCommandKeepsTheSeriesForTheNextRun) {
  start();
  data_files("xyz", 1, 20);
  write_file(in_work("abc.pcr"), "COMM the series\n");
  vp.legend_X.text = "Temperature";
  drv::answer_file("Select Pradex input file", in_work("abc.pcr"));
  Answers a;
  a.first = "3";
  a.last = "12";
  a.temperatures = "temps.txt";
  answer_setup(a);
  const std::size_t mark = drv::processes().size();
  ASSERT_TRUE(run_command(918));
  ASSERT_EQ(starts_since(mark).size(), 1u);
  // The reset before the next run keeps what the dialog showed.
  drv::answer_file("Select Pradex input file", in_work("abc.pcr"));
  drv::answer(SETUP, [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 2), "abc.pcr");
    EXPECT_EQ(drv::field_text(p.dialog, 6), "3");
    EXPECT_EQ(drv::field_text(p.dialog, 8), "12");
    EXPECT_EQ(drv::field_text(p.dialog, 21), "Temperature");
    EXPECT_EQ(drv::field_text(p.dialog, 23), "temps.txt");
    // Cancelled on purpose: the fields shown are all that this second run is for.
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  ASSERT_TRUE(run_command(918));
  EXPECT_EQ(prompts_titled(SETUP), 2);
  const drv::Prompt_Info* chooser = nullptr;
  for (const auto& p : drv::prompts())
    if (p.title == "Select Pradex input file") chooser = &p;
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->filter, "PCR files|*.PCR|");
}

// Every cut of a file in the engine's layout, and every character of it
// spoilt in turn, is read whole or refused with its message: never a crash,
// a read past the store, or a change of the pattern loaded.
TEST_F(VantorSeq, EveryCutAndEverySpoiltCharacterIsReadOrRefused) {
  start();
  vp.Npat = 1;
  vp.nombre_de_points(1) = 2;
  vp.Y(1, 1) = 5.0f;
  vp.data_file(1).name = "loaded";
  const std::string file = dir->file("spoilt.SEQ");
  drv::answer_button("Vantor message: ERROR in file " + file, 1, true);
  const std::vector<std::string> lines = lines_of(series_text(2, 2, 3, 1));
  std::vector<std::string> texts;
  // Runs from no line at all to every line, so both the empty file and the undamaged one are among
  // the texts.
  for (std::size_t cut = 0; cut <= lines.size(); ++cut) {
    std::string t;
    for (std::size_t i = 0; i < cut; ++i) t += lines[i] + "\n";
    texts.push_back(t);
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t c = 0; c < lines[i].size(); ++c) {
      std::string t;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        std::string l = lines[j];
        // An 'x' becomes 'y', so the text really differs in each case. The length doesn't change
        // and the other columns stay where they are.
        if (j == i) l[c] = l[c] == 'x' ? 'y' : 'x';
        t += l + "\n";
      }
      texts.push_back(t);
    }
  int read = 0, refused = 0;
  drv::answer_button(SKIP_BACKGROUND, 2, true);  // No, each time it is asked
  for (const std::string& t : texts) {
    // Local count of prompts, which hides the fixture's `shown()` inside this loop.
    const std::size_t shown = drv::prompts().size();
    // The undamaged file has 1 + 8 + 3 = 12 curves; the string is longer to leave room for a
    // spoilt text that is read with other counts. With all zeros a successful read adds no pattern
    // either, so the same checks below hold for both outcomes.
    if (read_seq(t, std::string(20, '0'), "spoilt.SEQ")) {
      ++read;
      // The least a file can give is the Chi2 and the four curves of one phase.
      EXPECT_GE(last_seq_results().curves, 5);
    } else {
      ++refused;
      // A refusal must tell the user something, so at least one prompt has to be added.
      EXPECT_GT(drv::prompts().size(), shown) << t;
    }
    // These stop the test at the first text that disturbs the loaded pattern, since each later
    // text counts on finding it unchanged.
    ASSERT_EQ(vp.Npat, 1) << t;
    ASSERT_EQ(vp.data_file(1).name, "loaded");
    ASSERT_FLOAT_EQ(vp.Y(1, 1), 5.0f);
  }
  // Both outcomes must occur. Otherwise a reader that refused everything, or accepted everything,
  // would pass the loop.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}
