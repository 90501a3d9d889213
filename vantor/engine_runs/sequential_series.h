// The series of a sequential refinement read from its list files: one
// reflection's intensity, position or width, or its apparent size or
// strain, along the data files of the series, with the toolbar stepping to
// the previous or next reflection.
#pragma once

#include <string>

namespace vantor {

// The reflection list (scroll_name(SCROLL_PXSEQ_HKL)): the reflections of
// its first data file offered in a choice, the chosen one plotted. `suffix`
// is "?" for a list chosen by hand, else "_" + phase + extension.
void lecture_pxseq_hkl_list(const std::string& suffix);
void hkl_list_dialog_box(const std::string& suffix);
// The selected reflection (PXSEQ.second) of every data file into slot Npat.
void read_pxseq_hkl_file();

// The microstructure list (scroll_name(SCROLL_PXSEQ_MIC)), as above with the
// apparent size or the maximum strain.
void lecture_seq_mic(const std::string& suffix);
void mic_hkl_list_dialog_box(const std::string& suffix);
void read_pxseq_mic_file();

// The distance list (scroll_name(SCROLL_PXSEQ_DIST)): the distances of its
// first data file offered in a choice, the chosen one (SEQ_dis.second)
// plotted with its standard deviations.
void lecture_seq_dist(const std::string& suffix);
void seq_dist_list_dialog_box(const std::string& suffix);
void read_seq_dis_file();
// Toolbar 2018 / 2019: the previous (-1) or next (+1) distance, kept at the
// ends as the reflections are.
void plot_next_dist(int step);

// The choice of the n curves of a sequential results file (slots Npat + 1
// .. Npat + n), their X axis and its caption: select_files, trace_pattern,
// nb_pattern_to_plot, num_file_on_screen, SEQ_file_order, legend_X and
// legend_Y set; Cancel drops the loaded patterns (Npat 0).
void dialog_box_select_files_seq(int n);
// Its layout: the check boxes stand twenty a column.
struct Seq_Choice_Layout {
  int columns = 1;
  int width = 150;
};
Seq_Choice_Layout seq_choice_layout(int n);
// "Do you want to skip refined background parameters ?": sets
// SEQ_skip_background (closed without an answer: skipped).
void skip_background_box();

// Toolbar 2013 / 2014: the previous (-1) or next (+1) reflection; past
// either end the end reflection stays and nothing is replotted.
void plot_following_hkl(int step);

}  // namespace vantor
