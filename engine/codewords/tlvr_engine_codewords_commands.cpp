// The constraint commands of a phase (VARY, FIX, FIX_, SAME and DLIM in its
// title and COMMANDS lines): the requests they build and what each request
// does to the codewords of the cell and of an atom. Searches are for the
// exact, case-sensitive text.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace su = string_utilities;

namespace {

constexpr std::size_t npos = std::string_view::npos;
// The six beta codewords follow one another from first_beta_slot, so they occupy slots 13 to 18,
// in the order b11 b22 b33 b12 b13 b23.
constexpr int x_slot = 1, b_slot = 4, first_beta_slot = 13;
constexpr std::size_t max_fix_types = 10, max_same_words = 20;

std::string trimmed(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == npos ? std::string() : std::string(text.substr(0, last + 1));
}

// An index past the end gives an empty text, where substr alone would throw; callers can therefore
// skip a keyword and its separator at the very end of a line.
std::string_view rest_from(std::string_view text, std::size_t index) {
  return index < text.size() ? text.substr(index) : std::string_view();
}

// A real read list-directed from the text; `fallback` when the read fails.
float real_or(std::string_view text, float fallback) {
  fio::Runtime_Error_Kept kept;
  float value = fallback;
  // The fallback is returned outright, because a failed read may already have changed value.
  if (fio::read_list(text, value) != 0) return fallback;
  return value;
}

bool is_atom_with_betas(int atom) {
  const int nt = at1(Atom_Parameters.N_t, atom);
  return nt == 2 || nt == 5;
}

float& code(int atom, int slot) { return Atom_Parameters.Atom_Code(atom, slot); }

void warn(int phase, const std::string& what) {
  Write_Screen_Line(" => W A R N I N G: " + what + " (phase" + fio::list_record(phase) + ")");
}

// Every label after each occurrence of the keyword, the searches running on
// from the end of the previous keyword; at most 48 labels in a list.
void add_labels(int phase, std::string_view line, std::string_view keyword, std::vector<std::string>& list) {
  bool overflow = false;
  for (std::size_t at = line.find(keyword); at != npos; at = line.find(keyword, at + keyword.size())) {
    // The label ends at the first blank or after 6 characters. At the end of the line find gives
    // npos, and the minimum then takes 6, which substr cuts to what is left.
    const std::string_view rest = rest_from(line, at + keyword.size());
    const std::string label(rest.substr(0, std::min<std::size_t>(rest.find(' '), 6)));
    if (list.size() >= static_cast<std::size_t>(max_command_labels)) {
      // The scan goes on without storing, so that one warning covers all the labels left out.
      overflow = true;
      continue;
    }
    list.push_back(label);
  }
  if (overflow)
    warn(phase, "more than" + fio::list_record(max_command_labels) + " labels after \"" + std::string(keyword) +
                    "\", the rest not used");
}

void add_label_lists(int phase, std::string_view line, Label_Lists& lists) {
  add_labels(phase, line, "xyz_", lists.xyz);
  add_labels(phase, line, "x_", lists.x);
  add_labels(phase, line, "y_", lists.y);
  // The leading blank keeps the "z_" inside "xyz_" from counting as a z request: in "VARY xyz_Fe1
  // z_O2" only O2 enters this list. The keywords "x_" and "y_" need no blank, since neither occurs
  // within "xyz_".
  add_labels(phase, line, " z_", lists.z);
  add_labels(phase, line, "b_", lists.b);
}

// The words of a text cut to `width`, at most `capacity` of them; a text
// with more words keeps those that fit and warns with the splitter's message.
std::vector<std::string> words_of(int phase, std::string_view text, std::size_t capacity, std::size_t width) {
  std::vector<std::string> words(capacity);
  int count = 0;
  su::getword(text, words, count);
  if (su::string_error) {
    warn(phase, trimmed(su::string_error_message) + " in \"" + trimmed(text) + "\"");
    // The splitter's error state is global, so it is cleared once reported; otherwise a later call
    // could find it still set.
    su::init_err_string();
  }
  words.resize(static_cast<std::size_t>(std::clamp<int>(count, 0, static_cast<int>(capacity))));
  for (std::string& w : words) w = w.substr(0, width);
  return words;
}

// Trailing blanks are ignored on both sides, so a blank-padded atom label matches the label cut
// from a command line.
bool listed(const std::vector<std::string>& list, const std::string& label) {
  const std::string key = trimmed(label);
  return std::any_of(list.begin(), list.end(), [&](const std::string& l) { return trimmed(l) == key; });
}

// A codeword without a number asks for the next one, with multiplier 1.
void number_if_free(float& w, int& Maximum_Lcode) {
  // With Maximum_Lcode at 12 a free codeword becomes 131.0 (number 13, multiplier 1) and the
  // counter stays at 13. A codeword already in use is left alone and takes no number.
  if (std::fabs(w) < 0.001f) w = Encode_Codeword(++Maximum_Lcode, 1.0f);
}

void vary_b(int atom, int& Maximum_Lcode) {
  if (is_atom_with_betas(atom)) {
    // Each free beta takes its own number here, up to six for one atom; ties between them are not
    // made at this point.
    for (int k = 0; k < 6; ++k) number_if_free(code(atom, first_beta_slot + k), Maximum_Lcode);
  } else {
    number_if_free(code(atom, b_slot), Maximum_Lcode);
  }
}

void fix_b(int atom) {
  if (is_atom_with_betas(atom)) {
    for (int k = 0; k < 6; ++k) code(atom, first_beta_slot + k) = 0.0f;
  } else {
    code(atom, b_slot) = 0.0f;
  }
}

// Unlike number_if_free, this stores the bare value: 1.0 carries no number and only marks the item
// as asking for one. A codeword the file already gave is kept.
void set_if_free(int atom, int slot, float value) {
  float& w = code(atom, slot);
  if (std::fabs(w) < 0.001f) w = value;
}

}  // namespace

