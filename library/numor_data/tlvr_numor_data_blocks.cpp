// The numor block format: counting and locating the blocks of a numor held
// in memory, decoding one block at a time into the block work data, and the
// reading machinery every instrument reader shares.
#include <algorithm>  // max, min
#include <array>
#include <cmath>  // isfinite
#include <filesystem>
#include <string>
#include <type_traits>  // is_same_v

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // equal_vector_i
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::numor_data {

namespace fio = tlvr::fortran_io;

namespace {

// Marker letters in the order of the kind index.
constexpr std::string_view kind_letters = "RASFIJV";
constexpr int marker_width = 10;

char letter_of(Block_Kind kind) { return kind_letters[static_cast<std::size_t>(kind) - 1]; }

// Line number L (from 1) of the numor; lines outside the numor are blank:
// no reader ever reaches past its lines.
std::string_view line_at(std::span<const std::string> lines, long long L) {
  if (L < 1 || L > static_cast<long long>(lines.size())) return {};
  return lines[static_cast<std::size_t>(L - 1)];
}

bool is_marker_at(std::span<const std::string> lines, int start, Block_Kind kind) {
  return detail::marker_kind(line_at(lines, start)) == static_cast<int>(kind);
}

std::string block_name(Block_Kind kind) { return std::string("Block ") + letter_of(kind) + "-Type"; }

void bad_block(Block_Kind kind) { detail::block_failure(" A bad " + block_name(kind) + " has been found", false); }

// How a kind's values stand on a data line.
struct Value_Layout {
  int per_line;            // values of a full line
  const char* descriptor;  // edit descriptor of one field
  int width;               // columns of one field
};

constexpr Value_Layout header_layout{10, "I8", 8};

Value_Layout layout_of(Block_Kind kind) {
  switch (kind) {
    case Block_Kind::F: return {5, "F16.8", 16};
    case Block_Kind::J: return {8, "I10", 10};
    default: return {10, "I8", 8};
  }
}

// A real field that writes an exponent but no decimal point ('1e12') reads,
// by the rule of the field, as its digits scaled by 1e-8 (1e4): no value the
// numor means. Such a field is refused, naming the line and the field, and
// reads as 0.
void refuse_exponent_without_point(std::string_view line, const Value_Layout& layout, std::span<float> out,
                                   Block_Kind kind, long long line_number, bool& block_sound) {
  for (std::size_t f = 0; f < out.size(); ++f) {
    const std::string field(text::stripped(detail::columns(line, static_cast<int>(f) * layout.width + 1,
                                                           static_cast<int>(f + 1) * layout.width)));
    if (field.find('.') != std::string::npos || field.find_first_of("eEdDqQ") == std::string::npos) continue;
    out[f] = 0.0f;
    if (block_sound) {
      block_sound = false;
      detail::block_failure(" " + block_name(kind) + ", line " + std::to_string(line_number + detail::line_offset) +
                            ", field " + std::to_string(f + 1) + ": '" + field +
                            "' has an exponent but no decimal point: write '" +
                            field.substr(0, field.find_first_of("eEdDqQ")) + "." +
                            field.substr(field.find_first_of("eEdDqQ")) + "'");
    }
  }
}

// The block's failure at a field of a line, when it is the block's first.
void field_failure(Block_Kind kind, long long line_number, std::size_t field, std::string_view what,
                   bool& block_sound) {
  if (!block_sound) return;
  block_sound = false;
  detail::block_failure(" " + block_name(kind) + ", line " + std::to_string(line_number + detail::line_offset) +
                        ", field " + std::to_string(field + 1) + ": " + std::string(what));
}

// A field holds one number, right where its columns are: blanks between its
// characters are a value wider than its columns run into it, or values
// shifted out of their columns ('48     6' of '2147483648     602'), which
// the blank rule of the fields would read as one wrong number. A value the
// header declares (declared_values above 0) must stand in its field: a blank
// one is missing, not 0. Such a field is refused naming the line and the
// field, and reads as 0.
template <class T>
void refuse_misplaced_fields(std::string_view line, const Value_Layout& layout, std::span<T> out, Block_Kind kind,
                             long long line_number, long long declared_values, bool& block_sound) {
  for (std::size_t f = 0; f < out.size(); ++f) {
    const std::string field(text::stripped(detail::columns(line, static_cast<int>(f) * layout.width + 1,
                                                           static_cast<int>(f + 1) * layout.width)));
    if (field.empty() && declared_values > 0) {
      out[f] = T{};
      field_failure(kind, line_number, f,
                    "blank: a value of the " + std::to_string(declared_values) + " its header declares is missing",
                    block_sound);
    } else if (field.find(' ') != std::string::npos) {
      out[f] = T{};
      field_failure(kind, line_number, f,
                    "'" + field + "' is not one number in its " + std::to_string(layout.width) + " columns",
                    block_sound);
    }
  }
}

// Reads fields 1..out.size() of a line, each of the layout's width, by its
// edit descriptor. A field that does not read (not a number, or an integer
// beyond 32 bits) reads as 0 and, when it is the block's first, raises the
// block's failure naming the line and the field; the runtime's own error
// state is left as it was.
template <class T>
void read_fields_as_written(std::string_view line, const Value_Layout& layout, std::span<T> out, Block_Kind kind,
                            long long line_number, bool& block_sound) {
  std::fill(out.begin(), out.end(), T{});
  if (out.empty()) return;
  const bool io_error = fio::fortran_io_error;
  const std::string io_message = fio::fortran_io_error_message;
  const std::string format = "(" + std::to_string(out.size()) + layout.descriptor + ")";
  if (fio::read_formatted(line, format, out) == 0) {
    if constexpr (std::is_same_v<T, float>) refuse_exponent_without_point(line, layout, out, kind, line_number, block_sound);
    return;
  }
  // Find the field at fault, reading each field alone.
  const std::string one = std::string("(") + layout.descriptor + ")";
  for (std::size_t f = 0; f < out.size(); ++f) {
    const std::string field = detail::columns(line, static_cast<int>(f) * layout.width + 1,
                                              static_cast<int>(f + 1) * layout.width);
    T value{};
    if (fio::read_formatted(field, one, value) == 0) {
      out[f] = value;
      continue;
    }
    out[f] = T{};
    if (block_sound) {
      block_sound = false;
      const char* what = std::is_same_v<T, float> ? "not a number" : "not an integer of 32 bits";
      detail::block_failure(" " + block_name(kind) + ", line " + std::to_string(line_number + detail::line_offset) +
                            ", field " +
                            std::to_string(f + 1) + ": " + what + ": '" + std::string(text::stripped(field)) +
                            "'");
    }
  }
  if constexpr (std::is_same_v<T, float>) refuse_exponent_without_point(line, layout, out, kind, line_number, block_sound);
  fio::fortran_io_error = io_error;
  fio::fortran_io_error_message = io_message;
}

// The fields as written, each of which must hold one number in its columns
// (refuse_misplaced_fields; declared_values is the count of a value block's
// header, 0 for a header line).
template <class T>
void read_fields(std::string_view line, const Value_Layout& layout, std::span<T> out, Block_Kind kind,
                 long long line_number, bool& block_sound, long long declared_values = 0) {
  read_fields_as_written(line, layout, out, kind, line_number, block_sound);
  refuse_misplaced_fields(line, layout, out, kind, line_number, declared_values, block_sound);
}

// Whether line L holds nothing beyond column 80, where its fields end; a
// line that does (a number run past its field, a value too many) raises the
// block's failure naming the line and what stands there, and is not read.
bool line_is_whole(long long L, Block_Kind kind, bool& block_sound) {
  const auto beyond = detail::overlong_lines.find(L);
  if (beyond == detail::overlong_lines.end()) return true;
  if (block_sound) {
    block_sound = false;
    detail::block_failure(" " + block_name(kind) + ", line " + std::to_string(L + detail::line_offset) +
                          ": '" + beyond->second + "' stands beyond column 80, where the fields of the line end");
  }
  return false;
}

// The `count` header values of the block whose marker is line start. The
// header line holds exactly the values of its kind: a block without its
// header line, a value blank (a line cut short) or anything after the last
// value (a value too many) raises the block's failure naming the line, and
// the values read stand (0 where none is).
template <std::size_t count>
std::array<int, count> header_values(std::span<const std::string> lines, int start, int end, Block_Kind kind,
                                     bool& block_sound) {
  std::array<int, count> h{};
  const long long L = static_cast<long long>(start) + 1;
  if (L > end) {
    if (block_sound) {
      block_sound = false;
      detail::block_failure(" " + block_name(kind) + " at line " + std::to_string(start + detail::line_offset) +
                            " has no header line");
    }
    return h;
  }
  if (!line_is_whole(L, kind, block_sound)) return h;
  const std::string_view line = line_at(lines, L);
  read_fields(line, header_layout, std::span<int>(h), kind, L, block_sound);
  const int width = header_layout.width;
  for (std::size_t f = 0; f < count; ++f)
    if (text::stripped(detail::columns(line, static_cast<int>(f) * width + 1, static_cast<int>(f + 1) * width))
            .empty())
      field_failure(kind, L, f, "blank: the header line holds " + std::to_string(count) + " values", block_sound);
  const std::string after(text::stripped(
      detail::columns(line, static_cast<int>(count) * width + 1, static_cast<int>(detail::numor_line_width))));
  if (!after.empty() && block_sound) {
    block_sound = false;
    detail::block_failure(" " + block_name(kind) + ", line " + std::to_string(L + detail::line_offset) + ": '" +
                          std::string(text::stripped(text::cut_to(after, 16))) + "' stands after the " +
                          std::to_string(count) + " values of its header line");
  }
  return h;
}

// Whether the header line of every block of the located numor holds the
// values of its kind (header_values); the first that does not raises the
// block's failure. The blocks no reader takes a value from (the S block)
// are held to the rule as the others are: a damaged header is damage to
// the numor, whichever block it stands in.
bool header_lines_sound(std::span<const std::string> lines) {
  for (int k = 1; k < block_kinds; ++k) {  // every kind but V, which has no header line
    const auto kind = static_cast<Block_Kind>(k);
    for (int j = 1; j <= block_counts[static_cast<std::size_t>(k - 1)]; ++j) {
      const Block_Place p = block_place(kind, j);
      if (p.marker == 0) continue;
      bool sound = true;
      if (kind == Block_Kind::R)
        header_values<3>(lines, p.marker, p.last, kind, sound);
      else if (kind == Block_Kind::S)
        header_values<6>(lines, p.marker, p.last, kind, sound);
      else
        header_values<2>(lines, p.marker, p.last, kind, sound);
      if (!sound) return false;
    }
  }
  return true;
}

// A count of text lines or values that the numor's lines could never hold
// is a damaged header: the block is refused before anything is allocated.
bool count_fits(long long count, long long capacity, int start, Block_Kind kind, const char* what) {
  if (count <= capacity) return true;
  detail::block_failure(" " + block_name(kind) + " at line " + std::to_string(start + detail::line_offset) +
                        " announces " + std::to_string(count) + " " + what + ", more than the numor holds");
  return false;
}

// A value block must hold its header line, its M text lines and the data
// lines of its N values before its last line: a block cut short (a marker
// alone, a header declaring more than its lines hold) is refused, never
// read as fewer values or padded with zeros.
bool block_holds(long long start, long long end, long long m, long long n, int per_line, Block_Kind kind) {
  const long long at = start + detail::line_offset;
  if (end < start + 1) {
    detail::block_failure(" " + block_name(kind) + " at line " + std::to_string(at) + " has no header line");
    return false;
  }
  const long long data_lines = n > 0 ? (n + per_line - 1) / per_line : 0;
  const long long after_header = end - start - 1;
  if (after_header < m + data_lines) {
    detail::block_failure(" " + block_name(kind) + " at line " + std::to_string(at) + " is short: " +
                          std::to_string(n) + " values, " + std::to_string(m) + " text lines in " +
                          std::to_string(after_header) + " lines");
    return false;
  }
  return true;
}

long long numor_size(std::span<const std::string> lines) { return static_cast<long long>(lines.size()); }

// Text lines first..first+m-1 of the numor, trailing blanks removed, into
// block_text (1..m).
void store_text_lines(std::span<const std::string> lines, long long first, int m) {
  block_text.assign(static_cast<std::size_t>(m), std::string());
  for (int i = 0; i < m; ++i) block_text[static_cast<std::size_t>(i)] = text::cut_to(line_at(lines, first + i), detail::numor_line_width);
}

// Text lines 1..m of the block whose marker is line start, into block_text;
// they must lie within the block: the first line beyond its end raises the
// missing-line message (the lines before it stay).
void store_block_text(std::span<const std::string> lines, int start, int end, int m,
                      const char* missing_line_message) {
  block_text.assign(static_cast<std::size_t>(m), std::string());
  for (int i = 1; i <= m; ++i) {
    const long long L = static_cast<long long>(start) + 1 + i;
    if (L > end) {
      raise_error(err_numor, err_numor_message, missing_line_message);
      return;
    }
    block_text[static_cast<std::size_t>(i - 1)] = text::cut_to(line_at(lines, L), detail::numor_line_width);
  }
}

// The R and S readers: marker, header, and M text lines that must lie within
// the block.
template <std::size_t count>
void parse_text_block(std::span<const std::string> lines, int start, int end, Block_Kind kind, int m_field,
                      std::array<int, count>& h, const char* missing_line_message) {
  err_numor = false;
  n_block_text = 0;
  block_text.clear();
  h = {};
  if (!is_marker_at(lines, start, kind)) {
    bad_block(kind);
    return;
  }
  bool sound = true;
  h = header_values<count>(lines, start, end, kind, sound);
  const int m = h[static_cast<std::size_t>(m_field - 1)];
  if (!count_fits(m, numor_size(lines), start, kind, "text lines")) {
    h = {};
    return;
  }
  n_block_text = m;
  if (m > 0) store_block_text(lines, start, end, m, missing_line_message);
}

// The F, I and J readers into their value array.
template <class T>
void parse_value_block(std::span<const std::string> lines, int start, int end, Block_Kind kind,
                       std::vector<T>& values, int& n_values) {
  err_numor = false;
  n_values = 0;
  n_block_text = 0;
  block_text.clear();
  values.clear();
  if (!is_marker_at(lines, start, kind)) {
    bad_block(kind);
    return;
  }
  const Value_Layout layout = layout_of(kind);
  bool sound = true;
  const auto h = header_values<2>(lines, start, end, kind, sound);
  if (!sound) return;  // a header that does not read declares nothing
  const int n = h[0], m = h[1];
  const long long at = static_cast<long long>(start) + detail::line_offset;
  if (n < 0 || m < 0) {
    detail::block_failure(" " + block_name(kind) + " at line " + std::to_string(at) + " declares " +
                          (n < 0 ? std::to_string(n) + " values" : std::to_string(m) + " text lines") +
                          ", a count below 0");
    return;
  }
  if (!count_fits(m, numor_size(lines), start, kind, "text lines") ||
      !count_fits(n, numor_size(lines) * layout.per_line, start, kind, "values"))
    return;
  const long long last = std::min<long long>(end, numor_size(lines));
  if (!block_holds(start, last, m, n, layout.per_line, kind)) return;
  detail::Value_Block_Place& place = kind == Block_Kind::F ? detail::real_block_place : detail::int_block_place;
  const long long first_data = static_cast<long long>(start) + m + 2;
  place = {kind, start, first_data, layout.per_line, layout.width};
  n_values = n;
  n_block_text = m;
  if (m > 0) store_text_lines(lines, static_cast<long long>(start) + 2, m);
  const auto refused = [&](const std::string& message) {
    detail::block_failure(message);
    values.clear();
    n_values = 0;
  };
  values.assign(static_cast<std::size_t>(n), T{});
  // Every data line holds a full line of values but the last, which holds
  // the rest: the header's count must be what its lines hold, no less (a
  // value missing, blank, or run out of its columns) and no more (values
  // after the last one, lines after the last data line).
  const long long data_lines = (n + layout.per_line - 1) / layout.per_line;
  long long next = 0;  // next free position (from 0)
  for (long long L = first_data; L < first_data + data_lines; ++L) {
    const long long stored = std::min<long long>(layout.per_line, n - next);
    if (!line_is_whole(L, kind, sound)) {
      values.clear();
      n_values = 0;
      return;
    }
    const std::string_view line = line_at(lines, L);
    const std::span<T> read =
        std::span<T>(values).subspan(static_cast<std::size_t>(next), static_cast<std::size_t>(stored));
    read_fields(line, layout, read, kind, L, sound, n);
    // A real holds a finite number of single precision: 'nan', 'inf' and a
    // value beyond the largest single real (3.5e38) are none.
    if constexpr (std::is_same_v<T, float>)
      for (std::size_t f = 0; f < read.size(); ++f)
        if (!std::isfinite(read[f])) {
          const std::string field(text::stripped(detail::columns(line, static_cast<int>(f) * layout.width + 1,
                                                                 static_cast<int>(f + 1) * layout.width)));
          read[f] = T{};
          field_failure(kind, L, f, "'" + field + "' is not a finite number of single precision", sound);
        }
    next += stored;
    const std::string after(text::stripped(
        detail::columns(line, static_cast<int>(stored) * layout.width + 1, static_cast<int>(detail::numor_line_width))));
    if (!after.empty()) {
      if (!sound) return;  // the block's first failure stands
      refused(" " + block_name(kind) + ", line " + std::to_string(L + detail::line_offset) + ": '" +
              std::string(text::stripped(text::cut_to(after, 16))) + "' stands after the last of the " + std::to_string(n) +
              " values its header declares");
      return;
    }
  }
  for (long long L = first_data + data_lines; L <= last; ++L) {
    const std::string held(text::stripped(line_at(lines, L)));
    if (held.empty()) continue;
    if (!sound) return;
    refused(" " + block_name(kind) + " at line " + std::to_string(at) + " declares " + std::to_string(n) +
            " values, but line " + std::to_string(L + detail::line_offset) + " holds more: '" +
            std::string(text::stripped(text::cut_to(held, 16))) + "'");
    return;
  }
}

}  // namespace

// ---- Counting and locating ------------------------------------------------------

Block_Place block_place(Block_Kind kind, int occurrence) {
  if (!block_lines.allocated || occurrence < 1 || occurrence > block_lines.occurrences) return {};
  const auto& places = block_lines.places[static_cast<std::size_t>(kind) - 1];
  return occurrence <= static_cast<int>(places.size()) ? places[static_cast<std::size_t>(occurrence - 1)]
                                                       : Block_Place{};
}

void Count_Blocks(std::span<const std::string> lines, int n) {
  block_counts.fill(0);
  const long long last = std::min<long long>(n, numor_size(lines));
  for (long long L = 1; L <= last; ++L) {
    const int k = detail::marker_kind(line_at(lines, L));
    if (k > 0) ++block_counts[static_cast<std::size_t>(k - 1)];
  }
}

void Locate_Blocks(std::span<const std::string> lines, int n) {
  block_lines = Block_Table{};
  const int most = *std::max_element(block_counts.begin(), block_counts.end());
  if (most <= 0) return;
  block_lines.allocated = true;
  block_lines.occurrences = most;
  for (auto& places : block_lines.places) places.assign(static_cast<std::size_t>(most), Block_Place{});
  const int last = static_cast<int>(std::min<long long>(n, numor_size(lines)));
  for (int k = 1; k <= block_kinds; ++k) {
    const int count = block_counts[static_cast<std::size_t>(k - 1)];
    if (count <= 0 || last <= 0) continue;
    auto& places = block_lines.places[static_cast<std::size_t>(k - 1)];
    int j = 1;
    for (int L = 1; L <= last; ++L) {
      const int kind_here = detail::marker_kind(line_at(lines, L));
      Block_Place& p = places[static_cast<std::size_t>(j - 1)];
      if (p.marker == 0) {
        if (kind_here == k) p.marker = L;
      } else if (kind_here != 0) {
        p.last = L - 1;
        if (++j > count) break;
        if (kind_here == k) places[static_cast<std::size_t>(j - 1)].marker = L;
      }
    }
    // The block that ends the numor.
    for (Block_Place& p : places)
      if (p.marker != 0 && p.last == 0) {
        p.last = last;
        break;
      }
  }
}

// ---- Block readers ----------------------------------------------------------------

void Parse_Block_R(std::span<const std::string> lines, int start, int end, int& numor, int& value3) {
  std::array<int, 3> h{};
  parse_text_block(lines, start, end, Block_Kind::R, 2, h, "  Impossible to read a line for this block!");
  numor = h[0];
  value3 = h[2];
}

void Parse_Block_S(std::span<const std::string> lines, int start, int end, int& value1, int& value2,
                   int& value3, int& value4, int& value6) {
  std::array<int, 6> h{};
  parse_text_block(lines, start, end, Block_Kind::S, 5, h, " Impossible to read a line for this block!");
  value1 = h[0];
  value2 = h[1];
  value3 = h[2];
  value4 = h[3];
  value6 = h[5];
}

void Parse_Block_A(std::span<const std::string> lines, int start, int end, int& n_chars, std::string& text,
                   std::size_t capacity) {
  err_numor = false;
  n_chars = 0;
  text.clear();
  n_block_text = 0;
  block_text.clear();
  if (!is_marker_at(lines, start, Block_Kind::A)) {
    bad_block(Block_Kind::A);
    return;
  }
  bool sound = true;
  const auto h = header_values<2>(lines, start, end, Block_Kind::A, sound);
  const int n = h[0], m = h[1];
  if (!count_fits(m, numor_size(lines), start, Block_Kind::A, "text lines")) return;
  n_chars = n;
  n_block_text = m;
  if (m > 0) store_block_text(lines, start, end, m, " Impossible to read a line for this block!");
  if (n < 1) return;
  // Each data line joins the text so far, without its trailing blanks, as a
  // whole line of 80 characters and a line feed; the caller's capacity cuts.
  const long long data_lines = (static_cast<long long>(n) + 79) / 80;
  const long long first = static_cast<long long>(start) + std::max(m, 0) + 1;
  std::string joined;
  for (long long i = 1; i <= data_lines && first + i <= numor_size(lines); ++i) {
    joined.resize(text::trimmed_length(joined));
    joined += text::pad_to(line_at(lines, first + i), detail::numor_line_width);
    joined += '\n';
    if (joined.size() > capacity) joined.resize(capacity);
  }
  text = std::string(text::trimmed(joined));
}

void Parse_Block_F(std::span<const std::string> lines, int start, int end) {
  parse_value_block(lines, start, end, Block_Kind::F, block_reals, n_block_reals);
}

void Parse_Block_I(std::span<const std::string> lines, int start, int end) {
  parse_value_block(lines, start, end, Block_Kind::I, block_ints, n_block_ints);
}

void Parse_Block_J(std::span<const std::string> lines, int start, int end) {
  parse_value_block(lines, start, end, Block_Kind::J, block_ints, n_block_ints);
}

void Parse_Block_V(std::span<const std::string> lines, int start, int end) {
  err_numor = false;
  n_block_text = 0;
  block_text.clear();
  if (!is_marker_at(lines, start, Block_Kind::V)) {
    bad_block(Block_Kind::V);
    return;
  }
  const long long last = std::min<long long>(end, numor_size(lines));
  n_block_text = static_cast<int>(last - start);
  if (n_block_text <= 0) return;
  store_text_lines(lines, static_cast<long long>(start) + 1, n_block_text);
}

// ---- Shared reading machinery -------------------------------------------------------

namespace detail {

void block_failure(std::string_view message, bool placed) {
  raise_error(err_numor, err_numor_message, message);
  if (keeping_block_failures && !kept_block_failure) {
    kept_block_failure = std::string(message);
    kept_block_failure_placed = placed;
  }
}

Reader_Run::Reader_Run() : saved_keeping_(keeping_block_failures), saved_kept_(kept_block_failure) {
  saved_placed_ = kept_block_failure_placed;
  keeping_block_failures = true;
  kept_block_failure.reset();
  kept_block_failure_placed = false;
  line_offset = 0;
}

Reader_Run::~Reader_Run() {
  if (kept_block_failure && (!failed_ || kept_block_failure_placed))
    raise_error(err_numor, err_numor_message, *kept_block_failure);
  // A failure names the file it was found in: its path, or its name when the
  // path would not fit in the message.
  if (err_numor && !file_.empty() && err_numor_message.find(file_) == std::string::npos) {
    const std::string said(text::trimmed(err_numor_message));
    const std::string name = said.size() + file_.size() + 7 <= error_message_width
                                 ? file_
                                 : std::filesystem::path(file_).filename().string();
    raise_error(err_numor, err_numor_message, said + ", file " + name);
  }
  keeping_block_failures = saved_keeping_;
  kept_block_failure = saved_kept_;
  kept_block_failure_placed = saved_placed_;
  line_offset = 0;
  overlong_lines.clear();
}

void keep_numor_lines(std::vector<std::string>& lines, long long first) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (text::trimmed_length(line) > numor_line_width)
      overlong_lines[first + static_cast<long long>(i)] = std::string(text::stripped(line.substr(numor_line_width)));
    line = text::cut_to(line, numor_line_width);
  }
}

