// The LAYER, STACKING and TRANSITIONS sections of the ".flts" input.
#include <algorithm>
#include <cmath>

#include "fendral_internal.h"
#include "tlvr_string_utilities.h"

namespace fendral {

using namespace detail;
namespace su = tlvr::string_utilities;
namespace fio = tlvr::fortran_io;

namespace {

bool blank_or_comment(const std::string& upper) {
  return without_trailing_blanks(upper).empty() || upper[0] == '!' || upper[0] == '{';
}

// A word read as one real number (no fraction).
bool read_word_real(const std::string& word, float& value) {
  if (word.find('/') != std::string::npos) return false;
  return read_values(word, value);
}

std::vector<std::string> words_of(const std::string& text, std::size_t capacity = 30) {
  std::vector<std::string> words(capacity);
  int count = 0;
  su::getword(text, words, count);
  words.resize(static_cast<std::size_t>(std::max(count, 0)));
  if (su::string_error) {
    read_error = true;
    read_error_message = su::string_error_message;
  }
  return words;
}

}  // namespace

void Read_Layer_Section(bool& ok) {
  Stacking_Model& m = Model;
  m.layer_defined.assign(max_layer_types, false);
  m.layer_equal_to.assign(max_layer_types, 0);
  int types = 0;     // layer headers read
  int distinct = 0;  // distinct layers opened
  bool lsym_seen = false, atom_seen = false;
  for (int k = m.layer_line; k < m.stacking_line; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    if (l.keyword == "LAYER") {
      if (types == max_layer_types)
        return fail(ok, at_line("ERROR: more than " + std::to_string(max_layer_types) + " LAYER sections", k));
      ++types;
      if (l.args.find('=') == std::string::npos) {
        ++distinct;
        m.layer_equiv[tlvr::zero_based(types)] = distinct;
        m.layer_defined[tlvr::zero_based(types)] = true;
      } else {
        int i = 0, j = 0;
        std::string word;
        m.layer_defined[tlvr::zero_based(types)] = false;
        const bool read = read_values(l.args, i, word, j);
        m.layer_equal_to[tlvr::zero_based(types)] = j;
        if (!read) return fail(ok, "ERROR reading layer equivalencies");
        // j must name a layer type already read, so that its distinct layer exists.
        if (j >= i || j < 1 || j >= types)
          return fail(ok, "ERROR: layer " + std::to_string(i) + " cannot be equal to layer " + std::to_string(j) +
                              " (only to a layer defined before it)");
        m.layer_equiv[tlvr::zero_based(types)] = m.layer_equiv[tlvr::zero_based(j)];
      }
      m.num_distinct_layers = distinct;
      Engine.layer_type_count = types;
    } else if (l.keyword == "LSYM" || l.keyword == "ATOM") {
      if (distinct == 0) return fail(ok, at_line("ERROR: " + l.keyword + " line before any LAYER header", k));
      Distinct_Layer& layer = m.layer(distinct);
      if (l.keyword == "LSYM") {
        if (l.args.starts_with("CENTROSYMMETRIC")) layer.symmetry = 1;
        else if (l.args.starts_with("NONE")) layer.symmetry = 0;
        else return fail(ok, "ERROR: error reading layer symmetry");
        lsym_seen = true;
        continue;
      }
      if (layer.atoms.size() == static_cast<std::size_t>(max_layer_atoms))
        return fail(ok, at_line("ERROR: more than " + std::to_string(max_layer_atoms) + " atoms in layer " +
                                    std::to_string(distinct) + ", ATOM",
                                k));
      read_error = false;
      read_error_message.clear();
      const std::vector<std::string> w = words_of(l.args);
      if (w.size() < 7)
        return fail(ok, "ERROR reading atomic parameters. Parameter missing in atom " +
                            without_trailing_blanks(w.size() > 1 ? w[1] : std::string()) + " from layer " +
                            std::to_string(distinct));
      Flts_Atom atom;
      for (std::size_t c = 0; c < 3; ++c) {
        if (!read_error) Read_Real_Or_Fraction(w[2 + c], atom.pos[c]);
        atom.values[c] = atom.pos[c];
        if (read_error)
          return fail(ok, "ERROR reading the position of atom " + without_trailing_blanks(w[0]) + ":" +
                              without_trailing_blanks(read_error_message));
      }
      atom.name = w[0].substr(0, 4);
      atom.name.resize(4, ' ');
      if (!read_values(w[1], atom.number)) atom.number = 0;
      const bool biso_read = read_word_real(w[5], atom.biso);
      atom.values[3] = atom.biso;
      Read_Real_Or_Fraction(w[6], atom.occ);
      atom.values[4] = atom.occ;
      if (read_error)
        return fail(ok, "ERROR reading the occupancy of atom " + without_trailing_blanks(w[0]) + ":" +
                            without_trailing_blanks(read_error_message));
      if (atom.occ < 0.0f || atom.occ > 1.0f)
        return fail(ok, "ERROR reading atomic parameters. Occupation must be between 0 and 1");
      // Positions far beyond the layer overflow the phases of the engine.
      for (const float x : atom.pos)
        if (std::fabs(x) > max_layer_coordinate)
          return fail(ok, "ERROR: the position of atom " + without_trailing_blanks(w[0]) + " lies more than " +
                              std::to_string(static_cast<int>(max_layer_coordinate)) + " cells from its layer");
      if (!biso_read) return fail(ok, "ERROR reading atomic parameters");
      // exp(-B s^2/4) of a B far below 0 overflows; no atom moves that much.
      if (atom.biso < min_biso || atom.biso > max_biso)
        return fail(ok, "ERROR: the Biso of atom " + without_trailing_blanks(w[0]) + " must lie between " +
                            std::to_string(static_cast<int>(min_biso)) + " and " +
                            std::to_string(static_cast<int>(max_biso)));
      layer.high_z = std::max(layer.high_z, atom.pos[2]);
      layer.low_z = std::min(layer.low_z, atom.pos[2]);
      ++k;
      const bool codes = read_values(left_adjust(flts_line(k)), atom.codes);
      layer.atoms.push_back(atom);
      if (!codes) return fail(ok, "ERROR reading atomic parameters refinement codes");
      m.num_distinct_layers = distinct;
      atom_seen = true;
    }
  }
  if (m.num_layer_types != types)
    return fail_in_section(ok, "ERROR with the number of layer types: NLAYERS gives " +
                                   std::to_string(m.num_layer_types) + ", the LAYER sections " + std::to_string(types),
                           m.layer_line);
  m.layer_defined.resize(static_cast<std::size_t>(types));
  m.layer_equal_to.resize(static_cast<std::size_t>(types));
  m.max_layer_atoms = 0;
  for (int d = 1; d <= max_layer_types; ++d) {
    Distinct_Layer& layer = m.layer(d);
    if (d <= m.num_distinct_layers && layer.symmetry == 1) {
      if (-layer.low_z > layer.high_z) layer.high_z = -layer.low_z;
      else if (-layer.low_z < layer.high_z) layer.low_z = -layer.high_z;
    }
    m.max_layer_atoms = std::max(m.max_layer_atoms, static_cast<int>(layer.atoms.size()));
  }
  if (!lsym_seen || !atom_seen)
    return fail_in_section(ok, "ERROR: layer symmetry or layer atomic parameters missing!", m.layer_line);
  ok = true;
}

void Read_Stacking_Section(bool& ok) {
  Stacking_Model& m = Model;
  m.random_sequence = m.semirandom_sequence = m.specific_sequence = false;
  bool explicit_done = false, recursive_done = false;
  const int last = m.transitions_line - 1;
  // The line after k, or the one after it when that line is blank or a comment.
  const auto next_used = [](int k) {
    const std::string upper = su::u_case(left_adjust(flts_line(k + 1)));
    return blank_or_comment(upper) ? k + 2 : k + 1;
  };
  for (int k = m.stacking_line + 1; k <= last; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    if (l.keyword == "EXPLICIT") {
      m.explicit_stacking = true;
      m.num_layers = 0.0f;
      k = next_used(k);
      const std::string kind = su::u_case(left_adjust(flts_line(k)));
      if (kind.find("SPECIFIC") != std::string::npos) {
        m.specific_sequence = true;
        m.infinite_thickness = false;
        for (int s = k + 1; s <= last; ++s) {
          const std::string line = left_adjust(flts_line(s));
          std::vector<float> values(max_sequence_length + 1);
          std::vector<int> ints(max_sequence_length + 1);
          int n = 0;
          su::getnum(line, values, ints, n);
          const std::vector<std::string> w = words_of(line, static_cast<std::size_t>(std::max(n, 1)));
          int position = static_cast<int>(m.num_layers);
          if (position + n > max_sequence_length)
            return fail(ok, at_line("ERROR: the SPECIFIC sequence holds more than " +
                                        std::to_string(max_sequence_length) + " layers",
                                    s));
          for (int e = 0; e < n && e < static_cast<int>(w.size()); ++e) {
            int layer = 0;
            if (!read_values(w[static_cast<std::size_t>(e)], layer)) break;
            ++position;
            tlvr::at1(m.explicit_sequence, position) = layer;
          }
          if (n > 0) m.num_layers = static_cast<float>(position);
        }
        read_error = false;
        explicit_done = true;
        break;
      }
      const bool semirandom = kind.find("SEMIRANDOM") != std::string::npos;
      if (semirandom || kind.find("RANDOM") != std::string::npos) {
        std::string word;
        float n = 0.0f;
        if (!read_values(kind, word, n)) n = 0.0f;
        m.num_layers = n;
        if (m.num_layers == 0.0f) return fail(ok, "ERROR :  Number of layers is missing");
        tlvr::at1(m.global_values, 17) = m.num_layers;
        tlvr::at1(m.global_codes, 17) = 0.0f;
        m.infinite_thickness = false;
        m.draws_random_sequence = true;
        if (!semirandom) {
          m.random_sequence = true;
          explicit_done = true;
          continue;
        }
        m.semirandom_sequence = true;
        ++k;
        const std::string seq = su::u_case(left_adjust(flts_line(k)));
        if (blank_or_comment(seq)) continue;
        if (!seq.starts_with("SEQ")) {
          fail(ok, "ERROR : Layer explicit sequences missing");
          return;
        }
        if (!read_values(seq, word, m.seq_first, m.seq_last, m.seq_layer_1, m.seq_layer_2) || m.seq_first < 1 ||
            m.seq_first > m.seq_last || m.seq_last > max_sequence_length)
          return fail(ok, at_line("ERROR: SEQ needs positions 1 <= first <= last <= " +
                                      std::to_string(max_sequence_length) + " and two layer types",
                                  k));
        for (int p = m.seq_first; p <= m.seq_last; ++p)
          tlvr::at1(m.explicit_sequence, p) = (p - m.seq_first) % 2 == 0 ? m.seq_layer_1 : m.seq_layer_2;
        explicit_done = true;
        continue;
      }
      return fail(ok, "ERROR reading explicit layer sequence");
    } else if (l.keyword == "RECURSIVE") {
      m.recursive_stacking = true;
      k = next_used(k);
      const std::string line = su::u_case(left_adjust(flts_line(k)));
      if (line.starts_with("INFINITE")) {
        m.infinite_thickness = true;
      } else {
        float n = 0.0f;
        if (!read_values(line, n) || !(n > 0.0f)) return fail(ok, "ERROR :  Number of layers is missing");
        m.num_layers = n;
        tlvr::at1(m.global_values, 17) = n;
        m.infinite_thickness = n >= 1023.0f;
        ++k;
        if (!read_values(left_adjust(flts_line(k)), tlvr::at1(m.global_codes, 17)))
          return fail(ok, "ERROR reading the refinement codes of the number of layers in the crystal");
      }
      recursive_done = true;
    }
  }
  if (!explicit_done && !recursive_done)
    return fail_in_section(ok, "ERROR: layer stacking parameters missing!", m.stacking_line);
  ok = true;
}

void Read_Transitions_Section(bool& ok) {
  Stacking_Model& m = Model;
  const int n = Engine.layer_type_count;
  int i = 1, j = 0;
  for (int k = m.transitions_line + 1; k < m.calculation_line; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    if (l.keyword == "LT") {
      if (j == n) {
        ++i;
        j = 1;
      } else {
        ++j;
      }
      if (i > n) return fail(ok, at_line("ERROR: more than " + std::to_string(n * n) + " LT lines", k));
      read_error = false;
      read_error_message.clear();
      const std::vector<std::string> w = words_of(l.args);
      if (w.size() < 4) return fail(ok, at_line("ERROR: LT needs alpha, tx, ty and tz", k));
      Flts_Transition& t = m.transition(i, j);
      for (std::size_t c = 0; c < 3; ++c) {
        if (!read_error) Read_Real_Or_Fraction(w[1 + c], t.t[c]);
        t.values[1 + c] = t.t[c];
        if (read_error) {
          fail(ok, "ERROR reading transition vectors coordinates:" + without_trailing_blanks(read_error_message));
          return;
        }
      }
      for (const float x : t.t)
        if (std::fabs(x) > max_layer_coordinate)
          return fail(ok, "ERROR: the transition vector of LT " + std::to_string(i) + " -> " + std::to_string(j) +
                              " reaches more than " + std::to_string(static_cast<int>(max_layer_coordinate)) +
                              " cells");
      Read_Real_Or_Fraction(w[0], t.alpha);
      t.values[0] = t.alpha;
      if (read_error) {
        fail(ok, "ERROR reading layer probabilities:" + without_trailing_blanks(read_error_message));
        return;
      }
      ++k;
      std::array<float, 4> codes = {t.codes[0], t.codes[1], t.codes[2], t.codes[3]};
      read_values(left_adjust(flts_line(k)), codes);
      std::copy(codes.begin(), codes.end(), t.codes.begin());
    } else if (l.keyword == "FW") {
      if (j == 0) return fail(ok, at_line("ERROR: FW line before the first LT line", k));
      Flts_Transition& t = m.transition(i, j);
      const bool values = read_values(l.args, t.fw);
      std::copy(t.fw.begin(), t.fw.end(), t.values.begin() + 4);
      ++k;
      std::array<float, 6> codes{};
      const bool read = values && read_values(left_adjust(flts_line(k)), codes);
      if (read) std::copy(codes.begin(), codes.end(), t.codes.begin() + 4);
      if (!read) return fail(ok, "ERROR reading fats waller parameters");
    }
  }
  const int types = std::clamp(m.num_layer_types, 0, max_layer_types);
  for (int from = 1; from <= types; ++from) {
    float sum = 0.0f;
    for (int to = 1; to <= types; ++to) sum += m.transition(from, to).alpha;
    if (std::fabs(sum - 1.0f) > 1.0e-4f) {
      console(" => Stacking probabilities from LAYER " + fio::fmt("(I3)", from) + " do not sum  1.");
      console(" => The sum is " + fio::fmt("(F10.5)", sum));
      fail_in_section(ok, "ERROR: the stacking probabilities from LAYER " + std::to_string(from) + " sum to " +
                              std::string(tlvr::text::stripped(fio::fmt("(F10.5)", sum))) + ", not 1",
                      m.transitions_line);
    }
  }
}

}  // namespace fendral
