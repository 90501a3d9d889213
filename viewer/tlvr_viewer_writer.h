// The scene-file writer: the scene as a scene file in the grammar the reader
// reads back, one line per object with fixed-width fields, in the order
// background, display settings, cell, box, view, space group (or the
// operators of a group the tables do not name), atoms, bond records, the
// magnetic block (written also when empty) and the polyhedra; and the listing of the magnetic moments of
// every magnetic atom in every cell of the box.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_viewer_quaternions.h"

namespace tlvr::viewer {

// The scene file as the writer puts it together: its lines, and the first
// thing of the scene that the file cannot hold so that it reads back as the
// scene holds it (a value that is no number, a word that holds a keyword of
// the grammar or that the reader would split or join, a line longer than
// the reader takes), which refuses the save. Every number is written in its
// fixed field where that reads back as the value held, else in the shortest
// form that does, with a blank before it.
struct Scene_File_Text {
  std::vector<std::string> lines;
  std::string refusal;
};

// The scene file of the current scene seen along `view`.
Scene_File_Text Compose_Scene_File(const Quaternion& view);

// The section writers, each adding the lines of one list of the scene.
void Write_Atom_Lines(Scene_File_Text& out);
void Write_Bond_Lines(Scene_File_Text& out);
void Write_Magnetic_Block(Scene_File_Text& out);
void Write_Polyhedra_Lines(Scene_File_Text& out);

// Writes the scene to the file (trailing blanks of the name ignored),
// replacing it whole: the text goes to a temporary file beside it that is
// then renamed over it, so a failure leaves the old file as it was. A file
// open in the program's editor, and a scene the file cannot hold, are
// refused; nothing is written then. A refusal or a failure raises the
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
