// The graphics file and its template: the writer and the reader.
#include "graphics_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "font_texts.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "plot_file_values.h"
#include "reader_support.h"
#include "text_documents.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;
using namespace plot_values;

// The X legend of 2theta plots, and its form in the graphics file: "2q (",
// the degree sign and ")", which the Symbol typeface shows as 2θ (°).
constexpr std::string_view LEGEND_2THETA_HEAD = "2 Theta (deg.)";
// The writer puts this text in place of the 2theta legend and read_pgf compares a legend with it
// for equality, so both directions must go through this one constant. The degree sign is the
// single byte B0, not a UTF-8 pair.
const std::string SYMBOL_2THETA = std::string("2q (") + '\xB0' + ")";

// The order is that of position_record(k): 0 for X, 1 for Y, 2 for the main legend, 3 for the file
// name. read_pgf picks the same indices from the first letter of the line, so a label moved here
// must move there too.
constexpr const char* POSITION_LABELS[4] = {
    "#      X LEGEND POSITION AND ROTATION:     ", "#      Y LEGEND POSITION AND ROTATION:     ",
    "#   MAIN LEGEND POSITION AND ROTATION:     ", "#      FILENAME POSITION AND ROTATION:     "};
// Entry k goes with colour_field(k), and the key list in read_pgf holds the same nine names in the
// same order. A change of order in one place alone would give the colours to the wrong items.
constexpr const char* COLOUR_LABELS[9] = {
    "# MAIN TITLE COLOR       :  ", "# X LEGEND COLOR         :  ", "# Y LEGEND COLOR         :  ",
    "# X GRADUATIONS COLOR    :  ", "# Y GRADUATIONS COLOR    :  ", "# BACKGROUND SCREEN COLOR:  ",
    "# BACKGROUND TEXT COLOR  :  ", "# BACKGROUND PLOT COLOR  :  ", "# PLOT FRAME COLOR       :  "};

// What the writer keeps from one save to the next: the data kind and the
// Y-scale word, written again when no flag names them.
struct Writer_Memory {
  // With no data flag set, or for a microstructure plot with neither WHP_plot nor ASS_plot,
  // pgf_text leaves this value alone and writes the one of the save before, 0 at the start.
  int kind = 0;
  std::string scale;
};
Writer_Memory memory;

// When true, pgf_text adds one block after the Npat curves to hold the labels, numbered Npat + 1.
bool reflection_labels_shown() { return vp.indices_hkl.write || vp.write_position; }

const H_Ref_Type& reflection(int i) { return reflection_record(i); }

// "(A,1X,I2,4X,A)": the indices, the phase and the propagation vector.
std::string hkl_label(int i) {
  const H_Ref_Type& h = reflection(i);
  return fio::fmt("(A,1X,I2,4X,A)", trimmed(h.hkl), h.i_phase, k_text(h));
}

// The text of a reflection-label row: its indices when they are shown, two
// blanks, its position (and d-spacing) when positions are shown.
std::string reflection_label(int i, float x, float lambda) {
  std::string a, b;
  if (vp.indices_hkl.write) a = hkl_label(i);
  if (vp.write_position) {
    const int phase = reflection(i).i_phase;
    // Without a wavelength of at least vp.eps, or with an X_space other than 1, the row gets the
    // bare position in F12.4. Otherwise the flags of the reflection's own phase go with the
    // position, so two phases in one plot may be labelled differently.
    if (lambda < vp.eps || vp.X_space != 1)
      b = fio::fmt("(F12.4)", x);
    else
      b = reflection_position_text(x, lambda, phase_flag(vp.write_position_reflexion, phase, true),
                                   phase_flag(vp.write_d_reflexion, phase, false));
  }
  return trimmed(a) + "  " + trimmed(b);
}

// An index outside the array gives 0 instead of an access past its end, so callers may ask for a
// second Y column or a sigma column that does not exist.
double value_at(const Array2<double>& a, int i, int p) {
  return i >= 1 && i <= a.rows() && p >= 1 && p <= a.columns() ? a(i, p) : 0.0f;
}
// The count is held between 0 and the rows of vp.X, since the loops that use it index X and Y
// directly. A count of 5000 with 4000 rows gives 4000, and a curve number outside the count array
// gives 0.
int count_in(int p) {
  if (p < 1 || p > vp.nombre_de_points.size()) return 0;
  return std::clamp(vp.nombre_de_points(p), 0, vp.X.rows());
}

// The data head and rows of curve block p.
struct Block_Data {
  // The rows are gathered before anything of them is written, because the NUMBER OF POINTS line
  // stands above them in the file and takes its number from their vector.
  std::string head;
  std::vector<std::string> rows;
};

std::string xy(float x, float y) { return fio::fmt("(2F15.7)", x, y); }
// The comment goes after the two numbers because labelled_block takes as label whatever follows
// the second word of the row. It may hold blanks itself, as "1 0 2" does.
std::string commented(float x, float y, const std::string& comment) {
  return xy(x, y) + "     " + trimmed(comment);
}

