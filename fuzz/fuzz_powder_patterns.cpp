// The powder-pattern readers: a pattern file loaded by the mode keyword of
// its format (free format, XYSigma, KX7, old KX7, NLS and the formats not
// read yet). The first byte chooses the mode.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_fuzz_input.h"
#include "tlvr_powder_patterns.h"

namespace pp = tlvr::powder_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  static constexpr std::array<std::string_view, 7> modes{"", "XYSIGMA", "KX7", "KX7OLD", "NLS", "KW3", "GSAS"};
  const std::string_view mode = modes[tlvr::fuzz::take_choice(text, 7)];
  const tlvr::fuzz::Scratch_File file(text, ".dat");
  pp::Powder_Pattern_Type pattern;
  pp::Init_Err_Patterns();
  if (mode.empty())
    pp::Load_Powder_Pattern(file.name(), pattern);
  else
    pp::Load_Powder_Pattern(file.name(), pattern, mode);
  pp::Init_Err_Patterns();
  return 0;
}
