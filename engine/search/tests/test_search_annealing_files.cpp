// The run files of the annealing: the snapshot header by phase type, the
// logs and reports of a search over 50 parameters, the reflection count of
// the kept-configuration report in its columns, and a log that cannot be
// opened or written stopping the run with its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "search_test_run.h"
#include "tlvr_engine_search_annealing_internal.h"
#include "tlvr_engine_search_internal.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Recorded_Messages;
using test_support::Scratch_Directory;
namespace fio = fortran_io;

std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return split_lines(s.str());
}

// A prepared search run of the fixture (its two coordinates searched).
struct Prepared {
  Prepared() {
    Calculate_Intensities();
    run = std::make_unique<Search_Run>(std::map<std::string, std::string>{{"closing", monte_carlo_records(1, 1, 0, 0)}});
  }
  Scratch_Directory dir;
  std::unique_ptr<Search_Run> run;
};

// The header of the snapshot file: title, frames, cell, lattice and the
// kind of structure; a magnetic phase lists its vectors (half of them when
// they come in +k, -k pairs), a phase of type -4 neither kind.
TEST(AnnealingFiles, SnapshotHeaderByPhaseType) {
  struct Case {
    int jbt;
    std::vector<std::string> tail;  // after the LATT line
  };
  const std::vector<Case> cases = {
      {0, {"Crystal Structure "}},
      {4, {"Crystal Structure "}},
      {-4, {}},
      {-5, {"Magnetic Structure ", "VECK   1", "Vk_1   0.50000  0.00000  0.25000"}},
      {6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jbt);
    Prepared p;
    Pattern_Slot(1).Ls2 = 6;
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Jbt = c.jbt;
    f.Nvk = 2;
    f.Nvk_Minus = "Y";
    at1(Phase_Blocks, 1).K_Vector = {{0.5f, 0.0f, 0.25f}, {-0.5f, 0.0f, -0.25f}};
    Search_Control.NumTemps = 2000;
    Search_Control.Nconfg = 20;
    search_detail::Annealing_Files files;
    search_detail::Open_Annealing_Files(files, 1);
    search_detail::Write_Phase_Log_Headers(files, 1, 1, 2);
    search_detail::Close_Annealing_Files(files);
    const std::vector<std::string> lines = file_lines("search.snl");
    ASSERT_EQ(lines.size(), 4u + c.tail.size());
    EXPECT_EQ(lines[0], "   Pradex Simulated Annealing for: P21/c crystal, X-rays");
    EXPECT_EQ(lines[1], "NFRAMES 9999");  // 2000 x 20 frames announced, at most 9999
    EXPECT_EQ(lines[2], "CELL    5.1999998   6.0999999   7.3000002  90.0000000 104.0000000  90.0000000");
    EXPECT_EQ(lines[3], "LATT P");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), c.tail);
  }
}

// 50 searched parameters: the logs name and list the first 46, the reports
// give all 50 in blocks of eight (six full blocks and one of two).
TEST(AnnealingFiles, FiftyParametersGive46InTheLogsAnd7BlocksInTheReports) {
  Prepared p;
  Parameter_Vector_Type& V = Parameter_Vector;
  constexpr int np = 50;
  ASSERT_GE(V.ILI.extent(0), np);
  ASSERT_GE(V.NAMPAR.extent(0), 100);
  std::vector<float> config(np);
  for (int i = 1; i <= np; ++i) {
    V.ILI(i) = i + 50;
    V.NAMPAR(i + 50) = "Par" + std::to_string(i) + "_long_name";
    at1(config, i) = 0.01f * static_cast<float>(i);
  }
  search_detail::Annealing_Files files;
  files.label = "<R-factor(F2)> ";
  search_detail::Open_Annealing_Files(files, 1);
  search_detail::Write_Phase_Log_Headers(files, 1, 1, np);
  search_detail::Write_Cycle_Output(files, 1, 1, 0, 1, 20.0f, 12.5f, config);
  const std::size_t screen_before = Recorded_Messages.screen.size();
  search_detail::Write_Initial_Report(12.5f, config);
  search_detail::Close_Annealing_Files(files);

  const std::vector<std::string> anl = file_lines("search.anl");
  ASSERT_EQ(anl.size(), 3u);
  const std::string anl_head = "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   ";
  EXPECT_EQ(anl[2].size(), anl_head.size() + 46u * 10u);
  EXPECT_EQ(anl[2].substr(anl_head.size(), 10), "  Par1_lon");
  EXPECT_EQ(anl[2].substr(anl[2].size() - 10), "  Par46_lo");
  const std::vector<std::string> cfg = file_lines("search.cfg");
  ASSERT_EQ(cfg.size(), 3u);
  EXPECT_EQ(cfg[2].size(), 4u + (2u + 46u) * 10u);  // (i4,51f10.4): NT, T, cost, 46 values
  EXPECT_EQ(cfg[2].substr(cfg[2].size() - 10), "    0.4600");

  // The initial report: after the state-vector line, per block the names,
  // the numbers and the values.
  const auto& screen = Recorded_Messages.screen;
  const auto head = std::find_if(screen.begin() + static_cast<std::ptrdiff_t>(screen_before), screen.end(),
                                 [](const std::string& l) { return l.find("state vector:") != std::string::npos; });
  ASSERT_NE(head, screen.end());
  const std::vector<std::string> table(head + 1, screen.end());
  ASSERT_EQ(table.size(), 7u * 3u);
  for (int b = 0; b < 7; ++b) {
    const std::string& names = table[static_cast<std::size_t>(3 * b)];
    const std::string& values = table[static_cast<std::size_t>(3 * b + 2)];
    const std::size_t in_block = b < 6 ? 8u : 2u;
    EXPECT_EQ(values.size(), 3u + 2u + 9u * in_block) << values;
    EXPECT_EQ(names.size(), 3u + 2u + 9u * in_block) << names;
  }
  EXPECT_EQ(table[20], " =>     0.4900   0.5000");
}

