// The library's Fortran-style text runtime: unit numbers connected to files,
// standard streams or in-memory text, records written by edit descriptors,
// and records read by edit descriptors or list-directed.
//
// Units
//   Units 5 and 6 are preconnected to standard input and standard output,
//   unit 0 to standard error. Other units are connected with open_unit and
//   released with close_unit (or when the program ends).
//       if (open_unit(10, "phase.pcr", Open_Mode::read, File_Status::old) != 0) { ... }
//       std::string line;
//       while (read_record(10, line) == 0) { ... }    // < 0: end of file
//       close_unit(10);
//   Inquiries: is_unit_open(u), unit_of_file(name), file_of_unit(u).
//
// Formatted output: the format is an ordinary string, built at run time if
// need be; outer parentheses are optional. Items are int, long long, float,
// double, bool, texts, and ranges (std::vector, std::array, C arrays) of these,
// taken element by element; a char is a text of one character.
//       fmt("(A,I3,F8.3)", "x=", 12, 2.5f)        -> "x= 12   2.500"
//       fmt("(3F6.2)", std::vector{1.,2.,3.,4.})  -> "  1.00  2.00  3.00\n  4.00"
//       write_formatted(6, "(' Cycle:',I4)", 3);  // one record " Cycle:   3" on unit 6
//   list_record / write_list give the list-directed form of the items.
//   Descriptors: A Aw Iw Iw.m Fw.d Ew.d Ew.dEe Dw.d ESw.d ESw.dEe Gw.d Gw.dEe
//   Lw nX Tn TLn TRn / : BN BZ SP SS S 'literal' "literal", repeat counts
//   (3F8.3, 2/) and groups (2(I3,1X)). Widths 0 (I0, F0.d) give the shortest
//   form. When items outlast the format a new record starts and the format
//   reverts to its last top-level group (or to its start when it has none);
//   that part must hold a data descriptor, else the format is in error.
//   A number too wide for its field is written as w asterisks; any width and
//   any number of digits is written in full. One call writes at most 2^26
//   characters, and a format whose groups repeat without end between two
//   items is refused. A float item
//   is rounded from its float value, a double from its double value, both
//   exactly (ties of the binary value to even). Gw.d picks its fixed or
//   exponent form, and its decimals, from that same rounding.
//
// Errors: a bad format, an item of the wrong type for its descriptor, a unit
// not connected or a failing file set the module's error state
// (fortran_io_error, fortran_io_error_message). Calls never clear it; the
// caller does with init_err_fortran_io(). Routines that transfer data also
// return an iostat: 0 success, > 0 error, < 0 end of file.
//
// The runtime keeps program-wide state (the unit table, a cache of compiled
// formats) and is meant for one thread.
//
// Testing: any unit, 5 and 6 included, can be connected to in-memory text
// for the life of a Unit_Redirect; the previous connection comes back when it
// goes out of scope.
//       {
//         Unit_Redirect out(6);                 // capture what goes to unit 6
//         Unit_Redirect in(5, "1 2 3\n");       // unit 5 reads this text
//         run_the_dialogue();
//         EXPECT_EQ(out.output(), " Cycle:   3\n");
//       }
//   connect_unit_to_string(u, text) does the same without restoring;
//   unit_output(u) gives what was written to an in-memory unit.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace tlvr::fortran_io {

// The most characters of a record that the runtime's formats describe: a
// width or repeat count beyond it is no record's.
inline constexpr int longest_record = 1000000;

// ---------------------------------------------------------------- error state
inline bool fortran_io_error = false;
inline std::string fortran_io_error_message;
void init_err_fortran_io();

// Gives the error state back as it was when the object was made: for readers
// that report a failed read of damaged input in their own words, or take a
// default, and leave the runtime's state to its other users.
//     { Runtime_Error_Kept kept; if (read_list(text, n) != 0) n = 1; }
class Runtime_Error_Kept {
 public:
  Runtime_Error_Kept() : flag_(fortran_io_error), message_(fortran_io_error_message) {}
  ~Runtime_Error_Kept() {
    fortran_io_error = flag_;
    fortran_io_error_message = message_;
  }
  Runtime_Error_Kept(const Runtime_Error_Kept&) = delete;
  Runtime_Error_Kept& operator=(const Runtime_Error_Kept&) = delete;

