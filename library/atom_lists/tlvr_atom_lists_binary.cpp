// Binary atom-list block: writer and validating reader.
#include "tlvr_atom_lists.h"

#include <array>
#include <bit>      // bit_cast
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"

namespace tlvr::atom_lists {

namespace {

// ---- Writing ------------------------------------------------------------------

void put_u32(std::string& b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFFu));
}
void put(std::string& b, int v) { put_u32(b, static_cast<std::uint32_t>(v)); }
void put(std::string& b, float v) { put_u32(b, std::bit_cast<std::uint32_t>(v)); }
void put(std::string& b, bool v) { put_u32(b, v ? 0xFFFFFFFFu : 0u); }
void put(std::string& b, const std::string& s, std::size_t width) { b += text::pad_to(s, width); }
template <class T, std::size_t N>
void put(std::string& b, const std::array<T, N>& a) {
  for (const T& v : a) put(b, v);
}

std::string atom_record(const Structure_Atom_Type& a) {
  std::string b;
  b.reserve(bin_atom_record_size);
  put(b, a.label, atom_label_width);
  put(b, a.chem_symbol, chem_symbol_width);
  put(b, a.scatterer_symbol, scatterer_symbol_width);
  put(b, a.active);
  put(b, a.z);
  put(b, a.mult);
  put(b, a.x);
  put(b, a.x_std);
  put(b, a.x_mult);
  put(b, a.x_code);
  put(b, a.occ);
  put(b, a.occ_std);
  put(b, a.occ_mult);
  put(b, a.occ_code);
  put(b, a.biso);
  put(b, a.biso_std);
  put(b, a.biso_mult);
  put(b, a.biso_code);
  put(b, a.aniso_kind, aniso_kind_width);
  put(b, a.thermal_kind, thermal_kind_width);
  put(b, a.u);
  put(b, a.u_std);
  put(b, a.ueq);
  put(b, a.u_mult);
  put(b, a.u_code);
  put(b, a.charge);
  put(b, a.moment);
  put(b, a.aux_index);
  put(b, a.aux_count);
  put(b, a.aux_values);
  put(b, a.info, atom_info_width);
  return b;
}

// ---- Reading ------------------------------------------------------------------

// Reads the items of one record from a complete byte block.
struct Record_Reader {
  const std::string& b;
  std::size_t at = 0;
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + k])) << (8 * k);
    at += 4;
    return v;
  }
  void get(int& v) { v = static_cast<int>(u32()); }
  void get(float& v) { v = std::bit_cast<float>(u32()); }
  void get(bool& v) { v = u32() != 0; }
  void get(std::string& s, std::size_t width) {
    s = text::cut_to(std::string_view(b).substr(at, width), width);
    at += width;
  }
  template <class T, std::size_t N>
  void get(std::array<T, N>& a) {
    for (T& v : a) get(v);
  }
};

void decode_record(const std::string& b, Structure_Atom_Type& a) {
  Record_Reader r{b};
  r.get(a.label, atom_label_width);
  r.get(a.chem_symbol, chem_symbol_width);
  r.get(a.scatterer_symbol, scatterer_symbol_width);
  r.get(a.active);
  r.get(a.z);
  r.get(a.mult);
  r.get(a.x);
  r.get(a.x_std);
  r.get(a.x_mult);
  r.get(a.x_code);
  r.get(a.occ);
  r.get(a.occ_std);
  r.get(a.occ_mult);
  r.get(a.occ_code);
  r.get(a.biso);
  r.get(a.biso_std);
  r.get(a.biso_mult);
  r.get(a.biso_code);
  r.get(a.aniso_kind, aniso_kind_width);
  r.get(a.thermal_kind, thermal_kind_width);
  r.get(a.u);
  r.get(a.u_std);
  r.get(a.ueq);
  r.get(a.u_mult);
  r.get(a.u_code);
  r.get(a.charge);
  r.get(a.moment);
  r.get(a.aux_index);
  r.get(a.aux_count);
  r.get(a.aux_values);
  r.get(a.info, atom_info_width);
}

bool read_bytes(std::istream& in, std::string& b, std::size_t n) {
  b.assign(n, '\0');
  in.read(b.data(), static_cast<std::streamsize>(n));
  return static_cast<std::size_t>(in.gcount()) == n;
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
  std::string count;
  put(count, list.natoms);
  out.write(count.data(), static_cast<std::streamsize>(count.size()));
  const int n = list.natoms < static_cast<int>(list.atom.size()) ? list.natoms : static_cast<int>(list.atom.size());
  for (int i = 0; i < n; ++i) {
    const std::string rec = atom_record(list.atom[static_cast<std::size_t>(i)]);
    out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
  }
}

void Load_Atom_List_Binary(Structure_Atom_List_Type& list, std::istream& in, bool& ok) {
  ok = true;
  std::string b;
  if (!read_bytes(in, b, 4)) {
    damaged(ok, "the atom count cannot be read");
    return;
  }
  int count = 0;
  Record_Reader(b).get(count);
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
      if (!read_bytes(in, b, bin_atom_record_size)) {
        damaged(ok, "atom " + std::to_string(i + 1) + " cannot be read");
        return;
      }
      decode_record(b, list.atom[static_cast<std::size_t>(i)]);
    }
    return;
  }
  // A stream that cannot tell its length: the records grow as they are read,
  // so a false count costs no storage; natoms counts the complete records.
  Free_Atom_List(list);
  list.natoms = 0;
  for (int i = 0; i < count; ++i) {
    if (!read_bytes(in, b, bin_atom_record_size)) {
      damaged(ok, "atom " + std::to_string(i + 1) + " cannot be read");
      return;
    }
    list.atom.emplace_back();
    decode_record(b, list.atom.back());
    list.natoms = i + 1;
  }
}

}  // namespace tlvr::atom_lists
