// The chemical formula parser of pelvan: a formula text into entries of
// element symbol and count, group by group.
#include <algorithm>  // min, find
#include <vector>

#include "pelvan.h"
#include "pelvan_text.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace pelvan {

namespace fio = tlvr::fortran_io;
using tlvr::text::trimmed;

namespace {

// A group and a count are taken whole, however long: a part cut off
// would be another compound.
constexpr std::string_view number_characters = ".0123456789";

bool starts_number(std::string_view text) {
  return !text.empty() && number_characters.find(text[0]) != std::string_view::npos;
}

void skip_blanks(std::string& text) { text.erase(0, std::min(text.size(), text.find_first_not_of(' '))); }

// The leading run of number characters, taken off the text.
std::string take_number(std::string& text) {
  const std::size_t end = std::min(text.size(), text.find_first_not_of(number_characters));
  std::string number = text.substr(0, end);
  text.erase(0, end);
  return number;
}

bool read_count(std::string_view number_text, float& value) {
  fio::Runtime_Error_Kept kept;
  float number = 0.0f;
  if (fio::read_list(number_text, number) != 0) return false;
  value = number;
  return true;
}

bool unreadable(std::string_view number_text) {
  fio::write_record(console_unit, " => Formula: the number '" + std::string(number_text) + "' cannot be read");
  return false;
}

// Parses the group into symbols and counts from place `first`, at most
// `capacity` entries; `left` tells whether symbols remained when the
// capacity was reached.
bool parse_group(std::string& group, std::span<std::string> symbols, std::span<float> counts, std::size_t first,
                 std::size_t capacity, int& entries, bool& left) {
  std::vector<std::string> count_texts;
  std::size_t k = 0;
  left = false;
  group = std::string(trimmed(group));
  while (true) {
    skip_blanks(group);
    if (group.empty()) break;
    if (starts_number(group)) {
      // A number belongs to the symbol before it; one at the very start of a
      // group has none and is passed over.
      std::string number = take_number(group);
      if (k > 0) count_texts[k - 1] = number;
      continue;
    }
    if (k + 1 > capacity) {
      left = true;
      break;
    }
    const bool two_letters = group.size() > 1 && group[1] >= 'a' && group[1] <= 'z';
    symbols[first + k] = group.substr(0, two_letters ? 2 : 1);
    count_texts.emplace_back("1");
    ++k;
    group.erase(0, two_letters ? 2 : 1);
  }
  entries = static_cast<int>(k);
  for (std::size_t m = 0; m < k; ++m)
    if (!read_count(count_texts[m], counts[first + m])) return unreadable(count_texts[m]);
  return true;
}

bool too_long(std::size_t capacity) {
  fio::write_formatted(console_unit, "(A,I3,A)", " Formula too much long! Limited to ", static_cast<int>(capacity),
                       " elements");
  return false;
}

}  // namespace

bool Parse_Formula_Group(std::string& group, std::span<std::string> symbols, std::span<float> counts, int& entries) {
  bool left = false;
  return parse_group(group, symbols, counts, 0, std::min(symbols.size(), counts.size()), entries, left);
}

bool Parse_Chemical_Formula(std::string_view formula, std::span<std::string> symbols, std::span<float> counts,
                            int* entries, int* distinct) {
  const std::size_t capacity = std::min(symbols.size(), counts.size());
  std::vector<std::string> groups(capacity);
  int n_groups = 0;
  Split_Into_Words(formula, "()", groups, n_groups, std::string::npos);
  if (static_cast<std::size_t>(n_groups) > capacity) return too_long(capacity);

  std::size_t e = 0;     // entries so far
  std::size_t last = 0;  // entries of the last parsed group
  for (int n = 1; n <= n_groups; ++n) {
    std::string group(trimmed(groups[static_cast<std::size_t>(n - 1)]));
    if (group.empty()) continue;  // at the start: nothing; later: a multiplier of 1
    if (starts_number(group)) {
      // A multiplier of the group before; what follows it is a group of its own.
      const std::string number = take_number(group);
      float m = 1.0f;
      if (!read_count(number, m)) return unreadable(number);
      for (std::size_t k = e - last; k < e; ++k) counts[k] *= m;
      skip_blanks(group);
      if (group.empty()) continue;
    }
    int k = 0;
    bool left = false;
    if (!parse_group(group, symbols, counts, e, capacity - e, k, left)) return false;
    if (left) return too_long(capacity);
    e += static_cast<std::size_t>(k);
    last = static_cast<std::size_t>(k);
  }

  // Distinct symbols: each kept at its entry's place of a list of blanks, so a
  // blank symbol is always found and never counted.
  std::vector<std::string> seen(e);
  int d = 0;
  for (std::size_t k = 0; k < e; ++k) {
    if (std::find(seen.begin(), seen.end(), symbols[k]) != seen.end()) continue;
    seen[k] = symbols[k];
    ++d;
  }
  if (entries) *entries = static_cast<int>(e);
  if (distinct) *distinct = d;
  return true;
}

}  // namespace pelvan
