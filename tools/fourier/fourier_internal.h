// What the units of fourier share: the messages of a step, the place of a
// faulty line in a file, file-name pieces and the opening of files on free
// units.
#pragma once

#include <array>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "fourier.h"

namespace fourier {

// The numbers of a text by the one rule of every keyword reader (words
// split at blanks, tabs and commas up to a "!" comment, each word read whole:
// "3e1" is 30), in order up to the first word that is no number: each as a
// real and, when it is a whole number within an int, as that integer (else
// 0), with the word as written.
struct Line_Numbers {
  std::array<float, numbers_per_line> value{};
  std::array<int, numbers_per_line> integer{};
  std::array<std::string, numbers_per_line> word{};
  int n = 0;
  // A word that is no number ("2x", "abc", "1/2"), or more numbers than a
  // line holds: the reading stopped there, and `refusal` says why.
  bool unread = false;
  std::string refusal;
};
Line_Numbers numbers_of(std::string_view text);
// Whether the values read whole: every word a number (up to a "!"
// comment) and every number finite.
bool all_finite(const Line_Numbers& numbers);
// Whether a word reads as one number (an atom label must not).
bool reads_as_number(std::string_view word);
// The refusal of a directive's values: what the text holds instead of
// `least` to `most` numbers ("it holds 2 values, fewer than the 3 it
// takes", "'x' is not a number"); empty when it holds them.
std::string values_refusal(std::string_view text, std::size_t least, std::size_t most);

// An atom line of the directives or of the atoms file: the label (cut to
// label_width) and three to `most_numbers` numbers after it, x, y, z and the
// occupancy when there are exactly four (else 0). Appends the atom, or, when
// the list is full, gives the information full_text and skips the line.
// False, with the error raised, when the label reads as a number or the
// numbers are not what the line takes (the error coordinates_text and why).
bool take_atom_line(std::string_view text, std::size_t label_width, std::string_view coordinates_text,
                    std::string_view full_text, std::size_t most_numbers = numbers_per_line);

// The lines of an open file (or of a text a front end hands, read instead
// of the unit when `stream` is set) in turn, with the number of the last one
// read.
struct Numbered_Lines {
  explicit Numbered_Lines(int file_unit) : unit(file_unit) {}
  explicit Numbered_Lines(std::istream& text) : stream(&text) {}
  int unit = 0;
  std::istream* stream = nullptr;
  int line_number = 0;
  std::string record;  // the last line read, as it stands in the file
  // 0 with the next line, < 0 at the end of the file, > 0 on a read error.
  int next();
};

// While a front end reads the directives (Read_Fourier_Directives): the
// messages are kept here in order instead of shown, and the files the
// directives name are not opened (the run opens them).
inline std::vector<std::string>* kept_messages = nullptr;
inline bool opening_named_files = true;

// Sets Fourier_Error and shows the message as an error: into the listing
// when it is open, on the console otherwise.
void fourier_error(std::string_view message);
// The same on the console whatever is open (failures of the command line
// and of the files opened before the listing).
void fourier_console_error(std::string_view message);
// An information message, into the listing when it is open.
void fourier_info(std::string_view message);
// Tells where the faulty line of a file stands, and what it holds, after
// the error that it caused.
void report_faulty_line(std::string_view file, int line_number, std::string_view line);

// Whether the last component of a path holds a ".".
bool has_extension(std::string_view path);
// The path up to the first "." of its last component (the whole path when
// that component has none).
std::string path_stem(std::string_view path);

// Whether a file (or directory) of that name exists.
bool file_exists(const std::string& name);
// The first blank-separated word cut off the text, which keeps the rest.
std::string cut_word(std::string& text);

// Whether writing a file of that name would replace a file the run reads
// or writes: the input, reflection, atoms or maximum-entropy file, or the
// listing.
bool replaces_a_file_of_the_run(const std::string& name);

// Opens an existing file for reading on a free unit: the unit, or 0 when the
// file cannot be opened (the runtime's error state is left clear).
int open_for_reading(const std::string& name);
// The message of a file that open_for_reading refused: the caller's words
// and the name ("Opening the ATM Data File: x.atm"), or for a file that is
// there but cannot be read the reason ("The file x.atm cannot be read: it is
// a directory").
std::string opening_refusal(std::string_view what, const std::string& name);
// Closes the unit when it is open and sets it to 0.
void close_and_forget(int& unit);

}  // namespace fourier
