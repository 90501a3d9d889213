// Refinement-code cells: the codeword rule (the engine's), the states of
// codewords by one count of the model's parameter numbers, and the grid
// cells that show them.
#include "morvet_refinement_codes.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;

namespace {

// Serves both tests on a codeword, near 0 and near 1: 0.0005 counts as zero and 1.0005 as one.
constexpr float zero_tolerance = 0.001f;

// The model's codewords, set by set, handed to `visit`.
template <class Visit>
void visit_model_codewords(Visit&& visit) {
  const int nph = std::clamp(en::Run_Flags.Nph, 0, en::Max_Phases);
  // Atoms of all phases share one run of slots, so the counter is not reset between phases. With 3
  // atoms in phase 1 and 2 in phase 2, the second phase has slots 4 and 5.
  int slot = 0;
  for (int ph = 1; ph <= nph; ++ph) {
    const int nat = std::max(0, tlvr::at1(en::Phase_Flags, ph).Nat);
    for (int a = 1; a <= nat && slot < en::Max_Atoms; ++a) {
      ++slot;
      for (int k = 1; k <= en::Atom_Parameter_Slots; ++k) visit(en::Atom_Parameters.Atom_Code(slot, k));
    }
    const en::Phase_Block_Type& block = tlvr::at1(en::Phase_Blocks, ph);
    // The stored count is held between zero and the rows the block has, so the loop cannot run
    // past the array.
    const int nvk = std::min<int>(std::max(0, tlvr::at1(en::Phase_Flags, ph).Nvk),
                                  static_cast<int>(block.K_Vector_Code.size()));
    for (int v = 0; v < nvk; ++v)
      for (float c : block.K_Vector_Code[static_cast<std::size_t>(v)]) visit(c);
  }
  // The smallest of the three limits is used, so the loops stay within both the model's patterns
  // and the allocated ones.
  const int patterns = std::min({std::max(0, en::Dimension_Limits.NPATT), en::Max_Patterns,
                                 en::Profile_Parameters.Patterns()});
  for (int p = 1; p <= patterns; ++p) {
    for (int ph = 1; ph <= nph; ++ph)
      for (int k = 1; k <= en::Profile_Parameter_Slots; ++k) visit(en::Profile_Parameters.Profile_Code(ph, k, p));
    for (int k = 1; k <= en::Global_Parameter_Slots; ++k) visit(en::Global_Parameters.Global_Code(k, p));
  }
}

}  // namespace

// An unknown state gives -1, on which Refine_Code_Put leaves the colour of the cell alone.
int State_Colour(std::string_view state) {
  if (state == state_constrained) return gk::IRGB(255, 0, 0);
  if (state == state_refined) return gk::IRGB(0, 0, 255);
  if (state == state_fixed) return gk::IRGB(0, 0, 0);
  return -1;
}

float Make_Codeword(int number, float multiplier) { return en::Encode_Codeword(number, multiplier); }

Codeword_Parts Split_Codeword(float codeword) {
  const en::Decoded_Codeword d = en::Decode_Codeword(codeword);
  return {d.number, d.multiplier};
}

// Takes a snapshot of the model: codewords changed later are not seen until a new object is built.
// Numbers of zero or below are skipped.
Codeword_Counts::Codeword_Counts() {
  std::unordered_map<int, int> counts;
  int highest = 0;
  visit_model_codewords([&](float c) {
    const int n = Split_Codeword(c).number;
    if (n <= 0) return;
    ++counts[n];
    highest = std::max(highest, n);
  });
  // Numbers run from 1 up to the parameters of the model: a dense table.
  counts_.assign(static_cast<std::size_t>(highest) + 1, 0);
  // The numbers 1, 1 and 3 give a highest of 3 and the table 0, 2, 0, 1. Entry 0 stays unused.
  for (const auto& [n, k] : counts) counts_[static_cast<std::size_t>(n)] = k;
}

int Codeword_Counts::count(int number) const {
  if (number <= 0 || number >= static_cast<int>(counts_.size())) return 0;
  return counts_[static_cast<std::size_t>(number)];
}

// The tests run from special to general: zero is fixed, one is refined without a number, and only
// a numbered codeword needs the count. Two or more uses in the model make it constrained.
std::string Codeword_State(float codeword, const Codeword_Counts& counts) {
  const float a = std::fabs(codeword);
  // Written as a negation so that a value that is not a number also counts as fixed.
  if (!(a > zero_tolerance)) return std::string(state_fixed);
  if (std::fabs(a - 1.0f) <= zero_tolerance) return std::string(state_refined);
  const int n = Split_Codeword(codeword).number;
  if (n == 0) return std::string(state_refined);
  return std::string(counts.count(n) >= 2 ? state_constrained : state_refined);
}

