// The refined input file: the model after a refinement written back in the
// grammar of the ".flts" input, with the refinement codes in code form under
// the values they belong to.
#include <algorithm>
#include <cmath>

#include "fendral_internal.h"

namespace fendral {

using namespace detail;
namespace fio = tlvr::fortran_io;
namespace fe = tlvr::fendral;

namespace {

// A text in a field of 20 columns; a longer one is written whole.
std::string a20(std::string_view text) {
  std::string t(text);
  // The size test keeps resize from cutting a long name: "a.dat" gains 15 blanks, while a name of
  // 30 characters passes through unchanged.
  if (t.size() < 20) t.resize(20, ' ');
  return t;
}

// Slots count from 1 and their order is fixed by the writers below: 1 scale factor, 2 to 4
// aberrations, 5 to 10 profile, 11 to 14 cell, 15 and 16 layer width, 17 number of layers. After
// fixed_global_slots come the Chebyshev codes and then those of the background pattern scales. A
// slot moved here must move wherever the codes are filled in.
float code(const Stacking_Model& m, int slot) { return tlvr::at1(m.global_codes, slot); }

// A layer number in two columns; from 10 on a blank keeps it apart from the
// text before it, so that the reader finds the word again.
std::string layer_number(int n) { return n < 10 ? fio::fmt("(I2)", n) : " " + std::to_string(n); }

// Holds only the unit number, so copies write to the same place. The unit has to be open before
// the first call, and closing it is left to the caller.
class Writer {
 public:
  explicit Writer(int unit) : unit_(unit) {}
  void line(std::string_view text) const { fio::write_record(unit_, text); }
  template <class... Args>
  void formatted(std::string_view format, const Args&... items) const {
    fio::write_formatted(unit_, format, items...);
  }
  // Values of a repeating field, an empty line when there are none.
  template <class T>
  void repeated(std::string_view format, const std::vector<T>& values) const {
    if (values.empty())
      line("");
    else
      formatted(format, values);
  }

