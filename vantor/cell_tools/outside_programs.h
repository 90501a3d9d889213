// Outside programs started from the menus: the indexing and supercell
// programs of the settings on a chosen input file, the user programs of the
// settings (console ones given their file arguments through choosers, the
// results of the known ones loaded and drawn when they end), and an
// executable, a script or a command file the user picks. Every start is an
// argument vector in a named directory: no command interpreter sees a name.
#pragma once

#include <string>
#include <vector>

namespace vantor {

// A start ready to be made: the program and its arguments, and the
// directory it runs in (blank: the current one).
struct Prepared_Start {
  std::vector<std::string> argv;
  std::string directory;
};

// The current directory for the length of one start (a blank or missing
// directory leaves it as it is).
class In_Directory {
 public:
  explicit In_Directory(const std::string& directory);
  ~In_Directory();
  In_Directory(const In_Directory&) = delete;
  In_Directory& operator=(const In_Directory&) = delete;

 private:
  std::string previous_;
  bool changed_ = false;
};

// The file arguments of run-table entry `entry`: one open chooser an
// argument ("Select argument i for <command>: "), starting in the data
// directory, whose folder becomes the data directory. `arguments` receives
// the bare names (cut before their extension for the programs whose label
// begins with "INEL" or "MCMAILLE"), `command` the log's text: the command,
// one blank, then one blank and each argument. click_on_ok: set when all
// were chosen (or none is asked), cleared at the first cancel (the command
// then unchanged).
void get_dos_arguments(int entry, std::string& command, std::vector<std::string>& arguments);
// The start of a console program: the program vector followed by the file
// arguments that are not blank, in the data directory when VANTOR is
// defined, else in the current one. The command text goes to the log.
Prepared_Start execute_dos_progr(const std::string& command, const std::vector<std::string>& program,
                                 const std::vector<std::string>& arguments);
// Makes the start (waiting for its end when asked); true when it started.
// With `status` the program's exit status (or -1) comes back there and the
// kit shows nothing.
bool start_prepared(const Prepared_Start& start, bool wait, int* status = nullptr);

// User program n (1 to 12) of the settings, and what follows its end.
void run_progr(int n);
// The indexing programs on a chosen input file, the supercell program.
void calcul_dicvol();
void calcul_treor();
void calcul_ito();
void calcul_supercell();
// An executable ("exe"), a script ("bat") or a command file of the plot
// ("cmd") chosen and started.
void select_exe_file_to_run(const std::string& kind);
// The seven lattice files the fourth indexing program reads, in the data
// directory: Lecture_ok, false with its box at the first one missing.
void test_mcmaille_files();
void mcmaille_hkl_exist(const std::string& path, bool& exists);

}  // namespace vantor
