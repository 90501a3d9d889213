// The kind of refinement of each phase in each pattern: the texts of the
// listing and the summary, the one forbidden combination of phase type and
// reflection source, the divergence stop of profile matching with a fixed
// scale and the Str option of phases fitted to integrated intensities. Also
// the phase's symmetry header in the symmetry file, the counts of magnetic
// phases and the notes on the structure files a phase produces.
#include <cstdlib>  // abs
#include <string>
#include <string_view>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powderprofiles_finger.h"  // init_prof_val

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

using detail::listing_unit;
using detail::symmetry_unit;
using detail::to_both;
using detail::to_listing;
using detail::to_summary;

// The phase number takes two columns right after the text, so phase 3 adds a blank and a 3.
std::string with_phase(std::string_view text, int phase) { return fio::fmt("(A,I2)", text, phase); }

void rigid_body_banner(int phase) {
  to_listing("");
  to_listing("");
  to_listing(with_phase(" ==>  Rigid Body constraints for phase ", phase));
  to_listing("==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==");
  to_listing("     Rigid bodies described by translation, libration and screw (TLS) tensors");
  to_listing("     See the user's manual of the engine for more information");
  to_listing("                 =========================================");
  to_listing("");
}

// Goes to the listing alone; the caller writes the summary line for these phases.
void conical_comments(int phase) {
  to_listing(fio::fmt_apart("(A,I3)", " ==> Comments on Magnetic Refinement of phase:", phase));
  to_listing("    Magnetic structure factor calculated for a conical");
  to_listing("    structure following the reference:");
  to_listing(" ");
  to_listing("  -> Physical Review 126, 556 (1962)");
  to_listing(" ");
  to_listing("  -> P6 is the magnetic moment of the atom (in Bohr magnetons)");
  to_listing("  -> P7 is the half-angle cone of the atom (degrees)");
  to_listing("  -> P8 is the magnetic phase of the atom ");
  to_listing("  -> P9    of the first atom correspond to Phi");
  to_listing("  -> P10   of the first atom correspond to Theta");
  to_listing("  (Phi,Theta) are the spherical angles(degrees) of the cone axis");
  to_listing(" ");
  to_listing("   It is recommended to generate the reflections using L-1 as ");
  to_listing("   Space group symbol and use for conical structures the value");
  to_listing("   IRF=0 (Generates satellites+ fundamentals). For a pure helix");
  to_listing("   IFR=-1 (only satellites are generated)");
  to_listing("   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)");
  to_listing("   ");
  to_listing("");
}

// The crystal-and-magnetic texts of Jbt 10 and -10 (and of 15, -15).
void crystal_magnetic_texts(int phase, bool spherical) {
  // The sign of the phase type arrives here as the spherical flag. The same sentence serves both
  // outputs, and just the summary names the phase.
  const std::string_view text =
      spherical ? " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"
                : " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement";
  to_listing(text);
  to_summary(with_phase(std::string(text) + " for phase:", phase));
}

void texts_by_phase_type(int phase, int jbt) {
  // For types 1, 10 and 15 a negative sign selects the spherical wording; for 4 and 6 the sign
  // makes no difference. Types 0 and 5 are worded in Echo_Refinement_Kind and types 2 and 3 in
  // profile_matching_texts, so they fall through to the default in silence.
  switch (jbt) {
    case 4:
    case -4:
      to_listing(" => Structural model: Rigid-Body refinement");
      rigid_body_banner(phase);
      to_summary(with_phase(" => Rigid-Body refinement for phase:", phase));
      return;
    case 6:
    case -6:
      to_listing(" => Structural model: Structure refinement in terms of amplitudes of symmetry modes");
      to_summary(with_phase(" => Structure refinement in terms of amplitudes of symmetry modes for phase:", phase));
      return;
    case 1:
      to_listing(" => Magnetic Structure Refinement");
      to_summary(with_phase(" => Magnetic Structure Refinement for phase:", phase));
      return;
    case -1:
      to_listing(" => Magnetic Structure Refinement (Spherical)");
      to_summary(with_phase(" => Magnetic Structure Refinement (Spherical) for phase:", phase));
      return;
    case 10:
    case -10:
      crystal_magnetic_texts(phase, jbt < 0);
      return;
    case 15:
    case -15:
      to_listing(" => Modulated structure description");
      // Type 15 adds its own line and then shares the texts of type 10, so a change to those texts
      // affects both.
      crystal_magnetic_texts(phase, jbt < 0);
      return;
    default:
      return;
  }
}

