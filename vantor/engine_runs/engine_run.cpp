// The engine run from the plot and what follows it. The engine starts from an
// argument vector (its path, the control-file code and the data file when
// there is one), so that names with blanks or shell characters reach it
// whole; the quoted command line of the engine is kept for the log.
#include "engine_run.h"
#include "run_boxes.h"

#include <algorithm>  // min, replace
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_dispatcher.h"
#include "store_setup.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "screen_drawing.h"
#include "profile_file_reader.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

constexpr const char* caption = "Vantor message: ";

// The lines of a text file (false when it cannot be opened).
bool text_lines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  lines.clear();
  std::string line;
  while (read_line(in, line) == 0) lines.push_back(line);
  return true;
}

// The engine's shortcut form (the run-program table refuses it, so it is
// never taken here).
bool shortcut() { return trimmed(vp.Pradex).find(".lnk") != std::string::npos; }

// The working directory and the code of the last run from pradex.dir.
bool read_pradex_dir(std::string& directory, std::string* code) {
  std::vector<std::string> lines;
  if (!text_lines(vp.pradex_dir, lines) || lines.empty() || (code != nullptr && lines.size() < 2)) {
    vp.info_box = message_box("! Problem !", caption + trimmed(vp.pradex_dir));
    return false;
  }
  directory = trimmed(lines[0]);
  if (code != nullptr) *code = adjustl(trimmed(lines[1]));
  return true;
}

bool ends_with_ci(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && l_case(text.substr(text.size() - end.size())) == end;
}

// The name up to its first "." (of the name, not of its folders).
std::string stem_of(const std::string& path) {
  const std::size_t slash = path.rfind(separator);
  const std::size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string two_digits(int v) { return fio::fmt("(I2.2)", v); }

// The control file appended to its history, framed by "#" lines and dated.
void write_history(const std::string& code, const std::string& control) {
  std::ofstream out(in_data_directory(code + "_pcr_history.lst"), std::ios::app | std::ios::binary);
  const std::string rule = "!" + std::string(80, '#');
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm t{};
  localtime_r(&now, &t);
  out << rule << "\n";
  out << "! Date: " << two_digits(t.tm_mday) << "/" << two_digits(t.tm_mon + 1) << "/"
      << fio::fmt("(I4)", t.tm_year + 1900) << "    " << " Time: " << two_digits(t.tm_hour) << ":"
      << two_digits(t.tm_min) << ":" << two_digits(t.tm_sec) << "\n";
  out << rule << "\n";
  std::vector<std::string> lines;
  if (!text_lines(control, lines)) {
    vp.info_box = message_box("\"OPEN PCR file\" error", caption + control);
  } else {
    for (const std::string& l : lines) out << trimmed(l) << "\n";
  }
  out << rule << "\n";
  if (!out) vp.info_box = message_box("! Problem to write the history file !", caption + code + "_pcr_history.lst");
}

// The control file's scan: the job number of its first data line, or the
// multi-pattern declaration. False: the command ends.
bool scan_control_file(const std::string& path, int& job) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    vp.info_box = message_box("\"OPEN file\" error", caption + path);
    return false;
  }
  std::string line;
  if (read_line(in, line) != 0) {
    vp.info_box = message_box("\"READ line\" error", caption + path);
    return false;
  }
  while (read_line(in, line, 256) == 0) {
    // Lines as users type them: indented, by blanks or tabs, as the engine's
    // reader takes them; blank lines pass.
    std::replace(line.begin(), line.end(), '\t', ' ');
    line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
    if (line.empty() || line.rfind("!", 0) == 0 || line.rfind("W_PAT", 0) == 0 || line.rfind("w_pat", 0) == 0)
      continue;
    if (line.rfind("NPATT", 0) == 0 || line.rfind("npatt", 0) == 0) {
      vp.multi_pattern = true;
      int n = 0;
      if (fio::read_list(line.substr(std::min<std::size_t>(5, line.size())), n) == 0) vp.multi_NPAT = n;
      continue;
    }
    float value = 0.0f;
    if (fio::read_list(line, value) != 0) {
      vp.info_box = message_box("! Problem !", caption + path);
      return false;
    }
    job = static_cast<int>(value);
    return true;
  }
  return false;  // no data line: the command ends without a message
}

}  // namespace

bool regular_file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::string in_data_directory(const std::string& name) {
  const std::string d = trimmed(vp.data_directory);
  if (d.empty()) return name;
  return d.back() == separator ? d + name : d + separator + name;
}

