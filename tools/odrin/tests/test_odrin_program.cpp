// The program run as a subprocess in a scratch folder: numors of our own,
// a stand-in archiver first on the PATH, the files a run writes.
#include <gtest/gtest.h>
#include <stdlib.h>  // setenv

#include <filesystem>
#include <algorithm>  // count_if
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "odrin_testing.h"
#include "tlvr_powder_patterns.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using odrin_test::kw3_numor;
using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::write_file;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

class OdrinProgram : public ::testing::Test {
 protected:
  tool_tests::Scratch_Directory scratch{"odrin_program"};
  fs::path work = scratch / "work";
  fs::path data = scratch / "data";
  odrin_test::Stand_In_Archiver archiver{scratch / "bin"};
  std::string saved_path = getenv("PATH") ? getenv("PATH") : "";

  void SetUp() override {
    fs::create_directories(work);
    fs::create_directories(data);
    setenv("PATH", archiver.path_variable().c_str(), 1);
  }
  void TearDown() override { setenv("PATH", saved_path.c_str(), 1); }

  tool_tests::Program_Run odrin(const std::vector<std::string>& args) {
    return tool_tests::run_program(ODRIN_EXECUTABLE, args, "", work);
  }
};

TEST_F(OdrinProgram, WithoutArgumentsTheUsageAndThePrompt) {
  const tool_tests::Program_Run run = odrin({});
  EXPECT_TRUE(has_line(run.output, "  ODRIN PROGRAM"));
  EXPECT_NE(run.output.find(" => Press <enter> to finish "), std::string::npos);
  EXPECT_EQ(run.status, 1);
}

