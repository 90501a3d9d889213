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
