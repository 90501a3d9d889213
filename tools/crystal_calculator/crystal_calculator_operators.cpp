// Options 2, 10 and 7 of the Space Groups menu: the full operator list of a
// group on the screen or in "symoper.dat", a group in a new basis and
// origin, and the normalised form and geometric symbol of generators.
#include <algorithm>  // min
#include <array>
#include <optional>
#include <vector>

#include "crystal_calculator_internal.h"
#include "tlvr_one_based.h"

namespace crystal_calculator {

namespace {

// Unit of "symoper.dat" while a listing is written to it.
constexpr int operator_file_unit = 21;
// The halves of a line of the operator buffer: odd operators, even ones.
constexpr std::size_t odd_entry_width = 39;
constexpr std::size_t even_entry_width = 41;
constexpr std::size_t new_basis_group_width = 80;
constexpr std::size_t number_line_width = 80;

// The screen head of options 2, 10 and 7.
void write_operator_head(std::string_view heading, const std::string& rule) {
  const std::array<std::string_view, 2> head = {heading, rule};
  write_screen_head(head);
}

void write_operator_listing(const cs::Group_Symmetry_Type& group, int unit) {
  fio::write_record(unit, " Full list of Symmetry Operators for space group: " + std::string(trimmed(group.HM_Symbol)));
  fio::write_record(unit, rule_line(1, 60));
  fio::write_record(unit, fio::fmt("(A,I4)", " General Multiplicity: ", group.Multiplicity));
  fio::write_record(unit, "");
  for (const std::string& line : operator_lines(group)) fio::write_record(unit, line);
}

// Three values of a line read without a prompt: numbers, or fractions of
// two numbers ("1/4"); nothing, with the refusal, for a line that holds a
// word of neither kind or not exactly three values.
std::optional<cs::Vec3<float>> three_values(std::string& refusal) {
  const std::string line = ask("", number_line_width);
  const std::vector<std::string> words = su::keyword_value_words(line);
  const auto value_of = [](const std::string& word) -> std::optional<double> {
    if (const auto v = su::keyword_number(word)) return v;
    const std::size_t slash = word.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const auto p = su::keyword_number(word.substr(0, slash));
    const auto q = su::keyword_number(word.substr(slash + 1));
    if (!p || !q || *q == 0.0) return std::nullopt;
    return *p / *q;
  };
  cs::Vec3<float> v{};
  for (std::size_t k = 0; k < words.size() && k < 3; ++k) {
    const std::optional<double> x = value_of(words[k]);
    if (!x) {
      refusal = "'" + words[k] + "' is no number or fraction";
      return std::nullopt;
    }
    v[k] = static_cast<float>(*x);
  }
  if (words.size() != 3) {
    refusal = "the line holds " + std::to_string(words.size()) + " values, not three";
    return std::nullopt;
  }
  return v;
}

// The matrix rows and the origin of option 10; false, after the refusal
// naming the line and the pause, when one does not read.
bool read_setting(cs::Mat3<float>& p, cs::Vec3<float>& origin) {
  write_line("");
  write_line(" Write the P Matrix (3x3)");
  std::string refusal;
  for (int i = 0; i < 3; ++i) {
    const std::optional<cs::Vec3<float>> row = three_values(refusal);
    if (!row) {
      show_message_and_pause(" Row " + std::to_string(i + 1) + " of the P matrix: " + refusal);
      return false;
    }
    p[static_cast<std::size_t>(i)] = *row;
  }
  write_line("");
  write_line(" Write the new Origin");
  const std::optional<cs::Vec3<float>> shift = three_values(refusal);
  if (!shift) {
    show_message_and_pause(" The new origin: " + refusal);
    return false;
  }
  origin = *shift;
  return true;
}

}  // namespace

void List_Symmetry_Operators() {
  const std::string rule = rule_line(1, 66);
  while (true) {
    write_operator_head("     List of the full list of Symmetry Operators (File/Screen) ", rule);
    cs::Group_Symmetry_Type group;
    const Answer answer = ask_space_group(group);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    write_line("");
    std::string output = ask(" Output on Screen or File ([S]/F)? ", 20);
    su::ucase(output);
    const char where = output.front() == ' ' ? 'S' : output.front();
    if (where == 'F') {
      if (fio::open_unit(operator_file_unit, std::string(operator_file), fio::Open_Mode::write,
                         fio::File_Status::replace) != 0) {
        fio::init_err_fortran_io();
        write_line(" The file " + std::string(operator_file) + " cannot be opened for writing");
        pause();
        return;
      }
      write_operator_listing(group, operator_file_unit);
      fio::close_unit(operator_file_unit);
      return;
    }
    write_operator_listing(group, where == 'S' ? screen_unit : fio::stderr_unit);
    pause();
    return;
  }
}

std::vector<std::string> operator_lines(const cs::Group_Symmetry_Type& group) {
  std::vector<std::string> buffer(operator_buffer_lines, std::string(operator_line_width, ' '));
  const int n = std::min(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  for (int i = 1; i <= n && static_cast<std::size_t>((i + 1) / 2) <= operator_buffer_lines; ++i) {
    const cs::Seitz_Operator_Type& op = tlvr::at1(group.SymOp, i);
    const std::string entry = fio::fmt("(A,I3,A,A)", " => SYMM(", i, "): ",
                                       trimmed(cs::get_symsymbi(op.Rotation, op.Translation, 40)));
    // An entry longer than its half of the line is written whole: the even
    // one then follows it after a blank.
    std::string& line = tlvr::at1(buffer, (i + 1) / 2);
    if (i % 2 == 1) {
      line = pad_to(entry, std::max(odd_entry_width, entry.size() + 1)) + line.substr(odd_entry_width);
    } else {
      const std::size_t odd_end = std::max(odd_entry_width, trimmed(line.substr(0, line.size() - even_entry_width)).size() + 1);
      line = line.substr(0, odd_end) + pad_to(entry, even_entry_width);
    }
  }
  buffer.resize(static_cast<std::size_t>((n + 1) / 2));
  return buffer;
}

void Group_In_New_Basis() {
  const std::string rule = rule_line(3, 42);
  while (true) {
    write_operator_head("     Space Group in a new base and origin", rule);
    cs::Group_Symmetry_Type group;
    const Answer answer = ask_space_group(group, new_basis_group_width);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    cs::Mat3<float> p{};
    cs::Vec3<float> origin{};
    if (!read_setting(p, origin)) continue;
    cs::Real_Operator_Group_Type transformed;
    cs::setting_change_nonconv(p, origin, group, transformed, "IT");
    if (cs::symm_error) {
      show_message_and_pause(cs::symm_error_text);
      continue;
    }
    cs::Group_Symmetry_Type new_group;
    cs::copy_ns_spg_to_spg(transformed, new_group);
    if (cs::symm_error) {
      write_line(trimmed(cs::symm_error_text));
    } else {
      // The Hall symbol shown is one the space-group question reads back as
      // this group, or none where no Hall symbol writes it (a centring no
      // lattice letter names): "From:" and the old symbol name no group.
      cs::get_hallsymb_from_gener(new_group);
      if (cs::symm_error) new_group.Hall_Symbol.clear();
      cs::init_err_symm();
      cs::write_spacegroup(new_group, screen_unit, true);
    }
    write_line("");
    pause();
  }
}

void Symbols_Of_Operators() {
  const std::string rule = rule_line(1, 50);
  while (true) {
    write_operator_head("     Derivation symbols for symmetry operations", rule);
    Generator_Entry entry;
    const Answer answer = ask_generators(symbol_entry_texts, entry);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    for (std::size_t k = 0; k < entry.generators.size(); ++k) {
      const std::string& generator = entry.generators[k];
      cs::Mat3<int> rotation{};
      cs::Vec3<float> translation{};
      cs::read_xsym(generator, 1, rotation, translation);
      const bool rejected = cs::symm_error;
      const std::string rejection = cs::symm_error_text;
      write_line("");
      write_line(" Generator: " + std::to_string(k + 1) + "     : " + shown_generator(generator));
      if (rejected) {
        write_line(trimmed(rejection));
        continue;
      }
      const std::string normalised(trimmed(cs::get_symsymbi(rotation, translation, 80)));
      const std::string symbol(trimmed(cs::symmetry_symbol_xyz(generator, 80)));
      write_line("    Symbol: " + std::string(6, ' ') + normalised + "   " + symbol);
    }
    write_line("");
    pause();
  }
}

}  // namespace crystal_calculator
