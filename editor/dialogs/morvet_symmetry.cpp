// The Symmetry dialog of one phase: the operators generated from a
// space-group symbol, given by the user with their magnetic and displacement
// matrices, or given with the basis functions of irreducible
// representations, stored as the phase's SYMM, MSYM, DSYM, BASR and BASI
// lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_shell.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace cs = tlvr::crystallographic_symmetry;
namespace mb = tlvr::message_boxes;
namespace su = tlvr::string_utilities;

namespace {

constexpr int symbol_field = 1233;
constexpr int mode_list = 1236;
constexpr int automatic_button = 1246;
constexpr int pages_tab = 1216;
constexpr int operators_page = 145;
constexpr int matrices_page = 149;
constexpr int irreps_page = 150;
constexpr int laue_list = 1235;
constexpr int centre_box = 1238;
constexpr int operators_spinner = 1234;
constexpr int operators_grid = 1237;
constexpr int inversion_tr_box = 1248;
constexpr int magnetic_spinner = 1240;
constexpr int magnetic_grid = 1241;
constexpr int displacement_spinner = 1249;
constexpr int displacement_grid = 1242;
constexpr int irreps_spinner = 1250;
constexpr int complex_box = 1252;
constexpr int basis_spinner = 1251;
constexpr int basis_grid = 1243;
constexpr int basis_type_grid = 1244;
// Operators are cut to this length when they are read from the grid, before they go into the SYMM
// lines.
constexpr std::size_t operator_text_width = 80;
const std::string grid_phase_format = "(f8.3)";

// Isy 0, -1 and -2 are entries 1, 2 and 3 of the mode list. Any other Isy gives 0, meaning that
// the list has no entry for it.
int mode_item(int isy) { return isy == 0 ? 1 : isy == -1 ? 2 : isy == -2 ? 3 : 0; }
// Not a full inverse of mode_item: item 0 becomes mode 0 here, so chosen_mode deals with an empty
// choice before it calls this.
int mode_of_item(int item) { return item == 1 ? 0 : item == 2 ? -1 : item == 3 ? -2 : 0; }
bool magnetic_type(int type) { return type == 1 || type == -1; }
bool modulated_type(int type) { return type == 15 || type == -15; }
// Includes the modulated types as well as 10 and -10. Callers also require Mag_Below to be 1
// before they use the time-reversal cells.
bool time_reversal_type(int type) { return std::abs(type) == 10 || std::abs(type) == 15; }

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

// Operator i in the two-per-row grid.
int operator_row(int i) { return (i + 1) / 2; }
// The text column; the operator's number is one column to its left and its time-reversal box one
// to its right. Operator 5 is in row 3 at columns 1 to 3, operator 6 in the same row at columns 4
// to 6.
int operator_column(int i) { return i % 2 == 1 ? 2 : 5; }

// Compares without regard to case, and accepts lines shorter than four characters.
std::string keyword_of(const std::string& line) {
  return su::u_case(std::string_view(line).substr(0, std::min<std::size_t>(4, line.size())));
}
// Drops the keyword and one blank; further blanks stay in the text. A line without a blank gives
// an empty text.
std::string after_first_blank(const std::string& line) {
  const std::size_t at = line.find(' ');
  return at == std::string::npos ? std::string() : line.substr(at + 1);
}

// What was true when the dialog opened. It does not change while the dialog is served, so later
// choices can be compared with it.
struct Symmetry_View {
  int phase = 0;
  int type = 0;
  // Normalized as typed_symbol does, or the comparisons would see a change where there is none. On
  // OK a different symbol, upper and lower case aside, resets Irf to 0 in every pattern for phase
  // types 2 and -2.
  std::string symbol_at_opening;
  // May be a value the mode list cannot show; chosen_mode then hands it back until the user picks
  // an entry.
  int isy_at_opening = 0;
};

// A count of zero disables the grid instead of resizing it to no rows; its old rows stay in place,
// out of reach, until a later count enables it.
void size_grid(int grid, int rows) {
  if (rows >= 1) {
    enable(grid, true);
    gk::WGridRows(grid, rows);
  } else {
    enable(grid, false);
  }
}

void put_operator(int i, const std::string& text) {
  gk::WGridPutCellInteger(operators_grid, operator_column(i) - 1, operator_row(i), i);
  gk::WGridPutCellString(operators_grid, operator_column(i), operator_row(i), text);
}

// Loads the three pages for the mode and the symbol.
void show_symmetry_pages(const Symmetry_View& v, int isy, const std::string& symbol) {
  const en::Phase_Symmetry_Type& s = tlvr::at1(en::Phase_Symmetry, v.phase);
  gk::WDialogSelect(symmetry_dialog);
  // The matrices page serves mode -1, and also mode -2 unless the phase type is 1 or -1.
  const bool matrices = isy == -1 || (isy == -2 && !magnetic_type(v.type));
  int front = 0;
  gk::WDialogGetTab(pages_tab, front);
  // The front page is changed before any tab is disabled, so that the user is not left on a page
  // that the new mode closes.
  if ((front == matrices_page && !matrices) || (front == irreps_page && isy != -2))
    gk::WDialogSetTab(pages_tab, operators_page);
  gk::WDialogTabState(pages_tab, operators_page, gk::FieldEnabled);
  gk::WDialogTabState(pages_tab, matrices_page, matrices ? gk::FieldEnabled : gk::FieldDisabled);
  gk::WDialogTabState(pages_tab, irreps_page, isy == -2 ? gk::FieldEnabled : gk::FieldDisabled);

  gk::WDialogSelect(operators_page);
  gk::WDialogClearField(operators_grid);
  // An earlier pass in mode 0 may have left the text columns read-only, so they are opened again
  // before the mode is looked at.
  gk::WGridStateColumn(operators_grid, 2, gk::FieldEnabled);
  gk::WGridStateColumn(operators_grid, 5, gk::FieldEnabled);
  if (isy == 0) {
    // In this mode the operators come from the symbol given by the caller, not from the stored
    // lines, so a symbol typed but not yet stored can be previewed.
    cs::Group_Symmetry_Type group;
    cs::set_spacegroup(symbol, group);
    int laue = cs::get_laue_num(group.Laue_Class);
    // The library numbers Laue classes beyond the fourteen entries of the list; 15 and 16 are
    // folded onto 13 and 14.
    if (laue >= 15) laue -= 2;
    if (laue >= 1) gk::WDialogPutOption(laue_list, laue);
    gk::WDialogPutCheckBox(centre_box, group.Centro_Code == 2 ? 1 : 0);
    // The whole multiplicity is listed, bounded by the texts at hand. Storing keeps the reduced
    // number instead, so this count and Nsym can differ.
    const int count = std::min<int>(group.Multiplicity, static_cast<int>(group.SymopSymb.size()));
    gk::WDialogPutInteger(operators_spinner, count);
    // Two operators share a row, so an odd count is rounded up: 7 operators need 4 rows.
    size_grid(operators_grid, (count + 1) / 2);
    for (int i = 1; i <= count; ++i) put_operator(i, group.SymopSymb[static_cast<std::size_t>(i - 1)]);
    // Generated operators are for viewing only, and are locked once they have been written.
    gk::WGridStateColumn(operators_grid, 2, gk::FieldReadOnly);
    gk::WGridStateColumn(operators_grid, 5, gk::FieldReadOnly);
  } else {
    if (s.Laue >= 1 && s.Laue <= 14) gk::WDialogPutOption(laue_list, s.Laue);
    gk::WDialogPutCheckBox(centre_box, s.Cen == 2 ? 1 : 0);
    gk::WDialogPutInteger(operators_spinner, s.Nsym);
    // The rows are fixed from the stored count before the lines are scanned, because the SYMM
    // branch below asks the grid how many operators it can hold.
    size_grid(operators_grid, (s.Nsym + 1) / 2);
  }
  if (isy == -1 || isy == -2) {
    int op = 0, mag = 0, dsp = 0, real = 0, imag = 0;
    // Bounded by the count and by the vector, in case the two disagree.
    const int lines = std::min(s.Sym_Text_Count, static_cast<int>(s.Sym_Text.size()));
    std::vector<std::pair<std::string, float>> mags, dsps;
    std::vector<std::string> basis_lines;
    for (int k = 0; k < lines; ++k) {
      const std::string& line = s.Sym_Text[static_cast<std::size_t>(k)];
      const std::string key = keyword_of(line);
      if (key == "SYMM") {
        ++op;
        // Operators beyond the rows of the grid are still counted but not shown.
        if (op <= 2 * gk::WInfoGrid(operators_grid, gk::GridRows)) put_operator(op, after_first_blank(line));
      } else if (key == "MSYM" || key == "DSYM") {
        const std::string body = after_first_blank(line);
        // The phase follows the last comma, since the matrix text has commas of its own:
        // "u,v,w,0.25" splits into "u,v,w" and 0.25. Without a comma the whole body is the matrix
        // and the phase stays 0.
        const std::size_t comma = body.rfind(',');
        float phase = 0.0f;
        std::string number = comma == std::string::npos ? std::string() : body.substr(comma + 1);
        gk::IStringToReal(number, phase);
        (key == "MSYM" ? mags : dsps).emplace_back(body.substr(0, std::min(comma, body.size())), phase);
      } else if (key == "BASR" || key == "BASI") {
        gk::WDialogSelect(irreps_page);
        // Real parts take the odd rows and imaginary parts the even ones, each counted on its own:
        // the second BASR goes to row 3 and the second BASI to row 4. Lines without any BASI
        // therefore still land on the odd rows, where store_symmetry looks for them.
        const int row = key == "BASR" ? 2 * (++real) - 1 : 2 * (++imag);
        // The grid grows as lines turn up, as its final size is set only after the scan.
        if (row > gk::WInfoGrid(basis_grid, gk::GridRows)) gk::WGridRows(basis_grid, row);
        gk::WGridLabelRow(basis_grid, row, row % 2 == 1 ? "Real" : "Imag");
        gk::WGridPutCellInteger(basis_grid, 1, row, (row + 1) / 2);
        gk::WGridPutCellString(basis_grid, 2, row, after_first_blank(line));
        // The next SYMM line writes to the operators grid, so that page must be selected again.
        gk::WDialogSelect(operators_page);
      }
    }
    (void)mag;
    (void)dsp;
    gk::WDialogSelect(matrices_page);
    // In mode -2 MagMat counts representations instead of matrices, so the spinner shows 0 there.
    gk::WDialogPutInteger(magnetic_spinner, isy == -1 ? std::max(0, s.MagMat) : 0);
    gk::WDialogPutInteger(displacement_spinner, std::max(0, s.DepMat));
    auto fill = [](int grid, const std::vector<std::pair<std::string, float>>& rows, int wanted) {
      // Takes the larger of the expected rows and the lines found: 2 matrices for each of 4
      // operators give 8 rows even if fewer lines are stored, and surplus lines are still shown.
      size_grid(grid, std::max<int>(wanted, static_cast<int>(rows.size())));
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        gk::WGridPutCellInteger(grid, 1, row, row);
        gk::WGridPutCellString(grid, 2, row, rows[r].first);
        gk::WGridPutCellReal(grid, 3, row, rows[r].second, grid_phase_format);
      }
    };
    fill(magnetic_grid, mags, isy == -1 ? std::max(0, s.MagMat) * s.Nsym : 0);
    fill(displacement_grid, dsps, std::max(0, s.DepMat) * s.Nsym);
    enable(displacement_spinner, modulated_type(v.type));
    // fill may just have enabled this grid through size_grid, so it is disabled again for types
    // without displacement matrices.
    if (!modulated_type(v.type)) enable(displacement_grid, false);
    if (isy == -2) {
      gk::WDialogSelect(irreps_page);
      // MagMat carries two facts in this mode: its size is the number of representations and a
      // negative sign marks complex coefficients, so -2 means two representations with the box
      // ticked.
      const int n = std::abs(s.MagMat);
      gk::WDialogPutInteger(irreps_spinner, n);
      gk::WDialogPutCheckBox(complex_box, s.MagMat < 0 ? 1 : 0);
      // One real and one imaginary row for each representation and operator: 2 representations and
      // 4 operators need 16 rows. The grid is only ever enlarged here, which keeps rows already
      // loaded above.
      if (2 * n * s.Nsym >= 1 && gk::WInfoGrid(basis_grid, gk::GridRows) < 2 * n * s.Nsym)
        gk::WGridRows(basis_grid, 2 * n * s.Nsym);
      gk::WDialogPutInteger(basis_spinner, s.N_Bas);
      size_grid(basis_type_grid, s.N_Bas);
      for (int b = 1; b <= std::min(s.N_Bas, en::Max_Basis_Functions); ++b) {
        // The kinds are stored from 0 and the menu entries count from 1, hence the added 1;
        // store_symmetry subtracts it again.
        gk::WGridPutCellInteger(basis_type_grid, 1, b, b);
        gk::WGridPutCellOption(basis_type_grid, 2, b, tlvr::at1(s.Basis_Kind, b) + 1);
      }
    }
  }
  gk::WDialogSelect(operators_page);
  // Needs both a type with time reversal and Mag_Below equal to 1; otherwise the boxes in columns
  // 3 and 6 and the one for the inversion are disabled.
  const bool reversal = time_reversal_type(v.type) && s.Mag_Below == 1;
  enable(inversion_tr_box, reversal);
  gk::WGridStateColumn(operators_grid, 3, reversal ? gk::FieldEnabled : gk::FieldDisabled);
  gk::WGridStateColumn(operators_grid, 6, reversal ? gk::FieldEnabled : gk::FieldDisabled);
  if (reversal) {
    const int count = isy == 0 ? s.Nsym : s.Nsym;
    for (int i = 1; i <= std::min(count, en::Max_Symmetry_Operators); ++i)
      if (tlvr::at1(s.Time_Reversal, i) == -1)
        gk::WGridPutCellCheckBox(operators_grid, operator_column(i) + 1, operator_row(i), 1);
    // The entry after the last operator belongs to the inversion centre, so the index may go one
    // past Max_Symmetry_Operators. It is looked at only when Cen is not 1.
    if (s.Cen != 1 && count + 1 <= en::Max_Symmetry_Operators + 1 && tlvr::at1(s.Time_Reversal, count + 1) == -1)
      gk::WDialogPutCheckBox(inversion_tr_box, 1);
  }
  gk::WDialogSelect(symmetry_dialog);
}

