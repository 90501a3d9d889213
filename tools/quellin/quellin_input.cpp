// The input reader of quellin: every keyword line of the .qzf or .smb file,
// the blocks of operators and irreps given in the input, the propagation
// vector with the set-up of G_k, and the sites of the ATOM and SUBL lines
// with their report.
#include <algorithm>  // max_element
#include <array>
#include <cmath>  // fabs, floor, isfinite
#include <complex>
#include <optional>

#include "quellin.h"
#include "quellin_internal.h"
#include "quellin_smb_lines.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"
#include "tlvr_symmetry_tables.h"

namespace quellin {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
namespace pv = tlvr::propagation_vectors;
namespace su = tlvr::string_utilities;
namespace mg = tlvr::math_general;
using tlvr::text::cut_to;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

// What the reader remembers while it goes through the lines.
struct Reader_State {
  bool keep_images = true;                 // false after a BASIR line with CEL
  std::vector<std::string> split_messages;  // at most max_split_messages
};

constexpr std::array<float, 11> k_fractions = {1.0f / 2, 1.0f / 3, 2.0f / 3, 1.0f / 4, 3.0f / 4, 1.0f / 6,
                                               5.0f / 6, 1.0f / 8, 3.0f / 8, 5.0f / 8, 7.0f / 8};

void listing(std::string_view text) { fio::write_record(listing_unit, text); }

// One- or two-digit number of an atom in its site name.
std::string atom_number_text(int j) { return std::to_string(j); }

// The digit of sub-orbit s in a site label, "*" from 10 on.
char suborbit_mark(int s) { return s < 10 ? static_cast<char>('0' + s) : '*'; }

void write_listing_banner() {
  const std::string plus_line = "   " + std::string(53, '+');
  listing(plus_line);
  listing("   +++ PROGRAM:Quellin (Version 4.10, November 2012)+++");
  listing("   +++  Representation analysis, magnetic and polar  +++");
  listing(plus_line);
  listing("");
  listing(" => The irreducible representations of the little group G_k are constructed");
  listing("    by extension and induction along a chain of generators of G_k, or read");
  listing("    from the input file when it gives them.");
  listing(" => The crystallographic calculations are those of the suite's crystallographic library.");
  listing("");
}

// Reads the n_lines records of the input into the line buffer and closes it.
std::vector<std::string> read_input_lines(int n_lines) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(std::max(n_lines, 0)));
  for (int i = 1; i <= n_lines; ++i) {
    std::string record;
    if (fio::read_record(input_unit, record) != 0) break;
    if (record.size() > static_cast<std::size_t>(max_line_width))
      stop_at_limit("line " + std::to_string(i) + " of the input file is longer than the", max_line_width,
                    "characters a line may have");
    lines.push_back(std::move(record));
  }
  fio::close_unit(input_unit);
  fio::init_err_fortran_io();
  return lines;
}

using smb::keyword_of;
using smb::text_after_keyword;

// -------------------------------------------- LITTLE_GROUP, FULL_GROUP_IR
// The header line of the block of irreps read and its number, which the
// check of the irreps names, and the line of each operator.
std::string irreps_block_header;
int irreps_block_line = 0;
std::vector<int> operator_lines;

void console_line(std::string_view text) { fio::write_record(console_unit, text); }

// A keyword line that does not hold its values stops the run naming it,
// what it takes and why.
[[noreturn]] void refuse_line(const std::string& line, int line_number, std::string_view takes,
                              std::string_view why) {
  console_line(" => The line takes " + std::string(takes) + ": " + std::string(why));
  stop_reading_error(line, line_number);
}

// The numbers of a line by the one rule of every keyword reader, each word
// whole and as many as the line takes (fractions where `fractions`); a line
// that holds anything else stops the run naming it, what it takes and why.
std::vector<double> line_values(const std::string& line, int line_number, std::string_view text,
                                std::size_t least, std::size_t most, std::string_view takes,
                                bool fractions = false) {
  const su::Keyword_Numbers n = su::read_keyword_numbers(text, least, most, fractions);
  if (!n.read()) refuse_line(line, line_number, takes, n.refusal);
  return n.values;
}

// A value of a count or an order: a whole number, else the run stops naming
// the line.
int whole_value(const std::string& line, int line_number, std::string_view word, std::string_view what) {
  if (const std::string why = su::keyword_whole_number_refusal(word); !why.empty()) {
    console_line(" => The " + std::string(what) + " " + why);
    stop_reading_error(line, line_number);
  }
  return *su::keyword_whole_number(word);
}

