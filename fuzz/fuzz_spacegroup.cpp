// Space groups from texts: set_spacegroup in every mode (number or symbol,
// Hermann-Mauguin, tabulated number, Hall, generators and full operator
// lists one per line, Hall-built symbols), and the Hall and Hermann-Mauguin
// decoders, lattice symbols and Laue and point-group names by themselves.
// The first byte chooses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fuzz_input.h"

namespace cs = tlvr::crystallographic_symmetry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const int choice = tlvr::fuzz::take_choice(text, 9);
  cs::Group_Symmetry_Type group;
  static constexpr std::array<std::string_view, 4> symbol_modes{"", "HMS", "ITC", "HAL"};
  if (choice < 4) {
    cs::set_spacegroup(text, group, {}, std::nullopt, symbol_modes[choice]);
  } else if (choice == 4 || choice == 5) {
    const auto lines = tlvr::fuzz::split_lines(text);
    const std::vector<std::string> operators(lines.begin(), lines.begin() + std::min<std::size_t>(lines.size(), 400));
    if (!operators.empty()) {
      const int n = static_cast<int>(std::min<std::size_t>(operators.size(), cs::max_user_operators));
      cs::set_spacegroup("", group, operators, n, choice == 4 ? "GEN" : "FIX");
    }
  } else if (choice == 6) {
    cs::set_spacegroup(text, group, {}, std::nullopt, "", true);
  } else if (choice == 7) {
    int system = 0, centring = 0, lattice = 0, n = 0, n_generators = 0;
    cs::Decoded_Rotations rotations{};
    cs::Decoded_Translations translations{};
    std::string lattice_symbol;
    cs::Vec3<float> centre{};
    cs::get_so_from_hall(system, centring, lattice, n, rotations, translations, lattice_symbol, centre,
                         n_generators, text);
    cs::get_so_from_hms(system, centring, lattice, n, rotations, translations, lattice_symbol, text);
  } else {
    cs::latsym(text);
    (void)cs::get_laue_num(text);
    (void)cs::get_pointgroup_num(text);
    cs::HM_Direction_Grid grid{};
    for (std::size_t k = 0; k < 12 && k < text.size(); ++k) grid[k / 4][k % 4] = text[k];
    cs::check_symbol_hm(grid);
  }
  cs::init_err_symm();
  return 0;
}
