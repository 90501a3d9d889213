/*
 * Carries the program's texts and requests over to the GUI kit. Titles, messages and filters go
 * out through kit_text, while file paths cross byte for byte. The flag unattended_run makes
 * message_box write to standard error and, when no session hook is installed, choose the answer
 * itself.
 */
#include "vantor_kit.h"

#include <cstdio>
#include <cstdlib>

#include "tlvr_gui_session_hook.h"
#include "tlvr_realwin.h"

namespace vantor {

std::string kit_text(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      // A byte from 0x80 up becomes two: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::string program_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += utf8[i];
    } else if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      const unsigned code = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      // Two bytes reach beyond Latin-1: C3 A9 gives 0xE9 and is kept, C5 93 gives 0x153 and
      // becomes "?".
      out += code < 0x100 ? static_cast<char>(code) : '?';
      ++i;
    } else {
      // A longer sequence: a character beyond Latin-1.
      out += '?';
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

namespace {
bool unattended_run = false;
}  // namespace

void set_unattended(bool unattended) { unattended_run = unattended; }
bool unattended() { return unattended_run; }

int message_box(const std::string& text, const std::string& title, int style) {
  namespace rw = tlvr::realwin;
  if (unattended_run) {
    std::fprintf(stderr, "%s %s\n", kit_text(title).c_str(), kit_text(text).c_str());
    std::fflush(stderr);
    if (!tlvr::gui_kit::hook::installed()) {
      // The low four bits hold the button set; other style flags must be masked off or no case
      // would match.
      switch (style & 0x0F) {
        case rw::MB_OKCANCEL:
        case rw::MB_YESNOCANCEL: return rw::IDCANCEL;
        case rw::MB_YESNO: return rw::IDNO;
        default: return rw::IDOK;
      }
    }
  }
  return rw::message_box(kit_text(text), kit_text(title), style);
}

bool get_open_file_name(std::string& file, const std::string& title, const std::string& directory,
                        const std::string& filter) {
  // Paths are the file system's bytes and pass unchanged; the title and the
  // filter's descriptions are texts of the program.
  std::string chosen = file;
  // Works on a copy, so a cancelled chooser leaves the caller's name as it was.
  if (!tlvr::realwin::get_open_file_name(chosen, kit_text(title), directory, kit_text(filter),
                                         tlvr::realwin::OFN_FILEMUSTEXIST))
    return false;
  file = chosen;
  return true;
}

void end_program(int status) {
  std::fflush(nullptr);
  // Destructors of the callers' local objects do not run.
  std::exit(status);
}

}  // namespace vantor