// A matrix line of the block holds its values from column 10 on; columns 1
// to 9 may hold a label. A number that begins before column 10 and runs on
// into it (-1 written one column to the left), or a number standing wholly
// in columns 1 to 9, would be read cut or not at all: such a line is no
// line of the block.
bool values_stand_from_column_10(std::string_view line) {
  if (line.size() >= 10 && line[8] != ' ' && line[9] != ' ') return false;
  const std::string_view head = line.substr(0, std::min<std::size_t>(line.size(), 9));
  std::size_t at = 0;
  while (at < head.size()) {
    const std::size_t first = head.find_first_not_of(' ', at);
    if (first == std::string_view::npos) break;
    std::size_t last = head.find(' ', first);
    if (last == std::string_view::npos) last = head.size();
    const std::string_view word = head.substr(first, last - first);
    if (su::keyword_number(word)) return false;
    at = last;
  }
  return true;
}

void read_irreps_block(const std::vector<std::string>& lines, int keyword_line, bool full) {
  const std::string& header = lines[zero_based(keyword_line)];
  const std::string counts = from_column(header, 14);
  // The counts of operators and irreps, then one dimension per irrep: whole
  // numbers, exactly as many as the counts announce.
  const std::vector<std::string> count_words = su::keyword_value_words(counts);
  constexpr std::string_view header_takes =
      "the number of operators, the number of irreps and the dimension of each irrep";
  if (count_words.size() < 2) {
    console_line(" => The line takes " + std::string(header_takes) + ": it holds " +
                 std::to_string(count_words.size()) + " values");
    stop_reading_error(header, keyword_line);
  }
  const int ops = whole_value(header, keyword_line, count_words[0], "number of operators");
  const int irreps = whole_value(header, keyword_line, count_words[1], "number of irreps");
  if (ops < 1 || ops > max_ops) stop_at_limit("the block announces " + std::to_string(ops) + " operators:", max_ops,
                                              "operators are the limit (at least 1)");
  if (irreps < 1 || irreps > max_irreps)
    stop_at_limit("the block announces " + std::to_string(irreps) + " irreps:", max_irreps,
                  "irreps are the limit (at least 1)");
  if (count_words.size() != static_cast<std::size_t>(irreps) + 2) {
    console_line(" => The line takes " + std::string(header_takes) + ": it announces " + std::to_string(irreps) +
                 " irreps and holds " + std::to_string(count_words.size() - 2) + " dimensions");
    stop_reading_error(header, keyword_line);
  }
  std::vector<int> dims(static_cast<std::size_t>(irreps));
  for (int nu = 1; nu <= irreps; ++nu)
    dims[zero_based(nu)] = whole_value(header, keyword_line, count_words[static_cast<std::size_t>(nu + 1)],
                                       "dimension of irrep " + std::to_string(nu));
  for (int d : dims)
    if (d == 0 || std::abs(d) > max_irrep_dim)
      stop_at_limit("the block announces an irrep of dimension " + std::to_string(d) + ":", max_irrep_dim,
                    "is the largest dimension (and 0 is none)");

  irreps_from_input = true;
  if (full) full_group_irreps = true;
  operator_lines.clear();
  n_ops = ops;
  n_irreps = irreps;
  for (int nu = 1; nu <= n_irreps; ++nu) {
    irrep_dim(nu) = dims[zero_based(nu)];
    irrep_given_complex(nu) = irrep_dim(nu) < 0;
  }

  int i = keyword_line;
  auto next_line = [&]() -> const std::string& {
    if (++i > static_cast<int>(lines.size())) stop_block_cut_short(header, keyword_line);
    return lines[zero_based(i)];
  };
  auto read_matrix = [&](const std::string& line, int d, auto&& store) {
    if (!values_stand_from_column_10(line)) {
      console_line(" => The values of a matrix line stand from column 10 on; this one has a number in columns 1 to 9:");
      stop_reading_error(line, i);
    }
    // A matrix line holds its d x d elements and nothing more: a value too
    // many tells a line of another irrep or a matrix typed wrong.
    const auto elements = static_cast<std::size_t>(d * d);
    const std::vector<double> values =
        line_values(line, i, from_column(line, 10), elements, elements,
                    "the " + std::to_string(elements) + " elements of a " + std::to_string(d) + " x " +
                        std::to_string(d) + " matrix from column 10 on");
    for (int a = 1; a <= d; ++a)
      for (int b = 1; b <= d; ++b) store(a, b, static_cast<float>(values[zero_based((a - 1) * d + b)]));
  };
  for (int g = 1; g <= n_ops; ++g) {
    op_label(g) = fio::fmt("(a,i2,a)", "SYMM_K(", g, ")");
    const std::string& op_line = next_line();
    operator_lines.push_back(i);
    Mat3i rotation{};
    Vec3f translation{};
    cs::read_xsym(pad_to(from_column(op_line, 10), 20), 1, rotation, translation);
    if (cs::symm_error) stop_reading_error(op_line, i);
    op_rot(g) = rotation;
    op_trans(g) = translation;
    for (int nu = 1; nu <= n_irreps; ++nu) {
      const int d = std::abs(irrep_dim(nu));
      read_matrix(next_line(), d, [&](int a, int b, float v) { irrep_module(a, b, nu, g) = v; });
      if (irrep_given_complex(nu))
        read_matrix(next_line(), d, [&](int a, int b, float v) { irrep_phase(a, b, nu, g) = v; });
      else
        for (int a = 1; a <= d; ++a)
          for (int b = 1; b <= d; ++b) irrep_phase(a, b, nu, g) = 0.0f;
    }
  }
  for (int nu = 1; nu <= n_irreps; ++nu) irrep_dim(nu) = std::abs(irrep_dim(nu));
  irreps_block_header = std::string(trimmed(header));
  irreps_block_line = keyword_line;
}

