// The settings reader.
#include "settings_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "store_setup.h"
#include "small_routines.h"
#include "font_texts.h"
#include "reader_support.h"
#include "vantor_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

bool next_line(std::istream& in, std::string& line) { return read_settings_line(in, line); }
bool find_section(std::istream& in, const std::string& key) { return find_settings_section(in, key); }

// Reads list-directed values; 0 on success. The runtime's error state is
// left as it was: a settings value that does not read (a real that is no
// finite number among them: "nan", "inf", 1e39) takes its default.
template <class... Args>
int read_values(std::string_view text, Args&... outs) {
  return reading::list_values(text, outs...);
}

// Only the first character handed in counts: y, Y and 1 mean yes, anything else means no.
bool yes(char c) { return c == 'y' || c == 'Y' || c == '1'; }

// Items of a line, as the column count gives them (a blank line has none).
int item_count(const std::string& line) {
  if (adjustl(line).empty()) return 0;
  // nombre_de_colonnes reports through the shared vp.Lecture_ok, so the flag is saved and put
  // back: counting must not change the outcome of a reading in progress. A failed count is
  // returned as 0, like a blank line, and the callers that choose by item count then keep their
  // defaults.
  const bool kept = vp.Lecture_ok;
  const int n = nombre_de_colonnes(line);
  const bool ok = vp.Lecture_ok;
  vp.Lecture_ok = kept;
  return ok ? n : 0;
}

std::string text_after(const std::string& line, char c) {
  const std::size_t k = line.find(c);
  // Cuts at the first c only: "shift_x = 0.5" with '=' gives " 0.5". A line without c gives an
  // empty text.
  return k == std::string::npos ? std::string() : line.substr(k + 1);
}

// A blank-free, lower-cased copy of a line.
std::string squeezed(const std::string& line) {
  std::string s;
  // "Y_Scale = Log" becomes "y_scale=log", which lets the option readers compare plain prefixes
  // whatever the spacing and case.
  for (char c : l_case(adjustl(line)))
    if (c != ' ' && c != '\t') s += c;
  return s;
}

bool begins(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// One row of drawing features: six numbers, or a number, a colour text and
// four numbers after its ")".
bool parse_features_row(const std::string& line, Pattern_Features_Type& f) {
  {
    // The first number is read but not kept: the place of a row in the file, not its number,
    // decides which pattern it describes. "1 255 4 1.5 1 1" gives colour 255, marker 4, size 1.5,
    // style 1 and pen 1. f is assigned only once a whole row has been read, so a bad row leaves it
    // as it was.
    int n = 0, colour = 0, marker = 0, style = 0, pen = 0;
    float size = 0.0f;
    if (read_values(line, n, colour, marker, size, style, pen) == 0) {
      f = Pattern_Features_Type{colour, marker, size, style, pen};
      return true;
    }
  }
  // Second form, such as "2 RGB(255,0,0) 4 1.5 0 1": the row number is read from before p, the
  // colour from p up to and including the bracket at q, and the four other values from q + 1 on.
  const std::size_t p = line.find("RGB(");
  if (p == std::string::npos) return false;
  const std::size_t q = line.find(')', p);
  if (q == std::string::npos) return false;
  int n = 0;
  if (read_values(line.substr(0, p), n) != 0) return false;
  int colour = 0;
  if (!decode_rgb_color(line.substr(p, q - p + 1), colour)) return false;
  int marker = 0, style = 0, pen = 0;
  float size = 0.0f;
  if (read_values(line.substr(q + 1), marker, size, style, pen) != 0) return false;
  f = Pattern_Features_Type{colour, marker, size, style, pen};
  return true;
}

void main_window_geometry(std::istream& in) {
  // w holds the defaults of the type and is replaced only when the line has exactly four readable
  // values, so the stored window is not a mixture of old and new numbers.
  Window_Record w;
  std::string line;
  if (find_section(in, "MAIN WINDOW POSITION AND SIZE") && next_line(in, line) && item_count(line) == 4) {
    Window_Record r;
    if (read_values(line, r.x, r.y, r.width, r.height) == 0) {
      // The position is corrected before the size because the size limits depend on it. With x =
      // 0.9 and width = 0.95, x becomes 0.1 and the width is then cut to 1 - 0.1 = 0.9, which
      // keeps the window within the screen.
      if (r.x < 0.0f || r.x > 0.8f) r.x = 0.1f;
      if (r.y < 0.0f || r.y > 0.8f) r.y = 0.1f;
      if (r.width < 0.0f || r.width > 1.0f - r.x) r.width = 1.0f - r.x;
      if (r.height < 0.0f || r.height > 1.0f - r.y) r.height = 1.0f - r.y;
      w = r;
    }
  }
  vp.jzx_window = w;
}

// An older section of one yes/no line.
bool older_yes_no(std::istream& in, const char* key, std::string* second_item = nullptr) {
  std::string line;
  if (!find_section(in, key) || !next_line(in, line)) return false;
  const std::string a = adjustl(line);
  if (second_item) {
    std::string first, second;
    // The caller's text is replaced only when both items read and the second is not empty;
    // otherwise the default it was given before the call remains.
    if (read_values(a, first, second) == 0 && !second.empty()) *second_item = second;
  }
  return !a.empty() && yes(a.front());
}

void options_section(std::istream& in) {
  vp.set_scale_Y = Y_Scale_Record{};
  // log_file, help_files and sigma_arrays are left out of this reset: they hold the answers of the
  // older sections, which this section can turn on but not off. That is why it has to be read
  // after them.
  vp.skip_exit_message = vp.PCR_history = vp.locked_cursor = vp.follow_tpx_folder = vp.peak_search_write_d = false;
  if (!find_section(in, "[OPTIONS]")) return;
  std::string line;
  while (next_line(in, line)) {
    // A blank line ends the section; options placed after it are not seen.
    if (adjustl(line).empty()) break;
    const std::string s = squeezed(line);
    // Compares beginnings, so "pcr_history=yes" is taken through "pcr_history=y", while
    // "pcr_history=no" matches no key and leaves the flag alone.
    auto on = [&](std::initializer_list<std::string_view> keys) {
      return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return begins(s, k); });
    };
    if (on({"write_log_file=y", "write_log_file=1", "log_file=y", "log_file=1"})) vp.log_file = true;
    if (on({"help_file=y", "help_file=1"})) vp.help_files = true;
    if (on({"sigma_arrays=y", "sigma_arrays=1"})) vp.sigma_arrays = true;
    if (on({"skip_exit_message=y", "skip_exit_message=1"})) vp.skip_exit_message = true;
    if (on({"pcr_history=y", "pcr_history=1"})) vp.PCR_history = true;
    if (on({"locked_cursor=y", "locked_cursor=1"})) vp.locked_cursor = true;
    if (on({"follow_tpx_folder=y", "follow_tpx_folder=1"})) vp.follow_tpx_folder = true;
    if (on({"peak_search_write_2t=y", "peak_search_write_2t=1"})) vp.write_position = true;
    if (on({"peak_search_write_d=y", "peak_search_write_d=1"})) vp.peak_search_write_d = true;
    // Built afresh for each line so that at most one scale is set. Only a line naming a known
    // scale replaces the stored record, and the last such line wins.
    Y_Scale_Record scale{false, false, false, false};
    if (on({"y_scale=lin"})) scale.linear = true;
    else if (on({"y_scale=sqrt"})) scale.sqrt = true;
    else if (on({"y_scale=log"})) scale.log = true;
    else if (on({"y_scale=yq2"})) scale.yq2 = true;
    if (scale.linear || scale.sqrt || scale.log || scale.yq2) vp.set_scale_Y = scale;
  }
}

