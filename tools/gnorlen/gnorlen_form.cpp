// Form 102 of gnorlen: the record shown in the form, the form taken back
// into the record with its checks before a save, and the reactions of the
// form while the user edits it (the twin fields, the domain rows, the
// Average K-domains box).
#include <algorithm>

#include "gnorlen.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace tlvr::gnorlen {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;

// The matrices sit in the grid's first column; rows count from 1, so row j shows twin_matrices[j -
// 1].
constexpr int matrix_column = 1;
constexpr int shown_rows = 3;  // the grid never has fewer rows

std::string trimmed_fmt(std::string_view format, const std::array<float, 9>& values) {
  return std::string(text::trimmed(fio::fmt(format, values)));
}

// The cut keeps a text within the width the record gives it, such as 40 for the code and 80 for
// the title.
std::string field_string(int field, std::size_t width) {
  std::string s;
  gk::WDialogGetString(field, s);
  return text::cut_to(s, width);
}

// The numbers of a list typed into a text field (read as 120 characters)
// or a grid cell; their count.
int numbers_of(const std::string& list, std::array<float, 60>& values) {
  // getnum fills a real and an integer array side by side, and only the reals are used here. Sixty
  // places are enough, since 120 characters hold at most 60 one-digit numbers with a separator
  // between them.
  std::array<int, 60> integers{};
  int count = 0;
  values.fill(0.0f);
  string_utilities::getnum(text::cut_to(list, 120), values, integers, count);
  return count;
}

// Exactly `n` numbers of the list into `out`; false otherwise.
template <std::size_t N>
bool exactly(const std::string& list, std::array<float, N>& out) {
  std::array<float, 60> values{};
  // Both too few and too many numbers are refused: a matrix field with 8 or 10 numbers fails.
  // `out` is written only after the count agrees, so a caller's array stays as it was on failure.
  if (numbers_of(list, values) != static_cast<int>(N)) return false;
  std::copy_n(values.begin(), N, out.begin());
  return true;
}

bool blank(const std::string& s) { return text::trimmed(s).empty(); }

// The check's error: the box, the command status 1.
void check_error(const std::string& message) {
  // This only reports. The caller has to return by itself, before its commit, to keep the record
  // unchanged.
  message_boxes::show_error_box(message);
  Command_Status = 1;
}

void label_domain(int row) { gk::WGridLabelRow(field::domains, row, "Domain " + std::to_string(row)); }

void twin_controls_state(int state) {
  // Covers the whole twin block, the eleven listed fields and the four named below; the twin check
  // box itself is left out, so the block can be switched on again.
  for (int f : field::twin_fields) gk::WDialogFieldState(f, state);
  for (int f : {field::n_domains, field::domains, field::ub_matrix, field::ub_transformation})
    gk::WDialogFieldState(f, state);
}

// Rows 1 .. n enabled and labelled, rows n + 1 to 3 in the state given
// with blank labels.
void domain_rows(int n, int state_of_spare_rows) {
  for (int j = 1; j <= n; ++j) {
    gk::WGridStateCell(field::domains, matrix_column, j, gk::FieldEnabled);
    label_domain(j);
  }
  // With n = 1 this locks rows 2 and 3 and blanks their labels; from n = 3 on there are no spare
  // rows and the loop does nothing.
  for (int j = n + 1; j <= shown_rows; ++j) {
    gk::WGridStateCell(field::domains, matrix_column, j, state_of_spare_rows);
    gk::WGridLabelRow(field::domains, j, "");
  }
}

}  // namespace

