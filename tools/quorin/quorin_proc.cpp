// quorin's readers and computations (see quorin_proc.h).
#include "quorin_proc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <span>
#include <sstream>

#include "tlvr_diffractometer_geometry.h"
#include "tlvr_geometry.h"
#include "tlvr_gui_kit.h"
#include "tlvr_math_general.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_factors.h"
#include "tlvr_structure_files.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace quorin {

namespace fs = std::filesystem;
namespace cm = tlvr::crystal_metrics;
namespace ru = tlvr::reflections_utilities;
namespace su = tlvr::string_utilities;
namespace mg = tlvr::math_general;
namespace m3 = tlvr::math_3d;

namespace {

// A null pointer selects the flushed standard output. The pointer doesn't own its stream, so a
// stream given to set_console has to live until it is replaced or reset to null.
std::ostream* console_stream = nullptr;

// Standard output flushed at the end of every line: a listing that goes to a
// file or a pipe shows each line as it is written, not only at Exit.
class Line_Flushed_Stdout final : public std::streambuf {
 protected:
  // No put area is ever set up, so single characters arrive here one at a time and go straight to
  // std::cout. An eof argument carries no character; it is answered with a non-eof value, which
  // reports success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    std::cout.put(ch);
    if (ch == '\n') std::cout.flush();
    return std::cout ? c : traits_type::eof();
  }
  // Whole blocks are written in one go and flushed once when they hold a line end anywhere, not
  // once for each line end in them. Returning 0 after a failed write makes the outer stream set
  // its own error state.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::cout.write(s, n);
    if (std::find(s, s + n, '\n') != s + n) std::cout.flush();
    return std::cout ? n : 0;
  }
  // An explicit std::flush or std::endl on the outer stream ends up here and has to be passed on
  // to std::cout, which holds the real buffer.
  int sync() override {
    std::cout.flush();
    return std::cout ? 0 : -1;
  }
};

// The buffer is declared before the stream that points to it: statics are destroyed in reverse
// order, so the stream never outlives its buffer.
std::ostream& line_flushed_stdout() {
  static Line_Flushed_Stdout buffer;
  static std::ostream out(&buffer);
  return out;
}

// Only blanks and tabs are stripped, at both ends; a text made of nothing else gives an empty
// string because b then stops at e.
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

std::string lower(std::string_view s) { return su::l_case(s); }

// A text line as the readers see it: no line end, tabs as blanks, at most
// `width` characters.
std::string clean_line(std::string line, std::size_t width) {
  // The carriage return of a CR LF line end goes first, so that it neither turns into a trailing
  // blank nor counts towards the width.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  for (char& c : line)
    if (c == '\t' || c == '\r' || c == '\0') c = ' ';
  // Text past the width is dropped without notice, so a number that straddles the limit is read
  // from its leading digits only.
  if (line.size() > width) line.resize(width);
  return line;
}

// The lines of a text file, each cut to `width`; false when it cannot be opened.
bool file_lines(const std::string& name, std::size_t width, std::vector<std::string>& lines) {
  lines.clear();
  // Binary mode keeps the bytes the same on every platform; the carriage returns this lets through
  // are dealt with by clean_line.
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) lines.push_back(clean_line(std::move(line), width));
  return true;
}

// The error_code overload keeps a bad path from throwing: it simply counts as no file. Directories
// are refused as well, since only a regular file passes.
bool is_file(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(name, ec);
}

// The file name given after a keyword: its first word, or a quoted text.
std::string file_name_of(const std::string& value) {
  // For example, data.hkl extra gives data.hkl, while "my data.hkl" in quotes gives my data.hkl
  // with its blank. An opening quote without a partner takes the rest of the line, and an empty
  // value gives an empty name, which the callers take as no file given.
  const std::string v = trim(value);
  if (v.empty()) return {};
  if (v.front() == '"') {
    const std::size_t end = v.find('"', 1);
    return end == std::string::npos ? v.substr(1) : v.substr(1, end - 1);
  }
  // With no blank in the text, find returns npos and substr then takes the whole of it.
  return v.substr(0, v.find(' '));
}

// A reader failure: the box with the text, the console line naming the file
// and line, and the error state.
struct Read_Failure {
  std::string text;
};

[[noreturn]] void fail(const std::string& text, const std::string& file, int line) {
  console() << " => " << file;
  if (line > 0) console() << ", line " << line;
  console() << ": " << text << '\n';
  throw Read_Failure{text};
}

