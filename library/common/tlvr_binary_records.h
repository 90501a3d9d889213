// Fixed-layout binary records as the result, map and diagram files carry
// them: little-endian four-byte integers, reals and logicals (true as four
// 0xFF bytes, false as four zero bytes), single characters and blank-padded
// texts of a fixed width, one after the other with no framing.
//
// A record is described once, by one function template over the direction,
// which lists its fields in file order:
//
//   template <class Io, class Atom>
//   void atom_fields(Io& io, Atom& a) {
//     io.fields(fixed_text(a.label, 20), a.active, a.z, a.x, by_columns(a.m));
//   }
//
// Given a Record_Writer and a const record it writes the fields; given a
// Record_Reader and a record it reads them back in the same order, so the two
// directions cannot drift apart. std::arrays travel element by element, 3x3
// matrices wrapped in by_columns column by column.
#pragma once

#include <array>
#include <bit>  // bit_cast
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"

namespace tlvr::binary_records {

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "the records hold four-byte integers and reals");

// ---- Field wrappers ---------------------------------------------------------
// S, M and I are const for the writer and non-const for the reader.

// A text in a field of `width` bytes: written blank-padded or cut, read back
// without its trailing blanks.
template <class S>
struct Fixed_Text {
  S& text;
  std::size_t width;
};
template <class S>
Fixed_Text<S> fixed_text(S& text, std::size_t width) {
  return {text, width};
}

// A matrix stored by rows (element (i, j) at m[i][j]) that travels column by
// column.
template <class M>
struct By_Columns {
  M& matrix;
};
template <class M>
By_Columns<M> by_columns(M& matrix) {
  return {matrix};
}

// A count that sizes the fields after it: the reader refuses a value outside
// 0..most, so that damaged input cannot make it loop or allocate without end.
template <class I>
struct Count {
  I& value;
  int most;
};
template <class I>
Count<I> counted(I& value, int most) {
  return {value, most};
}

// ---- Writing ----------------------------------------------------------------

// Writes fields to a stream; failures show on the stream's state. A writer
// never stops early: good() is always true.
class Record_Writer {
 public:
  explicit Record_Writer(std::ostream& out) : out_(out) {}

  template <class... Fields>
  void fields(const Fields&... f) {
    (put(f), ...);
  }

  // Element k of a list that the record's count says has at least k + 1
  // elements: past the list's end, a blank element.
  template <class T>
  const T& element(const std::vector<T>& list, int k) const {
    static const T blank{};
    return k >= 0 && static_cast<std::size_t>(k) < list.size() ? list[static_cast<std::size_t>(k)] : blank;
  }
  template <class T>
  void size_to(const std::vector<T>&, int) const {}
  bool good() const { return true; }

 private:
  void word(std::uint32_t w) {
    const char bytes[4] = {static_cast<char>(w & 0xFFu), static_cast<char>((w >> 8) & 0xFFu),
                           static_cast<char>((w >> 16) & 0xFFu), static_cast<char>((w >> 24) & 0xFFu)};
    out_.write(bytes, 4);
  }
  void put(int v) { word(static_cast<std::uint32_t>(v)); }
  void put(float v) { word(std::bit_cast<std::uint32_t>(v)); }
  void put(bool v) { word(v ? 0xFFFFFFFFu : 0u); }
  void put(char c) { out_.put(c); }
  template <class S>
  void put(const Fixed_Text<S>& t) {
    const std::string field = text::pad_to(t.text, t.width);
    out_.write(field.data(), static_cast<std::streamsize>(field.size()));
  }
  template <class M>
  void put(const By_Columns<M>& m) {
    for (std::size_t j = 0; j < m.matrix[0].size(); ++j)
      for (std::size_t i = 0; i < m.matrix.size(); ++i) put(m.matrix[i][j]);
  }
  template <class I>
  void put(const Count<I>& n) {
    put(static_cast<int>(n.value));
  }
  template <class T, std::size_t N>
  void put(const std::array<T, N>& a) {
    for (const T& v : a) put(v);
  }

  std::ostream& out_;
};

// ---- Reading ----------------------------------------------------------------

// Reads fields from a stream. At the first field that cannot be read (the
// stream runs short, a logical is neither true nor false, a count is out of
// range) good() turns false: that field and every later one keep the values
// they had, and nothing more is read.
class Record_Reader {
 public:
  explicit Record_Reader(std::istream& in) : in_(in) {}

  template <class... Fields>
  void fields(Fields&&... f) {
    (get(f), ...);
  }

  // Element k of a list that size_to has sized for the record's count.
  template <class T>
  T& element(std::vector<T>& list, int k) const {
    return list[static_cast<std::size_t>(k)];
  }
  // Sizes the list for the count just read; nothing after a failure.
  template <class T>
  void size_to(std::vector<T>& list, int n) const {
    if (ok_) list.resize(static_cast<std::size_t>(n));
  }
  bool good() const { return ok_; }

 private:
  bool bytes(char* to, std::size_t n) {
    if (ok_ && !in_.read(to, static_cast<std::streamsize>(n))) ok_ = false;
    return ok_;
  }
  bool word(std::uint32_t& w) {
    unsigned char b[4];
    if (!bytes(reinterpret_cast<char*>(b), 4)) return false;
    w = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }
  void get(int& v) {
    std::uint32_t w = 0;
    if (word(w)) v = static_cast<int>(w);
  }
  void get(float& v) {
    std::uint32_t w = 0;
    if (word(w)) v = std::bit_cast<float>(w);
  }
  void get(bool& v) {
    std::uint32_t w = 0;
    if (!word(w)) return;
    if (w != 0u && w != 0xFFFFFFFFu) {
      ok_ = false;
      return;
    }
    v = w != 0u;
  }
  void get(char& c) {
    char b = 0;
    if (bytes(&b, 1)) c = b;
  }
  void get(const Fixed_Text<std::string>& t) {
    std::string field(t.width, ' ');
    if (bytes(field.data(), t.width)) t.text = std::string(text::trimmed(field));
  }
  template <class M>
  void get(const By_Columns<M>& m) {
    for (std::size_t j = 0; j < m.matrix[0].size(); ++j)
      for (std::size_t i = 0; i < m.matrix.size(); ++i) get(m.matrix[i][j]);
  }
  void get(const Count<int>& n) {
    int v = 0;
    get(v);
    if (!ok_) return;
    if (v < 0 || v > n.most) {
      ok_ = false;
      return;
    }
    n.value = v;
  }
  template <class T, std::size_t N>
  void get(std::array<T, N>& a) {
    for (T& v : a) get(v);
  }

  std::istream& in_;
  bool ok_ = true;
};

}  // namespace tlvr::binary_records