TEST_F(OdrinProgram, NumorsFoundExtractedOrMissing) {
  write_file(data / "000100", kw3_numor(100, 300.0f, 250000.0f, 10));
  write_file(data / "000101", kw3_numor(101, 300.0f, 250000.0f, 20));
  write_file(data / "000102.Z", kw3_numor(102, 300.0f, 250000.0f, 30));
  const std::set<std::string> data_before = names_in(data);
  const tool_tests::Program_Run run = odrin({"-ins", "KW3", "-num", "100", "103", "-dir", data.string(), "-add"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has_line(run.output, "The Numor " + data.string() + "/000103 doesn't exist")) << run.output;
  EXPECT_TRUE(has_line(run.output, " => Writing file: KW3_0001.xys")) << run.output;
  // The archiver ran once, with the archive's path as its last argument.
  EXPECT_EQ(file_text(archiver.folder / "calls.txt"), "e\n-y\n" + (data / "000102.Z").string() + "\n---\n");
  EXPECT_EQ(names_in(data), data_before);
  EXPECT_EQ(names_in(work), (std::set<std::string>{"KW3_0001.xys", "odrin.log"}));
  const std::string log = file_text(work / "odrin.log");
  EXPECT_TRUE(has_line(log, " => Allocated arrays for:      3 numors")) << log;

  tlvr::powder_patterns::Powder_Pattern_Type summed;
  tlvr::powder_patterns::Load_Powder_Pattern((work / "KW3_0001.xys").string(), summed, "XYSIGMA");
  ASSERT_FALSE(tlvr::powder_patterns::Err_Patterns) << tlvr::powder_patterns::Err_Patterns_Message;
  EXPECT_EQ(summed.npoints, 40);
}

// Numors typed in another form than their digits are refused before any
// numor is sought: 7.7777e4 is not numor 7, nor 77777.9 or 77777abc numor
// 77777.
TEST_F(OdrinProgram, NumorsNotWrittenAsWholeNumbersAreRefused) {
  write_file(data / "077777", kw3_numor(77777, 300.0f, 250000.0f, 10));
  for (const std::vector<std::string>& numors : std::vector<std::vector<std::string>>{
           {"7.7777e4", "77777"}, {"77777.9", "77777"}, {"77777", "77777abc"}}) {
    SCOPED_TRACE(numors[0] + " " + numors[1]);
    const tool_tests::Program_Run run =
        odrin({"-ins", "KW3", "-num", numors[0], numors[1], "-dir", data.string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("The numors of -num are whole numbers, written as such: "), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("doesn't exist"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Writing file"), std::string::npos) << run.output;
    for (const auto& entry : fs::directory_iterator(work)) EXPECT_NE(entry.path().extension(), ".xys");
  }
  const tool_tests::Program_Run good = odrin({"-ins", "KW3", "-num", "77777", "77777", "-dir", data.string()});
  EXPECT_EQ(good.status, 0) << good.output;
}

TEST_F(OdrinProgram, FailingArchiverSkipsItsNumor) {
  write_file(data / "000100", kw3_numor(100, 300.0f, 250000.0f, 10));
  write_file(data / "000101", kw3_numor(101, 300.0f, 250000.0f, 20));
  write_file(data / "000102.Z", kw3_numor(102, 300.0f, 250000.0f, 30));
  write_file(archiver.folder / "fail", "");
  const tool_tests::Program_Run run = odrin({"-ins", "KW3", "-num", "100", "102", "-dir", data.string()});
  // The other numors are written; the numor not extracted makes the run fail.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(has_line(run.output, " => Message Error: The archiver could not extract the Numor " +
                                       (data / "000102.Z").string() + " (exit status 3)"))
      << run.output;
  EXPECT_EQ(names_in(work), (std::set<std::string>{"KW3_000100.xys", "KW3_000101.xys", "odrin.log"}));
}

TEST_F(OdrinProgram, GroupsOfTheAdditionForms) {
  for (int m = 1; m <= 10; ++m)
    write_file(data / tlvr::fortran_io::fmt("(I6.6)", m), kw3_numor(m, m <= 2 ? 10.0f + 0.5f * static_cast<float>(m - 1) : 12.0f, 1000.0f, m));
  struct Case {
    std::vector<std::string> options;
    std::set<std::string> files;
    int status;
    std::string said = {};
  };
  const Case cases[] = {
      // Numors left after the whole groups of -add N are said, and not added.
      {{"-num", "1", "10", "-add", "n", "4"}, {"KW3_0001.xys", "KW3_0002.xys", "odrin.log"}, 1,
       "The last 2 Numor(s) loaded (000009 to 000010) make no whole group of 4: they are not added"},
      {{"-num", "1", "3", "-add", "n", "2"}, {"KW3_0001.xys", "odrin.log"}, 1,
       "The last 1 Numor(s) loaded (000003) make no whole group of 2: they are not added"},
      {{"-num", "1", "4", "-add", "n", "2"}, {"KW3_0001.xys", "KW3_0002.xys", "odrin.log"}, 0},
      {{"-num", "1", "3", "-add", "t", "1.0"}, {"KW3_0001.xys", "KW3_0002.xys", "odrin.log"}, 0},
      {{"-num", "1", "2", "-add", "t", "0.5"}, {"odrin.log"}, 1},
      {{"-num", "3", "4", "-lab", "T", "-cod", "ab"}, {"ab_12p0K.xys", "ab_12p0Kp.xys", "odrin.log"}, 0},
      {{"-num", "1", "2", "-fmt", "3"}, {"odrin.log"}, 1},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
    std::vector<std::string> args{"-ins", "KW3", "-dir", data.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const tool_tests::Program_Run run = odrin(args);
    EXPECT_EQ(run.status, c.status) << c.options[1] << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(names_in(work), c.files) << c.options[1] << " " << c.options.back();
  }
}

TEST_F(OdrinProgram, SummedCountsNormalisedToTheMonitorGiven) {
  write_file(data / "000005", kw3_numor(5, 300.0f, 2000.0f, 10));
  write_file(data / "000006", kw3_numor(6, 300.0f, 3000.0f, 40));
  const tool_tests::Program_Run run =
      odrin({"-ins", "KW3", "-dir", data.string(), "-num", "5", "6", "-add", "-nor", "1000", "-cod", "sum"});
  ASSERT_EQ(run.status, 0) << run.output;
  tlvr::powder_patterns::Powder_Pattern_Type summed;
  tlvr::powder_patterns::Load_Powder_Pattern((work / "sum_0001.xys").string(), summed, "XYSIGMA");
  ASSERT_FALSE(tlvr::powder_patterns::Err_Patterns) << tlvr::powder_patterns::Err_Patterns_Message;
  ASSERT_EQ(summed.npoints, 40);
  // Cell c counts 10 + 3c and 40 + 3c under monitors 2000 and 3000.
  for (int c = 1; c <= 40; ++c)
    EXPECT_NEAR(summed.y[static_cast<std::size_t>(c - 1)], (50.0 + 6.0 * c) * 1000.0 / 5000.0, 1e-3) << c;

  // The same sum in the free and the instrument format, read back by the
  // library's readers of those formats.
  struct Case {
    std::string format;
    std::string mode;
    double tolerance;  // the free format holds whole counts
  };
  const Case cases[] = {{"0", "FREE", 0.5}, {"2", "HB4", 1e-3}};
  for (const Case& c : cases) {
    fs::remove(work / "sum_0001.dat");
    const tool_tests::Program_Run other = odrin(
        {"-ins", "KW3", "-dir", data.string(), "-num", "5", "6", "-add", "-nor", "1000", "-cod", "sum", "-fmt", c.format});
    ASSERT_EQ(other.status, 0) << other.output;
    tlvr::powder_patterns::Powder_Pattern_Type back;
    tlvr::powder_patterns::Load_Powder_Pattern((work / "sum_0001.dat").string(), back, c.mode);
    ASSERT_FALSE(tlvr::powder_patterns::Err_Patterns) << c.mode << tlvr::powder_patterns::Err_Patterns_Message;
    ASSERT_EQ(back.npoints, 40) << c.mode;
    for (int k = 1; k <= 40; ++k)
      EXPECT_NEAR(back.y[static_cast<std::size_t>(k - 1)], summed.y[static_cast<std::size_t>(k - 1)], c.tolerance)
          << c.mode << k;
  }
}

TEST_F(OdrinProgram, TemperatureOutsideEveryIntervalWarns) {
  write_file(data / "000001", kw3_numor(1, 10.0f, 1000.0f, 1));
  write_file(data / "000002", kw3_numor(2, 11.0f, 1000.0f, 1));
  const tool_tests::Program_Run run = odrin({"-ins", "KW3", "-dir", data.string(), "-num", "1", "2", "-add", "t", "1.0"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(has_line(run.output, " => Message Error: Some Numors weren't selected to be added in a particular range"));
  EXPECT_TRUE(has_line(run.output, "    Numor: 000002  Interval:     0")) << run.output;
}

// A run that loads no numor has nothing to write: it fails, and each numor
// that is not there is in the run log the final message points to.
TEST_F(OdrinProgram, ARunWithoutNumorsFails) {
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, std::vector<std::string>{"-add"},
                                                 std::vector<std::string>{"-inf"}}) {
    for (const auto& e : fs::directory_iterator(work)) fs::remove_all(e.path());
    std::vector<std::string> args{"-ins", "KW3", "-dir", data.string(), "-num", "500", "502"};
    args.insert(args.end(), extra.begin(), extra.end());
    const tool_tests::Program_Run run = odrin(args);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(has_line(run.output, " => No Numor of the range 000500 to 000502 could be loaded from " +
                                         data.string() + "/: nothing is written"))
        << run.output;
    EXPECT_TRUE(has_line(run.output, " => Program Odrin finished with errors, look at the file: odrin.log for details"));
    EXPECT_FALSE(has_line(run.output, " => Program Odrin finished normally, look at the file: odrin.log for details"));
    const std::string log = file_text(work / "odrin.log");
    EXPECT_TRUE(has_line(log, "The Numor " + data.string() + "/000501 doesn't exist")) << log;
    EXPECT_TRUE(has_line(log, " => Program Odrin finished with errors"));
    EXPECT_EQ(names_in(work), (std::set<std::string>{"odrin.log"}));
  }
}

// The numor of a KP1 run that is a folder is refused with a message (a read
// of it would throw), and a KX7 numor cut inside its counts too: neither
// gives a pattern of NaN.
TEST_F(OdrinProgram, AFolderOrACutNumorIsRefused) {
  fs::create_directories(data / "000777");
  tool_tests::Program_Run run = odrin({"-ins", "KP1", "-dir", data.string(), "-num", "777", "777"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(has_line(run.output, " => Message Error:  " + data.string() + "/000777 is a folder or another thing, not "
                                   "a file."))
      << run.output;
  const fs::path numors = NUMOR_TEST_DATA_DIR;
  const std::vector<std::string> lines = tool_tests::lines_of(file_text(numors / "kx7_004711.num"));
  std::string cut;
  for (std::size_t k = 0; k < 40; ++k) cut += lines[k] + "\n";
  write_file(data / "004711", cut);
  run = odrin({"-ins", "KX7", "-dir", data.string(), "-num", "4711", "4711"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("is short"), std::string::npos) << run.output;
  EXPECT_TRUE(has_line(file_text(work / "odrin.log"), " => ERROR: Block I-Type at line 30 is short: 290 values, 0 text "
                                                          "lines in 9 lines, file " + data.string() + "/004711"))
      << file_text(work / "odrin.log");
  EXPECT_EQ(names_in(work), (std::set<std::string>{"odrin.log"}));
}

// An archive whose unpack program is not installed names the program.
TEST_F(OdrinProgram, AMissingUnpackProgramIsNamed) {
  write_file(data / "000100", kw3_numor(100, 300.0f, 250000.0f, 10));
  write_file(data / "000101.Z", kw3_numor(101, 300.0f, 250000.0f, 20));
  const fs::path empty = scratch / "no_programs";
  fs::create_directories(empty);
  setenv("PATH", empty.string().c_str(), 1);
  const tool_tests::Program_Run run = odrin({"-ins", "KW3", "-num", "100", "101", "-dir", data.string()});
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string message = "The unpack program 7z could not be started (is it installed and on the PATH?): the "
                              "Numor " + (data / "000101.Z").string() + " is not extracted";
  EXPECT_TRUE(has_line(run.output, " => Message Error: " + message)) << run.output;
  EXPECT_TRUE(has_line(file_text(work / "odrin.log"), " => ERROR: " + message));
  EXPECT_EQ(names_in(work), (std::set<std::string>{"KW3_000100.xys", "odrin.log"}));
}

TEST_F(OdrinProgram, DirectiveFileOfOneCommand) {
  write_file(data / "000001", kw3_numor(1, 10.0f, 1000.0f, 1));
  write_file(work / "directives", "-ins KW3 -dir " + data.string() + " &\n  -num 1\n\n-ins KX7\n");
  const tool_tests::Program_Run run = odrin({"-fil", "directives"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has_line(run.output, " => Number of processed lines:  1")) << run.output;
  EXPECT_TRUE(has_line(run.output, " => No more lines in directives to process"));
  EXPECT_TRUE(fs::exists(work / "KW3_000001.xys"));

  // -fil is taken wherever it stands.
  for (const auto& e : fs::directory_iterator(work))
    if (e.path().filename() != "directives") fs::remove(e.path());
  const tool_tests::Program_Run later = odrin({"-ver", "-fil", "directives"});
  EXPECT_EQ(later.status, 0) << later.output;
  EXPECT_TRUE(has_line(later.output, " => No more lines in directives to process")) << later.output;
  EXPECT_TRUE(fs::exists(work / "KW3_000001.xys"));

  write_file(work / "broken", "-ins KW3 -num 1 &\n");
  const tool_tests::Program_Run broken = odrin({"-fil", "broken"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(has_line(broken.output, " => Message Error:  Problems reading the instructions to run the program!"));
}

}  // namespace

namespace {

// An information run writes the information file of the numors and no
// pattern; more than five groups open the buffer list of the code.
TEST_F(OdrinProgram, InformationFileAndBufferList) {
  for (int m = 1; m <= 7; ++m) write_file(data / tlvr::fortran_io::fmt("(I6.6)", m), kw3_numor(m, 12.0f, 1000.0f, m));
  tool_tests::Program_Run run = odrin({"-ins", "KW3", "-dir", data.string(), "-num", "1", "3", "-inf"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(names_in(work), (std::set<std::string>{"info_data_KW3.inf", "odrin.log"}));
  EXPECT_NE(run.output.find(" => The information about read Numors are in file: info_data_KW3.inf"), std::string::npos)
      << run.output;
  const std::string info = file_text(work / "info_data_KW3.inf");
  for (int m = 1; m <= 3; ++m)
    EXPECT_NE(info.find(tlvr::fortran_io::fmt("(I8)", m) + "  "), std::string::npos) << m;
  EXPECT_EQ(info.find(tlvr::fortran_io::fmt("(I8)", 4) + "  "), std::string::npos);

  for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
  run = odrin({"-ins", "KW3", "-dir", data.string(), "-num", "1", "7"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::set<std::string> names = names_in(work);
  EXPECT_EQ(names.count("KW3.buf"), 1u) << run.output;
  std::string listed;
  for (const std::string& n : names) listed += n + " ";
  EXPECT_EQ(names.size(), 9u) << listed;  // seven patterns, the list and the log
  EXPECT_NE(file_text(work / "odrin.log").find(" => The buffer file: KW3.buf  has been created"), std::string::npos);
}

}  // namespace

namespace {

// The single-crystal and two-dimensional-detector instruments through the
// program, on numors of the library's tests: a KS8 numor gives the grid of
// the box and divisions answered; a KV5 numor whose frames are not of the
// detector's size is refused with its message and gives no image.
TEST_F(OdrinProgram, SingleCrystalGridAndDetectorImageRuns) {
  const fs::path numors = NUMOR_TEST_DATA_DIR;
  fs::copy_file(numors / "ks8_000123.num", data / "000123");
  fs::copy_file(numors / "kv5_012345.num", data / "012345");
  tool_tests::Program_Run run = tool_tests::run_program(
      ODRIN_EXECUTABLE, {"-ins", "KS8", "-dir", data.string(), "-num", "123", "123"}, "-1 -2 -3\n1 2 3\n4 4 4\n\n", work);
  EXPECT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::exists(work / "Z_hkl_000123_000123.bin")) << run.output;
  EXPECT_GT(fs::file_size(work / "Z_hkl_000123_000123.bin"), 4u * 4 * 4 * 4);
  EXPECT_NE(run.output.find("Number of divisions :            4           4           4"), std::string::npos);

  for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
  run = odrin({"-ins", "KV5", "-dir", data.string(), "-num", "12345", "12345"});
  EXPECT_NE(run.output.find(" => Message Error:  The frames of the Numor 012345 do not hold 128 x 128 cells"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(names_in(work), (std::set<std::string>{"odrin.log"}));

  // A KP1 numor gives its grid too, with the UB matrix of a file (the
  // numor's own is zero): a cubic cell of 10 Angstrom.
  for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
  fs::copy_file(numors / "kp1_000777.num", data / "000777");
  write_file(work / "ub.dat", "0.1 0 0\n0 0.1 0\n0 0 0.1\n");
  run = tool_tests::run_program(ODRIN_EXECUTABLE,
                                {"-ins", "KP1", "-dir", data.string(), "-num", "777", "777", "-mat", "ub.dat"},
                                "-1 -1 -1\n1 1 1\n3 3 3\n\n", work);
  EXPECT_NE(run.output.find("Cell parameters:    10.0000   10.0000   10.0000   90.00   90.00   90.00"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(work / "Z_hkl_000777_000777.bin")) << run.output;
  EXPECT_NE(run.output.find("Number of divisions :            3           3           3"), std::string::npos)
      << run.output;
}

// The library's KV5 numor with its frames widened to the detector's 128 x 128
// cells: cell r of detector d counts d + r in every frame, and the frames
// stand 0.05 degrees apart; with zero_first_monitor the first frame's
// monitor is 0.
std::string kv5_full_frames(const fs::path& source, bool zero_first_monitor = false) {
  std::vector<std::string> lines;
  {
    std::istringstream in(file_text(source));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::string out;
  int frame = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A frame: its five values, then the block of its counts.
    const bool frame_values = lines[i] == "FFFFFFFFFF" && i + 1 < lines.size() && lines[i + 1].rfind("       5", 0) == 0;
    if (frame_values) {
      std::istringstream values(lines[i + 2]);
      std::vector<double> v(5);
      for (double& x : v) values >> x;
      if (zero_first_monitor && frame == 0) v[1] = 0.0;
      v[3] = 46000.0 + 50.0 * frame++;
      out += lines[i] + "\n" + lines[i + 1] + "\n";
      char buffer[128];
      std::snprintf(buffer, sizeof buffer, "%16.5f%16.5f%16.5f%16.5f%16.5f", v[0], v[1], v[2], v[3], v[4]);
      out += std::string(buffer) + "\n";
      // Skip the old counts block to the next frame or the end.
      std::size_t j = i + 3;
      ++j;  // "IIIIIIIIII"
      const int old_count = std::stoi(lines[j]);
      j += 1 + static_cast<std::size_t>((old_count + 9) / 10);
      out += "IIIIIIIIII\n   16384       0\n";
      int on_line = 0;
      for (int d = 1; d <= 128; ++d)
        for (int r = 1; r <= 128; ++r) {
          std::snprintf(buffer, sizeof buffer, "%8d", d + r);
          out += buffer;
          if (++on_line == 10) {
            out += "\n";
            on_line = 0;
          }
        }
      if (on_line != 0) out += "\n";
      i = j - 1;
      continue;
    }
    // The frame size of the header's integers: 30 cells become 16384.
    if (lines[i].find("      30      21      22") != std::string::npos) {
      out += std::string(lines[i]).replace(lines[i].find("      30      21"), 8, "   16384") + "\n";
      continue;
    }
    out += lines[i] + "\n";
  }
  return out;
}

TEST_F(OdrinProgram, DetectorImageOfAFullKv5Numor) {
  const fs::path numors = NUMOR_TEST_DATA_DIR;
  write_file(data / "012345", kv5_full_frames(numors / "kv5_012345.num"));
  const tool_tests::Program_Run run = odrin({"-ins", "KV5", "-dir", data.string(), "-num", "12345", "12345"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Message Error"), std::string::npos) << run.output;
  // The image beside the integrated pattern of the numor: every cell counts,
  // so the points the detectors reach have intensity.
  EXPECT_EQ(names_in(work), (std::set<std::string>{"KV5_012345.xys", "kv5.bin", "odrin.log"}));
  const auto image_bytes = fs::file_size(work / "kv5.bin");
  EXPECT_GT(image_bytes, 8u);
  EXPECT_EQ((image_bytes - 8u) % 512u, 0u);
  tlvr::powder_patterns::Powder_Pattern_Type pattern;
  tlvr::powder_patterns::Load_Powder_Pattern((work / "KV5_012345.xys").string(), pattern, "XYSIGMA");
  ASSERT_GT(pattern.npoints, 0);
  ASSERT_FALSE(tlvr::powder_patterns::Err_Patterns) << tlvr::powder_patterns::Err_Patterns_Message;
  const auto counted = std::count_if(pattern.y.begin(), pattern.y.end(), [](float y) { return y > 0.0f; });
  EXPECT_GE(counted, 128) << "each of the 128 detectors gives at least one point";
  EXPECT_LE(counted, 3 * 128) << "at most one point per detector and frame";

  // A frame whose monitor is 0 is refused: no image, no pattern, status 1.
  for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
  write_file(data / "012345", kv5_full_frames(numors / "kv5_012345.num", true));
  const tool_tests::Program_Run zero = odrin({"-ins", "KV5", "-dir", data.string(), "-num", "12345", "12345"});
  EXPECT_EQ(zero.status, 1) << zero.output;
  EXPECT_NE(zero.output.find("The monitor of frame 1 of the Numor 012345 is zero"), std::string::npos) << zero.output;
  EXPECT_TRUE(has_line(zero.output, " => Program Odrin finished with errors, look at the file: odrin.log for details"));
  EXPECT_EQ(names_in(work), (std::set<std::string>{"odrin.log"}));
}

}  // namespace

namespace {

// The KW3 numor of kw3_numor with a text replaced (once, where it first stands).
std::string changed(std::string numor, const std::string& from, const std::string& to) {
  const std::size_t at = numor.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) numor.replace(at, from.size(), to);
  return numor;
}

// Every refusal of a run ends the program with status 1 and "finished with
// errors", whatever else the run could write: numors that cannot be summed,
// a damaged numor (a count no counter gives, a block shorter than it says, an
// A block of 99,999,999 text lines), a format that is none, an information
// run over a damaged numor, and a directive file one of whose commands
// refuses.
TEST_F(OdrinProgram, EveryRefusalEndsWithStatusOne) {
  const std::string sound = kw3_numor(1, 300.0f, 1000.0f, 10);
  const std::string other_wavelength = changed(kw3_numor(2, 300.0f, 1000.0f, 20), "         2.52000", "         1.54000");
  // The first count of the second I block.
  const std::string negative_count = changed(kw3_numor(2, 300.0f, 1000.0f, 20), "      23      26", "  -12345      26");
  // The 40 counts declared as 50: the block's four lines hold 40.
  const std::string short_block = changed(kw3_numor(2, 300.0f, 1000.0f, 20), "      40       0\n      23",
                                          "      50       0\n      23");
  const std::string huge_text = changed(kw3_numor(2, 300.0f, 1000.0f, 20), "      43       0", "      4399999999");
  const std::string numor_2 = (data / "000002").string();
  struct Case {
    const char* what;
    std::string second;  // numor 000002
    std::vector<std::string> options;
    std::set<std::string> files;
    std::string said;
  };
  const Case cases[] = {
      {"wavelengths", other_wavelength, {"-add"}, {"odrin.log"}, "Not all Numors have the same Wavelength!"},
      {"negative count", negative_count, {}, {"KW3_000001.xys", "odrin.log"}, "line 35, field 1: '-12345' is not a count"},
      {"negative count in a sum", negative_count, {"-add"}, {"odrin.log"}, "no sum is written"},
      {"short block", short_block, {}, {"KW3_000001.xys", "odrin.log"},
       "Block I-Type at line 33 is short: 50 values, 0 text lines in 4 lines, file " + numor_2},
      {"text lines", huge_text, {}, {"KW3_000001.xys", "odrin.log"}, "99999999 text lines"},
      {"format", sound, {"-fmt", "3"}, {"odrin.log"}, "The output format 3 is none of 0, 1 and 2"},
      // An information run reads the headers alone.
      {"information", huge_text, {"-inf"}, {"info_data_KW3.inf", "odrin.log"}, "99999999 text lines"},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
    write_file(data / "000001", sound);
    write_file(data / "000002", c.second);
    std::vector<std::string> args{"-ins", "KW3", "-dir", data.string(), "-num", "1", "2"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const tool_tests::Program_Run run = odrin(args);
    EXPECT_EQ(run.status, 1) << c.what << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << c.what << run.output;
    EXPECT_TRUE(has_line(run.output, " => Program Odrin finished with errors, look at the file: odrin.log for details"))
        << c.what;
    EXPECT_EQ(run.output.find("finished normally"), std::string::npos) << c.what;
    EXPECT_EQ(names_in(work), c.files) << c.what;
  }

  // A directive file goes on after a refusing command, and ends with status 1.
  for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
  write_file(data / "000002", negative_count);
  write_file(work / "directives", "-ins KW3 -dir " + data.string() + " -num 1 2\n-ins KW3 -dir " + data.string() +
                                      " -num 1 1 -cod again\n");
  const tool_tests::Program_Run run = odrin({"-fil", "directives"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(has_line(run.output, " => Number of processed lines:  2")) << run.output;
  EXPECT_TRUE(has_line(run.output, " => Program Odrin finished with errors, look at the file: odrin.log for details"));
  EXPECT_EQ(names_in(work), (std::set<std::string>{"KW3_000001.xys", "again_000001.xys", "directives", "odrin.log"}));
}

// A numor odrin cannot read whole, or whose pattern it cannot name or
// select as asked, is refused with status 1, naming the file and, where
// there is one, the line and field; no pattern holds a value, a name or a
// block the numor does not give.
TEST_F(OdrinProgram, ANumorThatCannotBeReadWholeOrNamedWritesNoPattern) {
  const std::string sound = kw3_numor(1, 300.0f, 1000.0f, 10);
  const auto appended_to_line_with = [](std::string numor, const std::string& part, const std::string& more) {
    const std::size_t end = numor.find('\n', numor.find(part));
    numor.insert(end, more);
    return numor;
  };
  const std::string numor_1 = (data / "000001").string();
  struct Case {
    const char* what;
    std::string numor;
    std::vector<std::string> options;
    std::string said;
  };
  const Case cases[] = {
      {"wavelength nan", changed(sound, "         2.52000", "             nan"), {},
       "line 16, field 3: 'nan' is not a finite number of single precision, file " + numor_1},
      {"wavelength 0", changed(sound, "         2.52000", "         0.00000"), {"-inf"},
       "line 16, field 3: '0.00000' is not a wavelength (a number above 0)"},
      {"temperature beyond single precision", changed(sound, "       300.00000", "         1.0e400"), {},
       "line 22, field 1: '1.0e400' is not a finite number of single precision, file " + numor_1},
      {"monitor with an exponent and no decimal point", changed(sound, "      1000.00000", "            1e12"), {},
       "line 25, field 2: '1e12' has an exponent but no decimal point: write '1.e12'"},
      {"counts run past column 80", appended_to_line_with(sound, "      13      16", "648"), {},
       "Block I-Type, line 35: '648' stands beyond column 80, where the fields of the line end"},
      {"without its block of counts", sound.substr(0, sound.rfind("IIIIIIIIII")), {},
       "Block I-Type at line 27 declares 40 detector cells (value 24), but the numor holds 6 counts"},
      {"another numor's number", changed(sound, "       1       0       0", "     999       0       0"), {},
       "The Numor " + numor_1 + " holds the numor 999 (Block R-Type, line 2, field 1), not 1 of its name"},
      {"a negative numor", changed(sound, "       1       0       0", "      -1       0       0"), {"-add"},
       "holds the numor -1 (Block R-Type, line 2, field 1)"},
      {"a detector of KW3", sound, {"-det", "99"},
       "The option -det 99 selects a detector bank of KT2 numors: KW3 numors have none to select"},
      {"detector 0 of KW3", sound, {"-det", "0"},
       "The option -det 0 selects a detector bank of KT2 numors: KW3 numors have none to select"},
      // Count lines and block headers that do not say what the lines hold.
      {"the last count removed", changed(sound, "     127     130", "     127"), {},
       "Block I-Type, line 38, field 10: blank: a value of the 40 its header declares is missing, file " + numor_1},
      {"a count blank", changed(sound, "      13      16", "              16"), {"-add"},
       "Block I-Type, line 35, field 1: blank: a value of the 40 its header declares is missing"},
      {"a count header of -1", changed(sound, "      40       0\n      13", "      -1       0\n      13"), {},
       "Block I-Type at line 33 declares -1 values, a count below 0, file " + numor_1},
      {"a blank count header", changed(sound, "      40       0\n      13", "\n      13"), {},
       "Block I-Type, line 34, field 1: blank: the header line holds 2 values"},
      {"a header of fewer values than its lines", changed(sound, "       6       0", "       5       0"), {},
       "Block F-Type at line 23 declares 5 values, but line 26 holds more: '135000.00000'"},
      {"an instrument name blank", changed(sound, "KW3 EXP-", "    EXP-"), {},
       "Block A-Type at line 3 names no instrument: characters 1 to 4 of its text are blank, file " + numor_1},
      {"a temperature too wide for the label", kw3_numor(1, 123456.0f, 1000.0f, 10), {"-lab", "T"},
       "The output file 1 cannot be named (KW3_******K.xys): its sample temperature does not fit the label's F6.1"},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
    write_file(data / "000001", c.numor);
    std::vector<std::string> args{"-ins", "KW3", "-dir", data.string(), "-num", "1", "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const tool_tests::Program_Run run = odrin(args);
    EXPECT_EQ(run.status, 1) << c.what << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << c.what << run.output;
    EXPECT_TRUE(has_line(run.output, " => Program Odrin finished with errors, look at the file: odrin.log for details"))
        << c.what;
    EXPECT_EQ(names_in(work), (std::set<std::string>{"odrin.log"})) << c.what;
  }
  // A KT2 run has nine banks to select from, and no tenth nor a 0th.
  for (const char* bank : {"12", "0"}) {
    for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
    const tool_tests::Program_Run run = odrin({"-ins", "KT2", "-dir", data.string(), "-num", "1", "1", "-det", bank});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("The option -det " + std::string(bank) +
                              " selects no detector bank: KT2 numors have the banks 1 to 9"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(names_in(work), (std::set<std::string>{"odrin.log"}));
  }
  // The short last line of the counts of a layout-2 numor: a count too wide
  // for its field runs into the next, a line shifted one column puts each
  // value across two fields; both are refused, naming the line and field.
  const fs::path numors = NUMOR_TEST_DATA_DIR;
  const std::vector<std::string> layout2 = tool_tests::lines_of(file_text(numors / "kw3_102577_layout2.num"));
  ASSERT_EQ(layout2[190], "     601     602     603");
  struct Line_Case {
    const char* what;
    std::string line_191;
    std::string said;
  };
  const Line_Case line_cases[] = {
      {"a wide count", "2147483648     602     603", "line 191, field 2: '48     6' is not one number in its 8 columns"},
      {"shifted right", "      601     602     603", "line 191, field 2: '1     60' is not one number in its 8 columns"},
  };
  for (const Line_Case& c : line_cases) {
    for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
    std::vector<std::string> lines = layout2;
    lines[190] = c.line_191;
    write_file(data / "102577", odrin_test::lines_text(lines));
    const tool_tests::Program_Run run = odrin({"-ins", "KW3", "-dir", data.string(), "-num", "102577", "102577"});
    EXPECT_EQ(run.status, 1) << c.what << run.output;
    EXPECT_NE(run.output.find(c.said + ", file " + (data / "102577").string()), std::string::npos) << c.what << run.output;
    EXPECT_EQ(names_in(work), (std::set<std::string>{"odrin.log"})) << c.what;
  }
}

}  // namespace

namespace {

// A KU9 numor as the page runs it: the header blocks the pattern takes no
// value from (monochromator, diffractometer, detector) are refused when
// damaged as every other block is, naming the file, the line and the field,
// and nothing but the log is written; the largest monitor a counter gives is
// written as that count.
TEST_F(OdrinProgram, Ku9HeaderBlocksReadWholeAndTheLargestMonitorWrittenAsItsCount) {
  const fs::path numors = NUMOR_TEST_DATA_DIR;
  const std::vector<std::string> sound = tool_tests::lines_of(file_text(numors / "ku9_077777.num"));
  ASSERT_EQ(sound[23], "        11.00000        12.00000");
  ASSERT_EQ(sound[27], "        21.00000");
  ASSERT_EQ(sound[31], "        31.00000        32.00000        33.00000");
  const std::string file = (data / "077777").string();
  struct Case {
    const char* what;
    int line;  // from 1
    std::string text;
    std::string said;
  };
  const Case cases[] = {
      {"block 2 cut after its first value", 24, "        11.00000",
       "Block F-Type, line 24, field 2: blank: a value of the 2 its header declares is missing, file " + file},
      {"block 2 with a value blank", 24, "                        12.00000", "line 24, field 1: blank"},
      {"block 2 with a value too many", 24, "        11.00000        12.00000        13.00000", "line 24"},
      {"block 2 shifted one column", 24, "         11.00000        12.00000", "line 24"},
      {"block 3 without its value", 28, "", "line 28, field 1: blank"},
      {"block 4 cut after two values", 32, "        31.00000        32.00000", "line 32, field 3: blank"},
      {"block 4 with a value that is no number", 32, "        31.00000           abcde        33.00000",
       "line 32, field 2"},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
    std::vector<std::string> lines = sound;
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    write_file(file, odrin_test::lines_text(lines));
    const tool_tests::Program_Run run = odrin({"-ins", "KU9", "-num", "77777", "77777", "-dir", data.string()});
    EXPECT_EQ(run.status, 1) << c.what << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << c.what << run.output;
    EXPECT_EQ(names_in(work), (std::set<std::string>{"odrin.log"})) << c.what;
  }
  // The sound numor and the one whose monitor is the largest count.
  struct Monitor_Case {
    std::string field;
    std::string written;
  };
  const Monitor_Case monitors[] = {{"   1000000.00000", "1000000.00"}, {"2147483647.00000", "2147483647"}};
  for (const Monitor_Case& m : monitors) {
    for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
    std::vector<std::string> lines = sound;
    ASSERT_EQ(lines[45].substr(0, 16), "   1000000.00000");
    lines[45].replace(0, 16, m.field);
    write_file(file, odrin_test::lines_text(lines));
    const tool_tests::Program_Run run = odrin({"-ins", "KU9", "-num", "77777", "77777", "-dir", data.string()});
    ASSERT_EQ(run.status, 0) << m.field << run.output;
    const std::vector<std::string> written = tool_tests::lines_of(file_text(work / "KU9_077777.xys"));
    ASSERT_GE(written.size(), 7u);
    std::istringstream header(written[6].substr(std::string("! MONITOR & N POINTS ").size()));
    std::string monitor;
    int points = 0;
    ASSERT_TRUE(header >> monitor >> points) << written[6];
    EXPECT_EQ(monitor, m.written) << written[6];
    EXPECT_EQ(points, 1600) << written[6];
    tlvr::powder_patterns::Powder_Pattern_Type pattern;
    tlvr::powder_patterns::Load_Powder_Pattern((work / "KU9_077777.xys").string(), pattern, "XYSIGMA");
    EXPECT_FALSE(tlvr::powder_patterns::Err_Patterns) << tlvr::powder_patterns::Err_Patterns_Message;
    EXPECT_EQ(pattern.npoints, 1600);
  }
}

}  // namespace

namespace {

// The header lines of a KU9 numor hold exactly their values: the R, A, S,
// F and J header lines with a value appended, and the S line cut after any
// of its six values, end the run naming the line, as the data lines do; a
// header value that is no finite number of single precision (NaN, an
// infinity, 3.5e38) is refused in every F block, the blocks the pattern
// takes no value from among them. Nothing but the log is written.
TEST_F(OdrinProgram, Ku9HeaderLinesHoldTheirValuesAndEveryHeaderRealIsFinite) {
  const fs::path numors = NUMOR_TEST_DATA_DIR;
  const std::vector<std::string> sound = tool_tests::lines_of(file_text(numors / "ku9_077777.num"));
  ASSERT_EQ(sound[11], "       1       2       3       4       0       6");
  const std::string file = (data / "077777").string();
  struct Case {
    std::string what;
    int line;  // from 1
    std::string text;
    std::string said;
  };
  std::vector<Case> cases;
  const std::pair<int, const char*> headers[] = {{2, "R"},  {4, "A"},  {7, "A"},  {12, "S"}, {14, "F"}, {21, "F"},
                                                 {26, "F"}, {30, "F"}, {34, "F"}, {48, "F"}, {52, "J"}};
  for (const auto& [line, kind] : headers) {
    const std::string& held = sound[static_cast<std::size_t>(line - 1)];
    const std::size_t values = (held.size() + 7) / 8;
    cases.push_back({"header line " + std::to_string(line) + " with a value appended", line,
                     held + std::string(8 * values - held.size(), ' ') + "99.00000",
                     std::string("Block ") + kind + "-Type, line " + std::to_string(line) + ": '99.00000' stands after the " +
                         std::to_string(values) + " values of its header line, file " + file});
  }
  for (std::size_t cut = 0; cut < 6; ++cut)
    cases.push_back({"the S line cut after " + std::to_string(cut) + " values", 12, sound[11].substr(0, 8 * cut),
                     "Block S-Type, line 12, field " + std::to_string(cut + 1) +
                         ": blank: the header line holds 6 values, file " + file});
  const auto with_value = [&](int line, std::size_t field, const std::string& word) {
    std::string text = sound[static_cast<std::size_t>(line - 1)];
    text.replace(16 * field, 16, std::string(16 - word.size(), ' ') + word);
    return text;
  };
  const std::tuple<int, std::size_t, const char*> reals[] = {
      {24, 0, "nan"}, {43, 0, "inf"}, {43, 1, "nan"}, {43, 2, "-inf"}, {43, 3, "3.5e38"},
      {18, 0, "nan"}, {19, 4, "nan"}, {32, 1, "nan"}, {28, 0, "inf"}, {50, 1, "-3.5e38"}};
  for (const auto& [line, field, word] : reals)
    cases.push_back({std::string(word) + " at line " + std::to_string(line), line, with_value(line, field, word),
                     "Block F-Type, line " + std::to_string(line) + ", field " + std::to_string(field + 1) + ": '" +
                         word + "' is not a finite number of single precision, file " + file});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(work)) fs::remove(e.path());
    std::vector<std::string> lines = sound;
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    write_file(file, odrin_test::lines_text(lines));
    const tool_tests::Program_Run run = odrin({"-ins", "KU9", "-num", "77777", "77777", "-dir", data.string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << c.text << "\n" << run.output;
    EXPECT_EQ(names_in(work), (std::set<std::string>{"odrin.log"}));
  }
  // The sound numor runs.
  write_file(file, odrin_test::lines_text(sound));
  const tool_tests::Program_Run run = odrin({"-ins", "KU9", "-num", "77777", "77777", "-dir", data.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(names_in(work), (std::set<std::string>{"KU9_077777.xys", "odrin.log"}));
}

}  // namespace
