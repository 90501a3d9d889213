// The .jzx plot file: its writer and its reader.
#include "plot_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "command_dispatcher.h"
#include "font_texts.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "plot_file_values.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

// A listed name that names its file whole (from the root or a drive), not
// from the data directory.
bool names_a_whole_path(const std::string& listed) {
  const bool drive = listed.size() > 2 && listed[1] == ':' && (listed[2] == '\\' || listed[2] == '/');
  return !listed.empty() && (listed[0] == '/' || listed[0] == '\\' || drive);
}

using namespace plot_values;

const std::string SEPARATOR(180, '-');
constexpr const char* COLUMNS =
    "  File_name              format   color       marker_type   marker_size     style  pen_width         title"
    "                  coef_mult_X    coef_mult_Y       offset_X       offset_Y";
constexpr const char* COLOR_LABELS[9] = {
    "   main title             :  ", "   X legend               :  ", "   Y legend               :  ",
    "   X graduations          :  ", "   Y graduations          :  ", "   background screen color:  ",
    "   background text color  :  ", "   background plot color  :  ", "   plot frame color       :  "};
constexpr const char* COLOR_MESSAGES[9] = {
    "main title color",        "X legend color",        "Y legend color",
    "X graduations color",     "Y graduations color",   "background screen color",
    "background text color",   "background plot color", "plot frame color"};
constexpr const char* POSITION_LABELS[4] = {"   X legend:     ", "   Y legend:     ", " main title:     ",
                                            "files names:     "};
constexpr const char* PATTERN_LINE_LABEL = "\"File_name  format ...\"";

// A folder named from where the program runs (blank for that folder itself)
// named from the root, with its final separator, so that a session reopens
// from any folder; a folder named from the root or a drive stays as it is.
std::string whole_folder(const std::string& folder) {
  if (names_a_whole_path(folder)) return folder;
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(folder.empty() ? "." : folder, ec).lexically_normal();
  if (ec) return folder;
  std::string text = whole.string();
  if (text.empty() || (text.back() != separator && text.back() != '\\')) text += separator;
  return text;
}

// The folder the session names as its data directory: that of the first
// shown data pattern read from a file (the folder the program runs in for a
// name without one), else the data directory in use, named from the root.
std::string session_directory() {
  for (int i = 1; i <= std::min(vp.Npat, vp.MaxCourbes); ++i) {
    if (!vp.trace_pattern(i) || trimmed(vp.data_file(i).path).empty()) continue;
    std::string name, directory;
    get_name_directory(vp.data_file(i).path, name, directory);
    return whole_folder(directory);
  }
  return whole_folder(trimmed(vp.data_directory));
}

void pattern_line(std::ostream& out, int i, const std::string& session_folder) {
  const std::string directory = vp.data_directory;
  get_plot_features(i);
  vp.data_directory = directory;
  // The file of a data pattern is the one it was read from (its title may
  // be another text), named by its whole path when it lies outside the
  // session's data directory; profile and microstructure plots name their
  // file.
  std::string file = vp.current_file;
  if (!vp.file_type.RIETVELD && !vp.file_type.MIC && !vp.file_type.XRF && !trimmed(vp.data_file(i).path).empty()) {
    std::string folder;
    get_name_directory(vp.data_file(i).path, file, folder);
    folder = whole_folder(folder);
    // A name that is not a whole path is read as lying in the data
    // directory: a file in a folder below it is named from there, one
    // elsewhere by its whole path.
    if (folder != session_folder) {
      const bool below = folder.rfind(session_folder, 0) == 0;
      file = below ? folder.substr(session_folder.size()) + file : folder + file;
    }
  }
  std::string name = item_text(file);
  name = padded(name, name.size() > 24 ? 48 : 24);
  out << "  " << name << " " << fitted("(I4)", vp.data_file(i).format) << "  "
      << fio::fmt("(A16)", get_rgb_color(vp.current_color)) << "  " << fitted("(I6)", vp.current_type) << "        "
      << fitted("(F5.2)", vp.current_size) << "        " << fitted("(I3)", vp.current_style) << "        "
      << fitted("(I3)", vp.current_pen_width) << "        "
      << item_text(vp.data_file(i).name) << "     "
      << real_text(vp.total_coef_mult_X(i)) << real_text(vp.total_coef_mult_Y(i)) << real_text(vp.total_offset_X(i))
      << real_text(vp.total_offset_Y(i));
  // One of several patterns of its file: its place among them, after the
  // columns of the header (a reader of the columns alone stops before it).
  if (vp.data_file(i).number_in_file > 0) out << "  " << vp.data_file(i).number_in_file;
  out << "\n";
}