// The cases are tried from the most special to the plain X Y form and the first that fits returns,
// so their order matters: a curve with reflection labels, for instance, is written with them even
// if it also has sigmas. The head chosen here decides which reading routine data_block uses later.
Block_Data block_data(int p, bool label_block) {
  Block_Data d;
  // The size is tested before trace_pattern(4) is read, so a plot with fewer than four curves
  // never touches a missing element. Curve 4 must be drawn for curves 4 and up to count as
  // reflection marks.
  const bool profile = refinement_profile() && p >= 4 && vp.trace_pattern.size() >= 4 && vp.trace_pattern(4) &&
                       !vp.PX_Xtal;
  // The label block has the number Npat + 1 but no column of its own here: its count, X and Y all
  // come from column 4.
  if (profile && label_block) {
    // The reflection marks with their labels, at the heights the drawing
    // gave them (kept in the marks' own slot).
    d.head = "#   DATA: X Y TEXT";
    const float lambda = labels_wavelength();
    for (int i = 1; i <= count_in(4); ++i) {
      const double x = vp.X(i, 4);
      d.rows.push_back(commented(x, vp.Y(i, 4), reflection_label(i, x, lambda)));
    }
    return d;
  }
  // The count is taken for p itself and serves the cases below, apart from the label block of
  // positions, which counts its own column.
  const int n = count_in(p);
  if (profile) {
    d.head = "#   DATA: X Y COMMENT";
    for (int i = 1; i <= n; ++i) d.rows.push_back(commented(vp.X(i, p), vp.Y(i, p), hkl_label(i)));
    return d;
  }
  // Single-crystal plots carry the reflection in the comment. For F2calc against F2obs it is the
  // plain index label; for the other two kinds the value in the second Y column comes first, or 0
  // where there is no such column.
  if (vp.PX_Xtal && p == 1 && (vp.F2calc_F2obs_plot || vp.sintheta_plot || vp.Flipping_ratio_plot)) {
    d.head = "#   DATA: X Y COMMENT";
    for (int i = 1; i <= n; ++i) {
      const std::string comment =
          vp.F2calc_F2obs_plot ? hkl_label(i)
                               : fio::fmt("(1X,F12.4,5X,A,1X,I2,4X,A)", value_at(vp.Y, i, 2), trimmed(reflection(i).hkl),
                                          reflection(i).i_phase, k_text(reflection(i)));
      d.rows.push_back(commented(vp.X(i, 1), vp.Y(i, 1), comment));
    }
    return d;
  }
  if (p == 5 && vp.prof_fit_type.QUENDO) {
    d.head = "#   DATA: X Y COMMENT";
    for (int i = 1; i <= n; ++i) {
      // Points count from 1 and Profile_parameter from 0, hence the shift. A point beyond the end
      // of that vector is written with three zeros, so the row keeps its four-number comment.
      const auto k = static_cast<std::size_t>(i - 1);
      const std::array<float, 3> f = k < vp.Profile_parameter.size() ? vp.Profile_parameter[k]
                                                                     : std::array<float, 3>{};
      d.rows.push_back(
          commented(vp.X(i, 5), vp.Y(i, 5), fio::fmt("(1X,F10.4,3X,F10.2,2F8.4)", vp.X(i, 5), f[0], f[1], f[2])));
    }
    return d;
  }
  // special_pat and fichier_pgf_comm are set by data_block when a labelled file is read.
  // end_of_file puts the labels into the hkl of the reflection records, and this case writes them
  // out again, so a plot read and saved keeps its texts.
  if (p == vp.special_pat && vp.fichier_pgf_comm) {
    d.head = "#   DATA: X Y COMMENT";
    for (int i = 1; i <= n; ++i) d.rows.push_back(commented(vp.X(i, p), vp.Y(i, p), trimmed(reflection(i).hkl)));
    return d;
  }
  if (label_block && vp.write_position) {
    d.head = "#   DATA: X Y TEXT";
    // Outside a refinement profile the label positions lie in the column after the plotted curves.
    // The X value is written a third time as the text of the label, since there are no indices to
    // show here.
    const int k = vp.nb_pattern_to_plot + 1;
    for (int i = 1; i <= count_in(k); ++i)
      d.rows.push_back(fio::fmt("(3F15.7)", vp.X(i, k), vp.Y(i, k), vp.X(i, k)));
    return d;
  }
  const bool in_store = p >= 1 && p <= vp.X.columns();
  // A curve gets the three-column form by its own sigma flag together with sigma_arrays, or, when
  // it is the only curve, as soon as error bars are drawn.
  if (in_store && ((p <= vp.sigma.size() && vp.sigma(p) && vp.sigma_arrays) || (vp.Npat == 1 && vp.trace_sigma))) {
    d.head = "#   DATA: X Y SIGY";
    // A curve numbered above the last sigma column uses that last column. With no sigma column at
    // all the index is 0, for which value_at gives 0.
    const int column = std::min(p, vp.sigY.columns());
    for (int i = 1; i <= n; ++i)
      d.rows.push_back(fio::fmt("(3F15.7)", vp.X(i, p), vp.Y(i, p), value_at(vp.sigY, i, column)));
    return d;
  }
  d.head = "#   DATA: X Y ";
  // A curve outside the store gets the head with no rows, and its count line then says 0.
  if (in_store)
    for (int i = 1; i <= n; ++i) d.rows.push_back(xy(vp.X(i, p), vp.Y(i, p)));
  return d;
}

// The file of curve p as its block names it: the file a data pattern was
// read from, else the program's file of the curve in the data directory.
std::string block_file_name(int p) {
  // The file a curve was read from is used only outside the refinement, microstructure and XRF
  // kinds. For those three the name is built from data_directory and current_file.
  if (!vp.file_type.RIETVELD && !vp.file_type.MIC && !vp.file_type.XRF && p <= vp.data_file.size() &&
      !trimmed(vp.data_file(p).path).empty())
    return trimmed(vp.data_file(p).path);
  // A blank current_file gives an empty name, on which curve_block leaves out the FILE NAME line
  // instead of writing a folder alone.
  if (trimmed(vp.current_file).empty()) return std::string();
  return trimmed(vp.data_directory) + trimmed(vp.current_file);
}

void curve_block(std::ostream& out, int p, bool label_block, bool template_file) {
  // The folder is kept here and put back once the file name is formed, so a save leaves
  // vp.data_directory as it found it whatever the calls in between do to it.
  const std::string directory = vp.data_directory;
  const bool in_store = p <= vp.pattern.size() && p <= vp.data_file.size() && p <= vp.trace_pattern.size();
  // This comes before the vp.current_* values are written further down. A curve outside the store
  // skips the call, and the values then standing in vp are written for it.
  if (in_store) get_plot_features(p);
  out << "#" << std::string(128, '-') << "\n";
  out << fio::fmt("(A,I6)", "# >>>>>>>> PATTERN #: ", p) << "\n";
  const std::string file = block_file_name(p);
  vp.data_directory = directory;
  if (!template_file && !file.empty()) out << "#        FILE NAME  : " << item_text(file) << "\n";
  const std::string title = in_store ? trimmed(vp.data_file(p).name) : std::string();
  if (!title.empty()) out << "#            TITLE  : " << item_text(title) << "\n";
  Block_Data data;
  if (!template_file) {
    data = block_data(p, label_block);
    // The count is that of the rows that follow.
    out << fio::fmt("(A,I10)", "#  NUMBER OF POINTS : ", static_cast<int>(data.rows.size())) << "\n";
  }
  // The label block has no marker or line of its own, so marker, size, style and pen width are
  // written as 0 and the colour as that of value 0.
  out << fio::fmt("(A,I6)", "#            MARKER : ", label_block ? 0 : vp.current_type) << "\n";
  out << fio::fmt("(A,F6.1)", "#              SIZE : ", label_block ? 0.0f : vp.current_size) << "\n";
  out << "#          RGBCOLOR : " << (label_block ? get_rgb_color(0) : get_rgb_color(vp.current_color)) << "\n";
  out << fio::fmt("(A,I6)", "#             STYLE : ", label_block ? 0 : vp.current_style) << "\n";
  out << fio::fmt("(A,I6)", "#         PEN WIDTH : ", label_block ? 0 : vp.current_pen_width) << "\n";
  // A template holds only the look of the curves. Its blocks end here with no count and no data,
  // and end_of_file accepts such blocks by skipping the curves without data.
  if (template_file) return;
  out << data.head << "\n";
  for (const std::string& row : data.rows) out << row << "\n";
}

