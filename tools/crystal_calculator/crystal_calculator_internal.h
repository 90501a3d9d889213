// What the calculator's units share besides the public header: the short
// names of the library modules they use, the texts of the generator entry
// of each option, and the input lines of the geometry options.
#pragma once

#include <array>

#include "crystal_calculator.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"
#include "tlvr_symmetry_tables.h"

namespace crystal_calculator {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
namespace st = tlvr::symmetry_tables;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

// The generator entry's questions and symbol fields, by option: its
// yes/no question, symbol question, symbol field and count question.
inline constexpr std::string_view from_tables = " Generators from International Tables ?(Y/[N]): ";
inline constexpr std::string_view count_of_generators = " Give the number of generators (max 10): ";
inline constexpr Generator_Entry_Texts group_entry_texts = {from_tables, " Give the space group symbol: ", 30,
                                                            count_of_generators};  // option 3
inline constexpr Generator_Entry_Texts hall_entry_texts = {
    from_tables, " Give the number or the space group symbol : ", 30, count_of_generators};  // option 4
inline constexpr Generator_Entry_Texts symbol_entry_texts = {from_tables, " Give the space group symbol : ", 12,
                                                             count_of_generators};  // option 7
// Option 5, its first and second sets.
inline constexpr std::array<Generator_Entry_Texts, 2> set_entry_texts = {{
    {" Generators from International Tables SET1 ?(Y/[N]): ", " Give the space group symbol (SET1)  : ", 20,
     " Give the number of generators SET 1 (max 10): "},
    {" Generators from International Tables SET2 ?(Y/[N]): ", " Give the space group symbol (SET2)  : ", 20,
     " Give the number of generators SET 2 (max 10): "},
}};

// The geometry options' answer lines (80 characters).
inline constexpr std::size_t geometry_line_width = 80;

// Writes the prompt and reads one line into a field of 80 characters; false
// when it is blank (or input ended: the option is left), else the line
// left-adjusted.
bool ask_geometry_line(std::string_view prompt, std::string& line);

// The values read in free format from one line; false when the line does not
// give them all (what follows them is ignored).
template <class... T>
bool read_values(std::string_view line, T&... values) {
  fio::Runtime_Error_Kept kept;
  return fio::read_list(line, values...) == 0;
}

// Miller indices and lattice rows the geometry options take: larger ones
// are refused as unreadable, so that their products stay within integers.
inline constexpr int largest_index = 10000;
bool indices_in_range(const cs::Vec3<int>& h);

// When no cell has been given: the message and the pause, and false.
bool require_cell();

// The close of a result: the line " " in free format and the pause.
void end_of_result();

// What one line prompt of an option gives: its values, a blank line (leave
// the option) or an unreadable line (after the error text and the pause:
// a new pass).
template <class... T>
Answer ask_numbers(std::string_view prompt, std::string_view error, T&... values) {
  std::string line;
  if (!ask_geometry_line(prompt, line)) return Answer::leave;
  if (read_values(line, values...)) return Answer::given;
  write_line(error);
  pause();
  return Answer::again;
}

// Integer lattice components as reals.
inline cs::Vec3<float> as_real(const cs::Vec3<int>& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

}  // namespace crystal_calculator
