// The programs' resource files: one plain-text format for menus, toolbars,
// string tables and dialogs, its parser, the check of the (dialog, control)
// pairs a program uses, and the resources compiled into the program. The
// format is described in tlvr_gui_kit.h.
#include <charconv>
#include <set>
#include <type_traits>

#include "tlvr_error_state.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

namespace {

// The quoted flag keeps a text apart from a keyword with the same letters: CHECKED after an item
// is a flag, "CHECKED" in quotes is refused there.
struct Token {
  std::string text;
  bool quoted = false;
};

// Holds the source name by reference, so the caller's string must outlive the parse.
struct Parse_Context {
  const std::string& source;
  int line = 0;
  bool failed = false;

  void fail(const std::string& field, const std::string& problem) {
    if (failed) return;
    failed = true;
    raise_error(gui_kit_error, gui_kit_error_message,
                source + ", line " + std::to_string(line) + ": " + field + ": " + problem, 500);
  }
};

// Splits one line into words and quoted texts; false on an unclosed quote.
bool split_line(std::string_view line, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // Counting the carriage return as a blank lets files with CRLF line ends parse like those with
    // LF.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A comment starts only where a new word could start: a # inside quotes or in the middle of a
    // word, as in a#b, is ordinary text.
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          // Two double quotes inside a text stand for one, so "a ""b""" gives a "b". A single one
          // closes the text.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            t.text += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        t.text += line[i++];
      }
      if (!closed) return false;
    } else {
      // An opening quote also ends a bare word, so ITEM"x" gives two tokens even without a blank
      // between them.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
        t.text += line[i++];
    }
    tokens.push_back(std::move(t));
  }
  return true;
}

// A number word: an int or a double, by the type of `value`.
template <class Number>
bool read_number(Parse_Context& ctx, const std::vector<Token>& tokens, std::size_t k, const std::string& what,
                 Number& value) {
  if (k >= tokens.size()) {
    ctx.fail(what, "missing");
    return false;
  }
  const std::string& s = tokens[k].text;
  // The whole word must be consumed: for 12x the conversion stops at x and the word is refused.
  // Overflow is reported through ec. The value may already have been changed when the end check
  // fails, so callers must drop it on false.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (tokens[k].quoted || ec != std::errc() || end != s.data() + s.size()) {
    ctx.fail(what, "\"" + s + (std::is_integral_v<Number> ? "\" is not an integer" : "\" is not a number"));
    return false;
  }
  return true;
}

bool read_text(Parse_Context& ctx, const std::vector<Token>& tokens, std::size_t k, const std::string& what,
               std::string& value) {
  if (k >= tokens.size() || !tokens[k].quoted) {
    ctx.fail(what, k >= tokens.size() ? "missing" : "\"" + tokens[k].text + "\" is not a quoted text");
    return false;
  }
  value = tokens[k].text;
  return true;
}

// Called with the index of the first word a statement does not use. Messages count words from 1,
// so index 2 is reported as word 3.
bool no_more(Parse_Context& ctx, const std::vector<Token>& tokens, std::size_t k) {
  if (k < tokens.size()) {
    ctx.fail("word " + std::to_string(k + 1), "unexpected \"" + tokens[k].text + "\"");
    return false;
  }
  return true;
}

// Matching is case-sensitive. 0 means an unknown word, and dialog_statement relies on no real kind
// being 0.
int control_kind(const std::string& word) {
  static const std::vector<std::pair<std::string, int>> kinds = {
      {"LABEL", FieldLabel},       {"STRING", FieldString}, {"INTEGER", FieldInteger},
      {"REAL", FieldReal},         {"CHECKBOX", FieldCheckBox}, {"RADIO", FieldRadio},
      {"MENU", FieldMenu},         {"LIST", FieldList},     {"BUTTON", FieldButton}};
  for (const auto& [name, kind] : kinds)
    if (name == word) return kind;
  return 0;
}

std::string kind_name(int kind) {
  // Indexed by the Field constants, so the order must follow their values; a new kind needs an
  // entry here and a wider range check below.
  static const char* names[] = {"?", "label", "string", "integer", "real", "check box",
                                "radio button", "menu", "list", "push button"};
  return kind >= 1 && kind <= 9 ? names[kind] : "unknown kind " + std::to_string(kind);
}

// Block kinds on the parse stack.
constexpr int InMenu = 1, InPopup = 2, InToolbar = 3, InStrings = 4, InDialog = 5;

