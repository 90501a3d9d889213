// The merging of equivalent reflections: the reflections ordered by
// sin(theta)/lambda, grouped by the symmetry equivalence of their indices
// (the Fourier file) or by equal calculated values in a window of
// sin(theta)/lambda (the intensities of a magnetic phase), each group
// replaced by its weighted mean with the standard deviation of the mean, the
// internal agreement of the equivalents; the data-reduction listing
// <code>.mrg and the Fourier file of a pattern rewritten with one line per
// unique reflection.
#include <algorithm>  // max, min
#include <array>
#include <cmath>  // abs, sqrt
#include <functional>
#include <map>
#include <sstream>
#include <fstream>  // ifstream: the reflection file read again
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {
constexpr int merge_listing_unit = 201;
constexpr float window = 1.0e-5f;
}  // namespace

namespace {

// Step 3: the reflections in the order of ascending s.
void sort_by_s(const std::vector<detail::Merge_Input>& in, detail::Merge_Outcome& out) {
  const int n = static_cast<int>(in.size());
  std::vector<float> key(in.size());
  for (std::size_t k = 0; k < in.size(); ++k) key[k] = in[k].s;
  if (n > 0) math_general::sort_r(key, n, out.order);
  out.sorted.reserve(in.size());
  for (int p = 1; p <= n; ++p) out.sorted.push_back(in[static_cast<std::size_t>(at1(out.order, p) - 1)]);
  out.mark.assign(in.size(), 0);
}

const detail::Merge_Input& at_position(const detail::Merge_Outcome& out, int p) {
  return out.sorted[static_cast<std::size_t>(p - 1)];
}

// The weight of a member: 1/sigma^2, a sigma of 0 taking the smallest
// positive sigma of its group (1 when it has none).
std::vector<float> member_weights(const detail::Merge_Outcome& out, const std::vector<int>& members) {
  float smallest = 0.0f;
  for (int p : members) {
    const float sg = at_position(out, p).sigma;
    if (sg > 0.0f && (smallest == 0.0f || sg < smallest)) smallest = sg;
  }
  if (smallest == 0.0f) smallest = 1.0f;
  std::vector<float> w;
  for (int p : members) {
    const float sg = at_position(out, p).sigma > 0.0f ? at_position(out, p).sigma : smallest;
    w.push_back(1.0f / (sg * sg));
  }
  return w;
}

// Step 6: the weighted mean of the members and its deviation max(S, sqrt(V))
// for the sigma sum S of the group.
void close_group(detail::Merge_Group& g, const std::vector<int>& members, float sigma_sum, detail::Merge_Outcome& out) {
  const std::vector<float> w = member_weights(out, members);
  float total = 0.0f;
  for (float x : w) total += x;
  float mean = 0.0f, scatter = 0.0f;
  for (std::size_t m = 0; m < members.size(); ++m) mean += w[m] / total * at_position(out, members[m]).fobs;
  for (std::size_t m = 0; m < members.size(); ++m) {
    const float d = mean - at_position(out, members[m]).fobs;
    scatter += w[m] / total * d * d;
  }
  g.mean = mean;
  g.sd = std::max(sigma_sum, std::sqrt(scatter));
  out.sd_sum += g.sd;
}

// Step 7: the internal agreement of the groups of two or more over the
// members each group keeps.
void internal_agreement(const std::vector<std::vector<int>>& members, detail::Merge_Outcome& out) {
  double dev = 0.0, obs = 0.0, wdev = 0.0, wobs = 0.0;
  for (std::size_t k = 0; k < out.groups.size(); ++k) {
    const detail::Merge_Group& g = out.groups[k];
    if (g.neqv < 2) continue;
    const std::vector<float> w = member_weights(out, members[k]);
    double w2 = 0.0;
    for (float x : w) w2 += x;
    for (std::size_t m = 0; m < members[k].size(); ++m) {
      const double fo = at_position(out, members[k][m]).fobs;
      const double d = g.mean - fo;
      dev += std::abs(d);
      obs += fo;
      wdev += d * d * w[m] / w2;
      wobs += fo * fo * w[m] / w2;
      ++out.equivalent;
    }
  }
  out.r_internal = static_cast<float>(100.0 * dev / std::max(1.0, obs));
  out.r_weighted = static_cast<float>(100.0 * std::sqrt(wdev / std::max(1.0, wobs)));
}

}  // namespace

