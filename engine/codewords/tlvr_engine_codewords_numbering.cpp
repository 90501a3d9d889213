// The automatic numbering of the items that ask to be refined without a
// parameter number, and the closing of the gaps it leaves; the closing of
// the numbers that items taken out of the refinement leave behind.
#include <algorithm>  // max, sort, unique, binary_search
#include <cmath>      // fabs, copysign
#include <cstddef>
#include <string>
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

namespace codewords_detail {

namespace {

// Moves entry n of a table by parameter number to new_number[n] (0: dropped)
// and gives the entries left free at the top their default.
template <class T>
void move_down(Engine_Array<T, 1>& table, const std::vector<int>& new_number, int closed) {
  if (!table.allocated()) return;
  const int top = static_cast<int>(new_number.size()) - 1;
  for (int n = 1; n <= top; ++n) {
    const int to = new_number[static_cast<std::size_t>(n)];
    if (to > 0 && to != n && table.contains({n}) && table.contains({to})) table(to) = table(n);
  }
  for (int n = top - closed + 1; n <= top; ++n)
    if (n >= 1 && table.contains({n})) table(n) = T{};
}

// The limits lines: a line of a closed parameter goes, the others follow
// their parameter.
void renumber_limit_lines(const std::vector<int>& new_number) {
  Parameter_Vector_Type& pv = Parameter_Vector;
  if (!pv.ILI.allocated() || Run_Flags.Nre <= 0) return;
  const int top = static_cast<int>(new_number.size()) - 1;
  const int lines = std::min(Run_Flags.Nre, pv.ILI.extent(0));
  int kept = 0;
  for (int i = 1; i <= lines; ++i) {
    const int k = pv.ILI(i);
    const int to = k >= 1 && k <= top ? new_number[static_cast<std::size_t>(k)] : k;
    if (to == 0) continue;
    ++kept;
    pv.ILI(kept) = to;
    const auto line_entry = [&](auto& table) {
      if (table.contains({i}) && table.contains({kept})) table(kept) = table(i);
    };
    line_entry(pv.DVX);
    line_entry(pv.VX);
    line_entry(pv.JPOUT);
    line_entry(pv.VL_Ch);
  }
  Run_Flags.Nre = kept + (Run_Flags.Nre - lines);
}

// The general linear restraints: a term of a closed parameter keeps its
// share in the restraint's value (the parameter no longer moves), the others
// follow their parameter.
void renumber_linear_restraints(const std::vector<int>& new_number, const std::vector<float>& start) {
  const int top = static_cast<int>(new_number.size()) - 1;
  for (Linear_Restraint_Type& lr : Linear_Restraints) {
    const int terms = std::clamp(lr.N_Terms, 0, Max_Linear_Terms);
    int kept = 0;
    for (int k = 0; k < terms; ++k) {
      const auto at = static_cast<std::size_t>(k);
      const int q = lr.Parameter[at];
      const int to = q >= 1 && q <= top ? new_number[static_cast<std::size_t>(q)] : q;
      if (to == 0) {
        lr.Value -= lr.Coefficient[at] * start[static_cast<std::size_t>(q)];
        continue;
      }
      lr.Parameter[static_cast<std::size_t>(kept)] = to;
      lr.Coefficient[static_cast<std::size_t>(kept)] = lr.Coefficient[at];
      ++kept;
    }
    for (int k = kept; k < terms; ++k) {
      lr.Parameter[static_cast<std::size_t>(k)] = 0;
      lr.Coefficient[static_cast<std::size_t>(k)] = 0.0f;
    }
    lr.N_Terms = kept;
  }
}

}  // namespace

void Close_Vacated_Numbers() {
  std::vector<int> vacated;
  vacated.swap(Codeword_State.Vacated_Numbers);
  if (vacated.empty() || Run_Flags.Aut) return;
  std::sort(vacated.begin(), vacated.end());
  vacated.erase(std::unique(vacated.begin(), vacated.end()), vacated.end());
  int top = std::max(vacated.back(), Run_Flags.Refined_Parameter_Count);
  Walk_All_Items([&top](float&, float&, int& number) { top = std::max(top, number); });
  std::vector<bool> held(static_cast<std::size_t>(top) + 1, false);
  Walk_All_Items([&held](float&, float&, int& number) {
    if (number >= 1) held[static_cast<std::size_t>(number)] = true;
  });
  // The new number of each old one: 0 for a closed number, else the old
  // number less the closed numbers below it.
  std::vector<int> new_number(static_cast<std::size_t>(top) + 1, 0);
  int closed = 0, closed_refined = 0, closed_decoded = 0;
  for (int n = 1; n <= top; ++n) {
    const bool close = !held[static_cast<std::size_t>(n)] && std::binary_search(vacated.begin(), vacated.end(), n);
    if (close) {
      ++closed;
      if (n <= Run_Flags.Refined_Parameter_Count) ++closed_refined;
      if (n <= Codeword_State.Maximum_Lcode) ++closed_decoded;
    } else {
      new_number[static_cast<std::size_t>(n)] = n - closed;
    }
  }
  if (closed == 0) return;
  // The file's number of each new number: the composition of every closing.
  std::vector<int>& file = Codeword_State.File_Numbers;
  std::vector<int> renumbered(static_cast<std::size_t>(top - closed) + 1, 0);
  for (int n = 1; n <= top; ++n) {
    const int to = new_number[static_cast<std::size_t>(n)];
    if (to > 0) renumbered[static_cast<std::size_t>(to)] = n < static_cast<int>(file.size()) ? file[static_cast<std::size_t>(n)] : n;
  }
  file = std::move(renumbered);
  Walk_All_Items([&new_number, top](float&, float&, int& number) {
    if (number >= 1 && number <= top) number = new_number[static_cast<std::size_t>(number)];
  });
  Parameter_Vector_Type& pv = Parameter_Vector;
  std::vector<float> start(static_cast<std::size_t>(top) + 1, 0.0f);
  for (int n = 1; n <= top; ++n)
    if (pv.VALX.contains({n})) start[static_cast<std::size_t>(n)] = pv.VALX(n);
  move_down(pv.VALX, new_number, closed);
  move_down(pv.NUMPAR, new_number, closed);
  move_down(pv.VLIM1, new_number, closed);
  move_down(pv.VLIM2, new_number, closed);
  move_down(pv.NAMPAR, new_number, closed);
  renumber_limit_lines(new_number);
  renumber_linear_restraints(new_number, start);
  Run_Flags.Refined_Parameter_Count -= closed_refined;
  Codeword_State.Maximum_Lcode -= closed_decoded;
}

}  // namespace codewords_detail

}  // namespace tlvr::engine
