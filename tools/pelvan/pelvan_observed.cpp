// The observed PDF files of pelvan: the marker layout (an r range kept), the
// column layout (two or three columns) and tables of numbers with comment
// lines.
#include <algorithm>  // min, max
#include <cmath>      // sqrt, fabs
#include <limits>
#include <optional>
#include <tuple>
#include <string_view>
#include <vector>

#include "pelvan.h"
#include "pelvan_text.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace pelvan {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
using tlvr::at1;
using tlvr::text::trimmed;

namespace {

// Characters of a line the readers see.
constexpr std::size_t pattern_line_width = 132;
constexpr std::size_t table_line_width = 100;
constexpr int longest_table = 10000;
constexpr std::string_view marker = "##### start data";

// The file open for reading on a free unit; the run ends, with a message
// naming the file, when it cannot be opened.
class Input_File {
 public:
  explicit Input_File(const std::string& name) {
    su::get_logunit(unit_);
    if (unit_ < 1 || fio::open_unit(unit_, name, fio::Open_Mode::read, fio::File_Status::old) != 0) {
      fio::init_err_fortran_io();
      unit_ = 0;
      fatal_error("=> The file " + name + " cannot be opened");
    }
  }
  ~Input_File() {
    if (unit_ > 0) fio::close_unit(unit_);
  }
  Input_File(const Input_File&) = delete;
  Input_File& operator=(const Input_File&) = delete;

  // The next line cut to the width; the status of the read.
  int next(std::string& line, std::size_t width) {
    const int status = fio::read_record(unit_, line);
    if (line.size() > width) line.resize(width);
    return status;
  }
  void rewind() { fio::rewind_unit(unit_); }

 private:
  int unit_ = 0;
};

template <class... Values>
bool numbers_of(std::string_view line, Values&... values) {
  fio::Runtime_Error_Kept kept;
  return fio::read_list(line, values...) == 0;
}

// Smallest, largest and sum of the absolute values of the first n observed G.
void observed_statistics(PDF_Pattern_Type& p, int n) {
  p.ymin = p.ymax = n > 0 ? p.yobs[0] : 0.0f;
  p.ysum = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float g = p.yobs[static_cast<std::size_t>(k)];
    p.ymin = std::min(p.ymin, g);
    p.ymax = std::max(p.ymax, g);
    p.ysum += std::fabs(g);
  }
}

void framed(std::string_view text) {
  fio::write_record(console_unit, "");
  fio::write_record(console_unit, "  " + std::string(text));
  fio::write_record(console_unit, "");
}

bool is_comment_line(std::string_view line, std::string_view comment_characters) {
  return !line.empty() && comment_characters.find(line[0]) != std::string_view::npos;
}

// The points of a file a user names, read whole: each line of the data
// holds exactly the numbers of a point, and the points end only where
// nothing but blank lines and remarks follows; anything else refuses the
// file, the refusal saying which line and why. Without a refusal to fill,
// the readers stop at the first line that is no point, as their layouts
// have it.
class Strict_Points {
 public:
  explicit Strict_Points(std::string* refusal) : refusal_(refusal) {
    if (refusal_) refusal_->clear();
  }
  explicit operator bool() const { return refusal_ != nullptr; }
  void refuse(const std::string& why) const {
    if (refusal_) *refusal_ = why;
  }
  // The N numbers of a point on line `number`, or none with the refusal.
  template <std::size_t N>
  std::optional<std::array<float, N>> point(std::string_view line, int number, std::string_view layout) const {
    const su::Keyword_Numbers numbers = su::read_keyword_numbers(line, N, N);
    if (!numbers.read()) {
      refuse("line " + std::to_string(number) + " is no point (" + std::string(layout) + "): " + numbers.refusal +
             ": " + su::printable_excerpt(std::string(tlvr::text::stripped(line))));
      return std::nullopt;
    }
    std::array<float, N> values{};
    for (std::size_t k = 0; k < N; ++k) values[k] = static_cast<float>(numbers.values[k]);
    return values;
  }
  // Whether the line that is no point, and every line after it, is blank or
  // a remark ("!" or "#"): the points end there. Otherwise the refusal of
  // that line stands (or names the first line after it that holds more).
  bool rest_is_blank(Input_File& file, std::string line, int number, std::string_view layout) const {
    const auto blank = [](std::string_view l) {
      const std::string_view t = tlvr::text::stripped(l);
      return t.empty() || t[0] == '!' || t[0] == '#';
    };
    if (!blank(line)) return false;
    while (file.next(line, std::string::npos) == 0) {
      ++number;
      if (blank(line)) continue;
      refuse("line " + std::to_string(number) + " holds a point (" + std::string(layout) +
             ") after the blank line or remark that ended the points: " +
             su::printable_excerpt(std::string(tlvr::text::stripped(line))));
      return false;
    }
    if (refusal_) refusal_->clear();
    return true;
  }