// Trims the blanks and cuts the symbol to the stored width, so that it can be compared with
// symbol_at_opening and stored as it is. The main dialog is left selected.
std::string typed_symbol() {
  gk::WDialogSelect(symmetry_dialog);
  std::string symbol;
  gk::WDialogGetString(symbol_field, symbol);
  return text::cut_to(text::trimmed(su::left_adjusted(symbol)), en::space_group_symbol_width);
}

int chosen_mode(const Symmetry_View& v) {
  gk::WDialogSelect(symmetry_dialog);
  int item = 0;
  gk::WDialogGetMenu(mode_list, item);
  // With nothing chosen in the list the mode found at opening is kept, instead of being turned
  // into 0.
  if (item == 0 || (item == mode_item(v.isy_at_opening) && mode_item(v.isy_at_opening) == 0)) return v.isy_at_opening;
  return mode_of_item(item);
}

// Reads an integer spinner; false when it does not read.
bool read_count(int field, int& value) {
  // The first call discards an earlier error, so the test afterwards speaks of this field alone. A
  // negative number counts as unreadable too.
  gk::InfoError(1);
  gk::WDialogGetInteger(field, value);
  return gk::InfoError(1) == gk::ErrNone && value >= 0;
}

// OK: the whole symmetry of the phase into a working copy, stored when every
// cell read; otherwise the message, and nothing stored.
bool store_symmetry(const Symmetry_View& v) {
  // A full copy: fields this dialog does not edit are carried over, and any return before the end
  // drops the copy without touching the phase.
  en::Phase_Symmetry_Type s = tlvr::at1(en::Phase_Symmetry, v.phase);
  const std::string symbol = typed_symbol();
  const int isy = chosen_mode(v);
  s.Space_Group_Symbol = symbol;
  if (isy == 0) {
    cs::Group_Symmetry_Type group;
    cs::set_spacegroup(symbol, group);
    // The symbol is built again here, as it may have been typed after the last preview. A symbol
    // that gives no operator is refused as well as one with an error.
    if (cs::symm_error || group.Multiplicity < 1) {
      const std::string why(text::stripped(cs::symm_error_text));
      mb::show_error_box(why.empty() ? "The space group " + symbol + " cannot be built" : why);
      return false;
    }
    s.Nsym = group.Num_Reduced;
    // Cen is at least 1, so a centre code of 0 is stored as 1.
    s.Cen = std::max(group.Centro_Code, 1);
    s.MagMat = 0;
    s.DepMat = 0;
    // MagMat was cleared just above; for these types the stored value is put back, since the
    // symbol says nothing about it.
    if (time_reversal_type(v.type) && s.Mag_Below == 1) s.MagMat = tlvr::at1(en::Phase_Symmetry, v.phase).MagMat;
  } else if (isy == -1 || isy == -2) {
    // Holds the first refusal. The readers below do nothing once it is set and the loops stop on
    // it, so the message names the first bad cell and a single test after all the reading is
    // enough.
    Row_Reads r;
    const std::string phase = " of phase " + std::to_string(v.phase);
    // A count spinner, refused by its name when it does not read.
    auto count_of = [&](int field, std::string_view name, int& value) {
      if (!r.ok()) return false;
      if (read_count(field, value)) return true;
      r.refuse(Field_Refusal(field, std::string(name) + phase, true));
      return false;
    };
    // A text cell of a grid, refused as blank by `what`.
    auto text_of = [&](int grid, int column, int row, const std::string& what, std::string& text) {
      if (!r.ok()) return false;
      gk::WGridGetCellString(grid, column, row, text);
      // The kit reports on the cell just read; 0 is taken as blank, so this must directly follow
      // the read.
      if (gk::WInfoGridCell() != 0) return true;
      r.refuse(what + phase + " is blank");
      return false;
    };
    // "MSYM " or "DSYM " lines from a matrix grid, one a row.
    auto matrix_line = [&](int grid, int row, const std::string& keyword, const std::string& what, std::string& line) {
      std::string text;
      float matrix_phase = 0.0f;
      r.row(what + phase);
      if (!text_of(grid, 2, row, "The " + what, text) || !r.value(grid, 3, row, matrix_phase)) return false;
      // The layout that show_symmetry_pages splits at the last comma: the text u,v,w with phase
      // 0.25 becomes the keyword, u,v,w, a comma and the phase with three decimals.
      line = keyword + std::string(text::trimmed(su::left_adjusted(text))) + "," + fortran_io::fmt("(f6.3)", matrix_phase);
      return true;
    };
    gk::WDialogSelect(operators_page);
    int laue = 0, centre = 0, count = 0;
    gk::WDialogGetMenu(laue_list, laue);
    gk::WDialogGetCheckBox(centre_box, centre);
    count_of(operators_spinner, "Number of symmetry operators", count);
    // Read first and kept aside, because the SYMM lines must be interleaved with the matrices or
    // basis functions from another page. While nothing is refused it holds exactly count texts,
    // which makes the indexing below valid.
    std::vector<std::string> operators;
    for (int i = 1; i <= count && r.ok(); ++i) {
      std::string text;
      text_of(operators_grid, operator_column(i), operator_row(i), "Symmetry operator " + std::to_string(i), text);
      operators.push_back(text::cut_to(text, operator_text_width));
    }
    std::vector<std::string> lines;
    int magnetic = 0, displacement = 0;
    if (isy == -1) {
      gk::WDialogSelect(matrices_page);
      count_of(magnetic_spinner, "Magnetic rotation matrices per operator", magnetic);
      // Stays 0 for other types, so they get no DSYM lines.
      if (modulated_type(v.type)) count_of(displacement_spinner, "Displacement matrices per operator", displacement);
      // The row counters run on across operators, as the grids list all matrices of operator 1,
      // then those of operator 2. With 2 matrices each, operator 3 reads rows 5 and 6.
      int mrow = 0, drow = 0;
      for (int i = 1; i <= count && r.ok(); ++i) {
        const std::string of_operator = " of operator " + std::to_string(i);
        lines.push_back("SYMM " + operators[static_cast<std::size_t>(i - 1)]);
        for (int k = 1; k <= magnetic && r.ok(); ++k) {
          std::string line;
          matrix_line(magnetic_grid, ++mrow, "MSYM ", "magnetic matrix " + std::to_string(k) + of_operator, line);
          lines.push_back(line);
        }
        for (int k = 1; k <= displacement && r.ok(); ++k) {
          std::string line;
          matrix_line(displacement_grid, ++drow, "DSYM ", "displacement matrix " + std::to_string(k) + of_operator, line);
          lines.push_back(line);
        }
      }
      // Writing to the copy before the refusal is tested is harmless, as a refused copy is never
      // stored.
      s.MagMat = magnetic;
      s.DepMat = displacement;
      s.Sym_Text = lines;
      s.Sym_Text_Count = static_cast<int>(lines.size());
    } else {
      gk::WDialogSelect(irreps_page);
      int irreps = 0, basis = 0, complex = 0;
      count_of(irreps_spinner, "Number of irreducible representations", irreps);
      gk::WDialogGetCheckBox(complex_box, complex);
      count_of(basis_spinner, "Number of atomic basis functions", basis);
      std::array<int, en::Max_Basis_Functions> kinds{};
      for (int b = 1; b <= std::min(basis, en::Max_Basis_Functions) && r.ok(); ++b) {
        int entry = 0;
        gk::WGridGetCellMenu(basis_type_grid, 2, b, entry);
        if (entry < 1) r.refuse("The type (real or imaginary) of coefficient C" + std::to_string(b) + phase + " is not chosen");
        // An entry that was not chosen would give -1 here, but it has just been refused, so the
        // array is not stored.
        tlvr::at1(kinds, b) = entry - 1;
      }
      if (magnetic_type(v.type)) {
        // Starts at -1 so that the first step of 2 reaches row 1; it then runs through the odd
        // rows, operator by operator and, within each, representation by representation. With 2
        // representations, operator 2 begins at row 5.
        int real_row = -1;
        for (int i = 1; i <= count && r.ok(); ++i) {
          lines.push_back("SYMM " + operators[static_cast<std::size_t>(i - 1)]);
          for (int k = 1; k <= irreps && r.ok(); ++k) {
            real_row += 2;
            const std::string of = " of representation " + std::to_string(k) + " and operator " + std::to_string(i);
            std::string text;
            text_of(basis_grid, 2, real_row, "The real basis functions" + of, text);
            lines.push_back("BASR " + std::string(text::trimmed(text)));
            // With real coefficients the even rows are neither read nor required, and no BASI line
            // is written.
            if (complex != 0) {
              text_of(basis_grid, 2, real_row + 1, "The imaginary basis functions" + of, text);
              lines.push_back("BASI " + std::string(text::trimmed(text)));
            }
          }
        }
        s.Sym_Text = lines;
        s.Sym_Text_Count = static_cast<int>(lines.size());
      }
      // The sign records the complex box, the form in which show_symmetry_pages reads it back.
      s.MagMat = complex != 0 ? -irreps : irreps;
      s.DepMat = 0;
      s.N_Bas = basis;
      s.Basis_Kind = kinds;
    }
    if (!r.ok()) {
      mb::show_error_box(r.refused());
      return false;
    }
    // Checked only now because the number of lines is a product: 8 operators with 2 matrices each
    // need 8 + 16 = 24 lines.
    if (s.Sym_Text_Count > en::Max_Symmetry_Lines) {
      mb::show_error_box("The symmetry of a phase holds at most " + std::to_string(en::Max_Symmetry_Lines) +
                         " lines; these operators need " + std::to_string(s.Sym_Text_Count));
      return false;
    }
    // With no Laue class chosen the stored one is kept.
    s.Laue = laue >= 1 ? laue : s.Laue;
    // The box gives 0 or 1 and Cen is 1 without a centre and 2 with one.
    s.Cen = centre + 1;
    s.Nsym = count;
  }
  // Comes after both branches, as it depends on the Nsym and Cen they have just set.
  if (time_reversal_type(v.type) && s.Mag_Below == 1) {
    gk::WDialogSelect(operators_page);
    for (int i = 1; i <= std::min(s.Nsym, en::Max_Symmetry_Operators); ++i) {
      int checked = 0;
      gk::WGridGetCellCheckBox(operators_grid, operator_column(i) + 1, operator_row(i), checked);
      tlvr::at1(s.Time_Reversal, i) = checked != 0 ? -1 : 1;
    }
    if (s.Cen == 2 && s.Nsym + 1 <= en::Max_Symmetry_Operators + 1) {
      int checked = 0;
      gk::WDialogGetCheckBox(inversion_tr_box, checked);
      // The inversion's sign goes right after those of the operators, so its place moves with
      // Nsym: with 4 operators it is entry 5.
      tlvr::at1(s.Time_Reversal, s.Nsym + 1) = checked != 0 ? -1 : 1;
    }
  }
  // Every read succeeded: the model takes it.
  if (su::u_case(symbol) != su::u_case(v.symbol_at_opening) && (v.type == 2 || v.type == -2))
    for (int p = 1; p <= en::Max_Patterns; ++p) en::Phase_Pattern(v.phase, p).Irf = 0;
  tlvr::at1(en::Phase_Flags, v.phase).Isy = isy;
  // The copy is given up by the move and must not be used after this line.
  tlvr::at1(en::Phase_Symmetry, v.phase) = std::move(s);
  return true;
}

}  // namespace

