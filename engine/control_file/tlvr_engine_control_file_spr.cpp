// The profile-intensity file (.spr) of a pattern read back: for every point
// of the pattern its observed, calculated and background intensities, its
// variance and x, and the contribution of each reflection that reaches it,
// as the end-of-run output wrote them. The control-file reader runs it for
// pattern 1 of an annealing run whose Ipr asks for the file.
#include <algorithm>  // clamp, min
#include <array>
#include <climits>    // INT_MAX
#include <span>
#include <string>
#include <string_view>
#include <utility>  // move

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

constexpr std::size_t count_record_width = 80;
constexpr std::size_t x_unit_width = 6;
constexpr int contributions_per_record = 8;

// A damaged file: what failed and where, for the second error line.
struct Spr_Failure {
  std::string what;
};

// The records of the open file, counted.
class Spr_Records {
 public:
  Spr_Records(int unit, std::string name) : unit_(unit), name_(std::move(name)) {}
  ~Spr_Records() { fio::close_unit(unit_); }
  Spr_Records(const Spr_Records&) = delete;
  Spr_Records& operator=(const Spr_Records&) = delete;

  std::string next(std::string_view what) {
    std::string record;
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      status = fio::read_record(unit_, record);
    }
    if (status < 0)
      throw Spr_Failure{"the file ends before " + std::string(what) + " (record " + std::to_string(count_ + 1) + ")"};
    ++count_;
    if (status > 0) fail(what, "the record cannot be read");
    return record;
  }
  [[noreturn]] void fail(std::string_view what, std::string_view detail) const {
    throw Spr_Failure{std::string(what) + " (record " + std::to_string(count_) + "): " + std::string(detail)};
  }

 private:
  int unit_;
  std::string name_;
  int count_ = 0;
};

// The x-unit text of the count record: the first six characters after its
// last blank within 80 columns (blank unless the record's text reaches
// column 80).
std::string x_unit_text(std::string_view record) {
  const std::string padded = text::pad_to(record, count_record_width);
  const std::size_t blank = padded.find_last_of(' ');
  return text::cut_to(blank == std::string::npos ? padded : padded.substr(blank + 1), x_unit_width);
}

int mirrored(int max_reflx, long long nref) {
  return static_cast<int>(std::clamp<long long>(max_reflx - nref + 1, 1, INT_MAX));
}

// Reads the file into `data`; the reflection limit is `limit` (Num_Ref, or
// the file's Neff when Num_Ref is 0), which `neff` receives.
void read_points(Spr_Records& in, Spr_File_Data_Type& data, int& neff) {
  in.next("the heading record");
  const std::string counts = text::cut_to(in.next("the record of Npoi and Neff"), count_record_width);
  int npoi = 0;
  {
    const fio::Runtime_Error_Kept kept;
    const int status = fio::read_list(counts, npoi, neff);
    if (status != 0)
      in.fail("the record of Npoi and Neff",
              status < 0 ? std::string("it holds fewer than two numbers") : fio::fortran_io_error_message);
  }
  if (npoi < 0 || neff < 0) in.fail("the record of Npoi and Neff", "a count is negative");
  data.Spr_Xunit = x_unit_text(counts);
  in.next("the first column heading");
  in.next("the second column heading");
  const int limit = Search_Control.Num_Ref == 0 ? neff : Search_Control.Num_Ref;
  const int max_reflx = Dimension_Limits.MaxREFLX;

  double sigma2_sum = 0.0, yobs_sum = 0.0;
  data.Spr_Npoi = npoi;
  for (int i = 1; i <= npoi; ++i) {
    const std::string record = in.next("a point record");
    int n = 0, index = 0;
    Spr_Point_Type p;
    {
      const fio::Runtime_Error_Kept kept;
      if (fio::read_list(record, n, index, p.NRef1, p.NRef2) != 0)
        in.fail("a point record", "its first four numbers (N, i, NRef1, NRef2) must be integers");
      // A real field that does not read (a value too wide for its column)
      // leaves it and those after it at 0; those before it keep theirs.
      std::array<float, 5> reals{};  // yobs, sigma2, ycal, backg, x
      for (std::size_t k = 1; k <= reals.size(); ++k) {
        std::array<float, 5> trial = reals;
        if (fio::read_list(record, n, index, p.NRef1, p.NRef2, std::span<float>(trial).first(k)) != 0) break;
        reals = trial;
      }
      p.yobs = reals[0];
      p.sigma2 = reals[1];
      p.ycal = reals[2];
      p.backg = reals[3];
      p.x = reals[4];
    }
    // The point whose last reflection lies beyond the limit ends the table;
    // its variance still counts in the mean.
    sigma2_sum += p.sigma2;
    if (p.NRef2 > limit) {
      data.Spr_Npoi = i - 1;
      break;
    }
    const long long count = static_cast<long long>(p.NRef2) - p.NRef1 + 1;
    if (p.NRef1 < 1 || count < 0) in.fail("a point record", "NRef1 is below 1 or NRef2 below NRef1 - 1");
    yobs_sum += p.yobs;
    p.N_Contrib = static_cast<int>(count);
    p.Mirrored_First = mirrored(max_reflx, p.NRef2);
    p.Mirrored_Last = mirrored(max_reflx, p.NRef1);
    for (long long first = 0; first < count; first += contributions_per_record) {
      const std::string block = in.next("a record of contributions");
      const auto k = static_cast<std::size_t>(std::min<long long>(contributions_per_record, count - first));
      std::array<float, contributions_per_record> values{};
      {
        const fio::Runtime_Error_Kept kept;
        if (fio::read_formatted(block, "(24x,8f12.4)", values) != 0)
          in.fail("a record of contributions", fio::fortran_io_error_message);
      }
      p.Contrib.insert(p.Contrib.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k));
    }
    data.Spr_Points.push_back(std::move(p));
  }
  data.Spr_Sum_Yobs = static_cast<float>(yobs_sum);
  data.Spr_Mean_Sigma2 = npoi == 0 ? 0.0f : static_cast<float>(sigma2_sum / npoi);
}

}  // namespace

std::string Spr_File_Path(int pattern) {
  std::string name(text::trimmed(at1(Spr_File_Names, pattern)));
  const std::size_t separator = name.find_last_of("/\\");
  const std::size_t part = separator == std::string::npos ? 0 : separator + 1;
  if (name.find('.', part) == std::string::npos) name += ".spr";
  return name;
}

int Read_Spr_File(int pattern) {
  const std::string name = Spr_File_Path(pattern);
  const std::string failure = " Error reading the profile intensity file: " + name;
  int unit = 0;
  string_utilities::get_logunit(unit);
  {
    const fio::Runtime_Error_Kept kept;
    if (unit < 1 || fio::open_unit(unit, name, fio::Open_Mode::read, fio::File_Status::old) != 0) {
      detail::Set_Reader_Error(100, {failure});
      return 100;
    }
  }
  Spr_File_Data_Type data;
  int neff = 0;
  try {
    Spr_Records in(unit, name);
    read_points(in, data, neff);
  } catch (const Spr_Failure& f) {
    detail::Set_Reader_Error(100, {failure, " => " + f.what});
    return 100;
  }
  Spr_File_Data = std::move(data);
  if (Search_Control.Num_Ref == 0) Search_Control.Num_Ref = neff;
  return 0;
}

}  // namespace tlvr::engine