void Apply_Dlim_Requests(int phase, std::string_view text, bool command_line) {
  // A command line must start with the keyword, while a title is searched for it. From the second
  // round on both are searched, so one text can hold several requests.
  std::size_t at = command_line ? 0 : text.find("DLIM");
  while (at != npos && at + 4 <= text.size() && text.substr(at, 4) == "DLIM") {
    int n_pat = 0;
    float dlim = 0.0f;
    int status = 0;
    {
      fio::Runtime_Error_Kept kept;
      // The read starts after the keyword and one separator: "DLIM 2 0.05" gives pattern 2 and
      // dlim 0.05.
      status = fio::read_list(rest_from(text, at + 5), n_pat, dlim);
    }
    Write_Screen_Line(" Values of n_pat and dlim: " + fio::list_record(n_pat, dlim));
    // The range test must come before Phase_Pattern is indexed, as n_pat is whatever the user
    // typed.
    if (status != 0 || n_pat < 1 || n_pat > Max_Patterns)
      Write_Screen_Line(" => W A R N I N G: Dlim not applied!");
    else
      Phase_Pattern(phase, n_pat).dlim = dlim;
    at = text.find("DLIM", at + 5);
  }
}

Constraint_Requests Read_Constraint_Commands(int phase, int& Maximum_Lcode) {
  Constraint_Requests r;
  Phase_Commands_Type& commands = at1(Phase_Commands, phase);

  // The title: a VARY text up to the FIX that follows it, and a FIX text.
  const std::string_view title = commands.Phase_Name;
  const std::size_t v = title.find("VARY");
  const std::size_t f = title.find("FIX");
  // A VARY that comes after the first FIX leaves text empty and so requests nothing.
  if (v != npos) {
    std::string_view text;
    if (f == npos)
      text = rest_from(title, v + 1);
    else if (f > v)
      text = title.substr(v + 1, f + 1 - v);
    // Positions found in text are shifted by start to index the title again. In "VARY xyz 0.5 FIX
    // b", v = 0 and f = 13; xyz is at 4 in text, so the multiplier is read from title position 1 +
    // 4 + 3 = 8 and gives 0.5. The b lies beyond the VARY text and counts for FIX alone.
    const std::size_t start = v + 1;
    if (const std::size_t p = text.find("xyz"); p != npos) {
      r.vary_xyz = true;
      r.xyz_multiplier = real_or(rest_from(title, start + p + 3), 1.0f);
    }
    if (const std::size_t q = text.find('b'); q != npos) {
      r.vary_b = true;
      r.b_multiplier = real_or(rest_from(title, start + q + 1), 1.0f);
    }
    if (text.find("cell") != npos) r.vary_cell = true;
  }
  if (f != npos) {
    const std::string_view text = rest_from(title, f + 1);
    if (text.find("xyz") != npos) r.fix_xyz = true;
    if (text.find('b') != npos) r.fix_b = true;
    if (text.find("cell") != npos) r.fix_cell = true;
  }

  const int count = std::min<int>(commands.Command_Count, static_cast<int>(commands.Command_Lines.size()));
  for (int i = 1; i <= count; ++i) {
    std::string& stored = at1(commands.Command_Lines, i);
    // The copy keeps its "-" signs when the SAME branch blanks them in the stored line, and head
    // stays a view of unchanged text.
    const std::string line = stored;
    const std::string_view head = std::string_view(line).substr(0, std::min<std::size_t>(4, line.size()));
    // Tells a request for all atoms ("xyz", "b") from a label list ("xyz_Fe1", "b_O2"), which
    // add_label_lists collects.
    const auto followed_by_underscore = [&](std::size_t at, std::size_t length) {
      return at + length < line.size() && line[at + length] == '_';
    };
    if (head == "DLIM") {
      Apply_Dlim_Requests(phase, line, true);
    } else if (head == "VARY") {
      if (const std::size_t p = line.find("xyz"); p != npos && !followed_by_underscore(p, 3)) {
        r.vary_xyz = true;
        // Reading starts one separator after the keyword; without a readable number there the
        // multiplier is 1.
        r.xyz_multiplier = real_or(rest_from(line, p + 4), 1.0f);
      }
      if (const std::size_t q = line.find('b'); q != npos && !followed_by_underscore(q, 1)) {
        r.vary_b = true;
        r.b_multiplier = real_or(rest_from(line, q + 2), 1.0f);
      }
      if (line.find("cell") != npos) r.vary_cell = true;
      add_label_lists(phase, line, r.vary);
    } else if (head == "FIX_") {
      r.fix_types = words_of(phase, rest_from(line, 7), max_fix_types, 4);
    } else if (head == "SAME") {
      r.same_words = words_of(phase, rest_from(line, 9), max_same_words, 12);
      const std::size_t last = stored.find_last_not_of(' ');
      if (last != npos) std::replace(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(last) + 1, '-', ' ');
      // The numbers restart together with the words, so that entry i of same_numbers belongs to
      // word pair i even when a phase has more than one SAME line.
      r.same_numbers.clear();
      // Integer division drops an unpaired last word. With Maximum_Lcode at 12, four words reserve
      // the numbers 13 and 14, and the counter moves to 14 so that later requests start at 15.
      const int pairs = static_cast<int>(r.same_words.size()) / 2;
      for (int k = 1; k <= pairs; ++k) r.same_numbers.push_back(Maximum_Lcode + k);
      Maximum_Lcode += pairs;
    } else if (head == "FIX ") {
      if (const std::size_t p = line.find("xyz"); p != npos && !followed_by_underscore(p, 3)) r.fix_xyz = true;
      if (const std::size_t q = line.find('b'); q != npos && !followed_by_underscore(q, 1)) r.fix_b = true;
      if (line.find("cell") != npos) r.fix_cell = true;
      add_label_lists(phase, line, r.fix);
    }
  }
  return r;
}

