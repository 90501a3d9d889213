// The help, news, settings and About windows.
#include "text_documents.h"

#include <cstdlib>
#include <fstream>

#include "command_dispatcher.h"
#include "store_setup.h"
#include "small_routines.h"
#include "program_services.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

// Handles of the settings and help windows, kept between calls so that a new display can close the
// old one; 0 means no window.
int vantor_set_window = 0;
int help_window = 0;

// Closes the window if it still exists and clears the caller's handle. The existence test matters
// because a stored handle can outlive its window.
void replace_window(int& window) {
  if (window != 0 && rw::window_exists(window)) rw::destroy_window(window);
  window = 0;
}

// Takes off one final separator, since docs_path() adds its own after the directory.
std::string without_final_separator(std::string s) {
  s = trimmed(s);
  if (!s.empty() && s.back() == separator) s.pop_back();
  return s;
}

// A guide in a window: caption + path, left 0.4, width 0.57, height 0.4 at
// the top given, brought to the line given (0: not scrolled).
void guide_window(int& window, const std::string& path, const std::string& caption, float top, int line,
                  const std::string& message_caption) {
  // The old window goes first, so a missing guide leaves no window and a handle of 0, not the text
  // shown before.
  replace_window(window);
  if (!file_exists(path)) {
    vp.info_box = message_box(path + " does not exist ", message_caption);
    return;
  }
  window = rw::create_window(kit_text(caption + path), rw::SCROLL_TEXT, 0.4f, top, 0.57f, 0.4f, 0,
                             rw::load_icon("vantor_icon"), path);
  if (line > 0) rw::set_scroll_position(window, line);
  rw::update_window(window);
  rw::flash_window(window);
}

}  // namespace

// Without a directory the bare name is returned, with no "docs" in front, and is then looked for
// in the current directory.
std::string docs_path(const std::string& directory, const std::string& name) {
  const std::string d = trimmed(directory);
  return d.empty() ? name : d + separator + "docs" + separator + name;
}

void warning_no_file() {
  vp.info_box = message_box("! No data on screen!", "VANTOR WARNING !");
  if (vp.log_file) {
    write_log_file(" => WARNING: ! No data on screen!");
    write_log_file(" ");
  }
}

void vantor_set() {
  const std::string name = trimmed(vp.vantor_file_setup);
  const bool exists = file_exists(name);
  // Done on both ways through the function, so the settings file and the table of defaults share
  // one window handle.
  replace_window(vantor_set_window);
  const int icon = rw::load_icon("vantor_icon");
  if (exists) {
    vantor_set_window =
        rw::create_window(kit_text("Vantor.set: " + name), rw::SCROLL_TEXT, 0.5f, 0.05f, 0.47f, 0.5f, 0, icon, name);
    return;
  }
  vp.info_box = message_box("Vantor setting file (vantor.set) does not exist. Default parameters values will be used",
                            "Vantor message:");
  vantor_set_window = rw::create_window("Vantor settings:", rw::DRAW_WINDOW, 0.5f, 0.05f, 0.47f, 0.5f, 0, icon);
  // Current array limits from the store, set in six columns so that the remarks after them line
  // up.
  const std::string lines[] = {
      "!",
      "! dimensions of arrays",
      fio::fmt("(A,I6,A)", " Max_Patterns = ", vp.MaxCourbes, "! max. number of patterns"),
      fio::fmt("(A,I6,A)", " Max_Points   = ", vp.MaxPoints, "! max. number of data points"),
      fio::fmt("(A,I6,A)", " Max_Refl     = ", vp.MaxRefl, "! max. number of Bragg reflexions"),
      "!",
      std::string("! Sigma arrays: ") + (vp.sigma_arrays ? "Y" : "N"),
      "!",
  };
  rw::Paint paint;
  // The pen, the font and the text belong between start_autopaint() and end_autopaint(), which
  // work on the same paint object.
  rw::start_autopaint(vantor_set_window, paint);
  rw::new_pen(paint, 0);
  rw::use_font(paint, rw::select_font("courier", 10));
  // The eight lines go down in steps of 0.06, from 0.03 to 0.45.
  float y = 0.03f;
  for (const std::string& line : lines) {
    rw::write_text(paint, line, 0.03f, y);
    y += 0.06f;
  }
  rw::end_autopaint(paint);
}