// Values of hel other than 1 and 2 write nothing, so the caller can pass the flag without testing
// it.
void helix_texts(int phase, int hel) {
  if (hel == 1) {
    to_listing(" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
    to_listing("    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
    to_summary(with_phase(" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0", phase));
  } else if (hel == 2) {
    to_listing(" => Multi Helical structure described in real space");
    to_listing("    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)");
    to_listing("    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}");
    to_listing("    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)");
    to_listing("    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix");
    to_summary(with_phase(" => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ", phase));
  }
}

// Called when the phase's job differs from its pattern's job. An unlisted kind writes nothing,
// which leaves the caller's line about the different job standing alone.
void data_kind_of_phase(int kind) {
  switch (kind) {
    case 0: to_both("    X-ray diffraction data"); break;
    case 1: to_both("    Neutron diffraction data"); break;
    case -1: to_both("    Neutron T.O.F. diffraction data"); break;
    case 4: to_both("    Electron diffraction data"); break;
    default: break;
  }
}

// Profile matching and the check of the reflection source.
void profile_matching_texts(int phase, int jbt, int irf) {
  // Runs for patterns of profile points. The sign of jbt does not change the kind of matching,
  // just what the input file is said to hold: integrated intensities for 2 and 3, squared
  // structure factors for -2 and -3.
  if (std::abs(jbt) == 2) {
    to_listing(" => Profile Matching (fixed scale)");
    to_summary(with_phase(" => Profile Matching (fixed scale) for phase:", phase));
    // The switch belongs to the refinement as a whole and not to a phase, so a single phase
    // matched with a fixed scale turns the divergence stop off for the other phases too.
    Refinement_Control.Divergence_Stop_Switch = 0;
    to_listing(jbt == 2 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
  }
  if (std::abs(jbt) == 3) {
    to_listing(" => Profile Matching (variable scale)");
    to_summary(with_phase(" => Profile Matching (variable scale) for phase:", phase));
    to_listing(jbt == 3 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
    // Matching with a variable scale needs its reflections from source 2: jbt -3 with irf 2
    // passes, while jbt -3 with irf 0 stops the run. The texts above are written first, so the
    // listing already names the phase when the run ends.
    if (irf != 2) {
      Write_Message_Value("  Illegal JBT and IRF for phase:", phase, 0.0f, 1);
      Write_Screen_Line("  If ABS(JBT)=3 then IRF must be = 2");
      Stop_Warning_Box(" Illegal JBT and IRF ", 1);
    }
  }
  // Independent of the phase type, though a phase of type 3 or -3 cannot reach it with this source
  // because of the stop above.
  if (irf == 3) to_listing(" => Reflection list & partial structure factors read from file");
}

}  // namespace

void Echo_Refinement_Kind(int phase, int pattern) {
  // Not const, because the branch for integrated intensities below changes Str.
  Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  to_both(fio::fmt_apart("(A,I3)", " =>-------> Pattern#", pattern));
  // The data kind is written just for a phase that departs from its pattern's job; otherwise the
  // pattern's own job holds.
  if (pp.Jtyp != Pattern_Slot(pattern).Job) {
    to_both(with_phase(" => Different job for phase: ", phase));
    data_kind_of_phase(pp.Jtyp);
  }
  if (std::abs(pp.Irf) == 4) {
    // Str is kept per phase and not per pattern: one pattern with source 4 or -4 clears it for the
    // phase in its other patterns as well.
    f.Str = 0;
    to_both(with_phase(" => Integrated intensities or Flipping Ratios as observations for phase: ", phase));
    if (pp.Irf == -4) to_both("    Partial Structure Factors, Fp=A+iB, read from file");
  }
  if (f.Jbt == 0) {
    to_listing(" => Crystal Structure Refinement");
    to_summary(with_phase(" => Crystal Structure Refinement for phase:", phase));
  }
  static constexpr std::string_view axes[] = {"along a: x-coordinates", "along b: y-coordinates",
                                              "along c: z-coordinates"};
  const int layer = at1(Phase_Commands, phase).Layer_Kind;
  // The range test protects the lookup in the three-entry table: Layer_Kind 2 reads axes[1], the b
  // axis. This step writes the text alone; the coordinates are converted by layered_coordinates
  // when the cell content is listed.
  if (layer >= 1 && layer <= 3) {
    const std::string text =
        " => Layered structure " + std::string(axes[layer - 1]) + " in Angstroms trasformed to fractional ";
    to_listing(text);
    to_summary(with_phase(text + "for phase:", phase));
  }
  // Called without a condition, as is helix_texts: both stay silent for values they do not know.
  texts_by_phase_type(phase, f.Jbt);
  helix_texts(phase, f.Hel);
  // Models provided by the user are absent from the switch in texts_by_phase_type, so their texts
  // and the conical notes are written here, for either sign.
  if (std::abs(f.Jbt) == 5) {
    to_listing(" => Magnetic model provided by user");
    to_summary(with_phase(" => Magnetic model provided by user for phase:", phase));
    conical_comments(phase);
  }
  if (at1(Phase_Symmetry, phase).Mag_Below == 1)
    to_listing(" => Time reversal operations used to describe magnetic symmetry");
}

// The magnetic domains of the phase come between the kind of refinement and
// this step, which ends the phase's lines for a pattern of profile points:
// the profile-matching texts with the check of the reflection source, the
// phase's own profile function and its preferred-orientation vector.
void Echo_Phase_Shape_And_Orientation(int phase, int pattern) {
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  const Pattern_Flags_Type& p = Pattern_Slot(pattern);
  // Patterns with Int set leave before anything is written or checked, so neither the divergence
  // switch nor the stop on an illegal reflection source applies to them.
  if (p.Int) return;
  profile_matching_texts(phase, at1(Phase_Flags, phase).Jbt, pp.Irf);
  // The line appears when the phase departs from the pattern's profile function. Phases observed
  // as integrated intensities (source 4 or -4) and runs with Cry equal to 4 are passed over.
  if (pp.Npr != p.Npr && std::abs(pp.Irf) != 4 && Run_Flags.Cry != 4) {
    to_both(
        fio::fmt_apart("(A,I4,A,I2)", " => The ", pp.Npr, "th profile function was selected for phase no. ", phase));
    // Functions 7 and 12 need init_prof_val before use, and the ready flag keeps it from being
    // repeated for further phases. A phase that shares its pattern's function does not reach this
    // line, so its preparation cannot depend on it.
    if ((pp.Npr == 7 || pp.Npr == 12) && !powderprofiles_finger::prof_val_ready) powderprofiles_finger::init_prof_val();
  }
  to_listing(fio::fmt_apart("(A,3F8.4)", " => Preferred orientation vector: ", pp.Pr1, pp.Pr2, pp.Pr3));
}

// Writes without testing whether a symmetry file is in use, so the caller has to make sure that
// the unit is open.
void Write_Symmetry_File_Phase_Header(int phase) {
  const int u = symmetry_unit;
  fio::write_record(u, "");
  fio::write_record(u, "            --------------------------------");
  fio::write_formatted(u, "(A,I2)", "            SYMMETRY INFORMATION ON PHASE:", phase);
  fio::write_record(u, "            --------------------------------");
  fio::write_record(u, "");
  Echo_Symmetry(phase, u);
  // The extra argument sets this call apart from the one in Echo_Space_Group, which writes the
  // same space group to the listing without it.
  cs::write_spacegroup(at1(Phase_Space_Group, phase), u, true);
  fio::write_record(u, "");
  fio::write_record(u, "       -------------------------------------------------");
  // The block ends with this heading and writes no atom lines, so the site symmetry of the atoms
  // has to be written to the unit directly after it.
  fio::write_formatted(u, "(A,I2)", "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", phase);
  fio::write_record(u, "       -------------------------------------------------");
  fio::write_record(u, "");
}

void Echo_Magnetic_Counts(int phase) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const int jbt = std::abs(f.Jbt);
  // The atom lines carry coefficients C1..C9 only.
  if (f.Isy == -2 && at1(Phase_Symmetry, phase).N_Bas > 9)
    to_both(with_phase(" => Warning! Basis functions 10 to 12 have no coefficients and count with 0 in phase:", phase));
  // The counterpart of the early return in Echo_Phase_Counts: together they give a phase one set
  // of counts, whichever type it has. The warning on basis functions stands before this test and
  // so reaches phases of other types too.
  if (jbt != 1 && jbt != 5) return;
  fio::write_formatted(listing_unit, "(A,I4)", " => Number of atoms: ", f.Nat);
  fio::write_formatted(listing_unit, "(A,I4)", " => Number   of   distance    constraints: ", f.Dis);
  fio::write_formatted(listing_unit, "(A,I4)", " => Number of magnetic moment constraints: ", f.Mom);
}

// Called by Echo_Phase_Header, directly below the phase's name. The notes depend on Jvi, which
// counts here just when More is nonzero.
void detail::Write_Structure_File_Note(int phase) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  if (f.More == 0) return;
  // Stays empty when no case applies, and then no note is written. The cases exclude one another,
  // so the order of the tests does not matter.
  std::string_view text;
  if (f.Jvi == 1) text = " => Schakal File (*.sch) is output for phase:";
  if (f.Jvi == 2) text = " => STRUPLO File (*.sch) is output for phase:";
  // Codes 11 and 12 are accepted with either sign, unlike 1 and 2 above.
  if (std::abs(f.Jvi) == 11 || std::abs(f.Jvi) == 12) text = " => Clusters of overlapped reflections is output for phase:";
  if (!text.empty()) to_both(with_phase(text, phase));
}

}  // namespace tlvr::engine
