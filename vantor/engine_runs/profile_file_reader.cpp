// The engine's profile file in its five layouts, read whole into a buffer and
// written into slots 1 to 4 of the store only when every announced block has
// read; the loader of the profile formats around it (slots booked, named and
// given back), the growth of the store, the plot type of single-crystal
// results and the profile files of a folder.
#include "profile_file_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "x_space.h"
#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "pattern_numerics.h"
#include "menus_and_toolbars.h"
#include "powder_cif_profiles.h"
#include "reader_support.h"
#include "pattern_shifts.h"
#include "run_boxes.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
using reading::data_error;
using reading::file_caption;
using reading::header_line;
using reading::next_line;
using reading::own_message;
using reading::report;

namespace {

// The per-phase work arrays of the readers hold this many phases, the
// propagation-vector texts this many vectors a phase.
constexpr int MAX_PHASES = 16;
constexpr int MAX_VECTORS_PER_PHASE = 64;

// ---- fixed fields without a format parse: the hot path of large files

// The field [start, start + width) of a line (blank beyond its end), its
// blanks and tabs dropped (blanks are ignored in numeric fields).
std::string_view squeezed_field(std::string_view line, std::size_t start, std::size_t width, std::array<char, 64>& buf) {
  // The view returned points into the caller's buffer, so that buffer must outlive it. A field
  // with more than 64 characters left after the blanks go comes back empty, the same as a blank
  // one, and a start beyond the end of the line also gives an empty view, which is how short lines
  // read as zeros.
  std::size_t n = 0;
  for (std::size_t k = start; k < start + width && k < line.size(); ++k) {
    const char c = line[k];
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (n == buf.size()) return {};
    // Fortran writes double precision exponents with D, which from_chars does not accept, so
    // "1.5D+02" has to become "1.5e+02" here. In an integer field the same change makes the text
    // fail to convert, as it should.
    buf[n++] = c == 'D' || c == 'd' ? 'e' : c;
  }
  return {buf.data(), n};
}

// A real of an Fw.d field: 0 when blank; without a decimal point or an
// exponent its last d digits are decimals. 0, or 1 when it does not read.
int real_field(std::string_view line, std::size_t start, std::size_t width, int decimals, float& value) {
  std::array<char, 64> buf{};
  std::string_view t = squeezed_field(line, start, width, buf);
  if (t.empty()) {
    // An empty view can also mean that the buffer overflowed, which takes a field wider than the
    // buffer; such a field counts as unreadable and not as 0. The widths used in these readers
    // stop at 14 columns, so a blank field normally gives 0.
    if (start < line.size() && width > buf.size()) return 1;
    value = 0.0f;
    return 0;
  }
  // from_chars takes a minus sign but no plus sign, so a leading "+" is dropped first. A field
  // holding nothing but the sign fails and is not read as 0.
  if (t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return 1;
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // "nan" and "inf" read as reals but are no values of a profile.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return 1;
  // Implied decimals follow the Fortran rule: with 3 decimals the text "12345" becomes 12.345,
  // while "12.5" and "1e2" stay as written because they hold a point or an exponent. The division
  // is done in double so that rounding to float happens once, at the end.
  if (decimals > 0 && t.find_first_of(".eEnNiI") == std::string_view::npos)
    v = static_cast<float>(static_cast<double>(v) / std::pow(10.0, decimals));
  value = v;
  return 0;
}

// An integer of an Iw field: 0 when blank. 0, or 1 when it does not read.
int int_field(std::string_view line, std::size_t start, std::size_t width, int& value) {
  std::array<char, 64> buf{};
  std::string_view t = squeezed_field(line, start, width, buf);
  if (t.empty()) {
    value = 0;
    return 0;
  }
  if (t.front() == '+') t.remove_prefix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole squeezed text must convert: "12a" and "1.0" stop before the end and fail, and a
  // number too large for an int fails through the error code. The value is written only on
  // success, so a failing field leaves the caller's variable as it was.
  if (ec != std::errc() || end != t.data() + t.size()) return 1;
  value = v;
  return 0;
}

// "(" h k l ")" in (A1,3I3,A1).
std::string hkl_label(int h, int k, int l) { return "(" + fio::fmt("(3I3)", h, k, l) + ")"; }

// ---- what a profile file gives, before it goes into the store

enum class Axis { two_theta, tof, energy };

// Staging area between a reader and the store. Index s - 1 of x, y and count belongs to slot s:
// observed, calculated, difference, then the reflection marks or a fourth curve. Entry j of
// reflections describes point j of slot 4, so the two must grow together. The switches tell commit
// which parts of the store it may touch and which abscissae it corrects; a reader that leaves a
// switch alone gets the default given here.
struct Profile {
  std::array<std::vector<float>, 4> x, y;
  std::array<int, 4> count{};
  std::vector<H_Ref_Type> reflections;
  std::vector<std::pair<float, float>> regions;  // as read, corrected at the commit
  int regions_announced = 0;
  std::vector<std::vector<std::string>> vectors;  // per phase, the texts "[...]"
  int nphase = 0, npts = 0;
  float glb1 = 0, glb8 = 0, glb9 = 0, lambda1 = 0, lambda2 = 0;
  float thmin = 0, thmax = 0, step = 0;
  Axis axis = Axis::two_theta;
  bool set_axis_flags = true;  // false: the axis flags stay as they are
  bool exclusive_axis = true;  // the other two flags are cleared
  bool correct_x = true;       // the point abscissae get the x correction
  bool correct_reflections = false;
  bool correct_regions = true;
  bool constants = false;  // the header's wavelengths and constants are set
  bool old_layout = false;
  int prf_format = 0;
  bool crystal = false, gr = false;
  bool fourth_is_curve = false;     // slot 4 a fourth column, not marks
  std::vector<float> sigma;         // the observed sigmas (format 102)
  std::vector<int> point_code;      // 1 in the refined range, 0 excluded
  int x_space = 0;                  // the x space the file sets (0: none)
  std::string title;                // the main legend the file gives
  bool has_title = false;
};

// One staging profile serves the whole program, so two reads cannot overlap. The entry functions
// reset it before a reader runs, and a reader can therefore append to the buffers without clearing
// them.
Profile& profile() {
  static Profile p;
  return p;
}

// Assigning a fresh object brings back the default switches along with the empty buffers, so
// nothing set by one layout, such as crystal or old_layout, carries over into the next file.
void reset_profile() { profile() = Profile{}; }

// Both coordinates and the count change together, which keeps the indexing of px and py valid up
// to the count. New points are 0 in x and y; a negative size is taken as 0.
void resize_slot(Profile& p, int slot, int n) {
  const auto m = static_cast<std::size_t>(std::max(n, 0));
  p.x[tlvr::zero_based(slot)].resize(m);
  p.y[tlvr::zero_based(slot)].resize(m);
  p.count[tlvr::zero_based(slot)] = std::max(n, 0);
}

// Point and slot are counted from 1 here, as in the store, and turned into vector indices. There
// is no bounds check: the slot must already have been resized or pushed up to point i.
float& px(Profile& p, int i, int slot) { return p.x[tlvr::zero_based(slot)][tlvr::zero_based(i)]; }
float& py(Profile& p, int i, int slot) { return p.y[tlvr::zero_based(slot)][tlvr::zero_based(i)]; }

// A failure with the reader's message for a line that is not there.
bool line_or_fail(std::string& line, std::string_view message) { return header_line(line, message); }

// Counts that a file announces must be counts.
bool count_ok(float v) { return std::isfinite(v) && v >= 0.0f && v < 2.0e9f && std::floor(v) == v; }

// `count` values of fixed fields, `per_line` a record of `width` columns
// (the value in the first `field` of them), as many records as a formatted
// read of them takes (one for none). The end of the file before the last
// fails like a read error (the announced count is not there).
bool fixed_block(std::vector<float>& out, int count, int per_line, int width, int field, int decimals,
                 std::string_view message) {
  out.clear();
  std::string line;
  // Rounded up to whole records: 17 values at 8 a line give (17 + 7) / 8 = 3 records, the last
  // holding one value. A count of 0 still takes one record, because a formatted write of an empty
  // list leaves an empty line that must be consumed before the next block.
  const int records = count <= 0 ? 1 : (count + per_line - 1) / per_line;
  for (int r = 0; r < records; ++r) {
    // With nothing announced a missing record is no error, so an empty last block may end the
    // file. With values announced the same end of file is reported and the read fails.
    if (next_line(line) != 0) return count <= 0 || report(1, message);
    const int first = r * per_line;
    // The last record holds fewer values than the others, and the record read for a count of 0
    // gives none. Columns beyond the announced values are not looked at, so text after them does
    // no harm.
    const int take = std::min(per_line, count - first);
    for (int k = 0; k < take; ++k) {
      float v = 0.0f;
      // Value k starts at column k * width but takes only the first `field` columns of its cell.
      // With a width of 8 and a field of 7, the second value is read from columns 9 to 15 and
      // column 16 is skipped.
      if (real_field(line, static_cast<std::size_t>(k * width), static_cast<std::size_t>(field), decimals, v) != 0)
        return report(1, message);
      out.push_back(v);
    }
  }
  return true;
}

// The integer twin of fixed_block, with the same record count and the same treatment of an empty
// block, but here the number takes the full width of its cell. The packed reflection codes and the
// propagation vector indicators come through it.
bool fixed_int_block(std::vector<int>& out, int count, int per_line, int width, std::string_view message) {
  out.clear();
  std::string line;
  const int records = count <= 0 ? 1 : (count + per_line - 1) / per_line;
  for (int r = 0; r < records; ++r) {
    if (next_line(line) != 0) return count <= 0 || report(1, message);
    const int take = std::min(per_line, count - r * per_line);
    for (int k = 0; k < take; ++k) {
      int v = 0;
      if (int_field(line, static_cast<std::size_t>(k * width), static_cast<std::size_t>(width), v) != 0)
        return report(1, message);
      out.push_back(v);
    }
  }
  return true;
}

// The phase count of a header: at most the readers' 16.
bool phases_ok(int nphase, int npts) {
  // Checked before any count is used to size a vector or to split the phases over two records.
  // Negative values can come out of the signed I3 and I7 fields, so they are refused here as well;
  // npts equal to 0 is let through.
  if (nphase > MAX_PHASES)
    return own_message("! NPHASE = " + std::to_string(nphase) + ": a profile file holds at most " +
                           std::to_string(MAX_PHASES) + " phases !",
                       file_caption(), " => ! Too many phases in the profile file (at most 16) !");
  if (nphase < 0 || npts < 0) return report(1, "Error reading: Nphase, NPTS");
  return true;
}

// Reflection and vector counts per phase (free form in the column layout,
// I5 fields in the block layout) into the profile; N and K back.
struct Phase_Counts {
  // The two lists run in parallel, entry ph of each belonging to phase ph + 1, and they must have
  // the same length because sum_counts and read_vector_lines index both with one counter.
  std::vector<int> reflections, vectors;
  int total_reflections = 0, total_vectors = 0;
};

bool sum_counts(Phase_Counts& c) {
  c.total_reflections = c.total_vectors = 0;
  for (std::size_t ph = 0; ph < c.reflections.size(); ++ph) {
    // Only the vectors have a limit per phase; reflections are limited by what the file delivers
    // and by the growth of the store. The test stands before the vector lines are read, so a
    // damaged count cannot make the reader swallow the rest of the file as vectors.
    if (c.vectors[ph] > MAX_VECTORS_PER_PHASE)
      return own_message("! More than " + std::to_string(MAX_VECTORS_PER_PHASE) +
                             " propagation vectors in a phase of the profile file !",
                         file_caption(), " => ! Too many propagation vectors in the profile file !");
    c.total_reflections += c.reflections[ph];
    c.total_vectors += c.vectors[ph];
  }
  return true;
}

// The propagation-vector lines, phase by phase: "[" columns 1 to 30 "]".
bool read_vector_lines(Profile& p, const Phase_Counts& c) {
  // Each phase gets a list, empty when it has no vectors, so the position in the outer list stays
  // the phase number minus 1 when commit copies the texts.
  p.vectors.assign(c.reflections.size(), {});
  std::string line;
  for (std::size_t ph = 0; ph < c.vectors.size(); ++ph)
    for (int j = 0; j < c.vectors[ph]; ++j) {
      if (!line_or_fail(line, "Error reading propagation vectors")) return false;
      std::string text = line.substr(0, std::min<std::size_t>(30, line.size()));
      // Short lines are padded so that the text between the brackets is 30 characters wide for
      // every vector, which gives 32 characters with the brackets.
      text.resize(30, ' ');
      p.vectors[ph].push_back("[" + text + "]");
    }
  return true;
}

// The excluded regions beyond the store's 100 are read and dropped, with a
// warning.
void keep_regions(Profile& p) {
  // Called by commit before the limits are copied, so that the copy loop stays inside ALOW and
  // AHIGH. Cutting the list here also lowers the region count, because commit takes the smaller of
  // the announced number and the length of this list.
  const int held = std::max(vp.ALOW.size(), 0);
  if (static_cast<int>(p.regions.size()) > held) {
    vp.info_box = message_box("! " + std::to_string(p.regions.size()) + " excluded regions: only the first " +
                                  std::to_string(held) + " are kept !",
                              "Vantor warning!");
    p.regions.resize(static_cast<std::size_t>(held));
  }
}

// ---- the block layout (profile option 1)

bool read_prf_1() {
  // Continues at the third line: lecture_fichier_prf has consumed the title and the line that
  // identifies this layout, and unlike read_prf_3 nothing is rewound. The blocks have no names in
  // the file, so the order of the reads below is the format itself: headers, counts, observed,
  // calculated, codes, positions, regions, then vectors and their indicators.
  Profile& p = profile();
  p.old_layout = true;
  p.prf_format = 1;
  std::string line;
  int unused1 = 0, unused2 = 0;
  if (!line_or_fail(line, "Error reading: THMAX,THMIN,STEP,IVERS") ||
      !report(reading::formatted_values(line, "(2F8.3,F8.6,2I8)", p.thmax, p.thmin, p.step, unused1, unused2),
              "Error reading: THMAX,THMIN,STEP,IVERS"))
    return false;
  if (!line_or_fail(line, "Error reading: Nphase, NPTS, Lambda1, ....") ||
      !report(reading::formatted_values(line, "(I3,I7,5F10.5)", p.nphase, p.npts, p.lambda1, p.lambda2, p.glb1,
                                        p.glb8, p.glb9),
              "Error reading: Nphase, NPTS, Lambda1, ...."))
    return false;
  if (!phases_ok(p.nphase, p.npts)) return false;
  // Lets commit write the wavelengths and constants into the store and correct the abscissae with
  // them. Without it the values read from the header would stay in the staging profile.
  p.constants = true;
  // Counts: phases 1 to 8 on one record, the others with one more number on
  // a second.
  Phase_Counts c;
  const char* counts_message = "Error reading reflexions and K numbers for each phase";
  // A record gives the reflection counts of its phases first and then their vector counts. With 10
  // phases the first call reads 16 numbers; the second covers phases 9 and 10 with 2 + 2 numbers
  // and a fifth one, which has to read but is not used.
  const auto counts_record = [&](int first, int last, bool extra) {
    const int m = last - first + 1;
    if (!line_or_fail(line, counts_message)) return false;
    std::vector<int> v(static_cast<std::size_t>(2 * m + (extra ? 1 : 0)));
    for (std::size_t k = 0; k < v.size(); ++k)
      if (int_field(line, 5 * k, 5, v[k]) != 0 || v[k] < 0) return report(1, counts_message);
    for (int k = 0; k < m; ++k) c.reflections.push_back(v[static_cast<std::size_t>(k)]);
    for (int k = 0; k < m; ++k) c.vectors.push_back(v[static_cast<std::size_t>(m + k)]);
    return true;
  };
  // A file with more than eight phases has exactly two count records, so the first call is capped
  // at 8. With no phases the record is still consumed, and both lists stay empty.
  if (!counts_record(1, std::min(p.nphase, 8), false)) return false;
  if (p.nphase > 8 && !counts_record(9, p.nphase, true)) return false;
  if (!sum_counts(c)) return false;
  const int N = c.total_reflections;
  std::vector<float> values;
  // The block is read into a local vector first and the slots are sized only after it has come
  // through, so a point count larger than the file makes the read fail before three slots of that
  // size are created. Slot 3 keeps the zeros it gets from the resize.
  if (!fixed_block(values, p.npts, 8, 8, 7, 0, "Error reading observed pattern: scale factor problem ?")) return false;
  resize_slot(p, 1, p.npts);
  resize_slot(p, 2, p.npts);
  resize_slot(p, 3, p.npts);
  for (int i = 1; i <= p.npts; ++i) py(p, i, 1) = values[tlvr::zero_based(i)];
  if (!fixed_block(values, p.npts, 8, 8, 7, 0, "Error reading calculated pattern: scale factor problem ?"))
    return false;
  for (int i = 1; i <= p.npts; ++i) py(p, i, 2) = values[tlvr::zero_based(i)];
  // The packed codes: phase times 2^27 (negative for phases 9 to 16), the
  // wavelength times 2^24, h + 128, k + 128, l + 128 in the low bytes.
  std::vector<int> codes;
  if (!fixed_int_block(codes, N, 8, 10, "Error reading the reflection codes")) return false;
  p.reflections.assign(static_cast<std::size_t>(N), H_Ref_Type{});
  for (int j = 1; j <= N; ++j) {
    H_Ref_Type& r = p.reflections[tlvr::zero_based(j)];
    // Widened to 64 bits because the negation a few lines below would overflow an int for the most
    // negative code.
    const long long code = codes[tlvr::zero_based(j)];
    r.code = static_cast<int>(code);
    // Worked case: 293699711 divided by 2^27 gives phase 2; its low bytes are 129, 128 and 127
    // from the top down, hence h, k, l = 1, 0, -1; and 293699711 / 2^24 = 17, whose remainder by 8
    // is wavelength 1. The division truncates towards zero, so a negative code with quotient -1
    // gives 8 + 1 = phase 9.
    const long long q = code / (1LL << 27);
    r.i_phase = static_cast<int>(q < 0 ? 8 - q : q);
    // The index bytes and the wavelength are taken from the absolute value, since the remainder of
    // a negative number would itself be negative and spoil the offsets of 128.
    const long long a = code < 0 ? -code : code;
    r.l = static_cast<int>(a % 256) - 128;
    r.k = static_cast<int>((a / 256) % 256) - 128;
    r.h = static_cast<int>((a / 65536) % 256) - 128;
    r.i_wave = static_cast<int>((a / (1LL << 24)) % 8);
    // A wavelength number other than 1 or 2 leaves the wave of the reflection at its default.
    if (r.i_wave == 1) r.wave = p.lambda1;
    else if (r.i_wave == 2) r.wave = p.lambda2;
    r.hkl = hkl_label(r.h, r.k, r.l);
  }
  // Ten positions a line with three implied decimals: the field "45678" means 45.678. Only the
  // abscissa of slot 4 is filled from the file; the ordinates stay 0 from the resize.
  if (!fixed_block(values, N, 10, 8, 8, 3, "Error reading the reflection positions")) return false;
  resize_slot(p, 4, N);
  for (int j = 1; j <= N; ++j) px(p, j, 4) = values[tlvr::zero_based(j)];
  int nex = 0;
  if (!line_or_fail(line, "Error reading number of excluded regions") ||
      !report(int_field(line, 0, 8, nex) != 0 || nex < 0 ? 1 : 0, "Error reading number of excluded regions"))
    return false;
  // This layout has no separate announced count in the profile: commit takes the length of the
  // list. The limits are F8.2 fields side by side, so "1050" without a point reads as 10.50.
  for (int i = 1; i <= nex; ++i) {
    float lo = 0.0f, hi = 0.0f;
    if (!line_or_fail(line, "Error reading excluded regions") ||
        !report(real_field(line, 0, 8, 2, lo) != 0 || real_field(line, 8, 8, 2, hi) != 0 ? 1 : 0,
                "Error reading excluded regions"))
      return false;
    p.regions.emplace_back(lo, hi);
  }
  // The vector lines and the indicator of each reflection are in the file only when some phase has
  // a vector. Reading them without that test would run past the end of a file that has none.
  if (c.total_vectors > 0) {
    if (!read_vector_lines(p, c)) return false;
    std::vector<int> ivk;
    // One number per reflection, 24 to a line of 3 columns each, in the order of the codes above,
    // so entry j goes to reflection j.
    if (!fixed_int_block(ivk, N, 24, 3, "Error reading indicators of propagation vectors")) return false;
    for (int j = 1; j <= N; ++j) p.reflections[tlvr::zero_based(j)].i_vk = ivk[tlvr::zero_based(j)];
  } else {
    p.vectors.assign(c.reflections.size(), {});
  }
  // The abscissae of the regular grid: a running counter times the step.
  float f = 0.0f;
  // Multiplying the counter by the step keeps rounding errors from piling up from point to point,
  // as repeated addition would let them. With a start of 10 and a step of 0.02 the third point is
  // 2 * 0.02 + 10 = 10.04. Only slot 1 gets abscissae here; commit copies them to slots 2 and 3.
  for (int i = 1; i <= p.npts; ++i) {
    px(p, i, 1) = f * p.step + p.thmin;
    f += 1.0f;
  }
  p.axis = Axis::two_theta;
  p.exclusive_axis = false;
  p.correct_reflections = false;
  return true;
}

// ---- the column layout (profile option 3 or -3)

// The point fields (F12.4,4(A,F8.0)): x, observed, calculated; the
// difference and the background are dropped.
bool point_line(std::string_view line, float& x, float& obs, float& calc) {
  // The five fields stand at columns 1, 14, 23, 32 and 41 with one separator column between them.
  // The difference and the background must still be readable although their values are not kept,
  // so a garbled tail rejects the line; a line that simply ends early gives zeros.
  float dif = 0.0f, back = 0.0f;
  return real_field(line, 0, 12, 4, x) == 0 && real_field(line, 13, 8, 0, obs) == 0 &&
         real_field(line, 22, 8, 0, calc) == 0 && real_field(line, 31, 8, 0, dif) == 0 &&
         real_field(line, 40, 8, 0, back) == 0;
}

// Reports and hands back false in one go, so the callers can write it straight into their return
// statement. The number is the reflection's place in the file, counted from 1.
bool reflection_error(int j) {
  report(1, "Error reading the reflections: reflection " + std::to_string(j));
  return false;
}

bool read_prf_3() {
  Profile& p = profile();
  reading::rewind_file();
  std::string line;
  if (!line_or_fail(line, "Error reading Title")) return false;
  std::string title = line.substr(0, std::min<std::size_t>(128, line.size()));
  if (vp.exclude_CELL_from_title) {
    const std::size_t at = title.find("CELL");
    if (at != std::string::npos) title.resize(at);
  }
  vp.legend_main.text = title;
  if (!line_or_fail(line, "Error reading second line !")) return false;
  // The number of columns tells the two header forms apart: eight when a space code closes the
  // line, seven without it. Another number is refused below without a message of its own; the
  // callers report the failure.
  const int numbers = nombre_de_colonnes(line);
  if (!vp.Lecture_ok) return false;
  int space = 3;
  if (numbers == 7) {
    if (!report(reading::formatted_values(line, "(I3,I7,5F12.5)", p.nphase, p.npts, p.lambda1, p.lambda2, p.glb1,
                                          p.glb8, p.glb9),
                "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9"))
      return false;
    // Without a space code the axis is derived from GLB8: a value up to 10 means 2theta, a larger
    // one time of flight. A header with GLB8 = 0 is thus an angle profile and one with 5000 a
    // time-of-flight profile.
    p.axis = p.glb8 <= 10.0f ? Axis::two_theta : Axis::tof;
    p.exclusive_axis = false;
  } else if (numbers == 8) {
    if (!report(reading::formatted_values(line, "(I3,I7,5F12.5,I5)", p.nphase, p.npts, p.lambda1, p.lambda2, p.glb1,
                                          p.glb8, p.glb9, space),
                "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9, space code"))
      return false;
    if (space == 0) p.axis = Axis::two_theta;
    else if (space == 1) p.axis = Axis::tof;
    else if (space == 2) p.axis = Axis::energy;
    else {
      // An unknown space code leaves the axis flags of the store alone, but p.axis is still set
      // from them, because commit needs an axis to choose the x correction and the constants to
      // write. Time of flight wins over energy when both flags are up.
      p.set_axis_flags = false;
      p.axis = vp.data_tof ? Axis::tof : vp.data_energy ? Axis::energy : Axis::two_theta;
    }
  } else {
    vp.Lecture_ok = false;
    return false;
  }
  if (!phases_ok(p.nphase, p.npts)) return false;
  p.constants = true;
  // The counts in free form: phases 1 to 8, then the others with the
  // number of excluded regions (the rest of a record is skipped).
  Phase_Counts c;
  const char* counts_message = "Error reading num. of reflections & Propagation vectors";
  std::vector<double> v;
  int got = 0;
  // read_free gathers the wanted numbers as doubles, and count_ok refuses fractions, negative and
  // huge values before the conversion to int, where they would be cut off or undefined. The layout
  // is reflections of m phases, then vectors of m phases, then the region count when it belongs to
  // this group.
  const auto counts = [&](int m, bool with_regions) {
    const int want = 2 * m + (with_regions ? 1 : 0);
    const int status = reading::read_free(v, want, got);
    if (!report(status != 0 ? 1 : 0, counts_message)) return false;
    for (int k = 0; k < want; ++k)
      if (!count_ok(v[static_cast<std::size_t>(k)])) return report(1, counts_message);
    for (int k = 0; k < m; ++k) c.reflections.push_back(static_cast<int>(v[static_cast<std::size_t>(k)]));
    for (int k = 0; k < m; ++k) c.vectors.push_back(static_cast<int>(v[static_cast<std::size_t>(m + k)]));
    if (with_regions) p.regions_announced = static_cast<int>(v[static_cast<std::size_t>(2 * m)]);
    return true;
  };
  // With up to eight phases one read gives everything. With 10 phases the first read takes 16
  // numbers and the second 2 * 2 + 1 = 5, the last of them being the number of excluded regions,
  // which is why only the final group asks for it.
  if (p.nphase <= 8) {
    if (!counts(p.nphase, true)) return false;
  } else if (!counts(8, false) || !counts(p.nphase - 8, true)) {
    return false;
  }
  // In this layout the vector lines come directly after the counts and before the excluded
  // regions, the reverse of the block layout.
  if (!sum_counts(c) || !read_vector_lines(p, c)) return false;
  const int N = c.total_reflections;
  for (int i = 1; i <= p.regions_announced; ++i) {
    float lo = 0.0f, hi = 0.0f;
    if (!line_or_fail(line, "Error reading excluded regions") ||
        !report(real_field(line, 0, 14, 5, lo) != 0 || real_field(line, 14, 14, 5, hi) != 0 ? 1 : 0,
                "Error reading excluded regions"))
      return false;
    p.regions.emplace_back(lo, hi);
  }
  if (!line_or_fail(line, "Error reading comment line !")) return false;
  // The trimmed length of the comment line is the sole mark of how the data are arranged: 46
  // characters announce points and reflections on separate lines, 52 announce reflections written
  // beside the points. Any other length is refused, since a wrong guess would read reflection
  // fields from the wrong columns.
  const std::size_t length = trimmed(line).size();
  if (length != 46 && length != 52) {
    info_erroneous_format();
    return false;
  }
  p.prf_format = length == 46 ? 3 : -3;
  // The blocks grow as their lines read: a damaged count reserves nothing.
  const auto point = [&](int i) {
    // Must be called with i running from 1 without gaps: the line is appended to the slots and
    // then addressed as point i. The text stays in `line` afterwards, which the combined layout
    // uses to read the reflection fields of the same record.
    if (const int status = next_line(line); status != 0) return data_error(i, status);
    float x = 0.0f, obs = 0.0f, calc = 0.0f;
    if (!point_line(line, x, obs, calc)) return data_error(i);
    // The three curves share the abscissa of the line. The ordinate of slot 3 stays 0, since the
    // difference of the file is not used.
    for (int s = 1; s <= 3; ++s) {
      p.x[tlvr::zero_based(s)].push_back(x);
      p.y[tlvr::zero_based(s)].push_back(0.0f);
    }
    py(p, i, 1) = obs;
    py(p, i, 2) = calc;
    return true;
  };
  // A reflection's fields from column `at` on: the position, the tick value
  // 49 columns on, then h, k, l, the vector and the wavelength.
  const auto reflection = [&](std::string_view text, std::size_t at, bool with_wave) {
    H_Ref_Type r;
    float position = 0.0f, tick = 0.0f;
    int i_wave = 0;
    // Relative to `at` the position takes 12 columns, the tick value begins 13 columns further on,
    // the indices at 23, 26 and 29, the vector number at 34 and the wavelength number at 37.
    // Nothing is appended unless all of them read, so the reflection list and slot 4 keep the same
    // length.
    const bool ok = real_field(text, at, 12, 4, position) == 0 && real_field(text, at + 13, 8, 0, tick) == 0 &&
                    int_field(text, at + 23, 3, r.h) == 0 && int_field(text, at + 26, 3, r.k) == 0 &&
                    int_field(text, at + 29, 3, r.l) == 0 && int_field(text, at + 34, 3, r.i_vk) == 0 &&
                    (!with_wave || int_field(text, at + 37, 3, i_wave) == 0);
    if (!ok) return false;
    if (with_wave) {
      r.i_wave = i_wave;
      // Wavelength numbers 0 and 1 both stand for the first wavelength, so a blank field still
      // gives the reflection a usable value.
      r.wave = i_wave < 2 ? p.lambda1 : p.lambda2;
    }
    r.hkl = hkl_label(r.h, r.k, r.l);
    p.reflections.push_back(std::move(r));
    p.x[3].push_back(position);
    p.y[3].push_back(tick);
    return true;
  };
  if (p.prf_format == 3) {
    for (int i = 1; i <= p.npts; ++i)
      if (!point(i)) return false;
    // A reflection line: the position, 37 columns of empty point fields,
    // then the fields of a combined line's reflection.
    for (int j = 1; j <= N; ++j) {
      // The length test has to come before substr, which throws when its start lies beyond the end
      // of the text. A line of exactly 36 characters passes and gives zeros for the missing
      // fields.
      if (next_line(line) != 0 || line.size() < 36) return reflection_error(j);
      // Cutting 36 columns puts the tick value, which stands at column 50 of the line, at the
      // offset of 13 the helper expects. The position it reads then comes from the empty point
      // fields, so the two statements below replace it with the real one from the first 12
      // columns.
      if (!reflection(std::string_view(line).substr(36), 0, true)) return reflection_error(j);
      p.x[3].back() = 0.0f;
      if (real_field(line, 0, 12, 4, p.x[3].back()) != 0) return reflection_error(j);
    }
  } else {
    // Combined lines: the reflection fields stand after the point fields.
    const int paired = std::min(p.npts, N);
    for (int i = 1; i <= paired; ++i) {
      // The point has to be read first: it fetches the line from which the next statement takes
      // the reflection.
      if (!point(i)) return false;
      if (!reflection(line, 49, false)) return reflection_error(i);
    }
    for (int i = paired + 1; i <= p.npts; ++i)
      if (!point(i)) return false;
    if (N > paired)
      vp.info_box = message_box("! " + std::to_string(N - paired) + " of the " + std::to_string(N) +
                                    " reflections are beyond the points of the combined lines and are not read !",
                                "Vantor warning!");
  }
  // Counts are taken from what was appended and not from the header, so slot 4 has the number of
  // reflections read even when more were announced.
  for (int s = 1; s <= 4; ++s) p.count[tlvr::zero_based(s)] = static_cast<int>(p.x[tlvr::zero_based(s)].size());
  // The phase of each reflection from its tick row: the distinct tick
  // values, the NPHASE highest of the first NPHASE taken in decreasing
  // order, the highest row phase 1.
  const int marks = p.count[3];
  std::vector<float> levels;
  for (int j = 1; j <= marks; ++j) {
    const float t = py(p, j, 4);
    bool seen = false;
    // Two ticks within vp.eps count as the same row, which absorbs the rounding of the text. The
    // levels are kept in order of first appearance.
    for (const float l : levels) seen = seen || std::fabs(t - l) <= vp.eps;
    if (!seen) levels.push_back(t);
  }
  levels.resize(std::min(levels.size(), static_cast<std::size_t>(p.nphase)));
  std::vector<float> order;
  std::vector<float> rest = levels;
  // A selection sort in decreasing order: the highest remaining level is moved over and its place
  // overwritten with a value far below any tick, so it is not picked again. Levels -80 and -40
  // give the order -40, -80.
  for (std::size_t k = 0; k < levels.size(); ++k) {
    std::size_t best = 0;
    for (std::size_t m = 1; m < rest.size(); ++m)
      if (rest[m] > rest[best]) best = m;
    order.push_back(rest[best]);
    rest[best] = -1.0e32f;
  }
  // With the order -40, -80 a reflection whose tick is -80 gets phase 2. A tick that matches no
  // kept level leaves the phase at its default, and when two levels lie within 0.1 of it the later
  // one counts, since the search does not stop at the first match.
  for (int j = 1; j <= marks; ++j)
    for (std::size_t k = 0; k < order.size(); ++k)
      if (std::fabs(py(p, j, 4) - order[k]) < 0.1f)
        p.reflections[tlvr::zero_based(j)].i_phase = static_cast<int>(k) + 1;
  // The Bragg positions of this layout receive the same x correction as the points, so that marks
  // and peaks stay together after commit.
  p.correct_reflections = true;
  return true;
}

// ---- single-crystal results

bool read_prf_cristal() {
  Profile& p = profile();
  p.crystal = true;
  p.nphase = 1;
  p.correct_x = p.correct_regions = false;
  p.set_axis_flags = false;
  // The F2 plot applies only when neither of the other two types is chosen; this same test is
  // repeated in lecture_rietveld_file to decide how many slots the file fills, so the two must
  // change together.
  const bool f2 = vp.F2calc_F2obs_plot && !vp.sintheta_plot && !vp.Flipping_ratio_plot;
  const bool powder_like = vp.sintheta_plot || vp.Flipping_ratio_plot;
  if (!f2 && !powder_like) return true;  // no plot type: nothing read
  std::string line;
  int i = 0;
  // At most MaxPoints reflections are taken and the loop ends without a message when that number
  // is reached. The limit is tested before next_line, so no further line is consumed.
  const int limit = std::max(vp.MaxPoints, 0);
  while (i < limit && next_line(line) == 0) {
    // Skipped before the counter moves, so the numbering used as abscissa by the flipping ratio
    // plot has no gaps.
    if (trimmed(line).empty()) continue;  // a blank line is no reflection
    float stl = 0.0f;
    std::array<float, 4> v{};
    int h = 0, k = 0, l = 0;
    std::string text;
    if (reading::formatted_values(line, "(F12.5,4F12.2,3I4,A)", stl, v, h, k, l, text) > 0) {
      vp.Lecture_ok = false;
      own_message("! Problem !", file_caption(), " => Problem to read PRF file for single crystal data");
      return false;
    }
    ++i;
    for (int s = 1; s <= 4; ++s) {
      p.x[tlvr::zero_based(s)].push_back(0.0f);
      p.y[tlvr::zero_based(s)].push_back(0.0f);
    }
    // The F2 plot is a scatter of one pair per reflection, the first value across and the second
    // up, in slot 1 alone. The other plots draw the two values as two curves over a common
    // abscissa, which is the first field of the line or, for flipping ratios, the running number
    // 1, 2, 3 and so on.
    if (f2) {
      px(p, i, 1) = v[0];
      py(p, i, 1) = v[1];
    } else {
      const float x = vp.Flipping_ratio_plot ? static_cast<float>(i) : stl;
      for (int s = 1; s <= 4; ++s) px(p, i, s) = x;
      py(p, i, 1) = v[0];
      py(p, i, 2) = v[1];
    }
    H_Ref_Type r;
    r.h = h, r.k = k, r.l = l;
    // The text left at the end of the line is joined to the indices, so the label carries both.
    r.hkl = hkl_label(h, k, l) + trimmed(text);
    r.i_phase = 1;
    p.reflections.push_back(r);
  }
  // For the F2 plot slots 2 to 4 are emptied again, although the loop filled them to keep its
  // indexing uniform. The counts then agree with the single slot the loader books.
  for (int s = 1; s <= 4; ++s) resize_slot(p, s, f2 && s > 1 ? 0 : i);
  p.npts = i;
  return true;
}

// ---- G(r) and its pairs

bool read_prf_gr(const std::string& directory) {
  // Reads on after the two lines the caller used to recognise the layout. The profile file comes
  // first and names a second file with the atom pairs; both go through the one shared data
  // channel, so the first must be finished before the second is opened.
  Profile& p = profile();
  p.gr = true;
  p.nphase = 1;
  p.correct_x = p.correct_regions = false;
  p.set_axis_flags = false;
  std::string line;
  if (!line_or_fail(line, "Error reading \"Pairs file:\" line")) return false;
  const std::size_t colon = line.find(':');
  if (!report(colon == std::string::npos ? 1 : 0, "Error reading Pairs file name")) return false;
  const std::string pairs_name = adjustl(line.substr(colon + 1));
  if (!line_or_fail(line, "Error reading \"NPOINTS\" line")) return false;
  int npts = 0;
  const std::size_t c2 = line.find(':');
  if (!report(c2 == std::string::npos || reading::list_values(line.substr(c2 + 1), npts) != 0 || npts < 0 ? 1 : 0,
              "Error reading NPOINTS"))
    return false;
  if (!line_or_fail(line, "Error reading \"Legend_X\" line") || !line_or_fail(line, "Error reading \"Legend_Y\" line"))
    return false;
  std::vector<double> v;
  int got = 0;
  for (int i = 1; i <= npts; ++i) {
    // A point is four numbers in free form: the distance, the calculated value, one that is not
    // used, and the observed value. Both curves are multiplied by 1000, so 0.0123 is stored as
    // 12.3.
    if (const int status = reading::read_free(v, 4, got); status != 0) return data_error(i, status);
    for (int s = 1; s <= 3; ++s) {
      p.x[tlvr::zero_based(s)].push_back(v[0]);
      p.y[tlvr::zero_based(s)].push_back(0.0f);
    }
    py(p, i, 2) = 1000.0f * v[1];
    py(p, i, 1) = 1000.0f * v[3];
  }
  for (int s = 1; s <= 3; ++s) resize_slot(p, s, npts);
  p.npts = npts;
  resize_slot(p, 4, 0);
  data_channel().close();
  // The pair file beside the profile file.
  std::string path = trimmed(directory) + trimmed(pairs_name);
  if (path.size() > 256) path.resize(256);
  // A missing pair file is only a warning: the curves have been read, slot 4 stays empty and the
  // profile is accepted. An existing pair file that does not read makes the whole read fail.
  if (pairs_name.empty() || !fs::is_regular_file(path)) {
    vp.info_box =
        message_box(" ==> " + trimmed(path) + " does not exist in the current directory !", "Vantor WARNING:");
    return true;
  }
  const std::string profile_name = vp.current_file_name;
  // The destructor puts the profile's name back on each way out of the function, failures
  // included. Without it a damaged pair file would leave its own name as the current file.
  struct Name_Back {
    std::string name;
    ~Name_Back() { vp.current_file_name = name; }
  } back{profile_name};
  vp.current_file_name = path;  // the pair file's errors name the pair file
  if (!report(data_channel().open(path) ? 0 : 1, "Error opening " + trimmed(path) + " file.")) return false;
  if (!line_or_fail(line, "Error reading line #1") || !line_or_fail(line, "Error reading line #2")) return false;
  int kinds = 0;
  const std::size_t c3 = line.find(':');
  if (!report(c3 == std::string::npos || reading::list_values(line.substr(c3 + 1), kinds) != 0 || kinds < 0 ? 1 : 0,
              "Error reading line #2"))
    return false;
  if (!line_or_fail(line, "Error reading line #3")) return false;
  std::vector<int> counts;
  long long total = 0;
  // One count per kind of pair, on lines of their own, gathered before the blocks because the
  // blocks carry no end mark: the counts alone tell where the next one starts.
  for (int j = 1; j <= kinds; ++j) {
    int n = 0;
    if (!line_or_fail(line, "Error reading line #3") ||
        !report(int_field(line, 0, 8, n) != 0 || n < 0 ? 1 : 0, "Error reading the pair counts"))
      return false;
    counts.push_back(n);
    total += n;
  }
  int m = 0;
  for (int j = 1; j <= kinds; ++j) {
    if (!line_or_fail(line, "Error reading line \"Label    bi ...\"") || !line_or_fail(line, "Error reading line"))
      return false;
    const std::vector<std::string> w = reading::words(adjustl(line));
    // The first word of the line names the pair, cut to 12 characters; an empty line gives an
    // empty label and not an error.
    std::string label = w.empty() ? std::string() : w.front().substr(0, 12);
    if (!line_or_fail(line, "Error reading line \"Num   Rij ...\"")) return false;
    for (int q = 1; q <= counts[tlvr::zero_based(j)]; ++q) {
      ++m;
      if (const int status = reading::read_free(v, 4, got); status != 0) return data_error(m, status);
      // The pair kind takes the place of the phase number, the second number of the line is the
      // distance used as position, and the fourth, rounded, the multiplicity shown in the label. A
      // distance of 2.5 gives a label beginning with " d=  2.5000".
      H_Ref_Type r;
      r.i_phase = j;
      const int mult = static_cast<int>(std::lround(v[3]));
      r.hkl = fio::fmt("(A,F8.4,A,I4)", " d=", v[1], " " + trimmed(label) + " mult=", mult);
      p.reflections.push_back(r);
      p.x[3].push_back(v[1]);
      p.y[3].push_back(0.0f);
    }
  }
  p.count[3] = m;
  data_channel().close();
  return total == m;
}

// ---- the IGOR text form

bool igor_error() { return report(1, "Error reading IGOR line !"); }

// A loop over named blocks that may come in any order, ended by the first line that starts with
// "X". That line is required: reaching the end of the file without it is an error, which catches
// files cut off between blocks.
bool read_prf2() {
  Profile& p = profile();
  p.correct_x = p.correct_regions = false;
  p.axis = Axis::two_theta;
  p.exclusive_axis = true;
  std::string line;
  std::vector<std::pair<int, std::pair<float, float>>> regions;
  // The BEGIN line is compulsory here: another text ends the read with the erroneous format
  // message, unlike the function of the same name in read_rietan, which reports it and goes on.
  const auto begin_line = [&](std::string_view message) {
    if (next_line(line) != 0) return report(1, message);
    if (line.rfind("BEGIN", 0) != 0) {
      info_erroneous_format();
      return false;
    }
    return true;
  };
  while (true) {
    if (next_line(line) != 0) return igor_error();  // no "X" line: the file is cut short
    if (line.rfind("WAVES     TwoTheta,       Iobs,   Icalc,  Diff", 0) == 0 ||
        line.rfind("WAVES     TwoTheta,       Icalc", 0) == 0) {
      const bool observed = line.rfind("WAVES     TwoTheta,       Iobs,   Icalc,  Diff", 0) == 0;
      if (!begin_line(observed ? "Error reading \"WAVES     TwoTheta,       Iobs,   Icalc,  Diff\" line !"
                               : "Error reading \"WAVES     TwoTheta,       Icalc\" line !"))
        return false;
      // A second block of this kind replaces the first instead of adding to it, and the point
      // counter starts again with the buffers.
      for (int s = 1; s <= 3; ++s) resize_slot(p, s, 0);
      int n = 0;
      const char* message = observed ? "Error reading \"X Yobs Ycalc Ydiff\" line !" : "Error reading \"X Y\" line !";
      while (true) {
        if (next_line(line) != 0) return report(1, message);
        if (line.rfind("END", 0) == 0) break;
        float x = 0.0f, a = 0.0f, b = 0.0f, d = 0.0f;
        const int status = observed ? reading::list_values(line, x, a, b, d) : reading::list_values(line, x, a);
        if (!report(status != 0 ? 1 : 0, message)) return false;
        ++n;
        for (int s = 1; s <= 3; ++s) {
          p.x[tlvr::zero_based(s)].push_back(x);
          p.y[tlvr::zero_based(s)].push_back(0.0f);
        }
        py(p, n, 1) = a;
        // When the block has only the calculated curve its values go to both slots, so that the
        // observed slot is never left without data.
        py(p, n, 2) = observed ? b : a;
      }
      for (int s = 1; s <= 3; ++s) p.count[tlvr::zero_based(s)] = n;
      p.npts = n;
    } else if (line.rfind("WAVES     Phase", 0) == 0) {
      int phase = 0;
      if (!report(int_field(line, 15, 1, phase) != 0 || phase < 0 ? 1 : 0, "Error reading \"WAVES     Phase\" line !"))
        return false;
      // The phase count is the number of blocks, whereas the reflections carry the digit from the
      // block's own name. The limit of 16 phases is checked as the blocks arrive, since no header
      // announces their number.
      ++p.nphase;
      if (!phases_ok(p.nphase, 0)) return false;
      if (!begin_line("Error reading \"WAVES     Phase\" line !")) return false;
      while (true) {
        if (next_line(line) != 0) return report(1, "Error reading \"X_ref    Ydiff\" line !");
        if (line.rfind("END", 0) == 0) break;
        if (trimmed(line).empty()) continue;  // a phase without reflections
        float x = 0.0f, d = 0.0f;
        if (!report(reading::list_values(line, x, d) != 0 ? 1 : 0, "Error reading \"X_ref    Ydiff\" line !"))
          return false;
        H_Ref_Type r;
        r.i_phase = phase;
        // The file gives no indices for its marks, so the label shows question marks in the shape
        // of the usual one.
        r.hkl = "(  ?  ?  ?)";
        p.reflections.push_back(r);
        p.x[3].push_back(x);
        p.y[3].push_back(0.0f);
      }
      p.count[3] = static_cast<int>(p.reflections.size());
    } else if (line.rfind("WAVES Excrg", 0) == 0) {
      int region = 0;
      // The region number is the single character at column 12; a blank reads as 0 and is refused,
      // because the number serves as a 1-based place in the list below.
      if (!report(int_field(line, 11, 1, region) != 0 || region < 1 ? 1 : 0, "Error reading \"WAVES Excrg\" line !"))
        return false;
      if (!begin_line("Error reading \"WAVES Excrg\" line !")) return false;
      float lo = 0.0f, hi = 0.0f, d = 0.0f;
      // Two ways to fail meet in this condition. Values that do not read have already been
      // reported, and Lecture_ok is then down, so false is simply passed on; a missing line has
      // not been reported yet and gets its message here. The upper limit below works the same way.
      if (next_line(line) != 0 || !report(reading::list_values(line, lo, d) != 0 ? 1 : 0,
                                          "Error reading \"ALOW Ydiff\" line !"))
        return vp.Lecture_ok ? report(1, "Error reading \"ALOW Ydiff\" line !") : false;
      if (next_line(line) != 0 || !report(reading::list_values(line, hi, d) != 0 ? 1 : 0,
                                          "Error reading \"AHIGH Ydiff\" line !"))
        return vp.Lecture_ok ? report(1, "Error reading \"AHIGH Ydiff\" line !") : false;
      if (hi < lo) std::swap(lo, hi);
      regions.push_back({region, {lo, hi}});
    } else if (line.rfind("X", 0) == 0) {
      break;
    }
  }
  // Region r goes to place r; the count is the number of region blocks.
  int last = 0;
  for (const auto& [r, limits] : regions) last = std::max(last, r);
  p.regions.assign(static_cast<std::size_t>(last), {0.0f, 0.0f});
  for (const auto& [r, limits] : regions) p.regions[tlvr::zero_based(r)] = limits;
  p.regions_announced = static_cast<int>(regions.size());
  return true;
}

// ---- the profile files of the other refinement programs

// A point of slots 1 to 3 (and 4 when it is a curve) at x.
void push_point(Profile& p, float x, float obs, float calc, bool fourth = false, float y4 = 0.0f) {
  // The fourth ordinate is added only for files whose last column is a curve. A reader must use
  // the same setting for every point, since slot 4 would otherwise fall out of step with the other
  // three.
  for (int s = 1; s <= (fourth ? 4 : 3); ++s) p.x[tlvr::zero_based(s)].push_back(x);
  p.y[0].push_back(obs);
  p.y[1].push_back(calc);
  p.y[2].push_back(0.0f);
  if (fourth) p.y[3].push_back(y4);
}

// The way to add a mark without breaking the pairing between the reflection list and slot 4: both
// get one entry, the ordinate being 0.
void push_mark(Profile& p, float x, H_Ref_Type r) {
  p.reflections.push_back(std::move(r));
  p.x[3].push_back(x);
  p.y[3].push_back(0.0f);
}

// For readers of files without announced counts, to be called once when all points, marks and
// regions have been added. It overwrites the announced number of regions, so a reader that counts
// regions itself has to save its number first.
void counts_from_buffers(Profile& p) {
  for (int s = 1; s <= 4; ++s) p.count[tlvr::zero_based(s)] = static_cast<int>(p.x[tlvr::zero_based(s)].size());
  p.npts = p.count[0];
  p.regions_announced = static_cast<int>(p.regions.size());
}

// The indices label "(" n I3 ")".
std::string indices_label(const std::vector<int>& idx) { return "(" + fio::fmt("(" + std::to_string(idx.size()) + "I3)", idx) + ")"; }

// Format 102: the two Jana layouts.
bool read_jana() {
  // The header decides between two layouts. In the newer one, marked by 2 as the first number, the
  // header lists the axis, the phases and the number of indices of each; in the other these widths
  // are inferred from the first reflection lines, which are then read again.
  Profile& p = profile();
  const char* first_line = "Error reading first line of Jana PRF file !";
  std::string line;
  if (!line_or_fail(line, first_line)) return false;
  if (adjustl(line).rfind("Block", 0) == 0) {
    if (!line_or_fail(line, first_line)) return false;
    vp.info_box = message_box(" ! Only the first data block of the Jana PRF file will be displayed  !", file_caption());
  }
  const int n = nombre_de_colonnes(line);
  if (!vp.Lecture_ok) return false;
  // The largest header has four numbers and one for each of 15 phases, 19 in all; at least two are
  // needed because the second tells whether there are two wavelengths.
  if (n < 2 || n > 19) return report(1, first_line);
  std::vector<int> head(static_cast<std::size_t>(n));
  if (reading::list_values(line, head) != 0) return report(1, first_line);
  p.x_space = 1;
  const bool jana2006 = head[0] == 2, two_waves = head[1] == 1;
  int indices = 3;
  bool three_values = true;
  p.axis = Axis::two_theta;
  if (jana2006) {
    if (n < 4) return report(1, first_line);
    switch (head[2]) {
      case 0: p.axis = Axis::two_theta; break;
      case 1: p.axis = Axis::tof; break;
      case 2: p.axis = Axis::tof, p.x_space = 3; break;
      case 3: p.axis = Axis::energy; break;
      default: return report(1, first_line);
    }
    // The header "2 0 0 2 3 4" means one wavelength, 2theta, two phases with 3 and 4 indices. It
    // needs 4 + 2 = 6 numbers, and the larger value, 4, is used for all reflection lines, which
    // share one column layout.
    const int phases = head[3];
    if (phases == 0) return report(1, first_line);
    if (phases > 15) return report(1, "Max. number of phases > " + fio::fmt("(I2)", 15) + " !");
    if (phases < 0 || n < 4 + phases) return report(1, first_line);
    indices = 0;
    for (int k = 0; k < phases; ++k) {
      const int m = head[static_cast<std::size_t>(4 + k)];
      if (m <= 0) return report(1, first_line);
      indices = std::max(indices, m);
    }
    if (indices > 6) return report(1, "Dimension limited to 6 !");
  } else {
    const long long back = reading::position();
    if (!line_or_fail(line, "Error reading Jana PRF file !")) return false;
    const std::size_t dot = line.find('.');
    // The first decimal point shows where the indices end. Three indices of 4 columns and a real
    // of 5 columns put it in column 17, and each further index moves it by 4: column 21 gives 3 +
    // (21 - 17) / 4 = 4 indices. No point at all gives column 0 and is refused.
    const long long column = dot == std::string::npos ? 0 : static_cast<long long>(dot) + 1;
    if (column != 17) {
      if (column < 17 || (column - 17) % 4 != 0) return report(1, first_line);
      indices = 3 + static_cast<int>((column - 17) / 4);
    }
    if (indices > 6) return report(1, "Dimension limited to 6 !");
    if (!line_or_fail(line, "Error reading Jana PRF file !")) return false;
    // Besides the indices a line has two numbers and then a group for each wavelength. Groups of
    // four numbers give 2 + 4 = 6 or 2 + 8 = 10, groups of three give 5 or 8, and this decides how
    // far apart the two wavelengths stand.
    const int m = nombre_de_colonnes(line) - indices;
    if (!vp.Lecture_ok) return false;
    if (m == 6 || m == 10) three_values = true;
    else if (m == 5 || m == 8) three_values = false;
    else return report(1, "Unknown Jana PRF file format !");
    // The two lines were only looked at to find the layout; going back lets the loop below read
    // them as the first reflections.
    reading::back_to(back);
  }
  // The reflection lines: the indices (I4 each), a real (F5.0), the phase
  // (I4), then per wavelength the position and its shift.
  const std::size_t group = !two_waves ? 20 : three_values ? 45 : 35;
  while (true) {
    if (next_line(line) != 0) return report(1, "Error reading \"number of reflection\" line !");
    if (line.substr(0, 4) == " 999") break;
    std::vector<int> idx(static_cast<std::size_t>(indices));
    int phase = 0;
    bool ok = true;
    for (int k = 0; k < indices && ok; ++k) ok = int_field(line, 4 * static_cast<std::size_t>(k), 4, idx[static_cast<std::size_t>(k)]) == 0;
    float unused = 0.0f;
    const std::size_t at = 4 * static_cast<std::size_t>(indices);
    ok = ok && real_field(line, at, 5, 0, unused) == 0 && int_field(line, at + 5, 4, phase) == 0;
    if (!ok) return report(1, "Error reading h, k, l indices!");
    for (int w = 0; w < (two_waves ? 2 : 1); ++w) {
      // With three indices the reflection starts with 12 columns of indices and 9 for the real and
      // the phase, so the first position begins at offset 21 and the second wavelength of the wide
      // form at 21 + 45 = 66.
      const std::size_t g = at + 9 + static_cast<std::size_t>(w) * group;
      float position = 0.0f, shift = 0.0f;
      if (real_field(line, g, 10, 4, position) != 0 || real_field(line, g + 10, 10, 4, shift) != 0)
        return report(1, "Error reading h, k, l indices!");
      H_Ref_Type r;
      r.i_phase = phase;
      r.i_wave = w + 1;
      r.hkl = indices_label(idx);
      // The shift is taken off the position before it is stored, and each wavelength becomes a
      // mark of its own with the same indices and phase.
      push_mark(p, position - shift, std::move(r));
    }
  }
  for (const H_Ref_Type& r : p.reflections) p.nphase = std::max(p.nphase, r.i_phase);
  // The profile: x, Yobs, Ycalc, sigma, one value and the point's flag when
  // the lines carry one.
  const long long back = reading::position();
  if (!line_or_fail(line, "Error reading \"Excluded region\" line !")) return false;
  const int numbers = nombre_de_colonnes(line);
  if (!vp.Lecture_ok) return false;
  if (numbers != 5 && numbers != 6) return report(1, "Error reading \"X Yobs Ycalc\" line !");
  reading::back_to(back);
  while (true) {
    if (next_line(line) != 0) return report(1, "Error reading \"Excluded region\" line !");
    const std::string text = adjustl(line);
    if (text.rfind("999.", 0) == 0) break;
    float x = 0.0f, obs = 0.0f, calc = 0.0f, sig = 0.0f, unused = 0.0f;
    int flag = 1;
    const int status = numbers == 6 ? reading::list_values(text, x, obs, calc, sig, unused, flag)
                                    : reading::list_values(text, x, obs, calc, sig, unused);
    if (status != 0) return report(1, "Error reading \"X Yobs Ycalc\" line !");
    // Without a flag column a sigma below vp.eps marks a point as excluded, so both forms end with
    // the same 0 or 1 code.
    if (numbers == 5) flag = sig < vp.eps ? 0 : 1;
    push_point(p, x, obs, calc);
    p.sigma.push_back(sig);
    p.point_code.push_back(flag);
  }
  // The excluded regions: the runs of excluded points.
  const bool any_included = std::find(p.point_code.begin(), p.point_code.end(), 1) != p.point_code.end();
  if (any_included) {
    bool open = false;
    // Codes 1 0 0 1 0 give two regions: the first from point 2 to point 3, the second on point 5
    // alone. A region opens with both limits on its first excluded point, and each further one
    // moves the upper limit.
    for (std::size_t i = 0; i < p.point_code.size(); ++i) {
      if (p.point_code[i] == 0 && !open) {
        p.regions.emplace_back(p.x[0][i], p.x[0][i]);
        open = true;
      }
      if (p.point_code[i] == 0) p.regions.back().second = p.x[0][i];
      if (p.point_code[i] == 1) open = false;
    }
  }
  counts_from_buffers(p);
  return true;
}

// A digit of a wave name, or a failure of the file.
bool wave_digit(const std::string& line, std::size_t column, int& d, std::string_view message) {
  // A blank reads as 0 in an integer field, so the blank is tested for separately, and the column
  // is checked against the length before the character is looked at. The column is counted from 1.
  return report(int_field(line, column - 1, 1, d) != 0 || column > line.size() || line[column - 1] == ' ' ? 1 : 0,
                message);
}

// Format 103: IGOR waves of the observed and calculated profile, the marks
// of each phase, their indices and the excluded regions.
bool read_rietan() {
  Profile& p = profile();
  std::string line;
  std::vector<std::string> labels;
  const auto begin_line = [&](std::string_view message) {
    if (next_line(line) != 0) return report(1, message);
    if (line.rfind("BEGIN", 0) != 0) info_erroneous_format();  // and the reading goes on
    // info_erroneous_format lowers Lecture_ok; it is raised again because a missing BEGIN is
    // tolerated in this format and later checks must not see a failure.
    vp.Lecture_ok = true;
    return true;
  };
  // Hands the lines up to END to the function given, which returns false to stop the read. The end
  // of the file before END is an error, so a block cut short is not accepted.
  const auto block = [&](std::string_view message, const std::function<bool(const std::string&)>& each) {
    while (true) {
      if (next_line(line) != 0) return report(1, message);
      if (line.rfind("END", 0) == 0) return true;
      if (!each(line)) return false;
    }
  };
  while (true) {
    if (next_line(line) != 0) return report(1, "Error reading line !");
    if (line.rfind("WAVES/O twoth, yobs, ycal, delta, bg", 0) == 0) {
      if (!begin_line("Error reading \"WAVES/O twoth, yobs, ycal, delta, bg\" line !")) return false;
      // The buffers of the three curves are emptied so that a later block of the same kind
      // replaces the earlier one.
      for (int s = 0; s < 3; ++s) {
        p.x[static_cast<std::size_t>(s)].clear();
        p.y[static_cast<std::size_t>(s)].clear();
      }
      if (!block("Error reading line !", [&](const std::string& l) {
            if (l.rfind("NaN NaN NaN NaN NaN", 0) == 0) return true;
            float x = 0.0f, obs = 0.0f, calc = 0.0f, d = 0.0f, b = 0.0f;
            if (reading::list_values(l, x, obs, calc, d, b) != 0)
              return report(1, "Error readind X, Y, background values");
            push_point(p, x, obs, calc);
            return true;
          }))
        return false;
    } else if (line.rfind("WAVES/O xrefl, yrefl", 0) == 0 || line.rfind("WAVES/O xppp", 0) == 0) {
      // These waves are not used, but their lines have to be consumed up to END; otherwise the
      // main loop would meet them as unknown lines and give up.
      if (!begin_line("Error reading \"X_ref Ydiff\" line !") ||
          !block("Error reading \"X_ref Ydiff\" line !", [](const std::string&) { return true; }))
        return false;
    } else if (line.rfind("WAVES/O xphase_", 0) == 0) {
      int d = 0;
      if (!wave_digit(line, 16, d, "Error reading \"X_ref Ydiff\" line !")) return false;
      ++p.nphase;
      if (!begin_line("Error reading \"X_ref Ydiff\" line !") ||
          !block("Error reading \"X_ref Ydiff\" line !", [&](const std::string& l) {
            float x = 0.0f, a = 0.0f, b = 0.0f;
            if (reading::list_values(l, x, a, b) != 0) return report(1, "Error reading \"X_ref Ydiff\" line !");
            H_Ref_Type r;
            r.i_phase = d;
            push_mark(p, x, std::move(r));
            return true;
          }))
        return false;
    } else if (line.rfind("WAVES/B/O h_", 0) == 0) {
      int d = 0;
      // The digit is only checked to be there. The labels are joined to the marks after the loop
      // by their order, not by this number.
      if (!wave_digit(line, 13, d, "Error reading \"h k l\" line !")) return false;
      if (!begin_line("Error reading \"h k l\" line !") ||
          !block("Error reading \"h k l\" line !", [&](const std::string& l) {
            int h = 0, k = 0, m = 0;
            if (int_field(l, 0, 3, h) != 0 || int_field(l, 3, 4, k) != 0 || int_field(l, 7, 4, m) != 0)
              return report(1, "Error reading \"h k l\" line !");
            labels.push_back(hkl_label(h, k, m));
            return true;
          }))
        return false;
    } else if (line.rfind("WAVES Excrg", 0) == 0) {
      int k = 0;
      if (!wave_digit(line, 12, k, "Error reading \"ALOW Ydiff\" line !")) return false;
      if (!begin_line("Error reading \"ALOW Ydiff\" line !")) return false;
      float lo = 0.0f, hi = 0.0f, d = 0.0f;
      if (next_line(line) != 0 || reading::list_values(line, lo, d) != 0)
        return report(1, "Error reading \"ALOW Ydiff\" line !");
      if (next_line(line) != 0 || reading::list_values(line, hi, d) != 0)
        return report(1, "Error reading \"AHIGH Ydiff\" line !");
      if (hi < lo) std::swap(lo, hi);
      if (k < 1) return report(1, "Error reading \"ALOW Ydiff\" line !");
      // Regions may arrive in any order, so the list grows to the highest number seen and region k
      // is written at place k. The places below that have not been read hold 0, 0.
      if (static_cast<std::size_t>(k) > p.regions.size()) p.regions.resize(static_cast<std::size_t>(k), {0.0f, 0.0f});
      p.regions[tlvr::zero_based(k)] = {lo, hi};
      ++p.regions_announced;
    } else if (line.rfind("X", 0) == 0 || line.rfind("END", 0) == 0) {
      break;
    } else if (line.rfind("IGOR", 0) == 0) {
      continue;
    } else {
      vp.Lecture_ok = false;
      return false;
    }
  }
  // Labels and marks by their order in the file.
  for (std::size_t j = 0; j < labels.size() && j < p.reflections.size(); ++j) p.reflections[j].hkl = labels[j];
  // Saved because counts_from_buffers sets the number of regions to the length of the list, which
  // is longer than the number read when region numbers were skipped.
  const int regions = p.regions_announced;
  counts_from_buffers(p);
  p.regions_announced = std::min(regions, static_cast<int>(p.regions.size()));
  return true;
}

// Format 104: x, Yobs, Ycalc and a fourth curve, four values a point.
bool read_debvin() {
  Profile& p = profile();
  p.nphase = 1;
  p.fourth_is_curve = true;
  reading::rewind_file();
  std::vector<double> v;
  int got = 0;
  while (true) {
    const int status = reading::read_free(v, 4, got);
    if (status > 0) return report(1, "Error reading \"X Yobs Ycalc ...\" line !");
    // A negative status is the end of the file and the normal way out, as the format has neither a
    // count nor an end mark; only a positive one is an unreadable number.
    if (status < 0) break;  // the end of the file (a point cut short is dropped)
    push_point(p, v[0], v[1], v[2], true, v[3]);
  }
  counts_from_buffers(p);
  return true;
}

// The reflection file of format 106: two header lines, then per mark the
// phase index from 0 (column 7), h, k, l (columns 9-17), the wavelength
// (column 20) and the position (columns 22-29).
bool read_xnd_hkl(const std::string& file) {
  Profile& p = profile();
  // Messages name the current file, so it is switched to the reflection file for the duration of
  // this function, and the destructor restores the profile's name on failure as well.
  struct Name_Back {
    std::string name;
    ~Name_Back() { vp.current_file_name = name; }
  } back{vp.current_file_name};
  vp.current_file_name = file;
  Data_Channel& channel = data_channel();
  // The shared channel still holds the profile file, so this function may run only after the last
  // profile line has been read.
  channel.close();
  if (!report(channel.open(file) ? 0 : 1, "Error opening " + file)) return false;
  std::string line;
  if (!line_or_fail(line, "Error reading header of XND hkl file !") ||
      !line_or_fail(line, "Error reading header of XND hkl file !"))
    return false;
  while (next_line(line) == 0) {
    if (trimmed(line).empty()) continue;
    int phase = 0, h = 0, k = 0, l = 0, wave = 0;
    float position = 0.0f;
    if (!report(int_field(line, 6, 1, phase) != 0 ? 1 : 0, "Error reading phase index!")) return false;
    if (!report(int_field(line, 8, 3, h) != 0 || int_field(line, 11, 3, k) != 0 || int_field(line, 14, 3, l) != 0 ? 1 : 0,
                "Error reading h, k, l indices!"))
      return false;
    if (!report(int_field(line, 19, 1, wave) != 0 ? 1 : 0, "Error reading wavelength index!")) return false;
    if (!report(real_field(line, 21, 8, 0, position) != 0 ? 1 : 0, "Error reading Bragg position !")) return false;
    H_Ref_Type r;
    // The file counts phases from 0 and the program from 1.
    r.i_phase = phase + 1;
    r.i_wave = wave;
    r.h = h, r.k = k, r.l = l;
    r.hkl = hkl_label(h, k, l);
    push_mark(p, position, std::move(r));
  }
  p.nphase = 1;
  for (const H_Ref_Type& r : p.reflections) p.nphase = std::max(p.nphase, r.i_phase);
  channel.close();
  return true;
}

// Format 106: the profile lines (x, Yobs, Ycalc and, without a reflection
// file beside it, a fourth column as slot 4), every data line kept.
bool read_xnd() {
  Profile& p = profile();
  p.nphase = 1;
  const std::string name = trimmed(vp.current_file_name);
  const std::size_t plg = u_case(name).find(".PLG");
  std::string hkl;
  // The reflection file has the name up to ".PLG", found in either case, with ".hkl" added:
  // "run.plg" leads to "run.hkl". A profile with another extension has no reflection file.
  if (plg != std::string::npos) hkl = name.substr(0, plg) + ".hkl";
  vp.XND_hkl_exist = !hkl.empty() && fs::is_regular_file(hkl);
  // What slot 4 holds follows from this: marks when the reflection file exists, otherwise the
  // fourth column as a curve. The loader tests the same flag when it names the slots.
  p.fourth_is_curve = !vp.XND_hkl_exist;
  reading::rewind_file();
  std::string line;
  bool first = true;
  while (next_line(line) == 0) {
    const std::string text = adjustl(line);
    // Only the very first line of the file can give the title, so the flag is lowered before blank
    // lines are skipped. Later lines beginning with # are ignored.
    const bool was_first = first;
    first = false;
    if (text.empty()) continue;
    if (text.front() == '#') {
      if (was_first) {
        p.title = adjustl(text.substr(1));
        p.has_title = true;
      }
      continue;
    }
    float x = 0.0f, obs = 0.0f, calc = 0.0f, y4 = 0.0f;
    const int status = vp.XND_hkl_exist ? reading::list_values(text, x, obs, calc)
                                        : reading::list_values(text, x, obs, calc, y4);
    if (status != 0) return report(1, "Error reading \"X Yobs Ycalc ...\" line !");
    push_point(p, x, obs, calc, !vp.XND_hkl_exist, y4);
  }
  // Left to the end since opening the reflection file closes the one the loop above reads from.
  if (vp.XND_hkl_exist && !read_xnd_hkl(hkl)) return false;
  counts_from_buffers(p);
  return true;
}

// ---- into the store

bool grow_store(const Profile& p) {
  // Makes room for the longest slot and for the reflections before commit runs, so that commit can
  // write without checking points. On failure the callers stop, and the profile is not copied.
  int points = 0;
  for (const int n : p.count) points = std::max(points, n);
  verif_allocate_xy(points);
  if (!vp.tout_est_ok) return false;
  verif_allocate_reflexions(static_cast<int>(p.reflections.size()));
  return vp.tout_est_ok;
}

void apply_axis_flags(const Profile& p) {
  // Layouts that do not state an axis keep the flags of the store. When the axis is not exclusive
  // the flag is only raised and the other two are left as they are.
  if (!p.set_axis_flags) return;
  if (p.exclusive_axis) vp.data_2theta = vp.data_tof = vp.data_energy = false;
  if (p.axis == Axis::two_theta) vp.data_2theta = true;
  else if (p.axis == Axis::tof) vp.data_tof = true;
  else vp.data_energy = true;
}

float x_correction(Axis axis, float x) {
  switch (axis) {
    case Axis::two_theta: return static_cast<float>(static_cast<double>(x) - decalage_angulaire(x));
    case Axis::tof: {
      float tc = 0.0f, d = 0.0f;
      calcul_tof(x, tc, d);
      return tc;
    }
    // The energy correction uses the GLB1 of the store and not the one of the staging profile, so
    // commit must have written the constants before the first call.
    case Axis::energy: return x - vp.GLB1;
  }
  return x;
}

// Copies the staging profile into the store and has no way to fail, which is why reading and
// growth must be finished first. The constants go in before the points because x_correction
// depends on them, and the regions are trimmed before their limits are written.
void commit(Profile& p) {
  vp.NPHASE = p.nphase;
  vp.npts = p.npts;
  if (p.constants) {
    vp.GLB1 = p.glb1;
    vp.GLB8 = p.glb8;
    vp.GLB9 = p.glb9;
  }
  if (p.old_layout) {
    vp.THmin = p.thmin;
    vp.THmax = p.thmax;
    vp.step = p.step;
  }
  if (p.prf_format != 0) vp.PX_PRF_format = p.prf_format;
  if (p.crystal) vp.PX_Xtal = true;
  if (p.gr) vp.PRF_Gr = true;
  if (!p.crystal && !p.gr) apply_axis_flags(p);
  if (p.constants) {
    if (p.axis == Axis::two_theta) {
      // All four slots of the file get the same constants: the first wavelength for an angle axis,
      // the two time-of-flight parameters for the others. The flag raised afterwards records which
      // of them has been set.
      for (int s = 1; s <= 4; ++s) vp.longueur_d_onde(s) = p.lambda1;
      vp.wl = true;
    } else {
      for (int s = 1; s <= 4; ++s) {
        vp.p1(s) = p.glb8;
        vp.p2(s) = p.glb9;
      }
      vp.coef_p1 = true;
    }
  }
  const bool correct = p.constants && p.correct_x;
  for (int s = 1; s <= 4; ++s) {
    const int n = p.count[tlvr::zero_based(s)];
    // A slot whose buffer is shorter than its count is left out, with its number of points in the
    // store unchanged, so the loop below cannot read beyond the buffer.
    if (p.x[tlvr::zero_based(s)].size() < static_cast<std::size_t>(n)) continue;
    const bool moved = correct && (s < 4 || p.correct_reflections);
    for (int i = 1; i <= n; ++i) {
      const float x = px(p, i, s);
      // Only slots 1 and 4 are corrected here. Slots 2 and 3 go in as read and take the corrected
      // abscissae of slot 1 after the loop, which also serves the block layout, where they have
      // none of their own.
      vp.X(i, s) = moved && (s == 1 || s == 4) ? x_correction(p.axis, x) : x;
      vp.Y(i, s) = py(p, i, s);
    }
    vp.nombre_de_points(s) = n;
  }
  // The profile's curves share the observed abscissae.
  if (!p.crystal && !p.gr && correct)
    for (int i = 1; i <= p.count[0]; ++i) vp.X(i, 2) = vp.X(i, 3) = vp.X(i, 1);
  for (std::size_t j = 0; j < p.reflections.size(); ++j)
    vp.H_ref(static_cast<int>(j) + 1) = std::move(p.reflections[j]);
  keep_regions(p);
  if (!p.crystal && !p.gr) {
    vp.nombre_de_regions_exclues = p.old_layout ? static_cast<int>(p.regions.size()) : p.regions_announced;
    // The announced number can exceed the list, for instance when two blocks carry the same region
    // number or keep_regions has cut it, so the smaller one counts.
    vp.nombre_de_regions_exclues = std::min(vp.nombre_de_regions_exclues, static_cast<int>(p.regions.size()));
    for (std::size_t r = 0; r < p.regions.size(); ++r) {
      const int k = static_cast<int>(r) + 1;
      float lo = p.regions[r].first, hi = p.regions[r].second;
      // The limits are corrected like the points, so that a region keeps covering the same points
      // after the shift.
      if (p.correct_regions && p.constants) {
        lo = x_correction(p.axis, lo);
        hi = x_correction(p.axis, hi);
      }
      vp.ALOW(k) = lo;
      vp.AHIGH(k) = hi;
    }
  }
  if (!p.sigma.empty() && vp.sigY.allocated() && vp.sigY.columns() >= 1)
    for (int i = 1; i <= std::min(static_cast<int>(p.sigma.size()), vp.sigY.rows()); ++i)
      vp.sigY(i, 1) = p.sigma[tlvr::zero_based(i)];
  for (int i = 1; i <= std::min(static_cast<int>(p.point_code.size()), vp.code.size()); ++i)
    vp.code(i) = p.point_code[tlvr::zero_based(i)];
  if (p.x_space != 0) vp.X_space = p.x_space;
  if (p.has_title) vp.legend_main.text = p.title;
  if (!p.crystal && !p.gr && vp.vecteur_k.rows() >= 1)
    for (std::size_t ph = 0; ph < p.vectors.size() && ph < static_cast<std::size_t>(vp.vecteur_k.rows()); ++ph)
      for (std::size_t j = 0; j < p.vectors[ph].size() && j < static_cast<std::size_t>(vp.vecteur_k.columns()); ++j)
        vp.vecteur_k(static_cast<int>(ph) + 1, static_cast<int>(j) + 1) = p.vectors[ph][j];
}

// The plot range of a new profile: reset to the observed profile unless it
// is reloaded or browsed beyond its list.
void reset_plot_range() {
  // A reload or a buffer file keeps the zoom the user has. Otherwise the range becomes the first
  // and last observed abscissa, so the points must already be in the store and, for sorted crystal
  // data, already in order.
  if (vp.reload_PRF || vp.fichier_tampon) return;
  bool reset = true;
  if (vp.multi_pattern) reset = !(vp.index_prf > vp.multi_NPAT && vp.X_space == 1);
  else if (vp.multi_prf_in_folder) reset = vp.index_prf <= vp.nb_prf_in_folder;
  const int n = vp.nombre_de_points(1);
  if (reset && n >= 1) {
    vp.zoom_Xmin = vp.X(1, 1);
    vp.zoom_Xmax = vp.X(n, 1);
  }
}

void variant_failure(const std::string& which) {
  vp.info_box =
      message_box("Error reading the " + trimmed(vp.current_file_name) + " PRF file " + which, "Vantor warning!");
}

}  // namespace

// ---- growth of the store

void verif_allocate_xy(int n) {
  vp.tout_est_ok = true;
  // Both the nominal size and the real number of rows are compared, since either could be the
  // smaller one. When there is enough room nothing moves and tout_est_ok stays true.
  if (n <= vp.MaxPoints && n <= vp.X.rows() && n <= vp.Y.rows()) return;
  const int rows = std::max(n, vp.MaxPoints);
  // Builds a larger zero-filled array, copies the part common to both and only then replaces the
  // old one, so an allocation that throws leaves the array being grown as it was.
  const auto grown = [rows](Array2<double>& a, int columns) {
    Array2<double> b;
    b.allocate(rows, columns, 0.0);
    const int keep = std::min(a.rows(), rows);
    for (int c = 1; c <= std::min(columns, a.columns()); ++c)
      for (int i = 1; i <= keep; ++i) b(i, c) = a(i, c);
    a = std::move(b);
  };
  try {
    const int columns = std::max(vp.MaxCourbes, 1);
    grown(vp.X, columns);
    grown(vp.Y, columns);
    if (vp.sigY.allocated()) grown(vp.sigY, std::max(vp.sigY.columns(), 1));
    // Raised last, after every array has grown. If one of them fails the old limit stands,
    // although arrays handled before it may already be larger.
    vp.MaxPoints = rows;
  } catch (const std::bad_alloc&) {
    vp.tout_est_ok = false;
  } catch (const std::length_error&) {
    vp.tout_est_ok = false;
  }
  if (!vp.tout_est_ok) {
    vp.info_box = message_box(" ! Error allocating X and Y arrays ! ", "Vantor message: ");
    if (vp.log_file) {
      write_log_file(" => ! Error allocating X and Y arrays ! ");
      write_log_file(" ");
    }
  }
}

void verif_allocate_reflexions(int n) {
  // Works like verif_allocate_xy for the reflection list: the new array is allocated first, and
  // the entries are moved across only when that has succeeded, so a failure does not lose
  // reflections.
  vp.tout_est_ok = true;
  if (n <= vp.MaxRefl && n <= vp.H_ref.size()) return;
  try {
    Array1<H_Ref_Type> b;
    const int size = std::max(n, vp.MaxRefl);
    b.allocate(size);
    for (int j = 1; j <= std::min(vp.H_ref.size(), size); ++j) b(j) = std::move(vp.H_ref(j));
    vp.H_ref = std::move(b);
    vp.MaxRefl = size;
  } catch (const std::bad_alloc&) {
    vp.tout_est_ok = false;
  } catch (const std::length_error&) {
    vp.tout_est_ok = false;
  }
  if (!vp.tout_est_ok) {
    vp.info_box = message_box(" ! Error allocating arrays ! ", "Vantor message: ");
    if (vp.log_file) {
      write_log_file(" => ! Error allocating arrays ! ");
      write_log_file(" ");
    }
  }
}

void info_erroneous_format() {
  vp.info_box = message_box("! Erroneous format!", "Vantor message: " + trimmed(vp.current_file_name));
  // Lowers the flag but does not stop the caller, which still has to return false itself.
  vp.Lecture_ok = false;
}

// ---- the profiles of a folder

void dir_prf_files() {
  std::string name, directory;
  get_name_directory(trimmed(vp.current_file_name), name, directory);
  const fs::path folder = directory.empty() ? fs::path(".") : fs::path(directory);
  std::vector<std::string> names;
  std::error_code ec;
  // The error-code forms of the directory calls are used so that an unreadable folder ends the
  // loop with the names found so far instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    const std::string file = it->path().filename().string();
    if (file.size() > 4 && l_case(file.substr(file.size() - 4)) == ".prf") names.push_back(file);
  }
  std::sort(names.begin(), names.end());
  vp.prf_file_name.clear();
  // The directory and the name are simply joined, without a separator being added between them.
  for (const std::string& f : names) vp.prf_file_name.push_back(directory + f);
  vp.nb_prf_in_folder = static_cast<int>(names.size());
  // With fewer than two profiles there is nothing to browse: the list and its number are stored,
  // but the index, the browsing flag and the toolbar are left as they were.
  if (vp.nb_prf_in_folder < 2) return;
  // The index is the 1-based place of the current file in the sorted list and stays 0 when its
  // name is not found there.
  vp.index_prf = 0;
  vp.fichier_reduit = name;
  for (std::size_t k = 0; k < names.size(); ++k)
    if (trimmed(names[k]) == trimmed(name)) {
      vp.index_prf = static_cast<int>(k) + 1;
      break;
    }
  vp.multi_prf_in_folder = true;
  modif_toolbar("prf");
}

