// QZF writers: the head of a file (title, cell, group) and the atom table,
// shared by the writers of crystal structures and of molecular crystals.
#include <algorithm>  // max, min
#include <span>
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

#include "tlvr_crystallographic_symmetry.h"  // hm_symbol_with_setting

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
namespace cm = tlvr::crystal_metrics;
namespace fio = tlvr::fortran_io;
using detail::set_error;
using text::trimmed;

namespace {


// The value's text with its standard deviation, value(digits), as a field
// of its own width: the number stands at the left of the field. The digits
// are those that read back to the value and its deviation (a U of 0.0124
// turned into a beta keeps the digits of that beta). A text as wide as the
// field, or wider, is written whole and followed by a blank, so that no two
// values run together and none is cut; a value whose digits with those of
// its deviation do not fit a text is written without the deviation.
std::string in_field(const std::string& t, std::size_t field) {
  return t.size() < field ? text::pad_to(t, field) : t + ' ';
}

std::string value_text(float value, float sd, std::size_t field) {
  return in_field(detail::value_with_sd_kept(value, sd), field);
}

// A real in F8.2 when those digits give it back, else with the digits that
// do (a moment of 1.2345 is not written 1.23); always after a blank.
std::string fixed_text(float value) {
  const std::string t = detail::real_field(value, 8, 2);
  return t.front() == ' ' ? t : ' ' + t;
}

std::string field_width(int w) { return std::to_string(w); }

// The label (or symbol) as the atom reader takes it back: bare when it
// can be (no blank or "#", not opening with a quote, not empty), else
// between single quotes, else between double quotes (a quote followed by
// a blank would end it); empty when neither quote can hold it.
std::string written_label(std::string_view label) {
  const std::string_view l = trimmed(label);
  const auto ends_inside = [&](char quote) {
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
      if (l[i] == quote && (l[i + 1] == ' ' || l[i + 1] == '\t')) return true;
    return false;
  };
  if (l.find_first_of("\n\r") != std::string_view::npos) return {};
  if (!l.empty() && l.find_first_of(" \t#") == std::string_view::npos && l.front() != '\'' && l.front() != '"')
    return std::string(l);
  if (!ends_inside('\'')) return '\'' + std::string(l) + '\'';
  if (!ends_inside('"')) return '"' + std::string(l) + '"';
  return {};
}

// The symbol of the group as the QZF reader builds it: its Hermann-Mauguin
// symbol with the suffix of its setting, when that symbol builds the group's
// own operators; empty when it does not (a group given by operators in a
// setting of no symbol). A record without operators keeps the symbol it
// holds. The symmetry module's error state is left as it was.
std::string symbol_that_builds(const Group_Symmetry_Type& group) {
  // A record without operators can only be named.
  if (group.Multiplicity <= 0 || group.SymOp.empty()) return group.HM_Symbol;
  const bool error = crystallographic_symmetry::symm_error;
  const std::string message = crystallographic_symmetry::symm_error_text;
  std::string symbol = crystallographic_symmetry::hm_symbol_with_setting(group);
  Group_Symmetry_Type built;
  std::string reason;
  if (text::trimmed_length(symbol) == 0 || symbol.size() > crystallographic_symmetry::hm_symbol_width ||
      !detail::try_group(symbol, built, {}, {}, reason) || built.Multiplicity != group.Multiplicity ||
      !detail::holds_operators(built, group))
    symbol.clear();
  crystallographic_symmetry::symm_error = error;
  crystallographic_symmetry::symm_error_text = message;
  return symbol;
}

void write_aniso_lines(int unit, const Structure_Atom_Type& a, const Cell_Type& cell) {
  // The tensor as stored, then the other form as a comment.
  std::string key, other_key;
  atom_lists::Tensor6 other{}, other_sd{};
  if (a.aniso_kind == "beta") {
    key = "Beta   ";
    other_key = "!U_ij  ";
    other = cm::convert_betas_u(a.u, cell);
    other_sd = cm::convert_betas_u(a.u_std, cell);
  } else if (a.aniso_kind == "u_ij") {
    key = "U_ij  ";
    other_key = "!Beta  ";
    other = cm::convert_u_betas(a.u, cell);
    other_sd = cm::convert_u_betas(a.u_std, cell);
  } else if (a.aniso_kind == "b_ij") {
    key = "B_ij  ";
    other_key = "!Beta  ";
    other = cm::convert_b_betas(a.u, cell);
    other_sd = cm::convert_b_betas(a.u_std, cell);
  } else {
    return;
  }
  auto line = [&](const std::string& head, const atom_lists::Tensor6& v, const atom_lists::Tensor6& s) {
    std::string out = head;
    for (std::size_t k = 0; k < 6; ++k) out += value_text(v[k], s[k], 14);
    fio::write_record(unit, out);
  };
  line(key, a.u, a.u_std);
  line(other_key, other, other_sd);
}

}  // namespace