// Builds the whole file in memory, header first and then one block a curve. It is not free of side
// effects: it may set vp.X_space and the remembered kind and scale, and it calls get_plot_features
// for the curves it writes.
std::string pgf_text(bool template_file) {
  std::ostringstream out;
  out << (template_file ? "# PRF template file created by Vantor:" : "# .PGF (Vantor Graphics file) created by Vantor:")
      << "\n";
  // Called before the date and time are read from general_parameters just below.
  date_time_log_line();
  const std::string& d = general_parameters.date;
  const std::string& t = general_parameters.time;
  // The date is cut as year, month and day without separators and written day first; a time of
  // 142530 becomes 14:25:30. Both strings must have their full length, since substr throws when
  // its start lies past the end.
  out << "# " << d.substr(6, 2) << "-" << d.substr(4, 2) << "-" << d.substr(0, 4) << "  at " << t.substr(0, 2)
      << ":" << t.substr(2, 2) << ":" << t.substr(4, 2) << "\n";
  out << "#\n";
  // Microstructure plots are written with X_space 0 whatever it was, and the kind tells the two
  // plots apart: -1 for WHP_plot, -2 for ASS_plot. x_space_line sets the same flags from these
  // numbers.
  if (vp.file_type.MIC) {
    vp.X_space = 0;
    if (vp.WHP_plot) memory.kind = -1;
    else if (vp.ASS_plot) memory.kind = -2;
  } else if (vp.data_2theta) {
    memory.kind = 0;
  } else if (vp.data_tof) {
    memory.kind = 1;
  } else if (vp.data_energy) {
    memory.kind = 2;
  }
  // Two fields of three characters: X_space 1 with kind 2 gives "  1  2", which x_space_line reads
  // back as an energy pattern.
  out << "# X SPACE:         " << fio::fmt("(2I3)", vp.X_space, memory.kind) << "\n";
  if (vp.scale_Y.linear) memory.scale = "LINEAR";
  else if (vp.scale_Y.log) memory.scale = "LOG";
  else if (vp.scale_Y.sqrt) memory.scale = "SQRT";
  out << "# Y SCALE:         " << memory.scale << "\n";
  out << "# MAIN LEGEND TEXT: " << trimmed(vp.legend_main.text) << "\n";
  // Only the start of the legend is compared, so a legend that goes on after "2 Theta (deg.)" is
  // also written in the symbol form, without its further text.
  const bool two_theta = vp.legend_X.text.compare(0, LEGEND_2THETA_HEAD.size(), LEGEND_2THETA_HEAD) == 0;
  out << "# X LEGEND TEXT   : " << (two_theta ? SYMBOL_2THETA : trimmed(vp.legend_X.text)) << "\n";
  out << "# Y LEGEND TEXT   : " << trimmed(vp.legend_Y.text) << "\n";
  for (int k = 0; k < 4; ++k) out << position_text(POSITION_LABELS[k], position_record(k)) << "\n";
  out << "# XMIN XMAX:           " << limits_text('X') << "\n";
  out << "# YMIN YMAX:           " << limits_text('Y') << "\n";
  // No more regions are written than both limit arrays hold, and the number line gives this
  // reduced count. The reader takes exactly that many lines after it, so number and lines must
  // agree.
  const int regions = std::min(vp.nombre_de_regions_exclues, std::min(vp.ALOW.size(), vp.AHIGH.size()));
  if (vp.nombre_de_regions_exclues != 0) {
    out << "# NUMBER OF EXCLUDED REGIONS: " << fio::fmt("(I3)", std::max(regions, 0)) << "\n";
    for (int i = 1; i <= regions; ++i)
      out << fio::fmt("(A,I2,A,2F15.5)", "#        EXCLUDED REGION ", i, ": ", vp.ALOW(i), vp.AHIGH(i)) << "\n";
  }
  out << "# X AND Y GRADUATIONS: " << graduations_text() << "\n";
  out << "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name): " << write_text_flags() << "\n";
  out << "# GRID (X and Y):          " << grid_text() << "\n";
  out << "# FRAME FEATURES:          " << frame_text() << "\n";
  out << (vp.trace_sigma ? "# DRAW ERROR BARRS       :  Y" : "# DRAW ERROR BARRS       :  N") << "\n";
  for (int k = 0; k < 9; ++k) out << COLOUR_LABELS[k] << get_rgb_color(colour_field(k)) << "\n";
  write_text_fonts(out, "pgf");
  const bool labels = reflection_labels_shown();
  // This number counts every curve of the plot, also those left out further down because they are
  // not drawn. The reader uses it as a limit and ends with the number of blocks it really met.
  const int n = vp.Npat + (labels ? 1 : 0);
  out << "# NUMBER OF PATTERNS:       " << fio::fmt("(I6)", n) << "\n";
  for (int step = 0; step < n; ++step) {
    // In reverse order the blocks run from the last to the first: three curves with labels give 4,
    // 3, 2, 1, the label block leading. The reader numbers blocks by their place in the file, not
    // by the number written in them.
    const int p = vp.plot_in_positive_order ? step + 1 : n - step;
    const bool label_block = labels && p == vp.Npat + 1;
    // Curves not plotted are left out of a graphics file; a template holds
    // every curve.
    if (!template_file && !label_block && p <= vp.trace_pattern.size() && !vp.trace_pattern(p)) continue;
    curve_block(out, p, label_block, template_file);
  }
  out << "# END OF FILE\n";
  return out.str();
}

// A name for the scratch file of a save, beside the file.
std::string scratch_name(const std::string& path) { return path + ".part~"; }

}  // namespace

// Without a program folder the name is a bare one, which lies in the current directory.
std::string last_pgf_file() {
  const std::string directory = trimmed(vp.vantor_path_name);
  return directory.empty() ? std::string("last.pgf") : directory + separator + "last.pgf";
}

// The text goes to a scratch file beside the target and takes its name only when complete, so a
// full disk or a failed write leaves an earlier file of that name as it was. On failure the result
// is false and the scratch file is removed.
bool write_pgf_file(const std::string& path, bool template_file) {
  // The text is complete before any file is opened, so an exception while it is built leaves
  // nothing on the disk.
  const std::string text = pgf_text(template_file);
  const std::string scratch = scratch_name(path);
  std::error_code ec;
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // The stream is closed by hand because buffered text may reach the disk only now. A failure at
    // this point shows in the stream state tested next, while the destructor would hide it.
    out.close();
    if (!out) {
      std::filesystem::remove(scratch, ec);
      return false;
    }
  }
  // Scratch and target lie in the same folder, so this is a change of name within one file system.
  // The error_code form reports a failure in ec instead of throwing.
  std::filesystem::rename(scratch, path, ec);
  if (ec) {
    std::filesystem::remove(scratch, ec);
    return false;
  }
  return true;
}