void Show_Red_Data() {
  const Red_Input_Type& r = Red_Data;
  gk::WDialogSelect(form_dialog);
  gk::WDialogPutString(field::code, Code);
  gk::WDialogPutString(field::title, r.title);
  gk::WDialogPutCheckBox(field::powder, r.powder ? 1 : 0);
  // The line is at most 36 + 2 + 36 = 74 characters, within the 120 that Check_Red_Data reads
  // back.
  gk::WDialogPutString(field::cell,
                       r.has_cell ? std::string(text::trimmed(fio::fmt("(3F12.6,2X,3F12.4)", r.cell))) : "");
  gk::WDialogPutString(field::space_group, r.space_group);
  // A job without a wavelength shows 1.0, which Check_Red_Data later reads like a typed value; the
  // scale below works the same way.
  gk::WDialogPutReal(field::wavelength, r.has_wavelength ? r.wavelength : 1.0f, "(f12.5)");
  gk::WDialogPutString(field::input_file, r.input_file);
  // Menu entries count from 1 and format codes from 0, so code 4 selects entry 5; Check_Red_Data
  // takes the 1 off again.
  gk::WDialogPutOption(field::hkl_format, r.hkl_format + 1);
  // Nine numbers of 12 characters make 108, so the text still fits the 120 characters read back.
  gk::WDialogPutString(field::transformation,
                       r.has_transformation ? trimmed_fmt("(9F12.4)", matrix_by_rows(r.transformation)) : "");
  gk::WDialogPutCheckBox(field::friedel, r.friedel ? 1 : 0);
  gk::WDialogPutReal(field::scale, r.has_scale ? r.scale : 1.0f, "(g12.4)");
  gk::WDialogPutString(field::k_vector,
                       r.has_k_vector ? std::string(text::trimmed(fio::fmt("(3F10.4)", r.k_vector))) : "");
  // Average K-domains is on only with a K-vector, whatever the form showed before.
  gk::WDialogPutCheckBox(field::average_domains, r.average_domains && r.has_k_vector ? 1 : 0);
  // Keeps the row loops below within twin_matrices, whatever count the record holds.
  const int n = std::clamp(r.n_domains, 0, max_domains);
  gk::WGridRows(field::domains, std::max(n, shown_rows));
  // The twin fields show the record's own block, blank where it gives
  // nothing, so that no value of a job shown before stays in them.
  gk::WDialogPutString(field::twin_name, r.twin_name);
  gk::WDialogPutString(field::diffractometer, r.diffractometer);
  // A record without a twin type holds 0, which is no menu entry, so it shows as entry 1.
  gk::WDialogPutOption(field::twin_type, std::clamp(r.twin_type, 1, 3));
  gk::WDialogPutString(field::twin_space_group, r.has_twin_space_group ? r.twin_space_group : "");
  gk::WDialogPutString(field::ub_matrix, r.has_ub_matrix ? trimmed_fmt("(9F10.4)", matrix_by_rows(r.ub_matrix)) : "");
  gk::WDialogPutString(field::ub_transformation, r.has_twin_transformation
                                                     ? trimmed_fmt("(9F10.4)", matrix_by_rows(r.twin_transformation))
                                                     : "");
  gk::WDialogPutInteger(field::n_domains, n);
  // The spare rows are written too: with n = 2 the grid has three rows, and row 3 is set blank.
  for (int j = 1; j <= std::max(n, shown_rows); ++j)
    gk::WGridPutCellString(field::domains, matrix_column, j,
                           j <= n ? trimmed_fmt("(9F10.4)", matrix_by_rows(r.twin_matrices[static_cast<std::size_t>(j - 1)]))
                                  : "");
  // A grid without domains shows its rows as the form does at start,
  // whatever rows the job shown before labelled or locked.
  const auto rows_at_start = [n] {
    for (int j = 1; j <= std::max(n, shown_rows); ++j) {
      gk::WGridStateCell(field::domains, matrix_column, j, gk::FieldEnabled);
      label_domain(j);
    }
  };
  if (!r.twin) {
    gk::WDialogPutCheckBox(field::twin, 0);
    twin_controls_state(gk::FieldDisabled);
    rows_at_start();
    return;
  }
  gk::WDialogPutCheckBox(field::twin, 1);
  twin_controls_state(gk::FieldEnabled);
  // A twin block without domains leaves its other fields open for editing and locks only the grid.
  if (n == 0) {
    gk::WDialogFieldState(field::domains, gk::FieldDisabled);
    rows_at_start();
    return;
  }
  gk::WDialogFieldState(field::domains, gk::FieldEnabled);
  domain_rows(n, gk::FieldReadOnly);
}