// ---- single-crystal plots

void select_plot_type() {
  std::array<rw::Dialog_t, 6> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_RADIO, .label = "F2calc = F2obs plot", .value = 1, .x = 10, .y = 10,
                                 .width = 150});
  rw::set_dialog_item(items[1], {.kind = rw::DI_RADIO, .label = "Intensity = f(sinTheta/lambda) plot", .value = 0,
                                 .x = 10, .y = 22, .width = 150});
  rw::set_dialog_item(items[2], {.kind = rw::DI_RADIO, .label = "Flipping ratio: I+/I-", .value = 0, .x = 10,
                                 .y = 34, .width = 150});
  rw::set_dialog_item(items[3], {.kind = rw::DI_CHECK, .label = "Sort data by increasing X values", .value = 0,
                                 .x = 10, .y = 58, .width = 150});
  rw::set_dialog_item(items[4], {.kind = rw::DI_OK, .label = "OK", .x = 35, .y = 82});
  rw::set_dialog_item(items[5], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 95, .y = 82});
  // Lowered before the dialog opens, so that leaving it by Cancel is seen as no choice. In that
  // case the four plot settings keep their earlier values.
  vp.click_on_ok = false;
  if (show_dialog(items, "Select your plot type:", 0, 0.3f, 0.3f, 200) != rw::IDOK) return;
  vp.click_on_ok = true;
  vp.F2calc_F2obs_plot = items[0].value == 1;
  vp.sintheta_plot = items[1].value == 1;
  vp.Flipping_ratio_plot = items[2].value == 1;
  vp.sort_X_values = items[3].value == 1;
}

