// The programs' resource files: one plain-text format for menus, toolbars,
// string tables and dialogs, its parser, the check of the (dialog, control)
// pairs a program uses, and the resources compiled into the program. The
// format is described in tlvr_gui_kit.h.
#include <charconv>
#include <map>
#include <set>
#include <type_traits>

#include <QKeySequence>  // accelerators checked as the menus will read them

#include "tlvr_error_state.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

namespace {

// The quoted flag keeps a text apart from a keyword of the same spelling: BOLD is a keyword,
// "BOLD" in quotes is an entry or a title.
struct Token {
  std::string text;
  bool quoted = false;
};

// Holds a reference to the source name, so the string handed to parse_resources has to outlive the
// parse. The line counter is raised before a line is read, so the first line is 1.
struct Parse_Context {
  const std::string& source;
  int line = 0;
  bool failed = false;

  // The first failure wins: later calls return at once, so a caller that fails again on its way
  // out cannot replace the message that names the real cause.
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
    // The carriage return counts as a blank, so a file with CRLF line ends reads the same as one
    // with plain newlines.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A comment begins only where a new word could begin. Inside a word, as in A#1, or inside a
    // quoted text the sign is an ordinary character.
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          // A doubled quote stands for one quote within the text: "say ""hi""" is read as say
          // "hi". It must be looked for before the closing quote, or the text would end at its
          // first half.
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
      // A quote ends a bare word too, so ITEM"x" gives two tokens. The character at i is neither a
      // blank nor a quote here, so at least one is taken and the outer loop moves on.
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
  // The whole word has to be used up: for 12x the conversion stops at the x and the word is
  // refused, as is 3.5 where an int is wanted or a number too large for the type. The target may
  // already hold the 12 by then, so callers must not use it after false.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (tokens[k].quoted || ec != std::errc() || end != s.data() + s.size()) {
    ctx.fail(what, "\"" + s + (std::is_integral_v<Number> ? "\" is not an integer" : "\" is not a number"));
    return false;
  }
  return true;
}

// An empty quoted text is accepted, since the test is on the quotes and not on the length. A bare
// word is refused even where it could serve as a text.
bool read_text(Parse_Context& ctx, const std::vector<Token>& tokens, std::size_t k, const std::string& what,
               std::string& value) {
  if (k >= tokens.size() || !tokens[k].quoted) {
    ctx.fail(what, k >= tokens.size() ? "missing" : "\"" + tokens[k].text + "\" is not a quoted text");
    return false;
  }
  value = tokens[k].text;
  return true;
}

// Here k is the index of the first word not yet read. Messages count words from 1, so index 3 is
// told as word 4. Each statement ends with this check, which is what turns a misplaced or misspelt
// keyword into an error.
bool no_more(Parse_Context& ctx, const std::vector<Token>& tokens, std::size_t k) {
  if (k < tokens.size()) {
    ctx.fail("word " + std::to_string(k + 1), "unexpected \"" + tokens[k].text + "\"");
    return false;
  }
  return true;
}

// The comparison is exact, so keywords are in capitals. The result 0 means an unknown word, and
// callers test for it.
int control_kind(const std::string& word) {
  static const std::vector<std::pair<std::string, int>> kinds = {
      {"LABEL", FieldLabel},       {"STRING", FieldString}, {"INTEGER", FieldInteger},
      {"REAL", FieldReal},         {"CHECKBOX", FieldCheckBox}, {"RADIO", FieldRadio},
      {"MENU", FieldMenu},         {"LIST", FieldList},     {"BUTTON", FieldButton},
      {"GRID", FieldGrid},         {"TAB", FieldTab},       {"TREE", FieldTreeView},
      {"TRACKBAR", FieldTrackbar}, {"PROGRESS", FieldProgressBar}, {"PICTURE", FieldPicture},
      {"COLOUR", FieldColour}};
  for (const auto& [name, kind] : kinds)
    if (name == word) return kind;
  return 0;
}

