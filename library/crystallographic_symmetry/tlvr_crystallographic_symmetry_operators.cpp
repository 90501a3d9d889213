// Symmetry operators of the space-group machinery: the error state, operator
// texts in both directions, inverse operators, rotation kinds, the reference
// rotations and the crystal system of a set of rotations.
#include <algorithm>  // copy
#include <array>
#include <cmath>    // fabs, lround
#include <cstdint>
#include <cstdlib>  // abs
#include <optional>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"  // rotation_product, rotated, without_blanks
#include "tlvr_error_state.h"                // raise_error, clear_error
#include "tlvr_fixed_text.h"                 // trimmed, cut_to
#include "tlvr_math_general.h"               // epsg
#include "tlvr_math_3d.h"                    // determ_a_i, matrix_inverse
#include "tlvr_one_based.h"                  // zero_based
#include "tlvr_string_utilities.h"  // get_fraction_2dig

namespace tlvr::crystallographic_symmetry {

// Rows of the reference rotations, as their coordinate triplets say.
const std::array<Mat3<int>, 36> reference_rotations = {{
    {{{ 1,  0,  0}, { 0,  1,  0}, { 0,  0,  1}}},  // 1 x,y,z
    {{{-1,  0,  0}, { 0, -1,  0}, { 0,  0,  1}}},  // 2 -x,-y,z
    {{{-1,  0,  0}, { 0,  1,  0}, { 0,  0, -1}}},  // 3 -x,y,-z
    {{{ 1,  0,  0}, { 0, -1,  0}, { 0,  0, -1}}},  // 4 x,-y,-z
    {{{ 0,  0,  1}, { 1,  0,  0}, { 0,  1,  0}}},  // 5 z,x,y
    {{{ 0,  0,  1}, {-1,  0,  0}, { 0, -1,  0}}},  // 6 z,-x,-y
    {{{ 0,  0, -1}, {-1,  0,  0}, { 0,  1,  0}}},  // 7 -z,-x,y
    {{{ 0,  0, -1}, { 1,  0,  0}, { 0, -1,  0}}},  // 8 -z,x,-y
    {{{ 0,  1,  0}, { 0,  0,  1}, { 1,  0,  0}}},  // 9 y,z,x
    {{{ 0, -1,  0}, { 0,  0,  1}, {-1,  0,  0}}},  // 10 -y,z,-x
    {{{ 0,  1,  0}, { 0,  0, -1}, {-1,  0,  0}}},  // 11 y,-z,-x
    {{{ 0, -1,  0}, { 0,  0, -1}, { 1,  0,  0}}},  // 12 -y,-z,x
    {{{ 0,  1,  0}, { 1,  0,  0}, { 0,  0, -1}}},  // 13 y,x,-z
    {{{ 0, -1,  0}, {-1,  0,  0}, { 0,  0, -1}}},  // 14 -y,-x,-z
    {{{ 0,  1,  0}, {-1,  0,  0}, { 0,  0,  1}}},  // 15 y,-x,z
    {{{ 0, -1,  0}, { 1,  0,  0}, { 0,  0,  1}}},  // 16 -y,x,z
    {{{ 1,  0,  0}, { 0,  0,  1}, { 0, -1,  0}}},  // 17 x,z,-y
    {{{-1,  0,  0}, { 0,  0,  1}, { 0,  1,  0}}},  // 18 -x,z,y
    {{{-1,  0,  0}, { 0,  0, -1}, { 0, -1,  0}}},  // 19 -x,-z,-y
    {{{ 1,  0,  0}, { 0,  0, -1}, { 0,  1,  0}}},  // 20 x,-z,y
    {{{ 0,  0,  1}, { 0,  1,  0}, {-1,  0,  0}}},  // 21 z,y,-x
    {{{ 0,  0,  1}, { 0, -1,  0}, { 1,  0,  0}}},  // 22 z,-y,x
    {{{ 0,  0, -1}, { 0,  1,  0}, { 1,  0,  0}}},  // 23 -z,y,x
    {{{ 0,  0, -1}, { 0, -1,  0}, {-1,  0,  0}}},  // 24 -z,-y,-x
    {{{ 1,  0,  0}, { 0,  1,  0}, { 0,  0,  1}}},  // 25 x,y,z
    {{{ 0, -1,  0}, { 1, -1,  0}, { 0,  0,  1}}},  // 26 -y,x-y,z
    {{{-1,  1,  0}, {-1,  0,  0}, { 0,  0,  1}}},  // 27 -x+y,-x,z
    {{{-1,  0,  0}, { 0, -1,  0}, { 0,  0,  1}}},  // 28 -x,-y,z
    {{{ 0,  1,  0}, {-1,  1,  0}, { 0,  0,  1}}},  // 29 y,-x+y,z
    {{{ 1, -1,  0}, { 1,  0,  0}, { 0,  0,  1}}},  // 30 x-y,x,z
    {{{ 0,  1,  0}, { 1,  0,  0}, { 0,  0, -1}}},  // 31 y,x,-z
    {{{ 1, -1,  0}, { 0, -1,  0}, { 0,  0, -1}}},  // 32 x-y,-y,-z
    {{{-1,  0,  0}, {-1,  1,  0}, { 0,  0, -1}}},  // 33 -x,-x+y,-z
    {{{ 0, -1,  0}, {-1,  0,  0}, { 0,  0, -1}}},  // 34 -y,-x,-z
    {{{-1,  1,  0}, { 0,  1,  0}, { 0,  0, -1}}},  // 35 -x+y,y,-z
    {{{ 1,  0,  0}, { 1, -1,  0}, { 0,  0, -1}}},  // 36 x,x-y,-z
}};

namespace {

constexpr char coordinate_letters[3] = {'x', 'y', 'z'};

bool is_coordinate_letter(char c) {
  return c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == 'z' || c == 'Z';
}

int letter_index(char c) {
  switch (c) {
    case 'x': case 'X': return 0;
    case 'y': case 'Y': return 1;
    default: return 2;
  }
}

void fail(std::string_view message) { raise_error(symm_error, symm_error_text, message); }

// One component of an operator text read from position p (from 0) up to a
// separator or `end`, by the grammar of an operator component: terms joined
// by signs, the first of which may go without one; a term is a coordinate
// letter with an optional whole coefficient written before it ("12z", or
// "2*x" as other programs write it), or a number written as an integer, a
// decimal or a fraction of integers. A "*" that joins no coefficient to its
// letter separates components, as "," does. Blanks count for nothing.
// Returns false with the error set when the component breaks the grammar;
// `blank` tells that no character other than blanks was met.
struct Component_Reader {
  static constexpr double max_coefficient = 999.0;
  std::string_view text;
  std::size_t end;
  std::string_view shown;  // the whole text, as the messages quote it