// Strict free-format number of a token (blanks or commas separate tokens).
bool parse_real(const std::string& token, float& value) {
  if (token.empty()) return false;
  // The whole token must be used up: 1.5 passes, 1.5x and an empty token do not. On refusal the
  // value is left untouched, which lets callers keep a default they set beforehand.
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  if (end == token.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  // A double such as 1e39 is finite but lies outside the range of float, and the conversion below
  // would be undefined for it.
  if (std::fabs(v) > std::numeric_limits<float>::max()) return false;
  value = static_cast<float>(v);
  return true;
}

bool parse_int(const std::string& token, int& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow through errno but never clears it, so a value left by an earlier call
  // would otherwise look like an overflow here.
  errno = 0;
  const long v = std::strtol(token.c_str(), &end, 10);
  // The comparison with the int limits matters where long is wider than int: 3000000000 then
  // parses without an errno and still has to be refused. A token such as 3.0 fails because the
  // point is left over.
  if (end == token.c_str() || *end != '\0' || errno != 0 || v > std::numeric_limits<int>::max() ||
      v < std::numeric_limits<int>::min())
    return false;
  value = static_cast<int>(v);
  return true;
}

// Runs of separators count as one, so 1,,2 gives two tokens and not an empty one between them. No
// token in the result is ever empty, and callers index its first character on that ground.
std::vector<std::string> free_tokens(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Length of a reciprocal vector given by its indices: the square root of h.GR.h, with GR the
// reciprocal metric. Its inverse is the spacing d, so 0.1 stands for 10 angstrom.
double metric_norm(const Vec3f& h, const Mat3f& gr) {
  return static_cast<double>(mg::norm_r(std::span<const float>(h), gr));
}

Vec3f times(const Mat3f& m, const Vec3f& v) { return m3::times(m, v); }

// The zero-filled result is needed, since the inner loop adds into it. Matrices are indexed row
// first, so matmul(a, b) applied to a column vector acts with b first and then a.
Mat3f matmul(const Mat3f& a, const Mat3f& b) {
  Mat3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// For a rotation matrix the transpose is also the inverse; REFLEC_ANG_3D uses it that way to undo
// the crystal's rotation.
Mat3f transposed(const Mat3f& a) {
  Mat3f t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

Mat3f identity() { return Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Tests against the limits of the global model, faces included. While a file is being read those
// are still the limits of the previous job, because the reader works on a separate model.
bool in_box(const Vec3f& p) {
  for (int c = 0; c < 3; ++c)
    if (p[c] < model.xyz_min[c] || p[c] > model.xyz_max[c]) return false;
  return true;
}

void error_box(const std::string& text) { tlvr::message_boxes::show_error_box(text); }

}  // namespace

// The choice is made at each call, so a change through set_console takes effect with the next line
// written; references kept from earlier calls would still point to the old stream.
std::ostream& console() { return console_stream ? *console_stream : line_flushed_stdout(); }
void set_console(std::ostream* stream) { console_stream = stream; }

// Counts either source of data: a reflection list, or points already placed by one of the 3-D
// routines.
bool observations_present() { return model.hkl_list.Num_Refs > 0 || model.n_points_3d > 0; }

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. Values past the int range are pinned
// to its ends and NaN or infinity gives 0, because converting them directly would be undefined.
int nint(double x) {
  if (!std::isfinite(x)) return 0;
  const double r = std::round(x);
  if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

// As in Fortran output, a number that does not fit its field is shown as asterisks and so cannot
// push later columns out of place: 1234.5 with width 6 and two decimals needs seven characters and
// gives six asterisks.
std::string format_f(double value, int width, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
  std::string s(buf);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return s;
}

// Right-aligned with the same overflow rule as format_f: 42 in width 5 gets three leading blanks,
// 12345 in width 3 becomes three asterisks.
std::string format_i(int value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

// Line numbers count from 1 here, for the search start as well as the result, so they can go
// straight into messages; 0 means not found and comes with an empty value. To find a repeated
// keyword the caller starts again at the returned line plus one.
int find_key_line(const std::vector<std::string>& lines, int first, std::string_view keyword,
                  std::string& value) {
  value.clear();
  const std::string key = lower(keyword);
  for (int i = std::max(first, 1); i <= static_cast<int>(lines.size()); ++i) {
    const std::string line = trim(lines[static_cast<std::size_t>(i - 1)]);
    if (line.empty() || line[0] == '!') continue;
    // This is a case-blind match on the start of the line, not on a whole word: the key CELL also
    // accepts a line that begins with cells. The first match in the file wins.
    if (lower(line).compare(0, key.size(), key) != 0) continue;
    // The value starts after the first blank, not after the key's length, so anything attached to
    // the keyword is dropped. The lines come from clean_line, where tabs are already blanks.
    const std::size_t blank = line.find(' ');
    value = blank == std::string::npos ? std::string() : trim(line.substr(blank));
    return i;
  }
  return 0;
}

// Returns how many numbers were found; the same items are available as reals and as integers.
// Callers use the count to tell line formats apart, for instance five or six items in a reflection
// line.
int read_numbers(std::string_view text, std::vector<float>& values, std::vector<int>& ints, int capacity) {
  // Both vectors are filled with zeros to full capacity first, so nothing remains from the
  // previous line and indices up to capacity - 1 stay valid whatever the count.
  values.assign(static_cast<std::size_t>(capacity), 0.0f);
  ints.assign(static_cast<std::size_t>(capacity), 0);
  int count = 0;
  su::getnum(text, values, ints, count);
  return count;
}

// ---------------------------------------------------------------------------
// Model reset.

namespace {

// The library's area-detector record as at program start: no detector.
void reset_area_detector() {
  tlvr::diffractometer_geometry::Area_Detector_Parameters = {};
  tlvr::diffractometer_geometry::Area_Detector_Is_Set = false;
}

// The model and its display state as the reset leaves them; the cells, the
// group and the reader's error state are kept.
void reset_model(Quorin_Input& q) {
  // The whole model is replaced by a default-built one and the three kept members are put back, so
  // a member added to Quorin_Input later is reset without a line here unless it needs a value
  // other than its default.
  const Quorin_Input fresh;
  // Kept over the reset: the cells, the group, the reader's error state.
  auto cells = q.cells;
  auto group = q.space_group;
  const int error = q.input_error;
  q = fresh;
  q.cells = cells;
  q.space_group = group;
  q.input_error = error;

  q.geometry = -1;
  q.wavelength = 0.0f;
  q.d_min = 1.0f;
  q.d_max = 50.0f;
  q.zoom_total = 1.0f;
  q.cell_moves = {true, true, true};
  q.grid_colour = tlvr::gui_kit::IRGB(255, 0, 0);
  q.plane_colour = tlvr::gui_kit::IRGB(255, 255, 255);
  q.absence_colour = tlvr::gui_kit::IRGB(255, 0, 255);
  q.view_scale = 1.0f;
  q.base_radius = 0.0f;
  q.data_rotation = identity();
  q.cell_rotation = identity();
  q.view_to_hkl = identity();
  const std::array<std::array<int, 3>, 10> circles = {{{0, 0, 255},
                                                       {0, 128, 255},
                                                       {0, 255, 255},
                                                       {128, 255, 128},
                                                       {0, 255, 64},
                                                       {255, 128, 0},
                                                       {255, 0, 0},
                                                       {255, 255, 0},
                                                       {0, 0, 0},
                                                       {255, 255, 255}}};
  // The table has ten rows, so n_resolution_circles must not exceed ten.
  for (int i = 0; i < n_resolution_circles; ++i) {
    q.circle_colour[i] = tlvr::gui_kit::IRGB(circles[i][0], circles[i][1], circles[i][2]);
    q.circle_d[i] = -1.0f;
  }
  // The defaults are copies taken after the loop, so they match the colours and spacings just set;
  // a change to one circle later leaves them as they are.
  q.default_circle_colour = q.circle_colour;
  q.default_circle_d = q.circle_d;
  const std::array<std::array<int, 3>, 20> scale = {{{0, 255, 0},     {0, 0, 251},     {23, 23, 255},
                                                     {62, 62, 255},   {31, 131, 184},  {78, 176, 214},
                                                     {128, 128, 255}, {3, 222, 222},   {103, 254, 213},
                                                     {10, 245, 169},  {10, 245, 128},  {16, 248, 33},
                                                     {135, 222, 18},  {199, 247, 53},  {234, 234, 0},
                                                     {255, 255, 0},   {255, 62, 62},   {255, 60, 60},
                                                     {255, 0, 0},     {223, 0, 0}}};
  for (int i = 0; i < 20; ++i) q.intensity_colours[i] = tlvr::gui_kit::IRGB(scale[i][0], scale[i][1], scale[i][2]);
  const std::array<std::array<int, 3>, 9> axes = {{{0, 0, 255},
                                                   {255, 0, 0},
                                                   {0, 255, 0},
                                                   {255, 255, 0},
                                                   {0, 255, 255},
                                                   {255, 0, 255},
                                                   {0, 0, 191},
                                                   {0, 0, 251},
                                                   {3, 222, 222}}};
  for (int c = 0; c < max_cells; ++c) {
    for (int k = 0; k < 3; ++k) {
      // Three colours in a row belong to one cell: cell 1, axis 2 takes entry 5. The nine rows
      // therefore serve three cells at the most, and a larger max_cells needs more rows.
      const auto& rgb = axes[static_cast<std::size_t>(3 * c + k)];
      q.cell_axis_colours[c][k] = tlvr::gui_kit::IRGB(rgb[0], rgb[1], rgb[2]);
      q.cell_ranges[c][k] = {-3, 3};
    }
  }
  q.surface_elevation = 22.5f;
  q.surface_azimuth = 0.0f;
}

}  // namespace

// Acts on the shared state: the model, the library's detector record and the window's drag state.
// The cells, the space group and the input error survive, as reset_model keeps them.
void INIT_GLOBAL_PARAMETERS() {
  reset_model(model);
  reset_area_detector();
  shell.view_bitmap = 0;
  shell.dragging = false;
}

// ---------------------------------------------------------------------------
// The plane file.

void READ_INPUT_ED(std::istream& in) {
  // A new file replaces the planes of an earlier one (they would otherwise be
  // scaled by the camera constant a second time).
  ed.n_ed_planes = 0;
  // All entries are cleared and not just the count, so that indices, spots and in_use flags of an
  // earlier file cannot show up in slots that the new file leaves empty.
  for (auto& p : ed.ed_planes) p = ED_Plane_Type{};
  for (auto& l : ed.ed_plane_labels) l.clear();

  std::string raw;
  while (std::getline(in, raw)) {
    // Keys are compared in lower case, so the whole line is lowered here. The plane lines further
    // down are read separately and keep their case, which matters for their labels.
    const std::string line = lower(trim(clean_line(raw, 132)));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    // When the line has no blank, npos as a length makes the key the whole line.
    const std::string key = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank);
    const std::vector<std::string> tokens = free_tokens(value);
    const std::string shown = trim(line);
    if (key == "max_unindexed") {
      int v = 0;
      if (tokens.empty() || !parse_int(tokens[0], v)) {
        console() << " => Error reading max_unindexed, line-> " << shown << '\n';
        v = 0;
      }
      ed.max_unindexed = v;
    } else if (key == "camera_constant") {
      float v = 0.0f;
      if (tokens.empty() || !parse_real(tokens[0], v)) {
        console() << " => Error reading camera_constant, line-> " << shown << '\n';
        // A value that cannot be read does not end the reading: the console names the line and a
        // fixed fallback is stored. A constant of 1 leaves the lengths as they are in the file.
        v = 1.0f;
      }
      ed.camera_constant = v;
    } else if (key == "angular_tolerance") {
      float v = 0.0f;
      if (tokens.empty() || !parse_real(tokens[0], v)) {
        console() << " => Error reading angular_tolerance, line-> " << shown << '\n';
        v = 3.0f;
      }
      ed.angular_tolerance = v;
    } else if (key == "reciprocal_length_tolerance") {
      float v = 0.0f;
      if (tokens.empty() || !parse_real(tokens[0], v)) {
        console() << " => Error reading reciprocal_length_tolerance, line-> " << shown << '\n';
        v = 0.002f;
      }
      ed.reciprocal_length_tolerance = v;
    } else if (key == "end_reciprocal_bases") {
      // Nothing after this key is read, so settings placed below it have no effect.
      break;
    } else if (key == "reciprocal_bases") {
      // A second block in the same file starts again at the first slot, and its planes replace
      // those of the first.
      ed.n_ed_planes = 0;
      float default_ref = -10.0f;
      std::string pline;
      // The count is tested before getline, so a full table does not swallow another line: the
      // next one is left for the key search of the outer loop.
      while (ed.n_ed_planes < max_ed_planes && std::getline(in, pline)) {
        pline = clean_line(pline, 132);
        // Text after an exclamation mark is the plane's label and not part of the numbers. A line
        // that starts with the mark has no tokens left and so ends the block, as a blank line
        // does.
        const std::size_t bang = pline.find('!');
        const int number = ed.n_ed_planes + 1;
        std::string label = bang == std::string::npos ? " Input plane number: " + format_i(number, 3)
                                                       : trim(pline.substr(bang + 1));
        const std::vector<std::string> t = free_tokens(bang == std::string::npos ? pline : pline.substr(0, bang));
        float x1 = 0, x2 = 0, x3 = 0, ref = 0;
        char type = 'P';
        bool ok = t.size() >= 3 && parse_real(t[0], x1) && parse_real(t[1], x2) && parse_real(t[2], x3);
        if (ok) {
          // A plane without a reference angle gets the previous one plus 10 degrees. Starting from
          // -10, three such planes get 0, 10 and 20; if one gives 35 itself, the next without an
          // angle gets 45. The type letter is looked for only after a readable fourth number.
          if (t.size() >= 4 && parse_real(t[3], ref)) {
            default_ref = ref;
            if (t.size() >= 5) {
              // The cast to unsigned char is needed because toupper is undefined for negative char
              // values, which bytes above 127 can be.
              type = static_cast<char>(std::toupper(static_cast<unsigned char>(t[4][0])));
              // A type that is none of P, C and L makes the line unreadable.
              if (t[4].size() != 1 || (type != 'P' && type != 'C' && type != 'L')) ok = false;
            }
          } else {
            default_ref += 10.0f;
            ref = default_ref;
          }
        }
        if (!ok) break;  // the line that ends the block is not looked at as a key
        ED_Plane_Type& p = ed.ed_planes[static_cast<std::size_t>(ed.n_ed_planes)];
        p = ED_Plane_Type{};
        // Type C gives the two half-edges of a centred rectangle, and the stored basis is one full
        // edge and the centring vector. With 3 and 4, u1 is 6, u2 is 5 and the angle is atan2(4,
        // 3), about 53.13 degrees; the third number is not used.
        if (type == 'C') {
          p.u1 = 2.0f * x1;
          p.u2 = std::sqrt(x1 * x1 + x2 * x2);
          p.angle = static_cast<float>(std::atan2(static_cast<double>(x2), static_cast<double>(x1)) * 180.0 / M_PI);
        } else if (type == 'L') {
          p.u1 = 2.0f * x1;
          p.u2 = x2;
          p.angle = x3;
        } else {
          p.u1 = x1;
          p.u2 = x2;
          p.angle = x3;
        }
        p.ref_angle = ref;
        // The letter has done its work in the conversion above, so the stored vectors count as a
        // plain basis from here on.
        p.cent_type = 'P';
        ed.ed_plane_labels[static_cast<std::size_t>(ed.n_ed_planes)] = label;
        ++ed.n_ed_planes;
      }
    }
  }

  const int n = ed.n_ed_planes;
  for (int i = 0; i < n; ++i) {
    // Scaling waits until the reading is over, so the camera constant may stand before or after
    // the block of planes. It must be done once only, and both lengths of a plane take the same
    // factor.
    ed.ed_planes[i].u1 *= ed.camera_constant;
    ed.ed_planes[i].u2 *= ed.camera_constant;
  }
  if (n > 1) {
    std::vector<float> u1(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) u1[i] = ed.ed_planes[i].u1;
    std::vector<int> index;
    // sort_r leaves u1 as it is and returns positions counted from 1, hence the subtraction below.
    // If it returns no full index, the planes stay in file order.
    mg::sort_r(u1, n, index);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[i] = index.size() == static_cast<std::size_t>(n) ? index[i] - 1 : i;
    // The leading run of equal u1 is ordered by u2.
    int run = 1;
    while (run < n && std::fabs(ed.ed_planes[order[run]].u1 - ed.ed_planes[order[run - 1]].u1) <= 1.0e-5f) ++run;
    // Example: u1 values of 0.20, 0.20 and 0.35 give a run of 2, so the first two planes are put
    // in order of u2 and the third stays last. Equal values further down the list keep the order
    // of the first sort.
    if (run > 1) {
      std::vector<float> u2(static_cast<std::size_t>(run));
      for (int i = 0; i < run; ++i) u2[i] = ed.ed_planes[order[i]].u2;
      std::vector<int> index2;
      mg::sort_r(u2, run, index2);
      // The leading part is copied first, because order is overwritten while the positions in
      // index2 still refer to its old contents.
      std::vector<int> head(order.begin(), order.begin() + run);
      for (int i = 0; i < run; ++i) order[i] = head[index2.size() == static_cast<std::size_t>(run) ? index2[i] - 1 : i];
    }
    // Planes and labels are moved from copies with the same order, so each label stays with its
    // plane; moving them in place would overwrite entries still to be read.
    const auto planes = ed.ed_planes;
    const auto labels = ed.ed_plane_labels;
    for (int i = 0; i < n; ++i) {
      ed.ed_planes[i] = planes[order[i]];
      ed.ed_plane_labels[i] = labels[order[i]];
    }
  }
  for (int i = 0; i < n; ++i) ed.ed_planes[i].in_use = true;
}

// ---------------------------------------------------------------------------
// The input file.

namespace {

// Fills the caller's objects and reports failure only through fail(). The order of the parts
// matters: the structure reader supplies the first cell and the group, d_min and the wavelength
// come before the structure factors, and DIFGEOM and ELDFIL come before ANGFIL, which needs the
// geometry.
void read_input(Quorin_Input& q, ED_Settings& eds, tlvr::diffractometer_geometry::Area_Detector_Parameters_Type& det,
                bool& det_set) {
  const std::string file = trim(q.input_file);
  // The file's lines for the keyword searches; the cell lines are checked
  // before the structure part is read, so that their count is reported first.
  std::vector<std::string> lines;
  // This runs before any attempt to open the file, so a refused input is reported with the
  // helper's own message and not as a missing file.
  if (const std::string refusal = tlvr::system_helpers::unreadable_input_message(file); !refusal.empty())
    fail(refusal, file, 0);
  if (!is_file(file) || !file_lines(file, 256, lines)) fail("The file " + file + " does not exist", file, 0);
  std::vector<float> v;
  std::vector<int> iv;
  std::string value;

  // CELL: up to three lines of six numbers.
  q.n_cells = 0;
  for (int first = 1; first <= static_cast<int>(lines.size());) {
    const int at = find_key_line(lines, first, "CELL", value);
    if (at == 0) break;
    const int n = read_numbers(value, v, iv);
    // A cell line without numbers ends the search for further cells without an error; any other
    // count than six is refused with its line number.
    if (n == 0) break;
    if (n != 6) fail("The number of items for defining the Cell Parameters is wrong", file, at);
    // The result is the position of the first value refused, 0 to 5, and the name is looked up
    // with the same position. Lengths come first and then angles, so 4 means beta.
    if (const std::optional<std::size_t> k = cm::cell_value_out_of_range({v[0], v[1], v[2]}, {v[3], v[4], v[5]})) {
      static constexpr std::array<std::string_view, 6> names = {"a", "b", "c", "alpha", "beta", "gamma"};
      std::string text = cm::cell_value_refusal(v[*k], *k, names[*k]) + " (line " + std::to_string(at) + ")";
      text[0] = 'T';
      fail(text, file, at);
    }
    ++q.n_cells;
    // The first cell is only checked and counted here, as the structure reader below fills
    // cells[0]. The second and third are built from their own lines.
    if (q.n_cells >= 2) {
      cm::init_err_crys();
      cm::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, q.cells[static_cast<std::size_t>(q.n_cells - 1)]);
      if (cm::crys_error) fail(trim(cm::crys_error_text) + " (cell " + std::to_string(q.n_cells) + ")", file, at);
    }
    if (q.n_cells == max_cells) break;
    // The search resumes below the line just used; without the step it would find the same line
    // again.
    first = at + 1;
  }

  // The structure part, by the library's keyword-format reader.
  tlvr::structure_files::File_Lines_Type record;
  tlvr::structure_files::init_err_structure_files();
  // Fills the first cell, the space group and the atoms in one call. Its error flag is global to
  // the library, so it is cleared just before and tested just after.
  tlvr::structure_files::read_structure_file(file, q.cells[0], q.space_group, q.atoms, "QZF", std::nullopt,
                                             nullptr, &record);
  if (tlvr::structure_files::structure_error)
    fail(trim(tlvr::structure_files::structure_error_message), file, 0);

  // TITLE
  q.title.clear();
  if (find_key_line(lines, 1, "TITLE", value) > 0) q.title = value.substr(0, 80);

  // LAUE
  if (trim(q.space_group.Laue_Class).empty() && find_key_line(lines, 1, "LAUE", value) > 0)
    q.laue_class = value.substr(0, 5);

  // RADIATION
  q.radiation.clear();
  if (find_key_line(lines, 1, "RADIATION", value) > 0) q.radiation = lower(value.substr(0, 10));

  // D_MIN
  q.d_min = 1.0f;
  q.d_max = 50.0f;
  // The spelling D_MIN is tried first, and DMIN counts if the first is absent or has no number
  // after it. The variable keeps the line used, so that the check below can name it.
  int at = find_key_line(lines, 1, "D_MIN", value);
  if (at > 0 && read_numbers(value, v, iv) > 0) {
    q.d_min = v[0];
  } else {
    const int at2 = find_key_line(lines, 1, "DMIN", value);
    if (at2 > 0 && read_numbers(value, v, iv) > 0) {
      q.d_min = v[0];
      at = at2;
    }
  }
  // Written as a negation so that NaN is caught too, since every comparison with NaN is false.
  // Zero has to go because its inverse is taken below.
  if (!(q.d_min > 0.0f) || !std::isfinite(q.d_min))
    fail("The value of d_min must be a positive number of angstrom", file, at);
  // The viewing box reaches 1/d_min along each axis in both directions: for d_min = 0.8 it runs
  // from -1.25 to 1.25 per angstrom.
  for (int c = 0; c < 3; ++c) {
    q.xyz_min[c] = -1.0f / q.d_min;
    q.xyz_max[c] = 1.0f / q.d_min;
  }

  // WAVE or LAMBDA
  q.wavelength = 1.54056f;
  // WAVE wins over LAMBDA and is the stricter of the two: it must carry exactly one number, while
  // a LAMBDA line without one leaves the default wavelength in place.
  at = find_key_line(lines, 1, "WAVE", value);
  if (at > 0) {
    if (read_numbers(value, v, iv) != 1) fail("Error reading the Wavelength", file, at);
    q.wavelength = v[0];
  } else {
    at = find_key_line(lines, 1, "LAMBDA", value);
    if (at > 0 && read_numbers(value, v, iv) > 0) q.wavelength = v[0];
  }
  if (!(q.wavelength > 0.0f) || !std::isfinite(q.wavelength))
    fail("The wavelength must be a positive number of angstrom", file, at);

  // The area-detector block.
  bool psd = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lower(lines[i].substr(0, std::min<std::size_t>(80, lines[i].size())));
    l = trim(l);
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    // Lines above psd_data are skipped and the opening line itself is not searched for values. The
    // block has no end mark, so each line down to the end of the file is compared with the three
    // names below.
    if (!psd) {
      if (l.compare(0, 8, "psd_data") == 0) {
        psd = true;
        q.detector_name = "KP1";
        det = {};
        // These values hold for anything the block does not give. det_set tells READ_INPUT_FILE to
        // hand the record to the library once the whole file has been accepted.
        det.distance = 764.0f;
        det.gh = 2.5f;
        det.gv = 1.5625f;
        det.nh = 640;
        det.nv = 256;
        det.type = 3;
        det_set = true;
      }
      continue;
    }
    const std::string tail = l.size() > 12 ? l.substr(12) : std::string();
    if (l.compare(0, 9, "name_inst") == 0) {
      // The line was lowered for the comparison, so the stored name is in lower case, at most 12
      // characters long.
      q.detector_name = trim(l.size() > 9 ? l.substr(9) : std::string()).substr(0, 12);
    } else if (l.compare(0, 12, "nh_nv_pixels") == 0) {
      const auto t = free_tokens(tail);
      int a = 0, b = 0;
      // The two numbers are taken together or not at all: if one is missing or unreadable, both
      // return to their defaults, so a pair never mixes file and default values.
      if (t.size() >= 2 && parse_int(t[0], a) && parse_int(t[1], b)) {
        det.nh = a;
        det.nv = b;
      } else {
        det.nh = 640;
        det.nv = 256;
      }
    } else if (l.compare(0, 11, "pixel_mm_hv") == 0) {
      const auto t = free_tokens(l.size() > 11 ? l.substr(11) : std::string());
      float a = 0, b = 0;
      if (t.size() >= 2 && parse_real(t[0], a) && parse_real(t[1], b)) {
        det.gh = a;
        det.gv = b;
      } else {
        det.gh = 2.5f;
        det.gv = 1.5625f;
      }
    }
  }

  // HKLFIL: the reflection list.
  bool hkl_read = false;
  int last_count = 0;
  at = find_key_line(lines, 1, "HKLFIL", value);
  if (at > 0 && !file_name_of(value).empty()) {
    q.hkl_file = file_name_of(value);
    std::vector<std::string> rlines;
    if (!is_file(q.hkl_file) || !file_lines(q.hkl_file, 80, rlines))
      fail("Reflection file not found. Please check it!", file, at);
    if (rlines.empty()) fail("No lines could be read for " + q.hkl_file, q.hkl_file, 0);
    // There is one record per line, so record i always belongs to line i. Five numbers are h, k,
    // l, observed F and sigma; with six, the calculated F stands between the observed one and
    // sigma.
    ru::init_reflist(q.hkl_list, static_cast<int>(rlines.size()));
    for (std::size_t i = 0; i < rlines.size(); ++i) {
      const int n = read_numbers(rlines[i], v, iv);
      auto& r = q.hkl_list.Ref[i];
      if (n == 5) {
        r.Hkl = {iv[0], iv[1], iv[2]};
        r.F_Obs = v[3];
        r.Sigma_F_Obs = v[4];
      } else if (n == 6) {
        r.Hkl = {iv[0], iv[1], iv[2]};
        r.F_Obs = v[3];
        r.F_Calc = v[4];
        r.Sigma_F_Obs = v[5];
      }
      // Depends on the first cell, which is why this list is read after the structure part. A
      // value that is not finite becomes 0, and LIST_REFLEC_3D hides points with 0.
      r.Stl = ru::hs_i(r.Hkl, q.cells[0]);
      if (!std::isfinite(r.Stl)) r.Stl = 0.0f;
      last_count = n;
    }
    hkl_read = true;
  }

  // Structure factors of the reflections, when the structure has atoms: for
  // X-rays with the f' and f'' of the job's wavelength, whichever way the
  // list comes, so that one job gives one F.
  if (q.atoms.natoms > 0) {
    namespace sf = tlvr::structure_factors;
    // Only part of the word is looked for, so both neutron and neutrons select NUC. Any other
    // text, and a job without the keyword, means X-rays.
    const std::string code = q.radiation.find("neu") != std::string::npos    ? "NUC"
                             : q.radiation.find("elec") != std::string::npos ? "ELE"
                                                                              : "XRA";
    const std::optional<float> lambda = code == "XRA" ? std::optional<float>(q.wavelength) : std::nullopt;
    sf::err_sfac = false;
    if (!hkl_read || last_count != 5) {
      const float smax = 1.0f / q.d_min;
      const int centred = q.space_group.Centro_Code == 1 ? 1 : 2;
      // The size is estimated before the list is generated, so a tiny d_min is refused with a
      // message before memory is spent on it. The product is held in 64 bits so that the
      // comparison with the limit is made on the true value.
      const long long estimate = static_cast<long long>(ru::get_maxnumref(smax, q.cells[0].Dir_Vol, std::nullopt,
                                                                          q.space_group.Multiplicity)) *
                                 std::max(q.space_group.Num_Reduced, 1) * centred;
      if (estimate > max_list_records)
        fail("Too many reflections for d_min = " + trim(format_f(q.d_min, 10, 4)) + " in this cell", file, 0);
      int count = 0;
      ru::hkl_gen_sxtal_list(q.cells[0], q.space_group, 0.0001f, smax, count, q.hkl_list);
      if (ru::refl_error) fail(trim(ru::refl_error_text), file, 0);
      // The count and the vector are cut together, since other code walks the list by either of
      // them.
      if (q.hkl_list.Num_Refs > estimate && estimate > 0) {
        q.hkl_list.Num_Refs = static_cast<int>(estimate);
        q.hkl_list.Ref.resize(static_cast<std::size_t>(estimate));
      }
      if (q.hkl_list.Num_Refs > 0) {
        sf::list_structure_factors(q.atoms, q.space_group, q.hkl_list, code, lambda);
        if (sf::err_sfac) fail(trim(sf::err_sfac_mess), file, 0);
      }
    } else {
      // The tables have to be set up for these atoms, this radiation and this wavelength before
      // single_structure_factor is called for any reflection.
      sf::init_single_sf_tables(q.atoms, code, lambda);
      if (sf::err_sfac) fail(trim(sf::err_sfac_mess), file, 0);
      for (auto& r : q.hkl_list.Ref) {
        float result = 0.0f;
        // The fourth argument is the square of sin(theta)/lambda, hence the product. Only the
        // calculated value is replaced; the observed F and its sigma stay as read.
        sf::single_structure_factor("S", code, r.Hkl, r.Stl * r.Stl, q.atoms, q.space_group, result);
        r.F_Calc = result;
      }
      if (sf::err_sfac) fail(trim(sf::err_sfac_mess), file, 0);
    }
  }

  // REFFIL: measured spots.
  at = find_key_line(lines, 1, "REFFIL", value);
  if (at > 0 && !file_name_of(value).empty()) {
    q.ref_file = file_name_of(value);
    std::vector<std::string> rlines;
    if (!is_file(q.ref_file) || !file_lines(q.ref_file, 80, rlines))
      fail("Reflection file not found. Please check it!", file, at);
    if (rlines.empty()) fail("No lines could be read for " + q.ref_file, q.ref_file, 0);
    tlvr::gui_kit::WCursorShape(tlvr::gui_kit::CursorBusy);
    std::vector<Obs_Spot_Type> spots;
    for (const auto& l : rlines) {
      // Lines that do not hold exactly four numbers are passed over, so headings and blank lines
      // do no harm. Only a file without one usable line is refused.
      if (read_numbers(l, v, iv) != 4) continue;
      Obs_Spot_Type s;
      // The indices are kept as reals, so spots at fractional positions survive.
      s.h = {v[0], v[1], v[2]};
      s.intensity = v[3];
      spots.push_back(s);
    }
    tlvr::gui_kit::WCursorShape(tlvr::gui_kit::CursorArrow);
    if (spots.empty()) fail("No valid reflections information could be read for " + q.ref_file, q.ref_file, 0);
    q.obs_spots = std::move(spots);
    // The count must follow the list it belongs to; a later ANGFIL sets it again to the size of
    // its own list.
    q.n_obs = static_cast<int>(q.obs_spots.size());
  }

  // DETSAMP
  q.det_distance = 0.0f;
  at = find_key_line(lines, 1, "DETSAMP", value);
  if (at > 0) {
    if (read_numbers(value, v, iv) != 1) fail("Error reading the Distance between Detector and Sample", file, at);
    q.det_distance = v[0];
  }

  // DIFGEOM
  q.geometry = -1;
  at = find_key_line(lines, 1, "DIFGEOM", value);
  if (at > 0) {
    if (read_numbers(value, v, iv) != 1) fail("Error reading the Diffractometer Geometry", file, at);
    // The number is stored unchecked at this point. ANGFIL tests its range before using it as an
    // index.
    q.geometry = iv[0];
  }

  // ELDFIL: the electron-diffraction planes.
  at = find_key_line(lines, 1, "ELDFIL", value);
  if (at > 0 && !file_name_of(value).empty()) {
    q.eld_file = file_name_of(value);
    if (!is_file(q.eld_file)) fail("Electron diffraction file not found. Please check it!", file, at);
    std::ifstream in(q.eld_file, std::ios::binary);
    if (!in) fail("Electron diffraction file not found. Please check it!", file, at);
    // READ_INPUT_ED writes to the global settings, so these are lent to it and then put back. A
    // failure in a later part of the file therefore leaves the global planes as they were.
    const ED_Settings saved = ed;
    ed = eds;
    READ_INPUT_ED(in);
    eds = ed;
    ed = saved;
    console() << " => List of processed Electron Diffraction reciprocal experimental planes\n";
    console() << "   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type\n";
    for (int i = 0; i < eds.n_ed_planes; ++i) {
      const auto& p = eds.ed_planes[i];
      console() << format_f(p.u1, 13, 4) << format_f(p.u2, 13, 4) << format_f(p.angle, 13, 4)
                << format_f(p.ref_angle, 13, 4) << "          " << p.cent_type << '\n';
    }
    q.ed_planes_read = true;
    // Planes fix the geometry at 5, whatever DIFGEOM said; an ANGFIL in the same job then meets
    // that value.
    q.geometry = 5;
  }

  // ANGFIL: measured angles.
  at = find_key_line(lines, 1, "ANGFIL", value);
  if (at > 0 && !file_name_of(value).empty()) {
    // The name goes into the same member that HKLFIL uses, so with both keywords present the angle
    // file's name is the one kept.
    q.hkl_file = file_name_of(value);
    std::vector<std::string> alines;
    if (!is_file(q.hkl_file) || !file_lines(q.hkl_file, 80, alines))
      fail("Reflection file not found. Please check it!", file, at);
    if (alines.empty()) fail("No lines could be read for " + q.hkl_file, q.hkl_file, 0);
    std::vector<Angle_Obs_Type> obs(alines.size());
    if (q.geometry < 0 || q.geometry > 5) fail("Diffractometer Geometry not known!", file, 0);
    // Says how many numbers a line must hold, and into which of the seven angle slots, counted
    // from 1, they go in turn.
    struct Layout {
      int count;
      std::vector<int> slots;
      const char* error;
    };
    static const std::array<Layout, 5> layouts = {{
        {3, {3, 4, 5}, "Error reading the angles for (bisecting geometry)"},
        {4, {1, 3, 4, 5}, "Error reading the angles for (4C+0D)"},
        {6, {1, 3, 4, 5, 6, 7}, "Error reading the angles for (4C+2D)"},
        {3, {1, 2, 3}, "Error reading the angles for (NB+0D)"},
        {5, {1, 2, 3, 6, 7}, "Error reading the angles for (NB+2D)"},
    }};
    if (q.geometry <= 4) {
      const Layout& lay = layouts[static_cast<std::size_t>(q.geometry)];
      for (std::size_t i = 0; i < alines.size(); ++i) {
        // Each line must match in count, so a blank line is an error too and is reported with its
        // number in the angle file. The capacity of 7 covers the longest line the layouts know.
        if (read_numbers(alines[i], v, iv, 7) != lay.count) fail(lay.error, q.hkl_file, static_cast<int>(i + 1));
        for (std::size_t k = 0; k < lay.slots.size(); ++k)
          obs[i].angles[static_cast<std::size_t>(lay.slots[k] - 1)] = v[k];
      }
    }
    q.angle_obs = std::move(obs);
    q.n_obs = static_cast<int>(q.angle_obs.size());
    q.angles_read = true;
  }
}

}  // namespace

// The outcome is left in input_error: 0 after success, -1 when there is no file name or the
// reading failed. The missing name brings up no box.
void READ_INPUT_FILE() {
  Quorin_Input& q = model;
  q.input_error = 0;
  console() << "\n -------------------------------------------------\n";
  console() << " -----  Output screen of the program Quorin  -----\n";
  console() << " -------------------------------------------------\n\n";
  if (trim(q.input_file).empty()) {
    q.input_error = -1;
    return;
  }
  // The file is read into a model of its own: a file that fails leaves the
  // model, the plane settings and the detector as they were. The job starts
  // from the reset state, so that nothing of the job before (its title,
  // lists, spots, angles, planes, cells, instrument, detector geometry, the
  // points and cells of its 3-D view and where that view was turned) stays
  // with a file that does not give it; it keeps the window's display
  // settings (colours, circles, overlays, the intensity map's angles) and
  // the dialogs open.
  Quorin_Input work = q;
  reset_model(work);
  // reset_model keeps the cells on purpose, but a new job must not inherit them, so they are
  // cleared here separately.
  work.cells = Quorin_Input{}.cells;
  work.input_file = q.input_file;
  work.grid_colour = q.grid_colour;
  work.plane_colour = q.plane_colour;
  work.absence_colour = q.absence_colour;
  work.intensity_colours = q.intensity_colours;
  work.n_circles = q.n_circles;
  work.circle_colour = q.circle_colour;
  work.circle_d = q.circle_d;
  work.default_circle_colour = q.default_circle_colour;
  work.default_circle_d = q.default_circle_d;
  work.cell_axis_colours = q.cell_axis_colours;
  work.cell_ranges = q.cell_ranges;
  work.intensity_kind = q.intensity_kind;
  work.show_cell_grid = q.show_cell_grid;
  work.show_absences = q.show_absences;
  work.show_circles = q.show_circles;
  work.surface_elevation = q.surface_elevation;
  work.surface_azimuth = q.surface_azimuth;
  work.reccell_dialog_open = q.reccell_dialog_open;
  work.ed_dialog_open = q.ed_dialog_open;
  // The planes and the detector are collected in local objects for the same reason as the model:
  // they reach the shared state only after the last check has passed.
  ED_Settings eds;
  tlvr::diffractometer_geometry::Area_Detector_Parameters_Type det{};
  bool det_set = false;
  try {
    read_input(work, eds, det, det_set);
  } catch (const Read_Failure& failure) {
    // Only the error state of the old model changes. The console line was already written by
    // fail(), so the box needs just the text.
    q.input_error = -1;
    error_box(failure.text);
    return;
  }
  // From here on nothing can be refused, so model, planes and detector change together. A file
  // without a detector block clears the detector of the job before.
  q = std::move(work);
  ed = eds;
  if (det_set)
    tlvr::diffractometer_geometry::Detector_Geometry_Setup(det.distance, det.gh, det.gv, det.nh, det.nv, det.type);
  else
    reset_area_detector();
  q.input_error = 0;
}

// ---------------------------------------------------------------------------
// The frame and the lists.

void GET_RECIP_TO_CART(const Vec3f& h1, const Vec3f& h2, float /*d_min*/, const cm::Cell_Type& cell, Mat3f& m) {
  // Builds the matrix that turns indices into Cartesian coordinates with h1 along x and h2 in the
  // x-y plane, with y positive. A third vector h3 completes the basis: if the columns of E are the
  // Cartesian vectors and those of H their indices, then M H = E and M = E times the inverse of H.
  const Mat3f& gr = cell.GR;
  const double a1 = metric_norm(h1, gr);
  const double a2 = metric_norm(h2, gr);
  double c = mg::scalar_r(std::span<const float>(h1), std::span<const float>(h2), gr) / (a1 * a2);
  // Rounding can push the squared cosine slightly above 1, and the square root below would then
  // give NaN.
  const double c2 = std::min(c * c, 1.0);
  const double s = std::sqrt(1.0 - c2);
  // A side effect on the shared model: each call, also one made for a second or third cell, leaves
  // the radius belonging to its own h1.
  model.base_radius = static_cast<float>(0.7 * a1);
  static const std::array<Vec3f, 16> trials = {{{1, 0, 0},
                                                {0, 1, 0},
                                                {0, 0, 1},
                                                {1, 1, 0},
                                                {1, 0, 1},
                                                {0, 1, 1},
                                                {-1, 1, 0},
                                                {-1, 0, 1},
                                                {0, -1, 1},
                                                {1, 1, 1},
                                                {-1, 1, 1},
                                                {1, -1, 1},
                                                {1, 1, -1},
                                                {-1, -1, 1},
                                                {-1, 1, -1},
                                                {1, -1, -1}}};
  Vec3f h3 = trials.back();
  // Takes the first simple direction out of the plane of h1 and h2 and turns it round if needed to
  // make the triple right-handed. For h1 = (1,0,0) and h2 = (0,1,0) the first two trials have
  // determinant 0, and the third, (0,0,1), gives 1 and is used.
  for (const Vec3f& t : trials) {
    const float det = m3::determ_v_r(h1, h2, t);
    if (det > 0.1f) {
      h3 = t;
      break;
    }
    if (det < -0.1f) {
      h3 = {-t[0], -t[1], -t[2]};
      break;
    }
  }
  const double t = std::fabs(static_cast<double>(m3::determ_v_r(h1, h2, h3)));
  const double a3 = metric_norm(h3, gr);
  const double c13 = mg::scalar_r(std::span<const float>(h1), std::span<const float>(h3), gr) / (a1 * a3);
  const double c23 = mg::scalar_r(std::span<const float>(h2), std::span<const float>(h3), gr) / (a2 * a3);
  // Square root of the determinant of GR, which is the volume of the reciprocal cell; max keeps
  // rounding from producing a negative argument.
  const double vstar = std::sqrt(std::max(0.0, static_cast<double>(m3::determ_a_r(gr))));
  // The cosine between h3 and the normal of the plane, from the volume t * vstar of the box
  // spanned by the three vectors. In a cubic cell of 10 angstrom with h3 = (0,0,1) this is 1 *
  // 0.001 / (0.1 * 0.1 * 0.1 * 1) = 1, so h3 points straight along z.
  const double a = t * vstar / (a1 * a2 * a3 * s);
  // The component along y with its sign, so that |M h|^2 = h.GR.h for every h.
  const double y = (c23 - c * c13) / s;
  const Vec3f e1{static_cast<float>(a1), 0.0f, 0.0f};
  const Vec3f e2{static_cast<float>(a2 * c), static_cast<float>(a2 * s), 0.0f};
  const Vec3f e3{static_cast<float>(a3 * c13), static_cast<float>(a3 * y), static_cast<float>(a3 * a)};
  Mat3f e{}, h{};
  for (int i = 0; i < 3; ++i) {
    // Each row collects component i of the three vectors, which makes the vectors the columns of
    // both matrices.
    e[i] = {e1[i], e2[i], e3[i]};
    h[i] = {h1[i], h2[i], h3[i]};
  }
  m = matmul(e, m3::invert_sp(h));
}

namespace {

// Lengths that cannot span a list: no cell yet, or a zero direction.
bool usable_length(double x) { return std::isfinite(x) && x > 0.0; }

// Reports through the box and the error state and leaves the lists alone, so after a refusal they
// still show the last result that fitted.
void refuse_size(float d_min) {
  model.input_error = -1;
  error_box("Too many reflections would be estimated for d_min = " + trim(format_f(d_min, 10, 4)) +
            ": choose a larger d_min");
}

}  // namespace

// Fills plane_list and plane_pos side by side with the points i h1 + j h2 whose spacing is at
// least d_min: entry k of one belongs to entry k of the other. Positions come from the frame of
// GET_RECIP_TO_CART, where h1 lies along x and z is 0 up to rounding.
void LIST_REFLEC_PLANE(const Vec3f& h1, const Vec3f& h2, float d_min) {
  const auto& cell = model.cells[0];
  const double n1 = metric_norm(h1, cell.GR), n2 = metric_norm(h2, cell.GR);
  // Without a usable cell or direction the lists are emptied and no error is raised, so calling
  // this before a file has been read is allowed.
  if (!usable_length(n1) || !usable_length(n2) || !(d_min > 0.0f)) {
    model.plane_list = {};
    model.plane_pos.clear();
    return;
  }
  Mat3f m{};
  GET_RECIP_TO_CART(h1, h2, d_min, cell, m);
  const double rmax = 1.0 / d_min;
  // Counts past the largest list are refused below; held in 64 bits, they
  // cannot overflow on the way there.
  const auto half_range = [rmax](double n) {
    return static_cast<long long>(std::min<double>(std::round(rmax / n), max_list_records)) + 1;
  };
  // For a 10 angstrom cubic axis and d_min = 1, rmax / n1 is 10 and the range 11, with one added
  // as a margin against rounding. Two such directions give 23 * 23 = 529 candidate points.
  const long long m1 = half_range(n1), m2 = half_range(n2);
  const long long n = (2LL * m1 + 1) * (2LL * m2 + 1);
  if (n > max_list_records) {
    refuse_size(d_min);
    return;
  }
  if (n < 1) {
    error_box("Number of estimated reflections was zero!");
    model.input_error = -1;
    return;
  }
  // Memory is laid out for all candidates and cut to the number accepted after the loops, so k
  // stays inside both arrays.
  ru::init_reflist(model.plane_list, static_cast<int>(n));
  model.plane_pos.assign(static_cast<std::size_t>(n), Vec3f{});
  int k = 0;
  for (int i = -m1; i <= m1; ++i) {
    for (int j = -m2; j <= m2; ++j) {
      // The origin has length 0 and therefore no spacing.
      if (i == 0 && j == 0) continue;
      const Vec3f v{i * h1[0] + j * h2[0], i * h1[1] + j * h2[1], i * h1[2] + j * h2[2]};
      const double len = metric_norm(v, cell.GR);
      if (!(len > 0.0)) continue;
      const double d = 1.0 / len;
      if (d >= d_min) {
        auto& r = model.plane_list.Ref[static_cast<std::size_t>(k)];
        // h1 and h2 may be fractional, so the indices are rounded for the list, while the position
        // is computed from the unrounded v.
        r.Hkl = {nint(v[0]), nint(v[1]), nint(v[2])};
        r.Stl = static_cast<float>(d);
        model.plane_pos[static_cast<std::size_t>(k)] = times(m, v);
        ++k;
      }
    }
  }
  model.plane_list.Num_Refs = k;
  model.plane_list.Ref.resize(static_cast<std::size_t>(k));
  model.plane_pos.resize(static_cast<std::size_t>(k));
}

// Does two jobs with one matrix: it lists all lattice points down to d_min, and it places the
// job's reflections as 3-D points. The optional rotation turns only the second set; a null pointer
// means no rotation.
void LIST_REFLEC_3D(const Mat3f* rotation) {
  const auto& cell = model.cells[0];
  const float d_min = model.d_min;
  const Vec3f a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1};
  const double na = metric_norm(a, cell.GR), nb = metric_norm(b, cell.GR), nc = metric_norm(c, cell.GR);
  if (!usable_length(na) || !usable_length(nb) || !usable_length(nc) || !(d_min > 0.0f)) {
    model.plane_list = {};
    model.plane_pos.clear();
    return;
  }
  Mat3f m{};
  // With a* and b* as the two directions, a* lies along x and b* in the x-y plane, the same frame
  // that RECIP_CELL_3D uses for the cell edges.
  GET_RECIP_TO_CART(a, b, d_min, cell, m);
  const double rmax = 1.0 / d_min;
  const int m1 = nint(rmax / na) + 1, m2 = nint(rmax / nb) + 1, m3v = nint(rmax / nc) + 1;
  // Three equal 10 angstrom axes at d_min = 1 give 23 * 23 * 23 = 12167 candidates. The count is
  // checked before anything is allocated.
  const long long n = (2LL * m1 + 1) * (2LL * m2 + 1) * (2LL * m3v + 1);
  if (n > max_list_records) {
    refuse_size(d_min);
    return;
  }
  if (n < 1) {
    error_box("Number of estimated reflections was zero!");
    model.input_error = -1;
    return;
  }
  ru::init_reflist(model.plane_list, static_cast<int>(n));
  model.plane_pos.assign(static_cast<std::size_t>(n), Vec3f{});
  int k = 0;
  for (int h = -m1; h <= m1; ++h)
    for (int kk = -m2; kk <= m2; ++kk)
      for (int l = -m3v; l <= m3v; ++l) {
        if (h == 0 && kk == 0 && l == 0) continue;
        const Vec3f v{static_cast<float>(h), static_cast<float>(kk), static_cast<float>(l)};
        const double len = metric_norm(v, cell.GR);
        // The length is tested first, so the division is never reached with zero; the negated form
        // also drops NaN.
        if (!(len > 0.0) || 1.0 / len < d_min) continue;
        auto& r = model.plane_list.Ref[static_cast<std::size_t>(k)];
        r.Hkl = {h, kk, l};
        r.Stl = static_cast<float>(len);
        model.plane_pos[static_cast<std::size_t>(k)] = times(m, v);
        ++k;
      }
  model.plane_list.Num_Refs = k;
  model.plane_list.Ref.resize(static_cast<std::size_t>(k));
  model.plane_pos.resize(static_cast<std::size_t>(k));

  // Without a reflection list the 3-D points stay as they are, so points made from angles or from
  // planes are not wiped out by this call.
  const int nr = model.hkl_list.Num_Refs;
  if (nr > 0) {
    // points_3d, point_shown and point_hkl share one index and always get the same size; hidden
    // points keep their row so that the index still matches the reflection list.
    model.points_3d.assign(static_cast<std::size_t>(nr), {});
    model.point_shown.assign(static_cast<std::size_t>(nr), false);
    model.point_hkl.assign(static_cast<std::size_t>(nr), Vec3<int>{});
    for (int r = 0; r < nr; ++r) {
      const auto& rec = model.hkl_list.Ref[static_cast<std::size_t>(r)];
      const Vec3f hv{static_cast<float>(rec.Hkl[0]), static_cast<float>(rec.Hkl[1]), static_cast<float>(rec.Hkl[2])};
      Vec3f p = times(m, hv);
      // The spacing in column 5 needs no correction afterwards, because a rotation leaves lengths
      // unchanged.
      if (rotation) p = times(*rotation, p);
      auto& row = model.points_3d[static_cast<std::size_t>(r)];
      row[0] = p[0];
      row[1] = p[1];
      row[2] = p[2];
      // Column 5 is d = 1/(2 sin(theta)/lambda); a reflection with s = 0 is not shown.
      row[4] = rec.Stl > 0.0f ? 0.5f / rec.Stl : 0.0f;
      model.point_shown[static_cast<std::size_t>(r)] = rec.Stl > 0.0f;
      model.point_hkl[static_cast<std::size_t>(r)] = rec.Hkl;
      // The fourth column carries the value selected by intensity_kind, so a change of that
      // setting shows only after this routine has run again.
      row[3] = model.intensity_kind == 0   ? rec.F_Obs
               : model.intensity_kind == 1 ? rec.F_Calc
               : model.intensity_kind == 2 ? rec.Aux_1
                                           : 0.0f;
    }
    model.n_points_3d = nr;
    model.n_rows_reserved = nr;
  }
}

// Finds the range of each index and a starting layer for it. An empty list leaves limits and
// layers at zero and not at the extreme start values of the search.
void REFLEC_OBS_LIMITS() {
  for (auto& l : model.layer_limits) l = {0, 0};
  model.layer = {0, 0, 0, 0};
  if (model.hkl_list.Num_Refs <= 0) return;
  for (int c = 0; c < 3; ++c) {
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (const auto& r : model.hkl_list.Ref) {
      lo = std::min(lo, r.Hkl[c]);
      hi = std::max(hi, r.Hkl[c]);
    }
    model.layer_limits[c] = {lo, hi};
    // Starts at layer 0 when the range reaches below zero, otherwise at the lowest index: -4 to 6
    // starts at 0, and 2 to 6 starts at 2.
    model.layer[c] = lo < 0 ? 0 : lo;
  }
}

// Computes the origin and the three reciprocal axes of each cell in Cartesian coordinates. A cell
// without usable lengths is passed over and its entry in cell_vectors_ref is not touched.
void RECIP_CELL_3D() {
  const Vec3f a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1};
  for (int l = 0; l < std::min(model.n_cells, max_cells); ++l) {
    const auto& cell = model.cells[static_cast<std::size_t>(l)];
    if (!usable_length(metric_norm(a, cell.GR)) || !usable_length(metric_norm(b, cell.GR))) continue;
    Mat3f m{};
    GET_RECIP_TO_CART(a, b, model.d_min, cell, m);
    auto& v = model.cell_vectors_ref[static_cast<std::size_t>(l)];
    v[0] = {0, 0, 0};
    v[1] = times(m, a);
    v[2] = times(m, b);
    v[3] = times(m, c);
    // The first cell's matrix takes indices to Cartesian coordinates; its inverse, formed after
    // the loop, leads from a position in the view back to indices.
    if (l == 0) model.view_to_hkl = m;
  }
  if (model.n_cells > 0) model.view_to_hkl = m3::invert_sp(model.view_to_hkl);
  // cell_vectors_ref keeps the unrotated axes, and the working copy starts equal to it.
  model.cell_vectors = model.cell_vectors_ref;
}

// ---------------------------------------------------------------------------
// Observed points.

void REFLEC_ANG_3D(const Mat3f* rotation) {
  namespace ge = tlvr::geometry;
  Quorin_Input& q = model;
  // The scattering vector of each observation is computed only for a known geometry. With any
  // other value the stored z of each record is used as it stands in the second half.
  if (q.geometry >= 0 && q.geometry <= 5) {
    for (int b = 0; b < q.n_obs && b < static_cast<int>(q.angle_obs.size()); ++b) {
      auto& rec = q.angle_obs[static_cast<std::size_t>(b)];
      const auto& ang = rec.angles;
      Vec3f d0{0.0f, 1.0f, 0.0f};
      // These geometries carry a detector position as well: slots 6 and 7 are the offsets x and z
      // on the detector, and together with the sample distance along y they give the direction of
      // the ray, scaled to length 1.
      if (q.geometry == 2 || q.geometry == 4 || q.geometry == 5) {
        const double x = ang[5], z = ang[6], dd = q.det_distance;
        const double len = std::sqrt(x * x + dd * dd + z * z);
        // A spot in the centre goes straight along y. Treating it apart also avoids a division by
        // zero when no detector distance was given.
        if (x == 0.0 && z == 0.0) {
          d0 = {0.0f, 1.0f, 0.0f};
        } else {
          d0 = {static_cast<float>(x / len), static_cast<float>(dd / len), static_cast<float>(z / len)};
        }
      }
      Mat3f det = identity(), g = identity();
      switch (q.geometry) {
        case 0:
          // The bisecting geometry has no detector angle of its own: it is twice the value in slot
          // 3, so 15 degrees there put the detector at 30.
          det = ge::Rotation_Matrix_Z(2.0f * ang[2], "D");
          g = matmul(matmul(ge::Rotation_Matrix_Z(ang[2], "D"), ge::Rotation_Matrix_Y(ang[3], "D")),
                     ge::Rotation_Matrix_Z(ang[4], "D"));
          break;
        case 1:
        case 2:
          det = ge::Rotation_Matrix_Z(ang[0], "D");
          g = matmul(matmul(ge::Rotation_Matrix_Z(ang[2], "D"), ge::Rotation_Matrix_Y(ang[3], "D")),
                     ge::Rotation_Matrix_Z(ang[4], "D"));
          break;
        default:
          det = matmul(ge::Rotation_Matrix_Z(ang[0], "D"), ge::Rotation_Matrix_Z(ang[1], "D"));
          break;
      }
      const Vec3f d = times(det, d0);
      // The diffracted direction minus the incoming one, which is (0,1,0), divided by the
      // wavelength: the scattering vector in the laboratory frame, in inverse angstrom.
      const Vec3f s{d[0] / q.wavelength, (d[1] - 1.0f) / q.wavelength, d[2] / q.wavelength};
      // Takes the vector back through the crystal's rotation into the frame fixed to the crystal;
      // the transpose serves as the inverse.
      rec.z = times(transposed(g), s);
    }
  }
  // The count and the list can differ, since n_obs is also set by the list of measured spots; the
  // smaller of the two is the number of records that exist.
  const int n = std::max(0, std::min(q.n_obs, static_cast<int>(q.angle_obs.size())));
  q.points_3d.assign(static_cast<std::size_t>(n), {});
  q.point_hkl.assign(static_cast<std::size_t>(n), Vec3<int>{});
  q.point_shown.assign(static_cast<std::size_t>(n), false);
  for (int b = 0; b < n; ++b) {
    const Vec3f z = q.angle_obs[static_cast<std::size_t>(b)].z;
    auto& row = q.points_3d[static_cast<std::size_t>(b)];
    // Angle files carry no intensity, so all points get the same 100 in the fourth column. The
    // spacing in the fifth is filled in next, with 0 for a vector of no length.
    row = {z[0], z[1], z[2], 100.0f, 0.0f};
    // The box is tested with the unrotated position, so turning the view does not change which
    // points are shown.
    q.point_shown[static_cast<std::size_t>(b)] = in_box(z);
    const double len = std::sqrt(double(z[0]) * z[0] + double(z[1]) * z[1] + double(z[2]) * z[2]);
    row[4] = len > 0.0 ? static_cast<float>(1.0 / len) : 0.0f;
    if (rotation) {
      const Vec3f p = times(*rotation, z);
      row[0] = p[0];
      row[1] = p[1];
      row[2] = p[2];
    }
  }
  q.n_points_3d = n;
  q.n_rows_reserved = n;
}

// Fills the plane lattices out to 1/d_min, turns each one about x by its reference angle and
// stores the points one plane after another. The spot numbers it leaves in the planes are what
// SEARCH_SHORTEST_VECTORS later uses to find the basis vectors of each plane.
void GEN_CARTESIAN_ED(std::array<ED_Plane_Type, max_ed_planes>& planes, int n, float d_min, const Mat3f* rotation) {
  Quorin_Input& q = model;
  n = std::clamp(n, 0, max_ed_planes);
  for (auto& p : planes) p.spot1 = p.spot2 = 0;
  if (!(d_min > 0.0f)) {
    q.points_3d.clear();
    q.point_shown.clear();
    q.point_hkl.clear();
    q.n_points_3d = q.n_rows_reserved = 0;
    return;
  }
  const double rmax = 1.0 / d_min;
  // Half ranges per plane, filled by the first pass and reused by the second. A pair left at zero
  // marks a plane that is not in use or has no positive lengths; used planes have at least 1.
  std::vector<std::array<int, 2>> ms(static_cast<std::size_t>(n), {0, 0});
  long long rows = 0;
  for (int k = 0; k < n; ++k) {
    const auto& p = planes[static_cast<std::size_t>(k)];
    if (!p.in_use || !(p.u1 > 0.0f) || !(p.u2 > 0.0f)) continue;
    // For u1 = u2 = 0.25 and d_min = 1 both ranges are 4 + 1 = 5, which reserves 11 * 11 = 121
    // rows for this plane. The total over all planes is checked before any memory is taken.
    const int m1 = nint(rmax / p.u1) + 1, m2 = nint(rmax / p.u2) + 1;
    ms[static_cast<std::size_t>(k)] = {m1, m2};
    rows += (2LL * m1 + 1) * (2LL * m2 + 1);
    if (rows > max_list_records) {
      refuse_size(d_min);
      return;
    }
  }
  q.points_3d.assign(static_cast<std::size_t>(rows), {});
  q.point_shown.assign(static_cast<std::size_t>(rows), false);
  q.point_hkl.assign(static_cast<std::size_t>(rows), Vec3<int>{});
  int count = 0;
  for (int k = 0; k < n; ++k) {
    auto& p = planes[static_cast<std::size_t>(k)];
    const auto [m1, m2] = ms[static_cast<std::size_t>(k)];
    if (m1 == 0) continue;
    const double ar = p.angle * M_PI / 180.0;
    // The plane's basis in its own coordinates: the first vector along x, the second at the
    // measured angle to it.
    const double e1[2] = {p.u1, 0.0};
    const double e2[2] = {p.u2 * std::cos(ar), p.u2 * std::sin(ar)};
    const Mat3f r = tlvr::geometry::Rotation_Matrix_X(p.ref_angle, "D");
    for (int i = -m1; i <= m1; ++i)
      for (int j = -m2; j <= m2; ++j) {
        if (i == 0 && j == 0) continue;
        const double px = i * e1[0] + j * e2[0], py = i * e1[1] + j * e2[1];
        const double len2 = px * px + py * py;
        // The small factor keeps points that lie exactly on the limiting circle from being lost to
        // rounding.
        if (len2 > rmax * rmax * (1.0 + 1.0e-6)) continue;
        // Counted before use, so numbers start at 1 and 0 is left free to mean no spot. The row
        // index is therefore count - 1.
        ++count;
        // Remembers the points that are the two basis vectors themselves. If a basis vector is
        // longer than 1/d_min its point is never reached and its number stays 0.
        if (i == 1 && j == 0) p.spot1 = count;
        if (i == 0 && j == 1) p.spot2 = count;
        const Vec3f pos = times(r, Vec3f{static_cast<float>(px), static_cast<float>(py), 0.0f});
        auto& row = q.points_3d[static_cast<std::size_t>(count - 1)];
        // The fourth column marks the plane: 10 for the first, 20 for the second and so on.
        row = {pos[0], pos[1], pos[2], 10.0f * (k + 1), static_cast<float>(1.0 / std::sqrt(len2))};
        q.point_shown[static_cast<std::size_t>(count - 1)] = in_box(pos);
      }
  }
  // Done after the loop over the planes, so point_shown rests on the unrotated positions, as in
  // REFLEC_ANG_3D.
  if (rotation) {
    for (int c = 0; c < count; ++c) {
      auto& row = q.points_3d[static_cast<std::size_t>(c)];
      const Vec3f p = times(*rotation, Vec3f{row[0], row[1], row[2]});
      row[0] = p[0];
      row[1] = p[1];
      row[2] = p[2];
    }
  }
  // Points are fewer than rows, because the origin and everything outside the circle are left out.
  // Code that walks the points has to stop at n_points_3d and not at the size of the vector.
  q.n_points_3d = count;
  q.n_rows_reserved = static_cast<int>(rows);
  char buf[80];
  std::snprintf(buf, sizeof buf, " => D_min=%8.3f   N_refobs=%6d", static_cast<double>(d_min), count);
  console() << buf << '\n';
}

// ---- Cell from three reflections

void GET_CELL_FROM_3REFLECTIONS(float r1, float r2, float r3, float angle1, float angle2, float gamma,
                                const Vec3<int>& h1, const Vec3<int>& h2, const Vec3<int>& h3,
                                cm::Cell_Type& cell, Mat3f& trans, bool& ok, std::string& text) {
  constexpr float twofold_tol = 3.0f;
  constexpr float conventional_tol = 0.3f;
  constexpr double to_rad = 3.14159265358979323846 / 180.0;
  // The intermediate matrices stay in the shared work record after the call. It is cleared first,
  // so after an early return the later steps are empty and not those of the previous call.
  auto& w = cell3_work;
  w = Three_Reflection_Work{};
  ok = false;
  text.clear();

  // The index matrix H, columns h1, h2, h3; coplanar indices leave it singular.
  const std::array<const Vec3<int>*, 3> hs{&h1, &h2, &h3};
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t i = 0; i < 3; ++i) w.h[i][j] = static_cast<float>((*hs[j])[i]);
  const auto l = [](int x) { return static_cast<long long>(x); };
  // Integer arithmetic in 64 bits makes the test for zero exact; a determinant of floats could
  // come out slightly off zero for coplanar indices.
  const long long det_h = l(h1[0]) * (l(h2[1]) * l(h3[2]) - l(h3[1]) * l(h2[2])) -
                          l(h2[0]) * (l(h1[1]) * l(h3[2]) - l(h3[1]) * l(h1[2])) +
                          l(h3[0]) * (l(h1[1]) * l(h2[2]) - l(h2[1]) * l(h1[2]));
  if (det_h == 0) {
    text = "The three reflections have coplanar indices: no cell can be derived";
    return;
  }
  const double c1 = std::cos(angle1 * to_rad), c2 = std::cos(angle2 * to_rad);
  // What is left for the squared z cosine of the third vector. With both angles at 90 degrees it
  // is 1 and the vector points along z; with both at 30 it is 1 - 0.75 - 0.75 = -0.5 and no such
  // vector exists.
  const double z2 = 1.0 - c1 * c1 - c2 * c2;
  if (z2 < 0.0) {
    text = "cos^2(angle1) + cos^2(angle2) exceeds 1: the third reflection has no real position";
    return;
  }

  // The vectors e1, e2, e3 as the columns of V, and UB = V H^-1 so that UB hi = ei.
  const double cg = std::cos(gamma * to_rad), sg = std::sin(gamma * to_rad);
  // The first vector lies along x, the second in the x-y plane at gamma. The third takes the
  // cosines of angle1 and angle2 as its x and y parts and the positive root for z.
  const std::array<Vec3f, 3> e{Vec3f{r1, 0.0f, 0.0f},
                               Vec3f{static_cast<float>(r2 * cg), static_cast<float>(r2 * sg), 0.0f},
                               Vec3f{static_cast<float>(r3 * c1), static_cast<float>(r3 * c2),
                                     static_cast<float>(r3 * std::sqrt(z2))}};
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t i = 0; i < 3; ++i) w.v[i][j] = e[j][i];
  const Mat3f h_inv = m3::invert_sp(w.h);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      // The sum runs in double and is rounded once at the end, which loses less than adding in
      // float.
      double sum = 0.0;
      for (std::size_t k = 0; k < 3; ++k) sum += static_cast<double>(w.v[i][k]) * h_inv[k][j];
      w.ub[i][j] = static_cast<float>(sum);
    }

  tlvr::diffractometer_geometry::Write_UB_Info(w.ub, std::nullopt, &w.direct);
  // Written as a negation so that NaN lengths are refused as well as zero or negative ones.
  if (!(w.direct[0] > 0.0f && w.direct[1] > 0.0f && w.direct[2] > 0.0f)) {
    text = "The three reflections give no direct cell";
    return;
  }

  // A reduction that does not finish returns the library's error; nothing stops.
  cm::init_err_crys();
  std::array<float, 6> params = w.direct;
  // w.n receives the matrix that goes with the reduction; it is needed below to express the final
  // cell in terms of the starting one.
  cm::niggli_cell_abc(params, nullptr, &w.niggli, &w.n);
  if (cm::crys_error) {
    text = trim(cm::crys_error_text);
    return;
  }

  w.twofold = cm::Lattice_Twofold_Type{};
  w.twofold.Tol = twofold_tol;
  cm::get_twofold_axes(w.niggli, twofold_tol, w.twofold);
  // Without a twofold axis within the tolerance the lattice has no higher symmetry to find, so the
  // reduced cell is the answer and the total transformation is the reduction alone.
  if (w.twofold.N_Axes == 0) {
    ok = true;
    text = "Triclinic cell (Niggli Cell)";
    cell = w.niggli;
    trans = w.n;
    w.t = w.n;
    return;
  }
  // Sets ok and text itself, so from here the library decides on success and on the wording. The
  // transformation is filled in either case.
  cm::get_conventional_cell(w.twofold, cell, w.c, text, ok, conventional_tol);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      double sum = 0.0;
      // The reduction N acts first and the step C to the conventional cell second, hence the
      // product C N in this order.
      for (std::size_t k = 0; k < 3; ++k) sum += static_cast<double>(w.c[i][k]) * w.n[k][j];
      w.t[i][j] = static_cast<float>(sum);
    }
  trans = w.t;
}