void Apply_Cell_Requests(const Constraint_Requests& requests, std::span<float, 6> codes) {
  if (requests.vary_cell)
    for (float& w : codes)
      if (std::fabs(w) < 0.001f) w = 1.0f;
  // Run after the vary step, so that a phase asking for both ends with a fixed cell.
  if (requests.fix_cell) std::fill(codes.begin(), codes.end(), 0.0f);
}

void Apply_Vary_B_Requests(const Constraint_Requests& requests, int atom, int& Maximum_Lcode) {
  if (requests.vary_b) vary_b(atom, Maximum_Lcode);
  // An atom covered by both requests is numbered once: the first call leaves its codewords in use
  // and the second then changes nothing.
  if (listed(requests.vary.b, at1(Atom_Parameters.Atom_Label, atom))) vary_b(atom, Maximum_Lcode);
}

void Apply_Atom_Requests(const Constraint_Requests& requests, int atom) {
  Atom_Parameters_Type& A = Atom_Parameters;
  const std::string& label = at1(A.Atom_Label, atom);
  const std::string type = trimmed(at1(A.Atom_Type, atom));
  if (listed(requests.vary.xyz, label))
    for (int j = 0; j < 3; ++j) set_if_free(atom, x_slot + j, 1.0f);
  if (listed(requests.vary.x, label)) set_if_free(atom, x_slot, 1.0f);
  if (listed(requests.vary.y, label)) set_if_free(atom, x_slot + 1, 1.0f);
  if (listed(requests.vary.z, label)) set_if_free(atom, x_slot + 2, 1.0f);
  // Coordinates set by the label lists above already hold 1.0 and keep it; xyz_multiplier reaches
  // only those still free.
  if (requests.vary_xyz)
    for (int j = 0; j < 3; ++j) set_if_free(atom, x_slot + j, requests.xyz_multiplier);

  // Clears every slot of the atom, not just its position. It stands before the SAME step, so a
  // type named in both still gets its shared B codeword.
  if (listed(requests.fix_types, type))
    for (int k = 1; k <= Atom_Parameter_Slots; ++k) code(atom, k) = 0.0f;

  const std::size_t pairs = std::min(requests.same_words.size() / 2, requests.same_numbers.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    // The first word of a pair is an atom type of at most 4 characters; the first pair that
    // matches is applied and ends the search.
    if (trimmed(requests.same_words[2 * i].substr(0, 4)) != type) continue;
    const std::string& second = requests.same_words[2 * i + 1];
    float v = 0.0f;
    bool read = false;
    {
      fio::Runtime_Error_Kept kept;
      read = fio::read_list(second, v) == 0;
    }
    // A negative second word also sets the starting B: "-0.5" stores 0.5. With a positive or
    // unreadable word the atom keeps its own value.
    if (read && v < 0.0f) A.Atom_Value(atom, b_slot) = std::fabs(v);
    // Written over any earlier codeword, so that all atoms of the type carry one number and refine
    // a single B.
    code(atom, b_slot) = Encode_Codeword(requests.same_numbers[i], 1.0f);
    break;
  }

  if (listed(requests.fix.xyz, label))
    for (int j = 0; j < 3; ++j) code(atom, x_slot + j) = 0.0f;
  if (listed(requests.fix.x, label)) code(atom, x_slot) = 0.0f;
  if (listed(requests.fix.y, label)) code(atom, x_slot + 1) = 0.0f;
  if (listed(requests.fix.z, label)) code(atom, x_slot + 2) = 0.0f;
  if (listed(requests.fix.b, label)) fix_b(atom);
  if (requests.fix_xyz)
    for (int j = 0; j < 3; ++j) code(atom, x_slot + j) = 0.0f;
  if (requests.fix_b) {
    // The B slot is cleared for atoms with betas too, which fix_b does not do; the SAME step can
    // have put a codeword there.
    code(atom, b_slot) = 0.0f;
    if (is_atom_with_betas(atom))
      for (int k = 0; k < 6; ++k) code(atom, first_beta_slot + k) = 0.0f;
  }
}

}  // namespace tlvr::engine