void sort_single_crystal_data() {
  // Limited to the rows of the store and the size of the reflection list, so that all the arrays
  // read below have an entry for each point.
  const int n = std::clamp(vp.nombre_de_points(1), 0, std::min(vp.X.rows(), vp.H_ref.size()));
  if (n < 2) return;
  std::vector<float> x(static_cast<std::size_t>(n)), y1(x.size()), y2(x.size()), phase(x.size());
  std::vector<std::string> labels(x.size());
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = tlvr::zero_based(i);
    x[k] = vp.X(i, 1);
    y1[k] = vp.Y(i, 1);
    y2[k] = vp.Y(i, 2);
    labels[k] = vp.H_ref(i).hkl;
    // The sorting routine carries this column along as a float; the small whole numbers of phases
    // come back from it unchanged.
    phase[k] = static_cast<float>(vp.H_ref(i).i_phase);
  }
  classement_par_ordre_croissant(x, y1, n, labels, y2, phase);
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = tlvr::zero_based(i);
    vp.H_ref(i).hkl = labels[k];
    vp.H_ref(i).i_phase = static_cast<int>(phase[k]);
    // The curves share one abscissa, so the sorted values go to the first three slots and not to
    // the observed one alone.
    vp.X(i, 1) = vp.X(i, 2) = vp.X(i, 3) = x[k];
    vp.Y(i, 1) = y1[k];
    vp.Y(i, 2) = y2[k];
  }
}

