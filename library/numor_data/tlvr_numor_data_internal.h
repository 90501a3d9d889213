// Machinery the units of the numor module share: the numor's lines and text
// columns, block reads by kind and occurrence, header values by position,
// the messages of frames and numors, the guard that keeps the failure of a
// block a reader needs, and the check of array sizes read from a header.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"

namespace tlvr::numor_data::detail {

// Width of a numor line in memory and of the A-block text most readers take.
inline constexpr std::size_t numor_line_width = 80;
// Values the data lines of one line hold at most (I blocks: ten).
inline constexpr long long most_values_per_line = 10;
// Time and angles stand in thousandths in the files.
inline constexpr float thousandth = 0.001f;

// Where the values of the last F block (reals) and of the last I or J block
// (integers) stand: value k (from 1) is field (k-1) % per_line + 1 of line
// first_data_line + (k-1) / per_line of the lines read.
struct Value_Block_Place {
  Block_Kind kind = Block_Kind::F;
  long long marker_line = 0;
  long long first_data_line = 0;
  int per_line = 1;
  int width = 1;
};
inline Value_Block_Place real_block_place;
inline Value_Block_Place int_block_place;

// Lines of the numor being read that hold characters beyond column 80,
// where no field of a block stands, with those characters (trailing blanks
// removed): a reader keeps its lines cut to 80 columns, so a header or data
// line among these is refused, never read as cut. A reader's run fills it
// with the lines it reads and empties it at its end.
inline std::map<long long, std::string> overlong_lines;

// Lines before the lines the block readers are given, added to every line
// number a message names: the frame-file reader hands them one frame at a
// time. A reader's run sets it to 0 at its start and end.
inline long long line_offset = 0;

// The largest count a counter gives: that of a 32-bit counter.
inline constexpr double largest_count = 2147483647.0;

// ---- Failures of blocks a reader needs ------------------------------------------
// The block readers clear err_numor on entry, so a failed block would be
// forgotten once a later block reads well. While a reader runs, the first
// failure of a block (bad marker, a count the numor cannot hold, a field
// that is not a number) is kept here; a text line missing from an R, A or S
// block is not a failure of the data and is not kept.
inline bool keeping_block_failures = false;
inline std::optional<std::string> kept_block_failure;
// The kept failure names the line where the damage is (every failure but a
// block that is not there): that failure stands over the reader's own
// failure that followed from it.
inline bool kept_block_failure_placed = false;

// Raises a block's failure and keeps it when a reader runs.
void block_failure(std::string_view message, bool placed = true);

// One instrument reader's run: it starts keeping block failures, and on
// every return raises the first kept one again unless the reader failed by
// itself (fail) and the kept one names no line, whose message then stands.
class Reader_Run {
 public:
  Reader_Run();
  ~Reader_Run();
  Reader_Run(const Reader_Run&) = delete;
  Reader_Run& operator=(const Reader_Run&) = delete;
  // The reader's own failure.
  void fail(std::string_view message);
  // The file the run reads: a failure that does not name it is given its
  // name when the run ends (open sets it).
  void set_file(std::string_view file_name);

  // Opening steps of a reader that holds the whole numor: its lines are
  // read (each cut to 80 characters), counted and, when `layouts` is not
  // empty, compared with the layouts the reader takes, then located. Gives
  // the number (from 1) of the layout the numor has (1 when none is asked),
  // or 0 after the reader's failure: `unreadable` and the file name for a
  // file without lines (missing, unreadable or empty), `wrong_layout` when
  // no layout matches, and the block's own failure when the header line of
  // a block, any block, does not hold exactly the values of its kind.
  int open(std::string_view file_name, std::span<const std::array<int, block_kinds>> layouts,
           std::string_view unreadable, std::string_view wrong_layout);
  // The numor's lines, released with the run.
  std::vector<std::string> lines;

