// The diffraction-pattern module: one powder pattern in a record, sized,
// cleared and trimmed (tlvr_powder_patterns_record.cpp); read from a file by
// the mode keyword of its format (tlvr_powder_patterns_load.cpp); the default
// free format (tlvr_powder_patterns_free_format.cpp); XYSigma files read,
// re-gridded on request and written (tlvr_powder_patterns_xysigma.cpp); and
// the counter formats KX7, old KX7 and NLS (tlvr_powder_patterns_counters.cpp);
// backgrounds from points, polynomials or the pattern itself
// (tlvr_powder_patterns_background.cpp); several patterns merged onto one
// grid (tlvr_powder_patterns_merge.cpp); isolated spikes replaced and the
// width of a peak estimated (tlvr_powder_patterns_points.cpp).
//
// Points are numbered from 1 in files and messages; point i of a pattern is
// element i - 1 of its arrays. The points' values are held in double
// precision, the other numbers of the record in single precision. `sigma` holds
// variances (squared standard deviations) in every record: readers square
// what a file gives, writers write the square root.
//
//     Powder_Pattern_Type pat;
//     Load_Powder_Pattern("scan.dat", pat, "XYSIGMA");
//     if (Err_Patterns) ... Err_Patterns_Message ...
//     Trim_Powder_Pattern(pat, "DATA");
//
// Every routine clears the error state on entry, except New_Powder_Pattern
// and Trim_Powder_Pattern; a failing one sets Err_Patterns and its message
// and returns. Nothing here prints or stops the program.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::powder_patterns {

// ---------------------------------------------------------------------------
// Module error state, shared by every routine of the module.
inline bool Err_Patterns = false;
inline std::string Err_Patterns_Message;  // whole, as long as what it says
// Set with the error when the pattern nonetheless holds every point the file
// gave (a GSAS bank shorter than its BANK line): a caller may keep them and
// show the message as a note.
inline bool Err_Patterns_Points_Kept = false;
// What a reader that read its file says of a value it took in place of one
// the file gives (a standard deviation of 0, Zero_Sigma_Note): a caller
// shows it as a note. Empty when there is nothing to say; cleared with the
// error.
inline std::string Patterns_Note;

// Clears the flags and the message.
void Init_Err_Patterns();

// ---------------------------------------------------------------------------
// The pattern record. Texts are held without trailing blanks and cut to the
// widths below when they are set; a fresh record has empty texts, zero
// numbers, false flags and no arrays.
inline constexpr std::size_t title_width = 180;
inline constexpr std::size_t kind_width = 20;                 // kind, scattering_variable, instrument
inline constexpr std::size_t legend_width = 30;               // x_legend, y_legend
inline constexpr std::size_t file_name_width = 512;           // file_name, file_path

struct Powder_Pattern_Type {
  std::string title;
  std::string kind;                 // "neutrons_cw", "neutrons_tof", "xrays_cw", "constant_wavelength", "unknown"
  std::string scattering_variable;  // "2theta", "TOF", or the text an XYSigma header gives
  std::string x_legend;             // "2theta(degrees)", "TOF(micro-seconds)"
  std::string y_legend;             // "Intensity (arb. units)"
  std::string instrument;           // format number and mode keyword: "  3  - KW3"
  std::string file_name;            // data file without its directory
  std::string file_path;            // its directory, up to and including the last separator
  float x_min = 0.0f;               // x of the first point
  float x_max = 0.0f;               // x of the last point
  float y_min = 0.0f;
  float y_max = 0.0f;
  float spare = 0.0f;               // set to 0 by the readers, read by nothing
  float monitor = 0.0f;             // monitor count (0 when the file gives none)
  float norm_monitor = 0.0f;        // monitor the counts were normalised to
  float count_time = 0.0f;          // counting time, seconds
  float step = 0.0f;
  float t_sample = 0.0f;            // sample temperature (0 when not given)
  float t_setting = 0.0f;           // set-point temperature (0 when not given)
  int npoints = 0;
  bool constant_step = false;
  bool has_y = false;
  bool has_calc = false;
  bool has_background = false;
  bool has_sigma = false;
  bool alloc_x = false;
  bool alloc_y = false;
  bool alloc_calc = false;
  bool alloc_background = false;
  bool alloc_sigma = false;
  bool alloc_status = false;
  // Angle-dispersive data: wavelengths K-alpha1, K-alpha2, their intensity
  // ratio, K-beta. Time of flight: Dtt1, Dtt2. The fifth is not used.
  std::array<float, 5> conversion{};
  // The points' x and y in double precision, every value a file gives kept
  // with its digits (seventeen significant digits from 1e-30 to 1e30), and
  // their variances: the square of every such deviation is a number there.
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> sigma;
  std::vector<int> status;          // 1 after allocation
  std::vector<float> calc;          // calculated intensity
  std::vector<float> background;
  std::vector<int> merged_count;    // patterns averaged into each point
};