  bool refuse(std::string_view why) const {
    fail(" The operator '" + std::string(shown) + "' " + std::string(why));
    return false;
  }

  // The next character that is not a blank at or after q, or `end`.
  std::size_t next_visible(std::size_t q) const {
    while (q < end && text[q] == ' ') ++q;
    return q;
  }

  // A number from position p: integer digits, an optional decimal part and
  // an optional denominator of integer digits. p is left after it.
  bool read_number(std::size_t& p, double& value, std::size_t& digits_before_point, bool& plain_integer) const {
    double numerator = 0.0;
    digits_before_point = 0;
    std::size_t decimals = 0;
    bool point = false;
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    for (p = next_visible(p); p < end; p = next_visible(p + 1)) {
      const char c = text[p];
      if (is_digit(c)) {
        if (point) numerator += (c - '0') / std::pow(10.0, static_cast<double>(++decimals));
        else numerator = 10.0 * numerator + (c - '0'), ++digits_before_point;
      } else if (c == '.') {
        if (point) return refuse("has a number with two decimal points");
        point = true;
      } else {
        break;
      }
    }
    if (digits_before_point == 0 && decimals == 0) return refuse("has a decimal point without digits");
    plain_integer = !point;
    value = numerator;
    if (p < end && text[p] == '/') {
      if (point) return refuse("has a fraction whose numerator is a decimal number");
      double denominator = 0.0;
      std::size_t denominator_digits = 0;
      for (p = next_visible(p + 1); p < end && is_digit(text[p]); p = next_visible(p + 1)) {
        denominator = 10.0 * denominator + (text[p] - '0');
        ++denominator_digits;
      }
      if (denominator_digits == 0) return refuse("has a fraction without its denominator");
      if (denominator == 0.0) return refuse("has a fraction whose denominator is 0");
      if (p < end && (text[p] == '/' || text[p] == '.'))
        return refuse("has a fraction whose denominator is no whole number");
      value /= denominator;
      plain_integer = false;
    }
    return true;
  }