void run_pradex() {
  // 1. The working directory.
  if (!vp.pradex_getenv) {
    vp.info_box = message_box("No PRADEX environment variable has been defined: ", caption);
  } else if (regular_file_exists(vp.pradex_dir)) {
    std::string directory;
    if (read_pradex_dir(directory, nullptr)) vp.data_directory = directory;
  }
  if (vp.follow_tpx_folder) get_tpx_working_directory();
  // 3. The control file.
  std::string file = trimmed(vp.file_name(FILE_NAME_PCR));
  if (!get_open_file_name(file, "Select Pradex input file", vp.data_directory, "PCR files|*.PCR;*.NEW|")) return;
  if (!shortcut()) {
    std::string name, directory;
    get_name_directory(file, name, directory);
    file = name;
    vp.data_directory = directory;
  }
  // 4. The extension (case ignored): a .NEW is copied to its .pcr first.
  if (ends_with_ci(file, "new")) {
    const std::string pcr = stem_of(file) + ".pcr";
    if (!rw::copy_file(in_data_directory(file), in_data_directory(pcr))) {
      vp.info_box = message_box("! Problem to copy " + file + " to " + pcr + " !", caption);
      return;
    }
    file = pcr;
    vp.info_box = message_box("Pradex input file .NEW is copied to .PCR file before launching Pradex", caption);
  } else if (!ends_with_ci(file, "pcr")) {
    const std::string base = file.size() >= 3 ? file.substr(0, file.size() - 3) : std::string();
    vp.info_box =
        message_box("Incorrect Pradex input file: the corresponding " + base + "PCR file will be used!", caption);
    file = base + "pcr";
  }
  vp.file_name(FILE_NAME_PCR) = file;
  std::string code = stem_of(file);
  {
    std::string name, directory;
    get_name_directory(code, name, directory);
    code = name;
  }
  // 5. The job number, or several patterns.
  int job = 0;
  if (!scan_control_file(in_data_directory(file), job)) return;
  // 6. The data file.
  std::string data;
  if (job != 2 && job != 3 && job != -3 && !vp.multi_pattern) {
    bool found = false;
    for (const char* ext : {".dat", ".uxd", ".int", "1.int", ".acq", ".udf", ".csv", ".xrdml"}) {
      if (!regular_file_exists(in_data_directory(code + ext))) continue;
      found = true;
      if (std::string(ext) != "1.int") data = code + ext;  // numbered files: the engine finds them
      break;
    }
    if (!found) {
      std::string chosen;
      if (!get_open_file_name(chosen, "Select Pradex data file", vp.data_directory,
                              "data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml |"))
        return;
      data = chosen;
      if (!shortcut()) {
        std::string name, directory;
        get_name_directory(chosen, name, directory);
        data = name;
      }
    }
  }
  // 7. The working-folder file: exactly the directory and the code.
  if (vp.pradex_getenv && regular_file_exists(vp.pradex_dir)) {
    std::ofstream out(vp.pradex_dir, std::ios::binary | std::ios::trunc);
    out << trimmed(vp.data_directory) << "\n" << code << "\n";
    if (!out) {
      vp.info_box = message_box("! Problem !", caption + trimmed(vp.pradex_dir));
      return;
    }
  }
  // 8. The history of the control file.
  if (vp.PCR_history) write_history(code, in_data_directory(file));
  // 9-10. The engine's command line, logged; the start by argument vector,
  // waited for.
  const std::string command = "\"" + trimmed(vp.Pradex) + "\" " + code + " " + trimmed(data);
  if (vp.log_file) write_log_file(" => " + command);
  std::vector<std::string> argv = {trimmed(vp.Pradex), code};
  if (!trimmed(data).empty()) argv.push_back(trimmed(data));
  start_program_by_route(vp.num_pradex, argv, vp.data_directory, true);
  // 11. The new profile.
  if (vp.plot_prf) {
    if (!vp.pradex_getenv) {
      vp.info_box = message_box("No PRADEX environment variable defined : PRF file cannot be displayed !", caption);
    } else {
      get_dernier_fichier_pcr();
      if (vp.Lecture_ok) trace_dernier_fichier_prf();
    }
  }
  // 12. The editors, started without waiting.
  if (vp.Lecture_ok) {
    if (vp.edit_pcr || vp.edit_new) {
      std::string target;
      if (vp.edit_pcr) target = trimmed(vp.file_name(FILE_NAME_PCR));
      if (vp.edit_new) {
        vp.file_name(FILE_NAME_NEW) = stem_of(trimmed(vp.file_name(FILE_NAME_PCR))) + ".new";
        target = vp.file_name(FILE_NAME_NEW);
      }
      if (!trimmed(target).empty())
        start_program_by_route(vp.num_edit, {trimmed(vp.my_editor), target}, vp.data_directory, false);
    } else if (vp.edit_morvet) {
      start_program_by_route(vp.num_morvet, {trimmed(vp.morvet), trimmed(vp.file_name(FILE_NAME_PCR))},
                             vp.data_directory, false);
    }
  }
  // 13. The structure viewer.
  if (vp.draw_pxt) launch_px_studio("auto");
}

