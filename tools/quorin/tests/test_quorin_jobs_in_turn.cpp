// Jobs as the user takes them up one after another through File > Open: a
// file opened after a file of another kind holds what it gives and the
// defaults, never the title, reflection list, spots, radiation, detector
// geometry or 3-D view of the file before, field for field as in a fresh
// window; a cancelled or refused open leaves the job shown, its name, its
// status bar, its menu and the working directory as they were.
#include "quorin_test_support.h"

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "tlvr_diffractometer_geometry.h"
#include "tlvr_front_ends.h"
#include "tlvr_structure_factors.h"

namespace quorin_test {
namespace {

using QuorinJobsInTurn = Quorin_Test;

// A rich job: a neutron list of its own, measured spots, its own range.
const std::vector<std::string> rich_lines = {"TITLE Rich job",  "CELL 4 4 4 90 90 90", "SPGR P 1",
                                             "RADIATION neutron", "HKLFIL r.hkl",     "REFFIL s.ref",
                                             "D_MIN 0.8",       "WAVE 1.2"};
// A job of a cell and a group alone.
const std::vector<std::string> sparse_lines = {"CELL 5 5 5 90 90 90", "SPGR P 1"};

// What a job holds of its file, as one comparable value.
using Job_Values = std::tuple<std::string, std::string, float, float, std::string, std::string, int, std::size_t,
                              int, int, std::string, std::string>;

Job_Values values_of_model() {
  const q::Quorin_Input& m = q::model;
  return {m.title,    m.radiation, m.d_min,  m.wavelength,         m.hkl_file,          m.ref_file,
          m.n_obs,    m.obs_spots.size(), m.hkl_list.Num_Refs, m.n_cells, drv::status_text(2), drv::status_text(4)};
}

void write_data_files() {
  write_text("r.hkl", "1 0 0 10.0 1.0\n0 1 0 20.0 2.0\n");
  write_text("s.ref", "1 0 0 10\n0 1 0 3\n");
}

void start_window() {
  q::LOAD_SETTINGS_QUOR();
  q::LINE_ARGUMENTS({});
  q::MAIN_WINDOW();
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
}

void open_through_menu(const fs::path& file) {
  drv::answer_file("Quorin Files", file.string());
  drv::select_menu(40007);
  q::EVENT_LOOP();
}

void fresh_session(const fs::path& dir) {
  // A program as it starts has no structure-factor tables.
  tlvr::structure_factors::list_tables_key = {};
  drv::start();
  drv::answer_button("Error Message", 1, true);
  fs::current_path(dir);
  q::model = q::Quorin_Input{};
  q::ed = q::ED_Settings{};
  q::shell = q::Shell_State{};
  q::INIT_GLOBAL_PARAMETERS();
  start_window();
}

TEST_F(QuorinJobsInTurn, AJobOpenedAfterAnotherHoldsItsOwnValuesAndTheDefaults) {
  write_data_files();
  write_file("rich.qzf", rich_lines);
  write_file("sparse.qzf", sparse_lines);
  struct Case {
    std::string what;
    std::string before;  // opened first, "" for none
    std::string file;
  };
  const std::vector<Case> cases = {
      {"a sparse job after a rich one", "rich.qzf", "sparse.qzf"},
      {"a rich job after a sparse one", "sparse.qzf", "rich.qzf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session(dir);
    open_through_menu(dir / c.file);
    ASSERT_EQ(q::model.input_error, 0);
    const Job_Values alone = values_of_model();
    fresh_session(dir);
    open_through_menu(dir / c.before);
    ASSERT_EQ(q::model.input_error, 0);
    open_through_menu(dir / c.file);
    ASSERT_EQ(q::model.input_error, 0);
    EXPECT_EQ(values_of_model(), alone);
    EXPECT_TRUE(error_messages().empty());
  }
  // The sparse job: no title, X-rays, the default range, no list of a file, no spots.
  fresh_session(dir);
  open_through_menu(dir / "rich.qzf");
  open_through_menu(dir / "sparse.qzf");
  EXPECT_EQ(q::model.title, "");
  EXPECT_EQ(q::model.radiation, "");
  EXPECT_FLOAT_EQ(q::model.d_min, 1.0f);
  EXPECT_FLOAT_EQ(q::model.wavelength, 1.54056f);
  EXPECT_EQ(q::model.hkl_file, "");
  EXPECT_EQ(q::model.n_obs, 0);
  EXPECT_TRUE(q::model.obs_spots.empty());
}

// Everything quorin keeps between Opens, field by field, with the names of
// the fields that differ between two states of the program.
struct Program_State {
  q::Quorin_Input model;
  q::ED_Settings ed;
  q::Dynamic_Cell_State dyn;
  tlvr::diffractometer_geometry::Area_Detector_Parameters_Type detector;
  bool detector_set;
  std::string input_code, export_stem, editor_file;
  q::Vec3<int> picked_hkl;
  std::vector<std::string> status;
  std::vector<int> menu;
};

Program_State program_state() {
  namespace dg = tlvr::diffractometer_geometry;
  Program_State s{q::model,  q::ed, q::dyn, dg::Area_Detector_Parameters, dg::Area_Detector_Is_Set,
                  q::shell.input_code, q::shell.export_stem, q::shell.editor_file, q::shell.picked_hkl, {}, {}};
  for (int part = 1; part <= 6; ++part) s.status.push_back(drv::status_text(part));
  for (int item : {40010, 40013, 40023, 40102, 40105, 40107, 40112, 40116, 40117, 40118, 40119, 40120})
    for (int state : {gk::ItemEnabled, gk::ItemChecked}) s.menu.push_back(drv::menu_state(item, state));
  return s;
}

bool same_cell(const tlvr::crystal_metrics::Cell_Type& a, const tlvr::crystal_metrics::Cell_Type& b) {
  return a.Lengths == b.Lengths && a.Angles == b.Angles && a.Lengths_Sig == b.Lengths_Sig &&
         a.Angles_Sig == b.Angles_Sig && a.Rec_Lengths == b.Rec_Lengths && a.Rec_Angles == b.Rec_Angles &&
         a.GD == b.GD && a.GR == b.GR && a.Cr_Orth_cel == b.Cr_Orth_cel && a.BL_M == b.BL_M &&
         a.Dir_Vol == b.Dir_Vol && a.Cart_Frame == b.Cart_Frame;
}

bool same_list(const tlvr::reflections_utilities::Hkl_List_Type& a,
               const tlvr::reflections_utilities::Hkl_List_Type& b) {
  return a.Num_Refs == b.Num_Refs && a.Ref == b.Ref;
}

std::vector<std::string> differing_fields(const Program_State& a, const Program_State& b) {
  std::vector<std::string> names;
#define QUORIN_FIELD(x) \
  if (!(a.x == b.x)) names.push_back(#x)
  const q::Quorin_Input &m = a.model, &n = b.model;
  for (int c = 0; c < q::max_cells; ++c)
    if (!same_cell(m.cells[static_cast<std::size_t>(c)], n.cells[static_cast<std::size_t>(c)]))
      names.push_back("model.cells[" + std::to_string(c) + "]");
  if (!same_list(m.hkl_list, n.hkl_list)) names.push_back("model.hkl_list");
  if (!same_list(m.plane_list, n.plane_list)) names.push_back("model.plane_list");
  QUORIN_FIELD(model.input_file);
  QUORIN_FIELD(model.title);
  QUORIN_FIELD(model.n_cells);
  QUORIN_FIELD(model.space_group);
  QUORIN_FIELD(model.atoms);
  QUORIN_FIELD(model.laue_class);
  QUORIN_FIELD(model.radiation);
  QUORIN_FIELD(model.d_min);
  QUORIN_FIELD(model.d_max);
  QUORIN_FIELD(model.wavelength);
  QUORIN_FIELD(model.xyz_min);
  QUORIN_FIELD(model.xyz_max);
  QUORIN_FIELD(model.hkl_file);
  QUORIN_FIELD(model.ref_file);
  QUORIN_FIELD(model.eld_file);
  QUORIN_FIELD(model.obs_spots);
  QUORIN_FIELD(model.angle_obs);
  QUORIN_FIELD(model.n_obs);
  QUORIN_FIELD(model.geometry);
  QUORIN_FIELD(model.det_distance);
  QUORIN_FIELD(model.input_error);
  QUORIN_FIELD(model.angles_read);
  QUORIN_FIELD(model.ed_planes_read);
  QUORIN_FIELD(model.detector_name);
  QUORIN_FIELD(model.plane_pos);
  QUORIN_FIELD(model.base_radius);
  QUORIN_FIELD(model.points_3d);
  QUORIN_FIELD(model.point_shown);
  QUORIN_FIELD(model.point_hkl);
  QUORIN_FIELD(model.n_points_3d);
  QUORIN_FIELD(model.n_rows_reserved);
  QUORIN_FIELD(model.ed_zone_axes);
  QUORIN_FIELD(model.view_direction);
  QUORIN_FIELD(model.plane_dirs);
  QUORIN_FIELD(model.layer);
  QUORIN_FIELD(model.layer_limits);
  QUORIN_FIELD(model.zone_uvw);
  QUORIN_FIELD(model.zone_u1);
  QUORIN_FIELD(model.zone_u2);
  QUORIN_FIELD(model.zone_layer);
  QUORIN_FIELD(model.intensity_kind);
  QUORIN_FIELD(model.show_cell_grid);
  QUORIN_FIELD(model.show_observed);
  QUORIN_FIELD(model.show_absences);
  QUORIN_FIELD(model.show_circles);
  QUORIN_FIELD(model.view_scale);
  QUORIN_FIELD(model.plot_limits);
  QUORIN_FIELD(model.draw_units);
  QUORIN_FIELD(model.grid_colour);
  QUORIN_FIELD(model.plane_colour);
  QUORIN_FIELD(model.absence_colour);
  QUORIN_FIELD(model.intensity_colours);
  QUORIN_FIELD(model.n_circles);
  QUORIN_FIELD(model.circle_colour);
  QUORIN_FIELD(model.circle_d);
  QUORIN_FIELD(model.default_circle_colour);
  QUORIN_FIELD(model.default_circle_d);
  QUORIN_FIELD(model.view_2d);
  QUORIN_FIELD(model.view_3d);
  QUORIN_FIELD(model.cell_vectors);
  QUORIN_FIELD(model.cell_vectors_ref);
  QUORIN_FIELD(model.view_to_hkl);
  QUORIN_FIELD(model.data_rotation);
  QUORIN_FIELD(model.cell_rotation);
  QUORIN_FIELD(model.cell_plotted);
  QUORIN_FIELD(model.cell_moves);
  QUORIN_FIELD(model.cell_ranges);
  QUORIN_FIELD(model.cell_axis_colours);
  QUORIN_FIELD(model.view_shift);
  QUORIN_FIELD(model.zoom_total);
  QUORIN_FIELD(model.mouse_rotate_xy);
  QUORIN_FIELD(model.mouse_rotate_z);
  QUORIN_FIELD(model.mouse_translate);
  QUORIN_FIELD(model.mouse_zoom);
  QUORIN_FIELD(model.ed_angles_changed);
  QUORIN_FIELD(model.reccell_dialog_open);
  QUORIN_FIELD(model.ed_dialog_open);
  QUORIN_FIELD(model.surface_elevation);
  QUORIN_FIELD(model.surface_azimuth);
  QUORIN_FIELD(ed);
  QUORIN_FIELD(dyn);
  QUORIN_FIELD(detector.x_offset);
  QUORIN_FIELD(detector.z_offset);
  QUORIN_FIELD(detector.distance);
  QUORIN_FIELD(detector.y_offset);
  QUORIN_FIELD(detector.gh);
  QUORIN_FIELD(detector.gv);
  QUORIN_FIELD(detector.nh);
  QUORIN_FIELD(detector.nv);
  QUORIN_FIELD(detector.type);
  QUORIN_FIELD(detector_set);
  QUORIN_FIELD(input_code);
  QUORIN_FIELD(export_stem);
  QUORIN_FIELD(editor_file);
  QUORIN_FIELD(picked_hkl);
  QUORIN_FIELD(status);
  QUORIN_FIELD(menu);
#undef QUORIN_FIELD
  return names;
}

// A file that gives nothing but its cell and group, opened after a file that
// gives every keyword (the detector block, the diffractometer geometry with
// measured angles or the electron-diffraction planes, three cells, atoms,
// lists and spots), leaves the program in the state a fresh window reaches
// by opening it: every field of the model, the plane-file settings, the
// library's detector record, the shell's names, the status bar and the menu.
TEST_F(QuorinJobsInTurn, AFileWithNothingAfterAFileWithEverythingIsAsInAFreshWindow) {
  write_data_files();
  write_text("a.ang", "10 20 30\n12 24 36\n");
  write_text("t.eld", "reciprocal_bases\n0.2 0.1428571 90 0 P ! one\n0.2 0.1111111 90 90 P ! two\n");
  const std::vector<std::string> every = {"TITLE Every keyword",  "CELL 5.64 5.64 5.64 90 90 90",
                                          "CELL 4 4 4 90 90 90",  "CELL 6 6 6 90 90 90",
                                          "SPGR F m -3 m",        "ATOM Na Na 0.0 0.0 0.0 0.5 0.0208333",
                                          "ATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333", "RADIATION neutron",
                                          "D_MIN 0.8",            "WAVE 1.2",
                                          "HKLFIL r.hkl",         "REFFIL s.ref",
                                          "DETSAMP 500",          "psd_data",
                                          "name_inst D19",        "nh_nv_pixels 100 200",
                                          "pixel_mm_hv 1.0 2.0"};
  std::vector<std::string> angles = every, planes = every;
  angles.insert(angles.end(), {"DIFGEOM 0", "ANGFIL a.ang"});
  planes.insert(planes.end(), {"ELDFIL t.eld"});
  write_file("angles.qzf", angles);
  write_file("planes.qzf", planes);
  write_file("nothing.qzf", {"CELL 5 5 5 90 90 90", "SPGR P 1"});
  fresh_session(dir);
  open_through_menu(dir / "nothing.qzf");
  ASSERT_EQ(q::model.input_error, 0);
  const Program_State alone = program_state();
  EXPECT_FALSE(alone.detector_set) << "a file without a detector block gives no detector";
  for (const std::string before : {"angles.qzf", "planes.qzf"}) {
    SCOPED_TRACE(before);
    fresh_session(dir);
    open_through_menu(dir / before);
    ASSERT_EQ(q::model.input_error, 0);
    ASSERT_TRUE(tlvr::diffractometer_geometry::Area_Detector_Is_Set);
    ASSERT_EQ(tlvr::diffractometer_geometry::Area_Detector_Parameters.nh, 100);
    ASSERT_NE(q::model.geometry, -1);
    open_through_menu(dir / "nothing.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    EXPECT_EQ(differing_fields(program_state(), alone), std::vector<std::string>{});
    EXPECT_EQ(error_messages(), std::vector<std::string>{});
  }
}

// A modeless dialog open beside the view of one job shows the job opened
// after it, field for field as a fresh window that opens that job and then
// the dialog, and the dialog's next change acts on that job: the dynamic
// cell (its group, its cell, its sliders and "Fine" boxes), the planes'
// angles and the reciprocal cells. A job without planes in the 3-D view
// closes the planes' dialog, and File > Close closes every one.
TEST_F(QuorinJobsInTurn, AModelessDialogShowsTheJobOpenedAfterAnother) {
  write_text("one.eld", "reciprocal_bases\n0.2 0.1428571 90 0 P ! one\n0.2 0.1111111 90 90 P ! two\n");
  write_text("two.eld", "reciprocal_bases\n0.25 0.1666667 90 0 P ! first\n0.25 0.125 60 45 P ! second\n"
                        "0.25 0.2 90 30 P ! third\n");
  write_file("cubic.qzf", {"CELL 5 5 5 90 90 90", "CELL 7 7 7 90 90 90", "SPGR P m -3 m", "ELDFIL one.eld",
                           "D_MIN 2.5"});
  write_file("tetragonal.qzf", {"CELL 4 4 6 90 90 90", "SPGR P 4/m m m", "ELDFIL two.eld", "D_MIN 2.5"});
  write_file("plane.qzf", {"CELL 6 7 8 90 90 90", "SPGR P m m m"});
  constexpr int dynamic = 115, planes = 112, cells = 106;
  struct Case {
    std::string what;
    int dialog, command;
    std::function<void()> edit;    // in the dialog over the first job
    std::function<void()> change;  // the dialog's next change, over the job opened after
    std::string after;             // the job opened after cubic.qzf
    bool shown;                    // the dialog is open over it
  };
  const auto slider = [](int field, int position) {
    return [=] { drv::move_trackbar(dynamic, field, position); };
  };
  const std::vector<Case> cases = {
      {"the dynamic cell", dynamic, 40024, [=] {
         slider(1057, 20)();
         drv::click_check(dynamic, 1510);
       },
       slider(1057, 10), "tetragonal.qzf", true},
      {"the dynamic cell over a job of the plane view", dynamic, 40024, slider(1057, -20), slider(1059, 10),
       "plane.qzf", true},
      {"the planes' angles", planes, 40023, [] { drv::click_cell_check(planes, 1043, 3, 2); },
       [] { drv::edit_cell(planes, 1043, 4, 3, "12.5"); }, "tetragonal.qzf", true},
      {"the planes' angles over a job without planes", planes, 40023, [] { drv::click_cell_check(planes, 1043, 3, 2); },
       nullptr, "plane.qzf", false},
      {"the reciprocal cells", cells, 40109, [] { drv::click_cell_check(cells, 1035, 2, 1); },
       [] { drv::edit_cell(cells, 1046, 1, 1, "-2"); }, "tetragonal.qzf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session(dir);
    open_through_menu(dir / c.after);
    ASSERT_EQ(q::model.input_error, 0);
    if (c.shown) {
      drv::select_menu(c.command);
      q::EVENT_LOOP();
    }
    const Program_State fresh = program_state();
    const std::vector<std::string> fresh_form =
        c.shown ? tlvr::front_ends::form_contents(c.dialog) : std::vector<std::string>{};
    if (c.change) {
      c.change();
      q::EVENT_LOOP();
    }
    const Program_State fresh_changed = program_state();

    fresh_session(dir);
    open_through_menu(dir / "cubic.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    drv::select_menu(c.command);
    q::EVENT_LOOP();
    ASSERT_TRUE(drv::dialog_shown(c.dialog));
    c.edit();
    q::EVENT_LOOP();
    open_through_menu(dir / c.after);
    ASSERT_EQ(q::model.input_error, 0);
    EXPECT_EQ(drv::dialog_shown(c.dialog), c.shown);
    EXPECT_EQ(differing_fields(program_state(), fresh), std::vector<std::string>{});
    if (c.shown) {
      EXPECT_EQ(tlvr::front_ends::form_contents(c.dialog), fresh_form);
    }
    if (c.change) {
      c.change();
      q::EVENT_LOOP();
      EXPECT_EQ(differing_fields(program_state(), fresh_changed), std::vector<std::string>{});
    }
    EXPECT_EQ(error_messages(), std::vector<std::string>{});

    // File > Close: no job, no dialog of one.
    drv::select_menu(40010);
    q::EVENT_LOOP();
    EXPECT_FALSE(drv::dialog_shown(c.dialog));
    EXPECT_FALSE(q::dyn.open);
    EXPECT_FALSE(q::model.ed_dialog_open);
    EXPECT_FALSE(q::model.reccell_dialog_open);
  }
}

// A job whose list, atoms and group have the counts of the job opened before
// it (an atom of another species, a group of the same operators summed, a
// cell a little longer, another wavelength) gets the structure factors of
// its own inputs, as the same job opened in a fresh window.
TEST_F(QuorinJobsInTurn, StructureFactorsOfAJobAfterOneOfTheSameCountsAreAsInAFreshWindow) {
  const auto job = [](const std::string& cell, const std::string& group, std::vector<std::string> atoms,
                      const std::string& wave) {
    std::vector<std::string> lines = {"CELL " + cell, "SPGR " + group, "D_MIN 1.3", "WAVE " + wave};
    lines.insert(lines.end(), atoms.begin(), atoms.end());
    return lines;
  };
  const std::vector<std::string> rock_salt = {"ATOM Na Na 0 0 0 0.5 0.0208333", "ATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333"};
  const std::vector<std::string> sylvite = {"ATOM K K 0 0 0 0.5 0.0208333", "ATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333"};
  const std::vector<std::string> general = {"ATOM Fe Fe 0.11 0.23 0.37 0.4 1.0", "ATOM O O 0.41 0.07 0.19 0.8 1.0"};
  struct Case {
    std::string what;
    std::vector<std::string> before, after;
  };
  const std::vector<Case> cases = {
      {"an atom of another species", job("5.64 5.64 5.64 90 90 90", "F m -3 m", rock_salt, "1.5406"),
       job("5.64 5.64 5.64 90 90 90", "F m -3 m", sylvite, "1.5406")},
      {"a group of other operators", job("5 6 7 90 90 90", "P 2 2 2", general, "1.5406"),
       job("5 6 7 90 90 90", "P m m 2", general, "1.5406")},
      {"a centric group of the same operators summed", job("5 6 7 90 100 90", "P 1 2 1", general, "1.5406"),
       job("5 6 7 90 100 90", "P 1 2/m 1", general, "1.5406")},
      {"a lattice centred otherwise", job("6 7 6 90 100 90", "C 1 2 1", general, "1.5406"),
       job("6 7 6 90 100 90", "A 1 2 1", general, "1.5406")},
      {"a cell a little longer", job("5 6 7 90 90 90", "P 1", general, "1.5406"),
       job("5.02 6 7 90 90 90", "P 1", general, "1.5406")},
      {"another wavelength", job("5 6 7 90 90 90", "P 1", general, "1.5406"),
       job("5 6 7 90 90 90", "P 1", general, "0.7107")},
  };
  const auto counts = [] {
    return std::tuple{q::model.hkl_list.Num_Refs, q::model.atoms.natoms, q::model.space_group.Num_Reduced,
                      q::model.space_group.Centro_Code == 0};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("before.qzf", c.before);
    write_file("after.qzf", c.after);
    fresh_session(dir);
    open_through_menu(dir / "before.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    const auto counts_before = counts();
    const std::vector<tlvr::reflections_utilities::Hkl_Record_Type> records_before = q::model.hkl_list.Ref;
    fresh_session(dir);
    open_through_menu(dir / "after.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    const Program_State alone = program_state();
    ASSERT_EQ(counts(), counts_before) << "the two jobs have the same counts";
    ASSERT_NE(q::model.hkl_list.Ref, records_before) << "the two jobs differ in their structure factors";

    fresh_session(dir);
    open_through_menu(dir / "before.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    open_through_menu(dir / "after.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    EXPECT_EQ(differing_fields(program_state(), alone), std::vector<std::string>{});
    EXPECT_EQ(error_messages(), std::vector<std::string>{});
  }
}

// One job gives one X-ray F whichever layout its reflection file has: a file
// of five numbers a line (h k l Fo sFo; Fc the squared modulus of each
// reflection) and a file of six (the list generated; Fc the modulus) give
// the same |F|, f' and f'' of the job's wavelength included, so that Friedel
// pairs differ alike in the acentric group; and so for neutrons.
TEST_F(QuorinJobsInTurn, BothLayoutsOfTheReflectionFileGiveOneF) {
  write_text("five.hkl", "1 1 1 10.0 1.0\n-1 -1 -1 10.0 1.0\n2 0 0 10.0 1.0\n2 2 0 10.0 1.0\n3 1 1 10.0 1.0\n"
                         "-3 -1 -1 10.0 1.0\n4 2 2 10.0 1.0\n");
  write_text("six.hkl", "1 1 1 10.0 0.0 1.0\n");
  struct Case {
    std::string radiation, wave;
    bool friedel_pairs_differ;
  };
  const std::vector<Case> cases = {
      {"X-rays", "1.5406", true}, {"X-rays", "0.7107", true}, {"neutron", "1.5406", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radiation + " at " + c.wave);
    const auto layout = [&c](const std::string& hkl) {
      return std::vector<std::string>{"CELL 5.41 5.41 5.41 90 90 90", "SPGR F -4 3 m",
                                      "ATOM Zn Zn 0 0 0 0.6 0.0416667", "ATOM S S 0.25 0.25 0.25 0.7 0.0416667",
                                      "RADIATION " + c.radiation, "D_MIN 1.0", "WAVE " + c.wave, "HKLFIL " + hkl};
    };
    write_file("five.qzf", layout("five.hkl"));
    write_file("six.qzf", layout("six.hkl"));
    fresh_session(dir);
    open_through_menu(dir / "five.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    ASSERT_EQ(q::model.hkl_list.Num_Refs, 7);
    std::map<std::array<int, 3>, float> squared;
    for (const auto& r : q::model.hkl_list.Ref) squared[{r.Hkl[0], r.Hkl[1], r.Hkl[2]}] = r.F_Calc;
    open_through_menu(dir / "six.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    std::map<std::array<int, 3>, float> modulus;
    for (const auto& r : q::model.hkl_list.Ref) modulus[{r.Hkl[0], r.Hkl[1], r.Hkl[2]}] = r.F_Calc;
    for (const auto& [h, f2] : squared) {
      ASSERT_EQ(modulus.count(h), 1u) << h[0] << " " << h[1] << " " << h[2];
      EXPECT_NEAR(std::sqrt(f2), modulus[h], 2e-5f * modulus[h]) << h[0] << " " << h[1] << " " << h[2];
    }
    const float f_111 = modulus[{1, 1, 1}], f_bar = modulus[{-1, -1, -1}];
    EXPECT_EQ(std::fabs(f_111 - f_bar) > 1e-3f * f_111, c.friedel_pairs_differ) << f_111 << " " << f_bar;
    EXPECT_EQ(error_messages(), std::vector<std::string>{});
  }
}

TEST_F(QuorinJobsInTurn, ARefusedOrCancelledOpenChangesNothing) {
  write_data_files();
  // The job shown is one of the 3-D view, with its measured angles.
  write_text("a.ang", "10 20 30\n12 24 36\n");
  std::vector<std::string> shown = rich_lines;
  shown.insert(shown.end(), {"DIFGEOM 0", "ANGFIL a.ang"});
  write_file("rich.qzf", shown);
  fs::create_directories(dir / "other");
  write_file(dir / "other" / "damaged.qzf", {"CELL 4 4", "SPGR P 1"});
  write_file(dir / "other" / "badwave.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "WAVE one"});
  struct Case {
    std::string what;
    std::function<void()> picker;
    bool error;
  };
  const auto choose = [this](const std::string& name) {
    return [this, name] { drv::answer_file("Quorin Files", (dir / "other" / name).string()); };
  };
  const std::vector<Case> cases = {
      {"the chooser cancelled",
       [] { drv::answer("Quorin Files", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); }); },
       false},
      {"the chooser closed by Escape", [] { drv::answer_escape("Quorin Files"); }, false},
      {"a cell short of its numbers", choose("damaged.qzf"), true},
      {"a wavelength that does not read", choose("badwave.qzf"), true},
      {"a file that is not there", choose("missing.qzf"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session(dir);
    open_through_menu(dir / "rich.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    ASSERT_TRUE(q::model.angles_read);
    const Job_Values before = values_of_model();
    const Program_State state_before = program_state();
    c.picker();
    drv::select_menu(40007);
    q::EVENT_LOOP();
    EXPECT_EQ(error_messages().size(), c.error ? 1u : 0u);
    EXPECT_EQ(values_of_model(), before);
    EXPECT_EQ(differing_fields(program_state(), state_before), std::vector<std::string>{});
    EXPECT_EQ(q::model.input_file, "rich.qzf");
    EXPECT_EQ(q::shell.input_code, "rich");
    EXPECT_EQ(q::model.input_error, 0);
    EXPECT_EQ(fs::current_path(), dir) << "the chooser's folder is left";
    EXPECT_EQ(drv::menu_state(40010, gk::ItemEnabled), 1) << "the job stays open";
  }
}

}  // namespace
}  // namespace quorin_test