void sigma_arrays_allocation() {
  // Every pattern keeps its own sigmas, whatever the settings file says:
  // with one column only the first pattern kept them, and the saves, sums
  // and differences of the others lost theirs. The key is read as before,
  // and written back on.
  vp.sigma_arrays = true;
  // The old columns are dropped and new ones filled with 0 and false, so reading the settings
  // again discards the sigmas held in memory. This has to follow options_section, which may set
  // the same flag.
  vp.sigY.release();
  vp.sigma.release();
  vp.raw_sigma.release();
  vp.sigY.allocate(vp.MaxPoints, vp.MaxCourbes, 0.0f);
  vp.sigma.allocate(vp.MaxCourbes, false);
  vp.raw_sigma.allocate(vp.MaxCourbes, false);
}

void screen_resolution(std::istream& in) {
  vp.screen_width = 1024.0f;
  vp.screen_height = 768.0f;
  if (!find_section(in, "SCREEN RESOLUTION")) return;
  std::string line;
  // Looks at two lines at most, in either order. A line whose value does not read still uses up
  // one of the two.
  for (int k = 0; k < 2 && next_line(in, line); ++k) {
    const std::string a = l_case(adjustl(line));
    float value = 0.0f;
    if (read_values(text_after(a, '='), value) != 0) continue;
    if (begins(a, "screen_width")) vp.screen_width = value;
    if (begins(a, "screen_height")) vp.screen_height = value;
  }
}

void shift_and_offset(std::istream& in) {
  vp.shift_x = vp.shift_y = vp.common_offset_X = vp.common_offset_Y = 0.0f;
  vp.offset_X.fill(0.0f);
  vp.offset_Y.fill(0.0f);
  vp.tics_space = {20.0f, 1.0f};
  vp.prf_diff_shift = 0.1875f;
  if (!find_section(in, "SHIFT AND OFFSET")) return;
  std::string line;
  // At most six lines are looked at, and their order is free because each is recognised by its
  // key. An unknown key or an unreadable value leaves the default set above.
  for (int k = 0; k < 6 && next_line(in, line); ++k) {
    const std::string a = l_case(adjustl(line));
    const std::string value = text_after(a, '=');
    // Compares the first n characters with two spellings of the key, so n has to equal their
    // length: 7 for "shift_x", 8 for "offset_x", 14 for "prf_diff_shift". A shorter line is
    // compared as it is.
    auto key = [&](std::size_t n, std::string_view one, std::string_view two) {
      const std::string head = a.substr(0, std::min(n, a.size()));
      return head == one || head == two;
    };
    float v1 = 0.0f, v2 = 0.0f;
    if (key(7, "shift_x", "x_shift")) {
      if (read_values(value, v1) == 0) vp.shift_x = v1;
    } else if (key(7, "shift_y", "y_shift")) {
      if (read_values(value, v1) == 0) vp.shift_y = v1;
    } else if (key(8, "offset_x", "x_offset")) {
      if (read_values(value, v1) == 0) {
        // The common offset is also written to each pattern's own offset, so both start from the
        // same value.
        vp.common_offset_X = v1;
        vp.offset_X.fill(v1);
      }
    } else if (key(8, "offset_y", "y_offset")) {
      if (read_values(value, v1) == 0) {
        vp.common_offset_Y = v1;
        vp.offset_Y.fill(v1);
      }
    } else if (key(8, "prf_tics", "tics_prf")) {
      if (read_values(value, v1, v2) == 0) vp.tics_space = {v1, v2};
    } else if (key(14, "prf_diff_shift", "shift_prf_diff")) {
      if (read_values(value, v1) == 0) vp.prf_diff_shift = v1;
    }
  }
}

void thresholds(std::istream& in) {
  vp.peak_critere = 0.02f;
  vp.shoulder_critere = 2.0f;
  std::string line;
  if (find_section(in, "PEAK SEARCH DETECTION THRESHOLDS") && next_line(in, line)) {
    float a = 0.0f, b = 0.0f;
    // The two thresholds are taken together: if either fails to read, both keep their defaults.
    if (read_values(line, a, b) == 0) {
      vp.peak_critere = a;
      vp.shoulder_critere = b;
    }
  }
  vp.background_critere = 0.05f;
  if (find_section(in, "BACKGROUND THRESHOLD") && next_line(in, line)) {
    float a = 0.0f;
    if (read_values(line, a) == 0) vp.background_critere = a;
  }
}

void pattern_features(std::istream& in) {
  int rows = 0;
  // A search starts again at the top of the file, so a failed look for the first title does not
  // spoil the look for the second.
  const bool found = find_section(in, "PLOT OPTIONS SETTINGS") || find_section(in, "PATTERNS PLOT OPTIONS");
  std::string line;
  if (found && next_line(in, line)) {  // the comment line
    while (rows < vp.MaxCourbes && next_line(in, line)) {
      Pattern_Features_Type f;
      // The first row that does not parse ends the list, but the rows before it are kept, unlike
      // in fixed_rows.
      if (!parse_features_row(line, f)) break;
      vp.set_pattern(++rows) = f;
    }
  }
  // Patterns without a row get the built-in look. With three rows read, pattern 4 takes the fourth
  // colour of the cycle, marker 4 and size 1.5.
  for (int i = rows + 1; i <= vp.MaxCourbes; ++i)
    vp.set_pattern(i) = Pattern_Features_Type{pattern_cycle_colour(i), 4, 1.5f, 1, 1};
}

