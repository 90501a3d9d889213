// The line of element symbols that summarises the generators a user gave.
#include <algorithm>  // min
#include <cmath>      // fabs

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"

namespace tlvr::crystallographic_symmetry {

using namespace detail;

namespace {
}  // namespace

// Builds one line with the lattice symbol first, then an element for each remaining operator, then
// the text of an inversion centre that lies off the origin. Operators already accounted for by the
// lattice letter or the centre have their rotation set to zero_rotation, and the final loop skips
// them. With no generators the result is empty, and otherwise it is cut to width at the end.
void get_gensymb_from_gener(std::span<const std::string> gen, int ngen, std::string& gensymb, std::size_t width) {
  gensymb.clear();
  char letter = 'P';
  std::string centre_text;
  const int last = std::min<int>(ngen, static_cast<int>(gen.size()));
  if (last < 1) return;

  // A first text without commas may be a lattice symbol ("-C", "P").
  std::string lattice_part;
  const std::string_view first = gen[0];
  if (first.find(',') == std::string_view::npos) {
    // Signed symbols are tried first because "-C" also contains "C", and the unsigned search would
    // lose the minus.
    for (std::string_view s : {"-I", "-A", "-B", "-C", "-R", "-F", "-Z", "-P"})
      if (first.find(s) != std::string_view::npos) {
        lattice_part = s;
        break;
      }
    if (lattice_part.empty())
      for (std::string_view s : {"I", "A", "B", "C", "R", "F", "P", "Z"})
        if (first.find(s) != std::string_view::npos) {
          lattice_part = s;
          break;
        }
  }
  // A text taken as the lattice symbol is not an operator, so reading starts after it. A first
  // text without commas that matches no symbol is still read as an operator.
  const int begin = lattice_part.empty() ? 0 : 1;
  if (!lattice_part.empty()) letter = lattice_part.back();

  std::vector<Seitz_Operator_Type> ops;
  for (int k = begin; k < last; ++k) {
    Seitz_Operator_Type op;
    read_xsym(gen[k], 1, op.Rotation, op.Translation);
    ops.push_back(op);
  }
  if (lattice_part.empty()) {
    std::vector<Vec3<float>> centring;
    // Without a lattice symbol, operators with an identity rotation are pure translations and
    // serve as centring vectors. If there are none, the letter stays 'P'.
    for (auto& op : ops)
      if (op.Rotation == identity_rotation) {
        centring.push_back(op.Translation);
        op.Rotation = zero_rotation;
      }
    if (!centring.empty()) {
      int n = static_cast<int>(centring.size());
      get_centring_vectors(n, centring, letter);
    }
  }
  bool inversion = false;
  Vec3<float> t{};
  for (auto& op : ops)
    if (op.Rotation == minus_identity_rotation) {
      inversion = true;
      t = op.Translation;
      op.Rotation = zero_rotation;
      // Only the first inversion is absorbed; a further one would be listed as an element.
      break;
    }
  if (inversion && std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 0.0002f) {
    gensymb = std::string("-") + letter;
  } else if (inversion) {
    // The centre is the point fixed by -x + t = x, so it lies at t/2: a translation of 1/2 along
    // one axis puts it at 1/4.
    const Vec3<float> c{0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
    centre_text = text::cut_to("-1" + string_utilities::frac_trans_2dig(c), 20);
    // The lattice letter heads the line in every case.
    if (lattice_part.empty()) gensymb = std::string(1, letter);
    else gensymb = lattice_part;
  } else {
    gensymb = lattice_part.empty() ? std::string(1, letter) : lattice_part;
  }

  for (const auto& op : ops) {
    if (op.Rotation == zero_rotation) continue;
    std::string element = symmetry_symbol_str(op.Rotation, op.Translation, 40);
    if (text::trimmed(element).empty()) {
      element = std::to_string(axes_rotation(op.Rotation)) + "[]";
    } else if (const auto close = element.find(')'); close != std::string::npos) {
      // Text after the first closing bracket is dropped, so the element keeps its symbol and the
      // bracketed part.
      element.resize(close + 1);
      if (const auto plus = element.find('+'); plus != std::string::npos) element.erase(plus, 1);
      element = std::string(text::trimmed(string_utilities::pack_string(element)));
    } else {
      element = std::string(text::stripped(element));
      if (const auto blank = element.find(' '); blank != std::string::npos) element.resize(blank);
      if (const auto plus = element.find('+'); plus != std::string::npos) element.resize(plus);
    }
    gensymb = std::string(text::trimmed(gensymb)) + " " + std::string(text::trimmed(element));
  }
  gensymb = std::string(text::trimmed(gensymb)) + " " + centre_text;
  gensymb = text::cut_to(gensymb, width);
}

}  // namespace tlvr::crystallographic_symmetry
