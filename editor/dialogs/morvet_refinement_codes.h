// Refinement-code cells: how every parameter grid of the editor shows a
// refinable value and its codeword, answers a click on the value's check
// box, and turns the box back into a codeword when its dialog is confirmed.
//
// A value sits in a grid column, its check box in the next column. The
// value's text colour tells the state of its codeword: black "fixed", blue
// "refin", red "refco" (refined, and its parameter number shared with at
// least one other codeword of the model: a constrained value).
//
//     Codeword_Counts counts;                          // once per grid load
//     Refine_Code_Put(grid, 3, row, x, Codeword_State(code, counts), "(f10.5)");
//     ...
//     Codeword_From_Check(grid, 4, row, code);         // on OK
//
// The codeword rule is the engine's (the parameter it refines):
// number trunc(|c| / 10), multiplier the rest with the sign of c, so
// Split_Codeword(19.6) gives (1, 9.6) and Make_Codeword gives it back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlvr_gui_kit.h"

namespace tlvr::editor {

inline constexpr std::string_view state_fixed = "fixed";
inline constexpr std::string_view state_refined = "refin";
inline constexpr std::string_view state_constrained = "refco";

// The text colours of the three states.
int State_Colour(std::string_view state);  // -1 for a text that is none of them

struct Codeword_Parts {
  int number = 0;
  float multiplier = 0.0f;
};
// sign(m) (10 n + |m|), a multiplier of 0 counting as positive.
float Make_Codeword(int number, float multiplier);
Codeword_Parts Split_Codeword(float codeword);

// How many codewords of the model carry each parameter number, counted over
// the model's codeword sets once (per phase its atoms' 64 codes and its
// propagation vectors' components; per pattern the 1800 profile codes of
// every phase and the 300 global codes). A grid load or a click counts once
// and asks this table for every cell.
class Codeword_Counts {
 public:
  Codeword_Counts();  // counts the model as it is now
  int count(int number) const;

 private:
  std::vector<int> counts_;
};

// "fixed" for |c| <= 0.001, "refin" for |c| within 0.001 of 1 or a number 0,
// otherwise "refco" when two or more codewords of the model carry the
// number (c's own place included) and "refin" when fewer do.
std::string Codeword_State(float codeword, const Codeword_Counts& counts);
std::string Codeword_State(float codeword);
// The other codewords of the model that carry c's number; -1 when the
// number of c is 0.
int Count_Shared_Codewords(float codeword);

// Colours the value cell by the state, writes the value with the format and
// puts the check box in column + 1, ticked unless the state is "fixed". A
// state that is none of the three leaves the colour and ticks the box.
void Refine_Code_Put(int grid, int column, int row, float value, std::string_view state, const std::string& format);
// Unticked: 0; ticked and |c| < 0.001: 1; ticked otherwise: unchanged.
void Codeword_From_Check(int grid, int column, int row, float& codeword);

// The working cell of the click handler: the codeword it works on (left by
// the previous call or by a dialog that stored into it), the value and the
// state it found.
struct Working_Code_Cell {
  float codeword = 0.0f;
  float value = 0.0f;
  std::string state;
};
inline Working_Code_Cell Working_Cell;

// A cell of a grid: column and row from 1.
struct Grid_Cell {
  int column = 0;
  int row = 0;
};
// The answer to a change in the current dialog's grid: nothing unless the
// cell left and the cell entered are the same and its column is a multiple
// of `step`; then the box of that cell sets the working codeword (unticked
// 0; ticked: 1 when it was 0, else kept), the value one column to the left
// is read into the working value (nothing more when it does not read), and
// the value is shown again by the working codeword's state. The model is
// not touched.
void Refine_Code_Get(int grid, Grid_Cell left, Grid_Cell entered, int step, const std::string& format);
// The same for a field-changed message of a grid (the kit reports the cell
// the user changed, so left and entered are that cell).
void Refine_Code_Get(const gui_kit::Win_Message& message, int step, const std::string& format);

// A phase's further parameters (its mode amplitudes too) cut from `held` to
// `kept`: the codewords of the slots that leave go in every pattern (their
// values and names stay for a count raised again), so that the numbers
// only they carried close when the model is derived again.
void Drop_Further_Codewords(int phase, int kept, int held);

// "Refine All" and "Fix All" on one value cell: when the cell reads, it is
// written again with the state, which ticks or clears its box; a cell that
// does not read keeps its state.
void Put_Cell_State(int grid, int column, int row, std::string_view state, const std::string& format);

}  // namespace tlvr::editor
