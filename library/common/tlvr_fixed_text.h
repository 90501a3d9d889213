// Fixed-length, blank-padded texts: cut or pad on assignment, trimmed length,
// comparisons in which trailing blanks are not significant, and the
// case-blind comparisons every text reader of the library uses.
#pragma once

#include <cctype>  // tolower
#include <cstddef>
#include <string>
#include <string_view>

namespace tlvr::text {

// Length of the text without its trailing blanks (Fortran len_trim).
inline std::size_t trimmed_length(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// The text without its trailing blanks.
inline std::string_view trimmed(std::string_view s) { return s.substr(0, trimmed_length(s)); }

// The text without leading or trailing blanks.
inline std::string_view stripped(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return trimmed(s.substr(b));
}

// Assignment to a field of `width` characters: longer texts are cut, and
// trailing blanks are dropped because they carry no meaning.
inline std::string cut_to(std::string_view s, std::size_t width) {
  return std::string(trimmed(s.substr(0, s.size() < width ? s.size() : width)));
}

// The text blank-padded (or cut) to exactly `width` characters, as it stands
// in a fixed-format record.
inline std::string pad_to(std::string_view s, std::size_t width) {
  std::string r(s.substr(0, s.size() < width ? s.size() : width));
  r.resize(width, ' ');
  return r;
}

// The text blank-padded to at least `width` characters and never cut: a
// column of a listing that a longer text widens rather than loses.
inline std::string padded(std::string_view s, std::size_t width) {
  std::string r(s);
  if (r.size() < width) r.resize(width, ' ');
  return r;
}

// Equality of two texts as fixed-length fields: trailing blanks ignored.
inline bool blank_padded_equal(std::string_view a, std::string_view b) {
  return trimmed(a) == trimmed(b);
}

// The two texts are equal letter for letter when case is ignored (ASCII).
inline bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// The text begins with the prefix when case is ignored (ASCII).
inline bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

}  // namespace tlvr::text
