// The constructor of space groups, set_spacegroup, with the Laue classes and
// point groups by which groups are named.
#include <algorithm>  // clamp, find, min
#include <numeric>    // gcd
#include <array>
#include <bit>  // bit_cast
#include <cctype>  // tolower
#include <cmath>   // fabs, round
#include <cstddef>  // byte
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>  // move
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"
#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"       // determ_a_i, difference, scaled
#include "tlvr_math_general.h"  // modulo_lat, zbelongv
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_symmetry_tables.h"

namespace tlvr::crystallographic_symmetry {

using namespace detail;

namespace {

// ---- Names of Laue classes and point groups -------------------------------

constexpr std::array<std::string_view, 16> laue_table = {"-1",  "2/m", "mmm",  "4/m",   "4/mmm", "-3 R",
                                                         "-3m R", "-3",  "-3m1", "-31m",  "6/m",   "6/mmm",
                                                         "m-3", "m-3m", "m3",   "m3m"};
constexpr std::array<std::string_view, 41> point_group_table = {
    "1",    "-1",  "2",   "m",   "2/m",  "222", "mm2",  "m2m",   "2mm", "mmm", "4",   "-4",  "4/m",  "422",
    "4mm",  "-42m", "-4m2", "4/mmm", "3",  "-3",  "32",  "3m",  "-3m", "312", "31m", "-31m", "6",  "-6",
    "6/m",  "622", "6mm", "-62m", "-6m2", "6/mmm", "23", "m-3", "432", "-43m", "m-3m", "m3",  "m3m"};

// Position (from 1) of the symbol's first five characters, left-adjusted, in
// a table; 0 when absent.
template <std::size_t N>
int table_position(const std::array<std::string_view, N>& table, std::string_view symbol) {
  const std::string key = text::cut_to(text::stripped(symbol), 5);
  for (std::size_t k = 0; k < N; ++k)
    if (key == table[k]) return one_based(k);
  return 0;
}


constexpr std::string_view lattice_letters = "PABCIRFZ";

constexpr std::array<std::string_view, 3> centro_texts = {"Centric (-1 not at origin)", "Acentric",
                                                          "Centric (-1 at origin)"};

// Rows of the setting table whose Hermann-Mauguin symbols the symbol decoder
// does not turn into the tabulated operators: P N M 21, P 21 N M and P M 21 N
// (group 31) come out a quarter cell off the tabulated origin (along b, c
// and a), B A M B (66), C 4 2 21 (90), C -4 B 2 (117) and F -4 D 2 (122) as
// other groups (63, 89, 111 and 121). The rows' Hall symbols are those of
// the published tables of settings. Groups named by these symbols, with a
// mode or without, are built from the row's Hall symbol.
constexpr std::array<int, 7> rows_not_reproduced_by_hm_decoding = {211, 213, 215, 375, 429, 457, 463};

bool hm_decoding_misses_row(int row) {
  const auto& off = rows_not_reproduced_by_hm_decoding;
  return std::find(off.begin(), off.end(), row) != off.end();
}

void fail(std::string_view text) { raise_error(symm_error, symm_error_text, text); }

// The text is one whole number and nothing else ("62", " 227 ").
std::optional<int> whole_number(std::string_view text) {
  const std::string_view t = text::stripped(text);
  if (t.empty() || t.size() > 9) return std::nullopt;
  std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return std::nullopt;
  return std::stoi(std::string(t));
}

const std::string& hall_symbol_of_row(int row) { return symmetry_tables::spgr_info[zero_based(row)].hall_symbol; }

void copy_row(Group_Symmetry_Type& g, int row) {
  copy_setting_row(g, row);
  g.Hall_Symbol = hall_symbol_of_row(row);
}

// ---- The mode and what is asked --------------------------------------------------

// How set_spacegroup builds the reduced set of a group.
enum class Construction_Mode {
  hermann_mauguin,  // "HMS": decoded from the Hermann-Mauguin symbol (or its row's Hall symbol)
  it_generators,    // "ITC": closed from the tabulated generators of a standard setting
  hall,             // "HAL": decoded from a Hall symbol
  user_generators,  // "GEN": closed from generators the caller gives
  fixed_list,       // "FIX": taken from the complete operator list the caller gives
  unknown,          // a mode text that names none of these
};

// The mode a mode text names (its first three characters, left-adjusted,
// either case); nothing for a blank text, which lets the text decide.
std::optional<Construction_Mode> mode_of_text(std::string_view mode) {
  const std::string m = string_utilities::u_case(text::cut_to(text::stripped(mode), 3));
  if (m.empty()) return std::nullopt;
  if (m == "HMS") return Construction_Mode::hermann_mauguin;
  if (m == "ITC") return Construction_Mode::it_generators;
  if (m == "HAL") return Construction_Mode::hall;
  if (m == "GEN") return Construction_Mode::user_generators;
  if (m == "FIX") return Construction_Mode::fixed_list;
  return Construction_Mode::unknown;
}

// The row of the settings table a Hermann-Mauguin text names: spelled as
// tabulated, spelled otherwise (blanks, parentheses, an origin or axes
// suffix), or the short form of a full symbol, whose further axes the
// finished group must then have. Row 0 when the text names none.
struct Symbol_Row {
  int row = 0;
  bool spelled_as_tabulated = false;
  std::vector<Full_Symbol_Axis> full_symbol_axes;
};

Symbol_Row row_of_hm_text(const std::string& key) {
  using namespace symmetry_tables;
  if (const int row = first_row_of_hm_symbol(key); row > 0) return {row, true, {}};
  if (const int row = row_of_hm_symbol_any_spelling(key); row > 0) return {row, false, {}};
  if (std::optional<Full_Symbol_Reading> full = read_full_hm_symbol(key))
    if (const int row = row_of_hm_symbol_any_spelling(full->short_symbol); row > 0)
      return {row, false, std::move(full->axes)};
  return {};
}

// One construction as asked: the mode, the key it reads (the upper-cased
// text, or the Hall symbol of a table row), the row of the setting table
// (0 when none) and how the text spelled it, the axes a full symbol names,
// the text as given and the operator texts used.
struct Construction_Request {
  Construction_Mode mode = Construction_Mode::unknown;
  std::string key;
  int row = 0;
  bool spelled_as_tabulated = true;
  std::vector<Full_Symbol_Axis> full_symbol_axes;
  std::string_view spg_text;
  std::span<const std::string> generators;
  bool have_generators = false;
  // The text was read as a Hall symbol only because it is no number and
  // no symbol of the tables.
  bool hall_as_last_reading = false;
};

// The row a given mode finds for its key.
void find_row_of_mode(Construction_Request& request) {
  using namespace symmetry_tables;
  const std::string& key = request.key;
  switch (request.mode) {
    case Construction_Mode::hermann_mauguin: {
      Symbol_Row found = row_of_hm_text(key);
      request.row = found.row;
      request.spelled_as_tabulated = found.spelled_as_tabulated;
      request.full_symbol_axes = std::move(found.full_symbol_axes);
      return;
    }
    case Construction_Mode::it_generators: {
      const auto number = whole_number(key);
      request.row = number ? first_row_of_number(*number) : first_row_of_hm_symbol(key);
      return;
    }
    case Construction_Mode::hall: request.row = first_row_of_hall_symbol(key); return;
    default: request.row = 0; return;
  }
}

// The text is a Hall symbol as this module writes it for the group the
// symbol gives (" P -4c 2", which a Hermann-Mauguin symbol spelled without
// its blanks would also be): read as what the program printed. Texts that
// only spell a Hall symbol some other way stay what the table makes of them.
bool written_as_hall_symbol(const std::string& key) {
  Group_Symmetry_Type g;
  set_spacegroup(key, g, {}, std::nullopt, "HAL");
  bool written = false;
  if (!symm_error) {
    std::string hall;
    get_hallsymb_from_gener(g, hall);
    written = !symm_error && string_utilities::u_case(text::stripped(hall)) == key;
  }
  init_err_symm();
  return written;
}

// Without a mode the text decides: a number is its first row, built from
// the row's Hall symbol; a tabulated Hermann-Mauguin symbol is decoded as
// such (from the row's Hall symbol with use_hall, and for the settings the
// symbol decoder does not reproduce); a tabulated Hall symbol is its row; a
// Hermann-Mauguin symbol spelled otherwise or in full form is built from
// the Hall symbol of its row, unless it is a Hall symbol as this module
// writes one; anything else is the caller's generators, or else a Hall
// symbol outside the table.
bool settle_mode_from_text(Construction_Request& request, bool use_hall) {
  using namespace symmetry_tables;
  const auto as_hall_of_row = [&](int row) {
    request.mode = Construction_Mode::hall;
    request.row = row;
    request.key = hall_symbol_of_row(row);
  };
  if (const auto number = whole_number(request.key)) {
    if (*number < 1 || *number > 230) {
      fail(" Number of Space Group out of limits");
      return false;
    }
    as_hall_of_row(first_row_of_number(*number));
  } else if (const int row = first_row_of_hm_symbol(request.key); row > 0) {
    request.mode = Construction_Mode::hermann_mauguin;
    request.row = row;
    if (use_hall || hm_decoding_misses_row(row)) as_hall_of_row(row);
  } else if (const int hall_row = first_row_of_hall_symbol(request.key); hall_row > 0) {
    as_hall_of_row(hall_row);
  } else if (written_as_hall_symbol(request.key)) {
    request.mode = Construction_Mode::hall;
    request.row = 0;
  } else if (Symbol_Row found = row_of_hm_text(request.key); found.row > 0) {
    as_hall_of_row(found.row);
    request.full_symbol_axes = std::move(found.full_symbol_axes);
  } else {
    request.mode = request.have_generators ? Construction_Mode::user_generators : Construction_Mode::hall;
    request.hall_as_last_reading = !request.have_generators;
  }
  return true;
}

// The characters of a text that neither a Hermann-Mauguin symbol (with its
// suffix, parentheses and subscripts) nor a Hall symbol uses, each once, as
// the text has them ("q" of "P 63/q"); empty when there is none.
std::string characters_of_no_symbol(std::string_view text) {
  // A comma and a plus sign stand in the origin shift of a Hall symbol
  // written as an operator ("(x,y,z+1/12)").
  constexpr std::string_view used = "ABCDEFHIMNPRSUVWXYZabcdefhimnprsuvwxyz0123456789 /-:()_'\"*,+";
  std::string odd;
  for (char c : text)
    if (used.find(c) == std::string_view::npos && odd.find(c) == std::string::npos) odd.push_back(c);
  return odd;
}

// The failure of a text read as a Hall symbol only because it is nothing
// else, told as what is wrong with the symbol.
void explain_unread_symbol(std::string_view spg_text) {
  const std::string reason(text::stripped(symm_error_text));
  const std::string odd = characters_of_no_symbol(text::trimmed(spg_text));
  std::string why;
  if (!odd.empty()) {
    // Bytes that continue a character of more than one byte do not count.
    const auto characters = std::count_if(odd.begin(), odd.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    });
    why = std::string(characters == 1 ? "no space-group symbol has the character '"
                                      : "no space-group symbol has the characters '") +
          string_utilities::printable_excerpt(odd, 10) + "'";
  } else if (reason.starts_with(hall_character_not_understood)) {
    why = "as a Hall symbol the character '" + reason.substr(hall_character_not_understood.size(), 1) +
          "' is not understood";
  } else if (reason.starts_with(hall_word_after_inversion)) {
    why = "as a Hall symbol only an origin shift may follow " + reason.substr(hall_word_after_inversion.size());
  } else if (reason.starts_with(hall_symbol_without_matrix)) {
    why = "a lattice letter alone names no group (group 1 is P 1)";
  } else if (reason.starts_with("IBRAVL"))
    why = "a Hall symbol begins with P, A, B, C, I, R or F (after '-' if centric)";
  else if (reason.starts_with("Dimension of Table exceeded"))
    why = "as a Hall symbol its rotations generate no space group";
  else if (reason.starts_with("Wrong rotation order"))
    why = "as a Hall symbol an element is no rotation 1, 2, 3, 4 or 6";
  else
    why = "as a Hall symbol: " + (reason.empty() ? std::string("it names no space group") : reason);
  const std::string shown = string_utilities::printable_excerpt(text::trimmed(spg_text), 20);
  init_err_symm();
  fail(" The symbol '" + shown + "' is no group number, table symbol or Hall symbol: " + why);
}

// The request of one call; nothing (with the error set) when the generator
// count or a space-group number is out of range.
std::optional<Construction_Request> construction_request(std::string_view spg_text,
                                                         std::span<const std::string> generators,
                                                         std::optional<int> n_generators, std::string_view mode,
                                                         bool use_hall) {
  Construction_Request request;
  request.spg_text = spg_text;
  request.have_generators = !generators.empty() && n_generators.has_value();
  if (request.have_generators) {
    const int n = *n_generators;
    if (n < 0 || n > static_cast<int>(generators.size()) || n > max_user_operators) {
      fail(" Number of generators out of limits: " + std::to_string(n));
      return std::nullopt;
    }
    request.generators = generators.first(static_cast<std::size_t>(n));
  }
  request.key = string_utilities::u_case(text::stripped(spg_text));
  if (const auto given = mode_of_text(mode)) {
    request.mode = *given;
    find_row_of_mode(request);
  } else if (!settle_mode_from_text(request, use_hall)) {
    return std::nullopt;
  }
  return request;
}

// ---- Operator lists read and decoded -------------------------------------------------

// Reads texts into the reduced set; the first text that cannot be read ends
// the reading with the reader's error.
bool read_operators(std::span<const std::string> texts, Reduced_Set& r) {
  r.rotations.clear();
  r.translations.clear();
  for (const auto& t : texts) {
    Mat3<int> rotation{};
    Vec3<float> translation{};
    read_xsym(t, 1, rotation, translation);
    if (symm_error) return false;
    r.rotations.push_back(rotation);
    r.translations.push_back(translation);
  }
  return true;
}

// The reduced set closed from the operators read, with the lattice found
// among them; nothing when the closure fails.
std::optional<Reduced_Set> closed_from_generators(Reduced_Set r) {
  int n = static_cast<int>(r.rotations.size());
  char letter = ' ';
  int n_centring = 0;
  std::vector<Vec3<float>> centrings;
  get_so_from_gener(r.system_code, r.centring_code, r.lattice_index, n, r.rotations, r.translations,
                    r.lattice_symbol, r.centre, r.n_generators, letter, n_centring, centrings);
  if (symm_error) return std::nullopt;
  r.lattice = lattice_of_letter(letter, centrings).value_or(Lattice{});
  return r;
}

// A complete operator list given by the user: the reduced set is picked from
// it (each operation once, no centring copies, no inverted copies), so that
// the group is expanded and described as in every other mode.
void reduce_fixed_list(Reduced_Set& c) {
  std::vector<Seitz_Operator_Type> chosen;
  chosen.push_back({identity_rotation, {0.0f, 0.0f, 0.0f}});
  auto known = [&](const Mat3<int>& r, const Vec3<float>& t) {
    for (const auto& op : chosen) {
      if (op.Rotation != r) continue;
      Vec3<float> d{t[0] - op.Translation[0], t[1] - op.Translation[1], t[2] - op.Translation[2]};
      for (const Vec3<float>& l : c.lattice.points) {
        Vec3<float> e{d[0] - l[0], d[1] - l[1], d[2] - l[2]};
        if (math_general::zbelongv(e)) return true;
      }
    }
    return false;
  };
  for (std::size_t i = 0; i < c.rotations.size(); ++i) {
    const auto& r = c.rotations[i];
    if (r == identity_rotation) continue;
    if (c.centring_code != 1 && r == minus_identity_rotation) continue;
    const Vec3<float> t = math_general::modulo_lat(c.translations[i]);
    if (known(r, t)) continue;
    if (c.centring_code != 1) {
      Mat3<int> minus_r{};
      Vec3<float> u{};
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) minus_r[a][b] = -r[a][b];
        u[a] = 2.0f * c.centre[a] - t[a];
      }
      if (known(minus_r, math_general::modulo_lat(u))) continue;
      // Of an operation and its inverted copy the proper one is kept.
      if (math_3d::determ_a_i(r) < 0) {
        chosen.push_back({minus_r, math_general::modulo_lat(u)});
        continue;
      }
    }
    chosen.push_back({r, t});
  }
  c.rotations.clear();
  c.translations.clear();
  for (const auto& op : chosen) {
    c.rotations.push_back(op.Rotation);
    c.translations.push_back(op.Translation);
  }
}

