// Readers of the powder instruments KX7 (a bank of cells scanned over many
// frames) and KW3 (one frame of a position-sensitive detector, in three
// block layouts).
#include <array>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::numor_data {

namespace {

using detail::Layout;

// Block counts, in kind order, of the numors each reader takes.
constexpr std::array<Layout, 1> kx7_layouts{{{1, 2, 1, 1, 2, 0, 0}}};
constexpr std::array<Layout, 3> kw3_layouts{{
    {1, 2, 1, 2, 2, 0, 0},  // frame values in a second F block, counts in the second I block
    {1, 2, 1, 1, 2, 0, 0},  // monitor, time, start and counts in the second I block
    {1, 2, 1, 2, 1, 0, 0},  // real counts in the second F block
}};

// KX7 frames are 29 integers: monitor, time, 2-theta, a fourth value and 25 cells.
constexpr int kx7_frame_width = 29;
constexpr int kx7_frame_cells = 25;
// KW3 numors from this one on are measured with the finer step.
constexpr int kw3_fine_step_numor = 102577;

// Title from A block 2, when it holds characters.
void read_title(std::span<const std::string> lines, Powder_Scan_Type& scan) {
  int n_chars = 0;
  std::string text;
  detail::read_A(lines, 2, n_chars, text);
  if (n_chars >= 1) scan.title = text::cut_to(text, title_width);
}

float int_value(int k) {
  int v = 0;
  detail::take_int(k, v);
  return static_cast<float>(v);
}

}  // namespace

// ---- KX7 ---------------------------------------------------------------------------

void Load_Scan_KX7(std::string_view file_name, Powder_Scan_Type& scan) {
  detail::reset_for_reading(scan);
  detail::Reader_Run run;
  if (run.open(file_name, kx7_layouts, detail::unreadable_text("KX7"), "This numor does not correspond with KX7 Format") == 0)
    return;
  const auto& lines = run.lines;

  detail::read_R(lines, 1, scan.numor);
  detail::read_instrument_and_header(lines, scan);
  if (string_utilities::u_case(scan.instrument).find("KX7") == std::string::npos) {
    run.fail("This numor does not correspond with KX7 Format");
    return;
  }
  read_title(lines, scan);
  detail::read_I(lines, 1);
  if (n_block_ints >= 1) {
    detail::take_int(4, scan.principal_angle);
    detail::take_int(5, scan.n_angles);
    detail::take_int(7, scan.n_frames);
    detail::take_int(24, scan.n_pixels);
  }
  detail::read_F(lines, 1);
  if (!detail::take_wavelength(run, lines, 18, scan.wavelength) ||
      !detail::take_conditions(run, lines, 46, scan.conditions))
    return;
  scan.scan_type = "2theta";
  if (header_only) return;

  const long long rows = static_cast<long long>(scan.n_angles) + 2;
  if (!detail::allocate_frames(scan, rows, scan.n_frames, detail::file_values(lines), run)) return;

  detail::read_I(lines, 2);
  if (n_block_ints < 1) return;
  // Any other frame layout would put values into the wrong cells.
  const long long per_frame = static_cast<long long>(scan.n_pixels) + rows;
  if (per_frame != kx7_frame_width || scan.n_pixels < 0 || scan.n_pixels > kx7_frame_cells ||
      n_block_ints != static_cast<long long>(scan.n_frames) * per_frame) {
    run.fail("Counts problems in Numor format for KX7 Instrument");
    return;
  }
  for (int j = 1; j <= scan.n_frames; ++j) {
    const int base = kx7_frame_width * (j - 1);
    // Monitor, time and the cells are counters; the angles are not.
    if (!detail::ints_are_counts(run, lines, base + 1, base + 2) ||
        !detail::ints_are_counts(run, lines, base + 5, base + 4 + scan.n_pixels))
      return;
  }
  for (int j = 1; j <= scan.n_frames; ++j) {
    const int base = kx7_frame_width * (j - 1);
    scan.frame_values(2, j) = int_value(base + 1);
    scan.frame_values(1, j) = detail::thousandth * int_value(base + 2);
    scan.frame_values(3, j) = detail::thousandth * int_value(base + 3);
    for (int cell = 1; cell <= scan.n_pixels; ++cell) scan.counts(cell, j) = int_value(base + 4 + cell);
  }
  float time = 0.0f, monitor = 0.0f;
  for (int j = 1; j <= scan.n_frames; ++j) {
    time += scan.frame_values(1, j);
    monitor += scan.frame_values(2, j);
  }
  scan.time = time;
  scan.monitor = monitor / static_cast<float>(scan.n_frames);
}

// ---- KW3 ---------------------------------------------------------------------------

