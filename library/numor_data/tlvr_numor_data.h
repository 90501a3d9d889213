// Raw numors of the facility's instruments: the powder and single-crystal
// scan records, the block format every numor is written in, the readers of
// each instrument and the two loaders that choose the reader by instrument.
//
// Loading a numor
//   A program names the numor file and the instrument and tests err_numor:
//       Powder_Scan_Type scan;
//       Load_Powder_Scan("/data/kx7/004711", "KX7", scan);
//       if (err_numor) show(err_numor_message);
//   The instrument is compared on its first four characters, leading blanks
//   removed and upper-cased (" kx7" is KX7, "KX7OLD" is "KX7O", which has no
//   reader). With header_only true the reader stops before the counts.
//   Compressed numors (".Z") are refused: extract them first.
//
// Records
//   Texts are fixed-width fields held without their trailing blanks (blank
//   is the empty text); the widths are the constants below. Arrays the
//   readers size from a numor are Frame_Array: numbered (row, column) from 1,
//   stored by columns, absent until allocated. A frame is one point of a
//   scan: column j of frame_values holds frame j's time in seconds, its
//   monitor and the further values each reader names; column j of counts the
//   counts of every detector cell in frame j.
//
// The block format
//   A numor is a file of 80-character lines made of blocks. A block starts
//   with a marker line whose columns 1-10 are ten copies of its kind letter
//   (R, A, S, F, I, J, V, in this order of kind index) and runs to the line
//   before the next marker or to the last line. Line 2 of a block (all kinds
//   but V) holds up to ten integers in fields of 8 columns: for A, F, I and
//   J the number N of values and the number M of text lines; the M text
//   lines follow, then the data lines: A N characters, 80 to a line; F five
//   reals of 16 columns to a line (a number without a decimal point has 8
//   implied decimals); I ten integers of 8 columns; J eight integers of 10
//   columns. Blank fields read as 0; blanks inside an integer are ignored.
//   A reader holds the numor's lines, counts and locates its blocks
//   (Count_Blocks, Locate_Blocks) and decodes one block at a time into the
//   block work data below, which the next block of the same kind replaces:
//       Count_Blocks(lines, n);  Locate_Blocks(lines, n);
//       const Block_Place p = block_place(Block_Kind::F, 2);   // second F block
//       Parse_Block_F(lines, p.marker, p.last);                // block_reals(1..n_block_reals)
//
// Errors: every routine that fails sets err_numor and err_numor_message and
// returns; nothing prints or stops. Damaged input (a missing or cut block, a
// count the numor cannot hold, a field that is not a number, a value of a
// counter -- count, monitor, counting time -- that is not a finite number
// from 0 to 2147483647, an angle that is not finite) is such a failure,
// never a crash or a read outside the lines; its message names the line and
// the field where there is one, and an instrument reader's message names
// the file. Every block reader
// clears the flag (not the message) when it starts; an instrument reader
// keeps the first failure of a block it needs to its end, except a text line
// missing from an R, A or S block, whose message stays while the next block
// clears the flag (the data of the block are intact).
//
// The module keeps program-wide state (the error state, header_only, the
// block work data, the open frame file of KP1) and is meant for one thread.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_powder_patterns.h"  // Powder_Pattern_Type, the sum of numors

namespace tlvr::numor_data {

// ---- Module state -------------------------------------------------------------
inline bool err_numor = false;
inline std::string err_numor_message;  // at most 150 characters

// Clears the flag and blanks the message.
void Init_Err_Numor();

// True only while a loader runs whose caller asked for the header alone; the
// readers test it and skip the counts (each reader says what else).
inline bool header_only = false;

// ---- Records ------------------------------------------------------------------
inline constexpr std::size_t file_name_width = 512;
inline constexpr std::size_t header_width = 32;
inline constexpr std::size_t instrument_width = 12;
inline constexpr std::size_t title_width = 32;
inline constexpr std::size_t scan_type_width = 8;
inline constexpr int descriptor_count = 11;
// The detector banks of a KT2 numor.
inline constexpr int kt2_banks = 9;

// An array of a record, numbered (row, column) from 1 and stored by
// columns: column j is the run of `rows` elements from data[(j-1)*rows].
// Absent (not allocated) until allocate; an allocated array may have no rows
// or no columns. Element access is checked and throws std::out_of_range
// outside the extents; holds tells beforehand whether an element exists.
// Frame_Array holds the reals of frames, Flag_Array the on/off state of
// detector cells.
template <class T>
struct Record_Array {
  bool allocated = false;
  int rows = 0;
  int columns = 0;
  std::vector<T> data;

  // Allocates afresh with every element `value`; a negative extent counts as 0.
  void allocate(int n_rows, int n_columns, T value = T{});
  // Back to absent.
  void release();
  // Element (row, column) exists.
  bool holds(int row, int column) const {
    return row >= 1 && row <= rows && column >= 1 && column <= columns;
  }
  typename std::vector<T>::reference operator()(int row, int column);
  typename std::vector<T>::const_reference operator()(int row, int column) const;

