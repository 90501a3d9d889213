// Damaged numors never crash a reader: every fixture cut after each line,
// with each line dropped, and with each line garbled by bytes of a fixed
// pseudo-random sequence, goes through its reader; the record stays
// consistent (arrays as large as their extents) whatever the outcome.
#include <gtest/gtest.h>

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

// Variants of a numor: cut after line k, line k dropped, line k garbled.
std::vector<std::vector<std::string>> damaged_variants(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> out;
  std::uint32_t state = 12345u;
  const auto next_byte = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<char>((state >> 24) & 0xFF);
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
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

TEST(DamagedNumors, PowderReadersSurviveEveryVariant) {
  const Target targets[] = {
      {"kx7_004711.num", Load_Scan_KX7},
      {"kw3_102576_layout1.num", Load_Scan_KW3},
      {"kw3_102577_layout2.num", Load_Scan_KW3},
      {"kw3_099000_layout3.num", Load_Scan_KW3},
  };
  for (const Target& t : targets) {
    const auto variants = damaged_variants(numor_test::fixture_lines(t.fixture));
    for (std::size_t v = 0; v < variants.size(); ++v) {
      for (bool only_header : {false, true}) {
        header_only = only_header;
        Powder_Scan_Type s;
        ASSERT_NO_THROW(t.read(numor_test::write_numor(variants[v], "damaged.num"), s))
            << t.fixture << " variant " << v;
        EXPECT_TRUE(consistent(s.counts) && consistent(s.frame_values)) << t.fixture << " variant " << v;
        EXPECT_LE(err_numor_message.size(), 150u);
      }
    }
  }
  header_only = false;
}

}  // namespace
