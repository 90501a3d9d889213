// Modal prompts: message boxes with the kit's button sets, icons and default
// button, the file-open, file-save and directory choosers with the programs'
// filter strings, and the session hook that may answer them instead.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <optional>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

namespace {

// Buttons of each set, in the order the programs number them from 1.
std::vector<QMessageBox::StandardButton> buttons_of_set(int set) {
  // A button's place in its list is the number the program reads back, so in YesNoCancel, No is 2.
  // An unknown set falls to a single Ok, so the list is never empty; WMessageBox relies on that
  // when it clamps and indexes.
  switch (set) {
    case OKCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case RetryCancel: return {QMessageBox::Retry, QMessageBox::Cancel};
    case YesNo: return {QMessageBox::Yes, QMessageBox::No};
    case YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    default: return {QMessageBox::Ok};
  }
}

QMessageBox::Icon icon_of(int icon) {
  switch (icon) {
    case StopIcon: return QMessageBox::Critical;
    case QuestionIcon: return QMessageBox::Question;
    case ExclamationIcon: return QMessageBox::Warning;
    case InformationIcon: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Carriage returns end lines in the programs' messages.
QString display_lines(const std::string& text) {
  QString s = detail::to_qt(text);
  // The pair goes first: replacing lone returns before it would turn "a\r\nb" into two line breaks
  // and show a blank line.
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

void change_to_directory_of(const std::string& path, bool is_directory) {
  QString dir = is_directory ? detail::to_qt(path) : QFileInfo(detail::to_qt(path)).absolutePath();
  // The callers have already stored the chosen name, so a failed change leaves the name valid and
  // is reported through the last error alone.
  if (!QDir::setCurrent(dir)) detail::set_error(ErrFileAccess);
}

// A chooser: answered by the session hook or shown by `show`, which gives no
// name when the user cancels. The button that closed it is kept; true with
// the name on OK.
bool choose(int kind, const std::string& title, const std::string& filter, int flags, const std::string& start,
            const std::function<std::optional<std::string>()>& show, std::string& chosen) {
  hook::Prompt_Info info;
  info.kind = kind;
  info.title = title;
  info.filter = filter;
  info.flags = flags;
  info.start_name = start;
  hook::Prompt_Reply reply;
  std::optional<std::string> name;
  // When the hook answers, `show` is not called and no dialog opens. An OK from the hook keeps its
  // text even if that is empty, unlike the toolkit's path through unless_empty.
  if (detail::answer_prompt(info, reply)) {
    if (reply.button == CommonOK) name = reply.text;
  } else {
    name = show();
  }
  // Set on both outcomes, before the early return, so the program can tell OK from Cancel. On a
  // cancel `chosen` stays untouched.
  detail::kit().exit_button_common = name ? CommonOK : CommonCancel;
  if (!name) return false;
  chosen = std::move(*name);
  return true;
}

// The toolkit's answer of a chooser: an empty name is a cancel.
std::optional<std::string> unless_empty(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  return detail::to_std(name);
}

}  // namespace

namespace detail {

QWidget* prompt_parent() {
  // A prompt raised from a modal dialog must belong to that dialog, so it is looked for before the
  // main window. With no visible main frame the prompt gets no parent.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  Window_Record* main = find_window(MainWindow);
  return main && main->frame && main->frame->isVisible() ? main->frame.get() : nullptr;
}

bool answer_prompt(const hook::Prompt_Info& info, hook::Prompt_Reply& reply) {
  hook::Session_Hook* session = kit().session_hook;
  // False leaves `reply` unchanged and tells the caller to show its own prompt.
  if (!session) return false;
  // What commits to nothing: the last button of a box, Cancel of a chooser or dialog.
  hook::Prompt_Reply unanswered;
  // A box's last button has the number of its set's size: YesNo gives 2, which is No, and a lone
  // Ok gives 1.
  if (info.kind == hook::PromptMessageBox)
    unanswered.button = static_cast<int>(buttons_of_set(info.buttons).size());
  else
    unanswered.button = info.kind == hook::PromptDialog ? IdCancel
                        : info.kind == hook::PromptPopupMenu ? 0
                                                             : CommonCancel;
  reply = session->answer(info, unanswered);
  // The whole reply is replaced, so text the hook filled in along with the escape is dropped too.
  if (reply.button == hook::Closed_By_Escape) reply = unanswered;
  return true;
}

}  // namespace detail

using namespace detail;

void WMessageBox(int buttons, int icon, int default_button, const std::string& message, const std::string& title) {
  // Qt needs an application object before the first widget is built, and the message box below is
  // one.
  ensure_application();
  std::vector<QMessageBox::StandardButton> set = buttons_of_set(buttons);
  int count = static_cast<int>(set.size());
  // An out-of-range default becomes the first button, for instance 3 in a YesNo box. This also
  // keeps the index into `shown` valid further down.
  if (default_button < 1 || default_button > count) default_button = 1;
  hook::Prompt_Info info;
  info.kind = hook::PromptMessageBox;
  info.title = title;
  info.message = message;
  info.buttons = buttons;
  info.icon = icon;
  info.default_button = default_button;
  hook::Prompt_Reply reply;
  if (answer_prompt(info, reply)) {
    // The hook's number is forced into the set: in a YesNo box 7 becomes 2 and 0 becomes 1.
    kit().exit_button_common = std::clamp(reply.button, 1, count);
    return;
  }
  QMessageBox box(icon_of(icon), to_qt(title), display_lines(message), QMessageBox::NoButton, prompt_parent());
  std::vector<QPushButton*> shown;
  // Qt may lay the buttons out in another order on screen, so the pointers are kept in the set's
  // order to recover the program's numbering.
  for (auto b : set) shown.push_back(box.addButton(b));
  box.setDefaultButton(shown[static_cast<std::size_t>(default_button - 1)]);
  box.exec();
  int pressed = count;  // the close box answers as the last button
  for (int i = 0; i < count; ++i)
    if (box.clickedButton() == shown[static_cast<std::size_t>(i)]) pressed = i + 1;
  kit().exit_button_common = pressed;
}

// Turns pairs of description and patterns, split by bars, into Qt name filters:
// "Text|*.txt;*.dat|" gives the one entry "Text (*.txt *.dat)".
std::vector<std::string> filter_descriptions(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // A closing bar leaves `start` at the size and adds no part, but an empty part in the middle is
  // kept, so descriptions and patterns stay paired.
  while (start < filter.size()) {
    std::size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string description(text::stripped(parts[i]));
    std::string patterns;
    if (i + 1 < parts.size()) {
      std::size_t p = 0;
      const std::string& list = parts[i + 1];
      // An empty list passes once and yields nothing. After the last pattern `p` is size plus one,
      // which ends the loop.
      while (p <= list.size()) {
        std::size_t semi = list.find(';', p);
        if (semi == std::string::npos) semi = list.size();
        std::string one(text::stripped(list.substr(p, semi - p)));
        if (!one.empty()) patterns += (patterns.empty() ? "" : " ") + one;
        p = semi + 1;
      }
    }
    if (description.empty() && patterns.empty()) continue;
    // A description without usable patterns, such as a last part with no partner, matches all
    // files.
    if (patterns.empty()) patterns = "*";
    out.push_back(description + " (" + patterns + ")");
  }
  return out;
}

void WSelectFile(const std::string& filter, int flags, std::string& filename, const std::string& title) {
  ensure_application();
  auto show = [&]() -> std::optional<std::string> {
    QStringList descriptions;
    for (const auto& d : filter_descriptions(filter)) descriptions << to_qt(d);
    QString qfilter = descriptions.join(";;");
    QString start = to_qt(std::string(text::trimmed(filename)));
    // SaveDialog is tested before MultiFile, so a save chooser returns one name even if both flags
    // are set. Without PromptOn, Qt does not ask before an existing file is chosen.
    if (flags & SaveDialog)
      return unless_empty(QFileDialog::getSaveFileName(
          prompt_parent(), to_qt(title), start, qfilter, nullptr,
          (flags & PromptOn) ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite));
    if (!(flags & MultiFile)) return unless_empty(QFileDialog::getOpenFileName(prompt_parent(), to_qt(title), start, qfilter));
    QStringList names = QFileDialog::getOpenFileNames(prompt_parent(), to_qt(title), start, qfilter);
    if (names.isEmpty()) return std::nullopt;
    // The directory, a NUL, then the names separated by NULs.
    std::string all = to_std(QFileInfo(names.front()).absolutePath());
    // Picking a.dat and b.dat in /data gives "/data", NUL, "a.dat", NUL, "b.dat". The NUL is built
    // by count because a "\0" literal would append as an empty string.
    for (const auto& n : names) all += std::string(1, '\0') + to_std(QFileInfo(n).fileName());
    return all;
  };
  std::string chosen;
  if (!choose((flags & SaveDialog) ? hook::PromptFileSave : hook::PromptFileOpen, title, filter, flags, filename, show,
              chosen))
    return;
  filename = chosen;
  if (flags & DirChange) {
    // A NUL marks a multiple choice, whose first piece is already a directory; a plain path still
    // has its file name to cut off. One file picked under MultiFile also takes the first way.
    std::size_t nul = chosen.find('\0');
    if (nul != std::string::npos)
      change_to_directory_of(chosen.substr(0, nul), true);
    else
      change_to_directory_of(chosen, false);
  }
}

void WSelectDir(int flags, std::string& directory, const std::string& title) {
  ensure_application();
  auto show = [&] {
    return unless_empty(
        QFileDialog::getExistingDirectory(prompt_parent(), to_qt(title), to_qt(std::string(text::trimmed(directory)))));
  };
  std::string chosen;
  // `directory` is both the starting point and the result, and a cancel returns here before it is
  // changed.
  if (!choose(hook::PromptDirectory, title, "", flags, directory, show, chosen)) return;
  directory = chosen;
  if (flags & DirChange) change_to_directory_of(chosen, true);
}

}  // namespace tlvr::gui_kit