  bool read(std::size_t& p, Vec3<int>& row, float& translation, bool& blank) const {
    blank = true;
    double constant = 0.0;
    bool has_constant = false;
    int sign = 1;
    bool signed_term = false;  // a sign waits for its term
    bool any_term = false;
    for (p = next_visible(p); p < end; p = next_visible(p)) {
      const char c = text[p];
      if (c == ',' || c == '*') {
        ++p;
        break;
      }
      blank = false;
      if (c == '+' || c == '-') {
        if (signed_term) return refuse("has two signs one after the other");
        sign = c == '-' ? -1 : 1;
        signed_term = true;
        ++p;
        continue;
      }
      const bool starts_term = is_coordinate_letter(c) || (c >= '0' && c <= '9') || c == '.';
      if (!starts_term) {
        if (c == '/') return refuse("has a fraction without its numerator");
        fail(std::string(" Invalid character... ") + c + " in operator string");
        return false;
      }
      if (any_term && !signed_term) return refuse("has two terms not joined by a sign");
      if (is_coordinate_letter(c)) {
        row[letter_index(c)] += sign;
        ++p;
      } else {
        const std::size_t number_start = p;
        double value = 0.0;
        std::size_t integer_digits = 0;
        bool plain_integer = false;
        if (!read_number(p, value, integer_digits, plain_integer)) return false;
        const std::size_t number_end = p;
        std::size_t letter = p;
        if (letter < end && text[letter] == '*') letter = next_visible(letter + 1);
        if (letter < end && is_coordinate_letter(text[letter])) {
          // The rotation of an operator maps lattice points on lattice
          // points: its coefficients are whole numbers ("1/2x" or "0.5x"
          // would be no such operator).
          const std::string coefficient(text::trimmed(text.substr(number_start, number_end - number_start)));
          if (!plain_integer) {
            fail(" Coefficient " + coefficient + " of " + text[letter] +
                 " in operator string: the rotation part of an operator is made of whole numbers");
            return false;
          }
          // Products of three coefficients, as determinants take them, stay
          // within the integers the rotations are held in.
          if (value > max_coefficient) {
            fail(" Coefficient " + coefficient + " of " + text[letter] +
                 " in operator string: a rotation coefficient is at most 999");
            return false;
          }
          row[letter_index(text[letter])] += sign * static_cast<int>(value);
          p = letter + 1;
        } else {
          constant += sign * value;
          has_constant = true;
        }
      }
      any_term = true;
      signed_term = false;
      sign = 1;
    }
    if (signed_term) return refuse("ends a component with a sign");
    translation = has_constant ? static_cast<float>(constant) : 0.0f;
    return true;
  }
};

// The two-digit fraction text of a value, valid until the next one.
inline std::string_view fraction_2dig_text(float v, std::string& spare) {
  return string_utilities::get_fraction_2dig_view(v, spare);
}

// A text being written in a fixed buffer on the stack: the few operations
// the operator writers use, as std::string has them. A text that outgrows
// the buffer is marked, and written again into a std::string.
class Text_Buffer {
 public:
  static constexpr std::size_t npos = std::string::npos;
  std::size_t size() const { return size_; }
  char& operator[](std::size_t i) { return data_[i]; }
  char back() const { return data_[size_ - 1]; }
  bool overflowed() const { return overflowed_; }
  std::string_view view() const { return {data_.data(), size_}; }
  void push_back(char c) {
    if (size_ < data_.size())
      data_[size_++] = c;
    else
      overflowed_ = true;
  }
  Text_Buffer& operator+=(char c) {
    push_back(c);
    return *this;
  }
  Text_Buffer& operator+=(std::string_view s) {
    if (s.size() > data_.size() - size_) {
      overflowed_ = true;
      return *this;
    }
    // The texts are a few characters long: a loop does better than a call.
    for (char c : s) data_[size_++] = c;
    return *this;
  }
  void erase(std::size_t pos, std::size_t) {
    std::copy(data_.begin() + static_cast<std::ptrdiff_t>(pos + 1), data_.begin() + static_cast<std::ptrdiff_t>(size_),
              data_.begin() + static_cast<std::ptrdiff_t>(pos));
    --size_;
  }
  void insert(std::size_t pos, std::size_t, char c) {
    if (size_ == data_.size()) {
      overflowed_ = true;
      return;
    }
    std::copy_backward(data_.begin() + static_cast<std::ptrdiff_t>(pos), data_.begin() + static_cast<std::ptrdiff_t>(size_),
                       data_.begin() + static_cast<std::ptrdiff_t>(size_ + 1));
    data_[pos] = c;
    ++size_;
  }
  void resize(std::size_t n) { size_ = std::min(n, size_); }
  void pop_back() { --size_; }
  bool empty() const { return size_ == 0; }
  std::size_t find(char c, std::size_t start) const {
    for (std::size_t i = start; i < size_; ++i)
      if (data_[i] == c) return i;
    return npos;
  }

