// quorin's event loop, its event handlers and the menu and toolbar commands.
#include <algorithm>
#include <cmath>

#include "quorin.h"
#include "tlvr_front_ends.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace quorin {

namespace gk = tlvr::gui_kit;

namespace {

// Runs the program's message loop and carries out menu, toolbar, mouse and window events on two
// shared objects: model, with the data and view flags, and shell, with the window handles, drag
// state and file code. EVENT_LOOP takes one message at a time and passes it to its handler, and
// EVENTO_MENU picks the action by command number. A change of plane goes through the same chain:
// set the directions, rebuild the list, set the scale limits, draw. Menu check marks are state
// too, since several commands read them to decide what to do, so marks and model flags have to
// change together.
bool marked(int command) { return gk::WMenuGetState(command, gk::ItemChecked) == 1; }
void mark(int command, bool on) { gk::WMenuSetState(command, gk::ItemChecked, on ? 1 : 0); }
void enable(int command, bool on) { gk::WMenuSetState(command, gk::ItemEnabled, on ? 1 : 0); }

void main_window() { gk::WindowSelect(gk::MainWindow); }

void redraw_active() { REDRAW_ACTIVE_VIEW(); }

void redraw_plane();

}  // namespace

// Redraws the view that is on.
void REDRAW_ACTIVE_VIEW() {
  gk::WindowSelect(gk::MainWindow);
  // view_2d wins when both flags are set, so code meant for the 3-D view alone tests view_3d &&
  // !view_2d. With neither flag set nothing is drawn.
  if (model.view_3d && !model.view_2d) {
    DRAW_PLOT_3D();
  } else if (model.view_2d) {
    gk::IGrSelect(gk::DrawWin, gk::MainWindow);
    DRAW_PLOT();
  }
}

namespace {

// Only draws. A caller that changed the plane or the resolution must first have rebuilt the list
// and set the scale limits.
void redraw_plane() {
  main_window();
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  DRAW_PLOT();
}

// Rebuilds the plane list for plane_dirs; false when that failed.
bool rebuild_plane() {
  // LIST_REFLEC_PLANE reports failure through input_error, so it is cleared first; an error left
  // by an earlier step would otherwise be taken for a failure of this one.
  model.input_error = 0;
  LIST_REFLEC_PLANE(model.plane_dirs[0], model.plane_dirs[1], model.d_min);
  return model.input_error == 0;
}

// The menu mark, not the flag, decides the direction. The flag is then set to match, so the two
// agree after the call even if they differed before.
void toggle(int command, bool& flag) {
  if (!marked(command)) {
    flag = true;
    mark(command, true);
  } else {
    flag = false;
    mark(command, false);
  }
}

// Makes one of the four modes the current one. A command outside the four, such as the 0 passed by
// show_job_read, clears the modes and their marks.
void set_mouse_mode(int command) {
  model.mouse_rotate_xy = command == 40118;
  model.mouse_rotate_z = command == 40116;
  model.mouse_translate = command == 40120;
  model.mouse_zoom = command == 40119;
  for (int c : {40118, 40116, 40120, 40119}) mark(c, c == command);
}

// Shows a plane spanned by two reciprocal axes. view_direction is the 1-based position of the
// index that stays fixed over the plane: 40114 spans the second and third axes, so it gets 1, and
// layer[0] then holds the fixed index.
void view_axis(int command) {
  Quorin_Input& q = model;
  switch (command) {
    case 40114:
      q.plane_dirs = {Vec3f{0, 1, 0}, Vec3f{0, 0, 1}};
      q.view_direction = 1;
      break;
    case 40101:
      q.plane_dirs = {Vec3f{1, 0, 0}, Vec3f{0, 0, 1}};
      q.view_direction = 2;
      break;
    default:
      q.plane_dirs = {Vec3f{1, 0, 0}, Vec3f{0, 1, 0}};
      q.view_direction = 3;
      break;
  }
  // 40103 is in the list so that choosing an axis view also ends the user view, and the next line
  // enables again the commands that user_view_command had greyed.
  for (int c : {40114, 40101, 40102, 40103}) mark(c, c == command);
  for (int c : {40104, 40110, 40109}) enable(c, true);
  if (!rebuild_plane()) return;
  SET_SCALE_LIMITS();
  redraw_plane();
}

void open_editor(const std::string& file) {
  int handle = 0;
  gk::WindowOpenChild(handle, 0, gk::KitDefault, gk::KitDefault, 700, 500, "Quorin ASCII Editor");
  gk::WEditFile(file, 0);
  // EVENT_LOOP looks handles up in this list, both to ignore menu messages from an editor and to
  // close that editor without ending the program.
  shell.editor_windows.push_back(handle);
  main_window();
}

// The hard copy of the plane view: the printer, or a file of a driver.
void hard_copy(int driver, const std::string& name) {
  gk::IGrHardCopySelect(1, driver);
  gk::IGrHardCopyOptions(5, 1);
  // The result is dropped on purpose: reading the error here keeps one left by an earlier call
  // from being blamed on the hard copy started next.
  gk::InfoError(1);
  gk::IGrHardCopy(name);
  // Either sign counts as failure, the error code or a message text; the fixed sentence is used
  // when there is a code but no text.
  if (gk::InfoError(1) != 0 || !gk::InfoHardCopyError().empty()) {
    const std::string why = gk::InfoHardCopyError();
    gk::WMessageBox(gk::OKOnly, gk::ExclamationIcon, 1, why.empty() ? "The plot could not be exported" : why,
                    "Export Plot");
    main_window();
    return;
  }
  // DRAW_PLOT draws on whatever output is selected, so the hard copy is selected before it and the
  // main window after it. Without the last selection later redraws would still be aimed at the
  // hard copy.
  gk::IGrSelect(gk::DrawHardCopy);
  DRAW_PLOT();
  gk::IGrHardCopy("S");
  main_window();
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
}

void export_plot(int driver, const std::string& extension, const std::string& filter) {
  // The name offered is the job's code plus the extension, such as sample.ps for the code sample,
  // or quorin.ps when there is no code. The chooser passes the user's choice back in the same
  // variable.
  std::string name = (shell.input_code.empty() ? std::string("quorin") : shell.input_code) + extension;
  gk::WSelectFile(filter, gk::SaveDialog | gk::PromptOn, name, "Export Plot");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || name.empty()) return;
  hard_copy(driver, name);
}