// With exactly eight parameters every table has one block.
TEST(AnnealingFiles, EightParametersGiveOneBlock) {
  Prepared p;
  Parameter_Vector_Type& V = Parameter_Vector;
  std::vector<float> config(8, 0.5f);
  for (int i = 1; i <= 8; ++i) {
    V.ILI(i) = i;
    V.NAMPAR(i) = "P" + std::to_string(i);
  }
  const std::size_t before = Recorded_Messages.screen.size();
  search_detail::Write_Initial_Report(1.0f, config);
  // Blank, header, blank, cost, state-vector line, then names, numbers, values.
  EXPECT_EQ(Recorded_Messages.screen.size() - before, 5u + 3u);
}

// The reflections of the kept-configuration report in characters 31 to 36.
TEST(AnnealingFiles, ReflectionCountStandsInItsColumns) {
  Prepared p;
  Search_Control.Num_Ref = 1234;
  Search_Control.Nsolu = 1;
  search_detail::Write_Kept_Configurations(1, 2, "<R-factor(F2)> ");
  const auto& screen = Recorded_Messages.screen;
  const auto line = std::find_if(screen.begin(), screen.end(), [](const std::string& l) {
    return l.find("Configuration parameters") != std::string::npos;
  });
  ASSERT_NE(line, screen.end());
  EXPECT_EQ(*line, " => -> Configuration parameters (  1234 reflections):");
  const std::string shown = line->substr(3);  // the screen's " =>" prefix
  EXPECT_EQ(shown.substr(30, 6), "  1234");
  EXPECT_EQ(shown.substr(36, 1), " ");
}

// A log that cannot be opened stops the run naming it; so does one that
// cannot be written (a full device).
TEST(AnnealingFiles, LogThatCannotBeOpenedOrWrittenStopsTheRun) {
  {
    Prepared p;
    std::filesystem::create_directory("search.cfg");
    search_detail::Annealing_Files files;
    EXPECT_ANY_THROW(search_detail::Open_Annealing_Files(files, 1));
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    EXPECT_EQ(Recorded_Messages.boxes.back().text, " => The annealing file search.cfg cannot be opened");
    EXPECT_NE(Recorded_Messages.boxes.back().stop, 0);
    fio::close_unit(search_detail::annealing_log_unit);
  }
  if (std::filesystem::exists("/dev/full")) {
    Prepared p;
    std::filesystem::create_symlink("/dev/full", "search.anl");
    search_detail::Annealing_Files files;
    EXPECT_ANY_THROW({
      search_detail::Open_Annealing_Files(files, 1);
      for (int k = 0; k < 2000; ++k) search_detail::Write_Phase_Log_Headers(files, 1, 1, 2);
      search_detail::Close_Annealing_Files(files);
    });
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    EXPECT_EQ(Recorded_Messages.boxes.back().text, " => The annealing log file search.anl cannot be written");
    for (int unit : {search_detail::annealing_log_unit, search_detail::configuration_log_unit}) fio::close_unit(unit);
  }
}

}  // namespace
}  // namespace tlvr::engine
