// The reflection list of a phase read from its reflection file (Irf 1, 2, 3
// and -2, -3 with the layouts of 2 and 3): a header (title, a line that may
// give ATZ, the propagation vectors of a phase that has them), then one
// reflection a record: h, k, l, the propagation-vector number when the phase
// has vectors, the multiplicity and, by Irf, a phase angle, an intensity or
// the parts A and B of the structure factor. Every reflection within the
// pattern's range is entered at each wavelength whose position lies in the
// window, with the quantities a generated entry gets and the values of the
// file in place of the calculated ones; the phase's block is then ordered by
// position.
#include <algorithm>  // max, min
#include <cmath>      // abs, sqrt, tan, sin
#include <numbers>
#include <optional>
#include <string>
#include <utility>  // move
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace ru = tlvr::reflections_utilities;

namespace {

constexpr int reflection_unit = 15;
constexpr std::size_t header_width = 132;
constexpr float max_theta = 1.5620697f;  // 89.5 degrees
constexpr double to_radians = std::numbers::pi / 180.0;

using detail::write_listing;

[[noreturn]] void stop(const std::string& text) {
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}

// The lines of the reflection file on unit 15, counted for the messages.
class Reflection_File {
 public:
  explicit Reflection_File(std::string name) : name_(std::move(name)) {}
  bool next(std::string& line) {
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      status = fio::read_record(reflection_unit, line);
    }
    if (status < 0) return false;
    ++count_;
    if (status > 0) fail("the line cannot be read");
    return true;
  }
  // A header line: the end of the file stops.
  std::string header(std::string_view what) {
    std::string line;
    if (!next(line)) {
      fio::close_unit(reflection_unit);
      stop(" => Reflections file " + name_ + ": the file ends in its header, before " + std::string(what));
    }
    return text::cut_to(line, header_width);
  }
  [[noreturn]] void fail(std::string_view what) const {
    fio::close_unit(reflection_unit);
    stop(" => Reflections file " + name_ + ", line " + std::to_string(count_) + ": " + std::string(what));
  }
  int line_count() const { return count_; }

 private:
  std::string name_;
  int count_ = 0;
};

// The items of one reflection record.
struct Reflection_Record {
  std::array<int, 3> hkl{};
  int kv = 0;
  int mult = 0;
  float a = 0.0f, b = 0.0f;  // X (Irf 1), Y (Irf 2) or A and B (Irf 3)
};

// Reads the next record's items, over as many lines as they take; false at
// the end of the file before a record starts. A line that does not read
// stops naming it.
bool read_record(Reflection_File& file, int layout, bool with_vector, bool with_angle, Reflection_Record& r) {
  const int reals = layout == 3 ? 2 : (layout == 2 || with_angle) ? 1 : 0;
  std::string text, line;
  for (;;) {
    if (!file.next(line)) {
      if (text.empty()) return false;
      file.fail("the file ends inside a reflection record");
    }
    if (text.empty() && text::trimmed_length(line) == 0) continue;
    text += line;
    text += '\n';
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      Reflection_Record got;
      int ignored = 0;
      int& kv = with_vector ? got.kv : ignored;
      if (reals == 0)
        status = with_vector ? fio::read_list(text, got.hkl, kv, got.mult) : fio::read_list(text, got.hkl, got.mult);
      else if (reals == 1)
        status = with_vector ? fio::read_list(text, got.hkl, kv, got.mult, got.a)
                             : fio::read_list(text, got.hkl, got.mult, got.a);
      else
        status = with_vector ? fio::read_list(text, got.hkl, kv, got.mult, got.a, got.b)
                             : fio::read_list(text, got.hkl, got.mult, got.a, got.b);
      if (status == 0) {
        r = got;
        return true;
      }
    }
    if (status > 0) file.fail("the reflection record does not read as numbers");
  }
}

struct Window {
  float smax = 0.0f, xlow = 0.0f, xhigh = 0.0f;
};

