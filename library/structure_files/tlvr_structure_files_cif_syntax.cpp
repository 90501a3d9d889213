// CIF syntax: lines cut into data names, values and loops, and the lines of
// the data-block headers, for the structure readers.
#include <algorithm>  // max, min
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"  // equal_nocase, starts_with_nocase
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"  // printable_excerpt
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// One token of the text: a data name, a value, or a reserved word.
struct Token {
  enum class Kind { name, value, loop, block, frame, stop, global };
  Kind kind = Kind::value;
  Cif_Value value;  // the text of a name or value, its line and delimiter
};

// The tokens of lines first..last; the first fault of the cutting goes into
// the text record.
class Tokenizer {
 public:
  Tokenizer(Structure_Lines lines, int first, int last, Cif_Text& text)
      : lines_(lines), i_(first), last_(last), text_(text) {}

  // The next token; false at the end of the range.
  bool next(Token& token) {
    for (;;) {
      if (i_ > last_) return false;
      const std::string_view line = lines_[zero_based(i_)];
      if (pos_ == 0 && !line.empty() && line.front() == ';') return text_field(token);
      while (pos_ < line.size() && is_blank(line[pos_])) ++pos_;
      if (pos_ >= line.size() || line[pos_] == '#') {
        next_line();
        continue;
      }
      token.value = Cif_Value{};
      token.value.line = i_;
      const char c = line[pos_];
      if (c == '\'' || c == '"') return quoted(line, c, token);
      return bare(line, token);
    }
  }

 private:
  void next_line() {
    ++i_;
    pos_ = 0;
  }

  void fault(int line, std::string what) {
    if (!text_.fault.empty()) return;
    text_.fault = std::move(what);
    text_.fault_line = line;
  }

  // A text field: the rest of the opening line, then whole lines up to the
  // next line beginning with ";"; reading goes on after that semicolon.
  bool text_field(Token& token) {
    const int opened = i_;
    // A text field whose opening line holds nothing after the semicolon
    // begins on its next line.
    const std::string_view rest = std::string_view(lines_[zero_based(i_)]).substr(1);
    std::string content;
    bool started = rest.find_first_not_of(" \t\r") != std::string_view::npos;
    if (started) content = rest;
    bool closed = false;
    for (next_line(); i_ <= last_; next_line()) {
      const std::string_view line = lines_[zero_based(i_)];
      if (!line.empty() && line.front() == ';') {
        closed = true;
        pos_ = 1;
        break;
      }
      if (started) content += '\n';
      content += line;
      started = true;
    }
    if (!closed) fault(opened, "the text field opened on line " + std::to_string(opened) + " is not closed");
    token.kind = Token::Kind::value;
    token.value = Cif_Value{std::move(content), opened, ';', closed};
    return true;
  }

  // A quoted value: it ends at the same quote followed by a blank or the end
  // of the line; a quote followed by anything else is part of it.
  bool quoted(std::string_view line, char quote, Token& token) {
    const std::size_t open = pos_;
    for (std::size_t k = open + 1; k < line.size(); ++k) {
      if (line[k] != quote || (k + 1 < line.size() && !is_blank(line[k + 1]))) continue;
      token.kind = Token::Kind::value;
      token.value.text = std::string(line.substr(open + 1, k - open - 1));
      token.value.delimiter = quote;
      pos_ = k + 1;
      return true;
    }
    fault(i_, "the quoted value on line " + std::to_string(i_) + " is not closed");
    token.kind = Token::Kind::value;
    token.value.text = std::string(line.substr(open + 1));
    token.value.delimiter = quote;
    token.value.closed = false;
    pos_ = line.size();
    return true;
  }

  bool bare(std::string_view line, Token& token) {
    const std::size_t start = pos_;
    while (pos_ < line.size() && !is_blank(line[pos_])) ++pos_;
    const std::string_view word = line.substr(start, pos_ - start);
    token.value.text = std::string(word);
    token.value.delimiter = 0;
    if (word.front() == '_')
      token.kind = Token::Kind::name;
    else if (text::equal_nocase(word, "loop_"))
      token.kind = Token::Kind::loop;
    else if (text::starts_with_nocase(word, "data_"))
      token.kind = Token::Kind::block;
    else if (text::starts_with_nocase(word, "save_"))
      token.kind = Token::Kind::frame;
    else if (text::equal_nocase(word, "stop_"))
      token.kind = Token::Kind::stop;
    else if (text::equal_nocase(word, "global_"))
      token.kind = Token::Kind::global;
    else
      token.kind = Token::Kind::value;
    return true;
  }

  Structure_Lines lines_;
  int i_;
  int last_;
  std::size_t pos_ = 0;
  Cif_Text& text_;
};

}  // namespace

int Cif_Table::column(std::string_view name) const {
  for (std::size_t k = 0; k < names.size(); ++k)
    if (text::equal_nocase(names[k], name)) return one_based(k);
  return 0;
}

