// Text files held as lines, and the phase listings of CIF and control files.
#include <algorithm>  // fill, min
#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message
#include "tlvr_structure_files_internal.h"  // set_error

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
using detail::set_error;
using text::stripped;
using text::trimmed;

namespace {

// Width of a control-file record, where its multi-pattern flag stands.
constexpr std::size_t pcr_line_width = 80;

// Room for the numbers of one control-file line.
constexpr std::size_t max_numbers_per_line = 40;

// Clears the error state and the outputs of a phase listing; gives the
// number of phases the outputs can hold.
std::size_t clear_listing(int& nphases, std::span<std::string> names,
                          std::span<Phase_Line_Range> ranges) {
  init_err_structure_files();
  nphases = 0;
  std::fill(names.begin(), names.end(), std::string());
  std::fill(ranges.begin(), ranges.end(), Phase_Line_Range{0, 0});
  return std::min(names.size(), ranges.size());
}

// The lines of a file, each whole; empty, with the error state set, when
// the file has no lines or cannot be read.
std::vector<std::string> listing_lines(std::string_view filename) {
  const std::string name(trimmed(filename));
  int n = 0;
  su::number_lines(name, n);
  if (n <= 0) {
    set_error("No lines were readen for " + name + " !!");
    return {};
  }
  std::vector<std::string> lines(static_cast<std::size_t>(n));
  su::reading_lines(name, n, lines, std::string::npos);
  if (su::string_error) {
    set_error(su::string_error_message);
    return {};
  }
  return lines;
}

// Number of numbers getnum reads on the line, with their integer parts.
int numbers_on_line(std::string_view line, std::array<int, max_numbers_per_line>& ints) {
  std::array<float, max_numbers_per_line> values{};
  int count = 0;
  su::getnum(line, values, ints, count);
  return count;
}

// Number of phases a control file declares; 0 when none is found.
int declared_phase_count(const std::vector<std::string>& lines) {  // NOLINT: one reading of the count
  // A multi-pattern file names its patterns on an NPATT line; it is matched
  // in the blank-padded line, as in the fixed-width record.
  bool multi_pattern = false;
  for (const std::string& l : lines) {
    const std::string_view s = stripped(l);
    if (!s.empty() && s.front() != '!' &&
        text::pad_to(l, pcr_line_width).find("NPATT ") != std::string::npos) {
      multi_pattern = true;
      break;
    }
  }
  std::array<int, max_numbers_per_line> ints{};
  const int n = static_cast<int>(lines.size());
  if (multi_pattern) {
    for (int i = 1; i < n; ++i) {
      if (!stripped(at1(lines, i)).starts_with("!Nph")) continue;
      if (numbers_on_line(at1(lines, i + 1), ints) > 1) return ints[0];
    }
    return 0;
  }
  for (int i = 2; i <= n; ++i) {
    const std::string_view s = stripped(at1(lines, i));
    if (s.empty() || s.front() == '!') continue;
    if (numbers_on_line(s, ints) > 3) return ints[2];
  }
  return 0;
}

// Whether the line is a data line that holds only numbers (a flag line).
bool numbers_only(std::string_view line) {
  const std::string_view t = stripped(line);
  if (t.empty()) return false;
  std::size_t pos = 0;
  while (pos < t.size()) {
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
    std::size_t end = pos;
    while (end < t.size() && t[end] != ' ' && t[end] != '\t') ++end;
    if (end > pos) {
      float v = 0.0f, sd = 0.0f;
      if (detail::read_number(t.substr(pos, end - pos), v, sd) == detail::Number_Reading::not_a_number) return false;
    }
    pos = end;
  }
  return true;
}

bool is_comment_or_blank(std::string_view line) {
  const std::string_view t = stripped(line);
  return t.empty() || t.front() == '!';
}

// The name line of a phase, going back from line `from` (excluded): the
// first data line that is not a line of numbers (flag lines come between
// the name and the space group); a block of commands after the name
// ("COMMANDS" to "END COMMANDS") is passed over. 0 when none is.
int name_line_before(const std::vector<std::string>& lines, int from) {
  for (int i = from - 1; i >= 1; --i) {
    const std::string_view t = stripped(at1(lines, i));
    if (is_comment_or_blank(t) || numbers_only(t)) continue;
    if (text::starts_with_nocase(t, "END COMMANDS")) {
      while (i > 1 && !text::starts_with_nocase(stripped(at1(lines, i)), "COMMANDS")) --i;
      continue;
    }
    return i;
  }
  return 0;
}

}  // namespace

void init_err_structure_files() { clear_error(structure_error, structure_error_message); }

void file_to_lines(std::string_view filename, File_Lines_Type& lines) {
  lines = File_Lines_Type{};
  const std::string name(trimmed(filename));
  // A file that is there but cannot be read is said to be so, not empty.
  if (const std::string refusal = system_helpers::unreadable_input_message(name); !refusal.empty()) {
    set_error(refusal);
    return;
  }
  // The file is read whole in one pass and cut at its line ends; a carriage
  // return before a line end is dropped, a last line without its end is kept
  // and every line loses its trailing blanks.
  std::string content;
  {
    std::ifstream in(name, std::ios::binary);
    if (in) {
      std::ostringstream whole;
      whole << in.rdbuf();
      if (!in.bad()) content = std::move(whole).str();
    }
  }
  // A UTF-8 byte-order mark, which editors put before the first line, is
  // no text of it (a "data_" header or a keyword stays the line's first word).
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  std::size_t start = content.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    const std::size_t next = end == std::string::npos ? content.size() : end + 1;
    if (end == std::string::npos) end = content.size();
    std::size_t stop = end;
    if (stop > start && content[stop - 1] == '\r') --stop;
    lines.line.push_back(text::cut_to(std::string_view(content).substr(start, stop - start), std::string::npos));
    start = next;
  }
  if (lines.line.empty()) {
    set_error("The file " + name + " contains nothing");
    lines = File_Lines_Type{};
    return;
  }
  lines.nlines = static_cast<int>(lines.line.size());
}

