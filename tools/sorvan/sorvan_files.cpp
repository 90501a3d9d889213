// sorvan's control file and reflection files.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>  // from_chars
#include <cmath>     // isfinite
#include <filesystem>
#include <fstream>

#include "sorvan.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace tlvr::sorvan {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim_left(std::string_view s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

std::string trim(std::string_view s) {
  std::string t = trim_left(s);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\r' || t.back() == '\t')) t.pop_back();
  return t;
}

// Reads of damaged input are reported in our own words: the runtime's error
// state is left as it was.
template <class... Args>
bool read_values(std::string_view text, Args&... outs) {
  fortran_io::Runtime_Error_Kept kept;
  return fortran_io::read_list(text, outs...) == 0;
}

template <class... Args>
bool read_fixed(std::string_view text, std::string_view format, Args&... outs) {
  fortran_io::Runtime_Error_Kept kept;
  return fortran_io::read_formatted(text, format, outs...) == 0;
}

Box_Message stop(std::string text) { return {Box_Message::Kind::stop, std::move(text)}; }
Box_Message error(std::string text) { return {Box_Message::Kind::error, std::move(text)}; }

}  // namespace

bool read_text_lines(const std::string& filename, std::vector<std::string>& lines) {
  lines.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filename, ec)) return false;
  std::ifstream in(filename, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return !in.bad();
}

// ---- Control file ---------------------------------------------------------------

Box_Message read_sorvan_qzf(const std::string& filename, Selection_Conditions& cond) {
  if (trim(filename).empty()) return {};
  std::vector<std::string> lines;
  if (const std::string refusal = tlvr::system_helpers::unreadable_input_message(filename); !refusal.empty())
    return stop("Error opening the file: " + refusal);
  if (!read_text_lines(filename, lines)) return stop("Error opening the file: " + filename);

  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n].substr(0, 132);
    // The keyword, known by its first four letters, ends at a blank, a tab
    // or a comma alike; its value is the text after that.
    const string_utilities::Keyword_Line_Cut cut = string_utilities::cut_keyword_line(line);
    const std::string key = upper(std::string(cut.keyword.substr(0, 4)));
    const std::string v5 = trim(cut.rest);
    auto bad_number = [&] {
      return stop("Error reading the value of " + key + " in file " + filename + ", line " +
                  std::to_string(n + 1) + ": " + trim(line));
    };
    if (key == "TITL") {
      cond.title = v5.substr(0, 80);
    } else if (key == "FILE") {
      cond.hkl_file = v5;
    } else if (key == "SYST") {
      cond.crystal_system = v5.empty() ? ' ' : v5[0];
    } else if (key == "CENT") {
      cond.centring = v5.empty() ? ' ' : v5[0];
    } else if (key == "THRE") {
      if (!read_values(v5, cond.threshold)) return bad_number();
    } else if (key == "NSIG") {
      if (!read_values(v5, cond.n_sigma)) return bad_number();
    } else if (key == "HKL_") {
      if (!read_values(v5, cond.hkl_format)) return bad_number();
    } else if (key == "LAMB" || key == "WAVE") {
      if (!read_values(v5, cond.wavelength)) return bad_number();
    } else if (key == "CELL") {
      Vec3<float> a{}, b{};
      if (!read_values(v5, a[0], a[1], a[2], b[0], b[1], b[2])) return bad_number();
      cond.cell_lengths = a;
      cond.cell_angles = b;
    } else if (key == "POWD") {
      cond.powder = true;
    } else if (key == "ANGM") {
      if (!read_values(v5, cond.max_angle)) return bad_number();
    } else if (key == "DFWH") {
      if (!read_values(v5, cond.fwhm_factor)) return bad_number();
    }
  }

  if (cond.crystal_system == ' ') return stop("Crystallographic system was undefined!");
  cond.crystal_system = static_cast<char>(std::toupper(static_cast<unsigned char>(cond.crystal_system)));
  if (std::string("MOTRHC").find(cond.crystal_system) == std::string::npos)
    return stop(std::string("Illegal crystal system: ") + cond.crystal_system);
  if (cond.centring == ' ') cond.centring = 'Y';
  cond.centring = static_cast<char>(std::toupper(static_cast<unsigned char>(cond.centring)));
  if (cond.centring != 'N') cond.centring = 'Y';
  cond.check_centred = cond.centring == 'Y';
  if (const auto p = cond.hkl_file.find_last_of('/'); p != std::string::npos)
    cond.hkl_file = cond.hkl_file.substr(p + 1);
  return {};
}

// ---- CIF ------------------------------------------------------------------------

