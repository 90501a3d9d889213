// The KV5 detector image: the active numors' frames placed on one angle grid,
// written as "kv5.bin", and the pattern integrated over central cells.
#include "odrin.h"

namespace odrin {

namespace nd = tlvr::numor_data;

void Write_Detector_Image(const std::vector<nd::Powder_Scan_Type>&, int, const std::vector<bool>&,
                          const std::vector<bool>&, tlvr::powder_patterns::Powder_Pattern_Type& pattern,
                          std::optional<float>, std::optional<float>, const nd::Calibration_Detector_Type*) {
  pattern = tlvr::powder_patterns::Powder_Pattern_Type{};
  nd::Init_Err_Numor();
  nd::err_numor = true;
  nd::err_numor_message = " The detector image of KV5 numors is not available yet";
}

void Write_Calibration_Image(const nd::Calibration_Detector_Type&) {}

}  // namespace odrin
