// What the windowed front ends of console programs (and the other windowed
// tools that edit a job in one form) share: an input file replaced whole or
// not at all, the start of the console program with its failure reported, a
// file shown in an editor window until the user closes it, and the question
// before the user's edits of a form are left.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tlvr::front_ends {

// Writes the lines to a temporary file beside `file` and renames it over
// `file`: a failed write leaves an old file whole. False when it failed.
bool write_lines_replacing(const std::string& file, const std::vector<std::string>& lines);

// Starts the program from its argument vector with the kit's flags and
// waits for it; a start that fails, or an exit status other than 0, is shown
// in the error box naming the program (and the status, with the program's
// last lines of output, which a hidden program shows nowhere else).
void run_and_report(const std::vector<std::string>& argv, int flags);

// Opens a child window of that title with the kit's editor on the file and
// takes messages until its close request arrives, then closes it. A menu
// command of the main window meanwhile is not carried out, nor is the main
// window's close request, and an information box says so
// (Command_Waits_For_View_Text); other messages are dropped. The window is
// of the kit's default size unless one is given.
void view_until_closed(const std::string& file, const std::string& title, int width = -1, int height = -1);
std::string Command_Waits_For_View_Text(const std::string& title);

// What a loaded dialog of the program's resources shows, control by
// control: the text of every field, whether each check box is ticked and
// each radio button chosen, the entry chosen in each list and the text of
// every grid cell, the controls in `skip` aside. Two equal lists: the user
// changed nothing of the form between them.
std::vector<std::string> form_contents(int dialog, const std::vector<int>& skip = {});

// A grid of a loaded dialog as the dialog's resource gives it: its rows,
// every cell blank and no row labelled. A job with no rows for the grid
// shows it so, none of the rows of the job shown before. The current dialog
// stays the current one.
void grid_as_loaded(int dialog, int grid);

// The values behind the numbers a form shows. A form's format rounds (x/a
// in F10.4, a k-vector in F9.5): each value put is kept with the text the
// control shows for it, so that a read of a control that still shows that
// text gives the value itself, and only what the user typed is read from
// the text. The reads leave the kit's error status as the read of the text
// set it, and say whether the control shows the text it was given.
struct Shown_Values {
  // Forgets every value put (a new job is shown).
  void clear();
  // A real into a grid cell or a real field of the current dialog.
  void put_cell(int grid, int column, int row, float value, const std::string& format = "");
  void put_real(int field, float value, const std::string& format = "");
  // A text of numbers into a text field (a cell, a matrix by rows).
  void put_numbers(int field, const std::string& text, const std::vector<float>& values);
  bool get_cell(int grid, int column, int row, float& value) const;
  bool get_real(int field, float& value) const;
  // The numbers behind the text a text field shows, when it shows the text
  // it was given (true); `values` is left alone otherwise.
  bool get_numbers(int field, const std::string& text, std::vector<float>& values) const;

 private:
  struct Shown {
    std::string text;
    std::vector<float> values;
  };
  // By dialog, control, column and row (0 and 0 for a field).
  std::map<std::tuple<int, int, int, int>, Shown> shown_;
  bool kept(const std::tuple<int, int, int, int>& key, const std::string& text, std::vector<float>& values) const;
};

// The current directory when made, entered again by restore() when it has
// changed since (a chooser that entered the folder of a file, then a cancel
// or a file refused).
class Kept_Directory {
 public:
  Kept_Directory();
  void restore() const;

 private:
  std::string directory_;
};

// The question before edits are left: "Do you want to save the changes ?"
inline constexpr const char* save_changes_question = "Do you want to save the changes ?";
// Whether edits may be left (a job opened or begun over them, the end of the
// program): without edits yes; otherwise the question, titled "Save", with
// Yes, No and Cancel: Yes runs `save` and is what it gives (false when it
// did not write the edits), No is true, and Cancel, Escape and the close box
// of the question are false, so that the caller keeps the edits.
bool edits_may_be_left(bool edited, const std::function<bool()>& save);

}  // namespace tlvr::front_ends