void read_cif_diffraction_header(const std::vector<std::string>& lines, const std::string& key,
                                 std::string& value) {
  const std::string k = lower(trim(key));
  std::string tag;
  if (k == "symmetry") {
    tag = "_symmetry_cell_setting";
  } else if (k == "wave") {
    tag = "_diffrn_radiation_wavelength";
  } else {
    return;
  }
  value.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string t = trim_left(lines[i]);
    if (t.compare(0, tag.size(), tag) != 0) continue;
    std::string v = trim(t.substr(tag.size())).substr(0, 64);
    if (v == "?") v.clear();
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
    if (k == "wave" && v.empty() && i + 1 < lines.size()) {
      if (lower(trim(lines[i + 1])) == "_diffrn_radiation_wavelength_id" && i + 2 < lines.size()) {
        std::string item;
        if (read_values(lines[i + 2], item)) v = item.substr(0, 64);
      }
    }
    value = v;
    return;
  }
}

// ---- Reflection files -----------------------------------------------------------

namespace {

template <class Number>
bool whole_number(const std::string& text, Number& value) {
  const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(begin, end, value);
  return begin != end && fault == std::errc() && stop == end;
}

std::string unreadable_reflection(std::size_t line_number, const std::string& file, const std::string& line) {
  return "The reflection of line " + std::to_string(line_number) + " of the file " + file +
         " cannot be read: " + string_utilities::printable_excerpt(trim(line), 60);
}

// The items of h, k, l, F squared and its sigma in a reflection loop (names
// compare without case).
constexpr std::array<std::string_view, 5> reflection_tags{"_refln_index_h", "_refln_index_k", "_refln_index_l",
                                                          "_refln_F_squared_meas", "_refln_F_squared_sigma"};

// The names, "a, b and c".
std::string listed(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
  return text;
}

// The records of the reflection loop, as the library's CIF reader cuts the
// file into values: h, k, l, F squared and its sigma from their columns, a
// record across as many lines as it takes, up to the end of the loop or a
// record 0 0 0. A file without a loop of these items, or whose loop lacks
// some, is refused naming them; a record whose values are not numbers, or
// that the loop ends before it is whole, refuses the file with its line.
Box_Message read_tagged_cif_records(const std::vector<std::string>& lines, const std::string& file,
                                    Observed_Reflections& obs) {
  structure_files::Cif_Text text;
  structure_files::read_cif_text(lines, 1, static_cast<int>(lines.size()), text);
  const structure_files::Cif_Table* loop = nullptr;
  for (auto tag = reflection_tags.rbegin(); tag != reflection_tags.rend() && !loop; ++tag) loop = text.find(*tag);
  if (!loop)
    return error("The CIF file " + file + " has no loop of reflections with " +
                 listed({reflection_tags.begin(), reflection_tags.end()}));
  std::array<int, 5> column{};
  std::vector<std::string_view> missing;
  for (std::size_t c = 0; c < reflection_tags.size(); ++c) {
    column[c] = loop->column(reflection_tags[c]);
    if (column[c] == 0) missing.push_back(reflection_tags[c]);
  }
  if (!missing.empty())
    return error("The loop of reflections of the CIF file " + file + " (line " +
                 std::to_string(loop->name_lines.empty() ? 0 : loop->name_lines.front()) + ") has no " +
                 listed(missing));
  const std::size_t rows = loop->complete_rows();
  for (std::size_t row = 1; row <= rows; ++row) {
    const auto value = [&](std::size_t c) -> const std::string& { return loop->value(row, column[c]).text; };
    Observed_Reflection r;
    const int at = loop->value(row, 1).line;
    if (!whole_number(value(0), r.h) || !whole_number(value(1), r.k) || !whole_number(value(2), r.l) ||
        !whole_number(value(3), r.intensity) || !whole_number(value(4), r.sigma) || !std::isfinite(r.intensity) ||
        !std::isfinite(r.sigma))
      return error(unreadable_reflection(static_cast<std::size_t>(at), file, lines[static_cast<std::size_t>(at) - 1]));
    if (r.h == 0 && r.k == 0 && r.l == 0) return {};
    obs.refl.push_back(r);
  }
  if (rows * loop->names.size() < loop->values.size()) {
    const int at = loop->values[rows * loop->names.size()].line;
    return error("The reflection of line " + std::to_string(at) + " of the file " + file +
                 " is cut short: the loop has " + std::to_string(loop->names.size()) + " items a reflection");
  }
  return {};
}

// The field of a reflection line that does not read in the layout of the
// file (0 h, 1 k, 2 l, 3 F squared, 4 sigma), reading one field more at a
// time.
std::size_t unread_field(const std::string& line, int hkl_format) {
  Observed_Reflection r;
  const bool fixed = hkl_format == 0;
  const std::array<bool, 5> reads{
      fixed ? read_fixed(line, "(I4)", r.h) : read_values(line, r.h),
      fixed ? read_fixed(line, "(2I4)", r.h, r.k) : read_values(line, r.h, r.k),
      fixed ? read_fixed(line, "(3I4)", r.h, r.k, r.l) : read_values(line, r.h, r.k, r.l),
      fixed ? read_fixed(line, "(3I4,F8.2)", r.h, r.k, r.l, r.intensity)
            : read_values(line, r.h, r.k, r.l, r.intensity),
      false};
  return static_cast<std::size_t>(std::ranges::find(reads, false) - reads.begin());
}

// What the screen says when a line that does not read ends the reflections
// of a SHELX or free-format file before its end: the file, the line, the
// field, and the lines left unread; nothing when only blank lines are left.
std::string reflections_end_note(const std::vector<std::string>& lines, std::size_t at, const std::string& file,
                                 int hkl_format) {
  const auto blank = [](const std::string& line) { return trim(line).empty(); };
  const std::size_t unread = static_cast<std::size_t>(
      std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(), [&](const std::string& line) {
        return !blank(line);
      }));
  if (unread == 0) return {};
  constexpr std::array<const char*, 5> fields{"h", "k", "l", "F squared", "sigma"};
  const std::size_t field = unread_field(lines[at], hkl_format);
  std::string note = "The reflections of the file " + file + " end at line " + std::to_string(at + 1) + ", " +
                     (blank(lines[at]) ? std::string("a blank line")
                                       : "whose field " + std::to_string(field + 1) + " (" + fields[field] +
                                             ") does not read: " +
                                             string_utilities::printable_excerpt(trim(lines[at]), 60));
  const std::size_t after = unread - (blank(lines[at]) ? 0 : 1);
  if (after > 0) note += "; " + std::to_string(after) + (after == 1 ? " more line is" : " more lines are") + " not read";
  return note;
}

}  // namespace

