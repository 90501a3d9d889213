// The run-program table: the [RUN PROGRAMS], [SYSTEM APPLICATIONS] and
// [WEB SITES] sections of the settings file, read into the store and written
// back.
#include <array>
#include <sstream>

#include "store_setup.h"
#include "small_routines.h"
#include "settings_reader.h"
#include "tlvr_fortran_io.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;

namespace {

// A keyed entry of the table: its keys, its variable and entry number, its
// default command and run kind, and how the writer writes it back (no text:
// not written).
struct Keyed_Entry {
  std::array<const char*, 2> keys;
  std::string Vantor_Params::*command;
  int Vantor_Params::*number;
  const char* default_command;
  const char* default_kind;
  const char* written_key;
  const char* written_comment;
};

// The keyed entries in the order the defaults are given. The editor's
// default is the desktop's standard opener, which opens a file in the
// editor the user chose for its kind.
const std::array<Keyed_Entry, 8>& keyed_entries() {
  static const std::array<Keyed_Entry, 8> table{{
      {{"PRADEX", nullptr}, &Vantor_Params::Pradex, &Vantor_Params::num_pradex, "wpx2k", "Windows version",
       " Pradex = ", "    ! Pradex program  "},
      {{"PX_CONSOLE", nullptr}, &Vantor_Params::Px_console, &Vantor_Params::num_px_console, "px2k", "DOS version",
       nullptr, nullptr},
      {{"EDIT", "EDITOR"}, &Vantor_Params::my_editor, &Vantor_Params::num_edit, "xdg-open", "Windows version",
       "      Edit = ", "    ! My favorite editor"},
      {{"DICVOL", nullptr}, &Vantor_Params::dicvol, &Vantor_Params::num_dicvol, "Wdicvol06", "Windows version",
       "    Dicvol = ", "    ! Dicvol program    "},
      {{"SUPERCELL", nullptr}, &Vantor_Params::supercell, &Vantor_Params::num_supercell, "supercel",
       "Windows version", " SuperCell = ", "    ! SuperCell program "},
      {{"TREOR", nullptr}, &Vantor_Params::treor, &Vantor_Params::num_treor, "wtreor90", "Windows version",
       "     Treor = ", "    ! TREOR90 program   "},
      {{"ITO", nullptr}, &Vantor_Params::ito, &Vantor_Params::num_ito, "wito15", "Windows version", "     ITO = ",
       "    ! ITO15 program     "},
      {{"MORVET", nullptr}, &Vantor_Params::morvet, &Vantor_Params::num_morvet, "morvet", "Windows version", nullptr,
       nullptr},
  }};
  return table;
}

// The order the writer writes the keyed entries in.
constexpr std::array<int, 6> written_order{0, 2, 3, 4, 5, 6};

struct System_Application {
  const char* key;  // upper case, as compared
  const char* written;
  std::string Vantor_Params::*command;
};
const std::array<System_Application, 6>& system_applications() {
  static const std::array<System_Application, 6> table{{
      {"BROWSER", "Browser          = ", &Vantor_Params::system_browser},
      {"POSTSCRIPTVIEWER", "PostScriptViewer = ", &Vantor_Params::system_PS_viewer},
      {"PDFREADER", "PDFreader        = ", &Vantor_Params::system_PDF_reader},
      {"BMPVIEWER", "BMPviewer        = ", &Vantor_Params::system_BMP_viewer},
      {"HGLVIEWER", "HGLviewer        = ", &Vantor_Params::system_HGL_viewer},
      {"CIFVIEWER", "CIFviewer        = ", &Vantor_Params::system_CIF_viewer},
  }};
  return table;
}

// Entry n of the run-kind tables exists (they grow for a section that
// repeats its keys).
void make_entry(int n) {
  if (n <= vp.version.size()) return;
  vp.version.data().resize(static_cast<std::size_t>(n));
  vp.nb_dos_arg.data().resize(static_cast<std::size_t>(n), 0);
}

// The text of `line` from the first "=" (excluded) to the first "!" or the
// end; std::string::npos positions handled.
std::string between(const std::string& line, std::size_t from, std::size_t to) {
  if (from == std::string::npos || from >= line.size()) return {};
  return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// One line of [RUN PROGRAMS] for a keyed entry (keyed >= 0) or a user
// program (keyed < 0); false refuses it, which ends the section.
bool set_run_program(const std::string& line, int keyed, bool link_flag, std::array<bool, 8>& found) {
  ++vp.nb_progs;
  make_entry(vp.nb_progs);
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  const std::size_t first_bang = line.find('!', eq + 1);
  std::string command = adjustl(between(line, eq + 1, first_bang));
  without_car(command, "\"");
  command = trimmed(command);
  if (l_case(command).find(".lnk") != std::string::npos) return false;
  std::string help, kind;
  if (first_bang != std::string::npos) {
    const std::size_t last_bang = line.rfind('!');
    if (last_bang > first_bang) {
      help = between(line, first_bang + 1, last_bang);
      kind = line.substr(last_bang + 1);
    } else {
      help = line.substr(first_bang + 1);
    }
  }
  help = adjustl(help);
  kind = adjustl(kind);
  if (link_flag) {
    vp.link_exe(vp.nb_link) = command;
    vp.link_exe_log(vp.nb_link) = true;
    vp.link_exe_help(vp.nb_link) = "Run " + command.substr(0, 252) + " program";
  }
  if (keyed >= 0) {
    const Keyed_Entry& e = keyed_entries()[static_cast<std::size_t>(keyed)];
    // A key without a command keeps its program's default, which the writer
    // then writes (a blank command is not written and would come back as
    // the default on the next reading).
    vp.*e.command = command.empty() ? std::string(e.default_command) : command;
    vp.*e.number = vp.nb_progs;
    vp.version(vp.nb_progs) = kind;
    found[static_cast<std::size_t>(keyed)] = true;
    return true;
  }
  if (vp.nb_user_progr >= 12) return false;
  const int u = ++vp.nb_user_progr;
  vp.user_progr_name(u) = adjustl(line.substr(0, eq)).substr(0, 16);
  vp.user_progr_name(u) = trimmed(vp.user_progr_name(u));
  vp.user_progr(u) = command;
  vp.user_progr_help(u) = help;
  vp.pradex_progr(u) = l_case(help).rfind("pradex", 0) == 0;
  vp.user_progr_link(u) = link_flag;
  vp.user_progr_num(u) = vp.nb_progs;
  vp.version(vp.nb_progs) = kind;
  windows_or_dos_version(vp.nb_progs);
  return true;
}

void read_run_programs(std::istream& in) {
  std::array<bool, 8> found{};
  vp.nb_progs = vp.nb_user_progr = vp.nb_link = 0;
  vp.version.fill("");
  vp.nb_dos_arg.fill(0);
  vp.user_progr_num.fill(0);
  vp.link_exe.fill("");
  vp.link_exe_help.fill("");
  vp.link_exe_log.fill(false);
  if (find_settings_section(in, "RUN PROGRAMS")) {
    std::string line;
    while (read_settings_line(in, line)) {
      line = adjustl(line);
      if (line.empty() || line.front() == '!') break;
      bool link_flag = false;
      if (line.front() == '@' && vp.nb_link < 3) {
        ++vp.nb_link;
        link_flag = true;
        line = adjustl(line.substr(1));
      }
      std::string key = u_case(adjustl(line.substr(0, line.find('='))));
      key = key.substr(0, key.find(' '));
      int keyed = -1;
      for (std::size_t k = 0; k < keyed_entries().size(); ++k)
        for (const char* name : keyed_entries()[k].keys)
          if (name && key == name) keyed = static_cast<int>(k);
      if (!set_run_program(line, keyed, link_flag, found)) break;
    }
  }
  for (std::size_t k = 0; k < keyed_entries().size(); ++k) {
    if (found[k]) continue;
    const Keyed_Entry& e = keyed_entries()[k];
    make_entry(++vp.nb_progs);
    vp.*e.command = e.default_command;
    vp.*e.number = vp.nb_progs;
    vp.version(vp.nb_progs) = e.default_kind;
  }
  make_entry(++vp.nb_progs);
  vp.gkelvra = "gkelvra";
  vp.num_gkelvra = vp.nb_progs;
  vp.version(vp.nb_progs) = "Windows version";
  make_entry(++vp.nb_progs);
  vp.gorvex = "gorvex";
  vp.num_gorvex = vp.nb_progs;
  vp.version(vp.nb_progs) = "Windows version";
  for (int u = vp.nb_user_progr + 1; u <= 12; ++u) {
    vp.user_progr(u).clear();
    vp.user_progr_name(u).clear();
    vp.user_progr_help(u).clear();
    vp.user_progr_link(u) = false;
    vp.pradex_progr(u) = false;
  }
}

void read_system_applications(std::istream& in) {
  for (const System_Application& a : system_applications()) (vp.*a.command).clear();
  if (!find_settings_section(in, "SYSTEM APPLICATIONS")) return;
  std::string line;
  while (read_settings_line(in, line)) {
    line = adjustl(line);
    if (line.empty() || line.front() == '!') return;
    // The key is compared in upper case; the command keeps its case (paths
    // of a case-sensitive file system).
    const std::size_t eq = line.find('=');
    const std::string key = u_case(trimmed(adjustl(line.substr(0, eq))));
    const System_Application* which = nullptr;
    for (const System_Application& a : system_applications())
      if (key == a.key) which = &a;
    if (!which || eq == std::string::npos) return;
    vp.*which->command = trimmed(adjustl(line.substr(eq + 1)));
  }
}

void read_web_sites(std::istream& in) {
  vp.nb_web_sites = 0;
  for (int k = 1; k <= vp.web_site_name.size(); ++k)
    vp.web_site_name(k).clear(), vp.web_site_address(k).clear(), vp.web_site_comment(k).clear();
  if (!find_settings_section(in, "WEB SITES")) return;
  std::string line;
  while (read_settings_line(in, line)) {
    line = adjustl(line);
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    if (vp.nb_web_sites >= 4) continue;
    const std::size_t bang = line.find('!', eq + 1);
    const int k = ++vp.nb_web_sites;
    vp.web_site_name(k) = trimmed(adjustl(line.substr(0, eq)).substr(0, 32));
    vp.web_site_address(k) = trimmed(adjustl(between(line, eq + 1, bang)));
    vp.web_site_comment(k) = bang == std::string::npos ? std::string() : trimmed(adjustl(line.substr(bang + 1)));
  }
}

std::string right_aligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

void read_run_program_sections(std::istream& settings, bool /*exists*/) {
  read_run_programs(settings);
  read_system_applications(settings);
  read_web_sites(settings);
}

void write_run_program_sections(std::ostringstream& out) {
  out << "[RUN PROGRAMS]\n";
  for (int k : written_order) {
    const Keyed_Entry& e = keyed_entries()[static_cast<std::size_t>(k)];
    const std::string command = trimmed(vp.*e.command);
    if (command.empty()) continue;
    const int n = vp.*e.number;
    const std::string kind = n >= 1 && n <= vp.version.size() ? trimmed(vp.version(n)) : std::string();
    out << right_aligned(e.written_key, 16) << command << e.written_comment << "  !  " << kind << '\n';
  }
  for (int u = 1; u <= vp.nb_user_progr; ++u) {
    const int n = vp.user_progr_num(u);
    const std::string kind = n >= 1 && n <= vp.version.size() ? trimmed(vp.version(n)) : std::string();
    // The name whole (the reader takes 16 characters), right-aligned in 13.
    out << (vp.user_progr_link(u) ? "@" : "") << right_aligned(trimmed(vp.user_progr_name(u)).substr(0, 16), 13)
        << " = " << trimmed(vp.user_progr(u)) << "  ! " << trimmed(vp.user_progr_help(u)) << "  !  " << kind << '\n';
  }
  out << '\n' << "[SYSTEM APPLICATIONS]\n";
  for (const System_Application& a : system_applications()) out << a.written << trimmed(vp.*a.command) << '\n';
  // Without links the section is left out, unless a text written before it
  // holds its name: the reader would take that line for the section, so the
  // empty section is written for it to find instead.
  const bool name_written = l_case(out.str()).find("web sites") != std::string::npos;
  if (vp.nb_web_sites != 0 || name_written) {
    out << '\n' << "[WEB SITES]\n";
    for (int k = 1; k <= vp.nb_web_sites && k <= vp.web_site_name.size(); ++k) {
      std::string name = vp.web_site_name(k).substr(0, 32);
      name.resize(32, ' ');
      out << name << " = " << trimmed(vp.web_site_address(k)) << " ! " << trimmed(vp.web_site_comment(k)) << '\n';
    }
  }
}

}  // namespace vantor