// Reads one statement at a time. The top of the stack tells which block is open and so which
// method gets the line; an empty stack means top level. Blocks other than menus are stored in the
// set when they open and filled through back().
struct Parser {
  Parse_Context ctx;
  Resource_Set set;
  std::vector<int> stack;
  Resource_Menu menu;  // the menu being read; stored at its END
  // Item lists of the open menu and its open popups, innermost last. The pointers lead into
  // vectors that may reallocate, but a list does not grow while a popup inside it is open, so the
  // pointers in use stay valid.
  std::vector<std::vector<Resource_Menu_Item>*> menu_levels;
  // Shared by all popups of one menu and emptied at the next MENU, so a command may recur in
  // another menu.
  std::set<int> commands_of_menu;
  std::set<int> controls_of_dialog;
  // Not reset between dialogs, so a group number is not used again anywhere in the file.
  int radio_group = 0;
  bool last_was_radio = false;

  // Needs at least one token; parse_resources skips blank and comment lines before calling.
  void statement(const std::vector<Token>& t) {
    const std::string& w = t[0].text;
    int block = stack.empty() ? 0 : stack.back();
    if (t[0].quoted && block != InStrings) {
      ctx.fail("word 1", "a statement begins with a keyword, not a text");
      return;
    }
    if (w == "END") {
      if (stack.empty()) {
        ctx.fail("END", "no block to end");
        return;
      }
      if (!no_more(ctx, t, 1)) return;
      if (block == InMenu || block == InPopup) menu_levels.pop_back();
      // Only the END of the menu itself stores it. The popups are already nested in its items, so
      // their END just drops a level.
      if (block == InMenu) set.menus.push_back(std::move(menu));
      stack.pop_back();
      return;
    }
    switch (block) {
      case 0: top_level(t); break;
      case InMenu:
      case InPopup: menu_statement(t); break;
      case InToolbar: toolbar_statement(t); break;
      case InStrings: string_statement(t); break;
      case InDialog: dialog_statement(t); break;
      default: break;
    }
  }

  void top_level(const std::vector<Token>& t) {
    const std::string& w = t[0].text;
    int id = 0;
    if (w == "MENU") {
      if (!read_number(ctx, t, 1, "menu number", id) || !no_more(ctx, t, 2)) return;
      // Comparing with finished menus is enough, since a MENU line inside an open menu is refused
      // by menu_statement.
      for (const auto& m : set.menus)
        if (m.id == id) return ctx.fail("menu number", "menu " + std::to_string(id) + " is defined twice");
      menu = Resource_Menu{id, {}};
      menu_levels.push_back(&menu.items);
      commands_of_menu.clear();
      stack.push_back(InMenu);
    } else if (w == "TOOLBAR") {
      if (!read_number(ctx, t, 1, "toolbar number", id) || !no_more(ctx, t, 2)) return;
      set.toolbars.push_back(Resource_Toolbar{id, {}});
      stack.push_back(InToolbar);
    } else if (w == "STRINGS") {
      if (!no_more(ctx, t, 1)) return;
      stack.push_back(InStrings);
    } else if (w == "DIALOG") {
      Resource_Dialog d;
      if (!read_number(ctx, t, 1, "dialog number", d.id) || !read_text(ctx, t, 2, "dialog title", d.title) ||
          !no_more(ctx, t, 3))
        return;
      // Checked before the push, because the dialog is in the set from its first line on.
      if (find_dialog(set, d.id))
        return ctx.fail("dialog number", "dialog " + std::to_string(d.id) + " is defined twice");
      set.dialogs.push_back(std::move(d));
      controls_of_dialog.clear();
      last_was_radio = false;
      stack.push_back(InDialog);
    } else {
      ctx.fail("word 1", "unknown keyword \"" + w + "\"");
    }
  }