  friend bool operator==(const Record_Array&, const Record_Array&) = default;
};
using Frame_Array = Record_Array<float>;
using Flag_Array = Record_Array<bool>;

// One numor of a powder instrument (KX7, KW3, KV5, KT2, KU9).
struct Powder_Scan_Type {
  int numor = 0;
  int principal_angle = 0;        // index of the scanned angle of the frames
  int angle_calc_type = 0;        // code of the calculated-angle type
  std::string header;             // experiment name and date (32)
  std::string instrument;         // as the numor gives it (12)
  std::string title;              // (32)
  std::string scan_type;          // "2theta", ... (8)
  std::array<float, 5> angles{};  // phi, chi, omega, gamma, psi (degrees)
  std::array<float, 3> scan{};    // start, step, width (degrees)
  float monitor = 0.0f;           // multi-frame numors: mean monitor per frame
  float time = 0.0f;              // seconds; multi-frame numors: sum over the frames
  float wavelength = 0.0f;
  // temperature set point, regulation and sample temperatures (K),
  // voltmeter reading, magnetic field
  std::array<float, 5> conditions{};
  int n_pixels = 0;               // detector cells read in each frame
  int n_frames = 0;
  int n_angles = 0;               // angles recorded per frame
  std::array<int, descriptor_count> descriptors{};
  Frame_Array frame_values;       // (rows the reader names, n_frames)
  Frame_Array counts;             // (n_pixels, n_frames)

  friend bool operator==(const Powder_Scan_Type&, const Powder_Scan_Type&) = default;
};

// One numor of a single-crystal instrument (KS8, KR4, KQ6, KP1).
struct Crystal_Scan_Type {
  std::string file_name;          // file the record was read from (512); KP1 compares it
  int numor = 0;
  int principal_angle = 0;
  int angle_calc_type = 0;
  std::string header;             // (32)
  std::string instrument;         // (12)
  std::string title;              // (32)
  std::string scan_type;          // "phi", "q-scan", ... (8)
  std::array<float, 3> hkl_min{};
  std::array<float, 3> hkl_max{};
  std::array<float, 5> angles{};  // phi, chi, omega, gamma, psi (degrees)
  std::array<std::array<float, 3>, 3> ub{};  // ub[i - 1][j - 1] is UB(i, j)
  std::array<float, 3> delta_hkl{};
  std::array<float, 3> scan{};    // start, step, width
  float preset = 0.0f;
  float wavelength = 0.0f;
  float parameter_30 = 0.0f;      // value 30 of the numor's first F block
  float coupling_factor = 0.0f;
  std::array<float, 5> conditions{};
  int n_pixels = 0;
  int n_frames = 0;
  int n_angles = 0;
  std::array<int, descriptor_count> descriptors{};
  int header_lines = 0;           // frame files: lines before the first frame
  int frame_lines = 0;            // frame files: lines of one frame
  std::vector<int> selected_frames;  // frame numbers read, in reading order; empty: not allocated
  Frame_Array frame_values;       // (n_angles + 3, frames)
  Frame_Array counts;             // (n_pixels, frames)