void Reader_Run::set_file(std::string_view file_name) { file_ = std::string(text::stripped(file_name)); }

void Reader_Run::fail(std::string_view message) {
  failed_ = true;
  raise_error(err_numor, err_numor_message, message);
}

int marker_kind(std::string_view line) {
  if (line.size() < marker_width) return 0;
  const std::size_t k = kind_letters.find(line[0]);
  if (k == std::string_view::npos) return 0;
  for (int i = 1; i < marker_width; ++i)
    if (line[static_cast<std::size_t>(i)] != line[0]) return 0;
  return static_cast<int>(k) + 1;
}

std::string unreadable_text(std::string_view code) {
  return " Problems trying to read the Numor for " + std::string(code) + " Instrument in file ";
}

void reset_for_reading(Powder_Scan_Type& scan) {
  Init_Powder_Scan(scan);
  err_numor = false;
}

void reset_for_reading(Crystal_Scan_Type& scan) {
  Init_Crystal_Scan(scan);
  Init_Err_Numor();
}

int Reader_Run::open(std::string_view file_name, std::span<const Layout> layouts, std::string_view unreadable,
                     std::string_view wrong_layout) {
  lines.clear();
  set_file(file_name);
  int n = 0;
  string_utilities::number_lines(file_name, n);
  if (n < 1) {
    fail(std::string(unreadable) + std::string(text::trimmed(file_name)));
    return 0;
  }
  lines.assign(static_cast<std::size_t>(n), std::string());
  string_utilities::reading_lines(file_name, n, lines, std::string::npos);
  keep_numor_lines(lines);
  Count_Blocks(lines, n);
  int layout = layouts.empty() ? 1 : 0;
  for (std::size_t i = 0; i < layouts.size() && layout == 0; ++i)
    if (math_general::equal_vector_i(block_counts, layouts[i], block_kinds)) layout = static_cast<int>(i) + 1;
  if (layout == 0) {
    fail(wrong_layout);
    return 0;
  }
  Locate_Blocks(lines, n);
  if (!header_lines_sound(lines)) {
    failed_ = true;  // the header's own message stands
    return 0;
  }
  return layout;
}