  void menu_statement(const std::vector<Token>& t) {
    const std::string& w = t[0].text;
    auto& items = *menu_levels.back();
    Resource_Menu_Item item;
    if (w == "SEPARATOR") {
      if (!no_more(ctx, t, 1)) return;
      item.separator = true;
      items.push_back(item);
    } else if (w == "POPUP") {
      if (!read_text(ctx, t, 1, "popup text", item.text) || !no_more(ctx, t, 2)) return;
      // The item goes into the list first, and the address is then taken from the stored copy; a
      // pointer into the local item would dangle after the return.
      items.push_back(item);
      menu_levels.push_back(&items.back().items);
      stack.push_back(InPopup);
    } else if (w == "ITEM") {
      if (!read_number(ctx, t, 1, "command number", item.command) || !read_text(ctx, t, 2, "item text", item.text))
        return;
      if (item.command <= 0) return ctx.fail("command number", "must be positive");
      // insert reports false for a number already seen, so 40001 in one popup and again in another
      // popup of the same menu is a fault.
      if (!commands_of_menu.insert(item.command).second)
        return ctx.fail("command number", "command " + std::to_string(item.command) + " appears twice in the menu");
      for (std::size_t k = 3; k < t.size(); ++k) {
        if (t[k].text == "CHECKED" && !t[k].quoted)
          item.checked = true;
        else if (t[k].text == "GRAYED" && !t[k].quoted)
          item.grayed = true;
        else
          return ctx.fail("word " + std::to_string(k + 1), "unexpected \"" + t[k].text + "\"");
      }
      items.push_back(item);
    } else {
      ctx.fail("word 1", "\"" + w + "\" is not POPUP, ITEM, SEPARATOR or END");
    }
  }

  void toolbar_statement(const std::vector<Token>& t) {
    Resource_Toolbar_Button b;
    // A separator is stored as a button left at its default values, which keeps its place in the
    // row.
    if (t[0].text == "SEPARATOR") {
      if (!no_more(ctx, t, 1)) return;
    } else if (t[0].text == "BUTTON") {
      if (!read_number(ctx, t, 1, "command number", b.command) || !read_text(ctx, t, 2, "button text", b.text) ||
          !no_more(ctx, t, 3))
        return;
      if (b.command <= 0) return ctx.fail("command number", "must be positive");
    } else {
      return ctx.fail("word 1", "\"" + t[0].text + "\" is not BUTTON, SEPARATOR or END");
    }
    set.toolbars.back().buttons.push_back(b);
  }

  void string_statement(const std::vector<Token>& t) {
    Resource_String s;
    if (!read_number(ctx, t, 0, "string number", s.id) || !read_text(ctx, t, 1, "string text", s.text) ||
        !no_more(ctx, t, 2))
      return;
    // Several STRINGS blocks add to the same list, so a number must be unique in the whole file,
    // not just in its block.
    for (const auto& other : set.strings)
      if (other.id == s.id) return ctx.fail("string number", "string " + std::to_string(s.id) + " is defined twice");
    set.strings.push_back(s);
  }

  void dialog_statement(const std::vector<Token>& t) {
    auto& dialog = set.dialogs.back();
    // Stores nothing; it only makes the next RADIO start a new group.
    if (t[0].text == "GROUP") {
      if (!no_more(ctx, t, 1)) return;
      last_was_radio = false;
      return;
    }
    Resource_Control c;
    c.kind = control_kind(t[0].text);
    if (c.kind == 0) return ctx.fail("word 1", "unknown control kind \"" + t[0].text + "\"");
    if (!read_number(ctx, t, 1, "control number", c.id) || !read_text(ctx, t, 2, "control text", c.label)) return;
    if (c.id < 0) return ctx.fail("control number", "must not be negative");
    // Labels numbered 0 may repeat within a dialog, as the duplicate check skips them and
    // find_control never returns them.
    if (c.id == 0 && c.kind != FieldLabel) return ctx.fail("control number", "only a label may have the number 0");
    if (c.id != 0 && !controls_of_dialog.insert(c.id).second)
      return ctx.fail("control number", "control " + std::to_string(c.id) + " appears twice in dialog " +
                                            std::to_string(dialog.id));
    std::size_t k = 3;
    if ((c.kind == FieldInteger || c.kind == FieldReal) && k < t.size() && t[k].text == "RANGE" && !t[k].quoted) {
      if (!read_number(ctx, t, k + 1, "range low", c.low) || !read_number(ctx, t, k + 2, "range high", c.high)) return;
      if (c.low > c.high) return ctx.fail("range", "low end above high end");
      c.has_range = true;
      // Steps over RANGE and its two numbers, from index 3 to 6, so that no_more looks at the word
      // after them. Equal ends are accepted.
      k += 3;
    }
    if ((c.kind == FieldMenu || c.kind == FieldList) && k < t.size() && t[k].text == "ITEMS" && !t[k].quoted) {
      for (++k; k < t.size(); ++k) {
        if (!t[k].quoted) return ctx.fail("word " + std::to_string(k + 1), "an entry is a quoted text");
        c.items.push_back(t[k].text);
      }
    }
    // Also refuses RANGE or ITEMS on a kind that does not take it, since k then still points at
    // that word.
    if (!no_more(ctx, t, k)) return;
    if (c.kind == FieldRadio) {
      // Consecutive radio buttons share a group. RADIO, RADIO, GROUP, RADIO gives 1, 1, 2 in a
      // file's first dialog, and any other control between two radio buttons splits them just as
      // GROUP does.
      if (!last_was_radio) ++radio_group;
      c.radio_group = radio_group;
      last_was_radio = true;
    } else {
      last_was_radio = false;
    }
    dialog.controls.push_back(std::move(c));
  }
};

