// Readers of the powder instrument KU9: one frame of every detector cell,
// into a powder record or, every header value under its name, into a
// numor-information record.
#include <algorithm>  // min
#include <array>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"

namespace tlvr::numor_data {

namespace {

// Every KU9 numor has this block layout: R, two A, S, six F and one J block.
constexpr std::array<detail::Layout, 1> ku9_layouts{{{1, 2, 1, 6, 0, 1, 0}}};
// A texts of KU9 numors are taken into 1024 characters.
constexpr std::size_t ku9_text_capacity = 1024;
// The angular range the detector cells cover (degrees).
constexpr float ku9_detector_range = 160.0f;
// Name lines of an F block: five names of 16 columns.
constexpr int names_per_line = 5;
constexpr int name_columns = 16;

constexpr char tab = '\t';

// The opening steps both readers share.
bool open_ku9_numor(std::string_view file_name, detail::Reader_Run& run) {
  const std::string name(text::trimmed(file_name));
  return run.open(file_name, ku9_layouts, " Problems trying to read the numor for KU9 Instrument in file ",
                  "This numor: " + name + " does not correspond with KU9 Format") != 0;
}

// Characters first..last (from 1) of a text; none when the range is empty.
std::string range_of(std::string_view text, std::size_t first, std::size_t last) {
  if (first < 1 || last < first) return {};
  return detail::columns(text, static_cast<int>(first), static_cast<int>(last));
}

// The title of the sample text: between "Title :" and "Local", and, when
// the text names the sample, the sample, "--" and that title.
std::string ku9_title(const std::string& text) {
  std::string title;
  const std::size_t p = text.find("Title :");
  if (p != std::string::npos) {
    const std::size_t q = text.find("Local");
    // 1-based: characters p+7 .. q-2
    if (q != std::string::npos && q >= 1) title = text::cut_to(range_of(text, p + 8, q - 1), title_width);
  }
  const std::size_t s = text.find("SAMPLE             :");
  if (s != std::string::npos) {
    const std::size_t e = text.find("Experimentalist");
    std::string sample;
    if (e != std::string::npos && e >= 1) sample = std::string(text::trimmed(range_of(text, s + 21, e - 1)));
    title = text::cut_to(sample + "--" + std::string(text::trimmed(title)), title_width);
  }
  return title;
}

// The items of a sample text longer than 80 characters: the pieces between
// tabs, each a name, a colon and a value. The text ends without its
// trailing blanks and line feeds; the piece after the last tab is an item
// unless nothing is left of it.
void take_sample_items(std::string_view text, Text_Section& section) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n')) --end;
  text = text.substr(0, end);
  std::vector<std::string_view> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t t = text.find(tab, start);
    if (t == std::string_view::npos) {
      if (start < text.size()) items.push_back(text.substr(start));
      break;
    }
    items.push_back(text.substr(start, t - start));
    start = t + 1;
  }
  section.count = static_cast<int>(items.size());
  section.names.assign(items.size(), std::string());
  section.values.assign(items.size(), std::string());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string_view item = items[i].substr(0, std::min<std::size_t>(items[i].size(), section_text_width));
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
      section.values[i] = text::cut_to(item, section_text_width);
      continue;
    }
    section.names[i] = text::cut_to(item.substr(0, colon), section_name_width);
    section.values[i] = text::cut_to(item.substr(colon + 1), section_text_width);
  }
}

// A real section from the last F block: its values, and the names of its
// text lines 2 on, five to a line (names beyond the values are dropped).
void take_real_section(Real_Section& section) {
  section = Real_Section{};
  if (n_block_reals < 1) return;
  section.count = n_block_reals;
  section.names.assign(static_cast<std::size_t>(n_block_reals), std::string());
  section.values.assign(block_reals.begin(), block_reals.end());
  for (int t = 2; t <= static_cast<int>(block_text.size()); ++t) {
    const std::string& line = block_text[static_cast<std::size_t>(t - 1)];
    for (int f = 1; f <= names_per_line; ++f) {
      const int k = names_per_line * (t - 2) + f;
      if (k > n_block_reals) return;
      section.names[static_cast<std::size_t>(k - 1)] =
          text::cut_to(detail::columns(line, name_columns * (f - 1) + 1, name_columns * f), section_name_width);
    }
  }
}

}  // namespace