 private:
  std::array<char, 256> data_;  // the first size_ characters are the text
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

// Text of a real coefficient of a letter, placed as the letter requires,
// appended to a text.
template <class Text>
void append_coefficient_term(Text& out, float r, char letter, bool first) {
  const std::size_t start = out.size();
  if (std::fabs(std::fabs(r) - 1.0f) <= 0.0002f) {
    out += r > 0.0f ? '+' : '-';
  } else {
    std::string spare;
    out += fraction_2dig_text(r, spare);
  }
  if (first && out.size() > start && out[start] == '+') out.erase(start, 1);
  const std::size_t slash = out.find('/', start);
  if (slash == Text::npos) {
    out.push_back(letter);
  } else if (slash > start && out[slash - 1] == '1') {
    out[slash - 1] = letter;
  } else {
    out.insert(slash, 1, letter);
  }
}

// The text cut to `width` characters, without its trailing blanks, as
// text::cut_to leaves it.
template <class Text>
void cut_in_place(Text& s, std::size_t width) {
  if (s.size() > width) s.resize(width);
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// The text of an operator with integer rotation (get_symsymbi).
template <class Text>
void symsymbi_text(const Mat3<int>& rotation, const Vec3<float>& translation, std::size_t width, Text& result) {
  constexpr std::size_t component_width = 25;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) result += ',';
    const std::size_t start = result.size();
    for (int j = 0; j < 3; ++j) {
      const int m = rotation[i][j];
      if (m == 0) continue;
      if (m == 1) {
        result += '+';
      } else if (m == -1) {
        result += '-';
      } else {
        if (m > 0) result += '+';
        result += std::string_view(std::to_string(m));
      }
      result += coordinate_letters[j];
    }
    if (std::fabs(translation[i]) > 0.0002f) {
      std::string spare;
      result += fraction_2dig_text(translation[i], spare);
    }
    if (result.size() > start && result[start] == '+') result.erase(start, 1);
    if (result.size() - start > component_width) result.resize(start + component_width);
  }
  cut_in_place(result, width);
}

// The text of an operator or point with real coefficients (get_symsymbr).
template <class Text>
void symsymbr_text(const Mat3<float>& rotation, const Vec3<float>& translation, Text& result) {
  // The terms of unit coefficients, by far the most common, are written
  // without the fraction writer.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) result += ',';
    bool has_term = false;
    for (int j = 0; j < 3; ++j) {
      const float r = rotation[i][j];
      if (r == 0.0f) continue;
      if (std::fabs(std::fabs(r) - 1.0f) <= 0.0002f) {
        if (r < 0.0f || has_term) result += r > 0.0f ? '+' : '-';
        result += coordinate_letters[j];
      } else {
        append_coefficient_term(result, r, coordinate_letters[j], !has_term);
      }
      has_term = true;
    }
    const float t = translation[i];
    if (!(std::fabs(t) <= 0.0002f && has_term)) {
      const std::size_t start = result.size();
      std::string spare;
      result += fraction_2dig_text(t, spare);
      const float row_sum = std::fabs(rotation[i][0]) + std::fabs(rotation[i][1]) + std::fabs(rotation[i][2]);
      if (row_sum <= 0.0006f && result.size() > start && result[start] == '+') result.erase(start, 1);
    }
  }
}

// The terms of a row whose entries are 0, 1 or -1 ("x", "-x+y", "" for a
// row of zeros), as the writers leave them: the first term without its "+".
// Row (e1, e2, e3) is entry 9 (e1 + 1) + 3 (e2 + 1) + (e3 + 1).
struct Unit_Row_Text {
  std::array<char, 6> text{};
  std::size_t length = 0;
};
constexpr std::array<Unit_Row_Text, 27> unit_row_texts = [] {
  std::array<Unit_Row_Text, 27> texts{};
  for (int k = 0; k < 27; ++k) {
    const int entries[3] = {k / 9 - 1, (k / 3) % 3 - 1, k % 3 - 1};
    Unit_Row_Text& t = texts[static_cast<std::size_t>(k)];
    for (int j = 0; j < 3; ++j) {
      if (entries[j] == 0) continue;
      if (entries[j] < 0 || t.length > 0) t.text[t.length++] = entries[j] > 0 ? '+' : '-';
      t.text[t.length++] = coordinate_letters[j];
    }
  }
  return texts;
}();

// The entry of unit_row_texts of a row of entries 0, 1 or -1; nothing for
// any other row. A real entry counts as 1 or -1 within 0.0002, as the
// writer of real operators takes it.
std::optional<std::size_t> unit_row(const std::array<int, 3>& row) {
  std::size_t k = 0;
  for (int e : row) {
    if (e < -1 || e > 1) return std::nullopt;
    k = 3 * k + static_cast<std::size_t>(e + 1);
  }
  return k;
}
std::optional<std::size_t> unit_row(const std::array<float, 3>& row) {
  std::size_t k = 0;
  for (float e : row) {
    int unit = 0;
    if (e != 0.0f) {
      if (!(std::fabs(std::fabs(e) - 1.0f) <= 0.0002f)) return std::nullopt;
      unit = e > 0.0f ? 1 : -1;
    }
    k = 3 * k + static_cast<std::size_t>(unit + 1);
  }
  return k;
}

// The text of an operator whose rows all have entries 0, 1 or -1, written
// as symsymbi_text (integer) or symsymbr_text (real) writes it, from the
// texts of its rows and the fraction texts of its translations; false, with
// nothing written, for an operator with another row.
template <class Row, std::size_t Rows>
bool write_unit_operator(const std::array<Row, Rows>& rotation, const Vec3<float>& translation, bool integer,
                         std::size_t width, std::string& result) {
  std::array<std::size_t, 3> rows{};
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::size_t> k = unit_row(rotation[i]);
    if (!k) return false;
    rows[i] = *k;
  }
  constexpr std::size_t component_width = 25;
  std::array<char, 3 * 64> text;
  std::size_t n = 0;
  std::string spare;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) text[n++] = ',';
    const std::size_t start = n;
    const Unit_Row_Text& row = unit_row_texts[rows[i]];
    for (std::size_t c = 0; c < row.length; ++c) text[n++] = row.text[c];
    const float t = translation[i];
    // The integer writer adds a translation beyond 0.0002, the real one also
    // the translation of a row without terms; a "+" that would begin the
    // component is left out.
    if (integer ? std::fabs(t) > 0.0002f : !(std::fabs(t) <= 0.0002f && row.length > 0)) {
      const std::string_view f = fraction_2dig_text(t, spare);
      if (f.size() > 56) return false;
      const std::size_t from = row.length == 0 && !f.empty() && f[0] == '+' ? 1 : 0;
      for (std::size_t c = from; c < f.size(); ++c) text[n++] = f[c];
    }
    if (integer && n - start > component_width) n = start + component_width;
  }
  std::size_t length = std::min(n, width);
  while (length > 0 && text[length - 1] == ' ') --length;
  result.assign(text.data(), length);
  return true;
}

}  // namespace