// ------------------------------------------------------------------ KVEC
constexpr float max_k_component = 100.0f;

void read_kvec(const std::vector<std::string>& lines, int line_number) {
  const std::string& line = lines[zero_based(line_number)];
  // Three numbers or fractions, then at most a label, by the grammar of the
  // KVEC line; the label is the last two characters of the one given.
  const smb::Kvec_Line read = smb::read_kvec_line(text_after_keyword(line));
  if (!read.refusal.empty()) refuse_line(line, line_number, smb::kvec_takes, read.refusal);
  Vec3f k{};
  for (std::size_t c = 0; c < 3; ++c) k[c] = static_cast<float>(read.k[c]);
  for (float& c : k) {
    if (!std::isfinite(c)) stop_reading_error(line, line_number);
    // A component of 100 or more is no point of a Brillouin zone one would
    // name, and could not be listed in its field.
    if (std::fabs(c) >= max_k_component) {
      fio::write_record(console_unit, " => A component of the propagation vector is 100 or more in size");
      stop_reading_error(line, line_number);
    }
    c = snapped_k_component(c);
  }
  kvec = k;
  bz_label = read.label;
  fio::write_formatted(listing_unit, "(a,3f8.4)", " => Propagation vector: ", kvec);
  listing(" => BZ-point labelled as " + pad_to(bz_label, 2));

  if (!generators_known && !spgr_given) {
    const std::string_view text = " => No information on space group is given, please provide SPGR/GEN before KVEC !";
    listing(text);
    fio::write_record(console_unit, text);
    stop_program(1);
  }
  if (irreps_from_input) {
    if (full_group_irreps) {
      listing(" => The full representations of the space group are read from the input file ");
      listing("    Normally they have been read from the Physically Irreducible Representations database: PIR_data.txt");
      listing("    Version of the database: the table installed with the front end that wrote this input");
    } else {
      listing(" => The representations of Gk are read from the input file ");
    }
    // Without a symbol the space group is that of the generator list.
    if (spgr_given)
      List_Read_Irreps(listing_unit, kvec, bz_label, pad_to(spgr_symbol, 20), lines, static_cast<int>(lines.size()));
    else
      List_Read_Irreps(listing_unit, kvec, bz_label, pad_to(generators_text, 120), lines,
                       static_cast<int>(lines.size()), true);
  } else {
    listing(" => The representations of Gk will be calculated ");
    if (generators_known && spgr_given)
      Little_Group_Of_K(listing_unit, kvec, bz_label, pad_to(spgr_symbol, 20), false, spgr_symbol);
    else if (generators_known)
      Little_Group_Of_K(listing_unit, kvec, bz_label, pad_to(generators_text, 120), true);
    else
      Little_Group_Of_K(listing_unit, kvec, bz_label, pad_to(spgr_symbol, 20), false);
  }
  lattice_symbol = std::string(1, space_group.Latt_Letter);
  site_atom_op.fill(std::string());
  site_atom_xyz.fill(std::string());
  List_Gk_Irreps();

  listing("");
  listing("");
  listing(" => Alternative evaluation of the propagation vector group. ");
  listing("    The ordering of the symmetry operators may be different ");
  listing("    than the sequence numbering given above                 ");
  listing("    " + std::string(56, '-'));
  pv::build_k_group(kvec, space_group, k_group);
  pv::print_k_group(k_group, listing_unit);
  k_minus_k = k_group.Minus_K_Equiv;
  kvec_given = true;
}

