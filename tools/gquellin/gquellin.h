// gquellin: the windowed front end of the representation analysis quellin.
// It edits quellin's `.smb` input in one form, writes it (optionally with
// the irreps of the full group from the table of physically irreducible
// representations) and runs quellin on it. Module-level state, shared by
// its parts: the record `Smb_Data`, the names of the session and
// `Data_Error`, set by the check of the form.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tlvr::gquellin {

inline constexpr int max_atoms = 10;

struct Smb_Atom {
  std::string label;  // 4 characters
  std::array<float, 3> xyz{};
  std::string species;  // as the file gives it; blank: the label stands for it
};

// The `.smb` input of quellin.
struct Smb_Input_Type {
  std::string title;        // 80 characters
  std::string space_group;  // 80: a symbol, a number or generators separated by ";"
  std::string zone_label;   // 2
  bool polar = true;        // false: axial vectors
  bool atoms_in_cell = false;
  bool explicit_sublattices = false;
  std::array<float, 3> k_vector{};
  bool full_irreps = false;
  std::array<Smb_Atom, max_atoms> atoms{};
  int n_atoms = 0;
};

// ---- program state
inline Smb_Input_Type Smb_Data;
inline std::string Code;               // the file name without extension, with its directory
inline std::string Stem;               // the name without extension and directory
inline std::string Working_Directory;  // 150
inline std::string Pradex_Directory;   // the value of PRADEX
inline std::string Os_Code;            // "WIND", "LINU" or "MACO"
inline char Separator = '/';
inline bool Data_Error = false;
// The table of physically irreducible representations has been read in this run.
inline bool Pir_Table_Loaded = false;

// Every module-level value back to its state at program start.
void Reset_Gquellin_State();

// ---- the .smb file
// The cleared state: the record of a new job (the two options of the form
// kept), blank names, no error.
void Clear_Smb_Data();
// The job of the file code + ".smb": read into a record of its own from the
// cleared state, or nothing after the message naming the file.
std::optional<Smb_Input_Type> Read_Smb_Job(const std::string& code);
// Reads Code + ".smb" and, when it has read, makes it the record and shows
// it in the form; a refused file leaves the record and the form as they were.
void Read_Smb_File();
// The keyword loop alone on the lines of a file into `into`; false after an
// error (shown). `file` names it in messages.
bool Read_Smb_Lines(const std::vector<std::string>& lines, const std::string& file, Smb_Input_Type& into = Smb_Data);
// The lines Write_Smb_File writes (the irreps block computed when asked
// for): every number as it was read, every species as the file gave it.
std::vector<std::string> Smb_File_Lines(const Smb_Input_Type& r = Smb_Data);
// Writes Stem + ".smb" relative to the current directory; false (shown)
// when it cannot be written, and an old file stays whole.
bool Write_Smb_File();
// True when the file was written.
bool Save_Smb_File_As();
// The form into a record aside, with the check's messages; the record (and
// the code of the files and the working directory) takes it only when
// every field has read.
void Check_Smb_Data();

// The full-group irreps block for the space group and k-vector, from the
// table in `directory` (which ends with the separator): its lines, or
// false with nothing (the message shown) when there is no block.
bool Write_Full_Group_Irreps(std::vector<std::string>& out, const std::string& directory,
                             const std::string& space_group, const std::array<float, 3>& k_vector,
                             bool& table_loaded);
inline const char* const irreps_warning_line =
    "! Warning! The writing of the Irreps from the database PIR_data failed! ";

// ---- the window
void Read_Command_Line_File(const std::vector<std::string>& arguments);
void Open_Main_Window();
// File/Open's picker: the code of the file chosen, nothing when cancelled.
std::optional<std::string> Select_Smb_File();
void Select_Working_Directory();
void Show_Smb_Data();
void Atoms_Count_Changed(int changed);
void View_Result_File(const std::string& extension);
void Run_Console_Program(const std::string& program);
// Whether the user changed the form since the job was shown or saved (the
// working directory aside: the file does not keep it).
bool Smb_Form_Edited();
void Settle_Smb_Form();
// Before the job is left (Exit, the close box, New, Open): the question on
// unsaved edits; false when the user keeps them.
bool Smb_Job_May_Be_Left();
// Run: quellin on the input as saved; edits of the form are saved first
// only when the user says so, and the file is never written otherwise.
void Run_Quellin();
int Gquellin_Main(const std::vector<std::string>& arguments);

// Resource numbers.
inline constexpr int main_menu = 30001;
inline constexpr int main_toolbar = 30101;
inline constexpr int form_dialog = 101;
inline constexpr int kvector_template = 102;
inline constexpr int atom_template = 103;

inline constexpr int cmd_run = 40002, cmd_help = 40003, cmd_exit = 40004, cmd_new = 40005, cmd_open = 40006,
                     cmd_qln = 40007, cmd_save = 40008, cmd_save_as = 40009, cmd_px = 40010,
                     cmd_file_exit = 40011, cmd_results = 40012, cmd_edit_input = 40102;

namespace field {
inline constexpr int stem = 1002, title = 1004, space_group = 1006, k_vector = 1007, zone_label = 1012,
                     atoms = 1013, polar = 1015, axial = 1016, atoms_in_cell = 1017, n_atoms = 1020,
                     working_directory = 1022, browse = 1023, full_irreps = 1025, explicit_sublattices = 1026;
inline constexpr int help_button = 9;
}  // namespace field

}  // namespace tlvr::gquellin
