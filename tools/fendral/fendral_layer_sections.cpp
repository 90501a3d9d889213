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

// Only the first character is tested for a comment, so the text has to be left-adjusted before.
// The test for an empty text comes first and keeps upper[0] from being read when there is none.
bool blank_or_comment(const std::string& upper) {
  return without_trailing_blanks(upper).empty() || upper[0] == '!' || upper[0] == '{';
}

// Joins the words from index `from` on into a text that the field readers can split again; callers
// pass 1 to drop the keyword. An index past the end gives an empty text.
std::string words_text(const std::vector<std::string>& words, std::size_t from = 0) {
  std::string text;
  for (std::size_t w = from; w < words.size(); ++w) text += words[w] + " ";
  return text;
}

// The number of layers of a RANDOM or SEMIRANDOM line: a whole number of
// layers from 1 to what an explicit sequence holds.
bool random_layer_count(bool& ok, const std::vector<std::string>& words, float& count) {
  // The first word is the keyword itself, so a line with a count has at least two: "RANDOM 200"
  // gives RANDOM and 200. Further words are refused by the reading below as values too many.
  if (words.size() < 2) {
    fail(ok, "ERROR :  Number of layers is missing");
    return false;
  }
  int n = 0;
  if (!values_or_fail(ok, "ERROR reading the number of layers of the sequence", words_text(words, 1), n)) return false;
  if (n == 0) {
    fail(ok, "ERROR :  Number of layers is missing");
    return false;
  }
  if (n < 0 || n > max_sequence_length) {
    fail(ok, "ERROR: the number of layers of the sequence, " + std::to_string(n) + ", lies outside 1 to " +
                 std::to_string(max_sequence_length));
    return false;
  }
  // The count is set only after every check has passed, so a refused line leaves the caller's
  // value untouched.
  count = static_cast<float>(n);
  return true;
}

}  // namespace

