// Machinery the units of the numor module share: the numor's lines and text
// columns, block reads by kind and occurrence, header values by position,
// the messages of frames and numors, the guard that keeps the failure of a
// block a reader needs, and the check of array sizes read from a header.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_numor_data.h"

namespace tlvr::numor_data::detail {

// Width of a numor line in memory and of the A-block text most readers take.
inline constexpr std::size_t numor_line_width = 80;
// Values the data lines of one line hold at most (I blocks: ten).
inline constexpr long long most_values_per_line = 10;
// Time and angles stand in thousandths in the files.
inline constexpr float thousandth = 0.001f;

// ---- Failures of blocks a reader needs ------------------------------------------
// The block readers clear err_numor on entry, so a failed block would be
// forgotten once a later block reads well. While a reader runs, the first
// failure of a block (bad marker, a count the numor cannot hold, a field
// that is not a number) is kept here; a text line missing from an R, A or S
// block is not a failure of the data and is not kept.
inline bool keeping_block_failures = false;
inline std::optional<std::string> kept_block_failure;

// Raises a block's failure and keeps it when a reader runs.
void block_failure(std::string_view message);

// One instrument reader's run: it starts keeping block failures, and on
// every return raises the first kept one again unless the reader failed by
// itself (fail), whose message then stands.
class Reader_Run {
 public:
  Reader_Run();
  ~Reader_Run();
  Reader_Run(const Reader_Run&) = delete;
  Reader_Run& operator=(const Reader_Run&) = delete;
  // The reader's own failure.
  void fail(std::string_view message);

 private:
  bool saved_keeping_;
  std::optional<std::string> saved_kept_;
  bool failed_ = false;
};

// ---- Lines and texts ------------------------------------------------------------
// Reads every line of a numor file, each cut to 80 characters; false when
// the file has no line (missing, unreadable or empty).
bool read_numor_lines(std::string_view file_name, std::vector<std::string>& lines);

// Counts and locates the blocks of the lines.
void locate_numor_blocks(std::span<const std::string> lines);

// Characters first..last (from 1) of a text, blanks where it is shorter.
std::string columns(std::string_view text, int first, int last);

// Characters 5-14, three blanks and 15-32 of an instrument text: the header
// of a record.
std::string header_of(std::string_view text);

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

// ---- Sizes read from a header -------------------------------------------------------
// True when an array of rows x columns (negative extents count as 0) can be
// filled from `file_values` values: a damaged header count must not make a
// reader take all memory for an array no file line can fill.
bool sizes_fit(long long rows, long long columns, long long file_values);
// The message of a header whose sizes exceed the file.
std::string oversized_message(std::string_view file_name);

}  // namespace tlvr::numor_data::detail
