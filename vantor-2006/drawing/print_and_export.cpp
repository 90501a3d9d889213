// Printing and export of the main window's picture, whatever the plot mode:
// the picture drawn again into the kit's hard copy with the program's stamp
// in its lower right corner, printed (a PostScript file on this system) or
// written as PostScript, SVG, PNG or BMP.
#include <functional>
#include <string>

#include "plot_state.h"
#include "picture_frame.h"
#include "start_up_configuration.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

void error_box(const std::string& text) { tlvr::message_boxes::show_error_box(text); }

// The main window's picture of the present mode with the stamp over it.
void hard_copy_of_the_plot(const std::string& file) {
  // The stamp goes into the hard copy only: the first callback draws the picture and then the
  // label, so that the label lies on top, while the second one, which restores the screen
  // afterwards, leaves the label out.
  Hard_Copy_Page(file, [] {
    Plot_Repaint();
    Draw_Version_Label();
  }, [] { Plot_Repaint(); });
}

// The file part of a name, after the last separator.
std::string::size_type file_part_start(const std::string& name) {
  // Both kinds of slash count as separators on every system. "out/run.v2" gives 4, and a name
  // without a separator gives 0, so the whole name is the file part.
  const auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

void Hard_Copy_Page(const std::string& file, const std::function<void()>& draw,
                    const std::function<void()>& redraw_screen) {
  gk::IGrHardCopy(file);
  if (!gk::InfoHardCopyError().empty()) {
    // The text is kept in a local string first, so that the box shown last does not depend on what
    // the kit still holds after InfoError and the redraw.
    const std::string refusal = gk::InfoHardCopyError();
    gk::InfoError(1);
    redraw_screen();
    error_box(refusal);
    return;
  }
  draw();
  gk::IGrHardCopy("S");
  // Asked after the closing "S" call, so that an error which shows up only while the output is
  // being finished is reported too. The screen is redrawn whether or not there was one.
  const std::string failure = gk::InfoHardCopyError();
  gk::InfoError(1);
  redraw_screen();
  if (!failure.empty()) error_box(failure);
}

void Draw_Version_Label() {
  const auto& u = Plot_State.graphics_units;
  const auto& about = Startup_Config.about;
  frame::whole_window_units();
  gk::IGrColour("Blue");
  gk::IGrCharFont(101);
  gk::IGrCharSize(0.006f, 0.015f);
  gk::IGrCharJustify('R');
  // The text ends 1 % of the width in from the right edge and starts 2 % of the height above the
  // bottom. With units 0, 0, 1, 0.75 that is the point (0.99, 0.015).
  gk::IGrCharOut(u[0] + u[2] - 0.01f * u[2], u[1] + 0.02f * u[3],
                 std::string(trimmed(about.program)) + " " + std::string(trimmed(about.version)));
  // Put back to left, so that the right justification does not carry over to text drawn later.
  gk::IGrCharJustify('L');
}

std::string With_Format_Extension(const std::string& name, const std::string& extension) {
  const std::string trimmed_name(trimmed(name));
  // Any dot in the file part counts as an extension, even one of another format: "plot.v2" stays
  // as it is. The search starts after the last separator, so "runs.old/plot" with "png" becomes
  // "runs.old/plot.png".
  if (trimmed_name.find('.', file_part_start(trimmed_name)) != std::string::npos) return trimmed_name;
  return trimmed_name + "." + extension;
}

std::string Replace_Extension(const std::string& name, const std::string& extension) {
  const std::string trimmed_name(trimmed(name));
  const auto dot = trimmed_name.rfind('.');
  // Only the last extension is exchanged: "run.1.dat" with "ps" becomes "run.1.ps". A dot that
  // belongs to a folder, as in "a.b/plot", is left alone and the extension is appended.
  if (dot != std::string::npos && dot >= file_part_start(trimmed_name))
    return trimmed_name.substr(0, dot + 1) + extension;
  return trimmed_name + "." + extension;
}

void Print_Plot() {
  const std::string os(trimmed(Startup_Config.os_code));
  if (os == "LINU" || os == "MACO") {
    gk::IGrHardCopySelect(1, gk::HardCopyPostScript);
    gk::WHardcopyOptionsFile("filename.ps");
    gk::WHardcopyOptions();
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
    // Read back after the dialog, because the user may have changed the proposed name. This branch
    // writes a file and so needs a name; the printer branch passes an empty one on purpose.
    const std::string file(trimmed(gk::hardcopy_options().file));
    if (file.empty()) {
      error_box("Incorrect Filename");
      return;
    }
    hard_copy_of_the_plot(file);
  } else if (os == "WIND") {
    gk::IGrHardCopySelect(1, gk::HardCopyPrinter);
    gk::WHardcopyOptionsFile("");
    gk::WHardcopyOptions();
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
    hard_copy_of_the_plot("");
  } else {
    error_box("Error detecting the Operating System");
  }
}

void Save_Graphic() {
  struct Format {
    int button, driver;
    const char* extension;
  };
  // Ties each radio button to its driver and extension: button 1021 selects the SVG driver and
  // "svg". A button without a row here leaves the format null, and nothing is written.
  static constexpr Format formats[] = {{1020, gk::HardCopyPostScript, "ps"}, {1021, gk::HardCopySvg, "svg"},
                                       {1022, gk::HardCopyBitmap, "png"},     {1023, gk::HardCopyDxf, "dxf"},
                                       {1024, gk::HardCopyCgm, "cgm"},        {1285, gk::HardCopyMetafile, "emf"}};
  gk::WDialogLoad(dialog_graphic_format);
  gk::WDialogSelect(dialog_graphic_format);
  if (trimmed(Startup_Config.os_code) != "WIND") gk::WDialogFieldState(1285, gk::FieldDisabled);
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  int chosen = 0;
  // The choice and the way the dialog was left are both read before it is unloaded.
  gk::WDialogGetRadioButton(1020, chosen);
  const bool cancelled = gk::WInfoDialog(gk::ExitButton) != gk::IdOk;
  gk::WDialogUnload(dialog_graphic_format);
  const Format* format = nullptr;
  for (const auto& f : formats)
    if (f.button == chosen) format = &f;
  gk::InfoError(1);
  if (cancelled || format == nullptr) return;
  gk::IGrHardCopySelect(1, format->driver);

  std::string name = "filename";
  gk::WSelectFile("Saving Graphics|*|", gk::SaveDialog | gk::PromptOn, name, "Exporting Graphics");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  // A blank name has to be refused here, since With_Format_Extension would turn it into a bare
  // ".svg" or the like.
  if (trimmed(name).empty()) {
    error_box("Incorrect Filename ");
    return;
  }
  hard_copy_of_the_plot(With_Format_Extension(name, format->extension));
}

}  // namespace vantor2006