  friend bool operator==(const Crystal_Scan_Type&, const Crystal_Scan_Type&) = default;
};

// One section of a numor-information record: `count` names, each naming
// the value of the same place (40-character names; a text section's values
// are 80-character texts). Empty arrays: the section is in its initial state.
struct Text_Section {
  int count = 0;
  std::vector<std::string> names;
  std::vector<std::string> values;
  friend bool operator==(const Text_Section&, const Text_Section&) = default;
};
struct Real_Section {
  int count = 0;
  std::vector<std::string> names;
  std::vector<float> values;
  friend bool operator==(const Real_Section&, const Real_Section&) = default;
};
struct Integer_Section {
  int count = 0;
  std::vector<std::string> names;
  std::vector<int> values;
  friend bool operator==(const Integer_Section&, const Integer_Section&) = default;
};

inline constexpr std::size_t section_name_width = 40;
inline constexpr std::size_t section_text_width = 80;

// A KU9 numor with every header value under its name, section by section.
struct Numor_Info_Type {
  int numor = 0;
  std::string instrument;         // (4)
  std::string experiment;         // (10)
  std::string date;               // date and time (20)
  std::string title;              // the whole sample text when it has at most 80 characters
  Text_Section sample_info;       // items of the sample text
  Real_Section optics;            // diffractometer optics and reactor
  Real_Section monochromator;     // monochromator motors
  Real_Section diffractometer;    // diffractometer motors
  Real_Section detector;          // detector and data acquisition system
  Integer_Section acq_flags;      // acquisition flags (not read from KU9 numors)
  Real_Section acquisition;       // data acquisition parameters
  Real_Section sample_status;
  Integer_Section counts_info;    // the counts; one name, " N. of Counts"
  Real_Section spare;             // not written by the module
  friend bool operator==(const Numor_Info_Type&, const Numor_Info_Type&) = default;
};

// Resets the record: arrays released, numbers 0, texts blank; n_angles,
// n_pixels and n_frames take the sizes given (0 when absent). With n_frames
// given, frame_values (n_angles, n_frames) and counts (n_pixels, n_frames)
// are allocated at 0 for the sizes given and greater than 0.
void Init_Powder_Scan(Powder_Scan_Type& scan, std::optional<int> n_angles = std::nullopt,
                      std::optional<int> n_pixels = std::nullopt,
                      std::optional<int> n_frames = std::nullopt);
// The same for a crystal record (file name, frame-file fields and
// selected_frames cleared as well).
void Init_Crystal_Scan(Crystal_Scan_Type& scan, std::optional<int> n_angles = std::nullopt,
                       std::optional<int> n_pixels = std::nullopt,
                       std::optional<int> n_frames = std::nullopt);

// Releases every record and re-creates max(n, 0) records, each passed
// through Init_Powder_Scan with the sizes as given. Note the order of the
// sizes: cells before angles.
void Free_Powder_Scans(int n, std::optional<int> n_pixels, std::optional<int> n_angles,
                       std::optional<int> n_frames, std::vector<Powder_Scan_Type>& scans);
void Free_Crystal_Scans(int n, std::optional<int> n_pixels, std::optional<int> n_angles,
                        std::optional<int> n_frames, std::vector<Crystal_Scan_Type>& scans);

// ---- Block format -------------------------------------------------------------
enum class Block_Kind { R = 1, A, S, F, I, J, V };
inline constexpr int block_kinds = 7;

// Where a block stands: its marker line and its last line (0: not found).
struct Block_Place {
  int marker = 0;
  int last = 0;
  friend bool operator==(const Block_Place&, const Block_Place&) = default;
};

// The blocks of the numor last located: for each kind (index 1..7) one place
// per occurrence, `occurrences` (the largest of the seven counts) places for
// every kind.
struct Block_Table {
  bool allocated = false;
  int occurrences = 0;
  std::array<std::vector<Block_Place>, block_kinds> places;
};

// Block work data, replaced by each call.
inline std::array<int, block_kinds> block_counts{};  // marker lines of each kind, by kind index
inline Block_Table block_lines;
inline std::vector<std::string> block_text;     // text lines of the last block read
inline int n_block_text = 0;                    // M of the last block read
inline std::vector<float> block_reals;          // values of the last F block read
inline int n_block_reals = 0;
inline std::vector<int> block_ints;             // values of the last I or J block read
inline int n_block_ints = 0;

// The place of occurrence j (from 1) of a kind in block_lines; {0, 0} when
// the table is absent or does not hold it.
Block_Place block_place(Block_Kind kind, int occurrence);

// lines(1..n) is the numor in memory. Count_Blocks counts the marker lines
// of each kind (a line counts for the first kind, in kind order, whose
// marker it carries). Locate_Blocks fills block_lines from block_counts,
// which must describe the same lines; all counts 0 leave it absent.
void Count_Blocks(std::span<const std::string> lines, int n);
void Locate_Blocks(std::span<const std::string> lines, int n);

// The block readers decode the block from its marker line `start` to its
// last line `end` (a block the numor lacks comes with 0, 0 and is a bad
// block). Each clears err_numor on entry and sets it, with the kind's
// message (" A bad Block F-Type has been found", ...), when line start is
// not a marker of its kind; every one sets block_text and n_block_text.
// R: numor and value3 are header values 1 and 3.
void Parse_Block_R(std::span<const std::string> lines, int start, int end, int& numor, int& value3);
// A: n_chars is N; text receives the character text, cut to `capacity`.
void Parse_Block_A(std::span<const std::string> lines, int start, int end, int& n_chars,
                   std::string& text, std::size_t capacity);
// S: header values 1, 2, 3, 4 and 6 (value 5 is M).
void Parse_Block_S(std::span<const std::string> lines, int start, int end, int& value1, int& value2,
                   int& value3, int& value4, int& value6);
// F: block_reals(1..N); I and J: block_ints(1..N); values beyond N are
// never stored. A block without its header line (a marker alone), or whose
// lines after the header hold fewer than its M text lines and the data
// lines of its N values, is a bad block naming its marker line: nothing is
// read from it (N is 0), never values padded with zeros.
void Parse_Block_F(std::span<const std::string> lines, int start, int end);
void Parse_Block_I(std::span<const std::string> lines, int start, int end);
void Parse_Block_J(std::span<const std::string> lines, int start, int end);
// V: every line after the marker is a text line.
void Parse_Block_V(std::span<const std::string> lines, int start, int end);

// ---- Instrument readers ---------------------------------------------------------
// Each resets the record, reads the whole numor file and reports through the
// error state; the loaders call them with the full file name.
// Powder readers. KX7: frames of 29 integers (monitor, time, 2-theta, a
// fourth value, 25 cells); frame_values (n_angles + 2, n_frames). KW3: one
// frame in one of three block layouts; scan step 0.2 below numor 102577,
// 0.1 from it on. KV5: frame by frame, frame_values (n_angles + 3,
// n_frames) holding time, monitor, total counts and the angles; time the
// sum and monitor the mean over the frames. KT2: nine banks of 64 cells as
// nine frames. KU9: one frame of every cell of its detector, scan step
// 160 / cells. Times in seconds and angles in degrees (the files hold
// thousandths).
void Load_Scan_KX7(std::string_view file_name, Powder_Scan_Type& scan);
void Load_Scan_KW3(std::string_view file_name, Powder_Scan_Type& scan);
void Load_Scan_KV5(std::string_view file_name, Powder_Scan_Type& scan);
void Load_Scan_KT2(std::string_view file_name, Powder_Scan_Type& scan);
void Load_Scan_KU9(std::string_view file_name, Powder_Scan_Type& scan);

// A KU9 numor into a numor-information record: every F block a section of
// named values, the sample text as named items, the counts. It does not
// consult header_only and no loader calls it.
void Load_Numor_Info_KU9(std::string_view file_name, Numor_Info_Type& info);

// Single-crystal readers: the header (hkl range, angles, UB row by row,
// preset, conditions) and every frame, frame_values (n_angles + 3,
// n_frames) holding time, monitor, total counts and the angles. The code in
// characters 1-4 of A block 1 is searched exactly (" KS8" passes, "ks8"
// does not). KR4 and KQ6 refuse numors of the point detector; KQ6 frames
// must hold exactly n_angles + 3 values, KS8 and KR4 frames four or more
// (six or more make the numor a "q-scan").
void Load_Scan_KS8(std::string_view file_name, Crystal_Scan_Type& scan);
void Load_Scan_KR4(std::string_view file_name, Crystal_Scan_Type& scan);
void Load_Scan_KQ6(std::string_view file_name, Crystal_Scan_Type& scan);

// KP1 frame files: a header, then frames of equal line counts, each
// starting with an "SSSSSSSSSS" line. The header is read once per record and
// file (a record naming another file, or none, is reset); then only the
// frames asked for, in the order given (values outside 1..n_frames dropped,
// repeats kept; all frames without `frames`), column k of the arrays being
// frame selected_frames(k). The module keeps one frame file open between
// calls and remembers where each frame starts, so it steps back and forth
// without reading the file again; a call for another file closes the
// previous one, and the file is closed when the program ends. Only the
// header or one frame is held in memory.
void Load_Scan_KP1(std::string_view file_name, Crystal_Scan_Type& scan,
                   std::optional<std::span<const int>> frames = std::nullopt);

// The layout of a frame file: lines before the first frame and lines of one
// frame (its marker line included), measured on frame 1.
void Count_Frame_Lines(std::string_view file_name, int& header_lines, int& frame_lines);

// ---- Loaders --------------------------------------------------------------------
// Reads a powder numor with the reader of the instrument (KX7, KW3, KV5,
// KT2, KU9). The record is reset and the error state cleared first; a blank
// file name or instrument returns at once with no error. The name part (after
// the system's last directory separator) containing ".Z" is refused as
// compressed.
void Load_Powder_Scan(std::string_view file_name, std::string_view instrument, Powder_Scan_Type& scan,
                      bool header_only = false);

// Reads a single-crystal numor (KS8, KR4, KQ6, KP1). The record is not reset
// here (the frame-file reader keeps it between calls; the others reset it);
// ".Z" anywhere in the file name is refused. `frames` selects the frames of
// a KP1 frame file and is ignored by the other instruments.
void Load_Crystal_Scan(std::string_view file_name, std::string_view instrument, Crystal_Scan_Type& scan,
                       bool header_only = false,
                       std::optional<std::span<const int>> frames = std::nullopt);

// ---- Detector calibrations --------------------------------------------------------
// The calibration of a powder instrument's detector: the angular position of
// each column of cells and the efficiency of each cell, with the cells that
// are in use. Fixed shapes per instrument (cells per column x columns):
// KX7 1 x 25, KV5 128 x 128, KT2 64 x 9 (the banks), KU9 1 x the count its
// file gives. The empty record has no name, counts 0 and no arrays.
inline constexpr std::size_t calibration_name_width = 12;

struct Calibration_Detector_Type {
  std::string Name_Instrm;    // "KX7", "KV5", "KT2" or "KU9" (12)
  int NDet = 0;               // columns along the scattering angle
  int NPVer = 0;              // cells of each column
  std::vector<float> PosX;    // PosX(1..NDet), degrees; empty: not allocated
  Frame_Array Effic;          // (NPVer, NDet); KU9: the reciprocal of the file's value
  Flag_Array Active;          // (NPVer, NDet): the cell is used

