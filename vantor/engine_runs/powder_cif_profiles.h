// The powder CIF profile (format 105): the observed and calculated profile
// of a data block and the Bragg reflections after it as slots 1 to 4, the
// patterns of a file of several diffractograms one after the other, and the
// switch of a time-of-flight profile between its times of flight and the
// d-spacings the file gives for each point.
#pragma once

namespace vantor {

// Reads vp.current_file_name whole and counts the diffractograms named at its
// head (the lines after "_pd_block_diffractogram_id " up to a blank line):
// with two or more multi_pattern is set, index_prf is 1 and the reading goes
// on behind the list; otherwise it starts again from line 1.
void lecture_fichier_cif_profile_nb_pattern();

// The next pattern of the file read by the count: its profile and the first
// reflection list after it. Slots 1 to 4 (and the reflection list, the
// wavelength, the axis and the main legend) change only when the pattern
// has read; a damaged pattern is reported with its line and changes nothing,
// the place in the file included. Lecture_ok tells the outcome.
void lecture_fichier_cif_profile();

// The count, then the first pattern; when either fails the pattern count,
// the browsing index and the file held before come back.
void lecture_fichier_cif();

// The pattern after (step +1) or before (step -1) the one shown of a file of
// several diffractograms: the next is read on from where the last stopped,
// the previous from the start of the file up to it. index_prf moves only
// when the pattern has read; a failure changes nothing.
void browse_cif_profile(int step);

// A time-of-flight profile whose points have d-spacings: slots 1 to 3 on the
// d-spacings (the times of flight kept), the reflection marks shown, Npat 4.
void passage_tof_d_cif();
// Back to the times of flight kept, exactly; the marks hidden, Npat 3.
void passage_d_tof_cif();
// Whether the profile shown can take the switch to d (to_d) or back: a CIF
// time-of-flight profile holding the other axis for every point shown, on
// the side the switch leaves.
bool cif_axis_switch_ready(bool to_d);

}  // namespace vantor
