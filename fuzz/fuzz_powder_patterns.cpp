// The powder-pattern readers: a pattern file loaded by the mode keyword of
// its format (free format, XYSigma, KX7, old KX7, NLS, the two-axis, HB4,
// DMC and time-variable files, GSAS banks, UXD, and the CSV, UDF, JCP and
// XRDML scans, and the banks of a multi-bank file). The first byte
// chooses the mode and the file's extension.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_fuzz_input.h"
#include "tlvr_powder_patterns.h"

namespace pp = tlvr::powder_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  struct Mode {
    std::string_view keyword, extension;
  };
  static constexpr std::array<Mode, 17> modes{{{"", ".dat"},
                                               {"XYSIGMA", ".dat"},
                                               {"KX7", ".dat"},
                                               {"KX7OLD", ".dat"},
                                               {"NLS", ".dat"},
                                               {"KW3", ".dat"},
                                               {"GSAS", ".gss"},
                                               {"SOCABIM", ".uxd"},
                                               {"PANALYTICAL", ".csv"},
                                               {"PANALYTICAL", ".udf"},
                                               {"PANALYTICAL", ".jcp"},
                                               {"PANALYTICAL", ".xrdml"},
                                               {"GSASTOF2", ".gss"},
                                               {"HB4", ".dat"},
                                               {"DMC", ".dat"},
                                               {"TIMEVARIABLE", ".dat"},
                                               {"ISIS", ".dat"}}};
  const Mode& chosen = modes[static_cast<std::size_t>(tlvr::fuzz::take_choice(text, static_cast<int>(modes.size())))];
  const std::string_view mode = chosen.keyword;
  const tlvr::fuzz::Scratch_File file(text, chosen.extension);
  pp::Powder_Pattern_Type pattern;
  pp::Init_Err_Patterns();
  if (mode == "ISIS") {
    // Every bank of the file, into a caller's array of seven records.
    std::array<pp::Powder_Pattern_Type, 7> banks;
    int count = static_cast<int>(banks.size());
    pp::Load_Powder_Patterns_Multi(file.name(), banks, count, mode);
  } else if (mode.empty())
    pp::Load_Powder_Pattern(file.name(), pattern);
  else
    pp::Load_Powder_Pattern(file.name(), pattern, mode);
  pp::Init_Err_Patterns();
  return 0;
}
