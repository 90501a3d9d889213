// The space group of the input with its generators as integer operators, and
// the translational coset representatives generated from them in coset
// order, with their listing.
#include <algorithm>  // min

#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace quellin {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::text::pad_to;
using tlvr::text::stripped;
using tlvr::text::trimmed;

namespace {

constexpr std::size_t generator_text_width = 30;

// The pieces of a generator list between its ";" (the whole text when it has
// none), each left-adjusted into a text of 30 characters.
std::vector<std::string> generator_pieces(std::string_view group_text) {
  // The offset start is found in used but also applied to group_text, so trimming must leave the
  // front of the text in place. For "-x,-y,z;  -x,y,-z" the semicolon is at 7, the second piece
  // starts at 8, and stripping removes its two leading blanks. A text that ends in ";" gives a
  // blank last piece.
  const std::string_view used = trimmed(group_text);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t semicolon = used.find(';', start);
    const std::string_view piece = semicolon == std::string_view::npos
                                       ? group_text.substr(start)  // to the end of the declared length
                                       : used.substr(start, semicolon - start);
    pieces.push_back(pad_to(stripped(piece), generator_text_width));
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  return pieces;
}

Seitz_Matrix inversion_with(const Vec3f& translation) {
  Mat3i minus_one{};
  for (int i = 0; i < 3; ++i) minus_one[i][i] = -1;
  return seitz_of(minus_one, translation);
}

}  // namespace

// Results go into the shared data: space_group, sg_gen_texts, sg_gen_seitz, n_sg_gen and
// gen_error. A group that cannot be set up returns with gen_error = 1 and no generators, so
// callers must test gen_error before using the rest; too many generators stop the program instead.
void Space_Group_Generators(int unit, std::string_view group_text, bool gen_list, std::string_view std_symbol) {
  gen_error = 0;
  cs::init_err_symm();
  space_group = cs::Group_Symmetry_Type{};
  // A generator list takes precedence over std_symbol, and group_text is read as a symbol only
  // when std_symbol is blank.
  if (gen_list) {
    sg_gen_texts = generator_pieces(group_text);
    cs::set_spacegroup(group_text, space_group, sg_gen_texts, static_cast<int>(sg_gen_texts.size()), "GEN");
  } else if (!trimmed(std_symbol).empty()) {
    cs::set_spacegroup(std_symbol, space_group, {}, std::nullopt, "ITC");
  } else {
    cs::set_spacegroup(group_text, space_group, {}, std::nullopt, {}, true);
  }
  // Cleared before the error test, so that a failed call does not leave the count of an earlier
  // group.
  n_sg_gen = 0;
  // An empty operator list counts as a failure too: the clamp below needs an upper bound
  // n_operators - 1 that is not negative.
  if (cs::symm_error || space_group.SymOp.empty()) {
    gen_error = 1;
    return;
  }
  cs::write_spacegroup(space_group, unit, true);

  const int n_operators = static_cast<int>(space_group.SymOp.size());
  // Generators are operators 2 .. n + 1 of the group; a count the operator
  // list cannot hold is cut to what it holds.
  const int n = std::clamp(space_group.Num_Generators, 0, n_operators - 1);
  const int m = space_group.Num_Reduced;
  const bool centric = space_group.Centro_Code == 0 || space_group.Centro_Code == 2;
  // The inversion is counted along with the n listed generators, and the test comes before
  // anything is stored in sg_gen_seitz.
  if (n + (centric ? 1 : 0) > max_sg_generators) {
    fio::write_record(console_unit, " => The space group needs more than 5 generators, the limit of the program: " +
                                        std::string(trimmed(group_text)));
    stop_program(1);
  }
  // sg_gen_seitz counts from 1 and SymOp from 0, so index i is operator i + 1 and the first
  // operator is passed over.
  for (int i = 1; i <= n; ++i) {
    const cs::Seitz_Operator_Type& op = space_group.SymOp[static_cast<std::size_t>(i)];
    sg_gen_seitz(i) = seitz_of(op.Rotation, op.Translation);
  }
  n_sg_gen = n;
  // The inversion goes last. Code 2 gives it no translation; code 0 takes the translation of
  // SymOp[m], the operator that follows the m reduced ones, and adds nothing when the list ends
  // before it.
  if (space_group.Centro_Code == 2) {
    sg_gen_seitz(++n_sg_gen) = inversion_with({0.0f, 0.0f, 0.0f});
  } else if (space_group.Centro_Code == 0 && m < n_operators) {
    sg_gen_seitz(++n_sg_gen) = inversion_with(space_group.SymOp[static_cast<std::size_t>(m)].Translation);
  }

  fio::write_formatted(unit, "(/,a,i3,/)", " => Number of generators of space group: ", n_sg_gen);
  auto text_of = [&](int k) { return pad_to(space_group.SymopSymb[static_cast<std::size_t>(k - 1)], 50); };
  for (int i = 1; i <= n; ++i) fio::write_formatted(unit, "(a,i1,a,a)", " GEN(", i, "): ", text_of(i + 1));
  // text_of counts operators from 1, so m + 1 names the same operator as SymOp[m] above.
  if (n_sg_gen > n) fio::write_formatted(unit, "(a,i1,a,a)", " GEN(", n + 1, "): ", text_of(m + 1));
}