 private:
  bool flag_;
  std::string message_;
};

// ---------------------------------------------------------------------- units
inline constexpr int stderr_unit = 0;
inline constexpr int stdin_unit = 5;
inline constexpr int stdout_unit = 6;

// What a unit is opened for.
enum class Open_Mode {
  read,    // reading from the start of the file
  write,   // writing from the start of the file (old contents are lost)
  append   // writing after the existing contents
};

// What must hold of the file when it is opened.
enum class File_Status {
  old,      // must exist
  new_file, // must not exist
  replace,  // created, or emptied when it exists
  unknown   // read: must exist; write: created or emptied; append: created if missing
};

// Connects `unit` (0..999999) to a file. A unit already open is closed first.
// Returns 0, or > 0 with the error state set (file missing, already present
// for new_file, connected to another unit, kept from writing and opened for
// writing or appending, a device, pipe or other file that is not a regular
// one opened for reading, cannot be opened).
int open_unit(int unit, const std::string& file, Open_Mode mode = Open_Mode::read,
              File_Status status = File_Status::unknown);

// Releases a unit; closing a unit that is not open does nothing. With
// `delete_file` a file behind the unit is removed. Returns 0, or > 0 when the
// file cannot be removed or what was still buffered cannot be written.
int close_unit(int unit, bool delete_file = false);

// Inquiries.
bool is_unit_open(int unit);
// The unit connected to `file`, or -1 (names compared as given and as
// absolute paths).
int unit_of_file(std::string_view file);
// The file name a unit was opened with; empty for standard streams, in-memory
// units and units that are not open.
std::string file_of_unit(int unit);
// The number (from 1) of the record last read from a unit: 0 before the
// first read, after a rewind and for a unit that is not open; a backspace
// steps it back by one.
long long record_number(int unit);

// Reads the next record (line, without its '\n' or a trailing '\r'; the
// first record of a file without the UTF-8 byte-order mark that some
// editors put before it). Returns 0, < 0 at end of file (line emptied), > 0
// on error.
int read_record(int unit, std::string& line);
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
// Writes one record (a '\n' is added). Returns 0 or > 0.
int write_record(int unit, std::string_view line);
// Writes text without ending the record (a prompt before a read).
int write_text_no_advance(int unit, std::string_view text);
// Back to the first record of a unit opened for reading. Returns 0 or > 0.
int rewind_unit(int unit);
// Back to the start of the record last read (one record only). Returns 0 or > 0.
int backspace_unit(int unit);
// Flushes what was written to a unit.
void flush_unit(int unit);
// Files that no unit may open for writing or appending from now on (a
// program's input files, which an output of the same name would destroy),
// until allow_writing_all. A file is the same under any name that leads to
// it (a relative or absolute path, a link).
void keep_from_writing(const std::string& file);
void allow_writing_all();
bool is_kept_from_writing(std::string_view file);
// The files a write failed on (a full disk, an I/O error: a record that could
// not be written, what was buffered when the unit was flushed or closed), each
// once in the order met, since the program started or the previous call; the
// list is emptied. Only units connected to files are noted.
std::vector<std::string> take_failed_writes();
// The same files, the list left as it is (for a writer that must know whether
// an output was lost before it replaces a file of its own).
std::vector<std::string> failed_writes_so_far();
// Notes a file that a writer outside the units (a binary stream) could not
// write or close whole, for the same list.
void note_failed_write(const std::string& file);
// The line that says a file was not written whole: " => Error writing file: "
// + the name + " (the disk is full or cannot be written): the file is
// incomplete".
std::string failed_write_report(std::string_view file);
// The end of a program's writing: every file of take_failed_writes said on
// the unit (the console) by its failed_write_report, the list emptied. True
// when a file was not written whole, which no run may report as a success.
bool report_failed_writes(int unit);

