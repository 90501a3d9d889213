// gorvex's settings file (the graphics colours, the colour set and line
// styles of the contour levels, the browser for the help pages) and its
// working-directory file, with the launcher's tpx.set read for its last
// directory.
#include <filesystem>
#include <fstream>
#include <span>

#include "gorvex.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_string_utilities.h"

namespace gorvex {

namespace gk = tlvr::gui_kit;
namespace su = tlvr::string_utilities;
using tlvr::fortran_io::fmt;
using tlvr::text::cut_to;
using tlvr::text::pad_to;
using tlvr::text::stripped;
using tlvr::text::trimmed;

namespace {

// Packs red into the lowest byte, then green, then blue: (1, 2, 3) gives 1 + 512 + 196608 =
// 197121. Components must lie in 0 to 255 or they spill into the next one. Read_Gorvex_Settings
// undoes this with shifts.
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

const std::array<int, 20> set_1 = {
    rgb(128, 255, 255), rgb(55, 255, 255), rgb(0, 255, 255),  rgb(181, 218, 255), rgb(77, 166, 255),
    rgb(6, 131, 255),   rgb(153, 153, 255), rgb(94, 94, 255), rgb(0, 0, 249),     rgb(0, 0, 170),
    rgb(231, 81, 16),   rgb(241, 107, 50), rgb(255, 128, 0),  rgb(255, 152, 49),  rgb(230, 169, 9),
    rgb(247, 189, 36),  rgb(249, 205, 89), rgb(206, 191, 2),  rgb(251, 232, 2),   rgb(254, 240, 73)};
const std::array<int, 20> set_2 = {
    rgb(68, 120, 57),  rgb(73, 150, 57), rgb(76, 186, 54),  rgb(44, 252, 3),    rgb(166, 163, 72),
    rgb(199, 194, 55), rgb(224, 218, 33), rgb(250, 242, 0), rgb(120, 48, 6),    rgb(158, 67, 14),
    rgb(214, 91, 19),  rgb(250, 144, 82), rgb(238, 167, 242), rgb(223, 99, 230), rgb(226, 50, 235),
    rgb(242, 3, 255),  rgb(31, 95, 115),  rgb(37, 132, 161), rgb(18, 161, 204),  rgb(3, 204, 255)};

std::string environment(const std::string& name) {
  std::string value;
  gk::IOsVariable(name, value);
  return std::string(trimmed(stripped(value)));
}

// With no directory the bare name is returned, which is then taken relative to the current
// directory.
std::string in_directory(const std::string& directory, const std::string& file) {
  return directory.empty() ? file : directory + Path_Separator + file;
}

std::string user_folder() { return environment("HOME") + Path_Separator + ".pxs"; }

// The error_code form does not throw on a failed lookup, so an unreachable path simply counts as
// absent, and so does a directory.
bool exists(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

// Returns true for a blank line as well; false means that nothing more could be read. The carriage
// return is removed so that files with Windows line ends read alike on other systems.
bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = std::string(stripped(cut_to(line, 150)));
  return true;
}

// Skips blank lines and the "!" headings that Write_Gorvex_Settings puts between the groups.
bool next_data_line(std::istream& in, std::string& line) {
  while (next_line(in, line))
    if (!line.empty() && line[0] != '!') return true;
  return false;
}

}  // namespace

// Any number but 2 gets the first set, including 3, whose colours Install_Level_Colours takes from
// the user's table instead.
const std::array<int, 20>& colour_set(int set) { return set == 2 ? set_2 : set_1; }

void Install_Level_Colours(int set) {
  for (int l = 0; l < 20; ++l) {
    int colour = colour_set(set)[static_cast<std::size_t>(l)];
    if (set == 3) {
      const auto& u = User_Level_Colours[static_cast<std::size_t>(l)];
      colour = rgb(u[0], u[1], u[2]);
    }
    // The twenty levels occupy palette entries 197 to 216.
    gk::IGrPaletteRGB(197 + l, colour);
  }
}

// The variable counts only under Windows; elsewhere the file sits in the user's folder whatever
// name is passed.
std::string settings_file_name(const std::string& variable) {
  if (Os_Kind == "WIND") return in_directory(environment(variable), "gorvex.set");
  return user_folder() + Path_Separator + "gorvex.set";
}

std::string directory_file_name() {
  if (Os_Kind == "WIND") {
    // PRADEX has precedence over GORVEX. With neither set the result is empty, which
    // Working_Directory_File must test before using the name.
    std::string d = environment("PRADEX");
    if (d.empty()) d = environment("GORVEX");
    return d.empty() ? std::string() : d + Path_Separator + "gorvex.dir";
  }
  return environment("HOME") + Path_Separator + ".gorvex_dir";
}

std::string toolbar_settings_file_name() {
  if (Os_Kind == "WIND") {
    std::string d = environment("PRADEX");
    if (d.empty()) d = environment("GORVEX");
    return d.empty() ? std::string() : d + Path_Separator + "tpx.set";
  }
  return user_folder() + Path_Separator + "tpx.set";
}

// Reads the groups in the order in which Write_Gorvex_Settings writes them, so the two must change
// together. Without a file, the colours and styles keep their present values and the palette is
// not touched, but Suite_Directory is set all the same.
void Read_Gorvex_Settings(const std::string& variable) {
  Suite_Directory = environment(variable);
  const std::string name = settings_file_name(variable);
  if (!exists(name)) return;
  std::ifstream in(name);
  if (!in) return;
  std::string line;
  if (next_data_line(in, line)) {
    const Line_Numbers n = numbers_of(line, 10);
    Background_Colour = n.i[0];
    Foreground_Colour = n.i[1];
  }
  if (next_data_line(in, line)) {
    const Line_Numbers n = numbers_of(line, 10);
    // A line holding anything but one number leaves the present choice, which then also decides
    // how the level lines are read.
    if (n.n == 1) Colour_Set_Choice = n.i[0];
  }
  if (Colour_Set_Choice >= 1 && Colour_Set_Choice <= 3) {
    // Level lines are taken one after another without skipping, so a blank or "!" line here would
    // use up a level. A short file leaves the remaining levels as they were.
    for (std::size_t l = 0; l < 20 && next_line(in, line); ++l) {
      const Line_Numbers n = numbers_of(line, 10);
      if (Colour_Set_Choice == 3) {
        const int c = n.i[0];
        // Unpacks the bytes in the order rgb packs them: 197121 gives 1, 2 and 3.
        User_Level_Colours[l] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
        User_Colours_Defined = true;
        Level_Style[l].line_type = n.i[1];
        Level_Style[l].width = n.i[2];
      } else {
        Level_Style[l].line_type = n.i[0];
        Level_Style[l].width = n.i[1];
      }
    }
  }
  if (Os_Kind == "UNIX") {
    // Reading to the end of a short file leaves the stream failed, and seekg would then do
    // nothing; the state is cleared first. Searching again from the top finds the browser line
    // however many level lines came before it.
    in.clear();
    in.seekg(0);
    while (next_data_line(in, line)) {
      if (line.compare(0, 4, "Brow") != 0) continue;
      const auto eq = line.find('=');
      if (eq != std::string::npos) Browser_Command = std::string(trimmed(stripped(line.substr(eq + 1))));
      break;
    }
  }
  gk::IGrPaletteRGB(0, Background_Colour);
  gk::IGrPaletteRGB(120, Foreground_Colour);
  // Set 1 installs nothing here.
  if (Colour_Set_Choice == 2 || Colour_Set_Choice == 3) Install_Level_Colours(Colour_Set_Choice);
  if (Os_Kind == "UNIX" && !Browser_Command.empty()) gk::WHelpBrowser(Browser_Command);
}

// Returns false when the file cannot be opened or written. A failure to create the folder is not
// reported by itself; it shows when the open fails.
bool Write_Gorvex_Settings(const std::string& variable) {
  if (Os_Kind != "WIND") {
    std::error_code error;
    std::filesystem::create_directories(user_folder(), error);
  }
  const std::string name = settings_file_name(variable);
  std::ofstream out(name, std::ios::trunc);
  if (!out) return false;
  out << "!---- Background /Foreground ----!\n";
  out << fmt("(2I20)", Background_Colour, Foreground_Colour) << '\n';
  out << "!---- Levels ----!\n";
  out << fmt("(I3)", Colour_Set_Choice) << '\n';
  for (std::size_t l = 0; l < 20; ++l) {
    const auto& s = Level_Style[l];
    if (Colour_Set_Choice == 1 || Colour_Set_Choice == 2) {
      out << fmt("(2I5)", s.line_type, s.width) << '\n';
    } else if (Colour_Set_Choice == 3) {
      const auto& u = User_Level_Colours[l];
      // The user's set has the packed colour ahead of the line type and width, which shifts those
      // two by one column for the reader.
      out << fmt("(I15,2I5)", rgb(u[0], u[1], u[2]), s.line_type, s.width) << '\n';
    }
  }
  if (Os_Kind == "UNIX") {
    out << "!---- Browser for Linux version ----!\n";
    out << "  Browser = " << pad_to(Browser_Command, 150) << '\n';
    out << " \n";
  }
  // Closing flushes the buffer, so a late write error, such as a full disk, is seen by the test
  // below.
  out.close();
  return static_cast<bool>(out);
}

// An action starting with w or W, after leading blanks, saves the current directory; any other
// one, even an empty one, restores the last.
void Working_Directory_File(const std::string& action) {
  const std::string a(stripped(action));
  const bool write = !a.empty() && (a[0] == 'w' || a[0] == 'W');
  const std::string dir_file = directory_file_name();
  if (write) {
    if (dir_file.empty()) return;
    std::string current;
    gk::IOsDirName(current);
    std::ofstream out(dir_file, std::ios::trunc);
    if (out) out << trimmed(current) << '\n';  // silent on failure, as at every end
    return;
  }
  const std::string tpx = toolbar_settings_file_name();
  // The launcher's file has precedence: once it exists, gorvex's own file is not consulted, even
  // if no usable entry is found. The first line that contains "LastD" and has a value after "=" is
  // taken.
  if (!tpx.empty() && exists(tpx)) {
    std::ifstream in(tpx);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find("LastD") == std::string::npos) continue;
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string value(trimmed(stripped(line.substr(eq + 1))));
      if (value.empty()) continue;
      Working_Directory = cut_to(value, name_width);
      gk::IOsDirChange(Working_Directory);
      break;
    }
    return;
  }
  if (!dir_file.empty() && exists(dir_file)) {
    std::ifstream in(dir_file);
    std::string line;
    if (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Working_Directory = std::string(trimmed(cut_to(line, name_width)));
      if (!Working_Directory.empty()) gk::IOsDirChange(Working_Directory);
    }
  }
}

}  // namespace gorvex