std::string kind_name(int kind) {
  // Indexed by the numeric value of the Field constants, with a filler at 0. A new kind needs its
  // name at the matching position, and the bound below has to follow if FieldColour is no longer
  // the highest.
  static const char* names[] = {"?",         "label",        "string",    "integer",  "real",
                                "check box", "radio button", "menu",      "list",     "push button",
                                "grid",      "tab control",  "tree view", "trackbar", "progress bar",
                                "picture",   "colour"};
  return kind >= 1 && kind <= FieldColour ? names[kind] : "unknown kind " + std::to_string(kind);
}

// Block kinds on the parse stack.
constexpr int InMenu = 1, InPopup = 2, InToolbar = 3, InStrings = 4, InDialog = 5, InGrid = 6;

// An optional keyword and its number: false after a failure.
template <class Number>
bool keyword_number(Parse_Context& ctx, const std::vector<Token>& t, std::size_t& k, const char* keyword,
                    const std::string& what, Number& value, bool& seen) {
  seen = false;
  // An absent keyword is no failure: true is returned with k and the value untouched, so the
  // default set in the resource struct stays in force.
  if (k >= t.size() || t[k].quoted || t[k].text != keyword) return true;
  seen = true;
  if (!read_number(ctx, t, k + 1, what, value)) return false;
  // Steps over the keyword and its number, so that k again points at the first unread word for the
  // next optional part.
  k += 2;
  return true;
}

// Takes three words, RANGE and its two ends, and moves k past them. Equal ends pass, so RANGE 5 5
// is a valid range of one value, while RANGE 10 1 fails.
bool keyword_range(Parse_Context& ctx, const std::vector<Token>& t, std::size_t& k, double& low, double& high,
                   bool& seen) {
  seen = false;
  if (k >= t.size() || t[k].quoted || t[k].text != "RANGE") return true;
  if (!read_number(ctx, t, k + 1, "range low", low) || !read_number(ctx, t, k + 2, "range high", high)) return false;
  if (low > high) {
    ctx.fail("range", "low end above high end");
    return false;
  }
  seen = true;
  k += 3;
  return true;
}

bool keyword_items(Parse_Context& ctx, const std::vector<Token>& t, std::size_t& k, std::vector<std::string>& items) {
  if (k >= t.size() || t[k].quoted || t[k].text != "ITEMS") return true;
  // Entries run to the end of the line or to one of the closing words, which is left unread for
  // the caller: for ITEMS "a" "b" BOLD, k stops at BOLD. Other keywords of the statement therefore
  // have to stand before ITEMS.
  for (++k; k < t.size(); ++k) {
    if (!t[k].quoted) {
      // The words that may end any control (BOLD, FIXED, BESIDE) end the entries.
      if (t[k].text == "BOLD" || t[k].text == "FIXED" || t[k].text == "BESIDE") return true;
      ctx.fail("word " + std::to_string(k + 1), "an entry is a quoted text");
      return false;
    }
    items.push_back(t[k].text);
  }
  return true;
}

// Where a tab control names its page: kept to check, once every dialog is
// read, that the page exists and holds no tabs of its own.
struct Page_Use {
  // The line of the tab control is kept because the check runs after the last line was read, and
  // its message should still point at the statement at fault.
  int line = 0;
  int dialog = 0;
  int control = 0;
  int page = 0;
};

// Takes one line of tokens at a time and builds the set in place. The stack decides how a line is
// read, and a failure is left in ctx for the caller to see. The parser must not be copied or moved
// while a menu is open, because menu_levels then points into its own menu member.
struct Parser {
  Parse_Context ctx;
  Resource_Set set;
  // The open blocks, innermost last; empty means the top level of the file.
  std::vector<int> stack;
  Resource_Menu menu;  // the menu being read; stored at its END
  // The item lists of the open menu and its open popups, innermost last. Items are added to the
  // innermost list alone, so a list that holds an open popup cannot grow and move it while a
  // pointer to its items is in use.
  std::vector<std::vector<Resource_Menu_Item>*> menu_levels;
  // Covers the menu with all its popups at every depth, so a command number is unique in the whole
  // menu and not just in one level. Cleared at each MENU.
  std::set<int> commands_of_menu;
  std::set<int> controls_of_dialog;
  // Counts on through the whole file and is not reset at a new dialog, so no two groups share a
  // number even across dialogs.
  int radio_group = 0;
  bool last_was_radio = false;
  std::vector<Page_Use> page_uses;