void Check_Red_Data() {
  // Work starts from a copy of the record, so values without a form field, such as epsilon and
  // warn_level, survive the save, and a failed check can return at any point with Red_Data
  // untouched.
  Red_Input_Type r = Red_Data;
  gk::WDialogSelect(form_dialog);
  const std::string code = field_string(field::code, 40);
  // Every field has read: the record and the code take the form.
  const auto commit = [&] {
    // `r` is moved from here, so nothing may use it after commit; both calls are the last step of
    // their path.
    Red_Data = std::move(r);
    Code = code;
  };
  r.title = field_string(field::title, 80);
  int box = 0;
  gk::WDialogGetCheckBox(field::powder, box);
  r.powder = box == 1;

  std::array<float, 6> cell{};
  if (!exactly(field_string(field::cell, 120), cell)) {
    check_error("Bad Cell Parameters were introduced!");
    return;
  }
  r.cell = cell;
  r.has_cell = true;
  r.space_group = field_string(field::space_group, 60);

  // The result is dropped on purpose: this call clears an error left from earlier, so that the one
  // after the read tells about this field alone. An unreadable wavelength raises no box; it clears
  // the flag and keeps the old number.
  gk::InfoError(1);
  float wavelength = r.wavelength;
  gk::WDialogGetReal(field::wavelength, wavelength);
  r.has_wavelength = gk::InfoError(1) == gk::ErrNone;
  if (r.has_wavelength) r.wavelength = wavelength;

  r.input_file = field_string(field::input_file, 256);
  int entry = 1;
  gk::WDialogGetMenu(field::hkl_format, entry);
  r.hkl_format = std::clamp(entry - 1, 0, 9);

  const std::string transformation = field_string(field::transformation, 120);
  if (blank(transformation)) {
    r.has_transformation = false;
  } else {
    std::array<float, 9> rows{};
    if (!exactly(transformation, rows)) {
      check_error("Incorrect Transformation Matrix!");
      return;
    }
    // The form lists rows and the record holds columns: the third number typed, M13, goes to index
    // 3 * 2 + 0 = 6.
    r.transformation = matrix_from_rows(rows);
    r.has_transformation = true;
  }
  gk::WDialogGetCheckBox(field::friedel, box);
  r.friedel = box == 1;

  gk::InfoError(1);
  float scale = r.scale;
  gk::WDialogGetReal(field::scale, scale);
  r.has_scale = gk::InfoError(1) == gk::ErrNone;
  if (r.has_scale) r.scale = scale;

  const std::string k_vector = field_string(field::k_vector, 120);
  if (blank(k_vector)) {
    r.has_k_vector = false;
  } else {
    std::array<float, 3> k{};
    if (!exactly(k_vector, k)) {
      check_error("Incorrect Propagation Vector!");
      return;
    }
    r.k_vector = k;
    r.has_k_vector = true;
    gk::WDialogGetCheckBox(field::average_domains, box);
    r.average_domains = box == 1;
  }

  gk::WDialogGetCheckBox(field::twin, box);
  // With the box off the twin fields are not read or checked, so bad text in them cannot stop a
  // save. The copy keeps the twin values the record had, with only the flag cleared.
  if (box != 1) {
    r.twin = false;
    return commit();
  }
  r.twin_name = field_string(field::twin_name, 80);
  r.diffractometer = field_string(field::diffractometer, 20);
  const std::string space_group = field_string(field::twin_space_group, 256);
  r.has_twin_space_group = !blank(space_group);
  // Stripping comes before the cut, so that surrounding blanks do not use up the 40 characters.
  if (r.has_twin_space_group) r.twin_space_group = text::cut_to(text::stripped(space_group), 40);
  gk::WDialogGetMenu(field::twin_type, entry);
  r.twin_type = entry;
  int n = 0;
  gk::WDialogGetInteger(field::n_domains, n);
  r.n_domains = std::clamp(n, 0, max_domains);
  for (int i = 1; i <= r.n_domains; ++i) {
    std::string cell_text;
    gk::WGridGetCellString(field::domains, matrix_column, i, cell_text);
    Matrix3& m = r.twin_matrices[static_cast<std::size_t>(i - 1)];
    // A blank cell is accepted as a zero matrix and still counts as a domain; n_domains is not
    // lowered.
    if (blank(cell_text)) {
      m.fill(0.0f);
      continue;
    }
    std::array<float, 9> rows{};
    if (!exactly(text::cut_to(cell_text, 150), rows)) {
      check_error("Bad TWIN Matrix parameters!");
      return;
    }
    m = matrix_from_rows(rows);
  }
  // A blank field gives a zero matrix without its line; else nine numbers.
  auto matrix_field = [&](int f, Matrix3& m, bool& has, const char* message) {
    // `has` and `m` belong to the copy `r`, so a failure in the second matrix also discards what
    // the first one set.
    const std::string list = field_string(f, 120);
    if (blank(list)) {
      m.fill(0.0f);
      has = false;
      return true;
    }
    std::array<float, 9> rows{};
    if (!exactly(list, rows)) {
      check_error(message);
      return false;
    }
    m = matrix_from_rows(rows);
    has = true;
    return true;
  };
  if (!matrix_field(field::ub_matrix, r.ub_matrix, r.has_ub_matrix, "Bad UB Matrix parameters!")) return;
  if (!matrix_field(field::ub_transformation, r.twin_transformation, r.has_twin_transformation,
                    "Bad UB-Tranf Vector parameters!"))
    return;
  r.twin = true;
  commit();
}

