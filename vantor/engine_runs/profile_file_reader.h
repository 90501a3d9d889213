// The results of refinements as curves: the one entry that loads a profile
// file by its format number and books the slots it fills, the engine's
// profile file in its five layouts (the block layout, the column layout with
// separate or combined point and reflection lines, single-crystal results,
// G(r) with its list of pairs, and the IGOR text form), the growth of the
// curve store and of the reflection list, the plot-type choice and the sort
// of single-crystal results, and the list of the profile files of a folder.
#pragma once

#include <functional>
#include <string>

namespace vantor {

// Loads vp.current_file_name as the profile file of format vp.Num_file_format
// (100 the fitting procedure's, 101 the engine's, 102 to 104 and 106 the other
// programs', 105 a powder CIF): books its slots after the loaded patterns,
// names them and sets the legends. A failed load gives back exactly the slots
// it booked and leaves the store as it was; Lecture_ok tells the outcome.
void lecture_rietveld_file();
// A reader a test puts in place of the profile readers (none: the files are
// read).
std::function<void()>& rietveld_reader_double();

// The engine's profile file on the open data channel (line 1 next): tells
// its layout apart and reads it whole before the store changes; slots 1 to
// 4, the reflection list, the excluded regions and the header values are set
// only when the whole file has read.
void lecture_fichier_prf();

// The profile files of the other refinement programs on the open data
// channel, by format number: 102 (two layouts), 103 (IGOR waves), 104 (four
// columns), 106 (its reflection file beside it when there is one); read whole
// before the store changes like the engine's.
void lecture_fichier_autre(int format);

// Grows the curve store to n points a pattern, keeping every curve loaded;
// tout_est_ok false (with its box) when it cannot.
void verif_allocate_xy(int n);
// Grows the reflection list to n records, keeping those held.
void verif_allocate_reflexions(int n);
// "! Erroneous format!" with the caption of the file; Lecture_ok false.
void info_erroneous_format();
// The profile files (*.prf) of the current file's folder for the previous
// and next buttons: with two or more, browsing is on and index_prf the
// current file's place (0 when it is not among them).
void dir_prf_files();

// "Select your plot type:": how a single-crystal result file is shown and
// whether its points are sorted; click_on_ok on OK.
void select_plot_type();
// Orders the points of slot 1 by increasing X (an exchange sort), carrying
// both Y values, the labels and the phases; X of slots 2 and 3 follow, slot 4
// keeps its order.
void sort_single_crystal_data();

}  // namespace vantor
