// The buffer list of data files and the reflection-position file.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "pattern_loader.h"
#include "reader_support.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

constexpr std::size_t BUFFER_LINE = 256, REFLECTION_LINE = 132;

enum class Header_Line { comment, text, other };

// A header line of a buffer list: a comment, its COMMENT or TITLE text (into
// `text`), or the first line of the list. A blank line ends the header.
Header_Line header_kind(const std::string& line, std::string& text) {
  const std::string s = adjustl(line);
  if (s.empty()) return Header_Line::other;
  if (s[0] == '!' || s[0] == '#' || s[0] == '-') return Header_Line::comment;
  if (s.rfind("COMMENT", 0) == 0) {
    text = s.size() > 8 ? s.substr(8) : std::string();
    return Header_Line::text;
  }
  if (s.rfind("TITLE", 0) == 0) {
    text = s.size() > 6 ? s.substr(6) : std::string();
    return Header_Line::text;
  }
  return Header_Line::other;
}

// The first item of a list line as a file name: between quotes (' or "), or
// up to the first blank or comma. A slash belongs to the name (a free-format
// read would end the line at it and lose every path with a directory).
bool first_name(const std::string& text, std::string& name) {
  if (text.empty()) return false;
  if (text[0] == '\'' || text[0] == '"') {
    const std::size_t end = text.find(text[0], 1);
    if (end == std::string::npos) return false;
    name = trimmed(text.substr(1, end - 1));
  } else {
    name = text.substr(0, text.find_first_of(" ,\t"));
  }
  return !name.empty();
}

}  // namespace

void lecture_fichier_tampon() {
  // A pipe or a directory under the name is refused before it is opened.
  std::ifstream in;
  if (!unreadable_input(trimmed(vp.current_file_name))) in.open(vp.current_file_name);
  if (!in.is_open()) {
    vp.info_box = message_box(opening_failure(trimmed(vp.current_file_name)), "Vantor message:");
    vp.Lecture_ok = false;
    return;
  }
  std::string line, text;
  bool header = true;
  int stored = 0;
  while (read_line(in, line, BUFFER_LINE) == 0) {
    if (header) {
      const Header_Line kind = header_kind(line, text);
      if (kind == Header_Line::text) vp.legend_buf_text = trimmed(text);
      if (kind != Header_Line::other) continue;
      header = false;
    }
    // The list ends at a blank line and at a "-" in column 1.
    if (stored >= vp.MaxCourbes || stored >= vp.data_file.size() || adjustl(line).empty() || line[0] == '-') break;
    std::string name;
    if (!first_name(adjustl(line), name)) break;
    // A name is relative to the list's directory; an absolute one stands as
    // it is.
    const std::string path =
        std::filesystem::path(name).is_absolute() ? name : trimmed(vp.data_directory) + name;
    vp.data_file(++stored).path = path;
  }
  vp.nb_pattern_to_plot = stored;
  vp.sup_file = stored != vp.MaxCourbes;
  if (stored == 1) vp.num_file_on_screen = 1;
  vp.fichier_tampon = true;
  vp.Lecture_ok = true;
}

void read_reflections_file() {
  namespace fio = tlvr::fortran_io;
  const std::string name = trimmed(vp.current_file_name);
  if (!open_data_channel(name)) return;
  Data_Channel& channel = data_channel();
  lecture_lignes_commentaires(name);
  if (!vp.Lecture_ok) {
    channel.close();
    return;
  }
  // The slot after the loaded patterns: a full store has none.
  const int p = vp.nb_pattern_to_plot + 1;
  if (p > vp.MaxCourbes || p > vp.X.columns()) {
    channel.close();
    vp.info_box = message_box("!! Max_Patterns = " + fio::fmt("(I3)", vp.MaxCourbes) + " in Vantor.set !!",
                              "Vantor Warning!");
    vp.Lecture_ok = false;
    return;
  }
  // Read whole first: a failure leaves the slot and the texts as they were.
  std::vector<float> positions;
  std::vector<std::string> texts;
  std::string line;
  int line_number = reading::lines_before();
  while (channel.next(line) == 0) {
    ++line_number;
    line = adjustl(line.substr(0, std::min(line.size(), REFLECTION_LINE)));
    if (line.empty()) continue;
    if (static_cast<int>(positions.size()) >= std::min({vp.MaxPoints, vp.X.rows(), vp.MaxRefl, vp.H_ref.size()})) {
      channel.close();
      increase_maxpoints(static_cast<int>(positions.size()) + 1);
      return;
    }
    float x = 0.0f;
    int status = 0;
    {
      fio::Runtime_Error_Kept kept;
      replace_car(line, "\t", " ");
      status = fio::read_list(line, x);
    }
    // A position that is no finite number is no tick.
    if (status == 0 && !std::isfinite(x)) {
      vp.ier = 1;
      gestion_des_erreurs(name, "Error reading the position at line " + std::to_string(line_number) +
                                    ": it is not a finite number");
    } else {
      vp.ier = status != 0 ? 1 : 0;
      gestion_des_erreurs(name);
    }
    if (!vp.Lecture_ok) {
      channel.close();
      return;
    }
    const std::size_t blank = line.find(' ');
    positions.push_back(x);
    texts.push_back(blank == std::string::npos ? std::string() : adjustl(line.substr(blank + 1)));
  }
  channel.close();
  const int k = static_cast<int>(positions.size());
  for (int j = 1; j <= k; ++j) {
    vp.X(j, p) = positions[tlvr::zero_based(j)];
    vp.H_ref(j).hkl = texts[tlvr::zero_based(j)];
  }
  vp.nombre_de_points(p) = k;
  vp.Lecture_ok = true;
  vp.write_position = false;
  vp.reflexion_file = true;
  vp.indices_hkl.write = true;
}

void open_reflections_file() {
  std::string file = vp.scroll_name(SCROLL_SELECTED);
  if (!get_open_file_name(file, "Select a data file:", vp.data_directory, "Reflection file|*.txt|")) return;
  vp.scroll_name(SCROLL_SELECTED) = file;
  get_name_directory(file, vp.fichier_reduit, vp.data_directory);
  vp.current_file_name = file;
  read_reflections_file();
  if (!vp.Lecture_ok) return;
  dessin();
  modification_menus();
}

}  // namespace vantor