// The largest sin(theta)/lambda and the x window of the reflections kept,
// with the listing lines of a user's d limit.
Window reflection_window(const Reflection_List_Constants& c, int p, int ph, float dlim) {
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  const float lambda1 = f.Lambda[0], lambda2 = f.Lambda[1];
  const bool limited = dlim > 0.001f;
  Window w;
  switch (f.Uni) {
    case 0: {
      const double top = f.Thmax / 2.0 * to_radians;
      const double t = std::tan(top);
      const std::array<float, 3>& uvw = c.uvw[0];
      const double h2 = std::abs((uvw[0] * t + uvw[1]) * t + uvw[2]);
      const double margin = std::abs(at1(Phase_Flags, ph).Jbt) == 2 ? 0.0 : std::min(std::sqrt(h2) * f.Wdt, 10.0);
      const double theta = std::min(top + margin / 2.0 * to_radians, static_cast<double>(max_theta));
      w.smax = static_cast<float>(std::sin(theta) / lambda1);
      w.xhigh = static_cast<float>(2.0 * theta / to_radians);
      w.xlow = f.Thmin;
      if (limited && 0.5f / dlim <= w.smax) w.smax = 0.5f / dlim;
      if (lambda2 > 0.0f && lambda2 < lambda1) w.smax *= lambda1 / lambda2;
      break;
    }
    case 1: {
      float r = f.Thmin / c.dtt1;
      r -= r < 0.5f ? 0.05f : r < 0.6f ? 0.08f : r < 0.7f ? 0.1f : 0.15f;
      r = std::max(r, 0.1f);
      if (limited && dlim >= r) r = dlim;
      w.smax = 0.5f / r;
      w.xlow = c.dtt1 * r;
      w.xhigh = f.Thmax;
      break;
    }
    case 2:
      w.smax = 0.5f * f.Thmax / c.dtt1;
      w.xlow = f.Thmin, w.xhigh = f.Thmax;
      break;
    case 3:
    case 4:
      w.smax = f.Uni == 3 ? f.Thmax / (4.0f * std::numbers::pi_v<float>) : f.Thmax / 2.0f;
      w.xlow = f.Thmin, w.xhigh = f.Thmax;
      if (limited) w.smax = std::min(w.smax, 0.5f / dlim);
      break;
    default: break;
  }
  if (limited) {
    write_listing("(a,f14.6,a)", " => Reading of reflections limited by user to d > ", dlim, " Angtroms");
    if (f.Uni == 0) {
      w.xhigh = std::min(w.xhigh, 2.0f * math_general::asind_sp(lambda1 / (2.0f * dlim)));
      write_listing("(a,f14.6,a)", "                                2Theta(max) = ", w.xhigh, " degrees ");
    } else if (f.Uni == 1) {
      w.xlow = std::max(w.xlow, dlim * c.dtt1);
      write_listing("(a,f14.6,a)", "                                T.O.F.(min) = ", w.xlow, " micro-seconds ");
    } else if (f.Uni == 2) {
      w.xhigh = std::min(w.xhigh, c.dtt1 / dlim);
      write_listing("(a,f14.6,a)", "                                Energy(max) = ", w.xhigh, " KeV ");
    }
  }
  return w;
}

}  // namespace