void init_err_symm() { clear_error(symm_error, symm_error_text); }

void read_xsym(std::string_view text, int start_pos, Mat3<int>& rotation, Vec3<float>& translation,
               bool check_det) {
  init_err_symm();
  rotation = {};
  translation = {};
  const std::size_t end = text::trimmed_length(text);
  std::size_t p = start_pos >= 1 ? static_cast<std::size_t>(start_pos - 1) : 0;
  const std::string_view shown = text::stripped(text.substr(std::min(p, text.size()), end - std::min(p, end)));
  const Component_Reader reader{text, end, shown};
  for (int c = 0; c < 3; ++c) {
    if (p >= reader.end) {
      fail(" Blank operator field");
      return;
    }
    bool blank = true;
    if (!reader.read(p, rotation[c], translation[c], blank)) return;
    if (blank) {
      fail(" Blank operator field");
      return;
    }
  }
  // Three components and nothing after them: a fourth one (",x", "*1", or
  // a separator that ends the text) makes the text another operator's.
  if (p < reader.end || (p > 0 && p <= reader.end && (text[p - 1] == ',' || text[p - 1] == '*'))) {
    reader.refuse("has more than three components");
    return;
  }
  if (check_det && math_3d::determ_a_i(rotation) == 0) fail(" The above operator is wrong: " + std::string(text));
}