// The phase is checked against the capacity of the tables, not against the number of phases in
// use, and one outside it returns silently. phase_type is passed in and decides which pages and
// boxes are open.
void Symmetry_Operators_Dialog(int phase, int phase_type) {
  if (phase < 1 || phase > en::Max_Phases) return;
  Symmetry_View v;
  v.phase = phase;
  v.type = phase_type;
  const en::Phase_Symmetry_Type& s = tlvr::at1(en::Phase_Symmetry, phase);
  v.symbol_at_opening = text::cut_to(text::trimmed(su::left_adjusted(s.Space_Group_Symbol)), en::space_group_symbol_width);
  v.isy_at_opening = tlvr::at1(en::Phase_Flags, phase).Isy;
  gk::WDialogLoad(symmetry_dialog);
  gk::WDialogSelect(symmetry_dialog);
  for (int field : {symbol_field}) gk::WDialogColour(field, -1, gk::IRGB(255, 255, 0));
  gk::WDialogPutString(symbol_field, v.symbol_at_opening);
  const int item = mode_item(v.isy_at_opening);
  // A stored mode without an entry leaves the list as loaded.
  if (item > 0) gk::WDialogPutOption(mode_list, item);
  enable(automatic_button, v.isy_at_opening == 0);
  gk::WDialogSelect(operators_page);
  gk::WDialogColour(operators_spinner, -1, gk::IRGB(255, 255, 0));
  gk::WDialogSelect(matrices_page);
  gk::WDialogColour(magnetic_spinner, -1, gk::IRGB(255, 255, 0));
  gk::WDialogColour(displacement_spinner, -1, gk::IRGB(255, 255, 0));
  gk::WDialogSelect(irreps_page);
  gk::WDialogColour(irreps_spinner, -1, gk::IRGB(255, 255, 0));
  gk::WDialogColour(basis_spinner, -1, gk::IRGB(255, 255, 0));
  // Works from the stored mode and symbol, so the pages first show the phase as it is.
  show_symmetry_pages(v, v.isy_at_opening, v.symbol_at_opening);
  gk::WDialogSelect(symmetry_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(symmetry_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      const int field = m.value1;
      int n = 0;
      if (field == mode_list) {
        const int isy = chosen_mode(v);
        gk::WDialogSelect(symmetry_dialog);
        enable(automatic_button, isy == 0);
        // The pages are loaded again from the stored phase or the symbol, so operators typed since
        // the opening are replaced when the mode changes.
        show_symmetry_pages(v, isy, typed_symbol());
      } else if (field == symbol_field) {
        gk::WDialogSelect(symmetry_dialog);
        // Typing a symbol does not rebuild the operators at once; it only makes the automatic
        // button available, which does so on request.
        if (chosen_mode(v) == 0 && typed_symbol() != v.symbol_at_opening) enable(automatic_button, true);
      } else if (field == operators_spinner) {
        gk::WDialogSelect(operators_page);
        // While the number does not read, as when the field is being edited, the grid keeps its
        // present rows.
        if (read_count(operators_spinner, n)) size_grid(operators_grid, n >= 1 ? (n + 1) / 2 : 0);
      } else if (field == magnetic_spinner || field == displacement_spinner) {
        int ops = 0;
        gk::WDialogSelect(operators_page);
        read_count(operators_spinner, ops);
        gk::WDialogSelect(matrices_page);
        // One row for each matrix of each operator: 2 matrices and 4 operators give 8 rows. The
        // operator count lies on another page and is fetched first, after which the matrices page
        // is selected again for this field.
        if (read_count(field, n)) size_grid(field == magnetic_spinner ? magnetic_grid : displacement_grid, n * ops);
      } else if (field == basis_spinner) {
        gk::WDialogSelect(irreps_page);
        if (read_count(basis_spinner, n)) size_grid(basis_type_grid, n);
      } else if (field == irreps_spinner) {
        int ops = 0;
        gk::WDialogSelect(operators_page);
        read_count(operators_spinner, ops);
        gk::WDialogSelect(irreps_page);
        // Twice the product, for the real and imaginary rows that store_symmetry expects.
        if (read_count(irreps_spinner, n)) size_grid(basis_grid, 2 * n * ops);
      }
    } else if (kind == gk::PushButton) {
      if (m.value1 == automatic_button) {
        show_symmetry_pages(v, chosen_mode(v), typed_symbol());
        gk::WDialogSelect(symmetry_dialog);
        // Disabled again until the symbol or the mode is changed, as the pages now match what was
        // typed.
        enable(automatic_button, false);
      }
      if (m.value1 == help_command) gk::WHelpFile(Settings.help_folder + "dialog_phasymmetry.htm");
      if (m.value1 == gk::IdCancel) return false;
      // When the store is refused the handler goes on, and the user can correct the cell named in
      // the message.
      if (m.value1 == gk::IdOk && store_symmetry(v)) return false;
    }
    return true;
  });
  gk::WDialogUnload(symmetry_dialog);
  gk::WDialogSelect(phases_dialog);
}

}  // namespace tlvr::editor
