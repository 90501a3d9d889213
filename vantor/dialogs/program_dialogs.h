// The plotting program's own dialogs over the kit's item-built dialogs: the
// x-space, wavelength, coefficient and same-for-all questions, the
// data-format lists and the readers' questions, and the choice of the
// patterns, sections and detectors drawn. Dialogs take their values over
// only on OK; a number typed into a field is read in free form, and a text
// that does not read ends the dialog as a Cancel would, without a message.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tlvr_realwin.h"

namespace vantor {

// ---- conventions shared by the dialogs
// Shows the items (texts of the program, Latin-1) as a modal dialog and
// returns the code of the closing button (1 OK, 2 Cancel, 6 YES, 7 NO). In
// an unattended command-file run its title goes to the standard error
// stream and, with nobody to answer, it is cancelled at once.
int show_dialog(std::span<tlvr::realwin::Dialog_t> items, const std::string& title, int parent, float x, float y,
                int width, int height = 0);
// The items of a dialog kept between showings, so that a field shows on a
// later showing what the user left in it. `Key` holds every value of the job
// the items are made from (counts, limits, flags), compared by value: the
// items are made again when those values are no longer what the dialog last
// showed or took over, so that a value set since by a file loaded or by
// another command shows as it is now, as in a dialog shown the first time.
template <class Key>
struct Kept_Items {
  std::vector<tlvr::realwin::Dialog_t> items;
  std::optional<Key> left;  // the values as the dialog last left them
  bool stale(const Key& now) const { return !left || !(*left == now); }
};
// A pattern's title in a dialog: its number in three columns, "- " and its
// file name.
std::string pattern_label(int pattern);
// A free-format real of a field's text; false when it does not read.
bool read_real(const std::string& text, float& value);
bool read_real(const std::string& text, double& value);
// A free-format integer of a field's text; false when it does not read.
bool read_integer(const std::string& text, int& value);
// The text a field of `length` characters shows for a real.
std::string field_value(float value, std::size_t length = 16);

// ---- x space
// "X space transformation": converts the plotted patterns from any space to
// any other, leaving X_space as it is (command 507).
void change_x_space_from_x1_to_x2();
// "Select the X data space:": the kind of the loaded data (command 502).
void dialog_box_x_space();
// The wavelength of pattern j: sets wl and click_on_ok, and the wavelength
// on OK with a positive value.
void select_longueurdonde(int j);
// The p1 coefficient of pattern j (time of flight or energy data): sets
// coef_p1 when it is above eps.
void coefficient_passage(int j);
// "Type of GSAS data": constant wavelength or time of flight, refused (with
// its message and Lecture_ok false) when it mixes with the patterns loaded;
// Cancel abandons the file (Lecture_ok false), except in a command-file run
// nobody attends, which keeps the kind as it stands.
void dialog_box_2theta_tof();
// The kind of GSAS data that a file shows or the question answered: sets
// data_tof, or refuses the kind as the question does when it mixes with the
// patterns loaded.
void gsas_data_kind(bool time_of_flight);
// Whether one value serves all the plotted patterns ("wavelength",
// "offset value", "color", ...): sets click_on_ok and same_for_all.
void dialog_box_same_for_all(const std::string& word);

// ---- data formats (the lists keep their items for the whole run, so that
// each shows the last choice)
// The three format lists: on OK `filter` is the chosen entry's chooser
// filter ("label|patterns|") and Num_file_format its format, else
// Num_file_format is 0; the profile list also sets the chosen format's
// prof_fit_type flag and click_on_ok.
void dialog_box_format(std::string& filter);
void dialog_box_format_raw_data(std::string& filter);
void select_rietveld_format(std::string& filter);
// INSTRM = 11 data: normalised (true) or raw counts; on OK only, with
// click_on_ok.
void instrm11_data_type(bool& normalised);
// .UXD data: counts per second (true) or countings; on OK only, with
// click_on_ok.
void dialog_box_cps(bool& cps);
// The microstructure plot: a Williamson-Hall or an average size-strain plot
// (refused, with its message, while the other kind is shown).
void pxmic_dialog_box();
// The extension of the files of a buffer list, made a pattern ("*.dat");
// Lecture_ok on OK with a text.
void get_extension_box(std::string& extension);

// ---- patterns, sections and detectors drawn
// One box a pattern (a box and its label, or a labelled box), twenty a
// column: trace_pattern, nb_pattern_to_plot, num_file_on_screen and
// select_files on OK; Cancel counts all the loaded patterns as drawn.
void dialog_box_select_files();
void new_dialog_box_select_files();
// The seven sections of ten detectors, and the ten detectors of the current
// section (num_section_to_plot).
void dialog_box_select_sections();
void dialog_box_select_detecteurs();

}  // namespace vantor
