// The supercell search input: its three dialogs and the positional .sat file.
// The dialogs read their fields in free form; counts that are blank, do not
// read or are zero take their defaults silently, only the cell and the
// wavelength are refused with a message.
#include "supercell_input.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "propagation_vector_input.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

constexpr const char* DIALOG_TITLE = "Input parameters for SuperCell";
constexpr const char* MESSAGE_TITLE = "Vantor message:";
constexpr std::size_t TITLE_LENGTH = 80;
// Limits only the title offered in the dialog; the user may lengthen it there up to TITLE_LENGTH.
constexpr std::size_t MAIN_TITLE_LENGTH = 64;

// ---- dialog items

rw::Dialog_t label(const std::string& text, int x, int y, int width = 0) {
  return {.kind = rw::DI_STATIC, .label = text, .x = x, .y = y, .width = width};
}
rw::Dialog_t edit(const std::string& text, int x, int y, int width = 40) {
  return {.kind = rw::DI_EDIT, .text = text, .x = x, .y = y, .width = width, .height = 10};
}
// A value shown as the program shows every number of a field, integers too.
rw::Dialog_t number(float value, int x, int y, int width = 40) {
  return edit(transf_variable_text_formate(value), x, y, width);
}
rw::Dialog_t group(const std::string& text, int x, int y, int width, int height) {
  return {.kind = rw::DI_GROUP, .label = text, .x = x, .y = y, .width = width, .height = height};
}
rw::Dialog_t choice(int kind, const std::string& text, bool on, int x, int y, int width) {
  return {.kind = kind, .label = text, .value = on ? 1 : 0, .x = x, .y = y, .width = width};
}
rw::Dialog_t button(int kind, int x, int y) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y};
}

// Shows the dialog; true when confirmed.
bool confirmed(std::vector<rw::Dialog_t>& items, int width, int height) {
  // The vector is passed on by reference because the typed texts and set buttons are read back
  // from the same items afterwards.
  return show_dialog(items, DIALOG_TITLE, menu_module().fenetre_principale, 0.2f, 0.2f, width, height) == rw::IDOK;
}

// The number (from 1) of the set button among `count` radio buttons from
// item `first`; nothing when none is set.
std::optional<int> chosen(const std::vector<rw::Dialog_t>& items, int first, int count) {
  // Item numbers count from 1, hence first - 1. With first = 11 and count = 2 it looks at
  // items[10] and items[11]; if the second is set, the result is 2. The first set button wins.
  for (int k = 0; k < count; ++k)
    if (items[static_cast<std::size_t>(first - 1 + k)].value == 1) return k + 1;
  return std::nullopt;
}

// A blank field reads as `blank`.
std::string or_blank(const std::string& text, const char* blank) { return trimmed(text).empty() ? blank : text; }

// An integer field; `fallback` when it does not read.
int integer_or(const std::string& text, int fallback) {
  int v = 0;
  return read_integer(text, v) ? v : fallback;
}
float real_or(const std::string& text, float fallback) {
  float v = 0.0f;
  return read_real(text, v) ? v : fallback;
}

// The title: trailing blanks dropped, at most 80 characters.
std::string title_of(const std::string& text) {
  std::string t = trimmed(text);
  // The cut can fall just after a blank, so the text is trimmed once more on return.
  if (t.size() > TITLE_LENGTH) t.resize(TITLE_LENGTH);
  return trimmed(t);
}

// The x values of the last pattern held (the points selected or the peaks
// found): the first `count`, never more than the pattern holds.
std::vector<float> observed_positions(int count) {
  std::vector<float> x;
  const int p = last_pattern();
  // No count, no pattern or a pattern number outside the tables gives an empty list, and the file
  // then has no position lines. Otherwise a count of 30 on a pattern of 12 points gives 12 values.
  if (count <= 0 || p < 1 || p > vp.X.columns() || p > vp.nombre_de_points.size()) return x;
  const int n = std::min(count, points_of(p));
  for (int i = 1; i <= n; ++i) x.push_back(vp.X(i, p));
  return x;
}