// ---- One builder per mode ----------------------------------------------------------------
//
// Each builds the reduced set of its mode and writes the names it knows
// into the group; nothing (with the error set) when it fails.

std::optional<Reduced_Set> build_from_fixed_list(const Construction_Request& q, Group_Symmetry_Type& group) {
  if (!q.have_generators) {
    fail(" Generators should be provided if FIX option is Used");
    return std::nullopt;
  }
  Reduced_Set r;
  if (!read_operators(q.generators, r)) return std::nullopt;
  char letter = 'P';
  const char given = q.spg_text.empty() ? ' ' : q.spg_text[0];
  get_so_from_fix(r.system_code, r.centring_code, r.lattice_index, static_cast<int>(r.rotations.size()), r.rotations,
                  r.translations, r.lattice_symbol, r.centre, letter, given, r.lattice);
  if (symm_error) return std::nullopt;
  reduce_fixed_list(r);
  char family = ' ';
  get_crystal_system_r_op(r.rotations, r.system_code, family);
  if (symm_error) return std::nullopt;
  if (!r.lattice_symbol.empty()) r.lattice_symbol[0] = family;
  group.HM_Symbol = "unknown";
  group.Hall_Symbol = "unknown";
  group.Setting_Choice = "Fixed";
  group.Setting_Type = "Non-Conventional (user-given operators)";
  group.Num_Generators = std::max(static_cast<int>(q.generators.size()) - 1, 0);
  return r;
}

