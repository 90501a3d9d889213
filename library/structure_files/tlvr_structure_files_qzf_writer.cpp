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

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
namespace cm = tlvr::crystal_metrics;
namespace fio = tlvr::fortran_io;
using text::trimmed;

namespace {

constexpr std::size_t value_text_width = 30;

// The leading characters of the value's text with its standard deviation,
// value(digits), as a field of its own width: the number stands at the left
// of the field, as it does in the 30-character text.
std::string value_text(float value, float sd, std::size_t field) {
  std::string t;
  su::setnum_std(value, sd, t, value_text_width);
  return text::pad_to(t, field);
}

std::string field_width(int w) { return std::to_string(w); }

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
    for (std::size_t k = 0; k < 6; ++k) out += fio::fmt("(a14)", value_text(v[k], s[k], 14));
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
  for (std::size_t k = 0; k < 3; ++k) cell_line += fio::fmt("(a16)", value_text(cell.Lengths[k], cell.Lengths_Sig[k], 16));
  for (std::size_t k = 0; k < 3; ++k) cell_line += fio::fmt("(a16)", value_text(cell.Angles[k], cell.Angles_Sig[k], 16));
  fio::write_record(unit, cell_line);
  fio::write_formatted(unit, "(a,i3)", std::string("!     Space Group # "), group.Spg_Number);
  fio::write_record(unit, "Spgr  " + text::pad_to(group.HM_Symbol, crystallographic_symmetry::hm_symbol_width));
}

void write_qzf_atom_table(int unit, std::span<const Structure_Atom_Type> atoms, const Cell_Type& cell) {
  if (atoms.empty()) {
    fio::write_record(unit, "!  No atoms ...");
    return;
  }
  int w1 = 4;
  for (const Structure_Atom_Type& a : atoms) w1 = std::max<int>(w1, static_cast<int>(text::trimmed_length(a.label)));
  const int w2 = w1 + 1;
  const std::string head_format = "(a,tr" + field_width(w1 - 3) + ",a)";
  const std::string atom_format = "(a,a" + field_width(w2) + ",tr2,a,tr3,5a14,2f8.2,tr3,a)";
  fio::write_formatted(unit, head_format, std::string("!     "),
                       std::string("Atom  Type     x/a           y/b           z/c           Biso          Occ"
                                   "           Spin    Charge    Info"));
  for (const Structure_Atom_Type& a : atoms) {
    fio::write_formatted(unit, atom_format, std::string("Atom   "), std::string(trimmed(a.label)),
                         text::pad_to(a.chem_symbol, 2), value_text(a.x[0], a.x_std[0], 14),
                         value_text(a.x[1], a.x_std[1], 14), value_text(a.x[2], a.x_std[2], 14),
                         value_text(a.biso, a.biso_std, 14), value_text(a.occ, a.occ_std, 14), a.moment, a.charge,
                         "# " + text::pad_to(a.info, atom_lists::atom_info_width));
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
  detail::write_qzf_head(unit, cell, group, title);
  write_qzf_atom_lines(atoms, unit, cell);
}

}  // namespace tlvr::structure_files