// Walks the section line by line and fills the layers of Model, stopping at the first failure.
// `types` numbers every LAYER header, `distinct` only those that open atoms of their own. For
// LAYER 1, LAYER 2 and LAYER 3 = 1, layer_equiv becomes 1, 2, 1 with two distinct layers.
void Read_Layer_Section(bool& ok) {
  Stacking_Model& m = Model;
  // Both vectors start at full size, so that any accepted header can index them, and are cut to
  // the number of headers read at the end.
  m.layer_defined.assign(max_layer_types, false);
  m.layer_equal_to.assign(max_layer_types, 0);
  int types = 0;     // layer headers read
  int distinct = 0;  // distinct layers opened
  bool lsym_seen = false, atom_seen = false;
  for (int k = m.layer_line; k < m.stacking_line; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    // The line of codes after an ATOM line is consumed together with it, so a line of numbers that
    // arrives here belongs to no keyword.
    if (refuse_orphan_values(ok, l, k, "ATOM")) return;
    if (l.keyword == "LAYER") {
      // Tested before the increment, because types indexes the tables of the model right after it.
      if (types == max_layer_types)
        return fail(ok, at_line("ERROR: more than " + std::to_string(max_layer_types) + " LAYER sections", k));
      ++types;
      // LAYER, LAYER i, or LAYER i = j: the layer type i uses the atoms of j.
      std::string args = l.args;
      // Blanks are put around each equals sign, so that "2=1" splits into three words like "2 =
      // 1". The search goes on three characters later, past the inserted text; from the same place
      // it would find the same sign again without end.
      for (std::size_t at = args.find('='); at != std::string::npos; at = args.find('=', at + 3))
        args.replace(at, 1, " = ");
      const std::vector<std::string> words = value_words(args);
      if (words.size() <= 1) {
        int i = 0;
        // The number is only checked to be a whole one. The layer takes its number from the order
        // of the headers, not from this value.
        if (words.size() == 1 && !values_or_fail(ok, "ERROR reading the number of the layer", args, i)) return;
        ++distinct;
        m.layer_equiv[tlvr::zero_based(types)] = distinct;
        m.layer_defined[tlvr::zero_based(types)] = true;
      } else {
        int i = 0, j = 0;
        m.layer_defined[tlvr::zero_based(types)] = false;
        if (words.size() != 3 || words[1] != "=")
          return fail(ok, "ERROR reading layer equivalencies: the line takes LAYER i = j");
        if (!values_or_fail(ok, "ERROR reading layer equivalencies", words[0] + " " + words[2], i, j)) return;
        m.layer_equal_to[tlvr::zero_based(types)] = j;
        // j must name a layer type already read, so that its distinct layer exists.
        if (j >= i || j < 1 || j >= types)
          return fail(ok, "ERROR: layer " + std::to_string(i) + " cannot be equal to layer " + std::to_string(j) +
                              " (only to a layer defined before it)");
        // The entry of j is already resolved, so chains need no search: with 2 = 1 and 3 = 2,
        // layer 3 takes distinct layer 1 directly.
        m.layer_equiv[tlvr::zero_based(types)] = m.layer_equiv[tlvr::zero_based(j)];
      }
      m.num_distinct_layers = distinct;
      // Read_Transitions_Section takes its number of layers from here, so this section has to be
      // read before that one.
      Engine.layer_type_count = types;
    } else if (l.keyword == "LSYM" || l.keyword == "ATOM") {
      // Distinct layers count from 1, so without a header there is no layer for the line to go to.
      if (distinct == 0) return fail(ok, at_line("ERROR: " + l.keyword + " line before any LAYER header", k));
      Distinct_Layer& layer = m.layer(distinct);
      if (l.keyword == "LSYM") {
        // Only the beginning of the argument is compared, so text after the word, such as a
        // remark, does no harm. The value 1 is the one tested after the loop when the z limits are
        // made symmetric.
        if (l.args.starts_with("CENTROSYMMETRIC")) layer.symmetry = 1;
        else if (l.args.starts_with("NONE")) layer.symmetry = 0;
        else return fail(ok, "ERROR: error reading layer symmetry");
        lsym_seen = true;
        continue;
      }
      // Tested before the atom is read, so a layer never grows past the limit.
      if (layer.atoms.size() == static_cast<std::size_t>(max_layer_atoms))
        return fail(ok, at_line("ERROR: more than " + std::to_string(max_layer_atoms) + " atoms in layer " +
                                    std::to_string(distinct) + ", ATOM",
                                k));
      // Name, number, x, y, z, Biso and Occ, each read whole: the number a
      // whole number, positions and occupancy numbers or fractions.
      const std::vector<std::string> w = value_words(l.args);
      // The count of words is settled first, because the code below picks each word by its index.
      if (w.size() < 7)
        return fail(ok, "ERROR reading atomic parameters. Parameter missing in atom " +
                            without_trailing_blanks(w.size() > 1 ? w[1] : std::string()) + " from layer " +
                            std::to_string(distinct));
      if (w.size() > 7)
        return fail(ok, "ERROR reading atomic parameters of atom " + w[0] + ": it holds " + std::to_string(w.size()) +
                            " words, more than the 7 it takes (name, number, x, y, z, Biso and Occ)");
      Flts_Atom atom;
      // The three positions are joined again and read in one call, and each may be a fraction such
      // as 1/3.
      if (!values_or_fail(ok, "ERROR reading the position of atom " + w[0], w[2] + " " + w[3] + " " + w[4],
                          Fraction_Field{atom.pos[0]}, Fraction_Field{atom.pos[1]}, Fraction_Field{atom.pos[2]}))
        return;
      // The values are kept a second time in one array: x, y and z at 0 to 2, Biso at 3 and the
      // occupancy at 4.
      for (std::size_t c = 0; c < 3; ++c) atom.values[c] = atom.pos[c];
      // The name is brought to exactly four characters: "O" gets three blanks, and a longer name
      // loses what follows the fourth.
      atom.name = w[0].substr(0, 4);
      atom.name.resize(4, ' ');
      if (!values_or_fail(ok, "ERROR reading atomic parameters: the number of atom " + w[0], w[1], atom.number)) return;
      std::string biso_why;
      // A bad Biso is only noted here and reported further down, so that a fault in the occupancy
      // or in the range of the position is named first.
      const bool biso_read = read_fields(w[5], biso_why, atom.biso);
      atom.values[3] = atom.biso;
      if (!values_or_fail(ok, "ERROR reading the occupancy of atom " + w[0], w[6], Fraction_Field{atom.occ})) return;
      atom.values[4] = atom.occ;
      if (atom.occ < 0.0f || atom.occ > 1.0f)
        return fail(ok, "ERROR reading atomic parameters. Occupation must be between 0 and 1");
      // Positions far beyond the layer overflow the phases of the engine.
      for (const float x : atom.pos)
        if (std::fabs(x) > max_layer_coordinate)
          return fail(ok, "ERROR: the position of atom " + without_trailing_blanks(w[0]) + " lies more than " +
                              std::to_string(static_cast<int>(max_layer_coordinate)) + " cells from its layer");
      if (!biso_read) return fail(ok, "ERROR reading atomic parameters: the Biso of atom " + w[0] + ": " + biso_why);
      // exp(-B s^2/4) of a B far below 0 overflows; no atom moves that much.
      if (atom.biso < min_biso || atom.biso > max_biso)
        return fail(ok, "ERROR: the Biso of atom " + without_trailing_blanks(w[0]) + " must lie between " +
                            std::to_string(static_cast<int>(min_biso)) + " and " +
                            std::to_string(static_cast<int>(max_biso)));
      // The limits of the layer widen with each atom. They hold only the listed atoms at this
      // point; the mirror images of a centrosymmetric layer are taken into account after the loop.
      layer.high_z = std::max(layer.high_z, atom.pos[2]);
      layer.low_z = std::min(layer.low_z, atom.pos[2]);
      // The line directly after ATOM is taken as its codes, with no blank or comment line skipped.
      // Advancing k here also keeps the loop from seeing that line as an orphan.
      ++k;
      const bool codes = values_or_fail(ok, "ERROR reading atomic parameters refinement codes",
                                        left_adjust(flts_line(k)), std::span<float>(atom.codes));
      // The atom is stored before the result of the codes is judged, so a failure in the codes
      // leaves it in the layer.
      layer.atoms.push_back(atom);
      if (!codes) return;
      m.num_distinct_layers = distinct;
      atom_seen = true;
    }
  }
  // Can be judged only after the last header, since NLAYERS announces the number and the headers
  // show it.
  if (m.num_layer_types != types)
    return fail_in_section(ok, "ERROR with the number of layer types: NLAYERS gives " +
                                   std::to_string(m.num_layer_types) + ", the LAYER sections " + std::to_string(types),
                           m.layer_line);
  m.layer_defined.resize(static_cast<std::size_t>(types));
  m.layer_equal_to.resize(static_cast<std::size_t>(types));
  m.max_layer_atoms = 0;
  for (int d = 1; d <= max_layer_types; ++d) {
    Distinct_Layer& layer = m.layer(d);
    // A centrosymmetric layer reaches as far below 0 as above it, so the larger extent is used for
    // both sides: limits of -0.1 and 0.3 become -0.3 and 0.3.
    if (d <= m.num_distinct_layers && layer.symmetry == 1) {
      if (-layer.low_z > layer.high_z) layer.high_z = -layer.low_z;
      else if (-layer.low_z < layer.high_z) layer.low_z = -layer.high_z;
    }
    m.max_layer_atoms = std::max(m.max_layer_atoms, static_cast<int>(layer.atoms.size()));
  }
  // The two flags cover the section as a whole: one LSYM line and one ATOM line anywhere in it
  // satisfy the test.
  if (!lsym_seen || !atom_seen)
    return fail_in_section(ok, "ERROR: layer symmetry or layer atomic parameters missing!", m.layer_line);
  ok = true;
}

