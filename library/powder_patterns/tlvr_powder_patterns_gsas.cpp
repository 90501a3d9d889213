// GSAS pattern files: one bank read by the library's GSAS reader, the first
// bank after the heading whose number is the one requested (or the file's
// first bank when no bank has the number 1 asked by default), into the
// pattern record with the variances of its intensities.
#include <optional>
#include <string>
#include <string_view>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gsas_files.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
namespace gsas = gsas_files;
using detail::set_error;

namespace {

// The module's message for a bank the reader refused.
std::string message_of(gsas::Gsas_Failure kind, const gsas::Bank& bank, int wanted) {
  const gsas::Bank_Line& b = bank.bank_line;
  switch (kind) {
    case gsas::Gsas_Failure::no_bank_line: return " => Error in the input GSAS-file: BANK not found!";
    case gsas::Gsas_Failure::bank_not_found:
      return " Error in Intensity file, BANK number: " + fio::fmt("(I2)", wanted) + " not found!";
    case gsas::Gsas_Failure::bank_line:
      // Items that do not read; a BANK line read whole but refused says why.
      if (b.items == 0)
        return " Error in the input GSAS-file, unreadable BANK record: " + std::string(text::trimmed(bank.bank_line_text));
      return gsas::Err_Gsas_Message;
    case gsas::Gsas_Failure::no_channels: return " Error in Intensity file, check your instr parameter!";
    case gsas::Gsas_Failure::binning:
      if (b.DATTYP == "STD") return " => Only BINTYP=CONST is allowed for STD data";
      if (b.DATTYP == "ESD") return " => Only BINTYP=CONST is allowed for ESD data";
      return " =>  Only BINTYP=RALF or CONST is allowed for ALT data";
    case gsas::Gsas_Failure::data_type:
      return " => DATTYP " + b.DATTYP + " of the GSAS-file is not STD, ESD, ALT, FXY or FXYE";
    default: return gsas::Err_Gsas_Message;
  }
}

}  // namespace

void Parse_Gsas_File(int unit, Powder_Pattern_Type& pattern, std::optional<std::string_view> tof) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;

  // Bank 1, or the bank the selector names. A file without a bank 1 (a
  // time-of-flight file of bank 2 or 4 alone) gives its first bank unless
  // the selector named bank 1.
  int wanted = 1;
  bool named = false;
  if (tof) {
    const std::string_view number = tof->size() > 3 ? tof->substr(3) : std::string_view();
    named = text::trimmed_length(number) > 0 && fio::read_list(number, wanted) == 0;
    if (!named) wanted = 1;
  }
  gsas::File_Position at;
  gsas::Bank bank;
  bool read = gsas::Read_Gsas_Bank(unit, {.time_of_flight = tof.has_value(), .number = wanted}, at, bank);
  if (!read && !named && gsas::Err_Gsas_Kind == gsas::Gsas_Failure::bank_not_found && fio::rewind_unit(unit) == 0) {
    at = {};
    read = gsas::Read_Gsas_Bank(unit, {.time_of_flight = tof.has_value()}, at, bank);
  }
  if (at.line >= 1) pattern.title = bank.title;
  if (!read) {
    const gsas::Gsas_Failure kind = gsas::Err_Gsas_Kind;
    const std::string message = message_of(kind, bank, wanted);
    // A bank of a data or binning type this reader refuses keeps its sized,
    // zero arrays; the channel count stays as read.
    if (kind == gsas::Gsas_Failure::no_channels) pattern.npoints = bank.bank_line.NCHAN;
    if (kind == gsas::Gsas_Failure::binning || kind == gsas::Gsas_Failure::data_type) {
      New_Powder_Pattern(pattern, bank.bank_line.NCHAN);
      if (Err_Patterns) return;
      if (bank.bank_line.DATTYP == "ALT") detail::set_y_range(pattern);
    }
    set_error(message);
    return;
  }

  const int npoints = static_cast<int>(bank.y.size());
  New_Powder_Pattern(pattern, npoints);
  if (Err_Patterns) return;
  for (int i = 1; i <= npoints; ++i) {
    at1(pattern.x, i) = at1(bank.x, i);
    at1(pattern.y, i) = at1(bank.y, i);
    at1(pattern.sigma, i) = at1(bank.variance, i);
  }
  pattern.x_min = bank.first;
  pattern.step = bank.step;
  pattern.x_max = bank.last;
  // An ALT bank of CONST bins gives its coefficients as they stand, in the
  // 1/32 units of its positions: the pattern's range is then that of its
  // points, so that it does not start beyond its last point.
  if (!(pattern.x_min < pattern.x_max) && npoints > 1) {
    pattern.x_min = at1(bank.x, 1);
    pattern.step = (pattern.x_max - pattern.x_min) / static_cast<float>(npoints - 1);
  }
  pattern.constant_step = bank.constant_step;
  detail::set_y_range(pattern);
  // A bank shorter than its BANK line keeps the points read and says so.
  if (!bank.whole()) {
    set_error(" " + gsas::Short_Bank_Message(bank));
    Err_Patterns_Points_Kept = true;
  }
}

}  // namespace tlvr::powder_patterns
