// A detector frame laid out as an image of the current instrument's
// detector, and the text listings of numors: the short and full listings
// of powder and single-crystal numors and the sectioned listing of a
// numor-information record.
#include <cmath>  // abs, llround
#include <initializer_list>
#include <string>
#include <type_traits>  // is_same_v
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"
#include "tlvr_one_based.h"

namespace tlvr::numor_data {

namespace fio = tlvr::fortran_io;

namespace {

// ---- Images ------------------------------------------------------------------------

// Frame pixel of image element (h, v) of a detector of nh x nv pixels, or 0
// for an orientation that writes nothing.
long long frame_pixel(int orientation, int h, int v, int nh, int nv) {
  // The arguments are widened first so that the products below are formed in long long and cannot
  // overflow an int.
  const long long H = h, V = v, NH = nh, NV = nv;
  switch (orientation) {
    case 1:
    case 2:
      // The horizontal index runs fastest: on a detector of 4 x 3 pixels, element (2, 3) is pixel
      // 2 + 2 * 4 = 10.
      return H + (V - 1) * NH;
    case 3:
      // The vertical index runs fastest and the columns are taken from the last to the first: on 4
      // x 3 pixels, (4, 1) is pixel 1 and (2, 3) is pixel 3 + 2 * 3 = 9.
      return V + (NH - H) * NV;
    case 4:
      // Both directions are reversed: on 4 x 3 pixels, (1, 1) is the last pixel, 4 + 2 * 4 = 12,
      // and (4, 3) is pixel 1.
      return (NH - H + 1) + (NV - V) * NH;
    default:
      // Pixels count from 1, so 0 can never be mistaken for one.
      return 0;
  }
}

// ---- Listings ----------------------------------------------------------------------

const std::string long_rule = " " + std::string(75, '-');
const std::string short_rule = " " + std::string(38, '-');

// Counts are written rounded to integers; values beyond any field are
// written as the field's asterisks.
long long rounded(float value) {
  constexpr float beyond_fields = 1.0e15f;
  // The comparison is negated so that a NaN, for which every comparison is false, is caught here
  // too and takes the positive value. Without this line llround would be given values that a long
  // long cannot hold. The 16 digits returned are wider than the I8 fields of the listings.
  if (!(std::abs(value) < beyond_fields)) return value < 0.0f ? -1000000000000000LL : 1000000000000000LL;
  return std::llround(value);
}

// Lets the listings ask for rows or columns that a record does not have: the bounds are tested
// before the element is touched, and a gap is printed as 0.
float element_or_zero(const Frame_Array& a, int row, int column) { return a.holds(row, column) ? a(row, column) : 0.0f; }

std::string trimmed(std::string_view s) { return std::string(text::trimmed(s)); }

// The listing a member of the family writes, line by line as the rows of
// its table say.
enum class Member { powder, powder_full, crystal, crystal_full };

// Pairs the output unit with the kind of listing, so that one set of writing functions serves all
// four kinds: they send their lines through line() and ask is(), crystal() or full() which lines
// belong. It keeps no other state, so the order of the calls alone gives the order of the lines.
class Scan_Listing {
 public:
  Scan_Listing(int unit, Member member) : unit_(unit), member_(member) {}
  void line(const std::string& text) const { fio::write_record(unit_, text); }
  bool is(std::initializer_list<Member> members) const {
    for (const Member m : members)
      if (m == member_) return true;
    return false;
  }
  bool crystal() const { return is({Member::crystal, Member::crystal_full}); }
  bool full() const { return is({Member::powder_full, Member::crystal_full}); }