void count_phases_in_file(std::string_view filename, int& nphases, std::span<std::string> names,
                          std::span<Phase_Line_Range> ranges) {
  clear_listing(nphases, names, ranges);
  const std::string_view name = trimmed(filename);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    set_error("No extension was found in the name of the file!");
    return;
  }
  // Only three characters are compared: file.cif2 is a CIF.
  const std::string_view extension = name.substr(dot + 1);
  if (su::starts_with_nocase(extension, "cif"))
    count_phases_in_cif(filename, nphases, names, ranges);
  else if (su::starts_with_nocase(extension, "pcr"))
    count_phases_in_pcr(filename, nphases, names, ranges);
  else
    set_error("Extension for this file not valid!");
}

void count_phases_in_cif(std::string_view filename, int& nphases, std::span<std::string> names,
                         std::span<Phase_Line_Range> ranges) {
  const std::size_t capacity = clear_listing(nphases, names, ranges);
  const std::vector<std::string> lines = listing_lines(filename);
  if (lines.empty()) return;
  // Header lines inside a text field are its text, not blocks; a global
  // block without atom sites ends the block before it and is no phase, as
  // in the structure reader.
  for (const detail::Cif_Block& block : detail::cif_phase_blocks(lines)) {
    if (static_cast<std::size_t>(nphases) == capacity) break;  // no room for more
    ++nphases;
    at1(names, nphases) = block.name;
    at1(ranges, nphases) = Phase_Line_Range{block.first, block.last};
  }
}

namespace detail {

Pcr_Phases pcr_phases(const std::vector<std::string>& lines) {
  Pcr_Phases found;
  found.declared = declared_phase_count(lines);
  if (found.declared <= 0) return found;
  const int n = static_cast<int>(lines.size());
  // The phases by the comments the engine writes before them, "Data for
  // PHASE", else before the flag line, "!Nat", else by the space-group
  // line, "<--Space": the first kind that finds every phase.
  const auto by_marker = [&](std::string_view marker, bool name_after) {
    std::vector<int> starts;
    for (int i = 1; i <= n && static_cast<int>(starts.size()) < found.declared; ++i) {
      const std::string_view t = stripped(at1(lines, i));
      if (t.find(marker) == std::string_view::npos) continue;
      // "!Nat" heads a comment line, "<--Space" stands on a data line.
      if (marker == "!Nat" && !t.starts_with(marker)) continue;
      if (marker == "<--Space" && t.starts_with('!')) continue;
      int start = 0;
      if (name_after) {
        int j = i + 1;
        while (j <= n && stripped(at1(lines, j)).starts_with("!")) ++j;
        start = j <= n ? j : 0;
      } else {
        start = name_line_before(lines, i);
      }
      if (start == 0 || (!starts.empty() && start <= starts.back())) break;
      starts.push_back(start);
      if (name_after) i = start;
    }
    return starts;
  };
  // The most phases any kind finds, when none finds them all.
  for (const auto& [marker, name_after] : std::initializer_list<std::pair<std::string_view, bool>>{
           {"Data for PHASE", true}, {"!Nat", false}, {"<--Space", false}}) {
    std::vector<int> starts = by_marker(marker, name_after);
    if (starts.size() > found.starts.size()) found.starts = std::move(starts);
    if (static_cast<int>(found.starts.size()) == found.declared) break;
  }
  found.complete = static_cast<int>(found.starts.size()) == found.declared;
  return found;
}

}  // namespace detail

void count_phases_in_pcr(std::string_view filename, int& nphases, std::span<std::string> names,
                         std::span<Phase_Line_Range> ranges) {
  const std::size_t capacity = clear_listing(nphases, names, ranges);
  const std::vector<std::string> lines = listing_lines(filename);
  if (lines.empty()) return;
  const int n = static_cast<int>(lines.size());
  for (std::size_t k = 0; k < capacity; ++k) ranges[k] = Phase_Line_Range{1, n};

  const detail::Pcr_Phases phases = detail::pcr_phases(lines);
  if (phases.declared <= 0) {
    set_error(" No Phase information was found in this PCR file. Please, check it! ");
    return;
  }
  const int found = std::min<int>(static_cast<int>(phases.starts.size()), static_cast<int>(capacity));
  for (int k = 1; k <= found; ++k) {
    at1(names, k) = std::string(trimmed(at1(lines, at1(phases.starts, k))));
    at1(ranges, k)[0] = at1(phases.starts, k);
  }
  nphases = found;
  if (!phases.complete) {
    set_error(" Locating Phases failed in this PCR. Please, check it!");
    return;
  }
  for (int k = 1; k < found; ++k) at1(ranges, k)[1] = at1(ranges, k + 1)[0] - 1;
  if (found > 0) at1(ranges, found)[1] = n;
}

}  // namespace tlvr::structure_files
