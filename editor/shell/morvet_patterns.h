// The Patterns dialog and its pages: walking through the patterns of the
// model, adding one at the end (up to 7), removing the one shown (the
// engine's Delete_Pattern), its weight, its background kind and excluded
// regions, and the pages of its data file and peak shape, its geometry and
// resolution file, and its user-given scattering sets.
//
// Every page edits the pattern it is given in the engine's data directly
// and only on its own OK (a failed OK shows its message and stays open,
// the model as it was); nothing is written to disk here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_xray_anodes.h"

namespace tlvr::editor {

// ------------------------------------------------------------ resources
inline constexpr int patterns_dialog = 107;
inline constexpr int background_type_dialog = 118;
inline constexpr int excluded_regions_dialog = 119;
inline constexpr int profile_data_dialog = 300;
inline constexpr std::array<int, 3> profile_data_pages = {304, 303, 109};
inline constexpr int geometry_dialog = 302;
inline constexpr std::array<int, 2> geometry_pages = {121, 301};
inline constexpr int scattering_sets_dialog = 122;

// The patterns the editor holds at most.
inline constexpr int max_editor_patterns = 7;

// The texts of the pages.
inline constexpr std::string_view irf_file_needed_text = "Filename for IRF is neccessary";
inline constexpr std::string_view format_incompatible_text = "Format is incompatible";
inline constexpr std::string_view input_incorrect_text = "Input values are incorrect";

// The lines the engine's message routine was handed while the editor ran
// (the pattern administration reports its refusals there; nothing is shown).
inline std::vector<std::string> Engine_Screen_Lines;

// The indicator of the Patterns dialog: "Pattern: 2/3".
std::string Pattern_Indicator(int current, int patterns);
// Gives pattern p the background kind, with the sign the writer restores.
void Store_Background_Kind(int pattern, int nba);
// Before pattern p takes another background kind (signed Nba): starts the
// numbers of the new kind from values that mean something for it, since
// every kind keeps them in the same slots. A polynomial keeps its terms in
// another polynomial; a Fourier-cosine or Chebyshev series and a
// polynomial of another family start at the level of the old background
// (its value in the middle of the range, the mean height of points) with
// the other terms 0; points are placed evenly over the range at the heights
// of the old background; the file curve is taken as it is. The text that
// says what was done, empty when nothing was changed.
std::string Start_Background_Kind(int pattern, int nba);
// "Pattern" and the number in two characters ("Pattern  3").
std::string Pattern_Label_2(int pattern);

// A field of the current dialog as it shows now; and its number into
// `value`, which keeps the stored number while the field shows the text it
// was loaded with (`shown`), so that a value with more decimals than the
// field shows is not cut by an OK. False when the field does not read.
std::string Shown_Text(int field);
bool Read_Real_Field(int field, const std::string& shown, float& value);

// ------------------------------------------------------------ dialogs
void Patterns_Dialog();
void Background_Type_Dialog(int pattern);
void Excluded_Regions_Dialog(int pattern);
void Profile_Data_Dialog(int pattern);
void Geometry_Dialog(int pattern);
void Scattering_Sets_Dialog(int pattern);

// ------------------------------------------------- profile data helpers
// A data-file name split at the last "." of its last path component: the
// name and the extension with its "." (at most 6 characters); no extension
// when the last component has no ".".
struct Data_File_Name {
  std::string name;
  std::string extension;
  bool has_extension = false;
};
Data_File_Name Split_Data_File_Name(std::string_view text);
// The first of stem + ".dat", ".csv", ".xrdml" that exists; blank when none.
std::string Probe_Data_Extension(const std::string& stem);

// The X-ray anodes of the wavelength menu (items 2 to 8).
using Anode = tlvr::powder_patterns::Xray_Anode;
inline constexpr const auto& anodes = tlvr::powder_patterns::xray_anodes;
// The menu item of a wavelength: 1 "User Defined", 2.. the anode whose Kα1
// lies within 0.0001.
int Anode_Item(float lambda1);

}  // namespace tlvr::editor
