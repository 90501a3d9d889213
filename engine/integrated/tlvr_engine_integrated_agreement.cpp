// The agreement factors of the integrated data of one phase in one pattern
// (RF2, RF2w, RF, Chi2(Intens), or the flipping-ratio factors), stored for
// the next cycle's weights and the reports, printed in the cycle report and
// the final report; the final report lists every reflection and writes the
// profile file, the list of badly fitted reflections, the flipping-ratio
// list and the Fourier lines. A calculation run takes the calculated values
// as the observations and writes them to <code>.int.
#include <algorithm>  // clamp, max, min
#include <array>
#include <cmath>  // abs, sqrt
#include <complex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// The writers below test these units for being open before each record, so output that was not
// asked for is dropped without a test at the call.
constexpr int listing_unit = 7;
constexpr int summary_unit = 8;
constexpr int fourier_unit = 9;
constexpr int flipping_unit = 10;  // <code>.hkl of the flipping ratios (purpose 8)
constexpr int profile_unit = 17;   // <code>.prf (purpose 11)
constexpr int bad_reflections_unit = 77;
// Degrees per radian: phases are multiplied by it for the Fourier lines and divided by it again
// where a cosine or sine is taken.
constexpr float radians_to_degrees = 57.29578f;

// The three formats below take their values by position, the phase number first, so a change here
// has to go with the order of the arguments in Print_Agreement_Factors.
constexpr std::string_view single_crystal_format =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/"
    "' =>    Chi2(Intens): ',g10.3)";
constexpr std::string_view flipping_format =
    "(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ',"
    "g11.4/' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/"
    "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4/"
    "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4/"
    "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)";
constexpr std::string_view powder_format =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)";

// write_heads cuts this text after 70 characters to pass it as two items. The cut falls in the
// blanks between the two groups of six, and the pieces are printed side by side, so the heading
// reads as one line.
constexpr std::string_view vector_heads =
    "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz"
    "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";
constexpr std::string_view flipping_columns =
    "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)";

// A closed unit is no error here: the record is skipped and the run goes on.
template <class... T>
void listing(std::string_view format, const T&... items) {
  if (fio::is_unit_open(listing_unit)) fio::write_formatted(listing_unit, format, items...);
}
template <class... T>
void to_unit(int unit, std::string_view format, const T&... items) {
  if (fio::is_unit_open(unit)) fio::write_formatted(unit, format, items...);
}
void line_to(int unit, std::string_view text) {
  if (fio::is_unit_open(unit)) fio::write_record(unit, text);
}

using detail::ratio;
using detail::root_ratio;

// Numerators of the factors: sa sums the differences of the square roots, sb those of the
// intensities, sw the weighted squares. The endings _f and _s split each sum between reflections
// with r.t equal to 0 and the others.
struct Sums {
  float sa = 0, sb = 0, sw = 0;
  float sa_f = 0, sb_f = 0, sw_f = 0;
  float sa_s = 0, sb_s = 0, sw_s = 0;
};

using Factors = detail::Agreement_Factors;

using Profile_Entry = detail::Agreement_Profile_Entry;
using Group_Member = detail::Agreement_Group_Member;

// The magnetic interaction vector of the listing from the magnetic
// structure-factor vector of the slot.
std::array<std::complex<float>, 3> interaction_vector(int n, int ph, int j, const std::array<float, 3>& q, float s,
                                                      const std::array<std::complex<float>, 3>& msf) {
  // With u = s q and e = GR u, the result is m - (m.u) e. Where u.e is 1 its product with u is
  // zero, (m.u) - (m.u) 1, so just the part across the scattering direction is left. The sums run
  // in double and are narrowed at the end.
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(ph, n);
  std::array<double, 3> u{}, e{};
  for (std::size_t i = 0; i < 3; ++i) u[i] = static_cast<double>(s) * q[i];
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t k = 0; k < 3; ++k) e[i] += static_cast<double>(cell.GR[i][k]) * u[k];
  std::array<std::complex<double>, 3> m{};
  std::complex<double> d = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    const double length = cell.Lengths[i];
    // The components are divided by the cell lengths for the products and multiplied by them again
    // at the end. A length of zero gives a zero component instead of a division by zero.
    m[i] = length != 0.0 ? std::complex<double>(msf[i]) / length : 0.0;
    d += m[i] * u[i];
  }
  (void)j;
  std::array<std::complex<float>, 3> miv{};
  for (std::size_t i = 0; i < 3; ++i)
    miv[i] = std::complex<float>((m[i] - d * e[i]) * static_cast<double>(cell.Lengths[i]));
  return miv;
}

// Real before imaginary part for x, y and z, the order of the column heads; the six values fill
// one 6F12.5 group of the listing.
std::vector<float> parts(const std::array<std::complex<float>, 3>& v) {
  return {v[0].real(), v[0].imag(), v[1].real(), v[1].imag(), v[2].real(), v[2].imag()};
}

