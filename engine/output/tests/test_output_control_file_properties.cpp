// The rules of the control file over their whole input space, checked on
// generated cases: any spacing of the data lines of a file reads to the
// model of the writer's layout; refined values of any scale are written so
// that they read back as themselves; a data line cut short or with a
// character slipped into a number is refused naming its line, or read to
// the model its missing fields as 0 give, never to another model.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>  // any_of, replace
#include <cmath>      // fabs, pow
#include <cstdlib>    // atoi
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "typed_control_files.h"

namespace control_file_writer_tests {
namespace {

namespace fs = std::filesystem;

// The files the properties start from: the control files that ship with
// px2k (their phase names are free texts), the corpus of the typed-lines
// table (one-letter atom labels, NPATT flags and W_PAT weights) and a phase
// of rigid bodies and free atoms.
const std::vector<Typed_File>& property_files() {
  static const std::vector<Typed_File> files = [] {
    const fs::path examples = TLVR_PX2K_EXAMPLES_DIR;
    std::vector<Typed_File> f = {
        {"silicon demo", file_lines(fs::path(TLVR_PX2K_DEMO_DIR) / "silicon.pcr"), {"Si", "x"}},
    };
    for (const char* name : {"xray_bragg_brentano", "xray_bragg_brentano_calc", "neutron_constant_wavelength",
                             "neutron_constant_wavelength_calc", "time_of_flight", "time_of_flight_calc"})
      f.push_back({name, file_lines(examples / (std::string(name) + ".pcr")), {"TiO2", "x"}});
    for (Typed_File& t : typed_lines_corpus()) f.push_back(std::move(t));
    f.push_back({"rigid bodies", molecule_file().lines(), {"Molecules", "a.dat"}});
    return f;
  }();
  return files;
}

// A file in the writer's layout and what it reads to.
struct Written_File {
  std::vector<std::string> lines;  // the writer's text of the file
  std::string text;
  Engine_State_Snapshot model;
};

// Reads the file, writes it, and reads the writer's text; false (with the
// reader's lines) when either reading fails.
bool written_file(const Typed_File& file, Written_File& out, std::string& why) {
  if (read_control_file(file.lines) != 0) {
    why = file.name + " refused:\n" + one_per_line(error_lines());
    return false;
  }
  out.lines = text_lines(Updated_Control_File_Text());
  if (read_control_file(out.lines) != 0) {
    why = file.name + " as written refused:\n" + one_per_line(error_lines());
    return false;
  }
  out.model = engine_state_snapshot();
  out.text = Updated_Control_File_Text();
  return true;
}

// A run of `least` to 6 characters, each a blank or a tab: a separator
// between fields (at least one), an indentation (none or more).
rc::Gen<std::string> blanks_and_tabs(int least) {
  return rc::gen::mapcat(rc::gen::inRange(least, 7), [](int n) {
    return rc::gen::container<std::string>(static_cast<std::size_t>(n), rc::gen::element(' ', '\t'));
  });
}

// The writer names the data file of a file in the single-pattern layout by
// the control-file code, with the extension of its data format.
class ControlFileProperties : public Writer_Test {
 protected:
  ControlFileProperties() { write_file("x.int"); }
};

// Every data line of a file in the writer's layout (not the title, the
// comments or the free texts) typed with other separators between its
// words and another indentation reads to the model of the writer's layout,
// and is written back as the writer's text (a command line as typed, its
// tabs made blanks).
RC_GTEST_FIXTURE_PROP(ControlFileProperties, AnyTypingOfTheDataLinesReadsToTheSameModel, ()) {
  const Typed_File& file = *rc::gen::elementOf(property_files());
  Written_File own;
  std::string why;
  if (!written_file(file, own, why)) RC_FAIL(why);
  const Phase_Reading phases;

  std::vector<std::string> lines = own.lines;
  std::string expected = own.text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (free_text(own.lines[k], k, file.free_texts)) continue;
    const std::size_t words = tlvr::engine::detail::Data_Words(own.lines[k]).size();
    const std::string indent = *blanks_and_tabs(0);
    const auto gaps = *rc::gen::container<std::vector<std::string>>(words, blanks_and_tabs(1));
    lines[k] = retyped(own.lines[k], indent, gaps);
    if (command_line(own.lines, k)) {
      std::string as_read = lines[k];
      std::replace(as_read.begin(), as_read.end(), '\t', ' ');
      expected = replaced(expected, "\n" + own.lines[k] + "\n", "\n" + as_read + "\n");
    }
  }
  RC_LOG() << file.name << " typed as:\n" << one_per_line(lines);
  if (read_control_file(lines) != 0) RC_FAIL("refused:\n" + one_per_line(error_lines()));
  const std::vector<std::string> d = differences(own.model, engine_state_snapshot());
  RC_ASSERT(one_per_line(d) == std::string());
  RC_ASSERT(Phase_Reading{} == phases);
  RC_ASSERT(Updated_Control_File_Text() == expected);
}

// A float of any scale from 10^lowest to 10^(highest + 1) (23 random bits of
// mantissa) with a random sign, or only positive.
rc::Gen<float> any_scale(int lowest = -12, int highest = 11, bool signed_values = true) {
  return rc::gen::apply(
      [signed_values](int exponent, int mantissa, bool negative) {
        const double m = 1.0 + mantissa / 8388608.0;
        const float v = static_cast<float>(m * std::pow(10.0, exponent));
        return signed_values && negative ? -v : v;
      },
      rc::gen::inRange(lowest, highest + 1), rc::gen::inRange(0, 1 << 23), rc::gen::arbitrary<bool>());
}

// A value the property places in a model, by the slot it lives in (found
// again after every reading, which allocates the engine's arrays afresh).
struct Placed_Value {
  std::string name;
  std::function<float&()> slot;
  float value;
};

// Refined values of every scale from 1e-12 to 1e12 (the zero of every
// pattern, the scale, U, V and W of every phase in every pattern, its cell
// lengths scaled together, Biso and Occ of every atom), placed in the model
// of a file and written: the text reads back to the same model, each value
// the same float (no digit lost, no stars, no field grown into the next),
// every codeword as it was, and is written again as the same text; or it is
// refused by one of the reader's rules on these values.
RC_GTEST_FIXTURE_PROP(ControlFileProperties, RefinedValuesOfAnyScaleReadBackAsThemselves, ()) {
  // The writer turns the angles of rigid bodies, which the run set-up puts
  // in radians, into degrees in the engine's data, once at the end of a
  // run: a model read and written without a run is no fixed point there.
  static const std::vector<Typed_File> files = [] {
    std::vector<Typed_File> f;
    for (const Typed_File& t : property_files())
      if (t.name != "rigid bodies") f.push_back(t);
    return f;
  }();
  const Typed_File& file = *rc::gen::elementOf(files);
  Written_File own;
  std::string why;
  if (!written_file(file, own, why)) RC_FAIL(why);
  const Engine_State_Snapshot& before = own.model;

  std::vector<Placed_Value> placed;
  const auto place = [&](std::string name, std::function<float&()> slot, float value) {
    slot() = value;
    placed.push_back({std::move(name), std::move(slot), value});
  };
  const int npatt = Dimension_Limits.NPATT;
  for (int p = 1; p <= npatt; ++p) {
    const std::string in = " of pattern " + std::to_string(p);
    place("Zero" + in, [p]() -> float& { return Global_Parameters.Global_Value(1, p); }, *any_scale());
    for (int ph = 1; ph <= Run_Flags.Nph; ++ph) {
      if (Phase_Pattern(ph, p).Contribution == 0) continue;
      const std::string of = " of phase " + std::to_string(ph) + in;
      for (const auto& [slot, name] : {std::pair{1, "Scale"}, std::pair{3, "U"}, std::pair{4, "V"}, std::pair{5, "W"}})
        place(name + of, [ph, slot, p]() -> float& { return Profile_Parameters.Profile_Value(ph, slot, p); },
              *any_scale());
      // The lengths scaled by one factor keep the constraints of the cell;
      // up to 1000 times, they stay below the reader's 10000 angstrom.
      const float factor = *any_scale(-12, 2, false);
      for (int k = 1; k <= 3; ++k) {
        const auto length = [ph, k, p]() -> float& { return Profile_Parameters.Phase_Pattern_Cell(ph, k, p); };
        place("cell length " + std::to_string(k) + of, length, length() * factor);
      }
    }
  }
  int atoms = 0;
  for (int ph = 1; ph <= Run_Flags.Nph; ++ph) atoms += at1(Phase_Flags, ph).Nat;
  for (int n = 1; n <= atoms; ++n) {
    const std::string of = " of atom " + std::to_string(n);
    place("Biso" + of, [n]() -> float& { return Atom_Parameters.Atom_Value(n, 4); }, *any_scale());
    place("Occ" + of, [n]() -> float& { return Atom_Parameters.Atom_Value(n, 5); }, *any_scale());
  }

  // The reader's rules on these values, each refusing the file with its
  // message: a phase whose half-width parameters sum below 1e-6 in a pattern
  // without a resolution file has no peaks to calculate; a cell length is
  // above 0 and below 10000 angstrom.
  std::vector<std::string> refusals;
  for (int p = 1; p <= npatt; ++p)
    for (int ph = 1; ph <= Run_Flags.Nph; ++ph) {
      if (Phase_Pattern(ph, p).Contribution == 0) continue;
      float sum = 0.0f;
      for (int slot : {3, 4, 5, 15, 16, 34, 51}) sum += std::fabs(Profile_Parameters.Profile_Value(ph, slot, p));
      if (sum < 1.0e-6f && Pattern_Slot(p).Res == 0) refusals.push_back(" Zero half-width parameters for phase");
      for (int k = 1; k <= 3; ++k)
        if (Profile_Parameters.Phase_Pattern_Cell(ph, k, p) >= 1.0e4f) refusals.push_back(" The cell of phase");
    }

  const std::string text = Updated_Control_File_Text();
  RC_LOG() << file.name << " written as:\n" << text;
  if (read_control_file(text_lines(text)) != 0) {
    const std::vector<std::string> lines = error_lines();
    const bool expected = !lines.empty() && std::any_of(refusals.begin(), refusals.end(), [&](const std::string& r) {
      return lines[0].starts_with(r);
    });
    if (!expected) RC_FAIL("refused:\n" + one_per_line(lines));
    RC_SUCCEED("refused by the reader's rule");
  }
  RC_ASSERT(refusals.empty());
  for (const Placed_Value& v : placed)
    if (v.slot() != v.value)
      RC_FAIL(v.name + " " + tlvr::fortran_io::list_record(v.value) + " read back as " +
              tlvr::fortran_io::list_record(v.slot()));
  const Engine_State_Snapshot after = engine_state_snapshot();
  RC_ASSERT(after.Atom_Parameters.Atom_Code == before.Atom_Parameters.Atom_Code);
  RC_ASSERT(after.Atom_Parameters.Atom_Label == before.Atom_Parameters.Atom_Label);
  RC_ASSERT(after.Profile_Parameters.Profile_Code == before.Profile_Parameters.Profile_Code);
  RC_ASSERT(after.Global_Parameters.Global_Code == before.Global_Parameters.Global_Code);
  RC_ASSERT(Updated_Control_File_Text() == text);
}

// The fields of a data line: its words before a remark (a word beginning
// with "!", "#" or "<").
std::vector<std::string> field_words(const std::string& line) {
  std::vector<std::string> words;
  for (const std::string& w : tlvr::engine::detail::Data_Words(line)) {
    if (w[0] == '!' || w[0] == '#' || w[0] == '<') break;
    words.push_back(w);
  }
  return words;
}

std::string joined_words(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
  return line;
}

// Whether one of the reader's error lines names line n of the file.
bool names_line(const std::vector<std::string>& errors, int n) {
  for (const std::string& e : errors) {
    const std::size_t at = e.find("line");
    if (at == std::string::npos) continue;
    for (const std::string& w : tlvr::engine::detail::Data_Words(e.substr(at + 4))) {
      double v = 0.0;
      if (!tlvr::engine::detail::Real_Number_Word(w, v) && !(w.size() > 1 && w.back() == ':')) continue;
      const int number = std::atoi(w.c_str());
      if (number == n) return true;
    }
  }
  return false;
}

// Characters that make no number where one stands: letters that are no
// exponent, quotes, brackets and signs of other uses, a repeat star and a
// list terminator.
constexpr std::string_view foreign_characters = "xqzZ*/:;?&@%$=~^|()[]{}\\\"'_`kTnNiI";

// A data line of a file in the writer's layout (not a text: title, comment,
// name, command or space-group symbol), cut short after a random field or
// with a foreign character typed into one of its numbers, is refused with a
// message naming its line, or read to a defined model: the model of the
// good file, or, for a line cut short, that of the line with its missing
// fields typed as 0 (refused as that file is when the zeros leave the rest
// of the file out of step), or, for an NPATT line cut to its count, that of
// every pattern refined; the "Pattern to plot" record, read without a
// test, may fall back to the plot of a file without it.
RC_GTEST_FIXTURE_PROP(ControlFileProperties, ADamagedDataLineIsRefusedNamingItOrReadToADefinedModel, ()) {
  const Typed_File& file = *rc::gen::elementOf(property_files());
  Written_File own;
  std::string why;
  if (!written_file(file, own, why)) RC_FAIL(why);
  std::vector<std::size_t> data_lines;
  for (std::size_t k = 0; k < own.lines.size(); ++k)
    if (!free_text(own.lines[k], k, file.free_texts) && !command_line(own.lines, k) &&
        own.lines[k].find("<--") == std::string::npos && !field_words(own.lines[k]).empty())
      data_lines.push_back(k);
  const std::size_t k = *rc::gen::elementOf(data_lines);
  const std::vector<std::string> words = field_words(own.lines[k]);
  std::vector<std::size_t> numbers;
  for (std::size_t w = 0; w < words.size(); ++w) {
    double v = 0.0;
    if (tlvr::engine::detail::Real_Number_Word(words[w], v)) numbers.push_back(w);
  }
  RC_PRE(words.size() > 1 || !numbers.empty());
  const bool cut = words.size() > 1 && (numbers.empty() || *rc::gen::arbitrary<bool>());

  std::vector<std::string> lines = own.lines;
  std::vector<std::vector<std::string>> defined = {own.lines};
  if (cut) {
    const std::size_t kept = *rc::gen::inRange<std::size_t>(1, words.size());
    const std::vector<std::string> left(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(kept));
    lines[k] = joined_words(left);
    std::vector<std::string> zeros = left;
    zeros.resize(words.size(), "0");
    defined.push_back(own.lines);
    defined.back()[k] = joined_words(zeros);
    // An NPATT line cut to its count gives no flags: every pattern refined.
    if (kept == 2 && words[0] == "NPATT") {
      double count = 0.0;
      if (tlvr::engine::detail::Real_Number_Word(words[1], count) && count >= 1.0 && count <= 80.0) {
        std::vector<std::string> every = left;
        every.resize(left.size() + static_cast<std::size_t>(count), "1");
        defined.push_back(own.lines);
        defined.back()[k] = joined_words(every);
      }
    }
  } else {
    std::vector<std::string> typed = words;
    std::string& number = typed[*rc::gen::elementOf(numbers)];
    number.insert(*rc::gen::inRange<std::size_t>(0, number.size() + 1), 1, *rc::gen::elementOf(foreign_characters));
    lines[k] = joined_words(typed);
  }
  if (k > 0 && own.lines[k - 1].find("Pattern to plot") != std::string::npos) {
    defined.push_back(own.lines);
    defined.back().erase(defined.back().begin() + static_cast<std::ptrdiff_t>(k));
  }
  RC_LOG() << file.name << ", line " << k + 1 << " \"" << own.lines[k] << "\" damaged to \"" << lines[k] << "\"";

  if (const int status = read_control_file(lines); status != 0) {
    const std::vector<std::string> errors = error_lines();
    if (names_line(errors, static_cast<int>(k) + 1)) RC_SUCCEED("refused");
    // A line cut short read as its zeros may leave the rest of the file
    // out of step: it is refused as that file is.
    if (cut && read_control_file(defined[1]) == status && error_lines() == errors) RC_SUCCEED("refused as its zeros");
    RC_FAIL("refused without naming line " + std::to_string(k + 1) + ":\n" + one_per_line(errors));
  }
  const Engine_State_Snapshot damaged = engine_state_snapshot();
  std::string found;
  for (const std::vector<std::string>& good : defined) {
    if (read_control_file(good) != 0) continue;
    Engine_State_Snapshot model = engine_state_snapshot();
    model.findfmt_line_number = damaged.findfmt_line_number;
    const std::vector<std::string> d = differences(model, damaged);
    if (d.empty()) RC_SUCCEED("read to a defined model");
    found += one_per_line(d);
  }
  RC_FAIL("read to another model, differing in:\n" + found);
}

}  // namespace
}  // namespace control_file_writer_tests
