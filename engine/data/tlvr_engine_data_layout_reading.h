// Machinery the readers of the data layouts share: the records of the data
// file on unit 4 read and counted, fields read by a layout's formats and
// values read list-directed over as many records as they need, every failure
// the stop of a damaged file with the file, the line and what did not read;
// the listing and summary lines; the point count of a range; the sample
// temperature of a heading; and the storing of the points a reader gathered,
// so that a file that fails leaves the pattern as it was.
//
//     detail::Data_File_Lines in;                       // unit 4 as it stands
//     float thmin = 0, step = 0, thmax = 0;
//     in.read_values("the range line", thmin, step, thmax);
//     std::array<int, 10> counters{};
//     std::array<float, 10> y{};
//     const std::string line = in.next("a data line");
//     in.read_fields(line, "(10(i2,f6.0))", "a data line", counters[0], y[0], ...);
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"  // read_whole_fields

namespace tlvr::engine::detail {

inline constexpr int data_unit = 4;
inline constexpr int summary_unit = 8;
inline constexpr int listing_unit = 7;
// Data lines and heading texts are held to 132 characters.
inline constexpr std::size_t data_line_width = 132;

// Writes a record by the format to the listing (the summary) when it is open.
template <class... T>
void write_listing(std::string_view format, const T&... items) {
  if (fortran_io::is_unit_open(listing_unit)) fortran_io::write_formatted(listing_unit, format, items...);
}
template <class... T>
void write_summary(std::string_view format, const T&... items) {
  if (fortran_io::is_unit_open(summary_unit)) fortran_io::write_formatted(summary_unit, format, items...);
}

// Ends the program for a data file that cannot be used: the location (when
// given) as a screen line and a listing line, then the stop box with its text.
[[noreturn]] void Stop_On_Data_File(std::string_view box_text, std::string_view location);

// The records of the data file of the pattern being read, from where the
// previous reader left unit 4. Each record counts in the reader's line count
// (Data_Reader_State.Line_Count), so that a message names the line of the
// file; a failure is the error exit of a damaged data file.
class Data_File_Lines {
 public:
  Data_File_Lines();

  // The next record, cut to 132 characters; `what` names it for a message
  // ("the title line"). The end of the file or a read error stops.
  std::string next(std::string_view what);
  // The same, false at the end of the file. With `whole` the record is kept
  // at its full length (layouts whose lines may be long).
  bool next_or_end(std::string& line, std::string_view what, bool whole = false);
  // The next record of points, as next() reads it: a blank one (of blanks
  // and tabs), whose fixed fields would read as points of zero, stops at its
  // line.
  std::string next_points(std::string_view what);
  // Whether only blank records stand between here and the end of the file;
  // the unit stays where it stood.
  bool only_blank_records_follow();
  // Steps back over the record read last, which the next read gives again.
  void step_back();

  // Reads the fields of a record by a fixed-column format into the targets,
  // each number whole in its field (read_whole_fields: a word or a sign
  // alone that moved the values after it is no number); a field that does
  // not read stops, naming the field.
  template <class... T>
  void read_fields(std::string_view line, std::string_view format, std::string_view what, T&&... targets) {
    int status = 0;
    {
      const fortran_io::Runtime_Error_Kept kept;
      status = fortran_io::read_whole_fields(line, format, targets...);
      if (status != 0) fail(what, fortran_io::fortran_io_error_message);
    }
  }

  // read_fields for a record of points: it holds values in the fields of its
  // first `items` items (those of the points it must hold), blank fields
  // after them only; a record that ends before (a point left out) stops,
  // naming the line. The items it holds values in.
  template <class... T>
  int read_point_fields(std::string_view line, std::string_view format, std::string_view what, int items,
                        T&&... targets) {
    int held = 0;
    {
      const fortran_io::Runtime_Error_Kept kept;
      const int status = fortran_io::read_whole_fields_held(line, format, held, targets...);
      if (status != 0) fail(what, fortran_io::fortran_io_error_message);
    }
    require_items(what, held, items);
    return held;
  }
  // Stops for `what` when a record of points holds values in fewer than
  // `items` of its fields (`held`).
  void require_items(std::string_view what, int held, int items) const;

  // Values in free format from the text of one record; too few values, or
  // one that does not read, stops.
  template <class... T>
  void read_line_values(std::string_view line, std::string_view what, T&&... targets) {
    const fortran_io::Runtime_Error_Kept kept;
    const int status = fortran_io::read_list(line, targets...);
    if (status > 0) fail(what, fortran_io::fortran_io_error_message);
    if (status < 0) fail(what, "the line holds too few values");
  }

  // A few values in free format over as many records as they take (blank
  // records pass); the rest of the last record is not read. A value that
  // does not read, or the end of the file before the last value, stops.
  template <class... T>
  void read_values(std::string_view what, T&&... targets) {
    std::string text;
    for (;;) {
      const std::string line = next(what);
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      text += line;
      text += '\n';
      const fortran_io::Runtime_Error_Kept kept;
      const int status = fortran_io::read_list(text, targets...);
      if (status == 0) return;
      if (status > 0) fail(what, fortran_io::fortran_io_error_message);
    }
  }