void locate_numor_blocks(std::span<const std::string> lines) {
  const int n = static_cast<int>(lines.size());
  Count_Blocks(lines, n);
  Locate_Blocks(lines, n);
}

std::string columns(std::string_view text, int first, int last) {
  std::string r;
  for (long long i = first; i <= last; ++i)
    r += i >= 1 && i <= static_cast<long long>(text.size()) ? text[static_cast<std::size_t>(i - 1)] : ' ';
  return r;
}

std::string header_of(std::string_view text) {
  return text::cut_to(columns(text, 5, 14) + "   " + columns(text, 15, 32), header_width);
}

bool instrument_named(Reader_Run& run, std::string_view instrument) {
  if (!text::stripped(instrument).empty()) return true;
  run.fail(" " + block_name(Block_Kind::A) + " at line " +
           std::to_string(block_place(Block_Kind::A, 1).marker + line_offset) +
           " names no instrument: characters 1 to 4 of its text are blank");
  return false;
}

std::string held_values_text(Block_Kind kind, int occurrence, long long held, long long expected) {
  const Block_Place p = block_place(kind, occurrence);
  if (p.marker == 0) return ": the numor has no " + block_name(kind) + " " + std::to_string(occurrence);
  return ": " + block_name(kind) + " at line " + std::to_string(p.marker + line_offset) + " holds " +
         std::to_string(held) + " values, not " + std::to_string(expected);
}