  // Expects at least one token; parse_resources leaves out blank and comment lines.
  void statement(const std::vector<Token>& t) {
    const std::string& w = t[0].text;
    int block = stack.empty() ? 0 : stack.back();
    // In a STRINGS block a line begins with a number, and string_statement refuses a quoted one
    // itself. In the other blocks the handlers can compare the first word without looking at its
    // quoted flag again.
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
      // Returns to the list of the parent popup or menu. For the menu itself this also drops the
      // pointer to its items before the menu is moved into the set.
      if (block == InMenu || block == InPopup) menu_levels.pop_back();
      // The grid is still the last control of the last dialog, since no control can be added while
      // its block is open.
      if (block == InGrid && set.dialogs.back().controls.back().columns.empty())
        return ctx.fail("GRID", "a grid needs at least one COLUMN");
      if (block == InMenu) set.menus.push_back(std::move(menu));
      stack.pop_back();
      return;
    }
    // The same word can mean different things by block: MENU opens a menu at the top level, is a
    // control in a dialog and a column kind in a grid. That is why the block is chosen before the
    // keyword is looked at.
    switch (block) {
      case 0: top_level(t); break;
      case InMenu:
      case InPopup: menu_statement(t); break;
      case InToolbar: toolbar_statement(t); break;
      case InStrings: string_statement(t); break;
      case InDialog: dialog_statement(t); break;
      case InGrid: column_statement(t); break;
      default: break;
    }
  }

  void top_level(const std::vector<Token>& t) {
    const std::string& w = t[0].text;
    int id = 0;
    if (w == "MENU") {
      if (!read_number(ctx, t, 1, "menu number", id) || !no_more(ctx, t, 2)) return;
      // Only finished menus are in the set, which is enough, because a second MENU cannot begin
      // before the END of the first.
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
      // A file may have several STRINGS blocks. They all add to one table, and string numbers are
      // compared across all of them.
      stack.push_back(InStrings);
    } else if (w == "DIALOG") {
      Resource_Dialog d;
      if (!read_number(ctx, t, 1, "dialog number", d.id) || !read_text(ctx, t, 2, "dialog title", d.title) ||
          !no_more(ctx, t, 3))
        return;
      if (find_dialog(set, d.id))
        return ctx.fail("dialog number", "dialog " + std::to_string(d.id) + " is defined twice");
      // Stored before its controls are read: the statements that follow fill set.dialogs.back().
      // Clearing the control numbers lets each dialog use the same numbers again.
      set.dialogs.push_back(std::move(d));
      controls_of_dialog.clear();
      last_was_radio = false;
      stack.push_back(InDialog);
    } else if (w == "BITMAP") {
      Resource_Bitmap b;
      if (!read_number(ctx, t, 1, "bitmap number", b.id) || !read_text(ctx, t, 2, "bitmap file", b.file) ||
          !no_more(ctx, t, 3))
        return;
      for (const auto& other : set.bitmaps)
        if (other.id == b.id) return ctx.fail("bitmap number", "bitmap " + std::to_string(b.id) + " is defined twice");
      set.bitmaps.push_back(b);
    } else {
      ctx.fail("word 1", "unknown keyword \"" + w + "\"");
    }
  }

  void menu_statement(const std::vector<Token>& t) {
    const std::string& w = t[0].text;
    // A reference into the innermost open list. In the POPUP branch it still means the parent list
    // after the new level has been pushed.
    auto& items = *menu_levels.back();
    Resource_Menu_Item item;
    if (w == "SEPARATOR") {
      if (!no_more(ctx, t, 1)) return;
      item.separator = true;
      items.push_back(item);
    } else if (w == "POPUP") {
      // An optional command number before the text addresses the popup.
      const bool numbered = t.size() > 1 && !t[1].quoted;
      // Index of the text: 1 for POPUP "File", 2 for POPUP 40 "File".
      const std::size_t at = numbered ? 2 : 1;
      if (numbered) {
        if (!read_number(ctx, t, 1, "popup number", item.command)) return;
        if (item.command <= 0) return ctx.fail("popup number", "must be positive");
        // Popup numbers and item commands share one set, so a popup cannot take the number of an
        // item in the same menu.
        if (!commands_of_menu.insert(item.command).second)
          return ctx.fail("popup number", "command " + std::to_string(item.command) + " appears twice in the menu");
      }
      if (!read_text(ctx, t, at, "popup text", item.text) || !no_more(ctx, t, at + 1)) return;
      items.push_back(item);
      // The address has to be that of the stored copy, so the push comes first; the local item is
      // gone when this method returns.
      menu_levels.push_back(&items.back().items);
      stack.push_back(InPopup);
    } else if (w == "ITEM") {
      if (!read_number(ctx, t, 1, "command number", item.command) || !read_text(ctx, t, 2, "item text", item.text))
        return;
      if (item.command <= 0) return ctx.fail("command number", "must be positive");
      if (!commands_of_menu.insert(item.command).second)
        return ctx.fail("command number", "command " + std::to_string(item.command) + " appears twice in the menu");
      // CHECKED, GRAYED and ACCEL may come in any order after the text.
      for (std::size_t k = 3; k < t.size(); ++k) {
        if (t[k].text == "CHECKED" && !t[k].quoted) {
          item.checked = true;
        } else if (t[k].text == "GRAYED" && !t[k].quoted) {
          item.grayed = true;
        } else if (t[k].text == "ACCEL" && !t[k].quoted) {
          if (!read_text(ctx, t, k + 1, "accelerator", item.accelerator)) return;
          // The portable form is read the same in every user language, as in Ctrl+S. A text that
          // gives an empty key sequence is refused while the file is read, and not first when a
          // menu is built.
          if (QKeySequence::fromString(QString::fromStdString(item.accelerator), QKeySequence::PortableText).isEmpty())
            return ctx.fail("accelerator", "\"" + item.accelerator + "\" names no key");
          // Skips the accelerator text: with ACCEL at index 3 and its text at 4, the loop goes on
          // at 5.
          ++k;
        } else {
          return ctx.fail("word " + std::to_string(k + 1), "unexpected \"" + t[k].text + "\"");
        }
      }
      items.push_back(item);
    } else {
      ctx.fail("word 1", "\"" + w + "\" is not POPUP, ITEM, SEPARATOR or END");
    }
  }

  // Both statements end in the push below. A separator is stored as a button whose fields keep
  // their defaults.
  void toolbar_statement(const std::vector<Token>& t) {
    Resource_Toolbar_Button b;
    if (t[0].text == "SEPARATOR") {
      if (!no_more(ctx, t, 1)) return;
    } else if (t[0].text == "BUTTON") {
      if (!read_number(ctx, t, 1, "command number", b.command) || !read_text(ctx, t, 2, "button text", b.text))
        return;
      // The tip is taken only if the fourth word is quoted; a bare word there is left to no_more,
      // which reports it as unexpected.
      const bool tipped = t.size() > 3 && t[3].quoted;
      if ((tipped && !read_text(ctx, t, 3, "button tip", b.tip)) || !no_more(ctx, t, tipped ? 4 : 3)) return;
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
    for (const auto& other : set.strings)
      if (other.id == s.id) return ctx.fail("string number", "string " + std::to_string(s.id) + " is defined twice");
    set.strings.push_back(s);
  }

  // Reads a control from left to right with k as the cursor: kind, number, text, the parts of that
  // kind in fixed order, then the words any control may end with. The control joins the dialog
  // only after the whole line has passed.
  void dialog_statement(const std::vector<Token>& t) {
    auto& dialog = set.dialogs.back();
    if (t[0].text == "GROUP") {
      if (!no_more(ctx, t, 1)) return;
      // GROUP stores nothing. It only makes the next radio button open a new group, which is how
      // two groups can stand directly one after the other.
      last_was_radio = false;
      return;
    }
    Resource_Control c;
    c.kind = control_kind(t[0].text);
    if (c.kind == 0) return ctx.fail("word 1", "unknown control kind \"" + t[0].text + "\"");
    if (!read_number(ctx, t, 1, "control number", c.id) || !read_text(ctx, t, 2, "control text", c.label)) return;
    if (c.id < 0) return ctx.fail("control number", "must not be negative");
    if (c.id == 0 && c.kind != FieldLabel) return ctx.fail("control number", "only a label may have the number 0");
    // Number 0 is left out of the check, so a dialog may have many labels numbered 0. Such labels
    // cannot be looked up later, as find_control does not return them.
    if (c.id != 0 && !controls_of_dialog.insert(c.id).second)
      return ctx.fail("control number", "control " + std::to_string(c.id) + " appears twice in dialog " +
                                            std::to_string(dialog.id));
    std::size_t k = 3;
    bool seen = false;
    if (c.kind == FieldInteger || c.kind == FieldReal || c.kind == FieldTrackbar || c.kind == FieldProgressBar) {
      if (!keyword_range(ctx, t, k, c.low, c.high, c.has_range)) return;
      if (c.kind == FieldTrackbar && !c.has_range) return ctx.fail("RANGE", "a trackbar needs its range");
    }
    if ((c.kind == FieldMenu || c.kind == FieldList) && !keyword_items(ctx, t, k, c.items)) return;
    if (c.kind == FieldTrackbar) {
      // Each of the three may be absent, but their order is fixed: a TICKS after STEP is not
      // recognised and ends in no_more as an unexpected word.
      if (!keyword_number(ctx, t, k, "TICKS", "tick interval", c.tick, seen) ||
          !keyword_number(ctx, t, k, "STEP", "arrow step", c.step, seen) ||
          !keyword_number(ctx, t, k, "PAGE", "page step", c.page_step, seen))
        return;
      // A tick interval of 0 passes, whereas the two steps have to be at least 1.
      if (c.tick < 0 || c.step < 1 || c.page_step < 1) return ctx.fail("trackbar steps", "must be positive");
    }
    const bool pictured = c.kind == FieldPicture || c.kind == FieldCheckBox || c.kind == FieldRadio ||
                          c.kind == FieldButton;
    if (pictured && !keyword_number(ctx, t, k, "BITMAP", "bitmap number", c.bitmap, seen)) return;
    if (c.kind == FieldPicture) {
      if (k < t.size() && !t[k].quoted && t[k].text == "SIZE") {
        if (!read_number(ctx, t, k + 1, "picture width", c.width) || !read_number(ctx, t, k + 2, "picture height", c.height))
          return;
        if (c.width < 1 || c.height < 1) return ctx.fail("picture size", "must be positive");
        k += 3;
      }
      if (k < t.size() && !t[k].quoted && t[k].text == "DRAWING") {
        c.drawing = true;
        ++k;
      }
    }
    if (c.kind == FieldString) {
      if (!keyword_number(ctx, t, k, "LINES", "line count", c.lines, seen)) return;
      if (c.lines < 0) return ctx.fail("line count", "must not be negative");
    }
    if (c.kind == FieldGrid) {
      if (!keyword_number(ctx, t, k, "ROWS", "row count", c.rows, seen)) return;
      if (c.rows < 0) return ctx.fail("row count", "must not be negative");
    }
    if (c.kind == FieldTab) {
      if (k >= t.size() || t[k].quoted || t[k].text != "PAGES") return ctx.fail("PAGES", "a tab control names its pages");
      // Every remaining word is read as a page number, so BOLD or any other word after PAGES fails
      // as not an integer.
      for (++k; k < t.size(); ++k) {
        int page = 0;
        if (!read_number(ctx, t, k, "page dialog", page)) return;
        c.pages.push_back(page);
        // The page may be a dialog that comes later in the file, so whether it exists cannot be
        // decided here; check_pages does that at the end.
        page_uses.push_back(Page_Use{ctx.line, dialog.id, c.id, page});
      }
      if (c.pages.empty()) return ctx.fail("PAGES", "a tab control needs at least one page");
    }
    for (; k < t.size() && !t[k].quoted && (t[k].text == "BOLD" || t[k].text == "FIXED" || t[k].text == "BESIDE");
         ++k) {
      if (t[k].text == "BESIDE") {
        if (c.kind == FieldGrid || c.kind == FieldTab)
          return ctx.fail("BESIDE", "a grid or a tab control stands in a row of its own");
        // The first control of a dialog has no neighbour to stand beside.
        if (dialog.controls.empty()) return ctx.fail("BESIDE", "no control before it");
        c.beside = true;
      } else {
        (t[k].text == "BOLD" ? c.bold : c.fixed) = true;
      }
    }
    if (!no_more(ctx, t, k)) return;
    if (c.kind == FieldRadio) {
      // Radio buttons that follow one another share a group; any other control or a GROUP between
      // them starts a new one. RADIO, RADIO, GROUP, RADIO get the groups 1, 1, 2 if they are the
      // first in the file.
      if (!last_was_radio) ++radio_group;
      c.radio_group = radio_group;
      last_was_radio = true;
    } else {
      last_was_radio = false;
    }
    // Noted before the move, after which c should not be read. The control has to be stored before
    // the grid block opens, because COLUMN lines add to the last control of the dialog.
    bool grid = c.kind == FieldGrid;
    dialog.controls.push_back(std::move(c));
    if (grid) stack.push_back(InGrid);
  }

  // The optional parts have a fixed order: WIDTH, then FORMAT for a real, RANGE for an integer or
  // a real, ITEMS for a menu. A part that does not suit the kind is left unread and refused by
  // no_more.
  void column_statement(const std::vector<Token>& t) {
    if (t[0].text != "COLUMN") return ctx.fail("word 1", "\"" + t[0].text + "\" is not COLUMN or END");
    Resource_Column col;
    if (t.size() < 2) return ctx.fail("column kind", "missing");
    col.kind = control_kind(t[1].text);
    if (t[1].quoted || (col.kind != FieldString && col.kind != FieldInteger && col.kind != FieldReal &&
                        col.kind != FieldCheckBox && col.kind != FieldMenu))
      return ctx.fail("column kind", "\"" + t[1].text + "\" is not STRING, INTEGER, REAL, CHECKBOX or MENU");
    if (!read_text(ctx, t, 2, "column title", col.title)) return;
    std::size_t k = 3;
    bool seen = false;
    if (!keyword_number(ctx, t, k, "WIDTH", "column width", col.width, seen)) return;
    if (col.width < 0) return ctx.fail("column width", "must not be negative");
    if (col.kind == FieldReal && k < t.size() && !t[k].quoted && t[k].text == "FORMAT") {
      if (!read_text(ctx, t, k + 1, "real format", col.format)) return;
      k += 2;
    }
    if ((col.kind == FieldInteger || col.kind == FieldReal) && !keyword_range(ctx, t, k, col.low, col.high, col.has_range))
      return;
    if (col.kind == FieldMenu && !keyword_items(ctx, t, k, col.items)) return;
    if (!no_more(ctx, t, k)) return;
    set.dialogs.back().controls.back().columns.push_back(std::move(col));
  }

  // Every page a tab control names is a dialog of the file without tabs of its own.
  void check_pages() {
    for (const auto& use : page_uses) {
      // Sets the line back to that of the tab control, so the message does not name the last line
      // of the file.
      ctx.line = use.line;
      const Resource_Dialog* page = find_dialog(set, use.page);
      std::string where = "page " + std::to_string(use.page);
      if (!page) return ctx.fail(where, "no dialog of that number");
      // The tab test below would refuse this case as well, since the dialog holds the very tab
      // control that names it; tested first, it gets the clearer message.
      if (use.page == use.dialog) return ctx.fail(where, "a dialog is not a page of itself");
      for (const auto& c : page->controls)
        if (c.kind == FieldTab) return ctx.fail(where, "a page holds no tab control of its own");
    }
  }
};

