// The reader of the text data base "magnetic_data.txt": two tables of point
// operators, then 1651 group blocks of free-format records, each record
// starting on a new line and running on over as many lines as its values need.
#include <algorithm>   // min
#include <cstdlib>     // getenv
#include <filesystem>  // path::preferred_separator
#include <span>
#include <string>
#include <utility>  // move
#include <vector>

#include "magnetic_database.h"
#include "magnetic_database_internal.h"
#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"  // get_logunit
#include "tlvr_system_helpers.h"    // unreadable_input_message

namespace magnetic_database {

namespace fio = tlvr::fortran_io;
using tlvr::text::cut_to;
using tlvr::text::trimmed;

void init_err_magdb() { tlvr::clear_error(magdb_error, magdb_error_message); }

namespace {

constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);

// The records of the file held in memory, with the line each record starts
// on. A record is read list-directed from the fewest lines that give all its
// values; what stands on its last line after them is skipped.
class Text_Records {
 public:
  Text_Records(std::string path, std::vector<std::string> lines) : path_(std::move(path)) {
    starts_.push_back(0);
    for (const std::string& line : lines) {
      text_ += line;
      text_ += '\n';
      starts_.push_back(text_.size());
    }
  }

  // What is being read, for the messages: the block and the item.
  void set_block(std::string block) { block_ = std::move(block); }

  // Reads one record into the targets (ints, texts, std::arrays and vectors
  // of ints). False, with the message set, on a malformed value or at the
  // end of the file.
  template <class... Outs>
  bool record(std::string_view item, Outs&... outs) {
    const int lines = line_count();
    if (next_ >= lines) return fail(lines, item, "the file ends before this record");
    if ((0 + ... + value_count(outs)) == 0) {  // an empty list of values still takes its line
      last_ = ++next_;
      return true;
    }
    // Grow the window of lines until the record is complete (or a value is
    // malformed), then narrow it down to the fewest lines that do it.
    int failing = 0;
    int enough = 1;
    int status = attempt(enough, outs...);
    while (status < 0 && next_ + enough < lines) {
      failing = enough;
      enough = std::min(2 * enough, lines - next_);
      status = attempt(enough, outs...);
    }
    if (status < 0) return fail(lines, item, "the file ends before this record is complete");
    bool targets_from_enough = true;
    while (enough - failing > 1) {
      const int middle = (failing + enough) / 2;
      const int middle_status = attempt(middle, outs...);
      targets_from_enough = middle_status >= 0;
      if (middle_status < 0) {
        failing = middle;
      } else {
        enough = middle;
        status = middle_status;
      }
    }
    if (!targets_from_enough) status = attempt(enough, outs...);
    if (status > 0) return fail(next_ + enough, item, runtime_message_);
    next_ += enough;
    last_ = next_;
    return true;
  }

  // A count record whose value must lie in 0..most.
  bool count(std::string_view item, int most, int& value) {
    value = 0;
    if (!record(item, value)) return false;
    if (value < 0 || value > most)
      return fail(last_, item, "the count " + std::to_string(value) + " is outside 0 to " + std::to_string(most));
    return true;
  }

  // A failure found in the values of the record just read.
  bool fail_last(std::string_view item, const std::string& what) { return fail(last_, item, what); }

  const std::string& message() const { return message_; }

 private:
  int line_count() const { return static_cast<int>(starts_.size()) - 1; }

  static int value_count(const int&) { return 1; }
  static int value_count(const std::string&) { return 1; }
  template <std::size_t N>
  static int value_count(const std::array<int, N>&) { return static_cast<int>(N); }
  static int value_count(const std::vector<int>& v) { return static_cast<int>(v.size()); }

  // The status of a list-directed read of the record from `lines` lines:
  // < 0 when they end first, > 0 on a malformed value (the runtime's message
  // then kept), 0 when every value was read. The runtime's own error state
  // is left as it was.
  template <class... Outs>
  int attempt(int lines, Outs&... outs) {
    const std::size_t begin = starts_[static_cast<std::size_t>(next_)];
    const std::size_t end = starts_[static_cast<std::size_t>(next_ + lines)];
    fio::Runtime_Error_Kept kept;
    fio::init_err_fortran_io();
    const int status = fio::read_list(std::string_view(text_).substr(begin, end - begin), outs...);
    if (status > 0) runtime_message_ = fio::fortran_io_error_message;
    return status;
  }

