// The efficiency file "vantor-2006.eff" of the working directory: one line a
// point or list position, the index (I5), an x shift and a divisor of the
// intensity (two F14.5). The smoothing writes raw/smoothed ratios into it,
// the multiply-shift dialog its accumulated shifts and multipliers, and the
// efficiency correction applies such a file point by point.
#pragma once

#include <string>
#include <vector>

namespace vantor2006 {

inline constexpr const char* efficiency_file_name = "vantor-2006.eff";
inline constexpr const char* efficiency_write_error = "Unable to write the file vantor-2006.eff";

// Writes line k = 1..size as k, shifts[k - 1], divisors[k - 1] into `file`
// (created, or replacing the one there); false when it cannot be written.
bool Write_Efficiency_File(const std::string& file, const std::vector<float>& shifts,
                           const std::vector<float>& divisors);

// The x shifts and divisors read from an efficiency file, n entries each
// (shift 0, divisor 1.0 where no line sets them): each read takes the next
// three numbers (an integer index, then two reals; blanks or commas between
// them) from the start of a line, goes on onto the following lines when a
// line holds fewer and passes over the rest of a line that holds more. The
// reading stops at the end of the file and at the first value that is not a
// number of its kind; at most n reads are made; a read whose index lies
// outside 1..n is passed over. Divisors below 0.0001 become 1.0. False when
// the file cannot be opened.
struct Efficiency_Table {
  std::vector<float> shifts, divisors;
};
bool Read_Efficiency_File(const std::string& file, int n, Efficiency_Table& table);

// The accumulated changes of "Multiply Y / Shift X" by list position (1 to
// 2000, entry 0 unused): the sum of the x shifts and the product of the
// multipliers applied to position k since the start of the program. They
// belong to list positions, not to profiles: no reset, deletion or sort of
// the list touches them.
inline std::vector<float> Accumulated_Shift(2001, 0.0f);
inline std::vector<float> Accumulated_Multiplier(2001, 1.0f);

inline constexpr int dialog_multiply = 159, grid_multiply = 1527, field_set_shift = 1530, button_set_shift = 1528,
                     field_set_multiplier = 1531, button_set_multiplier = 1529, field_normalize_to = 1666,
                     button_normalize = 1665, button_multiply_all = 1332, button_multiply_none = 1333,
                     button_multiply_apply = 1532, button_multiply_save = 1534, button_multiply_close = 1533;

// Command 40162, dialog 159: per profile an x shift and an intensity
// multiplier, applied to the ticked profiles at each "Apply" (x, y, the
// variances by the square of the multiplier, the intensity range), and
// saved as accumulated into "vantor-2006.eff" (position k, its shift, the
// inverse of its multiplier). error after "Close" ("Cancelled") or an
// "Apply" with no profile ticked.
void Multiply_Shift_Normalize(bool& error, std::string& message);
// Command 40163: the efficiency file the user picks corrects every profile
// point by point: x(i) grows by shift i, y(i) is divided by divisor i.
// error when the profiles hold no point, the picker is cancelled
// ("Cancelled") or the file cannot be opened; nothing is changed then.
void Apply_Efficiency(bool& error, std::string& message);

}  // namespace vantor2006
