// Detector calibration files: the reader each instrument name chooses, the
// four layouts, the cells switched on and off, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;
using numor_test::records;
using numor_test::write_numor;

namespace {

using Lines = std::vector<std::string>;

class Calibration : public numor_test::Numor_Test {};

// Values given, in lines of `per_line` values written with F8.3.
Lines value_lines(const std::vector<float>& values, std::size_t per_line) {
  // The last line takes what remains: 128 values at six a line give 21 lines of six and one of
  // two. An empty list gives no line at all, which is also why a `per_line` of 0 from an empty
  // list does no harm in kx7_file; with values present it would loop for ever.
  Lines out;
  for (std::size_t i = 0; i < values.size(); i += per_line) {
    const std::vector<float> part(values.begin() + static_cast<long>(i),
                                  values.begin() + static_cast<long>(std::min(values.size(), i + per_line)));
    // The repeat count follows the size of the part, so a short last line gets a format of its own
    // length. F8.3 keeps three decimals, so values compared exactly after reading must survive
    // that rounding.
    out.push_back(tlvr::fortran_io::fmt("(" + std::to_string(part.size()) + "F8.3)", part));
  }
  return out;
}

// Each value is computed from its index, not by adding up steps, so rounding does not accumulate.
// Tests that compare with EXPECT_EQ use steps of 0.5 and 1, which both F8.3 and float hold
// exactly.
std::vector<float> ramp(int n, float first, float step) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(first + step * static_cast<float>(i));
  return v;
}

Lines joined(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Lines kx7_file(const std::vector<float>& positions, const std::vector<float>& efficiencies) {
  return joined({{"KX7 calibration of our own"}, value_lines(positions, positions.size()),
                 value_lines(efficiencies, efficiencies.size())});
}

// A KV5 file: 128 angles in lines of six, 64 zone lines, then the
// efficiencies of every column as 21 lines of six and one of two.
struct Kv5_File {
  Lines angles = joined({{"angles"}, value_lines(ramp(128, 10.0f, 1.0f), 6)});
  // Element 0 is the keyword; element k describes columns 2k-1 and 2k.
  Lines zones;
  // The outer index is the column less 1, the inner one the place in file order. File order is not
  // cell order in the even columns, which are numbered downwards.
  std::vector<std::vector<float>> columns = std::vector<std::vector<float>>(128, std::vector<float>(128, 1.0f));
  bool with_zones = true;

  Kv5_File() {
    zones.push_back("zones");
    // The first pair is the range of the odd column, 1 to 128, the second that of the even column,
    // 129 to 256, so the untouched file switches every cell on.
    for (int k = 1; k <= 64; ++k) zones.push_back("1 128 129 256");
  }
  Lines lines() const {
    Lines out = angles;
    if (with_zones) out.insert(out.end(), zones.begin(), zones.end());
    out.push_back("efficiencies");
    for (const auto& column : columns) {
      // Every column must hold at least 128 values here, since the 126 copied and the two written
      // after them are taken without a check of the size.
      const std::vector<float> six(column.begin(), column.begin() + 126);
      const Lines body = value_lines(six, 6);
      out.insert(out.end(), body.begin(), body.end());
      out.push_back(tlvr::fortran_io::fmt("(2F8.3)", column[126], column[127]));
    }
    return out;
  }
};

// A KT2 file: the angles of the nine banks, then efficiency lines.
Lines kt2_file(const Lines& effic_lines) {
  Lines out{"# KT2 calibration", "   angles of the banks"};
  for (int b = 1; b <= 9; ++b) out.push_back(std::to_string(b) + " " + std::to_string(0.1 * b));
  out.push_back("efficiencies");
  out.insert(out.end(), effic_lines.begin(), effic_lines.end());
  return out;
}

// The count in the title is independent of the vectors passed, so a test can announce three cells
// and give two positions. Efficiencies begin on a new line even when the last line of positions is
// not full.
Lines ku9_file(int cells, const std::vector<float>& positions, const std::vector<float>& efficiencies) {
  return joined({{"KU9 detector (" + std::to_string(cells) + ") cells, our own file"}, value_lines(positions, 7),
                 value_lines(efficiencies, 7)});
}

}  // namespace