// Builds the whole file as text from the record and the last pattern. Values are found by their
// place, so the order of the lines, headings included, must be kept. After the positions the text
// splits on K_VT: 0 writes the index limits, trials and tolerances and returns, any other value
// writes the lattice, axis and condition lines.
std::string sat_text(const Supercell_Parameters& s) {
  const auto line = [](const std::string& text) { return text + "\n"; };
  std::string t = line(trimmed(s.title));
  t += line("! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT");
  t += line(fio::fmt("(1X,I4,1X,F7.3,1X,I3,7X,I1,22X,I1,21X,I1)", s.Nobser, s.TOL, s.Nsol, s.Idat, s.Ind, s.K_VT));
  t += line("!    a          b         c         alpha       beta      gamma   Wavelength");
  const auto& c = s.cell;
  t += line(fio::fmt("(1X,F9.5,5(2X,F9.5),2X,F8.5)", c[0], c[1], c[2], c[3], c[4], c[5], s.wavelength));
  // Only the heading follows Idat. The positions below it are written as the pattern holds them,
  // without conversion, so Idat has to match the pattern's own x unit.
  t += line(s.Idat == 1 ? "! 2*theta (deg.)" : "! 1/d (A-1)");
  for (float x : observed_positions(s.Nobser)) t += line(fio::fmt("(F9.5)", x));
  if (s.K_VT == 0) {
    t += line("!     IAmax   IBmax   ICmax");
    t += line(fio::fmt("(3(5X,I3))", s.IAmax, s.IBmax, s.ICmax));
    t += line("!     NTRIALS  CSYSTEM");
    t += line(fio::fmt("(2(5X,I4))", s.NTRIALS, s.CSYSTEM));
    t += line("! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA");
    const auto& d = s.delta;
    t += line(fio::fmt("(3(2X,F7.4),3(5X,F7.4))", d[0], d[1], d[2], d[3], d[4], d[5]));
    return t;
  }
  t += line("!     Lattice_Type   Harmonics");
  t += line(fio::fmt("(2(10X,I2))", s.Lattice_Type, s.Harmonics));
  t += line("!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions");
  const auto& f = s.conditions;
  // Eight fields of two columns: the axis, the six flags, then Conditions. Axis 1 with only z=0
  // set and no limits is written as 1 0 1 0 0 0 0 0.
  t += line(fio::fmt("(2X,8I2)", s.axe, f[0], f[1], f[2], f[3], f[4], f[5], s.Conditions));
  // The limits and divisions are present only when Conditions is 1, so the flag on the line above
  // tells whether these four lines follow.
  if (s.Conditions == 1) {
    t += line("! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max");
    const auto& k = s.k_limits;
    // The limits are stored in pairs, minimum then maximum, for x, y and z in turn.
    t += line(fio::fmt("(F8.2,F8.2,2(4X,F8.2,F8.2))", k[0], k[1], k[2], k[3], k[4], k[5]));
    t += line("!    ndiv_a  ndiv_b  ndiv_c");
    t += line(fio::fmt("(3(4X,I4))", s.ndiv[0], s.ndiv[1], s.ndiv[2]));
  }
  t += line("! R_admis (max. value)");
  t += line(fio::fmt("(2X,F6.3)", s.R_admis));
  return t;
}

}  // namespace

Supercell_Parameters& supercell_parameters() {
  static Supercell_Parameters parameters;
  return parameters;
}

// The steps are linked by vp.click_on_ok: each dialog clears it before opening and sets it only
// after storing its fields, so a cancel or a refused field in either dialog ends the command
// without a file. The first dialog must come first because it sets K_VT, which picks the second.
// What the first one stored stays in the record even when the second is cancelled.
void save_as_supercell_file() {
  dialog_box_supercell();
  if (!vp.click_on_ok) return;
  if (supercell_parameters().K_VT == 0) dialog_box_kvt_0();
  else dialog_box_kvt_1();
  if (vp.click_on_ok) create_sat_file();
}

