// Profile files of our own for the reader's tests, written line by line in
// the layouts and edit descriptors the engine and pelvan write them with.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "profile_record.h"
#include "tlvr_fortran_io.h"

namespace prf_fixtures {

namespace fio = tlvr::fortran_io;

// Builds profile files in memory as lists of text lines, so that a reader can be given known
// content. A test sets the fields of Older_File or Column_File and calls lines(), which changes no
// field and returns the records in file order. Reflection feeds the older layout, Mark the column
// layouts and Region both. Some header numbers are derived from the vectors and others are written
// as they were set, so the test has to keep the latter in step with the data.
struct Reflection {
  int phase = 1;
  std::array<int, 3> hkl{};
  float position = 0.0f;
  int vk = 0;
};

struct Region {
  float low, high;
};

// The older layout ("3111").
struct Older_File {
  std::string title = "Older layout";
  float thmin = 10.0f, step = 0.25f;
  // Goes into the header as it stands and also sets the upper angle and the default length of both
  // curves, so it has to equal the size of y and calc when a test fills them.
  int npts = 12;
  int nphases = 1;
  float glb1 = 0.0f, glb8 = 0.0f, glb9 = 0.0f;
  std::vector<int> nvk;  // per phase; empty: no vectors
  std::vector<std::array<float, 3>> vectors;  // phase by phase
  std::vector<float> y, calc;  // npts each (filled by default)
  std::vector<Reflection> reflections;
  std::vector<Region> regions;

  std::vector<std::string> lines() const {
    std::vector<std::string> out{title, fio::fmt("(A,F9.4)", "3111   1.0000", 0.0f)};
    // The upper angle comes first and is derived so that the last of npts points falls on it: 10 +
    // 0.25 * 11 = 12.75 with the defaults.
    out.push_back(fio::fmt("(2F8.3,F8.5,2I8)", thmin + step * static_cast<float>(npts - 1), thmin, step, 8, 0));
    out.push_back(fio::fmt("(I3,I7,5F10.5)", nphases, npts, 1.5406f, 1.5444f, glb1, glb8, glb9));
    std::vector<int> ic(static_cast<std::size_t>(nphases), 0), k(static_cast<std::size_t>(nphases), 0);
    // Phases count from 1 and index ic directly, so a reflection needs a phase from 1 to nphases.
    for (const auto& r : reflections) ++ic[static_cast<std::size_t>(r.phase - 1)];
    // A short nvk leaves the remaining phases at 0, and surplus entries are ignored.
    for (std::size_t p = 0; p < nvk.size() && p < k.size(); ++p) k[p] = nvk[p];
    const auto counts = [&](std::size_t first, std::size_t last) {
      std::vector<int> v(ic.begin() + static_cast<long>(first), ic.begin() + static_cast<long>(last));
      v.insert(v.end(), k.begin() + static_cast<long>(first), k.begin() + static_cast<long>(last));
      return fio::fmt("(16I5)", v);
    };
    // Eight phases give 8 + 8 = 16 numbers, a full (16I5) record. Ten phases give 16 numbers on
    // the first line and 2 + 2 = 4 on the second.
    if (nphases <= 8) {
      out.push_back(counts(0, k.size()));
    } else {
      out.push_back(counts(0, 8));
      out.push_back(counts(8, k.size()));
    }
    const auto block = [&](const std::string& format, const auto& values) {
      const std::string text = fio::fmt(format, values);
      std::size_t start = 0;
      // The piece is pushed before the test for the end, so an empty text still yields one line.
      // Twelve points at eight a record become lines of 8 and 4.
      for (;;) {
        const std::size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
      }
    };
    block("(8(F7.1,1X))", points(y, 50.0f));
    block("(8(F7.1,1X))", points(calc, 40.0f));
    std::vector<int> codes, vks;
    std::vector<float> positions;
    for (const auto& r : reflections) {
      codes.push_back(vantor2006::encode_reflection_code(r.phase, r.hkl));
      positions.push_back(r.position);
      vks.push_back(r.vk);
    }
    block("(8I10)", codes);
    block("(10F8.3)", positions);
    out.push_back(fio::fmt("(I8)", static_cast<int>(regions.size())));
    for (const auto& g : regions) out.push_back(fio::fmt("(2F8.2)", g.low, g.high));
    // The vk of a reflection reaches the file only in this branch, so without vectors it is
    // dropped.
    if (!vectors.empty()) {
      for (const auto& v : vectors) out.push_back(fio::fmt("(3F10.5)", v));
      block("(24I3)", vks);
    }
    return out;
  }
  std::vector<float> points(const std::vector<float>& given, float level) const {
    if (!given.empty()) return given;
    return std::vector<float>(static_cast<std::size_t>(npts), level);
  }
};

// The column layouts Prf=+3 (reflections after the points) and Prf=-3
// (beside them).
struct Column_File {
  std::string title = "Column layout";
  bool beside = false;
  bool eight_columns = true;
  int unit = 0;  // 1 time of flight
  int nphases = 1;
  float glb1 = 0.0f, glb8 = 0.0f, glb9 = 0.0f;
  std::vector<int> nvk;
  std::vector<std::array<float, 3>> vectors;
  std::vector<Region> regions;
  std::vector<std::array<float, 5>> points;  // x, obs, calc, difference, background
  struct Mark {
    float position;
    int tick;
    std::array<int, 3> hkl;
    int vk;
  };
  std::vector<Mark> marks;
  // Not derived from marks, so the declared counts can differ from the marks written. lines() pads
  // it with zeros or cuts it to nphases.
  std::vector<int> ic;  // per phase: reflections declared
  std::string heading;  // blank: the engine's heading

