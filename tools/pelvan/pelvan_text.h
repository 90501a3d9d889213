// The text routines of pelvan: words split at a set of delimiters with
// backslash escapes, blank compaction and removal, case conversion that
// leaves quoted parts alone, texts to numbers with a status, numbers to texts
// by an edit descriptor, "name = value" lines, trailing zeros of number
// texts, matching brackets, the next significant line of a file, and small
// editing operations.
//
// A text is a fixed-length field: its length is its size(), its trimmed
// length the position of its last non-blank character. Routines that give a
// text back write it into the caller's string blank-padded or cut to that
// string's size. Positions are numbered from 1, as users count them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pelvan {

// Status codes of the text-to-number conversions (any other non-zero value
// is the status of the failed list-directed read, negative for a blank text).
inline constexpr int exponent_without_digits = 3;
inline constexpr int number_out_of_range = 15;

// The words of the text between the delimiters (the characters of the set);
// a backslash makes the next character an ordinary one. Two delimiters in a
// row give an empty word, a delimiter at the start an empty first word, one
// at the end no word after it; a blank next to another delimiter counts once.
// count receives the number of words found; only the first words.size() are
// stored, each cut to word_width characters, the other places blanked.
void Split_Into_Words(std::string_view text, std::string_view delimiters, std::span<std::string> words, int& count,
                      std::size_t word_width = std::string::npos);

// The first word of the text (backslashes kept); the text keeps the rest,
// left-adjusted. delimiter (when given) receives the delimiter that ended
// the word, a blank when none. A blank text leaves the word unchanged.
void Split_First_Word(std::string& text, std::string_view delimiters, std::string& word,
                      char* delimiter = nullptr);

// Each backslash dropped, the character after it kept whatever it is.
void Remove_Escapes(std::string& text);

// Left-adjusted, each run of blanks and tabs one blank, control characters
// dropped.
void Compact_Blanks(std::string& text);

// Left-adjusted, every character of code 32 or below dropped.
void Remove_Blanks(std::string& text);

// Copies of the trimmed text with the letters changed outside the parts
// quoted by an apostrophe or a double quote.
std::string Upper_Case_Unquoted(std::string_view text);
std::string Lower_Case_Unquoted(std::string_view text);

// The number of the text and a status: 0, exponent_without_digits,
// number_out_of_range or the status of the failed read. The value changes
// only with status 0. Integers take the nearest whole number, halves away
// from zero.
void Text_To_Double(std::string_view text, double& value, int& status);
void Text_To_Real(std::string_view text, float& value, int& status);
void Text_To_Integer8(std::string_view text, long long& value, int& status);
void Text_To_Integer(std::string_view text, int& value, int& status);

// The value written with the edit descriptor ("F10.3", "I5"), left-adjusted;
// a write that fails leaves the text as it was.
void Format_Double(double value, std::string& text, std::string_view descriptor);
void Format_Real(float value, std::string& text, std::string_view descriptor);
void Format_Integer8(long long value, std::string& text, std::string_view descriptor);
void Format_Integer(int value, std::string& text, std::string_view descriptor);

// One list-directed record " name = value" on the unit, the value formatted
// with the descriptor and its trailing zeros trimmed.
void Write_Named_Double(int unit, std::string_view name, double value, std::string_view descriptor);
void Write_Named_Real(int unit, std::string_view name, float value, std::string_view descriptor);
void Write_Named_Integer8(int unit, std::string_view name, long long value, std::string_view descriptor);
void Write_Named_Integer(int unit, std::string_view name, int value, std::string_view descriptor);

// Trailing zeros of the decimal part removed ("12.5000" 12.5, "100." 100.0,
// "0.1000E+01" 0.1E+01); integer texts stay as they are.
void Trim_Trailing_Zeros(std::string& text);

// Shifted left (count < 0) or right (count > 0), freed places blank.
void Shift_Text(std::string& text, int count);
// The trimmed substring inserted before position (1..length + 1); any other
// position leaves the text unchanged.
void Insert_Text(std::string& text, std::string_view substring, int position);
// The first, or every, occurrence of the substring (with its trailing blanks)
// loses the substring's trimmed length of characters. A blank substring
// leaves the text unchanged.
void Remove_Substring(std::string& text, std::string_view substring);
void Remove_All_Substrings(std::string& text, std::string_view substring);

// The next line of the unit that is neither blank nor a comment ("!" first),
// left-adjusted and cut before a later "!"; status of the failed read
// otherwise (end of file included).
void Read_Significant_Line(int unit, std::string& line, int& status);

// Position of the partner of the bracket at position ("(" ")", "[" "]",
// "{" "}", "<" ">"), searching forward from an opener and backward from a
// closer. Any other character, or no partner, writes a message on the
// console and leaves matching unchanged.
void Find_Matching_Delimiter(std::string_view text, int position, int& matching);

// The first character is a letter A-Z or a-z; a digit 0-9.
bool Is_Letter(std::string_view text);
bool Is_Digit(std::string_view text);

}  // namespace pelvan
