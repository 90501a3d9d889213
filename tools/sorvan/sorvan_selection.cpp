// sorvan's selection: the settings of one crystal system whose systematic
// absences no strong good reflection contradicts, ranked, and the listing.
#include <algorithm>
#include <cctype>
#include <fstream>

#include "sorvan.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_symmetry_tables.h"

namespace tlvr::sorvan {

namespace {

namespace cs = crystallographic_symmetry;
namespace st = symmetry_tables;
namespace ru = reflections_utilities;
using fortran_io::fmt;

// Turns a reflection list and a crystal system letter into a ranked list of space-group settings.
// Control runs straight through check_space_groups: the conditions are checked,
// read_observed_reflections fills the reflections and opens the listing stream, the reflections
// are marked good or not, and the table rows of the system are tested one after another. Rows that
// survive are ranked by predicted peak positions for powder data, or by observed absences for a
// single crystal. Early exits carry their message in rep.box. The error flags of the symmetry,
// reflection and metrics libraries are shared state that is reset around their use, and table rows
// and sort results count from 1, hence at1.
std::string pad(std::string s, std::size_t w) {
  // A longer string is cut as well: width 4 turns "abcdef" into "abcd".
  s.resize(w, ' ');
  return s;
}

// Removes blanks only; a tab or a carriage return at the end stays.
std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string trim(const std::string& s) {
  // npos means the string is empty or all blanks, and the result is then empty.
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : trim_right(s.substr(p));
}

const std::string rule = "   " + std::string(71, '-') + " ";
const std::string list_rule = "     " + std::string(69, '-');

// Builds the group of a row from its Hall symbol; false when it cannot.
bool build_row_group(int row, cs::Group_Symmetry_Type& group) {
  const auto& r = at1(st::spgr_info, row);
  // The row counts as built only when the error flag is down and the group has operators. The flag
  // is left as it is, so callers clear it with init_err_symm after their loop.
  cs::set_spacegroup(pad(r.hall_symbol, st::hall_symbol_width), group, {}, std::nullopt, "HAL");
  return !cs::symm_error && group.Multiplicity > 0;
}

// The row's symbol as listed: its first character as held, the rest lower case.
std::string listed_symbol(const std::string& hm) {
  std::string s = pad(hm, st::hm_symbol_width);
  // Starts at 1 so that the lattice letter keeps its case: "P M M M" becomes "P m m m". The cast
  // matters because tolower is undefined for negative char values.
  for (std::size_t i = 1; i < s.size(); ++i) s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

}  // namespace

// Looks the letter up with case respected. On false the three outputs are left untouched; on true,
// first and last are both rows of the system, so the range is inclusive.
bool crystal_system_rows(char letter, std::string& name, int& first, int& last) {
  struct Entry {
    char letter;
    const char* name;
    const int* rows;
  };
  static const Entry table[] = {{'M', "Monoclinic", st::monoclinic_rows},  {'O', "Orthorhombic", st::orthorhombic_rows},
                                {'T', "Tetragonal", st::tetragonal_rows},  {'R', "Trigonal", st::trigonal_rows},
                                {'H', "Hexagonal", st::hexagonal_rows},    {'C', "Cubic", st::cubic_rows}};
  for (const auto& e : table) {
    if (e.letter == letter) {
      name = pad(e.name, 12);
      first = e.rows[0];
      last = e.rows[1];
      return true;
    }
  }
  return false;
}

Selection_Report check_space_groups(Selection_Conditions& cond) {
  Selection_Report rep;
  // Derived anew from centring on each call: any letter but 'Y' limits the search to primitive
  // settings.
  cond.check_centred = cond.centring == 'Y';

  std::string system_name;
  int first = 0, last = 0;
  if (!crystal_system_rows(cond.crystal_system, system_name, first, last)) {
    rep.box = {Box_Message::Kind::error, "Crystallographic system was undefined!"};
    return rep;
  }

  // Powder ranking needs a wavelength and a cell: checked before the file is
  // read and the listing replaced.
  crystal_metrics::Cell_Type cell;
  if (cond.powder) {
    // Written as a negated comparison so that a NaN is refused too.
    if (!(cond.wavelength > 0.0f)) {
      rep.box = {Box_Message::Kind::error, "The wavelength (Lambda) must be greater than zero!"};
      return rep;
    }
    // Cleared first, so that a failure of an earlier call is not blamed on this cell.
    crystal_metrics::crys_error = false;
    crystal_metrics::set_crystal_cell(cond.cell_lengths, cond.cell_angles, cell);
    // The lengths are tested one by one, so that a negative or zero length is refused whatever
    // volume comes out.
    const bool lengths_ok =
        std::all_of(cond.cell_lengths.begin(), cond.cell_lengths.end(), [](float a) { return a > 0.0f; });
    if (crystal_metrics::crys_error || !lengths_ok || !(cell.Dir_Vol > 0.0f)) {
      crystal_metrics::crys_error = false;
      rep.box = {Box_Message::Kind::error, "The cell parameters (Cell) do not form a unit cell!"};
      return rep;
    }
  }

  Observed_Reflections obs;
  std::ofstream out;
  // A message that is not empty converts to true and ends the run here, before a line is written
  // to the listing.
  if (Box_Message m = read_observed_reflections(cond, obs, out)) {
    rep.box = m;
    return rep;
  }
  auto& refl = obs.refl;
  const int n_refl = static_cast<int>(refl.size());

  // Screen lines lose their trailing blanks, while the same text sent through both keeps them in
  // the listing.
  auto info = [&](const std::string& s) { rep.info_lines.push_back(trim_right(s)); };
  auto both = [&](const std::string& s) {
    info(s);
    out << s << '\n';
  };

  // Banner and conditions.
  both(rule);
  both("     PROGRAM SORVAN: attempt to select the possible space groups from ");
  both("                          an experimental Powder Diffraction Pattern       ");
  both("                          or a single crystal list of structure factors    ");
  both(rule);
  both(pad("                 Version 0.01, a program based on the Talvor library", 75));
  both(rule);
  both("    ");
  both("   Conditions: ");
  both("                Input hkl-file      : " + trim(cond.hkl_file));
  both("                Crystal System      : " + system_name);
  both(std::string("                Check centred cells?: ") + cond.centring);
  if (cond.powder) {
    both("                Maximum angle       : " + fmt("(F8.4)", cond.max_angle));
    both("                Number of FWHMs     : " + fmt("(F8.4)", cond.fwhm_factor));
  }
  both("                Threshold in %      : " + fmt("(F8.2)", cond.threshold));
  both("    ");
  const std::string title_line = " => Title of the hkl file: " + trim(cond.title);
  info(title_line);
  if (!obs.end_note.empty()) info(" => " + obs.end_note);
  info("    ");
  out << title_line << '\n';
  if (!obs.end_note.empty()) out << " => " << obs.end_note << '\n';
  out << "\n => List of read reflections:\n\n";

  // Good reflections.
  if (cond.powder) {
    rep.n_good = 0;
    if (n_refl >= 1) {
      // The first reflection has no left neighbour and is taken as good without a test.
      refl[0].good = 1;
      rep.n_good = 1;
    }
    for (int i = 1; i + 1 < n_refl; ++i) {
      // The separation needed is the factor times the mean FWHM of the reflection and its two
      // neighbours. With factor 2 and FWHMs of 0.4 it is 0.8: among peaks at 20, 21 and 21.5 the
      // middle one clears the left (20.2 > 20) but not the right (20.7 < 21), so it is not good.
      const float w = cond.fwhm_factor * (refl[i - 1].fwhm + refl[i].fwhm + refl[i + 1].fwhm) / 3.0f;
      if (refl[i].two_theta - w > refl[i - 1].two_theta && refl[i + 1].two_theta - w > refl[i].two_theta) {
        refl[i].good = 1;
        ++rep.n_good;
      }
    }
    // The last reflection has no right neighbour to be measured against and never counts as good,
    // unless it is also the first.
    if (n_refl >= 2) refl[n_refl - 1].good = 0;
    out << "       h   k   l   Intensity       Sigma      2theta       FWHM  Good?\n";
    for (int i = 0; i + 1 < n_refl; ++i) {
      const auto& r = refl[i];
      out << "    " << fmt("(3I4,4F12.4,I4)", r.h, r.k, r.l, r.intensity, r.sigma, r.two_theta, r.fwhm,
                             static_cast<int>(r.good))
          << '\n';
    }
  } else {
    for (auto& r : refl) {
      // The comparison is strict: with n_sigma 2 and sigma 1, an intensity of 2.0 is not good. A
      // closing 0 0 0 line with zero intensity and sigma is therefore not good either.
      r.good = r.intensity > cond.n_sigma * r.sigma ? 1 : 0;
      rep.n_good += r.good;
    }
    out << "       h   k   l   Intensity       Sigma    Goodness(1: good) \n";
    for (const auto& r : refl)
      out << "    " << fmt("(3I4,2F12.4,I4)", r.h, r.k, r.l, r.intensity, r.sigma, static_cast<int>(r.good)) << '\n';
  }

  // By now the listing already holds the banner and the reflections, so it stays behind without a
  // list of groups.
  if (rep.n_good < 5) {
    const std::string why = cond.powder ? "... diminish de value of DFW, now DFW= " + fmt("(F8.4)", cond.fwhm_factor)
                                        : std::string("Humm..., re-measure your crystal! ");
    rep.box = {Box_Message::Kind::stop, "Too few GOOD reflections! \r\n" + why};
    return rep;
  }

  // The threshold is a percentage of the strongest intensity: 5.5 % of 600 gives t = 33.
  const float t = 0.01f * cond.threshold * obs.max_intensity;
  rep.min_intensity = t;
  // Counts the whole inclusive range, also the rows the loop below skips; tested_rows holds those
  // that get past the skips.
  rep.rows_in_range = last - first + 1;

  const std::vector<std::string> summary = {
      " => Number of good reflections  : " + fmt("(I5)", rep.n_good),
      "    Maximum intensity           : " + fmt("(F12.4)", obs.max_intensity),
      "    Minimum (for observed)      : " + fmt("(F12.4)", t),
      "    Number of Space Group tested: " + fmt("(I3)", rep.rows_in_range)};
  info("   ");
  out << '\n';
  for (const auto& s : summary) both(s);
  info("   ");
  info("   ");

  // Selection.
  if (st::spgr_info.empty()) st::set_spgr_info();
  std::vector<Accepted_Setting> accepted;
  cs::Group_Symmetry_Type group;
  for (int row = first; row <= last; ++row) {
    const auto& r = at1(st::spgr_info, row);
    // One accepted setting settles its space-group number, and later settings of that number are
    // skipped. A rejected setting does not, so the next one still gets its turn.
    if (std::any_of(accepted.begin(), accepted.end(),
                    [&](const Accepted_Setting& a) { return at1(st::spgr_info, a.row).it_number == r.it_number; }))
      continue;
    if (!cond.check_centred && (r.hm_symbol.empty() || r.hm_symbol[0] != 'P')) continue;
    // Recorded before the group is built, so a row whose Hall symbol fails is in this list too.
    rep.tested_rows.push_back(row);
    if (!build_row_group(row, group)) continue;
    int absences = 0;
    bool rejected = false;
    for (const auto& h : refl) {
      // Only reflections the group forbids can speak for or against it.
      if (!ru::hkl_absenti({h.h, h.k, h.l}, group)) continue;
      if (cond.powder) {
        // An overlapped powder peak may owe its intensity to a neighbour, so it is no evidence
        // either way.
        if (h.good == 0) continue;
        if (h.intensity < t) ++absences;
        if (h.intensity > t) {
          rejected = true;
          break;
        }
      } else {
        // Here a reflection that is not good counts as absent even above t. With t = 33, an
        // intensity of 40 adds an absence when not good and rejects the row when good.
        if (h.good == 0 || h.intensity < t) ++absences;
        if (h.intensity > t && h.good != 0) {
          rejected = true;
          break;
        }
      }
    }
    if (!rejected) accepted.push_back({row, absences, 0, 0.0f});
  }
  // Drops the error a row that could not be built may have left.
  cs::init_err_symm();

  // Ranking.
  const int n_acc = static_cast<int>(accepted.size());
  std::vector<int> keys(accepted.size());
  std::vector<int> order;
  if (cond.powder) {
    // max_angle is 2theta, so half of it goes into sin(theta)/lambda: 120 degrees at 1.5406 gives
    // 0.8660 / 1.5406 = 0.562.
    const float s_max = math_general::sind_sp(cond.max_angle / 2.0f) / cond.wavelength;
    int p_max = 0;
    for (auto& a : accepted) {
      // Starts at 1 for the first position, since the loop below counts only the steps after it.
      // It also keeps the merit from dividing by zero when the group does not build.
      a.n_peaks = 1;
      if (build_row_group(a.row, group)) {
        // The estimate of the room can fall short (centred groups): the list
        // is made again in a larger room until nothing is left out, so that
        // the count of positions does not depend on the estimate.
        std::size_t room = static_cast<std::size_t>(
            std::max(0, ru::get_maxnumref(s_max + 0.1f, cell.Dir_Vol, std::nullopt, group.Multiplicity)));
        std::vector<ru::Hkl_Short_Type> reflex;
        int count = 0;
        for (int attempt = 0; attempt < 12; ++attempt) {
          reflex.assign(room, {});
          ru::hkl_uni_reflect(cell, group, true, 0.01f, s_max, "s", count, reflex);
          // An error with fewer reflections than room is not a matter of space, so a larger room
          // would not help.
          if (!ru::refl_error || static_cast<std::size_t>(count) < room) break;
          // The floor of 64 lets the doubling start from an estimate of 0; the twelfth attempt
          // then has room for 65536.
          room = std::max<std::size_t>(2 * room, 64);
        }
        // Neighbours closer than 0.0001 in Stl fall on one peak: 0.1000, 0.10005 and 0.1500 make
        // two positions. This needs the list in rising Stl.
        for (int i = 1; i < count; ++i)
          if (reflex[static_cast<std::size_t>(i)].Stl - reflex[static_cast<std::size_t>(i - 1)].Stl >= 0.0001f)
            ++a.n_peaks;
      }
      p_max = std::max(p_max, a.n_peaks);
    }
    cs::init_err_symm();
    ru::refl_error = false;
    // The setting that predicts most positions gets 1, and one that explains the pattern with
    // fewer gets more: 40 against 25 gives 1.60.
    for (auto& a : accepted) a.merit = static_cast<float>(p_max) / static_cast<float>(a.n_peaks);
    for (std::size_t i = 0; i < accepted.size(); ++i) keys[i] = accepted[i].n_peaks;
    // Fewest positions first, which is highest merit first.
    math_general::sort_i(keys, n_acc, order);
  } else {
    for (std::size_t i = 0; i < accepted.size(); ++i) keys[i] = accepted[i].absences;
    math_general::sort_i(keys, n_acc, order);
    // The sort is ascending, so it is turned round to put the most absences first; settings with
    // equal counts change places too.
    std::reverse(order.begin(), order.end());
  }
  for (int idx : order) rep.ranked.push_back(at1(accepted, idx));

  // The list of groups.
  const std::string list_line =
      " => LIST OF POSSIBLE SPACE GROUPS, a total of " + fmt("(I3)", n_acc) + " groups are possible";
  info(list_line);
  out << '\n' << list_line << '\n';
  both(list_rule);
  both(cond.powder ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit "
                   : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences");
  both(list_rule);
  for (const auto& a : rep.ranked) {
    const auto& r = at1(st::spgr_info, a.row);
    std::string line = fmt("(I10)", r.it_number) + std::string(19, ' ') + listed_symbol(r.hm_symbol) +
                       std::string(10, ' ') + pad(r.hall_symbol, st::hall_symbol_width) +
                       (cond.powder ? fmt("(F8.2)", a.merit) : fmt("(I8)", a.absences));
    both(line);
  }
  return rep;
}

}  // namespace tlvr::sorvan
