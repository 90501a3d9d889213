// GSAS pattern files: one bank, found by its BANK record, read in the fixed
// columns of its data type (STD, ESD or ALT) with the variances of its
// intensities.
#include <algorithm>  // min
#include <cmath>      // fabs
#include <new>        // bad_alloc
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
using detail::set_error;

namespace {

constexpr std::size_t record_width = 80;
constexpr std::size_t header_records = 7;
constexpr std::size_t code_width = 8;
// ALT positions are given in 1/32 of a unit of x.
constexpr float alt_unit = 0.03125f;

bool is_bank_record(std::string_view record) { return record.starts_with("BANK"); }

// The words of columns 5 to 80 of a BANK record.
std::vector<std::string_view> bank_words(std::string_view record) {
  return detail::blank_words(record.size() > 4 ? record.substr(4) : std::string_view());
}

// The bank number (first word) of a BANK record; false when it does not read.
bool bank_number(const std::vector<std::string_view>& words, int& bank) {
  return !words.empty() && fio::read_list(words[0], bank) == 0;
}

// What the BANK record says of its data.
struct Bank_Record {
  int channels = 0;
  std::string bin_type;
  float first = 0.0f, second = 0.0f;
  std::string data_type = "STD";
};

// Words 2 to 9; false when a word the data need is missing or does not read.
bool read_bank_record(const std::vector<std::string_view>& words, Bank_Record& bank) {
  if (words.size() < 6) return false;
  int records = 0;
  float third = 0.0f, fourth = 0.0f;
  if (fio::read_list(words[1], bank.channels) != 0 || fio::read_list(words[2], records) != 0 ||
      fio::read_list(words[4], bank.first) != 0 || fio::read_list(words[5], bank.second) != 0)
    return false;
  bank.bin_type = std::string(text::trimmed(text::cut_to(words[3], code_width)));
  if (words.size() > 6 && fio::read_list(words[6], third) != 0) return false;
  if (words.size() > 7 && fio::read_list(words[7], fourth) != 0) return false;
  if (words.size() > 8) bank.data_type = std::string(text::trimmed(text::cut_to(words[8], code_width)));
  return true;
}

// One point's fields: `width` columns read with `format` into up to three
// values (the counter number, when there is one, into `counter`).
struct Point_Layout {
  std::size_t width;
  int per_record;
  std::string_view format;
};

constexpr Point_Layout std_cw{8, 10, "(I2,F6.0)"};
constexpr Point_Layout std_tof{8, 10, "(F8.0)"};
constexpr Point_Layout esd{16, 5, "(2F8.0)"};
constexpr Point_Layout alt{20, 4, "(F8.0,F7.0,F5.0)"};

// The fields read for points 1..count (x, y, deviation, counter number).
struct Block {
  std::vector<float> x, y, deviation;
  std::vector<int> counters;
};

// Reads the data records of `channels` points into the block; gives the
// number of points of the records read whole (a record that ends the file
// early or does not read ends the data).
int read_block(int unit, const Point_Layout& layout, int channels, Block& block) {
  std::string record;
  int done = 0;
  while (done < channels) {
    if (detail::read_line(unit, record, record_width) != 0) return done;
    record.resize(record_width, ' ');
    const int count = std::min(layout.per_record, channels - done);
    for (int j = 0; j < count; ++j) {
      const std::string_view field = std::string_view(record).substr(static_cast<std::size_t>(j) * layout.width,
                                                                     layout.width);
      const auto k = static_cast<std::size_t>(done + j);
      int status = 0;
      if (&layout == &std_cw) {
        status = fio::read_formatted(field, layout.format, block.counters[k], block.y[k]);
      } else if (&layout == &std_tof) {
        status = fio::read_formatted(field, layout.format, block.y[k]);
      } else if (&layout == &esd) {
        status = fio::read_formatted(field, layout.format, block.y[k], block.deviation[k]);
      } else {
        status = fio::read_formatted(field, layout.format, block.x[k], block.y[k], block.deviation[k]);
      }
      if (status != 0) return done;
    }
    done += count;
  }
  return done;
}

// Reports a data block cut short; the points read are kept.
void report_short_block(int read, int channels) {
  set_error(" Error in the GSAS-file data: only " + std::to_string(read) + " of " + std::to_string(channels) +
            " points could be read");
}

void constant_grid(Powder_Pattern_Type& pattern, float first, float step) {
  pattern.x_min = first;
  pattern.step = step;
  pattern.x_max = detail::grid_x(pattern.x_min, pattern.step, pattern.npoints);
  pattern.constant_step = true;
  detail::fill_grid_x(pattern);
}

}  // namespace