detail::Merge_Outcome detail::Merge_Equivalent_Reflections(const std::vector<Merge_Input>& in,
                                                           const Merge_Equivalence& equivalent,
                                                           const Merge_Member_Line& member_line,
                                                           const Merge_Group_Line& group_line) {
  Merge_Outcome out;
  sort_by_s(in, out);
  const int n = static_cast<int>(in.size());
  const auto at = [&](int p) -> const Merge_Input& { return at_position(out, p); };
  const auto mark = [&](int p) -> int& { return out.mark[static_cast<std::size_t>(p - 1)]; };

  // Steps 5 and 6: the groups, their means and deviations.
  for (int i = 1; i <= n; ++i) {
    if (mark(i) != 0) continue;
    Merge_Group g;
    mark(i) = i;
    g.ini = g.fin = i;
    g.neqv = 1;
    member_line(i, i, at(i));
    std::vector<int> members = {i};
    for (int j = i + 1; j <= n; ++j) {
      if (std::abs(at(i).s - at(j).s) > window) break;
      if (!equivalent(at(i), at(j))) continue;
      mark(j) = i;
      ++g.neqv;
      g.fin = j;
      members.push_back(j);
      member_line(j, i, at(j));
    }
    float sigma_sum = 0.0f;
    for (int p = g.ini; p <= g.fin; ++p) sigma_sum += at(p).sigma;
    sigma_sum /= std::max(1.0f, static_cast<float>(g.fin - g.ini));
    close_group(g, members, sigma_sum, out);
    group_line(g, at(i));
    out.groups.push_back(g);
  }

  // Step 7 over the members whose mark is the group's first: a reflection
  // claimed again by a later group belongs to that one.
  std::vector<std::vector<int>> members(out.groups.size());
  for (std::size_t k = 0; k < out.groups.size(); ++k)
    for (int p = out.groups[k].ini; p <= out.groups[k].fin; ++p)
      if (mark(p) == out.groups[k].ini) members[k].push_back(p);
  internal_agreement(members, out);
  return out;
}

detail::Merge_Outcome detail::Merge_Equivalence_Classes(const std::vector<Merge_Input>& in, const Merge_Class& class_of,
                                                        const Merge_Member_Line& member_line,
                                                        const Merge_Group_Line& group_line) {
  Merge_Outcome out;
  sort_by_s(in, out);
  const int n = static_cast<int>(in.size());
  // The members of each class in the order of s; the classes in the order
  // of their first members.
  std::map<Merge_Class_Key, std::size_t> class_index;
  std::vector<std::vector<int>> members;
  for (int p = 1; p <= n; ++p) {
    const auto [it, added] = class_index.try_emplace(class_of(at_position(out, p)), members.size());
    if (added) members.emplace_back();
    members[it->second].push_back(p);
  }
  for (const std::vector<int>& m : members) {
    Merge_Group g;
    g.ini = m.front();
    g.fin = m.back();
    g.neqv = static_cast<int>(m.size());
    float sigma_sum = 0.0f;
    for (int p : m) {
      out.mark[static_cast<std::size_t>(p - 1)] = g.ini;
      member_line(p, g.ini, at_position(out, p));
      sigma_sum += at_position(out, p).sigma;
    }
    sigma_sum /= std::max(1.0f, static_cast<float>(g.neqv - 1));
    close_group(g, m, sigma_sum, out);
    group_line(g, at_position(out, g.ini));
    out.groups.push_back(g);
  }
  internal_agreement(members, out);
  return out;
}

