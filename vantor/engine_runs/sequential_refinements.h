// Sequential refinements: the set-up dialog of a series, the run of one
// engine process over a numbered series of data files with the list files
// gathered from its per-file outputs afterwards, the display entry of
// results already on disk, and the reader of the sequential results file
// (one curve per refined quantity, one point per data file).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tlvr_realwin.h"

namespace vantor {

// ---- set-up dialog

// What "Sequential mode of Pradex:" gives besides the module variables: the
// five switches of the engine ('y' or 'n': keep .PRF, .HKL, .MIC/SIZ/STR and
// .DIS files, write .CALC files) and the four plot requests (1 or 0, at most
// one set).
struct Seq_Arguments {
  char save_prf = 'n', save_hkl = 'n', save_mic = 'n', save_dis = 'n', calc = 'n';
  int plot_seq = 0, plot_hkl = 0, plot_dist = 0, plot_mic = 0;
};

// The dialog: sets file_name(PCR), SEQ_dat_code, SEQ_dat_extension, the two
// numbers, SEQ_run_PX, SEQ_create_script, legend_X, SEQ_temp_file and
// click_on_ok (true only when confirmed and complete).
void get_pxseq_arguments(Seq_Arguments& arguments);
// "Browse" of the dialog: the temperatures file chosen goes, without its
// folder, into the item just before the pressed button. 1 after a choice,
// 0 when cancelled (the field unchanged).
int select_file(std::span<tlvr::realwin::Dialog_t> items, int item);

// ---- run driver

// The format that writes a text, n in exactly its digit count and a text,
// with that count: "(a,i1,a)" and 1 for 1..9 up to "(a,i8,a)" and 8 for
// 10000000..99999999; "(a,i9,a)" and 9 for any other n.
void forma(int n, std::string& fmt, int& ndigits);

// How the data files of a series are named: the number plain, or
// zero-padded to `width` digits.
struct Seq_Naming {
  bool found = false;
  bool padded = false;
  int width = 0;
  std::string first_file;             // the first data file (plain name when none was found)
  std::string remaining_stem;         // the padded search's stem after its last try
  std::vector<int> widths_tried;      // the padded widths looked for, in order
};
// Finds the naming from the smaller number v of the series, looking in the
// directory (blank: the current one): the plain name datacode + v +
// extension, else zero-padded names of widths 8 down to the digits of v + 1.
Seq_Naming seq_data_naming(const std::string& directory, const std::string& datacode, const std::string& extension,
                           int v);
// The name of data file num under a naming (without the extension).
std::string seq_file_code(const std::string& datacode, const Seq_Naming& naming, int num);

// The engine's sequential command for the current series: the argument
// vector it is started with, and the text of up to 512 characters the log
// and the script show (numbers in eight columns). `keyword` is "cyc" for the
// start, "seq" for a script without temperatures file.
std::vector<std::string> seq_command_arguments(const std::string& code, const Seq_Arguments& a);
std::string seq_command_text(const std::string& code, const Seq_Arguments& a, const std::string& keyword);

// The values of a series that a reset of the program keeps, so that the
// set-up dialog shows them again: the control file and its folder, the
// numbers, the data code and extension, the temperatures file and the name
// of the external parameter.
struct Seq_Series_Kept {
  std::string control, directory, code, extension, temperatures, parameter;
  int first = -1, last = -1;
  static Seq_Series_Kept take();
  void give_back() const;
};

// "> Run Pradex (console version) in sequential mode" (command 918).
void run_px_seq();
// Commands 919 to 922: "seq", "hkl", "dis" or "mic" results chosen on disk
// and read.
void select_pxseq_file(const std::string& kind);

// ---- sequential results file

// What the last read of a sequential results file found, for the choice of
// its curves and their series: the curves occupy the slots first_slot ..
// first_slot + curves - 1 (loaded only when the choice was confirmed).
struct Seq_Results {
  std::string file;
  int first_slot = 0;
  int curves = 0;
  int phases = 0;
  int parameters = 0;                    // NUMPAR
  int background_parameters = 0;         // "Bck_" parameters of the first block
  bool background_skipped = false;
  bool file_order = false;               // x is the file number
  std::vector<std::string> titles;       // per curve
  std::vector<std::string> data_files;   // per block (point)
  std::vector<int> file_numbers;         // PARVAL integer per block
  std::vector<float> external_values;    // PARVAL real per block
};
const Seq_Results& last_seq_results();

// Reads scroll_name(SCROLL_PXSEQ_SEQ): Lecture_ok true when the file read to
// its end; on any failure a message, Lecture_ok false and the store as it
// was. The curves join the loaded patterns when their choice is confirmed.
void lecture_seq_file();

}  // namespace vantor