// Largest number of points a pattern may have: every point number is then
// exact in single precision, as the x = x_min + (i - 1) step grids need.
inline constexpr int max_pattern_points = 16'777'216;

// Sizes and clears the seven per-point arrays: y, calc, background, x, sigma
// and merged_count 0, status 1, and every has_/alloc_ flag true. A given
// count is stored in npoints first; without one npoints is used. A count of
// 0 or less raises " Attempt to allocate Diffraction_Pattern with 0-dimension ",
// a count above max_pattern_points or memory running out raises a message
// of its own; the arrays are then left as they were. The error state is not
// cleared on entry.
void New_Powder_Pattern(Powder_Pattern_Type& pattern, std::optional<int> npoints = std::nullopt);

// Frees the arrays a use does not need; the mode is compared without regard
// to case, the scalars are never touched:
//   "DATA"   keeps x, y, merged_count   (has_/alloc_ of calc, background, sigma false)
//   "DATAS"  keeps x, y, sigma, merged_count (has_/alloc_ of calc, background false)
//   "RIETV"  frees status only (no flag changes)
//   "GRAPH"  frees calc and background (their has_/alloc_ flags false)
//   any other mode changes nothing.
void Trim_Powder_Pattern(Powder_Pattern_Type& pattern, std::string_view mode);

// ---------------------------------------------------------------------------
// Loading one pattern by the mode keyword of its format (upper-cased and cut
// to 12 characters before it is compared; absent means the free format):
//   KW3, KU9                 neutrons_cw   "  3  - "
//   NLS                      xrays_cw      "  4  - "
//   HB4                      neutrons_cw   "  5  - "
//   KX7, KV5, HE3, HC6       neutrons_cw   "  6  - "
//   KX7OLD, KV5OLD, OLDKX7, OLDKV5 neutrons_cw "  1  - "
//   DMC, HRPT                neutrons_cw   "  8  - "
//   SOCABIM                  xrays_cw      "  9  - "
//   XYSIGMA                  unknown       " 10  - "
//   GSAS                     constant_wavelength " 12  - "
//   GSASTOF, GSASTOFn        neutrons_tof  " 12  - "
//   PANALYTICAL (.CSV .UDF .JCP .XRDML) xrays_cw " 13  - "
//   TIMEVARIABLE             xrays_cw      " 11  - "
//   anything else            the free format, "  0  - Free format"
// The label in `instrument` is the row's prefix and the keyword as the caller
// wrote it, cut to 20 characters. The file is opened, its name split into
// file_name and file_path, read by the row's reader and closed on every
// path; kind, axis texts and label are set also after a failed read (not in
// the free-format row). Errors: " The file <name> doesn't exist", " Error opening the
// file: <name>", the reader's message, " Problems closing the data file: <name>".
void Load_Powder_Pattern(std::string_view filename, Powder_Pattern_Type& pattern,
                         std::optional<std::string_view> mode = std::nullopt);

// ---------------------------------------------------------------------------
// Readers of a file the caller opened on a unit of the text runtime,
// positioned at its start; none of them closes it.

// The free format: a header of at most 7 lines (comments starting "!" or
// "#" do not count; in them the keywords Legend_X, Legend_Y, "Scattering
// variable:", TSAMP and TITLE set their fields), then a range line "first x,
// step, last x [title]" or a BANK line, then the intensities in free format.
// Variances are the intensities; more than 10 points are required.
void Parse_Free_Format_File(int unit, Powder_Pattern_Type& pattern);

// XYSigma files: the "XYDATA" header of six lines (its INTER line scales x
// and y and asks for re-gridding onto the step StepIn with code 1), or a
// first title line and a free header of keywords and comments; then one
// point per line: x, y, standard deviation, calculated intensity, every line
// of one layout, each point where it stands. The deviations are taken as
// Zero_Sigma_Note says (a file of x and y alone gets the variances of
// counts, Count_Variance).
void Parse_XYSigma_File(int unit, Powder_Pattern_Type& pattern);

// The KX7 family: title, step, first angle and the two monitors on lines 1
// to 4, then ten (I2,F6.0) pairs of counter number and intensity per line up
// to a first intensity of -1000; the line before the marker is not kept.
void Parse_KX7_File(int unit, Powder_Pattern_Type& pattern);

// Whether a line of pairs whose first intensity is this is the marker that
// ends a KX7 scan (-1000, to a thousandth); every reader of the layout asks
// it.
bool Counter_Scan_Ends(float first_intensity);

// The old KX7 format: first angle, step and last angle in free format, then
// ten (I2,F6.0) pairs per line.
void Parse_KX7_Old_File(int unit, Powder_Pattern_Type& pattern);