  friend bool operator==(const Calibration_Detector_Type&, const Calibration_Detector_Type&) = default;
};

// True when the last calibration reader that ran finished without error.
inline bool Calibration_Read = false;
// The cells of the last KU9 calibration read in the order of their positions:
// KU9_Cell_Order(i) (element i - 1) is the cell with the i-th smallest PosX.
// Defined only after a KU9 read that succeeded.
inline std::vector<int> KU9_Cell_Order;

// Reads the calibration file of the instrument into the record: the
// instrument is compared, trailing blanks removed and upper-cased, with KX7,
// KV5, KT2 and KU9 (a leading blank matches none of them). The record is
// emptied and the error state cleared first; an unknown instrument gives
// " Problems reading Calibration File for <instrument> Instrument".
void Load_Detector_Calibration(std::string_view file_name, std::string_view instrument,
                               Calibration_Detector_Type& calibration);

// The readers of each instrument. Each empties the record, clears the error
// state and Calibration_Read, reads the file and sets Calibration_Read on
// success. Numbers on a line are its words up to the first that is not a
// number. A keyword is found as a case-sensitive part of any line, and its
// block starts on the next line.
//   KX7: line 2 the 25 column positions, line 3 the 25 efficiencies, each
//        exactly 25 numbers.
//   KV5: "angles": lines of at most six numbers, 128 in all; "zones": 64
//        lines "i1 i2 i3 i4" switching on cells i1..i2 of the odd column and
//        cells 257-i4..257-i3 of the even one (1 <= i1, i2 <= 128, 129 <= i3,
//        i4 <= 256), every cell starting off; "efficiencies": per column lines
//        of six and a closing line of two numbers, 128 values, stored in order
//        for odd columns and reversed for even ones.
//   KT2: lines left-adjusted and cut to 80 characters; in the blocks blank
//        lines and "#" lines are skipped. "angles": nine lines "column angle";
//        "effic" (the first line holding it): lines "column cell efficiency"
//        up to the end, column 1..9 and cell 1..64.
//   KU9: line 1 the cell count between "(" and ")"; then the positions and
//        the efficiencies in free format, the efficiencies from the line after
//        the last position. Efficiencies are stored as reciprocals; a cell
//        of efficiency 0 or less is switched off and keeps its value. The cell
//        order of the positions goes to KU9_Cell_Order.
// KX7, KV5 and KT2 switch off the cells of negative efficiency only. After a
// failure KV5 and KT2 release the arrays; KX7 and KU9 keep what was stored.
void Read_Calibration_KX7(std::string_view file_name, Calibration_Detector_Type& calibration);
void Read_Calibration_KV5(std::string_view file_name, Calibration_Detector_Type& calibration);
void Read_Calibration_KT2(std::string_view file_name, Calibration_Detector_Type& calibration);
void Read_Calibration_KU9(std::string_view file_name, Calibration_Detector_Type& calibration);

// ---- Summing powder numors --------------------------------------------------------
// A list of numors becomes one pattern on a common 2-theta axis:
//     Sum_Powder_Scans(scans, n, active, pattern);              // one numor or many
//     Sum_Powder_Scans(scans, n, active, pattern, -60.0f);       // to 60 s of counting
//     if (err_numor) show(err_numor_message);
// The numors whose `active` entry is true take part, in list order (only the
// first n_scans numors and entries count). The instrument of the first
// active numor (its first four characters, left-adjusted, upper-cased)
// chooses the way:
//   KW3, KU9  the counts of every numor's first frame are added cell by cell
//             (Add_Scans_Cellwise), then one point per cell (Scan_To_Pattern);
//   KX7       each detector's frames form a curve (Add_Scans_KX7);
//   KT2       each bank's 64 cells form a curve (Add_Scans_KT2);
//             the curves are interpolated by cubic splines onto one regular
//             grid and averaged;
//   others    refused: " No summation of numors is defined for the instrument: <code>".
// norm_value: a monitor to normalise to; for KW3 and KU9 a negative value is
// a counting time of its absolute value. detector: the one KT2 bank (1..9)
// that contributes. calibration: positions, efficiencies and cells in use of
// the instrument. use_positions / sort_cells (KW3 and KU9 with a
// calibration): the cells at their calibrated positions, or in the order of
// those positions on the regular grid, in the order of KU9_Cell_Order.
// sigma holds variances and merged_count the curves added into each point;
// conversion(1) is the wavelength. The title is the first active numor's
// title, ", Instr: ", its instrument, ", Header:" and its header, then two
// blanks and " Numors added from NNNNNNN to NNNNNNN" (first and last active
// numor) — also after a refusal by the adder; a list refused before an adder
// runs leaves the title blank. Arithmetic is single precision. A refusal
// sets err_numor and names its reason; a numor whose monitor, time, frame
// monitor or arrays cannot serve is refused with its number.
void Sum_Powder_Scans(std::span<const Powder_Scan_Type> scans, int n_scans, const std::vector<bool>& active,
                      powder_patterns::Powder_Pattern_Type& pattern,
                      std::optional<float> norm_value = std::nullopt,
                      std::optional<int> detector = std::nullopt,
                      const Calibration_Detector_Type* calibration = nullptr, bool use_positions = false,
                      bool sort_cells = false);

// The numors of one KT2 list on a grid of step 0.125 degrees: bank b of
// numor i covers ((b-1) 15 + A + PosX(b)) + (c-1) 0.125 for its cells c, A
// the numor's detector angle, with intensities normalised to N (norm_value,
// or the first active numor's monitor) and divided by the efficiency. Cells
// switched off, or of efficiency 0, are left out of their bank's curve.
void Add_Scans_KT2(std::span<const Powder_Scan_Type> scans, int n_scans, const std::vector<bool>& active,
                   powder_patterns::Powder_Pattern_Type& pattern, std::optional<float> norm_value = std::nullopt,
                   std::optional<int> detector = std::nullopt,
                   const Calibration_Detector_Type* calibration = nullptr);

// The numors of one KX7 list: detector k of frame j stands at a - 6 (k-1)
// (a the frame's angle), or with a calibration at (a + PosX(1)) + PosX(k)
// with the counts N count / (efficiency frame monitor); the grid step is the
// angle step of the first active numor's first two frames.
void Add_Scans_KX7(std::span<const Powder_Scan_Type> scans, int n_scans, const std::vector<bool>& active,
                   powder_patterns::Powder_Pattern_Type& pattern, std::optional<float> norm_value = std::nullopt,
                   const Calibration_Detector_Type* calibration = nullptr);

// KW3 and KU9: the first active numor with the first frames of every active
// numor added cell by cell (divided by the efficiency with a calibration;
// cells of efficiency 0 add nothing), monitors and times summed. Numors
// whose wavelengths or scan starts differ from the first active numor's by
// more than 0.1 are refused.
void Add_Scans_Cellwise(std::span<const Powder_Scan_Type> scans, int n_scans, const std::vector<bool>& active,
                        Powder_Scan_Type& summed_scan, const Calibration_Detector_Type* calibration = nullptr);

// One numor to a pattern of one point per cell at start + (i-1) step, or at
// PosX + start with use_positions; normalised as Sum_Powder_Scans says. It
// leaves the error state as it finds it unless it refuses the numor; a numor
// without cells gives a pattern without points.
void Scan_To_Pattern(const Powder_Scan_Type& scan, powder_patterns::Powder_Pattern_Type& pattern,
                     std::optional<float> norm_value = std::nullopt,
                     const Calibration_Detector_Type* calibration = nullptr, bool use_positions = false,
                     bool sort_cells = false);


// ---- The current instrument ---------------------------------------------------------
// The diffractometer whose numors are read: names, geometry, units, detector,
// wavelength range, motors with their limits and offsets, and the pixel
// efficiencies, read from an instrument definition file (Read_Current_Instrm)
// or set to a built-in default (Default_Instrument_Setup). Texts are held
// without trailing blanks, cut to the widths given. Distances are in
// dist_units, angles in angl_units, wavelengths in angstroms.
inline constexpr int max_angular_motors = 15;
inline constexpr int max_displacement_motors = 10;
inline constexpr std::size_t motor_name_width = 12;

using Matrix3 = std::array<std::array<float, 3>, 3>;  // m[i - 1][j - 1] is (i, j)

struct Instrument_Setup_Type {
  std::string info;         // (80)
  std::string name_instrm;  // (12)
  std::string geom;         // (15); containing "Laue": a Laue instrument
  std::string bl_frame;     // (6)
  std::string dist_units;   // (4)
  std::string angl_units;   // (4)
  std::string det_type;     // (30)
  float dist_sdetr = 0.0f;
  float lambda_min = 0.0f;
  float lambda_max = 0.0f;
  float vert_size = 0.0f;
  float horiz_size = 0.0f;
  float anode_gap = 0.0f;
  float cathode_gap = 0.0f;
  int vert_pxel = 0;
  int horiz_pxel = 0;
  int geom_code = 0;
  int ipsd = 0;
  Matrix3 setting{};        // columns e1, e2, e3
  int num_ang = 0;
  std::array<std::string, max_angular_motors> ang_names{};
  std::array<std::array<float, 2>, max_angular_motors> ang_limits{};  // [j-1] = minimum, maximum
  std::array<float, max_angular_motors> ang_offsets{};
  int num_disp = 0;
  std::array<std::string, max_displacement_motors> disp_names{};
  std::array<std::array<float, 2>, max_displacement_motors> disp_limits{};
  std::array<float, max_displacement_motors> disp_offsets{};
  std::array<float, 3> det_offset{};
  // (horiz_pxel, vert_pxel): element (h, v) the efficiency of horizontal
  // pixel h and vertical pixel v.
  Frame_Array det_alphas;