 private:
  std::string* refusal_;
};

}  // namespace

void Read_Marked_Pdf_File(std::string_view file_name, float lower, float upper, bool& read, std::string* refusal) {
  read = false;
  const std::string name(trimmed(file_name));
  const Strict_Points strict(refusal);
  int n = 0;
  su::number_lines(name, n);
  Input_File file(name);
  std::string line;
  int k = 0;
  while (true) {
    if (file.next(line, pattern_line_width) != 0)
      return strict.refuse("it holds no line \"" + std::string(marker) + "\" before its points");
    ++k;
    if (line.substr(0, marker.size()) == marker) break;
  }
  // The points expected after the marker and its four lines; a file read
  // whole takes every point to its end.
  const int expected = strict ? std::numeric_limits<int>::max() : std::max(n - k - 4, 0);
  std::vector<float> r, g, sd;
  int first = 0, last = 0;
  int number = k;
  while (static_cast<int>(r.size()) < expected && file.next(line, pattern_line_width) == 0) {
    ++number;
    if (!line.empty() && line[0] == '#') continue;
    float x = 0.0f, y = 0.0f, discarded = 0.0f, s = 0.0f;
    if (strict) {
      const std::optional<std::array<float, 4>> point = strict.point<4>(line, number, "r, G, dr and sigma");
      if (!point) {
        if (!strict.rest_is_blank(file, line, number, "r, G, dr and sigma")) return;
        break;
      }
      std::tie(x, y, discarded, s) = std::tuple{(*point)[0], (*point)[1], (*point)[2], (*point)[3]};
    } else if (!numbers_of(line, x, y, discarded, s)) {
      break;
    }
    r.push_back(x);
    g.push_back(y);
    sd.push_back(s);
    const int p = static_cast<int>(r.size());
    if (x <= lower) first = p;
    if (last == 0 && x >= upper) last = p;
  }
  if (r.empty()) return strict.refuse("it holds no point after the line \"" + std::string(marker) + "\"");
  if (first == 0) first = 1;
  if (last == 0) last = static_cast<int>(r.size());
  const int count = last - first + 1;
  if (count < 1) return strict.refuse("it holds no point in the r range asked for");  // nothing is touched

  auto& p = PDF_Pattern;
  Allocate_Pdf_Pattern(p, count);
  for (int m = 0; m < count; ++m) {
    const auto from = static_cast<std::size_t>(first - 1 + m), to = static_cast<std::size_t>(m);
    p.x[to] = r[from];
    p.yobs[to] = g[from];
    p.sigma[to] = sd[from];
  }
  observed_statistics(p, count);
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  // A single point has no step.
  p.step = count > 1 ? (p.xmax - p.xmin) / static_cast<float>(count - 1) : 0.0f;
  read = true;
}

void Read_Column_Pdf_File(std::string_view file_name, bool& read, std::string* refusal) {
  read = false;
  const std::string name(trimmed(file_name));
  const Strict_Points strict(refusal);
  int n = 0;
  su::number_lines(name, n);
  auto& p = PDF_Pattern;
  Allocate_Pdf_Pattern(p, n);
  Input_File file(name);
  std::string line;
  int i = 0;
  while (true) {
    if (file.next(line, pattern_line_width) != 0) return strict.refuse("it holds no point, only remarks");
    ++i;
    if (line.empty() || (line[0] != '!' && line[0] != '#')) break;
  }
  float r = 0.0f, g = 0.0f, s = 0.0f;
  // The first point decides the layout: r and G, or r, G and sigma.
  bool three = numbers_of(line, r, g, s);
  if (strict) {
    const su::Keyword_Numbers first = su::read_keyword_numbers(line, 2, 3);
    if (!first.read())
      return strict.refuse("its first point, line " + std::to_string(i) + ", is no point (r, G and optionally sigma): " +
                           first.refusal + ": " + su::printable_excerpt(std::string(tlvr::text::stripped(line))));
    three = first.values.size() == 3;
  }
  if (n - i < 30)
    return strict.refuse("it holds " + std::to_string(n - i + 1) +
                         " lines from its first point on, fewer than the 31 of a file of points in columns");

  const std::size_t capacity = std::min({p.x.size(), p.yobs.size(), p.sigma.size()});
  const std::string_view layout = three ? "r, G and sigma" : "r and G";
  std::size_t count = 0;
  auto store = [&](float x, float y, float sd) {
    if (count >= capacity) return false;
    p.x[count] = x;
    p.yobs[count] = y;
    p.sigma[count] = sd;
    ++count;
    return true;
  };
  // The next point of the line, in the layout of the first.
  int number = i;
  auto take = [&](const std::string& text) {
    if (strict) {
      if (three) {
        const auto point = strict.point<3>(text, number, layout);
        return point && store((*point)[0], (*point)[1], (*point)[2]);
      }
      const auto point = strict.point<2>(text, number, layout);
      return point && store((*point)[0], (*point)[1], 0.0f);
    }
    return three ? numbers_of(text, r, g, s) && store(r, g, s) : numbers_of(text, r, g) && store(r, g, 0.0f);
  };
  bool more = take(line);
  while (more && file.next(line, pattern_line_width) == 0) {
    ++number;
    more = take(line);
    if (!more && strict && !strict.rest_is_blank(file, line, number, layout)) return;
  }
  // A file from which no point can be read is not read.
  if (count == 0) return strict.refuse("it holds no point");
  p.npts = static_cast<int>(count);
  observed_statistics(p, p.npts);
  if (!three)
    for (std::size_t k = 0; k < count; ++k)
      p.sigma[k] = std::sqrt(p.yobs[k] - p.ymin + 0.01f * (p.ymax - p.ymin));
  read = true;
}

