// The toolbar's settings file tpx.set: the defaults of the system, the
// reader (keys compared on their first five characters) and the writer,
// which puts the lines in a temporary file beside the old one and renames it
// over it, so that a failed write leaves the old file whole.
#include <cstdio>  // std::rename, std::remove
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tpx.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tpx {

namespace gk = tlvr::gui_kit;
using tlvr::text::cut_to;
using tlvr::text::trimmed;

namespace {

// Width to which Read_Tpx_Settings_Line cuts a raw line before it looks at the key, so text beyond
// it takes no part in the value.
constexpr std::size_t settings_line_width = 250;
constexpr std::size_t behaviour_width = 10;

std::string left_stripped(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return std::string(s.substr(i));
}

std::string environment(const std::string& name) {
  std::string value;
  gk::IOsVariable(name, value);
  return std::string(trimmed(value));
}

std::string settings_folder() {
  return environment("HOME") + settings.separator + ".pxs";
}

// An empty directory stays empty on purpose: with a separator added it would become the root
// folder. Thus "/opt/pradex" gives "/opt/pradex/", while an empty suite directory leaves
// "pradex.dim" a relative name.
std::string with_separator(std::string directory) {
  if (!directory.empty() && directory.back() != settings.separator) directory += settings.separator;
  return directory;
}

std::string current_directory() {
  std::string dir;
  gk::IOsDirName(dir);
  return left_stripped(trimmed(dir));
}

}  // namespace

// Applies one line to the global settings and, for LastDirectory, to the process as well. Keys are
// case-sensitive, and a line whose first five characters match no branch is ignored without a
// message. A later line with the same key overrides an earlier one, except Tools, which adds an
// entry.
void Read_Tpx_Settings_Line(const std::string& raw) {
  const std::string line = left_stripped(cut_to(raw, settings_line_width));
  // The blank lines and the "!" headings that Tpx_Settings_Lines writes are dropped here; line[0]
  // can be read because an empty line has already returned.
  if (trimmed(line).empty() || line[0] == '!') return;
  const std::string key = line.substr(0, 5);
  const std::size_t equal = line.find('=');
  const std::string value(trimmed(left_stripped(equal == std::string::npos ? line : line.substr(equal + 1))));
  Toolbar_Settings_Type& s = settings;
  if (key == "r_fou") {
    s.run_fourier = true;
  } else if (key == "r_w20") {
    s.run_vantor_2006 = true;
  } else if (key == "r_win") {
    s.run_vantor = true;
  } else if (key == "r_pxt") {
    s.run_px_studio = true;
  } else if (key == "r_ves") {
    s.run_vesta = true;
  } else if (key == "r_px2") {
    // The engine name matters beyond the flag: Run_Engine takes a name that does not begin with w
    // or W as a console program, so px2k gets the console prefix.
    s.console_engine = true;
    s.engine = "px2k";
  } else if (key == "Prefi") {
    // An empty Prefix, Behaviour or Browser keeps the default set before the file was read,
    // whereas an empty Editor, VESTA, PDFViewer or PSViewer clears its field.
    if (!value.empty()) s.prefix = value;
  } else if (key == "Behav") {
    if (!value.empty()) s.behaviour = cut_to(value, behaviour_width);
  } else if (key == "Edito") {
    s.editor = value;
  } else if (key == "VESTA") {
    s.vesta = value;
  } else if (key == "Brows") {
    if (!value.empty()) s.browser = value;
  } else if (key == "PDFVi") {
    s.pdf_viewer = value;
  } else if (key == "PSVie") {
    s.ps_viewer = value;
  } else if (key == "LastD") {
    s.last_directory = value;
    // The process moves to the stored folder while the file is still being read.
    // Set_Working_Directory later clears state.working_directory and, when the command line names
    // no folder, takes the current directory, so this change is what carries the last folder into
    // the new session.
    if (!value.empty()) {
      s.last_directory = with_separator(value);
      state.working_directory = s.last_directory;
      gk::IOsDirChange(s.last_directory);
    }
  } else if (key == "Tools") {
    // Three entries are the limit, matching the three commands that Set_External_Menu fills;
    // further Tools lines are dropped, as is one without an equals sign.
    if (s.external_count >= 3 || equal == std::string::npos) return;
    External_Tool_Type& tool = s.external[static_cast<std::size_t>(s.external_count++)];
    // In "Tools Defined = gimp Text= Paint" the first equals sign is at 14 and "Text=" at 21, so
    // the path is the 6 characters from 15, stripped to "gimp", and the label starts at 26 and
    // becomes "Paint". Without "Text=" after the equals sign, the value serves as both.
    const std::size_t text = line.find("Text=");
    if (text != std::string::npos && text > equal) {
      tool.path = std::string(trimmed(left_stripped(line.substr(equal + 1, text - equal - 1))));
      tool.label = std::string(trimmed(left_stripped(line.substr(text + 5))));
    } else {
      tool.path = value;
      tool.label = value;
    }
    tool.path = cut_to(tool.path, external_path_width);
    tool.label = std::string(trimmed(cut_to(tool.label, external_label_width)));
  }
}

// Fills the settings in three steps: defaults of the system, then the lines of the file, then the
// folders derived from the suite directory. Tpx_Main calls it before Set_Working_Directory, which
// needs the separator and the current directory left by this call.
void Read_Tpx_Settings() {
  Toolbar_Settings_Type& s = settings;
  // Starting from a fresh record matters on a second read: a switched-off option has no line in
  // the file, so its old true value would survive, and external_count would go on from its old
  // number.
  s = Toolbar_Settings_Type{};
  const std::string os = gk::InfoOpSystemName();
  s.os_kind = os == "WIND" || os == "LINU" ? os : "MACO";
  // The separator has to be known before with_separator and settings_folder are called, since both
  // read it from the settings.
  s.separator = gk::InfoOpSystemSeparator();
  s.suite_directory = with_separator(environment("PRADEX"));
  s.dimension_file = s.suite_directory + "pradex.dim";
  s.prefix = "cmd /t:0e /c";
  if (s.os_kind == "WIND") {
    s.browser = "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe";
  } else if (s.os_kind == "LINU") {
    s.browser = "firefox";
    s.prefix = unix_console_prefix;
  } else {
    s.editor = "open";
    s.browser = "open";
    s.prefix = unix_console_prefix;
  }
  s.settings_path = settings_folder() + s.separator + "tpx.set";
  std::ifstream in(s.settings_path);
  // When the file cannot be opened the loop does not run and the defaults stand.
  for (std::string line; in && std::getline(in, line);) {
    // Files with Windows line ends leave a carriage return after getline; it is removed so that it
    // cannot end up in a path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Read_Tpx_Settings_Line(line);
  }
  s.help_folder = s.suite_directory + (s.os_kind == "WIND" ? "Help" : "Html") + s.separator;
  s.documents_folder = s.suite_directory + "Docs" + s.separator;
}

// Builds the text that Read_Tpx_Settings_Line takes back. The first five characters of a key,
// after the indent, must stay equal to those the reader compares.
std::vector<std::string> Tpx_Settings_Lines() {
  const Toolbar_Settings_Type& s = settings;
  const auto t = [](const std::string& v) { return std::string(trimmed(v)); };
  std::vector<std::string> out;
  out.push_back("! Behaviour of programs after running Pradex from the Toolbar");
  // A switch is stored by the presence of its line; when it is off nothing is written, because the
  // reader knows no value for off.
  if (s.run_fourier) out.push_back("r_fourier     !Run Fourier after Pradex");
  if (s.run_px_studio) out.push_back("r_pxt         !Run PX_Studio after Pradex");
  if (s.run_vantor) out.push_back("r_win         !Run Vantor after Pradex");
  if (s.run_vantor_2006) out.push_back("r_w2006       !Run Vantor -2006 after Pradex");
  if (s.run_vesta) out.push_back("r_vesta       !Run VESTA after Pradex");
  if (s.console_engine) out.push_back("r_px2k        !Run px2k (Pradex console) instead of wpx2k");
  out.push_back(" ");
  out.push_back("! External ASCII Editor for the Toolbar");
  out.push_back("  Editor = " + t(s.editor));
  out.push_back(" ");
  out.push_back("! Executable VESTA program");
  out.push_back("  VESTA = " + t(s.vesta));
  out.push_back(" ");
  out.push_back("! Browser program version");
  out.push_back("  Browser = " + t(s.browser));
  out.push_back(" ");
  out.push_back("! PDF Viewer program");
  out.push_back("  PDFViewer = " + t(s.pdf_viewer));
  out.push_back(" ");
  out.push_back("! PS Viewer program version");
  out.push_back("  PSViewer = " + t(s.ps_viewer));
  out.push_back(" ");
  out.push_back("! Behaviour of the toolbar (Always on Top - onTop, or Expose)");
  out.push_back("  Behaviour = " + t(s.behaviour));
  out.push_back(" ");
  out.push_back("! Prefix for launching console programs");
  out.push_back("  Prefix = " + t(s.prefix));
  out.push_back(" ");
  if (s.external_count > 0) {
    out.push_back("! External Programs");
    for (int i = 0; i < s.external_count; ++i) {
      const External_Tool_Type& tool = s.external[static_cast<std::size_t>(i)];
      out.push_back("  Tools Defined = " + t(tool.path) + " Text= " + t(tool.label));
    }
    out.push_back(" ");
  }
  out.push_back("! Last Working Directory");
  out.push_back("  LastDirectory = " + t(s.last_directory));
  out.push_back(" ");
  return out;
}

// Returns true when the new file is complete and in place under its final name. The inner block
// closes the stream before the rename.
bool Write_Lines_Whole(const std::string& path, const std::vector<std::string>& lines) {
  const std::string temporary = path + ".new";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      for (const auto& line : lines) out << line << '\n';
      // Without the flush, an error in writing out buffered text, such as a full disk, could go
      // unseen by the test that follows.
      out.flush();
      written = static_cast<bool>(out);
    }
  }
  if (written) written = std::rename(temporary.c_str(), path.c_str()) == 0;
  // Reached with a failed open, write or rename; a partial temporary file is not left behind.
  if (!written) std::remove(temporary.c_str());
  return written;
}

bool Write_Tpx_Settings(const std::string& word) {
  Toolbar_Settings_Type& s = settings;
  const std::string folder = settings_folder();
  s.settings_path = folder + s.separator + "tpx.set";
  std::error_code error;
  // The error code keeps this call from throwing on a file system error; a folder that could not
  // be made shows itself when the write below fails.
  std::filesystem::create_directories(folder, error);
  // The stored folder is the current directory of the process, not state.working_directory.
  s.last_directory = current_directory();
  if (!Write_Lines_Whole(s.settings_path, Tpx_Settings_Lines())) {
    tlvr::message_boxes::show_error_box("The settings file " + s.settings_path + " could not be written");
    return false;
  }
  // The confirmation appears for the word "dialog_box"; the saves made by the shell pass no word
  // and stay silent on success.
  const std::string w(trimmed(word));
  if (w.size() >= 10 && w == "dialog_box")
    tlvr::message_boxes::show_info_box(" Preferences have been saved in " + s.settings_path + " setting file");
  return true;
}

}  // namespace tpx