void edit_user_guide(const std::string& name) {
  // rfind() with position 0 is a prefix test: a name beginning with "pradex.ins" is taken from the
  // Pradex directory, any other from Vantor's.
  const std::string& directory = name.rfind("pradex.ins", 0) == 0 ? vp.pradex_path_name : vp.vantor_path_name;
  const std::string path = docs_path(without_final_separator(directory), name);
  if (!file_exists(path)) {
    vp.info_box = message_box(path + " does not exist", "Vantor message:");
    return;
  }
  // [editor, path], never through a shell.
  edition_fichier(path);
}

void close_help_text() { replace_window(help_window); }

// Shows one section of the help file, from the first line beginning with start_key up to, but not
// including, the next one beginning with end_key. Without an end line it runs to the end of the
// file; without a start line the window stays empty.
void vantor_ins_text(const std::string& start_key, const std::string& end_key) {
  const std::string path = docs_path(vp.vantor_path_name, "vantor.ins");
  if (!file_exists(path)) {
    replace_window(help_window);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // The old text is closed before the stream is tested, so a file that cannot be opened leaves no
  // outdated help on screen.
  replace_window(help_window);
  if (!in) return;
  help_window = rw::create_window(kit_text("Vantor.ins: " + path), rw::SCROLL_TEXT, 0.4f, 0.05f, 0.57f, 0.4f, 0,
                                  rw::load_icon("vantor_icon"));
  std::string line;
  bool inside = false;
  while (read_line(in, line) == 0) {
    // Keys are compared without leading blanks, but the line is written with its indentation; only
    // its trailing blanks go.
    const std::string a = adjustl(line);
    if (!inside) {
      if (a.rfind(start_key, 0) != 0) continue;
      // The start line is not compared with end_key, so a section still opens when both keys fit
      // its heading.
      inside = true;
    } else if (a.rfind(end_key, 0) == 0) {
      break;
    }
    rw::write_scroll_line(help_window, kit_text(trimmed(line)));
  }
  // After the lines have been written the view is put at the first one, so that the section is
  // read from its heading.
  rw::set_scroll_position(help_window, 1);
  rw::update_window(help_window);
  rw::flash_window(help_window);
}

void pradex_ins_affichage() {
  // getenv() returns null for an unset variable, and a std::string must not be built from null.
  // The empty text then makes docs_path() return the bare file name.
  const char* v = std::getenv("PRADEX");
  const std::string pradex = v ? without_final_separator(v) : std::string();
  guide_window(vp.Pradex_ins_window, docs_path(pradex, "pradex.ins"), "Pradex user's guide: ", 0.05f, 492,
               "Vantor message:");
}

void windic_ins_affichage() {
  // Without a program directory the function returns silently; the message box is kept for a known
  // directory in which the guide is missing.
  if (trimmed(vp.vantor_path_name).empty()) return;
  guide_window(vp.WinDIC_ins_window, docs_path(vp.vantor_path_name, "wdicvol04.ins"), "WinDICVOL04 user's guide: ",
               0.0f, 67, "Vantor message:");
}

void treor_ins_affichage() {
  if (trimmed(vp.vantor_path_name).empty()) return;
  guide_window(vp.TREOR_ins_window, docs_path(vp.vantor_path_name, "treor.ins"), "WinTREOR90 user's guide: ", 0.0f,
               300, "Vantor message");
}

void supercell_ins_affichage() {
  if (trimmed(vp.vantor_path_name).empty()) return;
  guide_window(vp.Supercell_ins_window, docs_path(vp.vantor_path_name, "supercel.ins"), "SuperCell user's guide: ",
               0.0f, 0, "Vantor message");
}

// The text is built once for two uses: the box shows it whole and the log takes it line by line.
std::string about_vantor_text() {
  const std::string indent(30, ' ');
  return indent + "Vantor\n" + indent + "version of December 2026\n\n" +
         "  The developers of the Pradex Suite Laboratory (1)\n\n" +
         "  (1) Pradex Suite Laboratory\n" + "      a graphic tool for powder diffraction,\n" +
         "      part of the Pradex suite of crystallographic programs\n\n" +
         "  Help: the user's guides in the docs folder of the installation\n" +
         "  and the Help menu of the program.";
}

void text_about_vantor() {
  const std::string text = about_vantor_text();
  vp.info_box = message_box(text, "About Vantor:");
  if (!vp.log_file) return;
  write_log_file(" ");
  std::size_t start = 0;
  // Cuts the text at each newline, because the log is written one line per call. "a\n\nb" gives
  // "a", an empty line and "b"; the last piece has no newline and ends the loop.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    write_log_file(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  write_log_file(" ");
}

}  // namespace vantor
