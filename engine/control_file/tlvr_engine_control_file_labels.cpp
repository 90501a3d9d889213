// The number an atom label carries after its element letters.
#include <algorithm>  // none_of
#include <cctype>     // isdigit
#include <string>
#include <string_view>

#include "tlvr_engine_control_file.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine {

namespace {

// The text from `from` to the end of the label, blanks after it ignored, as
// an integer of digits alone; -1 when it is no such integer.
int label_number_from(std::string_view label, std::size_t from) {
  const std::string_view digits = text::trimmed(label.substr(from));
  if (digits.empty() || digits.size() > 6) return -1;
  int n = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    n = 10 * n + (c - '0');
  }
  return n;
}

bool is_nonzero_digit(char c) { return c >= '1' && c <= '9'; }

}  // namespace

bool Has_No_Digit(std::string_view label) {
  return std::none_of(label.begin(), label.end(), is_nonzero_digit);
}

bool Label_Number_Is_One(std::string_view label) {
  const std::string field = text::pad_to(label, 6);
  if (is_nonzero_digit(field[1])) return label_number_from(field, 1) == 1;
  if (is_nonzero_digit(field[2])) return label_number_from(field, 2) == 1;
  return false;
}

}  // namespace tlvr::engine