// The NLS format: a title, "!" comments, the range line, then blocks of a
// line of ten intensities and a line of their ten deviations (10F8.0).
void Parse_Nls_File(int unit, Powder_Pattern_Type& pattern);

// GSAS files, read by the library's GSAS reader (tlvr_gsas_files.h): the
// title (the first line), the first BANK line after a heading of any
// length (the requested bank is searched further on), then the records of
// its DATTYP: STD (counter numbers and intensities, or intensities alone for
// time of flight; counter numbers of 0 and below count as 1), ESD
// (intensities and deviations), ALT (positions in 1/32 of a unit,
// intensities and deviations; RALF bins give counts per 1000 units of x) or
// FXYE (x, y and e in free format, divided by the bin widths when the
// heading says they were multiplied by them). Without `tof` the data are
// constant-wavelength bank 1 in centidegrees; with "TOF" or "TOF<n>" they
// are time-of-flight bank n (bank 1 without n). A file without a bank 1
// gives its first bank unless "TOF1" named it. A bank shorter than its BANK
// line keeps the points read, which its error message counts
// (gsas_files::Short_Bank_Message).
void Parse_Gsas_File(int unit, Powder_Pattern_Type& pattern, std::optional<std::string_view> tof = std::nullopt);

// Socabim UXD files: the first scan as Read_Uxd_Scans reads it (the
// wavelengths into conversion 1 to 3); x follows the start and the step;
// counts get the variance of a count (Count_Variance), counts per second
// |y| / step time.
void Parse_Uxd_File(int unit, Powder_Pattern_Type& pattern);

// A scan of a Socabim UXD file as its lines give it: the values of its
// header, and its counts in the order of the file.
struct Uxd_Scan {
  // The keyword values the header gives; nothing for a keyword it does not
  // give or leaves blank after its "=".
  std::optional<float> start, step, step_time, wavelength_1, wavelength_2, wavelength_ratio, temperature;
  std::optional<int> step_count;
  std::optional<std::string> sample, date, drive;
  // The data keyword: an angle begins each count line (_2THETACOUNTS,
  // _2THETACPS); the counts are counts per second (_CPS, _2THETACPS).
  bool angle_column = false, per_second = false;
  // Where the counts lie: count i (from 1) at x_start + (i - 1) x_step, the
  // header's start and step, else those of the scan before in the file,
  // else those the caller gave.
  float x_start = 0.0f, x_step = 0.0f;
  std::vector<double> counts;  // as written, in double precision
  // The scan ended at the header of another ("_" line).
  bool next_scan_follows = false;
};

// What is wrong with a UXD file, and where.
enum class Uxd_Problem {
  none,
  header_cut,        // the file ends in a header (or right after a data keyword with "=")
  unreadable_value,  // a header value that is no number (or no count for _STEPCOUNT)
  not_finite_value,  // a header value that is no finite number
  no_counts,         // a scan without a line of counts
  no_step,           // a scan of several counts whose step is not given
  damaged_line,      // a count line that does not read, or does not hold the scan's layout
  off_grid,          // an angle that is not where the start and the step put its count
  count_differs      // more or fewer counts than the _STEPCOUNT
};
struct Uxd_Reading {
  Uxd_Problem problem = Uxd_Problem::none;
  int line = 0;  // the line of the file the problem stands on
  int scan = 0;  // the scan (from 1)
  // The keyword of a header value; what is wrong with the line, in the words
  // every program says it ("gives point 2 the angle 10.52, where the start
  // 10 and the step 0.5 put it at 10.5", "holds 3 values, a line of this
  // scan holds 2"); the line as messages show it.
  std::string keyword, text, shown;
};

// The scans of a UXD file from its lines: line k (from 0) of `lines` is line
// first_line + k of the file, positioned at its first header line. Header
// keywords stand at column 1, their value after the first "="; a data
// keyword (_COUNTS, _CPS, _2THETACOUNTS, _2THETACPS, tested before the
// others) ends a header, and when its line holds an "=" the next line that
// is not blank is dropped (but after _CPS). The count lines run to the end
// of the file or to the next "_" line; blank lines and those that begin
// with ";" or "!" are passed wherever they stand, and a last line of text
// (no count line after it) closes the scan. The values of a count line are
// separated by the separator of its first line (a tab, ";", ",", else
// blanks). They lay out every line alike, by the rule of every column file
// (Column_Layout): a line that holds more, or fewer (but the last line of
// the scan, which may hold fewer counts), is refused at its line, and so is
// a value that does not read or is no finite number. The angle of a line is
// checked against the place of its first count, within one unit of its
// last written digit; the counts against the _STEPCOUNT. With
// `every_scan` false only the first scan is read. The scans read are in
// `scans`, the one that failed last with what was read of it.
Uxd_Reading Read_Uxd_Scans(std::span<const std::string> lines, int first_line, bool every_scan, float start,
                           float step, std::vector<Uxd_Scan>& scans);

