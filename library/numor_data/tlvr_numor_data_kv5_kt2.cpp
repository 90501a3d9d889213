// Readers of the powder instruments KV5 (frames, each with its own time,
// monitor, total counts, angles and cell counts) and KT2 (nine detector
// banks of 64 cells, kept as nine frames).
#include <array>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::numor_data {

namespace {

constexpr int kt2_bank_cells = 64;

// The code of a numor in characters 1-4 of A block 1, letter case ignored.
bool a_block_names(std::span<const std::string> lines, std::string_view code) {
  int n_chars = 0;
  std::string text;
  detail::read_A(lines, 1, n_chars, text);
  // Only the file's text is raised to upper case, so the code must be passed in upper case. The
  // three letters may begin in column 1 or 2 of the four: "kv5 " and " KV5" both match.
  return string_utilities::u_case(detail::columns(text, 1, 4)).find(code) != std::string::npos;
}

// KT2 titles stand between "Title" and "Subtitle", after the first colon.
void take_kt2_title(const std::string& text, std::string& title) {
  const std::size_t p = text.find("Title");
  if (p == std::string::npos) return;
  const std::size_t q = text.find("Subtitle");
  // The search skips the five letters of "Title" itself. A "Subtitle" that is absent or stands
  // ahead of this point leaves the title as it was, and the second test also keeps q - from below
  // from wrapping round.
  const std::size_t from = p + 5;
  if (q == std::string::npos || q < from) return;
  const std::string_view between = std::string_view(text).substr(from, q - from);
  const std::size_t first = between.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  const std::string_view adjusted = between.substr(first);
  const std::size_t colon = adjusted.find(':');
  // With "Title : Ni powder Subtitle" the adjusted text starts at the colon, and what follows it,
  // up to "Subtitle", becomes the title. Text without a colon changes nothing.
  if (colon != std::string_view::npos) title = text::cut_to(adjusted.substr(colon + 1), title_width);
}

}  // namespace

// ---- KV5 ---------------------------------------------------------------------------

void Load_Scan_KV5(std::string_view file_name, Powder_Scan_Type& scan) {
  detail::reset_for_reading(scan);
  detail::Reader_Run run;
  // No layouts are handed over, so the instrument is told from A block 1 just below, before any
  // value is taken into the record.
  if (run.open(file_name, {}, detail::unreadable_text("KV5"), "") == 0) return;
  const auto& lines = run.lines;
  if (!a_block_names(lines, "KV5")) {
    run.fail("This numor does not correspond to KV5 Format");
    return;
  }
  detail::read_R(lines, 1, scan.numor);
  detail::read_instrument_and_header(lines, scan);
  detail::read_title_and_scan_type(lines, scan);
  detail::read_I(lines, 1);
  if (n_block_ints >= 1) detail::take_frame_header_ints(scan);
  detail::read_F(lines, 1);
  // The tests run from left to right and the first that fails ends the reading, so the scan values
  // 36 to 38 are taken only after they have been found finite.
  if (!detail::take_wavelength(run, lines, 18, scan.wavelength) || !detail::reals_are_finite(run, lines, 36, 38) ||
      !detail::take_conditions(run, lines, 46, scan.conditions))
    return;
  detail::take_reals(36, scan.scan);

  // Each frame holds time, monitor and total counts ahead of its angles, so 5 angles give 8 rows.
  // The sum is formed in long long because n_angles comes from the file and could overflow an int.
  const long long rows = static_cast<long long>(scan.n_angles) + 3;
  if (!detail::allocate_frames(scan, rows, scan.n_frames, detail::file_values(lines), run)) return;
  scan.time = 0.0f;
  if (scan.n_frames < 1) return;  // no frame: monitor stays 0

  float time = 0.0f, monitor = 0.0f;
  for (int j = 1; j <= scan.n_frames; ++j) {
    detail::read_F(lines, j + 1);
    // The length must match exactly, since the block fills one column of frame_values. The test
    // for an empty block matters by itself when n_angles is -3: rows is then 0 and an empty block
    // would equal it.
    if (n_block_reals < 1 || n_block_reals != rows) {
      run.fail("Problem reading Time, Monitor, Counts, Angles parameters in Frame: " + detail::frame_number_text(j) +
               " Numor:" + detail::six_digit_numor(scan.numor));
      return;
    }
    // Time, monitor and total counts are counters; the angles numbers.
    if (!detail::reals_are_counts(run, lines, 1, 3) || !detail::reals_are_finite(run, lines, 4, n_block_reals)) return;
    detail::store_frame_values(scan.frame_values, j);
    time += scan.frame_values(1, j);
    monitor += scan.frame_values(2, j);
    // The running sums are stored in every pass so that a header-only reading, which leaves just
    // below, already has the time and monitor of frame 1.
    scan.time = time;
    scan.monitor = monitor;
    if (header_only) return;  // frame 1 alone, no counts
    detail::read_I(lines, j + 1);
    if (n_block_ints != scan.n_pixels) {
      run.fail("Problem reading Counts in Frame: " + detail::frame_number_text(j) +
               detail::held_values_text(Block_Kind::I, j + 1, n_block_ints, scan.n_pixels));
      return;
    }
    if (!detail::ints_are_counts(run, lines, 1, n_block_ints)) return;
    detail::store_counts(scan.counts, j);
  }
  // Time stays the total over the frames while monitor becomes the mean: three frames of 10 time
  // units with monitors 100, 110 and 120 give time 30 and monitor 110. The division is reached
  // only with at least one frame.
  scan.monitor = monitor / static_cast<float>(scan.n_frames);
}