// ---- the engine's profile file

void lecture_fichier_prf() {
  reset_profile();
  Profile& p = profile();
  // The file needs four columns of the store, and this is settled before a line is read, since
  // commit writes slots 1 to 4 without asking again.
  if (vp.MaxCourbes < 4) {
    vp.Lecture_ok = false;
    vp.info_box = message_box("!! Max_Patterns has to be greater than 4 in Vantor.set !!", "Vantor warning!");
    if (vp.log_file) {
      write_log_file(" => !! Max_Patterns has to be greater than 4 in Vantor.set !!");
      write_log_file(" ");
    }
    return;
  }
  std::string line1;
  if (!header_line(line1, "Error reading first line !")) return;
  if (line1.size() > 128) line1.resize(128);
  vp.PRF_cell.clear();
  vp.PRF_spgr.clear();
  vp.PRF_title.clear();
  const std::size_t cell = line1.find("CELL:");
  if (cell != std::string::npos) {
    vp.PRF_title = line1.substr(0, cell);
    const std::size_t spgr = line1.find("SPGR:", cell + 5);
    if (spgr != std::string::npos) {
      // In "Sample CELL: 5.4 SPGR: F" the cell text is what stands between the two marks, " 5.4 ",
      // and the space group all that follows the second. Each is cut to 64 characters. Without
      // SPGR both stay empty, as cleared above, and only the title is taken.
      vp.PRF_cell = line1.substr(cell + 5, spgr - cell - 5).substr(0, 64);
      vp.PRF_spgr = line1.substr(spgr + 5).substr(0, 64);
    }
    if (vp.exclude_CELL_from_title) line1.resize(cell);
  }
  std::string directory, name;
  get_name_directory(trimmed(vp.current_file_name), name, directory);
  bool ok = false;
  if (line1.rfind("IGOR", 0) == 0) {
    ok = read_prf2();
  } else {
    vp.legend_main.text = line1;
    std::string line2;
    if (!header_line(line2, "Error reading second line !")) return;
    if (line2.size() > 128) line2.resize(128);
    if (line2.rfind("3111", 0) == 0) {
      ok = read_prf_1();
      if (!ok) variant_failure("(IPL2 = 1)");
    } else if (line2.rfind(" Sinthet/lamb", 0) == 0) {
      if (!vp.run_Vantor_by_command_line) {
        select_plot_type();
        if (!vp.click_on_ok) {
          vp.PX_Xtal = true;  // the loader gives back its slots without a message
          vp.Lecture_ok = false;
          return;
        }
      } else {
        // Without a user to ask, the plot flags must have been set beforehand. The flag is raised
        // because the loader takes a crystal file with click_on_ok down for a cancelled dialog.
        vp.click_on_ok = true;
      }
      ok = read_prf_cristal();
      if (!ok) variant_failure("(crystal DATA)");
    } else if (line2.rfind("# R", 0) == 0) {
      ok = read_prf_gr(directory);
    } else {
      ok = read_prf_3();
      if (!ok) variant_failure("(IPL2=+/- 3)");
    }
  }
  // The growth is tried only after a successful read, and commit runs only when both succeed, so a
  // damaged file does not replace the points of the profile on screen.
  if (!ok || !grow_store(p)) {
    vp.Lecture_ok = false;
    return;
  }
  commit(p);
  // Must come before the plot range, which takes the first and last point as its limits.
  if (p.crystal && vp.sort_X_values) sort_single_crystal_data();
  reset_plot_range();
  position_y3y4();
  reset_profile();
  vp.Lecture_ok = true;
}

