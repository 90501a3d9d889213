// The options of a run: the parser of one option set, the UB-matrix file of
// -mat, the directive file read command by command, and the usage text.
#include <algorithm>  // replace, all_of, clamp
#include <charconv>   // from_chars
#include <cmath>    // fabs
#include <cstdlib>  // abs
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "odrin.h"
#include "odrin_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_numor_data.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"

namespace odrin {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
namespace nd = tlvr::numor_data;
using tlvr::text::stripped;
using tlvr::text::trimmed;
using detail::show_error;

namespace {

// Turns one option set into Run_Settings. Parse_Odrin_Arguments resets the per-run settings, cuts
// the command line where an option starts and hands the pieces from left to right to apply_option,
// which checks the values and leaves -num, -add and -mat to helpers. The first nonzero status
// stops the parse; whether instrument, numors and directory were given is tested only after the
// last piece, so these may come in any order. Settings outside the reset keep their values for the
// next parse. Joined_Command_Line and Next_Directive produce the text to parse, from program
// arguments and from a directive file.
constexpr std::size_t option_width = 10;
constexpr std::size_t code_width = 40;
constexpr std::size_t path_width = 1024;
constexpr int max_blocks = 5;
// Two numors for each of the max_blocks blocks; the two constants have to change together.
constexpr int max_numors_in_num = 10;

// The numbers of a value text, as getnum reads them.
struct Numbers {
  // values and ints are parallel: slot k holds the same number as a float and as an int. Only the
  // first count slots were read; the rest stay 0.
  std::vector<float> values;
  std::vector<int> ints;
  int count = 0;
};

// Words need a separator between them, so n characters hold at most (n + 1) / 2 words: "1 2 3" has
// 5 characters and 3 words, and gets 4 slots. Even an empty text gets 2 slots, so values[0] and
// ints[0] exist before count is checked.
Numbers numbers_of(std::string_view text) {
  // One slot per possible word: getnum never runs out of room.
  const std::size_t room = text.size() / 2 + 2;
  Numbers n;
  n.values.assign(room, 0.0f);
  n.ints.assign(room, 0);
  su::getnum(text, n.values, n.ints, n.count);
  return n;
}

// Whether the one number read is a whole number (1.5 is not).
bool whole(const Numbers& n) {
  return n.count == 1 && std::isfinite(n.values[0]) && n.values[0] == static_cast<float>(n.ints[0]);
}

// A value whose leading and trailing double quotes stand for blanks,
// left-adjusted and trimmed.
std::string unquoted(std::string_view value) {
  // Quotes become blanks first and the second strip removes them, together with blanks that stood
  // just inside them. A quote at one end only goes too, and a lone quote leaves an empty string.
  std::string v(stripped(value));
  if (!v.empty() && v.front() == '"') v.front() = ' ';
  if (!v.empty() && v.back() == '"') v.back() = ' ';
  return std::string(stripped(v));
}

// The directory of -dir: a leading quote makes the trailing one a blank too.
std::string directory_of(std::string_view value) {
  std::string v(stripped(value));
  if (!v.empty() && v.front() == '"') {
    v.front() = ' ';
    if (v.size() > 1 && v.back() == '"') v.back() = ' ';
  }
  // The cut to path_width comes before the separator is added, so a path of full length still ends
  // in '/'. An empty value stays empty and does not turn into "/", the root directory. For
  // example, "data" gives "data/", while a path already ending in '/' is kept.
  v = std::string(stripped(v)).substr(0, path_width);
  if (!v.empty() && v.back() != '/') v += '/';
  return v;
}

// A numor, a count of numors or a step of -num: a whole number written as
// one, its digits alone after an optional sign ("77777", "+5"; "7.7777e4",
// "77777.9" and "77777abc" are none, nor is 77777.0). nullopt for any other
// word; a number too large for any count is kept as the largest one.
std::optional<long long> whole_number_written(std::string_view word) {
  std::string_view digits = word;
  const bool negative = !digits.empty() && digits.front() == '-';
  // The sign is taken off by hand because std::from_chars accepts no leading '+'. A sign without
  // digits is refused by the next test.
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // On overflow std::from_chars leaves value as it was, here 0, so the largest number has to be
  // set explicitly. Its negative still fits a long long, which makes the negation below free of
  // overflow.
  if (error == std::errc::result_out_of_range) value = std::numeric_limits<long long>::max();
  return negative ? -value : value;
}

// Reads the value of -num by the count of its words: one numor, a range, a range with a step, or
// pairs of block ends. "100 110" gives one block 100 to 110, "100 110 2" adds the step 2, and "100
// 110 200 210" gives two blocks. next_piece matters only for the two-number form, where a
// following piece such as "-5" is the skip value.
int numor_blocks(std::string_view value, std::string_view next_piece, Run_Settings& s) {
  const std::vector<std::string> words = su::keyword_value_words(value);
  if (words.empty()) return 1;
  // Too many words set no block and still return success; the parse then ends at its test for
  // missing numors, unless an earlier -num of the same command gave blocks.
  if (words.size() > static_cast<std::size_t>(max_numors_in_num)) return 0;
  // Every word is a numor (or the step) written whole: one read as far as
  // it reads would name other numors than those typed.
  std::vector<long long> numbers;
  for (const std::string& word : words) {
    const std::optional<long long> number = whole_number_written(word);
    if (!number) {
      show_error("The numors of -num are whole numbers, written as such: " + su::printable_excerpt(word) +
                 " is none (-num " + std::string(stripped(value)) + ")");
      return 1;
    }
    numbers.push_back(*number);
  }
  const int count = static_cast<int>(numbers.size());
  // Four or more numbers are pairs of block ends, so an odd count leaves one end without its
  // partner. One and three have meanings of their own.
  if (count == 5 || count == 7 || count == 9) {
    show_error("The number of blocks for Numors are wrong!");
    return 1;
  }
  // This test runs on the long long values, before they are narrowed to int, so that a huge numor
  // is refused under the text typed and not silently clamped.
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (count == 3 && k == 2) continue;  // the step
    if (numbers[k] > largest_numor) {
      show_error("Numors above 999999 cannot be named in -num: " + words[k]);
      return 1;
    }
  }
  // The step of the three-number form fits an int whatever it is: one above
  // the largest numor steps past every numor after the first.
  std::vector<int> v;
  // Numors above the limit have been refused by now, so the upper bound acts on the step alone:
  // "100 110 2000000" gets the step 1000000. Negative numbers may be clamped as well, but stay
  // below 1 and fail the last check when they are numors.
  for (const long long number : numbers)
    v.push_back(static_cast<int>(std::clamp<long long>(number, -largest_numor - 1, largest_numor + 1)));
  if (count == 1) {
    s.blocks = {{v[0], v[0]}};
  } else if (count == 2) {
    // The ends may be typed in either order: "110 100" gives the block 100 to 110. The other forms
    // sort their ends likewise, so a block has first <= last.
    s.blocks = {{std::min(v[0], v[1]), std::max(v[0], v[1])}};
    std::string first_word(stripped(next_piece));
    first_word = first_word.substr(0, first_word.find(' '));
    // The next piece is normally another option, whose first word is no number and is ignored.
    // Only a numeric word counts as a skip value, and it must then be whole: "-5" is taken, "-5.5"
    // ends the parse.
    const Numbers k = numbers_of(first_word);
    if (!first_word.empty() && k.count == 1) {
      const std::optional<long long> skip = whole_number_written(first_word);
      if (!skip) {
        show_error("The value of numors to skip in -num is a whole number, written as such: " +
                   su::printable_excerpt(first_word) + " is none");
        return 1;
      }
      s.skip = true;
      // The '-' only led the value into a piece of its own, so the magnitude is kept: "-5" gives
      // 5. The bound makes the result fit an int.
      s.skip_value = static_cast<int>(std::min<long long>(std::llabs(*skip), largest_numor + 1));
      if (s.skip_value == 0) {
        show_error("The value of numors to skip in -num cannot be 0: " + first_word);
        return 1;
      }
    }
  } else if (count == 3) {
    s.blocks = {{std::min(v[0], v[1]), std::max(v[0], v[1])}};
    s.step = v[2];
    if (s.step == 0) {
      show_error("The step between numors in -num cannot be 0: " + std::string(stripped(value)));
      return 1;
    }
  } else {
    s.blocks.clear();
    for (int i = 0; i < count / 2 && i < max_blocks; ++i)
      s.blocks.push_back({std::min(v[2 * i], v[2 * i + 1]), std::max(v[2 * i], v[2 * i + 1])});
  }
  // One check after all the forms catches zero and negative numors in whichever block they stand.
  for (const Numor_Block& b : s.blocks) {
    if (b.first < 1 || b.last < 1) {
      show_error("Numors numbers are not valid!");
      return 1;
    }
  }
  return 0;
}

// Accepts three forms: nothing (add everything), T with a width, N with a count. Only the first
// letter of the word decides, in either case. s.add is set once the form has proved valid, so a
// refused -add does not switch adding on.
int addition_form(std::string_view value, Run_Settings& s) {
  std::string rest(stripped(value));
  if (rest.empty()) {
    s.add = true;
    return 0;
  }
  std::string word;
  // cutst moves the first word out of rest, so that only what follows the letter is read as
  // numbers: "T 2.5" leaves "2.5".
  su::cutst(rest, nullptr, &word);
  const Numbers n = numbers_of(trimmed(rest));
  const char kind = word.empty() ? ' ' : word.front();
  if (kind == 't' || kind == 'T') {
    if (n.count != 1) {
      show_error("The correct format for 'add' is: -add T dT");
      return 1;
    }
    // A width below 0.01, zero included, is raised to 0.01, so a given width differs from the 0
    // that the reset leaves.
    s.add_width = std::max(0.01f, n.values[0]);
  } else if (kind == 'n' || kind == 'N') {
    if (n.count != 1) {
      show_error("The correct format for 'add' is: -add N n");
      return 1;
    }
    // A count of zero or less becomes 1. Unlike add_width, add_count is not reset and stays for
    // later commands of a directive file.
    s.add_count = n.ints[0] > 0 ? n.ints[0] : 1;
  } else {
    show_error("The correct format for 'add' is: -add T dT  or -add N n");
    return 1;
  }
  s.add = true;
  return 0;
}

// Reads three rows of UB and, when a fourth line gives one, the wavelength.
void read_ub_file(Run_Settings& s) {
  // A file that cannot be opened or read does not fail the parse: the message goes to the console
  // and the run goes on.
  std::ifstream in(s.ub_file);
  if (!in) {
    fio::write_record(console_unit, "  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ");
    return;
  }
  std::string line;
  for (int i = 0; i < 3; ++i) {
    std::array<float, 3> row{};
    bool ok = static_cast<bool>(std::getline(in, line));
    if (ok) {
      std::istringstream words(line);
      // Three numbers must stand on each of the first three lines; anything after them on a line
      // is ignored. A short or blank line ends the reading.
      ok = static_cast<bool>(words >> row[0] >> row[1] >> row[2]);
    }
    if (!ok) {
      fio::write_record(console_unit, "  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
      s.ub_given = false;
      return;
    }
    // Rows are stored as they are read, so after a failure in a later row ub is part new and part
    // old. ub_given tells whether the matrix may be used.
    s.ub[static_cast<std::size_t>(i)] = row;
  }
  float wave = 0.0f;
  // The wavelength is optional: without a fourth line, or with one that does not start with a
  // number, the wavelength settings keep what they had.
  if (std::getline(in, line)) {
    std::istringstream words(line);
    if (words >> wave) {
      s.ub_wavelength = wave;
      s.ub_wavelength_given = true;
    }
  }
  s.ub_given = true;
}

// Tests the numbers read against low and high, both included, and puts the first one outside into
// bad for the message. With no numbers it returns true, so callers check the count themselves.
bool in_range(const Numbers& n, int low, int high, int& bad) {
  for (int k = 0; k < n.count; ++k)
    if (n.ints[static_cast<std::size_t>(k)] < low || n.ints[static_cast<std::size_t>(k)] > high) {
      bad = n.ints[static_cast<std::size_t>(k)];
      return false;
    }
  return true;
}

// One option with its value text; the next piece serves -num's skip value.
int apply_option(const std::string& option, std::string_view value, std::string_view piece,
                 std::string_view next_piece, Run_Settings& s) {
  // Read once for all options; those with a text value simply do not look at it.
  const Numbers n = numbers_of(value);
  if (option == "-inf") {
    s.information = true;
  } else if (option == "-ins") {
    // Four characters are kept, in the case typed. The comparison below uses an upper-case copy,
    // so "ks8" selects the single-crystal handling just as "KS8" does.
    const std::string name(trimmed(std::string(stripped(value)).substr(0, 4)));
    if (name.empty()) {
      show_error("The option -ins needs the name of the instrument (KX7, KW3, KU9, KV5, KT2, KS8, KR4 or KP1)");
      return 1;
    }
    s.instrument = name;
    const std::string upper = su::u_case(name);
    s.powder = !(upper == "KS8" || upper == "KR4" || upper == "KP1");
  } else if (option == "-num") {
    return numor_blocks(value, next_piece, s);
  } else if (option == "-dir") {
    s.directory = directory_of(value);
    if (!tlvr::system_helpers::test_directory(s.directory)) {
      show_error("  The Directory " + s.directory + "  doesn't exist!");
      return 1;
    }
    // The numor module keeps a directory of its own; it is told only after the test has passed, so
    // both name the same existing directory.
    nd::Instrument_File_Directory(s.directory);
  } else if (option == "-mat") {
    const std::string name(stripped(value));
    s.ub_file = name.empty() ? "ubfrom.raf" : name.substr(0, 80);
    read_ub_file(s);
  } else if (option == "-ver") {
    s.version = true;
  } else if (option == "-add") {
    return addition_form(value, s);
  } else if (option == "-cal") {
    s.calibration_file = unquoted(value).substr(0, path_width);
    // Opened only to learn whether the file can be read; its content is not looked at here, and
    // the stream closes at the end of this branch.
    std::ifstream probe(s.calibration_file);
    if (s.calibration_file.empty() || !probe) {
      show_error("  The calibration file is not found in " + s.calibration_file);
      return 1;
    }
  } else if (option == "-zer") {
    if (n.count != 1 || !std::isfinite(n.values[0])) {
      // A "-" starts the next option, so a negative number is no value.
      const std::string_view after = stripped(next_piece);
      if (stripped(value).empty() && !after.empty() && numbers_of(after).count >= 1)
        show_error("The option -zer needs one number, the zero shift: " + std::string(after) +
                   " starts with the - of an option, so a negative zero shift cannot be given");
      else
        show_error("The option -zer needs one number, the zero shift: " +
                   (stripped(value).empty() ? std::string("none is given") : std::string(stripped(value))));
      return 1;
    }
    s.zero_shift = n.values[0];
  } else if (option == "-ang") {
    s.angular_positions = true;
  } else if (option == "-prm") {
    s.permutation = true;
  } else if (option == "-fmt") {
    s.format_given = true;
    // A code is a whole number: 1.5 is none.
    if (n.count != 1 || !whole(n)) {
      show_error("Code not valid for Output Format!");
      return 1;
    }
    s.format = n.ints[0];
  } else if (option == "-yc") {
    // A wrong count of numbers fails without a message, as -dex and -cex also do when they get too
    // few.
    if (n.count != 2) return 1;
    s.year = n.ints[0];
    s.cycle = n.ints[1];
    // Values out of range do not end the parse: "1990 7" is stored, but the flag stays false, so
    // year and cycle are to be used only when it is set.
    s.year_cycle_valid = s.year >= 1973 && s.cycle >= 1 && s.cycle <= 6;
  } else if (option == "-dex") {
    if (n.count < 2) return 1;
    int bad = 0;
    // The range is checked before anything is marked, because number n goes to index n - 1 of a
    // vector of fixed size: 0 or 129 would write outside it. A list with one bad number therefore
    // excludes nothing.
    if (!in_range(n, 1, excluded_detector_count, bad)) {
      show_error("Detectors of -dex are numbered 1 to 128: " + std::to_string(bad));
      return 1;
    }
    // Marks are only ever set here and the reset does not clear them, so the exclusions of
    // successive directive commands add up. The cells of -cex behave the same way.
    for (int k = 0; k < n.count; ++k) s.excluded_detectors[static_cast<std::size_t>(n.ints[static_cast<std::size_t>(k)] - 1)] = true;
  } else if (option == "-cex") {
    if (n.count < 1) return 1;
    int bad = 0;
    if (!in_range(n, 1, excluded_cell_count, bad)) {
      show_error("Cells of -cex are numbered 1 to 6400: " + std::to_string(bad));
      return 1;
    }
    for (int k = 0; k < n.count; ++k) s.excluded_cells[static_cast<std::size_t>(n.ints[static_cast<std::size_t>(k)] - 1)] = true;
  } else if (option == "-cod") {
    if (stripped(value).empty()) {
      show_error("The Codefile is empty!");
      return 1;
    }
    s.code = tlvr::text::cut_to(unquoted(value), code_width);
  } else if (option == "-nor" || option == "-tor") {
    const bool monitor = option == "-nor";
    if (n.count != 1 || !std::isfinite(n.values[0])) {
      show_error(monitor ? "A value for Monitor normalization should be given!"
                         : "A value for Time normalization should be given!");
      return 1;
    }
    // The run normalises to a value above 0.01 only: a smaller one would
    // leave the pattern unnormalised without a word.
    if (!(n.values[0] > 0.01f)) {
      show_error("The value of " + option + " is the " + (monitor ? "monitor" : "counting time") +
                 " to normalise to, above 0.01: " + std::string(stripped(value)));
      return 1;
    }
    s.normalisation = n.values[0];
    // The sign carries the kind of normalisation: "-nor 60" stores 60 for the monitor, "-tor 60"
    // stores -60 for the counting time. normalisation holds the positive value in both cases, and
    // the last of the two options given wins.
    s.signed_normalisation = option == "-nor" ? n.values[0] : -n.values[0];
  } else if (option == "-per") {
    if (n.count != 1) {
      show_error("The instruction -per needs a value for percentage of contributing vertical cells for KV5!");
      return 1;
    }
    s.cell_percent = n.values[0];
  } else if (option == "-lab") {
    const std::string_view v = stripped(value);
    if (v.empty() || (v.front() != 't' && v.front() != 'T')) {
      show_error("At the moment the only option is -label T");
      return 1;
    }
    s.label = true;
  } else if (option == "-det") {
    if (n.count != 1 || !whole(n)) {
      show_error("Need the number of detector!");
      return 1;
    }
    s.detector = n.ints[0];
    s.detector_given = true;
  } else {
    // Whatever matches no name above ends the parse, and the whole piece is shown. -fil ends here
    // as well, so it must be handled before a command line reaches this parser.
    show_error(" Command line: " + std::string(stripped(piece)));
    return 1;
  }
  return 0;
}

}  // namespace

// Restores the first group of Run_Settings field by field. A field added to that group needs a
// line here, otherwise its value leaks into the next command of a directive file.
void Reset_Run_Settings(Run_Settings& s) {
  s.instrument.clear();
  s.powder = true;
  s.blocks.clear();
  s.step = 1;
  s.skip = false;
  s.skip_value = 0;
  s.directory.clear();
  s.calibration_file.clear();
  s.code.clear();
  s.information = false;
  s.version = false;
  s.add = false;
  s.add_width = 0.0f;
  s.label = false;
  s.format_given = false;
  s.format = 1;
  s.detector = 0;
  s.detector_given = false;
  s.year = 0;
  s.cycle = 0;
  s.year_cycle_valid = false;
  // Lies below the 0.01 that -nor and -tor demand, so it cannot be mistaken for a value that was
  // given.
  s.normalisation = -1.0f;
}

// Runs the reset, the cutting, the options and the final checks in that order. On failure the
// settings stay partly filled, and changes to the fields that are not reset remain.
int Parse_Odrin_Arguments(std::string_view command_line, Run_Settings& s) {
  Reset_Run_Settings(s);
  // One position per character at most: no table to run out of.
  std::vector<int> positions(command_line.size() + 1, 0);
  int count = 0;
  su::get_separator_pos(command_line, '-', positions, count);
  if (count <= 0) {
    show_error("Not valid arguments on the command line");
    return 1;
  }
  std::vector<std::string> pieces;
  for (int i = 0; i < count; ++i) {
    // The positions count from 1 and substr from 0. Each piece runs from its '-' up to the next
    // one, the last to the end of the line; text before the first '-' belongs to no piece and is
    // dropped.
    const std::size_t from = static_cast<std::size_t>(positions[static_cast<std::size_t>(i)] - 1);
    const std::size_t to = i + 1 < count ? static_cast<std::size_t>(positions[static_cast<std::size_t>(i) + 1] - 1)
                                         : command_line.size();
    pieces.emplace_back(command_line.substr(from, to - from));
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // A piece of numbers only is the negative value of the option before it.
    if (numbers_of(pieces[i]).count >= 1) continue;
    // An option ends at a blank, a tab or a comma alike; tabs between its
    // values separate them as blanks do.
    std::string piece = pieces[i];
    std::replace(piece.begin(), piece.end(), '\t', ' ');
    const su::Keyword_Line_Cut cut = su::cut_keyword_line(piece);
    const std::string word(cut.keyword);
    const std::string rest(tlvr::text::stripped(cut.rest));
    // Option names are compared in lower case, so "-NUM" and "-num" are the same; the values keep
    // their case, which file names need.
    const std::string option = su::l_case(word.substr(0, option_width));
    const std::string next = i + 1 < pieces.size() ? pieces[i + 1] : std::string();
    if (apply_option(option, trimmed(rest), pieces[i], next, s) != 0) return 1;
  }
  // These checks have to follow the loop, since an option may stand anywhere on the line. The
  // reset emptied all three fields, so values of an earlier command cannot satisfy them.
  if (s.instrument.empty()) {
    show_error("Instrument name was not provided!");
    return 1;
  }
  if (s.blocks.empty()) {
    show_error("No numors were written!");
    return 1;
  }
  if (s.directory.empty()) {
    show_error("Directory Data for Numors for Windows System have to be written!");
    return 1;
  }
  // Filled in last because -ins may come after -cod, and because a -cod of nothing but quotes can
  // leave the code empty.
  if (s.code.empty()) s.code = std::string(trimmed(s.instrument));
  return 0;
}

std::string Joined_Command_Line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) {
    // The search starts at index 1, so the '-' that opens an option does not count. "1.0e-5" reads
    // as one number and stays bare, while "ku9-run" is quoted, as the parser would otherwise cut
    // it at its dash.
    const bool inner_dash = a.size() > 1 && a.find('-', 1) != std::string::npos && numbers_of(a).count != 1;
    const bool quoted = a.size() >= 2 && a.front() == '"' && a.back() == '"';
    // A word that already holds a double quote is left alone, since a second pair around it would
    // break the pairing. An inner dash in a word starting with '-' does not lead to quotes, but a
    // blank does.
    const bool needs_quotes = !quoted && a.find('"') == std::string::npos &&
                              (a.find(' ') != std::string::npos || (inner_dash && a.front() != '-'));
    if (!line.empty()) line += ' ';
    line += needs_quotes ? "\"" + a + "\"" : a;
  }
  return line;
}