// Connects `unit` to in-memory text: reads take the records of `input`,
// writes are collected and returned by unit_output. A previous connection of
// the unit is closed.
void connect_unit_to_string(int unit, std::string input = {});
// Everything written so far to an in-memory unit ("" for other units).
std::string unit_output(int unit);

struct Unit_Connection;  // a unit's stream and name, inside the runtime

// Connects a unit to in-memory text for its lifetime and then gives the unit
// back its previous connection (or leaves it closed if it had none).
class Unit_Redirect {
 public:
  explicit Unit_Redirect(int unit, std::string input = {});
  ~Unit_Redirect();
  Unit_Redirect(const Unit_Redirect&) = delete;
  Unit_Redirect& operator=(const Unit_Redirect&) = delete;
  // What was written to the unit while redirected, records ended by '\n'.
  std::string output() const;

 private:
  int unit_;
  std::unique_ptr<Unit_Connection> saved_;
};

// ---------------------------------------------------------- formatted output
namespace detail {

// Integers keep their kind: list-directed output gives a wider field to
// long long than to int.
using Out_Item = std::variant<long long, float, double, bool, std::string_view, int>;

template <class T>
concept text_like = std::is_convertible_v<const T&, std::string_view>;
template <class T>
concept integer_item = std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                       !std::is_same_v<T, char>;

inline void push_item(std::vector<Out_Item>& v, bool b) { v.emplace_back(b); }
inline void push_item(std::vector<Out_Item>& v, float x) { v.emplace_back(x); }
inline void push_item(std::vector<Out_Item>& v, double x) { v.emplace_back(x); }
template <integer_item T>
void push_item(std::vector<Out_Item>& v, T i) {
  if constexpr (sizeof(T) <= sizeof(int) && !std::is_same_v<T, unsigned>)
    v.emplace_back(static_cast<int>(i));
  else
    v.emplace_back(static_cast<long long>(i));
}
// A single character is a text of length 1 (it lives as long as the call).
inline void push_item(std::vector<Out_Item>& v, const char& c) { v.emplace_back(std::string_view(&c, 1)); }
template <text_like T>
void push_item(std::vector<Out_Item>& v, const T& s) {
  v.emplace_back(std::string_view(s));
}
template <std::ranges::input_range R>
  requires(!text_like<R>)
void push_item(std::vector<Out_Item>& v, const R& r) {
  for (const auto& x : r) push_item(v, x);
}

}  // namespace detail

// Where a formatted write put one of its items: the record (from 0), the
// first column of its field (from 0) and the field's width, and whether the
// item was a number (an integer or a real).
struct Item_Field {
  std::size_t record = 0;
  std::size_t column = 0;
  std::size_t width = 0;
  bool number = false;
};

namespace detail {

// Formats the items; records separated by '\n'. On error "" and the error
// state. With `fields`, it receives the field of each item in item order
// (nothing on error).
std::string format_items(std::string_view format, const std::vector<Out_Item>& items,
                         std::vector<Item_Field>* fields = nullptr);
// The list-directed record of the items.
std::string list_items(const std::vector<Out_Item>& items);

}  // namespace detail

// List-directed output: one record, a blank in front, each item after a
// blank separator (none between two adjacent texts). Field widths: int 11,
// long long 20; a logical is T or F; a float has 9 significant digits, in
// fixed form from 0.1 to 1e9 with 4 blanks after it, else d.ddddddddE+xx, in
// 16 columns; a double has 17 digits, 5 blanks and E+xxx, in 25 columns.
//       list_record("IER: ", 5)    -> " IER:            5"
//       list_record(1.0f, 1.0e-5f) -> "   1.00000000       9.99999975E-06"
//       list_record()              -> ""
template <class... Args>
std::string list_record(const Args&... items) {
  std::vector<detail::Out_Item> v;
  v.reserve(sizeof...(items));
  (detail::push_item(v, items), ...);
  return detail::list_items(v);
}