std::string frame_number_text(int frame) { return std::string(text::stripped(fio::fmt("(I5)", frame))); }

std::string six_digit_numor(int numor) { return fio::fmt("(I6.6)", numor); }

void read_R(std::span<const std::string> lines, int occurrence, int& numor) {
  const Block_Place p = block_place(Block_Kind::R, occurrence);
  int value3 = 0;
  Parse_Block_R(lines, p.marker, p.last, numor, value3);
}

void read_A(std::span<const std::string> lines, int occurrence, int& n_chars, std::string& text,
            std::size_t capacity) {
  const Block_Place p = block_place(Block_Kind::A, occurrence);
  Parse_Block_A(lines, p.marker, p.last, n_chars, text, capacity);
}

void read_F(std::span<const std::string> lines, int occurrence) {
  const Block_Place p = block_place(Block_Kind::F, occurrence);
  Parse_Block_F(lines, p.marker, p.last);
}

void read_I(std::span<const std::string> lines, int occurrence) {
  const Block_Place p = block_place(Block_Kind::I, occurrence);
  Parse_Block_I(lines, p.marker, p.last);
}

void read_J(std::span<const std::string> lines, int occurrence) {
  const Block_Place p = block_place(Block_Kind::J, occurrence);
  Parse_Block_J(lines, p.marker, p.last);
}

