// sorvan: the space-group settings compatible with a list of observed
// reflections. The control file, the reflection files of the four kinds, the
// selection of the settings of one crystal system by their systematic
// absences, their ranking and the ".spg" listing. Nothing here opens a
// window: messages for boxes are handed back to the caller, which shows them.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "tlvr_math_3d.h"

namespace tlvr::sorvan {

using math_3d::Vec3;

// The conditions of a run (control file and dialog set them, the run reads
// them). Defaults are those of the program at its start.
struct Selection_Conditions {
  std::string code;              // the listing is code + ".spg"
  std::string title;             // at most 80 characters
  std::string hkl_file;          // reflection file name
  char crystal_system = 'M';     // M, O, T, R, H, C; ' ' when none is chosen
  char centring = 'Y';           // Y or N
  bool check_centred = true;     // false: only settings whose symbol begins with P
  float threshold = 3.0f;        // percent of the largest intensity
  float n_sigma = 3.0f;          // single crystal: good when I > n_sigma sigma
  int hkl_format = 0;            // 0 SHELX, 1 free format, 2 CIF
  bool powder = false;           // integrated intensities of a powder pattern
  bool cif_file = false;         // the chosen reflection file is a CIF
  float wavelength = 0.0f;       // angstrom
  Vec3<float> cell_lengths{};    // angstrom
  Vec3<float> cell_angles{};     // degrees
  float max_angle = 40.0f;       // powder: largest 2theta used
  float fwhm_factor = 1.5f;      // powder: minimum separation in FWHMs
};

// The reflections of one file, in file order (index 0 is the first).
struct Observed_Reflection {
  int h = 0, k = 0, l = 0;
  float intensity = 0.0f;
  float sigma = 0.0f;
  float two_theta = 0.0f;  // powder only
  float fwhm = 0.0f;       // powder only
  short good = 0;
};

struct Observed_Reflections {
  std::vector<Observed_Reflection> refl;  // n_refl = refl.size()
  float max_intensity = 0.0f;
  // Where a line that does not read ended the reflections before the file's
  // end, for the screen; empty when the file was read to its end.
  std::string end_note;
};

// What a step asks the program to show. none: carry on; error: an error
// box, the run ends and the dialog stays; stop: a stop box, the program ends.
struct Box_Message {
  enum class Kind { none, error, stop };
  Kind kind = Kind::none;
  std::string text;
  explicit operator bool() const { return kind != Kind::none; }
};

// ---- Control file ---------------------------------------------------------------

// Reads the keyword control file into the conditions (a blank name reads
// nothing). Failures (file missing, a value that is not the number its
// keyword takes, undefined or illegal crystal system) come back as a stop
// message: the program ends before its dialog.
Box_Message read_sorvan_qzf(const std::string& filename, Selection_Conditions& cond);

// ---- Reflection files -----------------------------------------------------------

// Reads the reflection file of the conditions (".hkl" appended to a name
// without "." unless it is a CIF) and creates the listing `listing` (replacing
// an older one) once every reflection is read: a file that is missing or
// refused leaves an earlier listing as it was. For powder data the title
// becomes the file's first line.
Box_Message read_observed_reflections(Selection_Conditions& cond, Observed_Reflections& obs,
                                      std::ofstream& listing);

// "wave" or "symmetry" (any case): the wavelength or the cell setting of a
// CIF, blank when missing or "?"; any other key leaves value unchanged.
void read_cif_diffraction_header(const std::vector<std::string>& lines, const std::string& key,
                                 std::string& value);

// Every line of a text file (no line ends); false when it cannot be read.
bool read_text_lines(const std::string& filename, std::vector<std::string>& lines);

// ---- Selection -----------------------------------------------------------------

struct Accepted_Setting {
  int row = 0;       // row of spgr_info, numbered from 1
  int absences = 0;  // reflections the setting forbids that confirm it
  int n_peaks = 0;   // powder: distinct peak positions up to the maximum angle
  float merit = 0.0f;
};

struct Selection_Report {
  std::vector<std::string> info_lines;      // lines for the information window
  std::vector<Accepted_Setting> ranked;     // in listing order
  std::vector<int> tested_rows;             // rows built and tested, in order
  int n_good = 0;
  float min_intensity = 0.0f;               // the threshold t
  int rows_in_range = 0;
  Box_Message box;                          // the message that ended the run, if any
};

// The whole run: reading, good reflections, selection, ranking, listing.
Selection_Report check_space_groups(Selection_Conditions& cond);

// The 12-character name of a crystal system letter and its rows of
// spgr_info; false for a letter that names no system.
bool crystal_system_rows(char letter, std::string& name, int& first, int& last);

}  // namespace tlvr::sorvan
