// Damaged numors never crash a reader: every fixture cut after each line,
// with each line dropped, and with each line garbled by bytes of a fixed
// pseudo-random sequence, goes through its reader; the record stays
// consistent (arrays as large as their extents) whatever the outcome.
#include <gtest/gtest.h>

#include <algorithm>  // max
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;

namespace {

bool consistent(const Frame_Array& a) {
  return a.data.size() == static_cast<std::size_t>(a.rows) * static_cast<std::size_t>(a.columns) &&
         (a.allocated || a.data.empty());
}

using Powder_Reader = std::function<void(std::string_view, Powder_Scan_Type&)>;

struct Target {
  const char* fixture;
  Powder_Reader read;
};

// Lines worth damaging: every marker and the three lines after it, and
// within long runs of data lines one line in every few.
bool worth_damaging(const std::vector<std::string>& lines, std::size_t k) {
  const std::size_t step = std::max<std::size_t>(1, lines.size() / 40);
  if (k % step == 0) return true;
  for (std::size_t back = 0; back <= 3 && back <= k; ++back)
    if (lines[k - back].size() >= 10 && lines[k - back].find_first_not_of(lines[k - back][0]) >= 10) return true;
  return false;
}

// Variants of a numor: cut after line k, line k dropped, line k garbled.
std::vector<std::vector<std::string>> damaged_variants(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> out;
  std::uint32_t state = 12345u;
  const auto next_byte = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<char>((state >> 24) & 0xFF);
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!worth_damaging(lines, k)) continue;
    out.emplace_back(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(k));
    std::vector<std::string> dropped = lines;
    dropped.erase(dropped.begin() + static_cast<std::ptrdiff_t>(k));
    out.push_back(std::move(dropped));
    std::vector<std::string> garbled = lines;
    std::string& line = garbled[k];
    const std::size_t length = 1 + static_cast<std::uint8_t>(next_byte()) % 120;
    line.clear();
    for (std::size_t i = 0; i < length; ++i) {
      char c = next_byte();
      if (c == '\n' || c == '\r' || c == '\0') c = 'x';
      line += c;
    }
    out.push_back(std::move(garbled));
  }
  return out;
}

void read_numor_information(std::string_view file, Powder_Scan_Type&) {
  Numor_Info_Type info;
  Load_Numor_Info_KU9(file, info);
}

// A crystal reader seen as a reader of the sweep, its record checked too.
template <void (*read)(std::string_view, Crystal_Scan_Type&)>
void read_crystal(std::string_view file, Powder_Scan_Type&) {
  Crystal_Scan_Type c;
  read(file, c);
  EXPECT_TRUE(consistent(c.counts) && consistent(c.frame_values));
}

void read_kp1_frames(std::string_view file, Powder_Scan_Type&) {
  Crystal_Scan_Type c;
  Load_Scan_KP1(file, c, std::vector<int>{6, 1, 3});
  EXPECT_TRUE(consistent(c.counts) && consistent(c.frame_values));
  Load_Scan_KP1(file, c);  // the same record again: frames only
  EXPECT_TRUE(consistent(c.counts) && consistent(c.frame_values));
}

class DamagedNumors : public ::testing::TestWithParam<Target> {};

TEST_P(DamagedNumors, ReaderSurvivesEveryVariant) {
  const Target& t = GetParam();
  const auto variants = damaged_variants(numor_test::fixture_lines(t.fixture));
  for (std::size_t v = 0; v < variants.size(); ++v) {
    for (bool only_header : {false, true}) {
      header_only = only_header;
      Powder_Scan_Type s;
      ASSERT_NO_THROW(t.read(numor_test::write_numor(variants[v], "damaged.num"), s)) << t.fixture << " variant " << v;
      EXPECT_TRUE(consistent(s.counts) && consistent(s.frame_values)) << t.fixture << " variant " << v;
      EXPECT_LE(err_numor_message.size(), 150u);
    }
  }
  header_only = false;
}