void save_as_pgf(const std::string& mode) {
  // The modes are told apart by their first characters, so a longer word with the same start is
  // accepted. A mode of no known start does nothing.
  const bool last = mode.compare(0, 4, "last") == 0;
  const bool template_file = mode.compare(0, 12, "PRF_template") == 0;
  if (!last && !template_file && mode.compare(0, 4, "save") != 0) return;
  std::string file;
  if (last) {
    file = last_pgf_file();
  } else {
    const int scroll = template_file ? SCROLL_TEMPLATE : SCROLL_PGF;
    // The dialog starts from the name last used for this kind of file; templates and graphics
    // files keep separate ones.
    file = vp.scroll_name(scroll);
    const std::string title = template_file ? "Select a file name to create a PRF template file:"
                                            : "Select a file name to save the plot as Vantor graphic file:";
    const std::string filter = template_file ? "PRF template file (*.TPL)|*.TPL|" : "Vantor file (*.PGF)|*.PGF|";
    if (!rw::get_save_file_name(file, kit_text(title), vp.data_directory, kit_text(filter))) return;
    file = trimmed(file);
    if (file.empty()) return;
    // The extension goes to a file name without one (a dot in a folder
    // name does not count).
    std::string name, directory;
    get_name_directory(file, name, directory);
    // Any dot in the name counts as an extension: "run" becomes "run.PGF", while "run.1" stays as
    // it is.
    if (name.find('.') == std::string::npos) file += template_file ? ".TPL" : ".PGF";
    vp.scroll_name(scroll) = file;
    // The chosen name and its folder become current before the write is tried, so they stay so
    // even when the write fails.
    vp.current_file_name = file;
    get_name_directory(file, name, vp.data_directory);
  }
  if (!write_pgf_file(file, template_file)) {
    vp.ier = 1;
    gestion_des_erreurs(file, "! The file cannot be written !");
    return;
  }
  // The "last" save is silent on success and leaves the current file name and the data directory
  // alone. Its failure is still reported above.
  if (last) return;
  std::string name, directory;
  get_name_directory(file, name, directory);
  vp.info_text = name + " file has been created";
  vp.info_box = message_box(vp.info_text, "Vantor message:");
}

// ------------------------------------------------------------------ reader

namespace {

// A curve block as read: its declared count and the points of its data
// block (written into the store only when the whole file has read).
struct Curve_Read {
  int declared = -1;  // NUMBER OF POINTS of this file, -1 none yet
  // Becomes true when a data block of the curve has been read to its end. end_of_file leaves the
  // stored points and the count of a curve without it untouched.
  bool data = false;
  bool with_sigma = false;
  std::vector<double> x, y, s;
};

// The state of one reading: the lines held in memory, the place reached and the curves gathered so
// far. k is the number of the current curve, 0 before the first block, and curves always has k
// entries.
struct Pgf_Reader {
  std::vector<std::string> lines;
  std::size_t next = 0;
  std::string file;
  bool template_file = false;
  int k = 0;
  std::vector<Curve_Read> curves;
  std::vector<std::string> labels;  // of the last labelled block
  bool labels_read = false;
  // The first line that cleared Lecture_ok while the reading went on.
  std::string soft_failure;

  // next already points past the line just taken, so as a count from 1 it is the number of that
  // line: after the first get() it is 1.
  int line_number() const { return static_cast<int>(next); }
  bool get(std::string& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  }

  // A failure the reader reports itself, naming the file and the line.
  bool fail(const std::string& text) {
    // The result is handed straight back by the callers as their own, which is why failing steps
    // are written as "return r.fail(...)".
    return reading::own_message(text, "Vantor message: ERROR in file " + file,
                                " => ERROR in file  : " + file + " : " + text);
  }
  std::string at_line(const std::string& what) const {
    return "! Line " + std::to_string(line_number()) + ": " + what + " !";
  }
  bool bad_value(const std::string& key) { return fail(at_line("the value of " + key + " cannot be read")); }
  bool file_ended() {
    if (lines.empty()) return fail("! The file is empty !");
    return fail("! The file ends at line " + std::to_string(lines.size()) + " without its END OF FILE line !");
  }
  // A value that clears Lecture_ok while the reading goes on.
  void soft(const std::string& key) {
    // The text of the first such failure is kept while the flag stays cleared. If Lecture_ok has
    // been set again since, the newer text replaces it.
    if (soft_failure.empty() || vp.Lecture_ok) soft_failure = at_line("the value of " + key + " cannot be read");
    vp.Lecture_ok = false;
  }