// Filled by a Resource_Registration and parsed on first use. With nothing registered the text is
// empty, which parses without error to an empty set.
struct Registered_Text {
  std::string text;
  std::string source = "(no resources)";
  bool parsed = false;
};

// A static inside the function is built at the first call, so registrations made by global objects
// in other source files work in whatever order those objects are initialised.
Registered_Text& registered() {
  static Registered_Text r;
  return r;
}

std::map<int, std::string>& registered_bitmaps() {
  static std::map<int, std::string> bitmaps;
  return bitmaps;
}

}  // namespace

// The result is emptied first and filled only at the very end, so after a failure the caller holds
// an empty set and never a half-read one.
bool parse_resources(std::string_view text, const std::string& source_name, Resource_Set& out) {
  out = Resource_Set{};
  Parser p{Parse_Context{source_name}, {}, {}, {}, {}, {}, {}, 0, false, {}};
  std::vector<Token> tokens;
  std::size_t start = 0;
  // The bound includes text.size() so that a last line without a newline is read. For the five
  // characters of "A 1\nB" the lines start at 0 and 4; start then becomes 6 and the loop ends. A
  // text that ends in a newline yields one more, empty line.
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
  // The line told here is the last one of the text, not the one where the open block began.
  if (!p.ctx.failed && !p.stack.empty()) p.ctx.fail("END", "missing at the end of the file");
  if (!p.ctx.failed) p.check_pages();
  if (p.ctx.failed) return false;
  out = std::move(p.set);
  return true;
}

