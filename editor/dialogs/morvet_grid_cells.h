// What the parameter grids share beyond the refinement-code cells: the text
// each value cell was loaded with, so that a number the cell shows with
// fewer digits than the model holds is kept when the user leaves the cell as
// it was loaded; reading a value cell with its check box; the count of a
// spinner; a grid's cells put in a refinement state.
#pragma once

#include <map>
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
  // when the cell does not read.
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
  Loaded_Cells cells;

 private:
  struct Taken {
    int slot;
    float value, code;
  };
  int phase_, pattern_;
  std::vector<int> shown_;
  std::vector<Taken> taken_;
};

// A text cell, stripped and cut to `width`; false when it is blank.
bool Read_Text_Cell(int grid, int column, int row, std::string& text, std::size_t width);
// An integer cell within low..high; false (the value unchanged) otherwise.
bool Read_Integer_Cell(int grid, int column, int row, int& value, int low, int high);

// The value of an integer field of the current dialog; false when it does not
// read or lies outside low..high.
bool Read_Count(int field, int low, int high, int& count);

// "Refine All" / "Fix All" over the value columns first, first + step, ...,
// up to last of rows 1..rows: each cell that reads is put with the state.
void Put_Grid_State(int grid, int rows, int first, int last, int step, std::string_view state, const std::string& format);

// "Phase " and the number in two characters and two blanks; "Pattern " and
// the number in one character and a blank (the title parts of the
// phase-and-pattern dialogs).
std::string Phase_Label(int phase);
std::string Pattern_Label(int pattern);

}  // namespace tlvr::editor