// The job just read shown in its view.
void show_job_read() {
  Quorin_Input& q = model;
  main_window();
  enable(40010, true);
  enable(40107, true);
  WRITE_CELL_STATUSBAR(q.cells[0]);
  WRITE_SPGR_STATUSBAR(q.space_group);
  // The job's view starts as in a fresh window: the measured points not yet
  // shown, no mouse mode, no 3-D picture of the job before.
  mark(40105, false);
  mark(40013, false);
  set_mouse_mode(0);
  destroy_view_bitmap();
  // Geometry -1 opens in the plane view with the 3-D view on offer. Any other value opens in the
  // 3-D view, and the plane view command is greyed.
  if (q.geometry == -1) {
    enable(40117, true);
    enable(40112, true);
    mark(40117, true);
    mark(40112, false);
    gk::WMenuToolbar(toolbar_plane, second_slot);
    main_window();
    mark(40102, true);
    enable(40023, false);
    q.view_2d = true;
    q.plane_dirs = {Vec3f{1, 0, 0}, Vec3f{0, 1, 0}};
    q.view_direction = 3;
    if (!rebuild_plane()) return;
    REFLEC_OBS_LIMITS();
    SET_SCALE_LIMITS();
    if (observations_present()) {
      // The flag and the mark of 40105 are set together because toggle goes by the mark; a mark
      // left off would make the next click switch on what is already shown.
      q.show_observed = true;
      mark(40105, true);
      mark(40013, true);
    }
    redraw_plane();
  } else {
    enable(40117, false);
    enable(40112, true);
    mark(40112, true);
    q.view_2d = false;
    q.view_3d = true;
    // The second slot is emptied before the 3-D toolbar is put in it.
    gk::WMenuToolbar(0, second_slot);
    gk::WMenuToolbar(toolbar_3d, second_slot);
    main_window();
    set_mouse_mode(40118);
    enable(40023, q.ed_planes_read);
    if (!q.ed_planes_read) {
      REFLEC_ANG_3D();
    } else {
      // Dragging turns and zooms the 3-D points only while show_observed is on, so it is set here
      // even if observations_present() turns out false.
      q.show_observed = true;
      GEN_CARTESIAN_ED(ed.ed_planes, ed.n_ed_planes, q.d_min);
    }
    RECIP_CELL_3D();
    SET_SCALE_LIMITS();
    // EVENTO_EXPOSE repaints the 3-D view from this bitmap and does not draw the scene again, so
    // the bitmap has to be made whenever the view is set up.
    make_view_bitmap();
    if (observations_present()) {
      q.show_observed = true;
      mark(40105, true);
      mark(40013, true);
    }
    DRAW_PLOT_3D();
  }
}

