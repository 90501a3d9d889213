// Sequential refinements from the plot. One engine process refines the
// control file over the whole numbered series (the engine loops over the
// files itself); the program checks the data files before, and after the
// run restores the control file, gathers the per-file outputs into list
// files and reads what it was asked to plot. The engine starts from an
// argument vector, so that names with blanks or shell characters reach it
// whole; the engine's command text is kept for the log and the script.
#include "sequential_refinements.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "store_setup.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "screen_drawing.h"
#include "profile_file_reader.h"
#include "engine_run.h"
#include "reader_support.h"
#include "settings_reader.h"
#include "vantor_engine_runs.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

constexpr const char* message_caption = "Vantor message:";
constexpr const char* series_caption = "Vantor message: Sequential Pradex:";

bool begins(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The name up to (not including) its last ".", or the whole name.
std::string before_last_dot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The name up to its last ".pcr" (case ignored), or the whole name.
std::string before_last_pcr(const std::string& name) {
  const std::size_t at = l_case(name).rfind(".pcr");
  return at == std::string::npos ? name : name.substr(0, at);
}

std::string digits(int n) { return std::to_string(n); }

}  // namespace

// ---------------------------------------------------------------------------
// The set-up dialog.

int select_file(std::span<rw::Dialog_t> items, int item) {
  if (item < 2 || item > static_cast<int>(items.size())) return 0;
  std::string chosen = item == 24 ? trimmed(vp.SEQ_temp_file) : std::string();
  const std::string title = item == 24 ? "Select temperature file" : "Select file";
  if (!get_open_file_name(chosen, title, vp.data_directory, "temperatures file|*.*|")) return 0;
  const std::size_t slash = chosen.rfind(separator);
  const std::string bare = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  rw::Dialog_t& field = items[static_cast<std::size_t>(item - 2)];
  field.text = kit_text(bare);  // the open dialog shows the kit's texts
  rw::update_dialog_item_s(field);
  return 1;
}

void get_pxseq_arguments(Seq_Arguments& a) {
  std::array<rw::Dialog_t, 26> items;
  auto set = [&items](int n, rw::Dialog_t values) { rw::set_dialog_item(items[static_cast<std::size_t>(n - 1)], values); };
  auto text_field = [&](int n, int y, const std::string& text) {
    set(n, {.kind = rw::DI_EDIT, .text = text, .x = 160, .y = y, .width = 80, .height = 10});
  };
  auto number_field = [&](int n, int y, int value) {
    set(n, {.kind = rw::DI_EDIT, .style = rw::DS_INTEGER, .value = value, .x = 160, .y = y, .width = 35, .min = 1,
            .max = 9999, .step = 1});
  };
  auto box = [&](int n, int kind, const std::string& label, int y, int value, int width = 120) {
    set(n, {.kind = kind, .label = label, .value = value, .x = 10, .y = y, .width = width});
  };
  set(1, {.kind = rw::DI_STATIC, .label = "Enter PCR file:", .x = 10, .y = 10, .width = 100});
  text_field(2, 10, trimmed(vp.file_name(FILE_NAME_PCR)));
  set(3, {.kind = rw::DI_STATIC, .label = "Enter data file code [.extension]:", .x = 10, .y = 25, .width = 100});
  text_field(4, 25, "");
  set(5, {.kind = rw::DI_STATIC, .label = "Enter first numor  :", .x = 10, .y = 40, .width = 100});
  number_field(6, 40, vp.SEQ_first_numor == 0 ? 1 : vp.SEQ_first_numor);
  set(7, {.kind = rw::DI_STATIC, .label = "Enter last numor   :", .x = 10, .y = 55, .width = 100});
  number_field(8, 55, vp.SEQ_last_numor == 0 ? 2 : vp.SEQ_last_numor);
  box(9, rw::DI_CHECK, "Save .PRF files", 70, 0);
  box(10, rw::DI_CHECK, "Save .HKL files", 85, 0);
  box(11, rw::DI_CHECK, "Save .MIC/SIZ/STR files", 100, 0);
  box(12, rw::DI_CHECK, "Save .DIS files", 115, 0);
  box(13, rw::DI_CHECK, "Generate .CALC files", 130, 0);
  box(14, rw::DI_RADIO, "Plot sequential Pradex results", 145, 1);
  box(15, rw::DI_RADIO, "Plot interatomic distances", 160, 0);
  box(16, rw::DI_RADIO, "Plot HKL features", 175, 0);
  box(17, rw::DI_RADIO, "Plot microstructural feastures", 190, 0);
  box(18, rw::DI_CHECK, "Run Pradex", 205, 1);
  box(19, rw::DI_CHECK, "Create script for sequential mode", 220, 0, 150);
  set(20, {.kind = rw::DI_STATIC, .label = "Variable external parameter (Temperature. ...):", .x = 10, .y = 235,
           .width = 150});
  text_field(21, 235, trimmed(vp.legend_X.text));
  set(22, {.kind = rw::DI_STATIC, .label = "Temperatures file:", .x = 10, .y = 250, .width = 150});
  text_field(23, 250, trimmed(vp.SEQ_temp_file));
  set(24, {.kind = rw::DI_PUSH, .label = "Browse", .x = 260, .y = 250, .width = 40,
           .change = [&items](int, rw::Dialog_t&) { select_file(items, 24); }});
  set(25, {.kind = rw::DI_OK, .x = 15, .y = 275});
  set(26, {.kind = rw::DI_CANCEL, .x = 75, .y = 275});
  const int answer = show_dialog(items, "Sequential mode of Pradex:", 0, 0.3f, 0.2f, 310, 300);
  vp.click_on_ok = false;
  if (answer != rw::IDOK) return;
  auto item = [&items](int n) -> const rw::Dialog_t& { return items[static_cast<std::size_t>(n - 1)]; };
  vp.file_name(FILE_NAME_PCR) = trimmed(item(2).text);
  if (adjustl(vp.file_name(FILE_NAME_PCR)).empty()) {
    vp.info_box = message_box(" ! Please fill the PCR input file !", message_caption);
    return;
  }
  const std::string code = adjustl(item(4).text);
  const std::size_t dot = code.find('.');
  if (dot == std::string::npos) {
    vp.SEQ_dat_code = trimmed(code);
    vp.SEQ_dat_extension = ".dat";
  } else {
    vp.SEQ_dat_code = trimmed(code.substr(0, dot));
    vp.SEQ_dat_extension = adjustl(code.substr(dot)).substr(0, 10);
  }
  if (adjustl(vp.SEQ_dat_code).empty()) {
    vp.info_box = message_box(" ! Please fill the data file code !", message_caption);
    return;
  }
  // A field that does not hold an integer keeps the value it showed.
  vp.SEQ_first_numor = item(6).value;
  vp.SEQ_last_numor = item(8).value;
  const auto yes = [&item](int n) { return item(n).value != 0 ? 'y' : 'n'; };
  a.save_prf = yes(9);
  a.save_hkl = yes(10);
  a.save_mic = yes(11);
  a.save_dis = yes(12);
  a.calc = yes(13);
  a.plot_seq = item(14).value != 0 ? 1 : 0;
  a.plot_dist = item(15).value != 0 ? 1 : 0;
  a.plot_hkl = item(16).value != 0 ? 1 : 0;
  a.plot_mic = item(17).value != 0 ? 1 : 0;
  vp.SEQ_run_PX = item(18).value != 0;
  vp.SEQ_create_script = item(19).value != 0;
  vp.legend_X.text = trimmed(item(21).text);
  vp.SEQ_temp_file = trimmed(item(23).text);
  vp.click_on_ok = true;
}