// Reads one crystal, EXPLICIT (SPECIFIC, RANDOM or SEMIRANDOM) or RECURSIVE. Each such keyword
// resets the flags of the earlier one, so the last crystal in the section counts. The two done
// flags are set only when its lines have been read completely, and the end of the section checks
// them.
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
  // A keyword line of the kind that takes no value.
  const auto alone = [&ok](const Section_Line& l) {
    // The words are cut at a "!", so a remark after the keyword is accepted.
    if (value_words(l.args).empty()) return true;
    fail(ok, "ERROR: " + l.keyword + " takes no value on its line");
    return false;
  };
  for (int k = m.stacking_line + 1; k <= last; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    if (refuse_orphan_values(ok, l, k, "EXPLICIT or RECURSIVE")) return;
    // A later EXPLICIT or RECURSIVE line is the crystal whole: nothing of an
    // earlier kind stays beside it.
    if (l.keyword == "EXPLICIT" || l.keyword == "RECURSIVE") {
      m.explicit_stacking = m.recursive_stacking = false;
      m.random_sequence = m.semirandom_sequence = m.specific_sequence = false;
      m.draws_random_sequence = false;
      explicit_done = recursive_done = false;
    }
    if (l.keyword == "EXPLICIT") {
      if (!alone(l)) return;
      m.explicit_stacking = true;
      m.num_layers = 0.0f;
      // k moves onto the line that names the kind, so the outer loop does not meet that line
      // again.
      k = next_used(k);
      const std::vector<std::string> kind = value_words(su::u_case(left_adjust(flts_line(k))));
      const std::string word = kind.empty() ? std::string() : kind[0];
      if (word == "SPECIFIC") {
        if (kind.size() > 1) return fail(ok, "ERROR: SPECIFIC takes no value on its line: the layers follow it");
        m.specific_sequence = true;
        m.infinite_thickness = false;
        // Every line after it up to a later EXPLICIT or RECURSIVE line (a
        // crystal of its own) or the end of the section: layer types, each
        // a whole number of a layer type of the model.
        int position = 0;
        // s runs ahead of k through the lines of layers; k is set only once the end of the
        // sequence is known.
        int s = k + 1;
        for (; s <= last; ++s) {
          Section_Line later;
          // A blank or comment line makes section_line false, so its keyword is not looked at.
          if (section_line(s, later) && (later.keyword == "EXPLICIT" || later.keyword == "RECURSIVE")) break;
          const std::vector<std::string> layers = value_words(left_adjust(flts_line(s)));
          // The whole line is counted before any of it is stored, so no entry is written past the
          // end of the sequence.
          if (position + static_cast<int>(layers.size()) > max_sequence_length)
            return fail(ok, at_line("ERROR: the SPECIFIC sequence holds more than " +
                                        std::to_string(max_sequence_length) + " layers",
                                    s));
          for (const std::string& layer : layers) {
            int type = 0;
            // Each word is read by itself, which gives the type as a number and leaves the word as
            // written for the message below.
            if (!values_or_fail(ok, "ERROR reading the SPECIFIC sequence", layer, type)) return;
            if (type < 1 || type > m.num_layer_types)
              return fail(ok, "ERROR: the SPECIFIC sequence names layer " + layer + ", and the model has the layer "
                                  "types 1 to " + std::to_string(m.num_layer_types));
            tlvr::at1(m.explicit_sequence, ++position) = type;
          }
        }
        // A crystal of no layer diffracts nothing.
        if (position == 0)
          return fail_in_section(ok, "ERROR: the SPECIFIC sequence holds no layer (its layer types follow the "
                                     "line SPECIFIC)",
                                 m.stacking_line);
        // The thickness is the number of entries found: the lines "1 2 1" and "2 2" make a crystal
        // of 5 layers.
        m.num_layers = static_cast<float>(position);
        read_error = false;
        explicit_done = true;
        // The loop's own increment then lands on line s, the later EXPLICIT or RECURSIVE line, or
        // ends the loop when the section is finished.
        k = s - 1;
        continue;
      }
      if (word == "SEMIRANDOM" || word == "RANDOM") {
        const bool semirandom = word == "SEMIRANDOM";
        if (!random_layer_count(ok, kind, m.num_layers)) return;
        // Global slot 17 is the number of layers, here as in the RECURSIVE branch. The code 0
        // marks it as not refined.
        tlvr::at1(m.global_values, 17) = m.num_layers;
        tlvr::at1(m.global_codes, 17) = 0.0f;
        m.infinite_thickness = false;
        // Only the request is recorded; no sequence is drawn in this reader.
        m.draws_random_sequence = true;
        if (!semirandom) {
          m.random_sequence = true;
          explicit_done = true;
          continue;
        }
        m.semirandom_sequence = true;
        ++k;
        const std::string seq = su::u_case(left_adjust(flts_line(k)));
        // Without a SEQ line explicit_done stays false, so the section fails at its end unless a
        // later crystal completes it.
        if (blank_or_comment(seq)) continue;
        const std::vector<std::string> words = value_words(seq);
        if (words.empty() || words[0] != "SEQ") {
          fail(ok, "ERROR : Layer explicit sequences missing");
          return;
        }
        if (!values_or_fail(ok, "ERROR reading SEQ (first and last position and two layer types)", words_text(words, 1),
                            m.seq_first, m.seq_last, m.seq_layer_1, m.seq_layer_2))
          return;
        // The limits are checked before the loop below uses them as indices into the sequence.
        if (m.seq_first < 1 || m.seq_first > m.seq_last || m.seq_last > max_sequence_length)
          return fail(ok, at_line("ERROR: SEQ needs positions 1 <= first <= last <= " +
                                      std::to_string(max_sequence_length) + " and two layer types",
                                  k));
        // The two layer types alternate, counted from the first position and not from 1: SEQ 3 6 1
        // 2 sets positions 3, 4, 5 and 6 to 1, 2, 1 and 2.
        for (int p = m.seq_first; p <= m.seq_last; ++p)
          tlvr::at1(m.explicit_sequence, p) = (p - m.seq_first) % 2 == 0 ? m.seq_layer_1 : m.seq_layer_2;
        explicit_done = true;
        continue;
      }
      return fail(ok, "ERROR reading explicit layer sequence");
    } else if (l.keyword == "RECURSIVE") {
      if (!alone(l)) return;
      m.recursive_stacking = true;
      k = next_used(k);
      const std::string line = su::u_case(left_adjust(flts_line(k)));
      const std::vector<std::string> words = value_words(line);
      // INFINITE has no line of codes after it, unlike a count, so k stays where it is.
      if (!words.empty() && words[0] == "INFINITE") {
        if (words.size() > 1) return fail(ok, "ERROR: INFINITE takes no value on its line");
        m.infinite_thickness = true;
      } else {
        float n = 0.0f;
        if (words.empty()) return fail(ok, "ERROR :  Number of layers is missing");
        if (!values_or_fail(ok, "ERROR reading the number of layers in the crystal", line, n)) return;
        if (!(n > 0.0f)) return fail(ok, "ERROR :  Number of layers is missing");
        // A crystal is a whole number of layers: a count between two would
        // be taken as neither (the stacking matrix is raised to a whole
        // power, the sums divided by the count). The count is judged as
        // written, in double precision: 16777214.5 is no whole number,
        // however thick. A count that is refined is a value of the fit, as
        // the refined input writes it.
        const double count = su::keyword_number(words[0]).value_or(0.0);
        const bool whole = std::trunc(count) == count;
        // The codes are only looked at here, since whether the count is refined decides if a
        // fraction is allowed. k does not move, and the same line is read again below, where a
        // failure is reported.
        const std::string code_line = left_adjust(flts_line(k + 1));
        float written_code = 0.0f;
        std::string code_why;
        const bool refined = read_fields(code_line, code_why, written_code) && written_code != 0.0f;
        // A count of 100.5 is refused when its code is 0 or cannot be read, and accepted when the
        // code is any other number.
        if (!whole && !refined)
          return fail(ok, at_line("ERROR reading the number of layers in the crystal: '" + words[0] +
                                      "' is not a whole number (a crystal of fixed thickness is a whole number of "
                                      "layers)",
                                  k) +
                              ": " + without_trailing_blanks(left_adjust(flts_line(k))));
        m.num_layers = n;
        tlvr::at1(m.global_values, 17) = n;
        // A crystal of up to the largest count the engine raises its stacking
        // matrix to is that finite crystal; a thicker one is the infinite
        // crystal to every digit, and is said to be taken so.
        m.infinite_thickness = count > static_cast<double>(tlvr::fendral::max_binary_layers);
        if (m.infinite_thickness)
          console(" => WARNING: a crystal of " + words[0] + " layers is taken as infinitely thick: a "
                  "finite crystal is computed up to " + std::to_string(tlvr::fendral::max_binary_layers) +
                  " layers (line " + std::to_string(k) + ")");
        ++k;
        float code = 0.0f;
        if (!values_or_fail(ok, "ERROR reading the refinement codes of the number of layers in the crystal",
                            left_adjust(flts_line(k)), code))
          return;
        tlvr::at1(m.global_codes, 17) = code;
      }
      recursive_done = true;
    }
  }
  if (!explicit_done && !recursive_done)
    return fail_in_section(ok, "ERROR: layer stacking parameters missing!", m.stacking_line);
  ok = true;
}