// ------------------------------------------------------------ ATOM, SUBL

// A new site number, or 0 when the limit of sites is passed.
int new_site() {
  ++n_sites;
  if (n_sites > max_sites) {
    too_many_sites = true;
    return 0;
  }
  return n_sites;
}

void read_atom(const std::string& line, int line_number, Reader_State& state) {
  // A label (at most 5 characters), a species, which is passed over, and the
  // position.
  const smb::Atom_Line read = smb::read_atom_line(text_after_keyword(line));
  if (!read.refusal.empty()) refuse_line(line, line_number, smb::atom_takes, read.refusal);
  std::string label = cut_to(read.label, 5);
  Vec3f x{static_cast<float>(read.xyz[0]), static_cast<float>(read.xyz[1]), static_cast<float>(read.xyz[2])};
  if (!state.keep_images) x = mg::modulo_lat(x);

  std::vector<int> sub_ops;
  if (full_group_irreps) {
    for (int g = 1; g <= n_ops; ++g) sub_ops.push_back(g);
  } else {
    sub_ops.assign(k_group.Op_Index.begin(), k_group.Op_Index.begin() + k_group.Num_Gk);
  }
  int mult = 0;
  std::vector<Vec3f> orbit;
  std::vector<int> sub_index;
  cs::get_suborbits(x, space_group, sub_ops, mult, orbit, sub_index);
  if (mult > max_orbit)
    stop_at_limit("the orbit of the atom of line " + std::to_string(line_number) + " has more than", max_orbit,
                  "positions");
  mult = std::min({mult, static_cast<int>(orbit.size()), static_cast<int>(sub_index.size())});
  const int n_sub = mult > 0 ? *std::max_element(sub_index.begin(), sub_index.begin() + mult) : 1;

  if (n_sub > 1) {
    if (static_cast<int>(state.split_messages.size()) >= max_split_messages)
      stop_at_limit("the atom of line " + std::to_string(line_number) + " splits; more orbits split than the",
                    max_split_messages, "split sites the report holds");
    state.split_messages.push_back(fio::fmt("(a,a,a,i2,a)", "   -> The atom site: ", pad_to(label, 5),
                                            " is split in ", n_sub, " orbits"));
    label = cut_to(std::string(trimmed(label)) + "1", 5);
  }
  int site = new_site();
  if (site == 0) return;
  Register_Site(state.keep_images, label, x, site);
  for (int s = 2; s <= n_sub; ++s) {
    const std::size_t length = trimmed(label).size();
    if (length > 0) label[length - 1] = suborbit_mark(s);
    site = new_site();
    if (site == 0) return;
    int first = 0;
    while (first < mult && sub_index[static_cast<std::size_t>(first)] != s) ++first;
    Register_Site(state.keep_images, label, first < mult ? orbit[static_cast<std::size_t>(first)] : x, site);
  }
  atoms_ok = true;
}

