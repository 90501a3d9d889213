// Calculations through the window as the user runs them: every kind of
// calculation (X-ray Bragg-Brentano, time of flight, neutrons of one
// wavelength, a single crystal by X-rays, a magnetic single crystal and a
// magnetic powder) started on the command line, and chosen with Load after a
// run of another kind, runs at once, asks for no data file and leaves the
// outputs px2k leaves for the same control file.
#include "windowed_test_support.h"

#include <functional>
#include <map>

#include "tool_tests.h"

namespace wpx2k_test {
namespace {

using Calculations = Windowed_Test;

struct Calculation {
  std::string what;
  fs::path source;   // the control file
  std::string code;  // its code in the run's directory
};

const std::vector<Calculation>& calculations() {
  static const std::vector<Calculation> all = {
      {"X-ray Bragg-Brentano", fs::path(WPX2K_EXAMPLES_DIR) / "xray_bragg_brentano_calc.pcr", "xrd"},
      {"time of flight", fs::path(WPX2K_EXAMPLES_DIR) / "time_of_flight_calc.pcr", "tof"},
      {"neutrons of one wavelength", fs::path(WPX2K_EXAMPLES_DIR) / "neutron_constant_wavelength_calc.pcr", "cw"},
      {"a single crystal (Cry 4)", fs::path(WPX2K_TEST_DATA_DIR) / "single_crystal_calc.pcr", "sc"},
      {"a magnetic single crystal (Cry 4)", fs::path(WPX2K_TEST_DATA_DIR) / "magnetic_single_crystal_calc.pcr", "msc"},
      {"a magnetic powder (Job 3)",
       fs::path(WPX2K_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "viewer" / "tests" / "data" / "ferromagnet_p_minus_1.pcr",
       "mag"},
  };
  return all;
}

// What a run of the code leaves in the directory: every file named after
// the code, the listing and the summary without the lines of the date, the
// time and the program (which differ from run to run and between the two
// builds).
std::map<std::string, std::vector<std::string>> outputs_of(const fs::path& dir, const std::string& code) {
  std::map<std::string, std::vector<std::string>> outputs;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !name.starts_with(code + ".") ) continue;
    std::vector<std::string> lines = file_lines(entry.path());
    const std::string extension = entry.path().extension().string();
    if (extension == ".out" || extension == ".sum") {
      std::erase_if(lines, [](const std::string& line) {
        for (const char* varying : {"Date", "date", "Time", "time", "PROGRAM", "Version", "minutes", "seconds",
                                    "M U L T I", "Rietveld", "Refinement of"})
          if (line.find(varying) != std::string::npos) return true;
        return false;
      });
    }
    outputs[name] = std::move(lines);
  }
  return outputs;
}

// The control file's outputs from px2k, run on a copy in a directory of its own.
std::map<std::string, std::vector<std::string>> px2k_outputs(const fs::path& dir, const Calculation& c) {
  const fs::path alone = dir / ("px2k_" + c.code);
  fs::create_directories(alone);
  fs::copy_file(c.source, alone / (c.code + ".pcr"), fs::copy_options::overwrite_existing);
  const tool_tests::Program_Run run = tool_tests::run_program(PX2K_PROGRAM, {c.code}, "", alone);
  EXPECT_EQ(run.status, 0) << run.output;
  return outputs_of(alone, c.code);
}

int data_dialogs() {
  int shown = 0;
  for (const auto& p : drv::prompts()) shown += p.title == "Select data file";
  return shown;
}

// Started on a calculation, the program runs it at once and asks for no data
// file: a file the user would pick is never the run's; the outputs are
// px2k's.
TEST_F(Calculations, StartedOnACalculationItRunsAtOnceWithoutADataFile) {
  for (const Calculation& c : calculations()) {
    SCOPED_TRACE(c.what);
    next_case();
    const auto expected = px2k_outputs(dir, c);
    ASSERT_FALSE(expected.empty());
    fs::copy_file(c.source, dir / (c.code + ".pcr"));
    answer_stop_boxes();
    // What the user would pick, were a data file asked for: a file of
    // another kind, which the run must never take nor write into the
    // control file it rewrites.
    fs::copy_file(c.source, dir / "px.pcr");
    drv::answer_file("Select data file", (dir / "px.pcr").string());
    std::string screen;
    then_exit(&screen);
    EXPECT_EQ(run({c.code}), 0) << stop_screen;
    EXPECT_EQ(data_dialogs(), 0);
    EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), c.code);
    EXPECT_TRUE(has_text(screen_lines(screen), " => END   Date:")) << "the run went to its end";
    EXPECT_EQ(outputs_of(dir, c.code), expected);
  }
}

// Load of a calculation after a run of another kind (the silicon demo, which
// reads its data file, and each calculation after the one before it in one
// window) runs it without asking for a data file, and leaves px2k's outputs.
TEST_F(Calculations, LoadOfACalculationAfterARunOfAnotherKindRunsIt) {
  const std::vector<Calculation>& all = calculations();
  std::map<std::string, std::map<std::string, std::vector<std::string>>> expected;
  for (const Calculation& c : all) expected[c.code] = px2k_outputs(dir, c);
  copy_demo("si", "si");
  for (const Calculation& c : all) fs::copy_file(c.source, dir / (c.code + ".pcr"));
  answer_stop_boxes();
  // The silicon refinement first, then every calculation in turn.
  drv::answer_file("Select input PCR file", (dir / "si.pcr").string());
  drv::user_step([] { drv::select_menu(en::command_load); });
  std::map<std::string, std::map<std::string, std::vector<std::string>>> got;
  std::string previous;
  for (const Calculation& c : all) {
    drv::user_step([&, previous] {
      if (!previous.empty()) got[previous] = outputs_of(dir, previous);
      drv::answer_file("Select input PCR file", (dir / (c.code + ".pcr")).string());
      drv::select_menu(en::command_load);
    });
    previous = c.code;
  }
  drv::user_step([&, previous] { got[previous] = outputs_of(dir, previous); });
  std::string screen;
  then_exit(&screen);
  EXPECT_EQ(run({}), 0) << stop_screen;
  EXPECT_EQ(data_dialogs(), 0);
  EXPECT_TRUE(box_messages("Stop/Warning Box").empty());
  int ends = 0;
  for (const std::string& line : screen_lines(screen)) ends += line.find(" => END   Date:") != std::string::npos;
  EXPECT_EQ(ends, static_cast<int>(all.size()) + 1) << "the silicon run and every calculation ran to their end";
  for (const Calculation& c : all) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(got[c.code].empty());
    EXPECT_EQ(got[c.code], expected[c.code]);
  }
}

}  // namespace
}  // namespace wpx2k_test