std::optional<Reduced_Set> build_from_user_generators(const Construction_Request& q, Group_Symmetry_Type& group) {
  if (!q.have_generators) {
    fail(" Generators should be provided in GEN calling Set_SpaceGroup");
    return std::nullopt;
  }
  for (const auto& t : q.generators) {
    bool ok = false;
    check_generator(t, ok);
    if (!ok) return std::nullopt;
  }
  get_gensymb_from_gener(q.generators, static_cast<int>(q.generators.size()), group.Gen_Symbols);
  Reduced_Set read;
  if (!read_operators(q.generators, read)) return std::nullopt;
  // A translation the closure cannot count is refused as the user wrote it.
  for (std::size_t k = 0; k < read.translations.size(); ++k)
    for (float t : read.translations[k])
      if (!in_closure_steps(t)) {
        fail(translation_off_steps_message(static_cast<int>(k) + 1, text::stripped(q.generators[k])));
        return std::nullopt;
      }
  std::optional<Reduced_Set> r = closed_from_generators(std::move(read));
  if (!r) return std::nullopt;
  group.Setting_Type = "Non-Conventional (user-given operators)";
  group.Num_Generators = std::max(r->n_generators, 0);
  return r;
}

// The decoded Hall symbol; its lattice becomes the current lattice.
std::optional<Reduced_Set> decoded_hall_symbol(std::string_view symbol) {
  Reduced_Set r = decode_hall(symbol);
  if (symm_error) return std::nullopt;
  make_current(r.lattice);
  return r;
}

std::optional<Reduced_Set> build_from_hall(const Construction_Request& q, Group_Symmetry_Type& group) {
  std::optional<Reduced_Set> r = decoded_hall_symbol(q.key);
  if (!r) return std::nullopt;
  if (q.row > 0) copy_row(group, q.row);
  else group.Hall_Symbol = std::string(text::stripped(q.spg_text));  // whole, as it was written
  group.Setting_Type = "Generated from Hall symbol";
  group.Num_Generators = std::max(r->n_generators, 0);
  return r;
}

std::optional<Reduced_Set> build_from_hm_symbol(const Construction_Request& q, Group_Symmetry_Type& group) {
  const auto colon = q.spg_text.find(':');
  // A setting suffix of a tabulated symbol, a symbol spelled otherwise, or
  // one the decoder would place at another origin or make another group:
  // the row's Hall symbol says it.
  if (q.row > 0 && (colon != std::string_view::npos || !q.spelled_as_tabulated || hm_decoding_misses_row(q.row))) {
    std::optional<Reduced_Set> r = decoded_hall_symbol(hall_symbol_of_row(q.row));
    if (!r) return std::nullopt;
    copy_row(group, q.row);
    group.Setting_Type = "Generated from Hall symbol";
    group.Num_Generators = std::max(r->n_generators, 0);
    return r;
  }
  const std::string symbol(colon == std::string_view::npos ? q.spg_text : q.spg_text.substr(0, colon));
  Decoded_Rotations rotations{};
  Decoded_Translations translations{};
  int n = 0;
  Reduced_Set r;
  get_so_from_hms(r.system_code, r.centring_code, r.lattice_index, n, rotations, translations, r.lattice_symbol,
                  symbol);
  if (symm_error) return std::nullopt;
  const auto m = static_cast<std::size_t>(std::clamp(n, 0, max_decoded_operators));
  r.rotations.assign(rotations.begin(), rotations.begin() + m);
  r.translations.assign(translations.begin(), translations.begin() + m);
  r.lattice = lattice_of_letter(lattice_letters[zero_based(r.lattice_index)], {}).value_or(Lattice{});
  if (q.row > 0) {
    copy_row(group, q.row);
    group.Num_Generators = symmetry_tables::standard_generator_count(group.Spg_Number);
  } else {
    group.HM_Symbol = text::cut_to(text::stripped(q.spg_text), hm_symbol_width);
  }
  group.Setting_Type = "IT (Generated from Hermann-Mauguin symbol)";
  return r;
}

// The tabulated generators of the key, one operator text between
// semicolons each.
std::optional<std::vector<std::string>> tabulated_generators(const std::string& key) {
  std::string text(130, ' ');
  symmetry_tables::get_generators(key, text);
  if (symmetry_tables::tables_error) {
    fail(" Problems in SpaceGroup: " + std::string(text::trimmed(key)) +
         " => the HM symbol or the number is incorrect ");
    return std::nullopt;
  }
  std::vector<std::string> pieces;
  std::string_view rest = text::trimmed(text);
  while (true) {
    const auto semi = rest.find(';');
    pieces.emplace_back(text::stripped(rest.substr(0, semi)));
    if (semi == std::string_view::npos) break;
    rest = rest.substr(semi + 1);
  }
  return pieces;
}

std::optional<Reduced_Set> build_from_it_generators(const Construction_Request& q, Group_Symmetry_Type& group) {
  const std::optional<std::vector<std::string>> pieces = tabulated_generators(q.key);
  if (!pieces) return std::nullopt;
  Reduced_Set read;
  if (!read_operators(*pieces, read)) return std::nullopt;
  std::optional<Reduced_Set> r = closed_from_generators(std::move(read));
  if (!r) return std::nullopt;
  if (q.row > 0) {
    copy_row(group, q.row);
    group.Setting_Type = "Generated from explicit IT generators";
  } else {
    group.HM_Symbol = text::cut_to(text::stripped(q.spg_text), hm_symbol_width);
  }
  group.Num_Generators = std::max(r->n_generators, 0);
  return r;
}

std::optional<Reduced_Set> build_reduced_set(const Construction_Request& q, Group_Symmetry_Type& group) {
  switch (q.mode) {
    case Construction_Mode::fixed_list: return build_from_fixed_list(q, group);
    case Construction_Mode::user_generators: return build_from_user_generators(q, group);
    case Construction_Mode::hall: return build_from_hall(q, group);
    case Construction_Mode::hermann_mauguin: return build_from_hm_symbol(q, group);
    case Construction_Mode::it_generators: return build_from_it_generators(q, group);
    case Construction_Mode::unknown: break;
  }
  fail(" Problems in SpaceGroup");
  return std::nullopt;
}

// ---- Completion, the same for every mode ----------------------------------------------

// Crystal system, lattice, centring and centre of the reduced set.
void describe_lattice_and_centre(Group_Symmetry_Type& g, const Reduced_Set& r) {
  if (r.system_code >= 1 && r.system_code <= 7) g.Cryst_System = Crystal_System_Names[zero_based(r.system_code)];
  g.Latt_Letter = r.lattice.letter;
  g.Latt_Symbol = detail::bravais_lattice_symbol(r);
  g.Num_Latt = std::clamp(static_cast<int>(r.lattice.points.size()), 1, max_lattice_points);
  g.Latt_trans.assign(r.lattice.points.begin(), r.lattice.points.begin() + g.Num_Latt);
  const auto pos = lattice_letters.find(g.Latt_Letter);
  g.Latt_Text = Latt_Texts[pos == std::string_view::npos ? 7 : pos];
  // An inversion whose translation is a lattice vector lies at the origin.
  int code = r.centring_code;
  if (code == 0) {
    const Vec3<float> twice{2.0f * r.centre[0], 2.0f * r.centre[1], 2.0f * r.centre[2]};
    bool at_origin = false;
    for (const auto& l : g.Latt_trans) {
      const Vec3<float> d{twice[0] - l[0], twice[1] - l[1], twice[2] - l[2]};
      at_origin = at_origin || math_general::zbelongv(d);
    }
    if (at_origin) code = 2;
  }
  g.Centro_Code = code;
  g.Centro_Text = centro_texts[static_cast<std::size_t>(std::clamp(code, 0, 2))];
  g.Centre_Position = code == 0 ? r.centre : Vec3<float>{0.0f, 0.0f, 0.0f};
  g.Num_Reduced = static_cast<int>(r.rotations.size());
}

// The whole operator list, its texts, the classes the table did not give
// and the text of the inversion; false when the classes cannot be found.
// The texts are written into `texts` (whose strings keep their storage)
// and then become the record's.
bool expand_group(Group_Symmetry_Type& group, const Reduced_Set& r, std::vector<std::string>& texts) {
  group.Hexagonal_Axes = is_hexa(group.Num_Reduced, r.rotations);
  Hexa_Axes = group.Hexagonal_Axes;
  expand_operators(r.rotations, r.translations, group.Centro_Code, group.Centre_Position, group.Latt_trans,
                   group.SymOp);
  for (int k = 0; k < group.Num_Reduced; ++k)
    group.SymOp[k].Translation = math_general::modulo_lat(group.SymOp[k].Translation);
  group.Multiplicity = static_cast<int>(group.SymOp.size());
  texts.resize(group.SymOp.size());
  for (std::size_t k = 0; k < texts.size(); ++k)
    write_symsymbi(group.SymOp[k].Rotation, group.SymOp[k].Translation, symop_symb_width, texts[k]);
  group.SymopSymb.swap(texts);
  if (group.Spg_Number == 0 || group.Laue_Class.empty()) {
    get_laue_pg(group, group.Laue_Class, group.Point_Group);
    if (symm_error) return false;
  }
  if (group.Centro_Code == 0)
    group.Centro_Text = std::string(text::trimmed(group.Centro_Text)) + "  Gen(-1):" +
                        group.SymopSymb[zero_based(group.Num_Reduced + 1)];
  return true;
}

// ---- Acceptance of the finished group -------------------------------------------------

// Orders of the crystallographic point groups: the number of operators a
// space group has per lattice point.
constexpr std::array<int, 10> point_group_orders = {1, 2, 3, 4, 6, 8, 12, 16, 24, 48};

using math_3d::difference;

// Equality of rotations, element by element.
bool same_rotation(const Mat3<int>& a, const Mat3<int>& b) {
  for (int i = 0; i < 3; ++i)
    if (a[i][0] != b[i][0] || a[i][1] != b[i][1] || a[i][2] != b[i][2]) return false;
  return true;
}

