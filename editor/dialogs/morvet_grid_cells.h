// What the parameter grids share beyond the refinement-code cells: the text
// each value cell was loaded with, so that a number the cell shows with
// fewer digits than the model holds is kept when the user leaves the cell as
// it was loaded; reading a value cell with its check box; the count of a
// spinner; the text of a number refused; a grid's cells put in a refinement
// state.
#pragma once

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tlvr::editor {

class Loaded_Cells {
 public:
  // Notes the text the cell shows now (after its value was put).
  void note(int grid, int column, int row);
  // The cell into `value`: unchanged when the cell shows the text it was
  // loaded with, else the number it holds. False when the cell holds no
  // number (`value` then unchanged).
  bool read(int grid, int column, int row, float& value) const;
  // The value as `read` gives it and the codeword from the box in column + 1.
  bool read_pair(int grid, int column, int row, float& value, float& code) const;
  // The text the cell was loaded with (empty when it was not noted).
  std::string loaded(int grid, int column, int row) const;
  // Forgets the loaded texts of a grid: its cells are read as they show.
  void forget(int grid);
  void clear() { texts_.clear(); }

 private:
  std::map<std::pair<int, std::pair<int, int>>, std::string> texts_;
};

// The profile slots of a phase in a pattern as a dialog works on them: the
// model's values and codewords, the texts its cells were loaded with, and
// the values an OK has read, kept aside until every field has read.
class Phase_Pattern_Slots {
 public:
  Phase_Pattern_Slots(int phase, int pattern) : phase_(phase), pattern_(pattern) {}
  int phase() const { return phase_; }
  int pattern() const { return pattern_; }
  float& value(int slot) const;
  float& code(int slot) const;
  // Puts the slot into the value cell (its box in column + 1) and notes it.
  void put(int grid, int column, int row, int slot, const std::string& format);
  // Reads the cell and its box as the slot's new value and codeword; false
  // when the cell does not read (its refusal is then kept as `refused`).
  bool take(int grid, int column, int row, int slot);
  // The values taken, into the model.
  void store() const;
  // How many cells were taken so far (an OK notes it first: the takes of an
  // OK refused before are not its own).
  std::size_t takes() const { return taken_.size(); }
  // After an OK whose takes began at `first_take`: the slots put that
  // neither this OK took nor `also_stored` holds are parameters the model
  // chosen leaves out of the control file (a class of fewer terms, fewer
  // rules, a model switched off); their codewords go, so that the numbers
  // only they carried close when the model is derived again. Their values
  // stay.
  void drop_codes_left_out(std::size_t first_take, const std::vector<int>& also_stored = {}) const;
  // The slots taken from `first_take` on.
  std::vector<int> taken_slots(std::size_t first_take = 0) const;
  // The refusal of the last cell that did not read, by the engine's name of
  // its slot ("Scale_ph1_pat1 must be a number: x"); empty when all read.
  const std::string& refused() const { return refused_; }
  Loaded_Cells cells;

 private:
  struct Taken {
    int slot;
    float value, code;
  };
  int phase_, pattern_;
  std::vector<int> shown_;
  std::vector<Taken> taken_;
  std::string refused_;
};

// A text cell, stripped and cut to `width`; false when it is blank.
bool Read_Text_Cell(int grid, int column, int row, std::string& text, std::size_t width);
// An integer cell within low..high; false (the value unchanged) otherwise.
bool Read_Integer_Cell(int grid, int column, int row, int& value, int low, int high);

// The value of an integer field of the current dialog; false when it does not
// read or lies outside low..high.
bool Read_Count(int field, int low, int high, int& count);

// Why a number typed into a dialog was refused, for the error box: the name
// of the value, what it takes and the text it holds, as
//   "Cycles of refinement (NCY) must be a whole number from 0 to 100000: -3"
//   "Forced termination (Eps) must be a number: abc"
// (": nothing typed" for a blank field). A range of none takes any number.
struct Number_Range {
  double low = 0.0, high = 0.0;
};
std::string Refusal_Text(std::string_view name, bool whole, const std::optional<Number_Range>& range,
                         std::string_view shown);
// The refusal of a number field of the current dialog: the text it shows,
// with the range the kit holds for it unless `range` names a narrower one;
// `whole` for an integer field.
std::string Field_Refusal(int field, std::string_view name, bool whole,
                          const std::optional<Number_Range>& range = std::nullopt);
// The refusal of a number cell of a grid of the current dialog.
std::string Cell_Refusal(int grid, int column, int row, std::string_view name, bool whole = false,
                         const std::optional<Number_Range>& range = std::nullopt);

// The cells of a grid's rows read one after the other, keeping the refusal
// of the first that does not read; once one is refused the later reads do
// nothing and answer false. A cell is named by the title its column shows
// and the name of its row ("Rx of atom 2 (Fe1) of phase 1"); a number cell
// is refused by Cell_Refusal, a blank text cell as "The Label of atom 2 of
// phase 1 is blank". Value cells read through `cells` when given (a value
// shown with fewer digits than the model holds is kept).
class Row_Reads {
 public:
  explicit Row_Reads(const Loaded_Cells* cells = nullptr) : cells_(cells) {}
  // The name of the row the next reads are of.
  void row(std::string name) { row_ = std::move(name); }
  bool text(int grid, int column, int row, std::string& text, std::size_t width);
  // A whole number within low..high (the range the refusal names unless it
  // is all the integers).
  bool integer(int grid, int column, int row, int& value, int low = std::numeric_limits<int>::min(),
               int high = std::numeric_limits<int>::max());
  bool value(int grid, int column, int row, float& value);
  // The value and the codeword from the box in column + 1.
  bool pair(int grid, int column, int row, float& value, float& code);
  // A refusal found by the caller itself (the first one is kept).
  void refuse(std::string text);
  bool ok() const { return refused_.empty(); }
  const std::string& refused() const { return refused_; }

 private:
  std::string name(int grid, int column) const;
  const Loaded_Cells* cells_;
  std::string row_, refused_;
};

// "Cell beta of phase 1 in pattern 2": the value k (1..6: a, b, c, alpha,
// beta, gamma) of a phase's cell, as a refusal names it.
std::string Cell_Value_Name(int phase, int k, int pattern);

// "Shift axis, component k of phase 2": component c (0..2: h, k, l) of an
// axis of the phase typed in a grid, as a refusal names it.
std::string Axis_Component_Name(std::string_view axis, int component, int phase);

// "Refine All" / "Fix All" over the value columns first, first + step, ...,
// up to last of rows 1..rows: each cell that reads is put with the state.
void Put_Grid_State(int grid, int rows, int first, int last, int step, std::string_view state, const std::string& format);

// "Phase " and the number in two characters and two blanks; "Pattern " and
// the number in one character and a blank (the title parts of the
// phase-and-pattern dialogs).
std::string Phase_Label(int phase);
std::string Pattern_Label(int pattern);

}  // namespace tlvr::editor