// A microstructure plot is shown: a microstructure file and one of its two
// plot kinds. Line 1 says that kind; a session that lists a microstructure
// file without a kind (as one of the data's own X space may) keeps that X
// space on line 1, which reads back.
bool microstructure_plot() { return vp.file_type.MIC && (vp.WHP_plot || vp.ASS_plot); }

std::string jzx_text() {
  std::ostringstream out;
  int subtype = 0;
  if (microstructure_plot()) {
    vp.X_space = 0;
    subtype = vp.WHP_plot ? -1 : -2;
  } else {
    subtype = vp.data_tof ? 1 : vp.data_energy ? 2 : 0;
  }
  out << "[X_space]: " << fio::fmt("(2I3)", vp.X_space, subtype) << "\n";
  out << "[Main legend]: " << trimmed(vp.legend_main.text) << "\n";
  out << "[X legend]: " << trimmed(vp.legend_X.text) << "\n";
  out << "[Y legend]: " << trimmed(vp.legend_Y.text) << "\n";
  out << padded("[Xmin Xmax]:", 21) << limits_text('X') << "\n";
  out << padded("[Ymin Ymax]:", 21) << limits_text('Y') << "\n";
  out << padded("[X_shift Y_shift]:", 21) << "  " << real_text(vp.total_shift_x) << "  " << real_text(vp.total_shift_y)
      << "\n";
  out << "[X and Y graduations]: " << graduations_text() << "\n";
  out << "[Write text](X grad., Y grad. , Yneg. grad. , file_name): " << write_text_flags() << "\n";
  out << padded("[Grid (X and Y)]:", 27) << grid_text() << "\n";
  out << padded("[Frame features]:", 27) << frame_text() << "\n";
  out << padded("[Hidden part / 3Dlines step]:", 34)
      << fio::fmt("(2X,I3)", vp.hidden_part ? 0 : 1) << "  " << fitted("(I3)", vp.plot_3D_lines_step) << "\n";
  const std::string folder = session_directory();
  out << padded("[Data directory]:", 34) << folder << "\n";
  out << SEPARATOR << "\n" << COLUMNS << "\n";
  if (vp.step_file >= 0) {
    for (int i = std::max(1, vp.first_file); i <= std::min(vp.last_file, vp.MaxCourbes); ++i)
      if (vp.trace_pattern(i)) pattern_line(out, i, folder);
  } else {
    for (int i = std::min(vp.first_file, vp.MaxCourbes); i >= std::max(1, vp.last_file); --i)
      if (vp.trace_pattern(i)) pattern_line(out, i, folder);
  }
  out << SEPARATOR << "\n" << "[COLORS]:" << "\n";
  for (int k = 0; k < 9; ++k) out << COLOR_LABELS[k] << get_rgb_color(colour_field(k)) << "\n";
  write_text_fonts(out, "jzx");
  out << "[LEGENDS POSITIONS AND ROTATION]" << "\n";
  for (int k = 0; k < 4; ++k) {
    out << position_text(POSITION_LABELS[k], position_record(k)) << "\n";
  }
  return out.str();
}

void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

}  // namespace

bool write_jzx_file(const std::string& path) {
  const std::string text = jzx_text();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << text;
  out.close();
  return static_cast<bool>(out);
}