// ---- KT2 ---------------------------------------------------------------------------

void Load_Scan_KT2(std::string_view file_name, Powder_Scan_Type& scan) {
  detail::reset_for_reading(scan);
  detail::Reader_Run run;
  if (run.open(file_name, {}, detail::unreadable_text("KT2"), "") == 0) return;
  const auto& lines = run.lines;
  if (!a_block_names(lines, "KT2")) {
    run.fail("This numor does not correspond with KT2 Format");
    return;
  }
  // The dimensions are fixed by the instrument and not read from the file, so both arrays exist
  // before the first block is read, in a header-only reading too.
  scan.n_frames = kt2_banks;
  scan.n_pixels = kt2_bank_cells;
  scan.counts.allocate(kt2_bank_cells, kt2_banks);
  scan.frame_values.allocate(kt2_banks, kt2_banks);

  detail::read_R(lines, 1, scan.numor);
  detail::read_instrument_and_header(lines, scan);
  scan.instrument = string_utilities::u_case(scan.instrument);
  int n_chars = 0;
  std::string text;
  detail::read_A(lines, 2, n_chars, text);
  if (n_chars >= 1) {
    take_kt2_title(text, scan.title);
    scan.scan_type = "2Theta";
  }
  detail::read_F(lines, 1);
  if (!detail::take_wavelength(run, lines, 5, scan.wavelength)) return;
  if (n_block_reals >= 1) {
    // Values 1 and 2 are counters and 11 and 12 plain numbers, so they are tested differently, and
    // before any of them is stored.
    if (!detail::reals_are_counts(run, lines, 1, 2) || !detail::reals_are_finite(run, lines, 11, 12)) return;
    detail::take_real(1, scan.monitor);
    detail::take_real(2, scan.time);
    detail::take_real(12, scan.scan[0]);
    // Twelve values in the array's column order from element (1, 1): time,
    // monitor, the detector angle, then values 31 to 39.
    constexpr std::array<int, 12> sources{2, 1, 11, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    // With nine rows to a column, e = 0 to 8 fills column 1 and e = 9 to 11 the first three rows
    // of column 2: value 31 goes to element (4, 1) and value 37 to (1, 2).
    for (std::size_t e = 0; e < sources.size(); ++e)
      detail::take_real(sources[e], scan.frame_values.data[e]);
  }
  detail::read_F(lines, 2);
  if (!detail::reals_are_finite(run, lines, 1, 3)) return;
  if (n_block_reals >= 1) {
    // The block holds the three temperatures in the reverse of the record's order, which is set
    // point, regulation, sample: value 1 is therefore stored last and value 3 first.
    detail::take_real(1, scan.conditions[2]);
    detail::take_real(2, scan.conditions[1]);
    detail::take_real(3, scan.conditions[0]);
  }
  if (header_only) return;
  for (int bank = 1; bank <= kt2_banks; ++bank) {
    detail::read_I(lines, bank);
    // A bank of any other length is refused, as its counts would not fill the 64 rows of its
    // column.
    if (n_block_ints != kt2_bank_cells) {
      run.fail("Problem reading Counts for Detector " + detail::frame_number_text(bank) + " for KT2 Instrument" +
               detail::held_values_text(Block_Kind::I, bank, n_block_ints, kt2_bank_cells));
      return;
    }
    if (!detail::ints_are_counts(run, lines, 1, n_block_ints)) return;
    detail::store_counts(scan.counts, bank);
  }
}

}  // namespace tlvr::numor_data
