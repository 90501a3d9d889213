// GSAS data files as instruments and reduction software write them: one
// bank at a time read from a unit of the text runtime into a plain record
// of its points (x, y and the variance of y) with what the file says of
// them. The refinement engine and the diffraction-pattern module read GSAS
// files through this one reader.
//
// The layout: a heading of any length (a title, "Monitor" and "#" lines)
// before the first BANK line; a BANK line of the bank number, the number of
// points (channels) it declares, the number of records, the binning type,
// four binning coefficients and the data type; then the bank's records:
//   STD   ten points a record: a counter number (i2) and an intensity (f6.0)
//         each, or for time of flight ten intensities (f8.0);
//   ESD   five pairs of an intensity and its deviation (f8.0 each);
//   ALT   four triplets of a position in 1/32 of a unit, an intensity and a
//         deviation (f8.0, f7.4, f5.2);
//   FXYE  one point a record, x, y and e in free format;
//   FXY   one point a record, x and y in free format.
// STD, ESD and ALT records are fixed-column: a record holds the points
// whose fields it holds whole, so that a last record cut short (inside a
// field too), or a blank line, gives no point that is not in the file; so
// does the last record of an FXYE or FXY bank cut short (too few values, or
// a last value cut to what is no number) or blank. Only the last record of
// a bank may be short: one cut short, blank or damaged with data records
// after it is refused at its line, since the records after it would be
// lost; so is an FXYE or FXY record of a value more than its point has, and
// a deviation below zero in any bank. Lines
// that stand between the points a bank declares and the next BANK line
// ("#" lines, blank lines, a record written once more) belong to no bank and
// are passed.
//
//     gsas_files::File_Position at;             // at the start of the file
//     gsas_files::Bank bank;
//     if (!gsas_files::Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank))
//       ... gsas_files::Err_Gsas_Kind, gsas_files::Err_Gsas_Message ...
//     // bank.x, bank.y, bank.variance: bank.read of bank.bank_line.NCHAN points
//
// Points are numbered from 1 in messages; point i is element i - 1 of the
// arrays. Nothing here prints; a failing read sets the module's error state
// (the kind of failure and a message naming the file, the line and the
// field) and returns false.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tlvr::gsas_files {

// ---------------------------------------------------------------------------
// Module error state: set by a failing Read_Gsas_Bank, cleared by the next.
enum class Gsas_Failure {
  none,
  no_bank_line,       // the file holds no BANK line
  bank_not_found,     // the requested bank number stands on no BANK line
  bank_line,          // a BANK line whose items do not read or do not make a bank
  no_channels,        // NCHAN zero or negative
  binning,            // a binning type the data type cannot have
  data_type,          // a data type other than STD, ESD, ALT, FXY and FXYE
  data,               // records that hold no usable point, or a damaged FXYE record
};
inline bool Err_Gsas = false;
inline Gsas_Failure Err_Gsas_Kind = Gsas_Failure::none;
// "data file <name>, line <n>, <what>: <why>"; the file's name is left out
// for a unit that has none.
inline std::string Err_Gsas_Message;

void Init_Err_Gsas();

// ---------------------------------------------------------------------------
// The BANK line of a bank. An item the line leaves out keeps the value of the
// BANK line before it in the same file (BINTYP and COEFFS; the data type is
// "STD" when the line has no ninth item).
struct Bank_Line {
  int IBANK = 0;
  int NCHAN = 0;  // the points the bank declares
  int NREC = 0;
  std::string BINTYP;  // at most 8 characters: "CONST", "CONS", "RALF", "SLOG", ...
  std::array<float, 4> COEFFS{};
  std::string DATTYP = "STD";  // at most 8 characters
  int items = 0;               // items on the line (at most 38 are counted)
  bool operator==(const Bank_Line&) const = default;
};

// Where the reading of a file stands between its banks: the records read so
// far, whether a bank was read (the next BANK line then follows its data),
// whether the heading or a comment line said that the intensities were
// multiplied by the bin widths, and the last BANK line. A fresh value stands
// at the start of the file.
struct File_Position {
  int line = 0;
  bool past_heading = false;
  bool times_bin_width = false;
  Bank_Line bank_line;
};

