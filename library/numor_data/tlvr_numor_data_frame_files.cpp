// Frame files of the single-crystal instrument KP1: the layout measured on
// frame 1, the header read once per record and file, and only the frames
// asked for read from the file the module keeps open.
#include <algorithm>   // max
#include <filesystem>  // exists, file_size
#include <fstream>     // filebuf
#include <string>
#include <system_error>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"

namespace tlvr::numor_data {

namespace {

// The frame file the module keeps open between calls, and the byte offset
// of every frame start reached so far (frame k at frame_starts[k - 1]) for
// the layout it was measured with: frames have equal line counts but not
// equal lengths, so stepping back seeks to a remembered start. The file is
// closed when another one is opened and when the program ends.
struct Frame_File {
  std::string name;
  std::filebuf file;
  int header_lines = -1;
  int frame_lines = -1;
  std::vector<std::streamoff> frame_starts;
};
Frame_File frame_file;

using traits = std::filebuf::traits_type;

bool file_exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

// Why `name` cannot be read as a frame file: missing, or a folder or other
// thing that is not a file (a read of a folder fails with an exception);
// empty when it is a regular file.
std::string unreadable_reason(const std::string& name) {
  if (!file_exists(name)) return " The file " + name + " does not exist.";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return " " + name + " is a folder or another thing, not a file.";
  return {};
}

// Makes `name` the open frame file; the file open before is closed.
bool open_frame_file(const std::string& name) {
  if (frame_file.file.is_open() && frame_file.name == name) return true;
  frame_file.file.close();
  frame_file.name.clear();
  frame_file.header_lines = frame_file.frame_lines = -1;
  frame_file.frame_starts.clear();
  if (!unreadable_reason(name).empty()) return false;
  if (!frame_file.file.open(name, std::ios::in | std::ios::binary)) return false;
  frame_file.name = name;
  return true;
}

std::streamoff position() { return frame_file.file.pubseekoff(0, std::ios::cur, std::ios::in); }
void seek(std::streamoff offset) { frame_file.file.pubseekpos(offset, std::ios::in); }
void rewind() { seek(0); }

// The next line of the open file into `line` (whole, without the line
// end: the caller cuts it to the numor's 80 columns with keep_numor_lines),
// or only passed over when `line` is null; false at the end of the file.
bool next_line(std::string* line) {
  std::filebuf& f = frame_file.file;
  if (line) line->clear();
  // A read the system refuses is taken as the end of the file: the callers
  // then report the file cut short.
  try {
    traits::int_type c = f.sbumpc();
    if (traits::eq_int_type(c, traits::eof())) return false;
    for (; !traits::eq_int_type(c, traits::eof()) && c != '\n'; c = f.sbumpc())
      if (line) *line += traits::to_char_type(c);
    if (line && !line->empty() && line->back() == '\r') line->pop_back();
  } catch (const std::ios_base::failure&) {
    return false;
  }
  return true;
}

bool is_frame_marker(const std::string& line) { return detail::marker_kind(line) == static_cast<int>(Block_Kind::S); }

void fail_with(std::string_view message) { raise_error(err_numor, err_numor_message, message); }

// The layout of the open file: the lines before its first marker line and
// the lines of frame 1. The error state is cleared first; false with its
// message when the file is missing, has no header or no frame.
bool measure_frame_file(const std::string& name, int& header_lines, int& frame_lines) {
  Init_Err_Numor();
  frame_lines = 1;
  header_lines = 0;
  if (const std::string reason = unreadable_reason(name); !reason.empty()) {
    fail_with(reason);
    return false;
  }
  if (!open_frame_file(name)) {
    fail_with(" The file " + name + " cannot be opened.");
    return false;
  }
  rewind();
  std::string line;
  bool marker = false;
  while (!marker && next_line(&line)) {
    marker = is_frame_marker(line);
    if (!marker) ++header_lines;
  }
  if (header_lines == 0) {
    fail_with(" " + name + " has no header.");
    return false;
  }
  while (next_line(&line) && !is_frame_marker(line)) ++frame_lines;
  if (frame_lines == 1) {
    fail_with(" " + name + " has no frame.");
    return false;
  }
  rewind();
  return true;
}

// The header step: the record reset and named after the file, the layout
// measured, the header lines read and their fields taken. False when it
// failed (a header block missing included), so that the next call reads
// the header again.
bool read_frame_file_header(const std::string& name, Crystal_Scan_Type& scan, detail::Reader_Run& run) {
  Init_Crystal_Scan(scan);
  scan.file_name = text::cut_to(name, file_name_width);
  if (!measure_frame_file(name, scan.header_lines, scan.frame_lines)) return false;
  // Frame starts are found again from this header on.
  frame_file.header_lines = frame_file.frame_lines = -1;
  frame_file.frame_starts.clear();
  std::vector<std::string> lines(static_cast<std::size_t>(scan.header_lines));
  rewind();
  for (std::string& line : lines) next_line(&line);
  detail::keep_numor_lines(lines);
  detail::locate_numor_blocks(lines);
  if (!detail::a_block_holds_code(lines, "KP1")) {
    run.fail("This numor does not match with KP1 Format");
    return false;
  }
  const detail::Crystal_Header_Rules rules{nullptr, false};
  detail::read_crystal_header(lines, scan, rules, run);
  return !detail::kept_block_failure;
}

// Puts the file at the start of frame 1 of the record's layout; false when
// the file ends first.
bool go_to_first_frame(const Crystal_Scan_Type& scan) {
  if (frame_file.header_lines == scan.header_lines && frame_file.frame_lines == scan.frame_lines &&
      !frame_file.frame_starts.empty()) {
    seek(frame_file.frame_starts.front());
    return true;
  }
  frame_file.header_lines = scan.header_lines;
  frame_file.frame_lines = scan.frame_lines;
  frame_file.frame_starts.clear();
  rewind();
  for (int i = 0; i < scan.header_lines; ++i)
    if (!next_line(nullptr)) return false;
  frame_file.frame_starts.push_back(position());
  return true;
}

// Puts the file at the start of frame t, from the nearest start reached;
// false when the file ends first.
bool go_to_frame(int t) {
  auto& starts = frame_file.frame_starts;
  if (static_cast<std::size_t>(t) <= starts.size()) {
    seek(starts[static_cast<std::size_t>(t - 1)]);
    return true;
  }
  seek(starts.back());
  while (starts.size() < static_cast<std::size_t>(t)) {
    for (int i = 0; i < frame_file.frame_lines; ++i)
      if (!next_line(nullptr)) return false;
    starts.push_back(position());
  }
  return true;
}

// The frames a call reads: those of `frames` within 1..n_frames, in order,
// or every frame.
std::vector<int> frames_to_read(const Crystal_Scan_Type& scan, std::optional<std::span<const int>> frames) {
  std::vector<int> selected;
  if (frames) {
    for (int v : *frames)
      if (v >= 1 && v <= scan.n_frames) selected.push_back(v);
  } else {
    for (int v = 1; v <= scan.n_frames; ++v) selected.push_back(v);
  }
  return selected;
}

// Frames the file could hold at the most: every line takes one byte or more.
long long most_frames_in(const std::string& name, int frame_lines) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(name, ec);
  return ec ? 0 : static_cast<long long>(bytes) / std::max(frame_lines, 1) + 1;
}

}  // namespace

