// The model window of the multi-file grid and the build of its model.
#include "model_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "profile_list.h"
#include "profile_operations.h"
#include "program_stop.h"
#include "main_window.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

// Radians per degree (pi / 180). The state keeps its angles in degrees, so they are multiplied by
// this before they reach std::sin or std::cos.
constexpr float degrees = 0.017453292f;

void error_box(const std::string& text) { tlvr::message_boxes::show_error_box(text); }
void information_box(const std::string& text) {
  gk::WMessageBox(gk::OKOnly, gk::InformationIcon, 1, text, "Information");
}

// A number written in its field, left-adjusted and trimmed.
std::string shown(const std::string& field) {
  return std::string(trimmed(tlvr::string_utilities::left_adjusted(field)));
}

// Fixed width of eight characters with two decimals. A number that needs more becomes eight
// asterisks: 99999.99 still fits, 123456.78 has nine characters and gives "********". The snprintf
// bound cuts very long numbers at 31 characters, which is still over eight and so ends as
// asterisks too.
std::string f8_2(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%8.2f", static_cast<double>(value));
  std::string text = buffer;
  if (text.size() > 8) text = std::string(8, '*');
  return text;
}

// ---- the build

// The 20 (radius, position) pairs of an axis rod from a to e: a rod of
// radius 0.005 with discs of radius 0.025 at the five ticks.
void axis_rod(float a, float e) {
  // The quarter points between the ends: for a = -1.5 and e = 1.5 they are b = -0.75, m = 0 and d
  // = 0.75, where the labels of the axis stand as well. t is the thickness of a disc.
  const float t = 0.005f, b = a + 0.25f * (e - a), m = a + 0.5f * (e - a), d = a + 0.75f * (e - a);
  const std::vector<float> radius{0.0f,   0.025f, 0.025f, 0.005f, 0.005f, 0.025f, 0.025f,
                                  0.005f, 0.005f, 0.025f, 0.025f, 0.005f, 0.005f, 0.025f,
                                  0.025f, 0.005f, 0.005f, 0.025f, 0.025f, 0.0f};
  // Read pairwise with the radii. Two equal positions with different radii make a flat face: at b
  // the radius jumps from 0.005 to 0.025, and at b + t it drops back to 0.005.
  const std::vector<float> position{a,          a,          a + t,      a + t, b,     b,     b + t,
                                    b + t,      m - 0.0025f, m - 0.0025f, m + 0.0025f, m + 0.0025f, d, d,
                                    d - t,      d - t,      e,          e,     e - t, e - t};
  gk::W3dRevolve(radius, position, 8);
}

// Empty text reaches here in normal use, from an empty legend or from the blanked middle labels of
// the pattern axis, and adds nothing to the model.
void place_text(const std::string& text) {
  if (!text.empty()) gk::W3dText(text);
}

// ---- the window

bool leave_requested = false;

// Keeps the six menu items exclusive: the item whose index equals the method is checked and the
// other five are unchecked. The items must stay in the order of the method numbers, since
// model_command gets the method as command - 40050 (40054 gives 4). Nothing is drawn here; the
// caller does that.
void check_render_method(int method) {
  static constexpr int items[] = {40050, 40051, 40052, 40053, 40054, 40055};
  for (int k = 0; k < 6; ++k) gk::WMenuSetState(items[k], gk::ItemChecked, k == method ? 1 : 0);
  Model3D.RenderMethod = method;
}

// Brings an angle into -180 to 180 by whole turns, so 190 becomes -170. Both ends are left as they
// are, which suits a trackbar that runs from one to the other.
void wrap_rotation(float& r) {
  while (r > 180.0f) r -= 360.0f;
  while (r < -180.0f) r += 360.0f;
}

// Whole degrees and units for the trackbars, cut toward zero: 22.5 becomes 22 and -22.5 becomes
// -22. The exact values stay in the float members, so this must run after those have changed.
void copy_view_trackbars() {
  auto& m = Model3D;
  m.trackbars[0] = static_cast<int>(m.ViewRotation);
  m.trackbars[1] = static_cast<int>(m.ViewElevation);
  m.trackbars[2] = static_cast<int>(m.ViewDistance);
}

// Turns the eye by the pointer's way since the last message. The window is 1200 by 800 plot units
// and either full span stands for 180 degrees, so a move of 120 units to the left adds 18 degrees
// of rotation. last_x and last_y are then moved on, because the next message must count from here
// and not from the start of the drag.
void drag_to(float x, float y) {
  auto& m = Model3D;
  m.ViewRotation += (m.last_x - x) * 180.0f / 1200.0f;
  wrap_rotation(m.ViewRotation);
  m.ViewElevation += (m.last_y - y) * 180.0f / 800.0f;
  // Straight above or below the model the cosine of the elevation is zero, so the eye's x and z
  // vanish and the rotation has no effect. Stopping at 89.9 keeps a direction to turn in.
  if (m.ViewElevation >= 90.0f) m.ViewElevation = 89.9f;
  if (m.ViewElevation <= -90.0f) m.ViewElevation = -89.9f;
  m.last_x = x;
  m.last_y = y;
  copy_view_trackbars();
  Set_View_Position();
  Draw_Model3D();
}