TEST_F(Calibration, InstrumentNameChoosesTheReader) {
  // One sound KV5 file serves all the cases, so the instrument name alone decides the outcome.
  const std::string kv5 = write_numor(Kv5_File().lines(), "kv5.cal");
  struct Case {
    const char* instrument;
    const char* name;       // Name_Instrm read, "" when refused
    const char* message;
  };
  // Lower case and trailing blanks are accepted; a leading blank or a further character is not.
  // The message repeats the name as given, hence the two blanks before KV5 in the third case. The
  // accepted names come first, so no message of a refused one can be present when "" is expected.
  const Case cases[] = {
      {"kv5", "KV5", ""},
      {"KV5   ", "KV5", ""},
      {" KV5", "", " Problems reading Calibration File for  KV5 Instrument"},
      {"KV5X", "", " Problems reading Calibration File for KV5X Instrument"},
  };
  for (const Case& c : cases) {
    Calibration_Detector_Type cal;
    // A value no reader sets here, so that the comparison with a fresh record shows a refused name
    // clears what the caller passed in.
    cal.NDet = 99;
    Load_Detector_Calibration(kv5, c.instrument, cal);
    EXPECT_EQ(cal.Name_Instrm, c.name) << c.instrument;
    EXPECT_EQ(err_numor, *c.message != '\0') << c.instrument;
    EXPECT_EQ(err_numor_message, c.message) << c.instrument;
    if (*c.name == '\0') {
      EXPECT_EQ(cal, Calibration_Detector_Type{}) << c.instrument;
    }
  }
}

TEST_F(Calibration, Kx7PositionsEfficienciesAndCellsSwitchedOff) {
  // Three cells differ from 1: a negative one, a zero, and the last one, which shows that the line
  // is read to its end.
  std::vector<float> effic(25, 1.0f);
  effic[0] = -1.0f;
  effic[1] = 0.0f;
  effic[24] = 0.75f;
  Calibration_Detector_Type cal;
  Read_Calibration_KX7(write_numor(kx7_file(ramp(25, -2.0f, 0.5f), effic), "kx7.cal"), cal);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_TRUE(Calibration_Read);
  EXPECT_EQ(cal.Name_Instrm, "KX7");
  EXPECT_EQ(cal.NDet, 25);
  // KX7 has one cell per detector, so the first index of Effic and Active is 1 throughout and the
  // second is the detector.
  EXPECT_EQ(cal.NPVer, 1);
  EXPECT_EQ(cal.PosX, ramp(25, -2.0f, 0.5f));
  EXPECT_FLOAT_EQ(cal.Effic(1, 25), 0.75f);
  EXPECT_FLOAT_EQ(cal.Effic(1, 1), -1.0f);  // kept as the file gives it
  EXPECT_FALSE(cal.Active(1, 1));
  EXPECT_TRUE(cal.Active(1, 2));            // an efficiency of 0 stays in use
  EXPECT_TRUE(cal.Active(1, 25));
}

TEST_F(Calibration, DamagedKx7FilesKeepTheStartingValues) {
  struct Case {
    const char* what;
    Lines lines;
    const char* message;
  };
  // The table below keeps pointers into these two strings, so they must outlive it.
  const std::string positions = " Problems reading Positions of Detectors for KX7 Instrument";
  const std::string efficiencies = " Problems reading Efficiency values for Detectors of KX7 Instrument";
  // 25 sound positions still follow the word, so the case fails only if reading stops at the word
  // and counts two numbers. A reader that skipped words would find 27.
  Lines word_in_line2 = kx7_file(ramp(25, 1.0f, 1.0f), std::vector<float>(25, 1.0f));
  word_in_line2[1] = "1.0 2.0 cells " + word_in_line2[1];
  const Case cases[] = {
      {"24 positions", kx7_file(ramp(24, 1.0f, 1.0f), std::vector<float>(25, 1.0f)), positions.c_str()},
      {"26 positions", kx7_file(ramp(26, 1.0f, 1.0f), std::vector<float>(25, 1.0f)), positions.c_str()},
      {"a word ends the numbers", word_in_line2, positions.c_str()},
      {"one line only", {"title"}, positions.c_str()},
      {"no efficiency line", {"title", value_lines(ramp(25, 1.0f, 1.0f), 25)[0]}, efficiencies.c_str()},
  };
  for (const Case& c : cases) {
    Calibration_Detector_Type cal;
    Read_Calibration_KX7(write_numor(c.lines, "kx7_damaged.cal"), cal);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, c.message) << c.what;
    EXPECT_FALSE(Calibration_Read) << c.what;
    ASSERT_EQ(cal.PosX.size(), 25u) << c.what;
    // The strings are compared by value. In the case without an efficiency line the positions were
    // sound, so zeros are not expected of PosX there; its size of 25 is checked for all.
    if (std::string(c.message) == positions) {
      EXPECT_EQ(cal.PosX, std::vector<float>(25, 0.0f)) << c.what;
    }
    EXPECT_EQ(cal.Effic.data, std::vector<float>(25, 1.0f)) << c.what;
  }
}

