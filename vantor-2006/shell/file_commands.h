// The file commands of vantor-2006 that move whole profiles in and out and
// keep the preferences: a profile file of the engine opened into the next
// slot, the list of loaded data files saved as a buffer file, one of the
// five recent files reopened by its kind, and the preferences file read and
// written. Messages go to the box titled "Error Message"; the main window
// rebuilds the plot after each command.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "profile_record.h"

namespace vantor2006 {

// The dialogs of the file commands and their fields.
inline constexpr int dialog_export_xys = 231;
inline constexpr int field_xys_xmin = 2311, field_xys_xmax = 2312, field_xys_a = 2313, field_xys_b = 2314;

inline constexpr int dialog_dravik = 232;
inline constexpr int field_dravik_title = 2321, field_dravik_lattice = 2322, field_dravik_cell = 2323,
                     field_dravik_tolerance = 2324, field_dravik_k_range = 2325, field_dravik_points = 2326,
                     field_dravik_wave = 2327, field_dravik_short = 2328, field_dravik_long = 2329,
                     field_dravik_none = 2330, field_dravik_special = 2331;
inline constexpr int dialog_dicvol = 233;
inline constexpr int field_dicvol_title = 2341, field_dicvol_lines = 2342, field_dicvol_theta = 2343,
                     field_dicvol_2theta = 2344, field_dicvol_d = 2345, field_dicvol_q = 2346,
                     field_dicvol_cubic = 2347, field_dicvol_tetragonal = 2348, field_dicvol_hexagonal = 2349,
                     field_dicvol_orthorhombic = 2350, field_dicvol_monoclinic = 2351, field_dicvol_triclinic = 2352,
                     field_dicvol_amax = 2353, field_dicvol_bmax = 2354, field_dicvol_cmax = 2355,
                     field_dicvol_bemin = 2356, field_dicvol_bemax = 2357, field_dicvol_volmin = 2358,
                     field_dicvol_volmax = 2359, field_dicvol_wave = 2360, field_dicvol_molweight = 2361,
                     field_dicvol_density = 2362, field_dicvol_density_error = 2363, field_dicvol_eps = 2364,
                     field_dicvol_fom = 2365, field_dicvol_impurities = 2366, field_dicvol_zero_search = 2367,
                     field_dicvol_zero_refinement = 2368, field_dicvol_option = 2369;
inline constexpr int dialog_ito = 234;
inline constexpr int field_ito_title = 2371, field_ito_wave = 2372, field_ito_zero = 2373;
inline constexpr int dialog_treor = 235;
inline constexpr int field_treor_title = 2381, field_treor_theta = 2382, field_treor_2theta = 2383,
                     field_treor_d = 2384, field_treor_cell_edge = 2385, field_treor_volume = 2386,
                     field_treor_beta = 2387, field_treor_wave = 2388, field_treor_zero = 2389,
                     field_treor_fom = 2390;

// True when no file of that name exists, or when the user answers Yes to
// "The file exist," / "Do you want overwrite it?" (No is the default).
bool Confirm_Overwrite(const std::string& name, const std::string& title);

// Menu 40208: the first shown profile as a free-format file ("Export
// Pattern File", ".dat" added to a name without "."), resampled by a natural
// cubic spline at the constant step (xmax - xmin) / (n - 1).
void Export_Dat_File();
// Menu 40209: the dialog "Export Data as *.xys" (Xmin, Xmax, A, B), then the
// first shown profile's points in [Xmin, Xmax] as an XYDATA file (".xys"
// added), with A x + B taken off the intensities.
void Export_Xys_File();
// The lines of the two exports: the free format's range line and the values
// ten to a line (F8.d, d from 4 to 1 by the largest value; none below two
// points); the XY file's six header lines, its scattering variable the
// present x-space of converted profiles, and one line per point in the
// range: x, y - (A x + B) and the square root of the variance (of |y| for
// points read without variances), each with the digits it needs to read back
// as itself.
std::vector<std::string> Free_Format_Lines(const Powder_Pattern_Type& pattern);
std::vector<std::string> Xys_Lines(const Powder_Pattern_Type& pattern, const std::string& file_name, float xmin,
                                   float xmax, float a, float b);

// Menu 40016: the chooser "Select PRF files to open", then Open_Prf_File on
// the name when it ends with OK.
void Choose_Prf_File();

// Reads the profile file into slot nperfiles + 1. While a profile file is
// shown, asks whether the new one replaces it; the new slot is dropped in
// both cases. The name then goes into the recent-file slots.
void Open_Prf_File(std::string_view name);

// Menu 40009: the chooser "Save Buffer Data File", then one line per loaded
// profile of kind "DATA": its directory, the separator and its name.
void Save_Buffer_File();

// Menus 40038 and 40067 to 40070: the slot's file by its extension, ".buf"
// a buffer file, ".dat", ".xy", ".xys", ".bac", ".gss" a pattern file,
// ".prf" a profile file (each in lower or upper case).
void Open_Recent_File(std::string_view slot_text);

// The preferences file, line by line. ierr is -1 on failure with the reason
// in message, 0 after the whole file was read or written. A target other
// than "local" is global; on Linux and macOS both write $HOME/.pxs/<name>.
void Read_Preferences(std::string_view file_name, int& ierr, std::string& message);
void Write_Preferences(int& ierr, std::string& message, std::string_view target);

// Where Write_Preferences writes for the target.
std::string preferences_path(std::string_view target);

// ---------------------------------------------------------------------------
// The peak and background lists (peak_list_files.cpp).

// The clock of the date lines of the input files: year, month, day, the
// difference from universal time, hour, minute, second, thousandths; the
// system clock when empty.
inline std::function<std::array<int, 8>()> Lists_Clock;
// The date text of the input files: day/month/year " at " hour:minute:second,
// two-column fields with leading blanks (" 7/ 3/2013 at  9: 5:41").
std::string Date_Text();

// The presets of dravik's dialog from the first pattern's title: the title
// before "CELL:", the cell text between "CELL:" and "SPGR:" (or the 60
// characters after "CELL:"), the lattice after "SPGR:"; " P" and a cell of
// 5.5 5.5 6 90 90 90 without them.
struct Dravik_Presets {
  std::string title, lattice, cell;
};
Dravik_Presets Dravik_Dialog_Presets(std::string_view first_title);

// Menus 40010, 40098, 40160, 40177 and 40191: the peak list as the kind
// asks ("FreeFormat" a plain list, "DicvolFormat" a .dic file, "ItoFormat" an
// .ito file, "dravikFormat" a .sat file, "TreorFormat" an .inp file), through
// the kind's dialog, a save chooser and the overwrite question "Over Write
// this file?". ierr is 0 when a file was written (message its name,
// *outname too), -1 otherwise with the reason in message, "Cancelled" when
// the user gave up.
void Save_Peaks_File(std::string_view kind, int& ierr, std::string& message, std::string* outname = nullptr);
// Menu 40002: the background points as a .bgr list, the same way.
void Save_Background_File(int& ierr, std::string& message);

// ---------------------------------------------------------------------------
// Numors (numor_loading.cpp).

inline constexpr int dialog_retrieval = 236;
inline constexpr int field_ret_instrument = 2401, field_ret_data_dir = 2402, field_ret_browse_data = 2403,
                     field_ret_first = 2404, field_ret_last = 2405, field_ret_uncompressed = 2406,
                     field_ret_compressed = 2407, field_ret_only_file = 2408, field_ret_save_file = 2409,
                     field_ret_file_name = 2410, field_ret_save_dir = 2411, field_ret_browse_save = 2412,
                     field_ret_monitor = 2413, field_ret_fmt_xys = 2414, field_ret_fmt_inst5 = 2415,
                     field_ret_code_file = 2416, field_ret_code = 2417, field_ret_temperature = 2418,
                     field_ret_add_each = 2419, field_ret_add_blocks = 2420, field_ret_add_single = 2421,
                     field_ret_add_dt = 2422, field_ret_block = 2423, field_ret_delta_t = 2424;
inline constexpr int dialog_numor_select = 237;
inline constexpr int field_sel_group = 2501, field_sel_type = 2502, field_sel_name = 2503;

// The file of a numor: six digits with leading zeros, ".Z" when compressed.
std::string Numor_File_Name(long long numor, bool compressed);
// The instrument named by a path: the component after the first "data",
// "data-1..." or three-digit cycle folder (its first four characters);
// empty when there is none.
std::string Instrument_From_Path(std::string_view text);
// The smallest and largest names of a directory that are plain numbers
// (each name cut to 10 characters, at most 90000 entries), folded into the
// running values.
void Numor_Range_Of_Directory(const std::string& directory, int& smallest, int& largest);

// The options of the retrieval program's line.
struct Retrieval_Options {
  std::string instrument, data_dir;
  int first = 0, last = 0;
  float monitor = 10000.0f;       // "-nor" above 99
  bool inst5_format = false;      // "-fmt 2", else "-fmt 1"
  bool code_file = false;         // "-cod"
  std::string code;
  bool temperature_label = false; // "-lab T"
  int add_mode = 1;               // 1 none, 2 "-add N", 3 "-add", 4 "-add T"
  int block = 0;
  float delta_t = 0.5f;
};
// "-ins KW3 -dir "/d" -num 123456  123460 -nor 10000.00 -fmt 1" and the rest.
std::string Retrieval_Line(const Retrieval_Options& options);

// The dialog "NRX 2-axes Diffractometer and Numors": the instrument, data
// directory, numor range and compression, and, when asked, the retrieval
// program's input written as one line (the file in the save directory
// chosen with its button, else in the current one). A blank instrument on
// Cancel or when the file could not be written.
void Write_Retrieval_Input(std::string& instrument, std::string& data_dir, int& first, int& last, bool& compressed,
                           bool& only_file);
// The dialog "NRX Instrument": group, type and name; blank on Cancel.
void Numor_Select_Dialog(std::string& instrument);

// Menu 40211: numors first to last of the dialog's instrument and directory,
// one profile each, replacing the list.
void Open_Instrm_Numors();
// Menu 40212: numors picked in the chooser, the instrument from their folder
// or asked.
void Open_Numors();
// Menu 40210: the headers of numors picked in the chooser, listed in the
// child window "Internal Viewer Window"; the profiles are not touched.
void View_Numor_Header();
// Closes the header listing's window and deletes the listing.
void Close_Header_Window();

}  // namespace vantor2006

namespace vantor2006 {

// The five recent-file slots in the start directory's list (`vantor.mlf`):
// read once at start (slots not read keep their value; a missing file
// changes nothing), written at exit, one trimmed slot a line.
void Read_Recent_Files();
void Write_Recent_Files();

}  // namespace vantor2006
