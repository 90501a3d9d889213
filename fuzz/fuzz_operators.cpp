// Operator texts: symmetry operators ("x,-y+1/2,z"), magnetic operators
// ("u,-v,w,-1"), operator codes ("_3.565"), their symbols, products and
// thermal-factor relations. The first byte chooses the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fuzz_input.h"

namespace cs = tlvr::crystallographic_symmetry;

// Hands the text left after the selector byte to one family of operator parsers. Their results are
// discarded, since a run only has to survive malformed text, and the error state is reset before
// the next input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  // The byte '3' gives 3 and '7' gives 7 % 5 = 2; an empty input gives 0, so case 0 also meets
  // empty text.
  const int reader = tlvr::fuzz::take_choice(text, 5);
  cs::Mat3<int> rotation{};
  cs::Vec3<float> translation{};
  switch (reader) {
    case 0:
      cs::read_xsym(text, 1, rotation, translation);
      cs::read_xsym(text, 1, rotation, translation, false);
      (void)cs::symmetry_symbol_xyz(text);
      break;
    case 1: {
      float value = 0;
      cs::read_msymm(text, rotation, value);
      cs::read_msymm(text, rotation, value, true);
      break;
    }
    case 2: {
      int n = 0;
      cs::read_symtrans_code(text, n, translation);
      break;
    }
    case 3: {
      // Without a newline the second operand is empty.
      const auto [first, second] = tlvr::fuzz::split_first_line(text);
      (void)cs::sym_prod_st(first, second);
      (void)cs::sym_prod_st(first, second, false);
      break;
    }
    // Only choice 4 lands here.
    default: {
      cs::Beta_Codes codes{};
      cs::Beta_Multipliers multipliers{};
      cs::sym_b_relations_st(text, codes, multipliers);
      break;
    }
  }
  cs::init_err_symm();
  return 0;
}