void read_xsym(std::string_view text, int start_pos, Mat3<int>& rotation, bool check_det) {
  Vec3<float> dropped{};
  read_xsym(text, start_pos, rotation, dropped, check_det);
}

void detail::write_symsymbi(const Mat3<int>& rotation, const Vec3<float>& translation, std::size_t width,
                            std::string& result) {
  if (write_unit_operator(rotation, translation, true, width, result)) return;
  Text_Buffer buffer;
  symsymbi_text(rotation, translation, width, buffer);
  if (!buffer.overflowed()) {
    result.assign(buffer.view());
    return;
  }
  result.clear();
  symsymbi_text(rotation, translation, width, result);
}

std::string get_symsymbi(const Mat3<int>& rotation, const Vec3<float>& translation, std::size_t width) {
  std::string result;
  detail::write_symsymbi(rotation, translation, width, result);
  return result;
}

void detail::write_symsymbr(const Mat3<float>& rotation, const Vec3<float>& translation, std::size_t width,
                            std::string& result) {
  if (write_unit_operator(rotation, translation, false, width, result)) return;
  Text_Buffer buffer;
  symsymbr_text(rotation, translation, buffer);
  if (!buffer.overflowed() && buffer.view().find(' ') == std::string_view::npos) {
    cut_in_place(buffer, width);
    result.assign(buffer.view());
    return;
  }
  result.clear();
  symsymbr_text(rotation, translation, result);
  // The terms hold no blanks; a text that did would lose them here.
  if (result.find(' ') != std::string::npos) result = detail::without_blanks(result);
  cut_in_place(result, width);
}

std::string get_symsymbr(const Mat3<float>& rotation, const Vec3<float>& translation, std::size_t width) {
  std::string result;
  detail::write_symsymbr(rotation, translation, width, result);
  return result;
}