// The variance of a count as every reader gives it: |y|, and 1 where that
// is at most 1.0e-10 (a standard deviation of 1 for a count of 0, the
// weight of a point no count makes infinite).
double Count_Variance(double y);

// Pattern files of particular diffractometers; all give equally spaced
// points and variances in sigma.
// The two-axis format (KW3, KU9): title from lines 2 and 3, the monitor,
// first x, step and temperatures in fixed columns of line 4, the number of
// points on line 5, then ten (counters, intensity) pairs a line and one more
// item; the variance is |y| / counters (counters of 0 or less count as 1).
void Parse_KW3_KU9_File(int unit, Powder_Pattern_Type& pattern);
// HB4: title, two lines, "!" comment lines, the line of the point count,
// temperatures, deviations flag and the normalisation and measured
// monitors; then in free format the range, the intensities and, when
// flagged, the deviations. Variances d^2 (1 below 1.0e-6), else y scaled by
// normalisation / measured when both exceed 1.
void Parse_HB4_File(int unit, Powder_Pattern_Type& pattern);
// DMC, HRPT: title, one line, the range in free format, ten intensities of
// eight columns a line and, when the next line reads as ten of them, the
// deviations laid out alike; at least 20 points. Variances d^2, else |y|.
void Parse_Dmc_Hrpt_File(int unit, Powder_Pattern_Type& pattern);
// Time-variable files: title, three lines, the range in free format, then
// five (time, counts) pairs a line; counts are brought to the mean counting
// time and their variance is the intensity so brought.
void Parse_Time_Variable_File(int unit, Powder_Pattern_Type& pattern);

// X-ray scans of the diffractometer software, chosen by the loader from the
// extension. Each sets the wavelengths it finds (conversion 1 K-alpha1, 2
// K-alpha2, 3 their ratio; XRDML also 4 K-beta, an unreadable wavelength
// gives 0), zero sample and setting temperatures, spare and monitor, the
// variances |y| and the intensity range.
// CSV: keyword lines up to "[Scan points]", a heading line, then one
// "x,y" (or "x y") point per line, as many as "No. of points" declares,
// each line of two values (a third is refused at its line) and their x in
// one order (Scan_Point_Order). Steps need not be constant.
void Parse_Csv_Scan_File(int unit, Powder_Pattern_Type& pattern);
// UDF: keyword lines ending in ",/" up to "RawScan", then eight intensities
// per line in columns of eight; x from the range and the step.
void Parse_Udf_Scan_File(int unit, Powder_Pattern_Type& pattern);
// JCP: the JCAMP-DX scan Read_Jcp_Scan reads, from the first line of the
// unit; a scan it refuses raises " Error reading a profile JCP-DATA file: "
// and its problem. The wavelengths the file gives go into conversion 1 to
// 3; without a FIRSTX or LASTX line the range is that of the points.
void Parse_Jcp_Scan_File(int unit, Powder_Pattern_Type& pattern);

// XRDML: the wavelength tags on four consecutive lines, then the 2theta
// positions with their start and end, then the counts on one line, however
// long; the step spreads the counts evenly from start to end.
void Parse_Xrdml_Scan_File(int unit, Powder_Pattern_Type& pattern);

// The elements of an XRDML scan that hold its counts, each with its closing
// tag: <intensities unit="counts"> in files of schema 1.x, <counts
// unit="counts"> in those of schema 2.x. Every reader of XRDML files takes
// either.
struct Xrdml_Counts_Element {
  std::string_view open, close;
};
inline constexpr std::array<Xrdml_Counts_Element, 2> Xrdml_Counts_Elements{{
    {R"(<intensities unit="counts">)", "</intensities>"},
    {R"(<counts unit="counts">)", "</counts>"},
}};
// The counts element that opens on the line (the one that opens first), or
// nothing.
std::optional<Xrdml_Counts_Element> Xrdml_Counts_On(std::string_view line);

// ---------------------------------------------------------------------------
// Point lines: the data lines of the files that hold one point a line
// (columns of x, y and more, the points of CSV scans), read by one rule in
// every program, so that a file gives the same points, or the same refusal,
// wherever it is opened.
//
// A line gives a point when its first `values.size()` values read as finite
// numbers; values are separated by blanks, tabs or commas, and those after
// the point's are not read. A blank line, or one whose first character that
// is no blank is "!" or "#", holds no point and is passed wherever it stands.
// Any other line is damaged, and its reader refuses it at its line: it is
// cut short (fewer values than a point needs: a last line cut in the middle,
// "12.5000" without its intensity), a value does not read as a number
// ("12x3", or nothing between two commas), or a value reads as no finite
// number ("nan", "inf", or beyond the single-precision reals).
enum class Point_Line { point, passed, cut_short, unreadable, not_finite, too_many };
struct Point_Line_Reading {
  Point_Line kind = Point_Line::passed;
  // The values found on a line cut short or holding too many; the value
  // (from 1) that does not read or is no finite number.
  int value = 0;
};
// The values read in double precision keep every digit written, and get
// the verdict they get in single precision (1e39 is no finite number).
Point_Line_Reading Read_Point_Line(std::string_view line, std::span<float> values);
Point_Line_Reading Read_Point_Line(std::string_view line, std::span<double> values);