Directive_Result Next_Directive(Directive_Reader& reader, std::string& command) {
  command.clear();
  std::string line;
  for (;;) {
    // Any nonzero status counts as the end of the file. Lines gathered for an unfinished command
    // are then not run: the result is failed if no command was completed before, finished
    // otherwise.
    if (fio::read_record(reader.unit, line) != 0) {
      if (reader.processed == 0) return Directive_Result::failed;
      return Directive_Result::finished;
    }
    line = std::string(stripped(line.substr(0, path_width)));
    // The line has been stripped, so an indented "!" or "#" counts too. Such a line ends the whole
    // reading, even between continued lines; it is not passed over as a remark.
    if (!line.empty() && (line.front() == '!' || line.front() == '#')) return Directive_Result::finished;
    // A blank line finishes the reading only when nothing is gathered. After a line ending in "&"
    // it completes the command instead, through the code below.
    if (line.empty() && stripped(command).empty()) return Directive_Result::finished;
    const std::size_t amp = line.find('&');
    if (amp != std::string::npos) {
      // What follows the "&" on its line is dropped. The blank put in front keeps the last word of
      // one line apart from the first of the next: "-add &" and "-fmt 1" join to " -add  -fmt 1".
      command += " " + line.substr(0, amp);
      continue;
    }
    command += " " + line;
    // Counts completed commands only, which is what lets the end of the file tell an empty
    // directive file from one that is used up.
    ++reader.processed;
    return Directive_Result::command;
  }
}

