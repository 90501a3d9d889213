// The GSAS reader: the heading and the BANK line, the fixed-column records
// of STD, ESD and ALT banks, the free-format records of FXYE banks with the
// division by the bin widths, and the checks that make the points a pattern.
#include "tlvr_gsas_files.h"

#include <algorithm>  // min
#include <cctype>     // tolower
#include <cmath>      // isfinite, fabs
#include <cstddef>
#include <functional>  // function
#include <limits>
#include <string>
#include <string_view>
#include <utility>  // move
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"  // read_whole_fields
#include "tlvr_one_based.h"

namespace tlvr::gsas_files {

namespace fio = tlvr::fortran_io;

// Messages name the file and its path in full.
constexpr std::size_t message_width = 1024;

void Init_Err_Gsas() {
  clear_error(Err_Gsas, Err_Gsas_Message);
  Err_Gsas_Kind = Gsas_Failure::none;
}

namespace {

// The BANK line is read in its first 80 columns, its items from column 5;
// data records in their first 132.
constexpr std::size_t bank_line_width = 80;
constexpr std::size_t record_width = 132;
constexpr int max_bank_items = 38;
constexpr int heading_kept = 100;

// A read refused: the kind and the message, turned into the module's error
// state where the reading began.
struct Refusal {
  Gsas_Failure kind;
  std::string message;
};

[[noreturn]] void refuse(Gsas_Failure kind, std::string message) { throw Refusal{kind, std::move(message)}; }

// A value for a message, without the blanks of its field.
std::string number_text(float v) { return std::string(text::stripped(fio::fmt("(g14.6)", v))); }

bool is_bank_line(std::string_view line) { return line.starts_with("BANK"); }

// A record of blanks and tabs alone.
bool blank_record(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool says_times_bin_width(std::string_view line) {
  std::string lower(line);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find("multiplied by");
  return at != std::string::npos && lower.find("bin width", at) != std::string::npos;
}

// The records of the unit, counted in the file position, so that a message
// names the line of the file.
class Records {
 public:
  Records(int unit, File_Position& at, std::string file) : unit_(unit), at_(at), file_(std::move(file)) {}

  // The next record, whole; false at the end of the file. A record that
  // cannot be read is refused.
  bool next(std::string& line, std::string_view what) {
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      status = fio::read_record(unit_, line);
    }
    if (status < 0) return false;
    ++at_.line;
    if (status > 0) refuse(Gsas_Failure::data, location() + ", " + std::string(what) + ": the line cannot be read");
    return true;
  }
  // Steps back over the record read last, which the next read gives again.
  void step_back() {
    const fio::Runtime_Error_Kept kept;
    if (fio::backspace_unit(unit_) == 0 && at_.line > 0) --at_.line;
  }
  int line() const { return at_.line; }
  // "data file <name>, line <n>" of the record read last (of `line`).
  std::string location() const { return location(at_.line); }
  std::string location(int line) const { return file_part() + "line " + std::to_string(line); }
  // "data file <name>" or, for a unit without a name, "the GSAS file".
  std::string file_name_part() const { return file_.empty() ? "the GSAS file" : "data file " + file_; }
  // "the file ends after line <n>".
  std::string end_text() const {
    return "the file ends " + (at_.line == 0 ? std::string("before it") : "after line " + std::to_string(at_.line));
  }

 private:
  std::string file_part() const { return file_.empty() ? std::string() : "data file " + file_ + ", "; }
  int unit_;
  File_Position& at_;
  std::string file_;
};

// ------------------------------------------------------------ the BANK line

// The runs of non-blank characters in columns 5 .. 80 of the BANK line.
std::vector<std::string> bank_items(std::string_view line) {
  std::vector<std::string> items;
  const std::string_view columns = line.size() > 4 ? line.substr(4, bank_line_width - 4) : std::string_view{};
  std::size_t pos = 0;
  while (static_cast<int>(items.size()) < max_bank_items) {
    const std::size_t first = columns.find_first_not_of(' ', pos);
    if (first == std::string_view::npos) break;
    pos = std::min(columns.find(' ', first), columns.size());
    items.emplace_back(columns.substr(first, pos - first));
  }
  return items;
}

template <class T>
void read_item(const std::string& where, const std::string& item, int number, T& value) {
  const fio::Runtime_Error_Kept kept;
  if (fio::read_list(item, value) != 0)
    refuse(Gsas_Failure::bank_line,
           where + ": item " + std::to_string(number) + " \"" + item + "\" does not read");
}

// The items of the BANK line over those of the bank before (`where` names
// the line for a message).
Bank_Line read_bank_line(std::string_view line, const Bank_Line& before, const std::string& where) {
  const std::vector<std::string> items = bank_items(line);
  Bank_Line b = before;
  b.items = static_cast<int>(items.size());
  if (items.size() < 3)
    refuse(Gsas_Failure::bank_line, where + ": it gives " + std::to_string(items.size()) +
                                        " items, the bank number, the channels and the records are needed");
  read_item(where, items[0], 1, b.IBANK);
  read_item(where, items[1], 2, b.NCHAN);
  read_item(where, items[2], 3, b.NREC);
  if (items.size() >= 4) b.BINTYP = text::cut_to(items[3], 8);
  for (std::size_t k = 4; k < 8 && k < items.size(); ++k)
    read_item(where, items[k], static_cast<int>(k + 1), b.COEFFS[k - 4]);
  b.DATTYP = items.size() >= 9 ? text::cut_to(items[8], 8) : std::string("STD");
  return b;
}

// The bank number of a BANK line passed on the way to the requested bank.
int bank_number(std::string_view line, const std::string& where) {
  const std::vector<std::string> items = bank_items(line);
  if (items.empty()) refuse(Gsas_Failure::bank_line, where + ": it gives no bank number");
  int number = 0;
  read_item(where, items[0], 1, number);
  return number;
}

// Passes the lines that stand between banks: comment and blank lines, and
// records beyond the points the bank before declared (a last record written
// twice, one record more than the points), noting a comment that says the
// intensities are multiplied by the bin widths. Gives the next BANK line;
// false at the end of the file.
bool pass_to_bank_line(Records& in, File_Position& at, std::string& line) {
  for (;;) {
    if (!in.next(line, "the BANK line")) return false;
    if (is_bank_line(line)) return true;
    if (says_times_bin_width(line)) at.times_bin_width = true;
  }
}

// Finds the BANK line: after the heading at the start of the file, else
// after the comment and blank lines that follow the bank before. Gives the
// line; `bank` gets the title, the heading and the line's number.
std::string find_bank_line(Records& in, File_Position& at, Bank& bank) {
  std::string line;
  if (!at.past_heading) {
    // The first BANK line, after a heading of any length.
    at.times_bin_width = false;
    for (;;) {
      if (!in.next(line, "a heading line before the BANK line"))
        refuse(Gsas_Failure::no_bank_line, in.file_name_part() + ": no line of the file is a BANK line");
      if (in.line() == 1) bank.title = text::cut_to(line, bank_line_width);
      if (is_bank_line(line)) break;
      if (says_times_bin_width(line)) at.times_bin_width = true;
      if (bank.heading_lines < heading_kept) bank.heading.push_back(text::cut_to(line, bank_line_width));
      ++bank.heading_lines;
    }
  } else if (!pass_to_bank_line(in, at, line)) {
    refuse(Gsas_Failure::bank_line, in.file_name_part() + ", the BANK line: " + in.end_text());
  }
  bank.bank_line_number = in.line();
  bank.bank_line_text = text::cut_to(line, bank_line_width);
  return bank.bank_line_text;
}

// Passes the banks before the one requested: their BANK lines and records.
std::string find_requested_bank(Records& in, File_Position& at, int number, std::string line, Bank& bank) {
  while (bank_number(line, in.location() + ", the BANK line") != number) {
    do {
      if (!in.next(line, "a line before the BANK line of bank " + std::to_string(number)))
        refuse(Gsas_Failure::bank_not_found, in.file_name_part() + ": no BANK line of bank " +
                                                 std::to_string(number) + " (" + in.end_text() + ")");
      if (says_times_bin_width(line)) at.times_bin_width = true;
    } while (!is_bank_line(line));
    line = text::cut_to(line, bank_line_width);
    bank.bank_line_number = in.line();
    bank.bank_line_text = line;
  }
  return line;
}

// ------------------------------------------------- fixed-column records

// A point of the fixed-column records: the format of a whole record, the
// points a record holds, the values of a point and its columns.
struct Point_Layout {
  std::string_view format;
  int per_record;
  int fields;
  std::size_t width;
};

constexpr Point_Layout std_counters{"(10(i2,f6.0))", 10, 2, 8};
constexpr Point_Layout std_intensities{"(10f8.0)", 10, 1, 8};
constexpr Point_Layout esd_pairs{"(10f8.0)", 5, 2, 16};
constexpr Point_Layout alt_triplets{"(4(f8.0,f7.4,f5.2))", 4, 3, 20};

// The points a record holds: those whose fields it holds whole, up to the
// last column of the point (trailing blanks do not count; fields are
// written right-justified), so that a record cut short holds the points
// written whole in it, a record cut inside a field not the point of that
// field, and a blank line none.
int points_present(std::string_view record, const Point_Layout& layout) {
  const std::size_t columns = layout.width * static_cast<std::size_t>(layout.per_record);
  const std::size_t length = text::trimmed_length(record.substr(0, std::min(record.size(), columns)));
  int n = 0;
  while (n < layout.per_record && static_cast<std::size_t>(n + 1) * layout.width <= length) ++n;
  return n;
}

// The points of fixed-column records as read: the values of each point (the
// counter number first for STD counters), the line it stands on, and where
// the reading ended when it ended before the points wanted.
struct Fixed_Points {
  std::vector<std::array<float, 3>> values;
  std::vector<int> counters;
  std::vector<int> lines;
  std::string ended;
  int size() const { return static_cast<int>(values.size()); }
};

// "line <n> is the next BANK line", "... is a "#" line" or "... does not
// read as a data record": a record that ends the points of a bank early.
std::string ending_record(int number, std::string_view line) {
  const std::string at = "line " + std::to_string(number);
  if (is_bank_line(line)) return at + " is the next BANK line";
  if (line.starts_with('#')) return at + " is a \"#\" line";
  return at + " does not read as a data record";
}

// Whether the record read last is the last of its bank: only blank lines
// stand between it and the end of the file, the next BANK line or a "#"
// line (which is stepped back over, for the next reading).
bool last_record(Records& in) {
  std::string line;
  for (;;) {
    if (!in.next(line, "a line after the last record of the bank")) return true;
    if (blank_record(line)) continue;
    if (!is_bank_line(line) && !line.starts_with('#')) return false;
    in.step_back();
    return true;
  }
}

// Whether a record that does not read may be the last record of a bank cut
// short by the end of the file: its last word is the beginning of a number
// with a digit in it ("9.", "1.5E"; a sign alone is no number and a word
// none at all: those are refused at their line), and the record without it
// is what `reads_without` says.
bool cut_inside_a_number(std::string_view line, const std::function<bool(std::string_view)>& reads_without) {
  const std::string_view shown = line.substr(0, text::trimmed_length(line));
  const std::size_t blank = shown.find_last_of(" \t,");
  const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
  const std::string_view last = shown.substr(start);
  if (last.empty() || last.find_first_not_of("0123456789+-.eEdD") != std::string_view::npos ||
      last.find_first_of("0123456789") == std::string_view::npos)
    return false;
  return reads_without(shown.substr(0, start));
}

// Reads records until `nchan` points are read. The next BANK line of a
// short bank, or a "#" line, ends the bank and is stepped back over. A
// record that holds fewer points than it should (cut short, or blank) or
// that does not read ends the bank only as its last record, after which
// nothing but blank lines stands before the end of the file, the next BANK
// line or a "#" line; a record like that among the records is refused,
// naming its line, for the records after it would be dropped or shifted.
Fixed_Points read_fixed_records(Records& in, const Point_Layout& layout, int nchan) {
  Fixed_Points points;
  std::string line;
  const bool with_counters = &layout == &std_counters;
  const auto among_records = [&](int here, const std::string& what) {
    refuse(Gsas_Failure::data, in.location(here) + ", a data record: " + what +
                                   ", and data records follow it; only the last record of a bank may be short");
  };
  while (points.size() < nchan) {
    if (!in.next(line, "a data record")) {
      points.ended = in.end_text();
      break;
    }
    const int here = in.line();
    std::array<float, 12> v{};
    std::array<int, 10> c{};
    std::string detail;
    // Every number whole in its field: a word or a sign alone in place of a
    // value, the values after it moved over, reads as no number.
    const auto read_record = [&](std::string_view text) {
      const fio::Runtime_Error_Kept kept;
      int status = 0;
      if (with_counters) {
        status = fio::read_whole_fields(text, layout.format, c[0], v[0], c[1], v[1], c[2], v[2], c[3], v[3], c[4],
                                        v[4], c[5], v[5], c[6], v[6], c[7], v[7], c[8], v[8], c[9], v[9]);
      } else {
        std::vector<float> row(static_cast<std::size_t>(layout.per_record * layout.fields), 0.0f);
        status = fio::read_whole_fields(text, layout.format, row);
        std::copy(row.begin(), row.end(), v.begin());
      }
      if (status > 0) detail = fio::fortran_io_error_message;
      return status;
    };
    const int status = read_record(line);
    if (status > 0) {
      points.ended = ending_record(here, line);
      if (is_bank_line(line) || line.starts_with('#')) {
        in.step_back();
        break;
      }
      // A record of data is read whole or refused at its line; only the
      // last one of a bank, cut inside a number, ends it short.
      const std::string why = detail;
      if (!last_record(in)) among_records(here, "it does not read");
      // A record cut by the end of the file ends inside a point's columns.
      const bool ends_inside_a_point = text::trimmed_length(line) % layout.width != 0;
      if (!ends_inside_a_point || !cut_inside_a_number(line, [&](std::string_view t) { return read_record(t) == 0; }))
        refuse(Gsas_Failure::data, in.location(here) + ", a data record: a field holds no number (" + why + ")");
      break;
    }
    const int wanted = std::min(layout.per_record, nchan - points.size());
    const int present = std::min(points_present(line, layout), wanted);
    for (int k = 0; k < present; ++k) {
      const auto ku = static_cast<std::size_t>(k);
      std::array<float, 3> values{};
      if (with_counters) {
        values[0] = v[ku];
        points.counters.push_back(c[ku]);
      } else {
        for (int f = 0; f < layout.fields; ++f)
          values[static_cast<std::size_t>(f)] = v[ku * static_cast<std::size_t>(layout.fields) + static_cast<std::size_t>(f)];
      }
      points.values.push_back(values);
      points.lines.push_back(here);
    }
    if (present < wanted) {
      const bool blank = text::trimmed_length(line) == 0;
      if (!last_record(in))
        among_records(here, blank ? std::string("it is blank")
                                  : "it holds " + std::to_string(present) + " of its " + std::to_string(wanted) +
                                        " points whole");
      points.ended = "line " + std::to_string(here) + (blank ? " is blank" : " is cut short");
      break;
    }
  }
  return points;
}

// The lines of the points kept, for the checks that name them.
using Point_Lines = std::vector<int>;

// x, y and the variances of a constant grid of STD or ESD points.
void store_grid_points(const Bank_Request& request, const Fixed_Points& read, Bank& bank) {
  const bool std_data = bank.bank_line.DATTYP == "STD";
  for (int i = 1; i <= read.size(); ++i) {
    const std::array<float, 3>& v = at1(read.values, i);
    bank.x.push_back(bank.first + static_cast<float>(i - 1) * bank.step);
    bank.y.push_back(v[0]);
    if (std_data) {
      int counters = request.time_of_flight ? 1 : at1(read.counters, i);
      if (counters <= 0) counters = 1;
      bank.counters.push_back(counters);
      bank.variance.push_back(std::fabs(v[0]) / static_cast<float>(counters));
    } else {
      bank.variance.push_back(v[1] * v[1]);
    }
  }
}

// ALT triplets: x in 1/32 of a unit. RALF bins give 1000 times the counts
// over the width of each bin and lose their last point, which has no width.
void store_alt_points(Records& in, const Fixed_Points& read, Point_Lines& lines, Bank& bank) {
  const bool ralf = bank.bank_line.BINTYP == "RALF";
  const int n = read.size();
  if (ralf && n < 2)
    refuse(Gsas_Failure::data, in.location(bank.bank_line_number + 1) + ": a RALF bank needs two points at least");
  for (int i = 1; i <= n; ++i) {
    const std::array<float, 3>& v = at1(read.values, i);
    float x = v[0] / 32.0f, y = v[1], s = v[2];
    if (ralf && i == n) break;
    if (ralf) {
      const float next = at1(read.values, i + 1)[0] / 32.0f;
      const float delta = next - x;
      if (!(delta > 0.0f))
        refuse(Gsas_Failure::data, in.location(at1(read.lines, i + 1)) + ", point " + std::to_string(i + 1) +
                                       ": the time of flight " + number_text(next) +
                                       " does not follow that of the point before, " + number_text(x));
      y = 1000.0f * y / delta;
      s = 1000.0f * s / delta;
    }
    bank.x.push_back(x);
    bank.y.push_back(y);
    bank.variance.push_back(s * s);
    lines.push_back(at1(read.lines, i));
  }
  bank.last_without_width = ralf;
  bank.constant_step = !ralf;
  const std::array<float, 4>& c = bank.bank_line.COEFFS;
  bank.first = ralf ? c[0] / 32.0f : c[0];
  bank.step = ralf ? c[1] / 32.0f : c[1];
}

// ----------------------------------------------------------- FXYE records

// x, y and e (x and y for FXY) of a free-format record; the status of the
// read (< 0: too few values).
int read_free_record(std::string_view line, bool with_e, float& x, float& y, float& e) {
  return with_e ? fio::read_list(line, x, y, e) : fio::read_list(line, x, y);
}

// The values of a free-format record, as blanks, tabs and commas separate
// them.
int free_record_values(std::string_view line) {
  int count = 0;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t,", at)) != std::string_view::npos) {
    ++count;
    at = line.find_first_of(" \t,", at);
  }
  return count;
}

// Whether a free-format record that does not read whole may be a record cut
// short: it holds too few values, or its last word is the beginning of a
// number ("9.", "1.5E") after too few values.
bool cut_short(std::string_view line, int status, bool with_e) {
  if (status < 0) return true;
  return cut_inside_a_number(line, [with_e](std::string_view t) {
    float x = 0.0f, y = 0.0f, e = 0.0f;
    const fio::Runtime_Error_Kept kept;
    return read_free_record(t, with_e, x, y, e) < 0;
  });
}

// The points of an FXYE bank: a record of x, y and e in free format per
// point, up to NCHAN records; a BANK line or a "#" line ends the bank early
// and is stepped back over, and a last record cut short or blank ends it
// after the points before. A record blank or cut short with data records
// after it, or one of a value more than a point has, is refused at its line:
// the points after it, or a point of the record, would be lost. x is divided
// by the divisor
// of the coefficients. When the heading says so, y and e are divided by the
// width of their bin and x moves from the bin's start to its middle. A
// point of zero count and zero e (a detector that gave nothing) has no
// weight and is left out. An FXY bank (`with_e` false) has records of x and
// y, and e is the square root of |y|: its points of zero count stay.
void read_fxye_bank(Records& in, float divisor, bool per_bin, bool with_e, const std::string& where,
                    Point_Lines& lines, Bank& bank) {
  const Bank_Line& b = bank.bank_line;
  float width = 0.0f, ratio = 0.0f;
  if (b.BINTYP == "CONST" || b.BINTYP == "CONS") {
    bank.bin_widths = Bin_Widths::constant;
    width = b.COEFFS[1] / divisor;
  } else if (b.BINTYP == "SLOG") {
    bank.bin_widths = Bin_Widths::logarithmic;
    ratio = b.COEFFS[2];
  } else {
    bank.bin_widths = Bin_Widths::to_next_point;
  }
  if (per_bin && bank.bin_widths == Bin_Widths::constant && !(width > 0.0f && std::isfinite(width)))
    refuse(Gsas_Failure::bank_line, where + ": the bin width BCOEF2 " + number_text(b.COEFFS[1]) + " of " +
                                        b.BINTYP + " binning is not positive");
  if (per_bin && bank.bin_widths == Bin_Widths::logarithmic && !(ratio > 0.0f && std::isfinite(ratio)))
    refuse(Gsas_Failure::bank_line,
           where + ": the bin ratio BCOEF3 " + number_text(b.COEFFS[2]) + " of SLOG binning is not positive");

  const int first_record = bank.bank_line_number + 1;
  std::vector<float> x, y, e;
  std::vector<int> read_lines;
  std::string line;
  const std::string what = with_e ? "an x, y, e record of the FXYE bank" : "an x, y record of the FXY bank";
  while (static_cast<int>(x.size()) < b.NCHAN) {
    if (!in.next(line, what)) {
      bank.ended = in.end_text();
      break;
    }
    line = text::cut_to(line, record_width);
    if (is_bank_line(line) || line.starts_with('#')) {
      bank.ended = ending_record(in.line(), line);
      in.step_back();
      break;
    }
    const int here = in.line();
    const auto fail = [&](const std::string& why) {
      refuse(Gsas_Failure::data, in.location(here) + ", " + what + ": " + why);
    };
    const std::string among_records = ", and data records follow it; only the last record of a bank may be short";
    if (blank_record(line)) {
      if (!last_record(in)) fail("it is blank" + among_records);
      bank.ended = "line " + std::to_string(here) + " is blank";
      break;
    }
    // A null value (",,") or a "/" leaves its target as it is: not a number.
    constexpr float unread = std::numeric_limits<float>::quiet_NaN();
    float xv = unread, yv = unread, ev = unread;
    int status = 0;
    std::string detail;
    {
      const fio::Runtime_Error_Kept kept;
      status = read_free_record(line, with_e, xv, yv, ev);
      detail = fio::fortran_io_error_message;
    }
    if (status != 0) {
      // The last record of the bank cut short (inside a field too) ends the
      // bank after the points written whole, as in fixed-column banks; a
      // damaged record among the records is refused.
      if (cut_short(line, status, with_e) && last_record(in)) {
        bank.ended = "line " + std::to_string(here) + " is cut short";
        break;
      }
      fail(status > 0 ? detail : "the line holds too few values");
    }
    const int values = free_record_values(line), wanted = with_e ? 3 : 2;
    if (values > wanted)
      fail("it holds " + std::to_string(values) + " values, where a record holds the " + std::to_string(wanted) +
           (with_e ? " of a point (x, y and e)" : " of a point (x and y)"));
    if (!with_e) ev = std::sqrt(std::fabs(yv));
    if (!std::isfinite(xv) || !std::isfinite(yv) || !std::isfinite(ev))
      fail(with_e ? "x, y and e must be finite numbers" : "x and y must be finite numbers");
    if (ev < 0.0f) fail("the deviation e " + number_text(ev) + " is negative");
    xv /= divisor;
    if (per_bin && bank.bin_widths == Bin_Widths::logarithmic && !(xv > 0.0f))
      fail("x " + number_text(xv) + " is not positive, which SLOG bins need");
    if (!x.empty() && !(xv > x.back()))
      fail("x " + number_text(xv) + " does not follow the x before it, " + number_text(x.back()));
    x.push_back(xv), y.push_back(yv), e.push_back(ev);
    read_lines.push_back(here);
  }
  const int read = static_cast<int>(x.size());
  bank.read = read;
  if (read < 1) refuse(Gsas_Failure::data, in.location(first_record) + ": the bank holds no data record that reads");

  int usable = read;
  bank.divided_by_bin_width = per_bin;
  if (per_bin && bank.bin_widths == Bin_Widths::to_next_point) {
    usable = read - 1;
    bank.last_without_width = true;
    if (usable < 1)
      refuse(Gsas_Failure::data, in.location(first_record) + ": the " + b.BINTYP +
                                     " bank holds one point, a bin width needs the next one");
  }
  for (int i = 1; i <= usable; ++i) {
    float xi = at1(x, i), yi = at1(y, i), ei = at1(e, i);
    if (with_e && yi == 0.0f && ei == 0.0f) {
      ++bank.without_weight;
      continue;
    }
    if (per_bin) {
      const float w = bank.bin_widths == Bin_Widths::constant      ? width
                      : bank.bin_widths == Bin_Widths::logarithmic ? xi * ratio
                                                                   : at1(x, i + 1) - xi;
      yi /= w;
      ei /= w;
      xi += 0.5f * w;
      if (!std::isfinite(yi) || !std::isfinite(ei))
        refuse(Gsas_Failure::data, in.location(at1(read_lines, i)) + ": the bin at x " + number_text(at1(x, i)) +
                                       " is too narrow to divide its intensity by");
    }
    bank.x.push_back(xi);
    bank.y.push_back(yi);
    bank.variance.push_back(ei * ei);
    lines.push_back(at1(read_lines, i));
  }
  if (bank.y.empty())
    refuse(Gsas_Failure::data, in.location(first_record) + ": every point of the bank has zero count and zero e");
  const int kept = static_cast<int>(bank.y.size());
  if (bank.bin_widths == Bin_Widths::constant)
    bank.step = width;
  else if (kept > 1)
    bank.step = (bank.x.back() - bank.x.front()) / static_cast<float>(kept - 1);
  else
    bank.step = bank.bin_widths == Bin_Widths::logarithmic ? bank.x.front() * ratio : 0.0f;
  bank.first = bank.x.front();
  bank.constant_step = false;
}

// ------------------------------------------------------------- the bank

// A deviation below zero among the fixed-column points (field `field` of
// each point) is refused at its line: it is no deviation (one that is no
// number is refused with the other values of the point).
void check_deviations(const Records& in, const Fixed_Points& read, int field) {
  for (int i = 1; i <= read.size(); ++i) {
    const float e = at1(read.values, i)[static_cast<std::size_t>(field)];
    if (e < 0.0f && std::isfinite(e))
      refuse(Gsas_Failure::data, in.location(at1(read.lines, i)) + ", point " + std::to_string(i) +
                                     ": the deviation " + number_text(e) + " is negative");
  }
}

// Points that cannot make a pattern are refused, naming their line: x that
// is not a number or does not increase, y or a variance that is not a
// number.
void check_points(const Records& in, const Point_Lines& lines, const Bank& bank) {
  for (std::size_t i = 0; i < bank.y.size(); ++i) {
    const std::string at = in.location(lines[i]) + ", point " + std::to_string(i + 1) + ": ";
    if (!std::isfinite(bank.x[i])) refuse(Gsas_Failure::data, at + "the abscissa is not a number");
    if (!std::isfinite(bank.y[i])) refuse(Gsas_Failure::data, at + "the intensity is not a number");
    if (!std::isfinite(bank.variance[i])) refuse(Gsas_Failure::data, at + "the variance is not a number");
    if (i > 0 && !(bank.x[i] > bank.x[i - 1]))
      refuse(Gsas_Failure::data, at + "the abscissa " + number_text(bank.x[i]) + " does not follow the one before, " +
                                     number_text(bank.x[i - 1]));
  }
}

// The bank's records by its data type.
void read_bank_data(Records& in, const Bank_Request& request, const File_Position& at, const std::string& where,
                    Bank& bank) {
  const Bank_Line& b = bank.bank_line;
  const float divisor = request.time_of_flight ? 1.0f : 100.0f;
  const bool constant = b.BINTYP == "CONST" || b.BINTYP == "CONS";
  Point_Lines lines;
  if (b.DATTYP == "STD" || b.DATTYP == "ESD") {
    const bool std_data = b.DATTYP == "STD";
    if (!constant)
      refuse(Gsas_Failure::binning, where + ": " + b.DATTYP + " data need CONST binning, not " +
                                        (b.BINTYP.empty() ? std::string("none") : b.BINTYP));
    bank.first = b.COEFFS[0] / divisor;
    bank.step = b.COEFFS[1] / divisor;
    if (!std::isfinite(bank.first))
      refuse(Gsas_Failure::bank_line, where + ": the start BCOEF1 " + number_text(b.COEFFS[0]) + " is not a number");
    if (!(bank.step > 0.0f && std::isfinite(bank.step)))
      refuse(Gsas_Failure::bank_line,
             where + ": the step BCOEF2 " + number_text(b.COEFFS[1]) + " of CONST binning is not positive");
    const Point_Layout& layout = !std_data ? esd_pairs : request.time_of_flight ? std_intensities : std_counters;
    const Fixed_Points read = read_fixed_records(in, layout, b.NCHAN);
    bank.read = read.size();
    bank.ended = read.ended;
    if (bank.read < 1)
      refuse(Gsas_Failure::data, in.location(bank.bank_line_number + 1) + ": the bank holds no data record that reads");
    if (!std_data) check_deviations(in, read, 1);
    store_grid_points(request, read, bank);
    lines = read.lines;
    bank.constant_step = true;
  } else if (b.DATTYP == "ALT") {
    if (!constant && b.BINTYP != "RALF")
      refuse(Gsas_Failure::binning, where + ": ALT data need RALF or CONST binning, not " +
                                        (b.BINTYP.empty() ? std::string("none") : b.BINTYP));
    const Fixed_Points read = read_fixed_records(in, alt_triplets, b.NCHAN);
    bank.read = read.size();
    bank.ended = read.ended;
    if (bank.read < 1)
      refuse(Gsas_Failure::data, in.location(bank.bank_line_number + 1) + ": the bank holds no data record that reads");
    check_deviations(in, read, 2);
    store_alt_points(in, read, lines, bank);
  } else if (b.DATTYP == "FXYE" || b.DATTYP == "FXY") {
    read_fxye_bank(in, divisor, at.times_bin_width, b.DATTYP == "FXYE", where, lines, bank);
  } else {
    refuse(Gsas_Failure::data_type, where + ": the data type \"" + b.DATTYP + "\" is none of STD, ESD, ALT, FXY and FXYE");
  }
  check_points(in, lines, bank);
  bank.last = bank.x.back();
  if (bank.whole()) bank.ended.clear();
}

}  // namespace