void take_real(int k, float& field) {
  if (k >= 1 && k <= n_block_reals && k <= static_cast<int>(block_reals.size()))
    field = block_reals[static_cast<std::size_t>(k - 1)];
}

void take_int(int k, int& field) {
  if (k >= 1 && k <= n_block_ints && k <= static_cast<int>(block_ints.size()))
    field = block_ints[static_cast<std::size_t>(k - 1)];
}

void take_reals(int first, std::span<float> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) take_real(first + static_cast<int>(i), fields[i]);
}

void take_ints(int first, std::span<int> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) take_int(first + static_cast<int>(i), fields[i]);
}

void store_frame_values(Frame_Array& frame_values, int column) {
  const int stored = std::min(n_block_reals, std::min(frame_values.rows, static_cast<int>(block_reals.size())));
  for (int k = 1; k <= stored; ++k) {
    const float v = block_reals[static_cast<std::size_t>(k - 1)];
    frame_values(k, column) = k == 2 || k == 3 ? v : thousandth * v;
  }
}

void store_counts(Frame_Array& counts, int column, int first) {
  const int available = std::min(n_block_ints, static_cast<int>(block_ints.size())) - (first - 1);
  const int stored = std::min(counts.rows, available);
  for (int k = 1; k <= stored; ++k)
    counts(k, column) = static_cast<float>(block_ints[static_cast<std::size_t>(first - 2 + k)]);
}

