// The settings writer: the current options to vantor.set, after asking,
// with the previous file kept as the .bak.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "small_routines.h"
#include "font_texts.h"
#include "plot_file_values.h"
#include "settings_reader.h"
#include "vantor_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;
using plot_values::position_text;

namespace {

// The [OPTIONS] flags go through here as one letter. Other sections write their flags as 1 and 0,
// so the notation depends on the section.
const char* yes_no(bool flag) { return flag ? "Y" : "N"; }

// Values each in its field after `gap` blanks, as a repeated (nX,Fw.d) or
// (nX,Iw) writes them when they fit; one too wide for its field is written
// whole (never as stars), so that it reads back.
template <class... T>
std::string fields(std::string_view gap, std::string_view format, const T&... values) {
  // The gap goes before each value, the first included, and nothing follows the last. With a gap
  // of one blank and (I3), the values 1 and 12 give "   1  12". A caller that puts its own two
  // blanks in front therefore starts the first field after three.
  std::string text;
  ((text += std::string(gap) + fitted(format, values)), ...);
  return text;
}

// The fixed blanks between the fields set the values under the column titles that
// write_plot_options prints, so a change here needs the same change in those titles. A value wider
// than its field is written whole and pushes the rest of its row to the right.
std::string features_row(int n, const Pattern_Features_Type& f) {
  return fio::fmt("(I3,1X,A16)", n, get_rgb_color(f.color)) + "      " + fitted("(I3)", f.marker) + "      " +
         fitted("(F4.1)", f.size) + "      " + fitted("(I2)", f.style) + "          " + fitted("(I2)", f.pen_width);
}

// The line padded so that the next text starts in the column (from 1); one
// blank when the line already reaches it.
std::string padded_to(std::string line, std::size_t column) {
  // For column 50, a line of 30 characters is filled to 49 and the next text starts in column 50.
  // A line of 49 gets one blank and the text starts in column 51, so the two never touch.
  if (line.size() + 1 < column) line.resize(column - 1, ' ');
  else line += ' ';
  return line;
}

// Writes the Y or N switches, the Y scale and the screen size, all read from vp at the time of the
// call.
void write_options(std::ostream& out) {
  auto option = [&](const char* key, bool flag) {
    // The key is copied because it is padded to 21 characters, which lines up the "=" signs.
    // resize would also cut a longer key; the longest one here, peak_search_write_2T, has 20.
    std::string k = key;
    k.resize(21, ' ');
    out << k << "= " << yes_no(flag) << '\n';
  };
  out << "[OPTIONS]\n";
  option("write_log_file", vp.log_file);
  option("help_file", vp.help_files);
  option("sigma_arrays", vp.sigma_arrays);
  option("skip_exit_message", vp.skip_exit_message);
  option("pcr_history", vp.PCR_history);
  option("locked_cursor", vp.locked_cursor);
  option("follow_tpx_folder", vp.follow_tpx_folder);
  option("peak_search_write_2T", vp.write_position);
  option("peak_search_write_d", vp.peak_search_write_d);
  // One word stands for three flags, tested in this order: with both sqrt and log set, SQRT is
  // written. LINEAR means that none of the three is set.
  const char* scale = vp.scale_Y.sqrt ? "SQRT" : vp.scale_Y.log ? "LOG" : vp.scale_Y.yq2 ? "yq2" : "LINEAR";
  out << "Y_scale             = " << scale << '\n';
  out << "[SCREEN RESOLUTION]\n";
  out << "screen_width  = " << fitted("(F8.0)", vp.screen_width) << '\n';
  out << "screen_height = " << fitted("(F8.0)", vp.screen_height) << '\n';
}

void write_after_run(std::ostream& out) {
  const char* plot = vp.plot_prf ? "plot_prf" : "no_plot_prf";
  // The first flag set wins, edit_pcr before edit_new before edit_morvet. Each of the three
  // choices has a word for "nothing" too, so the line holds three words whatever the flags.
  const char* edit = vp.edit_pcr ? "edit_pcr" : vp.edit_new ? "edit_new" : vp.edit_morvet ? "morvet" : "no_edit_pcr";
  const char* draw = vp.draw_pxt ? "draw_pxt" : "no_draw_pxt";
  // Each word in a text of 32 characters, after two blanks.
  std::string line;
  // The loop variable is a std::string made from each literal, so it can be padded without
  // touching the literal. Two blanks and 32 characters make the words start 34 columns apart.
  for (std::string word : {plot, edit, draw}) {
    word.resize(32, ' ');
    line += "  " + word;
  }
  out << "\n[AFTER PRADEX RUN]\n" << trimmed(line) << '\n';
}

void write_plot_options(std::ostream& out) {
  // Without user files the whole section is left out, its title included.
  if (vp.nb_user_files != 0) {
    out << "\n[EDIT FILES]\n!    extension                            type\n";
    // These arrays count from 1. The second test stops the loop at the end of the extension array
    // if nb_user_files is larger than it.
    for (int k = 1; k <= vp.nb_user_files && k <= vp.user_file_extension.size(); ++k)
      out << "     " << trimmed(vp.user_file_extension(k)) << "         !" << trimmed(vp.user_file_name(k)) << '\n';
    out << '\n';
  }
  out << "\n[PATTERNS PLOT OPTIONS]\n! n     color             marker    size    style    pen_width\n";
  // With no pattern loaded five rows are still written, so the file keeps a set of pattern styles.
  // Otherwise the count is Npat + sup, and the loop also stops at the size of the array.
  const int rows = vp.Npat == 0 ? 5 : vp.Npat + vp.sup;
  for (int i = 1; i <= rows && i <= vp.pattern.size(); ++i) out << features_row(i, vp.pattern(i)) << '\n';
  out << "\n[PRF PLOT OPTIONS]\n! n     color             marker    size    style   pen_width\n";
  // At most four rows here and five for XRF below, fewer when the array is shorter.
  for (int i = 1; i <= 4 && i <= vp.PRF_pattern.size(); ++i) out << features_row(i, vp.PRF_pattern(i)) << '\n';
  out << "write_Y_negative_graduations=" << (vp.write_neg_grad ? 1 : 0) << '\n';
  out << "write_PRF_filename=" << (vp.write_PRF_filename ? 1 : 0) << '\n';
  out << "exclude_CELL_from_title=" << (vp.exclude_CELL_from_title ? 1 : 0) << '\n';
  out << "colored_tics=" << (vp.colored_tics ? 1 : 0) << '\n';
  out << "\n[XRF PLOT OPTIONS]\n! n     color             marker    size    style   pen_width\n";
  for (int i = 1; i <= 5 && i <= vp.XRF_pattern.size(); ++i) out << features_row(i, vp.XRF_pattern(i)) << '\n';
  out << "\n[3D PLOT OPTIONS]\n";
  out << "3D_color      = " << get_rgb_color(vp.plot_3D_color) << '\n';
  out << "3D_style      = " << fitted("(I3)", vp.plot_3D_style) << '\n';
  out << "3D_marker     = " << fitted("(I3)", vp.plot_3D_marker) << '\n';
  out << "3D_size       = " << fitted("(F4.1)", vp.plot_3D_size) << '\n';
  out << "3D_pen_width  = " << fitted("(I3)", vp.plot_3D_pen_width) << '\n';
  out << "3D_lines_step = " << fitted("(I3)", vp.plot_3D_lines_step) << '\n';
  // Both switches share one line: a grid in X only gives "   1  0".
  out << "\n\n[GRID]\n" << fio::fmt("(1X,2I3)", vp.grille_X ? 1 : 0, vp.grille_Y ? 1 : 0) << '\n';
  // An automatic axis is written as 0 and its nb is not saved; otherwise nb itself is written.
  out << "\n[GRADUATIONS]\n " << fitted_apart("(I3)", vp.grad_auto_X ? 0 : vp.grad_X.nb)
      << fitted_apart("(I3)", vp.grad_auto_Y ? 0 : vp.grad_Y.nb) << '\n';
}

void write_texts(std::ostream& out) {
  out << "\n[TEXT COLORS]\n";
  out << "  main title:      " << get_rgb_color(vp.legend_main.color) << '\n';
  out << "  X legend:        " << get_rgb_color(vp.legend_X.color) << '\n';
  out << "  Y legend:        " << get_rgb_color(vp.legend_Y.color) << '\n';
  out << "  X graduations:   " << get_rgb_color(vp.grad_X.color) << '\n';
  out << "  Y graduations:   " << get_rgb_color(vp.grad_Y.color) << '\n';
  out << "  indices:         " << get_rgb_color(vp.indices_hkl.color) << '\n';
  // The fonts section goes into the same stream at this point, between the colours and the
  // positions.
  write_text_fonts(out, "set");
  out << "\n[LEGENDS POSITIONS AND ROTATION]\n";
  auto position = [&](const char* label, const Legend_Record& l) { out << position_text(label, l) << '\n'; };
  position("   X legend:     ", vp.legend_X);
  position("   Y legend:     ", vp.legend_Y);
  position(" main title:     ", vp.legend_main);
  position("files names:     ", vp.legend_filename);
}

// The frame line and tic thicknesses and lengths, each after two blanks.
std::string frame_values() {
  std::string text;
  // The nine numbers carry no labels, so only their order tells them apart: frame, then
  // thicknesses of major X, major Y, minor X, minor Y, then the lengths in the same order. The
  // braced list needs every value to be of one type.
  for (int v : {vp.frame_line_thickness, vp.major_X_tics.thickness, vp.major_Y_tics.thickness,
                vp.minor_X_tics.thickness, vp.minor_Y_tics.thickness, vp.major_X_tics.length, vp.major_Y_tics.length,
                vp.minor_X_tics.length, vp.minor_Y_tics.length})
    text += "  " + fitted("(I3)", v);
  return text;
}

void write_frame_and_instrument(std::ostream& out) {
  out << "\n\n[FRAME WIDTH (0.2-0.8)]\n" << fields("  ", "(F5.2)", vp.cadre.largeur) << '\n';
  out << "\n[FRAME FEATURES]\n"
      << frame_values() << '\n';
  out << "\n[MY WAVELENGTHS (A)]\n" << "  " << fields(" ", "(F8.5)", vp.alpha1, vp.alpha2, vp.ratio_I, vp.CTHM) << '\n';
  out << "\n[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n! HG**2= U.tan**2(theta) + V.tan(theta) + W\n"
         "! HL   = X.tan(theta) + Y/cos(theta) + Z\n"
      << "  " << fields(" ", "(F7.4)", vp.my_U, vp.my_V, vp.my_W, vp.my_X, vp.my_Y, vp.my_Z) << '\n';
  // A blank file name leaves out the section, and IRESO with it.
  if (!trimmed(vp.IRF_file_name).empty())
    out << "\n[MY IRF FILE (IRESO  IRF file name)]\n"
        << fitted("(I3)", vp.IRESO) << "     " << trimmed(vp.IRF_file_name) << "\n\n";
  out << "\n[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]\n" << (vp.create_IPC_file ? " Y" : " N") << '\n';
}

void write_formats_and_colours(std::ostream& out) {
  out << "\n[DATA FILES EXTENSIONS]\n! format_number   extension                            type\n";
  // n is both the index, from 1, and the format number written at the head of the row.
  for (int n = 1; n <= 16 && n <= vp.vantor_data_file.size(); ++n) {
    // The text before the filter takes 13 characters when the number fits, so a filter of up to 35
    // characters still leaves the "!" in column 50; a longer one moves it to the right.
    const std::string head = "     " + fio::fmt("(I3)", n) + "     " + trimmed(vp.vantor_data_file(n).filter);
    out << padded_to(head, 50) << "! " << trimmed(vp.vantor_data_file(n).description) << '\n';
  }
  out << "\n[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]\n"
      << "  " << fields(" ", "(I3)", vp.my_PAT_default_format, vp.my_RAW_data_default_format, vp.my_PROF_default_format)
      << '\n';
  out << "\n[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]\n"
      << fields("  ", "(I3)", vp.my_cmd_line_default_format_dat, vp.my_cmd_line_default_format_prf,
                vp.my_cmd_line_default_format_uxd)
      << '\n';
  out << "\n[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL .PRF (1-3) AND .MIC (1-2)]\n"
      << fields("  ", "(I3)", vp.my_cmd_line_default_SINGLE_PRF, vp.my_cmd_line_default_MIC_PLOT) << '\n';
  out << "\n[BACKGROUND SCREEN]\n";
  out << "  background screen color: " << get_rgb_color(vp.back_screen_color) << '\n';
  out << "  background text color:   " << get_rgb_color(vp.back_text_color) << '\n';
  out << "  background plot color:   " << get_rgb_color(vp.back_plot_color) << '\n';
  out << "  plot frame color:        " << get_rgb_color(vp.frame_color) << '\n';
  out << "\n\n[EXCLUDED REGION COLOR]\n " << get_rgb_color(vp.excluded_region_color) << '\n';
}

// The question, untitled, with the answers 6 (yes) and 7 (no).
bool confirmed() {
  // The three items are the question, Yes and No, each filled through set_dialog_item before the
  // box is shown.
  std::vector<rw::Dialog_t> items(3);
  rw::Dialog_t text;
  text.kind = rw::DI_STATIC;
  text.label = "Do you want to save settings ? ";
  rw::set_dialog_item(items[0], text);
  rw::Dialog_t yes;
  yes.kind = rw::DI_YES;
  yes.label = "Yes";
  yes.style = rw::DS_DEFAULT;
  rw::set_dialog_item(items[1], yes);
  rw::Dialog_t no;
  no.kind = rw::DI_NO;
  no.label = "No";
  rw::set_dialog_item(items[2], no);
  // Any answer other than IDYES counts as a refusal.
  return rw::dialog_box(items, "", 0, 0.3f, 0.35f, 0, 0, vp.dialog_box_font) == rw::IDYES;
}

}  // namespace