namespace {

// The reflections of the file, before anything is written: an error leaves
// the listing of an earlier run as it was.
Box_Message read_reflections(Selection_Conditions& cond, Observed_Reflections& obs) {
  obs = {};
  if (!cond.cif_file && trim(cond.hkl_file).find('.') == std::string::npos)
    cond.hkl_file = trim(cond.hkl_file) + ".hkl";
  const std::string name = trim(cond.hkl_file);
  std::vector<std::string> lines;
  if (!read_text_lines(name, lines)) return error("Sorry, not found the reflection file " + name);

  // Room for every line of the file and one more, at least 100.
  const std::size_t capacity = std::max<std::size_t>(lines.size() + 1, 100);

  auto add = [&](const Observed_Reflection& r) { obs.refl.push_back(r); };

  if (cond.powder) {
    cond.title = lines.empty() ? std::string() : lines[0].substr(0, 80);
    int n = 0;
    if (lines.size() < 2 || !read_values(lines[1], n))
      return error("Error reading the number of reflections in file " + name);
    if (n < 5)
      return error("The number of reflections read " + fortran_io::fmt("(I2)", n) + " is too low!");
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(n), capacity);
    for (std::size_t i = 0; i < wanted && 2 + i < lines.size(); ++i) {
      Observed_Reflection r;
      int unused = 0;
      if (!read_values(lines[2 + i], r.h, r.k, r.l, unused, r.intensity, r.sigma, r.two_theta, r.fwhm)) break;
      obs.max_intensity = std::max(obs.max_intensity, r.intensity);
      if (r.two_theta > cond.max_angle + cond.fwhm_factor * r.fwhm) break;
      add(r);
    }
    return {};
  }

  if (cond.hkl_format == 2) {
    Box_Message m = read_tagged_cif_records(lines, name, obs);
    for (const auto& r : obs.refl) obs.max_intensity = std::max(obs.max_intensity, r.intensity);
    return m;
  }
  // A line that does not read in the layout ends the reflections; the screen
  // says where when more than blank lines follow.
  for (std::size_t i = 0; i < lines.size() && obs.refl.size() < capacity; ++i) {
    Observed_Reflection r;
    const std::string& line = lines[i];
    const bool read = cond.hkl_format == 0 ? read_fixed(line, "(3I4,2F8.2)", r.h, r.k, r.l, r.intensity, r.sigma)
                                           : read_values(line, r.h, r.k, r.l, r.intensity, r.sigma);
    if (!read) {
      obs.end_note = reflections_end_note(lines, i, name, cond.hkl_format);
      break;
    }
    add(r);
  }
  for (const auto& r : obs.refl) obs.max_intensity = std::max(obs.max_intensity, r.intensity);
  return {};
}

}  // namespace

Box_Message read_observed_reflections(Selection_Conditions& cond, Observed_Reflections& obs,
                                      std::ofstream& listing) {
  if (Box_Message m = read_reflections(cond, obs)) return m;
  listing.close();
  listing.open(trim(cond.code) + ".spg", std::ios::trunc);
  if (!listing) return error("Error opening the listing file " + trim(cond.code) + ".spg");
  return {};
}

}  // namespace tlvr::sorvan