// A fixed number of feature rows; any row that fails gives all the defaults.
void fixed_rows(std::istream& in, bool found, Array1<Pattern_Features_Type>& target,
                const std::vector<Pattern_Features_Type>& defaults) {
  // Rows are gathered aside first, so the target is not touched until it is known whether all of
  // them could be read. The number expected is the length of the defaults: 4 for PRF, 5 for XRF.
  std::vector<Pattern_Features_Type> rows;
  std::string line;
  if (found && next_line(in, line)) {
    for (std::size_t k = 0; k < defaults.size(); ++k) {
      Pattern_Features_Type f;
      if (!next_line(in, line) || !parse_features_row(line, f)) break;
      rows.push_back(f);
    }
  }
  if (rows.size() != defaults.size()) rows = defaults;
  // The target may be shorter than the list, so its size bounds the copy too; k counts from 0 and
  // the array from 1.
  for (std::size_t k = 0; k < rows.size() && static_cast<int>(k) < target.size(); ++k)
    target(tlvr::one_based(k)) = rows[k];
}

void prf_and_xrf_features(std::istream& in, bool exists) {
  const int red = rw::rgb(255, 0, 0), black = 0, blue = rw::rgb(0, 0, 255), green = rw::rgb(0, 128, 0);
  const bool prf = find_section(in, "PRF FILE OPTIONS") || find_section(in, "PRF PLOT OPTIONS");
  fixed_rows(in, prf, vp.set_PRF_pattern,
             {{red, 4, 1.5f, 0, 1}, {black, 1, 0.0f, 1, 1}, {blue, 1, 0.0f, 1, 1}, {green, 8, 2.5f, 0, 1}});
  // Without a settings file these four flags keep the values they had before the call.
  if (exists) {
    vp.write_neg_grad = vp.write_PRF_filename = true;
    vp.exclude_CELL_from_title = vp.colored_tics = false;
  }
  if (prf) {
    std::string line;
    // These lines are the ones after the feature rows: fixed_rows has left the stream there, so no
    // other search may come in between.
    for (int k = 0; k < 4 && next_line(in, line); ++k) {
      const std::string a = l_case(adjustl(line));
      if (a.empty()) break;
      // The last character of the line is the answer. The first two flags are on by default and
      // only a 0 turns them off; the other two are off and need y or 1.
      const char last = a.back();
      if (a.find("write_y_negative_graduations=") != std::string::npos && last == '0') vp.write_neg_grad = false;
      if (a.find("write_prf_filename=") != std::string::npos && last == '0') vp.write_PRF_filename = false;
      if (a.find("exclude_cell_from_title") != std::string::npos && yes(last)) vp.exclude_CELL_from_title = true;
      if (a.find("colored_tics") != std::string::npos && yes(last)) vp.colored_tics = true;
    }
  }
  vp.write_position_reflexion.fill(false);
  vp.write_d_reflexion.fill(false);
  const bool xrf = find_section(in, "XRF FILE OPTIONS") || find_section(in, "XRF PLOT OPTIONS");
  fixed_rows(in, xrf, vp.set_XRF_pattern,
             {{red, 4, 1.5f, 0, 1},
              {black, 1, 0.0f, 1, 1},
              {blue, 1, 0.0f, 1, 1},
              {black, 1, 0.0f, 1, 1},
              {green, 8, 2.5f, 0, 1}});
  // No section is read for these patterns: they get the cycle colours on each reading of the
  // settings.
  for (int i = 1; i <= vp.MaxCourbes; ++i)
    vp.set_MIC_pattern(i) = Pattern_Features_Type{pattern_cycle_colour(i), 5, 2.5f, 0, 1};
}

void plot_3d_options(std::istream& in) {
  vp.plot_3D_color = rw::rgb(255, 0, 0);
  vp.plot_3D_style = 1;
  vp.plot_3D_marker = 1;
  vp.plot_3D_size = 0.0f;
  vp.plot_3D_pen_width = 2;
  vp.plot_3D_lines_step = 0;
  if (!find_section(in, "3D PLOT OPTIONS")) return;
  std::string line;
  for (int k = 0; k < 6 && next_line(in, line); ++k) {
    if (adjustl(line).empty()) break;
    const std::string s = squeezed(line);
    int n = 0;
    float x = 0.0f;
    // Each substr skips exactly the key and its '=': 9 characters for "3d_color=", 13 for
    // "3d_pen_width=". A key that is renamed needs its number changed with it.
    if (begins(s, "3d_color=")) {
      int c = 0;
      if (decode_rgb_color(s.substr(9), c)) vp.plot_3D_color = c;
    } else if (begins(s, "3d_style=")) {
      if (read_values(s.substr(9), n) == 0) vp.plot_3D_style = n;
    } else if (begins(s, "3d_marker=")) {
      if (read_values(s.substr(10), n) == 0) vp.plot_3D_marker = n;
    } else if (begins(s, "3d_size=")) {
      if (read_values(s.substr(8), x) == 0) vp.plot_3D_size = x;
    } else if (begins(s, "3d_pen_width=")) {
      if (read_values(s.substr(13), n) == 0) vp.plot_3D_pen_width = n;
    } else if (begins(s, "3d_lines_step=")) {
      if (read_values(s.substr(14), n) == 0) vp.plot_3D_lines_step = n;
    }
  }
  // A step other than 0 turns the lines on; a step of 0 leaves the flag as it was.
  if (vp.plot_3D_lines_step != 0) vp.plot_3D_lines = true;
}

void edit_files(std::istream& in) {
  vp.user_file_extension.fill("");
  vp.user_file_name.fill("");
  if (!find_section(in, "EDIT FILES")) return;
  std::string line;
  if (!next_line(in, line)) return;  // the comment line
  for (int k = 1; k <= 4 && next_line(in, line); ++k) {
    const std::size_t bang = line.find('!');
    // A line without '!' still uses up its number k, and that entry stays blank.
    if (bang == std::string::npos) continue;
    vp.user_file_extension(k) = adjustl(line.substr(0, bang));
    vp.user_file_name(k) = adjustl(line.substr(bang + 1));
  }
  // Four is set even when fewer lines were filled in, so code going through the list has to expect
  // blank entries.
  vp.nb_user_files = 4;
}