  friend bool operator==(const Instrument_Setup_Type&, const Instrument_Setup_Type&) = default;
};

inline Instrument_Setup_Type Current_Instrm;
inline bool Current_Instrm_Set = false;
// The orientation: Current_UB is the setting matrix times the UB matrix,
// stored by Store_Instrument_UB only.
inline bool Current_UB_Set = false;
inline float Current_UB_Wave = 0.0f;
inline Matrix3 Current_UB{};
inline Matrix3 Current_UB_Inv{};
inline Matrix3 Current_Setting{};
// The orientation the defaults store.
inline constexpr Matrix3 Default_UB{{{-0.0989455f, 0.0045075f, -0.1588914f},
                                     {0.0671905f, -0.1487497f, -0.0460609f},
                                     {-0.1005396f, -0.0642365f, 0.0607861f}}};

// Reads the current instrument from an instrument definition file: lines of
// a keyword (any case) and its value, "!" and "#" lines and blank lines
// being comments, unknown keywords passed over, a later line overriding an
// earlier one:
//     INFO, NAME, BLFR, DIST_UNITS, ANGL_UNITS, DET_TYPE   texts
//     GEOM code text        DIST_DET d      WAVE w      WAVE_LIMITS min max
//     DIM_XY h_size v_size h_pixels v_pixels            GAPS_DET anode cathode
//     SETTING e1 e2 e3      NUM_ANG n       NUM_DISP n  DET_OFF x y z
//   and the blocks after their keyword line, each row starting on a new line:
//     UBMAT        three rows of UB
//     ANG_LIMITS   NUM_ANG rows "name minimum maximum offset" (none when negative)
//     DISP_LIMITS  NUM_DISP rows of the same form
//     DET_ALPHAS   h_pixels rows, row h the efficiencies of horizontal pixel h
//                  over the vertical pixels (DIM_XY before it)
// The instrument is read aside and put in place whole with its orientation
// when the file reads: fields the file does not name have their program-start
// values (empty texts, zeros), but the wavelength limits, 0.5, and the
// setting, the identity; a file without UBMAT leaves no orientation
// (Current_UB_Set false). WAVE gives the wavelength of the UB matrix,
// WAVE_LIMITS half the difference of its limits, neither lambda_min.
// Efficiencies not read are 1.0 (none for a Laue instrument).
// Failures: "Error opening the file: <name>" and "Error in file: <name>,
// reading ..." with the keyword's reason, or ", Singular UB or Setting
// Matrix" for an orientation without a determinant; the error state is set,
// never cleared, and the instrument and the orientation stay as they were.
void Read_Current_Instrm(std::string_view file_name);

// Stores the orientation setting x ub (ub alone without a setting) with its
// inverse, wavelength and setting; a determinant below 1e-5 in magnitude is
// refused with "Singular UB or Setting Matrix", the orientation left whole.
void Store_Instrument_UB(float wave, const Matrix3& ub, std::optional<Matrix3> setting = std::nullopt);

// Writes the current instrument on a unit open for writing (standard
// output without one): as an instrument definition file that
// Read_Current_Instrm reads back when keyword_form, otherwise as a listing
// with the orientation matrix and its inverse.
void Print_Instrument_Setup(std::optional<int> unit = std::nullopt, bool keyword_form = false);

// Puts a new wavelength and UB matrix into an instrument definition file:
// the value of the first WAVE line (F10.5) and the three lines after the
// first UBMAT line (3F12.7) are replaced, every other line is kept byte for
// byte, the old file is kept as <name>.bak, and the new orientation is
// stored with the current instrument's setting. A file without those lines,
// a singular orientation, or a file that cannot be read or written is
// refused with the file left as it was. Needs a current instrument.
void Rewrite_Instrument_File(std::string_view file_name, float wave, const Matrix3& ub);

// Makes a built-in instrument current, built whole as a read is: a Laue
// diffractometer (laue true, wavelengths from `limits`, 0.7-5.5 without) or
// a four-circle one, with Default_UB stored as the orientation.
void Default_Instrument_Setup(bool laue = false, std::optional<std::array<float, 2>> limits = std::nullopt);


// ---- The raw-data archive -----------------------------------------------------------
// Numors lie under the archive root in
//     <root><top>/<instrument>/[<instrument>_<d>/]<nnnnnn>[.Z]
// with <top> a cycle folder (two digits of the year and the reactor cycle
// 1-7: 152 is cycle 2 of 2015), "data" or "data-1"; the instrument folder
// is the name lower-cased (8 characters at most); the group folder, for
// kw3, ku9, ks8, kg4, kp1 and kq6 only, ends with the second digit d of the
// six-digit numor nnnnnn. ".Z" numors are stored compressed and are
// extracted into the extraction directory by the uncompress program.
// Directory texts end with the system's separator once set.
inline constexpr std::size_t directory_width = 512;
// Settings: the facility's share of raw data, taken when NRXDATA is not
// set, and the directory the archive root and the extraction directory name
// before a setter ran.
inline std::string Archive_Share_Setting = "/nrx/rawdata";
inline std::string Data_Directory = "/opt/diffraction/nrxdata/";
inline bool Data_Directory_Set = false;  // set, and the directory exists
inline std::string Temp_Directory = "/opt/diffraction/nrxdata/";
inline bool Temp_Directory_Set = false;
// The program and its first arguments that write the uncompressed content
// of the file named after them to standard output: words separated by
// blanks, a group in double quotes one word. Blank: "7z e -y -so", stored at
// the first search.
inline std::string Uncompress_Command;
// The position of the walk over the cycles: two-digit year and cycle.
inline int Cycle_Year = 0;
inline int Cycle_Number = 0;
// The calendar year the walk starts from; the system clock when empty.
inline std::function<int()> Calendar_Year_Clock;

// The archive root from NRXDATA (or the share setting), the extraction
// directory from TEMP, TMP or USERPROFILE, the first that is set; each flag
// tells whether its directory exists.
void Raw_Data_Directory();
void Init_Data_Directory();
void Init_Temp_Directory();
// The caller's archive root; blank: paths relative to the working
// directory. A directory that does not exist: "The NRX directory: '<dir>'
// doesn't exist" (the error state is cleared first).
void Set_Data_Directory(std::string_view path);
void Set_Uncompress_Command(std::string_view command);

// Finds the file of a numor: first in the cycle folder of (year, cycle)
// when both are given, then in "data" and "data-1", then cycle by cycle from
// cycle 7 of the current year back to 1973, taking a ".Z" copy in a cycle
// folder when the numor itself is not there. file_name is the file to read
// (for a ".Z" numor its extracted copy, <extraction directory><nnnnnn>), or
// blank when none was found; path_found the archive path found (the ".Z"
// path for an extracted numor). The directories are set from the
// environment when the archive root is not set. The uncompress program is
// started with an argument vector, the compressed path its last argument;
// the copy is stored only when the program ends with status 0, else
// file_name is blank and the error state names the file and the status. An
// instrument name holding a separator or ".." finds nothing.
void Scan_File_Path(int numor, std::string_view instrument, std::string& file_name,
                    std::optional<int> year = std::nullopt, std::optional<int> cycle = std::nullopt,
                    std::string* path_found = nullptr);

// Moves the walk one cycle back (7 after 1, year 99 after 00) and gives the
// folder of the new position, blank at year 72. With reset true the walk
// starts again at cycle 7 of the current year, with reset false it stays.
void Next_Cycle_Folder(std::string& folder, std::optional<bool> reset = std::nullopt);

// The directory of one instrument's numors: the working directory given,
// else <archive root><cycle folder or "data">/<instrument>/ (the name as
// given, or lower-cased when only that folder exists). The error state is
// cleared first; a directory that does not exist leaves it blank with
// "The INSTRM directory: '<dir>' doesn't exist".
inline std::string Instrm_Directory;
inline bool Instrm_Directory_Set = false;
void Instrument_File_Directory(std::optional<std::string_view> working_directory = std::nullopt,
                               std::optional<std::string_view> instrument = std::nullopt,
                               std::optional<int> year = std::nullopt, std::optional<int> cycle = std::nullopt);
// The directory of instrument geometry files; none or blank: the current
// directory (blank text).
inline std::string Instrm_Geometry_Directory;
inline bool Instrm_Geometry_Directory_Set = false;
void Instrument_Geometry_Directory(std::optional<std::string_view> directory = std::nullopt);

// ---- Detector images and numor listings -----------------------------------------------
// Frame `frame` of a single-crystal numor as an image of the current
// instrument's detector, image(h, v) for its horiz_pxel x vert_pxel pixels,
// from the pixels of the frame in the order of `orientation`:
//   1, 2  h + (v-1) nh      horizontal pixels fastest
//   3     v + (nh-h) nv     vertical pixels fastest, horizontal order reversed
//   4     (nh-h+1) + (nv-v) nh   turned by 180 degrees
//   other nothing written
// With apply_alphas every element is then multiplied by the pixel's
// efficiency (det_alphas). An image not allocated as (nh, nv), a frame the
// numor lacks or fewer pixels than the detector has, or efficiencies of
// another shape: nothing is written and err_numor is set.
void Image_From_Frame(int frame, int orientation, const Crystal_Scan_Type& scan, Frame_Array& image,
                      bool apply_alphas = false);

// Listings of a numor on a unit open for writing (standard output without
// one): the header values of a powder or single-crystal numor, the full
// listings adding the angles, the numbers of frames, angles and pixels and
// every frame (powder: the counts ten to a line; single crystal: time,
// monitor, two angles, the frame's counts and the sum of its cells), and
// the sections of a numor-information record (all sections for KU9, the
// acquisition sections for KW3). The single-crystal listings give angles in
// the current instrument's angl_units (" r.l.u." for the scan of a "phi"
// scan). A record read without its frames lists no frame lines; values a
// record lacks are written as 0. Nothing else is checked or changed.
void Print_Powder_Scan(const Powder_Scan_Type& scan, std::optional<int> unit = std::nullopt);
void Print_Powder_Scan_Full(const Powder_Scan_Type& scan, std::optional<int> unit = std::nullopt);
void Print_Crystal_Scan(const Crystal_Scan_Type& scan, std::optional<int> unit = std::nullopt);
void Print_Crystal_Scan_Full(const Crystal_Scan_Type& scan, std::optional<int> unit = std::nullopt);
void Print_Scan_Info(const Numor_Info_Type& info, std::optional<int> unit = std::nullopt);

}  // namespace tlvr::numor_data
