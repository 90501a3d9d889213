// The KU9 readers: the powder record and the numor-information record.
//
// ku9_077777.num: a sample text of five tab-separated items on two lines
// (the line break falls inside the local contact), F blocks with name lines,
// a J block of 1600 cells counting 7 k mod 1000.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;
using numor_test::fixture_lines;
using numor_test::fixture_path;
using numor_test::Numor_Lines;
using numor_test::write_numor;

namespace {

// Checks Load_Scan_KU9 and Load_Numor_Info_KU9, the two readers that turn one KU9 numor into a
// powder record and an information record. Input is the stored fixture, edited copies of its
// lines, or small numors built as text lines and written out by write_numor. Outcomes come back
// through the record passed in and through err_numor and err_numor_message, which the readers
// share. The switch header_only is shared in the same way and must be set before a load.
class Ku9Readers : public numor_test::Numor_Test {};

// A KU9 numor with the given sample text and J block.
std::vector<std::string> ku9_numor(const std::string& sample, const std::vector<int>& counts) {
  Numor_Lines n;
  // The A text runs its fields together: the experiment "EXP-123456" is followed at once by the
  // date "01-Jan-24 12:00:00".
  n.R(5).A("KU9 EXP-12345601-Jan-24 12:00:00").A(sample).S();
  // The fourth value of the first block is the wavelength. In the last block, values 2 to 4 are
  // the conditions and value 5 is the scan start. The blocks between are shorter than in a real
  // numor, and the reader must accept that without an error.
  n.F({1.0f, 2.0f, 3.0f, 2.5f}).F({0.0f}).F({0.0f}).F({}).F({0.0f}).F({0.0f, 10.0f, 11.0f, 12.0f, 7.5f});
  n.J(counts);
  return n.lines;
}

TEST_F(Ku9Readers, PowderRecord) {
  Powder_Scan_Type s;
  Load_Scan_KU9(fixture_path("ku9_077777.num"), s);
  ASSERT_FALSE(err_numor) << err_numor_message;
  numor_test::expect_identity(s, 77777, "KU9");
  EXPECT_EQ(s.title, " NaCl-- Powder run of NaCl");  // sample, "--", title
  EXPECT_EQ(s.scan_type, "2theta");
  EXPECT_EQ(s.n_frames, 1);
  EXPECT_EQ(s.n_angles, 0);
  EXPECT_FLOAT_EQ(s.wavelength, 2.41f);
  EXPECT_EQ(s.monitor, 1000000.0f);
  EXPECT_EQ(s.time, 120.0f);
  EXPECT_EQ(s.conditions, (std::array<float, 5>{300.0f, 301.0f, 302.0f, 0.0f, 0.0f}));
  EXPECT_EQ(s.scan[0], 10.0f);
  EXPECT_EQ(s.n_pixels, 1600);
  EXPECT_EQ(s.scan[1], 0.1f);
  ASSERT_EQ(s.counts.rows, 1600);
  EXPECT_EQ(s.counts.columns, 1);
  // Cells are numbered from 1. Cells 142 and 143 lie on either side of the first wrap of the
  // pattern: 7 * 142 = 994, while 7 * 143 = 1001 gives 1. Cell 1600 gives 11200 mod 1000 = 200.
  for (int k : {1, 142, 143, 1600}) EXPECT_EQ(s.counts(k, 1), static_cast<float>((7 * k) % 1000)) << k;
  EXPECT_FALSE(s.frame_values.allocated);
}

TEST_F(Ku9Readers, Titles) {
  struct Case {
    std::string sample;
    std::string title;
  };
  // The title ends where "Local" begins and the sample name where "Experimentalist" begins, so a
  // missing or misplaced end word leaves that part empty. A sample name found alone still gets its
  // "--". In the last case the joined text is cut to 32 characters, which drops "cut" and the "--"
  // as well.
  const Case cases[] = {
      {"Title : Run 1\tLocal Contact : X", " Run 1"},
      {"Title : Run 1 without contact", ""},
      {"Local\tTitle : Run 1", ""},
      {"Title : Run 1\tLocal\tSAMPLE             : Si\tExperimentalist : Y", " Si-- Run 1"},
      {"SAMPLE             : Si\tExperimentalist", " Si--"},
      {"SAMPLE             : a sample name long enough to be cut\tExperimentalist",
       " a sample name long enough to be"},
  };
  for (const Case& c : cases) {
    Powder_Scan_Type s;
    Load_Scan_KU9(write_numor(ku9_numor(c.sample, {1, 2}), "ku9.num"), s);
    // A sample text without a usable title is no error; the title just stays empty.
    EXPECT_FALSE(err_numor) << c.sample << ": " << err_numor_message;
    EXPECT_EQ(s.title, c.title) << c.sample;
  }
}

TEST_F(Ku9Readers, HeaderOnlyAndEmptyCounts) {
  header_only = true;
  Powder_Scan_Type s;
  Load_Scan_KU9(fixture_path("ku9_077777.num"), s);
  EXPECT_EQ(s.n_pixels, 0);
  // The second scan value is set only along with the counts, so it stays 0 here although the
  // fixture gives 0.1 in a full load.
  EXPECT_EQ(s.scan[1], 0.0f);
  EXPECT_FALSE(s.counts.allocated);
  EXPECT_EQ(s.time, 120.0f);
  EXPECT_EQ(s.conditions[2], 302.0f);
  // Without this reset the next load would skip the counts anyway, and its zeros would say nothing
  // about an empty J block.
  header_only = false;
  Load_Scan_KU9(write_numor(ku9_numor("Title : x", {}), "ku9.num"), s);
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(s.n_pixels, 0);
  EXPECT_EQ(s.scan[1], 0.0f);
  EXPECT_FALSE(s.counts.allocated);
}

TEST_F(Ku9Readers, LayoutIsChecked) {
  std::vector<std::string> two_j = fixture_lines("ku9_077777.num");
  // A bare marker line is enough: a second J block breaks the layout even with nothing after it.
  two_j.push_back("JJJJJJJJJJ");
  std::vector<std::string> no_s = fixture_lines("ku9_077777.num");
  // marker_lines counts lines from 1, hence the - 1 to get an offset from begin().
  no_s.erase(no_s.begin() + numor_test::marker_lines(no_s, 'S')[0] - 1);
  for (const auto& lines : {two_j, no_s}) {
    const std::string file = write_numor(lines, "ku9.num");
    Powder_Scan_Type s;
    Load_Scan_KU9(file, s);
    EXPECT_EQ(err_numor_message, "This numor: " + file + " does not correspond with KU9 Format");
    // The layout is checked before anything is stored, so the record still equals a fresh one.
    EXPECT_EQ(s, Powder_Scan_Type{});
    Numor_Info_Type info;
    // A value that differs from the default shows that the reader resets the record even when it
    // rejects the numor.
    info.numor = 3;
    Load_Numor_Info_KU9(file, info);
    EXPECT_TRUE(err_numor);
    EXPECT_EQ(err_numor_message, "This numor: " + file + " does not correspond with KU9 Format");
    EXPECT_EQ(info, Numor_Info_Type{});
  }
  const std::string missing = (numor_test::scratch_folder() / "none").string();
  Numor_Info_Type info;
  Load_Numor_Info_KU9(missing, info);
  // The loop above left a layout message behind, so this comparison also shows that the failed
  // open replaces it.
  EXPECT_EQ(err_numor_message, " Problems trying to read the numor for KU9 Instrument in file " + missing);
}

TEST_F(Ku9Readers, NumorInformation) {
  Numor_Info_Type info;
  Load_Numor_Info_KU9(fixture_path("ku9_077777.num"), info);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(info.numor, 77777);
  EXPECT_EQ(info.instrument, "KU9");
  EXPECT_EQ(info.experiment, "EXP-123456");
  EXPECT_EQ(info.date, "01-Jan-24 12:00:00");
  EXPECT_EQ(info.title, "");  // a sample text over 80 characters gives items only
  // One item between every two tabs and the one after the last tab; the
  // text joins its lines with a line feed.
  const Text_Section sample{5,
                            {"Title", "Local Contact", "SAMPLE", "Experimentalist", "Proposal Number"},
                            {" Powder run of NaCl", " Dr Who, powder diffraction group, roo\nm 101", " NaCl", " A. Person",
                             " 5-\n31-2000"}};
  EXPECT_EQ(info.sample_info, sample);
  // Names from text lines 2 and 3, five columns of 16 characters each.
  const Real_Section optics{10,
                            {"name1", "name2", "wavelength", "name4", "name5", "n6", "n7", "n8", "n9", "n10"},
                            {1, 2, 3, 2.41f, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(info.optics, optics);
  EXPECT_EQ(info.monochromator, (Real_Section{2, {"mono1", "mono2"}, {11, 12}}));
  // A value without a name gets an empty name, so that names and values keep the same length.
  EXPECT_EQ(info.diffractometer, (Real_Section{1, {""}, {21}}));
  EXPECT_EQ(info.detector.count, 3);
  EXPECT_EQ(info.acquisition.count, 52);
  // Index 50 is the 51st value, the same number that the powder record gives as its monitor.
  EXPECT_EQ(info.acquisition.values[50], 1000000.0f);
  EXPECT_EQ(info.sample_status.values, (std::vector<float>{0, 300, 301, 302, 10}));
  EXPECT_EQ(info.counts_info.count, 1600);
  // The counts get one name for the whole block, not one for each of the 1600 values.
  EXPECT_EQ(info.counts_info.names, (std::vector<std::string>{" N. of Counts"}));
  EXPECT_EQ(info.counts_info.values[1599], (7 * 1600) % 1000);
  EXPECT_EQ(info.acq_flags, Integer_Section{});
  EXPECT_EQ(info.spare, Real_Section{});
}

TEST_F(Ku9Readers, ShortSampleTextAndEmptySections) {
  const std::string sample = "A sample text of sixty characters, which is not a list: 1234";
  // Guards the test's premise: the text must stay within 80 characters to be taken whole as the
  // title and as the "Name" item.
  ASSERT_EQ(sample.size(), 60u);
  Numor_Info_Type info;
  // Names beyond the values of a block are dropped.
  Numor_Lines n;
  n.R(5).A("KU9 EXP-12345601-Jan-24 12:00:00").A(sample).S();
  // The first text line, "head", gives no name. The second is cut into columns of 16 characters,
  // giving "a", "b" and "c"; with two values in the block, "c" is dropped.
  n.F({4.0f, 5.0f}, {"head", "a" + std::string(15, ' ') + "b" + std::string(15, ' ') + "c"});
  n.F({}).F({}).F({}).F({}).F({});
  n.J({});
  Load_Numor_Info_KU9(write_numor(n.lines, "ku9.num"), info);
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(info.title, sample);
  const Text_Section expected{4, {"Name", "Local Contact", "Experimentalist", "Proposal Number"}, {sample, "", "", ""}};
  EXPECT_EQ(info.sample_info, expected);
  EXPECT_EQ(info.optics, (Real_Section{2, {"a", "b"}, {4, 5}}));
  EXPECT_EQ(info.monochromator, Real_Section{});
  EXPECT_EQ(info.counts_info, Integer_Section{});
}

}  // namespace
