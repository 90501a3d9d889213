// The scene-file reader: a scene file (.pxt, or a QZF file in the same
// grammar) as written by the refinement engine, the stacking-fault program
// or the viewer itself, turned into the scene. The file is read once from
// top to bottom and every object is built the moment its line is read, but
// for what depends on the lines around it: when a cell or group line came
// after atom or bond lines, the atoms' positions are generated again in the
// last cell and group after the last line; the bonds are found again there
// when such a line or an atom line came after a bond line; and the
// polyhedra are built after the last line, over all the atoms and bonds, in
// the order of their lines. MOLECULE acts on the whole file.
//
// The grammar, in short: only the first 256 characters of a line count;
// leading blanks are removed; a line beginning with "!" or "#" is a comment.
// Keywords are compared in upper case. The keyword of an object line (BKG,
// BOX, CELL, SPACEG, SPGR, GENR, ATOM, MATOM, BOND, CONN, POLY, LATTICE, K,
// KVECT, SYMM, MSYM, SKP) is the line's first word, as the writers put it,
// and its argument text is what follows that word as written: a label, name
// or operator text that holds a keyword's letters stays a word of its line.
// The options of an object line (COLOR, RADIUS, NODISPLAY, MULTIPLE, EDGE,
// EDGECOL, ENVELOP, ENVELOPCOL, SCALE, GROUP), the view keywords and the
// switches (MOLECULE, ARROW_DISP, SPHERICAL, MAGCENT, the marks of an
// operator listing) are found anywhere in the line, the first occurrence
// only, several on one line. Numbers are read in free format (blanks or commas between,
// "/" ends the values early); a value that does not read makes that keyword
// alone fail. In the texts of ATOM, MATOM, CELL and SKP, stretches from "(" to
// the next ")" are dropped (standard deviations). A magnetic block runs from
// a line beginning with "{" (or holding MAG_STRUCTURE) to one beginning with
// "}" (or holding END_MAG_STRUCTURE). GENR, K, KVECT, MSYM and SKP lines come
// in runs of consecutive lines; the first line of a run's end is read again
// as a line of its own.
//
// A QZF file (extension .qzf, any case) is read in this grammar, but for
// its CELL, SPACEG, SPGR and ATOM lines (outside a magnetic block): these
// are read by the library's QZF line readers, as every program reads a QZF
// file (each value whole, exactly six cell values, only numbers after an
// atom's symbol up to the first option or switch, a symbol that makes a
// group, cut to 20 characters), a line they refuse refusing the file in
// their words; an atom within the site tolerance of a special position of
// the group is placed on it, as they place it (in the last group when a
// group line comes after atom lines).
#pragma once

#include <string>
#include <string_view>

#include "tlvr_viewer_quaternions.h"

namespace tlvr::viewer {

struct Scene_Read_Result {
  bool opened = false;      // false: the file could not be opened (the scene kept whole)
  bool refused = false;     // opened, but no scene: the scene is as it was
  bool not_text = false;    // refused as no text: error_line holds a byte no text holds
  bool read_error = false;  // the reading stopped at a line that could not be read
  int error_line = 0;       // that line's number (or the damaged line's)
  // Refused as damaged: what of the line at error_line does not read (its
  // keyword and the value, named, with the line as written).
  std::string damage;
  int lines = 0;            // lines read
};

// Reads the scene file. A file that cannot be opened leaves the scene as it
// was, its group too (`opened` false). A file that holds no line
// of the grammar (no comment, no keyword, no block: an empty file, another
// kind of file) is refused and the scene stays as it was, its group too; so
// is a file that is no text (a zero byte or another control character but
// tab, line and page ends, carriage return and the end-of-file mark).
// So is a file with a damaged object line: a CELL, BOX, BKG, ATOM, MATOM,
// BOND, CONN, POLY line (K, KVECT and SKP inside a magnetic block) whose
// values do not all read as the grammar takes them; the first one is told.
// Otherwise the group becomes "P 1", the box the default, and the atoms, bonds, magnetic
// atoms, polyhedra and magnetic structure are emptied; the cell is kept
// unless the file sets one. With a view, the orientation is reset to the
// identity and the file's view keywords may set it; without one it stays and
// those keywords are skipped. A read error ends the reading as if the file
// ended there; everything read before it stays (a read error before any line
// of the grammar refuses the file).
Scene_Read_Result Read_Scene_File(std::string_view file_name, Quaternion* view = nullptr);

// The message of a failed or refused read, naming the file (and the line of
// a read error); blank when the reading went well.
std::string Scene_Read_Message(std::string_view file_name, const Scene_Read_Result& result);

// How the reader takes the words and names of object lines from their
// argument texts (the text after the keyword), for the writer to make sure
// that what it writes reads back: the label (10 characters) and element
// symbol of an ATOM or MATOM text; the two names and the distances of a BOND
// or CONN text (false when a value does not read); the label of a POLY text.
void Atom_Line_Names(std::string_view text, std::string& label, std::string& element);
bool Read_Bond_Arguments(std::string_view text, std::string& name1, std::string& name2, float& dmin, float& dmax);
bool Read_Poly_Label(std::string_view text, std::string& label);

// The first option, view keyword or switch that the text holds (compared
// in upper case, also inside a longer word), as the grammar writes it:
// a word of a line that holds one acts as that keyword. Blank when none.
std::string Keyword_In(std::string_view text);

// The element symbol of word 2 of an ATOM or MATOM line: its leading letters,
// at most two, blank-padded ("O2-" gives "O ", "FE3+" "FE", "Mn" "Mn"); a word
// that does not begin with a letter keeps its first two characters.
std::string Element_Of_Word(std::string_view word);

}  // namespace tlvr::viewer