// One step of the turning animation, run by the main loop for timer 1. Past an end the angle
// starts again one step in from the other end: with a step of 5, 178 leads to 183 and so to -175.
// With a negative step the same happens at -180.
void animation_tick() {
  auto& m = Model3D;
  float r = m.ViewRotation + m.RotationStep;
  if (r > 180.0f) r = m.RotationStep - 180.0f;
  if (r < -180.0f) r = 180.0f + m.RotationStep;
  m.ViewRotation = r;
  m.trackbars[0] = static_cast<int>(r);
  Set_View_Position();
  Draw_Model3D();
}

// Starts the animation or changes its speed while it runs. The step given is positive, so a
// direction reversed earlier by command 40074 is not kept.
void play(float step) {
  Model3D.RotationStep = step;
  gk::WMessageEnable(gk::TimerExpired, 1);
  gk::WMessageTimer(30, 1);
}

// The pictures of the two position dialogs: a top view and a side view of
// the model with the light or the eye.
void position_preview(int field, float rotation, float elevation) {
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, 300, 100);
  // Without a bitmap the drawing target has not been switched yet, so leaving here needs no
  // restoring and the field is simply not given a new picture.
  if (bitmap == 0) return;
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(0.0f, 0.0f, 300.0f, 100.0f);
  gk::IGrColourRGB(rgb(100, 162, 80));
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, 300.0f, 100.0f);
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColourRGB(rgb(0, 0, 0));
  gk::IGrRectangle(0.0f, 0.0f, 150.0f, 100.0f);
  gk::IGrRectangle(150.0f, 0.0f, 300.0f, 100.0f);
  gk::IGrJoin(20.0f, 50.0f, 130.0f, 50.0f);
  gk::IGrJoin(75.0f, 5.0f, 75.0f, 95.0f);
  gk::IGrCircle(75.0f, 50.0f, 40.0f);
  gk::IGrCharSize(0.03f, 0.12f);
  gk::IGrCharJustify('L');
  gk::IGrCharOut(135.0f, 60.0f, "+X");
  gk::IGrCharOut(100.0f, 10.0f, "+Z");
  // The half circle of the side view, from 270 degrees through 0 to 90.
  std::vector<float> hx, hy;
  // 37 points in steps of 5 degrees, from 270 to 450, which is 90 after a full turn.
  for (int k = 0; k <= 36; ++k) {
    const float a = (270.0f + 5.0f * static_cast<float>(k)) * degrees;
    hx.push_back(225.0f + 40.0f * std::cos(a));
    hy.push_back(50.0f + 40.0f * std::sin(a));
  }
  gk::IGrPolyLine(hx, hy);
  gk::IGrCharOut(205.0f, 90.0f, "+Y");
  gk::IGrCharOut(205.0f, 10.0f, "-Y");
  for (float cx : {75.0f, 225.0f}) {
    gk::IGrColourRGB(Model3D.ModelColour);
    gk::IGrFillPattern(gk::FillSolid);
    gk::IGrRectangle(cx - 6.0f, 46.0f, cx + 6.0f, 54.0f);
    gk::IGrFillPattern(gk::FillOutline);
    gk::IGrColourRGB(rgb(0, 0, 0));
    gk::IGrRectangle(cx - 6.0f, 46.0f, cx + 6.0f, 54.0f);
  }
  // The marker shows the direction and not the distance. In the top view rotation 0 lies at the
  // lower edge of the circle, toward +Z, and 90 at the right, toward +X; -45 gives about (46.7,
  // 21.7). In the side view elevation 0 is at the right and 90 at the top.
  const float r = rotation * degrees, e = elevation * degrees;
  for (const auto& [px, py] : {std::pair{75.0f + 40.0f * std::sin(r), 50.0f - 40.0f * std::cos(r)},
                               std::pair{225.0f + 40.0f * std::cos(e), 50.0f + 40.0f * std::sin(e)}}) {
    gk::IGrColourRGB(rgb(255, 255, 0));
    gk::IGrFillPattern(gk::FillSolid);
    gk::IGrCircle(px, py, 5.0f);
    gk::IGrFillPattern(gk::FillOutline);
    gk::IGrColourRGB(rgb(0, 0, 0));
    gk::IGrCircle(px, py, 5.0f);
  }
  gk::WDialogPutBitmap(field, bitmap);
  gk::WBitmapDestroy(bitmap);
  // Drawing went to the bitmap until here. The model window must be the target again before the
  // caller goes on to draw the model.
  gk::IGrSelect(gk::DrawWin, Model3D.ModelWindow);
}