// The pointer leads into the set and is valid only until its dialogs change; null means there is
// no such dialog.
const Resource_Dialog* find_dialog(const Resource_Set& set, int dialog) {
  for (const auto& d : set.dialogs)
    if (d.id == dialog) return &d;
  return nullptr;
}

// Number 0 is never found, because several labels may carry it and it identifies none of them.
const Resource_Control* find_control(const Resource_Dialog& dialog, int control) {
  for (const auto& c : dialog.controls)
    if (c.id == control && c.id != 0) return &c;
  return nullptr;
}

// Gives at most one problem for each use and goes on after it, so one call reports all mismatches.
// An empty result means that each pair exists with the kind the program expects.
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

// Copies both texts, which have to be zero-terminated. A later registration replaces an earlier
// one, and clearing the flag makes the next program_resources call parse the new text.
Resource_Registration::Resource_Registration(const char* text, const char* source_name) {
  registered().text = text;
  registered().source = source_name;
  registered().parsed = false;
}

Bitmap_Registration::Bitmap_Registration(int id, const unsigned char* data, unsigned long size) {
  // The size is given explicitly because image data may contain zero bytes, which would end an
  // ordinary C string. A second registration of the same number replaces the first.
  registered_bitmaps()[id] = std::string(reinterpret_cast<const char*>(data), size);
}