// ---------------------------------------------------------------------------
// The run driver.

void forma(int n, std::string& fmt, int& ndigits) {
  ndigits = 9;
  if (n >= 1 && n <= 99999999) {
    ndigits = 1;
    for (int limit = 10; n >= limit && ndigits < 8; limit *= 10) ++ndigits;
  }
  fmt = "(a,i" + digits(ndigits) + ",a)";
}

Seq_Naming seq_data_naming(const std::string& directory, const std::string& datacode, const std::string& extension,
                           int v) {
  const auto present = [&directory](const std::string& name) {
    return regular_file_exists(directory.empty() ? name : (fs::path(directory) / name).string());
  };
  Seq_Naming n;
  std::string fmt;
  int nd = 0;
  forma(v, fmt, nd);
  n.first_file = fio::fmt(fmt, datacode, v, trimmed(extension));
  if (present(n.first_file)) {
    n.found = true;
    return n;
  }
  std::string stem = datacode + "00000000";
  const std::string edit = "(I" + digits(nd) + ")";
  for (int t = 1; t <= 8 - nd; ++t) {
    stem.replace(stem.size() - static_cast<std::size_t>(nd), static_cast<std::size_t>(nd), fio::fmt(edit, v));
    const int width = static_cast<int>(stem.size() - datacode.size());
    n.widths_tried.push_back(width);
    if (present(stem + trimmed(extension))) {
      n.found = n.padded = true;
      n.width = width;
      n.first_file = stem + trimmed(extension);
      n.remaining_stem = stem;
      return n;
    }
    stem.pop_back();
  }
  n.remaining_stem = stem;
  return n;
}

std::string seq_file_code(const std::string& datacode, const Seq_Naming& naming, int num) {
  std::string number = digits(num);
  // A number wider than the field keeps its own digits, as the engine names it.
  if (naming.padded && num >= 0 && static_cast<int>(number.size()) < naming.width)
    number.insert(0, static_cast<std::size_t>(naming.width) - number.size(), '0');
  return datacode + number;
}

namespace {

// The console engine reads a sixth switch (whether it waits for Enter at the
// end) before the temperatures file, and would take the hyphen of "-temp" for
// it and lose the file; the windowed engine skips it. "y" keeps the console's
// closing prompt, as it is without the switch.
constexpr char keep_closing_prompt = 'y';

std::array<char, 5> switches_of(const Seq_Arguments& a) { return {a.save_prf, a.save_hkl, a.save_mic, a.save_dis, a.calc}; }

std::string data_argument() { return trimmed(vp.SEQ_dat_code) + trimmed(vp.SEQ_dat_extension); }

// A name the script writes: refused when a command interpreter would act on
// one of its characters, between double quotes when it holds a blank.
bool script_word(const std::string& name, std::string& word) {
  if (name.find_first_of("\"&|<>^%") != std::string::npos) return false;
  word = name.find(' ') != std::string::npos ? "\"" + name + "\"" : name;
  return true;
}

}  // namespace

std::vector<std::string> seq_command_arguments(const std::string& code, const Seq_Arguments& a) {
  std::vector<std::string> argv = {trimmed(vp.Pradex), "cyc", code, data_argument(), digits(vp.SEQ_first_numor),
                                   digits(vp.SEQ_last_numor)};
  for (const char c : switches_of(a)) argv.emplace_back(1, c);
  if (!adjustl(vp.SEQ_temp_file).empty()) {
    argv.emplace_back(1, keep_closing_prompt);
    argv.emplace_back("-temp");
    argv.push_back(adjustl(vp.SEQ_temp_file));
  }
  return argv;
}