// The file of model.input_file read and shown in its view, and in the
// modeless dialogs that are open.
void open_input_file() {
  // READ_INPUT_FILE reports through input_error. After a failed read neither the dialogs nor the
  // view is touched.
  READ_INPUT_FILE();
  if (model.input_error != 0) return;
  Show_Job_In_Modeless_Dialogs(true);
  show_job_read();
}

// File > Open: a cancelled chooser changes nothing, and a file that does not
// read leaves the job shown with its name, its code and its working
// directory.
void open_command() {
  const std::string file = model.input_file, code = shell.input_code;
  const int error = model.input_error;
  // Has to be constructed before SELECT_FILE, which moves the working directory to the folder of
  // the chosen file.
  const tlvr::front_ends::Kept_Directory directory;
  // The directory is put back after a cancel as well, because the chooser is opened with the
  // DirChange flag.
  if (!SELECT_FILE()) return directory.restore();
  open_input_file();
  if (model.input_error == 0) return;
  model.input_file = file;
  shell.input_code = code;
  // The earlier error value goes back with the name and code, so the job still shown is not marked
  // by another file's failure.
  model.input_error = error;
  directory.restore();
}

void close_command() {
  model.input_file.clear();
  shell.export_stem.clear();
  main_window();
  enable(40010, false);
  enable(40107, false);
  mark(40117, false);
  mark(40112, false);
  enable(40117, false);
  enable(40112, false);
  gk::WMenuToolbar(0, second_slot);
  main_window();
  // Parts 2, 4 and 6 hold the values of the job; the labels in parts 1, 3 and 5 stay.
  gk::WindowOutStatusBar(2, "");
  gk::WindowOutStatusBar(4, "");
  gk::WindowOutStatusBar(6, "");
  destroy_view_bitmap();
  Show_Job_In_Modeless_Dialogs(false);
  INIT_DISPLAY();
  INIT_GLOBAL_PARAMETERS();
  WRITE_LOGO_QUORIN();
}

void view_3d_command() {
  Quorin_Input& q = model;
  // The mark serves as the guard: choosing the view that is already on does nothing, so its points
  // and rotation are not made afresh.
  if (marked(40112)) return;
  q.view_2d = false;
  q.view_3d = true;
  mark(40117, false);
  mark(40112, true);
  gk::WMenuToolbar(0, second_slot);
  gk::WMenuToolbar(toolbar_3d, second_slot);
  main_window();
  set_mouse_mode(40118);
  q.input_error = 0;
  LIST_REFLEC_3D();
  RECIP_CELL_3D();
  SET_SCALE_LIMITS();
  make_view_bitmap();
  if (observations_present()) {
    q.show_observed = true;
    mark(40105, true);
  }
  DRAW_PLOT_3D();
}

// The cell search works on the points of the 3-D view. From the plane view
// they are made first, as the 3-D view makes them, the plane view keeping
// its own list: the search finds the same vectors in either view, whether
// or not the 3-D view was ever opened. The console listing tells what the
// search reached.
void search_cell() {
  Quorin_Input& q = model;
  if (!q.view_3d) {
    // These are copies, and both are put back: mouse picking uses plane_list and plane_pos with
    // one common index, so restoring only one of them would pair positions with the wrong
    // reflections.
    const auto plane_list = q.plane_list;
    const auto plane_pos = q.plane_pos;
    q.input_error = 0;
    LIST_REFLEC_3D();
    q.plane_list = plane_list;
    q.plane_pos = plane_pos;
  }
  bool found = false;
  SEARCH_SHORTEST_VECTORS(found);
}

void view_2d_command() {
  Quorin_Input& q = model;
  if (marked(40117)) return;
  destroy_view_bitmap();
  q.view_2d = true;
  q.view_3d = false;
  mark(40117, true);
  mark(40112, false);
  gk::WMenuToolbar(toolbar_plane, second_slot);
  main_window();
  if (observations_present()) {
    q.show_observed = true;
    mark(40105, true);
  }
  INIT_DISPLAY();
  if (!rebuild_plane()) return;
  SET_SCALE_LIMITS();
  redraw_plane();
}