// Shows EyePos as it stands, so Set_View_Position must have run after the last change of an angle
// or of the distance. The angles themselves go to parts 3 and 4 of the model window's status bar.
void View_Preview() {
  const auto& m = Model3D;
  gk::WDialogSelect(dialog_view_position);
  gk::WDialogPutString(text_eye_x, shown(f8_2(m.EyePos[0])));
  gk::WDialogPutString(text_eye_y, shown(f8_2(m.EyePos[1])));
  gk::WDialogPutString(text_eye_z, shown(f8_2(m.EyePos[2])));
  gk::WindowSelect(m.ModelWindow);
  gk::WindowOutStatusBar(3, " Rotation : " + f8_2(m.ViewRotation));
  gk::WindowOutStatusBar(4, " Elevation : " + f8_2(m.ViewElevation));
  // The status bar lines above selected the model window, so the dialog is selected again before
  // its picture field is filled.
  gk::WDialogSelect(dialog_view_position);
  position_preview(picture_view, m.ViewRotation, m.ViewElevation);
}

void Light_Preview() {
  const auto& m = Model3D;
  gk::WDialogSelect(dialog_light_position);
  gk::WDialogPutString(text_light_x, shown(f8_2(m.LightPos[0])));
  gk::WDialogPutString(text_light_y, shown(f8_2(m.LightPos[1])));
  gk::WDialogPutString(text_light_z, shown(f8_2(m.LightPos[2])));
  position_preview(picture_light, m.LightRotation, m.LightElevation);
}

// A position dialog beside the model window with a loop of its own: every
// message that is not its own is read and dropped until it closes.
void position_dialog(bool view) {
  auto& m = Model3D;
  const int dialog = view ? dialog_view_position : dialog_light_position;
  gk::WindowSelect(m.ModelWindow);
  gk::WDialogLoad(dialog);
  gk::WDialogSelect(dialog);
  if (view) {
    gk::WDialogPutTrackbar(track_view_rotation, static_cast<int>(m.ViewRotation));
    gk::WDialogPutTrackbar(track_view_distance, static_cast<int>(m.ViewDistance));
    gk::WDialogPutTrackbar(track_view_elevation, static_cast<int>(m.ViewElevation));
    Set_View_Position();
  } else {
    gk::WDialogPutTrackbar(track_light_elevation, static_cast<int>(m.LightElevation));
    gk::WDialogPutTrackbar(track_light_rotation, static_cast<int>(m.LightRotation));
    Set_Light_Position();
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::Modeless);
  if (view)
    View_Preview();
  else
    Light_Preview();
  // Field changes are reported just for the life of this dialog; the same message is switched off
  // again after the loop.
  gk::WMessageEnable(gk::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (message.win != dialog) continue;  // the model window's and the others' are dropped
    if ((kind == gk::PushButton && (message.value1 == button_close_position || message.value1 == gk::IdCancel)) ||
        kind == gk::CloseRequest)
      break;
    // Taken as a moved trackbar only when both values of the message are the same field number,
    // which is then used to read the trackbar.
    if (kind != gk::FieldChanged || message.value1 != message.value2) continue;
    gk::WDialogSelect(dialog);
    int value = 0;
    gk::WDialogGetTrackbar(message.value1, value);
    switch (message.value1) {
      // The same limits as in drag_to, so that the eye cannot reach the pole by this way either.
      case track_view_elevation: m.ViewElevation = std::clamp(static_cast<float>(value), -89.9f, 89.9f); break;
      case track_view_rotation: m.ViewRotation = static_cast<float>(value); break;
      case track_view_distance: m.ViewDistance = static_cast<float>(value); break;
      case track_light_elevation: m.LightElevation = static_cast<float>(value); break;
      case track_light_rotation: m.LightRotation = static_cast<float>(value); break;
      // This continue belongs to the message loop, not to the switch: a field that is no trackbar
      // of the two dialogs causes no new position and no redraw.
      default: continue;
    }
    // The order matters: the position is computed from the new angles first, since both the
    // preview and the drawing of the model read the stored position and not the angles.
    if (view) {
      copy_view_trackbars();
      Set_View_Position();
      View_Preview();
    } else {
      m.trackbars[3] = static_cast<int>(m.LightElevation);
      m.trackbars[4] = static_cast<int>(m.LightRotation);
      Set_Light_Position();
      Light_Preview();
    }
    Draw_Model3D();
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(dialog);
  gk::InfoError(1);
}

// The three factors are taken together or not at all: if one lies outside 0.2 to 5, none is
// stored, an error is shown and the dialog closes. The factors are worked into the vertices, the
// rods and the labels, so a change needs a new build and not merely a redraw.
void scale_dialog() {
  auto& m = Model3D;
  gk::WindowSelect(m.ModelWindow);
  gk::WDialogLoad(dialog_model_scale);
  gk::WDialogSelect(dialog_model_scale);
  gk::WDialogPutReal(field_scale_x, m.ScaleX, "(F4.2)");
  gk::WDialogPutReal(field_scale_y, m.ScaleY, "(F4.2)");
  gk::WDialogPutReal(field_scale_z, m.ScaleZ, "(F4.2)");
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::Modal);
  if (gk::WInfoDialog(gk::ExitButton) == gk::IdOk) {
    // The start value -1 is outside the accepted range, so a field that delivers no number fails
    // the test below.
    float x = -1.0f, y = -1.0f, z = -1.0f;
    gk::WDialogGetReal(field_scale_x, x);
    gk::WDialogGetReal(field_scale_y, y);
    gk::WDialogGetReal(field_scale_z, z);
    const auto fits = [](float v) { return v >= 0.2f && v <= 5.0f; };
    if (fits(x) && fits(y) && fits(z)) {
      m.ScaleX = x;
      m.ScaleY = y;
      m.ScaleZ = z;
      gk::WDialogUnload(dialog_model_scale);
      Build_Model3D();
      Draw_Model3D();
      gk::InfoError(1);
      return;
    }
    error_box("Invalid value. Try again.");
  }
  gk::WDialogUnload(dialog_model_scale);
  gk::InfoError(1);
}