 private:
  int unit_;
};

// Labels, wavelengths and aberrations come from the model, the profile parameters from the engine.
// A profile type other than the three tested below gets neither a value line nor a code line.
void instrumental(const Stacking_Model& m, const fe::Engine_Data& e, const Writer& w) {
  w.line("TITLE");
  std::string title = m.title;
  // This pads a short title and also cuts a long one, so the record has one fixed width.
  title.resize(flts_line_width, ' ');
  w.line(title);
  w.line("  ");
  w.line("INSTRUMENTAL  AND  SIZE  BROADENING");
  w.line("!type of radiation");
  // 0 is X-RAY and 1 is NEUTRON; every other value is written as ELECTRON.
  w.line(m.radiation == 0 ? " Radiation      X-RAY" : m.radiation == 1 ? " Radiation      NEUTRON" : " Radiation      ELECTRON");
  w.line("!               lambda1    lambda2   ratio ");
  w.formatted("(A,3F10.4)", " Wavelength  ", m.lambda1, m.lambda2, m.ratio);
  w.line("!instrumental aberrations      zero      sycos     sysin");
  w.formatted("(A,3F10.4)", " Aberrations               ", m.zero_shift, m.sycos, m.sysin);
  w.formatted("(25X,3F10.2)", code(m, 2), code(m, 3), code(m, 4));
  const std::string trim = m.trim ? " TRIM" : "";
  // The three profile labels below are each 16 characters long, which matches the 16X of the code
  // line, and both lines use fields of 12 columns. A label of another length would push the values
  // away from their codes. TRIM goes at the end of the value line only.
  const std::string values = fio::fmt("(4F12.6)", e.pv_u, e.pv_v, e.pv_w, e.pv_x);
  const std::string codes = fio::fmt("(16X,4F12.2)", code(m, 5), code(m, 6), code(m, 7), code(m, 8));
  if (m.profile_type == profile_pseudo_voigt) {
    w.line("!instr. broadening       u           v           w           x         Dg         Dl");
    w.line(" Pseudo-Voigt   " + values + fio::fmt("(2F11.2)", e.pv_dg, e.pv_dl) + trim);
    w.line(codes + fio::fmt("(2F11.2)", code(m, 9), code(m, 10)));
  } else if (m.profile_type == profile_gaussian) {
    w.line("!instr. broadening       u           v           w           x         Dg");
    w.line("    Gaussian    " + values + fio::fmt("(F11.2)", e.pv_dg) + trim);
    w.line(codes + fio::fmt("(F11.2)", code(m, 9)));
  } else if (m.profile_type == profile_lorentzian) {
    w.line("!instr. broadening       u           v           w           x         Dl");
    w.line("   Lorentzian   " + values + fio::fmt("(F11.2)", e.pv_dl) + trim);
    w.line(codes + fio::fmt("(F11.2)", code(m, 10)));
  }
}

// Each optional block depends on its own flag, so a model can have both CalcAverCell and AverCell
// written. The cell, symmetry, layer count and width lines are always there.
void structural(const Stacking_Model& m, const fe::Engine_Data& e, const Writer& w) {
  w.line("  ");
  w.line(" STRUCTURAL  ");
  if (m.calc_aver_cell) {
    w.line("");
    w.line("!    Layers to be stacked to calculate the average cell ");
    w.formatted("(A,I2)", "CalcAverCell ", m.n_aver_vectors);
    // The clamp keeps the iterator range valid for a negative or oversized count. With 25 numbers
    // to a record, a list of 30 layers takes two lines, and an empty one still takes a blank line.
    const int n = std::clamp(m.n_aver_vectors, 0, max_aver_vectors);
    w.repeated("(25I3)", std::vector<int>(m.aver_vector_list.begin(), m.aver_vector_list.begin() + n));
  }
  // Only a cell marked as given is written here. Calc_Average_Cell stores a calculated cell in the
  // same fields but leaves this flag alone, so a calculated cell does not turn into a given one.
  if (m.aver_cell_given) {
    w.line("");
    w.line("!    Average cell parameters (for Bragg positions in PRF file) ");
    w.formatted("(A,6F12.5)", "AverCell ", m.aver_cell_lengths, m.aver_cell_angles);
  }
  if (m.spgr_given) {
    w.line("");
    w.line("!    Average Space Group (for Bragg positions in PRF file) ");
    w.line("SpGR " + without_trailing_blanks(m.spgr_symbol));
    w.line("");
  }
  if (m.pxt_seq) {
    w.line("");
    w.line("!    Pradex Studio commands ");
    w.line("");
    for (int k = 1; k <= std::min(m.pxt_command_count, static_cast<int>(m.pxt_commands.size())); ++k)
      w.line("PXT_CMD  " + without_trailing_blanks(tlvr::at1(m.pxt_commands, k)));
    w.line(" ");
  }
  w.line("!         a            b            c          gamma ");
  // The engine keeps gamma in radians and the input wants degrees: 1.5708 becomes 90.00. The label
  // is 7 characters long, like the 7X of the code line below.
  w.formatted("(A,3F12.6,F12.2)", " Cell  ", e.cell_a, e.cell_b, e.cell_c, e.cell_gamma * e.rad_to_deg);
  w.formatted("(7X,4F12.2)", code(m, 11), code(m, 12), code(m, 13), code(m, 14));
  w.line("!Laue symmetry");
  std::string symbol = e.point_group_symbol.substr(0, 12);
  symbol.resize(12, ' ');
  w.line(" Symm  " + symbol);
  w.line("!number of layer types");
  w.formatted("(A,I2)", " NLAYERS  ", m.num_layer_types);
  w.line("!layer width");
  if (m.finite_width) {
    // The code line belongs to a finite width only; an infinite layer has no values for slots 15
    // and 16 to stand under.
    w.formatted("(A,2F10.2)", " Lwidth", e.lateral_width_a, e.lateral_width_b);
    w.formatted("(2F10.2)", code(m, 15), code(m, 16));
  } else {
    w.line(" Lwidth  Infinite");
  }
}

void layers(const Stacking_Model& m, const fe::Engine_Data& e, const Writer& w) {
  // Two counters run here: i goes over all layer types, d only over those with atoms of their own.
  // If layer 2 is equal to layer 1 and layer 3 is defined, layer 3 has i = 3 but d = 2, and d is
  // the index into both actual_layers and m.layer.
  int d = 0;
  const int n = std::clamp(m.num_layer_types, 0, max_layer_types);
  for (int i = 1; i <= n; ++i) {
    w.line("  ");
    const bool defined = i <= static_cast<int>(m.layer_defined.size()) && m.layer_defined[tlvr::zero_based(i)];
    if (!defined) {
      const int equal = i <= static_cast<int>(m.layer_equal_to.size()) ? tlvr::at1(m.layer_equal_to, i) : 0;
      w.line(" LAYER" + layer_number(i) + " =" + layer_number(equal));
      continue;
    }
    ++d;
    w.line(" LAYER" + layer_number(i));
    const fe::Actual_Layer& layer = tlvr::at1(e.actual_layers, d);
    w.line("!Layer symmetry   ");
    std::string symmetry = layer.symmetry == fe::centrosymmetric_layer ? "CentroSymmetric" : "None";
    symmetry.resize(80, ' ');
    w.line(" LSYM   " + symmetry);
    w.line("");
    w.line("!Atom name   number   x         y         z         Biso      Occ  ");
    const Distinct_Layer& source = m.layer(d);
    for (std::size_t a = 0; a < layer.atoms.size(); ++a) {
      const fe::Layer_Atom& atom = layer.atoms[a];
      w.formatted("(A,A4,I9,5F10.5)", " Atom ", atom.type_name, atom.number, atom.position[0], atom.position[1],
                  atom.position[2], atom.biso, atom.occupancy);
      // Values come from the engine's atom and codes from the model's atom at the same place in
      // the list, so both lists must keep the same order. An engine atom with no counterpart gets
      // five zero codes. The 19X equals the label (6), the name (4) and the number (9).
      const std::array<float, 5> codes = a < source.atoms.size() ? source.atoms[a].codes : std::array<float, 5>{};
      w.formatted("(19X,5F10.2)", codes);
    }
  }
}

// Explicit stacking ends in the early return, so the recursive lines and the code of slot 17 are
// never written for it.
void stacking(const Stacking_Model& m, const fe::Engine_Data& e, const Writer& w) {
  w.line("  ");
  w.line(" STACKING");
  w.line("!stacking type");
  if (m.explicit_stacking) {
    w.line(" EXPLICIT ");
    if (m.semirandom_sequence) {
      w.line("!number of layers");
      w.formatted("(A,F6.1)", " SEMIRANDOM ", e.crystal_layer_count);
      w.formatted("(A,4I5)", " SEQ", m.seq_first, m.seq_last, m.seq_layer_1, m.seq_layer_2);
    } else if (m.specific_sequence) {
      w.line(" SPECIFIC");
      // The number of layers is held as a real, so it is rounded before it serves as a length,
      // then limited to the room of the sequence. The list stands alone here, with no count line
      // before it.
      const int count = std::clamp(static_cast<int>(std::lround(m.num_layers)), 0, max_sequence_length);
      w.repeated("(25I3)", std::vector<int>(m.explicit_sequence.begin(), m.explicit_sequence.begin() + count));
    } else if (m.random_sequence) {
      w.line("!number of layers");
      w.formatted("(A,F6.1)", " RANDOM ", e.crystal_layer_count);
    }
    return;
  }
  w.line(" RECURSIVE");
  w.line("!number of layers");
  if (m.infinite_thickness) {
    w.line(" INFINITE");
  } else {
    // A thick crystal's count, too wide for its field, is written whole.
    w.line(fio::fmt_readable("(F6.1)", e.crystal_layer_count));
    w.formatted("(F6.1)", code(m, 17));
  }
}

void transitions(const Stacking_Model& m, const fe::Engine_Data& e, const Writer& w) {
  w.line("  ");
  w.line(" TRANSITIONS");
  const int n = std::clamp(m.num_layer_types, 0, max_layer_types);
  for (int i = 1; i <= n; ++i) {
    w.line("  ");
    w.line("  ");
    for (int j = 1; j <= n; ++j) {
      // The two sources index a transition in opposite order: the model takes (from, to), the
      // engine (to, from). For layer 1 to layer 2 the codes are in transition(1, 2) and the
      // probability in transition_prob(2, 1). Swapping one side alone would put codes under the
      // values of the reverse transition.
      const std::array<float, 10>& c = m.transition(i, j).codes;
      const std::array<double, 3>& t = e.transition_vector(j, i);
      w.formatted("(A,I2,A,I2)", "!layer ", i, " to layer ", j);
      w.formatted("(A,4F12.6)", "LT ", e.transition_prob(j, i), t[0], t[1], t[2]);
      // The first field has 15 columns because it also covers the 3 characters of "LT " before a
      // field of 12. Codes 0 to 3 belong to the probability and the three vector components, 4 to
      // 9 to the FW terms in the order 11, 22, 33, 12, 13, 23.
      w.formatted("(F15.2,3F12.2)", c[0], c[1], c[2], c[3]);
      w.formatted("(A,6F12.6)", "FW ", e.stacking_uncertainty_c11(j, i), e.stacking_uncertainty_c22(j, i),
                  e.stacking_uncertainty_c33(j, i), e.stacking_uncertainty_c12(j, i),
                  e.stacking_uncertainty_c13(j, i), e.stacking_uncertainty_c23(j, i));
      w.formatted("(F15.2,5F12.2)", c[4], c[5], c[6], c[7], c[8], c[9]);
    }
  }
}

void calculation(const Stacking_Model& m, const Writer& w) {
  const tlvr::optimization_lsq::Fit_Controls_Type& c = m.fit_controls;
  w.line("  ");
  w.line(" CALCULATION  ");
  w.line(" LMA");
  // The percentage only goes out when the fit is constrained; the other controls are written in
  // every case.
  if (c.constr) w.formatted("(A,F5.2)", " BOXP    ", c.percent);
  w.formatted("(A,I4)", " Corrmax    ", c.corrmax);
  w.formatted("(A,I4)", " Maxfun     ", c.icyc);
  w.formatted("(A,G14.6)", " Tol     ", c.tol);
  w.formatted("(A,I2)", " Nprint     ", c.nprint);
  if (m.replace_files) w.line(" Replace_Files");
}

void experimental(const Stacking_Model& m, const Writer& w) {
  w.line("  ");
  w.line(" EXPERIMENTAL");
  w.line("!Filename                    Scale factor     code");
  w.line(" File  " + a20(m.pattern_file) + fio::fmt("(G14.6,F9.2)", m.Scale_Factor, code(m, 1)));
  // The smallest of the count and both list lengths is taken, so the loop below cannot read past a
  // list that is shorter than the count.
  const int regions = std::min({m.n_excluded_regions, static_cast<int>(m.excluded_low.size()),
                                static_cast<int>(m.excluded_high.size())});
  if (regions != 0) {
    w.formatted("(A,I2)", " Excluded_Regions  ", regions);
    for (int r = 1; r <= regions; ++r)
      w.formatted("(2F10.4)", tlvr::at1(m.excluded_low, r), tlvr::at1(m.excluded_high, r));
  }
  w.line(" Fformat  " + a20(m.pattern_format));
  if (m.bgr_interpolated) {
    w.line("!Linear interpolation");
    w.line(" BgrInter    " + a20(m.background_file));
  }
  if (m.bgr_chebyshev) {
    const int n = std::clamp(m.n_cheb, 0, max_chebyshev);
    w.line("!Polynomial  Number of coefficients");
    w.formatted("(A,I2)", " BgrCheb          ", m.n_cheb);
    w.line("!Chebychev Polynomial coefficients");
    w.repeated("(24F12.5)", std::vector<float>(m.cheb_coeffs.begin(), m.cheb_coeffs.begin() + n));
    // The codes of the n coefficients lie directly after the fixed slots, in the order of the
    // coefficients.
    w.repeated("(24F12.2)", std::vector<float>(m.global_codes.begin() + fixed_global_slots,
                                               m.global_codes.begin() + fixed_global_slots + n));
  }
  w.line("!Number of background patterns");
  const int patterns = std::clamp(m.n_bgr_patterns, 0, max_background_patterns);
  w.formatted("(A,I2)", " BgrNum ", patterns);
  if (patterns == 0) return;
  // Decides the heading only: one named hkl file is enough to add the column, and patterns without
  // one simply end their line earlier.
  const bool lists = std::any_of(m.bgr_hkl_file.begin(), m.bgr_hkl_file.begin() + patterns,
                                 [](const std::string& f) { return !without_trailing_blanks(f).empty(); });
  w.line(lists ? "!Pattern file           Filename      Scale factor     code        hkl-file"
               : "!Pattern file           Filename      Scale factor     code");
  for (int p = 1; p <= patterns; ++p) {
    const std::string hkl = without_trailing_blanks(tlvr::at1(m.bgr_hkl_file, p));
    // The scale codes follow the Chebyshev codes, so their place shifts with n_cheb: with 3
    // coefficients the first pattern reads slot fixed_global_slots + 4. The shift uses n_cheb
    // itself, whatever bgr_chebyshev says.
    w.line(" BgrPatt    " + a20(tlvr::at1(m.bgr_pattern_file, p)) +
           fio::fmt("(G18.5,F10.2)", tlvr::at1(m.bgr_pattern_scale, p),
                    code(m, fixed_global_slots + std::clamp(m.n_cheb, 0, max_chebyshev) + p)) +
           (hkl.empty() ? std::string() : "    " + hkl));
  }
}

}  // namespace

void Restore_Refinement_Codes(Stacking_Model& model) {
  for_each_code_slot(model, [](const Code_Slot& s) {
    // During the fit a slot holds a signed multiplier and, apart from it, a parameter number; the
    // input form packs both into one number. Parameter 3 with multiplier -0.5 gives -(30 + 0.5) =
    // -30.5. The sign is set aside first, as adding 30 to -0.5 would give 29.5. The result
    // replaces the multiplier, so a second pass would pack it again: 21 for parameter 2 would
    // become 41.
    const float m = *s.code;
    const float sign = m < 0.0f ? -1.0f : 1.0f;
    *s.code = sign * (10.0f * static_cast<float>(*s.param_no) + std::abs(m));
  });
}

void Write_New_Flts(Stacking_Model& model, int unit) {
  // This has to come before the sections, which print the codes as they find them. It changes the
  // caller's model, so the multipliers are gone afterwards and this function can be called only
  // once per set of codes.
  Restore_Refinement_Codes(model);
  const Writer w(unit);
  instrumental(model, Engine, w);
  structural(model, Engine, w);
  layers(model, Engine, w);
  stacking(model, Engine, w);
  transitions(model, Engine, w);
  calculation(model, w);
  experimental(model, w);
}

}  // namespace fendral