std::string Codeword_State(float codeword) {
  // The states that need no count are given without one.
  const float a = std::fabs(codeword);
  if (!(a > zero_tolerance)) return std::string(state_fixed);
  if (std::fabs(a - 1.0f) <= zero_tolerance || Split_Codeword(codeword).number == 0)
    return std::string(state_refined);
  // Walks the whole model on each call. For many cells, build one Codeword_Counts and use the
  // other overload.
  return Codeword_State(codeword, Codeword_Counts());
}

int Count_Shared_Codewords(float codeword) {
  const int n = Split_Codeword(codeword).number;
  if (n == 0) return -1;
  // One is taken off for the codeword itself: a number used three times is shared with 2 others.
  // Codewords without a number gave -1 above.
  return Codeword_Counts().count(n) - 1;
}

// A parameter takes two columns, the value and, to its right, the check box, which is set for any
// state but fixed.
void Refine_Code_Put(int grid, int column, int row, float value, std::string_view state, const std::string& format) {
  const int colour = State_Colour(state);
  if (colour >= 0) gk::WGridColourCell(grid, column, row, colour, -1);
  gk::WGridPutCellReal(grid, column, row, value, format);
  gk::WGridPutCellCheckBox(grid, column + 1, row, state == state_fixed ? 0 : 1);
}

void Codeword_From_Check(int grid, int column, int row, float& codeword) {
  int checked = 0;
  gk::WGridGetCellCheckBox(grid, column, row, checked);
  // Unchecking drops the codeword with its number. Checking writes 1 only over a zero, so an
  // existing number and multiplier survive.
  if (checked == 0)
    codeword = 0.0f;
  else if (std::fabs(codeword) < zero_tolerance)
    codeword = 1.0f;
}

// Acts only when the cell left is the cell entered and its column is a multiple of step: with step
// 2, check boxes are in columns 2, 4, 6 and values in 1, 3, 5. Working_Cell must already hold the
// codeword and value of this cell.
void Refine_Code_Get(int grid, Grid_Cell left, Grid_Cell entered, int step, const std::string& format) {
  if (left.column != entered.column || left.row != entered.row) return;
  if (step <= 0 || entered.column < 2 || entered.row < 1 || entered.column % step != 0) return;
  Working_Code_Cell& w = Working_Cell;
  Codeword_From_Check(grid, entered.column, entered.row, w.codeword);
  gk::InfoError(1);
  float value = w.value;
  gk::WGridGetCellReal(grid, entered.column - 1, entered.row, value);
  if (gk::InfoError(1) != gk::ErrNone) return;
  w.value = value;
  w.state = Codeword_State(w.codeword);
  Refine_Code_Put(grid, entered.column - 1, entered.row, w.value, w.state, format);
}

void Refine_Code_Get(const gk::Win_Message& message, int step, const std::string& format) {
  const Grid_Cell cell{message.x, message.y};
  // Passing the same cell twice always meets the first test of the other overload.
  Refine_Code_Get(message.value2, cell, cell, step, format);
}

void Drop_Further_Codewords(int phase, int kept, int held) {
  if (phase < 1 || phase > std::min(en::Run_Flags.Nph, en::Max_Phases)) return;
  const int patterns = std::min({std::max(0, en::Dimension_Limits.NPATT), en::Max_Patterns,
                                 en::Profile_Parameters.Patterns()});
  // Clears the codes of the slots after the kept ones in each pattern: kept 2 and held 5 clear
  // offsets 3, 4 and 5 from First_Free_Slot_Default. The values themselves are not touched.
  const int last = std::min(en::First_Free_Slot_Default + held, en::Profile_Parameter_Slots);
  for (int p = 1; p <= patterns; ++p)
    for (int slot = en::First_Free_Slot_Default + std::max(kept, 0) + 1; slot <= last; ++slot)
      en::Profile_Parameters.Profile_Code(phase, slot, p) = 0.0f;
}

// Changes the state shown but not the number, which is read from the cell and put back. An
// unreadable cell is left as it is.
void Put_Cell_State(int grid, int column, int row, std::string_view state, const std::string& format) {
  gk::InfoError(1);
  float value = 0.0f;
  gk::WGridGetCellReal(grid, column, row, value);
  if (gk::InfoError(1) != gk::ErrNone) return;
  Refine_Code_Put(grid, column, row, value, state, format);
}

}  // namespace tlvr::editor