// Runs once before the reflection loop of the final report. The branches have to agree with the
// row layouts of step 11 in Integrated_Agreement_Factors, as the heads are plain text and do not
// follow the row formats.
void write_heads(int n, int ph, const Phase_Pattern_Flags_Type& pp) {
  detail::Open_Agreement_Outputs(n, ph);
  if (pp.iPow == 2 || pp.iPow == -2) {
    listing("(A)", pp.iPow == 2 ? " => Ical= scale*j*LP*Corr*F2  (C.W.)" : " => Ical=  j*F2  (T.O.F.)");
    listing("(4A)", "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)",
            pp.iPow == 2 ? "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb"
                         : "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb",
            vector_heads.substr(0, 70), vector_heads.substr(70));
  } else if (pp.Itypdata == 2) {
    listing("(A)", " => Flipping Ratios (I+/I-):");
    listing("(2A)", "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)",
            flipping_columns);
    // The same conditions as for the rows written later: Hkl of 2, ratio data and no powder type
    // of 2 or -2.
    if (Writes_Integrated_Hkl_File(n, ph)) {
      // A file of the user's under the name is kept (no free name: nothing
      // is written there, the run is failed and told).
      if (!Open_Engine_Run_File(8, n, 1, Reflection_File_Marks(), "reflection file")) Stop_On_Output_Open_Error();
      line_to(flipping_unit, Flipping_Ratio_File_Heading);
      to_unit(flipping_unit, "(2A)", "   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)",
              flipping_columns);
    }
  } else {
    listing("(A)", " => F2cal= scale*Corr*F2");
    listing("(4A)", "   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)",
            "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr", vector_heads.substr(0, 70),
            vector_heads.substr(70));
  }
  // A calculation run (Cry of 4) has no differences to judge, as the observations are the
  // calculated values. The list is not opened there, and rows sent to its unit later are dropped
  // while the unit is closed.
  if (Run_Flags.Cry != 4) {
    const std::string name = std::string(text::trimmed(Control_Code)) + "_bad_refl.hkl";
    if (fio::open_unit(bad_reflections_unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      // The name and the message are set before the stop routine is called, so that both are in
      // place when it acts on the error.
      Open_File_Name = name;
      Set_Pending_Error(" => Error opening the file " + name);
      Stop_On_Output_Open_Error();
      return;
    }
    line_to(bad_reflections_unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
    line_to(bad_reflections_unit, "  ------------------------------------------------------------");
    line_to(bad_reflections_unit, "  => PCR-file:" + std::string(text::trimmed(Control_Code)) + ".pcr");
    line_to(bad_reflections_unit, "  => F2cal= scale*Corr*F2");
    line_to(bad_reflections_unit, "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
  }
}

}  // namespace

// The sign is dropped here because it does not change the number or kind of columns. For 6 and -6
// it selects observed or calculated parts, which Write_Agreement_Fourier_Lines decides.
Fourier_Columns Fourier_Program_Columns(int fou) {
  switch (std::abs(fou)) {
    case 3: return Fourier_Columns::parts_and_fobs;
    case 6: return Fourier_Columns::map_parts_and_sigma;
    default: return Fourier_Columns::fobs_fcalc_phase;
  }
}

// The third mark is the same constant that write_heads writes as the first line of the
// flipping-ratio file. Keep them one constant, or a file written by one run would no longer carry
// the mark looked for by the next.
std::array<Engine_File_Mark, 3> Reflection_File_Marks() {
  return {Engine_File_Mark{{std::string(Reflection_File_Phase_Heading)}},
          Engine_File_Mark{{std::string(Reflection_File_Peak_Heading)}},
          Engine_File_Mark{{std::string(Flipping_Ratio_File_Heading)}}};
}

// The arguments are pattern then phase, while Phase_Pattern takes phase then pattern. Both are
// plain integers, so a swap compiles without a message.
bool Writes_Integrated_Hkl_File(int pattern, int phase) {
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  return Pattern_Slot(pattern).Hkl == 2 && pp.Itypdata == 2 && std::abs(pp.iPow) != 2;
}

void detail::Open_Agreement_Outputs(int n, int ph) {
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  if (s.Prf != 0) {
    Open_Run_File(11, n, -ph);
    Stop_On_Output_Open_Error();
    std::string title = Pcr_Title;
    // A title starting with COMM loses that keyword and the blanks around the rest: "COMM  Sample
    // 1" becomes "Sample 1".
    if (title.compare(0, 4, "COMM") == 0) title = std::string(text::trimmed(std::string_view(title).substr(4)));
    line_to(profile_unit, title);
    line_to(profile_unit,
            " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
            "        Additional information            ");
  }
  // The file of Fou 2 is the reflection list of a SHELX file (HKLF 3): rows
  // alone, as the SHELX readers take them.
  if (std::abs(s.Fou) == 1) {
    // Padding before the cut gives a field of exactly 30 characters for short and long names
    // alike, and keeps substr within the text.
    const std::string name = text::pad_to(at1(Phase_Commands, ph).Phase_Name, 30).substr(0, 30);
    to_unit(fourier_unit, "(A,I3,1X,A)", " Phase no.: ", ph, name);
  }
}

// Returns the variance and sets qw, a factor on the weight; the caller uses qw/variance as the
// weight. Without a weighting case of its own, the scheme leaves sigma squared and a factor of 1.
float detail::Agreement_Variance(int n, int ph, float fo, float sigma, float group, float sr, float& qw) {
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  float variance = sigma * sigma;
  qw = 1.0f;
  switch (s.Iwg) {
    case 1: variance = Phase_Integrated_Stats(ph, n).MeanVariance; break;
    case 2: {
      // Two parts calculated to one part observed. With fo 90, group 105 and sigma 10, p is (210 +
      // 90)/3 = 100 and the variance 100 + 0.04 x 10000 = 500.
      const float p = (2.0f * group + fo) / 3.0f;
      variance = sigma * sigma + 0.04f * p * p;
      break;
    }
    case 3: {
      const Weight_Scheme_Type& w = Reflection_Arrays.WGHT(n);
      // The sign of c picks the resolution factor, and values within 0.0001 of zero leave it at 1.
      // At sr 0.5, c = -2 gives 1 - exp(-0.5) = 0.39, which favours high angles, and c = 2 gives
      // exp(0.5) = 1.65. With a negative c the weight falls to zero at sr = 0.
      qw = w.c < -0.0001f ? 1.0f - std::exp(w.c * sr * sr) : 1.0f;
      if (w.c > 0.0001f) qw = std::exp(w.c * sr * sr);
      const float p = w.f * fo + (1.0f - w.f) * group;
      variance = sigma * sigma + w.d + w.e * sr + (w.a * p) * (w.a * p) + w.b * p;
      break;
    }
    default: break;
  }
  // Still the Chi2 of the preceding call, since Integrated_Agreement_Factors stores the new one
  // after its loop. A value of 0.1 or less, such as a zero, is not applied, as it would shrink the
  // variance towards nothing.
  const float chi2_before = at1(at1(Integrated_Chi2, n), ph);
  if (Phase_Pattern(ph, n).RMuc > 0.9f && chi2_before > 0.1f) variance *= chi2_before;
  return variance;
}

void detail::Write_Agreement_Profile_Entries(const std::vector<Agreement_Profile_Entry>& profile, bool ratios) {
  std::vector<float> key;
  // The sort key is the first value of an entry, sin(theta)/lambda. The reflection loop runs from
  // the last slot to the first, so the entries do not arrive in rising order.
  for (const Profile_Entry& e : profile) key.push_back(e.values[0]);
  std::vector<int> order;
  if (!key.empty()) math_general::sort_r(key, static_cast<int>(key.size()), order);
  // Ratios lie near 1 and need six decimals; intensities are written with two.
  const std::string_view format = ratios ? "(F12.5,4F12.6,3I4,I5,A)" : "(F12.5,4F12.2,3I4,I5,A)";
  for (std::size_t i = 0; i < profile.size(); ++i) {
    // sort_r gives places counted from 1, hence the subtraction. If the order does not cover the
    // entries they are written as they came, so none is lost and no index leaves the vector.
    const std::size_t k = order.size() == profile.size() ? static_cast<std::size_t>(order[i] - 1) : i;
    const Profile_Entry& e = profile[k];
    to_unit(profile_unit, format, e.values, e.hklt, e.info);
  }
}

// Called for the reflection that closes a group, with the group's total g and its members. The one
// observation is shared out, and each member with a nonzero code gets its own line.
void detail::Write_Agreement_Fourier_Lines(int n, int ph, const detail::Integrated_Reflection& closing, bool ratios, float fo, float sigma,
                         float g, const std::vector<Group_Member>& members) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const int signed_fou = Pattern_Slot(n).Fou;
  const int fou = std::abs(signed_fou);
  // Rows of 1 and 2 for other programs, those of 5 for the merge, which
  // leaves h k l Fobs Fcalc phase, none of 7; the others in the columns the
  // Fourier program's input names (Fourier_Program_Columns).
  const auto line = [&](const std::array<int, 3>& h, float fc, float phase, float fo_m, float sf, float a, float b,
                        float s) {
    switch (fou) {
      case 1: to_unit(fourier_unit, "(3I5,4F10.4)", h, fc, phase, fo_m, sf); return;
      case 2: to_unit(fourier_unit, "(3I4,2F8.2)", h, fo_m, sf); return;
      case 5: to_unit(fourier_unit, "(3I4,5F14.6)", h, fc, phase, fo_m, sf, s); return;
      case 7: return;
      default: break;
    }
    switch (Fourier_Program_Columns(signed_fou)) {
      case Fourier_Columns::parts_and_fobs: to_unit(fourier_unit, "(3I4,3F10.4)", h, a, b, fo_m); break;
      case Fourier_Columns::map_parts_and_sigma:
        // A positive 6 writes the observed amplitude with the calculated phase, Fo cos and Fo sin;
        // a negative one writes the calculated parts a and b. The phase arrives in degrees and is
        // turned back to radians.
        if (signed_fou > 0)
          to_unit(fourier_unit, "(3I4,3F12.4)", h, fo_m * std::cos(phase / radians_to_degrees),
                  fo_m * std::sin(phase / radians_to_degrees), sf);
        else
          to_unit(fourier_unit, "(3I4,3F12.4)", h, a, b, sf);
        break;
      case Fourier_Columns::fobs_fcalc_phase: to_unit(fourier_unit, "(3I4,3F12.4)", h, fo_m, fc, phase); break;
    }
  };
  if (ratios) {
    // A flipping ratio gives no observed amplitude, so the calculated one stands in both columns
    // with a token deviation. The caller adds the closing reflection to the members first, so the
    // vector is never empty here.
    const int j = members.back().j;
    const float a = R.ASFA(j, n), b = R.BSFA(j, n);
    const float f = std::sqrt(a * a + b * b);
    line(closing.hkl, f, R.FHASEN(j, n) * radians_to_degrees, f, 0.000001f, a, b, R.REFS(j, 4, n));
    return;
  }
  // One factor for the whole group. With fo 50 and g 200 it is 0.5; a member with FF 16 has Fc 4
  // and is written as Fo 2, whose square 4 equals 50 x 16/200. Without a positive g the written Fo
  // is Fc itself, and a negative fo counts as 0.
  const float r = g > 0.0f ? std::sqrt(std::max(fo, 0.0f) / g) : 1.0f;
  for (const Group_Member& m : members) {
    if (R.ICOD(m.j, n) == 0) continue;
    const detail::Integrated_Reflection member = detail::Integrated_Reflection_Of(m.j, n, ph);
    const float ff = std::max(R.FF(m.j, n), 0.0f);
    const float fc = std::sqrt(ff);
    // The written F is Fc sqrt(Iobs/G): its square is the member's share of
    // the observation, Iobs FF/G, whose deviation is sigma FF/G; F carries
    // sigma(F^2)/(2F), the relative deviation of the observation halved.
    const float fo_m = fc * r;
    const float corr = R.CORR(m.j, n);
    // Without a positive group total there is no share to take, so the deviation is brought to the
    // scale of F squared through scale and correction, or left as it is when either is zero.
    const float sigma_f2 = g > 0.0f ? sigma * ff / g
                           : m.scale != 0.0f && corr != 0.0f ? sigma / (m.scale * corr) : sigma;
    // An observation of 0 or below has the deviation of F at F = 0.
    const float from_sigma = fo > 0.0f && fo_m > 0.0f ? fo_m * sigma / (2.0f * fo) : std::sqrt(std::max(sigma_f2, 0.0f));
    // The deviation is kept to at least a thousandth of F, so a tiny sigma does not give an almost
    // exact F. With Fo 2, sigma 5 and fo 50 it is 2 x 5/100 = 0.1, well above the bound of 0.002.
    const float sf = std::max(0.001f * fo_m, from_sigma);
    line(member.hkl, fc, R.FHASEN(m.j, n) * radians_to_degrees, fo_m, sf, R.ASFA(m.j, n), R.BSFA(m.j, n),
         R.REFS(m.j, 4, n));
  }
}

// Mode 0 sends the short report to the messages and the listing; other modes write the headed
// report to the summary and the listing. The powder test comes first, so ratio data in a powder
// type are printed as powder.
void detail::Print_Agreement_Factors(int n, int ph, int mode, const Agreement_Factors& f, int nvk) {
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
  const bool powder = std::abs(pp.iPow) >= 2;
  const bool ratios = !powder && pp.Itypdata == 2;
  const auto block = [&](int unit) {
    if (powder)
      to_unit(unit, powder_format, ph, f.rf2, f.rf2w, f.chi2);
    else if (ratios)
      to_unit(unit, flipping_format, ph, f.rflip, f.rflipw, f.rf2, f.rf2w, f.chi2);
    else
      to_unit(unit, single_crystal_format, ph, f.rf2, f.rf2w, f.rf, f.chi2);
  };
  if (mode == 0) {
    Write_Message_Value(" => Phase:", ph, 0.0f, 1);
    const auto value = [](std::string_view text, float v) { Write_Message_Value(text, 0, v, 2); };
    if (powder) {
      value(" =>    RF2 -factor : ", f.rf2);
      value(" =>    RF2w-factor : ", f.rf2w);
      value(" =>    Chi2(Intens): ", f.chi2);
    } else if (ratios) {
      value(" =>    R(Flip)   -factor : ", f.rflip);
      value(" =>    R(Flip)W  -factor : ", f.rflipw);
      // For ratio data the fields rf2 and rf2w are printed under the R(1-Flip) names; the plain
      // ratio factors have fields of their own.
      value(" =>    R(1-Flip) -factor : ", f.rf2);
      value(" =>    R(1-Flip)W-factor : ", f.rf2w);
      value(" =>    Chi2(I+/I-)       : ", f.chi2);
    } else {
      value(" =>    RF2 -factor : ", f.rf2);
      value(" =>    RF2w-factor : ", f.rf2w);
      value(" =>    RF  -factor : ", f.rf);
      value(" =>    Chi2(Intens): ", f.chi2);
      if (nvk != 0) {
        value(" => RF2-satellites : ", f.rf2_s);
        value(" => RF -satellites : ", f.rf_s);
      }
    }
    block(listing_unit);
    return;
  }
  for (int unit : {listing_unit, summary_unit}) {
    line_to(unit, " ");
    line_to(unit, "     -----------------------------------------------------");
    to_unit(unit, "(A,I3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", n);
    line_to(unit, "     -----------------------------------------------------");
  }
  block(summary_unit);
  block(listing_unit);
  // Just single-crystal intensities of a phase with propagation vectors go on to the split into
  // fundamental and satellite reflections.
  if (powder || ratios || nvk == 0) return;
  const std::array<std::pair<std::string_view, float>, 3> fundamental = {
      {{" =>    RF2 - fundamental reflections: ", f.rf2_f},
       {" =>    RF  - fundamental reflections: ", f.rf_f},
       {" =>    RF2w- fundamental reflections: ", f.rf2w_f}}};
  const std::array<std::pair<std::string_view, float>, 3> satellite = {
      {{" =>    RF2 - satellite   reflections: ", f.rf2_s},
       {" =>    RF  - satellite   reflections: ", f.rf_s},
       {" =>    RF2w- satellite   reflections: ", f.rf2w_s}}};
  for (const auto* lines : {&fundamental, &satellite})
    for (int unit : {summary_unit, listing_unit})
      for (const auto& [text, v] : *lines) to_unit(unit, "(A,G10.3)", text, v);
}

// SumF2, SumF, SumR, SumRw, Nobserv and the fundamental and satellite parts of SumF and SumF2 are
// read here but not formed, so they must be filled beforehand. Just the weighted sums are built in
// the loop. A mode other than 0 and 1 updates the stored factors without printing them.
void Integrated_Agreement_Factors(int n, int ph, int mode, int cycle) {
  if (detail::Integrated_Routine_Replaced("Integrated_Agreement_Factors", n, ph)) return;
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& P = Profile_Parameters;
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
  const Phase_Flags_Type& flags = at1(Phase_Flags, ph);
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  Integrated_Stats_Type& stats = Phase_Integrated_Stats(ph, n);
  const bool final_report = mode == 1;
  const bool ratios = pp.Itypdata == 2;
  const bool ratio_listing = ratios && pp.iPow != 1 && std::abs(pp.iPow) != 2;
  const int nvk = flags.Nvk;

  // Step 1: the sums.
  if (mode == 0) Max_Dif_Sig = 0.0f;
  float running_max = Max_Dif_Sig;
  stats.SumF2w = stats.SumF2w_Fund = stats.SumF2w_Sat = 0.0f;
  Sums sums;

  if (final_report) write_heads(n, ph, pp);
  const bool fourier = final_report && s.Fou != 0 && Run_Flags.Cry != 0;
  const bool live_points = s.Ls2 == 4 && s.Ipr >= 0;
  int points = 0;
  std::vector<Profile_Entry> profile;

  const detail::Integrated_Block block = detail::Integrated_Block_Of(n, ph);
  const bool lambda_half = detail::Lambda_Half_Active(n, ph);
  const float fh = P.Profile_Value(ph, Lambda_Half_Slot, n);
  // Counts the lambda/2 partners used so far. It goes up with the reflections in loop order, so a
  // change of the loop direction would pair reflections with the wrong partner slots.
  int partner = 0;
  float group = 0.0f;
  std::vector<Group_Member> members;

  // Downwards, because the slot holding a group's observation comes before those marked by a
  // negative FOBS. With FOBS of 120, -1, -1 in slots 5 to 7 and contributions 40, 30, 50, slots 7
  // and 6 add up 80, then slot 5 adds 40 and compares 120 with 120.
  for (int j = block.last; j >= block.first; --j) {
    const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, ph);
    const float sr = R.REFS(j, 4, n);
    const int code = R.ICOD(j, n);
    // Step 2: the scale of the reflection's code.
    const auto scale_of = [&](int c) { return detail::Integrated_Reflection_Scale(n, ph, c); };
    float sc = scale_of(code);
    std::string mark = "     ";
    float g = 0.0f, gm = 0.0f, lh = 0.0f;
    const bool calculated = code != 0 || lambda_half;
    // A reflection of code 0 has no scale from its code, so with lambda/2 active the scale is
    // found through IWW, held to 0 to 24 for the table. Its contribution enters the group, yet it
    // is never itself taken as observed.
    if (code == 0 && lambda_half)
      sc = P.Profile_Value(ph, Scale_Slot_Table[static_cast<std::size_t>(std::clamp(std::abs(R.IWW(j, n)), 0, 24))], n);
    if (!calculated) {
      mark = " Excl";
    } else {
      // Step 4: the partner slots are taken as the calculation takes them.
      if (lambda_half && R.IWW(j, n) != 0) {
        ++partner;
        // Partners are taken downwards from just below the base: with a base of 101 the first is
        // slot 100, the next 99. A slot below 1 adds nothing.
        const int p2 = block.lambda_half_base - partner;
        if (p2 >= 1) lh = sc * fh * R.CORR(p2, n) * R.FF(p2, n);
      }
      g = sc * R.CORR(j, n) * R.FF(j, n) + lh;
      const Engine_Array<float, 2>& magnetic = R.Magnetic_FF;
      // The magnetic array need not hold this slot; the magnetic part is then listed as 0.
      gm = magnetic.contains({j, n}) ? sc * magnetic(j, n) * R.CORR(j, n) : 0.0f;
      // Must come before fo is read below. The row then sees its own calculated value as the
      // observation, and a slot with a value of 0 or more closes its own group.
      if (Run_Flags.Cry == 4) R.FOBS(j, n) = g;
    }
    // Step 5: the magnetic vectors of the listing.
    std::array<std::complex<float>, 3> msf{};
    // Without an entry for this reflection the vector stays zero. The array counts from 1, the
    // local one from 0.
    if (R.Mhv.contains({3, j}))
      for (int i = 1; i <= 3; ++i) msf[static_cast<std::size_t>(i - 1)] = R.Mhv(i, j);
    const std::array<std::complex<float>, 3> miv = final_report ? interaction_vector(n, ph, j, r.q, sr, msf)
                                                                : std::array<std::complex<float>, 3>{};
    const std::string info =
        final_report ? "  " + std::string(text::trimmed(R.extraSXinfo(j, n))) : std::string();

    // Step 6: groups of overlapped reflections.
    group += g;
    // Excluded reflections are added too, with a contribution of 0; the Fourier lines leave out
    // those of code 0.
    members.push_back({j, sc});
    const float fo = R.FOBS(j, n);
    // A negative observation marks a member of a group still open. It is listed with its own
    // contribution, and the jump keeps group and members for the next slot. With iPow 0 there are
    // no groups, and a negative value is an ordinary observation.
    if (fo < 0.0f && std::abs(pp.iPow) >= 1) {
      if (final_report) {
        if (std::abs(pp.iPow) == 2)
          listing("(4I4,I6,13X,F13.4,F14.4,20X,2F14.4,F14.5,2X,6F12.5,2X,6F12.5,2X,A)", r.hkl, r.t, R.MLT(j, n), g,
                  gm, R.FF(j, n), R.CORR(j, n), sr, parts(msf), parts(miv), info);
        else
          listing("(4I4,I6,13X,F13.4,F14.4,14X,F12.5,A,2F14.5,2X,6F12.5,2X,6F12.5,2X,A)", r.hkl, r.t, code, g, gm,
                  R.CORR(j, n), mark, sr, lh, parts(msf), parts(miv), info);
      }
      continue;
    }

    // Steps 7 to 9: the observation.
    const float sigma = R.SIGM(j, n);
    float delta = fo - group;
    float variance = 1.0e20f;
    float qw = 1.0f;
    mark = " Excl";
    // With RMub 3 and sigma 5 an observation of 12 is left out, being below 15, while 15 itself is
    // kept.
    const bool observed = !(fo < pp.RMub * sigma || code == 0);
    if (!observed) {
      delta = 0.0f;
    } else {
      if (live_points) {
        ++points;
        Pattern_Points_Type& Q = Pattern_Points;
        if (Q.TXV.contains({points, n})) {
          Q.TXV(points, n) = sr;
          Q.Y(points, n) = fo;
          Q.YC(points, n) = group;
        }
      }
      // The square roots compare amplitudes. A negative observation counts as 0 and a negative
      // total by its size, so neither root becomes undefined.
      const float a = std::abs(std::sqrt(std::max(fo, 0.0f)) - std::sqrt(std::abs(group)));
      const float b = std::abs(delta);
      sums.sa += a;
      sums.sb += b;
      (r.t == 0 ? sums.sa_f : sums.sa_s) += a;
      (r.t == 0 ? sums.sb_f : sums.sb_s) += b;
      variance = detail::Agreement_Variance(n, ph, fo, sigma, group, sr, qw);
      // The weighted square that Chi2 and the weighted factor are built from: a difference of 15
      // at variance 25 and qw 1 adds 9.
      const float w = ratio(delta * delta * qw, variance);
      sums.sw += w;
      (r.t == 0 ? sums.sw_f : sums.sw_s) += w;
      // Ratios are measured against their distance from 1, the value without a magnetic effect:
      // 1.2 adds 0.04 before weighting, where an intensity of 1.2 would add 1.44.
      const float o = ratio((ratios ? (fo - 1.0f) * (fo - 1.0f) : fo * fo) * qw, variance);
      stats.SumF2w += o;
      (r.t == 0 ? stats.SumF2w_Fund : stats.SumF2w_Sat) += o;
      mark = "     ";
    }
    // The signed root of the term added to the sums: delta -15 with variance 25 gives -3. Excluded
    // reflections get 0 and so cannot raise the maximum or enter the bad list.
    const float dsig = observed && variance > 0.0f ? delta * std::sqrt(qw / variance) : 0.0f;
    if (mode == 0 && std::abs(dsig) > running_max) {
      running_max = std::abs(dsig);
      Max_Dif_Sig = running_max;
    }

    // Step 11: the final report of the closing reflection.
    if (final_report) {
      if (observed && s.Prf != 0) {
        Profile_Entry e;
        e.hklt = {r.hkl[0], r.hkl[1], r.hkl[2], r.t};
        // For ratios the calculated value is the ratio in FF; for intensities it is the total of
        // the whole group, not the part of the closing reflection.
        e.values = {sr, fo, ratios ? R.FF(j, n) : group, sigma, dsig};
        e.info = text::cut_to(info, 60);
        profile.push_back(e);
      }
      bool bad_list = false;
      // Types 1, 2 and -2 may have overlapped groups, so they print two lines: the closing
      // reflection's own part, then the observation against the total. They write nothing to the
      // bad-reflection list.
      if (pp.iPow == 1) {
        listing("(4I4,I6,13X,F13.4,F14.4,14X,F12.5,A,2F14.5,2X,6F12.5,2X,6F12.5)", r.hkl, r.t, code, g, gm,
                R.CORR(j, n), mark, sr, lh, parts(msf), parts(miv));
        listing("(22X,2F13.4,14X,F14.4)", fo, group, dsig);
      } else if (std::abs(pp.iPow) == 2) {
        listing("(4I4,I6,13X,F13.4,F14.4,20X,2F14.4,F14.5,2X,6F12.5,2X,6F12.5)", r.hkl, r.t, R.MLT(j, n), g, gm,
                R.FF(j, n), R.CORR(j, n), sr, parts(msf), parts(miv));
        listing("(22X,2F13.4,14X,F14.4,A)", fo, group, dsig, mark);
      } else if (ratio_listing) {
        // This difference is divided by the plain sigma, without the weighting scheme, and can
        // differ from dsig, which decides on the bad-reflection list.
        const float d = sigma != 0.0f ? (fo - R.FF(j, n)) / sigma : 0.0f;
        listing("(4I4,I6,8F12.4,A,2F14.5)", r.hkl, r.t, code, fo, R.FF(j, n), d, R.GGI(j, n), R.CCI(j, n),
                R.ASFA(j, n), R.BSFA(j, n), R.CORR(j, n), mark, sr, R.GAM(j, n));
        if (s.Hkl == 2)
          to_unit(flipping_unit, "(3I4,I6,8F12.4,A,2F14.5)", r.hkl, code, fo, R.FF(j, n), d, R.GGI(j, n),
                  R.CCI(j, n), R.ASFA(j, n), R.BSFA(j, n), R.CORR(j, n), mark, sr, R.GAM(j, n));
        bad_list = true;
      } else {
        listing("(4I4,I6,2F13.4,2F14.4,F12.5,A,2F14.5,2X,6F12.5,2X,6F12.5)", r.hkl, r.t, code, fo, g, gm, dsig,
                R.CORR(j, n), mark, sr, lh, parts(msf), parts(miv));
        bad_list = true;
      }
      // Strictly above the limit: with a maximum of 5, a reflection at 3.0 stays out and one at
      // 3.1 is listed.
      if (bad_list && std::abs(dsig) > 0.6f * Max_Dif_Sig)
        to_unit(bad_reflections_unit, "(4I4,I6,2F13.4,F14.4)", r.hkl, r.t, code, fo, g, dsig);
      if (fourier) detail::Write_Agreement_Fourier_Lines(n, ph, r, ratios, fo, sigma, group, members);
    }
    // Reached by closing reflections alone, as group members jump over it; excluded closing ones
    // pass here too, so their total does not leak into the next group.
    group = 0.0f;
    members.clear();
  }

  // Step 4: the profile file in increasing sin(theta)/lambda.
  if (final_report && s.Prf != 0) {
    detail::Write_Agreement_Profile_Entries(profile, ratios);
  }
  // Step 5: the live plot.
  if (live_points && n == Run_Flags.Plot_Pattern) {
    at1(Measured_Patterns, n).NPTS = points;
    Refresh_Live_Plot(cycle);
  }
  // Step 6: the files of the final report.
  if (final_report) {
    // The lines of all phases collect in one file, so the merge waits for the last phase. The
    // flush puts the buffered lines in the file before Write_Mrg_File works on it.
    if (s.Fou == 5 && Run_Flags.Cry != 0 && ph == Run_Flags.Nph) {
      fio::flush_unit(fourier_unit);
      Write_Mrg_File(fourier_unit, 1);
      fio::close_unit(fourier_unit);
    }
    fio::close_unit(bad_reflections_unit);
    if (s.Prf != 0) fio::close_unit(profile_unit);
    if (ratio_listing && s.Hkl == 2) fio::close_unit(flipping_unit);
    if ((std::abs(flags.Jbt) == 1 || std::abs(flags.Jbt) == 5) && at1(Phase_Commands, ph).Mag_Merge) {
      float unused = 0.0f;
      Write_Merged_Int(n, ph, unused);
    }
  }

  // Step 7: the factors.
  Factors f;
  if (ratios) {
    // The denominators are held to at least 1, so an empty or tiny sum gives a finite factor.
    f.rflip = 100.0f * sums.sb / std::max(1.0f, stats.SumR);
    f.rflipw = 100.0f * std::sqrt(std::max(sums.sw / std::max(1.0f, stats.SumRw), 0.0f));
  }
  f.rf2 = 100.0f * ratio(sums.sb, stats.SumF2);
  // Observations less refined parameters. With 40, 12 and a weighted sum of 56, Chi2 is 56/28 = 2.
  // At 0 or below the divisor becomes 1, and the set entry lets the warning appear once for a
  // phase and pattern.
  const int free = stats.Nobserv - detail::Integrated_Phase_Parameter_Count(ph, n);
  // A calculation run has no observations to count: no warning there.
  if (free <= 0 && Run_Flags.Cry != 4 && Integrated_Chi2_Warnings.insert({ph, n}).second)
    Write_Screen_Line(" => W A R N I N G: no more observations than refined parameters for phase" +
                      fio::fmt("(I3)", ph) + " in pattern" + fio::fmt("(I3)", n) + ": Chi2 divided by 1");
  f.chi2 = sums.sw / static_cast<float>(free > 0 ? free : 1);
  f.rf = 100.0f * ratio(sums.sa, stats.SumF);
  f.rf2w = 100.0f * root_ratio(sums.sw, stats.SumF2w);
  // Stored after the loop, so that the weights of all reflections in one call rest on the same
  // earlier Chi2.
  at1(at1(Integrated_Chi2, n), ph) = f.chi2;
  Phase_Pattern(ph, n).R_Bragg = f.rf2;
  if (Bragg_R_Factor.contains({ph, n})) Bragg_R_Factor(ph, n) = f.rf2;
  if (nvk != 0) {
    // A class whose sum of F is 1 or less is treated as empty, and its factors keep their initial
    // values.
    if (stats.SumF_Fund > 1.0f) {
      f.rf_f = 100.0f * ratio(sums.sa_f, stats.SumF_Fund);
      f.rf2w_f = 100.0f * root_ratio(sums.sw_f, stats.SumF2w_Fund);
      f.rf2_f = 100.0f * ratio(sums.sb_f, stats.SumF2_Fund);
    }
    if (stats.SumF_Sat > 1.0f) {
      f.rf_s = 100.0f * ratio(sums.sa_s, stats.SumF_Sat);
      f.rf2w_s = 100.0f * root_ratio(sums.sw_s, stats.SumF2w_Sat);
      f.rf2_s = 100.0f * ratio(sums.sb_s, stats.SumF2_Sat);
    }
  }
  // Steps 8 and 9: the printed factors.
  if (mode == 0 || final_report) detail::Print_Agreement_Factors(n, ph, mode, f, nvk);
  // Step 10: the .int file of a calculation run.
  if (Run_Flags.Cry == 4) Write_Int_File(ph, n);
}