// Works as a switch. The first choice asks for a zone axis and shows the plane of its two vectors;
// choosing it again while marked goes back to the 40102 plane.
void user_view_command() {
  Quorin_Input& q = model;
  if (!marked(40103)) {
    for (int c : {40114, 40101, 40102, 40109}) mark(c, false);
    mark(40103, true);
    // 40104 and 40110 step the layer along a single axis index, which a freely chosen plane does
    // not have. They stay greyed until view_axis enables them.
    enable(40104, false);
    enable(40110, false);
    if (q.cell_plotted[0]) q.cell_plotted[0] = false;
    enable(40109, false);
    if (VIEW_ZONE_AXIS() != 0) return;
    for (int i = 0; i < 3; ++i) {
      q.plane_dirs[0][static_cast<std::size_t>(i)] = static_cast<float>(q.zone_u1[static_cast<std::size_t>(i)]);
      q.plane_dirs[1][static_cast<std::size_t>(i)] = static_cast<float>(q.zone_u2[static_cast<std::size_t>(i)]);
    }
    if (!rebuild_plane()) return;
    SET_SCALE_LIMITS();
    redraw_plane();
  } else {
    view_axis(40102);
  }
}

// Divides the 3-D cell vectors by the mouse zoom and takes the zoom back to 1.
void undo_zoom() {
  // Each zoom step of the mouse multiplies the cell vectors and zoom_total by the same factor, so
  // one division undoes them all: after two steps of 1.1 the total is 1.21, and a component of
  // 2.42 returns to 2. A total of zero, infinity or NaN would ruin the vectors, so it is only
  // reset.
  if (model.zoom_total != 0.0f && std::isfinite(model.zoom_total))
    for (auto& cell : model.cell_vectors)
      for (auto& v : cell)
        for (float& c : v) c /= model.zoom_total;
  model.zoom_total = 1.0f;
}

