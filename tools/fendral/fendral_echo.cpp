// The echo of the input in the listing: the model as read, with the atom
// types, scattering data, existence probabilities and layer sequence of the
// prepared calculation.
#include <algorithm>
#include <cmath>

#include "fendral_internal.h"

namespace fendral {

using namespace detail;
namespace fio = tlvr::fortran_io;

namespace {

// A name in a field of `width` columns; a longer name is written whole.
std::string padded(std::string_view text, std::size_t width) {
  std::string s(text);
  // The size test matters because resize alone would also cut a longer text down to the width.
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// Binds the output unit once, so that the section writers below take a Listing instead of a unit
// number. Text given to line goes out as one record without a format; put hands a Fortran format
// and its items to the runtime, so the number and kind of the items have to match the edit
// descriptors.
struct Listing {
  int unit;
  void line(std::string_view text) const { fio::write_record(unit, text); }
  template <class... Args>
  void put(std::string_view format, const Args&... items) const {
    fio::write_formatted(unit, format, items...);
  }
};

// The highest atom type among the atoms of a distinct layer (0 without atoms).
int highest_type(const tlvr::fendral::Actual_Layer& layer) {
  int highest = 0;
  for (const tlvr::fendral::Layer_Atom& a : layer.atoms) highest = std::max(highest, a.species);
  return highest;
}

// The occupancy of atom type t in a distinct layer, doubled when it is centrosymmetric.
double composition(const tlvr::fendral::Actual_Layer& layer, int t) {
  // Two atoms of type t with occupancies 0.5 and 0.25 give 0.75, or 1.5 in a centrosymmetric
  // layer. A type the layer does not hold gives 0.
  double sum = 0.0;
  for (const tlvr::fendral::Layer_Atom& a : layer.atoms)
    if (a.species == t) sum += a.occupancy;
  return layer.symmetry == tlvr::fendral::centrosymmetric_layer ? 2.0 * sum : sum;
}

// A type outside 1 to max_species gets four blanks, which keeps the A4 column of the callers at
// its width and keeps the index away from the species table.
std::string species_name(int t) {
  if (t < 1 || t > tlvr::fendral::max_species) return "    ";
  return tlvr::at1(Engine.species, t).name;
}

// Takes the title and the layer counts from Model, but the cell, the widths and the number of atom
// types from Engine, so the engine has to be loaded before this runs.
void heading_and_counts(const Listing& out, std::string_view input_file) {
  const std::string dashes = " " + std::string(69, '-');
  out.line("");
  out.line(dashes);
  out.line(" Writing input data parameter read in file " + without_trailing_blanks(input_file));
  out.line(dashes);
  out.line("");
  out.line("TITLE:");
  out.line(padded(Model.title, flts_line_width));
  out.put("(1X,A40,I4)", "Number of layers = ", Model.num_layer_types);
  out.put("(1X,A40,I4)", "Number of unique layers = ", Model.num_distinct_layers);
  out.put("(1X,A40,I4)", "Number of different atom types = ", Engine.species_count);
  // The angle is converted by rad_to_deg for the listing only; the value held by the engine is not
  // changed.
  out.put("(A,3F12.6,F12.2)", " cell_a,      cell_b,      cell_c,      cell_gamma ", Engine.cell_a, Engine.cell_b,
          Engine.cell_c, Engine.cell_gamma * Engine.rad_to_deg);
  if (Engine.finite_lateral_size) {
    // A width of 10000 Angstroms or more is not printed.
    if (Engine.lateral_width_a < 10000.0) {
      out.put("(1X,A,A,A,F9.2,A)", "layer characteristic ", "width along a", " = ", Engine.lateral_width_a,
              " Angstroms");
      if (Engine.lateral_width_b < 10000.0)
        out.put("(1X,A,A,A,F9.2,A)", "layer characteristic ", "width along b", " = ", Engine.lateral_width_b,
                " Angstroms");
    }
  } else {
    // This goes to the console as well as to the listing, so a run shows it even when nobody opens
    // the file.
    console(" => Layers are to be treated as having infinite lateral width.");
    out.line(" Layers are to be treated as having infinite lateral width.");
  }
}

void instrument(const Listing& out) {
  static constexpr std::array<const char*, 3> radiations = {"X-RAY", "NEUTRON", "ELECTRON"};
  // The type is used as an index into the three names, so it is clamped to 0 to 2 first. A type of
  // 5 would be listed as ELECTRON instead of being read past the end of the array.
  const int r = std::clamp(Engine.radiation_type, 0, 2);
  out.put("(1X,A,A80)", "radiation type = ", radiations[static_cast<std::size_t>(r)]);
  out.put("(1X,A,3G12.5)", "Wavelength lambda = ", Engine.wavelength, Engine.wavelength_2, Engine.wavelength_ratio);
  out.put("(1X,A,A12)", "Diffraction point group symmetry specified = ", Engine.point_group_symbol);
  // The tolerance is held as a fraction and listed as a percentage: 0.01 appears as 1 %. It is
  // listed only for the symmetry code -1.
  if (Model.symm_code == -1)
    out.put("(1X,A,G12.5,A)", "Tolerance on intensities in symmetry evaluation = +/-",
            100.0 * Engine.symmetry_tolerance, " %");
  const int p = Engine.broadening_type;
  const char* profile = p == profile_pseudo_voigt ? "PSEUDO-VOIGT"
                        : p == profile_gaussian   ? "GAUSSIAN"
                        : p == profile_lorentzian ? "LORENTZIAN"
                                                  : "";
  out.put("(1X,A,A80)", "Instrumental broadening to be simulated = ", profile);
  // Only the pseudo-Voigt profile lists x, Dg and Dl. The Gaussian and Lorentzian ones share a
  // format with u, v and w alone, and another type gets no parameter lines.
  if (p == profile_pseudo_voigt) {
    out.line(" Pseudo-Voigt parameters:   u,       v,       w,       x,      Dg,          Dl");
    // The 21 skipped columns bring the numbers under the names of the heading line above, so a
    // change to either has to be made in both.
    out.put("(21X,4(2X,F7.3),2(4X,F9.3))", Engine.pv_u, Engine.pv_v, Engine.pv_w, Engine.pv_x, Engine.pv_dg,
            Engine.pv_dl);
  } else if (p == profile_gaussian || p == profile_lorentzian) {
    out.line(p == profile_gaussian ? " Gaussian parameters:      u,       v,       w"
                                   : " Lorentzian parameters:    u,       v,       w");
    out.put("(21X,3(2X,F7.3))", Engine.pv_u, Engine.pv_v, Engine.pv_w);
  }
  out.line(Engine.trim_origin ? "   Intensity near origin will be ignored" : "   Intensity near origin will be included");
  out.line("  ");
}

// Runs in two passes: first every layer type with the distinct layer it is built of, then every
// distinct layer with its atoms. Layer types that share atoms therefore list them once. With the
// map 1, 2, 1 there are three lines of equivalence and two blocks of atoms.
void layers(const Listing& out) {
  for (int i = 1; i <= Model.num_layer_types; ++i) {
    out.put("(1X,A,I4,A,I4)", "LAYER ", i, " is equivalent to fundamental LAYER ",
            tlvr::at1(Engine.layer_actual_map, i));
    out.put("(1X,A,G12.5)", "   Existence probability = ", tlvr::at1(Engine.layer_existence_prob, i));
  }
  out.line("  ");
  for (int d = 1; d <= Model.num_distinct_layers; ++d) {
    const tlvr::fendral::Actual_Layer& layer = tlvr::at1(Engine.actual_layers, d);
    out.put("(1X,A,I4)", "fundamental LAYER ", d);
    out.put("(1X,A,A80)", "symmetry = ",
            layer.symmetry == tlvr::fendral::centrosymmetric_layer ? "CENTROSYMMETRIC" : "NONE");
    out.line(" LAYER composition is:");
    // The loop runs over all types up to the highest one present, so a lower type that the layer
    // lacks is still listed, with 0.00. A layer without atoms has the highest type 0 and lists
    // nothing here.
    for (int t = 1; t <= highest_type(layer); ++t)
      out.put("(23X,A4,A,F7.2)", species_name(t), ":", composition(layer, t));
    out.line("  ");
    for (const tlvr::fendral::Layer_Atom& a : layer.atoms) {
      out.line("  ");
      out.put("(1X,A,I3,A,I2,A,A4,A)", "ATOM number", a.number, " in layer", d, " is '", a.type_name, "'");
      out.put("(4X,A,8X,A,8X,A,10X,A,10X,A)", "x_rel", "y_rel", "z_rel", "DW", "Occ");
      out.put("(1X,5G13.5)", a.position[0], a.position[1], a.position[2], a.biso, a.occupancy);
      // An atom whose type lies outside the table is listed with the values of a default Species,
      // so that the listing goes on without indexing the table out of its range.
      const bool known = a.species >= 1 && a.species <= tlvr::fendral::max_species;
      const tlvr::fendral::Species species = known ? tlvr::at1(Engine.species, a.species) : tlvr::fendral::Species{};
      // This refers into the local species above, which has to live until the coefficients are
      // printed.
      const auto& c = species.xray_coefficients;
      // The radiation decides which data of the species are shown: one length for neutrons, nine
      // coefficients and z for electrons, and the nine coefficients alone for any other type.
      if (Engine.radiation_type == tlvr::fendral::radiation_neutron) {
        out.line(" Neutron scattering factor data");
        out.put("(G13.5)", species.neutron_length);
      } else if (Engine.radiation_type == tlvr::fendral::radiation_electron) {
        out.line(" Electron scattering factor data Ai, Bi and Z");
        // The nine coefficients take two records, five and then four, and z shares the second one
        // as an integer.
        out.put("(5G13.5)", c[0], c[1], c[2], c[3], c[4]);
        out.put("(4G13.5,I4)", c[5], c[6], c[7], c[8], species.z);
      } else {
        out.line(" X-ray scattering factor data Ai, Bi");
        out.put("(5G13.5)", c[0], c[1], c[2], c[3], c[4]);
        out.put("(4G13.5)", c[5], c[6], c[7], c[8]);
      }
    }
    out.line("  ");
  }
}

// Each distinct layer is weighted by the existence probabilities of the
// layer types built of it; every atom type of the crystal is listed.
void average_composition(const Listing& out) {
  out.line("  ");
  out.line(" Average crystal composition is:");
  // A negative species count is raised to 0 before the cast; cast directly it would ask for an
  // enormous vector.
  std::vector<double> weight(static_cast<std::size_t>(std::max(Engine.species_count, 0)), 0.0);
  for (int d = 1; d <= Model.num_distinct_layers; ++d) {
    // Several layer types can be built of the same distinct layer, and their probabilities add up.
    // If types 1 and 3 use layer 1 with 0.25 each and type 2 uses layer 2 with 0.5, both distinct
    // layers weigh 0.5.
    double existence = 0.0;
    for (int i = 1; i <= Model.num_layer_types; ++i)
      if (tlvr::at1(Engine.layer_actual_map, i) == d) existence += tlvr::at1(Engine.layer_existence_prob, i);
    for (int t = 1; t <= Engine.species_count; ++t)
      tlvr::at1(weight, t) += composition(tlvr::at1(Engine.actual_layers, d), t) * existence;
  }
  double total = 0.0;
  for (double w : weight) total += w;
  // The weights are listed as fractions of their sum: 1.0 and 3.0 appear as 0.2500 and 0.7500.
  // When the sum is 0, as for a crystal without atoms, every type is listed as 0 and no division
  // takes place.
  for (int t = 1; t <= Engine.species_count; ++t)
    out.put("(23X,A4,A,F7.4)", species_name(t), ":", total > 0.0 ? tlvr::at1(weight, t) / total : 0.0);
  out.line("  ");
}

void stacking(const Listing& out) {
  out.line(" STACKING");
  if (Model.recursive_stacking) {
    out.line(" Stacking is to be treated RECURSIVELY by FENDRAL.");
    if (Model.infinite_thickness)
      out.line(" Number of layers along the fault direction is INFINITE");
    else
      // A count too wide for its field is written whole.
      out.line(fio::fmt_readable("(1X,A,I5,A)", "There are ", static_cast<int>(std::lround(Model.num_layers)),
                                 " layers along the fault direction"));
  }
  // Only an explicit crystal has a sequence to list; for a recursive one the section ends here.
  if (!Model.explicit_stacking) return;
  // The two flags tell how the sequence came about. When neither is set, the layers were given one
  // by one in the input.
  if (Model.random_sequence)
    out.line(" Sequencing is defined RANDOMLY by FENDRAL.");
  else if (Model.semirandom_sequence)
    out.line(" Sequencing is defined SEMIRANDOMLY by FENDRAL.");
  else
    out.line(" Sequencing is defined EXPLICITLY by the user.");
  // The count is held as a float, so it is rounded first. The clamp then keeps the loop below
  // within the positions that a sequence can hold, whatever the model says.
  const int count = std::clamp(static_cast<int>(std::lround(Model.num_layers)), 0, max_sequence_length);
  out.put("(1X,A,I4,A)", "Sequence for ", count, " layers is:");
  // Each record takes up to 25 layers of three columns after one leading blank, so 60 layers give
  // records of 25, 25 and 10. A count of 0 writes none.
  for (int first = 1; first <= count; first += 25) {
    std::string line = " ";
    for (int p = first; p < first + 25 && p <= count; ++p) line += fio::fmt("(I3)", tlvr::at1(Engine.layer_sequence, p));
    out.line(line);
  }
}

void transitions(const Listing& out) {
  const int n = Model.num_layer_types;
  out.line("  ");
  out.line("  ");
  out.line(" TRANSITIONS");
  out.line(" Layer stacking probabilities and stacking vectors.");
  out.line("   i  j |   alpha_ij      Rx_ij        Ry_ij        Rz_ij");
  out.line("   -----|-------------------------------------------------");
  // The rows are grouped by the layer i that the step starts from, with a bar line before each
  // group, which gives n * n rows in all.
  for (int i = 1; i <= n; ++i) {
    out.line("        |");
    for (int j = 1; j <= n; ++j) {
      // The engine tables take the layer reached first and the layer left second, so (j, i) is the
      // step from i to j. Swapping the indices would list the transposed table under the same
      // headings.
      const auto& r = Engine.transition_vector(j, i);
      out.put("(1X,2I3,A,4(1X,G12.5))", i, j, " |", Engine.transition_prob(j, i), r[0], r[1], r[2]);
    }
  }
  out.line("  ");
  out.line(" Anisotropic Layer stacking 'UNCERTAINTY' FACTORS.");
  out.line("   i  j |     C11      C22      C33      C12      C13      C23");
  out.line("   -----|-------------------------------------------------------");
  // The six columns follow the heading above: the three diagonal terms, then 12, 13 and 23. The
  // indices are in the same order as in the table of probabilities.
  for (int i = 1; i <= n; ++i) {
    out.line("        |");
    for (int j = 1; j <= n; ++j)
      out.put("(1X,2I3,A,6(1X,F8.3))", i, j, " |", Engine.stacking_uncertainty_c11(j, i),
              Engine.stacking_uncertainty_c22(j, i), Engine.stacking_uncertainty_c33(j, i),
              Engine.stacking_uncertainty_c12(j, i), Engine.stacking_uncertainty_c13(j, i),
              Engine.stacking_uncertainty_c23(j, i));
  }
}

void calculation(const Listing& out) {
  const Stacking_Model& m = Model;
  out.line("  ");
  out.line("  ");
  out.line(" CALCULATION  ");
  if (m.calc_mode == mode_simulation) {
    out.line(" SIMULATION");
    // A pattern that is neither powder nor SADP adds no lines below SIMULATION. The angles of a
    // powder pattern come from Engine, while the SADP values come from Model.
    if (m.pattern_kind == pattern_powder) {
      out.line(" !th2_min, th2_max, d_theta");
      out.put("(A,3F10.4)", "POWDER", Engine.two_theta_min, Engine.two_theta_max, Engine.theta_step);
    } else if (m.pattern_kind == pattern_sadp) {
      out.line(" !i_plane, l_upper, loglin, brightness");
      out.put("(A,I7,F11.4,I7,F10.4)", "SADP", m.i_plane, m.l_upper, m.loglin, m.brightness);
    }
  } else if (m.calc_mode == mode_local_optimizer) {
    out.line(" LOCAL_OPTIMIZER   " + padded(m.local_optimizer.method, 20));
    out.put("(A,I4)", " MXFUN  ", m.local_optimizer.mxfun);
    out.put("(A,F10.4)", " EPS  ", m.local_optimizer.eps);
    out.put("(A,I2)", " IOUT  ", m.local_optimizer.iout);
    out.put("(A,F10.7)", " ACC  ", m.local_optimizer.acc);
  } else if (m.calc_mode == mode_lma) {
    out.line(" LMA");
    // The percentage is meaningful only when the shifts are constrained, so its line is left out
    // otherwise.
    if (m.fit_controls.constr) out.put("(A,F5.2)", " BOXP    ", m.fit_controls.percent);
    out.put("(A,I4)", " CORRMAX    ", m.fit_controls.corrmax);
    out.put("(A,I4)", " MAXFUN     ", m.fit_controls.icyc);
    out.put("(A,F10.4)", " TOL     ", m.fit_controls.tol);
    out.put("(A,I2)", " Nprint     ", m.fit_controls.nprint);
  }
  out.line("  ");
  out.line("  ");
  // A simulation has no measured pattern, so the listing ends here for it; only the two fitting
  // modes go on to EXPERIMENTAL.
  if (m.calc_mode != mode_local_optimizer && m.calc_mode != mode_lma) return;
  out.line("  ");
  out.line(" EXPERIMENTAL");
  out.line(" FILE  " + padded(m.pattern_file, 20));
  if (m.n_excluded_regions != 0) {
    out.put("(A,I2)", " EXCLUDED_REGIONS  ", m.n_excluded_regions);
    // The loop is bounded by excluded_low alone, so excluded_high has to hold at least as many
    // entries.
    for (std::size_t r = 0; r < m.excluded_low.size(); ++r) out.put("(2F10.4)", m.excluded_low[r], m.excluded_high[r]);
  }
  out.line(" FFORMAT  " + padded(m.pattern_format, 20));
}

}  // namespace

// Reads Model and Engine and changes neither. Both have to be ready, including the species data
// and the existence probabilities, which Load_Model_Into_Engine does not set. The order of the
// calls is the order of the sections in the listing.
void Write_Flts_Output(std::string_view input_file, int unit) {
  const Listing out{unit};
  heading_and_counts(out, input_file);
  instrument(out);
  layers(out);
  // The average is weighted by the existence probabilities, so it is left out when the sequence of
  // the layers is given.
  if (!Model.explicit_stacking) average_composition(out);
  out.line("  ");
  stacking(out);
  transitions(out);
  calculation(out);
}

}  // namespace fendral