 private:
  int unit_;
  Member member_;
};

// The lines every listing of a scan record shares, up to the magnetic field,
// with the angle unit and the scan unit of the single-crystal listings.
template <class Scan>
void write_head(const Scan_Listing& out, const Scan& scan, const std::string& angle_unit,
                const std::string& scan_unit) {
  using M = Member;
  const auto value = [](float v) { return fio::fmt("(F14.3)", v); };
  out.line(long_rule);
  out.line((out.is({M::powder}) ? " ---  Header Information about the NUMOR: " : " ---  Information about the NUMOR: ") +
           fio::fmt("(I6)", scan.numor) + " of instrument " + trimmed(scan.instrument));
  out.line(long_rule);
  out.line(" ");
  out.line("         HEADER: " + trimmed(scan.header));
  out.line("          TITLE: " + trimmed(scan.title));
  out.line("      INTRUMENT: " + trimmed(scan.instrument));
  out.line("      SCAN_TYPE: " + trimmed(scan.scan_type));
  // The choice is made at compile time, because these members are used only for the single-crystal
  // record and the template must also compile for the powder one. Within the branch, short and
  // full listings are told apart at run time.
  if constexpr (std::is_same_v<Scan, Crystal_Scan_Type>) {
    if (out.is({M::crystal_full})) out.line("  COUPLING_FACT: " + fio::fmt("(F8.3)", scan.coupling_factor));
    out.line("      HKL(Min.): " + fio::fmt("(3F8.3)", scan.hkl_min));
    out.line("      HKL(Max.): " + fio::fmt("(3F8.3)", scan.hkl_max));
    if (out.is({M::crystal_full})) out.line("      DELTA-hkl: " + fio::fmt("(3F8.3)", scan.delta_hkl));
  }
  if (out.full()) {
    // The labels follow the order of scan.angles, phi, chi, omega, gamma, psi; changing one order
    // without the other would print angles under wrong names.
    const char* labels[] = {"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ", "    ANGLE_GAMMA: ",
                            "      ANGLE_PSI: "};
    for (std::size_t k = 0; k < 5; ++k)
      out.line(labels[k] + value(scan.angles[k]) + (out.crystal() ? angle_unit : std::string()));
  }
  // Powder listings print their scan values without a unit, whatever the caller passed.
  const std::string unit = out.crystal() ? scan_unit : std::string();
  out.line("     SCAN_START: " + value(scan.scan[0]) + unit);
  out.line("     SCAN_STEP : " + value(scan.scan[1]) + unit);
  // The short powder listing leaves out the scan width here and the voltmeter reading further
  // down; the other three kinds write both.
  if (!out.is({M::powder})) out.line("     SCAN_WIDTH: " + value(scan.scan[2]) + unit);
  if constexpr (std::is_same_v<Scan, Crystal_Scan_Type>) {
    if (out.is({M::crystal_full})) out.line("         PRESET: " + value(scan.preset));
  } else {
    out.line("      MONITOR: " + value(scan.monitor));
    out.line((out.full() ? "    TIME(min): " : "    TIME(seg): ") + value(scan.time));
  }
  // The order of conditions is set point, regulation, sample, voltmeter, magnetic field, and the
  // readers must fill the array in that order.
  out.line("    Temp-SETPNT: " + value(scan.conditions[0]) + " Kelvin");
  out.line("    Temp-REGUL.: " + value(scan.conditions[1]) + " Kelvin");
  out.line("    Temp-SAMPLE: " + value(scan.conditions[2]) + " Kelvin");
  if (!out.is({M::powder})) out.line("      VOLTMETER: " + value(scan.conditions[3]));
  out.line(" Magnetic Field: " + value(scan.conditions[4]));
  out.line(" ");
}

template <class Scan>
void write_numbers(const Scan_Listing& out, const Scan& scan) {
  out.line("  Calc. angl. type: " + fio::fmt("(I6)", scan.angle_calc_type));
  out.line("  Principal  angle: " + fio::fmt("(I6)", scan.principal_angle));
  out.line("  Number of frames: " + fio::fmt("(I6)", scan.n_frames));
  out.line("  Number of angles: " + fio::fmt("(I6)", scan.n_angles));
  out.line("  Number of pixels: " + fio::fmt("(I6)", scan.n_pixels));
  out.line(" ");
  // This heading must stay the last line written here, as the callers go on with the frame lines
  // directly below it. It is printed even when the record has no frames to list.
  out.line("  Profile with all counts in detector: ");
}

void write_ub(const Scan_Listing& out, const Crystal_Scan_Type& scan) {
  out.line("       ORIENTATION MATRIX  UB");
  out.line(short_rule);
  out.line(" ");
  // Each row of the matrix becomes one line of three numbers with seven decimals.
  for (const auto& row : scan.ub) out.line("  " + fio::fmt("(3F12.7)", row));
  out.line(" ");
}

// The angle unit of the single-crystal listings: a blank and the four
// characters of the current instrument's angle unit.
std::string angle_unit() { return " " + text::pad_to(Current_Instrm.angl_units, 4); }

std::string scan_unit(const Crystal_Scan_Type& scan) {
  return text::trimmed(scan.scan_type) == "phi" ? std::string(" r.l.u.") : angle_unit();
}

// ---- Sectioned listing ------------------------------------------------------------

template <class T>
T entry_or(const std::vector<T>& v, int i, T otherwise) {
  // The index counts from 1. A section's count is kept apart from the lengths of its vectors, so
  // an entry beyond the end yields the substitute and is not read out of range.
  return i >= 1 && i <= static_cast<int>(v.size()) ? at1(v, i) : otherwise;
}

// Writes one section of the KU9 or KW3 listing. The heading and the closing blank line appear even
// for an empty section, so the listing keeps its shape.
void real_section(int unit, const char* heading, const Real_Section& s, const char* format) {
  fio::write_record(unit, heading);
  for (int i = 1; i <= s.count; ++i) {
    const std::string name = trimmed(entry_or(s.names, i, std::string()));
    // Values without a name are left out. Names and values share the index i, so skipping one does
    // not shift the others.
    if (name.empty()) continue;
    fio::write_record(unit, name + ": " + fio::fmt(format, entry_or(s.values, i, 0.0f)));
  }
  fio::write_record(unit, " ");
}

}  // namespace

// ---- Images ------------------------------------------------------------------------

void Image_From_Frame(int frame, int orientation, const Crystal_Scan_Type& scan, Frame_Array& image,
                      bool apply_alphas) {
  const int nh = Current_Instrm.horiz_pxel, nv = Current_Instrm.vert_pxel;
  // Formed in long long, since the product of two ints could overflow before it is compared with
  // the rows of the counts.
  const long long pixels = static_cast<long long>(nh) * static_cast<long long>(nv);
  // The caller must have allocated the image to nh x nv beforehand; it is never resized here, and
  // that shape is required for every orientation.
  const bool image_fits = nh >= 1 && nv >= 1 && image.allocated && image.rows == nh && image.columns == nv;
  // The counts may have more rows than the detector has pixels, but not fewer: frame_pixel can
  // return any number up to nh x nv.
  const bool frame_fits = frame >= 1 && frame <= scan.n_frames && scan.counts.allocated &&
                          scan.counts.rows >= pixels && frame <= scan.counts.columns;
  const Frame_Array& alphas = Current_Instrm.det_alphas;
  // The efficiencies have to match the image only when they are to be applied.
  const bool alphas_fit = !apply_alphas || (alphas.rows == image.rows && alphas.columns == image.columns);
  if (!image_fits || !frame_fits || !alphas_fit) {
    // All tests come before the first write, so a mismatch raises the error and leaves the image
    // as it was.
    raise_error(err_numor, err_numor_message,
                " The image, the frame " + std::to_string(frame) + " of Numor: " + std::to_string(scan.numor) +
                    " or the efficiencies do not match the detector of " + std::to_string(nh) + " x " +
                    std::to_string(nv) + " pixels");
    return;
  }
  // Orientations 1 to 4 give a pixel of at least 1 for every element and the others give 0 for
  // every element, so element (1, 1) decides for the whole image. Without this test an unknown
  // orientation would ask for row 0 of the counts.
  if (frame_pixel(orientation, 1, 1, nh, nv) != 0)
    for (int v = 1; v <= nv; ++v)
      for (int h = 1; h <= nh; ++h)
        image(h, v) = scan.counts(static_cast<int>(frame_pixel(orientation, h, v, nh, nv)), frame);
  if (apply_alphas)
    for (std::size_t k = 0; k < image.data.size(); ++k) image.data[k] *= alphas.data[k];
}

// ---- Scan listings -------------------------------------------------------------------

void Print_Powder_Scan(const Powder_Scan_Type& scan, std::optional<int> unit) {
  // Without a unit the listing goes to standard output, as in all the listings below. The empty
  // strings stand for the angle and scan units, which powder listings do not print.
  write_head(Scan_Listing(unit.value_or(fio::stdout_unit), Member::powder), scan, "", "");
}

void Print_Powder_Scan_Full(const Powder_Scan_Type& scan, std::optional<int> unit) {
  const int u = unit.value_or(fio::stdout_unit);
  const Scan_Listing out(u, Member::powder_full);
  write_head(out, scan, "", "");
  write_numbers(out, scan);
  // Ten counts to a line for every frame; a record read without its counts
  // has no frame lines.
  if (!scan.counts.allocated) return;
  std::vector<long long> counts;
  for (int j = 1; j <= scan.n_frames; ++j) {
    for (int i = 1; i <= scan.n_pixels; ++i) {
      counts.push_back(rounded(element_or_zero(scan.counts, i, j)));
      // A line is written after ten counts or at the last cell, so 25 cells give lines of 10, 10
      // and 5 and each frame starts on a new line. Since the last cell always empties the buffer,
      // nothing is carried into the next frame.
      if (counts.size() == 10 || i == scan.n_pixels) {
        out.line(fio::fmt("(10I8)", counts));
        counts.clear();
      }
    }
  }
}

void Print_Crystal_Scan(const Crystal_Scan_Type& scan, std::optional<int> unit) {
  const Scan_Listing out(unit.value_or(fio::stdout_unit), Member::crystal);
  write_head(out, scan, angle_unit(), scan_unit(scan));
  write_ub(out, scan);
}

void Print_Crystal_Scan_Full(const Crystal_Scan_Type& scan, std::optional<int> unit) {
  const Scan_Listing out(unit.value_or(fio::stdout_unit), Member::crystal_full);
  write_head(out, scan, angle_unit(), scan_unit(scan));
  write_ub(out, scan);
  write_numbers(out, scan);
  // One line a frame: time, monitor, the first two angles, the frame's
  // counts and the sum of its cells; a record read without its frames has
  // no frame lines, values it lacks are 0.
  if (!scan.frame_values.allocated) return;
  for (int j = 1; j <= scan.n_frames; ++j) {
    const Frame_Array& f = scan.frame_values;
    float sum = 0.0f;
    // A frame for which the counts have no column keeps the sum 0.
    if (j <= scan.counts.columns)
      for (int i = 1; i <= scan.counts.rows; ++i) sum += scan.counts(i, j);
    // Row 3, the total counts stored with the frame, is printed after the angles of rows 4 and 5,
    // so that it stands beside the sum formed here from the cells and the two can be compared.
    out.line(fio::fmt("(4F12.2,2I8)", element_or_zero(f, 1, j), element_or_zero(f, 2, j), element_or_zero(f, 4, j),
                      element_or_zero(f, 5, j), rounded(element_or_zero(f, 3, j)), rounded(sum)));
  }
}

void Print_Scan_Info(const Numor_Info_Type& info, std::optional<int> unit) {
  const int u = unit.value_or(fio::stdout_unit);
  const auto out = [u](const std::string& line) { fio::write_record(u, line); };
  out("#### Numor Information ####");
  // The number is filled with zeros to six digits: 1234 is written as 001234.
  out("Numor: " + fio::fmt("(I6.6)", info.numor));
  // T50 starts the date in column 50 whatever the length of a shorter instrument text.
  out(fio::fmt("(A,T50,A)", "Instrument: " + trimmed(info.instrument), "Date: " + trimmed(info.date)));
  out("Experimental Name: " + trimmed(info.experiment));
  out(" ");
  out("#---- Sample Information ----#");
  for (int i = 1; i <= info.sample_info.count; ++i)
    out(trimmed(entry_or(info.sample_info.names, i, std::string())) + ": " +
        trimmed(entry_or(info.sample_info.values, i, std::string())));
  out(" ");
  const std::string code = trimmed(info.instrument);
  const Integer_Section& counts = info.counts_info;
  // The code is compared exactly, letter case included. For a code other than KU9 and KW3 the
  // listing ends after the sample section.
  if (code == "KU9") {
    // The six sections come in the order in which Load_Numor_Info_KU9 fills them from F blocks 1
    // to 6.
    real_section(u, "#---- Diffractometer Optics and Reactor Parameters ----#", info.optics, "(G15.8)");
    real_section(u, "#---- Monochromator Motor Parameters ----#", info.monochromator, "(G15.8)");
    real_section(u, "#---- Diffractometer Motor Parameters ----#", info.diffractometer, "(G15.8)");
    real_section(u, "#---- Detector and DAS Parameters ----#", info.detector, "(G15.8)");
    real_section(u, "#---- Data Acquisition Parameters ----#", info.acquisition, "(G15.8)");
    real_section(u, "#---- Sample Status ----#", info.sample_status, "(G15.8)");
    out("#---- Counts Information ----#");
    // The section has a single name, and the number beside it is how many counts the numor holds,
    // not a count itself.
    out(trimmed(entry_or(counts.names, 1, std::string())) + ": " + fio::fmt("(I8)", counts.count));
    out(" ");
  } else if (code == "KW3") {
    out("#---- Data Acquisition Flags ----#");
    for (int i = 1; i <= info.acq_flags.count; ++i) {
      const std::string name = trimmed(entry_or(info.acq_flags.names, i, std::string()));
      if (!name.empty()) out(name + ": " + fio::fmt("(I6)", entry_or(info.acq_flags.values, i, 0)));
    }
    out(" ");
    real_section(u, "#---- Data Acquisition Parameters ----#", info.acquisition, "(G15.4)");
    out("#---- Counts Information ----#");
    // The three integers are scaled for printing: the first is kept, 120000 in the second becomes
    // 2 and 2500 in the third becomes 2.5. Values that are absent count as 0.
    const float values[] = {static_cast<float>(entry_or(counts.values, 1, 0)),
                            static_cast<float>(entry_or(counts.values, 2, 0)) / 60000.0f,
                            static_cast<float>(entry_or(counts.values, 3, 0)) * 0.001f};
    // Three lines are written whatever the section's count, and unlike the flags above an entry
    // without a name is not skipped.
    for (int k = 1; k <= 3; ++k)
      out(trimmed(entry_or(counts.names, k, std::string())) + ": " + fio::fmt("(G15.4)", values[zero_based(k)]));
    out(" ");
  }
}

}  // namespace tlvr::numor_data