std::string seq_command_text(const std::string& code, const Seq_Arguments& a, const std::string& keyword) {
  std::string text = "\"" + trimmed(vp.Pradex) + "\" " + keyword + " " + code + " " + data_argument() + " " +
                     fio::fmt("(I8)", vp.SEQ_first_numor) + " " + fio::fmt("(I8)", vp.SEQ_last_numor);
  for (const char c : switches_of(a)) text += std::string(" ") + c;
  if (!adjustl(vp.SEQ_temp_file).empty()) text += std::string(" ") + keep_closing_prompt + " -temp " + adjustl(vp.SEQ_temp_file);
  if (text.size() > 512) text.resize(512);
  return text;
}

namespace {

// The working directory from the engine's directory file (its first line).
void read_last_directory() {
  if (!regular_file_exists(vp.pradex_dir)) return;
  std::ifstream in(vp.pradex_dir, std::ios::binary);
  if (!in) return;  // a failed open is silent
  std::string line;
  if (read_line(in, line, 256) == 0) {
    vp.data_directory = trimmed(line);
  } else if (in.bad()) {
    vp.ier = 1;
    gestion_des_erreurs(vp.pradex_dir);
  }
}

bool copy_reported(const std::string& from, const std::string& to) {
  if (rw::copy_file(from, to)) return true;
  vp.info_box = message_box("! Problem to copy " + from + " to " + to + " !", series_caption);
  return false;
}

// One list file of the per-file outputs of one kind and phase (layout of
// the list readers): the header, then per data file whose output exists its
// names, its temperature when one is known, and the output's lines.
void write_list_file(const std::string& list, const std::string& label, const std::string& suffix,
                     const Seq_Naming& naming, std::string& per_file) {
  std::ofstream out(in_data_directory(list), std::ios::binary | std::ios::trunc);
  if (!out) {
    vp.info_box = message_box("! Problem to write the file " + list + " !", series_caption);
    return;
  }
  out << "# Sequential Pradex: \n";
  out << "# Number of data files: " << fio::fmt("(I5)", vp.SEQ_nb_datafile) << "\n";
  const int step = vp.SEQ_last_numor < vp.SEQ_first_numor ? -1 : 1;
  for (int num = vp.SEQ_first_numor;; num += step) {
    const std::string file_code = seq_file_code(trimmed(vp.SEQ_dat_code), naming, num);
    per_file = file_code + suffix;
    std::ifstream in(in_data_directory(per_file), std::ios::binary);
    if (in) {
      vp.SEQ_dat_file = file_code + trimmed(vp.SEQ_dat_extension);
      out << "#\n";
      out << "#  PCR file: " << trimmed(vp.file_name(FILE_NAME_PCR)) << "\n";
      out << "#  DAT file: " << trimmed(vp.SEQ_dat_file) << "\n";
      out << "#  " << label << " file: " << trimmed(per_file) << "\n";
      // The temperature table is read only inside its extent.
      if (num >= 1 && num <= vp.temperature.size() && vp.temperature(num) > 0.01f)
        out << "#  TEMPERATURE: " << fio::fmt("(F7.2)", vp.temperature(num)) << "\n";
      std::string line;
      while (read_line(in, line, 256) == 0) out << trimmed(line) << "\n";
    }
    if (num == vp.SEQ_last_numor) break;
  }
  if (!out) vp.info_box = message_box("! Problem to write the file " + list + " !", series_caption);
}

// The per-file outputs of one kind gathered, phase by phase (1 to 9); the
// first suffix found, empty when none.
std::string gather(const std::string& extension, const std::string& label, const Seq_Naming& naming,
                   const std::string& first_stem, int scroll, std::string& per_file,
                   const std::function<std::string(int)>& list_name) {
  std::string first_suffix, first_list;
  for (int phase = 1; phase <= 9; ++phase) {
    const std::string suffix = "_" + digits(phase) + extension;
    if (!regular_file_exists(in_data_directory(first_stem + suffix))) continue;
    const std::string list = list_name(phase);
    if (first_suffix.empty()) {
      first_suffix = suffix;
      first_list = list;
    }
    vp.scroll_name(scroll) = in_data_directory(list);
    write_list_file(list, label, suffix, naming, per_file);
  }
  // The plot starts from the first phase's list.
  if (!first_list.empty()) vp.scroll_name(scroll) = in_data_directory(first_list);
  return first_suffix;
}

}  // namespace

Seq_Series_Kept Seq_Series_Kept::take() {
  return {vp.file_name(FILE_NAME_PCR), vp.data_directory, vp.SEQ_dat_code, vp.SEQ_dat_extension,
          vp.SEQ_temp_file,           vp.legend_X.text,  vp.SEQ_first_numor, vp.SEQ_last_numor};
}

void Seq_Series_Kept::give_back() const {
  vp.file_name(FILE_NAME_PCR) = control;
  vp.data_directory = directory;
  vp.SEQ_dat_code = code;
  vp.SEQ_dat_extension = extension;
  vp.SEQ_temp_file = temperatures;
  vp.legend_X.text = parameter;
  vp.SEQ_first_numor = first;
  vp.SEQ_last_numor = last;
}