// LT lines carry no layer numbers, so their order alone says which step they describe. Unlike the
// two readers above, this one never sets ok to true; it keeps what the caller passed unless a
// check fails.
void Read_Transitions_Section(bool& ok) {
  Stacking_Model& m = Model;
  const int n = Engine.layer_type_count;
  int i = 1, j = 0;
  for (int k = m.transitions_line + 1; k < m.calculation_line; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    if (refuse_orphan_values(ok, l, k, "LT or FW")) return;
    if (l.keyword == "LT") {
      // j runs fastest: with two layer types the four LT lines are 1 -> 1, 1 -> 2, 2 -> 1 and 2 ->
      // 2. An LT line left out in the middle would shift all the following ones.
      if (j == n) {
        ++i;
        j = 1;
      } else {
        ++j;
      }
      // Has to stand before m.transition(i, j) is used, since i would lie beyond the layer types.
      if (i > n) return fail(ok, at_line("ERROR: more than " + std::to_string(n * n) + " LT lines", k));
      const std::vector<std::string> w = value_words(l.args);
      if (w.size() < 4)
        return fail(ok, "ERROR: LT needs alpha, tx, ty and tz: it holds " + std::to_string(w.size()) +
                            (w.size() == 1 ? " value" : " values"));
      if (w.size() > 4)
        return fail(ok, "ERROR: LT takes alpha, tx, ty and tz: it holds " + std::to_string(w.size()) + " values");
      Flts_Transition& t = m.transition(i, j);
      if (!values_or_fail(ok, "ERROR reading transition vectors coordinates", w[1] + " " + w[2] + " " + w[3],
                          Fraction_Field{t.t[0]}, Fraction_Field{t.t[1]}, Fraction_Field{t.t[2]}))
        return;
      // values holds alpha at 0, the vector at 1 to 3 and the six FW terms at 4 to 9. The codes
      // have the same layout, so a value and its code share an index.
      for (std::size_t c = 0; c < 3; ++c) t.values[1 + c] = t.t[c];
      for (const float x : t.t)
        if (std::fabs(x) > max_layer_coordinate)
          return fail(ok, "ERROR: the transition vector of LT " + std::to_string(i) + " -> " + std::to_string(j) +
                              " reaches more than " + std::to_string(static_cast<int>(max_layer_coordinate)) +
                              " cells");
      if (!values_or_fail(ok, "ERROR reading layer probabilities", w[0], Fraction_Field{t.alpha})) return;
      t.values[0] = t.alpha;
      // A probability lies from 0 to 1: one beyond would make intensities
      // below zero even when those from its layer sum to 1.
      if (!(t.alpha >= 0.0f && t.alpha <= 1.0f))
        return fail(ok, "ERROR: the probability of LT " + std::to_string(i) + " -> " + std::to_string(j) + ", " +
                            w[0] + ", lies outside 0 to 1");
      ++k;
      // Only the first four codes belong to LT; the other six are left for the FW line.
      if (!values_or_fail(ok, "ERROR reading the refinement codes of LT (alpha, tx, ty and tz)",
                          left_adjust(flts_line(k)), std::span<float>(t.codes.data(), 4)))
        return;
    } else if (l.keyword == "FW") {
      // An FW line belongs to the LT line read last. It may be left out, and the terms of that
      // transition then stay as they were.
      if (j == 0) return fail(ok, at_line("ERROR: FW line before the first LT line", k));
      Flts_Transition& t = m.transition(i, j);
      if (!values_or_fail(ok, "ERROR reading fats waller parameters", l.kept_args, std::span<float>(t.fw))) return;
      std::copy(t.fw.begin(), t.fw.end(), t.values.begin() + 4);
      ++k;
      // The six codes go behind the four of LT, to the same indices 4 to 9 as their values.
      if (!values_or_fail(ok, "ERROR reading fats waller parameters (their refinement codes)",
                          left_adjust(flts_line(k)), std::span<float>(t.codes.data() + 4, 6)))
        return;
    }
  }
  const int types = std::clamp(m.num_layer_types, 0, max_layer_types);
  for (int from = 1; from <= types; ++from) {
    float sum = 0.0f;
    for (int to = 1; to <= types; ++to) sum += m.transition(from, to).alpha;
    // The tolerance leaves room for the rounding of fractions: three probabilities of 1/3 pass,
    // while three of 0.333 sum to 0.999 and are refused.
    if (std::fabs(sum - 1.0f) > 1.0e-4f) {
      console(" => Stacking probabilities from LAYER " + fio::fmt("(I3)", from) + " do not sum  1.");
      console(" => The sum is " + fio::fmt("(F10.5)", sum));
      // The loop goes on after a failure, so the console names every layer whose probabilities do
      // not sum to 1, not only the first.
      fail_in_section(ok, "ERROR: the stacking probabilities from LAYER " + std::to_string(from) + " sum to " +
                              std::string(tlvr::text::stripped(fio::fmt("(F10.5)", sum))) + ", not 1",
                      m.transitions_line);
    }
  }
}

}  // namespace fendral