// The reduced operators of a group, the set every mode expands into the
// operator list (by the inversion, then by the centring vectors), each found
// by its rotation through a key (the low four bits of each entry: equal
// rotations have equal keys, and entries -8..7 distinct ones).
// Their lists, and those of the closure test, are taken from the arena of
// the check (a buffer on the stack, the heap beyond it).
struct Reduced_Operators {
  explicit Reduced_Operators(std::pmr::memory_resource* arena)
      : rotations(arena), keys(arena), translations(arena), arena(arena) {}
  std::pmr::vector<Mat3<int>> rotations;
  std::pmr::vector<std::uint64_t> keys;
  std::pmr::vector<Vec3<float>> translations;
  std::pmr::memory_resource* arena;

  static std::uint64_t key_of(const Mat3<int>& w) {
    std::uint64_t key = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        key |= static_cast<std::uint64_t>(static_cast<unsigned>(w[i][j]) & 15u) << (4 * (3 * i + j));
    return key;
  }
  int index_of(const Mat3<int>& w) const {
    const std::uint64_t key = key_of(w);
    for (std::size_t k = 0; k < keys.size(); ++k)
      if (keys[k] == key && same_rotation(rotations[k], w)) return static_cast<int>(k);
    return -1;
  }
};

bool is_centric(const Group_Symmetry_Type& g) { return g.Centro_Code == 0 || g.Centro_Code == 2; }

// The rotation is one of the reference rotations or the negative of one:
// each of these has the finite order its kind implies, so that no power of
// it needs to be taken. Rotations of entries -1..1 are marked by their
// number in base 3.
bool is_one_of_reference_rotations(const Mat3<int>& w) {
  constexpr std::size_t rotations_of_unit_entries = 19683;  // 3^9
  const auto number = [](const Mat3<int>& r) -> std::size_t {
    std::size_t k = 0;
    for (const auto& row : r)
      for (int e : row) {
        if (e < -1 || e > 1) return rotations_of_unit_entries;
        k = k * 3 + static_cast<std::size_t>(e + 1);
      }
    return k;
  };
  static const std::vector<bool> marked = [&] {
    std::vector<bool> m(rotations_of_unit_entries, false);
    for (const Mat3<int>& r : reference_rotations) {
      Mat3<int> minus_r{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) minus_r[i][j] = -r[i][j];
      m[number(r)] = true;
      m[number(minus_r)] = true;
    }
    return m;
  }();
  const std::size_t k = number(w);
  return k < rotations_of_unit_entries && marked[k];
}

// Why one rotation stands twice among the operators, with translations t1
// and t2: the same operator given twice when they differ by a translation
// of the lattice, else the operators generate a pure translation that no
// centring of a lattice is (-x,y,z+1/3 twice is x,y,z+2/3).
std::string twice_reason(const Group_Symmetry_Type& g, const Vec3<float>& t1, const Vec3<float>& t2) {
  Vec3<float> d = difference(t1, t2);
  for (float& x : d) x -= std::floor(x);
  for (float& x : d)
    if (x > 1.0f - 1.0e-4f) x = 0.0f;
  if (detail::is_group_lattice_vector(g, d, true)) return "an operator is given twice";
  return "they generate the translation " + string_utilities::frac_trans_1dig(d) + ", which is no centring of a lattice";
}

// The reduced operators; a problem when a rotation is no crystallographic
// one, or stands twice (also as the inverse image of another one in a
// centric group), so that the list would hold an operator twice.
std::optional<std::string> read_reduced_operators(const Group_Symmetry_Type& g, Reduced_Operators& r) {
  const auto n_reduced = static_cast<std::size_t>(g.Num_Reduced);
  r.rotations.reserve(n_reduced);
  r.keys.reserve(n_reduced);
  r.translations.reserve(n_reduced);
  for (int n = 0; n < g.Num_Reduced; ++n) {
    const Mat3<int>& w = g.SymOp[static_cast<std::size_t>(n)].Rotation;
    const int kind = axes_rotation(w);
    if (kind == 0 || !(is_one_of_reference_rotations(w) || has_order_of_kind(w, kind)))
      return "an operator is no crystallographic rotation";
    if (const int k = r.index_of(w); k >= 0)
      return twice_reason(g, g.SymOp[static_cast<std::size_t>(n)].Translation, r.translations[static_cast<std::size_t>(k)]);
    r.rotations.push_back(w);
    r.keys.push_back(Reduced_Operators::key_of(w));
    r.translations.push_back(g.SymOp[static_cast<std::size_t>(n)].Translation);
  }
  if (is_centric(g))
    for (std::size_t n = 0; n < r.rotations.size(); ++n) {
      const Mat3<int>& w = r.rotations[n];
      Mat3<int> minus_w{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) minus_w[i][j] = -w[i][j];
      // (-W, t) times the inversion (-1, 2c) is (W, 2c - t).
      if (const int k = r.index_of(minus_w); k >= 0)
        return twice_reason(g, r.translations[n],
                            difference(math_3d::scaled(g.Centre_Position, 2.0f), r.translations[static_cast<std::size_t>(k)]));
    }
  return std::nullopt;
}

// The lattice points of the group form a group of translations that every
// rotation keeps, each point once.
std::optional<std::string> lattice_problem(const Group_Symmetry_Type& g, const Reduced_Operators& r) {
  const auto& points = g.Latt_trans;
  if (points.empty() || static_cast<int>(points.size()) != g.Num_Latt || !math_general::zbelongv(points[0]))
    return "its lattice points do not start at the origin";
  // The point a vector is, found once for each vector met: the rotations
  // take a lattice point to the same few vectors over and over.
  struct Found {
    Vec3<float> v;
    int index;
  };
  std::array<Found, 16> found;
  std::size_t n_found = 0;
  const auto index_of = [&](const Vec3<float>& v) {
    for (std::size_t f = 0; f < n_found; ++f)
      if (std::bit_cast<std::array<std::uint32_t, 3>>(found[f].v) == std::bit_cast<std::array<std::uint32_t, 3>>(v))
        return found[f].index;
    int index = -1;
    for (std::size_t k = 0; k < points.size() && index < 0; ++k)
      if (math_general::zbelongv(difference(v, points[k]))) index = static_cast<int>(k);
    if (n_found < found.size()) found[n_found++] = {v, index};
    return index;
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (index_of(points[i]) != static_cast<int>(i)) return "a lattice point is given twice";
    for (const auto& p : points)
      if (index_of({points[i][0] + p[0], points[i][1] + p[1], points[i][2] + p[2]}) < 0)
        return "its lattice points do not form a lattice";
    for (const auto& w : r.rotations)
      if (index_of(rotated(w, points[i])) < 0) return "a rotation does not keep its lattice";
  }
  return std::nullopt;
}

// The reduced operators close under multiplication, translations compared
// modulo the lattice. Generators are taken from them until the elements they
// reach from the identity are all of them; every element reached times every
// generator must be a reduced operator, which makes the product of any two
// reduced operators one.
bool closes_under_multiplication(const Group_Symmetry_Type& g, const Reduced_Operators& r) {
  const int identity = r.index_of(identity_rotation);
  if (identity < 0) return false;
  const int order = static_cast<int>(r.rotations.size());
  std::pmr::vector<bool> is_reached(static_cast<std::size_t>(order), false, r.arena);
  std::pmr::vector<int> reached(r.arena);
  reached.reserve(static_cast<std::size_t>(order));
  reached.push_back(identity);
  is_reached[static_cast<std::size_t>(identity)] = true;
  std::pmr::vector<int> generators(r.arena);
  // The product of element i and generator j is a reduced operator; a new
  // one is reached.
  const auto follow = [&](int i, int j) {
    const int k = r.index_of(rotation_product(r.rotations[i], r.rotations[j]));
    if (k < 0) return false;
    // (Wi, ti)(Wj, tj) has the translation Wi tj + ti.
    const Vec3<float> off =
        difference(rotated(r.rotations[i], r.translations[j]), difference(r.translations[k], r.translations[i]));
    if (!is_group_lattice_vector(g, off, true)) return false;
    if (!is_reached[static_cast<std::size_t>(k)]) {
      is_reached[static_cast<std::size_t>(k)] = true;
      reached.push_back(k);
    }
    return true;
  };
  std::size_t done = 0;  // elements followed along every generator
  for (int next = 0; next < order; ++next) {
    if (is_reached[static_cast<std::size_t>(next)]) continue;
    generators.push_back(next);
    for (std::size_t k = 0; k < done; ++k)
      if (!follow(reached[k], next)) return false;
    for (; done < reached.size(); ++done)
      for (int j : generators)
        if (!follow(reached[done], j)) return false;
  }
  return true;
}

// In a centric group the inversion I = (-1, 2c) commutes with every reduced
// operator (W, t) modulo the lattice: I (W, t) I = (W, 2c - 2Wc - t) is
// (W, t) again. With the reduced operators closed, the reduced and the
// inverted operators together are then closed too.
bool inversion_commutes(const Group_Symmetry_Type& g, const Reduced_Operators& r) {
  if (!is_centric(g)) return true;
  const Vec3<float> twice_c = math_3d::scaled(g.Centre_Position, 2.0f);
  for (std::size_t k = 0; k < r.rotations.size(); ++k) {
    const Vec3<float> image = difference(difference(twice_c, rotated(r.rotations[k], twice_c)), r.translations[k]);
    if (!is_group_lattice_vector(g, difference(image, r.translations[k]), true)) return false;
  }
  return true;
}