bool sizes_fit(long long rows, long long columns, long long file_values) {
  const long long r = std::max(rows, 0LL), c = std::max(columns, 0LL);
  return r == 0 || c == 0 || r <= file_values / c;
}

namespace {

// The field of value k of a block placed at `place`, as its line writes it.
std::string field_text(std::span<const std::string> lines, const Value_Block_Place& place, int k, long long& line,
                       int& field) {
  line = place.first_data_line + (k - 1) / place.per_line;
  field = (k - 1) % place.per_line + 1;
  return std::string(
      text::stripped(columns(line_at(lines, line), (field - 1) * place.width + 1, field * place.width)));
}

// Value k as its field writes it, in double: a real of single precision
// stands for every number within its rounding (2147483647.0 reads as 2^31).
double written_value(std::span<const std::string> lines, const Value_Block_Place& place, int k, double stored) {
  long long line = 0;
  int field = 0;
  const std::string text = field_text(lines, place, k, line, field);
  double v = stored;
  const bool io_error = fio::fortran_io_error;
  const std::string io_message = fio::fortran_io_error_message;
  if (fio::read_formatted(text, "(F" + std::to_string(place.width) + ".8)", v) != 0) v = stored;
  fio::fortran_io_error = io_error;
  fio::fortran_io_error_message = io_message;
  return v;
}

template <class T, class Sound>
bool values_sound(Reader_Run& run, std::span<const std::string> lines, const std::vector<T>& values, int n,
                  const Value_Block_Place& place, int first, int last, Sound sound, const char* what) {
  const int to = std::min({last, n, static_cast<int>(values.size())});
  for (int k = std::max(first, 1); k <= to; ++k) {
    const double stored = static_cast<double>(values[static_cast<std::size_t>(k - 1)]);
    if (sound(stored)) continue;
    // Judged by what the field writes when the single value rounded across
    // the limit.
    if constexpr (std::is_same_v<T, float>)
      if (std::isfinite(stored) && sound(written_value(lines, place, k, stored))) continue;
    long long line = 0;
    int field = 0;
    const std::string shown = field_text(lines, place, k, line, field);
    run.fail(" " + block_name(place.kind) + ", line " + std::to_string(line + line_offset) + ", field " +
             std::to_string(field) + ": '" + shown + "' is not " + what);
    return false;
  }
  return true;
}

bool is_count(double v) { return std::isfinite(v) && v >= 0.0 && v <= largest_count; }
bool is_finite(double v) { return std::isfinite(v); }
bool is_wavelength(double v) { return std::isfinite(v) && v > 0.0; }

constexpr const char* count_text = "a count (0 to 2147483647)";

}  // namespace

