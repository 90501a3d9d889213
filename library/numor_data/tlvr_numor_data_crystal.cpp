// Readers of the single-crystal instruments KS8, KR4 and KQ6: the scan's
// header and every frame, read from the whole numor; and the header fields
// the frame-file reader of KP1 shares with them.
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"

namespace tlvr::numor_data {

namespace {

// What distinguishes the three readers.
struct Crystal_Reader {
  const char* code;
  const char* point_detector_message;  // nullptr: numors of either detector are read
  bool exact_frames;                   // frames must hold exactly n_angles + 3 values
  bool q_scan_from_frames;             // six or more frame values make a q-scan
};

constexpr Crystal_Reader ks8{"KS8", nullptr, false, true};
constexpr Crystal_Reader kr4{"KR4", "This numor was made using Point detector in the KR4 Instrument", false, true};
constexpr Crystal_Reader kq6{"KQ6", "This numor was made using Point detector in the KQ6 Instrument", true, false};

// Frames of four values at the least: time, monitor, total counts, an angle.
constexpr int fewest_frame_values = 4;
constexpr int q_scan_frame_values = 6;

void load_crystal_numor(std::string_view file_name, Crystal_Scan_Type& scan, const Crystal_Reader& reader) {
  detail::reset_for_reading(scan);
  detail::Reader_Run run;
  if (run.open(file_name, {}, detail::unreadable_text(reader.code), "") == 0) return;
  const auto& lines = run.lines;
  if (!detail::a_block_holds_code(lines, reader.code)) {
    run.fail(std::string("This numor does not correspond with ") + reader.code + " Format");
    return;
  }
  const detail::Crystal_Header_Rules rules{reader.point_detector_message, true};
  if (!detail::read_crystal_header(lines, scan, rules, run) || header_only) return;
  // The frame count stands as value 7 of I block 1, the block the header
  // read last.
  if (n_block_ints >= 7 && !detail::frames_declared_held(run, lines, detail::int_block_place, 7, scan.n_frames))
    return;

  const long long rows = static_cast<long long>(scan.n_angles) + 3;
  if (!detail::allocate_frames(scan, rows, scan.n_frames, detail::file_values(lines), run)) return;
  bool q_scan = false;
  for (int j = 1; j <= scan.n_frames; ++j) {
    detail::read_F(lines, j + 1);
    const int m = n_block_reals;
    const bool refused = reader.exact_frames ? m < 1 || m != rows : m >= 1 && m < fewest_frame_values;
    if (refused) {
      run.fail(detail::crystal_frame_message(j, scan.numor));
      return;
    }
    if (!detail::frame_values_sound(run, lines)) return;
    detail::store_frame_values(scan.frame_values, j);
    if (reader.q_scan_from_frames && m >= q_scan_frame_values) q_scan = true;
    detail::read_I(lines, j + 1);
    if (n_block_ints != scan.n_pixels) {
      run.fail(detail::crystal_counts_message(j) +
               detail::held_values_text(Block_Kind::I, j + 1, n_block_ints, scan.n_pixels));
      return;
    }
    if (!detail::ints_are_counts(run, lines, 1, n_block_ints)) return;
    detail::store_counts(scan.counts, j);
  }
  if (q_scan) scan.scan_type = "q-scan";
}

}  // namespace

void Load_Scan_KS8(std::string_view file_name, Crystal_Scan_Type& scan) { load_crystal_numor(file_name, scan, ks8); }

void Load_Scan_KR4(std::string_view file_name, Crystal_Scan_Type& scan) { load_crystal_numor(file_name, scan, kr4); }

void Load_Scan_KQ6(std::string_view file_name, Crystal_Scan_Type& scan) { load_crystal_numor(file_name, scan, kq6); }

namespace detail {

bool a_block_holds_code(std::span<const std::string> lines, std::string_view code) {
  int n_chars = 0;
  std::string text;
  read_A(lines, 1, n_chars, text);
  return columns(text, 1, 4).find(code) != std::string::npos;
}

bool read_crystal_header(std::span<const std::string> lines, Crystal_Scan_Type& scan, const Crystal_Header_Rules& rules,
                         Reader_Run& run) {
  read_R(lines, 1, scan.numor);
  read_instrument_and_header(lines, scan);
  if (read_title_and_scan_type(lines, scan) && rules.blank_scan_type_is_q_scan &&
      text::trimmed_length(scan.scan_type) == 0)
    scan.scan_type = "q-scan";
  read_I(lines, 1);
  if (n_block_ints >= 1) {
    if (rules.point_detector_message) {
      int detector = 0;
      take_int(2, detector);
      if (detector != 2) {
        run.fail(rules.point_detector_message);
        return false;
      }
    }
    take_frame_header_ints(scan);
    // A negative frame count is damage: the numor's frames cannot be read.
    if (!frame_count_sound(run, lines, 7)) return false;
  }
  read_F(lines, 1);
  // Every value taken below is a number: the reflections' range, the angles,
  // the UB matrix, the wavelength, the scan and the sample's conditions.
  constexpr std::array<std::array<int, 2>, 7> taken{{{1, 7}, {9, 18}, {22, 27}, {30, 30}, {36, 39}, {43, 43}, {46, 50}}};
  for (const auto& [first, last] : taken)
    if (!reals_are_finite(run, lines, first, last)) return false;
  if (n_block_reals >= 1) {
    take_reals(1, scan.hkl_min);
    take_reals(4, scan.angles);
    for (int i = 0; i < 3; ++i) take_reals(9 + 3 * i, scan.ub[static_cast<std::size_t>(i)]);
    take_real(18, scan.wavelength);
    take_reals(22, scan.hkl_max);
    take_reals(25, scan.delta_hkl);
    take_real(30, scan.parameter_30);
    take_reals(36, scan.scan);
    take_real(39, scan.preset);
    take_real(43, scan.coupling_factor);
    take_reals(46, scan.conditions);
  }
  return true;
}

std::string crystal_frame_message(int frame, int numor) {
  return "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " + frame_number_text(frame) +
         ", Numor:" + six_digit_numor(numor);
}

bool frame_values_sound(Reader_Run& run, std::span<const std::string> lines) {
  return reals_are_counts(run, lines, 1, 3) && reals_are_finite(run, lines, 4, n_block_reals);
}

std::string crystal_counts_message(int frame) { return "Problem reading Counts in the Frame: " + frame_number_text(frame); }

}  // namespace detail

}  // namespace tlvr::numor_data
