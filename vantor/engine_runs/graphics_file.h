// The graphics file (.PGF): the whole plot as "#"-keyed text lines (the X
// space and Y scale, the legends and their places, the ranges and
// graduations, the excluded regions, grid, frame, colours and fonts) and one
// block per curve with its features and its points; the template (.TPL) is
// the same without file names, counts and points and carries the look of a
// profile plot. last.pgf keeps the plot at exit. The reader takes these
// files and those the refinement engine writes.
#pragma once

#include <string>

namespace vantor {

// The file the plot is kept in at exit: last.pgf in the program's directory
// (VANTOR), or in the current directory when there is none.
std::string last_pgf_file();

// Mode "last": the plot into last_pgf_file(), without a dialog; "save" a
// graphics file and "PRF_template" a template, each named in a save dialog
// (a name without "." gets ".PGF" or ".TPL"), then "<name> file has been
// created". Nothing is written when the dialog is cancelled or the name is
// blank; a file that cannot be written is reported and any file of that
// name is left as it was.
void save_as_pgf(const std::string& mode);
// The graphics file (or, with `template_file`, the template) of the current
// plot written to `path`, through a scratch file beside it renamed into
// place; false (nothing written, a file already there unchanged) when it
// cannot be written.
bool write_pgf_file(const std::string& path, bool template_file);

// Reads a graphics file: mode "TPL" (its first three characters) a template
// (the file vp.scroll_name(SCROLL_TEMPLATE)), any other the graphics file
// vp.current_file_name. Lecture_ok tells whether it was read; on failure a
// message names the file and the line, and the store is as it was before.
void lecture_fichier_pgf(const std::string& mode);

}  // namespace vantor