void run_px_seq() {
  // 1.
  if (vp.SEQ_first_numor == -1) vp.SEQ_first_numor = 1;
  if (vp.SEQ_last_numor == -1) vp.SEQ_last_numor = 2;
  // 2. The last working folder.
  if (!vp.pradex_getenv) {
    vp.info_box = message_box("No PRADEX environment variable has been defined:", message_caption);
  } else {
    read_last_directory();
  }
  // 3-5. The control file.
  const bool shortcut = trimmed(vp.Pradex).rfind(".lnk") != std::string::npos;
  std::string chosen = trimmed(vp.file_name(FILE_NAME_PCR));
  if (!get_open_file_name(chosen, "Select Pradex input file", vp.data_directory, "PCR files|*.PCR|")) return;
  vp.file_name(FILE_NAME_PCR) = chosen;
  if (!shortcut) {
    std::string name, directory;
    get_name_directory(chosen, name, directory);
    vp.file_name(FILE_NAME_PCR) = name;
    vp.data_directory = directory;
  }
  // 6. The extension, case ignored; the name is kept as chosen.
  const std::string control = trimmed(vp.file_name(FILE_NAME_PCR));
  if (control.size() < 3 || l_case(control.substr(control.size() - 3)) != "pcr") {
    vp.info_box = message_box("Incorrect Pradex input file !", message_caption);
    return;
  }
  // 7. The control file saved: without the copy nothing could restore it.
  const std::string control_path = in_data_directory(control);
  const std::string saved_code = before_last_dot(control);
  const std::string saved = in_data_directory(saved_code + "_save.pcr");
  if (!copy_reported(control_path, saved)) return;
  // 8. The results of an earlier series go (the engine appends to its file).
  const std::string results_stem = in_data_directory(before_last_pcr(control));
  vp.scroll_name(SCROLL_PXSEQ_SEQ) = results_stem + ".SEQ";
  for (const char* e : {".SEQ", ".seq"})
    if (regular_file_exists(results_stem + e)) rw::delete_file(results_stem + e);
  // 9. The series.
  Seq_Arguments a;
  get_pxseq_arguments(a);
  if (!vp.click_on_ok) return;
  const std::string datacode = trimmed(vp.SEQ_dat_code), extension = trimmed(vp.SEQ_dat_extension);
  // 10. The first data file and the naming of the series.
  const int v = std::min(vp.SEQ_first_numor, vp.SEQ_last_numor);
  const Seq_Naming naming = seq_data_naming(trimmed(vp.data_directory), datacode, extension, v);
  vp.SEQ_dat_file = naming.first_file;
  if (!naming.found) {
    vp.info_box =
        message_box("! Illegal format for names of data files! -> " + naming.remaining_stem + extension, series_caption);
    vp.info_box = message_box(" Initial Datafile -> " + vp.SEQ_dat_file, series_caption);
    return;
  }
  const std::string first_stem = seq_file_code(datacode, naming, v);
  // 11. The files of the series.
  vp.SEQ_nb_datafile = 0;
  bool missing = false;
  const int step = vp.SEQ_last_numor < vp.SEQ_first_numor ? -1 : 1;
  for (int num = vp.SEQ_first_numor;; num += step) {
    vp.SEQ_dat_file = seq_file_code(datacode, naming, num) + extension;
    if (regular_file_exists(in_data_directory(vp.SEQ_dat_file))) ++vp.SEQ_nb_datafile;
    else missing = true;
    if (num == vp.SEQ_last_numor) break;
  }
  if (missing) vp.info_box = message_box("Some sequential data files are lacking ... continuing!", series_caption);
  // 12. The engine's working-folder file.
  const std::string code = before_last_dot(trimmed(vp.file_name(FILE_NAME_PCR)));
  if (vp.pradex_getenv && regular_file_exists(vp.pradex_dir)) {
    std::ofstream out(vp.pradex_dir, std::ios::binary | std::ios::trunc);
    if (out) out << trimmed(vp.data_directory) << "\n" << before_last_pcr(trimmed(vp.file_name(FILE_NAME_PCR))) << "\n";
    if (!out) {
      vp.ier = 1;
      gestion_des_erreurs(vp.pradex_dir);
      return;
    }
  }
  // 13. The engine's command.
  const std::string command = seq_command_text(code, a, "cyc");
  if (vp.log_file) write_log_file(" => " + command);
  // 14. The script, for a run started later by hand.
  if (vp.SEQ_create_script) {
    vp.SEQ_script_file = "SEQ_" + code + ".bat";
    std::string words[3];
    const std::string names[3] = {code, data_argument(), adjustl(vp.SEQ_temp_file)};
    bool safe = true;
    for (int k = 0; k < 3 && safe; ++k) {
      if (!script_word(names[k], words[k])) {
        vp.info_box = message_box("! The name " + names[k] +
                                      " holds a character a command interpreter acts on: no script is written !",
                                  series_caption);
        safe = false;
      }
    }
    if (safe && trimmed(vp.Pradex).find('"') != std::string::npos) {
      vp.info_box = message_box("! The name " + trimmed(vp.Pradex) +
                                    " holds a character a command interpreter acts on: no script is written !",
                                series_caption);
      safe = false;
    }
    if (safe) {
      const bool temperatures = !words[2].empty();
      std::string line = "\"" + trimmed(vp.Pradex) + "\" " + (temperatures ? "cyc" : "seq") + " " + words[0] + " " +
                         words[1] + " " + fio::fmt("(I8)", vp.SEQ_first_numor) + " " +
                         fio::fmt("(I8)", vp.SEQ_last_numor);
      for (const char c : switches_of(a)) line += std::string(" ") + c;
      if (temperatures) line += std::string(" ") + keep_closing_prompt + " -temp " + words[2];
      std::ofstream out(in_data_directory(vp.SEQ_script_file), std::ios::binary | std::ios::trunc);
      out << line << "\n";
      if (out) {
        vp.info_box = message_box(vp.SEQ_script_file + " script file has been created.", series_caption);
      } else {
        vp.info_box = message_box("! Problem to write the file " + vp.SEQ_script_file + " !", series_caption);
      }
    }
  }
  // 15. One engine process for the whole series, waited for.
  if (!vp.SEQ_run_PX) return;
  start_program_by_route(0, seq_command_arguments(code, a), trimmed(vp.data_directory), true);
  // 16. The engine's control file kept, the one the series started from back.
  copy_reported(control_path, in_data_directory(saved_code + "_final.pcr"));
  copy_reported(saved, control_path);
  // 17-20. The per-file outputs gathered into list files.
  if (a.save_hkl == 'y') {
    const std::string suffix = gather(".hkl", "HKL", naming, first_stem, SCROLL_PXSEQ_HKL, vp.SEQ_hkl_file,
                                      [&datacode](int) { return datacode + "_pxseq.hkl"; });
    if (a.plot_hkl == 1 && !suffix.empty()) lecture_pxseq_hkl_list(suffix);
  }
  if (a.save_dis == 'y') {
    const std::string suffix =
        gather(".dis", "DIS", naming, first_stem, SCROLL_PXSEQ_DIST, vp.SEQ_dis_file,
               [&datacode](int phase) { return datacode + "_" + digits(phase) + "_seq.dis"; });
    if (a.plot_dist == 1 && !suffix.empty()) lecture_seq_dist(suffix);
  }
  if (a.save_mic == 'y') {
    const std::string suffix = gather(".mic", "MIC", naming, first_stem, SCROLL_PXSEQ_MIC, vp.SEQ_mic_file,
                                      [&datacode](int) { return datacode + "_seq.mic"; });
    if (a.plot_mic == 1 && !suffix.empty()) lecture_seq_mic(suffix);
  }
  // 21. The sequential results (the engine may name its file in lower case).
  if (a.plot_seq == 1) {
    const std::string results = in_data_directory(code);
    vp.scroll_name(SCROLL_PXSEQ_SEQ) = results + ".SEQ";
    if (!regular_file_exists(results + ".SEQ") && regular_file_exists(results + ".seq")) vp.scroll_name(SCROLL_PXSEQ_SEQ) = results + ".seq";
    if (regular_file_exists(vp.scroll_name(SCROLL_PXSEQ_SEQ))) lecture_seq_file();
  }
}