namespace detail {

std::string frame_file_name() { return frame_file.file.is_open() ? frame_file.name : std::string(); }

}  // namespace detail

void Count_Frame_Lines(std::string_view file_name, int& header_lines, int& frame_lines) {
  measure_frame_file(std::string(text::trimmed(file_name)), header_lines, frame_lines);
}

void Load_Scan_KP1(std::string_view file_name, Crystal_Scan_Type& scan, std::optional<std::span<const int>> frames) {
  Init_Err_Numor();
  detail::Reader_Run run;
  const std::string name(text::trimmed(file_name));
  run.set_file(name);
  if (const std::string reason = unreadable_reason(name); !reason.empty()) {
    run.fail(reason);
    return;
  }
  if (!open_frame_file(name)) {
    run.fail(" The file " + name + " cannot be opened.");
    return;
  }
  if (text::trimmed(scan.file_name) != text::cut_to(name, file_name_width) && !read_frame_file_header(name, scan, run)) {
    scan.file_name.clear();
    return;
  }
  if (header_only) return;

  scan.selected_frames.clear();
  const bool every_frame = !frames;
  if (every_frame && scan.n_frames > most_frames_in(name, scan.frame_lines)) {
    run.fail(detail::oversized_message(scan.n_frames, scan.n_pixels));
    return;
  }
  std::vector<int> selected = frames_to_read(scan, frames);
  if (selected.empty() && !every_frame) {
    run.fail(" Invalid frames selection.");
    return;
  }
  scan.selected_frames = selected;
  const int s = static_cast<int>(selected.size());
  // Every call starts from frame 1, wherever the file stands.
  if (!go_to_first_frame(scan)) {
    run.fail(" End of file reached before frame 1 of the file " + name);
    return;
  }
  // A frame holds no more values than its lines can.
  const long long rows = static_cast<long long>(scan.n_angles) + 3;
  const long long frame_values_held = static_cast<long long>(scan.frame_lines) * detail::most_values_per_line;
  if (!detail::allocate_frames(scan, rows, s, frame_values_held * s, run)) return;
  std::vector<std::string> lines(static_cast<std::size_t>(scan.frame_lines));
  for (int k = 1; k <= s; ++k) {
    const int t = selected[static_cast<std::size_t>(k - 1)];
    if (!go_to_frame(t) || !next_line(&lines[0])) {
      run.fail(" End of file reached before frame " + detail::frame_number_text(t) + " of the file " + name);
      return;
    }
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (!next_line(&lines[i])) {
        run.fail(" End of file reached within frame " + detail::frame_number_text(t) + " of the file " + name);
        return;
      }
    if (frame_file.frame_starts.size() == static_cast<std::size_t>(t)) frame_file.frame_starts.push_back(position());
    // The frame's lines are numbered from 1, as the block readers see them.
    detail::overlong_lines.clear();
    detail::keep_numor_lines(lines);
    detail::locate_numor_blocks(lines);
    // Messages name the lines of the file, not of the frame.
    detail::line_offset = static_cast<long long>(scan.header_lines) + static_cast<long long>(t - 1) * scan.frame_lines;
    detail::read_F(lines, 1);
    if (n_block_reals < 1 || n_block_reals != rows) {
      run.fail(detail::crystal_frame_message(t, scan.numor));
      return;
    }
    if (!detail::frame_values_sound(run, lines)) return;
    detail::store_frame_values(scan.frame_values, k);
    detail::read_I(lines, 1);
    if (n_block_ints != scan.n_pixels) {
      run.fail(detail::crystal_counts_message(t) +
               detail::held_values_text(Block_Kind::I, 1, n_block_ints, scan.n_pixels));
      return;
    }
    if (!detail::ints_are_counts(run, lines, 1, n_block_ints)) return;
    detail::store_counts(scan.counts, k);
  }
  // Every frame read: the file ends there, or a frame the header does not
  // count follows, which would be passed over.
  std::string next;
  if (every_frame && next_line(&next) && is_frame_marker(next)) {
    const long long line = static_cast<long long>(scan.header_lines) + static_cast<long long>(s) * scan.frame_lines + 1;
    run.fail(" The header declares " + std::to_string(scan.n_frames) + " frames, but frame " +
             detail::frame_number_text(s + 1) + " begins at line " + std::to_string(line) +
             ": the frames after it would be dropped");
  }
}

}  // namespace tlvr::numor_data