const Cif_Value& Cif_Table::value(std::size_t row, int column) const {
  return values[(row - 1) * names.size() + zero_based(column)];
}

const Cif_Table* Cif_Text::find(std::string_view name, int* column) const {
  for (const Cif_Table& t : tables)
    if (const int c = t.column(name); c > 0) {
      if (column) *column = c;
      return &t;
    }
  return nullptr;
}

void read_cif_text(Structure_Lines lines, int first, int last, Cif_Text& text) {
  text = Cif_Text{};
  first = std::max(first, 1);
  last = static_cast<int>(std::min<long long>(last, static_cast<long long>(lines.size())));
  Tokenizer tokens(lines, first, last, text);
  auto fault = [&](int line, std::string what) {
    if (!text.fault.empty()) return;
    text.fault = std::move(what);
    text.fault_line = line;
  };
  Token t;
  bool have = tokens.next(t);
  while (have) {
    switch (t.kind) {
      case Token::Kind::name: {
        Cif_Table item;
        item.names.push_back(t.value.text);
        item.name_lines.push_back(t.value.line);
        const int at = t.value.line;
        have = tokens.next(t);
        if (have && t.kind == Token::Kind::value) {
          item.values.push_back(std::move(t.value));
          have = tokens.next(t);
        } else {
          fault(at, "the item " + string_utilities::printable_excerpt(item.names.front()) + " on line " + std::to_string(at) +
                        " has no value");
        }
        text.tables.push_back(std::move(item));
        break;
      }
      case Token::Kind::loop: {
        Cif_Table loop;
        loop.looped = true;
        const int at = t.value.line;
        for (have = tokens.next(t); have && t.kind == Token::Kind::name; have = tokens.next(t)) {
          loop.names.push_back(t.value.text);
          loop.name_lines.push_back(t.value.line);
        }
        for (; have && t.kind == Token::Kind::value; have = tokens.next(t)) loop.values.push_back(std::move(t.value));
        if (loop.names.empty())
          fault(at, "the loop_ on line " + std::to_string(at) + " has no data names");
        else if (loop.values.size() % loop.names.size() != 0)
          fault(loop.values.back().line, "the loop_ of line " + std::to_string(at) +
                                             " ends in the middle of a row on line " +
                                             std::to_string(loop.values.back().line));
        if (have && t.kind == Token::Kind::stop) have = tokens.next(t);
        text.tables.push_back(std::move(loop));
        break;
      }
      case Token::Kind::value:
        fault(t.value.line, "the value '" + string_utilities::printable_excerpt(t.value.text) + "' on line " + std::to_string(t.value.line) +
                                " belongs to no data name");
        have = tokens.next(t);
        break;
      default: have = tokens.next(t); break;
    }
  }
}

namespace {

// The first word of the line, leading blanks and tabs passed over.
std::string_view first_word(std::string_view line) {
  std::size_t begin = 0;
  while (begin < line.size() && is_blank(line[begin])) ++begin;
  std::size_t end = begin;
  while (end < line.size() && !is_blank(line[end])) ++end;
  return line.substr(begin, end - begin);
}

}  // namespace

bool cif_global_header(std::string_view line) {
  const std::string_view word = first_word(line);
  return text::starts_with_nocase(word, "data_global") || text::equal_nocase(word, "global_");
}

std::vector<int> cif_block_header_lines(Structure_Lines lines) {
  std::vector<int> headers;
  bool in_text_field = false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    if (!line.empty() && line.front() == ';') {
      in_text_field = !in_text_field;
      continue;
    }
    if (in_text_field) continue;
    const std::string_view word = first_word(line);
    // Reserved words are written in any case: DATA_x and Data_x open blocks.
    if (text::starts_with_nocase(word, "data_") || text::equal_nocase(word, "global_"))
      headers.push_back(one_based(k));
  }
  return headers;
}

std::vector<detail::Cif_Block> detail::cif_phase_blocks(Structure_Lines lines) {
  std::vector<Cif_Block> blocks;
  const std::vector<int> headers = cif_block_header_lines(lines);
  for (std::size_t k = 0; k < headers.size(); ++k) {
    const int first = headers[k];
    const int last = k + 1 < headers.size() ? headers[k + 1] - 1 : static_cast<int>(lines.size());
    const std::string_view header = lines[zero_based(first)];
    const std::string_view word = first_word(header);
    if (cif_global_header(header)) {
      // A global block is a phase only when it holds atom sites.
      if (!text::starts_with_nocase(word, "data_")) continue;
      Cif_Text text;
      read_cif_text(lines, first, last, text);
      if (!text.find("_atom_site_fract_x")) continue;
    }
    const std::size_t at = header.find(word);
    blocks.push_back({std::string(text::trimmed(header.substr(at + 5))), first, last});
  }
  return blocks;
}

}  // namespace tlvr::structure_files