void select_pxseq_file(const std::string& kind) {
  struct Kind {
    const char* name;
    const char* filter;
    int scroll;
    bool File_Type_Record::*flag;
  };
  static const Kind kinds[] = {
      {"seq", "SEQ files (Sequential Pradex output)|*.SEQ|", SCROLL_PXSEQ_SEQ, &File_Type_Record::PXSEQ_SEQ},
      {"hkl", "Sequential Pradex HKL files|*_pxseq.hkl|", SCROLL_PXSEQ_HKL, &File_Type_Record::PXSEQ_hkl},
      {"dis", "Sequential Pradex .dis files|*_seq.dis|", SCROLL_PXSEQ_DIST, &File_Type_Record::PXSEQ_dist},
      {"mic", "Sequential Pradex .mic files|*_seq.mic|", SCROLL_PXSEQ_MIC, &File_Type_Record::PXSEQ_mic},
  };
  const Kind* k = nullptr;
  for (const Kind& c : kinds)
    if (kind == c.name) k = &c;
  if (k == nullptr) return;
  std::string chosen = trimmed(vp.scroll_name(k->scroll));
  if (!get_open_file_name(chosen, "Select sequential " + kind + " file", vp.data_directory, k->filter)) return;
  vp.scroll_name(k->scroll) = chosen;
  vp.file_type.*(k->flag) = true;
  const auto split = [&chosen] {
    std::string name, directory;
    get_name_directory(chosen, name, directory);
    vp.fichier_reduit = name;
    vp.data_directory = directory;
  };
  split();
  if (kind == "seq") {
    vp.Num_file_format = vp.file_format.SEQ;
    lecture_seq_file();
  } else if (kind == "hkl") {
    lecture_pxseq_hkl_list("?");
  } else if (kind == "dis") {
    lecture_seq_dist("?");
  } else {
    lecture_seq_mic("?");
  }
  split();
  if (!vp.Lecture_ok) vp.file_type.*(k->flag) = false;
}

// ---------------------------------------------------------------------------
// The sequential results file.