// Why the finished group is no space group; nothing when it is one. The
// check is made on what its operator list is expanded from: the reduced
// operators, the inversion of a centric group and the lattice points. Every
// rotation is crystallographic, none stands twice (so no operator of the
// list does), the lattice points form a lattice the rotations keep, the
// number of operators per lattice point is the order of a point group and
// the operators close under multiplication.
std::optional<std::string> why_not_a_space_group(const Group_Symmetry_Type& g) {
  const int per_point = g.Num_Reduced * (is_centric(g) ? 2 : 1);
  if (g.Num_Reduced < 1 || g.SymOp.size() < static_cast<std::size_t>(g.Num_Reduced) ||
      g.Multiplicity != static_cast<int>(g.SymOp.size()) || g.Multiplicity != per_point * g.Num_Latt)
    return "it has no operator list";
  std::array<std::byte, 4096> buffer;
  std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
  Reduced_Operators r(&arena);
  if (auto problem = read_reduced_operators(g, r)) return problem;
  if (auto problem = lattice_problem(g, r)) return problem;
  if (std::find(point_group_orders.begin(), point_group_orders.end(), per_point) == point_group_orders.end())
    return std::to_string(per_point) + " operators per lattice point is the order of no point group";
  if (!closes_under_multiplication(g, r) || !inversion_commutes(g, r))
    return "its operators do not close under multiplication";
  return std::nullopt;
}

// The text by which a rejected group is named in the error.
std::string named_in_error(const Construction_Request& q) {
  const std::string_view text = text::stripped(q.spg_text);
  if (text.empty()) return "the given operators";
  return "'" + string_utilities::printable_excerpt(text) + "'";
}

// Refuses a finished group that is no space group, or whose full symbol
// names axes its setting does not have: the error names the symbol and
// the group is emptied, never left partial.
bool accept_finished_group(const Construction_Request& q, Group_Symmetry_Type& group) {
  std::string refusal;
  if (const std::optional<std::string> problem = why_not_a_space_group(group))
    refusal = " The operators of " + named_in_error(q) + " form no space group: " + *problem;
  else if (!group_has_full_symbol_axes(group, q.full_symbol_axes))
    refusal = " The full symbol " + named_in_error(q) + " names axes that its setting " +
              std::string(text::trimmed(group.HM_Symbol)) + " has not";
  if (refusal.empty()) return true;
  group = Group_Symmetry_Type{};
  fail(refusal);
  return false;
}

// A Hall symbol spelled otherwise than the table spells its setting takes
// the number and symbols of the row whose operators it gives.
void name_by_matching_row(Group_Symmetry_Type& group) {
  const int row = row_of_group_operators(group);
  if (row > 0) copy_row(group, row);
}

// ---- Laue class and point group from the kinds of the rotations --------------------

// ---- Directions of two-fold axes against the lattice --------------------------------

// A non-zero column of the sum of the first n powers of a rotation of order
// n: a vector along its axis.
Vec3<int> axis_of(const Mat3<int>& r, int n) {
  Mat3<int> sum{}, power = identity_rotation;
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) sum[i][j] += power[i][j];
    power = rotation_product(power, r);
  }
  for (int j = 0; j < 3; ++j)
    if (sum[0][j] != 0 || sum[1][j] != 0 || sum[2][j] != 0) return {sum[0][j], sum[1][j], sum[2][j]};
  return {0, 0, 0};
}

// The shortest lattice vector of the group along an integer direction: the
// direction over the common divisor of its components, then over the
// largest k (a divisor of the number of lattice points) whose fraction 1/k
// of it is a lattice translation.
Vec3<double> shortest_lattice_vector(const Group_Symmetry_Type& group, Vec3<int> d) {
  int g = 0;
  for (int x : d) g = std::gcd(g, std::abs(x));
  if (g > 1)
    for (int& x : d) x /= g;
  const int points = std::max(group.Num_Latt, 1);
  for (int k = points; k >= 2; --k) {
    if (points % k != 0) continue;
    const Vec3<float> part{static_cast<float>(d[0]) / static_cast<float>(k), static_cast<float>(d[1]) / static_cast<float>(k),
                           static_cast<float>(d[2]) / static_cast<float>(k)};
    if (is_group_lattice_vector(group, part, true))
      return {static_cast<double>(d[0]) / k, static_cast<double>(d[1]) / k, static_cast<double>(d[2]) / k};
  }
  return {static_cast<double>(d[0]), static_cast<double>(d[1]), static_cast<double>(d[2])};
}

Vec3<double> applied(const Mat3<int>& r, const Vec3<double>& v) {
  Vec3<double> w{};
  for (int i = 0; i < 3; ++i) w[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
  return w;
}

double volume_of(const Vec3<double>& a, const Vec3<double>& b, const Vec3<double>& c) {
  return std::fabs(a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0]));
}

// Whether a two-fold axis, or the normal of a mirror (r of either kind),
// lies along an edge of the conventional cell about the principal axis (a
// and b of a tetragonal cell, a, b and a+b of a hexagonal one) rather than
// along a diagonal of it (a+b, a-b of a tetragonal cell, a-b, a+2b of a
// hexagonal one). turn is the four-fold or three-fold rotation about the
// principal axis. The shortest lattice vector u along the axis spans with
// its turned image and the principal axis a cell that is smaller than the
// one of the shortest vector along u - turn(u), a diagonal when u is an edge
// and an edge when u is a diagonal; volumes and lattice vectors do not
// depend on the setting.
bool along_cell_edge(const Group_Symmetry_Type& group, const Mat3<int>& r, const Mat3<int>& turn, int turn_order) {
  const Vec3<int> axis = axis_of(proper_rotation(r), 2);
  const Vec3<int> principal = axis_of(turn, turn_order);
  if (axis == Vec3<int>{0, 0, 0} || principal == Vec3<int>{0, 0, 0}) return false;
  const Vec3<double> w = shortest_lattice_vector(group, principal);
  const Vec3<double> u = shortest_lattice_vector(group, axis);
  const Vec3<double> tu = applied(turn, u);
  // u - turn(u), a lattice vector, as an integer direction (u has
  // fractions of the cell edges in a centred cell).
  Vec3<int> d{};
  for (int k = 1; k <= max_lattice_points; ++k) {
    bool whole = true;
    for (int i = 0; i < 3; ++i) whole = whole && std::fabs((u[i] - tu[i]) * k - std::round((u[i] - tu[i]) * k)) < 1e-6;
    if (!whole) continue;
    for (int i = 0; i < 3; ++i) d[i] = static_cast<int>(std::lround((u[i] - tu[i]) * k));
    break;
  }
  if (d == Vec3<int>{0, 0, 0}) return false;
  const Vec3<double> v = shortest_lattice_vector(group, d);
  return volume_of(u, tu, w) < volume_of(v, applied(turn, v), w) - 1e-6;
}

// The kinds (axes_rotation) of the reduced operators of a group and how
// many there are of each.
struct Rotation_Census {
  const Group_Symmetry_Type& group;
  int n = 0;
  std::vector<int> kinds;
  std::array<int, 13> counts{};  // kinds -6..6 at 6 + kind

  int count(int kind) const { return counts[6 + kind]; }
  int either(int kind) const { return count(kind) + count(-kind); }
  bool acentric() const { return group.Centro_Code == 1; }
  // The rotation of the first operator of a kind, if there is one.
  const Mat3<int>* first_of(int kind) const {
    for (int k = 0; k < n; ++k)
      if (kinds[k] == kind) return &group.SymOp[k].Rotation;
    return nullptr;
  }
  // The proper rotation of order 4 (tetragonal) or 3 (trigonal and
  // hexagonal: the square of a six-fold) about the principal axis.
  std::optional<Mat3<int>> principal_turn(int order) const {
    for (int k = 0; k < n; ++k) {
      const int kind = std::abs(kinds[k]);
      if (kind != order && !(order == 3 && kind == 6)) continue;
      const Mat3<int> p = proper_rotation(group.SymOp[k].Rotation);
      return kind == 6 ? rotation_product(p, p) : p;
    }
    return std::nullopt;
  }
  // The first operator of a kind has its axis (or normal) along an edge of
  // the cell about the principal axis; false when there is no such operator.
  bool first_along_edge(int kind, int order) const {
    const Mat3<int>* r = first_of(kind);
    const std::optional<Mat3<int>> turn = principal_turn(order);
    return r != nullptr && turn && along_cell_edge(group, *r, *turn, order);
  }
  // The three-fold axis is a body diagonal of the cell: rhombohedral axes.
  bool rhombohedral_axes() const {
    const std::optional<Mat3<int>> turn = principal_turn(3);
    if (!turn) return false;
    for (const auto& row : *turn)
      if (std::abs(row[0]) + std::abs(row[1]) + std::abs(row[2]) != 1) return false;
    return true;
  }
};

struct Class_Names {
  std::string_view point_group;
  std::string_view laue;
};

// The point group as the group is acentric or centric, and the Laue class.
Class_Names named(const Rotation_Census& c, std::string_view acentric, std::string_view centric,
                  std::string_view laue) {
  return {c.acentric() ? acentric : centric, laue};
}

