// Binary atom-list block: writer and validating reader.
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>  // move

#include "tlvr_atom_lists.h"
#include "tlvr_binary_records.h"
#include "tlvr_error_state.h"

namespace tlvr::atom_lists {

namespace {

using binary_records::fixed_text;
using binary_records::Record_Reader;
using binary_records::Record_Writer;

// The fields of one atom record in file order, for both directions. wyckoff
// is not part of the block.
template <class Io, class Atom>
void atom_record_fields(Io& io, Atom& a) {
  io.fields(fixed_text(a.label, atom_label_width), fixed_text(a.chem_symbol, chem_symbol_width),
            fixed_text(a.scatterer_symbol, scatterer_symbol_width), a.active, a.z, a.mult, a.x, a.x_std, a.x_mult,
            a.x_code, a.occ, a.occ_std, a.occ_mult, a.occ_code, a.biso, a.biso_std, a.biso_mult, a.biso_code,
            fixed_text(a.aniso_kind, aniso_kind_width), fixed_text(a.thermal_kind, thermal_kind_width), a.u,
            a.u_std, a.ueq, a.u_mult, a.u_code, a.charge, a.moment, a.aux_index, a.aux_count, a.aux_values,
            fixed_text(a.info, atom_info_width));
}

// One whole record, or nothing when it cannot be read.
std::optional<Structure_Atom_Type> read_atom_record(std::istream& in) {
  Record_Reader reader(in);
  Structure_Atom_Type a;
  atom_record_fields(reader, a);
  if (!reader.good()) return std::nullopt;
  return a;
}

// Bytes left in a seekable stream; -1 when the stream cannot tell.
long long bytes_left(std::istream& in) {
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) return -1;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(here);
  if (end == std::streampos(-1) || !in) {
    in.clear();
    in.seekg(here);
    return -1;
  }
  return static_cast<long long>(end - here);
}

void damaged(bool& ok, const std::string& why) {
  ok = false;
  raise_error(err_atom_lists, err_atom_lists_text, " => Damaged atom block in binary file: " + why);
}

}  // namespace

void Save_Atom_List_Binary(const Structure_Atom_List_Type& list, std::ostream& out) {
  Record_Writer writer(out);
  writer.fields(list.natoms);
  const int n = list.natoms < static_cast<int>(list.atom.size()) ? list.natoms : static_cast<int>(list.atom.size());
  for (int i = 0; i < n; ++i) atom_record_fields(writer, list.atom[static_cast<std::size_t>(i)]);
}

void Load_Atom_List_Binary(Structure_Atom_List_Type& list, std::istream& in, bool& ok) {
  ok = true;
  int count = 0;
  Record_Reader count_reader(in);
  count_reader.fields(count);
  if (!count_reader.good()) {
    damaged(ok, "the atom count cannot be read");
    return;
  }
  if (count == 0) {
    list.natoms = 0;
    return;
  }
  const long long left = bytes_left(in);
  if (count < 0 ||
      (left >= 0 && static_cast<long long>(count) * static_cast<long long>(bin_atom_record_size) > left)) {
    Free_Atom_List(list);
    list.natoms = 0;
    damaged(ok, "the count " + std::to_string(count) + " does not match the records that follow");
    return;
  }
  if (left >= 0) {
    bool no_room = false;
    Allocate_Atom_List(count, list, &no_room);
    if (no_room) {
      ok = false;
      raise_error(err_atom_lists, err_atom_lists_text, " => Not enough memory to load the atom block");
      return;
    }
    for (int i = 0; i < count; ++i) {
      std::optional<Structure_Atom_Type> a = read_atom_record(in);
      if (!a) {
        damaged(ok, "atom " + std::to_string(i + 1) + " cannot be read");
        return;
      }
      list.atom[static_cast<std::size_t>(i)] = std::move(*a);
    }
    return;
  }
  // A stream that cannot tell its length: the records grow as they are read,
  // so a false count costs no storage; natoms counts the complete records.
  Free_Atom_List(list);
  list.natoms = 0;
  for (int i = 0; i < count; ++i) {
    std::optional<Structure_Atom_Type> a = read_atom_record(in);
    if (!a) {
      damaged(ok, "atom " + std::to_string(i + 1) + " cannot be read");
      return;
    }
    list.atom.push_back(std::move(*a));
    list.natoms = i + 1;
  }
}

}  // namespace tlvr::atom_lists