void Parse_Gsas_File(int unit, Powder_Pattern_Type& pattern, std::optional<std::string_view> tof) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;

  int wanted = 1;
  float divisor = 100.0f;
  if (tof) {
    divisor = 1.0f;
    const std::string_view number = tof->size() > 3 ? tof->substr(3) : std::string_view();
    if (text::trimmed_length(number) == 0 || fio::read_list(number, wanted) != 0) wanted = 1;
  }

  std::string record;
  bool found = false;
  for (std::size_t r = 1; r <= header_records && !found; ++r) {
    if (detail::read_line(unit, record, record_width) != 0) break;
    if (r == 1) pattern.title = record;
    found = is_bank_record(record);
  }
  if (!found) {
    set_error(" => Error in the input GSAS-file: BANK not found!");
    return;
  }

  std::vector<std::string_view> words = bank_words(record);
  int bank = 0;
  while (true) {
    if (!bank_number(words, bank)) {
      set_error(" Error in the input GSAS-file, unreadable BANK record: " + std::string(text::trimmed(record)));
      return;
    }
    if (bank == wanted) break;
    do {
      if (detail::read_line(unit, record, record_width) != 0) {
        set_error(" Error in Intensity file, BANK number: " + fio::fmt("(I2)", wanted) + " not found!");
        return;
      }
    } while (!is_bank_record(record));
    words = bank_words(record);
  }

  Bank_Record head;
  if (!read_bank_record(words, head)) {
    set_error(" Error in the input GSAS-file, unreadable BANK record: " + std::string(text::trimmed(record)));
    return;
  }
  pattern.npoints = head.channels;
  if (head.channels <= 0) {
    set_error(" Error in Intensity file, check your instr parameter!");
    return;
  }
  New_Powder_Pattern(pattern, head.channels);
  if (Err_Patterns) return;

  const int channels = head.channels;
  const auto size = static_cast<std::size_t>(channels);
  Block block;
  try {
    block.x.assign(size, 0.0f);
    block.y.assign(size, 0.0f);
    block.deviation.assign(size, 0.0f);
    block.counters.assign(size, 1);
  } catch (const std::bad_alloc&) {
    set_error(" Not enough memory to read the GSAS-file bank of " + std::to_string(channels) + " points");
    return;
  }

  int read = 0;
  if (head.data_type == "STD" || head.data_type == "ESD") {
    if (head.bin_type != "CONST") {
      set_error(head.data_type == "STD" ? " => Only BINTYP=CONST is allowed for STD data"
                                        : " => Only BINTYP=CONST is allowed for ESD data");
      return;
    }
    const bool std_data = head.data_type == "STD";
    const Point_Layout& layout = std_data ? (tof ? std_tof : std_cw) : esd;
    read = read_block(unit, layout, channels, block);
    pattern.npoints = read;
    constant_grid(pattern, head.first / divisor, head.second / divisor);
    for (int i = 1; i <= read; ++i) {
      at1(pattern.y, i) = at1(block.y, i);
      if (std_data) {
        const int c = at1(block.counters, i) == 0 ? 1 : at1(block.counters, i);
        at1(pattern.sigma, i) = std::fabs(at1(block.y, i)) / static_cast<float>(c);
      } else {
        at1(pattern.sigma, i) = at1(block.deviation, i) * at1(block.deviation, i);
      }
    }
  } else if (head.data_type == "ALT") {
    if (head.bin_type != "RALF" && head.bin_type != "CONST") {
      set_error(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
      detail::set_y_range(pattern);
      return;
    }
    read = read_block(unit, alt, channels, block);
    for (int i = 1; i <= read; ++i) at1(pattern.x, i) = at1(block.x, i) * alt_unit;
    if (head.bin_type == "RALF") {
      pattern.constant_step = false;
      for (int i = 1; i < read; ++i) {
        const float w = at1(pattern.x, i + 1) - at1(pattern.x, i);
        at1(pattern.y, i) = at1(block.y, i) * 1000.0f / w;
        const float s = at1(block.deviation, i) * 1000.0f / w;
        at1(pattern.sigma, i) = s * s;
      }
      // The last point has no bin width.
      pattern.npoints = read > 0 ? read - 1 : 0;
      pattern.x_min = head.first * alt_unit;
      pattern.step = head.second * alt_unit;
      pattern.x_max = pattern.npoints > 0 ? at1(pattern.x, pattern.npoints) : pattern.x_min;
    } else {
      pattern.constant_step = true;
      pattern.npoints = read;
      for (int i = 1; i <= read; ++i) {
        at1(pattern.y, i) = at1(block.y, i);
        at1(pattern.sigma, i) = at1(block.deviation, i) * at1(block.deviation, i);
      }
      pattern.x_min = head.first;
      pattern.step = head.second;
      pattern.x_max = read > 0 ? at1(pattern.x, read) : pattern.x_min;
    }
  } else {
    set_error(" => DATTYP " + head.data_type + " of the GSAS-file is not STD, ESD or ALT");
    return;
  }
  detail::set_y_range(pattern);
  if (read < channels) report_short_block(read, channels);
}

}  // namespace tlvr::powder_patterns