void save_as_jzx() {
  if (vp.X_space != 1 && !microstructure_plot()) {
    vp.info_box = message_box("Please plot in 2Theta/TOF/Energy space !", "Vantor message:");
    log("WARNING: Please plot in 2Theta/TOF/Energy space !");
    return;
  }
  std::string file = vp.scroll_name(SCROLL_JZX);
  if (!rw::get_save_file_name(file, kit_text("Select a file name to save the plot:"), vp.data_directory,
                              kit_text("Vantor file (*.jzx)|*.JZX|")))
    return;
  if (trimmed(file).empty()) return;
  file = trimmed(file);
  if (file.find('.') == std::string::npos) file += ".JZX";
  vp.scroll_name(SCROLL_JZX) = file;
  vp.current_file_name = file;
  // The data directory stays that of the data: the session names it.
  std::string name, folder;
  get_name_directory(file, name, folder);
  if (!write_jzx_file(file)) {
    vp.ier = 1;
    gestion_des_erreurs(file);
    return;
  }
  vp.info_box = message_box(name + " file has been created", "Vantor message:");
}

// ------------------------------------------------------------------ reader

namespace {

// The lines of the file and the one being read.
struct Lines {
  std::vector<std::string> lines;
  std::size_t next = 0;
  bool get(std::string& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  }
  void back() { --next; }
};

// The text after the first ":" of a line, without its blanks around.
std::string value_part(const std::string& line) {
  const std::size_t colon = line.find(':');
  return colon == std::string::npos ? std::string() : adjustl(line.substr(colon + 1));
}

// Reads a keyed line: false when there is no line; `matched` tells whether
// its key is the one expected (the key text up to its first "]").
bool keyed(Lines& in, const char* label, const std::string& key, std::string& value, bool& matched) {
  vp.message_line = label;
  std::string line;
  if (!in.get(line)) return false;
  // The whole line: a folder or a legend longer than the 256 characters of
  // older readers is written whole and read back whole.
  line = adjustl(line);
  const std::string k = key.substr(0, key.find(']') + 1);
  matched = line.compare(0, k.size(), k) == 0;
  value = value_part(line);
  return true;
}

struct Pattern_Entry {
  std::string name, title;
  int format = 0;
  Pattern_Features_Type features;
  float cx = 1.0f, cy = 1.0f, ox = 0.0f, oy = 0.0f;
  int number = 0;  // the place among the patterns of its file, 0 when not given
};

// One pattern line: the free-format list, or, with its colour written as a
// colour text, the three pieces around that text.
bool pattern_entry(const std::string& line, bool long_form, Pattern_Entry& e) {
  Pattern_Features_Type& f = e.features;
  const bool whole = long_form ? read_values(line, e.name, e.format, f.color, f.marker, f.size, f.style,
                                             f.pen_width, e.title, e.cx, e.cy, e.ox, e.oy, e.number) ||
                                     read_values(line, e.name, e.format, f.color, f.marker, f.size, f.style,
                                                 f.pen_width, e.title, e.cx, e.cy, e.ox, e.oy)
                               : read_values(line, e.name, e.format, f.color, f.marker, f.size, f.style,
                                             f.pen_width, e.title);
  if (whole) return f.color >= 0 && f.color <= 0xFFFFFF;  // a colour value is three bytes
  // The colour text is the first "RGB(" around which the line reads: a file
  // name may hold that text, or a ")", before it.
  for (std::size_t rgb = line.find("RGB("); rgb != std::string::npos; rgb = line.find("RGB(", rgb + 1)) {
    const std::size_t close = line.find(')', rgb);
    if (close == std::string::npos) return false;
    if (!read_values(line.substr(0, rgb), e.name, e.format)) continue;
    if (!decode_rgb_color(line.substr(rgb, close - rgb + 1), f.color)) continue;
    const std::string rest = line.substr(close + 1);
    e.number = 0;
    const bool read = !long_form
                          ? read_values(rest, f.marker, f.size, f.style, f.pen_width, e.title)
                          : read_values(rest, f.marker, f.size, f.style, f.pen_width, e.title, e.cx, e.cy, e.ox,
                                        e.oy, e.number) ||
                                read_values(rest, f.marker, f.size, f.style, f.pen_width, e.title, e.cx, e.cy, e.ox,
                                            e.oy);
    if (read) return true;
  }
  return false;
}

// The path of a listed file: in the data directory, or, for a name with its
// folder (a pattern outside the data directory), the name whole. A name
// keeps the leading blanks it was quoted with (the writer quotes such a
// name); trailing blanks, which the writer drops, do not count.
std::string whole_path(const std::string& name) {
  const std::string listed = trimmed(name);
  return names_a_whole_path(listed) ? listed : trimmed(vp.data_directory) + listed;
}

void default_position(int k) {
  Legend_Record& l = position_record(k);
  switch (k) {
    case 0: l.position_X = 0.6f, l.position_Y = 0.92f, l.rotation = 0.0f; break;
    case 1: l.position_X = 0.75f * vp.cadre.gauche, l.position_Y = 0.5f, l.rotation = 90.0f; break;
    case 2: l.position_X = -1.0f, l.position_Y = 0.05f, l.rotation = 0.0f; break;
    default: l.position_X = 0.7f, l.position_Y = 0.25f, l.rotation = 0.0f; break;
  }
}

// The reading itself; false at the first failure (vp.message_line names
// the line).
bool read_jzx(Lines& in) {
  std::string value;
  bool matched = false;
  // Line 1: the X space and its kind.
  if (!keyed(in, "line 1 (X_space:)", "[X_space]: ", value, matched)) return false;
  if (matched) {
    int space = 0, subtype = 0;
    const bool read = count_of(value) == 2 ? read_values(value, space, subtype) : read_values(value, space);
    if (!read) return false;
    if (space == 0) {
      vp.file_type.MIC = true;
      if (subtype == -1) vp.WHP_plot = true, vp.ASS_plot = false;
      else if (subtype == -2) vp.ASS_plot = true, vp.WHP_plot = false;
      else return false;
    } else if (space == 1) {
      vp.data_tof = true;
      if (subtype == 0) vp.data_2theta = true, vp.data_tof = false, vp.data_energy = false;
      else if (subtype == 1) vp.data_2theta = false, vp.data_energy = false;
      else if (subtype == 2) vp.data_energy = true, vp.data_2theta = false, vp.data_tof = false;
    } else {
      return false;
    }
    vp.X_space = space;
  }
  // Lines 2 to 4: the legends.
  const char* legend_labels[3] = {"line 2 (Main legend)", "line 3 (X legend)", "line 4 (Y legend)"};
  const char* legend_keys[3] = {"[Main legend]: ", "[X legend]: ", "[Y legend]: "};
  Legend_Record* legends[3] = {&vp.legend_main, &vp.legend_X, &vp.legend_Y};
  for (int k = 0; k < 3; ++k) {
    if (!keyed(in, legend_labels[k], legend_keys[k], value, matched)) return false;
    if (matched) legends[k]->text = value;
  }
  // Lines 5 and 6: the limits and graduations.
  if (!keyed(in, "line 5 (Xmin Xmax)", "[Xmin Xmax]:", value, matched)) return false;
  if (matched && !read_limits('X', value)) return false;
  if (!keyed(in, "line 6 (Ymin Ymax)", "[Ymin Ymax]:", value, matched)) return false;
  if (matched && !read_limits('Y', value)) return false;
  vp.zoom = true;
  vp.Xmini = vp.user_zoom_xmin = vp.zoom_Xmin;
  vp.Xmaxi = vp.user_zoom_xmax = vp.zoom_Xmax;
  vp.Ymini = vp.user_zoom_ymin = vp.zoom_Ymin;
  vp.Ymaxi = vp.user_zoom_ymax = vp.zoom_Ymax;
  // Line 7: the shifts.
  if (!keyed(in, "line 7 (X_shift Y_shift)", "[X_shift Y_shift]:", value, matched)) return false;
  if (matched && !read_values(value, vp.total_shift_x, vp.total_shift_y)) return false;
  // Line 8, written by older programs only: its values are not used.
  if (!keyed(in, "line 8 (X_offset Y_offset)", "[X_offset Y_offset]", value, matched)) return false;
  if (!matched) in.back();
  // Line 9: the numbers of intervals.
  if (!keyed(in, "line 9 (X and Y graduations)", "[X and Y graduations]: ", value, matched)) return false;
  if (matched && !read_graduations(value)) return false;
  // Line 10: the texts written.
  if (!keyed(in, "line 10 (Write text (X grad ...))", "[Write text]", value, matched)) return false;
  if (matched) {
    int a = 0, b = 0, c = 0, d = 0;
    if (!read_values(value, a, b, c, d)) return false;
    vp.grad_X.write = a == 1, vp.grad_Y.write = b == 1, vp.write_neg_grad = c == 1, vp.legend_filename.write = d == 1;
  }
  // Line 11: the grid.
  if (!keyed(in, "line 11 (Grid (X and Y))", "[Grid (X and Y)]:", value, matched)) return false;
  if (matched) {
    int a = 0, b = 0;
    if (!read_values(value, a, b)) return false;
    vp.grille_X = a == 1, vp.grille_Y = b == 1;
  }
  // Line 12: the frame and the tics.
  if (!keyed(in, "line 12 (Frame features)", "[Frame features]:", value, matched)) return false;
  if (matched && !read_frame(value)) return false;
  // Line 13: the hidden parts and the 3-D lines.
  if (!keyed(in, "line 13 (Hidden part ...)", "[Hidden part / 3Dlines step]:", value, matched)) return false;
  if (matched) {
    int hidden = 0, step = 0;
    const bool read = count_of(value) == 2 ? read_values(value, hidden, step) : read_values(value, hidden);
    if (!read) return false;
    vp.hidden_part = hidden != 1;
    vp.plot_3D_lines_step = step;
    vp.plot_3D_lines = step != 0;
  }
  // Line 14: the data directory.
  if (!keyed(in, "line 14 (Data directory)", "[Data directory]:", value, matched)) return false;
  // A folder written without its final separator (by hand) is the folder
  // all the same: the listed names are joined to it.
  if (matched) {
    vp.data_directory = trimmed(value);
    if (!vp.data_directory.empty() && vp.data_directory.back() != separator && vp.data_directory.back() != '\\')
      vp.data_directory += separator;
  }
  // Lines 15 and 16: the separator and the column header.
  std::string line;
  vp.message_line = "line 15 (-----...)";
  if (!in.get(line)) return false;
  vp.message_line = "line 16 (File_name...)";
  if (!in.get(line)) return false;
  const std::string header = trimmed(line);
  const bool long_form = header.size() >= 8 && header.compare(header.size() - 8, 8, "offset_Y") == 0;

  // The pattern lines.
  vp.Npat = 0;
  vp.session_lines_beyond.clear();
  bool separator = false, same_colour = true;
  int colour = 0;
  while (true) {
    vp.message_line = PATTERN_LINE_LABEL;
    if (!in.get(line)) break;
    if (adjustl(line).rfind("----------", 0) == 0) {
      separator = true;
      break;
    }
    if (trimmed(line).empty()) continue;
    Pattern_Entry e;
    if (!pattern_entry(line, long_form, e)) return false;
    if (vp.Npat >= vp.MaxCourbes || vp.Npat >= vp.data_file.size()) {
      Session_Line beyond;
      beyond.file.path = whole_path(e.name);
      beyond.file.format = e.format, beyond.file.name = e.title, beyond.file.number_in_file = std::max(0, e.number);
      beyond.features = e.features;
      beyond.cx = e.cx, beyond.cy = e.cy, beyond.ox = e.ox, beyond.oy = e.oy;
      vp.session_lines_beyond.push_back(beyond);
      continue;
    }
    const int p = ++vp.Npat;
    if (p == 1) colour = e.features.color;
    same_colour = same_colour && e.features.color == colour;
    vp.data_file(p).path = whole_path(e.name);
    vp.data_file(p).format = e.format;
    vp.data_file(p).name = e.title;
    vp.data_file(p).number_in_file = std::max(0, e.number);
    vp.total_coef_mult_X(p) = e.cx, vp.total_coef_mult_Y(p) = e.cy;
    vp.total_offset_X(p) = e.ox, vp.total_offset_Y(p) = e.oy;
    vp.trace_pattern(p) = true;
    if (e.format >= vp.file_format.first_prof && e.format <= vp.file_format.last_prof) vp.file_type.RIETVELD = true;
    if (e.format >= vp.file_format.first_mic && e.format <= vp.file_format.last_mic) {
      vp.file_type.MIC = true;
      vp.MIC_Format_Fichier(p) = e.format;
    }
    if (e.format == 100 && p <= 5) vp.XRF_pattern(p) = e.features;
    else if (vp.file_type.RIETVELD && p <= 4) vp.PRF_pattern(p) = e.features;
    else if (vp.file_type.MIC) vp.MIC_pattern(p) = e.features;
    else vp.set_pattern(p) = e.features;
  }
  vp.nb_pattern_to_plot = vp.Npat;
  vp.sup_file = vp.Npat != vp.MaxCourbes;
  if (vp.Npat == 0) return false;
  if (!separator) return true;  // the colours, fonts and positions stay
  vp.common_color = same_colour ? colour : 0;

  // The colours.
  vp.message_line = "separator";
  if (!in.get(line)) return false;
  for (int k = 0; k < 9; ++k) {
    vp.message_line = COLOR_MESSAGES[k];
    if (!in.get(line)) return false;
    if (!read_colour(value_part(line), colour_field(k))) return false;
  }
  // The fonts: a line that cannot be read leaves its font.
  vp.message_line = "TEXT FONTS";
  if (in.get(line)) {
    int* fonts[8] = {&vp.legend_main.font, &vp.legend_X.font,        &vp.legend_Y.font,     &vp.grad_X.font,
                     &vp.grad_Y.font,      &vp.legend_filename.font, &vp.indices_hkl.font, &vp.dialog_box_font};
    // The block ends at its eighth line or at the next bracketed header.
    for (int* font : fonts) {
      if (!in.get(line)) break;
      if (adjustl(line).rfind('[', 0) == 0) {
        in.back();
        break;
      }
      read_font_params(line, *font);
    }
  }
  // The legend positions: a line that cannot be read takes its default.
  vp.message_line = "LEGENDS POSITIONS AND ROTATION";
  if (in.get(line)) {
    std::ostringstream rest;
    while (in.get(line)) rest << line << "\n";
    std::istringstream positions(rest.str());
    for (int k = 0; k < 4; ++k) {
      Legend_Record& l = position_record(k);
      bool ok = true;
      read_legende_positions(positions, l.position_X, l.position_Y, l.rotation, ok);
      if (!ok || (k == 2 && l.position_X < 0.0f && l.rotation > vp.eps)) default_position(k);
    }
  }
  return vp.Npat > 0;
}

}  // namespace

void lecture_fichier_jzx() {
  Lines in;
  {
    std::ifstream file(trimmed(vp.current_file_name), std::ios::binary);
    if (!file) {
      vp.message_line = "line 1 (X_space:)";
      vp.Lecture_ok = false;
      return;
    }
    std::string line;
    while (read_line(file, line) == 0) in.lines.push_back(line);
  }
  read_keeping_store([&] { return read_jzx(in); });
}

}  // namespace vantor