  bool fail(int line, std::string_view item, const std::string& what) {
    message_ = "Error in the data base " + path_ + " at line " + std::to_string(line) + " (" + block_ +
               ", " + std::string(item) + "): " + what;
    return false;
  }

  std::string path_;
  std::string text_;                // the lines, each ended by '\n'
  std::vector<std::size_t> starts_;  // where line k (from 0) starts; one more for the end
  int next_ = 0;                    // the line (from 0) where the next record starts
  int last_ = 0;                    // the line (from 1) where the record just read ended
  std::string block_;
  std::string runtime_message_;  // of the last malformed value
  std::string message_;
};

Rational_Vector_Type rational_from(const int* values) {
  return {{values[0], values[1], values[2]}, values[3]};
}

// A point-operator table; false with numbering_ok false when row i does not
// carry the number i.
bool read_point_rows(Text_Records& in, std::span<Point_Operator_Row_Type> rows, const std::string& kind,
                     bool& numbering_ok) {
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int i = tlvr::one_based(k);
    in.set_block(kind + " point operator " + std::to_string(i));
    Point_Operator_Row_Type row;
    std::array<int, 9> elements{};
    if (!in.record("operator row", row.number, row.name, row.symbol, elements)) return false;
    if (row.number != i) {
      numbering_ok = false;
      return false;
    }
    row.name = cut_to(row.name, operator_name_width);
    row.symbol = cut_to(row.symbol, operator_symbol_width);
    row.matrix = detail::matrix_from_columns(elements.data());
    rows[k] = std::move(row);
  }
  return true;
}

bool read_operators(Text_Records& in, int n, std::string_view item, std::vector<Magnetic_Operator_Type>& ops) {
  std::vector<int> values(static_cast<std::size_t>(6 * n), 0);
  if (!in.record(item, values)) return false;
  ops.resize(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < ops.size(); ++k) {
    const int* v = &values[6 * k];
    ops[k] = {v[0], rational_from(v + 1), v[5]};
  }
  return true;
}

bool read_lattice(Text_Records& in, int m, std::string_view item, std::vector<Rational_Vector_Type>& lattice) {
  std::vector<int> values(static_cast<std::size_t>(4 * m), 0);
  if (!in.record(item, values)) return false;
  lattice.resize(static_cast<std::size_t>(m));
  for (std::size_t k = 0; k < lattice.size(); ++k) lattice[k] = rational_from(&values[4 * k]);
  return true;
}

// A site record: position count, multiplicity and letter.
bool read_site_header(Text_Records& in, const std::string& item, Wyckoff_Site_Entry_Type& site) {
  int p = 0;
  int multiplicity = 0;
  std::string letter;
  if (!in.record(item, p, multiplicity, letter)) return false;
  if (p < 0 || p > max_positions)
    return in.fail_last(item, "the count " + std::to_string(p) + " is outside 0 to " + std::to_string(max_positions));
  site.position_count = p;
  site.multiplicity = multiplicity;
  site.letter = cut_to(letter, 1);
  return true;
}

bool read_positions(Text_Records& in, int site, const Wyckoff_Site_Entry_Type& header, std::string_view part,
                    std::vector<Magnetic_Position_Type>& positions) {
  positions.resize(static_cast<std::size_t>(header.position_count));
  for (std::size_t k = 0; k < positions.size(); ++k) {
    std::array<int, 22> v{};
    const std::string item = std::string(part) + "position record " + std::to_string(tlvr::one_based(k)) +
                             " of site " + std::to_string(site);
    if (!in.record(item, v)) return false;
    positions[k] = {rational_from(v.data()), detail::matrix_from_columns(&v[4]),
                    detail::matrix_from_columns(&v[13])};
  }
  return true;
}

// The records of one setting: the operator count and operators, the lattice
// count and translations, the site count and each site's record with its
// positions. The counts and site headers read last are those kept.
bool read_setting(Text_Records& in, const detail::Setting_Lists& setting, Magnetic_Group_Entry_Type& g) {
  const std::string p = setting.prefix;
  if (!in.count(p + "operator count", max_operators, g.operator_count) ||
      !read_operators(in, g.operator_count, p + "operator record", g.*setting.operators) ||
      !in.count(p + "lattice count", max_lattice_translations, g.*setting.lattice_count) ||
      !read_lattice(in, g.*setting.lattice_count, p + "lattice record", g.*setting.lattice) ||
      !in.count(p + "site count", max_sites, g.site_count))
    return false;
  g.sites.resize(static_cast<std::size_t>(g.site_count));
  for (std::size_t s = 0; s < g.sites.size(); ++s) {
    const int site = tlvr::one_based(s);
    Wyckoff_Site_Entry_Type& entry = g.sites[s];
    if (!read_site_header(in, p + "site record of site " + std::to_string(site), entry) ||
        !read_positions(in, site, entry, p, entry.*setting.positions))
      return false;
  }
  return true;
}