// ---- Unit-cell search from reciprocal-space vectors

namespace {

// Puts the three vectors into the columns, so that the inverse of the result turns a vector into
// its coordinates along a, b and c.
Mat3f columns(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  return {{{a[0], b[0], c[0]}, {a[1], b[1], c[1]}, {a[2], b[2], c[2]}}};
}

// R = (1/U) sum over the representatives of sum |h - nint(h)|, h = P r.
float indexing_r(const Mat3f& p, const std::vector<Vec3f>& reps) {
  // The three deviations are added up per vector, not averaged: indices of (1.02, -0.03, 2.00)
  // contribute 0.02 + 0.03 + 0 = 0.05. With no vectors the result is 0.
  if (reps.empty()) return 0.0f;
  double sum = 0.0;
  for (const auto& r : reps) {
    const Vec3f h = times(p, r);
    for (int i = 0; i < 3; ++i) sum += std::fabs(h[static_cast<std::size_t>(i)] - nint(h[static_cast<std::size_t>(i)]));
  }
  return static_cast<float>(sum / static_cast<double>(reps.size()));
}

// The triple holds the numbers of the three representatives, counted from 1, from which the basis
// can be built again.
struct Search_Candidate {
  float volume = 0.0f;
  std::array<float, 6> params{};
  std::array<int, 3> triple{};
};

// Here p turns a reciprocal vector directly into indices of the final cell, so the winner can
// index all points without repeating the reduction.
struct Search_Accepted {
  std::array<float, 6> params{};
  Mat3f p{};
  float r = 0.0f;
  std::string type;
};

}  // namespace