// The built-in format lists; the pattern formats take theirs only where the
// file left an entry blank.
void data_file_extensions(std::istream& in) {
  for (auto* list : {&vp.vantor_data_file, &vp.vantor_raw_data_file, &vp.prof_fit_file, &vp.MIC_file})
    list->fill(Format_Entry{});
  if (find_section(in, "DATA FILES EXTENSIONS")) {
    std::string line;
    if (next_line(in, line)) {
      while (next_line(in, line)) {
        const std::size_t bang = line.find('!');
        // The list ends at the first line without '!', which is how the next section is kept out.
        if (bang == std::string::npos) break;
        int n = 0;
        std::string filter;
        // n is the index into the list, so it must lie within 1 to 16. Lines may come in any
        // order, and the last one for a number wins.
        if (read_values(line.substr(0, bang), n, filter) != 0 || n < 1 || n > 16) break;
        if (filter.size() > 37) filter.resize(37);
        // The description as written after "! ": the blank that aligns
        // " 1." under "10." is part of it.
        std::string description = trimmed(line.substr(bang + 1));
        if (!description.empty() && description.front() == ' ') description.erase(0, 1);
        if (description.size() > 37) description.resize(37);
        vp.vantor_data_file(n) = Format_Entry{filter, description};
      }
    }
  }
  static const Format_Entry patterns[16] = {
      {"*.XY;*.DAT;*.BGR;*.EPF;*.XYN", " 1. X,Y data + INSTRM=10"},
      {"*.DAT;*.SUB;*.SIM;*.BAC", " 2. INSTRM=0: Free F.(Ti,step,Tf)"},
      {"*.DAT", " 3. INSTRM=1: Old KX7 "},
      {"*.DAT;*.KW3", " 4. INSTRM=3: KW3 (NRX)"},
      {"*.DAT", " 5. INSTRM=4: Brookhaven(Synchr.)"},
      {"*.DAT", " 6. INSTRM=5: HB4"},
      {"*.DAT", " 7. INSTRM=6: KV5/HE3/HC6"},
      {"*.DAT", " 8. INSTRM=8: HRPT/DMC (PSI)"},
      {"*.UXD;*.DQL", " 9. INSTRM=9: RX (BAXS/Socabim)"},
      {"*.DAT", "10. INSTRM=11: Variable Time step"},
      {"*.DAT;*.GSS;*.GSA", "11. GSAS data"},
      {"*.CPI", "12. CPI (Xrays)"},
      {"*.UDF;*.XRDML;*.JCP;*.CSV", "13. PANalytical / Philips formats"},
      {"*.DAT", "14. INSTRM=14: ISIS norm. data"},
      {"*.TXT", "15. Rigaku RINT"},
      {"*.SPC", "16. LAMEX (.spc)"}};
  for (int n = 1; n <= 16; ++n) {
    Format_Entry& e = vp.vantor_data_file(n);
    // Filter and description are completed separately: a line giving only a filter keeps it and
    // gets the built-in description.
    if (trimmed(e.filter).empty()) e.filter = patterns[n - 1].filter;
    if (trimmed(e.description).empty()) e.description = patterns[n - 1].description;
  }
  static const Format_Entry raw[8] = {
      {"*.DAT", "51. ESRF multi analysers"},     {"*.HE3", "52. HE3 multi counters (QRT)"},
      {"*.MPD", "53. HC6 HC6(QRT)"},             {"*.00", "54. HB4/HD8 (QRT)"},
      {"*.*", "55. HG7 (QRT)"},                  {"*.UXD", "56. UXD multiscans (Socabim)"},
      {"*.*", "57. HF5 single/multiple scans "}, {"*.XRDML", "58. XRDML multiscans (Panalytical)"}};
  static const Format_Entry profiles[7] = {
      {"*.XRF", "100: Vantor/QUENDO XRF file"}, {"*.PRF", "101: Pradex PRF file"},
      {"*.PRF", "102: Jana2000/Jana2006 PRF file"}, {"*.PAT", "103: Rietan2000 PAT file"},
      {"*.GRA", "104: Debvin GRA file"},        {"*.CIF", "105: powder CIF file"},
      {"*.PLG", "106: XND profile file"}};
  static const Format_Entry mic[4] = {{"*.MIC", "201: .MIC Pradex"},
                                      {"*.WHP", "202: Williamson Hall plot file"},
                                      {"*.ASS", "203: Average Size-Strain plot file"},
                                      {"*.IPC", "204: .IPC Vantor"}};
  // These three lists are fixed, whatever the file says. Entry 1 is format 51, 100 or 201 by its
  // description, so the 8 raw and 7 profile entries correspond to the ranges 51 to 58 and 100 to
  // 106 accepted in default_formats.
  for (int n = 1; n <= 8; ++n) vp.vantor_raw_data_file(n) = raw[n - 1];
  for (int n = 1; n <= 7; ++n) vp.prof_fit_file(n) = profiles[n - 1];
  for (int n = 1; n <= 4; ++n) vp.MIC_file(n) = mic[n - 1];
}

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

