// The reports on one magnetic group: the full report of kesmag (console and
// file layouts), the compact listing and the record sequence. Nothing is
// computed beyond turning the stored integers into symbols.
#include <array>
#include <ostream>
#include <sstream>  // ostringstream of one record
#include <string>
#include <string_view>
#include <vector>

#include "magnetic_database.h"
#include "magnetic_database_internal.h"
#include "tlvr_binary_records.h"
#include "tlvr_crystallographic_symmetry.h"  // get_seitz_symbol and the other symbol writers
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace magnetic_database {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using detail::real_components;
using tlvr::text::cut_to;
using tlvr::text::pad_to;

namespace {

// Widths of the symbols as the reports take them.
constexpr std::size_t operator_symbol_length = 30;
constexpr std::size_t position_symbol_length = 35;
constexpr std::size_t group_text_width = 34;

// ---- Point-operator numbers -------------------------------------------------------
// The data base numbers its point operators as the published tables do; the
// library's Seitz labels stand in an order of their own. These are the labels
// of the data base's operators 1 to 48 and, on hexagonal axes, 1 to 24, in
// the data base's order: the one place where the two numberings meet.

constexpr std::array<std::string_view, nonhexagonal_operator_count> nonhexagonal_operator_labels = {
    "1",       "2x",       "2y",       "2z",       "3xyz-1",   "3xy-z",    "3-xyz",    "3x-yz",
    "3xyz",    "3x-yz-1",  "3xy-z-1",  "3-xyz-1",  "2-xy",     "4z",       "4z-1",     "2xy",
    "2-yz",    "2yz",      "4x",       "4x-1",     "2-xz",     "4y-1",     "2xz",      "4y",
    "-1",      "mx",       "my",       "mz",       "-3xyz-1",  "-3xy-z",   "-3-xyz",   "-3x-yz",
    "-3xyz",   "-3x-yz-1", "-3xy-z-1", "-3-xyz-1", "m-xy",     "-4z",      "-4z-1",    "mxy",
    "m-yz",    "myz",      "-4x",      "-4x-1",    "m-xz",     "-4y-1",    "mxz",      "-4y",
};
constexpr std::array<std::string_view, hexagonal_operator_count> hexagonal_operator_labels = {
    "1",  "6z",  "3z",  "2z", "3z-1",  "6z-1",  "2x", "21",  "2xy", "22", "2y", "23",
    "-1", "-6z", "-3z", "mz", "-3z-1", "-6z-1", "mx", "m1",  "mxy", "m2", "my", "m3",
};

// For each data-base operator, the number of its label in the library's table.
template <std::size_t N>
std::array<int, N> label_numbers(const std::array<std::string_view, N>& labels,
                                 const std::array<std::string_view, N>& library_labels) {
  std::array<int, N> numbers{};
  for (std::size_t k = 0; k < N; ++k)
    for (std::size_t j = 0; j < N; ++j)
      if (library_labels[j] == labels[k]) numbers[k] = tlvr::one_based(j);
  return numbers;
}

// The number of the library's Seitz label of point operator n of the data
// base on the current axes (the library's Hexa_Axes); 0, which names no
// label, for an n outside the table.
int seitz_label_number(int n) {
  static const std::array<int, nonhexagonal_operator_count> nonhexagonal =
      label_numbers(nonhexagonal_operator_labels, cs::seitz_cub);
  static const std::array<int, hexagonal_operator_count> hexagonal =
      label_numbers(hexagonal_operator_labels, cs::seitz_hex);
  if (cs::Hexa_Axes) return n >= 1 && n <= hexagonal_operator_count ? tlvr::at1(hexagonal, n) : 0;
  return n >= 1 && n <= nonhexagonal_operator_count ? tlvr::at1(nonhexagonal, n) : 0;
}

// ---- Symbols -------------------------------------------------------------------

std::string operator_symbol(const Magnetic_Operator_Type& op) {
  return cut_to(cs::get_seitz_symbol(seitz_label_number(op.point_operator), op.time_reversal,
                                     real_components(op.translation)),
                operator_symbol_length);
}

std::string lattice_symbol(const Rational_Vector_Type& t) {
  return cut_to(cs::get_transl_symbol(real_components(t)), operator_symbol_length);
}

std::string position_symbol(const Magnetic_Position_Type& p, bool mxmymz) {
  return cut_to(cs::get_shubnikov_operator_symbol(p.crystal_matrix, p.magnetic_matrix, real_components(p.translation),
                                                  mxmymz),
                position_symbol_length);
}

// "BNS:" + label (12 characters) + " " + symbol, and " OG:" likewise, each
// padded to 34 characters.
std::string bns_text(const Magnetic_Group_Entry_Type& g) {
  return pad_to("BNS:" + pad_to(g.bns_label, label_width) + " " + g.bns_symbol, group_text_width);
}
std::string og_text(const Magnetic_Group_Entry_Type& g) {
  return pad_to(" OG:" + pad_to(g.og_label, label_width) + " " + g.og_symbol, group_text_width);
}

// ---- The full report -------------------------------------------------------------

// Writes entries several to a line: each stays on the open line, and "  "
// with a line end closes it after every `per_line` entries.
class Entry_Lines {
 public:
  Entry_Lines(int unit, int per_line) : unit_(unit), per_line_(per_line) {}
  void add(const std::string& entry) {
    fio::write_text_no_advance(unit_, entry);
    open_ = true;
    if (++count_ % per_line_ == 0) close();
  }
  // "  " and a line end: closes an open line, or is a line of two blanks.
  void close() {
    fio::write_record(unit_, "  ");
    open_ = false;
  }
  bool open() const { return open_; }

 private:
  int unit_;
  int per_line_;
  int count_ = 0;
  bool open_ = false;
};

struct Report_Layout {
  int unit;
  bool file;  // one lattice translation and one position per line, with their numbers
};

void write_operators(const Report_Layout& out, const std::vector<Magnetic_Operator_Type>& ops) {
  Entry_Lines lines(out.unit, 4);
  for (std::size_t k = 0; k < ops.size(); ++k)
    lines.add(fio::fmt("(A,I3,A,A25)", "   #", tlvr::one_based(k), ": ", operator_symbol(ops[k])));
  lines.close();
}

void write_lattice(const Report_Layout& out, const std::vector<Rational_Vector_Type>& lattice) {
  Entry_Lines lines(out.unit, 4);
  for (std::size_t k = 0; k < lattice.size(); ++k) {
    const int i = tlvr::one_based(k);
    if (out.file)
      fio::write_formatted(out.unit, "(A,I3,A,A20,4X,3F8.4)", "   #", i, ": ", lattice_symbol(lattice[k]),
                           real_components(lattice[k]));
    else
      lines.add(fio::fmt("(A,I3,A,A20)", "   #", i, ": ", lattice_symbol(lattice[k])));
  }
  lines.close();
}

// The sites with the positions of one setting; true when a console line of
// positions is left open.
bool write_sites(const Report_Layout& out, const Magnetic_Group_Entry_Type& g,
                 std::vector<Magnetic_Position_Type> Wyckoff_Site_Entry_Type::*positions) {
  bool open = false;
  for (std::size_t s = 0; s < g.sites.size(); ++s) {
    const Wyckoff_Site_Entry_Type& site = g.sites[s];
    fio::write_record(out.unit, "  ");
    fio::write_formatted(out.unit, "(A,I3,A,2I4,A)", "   Wyckoff site #", tlvr::one_based(s), ": ",
                         site.position_count, site.multiplicity, pad_to(site.letter, 1));
    Entry_Lines lines(out.unit, 3);
    const std::vector<Magnetic_Position_Type>& list = site.*positions;
    for (std::size_t k = 0; k < list.size(); ++k) {
      const Magnetic_Position_Type& p = list[k];
      const std::string symbol = position_symbol(p, Mxmymz_Operators);
      const int i = tlvr::one_based(k);
      if (out.file)
        fio::write_formatted(out.unit, "(A,I3,A,A35,A,9I3,A,9I3,A,3F8.4)", "   #", i, ": ", symbol, "   Cryst:",
                             detail::columns_of(p.crystal_matrix), "  Mag:", detail::columns_of(p.magnetic_matrix),
                             "  Tr:", real_components(p.translation));
      else
        lines.add(fio::fmt("(A,I3,A,A35)", "   #", i, ": ", symbol));
    }
    open = lines.open();
  }
  return open;
}

void write_section_head(int unit, std::string_view rule, std::string_view title) {
  fio::write_record(unit, "");
  fio::write_record(unit, rule);
  fio::write_record(unit, title);
  fio::write_record(unit, rule);
  fio::write_record(unit, "");
}

// ---- Records ---------------------------------------------------------------------------

// One block: its length as a 4-byte little-endian integer, then its bytes.
template <class... Fields>
void write_block(std::ostream& out, const Fields&... fields) {
  std::ostringstream bytes;
  tlvr::binary_records::Record_Writer(bytes).fields(fields...);
  const std::string block = bytes.str();
  tlvr::binary_records::Record_Writer(out).fields(static_cast<int>(block.size()));
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

void write_text_block(std::ostream& out, const std::string& text, std::size_t width) {
  write_block(out, tlvr::binary_records::fixed_text(text, width));
}

}  // namespace

// The data base holds the OG-BNS matrix P as the published tables do:
// (a, b, c)BNS = (a, b, c)OG P, column j giving BNS basis vector j in the OG
// axes. The library's writer names the new basis vectors by the rows of its
// matrix, so it is handed the transpose of P.
std::string transformation_symbol(const Magnetic_Group_Entry_Type& g) {
  Mat3<int> rows{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rows[i][j] = g.og_bns_matrix[j][i];
  return cut_to(cs::get_trasfm_symbol(rows, real_components(g.og_bns_origin)), operator_symbol_length);
}

void Write_Magnetic_Group(int number, std::optional<int> unit) {
  const Magnetic_Group_Entry_Type& g = tlvr::at1(Magnetic_Groups, number);
  const Report_Layout out{unit.value_or(fio::stdout_unit), unit.has_value()};
  const bool type4 = g.magnetic_type == 4;
  fio::write_record(out.unit, " ");
  fio::write_record(out.unit, "");
  fio::write_formatted(out.unit, "(A,I4)", " Group Ordering Number (BNS): ", number);
  fio::write_formatted(out.unit, "(A,I4)", "         Magnetic Group type: ", g.magnetic_type);
  fio::write_record(out.unit, "      Magnetic Group Symbols: " + bns_text(g) + og_text(g));
  if (type4) {
    fio::write_record(out.unit, "       OG-BNS transformation: " + transformation_symbol(g));
    write_section_head(out.unit, "   ----------------------------------- ", "   Belov-Neronova-Smirnova Description ");
    fio::write_formatted(out.unit, "(A,I3)", "   Number of BNS operators: ", g.operator_count);
  } else {
    write_section_head(out.unit, "   ------------------------- ", "   Common BNS-OG Description ");
    fio::write_formatted(out.unit, "(A,I3)", "   Number of operators: ", g.operator_count);
  }
  write_operators(out, g.bns_operators);
  fio::write_formatted(out.unit, "(A,I3)",
                       type4 ? "  Number of BNS lattice translations: " : "  Number of lattice translations: ",
                       g.bns_lattice_count);
  write_lattice(out, g.bns_lattice);
  fio::write_formatted(out.unit, "(A,I3)",
                       type4 ? "  Number of BNS Wyckoff positions: " : "  Number of Wyckoff positions: ",
                       g.site_count);
  const bool open = write_sites(out, g, &Wyckoff_Site_Entry_Type::bns_positions);
  if (!type4) {
    if (open) fio::write_record(out.unit, "  ");
    return;
  }
  fio::write_record(out.unit, "  ");
  write_section_head(out.unit, "   ------------------------------- ", "   Opechowski-Guccione Description ");
  fio::write_formatted(out.unit, "(A,I3)", "   Number of OG operators: ", g.operator_count);
  write_operators(out, g.og_operators);
  fio::write_formatted(out.unit, "(A,I3)", "  Number of OG lattice translations: ", g.og_lattice_count);
  write_lattice(out, g.og_lattice);
  fio::write_formatted(out.unit, "(A,I3)", "  Number of OG Wyckoff positions: ", g.site_count);
  write_sites(out, g, &Wyckoff_Site_Entry_Type::og_positions);
  fio::write_record(out.unit, "  ");
}

void Write_Magnetic_Group_Listing(int number, int unit) {
  const Magnetic_Group_Entry_Type& g = tlvr::at1(Magnetic_Groups, number);
  const std::string bns = "BNS:" + g.bns_label + " " + g.bns_symbol;
  const std::string og = " OG:" + g.og_label + " " + g.og_symbol;
  fio::write_record(unit, fio::fmt("(A,I5)", "Group Number:", number) + " " + bns + " " + og);
  fio::write_formatted(unit, "(A,I5)", "Group Type:", g.magnetic_type);
  const bool type4 = g.magnetic_type == 4;
  if (type4) fio::write_record(unit, transformation_symbol(g));
  auto operators = [&](std::string_view head, const std::vector<Magnetic_Operator_Type>& ops) {
    fio::write_formatted(unit, "(A,I4)", head, g.operator_count);
    for (const Magnetic_Operator_Type& op : ops) fio::write_record(unit, operator_symbol(op));
  };
  auto lattice = [&](std::string_view head, int count, const std::vector<Rational_Vector_Type>& list) {
    fio::write_formatted(unit, "(A,I4)", head, count);
    for (const Rational_Vector_Type& t : list) fio::write_record(unit, lattice_symbol(t));
  };
  auto sites = [&](std::string_view head, std::vector<Magnetic_Position_Type> Wyckoff_Site_Entry_Type::*positions) {
    fio::write_formatted(unit, "(A,I4)", head, g.site_count);
    for (std::size_t s = 0; s < g.sites.size(); ++s) {
      const Wyckoff_Site_Entry_Type& site = g.sites[s];
      fio::write_formatted(unit, "(A,I3,A,2I4,A)", "Wyckoff site #", tlvr::one_based(s), ": ", site.position_count,
                           site.multiplicity, pad_to(site.letter, 1));
      for (const Magnetic_Position_Type& p : site.*positions) fio::write_record(unit, position_symbol(p, false));
    }
  };
  operators("# Operators:", g.bns_operators);
  lattice("# Lattice vectors:", g.bns_lattice_count, g.bns_lattice);
  sites("# Wyckoff sites:", &Wyckoff_Site_Entry_Type::bns_positions);
  if (!type4) return;
  operators("# Operators (OG) :", g.og_operators);
  lattice("# Lattice vectors (OG):", g.og_lattice_count, g.og_lattice);
  sites("# Wyckoff sites (OG):", &Wyckoff_Site_Entry_Type::og_positions);
}

void Write_Magnetic_Group_Records(int number, std::ostream& out) {
  const Magnetic_Group_Entry_Type& g = tlvr::at1(Magnetic_Groups, number);
  const bool type4 = g.magnetic_type == 4;
  write_block(out, number);
  write_block(out, g.magnetic_type);
  write_text_block(out, bns_text(g), group_text_width);
  write_text_block(out, og_text(g), group_text_width);
  if (type4) {
    const std::string symbol = transformation_symbol(g);
    write_text_block(out, symbol, symbol.size());
  }
  auto setting = [&](const std::vector<Magnetic_Operator_Type>& ops, int lattice_count,
                     const std::vector<Rational_Vector_Type>& lattice,
                     std::vector<Magnetic_Position_Type> Wyckoff_Site_Entry_Type::*positions) {
    write_block(out, g.operator_count);
    for (const Magnetic_Operator_Type& op : ops) write_text_block(out, operator_symbol(op), operator_symbol_length);
    write_block(out, lattice_count);
    for (const Rational_Vector_Type& t : lattice) write_text_block(out, lattice_symbol(t), operator_symbol_length);
    write_block(out, g.site_count);
    for (const Wyckoff_Site_Entry_Type& site : g.sites) {
      write_block(out, site.position_count, site.multiplicity, tlvr::binary_records::fixed_text(site.letter, 1));
      for (const Magnetic_Position_Type& p : site.*positions)
        write_text_block(out, position_symbol(p, false), position_symbol_length);
    }
  };
  setting(g.bns_operators, g.bns_lattice_count, g.bns_lattice, &Wyckoff_Site_Entry_Type::bns_positions);
  if (type4) setting(g.og_operators, g.og_lattice_count, g.og_lattice, &Wyckoff_Site_Entry_Type::og_positions);
}

}  // namespace magnetic_database
