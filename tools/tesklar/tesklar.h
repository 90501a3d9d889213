// tesklar: the molecules of a QZF file turned into rigid-body blocks for the
// engine's control file. The program reads up to ten molecules, the frame
// line of each and the cell, places every framed molecule by its frame,
// converts it into the fractional, Cartesian, spherical and Z-matrix forms,
// lists them and writes the blocks into the ".tpcr" file.
//
// The program works on program-level data, one set per run:
//   Input_File ... Cell                set by Get_File_Names and Read_Molecule_Frame
//   Mol_Spherical ... Failed_Form      the work records of Convert_Molecules,
//                                      read by Write_Tpcr_Molecule
// Console output goes to unit 6, answers come from unit 5, and the ".tpcr"
// file is Output_Unit, all through the Fortran-style runtime.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_molecular_crystals.h"

namespace tesklar {

using Molecule = tlvr::molecular_crystals::Rigid_Molecule_Type;
using Vec3f = tlvr::math_3d::Vec3<float>;
using Mat3f = tlvr::math_3d::Mat3<float>;

inline constexpr int max_molecules = 10;
// Lines scanned by the program count up to this column.
inline constexpr std::size_t line_width = 132;

// ------------------------------------------------------------ what is read
inline std::string Input_File;
inline std::string Output_File;
inline bool Arg_Error = false;  // more than two arguments, or no input name

inline int N_Molecules = 0;
// Molecules numbered 1..10 (through tlvr::at1), as the reader gave them;
// the framed ones are placed by their frame during the conversion.
inline std::array<Molecule, max_molecules> Molecules;
inline std::array<bool, max_molecules> Xyz_Given{};
// The three points of each frame line (fractional), in the order read.
inline std::array<Vec3f, max_molecules> Xyz_P1{}, Xyz_P2{}, Xyz_P3{};
inline bool Cell_Given = false;
inline tlvr::crystal_metrics::Cell_Type Cell;  // all zero until a cell line is accepted

// Units of the open files, 0 when closed.
inline int Input_Unit = 0;
inline int Output_Unit = 0;

// ------------------------------------------------------- the conversion
// The current framed molecule in each form; a failed conversion leaves its
// record empty.
inline Molecule Mol_Spherical, Mol_Fractional, Mol_Cartesian, Mol_Zmatrix;
inline Mat3f Local_Axes{};
// For each atom of the spherical, Cartesian and Z-matrix records, the atom of
// Mol_Fractional it stands for (element i for atom i + 1, an index from 0),
// found where its block places it; empty when not matched (the atoms then
// stand in the same order).
inline std::vector<int> Spherical_Input_Atoms, Cartesian_Input_Atoms, Zmatrix_Input_Atoms;
// Codes of the forms: the last conversion of a molecule found failed.
enum Form_Code : int { no_failure = 0, fractional_form = 1, spherical_form = 2, cartesian_form = 3,
                       zmatrix_form = 4 };
inline int Failed_Form = no_failure;

// ------------------------------------------------------------ the routines

// Input and output names from the command-line arguments (after the program
// name), or from two prompts when there is none. Sets Arg_Error for more than
// two arguments or a blank input name.
void Get_File_Names(const std::vector<std::string>& args);

// The names a given input and output name stand for: ".qzf" added to an
// input name without a dot in its file part; the output name (the input's
// when blank) cut after the first dot of its file part and given "tpcr".
void complete_file_names(std::string& input, std::string& output);

// Opens both files, reads the molecules with their frames, then the cell,
// and closes the input. False, with its message on the console, when a file
// cannot be opened or created, or when a frame or cell line holds a value
// that is not finite.
bool Read_Molecule_Frame();

// Closes each of the two files that is open; an output not committed is
// removed.
void Close_Files();

// Gives the output written so far (beside it, under a partial name) the name
// Output_File; false, with its message on the console, when it cannot.
bool Commit_Output();

// For every molecule: the frame, the four forms, their listings and the
// rigid-body blocks into Output_Unit; the report on the console. False when a
// molecule cannot be given the blocks its frame asks for: its fractional form
// (from which every block takes its positions) failed, or a form holds a
// value that is not finite; the run then writes nothing.
bool Convert_Molecules();

// The rigid-body blocks of the current molecule from the four work records:
// spherical, Cartesian and Z-matrix, leaving out the form of failed_form and
// any block whose record is empty.
void Write_Tpcr_Molecule(const int& failed_form);

// The six header lines of the ".tpcr" file.
void write_tpcr_header(int unit);

// The program: names, reading, listing, conversion. Returns the exit status:
// 0 when the output was written, 1 when the run was interrupted.
int Tesklar_Main(const std::vector<std::string>& args);

}  // namespace tesklar
