// The magnetic space-group data base of kesmag: the tables of the 1651
// magnetic space-group types read from the text data base installed with the
// suite, the binary copy of the same tables, and the reports on one group.
//
// Units behind this header:
//   magnetic_database_text.cpp     the reader of "magnetic_data.txt"
//   magnetic_database_binary.cpp   the binary copy "magnetic_data.bin"
//   magnetic_database_reports.cpp  the full report, the listing and the records of a group
//
// Matrices are math_3d::Mat3<int>, stored by rows (element (i, j) numbered
// from 1 at m[i-1][j-1]); both files give them column after column. Texts are
// held without their trailing blanks, cut to the widths of their fields;
// leading blanks are kept (the symbol searches compare them).
//
// Every list of an entry holds exactly as many elements as its count says.
// For a type-4 group the OG part of the data base gives the operator count,
// the site count and the site headers again, and those values are kept for
// both settings: the BNS lists are then cut or filled with blank elements to
// the counts of the OG part.
#pragma once

#include <array>
#include <iosfwd>  // std::ostream of the group records
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_math_3d.h"  // Mat3, Vec3

namespace magnetic_database {

using tlvr::math_3d::Mat3;
using tlvr::math_3d::Vec3;

// ---- Capacities of the data base ---------------------------------------------
inline constexpr int group_count = 1651;
inline constexpr int nonhexagonal_operator_count = 48;
inline constexpr int hexagonal_operator_count = 24;
inline constexpr int max_operators = 96;
inline constexpr int max_lattice_translations = 6;
inline constexpr int max_sites = 27;
inline constexpr int max_positions = 96;

// Widths of the text fields.
inline constexpr std::size_t operator_name_width = 8;
inline constexpr std::size_t operator_symbol_width = 10;
inline constexpr std::size_t label_width = 12;
inline constexpr std::size_t symbol_width = 14;

// OG families whose point operators are those of the hexagonal table.
inline constexpr int first_hexagonal_family = 143;
inline constexpr int last_hexagonal_family = 194;

// ---- Records -----------------------------------------------------------------

struct Point_Operator_Row_Type {
  int number = 0;      // the row's own number, its position in its table
  std::string name;    // 8 characters
  std::string symbol;  // 10 characters
  Mat3<int> matrix{};
  friend bool operator==(const Point_Operator_Row_Type&, const Point_Operator_Row_Type&) = default;
};

// Component i is numerators[i] / denominator (single precision where used).
struct Rational_Vector_Type {
  Vec3<int> numerators{};
  int denominator = 1;
  friend bool operator==(const Rational_Vector_Type&, const Rational_Vector_Type&) = default;
};

struct Magnetic_Operator_Type {
  int point_operator = 0;  // row of the hexagonal table (OG families 143 to 194), else of the other
  Rational_Vector_Type translation;
  int time_reversal = 1;   // +1, or -1 for an operator combined with time reversal
  friend bool operator==(const Magnetic_Operator_Type&, const Magnetic_Operator_Type&) = default;
};

// One position of a Wyckoff site: the operator applied to the point x, y, z
// and to the components of a magnetic moment.
struct Magnetic_Position_Type {
  Rational_Vector_Type translation;
  Mat3<int> crystal_matrix{};
  Mat3<int> magnetic_matrix{};
  friend bool operator==(const Magnetic_Position_Type&, const Magnetic_Position_Type&) = default;
};

struct Wyckoff_Site_Entry_Type {
  int position_count = 0;  // 0 to 96
  int multiplicity = 0;
  std::string letter;      // 1 character
  std::vector<Magnetic_Position_Type> bns_positions;  // position_count of them
  std::vector<Magnetic_Position_Type> og_positions;   // type 4 only: position_count of them
  friend bool operator==(const Wyckoff_Site_Entry_Type&, const Wyckoff_Site_Entry_Type&) = default;
};

struct Magnetic_Group_Entry_Type {
  std::array<int, 2> bns_number{};  // family, serial within the family
  std::string bns_label;            // 12 characters, "45.237"
  std::string bns_symbol;           // 14 characters
  std::array<int, 3> og_number{};   // family, second number, Litvin serial number
  std::string og_label;             // 12 characters, "55.4.444"
  std::string og_symbol;            // 14 characters
  int magnetic_type = 0;            // 1 to 4; only 4 changes what is stored
  Mat3<int> og_bns_matrix{};        // type 4 only
  Rational_Vector_Type og_bns_origin;  // type 4 only
  int operator_count = 0;           // one count for both settings
  std::vector<Magnetic_Operator_Type> bns_operators;  // the common description for types 1 to 3
  std::vector<Magnetic_Operator_Type> og_operators;   // type 4 only
  int bns_lattice_count = 0;
  std::vector<Rational_Vector_Type> bns_lattice;
  int og_lattice_count = 0;  // type 4 only
  std::vector<Rational_Vector_Type> og_lattice;
  int site_count = 0;        // one count for both settings
  std::vector<Wyckoff_Site_Entry_Type> sites;
  friend bool operator==(const Magnetic_Group_Entry_Type&, const Magnetic_Group_Entry_Type&) = default;
};

// ---- Module data ---------------------------------------------------------------
// Empty until one of the readers succeeds; a failing reader leaves it as it
// was. Row k of a table and entry k of the groups are at1(table, k).

inline std::array<Point_Operator_Row_Type, nonhexagonal_operator_count> Nonhexagonal_Point_Operators{};
inline std::array<Point_Operator_Row_Type, hexagonal_operator_count> Hexagonal_Point_Operators{};
inline std::vector<Magnetic_Group_Entry_Type> Magnetic_Groups;  // group_count entries once read
// The Wyckoff positions of the full report in mx, my, mz notation.
inline bool Mxmymz_Operators = false;

// Error state of the binary copy: a failing routine sets the flag and the
// message and returns; the caller tests the flag.
inline bool magdb_error = false;
inline std::string magdb_error_message;
void init_err_magdb();

// Names of the data base and of its binary copy.
inline constexpr std::string_view database_file_name = "magnetic_data.txt";
inline constexpr std::string_view binary_file_name = "magnetic_data.bin";

// ---- The text data base ----------------------------------------------------------

// The path of the text data base under an installation directory (trailing
// blanks dropped, a separator added when it has none): <dir>/Docs/magnetic_data.txt.
// The folder of the data base as the user's shell names it: "$PRADEX/Docs",
// or "%PRADEX%\\Docs" where the separator is the backslash.
std::string database_folder_hint();
std::string database_path(std::string_view installation_directory);

// Fills the module data from the data base under $PRADEX, or the one the
// running program finds beside it (see Read_Magnetic_Database_Of). ok is
// true when the whole file was read; otherwise message says why: PRADEX
// undefined or blank and no data base beside the program (after the console
// lines that say so), the file that cannot be
// opened, a point operator out of its numbering, or the file, line, group
// block and item of a malformed value, a count beyond the capacities or the
// end of the file inside a record.
void Read_Magnetic_Database(bool& ok, std::string& message);
// The same for a program whose executable stands in program_directory: the
// data base of the installation PRADEX names, else the first one beside the
// program, in the root of its build tree (Docs/magnetic_data.txt there) or
// one folder up from it (an installation); the three lines and the message
// about PRADEX only when PRADEX is not set and none of these holds it.
void Read_Magnetic_Database_Of(std::string_view program_directory, bool& ok, std::string& message);

// The same from a named file (the reading behind Read_Magnetic_Database).
void read_magnetic_database_file(const std::string& path, bool& ok, std::string& message);

// ---- The binary copy ---------------------------------------------------------------

// Writes the module data to "magnetic_data.bin" in the working directory,
// replacing an earlier file. A file that cannot be written sets the error
// state and is removed.
void Write_Magnetic_Database_Bin();

// Fills the module data from "magnetic_data.bin" in the working directory.
// A missing, short or damaged copy sets the error state (the message names
// the file, the group and the item) and leaves the module data as it was.
void Read_Magnetic_Database_Bin();

// ---- Reports on one group ------------------------------------------------------------
// number is the entry, 1 to 1651. The point-operator names follow the
// library's Hexa_Axes, which the caller sets for the group.

// The OG-BNS transformation of a type-4 group, "(0,0,1/4; a,b,2c)", without
// trailing blanks.
std::string transformation_symbol(const Magnetic_Group_Entry_Type& group);

// The full report: without a unit on standard output in the console layout,
// with a unit in the file layout (lattice translations and positions one per
// line with their numbers).
void Write_Magnetic_Group(int number, std::optional<int> unit = std::nullopt);

// The compact listing on a unit, in u, v, w notation.
void Write_Magnetic_Group_Listing(int number, int unit);

// The same contents as a sequence of binary records on a stream opened by the
// caller, in u, v, w notation. No reader of these records exists in the
// suite: each record is framed as a plain block, a 4-byte little-endian
// length followed by that many bytes (4-byte little-endian integers and
// blank-padded texts of fixed width).
void Write_Magnetic_Group_Records(int number, std::ostream& out);

}  // namespace magnetic_database