bool reals_are_counts(Reader_Run& run, std::span<const std::string> lines, int first, int last) {
  return values_sound(run, lines, block_reals, n_block_reals, real_block_place, first, last, is_count, count_text);
}

bool reals_are_finite(Reader_Run& run, std::span<const std::string> lines, int first, int last) {
  return values_sound(run, lines, block_reals, n_block_reals, real_block_place, first, last, is_finite,
                      "a finite number");
}

bool ints_are_counts(Reader_Run& run, std::span<const std::string> lines, int first, int last) {
  return values_sound(run, lines, block_ints, n_block_ints, int_block_place, first, last, is_count, count_text);
}

bool take_wavelength(Reader_Run& run, std::span<const std::string> lines, int k, float& wavelength) {
  if (k > std::min(n_block_reals, static_cast<int>(block_reals.size()))) {
    run.fail(" " + block_name(Block_Kind::F) + " at line " +
             std::to_string(real_block_place.marker_line + line_offset) + " holds " +
             std::to_string(std::max(n_block_reals, 0)) + " values: no wavelength (value " + std::to_string(k) + ")");
    return false;
  }
  if (!values_sound(run, lines, block_reals, n_block_reals, real_block_place, k, k, is_wavelength,
                    "a wavelength (a number above 0)"))
    return false;
  take_real(k, wavelength);
  return true;
}