// Returns 1 for a field to refuse and 0 for a good one. Text that does not read, zero, negative
// numbers and values below 0.0001 are all refused.
int verif_edit_box(const std::string& text) {
  float v = 0.0f;
  return !read_real(text, v) || v < 1.0e-4f ? 1 : 0;
}

// ---- the general part and the parent cell

void dialog_box_supercell() {
  Supercell_Parameters& s = supercell_parameters();
  // An unset cell starts as 5 A and 90 degrees. These values go into the record itself, so they
  // remain there after a cancel.
  for (int k = 0; k < 6; ++k)
    if (s.cell[static_cast<std::size_t>(k)] < 0.001f) s.cell[static_cast<std::size_t>(k)] = k < 3 ? 5.0f : 90.0f;
  s.wavelength = shown_wavelength(s.wavelength);
  // The title offered comes from the legend at each opening, not from s.title, so a title edited
  // in an earlier use is not shown again.
  std::string main_title = vp.legend_main.text;
  if (main_title.size() > MAIN_TITLE_LENGTH) main_title.resize(MAIN_TITLE_LENGTH);
  const auto& c = s.cell;
  std::vector<rw::Dialog_t> items{
      label("* line_1: TITLE", 10, 10, 60),
      edit(main_title, 75, 10, 200),
      label("* line_2:", 10, 32),
      label("NOBS:", 20, 43, 30),
      number(static_cast<float>(vp.selected_points_number), 55, 43),
      label("TOL:", 110, 43, 25),
      number(s.TOL, 140, 43, 50),
      label("NSOL:", 205, 43, 30),
      number(static_cast<float>(s.Nsol), 240, 43),
      group("IDAT:", 20, 54, 120, 35),
      choice(rw::DI_RADIO, "1: 2Theta (deg)", vp.X_space == 1 && vp.data_2theta, 50, 65, 85),
      choice(rw::DI_RADIO, "2: 1/d (A-1)", vp.X_space == 5, 50, 75, 85),
      group("IND:", 150, 54, 120, 45),
      choice(rw::DI_RADIO, "triclinic", true, 180, 65, 85),
      choice(rw::DI_RADIO, "monoclinic", false, 180, 75, 85),
      choice(rw::DI_RADIO, "orthorhombic", false, 180, 85, 85),
      group("KVT:", 280, 54, 110, 35),
      choice(rw::DI_RADIO, "0: commensurate", true, 310, 65, 75),
      choice(rw::DI_RADIO, "1: incommensurate", false, 310, 75, 75),
      label("* line_3: Cell parameters and wavelength:", 10, 107, 200),
      label("a (A):", 20, 118, 45),
      number(c[0], 68, 118, 50),
      label("b (A):", 125, 118, 45),
      number(c[1], 173, 118, 50),
      label("c (A):", 230, 118, 45),
      number(c[2], 278, 118, 50),
      label("Alfa (\xB0):", 20, 129, 45),
      number(c[3], 68, 129, 50),
      label("Beta (\xB0):", 125, 129, 45),
      number(c[4], 173, 129, 50),
      label("Gamma (\xB0):", 230, 129, 45),
      number(c[5], 278, 129, 50),
      label("wavelength (A):", 20, 140, 60),
      number(s.wavelength, 85, 140, 50),
      button(rw::DI_OK, 150, 165),
      button(rw::DI_CANCEL, 250, 165),
  };
  // Cleared before the dialog so that a value left true by an earlier dialog cannot be taken for
  // this one's confirmation.
  vp.click_on_ok = false;
  if (!confirmed(items, 400, 185)) return;
  // Item numbers are positions in the list above, counted from 1: the title is 2, the first IDAT
  // button 11, the cell fields 22 to 32 and the wavelength 34. Adding or moving an item shifts the
  // numbers used below without any error from the compiler.
  auto text = [&items](int item) { return items[static_cast<std::size_t>(item - 1)].text; };

  s.title = title_of(text(2));
  s.Nobser = integer_or(text(5), 0);
  // A field that does not read also arrives here as 0, so both cases end as one observation.
  if (s.Nobser == 0) s.Nobser = 1;
  s.TOL = real_or(text(7), 0.0f);
  if (s.TOL < 1.0e-5f) s.TOL = 0.03f;
  s.Nsol = integer_or(text(9), 0);
  if (s.Nsol <= 0) s.Nsol = 5;
  // On a pattern whose x unit is neither of the two offered, the dialog opens with no IDAT button
  // set. If the user leaves it so, the value held before stays.
  s.Idat = chosen(items, 11, 2).value_or(s.Idat);
  s.Ind = chosen(items, 14, 3).value_or(s.Ind);
  // The buttons count from 1 and K_VT from 0: button 1, commensurate, stores 0.
  if (const auto k = chosen(items, 18, 2)) s.K_VT = *k - 1;

  // The cell and the wavelength are stored together once all seven pass.
  static const std::array<const char*, 7> refusals{
      "! Erroneous A parameter value !",    "! Erroneous B parameter value !",    "! Erroneous C parameter value !",
      "! Erroneous Alfa parameter value !", "! Erroneous Beta parameter value !", "! Erroneous Gamma parameter value !",
      "! Erroneous Wavelength value !"};
  std::array<float, 7> values{};
  for (int k = 0; k < 7; ++k) {
    const std::string& field = text(22 + 2 * k);
    // The first bad field ends the dialog with its own message: for beta, k is 4, the field is
    // item 30 and the text refusals[4]. The title, counts and choices above are already stored by
    // then, while the cell and the wavelength keep their old values.
    if (verif_edit_box(field) != 0) {
      vp.info_box = message_box(refusals[static_cast<std::size_t>(k)], MESSAGE_TITLE, rw::MB_ICONEXCLAMATION);
      return;
    }
    read_real(field, values[static_cast<std::size_t>(k)]);
  }
  std::copy_n(values.begin(), 6, s.cell.begin());
  s.wavelength = values[6];
  // Set last, so that the refusal above returns with the flag still false and
  // save_as_supercell_file stops.
  vp.click_on_ok = true;
}

