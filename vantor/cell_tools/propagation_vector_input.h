// The input of the propagation-vector search program dravik: a dialog of
// search parameters, then the .sat keyword file written from the peak list
// (position, intensity and background of each peak), announced, and offered
// to the editor and to the program.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace vantor {

// The search parameters kept while the program runs, as typed (nothing is
// converted): each confirmed dialog replaces them; the dialog opens with
// them, the wavelength taken anew from the patterns.
struct Dravik_Parameters {
  std::string title;                                      // 128 characters
  std::string tolerance = "0.3";                          // 64 characters each
  std::string k_range = "0.0  0.5   0.0  0.5   0.0  0.5";
  std::string grid = "100  100  100";
  std::string wavelength_text;
  float wavelength = 0.0f;
  bool short_output = true, long_output = false, no_output = false;
  bool special_k = true;
  std::string last_file;  // the path chosen last in the file chooser
};
Dravik_Parameters& dravik_parameters();

// Command 416: the dialog and, when confirmed, the file; the point
// selection starts anew afterwards.
void save_as_dravik_file();
// "Input parameters for Dravik": click_on_ok.
void dialog_box_dravik();
// The file chosen, written, announced and offered to the editor and to the
// program.
void create_dravik_file();

// The two .sat inputs (this keyword file and the supercell program's
// positional one) share their chooser and the wavelength they offer.
// The save-file chooser titled and filtered by `kind` ("Save as ... input
// file" on "*.sat"), opened in the working directory with `last` in its name
// field. On a choice the working directory becomes the file's directory and
// the current file name its name, a name typed without an extension getting
// ".sat", and the full path comes back; nothing on Cancel.
std::optional<std::string> choose_sat_file(const std::string& kind, const std::string& last);
// The wavelength of the patterns shown: the current pattern's when one is
// shown, else that of the first drawn pattern of the display range, else
// `previous`; below 0.001 (none known) it is 1.
float shown_wavelength(float previous);

// The time stamped into the input files of the outside programs: the
// system's local time, unless a test gave a clock (an empty function gives
// the system's back).
std::tm input_file_time();
void set_input_file_clock(std::function<std::tm()> clock);

}  // namespace vantor
