// The kit's text editor in a window: opened empty or on a file, read-only by
// option bit, text inserted at a character position, and the text length.
// The kit's text keeps the carriage return and line feed that end its lines;
// the widget shows them as line breaks.
#include <QFontDatabase>
#include <QLayout>
#include <QScrollBar>

#include <fstream>
#include <iterator>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

using namespace detail;

namespace {

QString display_form(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      s += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      s += text[i];
    }
  }
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The user typed into the editor: the kit's text follows the widget.
void take_user_text(Window_Record& w) {
  if (w.edit.updating) return;
  std::string plain = to_std(w.editor->toPlainText());
  std::string text;
  text.reserve(plain.size() + plain.size() / 16);
  for (char c : plain) {
    if (c == '\n') text += '\r';
    text += c;
  }
  w.edit.text = std::move(text);
}

}  // namespace

void WEditFile(const std::string& filename, int options, int font_code) {
  Kit_State& k = kit();
  Window_Record* w = current_window_or_error();
  if (!w) return;
  std::string content;
  std::string name(text::trimmed(filename));
  if (!name.empty()) {
    std::ifstream file(name, std::ios::binary);
    if (!file) {
      set_error(ErrFileAccess);
    } else {
      content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
  }
  if (!w->editor) {
    QWidget* client = w->canvas->parentWidget();
    w->editor = new QPlainTextEdit(client);
    client->layout()->addWidget(w->editor);
    int handle = k.current_window;
    QObject::connect(w->editor, &QPlainTextEdit::textChanged, [handle] {
      if (Window_Record* r = find_window(handle)) take_user_text(*r);
    });
  }
  w->canvas->hide();
  w->editor->show();
  w->edit.open = true;
  w->edit.options = options;
  w->edit.text = std::move(content);
  w->edit.updating = true;
  w->editor->setReadOnly((options & EditReadOnly) != 0);
  w->editor->setFont(font_code == 4 ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                    : QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  w->editor->setPlainText(display_form(w->edit.text));
  w->edit.updating = false;
}

void WEditPutTextPart(const std::string& text, int position) {
  Window_Record* w = current_window_record();
  if (!w || !w->edit.open) {
    set_error(ErrNoSuchWindow);
    return;
  }
  std::string& model = w->edit.text;
  std::size_t at = position < 1 ? 0 : std::min(static_cast<std::size_t>(position - 1), model.size());
  bool at_end = at == model.size();
  // A line end split by an earlier insertion shows right only when redrawn whole.
  bool after_cr = at > 0 && model[at - 1] == '\r';
  model.insert(at, text);
  w->edit.updating = true;
  if (at_end && !after_cr) {
    QTextCursor cursor = w->editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(display_form(text));
    w->editor->verticalScrollBar()->setValue(w->editor->verticalScrollBar()->maximum());
  } else {
    w->editor->setPlainText(display_form(model));
  }
  w->edit.updating = false;
}

void WEditGetText(std::string& text) {
  Window_Record* w = current_window_record();
  if (!w || !w->edit.open) {
    set_error(ErrNoSuchWindow);
    text.clear();
    return;
  }
  text = w->edit.text;
}

int WInfoEditor(int handle, int item) {
  Window_Record* w = find_window(handle);
  if (!w || !w->edit.open) {
    set_error(ErrNoSuchWindow);
    return 0;
  }
  if (item == EditTextLength) return static_cast<int>(w->edit.text.size());
  return 0;
}

}  // namespace tlvr::gui_kit