void Load_Scan_KW3(std::string_view file_name, Powder_Scan_Type& scan) {
  detail::reset_for_reading(scan);
  detail::Reader_Run run;
  const int layout =
      run.open(file_name, kw3_layouts, detail::unreadable_text("KW3"), "This numor does not correspond with KW3 Format");
  if (layout == 0) return;
  const auto& lines = run.lines;

  Init_Powder_Scan(scan);
  scan.scan_type = "2theta";
  scan.n_frames = 1;
  detail::read_R(lines, 1, scan.numor);
  scan.scan[1] = scan.numor < kw3_fine_step_numor ? 0.2f : 0.1f;
  detail::read_instrument_and_header(lines, scan);
  if (!detail::instrument_named(run, scan.instrument)) return;
  read_title(lines, scan);
  detail::read_I(lines, 1);
  // The detector cells the descriptors declare (value 24): layout 1 reads
  // them; in layouts 2 and 3 the value is 0 or the number of counts.
  int declared_cells = 0;
  detail::take_int(24, declared_cells);
  const long long descriptor_marker = detail::int_block_place.marker_line;
  if (n_block_ints >= 1) {
    if (layout == 1) {
      detail::take_int(4, scan.principal_angle);
      detail::take_int(5, scan.n_angles);
      detail::take_int(9, scan.angle_calc_type);
      detail::take_int(24, scan.n_pixels);
      detail::take_ints(25, std::span<int>(scan.descriptors).first(7));
    } else {
      detail::take_int(8, scan.descriptors[0]);
    }
  }
  detail::read_F(lines, 1);
  switch (layout) {
    case 1:
      if (!detail::reals_are_finite(run, lines, 7, 7) || !detail::take_wavelength(run, lines, 18, scan.wavelength) ||
          !detail::take_conditions(run, lines, 46, scan.conditions))
        return;
      detail::take_real(7, scan.scan[0]);
      break;
    case 2:
      if (!detail::take_wavelength(run, lines, 18, scan.wavelength) ||
          !detail::take_conditions(run, lines, 46, std::span<float>(scan.conditions).first(3)))
        return;
      break;
    default:
      // Monitor and time are counters, the start angle a number.
      if (!detail::reals_are_counts(run, lines, 1, 2) || !detail::reals_are_finite(run, lines, 3, 3) ||
          !detail::take_conditions(run, lines, 15, std::span<float>(scan.conditions).first(3)) ||
          !detail::take_wavelength(run, lines, 18, scan.wavelength))
        return;
      detail::take_real(1, scan.monitor);
      detail::take_real(2, scan.time);
      detail::take_real(3, scan.scan[0]);
      break;
  }

  // A layout-1 numor without one of its blocks has the block counts of
  // layout 2 or 3; its counts would be taken from the wrong block.
  const auto counts_declared = [&](int counts) {
    if (layout == 1 || declared_cells <= 0 || declared_cells == counts) return true;
    run.fail(" Block I-Type at line " + std::to_string(descriptor_marker) + " declares " +
             std::to_string(declared_cells) + " detector cells (value 24), but the numor holds " +
             std::to_string(counts) + " counts: a block of the numor is missing");
    return false;
  };
  if (layout == 1) {
    const long long rows = static_cast<long long>(scan.n_angles) + 4;
    if (!detail::allocate_frames(scan, rows, 1, detail::file_values(lines), run)) return;
    scan.monitor = 0.0f;
    scan.time = 0.0f;
    detail::read_F(lines, 2);
    if (n_block_reals < 1) {
      run.fail("Problem reading Time, Monitor, Counts, Angles parameters in Numor:" +
               detail::six_digit_numor(scan.numor));
      return;
    }
    if (!detail::reals_are_counts(run, lines, 1, 3) || !detail::reals_are_finite(run, lines, 4, n_block_reals)) return;
    detail::store_frame_values(scan.frame_values, 1);
    if (scan.frame_values.rows >= 1) scan.time = scan.frame_values(1, 1);
    if (scan.frame_values.rows >= 2) scan.monitor = scan.frame_values(2, 1);
    if (header_only) return;
    detail::read_I(lines, 2);
    if (n_block_ints != scan.n_pixels) {
      run.fail("Problem reading Counts in Numor:" + detail::six_digit_numor(scan.numor) +
               detail::held_values_text(Block_Kind::I, 2, n_block_ints, scan.n_pixels));
      return;
    }
    if (!detail::ints_are_counts(run, lines, 1, n_block_ints)) return;
    detail::store_counts(scan.counts, 1);
  } else if (layout == 2) {
    detail::read_I(lines, 2);
    if (n_block_ints < 1) return;
    // Monitor, time and the counts are counters; the start angle is not.
    if (!detail::ints_are_counts(run, lines, 1, 2) || !detail::ints_are_counts(run, lines, 4, n_block_ints)) return;
    if (!counts_declared(n_block_ints - 3)) return;
    scan.n_pixels = n_block_ints - 3;
    if (n_block_ints >= 1) scan.monitor = int_value(1);
    if (n_block_ints >= 2) scan.time = detail::thousandth * int_value(2);
    if (n_block_ints >= 3) scan.scan[0] = detail::thousandth * int_value(3);
    if (header_only || scan.n_pixels <= 0) return;
    scan.counts.allocate(scan.n_pixels, 1);
    detail::store_counts(scan.counts, 1, 4);
  } else {
    detail::read_F(lines, 2);
    if (n_block_reals < 1) return;
    if (!counts_declared(n_block_reals) || !detail::reals_are_counts(run, lines, 1, n_block_reals)) return;
    scan.n_pixels = n_block_reals;
    if (header_only) return;
    scan.counts.allocate(scan.n_pixels, 1);
    for (int k = 1; k <= scan.n_pixels; ++k) scan.counts(k, 1) = block_reals[static_cast<std::size_t>(k - 1)];
  }
}

}  // namespace tlvr::numor_data