Class_Names cubic_classes(const Rotation_Census& c) {
  if (c.n == 12) return named(c, "23", "m-3", "m-3");
  if (c.n == 24) return named(c, c.count(4) == 6 ? "432" : (c.count(-4) == 6 ? "-43m" : ""), "m-3m", "m-3m");
  return {};
}

// The classes whose symbols name directions of the cell say whether their
// two-folds or mirrors lie along its edges: -62m (two-folds along a) and
// -6m2, 32 (along a) and 312, 3m (mirrors normal to a) and 31m, -4m2
// (mirrors normal to a) and -42m.
Class_Names hexagonal_classes(const Rotation_Census& c) {
  if (c.n == 6) return named(c, c.count(6) == 2 ? "6" : (c.count(-6) == 2 ? "-6" : ""), "6/m", "6/m");
  if (c.n != 12) return {};
  std::string_view pg;
  if (c.count(-6) == 2) pg = c.first_along_edge(2, 3) ? "-62m" : "-6m2";
  else if (c.count(6) == 2) pg = c.count(2) == 7 ? "622" : (c.count(-2) == 6 ? "6mm" : "");
  return named(c, pg, "6/mmm", "6/mmm");
}

Class_Names trigonal_classes(const Rotation_Census& c) {
  if (c.n == 3) return named(c, "3", "-3", "-3");
  if (c.n != 6) return {};
  // The Laue table names the class on rhombohedral axes "-3m R".
  if (c.rhombohedral_axes())
    return named(c, c.count(2) == 3 ? "32" : (c.count(-2) == 3 ? "3m" : ""), "-3m", "-3m R");
  if (!c.acentric()) {
    // A mirror and the two-fold about its normal are one axis of the
    // centric class; a reduced set of proper rotations holds the two-fold.
    const bool m22 = !c.first_along_edge(c.first_of(-2) != nullptr ? -2 : 2, 3);
    return {m22 ? "-31m" : "-3m", m22 ? "-31m" : "-3m1"};
  }
  if (c.count(2) == 3) {
    const bool r34 = !c.first_along_edge(2, 3);
    return {r34 ? "312" : "32", r34 ? "-31m" : "-3m1"};
  }
  if (c.count(-2) == 3) {
    const bool m22 = !c.first_along_edge(-2, 3);
    return {m22 ? "31m" : "3m", m22 ? "-31m" : "-3m1"};
  }
  return {};
}

Class_Names tetragonal_classes(const Rotation_Census& c) {
  if (c.n == 4) return named(c, c.count(4) == 2 ? "4" : (c.count(-4) == 2 ? "-4" : ""), "4/m", "4/m");
  if (c.n != 8) return {};
  std::string_view pg;
  if (c.count(-4) == 2) {
    pg = c.first_along_edge(-2, 4) ? "-4m2" : "-42m";
  } else if (c.count(4) == 2) {
    pg = c.count(2) == 5 ? "422" : (c.count(-2) == 4 ? "4mm" : "");
  }
  return named(c, pg, "4/mmm", "4/mmm");
}

// The symbol of m m 2 names the axis of its two-fold: x (2mm), y (m2m),
// z or any other direction (mm2).
Class_Names orthorhombic_classes(const Rotation_Census& c) {
  std::string_view pg;
  if (c.count(2) == 3) {
    pg = "222";
  } else if (c.count(-2) == 2) {
    const Mat3<int>* r = c.first_of(2);
    const Mat3<int> along_x{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, along_y{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    pg = r != nullptr && *r == along_x ? "2mm" : (r != nullptr && *r == along_y ? "m2m" : "mm2");
  }
  return named(c, pg, "mmm", "mmm");
}

// The family follows from the counts of three-, six-, four- and two-folds
// (proper and improper together), the class from the order and the kinds.
Class_Names class_names(const Rotation_Census& c) {
  if (c.either(3) == 8) return cubic_classes(c);
  if (c.either(6) == 2) return hexagonal_classes(c);
  if (c.either(3) == 2) return trigonal_classes(c);
  if (c.either(4) == 2) return tetragonal_classes(c);
  if (c.either(2) == 3) return orthorhombic_classes(c);
  if (c.either(2) == 1) return named(c, c.count(2) == 1 ? "2" : "m", "2/m", "2/m");
  if (c.n == 1) return named(c, "1", "-1", "-1");
  return {};
}

}  // namespace

// ---- Helpers shared by the units ------------------------------------------------

namespace detail {

std::vector<Seitz_Operator_Type> expand_operators(std::span<const Mat3<int>> rotations,
                                                  std::span<const Vec3<float>> translations, int centro_code,
                                                  const Vec3<float>& centre, std::span<const Vec3<float>> lattice) {
  std::vector<Seitz_Operator_Type> ops;
  expand_operators(rotations, translations, centro_code, centre, lattice, ops);
  return ops;
}

void expand_operators(std::span<const Mat3<int>> rotations, std::span<const Vec3<float>> translations,
                      int centro_code, const Vec3<float>& centre, std::span<const Vec3<float>> lattice,
                      std::vector<Seitz_Operator_Type>& ops) {
  ops.clear();
  const std::size_t n = std::min(rotations.size(), translations.size());
  ops.reserve(n * (centro_code == 0 || centro_code == 2 ? 2 : 1) * std::max<std::size_t>(lattice.size(), 1));
  for (std::size_t i = 0; i < n; ++i) ops.push_back({rotations[i], translations[i]});
  if (centro_code == 0 || centro_code == 2) {
    for (std::size_t i = 0; i < n; ++i) {
      Seitz_Operator_Type op;
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) op.Rotation[a][b] = -rotations[i][a][b];
        op.Translation[a] = (centro_code == 0 ? 2.0f * centre[a] : 0.0f) - translations[i][a];
      }
      op.Translation = math_general::modulo_lat(op.Translation);
      ops.push_back(op);
    }
  }
  const std::size_t block = ops.size();
  for (std::size_t k = 1; k < lattice.size(); ++k)
    for (std::size_t j = 0; j < block; ++j) {
      Seitz_Operator_Type op = ops[j];
      for (int a = 0; a < 3; ++a) op.Translation[a] += lattice[k][a];
      op.Translation = math_general::modulo_lat(op.Translation);
      ops.push_back(op);
    }
}

