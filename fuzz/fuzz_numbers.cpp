// The number and word readers of text lines: numbers with and without
// standard deviations, words, keyword lines, fractions, linear combinations
// of axis codes and setting transformations. The first byte chooses the
// reader; the keyword readers take the first line as keyword and search the
// others.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tlvr_fuzz_input.h"
#include "tlvr_string_utilities.h"

namespace su = tlvr::string_utilities;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const int reader = tlvr::fuzz::take_choice(text, 6);
  su::init_err_string();
  // These arrays and count are shared by the calls of a case, so a later reader finds the results
  // of the earlier one in them.
  std::array<float, 12> values{};
  std::array<float, 12> std_devs{};
  std::array<int, 12> ints{};
  int count = 0;
  // Choices 0 to 4 have their own case, 5 falls to the default.
  switch (reader) {
    case 0: {
      su::getnum(text, values, ints, count);
      su::getnum_std(text, values, std_devs, count);
      std::array<std::string, 8> words;
      su::getword(text, words, count);
      // cutst gets a string of its own, so get_separator_pos below still searches the full text.
      std::string line(text);
      int rest = 0;
      std::string word;
      int word_length = 0;
      su::cutst(line, &rest, &word, &word_length);
      std::array<int, 8> positions{};
      su::get_separator_pos(text, ',', positions, count);
      break;
    }
    case 1: {
      const auto [keyword, rest] = tlvr::fuzz::split_first_line(text);
      const auto lines = tlvr::fuzz::split_lines(rest);
      const int last = static_cast<int>(lines.size());
      std::string found;
      // Line numbers count from 1 and last is inclusive: three lines give the range 1 to 3, no
      // lines the empty range 1 to 0. first is set back before every further search, so each
      // starts at the top whatever the previous one left in it.
      int first = 1;
      su::read_key_str(lines, first, last, keyword, found, '!');
      first = 1;
      su::read_key_strval(lines, first, last, keyword, found, '!');
      first = 1;
      su::read_key_strval(lines, first, last, keyword, found, values, ints, count, '!');
      first = 1;
      su::read_key_value(lines, first, last, keyword, values, ints, count, '!', &found);
      first = 1;
      su::read_key_valuestd(lines, first, last, keyword, values, std_devs, count, '!');
      break;
    }
    case 2: {
      float value = 0;
      su::read_fract(text, value);
      break;
    }
    case 3: {
      std::array<float, 3> v{};
      su::get_num_string(text, v, "xyz");
      // The same text is read again with other axis letters. Clearing the error keeps a failure
      // with "xyz" from being taken for one with "abc"; v is not reset.
      su::init_err_string();
      su::get_num_string(text, v, "abc");
      break;
    }
    case 4: {
      std::array<std::array<float, 3>, 3> matrix{};
      su::get_mat_from_symb(text, matrix, "abc");
      break;
    }
    default: {
      std::array<std::array<float, 3>, 3> matrix{};
      std::array<float, 3> origin{};
      // Leaves the last argument at its default, while the second call names the letters itself
      // and writes into the same matrix and origin.
      su::get_transf(text, matrix, origin);
      su::init_err_string();
      su::get_transf(text, matrix, origin, "xyz;");
      break;
    }
  }
  // The error state outlives this call, and the fuzzer runs many inputs in one process, so it is
  // cleared on leaving as well as on entry.
  su::init_err_string();
  return 0;
}
