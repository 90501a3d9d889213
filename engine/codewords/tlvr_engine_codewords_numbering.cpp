// The automatic numbering of the items that ask to be refined without a
// parameter number, and the closing of the gaps it leaves.
#include <cmath>  // fabs, copysign
#include <cstddef>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_codewords_internal.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

using namespace codewords_detail;

void Number_Codes_Automatically(int highest) {
  const int H = highest < 0 ? 0 : highest;
  // Items per number 1..H, then the free numbers in ascending order.
  std::vector<int> holders(static_cast<std::size_t>(H) + 1, 0);
  Walk_All_Items([&](float&, float&, int& number) {
    if (number >= 1 && number <= H) ++holders[static_cast<std::size_t>(number)];
  });
  std::vector<int> free_numbers;
  int used = 0;
  for (int n = 1; n <= H; ++n) {
    if (holders[static_cast<std::size_t>(n)] == 0)
      free_numbers.push_back(n);
    else
      ++used;
  }
  std::size_t next_free = 0;
  int numbered = 0;
  int top = H;
  bool failed = false;
  Walk_All_Items([&](float& value, float& multiplier, int& number) {
    if (failed || number != 0 || std::fabs(multiplier) <= 0.001f) return;
    if (std::fabs(multiplier) > 1.001f) multiplier = std::copysign(std::fabs(multiplier) - 1.0f, multiplier);
    const int n = next_free < free_numbers.size() ? free_numbers[next_free] : top + 1;
    if (n > Dimension_Limits.MaxPARAM) {
      Report_Codeword_Error(Encode_Codeword(n, multiplier));
      failed = true;
      return;
    }
    if (next_free < free_numbers.size())
      ++next_free;
    else
      top = n;
    number = n;
    VALX(n) = value;
    ++numbered;
  });
  Codeword_State.Automatic_Highest = H;
  if (failed) return;
  if (next_free == free_numbers.size()) {
    Run_Flags.Refined_Parameter_Count = top;
    return;
  }
  // Numbers above the count move down into the free numbers left, the
  // highest first.
  const int count = used + numbered;
  std::vector<int> moved_to(static_cast<std::size_t>(H) + 1, 0);
  for (int t = H; t > count && next_free < free_numbers.size(); --t)
    if (holders[static_cast<std::size_t>(t)] > 0) moved_to[static_cast<std::size_t>(t)] = free_numbers[next_free++];
  Walk_All_Items([&](float& value, float& multiplier, int& number) {
    if (number < 1 || number > H) return;
    const int target = moved_to[static_cast<std::size_t>(number)];
    if (target == 0) return;
    number = target;
    if (multiplier > 0.0f) VALX(target) = value;
  });
  Run_Flags.Refined_Parameter_Count = count;
}

}  // namespace tlvr::engine