TEST_F(Calibration, Kv5ZonesSwitchOnCellsUpTheOddAndDownTheEvenColumn) {
  Kv5_File file;
  // The second pair counts from 129 at the bottom of the even column: value i is cell 257 - i, so
  // 129 to 140 are cells 128 down to 117.
  file.zones[1] = "10 20 129 140";  // columns 1 and 2
  // A start above its end is no error; it leaves the whole column switched off.
  file.zones[2] = "5 4 200 199";    // columns 3 and 4: empty ranges
  // Both columns get 1 to 128 in file order, so the cell where each number ends up shows the
  // direction of the numbering: value 1 lands in cell 1 of column 1 but in cell 128 of column 2.
  for (int m = 1; m <= 128; ++m) file.columns[1][static_cast<std::size_t>(m - 1)] = static_cast<float>(m);
  for (int m = 1; m <= 128; ++m) file.columns[0][static_cast<std::size_t>(m - 1)] = static_cast<float>(m);
  // Value 4 counted downwards is cell 129 - 4 = 125. Being negative, it switches off that cell
  // alone, although the zone of the column covers it.
  file.columns[5][3] = -0.5f;  // column 6, efficiency 4 of its downward numbering
  Calibration_Detector_Type cal;
  Read_Calibration_KV5(write_numor(file.lines(), "kv5.cal"), cal);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_TRUE(Calibration_Read);
  EXPECT_EQ(cal.PosX, ramp(128, 10.0f, 1.0f));
  for (int n = 1; n <= 128; ++n) {
    EXPECT_EQ(cal.Active(n, 1), n >= 10 && n <= 20) << n;
    EXPECT_EQ(cal.Active(n, 2), n >= 117 && n <= 128) << n;
    EXPECT_FALSE(cal.Active(n, 3)) << n;
    EXPECT_FALSE(cal.Active(n, 4)) << n;
    EXPECT_TRUE(cal.Active(n, 5)) << n;
    EXPECT_EQ(cal.Active(n, 6), n != 125) << n;
    EXPECT_TRUE(cal.Active(n, 128)) << n;
  }
  EXPECT_FLOAT_EQ(cal.Effic(1, 2), 128.0f);
  EXPECT_FLOAT_EQ(cal.Effic(128, 2), 1.0f);
  EXPECT_FLOAT_EQ(cal.Effic(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(cal.Effic(128, 1), 128.0f);
  EXPECT_FLOAT_EQ(cal.Effic(125, 6), -0.5f);
}

TEST_F(Calibration, DamagedKv5FilesReleaseTheArrays) {
  const std::string angles = " Problems reading Angles positions for Detectors in KV5 Instrument";
  const std::string zones = " Problems reading Zones values for Detectors in KV5 Instrument";
  const std::string active = " Problems reading active zones for Detectors in KV5 Instrument";
  const std::string effic = " Problems reading Efficiencies values for Detectors in KV5 Instrument";
  struct Case {
    const char* what;
    std::function<void(Kv5_File&)> damage;
    std::string message;
  };
  // Each case breaks one rule. The third zone value must be at least 129 and the fourth at most
  // 256. Six numbers on the last angle line make 21 * 6 + 6 = 132, above 128, although six are
  // allowed on a line. "angle positions" fails because it lacks the s of the keyword.
  const Case cases[] = {
      {"no zones", [](Kv5_File& f) { f.with_zones = false; }, zones},
      {"i3 of 128", [](Kv5_File& f) { f.zones[7] = "1 128 128 256"; }, active},
      {"i4 of 257", [](Kv5_File& f) { f.zones[7] = "1 128 129 257"; }, active},
      {"three zone values", [](Kv5_File& f) { f.zones[7] = "1 128 129"; }, active},
      {"angles line without numbers", [](Kv5_File& f) { f.angles[3] = "angle"; }, angles},
      {"angles past 128", [](Kv5_File& f) { f.angles[22] = "1 2 3 4 5 6"; },
       angles + ": more than six values on a line or 128 in all (line 23)"},
      {"seven angles on a line", [](Kv5_File& f) { f.angles[1] = "1 2 3 4 5 6 7"; },
       angles + ": more than six values on a line or 128 in all (line 2)"},
      {"no angles keyword", [](Kv5_File& f) { f.angles[0] = "angle positions"; }, angles},
  };
  for (const Case& c : cases) {
    // A fresh file for each case, so that damage does not add up from one to the next.
    Kv5_File file;
    c.damage(file);
    Calibration_Detector_Type cal;
    Read_Calibration_KV5(write_numor(file.lines(), "kv5_damaged.cal"), cal);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, c.message) << c.what;
    EXPECT_FALSE(Calibration_Read) << c.what;
    // The name and the number of detectors stay set after a failure, while the arrays are
    // released; callers cannot take NDet as a sign that PosX holds values.
    EXPECT_EQ(cal.Name_Instrm, "KV5") << c.what;
    EXPECT_EQ(cal.NDet, 128) << c.what;
    EXPECT_TRUE(cal.PosX.empty()) << c.what;
    EXPECT_FALSE(cal.Effic.allocated) << c.what;
    EXPECT_FALSE(cal.Active.allocated) << c.what;
  }

  // An efficiency line of five values, and a column carried past 128.
  Kv5_File file;
  Lines lines = file.lines();
  // The iterator belongs to `lines` and must not be used on the copies, so the places in them are
  // computed from its distance to the start.
  const auto key = std::find(lines.begin(), lines.end(), "efficiencies");
  Lines five = lines;
  // The third efficiency line of column 1: five values where only the last line of a column may
  // hold fewer than six.
  five[static_cast<std::size_t>(key - lines.begin()) + 3] = "1 2 3 4 5";
  Lines long_column = lines;
  long_column.insert(long_column.begin() + (key - lines.begin()) + 1, "1 2 3 4 5 6");
  for (const auto& [damaged, message] :
       {std::pair{five, effic}, std::pair{long_column, effic + ": more than 128 values for column 1 (line " +
                                                         std::to_string(key - lines.begin() + 23) + ")"}}) {
    Calibration_Detector_Type cal;
    Read_Calibration_KV5(write_numor(damaged, "kv5_effic.cal"), cal);
    EXPECT_EQ(err_numor_message, message);
    EXPECT_FALSE(cal.Effic.allocated);
  }
}

TEST_F(Calibration, Kt2AnglesAndEfficiencies) {
  // Each line gives bank, cell and efficiency, while Effic and Active take the cell first: "2 17
  // 0.95" is Effic(17, 2).
  Lines lines = kt2_file({"2 17 0.95", "# comment", "", "   9 64 -1.5", "1 1 0.0"});
  // Index 4 is the line of bank 3, so the comment and the blank line fall between banks 2 and 3.
  lines.insert(lines.begin() + 4, "# a comment inside the angles");
  lines.insert(lines.begin() + 5, "");
  Calibration_Detector_Type cal;
  Read_Calibration_KT2(write_numor(lines, "kt2.cal"), cal);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_TRUE(Calibration_Read);
  EXPECT_EQ(cal.NDet, 9);
  EXPECT_EQ(cal.NPVer, 64);
  for (int b = 1; b <= 9; ++b) EXPECT_NEAR(cal.PosX[static_cast<std::size_t>(b - 1)], 0.1 * b, 1e-6) << b;
  EXPECT_FLOAT_EQ(cal.Effic(17, 2), 0.95f);
  // Cells the file does not list keep an efficiency of 1 and stay in use.
  EXPECT_FLOAT_EQ(cal.Effic(18, 2), 1.0f);
  EXPECT_FALSE(cal.Active(64, 9));
  EXPECT_TRUE(cal.Active(1, 1));  // efficiency 0 stays in use
  EXPECT_EQ(std::count(cal.Active.data.begin(), cal.Active.data.end(), false), 1);
}

TEST_F(Calibration, DamagedKt2FilesReleaseTheArrays) {
  const std::string angles = " Problems reading Angles positions for Detectors in KT2 Instrument";
  const std::string effic = " Problems reading Efficiencies values for Detectors in KT2 Instrument";
  Lines three_numbers = kt2_file({});
  // Index 4 is the line of bank 3, which should hold a bank and an angle only.
  three_numbers[4] = "3 45.0 1";
  Lines no_effic = kt2_file({});
  // With no efficiency lines given, the keyword is the last line, and this removes it.
  no_effic.pop_back();
  struct Case {
    const char* what;
    Lines lines;
    std::string message;
  };
  const Case cases[] = {
      {"angle line of three numbers", three_numbers, angles},
      {"no angles keyword", Lines{"effic", "1 1 1.0"}, angles},
      {"no effic keyword", no_effic, effic},
      {"effic line of two numbers", kt2_file({"2 17"}), effic},
      {"bank 10", kt2_file({"10 1 0.5"}), effic + ": column outside 1..9 or cell outside 1..64 (line 13)"},
      {"cell 65", kt2_file({"1 2 0.5", "1 65 0.5"}), effic + ": column outside 1..9 or cell outside 1..64 (line 14)"},
      {"cell 0", kt2_file({"1 0 0.5"}), effic + ": column outside 1..9 or cell outside 1..64 (line 13)"},
  };
  for (const Case& c : cases) {
    Calibration_Detector_Type cal;
    Read_Calibration_KT2(write_numor(c.lines, "kt2_damaged.cal"), cal);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, c.message) << c.what;
    EXPECT_EQ(cal.Name_Instrm, "KT2") << c.what;
    EXPECT_TRUE(cal.PosX.empty()) << c.what;
    EXPECT_FALSE(cal.Effic.allocated) << c.what;
  }
}