// ---- the commensurate search

void dialog_box_kvt_0() {
  Supercell_Parameters& s = supercell_parameters();
  for (int* m : {&s.IAmax, &s.IBmax, &s.ICmax})
    if (*m == 0) *m = 5;
  const auto& d = s.delta;
  std::vector<rw::Dialog_t> items{
      label("=> Input parameter for a commensurate SuperCell search:", 10, 10, 300),
      label("* line_5:", 10, 32),
      label("i_Amax:", 20, 43, 40),
      number(static_cast<float>(s.IAmax), 60, 43),
      label("i_Bmax:", 110, 43, 40),
      number(static_cast<float>(s.IBmax), 150, 43),
      label("i_Cmax:", 200, 43, 40),
      number(static_cast<float>(s.ICmax), 240, 43),
      label("* line_6:", 10, 65),
      label("NTRIALS:", 20, 76, 40),
      number(static_cast<float>(s.NTRIALS), 65, 76),
      group("CSYSTEM:", 110, 76, 150, 85),
      choice(rw::DI_RADIO, "1: triclinic", true, 150, 87, 100),
      choice(rw::DI_RADIO, "2: monoclinic", false, 150, 97, 100),
      choice(rw::DI_RADIO, "3: orthorhombic", false, 150, 107, 100),
      choice(rw::DI_RADIO, "4: tetragonal", false, 150, 117, 100),
      choice(rw::DI_RADIO, "5: rhomboedric", false, 150, 127, 100),
      choice(rw::DI_RADIO, "6: hexagonal", false, 150, 137, 100),
      choice(rw::DI_RADIO, "7: cubic", false, 150, 147, 100),
      label("* line_7:", 10, 179),
      label("delta_A:", 20, 190, 55),
      number(d[0], 78, 190),
      label("delta_B:", 122, 190, 55),
      number(d[1], 180, 190),
      label("delta_C:", 224, 190, 55),
      number(d[2], 282, 190),
      label("delta_Alfa:", 20, 201, 55),
      number(d[3], 78, 201),
      label("delta_Beta:", 122, 201, 55),
      number(d[4], 180, 201),
      label("delta_Gamma:", 224, 201, 55),
      number(d[5], 282, 201),
      button(rw::DI_OK, 100, 226),
      button(rw::DI_CANCEL, 200, 226),
  };
  vp.click_on_ok = false;
  if (!confirmed(items, 350, 246)) return;
  auto text = [&items](int item) { return items[static_cast<std::size_t>(item - 1)].text; };
  // Blank counts read as 1; a count that does not read or is 0 is 1.
  auto count = [&text](int item) {
    const int v = integer_or(or_blank(text(item), "1"), 0);
    return v == 0 ? 1 : v;
  };
  // The default depends on where it is applied: an unset limit is offered as 5 when the dialog
  // opens, but a field the user empties is stored as 1.
  s.IAmax = count(4);
  s.IBmax = count(6);
  s.ICmax = count(8);
  s.NTRIALS = count(11);
  s.CSYSTEM = chosen(items, 13, 7).value_or(s.CSYSTEM);
  // The six tolerances sit in every second item from 22 to 32. One that does not read becomes 0
  // without a message.
  for (int k = 0; k < 6; ++k) s.delta[static_cast<std::size_t>(k)] = real_or(text(22 + 2 * k), 0.0f);
  vp.click_on_ok = true;
}