  // Needs k of at least 1, as k - 1 would otherwise wrap to a huge index. The curve lines pass
  // check_pat_number first for this reason.
  Curve_Read& curve() { return curves[static_cast<std::size_t>(k - 1)]; }
};

// The line with its leading "#" and then ">" characters removed,
// left-adjusted.
std::string stripped_line(std::string line) {
  remove_character_left('#', line);
  remove_character_left('>', line);
  // The keys are compared at the very start of a line, so the blanks the writer puts before words
  // such as STYLE or MARKER to line up the colons have to go.
  return adjustl(line);
}

// The text after the first ":" up to its last non-blank character (the
// whole line without one).
std::string value_of(const std::string& line) {
  // Only the first colon separates, so a legend text such as "Run 3: cooling" keeps its own.
  const std::size_t colon = line.find(':');
  return trimmed(colon == std::string::npos ? std::string_view(line) : std::string_view(line).substr(colon + 1));
}

// The first item of a value: a quoted text taken whole (a doubled quote
// reads as one quote), else the text up to the first blank or comma. (The
// path separator of this system ends no item.)
std::string word_of(const std::string& value) {
  // 'it''s' gives it's, and "my file" in quotes keeps its blank, while unquoted it would give only
  // my. A quote that is never closed takes the rest of the value.
  const std::string v = adjustl(value);
  if (v.empty()) return std::string();
  if (v[0] == '"' || v[0] == '\'') {
    const char q = v[0];
    std::string w;
    for (std::size_t i = 1; i < v.size(); ++i) {
      if (v[i] == q) {
        if (i + 1 < v.size() && v[i + 1] == q) {
          w += q;
          ++i;
          continue;
        }
        break;
      }
      w += v[i];
    }
    return w;
  }
  return v.substr(0, v.find_first_of(" ,\t"));
}

// compare cuts the range at the end of the line, so a line shorter than the key simply does not
// match.
bool starts(const std::string& line, std::string_view key) { return line.compare(0, key.size(), key) == 0; }

// A number of a data row: the plain decimal forms at once, any other form
// (Fortran exponents among them) through the list-directed read; "nan",
// "inf" and a value beyond the reals (1e39) are no number.
bool number(std::string_view token, double& v) {
  const char* end = token.data() + token.size();
  double u = 0.0;
  const auto r = std::from_chars(token.data(), end, u);
  // The fast way counts only if the whole token was used. For "1.5D3" from_chars stops at the D,
  // and for "+1.5" it does not start at all, so both go on to the list-directed read. v is changed
  // only on success.
  if (r.ec == std::errc() && r.ptr == end) {
    if (!fio::within_single_precision(u)) return false;
    v = u;
    return true;
  }
  double w = 0.0;
  if (reading::list_values(token, w) != 0) return false;
  v = w;
  return true;
}

// The header of the next data row or the end: a line that begins with "#"
// ends the block before its count.
bool row_line(Pgf_Reader& r, std::string& line, int point, int n) {
  if (!r.get(line)) {
    r.file_ended();
    return false;
  }
  // Data rows never begin with "#", so such a line means the block is shorter than its count.
  // Stopping here keeps the headers of the next curve from being taken as points.
  if (adjustl(line).rfind('#', 0) == 0) {
    r.fail(r.at_line("the data block of pattern " + std::to_string(r.k) + " ends before its point " +
                     std::to_string(point) + " of " + std::to_string(n)));
    return false;
  }
  return true;
}

// The data block of two (or three, with sigma) values a point; each point
// starts on a new line and goes on over the next when a line holds fewer.
// A point that does not read is not stored.
bool numbers_block(Pgf_Reader& r, int n, bool with_sigma) {
  // Clearing first means that a second data block of the same curve replaces the first instead of
  // adding to it.
  Curve_Read& c = r.curve();
  c.x.clear(), c.y.clear(), c.s.clear();
  const std::size_t per_point = with_sigma ? 3 : 2;
  std::string line;
  double v[3] = {0, 0, 0};
  for (int i = 1; i <= n; ++i) {
    std::size_t got = 0;
    bool readable = true;
    // With two values a point, "1.0" and "2.0" on separate lines make one point. Values left on a
    // line after the point is full are dropped, since the next point starts on a new line.
    while (got < per_point) {
      if (!row_line(r, line, i, n)) return false;
      const std::vector<std::string_view> items = reading::value_words(line);
      for (std::size_t j = 0; j < items.size() && got < per_point; ++j) {
        if (!number(items[j], v[got])) {
          readable = false;
          break;
        }
        ++got;
      }
      if (!readable) break;
    }
    // The rest of the line is dropped with the point and the loop goes on at the next one. The
    // curve may so hold fewer than n points, and end_of_file therefore counts the stored ones.
    if (!readable) continue;
    c.x.push_back(v[0]);
    c.y.push_back(v[1]);
    c.s.push_back(with_sigma ? v[2] : 0.0);
  }
  c.with_sigma = with_sigma;
  return true;
}

// The labelled block: X, Y and the text after the second word of each line.
bool labelled_block(Pgf_Reader& r, int n) {
  Curve_Read& c = r.curve();
  c.x.clear(), c.y.clear(), c.s.clear();
  r.labels.clear();
  std::string line;
  for (int i = 1; i <= n; ++i) {
    if (!row_line(r, line, i, n)) return false;
    const std::string a = adjustl(line);
    // Only blanks part the words here, unlike in numbers_block. In "12.5 300 1 0 2" end1 is 4,
    // start2 is 5 and end2 is 8, so X is 12.5, Y is 300 and the label is "1 0 2".
    const std::size_t end1 = a.find(' ');
    const std::size_t start2 = end1 == std::string::npos ? std::string::npos : a.find_first_not_of(' ', end1);
    const std::size_t end2 = start2 == std::string::npos ? std::string::npos : a.find(' ', start2);
    double x = 0.0, y = 0.0;
    if (start2 == std::string::npos ||
        !number(std::string_view(a).substr(0, end1), x) ||
        !number(std::string_view(a).substr(start2, end2 == std::string::npos ? std::string::npos : end2 - start2), y))
      continue;
    // X, Y, sigma and label are added together, so after a skipped row label i still belongs to
    // stored point i.
    c.x.push_back(x);
    c.y.push_back(y);
    c.s.push_back(0.0f);
    r.labels.push_back(end2 == std::string::npos ? std::string() : adjustl(a.substr(end2)));
  }
  r.labels_read = true;
  c.with_sigma = false;
  return true;
}

// The curve lines need a curve block: "PATTERN NUMBER NOT DEFINED !" before
// the first.
bool check_pat_number(Pgf_Reader& r) {
  // Besides testing, this sets Lecture_ok: true when a block is open, false with a message when
  // none is. end_of_file later judges the flag as it then stands.
  if (r.k == 0) {
    vp.info_box = message_box("PATTERN NUMBER NOT DEFINED !", "Vantor message: " + trimmed(vp.current_file_name));
    vp.Lecture_ok = false;
    return false;
  }
  vp.Lecture_ok = true;
  return true;
}

// The X SPACE line; a microstructure kind other than -1 or -2 clears
// Lecture_ok and the reading goes on.
bool x_space_line(Pgf_Reader& r, const std::string& value) {
  int space = 0, kind = 0;
  // The kind is optional, so the values are counted first and one or two are read. A missing kind
  // counts as 0, which for X_space 1 means a 2theta pattern.
  const int n = count_of(value);
  if (n == 0) return r.bad_value("X SPACE");
  if (!(n == 1 ? read_values(value, space) : read_values(value, space, kind))) return r.bad_value("X SPACE");
  vp.X_space = space;
  switch (space) {
    case 0:
      vp.file_type.MIC = true;
      if (kind == -1) vp.WHP_plot = true, vp.ASS_plot = false;
      else if (kind == -2) vp.ASS_plot = true, vp.WHP_plot = false;
      else r.soft("X SPACE");
      break;
    case 1:
      // data_tof is set first and taken back by kinds 0 and 2. A kind outside 0 to 2 keeps it set
      // and leaves the other two flags as they were.
      vp.data_tof = true;
      if (kind == 0) vp.data_2theta = true, vp.data_tof = false, vp.data_energy = false;
      else if (kind == 1) vp.data_2theta = false, vp.data_energy = false;
      else if (kind == 2) vp.data_energy = true, vp.data_2theta = false, vp.data_tof = false;
      break;
    case 4: vp.sintheta_plot = true; break;
    case -1: vp.F2calc_F2obs_plot = true; break;
    case -2: vp.Flipping_ratio_plot = true; break;
    default: break;
  }
  return true;
}

bool y_scale_line(const std::string& value) {
  const std::string w = l_case(adjustl(value));
  // The new scale is built from all flags false, so choosing one drops the one before. An unknown
  // word returns before the copy and keeps the present scale.
  Y_Scale_Record s{false, false, false, false};
  if (w.rfind("linear", 0) == 0) s.linear = true;
  else if (w.rfind("log", 0) == 0) s.log = true;
  else if (w.rfind("sqrt", 0) == 0) s.sqrt = true;
  else return true;
  vp.scale_Y = s;
  return true;
}

bool excluded_regions(Pgf_Reader& r, const std::string& value) {
  int n = 0;
  if (count_of(value) == 0 || !read_values(value, n) || n < 0) return r.bad_value("NUMBER OF EXCLUDED REGIONS");
  // The number of regions the store can keep, set by the shorter of the two limit arrays.
  const int held = std::min(vp.ALOW.size(), vp.AHIGH.size());
  std::vector<std::pair<float, float>> regions;
  for (int i = 1; i <= n; ++i) {
    // All n lines are read even when fewer can be kept, so that reading goes on at the line after
    // the list. The lines are taken by place, not by key, and only the text after the colon
    // counts.
    std::string line;
    if (!r.get(line)) return r.file_ended();
    const std::string v = value_of(stripped_line(line));
    float lo = 0.0f, hi = 0.0f;
    if (count_of(v) == 0 || !read_values(v, lo, hi)) return r.bad_value("EXCLUDED REGION " + std::to_string(i));
    regions.emplace_back(lo, hi);
  }
  if (n > held) {
    vp.info_box = message_box("! " + std::to_string(n) + " excluded regions: only the first " +
                                  std::to_string(held) + " are kept !",
                              "Vantor warning!");
    regions.resize(static_cast<std::size_t>(held));
  }
  // The store is changed only here, after every region has read, so a bad line leaves the earlier
  // regions whole.
  vp.nombre_de_regions_exclues = static_cast<int>(regions.size());
  for (std::size_t i = 0; i < regions.size(); ++i) {
    vp.ALOW(static_cast<int>(i) + 1) = regions[i].first;
    vp.AHIGH(static_cast<int>(i) + 1) = regions[i].second;
  }
  return true;
}

// A font line; the 2theta legend's font written as "Symbol" keeps the face
// the X legend has (this system draws the θ in any face).
void font_line(const std::string& line, int& font, bool x_legend) {
  std::string text = line;
  if (x_legend && trimmed(vp.legend_X.text) == trimmed(vp.legend_2theta)) {
    // The face stands after the colon and its two blanks.
    const std::size_t colon = text.rfind(':');
    // One step over the colon and two over the blanks. Without a colon the position is npos, which
    // fails the size test that follows and leaves the line unchanged.
    const std::size_t at = colon == std::string::npos ? std::string::npos : colon + 3;
    if (at < text.size() && trimmed(std::string_view(text).substr(at, 20)) == "Symbol") {
      rw::Font_Data d;
      rw::get_font_data(vp.legend_X.font, d);
      std::string face = d.name;
      face.resize(20, ' ');
      // The face field is 20 characters wide and the new name is padded to it, so what stands
      // after it on the line keeps its column. The length is cut at the end of the text for a
      // shorter line.
      text.replace(at, std::min<std::size_t>(20, text.size() - at), face);
    }
  }
  read_font_params(text, font);
}

// The curve features of a template go to records apart from those of the plotted curves, so the
// same curve lines serve both files. A curve block must be open, as k is the index.
Pattern_Features_Type& feature_record(Pgf_Reader& r) {
  return r.template_file ? vp.PRF_pattern(r.k) : vp.pattern(r.k);
}

// One integer of a curve line into `target`.
template <class T>
bool curve_value(Pgf_Reader& r, const std::string& value, const std::string& key, T& target) {
  // The value is read into a local of the target's own type and copied only on success, so a bad
  // line leaves the target as it was.
  T v{};
  if (count_of(value) == 0 || !read_values(value, v)) return r.bad_value(key);
  target = v;
  return true;
}

// The end of the file: the ranges, the counts and the points read.
bool end_of_file(Pgf_Reader& r) {
  // Both refusals come before the first write to the store, so a file that fails them changes no
  // point and no count.
  if (r.k == 0) return r.fail(r.at_line("the file holds no curve block"));
  if (!vp.Lecture_ok) return r.fail(r.soft_failure.empty() ? r.at_line("the file cannot be read") : r.soft_failure);
  // The points, into the store.
  for (int p = 1; p <= r.k; ++p) {
    const Curve_Read& c = r.curves[static_cast<std::size_t>(p - 1)];
    if (!c.data) continue;
    const int n = static_cast<int>(c.x.size());
    // The count is that of the points that read, which may be below the number the file declares.
    vp.nombre_de_points(p) = n;
    for (int i = 1; i <= n; ++i) {
      const auto j = static_cast<std::size_t>(i - 1);
      vp.X(i, p) = c.x[j];
      vp.Y(i, p) = c.y[j];
    }
    // Each curve's sigmas in its own column, leaving the others' as they are.
    if (c.with_sigma && p <= vp.sigY.columns())
      for (int i = 1; i <= n; ++i) vp.sigY(i, p) = c.s[static_cast<std::size_t>(i - 1)];
    if (p <= vp.sigma.size()) vp.sigma(p) = c.with_sigma;
  }
  if (r.labels_read)
    for (std::size_t i = 0; i < r.labels.size() && static_cast<int>(i) < vp.H_ref.size(); ++i)
      vp.H_ref(static_cast<int>(i) + 1).hkl = r.labels[i];
  // The ranges: those of the file, else the extent of the points.
  auto extent = [&](bool x_axis, float& lo, float& hi) {
    // The limits start the wrong way round so that the first point sets both. With no points at
    // all lo stays above hi.
    lo = std::numeric_limits<float>::max();
    hi = -std::numeric_limits<float>::max();
    for (int p = 1; p <= r.k; ++p)
      for (int i = 1; i <= count_in(p); ++i) {
        const float v = x_axis ? vp.X(i, p) : vp.Y(i, p);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
  };
  // A minimum above the maximum stands for no given range, and the extent of the points is then
  // used on that axis. Equal limits count as given. X and Y are judged apart, so a file may fix
  // one axis only.
  const bool x_from_file = !(vp.zoom_Xmin > vp.zoom_Xmax);
  const bool y_from_file = !(vp.zoom_Ymin > vp.zoom_Ymax);
  if (x_from_file) {
    vp.Xmini = vp.zoom_Xmin, vp.Xmaxi = vp.zoom_Xmax;
  } else {
    extent(true, vp.Xmini, vp.Xmaxi);
    vp.zoom_Xmin = vp.Xmini, vp.zoom_Xmax = vp.Xmaxi;
  }
  if (y_from_file) {
    vp.Ymini = vp.zoom_Ymin, vp.Ymaxi = vp.zoom_Ymax;
  } else {
    extent(false, vp.Ymini, vp.Ymaxi);
    vp.zoom_Ymin = vp.Ymini, vp.zoom_Ymax = vp.Ymaxi;
  }
  vp.user_zoom_xmin = vp.Xmini, vp.user_zoom_xmax = vp.Xmaxi;
  vp.user_zoom_ymin = vp.Ymini, vp.user_zoom_ymax = vp.Ymaxi;
  if (x_from_file) {
    // With both ranges given the plot counts as zoomed, with X alone as focused. Without an X
    // range neither flag is touched.
    vp.zoom = y_from_file;
    vp.focus = !y_from_file;
  }
  // The number of blocks met replaces the one from the NUMBER OF PATTERNS line, which may also
  // count curves that were not written.
  vp.Npat = vp.nb_pattern_to_plot = r.k;
  vp.sup_file = r.k != vp.MaxCourbes;
  vp.Lecture_ok = true;
  return true;
}

// The data blocks of curve k.
bool data_block(Pgf_Reader& r, const std::string& line) {
  if (!check_pat_number(r)) return false;
  Curve_Read& c = r.curve();
  int n = c.declared;
  // Covers both a missing count line, where declared is still -1, and a count of 0.
  if (n <= 0) {
    vp.info_box =
        message_box("NUMBER OF POINTS NOT DEFINED !", "Vantor message: " + trimmed(vp.current_file_name));
    vp.Lecture_ok = false;
    return false;
  }
  // The longer heads are tested before the plain "DATA: X Y", which is a start of them too and is
  // what the last branch takes.
  if (starts(line, "DATA: X Y SIGY")) {
    if (!numbers_block(r, n, true)) return false;
  } else if (starts(line, "DATA: X Y COMM") || starts(line, "DATA: X Y TEXT")) {
    if (n > vp.MaxRefl) {
      n = vp.MaxRefl;
      c.declared = n;
      vp.info_box = message_box("! Increase MaxRefl and MaxPoints in \"Vantor.set\" to plot all data points !",
                                "Vantor message: ");
    }
    // Rows beyond the cut are not read here. They come back to read_pgf as ordinary lines and are
    // passed over, since a line that begins with a number matches no key.
    n = std::min(n, vp.H_ref.size());
    if (!labelled_block(r, n)) return false;
    vp.fichier_pgf_comm = true;
    vp.special_pat = r.k;
    // A TEXT block shows its labels on the plot; a COMMENT block only keeps them with the points.
    vp.indices_hkl.write = starts(line, "DATA: X Y TEXT");
  } else {
    if (!numbers_block(r, n, false)) return false;
  }
  // Set only after the whole block has read, since it lets end_of_file copy the points into the
  // store.
  c.data = true;
  vp.Lecture_ok = true;
  return true;
}

// More curves than the store holds.
bool too_many_curves() {
  vp.info_box = message_box(" !! Increase MaxPoints in " + trimmed(vp.vantor_file_setup) +
                                " to plot all the data files !!",
                            "Vantor message: Read PGF file:");
  vp.Lecture_ok = false;
  return false;
}

// The reading: true at the END OF FILE line with the plot read.
bool read_pgf(Pgf_Reader& r) {
  // This flag is cleared because a line of the file only ever sets it.
  vp.F2calc_F2obs_plot = false;
  vp.Lecture_ok = true;
  std::string raw;
  while (true) {
    // Reaching the last line without END OF FILE is a failure, so a file cut short is refused even
    // if all its curves are complete.
    if (!r.get(raw)) return r.file_ended();
    const std::string line = stripped_line(raw);
    if (starts(line, "END OF FILE")) return end_of_file(r);
    const std::string value = value_of(line);
    // Keys are compared as line starts and the first match wins, so a longer key must stand before
    // a shorter one it begins with: "X LEGEND TEXT" before "X LEGEND", "MAIN TITLE COLOR" before
    // "MAIN TITLE". A line with no known key, such as the date line, is passed over.
    if (starts(line, "X SPACE")) {
      if (!x_space_line(r, value)) return false;
    } else if (starts(line, "Y SCALE")) {
      y_scale_line(value);
    } else if (starts(line, "MAIN LEGEND TEXT")) {
      vp.legend_main.text = adjustl(value);
    } else if (starts(line, "X LEGEND TEXT")) {
      // The symbol form turns back into the program's own 2theta legend. font_line compares
      // against that text, so this line has to come before the X legend font line in the file.
      vp.legend_X.text = adjustl(value) == SYMBOL_2THETA ? vp.legend_2theta : adjustl(value);
    } else if (starts(line, "Y LEGEND TEXT")) {
      vp.legend_Y.text = adjustl(value);
    } else if (starts(line, "X LEGEND POSITION AND ROTATION") || starts(line, "Y LEGEND POSITION AND ROTATION") ||
               starts(line, "MAIN LEGEND POSITION AND ROTATION") ||
               starts(line, "FILENAME POSITION AND ROTATION")) {
      Legend_Record& l = position_record(line[0] == 'X' ? 0 : line[0] == 'Y' ? 1 : line[0] == 'M' ? 2 : 3);
      float a = 0, b = 0, c = 0;
      if (count_of(value) == 0 || !read_values(value, a, b, c)) return r.bad_value(trimmed(line.substr(0, line.find(':'))));
      l.position_X = a, l.position_Y = b, l.rotation = c;
    } else if (starts(line, "XMIN XMAX") || starts(line, "YMIN YMAX")) {
      if (count_of(value) == 0) return r.bad_value(line.substr(0, 9));
      // An empty value stops the reading, while limits that do not read only clear Lecture_ok and
      // let it go on. The first nine characters are the key itself, used in the message.
      if (!read_limits(line[0], value)) r.soft(line.substr(0, 9));
    } else if (starts(line, "NUMBER OF EXCLUDED REGIONS")) {
      if (!excluded_regions(r, value)) return false;
    } else if (starts(line, "X AND Y GRADUATIONS")) {
      if (count_of(value) == 0 || !read_graduations(value)) return r.bad_value("X AND Y GRADUATIONS");
    } else if (starts(line, "WRITE TEXT")) {
      int a = 0, b = 0, c = 0, f = 0;
      if (count_of(value) == 0 || !read_values(value, a, b, c, f)) return r.bad_value("WRITE TEXT");
      // Both file-name flags are cleared first, so only the one for this kind of file can be set
      // by the fourth number. Only the value 1 means yes.
      vp.legend_filename.write = vp.legend_PRF_filename.write = false;
      vp.grad_X.write = a == 1, vp.grad_Y.write = b == 1, vp.write_neg_grad = c == 1;
      if (f == 1) (r.template_file ? vp.legend_PRF_filename.write : vp.legend_filename.write) = true;
    } else if (starts(line, "GRID")) {
      int a = 0, b = 0;
      if (count_of(value) == 0 || !read_values(value, a, b)) return r.bad_value("GRID");
      vp.grille_X = a == 1, vp.grille_Y = b == 1;
    } else if (starts(line, "FRAME FEATURES")) {
      if (count_of(value) == 0 || !read_frame(value)) return r.bad_value("FRAME FEATURES");
    } else if (starts(line, "DRAW ERROR BARRS")) {
      const std::string v = adjustl(value);
      vp.trace_sigma = !v.empty() && (v[0] == 'Y' || v[0] == 'y');
    } else if (const int colour = [&] {
                 // The index found is that of colour_field, and -1 lets the line go on to the font
                 // keys below. These tests must come first, as "X GRADUATIONS COLOR" also begins
                 // with the font key "X GRADUATIONS".
                 constexpr std::string_view keys[9] = {"MAIN TITLE COLOR",        "X LEGEND COLOR",
                                                       "Y LEGEND COLOR",          "X GRADUATIONS COLOR",
                                                       "Y GRADUATIONS COLOR",     "BACKGROUND SCREEN COLOR",
                                                       "BACKGROUND TEXT COLOR",   "BACKGROUND PLOT COLOR",
                                                       "PLOT FRAME COLOR"};
                 for (int c = 0; c < 9; ++c)
                   if (starts(line, keys[c])) return c;
                 return -1;
               }();
               colour >= 0) {
      if (!read_colour(value, colour_field(colour))) return r.bad_value(trimmed(line.substr(0, line.find(':'))));
    } else if (starts(line, "MAIN TITLE")) {
      font_line(line, vp.legend_main.font, false);
    } else if (starts(line, "X LEGEND")) {
      font_line(line, vp.legend_X.font, true);
    } else if (starts(line, "Y LEGEND")) {
      font_line(line, vp.legend_Y.font, false);
    } else if (starts(line, "X GRADUATIONS")) {
      font_line(line, vp.grad_X.font, false);
    } else if (starts(line, "Y GRADUATIONS")) {
      font_line(line, vp.grad_Y.font, false);
    } else if (starts(line, "(hkl) INDICES")) {
      font_line(line, vp.indices_hkl.font, false);
      // The angle is not part of the font line, so index labels are set upright each time one is
      // read.
      vp.indices_hkl.rotation = 90.0f;
    } else if (starts(line, "FILE NAME")) {
      // The same key has two meanings: before the first curve block it gives the font of the file
      // name legend, inside a block the data file of that curve.
      if (r.k == 0) {
        font_line(line, vp.legend_filename.font, false);
      } else {
        vp.current_file = word_of(value);
        // A name with its folder is taken as it is; a bare one lies in the
        // data directory.
        vp.data_file(r.k).path = vp.current_file.rfind(separator, 0) == 0
                                     ? vp.current_file
                                     : trimmed(vp.data_directory) + trimmed(vp.current_file);
      }
    } else if (starts(line, "NUMBER OF PATTERNS")) {
      int n = 0;
      if (count_of(value) == 0 || !read_values(value, n)) return r.bad_value("NUMBER OF PATTERNS");
      vp.nb_pattern_to_plot = n;
      if (n > vp.MaxCourbes) return too_many_curves();
      if (n == 1) vp.num_file_on_screen = 1;
    } else if (starts(line, "PATTERN")) {
      // More curve blocks than the store holds are refused like a count
      // above it.
      if (r.k >= vp.MaxCourbes) return too_many_curves();
      // The curve number and the list grow together, which is what curve() and the 1-based loops
      // of end_of_file rely on.
      ++r.k;
      r.curves.emplace_back();
    } else if (starts(line, "TITLE")) {
      if (!check_pat_number(r)) return false;
      vp.data_file(r.k).name = word_of(value);
    } else if (starts(line, "NUMBER OF POINTS")) {
      if (!check_pat_number(r)) return false;
      int n = 0;
      if (!curve_value(r, value, "NUMBER OF POINTS", n)) return false;
      if (n < 0) return r.bad_value("NUMBER OF POINTS");
      if (n == 0) {
        vp.info_box = message_box("! NUMBER OF POINTS = 0 !", "Vantor message: ");
        vp.Lecture_ok = false;
        return false;
      }
      // The smaller of the setting and the real rows of vp.X is the limit, so that end_of_file
      // cannot write past the store.
      const int held = std::min(vp.MaxPoints, vp.X.rows());
      if (n > held) {
        increase_maxpoints(n);
        // The count is cut whatever the call before does, and the rows above it are later passed
        // over as lines without a key.
        n = held;
      }
      r.curve().declared = n;
    } else if (starts(line, "FORMAT")) {
      if (!check_pat_number(r) || !curve_value(r, value, "FORMAT", vp.data_file(r.k).format)) return false;
    } else if (starts(line, "MARKER")) {
      if (!check_pat_number(r) || !curve_value(r, value, "MARKER", feature_record(r).marker)) return false;
      // Reached only when the value has read, so the flag is never raised for a line that failed.
      vp.modif_pattern_marker = true;
    } else if (starts(line, "SIZE")) {
      if (!check_pat_number(r) || !curve_value(r, value, "SIZE", feature_record(r).size)) return false;
      vp.modif_pattern_marker = true;
    } else if (starts(line, "RGBCOLOR")) {
      if (!check_pat_number(r)) return false;
      int c = 0;
      if (!decode_rgb_color(adjustl(value), c)) return r.bad_value("RGBCOLOR");
      feature_record(r).color = c;
      vp.modif_pattern_color = true;
    } else if (starts(line, "STYLE")) {
      if (!check_pat_number(r) || !curve_value(r, value, "STYLE", feature_record(r).style)) return false;
      vp.modif_pattern_style = true;
    } else if (starts(line, "PEN WIDTH")) {
      if (!check_pat_number(r) || !curve_value(r, value, "PEN WIDTH", feature_record(r).pen_width)) return false;
      vp.modif_pattern_pen_width = true;
    } else if (starts(line, "DATA: X Y")) {
      if (!data_block(r, line)) return false;
    }
  }
}

}  // namespace

void lecture_fichier_pgf(const std::string& mode) {
  Pgf_Reader r;
  // Decides where the file name comes from, where curve features go and which file-name flag is
  // set. Any mode not starting with TPL reads a graphics file.
  r.template_file = mode.compare(0, 3, "TPL") == 0;
  r.file = trimmed(r.template_file ? vp.scroll_name(SCROLL_TEMPLATE) : vp.current_file_name);
  {
    // The file is open only inside this scope. It is read into memory in full and closed before
    // the first line is interpreted.
    std::ifstream in(r.file, std::ios::binary);
    if (!in) {
      r.fail("! The file cannot be opened !");
      return;
    }
    std::string line;
    while (read_line(in, line) == 0) r.lines.push_back(line);
  }
  // The reading runs inside read_keeping_store, which gets its outcome as the returned bool. r is
  // captured by reference, so it has to live until this call ends.
  read_keeping_store([&] { return read_pgf(r); });
}

}  // namespace vantor
