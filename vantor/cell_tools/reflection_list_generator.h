// The reflection-list generator of the tools menu: a cell, a wavelength, a
// 2theta range and one of the 230 space groups asked in one dialog; the
// unique reflections the group allows, with their multiplicities, written
// in order of increasing sin(theta)/lambda to "gen_hkl.out" and
// "gen_hkl_out.txt" in the working directory and shown in a window.
//
// The parameters live for the whole run: the dialog opens with the values
// of the last use, of the last control file opened for editing or of the
// cell-volume dialog, and the space-group reports use the group built here.
#pragma once

#include <array>
#include <string>

#include "tlvr_crystallographic_symmetry.h"

namespace vantor {

inline constexpr int space_group_count = 230;

struct Hkl_Gen_Parameters {
  std::array<float, 6> hkl_cell{};  // a, b, c (A), alpha, beta, gamma (deg)
  float hkl_wavelength = 0.0f;      // A
  float hkl_two_theta_min = 0.0f, hkl_two_theta_max = 0.0f;  // deg
  float hkl_stl_min = 0.0f, hkl_stl_max = 0.0f;  // the same range as sin(theta)/lambda, 1/A
  std::string hkl_spg_symbol;  // the text handed to the library, at most 20 characters
  int hkl_spg_number = 0;      // 1 to 230, the entry of the symbol table; 0 none chosen yet
  int hkl_nb_reflexions = 0;   // reflections of the last run
  int hkl_window = 0;          // the window of the last run
  int hkl_init_done = 0;       // 1 once the first use has set the defaults
  std::string hkl_out_file, hkl_txt_file;  // full names of the last run's files
  std::string hkl_title;                   // 32 characters, blank-padded
  tlvr::crystallographic_symmetry::Group_Symmetry_Type hkl_spg;  // number 0: none built
};
Hkl_Gen_Parameters& hkl_gen_module();

// The 230 texts of the dialog's list of groups, entry n the short
// Hermann-Mauguin symbol of group n in its standard setting ("P 21/C",
// "F D 3 M"), from the library's space-group tables.
const std::array<std::string, space_group_count>& space_group_symbols();
// Entry n of the dialog's list: n in three columns, ". ", the symbol.
std::string space_group_entry(int n);

// The first-use defaults: the program's cell, the copper Kalpha1 wavelength
// unless one of 0.1 A or more is held, 2theta 0 to 180, a blank title.
void init_hkl_generation_parameters();
// "Enter HKL generation parameters:". True when the values were accepted;
// a cancel, a blank cell field or a value that does not read (or a length,
// angle or wavelength below 1.0E-6) gives false, the values read before it
// staying. Accepted values are copied to the program's cell as typed.
bool get_hkl_generation_parameters();
// The cell made to obey the metric of the crystal system of the group.
void verif_cell_parameters();
// 2theta (deg) of a reflection of sin(theta)/lambda `stl`; 180 when
// lambda * stl reaches 1.
float calcul_2theta(float stl, float wavelength);
// The command (1006): the dialog, the generation and both files, the window
// and the closing box. A cell, group or list the library refuses shows the
// library's message in a "Vantor message:" box and writes no file.
void hkl_generation();

}  // namespace vantor