void info_dialog() {
  gk::WindowSelect(Model3D.ModelWindow);
  gk::WDialogLoad(dialog_model_info);
  gk::WDialogSelect(dialog_model_info);
  // The counts come from the kit's store, while the limits are those of the surface alone, without
  // the 4000 extra that Build_Model3D requests for rods and labels.
  gk::WDialogPutInteger(field_info_vertices, gk::InfoW3d(gk::W3dVertexCount));
  gk::WDialogPutInteger(field_info_facets, gk::InfoW3d(gk::W3dFacetCount));
  gk::WDialogPutInteger(field_info_max_vertices, Model3D.max_vertices);
  gk::WDialogPutInteger(field_info_max_facets, Model3D.max_facets);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::Modal);
  gk::WDialogUnload(dialog_model_info);
  gk::InfoError(1);
}

// Works on a copy, because colour refers to a member of Model3D that must stay unchanged when the
// user cancels. The model is built again since the build hands the colours to the store; the grid
// is not smoothed a second time.
void choose_colour(int& colour, const std::string& title) {
  int chosen = colour;
  gk::WSelectColour(chosen, title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  colour = chosen;
  Build_Model3D();
  Draw_Model3D();
}

void save_w3d() {
  auto& m = Model3D;
  information_box(
      std::string("This option saves the image to the disk as a file with extension .w3d. The file can be "
                  "visualized with the utility: Zevvo. ") +
          "From Zevvo you can change the orientation and save the image " + "in various formats");
  std::string name = m.W3dFileName;
  gk::WSelectFile("3D model files|*.w3d|", gk::SaveDialog | gk::PromptOn, name, "Save 3D model file");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || trimmed(name).empty()) return;
  // The name is kept before the write, so the next call proposes it again even if this write
  // fails. The extension is forced: "scan.dat" becomes "scan.w3d".
  m.W3dFileName = W3d_File_Name(name);
  if (!gk::W3dSave(m.W3dFileName)) error_box("Cannot write the file " + m.W3dFileName);
  gk::InfoError(1);
}

void print_model() {
  auto& m = Model3D;
  m.print_file = "filename.ps";
  // The system code decides the route: "LINU" and "MACO" print to a PostScript file and so need a
  // file name, "WIND" uses the printer and may go on with an empty one. Another code ends the
  // command before the options dialog.
  const std::string os(trimmed(Startup_Config.os_code));
  if (os == "LINU" || os == "MACO") {
    gk::IGrHardCopySelect(1, gk::HardCopyPostScript);
    gk::WHardcopyOptionsFile(m.print_file);
  } else if (os == "WIND") {
    gk::IGrHardCopySelect(1, gk::HardCopyPrinter);
    gk::WHardcopyOptionsFile("");
  } else {
    error_box("Error detecting the Operating System");
    return;
  }
  gk::WHardcopyOptions();
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  const std::string file(trimmed(gk::hardcopy_options().file));
  if (os != "WIND" && file.empty()) {
    error_box("Incorrect Filename ");
    return;
  }
  // The scene drawn by the kit's own renderer onto the page (the window's
  // OpenGL context is let go meanwhile and bound again after).
  gk::WglSelect(0);
  // Two callbacks: the first draws the scene for the page with the stored light, eye and render
  // method, the second binds the OpenGL context to the window again and redraws it. Without the
  // second, the window would stay without the context released above.
  Hard_Copy_Page(
      file,
      [&m] {
        gk::W3dLight(m.LightPos[0], m.LightPos[1], m.LightPos[2]);
        gk::W3dCamera(m.EyePos[0], m.EyePos[1], m.EyePos[2]);
        gk::W3dRender(m.RenderMethod);
        Draw_Version_Label();
      },
      [&m] {
        gk::WglSelect(gk::DrawWin, m.ModelWindow, gk::WglDoubleBuffer);
        Draw_Model3D();
      });
}

