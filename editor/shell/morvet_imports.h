// Structure imports of the editor: a SHELX instruction or result file, a CIF
// or a QZF keyword file becomes a fresh control-file model of one pattern and
// one phase that carries the structure (cell, space group, atoms), ready for
// the simple-calculation template.
//
//     Import_Cif_Menu();        // chooser, then the import of <stem>.cif
//     Import_Qzf_File(name);    // the template's "Ascii" button
//
// The files are read by the library's structure readers; the whole file is
// read and checked first, so that a file that is missing, empty, not text or
// damaged, holds more atoms or operators than the model does, has no cell
// (a QZF cell line without six numbers) or a cell that is no cell (a length
// or angle out of range, named with its line), is refused with an error box
// naming the file and the fault and the model is left as it was. The model
// of a structure taken is the one its control file reads back to.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::editor {

inline constexpr std::string_view import_chooser_title = "Pradex Editor Files";
inline constexpr std::string_view cif_filter = "Crystallographic Input File|*.cif|";
inline constexpr std::string_view shelx_filter = "SHELX Input File|*.ins;*.res|";
inline constexpr std::string_view ascii_filter = "Ascii Input File|*.*|";
inline constexpr std::string_view no_lines_text = "No lines could be read";
inline constexpr std::string_view no_cell_text = "Cannot read Cell parameters!";

// The operators the editor's lists hold.
inline constexpr int max_shelx_symm_lines = 48;
inline constexpr int max_cif_operators = 192;
// A line of a structure file longer than this is taken for damage.
inline constexpr std::size_t max_structure_line = 1024;

// A structure as an import takes it from its file, before it replaces the model.
struct Imported_Atom {
  std::string label;  // 6 characters
  std::string type;   // 4 characters
  float x = 0.0f, y = 0.0f, z = 0.0f, biso = 0.0f, occ = 0.0f;
  int n_t = 0;  // 2 anisotropic (with the betas), else 0
  std::array<float, 6> betas{};
};
struct Imported_Structure {
  std::string title;
  bool phase_name = true;  // the title is the phase's name too (not for QZF)
  std::array<float, 6> cell{};
  std::string symbol;  // 20 characters
  // The operators of a group no symbol of the tables names (a setting of
  // its own, an origin shifted): the control file's symmetry lines, the
  // operators of one lattice point, the inversion's included (the symbol's
  // lattice letter gives the centring); empty when the symbol names the
  // group.
  std::vector<std::string> operators;
  int laue = 0;  // the Laue class of those operators, as the symmetry lines number it
  // What the import says once the structure is in (an atom a hair off its
  // own image).
  std::vector<std::string> notes;
  std::vector<Imported_Atom> atoms;
  bool has_wavelength = false;
  float wavelength = 0.0f;
};

// The three kinds of structure file and their choosers: "INS -> PCR" and
// "Shelx" (a SHELX .ins or .res), "CIF -> PCR" and "Cif", "Ascii" (a QZF
// file of any name).
enum class Structure_Format { shelx, cif, qzf };

// A structure read from a chosen file, not yet in the model: the structure
// and the stem of the control file it makes (the chosen file without its
// extension).
struct Chosen_Structure {
  Imported_Structure structure;
  std::string stem;
};

// The format's chooser, then its file read aside: the stem + ".ins" (else
// ".res") of the chosen file, its stem + ".cif", or the chosen QZF file.
// Nothing when the chooser is cancelled or the file refused (its box says
// why); what the reading passed over or noticed is said at once. Only the
// last directory follows the choice: the model, the stem and the working
// directory stay as they are.
std::optional<Chosen_Structure> Choose_Structure(Structure_Format format);
// The model replaced by a structure read: the stem follows its file, the
// file commands come on, and the first Save asks for the control file.
void Take_Structure(const Chosen_Structure& chosen);

// An import at once: the chooser and the structure of the file chosen put
// in the model. True when the model now holds the structure.
bool Import_Shelx_Menu();
bool Import_Cif_Menu();
bool Import_Ascii_Menu();

// The imports of the stem's file: stem + ".ins" (else ".res"), stem +
// ".cif", or the named QZF file (the stem then follows it). True when the
// model now holds the structure; a file that is not there leaves no stem.
bool Import_Shelx_File();
bool Import_Cif_File();
bool Import_Qzf_File(const std::string& file);

// The readings alone: the structure of a file, or the text of the fault
// (empty when it was read). They change nothing of the model.
std::string Read_Shelx_Structure(const std::string& file, Imported_Structure& s);
std::string Read_Cif_Structure(const std::string& file, Imported_Structure& s);
std::string Read_Qzf_Structure(const std::string& file, Imported_Structure& s);
// The model replaced by a structure: the defaults, one pattern and one
// phase, the fixed fields of an import and what the structure gives.
void Put_Structure_In_Model(const Imported_Structure& s);

}  // namespace tlvr::editor
