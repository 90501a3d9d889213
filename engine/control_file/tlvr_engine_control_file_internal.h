// Machinery the units of the control-file reader share: the start and end of
// the line reader and its debug listing, quiet list-directed reads, the
// record readers of the general and pattern lines that the driver calls at
// its steps, and the pieces of a data-file name.
#pragma once

#include <climits>  // INT_MIN, INT_MAX
#include <cmath>    // isfinite
#include <initializer_list>
#include <iterator>  // size
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>  // is_arithmetic_v, remove_cvref_t
#include <variant>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine::detail {

// Forgets the line count and any line given back; the listing is off.
void Start_Line_Reader();
// The texts of the real values read (Text_Read_For), as the line reader
// keeps them.
std::map<const void*, Value_Text>& Texts_Read();
// The debug listing "debug_PCR.lst" (replaced), its first line the title;
// every line read afterwards is copied to it once. Stays off when the file
// cannot be created.
void Open_Debug_Listing(std::string_view title);
void Close_Debug_Listing();
bool Debug_Listing_On();
// Writes a line of another file's reading into the debug listing when it is
// on.
void Write_Debug_Line(std::string_view line);

// A list-directed read of the text into the targets that leaves the runtime's
// error state alone; true when every target got a value.
template <class... T>
bool read_list_quietly(std::string_view text, T&&... targets) {
  fortran_io::Runtime_Error_Kept kept;
  return fortran_io::read_list(text, targets...) == 0;
}

// ------------------------------------------------- the line reader
// One line reader serves every record reader of the control file: it reads
// unit 1 with one line of look-ahead that can be given back, counts the lines
// consumed (so that findfmt's messages give true line numbers) and copies each
// line once to the debug listing when the title asks for one.

// The next line (cut to 512 characters, every tab made a blank), counted and
// echoed; false at the end of the file or on a read error (the error state is
// left to the caller).
bool Read_Text_Line(std::string& line);
// Gives back the line read last: the next read returns it again. Only one
// line can be given back at a time.
void Give_Back_Line();
// A data line as the reader expects it: the fields findfmt checks, one
// letter per value ("i" integer, "f" real, a digit n a text of at most n
// characters), what the line is and the labels of its values as the file's
// comment line above it gives them, one word each; both name the line in a
// refusal. A line holds every field (`least` of them where the later ones
// may be left out) and no value more (`most` of them where the fields run
// longer than the values the line takes): its values end at its end or at a
// remark, a word that begins with "!" or "#". A line that ends before its
// values, or holds a value more, is refused naming the line, what it was
// read as and the values it lacks or holds too many: a value missing is
// never read as 0.
//     const Line_Kind cycle_line{.fields = "ifffff", .what = "the cycle line",
//                                .labels = "NCY Eps R_at R_an R_pr R_gl"};
struct Line_Kind {
  std::string fields{};
  std::string what{};    // empty: the innermost Reading_Context names it
  std::string labels{};  // empty: the line is named by its fields alone
  int least = -1;      // -1: every field
  int most = -1;       // -1: every field
};

// The next data line, blank lines and lines beginning with "!" or "#"
// skipped, checked against its kind: its values counted and each field by
// findfmt; `format` reads the fields from `line`. False with the reader's
// error state set.
bool Read_Data_Line(const Line_Kind& kind, std::string& line, std::string& format);
// The next data line read into the targets, one per field, by the format
// findfmt gives; fields the line may leave out (past `least`) read as 0 or
// blank. False with the reader's error state set.
//     int nph = 0, cry = 0;
//     if (!Read_Data_Record({.fields = "ii", .what = "the phase line", .labels = "Nph Cry"}, nph, cry)) return;
template <class... T>
bool Read_Data_Record(const Line_Kind& kind, T&... targets);
// The values the data line read last as `kind` holds (before its remark),
// for a line whose count of values one of them decides: a line that holds
// fewer than that value asks for is refused as a line cut short of `least`
// values, one that holds more as a line of a value too many beyond `most`.
int Values_Of_Line_Read(const Line_Kind& kind);
void Refuse_Line_Cut_Short(const Line_Kind& kind, int least);
void Refuse_Value_Too_Many(const Line_Kind& kind, int most);
// The same for a line named by its fields alone.
template <class... T>
bool Read_Data_Record(std::string_view fields, T&... targets) {
  return Read_Data_Record(Line_Kind{.fields = std::string(fields)}, targets...);
}
// The next data line without taking it: the comment and blank lines before
// it are consumed, the line itself is given back, so that the next read
// returns it (its number is Control_Line_Count() + 1). False at the end of
// the file.
bool Peek_Data_Line(std::string& line);
// The number of lines consumed so far (the title is line 1).
int Control_Line_Count();