  std::vector<std::string> lines() const {
    std::vector<std::string> out{title};
    const int npts = static_cast<int>(points.size());
    if (eight_columns)
      out.push_back(fio::fmt("(I3,I7,5F12.5,I5)", nphases, npts, 1.5406f, 1.5444f, glb1, glb8, glb9, unit));
    else
      out.push_back(fio::fmt("(I3,I7,5F12.5)", nphases, npts, 1.5406f, 1.5444f, glb1, glb8, glb9));
    std::vector<int> counts(ic);
    counts.resize(static_cast<std::size_t>(nphases), 0);
    std::vector<int> k(nvk);
    k.resize(static_cast<std::size_t>(nphases), 0);
    // Unlike in the older layout, the number of regions closes this record: 8 phases give 8 + 8 +
    // 1 = 17 numbers. Ten phases give 16, then 2 + 2 + 1 = 5.
    if (nphases <= 8) {
      std::vector<int> v(counts);
      v.insert(v.end(), k.begin(), k.end());
      v.push_back(static_cast<int>(regions.size()));
      out.push_back(fio::fmt("(17I5)", v));
    } else {
      std::vector<int> first(counts.begin(), counts.begin() + 8);
      first.insert(first.end(), k.begin(), k.begin() + 8);
      out.push_back(fio::fmt("(16I5)", first));
      std::vector<int> second(counts.begin() + 8, counts.end());
      second.insert(second.end(), k.begin() + 8, k.end());
      second.push_back(static_cast<int>(regions.size()));
      out.push_back(fio::fmt("(17I5)", second));
    }
    for (const auto& v : vectors) out.push_back(fio::fmt("(3F10.5)", v));
    for (const auto& g : regions) out.push_back(fio::fmt("(2F14.5)", g.low, g.high));
    std::string h = heading;
    if (h.empty()) {
      h = std::string(unit == 1 ? " T.O.F." : " 2Theta") + "\tYobs\tYcal\tYobs-Ycal\tBackg";
      if (beside) h += "\tBragg";
      h += "\tPosr\t(hkl)\tK";
    }
    out.push_back(h);
    const std::string t = "\t";
    // As wide as an f8.2 field, so a mark written below the points has its tick and hkl after four
    // blank columns.
    const std::string empty8(8, ' ');
    if (!beside) {
      for (const auto& p : points) out.push_back(fio::fmt("(f12.4,4(a,f8.2))", p[0], t, p[1], t, p[2], t, p[3], t, p[4]));
      for (const auto& m : marks)
        out.push_back(fio::fmt("(F12.4,9A,I8,A,3I3,A,2I3)", m.position, t, empty8, t, empty8, t, empty8, t, empty8, t,
                               m.tick, "\t(", m.hkl, ")\t", m.vk, 1));
    } else {
      // One line per point, so marks beyond the number of points are not written: with 3 points
      // and 5 marks the last two are left out.
      for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        if (i < marks.size()) {
          const auto& m = marks[i];
          out.push_back(fio::fmt("(f12.4,4(a,f8.2),a,f12.4,a,i8,a,3i3,a,2i3)", p[0], t, p[1], t, p[2], t, p[3], t,
                                 p[4], t, m.position, t, m.tick, "\t(", m.hkl, ")\t", m.vk, 1));
        } else {
          out.push_back(fio::fmt("(f12.4,4(a,f8.2))", p[0], t, p[1], t, p[2], t, p[3], t, p[4]));
        }
      }
    }
    return out;
  }
};

}  // namespace prf_fixtures