namespace cell_search {

// Values computed in single precision land within a few units of the last
// place of a boundary they are meant to lie on; these margins put them on
// the side the search's rules give the boundary itself.
namespace {
// Limits that include their boundary are widened by these margins, and limits that exclude it are
// tightened. A length meant to equal the limit thus passes vector_taken, while a difference meant
// to equal the tolerance fails same_length.
constexpr float relative_margin = 1.0e-5f;
constexpr double angle_margin = 1.0e-4;  // degrees
constexpr double percent_margin = 1.0e-4;
}  // namespace

bool vector_taken(float length, float rmax) {
  return length >= shortest_vector * (1.0f - relative_margin) && length <= rmax * (1.0f + relative_margin);
}
bool same_length(float a, float b) { return std::fabs(a - b) < length_tolerance * (1.0f - relative_margin); }
bool parallel(double angle) { return angle < parallel_angle - angle_margin; }
bool antiparallel(double angle) { return angle > antiparallel_angle + angle_margin; }
bool volume_in_window(float volume) {
  return volume >= volume_min * (1.0f - relative_margin) && volume <= volume_max * (1.0f + relative_margin);
}
bool duplicate_volume(float volume, float accepted) {
  // The difference is measured in percent of the volume already accepted: 505 against 500 differs
  // by 1 percent. The accepted volume must not be zero, which holds because volume_in_window is
  // asked first.
  return 100.0 * std::fabs(static_cast<double>(volume) - accepted) / accepted < duplicate_percent - percent_margin;
}
bool r_accepted(float r) { return r <= r_limit * (1.0f + relative_margin); }

}  // namespace cell_search

