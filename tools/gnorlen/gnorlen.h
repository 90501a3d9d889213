// gnorlen: the windowed front end of the single-crystal data-reduction
// program norlen. It edits norlen's `.red` input file in one form and starts
// norlen on it. The program keeps module-level state, as its parts share it:
// the record of the `.red` file (`Red_Data`), the file names and directories
// of the session and `Command_Status` (0 normally, 1 after a check error, -1
// after an error of reading or after Exit, which ends the program).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tlvr::gnorlen {

// A 3 x 3 matrix held by columns: element (row r, column c), both from 0, at
// index 3 c + r. The file and the form list the nine elements by rows; the
// two conversions below are the one place where the orders meet.
using Matrix3 = std::array<float, 9>;
// The nine elements by rows (M11, M12, M13, M21, ..., M33).
std::array<float, 9> matrix_by_rows(const Matrix3& m);
Matrix3 matrix_from_rows(const std::array<float, 9>& rows);

inline constexpr int max_domains = 24;

// The `.red` input of norlen. Each optional line has a presence flag; the
// writer writes it only when the flag is set.
struct Red_Input_Type {
  std::string title;        // 80 characters
  std::string input_file;   // 256: the reflection file norlen reads
  std::string output_code;  // 256: the code of norlen's outputs (.out, .int, .rej)
  std::array<float, 6> cell{};  // a, b, c (angstrom), alpha, beta, gamma (degrees)
  bool has_cell = false;
  std::string space_group;  // 60
  float wavelength = 0.0f;
  bool has_wavelength = false;
  int hkl_format = 0;  // 0 to 9, the format code of the reflection file
  Matrix3 transformation{};
  bool has_transformation = false;
  bool friedel = true;  // false writes the NFRDL line
  float scale = 0.0f;
  bool has_scale = false;
  bool powder = false;
  float epsilon = 0.0f;  // kept from reading; the form has no field for it
  bool has_epsilon = false;
  float warn_level = 0.0f;  // kept from reading and written back
  bool has_warn_level = false;
  std::array<float, 3> k_vector{};
  bool has_k_vector = false;
  bool average_domains = false;
  bool twin = false;       // the twin-law block is present
  std::string twin_name;   // 80
  int twin_type = 0;       // 1 to 3
  Matrix3 twin_transformation{};
  bool has_twin_transformation = false;
  std::array<Matrix3, max_domains> twin_matrices{};
  int n_domains = 0;
  Matrix3 ub_matrix{};
  bool has_ub_matrix = false;
  std::string diffractometer;    // 20
  std::string twin_space_group;  // 40
  bool has_twin_space_group = false;
};

// The texts of the format list (entry i holds code i - 1).
extern const std::array<std::string, 10> hkl_format_texts;

// ---- program state
inline Red_Input_Type Red_Data;
inline std::string Code;               // the .red file name without directory and extension (40)
inline std::string File_Name;          // the .red file name without directory (256)
inline std::string Working_Directory;  // 512
inline std::string Start_Directory;    // the current directory at start-up
inline std::string Pradex_Directory;   // the value of PRADEX
inline std::string Os_Code;            // "WIND" or "UNIX"
inline char Separator = '/';
inline int Command_Status = 0;
// The date shown in the status bar; the current date unless a test sets it.
inline std::function<std::string()> Date_Source;
std::string Date_Text();

// Every module-level value back to its state at program start.
void Reset_Gnorlen_State();

// ---- the .red file (record, reader, writer)
void Clear_Red_Data();
// The job of a file (relative to the current directory): read into a
// record of its own from the cleared state; nothing after the message
// (shown, Command_Status -1).
std::optional<Red_Input_Type> Read_Red_Job(const std::string& file_name);
// Reads the file named by File_Name into Red_Data when it reads whole; on
// failure shows the message, sets Command_Status to -1 and leaves Red_Data.
void Read_Red_File();
// The twin-law block from the lines after a TWIN line of the file
// `file_name` into `into`: `next` from `line_index` on; false after an
// error (shown, Command_Status -1).
bool Read_Twin_Law(const std::vector<std::string>& lines, std::size_t& line_index, Red_Input_Type& into,
                   const std::string& file_name);
// Writes the file named by File_Name; on success Red_Data.output_code
// becomes Code. A failure shows its box and leaves any old file whole.
bool Write_Red_File();
// The lines Write_Red_File writes.
std::vector<std::string> Red_File_Lines();

// ---- the form (dialog 102)
// Puts the record into the form, every field of it (a job without a twin
// block shows blank, disabled twin fields).
void Show_Red_Data();
// Takes the form back into a record aside with the checks; the record (and
// the code) takes it only when every field has read.
void Check_Red_Data();
void Red_Field_Changed(int changed, int focus);

// ---- the window
void Set_Gnorlen_Os_Code();
void Read_Red_Command_Line(const std::vector<std::string>& arguments);
void Open_Gnorlen_Window();
void Gnorlen_Message_Loop();
void Gnorlen_Push_Button(int button);
void Gnorlen_Command_Handler(int command);
// Before the job is left (Exit, the close box, New, Open): the question on
// unsaved edits, whose Yes saves through the Save chooser; false when the
// user keeps the edits (Cancel, Escape, a save that did not write).
bool Gnorlen_Job_May_Be_Left();
void View_Norlen_File(const std::string& extension, const std::string& full_name = "");
// The program: arguments without the program name. Returns the exit code.
int Gnorlen_Main(const std::vector<std::string>& arguments);

// Resource numbers.
inline constexpr int main_menu = 30001;
inline constexpr int main_toolbar = 30101;
inline constexpr int form_dialog = 102;
inline constexpr int row_template_dialog = 101;
inline constexpr int about_dialog = 104;

inline constexpr int cmd_new = 40002, cmd_open = 40003, cmd_help_menu = 40004, cmd_save = 40005,
                     cmd_print = 40006, cmd_exit = 40007, cmd_run = 40008, cmd_view_menu = 40009,
                     cmd_manual = 40010, cmd_about = 40011, cmd_view_out = 40012, cmd_view_red = 40013,
                     cmd_view_rej = 40014, cmd_view_int = 40015, cmd_file_menu = 40001;

// Form controls.
namespace field {
inline constexpr int code = 1004, powder = 1024, title = 1002, cell = 1006, space_group = 1008,
                     wavelength = 1016, input_file = 1011, browse = 1012, hkl_format = 1014,
                     transformation = 1019, friedel = 1017, scale = 1045, k_vector = 1021,
                     average_domains = 1022, twin = 1025, twin_name = 1027, diffractometer = 1034,
                     twin_type = 1030, twin_space_group = 1032, n_domains = 1037, domains = 1038,
                     ub_matrix = 1042, ub_transformation = 1043, version = 1047;
// The eleven twin fields besides the spin field, the grid and 1042, 1043.
inline constexpr std::array<int, 11> twin_fields{1026, 1033, 1029, 1031, 1035, 1040, 1041, 1027, 1034, 1030, 1032};
inline constexpr int help_button = 9;
}  // namespace field

}  // namespace tlvr::gnorlen