INSTANTIATE_TEST_SUITE_P(
    EveryReader, DamagedNumors,
    ::testing::Values(
      Target{"kx7_004711.num", Load_Scan_KX7},
      Target{"kw3_102576_layout1.num", Load_Scan_KW3},
      Target{"kw3_102577_layout2.num", Load_Scan_KW3},
      Target{"kw3_099000_layout3.num", Load_Scan_KW3},
      Target{"kv5_012345.num", Load_Scan_KV5},
      Target{"kt2_054321.num", Load_Scan_KT2},
      Target{"ku9_077777.num", Load_Scan_KU9},
      Target{"ku9_077777.num", read_numor_information},
      Target{"ks8_000123.num", read_crystal<Load_Scan_KS8>},
      Target{"kr4_000124.num", read_crystal<Load_Scan_KR4>},
      Target{"kq6_000125.num", read_crystal<Load_Scan_KQ6>},
      Target{"kp1_000777.num", read_kp1_frames}),
    [](const ::testing::TestParamInfo<Target>& info) {
      std::string name = std::to_string(info.index) + "_" + info.param.fixture;
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

}  // namespace

namespace {

void read_kp1(std::string_view file, Powder_Scan_Type&) {
  Crystal_Scan_Type c;
  Load_Scan_KP1(file, c);
}

// Value k of occurrence j of a block kind in a fixture: a value that a
// counter gives (a count, a monitor, a counting time).
struct Counter_Value {
  const char* fixture;
  Powder_Reader read;
  char letter;
  int occurrence;
  int k;
};

// The line (from 1) and the field of value k of the block: the data lines
// follow the marker, the header line (N, M) and the M text lines.
struct Field_Place {
  int line;
  int field;
  int width;
};
Field_Place place_of(const std::vector<std::string>& lines, char letter, int occurrence, int k) {
  const int marker = numor_test::marker_lines(lines, letter)[static_cast<std::size_t>(occurrence - 1)];
  const int m = std::stoi(lines[static_cast<std::size_t>(marker)].substr(8, 8));
  const int per_line = letter == 'F' ? 5 : (letter == 'J' ? 8 : 10);
  const int width = letter == 'F' ? 16 : (letter == 'J' ? 10 : 8);
  return {marker + 2 + m + (k - 1) / per_line, (k - 1) % per_line + 1, width};
}

const Counter_Value counter_values[] = {
    {"kx7_004711.num", Load_Scan_KX7, 'I', 2, 1},           // monitor of frame 1
    {"kx7_004711.num", Load_Scan_KX7, 'I', 2, 5},           // its first cell
    {"kw3_102576_layout1.num", Load_Scan_KW3, 'F', 2, 2},   // monitor
    {"kw3_102576_layout1.num", Load_Scan_KW3, 'I', 2, 7},   // a cell
    {"kw3_102577_layout2.num", Load_Scan_KW3, 'I', 2, 1},   // monitor
    {"kw3_102577_layout2.num", Load_Scan_KW3, 'I', 2, 4},   // the first cell
    {"kw3_099000_layout3.num", Load_Scan_KW3, 'F', 1, 2},   // time
    {"kw3_099000_layout3.num", Load_Scan_KW3, 'F', 2, 3},   // a real count
    {"kv5_012345.num", Load_Scan_KV5, 'F', 3, 2},           // monitor of frame 2
    {"kv5_012345.num", Load_Scan_KV5, 'I', 2, 1},           // a cell of frame 1
    {"kt2_054321.num", Load_Scan_KT2, 'F', 1, 1},           // monitor
    {"kt2_054321.num", Load_Scan_KT2, 'I', 4, 11},          // a cell of bank 4
    {"ku9_077777.num", Load_Scan_KU9, 'F', 5, 51},          // monitor
    {"ku9_077777.num", Load_Scan_KU9, 'J', 1, 9},           // a cell
    {"ks8_000123.num", read_crystal<Load_Scan_KS8>, 'F', 2, 2},
    {"ks8_000123.num", read_crystal<Load_Scan_KS8>, 'I', 3, 1},
    {"kr4_000124.num", read_crystal<Load_Scan_KR4>, 'F', 2, 3},
    {"kr4_000124.num", read_crystal<Load_Scan_KR4>, 'I', 2, 2},
    {"kq6_000125.num", read_crystal<Load_Scan_KQ6>, 'F', 2, 1},
    {"kq6_000125.num", read_crystal<Load_Scan_KQ6>, 'I', 2, 1},
    {"kp1_000777.num", read_kp1, 'F', 3, 2},                // monitor of frame 2
    {"kp1_000777.num", read_kp1, 'I', 2, 1},
};

// A value no counter gives is refused by every reader, naming the file, the
// line and the field; the fixture itself reads.
TEST(CounterValues, WhatNoCounterGivesIsRefusedWithItsPlace) {
  for (const Counter_Value& c : counter_values) {
    const std::vector<std::string> good = numor_test::fixture_lines(c.fixture);
    Powder_Scan_Type s;
    Init_Err_Numor();
    c.read(numor_test::write_numor(good, "sound.num"), s);
    ASSERT_FALSE(err_numor) << c.fixture << ": " << err_numor_message;
    const Field_Place at = place_of(good, c.letter, c.occurrence, c.k);
    for (const char* bad : {"nan", "-inf", "1e40", "-12345", "-1.5", "3.0e9"}) {
      std::vector<std::string> lines = good;
      numor_test::set_field(lines[static_cast<std::size_t>(at.line - 1)], at.field, at.width, bad);
      const std::string file = numor_test::write_numor(lines, "bad_count.num");
      c.read(file, s);
      const std::string where = std::string(c.fixture) + " " + c.letter + std::to_string(c.occurrence) + " value " +
                                std::to_string(c.k) + " '" + bad + "': " + err_numor_message;
      EXPECT_TRUE(err_numor) << where;
      EXPECT_NE(err_numor_message.find("line " + std::to_string(at.line) + ", field " + std::to_string(at.field)),
                std::string::npos)
          << where;
      EXPECT_NE(err_numor_message.find(file), std::string::npos) << where;
    }
    // The limit is that of the field as written, not of its single value:
    // 2147483647.0 and 2147483648.0 both round to 2^31.
    if (c.letter == 'F') {
      for (const auto& [written, refused] : {std::pair{"2147483647.0", false}, std::pair{"2147483648.0", true}}) {
        std::vector<std::string> lines = good;
        numor_test::set_field(lines[static_cast<std::size_t>(at.line - 1)], at.field, at.width, written);
        Init_Err_Numor();
        c.read(numor_test::write_numor(lines, "limit_count.num"), s);
        EXPECT_EQ(err_numor, refused) << c.fixture << " '" << written << "': " << err_numor_message;
        if (refused) {
          EXPECT_NE(err_numor_message.find("'" + std::string(written) + "' is not a count (0 to 2147483647)"),
                    std::string::npos)
              << err_numor_message;
        }
      }
    }
  }
}

// A block of counts of each reader, and blocks of the header a reader
// passes over.
struct Count_Block {
  const char* fixture;
  Powder_Reader read;
  char letter;
  int occurrence;
};
const Count_Block count_blocks[] = {
      {"kx7_004711.num", Load_Scan_KX7, 'I', 2},
      {"kw3_102576_layout1.num", Load_Scan_KW3, 'I', 2},
      {"kw3_102577_layout2.num", Load_Scan_KW3, 'I', 2},
      {"kw3_099000_layout3.num", Load_Scan_KW3, 'F', 2},
      {"kv5_012345.num", Load_Scan_KV5, 'I', 2},
      {"kt2_054321.num", Load_Scan_KT2, 'I', 5},
      {"ku9_077777.num", Load_Scan_KU9, 'J', 1},
      // Blocks whose values the pattern does not take are read as whole.
      {"ku9_077777.num", Load_Scan_KU9, 'F', 2},
      {"ku9_077777.num", Load_Scan_KU9, 'F', 4},
      {"ks8_000123.num", read_crystal<Load_Scan_KS8>, 'I', 1},
      {"ks8_000123.num", read_crystal<Load_Scan_KS8>, 'I', 2},
      {"kr4_000124.num", read_crystal<Load_Scan_KR4>, 'F', 2},
      {"kq6_000125.num", read_crystal<Load_Scan_KQ6>, 'I', 2},
      {"kp1_000777.num", read_kp1, 'I', 3},
};

// A value block that declares more values or text lines than its lines
// hold, or that is a marker alone, is refused naming the file and the
// block's line, never read as fewer values or as zeros.
TEST(ShortBlocks, ADeclarationItsLinesDoNotHoldIsRefused) {
  for (const Count_Block& c : count_blocks) {
    const std::vector<std::string> good = numor_test::fixture_lines(c.fixture);
    const int marker = numor_test::marker_lines(good, c.letter)[static_cast<std::size_t>(c.occurrence - 1)];
    const int per_line = c.letter == 'F' ? 5 : (c.letter == 'J' ? 8 : 10);
    // N raised by one line of values; the header line gone (a marker alone).
    std::vector<std::string> more = good;
    std::string& header = more[static_cast<std::size_t>(marker)];
    numor_test::set_field(header, 1, 8, std::to_string(std::stoi(header.substr(0, 8)) + per_line));
    const auto is_marker = [](const std::string& l) {
      return l.size() >= 10 && std::string_view("RASFIJV").find(l[0]) != std::string_view::npos &&
             l.find_first_not_of(l[0]) >= 10;
    };
    std::vector<std::string> alone(good.begin(), good.begin() + marker);
    std::size_t next = static_cast<std::size_t>(marker);
    while (next < good.size() && !is_marker(good[next])) ++next;
    alone.insert(alone.end(), good.begin() + static_cast<std::ptrdiff_t>(next), good.end());
    // The frames of a frame file are of one length: only the declaration.
    std::vector<std::vector<std::string>> variants{more};
    if (std::string_view(c.fixture) != "kp1_000777.num") variants.push_back(alone);
    for (const auto& lines : variants) {
      const std::string file = numor_test::write_numor(lines, "short_block.num");
      Powder_Scan_Type s;
      c.read(file, s);
      const std::string where = std::string(c.fixture) + " " + c.letter + std::to_string(c.occurrence) + ": " +
                                err_numor_message;
      EXPECT_TRUE(err_numor) << where;
      EXPECT_NE(err_numor_message.find("Block " + std::string(1, c.letter) + "-Type at line " + std::to_string(marker)),
                std::string::npos)
          << where;
      EXPECT_NE(err_numor_message.find(file), std::string::npos) << where;
    }
  }
}

// A count line or a block header that says another count of values than
// the lines hold is refused by every reader, naming the file and the line
// (and the field) of the damage: the last value of the block removed, a
// value blank, a value too wide for its field, the last line shifted one
// column right, a header declaring one value or one line less, a header of
// -1, a blank header. Nothing of it is read as 0 or as fewer values.
TEST(ShortBlocks, CountLinesAndHeadersThatDisagreeAreRefused) {
  for (const Count_Block& c : count_blocks) {
    const std::vector<std::string> good = numor_test::fixture_lines(c.fixture);
    const int marker = numor_test::marker_lines(good, c.letter)[static_cast<std::size_t>(c.occurrence - 1)];
    const std::string& header = good[static_cast<std::size_t>(marker)];
    const int n = std::stoi(header.substr(0, 8)), m = std::stoi(header.substr(8, 8));
    const int per_line = c.letter == 'F' ? 5 : (c.letter == 'J' ? 8 : 10);
    const int width = c.letter == 'F' ? 16 : (c.letter == 'J' ? 10 : 8);
    const int first_data = marker + 2 + m;  // line numbers from 1
    const int last_data = first_data + (n - 1) / per_line;
    const int on_last = n - per_line * ((n - 1) / per_line);
    struct Damage {
      const char* what;
      std::vector<std::string> lines;
      int line;          // the line the message names
      std::string says;  // a part of the message
    };
    std::vector<Damage> damages;
    const auto at = [](std::vector<std::string>& lines, int line) -> std::string& {
      return lines[static_cast<std::size_t>(line - 1)];
    };
    {
      std::vector<std::string> l = good;
      at(l, last_data).resize(static_cast<std::size_t>((on_last - 1) * width));
      damages.push_back({"last value removed", l, last_data, "field " + std::to_string(on_last) + ": blank"});
    }
    {
      std::vector<std::string> l = good;
      numor_test::set_field(at(l, first_data), 2, width, "");
      damages.push_back({"a value blank", l, first_data, "field 2: blank"});
    }
    {
      std::vector<std::string> l = good;
      std::string& line = at(l, last_data);
      line = std::string(static_cast<std::size_t>(width) - 1, ' ') + "2147483648" + line.substr(static_cast<std::size_t>(width));
      damages.push_back({"a value too wide", l, last_data, ""});
    }
    {
      std::vector<std::string> l = good;
      at(l, last_data).insert(0, " ");
      damages.push_back({"the last line shifted right", l, last_data, ""});
    }
    {
      std::vector<std::string> l = good;
      numor_test::set_field(at(l, marker + 1), 1, 8, std::to_string(n - 1));
      damages.push_back({"one value less declared", l, on_last > 1 ? last_data : marker, ""});
    }
    if (n > per_line) {
      // The line before the last then holds values after the last declared
      // one, or, when the last line is full, the last line is one too many.
      std::vector<std::string> l = good;
      numor_test::set_field(at(l, marker + 1), 1, 8, std::to_string(n - per_line));
      damages.push_back({"one line less declared", l, on_last == per_line ? marker : last_data - 1, ""});
    }
    {
      std::vector<std::string> l = good;
      numor_test::set_field(at(l, marker + 1), 1, 8, "-1");
      damages.push_back({"a count of -1", l, marker, "declares -1 values"});
    }
    {
      std::vector<std::string> l = good;
      at(l, marker + 1) = "";
      damages.push_back({"a blank header", l, marker + 1, "field 1: blank: the header line holds 2 values"});
    }
    for (const Damage& d : damages) {
      const std::string file = numor_test::write_numor(d.lines, "count_line.num");
      Powder_Scan_Type s;
      Init_Err_Numor();
      c.read(file, s);
      const std::string where =
          std::string(c.fixture) + " " + c.letter + std::to_string(c.occurrence) + ", " + d.what + ": " + err_numor_message;
      EXPECT_TRUE(err_numor) << where;
      EXPECT_NE(err_numor_message.find("line " + std::to_string(d.line)), std::string::npos) << where;
      EXPECT_NE(err_numor_message.find(d.says), std::string::npos) << where;
      EXPECT_NE(err_numor_message.find("count_line.num"), std::string::npos) << where;
    }
  }
}

}  // namespace

namespace {

// A value of the numor's header that enters every pattern made of it: the
// wavelength, a temperature or another condition of the sample, the scan.
struct Header_Value {
  const char* fixture;
  Powder_Reader read;
  char letter;
  int occurrence;
  int k;
  bool wavelength;  // a number above 0; any other value a finite number
};

const Header_Value header_values[] = {
    {"kx7_004711.num", Load_Scan_KX7, 'F', 1, 18, true},
    {"kx7_004711.num", Load_Scan_KX7, 'F', 1, 48, false},  // sample temperature
    {"kw3_102576_layout1.num", Load_Scan_KW3, 'F', 1, 18, true},
    {"kw3_102576_layout1.num", Load_Scan_KW3, 'F', 1, 46, false},  // set-point temperature
    {"kw3_102576_layout1.num", Load_Scan_KW3, 'F', 1, 7, false},   // scan start
    {"kw3_102577_layout2.num", Load_Scan_KW3, 'F', 1, 18, true},
    {"kw3_102577_layout2.num", Load_Scan_KW3, 'F', 1, 48, false},
    {"kw3_099000_layout3.num", Load_Scan_KW3, 'F', 1, 18, true},
    {"kw3_099000_layout3.num", Load_Scan_KW3, 'F', 1, 17, false},
    {"kv5_012345.num", Load_Scan_KV5, 'F', 1, 18, true},
    {"kv5_012345.num", Load_Scan_KV5, 'F', 1, 48, false},
    {"kt2_054321.num", Load_Scan_KT2, 'F', 1, 5, true},
    {"kt2_054321.num", Load_Scan_KT2, 'F', 2, 1, false},
    {"ku9_077777.num", Load_Scan_KU9, 'F', 1, 4, true},
    {"ku9_077777.num", Load_Scan_KU9, 'F', 6, 4, false},
    {"ks8_000123.num", read_crystal<Load_Scan_KS8>, 'F', 1, 18, false},
    {"ks8_000123.num", read_crystal<Load_Scan_KS8>, 'F', 1, 46, false},
    {"kr4_000124.num", read_crystal<Load_Scan_KR4>, 'F', 1, 12, false},  // a UB element
    {"kq6_000125.num", read_crystal<Load_Scan_KQ6>, 'F', 1, 48, false},
};

// A header value that is no number, beyond single precision, or (for a
// wavelength) not above 0, or that is written with an exponent but no
// decimal point (which the field's rule would read as its digits times
// 1e-8), is refused by every reader naming the file, the line and the field.
TEST(HeaderValues, WhatTheNumorDoesNotMeanIsRefusedWithItsPlace) {
  for (const Header_Value& c : header_values) {
    const std::vector<std::string> good = numor_test::fixture_lines(c.fixture);
    Powder_Scan_Type s;
    Init_Err_Numor();
    c.read(numor_test::write_numor(good, "sound.num"), s);
    ASSERT_FALSE(err_numor) << c.fixture << ": " << err_numor_message;
    const Field_Place at = place_of(good, c.letter, c.occurrence, c.k);
    std::vector<std::string> bad = {"nan", "inf", "-Infinity", "1.0e40", "-1.e308", "2e1", "15d1"};
    if (c.wavelength) bad.insert(bad.end(), {"0", "-2.5", "0.0"});
    for (const std::string& value : bad) {
      std::vector<std::string> lines = good;
      numor_test::set_field(lines[static_cast<std::size_t>(at.line - 1)], at.field, at.width, value);
      const std::string file = numor_test::write_numor(lines, "bad_header_value.num");
      for (bool only_header : {false, true}) {
        header_only = only_header;
        c.read(file, s);
        const std::string where = std::string(c.fixture) + " value " + std::to_string(c.k) + " '" + value + "': " +
                                  err_numor_message;
        EXPECT_TRUE(err_numor) << where;
        EXPECT_NE(err_numor_message.find("line " + std::to_string(at.line) + ", field " + std::to_string(at.field)),
                  std::string::npos)
            << where;
        EXPECT_NE(err_numor_message.find("bad_header_value.num"), std::string::npos) << where;
      }
      header_only = false;
    }
  }
}

// The numor's lines are 80 columns wide: a header or data line that holds
// more (a number run past its field) is refused naming the line, never read
// as cut; text lines and trailing blanks beyond column 80 are no data.
TEST(OverlongLines, ADataLineBeyondColumn80IsRefused) {
  const Counter_Value* const cases[] = {&counter_values[1], &counter_values[3], &counter_values[5],
                                        &counter_values[7], &counter_values[9], &counter_values[11],
                                        &counter_values[13], &counter_values[15], &counter_values[21]};
  for (const Counter_Value* c : cases) {
    const std::vector<std::string> good = numor_test::fixture_lines(c->fixture);
    const Field_Place at = place_of(good, c->letter, c->occurrence, c->k);
    std::vector<std::string> padded = good;
    for (std::string& l : padded) l.resize(std::max<std::size_t>(l.size(), 96), ' ');
    Powder_Scan_Type s;
    Init_Err_Numor();
    c->read(numor_test::write_numor(padded, "padded.num"), s);
    EXPECT_FALSE(err_numor) << c->fixture << " padded: " << err_numor_message;
    std::vector<std::string> lines = good;
    std::string& line = lines[static_cast<std::size_t>(at.line - 1)];
    line.resize(80, ' ');
    line += "648";
    const std::string file = numor_test::write_numor(lines, "overlong.num");
    c->read(file, s);
    const std::string where = std::string(c->fixture) + ": " + err_numor_message;
    EXPECT_TRUE(err_numor) << where;
    EXPECT_NE(err_numor_message.find("line " + std::to_string(at.line) + ": '648' stands beyond column 80"),
              std::string::npos)
        << where;
  }
}

// A KW3 numor of time, monitor and counts blocks (layout 1) that lost one of
// them has the block counts of another layout: its descriptors still declare
// the detector cells, so it is refused instead of read from the wrong block.
TEST(KW3Layouts, ALayoutOneNumorWithoutABlockIsNotReadAsAnother) {
  const std::vector<std::string> good = numor_test::fixture_lines("kw3_102576_layout1.num");
  const std::vector<int> f = numor_test::marker_lines(good, 'F');
  const std::vector<int> i = numor_test::marker_lines(good, 'I');
  struct Case {
    const char* what;
    int drop_from, drop_to;  // lines (from 1) left out
    int descriptor_line;
    int counts;
  };
  const Case cases[] = {
      {"without its counts", i[1], static_cast<int>(good.size()), i[0], 6},
      {"without its time and monitor", f[1], i[0] - 1, i[0] - (i[0] - f[1]), 37},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (int L = 1; L <= static_cast<int>(good.size()); ++L)
      if (L < c.drop_from || L > c.drop_to) lines.push_back(good[static_cast<std::size_t>(L - 1)]);
    Powder_Scan_Type s;
    Load_Scan_KW3(numor_test::write_numor(lines, "cut_layout1.num"), s);
    const std::string where = std::string(c.what) + ": " + err_numor_message;
    EXPECT_TRUE(err_numor) << where;
    EXPECT_NE(err_numor_message.find("Block I-Type at line " + std::to_string(c.descriptor_line) +
                                     " declares 40 detector cells (value 24), but the numor holds " +
                                     std::to_string(c.counts) + " counts"),
              std::string::npos)
        << where;
    EXPECT_FALSE(s.counts.allocated && s.counts.rows > 0 && s.counts(1, 1) != 0.0f) << c.what;
  }
}

}  // namespace