bool same_operator_sets(std::span<const Seitz_Operator_Type> a, std::span<const Seitz_Operator_Type> b) {
  if (a.size() != b.size()) return false;
  for (const auto& op : a) {
    bool found = false;
    for (const auto& other : b) {
      if (other.Rotation != op.Rotation) continue;
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        const float d = op.Translation[i] - other.Translation[i];
        same = same && std::fabs(d - std::round(d)) <= 2.0e-4f;
      }
      if (same) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

void copy_setting_row(Group_Symmetry_Type& g, int row) {
  const auto& r = symmetry_tables::spgr_info[zero_based(row)];
  g.Spg_Number = r.it_number;
  g.HM_Symbol = r.hm_symbol;
  get_laue_str(r.laue_index, g.Laue_Class);
  get_pointgroup_str(r.point_group_index, g.Point_Group);
  g.Setting_Choice = r.setting_code;
  for (int i = 0; i < 3; ++i) {
    g.Asym_Unit[0][i] = static_cast<float>(r.asu_limits[i]) / 24.0f;
    g.Asym_Unit[1][i] = static_cast<float>(r.asu_limits[i + 3]) / 24.0f;
  }
}

bool is_group_lattice_vector(const Group_Symmetry_Type& group, const Vec3<float>& v, bool with_centring) {
  if (math_general::zbelongv(v)) return true;
  if (!with_centring) return false;
  const int n = std::min<int>(group.Num_Latt, static_cast<int>(group.Latt_trans.size()));
  for (int k = 1; k < n; ++k) {
    Vec3<float> w{v[0] - group.Latt_trans[k][0], v[1] - group.Latt_trans[k][1], v[2] - group.Latt_trans[k][2]};
    if (math_general::zbelongv(w)) return true;
  }
  return false;
}

}  // namespace detail

// ---- Laue classes and point groups ----------------------------------------------------

int get_laue_num(std::string_view symbol) {
  const int k = table_position(laue_table, symbol);
  return k == 15 ? 13 : (k == 16 ? 14 : k);
}

int get_pointgroup_num(std::string_view symbol) {
  const int k = table_position(point_group_table, symbol);
  return k == 40 ? 36 : (k == 41 ? 39 : k);
}

void get_laue_str(int number, std::string& symbol) {
  init_err_symm();
  if (number < 1 || number > static_cast<int>(laue_table.size())) {
    fail(" Laue Number Incorrect");
    return;
  }
  symbol = laue_table[zero_based(number)];
}

void get_pointgroup_str(int number, std::string& symbol) {
  init_err_symm();
  if (number < 1 || number > static_cast<int>(point_group_table.size())) {
    fail(" Point Group Number Incorrect");
    return;
  }
  symbol = point_group_table[zero_based(number)];
}

std::string hm_symbol_with_setting(const Group_Symmetry_Type& group) {
  std::string symbol(text::trimmed(group.HM_Symbol));
  if (symbol.empty() || symbol.find(':') != std::string::npos) return symbol;
  const std::string_view code = text::stripped(group.Setting_Choice);
  if (code.starts_with('2')) return symbol + ":2";
  if (code == "H") return symbol + ":H";
  return symbol;
}

void get_laue_pg(const Group_Symmetry_Type& group, std::string& laue, std::string& point_group) {
  laue.clear();
  point_group.clear();
  init_err_symm();
  const int nred = std::min<int>(group.Num_Reduced, static_cast<int>(group.SymOp.size()));
  if (nred <= 0) {
    fail(" No symmetry operators are given");
    return;
  }
  Rotation_Census census{group, nred, {}, {}};
  for (int k = 0; k < nred; ++k) {
    const int kind = axes_rotation(group.SymOp[k].Rotation);
    if (kind == 0) {
      fail(" Rotation Not Determined");
      return;
    }
    census.kinds.push_back(kind);
    ++census.counts[6 + kind];
  }
  const Class_Names names = class_names(census);
  point_group = names.point_group;
  laue = names.laue;
}

// ---- Construction ----------------------------------------------------------------------

void detail::clear_group(Group_Symmetry_Type& g) {
  static const Group_Symmetry_Type blank{};
  g.Spg_Number = 0;
  for (std::string* s : {&g.HM_Symbol, &g.Hall_Symbol, &g.Gen_Symbols, &g.Cryst_System, &g.Laue_Class,
                         &g.Point_Group, &g.Setting_Choice, &g.Setting_Type, &g.Latt_Symbol, &g.Latt_Text,
                         &g.Centro_Text})
    s->clear();
  g.Hexagonal_Axes = false;
  g.Latt_Letter = ' ';
  g.Num_Latt = 0;
  g.Latt_trans.clear();
  g.Centro_Code = 0;
  g.Centre_Position = {};
  g.Num_Reduced = 0;
  g.Multiplicity = 0;
  g.Num_Generators = 0;
  g.SymOp.clear();
  g.SymopSymb.clear();
  g.Wyckoff_Set.Num_Orbits = 0;
  // Most of the orbit texts are empty already: only the others are written.
  const auto clear = [](std::string& t) {
    if (!t.empty()) t.clear();
  };
  for (Wyckoff_Orbit_Type& o : g.Wyckoff_Set.Orbits) {
    o.Orbit_Mult = 0;
    clear(o.Site_Label);
    o.Num_Points = 0;
    clear(o.Origin_Text);
    std::size_t written = 0;
    static_assert(max_orbit_points % 4 == 0);
    for (std::size_t i = 0; i < o.Point_Texts.size(); i += 4)
      written |= o.Point_Texts[i].size() | o.Point_Texts[i + 1].size() | o.Point_Texts[i + 2].size() |
                 o.Point_Texts[i + 3].size();
    if (written != 0)
      for (std::string& t : o.Point_Texts) clear(t);
  }
  g.Asym_Unit = blank.Asym_Unit;
}

namespace {

// The group of a reduced set, whatever mode made it: lattice and centre,
// the operator list and its texts, the check that it is a space group, and
// its names.
void finish_group(const Construction_Request& request, const Reduced_Set& reduced, Group_Symmetry_Type& group,
                  std::vector<std::string>& texts) {
  describe_lattice_and_centre(group, reduced);
  if (symm_error) return;
  if (!expand_group(group, reduced, texts)) return;
  if (!accept_finished_group(request, group)) return;
  if (request.mode == Construction_Mode::hall && request.row == 0) name_by_matching_row(group);
  // A group that no Hall symbol writes (a lattice no letter names, a
  // rotation no element gives, translations off the twelfths) is complete
  // all the same: its Hall symbol stays blank, its name is "Unknown".
  if (request.mode == Construction_Mode::user_generators) {
    get_hallsymb_from_gener(group);
    if (only_hall_symbol_missing()) {
      init_err_symm();
      group.HM_Symbol = "Unknown";
      group.Setting_Choice = "User-";
    }
  }
  if (text::trimmed(group.HM_Symbol).empty()) return;
  fill_special_positions(group);
  for (std::size_t i = 1; i < group.HM_Symbol.size() && i < hm_symbol_width; ++i)
    group.HM_Symbol[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(group.HM_Symbol[i])));
}

}  // namespace

void set_spacegroup(std::string_view spg_text, Group_Symmetry_Type& group, std::span<const std::string> generators,
                    std::optional<int> n_generators, std::string_view mode, bool use_hall) {
  // The operator texts of the group the record held keep their storage for
  // those of the new one.
  std::vector<std::string> texts;
  texts.swap(group.SymopSymb);
  clear_group(group);
  init_err_symm();
  if (symmetry_tables::spgr_info.empty()) symmetry_tables::set_spgr_info();

  const std::optional<Construction_Request> request =
      construction_request(spg_text, generators, n_generators, mode, use_hall);
  if (!request) return;
  const std::optional<Reduced_Set> reduced = build_reduced_set(*request, group);
  if (!reduced) {
    if (request->hall_as_last_reading) explain_unread_symbol(spg_text);
    return;
  }
  finish_group(*request, *reduced, group, texts);
}

// ---- Groups of operator lists ----------------------------------------------------

namespace {

// The number of operators of the group that the texts close into, in the
// conventional cell; nothing when they close into none. The closure alone,
// without the names of a finished group: it ranks lists that differ by one
// operator.
std::optional<int> closure_order(std::span<const std::string> texts) {
  if (texts.empty()) return 1;
  Reduced_Set read;
  const bool readable = read_operators(texts, read) &&
                        std::all_of(read.translations.begin(), read.translations.end(), [](const Vec3<float>& t) {
                          return in_closure_steps(t[0]) && in_closure_steps(t[1]) && in_closure_steps(t[2]);
                        });
  std::optional<Reduced_Set> r = readable ? closed_from_generators(std::move(read)) : std::nullopt;
  init_err_symm();
  if (!r) return std::nullopt;
  return static_cast<int>(r->rotations.size()) * (r->centring_code == 1 ? 1 : 2) *
         static_cast<int>(r->lattice.points.size());
}

// The operator of the group equal to op modulo whole cells, by its place in
// group.SymOp; nothing when there is none.
std::optional<std::size_t> place_in_group(const Seitz_Operator_Type& op, const Group_Symmetry_Type& group) {
  const std::size_t n = std::min(group.SymOp.size(), static_cast<std::size_t>(std::max(group.Multiplicity, 0)));
  for (std::size_t k = 0; k < n; ++k)
    if (equiv_symop(op, group.SymOp[k], "P")) return k;
  return std::nullopt;
}

// An operator with its translation in 24ths of the cell edges, each in
// 0..23: the steps in which the closure counts.
using Operator_Key = std::array<int, 12>;

Operator_Key key_of(const Mat3<int>& r, const std::array<int, 3>& t) {
  Operator_Key k{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) k[3 * i + j] = r[i][j];
    k[9 + i] = ((t[i] % closure_steps) + closure_steps) % closure_steps;
  }
  return k;
}

struct Stepped_Operator {
  Mat3<int> r{};
  std::array<int, 3> t{};
};

Stepped_Operator product(const Stepped_Operator& a, const Stepped_Operator& b) {
  Stepped_Operator c;
  c.r = rotation_product(a.r, b.r);
  for (std::size_t i = 0; i < 3; ++i) c.t[i] = a.r[i][0] * b.t[0] + a.r[i][1] * b.t[1] + a.r[i][2] * b.t[2] + a.t[i];
  return c;
}

// The operators as the closure takes them, their translations in its
// steps ("0.333" a third).
std::vector<Stepped_Operator> stepped_operators(std::span<const std::string> operators) {
  std::vector<Stepped_Operator> listed;
  for (const std::string& text : operators) {
    Stepped_Operator op;
    Vec3<float> t{};
    read_xsym(text, 1, op.r, t);
    for (std::size_t i = 0; i < 3; ++i) op.t[i] = static_cast<int>(std::lround(static_cast<float>(closure_steps) * t[i]));
    listed.push_back(op);
  }
  init_err_symm();
  return listed;
}

// The operators a list holds, modulo whole cells: those it gives and, with
// `copies`, the copies of its other operators by the centring translations
// and the inversions it gives, as a lattice line stands for them. Centring
// translations are not combined with one another: their sums are products
// the list does not give.
std::set<Operator_Key> held_operators(const std::vector<Stepped_Operator>& listed, bool copies) {
  std::set<Operator_Key> held;
  std::vector<Stepped_Operator> shifts{{identity_rotation, {0, 0, 0}}}, inversions;
  for (const Stepped_Operator& op : listed) {
    held.insert(key_of(op.r, op.t));
    if (op.r == identity_rotation && key_of(op.r, op.t) != key_of(identity_rotation, {0, 0, 0})) shifts.push_back(op);
    if (op.r == minus_identity_rotation) inversions.push_back(op);
  }
  if (!copies) return held;
  for (const Stepped_Operator& op : listed) {
    if (op.r == identity_rotation) continue;
    for (const Stepped_Operator& c : shifts) {
      const Stepped_Operator shifted = product(c, op);
      held.insert(key_of(shifted.r, shifted.t));
      for (const Stepped_Operator& i : inversions) {
        const Stepped_Operator inverted = product(i, shifted);
        held.insert(key_of(inverted.r, inverted.t));
      }
    }
  }
  return held;
}