TEST_F(Calibration, Ku9ReciprocalEfficienciesAndCellOrder) {
  Calibration_Detector_Type cal;
  // KU9_Cell_Order is shared state outside the record. Starting it with wrong values and a wrong
  // size shows that the reader replaces it.
  KU9_Cell_Order = {7, 7};
  Read_Calibration_KU9(write_numor(ku9_file(3, {3.0f, 1.0f, 2.0f}, {0.5f, 0.0f, -2.0f}), "ku9.cal"), cal);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_TRUE(Calibration_Read);
  EXPECT_EQ(cal.Name_Instrm, "KU9");
  EXPECT_EQ(cal.NDet, 3);
  EXPECT_EQ(cal.PosX, (std::vector<float>{3.0f, 1.0f, 2.0f}));
  // The cells in order of rising position: 1.0 is cell 2, 2.0 is cell 3 and 3.0 is cell 1.
  EXPECT_EQ(KU9_Cell_Order, (std::vector<int>{2, 3, 1}));
  // Only a positive efficiency is inverted, 0.5 to 2.0. Zero stays 0 without a division, and -2.0
  // is kept as it stands, not turned into -0.5.
  EXPECT_FLOAT_EQ(cal.Effic(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(cal.Effic(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(cal.Effic(1, 3), -2.0f);
  // Here an efficiency of 0 switches the cell off, unlike in the KX7 and KT2 files, where only a
  // negative one does.
  EXPECT_EQ(cal.Active.data, (std::vector<bool>{true, false, false}));

  // 100 cells, positions and efficiencies over several lines; the
  // efficiencies start on the line after the last position.
  Lines lines = ku9_file(100, ramp(100, 160.0f, -1.6f), std::vector<float>(100, 0.25f));
  lines.back() += " 9.0 9.0";  // after the last efficiency: not read
  Read_Calibration_KU9(write_numor(lines, "ku9_100.cal"), cal);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(cal.NDet, 100);
  ASSERT_EQ(KU9_Cell_Order.size(), 100u);
  EXPECT_EQ(KU9_Cell_Order.front(), 100);
  EXPECT_EQ(KU9_Cell_Order.back(), 1);
  EXPECT_EQ(cal.Effic.data, std::vector<float>(100, 4.0f));
}

TEST_F(Calibration, DamagedKu9Files) {
  const std::string count = " Problem reading the number of points of the KU9 detector in calibration file: ";
  const std::string positions = " Problem reading cell positions of KU9 detector in calibration file: ";
  const std::string efficiencies = " Problem reading efficiencies of KU9 detector in calibration file: ";
  // No efficiencies follow, so the file ends before the third position.
  Lines short_positions = ku9_file(3, {1.0f, 2.0f}, {});
  // The word stands where the second of three efficiencies is due.
  Lines word = ku9_file(3, {1.0f, 2.0f, 3.0f}, {1.0f});
  word.back() += " cells";
  struct Case {
    const char* what;
    Lines lines;
    std::string message;  // before the file name
    bool record_empty;
  };
  // Failures over the count leave the record as new; once the count is accepted, a later failure
  // leaves it partly filled. The count of 2000000000 still fits an int of 32 bits, so it is
  // refused by comparison with the size of the file and not as a bad number.
  const Case cases[] = {
      {"empty file", {}, count, true},
      {"no parentheses", {"KU9 detector 100 cells", "1 2"}, count, true},
      {"no closing parenthesis", {"KU9 detector (100 cells", "1 2"}, count, true},
      {"parentheses reversed", {"KU9 detector )100( cells", "1 2"}, count, true},
      {"no number", {"KU9 detector (many) cells", "1 2"}, count, true},
      {"count 0", {"KU9 (0)", "1 2"}, " The number of cells of the KU9 detector is below 1 in calibration file: ", true},
      {"count beyond the file", {"KU9 (2000000000)", "1 2"},
       " The number of cells of the KU9 detector exceeds the values of calibration file: ", true},
      {"positions cut short", short_positions, positions, false},
      {"efficiencies cut short", ku9_file(3, {1.0f, 2.0f, 3.0f}, {1.0f}), efficiencies, false},
      {"a word among the efficiencies", word, efficiencies, false},
  };
  for (const Case& c : cases) {
    const std::string file = write_numor(c.lines, "ku9_damaged.cal");
    Calibration_Detector_Type cal;
    Read_Calibration_KU9(file, cal);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, c.message + file) << c.what;
    EXPECT_FALSE(Calibration_Read) << c.what;
    EXPECT_EQ(cal == Calibration_Detector_Type{}, c.record_empty) << c.what;
  }
}

TEST_F(Calibration, MissingFiles) {
  const std::string missing = (numor_test::scratch_folder() / "none.cal").string();
  struct Case {
    void (*read)(std::string_view, Calibration_Detector_Type&);
    std::string message;
  };
  const Case cases[] = {
      {Read_Calibration_KX7, " Problems reading Calibration File for KX7 Instrument"},
      {Read_Calibration_KV5, " Problems reading Calibration File for KV5 Instrument"},
      {Read_Calibration_KT2, " Problems reading Calibration File for KT2 Instrument"},
      {Read_Calibration_KU9, " Problems reading Calibration File: " + missing + ", for KU9 Instrument"},
  };
  for (const Case& c : cases) {
    Calibration_Detector_Type cal;
    // The record and the flag start as if an earlier read had succeeded, so the checks below show
    // that a missing file resets both.
    cal.NDet = 5;
    Calibration_Read = true;
    // The trailing blanks are not part of the name: the KU9 message, the only one of the four with
    // the file name, shows it without them.
    c.read(missing + "   ", cal);
    EXPECT_EQ(err_numor_message, c.message);
    EXPECT_FALSE(Calibration_Read);
    EXPECT_EQ(cal, Calibration_Detector_Type{});
  }
}
