// The input of the supercell search program: a dialog of the general
// parameters and the parent cell, then one of a commensurate or of an
// incommensurate search, and the positional .sat file written from the x
// values of the last pattern held (the points selected or the peaks found),
// each numbered data line announced by a comment line naming its fields.
// The command neither edits nor runs the file.
#pragma once

#include <array>
#include <string>

namespace vantor {

// The values kept while the program runs, named as the file's comment lines
// name them; each confirmed dialog replaces those it shows.
struct Supercell_Parameters {
  // The general part.
  std::string title;  // at most 80 characters
  int Nobser = 0;
  float TOL = 0.3f;
  int Nsol = 0;
  int Idat = 0;  // 1 2theta in degrees, 2 1/d in reciprocal angstrom
  int Ind = 0;   // 1 triclinic, 2 monoclinic, 3 orthorhombic
  int K_VT = 0;  // 0 commensurate, 1 incommensurate search
  std::array<float, 6> cell{};  // a, b, c, alpha, beta, gamma
  float wavelength = 0.0f;
  // The commensurate part.
  int IAmax = 0, IBmax = 0, ICmax = 0, NTRIALS = 0, CSYSTEM = 0;
  std::array<float, 6> delta{};  // A, B, C, ALFA, BETA, GAMMA
  // The incommensurate part.
  int Lattice_Type = 0, Harmonics = 0, axe = 0;
  std::array<int, 6> conditions{};  // x=y, z=0, y=z, x=0, x=z, y=0
  int Conditions = 0;               // 1: the k limits and divisions are given
  std::array<float, 6> k_limits{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};  // Kx_min, Kx_max, Ky_min, ...
  std::array<int, 3> ndiv{};
  float R_admis = 0.0f;
  std::string last_file;  // the path written last, offered by the chooser
};
Supercell_Parameters& supercell_parameters();

// Command 415: the first dialog, the dialog of the search it chose and, when
// both are confirmed, the file.
void save_as_supercell_file();
// "Input parameters for SuperCell", the general part: click_on_ok.
void dialog_box_supercell();
// The check of a cell or wavelength field: 1 when its text is blank, does not
// read as a real or is below 0.0001; 0 otherwise.
int verif_edit_box(const std::string& text);
// The commensurate and the incommensurate parts: click_on_ok.
void dialog_box_kvt_0();
void dialog_box_kvt_1();
// The file chosen, written and announced.
void create_sat_file();

}  // namespace vantor