// Builds the whole text in memory from vp and touches no file, so save_vantor_setup has all of it
// before it opens anything for writing. The order of the calls is the order of the sections.
std::string settings_file_text() {
  std::ostringstream out;
  out << "***********************************************\n"
         "*                                             *\n"
         "*        V a n t o r   s e t t i n g s        *\n"
         "*                                             *\n"
         "***********************************************\n\n";
  out << "[MAIN WINDOW POSITION AND SIZE]\n"
      << "    " << fields(" ", "(F6.3)", vp.jzx_window.x, vp.jzx_window.y, vp.jzx_window.width, vp.jzx_window.height)
      << '\n';
  out << "\n\n[DIMENSIONS OF ARRAYS]\n";
  out << " Max_Patterns = " << fitted("(I8)", vp.MaxCourbes) << "    ! max. number of patterns\n";
  out << " Max_Points   = " << fitted("(I8)", vp.MaxPoints) << "    ! max. number of data points\n";
  out << " Max_Refl     = " << fitted("(I8)", vp.MaxRefl) << "    ! max. number of Bragg reflexions\n\n";
  write_options(out);
  out << "\n\n[SHIFT AND OFFSET]\n";
  // The key brings its own "= ". A value of 0.5 follows it as "     0.50000", twelve characters
  // wide.
  auto shift = [&](const char* key, float value) { out << key << fitted("(F12.5)", value) << '\n'; };
  shift("shift_x         = ", vp.shift_x);
  shift("shift_y         = ", vp.shift_y);
  shift("offset_x        = ", vp.common_offset_X);
  shift("offset_y        = ", vp.common_offset_Y);
  // Two values on one line; tics_space is indexed from 0, unlike the pattern arrays.
  out << "prf_tics        = " << fitted_apart("(F12.5)", vp.tics_space[0]) << fitted_apart("(F12.5)", vp.tics_space[1]) << '\n';
  shift("prf_diff_shift  = ", vp.prf_diff_shift);
  out << "\n\n[PEAK SEARCH DETECTION THRESHOLDS]\n"
      << "     " << fields(" ", "(F6.3)", vp.peak_critere, vp.shoulder_critere) << '\n';
  out << "\n[BACKGROUND THRESHOLD]\n" << "     " << fields(" ", "(F6.3)", vp.background_critere) << '\n';
  out << '\n';
  write_run_program_sections(out);
  write_after_run(out);
  write_plot_options(out);
  write_texts(out);
  write_frame_and_instrument(out);
  write_formats_and_colours(out);
  return out.str();
}