// Carries out one menu command for the main loop. Commands that alter the grid, the scale or a
// material colour build the model again before drawing; those that alter just the render method
// draw the store as it is.
void model_command(int command) {
  switch (command) {
    case 40032:
      information_box("This option is not working presently, please use the W3D option. ");
      break;
    case 40223: save_w3d(); break;
    case 40039: print_model(); break;
    case 40041: leave_requested = true; break;
    case 40050: case 40051: case 40052: case 40053: case 40054: case 40055:
      check_render_method(command - 40050);
      Draw_Model3D();
      break;
    case 40046: position_dialog(false); break;
    case 40047: position_dialog(true); break;
    case 40062: scale_dialog(); break;
    // Smooths the grid as it is now, so choosing this repeatedly smooths further. It comes before
    // the build because the vertex heights are taken from Grid_Z.
    case 40061:
      LowPass_Filter2D();
      Build_Model3D();
      Draw_Model3D();
      break;
    case 40063: choose_colour(Model3D.ModelColour, "Color of model material"); break;
    case 40048: choose_colour(Model3D.EdgeColour, "Color of edge lines"); break;
    case 40040: play(5.0f); break;
    case 40060: play(2.0f); break;
    case 40071: play(1.0f); break;
    // This command and the next one set the direction by the sign alone and keep the speed: a step
    // of 2 becomes -2 and back. The running timer picks the new step up at its next tick.
    case 40073: Model3D.RotationStep = std::fabs(Model3D.RotationStep); break;
    case 40074: Model3D.RotationStep = -std::fabs(Model3D.RotationStep); break;
    case 40059: gk::WMessageTimer(0, 1); break;
    case 40065: Program_Start_Command(40130); break;  // the browser on the program's web site
    case 40078: info_dialog(); break;
    case 40066: About_Box(); break;
    default: break;
  }
  gk::InfoError(1);
}

// Brings the window and the view to their starting state. Light, eye, scale and render method are
// reset at every opening, whereas the colours, the rotation step and the file name in Model3D are
// left as the last session had them.
void open_window() {
  auto& m = Model3D;
  const auto& about = Startup_Config.about;
  int handle = 0;
  gk::WindowOpenChild(handle, gk::StatusBar, gk::KitDefault, gk::KitDefault, 800, 600,
                      std::string(trimmed(about.program)) + " " + std::string(trimmed(about.version)), model_menu);
  m.ModelWindow = handle;
  m.open = true;
  gk::WindowSelect(handle);
  const int width = std::max(1, gk::WInfoWindow(gk::WindowWidth));
  // Multiplied before dividing, since 45 / 100 alone would be 0 in whole numbers. A width of 800
  // gives 360, 120, 120 and 120, with the fifth part following them.
  gk::WindowStatusBarParts({width * 45 / 100, width * 15 / 100, width * 15 / 100, width * 15 / 100, -1});
  gk::WMenuSetState(40051, gk::ItemEnabled, 0);
  gk::WMenuSetState(40055, gk::ItemEnabled, 0);
  gk::WindowOutStatusBar(5, "Model 3D");
  gk::IGrSelect(gk::DrawWin, handle);
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  // drag_to turns pointer moves into degrees with these same 1200 by 800 units; the two must be
  // changed together.
  gk::IGrUnits(0.0f, 0.0f, 1200.0f, 800.0f);
  gk::WglSelect(gk::DrawWin, handle, gk::WglDoubleBuffer);
  check_render_method(4);
  m.LightElevation = 45.0f;
  m.LightRotation = 0.0f;
  m.LightDistance = 12.0f;
  m.ViewElevation = 22.5f;
  m.ViewRotation = -45.0f;
  m.ViewDistance = 20.0f;
  m.ScaleX = m.ScaleY = m.ScaleZ = 1.0f;
  copy_view_trackbars();
  m.trackbars[3] = static_cast<int>(m.LightElevation);
  m.trackbars[4] = static_cast<int>(m.LightRotation);
  m.Dragging = false;
  // Both positions have to be computed before the first drawing, which reads LightPos and EyePos.
  Set_Light_Position();
  Set_View_Position();
  gk::InfoError(1);
}

void leave_window() {
  auto& m = Model3D;
  // The animation ends with the window: its ticks would reach the main loop.
  gk::WMessageTimer(0, 1);
  gk::WMessageEnable(gk::TimerExpired, 0);
  gk::WMessageEnable(gk::MouseButUp, 0);
  gk::WMessageEnable(gk::MouseMove, 0);
  gk::WglSelect(0);
  gk::WindowCloseChild(m.ModelWindow);
  m.open = false;
  // A zero handle makes a later Draw_Model3D return at once instead of drawing into a closed
  // window.
  m.ModelWindow = 0;
  gk::WindowSelect(gk::MainWindow);
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  // The mode the main window had is set up again from the name in PlotMode, with two spellings
  // accepted for the contour map. A name outside this list stops the program. The mode must be
  // back before the repaint that follows.
  const std::string mode(trimmed(Plot_State.PlotMode));
  if (mode == "multi")
    Set_Mode_Multi();
  else if (mode == "graph2dcontour" || mode == "graph_2dcontour")
    Set_Mode_Graph2DContour();
  else if (mode == "graph3d")
    Set_Mode_Graph3D();
  else if (mode == "graph3dsurf")
    Set_Mode_Graph3DSurf();
  else
    Program_Stop("Fault: /qvx_3dmodel/Model3D_Main/019");
  Update_Recent_Menu();
  Plot_Repaint();
  gk::InfoError(1);
}

}  // namespace