void Read_Observed_Pdf(std::string_view file_name, Data_Table& table, std::array<float, 2>& shape,
                       std::optional<std::string_view> delimiter, std::optional<std::string_view> comment) {
  table.clear();
  const char separator = delimiter && !delimiter->empty() ? (*delimiter)[0] : ' ';
  std::string comment_characters = "_;!#";
  if (comment && !comment->empty()) comment_characters += (*comment)[0];
  const std::string name(trimmed(file_name));
  Input_File file(name);

  // Counting pass: lines, and the header of comment and empty lines.
  int lines = 0, empty = 0, comments = 0, header_empty = 0, later_empty = 0, header = 0;
  bool in_header = true;
  std::string line;
  while (true) {
    const int status = file.next(line, table_line_width);
    if (status < 0) break;
    if (status > 0) {
      framed("Warning: there is something wrong during reading of the file !!!");
      framed(fio::fmt("(A,I3)", "ios = ", status));
      framed("junk line: " + tlvr::text::pad_to(line, table_line_width));
    }
    ++lines;
    if (lines > longest_table)
      framed(fio::fmt("(A,I5,A)", "Warning: the file seems to have over ", longest_table, " lines !!!"));
    std::string packed = line;
    Remove_Blanks(packed);
    const bool is_empty = trimmed(packed).empty();
    const bool is_comment = !is_empty && is_comment_line(packed, comment_characters);
    in_header = in_header && (is_empty || is_comment);
    if (is_empty) {
      ++empty;
      ++(in_header ? header_empty : later_empty);
    }
    if (is_comment) ++comments;
    if (in_header) ++header;
  }
  if (header_empty + later_empty != empty) framed("Warning: mismatch with the number of lines !!!");
  const int rows = std::max(lines - comments - empty, 0);

  // The rows: after the header, every line that is neither a comment nor
  // empty, in order.
  auto next_row = [&](std::string& row) {
    while (file.next(row, table_line_width) == 0) {
      std::string packed = row;
      Remove_Blanks(packed);
      if (trimmed(packed).empty() || is_comment_line(packed, comment_characters)) continue;
      Compact_Blanks(row);
      row = std::string(trimmed(row));
      return true;
    }
    return false;
  };
  auto skip_header = [&] {
    file.rewind();
    std::string skipped;
    for (int k = 0; k < header; ++k) file.next(skipped, table_line_width);
  };
  // Position of the delimiter that ends a field, before the last character.
  auto field_end = [&](const std::string& text) {
    const std::size_t p = text.find(separator);
    return p != std::string::npos && p + 1 < text.size() ? p : std::string::npos;
  };

  skip_header();
  std::string row;
  int columns = 1;
  if (rows > 0 && next_row(row))
    for (std::string rest = row; field_end(rest) != std::string::npos; rest.erase(0, field_end(rest) + 1)) ++columns;
  shape = {static_cast<float>(rows), static_cast<float>(columns)};
  table.assign(static_cast<std::size_t>(rows), std::vector<float>(static_cast<std::size_t>(columns), 0.0f));

  skip_header();
  int read_rows = 0;
  for (auto& values : table) {
    if (!next_row(row)) break;
    ++read_rows;
    std::string rest = row;
    for (float& value : values) {
      float number = 0.0f;
      if (numbers_of(rest, number)) value = number;
      const std::size_t p = field_end(rest);
      if (p == std::string::npos) break;
      rest.erase(0, p + 1);
    }
  }
  if (read_rows > 0)
    fio::write_record(console_unit, "  => Finished reading the file '" + name + "'");
  else
    framed("Warning: didn''t read everytning!!!");
}

}  // namespace pelvan
