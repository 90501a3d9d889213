/*
 * Small text, number and timing helpers for the rest of the program: reading and editing lines,
 * decoding colours and values with their uncertainty, choosing a compact written form for a
 * number, checking plot ranges and waiting. Most work on their arguments alone; the readers and
 * checks further down also go through the shared vp state, where Lecture_ok carries the verdict of
 * a read and ier must be set before gestion_des_erreurs is called. Number writing is a chain:
 * determ_format finds the decimals, format_ecriture builds the descriptor and
 * transf_variable_text_formate applies it, with wide_value_text for magnitudes beyond 32-bit
 * integers.
 */
#include "small_routines.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "command_dispatcher.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;

// Returns 0 for a line and -1 at the end of the stream. The carriage return and the byte-order
// mark go before the cut to width, so they take none of the columns; a width of 0 means no cut.
int read_line(std::istream& in, std::string& line, std::size_t width) {
  // The position is asked only before a byte that may begin a byte-order
  // mark: reading stays one pass.
  const bool at_start = in.peek() == 0xEF && in.tellg() == std::streampos(0);
  // A last line without a line end still counts as read: getline fails only when it could extract
  // nothing.
  if (!std::getline(in, line)) {
    line.clear();
    return -1;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (at_start && line.starts_with(fio::utf8_byte_order_mark)) line.erase(0, fio::utf8_byte_order_mark.size());
  if (width > 0 && line.size() > width) line.resize(width);
  return 0;
}

void remove_character_left(char c, std::string& text) {
  while (!text.empty() && text.front() == c) {
    text.erase(0, 1);
    text = adjustl(text);
  }
}

// Each match loses only its first character and the search restarts from the beginning, so "--"
// thins a run of dashes down to one: "a---b" becomes "a--b", then "a-b".
void without_car(std::string& text, std::string_view what) {
  if (what.empty() || what.front() == ' ') return;  // would never end
  while (true) {
    const std::size_t i = text.find(what);
    if (i == std::string::npos) return;
    text.erase(i, 1);
    text = trimmed(text);
  }
}

// Searching again from the start after each removal also takes matches that a removal creates:
// "aabb" without "ab" becomes "ab", then empty. A blank or empty substring removes the blanks
// inside the text.
std::string remove_car(std::string_view text, std::string_view substring) {
  std::string r(trimmed(text));
  const std::string sub = trimmed(substring);
  // The key keeps the trailing blanks of the substring while n leaves them out: "ab " matches only
  // where a blank follows, and that blank stays in the text.
  const std::string key = sub.empty() ? std::string(" ") : std::string(substring);
  const std::size_t n = sub.empty() ? 1 : sub.size();
  while (true) {
    const std::size_t i = r.find(key);
    if (i == std::string::npos || i >= r.size()) return r;
    r.erase(i, n);
    r = trimmed(r);
  }
}

void replace_car(std::string& text, std::string_view old_text, std::string_view new_text) {
  // The occurrences before the trailing blanks, left to right; the text
  // put in is not searched again, so one pass over the line does it.
  const std::size_t cut = tlvr::text::trimmed_length(old_text);
  if (cut == 0) return;
  const std::size_t end = tlvr::text::trimmed_length(text);
  // Equal lengths allow replacement in place: no position shifts, so end stays valid, and starting
  // again at i + cut skips what was just put in.
  if (cut == new_text.size()) {
    for (std::size_t i = text.find(old_text); i != std::string::npos && i < end; i = text.find(old_text, i + cut))
      text.replace(i, cut, new_text);
    return;
  }
  // A longer replacement pushes the tail out instead of lengthening the line: "a,b" with ","
  // turned into "--" builds "a--b" and is cut back to "a--". A shorter one leaves the text
  // shorter.
  const std::size_t width = text.size();
  std::string out;
  out.reserve(width);
  std::size_t from = 0;
  for (std::size_t i = text.find(old_text); i != std::string::npos && i < end; i = text.find(old_text, from)) {
    out.append(text, from, i - from);
    out.append(new_text);
    from = i + cut;
  }
  out.append(text, from);
  if (out.size() > width) out.resize(width);  // the text keeps its length at most
  text = std::move(out);
}

// Tests the first character only, and only for unaccented Latin letters; an empty text gives
// false.
bool test_alpha_character(std::string_view text) {
  if (text.empty()) return false;
  const char c = text.front();
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void test_extension(std::string& name, std::string_view extension) {
  if (name.find('.') != std::string::npos) return;
  name = trimmed(name) + trimmed(extension);
}

// The directory keeps its final separator, so directory followed by name gives back the trimmed
// path. Without a separator the directory is empty.
void get_name_directory(std::string_view path, std::string& name, std::string& directory) {
  const std::string p = trimmed(path);
  const std::size_t k = p.rfind(separator);
  if (k == std::string::npos) {
    directory.clear();
    name = p;
    return;
  }
  directory = p.substr(0, k + 1);
  name = p.substr(k + 1);
}

namespace {

// One integer in free form from a part of a text; nullopt when it is empty or
// not an integer.
std::optional<int> read_integer(std::string_view part) {
  if (tlvr::text::stripped(part).empty()) return std::nullopt;
  fio::Runtime_Error_Kept kept;
  int v = 0;
  if (fio::read_list(part, v) != 0) return std::nullopt;
  return v;
}

// The part between two positions (exclusive), empty when of negative length.
std::string_view between(std::string_view s, std::size_t after, std::size_t before) {
  const std::size_t start = after == std::string_view::npos ? 0 : after + 1;
  const std::size_t stop = before == std::string_view::npos ? 0 : before;
  if (stop <= start) return {};
  return s.substr(start, stop - start);
}

}  // namespace

// Red is the lowest byte: "RGB(255,128,0)" gives 255 + 256 * 128 + 0 = 33023. The colour is
// written only once all three parts have passed, so a false return leaves it as it was. With a
// single comma c1 equals c2, the green part is empty and the text is refused.
bool decode_rgb_color(std::string_view text, int& colour) {
  const std::size_t p = text.find('(');
  const std::size_t c1 = text.find(',');
  const std::size_t c2 = text.rfind(',');
  const std::size_t q = text.find(')');
  if (c1 == std::string_view::npos || q == std::string_view::npos) return false;
  // Each part is a byte: a wider one would not make a colour (and its
  // product with 256 or 65536 could pass the integer's range).
  const auto byte = [](std::optional<int> v) { return v && *v >= 0 && *v <= 255; };
  const auto red = read_integer(between(text, p, c1));
  if (!byte(red)) return false;
  const auto green = read_integer(between(text, c1, c2));
  if (!byte(green)) return false;
  const auto blue = read_integer(between(text, c2, q));
  if (!byte(blue)) return false;
  colour = *red + 256 * *green + 65536 * *blue;
  return true;
}

// Undoes the packing of decode_rgb_color by taking off the highest byte first: 33023 gives blue 0,
// green 128 and red 255. Each part fills three columns, padded with blanks on the left.
std::string get_rgb_color(int colour) {
  const int b = colour / 65536;
  const int rest = colour - 65536 * b;
  const int g = rest / 256;
  const int r = rest - 256 * g;
  return fio::fmt("('RGB(',I3,',',I3,',',I3,')')", r, g, b);
}

// A Fortran field too narrow for its number is filled with asterisks; the value is then written at
// its full width after one blank, so 12345 under "(I3)" gives " 12345".
std::string fitted(std::string_view format, int value) {
  const std::string text = fio::fmt(format, value);
  return text.find('*') == std::string::npos ? text : " " + std::to_string(value);
}

std::string fitted(std::string_view format, float value) {
  const std::string text = fio::fmt(format, value);
  return text.find('*') == std::string::npos ? text : fio::fmt("(1X,ES14.7)", value);
}

char verif_logical_item(bool flag) { return flag ? 'T' : 'F'; }

// The digits in parentheses count in units of the last decimal of the value: "1.234(5)" has three
// decimals, so the esd is read from "5E-3" as 0.005, while "12(3)" gives 3. Without parentheses
// the esd is 0. The caller's text is left-adjusted on the way.
void get_value_esd(std::string& text, float& value, float& esd) {
  text = adjustl(text);
  fio::Runtime_Error_Kept kept;
  auto first_word = [](std::string_view part) {
    const std::string s = adjustl(part);
    const std::size_t e = s.find_first_of(" ,");
    return e == std::string::npos ? s : s.substr(0, e);
  };
  const std::size_t p = text.find('(');
  if (p == std::string::npos) {
    value = 0.0f;
    fio::read_list(first_word(text), value);
    esd = 0.0f;
    return;
  }
  std::size_t q = text.find(')');
  // An unclosed parenthesis takes the rest of the text as the esd.
  if (q == std::string::npos) q = text.size();
  const std::string value_word = first_word(std::string_view(text).substr(0, p));
  const std::string esd_word = q > p + 1 ? first_word(std::string_view(text).substr(p + 1, q - p - 1)) : "";
  value = 0.0f;
  fio::read_list(value_word, value);
  const std::size_t dot = value_word.find('.');
  const int d = dot == std::string::npos ? 0 : static_cast<int>(value_word.size() - dot - 1);
  esd = 0.0f;
  fio::read_list(esd_word + "E-" + std::to_string(d), esd);
}

// Finds how many decimals the value needs, up to max_decimals held within 1 to 8. The fraction is
// scaled to an integer and its trailing zeros are dropped: 2.5 at four decimals gives 5000, three
// zeros, hence 1. A fraction that rounds to 0 needs none.
int determ_format(float value, int max_decimals) {
  const int n = max_decimals < 1 ? 1 : (max_decimals > 8 ? 8 : max_decimals);
  const float a = std::fabs(value);
  if (!std::isfinite(a) || a >= 2147483648.0f) return 0;
  const float f = a - std::trunc(a);
  long power = 1;
  for (int k = 0; k < n; ++k) power *= 10;
  const float product = f * static_cast<float>(power);  // rounded to single precision
  const long m = std::lround(product);
  if (m == 0) return 0;
  const std::string field = std::to_string(m);
  // A fraction that rounds up to a whole unit, as 2.99999 at four decimals (10000, five digits),
  // keeps all n decimals. Returning 0 would select the integer form, which truncates to 2.
  if (static_cast<int>(field.size()) > n) return n;  // the field of asterisks
  int zeros = 0;
  for (auto it = field.rbegin(); it != field.rend() && *it == '0'; ++it) ++zeros;
  return n - zeros;
}

namespace {

// The value truncated toward zero, kept within 32-bit integers.
int truncated_integer(float value) {
  if (!std::isfinite(value)) return 0;
  const double t = std::trunc(static_cast<double>(value));
  if (t >= 2147483647.0) return std::numeric_limits<int>::max();
  if (t <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

}  // namespace

// The number is first written in 16 columns, then its length without the leading blanks becomes
// the field width, sign included: 12.5 with one decimal gives "(F4.1)", with none "(I2)".
std::string format_ecriture(float value, int decimals) {
  const int d = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
  if (d == 0) {
    const std::string t = adjustl(fio::fmt("(I16)", truncated_integer(value)));
    return "(I" + std::to_string(t.size()) + ")";
  }
  const std::string t = adjustl(fio::fmt("(F16." + std::to_string(d) + ")", value));
  return "(F" + std::to_string(t.size()) + "." + std::to_string(d) + ")";
}

std::string wide_value_text(float value) {
  if (!std::isfinite(value)) return adjustl(fio::list_record(value));
  const double v = value;
  // Below 1.0e15 the value fits a long long, so the conversion is exact for whole numbers.
  if (std::fabs(v) < 1.0e15 && v == std::trunc(v)) return std::to_string(static_cast<long long>(v));
  // The fewest digits of the exponent form that read back as the value.
  for (int digits = 1; digits <= 9; ++digits) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.*E", digits - 1, v);
    if (std::strtof(text.data(), nullptr) == value) return text.data();
  }
  return adjustl(fio::list_record(value));
}

// Unlike the float form, this one tolerates rounding noise: 2.9999999 lies within 1.0e-6 of a
// whole number and gives "3". Other values take the fewest digits, up to 15, that read back within
// a relative 1.0e-14, and failing that 17 digits.
std::string wide_value_text(double value) {
  if (!std::isfinite(value)) return adjustl(fio::list_record(value));
  if (std::fabs(value) < 1.0e15 && std::fabs(value - std::round(value)) <= 1.0e-6)
    return std::to_string(std::llround(value));
  for (int digits = 1; digits <= 15; ++digits) {
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%.*E", digits - 1, value);
    if (std::fabs(std::strtod(text.data(), nullptr) - value) <= 1.0e-14 * std::fabs(value)) return text.data();
  }
  std::array<char, 40> text{};
  std::snprintf(text.data(), text.size(), "%.16E", value);
  return text.data();
}

std::string transf_variable_text_formate(float value) {
  // Beyond 32-bit integers the integer form would hold the largest of them.
  if (std::fabs(value) >= 2147483648.0f) return wide_value_text(value);
  const int d = determ_format(value);
  const std::string descriptor = format_ecriture(value, d);
  if (descriptor[1] == 'I') return adjustl(fio::fmt(descriptor, truncated_integer(value)));
  return adjustl(fio::fmt(descriptor, value));
}

std::string chaine_caractere(float value) {
  std::string t = adjustl(fio::list_record(value));
  if (t.size() > 16) t.resize(16);
  return t;
}

int nombre_de_colonnes(std::string_view line) {
  int count = 1;
  const std::string a = adjustl(line);
  if (a.empty()) {
    vp.Lecture_ok = false;
    return count;
  }
  const std::size_t last_quote = a.rfind('"');
  const std::size_t s = last_quote == std::string::npos ? 0 : last_quote + 1;
  for (std::size_t i = s; i < a.size(); ++i)
    if (a[i] != ' ' && i != 0 && a[i - 1] == ' ') ++count;
  if (vp.file_type.UXD || vp.PAN_file.XRDML) {
    vp.Lecture_ok = true;
    return count;
  }
  std::string b(line);
  // In a list-directed read a comma would separate items and an apostrophe would open a quoted
  // string; both are replaced in the copy so that the items follow the blanks, as the count does.
  replace_car(b, ",", "_");
  replace_car(b, "'", " ");
  std::vector<std::string> items(static_cast<std::size_t>(count));
  {
    fio::Runtime_Error_Kept kept;
    fio::read_list(b, items);  // fewer items than counted: checked as far as read
  }
  for (int j = 1; j <= count; ++j) {
    if (trimmed(items[tlvr::zero_based(j)]) == "-NaN") {
      vp.info_text = " ==> Error reading: string " + fio::fmt("(I2)", j) + " is -NaN !!";
      vp.info_box = message_box(trimmed(vp.info_text), "Vantor WARNING:");
      vp.Lecture_ok = false;
      return count;
    }
  }
  vp.Lecture_ok = true;
  return count;
}

// Skips lines whose first non-blank character is "!". A blank line is returned with 0 like a line
// of text.
int get_texte(std::istream& in, std::string& line) {
  while (true) {
    if (read_line(in, line) != 0) {
      line.clear();
      return -1;
    }
    line = adjustl(line);
    if (line.empty() || line.front() != '!') return 0;
  }
}

// Compares in lower case, changing the caller's keyword as well. The first line holding the
// keyword ends the search, and found stays false if that line starts with ! or #. The stream is
// left just after it, so another call goes on from there; at the end of the stream the line is
// empty.
void recherche(std::istream& in, std::string& keyword, bool& found, std::string& line) {
  lower_case(keyword);
  found = false;
  const std::string key = trimmed(keyword);
  while (read_line(in, line) == 0) {
    line = adjustl(line);
    lower_case(line);
    if (line.find(key) == std::string::npos) continue;
    found = line.front() != '!' && line.front() != '#';
    return;
  }
  line.clear();
}

void gestion_des_erreurs(std::string_view file_name, std::optional<std::string_view> message) {
  if (vp.ier <= 0) {
    vp.Lecture_ok = true;
    return;
  }
  vp.Lecture_ok = false;
  const std::string name = trimmed(file_name);
  if (message) {
    vp.info_box = message_box(trimmed(*message), "Vantor message: ERROR in file " + name);
  } else {
    vp.info_box = message_box("! Problem !", "Vantor message:" + name);
  }
  if (vp.log_file) {
    vp.log_texte = message ? " => ERROR in file " + name + " : " + trimmed(*message) : " => ! Problem !";
    write_log_file(trimmed(vp.log_texte));
    // The emptied text is written too, which puts a blank entry after the error in the log.
    vp.log_texte.clear();
    write_log_file(vp.log_texte);
  }
}

namespace {

// A range wholly on one side of the limits is replaced by them; one that overlaps them is kept.
// The width test comes second so that it also opens limits that are themselves equal: (0, 0)
// becomes (-1, 1) and (10, 10) becomes (9.5, 10.5).
void bring_back(float& lo, float& hi, float lower, float upper) {
  if ((lo < lower && hi < lower) || (lo > upper && hi > upper)) {
    lo = lower;
    hi = upper;
  }
  if (std::fabs(hi - lo) < 1.0e-4f) {
    if (lo > -1.0e-4f && lo < 1.0e-4f && hi > -1.0e-4f && hi < 1.0e-4f) {
      lo -= 1.0f;
      hi += 1.0f;
    } else if (lo < 0.0f) {
      // A narrow range of negative ends is opened outwards, as a positive
      // one is: (-10, -10) becomes (-10.5, -9.5).
      lo *= 1.05f;
      hi *= 0.95f;
    } else {
      lo *= 0.95f;
      hi *= 1.05f;
    }
  }
}

}  // namespace

void test_min_max(float& xmin, float& xmax, float& ymin, float& ymax) {
  bring_back(xmin, xmax, vp.Xmini, vp.Xmaxi);
  bring_back(ymin, ymax, vp.Ymini, vp.Ymaxi);
}

// Gives the first point, counted from 1, whose abscissa exceeds x in the pattern on screen. If
// none does, or the pattern number is out of range, index keeps the caller's value.
void determine_indice(float x, int& index) {
  const int pat = vp.num_file_on_screen;
  if (pat < 1 || pat > vp.nombre_de_points.size()) return;
  const int n = std::min(vp.nombre_de_points(pat), vp.X.rows());
  for (int i = 1; i <= n; ++i)
    if (vp.X(i, pat) > x) {
      index = i;
      return;
    }
}

namespace {

double monotonic_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Wait_Sources {
  std::function<double()> clock;  // empty: the monotonic clock, with short sleeps
  std::function<void()> serve = [] { tlvr::realwin::serve_pending_messages(); };
};

Wait_Sources& wait_sources() {
  static Wait_Sources s;
  return s;
}

}  // namespace

// Messages are served at least once, even for a wait of 0. The wait ends when more than the given
// time has passed or the clock has gone backwards, so a clock set through set_wait_clock must move
// on between calls.
void wait(float seconds) {
  Wait_Sources& w = wait_sources();
  auto now = [&] { return w.clock ? w.clock() : monotonic_seconds(); };
  const double t0 = now();
  while (true) {
    if (w.serve) w.serve();
    const double e = now() - t0;
    if (e > seconds || e < 0.0) return;
    // On the real clock the pause leaves the processor to others between
    // two servings of the queue.
    if (!w.clock) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// An empty function brings back the monotonic clock and its short sleeps.
void set_wait_clock(std::function<double()> clock) { wait_sources().clock = std::move(clock); }
void set_wait_serving(std::function<void()> serve) {
  // An empty function restores the serving of the window's message queue rather than turning it
  // off.
  wait_sources().serve = serve ? std::move(serve) : [] { tlvr::realwin::serve_pending_messages(); };
}

}  // namespace vantor