// What the reader is reading, for the message of a file that ends before the
// record it expects: the innermost context is named ("the codewords of atom
// Si of phase 1"); the contexts live as long as the object.
class Reading_Context {
 public:
  explicit Reading_Context(std::string what);
  ~Reading_Context();
  Reading_Context(const Reading_Context&) = delete;
  Reading_Context& operator=(const Reading_Context&) = delete;
  // The text named from now on.
  void rename(std::string what);
};

// The words of a data line as findfmt separates them (blanks, commas, tabs).
std::vector<std::string> Data_Words(std::string_view line);

// A word that is a finite real number and nothing else ("0.5", "5e-1",
// "5d-1"; not "nan", "inf" or "1e999").
bool Real_Number_Word(std::string_view word, double& value);

// The line every refusal of the reader ends with: " => Please check your
// input file at line:     12 !".
std::string Check_Line_Text(int line);

// A count as the reader's limit errors write it: in `width` columns, or whole
// after a blank when it is wider.
std::string Count_Text(long long n, int width = 4);

// The reader's own error: the code and its lines, written from line 1.
void Set_Reader_Error(int code, std::initializer_list<std::string_view> lines);
// A count of the line read last checked against its range before it is
// used: outside lo..hi the reader's error (code 100) names the count, its
// value and the range with the name of its limit, and the line; false then.
//     if (!Count_Within(n, 0, Dimension_Limits.MaxPARAM, "Number of refined parameters", "MaxPARAM")) return false;
bool Count_Within(long long count, long long lo, long long hi, std::string_view what, std::string_view limit);
// The reader's own error added after the lines already stored (code 100).
void Append_Reader_Error(std::string_view line);
// True when set_spacegroup built the phase's group; otherwise the reading
// ends with the library's message, the phase and the line number (`what`
// names the symbol or the operators the group was built from).
bool Check_Group_Built(int phase, const crystallographic_symmetry::Group_Symmetry_Type& group,
                       std::string_view what);
// True when the reader's error code is set or the pending error is.
bool Reader_Failed();
// "phase 2 (its name, at most 20 characters)", or "phase 2" for a phase
// without a name: how the reader's refusals name a phase.
std::string Phase_Named(int phase);
// The read error of a line the reader reads itself: the end of the file gives
// code -1 with findfmt's end-of-file line for unit 1, anything else code 100;
// both with the line's number.
void Report_Line_Read_Error(bool end_of_file);

// A data line that findfmt passed but whose fields cannot be stored (an
// integer beyond 32 bits): the runtime's status as a read error of the line.
void Report_Field_Read_Error(const std::string& line, int status);
// A real field of the line read last that is no finite number once stored
// (1e400 overflows a real): the reader's error names the field, its text and
// the line.
void Report_Overflowing_Field(const std::string& line, std::size_t field);

// The place (from 0, a range counting as its elements) of the first real
// target that holds no finite number, or nothing.
template <class... T>
std::optional<std::size_t> First_Unbounded_Real(T&... targets) {
  std::vector<fortran_io::detail::In_Target> all;
  (fortran_io::detail::push_target(all, targets), ...);
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (const float* const* f = std::get_if<float*>(&all[k]); f && !std::isfinite(**f)) return k;
    if (const double* const* d = std::get_if<double*>(&all[k]); d && !std::isfinite(**d)) return k;
  }
  return std::nullopt;
}

// The same, giving the line read as well (for texts behind the fields).
template <class... T>
bool Read_Data_Record_With_Line(const Line_Kind& kind, std::string& line, T&... targets);
template <class... T>
bool Read_Data_Record_With_Line(std::string_view fields, std::string& line, T&... targets) {
  return Read_Data_Record_With_Line(Line_Kind{.fields = std::string(fields)}, line, targets...);
}

template <class... T>
bool Read_Data_Record(const Line_Kind& kind, T&... targets) {
  std::string line;
  return Read_Data_Record_With_Line(kind, line, targets...);
}

// Keeps the text each real target of the line read last was read from, by
// the target's place in the engine's data (Text_Read_For).
void Keep_Texts_Read(const std::string& line, std::string_view fields, const std::vector<const void*>& places,
                     const std::vector<bool>& single_reals);
// The same for a value the reader read into a variable of its own and then
// put in its place in the engine's data: the text of the value-th value
// (from 0) of the data line read last, kept for that place.
void Keep_Text_Of_Value(std::size_t value, const float& place);

