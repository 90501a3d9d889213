// Text handling shared by every input reader of the suite: case, blanks,
// words, numbers (with standard deviations), file-name pieces, free units,
// text files as lines, keyword lines, the free-format data-line reader, and
// fractions, axis-code combinations and setting transformations.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"

namespace tlvr::string_utilities {

// ---------------------------------------------------------------------------
// Module error state, shared by all routines of the module.
inline bool string_error = false;
inline std::string string_error_message;  // at most 150 characters

void init_err_string();

// Width of the line buffer of number_lines and of the lines of a text file
// held in memory.
inline constexpr std::size_t file_line_width = 256;

// ---------------------------------------------------------------------------
// Case and blanks. A text's declared length is its size; trailing blanks
// carry no meaning.
std::string l_case(std::string_view text);
std::string u_case(std::string_view text);
void lcase(std::string& text);
void ucase(std::string& text);
// The text begins with the prefix, letter case ignored (the library's one
// case-blind prefix test, shared with the text runtime).
using text::starts_with_nocase;
// The text with its leading blanks moved to its end (declared length kept).
std::string left_adjusted(std::string_view text);
std::string pack_string(std::string_view text);
// A text of outside input as a message may echo it: control bytes written
// as \xNN, and cut after max_length characters of the text, "..." then
// marking the cut.
std::string printable_excerpt(std::string_view text, std::size_t max_length = 40);

// ---------------------------------------------------------------------------
// Substrings and words.

// Occurrences of the trimmed substring; two counted occurrences may share a
// character ("aa" is found 3 times in "aaaa"). A blank substring counts 0.
int string_count(std::string_view text, std::string_view substr);

// The part before the last occurrence of the trimmed substring, or the
// trimmed text when it does not occur.
std::string strip_string(std::string_view text, std::string_view substr);

// Start positions (from 1) of every occurrence of the trimmed substring,
// overlaps included. At most pos.size() are stored; more occurrences set the
// module error. A blank substring or text gives 0.
void get_substring_positions(std::string_view text, std::string_view substr, std::span<int> pos,
                             int& nsubs);

// Replaces every occurrence of `substr` by `repl` in the text, which keeps
// its declared length. The warning is blank unless a piece was too long.
void sstring_replace(std::string& text, std::string_view substr, std::string_view repl,
                     std::string& warning);

// True when the first n1 members of set1 all occur among the first n2 of
// set2 (n1 == n2 required). Elements of one array share its first element's
// declared length.
bool equal_sets_text(std::span<const std::string> set1, int n1, std::span<const std::string> set2,
                     int n2);

// Cuts the first blank-delimited word off the line (which keeps its declared
// length). The optional outputs are the rest length, the word and its length.
void cutst(std::string& line, int* rest_length = nullptr, std::string* word = nullptr,
           int* word_length = nullptr);

// Splits a line into blank-delimited words; a word in double quotes stays
// whole. Capacity is words.size().
void getword(std::string_view line, std::span<std::string> words, int& count);

// Every number of the line: its single-precision value and the integer part
// of its mantissa. Capacity is the smaller of the two arrays.
void getnum(std::string_view line, std::span<float> values, std::span<int> ints, int& count);

// ---------------------------------------------------------------------------
// Files.
void get_basename(std::string_view path, std::string_view separator, std::string& basename);
void get_dirname(std::string_view path, std::string& directory);
void get_extension(std::string_view path, std::string& extension, bool with_dot = true);
void get_logunit(int& lun);
void number_lines(std::string_view filename, int& n, std::string_view start_text);
void number_lines(std::string_view filename, int& n);
// Reads lines 1..nlines of the file into lines(1..nlines), each cut to
// line_width characters.
void reading_lines(std::string_view filename, int nlines, std::span<std::string> lines,
                   std::size_t line_width = file_line_width);

// ---------------------------------------------------------------------------
// Numbers with standard deviations and keyword readers.

// Every number of the line with the standard deviation written after it in
// parentheses, 5.4321(12) giving 5.4321 and 0.0012 (0 when none is written).
void getnum_std(std::string_view line, std::span<float> values, std::span<float> std_devs,
                int& count);

// The value with its standard deviation, value(digits), in a text of
// `width` characters.
void setnum_std(float value, float std_dev, std::string& text, std::size_t width = 40);

// The keyword readers search lines first..min(last, lines.size()) (numbered
// from 1) for the first line, not a comment, in which the keyword stands as
// a word. `first` becomes that line's number as each reader says.
void read_key_str(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                  std::string& text, char comment = ' ');
void read_key_strval(std::span<const std::string> lines, int& first, int last,
                     std::string_view keyword, std::string& text, char comment = ' ');
void read_key_strval(std::span<const std::string> lines, int& first, int last,
                     std::string_view keyword, std::string& text, std::span<float> values,
                     std::span<int> ints, int& count, char comment = ' ');
void read_key_value(std::span<const std::string> lines, int& first, int last,
                    std::string_view keyword, std::span<float> values, std::span<int> ints,
                    int& count, char comment = ' ', std::string* text = nullptr);
void read_key_valuestd(std::span<const std::string> lines, int& first, int last,
                       std::string_view keyword, std::span<float> values,
                       std::span<float> std_devs, int& count, char comment = ' ');

// ---------------------------------------------------------------------------
// The numbers of a keyword line, one rule for every program that reads
// keyword lines: the words after the keyword, split at blanks, tabs and
// commas (a comma separates values, as the list-directed reader has it), up
// to a "!" that begins a comment, are each one number, written [sign] digits
// [. digits] [e, E, d or D [sign] digits] with a digit before the exponent
// (".5" and "5." are numbers; "2x", "3..5", "1e", "0,05" as one value,
// "nan" and "inf" are none), no larger than a real holds; and they are as
// many as the keyword takes. `refusal` says what the words hold instead:
//   "'2x' is not a number"
//   "it holds 2 values, more than the 1 it takes (a decimal comma separates two values: write 0.05)"
//   "it holds no value, fewer than the 1 it takes"
// and is empty when the numbers were read.
struct Keyword_Numbers {
  std::vector<double> values;
  std::string refusal;
  bool read() const { return refusal.empty(); }
};
// With `fractions`, a word may also be a fraction (keyword_number_or_fraction
// below), where the field takes one.
Keyword_Numbers read_keyword_numbers(std::string_view text, std::size_t least, std::size_t most,
                                     bool fractions = false);
// A keyword line cut at its keyword, by the one rule of every program that
// reads keyword lines: blanks and tabs before the keyword are passed over; the
// keyword runs up to the first blank, tab or comma, alike ("QMAX 25",
// "QMAX<tab>25" and "QMAX,25" all give the keyword QMAX), and the run of
// blanks, tabs and commas after it is one separator ("QMAX<tab><tab>25",
// "QMAX <tab>25" and "QMAX , 25" are the same line); `rest` is the text after
// that run (the values, as keyword_value_words splits them), empty when the
// keyword ends the line. The positions are those of the line
// given, from 0, so that a caller holding the same line in another case (an
// upper-case copy) cuts it at the same places.
inline constexpr std::string_view keyword_separators = " \t,";
struct Keyword_Line_Cut {
  std::string_view keyword;
  std::string_view rest;
  std::size_t keyword_start = 0;  // where the keyword begins
  std::size_t rest_start = 0;     // where the rest begins (the line's length when none)
};
Keyword_Line_Cut cut_keyword_line(std::string_view line);
// The words of the values of a keyword line, split and cut at a comment as
// above, for lines that hold texts among their numbers.
std::vector<std::string> keyword_value_words(std::string_view text);
// The text of a keyword line's values up to a "!" that begins a remark, the
// blanks and tabs around it left out: a symbol or a name where the format
// has remarks after its values ("P 63/m m c   ! average structure").
std::string_view text_before_remark(std::string_view text);
// One word as a number by the rule above; nullopt when it is none.
std::optional<double> keyword_number(std::string_view word);
// One word as a whole number (a number with no fraction, within an int);
// nullopt otherwise.
std::optional<int> keyword_whole_number(std::string_view word);
// Why a word is no whole number of a field, as the refusals say it:
//   "'abc' is not a number", "'2.5' is not a whole number",
//   "'2147483648' is beyond the largest whole number, 2147483647";
// empty when it is one (as keyword_whole_number reads it).
std::string keyword_whole_number_refusal(std::string_view word);
// One word as a number or a fraction of two numbers ("1/2", "-3/4"), where a
// field takes fractions; nullopt for anything else (a zero denominator,
// "1//2", "1/2/3").
std::optional<double> keyword_number_or_fraction(std::string_view word);
// The place of a keyword line as the refusals name it: " in line <n> of
// <file>" (" in line <n>" without a file; empty for line 0).
std::string keyword_line_place(int line, std::string_view file);
// The refusal of a keyword line in the one form every program gives it:
// "<keyword><place> takes <what>: <why>: <the line as written>".
std::string keyword_line_refusal(std::string_view keyword, std::string_view place, std::string_view takes,
                                 std::string_view why, std::string_view written);

// ---------------------------------------------------------------------------
// Free-format data-line reader.

// Explanation lines of an input error: the engine's readers add their own
// lines and print lines 1..count when they stop.
inline constexpr int message_lines_capacity = 5;
inline constexpr std::size_t message_line_width = 132;
struct Message_Lines_Type {
  int count = 0;
  std::array<std::string, message_lines_capacity> lines;  // each at most 132 characters
};

// Puts the text into line count + 1 and raises count; a full record drops its
// oldest line so that the newest explanation is always kept.
void add_message_line(Message_Lines_Type& record, std::string_view text);

// Result of the last findfmt call: 0 success, -1 end of file, -100 - s for a
// read error with system status s, 1..12 the errors of the message table.
inline int findfmt_status = 0;
inline int findfmt_line_number = 0;
// The fields the last line analysed held; the fields of the mask beyond them
// read as 0 or blank.
inline int findfmt_fields_found = 0;
inline Message_Lines_Type findfmt_messages;

// Capacity of the format text findfmt builds.
inline constexpr std::size_t findfmt_format_length = 512;

// Reads the next data line from `lun` (or analyses `line` when lun <= 0),
// checks it against the field codes and builds the format that reads it.
// Every tab of the line becomes a blank, in `line` too, so that fields
// separated or indented by tabs read as blanks would.
void findfmt(int lun, std::string& line, std::string_view fields, std::string& format,
             int debug_unit = 0);
void init_findfmt(int start_line = 0);
void inc_linenum(int n);
// Rewrites findfmt_messages with the lines of the current findfmt_status.
void findfmt_err(std::string_view line, int position);
// Message of a findfmt status, -2 (read errors) to 12, written trimmed.
std::string_view findfmt_message_text(int status);

// Number of columns a simple numeric format such as (3F10.4,2X,I5) reads.
void numcol_from_numfmt(std::string_view format, int& columns);

// ---------------------------------------------------------------------------
// Fractions, axis-code combinations and setting transformations. Failures
// set the module error state.
//
// Fraction texts. A value integral within epsg is written as an integer; else
// as the first fraction n/d within epsg of its magnitude, numerators tried in
// the outer loop and denominators in the inner (one-digit rules: n 1..9, d
// 2..9; two-digit rules: n 1..24, d 2..24), so 0.5 is 1/2 and never 2/4; else
// as a decimal. Numbers too wide for their fields are asterisks.
//
//               integral            fraction    decimal
//   one-digit   "+" I2  |  I3       +n/d, -n/d  "+" F7.3 (v >= 0) | F8.4
//   two-digit   "+" I3  |  I4       +nn/dd      "+" F9.4 (v > 0)  | F10.4
//   (first form for v > 0, second for v <= 0; blanks removed)
//       get_fraction_1dig(0.1f)  -> "+0.100"     get_fraction_1dig(-0.1f) -> "-0.1000"
//       get_fraction_2dig(-7/24) -> "-7/24"      get_fraction_1dig(0.f)   -> "0"

// The number text of the one-digit rules, "+" kept.
void get_fraction_1dig(float value, std::string& text);
std::string get_fraction_1dig(float value);
// The number text of the two-digit rules, "+" kept.
void get_fraction_2dig(float value, std::string& text);
std::string get_fraction_2dig(float value);
// The same text as a view, valid until the next fraction text of the thread;
// `spare` holds the text when the view is of it.
std::string_view get_fraction_2dig_view(float value, std::string& spare);

// The three components in parentheses, separated by commas, without "+"
// signs and blanks: (0.5, 0, -1/3) -> "(1/2,0,-1/3)", (0.1, 0, 0) -> "(0.100,0,0)".
void frac_trans_1dig(const std::array<float, 3>& v, std::string& text);
// The same by the two-digit rules: (0.1, 0, 0) -> "(1/10,0,0)".
void frac_trans_2dig(const std::array<float, 3>& v, std::string& text);
// Both texts returned, cut to `width` characters.
std::string frac_trans_1dig(const std::array<float, 3>& v, std::size_t width = std::string::npos);
std::string frac_trans_2dig(const std::array<float, 3>& v, std::size_t width = std::string::npos);

// ---------------------------------------------------------------------------
// Reading fractions and combinations.

// The value of a fraction or decimal text: "3/4" 0.75, "-0.25", a blank text
// 1, "+" 1, "-" -1. A part that is not a number (or a zero denominator)
// gives 0 and " The provided symbol is illegal: " with that part. The error
// state is not cleared first.
void read_fract(std::string_view text, float& value);

// Positions (from 1) of the separator character in the text, outside parts
// in double quotes. Positions beyond the capacity of the array are not
// recorded; count is the number recorded.
void get_separator_pos(std::string_view text, char separator, std::span<int> positions,
                       int& count);

// The coefficients of a linear combination of the three codes (such as
// "abc" or "xyz"): "2a-b" -> (2, -1, 0), "-a+1/2c" -> (-1, 0, 0.5),
// "x+1/2" -> (1, 0, 0) (constants add nothing). A code met twice, or more
// than three signs, sets " The provided symbol is illegal: " with the text.
void get_num_string(std::string_view text, std::array<float, 3>& v, std::string_view codes);

// The matrix whose row k holds the coefficients of the k-th comma-separated
// part of the symbol ("a+b,-a+b,c"). Clears the error state first.
void get_mat_from_symb(std::string_view symbol, std::array<std::array<float, 3>, 3>& matrix,
                       std::string_view codes);

// Matrix and origin shift of a setting transformation, the matrix part and
// the origin part separated by the fourth code ("abc;" when none is given),
// in either order: "a+b,-a+b,c;1/2,0,0" and "0,0,1/4;b,c,a" both read.
// Errors: " No appropriate separator (;) is present in the input string:"
// with the text (nothing written); " Bad matrix setting...: " with the
// matrix error (the origin is still read); " Bad origing setting...: " with
// the error of a component, " :: " and the origin part; " Bad origin
// setting...: " with the origin part when it has not exactly two commas (the
// origin left as it was).
void get_transf(std::string_view text, std::array<std::array<float, 3>, 3>& matrix,
                std::array<float, 3>& origin, std::optional<std::string_view> codes = std::nullopt);

}  // namespace tlvr::string_utilities
