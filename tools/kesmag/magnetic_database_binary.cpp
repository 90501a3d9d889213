// The binary copy "magnetic_data.bin" of the data base: the same values in
// the same order as the text file, as a plain little-endian byte stream.
#include <filesystem>  // remove
#include <fstream>
#include <string>
#include <utility>  // move
#include <vector>

#include "magnetic_database.h"
#include "magnetic_database_internal.h"
#include "tlvr_binary_records.h"
#include "tlvr_error_state.h"
#include "tlvr_one_based.h"

namespace magnetic_database {

namespace br = tlvr::binary_records;
using br::by_columns;
using br::counted;
using br::fixed_text;

namespace {

// Each layout is written once, over the direction: a Record_Writer with const
// records writes it, a Record_Reader with records to fill reads it back.
// `item` (reading only) names the part being read, for the messages.

template <class Io, class Row>
void point_row_fields(Io& io, Row& row) {
  // The matrix is held by rows but travels column after column, so element (2,1) follows (1,1) in
  // the file, as in the text data base.
  io.fields(row.number, fixed_text(row.name, operator_name_width), fixed_text(row.symbol, operator_symbol_width),
            by_columns(row.matrix));
}

template <class Io, class V>
void rational_fields(Io& io, V& v) {
  io.fields(v.numerators, v.denominator);
}

// Six numbers per operator: the point-operator row, three numerators, their denominator, then the
// time reversal. Nothing in the stream marks a field, so reordering these calls makes existing
// copies unreadable.
template <class Io, class Op>
void operator_fields(Io& io, Op& op) {
  io.fields(op.point_operator);
  rational_fields(io, op.translation);
  io.fields(op.time_reversal);
}

// Twenty-two numbers per position: four for the translation, then nine for each matrix.
template <class Io, class P>
void position_fields(Io& io, P& p) {
  rational_fields(io, p.translation);
  io.fields(by_columns(p.crystal_matrix), by_columns(p.magnetic_matrix));
}

// One setting: the operator count and operators, the lattice count and
// translations, the site count and each site's header with its positions.
// The counts and headers read last are those kept.
template <class Io, class G>
void setting_fields(Io& io, G& g, const detail::Setting_Lists& setting, std::string& item) {
  const std::string p = setting.prefix;
  auto part = [&](const std::string& name) {
    // The name stays frozen after the first failure. Later parts are still entered, though their
    // loops do nothing, and would otherwise replace the name of the part that broke.
    if (io.good()) item = p + name;
  };
  part("operators");
  // For type 4 this runs once per setting on the same g.operator_count. If the BNS part gives 8
  // and the OG part 16, the count ends as 16 while bns_operators was filled for 8;
  // settle_shared_counts evens that out after reading.
  io.fields(counted(g.operator_count, max_operators));
  auto& ops = g.*setting.operators;
  io.size_to(ops, g.operator_count);
  // Testing good() at each step stops the loop at the first failed element.
  for (int k = 0; k < g.operator_count && io.good(); ++k) operator_fields(io, io.element(ops, k));
  part("lattice translations");
  auto& lattice_count = g.*setting.lattice_count;
  io.fields(counted(lattice_count, max_lattice_translations));
  auto& lattice = g.*setting.lattice;
  io.size_to(lattice, lattice_count);
  for (int k = 0; k < lattice_count && io.good(); ++k) rational_fields(io, io.element(lattice, k));
  part("sites");
  io.fields(counted(g.site_count, max_sites));
  io.size_to(g.sites, g.site_count);
  for (int s = 0; s < g.site_count && io.good(); ++s) {
    part("site " + std::to_string(tlvr::one_based(static_cast<std::size_t>(s))));
    auto& site = io.element(g.sites, s);
    // The header is shared by both settings, so the OG pass overwrites the BNS one, while the
    // positions go to the list that setting.positions selects.
    io.fields(counted(site.position_count, max_positions), site.multiplicity, fixed_text(site.letter, 1));
    auto& positions = site.*setting.positions;
    io.size_to(positions, site.position_count);
    for (int k = 0; k < site.position_count && io.good(); ++k) position_fields(io, io.element(positions, k));
  }
}

template <class Io, class G>
void group_fields(Io& io, G& g, std::string& item) {
  item = "header";
  io.fields(g.bns_number, fixed_text(g.bns_label, label_width), fixed_text(g.bns_symbol, symbol_width), g.og_number,
            fixed_text(g.og_label, label_width), fixed_text(g.og_symbol, symbol_width), g.magnetic_type);
  // The type decides which fields follow, so it must not be used after a failed read.
  if (!io.good()) return;
  const bool og_part = g.magnetic_type == 4;
  if (og_part) {
    item = "transformation";
    io.fields(by_columns(g.og_bns_matrix));
    rational_fields(io, g.og_bns_origin);
  }
  setting_fields(io, g, detail::bns_setting, item);
  // The OG part must come second: its counts and site headers are the ones to be kept.
  if (og_part) setting_fields(io, g, detail::og_setting, item);
}

void binary_failure(const std::string& what) {
  tlvr::raise_error(magdb_error, magdb_error_message, what);
}

}  // namespace

void Write_Magnetic_Database_Bin() {
  init_err_magdb();
  const std::string name(binary_file_name);
  // A partly filled table is refused because the file holds no group count; the reader always
  // expects 1651 entries.
  if (Magnetic_Groups.size() != static_cast<std::size_t>(group_count)) {
    binary_failure("No data base has been read: " + name + " is not written");
    return;
  }
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) {
    binary_failure("The binary copy " + name + " cannot be opened for writing");
    return;
  }
  br::Record_Writer writer(out);
  std::string item;
  // The row numbers written are the rows' positions in their tables.
  auto write_rows = [&](const auto& table) {
    for (std::size_t k = 0; k < table.size(); ++k) {
      // The number is set on a copy, which leaves the module table untouched: index 0 is written
      // as row 1.
      Point_Operator_Row_Type row = table[k];
      row.number = tlvr::one_based(k);
      point_row_fields(writer, std::as_const(row));
    }
  };
  write_rows(Nonhexagonal_Point_Operators);
  write_rows(Hexagonal_Point_Operators);
  for (const Magnetic_Group_Entry_Type& g : Magnetic_Groups) group_fields(writer, g, item);
  // Closing flushes the last buffered bytes, so a full disk may show only here; the stream is
  // tested after it.
  out.close();
  if (!out) {
    // With an error_code, remove does not throw, and the write failure remains the one reported.
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
    binary_failure("The binary copy " + name + " could not be written");
  }
}

