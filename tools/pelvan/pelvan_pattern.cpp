// The G(r) pattern record of pelvan and the unit of its CPU-time lines.
#include <algorithm>  // min
#include <cmath>  // lround
#include <ctime>  // clock

#include "pelvan.h"
#include "pelvan_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace pelvan {

namespace fio = tlvr::fortran_io;

void Allocate_Pdf_Pattern(PDF_Pattern_Type& pattern, std::optional<int> n) {
  if (n) pattern.npts = *n;
  if (pattern.npts <= 0) {
    fio::write_formatted(console_unit, "(T5,A)", "Attempt to allocate PDF_Pattern with 0-dimension ");
    return;
  }
  const auto size = static_cast<std::size_t>(pattern.npts);
  for (std::vector<float>* array : {&pattern.yobs, &pattern.ycalc, &pattern.x, &pattern.sigma}) {
    array->clear();
    array->shrink_to_fit();
    array->assign(size, 0.0f);
  }
}

void Set_Grid_Points(PDF_Pattern_Type& pattern) {
  const int n = std::min(pattern.npts, static_cast<int>(pattern.x.size()));
  for (int i = 1; i <= n; ++i) tlvr::at1(pattern.x, i) = pattern.xmin + pattern.step * static_cast<float>(i - 1);
}

void Cpu_Time_Units(float seconds, float& factor, std::string& unit) {
  // Rounded to whole seconds, halves away from zero; a time beyond any count
  // of seconds is hours.
  const double rounded = std::round(static_cast<double>(seconds));
  if (!(rounded >= 60.0)) {
    factor = 1.0f;
    unit = " seconds";
  } else if (rounded > 3600.0) {
    factor = 1.0f / 3600.0f;
    unit = tlvr::text::pad_to(" hours", 8);
  } else {
    factor = 1.0f / 60.0f;
    unit = " minutes";
  }
}

void write_cpu_line(std::string_view text, float seconds) {
  float factor = 1.0f;
  std::string unit;
  Cpu_Time_Units(seconds, factor, unit);
  fio::write_formatted(console_unit, "(A,F10.2,A)", text, seconds * factor, unit);
}

float cpu_seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

}  // namespace pelvan
