// The main program of kesmag: start-up with the data base, the banner, the
// notation question, the menu with its lookups and family lists, and the
// debug file that gathers every report of the run.
#include <unistd.h>  // isatty: the console is cleared only on a terminal

#include <optional>
#include <string>
#include <vector>

#include "kesmag.h"
#include "magnetic_database.h"
#include "tlvr_crystallographic_symmetry.h"  // Hexa_Axes
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"     // Pause_For_Enter
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"  // pack_string, get_logunit

namespace kesmag {

namespace fio = tlvr::fortran_io;
namespace mdb = magnetic_database;
using tlvr::text::cut_to;
using tlvr::text::pad_to;
using tlvr::text::stripped;
using tlvr::text::trimmed;

namespace {

constexpr int console_unit = fio::stdout_unit;
constexpr int keyboard_unit = fio::stdin_unit;
constexpr std::size_t entry_width = 14;
constexpr std::string_view debug_file_name = "kesmag_debug.txt";
constexpr std::string_view continue_prompt = " => Press <enter> to continue ...";
constexpr std::string_view error_line = " => Error in the previous command ...";

void say(std::string_view line) { fio::write_record(console_unit, line); }

// Writes the prompt on an open line and reads the answer, cut to its width.
// The end of the input answers blank.
std::string ask(std::string_view prompt, std::size_t width) {
  fio::write_text_no_advance(console_unit, prompt);
  fio::flush_unit(console_unit);
  std::string answer;
  if (fio::read_record(keyboard_unit, answer) != 0) answer.clear();
  return answer.substr(0, std::min(width, answer.size()));
}

// An answer that chooses an option by its number: the whole line without
// the blanks around it (" 2" is 2 however many blanks stand before it).
std::string ask_option(std::string_view prompt) {
  return std::string(stripped(ask(prompt, std::string::npos)));
}

// The console is cleared with the terminal's own sequence; output that goes
// to a file or a pipe is left as it is.
void clear_console() {
  if (isatty(STDOUT_FILENO) != 0) {
    fio::write_text_no_advance(console_unit, "\x1b[H\x1b[2J");
    fio::flush_unit(console_unit);
  }
}

// The answer as one whole number by the rule of every number the suite
// reads ("3e1" is 30; "2.5", "12abc" and "1 2" are none); false when it is
// none.
bool whole_number_answer(std::string_view text, int& value) {
  const std::vector<std::string> words = tlvr::string_utilities::keyword_value_words(text);
  if (words.size() != 1) return false;
  const std::optional<int> n = tlvr::string_utilities::keyword_whole_number(words[0]);
  if (!n) return false;
  value = *n;
  return true;
}

// The notation of the operators: an answer that reads as the number 2 (" 2",
// "02", "+2") gives mx, my, mz; one that reads as 1, a blank answer (or the
// end of the input) keep u, v, w. Any other answer is none of the two
// options, as the menu refuses what is none of its options: said, and asked
// again.
bool ask_for_mxmymz_notation() {
  for (;;) {
    const std::string answer =
        ask_option(" => Please entre the option: (1) use uvw-like operators (2) use mxmymz operators: ");
    if (answer.empty()) return false;
    if (int n = 0; whole_number_answer(answer, n) && (n == 1 || n == 2)) return n == 2;
    say(" => The option " + tlvr::string_utilities::printable_excerpt(answer) +
        " is none of the two: give 1 (uvw-like operators) or 2 (mxmymz operators)");
  }
}

void write_banner() {
  say(" --------------------------------------------");
  say(" ----  MAGNETIC SPACE GROUPS INFORMATION ----");
  say(" --------------------------------------------");
  say("  Program to get information about magnetic groups ");
  say("  The program uses following database:  ");
  say("  Magnetic Space Groups");
  say("  compiled by the authors of the published tables");
  say("  of the magnetic space groups");
  say("  June 2010");
  say("  These data are based on data from:");
  say("  the published tables of the magnetic space groups,");
  say("  a journal article that describes them,");
  say("  the web pages that go with that article,");
  say("  and a book on the magnetic space groups");
  say(" ");
  say("  Program of the suite's magnetic-structure helpers, November 2012");
  say(" ");
}

void write_menu() {
  for (std::string_view line :
       {" ", "     Main Menu ", " ======================", " ", " ", " [0] Exit", " ",
        " [1] Get Full Information from the Litvin final number", " [2] Get Full Information from the OG symbol",
        " [3] Get Full Information from the OG full number label", " [4] Get Full Information from the BNS symbol",
        " [5] Get Full Information from the BNS full number label",
        " [6] List of Shubnikov groups from the family of a Space Group (OG)",
        " [7] List of Shubnikov groups from the family of a Space Group (BNS)", " "})
    say(line);
}

const mdb::Magnetic_Group_Entry_Type& entry(int e) { return tlvr::at1(mdb::Magnetic_Groups, e); }

// Option 1: the group whose Litvin serial number is typed, searched through
// the whole table (the published order of the Litvin numbers strays far from
// the BNS order of the entries). A number that no entry carries, in a data
// base other than the published one, gets the message with the whole table
// as the range searched. 0 when the answer is blank or no integer.
int lookup_by_litvin_number() {
  for (;;) {
    const std::string answer = ask(" => Enter the number of the Shubnikov group (Litvin last number): ", entry_width);
    int n = 0;
    if (stripped(answer).empty() || !whole_number_answer(answer, n)) return 0;
    if (n < 1 || n > mdb::group_count) {
      say(" => The number of the Shubnikov group should be between 1 and 1651!");
      continue;
    }
    if (const int e = entry_of_litvin_number(n); e > 0) return e;
    fio::write_formatted(console_unit, "(A,I4,A,2I5)", " => The Shubnikov group number n_OG=", n,
                         "    is outside the range: ", 1, mdb::group_count);
  }
}

// Options 2 to 5: the first entry whose key equals the answer without its
// trailing blanks. 0 when the answer is blank.
int lookup_by_text(std::string_view prompt, std::string_view message_head, std::string_view message_tail,
                   Group_Key key) {
  for (;;) {
    const std::string answer = ask(prompt, entry_width);
    if (stripped(answer).empty()) return 0;
    const std::string_view typed = trimmed(answer);
    if (const int e = entry_of_key(key, typed); e > 0) return e;
    say(std::string(message_head) + std::string(typed) + std::string(message_tail));
  }
}

int lookup(char option) {
  switch (option) {
    case '1':
      return lookup_by_litvin_number();
    case '2':
      return lookup_by_text(" => Enter the symbol of the Shubnikov group (OG setting): ", " => The OG symbol: ",
                            " is illegal! ", Group_Key::og_symbol);
    case '3':
      return lookup_by_text(" => Enter the full label number of the group (OG setting, eg: 55.4.444): ",
                            " => The Litvin (OG) number: ", " is not correct! ", Group_Key::og_number);
    case '4':
      return lookup_by_text(" => Enter the symbol of the Shubnikov group (BNS setting): ", " => The BNS symbol: ",
                            " is illegal! ", Group_Key::bns_symbol);
    default:
      return lookup_by_text(" => Enter the full label number of the group (BNS setting, eg: 45.237): ",
                            " => The BNS number: ", " is not correct! ", Group_Key::bns_number);
  }
}

// Options 6 and 7: the groups of one family, by the OG (6) or the BNS (7)
// family number, until a blank answer.
void list_families(char option) {
  for (;;) {
    const std::string answer = ask(
        " => Enter the symbol (or the number) of the crystallographic space group (eg: P2_12_12_1,P6_3/mmc,...): ",
        entry_width);
    if (stripped(answer).empty()) return;
    int family = 0;
    bool known = whole_number_answer(answer, family);
    for (int e = 1; e <= mdb::group_count && !known; ++e) {
      if (entry(e).bns_symbol == trimmed(answer)) {
        family = entry(e).bns_number[0];
        known = true;
      }
    }
    if (!known) {
      say(" => The space group: " + std::string(trimmed(answer)) +
          " is not known! (give its number or its BNS symbol) ");
      continue;
    }
    int count = 0;
    for (int e = 1; e <= mdb::group_count; ++e) {
      const mdb::Magnetic_Group_Entry_Type& g = entry(e);
      if ((option == '6' ? g.og_number[0] : g.bns_number[0]) != family) continue;
      say(fio::fmt("(A,I4,A,I4,A)", "  #", ++count, " -> Group Number: ", e, " BNS: ") +
          pad_to(g.bns_label, mdb::label_width) + " " + pad_to(g.bns_symbol, mdb::symbol_width) + "  OG: " +
          pad_to(g.og_label, mdb::label_width) + " " + pad_to(g.og_symbol, mdb::symbol_width) +
          fio::fmt("(A,I1)", "     Magnetic Group type:", g.magnetic_type));
      if (g.magnetic_type == 4) {
        say("           OG-BNS transformation: " + mdb::transformation_symbol(g));
      }
    }
    if (count == 0) say(fio::fmt("(A,I0,A)", " => No magnetic group belongs to the family ", family, " "));
  }
}

}  // namespace

int entry_of_litvin_number(int n) {
  for (int e = 1; e <= static_cast<int>(mdb::Magnetic_Groups.size()); ++e)
    if (entry(e).og_number[2] == n) return e;
  return 0;
}

int entry_of_key(Group_Key key, std::string_view text) {
  auto key_of = [key](const mdb::Magnetic_Group_Entry_Type& g) -> std::string {
    switch (key) {
      case Group_Key::og_symbol:
        return g.og_symbol;
      case Group_Key::og_number:
        return og_number_label(g.og_number[0], g.og_number[1], g.og_number[2]);
      case Group_Key::bns_symbol:
        return g.bns_symbol;
      case Group_Key::bns_number:
        return bns_number_label(g.bns_number[0], g.bns_number[1]);
    }
    return {};
  };
  for (int e = 1; e <= static_cast<int>(mdb::Magnetic_Groups.size()); ++e)
    if (key_of(entry(e)) == text) return e;
  return 0;
}

std::string og_number_label(int family, int second, int serial) {
  return std::string(trimmed(tlvr::string_utilities::pack_string(fio::fmt("(I3,A,I3,A,I4)", family, ".", second, ".", serial))));
}

std::string bns_number_label(int family, int serial) {
  return std::string(trimmed(tlvr::string_utilities::pack_string(fio::fmt("(I3,A,I3)", family, ".", serial))));
}

int Kesmag_Main() {
  say(" ... Reading database ....");
  bool ok = false;
  std::string database_message;
  mdb::Read_Magnetic_Database(ok, database_message);
  if (!ok) {
    say(" ... Error reading the database ....");
    say(trimmed(database_message));
    ask(" ... Press <cr> to finish", 0);
    return 1;
  }
  say(" ... done ....");
  // The debug file is opened at the first report it is to hold: a run that
  // shows no report leaves no file in the working folder.
  int debug_unit = -1;
  const auto open_debug_file = [&debug_unit]() {
    if (debug_unit >= 0) return true;
    tlvr::string_utilities::get_logunit(debug_unit);
    if (debug_unit >= 0 && fio::open_unit(debug_unit, std::string(debug_file_name), fio::Open_Mode::write,
                                          fio::File_Status::replace) == 0)
      return true;
    debug_unit = -1;
    say(" => The file " + std::string(debug_file_name) + " cannot be opened for writing");
    ask(" ... Press <cr> to finish", 0);
    return false;
  };

  bool asked = false;
  for (;;) {
    clear_console();
    write_banner();
    if (!asked) {
      if (ask_for_mxmymz_notation()) mdb::Mxmymz_Operators = true;
      asked = true;
    }
    write_menu();
    const std::string answer = ask_option(" OPTION: ");
    if (answer.empty()) break;
    tlvr::crystallographic_symmetry::Hexa_Axes = false;
    // The option is the number the answer holds, in any of its forms ("03"
    // is 3); an answer that holds none is no option.
    int option = -1;
    if (!whole_number_answer(answer, option)) option = -1;
    if (option == 0) break;
    if (option == 6 || option == 7) {
      list_families(static_cast<char>('0' + option));
      continue;
    }
    int group = 0;
    if (option >= 1 && option <= 5) group = lookup(static_cast<char>('0' + option));
    if (group > 0) {
      const int family = entry(group).og_number[0];
      tlvr::crystallographic_symmetry::Hexa_Axes =
          family >= mdb::first_hexagonal_family && family <= mdb::last_hexagonal_family;
      mdb::Write_Magnetic_Group(group);
      if (!open_debug_file()) return 1;
      mdb::Write_Magnetic_Group(group, debug_unit);
    } else {
      say(error_line);
    }
    tlvr::message_boxes::Pause_For_Enter(continue_prompt);
  }
  if (debug_unit >= 0) fio::close_unit(debug_unit);
  return 0;
}

}  // namespace kesmag