template <class... T>
bool Read_Data_Record_With_Line(const Line_Kind& kind, std::string& line, T&... targets) {
  std::string format;
  if (!Read_Data_Line(kind, line, format)) return false;
  int status = 0;
  {
    fortran_io::Runtime_Error_Kept kept;
    status = fortran_io::read_formatted(line, format, targets...);
  }
  if (status != 0) {
    Report_Field_Read_Error(line, status);
    return false;
  }
  if (const std::optional<std::size_t> field = First_Unbounded_Real(targets...)) {
    Report_Overflowing_Field(line, *field);
    return false;
  }
  // Only a target of its own (a scalar, not an element of a table read
  // whole) is a place a value of the file is kept in; a table read whole
  // takes one field per element.
  std::vector<const void*> places;
  std::vector<bool> single_reals;
  const auto place_of = [&](auto& target) {
    using U = std::remove_cvref_t<decltype(target)>;
    if constexpr (std::is_arithmetic_v<U>) {
      places.push_back(&target);
      single_reals.push_back(std::is_same_v<U, float>);
    } else if constexpr (std::is_same_v<U, std::string>) {
      places.push_back(nullptr);
      single_reals.push_back(false);
    } else {
      places.insert(places.end(), std::size(target), nullptr);
      single_reals.insert(single_reals.end(), std::size(target), false);
    }
  };
  (place_of(targets), ...);
  Keep_Texts_Read(line, kind.fields, places, single_reals);
  return true;
}

// A bank value of a time-of-flight or energy-dispersive pattern that gives a
// bank angle inside (0, 180) degrees: 2 sin(theta) below 2.0, the angle 2theta
// from above 2.0 to below 180 (2.0 itself is 2 sin(theta) of 180 degrees).
bool Usable_Bank_Value(float value);

// The magnitude of a value read from the file, safe for the most negative one.
inline int magnitude(int n) { return n == INT_MIN ? INT_MAX : (n < 0 ? -n : n); }

// Before atom `read` + 1 of a phase of `nat` atoms: true when the next data
// line may be an atom line. A line whose first two words are numbers (the
// scale line of the profile block, in most files) is a line of another
// block: the reading ends with the reader's error that the phase has fewer
// atom lines than Nat, naming the file and the line.
bool Atom_Line_Ahead(int phase, int read, int nat);
// The atom line read last gives at least `numbers` numbers after the label
// and the type (before a "#" remark); otherwise the reading ends with the
// reader's error naming the atom, the phase and the line. A line cut short
// would read its missing coordinates, Biso and Occ as 0. `names` says which
// numbers the layout puts there (a magnetic atom's Mag and Vek first).
bool Atom_Line_Complete(int phase, int atom, std::string_view line, int numbers,
                        std::string_view names = "x, y, z, Biso and Occ");

// The atom line read last as `kind` (read with its label at least, the
// numbers it lacks left for Atom_Line_Complete to name) holds every field
// of its kind; otherwise the reading ends with the refusal of a line cut
// short.
bool Atom_Line_Whole(const Line_Kind& kind);

// ------------------------------------------------ atom layouts
// The atom lines of phase n in the atom slots first_atom .. first_atom +
// atoms - 1, by the layout of its type; each returns false with the reader's
// error state set. A SASH atom's record follows its form-factor lines.
bool Read_Ordinary_Atoms(int phase, int first_atom, int atoms);
bool Read_Sash_Record(int atom);

// Pieces the layouts share. The atom's label as its messages name it
// (" Atom Fe1"); a range warning with the label in six columns; the warnings
// of x, y, z, Biso and Occ (the coordinates of a nuclear-and-magnetic atom
// are checked in layered phases too, under their own prefix).
std::string Atom_Error_Text(int atom);
void Warn_Atom(std::string_view prefix, int atom, std::string_view suffix);
void Coordinate_And_Thermal_Warnings(int phase, int atom, bool nuclear_and_magnetic);
// Each atom of the slots first_atom .. first_atom + atoms - 1 whose
// coordinates lie within the site tolerance of a special position of its
// phase's group is placed on it, its coordinates as given kept in
// Given_Position: multiplicity, site symmetry, codes and constraints then
// all follow the site.
void Place_Atoms_On_Their_Sites(int phase, int first_atom, int atoms);
// A values line of n reals into the atom's Par slots first.., or its
// codeword line into the Code slots; a line whose layout holds fewer values
// (the last line of a multipolar form factor) holds `values` of them.
bool Read_Atom_Slots(int atom, int first, std::size_t n, bool codes, int values = -1);
// The beta line with its warnings and its codeword line of `code_fields`
// reals, the first six of which are kept.
bool Read_Betas(int atom, std::size_t code_fields);
// The four form-factor lines: Par and Code slots 19..32.
bool Read_Form_Factor_Lines(int atom);
// The text from the first "#" of the atom line, when it has one.
void Keep_Atom_Remark(int atom, std::string_view line);
bool Read_Symmetry_Mode_Lines(int phase);
bool Read_Rigid_Body_Atoms(int phase, int first_atom, int atoms);
bool Read_Magnetic_Atoms(int phase, int first_atom, int atoms);
bool Read_Multipolar_Atoms(int phase, int first_atom, int atoms);
bool Read_Moment_Set_Atoms(int phase, int first_atom, int atoms);