void save_vantor_setup() {
  // A refusal ends here, before any file is touched and without a message.
  if (!confirmed()) return;
  const std::string name = trimmed(vp.vantor_file_setup);
  namespace fs = std::filesystem;
  // With an error code, the rename below reports its failure through ec instead of throwing, so it
  // ends in the message box.
  std::error_code ec;
  // On a first save there is nothing to back up. The backup name replaces the last four
  // characters, whatever they are: "vantor.set" gives "vantor.bak", and a name shorter than four
  // gives just ".bak".
  if (fs::exists(name, ec)) {
    // The previous file is kept as the .bak; a backup that cannot be made
    // stops the save, so that the only copy of the old settings is not lost.
    const std::string backup = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + ".bak";
    vp.logical_info = rw::copy_file(name, backup);
    if (!vp.logical_info) {
      vp.info_box = message_box("! The backup file " + backup +
                                    " cannot be written: the settings have not been saved !",
                                "Vantor message: ");
      return;
    }
  }
  // Written beside the old file and moved over it only when complete.
  const std::string text = settings_file_text();
  // The part file lies in the same folder as the settings, so the rename stays within one file
  // system and can replace the old file in one step.
  const std::string part = name + ".part";
  // Stays false unless the file opens, takes the text and closes without error.
  bool ok = false;
  {
    // Binary mode writes the line ends just as built, and trunc drops what an earlier part file
    // may have left.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (out) {
      out << text;
      // Closed before the test because buffered text may reach the disk only now: a full disk can
      // show up here and not at the write above. The file must also be closed before it is
      // renamed.
      out.close();
      ok = !out.fail();
    }
  }
  if (ok) {
    // Only a complete part file gets this far; rename takes the place of an existing settings
    // file.
    fs::rename(part, name, ec);
    ok = !ec;
  }
  if (!ok) {
    // Reached after a failed write or a failed rename. The result of the removal is not looked at,
    // so the message appears either way.
    fs::remove(part, ec);
    vp.info_box = message_box("! The settings file " + name + " cannot be written: it is left as it was !",
                              "Vantor message: ");
    return;
  }
  // The folder is what stands before "vantor.set": "conf/vantor.set" gives "conf/". A name without
  // that text leaves the folder empty in the message, and a long one is cut to 220 characters.
  const std::size_t k = name.find("vantor.set");
  const std::string folder = k == std::string::npos ? std::string() : name.substr(0, k).substr(0, 220);
  vp.info_text = "Vantor.set file has been saved in " + folder + " folder.";
  vp.info_box = message_box(vp.info_text, "Save Vantor settings:");
}

}  // namespace vantor