// ---- the profile files of the other programs, by format number

void lecture_fichier_autre(int format) {
  // Same course as lecture_fichier_prf for the formats known by number: reset, read, grow, commit.
  // An unlisted number selects no reader and ends as a failed read.
  reset_profile();
  Profile& p = profile();
  bool ok = false;
  switch (format) {
    case 102: ok = read_jana(); break;
    case 103: ok = read_rietan(); break;
    case 104: ok = read_debvin(); break;
    case 106: ok = read_xnd(); break;
    default: break;
  }
  if (!ok || !grow_store(p)) {
    vp.Lecture_ok = false;
    reset_profile();
    return;
  }
  if (format == 104) vp.prof_fit_type.Debvin = true;  // its marks are a curve
  // Only the reflections are moved out of the staging profile; its ordinates and counts remain and
  // are needed once more below, so the reset has to wait until the end.
  commit(p);
  const int n = vp.nombre_de_points(1);
  if (n >= 1) {
    vp.zoom_Xmin = vp.X(1, 1);
    vp.zoom_Xmax = vp.X(n, 1);
  }
  position_y3y4();
  // A fourth column keeps its values: it is a curve, not a row of marks.
  if (p.fourth_is_curve)
    for (int i = 1; i <= p.count[3]; ++i) vp.Y(i, 4) = py(p, i, 4);
  reset_profile();
  vp.Lecture_ok = true;
}

