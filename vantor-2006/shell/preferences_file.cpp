// The preferences file: 59 positional lines, the main window's, the
// environment's and the graphs' preferences in a fixed order, read and
// written in the same formats.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "start_up_configuration.h"
#include "file_commands.h"
#include "preferences.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_system_helpers.h"

namespace vantor2006 {

namespace {

namespace fio = tlvr::fortran_io;
namespace gk = tlvr::gui_kit;
using tlvr::text::cut_to;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

constexpr std::size_t dir_width = 512;
constexpr std::size_t program_width = 200;
constexpr std::size_t short_program_width = 30;
constexpr std::size_t scratch_width = 100;

const char* const header_line = "<<<<< Preferences setting file (do not edit and modify) >>>>>";

// A failed line: the message the reading returns.
struct Stop {
  std::string message;
};

// The lines of the file, taken one at a time; a line may be given back once.
class Preference_Lines {
 public:
  explicit Preference_Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool take(std::string& line) {
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  void step_back() { --next_; }
  // A line that stops the reading when it is missing.
  std::string need(const char* stop) {
    std::string line;
    if (!take(line)) throw Stop{stop};
    return line;
  }
  // A line read by a format; a missing line or a value that does not read
  // stops the reading (the values before it are kept).
  template <class... T>
  void values(const char* format, const char* stop, T&... targets) {
    const std::string line = need(stop);
    if (fio::read_formatted(line, format, targets...) != 0) throw Stop{stop};
  }
  // A line that never stops the reading: the values before a bad one are
  // taken, the bad one and those after it keep their values.
  template <class... T>
  void values_kept(const char* format, T&... targets) {
    std::string line;
    if (take(line)) fio::read_formatted(line, format, targets...);
  }
  void text_kept(std::string& field, std::size_t width) {
    std::string line;
    if (take(line)) field = cut_to(line, width);
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

void read_all(Preference_Lines& in) {
  Startup_Config_Type& c = Startup_Config;
  Plot_Preferences_Type& p = Plot_Preferences;

  in.need("Error reading line 1 of header");
  in.need("Error reading line 2 of header");
  in.need("Error reading line 1 of main window preferences values");
  in.values("(I5,I5,I10,I10,L3)", "Error reading main window preferences values", c.window_width, c.window_height,
            c.welcome_back_colour, c.welcome_text_colour, c.confirm_exit);

  const char* environment = "Error reading enviroment preferences values";
  in.need("Error reading title section environment");
  in.values_kept("(L3,L3)", c.save_context, c.use_internal_editor);
  in.text_kept(c.install_dir, dir_width);
  in.text_kept(c.text_editor, program_width);
  in.text_kept(c.web_browser, program_width);
  in.text_kept(c.pdf_reader, program_width);
  in.text_kept(c.cif_viewer, program_width);
  in.text_kept(c.ps_viewer, program_width);
  c.compress_prog = cut_to(in.need(environment), program_width);
  // The engine and the console prefix are optional: a line without "px2k"
  // is not the engine, and a line with "<" is the next section's title.
  std::string line = cut_to(in.need(environment), scratch_width);
  if (line.find("px2k") != std::string::npos)
    exe_name(exe_engine) = cut_to(line, short_program_width);
  else
    in.step_back();
  line = cut_to(in.need(environment), scratch_width);
  if (line.find('<') != std::string::npos)
    in.step_back();
  else if (!line.empty())
    c.console_prefix = cut_to(line, short_program_width);

  in.need("Error reading title section profiles data");
  for (Profile_Style& s : p.profiles)
    in.values("(6I10,L3)", "Error reading setting of profiles data", s.line_colour, s.line_style, s.pitch,
              s.marker_colour, s.marker_type, s.marker_size, s.match_colour);

  in.need("Error reading title section graphic 2D");
  in.text_kept(p.single_title, graph_title_width);
  in.text_kept(p.multi_title, graph_title_width);
  in.values_kept("(3I10,L3)", p.frame_background, p.frame_foreground, p.excl_colour, p.excl_show);
  for (Text_Style* t : {&p.title, &p.x_label, &p.y_label})
    in.values_kept("(5I10)", t->colour, t->position, t->font, t->style, t->size);
  in.values_kept("(4I10)", p.legend_position, p.legend_font, p.legend_style, p.legend_size);
  in.values_kept("(5I10)", p.x_scale.colour, p.x_scale.number_format, p.x_scale.font, p.x_scale.style,
                 p.x_scale.size);
  in.values("(5I10)", "Error reading graphic 2D preferences values", p.y_scale.colour, p.y_scale.number_format,
            p.y_scale.font, p.y_scale.style, p.y_scale.size);

  in.values_kept("(A)", line);  // the section title
  for (Curve_Style* s : {&p.calc_curve, &p.diff_curve})
    in.values_kept("(5I10)", s->colour, s->line_style, s->pitch, s->marker_type, s->marker_size);
  in.values_kept("(2I10,L3)", p.refl_colour, p.refl_pitch, p.refl_live_mode);
  in.values("(I10,4L3)", "Error reading PRF preferences values", p.excl_colour, p.excl_show, p.excl_ignore_sides,
            p.excl_match_foreground, p.hide_negative);

  in.values_kept("(A)", line);
  in.text_kept(p.contour_title, contour_title_width);
  in.values_kept("(4I10)", p.contour_background, p.contour_foreground, p.contour_min_z, p.contour_max_z);
  in.values_kept("(3I10)", p.contour_type, p.granularity, p.contour_levels);
  in.values("(20I10)", "Error reading graphic 2D contour preferences values", p.fill_colours);

  in.values_kept("(A)", line);
  in.text_kept(p.graph3d_title, graph_title_width);
  in.values("(I10)", "Error reading graphic 3D preferences values", p.graph3d_background);

  in.values_kept("(A)", line);
  in.text_kept(p.surface_title, graph_title_width);
  in.values_kept("(4I10)", p.surface_background, p.surface_lattice, p.surface_min_z, p.surface_max_z);
  in.values("(I10)", "Error reading graphic 3D Surface preferences values", p.surface_type);

  in.values_kept("(A)", line);
  in.values_kept("(2I10)", p.quick_background, p.quick_foreground);
  in.values_kept("(L3)", p.quick_match_foreground);
  in.values("(I10)", "Error reading QuickView preferences values", p.quick_curve);
}

std::vector<std::string> preference_lines() {
  const Startup_Config_Type& c = Startup_Config;
  const Plot_Preferences_Type& p = Plot_Preferences;
  std::vector<std::string> out;
  const auto put = [&out](std::string line) { out.push_back(std::move(line)); };
  const auto text = [](const std::string& s) { return std::string(trimmed(s)); };

  put(header_line);
  put(text(c.about.program) + " " + text(c.about.version) + " " + text(c.about.date));
  put("<-- Main window Preferences -->");
  put(fio::fmt("(I5,I5,I10,I10,L3)", c.window_width, c.window_height, c.welcome_back_colour, c.welcome_text_colour,
               c.confirm_exit));
  put("<-- Environment Preferences -->");
  put(fio::fmt("(L3,L3)", c.save_context, c.use_internal_editor));
  put(text(c.install_dir));
  for (const std::string* s : {&c.text_editor, &c.web_browser, &c.pdf_reader, &c.cif_viewer, &c.ps_viewer,
                               &c.compress_prog})
    put(pad_to(*s, program_width));
  put(text(Startup_Config.exe_names[exe_engine - 1]));
  put(text(c.console_prefix));
  put("<-- Profile Data Preferences -->");
  for (const Profile_Style& s : p.profiles)
    put(fio::fmt("(6I10,L3)", s.line_colour, s.line_style, s.pitch, s.marker_colour, s.marker_type, s.marker_size,
                 s.match_colour));
  put("<-- Graph 2D Preferences -->");
  put(pad_to(p.single_title, graph_title_width));
  put(pad_to(p.multi_title, graph_title_width));
  put(fio::fmt("(3I10,L3)", p.frame_background, p.frame_foreground, p.excl_colour, p.excl_show));
  for (const Text_Style* t : {&p.title, &p.x_label, &p.y_label})
    put(fio::fmt("(5I10)", t->colour, t->position, t->font, t->style, t->size));
  put(fio::fmt("(4I10)", p.legend_position, p.legend_font, p.legend_style, p.legend_size));
  for (const Scale_Style* s : {&p.x_scale, &p.y_scale})
    put(fio::fmt("(5I10)", s->colour, s->number_format, s->font, s->style, s->size));
  put("<-- Preferences Profile PRF-->");
  for (const Curve_Style* s : {&p.calc_curve, &p.diff_curve})
    put(fio::fmt("(5I10)", s->colour, s->line_style, s->pitch, s->marker_type, s->marker_size));
  put(fio::fmt("(2I10,L3)", p.refl_colour, p.refl_pitch, p.refl_live_mode));
  put(fio::fmt("(I10,4L3)", p.excl_colour, p.excl_show, p.excl_ignore_sides, p.excl_match_foreground,
               p.hide_negative));
  put("<-- Graph 2D Contour Preferences -->");
  put(pad_to(p.contour_title, contour_title_width));
  put(fio::fmt("(4I10)", p.contour_background, p.contour_foreground, p.contour_min_z, p.contour_max_z));
  put(fio::fmt("(3I10)", p.contour_type, p.granularity, p.contour_levels));
  put(fio::fmt("(20I10)", p.fill_colours));
  put("<-- Graph 3D Preferences -->");
  put(pad_to(p.graph3d_title, graph_title_width));
  put(fio::fmt("(I10)", p.graph3d_background));
  put("<-- Graph 3D Surface Preferences -->");
  put(pad_to(p.surface_title, graph_title_width));
  put(fio::fmt("(4I10)", p.surface_background, p.surface_lattice, p.surface_min_z, p.surface_max_z));
  put(fio::fmt("(I10)", p.surface_type));
  put("<-- QuickView PRF Preferences -->");
  put(fio::fmt("(2I10)", p.quick_background, p.quick_foreground));
  put(fio::fmt("(L3)", p.quick_match_foreground));
  put(fio::fmt("(I10)", p.quick_curve));
  return out;
}

std::string environment(const std::string& name) {
  std::string value;
  gk::IOsVariable(name, value);
  return std::string(trimmed(value));
}

}  // namespace

std::string preferences_path(std::string_view target) {
  const Startup_Config_Type& c = Startup_Config;
  const std::string sep(1, c.path_sep);
  const std::string name(trimmed(c.prefs_file_name));
  if (c.os_code == "WIND") {
    std::string dir;
    if (trimmed(target) == "local") {
      gk::IOsDirName(dir);
    } else {
      dir = trimmed(c.install_dir).empty() ? c.start_dir : c.install_dir;
    }
    return std::string(trimmed(dir)) + sep + name;
  }
  return cut_to(environment("HOME"), 200) + sep + ".pxs" + sep + name;
}

void Read_Preferences(std::string_view file_name, int& ierr, std::string& message) {
  ierr = -1;
  fio::Runtime_Error_Kept kept;
  const std::string path(trimmed(file_name));
  std::error_code error;
  std::ifstream in;
  if (!std::filesystem::is_directory(path, error)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    message = "Unable to read setting file";
    return;
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  in.close();
  Preference_Lines source(std::move(lines));
  try {
    read_all(source);
  } catch (const Stop& stop) {
    message = stop.message;
    return;
  }
  ierr = 0;
}

void Write_Preferences(int& ierr, std::string& message, std::string_view target) {
  ierr = -1;
  fio::Runtime_Error_Kept kept;
  const std::string path = preferences_path(target);
  if (Startup_Config.os_code != "WIND") {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  }
  if (!tlvr::system_helpers::write_lines_whole(path, preference_lines())) {
    message = "Unable to write setting file";
    return;
  }
  ierr = 0;
}

}  // namespace vantor2006