// Writes the list-directed record of the items to a unit. Returns 0 or > 0.
template <class... Args>
int write_list(int unit, const Args&... items) {
  return write_record(unit, list_record(items...));
}

// The records the format makes of the items, separated by '\n' (no final
// '\n'). A bad format or item: "" and the module's error state.
template <class... Args>
std::string fmt(std::string_view format, const Args&... items) {
  std::vector<detail::Out_Item> v;
  v.reserve(sizeof...(items));
  (detail::push_item(v, items), ...);
  return detail::format_items(format, v);
}

// fmt, and where each item landed: `fields` gets one Item_Field per item (a
// range counts as its elements), for a caller that checks what each field
// shows, e.g. that a number fitted its width.
//       std::vector<Item_Field> f;
//       fmt_fields("(I3,F6.2)", f, 1234, 2.5f)   -> "***  2.50"
//       // f: {0, 0, 3, true} and {0, 3, 6, true}
template <class... Args>
std::string fmt_fields(std::string_view format, std::vector<Item_Field>& fields, const Args&... items) {
  std::vector<detail::Out_Item> v;
  v.reserve(sizeof...(items));
  (detail::push_item(v, items), ...);
  return detail::format_items(format, v, &fields);
}

namespace detail {

// Puts a blank in front of each number field (in item order) that `joined`
// finds run into what stands before it on its record, moving that field and
// every later field of its record one column right; `fields` follows.
// `joined` gets the record as it stands and the field.
using Joined_Field_Test = std::function<bool(std::string_view record, const Item_Field& field)>;
std::string separate_joined_numbers(std::string records, std::vector<Item_Field>& fields,
                                    const Joined_Field_Test& joined);
// The test of fmt_apart: the field begins with a character that follows the
// last character of the number field before it on the record.
bool touches_previous_number(std::string_view record, const std::vector<Item_Field>& fields, std::size_t k);
// fmt_apart of items made at run time.
std::string format_items_apart(std::string_view format, const std::vector<Out_Item>& items);

}  // namespace detail

// fmt for a text people read and number by number: a number that fills its
// field and so runs into the number before it gets a blank in front, which
// widens its record by a column, and a number too wide for its field is
// written whole (the shortest text of its value, after a blank), never as
// asterisks. Numbers after texts keep their columns.
//       fmt("(2F8.3)", 2.0f, -123.4567f)         -> "   2.000-123.457"
//       fmt_apart("(2F8.3)", 2.0f, -123.4567f)   -> "   2.000 -123.457"
//       fmt_apart("(A,F6.2)", "B", 123456.5f)    -> "B 123456.5"
template <class... Args>
std::string fmt_apart(std::string_view format, const Args&... items) {
  std::vector<detail::Out_Item> v;
  v.reserve(sizeof...(items));
  (detail::push_item(v, items), ...);
  return detail::format_items_apart(format, v);
}

// Which number fields fmt_free_read keeps as fmt writes them: `readable`
// every field that reads back as a number, `exact` only a field that reads
// back as the item's own value.
enum class Free_Read_Numbers { readable, exact };

namespace detail {

std::string format_free_read(std::string_view format, const std::vector<Out_Item>& items,
                             Free_Read_Numbers numbers, int& unwritten);

// The pieces of a writer that rewrites the number fields its reader would
// not read back (format_free_read here, the control-file writer's exact
// form): the records of a formatted text and the text again; the items that
// are numbers of a record, record by record and within each from its right
// to its left, so that a field written wider leaves the columns of the
// fields still to do where they were; the shortest text that reads back as
// an item's value; and the text that takes a field's place, right-justified
// in it when it fits there after a blank (at the start of a record: when it
// fits), else whole with one blank before it, at the start of a record too.
std::vector<std::string> split_records(std::string_view records);
std::string join_records(const std::vector<std::string>& lines);
std::vector<std::size_t> number_fields_right_to_left(const std::vector<Item_Field>& fields, std::size_t items,
                                                     std::size_t records);
std::string shortest_text(const Out_Item& item);
std::string field_replacement(const Item_Field& f, const std::string& text);

}  // namespace detail