// Counts distinct parameter numbers over the atoms, the profile slots and the domain populations.
// The arguments are phase then pattern, the reverse of most routines here.
int detail::Integrated_Phase_Parameter_Count(int ph, int n) {
  const int np = Run_Flags.Refined_Parameter_Count;
  // The set counts a parameter shared by constraints once: numbers 3, 3 and 7 make two. Numbers
  // outside 1 to np, such as the 0 of a fixed parameter, are passed over.
  std::set<int> numbers;
  const auto take = [&](int k) {
    if (k >= 1 && k <= np) numbers.insert(k);
  };
  // The atoms of all phases share one array; the phase's own start after its offset: offset 10
  // with 4 atoms means 11 to 14.
  const int first = detail::Integrated_Atom_Offset(ph) + 1;
  const int last = first - 1 + at1(Phase_Flags, ph).Nat;
  const Engine_Array<int, 2>& atoms = Atom_Parameters.Atom_Number;
  for (int a = first; a <= last; ++a)
    for (int k = 1; k <= Atom_Parameter_Slots; ++k)
      if (atoms.contains({a, k})) take(atoms(a, k));
  const Profile_Parameters_Type& P = Profile_Parameters;
  for (int slot = 1; slot <= Profile_Parameter_Slots; ++slot)
    if (P.Profile_Number.contains({ph, slot, n})) take(P.Profile_Number(ph, slot, n));
  // A set number outside the valid range adds nothing, and the test also guards the index into the
  // sets.
  const int set = at1(Phase_Commands, ph).Domain_Set;
  if (set >= 1 && set <= Max_Domain_Sets)
    for (const std::array<int, 2>& d : at1(Magnetic_Domain_Sets, set).Population_Number)
      for (int k : d) take(k);
  return static_cast<int>(numbers.size());
}

}  // namespace tlvr::engine