// ------------------------------------- records of the general lines
// Each returns false when the reading must end (the error state is set).

// Step 4: the NPATT line (already read, left-adjusted) and the weights line
// after it.
bool Read_Npatt_Header(const std::string& npatt_line);
// Step 4, single-pattern layout: the data file of pattern 1 that the
// control file names in its comment "! Files => DAT-file: <file>,  PCR-file:
// <code>" (the line the writer keeps in that layout), which is the run's
// unless a series supplies the data files (blank `named`: the file names
// none); then asks for the data file of pattern 1 when it has no name yet.
void Ask_For_Data_File_Name(std::string_view named);
// Step 6: the weights of the refined patterns brought to a sum of 1.
void Normalise_Pattern_Weights();
// Step 8: the general and pattern flag lines, the weighting lines and (NPATT
// layout) the data-file names.
bool Read_Flag_Lines();
// Step 10: the settings forced for runs that are not powder least squares.
void Force_Non_Powder_Settings();
// Step 11: the resolution-file names of the patterns with Res not 0.
bool Read_Resolution_File_Names();
// Step 12: each pattern's background sign and limits, then its resolution
// file.
bool Check_Limits_And_Read_Resolution_Files();
// Step 13: the output flag lines with the profile-points file names.
bool Read_Output_Flag_Lines();
// Step 15: the settings forced for global searches, single crystals and the
// sequential mode.
void Force_Search_And_Sequential_Settings();
// Step 17: the cycle line; in the single-pattern layout it also gives the
// range of pattern 1.
bool Read_Cycle_Line(Range_Values& cycle_line_range);

// ------------------------------------------------ keywords of a text
// Keywords of the VARY and FIX lines are whole words, separated by blanks or
// commas, in the case written.
bool has_keyword(std::string_view text, std::string_view keyword);
// The number of a numbered keyword such as "back_6": the word that begins
// with the prefix and goes on with the number, or the prefix alone followed
// by the number as the next word. Nothing when the keyword is absent or its
// number cannot be read.
std::optional<int> numbered_keyword(std::string_view text, std::string_view prefix);

// The first part of the pattern blocks: the count of refined parameters and
// the instrument and background records of every powder pattern of a
// least-squares run. False with the reader's error state set.
bool Read_Pattern_Instrument_Lines();

// The number of items of the text: runs of the separator between them count
// once, leading blanks do not count, and the last character counts only as
// the successor of the one before it.
int Count_Line_Items(std::string_view text, char separator = ' ');

// The name and extension (with its dot, at most 6 characters) of a data-file
// text, split at the last "." of its file part; without one the extension is
// blank.
void split_data_file_name(std::string_view text, std::string& name, std::string& extension);
// The pattern number as the reader's messages end with it (three columns).
std::string pattern_number_text(int pattern);
// The line of the control file that gave Nph (0 before it is read).
int Phase_Count_Line();

// ------------------------------------------------ magnetic operators
// A magnetic operator by the grammar of the MSYM lines: an optional keyword
// MSYM or DSYM, three components of u, v and w (either case) and, after a
// third comma, its phase, 0 when the text ends after the third component;
// a remark after "!" is no part of it. With `invertible` a matrix of
// determinant 0 does not read either. False when the text does not read so,
// `reason` then the message that says why.
bool Read_Magnetic_Operator(std::string_view text, crystallographic_symmetry::Mat3<int>& rotation, float& phase,
                            bool invertible, std::string& reason);
// The signed index of a rotation (times -1 for an improper one or a time
// reversal) in the table of the phase's group, read by its symmetry block:
// the cubic table, or the hexagonal one for a hexagonal group; 0 with the
// library's reason when it is none of them.
int Group_Rotation_Index(int phase, const crystallographic_symmetry::Mat3<int>& m, std::string& reason);

}  // namespace tlvr::engine::detail
