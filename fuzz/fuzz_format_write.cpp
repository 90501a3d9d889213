// Formatted and list-directed output: the first line is the format, the
// words of the rest the items (integers, reals in double and single
// precision, logicals T and F, texts).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

namespace fio = tlvr::fortran_io;

namespace {

// The views returned point into the bytes of text, so those must outlive them. Only blanks and
// newlines separate: a tab stays inside its word.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\n') ++i;
    // After trailing blanks start equals text.size(), and without this test an empty word would be
    // added.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Tries integer, real, logical and text in that order, since "12" would also pass as a real. The
// parity of index sets the width: "7" becomes an int at index 0 and a long long at index 1.
void push_word(std::vector<fio::detail::Out_Item>& items, std::string_view word, std::size_t index) {
  const char* first = word.data();
  const char* last = word.data() + word.size();
  long long integer = 0;
  // The whole word must be consumed: "1.5" stops at the point and goes on to the real test, as
  // does an integer too large for long long.
  if (auto [end, ec] = std::from_chars(first, last, integer); ec == std::errc() && end == last) {
    if (index % 2 == 0 && integer >= INT32_MIN && integer <= INT32_MAX)
      items.emplace_back(static_cast<int>(integer));
    else
      items.emplace_back(integer);
    return;
  }
  double real = 0;
  if (auto [end, ec] = std::from_chars(first, last, real); ec == std::errc() && end == last) {
    if (index % 2 == 0)
      items.emplace_back(real);
    else
      items.emplace_back(static_cast<float>(real));
    return;
  }
  if (word == "T" || word == "F") {
    items.emplace_back(word == "T");
    return;
  }
  items.emplace_back(word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [format, rest] = tlvr::fuzz::split_first_line(tlvr::fuzz::as_text(data, size));
  const auto words = words_of(rest);
  std::vector<fio::detail::Out_Item> items;
  // The position in the input is handed on as index, so one word put in front switches the width
  // of all numbers behind it.
  for (std::size_t i = 0; i < words.size() && i < 64; ++i) push_word(items, words[i], i);
  fio::init_err_fortran_io();
  (void)fio::detail::format_items(format, items);
  // Clears what format_items may have left, so that list_items starts on the same items without an
  // old error.
  fio::init_err_fortran_io();
  (void)fio::detail::list_items(items);
  return 0;
}