void read_subl(const std::vector<std::string>& lines, int line_number) {
  const std::string& line = lines[zero_based(line_number)];
  const int s = new_site();
  if (s == 0) return;
  // The label of the site's atoms (at most 5 characters) and their number.
  const smb::Subl_Line read = smb::read_subl_line(text_after_keyword(line));
  if (!read.refusal.empty()) refuse_line(line, line_number, smb::subl_takes, read.refusal);
  const std::string label = cut_to(read.prefix, 5);
  const int n = read.count;
  if (n < 1 || n > max_site_atoms)
    stop_at_limit("the SUBL line " + std::to_string(line_number) + " announces " + std::to_string(n) + " positions:",
                  max_site_atoms, "positions are the limit of a site (at least 1)");

  site_n_atoms(s) = n;
  bool read_ok = true;
  for (int j = 1; j <= n; ++j) {
    site_atom_name(j, s) = std::string(trimmed(label)) + "_" + atom_number_text(j);
    if (!read_ok) continue;
    const int i = line_number + j;
    // Three coordinates from column 5, read whole (fractions allowed).
    const smb::Position_Line p = i <= static_cast<int>(lines.size()) ? smb::read_position_line(lines[zero_based(i)])
                                                                     : smb::Position_Line{{}, "no line"};
    read_ok = p.refusal.empty();
    if (read_ok)
      site_atom_pos(j, s) = {static_cast<float>(p.xyz[0]), static_cast<float>(p.xyz[1]), static_cast<float>(p.xyz[2])};
  }
  if (!read_ok) {
    listing("  ERROR! -> exception occurred when reading sublattice positions ");
    return;
  }

  // Each position must be an image of the first one under G_k.
  const Vec3f r0 = site_atom_pos(1, s);
  std::vector<bool> matched(static_cast<std::size_t>(n), false);
  int n_matched = 0;
  for (int g = 1; g <= n_ops && n_matched < n; ++g) {
    const Vec3f image = image_of(g, r0);
    for (int j = 1; j <= n; ++j) {
      if (matched[zero_based(j)]) continue;
      const Vec3f shift = difference(site_atom_pos(j, s), image);
      if (!cs::lattice_trans(shift, lattice_symbol)) continue;
      matched[zero_based(j)] = true;
      ++n_matched;
      site_atom_op(j, s) = cut_to("(" + std::string(trimmed(op_symbol(g))) + ") + " + su::frac_trans_1dig(shift), 60);
      site_atom_xyz(j, s) = cut_to(su::pack_string(cs::get_symsymbi(op_rot(g), sum(op_trans(g), shift))), 60);
      break;
    }
  }
  if (n_matched < n) {
    listing("");
    listing("");
    // The listing and the console both say which positions are refused.
    for (const int unit : {listing_unit, console_unit}) {
      fio::write_formatted(unit, "(a,i4)", " Fatal error: analysis for site", s);
      for (int j = 1; j <= n; ++j)
        if (!matched[zero_based(j)])
          fio::write_formatted(unit, "(a,3f8.4,a,3f8.4,a)", " => The atom at (", site_atom_pos(j, s),
                               ") does not belong to the same sublattice as that of (", r0, ")");
    }
    fio::write_record(console_unit, " => The program has finished with errors!");
    stop_program(1);
  }
  atoms_ok = true;
}

void write_data_about_atoms(const Reader_State& state) {
  listing("");
  listing("");
  listing("      DATA ABOUT ATOMS ");
  listing("      ================ ");
  listing("");
  for (const std::string& message : state.split_messages) listing(message);
  if (!state.split_messages.empty()) listing("   -> The total number of sites has been increased consequently");
  listing("");
  fio::write_formatted(listing_unit, "(a,i5)", " => No. of sites:", n_sites);
  if (too_many_sites) {
    listing("");
    listing(" => Too many sites! Diminish the input number of atoms!");
    fio::write_formatted(listing_unit, "(a,i5)", " => The number of sites is limited to: ", max_sites);
    atoms_ok = false;
    return;
  }
  if (!basir_given) {
    listing("");
    listing(" => Warning no BASIR keyword given ... default calculation for polar vectors");
  }
  listing("");
  listing(polar_flag == 0 ? " => Calculation for axial vectors" : " => Calculation for polar vectors");
  listing("");
  listing(" => List of atoms within a primitive unit cell: ");
  for (int s = 1; s <= n_sites; ++s) {
    fio::write_formatted(listing_unit, "(a,i2)", "                 X       Y       Z           for site: ", s);
    for (int j = 1; j <= site_n_atoms(s); ++j)
      fio::write_readable(listing_unit, "(a,a8,a,3f8.4,a,a)", " -> ", pad_to(site_atom_name(j, s), 8), ": ",
                          site_atom_pos(j, s), "  : ", std::string(trimmed(site_atom_op(j, s))));
  }
}

void warn_passed_over(std::string_view what, int line_number) {
  listing(" => Warning! " + std::string(what) + " (line " + std::to_string(line_number) + ") is not used");
}

}  // namespace