// Y points up and rotation 0 looks from +Z. The starting eye, elevation 22.5, rotation -45 and
// distance 20, comes to about (-13.07, 7.65, 13.07); the starting light, 45, 0 and 12, to about
// (0, 8.49, 8.49).
std::array<float, 3> Angles_Position(float elevation, float rotation, float distance) {
  const float e = elevation * degrees, r = rotation * degrees;
  return {distance * std::cos(e) * std::sin(r), distance * std::sin(e), distance * std::cos(e) * std::cos(r)};
}

// Must follow each change of the view angles or distance: the drawing uses EyePos and does not
// look at the angles.
void Set_View_Position() {
  auto& m = Model3D;
  m.EyePos = Angles_Position(m.ViewElevation, m.ViewRotation, m.ViewDistance);
}

void Set_Light_Position() {
  auto& m = Model3D;
  m.LightPos = Angles_Position(m.LightElevation, m.LightRotation, m.LightDistance);
}

// Renders what the last build left in the store, so it is cheap to call for a new eye, light or
// method, but does not show a changed grid or scale. Without an open window it does nothing.
void Draw_Model3D() {
  const auto& m = Model3D;
  if (m.ModelWindow == 0) return;
  gk::IGrSelect(gk::DrawWin, m.ModelWindow);
  if (!gk::gl_context_active()) {
    // The kit's own renderer draws into the window: a fresh picture on the
    // window's grey.
    gk::IGrAreaClear();
    gk::IGrColourRGB(rgb(192, 192, 192));
    gk::IGrFillPattern(gk::FillSolid);
    gk::IGrRectangle(0.0f, 0.0f, 1200.0f, 800.0f);
    gk::IGrFillPattern(gk::FillOutline);
  }
  gk::IGrColourRGB(m.EdgeColour);
  gk::W3dLight(m.LightPos[0], m.LightPos[1], m.LightPos[2]);
  gk::W3dCamera(m.EyePos[0], m.EyePos[1], m.EyePos[2]);
  gk::W3dRender(m.RenderMethod);
  // The window was selected with double buffering, so the finished picture becomes visible with
  // this swap.
  gk::WglSwapBuffers();
  gk::InfoError(1);
}

// Longer than 20 characters turns into 20 asterisks, as in f8_2; otherwise the padding is removed,
// so 12.25 in its wide field ends as a short label.
std::string Model_Label(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%20.1f", static_cast<double>(value));
  std::string text = buffer;
  if (text.size() > 20) text = std::string(20, '*');
  return shown(text);
}

std::string W3d_File_Name(const std::string& chosen) { return Replace_Extension(chosen, "w3d"); }

// Overwrites Grid_Z in place, rows first and then columns over the already smoothed rows. The grid
// is shared with the other multi-file views, and the unsmoothed values are not kept here. A grid
// with too few values for nx by ny is left alone. Copying back relies on LowPass_Filter1D keeping
// the length of the line.
void LowPass_Filter2D() {
  const int nx = Grid_nx(), ny = Grid_ny();
  if (nx < 1 || ny < 1 || Grid_Z.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) return;
  std::vector<float> line;
  for (int j = 0; j < ny; ++j) {
    line.assign(Grid_Z.begin() + static_cast<std::ptrdiff_t>(j) * nx,
                Grid_Z.begin() + static_cast<std::ptrdiff_t>(j + 1) * nx);
    LowPass_Filter1D(line);
    std::copy(line.begin(), line.end(), Grid_Z.begin() + static_cast<std::ptrdiff_t>(j) * nx);
  }
  for (int i = 0; i < nx; ++i) {
    line.resize(static_cast<std::size_t>(ny));
    // A column is not contiguous, as x runs fastest: value i of row j sits at j * nx + i. It is
    // gathered into the line, filtered and scattered back.
    for (int j = 0; j < ny; ++j) line[static_cast<std::size_t>(j)] = Grid_Z[static_cast<std::size_t>(j * nx + i)];
    LowPass_Filter1D(line);
    for (int j = 0; j < ny; ++j) Grid_Z[static_cast<std::size_t>(j * nx + i)] = line[static_cast<std::size_t>(j)];
  }
}

