// The space-group reports and the control-file reader: the typing window
// answered line by line through the driver, the report windows and sg.out
// with the operator counts of well-known groups, a symbol the library does
// not know, and small control files read for their cell, wavelength and
// group, damaged ones changing nothing.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reflection_list_generator.h"
#include "space_group_reports.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

const std::string TYPING = "Space group infos (sg.out):";
const std::string CELL_HEAD = "!     a          b         c        alpha      beta       gamma      #Cell Info";

bool open(int window) { return window != 0 && rw::window_exists(window); }

std::string shown_text(int window) { return drv::editor_text(rw::kit_window(window)); }

class VantorSpgInfo : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("spg info", "[OPTIONS]\nwrite_log_file = N\n");
    open_main_window();
    hkl_gen_module() = Hkl_Gen_Parameters{};
  }
  std::string sg_out() const { return dir->file("sg.out"); }
  // The next line asked in the typing window: `before` looks at the screen
  // first, then the answer is typed (nothing: the box is cancelled).
  void type(const std::string& answer, std::function<void()> before = {}, bool cancel = false) {
    drv::answer(TYPING, [=](const drv::Prompt_Info& p) {
      if (before) before();
      drv::type_into(p.dialog, 2, answer);
      return drv::Prompt_Reply{cancel ? rw::IDCANCEL : rw::IDOK};
    });
  }
  // Reads the control file in the three modes the editor uses.
  void read_control(const std::string& name) {
    for (const char* mode : {"CELL", "WAVE", "SPACE_GROUP"}) read_pcr_file(dir->file(name), mode);
  }
};

std::string phase(const std::string& symbol, const std::string& cell) {
  return "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n!\n" +
         symbol + "                 <--Space group symbol\n" + "Si     SI     0.12500  0.12500  0.12500  0.3  1.0\n" +
         CELL_HEAD + "\n" + cell + "   31.00000   31.00000   31.00000    0.00000    0.00000    0.00000\n";
}

}  // namespace

TEST_F(VantorSpgInfo, TheControlFileReportRightAfterStartOpensNothing) {
  EXPECT_TRUE(run_command(1004));
  EXPECT_EQ(vp.sg_infos_output_window, 0);
  EXPECT_FALSE(fs::exists(sg_out()));
  EXPECT_TRUE(drv::prompts().empty());
}

// Two groups typed in turn, each reported with its operators and
// conditions; the blank line closes both windows and removes sg.out.
TEST_F(VantorSpgInfo, TwoReportsInTurnThenABlankLine) {
  std::vector<std::string> reports, titles;
  auto look = [&] {
    ASSERT_TRUE(open(vp.sg_infos_output_window));
    titles.push_back(drv::window_title(rw::kit_window(vp.sg_infos_output_window)));
    reports.push_back(read_file(sg_out()));
    EXPECT_NE(shown_text(vp.sg_infos_output_window).find(reports.back().substr(0, 200)), std::string::npos);
  };
  std::vector<std::string> typing_window;
  type("P 21/c", [&] { typing_window.push_back(shown_text(vp.sg_infos_window)); });
  type("227", look);
  type("", look);
  EXPECT_TRUE(run_command(1005));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(titles, (std::vector<std::string>{TYPING, TYPING}));
  ASSERT_EQ(typing_window.size(), 1u);
  EXPECT_NE(typing_window[0].find("            Space group program"), std::string::npos);
  EXPECT_NE(typing_window[0].find("   > Please enter space group (H-M, Hall, number): [exit=CR]"), std::string::npos);
  // The monoclinic group has 4 operators, the diamond group 192 (48 in each
  // of its four face-centring cosets), and their reflection conditions.
  EXPECT_NE(reports[0].find("Information on Space Group:"), std::string::npos);
  EXPECT_NE(reports[0].find(" =>  Number of Space group:  14"), std::string::npos);
  EXPECT_NE(reports[0].find(" =>   General multiplicity:   4"), std::string::npos);
  EXPECT_NE(reports[0].find(" => SYMM(  4): "), std::string::npos);
  EXPECT_EQ(reports[0].find(" => SYMM(  5): "), std::string::npos);
  EXPECT_NE(reports[1].find(" =>  Number of Space group: 227"), std::string::npos);
  EXPECT_NE(reports[1].find(" =>   General multiplicity: 192"), std::string::npos);
  EXPECT_NE(reports[1].find(" => SYMM(192): "), std::string::npos);
  EXPECT_NE(reports[1].find(" => Centring vectors:  3"), std::string::npos);
  EXPECT_NE(reports[0].find("(0 k 0)      k=2n : screw axis"), std::string::npos);
  for (const std::string& r : reports) EXPECT_NE(r.find("Serial reflections conditions"), std::string::npos) << r;
  EXPECT_FALSE(open(vp.sg_infos_window));
  EXPECT_FALSE(open(vp.sg_infos_output_window));
  EXPECT_FALSE(fs::exists(sg_out()));
  // Only the group changed; the control-file report now gives the last one.
  EXPECT_EQ(hkl_gen_module().hkl_spg.Spg_Number, 227);
  EXPECT_EQ(hkl_gen_module().hkl_spg_number, 0);
  EXPECT_TRUE(run_command(1004));
  ASSERT_TRUE(open(vp.sg_infos_output_window));
  EXPECT_EQ(drv::window_title(rw::kit_window(vp.sg_infos_output_window)), "PCR space group infos:");
  EXPECT_NE(read_file(sg_out()).find(" =>  Number of Space group: 227"), std::string::npos) << "sg.out stays";
}