// fmt for a reader that takes numbers in free format (list-directed: values
// between blanks or commas). A number whose field would not read back -- the
// asterisks of a value too wide for its field, a field that runs into the
// text before or after it, and with `exact` a field that reads back as
// another value -- is written as the shortest text that reads back as the
// item's value: right-justified in its field when it fits there after a
// blank, else in the field's place with a blank before it, the rest of its
// record moving right. A number that is no finite value stays as fmt writes
// it, and `unwritten` gets the place of the first such item (from 0, a range
// counting as its elements); -1 when every number reads back.
//       int u = 0;
//       fmt_free_read("(A,2F6.3)", Free_Read_Numbers::readable, u, "COLOR", 0.31f, -1.0f)
//           -> "COLOR 0.310    -1"
//       fmt_free_read("(A,F6.3,A)", Free_Read_Numbers::readable, u, "RADIUS", 1.0e38f, " NODISPLAY")
//           -> "RADIUS 1e+38 NODISPLAY"
//       fmt_free_read("(F9.5)", Free_Read_Numbers::exact, u, 0.123456f)   -> " 0.123456"
template <class... Args>
std::string fmt_free_read(std::string_view format, Free_Read_Numbers numbers, int& unwritten, const Args&... items) {
  std::vector<detail::Out_Item> v;
  v.reserve(sizeof...(items));
  (detail::push_item(v, items), ...);
  return detail::format_free_read(format, v, numbers, unwritten);
}

// fmt_free_read keeping every number that reads back as fmt writes it: a
// text whose numbers people or a free-format reader take back, a value too
// wide for its field (or running into the field beside it) written whole
// after a blank, never as stars.
//       fmt_readable("(A,F6.3)", "B =", 123456.5f)   -> "B = 123456.5"
template <class... Args>
std::string fmt_readable(std::string_view format, const Args&... items) {
  int unwritten = -1;
  return fmt_free_read(format, Free_Read_Numbers::readable, unwritten, items...);
}

// fmt_free_read keeping a number as fmt writes it only when it reads back as
// the item's own value: a file whose reader must take back every value as
// it was (a value the field's decimals would round is written with the
// digits that give it back, after a blank).
//       fmt_exact("(F9.5)", 0.123456f)   -> " 0.123456"
template <class... Args>
std::string fmt_exact(std::string_view format, const Args&... items) {
  int unwritten = -1;
  return fmt_free_read(format, Free_Read_Numbers::exact, unwritten, items...);
}

// Whether the formatted writes to a unit keep its numbers apart, as
// fmt_apart does (a listing that people read): off for a unit when it is
// opened or connected, until set.
void keep_numbers_apart(int unit, bool apart);
bool numbers_kept_apart(int unit);

// Writes the records the format makes of the items to a unit (as fmt_apart
// makes them for a unit that keeps its numbers apart). Returns 0, or > 0
// (bad format or item, unit not open for writing) with the error state;
// nothing is written then.
template <class... Args>
int write_formatted(int unit, std::string_view format, const Args&... items) {
  const bool had_error = fortran_io_error;
  fortran_io_error = false;
  std::string text = numbers_kept_apart(unit) ? fmt_apart(format, items...) : fmt(format, items...);
  if (fortran_io_error) return 1;
  fortran_io_error = had_error;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const int st = write_record(unit, std::string_view(text).substr(
                                          start, nl == std::string::npos ? nl : nl - start));
    if (st != 0 || nl == std::string::npos) return st;
    start = nl + 1;
  }
}

// Writes the records fmt_readable makes of the items to a unit. Returns 0 or
// > 0, as write_record.
template <class... Args>
int write_readable(int unit, std::string_view format, const Args&... items) {
  return write_record(unit, fmt_readable(format, items...));
}