void after_model_dialog() {
  if (model.view_2d) {
    REDO_PLOT_2D();
  } else {
    REDO_PLOT_3D();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Redraws after a change of the model.

void REDO_PLOT_2D() {
  model.input_error = 0;
  const Vec3f h1 = model.plane_dirs[0], h2 = model.plane_dirs[1];
  LIST_REFLEC_PLANE(h1, h2, model.d_min);
  // On failure the function returns before the scale limits and the drawing, and the picture on
  // the screen stays.
  if (model.input_error != 0) return;
  SET_SCALE_LIMITS();
  redraw_plane();
}

void REDO_PLOT_3D() {
  Quorin_Input& q = model;
  GET_ROTMAT();
  q.input_error = 0;
  // The source of the points is chosen in a fixed order: electron diffraction planes, then
  // measured angles, then the computed list. The first two are passed data_rotation here, whereas
  // show_job_read calls them without it.
  if (q.ed_planes_read) {
    GEN_CARTESIAN_ED(ed.ed_planes, ed.n_ed_planes, q.d_min, &q.data_rotation);
  } else if (q.angles_read) {
    REFLEC_ANG_3D(&q.data_rotation);
  } else {
    LIST_REFLEC_3D();
  }
  SET_SCALE_LIMITS();
  make_view_bitmap();
  DRAW_PLOT_3D();
}

// ---------------------------------------------------------------------------
// Events.

void EVENTO_MOUSEBUTDOWN(int window, int button, float gx, float gy, int px, int py) {
  Quorin_Input& q = model;
  // Button-up messages are enabled only for the length of a drag; EVENTO_MOUSEBUTUP turns them off
  // again. The stored position is what the first move is measured from, and without it the scene
  // would jump by the distance from the previous drag.
  auto start_drag = [&] {
    gk::WMessageEnable(gk::MouseButUp, 1);
    shell.dragging = true;
    shell.last_gx = gx;
    shell.last_gy = gy;
    shell.last_px = px;
    shell.last_py = py;
  };
  if (button == gk::LeftButton) {
    if (q.view_3d && !q.view_2d) {
      start_drag();
    } else if (q.view_2d) {
      // A press in the map window starts its drag and keeps the reflection
      // it shows: a pick among the plane's positions would lose it.
      if (window == shell.contour_window && shell.contour_window > 0) {
        start_drag();
        return;
      }
      shell.picked_hkl = {0, 0, 0};
      // Takes the first reflection within 5 units of the pointer in both directions. With a scale
      // of 50, a position of 2.0 lies at 100, so a press at 104 hits and one at 106 misses. If
      // none is hit, picked_hkl stays 0 0 0.
      for (int i = 0; i < q.plane_list.Num_Refs; ++i) {
        const auto& p = q.plane_pos[static_cast<std::size_t>(i)];
        if (std::fabs(p[0] * q.view_scale - gx) <= 5.0f && std::fabs(p[1] * q.view_scale - gy) <= 5.0f) {
          shell.picked_hkl = q.plane_list.Ref[static_cast<std::size_t>(i)].Hkl;
          // The index along the view direction comes from the current layer, not from the list: in
          // direction 3 with layer 4, a hit on 1 2 0 is kept as 1 2 4. Directions outside 1 to 3
          // leave the indices as listed.
          const int vd = q.view_direction;
          if (vd >= 1 && vd <= 3)
            shell.picked_hkl[static_cast<std::size_t>(vd - 1)] = q.layer[static_cast<std::size_t>(vd - 1)];
          break;
        }
      }
    }
  } else if (button == gk::RightButton) {
    if (q.view_3d && !q.view_2d) {
      start_drag();
    } else if (q.view_2d) {
      // Uses the reflection picked last, either by a left press or by the pointer passing over a
      // spot. Mode 0 draws contours; a drag in the map window changes to the surface.
      PLOT_CONTOUR(shell.picked_hkl, 0);
    }
  }
}

void EVENTO_MOUSEBUTUP(int window) {
  // Mirrors the cases that start a drag. In the 3-D view a release in any window ends it, in the
  // plane view only a release in the map window.
  if ((model.view_3d && !model.view_2d) || (model.view_2d && window == shell.contour_window)) {
    gk::WMessageEnable(gk::MouseButUp, 0);
    shell.dragging = false;
  }
}

void EVENTO_EXPOSE() {
  main_window();
  if (model.view_2d) {
    redraw_plane();
  } else if (model.view_3d) {
    if (shell.view_bitmap != 0) {
      gk::IGrSelect(gk::DrawWin, gk::MainWindow);
      gk::WBitmapPut(shell.view_bitmap, 0, 0);
    }
  } else {
    WRITE_LOGO_QUORIN();
  }
}

void EVENTO_RESIZE() {
  main_window();
  if (model.view_2d) {
    SET_SCALE_LIMITS();
    redraw_plane();
  } else if (model.view_3d) {
    // The scale and the bitmap belong to the old window size, so both are renewed before drawing;
    // a plain expose can reuse them.
    SET_SCALE_LIMITS();
    make_view_bitmap();
    DRAW_PLOT_3D();
  } else {
    WRITE_LOGO_QUORIN();
  }
}

void Open_Command_Line_File() {
  const std::string name(tlvr::text::trimmed(shell.input_code));
  if (name.empty()) return;
  // The file as Open takes it: its name in the working directory (the
  // argument's folder), its stem the code of the exports.
  const std::size_t dot = name.rfind('.');
  // A name without a dot gets the extension: sample opens sample.qzf with the code sample. A name
  // with one is taken as it stands and cut at its last dot, so run.a.qzf gives the code run.a.
  model.input_file = dot == std::string::npos ? name + ".qzf" : name;
  shell.input_code = dot == std::string::npos ? name : name.substr(0, dot);
  open_input_file();
}

void GENERAL_PROC() {
  shell.exit_requested = 0;
  INIT_GLOBAL_PARAMETERS();
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
  INIT_DISPLAY();
  WRITE_LOGO_QUORIN();
  // Nothing is loaded yet, so closing, printing and both views are greyed; show_job_read enables
  // what the job allows.
  for (int c : {40010, 40107, 40117, 40112}) enable(c, false);
  // View > List Reflections has no list behind it: greyed for good.
  enable(40022, false);
  shell.dragging = false;
  // Has to follow the initialisation and the greying above, which would otherwise undo what
  // loading the file sets up.
  Open_Command_Line_File();
  EVENT_LOOP();
  gk::WMessageEnable(gk::MouseMove, 0);
  gk::WMessageEnable(gk::FieldChanged, 0);
}

void EVENT_LOOP() {
  for (;;) {
    int kind = 0;
    gk::Win_Message msg;
    gk::WMessage(kind, msg);
    // A break inside the switch leaves only the switch, so the wish to end the loop is carried in
    // this flag and tested after it.
    bool leave = false;
    switch (kind) {
      case gk::MenuSelect:
        // Menu messages from an editor window are dropped; passed on, their numbers would run as
        // commands of the main window.
        if (msg.win != gk::MainWindow &&
            std::find(shell.editor_windows.begin(), shell.editor_windows.end(), msg.win) != shell.editor_windows.end())
          break;
        EVENTO_MENU(msg.value1);
        leave = shell.exit_requested == 1;
        break;
      case gk::PushButton:
        EVENTO_PUSHBUTTON(msg.win, msg.value1);
        break;
      case gk::MouseButDown:
        EVENTO_MOUSEBUTDOWN(msg.win, msg.value1, msg.gx, msg.gy, msg.x, msg.y);
        break;
      case gk::MouseButUp:
        EVENTO_MOUSEBUTUP(msg.win);
        break;
      case gk::MouseMove:
        EVENTO_MOUSEMOVE(msg.win, msg.gx, msg.gy, msg.x, msg.y, msg.state);
        break;
      case gk::Expose:
        if (msg.win == gk::MainWindow) EVENTO_EXPOSE();
        break;
      case gk::Resize:
        if (msg.win == gk::MainWindow) EVENTO_RESIZE();
        break;
      // The contour, information and editor windows are tested first and close alone. A close
      // request from any other window, the main one included, ends the loop.
      case gk::CloseRequest: {
        auto editor = std::find(shell.editor_windows.begin(), shell.editor_windows.end(), msg.win);
        if (shell.contour_window > 0 && msg.win == shell.contour_window) {
          gk::WindowCloseChild(shell.contour_window);
          // A negative handle is what makes PLOT_CONTOUR open a new window at its next call.
          shell.contour_window = -1;
        } else if (tlvr::message_boxes::info_window_handle > 0 &&
                   msg.win == tlvr::message_boxes::info_window_handle) {
          tlvr::message_boxes::close_info_window();
        } else if (msg.win != gk::MainWindow && editor != shell.editor_windows.end()) {
          // An editor window closes alone; its text is the user's to save.
          gk::WindowCloseChild(msg.win);
          shell.editor_windows.erase(editor);
        } else {
          leave = true;
        }
        main_window();
        break;
      }
      case gk::FieldChanged:
        EVENTO_FIELDCHANGED(msg.win, msg.value1, msg.value2);
        break;
      default:
        break;
    }
    if (leave) break;
  }
}

// ---------------------------------------------------------------------------
// Commands.

void EVENTO_MENU(int command) {
  Quorin_Input& q = model;
  shell.exit_requested = 0;
  main_window();
  switch (command) {
    case 40005: ABOUT(); break;
    case 40006:
    case 40108: break;
    case 40007: open_command(); break;
    case 40008: export_plot(gk::HardCopyPostScript, ".ps", "PostScript File|*.ps|"); break;
    case 40009: hard_copy(gk::HardCopyMetafile, (shell.input_code.empty() ? "quorin" : shell.input_code) + ".emf"); break;
    case 40010: close_command(); break;
    case 40012: {
      const float old = q.d_min;
      DIALOG_RESOLUTION_CIRCLES();
      // The list is rebuilt only when the limit moved by more than 0.01: from 1.00 to 1.05 it is,
      // from 1.00 to 1.005 the plane is just redrawn, which still shows any change to the circles.
      if (std::fabs(q.d_min - old) > 0.01f) {
        if (!rebuild_plane()) return;
        SET_SCALE_LIMITS();
      }
      redraw_plane();
      break;
    }
    case 40013:
    case 40014:
    case 40017:
      q.intensity_kind = command == 40013 ? 0 : command == 40014 ? 1 : 2;
      for (int c : {40013, 40014, 40017}) mark(c, c == command);
      redraw_plane();
      break;
    case 40018: {
      std::string name;
      gk::WSelectFile("All files|*.*|", gk::LoadDialog, name, "Editing-a-File");
      if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK && !name.empty()) {
        shell.editor_file = name;
        open_editor(name);
      }
      break;
    }
    case 40019:
      if (DIALOG_CELL() == 0) after_model_dialog();
      break;
    case 40020:
      if (DIALOG_SPACEGROUP() == 0) after_model_dialog();
      break;
    case 40021: {
      // The result is kept because the zoom has to be undone before the redraw, and it is undone
      // whether or not the dialog was accepted.
      const bool ok = DIALOG_DMIN() == 0;
      undo_zoom();
      if (ok) after_model_dialog();
      break;
    }
    case 40023:
      if (q.ed_dialog_open) {  // opened again: filled afresh from the planes
        // WDialogUnload names no dialog and acts on the selected one, so the selection has to come
        // first.
        gk::WDialogSelect(112);
        gk::WDialogUnload();
      }
      DIALOG_ED_ANGLES();
      q.ed_angles_changed = true;
      break;
    case 40024: DIALOG_DYNAMIC_CELL(); break;
    case 40025: {
      const bool ok = DIALOG_LIMITS_XYZ() == 0;
      undo_zoom();
      if (ok) after_model_dialog();
      break;
    }
    case 40027: search_cell(); break;
    case 40028: DIALOG_CELL_3REFLECTIONS(); break;
    case 40101:
    case 40102:
    case 40114:
      if (!marked(command)) view_axis(command);
      break;
    case 40103: user_view_command(); break;
    case 40104:
    case 40110: {
      const int vd = q.view_direction;
      if (vd >= 1 && vd <= 3) {
        int& layer = q.layer[static_cast<std::size_t>(vd - 1)];
        const auto& limits = q.layer_limits[static_cast<std::size_t>(vd - 1)];
        // Steps by one but not past the limit, and a layer already beyond it stays put instead of
        // jumping back. With an upper limit of 5, 4 becomes 5, 5 stays 5 and 7 stays 7; the
        // downward step works the same way with the lower limit.
        if (command == 40104) layer = std::min(layer + 1, std::max(layer, limits[1]));
        else layer = std::max(layer - 1, std::min(layer, limits[0]));
      }
      redraw_plane();
      break;
    }
    case 40105:
      toggle(40105, q.show_observed);
      redraw_active();
      break;
    case 40106:
      toggle(40106, q.show_absences);
      redraw_plane();
      break;
    case 40107:
      gk::WHardcopyOptions();
      hard_copy(gk::HardCopyPrinter, "");
      break;
    case 40109:
      toggle(40109, q.show_cell_grid);
      // In the 3-D view the command also switches the first reciprocal cell, and the dialog is
      // called only when switching on.
      if (q.view_3d && !q.view_2d) {
        q.cell_plotted[0] = q.show_cell_grid;
        if (q.show_cell_grid) DIALOG_RECIP_CELLS();
        q.reccell_dialog_open = q.show_cell_grid;
      }
      redraw_active();
      break;
    case 40111:
      toggle(40111, q.show_circles);
      redraw_plane();
      break;
    case 40112: view_3d_command(); break;
    // Only raises the flag. EVENT_LOOP reads it after the command returns, so the program still
    // leaves through GENERAL_PROC and saves its settings.
    case 40113: shell.exit_requested = 1; break;
    case 40115: open_editor(q.input_file); break;
    case 40116:
    case 40118:
    case 40119:
    case 40120:
      if (!marked(command)) set_mouse_mode(command);
      break;
    case 40117: view_2d_command(); break;
    case 40122:
      // Takes back the shift and returns to the turning mode; the rotation and the zoom stay as
      // they are.
      set_mouse_mode(40118);
      q.view_shift = {0.0f, 0.0f};
      DRAW_PLOT_3D();
      break;
    default: break;
  }
  main_window();
}

// ---------------------------------------------------------------------------
// The program.

int Quorin_Main(const std::vector<std::string>& arguments) {
  // The settings come first because they set the directory separator that LINE_ARGUMENTS splits
  // with, and because a folder given on the command line then overrides the remembered one. Saving
  // waits until the loop has ended, so that the directory in use at exit is the one written.
  LOAD_SETTINGS_QUOR();
  LINE_ARGUMENTS(arguments);
  MAIN_WINDOW();
  GENERAL_PROC();
  SAVE_SETTINGS_QUOR();
  gk::WindowClose();
  return 0;
}

}  // namespace quorin