struct Registered_Text {
  std::string text;
  std::string source = "(no resources)";
  bool parsed = false;
};

Registered_Text& registered() {
  // A function-local static is built on first use, so a Resource_Registration constructed during
  // static initialization finds it ready whatever the order of the source files.
  static Registered_Text r;
  return r;
}

}  // namespace

bool parse_resources(std::string_view text, const std::string& source_name, Resource_Set& out) {
  // Emptied first and filled only after a full success, so a failed parse leaves an empty set,
  // never a partial one.
  out = Resource_Set{};
  // The initializers follow the member order of Parser, so a member added in the middle needs its
  // own entry here.
  Parser p{Parse_Context{source_name}, {}, {}, {}, {}, {}, {}, 0, false};
  std::vector<Token> tokens;
  std::size_t start = 0;
  // The <= allows a last empty line after a final newline: for "a" plus a newline, start takes 0
  // and 2, then 3 ends the loop. An empty text counts as one empty line.
  while (start <= text.size() && !p.ctx.failed) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++p.ctx.line;
    if (!split_line(text.substr(start, end - start), tokens)) {
      p.ctx.fail("text", "the closing double quote is missing");
      break;
    }
    if (!tokens.empty()) p.statement(tokens);
    start = end + 1;
  }
  // The line number in this message is that of the last line, not of the block left open.
  if (!p.ctx.failed && !p.stack.empty()) p.ctx.fail("END", "missing at the end of the file");
  if (p.ctx.failed) return false;
  out = std::move(p.set);
  return true;
}

// The result points into the set and is valid only until its dialogs are changed or replaced.
const Resource_Dialog* find_dialog(const Resource_Set& set, int dialog) {
  for (const auto& d : set.dialogs)
    if (d.id == dialog) return &d;
  return nullptr;
}

const Resource_Control* find_control(const Resource_Dialog& dialog, int control) {
  for (const auto& c : dialog.controls)
    if (c.id == control && c.id != 0) return &c;
  return nullptr;
}

// Returns one message for each use that does not match, in the order of the uses; an empty result
// means that all fit. A wrong kind reads like "dialog 102, control 1003: is of kind real, used as
// integer".
std::vector<std::string> check_control_uses(const Resource_Set& set, const std::vector<Control_Use>& uses) {
  std::vector<std::string> problems;
  for (const auto& use : uses) {
    std::string pair = "dialog " + std::to_string(use.dialog) + ", control " + std::to_string(use.control);
    const Resource_Dialog* d = find_dialog(set, use.dialog);
    if (!d) {
      problems.push_back(pair + ": no such dialog");
      continue;
    }
    const Resource_Control* c = find_control(*d, use.control);
    if (!c)
      problems.push_back(pair + ": no such control");
    else if (c->kind != use.kind)
      problems.push_back(pair + ": is of kind " + kind_name(c->kind) + ", used as " + kind_name(use.kind));
  }
  return problems;
}

// Only keeps the text; parsing waits for the first program_resources call. A later registration
// replaces the earlier one and has the new text parsed at the next call.
Resource_Registration::Resource_Registration(const char* text, const char* source_name) {
  registered().text = text;
  registered().source = source_name;
  registered().parsed = false;
}

const Resource_Set& program_resources() {
  Registered_Text& r = registered();
  if (!r.parsed) {
    // Set before parsing and whatever the outcome, so a faulty text raises its error once and
    // later calls return the empty set.
    r.parsed = true;
    parse_resources(r.text, r.source, detail::kit().resources);
  }
  return detail::kit().resources;
}

bool load_program_resources(std::string_view text, const std::string& source_name) {
  // Marks the registered text as done, so that program_resources does not parse it over the set
  // loaded here, even when this load fails.
  registered().parsed = true;
  return parse_resources(text, source_name, detail::kit().resources);
}

std::string WResourceString(int id) {
  for (const auto& s : program_resources().strings)
    if (s.id == id) return s.text;
  // The error code tells a missing number from a string whose stored text is empty.
  detail::set_error(ErrNoSuchItem);
  return std::string();
}

}  // namespace tlvr::gui_kit