void inverse_symm(const Mat3<int>& rotation, const Vec3<float>& translation, Mat3<int>& inverse_rotation,
                  Vec3<float>& inverse_translation) {
  init_err_symm();
  inverse_rotation = {};
  inverse_translation = {};
  Mat3<float> a{}, b{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = static_cast<float>(rotation[i][j]);
  int ifail = 0;
  math_3d::matrix_inverse(a, b, ifail);
  if (ifail != 0) {
    fail("Inversion Matrix Failed");
    return;
  }
  if (std::abs(math_3d::determ_a_i(rotation)) != 1) {
    fail(" The rotation of the operator has no integer inverse");
    return;
  }
  for (int i = 0; i < 3; ++i) {
    float t = 0.0f;
    for (int j = 0; j < 3; ++j) {
      inverse_rotation[i][j] = static_cast<int>(std::lround(b[i][j]));
      t += b[i][j] * translation[j];
    }
    inverse_translation[i] = -t;
  }
}

int axes_rotation(const Mat3<int>& rotation) {
  const int det = math_3d::determ_a_i(rotation);
  const int trace = rotation[0][0] + rotation[1][1] + rotation[2][2];
  if (det == 1) {
    switch (trace) {
      case 3: return 1;
      case 2: return 6;
      case 1: return 4;
      case 0: return 3;
      case -1: return 2;
      default: return 0;
    }
  }
  if (det == -1) {
    switch (trace) {
      case 1: return -2;
      case 0: return -3;
      case -1: return -4;
      case -2: return -6;
      case -3: return -1;
      default: return 0;
    }
  }
  return 0;
}

int detail::crystallographic_order(const Mat3<int>& rotation) {
  Mat3<int> power = rotation;
  for (int n = 1; n <= 6; ++n) {
    if (n != 5 && power == identity_rotation) return n;
    if (n < 6 && !checked_rotation_product(power, rotation, power)) return 0;
  }
  return 0;
}

void searchop(const Mat3<int>& rotation, int first, int last, int& index) {
  init_err_symm();
  if (last < first) {
    if (index != 0) return;
  } else {
    const int a = first < 1 ? 1 : first;
    const int b = last > 36 ? 36 : last;
    for (int k = a; k <= b; ++k)
      if (reference_rotations[zero_based(k)] == rotation) {
        index = k;
        return;
      }
    for (int k = a; k <= b; ++k) {
      Mat3<int> negative = reference_rotations[zero_based(k)];
      for (auto& row : negative)
        for (int& e : row) e = -e;
      if (negative == rotation) {
        index = -k;
        return;
      }
    }
  }
  index = 0;
  std::string message = " Try to re-write your S.O. using a rotational part";
  if (first == 1 && last == 24)
    message += " identical to a S.O. of the space group P m -3 m";
  else if (first == 25 && last == 36)
    message += " identical to a S.O. of the space group P 6/m m m";
  else
    message += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
  fail(message);
}

void get_crystal_system_r_op(std::span<const Mat3<int>> rotations, int& code, char& letter) {
  init_err_symm();
  int n2 = 0, n3 = 0, n4 = 0, n6 = 0;
  for (const Mat3<int>& r : rotations) {
    switch (std::abs(axes_rotation(r))) {
      case 0:
        if (axes_rotation(r) == 0) {
          fail(" Axes rotation wrong");
          return;
        }
        break;
      case 2: ++n2; break;
      case 3: ++n3; break;
      case 4: ++n4; break;
      case 6: ++n6; break;
      default: break;
    }
  }
  if (n3 == 8) {
    code = 7, letter = 'c';
  } else if (n6 == 2) {
    code = 6, letter = 'h';
  } else if (n3 == 2) {
    code = 5, letter = 'h';
  } else if (n4 == 2) {
    code = 4, letter = 't';
  } else if (n2 == 3) {
    code = 3, letter = 'o';
  } else if (n2 == 1) {
    code = 2, letter = 'm';
  } else {
    code = 1, letter = 'a';
  }
}

void get_crystal_system_r_st(std::span<const std::string> texts, int& code, char& letter) {
  std::vector<Mat3<int>> rotations(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    read_xsym(texts[k], 1, rotations[k]);
    if (symm_error) return;
  }
  get_crystal_system_r_op(rotations, code, letter);
}

}  // namespace tlvr::crystallographic_symmetry