  // Many values in free format (the intensities of a pattern) over as many
  // records as they take, blank records passed; the values after the last
  // one on its record are not read. A record of a value too many before the
  // record of the last value (one that holds more values than the other
  // records do), an empty value between two commas or a slash, any of which
  // would lose a value, stops at its line, as does a value that does not
  // read or the end of the file before the last value; so does a value
  // below zero of `deviations` (standard deviations).
  void read_many_values(std::string_view what, std::span<float> values, bool deviations = false);

  // Stops for `what` at the line read last, with the detail of the fault.
  [[noreturn]] void fail(std::string_view what, std::string_view detail = {}) const;
  // The location "data file <name>, line <n>" of the line read last.
  std::string location() const;
  // The name of the data file.
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// Ends the program for a data file of the layouts read field by field: the
// screen gets " Error reading a profile DATA file:", the stored lines of the
// field check (when a check failed) and the location, then the stop box
// " Program interrupted".
[[noreturn]] void Stop_On_Profile_Data(std::string_view location);
// The same with the reader's own first screen line in place of the first one.
[[noreturn]] void Stop_On_Profile_Data(std::string_view first_line, std::string_view location);

// A line of a column file read by the layout of the file's (or bank's)
// lines, `values` holding a value for each column (the library's rule of
// column files): a line cut short, or holding a value more, stops the run
// at `location` saying it does not hold the values of `others` ("the
// file's other lines").
void Read_Layout_Line_Or_Stop(std::string_view location, std::string_view others, const std::string& line,
                              std::vector<float>& values);

// The words of a text as blanks separate them.
std::vector<std::string_view> Blank_Separated_Words(std::string_view text);

// A data line of an X, Y, sigma file written plainly: numbers of at most 18
// digits, each a sign, digits and a point at most (no exponent), separated
// by blanks alone, with nothing else on the line. Such a line is what the
// reader's general routines make of it, from one scan: a line of zeros (no
// point, no say in the layout) when no digit is other than 0; otherwise
// `values` numbers that all read as finite ones, the first of them (at most
// three, the x, intensity and deviation the fields read) read by the
// library's number rule. Any other line gives nothing, and the reader takes
// it by its general routines.
struct Plain_Data_Line {
  bool zero = false;
  int values = 0;
  std::array<float, 3> first{};
};
std::optional<Plain_Data_Line> Read_Plain_Data_Line(std::string_view line);

// A data line of ten (counter number, intensity) pairs read by its format,
// "(10(i2,f6.0))" or "(10(i2,f8.0))"; fields beyond the end of the line read
// as 0.
struct Counter_Line {
  std::array<int, 10> counters{};
  std::array<float, 10> y{};
  int items_held = 0;  // the counters and intensities the line holds values in
};
// The line must hold `pairs` pairs (Data_File_Lines::read_point_fields).
Counter_Line Read_Counter_Line(Data_File_Lines& in, std::string_view line, std::string_view format, int pairs);

// The first heading line of the layouts whose first line may give TSAMP,
// after the listing's " -> Heading of input data:" and a blank line; tsamp
// is left as it is when the line has no TSAMP.
std::string Read_First_Heading(Data_File_Lines& in, float& tsamp);

// The points of a range Thmin, Step, Thmax: the integer part of (Thmax -
// Thmin)/Step + add; 0 when the range gives no point or more than an int
// holds.
int Points_Of_Range(float thmin, float step, float thmax, double add = 1.5);

// When the heading holds "TSAMP", tsamp gets the value that follows it (0
// when none can be read) and the result is true.
bool Sample_Temperature_From_Heading(std::string_view heading, float& tsamp);

// x of point i (from 1) of a constant step: Thmin + (i - 1) Step.
float Constant_Step_X(float thmin, float step, int i);

// The points a reader gathered, stored as pattern n: its NPTS (y.size()),
// Thmin, Step and Thmax, and TXV, Y and VAR of points 1 .. NPTS, IWW when
// counters are given. The other slots keep what they hold. Points that
// cannot make a pattern stop with the data file and the point, before
// anything is stored: abscissae that do not increase (a step of 0 among
// them), a step or a value that is not a finite number.
struct Gathered_Points {
  std::vector<float> x, y, var;
  std::vector<int> counters;
  void resize(int npts, bool with_counters = false);
};
void Store_Points(int n, float thmin, float step, float thmax, const Gathered_Points& points);

// Reads the points' counter numbers and intensities from as many data lines
// of ten pairs as they fill, by the format of Read_Counter_Line.
void Read_Counter_Points(Data_File_Lines& in, std::string_view format, Gathered_Points& points);
// The points of counter numbers: an intensity not above 1.0E-5 becomes 1.0,
// a counter number of 0 or below 1 (a negative one would give a negative
// variance); the variance is factor x intensity / counter number; x follows
// Thmin and Step.
void Finish_Counter_Points(Gathered_Points& points, float factor, float thmin, float step);

// True when pattern n + 1 reads on in the data file of pattern n (both name
// the same file), so that the file stays open after pattern n.
bool Next_Pattern_Reads_On(int n);

// True when the DATT record is to be written: Rpa is 1 or more and the .rpa
// file is open on unit 2 (opened here when it is not; a failure to open it
// stops the program).
bool Rpa_File_Ready();
inline constexpr int rpa_unit = 2;

}  // namespace tlvr::engine::detail
