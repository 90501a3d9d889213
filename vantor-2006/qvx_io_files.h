// The file commands of vantor-2006 that move whole profiles in and out and
// keep the preferences: a profile file of the engine opened into the next
// slot, the list of loaded data files saved as a buffer file, one of the
// five recent files reopened by its kind, and the preferences file read and
// written. Messages go to the box titled "Error Message"; the main window
// rebuilds the plot after each command.
#pragma once

#include <string>
#include <string_view>

namespace vantor2006 {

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

}  // namespace vantor2006

namespace vantor2006 {

// The five recent-file slots in the start directory's list (`vantor.mlf`):
// read once at start (slots not read keep their value; a missing file
// changes nothing), written at exit, one trimmed slot a line.
void Read_Recent_Files();
void Write_Recent_Files();

}  // namespace vantor2006