void Read_Magnetic_Database_Bin() {
  init_err_magdb();
  const std::string name(binary_file_name);
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    binary_failure("The binary copy " + name + " cannot be opened");
    return;
  }
  br::Record_Reader reader(in);
  auto damaged = [&](const std::string& where) {
    binary_failure("The binary copy " + name + " is short or damaged in " + where);
  };
  // Everything is read into locals, so each early return leaves the module data as it was.
  std::array<Point_Operator_Row_Type, nonhexagonal_operator_count> nonhexagonal{};
  std::array<Point_Operator_Row_Type, hexagonal_operator_count> hexagonal{};
  auto read_rows = [&](auto& table, const char* kind) {
    for (std::size_t k = 0; k < table.size(); ++k) {
      point_row_fields(reader, table[k]);
      if (!reader.good()) {
        damaged(std::string(kind) + " point operator " + std::to_string(tlvr::one_based(k)));
        return false;
      }
    }
    return true;
  };
  // The order matches the writer's, and a failure in the first table skips the second.
  if (!read_rows(nonhexagonal, "non-hexagonal") || !read_rows(hexagonal, "hexagonal")) return;
  std::vector<Magnetic_Group_Entry_Type> groups(group_count);
  std::string item;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    Magnetic_Group_Entry_Type& g = groups[k];
    group_fields(reader, g, item);
    const std::string where = "group " + std::to_string(tlvr::one_based(k));
    if (!reader.good()) {
      damaged(where + ", " + item);
      return;
    }
    // Each translation component is a numerator over this denominator, so a zero is refused even
    // when the bytes were read without error.
    if (!detail::denominators_nonzero(g)) {
      damaged(where + ": a translation with the denominator 0");
      return;
    }
    // Needs both settings read, since only then are the final counts known.
    detail::settle_shared_counts(g);
  }
  // Reached only when both tables and all groups have passed; the three are replaced together.
  Nonhexagonal_Point_Operators = std::move(nonhexagonal);
  Hexagonal_Point_Operators = std::move(hexagonal);
  Magnetic_Groups = std::move(groups);
}

}  // namespace magnetic_database