// ---- the loader of the profile formats

std::function<void()>& rietveld_reader_double() {
  // Holds an optional replacement for the loader. It is empty until someone assigns a function to
  // the reference returned, and the static object inside makes every caller see the same one.
  static std::function<void()> reader;
  return reader;
}

void lecture_rietveld_file() {
  if (rietveld_reader_double()) {
    // Lowered first, so a replacement has to raise the flag itself for the load to count as
    // successful.
    vp.Lecture_ok = false;
    rietveld_reader_double()();
    return;
  }
  if (vp.Num_file_format == 100) {
    lecture_rietveld_xrf();
    return;
  }
  const int format = vp.Num_file_format;
  if (format < 101 || format > 106) {
    vp.Lecture_ok = false;
    return;
  }
  const std::string name = trimmed(vp.current_file_name);
  Data_Channel& channel = data_channel();
  channel.close();
  if (!channel.open(name)) {
    vp.info_box = message_box(opening_failure(name), "Vantor message: ");
    vp.Lecture_ok = false;
    return;
  }
  // The counters are saved before one slot is booked for the file, so that every failure can
  // return to them. A buffer file reuses the slots it has, and its counters do not move.
  const int npat_before = vp.Npat, to_plot_before = vp.nb_pattern_to_plot, screen_before = vp.num_file_on_screen;
  const bool sup_file_before = vp.sup_file;
  if (!vp.fichier_tampon) {
    ++vp.nb_pattern_to_plot;
    if (vp.nb_pattern_to_plot == 1) vp.num_file_on_screen = 1;
    vp.sup_file = vp.Npat + 3 != vp.MaxCourbes;
    ++vp.Npat;
  }
  const auto give_back = [&] {
    vp.Npat = npat_before;
    vp.nb_pattern_to_plot = to_plot_before;
    vp.num_file_on_screen = screen_before;
    vp.sup_file = sup_file_before;
  };
  // The index of the first slot of the file, kept inside the file list. The new path and format
  // are entered at once and the old ones held back, to be restored if the read fails.
  const int first = std::clamp(vp.Npat, 1, std::max(1, vp.data_file.size()));
  std::string old_path;
  int old_format = 0;
  if (vp.data_file.size() >= 1) {
    old_path = vp.data_file(first).path;
    old_format = vp.data_file(first).format;
    vp.data_file(first).path = vp.current_file_name;
    vp.data_file(first).format = vp.Num_file_format;
  }
  vp.sup = 0;
  if (!vp.run_Vantor_by_command_line) create_reading_data_box("read");
  if ((format == 101 || format == 102) && !vp.run_Vantor_by_command_line && !vp.multi_pattern) {
    // Saved around the folder scan so that the name to be read is the same afterwards, whatever
    // the scan does with it.
    const std::string current = vp.current_file_name;
    dir_prf_files();
    vp.current_file_name = current;
  }
  // The markers describe the file now read; a failed read keeps those of
  // the profile still shown.
  const bool xtal_before = vp.PX_Xtal, gr_before = vp.PRF_Gr, debvin_before = vp.prof_fit_type.Debvin,
             hkl_before = vp.XND_hkl_exist;
  // Lowered before the read because the readers only raise them. They also tell the code below
  // which kind of file came in.
  vp.PX_Xtal = vp.PRF_Gr = false;
  if (format == 101) {
    lecture_fichier_prf();
  } else {
    vp.prof_fit_type.Debvin = false;
    if (format == 105) lecture_fichier_cif();
    else lecture_fichier_autre(format);
  }
  channel.close();
  // A powder CIF without reflections fills three slots.
  const bool three_slots = format == 105 && vp.nombre_de_points(4) == 0;
  // The programs' formats: a last slot of one point is no profile.
  if (vp.Lecture_ok && format != 101 && vp.nombre_de_points(three_slots ? 3 : 4) == 1) {
    vp.Lecture_ok = false;
    vp.info_box = message_box("! Erroneous format: NPTS = 1 !", "Vantor message: " + name);
    if (vp.log_file) {
      write_log_file(" => ! Erroneous format: NPTS = 1 !");
      write_log_file(" ");
    }
  }
  const bool crystal = vp.PX_Xtal;
  const bool f2 = crystal && vp.F2calc_F2obs_plot && !vp.sintheta_plot && !vp.Flipping_ratio_plot;
  // Slots needed beyond the one already booked: none for the single F2 scatter, two for three
  // curves, three for a full profile. Starting from an empty store, Npat is 1 here and ends at 1,
  // 3 or 4.
  const int more = crystal ? (f2 ? 0 : 2) : three_slots ? 2 : 3;
  // With room for 4 patterns a first profile gives 1 + 3 = 4 and fits; a second one would need 5 +
  // 3 = 8 and is turned down.
  if (vp.Lecture_ok && !vp.fichier_tampon && vp.Npat + more > vp.MaxCourbes) {
    reading::max_patterns_warning();
    vp.Lecture_ok = false;
  }
  if (vp.PX_Xtal && !vp.click_on_ok) {
    // The plot type was not chosen: nothing is booked, nothing shown.
    close_reading_data_box();
    // This case stands before the general failure because a cancelled choice also has Lecture_ok
    // down; the other order would show the user an error message for pressing Cancel.
    vp.PX_Xtal = xtal_before;
    vp.PRF_Gr = gr_before;
    vp.Lecture_ok = false;
    if (vp.data_file.size() >= 1) {
      vp.data_file(first).path = old_path;
      vp.data_file(first).format = old_format;
    }
    give_back();
    return;
  }
  if (!vp.Lecture_ok) {
    // The markers, the file entry and the counters go back together, so that they again describe
    // the profile that was there before the attempt.
    vp.PX_Xtal = xtal_before;
    vp.PRF_Gr = gr_before;
    vp.prof_fit_type.Debvin = debvin_before;
    vp.XND_hkl_exist = hkl_before;
    if (vp.data_file.size() >= 1) {
      vp.data_file(first).path = old_path;
      vp.data_file(first).format = old_format;
    }
    give_back();
    vp.prof_fit_type.Pradex = false;
    vp.info_box = message_box("Problem reading the data file: erroneous format ?", "Vantor message: " + name);
    return;
  }
  vp.file_type.QUENDO = false;
  vp.file_type.RIETVELD = true;
  switch (format) {
    case 101: vp.prof_fit_type.Pradex = true; break;
    case 102: vp.prof_fit_type.JANA2000_2006 = true; break;
    case 103: vp.prof_fit_type.Rietan2000 = true; break;
    case 104: vp.prof_fit_type.Debvin = true; break;
    case 105: vp.prof_fit_type.CIF = true; break;
    default: vp.prof_fit_type.XND = true; break;
  }
  if (!vp.fichier_tampon) {
    // Completes the booking made before the read. It waits until now because the number of slots
    // depends on what the file turned out to hold.
    vp.Npat += more;
    vp.nb_pattern_to_plot += more;
  }
  rw::File_Time t;
  if (rw::get_file_time(name, t)) vp.prf_file_time = {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond};
  for (int s = 1; s <= std::min(vp.Npat, vp.sigma.size()); ++s) vp.sigma(s) = false;
  // Names: the slots of a profile loaded alone are titled by their curves.
  get_name_directory(vp.data_file(1).path, vp.PRF_reduit, vp.data_directory);
  const auto title = [](int s, const char* text) {
    // Names beyond the file list are ignored. Slots after the first take the path of slot 1, since
    // all the curves come from one file.
    if (s > vp.data_file.size()) return;
    vp.data_file(s).name = text;
    vp.data_file(s).format = vp.Num_file_format;
    if (vp.data_file(s).path.empty() || s > 1) vp.data_file(s).path = vp.data_file(1).path;
  };
  // Loaded after other patterns: the last slot of the file carries its name.
  const auto file_title = [&] {
    // Used when other patterns precede the file, so that slot names like "Yobs" are not given to
    // slots 1 to 4, which belong to something else.
    if (vp.Npat < 1 || vp.Npat > vp.data_file.size()) return;
    std::string short_name, dir;
    get_name_directory(name, short_name, dir);
    vp.data_file(vp.Npat).name = short_name;
  };
  const bool curve_file = format == 104 || (format == 106 && !vp.XND_hkl_exist);
  if (curve_file) {
    // A fourth curve of the file, not reflection marks.
    if (vp.Npat == 4) {
      title(1, "Yobs");
      title(2, "Ycalc");
      title(3, "Yobs-Ycalc");
      title(4, "Background_points");
    } else {
      file_title();
    }
  } else if (!crystal) {
    // A count of 3 or 4 after booking means that the file stands alone in the store, with or
    // without marks, and its slots can be named by their curves.
    if (vp.Npat == 3 || vp.Npat == 4) {
      title(1, "Yobs");
      title(2, "Ycalc");
      title(3, "Yobs-Ycalc");
      if (vp.Npat == 4) {
        if (vp.PRF_Gr) {
          title(4, "Distance r (A)");
          vp.X_space = -10;
          vp.write_neg_grad = false;
        } else {
          title(4, "Bragg_position");
        }
      }
    } else {
      file_title();
    }
  } else if (vp.sintheta_plot || vp.Flipping_ratio_plot) {
    const bool stl = vp.sintheta_plot;
    title(1, stl ? "F2obs" : "R+/-_obs");
    title(2, stl ? "F2calc" : "R+/-_calc");
    title(3, stl ? "F2obs-F2calc" : "R+/-_obs - R+/-_calc");
    vp.X_space = stl ? 4 : -2;
  } else {
    title(1, "F2calc");
    vp.X_space = -1;
  }
  if (!vp.change_legende) {
    // Crystal and G(r) files leave the axis flags untouched, so those may still describe an
    // earlier profile; both kinds are therefore excluded before the flags are believed.
    if (vp.data_tof && !crystal && !vp.PRF_Gr) {
      vp.legend_X.text = vp.legend_tof;
      vp.legend_Y.text = vp.legend_intensity;
    } else if (vp.data_energy && !crystal && !vp.PRF_Gr) {
      vp.legend_X.text = vp.legend_energy;
      vp.legend_Y.text = vp.legend_intensity;
    } else if (crystal && vp.sintheta_plot) {
      vp.legend_X.text = vp.legend_stl;
      vp.legend_Y.text = vp.legend_intensity;
    } else if (crystal && vp.Flipping_ratio_plot) {
      vp.legend_X.text = vp.legend_ref_numor;
      vp.legend_Y.text = vp.legend_flipping_ratio;
    } else if (crystal) {
      vp.legend_X.text = vp.legend_F2obs;
      vp.legend_Y.text = vp.legend_F2calc;
    } else if (vp.PRF_Gr) {
      vp.legend_X.text = vp.PDF_X_legend;
      vp.legend_Y.text = vp.PDF_Y_legend;
    } else {
      vp.legend_X.text = vp.legend_2theta;
      vp.legend_Y.text = vp.legend_intensity;
    }
  }
  for (int s = 1; s <= std::min(vp.Npat, vp.trace_pattern.size()); ++s) vp.trace_pattern(s) = true;
  if (!vp.run_Vantor_by_command_line) create_reading_data_box("process");
  vp.Lecture_ok = true;
}

}  // namespace vantor