// Turns Grid_Z into vertices, facets, rods and labels in the kit's store. At scale 1 the surface
// spans 3 by 2 units in x and z and 2.5 in height, centred in x and z. Grid_X and Grid_Y serve for
// the labels alone; the vertices are evenly spaced whatever the real steps are.
void Build_Model3D() {
  auto& m = Model3D;
  const int nx = Grid_nx(), ny = Grid_ny();
  const std::size_t n = static_cast<std::size_t>(std::max(0, nx)) * static_cast<std::size_t>(std::max(0, ny));
  ModelX.assign(n, 0.0f);
  ModelHeight.assign(n, 0.0f);
  ModelZ.assign(n, 0.0f);
  // One row or column makes no facet and would divide by zero in the steps below. The three
  // coordinate vectors are then zeros and the kit's store is not touched.
  if (nx < 2 || ny < 2 || Grid_Z.size() < n) return;
  const float sx = m.ScaleX, sy = m.ScaleY, sz = m.ScaleZ;
  const float dx = 3.0f * sx / static_cast<float>(nx - 1), dz = 2.0f * sz / static_cast<float>(ny - 1);
  // One third of the full height, so the lowest point lies at -base and the highest at 2 * base:
  // about -0.83 and 1.67 at scale 1. The axes and labels use -base as their floor.
  const float base = 2.5f * sy / 3.0f;
  float zmin = std::numeric_limits<float>::max(), zmax = -std::numeric_limits<float>::max();
  for (std::size_t k = 0; k < n; ++k) {
    zmin = std::min(zmin, Grid_Z[k]);
    zmax = std::max(zmax, Grid_Z[k]);
  }
  // A grid of one intensity has no height range: every vertex at the base.
  const float f = zmax > zmin ? 2.5f * sy / (zmax - zmin) : 0.0f;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const auto k = static_cast<std::size_t>(j * nx + i);
      ModelX[k] = -1.5f * sx + static_cast<float>(i) * dx;
      ModelZ[k] = -sz + static_cast<float>(j) * dz;
      ModelHeight[k] = (Grid_Z[k] - zmin) * f - base;
    }

  // The limits the build gives the surface; the store takes the rods and
  // the labels beside them.
  m.max_vertices = 3 * nx * ny;
  m.max_facets = 9 * nx * ny;
  // The store is emptied and given its size before anything is put in. For 100 by 20 points the
  // surface limits are 6000 vertices and 18000 facets, and the store gets 10000 and 22000.
  gk::W3dReset(m.max_vertices + 4000, m.max_facets + 4000, 30);
  gk::W3dTransformReset();
  gk::W3dVertices(ModelX, ModelHeight, ModelZ);
  gk::IGrColourRGB(m.EdgeColour);
  gk::W3dSelectMaterial(1);
  for (int j = 1; j <= ny - 1; ++j)
    for (int i = 1; i <= nx - 1; ++i) {
      // Vertices are numbered from 1 here, one row of nx after the other. Each cell is a
      // four-sided facet closed by repeating its first vertex: with nx = 10 the first is 1, 2, 12,
      // 11, 1.
      const int k = (j - 1) * nx + i;
      gk::W3dFacet({k, k + 1, k + nx + 1, k + nx, k});
    }

  // The x axis in front of the surface, its labels and title.
  gk::W3dTransformReset();
  gk::W3dSelectMaterial(6);
  // The rod is made along the vertical axis and laid down by this rotation. The translation is
  // given in the turned axes, which is why base, a height, stands in the x place.
  gk::W3dRotate('Z', -90.0f);
  gk::W3dTranslate(base, 0.0f, 1.1f * sz);
  axis_rod(-1.5f * sx, 1.5f * sx);
  gk::W3dSelectMaterial(6);
  gk::W3dTextStyle(102, 1);
  const float x1 = Grid_X.front(), xn = Grid_X.back();
  const float label_x[] = {-1.5f * sx, -0.75f * sx, 0.0f, 0.75f * sx, 1.5f * sx};
  for (int k = 0; k < 5; ++k) {
    gk::W3dTransformReset();
    gk::W3dRotate('X', -90.0f);
    gk::W3dScale(0.05f, 0.12f, 0.08f);
    // Translations follow the scaling and are counted in scaled units, so each is divided by its
    // factor: -1.5 / 0.05 = -30 units of 0.05. A changed letter size must be changed in both
    // calls.
    gk::W3dTranslate(label_x[k] / 0.05f, -1.25f * sz / 0.12f, -base / 0.08f);
    // Five values spaced evenly between the ends of the grid: from 10 to 110 they read 10, 35, 60,
    // 85 and 110.
    place_text(Model_Label(x1 + 0.25f * static_cast<float>(k) * (xn - x1)));
  }
  gk::W3dTransformReset();
  gk::W3dRotate('X', -90.0f);
  gk::W3dScale(0.08f, 0.15f, 0.10f);
  gk::W3dTranslate(0.0f, -1.4f * sz / 0.15f, -base / 0.10f);
  place_text(std::string(trimmed(Plot_State.XLegend)));

  // The pattern axis left of the surface, its labels and title.
  gk::W3dTransformReset();
  gk::W3dSelectMaterial(6);
  gk::W3dRotate('X', 90.0f);
  gk::W3dTranslate(-1.65f * sx, 0.0f, base);
  axis_rod(-sz, sz);
  gk::W3dSelectMaterial(6);
  gk::W3dTextStyle(102, 2);
  // Takes row numbers from 1 and holds them within the grid, since ny / 4 is 0 for fewer than four
  // rows.
  const auto p = [&](int index) { return Grid_Y[static_cast<std::size_t>(std::clamp(index, 1, ny) - 1)]; };
  // Real row values, not interpolated ones, with whole-number division: ten rows give the values
  // of rows 10, 7, 5, 2 and 1. The last row comes first because the rotation of the text turns its
  // upward direction toward -z, so -sz in label_z lands at +sz, where the last row lies.
  const float values[] = {p(ny), p(3 * ny / 4), p(ny / 2), p(ny / 4), p(1)};
  const float label_z[] = {-sz, -0.5f * sz, 0.0f, 0.5f * sz, sz};
  for (int k = 0; k < 5; ++k) {
    gk::W3dTransformReset();
    gk::W3dRotate('X', -90.0f);
    gk::W3dScale(0.05f, 0.12f, 0.08f);
    gk::W3dTranslate(-1.68f * sx / 0.05f, label_z[k] / 0.12f, -base / 0.08f);
    // With fewer than five loaded profiles just the two end labels are written.
    const bool middle = k >= 1 && k <= 3;
    place_text(middle && nperfiles < 5 ? std::string() : Model_Label(values[k]));
  }
  gk::W3dTextStyle(102, 1);
  gk::W3dTransformReset();
  gk::W3dRotate('X', -90.0f);
  gk::W3dRotate('Z', -90.0f);
  gk::W3dScale(0.08f, 0.15f, 0.10f);
  gk::W3dTranslate(0.0f, -1.4f * 3.0f * sx / (2.0f * 0.15f), -base / 0.10f);
  place_text(std::string(trimmed(Grid_Y_Title)));

  // Material 1 is the surface and 6 the rods and texts, as selected above. ModelColour is read at
  // this point, so a new one takes effect with the next build.
  gk::W3dDefineMaterial(1, m.ModelColour);
  gk::W3dDefineMaterial(2, rgb(30, 212, 192));
  gk::W3dDefineMaterial(3, rgb(192, 0, 0));
  gk::W3dDefineMaterial(4, rgb(0, 192, 0));
  gk::W3dDefineMaterial(5, rgb(0, 0, 192));
  gk::W3dDefineMaterial(6, rgb(0, 0, 0));
  gk::W3dTransformReset();
  gk::InfoError(1);
}