namespace {

Seq_Results& results_record() {
  static Seq_Results r;
  return r;
}

// An integer, a name and two reals of a phase or parameter line. The engine
// writes the parameter's number in six columns with its name right after
// it; a line in free form separates them by blanks.
struct Named_Line {
  int index = 0;
  std::string name;
  float first = 0.0f, second = 0.0f;
};

bool integer_field(std::string_view text) {
  const std::string t = adjustl(text);
  if (t.empty()) return false;
  std::size_t k = t[0] == '-' || t[0] == '+' ? 1 : 0;
  if (k == t.size()) return false;
  for (; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  return true;
}

// The number and the rest of the line after it; false when none reads.
bool number_and_rest(const std::string& line, int& index, std::string& rest) {
  if (line.size() > 6 && line[6] != ' ' && line[6] != '\t' && integer_field(std::string_view(line).substr(0, 6))) {
    if (reading::list_values(std::string_view(line).substr(0, 6), index) != 0) return false;
    rest = line.substr(6);
    return true;
  }
  const std::string t = adjustl(line);
  const std::size_t end = t.find_first_of(" \t,");
  const std::string first = t.substr(0, end);
  if (!integer_field(first) || reading::list_values(first, index) != 0) return false;
  rest = end == std::string::npos ? std::string() : t.substr(end + 1);
  return true;
}

bool read_named_line(const std::string& line, Named_Line& out) {
  std::string rest;
  if (!number_and_rest(line, out.index, rest)) return false;
  const std::string t = adjustl(rest);
  const std::size_t end = t.find_first_of(" \t,");
  if (t.empty() || end == std::string::npos) return false;
  out.name = t.substr(0, std::min<std::size_t>(end, 64));
  return reading::list_values(std::string_view(t).substr(end + 1), out.first, out.second) == 0;
}

// The name of a line read as a phase or parameter line (empty when it does
// not read as one): the background count of the first block.
std::string parameter_name(const std::string& line) {
  int index = 0;
  std::string rest;
  if (number_and_rest(line, index, rest)) {
    const std::vector<std::string_view> w = reading::value_words(rest);
    return w.empty() ? std::string() : std::string(w[0]);
  }
  const std::vector<std::string_view> w = reading::value_words(line);
  return w.size() >= 2 ? std::string(w[1]) : std::string();
}

// What the main read builds before the store changes.
struct Seq_Table {
  int curves = 0;
  std::vector<std::string> titles;
  std::vector<std::vector<float>> y, s;  // [curve][point]
  std::vector<std::vector<float>> x;
  std::vector<std::string> files;
  std::vector<int> numbers;
  std::vector<float> values;
};

std::string title_of(const std::string& name, int k) {
  std::string t = adjustl(name);
  if (!t.empty() && t.back() == ':') t.pop_back();
  return t + "_" + digits(k);
}

// The reader's own messages: the Part's with their caption, the others as a
// read error of the file.
bool seq_message(const std::string& text) {
  vp.info_box = message_box(text, message_caption);
  vp.Lecture_ok = false;
  return false;
}
bool seq_error(const std::string& file, const std::string& text) {
  vp.ier = 1;
  gestion_des_erreurs(file, text);
  vp.Lecture_ok = false;
  return false;
}

std::string at_line(std::size_t i) { return " (line " + digits(static_cast<int>(i + 1)) + ")"; }

// The main read of the blocks into the table; false (with the message)
// when the file is damaged.
bool read_blocks(const std::string& file, const std::vector<std::string>& lines, int numpar, int nphase, bool skip,
                 Seq_Table& t) {
  const bool plain_titles = nphase == 1;
  t.titles.assign(static_cast<std::size_t>(t.curves), std::string());
  t.y.assign(static_cast<std::size_t>(t.curves), {});
  t.s.assign(static_cast<std::size_t>(t.curves), {});
  t.x.assign(static_cast<std::size_t>(t.curves), {});
  float x = 0.0f;
  bool complete = true;
  int block_numpar = -1, block_nphase = -1, first_numpar = -1, first_nphase = -1;
  const auto block_name = [&t] {
    return " in block " + digits(static_cast<int>(t.files.size())) + " (" + t.files.back() + ")";
  };
  // Closes the block before a new one or the end: complete, and of the
  // layout of the first block.
  const auto close_block = [&](std::size_t i) {
    if (t.files.empty()) return true;
    if (!complete) return seq_error(file, "! Refinement block cut short" + block_name() + at_line(i) + " !");
    // Only the first block's counts are read; a later block that gives
    // others is not of its layout.
    if (t.files.size() == 1) {
      first_numpar = block_numpar >= 0 ? block_numpar : numpar;
      first_nphase = block_nphase >= 0 ? block_nphase : nphase;
    } else if ((block_numpar >= 0 && block_numpar != first_numpar) ||
               (block_nphase >= 0 && block_nphase != first_nphase)) {
      return seq_error(file, "! NUMPAR or NPHASE differs from the first block's" + block_name() + " !");
    }
    return true;
  };
  const auto put = [&t](int curve, float y, float s, float xv, const std::string& title) {
    const auto c = static_cast<std::size_t>(curve - 1);
    t.y[c].push_back(y);
    t.s[c].push_back(s);
    t.x[c].push_back(xv);
    if (t.titles[c].empty()) t.titles[c] = title;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (begins(line, "NEW_REFINEMENT")) {
      if (!close_block(i)) return false;
      t.files.push_back(adjustl(line.substr(14)));
      t.numbers.push_back(0);
      t.values.push_back(x);
      complete = false;
      block_numpar = block_nphase = -1;
      continue;
    }
    if (begins(line, "NUMPAR") || begins(line, "NPHASE")) {
      int n = 0;
      if (reading::list_values(std::string_view(line).substr(6), n) != 0)
        return seq_error(file, "! Invalid " + line.substr(0, 6) + " line" + at_line(i) + " !");
      (begins(line, "NUMPAR") ? block_numpar : block_nphase) = n;
      continue;
    }
    if (begins(line, "PARVAL")) {
      int number = 0;
      float value = 0.0f;
      if (t.files.empty() || reading::list_values(std::string_view(line).substr(6), number, value) != 0)
        return seq_message("Invalid PARVAL line !");
      t.numbers.back() = number;
      t.values.back() = x = value;
      continue;
    }
    if (!begins(line, "GLOBAL_CHI_2")) continue;
    float chi2 = 0.0f;
    if (t.files.empty() || reading::list_values(std::string_view(line).substr(12), chi2) != 0)
      return seq_message("Invalid GLOBAL_CHI_2 line !");
    if (complete) return seq_error(file, "! A second GLOBAL_CHI_2 line" + block_name() + at_line(i) + " !");
    put(1, chi2, 0.0f, x, "GLOBAL_CHI_2");
    for (int k = 1; k <= nphase; ++k) {
      Named_Line l[3];
      for (Named_Line& one : l) {
        if (++i >= lines.size())
          return seq_error(file, "! The phase lines end early" + block_name() + at_line(i) + " !");
        if (!read_named_line(lines[i], one)) return seq_error(file, "! Invalid phase line" + at_line(i) + " !");
      }
      const bool plain = plain_titles || k >= 100;
      put(4 * k - 2, l[0].first, 0.0f, x, plain ? adjustl(l[0].name) : "RB_" + digits(k) + " (%)");
      put(4 * k - 1, l[0].second, 0.0f, x, plain ? std::string("RF (%):") : "RF_" + digits(k) + " (%)");
      put(4 * k, l[1].first, l[1].second, x, title_of(l[1].name, k));
      put(4 * k + 1, l[2].first, l[2].second, x, title_of(l[2].name, k));
    }
    int curve = 4 * nphase + 1;
    for (int p = 1; p <= numpar; ++p) {
      if (++i >= lines.size())
        return seq_error(file, "! The parameter lines end early" + block_name() + at_line(i) + " !");
      Named_Line l;
      if (!read_named_line(lines[i], l)) return seq_error(file, "! Invalid parameter line" + at_line(i) + " !");
      if (skip && begins(l.name, "Bck_")) continue;
      if (++curve > t.curves)
        return seq_error(file, "! More parameters than the first block's" + block_name() + at_line(i) + " !");
      put(curve, l.first, l.second, x, adjustl(l.name));
    }
    if (curve != t.curves)
      return seq_error(file, "! Fewer parameters than the first block's" + block_name() + at_line(i) + " !");
    complete = true;
  }
  if (!close_block(lines.empty() ? 0 : lines.size() - 1)) return false;
  if (t.files.empty()) return seq_error(file, "! No NEW_REFINEMENT block in the file !");
  return true;
}

// The standard-deviation arrays for every slot, keeping what they hold.
void sigma_columns_for_all() {
  if (vp.sigma_arrays && vp.sigY.columns() >= vp.MaxCourbes && vp.sigma.size() >= vp.MaxCourbes &&
      vp.raw_sigma.size() >= vp.MaxCourbes)
    return;
  Array2<double> s;
  s.allocate(std::max(vp.MaxPoints, vp.X.rows()), vp.MaxCourbes, 0.0);
  for (int c = 1; c <= std::min(vp.sigY.columns(), vp.MaxCourbes); ++c)
    for (int i = 1; i <= std::min(vp.sigY.rows(), s.rows()); ++i) s(i, c) = vp.sigY(i, c);
  vp.sigY = std::move(s);
  for (Array1<Logical>* flags : {&vp.sigma, &vp.raw_sigma}) {
    Array1<Logical> f;
    f.allocate(vp.MaxCourbes, false);
    for (int j = 1; j <= std::min(flags->size(), vp.MaxCourbes); ++j) f(j) = (*flags)(j);
    *flags = std::move(f);
  }
  vp.sigma_arrays = true;
}

// The store dimensioned anew for the sequential curves when nothing is
// loaded, keeping the names and choices the read relies on.
void fresh_store(int points) {
  const int format = vp.Num_file_format;
  const std::string file = vp.scroll_name(SCROLL_PXSEQ_SEQ);
  const std::array<std::string, 3> lists = {vp.scroll_name(SCROLL_PXSEQ_HKL), vp.scroll_name(SCROLL_PXSEQ_DIST),
                                            vp.scroll_name(SCROLL_PXSEQ_MIC)};
  const bool command_line = vp.run_Vantor_by_command_line, skip = vp.SEQ_skip_background;
  const Seq_Series_Kept series = Seq_Series_Kept::take();
  deallocate_arrays();
  vp.MaxCourbes = 1000;
  vp.MaxPoints = std::max(1000, points);
  allocate_arrays();
  init_param();
  bool report = false;
  read_vantor_set(report);
  definition_couleurs();
  vp.Num_file_format = format;
  vp.scroll_name(SCROLL_PXSEQ_SEQ) = file;
  vp.current_file_name = file;
  vp.scroll_name(SCROLL_SELECTED) = file;
  vp.scroll_name(SCROLL_PXSEQ_HKL) = lists[0];
  vp.scroll_name(SCROLL_PXSEQ_DIST) = lists[1];
  vp.scroll_name(SCROLL_PXSEQ_MIC) = lists[2];
  series.give_back();
  vp.run_Vantor_by_command_line = command_line;
  vp.SEQ_skip_background = skip;
}

}  // namespace

const Seq_Results& last_seq_results() { return results_record(); }

void lecture_seq_file() {
  const std::string file = trimmed(vp.scroll_name(SCROLL_PXSEQ_SEQ));
  vp.Lecture_ok = false;
  std::vector<std::string> lines;
  {
    std::ifstream in(file, std::ios::binary);
    if (!in || !regular_file_exists(file)) {
      vp.info_box = message_box("! ERROR OPENING THE " + file + " FILE !", message_caption);
      return;
    }
    std::string line;
    while (read_line(in, line, 256) == 0) lines.push_back(line);
    if (in.bad()) {
      seq_error(file, "! Problem reading the file !");
      return;
    }
  }
  // 2. The first block's counts, up to a line that does not hold two words.
  int numpar = 0, nphase = 0, background = 0, blocks = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string_view> w = reading::value_words(line);
    if (w.size() < 2) break;
    if (begins(w[0], "NUMPAR") && reading::list_values(std::string_view(line).substr(6), numpar) != 0) {
      seq_error(file, "! Invalid NUMPAR line !");
      return;
    }
    if (begins(w[0], "NPHASE") && reading::list_values(std::string_view(line).substr(6), nphase) != 0) {
      seq_error(file, "! Invalid NPHASE line !");
      return;
    }
    if (begins(parameter_name(line), "Bck_")) ++background;
    if (begins(w[0], "NEW_REFINEMENT") && ++blocks == 2) break;
  }
  // 3. The curve count (counts beyond any store are refused below).
  const long long total = static_cast<long long>(numpar) + 4LL * nphase + 1;
  if (total < 1 || numpar < 0) {
    seq_message("Unknown number of refined parameters !!");
    return;
  }
  if (nphase <= 0) {
    seq_message("Number of phase not defined !!");
    return;
  }
  // The slots of the store are never passed.
  const int slots = vp.Npat == 0 ? std::max(vp.MaxCourbes, 1000) : vp.MaxCourbes;
  const auto refuse_slots = [&](long long curves) {
    seq_error(file, "! The file holds " + std::to_string(curves) + " curves: Max_Patterns = " + digits(slots) +
                        " holds " + digits(std::max(slots - vp.Npat, 0)) + " more !");
  };
  if (total - std::min(background, numpar) > slots - vp.Npat) {
    refuse_slots(total - std::min(background, numpar));
    return;
  }
  int ncurves = static_cast<int>(total);
  // 4. The background parameters, kept or left out.
  if (background > 0) skip_background_box();
  // Only the NUMPAR parameter lines are read: more background lines than
  // those (a file without its NUMPAR line) leave no curve out.
  const bool skip = background > 0 && vp.SEQ_skip_background;
  if (skip) ncurves -= std::min(background, numpar);
  // 6. The whole file into a table before the store changes.
  Seq_Table t;
  t.curves = ncurves;
  if (!read_blocks(file, lines, numpar, nphase, skip, t)) return;
  const int npts = static_cast<int>(t.files.size());
  if (vp.Npat + ncurves > slots) {
    refuse_slots(ncurves);
    return;
  }
  // 5. A store of its own when nothing is loaded.
  if (vp.Npat == 0) fresh_store(npts);
  verif_allocate_xy(npts);
  if (!vp.tout_est_ok) {
    vp.Lecture_ok = false;
    return;
  }
  sigma_columns_for_all();
  vp.file_type.PXSEQ_SEQ = true;
  vp.npts = npts;
  vp.nombre_de_regions_exclues = 0;
  vp.SEQ_first_datafile = t.files.front();
  if (npts > 1) vp.SEQ_last_datafile = t.files.back();
  // 8. Against the external parameter, or the file order when it is constant.
  float low = std::numeric_limits<float>::max(), high = -std::numeric_limits<float>::max();
  for (const std::vector<float>& xs : t.x)
    for (const float v : xs) low = std::min(low, v), high = std::max(high, v);
  vp.SEQ_file_order = high - low < 1.0e-4f;
  // 7, 9. The curves into the slots after the loaded patterns.
  for (int j = 1; j <= ncurves; ++j) {
    const int slot = vp.Npat + j;
    const auto c = static_cast<std::size_t>(j - 1);
    for (int i = 1; i <= npts; ++i) {
      const auto p = static_cast<std::size_t>(i - 1);
      vp.X(i, slot) = vp.SEQ_file_order ? static_cast<float>(t.numbers[p]) : t.x[c][p];
      vp.Y(i, slot) = t.y[c][p];
      vp.sigY(i, slot) = t.s[c][p];
    }
    vp.nombre_de_points(slot) = npts;
    vp.trace_pattern(slot) = false;
    vp.pattern(slot).style = 0;
    vp.data_file(slot).name = t.titles[c];
    vp.data_file(slot).format = vp.file_format.SEQ;
    vp.sigma(slot) = j != 2 && j != 3;
  }
  vp.Lecture_ok = true;
  Seq_Results& r = results_record();
  r = Seq_Results{};
  r.file = file;
  r.first_slot = vp.Npat + 1;
  r.curves = ncurves;
  r.phases = nphase;
  r.parameters = numpar;
  r.background_parameters = background;
  r.background_skipped = skip;
  r.file_order = vp.SEQ_file_order;
  r.titles = t.titles;
  r.data_files = t.files;
  r.file_numbers = t.numbers;
  r.external_values = t.values;
  // 10. The choice of the curves.
  vp.X_space = 0;
  vp.modif_pattern_style = true;
  vp.trace_sigma = true;
  set_menu_state(213, rw::MF_CHECKED);
  vp.nb_item = ncurves + 6;
  dialog_box_select_files_seq(ncurves);
  // 11. The curves chosen join the loaded patterns.
  if (!vp.select_files) return;
  modification_menus();
  if (vp.nb_pattern_to_plot == 0) return;
  vp.legend_main.text.clear();
  const std::string x_caption = trimmed(vp.legend_X.text);
  bool standard = x_caption.empty();
  for (const std::string* c : {&vp.legend_2theta, &vp.legend_tof, &vp.legend_energy, &vp.legend_stl,
                               &vp.legend_F2obs, &vp.legend_ref_numor})
    standard = standard || c->compare(0, x_caption.size(), x_caption) == 0;
  if (standard) vp.legend_X.text = "PARVAL";
  int chosen = 0, last = 0;
  for (int j = 1; j <= ncurves; ++j)
    if (vp.trace_pattern(vp.Npat + j)) ++chosen, last = vp.Npat + j;
  vp.legend_Y.text = chosen == 1 ? vp.data_file(last).name : std::string();
  vp.change_legende = true;
  vp.Npat += ncurves;
  dessin();
  modification_menus();
}

}  // namespace vantor
