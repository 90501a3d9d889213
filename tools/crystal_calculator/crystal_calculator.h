// crystal_calculator, the interactive crystallographic calculator: the
// console conventions every screen follows, the principal menu, the Space
// Groups menu with its ten options, the Reflections menu, the Atomistics
// menu with the current structure and its ionic polarisation, and the
// Chemical Information menu, and the Geometry menu with its current cell.
//
// The dialogue runs on units 5 (answers) and 6 (screens) of the text
// runtime. Every question reads one whole line into a field of fixed width
// (cut when longer, blank-padded when shorter). The end of standard input
// counts as a blank answer at every question, so every option and menu is
// left in turn and the program ends through its closing pause; readers of
// free-format numbers stop there as well.
//
// The program remembers between questions only what the state block below
// shows: the end of input, the current structure and the geometry menu's
// current cell; the options keep
// nothing else from one run to the next.
#pragma once

#include <algorithm>  // max
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"

namespace crystal_calculator {

namespace cs = tlvr::crystallographic_symmetry;

// ------------------------------------------------------------------ state
// True once a read found the end of standard input; every later question
// then gets a blank answer at once.
inline bool input_ended = false;

// The current structure: the cell, group and atoms of the structure file
// read last, kept for the whole run, and its charge totals per cell (the
// negative one as a positive number). Structure_Loaded becomes true at the
// first successful read.
inline tlvr::crystal_metrics::Cell_Type Structure_Cell;
inline cs::Group_Symmetry_Type Structure_Group;
inline tlvr::atom_lists::Structure_Atom_List_Type Structure_Atoms;
inline bool Structure_Loaded = false;
inline float Positive_Charge = 0.0f;
inline float Negative_Charge = 0.0f;

// The current cell of the geometry options, whether one has been entered
// (or taken from the current structure), and the Cartesian frame choice
// handed to the cell builder ("A"/"a": x along a; "C"/"c": z along c).
inline tlvr::crystal_metrics::Cell_Type Geometry_Cell;
inline bool Geometry_Cell_Given = false;
inline char Cartesian_Choice = ' ';

// --------------------------------------------------- console conventions
inline constexpr int keyboard_unit = tlvr::fortran_io::stdin_unit;
inline constexpr int screen_unit = tlvr::fortran_io::stdout_unit;

// The program's title line, indented by five blanks on most screens.
inline constexpr std::string_view title_text = "CRYSTAL CALCULATOR - crystallographic calculations at the console";
inline constexpr int standard_title_indent = 5;
std::string title_line(int indent = standard_title_indent);

// The pause after results, and the one that closes the program.
inline constexpr std::string_view continue_text = " => Press <enter> to continue ...";
inline constexpr std::string_view close_text = " => Press <enter> to close the program ...";

// Clears the terminal when standard output is one (its clear sequence);
// piped output gets nothing, so scripted runs see plain lines.
void clear_screen();

// One line holding exactly the text.
void write_line(std::string_view text);
// A free-format line: one blank, then the texts one after the other.
void write_free_line(std::string_view text);
void write_free_line(std::string_view text1, std::string_view text2);

// A rule line: `lead` blanks and `count` signs "=".
std::string rule_line(int lead, int count);

// The head of a screen: the screen cleared, " ", the title line (indented
// by title_indent), " ", the heading lines, " ", " ".
void write_screen_head(std::span<const std::string_view> heading, int title_indent = standard_title_indent);

// A prompt, written without ending the line.
void write_prompt(std::string_view prompt);

// One line of standard input; false (and input_ended) at its end.
bool read_answer_line(std::string& line);

// Writes the prompt without ending the line and reads one line into a field
// of `width` characters (cut or blank-padded). The end of input gives a
// blank field.
std::string ask(std::string_view prompt, std::size_t width);

// The same with the whole line as the answer, however long.
std::string ask_line(std::string_view prompt);

// Pause with the text (Pause_For_Enter).
void pause(std::string_view text = continue_text);

// Writes the library's message of an error flag without its trailing
// blanks, then pauses.
void show_message_and_pause(std::string_view message);

// A menu answer (a field of two characters) left-adjusted and without
// trailing blanks: "" for a blank answer.
std::string menu_choice(std::string_view field);

// Values read in free format from the keyboard after the prompt: lines are
// read (empty ones passed over) until every value has been read, and what
// follows the last value on its line is ignored. Values that cannot be read
// write the prompt again. False at the end of input.
template <class... T>
bool ask_free_format(std::string_view prompt, T&... values) {
  namespace fio = tlvr::fortran_io;
  write_prompt(prompt);
  std::string records;
  std::string line;
  while (read_answer_line(line)) {
    records += line;
    records += '\n';
    int status = 0;
    {
      fio::Runtime_Error_Kept kept;
      status = fio::read_list(records, values...);
    }
    if (status == 0) return true;
    if (status > 0) {
      records.clear();
      write_prompt(prompt);
    }
  }
  return false;
}

// The generator count read in free format; an answer that is no whole
// number, or a negative one, writes the question again. The end of input
// gives 0.
int ask_count(std::string_view prompt);

// A menu: its lines (an empty text stands for the title line), then
// " OPTION: " and the choices run until a blank answer or "0". The answer
// is the line cut to two characters, or with whole_line the whole line,
// left-adjusted in both cases; one that names no choice redraws the menu.
struct Menu_Choice {
  std::string_view answer;
  void (*operation)();
};
void run_menu(std::span<const std::string_view> lines, std::span<const Menu_Choice> choices, bool whole_line = false);

// --------------------------------------------------------- principal menu
// The program's entry point; the status of a normal end, 0.
int Crystal_Calculator_Main();

// The Geometry menu: on entry it takes the current structure's cell when
// no cell has been given yet.
void Geometry_Menu();

// ---------------------------------------------------- Space Groups menu
void Space_Groups_Menu();

// What a question of an option leaves: go on with its result, leave the
// option, or start the option's screen again (after a message and pause).
enum class Answer { given, leave, again };

// The space-group question: the prompt, an answer in a field of `width`
// characters, the group built from the left-adjusted text. A build failure
// writes the library's message and pauses.
inline constexpr std::string_view space_group_prompt = " Space Group (HM/Hall/Num): ";
// The field holds the longest Hall symbols the program writes.
inline constexpr std::size_t space_group_width = 80;
Answer ask_space_group(cs::Group_Symmetry_Type& group, std::size_t width = space_group_width,
                       std::string_view prompt = space_group_prompt);

// The texts of one use of the generator entry.
struct Generator_Entry_Texts {
  std::string_view yes_no_question;
  std::string_view symbol_question;
  std::size_t symbol_width;
  std::string_view count_question;
};

// What the generator entry hands on: the symbol field (the typed symbol
// after a yes, blank after a no) and the generators (80 characters each:
// an operator of a setting may have a coefficient before every letter).
struct Generator_Entry {
  std::string symbol;
  std::vector<std::string> generators;
};

inline constexpr int max_generators = 10;
inline constexpr std::size_t generator_width = 80;
// Generators are shown in a field of 30 characters, a longer one whole.
inline constexpr std::size_t generator_shown_width = 30;
inline std::string shown_generator(std::string_view generator) {
  const std::string_view text = tlvr::text::trimmed(generator);
  return tlvr::text::pad_to(text, std::max(text.size(), generator_shown_width));
}
inline constexpr std::size_t generator_list_width = 140;

// The generator entry: from the built-in generator table of a standard
// group, or typed one by one. A count of 0 leaves; a symbol that the table
// does not hold writes " => " and the table's message and pauses (again).
Answer ask_generators(const Generator_Entry_Texts& texts, Generator_Entry& entry);

// A generator list of the table cut at each ";" into fields of
// generator_shown_width characters (wider ones whole).
std::vector<std::string> split_generator_list(std::string_view list);

// The "  => Generator #  i: " line of a generator shown from the table.
std::string generator_line(int i, std::string_view generator);

// The group of the entry's generators (mode "GEN", the entry's symbol); a
// failure writes the library's message and pauses, and gives false.
bool build_from_generators(const Generator_Entry& entry, cs::Group_Symmetry_Type& group);

// ------------------------------------------------------------ the options
void Space_Group_Information();             // 1
void List_Symmetry_Operators();             // 2
void Group_From_Generators();               // 3
void Hall_Symbol_From_Generators();         // 4
void Compare_Two_Groups();                  // 5
void Laue_Class_And_Point_Group();          // 6
void Symbols_Of_Operators();                // 7
void Convert_Operator_Notations();          // 8
void Nonstandard_Group_From_Generators();   // 9
void Group_In_New_Basis();                  // 10

// Option 6's result line (59 characters): the table's and the derived Laue
// classes and point groups in fields of five.
std::string laue_result_line(std::string_view table_laue, std::string_view table_pg, std::string_view laue,
                             std::string_view pg);

// Option 2: the 96 lines of 80 characters of a group's operators, odd ones
// in columns 1-39 and even ones in 40-80; only the lines that hold entries.
inline constexpr std::size_t operator_buffer_lines = 96;
inline constexpr std::size_t operator_line_width = 80;
inline constexpr std::string_view operator_file = "symoper.dat";
std::vector<std::string> operator_lines(const cs::Group_Symmetry_Type& group);

// Option 5, comparison [2]: the symbol and mode ("HMS" or "HAL") of the
// settings-table row that a typed number, Hermann-Mauguin symbol or Hall
// symbol names; an empty symbol when none does.
struct Table_Group {
  std::string symbol;
  std::string mode;
};
Table_Group table_group_of(std::string_view text);

// Option 9: a line of generators separated by ";" cut into at most ten
// generators of 80 characters.
inline constexpr std::size_t nonstandard_generator_width = generator_width;
std::vector<std::string> split_generator_line(std::string_view line);

// Option 9: the listing line of operator j of the transformed group.
std::string nonstandard_operator_line(int j, std::string_view op_text, std::string_view symbol);

// ----------------------------------------------------- Reflections menu
void Reflections_Menu();
void Asu_Reciprocal_Space();     // 1
void Reflections_To_Asu();       // 2
void Systematic_Absences();      // 3
void Equivalent_Reflections();   // 4
void Unique_Reflections_File();  // 5
void Reflection_Multiplicity();  // 6

// The distinct equivalents of a reflection with their phases: the typed
// reflection and phase first, then the images under operators 2 to
// Multiplicity in order, an index triple keeping the first phase met.
std::vector<tlvr::reflections_utilities::Hkl_Record_Type> equivalent_reflections(const cs::Vec3<int>& h, float phase,
                                                                                 const cs::Group_Symmetry_Type& group);

// ------------------------------------------------------ Atomistics menu
void Atomistics_Menu();
void Position_Multiplicity();  // 1
void Load_Structure();         // 2
void Show_Structure();         // 3
void Ionic_Polarisation();     // 4

inline constexpr std::string_view no_structure_text = " => A CIF or QZF file must read before using this option! ";

// The reader's mode of a structure file name: "CIF" when it holds ".cif",
// else "QZF" when it holds ".qzf", else "" (no structure file).
std::string structure_file_kind(std::string_view name);

// The charge totals of the current structure's atoms: an atom of charge
// above 0.01 adds Mult x charge to Positive_Charge, any other Mult x |charge|
// to Negative_Charge.
void set_charge_totals();

// A point of the symmetrised cell with its share of the atom's charge.
struct Charge_Point {
  cs::Vec3<float> x{};
  float q_eff = 0.0f;
};

// The orbit of an atom of charge q with its boundary copies: each orbit
// point with q shared among its copies (q/2, q/4 or q/8 for one, two or
// three zero coordinates), the copies appended after the orbit in the order
// they are made.
std::vector<Charge_Point> modified_orbit(std::span<const cs::Vec3<float>> orbit, float q);

// ---------------------------------------------- Chemical Information menu
void Chemical_Menu();
void Element_Table();

// The element of an answer: by atomic number when it holds exactly one
// number (the first row with it), else by its first two characters as a
// symbol. row 0 when none is found.
struct Element_Choice {
  int row = 0;  // 1 to 108 in the element table
  bool by_symbol = false;
};
Element_Choice element_of(std::string_view answer);

// The first k non-zero-counted oxidation states, each in three columns,
// in a text of 20 characters.
std::string oxidation_state_text(const std::array<int, 5>& states);

// ----------------------------------------------------------- Geometry menu
void Cell_Menu();                        // 1
void Zone_Axis_Of_Two_Planes();          // 2
void Angle_Two_Direct();                 // 3
void Angle_Two_Reciprocal();             // 4
void Angle_Reciprocal_Direct();          // 5
void Direct_To_Reciprocal_Direction();   // 6
void Reciprocal_To_Direct_Direction();   // 7
void Basis_Change_Cell();                // 8
void Zone_Planes_Special_Angles();       // 9
void Index_Trapezoid_Edges();            // 10
void Planes_At_Zone_Axis();              // 11
void Euler_Cartesian_Frame();            // 12

inline constexpr std::string_view no_cell_text = " -> The unit cell must be given first !";

// The primitive lattice rows of a plane up to a length, in the order
// found, with their lattice components, their Cartesian components in the
// plane frame (x along the first basis vector, y in the plane on the side
// of the second, z along their normal) and their lengths.
struct Plane_Vector_List {
  int count = 0;
  std::vector<float> lengths;
  std::vector<cs::Vec3<int>> uvw;
  std::vector<cs::Vec3<float>> cart;
};

// Which lattice a plane's vectors belong to.
enum class Plane_Lattice { direct, reciprocal };

// The angle in degrees of two Cartesian vectors of given lengths, the
// cosine clamped to [-1, 1].
float Angle_Cart_Vectors(const cs::Vec3<float>& p, float len_p, const cs::Vec3<float>& q, float len_q);

// The matrix taking the lattice components of a vector of the plane of a1
// and a2 to its Cartesian components in the plane frame; false (and M
// zero) when a1 and a2 span no plane.
bool Plane_Cartesian_Matrix(const cs::Vec3<float>& a1, const cs::Vec3<float>& a2,
                            const tlvr::crystal_metrics::Cell_Type& cell, cs::Mat3<float>& m, Plane_Lattice lattice);

// The rows i a1 + j a2 of the plane (i, then j, from -m to m), primitive and
// not longer than the limit: `value` angstrom for direct rows, 1/value for
// reciprocal ones (value a smallest d-spacing). The list is empty when a1
// and a2 span no plane, when the limit is not positive, or when the search
// box would pass max_plane_multiple multiples of a basis vector.
inline constexpr int max_plane_multiple = 50;
void Plane_Lattice_Vectors(const cs::Vec3<int>& a1, const cs::Vec3<int>& a2, float value,
                           const tlvr::crystal_metrics::Cell_Type& cell, Plane_Vector_List& list,
                           Plane_Lattice lattice);

// The frame u, v, w (the columns of Rz(phi) Ry(theta) Rz(chi)) of the Euler
// angles in degrees.
std::array<cs::Vec3<float>, 3> euler_frame(float chi, float phi, float theta);

// The angle in degrees of a cosine clamped to [-1, 1].
float angle_of_cosine(float cosine);

}  // namespace crystal_calculator
