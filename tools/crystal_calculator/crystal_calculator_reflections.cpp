// The Reflections menu and its six tools: the reciprocal asymmetric unit,
// equivalents moved into it, systematic absences, the list of equivalents
// with their phases, multiplicities, and a file of the unique reflections of
// a sin(theta)/lambda interval.
#include <algorithm>  // max
#include <array>
#include <cmath>  // llround, isfinite
#include <cstdio>  // snprintf
#include <string>

#include "crystal_calculator_internal.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_one_based.h"

namespace crystal_calculator {

namespace cm = tlvr::crystal_metrics;

namespace {

constexpr std::string_view tool_group_prompt = " => Space Group (HM/Hall/Num): ";
constexpr std::string_view phase_prompt = "  Reflection hkl and phase (0 0 0 0 for exit): ";
constexpr std::string_view hkl_prompt = "  Reflection hkl (0 0 0 for exit): ";
constexpr std::size_t reflection_line_width = 20;
constexpr std::size_t file_name_width = 80;
// Lines of equivalents between two pauses.
constexpr int equivalent_lines_per_page = 12;
// The unit of the file of unique reflections, and the most lattice points
// the sphere of an interval may hold: every one of them is looked at, and
// the unique ones are held before the file is written.
constexpr int unique_file_unit = 1;
constexpr double max_sphere_points = 2.0e7;
// Limits below this end the tool of unique reflections.
constexpr float zero_limit = 1.0e-5f;

constexpr auto reflections_menu_lines = std::to_array<std::string_view>({
    " ",
    "",
    " ",
    "     Reflections Menu ",
    " ========================",
    " ",
    " ",
    " [0] Back...",
    " ",
    " [1] Asymmetric Unit in Reciprocal Space",
    " [2] Change an arbitrary reflection to the Asymmetric Unit",
    " [3] Systematic Absence of Reflections",
    " [4] List of Equivalent Reflections",
    " [5] List of unique reflections within a range of S or D (output to a File)",
    " [6] Multiplicity of reflections",
    " "});

struct Reflection_Tool {
  std::string_view heading;
  std::string_view underline;
};

constexpr std::array<Reflection_Tool, 6> reflection_tools = {{
    {"     Asymmetric Unit in Reciprocal Space", " ==========================================="},
    {"     Put Reflections in the Asymmetric Unit", " =============================================="},
    {"     Systematic Absence of Reflections", "  ======================================="},
    {"     List of equivalent reflections ", " ======================================"},
    {"     Output List of Unique Reflections to a file  ", "   ==============================================="},
    {"        Multiplicity of Reflections", "  ======================================"},
}};

// The screen of tool n (1 to 6).
void write_tool_head(int n) {
  const Reflection_Tool& tool = tlvr::at1(reflection_tools, n);
  const std::array<std::string_view, 2> head = {tool.heading, tool.underline};
  write_screen_head(head, n == 5 ? 9 : standard_title_indent);
}

std::string hkl_text(const cs::Vec3<int>& h) { return fio::fmt("(3I4)", h); }

// The group of a run of tools 2 to 6: asked on every pass until one has been
// built, then kept.
Answer keep_group(int tool, cs::Group_Symmetry_Type& group, bool& built) {
  write_tool_head(tool);
  if (built) return Answer::given;
  const Answer answer = ask_space_group(group, 20, tool == 6 ? " Space Group (HM/Hall/Num): " : tool_group_prompt);
  built = answer == Answer::given;
  return answer;
}

// The group line and a reflection of a pass of tools 2, 3, 4 and 6 (with its
// phase when `phase` is given); false at the end of input.
bool ask_reflection(const cs::Group_Symmetry_Type& group, cs::Vec3<int>& h, float* phase) {
  write_line(" ");
  write_line("  Space Group: " + std::string(trimmed(group.HM_Symbol)));
  h = {};
  return phase ? ask_free_format(phase_prompt, h, *phase) : ask_free_format(hkl_prompt, h);
}

bool is_null(const cs::Vec3<int>& h) { return h == cs::Vec3<int>{0, 0, 0}; }

// The passes of tools 2, 3, 4 and 6: the group kept from the first pass, a
// reflection (with its phase in tools 2 and 4) on each, 0 0 0 ending the
// tool; the tool's answer, a blank line and the pause.
void run_reflection_tool(int tool, bool with_phase,
                         void (*answer)(const cs::Group_Symmetry_Type&, const cs::Vec3<int>&, float)) {
  cs::Group_Symmetry_Type group;
  bool built = false;
  while (true) {
    const Answer given = keep_group(tool, group, built);
    if (given == Answer::leave) return;
    if (given == Answer::again) continue;
    cs::Vec3<int> h{};
    float phase = 0.0f;
    if (!ask_reflection(group, h, with_phase ? &phase : nullptr)) return;
    write_line(" ");
    if (tool == 2) write_line(" ");
    if (is_null(h)) return;
    answer(group, h, phase);
    write_line(" ");
    pause();
  }
}

// About how many reciprocal lattice points lie within sin(theta)/lambda of
// the origin: the sphere of radius 2 s over the reciprocal cell's volume.
// An estimated count in words: "about 123456789", or "about 4.2e+39" from
// 10^15 on (no whole number of 64 bits holds the largest), "too many to
// count" when the estimate is no number.
std::string count_estimate(double count) {
  if (!std::isfinite(count)) return "too many to count";
  if (count < 1.0e15) return "about " + std::to_string(std::llround(count));
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1e", count);
  return "about " + std::string(text.data());
}

double sphere_points(const cm::Cell_Type& cell, float s) {
  const double radius = 2.0 * static_cast<double>(s);
  return 4.0 / 3.0 * 3.14159265358979 * radius * radius * radius * static_cast<double>(cell.Dir_Vol);
}

void write_unique_reflections_file(const cs::Group_Symmetry_Type& group, const cm::Cell_Type& cell, float s1,
                                   float s2, std::span<const tlvr::reflections_utilities::Hkl_Record_Type> list) {
  const int u = unique_file_unit;
  fio::write_record(u, "    LIST OF UNIQUE REFLECTIONS");
  fio::write_record(u, rule_line(1, 32));
  cs::write_spacegroup(group, u);
  cm::write_crystal_cell(cell, u);
  fio::write_record(u, " ");
  fio::write_record(u, fio::fmt("(A,2F8.4,A)", " => List of reflections within: ", s1, s2, " 1/Ang"));
  fio::write_record(u, " ");
  fio::write_record(u, " ");
  fio::write_record(u, "   h   k   l    m Sin(Th)/L       #");
  fio::write_record(u, "   " + std::string(32, '='));
  for (std::size_t k = 0; k < list.size(); ++k)
    fio::write_record(u, fio::fmt("(3I4,I5,F10.5,I8)", list[k].Hkl, list[k].Refl_Mult, list[k].Stl,
                                  tlvr::one_based(k)));
}

// The name of the file of unique reflections, opened and replaced; false at
// the end of input.
bool open_unique_reflections_file() {
  while (true) {
    const std::string name(trimmed(su::left_adjusted(ask(" Name of the output file: ", file_name_width))));
    if (input_ended) return false;
    if (name.empty()) continue;
    if (fio::open_unit(unique_file_unit, name, fio::Open_Mode::write, fio::File_Status::replace) == 0) return true;
    fio::init_err_fortran_io();
    write_line(" The file " + name + " cannot be opened for writing");
    pause();
  }
}

}  // namespace

void Reflections_Menu() {
  static constexpr std::array<Menu_Choice, 6> choices = {{{"1", Asu_Reciprocal_Space},
                                                          {"2", Reflections_To_Asu},
                                                          {"3", Systematic_Absences},
                                                          {"4", Equivalent_Reflections},
                                                          {"5", Unique_Reflections_File},
                                                          {"6", Reflection_Multiplicity}}};
  run_menu(reflections_menu_lines, choices);
}

void Asu_Reciprocal_Space() {
  while (true) {
    write_tool_head(1);
    cs::Group_Symmetry_Type group;
    const Answer answer = ask_space_group(group, 20, tool_group_prompt);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    tlvr::reflections_utilities::write_asu(group, screen_unit);
    write_line(" ");
    pause();
    while (true) {
      const std::string line = ask(" Enter a reflection [3 integers] <cr> -> stops: ", reflection_line_width);
      if (trimmed(line).empty()) break;
      cs::Vec3<int> h{};
      int status = 0;
      {
        fio::Runtime_Error_Kept kept;
        status = fio::read_list(line, h);
      }
      if (status != 0) continue;
      const cs::Vec3<int> k = tlvr::reflections_utilities::get_hequiv_asu(h, group);
      write_line(" Input reflection: " + hkl_text(h) + "   Equivalent reflection in A.U.: " + hkl_text(k));
    }
  }
}

std::vector<tlvr::reflections_utilities::Hkl_Record_Type> equivalent_reflections(const cs::Vec3<int>& h, float phase,
                                                                                 const cs::Group_Symmetry_Type& group) {
  namespace ru = tlvr::reflections_utilities;
  std::vector<ru::Hkl_Record_Type> list(1);
  list[0].Hkl = h;
  list[0].Phase = phase;
  const int n = std::min(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  for (int i = 2; i <= n; ++i) {
    ru::Hkl_Record_Type image;
    ru::hkl_rpi(h, phase, tlvr::at1(group.SymOp, i), image.Hkl, image.Phase);
    bool known = false;
    for (const ru::Hkl_Record_Type& entry : list) known = known || ru::hkl_equali(entry.Hkl, image.Hkl);
    if (!known) list.push_back(image);
  }
  return list;
}

void Equivalent_Reflections() {
  run_reflection_tool(4, true, [](const cs::Group_Symmetry_Type& group, const cs::Vec3<int>& h, float phase) {
    const auto list = equivalent_reflections(h, phase, group);
    const std::size_t n_lines = (list.size() + 1) / 2;
    for (std::size_t j = 0; j < n_lines; ++j) {
      const auto& first = list[2 * j];
      if (2 * j + 1 < list.size()) {
        const auto& second = list[2 * j + 1];
        write_line(fio::fmt("(5X,3I4,F8.1,10X,3I4,F8.1)", first.Hkl, first.Phase, second.Hkl, second.Phase));
      } else {
        write_line(fio::fmt("(5X,3I4,F8.1)", first.Hkl, first.Phase));
      }
      if ((j + 1) % equivalent_lines_per_page == 0) {
        write_line(" ");
        pause();
        write_line(" ");
      }
    }
  });
}

void Reflections_To_Asu() {
  run_reflection_tool(2, true, [](const cs::Group_Symmetry_Type& group, const cs::Vec3<int>& h, float phase) {
    for (const auto& entry : equivalent_reflections(h, phase, group)) {
      const cs::Vec3<int> a = tlvr::reflections_utilities::asu_hkl(entry.Hkl, group);
      const cs::Vec3<int> opposite = {-entry.Hkl[0], -entry.Hkl[1], -entry.Hkl[2]};
      if (!is_null(a) && a != opposite)
        write_line(fio::fmt("(A,3I4,F8.1)", " Reflection in asymmetric unit: ", a, entry.Phase));
    }
  });
}

void Systematic_Absences() {
  run_reflection_tool(3, false, [](const cs::Group_Symmetry_Type& group, const cs::Vec3<int>& h, float) {
    write_line(tlvr::reflections_utilities::hkl_absenti(h, group) ? " This reflexion IS a Systematic Absence"
                                                                 : " This reflexion IS NOT a Systematic Absence");
  });
}

void Reflection_Multiplicity() {
  run_reflection_tool(6, false, [](const cs::Group_Symmetry_Type& group, const cs::Vec3<int>& h, float) {
    const int m = tlvr::reflections_utilities::hkl_multi(h, group, true);
    write_line(fio::fmt("(6X,A,3I4,A,I6)", "Multiplicity of reflection: ", h, " : ", m));
  });
}

void Unique_Reflections_File() {
  cs::Group_Symmetry_Type group;
  cm::Cell_Type cell;
  bool built = false;
  bool cell_given = false;
  tlvr::reflections_utilities::Hkl_List_Type list;
  while (true) {
    const Answer answer = keep_group(5, group, built);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    if (!cell_given) {
      cs::Vec3<float> lengths{};
      cs::Vec3<float> angles{};
      if (!ask_free_format(" Unit Cell Parameters ( a b c alpha beta gamma): ", lengths, angles)) return;
      cm::set_crystal_cell(lengths, angles, cell);
      if (cm::crys_error) {
        show_message_and_pause(cm::crys_error_text);
        continue;
      }
      cell_given = true;
    }
    write_line(" ");
    float s1 = 0.0f;
    float s2 = 0.0f;
    if (!ask_free_format(" INTERVAL in Sin_Theta/Lambda (0 0 for exit): ", s1, s2)) return;
    if (s1 < zero_limit && s2 < zero_limit) return;
    write_line(" ");
    // Every unique reflection of the interval is written; an interval whose
    // sphere could not be searched and held is refused before anything is
    // made for it.
    if (const double points = sphere_points(cell, std::max(s1, s2)); !(points <= max_sphere_points)) {
      show_message_and_pause(" The interval reaches " + count_estimate(points) + " reflections, more than the " +
                             std::to_string(std::llround(max_sphere_points)) +
                             " that can be searched: give a smaller sin(theta)/lambda");
      continue;
    }
    tlvr::reflections_utilities::hkl_uni_refllist(cell, group, true, s1, s2, "s",
                                                   static_cast<int>(max_sphere_points), list);
    if (tlvr::reflections_utilities::refl_error) {
      show_message_and_pause(tlvr::reflections_utilities::refl_error_text);
      continue;
    }
    write_line(" " + std::to_string(list.Num_Refs) + " unique reflections in the interval");
    write_line(" ");
    if (!open_unique_reflections_file()) return;
    write_unique_reflections_file(group, cell, s1, s2,
                                  std::span(list.Ref).first(static_cast<std::size_t>(list.Num_Refs)));
    fio::close_unit(unique_file_unit);
  }
}

}  // namespace crystal_calculator
