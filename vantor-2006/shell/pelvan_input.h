// The input of the pair-distribution program pelvan: dialog 184 brings in a
// crystal structure from a CIF, QZF, control or SHELX file (or takes it as
// typed into its three panels), and writes the QZF keyword file pelvan reads:
// a title line naming where the structure came from, the structure as the
// library's QZF writer gives it, then the ranges and settings of the G(r)
// calculation and the kind of radiation. With "Run Pelvan" the caller is
// asked to run pelvan on the file at once.
//
// The structure, the panel texts, the calculation values, the output name,
// the radiation and the last imported file live for the whole run, so that
// the dialog reopens with the last saved state.
//
//     std::string file;
//     bool run = false;
//     Prepare_Pdf_Input(file, run);
//     if (run) Run_Program_LoadPrf(file, failed, message);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"

namespace vantor2006 {

// Dialog 184 and its controls.
inline constexpr int dialog_pdf_input = 184;
inline constexpr int button_pdf_import_cif = 1452, button_pdf_import_qzf = 1681, button_pdf_import_pcr = 1685,
                     button_pdf_import_shelx = 1686;
inline constexpr int field_pdf_cell = 1709, field_pdf_group = 1373, field_pdf_atoms = 1687;
inline constexpr int radio_pdf_neutrons = 1700, radio_pdf_xrays = 1701;
inline constexpr int field_pdf_rmin = 1689, field_pdf_rmax = 1691, field_pdf_rstep = 1693, field_pdf_qmax = 1695,
                     field_pdf_qdamp = 1697, field_pdf_qbroad = 1699, field_pdf_delta1 = 1703,
                     field_pdf_delta2 = 1705;
inline constexpr int field_pdf_output = 1707, button_pdf_save = 1706, button_pdf_run = 1708;

// What the dialog keeps between its calls. radiation is 1 (neutrons) or 2
// (X-rays) after a save, 0 before the first one.
struct Pdf_Input_State_Type {
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  tlvr::atom_lists::Structure_Atom_List_Type atoms;
  std::string cell_text, group_text, atoms_text;
  float rmin = 0.0f, rmax = 0.0f, rstep = 0.0f, qmax = 0.0f, qbroad = 0.0f, qdamp = 0.0f;
  float delta1 = 0.0f, delta2 = 0.0f;  // linear and quadratic sharpening coefficients
  std::string output_name;
  int radiation = 0;
  std::string radiation_text;
  std::string last_imported;
};
inline Pdf_Input_State_Type Pdf_Input_State;

// The panels' texts of a structure: the cell as three lengths (F12.5) and
// three angles (F10.4); the Hermann-Mauguin symbol; one line an atom ("Atom ",
// label, two blanks, the symbol in two places, two blanks, x, y, z as the
// structure writers write them in the group (coordinate_texts: the digits
// each was read with, five decimals at least, right-justified in nine
// places, a wider one after a blank), Biso and Occ in (F9.5)), an
// anisotropic atom followed by its kind in four places, four blanks and its
// six values in (F12.6). Lines end in a line feed.
std::string Pdf_Cell_Text(const tlvr::crystal_metrics::Cell_Type& cell);
std::string Pdf_Atoms_Text(const tlvr::atom_lists::Structure_Atom_List_Type& atoms,
                           const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group);

// The lines of the atoms panel: split at its line feeds (a carriage return
// before one is dropped), blank lines left out, every line kept whole.
std::vector<std::string> Pdf_Panel_Lines(std::string_view text);

// The lines of the QZF file: the title line, the structure, the calculation
// values of the state and its radiation.
std::vector<std::string> Pdf_Qzf_Lines(const tlvr::crystal_metrics::Cell_Type& cell,
                                       const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group,
                                       const tlvr::atom_lists::Structure_Atom_List_Type& atoms,
                                       std::string_view title_line, const Pdf_Input_State_Type& state);

// Runs dialog 184. file is blanked, then takes the output name at every save
// attempt; run is true only after "Run Pelvan" wrote the file.
void Prepare_Pdf_Input(std::string& file, bool& run);

}  // namespace vantor2006