// ----------------------------------------------------------- formatted input
// Records are read with the same descriptors. Targets are int, long long,
// float, double, bool, std::string and ranges of these (a std::vector is
// filled over its current size). Numeric fields: blanks are ignored (BN, the
// default) or read as zeros after BZ; an all-blank field is 0; a decimal
// point in the field overrides d, otherwise its last d digits are decimals;
// exponents as E+03, D-2, or a signed number after the mantissa (1.0+3). Aw
// stores the w characters of the field; A without a width takes the rest of
// the record. A record shorter than the format is padded with blanks.
//       int n; float x; std::string name;
//       read_formatted("  12  3.50  Fe1", "(I4,F6.2,2X,A)", n, x, name);   // 0
//       read_formatted("12345", "(F5.2)", x);                             // x = 123.45
//   Returns 0; > 0 on an error (message names the item, the field and its
//   column; the targets read before it keep their new values); < 0 when the
//   records end ('/' or reversion beyond the last record).
//   The text form takes several records separated by '\n'.
//
// List-directed input: values separated by blanks or commas; two commas
// with only blanks between give a null value, which leaves its target
// unchanged; r*value repeats a value, r* gives r nulls; '/' ends the input
// (the remaining targets keep their values); texts may be quoted with ' or "
// (doubled quotes inside), an unquoted text ends at a blank, comma or '/';
// logicals are T, F, .TRUE., .false. (anything after the letter is ignored).
//       int n = 0; double a = 0; std::string s;
//       read_list("3, 2.5d0 'Fe 1'", n, a, s);   // 0
//   Returns 0, > 0 on a bad value (e.g. text for a number), < 0 when the text
//   ends before every target had its value or null. The unit form goes on
//   to further records while targets remain; the rest of the last record it
//   reads is skipped.

namespace detail {

using In_Target = std::variant<int*, long long*, float*, double*, bool*, std::string*>;

inline void push_target(std::vector<In_Target>& v, int& x) { v.emplace_back(&x); }
inline void push_target(std::vector<In_Target>& v, long long& x) { v.emplace_back(&x); }
inline void push_target(std::vector<In_Target>& v, float& x) { v.emplace_back(&x); }
inline void push_target(std::vector<In_Target>& v, double& x) { v.emplace_back(&x); }
inline void push_target(std::vector<In_Target>& v, bool& x) { v.emplace_back(&x); }
inline void push_target(std::vector<In_Target>& v, std::string& x) { v.emplace_back(&x); }
template <std::ranges::range R>
  requires(!std::is_same_v<R, std::string>)
void push_target(std::vector<In_Target>& v, R& r) {
  for (auto& x : r) push_target(v, x);
}

int read_items(std::string_view records, std::string_view format, const std::vector<In_Target>& t);
int read_items(int unit, std::string_view format, const std::vector<In_Target>& t);
int read_list_items(std::string_view text, const std::vector<In_Target>& t);
int read_list_items(int unit, const std::vector<In_Target>& t);

}  // namespace detail

// Reads records of text (separated by '\n') by a format into the targets.
template <class... Args>
int read_formatted(std::string_view records, std::string_view format, Args&&... outs) {
  std::vector<detail::In_Target> t;
  (detail::push_target(t, outs), ...);
  return detail::read_items(records, format, t);
}

// Reads the next record(s) of a unit by a format into the targets.
template <class... Args>
int read_formatted(int unit, std::string_view format, Args&&... outs) {
  std::vector<detail::In_Target> t;
  (detail::push_target(t, outs), ...);
  return detail::read_items(unit, format, t);
}

// Reads list-directed values from a text (one or more records).
template <class... Args>
int read_list(std::string_view text, Args&&... outs) {
  std::vector<detail::In_Target> t;
  (detail::push_target(t, outs), ...);
  return detail::read_list_items(text, t);
}

// Reads list-directed values from the next record(s) of a unit.
template <class... Args>
int read_list(int unit, Args&&... outs) {
  std::vector<detail::In_Target> t;
  (detail::push_target(t, outs), ...);
  return detail::read_list_items(unit, t);
}

}  // namespace tlvr::fortran_io
