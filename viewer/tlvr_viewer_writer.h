// The scene-file writer: the scene as a scene file in the grammar the reader
// reads back, one line per object with fixed-width fields, in the order
// background, cell, box, view, space group (or the operators of a group the
// tables do not name), atoms, bond records, the magnetic block (written also
// when empty) and the polyhedra; and the listing of the magnetic moments of
// every magnetic atom in every cell of the box.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_viewer_quaternions.h"

namespace tlvr::viewer {

// The lines of the scene file of the current scene seen along `view`.
std::vector<std::string> Scene_File_Lines(const Quaternion& view);

// The section writers, each the lines of one list of the scene.
std::vector<std::string> Atom_Lines();
std::vector<std::string> Bond_Lines();
std::vector<std::string> Magnetic_Block_Lines();
std::vector<std::string> Polyhedra_Lines();

// Writes the scene to the file (trailing blanks of the name ignored),
// replacing it whole: the text goes to a temporary file beside it that is
// then renamed over it, so a failure leaves the old file as it was. A file
// open in the program's editor is refused. A refusal or a failure raises the
// scene's save-error flag, puts the message into its status text and shows
// it in an error box; a good save lowers the flag and clears the text.
// True when the file was written.
bool Write_Scene_File(std::string_view file_name, const Quaternion& view);

// Whether the file is open in the program at this moment (the editor window
// of the scene file); the program's commands answer it.
bool File_Open_In_Program(std::string_view file_name);

// The listing of the magnetic moments: the lattice, the propagation vectors,
// the operators, and for every magnetic atom every generated position with
// every lattice translation that keeps it in the box, the moment of each
// Fourier component, their sum and the total moment.
std::vector<std::string> Magnetic_Moment_Listing();
void List_Magnetic_Moments(std::ostream& out);

}  // namespace tlvr::viewer
