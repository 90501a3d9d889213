// The editor's settings file morvet.set: the outside text editor, the
// engine's executable, the help browser, the last directory and up to ten
// user tools, read at start and written at the end. The file is the user's
// to write while the editor runs: the engine and the outside editor are
// taken from it again where they are used, and the end keeps what it holds.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "morvet_shell.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace gk = tlvr::gui_kit;

namespace {

std::string environment(const std::string& name) {
  std::string value;
  gk::IOsVariable(name, value);
  return std::string(text::trimmed(value));
}

// A tool line's value: the command line before "Text=" and the menu text
// after it; with no "Text=" the whole value is both.
User_Tool tool_of(std::string_view value) {
  User_Tool tool;
  const std::size_t marker = value.find("Text=");
  if (marker == std::string_view::npos) {
    tool.command_line = std::string(text::stripped(value));
    tool.text = text::cut_to(tool.command_line, tool_text_width);
  } else {
    tool.command_line = std::string(text::stripped(value.substr(0, marker)));
    tool.text = text::cut_to(text::stripped(value.substr(marker + 5)), tool_text_width);
  }
  return tool;
}

// The text of the settings file; nothing when there is no such file.
std::optional<std::string> settings_file_text() {
  std::error_code ec;
  const std::string file = Settings_File_Name();
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The keys and tools of a settings file's text, into `into`.
void parse_settings(std::string_view text, Editor_Settings& into) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string line(text::stripped(raw));
    if (line.empty() || line[0] == '!') {
      if (end >= text.size()) break;
      continue;
    }
    const std::string key = line.substr(0, 5);
    const std::size_t equals = line.find('=');
    const std::string value = equals == std::string::npos ? std::string() : std::string(text::stripped(std::string_view(line).substr(equals + 1)));
    if (key == "Tools") {
      if (equals != std::string::npos) {
        // The eleventh tool line ends the reading.
        if (into.tools.size() >= static_cast<std::size_t>(max_user_tools)) break;
        into.tools.push_back(tool_of(line.substr(equals + 1)));
      }
    } else if (key == "Edito") {
      into.editor = value;
    } else if (key == "Prade") {
      into.engine = value;
    } else if (key == "Brows") {
      into.browser = value;
    } else if (key == "LastD") {
      into.last_directory = value;
    }
    if (end >= text.size()) break;
  }
}

// The settings a file's text gives (on defaults).
Editor_Settings settings_of_text(std::string_view text) {
  Editor_Settings read;
  parse_settings(text, read);
  return read;
}

}  // namespace

std::string Settings_File_Name() {
  const std::string sep(1, Settings.separator);
  if (Settings.os_code == "WIND")
    return Settings.install_directory.empty() ? std::string("morvet.set")
                                              : Settings.install_directory + sep + "morvet.set";
  return environment("HOME") + sep + ".pxs" + sep + "morvet.set";
}

void Parse_Editor_Settings(std::string_view text) { parse_settings(text, Settings); }

void Read_Editor_Settings() {
  Settings = Editor_Settings{};
  Settings.install_directory = environment("PRADEX");
  Settings.os_code = gk::InfoOpSystemName().rfind("WIN", 0) == 0 ? "WIND" : "UNIX";
  Settings.separator = gk::InfoOpSystemSeparator();
  if (const std::optional<std::string> text = settings_file_text())
    Parse_Editor_Settings(*text);
  else
    Settings.engine = Settings.os_code == "WIND" ? "wpx2k" : "px2k";
  const std::string sep(1, Settings.separator);
  Settings.help_folder = Settings.install_directory + sep + "morvet_htman" + sep;
}

void Refresh_Editor_Settings() {
  const std::optional<std::string> text = settings_file_text();
  if (!text) return;
  const Editor_Settings read = settings_of_text(*text);
  Settings.engine = read.engine;
  Settings.editor = read.editor;
}

std::string Editor_Settings_Text() {
  std::string out;
  auto line = [&out](std::string_view s) {
    out += s;
    out += '\n';
  };
  auto setting = [&line](std::string_view key, std::string_view value) {
    line(std::string(key) + std::string(text::trimmed(value)));
  };
  line("! External ASCII Editor for Morvet");
  setting("  Editor = ", Settings.editor);
  line(" ");
  line("! Executable Pradex program");
  setting("  Pradex = ", Settings.engine);
  line(" ");
  if (Settings.os_code == "UNIX") {
    line("! Browser for Linux version");
    setting("  Browser = ", Settings.browser);
    line(" ");
  }
  line("! Last Directory Worked");
  setting("  LastDirectory = ", Settings.last_directory);
  line(" ");
  line("! External Programs");
  for (const User_Tool& tool : Settings.tools)
    line("  Tools Defined = " + std::string(text::trimmed(tool.command_line)) + " Text= " +
         std::string(text::trimmed(tool.text)));
  line(" ");
  return out;
}

bool Write_Editor_Settings() {
  const std::string file = Settings_File_Name();
  if (Settings.os_code == "UNIX") {
    const std::string folder = environment("HOME") + Settings.separator + ".pxs";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  // What the file holds now is kept: lines the user wrote into it while the
  // editor ran are not written over with those read at the start.
  if (const std::optional<std::string> text = settings_file_text()) {
    const Editor_Settings read = settings_of_text(*text);
    Settings.editor = read.editor;
    Settings.engine = read.engine;
    Settings.browser = read.browser;
    Settings.tools = read.tools;
  }
  if (Settings.engine.empty()) Settings.engine = "wpx2k";
  std::error_code ec;
  Settings.last_directory = std::filesystem::current_path(ec).string();
  const std::string text = Editor_Settings_Text();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  if (out) out.close();
  if (!out) {
    message_boxes::show_error_box("The settings file " + file + " could not be written");
    return false;
  }
  return true;
}

}  // namespace tlvr::editor