// ---- the incommensurate search

void dialog_box_kvt_1() {
  Supercell_Parameters& s = supercell_parameters();
  // A reference into the record, used to fill the fields. The even entries are the lower limits
  // and the odd ones the upper limits.
  const auto& k = s.k_limits;
  std::vector<rw::Dialog_t> items{
      label("=> Input parameters for a incommensurate supercell search:", 10, 10, 300),
      label("* line_5:", 10, 32),
      group("ILAT:", 20, 43, 195, 65),
      choice(rw::DI_RADIO, "1. primitive lattice", true, 50, 54, 160),
      choice(rw::DI_RADIO, "2. rhomboedral lattice on hexagonal indices", false, 50, 64, 160),
      choice(rw::DI_RADIO, "3. F-centered lattice", false, 50, 74, 160),
      choice(rw::DI_RADIO, "4. I-centered lattice", false, 50, 84, 160),
      choice(rw::DI_RADIO, "5. C-centered lattice", false, 50, 94, 160),
      label("N_harmonic:", 225, 43, 50),
      number(static_cast<float>(s.Harmonics), 275, 43),
      label("* line_6:", 10, 115),
      group("IAXE:", 20, 126, 75, 45),
      // Narrower than the group so that they stay clear of the check boxes.
      choice(rw::DI_RADIO, "1. K // a*", true, 50, 137, 45),
      choice(rw::DI_RADIO, "2. K // b*", false, 50, 147, 45),
      choice(rw::DI_RADIO, "3. K // c*", false, 50, 157, 45),
      choice(rw::DI_CHECK, "Kx = Ky", false, 100, 136, 45),
      choice(rw::DI_CHECK, "Ky = Kz", false, 100, 146, 45),
      choice(rw::DI_CHECK, "Kx = Kz", false, 100, 156, 45),
      choice(rw::DI_CHECK, "Kx = 0.", false, 150, 136, 45),
      choice(rw::DI_CHECK, "Ky = 0.", false, 150, 146, 45),
      choice(rw::DI_CHECK, "Kz = 0.", false, 150, 156, 45),
      choice(rw::DI_CHECK, "ICOND", false, 225, 125, 50),
      label("* line_7:", 10, 177),
      label("Kx_min:", 20, 188, 40),
      number(k[0], 60, 188),
      label("Ky_min:", 110, 188, 40),
      number(k[2], 150, 188),
      label("Kz_min:", 200, 188, 40),
      number(k[4], 240, 188),
      label("Kx_max:", 20, 199, 40),
      number(k[1], 60, 199),
      label("Ky_max:", 110, 199, 40),
      number(k[3], 150, 199),
      label("Kz_max:", 200, 199, 40),
      number(k[5], 240, 199),
      label("* line_8:", 10, 221),
      label("N_div_a:", 20, 232, 40),
      number(static_cast<float>(s.ndiv[0]), 60, 232),
      label("N_div_b:", 110, 232, 40),
      number(static_cast<float>(s.ndiv[1]), 150, 232),
      label("N_div_c:", 200, 232, 40),
      number(static_cast<float>(s.ndiv[2]), 240, 232),
      label("* line_9:", 10, 254),
      label("R_admis:", 20, 265, 40),
      number(s.R_admis, 60, 265),
      button(rw::DI_OK, 100, 290),
      button(rw::DI_CANCEL, 200, 290),
  };
  vp.click_on_ok = false;
  if (!confirmed(items, 350, 310)) return;
  // Every blank edit field reads as 1.
  auto text = [&items](int item) { return or_blank(items[static_cast<std::size_t>(item - 1)].text, "1"); };
  auto on = [&items](int item) { return items[static_cast<std::size_t>(item - 1)].value == 1 ? 1 : 0; };

  s.Lattice_Type = chosen(items, 4, 5).value_or(s.Lattice_Type);
  // An empty field has become "1" in text() and gives 1 harmonic, while text that is not a number
  // gives 0.
  s.Harmonics = integer_or(text(10), 0);
  s.axe = chosen(items, 13, 3).value_or(s.axe);
  // The flags in the file's order: x=y, z=0, y=z, x=0, x=z, y=0.
  s.conditions = {on(16), on(21), on(17), on(19), on(18), on(20)};
  // With ICOND off, the limits and divisions typed in the dialog are ignored: the record keeps its
  // earlier ones for the next opening, and sat_text leaves them out of the file.
  s.Conditions = on(22);
  if (s.Conditions == 1) {
    // The fields of the lower limits come first, those of the upper ones after.
    for (int a = 0; a < 3; ++a) {
      // For a = 1, the y axis, the lower limit is item 27 and goes to k_limits[2], the upper one
      // is item 33 and goes to k_limits[3], and the division is item 40.
      s.k_limits[static_cast<std::size_t>(2 * a)] = real_or(text(25 + 2 * a), 0.0f);
      s.k_limits[static_cast<std::size_t>(2 * a + 1)] = real_or(text(31 + 2 * a), 0.0f);
      s.ndiv[static_cast<std::size_t>(a)] = integer_or(text(38 + 2 * a), 1);
    }
  }
  // Both an empty field and one that does not read give 1, the first through text() and the second
  // through the fallback.
  s.R_admis = real_or(text(45), 1.0f);
  vp.click_on_ok = true;
}

// ---- the file

void create_sat_file() {
  Supercell_Parameters& s = supercell_parameters();
  // The last file written is handed over as the starting choice. Without a path the command ends
  // here, and the parameters just entered stay in the record.
  const std::optional<std::string> path = choose_sat_file("Save as SuperCell input file", s.last_file);
  if (!path) return;
  // A file that cannot be written is reported by its full name, and nothing
  // of it is left.
  if (!write_output_file(*path, sat_text(s))) return;
  // Remembered only after the file has been written, so a failed attempt does not replace the name
  // used for the next choice.
  s.last_file = *path;
  vp.info_box = message_box(vp.current_file_name + " has been created ", MESSAGE_TITLE);
}

}  // namespace vantor