void say_space_group_not_determined(std::string_view group_text) {
  fio::write_record(console_unit,
                    " => Generators of the Space group: " + std::string(trimmed(group_text)) + " not determined!");
  fio::write_record(console_unit, " => Please provide the generators in a XX.in file");
  if (!trimmed(cs::symm_error_text).empty())
    fio::write_record(console_unit, " => " + std::string(stripped(cs::symm_error_text)));
}

void stop_without_space_group(std::string_view group_text) {
  say_space_group_not_determined(group_text);
  stop_program(1);
}

// Runs the generator step first and stops the program if it failed. The group is then built up
// from the identity, one generator at a time, so the order of the generators fixes the order of
// the representatives.
void Coset_Representatives(int unit, std::string_view group_text, bool gen_list, std::string_view std_symbol) {
  Space_Group_Generators(unit, group_text, gen_list, std_symbol);
  if (gen_error == 1) stop_without_space_group(group_text);
  coset_seitz = Seitz_List{};
  // One list serves both ends: generator i waits in slot 49 - i, so five of them take slots 48
  // down to 44, while the group grows upwards from slot 1.
  for (int i = 1; i <= n_sg_gen; ++i) coset_seitz[static_cast<std::size_t>(49 - i)] = sg_gen_seitz(i);
  coset_seitz[1] = identity_seitz();
  int next = 2;
  for (int i = 1; i <= n_sg_gen; ++i) {
    // The call advances next, the first free slot, so the value before it is kept apart: start - 1
    // is the order of the group being extended.
    const int start = next;
    if (!Extend_Group_By_Generator(coset_seitz, 49 - i, coset_seitz, next, start)) {
      fio::write_record(console_unit, " => The point group of the space group has more than 48 operators: " +
                                          std::string(trimmed(group_text)));
      stop_program(1);
    }
  }
  n_cosets = next - 1;
  for (int m = 1; m <= n_cosets; ++m) {
    const Seitz_Matrix& c = coset_seitz[static_cast<std::size_t>(m)];
    coset_xyz(m) = cs::get_symsymbi(rotation_of(c), translation_of(c), 30);
  }

  fio::write_formatted(unit, "(/,a,a,/)", "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: ", group_text);
  fio::write_record(unit, "  Num          Symmetry-Element                  Eqv. Positions ");
  fio::write_record(unit, " -------------------------------------------------------------- ");
  for (int m = 1; m <= n_cosets; ++m) {
    const std::string symbol =
        m <= static_cast<int>(space_group.SymopSymb.size())
            ? cs::symmetry_symbol_xyz(space_group.SymopSymb[static_cast<std::size_t>(m - 1)], 40)
            : std::string();
    fio::write_formatted(unit, "(a,i3,a,a40,a)", " (", m, ")   ", pad_to(symbol, 40),
                         std::string(trimmed(coset_xyz(m))));
  }
  fio::write_record(unit, "");
}

}  // namespace quellin