// What is wrong with a damaged line, in the words every program says it:
// "it holds 1 value, a point needs 2", "its value 2 does not read as a
// number", "its value 2 is not a finite number", "it holds 3 values, a
// point of this file holds 2". Empty for a point or a line passed.
std::string Point_Line_Problem(const Point_Line_Reading& reading, int needed);

// Column files (x and y, or x, y and a deviation, or more, on each line)
// lay out every data line alike. Their layout is taken from all their data
// lines, not from the first: it is the number of values most of them hold
// (of two numbers held by as many lines, the larger: a line cut short is
// likelier than one holding a value more), counting only the lines whose
// values all read as numbers when there are such lines. A line that does not hold the
// layout is then refused at its line, the first line as any other: a first
// line cut short ("10.0" before "10.5 107") is never read as a file of
// another layout, a deviation missing from one line is never made up, and
// a line of a value more is never read as far as the layout goes.
//
// The values a data line holds, to its end or to a word that begins with
// "!" or "#" (a comment after them); an empty value between two commas
// counts. 0 for a line passed.
int Point_Line_Values(std::string_view line);
class Column_Layout {
 public:
  // A line of the data (a line passed is not counted).
  void add(std::string_view line);
  // A data line of that many values, as split by a reader of its own
  // separators; `readable`: every one of them reads as a finite number.
  void add_values(int values, bool readable);
  // The layout; 0 when no data line was added.
  int values() const;

 private:
  // [k]: the data lines of k values whose values all read as finite
  // numbers, and the others.
  std::vector<long long> readable_, damaged_;
};
// A data line of a column file by its layout of values.size() values: as
// Read_Point_Line, and a line holding more values is too_many (their
// number in `value`).
Point_Line_Reading Read_Layout_Line(std::string_view line, std::span<float> values);
Point_Line_Reading Read_Layout_Line(std::string_view line, std::span<double> values);

// The line as a message shows it: without the blanks around it, its first 60
// characters and " ..." when it is longer.
std::string Point_Line_Shown(std::string_view line);

// The standard deviations of a column file (x, y and a deviation on each
// line), as every program takes them: each one above zero as written; one
// below zero is refused at its line; one of 0 is no deviation, and the
// deviation of a count of the point's y (the square root of Count_Variance)
// is taken for it and said, in the note made here of the first such line
// and the number of them: "line 12 gives the sigma 0, which is no
// deviation: the sigma of a count of its y (sqrt(|y|), 1 for a y of 0) is
// taken for it (and for 2 more lines)".
std::string Zero_Sigma_Note(long long first_line, long long lines);

// A JCAMP-DX scan (.jcp) as its writers write it, read by every program.
// Labelled lines "##LABEL= value" are compared as the standard compares
// labels, without blanks, dashes, slashes and underscores and upper-cased
// ("## FIRSTX=" and "##FIRSTX=" alike); "$$" begins a comment; a carriage
// return ending a line is no part of it. TITLE (else the first line) gives
// the title, FIRSTX, LASTX, DELTAX and NPOINTS the grid, XFACTOR and
// YFACTOR the factors of the table (1 when not given, 0 refused), FIRSTY
// the first intensity, $WAVELENGTH ALPHA1, $WAVELENGTH ALPHA2 and
// $INTENSITY RATIO ALPHA2/ALPHA1 the wavelengths; a value that is missing
// or no finite number is refused at its line. The XYDATA line of the form
// X++(Y..Y) (or X++<Y..Y>) is followed by lines of an x and the
// intensities from it on, as many a line as its writer put there, in free
// spacing (or in the fixed columns F9.3,1X,5F11.3 of the diffractometer's
// writer, whose fields may touch). As the standard defines them, a value of
// the table is the number written times its factor, and FIRSTX, LASTX,
// DELTAX and FIRSTY are in real units. Point n (from 0) lies at FIRSTX + n
// DELTAX (Grid_X), else at FIRSTX + n (LASTX - FIRSTX) / (NPOINTS - 1);
// without FIRSTX the first line's x starts the grid. LASTX, when given with
// DELTAX, must be where FIRSTX and the last data line put the last point,
// within the digits of the numbers written.
// A line's x is a check that the line starts at the point its intensities
// before it make it: it must lie there within half a unit of its last
// digit (times XFACTOR), so that a line that lost or gained a value, or
// stands elsewhere, is refused at its line. FIRSTY must be the first
// intensity within half a unit of the last digit of each. The lines hold
// the NPOINTS intensities, no more and no fewer; "##END=" ends the scan,
// and a file holds one: a line after the END line (a second scan), a LINK
// file of blocks, and the other tables (XYPOINTS, PEAK TABLE, NTUPLES) are
// refused at their line, as are values in the compressed forms (ASDF).
// Values are held in double precision with every digit written, within the
// single-precision reals (times their factor). A refused scan names its
// line in `problem` ("line 7 holds ...: <the line>").
struct Jcp_Scan {
  std::string title;
  std::optional<float> alpha1, alpha2, ratio;
  std::optional<double> first_x, last_x;  // FIRSTX (else the first line's x), LASTX
  double step = 0.0;
  int npoints = 0;  // NPOINTS, as soon as its line is read
  std::vector<double> x, y;
};
struct Jcp_Reading {
  bool read = true;
  int line = 0;  // the line of the file the problem stands on
  std::string problem;
  bool file_ended = false;  // refused because the file ends before the scan does
};
// `lines` are the file's lines from line `first_line` on.
Jcp_Reading Read_Jcp_Scan(std::span<const std::string> lines, int first_line, Jcp_Scan& scan);
// Whether a line is the END line that ends a scan ("##END=" in every
// spelling labels take): a program reading on after the scan stops its
// lines there, as the reader does.
bool Jcp_End_Line(std::string_view line);

