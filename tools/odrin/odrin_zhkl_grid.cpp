// The reciprocal-space grid of single-crystal numors: a console dialogue for
// the box and its divisions, the pixels of every frame accumulated by their
// (h, k, l), and the grid file.
#include "odrin.h"
#include "tlvr_message_boxes.h"

namespace odrin {

bool Write_Zhkl_Grid(const std::vector<tlvr::numor_data::Crystal_Scan_Type>&, int) {
  tlvr::message_boxes::show_error_box("The I(qh,qk,ql) grid is not available yet");
  return false;
}

}  // namespace odrin
