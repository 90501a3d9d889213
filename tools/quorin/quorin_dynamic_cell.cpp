// The modeless dialog that changes the space group and the six parameters of
// cell 1 live: its filling, its fields enabled by crystal system, the values
// read back under the constraints of that system, and its sliders and "Fine"
// boxes.
#include <array>
#include <string>

#include "quorin.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace quorin {

namespace gk = tlvr::gui_kit;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

// Controls of each parameter a, b, c, alpha, beta, gamma.
constexpr std::array<int, 6> value_fields{1051, 1052, 1053, 1054, 1055, 1056};
constexpr std::array<int, 6> sliders{1057, 1058, 1059, 1060, 1061, 1062};
constexpr std::array<int, 6> fine_boxes{1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int, 6> minus_labels{1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int, 6> plus_labels{1524, 1523, 1522, 1521, 1520, 1519};
constexpr int symbol_field = 1050;

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : rtrim(s.substr(b));
}

bool is_length(int p) { return p < 3; }

// The constraints of a crystal system: which parameters are free and the
// values forced on the others. False for a text that names no system.
struct Constraints {
  std::array<bool, 6> free{};
};

bool constraints_of(const std::string& system, Constraints& c) {
  if (system == "Triclinic") {
    c.free = {true, true, true, true, true, true};
  } else if (system == "Monoclinic") {
    c.free = {true, true, true, false, true, false};
  } else if (system == "Orthorhombic") {
    c.free = {true, true, true, false, false, false};
  } else if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") {
    c.free = {true, false, true, false, false, false};
  } else if (system == "Cubic") {
    c.free = {true, false, false, false, false, false};
  } else {
    return false;
  }
  return true;
}

// Writes the forced values of the system into v.
void force(const std::string& system, std::array<float, 6>& v) {
  if (system == "Monoclinic") {
    v[3] = v[5] = 90.0f;
  } else if (system == "Orthorhombic") {
    v[3] = v[4] = v[5] = 90.0f;
  } else if (system == "Tetragonal") {
    v[1] = v[0];
    v[3] = v[4] = v[5] = 90.0f;
  } else if (system == "Trigonal" || system == "Hexagonal") {
    v[1] = v[0];
    v[3] = v[4] = 90.0f;
    v[5] = 120.0f;
  } else if (system == "Cubic") {
    v[1] = v[2] = v[0];
    v[3] = v[4] = v[5] = 90.0f;
  }
}

std::array<float, 6> cell_values(const cm::Cell_Type& cell) {
  return {cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1], cell.Angles[2]};
}

void put_value(int p, float v) {
  gk::WDialogPutReal(value_fields[static_cast<std::size_t>(p)], v, is_length(p) ? "(F12.4)" : "(F10.3)");
}

// The two range labels of a parameter: "-" and "+" before the text.
void put_labels(int p, const std::string& text) {
  const std::string t = rtrim(text);
  gk::WDialogPutString(minus_labels[static_cast<std::size_t>(p)], "-" + t);
  gk::WDialogPutString(plus_labels[static_cast<std::size_t>(p)], "+" + t);
}

std::string system_of(const cs::Group_Symmetry_Type& group) { return rtrim(group.Cryst_System); }

}  // namespace

void DYNAMICCELL_PUTDIALOGVALUES() {
  gk::WDialogSelect(dialog_dynamic_cell);
  gk::WDialogPutString(symbol_field, rtrim(model.space_group.HM_Symbol));
  const auto v = cell_values(model.cells[0]);
  for (int p = 0; p < 6; ++p) put_value(p, v[static_cast<std::size_t>(p)]);
}

void DYNAMICCELL_INITVALUES() {
  gk::WDialogSelect(dialog_dynamic_cell);
  for (int p = 0; p < 6; ++p) put_labels(p, is_length(p) ? dyn.length_range_text : dyn.angle_range_text);
  for (int p = 0; p < 6; ++p) {
    gk::WDialogPutCheckBox(fine_boxes[static_cast<std::size_t>(p)], 0);
    dyn.range[static_cast<std::size_t>(p)] = 100.0f;
  }
  dyn.system = system_of(model.space_group);
  DYNAMICCELL_PUTDIALOGVALUES();
  dyn.value = cell_values(model.cells[0]);
  dyn.base = dyn.value;
}

void DYNAMICCELL_CONFIGDIALOG() {
  gk::WDialogSelect(dialog_dynamic_cell);
  gk::WDialogPutString(symbol_field, rtrim(model.space_group.HM_Symbol));
  dyn.system = system_of(model.space_group);
  for (int p = 0; p < 6; ++p) {
    gk::WDialogFieldState(sliders[static_cast<std::size_t>(p)], gk::FieldDisabled);
    gk::WDialogFieldState(fine_boxes[static_cast<std::size_t>(p)], gk::FieldReadOnly);
  }
  Constraints c;
  if (!constraints_of(dyn.system, c)) return;
  force(dyn.system, dyn.value);
  for (int p = 0; p < 6; ++p) {
    const auto i = static_cast<std::size_t>(p);
    gk::WDialogFieldState(value_fields[i], c.free[i] ? gk::FieldEnabled : gk::FieldReadOnly);
    if (c.free[i]) {
      gk::WDialogFieldState(sliders[i], gk::FieldEnabled);
      gk::WDialogFieldState(fine_boxes[i], gk::FieldEnabled);
    }
  }
}

