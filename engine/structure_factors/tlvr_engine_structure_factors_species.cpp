// The scattering species of every pattern: the lookup of the atoms' Typ in
// the library's X-ray, dispersion, element and magnetic tables, the species
// the control file declares, their echo in the run listing, and the
// interpolation of tabulated scattering factors.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace {

namespace sc = tlvr::scattering_chemistry;
namespace su = tlvr::string_utilities;
namespace fio = tlvr::fortran_io;

// Gives each atom of a phase its species number in Atom_Species and fills the coefficients that
// number points to. Set_Scattering_Tables builds the library tables, finds the phase's atoms and
// runs an X-ray pass, a neutron pass, a magnetic pass or the last two in turn. Each pass looks
// first among the pattern's species, then in a library table, then among the object codes, and
// stops the run when nothing fits. The passes share one running count by reference, saved in
// N_Species, so phases of a pattern are handled in order from the first. The interpolation and
// form-factor functions at the end read stored entries.
constexpr int listing_unit = 7;

using text::pad_to;
using text::trimmed;
std::string left_adjusted(std::string_view s) { return std::string(text::stripped(s)); }
std::string padded(std::string_view s, std::size_t width) { return pad_to(s, width); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Two symbols compared over their four characters.
bool same_symbol(std::string_view a, std::string_view b) { return padded(a, 4) == padded(b, 4); }

void to_listing(std::string_view line) { fio::write_record(listing_unit, line); }
void to_listing_and_screen(std::string_view line) {
  to_listing(line);
  Write_Screen_Line(line);
}

// A table is filled only while it is empty, so repeated calls cost four tests. Both routines that
// look up table rows from outside call this before anything else.
void build_tables() {
  if (sc::xray_ff_table.empty()) sc::fill_xray_ff_table();
  if (sc::dispersion_table.empty()) sc::fill_dispersion_table();
  if (sc::element_table.empty()) sc::fill_element_table();
  if (sc::magnetic_j0_table.empty()) sc::fill_magnetic_ff_tables();
}

// The species 1..n of pattern p whose symbol equals the text, 0 when none.
int find_species(int p, int n, std::string_view symbol) {
  // The lowest number wins when two species carry the same symbol. With n = 0 the loop does not
  // run and the answer is 0.
  for (int j = 1; j <= n; ++j)
    if (same_symbol(Species_Symbol(j, p), symbol)) return j;
  return 0;
}

// A new species of pattern p: the count raised, the run stopped past 16.
int add_species(int& n) {
  // The caller's count itself is raised, and the raised count is the new species' number: with n =
  // 3 the new species is 4.
  ++n;
  if (n > Max_Scattering_Entries) {
    Write_Screen_Line(fio::fmt_apart("(A,I2)", " => Maximum number of chemical species: ", Max_Scattering_Entries));
    Stop_Warning_Box(" Too many chemical species", 1);
  }
  return n;
}

// Positions 1..11 and the symbol of species j from row r of the X-ray table:
// the interleaved a and b, c, f(0) summed as a2 + a1 + a3 + a4 + c, and Z.
void set_xray_coefficients(int j, int p, int r) {
  const sc::Xray_Ff_Row_Type& row = at1(sc::xray_ff_table, r);
  // k = 0 fills positions 1 and 2, k = 3 fills 7 and 8. Species_Form_Factor takes amplitude and
  // exponent in these same pairs, so the layout must change in both places or in neither.
  for (int k = 0; k < 4; ++k) {
    Species_Coeff(2 * k + 1, j, p) = row.a[k];
    Species_Coeff(2 * k + 2, j, p) = row.b[k];
  }
  Species_Coeff(9, j, p) = row.c;
  // At s = 0 every exponential is 1, which leaves the plain sum. Float addition depends on its
  // order, so another order could change the last digits.
  Species_Coeff(10, j, p) = row.a[1] + row.a[0] + row.a[2] + row.a[3] + row.c;
  Species_Coeff(11, j, p) = static_cast<float>(row.z);
  Species_Symbol(j, p) = std::string(trimmed(row.symbol));
}

// An X-ray species from row r, with f' and f'' of the row's element in the
// dispersion column.
void set_xray_species(int j, int p, int r, int column) {
  set_xray_coefficients(j, p, r);
  const int z = at1(sc::xray_ff_table, r).z;
  float fp = 0.0f, fpp = 0.0f;
  // The dispersion table is indexed by Z itself, counted from 1. A Z or a column outside it leaves
  // f' and f'' at zero instead of stopping the run.
  if (z >= 1 && z <= sc::dispersion_table_rows && column >= 1 && column <= sc::dispersion_columns) {
    const sc::Dispersion_Row_Type& d = at1(sc::dispersion_table, z);
    fp = at1(d.f_prime, column);
    fpp = at1(d.f_double_prime, column);
  }
  Species_Dfp(j, p) = fp;
  Species_Dfpp(j, p) = fpp;
}

// The echo of an X-ray species: its symbol in upper case, positions 1..11,
// f' and f''.
std::string xray_echo(int j, int p, std::string_view symbol) {
  std::array<float, 13> v{};
  for (int i = 1; i <= 11; ++i) v[i - 1] = Species_Coeff(i, j, p);
  v[11] = Species_Dfp(j, p);
  v[12] = Species_Dfpp(j, p);
  return fio::fmt_apart("(1X,A4,1X,13F9.4)", su::u_case(padded(symbol, 4)), v);
}

// The argument first is where a block of seven starts: 1 for <j0>, 8 for <j2>, 15 for <j4>, 22 for
// <j6>. So first = 15 prints positions 15 to 21.
std::string magnetic_echo(std::string_view lead, int j, int p, int first) {
  std::array<float, 7> v{};
  for (int i = 0; i < 7; ++i) v[i] = Species_Coeff(first + i, j, p);
  return fio::fmt_apart("(A,7F9.4)", lead, v);
}

void clear_coefficients(int j, int p) {
  for (int i = 1; i <= Scattering_Table_Size; ++i) Species_Coeff(i, j, p) = 0.0f;
}

// The name of a magnetic atom written with a magnetic-ion code: its
// characters 2 and 3, a digit in second place blanked.
std::string ion_name(std::string_view name) {
  // "MFE3" gives "FE", while "MV3" first gives "V3" and then "V".
  std::string out = padded(name, 4).substr(1, 2);
  if (is_digit(out[1])) out[1] = ' ';
  return std::string(trimmed(out));
}

// The chemical key of an object from its label: the first two characters, a
// digit in second place blanked.
std::string object_key(std::string_view label) {
  // "Fe2" gives "Fe" and "O1" gives "O".
  std::string key = padded(label, 2);
  if (is_digit(key[1])) key[1] = ' ';
  return std::string(trimmed(key));
}

// Fills slot 1 of Atom_Species for atoms i0 + 1 to i0 + nat. The sign carries meaning: j for an
// ordinary atom, -j for an object whose species is j. A species is echoed when it is added, an
// object at each atom that uses it.
void xray_phase(int p, int i0, int nat, int n_user, int column, bool electrons, bool magnetic_phase, int& n) {
  to_listing("");
  to_listing(" => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  to_listing("");
  if (electrons) {
    to_listing(
        "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 } ");
    to_listing("    for calculating Electron Diffraction Scattering Factors.");
    to_listing(
        "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= "
        "Sum{a(i)exp(-b(i)*s^2)}+c  ");
    to_listing("");
  }
  for (int i = i0 + 1; i <= i0 + nat; ++i) {
    // The species declared by the user hold numbers 1 to n_user, so the search must cover them and
    // new ones must follow: with n = 0 and n_user = 2 the first new species is 3.
    n = std::max(n, n_user);
    const std::string& typ = Atom_Parameters.Atom_Type[zero_based(i)];
    std::string name = su::l_case(left_adjusted(typ));
    const int nt = Atom_Parameters.N_t[zero_based(i)];
    // In a magnetic phase, atoms with N_t 1 or 3 carry a magnetic-ion code as their type, so the
    // chemical symbol has to be cut out before the lookup.
    if (magnetic_phase && (nt == 1 || nt == 3)) name = ion_name(name);
    if (const int j = find_species(p, n, name); j > 0) {
      Atom_Species(i, 1, p) = j;
      continue;
    }
    if (const int r = sc::xray_ff_row_of(padded(name, 4)); r > 0) {
      const int j = add_species(n);
      Atom_Species(i, 1, p) = j;
      set_xray_species(j, p, r, column);
      // Species_Form_Factor adds f' to fx before it forms Z - fx, so a value left here would shift
      // the electron scattering factor.
      if (electrons) Species_Dfp(j, p) = Species_Dfpp(j, p) = 0.0f;
      to_listing(xray_echo(j, p, Species_Symbol(j, p)));
      continue;
    }
    // Object codes are tried only after both lookups fail, so a type that is also an X-ray symbol
    // counts as an atom. Codes above 8 go on to the stop below.
    const int code = Object_Code_Index(typ);
    if (code >= 1 && code <= 8) {
      // The type of an object holds its code, so the chemical species has to come from the atom's
      // label.
      const std::string key = su::l_case(object_key(Atom_Parameters.Atom_Label[zero_based(i)]));
      const std::string object_line = " " + padded(Object_Code[code - 1], 4) + "   Form-factor of an user-supplied object";
      int j = find_species(p, n, key);
      bool chemical = j > 0;
      if (j > 0) {
        Atom_Species(i, 1, p) = -j;
      } else {
        // Defaults for an object without a chemical species: all coefficients zero and f' = 1,
        // which makes the X-ray form factor 1 at any angle. A table row found for the key
        // overwrites them. Without one the symbol stays blank, so the next such object does not
        // find this entry and takes a new one.
        j = add_species(n);
        clear_coefficients(j, p);
        Species_Symbol(j, p).clear();
        Species_Dfp(j, p) = 1.0f;
        Species_Dfpp(j, p) = 0.0f;
        if (const int r = sc::xray_ff_row_of(padded(key, 4)); r > 0) {
          set_xray_species(j, p, r, column);
          chemical = true;
        }
        Atom_Species(i, 1, p) = -j;
      }
      to_listing(object_line);
      if (chemical) {
        to_listing(" => X-ray chemical Species form-factor associated to the object:");
        to_listing(xray_echo(j, p, key));
      }
      continue;
    }
    to_listing_and_screen(" => Scattering coefficients NOT FOUND for *" + padded(typ, 4) + "*");
    Stop_Warning_Box(" Some scattering coefficients NOT FOUND", 1);
  }
}

// Works like xray_phase, but Species_Dfp holds the Fermi length here, not f'. Slot 1 of
// Atom_Species is filled with the same sign rule.
void neutron_phase(int p, int i0, int nat, int n_user, bool magnetic_phase, int& n) {
  to_listing(" => Scattering lengths:");
  to_listing("");
  for (int i = i0 + 1; i <= i0 + nat; ++i) {
    n = std::max(n, n_user);
    const std::string& typ = Atom_Parameters.Atom_Type[zero_based(i)];
    std::string name = left_adjusted(typ);
    const int nt = Atom_Parameters.N_t[zero_based(i)];
    if (magnetic_phase && (nt == 1 || nt == 3)) name = ion_name(name);
    if (const int j = find_species(p, n, name); j > 0) {
      Atom_Species(i, 1, p) = j;
      continue;
    }
    // Only two characters, in upper case, choose the element, so "Fe" and "FE" find the same row.
    // The species search above does compare case, so these two spellings take two species with
    // equal lengths.
    const std::string element = su::u_case(padded(name, 2));
    const auto row = std::find_if(sc::element_table.begin(), sc::element_table.end(),
                                  [&](const sc::Element_Row_Type& e) { return padded(e.symbol, 2) == element; });
    if (row != sc::element_table.end()) {
      const int j = add_species(n);
      Atom_Species(i, 1, p) = j;
      Species_Dfp(j, p) = row->fermi_length;
      Species_Symbol(j, p) = name;
      to_listing(fio::fmt_apart("(1X,A4,1X,F8.4)", padded(name, 4), row->fermi_length));
      continue;
    }
    const int code = Object_Code_Index(typ);
    // Unlike the X-ray pass, this accepts every object code, the magnetic ones included.
    if (code >= 1) {
      const std::string& label = Atom_Parameters.Atom_Label[zero_based(i)];
      const std::string key = su::u_case(object_key(label));
      int j = find_species(p, n, key);
      const bool reused = j > 0;
      bool chemical = reused;
      if (!reused) {
        j = add_species(n);
        clear_coefficients(j, p);
        Species_Dfpp(j, p) = 0.0f;
        const std::string wanted = padded(key, 2);
        const auto found = std::find_if(sc::element_table.begin(), sc::element_table.end(),
                                        [&](const sc::Element_Row_Type& e) { return padded(e.symbol, 2) == wanted; });
        if (found != sc::element_table.end()) {
          Species_Dfp(j, p) = found->fermi_length;
          Species_Symbol(j, p) = std::string(trimmed(found->symbol));
          chemical = true;
        } else {
          // An object whose label names no element gets length zero and no symbol, and the run
          // goes on.
          Species_Dfp(j, p) = 0.0f;
          Species_Symbol(j, p).clear();
        }
      }
      Atom_Species(i, 1, p) = -j;
      // The code chooses only the wording of the listing here; the stored values do not depend on
      // it.
      const bool nuclear = code <= 8;
      to_listing(" " + padded(label, 6) + "   " + padded(Object_Code[code - 1], 4) + " " +
                 (nuclear ? "  Form-factor of an user-supplied object" : "  User-supplied Refinable Magnetic Form-factor  "));
      if (chemical)
        to_listing(fio::fmt_apart(
            "(A,A4,1X,F9.4)",
            nuclear ? " => Fermi length of the Chemical Species of the object: " : " => Associated Fermi length: ",
            padded(key, 4), Species_Dfp(j, p)));
      continue;
    }
    to_listing_and_screen(" => scattering length NOT FOUND for *" + padded(name, 4) + "*");
    Stop_Warning_Box(" Some scattering length NOT FOUND", 1);
  }
}

// The magnetic-ion key of an object from its label: "M" and the label's first
// three characters, or "M", its first character and the digit in its second
// place; upper case.
std::string magnetic_key(std::string_view label) {
  // "Fe3" gives "MFE3". "V4" has its digit in second place and gives "MV4 ", again four
  // characters, as the table lookup gets them.
  const std::string l = padded(label, 3);
  std::string key = is_digit(l[1]) ? std::string("M") + l[0] + l[1] + ' ' : "M" + l;
  return su::u_case(key);
}

// Writes slot 2 of Atom_Species, so the nuclear species that neutron_phase put in slot 1 stays.
// The count n goes on from that pass, and both kinds share the pattern's species list.
void magnetic_pass(int p, int i0, int nat, int n_user, int& n) {
  to_listing("");
  to_listing(" => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  to_listing("");
  for (int i = i0 + 1; i <= i0 + nat; ++i) {
    n = std::max(n, n_user);
    const std::string& typ = Atom_Parameters.Atom_Type[zero_based(i)];
    if (const int j = find_species(p, n, typ); j > 0) {
      Atom_Species(i, 2, p) = j;
      continue;
    }
    if (const int r = sc::magnetic_j0_row_of(padded(typ, 4)); r > 0) {
      const int j = add_species(n);
      Atom_Species(i, 2, p) = j;
      const sc::Magnetic_Ff_Row_Type& row = at1(sc::magnetic_j0_table, r);
      for (int k = 0; k < 7; ++k) Species_Coeff(k + 1, j, p) = row.coeff[k];
      Species_Symbol(j, p) = std::string(trimmed(row.code));
      // A magnetic species has neither a Fermi length nor dispersion, so both fields are set to
      // zero.
      Species_Dfp(j, p) = Species_Dfpp(j, p) = 0.0f;
      to_listing(magnetic_echo(" " + padded(row.code, 4) + " ", j, p, 1));
      continue;
    }
    const std::string key = magnetic_key(Atom_Parameters.Atom_Label[zero_based(i)]);
    const int code = Object_Code_Index(typ);
    // Slot 2 of Atom_Species is left as it was for these atoms.
    if (code >= 10) continue;  // the multipolar models set themselves up
    if (code == 9) {
      if (const int j = find_species(p, n, key); j > 0) {
        Atom_Species(i, 2, p) = -j;
        to_listing(" => Spin component of the magnetic moment <j0> :");
        to_listing(magnetic_echo(" " + padded(Species_Symbol(j, p), 4) + " ", j, p, 1));
        continue;
      }
      if (const int r = sc::magnetic_j0_row_of(key); r > 0) {
        const int j = add_species(n);
        Atom_Species(i, 2, p) = -j;
        const std::string symbol = padded(at1(sc::magnetic_j0_table, r).code, 4);
        for (int k = 0; k < 7; ++k) Species_Coeff(k + 1, j, p) = at1(sc::magnetic_j0_table, r).coeff[k];
        // The <j2> and <j4> tables are read with the row number of <j0>, and only up to row 97.
        // The <j6> table starts later: its row is r less the offset, and the test keeps that
        // between 1 and its row count.
        const bool j2_j4 = r < 98;
        const bool j6 = r > sc::magnetic_j6_offset && r - sc::magnetic_j6_offset <= sc::magnetic_j6_rows;
        if (j2_j4) {
          for (int k = 0; k < 7; ++k) {
            // k runs from 0 to 6, so <j2> fills positions 8 to 14 and <j4> fills 15 to 21; <j6>
            // follows in 22 to 28.
            Species_Coeff(k + 8, j, p) = at1(sc::magnetic_j2_table, r).coeff[k];
            Species_Coeff(k + 15, j, p) = at1(sc::magnetic_j4_table, r).coeff[k];
          }
        }
        if (j6)
          for (int k = 0; k < 7; ++k)
            Species_Coeff(k + 22, j, p) = at1(sc::magnetic_j6_table, r - sc::magnetic_j6_offset).coeff[k];
        Species_Symbol(j, p) = std::string(trimmed(symbol));
        Species_Dfp(j, p) = Species_Dfpp(j, p) = 0.0f;
        to_listing(" MPOL   Magnetic Form-factor of an user-supplied object");
        const std::string lead = " " + symbol + " ";
        to_listing(magnetic_echo(lead + "<j0>: ", j, p, 1));
        if (j2_j4) {
          to_listing(magnetic_echo(lead + "<j2>: ", j, p, 8));
          to_listing(magnetic_echo(lead + "<j4>: ", j, p, 15));
        }
        if (j6) to_listing(magnetic_echo(lead + "<j6>: ", j, p, 22));
        continue;
      }
    }
    // Code 9 also ends here when its label gives no known ion. The message names the type, not the
    // label.
    to_listing_and_screen(" => Scattering coefficients NOT FOUND for *" + padded(typ, 4) + "*");
    Stop_Warning_Box(" Some scattering coefficients NOT FOUND", 1);
  }
}

}  // namespace

// Returns the place in Object_Code counted from 1, or 0 for no object; case counts. The passes
// test ranges of this number (1 to 8, 9, 10 and up), so the order of Object_Code must not change.
int Object_Code_Index(std::string_view typ) {
  const std::string_view t = trimmed(typ);
  for (std::size_t k = 0; k < Object_Code.size(); ++k)
    if (t == Object_Code[k]) return static_cast<int>(k) + 1;
  return 0;
}

void Set_Scattering_Tables(int pattern, int phase, int nat, int n_user, int column, int jtyp) {
  build_tables();
  const int p = pattern;
  int i0 = 0;
  // Atoms of all phases lie one after another. With 4 and 6 atoms in the first two phases, i0 is
  // 10 for the third and its first atom is 11.
  for (int k = 1; k < phase; ++k) i0 += at1(Phase_Flags, k).Nat;
  nat = std::clamp(nat, 0, Max_Atoms - i0);
  n_user = std::clamp(n_user, 0, Max_Scattering_Entries);
  // Phase 1 starts the pattern's list afresh; later phases continue it and reuse its species.
  int n = phase == 1 ? 0 : N_Species(p);
  const int jbt = std::abs(at1(Phase_Flags, phase).Jbt);
  const bool magnetic_phase = jbt == 10 || jbt == 15;
  to_listing(" => Scattering coefficients from internal table");
  to_listing("");
  // Types 1 and 3 take the neutron and magnetic route, and any other type takes the X-ray route,
  // with 4 meaning electrons.
  if (jtyp != 1 && jtyp != 3) {
    xray_phase(p, i0, nat, n_user, column, jtyp == 4, magnetic_phase, n);
    N_Species(p) = n;
    return;
  }
  // Jbt 1 and 5 skip the nuclear pass and get magnetic species only. Jbt 10 and 15 run both
  // passes; the others end after the nuclear one.
  if (jbt != 1 && jbt != 5) {
    neutron_phase(p, i0, nat, n_user, magnetic_phase, n);
    N_Species(p) = n;
    if (!magnetic_phase) return;
  }
  magnetic_pass(p, i0, nat, n_user, n);
  N_Species(p) = n;
}

// Fills the coefficients of a species the user declared by symbol. The symbol is replaced by the
// table's spelling, while f' and f'' are left as they are.
void Set_User_Scattering(int j, int p) {
  build_tables();
  const std::string declared = Species_Symbol(j, p);
  const std::string s = su::l_case(declared);
  const int r = sc::xray_ff_row_of(padded(s, 4));
  if (r == 0) {
    to_listing_and_screen(" => Scattering coefficients NOT FOUND for *" + padded(declared, 4) + "*");
    Stop_Warning_Box(" Some scattering coefficients NOT FOUND", 1);
    return;
  }
  set_xray_coefficients(j, p, r);
}

// With an empty table the caller's value is left unchanged. Outside the table the nearer end value
// is used, without extrapolation.
void Interpolate_Scattering_Table(int p, float x, int j, float& value) {
  const Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(j, p);
  const int n = std::clamp(e.Count, 0, Scattering_Table_Size);
  if (n == 0) return;
  const auto S = [&](int i) { return e.Table_X[zero_based(i)]; };
  const auto V = [&](int i) { return e.Table_Y[zero_based(i)]; };
  if (x <= S(1)) {
    value = V(1);
    return;
  }
  if (x >= S(n)) {
    value = V(n);
    return;
  }
  for (int i = 1; i < n; ++i) {
    // This test also means S(i) < S(i + 1), so the divisor below is never zero. For S = 0.1, 0.2,
    // V = 10, 6 and x = 0.15 the result is 10 + 0.05 * (-40) = 8.
    if (S(i) <= x && x < S(i + 1)) {
      value = V(i) + (x - S(i)) * ((V(i + 1) - V(i)) / (S(i + 1) - S(i)));
      return;
    }
  }
  // Abscissas that do not increase: the end value nearest to x.
  value = std::fabs(x - S(1)) <= std::fabs(x - S(n)) ? V(1) : V(n);
}

float Species_Form_Factor(int j, int p, float ss, bool electron) {
  const std::array<float, Scattering_Table_Size>& c = Additional_Scattering.Entry(j, p).Table_Y;
  float f = c[0] * std::exp(-c[1] * ss) + c[2] * std::exp(-c[3] * ss) + c[4] * std::exp(-c[5] * ss) +
            c[6] * std::exp(-c[7] * ss) + c[8] + Species_Dfp(j, p);
  // Needs ss above zero. c[10] is position 11, the Z stored by set_xray_coefficients: Z = 6, f = 2
  // and ss = 0.25 give 0.023934 * 4 / 0.25 = 0.382944.
  if (electron) f = 0.023934f * (c[10] - f) / ss;
  return f;
}

}  // namespace tlvr::engine
