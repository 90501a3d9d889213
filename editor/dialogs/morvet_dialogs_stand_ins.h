// Stand-ins of the editor's parameter dialogs that later work brings: the
// dialogs the pages of the Refinement dialog open besides the nuclear atoms,
// the profile and the instrument parameters, the background and the
// micro-absorption (the atoms of magnetic, modulated, rigid-body and
// symmetry-mode phases, propagation vectors, integrated intensities, size and
// strain, hkl shifts, further parameters). Each records its call, with the
// pattern or the phase and pattern it was given, in Dialog_Stand_In_Calls and
// changes nothing.
#pragma once

#include <string>
#include <vector>

namespace tlvr::editor {

// The calls: the name and its numbers: "Propagation_Vectors_Dialog 1",
// "Size_Strain_Dialog 2 1" (phase 2 in pattern 1), ...
inline std::vector<std::string> Dialog_Stand_In_Calls;

// |Jbt| 1, 5, 10, 15: the grids of magnetic and modulated phases.
void Magnetic_Atoms_Dialog(int phase);
void Rigid_Body_Atoms_Dialog(int phase);
void Symmetry_Mode_Atoms_Dialog(int phase);
void Propagation_Vectors_Dialog(int phase);
void Integrated_Intensities_Dialog(int phase, int pattern);
void Size_Strain_Dialog(int phase, int pattern);
void Hkl_Shifts_Dialog(int phase, int pattern);
void Further_Parameters_Dialog(int phase, int pattern);

}  // namespace tlvr::editor