void default_formats(std::istream& in) {
  std::string line;
  int pat = 1, raw = 56, prof = 101;
  bool ok = false;
  if (find_section(in, "DEFAULT FORMAT") && next_line(in, line)) {
    const int n = item_count(line);
    // Works on copies and accepts the line only as a whole. "3 60" fails because 60 is outside 51
    // to 58, so even the valid 3 is dropped and the defaults 1, 56 and 101 stand.
    int a = pat, b = raw, c = prof;
    if (n == 1) ok = read_values(line, a) == 0;
    if (n == 2) ok = read_values(line, a, b) == 0;
    if (n >= 3) ok = read_values(line, a, b, c) == 0;
    ok = ok && in_range(a, 1, 16) && in_range(b, 51, 58) && in_range(c, 100, 106);
    if (ok) pat = a, raw = b, prof = c;
  }
  vp.my_PAT_default_format = pat;
  vp.my_RAW_data_default_format = raw;
  vp.my_PROF_default_format = prof;

  // The order of the values differs from the section above: here the profile format comes before
  // the raw one.
  int dat = 1, prf = 101, uxd = 56;
  if (find_section(in, "COMMAND LINE DEFAULT FORMATS") && next_line(in, line)) {
    const int n = item_count(line);
    int a = dat, b = prf, c = uxd;
    int d1 = 0, d2 = 0, d3 = 0;
    ok = false;
    if (n == 1 && read_values(line, d1) == 0) {
      a = d1;
      ok = true;
    } else if (n == 2 && read_values(line, d1, d2) == 0) {
      a = d1;
      // With two numbers, the range of the second tells what it is: "1 101" sets the profile
      // format, "1 56" the raw one, and the format not given keeps its default.
      if (in_range(d2, 100, 106)) b = d2;
      else c = d2;
      ok = true;
    } else if (n >= 3 && read_values(line, d1, d2, d3) == 0) {
      a = d1;
      // With three numbers the last two may come in either order: "1 101 56" and "1 56 101" give
      // the same result. The common test below still rejects a pair of the same kind.
      if (in_range(d2, 100, 106)) {
        b = d2;
        c = d3;
      } else {
        c = d2;
        b = d3;
      }
      ok = true;
    }
    ok = ok && in_range(a, 1, 16) && in_range(b, 100, 106) && in_range(c, 51, 58);
    if (ok) dat = a, prf = b, uxd = c;
  }
  vp.my_cmd_line_default_format_dat = dat;
  vp.my_cmd_line_default_format_prf = prf;
  vp.my_cmd_line_default_format_uxd = uxd;

  int single = 1, mic = 1;
  if (find_section(in, "DEFAULT COMMAND LINE VALUES FOR") && next_line(in, line)) {
    const int n = item_count(line);
    int a = 1, b = 1;
    ok = (n == 1 && read_values(line, a) == 0) || (n >= 2 && read_values(line, a, b) == 0);
    // The sign of the first value is a separate switch, hence the test on its absolute value. Both
    // values are taken or neither is.
    if (ok && in_range(std::abs(a), 1, 3) && in_range(b, 1, 2)) single = a, mic = b;
  }
  vp.my_cmd_line_default_SINGLE_PRF = single;
  vp.my_cmd_line_default_MIC_PLOT = mic;
  // For example -2 selects sintheta_plot and also turns on sort_X_values. An unreadable line
  // leaves 1, so F2calc_F2obs_plot is set then. The flags of the other plots are not cleared here.
  switch (std::abs(single)) {
    case 1: vp.F2calc_F2obs_plot = true; break;
    case 2: vp.sintheta_plot = true; break;
    default: vp.Flipping_ratio_plot = true; break;
  }
  if (single < 0) vp.sort_X_values = true;
}

void background_colours(std::istream& in, bool exists) {
  // The order is that of the lines in the section: each read_color call consumes one line, so
  // these pointers, the defaults and the file must stay in step.
  int* const colours[4] = {&vp.back_screen_color, &vp.back_text_color, &vp.back_plot_color, &vp.frame_color};
  const int defaults[4] = {rw::rgb(166, 202, 240), rw::rgb(0, 0, 255), rw::rgb(255, 255, 255), rw::rgb(0, 0, 0)};
  for (int k = 0; k < 4; ++k) *colours[k] = defaults[k];
  if (find_section(in, "BACKGROUND SCREEN")) {
    for (int k = 0; k < 4; ++k) {
      // Starts as true because read_color leaves both arguments alone when the value is blank; c
      // then still holds the default and is stored.
      bool ok = true;
      int c = defaults[k];
      read_color(in, c, ok);
      *colours[k] = ok ? c : defaults[k];
    }
  }
  // Without a settings file the colour of excluded regions keeps its present value.
  if (exists) {
    vp.excluded_region_color = rw::rgb(192, 192, 192);
    std::string line;
    int c = 0;
    if (find_section(in, "EXCLUDED REGION COLOR") && next_line(in, line) && decode_rgb_color(line, c))
      vp.excluded_region_color = c;
  }
}

void instrument(std::istream& in, bool report_irf) {
  std::string line;
  vp.my_U = vp.my_V = vp.my_W = vp.my_X = vp.my_Y = vp.my_Z = 0.0f;
  vp.IRF_known = false;
  if (find_section(in, "MY RESOLUTION PARAMETERS")) {
    bool read = false;
    while (next_line(in, line)) {
      // Comment lines starting with '!' are skipped; the first other line, even a blank one, is
      // taken as the data line.
      if (adjustl(line).rfind('!', 0) == 0) continue;
      read = true;
      break;
    }
    const int n = read ? item_count(line) : 0;
    float u = 0, v = 0, w = 0, x = 0, y = 0, z = 0;
    bool ok = false;
    // The item count decides the meaning: 3 values are U V W, 4 add Z (not X), 5 add X and Y, and
    // 6 or more give all of them. The first two forms set IRESO to -2, the others to 1. Values not
    // given stay 0.
    if (n == 3 && read_values(line, u, v, w) == 0) ok = true, vp.IRESO = -2;
    else if (n == 4 && read_values(line, u, v, w, z) == 0) ok = true, vp.IRESO = -2;
    else if (n == 5 && read_values(line, u, v, w, x, y) == 0) ok = true, vp.IRESO = 1;
    else if (n >= 6 && read_values(line, u, v, w, x, y, z) == 0) ok = true, vp.IRESO = 1;
    if (ok) {
      vp.my_U = u, vp.my_V = v, vp.my_W = w, vp.my_X = x, vp.my_Y = y, vp.my_Z = z;
      vp.IRF_known = true;
    }
  }
  vp.create_IPC_file = false;
  if (find_section(in, "DETERMINATION OF INTRINSIC PROFI") && next_line(in, line)) {
    const std::string a = adjustl(line);
    vp.create_IPC_file = !a.empty() && yes(a.front());
  }
  vp.alpha1 = vp.wave_cu_Ka[0];
  vp.alpha2 = vp.wave_cu_Ka[1];
  vp.ratio_I = 0.5f;
  vp.CTHM = 0.0f;
  if ((find_section(in, "MY X-Rays WAVELENGTHS (A)") || find_section(in, "MY WAVELENGTHS (A)")) &&
      next_line(in, line)) {
    const int n = item_count(line);
    float a1 = 0, a2 = 0, r = 0, c = 0;
    if (n == 1 && read_values(line, a1) == 0) {
      // A single wavelength is stored twice, with a ratio of 1, so both fields always hold a
      // value.
      vp.alpha1 = vp.alpha2 = a1;
      vp.ratio_I = 1.0f;
    } else if (n == 2 && read_values(line, a1, a2) == 0) {
      vp.alpha1 = a1;
      // Two values closer than vp.eps count as one wavelength: "1.54056 1.54056" gives alpha2 =
      // alpha1 and a ratio of 1. If they differ, the ratio is 0.5, because the line has no item
      // for it.
      if (std::fabs(a2 - a1) >= vp.eps) {
        vp.alpha2 = a2;
        vp.ratio_I = 0.5f;
      } else {
        vp.alpha2 = a1;
        vp.ratio_I = 1.0f;
      }
    } else if (n == 3 && read_values(line, a1, a2, r) == 0) {
      vp.alpha1 = a1, vp.alpha2 = a2, vp.ratio_I = r;
    } else if (n >= 4 && read_values(line, a1, a2, r, c) == 0) {
      vp.alpha1 = a1, vp.alpha2 = a2, vp.ratio_I = r, vp.CTHM = c;
    }
  }
  vp.IRF_file_name.clear();
  if (find_section(in, "MY IRF FILE") && next_line(in, line)) {
    int ireso = 0;
    std::string name;
    if (read_values(line, ireso, name) == 0) {
      vp.IRF_file_name = adjustl(name);
      // Replaces the IRESO derived from the resolution parameters, so this section has to be read
      // after that one.
      vp.IRESO = ireso;
    }
  }
  // A name that leads to no file is cleared in either case; report_irf only decides whether the
  // user is told.
  if (!vp.IRF_file_name.empty() && !file_exists(vp.IRF_file_name)) {
    if (report_irf) message_box(vp.IRF_file_name + " Erroneous IRF file defined in Vantor.set !", "Vantor message:");
    vp.IRF_file_name.clear();
  }
}