void Load_Scan_KU9(std::string_view file_name, Powder_Scan_Type& scan) {
  detail::reset_for_reading(scan);
  detail::Reader_Run run;
  if (!open_ku9_numor(file_name, run)) return;
  const auto& lines = run.lines;
  Init_Powder_Scan(scan);
  scan.scan_type = "2theta";
  scan.n_frames = 1;
  detail::read_R(lines, 1, scan.numor);
  detail::read_instrument_and_header(lines, scan);
  if (!detail::instrument_named(run, scan.instrument)) return;
  int n_chars = 0;
  std::string text;
  detail::read_A(lines, 2, n_chars, text, ku9_text_capacity);
  if (n_chars >= 1) scan.title = ku9_title(text);
  detail::read_F(lines, 1);
  if (!detail::take_wavelength(run, lines, 4, scan.wavelength)) return;
  // Blocks 2 to 4 (monochromator, diffractometer, detector) give the
  // pattern no value, but they are read as every other block is: a damaged
  // one is refused, never passed over.
  for (int block = 2; block <= 4; ++block) detail::read_F(lines, block);
  detail::read_F(lines, 5);
  if (n_block_reals >= 1) {
    if (!detail::reals_are_counts(run, lines, 51, 52)) return;
    detail::take_real(51, scan.monitor);
    detail::take_real(52, scan.time);
  }
  detail::read_F(lines, 6);
  if (!detail::take_conditions(run, lines, 2, std::span<float>(scan.conditions).first(3)) ||
      !detail::reals_are_finite(run, lines, 5, 5))
    return;
  detail::take_real(5, scan.scan[0]);
  if (header_only) return;
  detail::read_J(lines, 1);
  scan.n_pixels = n_block_ints;
  if (scan.n_pixels < 1) return;  // no cells: no step
  if (!detail::ints_are_counts(run, lines, 1, n_block_ints)) return;
  scan.scan[1] = ku9_detector_range / static_cast<float>(scan.n_pixels);
  scan.counts.allocate(scan.n_pixels, 1);
  detail::store_counts(scan.counts, 1);
}

void Load_Numor_Info_KU9(std::string_view file_name, Numor_Info_Type& info) {
  info = Numor_Info_Type{};
  err_numor = false;
  detail::Reader_Run run;
  if (!open_ku9_numor(file_name, run)) return;
  const auto& lines = run.lines;
  detail::read_R(lines, 1, info.numor);
  int n_chars = 0;
  std::string text;
  detail::read_A(lines, 1, n_chars, text, ku9_text_capacity);
  if (n_chars >= 1) {
    info.instrument = text::cut_to(detail::columns(text, 1, 4), 4);
    info.experiment = text::cut_to(detail::columns(text, 5, 14), 10);
    info.date = text::cut_to(detail::columns(text, 15, 32), 20);
  }
  info.sample_info = Text_Section{};
  detail::read_A(lines, 2, n_chars, text, ku9_text_capacity);
  if (n_chars >= 1 && n_chars <= static_cast<int>(section_text_width)) {
    info.sample_info.count = 4;
    info.sample_info.names = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
    info.sample_info.values.assign(4, std::string());
    info.title = text::cut_to(text, section_text_width);
    info.sample_info.values[0] = info.title;
  } else if (n_chars > static_cast<int>(section_text_width)) {
    take_sample_items(text, info.sample_info);
  }
  Real_Section* const sections[] = {&info.optics,   &info.monochromator, &info.diffractometer,
                                    &info.detector, &info.acquisition,   &info.sample_status};
  for (int b = 1; b <= 6; ++b) {
    detail::read_F(lines, b);
    take_real_section(*sections[b - 1]);
  }
  detail::read_J(lines, 1);
  if (n_block_ints >= 1) {
    info.counts_info.count = n_block_ints;
    info.counts_info.names = {" N. of Counts"};
    info.counts_info.values.assign(block_ints.begin(), block_ints.end());
  }
}

}  // namespace tlvr::numor_data