void detail::Write_Merge_Summary(int unit, int read, const Merge_Outcome& m) {
  const int groups = static_cast<int>(m.groups.size());
  fio::write_formatted(unit, "(/,a,i6)", " => Number of reflections read               : ", read);
  fio::write_formatted(unit, "(a,i6)", " => Number of valid independent   reflections: ", groups);
  fio::write_formatted(unit, "(a,i6)", " => Number of equivalent          reflections: ", m.equivalent);
  fio::write_formatted(unit, "(a,f6.2)", " => R-internal for equivalent reflections (%): ", m.r_internal);
  fio::write_formatted(unit, "(a,f6.2)", " => R-weighted for equivalent reflections (%): ", m.r_weighted);
  // An empty list has no average: 0.
  fio::write_formatted(unit, "(a,f6.2)", " => Average sigfob  equivalent reflections   : ",
                       groups > 0 ? m.sd_sum / static_cast<float>(groups) : 0.0f);
}

void Write_Mrg_File(int unit, int phase) {
  // Step 1 and 2: the lines of the Fourier file.
  fio::flush_unit(unit);
  const std::string name = fio::file_of_unit(unit);
  std::string text;
  if (name.empty()) {
    text = fio::unit_output(unit);
  } else {
    std::ifstream file(name, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  struct Line {
    float fcalc = 0.0f, phase = 0.0f;
  };
  std::vector<detail::Merge_Input> in;
  std::vector<Line> extra;
  {
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      detail::Merge_Input r;
      Line e;
      if (fio::read_formatted(line, "(3i4,5f14.6)", r.hkl, e.fcalc, e.phase, r.fobs, r.sigma, r.s) != 0 ||
          !std::isfinite(r.fobs) || !std::isfinite(r.sigma) || !std::isfinite(r.s)) {
        // A line not in the layout of the Fourier lines: the file is left as
        // it is and no listing is made.
        Write_Screen_Line(" => Fourier file " + (name.empty() ? std::string("of unit ") + std::to_string(unit) : name) +
                          ", line " + std::to_string(number) +
                          ": not a reflection line (h k l Fcalc Phase Fobs2 Sigma s); no merge");
        return;
      }
      in.push_back(r);
      extra.push_back(e);
    }
  }
  const int n = static_cast<int>(in.size());
  for (int k = 0; k < n; ++k) in[static_cast<std::size_t>(k)].tag = k;

  // Step 4: the listing.
  const std::string listing = std::string(text::trimmed(Control_Code)) + ".mrg";
  if (fio::open_unit(merge_listing_unit, listing, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    Write_Screen_Line(" => Error opening the file " + listing);
    Note_Output_Not_Opened(listing);
    return;
  }
  const int u = merge_listing_unit;
  fio::write_formatted(u, "(a,/)", " DATA REDUCTION FILE ");
  const int ph = std::clamp(phase, 1, Max_Phases);
  crystallographic_symmetry::write_spacegroup(at1(Phase_Space_Group, ph), u, true);
  crystal_metrics::write_crystal_cell(Phase_Reference_Cell(ph), u);
  fio::write_formatted(u, "(/,a)", "    DETAILED TREATMENT OF REFLECTIONS");
  fio::write_formatted(u, "(a,/)", "    =================================");
  fio::write_formatted(u, "(a)",
                       "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");

  // Steps 5 to 7: the equivalents of a reflection are the images of its
  // indices under the point operations of the phase's group (and their
  // Friedel mates unless the pattern is of X-rays); each set is named by its
  // largest member.
  const bool friedel = Pattern_Slot(1).Job != 0;
  const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, ph);
  const detail::Merge_Outcome m = detail::Merge_Equivalence_Classes(
      in,
      [&](const detail::Merge_Input& r) { return reflections_utilities::hkl_equiv_largest(r.hkl, group, friedel); },
      [&](int position, int, const detail::Merge_Input& r) {
        fio::write_formatted(u, "(i5,3i4,a,2f12.3,12x,f10.4)", position, r.hkl, std::string(18, ' '), r.fobs, r.sigma,
                             r.s);
      },
      [&](const detail::Merge_Group& g, const detail::Merge_Input& first) {
        fio::write_formatted(u, "(a,3i4,3i6,2f12.3,/)", "   =>", first.hkl, g.neqv, g.ini, g.fin, g.mean, g.sd);
      });

  // Step 8: the final list and the Fourier file rewritten from its start.
  fio::write_formatted(u, "(/,a)", "  FINAL LIST OF UNIQUE REFLECTIONS");
  fio::write_formatted(u, "(a,/)", "  ================================");
  fio::write_formatted(u, "(a)",
                       "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
  if (name.empty())
    fio::connect_unit_to_string(unit);
  else if (fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    Write_Screen_Line(" => Error rewriting the file " + name);
    Note_Output_Not_Opened(name);
  }
  for (const detail::Merge_Group& g : m.groups) {
    const detail::Merge_Input& first = m.sorted[static_cast<std::size_t>(g.ini - 1)];
    const Line& e = extra[static_cast<std::size_t>(first.tag)];
    if (fio::is_unit_open(unit)) fio::write_formatted(unit, "(3i4,2f14.8,f12.4)", first.hkl, g.mean, e.fcalc, e.phase);
    fio::write_formatted(u, "(3i4,5f14.8)", first.hkl, g.mean, g.sd, e.fcalc, e.phase, first.s);
  }
  // Steps 9 and 10.
  detail::Write_Merge_Summary(u, n, m);
  fio::close_unit(u);
}

void Write_Merged_Int(int n, int ph, float& rf) {
  rf = 0.0f;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  const int nvk = at1(Phase_Flags, ph).Nvk;
  // Every digit of the phase and pattern numbers.
  const std::string stem =
      std::string(text::trimmed(Control_Code)) + "_" + std::to_string(ph) + "_" + std::to_string(n);

  // Steps 1 and 2: the header of the merged file.
  std::vector<std::string> file =
      detail::Int_File_Header(ph, n, nvk != 0 ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)");
  const auto vector_of = [&](int t) {
    std::array<float, 3> k{};
    if (t >= 1 && t <= static_cast<int>(block.K_Vector.size())) k = block.K_Vector[static_cast<std::size_t>(t - 1)];
    return k;
  };
  if (nvk != 0) {
    file.push_back(fio::fmt("(i5)", nvk));
    for (int t = 1; t <= nvk; ++t) file.push_back(fio::fmt("(i5,3f10.5)", t, vector_of(t)));
  }

  // Step 3: the phase's reflections, the first of its file first.
  std::vector<detail::Merge_Input> in;
  const detail::Integrated_Block b = detail::Integrated_Block_Of(n, ph);
  for (int j = b.last; j >= b.first; --j) {
    detail::Merge_Input r;
    const detail::Integrated_Reflection reflection = detail::Integrated_Reflection_Of(j, n, ph);
    r.hkl = reflection.hkl;
    r.ivk = reflection.t;
    r.code = R.ICOD(j, n);
    const int slot = Scale_Slot_Table[static_cast<std::size_t>(std::clamp(std::abs(r.code), 0, 24))];
    r.fcalc = R.FF(j, n) * Profile_Parameters.Profile_Value(ph, slot, n) * R.CORR(j, n);
    r.fobs = R.FOBS(j, n);
    r.sigma = R.SIGM(j, n);
    r.s = R.REFS(j, 4, n);
    r.tag = static_cast<int>(in.size());
    in.push_back(r);
  }

  // Step 5: the listing.
  const std::string listing = stem + ".mrg";
  if (fio::open_unit(merge_listing_unit, listing, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    Write_Screen_Line(" => Error opening the file " + listing);
    Note_Output_Not_Opened(listing);
    return;
  }
  const int u = merge_listing_unit;
  fio::write_formatted(u, "(a,/)", " DATA REDUCTION FILE ");
  fio::write_formatted(u, "(/,a)", "    DETAILED TREATMENT OF REFLECTIONS");
  fio::write_formatted(u, "(a,/)", "    =================================");
  fio::write_formatted(u, "(a)",
                       nvk != 0 ? "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"
                                : "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");

  // Steps 6 to 8: equal calculated values within the window are equivalent.
  const std::string blanks(18, ' ');
  const detail::Merge_Outcome m = detail::Merge_Equivalent_Reflections(
      in,
      [](const detail::Merge_Input& a, const detail::Merge_Input& c) { return std::abs(c.fcalc - a.fcalc) < 1.0e-4f; },
      [&](int, int first, const detail::Merge_Input& r) {
        if (nvk != 0)
          fio::write_formatted(u, "(i5,3i4,i3,a,2f12.3,12x,f10.4)", first, r.hkl, r.ivk, blanks, r.fobs, r.sigma, r.s);
        else
          fio::write_formatted(u, "(i5,3i4,a,2f12.3,12x,f10.4)", first, r.hkl, blanks, r.fobs, r.sigma, r.s);
      },
      [&](const detail::Merge_Group& g, const detail::Merge_Input& first) {
        if (nvk != 0)
          fio::write_formatted(u, "(a,3i4,i3,3i6,2f12.3,/)", "   =>", first.hkl, first.ivk, g.neqv, g.ini, g.fin, g.mean,
                               g.sd);
        else
          fio::write_formatted(u, "(a,3i4,3i6,2f12.3,/)", "   =>", first.hkl, g.neqv, g.ini, g.fin, g.mean, g.sd);
      });

  // Step 9: the final list, and the groups above Fcalc 0.01 in the file.
  fio::write_formatted(u, "(/,a)", "  FINAL LIST OF UNIQUE REFLECTIONS");
  fio::write_formatted(u, "(a,/)", "  ================================");
  fio::write_formatted(u, "(a)",
                       nvk != 0 ? "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3"
                                : "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda");
  // The calculated value of a strong reflection does not fit the column of
  // the fixed layout (f8.4, or f8.2 with propagation vectors) from 1000
  // (100000) on, and its asterisks would end the list where the file is
  // read back: such a file declares and writes a wider column instead.
  const float fits = nvk != 0 ? 99999.995f : 999.99995f;
  bool wide = false;
  for (const detail::Merge_Group& g : m.groups) {
    const float fcalc = m.sorted[static_cast<std::size_t>(g.ini - 1)].fcalc;
    wide = wide || (fcalc > 0.01f && !(fcalc < fits));
  }
  if (wide) file[1] = nvk != 0 ? "(4i4,2f13.4,i3,f14.2,3f8.4)" : "(3i4,2f13.4,i3,f14.4,3f8.4)";
  // Every line holds every field its format declares: after Fcalc and s the
  // two reals the reader takes as extinction terms are zeros.
  const std::string line_format = nvk != 0 ? (wide ? "(4i4,2f13.4,i3,f14.2,f8.4,3f8.2)" : "(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)")
                                           : (wide ? "(3i4,2f13.4,i3,f14.4,3f8.4)" : "(3i4,2f13.4,i3,4f8.4)");
  double mean_sum = 0.0, diff_sum = 0.0;
  for (const detail::Merge_Group& g : m.groups) {
    const detail::Merge_Input& r = m.sorted[static_cast<std::size_t>(g.ini - 1)];
    mean_sum += g.mean;
    diff_sum += std::abs(g.mean - r.fcalc);
    const std::array<float, 3> k = vector_of(r.ivk);
    const std::array<float, 3> q = {static_cast<float>(r.hkl[0]) + k[0], static_cast<float>(r.hkl[1]) + k[1],
                                    static_cast<float>(r.hkl[2]) + k[2]};
    if (nvk != 0)
      fio::write_formatted(u, "(4i4,2f13.4,i3,2f10.4,3f8.2)", r.hkl, r.ivk, g.mean, g.sd, r.code, r.fcalc, r.s, q);
    else
      fio::write_formatted(u, "(3i4,2f13.4,i3,4f8.4)", r.hkl, g.mean, g.sd, r.code, r.fcalc, r.s);
    if (r.fcalc > 0.01f) {
      if (nvk != 0)
        file.push_back(fio::fmt(line_format, r.hkl, r.ivk, g.mean, g.sd, r.code, r.fcalc, r.s, q));
      else
        file.push_back(fio::fmt(line_format, r.hkl, g.mean, g.sd, r.code, r.fcalc, r.s, 0.0f, 0.0f));
    }
  }
  // Steps 10 to 12.
  rf = static_cast<float>(100.0 * diff_sum / std::max(mean_sum, 1.0e-4));
  detail::Write_Merge_Summary(u, static_cast<int>(in.size()), m);
  fio::write_formatted(u, "(a,f6.2)", " => RF-factor (obs-calc) after averaging     : ", rf);
  fio::close_unit(u);

  Write_Output_Lines(stem + "_merged.int", file);
}

}  // namespace tlvr::engine
