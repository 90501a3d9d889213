// The input files of the four indexing programs, written from the peaks found
// or picked on the plot: a dialog of the program's parameters, then the file
// named after the current data file (its bare name up to the first ".", plus
// ".dic", ".inp", ".ito" or "_mcmy.dat") in the current directory, announced
// in a box. After the first two the user is asked whether to edit the file
// and whether to run the program.
//
// The peak lines come from the automatic peak search (peak_search and
// auto_peak_search set: position, intensity and background), from the point
// selection (peak_search alone: position and intensity) or from the marked
// points of the pattern after the last one held (neither: position only).
// Positions are written in the x space they are held in.
#pragma once

#include <ctime>
#include <functional>

namespace vantor {

// The values of the first program's dialog, kept while the program runs.
struct Dicvol_Input_Parameters {
  int N = 0, ITYPE = 0;
  int JC = 0, JT = 0, JH = 0, JO = 0, JM = 0, JTR = 0;
  float AMAX = 25.0f, BMAX = 25.0f, CMAX = 25.0f;
  float VOLMIN = 0.0f, VOLMAX = 2500.0f;
  float BEMIN = 90.0f, BEMAX = 125.0f;
  float WAVE = 1.540598f, POIMOL = 0.0f, DENS = 0.0f, DELDEN = 0.0f;
  float EPS = 0.0f, FOM = 10.0f;
  int N_IMP = 0;
  int ZERO_search = 0, ZERO_refinement = 0, DV06_option = 0;
};

// What the four commands keep from one use to the next in a run.
struct Indexing_Inputs {
  bool dicvol_used = false;  // the first-use values are set at the first opening
  Dicvol_Input_Parameters dicvol;
  int treor_choice = 0;  // the spacing type of the last confirmed dialog
  float ito_zero_shift = 0.0f;
  float mcmaille_zero_shift = 0.0f;
  // The clock of the date line (the system's local time when empty).
  std::function<std::tm()> clock;
};
Indexing_Inputs& indexing_inputs();

// Commands 411 to 414.
void dialog_box_dicvol06();
void dialog_box_treor();
void dialog_box_ito();
void dialog_box_mcmaille();

}  // namespace vantor