// Closing the typing window, or cancelling its box, keeps the last report
// on the screen and removes sg.out.
TEST_F(VantorSpgInfo, ClosingTheTypingWindowKeepsTheReport) {
  for (bool cancel : {false, true}) {
    type("F m -3 m");
    if (cancel)
      type("", {}, true);
    else
      type("P 1", [] { drv::request_close(rw::kit_window(vp.sg_infos_window)); });
    get_spg_info("");
    EXPECT_FALSE(open(vp.sg_infos_window)) << cancel;
    ASSERT_TRUE(open(vp.sg_infos_output_window)) << cancel;
    EXPECT_NE(shown_text(vp.sg_infos_output_window).find("Number of Space group: 225"), std::string::npos);
    EXPECT_FALSE(fs::exists(sg_out())) << cancel;
    EXPECT_EQ(hkl_gen_module().hkl_spg.Spg_Number, 225) << cancel;
  }
}

// A symbol the library does not know: its message, no report, the group
// held unchanged.
TEST_F(VantorSpgInfo, AnUnknownSymbolShowsTheLibrarysMessage) {
  type("P 21/c");
  type("Q 7/z");
  type("");
  std::vector<std::string> messages;
  drv::answer("Vantor message:", [&](const drv::Prompt_Info& p) {
    messages.push_back(p.message);
    EXPECT_NE(read_file(sg_out()).find("Number of Space group:  14"), std::string::npos) << "sg.out kept";
    return drv::Prompt_Reply{rw::IDOK};
  });
  get_spg_info("");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].empty());
  EXPECT_EQ(hkl_gen_module().hkl_spg.Spg_Number, 14);
  EXPECT_FALSE(fs::exists(sg_out()));
}

