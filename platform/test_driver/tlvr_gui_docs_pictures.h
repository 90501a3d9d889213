// The pictures of the programs' pages in docs/: a test shows a program's
// window as a user first meets it and hands it to docs_picture, which draws
// the whole window (menu, bars, text, drawing) at the size the program gave
// it. scripts/generate_docs_pictures.sh runs these tests with
// TLVR_DOCS_PICTURES naming docs/pictures/, where the picture goes as
// <name>.png; without the variable it goes to the test's scratch folder, so
// that every run of the tests draws it and reads it back. A picture is drawn
// alike on every run: a window that shows the date or the time shows those of
// fix_docs_clock, and a folder it shows is named without the process number
// (tool_tests::scratch_tag).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tlvr_gui_png.h"
#include "tlvr_gui_test_driver.h"

namespace tlvr::gui_kit::driver {

// The date and time of the pictures, for the windows that show the clock;
// set after driver::start(), before the program opens its window.
inline void fix_docs_clock() { fix_clock(2026, 1, 15, 10, 30, 0); }

// The file the picture <name> goes to: in the folder TLVR_DOCS_PICTURES
// names, or else in the test's own scratch folder.
inline std::filesystem::path docs_picture_path(const std::string& name, const std::filesystem::path& scratch) {
  const char* folder = std::getenv("TLVR_DOCS_PICTURES");
  return (folder && *folder ? std::filesystem::path(folder) : scratch) / (name + ".png");
}

// The picture <name> reads back as a picture.
inline bool docs_picture_reads_back(const std::string& name, const std::filesystem::path& scratch) {
  Rgba_Image image;
  std::string error;
  return read_png(docs_picture_path(name, scratch).string(), image, error) && image.width > 0 && image.height > 0;
}

// The window drawn into the picture <name>; true when the picture was written
// and reads back.
inline bool docs_picture(int window, const std::string& name, const std::filesystem::path& scratch) {
  return render_window_png(window, docs_picture_path(name, scratch).string()) &&
         docs_picture_reads_back(name, scratch);
}

// A program whose window is a dialog: the dialog drawn into the picture
// <name>; true when the picture was written and reads back.
inline bool docs_dialog_picture(int dialog, const std::string& name, const std::filesystem::path& scratch) {
  return render_dialog_png(dialog, docs_picture_path(name, scratch).string()) &&
         docs_picture_reads_back(name, scratch);
}

}  // namespace tlvr::gui_kit::driver