void Set_Unpack_Command(std::string_view command) {
  const std::string_view c = stripped(command);
  // An empty or blank command restores the default, which must stay equal to the initial value in
  // the header. Others are cut to 80 characters, so a longer one would lose its last options.
  unpack_command = c.empty() ? "7z e -y" : std::string(c.substr(0, 80));
}

void Odrin_Usage() {
  // Each entry is written as one record, blank ones included to space the text. The list is kept
  // by hand beside apply_option: a new option has to be added in both places.
  static const char* const lines[] = {
      "  ",
      "  ODRIN PROGRAM",
      "  ================",
      "  The program ODRIN can be used for retrieving information on the NRX DataBase or for",
      "  creating corrected files from powder diffraction instruments (KX7, KW3, KV5,...)",
      "  ",
      "  The invocation of the program without arguments produces this information.",
      "  The minimal information for running the program is to provide as arguments the name of",
      "  the instrument and the numors.",
      "  ",
      "  List of possible arguments",
      "  If '-fil myfile' is provided as argument, the arguments containing the instructions",
      "  are written in myfile. In such a case the list of arguments can be extended over",
      "  several lines if each line ends with an ampersand '&', which is considered as a",
      "  continuation character. The arguments then finish with the first line without &.",
      "  ",
      "  Mandatory arguments",
      "  ",
      "  -ins   instrument_name     : Instrument name (KW3, KX7,...)",
      "  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. ",
      "                               If step < 0 the multiples of |nstep| are skipped",
      "         n1 n2 ... [n9 n10]  : Up to 5 blocks of range in Numors (2 blocks is the minimum)",
      "  ",
      "  -dir   pathdir             : The program search the data in directory 'pathdir' ",
      "  ",
      "  (Optionals):",
      "  -add                       : Adds all Numors",
      "  -add   [N n ]              : Adds blocks of n Numors between num1 and num2",
      "  -add   [T dT]              : Adds Numors with temperatures within a range of +/- dT ",
      "  -cal   filename            : File name of calibration data for the instrument (including path)",
      "  -zer   zero_shift          : Zero-shift to be applied before writing the data",
      "  -ang                       : Angular positions of calibration file are used for a banana detector",
      "  -prm                       : Permutation of alphas according to angular positions is used for a banana detector",
      "  -cod   Codefiles           : Prepends the content of 'codefiles' to the name of the files ",
      "                             : If not given, the instrument name is used for naming the files",
      "  -det   n                   : Create a file with the scan measured by detector n",
      "  -fil   file_instructions   : File containing the directives for run odrin program",
      "  -fmt   0|1|2               : 0 Convert the Numors to INSTR=0 ",
      "                             : 1 Convert the Numors to XYSigma Format (this is the default value)",
      "                             : 2 Convert the Numors to INSTR=5 Format (appropriate for KW3/KU9)",
      "  -inf                       : The program reads only the headers and produces a file called ",
      "                             : 'info_data_inst.inf', listing relevant info on the given numors",
      "  -lab   T                   : Appends the Temperature(in 0.01K) to the name of the files ",
      "  -nor   value               : Normalization value for Monitor normalization",
      "  -tor   value               : Normalization value for Time normalization",
      "  -dex   n_1  n_2 ...nexcl   : Identification numbers of detectors to be excluded ",
      "  -cex   n_1  n_2 ...nexcel  : Identification numbers of cells to be excluded (banana detector)",
      "  -per   value               : Percentage of vertical cells to add for integration (KV5)",
      "                             : (if not given, Value=100, then all the 128 cells contribute)",
      "                             : Example: -per 31.25 means 128*0.3125=40 central cells contribute",
      "  -yc    year cycle          : Year (4 digits) and cycle(1-4) integer numbers (needs NRX DataBase)",
      "  -mat  file_name            : The UB matrix (SXtals) is read from file file_name instead of using",
      "                             : that of the NUMOR. If file_name is not given, 'ubfrom.raf' is assumed",
      "  ",
      "  ",
      "  Examples of use of this program:",
      "  ",
      "  odrin -ins kw3 -dir ./rawdata/ -num 145678 145698 -cod nac -add -fmt 0",
      "  ",
      "  odrin -ins kv5 -dir /nrx/rawdata/data/kv5/ -num 23456 23478 -cod kv5run -add -fmt 1",
      "  ",
      "  odrin -fil directives.txt",
      "  ",
      "  where the file directives.txt is formed by the four lines below",
      "  -ins ku9 -dir \"/nrx/rawdata/data/ku9/\" -num 77700 77720 -add &",
      "  -fmt 1 -cod \"ku9_run\" -tor 60.0 -zer 2.53 &",
      "  -cal \"/nrx/calibrations/ku9_calib.dat\" &",
      "  -cex 1 2 3 4 5 6 7 8 1593 1594 1595 1596 1597 1598 1599 1600",
      "  ",
  };
  for (const char* line : lines) fio::write_record(console_unit, line);
}

}  // namespace odrin