void Read_Phase_Reflections(int p, int max_reflx, int ph) {
  const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, p);
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  const int irf = pp.Irf;
  const int layout = std::abs(irf);
  const int jbt = pf.Jbt;
  const int nvk = std::max(0, pf.Nvk);
  const bool with_angle = pf.Sol == 1 && layout == 1;
  if (layout < 1 || layout > 3 || irf == -1) {
    stop(" => Reflections of phase " + std::to_string(ph) + " cannot be read from a file with Irf = " +
         std::to_string(irf));
  }
  // Intensities of a phase of type 3 come from the file's values Y.
  if (std::abs(jbt) == 3 && layout != 2)
    stop(" => Phase " + std::to_string(ph) + " of type " + std::to_string(jbt) + " needs intensities from its reflection "
         "file: Irf " + std::to_string(irf) + " gives none (use Irf 2)");

  // 1. Start; 2. limits; 3. listing.
  Reflection_List_Origin(ph, p) = Reflection_List_Source::read;
  int nref0 = 0;
  for (int i = 1; i < ph; ++i) nref0 += Phase_Reflection_Count(i, p);
  int nref = nref0;
  const Reflection_List_Constants c = Prepare_Reflection_List_Constants(p, ph, 1.0f, 0.0f);
  const Window window = reflection_window(c, p, ph, pp.dlim);
  write_listing("(a)", "");
  write_listing("(a,a5,a)", " => Given Laue symmetry ", at1(Phase_Space_Group, ph).Laue_Class,
          " Indices are read from file");

  // 4. Opening.
  std::string name(text::trimmed(pp.Hkl_File_Name));
  if (!name.empty()) {
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      status = fio::open_unit(reflection_unit, name, fio::Open_Mode::read, fio::File_Status::old);
    }
    if (status != 0) stop(" => Error opening the file " + name);
    write_listing("(a,a)", " => Reflections file name: ", name);
  } else {
    Open_Run_File(6, p, ph);
    if (Error_Flag) stop(Error_Message);
    name = fio::file_of_unit(reflection_unit);
  }
  Reflection_File file(name);

  // 5. Header.
  file.header("its second line");
  std::string second = file.header("its second line");
  if (!second.empty() && second[0] == '!') second = file.header("its third line");
  if (const std::size_t at = second.find("ATZ:"); at != std::string::npos) {
    float atz = 0.0f;
    const fio::Runtime_Error_Kept kept;
    if (fio::read_list(std::string_view(second).substr(at + 4), atz) == 0) at1(Phase_Flags, ph).ATZ = atz;
  }
  const bool magnetic_extra = layout == 1 && (std::abs(jbt) == 1 || std::abs(jbt) == 10);
  const std::vector<std::array<float, 3>>& k = at1(Phase_Blocks, ph).K_Vector;
  if (nvk != 0) {
    const std::string count_line = file.header("its count of propagation vectors");
    int count = 0;
    {
      const fio::Runtime_Error_Kept kept;
      if (fio::read_formatted(count_line, "(31x,i3)", count) != 0) file.fail("the count of propagation vectors (columns 32-34) does not read");
    }
    if (count != nvk) {
      Write_Screen_Line(" => Header: " + text::pad_to(second, header_width));
      fio::close_unit(reflection_unit);
      stop(" Wrong number of k-vectors!! ");
    }
    if (magnetic_extra) file.header("a propagation vector");
    for (int i = 1; i <= nvk; ++i) {
      const std::string line = file.header("a propagation vector");
      int number = 0;
      std::array<float, 3> kr{};
      {
        const fio::Runtime_Error_Kept kept;
        if (fio::read_list(line, number, kr) != 0) file.fail("the propagation vector does not read");
      }
      if (i <= static_cast<int>(k.size())) {
        const std::array<float, 3>& own = at1(k, i);
        if (std::abs(own[0] - kr[0]) >= 1.0e-4f || std::abs(own[1] - kr[1]) >= 1.0e-4f ||
            std::abs(own[2] - kr[2]) >= 1.0e-4f)
          Write_Message_Value(" Warning! difference between read and supplied K-vectors:", number, 0.0f, 1);
      }
    }
    if (magnetic_extra) file.header("the reflection records");
  } else if (magnetic_extra) {
    file.header("the reflection records");
  }

  // 6. Reflections.
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(ph, p);
  const int wavelengths = (std::abs(f.Lambda[1]) < 0.001f || std::abs(f.Lambda[1] - f.Lambda[0]) < 1.0e-6f) ? 1 : 2;
  Reflection_Arrays_Type& R = Reflection_Arrays;
  Reflection_Record r;
  while (read_record(file, layout, nvk != 0, with_angle, r)) {
    if (r.kv < 0 || r.kv > nvk || r.kv > static_cast<int>(k.size()))
      file.fail("the propagation-vector number " + std::to_string(r.kv) + " is not one of the phase's 0 .. " +
                std::to_string(nvk));
    const std::optional<int> packed = Pack_Reflection_Code(ph, 1, r.hkl);
    if (!packed) {
      Write_Screen_Line(" => Warning! reflection (" + std::to_string(r.hkl[0]) + " " + std::to_string(r.hkl[1]) + " " +
                        std::to_string(r.hkl[2]) + ") of line " + std::to_string(file.line_count()) + " of " + name +
                        " skipped: an index beyond 127");
      continue;
    }
    if (r.kv == 0 && r.hkl == std::array<int, 3>{0, 0, 0}) continue;
    std::array<float, 3> H = {static_cast<float>(r.hkl[0]), static_cast<float>(r.hkl[1]),
                              static_cast<float>(r.hkl[2])};
    if (r.kv != 0)
      for (std::size_t i = 0; i < 3; ++i) H[i] += at1(k, r.kv)[i];
    const float s = ru::hs_r({H[0], H[1], H[2]}, cell);
    if (s > window.smax) continue;
    if (nref > max_reflx - 2) {
      write_listing("(i8,a)", max_reflx, "  Too many reflections");
      Write_Message_Value(" Too many reflections", max_reflx, 0.0f, 1);
      Write_Message_Value(" For pattern number: ", p, 0.0f, 1);
      fio::close_unit(reflection_unit);
      stop(" Too many reflections ");
    }
    int first_wavelength_entry = 0;  // the record's entry at Lambda1, when it has one
    for (int g = 1; g <= wavelengths; ++g) {
      const int n = nref + 1;
      R.IHKL(n, p) = r.kv;
      R.MLT(n, p) = r.mult;
      R.Shift_Coefficient(n, p) = with_angle ? r.a : 0.0f;
      const std::optional<Reflection_Entry_Place> e = Reflection_Entry_Position(c, n, g, H, s);
      if (!e || !(window.xlow <= e->x && e->x <= window.xhigh)) continue;
      nref = n;
      R.IREFS(n, p) = *Pack_Reflection_Code(ph, g, r.hkl);
      const bool matching = std::abs(jbt) == 2 || std::abs(jbt) == 3;
      const bool from_pattern = std::abs(jbt) == 2 && layout == 1;
      Set_Reflection_Entry_Quantities(c, *e, n, from_pattern ? Starting_Intensity::from_pattern : Starting_Intensity::none);
      const bool two_theta = f.Uni == 0;
      const float lp = Lp_Absorption_Factor(ph, p, two_theta ? e->sin2 : e->d, e->sin_t, e->cos_t, e->x_B, g);
      const float y = r.a;
      if (matching && !from_pattern) {
        if (jbt == -3 || (jbt == -2 && layout == 2)) R.FF(n, p) = y * y;
        float zero = 0.0f;
        const float ss = s * s;
        switch (f.Uni) {
          case 0: Preferred_Orientation(p, g, n, ph, e->q, ss, H, c.metric, e->sin2, zero, 0); break;
          case 1: Preferred_Orientation_Tof(p, n, ph, e->q, ss, H, c.metric, zero, 0); break;
          case 2: Preferred_Orientation_Edx(p, n, ph, e->q, ss, H, c.metric, zero, 0); break;
          default: R.CORR(n, p) = 1.0f; break;
        }
      }
      if (!matching && layout == 2) {
        R.Factor_Multiplier(n, p) = y;
        R.REFS(n, 3, p) = lp * y;
      }
      if (layout == 3) {
        R.ASFA(n, p) = r.a;
        R.BSFA(n, p) = r.b;
      }
      const float weight = g == 1 ? 1.0f : f.Lambda_Weight[1];
      // The factor of a profile-matching entry with its layer multiplier, as
      // its peak takes it.
      const double bottom = static_cast<double>(r.mult) * (matching ? R.REFS(n, 3, p) : lp) * R.CORR(n, p);
      if (jbt == 3 && bottom != 0.0) R.FF(n, p) = static_cast<float>(y * weight / bottom);
      if (jbt == 2 && layout == 2 && bottom * c.scale != 0.0)
        R.FF(n, p) = static_cast<float>(y * weight / (bottom * c.scale));
      // The intensity of a profile-matching reflection is one for both
      // wavelengths, as the refinement shares it out: the entry at Lambda2
      // takes that of its entry at Lambda1.
      if (jbt == 2 && layout == 2 && g == 2 && first_wavelength_entry > 0)
        R.FF(n, p) = R.FF(first_wavelength_entry, p);
      if (g == 1) first_wavelength_entry = n;
    }
  }

  // 7. End of the file.
  Phase_Reflection_Count(ph, p) = nref - nref0;
  write_listing("(a)", "");
  write_listing("(a,i0,a,i0,a,i0)", " => The Number of Reflections read for phase ", ph, " and pattern# ", p, " is: ",
          nref - nref0);
  fio::close_unit(reflection_unit);
  Sort_Reflections(p, max_reflx, ph);
}

}  // namespace tlvr::engine
