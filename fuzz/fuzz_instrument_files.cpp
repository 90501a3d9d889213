// The instrument definition file and the detector calibration files of the
// KX7, KV5, KT2 and KU9 instruments. The first byte chooses the reader.
#include <cstddef>
#include <cstdint>

#include "tlvr_fuzz_input.h"
#include "tlvr_numor_data.h"

namespace nd = tlvr::numor_data;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const int choice = tlvr::fuzz::take_choice(text, 5);
  const tlvr::fuzz::Scratch_File file(text, choice == 0 ? ".geom" : ".cal");
  nd::Calibration_Detector_Type calibration;
  switch (choice) {
    case 0: nd::Read_Current_Instrm(file.name()); break;
    case 1: nd::Read_Calibration_KX7(file.name(), calibration); break;
    case 2: nd::Read_Calibration_KV5(file.name(), calibration); break;
    case 3: nd::Read_Calibration_KT2(file.name(), calibration); break;
    default: nd::Read_Calibration_KU9(file.name(), calibration); break;
  }
  return 0;
}
