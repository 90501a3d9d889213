// The colour, font and printer choosers, the system clipboard and the help
// window: pages in the kit's own text browser or in an outside viewer
// started with an argument vector, and compiled help files refused with a
// message.
#include <QClipboard>
#include <QColorDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

using namespace detail;

namespace {

// A chooser answered by the session hook, or shown when there is none. The
// button that closed it is kept for WInfoDialog(ExitButtonCommon).
bool answered(hook::Prompt_Info info, hook::Prompt_Reply& reply, bool& shown) {
  // Three outcomes reach the caller. True means the hook said OK and the reply is to be used;
  // false with shown unset means the hook cancelled; false with shown set means nobody answered,
  // and the caller must open the real dialog and store the button itself.
  shown = !answer_prompt(info, reply);
  // Any button other than CommonOK is kept as a cancel.
  if (!shown) kit().exit_button_common = reply.button == CommonOK ? CommonOK : CommonCancel;
  return !shown && reply.button == CommonOK;
}

// A reply may hold fewer numbers than were asked for; the missing ones keep the present value. A
// font reply of {12} changes the size and leaves bold and italic alone.
int number_or(const std::vector<int>& numbers, std::size_t i, int fallback) {
  return i < numbers.size() ? numbers[i] : fallback;
}

}  // namespace

void WSelectColour(int& rgb, const std::string& title) {
  ensure_application();
  hook::Prompt_Info info;
  info.kind = hook::PromptColour;
  info.title = title;
  info.numbers = {rgb};
  hook::Prompt_Reply reply;
  bool shown = false;
  if (answered(info, reply, shown)) {
    int chosen = number_or(reply.numbers, 0, rgb);
    // A colour is a 24-bit number. A reply outside that range leaves rgb as it was, although the
    // stored button still says OK.
    if (chosen >= 0 && chosen <= 0xFFFFFF) rgb = chosen;
    return;
  }
  // The hook has cancelled the prompt. Without this return the real dialog would open after an
  // answer was already given.
  if (!shown) return;
  QColor c = QColorDialog::getColor(colour_of(rgb), prompt_parent(), to_qt(title));
  // The dialog reports a cancel as an invalid colour, so the validity decides both the button and
  // whether rgb is written.
  kit().exit_button_common = c.isValid() ? CommonOK : CommonCancel;
  if (c.isValid()) rgb = IRGB(c.red(), c.green(), c.blue());
}

void WSelectFont(Font_Choice& font, const std::string& title) {
  ensure_application();
  hook::Prompt_Info info;
  info.kind = hook::PromptFont;
  info.title = title;
  info.start_name = font.family;
  // The order size, bold, italic is a contract with the hook: the reply is read by the same three
  // positions.
  info.numbers = {font.size, font.bold ? 1 : 0, font.italic ? 1 : 0};
  hook::Prompt_Reply reply;
  bool shown = false;
  if (answered(info, reply, shown)) {
    // A blank family or a size below 1 in the reply keeps the present one.
    if (!text::stripped(reply.text).empty()) font.family = reply.text;
    int size = number_or(reply.numbers, 0, font.size);
    if (size > 0) font.size = size;
    font.bold = number_or(reply.numbers, 1, font.bold ? 1 : 0) != 0;
    font.italic = number_or(reply.numbers, 2, font.italic ? 1 : 0) != 0;
    return;
  }
  if (!shown) return;
  QFont start(to_qt(font.family), font.size, font.bold ? QFont::Bold : QFont::Normal, font.italic);
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, start, prompt_parent(), to_qt(title));
  kit().exit_button_common = ok ? CommonOK : CommonCancel;
  if (!ok) return;
  font.family = to_std(chosen.family());
  // pointSize() is -1 for a font whose size was set in pixels, so the result is held at 1 or more.
  font.size = std::max(1, chosen.pointSize());
  font.bold = chosen.bold();
  font.italic = chosen.italic();
}