bool read_group_block(Text_Records& in, int k, Magnetic_Group_Entry_Type& g) {
  in.set_block("group block " + std::to_string(k));
  if (!in.record("header record", g.bns_number, g.bns_label, g.bns_symbol, g.og_number, g.og_label, g.og_symbol))
    return false;
  g.bns_label = cut_to(g.bns_label, label_width);
  g.bns_symbol = cut_to(g.bns_symbol, symbol_width);
  g.og_label = cut_to(g.og_label, label_width);
  g.og_symbol = cut_to(g.og_symbol, symbol_width);
  if (!in.record("type record", g.magnetic_type)) return false;
  const bool og_part = g.magnetic_type == 4;
  if (og_part) {
    std::array<int, 13> t{};
    if (!in.record("transformation record", t)) return false;
    g.og_bns_matrix = detail::matrix_from_columns(t.data());
    g.og_bns_origin = {{t[9], t[10], t[11]}, t[12]};
  }
  if (!read_setting(in, detail::bns_setting, g)) return false;
  if (og_part && !read_setting(in, detail::og_setting, g)) return false;
  if (!detail::denominators_nonzero(g)) return in.fail_last("the block", "a translation with the denominator 0");
  detail::settle_shared_counts(g);
  return true;
}

// The lines of the file; false when it cannot be opened.
bool file_lines(const std::string& path, std::vector<std::string>& lines) {
  int unit = -1;
  tlvr::string_utilities::get_logunit(unit);
  fio::Runtime_Error_Kept kept;
  if (unit < 0 || fio::open_unit(unit, path, fio::Open_Mode::read, fio::File_Status::old) != 0) return false;
  std::string line;
  while (fio::read_record(unit, line) == 0) lines.push_back(line);
  fio::close_unit(unit);
  return true;
}

}  // namespace

namespace detail {

bool denominators_nonzero(const Magnetic_Group_Entry_Type& g) {
  auto fine = [](const Rational_Vector_Type& v) { return v.denominator != 0; };
  auto operators_fine = [&](const std::vector<Magnetic_Operator_Type>& ops) {
    return std::ranges::all_of(ops, [&](const Magnetic_Operator_Type& op) { return fine(op.translation); });
  };
  auto positions_fine = [&](const std::vector<Magnetic_Position_Type>& ps) {
    return std::ranges::all_of(ps, [&](const Magnetic_Position_Type& p) { return fine(p.translation); });
  };
  if (g.magnetic_type == 4 && !fine(g.og_bns_origin)) return false;
  if (!operators_fine(g.bns_operators) || !operators_fine(g.og_operators)) return false;
  if (!std::ranges::all_of(g.bns_lattice, fine) || !std::ranges::all_of(g.og_lattice, fine)) return false;
  return std::ranges::all_of(g.sites, [&](const Wyckoff_Site_Entry_Type& s) {
    return positions_fine(s.bns_positions) && positions_fine(s.og_positions);
  });
}

void settle_shared_counts(Magnetic_Group_Entry_Type& g) {
  const bool og_part = g.magnetic_type == 4;
  g.bns_operators.resize(static_cast<std::size_t>(g.operator_count));
  g.og_operators.resize(og_part ? static_cast<std::size_t>(g.operator_count) : 0);
  g.bns_lattice.resize(static_cast<std::size_t>(g.bns_lattice_count));
  if (!og_part) g.og_lattice_count = 0;
  g.og_lattice.resize(static_cast<std::size_t>(g.og_lattice_count));
  g.sites.resize(static_cast<std::size_t>(g.site_count));
  for (Wyckoff_Site_Entry_Type& site : g.sites) {
    site.bns_positions.resize(static_cast<std::size_t>(site.position_count));
    site.og_positions.resize(og_part ? static_cast<std::size_t>(site.position_count) : 0);
  }
}

}  // namespace detail