// Runs the model window from opening to closing and returns when the user has left it. The grid is
// smoothed and built before the first drawing; afterwards messages alter Model3D, positions are
// recomputed and the model is drawn again.
void Model3D_Main() {
  auto& m = Model3D;
  open_window();
  LowPass_Filter2D();
  Build_Model3D();
  Draw_Model3D();
  // The flag outlives the call and is still true from the previous session, so without this the
  // loop would end at once on a second opening.
  leave_requested = false;
  while (!leave_requested) {
    gk::IGrSelect(gk::DrawWin, m.ModelWindow);
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    // Timer messages are handled ahead of the window test, so they are accepted without looking at
    // message.win.
    if (kind == gk::TimerExpired) {
      if (message.value1 == 1) animation_tick();
      continue;
    }
    if (message.win != m.ModelWindow) continue;
    switch (kind) {
      case gk::MenuSelect: model_command(message.value1); break;
      case gk::MouseButDown:
        if (message.value1 == gk::LeftButton) {
          gk::WMessageEnable(gk::MouseButUp, 1);
          // Pointer moves are requested from the first drag on. The starting point is stored with
          // them, as drag_to works with differences.
          gk::WMessageEnable(gk::MouseMove, 1);
          m.Dragging = true;
          m.last_x = message.gx;
          m.last_y = message.gy;
        } else if (message.value1 == gk::WheelAway || message.value1 == gk::WheelToward) {
          // One unit per wheel step, held between 2 and 30: turning away moves the eye back,
          // turning toward brings it nearer.
          m.ViewDistance = message.value1 == gk::WheelAway ? std::min(30.0f, m.ViewDistance + 1.0f)
                                                           : std::max(2.0f, m.ViewDistance - 1.0f);
          m.trackbars[2] = static_cast<int>(m.ViewDistance);
          Set_View_Position();
          Draw_Model3D();
        }
        break;
      case gk::MouseButUp:
        m.Dragging = false;
        gk::WMessageEnable(gk::MouseButUp, 0);
        break;
      case gk::MouseMove:
        // Moves may still arrive after the button is up, since the release switches off just its
        // own message; the flag keeps them from turning the model.
        if (m.Dragging) drag_to(message.gx, message.gy);
        break;
      case gk::Expose:
      case gk::Resize: Draw_Model3D(); break;
      case gk::CloseRequest: leave_requested = true; break;
      default: break;
    }
  }
  leave_window();
}

}  // namespace vantor2006