float snapped_k_component(float k) {
  const float magnitude = std::fabs(k);
  for (float f : k_fractions)
    if (std::fabs(magnitude - f) <= 0.001f) return k < 0.0f ? -f : f;
  return k;
}

std::string Input_Stop_Message(const std::vector<std::string>& lines) {
  bool group_given = false;
  for (const std::string& line : lines) {
    const std::string keyword = keyword_of(line);
    if (keyword == "SPGR" || keyword == "GEN") group_given = true;
    if (keyword == "KVEC")
      return group_given ? std::string()
                         : " => No information on space group is given, please provide SPGR/GEN before KVEC !";
  }
  return " => Calculation of IRreps omitted ... no KVEC keyword given! ";
}

void Read_Irreps_Input(int n_lines) {
  write_listing_banner();
  const std::vector<std::string> lines = read_input_lines(n_lines);
  n_sites = 0;
  polar_flag = 1;
  Reader_State state;
  mg::set_epsg(0.001f);

  for (int i = 1; i <= static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[zero_based(i)];
    const std::string keyword = keyword_of(line);
    if (keyword == "TITLE") {
      // The text from column 6: the run of blanks, tabs and commas that ends
      // the keyword stands as the one blank of that column would.
      title = cut_to(" " + text_after_keyword(line), 132);
      listing(" => Title:" + std::string(trimmed(title)));
    } else if (keyword == "SPGR") {
      // The symbol begins at its first character, so that its lattice letter
      // leads the .px block's symbol line and the standard groups are found.
      // The symbol up to a remark, read whole: a word after it is refused
      // with it, as the group builder refuses it.
      const smb::Spgr_Line read = smb::read_spgr_line(text_after_keyword(line));
      if (!read.refusal.empty()) refuse_line(line, i, smb::spgr_takes, read.refusal);
      spgr_symbol = read.symbol;
      spgr_given = true;
      listing(" => Symbol of the space group: " + std::string(trimmed(spgr_symbol)));
      // A symbol that names no group (a lattice letter alone, a word after
      // it) stops the run at its line, as the group is built from it later;
      // the table of generators is asked only of a symbol read whole.
      cs::Group_Symmetry_Type named;
      cs::set_spacegroup(trimmed(spgr_symbol), named, {}, std::nullopt, {}, true);
      if (cs::symm_error) {
        say_space_group_not_determined(spgr_symbol);
        stop_reading_error(line, i);
      }
      std::string generators(120, ' ');
      tlvr::symmetry_tables::get_generators(spgr_symbol, generators);
      generators_known = !tlvr::symmetry_tables::tables_error;
      if (generators_known) {
        generators_text = cut_to(generators, 120);
        listing(" => The given space group " + std::string(trimmed(spgr_symbol)) +
                " is standard, IT generators will be used ");
        listing(" => List of space group generators: " + generators_text);
      }
    } else if (keyword == "GEN") {
      generators_text = cut_to(text_after_keyword(line), 120);
      generators_known = true;
      listing(" => List of space group generators: " + generators_text);
    } else if (keyword == "LITTLE_GROUP" || keyword == "FULL_GROUP_IR") {
      if (kvec_given)
        warn_passed_over("a block of operators and irreps after the KVEC line", i);
      else
        read_irreps_block(lines, i, keyword == "FULL_GROUP_IR");
    } else if (keyword == "KVEC") {
      if (kvec_given)
        warn_passed_over("a second KVEC line", i);
      else
        read_kvec(lines, i);
    } else if (keyword == "BASIR") {
      const smb::Basir_Line read = smb::read_basir_line(text_after_keyword(line));
      if (!read.refusal.empty()) refuse_line(line, i, smb::basir_takes, read.refusal);
      if (read.axial) polar_flag = 0;
      if (read.in_cell) state.keep_images = false;
      basir_given = true;
    } else if (keyword == "ATOM") {
      if (kvec_given)
        read_atom(line, i, state);
      else
        warn_passed_over("an ATOM line before the KVEC line", i);
    } else if (keyword == "SUBL") {
      if (kvec_given)
        read_subl(lines, i);
      else
        warn_passed_over("a SUBL line before the KVEC line", i);
    }
  }
  if (atoms_ok) write_data_about_atoms(state);
}