std::string database_folder_hint() {
  // The variable as this system's shells write it, with its separators.
  const std::string variable = separator == '\\' ? "%PRADEX%" : "$PRADEX";
  return variable + separator + "Docs";
}

std::string database_path(std::string_view installation_directory) {
  std::string path(trimmed(installation_directory));
  if (path.empty() || path.back() != separator) path += separator;
  return path + "Docs" + separator + std::string(database_file_name);
}

void Read_Magnetic_Database(bool& ok, std::string& message) {
  Read_Magnetic_Database_Of(tlvr::system_helpers::executable_directory(), ok, message);
}

void Read_Magnetic_Database_Of(std::string_view program_directory, bool& ok, std::string& message) {
  ok = false;
  message.clear();
  const char* pradex = std::getenv("PRADEX");
  const std::string directory = pradex ? cut_to(pradex, 512) : std::string();
  const bool named = !tlvr::text::stripped(directory).empty();
  // The installation PRADEX names, else beside the program, in its build
  // tree or in the installation it stands in, as the suite's programs find
  // their data.
  const std::string relative = "Docs/" + std::string(database_file_name);
  const std::vector<std::string> places = tlvr::system_helpers::suite_data_places(
      relative, named ? std::optional<std::string_view>(tlvr::text::stripped(directory)) : std::nullopt,
      program_directory);
  // Without PRADEX the working directory is no place of the data base: the
  // first place that holds something of its name beside the program.
  std::string found = places.front();
  for (std::size_t k = named ? 0 : 1; k < places.size(); ++k)
    if (tlvr::system_helpers::input_file_state(places[k]) != tlvr::system_helpers::Input_File_State::missing) {
      found = places[k];
      break;
    }
  if (!named && found == places.front()) {
    fio::write_record(fio::stdout_unit, " => The PRADEX environment variable is not defined!");
    fio::write_record(fio::stdout_unit, "    This is needed for localizing the data base: magnetic_data.txt");
    fio::write_record(fio::stdout_unit, "    that should be within the " + database_folder_hint() + " directory");
    std::string looked;
    for (std::size_t k = 1; k < places.size(); ++k) looked += (k > 1 ? ", " : "") + places[k];
    if (!looked.empty()) fio::write_record(fio::stdout_unit, "    (it is not beside the program either: " + looked + ")");
    message =
        "The environment variable PRADEX, pointing to the directory where the Pradex Suite is installed, needs to be "
        "defined";
    return;
  }
  read_magnetic_database_file(named && found == places.front() ? database_path(directory) : found, ok, message);
}

void read_magnetic_database_file(const std::string& path, bool& ok, std::string& message) {
  ok = false;
  message.clear();
  std::vector<std::string> lines;
  if (const std::string refusal = tlvr::system_helpers::unreadable_input_message(path); !refusal.empty()) {
    message = "     Error opening the data base: " + refusal;
    return;
  }
  if (!file_lines(path, lines)) {
    message = "     Error opening the data base: " + path +
              " (the file magnetic_data.txt of the tables of the magnetic space groups belongs in " +
              database_folder_hint() + ")";
    return;
  }
  Text_Records in(path, std::move(lines));

  // Everything is read into tables of our own first: a file that fails
  // leaves the module data as it was.
  std::array<Point_Operator_Row_Type, nonhexagonal_operator_count> nonhexagonal{};
  std::array<Point_Operator_Row_Type, hexagonal_operator_count> hexagonal{};
  bool numbering_ok = true;
  if (!read_point_rows(in, nonhexagonal, "non-hexagonal", numbering_ok)) {
    message = numbering_ok ? in.message() : "Error in numbering of nonhexagonal point operators";
    return;
  }
  if (!read_point_rows(in, hexagonal, "hexagonal", numbering_ok)) {
    message = numbering_ok ? in.message() : "Error in numbering of hexagonal point operators";
    return;
  }
  std::vector<Magnetic_Group_Entry_Type> groups(group_count);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    if (!read_group_block(in, tlvr::one_based(k), groups[k])) {
      message = in.message();
      return;
    }
  }
  Nonhexagonal_Point_Operators = std::move(nonhexagonal);
  Hexagonal_Point_Operators = std::move(hexagonal);
  Magnetic_Groups = std::move(groups);
  ok = true;
}

}  // namespace magnetic_database