void Red_Field_Changed(int changed, int focus) {
  // Unlike Check_Red_Data, this works on the live record: the K-vector flag and the domain count
  // change at once, because later reactions depend on them.
  Red_Input_Type& r = Red_Data;
  gk::WDialogSelect(form_dialog);
  if (changed == field::k_vector) {
    std::array<float, 60> values{};
    // Only a list of exactly three numbers counts; while "0 0" stands in the field, the Average
    // K-domains box cannot be switched on.
    r.has_k_vector = numbers_of(field_string(field::k_vector, 120), values) == 3;
  }
  // Placed before the focus test, so every reported change enables Save and Run, even one that
  // triggers no further reaction.
  gk::WMenuSetState(cmd_save, gk::ItemEnabled, 1);
  gk::WMenuSetState(cmd_run, gk::ItemEnabled, 1);
  if (changed != focus) return;
  int box = 0;
  if (changed == field::average_domains) {
    gk::WDialogGetCheckBox(field::average_domains, box);
    // Without a valid K-vector the tick is taken back as soon as the user sets it.
    if (box != 1 || !r.has_k_vector) gk::WDialogPutCheckBox(field::average_domains, 0);
  } else if (changed == field::twin) {
    gk::WDialogGetCheckBox(field::twin, box);
    if (box == 1) {
      for (int f : field::twin_fields) gk::WDialogFieldState(f, gk::FieldEnabled);
      gk::WDialogFieldState(field::n_domains, gk::FieldEnabled);
      gk::WDialogFieldState(field::domains, gk::FieldEnabled);
      // The count comes from the record, which the n_domains branch below keeps in step with the
      // form.
      domain_rows(std::clamp(r.n_domains, 0, max_domains), gk::FieldDisabled);
      gk::WDialogFieldState(field::ub_matrix, gk::FieldEnabled);
      gk::WDialogFieldState(field::ub_transformation, gk::FieldEnabled);
    } else {
      twin_controls_state(gk::FieldDisabled);
    }
  } else if (changed == field::n_domains) {
    int n = 0;
    gk::WDialogGetInteger(field::n_domains, n);
    n = std::clamp(n, 0, max_domains);
    // The record still holds the count before this change; comparing it with n tells whether a
    // domain was added or removed.
    const int b = r.n_domains;
    // Rows start at 1, so with both counts 0 there is no row to enable or label.
    if (n == 0 && b == 0) return;
    if (n < b) {
      // Going from 3 to 2 keeps the three rows and blanks and locks row 3; going from 5 to 4
      // shortens the grid to 4 rows.
      if (n < shown_rows) {
        gk::WGridPutCellString(field::domains, matrix_column, b, "");
        gk::WGridStateCell(field::domains, matrix_column, b, gk::FieldDisabled);
        gk::WGridLabelRow(field::domains, b, "");
      } else {
        gk::WGridRows(field::domains, n);
      }
    } else {
      // Up to three domains the row already exists and only needs enabling, as from 2 to 3; from
      // the fourth on the grid itself has to grow.
      if (n < 4) gk::WGridStateCell(field::domains, matrix_column, n, gk::FieldEnabled);
      if (n >= 4) gk::WGridRows(field::domains, n);
      label_domain(n);
    }
    // Stored last, since the branches above need the old count; the next change then compares with
    // this one.
    r.n_domains = n;
  }
}

}  // namespace tlvr::gnorlen