void frame(std::istream& in) {
  vp.cadre.haut = 0.15f;
  vp.cadre.bas = 0.85f;
  vp.cadre.largeur = 0.7f;
  vp.cadre.hauteur = 0.7f;
  vp.cadre.largeur_tmp = 0.7f;
  std::string line;
  if ((find_section(in, "FRAME WIDTH [0.2-0.8]") || find_section(in, "FRAME WIDTH (0.2-0.8)")) &&
      next_line(in, line)) {
    float w = 0.0f;
    // The width read goes to largeur_tmp, while cadre.largeur stays at 0.7. A width outside 0.2 to
    // 0.8 is ignored.
    if (read_values(line, w) == 0 && w >= 0.2f && w <= 0.8f) vp.cadre.largeur_tmp = w;
  }
  // Frame features.
  std::array<int, 9> f{3, 3, 3, 1, 1, 4, 4, 3, 3};
  if (find_section(in, "FRAME FEATURES") && next_line(in, line)) {
    const int n = item_count(line);
    std::array<int, 9> r = f;
    bool ok = false;
    // Nine items give X and Y separately; five items give one value for both axes. "3 3 1 4 3"
    // spreads to 3 3 3 1 1 4 4 3 3, which is the default set.
    if (n == 9) {
      ok = read_values(line, r) == 0;
    } else if (n == 5) {
      int frame_t = 0, major_t = 0, minor_t = 0, major_l = 0, minor_l = 0;
      ok = read_values(line, frame_t, major_t, minor_t, major_l, minor_l) == 0;
      r = {frame_t, major_t, major_t, minor_t, minor_t, major_l, major_l, minor_l, minor_l};
    }
    // A single value outside 0 to 9 puts all nine back to the defaults; an unreadable line leaves
    // them there.
    if (ok) f = std::all_of(r.begin(), r.end(), [](int v) { return v >= 0 && v <= 9; })
                    ? r
                    : std::array<int, 9>{3, 3, 3, 1, 1, 4, 4, 3, 3};
  }
  vp.frame_line_thickness = f[0];
  vp.major_X_tics.thickness = f[1];
  vp.major_Y_tics.thickness = f[2];
  vp.minor_X_tics.thickness = f[3];
  vp.minor_Y_tics.thickness = f[4];
  vp.major_X_tics.length = f[5];
  vp.major_Y_tics.length = f[6];
  vp.minor_X_tics.length = f[7];
  vp.minor_Y_tics.length = f[8];
  // Graduations.
  vp.grad_auto_X = vp.grad_auto_Y = true;
  vp.X_tics_number = vp.Y_tics_number = 5;
  if (find_section(in, "[GRADUATIONS]") && next_line(in, line)) {
    const int n = item_count(line);
    int gx = 0, gy = 0, tx = 5, ty = 5;
    bool ok = false;
    if (n == 2) ok = read_values(line, gx, gy) == 0;
    if (n == 4) ok = read_values(line, gx, gy, tx, ty) == 0;
    if (ok) {
      // 0 means automatic. "0 5" leaves X automatic and fixes Y at 5. The numbers of tics are
      // taken only from the form with four items.
      if (gx != 0) vp.grad_X.nb = gx, vp.grad_auto_X = false;
      if (gy != 0) vp.grad_Y.nb = gy, vp.grad_auto_Y = false;
      if (n == 4) vp.X_tics_number = tx, vp.Y_tics_number = ty;
    }
  }
  // Grid.
  vp.grille_X = vp.grille_Y = false;
  if (find_section(in, "GRID") && next_line(in, line)) {
    int gx = 0, gy = 0;
    if (read_values(line, gx, gy) == 0) {
      // Only the value 1 turns a grid on; another number counts as off.
      vp.grille_X = gx == 1;
      vp.grille_Y = gy == 1;
    }
  }
}

}  // namespace

// The whole line: a command or a folder longer than the 132 characters of
// older readers is written whole and read back whole.
bool read_settings_line(std::istream& in, std::string& line) { return read_line(in, line) == 0; }