// Which bank, and how its coefficients and STD records are read.
struct Bank_Request {
  // Time of flight: coefficients in microseconds as written, STD records of
  // ten intensities. Otherwise constant wavelength: coefficients and x in
  // centidegrees (divided by 100), STD records of counter numbers and
  // intensities.
  bool time_of_flight = false;
  // 0: the bank where the file stands (the first bank after the heading, or
  // the next one after a bank read). n > 0: the first bank from there whose
  // number is n; the BANK lines of other banks and their data are passed.
  int number = 0;
};

// How the widths of the bins of an FXYE bank follow from its BANK line.
enum class Bin_Widths {
  constant,       // CONST or CONS: the second coefficient
  logarithmic,    // SLOG: x times the third coefficient
  to_next_point,  // any other binning: from the x of the next point
};

// One bank as read.
struct Bank {
  std::string file;                  // the unit's file name (empty for in-memory text)
  std::string title;                 // the first line of the file, 80 columns at most
  std::vector<std::string> heading;  // the heading lines before the BANK line (the first 100)
  int heading_lines = 0;             // how many heading lines there were
  int bank_line_number = 0;          // the line of the file that is the BANK line (0: none found)
  std::string bank_line_text;        // that line, 80 columns at most
  Bank_Line bank_line;

  // The points kept: x, y and the variance of y. STD points get the variance
  // |y| / counter number, FXY points |y|, ESD, ALT and FXYE points the
  // square of their deviation. RALF and FXYE banks "multiplied by the bin widths" hold counts
  // per unit of x (RALF: per 1000 units), x then being the start (RALF) or
  // the middle (FXYE) of each bin.
  std::vector<float> x, y, variance;
  std::vector<int> counters;  // STD: the counter number of each point (1 for time of flight; 0 and below become 1)
  float first = 0.0f;         // Thmin: the first coefficient, scaled, or the x of the first point
  float step = 0.0f;          // the step of a constant grid, the bin width, or the mean step of the points
  float last = 0.0f;          // Thmax: the x of the last point
  bool constant_step = false;

  int read = 0;            // points read from the file (NCHAN when the bank is whole)
  int without_weight = 0;  // FXYE points of zero count and zero e, left out
  // RALF bins, or FXYE bins that end at the next point: the last point read
  // has no width and is left out.
  bool last_without_width = false;
  bool divided_by_bin_width = false;             // FXYE y and e divided by their bins' widths
  Bin_Widths bin_widths = Bin_Widths::constant;  // FXYE banks

  // Where the reading of a bank shorter than its BANK line ended: "the file
  // ends after line 27", "line 28 is cut short", "line 28 is blank", "line 28
  // does not read as a data record", "line 28 is a "#" line", "line 28 is
  // the next BANK line". Empty for a whole bank.
  std::string ended;

  bool whole() const { return read == bank_line.NCHAN; }
};

// Reads the bank the request names from the unit, positioned where `at`
// says, into `bank` (which is first cleared). Returns true with the bank's
// points; false with the module's error state set, `bank` holding what was
// read before the failure (the heading, the BANK line). `at` moves past the
// records read; a record that ends a bank and belongs to what follows (the
// next BANK line, a "#" line after FXYE data, a record that does not read)
// is stepped back over, so that the next call finds it first.
bool Read_Gsas_Bank(int unit, const Bank_Request& request, File_Position& at, Bank& bank);

// Whether a bank may follow where `at` stands: false when no BANK line
// stands between the bank read last and the end of the file (the lines
// there are passed, as the next Read_Gsas_Bank would pass them), true before
// the first bank and when a BANK line follows.
bool Another_Bank_Follows(int unit, File_Position& at);

// What every program says of a bank shorter than its BANK line, in the same
// words, after the file's name as the program names it: "GSAS bank 2: the
// BANK line declares 30 points, only 25 were read (line 28 is cut short)".
// Empty for a whole bank.
std::string Short_Bank_Message(const Bank& bank);

}  // namespace tlvr::gsas_files
