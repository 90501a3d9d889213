// Putting and reading back 10,000 grid cells (reals with a format, texts and
// check boxes) of a 24-column grid of 500 rows, headless.
#include <benchmark/benchmark.h>

#include <cstdlib>  // setenv

#include "tlvr_gui_kit.h"

namespace gk = tlvr::gui_kit;

namespace {

// The grid has 12,000 cells, so the cap of 10,000 is reached in row 417, after 416 full rows and
// 16 more columns.
constexpr int Dialog = 900, Grid = 901, Columns = 24, Rows = 500;

void load_grid_dialog() {
  static bool loaded = false;
  if (!loaded) {
    // Must come before WInitialise, as Qt picks its platform at start-up. The final 0 keeps a
    // value already present in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gk::WInitialise();
    std::string text = "DIALOG 900 \"Bench\"\n  GRID 901 \"cells\" ROWS 500\n    COLUMN STRING \"Name\"\n"
                       "    COLUMN CHECKBOX \"Fix\"\n";
    // Starts at 3 because the name and check-box columns are already declared, which leaves 22
    // columns of reals.
    for (int c = 3; c <= Columns; ++c) text += "    COLUMN REAL \"Value\" FORMAT \"(f10.5)\"\n";
    text += "  END\nEND\n";
    gk::load_program_resources(text, "bench.tres");
    loaded = true;
  }
  // Outside the guard, so the dialog is loaded on every call while the resources are read once per
  // process.
  gk::WDialogLoad(Dialog);
}

void BM_GridPutGetTenThousandCells(benchmark::State& state) {
  load_grid_dialog();
  for (auto _ : state) {
    int cells = 0;
    for (int row = 1; row <= Rows && cells < 10000; ++row)
      for (int column = 1; column <= Columns && cells < 10000; ++column, ++cells) {
        // Column types must match the resource text. One pass handles 417 texts, 417 check boxes
        // and 9,166 reals.
        if (column == 1) {
          gk::WGridPutCellString(Grid, column, row, "Fe1");
          std::string s;
          gk::WGridGetCellString(Grid, column, row, s);
        } else if (column == 2) {
          gk::WGridPutCellCheckBox(Grid, column, row, row % 2);
          int checked = 0;
          gk::WGridGetCellCheckBox(Grid, column, row, checked);
        } else {
          gk::WGridPutCellReal(Grid, column, row, 0.125f * static_cast<float>(row));
          float value = 0.0f;
          gk::WGridGetCellReal(Grid, column, row, value);
          benchmark::DoNotOptimize(value);
        }
      }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GridPutGetTenThousandCells)->Unit(benchmark::kMillisecond);

}  // namespace