bool find_settings_section(std::istream& in, std::string key) {
  // An earlier search may have ended at the end of the file, and seekg does nothing while the fail
  // state is set. Starting from the top each time makes the order of sections in the file
  // irrelevant.
  in.clear();
  in.seekg(0);
  if (!in) return false;
  bool found = false;
  std::string line;
  recherche(in, key, found, line);
  in.clear();
  // The first line holding the key is the section's, unless it holds it
  // only in its text (a command, a comment or a damaged line) and the
  // section's own header, the key in brackets as the writer writes it,
  // follows: then the section starts there, so that the file written reads
  // back to the same settings whatever its texts hold.
  const std::string name = trimmed(key);
  // A key already written with its bracket, such as "[OPTIONS]", is used as it is; the others are
  // given both brackets.
  const std::string header = !name.empty() && name.front() == '[' ? name : "[" + name + "]";
  if (!found || line.starts_with(header)) return found;
  // Remembers the place just after the first hit, to come back to it if no proper header follows.
  const std::streampos after = in.tellg();
  std::string later;
  while (read_line(in, later) == 0) {
    later = adjustl(later);
    lower_case(later);
    if (later.starts_with(header)) {
      in.clear();
      return true;
    }
  }
  in.clear();
  // No exact header follows, so the first hit stands. This is also the way for shortened keys,
  // since a header that goes on after the key does not match the bracketed form. The state is
  // cleared first because the loop ended on a failed read.
  in.seekg(after);
  return found;
}

int pattern_cycle_colour(int i) {
  static const int cycle[10] = {rw::rgb(0, 0, 255),   rw::rgb(255, 0, 0),   rw::rgb(0, 128, 0),
                                rw::rgb(255, 0, 255), rw::rgb(128, 0, 0),   rw::rgb(0, 255, 0),
                                rw::rgb(0, 0, 0),     rw::rgb(128, 128, 128), rw::rgb(255, 0, 0),
                                rw::rgb(0, 255, 255)};
  // Takes a pattern number from 1. The double remainder keeps the index within 0 to 9 for 0 and
  // negative numbers too: i = 11 gives the first colour again, i = 0 the last.
  return cycle[((i - 1) % 10 + 10) % 10];
}

// Consumes one line of the form "label: value", the value being a plain integer or an RGB text.
// The caller must set colour and ok beforehand, because a blank value changes neither.
void read_color(std::istream& in, int& colour, bool& ok) {
  std::string line;
  if (!next_line(in, line)) {
    ok = false;
    return;
  }
  const std::string value = text_after(line, ':');
  if (adjustl(value).empty()) return;
  int c = 0;
  if (read_values(value, c) == 0) {
    colour = c;
    ok = true;
    return;
  }
  // Reached when the value is no integer. The callers put their own default back when ok comes out
  // false, so they do not rely on colour after a failure.
  ok = decode_rgb_color(value, colour);
}

void read_vantor_set(bool& report_irf) {
  const std::string name = trimmed(vp.vantor_file_setup);
  const bool exists = file_exists(name);
  std::ifstream file;
  if (exists) file.open(name);
  // Without a file the readers run on this empty stream: they find no section and set their
  // defaults by the same code.
  std::istringstream empty;
  std::istream& in = file.is_open() ? static_cast<std::istream&>(file) : empty;

  // The sections may stand anywhere in the file, but the order of these calls matters: LOG FILE,
  // HELP FILES and SIGMA ARRAYS come before options_section, the allocation after it, and frame
  // before the suite part, which uses the frame width.
  main_window_geometry(in);
  vp.log_file = older_yes_no(in, "LOG FILE");
  if (exists) {
    // Each reading of the settings starts a fresh log; a blank directory
    // keeps the log in the current directory.
    vp.log_file_name = vp.vantor_path_name.empty() ? std::string("vantor.log")
                                                   : vp.vantor_path_name + separator + "vantor.log";
    std::error_code ec;
    if (file_exists(vp.log_file_name)) std::filesystem::remove(vp.log_file_name, ec);
  }
  // Set before the call because older_yes_no replaces it only when the line gives a second item.
  vp.winhelp = "winhlp32";
  vp.help_files = older_yes_no(in, "HELP FILES", &vp.winhelp);
  vp.sigma_arrays = older_yes_no(in, "SIGMA ARRAYS");
  options_section(in);
  sigma_arrays_allocation();
  screen_resolution(in);
  shift_and_offset(in);
  thresholds(in);
  pattern_features(in);
  prf_and_xrf_features(in, exists);
  plot_3d_options(in);
  edit_files(in);
  data_file_extensions(in);
  default_formats(in);
  background_colours(in, exists);
  instrument(in, report_irf);
  frame(in);
  // A copy is passed because read_vantor_set_suite uses its argument for output as well, where it
  // ends up telling about vantor.dir.
  bool suite_exists = exists;
  read_vantor_set_suite(in, suite_exists);
}