bool take_conditions(Reader_Run& run, std::span<const std::string> lines, int first, std::span<float> fields) {
  if (!reals_are_finite(run, lines, first, first + static_cast<int>(fields.size()) - 1)) return false;
  take_reals(first, fields);
  return true;
}

std::string oversized_message(long long frames, long long pixels) {
  // The header's sizes stand in the last I block read: its line is where
  // the damage shows (a header count too large, or a file cut short). The
  // reader's run adds the file.
  if (int_block_place.kind == Block_Kind::I && int_block_place.first_data_line > 0)
    return " " + block_name(Block_Kind::I) + " at line " + std::to_string(int_block_place.marker_line + line_offset) +
           " declares " + std::to_string(frames) + " frames of " + std::to_string(pixels) +
           " pixels, more values than the numor holds";
  return " The sizes in the header of the numor exceed the values the numor holds";
}

bool frame_count_sound(Reader_Run& run, std::span<const std::string> lines, int k) {
  return values_sound(run, lines, block_ints, n_block_ints, int_block_place, k, k,
                      [](double v) { return v >= 0.0 && v <= largest_count; }, "a number of frames (0 or more)");
}

bool frames_declared_held(Reader_Run& run, std::span<const std::string> lines, const Value_Block_Place& header, int k,
                          int declared) {
  // After the header's own F and I blocks, one of each per frame.
  const int held = std::max(block_counts[static_cast<std::size_t>(Block_Kind::F) - 1],
                            block_counts[static_cast<std::size_t>(Block_Kind::I) - 1]) -
                   1;
  if (held <= declared) return true;
  long long line = 0;
  int field = 0;
  const std::string shown = field_text(lines, header, k, line, field);
  run.fail(" " + block_name(header.kind) + ", line " + std::to_string(line + line_offset) + ", field " +
           std::to_string(field) + ": '" + shown + "' frames declared, but the numor holds " + std::to_string(held) +
           ": the frames after frame " + std::to_string(declared) + " would be dropped");
  return false;
}

}  // namespace detail

}  // namespace tlvr::numor_data