// Returns a copy; an empty one means that the number is not registered or was registered with no
// bytes.
std::string bitmap_resource_bytes(int id) {
  auto it = registered_bitmaps().find(id);
  return it == registered_bitmaps().end() ? std::string() : it->second;
}

const Resource_Set& program_resources() {
  Registered_Text& r = registered();
  if (!r.parsed) {
    // Set before parsing and kept after a failure, so a faulty text raises its error once and not
    // at every lookup; the set is then empty.
    r.parsed = true;
    parse_resources(r.text, r.source, detail::kit().resources);
  }
  return detail::kit().resources;
}

bool load_program_resources(std::string_view text, const std::string& source_name) {
  // Marks the compiled-in text as done, or the next program_resources call would overwrite what is
  // loaded here. This holds after a failure too: the set stays empty and the compiled-in text does
  // not take its place.
  registered().parsed = true;
  return parse_resources(text, source_name, detail::kit().resources);
}

std::string WResourceString(int id) {
  for (const auto& s : program_resources().strings)
    if (s.id == id) return s.text;
  // A string may be defined with an empty text, so the error, and not the empty result, is what
  // tells a caller that the number is unknown.
  detail::set_error(ErrNoSuchItem);
  return std::string();
}

}  // namespace tlvr::gui_kit