void read_vantor_set_suite(std::istream& in, bool& exists) {
  std::string line;
  // Text colours.
  int* const text_colours[6] = {&vp.legend_main.color, &vp.legend_X.color, &vp.legend_Y.color,
                                &vp.grad_X.color,      &vp.grad_Y.color,   &vp.indices_hkl.color};
  for (int* c : text_colours) *c = 0;
  if (find_section(in, "TEXT COLORS")) {
    // One line per colour in the order of the array. A blank value keeps the 0 set above, and a
    // bad or missing one is put back to 0.
    for (int* c : text_colours) {
      bool ok = true;
      read_color(in, *c, ok);
      if (!ok) *c = 0;
    }
  }
  // Legend positions.
  vp.cadre.gauche = 0.5f - 0.5f * vp.cadre.largeur;
  // The left edge has just been computed from the width and has to come first: 0.5 - 0.5 * 0.7 =
  // 0.15, which places the Y legend at 0.15 - 0.08 = 0.07.
  vp.legend_X.position_X = 0.6f, vp.legend_X.position_Y = 0.92f, vp.legend_X.rotation = 0.0f;
  vp.legend_Y.position_X = vp.cadre.gauche - 0.08f, vp.legend_Y.position_Y = 0.5f, vp.legend_Y.rotation = 90.0f;
  vp.legend_main.position_X = -1.0f, vp.legend_main.position_Y = 0.05f, vp.legend_main.rotation = 0.0f;
  vp.legend_filename.position_X = 0.7f, vp.legend_filename.position_Y = 0.25f, vp.legend_filename.rotation = 0.0f;
  if (find_section(in, "LEGENDS POSITIONS AND ROTATION")) {
    // The lines are expected in this order: X, Y, main title, file name. The result in ok is not
    // looked at.
    for (Legend_Record* l : {&vp.legend_X, &vp.legend_Y, &vp.legend_main, &vp.legend_filename}) {
      bool ok = true;
      read_legende_positions(in, l->position_X, l->position_Y, l->rotation, ok);
    }
  }
  // Fonts.
  vp.legend_main.font = rw::select_font("Times New Roman", 16, false, false, false, true);
  vp.legend_X.font = rw::select_font("Times New Roman", 14, true, false, false, true);
  vp.legend_Y.font = rw::select_font("Times New Roman", 14, true, false, false, true);
  vp.grad_X.font = rw::select_font("Times New Roman", 12);
  vp.grad_Y.font = rw::select_font("Times New Roman", 12);
  vp.legend_filename.font = rw::select_font("Courier", 10);
  vp.indices_hkl.font = rw::select_font("Times New Roman", 10);
  vp.indices_hkl.rotation = 90.0f;
  vp.symbol_font = rw::select_font("Symbol", 14, true, false, false, true);
  vp.dialog_box_font = rw::select_font("Times New Roman", 12);
  vp.bold_font = rw::select_font("Times New Roman", 11, false, false, false, true);
  const bool fonts = find_section(in, "TEXT FONTS");
  if (fonts) {
    int* const records[8] = {&vp.legend_main.font, &vp.legend_X.font,        &vp.legend_Y.font,
                             &vp.grad_X.font,      &vp.grad_Y.font,          &vp.legend_filename.font,
                             &vp.indices_hkl.font, &vp.dialog_box_font};
    for (int* font : records) {
      // When the lines run out, the remaining fonts keep the built-in choice made above.
      if (!next_line(in, line)) break;
      read_font_params(line, *font);
    }
    rw::Font_Data d;
    // The bold font is derived from the dialog font just read, so the two share face, size and
    // style and differ only in weight.
    if (rw::get_font_data(vp.dialog_box_font, d)) {
      vp.dialog_box_font = rw::select_font(d.name, d.size, d.italic, d.underline, d.strikeout, d.bold);
      vp.bold_font = rw::select_font(d.name, d.size, d.italic, d.underline, d.strikeout, true);
    }
  }
  if (exists) {
    rw::Font_Data d;
    // The symbol font takes its size and style from the X legend, so this must come after the
    // legend fonts have been read.
    if (rw::get_font_data(vp.legend_X.font, d))
      vp.symbol_font = rw::select_font("Symbol", d.size, d.italic, d.underline, d.strikeout, d.bold);
  }
  // Outside programs, system applications and web links.
  in.clear();
  read_run_program_sections(in, exists);
  // Actions after an engine run.
  vp.plot_prf = true;
  vp.edit_pcr = vp.edit_new = vp.edit_morvet = vp.draw_pxt = false;
  if (find_section(in, "AFTER PRADEX RUN") && next_line(in, line)) {
    // Eight blank words are prepared; a shorter line leaves the rest blank, and these match none
    // of the names below. The line is upper-cased, so the case in the file does not matter.
    std::vector<std::string> words(8);
    {
      fio::Runtime_Error_Kept kept;
      fio::read_list(u_case(line), words);  // fewer words: those read
    }
    for (std::string w : words) {
      if (w.size() > 16) w.resize(16);
      if (w == "NO_PLOT_PRF") vp.plot_prf = false;
      if (w == "EDIT_PCR") vp.edit_pcr = true;
      if (w == "EDIT_NEW") vp.edit_new = true;
      if (w == "DRAW_PXT") vp.draw_pxt = true;
      // The order of the words counts: "EDIT_PCR MORVET" leaves only edit_morvet on, while "MORVET
      // EDIT_PCR" leaves both on.
      if (w == "MORVET") vp.edit_morvet = true, vp.edit_pcr = false, vp.edit_new = false;
    }
  }
  // The working-directory file.
  if (trimmed(vp.vantor_path_name).empty()) return;
  vp.vantor_dir = vp.vantor_path_name + separator + "vantor.dir";
  // From here on exists speaks of vantor.dir, no longer of the settings file, and that is what the
  // caller gets back.
  exists = file_exists(vp.vantor_dir);
  if (!exists) return;
  std::ifstream dir(vp.vantor_dir);
  if (!dir) return;
  // The file holds three lines: the data directory, the last file name and its format number.
  // Reading stops at the first one missing, and what was taken before it is kept.
  if (!next_line(dir, line)) return;
  vp.data_directory = adjustl(line);
  // The directory is kept with its separator at the end, so a file name can be appended directly.
  if (!vp.data_directory.empty() && vp.data_directory.back() != separator) vp.data_directory += separator;
  if (!next_line(dir, line) || adjustl(line).empty()) return;
  // The name is held back until the format is read, because the format decides which list it
  // belongs to.
  const std::string last = adjustl(line);
  int format = 0;
  if (!next_line(dir, line) || read_values(line, format) != 0) return;
  vp.Num_file_format = format;
  vp.my_default_format = format;
  vp.scroll_name(SCROLL_PATTERN) = last;
  // The name was first put in the pattern slot; here it moves to the slot of its own kind and the
  // pattern slot is emptied. Format 56 thus becomes the raw default, with its name under
  // SCROLL_RAW, and 101 does the same for profiles.
  if (format >= 51 && format <= 58) {
    vp.my_RAW_data_default_format = format;
    vp.scroll_name(SCROLL_RAW) = last;
    vp.scroll_name(SCROLL_PATTERN).clear();
  } else if (format >= 100 && format <= 106) {
    vp.my_PROF_default_format = format;
    vp.scroll_name(SCROLL_PROFILE) = last;
    vp.scroll_name(SCROLL_PATTERN).clear();
  } else if (format == -1) {
    // -1 marks a PGF file: its name has a slot, but none of the pattern, raw and profile defaults
    // changes.
    vp.scroll_name(SCROLL_PGF) = last;
    vp.scroll_name(SCROLL_PATTERN).clear();
  } else if (format >= 1 && format <= 16) {
    // Only a pattern format becomes the default of the pattern dialog.
    vp.my_PAT_default_format = format;
  }
}

void load_setting_file() {
  // The dialog works on a copy, so a cancelled choice leaves the current settings file in place.
  std::string file = vp.vantor_file_setup;
  if (!get_open_file_name(file, "Select a Vantor setting file:", vp.data_directory,
                          "Vantor settings file|*.set|"))
    return;
  // Stored before the restart, because read_vantor_set takes the file name from vp and
  // reinitialisation is given no argument.
  vp.vantor_file_setup = file;
  reinitialisation();
}

}  // namespace vantor