 private:
  bool saved_keeping_;
  std::optional<std::string> saved_kept_;
  bool saved_placed_ = false;
  bool failed_ = false;
  std::string file_;
};

// ---- Values a counter gives ----------------------------------------------------------
// Values first..last (from 1) of the last F block (reals_*) or of the last I
// or J block (ints_*), of the lines the block was read from. A counter's
// value (a count, a monitor, a counting time) is a finite number from 0 to
// largest_count; any other value of the block must at least be finite. The
// first value that is not ends the run with a failure naming the line, the
// field and the value as the line writes it; false then.
bool reals_are_counts(Reader_Run& run, std::span<const std::string> lines, int first, int last);
bool reals_are_finite(Reader_Run& run, std::span<const std::string> lines, int first, int last);
bool ints_are_counts(Reader_Run& run, std::span<const std::string> lines, int first, int last);

// Value k of the last F block into a wavelength: a finite number above 0
// that the block holds; else the run fails naming the block, or the line and
// field with the value as the line writes it, and false.
bool take_wavelength(Reader_Run& run, std::span<const std::string> lines, int k, float& wavelength);
// Values first, first + 1, ... of the last F block into the fields of the
// sample's conditions (temperatures and the like), as take_reals; each
// value the block holds must be finite, else the run fails as the counters'
// check does, and false.
bool take_conditions(Reader_Run& run, std::span<const std::string> lines, int first, std::span<float> fields);

// Lines cut to 80 columns, those holding characters beyond it kept in
// overlong_lines (numbered first, first + 1, ...).
void keep_numor_lines(std::vector<std::string>& lines, long long first = 1);

// ---- Lines and texts ------------------------------------------------------------
// Block counts of a numor, in kind order.
using Layout = std::array<int, block_kinds>;

// " Problems trying to read the Numor for <code> Instrument in file ": what
// a reader says, before the file name, of a file without lines.
std::string unreadable_text(std::string_view code);

// The reset a reader starts with: the record cleared, and the flag (powder
// readers) or the whole error state (single-crystal readers).
void reset_for_reading(Powder_Scan_Type& scan);
void reset_for_reading(Crystal_Scan_Type& scan);

// Counts and locates the blocks of the lines.
void locate_numor_blocks(std::span<const std::string> lines);

// Kind index (1..7) of the marker a line carries, 0 when it carries none.
int marker_kind(std::string_view line);

// Characters first..last (from 1) of a text, blanks where it is shorter.
std::string columns(std::string_view text, int first, int last);

// Characters 5-14, three blanks and 15-32 of an instrument text: the header
// of a record.
std::string header_of(std::string_view text);

// What a value block a reader needs holds against what it should: ": Block
// I-Type at line 60 holds 63 values, not 64", or ": the numor has no Block
// I-Type 9" when the numor lacks that occurrence.
std::string held_values_text(Block_Kind kind, int occurrence, long long held, long long expected);

// The frame number as the messages write it (I5, blanks removed) and the
// numor in six digits with leading zeros.
std::string frame_number_text(int frame);
std::string six_digit_numor(int numor);

// ---- Blocks by kind and occurrence ------------------------------------------------
void read_R(std::span<const std::string> lines, int occurrence, int& numor);
void read_A(std::span<const std::string> lines, int occurrence, int& n_chars, std::string& text,
            std::size_t capacity = numor_line_width);
void read_F(std::span<const std::string> lines, int occurrence);
void read_I(std::span<const std::string> lines, int occurrence);
void read_J(std::span<const std::string> lines, int occurrence);

// Value k (from 1) of the last F block, or of the last I or J block, into
// the field; a value the block does not hold leaves the field as it is.
void take_real(int k, float& field);
void take_int(int k, int& field);
// Values first, first + 1, ... into the fields, as take_real / take_int.
void take_reals(int first, std::span<float> fields);
void take_ints(int first, std::span<int> fields);

// Column j of a frame array from the last F block: value 1 (time) and
// values 4 on (angles) in thousandths, values 2 (monitor) and 3 as they
// stand. Values beyond the array's rows have no place and are dropped.
void store_frame_values(Frame_Array& frame_values, int column);
// Column j of counts from the last I or J block, value first + k - 1 into
// row k, as far as both reach.
void store_counts(Frame_Array& counts, int column, int first = 1);

// ---- Header fields shared by the readers ------------------------------------------
// Instrument (characters 1-4) and header (5-14, three blanks, 15-32) from
// A block 1, when it holds characters.
template <class Scan>
void read_instrument_and_header(std::span<const std::string> lines, Scan& scan) {
  int n_chars = 0;
  std::string text;
  read_A(lines, 1, n_chars, text);
  if (n_chars >= 1) {
    scan.instrument = text::cut_to(columns(text, 1, 4), instrument_width);
    scan.header = header_of(text);
  }
}

// False after the reader's failure when the instrument taken from A block 1
// is blank: every sum and listing of the numor goes by that name.
bool instrument_named(Reader_Run& run, std::string_view instrument);

// Title (characters 1-60) and scan type (73-80) from A block 2, when it
// holds characters; false when it holds none.
template <class Scan>
bool read_title_and_scan_type(std::span<const std::string> lines, Scan& scan) {
  int n_chars = 0;
  std::string text;
  read_A(lines, 2, n_chars, text);
  if (n_chars < 1) return false;
  scan.title = text::cut_to(columns(text, 1, 60), title_width);
  scan.scan_type = text::cut_to(columns(text, 73, 80), scan_type_width);
  return true;
}

// The integers of I block 1 that frame-wise numors share: values 4, 5, 7,
// 9, 24 and 25-31.
template <class Scan>
void take_frame_header_ints(Scan& scan) {
  take_int(4, scan.principal_angle);
  take_int(5, scan.n_angles);
  take_int(7, scan.n_frames);
  take_int(9, scan.angle_calc_type);
  take_int(24, scan.n_pixels);
  take_ints(25, std::span<int>(scan.descriptors).first(7));
}

// ---- Single-crystal header (KS8, KR4, KQ6 and the KP1 frame files) --------------
struct Crystal_Header_Rules {
  const char* point_detector_message;  // refuse numors of the point detector with it; nullptr: read them
  bool blank_scan_type_is_q_scan;      // a blank scan type of A block 2 becomes "q-scan"
};

// The instrument code within characters 1-4 of A block 1, searched exactly.
bool a_block_holds_code(std::span<const std::string> lines, std::string_view code);

// The header fields from R block 1, A blocks 1 and 2, I block 1 and F block
// 1; false after the reader's failure (the point-detector refusal), when
// only the numor and the texts are set.
bool read_crystal_header(std::span<const std::string> lines, Crystal_Scan_Type& scan,
                         const Crystal_Header_Rules& rules, Reader_Run& run);

// The values of a frame's F block just read (time, monitor, total counts,
// then the angles), as reals_are_counts and reals_are_finite check them.
bool frame_values_sound(Reader_Run& run, std::span<const std::string> lines);

// The frame messages of the single-crystal readers.
std::string crystal_frame_message(int frame, int numor);
std::string crystal_counts_message(int frame);

// The frame file the module holds open ("" when none).
std::string frame_file_name();

// ---- Sizes read from a header -------------------------------------------------------
// True when an array of rows x columns (negative extents count as 0) can be
// filled from `file_values` values: a damaged header count must not make a
// reader take all memory for an array no file line can fill.
bool sizes_fit(long long rows, long long columns, long long file_values);
// The values a numor's lines can hold at most.
inline long long file_values(std::span<const std::string> lines) {
  return static_cast<long long>(lines.size()) * most_values_per_line;
}
// The message of a header whose sizes exceed the file, naming the line of
// the I block that declares them (the reader's run adds the file).
std::string oversized_message(long long frames, long long pixels);
// Value k of the last I block is a number of frames (0 or more); false after
// the reader's failure naming its line and field otherwise.
bool frame_count_sound(Reader_Run& run, std::span<const std::string> lines, int k);
// The frames a numor holds (its F and I blocks after the header's own, as
// located) are no more than the `declared` of value k of the header's I
// block at `header`: false after the reader's failure naming that line and
// field otherwise, so that no frame of the file is passed over.
bool frames_declared_held(Reader_Run& run, std::span<const std::string> lines, const Value_Block_Place& header, int k,
                          int declared);

// Allocates counts (n_pixels, columns) and frame_values (rows, columns) at
// 0 when `file_values` values could fill them; false after the reader's
// failure otherwise.
template <class Scan>
bool allocate_frames(Scan& scan, long long rows, int columns, long long values, Reader_Run& run) {
  if (!sizes_fit(scan.n_pixels, columns, values) || !sizes_fit(rows, columns, values)) {
    run.fail(oversized_message(columns, scan.n_pixels));
    return false;
  }
  scan.counts.allocate(scan.n_pixels, columns);
  scan.frame_values.allocate(static_cast<int>(rows), columns);
  return true;
}

// ---- Files read on a unit ---------------------------------------------------------
// A text file read on a free unit of the text runtime and closed on every
// return; the runtime's error state is given back as it was, since a
// damaged file is the reader's own failure.
class Read_Unit {
 public:
  Read_Unit() = default;
  ~Read_Unit();
  Read_Unit(const Read_Unit&) = delete;
  Read_Unit& operator=(const Read_Unit&) = delete;
  // Opens an existing file for reading from its start; false when it cannot.
  bool open(const std::string& name);
  int unit() const { return unit_; }

 private:
  fortran_io::Runtime_Error_Kept kept_;
  int unit_ = -1;
};

}  // namespace tlvr::numor_data::detail
