// Pattern loading: the one entry of every raw data file into the store, its
// format table and the contract of its readers, the column-file reader of
// formats 1 and 16, and the loader's helpers.
#pragma once

#include <istream>
#include <memory>
#include <string>

namespace vantor {

// The shared input channel: the data file the loader opened, handed to the
// reader of its format. Readers read lines from it and may reopen the file.
class Data_Channel {
 public:
  // Opens the file; false when it cannot be, and for a name of something
  // that is no file of data (a directory, a device, a pipe, which would be
  // read without end) or one without read permission (opening_failure says
  // why).
  bool open(const std::string& name);
  void close();
  bool is_open() const { return in_ != nullptr; }
  std::istream& stream() { return *in_; }
  // Reads the next line (tabs left as they are, a final carriage return
  // dropped): 0, or -1 at the end of the file.
  int next(std::string& line);
  // Back to the first line.
  bool rewind();
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<std::istream> in_;
  std::string name_;
  unsigned lines_read_ = 0;
};
Data_Channel& data_channel();

// While a file is read the window keeps answering: every 50 ms of reading
// the messages already queued are served, so that it repaints and follows a
// new size, while the plot's mouse routine is released, menu and toolbar
// commands are dropped and a close waits (the store is half written). One
// lives for the length of a load.
class Window_Served_While_Reading {
 public:
  Window_Served_While_Reading();
  ~Window_Served_While_Reading();
  Window_Served_While_Reading(const Window_Served_While_Reading&) = delete;
  Window_Served_While_Reading& operator=(const Window_Served_While_Reading&) = delete;
};
// Whether a load is in progress (its commands and closes are held off).
bool reading_in_progress();
// Serves the window when 50 ms have passed since it was last served during
// the load in progress; nothing outside a load.
void serve_window_while_reading();
// The data channel opened on a file named by a reader: a file that does not
// open gives "! ERROR OPENING THE " name " FILE !" and Lecture_ok false.
bool open_data_channel(const std::string& name);
// Whether something stands under the name that is no file to read (a
// directory, a device, a pipe, a file without read permission): a reader
// refuses it before it opens it, as opening a pipe waits for a writer.
bool unreadable_input(const std::string& name);
// The box text of a data file that does not open: "! ERROR OPENING THE " name
// " FILE !", or for one that stands but cannot be read "! " name " cannot be
// read: it is a pipe, not a regular file !" (the reason of the refusal).
std::string opening_failure(const std::string& name);

// Loads vp.current_file_name in the format vp.Num_file_format as the next
// pattern (or block of patterns); Lecture_ok tells the outcome.
void lecture_fichier();
// Skips the leading comment lines (lines beginning "!", "#", "'", "rem" in
// any case, blank lines) of the open channel.
void lecture_lignes_commentaires(const std::string& file_name);
// Reports a file holding more points than MaxPoints; Lecture_ok false.
void increase_maxpoints(int points);
// The axis legends of the loaded data.
void definition_legendes();
// Pattern 1 back from the snapshot the loader took of it.
void odrin_file_features();
// The reader of formats 1 (columns) and 16 (.spc).
void lecture_fichier_format1();

// The fitting procedure's profile (.XRF) on the open channel: observed,
// calculated, difference and background as patterns 1 to 4, the reflections
// (position, Posr value) as pattern 5, and their intensity, FWHM and eta in
// vp.xrf_peak_list; the title goes to the main legend. A damaged or short file
// fails with its line and changes neither the patterns nor the list.
void lecture_fichier_xrf();

// The buffer list vp.current_file_name: its COMMENT or TITLE text into
// vp.legend_buf_text and the paths of the data files it names (relative to
// vp.data_directory unless absolute) as the paths of patterns 1 to k.
void lecture_fichier_tampon();

// The XYY table vp.current_file_name (tab-separated; line 1 the labels, X
// first, a "sig(" label the sigmas of the column before it): each block of
// lines whose first Y value stands in one column a pattern named after that
// column. The table is read whole first; patterns of as many rows as the
// store holds (the larger of its points and those of the settings) are
// taken, and the store is then sized again to hold the table, with room for
// 1000 patterns of 1000 points at least. With `reset_plot` the plot is reset
// (reinitialisation) only then. A damaged line (a value that does not read
// or is no finite number) or a table beyond the store fails with its
// message and leaves the patterns shown as they were.
void lecture_fichier_xyy(bool reset_plot = false);
// The number of tab characters of a line (its columns less one).
int get_tab_nb(const std::string& line);

// The fitting procedure's profile as a results file (format 100): the .XRF
// file vp.current_file_name read as patterns 1 to 5, counted and marked as a
// fitting plot.
void lecture_rietveld_xrf();

// The command that asks for a reflection-position file and shows it.
void open_reflections_file();

// The reflection-position file vp.current_file_name: one position and its
// label per line into the slot after the loaded patterns (X) and the texts of
// vp.H_ref; a damaged line or a file beyond the store fails and changes
// neither.
void read_reflections_file();

// The name scheme "column " + n (I2) of a multi-column file.
std::string column_name(int column);

}  // namespace vantor
