// The seven system applications of the settings — the editor, the browser and
// the PostScript, PDF, BMP, HGL and CIF viewers — defined in a dialog and
// used: files of known kinds, of the user's kinds and the settings file in
// the editor, exports and chosen files in the viewers, the suite's
// documents in the PDF reader, web pages and local documents in the
// browser, and the help file. Every start is an argument vector made
// without waiting; an application that is not defined or not found gives
// its message and starts nothing.
#pragma once

#include <span>
#include <string>

#include "tlvr_realwin.h"

namespace vantor {

// The program a setting names: the setting without trailing blanks, its
// enclosing quotes (a double or a single quote first and last) removed.
std::string application_path(const std::string& setting);
// The program exists: a path holding a separator names a file; a bare name
// is looked for on the search path, as the start finds it.
bool application_exists(const std::string& path);

// "Define system applications:": the seven settings shown and, on OK, taken
// from their fields (click_on_ok set); Cancel keeps them all.
void define_system_applications();
// A Browse button of that dialog (item 3, 6, ... 21): the chosen program's
// full path goes into the row's field; the dialog goes on (1).
int browse_exe(std::span<tlvr::realwin::Dialog_t> items, int item);

// After an export of kind "BMP", "PS", "EPS" or "HGL": asks whether to open
// it in its viewer, and does on OK.
void launch_appli(const std::string& kind);
// The export viewers: the last export of the kind (chosen when there is
// none) in the viewer of the settings.
void run_ps_viewer();
void run_bmp_viewer();
void run_hgl_viewer();
// The viewers of the menus, kind "PDF", "POSTSCRIPT", "BITMAP", "HGL" or
// "CIF": the file last chosen or written (chosen when there is none).
void run_viewer(const std::string& kind);
// A document of the suite ("docs", then "tutorials" of the suite's
// directory) in the PDF reader.
void run_pdf_reader(const std::string& document);
// The page of a key (a web page of the program or the suite, a local HTML
// document, or any address as it is) in the browser.
void launch_browser(const std::string& key);
// The address a browser key stands for.
std::string browser_address(const std::string& key);

// A file of a known kind ("*.*", "*.pcr", "*.pik", "*.dic", "*.inp",
// "*.ito", "*.sat") chosen and opened in the editor; its extension decides
// which last input it becomes.
void edit_file(const std::string& kind);
// A file of user kind n (1 to 4) of the settings chosen and edited.
void edit_user_file(int n);
// The settings file in the editor, then the offer to quit (the changes are
// read at the next start).
void edit_vantor_set();
// The program's compiled help file, when it exists.
void vantor_hlp();

// The last SuperCell input chosen for editing (blank at start).
std::string& supercell_input_file();

}  // namespace vantor