// The points of a scan whose x the file gives run one way: each x lies
// beyond the one before it, on the side the second point lies of the first.
class Scan_Point_Order {
 public:
  // The next point's x; false when it breaks the order.
  bool add(float x);
  // Why the last x added breaks the order: "its x 10.04 does not follow
  // 10.06 in the ascending order of the points before it".
  std::string problem() const;

 private:
  int points_ = 0;
  float last_ = 0.0f, previous_ = 0.0f;
  bool ascending_ = true;
};

// Whether a line that does not give the three values of a range line
// ("first x, step, last x") is one damaged rather than a line of text: its
// first three values begin as numbers do (a digit, or a sign or a point
// before one), as in "10.0 0.5x 15.5" or "10 1e400 20". A free-format reader
// refuses such a line at its line: taken for a title, it would let a line
// of intensities be read as the range. "300 K, sample A" is a title.
bool Range_Line_Damaged(std::string_view line);

// Whether a word begins as a number does: a digit, or a sign or a point
// before one ("12x3", "-.5q", but not "END" or "x12"). A reader that ends
// its data at a line of text refuses a line whose first word begins so and
// does not read: the points after it would be lost.
bool Begins_As_Number(std::string_view word);

// Half a unit of the last digit a number is written with, the precision the
// writer gave it: 0.005 for "10.52", 0.5 for "10", 5 for "1.0E+01". A value
// computed from numbers of a file (a grid's x from its start and step) is
// checked against a number written for it within the sum of theirs.
double Half_Last_Digit(std::string_view word);

// Values computed from decimal numbers of a file, held in double precision
// as the decimal result they stand for: a grid's x, start + i step (10.0 +
// 3 x 0.05 is 10.15, not 10.150000000000000355), and a value times its
// factor (123 x 0.01 is 1.23, not 1.2300000000000002). The result is
// rounded to the decimals of the shortest texts of the numbers (their sum
// for a product) when it holds at most 15 significant digits there, which
// the double-precision result always gives back exactly; otherwise it is
// the double-precision result itself.
double Grid_X(double start, double step, long long i);
double Scaled_Value(double value, double factor);

// Whether a line of a column file is a line of words, a title or column
// headings rather than a point: one of its values (before a comment) neither
// reads as a number nor begins as one ("2theta intensity", "DSM_Qvec I
// Error"; not "10.5 1x7", a damaged point). A first line of words is the
// file's title in every program.
bool Text_Line(std::string_view line);

// Whether a line is a line of words only: none of its values (before a
// comment) reads as a number ("2theta counts sigma", "Angle Intensity
// Error"; not "20.0000 144.0 abc", "abc 144.0 12.00" or "20.000x0 144.0",
// each a point line with a value damaged). False for a line passed.
bool Word_Line(std::string_view line);

// The heading of a file that begins with "XYDATA": that line and the five
// heading lines after it, then every line after them that is passed (blank,
// or "!" or "#" first) or a line of words (Word_Line: the headings of the
// columns). The first other line is the first point line, read whole or
// refused at its line as every point line is: a line that holds a number is
// never taken as a heading. Every program that reads these files finds the
// first point by this rule.
bool Xydata_Heading_Line(std::string_view line);

// ---------------------------------------------------------------------------
// Writers.

