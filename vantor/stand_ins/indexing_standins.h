// Stand-ins of the indexing inputs, cell tools and outside programs not
// built yet: the input files of the indexing, supercell and propagation-
// vector programs and their runs, the editing and viewing of files, the user
// programs, the browser and PDF reader, the space-group and cell tools, and
// the console-argument and batch-file routines of the console programs.
// Each records its call; the console-argument choice answers as a test
// scripted it (a cancel by default) when the program takes arguments.
#pragma once

#include <string>
#include <vector>

#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

inline void dialog_box_dicvol06() { stand_in::record("dialog_box_dicvol06"); }
inline void dialog_box_treor() { stand_in::record("dialog_box_treor"); }
inline void dialog_box_ito() { stand_in::record("dialog_box_ito"); }
inline void dialog_box_mcmaille() { stand_in::record("dialog_box_mcmaille"); }
inline void save_as_supercell_file() { stand_in::record("save_as_supercell_file"); }
inline void save_as_dravik_file() { stand_in::record("save_as_dravik_file"); }
inline void calcul_dicvol() { stand_in::record("calcul_dicvol"); }
inline void calcul_treor() { stand_in::record("calcul_treor"); }
inline void calcul_ito() { stand_in::record("calcul_ito"); }
inline void calcul_supercell() { stand_in::record("calcul_supercell"); }
inline void edit_file(const std::string& pattern) { stand_in::record("edit_file", pattern); }
inline void edit_user_file(int n) { stand_in::record("edit_user_file", std::to_string(n)); }
inline void edit_vantor_set() { stand_in::record("edit_vantor_set"); }
inline void run_progr(int n) { stand_in::record("run_progr", std::to_string(n)); }
inline void select_exe_file_to_run(const std::string& kind) { stand_in::record("select_exe_file_to_run", kind); }
inline void define_system_applications() {
  stand_in::record("define_system_applications");
  vp.click_on_ok = stand_in::next_answer("define_system_applications").value_or(0) != 0;
}
inline void run_viewer(const std::string& kind) { stand_in::record("run_viewer", kind); }
inline void run_pdf_reader(const std::string& file) { stand_in::record("run_pdf_reader", file); }
inline void launch_browser(const std::string& key) { stand_in::record("launch_browser", key); }
inline void vantor_hlp() { stand_in::record("vantor_hlp"); }
inline void get_spg_info(const std::string& source) { stand_in::record("get_spg_info", source); }
inline void hkl_generation() { stand_in::record("hkl_generation"); }
inline void uc_volume() { stand_in::record("uc_volume"); }
inline void molecular_weight() { stand_in::record("molecular_weight"); }
// The file arguments of console entry num: none asked when the entry takes
// none (click_on_ok set); otherwise the scripted count of arguments "arg1",
// "arg2", ... is chosen, a cancel (the default) leaving click_on_ok false.
inline void get_dos_arguments(int num, std::string& command_line, std::vector<std::string>& arguments) {
  stand_in::record("get_dos_arguments", std::to_string(num));
  arguments.clear();
  const int wanted = num >= 1 && num <= vp.nb_dos_arg.size() ? vp.nb_dos_arg(num) : 0;
  if (wanted == 0) {
    vp.click_on_ok = true;
    return;
  }
  const auto answer = stand_in::next_answer("get_dos_arguments");
  vp.click_on_ok = answer.has_value() && *answer > 0;
  if (!vp.click_on_ok) return;
  for (int k = 1; k <= *answer; ++k) {
    arguments.push_back("arg" + std::to_string(k));
    command_line += " " + arguments.back();
  }
}
// Records the start of a console program (the batch file it is given).
inline void execute_dos_progr(const std::string& command_line, const std::string& batch_name) {
  stand_in::record("execute_dos_progr", command_line + " | " + batch_name);
}

// Offers to open a written file in the viewer configured for its kind
// ("BMP", "PS", ...).
inline void launch_appli(const std::string& kind, const std::string& file) {
  stand_in::record("launch_appli", kind + " " + file);
}

}  // namespace vantor