void get_dernier_fichier_pcr() {
  vp.Lecture_ok = false;
  if (!regular_file_exists(vp.pradex_dir)) return;
  std::vector<std::string> lines;
  if (!text_lines(vp.pradex_dir, lines) || lines.size() < 2) return;
  std::string directory = adjustl(trimmed(lines[0]));
  if (directory.size() >= 256) return;
  if (directory.empty() || directory.back() != separator) directory += separator;
  const std::string code = adjustl(trimmed(lines[1]));
  if (!shortcut()) {
    vp.file_name(FILE_NAME_PCR) = directory + code + ".pcr";
    if (vp.file_name(FILE_NAME_PCR).size() > 256) vp.file_name(FILE_NAME_PCR).resize(256);
  }
  vp.Lecture_ok = true;
  const std::string stem = stem_of(vp.file_name(FILE_NAME_PCR));
  vp.current_file_name = stem + (vp.multi_pattern && vp.multi_NPAT >= 2 ? "_1.PRF" : ".PRF");
  // The engine names its profile in lower case on a system that tells the
  // cases apart: the name as it stands on the disk.
  if (!regular_file_exists(vp.current_file_name)) {
    const std::string lower = stem + (vp.multi_pattern && vp.multi_NPAT >= 2 ? "_1.prf" : ".prf");
    if (regular_file_exists(lower)) vp.current_file_name = lower;
  }
}

void trace_dernier_fichier_prf() {
  if (!regular_file_exists(vp.current_file_name)) return;
  const std::string name = vp.current_file_name, pcr = vp.file_name(FILE_NAME_PCR);
  const int npat = vp.multi_NPAT;
  const bool multi = vp.multi_pattern;
  reinitialisation();
  vp.current_file_name = name;
  vp.multi_NPAT = npat;
  vp.file_name(FILE_NAME_PCR) = pcr;
  vp.multi_pattern = multi;
  vp.Num_file_format = 101;
  vp.index_prf = 1;
  lecture_rietveld_file();
  vp.sup_file = vp.Npat + 1 != vp.MaxCourbes;
  if (vp.Lecture_ok) {
    vp.zoom = vp.focus = false;
    vp.powder_toolbar_enabled = true;
    if (vp.multi_NPAT > 1) {
      vp.PRF_buttons = false;
      modif_toolbar("prf");
    }
    dessin();
  }
  modification_menus();
  if (rw::Menu_Item* e = menu_entry(703)) rw::update_menu_item(*e, rw::MF_ENABLED);
}

void launch_px_studio(const std::string& mode) {
  std::string code;
  if (vp.pradex_getenv && regular_file_exists(vp.pradex_dir)) {
    std::string directory;
    if (read_pradex_dir(directory, &code)) vp.data_directory = directory;
  }
  std::string& scene = vp.file_name(FILE_NAME_PXT);
  const auto default_scene = [&] { return in_data_directory(trimmed(code) + "1.pxt"); };
  if (mode == "auto") {
    if (trimmed(scene).empty()) {
      scene = default_scene();
      if (!regular_file_exists(scene)) return;
    }
  } else {
    if (trimmed(scene).empty()) {
      scene = default_scene();
      if (!regular_file_exists(scene)) {
        rw::spawn({"px_studio"});
        return;
      }
    }
    std::string chosen = scene;
    if (!get_open_file_name(chosen, "Select Px_studio file", vp.data_directory, "PXT files for PX_studio|*.PXT|"))
      return;
    scene = chosen;
  }
  rw::spawn({"px_studio", trimmed(scene)});
}

void lecture_pradex_tmp(int& status) {
  status = 0;
  const std::string path = pradex_tmp_path();
  if (!regular_file_exists(path)) return;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (read_line(in, line, 256) != 0) return;  // an empty file: no news yet
  line = trimmed(adjustl(line));
  if (line == "WAITING COMMAND") status = 0;
  else if (line == "NORMAL END OF PRADEX") status = 1;
  else status = -1;
}

}  // namespace vantor
