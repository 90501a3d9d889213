// The parameter dialogs of the editor: Phases with its pattern
// contributions, Symmetry, Refinement with its pattern and phase pages, the
// nuclear atom grids with their multipole grid, and the profile and
// instrument parameters.
//
// Every dialog reads the model (the engine's global data) when it opens and
// writes it only on its own OK. An OK reads every field and cell first into
// a working copy and stores it only when all of them read; otherwise it
// shows its message and stays open with the user's entries, the model as it
// was. A stored value that no control can show (a phase type, a peak shape
// or a reflection list without an item, a kind of pattern without a button)
// is kept when the user leaves that control as it was loaded, and so is a
// number whose field shows fewer decimals than the model holds.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tlvr::editor {

// ------------------------------------------------------------ resources
inline constexpr int phases_dialog = 101;
inline constexpr int contribution_dialog = 168;
inline constexpr std::array<int, 7> contribution_pages = {216, 217, 218, 219, 220, 221, 222};
inline constexpr int symmetry_dialog = 148;
inline constexpr std::array<int, 3> symmetry_pages = {145, 149, 150};
inline constexpr int refinement_dialog = 104;
inline constexpr std::array<int, 7> pattern_pages = {124, 125, 151, 272, 273, 274, 275};
inline constexpr std::array<int, 8> phase_pages = {263, 262, 264, 290, 298, 306, 314, 322};
inline constexpr int atoms_dialog = 174;
inline constexpr int profile_dialog = 200;
inline constexpr std::array<int, 3> profile_pages = {143, 266, 287};
inline constexpr int instrument_dialog = 131;
inline constexpr int modulated_atoms_dialog = 189;
inline constexpr int nuclear_magnetic_atoms_dialog = 185;
inline constexpr int magnetic_atoms_dialog = 178;
inline constexpr int conical_atoms_dialog = 183;
inline constexpr int mode_atoms_dialog = 115;
inline constexpr int rigid_atoms_dialog = 167;
inline constexpr int vector_dialog = 170;
inline constexpr int hkl_shifts_dialog = 199;
inline constexpr int size_strain_dialog = 198;
inline constexpr int intensity_dialog = 194;
inline constexpr int further_dialog = 172;

// The phase types of the type list, item 1 to 13, and back: 0 for a phase
// type the list does not hold.
inline constexpr std::array<int, 13> phase_type_of_item = {0, 1, -1, 2, -2, 3, -3, 4, 5, 10, -10, 15, -15};
int Phase_Type_Item(int jbt);
// The peak shapes of the list, item 1 to 14 (item 14 stands for Npr 13).
inline constexpr std::array<int, 14> peak_shape_of_item = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};
int Peak_Shape_Item(int npr);
// The reflection lists, item 1 to 6; Irf -4 shows item 6 too.
inline constexpr std::array<int, 6> reflection_list_of_item = {0, -1, 1, 2, 3, 4};
int Reflection_List_Item(int irf);

// The patterns and phases the dialogs can reach.
int Pattern_Count();  // at most 7
int Phase_Count();    // at most 16
// The first atom slot of a phase, less one: the atoms of the phases before it.
int Atoms_Before(int phase);
// Gives the phase `nat` atom slots, the later phases' atoms moving with it
// (added slots blank); false, with the message shown and nothing changed,
// when the atoms of all phases would not fit.
bool Make_Room_For_Atoms(int phase, int nat);

// ------------------------------------------------------------ dialogs
void Phases_Dialog();
void Pattern_Contribution_Dialog(int phase);
void Show_Contribution_Page(int phase, int pattern);
// Takes the page into the model; when a field does not read, nothing is
// stored and the refusal naming the field is returned (empty otherwise).
std::string Read_Contribution_Page(int phase, int pattern);

void Symmetry_Operators_Dialog(int phase, int phase_type);

void Refinement_Dialog();
void Show_Pattern_Page(int pattern);
void Show_Phase_Page(int phase);

void Nuclear_Atoms_Dialog(int phase);
// The atoms of commensurate modulated (|Jbt| 15), nuclear and magnetic (10),
// magnetic (1) and conical (5) phases.
void Modulated_Atoms_Dialog(int phase);
// The free atoms and rigid blocks of a rigid-body phase (|Jbt| 4).
void Rigid_Body_Atoms_Dialog(int phase);
// The atoms, polarisation vectors and mode amplitudes of a symmetry-mode
// phase (|Jbt| 6).
void Symmetry_Mode_Atoms_Dialog(int phase);
void Nuclear_Magnetic_Atoms_Dialog(int phase);
void Magnetic_Atoms_Dialog(int phase);
void Conical_Atoms_Dialog(int phase);
void Profile_Parameters_Dialog(int phase, int pattern);
void Instrument_Parameters_Dialog(int pattern);
// The propagation vectors of a phase with the switch that adds -k.
void Propagation_Vectors_Dialog(int phase);
// The cell, scale factors and extinction of a phase whose data in the
// pattern are integrated intensities (Irf 4 or -4).
void Integrated_Intensity_Dialog(int phase, int pattern);
// The hkl-dependent peak shifts of a phase in a pattern; the labels of
// the general formulation's terms for a ModS code (page 261 current).
void Hkl_Shifts_Dialog(int phase, int pattern);
void Label_Shift_Terms(int mods);
// The size and strain models of a phase in a pattern; the labels of the
// quartic strain terms and of the size harmonics of a Laue class.
void Size_Strain_Dialog(int phase, int pattern);
void Label_Strain_Terms(int strain_model);
void Label_Size_Harmonics(int size_model);
// The named further parameters of a phase (slots 98 on) in a pattern.
void Further_Parameters_Dialog(int phase, int pattern);

// The texts of the dialogs.
inline constexpr std::string_view more_disabled_text = "Disabling this option could be affect other options. See the manual";

}  // namespace tlvr::editor