// The key of an operator of a built group.
Operator_Key key_of(const Seitz_Operator_Type& op) {
  std::array<int, 3> t{};
  for (std::size_t i = 0; i < 3; ++i)
    t[i] = static_cast<int>(std::lround(static_cast<float>(closure_steps) * op.Translation[i]));
  return key_of(op.Rotation, t);
}

// What a closure adds that the smaller group lacks: the shortest of its
// centring translations beyond those of the smaller one, else the number of
// rotations it adds.
std::string what_closure_adds(const Group_Symmetry_Type& whole, const Group_Symmetry_Type& smaller) {
  const Vec3<float>* first_new = nullptr;
  for (const Vec3<float>& c : whole.Latt_trans) {
    const bool known = std::any_of(smaller.Latt_trans.begin(), smaller.Latt_trans.end(), [&](const Vec3<float>& l) {
      return lattice_trans({c[0] - l[0], c[1] - l[1], c[2] - l[2]}, "P");
    });
    const auto size = [](const Vec3<float>& v) { return v[0] + v[1] + v[2]; };
    if (!known && (!first_new || size(c) < size(*first_new))) first_new = &c;
  }
  if (first_new) return "it adds the translation " + string_utilities::frac_trans_1dig(*first_new);
  std::vector<Mat3<int>> added;
  for (int k = 0; k < whole.Multiplicity; ++k) {
    const Mat3<int>& r = whole.SymOp[static_cast<std::size_t>(k)].Rotation;
    const bool known = std::any_of(smaller.SymOp.begin(), smaller.SymOp.end(),
                                   [&](const Seitz_Operator_Type& op) { return op.Rotation == r; });
    if (!known && std::find(added.begin(), added.end(), r) == added.end()) added.push_back(r);
  }
  if (added.empty()) return "it adds translations the others do not give";
  return "it adds " + std::to_string(added.size()) + (added.size() == 1 ? " rotation" : " rotations") +
         " the others do not give";
}

// The list without its operator k.
std::vector<std::string> without(std::span<const std::string> operators, std::size_t k) {
  std::vector<std::string> others(operators.begin(), operators.end());
  others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
  return others;
}

// The group the texts close into; P 1 for no text, an empty group when they
// close into none.
Group_Symmetry_Type closed_group(std::span<const std::string> texts) {
  Group_Symmetry_Type g;
  if (texts.empty())
    set_spacegroup("P 1", g);
  else
    set_spacegroup(" ", g, texts, static_cast<int>(texts.size()), "GEN");
  if (symm_error) clear_group(g);
  init_err_symm();
  return g;
}

// Every operator of `part` is one of `group`, modulo whole cells.
bool holds_all(const Group_Symmetry_Type& group, const Group_Symmetry_Type& part) {
  if (part.Multiplicity < 1) return false;
  for (int k = 0; k < part.Multiplicity; ++k)
    if (!place_in_group(part.SymOp[static_cast<std::size_t>(k)], group)) return false;
  return true;
}

// The operator of the list to blame for a list that closes only by adding
// what it does not hold: the one without which the others close into the
// smallest group (a list that closes into none counts as the largest). In a
// long list it is sought among the operators whose products with the others
// the list holds least often: every product of two operators of the group a
// list stands for is one the list holds, but for the one operator that is
// missing, while a damaged operator is none of that group's, so that its
// products with the group's operators are none of them either. Of operators
// that tie (any two-fold of three in P 21 21 21, one of them damaged, leaves
// a group of four), the one without which the others close into a subgroup
// of the group the file names, when it names one, else the latest: a list
// gives its generators first and their products after them. Its place in
// the list from 0.
std::size_t operator_to_blame(std::span<const std::string> operators, const Group_Symmetry_Type* named,
                              bool lattice_copies) {
  const std::vector<Stepped_Operator> listed = stepped_operators(operators);
  const std::set<Operator_Key> held = held_operators(listed, lattice_copies);
  std::vector<int> scores;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    int score = 0;
    for (const Stepped_Operator& p : listed) {
      const Stepped_Operator q = product(listed[k], p);
      score += held.count(key_of(q.r, q.t)) > 0 ? 1 : 0;
    }
    scores.push_back(score);
  }
  // A short list is searched whole; a long one among the operators whose
  // products it holds less than half as often as it holds those of the one
  // it holds most.
  constexpr std::size_t searched_whole = 12;
  const int most = scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
  const int least = scores.empty() ? 0 : *std::min_element(scores.begin(), scores.end());
  std::vector<std::size_t> candidates;
  for (std::size_t k = 0; k < scores.size(); ++k)
    if (listed.size() <= searched_whole || 2 * scores[k] < most || scores[k] == least) candidates.push_back(k);
  std::vector<std::size_t> tied;
  std::optional<int> best;
  for (const std::size_t k : candidates) {
    const std::optional<int> order = closure_order(without(operators, k));
    if (!order) continue;
    if (!best || *order < *best) {
      best = order;
      tied.clear();
    }
    if (*order == *best) tied.push_back(k);
  }
  if (tied.empty()) return operators.size() - 1;
  if (named && named->Multiplicity > 0 && tied.size() > 1)
    for (std::size_t t = tied.size(); t-- > 0;)
      if (holds_all(*named, closed_group(without(operators, tied[t])))) return tied[t];
  return tied.back();
}

}  // namespace

void set_spacegroup_from_list(std::span<const std::string> operators, Group_Symmetry_Type& group,
                              Listed_Group_Completion& completion, const Group_Symmetry_Type* named,
                              bool lattice_copies) {
  completion = Listed_Group_Completion{};
  const auto refuse_blaming = [&](std::size_t k, const std::string& why) {
    clear_group(group);
    init_err_symm();
    completion.refused_operator = static_cast<int>(k) + 1;
    completion.refusal = why;
    raise_error(symm_error, symm_error_text,
                " The operator '" + std::string(text::stripped(operators[k])) + "' (" + std::to_string(k + 1) +
                    " of the list) " + why,
                std::string::npos);
  };
  // An operator that is none (a text that does not read, a rotation of no
  // crystallographic kind) is refused as set_spacegroup refuses it.
  for (const std::string& op : operators) {
    bool ok = false;
    check_generator(op, ok);
    if (!ok) {
      clear_group(group);
      return;
    }
  }
  set_spacegroup(" ", group, operators, static_cast<int>(operators.size()), "GEN");
  if (symm_error && operators.empty()) return;
  if (symm_error) {
    // A translation off the steps of the closure is refused as the operator
    // it is; a closure beyond every space group is told of the operator to
    // blame.
    if (text::stripped(symm_error_text).starts_with(translation_off_steps_opening)) return;
    const std::string why(text::stripped(symm_error_text));
    refuse_blaming(operator_to_blame(operators, named, lattice_copies), "closes the list into no space group: " + why);
    return;
  }
  const std::set<Operator_Key> held = held_operators(stepped_operators(operators), lattice_copies);
  std::vector<bool> is_held;
  for (int k = 0; k < group.Multiplicity; ++k) is_held.push_back(held.count(key_of(group.SymOp[static_cast<std::size_t>(k)])) > 0);
  completion.held = static_cast<int>(std::count(is_held.begin(), is_held.end(), true));
  if (2 * completion.held > group.Multiplicity) {
    for (std::size_t k = 0; k < is_held.size(); ++k)
      if (!is_held[k]) completion.added.push_back(std::string(text::trimmed(group.SymopSymb[k])));
    return;
  }
  const Group_Symmetry_Type whole = group;
  const std::size_t k = operator_to_blame(operators, named, lattice_copies);
  Group_Symmetry_Type smaller = closed_group(without(operators, k));
  if (smaller.Multiplicity < 1) set_spacegroup("P 1", smaller);
  refuse_blaming(k, "closes the list into a group of " + std::to_string(whole.Multiplicity) +
                        " operators, of which the list holds " + std::to_string(completion.held) + ": " +
                        what_closure_adds(whole, smaller));
}

void detail::set_spacegroup_from_generators(std::span<const Seitz_Operator_Type> generators,
                                            Group_Symmetry_Type& group) {
  std::vector<std::string> texts;
  texts.swap(group.SymopSymb);
  clear_group(group);
  init_err_symm();
  if (symmetry_tables::spgr_info.empty()) symmetry_tables::set_spgr_info();
  Construction_Request request;
  request.mode = Construction_Mode::user_generators;
  request.have_generators = true;
  Reduced_Set read;
  for (std::size_t k = 0; k < generators.size(); ++k) {
    const Seitz_Operator_Type& g = generators[k];
    const int det = math_3d::determ_a_i(g.Rotation);
    if ((det != 1 && det != -1) || crystallographic_order(g.Rotation) == 0) {
      fail(" The operator " + get_symsymbi(g.Rotation, g.Translation) + " is no crystallographic operator");
      return;
    }
    for (float t : g.Translation)
      if (!in_closure_steps(t)) {
        fail(translation_off_steps_message(static_cast<int>(k) + 1, get_symsymbi(g.Rotation, g.Translation)));
        return;
      }
    read.rotations.push_back(g.Rotation);
    read.translations.push_back(g.Translation);
  }
  std::optional<Reduced_Set> reduced = closed_from_generators(std::move(read));
  if (!reduced) return;
  group.Setting_Type = "Non-Conventional (user-given operators)";
  group.Num_Generators = std::max(reduced->n_generators, 0);
  finish_group(request, *reduced, group, texts);
}

}  // namespace tlvr::crystallographic_symmetry