namespace detail {

void write_qzf_head(int unit, const Cell_Type& cell, const Group_Symmetry_Type& group,
                    std::optional<std::string_view> title) {
  if (title) fio::write_record(unit, "TITLE " + std::string(trimmed(*title)));
  fio::write_record(unit, "!  Automatically generated QZF file (Write_QZF)");
  fio::write_record(unit, "!         a               b               c            alpha           beta            gamma");
  std::string cell_line = "Cell ";
  for (std::size_t k = 0; k < 3; ++k) cell_line += value_text(cell.Lengths[k], cell.Lengths_Sig[k], 16);
  for (std::size_t k = 0; k < 3; ++k) cell_line += value_text(cell.Angles[k], cell.Angles_Sig[k], 16);
  fio::write_record(unit, cell_line);
  fio::write_formatted(unit, "(a,i3)", std::string("!     Space Group # "), group.Spg_Number);
  // A group the reader cannot build from a symbol is given by its operators,
  // the complete list, one SYMM line each.
  if (const std::string symbol = symbol_that_builds(group); !symbol.empty()) {
    fio::write_record(unit, "Spgr  " + text::pad_to(symbol, crystallographic_symmetry::hm_symbol_width));
    return;
  }
  fio::write_record(unit, "!     The operators of the space group");
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(group.Multiplicity, 0)), group.SymopSymb.size());
  for (std::size_t k = 0; k < n; ++k) fio::write_record(unit, "SYMM  " + std::string(trimmed(group.SymopSymb[k])));
}

bool qzf_atoms_writable(std::span<const Structure_Atom_Type> atoms) {
  for (const Structure_Atom_Type& a : atoms) {
    const bool label_ok = !written_label(a.label).empty();
    if (label_ok && !written_label(a.chem_symbol).empty()) continue;
    set_error(" => The atom " + std::string(label_ok ? "symbol '" + su::printable_excerpt(a.chem_symbol) + "' of "
                                                    : "label ") +
              "'" + su::printable_excerpt(a.label) +
              "' cannot be written in a QZF file: no quote can hold it (it holds a single and a double "
              "quote each followed by a blank, or a line end); nothing is written");
    return false;
  }
  return true;
}

void write_qzf_atom_table(int unit, std::span<const Structure_Atom_Type> atoms, const Cell_Type& cell,
                          const Group_Symmetry_Type* group) {
  if (!qzf_atoms_writable(atoms)) return;
  if (atoms.empty()) {
    fio::write_record(unit, "!  No atoms ...");
    return;
  }
  int w1 = 4;
  for (const Structure_Atom_Type& a : atoms) w1 = std::max<int>(w1, static_cast<int>(written_label(a.label).size()));
  const int w2 = w1 + 1;
  const std::string head_format = "(a,tr" + field_width(w1 - 3) + ",a)";
  const std::string label_format = "(a" + field_width(w2) + ")";
  fio::write_formatted(unit, head_format, std::string("!     "),
                       std::string("Atom  Type     x/a           y/b           z/c           Biso          Occ"
                                   "           Spin    Charge    Info"));
  for (const Structure_Atom_Type& a : atoms) {
    std::string line = "Atom   " + fio::fmt(label_format, written_label(a.label)) + "  " +
                       text::pad_to(written_label(a.chem_symbol), 2) + "   ";
    // A blank stands where a sign would be.
    for (const std::string& x : coordinate_texts(a, group, 0, true))
      line += in_field(x.front() == '-' ? x : ' ' + x, 14);
    line += value_text(a.biso, a.biso_std, 14) + value_text(a.occ, a.occ_std, 14);
    line += fixed_text(a.moment) + fixed_text(a.charge);
    fio::write_record(unit, line + "   # " + text::pad_to(a.info, atom_lists::atom_info_width));
    if (a.thermal_kind == "aniso") write_aniso_lines(unit, a, cell);
  }
}

}  // namespace detail

void write_qzf_atom_lines(const Structure_Atom_List_Type& atoms, std::optional<int> unit, const Cell_Type& cell) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(atoms.natoms, 0)), atoms.atom.size());
  detail::write_qzf_atom_table(unit.value_or(6), std::span(atoms.atom).first(n), cell);
}

void Write_QZF(int unit, const Cell_Type& cell, const Group_Symmetry_Type& group,
               const Structure_Atom_List_Type& atoms, std::optional<std::string_view> title) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(atoms.natoms, 0)), atoms.atom.size());
  if (!detail::qzf_atoms_writable(std::span(atoms.atom).first(n))) return;
  detail::write_qzf_head(unit, cell, group, title);
  detail::write_qzf_atom_table(unit, std::span(atoms.atom).first(n), cell, &group);
}

}  // namespace tlvr::structure_files