void Register_Site(bool keep_images, std::string_view label, const Vec3f& x, int site) {
  const std::string name = std::string(trimmed(label));
  site_atom_pos(1, site) = x;
  site_atom_name(1, site) = name + "_1";
  site_atom_op(1, site) = "(" + std::string(trimmed(op_symbol(1))) + ")";
  site_atom_xyz(1, site) = std::string(trimmed(op_symbol(1)));
  int count = 1;
  const bool centred = lattice_symbol != "P" && space_group.Num_Latt > 1;
  for (int g = 2; g <= n_ops; ++g) {
    Vec3f image = image_of(g, x);
    Vec3f n = reduce_into_cell(image);  // the lattice vector added to bring the image into the cell
    if (centred) {
      const int n_latt = std::min(space_group.Num_Latt, static_cast<int>(space_group.Latt_trans.size()));
      for (int l = 2; l <= n_latt; ++l) {
        const Vec3f& tr = space_group.Latt_trans[zero_based(l)];
        const Vec3f moved = difference(image, tr);
        if (moved[0] < 0.0f || moved[1] < 0.0f || moved[2] < 0.0f) continue;
        image = moved;
        n = difference(n, tr);
        break;
      }
    }
    bool known = false;
    for (int j = 1; j <= count && !known; ++j)
      known = cs::lattice_trans(difference(site_atom_pos(j, site), image), lattice_symbol);
    if (known) continue;
    const int m = ++count;
    const std::string op = "(" + std::string(trimmed(op_symbol(g))) + ")";
    if (keep_images) {
      site_atom_pos(m, site) = difference(image, n);
      site_atom_op(m, site) = op;
      site_atom_xyz(m, site) = cut_to(su::pack_string(cs::get_symsymbi(op_rot(g), op_trans(g))), 60);
    } else {
      site_atom_pos(m, site) = image;
      site_atom_op(m, site) = cut_to(op + " + " + su::frac_trans_1dig(n), 60);
      site_atom_xyz(m, site) = cut_to(su::pack_string(cs::get_symsymbi(op_rot(g), sum(op_trans(g), n))), 60);
    }
    site_atom_name(m, site) = name + "_" + atom_number_text(m);
  }
  site_n_atoms(site) = count;
}

namespace {

using Complex = std::complex<double>;
using Matrix = std::vector<Complex>;  // d x d, row by row

Matrix irrep_matrix(int nu, int g) {
  constexpr double two_pi = 6.283185307179586;
  const int d = irrep_dim(nu);
  Matrix m(static_cast<std::size_t>(d * d));
  for (int a = 1; a <= d; ++a)
    for (int b = 1; b <= d; ++b)
      m[zero_based((a - 1) * d + b)] =
          std::polar(static_cast<double>(irrep_module(a, b, nu, g)), two_pi * irrep_phase(a, b, nu, g));
  return m;
}

Complex character(int nu, int g) {
  const Matrix m = irrep_matrix(nu, g);
  Complex sum = 0.0;
  for (int a = 1; a <= irrep_dim(nu); ++a) sum += m[zero_based((a - 1) * irrep_dim(nu) + a)];
  return sum;
}

// The operator of the list that equals g h up to a lattice translation, and
// that translation (the product's minus the operator's); 0 when the product
// is none of the list.
int product_operator(int g, int h, Vec3f& lattice_vector) {
  Mat3i r{};
  Vec3f t{};
  for (int i = 0; i < 3; ++i) {
    t[i] = op_trans(g)[i];
    for (int j = 0; j < 3; ++j) {
      for (int l = 0; l < 3; ++l) r[i][j] += op_rot(g)[i][l] * op_rot(h)[l][j];
      t[i] += static_cast<float>(op_rot(g)[i][j]) * op_trans(h)[j];
    }
  }
  for (int p = 1; p <= n_ops; ++p) {
    if (op_rot(p) != r) continue;
    const Vec3f n = difference(t, op_trans(p));
    if (!cs::lattice_trans(n, lattice_symbol)) continue;
    lattice_vector = n;
    return p;
  }
  return 0;
}

// Largest modulus of the elements of D(g) D(h) - exp(+2 pi i k.n) D(p), where
// the product g h is operator p with the lattice translation n: a pure
// lattice translation t acts as exp(+2 pi i k.t), the convention in which the
// irreps are constructed, so that {1|n} p is represented by exp(+2 pi i k.n)
// D(p).
double product_misfit(int nu, int g, int h, int p, const Vec3f& n) {
  constexpr double two_pi = 6.283185307179586;
  const int d = irrep_dim(nu);
  const Matrix dg = irrep_matrix(nu, g), dh = irrep_matrix(nu, h), dp = irrep_matrix(nu, p);
  const Complex phase = std::polar(1.0, two_pi * (static_cast<double>(kvec[0]) * n[0] +
                                                   static_cast<double>(kvec[1]) * n[1] +
                                                   static_cast<double>(kvec[2]) * n[2]));
  double worst = 0.0;
  for (int a = 0; a < d; ++a)
    for (int b = 0; b < d; ++b) {
      Complex sum = 0.0;
      for (int c = 0; c < d; ++c) sum += dg[static_cast<std::size_t>(a * d + c)] * dh[static_cast<std::size_t>(c * d + b)];
      worst = std::max(worst, std::abs(sum - phase * dp[static_cast<std::size_t>(a * d + b)]));
    }
  return worst;
}

[[noreturn]] void refuse_irrep(const std::string& what) {
  const std::string text = " => The irrep " + what + "; no basis functions are computed";
  fio::write_record(console_unit, text);
  fio::write_record(listing_unit, text);
  if (!input_file_name.empty()) fio::write_record(console_unit, "    (input file " + input_file_name + ")");
  stop_program(1);
}

std::string operator_text(int g) {
  std::string text = std::to_string(g) + " (" + std::string(trimmed(op_symbol(g)));
  if (g <= static_cast<int>(operator_lines.size()))
    text += ", line " + std::to_string(operator_lines[zero_based(g)]);
  return text + ")";
}

}  // namespace