std::string Short_Bank_Message(const Bank& bank) {
  if (bank.whole()) return {};
  const Bank_Line& b = bank.bank_line;
  std::string text = "GSAS bank " + std::to_string(b.IBANK) + ": the BANK line declares " + std::to_string(b.NCHAN) +
                     " points, only " + std::to_string(bank.read) + (bank.read == 1 ? " was read" : " were read");
  if (!bank.ended.empty()) text += " (" + bank.ended + ")";
  return text;
}

bool Another_Bank_Follows(int unit, File_Position& at) {
  if (!at.past_heading) return true;
  Records in(unit, at, fio::file_of_unit(unit));
  std::string line;
  try {
    if (!pass_to_bank_line(in, at, line)) return false;
  } catch (const Refusal&) {
    // A line that cannot be read: the next read of a bank refuses it.
  }
  in.step_back();
  return true;
}

bool Read_Gsas_Bank(int unit, const Bank_Request& request, File_Position& at, Bank& bank) {
  Init_Err_Gsas();
  bank = Bank{};
  bank.file = fio::file_of_unit(unit);
  Records in(unit, at, bank.file);
  try {
    std::string line = find_bank_line(in, at, bank);
    if (request.number > 0) line = find_requested_bank(in, at, request.number, std::move(line), bank);
    at.past_heading = true;
    const std::string where = in.location() + ", the BANK line";
    bank.bank_line = read_bank_line(line, at.bank_line, where);
    at.bank_line = bank.bank_line;
    if (bank.bank_line.NCHAN < 1)
      refuse(Gsas_Failure::no_channels,
             where + ": the number of channels " + std::to_string(bank.bank_line.NCHAN) + " is not positive");
    read_bank_data(in, request, at, where, bank);
  } catch (const Refusal& refusal) {
    raise_error(Err_Gsas, Err_Gsas_Message, refusal.message, message_width);
    Err_Gsas_Kind = refusal.kind;
    bank.x.clear(), bank.y.clear(), bank.variance.clear(), bank.counters.clear();
    return false;
  }
  return true;
}

}  // namespace tlvr::gsas_files
