// The templates of the editor: the instrumental-resolution files (.irf) of
// every resolution type, written from and read into dialog 305, and the
// simple-calculation template (dialog 213) that completes an imported or a
// default model for a pattern calculation.
//
//     Irf_Values v;  v.ireso = 5;  v.twoth = true;  v.twoth_value = 150;
//     std::string text = Irf_Template_Text(v);   // the file, line by line
//     Irf_Values back = Parse_Irf_Template(text, 5);
//
// The true reader of these files is the engine's (Read_Resolution_File):
// every file the template writes reads there to the values typed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvet_imports.h"

namespace tlvr::editor {

inline constexpr int irf_dialog = 305;
inline constexpr int irf_cw_page = 310;
inline constexpr int irf_tof_page = 309;
inline constexpr int irf_table_page = 308;
inline constexpr int template_dialog = 213;
inline constexpr int template_cell_page = 252;
inline constexpr int template_atoms_page = 259;

inline constexpr std::string_view irf_name_needed_text = "You need introduce the name of the IRF file";
inline constexpr std::string_view irf_incompatible_text = "JOBT and IRESO are incompatibles!";
inline constexpr std::string_view irf_zero_text = "Zero value is not permitted";
inline constexpr std::string_view irf_unreadable_text = "Error reading IRF File! ";
inline constexpr std::string_view irf_needed_text = "Instrumental Resolution File is neccesary...";

// The table points the template holds.
inline constexpr int max_irf_points = 60;

// The profile codes (Npr) of the profile options 1..13, and back (0 for a
// code without an option).
inline constexpr std::array<int, 13> irf_profile_codes = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
int Irf_Profile_Option(int code);

// What one template holds: the title, the type and, per block, whether it
// is written (its check box) and its values. Options count from 1; 0 is no
// option chosen.
struct Irf_Values {
  std::string title;
  int ireso = 0;
  bool jobt = false;
  int job = 0;  // 1 XR, 2 CRX, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC (the words the engine runs as these jobs)
  bool prof = false;
  int prof_option = 0;
  std::array<float, 3> shape{};
  bool wave = false;
  std::array<float, 3> wave_values{};  // Lambda1, Lambda2, Ratio
  bool geom = false;
  int geom_option = 0;  // 1 BRAG, 2 DEBY, 3 SYNC, 4 PSD, 5 TRMB, 6 TRMF
  float geom_value = 0.0f;
  bool thrg = false;
  std::array<float, 3> thrg_values{};
  bool cthm = false;
  float cthm_value = 0.0f;
  bool rkk = false;
  float rkk_value = 0.0f;
  bool asym = false;
  std::array<float, 2> asym_values{};
  bool uvw = false;
  int uvw_rows = 0;  // 1 or 2
  std::array<std::array<float, 6>, 2> uvw_values{};
  bool twoth = false;
  float twoth_value = 0.0f;
  bool tofrg = false;
  std::array<float, 3> tofrg_values{};
  bool d2tof = false;
  std::array<float, 2> d2tof_values{};
  bool sigma = false;
  std::array<float, 3> sigma_values{};
  bool gamma = false;
  std::array<float, 3> gamma_values{};
  bool d2tot = false;
  std::array<float, 4> d2tot_values{};
  bool alfbe = false;
  std::array<float, 4> alfbe_values{};
  bool alfbt = false;
  std::array<float, 4> alfbt_values{};
  std::vector<std::array<float, 3>> points;  // 2-theta, Gaussian and Lorentzian half-widths
  bool operator==(const Irf_Values&) const = default;
};

// The lines of the file the template writes.
std::string Irf_Template_Text(const Irf_Values& v);
// The values a file's text gives for the type `ireso`; number lines beyond
// the template's room (a third UVW row, a 61st point) are passed over.
Irf_Values Parse_Irf_Template(std::string_view text, int ireso);
// The type a first line declares: the one number after "ireso", else 0.
int Irf_Type_Of_Line(std::string_view line);
// The type the file's first line declares; 0 also when the file cannot be
// read (`readable` then false).
int Get_Irf_Type(const std::string& file, bool* readable = nullptr);

// Dialog 305: runs until "Exit".
void Irf_Template_Dialog();
// The file name + ".irf" written from the dialog's controls; false (with
// its box) when it was not written.
bool Write_Irf_Template(const std::string& name);
// The file name + ".irf" read into the dialog's controls for the type.
bool Read_Irf_Template(const std::string& name, int ireso);

// Dialog 213, on the structure an import read (none for Templates >
// "Simple Calculations ..."). The structure, or one its import buttons
// read, or the default model of one pattern and one phase replaces the
// model only on OK, after the question on its unsaved changes; Cancel,
// Escape and the close box change nothing, and a refused OK (a resolution
// file that cannot be used) leaves the model as it was. True when OK
// replaced the model.
bool Template_Dialog(std::optional<Chosen_Structure> structure = std::nullopt);
// A structure read into the pages of dialog 213.
void Show_Template_Structure(const Imported_Structure& s);

}  // namespace tlvr::editor