// The irreps of a LITTLE_GROUP block are checked as representations of its
// operators: the sum of the squared moduli of the characters is the order
// of the group, the matrices multiply as their operators do (up to the
// phase of a lattice translation), and the characters of two irreps are
// orthogonal. The values are typed with a few decimals, so each test allows
// an error far above their rounding and far below any fault of a whole
// element or character.
void Refuse_What_Is_No_Irrep() {
  if (!irreps_from_input || full_group_irreps) return;
  constexpr double element_tolerance = 0.02;
  const std::string block = " of the block at line " + std::to_string(irreps_block_line) + " (" + irreps_block_header + ")";
  for (int nu = 1; nu <= n_irreps; ++nu) {
    double sum = 0.0;
    for (int g = 1; g <= n_ops; ++g) sum += std::norm(character(nu, g));
    if (std::fabs(sum - n_ops) <= 0.01 * n_ops) continue;
    refuse_irrep(std::to_string(nu) + block + " is no irreducible representation of its " + std::to_string(n_ops) +
                 " operators: the sum of the squared moduli of its characters is " +
                 std::string(tlvr::text::stripped(fio::fmt("(G12.5)", sum))) + ", not " + std::to_string(n_ops));
  }
  for (int nu = 1; nu <= n_irreps; ++nu)
    for (int g = 1; g <= n_ops; ++g)
      for (int h = 1; h <= n_ops; ++h) {
        Vec3f n{};
        const int p = product_operator(g, h, n);
        if (p == 0 || product_misfit(nu, g, h, p, n) <= element_tolerance) continue;
        refuse_irrep(std::to_string(nu) + block + " is no representation of its " + std::to_string(n_ops) +
                     " operators: the product of its matrices of operators " + operator_text(g) + " and " +
                     operator_text(h) + " is not its matrix of their product, operator " + operator_text(p));
      }
  for (int mu = 1; mu <= n_irreps; ++mu)
    for (int nu = mu + 1; nu <= n_irreps; ++nu) {
      Complex overlap = 0.0;
      for (int g = 1; g <= n_ops; ++g) overlap += std::conj(character(mu, g)) * character(nu, g);
      if (std::abs(overlap) <= 0.01 * n_ops) continue;
      refuse_irrep(std::to_string(nu) + block + " is not orthogonal to the irrep " + std::to_string(mu) +
                   ": the sum over the " + std::to_string(n_ops) +
                   " operators of the products of their characters is " +
                   std::string(tlvr::text::stripped(fio::fmt("(G12.5)", std::abs(overlap)))) + ", not 0");
    }
}

}  // namespace quellin