// Writes the pattern as an XYSigma file: the nine header lines (interpolation
// code 2 when the step is constant, otherwise 0; line 7 shows npoints; a
// header number too wide for its field in the shortest form that reads back)
// and x, y and the standard deviation of every point in 3F14.5, each value
// that F14.5 would not give back (a count sum of 1e8 and more, a deviation
// with digits below 1e-5) in the shortest form that reads back as itself,
// except the points i whose excluded[i - 1] is true (an empty or shorter list
// excludes nothing beyond its end). Errors: " Error opening the file: <name>
// for writing!", " Error writing the file: <name>", and, with nothing
// written, " Point <i> holds a value that is not a finite number: nothing
// written to <name>" (a variance below zero among them).
void Save_Pattern_XYSigma(std::string_view filename, const Powder_Pattern_Type& pattern,
                          const std::vector<bool>& excluded = {});

// The banks of a multi-bank time-of-flight file, each into its own record:
// the header (the title, the intensity factor after "fac_y", 1000 without),
// then after each "BANK" line its (x, y, deviation) lines; "!" and "#" lines
// are comments, a line 0 0 0 ends a bank; when the first BANK line says
// RALF, counts are per bin and are divided by the bin width (the last point
// dropped). Variances (factor * deviation)^2, the factor itself below 0.1,
// |y| when the bank gives no deviations. count: in, how many records the
// caller takes (at most patterns.size()); out, the banks read.
void Parse_Isis_Banks(int unit, std::span<Powder_Pattern_Type> patterns, int& count);

// Opens the file and reads all its patterns by the mode: "ISIS" through
// Parse_Isis_Banks, every record then labelled as time-of-flight neutrons
// (" 14  - " and the mode); no mode reads nothing; "XYSIGMA" and "GSAS"
// hold no reader of several patterns and are reported; others are
// "Invalid Mode". Every record gets the file's name and path.
void Load_Powder_Patterns_Multi(std::string_view filename, std::span<Powder_Pattern_Type> patterns, int& count,
                                std::optional<std::string_view> mode = std::nullopt);

// The compact free format: x_min, step, x_max and the title on one line,
// then the intensities as integers (halves away from zero), ten a line in
// I8 (a count of eight digits or more written whole with a blank before
// it). An intensity that is no finite number is refused with nothing
// written: " Point <i> holds a value that is not a finite number: nothing
// written to <name>".
void Save_Pattern_Free(std::string_view filename, const Powder_Pattern_Type& pattern);

// The instrument format the HB4 reader takes back: title, kind and first
// wavelength, the heading, the point count with the temperatures, the
// variance flag and the two monitors, the range, the intensities eight a
// line and, when `variance` is given (its value is not read), the standard
// deviations sqrt(sigma). Counts above 1.0e9 get a warning line and the
// error " Too high counts ... format error in the file: <name> at writing!"
// with the file written in full. A file that cannot be opened or written
// raises the error.
void Save_Pattern_Instrument(std::string_view filename, const Powder_Pattern_Type& pattern,
                             std::optional<bool> variance = std::nullopt);

// ---------------------------------------------------------------------------
// Operations on patterns.

// Sets the background from a text file of points: one "position value" pair
// per data line (blanks or commas between; lines that are blank or hold "!"
// or "#" anywhere are skipped; 132 characters of a line are read). The mode's
// first three letters, in any case, choose:
//   "INT"  the points joined by straight lines (Background_By_Interpolation)
//          into the existing background array;
//   "POL"  the positions taken as the coefficients c(1..n) of the polynomial
//          sum c(j) (x / 50 - 1)^(j - 1) (Background_By_Polynomial).
// Errors: " The file <name> doesn't exist", " Error opening the file: <name>",
// " Error reading background file!" (a data line without two numbers),
// " No background points in the file: <name>" ("INT" mode and no data line),
// " Not a valid mode" (told after the file was read and closed),
// " Problems closing data file". On failure the background is left as it was.
void Load_Background_Points(std::string_view filename, std::string_view mode, Powder_Pattern_Type& pattern);

// Background of every point from the n points (positions[k], values[k]),
// k = 0..n - 1, in increasing position, joined by straight lines: points of
// the pattern before the start index take the first point's value (unless
// it lies below x_min), points from there on lie on the segments, points
// beyond the last one take the last value, and a segment shorter than
// 1.0e-4 is flat at its first value. The start index is the point nearest
// the first background point when constant_step is set, otherwise the last
// point below it (found by bisection).
// Only the first n values of the two lists are read (n is held within their
// lengths; n < 1 changes nothing) and the lists are not written. A background
// array shorter than npoints is first lengthened with zeros.
void Background_By_Interpolation(Powder_Pattern_Type& pattern, std::span<const float> values,
                                 std::span<const float> positions, int n);