void DYNAMICCELL_GETDIALOGVALUES(bool& flag, std::string& text) {
  auto& q = model;
  flag = true;
  text.clear();
  gk::WDialogSelect(dialog_dynamic_cell);
  std::string symbol;
  gk::WDialogGetString(symbol_field, symbol);
  if (symbol.size() > 80) symbol.resize(80);

  // A symbol other than the group's own builds the group anew; one the
  // library refuses leaves the group as it was.
  if (!trim(symbol).empty() && rtrim(symbol) != rtrim(q.space_group.HM_Symbol)) {
    const cs::Group_Symmetry_Type kept = q.space_group;
    cs::init_err_symm();
    cs::set_spacegroup(trim(symbol), q.space_group);
    if (cs::symm_error) {
      tlvr::message_boxes::show_error_box(cs::symm_error_text);
      q.space_group = kept;
    }
    WRITE_SPGR_STATUSBAR(q.space_group);
    gk::WDialogSelect(dialog_dynamic_cell);
  }
  dyn.system = system_of(q.space_group);

  // The fields, a field that holds no number keeping the last value; then
  // the values the crystal system forces.
  for (int p = 0; p < 6; ++p) {
    float v = dyn.value[static_cast<std::size_t>(p)];
    gk::InfoError(1);
    gk::WDialogGetReal(value_fields[static_cast<std::size_t>(p)], v);
    if (gk::InfoError(1) == gk::ErrNone) dyn.value[static_cast<std::size_t>(p)] = v;
  }
  force(dyn.system, dyn.value);

  // A cell the library refuses (a length of 0, angles that close no cell)
  // is told and cell 1 stays as it was.
  const cm::Cell_Type kept = q.cells[0];
  cm::init_err_crys();
  cm::set_crystal_cell({dyn.value[0], dyn.value[1], dyn.value[2]}, {dyn.value[3], dyn.value[4], dyn.value[5]},
                       q.cells[0]);
  if (cm::crys_error) {
    tlvr::message_boxes::show_error_box(cm::crys_error_text);
    q.cells[0] = kept;
    dyn.value = cell_values(kept);
    force(dyn.system, dyn.value);
    flag = false;
    return;
  }

  // The axes anew, cell 1 turned as the scene is turned.
  RECIP_CELL_3D();
  auto& v = q.cell_vectors[0];
  const Mat3f& r = q.cell_rotation;
  for (int k = 1; k <= 3; ++k) {
    const Vec3f a = v[static_cast<std::size_t>(k)];
    Vec3f b{};
    for (int i = 0; i < 3; ++i) b[i] = r[i][0] * a[0] + r[i][1] * a[1] + r[i][2] * a[2];
    v[static_cast<std::size_t>(k)] = b;
  }
  q.cell_vectors_ref[0] = q.cell_vectors[0];
  WRITE_CELL_STATUSBAR(q.cells[0]);
  flag = false;
}

void DIALOG_DYNAMIC_CELL() {
  unload_if_loaded(dialog_dynamic_cell);  // opened again: filled afresh from cell 1
  gk::WDialogLoad(dialog_dynamic_cell);
  DYNAMICCELL_INITVALUES();
  DYNAMICCELL_CONFIGDIALOG();
  gk::WDialogSelect(dialog_dynamic_cell);
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  dyn.open = true;
}

void dynamic_cell_slider_moved(int field) {
  const int p = field - sliders[0];
  if (p < 0 || p > 5) return;
  gk::WDialogSelect(dialog_dynamic_cell);
  int s = 0;
  gk::WDialogGetTrackbar(field, s);
  const std::string& sys = dyn.system;
  const bool tri = sys == "Triclinic", mono = sys == "Monoclinic", ortho = sys == "Orthorhombic";
  const bool uniaxial = sys == "Tetragonal" || sys == "Trigonal" || sys == "Hexagonal", cubic = sys == "Cubic";
  bool acts = false;
  switch (p) {
    case 0: acts = true; break;
    case 1: acts = tri || mono || ortho; break;
    case 2: acts = !cubic; break;
    case 3:
    case 5: acts = tri; break;
    case 4: acts = tri || mono; break;
    default: break;
  }
  if (acts) {
    const auto i = static_cast<std::size_t>(p);
    const float v = dyn.base[i] * (static_cast<float>(s) / dyn.range[i] + 1.0f);
    put_value(p, v);
    if (p == 0 && (uniaxial || cubic)) {
      gk::WDialogPutTrackbar(sliders[1], s);
      put_value(1, v);
      if (cubic) {
        gk::WDialogPutTrackbar(sliders[2], s);
        put_value(2, v);
      }
    }
  }
  bool flag = false;
  std::string text;
  DYNAMICCELL_GETDIALOGVALUES(flag, text);
}

void dynamic_cell_fine_changed(int field) {
  int p = -1;
  for (int k = 0; k < 6; ++k)
    if (fine_boxes[static_cast<std::size_t>(k)] == field) p = k;
  if (p < 0) return;
  const auto i = static_cast<std::size_t>(p);
  gk::WDialogSelect(dialog_dynamic_cell);
  dyn.base[i] = dyn.value[i];
  gk::WDialogPutTrackbar(sliders[i], 0);
  int fine = 0;
  gk::WDialogGetCheckBox(field, fine);
  if (fine != 0) {
    dyn.range[i] = is_length(p) ? 1000.0f : 200.0f;
    put_labels(p, is_length(p) ? dyn.length_fine_text : dyn.angle_fine_text);
  } else {
    dyn.range[i] = 100.0f;
    put_labels(p, is_length(p) ? dyn.length_range_text : dyn.angle_range_text);
  }
}

bool is_dynamic_cell_fine_box(int field) {
  for (int f : fine_boxes)
    if (f == field) return true;
  return false;
}

}  // namespace quorin