// The reader takes the first phase's cell and group, reads a cell on over
// the next line, cuts a long symbol to 20 characters and finds the
// wavelength header in any letter case.
TEST_F(VantorSpgInfo, TheControlFileReaderTakesTheFirstOfEach) {
  write_file(dir->file("two.pcr"), "COMM two phases\n! LAMBDA1  Lambda2    Ratio\n 1.540560 1.544390 0.5\n" +
                                       phase("F d -3 m", "   5.431000   5.431000   5.431000  90.000000  90.000000  90.000000\n") +
                                       phase("P 63/m m c", "   3.2   3.2   5.2   90.0   90.0   120.0\n"));
  read_control("two.pcr");
  const Hkl_Gen_Parameters& h = hkl_gen_module();
  EXPECT_EQ(vp.unit_cell.length, (std::array<float, 3>{5.431f, 5.431f, 5.431f}));
  EXPECT_EQ(h.hkl_cell, (std::array<float, 6>{5.431f, 5.431f, 5.431f, 90, 90, 90}));
  EXPECT_FLOAT_EQ(h.hkl_wavelength, 1.54056f);
  EXPECT_EQ(h.hkl_spg_symbol, "F d -3 m");
  EXPECT_EQ(h.hkl_spg_number, 227);
  EXPECT_EQ(h.hkl_spg.Spg_Number, 227);

  // Four numbers on the line, the angles on the next; a symbol of more than
  // 20 characters.
  write_file(dir->file("split.pcr"), "! lambda1\n 0.7093\n" + CELL_HEAD + "\n  4.1 4.2 4.3 91.0\n  92.0 93.0\n" +
                                         "P 1 21/c 1          trailing text <--Space group symbol\n");
  read_control("split.pcr");
  EXPECT_EQ(vp.unit_cell.length, (std::array<float, 3>{4.1f, 4.2f, 4.3f}));
  EXPECT_EQ(vp.unit_cell.angle, (std::array<float, 3>{91, 92, 93}));
  EXPECT_FLOAT_EQ(h.hkl_wavelength, 0.7093f);
  EXPECT_EQ(h.hkl_spg_symbol, "P 1 21/c 1");
  EXPECT_EQ(h.hkl_spg_number, 14);
  // The next reflection list opens with what was read.
  drv::answer("Enter HKL generation parameters:", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 4), "4.10000");
    EXPECT_EQ(drv::field_text(p.dialog, 16), "0.70930");
    EXPECT_EQ(drv::field_text(p.dialog, 22), " 14. P 21/C");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  hkl_generation();
}

// A missing file is not created; a file without the markers only copies the
// program's cell; numbers that do not read change nothing; a symbol the
// library does not know leaves no group.
TEST_F(VantorSpgInfo, TheControlFileReaderChangesNothingOnDamage) {
  Hkl_Gen_Parameters& h = hkl_gen_module();
  h.hkl_wavelength = 2.0f;
  vp.unit_cell.length = {6, 7, 8};
  read_control("missing.pcr");
  EXPECT_FALSE(fs::exists(dir->file("missing.pcr")));
  EXPECT_EQ(h.hkl_cell, (std::array<float, 6>{}));
  EXPECT_EQ(h.hkl_wavelength, 2.0f);

  write_file(dir->file("bare.pcr"), "COMM nothing here\n");
  read_control("bare.pcr");
  EXPECT_EQ(h.hkl_cell, (std::array<float, 6>{6, 7, 8, 90, 90, 90}));
  EXPECT_EQ(h.hkl_spg_number, 0);

  write_file(dir->file("bad.pcr"), "! Lambda1\n lambda\n" + CELL_HEAD + "\n 5.0 5.0 five 90 90 90\n" +
                                       "X 9/q                <--Space group symbol\n");
  h.hkl_cell = {};
  read_control("bad.pcr");
  EXPECT_EQ(vp.unit_cell.length, (std::array<float, 3>{6, 7, 8}));
  EXPECT_EQ(h.hkl_cell, (std::array<float, 6>{})) << "the reading of the cell ended";
  EXPECT_EQ(h.hkl_wavelength, 2.0f);
  EXPECT_EQ(h.hkl_spg_symbol, "X 9/q");
  EXPECT_EQ(h.hkl_spg.Spg_Number, 0);
  EXPECT_EQ(h.hkl_spg_number, 0);
  EXPECT_TRUE(run_command(1004));
  EXPECT_EQ(vp.sg_infos_output_window, 0) << "no group to report";

  read_pcr_file(dir->file("bad.pcr"), "OTHER");
  EXPECT_EQ(h.hkl_wavelength, 2.0f);

  // Headers on the last line, and bytes of no text file.
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 256));
  for (const std::string& text : {"<--Space group symbol\n! LAMBDA1\n" + CELL_HEAD, noise + CELL_HEAD + "\n" + noise}) {
    write_file(dir->file("end.pcr"), text);
    h.hkl_cell = {};
    read_control("end.pcr");
    EXPECT_EQ(vp.unit_cell.length, (std::array<float, 3>{6, 7, 8}));
    EXPECT_EQ(h.hkl_cell, (std::array<float, 6>{}));
    EXPECT_EQ(h.hkl_wavelength, 2.0f);
  }
}