// background(i) = sum over j = 1..n of coefficients(j) (x(i) / origin - 1)^(j - 1)
// (the power 0 is 1), in a fresh array of npoints values; origin must not be 0.
void Background_By_Polynomial(Powder_Pattern_Type& pattern, float origin, std::span<const float> coefficients, int n);

// Estimates the background over [low, high] (absent: x_min, x_max) by
// repeated local averaging that never rises above the data: values above
// mean + 2 (mean - minimum) of the range are cut to that level, then
// `iterations` times every point of the range becomes the smaller of its
// observed intensity and the mean of its 2 half_width neighbours (the ends
// of the range repeated beyond it). Points outside the range get 0.
// Errors, background unchanged: "No Pattern points are defined",
// "The half-width of the averaging window must be at least 1",
// "No background points was determined into the range",
// "Lower and Upper index for Xmin and Xmax are the same",
// "Error in total numbers of points into the defined range" (x not increasing).
void Background_Estimate(Powder_Pattern_Type& pattern, int iterations, int half_width,
                         std::optional<float> low = std::nullopt, std::optional<float> high = std::nullopt);

// Averages the active patterns among the first n (active[i - 1] chooses
// pattern i) onto one grid: from the smallest x_min to the largest x_max at
// the smallest step, round((x_max - x_min) / step) + 1 points. Each pattern
// is brought onto the grid by its cubic spline (end slopes those of its end
// intervals; beyond its own range its end cubic is continued, so every
// active pattern counts at every grid point) and scaled by level / y_max
// (level absent: the largest y_max; a pattern with y_max 0 is not scaled).
// A point's variance is the sum of the contributing patterns' variances at
// their nearest interval divided by the square of their number, which
// merged_count keeps. monitor holds the level. `merged` is reset first and
// stays empty when no pattern is active. Errors: "Number of Points in the new
// Pattern was zero! ", "Step size in the new Pattern was close to zero! ".
void Merge_Powder_Patterns(std::span<const Powder_Pattern_Type> patterns, int n, const std::vector<bool>& active,
                           Powder_Pattern_Type& merged, std::optional<float> level = std::nullopt);

// Replaces isolated spikes: point i (3..npoints - 2), judged on the values
// ci2, ci1, cc, cd1, cd2 of points i - 2..i + 2 with earlier replacements
// made, is noisy when all five are positive, they neither rise nor fall
// strictly throughout, and both cc - 2 ci1 + ci2 and cc - 2 cd1 + cd2 are at
// least 8 sqrt((ci1 + ci2 + cd1 + cd2) / 4); it becomes (ci1 + cd1) / 2.
// `count` gets the number replaced. With `analysis` the file
// "NoisyPoints.inf" of the current directory is replaced by a description of
// the test and one line per replaced point. Errors: "No Pattern points are
// defined" (nothing changes), " Error writing the file: NoisyPoints.inf"
// (the points are replaced all the same).
void Correct_Noisy_Points(Powder_Pattern_Type& pattern, int& count, bool analysis = false);

// Full width at half maximum of the peak at `position`, from the points: the
// first points below background + (peak_height - background) / 2 on either
// side, searched at most half_window (absent: 0.5) in x units, i.e.
// round(half_window / (x(2) - x(1))) points, and the crossings interpolated
// linearly between each of them and its neighbour towards the peak. A side
// without such a point is interpolated through the peak's own interval;
// two equal intensities give the x of the point where the search stopped.
// Returns -1.0 on failure: "The index for X(i1) <= x < X(i1+1) was zero!"
// (no points), "The peak width needs at least two points", "The first two
// x values are equal: the search window has no width".
float Peak_FWHM_Estimate(const Powder_Pattern_Type& pattern, float position, float peak_height, float background,
                         std::optional<float> half_window = std::nullopt);

// The position of a line of d-spacing d (angstrom) as the indexing
// programs take it by their spacing type (tlvr_powder_patterns_spacings.cpp):
// 1 theta and 2 2theta (degrees, for the wavelength lambda), 3 d itself,
// 4 Q = 1.0e4 / d^2. False, `value` left, where the line has none: d not
// above 0 or not a number, lambda / 2d beyond 1 (or lambda not above 0) for
// an angle, a type outside 1 to 4.
bool Indexing_Spacing(double d, int type, double lambda, float& value);

// The x spaces a plot holds a line's position in, and the d-spacing
// (angstrom) of a position x held in one: 2theta (degrees, for the
// wavelength lambda), Q = 2 pi / d, d itself, sin(theta) / lambda = 1 / 2d,
// s = 1 / d. False where x has none: x not above 0 (for 2theta sin(x / 2)
// not above 0, or lambda not above 0).
enum class Plot_Abscissa { two_theta, q, d, sin_theta_over_lambda, inverse_d };
bool Plot_D_Spacing(double x, Plot_Abscissa space, double lambda, double& d);

}  // namespace tlvr::powder_patterns