// Needs points_3d and point_shown from one of the 3-D routines. It collects vectors, merges
// parallel ones into representatives, tries triples of these as bases, reduces the good ones and
// keeps the one with the lowest R. Until a cell has been accepted the model is unchanged; each
// early return leaves found false.
void SEARCH_SHORTEST_VECTORS(bool& found) {
  namespace cs = cell_search;
  constexpr int max_found = cs::max_cells;
  constexpr float twofold_tol = cs::twofold_tolerance, conventional_tol = cs::conventional_tolerance;
  constexpr double to_deg = 180.0 / 3.14159265358979323846;
  auto& q = model;
  found = false;
  const int n = std::min(q.n_points_3d, static_cast<int>(q.points_3d.size()));
  char buf[200];

  // The length limit: 1/d_min, or the second basis length of plane min(n, 10).
  float rmax = q.d_min > 0.0f ? 1.0f / q.d_min : 0.0f;
  // Planes are in ascending order of u1, so this is the last one among the first ten at most. The
  // limit is its u2 as already scaled by the camera constant.
  if (q.ed_planes_read && ed.n_ed_planes > 0)
    rmax = ed.ed_planes[static_cast<std::size_t>(std::min(ed.n_ed_planes, 10) - 1)].u2;

  // Spot and inter-spot vectors.
  const auto shown = [&](int i) {
    return static_cast<std::size_t>(i) < q.point_shown.size() && q.point_shown[static_cast<std::size_t>(i)];
  };
  const auto point = [&](int i) {
    const auto& r = q.points_3d[static_cast<std::size_t>(i)];
    return Vec3f{r[0], r[1], r[2]};
  };
  std::vector<Vec3f> vec;
  std::vector<float> len;
  // The number of points plus the number of pairs: 4 points give 4 + 6 = 10 vectors. The test on n
  // keeps the unsigned product from wrapping for an empty set.
  const std::size_t capacity = static_cast<std::size_t>(n) + static_cast<std::size_t>(n) * (n > 0 ? n - 1 : 0) / 2;
  vec.reserve(capacity);
  len.reserve(capacity);
  const auto take = [&](const Vec3f& v) {
    const float l = static_cast<float>(m3::euclidean_length(v));
    if (cs::vector_taken(l, rmax)) {
      vec.push_back(v);
      len.push_back(l);
    }
  };
  for (int i = 0; i < n; ++i)
    if (shown(i)) take(point(i));
  // Only one of the two differences of a pair is taken; its opposite would join the same group
  // with a minus sign and add nothing.
  for (int i = 0; i < n - 1; ++i) {
    if (!shown(i)) continue;
    for (int j = i + 1; j < n; ++j)
      if (shown(j)) take(m3::difference(point(i), point(j)));
  }
  const int m = static_cast<int>(vec.size());
  {
    std::vector<int> order;
    // Short vectors have to come first, because the grouping makes the earliest member of a
    // direction its leader and the basis search begins with the first leaders. Vectors and lengths
    // are moved by the same order, with positions counted from 1.
    mg::sort_r(len, m, order);
    std::vector<Vec3f> v2(static_cast<std::size_t>(m));
    std::vector<float> l2(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
      v2[static_cast<std::size_t>(i)] = vec[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)];
      l2[static_cast<std::size_t>(i)] = len[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)];
    }
    vec.swap(v2);
    len.swap(l2);
  }
  std::snprintf(buf, sizeof buf, " => Number of spot + inter-spot vectors: %6d", m);
  console() << buf << '\n';

  // Groups of parallel vectors (numbers from 1; the last vector never leads).
  std::vector<int> group(static_cast<std::size_t>(m), 0);
  std::vector<int> leaders;
  for (int i = 1; i <= m - 1; ++i) {
    auto& gi = group[static_cast<std::size_t>(i - 1)];
    // Group numbers are leader numbers: 0 is undecided, i means parallel to vector i, -i means
    // antiparallel. For (0.1,0,0), (0,0.12,0) and (-0.2,0,0) the first leads, the second stays
    // undecided and then leads itself, and the third gets -1.
    if (gi == 0) gi = i;
    // A smaller number means that this vector already follows an earlier leader and cannot start a
    // group of its own.
    if (std::abs(gi) < i) continue;
    leaders.push_back(i);
    const Vec3f& vi = vec[static_cast<std::size_t>(i - 1)];
    const double li = len[static_cast<std::size_t>(i - 1)];
    for (int j = i + 1; j <= m; ++j) {
      auto& gj = group[static_cast<std::size_t>(j - 1)];
      if (gj != 0) continue;
      const Vec3f& vj = vec[static_cast<std::size_t>(j - 1)];
      double c = m3::dot(vi, vj) / (li * len[static_cast<std::size_t>(j - 1)]);
      // Rounding can put the cosine of parallel vectors just outside -1 to 1, where acos returns
      // NaN and the vector would join no group.
      c = std::clamp(c, -1.0, 1.0);
      const double angle = std::acos(c) * to_deg;
      if (cs::parallel(angle)) gj = i;
      else if (cs::antiparallel(angle)) gj = -i;
    }
  }
  const int u = static_cast<int>(leaders.size());
  std::snprintf(buf, sizeof buf, " => There are %6d non-parallel vectors", u);
  console() << buf << '\n';

  // Representatives: the mean of each leader's members of about its length.
  std::vector<Vec3f> reps(static_cast<std::size_t>(u));
  for (int k = 0; k < u; ++k) {
    const int s = leaders[static_cast<std::size_t>(k)];
    const float ls = len[static_cast<std::size_t>(s - 1)];
    double sx = 0, sy = 0, sz = 0, sl = 0;
    int members = 0;
    for (int d = 1; d <= m; ++d) {
      const int g = group[static_cast<std::size_t>(d - 1)];
      // Multiples of the leader share its direction but not its length, so they are left out of
      // the mean. The leader differs from itself by nothing, so it counts as a member and the
      // division below has a divisor.
      if (std::abs(g) != s || !cs::same_length(len[static_cast<std::size_t>(d - 1)], ls)) continue;
      // Antiparallel members are turned round before they are added; otherwise opposite vectors
      // would cancel in the mean.
      const double sign = g < 0 ? -1.0 : 1.0;
      const Vec3f& v = vec[static_cast<std::size_t>(d - 1)];
      sx += sign * v[0];
      sy += sign * v[1];
      sz += sign * v[2];
      sl += len[static_cast<std::size_t>(d - 1)];
      ++members;
    }
    auto& r = reps[static_cast<std::size_t>(k)];
    r = {static_cast<float>(sx / members), static_cast<float>(sy / members), static_cast<float>(sz / members)};
    std::snprintf(buf, sizeof buf, "%6d%6d%10.4f: [%10.4f%10.4f%10.4f]", k + 1, members, sl / members,
                  static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2]));
    console() << buf << '\n';
  }

  // Candidate bases among the representatives.
  std::vector<Search_Candidate> cand;
  cand.reserve(max_found);
  // The short vectors are favoured: the first member comes from the first four representatives,
  // the second from the five after it, the third from all that follow. Each loop also stops once
  // the list of candidates is full.
  for (int i = 1; i <= std::min(4, u) && static_cast<int>(cand.size()) < max_found; ++i)
    for (int j = i + 1; j <= std::min(i + 5, u) && static_cast<int>(cand.size()) < max_found; ++j)
      for (int k = j + 1; k <= u && static_cast<int>(cand.size()) < max_found; ++k) {
        const Mat3f b = columns(reps[static_cast<std::size_t>(i - 1)], reps[static_cast<std::size_t>(j - 1)],
                                reps[static_cast<std::size_t>(k - 1)]);
        const float det = std::fabs(m3::determ_a_r(b));
        // Three representatives in one plane span no volume and cannot serve as a basis; the
        // negation drops NaN as well.
        if (!(det > 0.0f)) continue;
        // The determinant is the volume of the reciprocal cell and its inverse that of the direct
        // cell: three perpendicular vectors of 0.1 give 0.001 and so 1000 cubic angstrom.
        const float volume = 1.0f / det;
        if (!cs::volume_in_window(volume)) continue;
        bool duplicate = false;
        for (const auto& c : cand)
          if (cs::duplicate_volume(volume, c.volume)) duplicate = true;
        // Only candidates already kept are compared, so among bases of about equal volume the
        // first to pass the R test stays, and one that failed it does not block a later one.
        if (duplicate) continue;
        std::array<float, 6> params{};
        tlvr::diffractometer_geometry::Write_UB_Info(b, std::nullopt, &params);
        const Mat3f p = m3::invert_sp(b);
        // The inverse of the basis gives the indices of each representative, and a basis that
        // leaves too many of them far from whole numbers is dropped here, before the costlier
        // reduction.
        if (cs::r_accepted(indexing_r(p, reps))) cand.push_back({volume, params, {i, j, k}});
      }
  std::snprintf(buf, sizeof buf, " => A total of %4d different cells has been found", static_cast<int>(cand.size()));
  console() << buf << '\n';
  if (cand.empty()) return;

  // Reduction of each candidate; those that still index the vectors are kept.
  std::vector<Search_Accepted> acc;
  acc.reserve(cand.size());
  for (const auto& c : cand) {
    const Mat3f b = columns(reps[static_cast<std::size_t>(c.triple[0] - 1)],
                            reps[static_cast<std::size_t>(c.triple[1] - 1)],
                            reps[static_cast<std::size_t>(c.triple[2] - 1)]);
    cm::init_err_crys();
    std::array<float, 6> params = c.params;
    cm::Cell_Type niggli{};
    Mat3f nt{};
    cm::niggli_cell_abc(params, nullptr, &niggli, &nt);
    if (cm::crys_error) continue;  // a reduction that does not finish drops the candidate
    std::snprintf(buf, sizeof buf, "Niggli Cell: %10.4f%10.4f%10.4f%10.4f%10.4f%10.4f",
                  static_cast<double>(niggli.Lengths[0]), static_cast<double>(niggli.Lengths[1]),
                  static_cast<double>(niggli.Lengths[2]), static_cast<double>(niggli.Angles[0]),
                  static_cast<double>(niggli.Angles[1]), static_cast<double>(niggli.Angles[2]));
    console() << buf << '\n';
    cm::Lattice_Twofold_Type axes{};
    axes.Tol = twofold_tol;
    cm::get_twofold_axes(niggli, twofold_tol, axes);
    cm::Cell_Type final_cell{};
    Mat3f t{};
    std::string type;
    // Same two ways as in GET_CELL_FROM_3REFLECTIONS: the reduced cell when no twofold axis is
    // found, otherwise the conventional cell with the combined transformation C N.
    if (axes.N_Axes == 0) {
      final_cell = niggli;
      t = nt;
      type = "Triclinic cell (Niggli Cell)";
    } else {
      tlvr::math_3d::Mat3<int> ci{};
      bool ok = false;
      cm::get_conventional_cell(axes, final_cell, ci, type, ok, conventional_tol);
      // A candidate without a conventional cell is skipped; the search goes on with the others.
      if (!ok) continue;
      for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t s2 = 0; s2 < 3; ++s2) {
          double sum = 0.0;
          for (std::size_t k = 0; k < 3; ++k) sum += static_cast<double>(ci[r][k]) * nt[k][s2];
          t[r][s2] = static_cast<float>(sum);
        }
    }
    const Mat3f b_inv = m3::invert_sp(b);
    Mat3f p{};
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t s2 = 0; s2 < 3; ++s2) {
        double sum = 0.0;
        // Two steps in one matrix: the inverse of B gives indices on the starting basis, and T
        // carries these over to the final cell.
        for (std::size_t k = 0; k < 3; ++k) sum += static_cast<double>(t[r][k]) * b_inv[k][s2];
        p[r][s2] = static_cast<float>(sum);
      }
    // R is computed again because the final cell may be a centred one with other indices, and the
    // limit has to hold for the cell that will be reported.
    const float r = indexing_r(p, reps);
    if (!cs::r_accepted(r)) continue;
    acc.push_back({{final_cell.Lengths[0], final_cell.Lengths[1], final_cell.Lengths[2], final_cell.Angles[0],
                    final_cell.Angles[1], final_cell.Angles[2]},
                   p, r, trim(type)});
  }
  if (acc.empty()) return;

  // The listing, by R; the best becomes cell 1.
  std::vector<float> rs;
  rs.reserve(acc.size());
  for (const auto& a : acc) rs.push_back(a.r);
  std::vector<int> order;
  // The order is ascending, so the first entry is the cell with the smallest R and the one taken
  // over below.
  mg::sort_r(rs, static_cast<int>(rs.size()), order);
  console() << " => Printing the list of distinct cells" << '\n';
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto& a = acc[static_cast<std::size_t>(order[i] - 1)];
    std::snprintf(buf, sizeof buf, " -> Cell #%4d: %8.3f%8.3f%8.3f%8.2f%8.2f%8.2f  RFactor: %8.4f  Cell-Type: ",
                  static_cast<int>(i + 1), static_cast<double>(a.params[0]), static_cast<double>(a.params[1]),
                  static_cast<double>(a.params[2]), static_cast<double>(a.params[3]),
                  static_cast<double>(a.params[4]), static_cast<double>(a.params[5]), static_cast<double>(a.r));
    console() << buf << a.type << '\n';
  }
  const auto& best = acc[static_cast<std::size_t>(order[0] - 1)];
  cm::init_err_crys();
  cm::Cell_Type cell{};
  cm::set_crystal_cell(Vec3f{best.params[0], best.params[1], best.params[2]},
                       Vec3f{best.params[3], best.params[4], best.params[5]}, cell);
  q.cells[0] = cell;
  // A job without a cell now has one; if it had more, only the first is replaced and the count
  // stays.
  if (q.n_cells < 1) q.n_cells = 1;
  // The vector may grow here but never shrinks, so entries past the points in use remain.
  q.point_hkl.resize(std::max(q.point_hkl.size(), static_cast<std::size_t>(n)));
  for (int b2 = 0; b2 < n; ++b2) {
    // All points get indices, hidden ones included, although only the shown ones took part in the
    // search.
    const Vec3f h = times(best.p, point(b2));
    q.point_hkl[static_cast<std::size_t>(b2)] = {nint(h[0]), nint(h[1]), nint(h[2])};
  }

  // Indices and zone axes of the measured planes.
  if (q.ed_planes_read) {
    for (int d = 0; d < std::min(ed.n_ed_planes, max_ed_planes); ++d) {
      auto& pl = ed.ed_planes[static_cast<std::size_t>(d)];
      // Spot numbers count from 1, and 0 means that GEN_CARTESIAN_ED never reached the point.
      // Numbers beyond the present points are refused too, as they would index outside point_hkl.
      if (pl.spot1 <= 0 || pl.spot2 <= 0 || pl.spot1 > n || pl.spot2 > n || !shown(pl.spot2 - 1)) continue;
      pl.hkl1 = q.point_hkl[static_cast<std::size_t>(pl.spot1 - 1)];
      pl.hkl2 = q.point_hkl[static_cast<std::size_t>(pl.spot2 - 1)];
      // The cross product of the two basis indices is the direction common to the plane, the zone
      // axis, and it is then divided by its common factor: (1,0,0) and (0,2,0) give (0,0,2) and so
      // [0 0 1].
      const Vec3<int> cr = m3::cross_product_in(pl.hkl1, pl.hkl2);
      Vec3<int> zone{};
      mg::co_prime_vector(cr, zone);
      q.ed_zone_axes[static_cast<std::size_t>(d)] = zone;
      std::snprintf(buf, sizeof buf,
                    "  Reciprocal plane #%3d  basis indices: (%5d%5d%5d)  (%5d%5d%5d)    uvw =[%5d%5d%5d]", d + 1,
                    pl.hkl1[0], pl.hkl1[1], pl.hkl1[2], pl.hkl2[0], pl.hkl2[1], pl.hkl2[2], zone[0], zone[1],
                    zone[2]);
      console() << buf << '\n';
    }
  }
  found = true;
}

}  // namespace quorin