void WHardcopyOptions() {
  ensure_application();
  // This is a reference into the kit's state, so the choices made here last and are what
  // hardcopy_options() returns later.
  Hardcopy_Options& options = kit().hardcopy;
  hook::Prompt_Info info;
  info.kind = hook::PromptPrinter;
  info.title = "Print";
  // A file set for the output goes before the printer name.
  info.start_name = options.file.empty() ? options.printer : options.file;
  info.numbers = {options.copies, options.orientation};
  hook::Prompt_Reply reply;
  bool shown = false;
  if (answered(info, reply, shown)) {
    // The reply names a printer, or a file to print into when it ends in ".pdf" or ".ps".
    std::string name(text::stripped(reply.text));
    // The ending is compared in lower case, so "plot.PDF" also counts as a file.
    QString suffix = QFileInfo(to_qt(name)).suffix().toLower();
    if (suffix == "pdf" || suffix == "ps") {
      options.file = name;
    } else {
      options.printer = name;
      // The file has to be emptied, because a file name left here would go before the printer next
      // time. The printer name is kept in the opposite case.
      options.file.clear();
    }
    // At least one copy is kept: a reply of 0 or less becomes 1.
    options.copies = std::max(1, number_or(reply.numbers, 0, options.copies));
    int orientation = number_or(reply.numbers, 1, options.orientation);
    if (orientation == Portrait || orientation == Landscape) options.orientation = orientation;
    return;
  }
  if (!shown) return;
  QPrinter printer;
  // Without a name the QPrinter stays on the system's default printer.
  if (!options.printer.empty()) printer.setPrinterName(to_qt(options.printer));
  if (!options.file.empty()) printer.setOutputFileName(to_qt(options.file));
  printer.setCopyCount(options.copies);
  printer.setPageOrientation(options.orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPrintDialog dialog(&printer);
  // The dialog works on the local printer object. The options are copied back only after OK, so a
  // cancel changes nothing but the stored button.
  bool ok = dialog.exec() == QDialog::Accepted;
  kit().exit_button_common = ok ? CommonOK : CommonCancel;
  if (!ok) return;
  options.printer = to_std(printer.printerName());
  // The file name is empty when the user picked a real printer, which also clears a file chosen
  // earlier.
  options.file = to_std(printer.outputFileName());
  options.copies = std::max(1, printer.copyCount());
  options.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? Landscape : Portrait;
}

const Hardcopy_Options& hardcopy_options() { return kit().hardcopy; }

void WHardcopyOptionsFile(const std::string& file) { kit().hardcopy.file = std::string(text::stripped(file)); }

void WClipboardPutText(const std::string& text) {
  ensure_application();
  QGuiApplication::clipboard()->setText(to_qt(text));
}

void WClipboardGetText(std::string& text) {
  ensure_application();
  text = to_std(QGuiApplication::clipboard()->text());
}

// An empty program name brings back the kit's own help window, since WHelpFile starts a viewer
// only for a name that is not empty.
void WHelpBrowser(const std::string& program) { kit().help_browser = std::string(text::trimmed(program)); }

// The ways to show a page are tried in a fixed order: compiled help is refused, then the session
// hook may take the page, then the outside viewer, and last the kit's own window.
void WHelpFile(const std::string& path) {
  ensure_application();
  Kit_State& k = kit();
  std::string p(text::trimmed(path));
  std::string suffix = to_std(QFileInfo(to_qt(p)).suffix().toLower());
  // This comes before the hook and the viewer, so compiled help is refused whichever of them is in
  // use.
  if (suffix == "chm" || suffix == "hlp") {
    WMessageBox(OKOnly, ExclamationIcon, 1,
                "The help file " + p + " is a compiled help file (." + suffix +
                    "), a format that cannot be shown on this system.",
                "Help");
    return;
  }
  // A hook that returns false ends the call here; true lets the page open in the usual way.
  if (k.session_hook && !k.session_hook->open_help_page(p)) return;
  if (!k.help_browser.empty()) {
    // Program and page are separate arguments, so a path with blanks reaches the viewer in one
    // piece without quotes.
    IOsCommand({k.help_browser, p}, 0);
    return;
  }
  QString q = to_qt(p);
  // Text with "://" is taken as an address as it stands. Anything else is a file path, and a
  // relative one is resolved against the current directory: "doc/a.html" in /work becomes
  // /work/doc/a.html.
  QUrl url = q.contains("://") ? QUrl(q) : QUrl::fromLocalFile(QFileInfo(q).absoluteFilePath());
  // Only local files can be looked up beforehand. The check comes before the window is built, so a
  // missing page does not open an empty one.
  if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
    set_error(ErrFileAccess);
    WMessageBox(OKOnly, ExclamationIcon, 1, "The help page " + p + " does not exist.", "Help");
    return;
  }
  // The window is made once and used again for later pages. The kit state owns it, and the layout
  // and browser belong to the window as its children.
  if (!k.help_window) {
    auto* window = new QWidget();
    k.help_window.reset(window);
    window->setWindowTitle("Help");
    window->resize(700, 500);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(window);
    // The lookup below finds the browser by this name, so the two strings must stay the same; a
    // mismatch would give a null pointer.
    browser->setObjectName("tlvr_help_browser");
    browser->setOpenExternalLinks(false);
    layout->addWidget(browser);
  }
  auto* browser = k.help_window->findChild<QTextBrowser*>("tlvr_help_browser");
  browser->setSource(url);
  k.help_window->show();
  // The window may already be open behind others, where show() alone would not bring it forward.
  k.help_window->raise();
}

}  // namespace tlvr::gui_kit
