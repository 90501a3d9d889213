// OpenGL targets: the model store drawn through GL into a bitmap agrees with
// the software renderer's picture of the same scene (the same silhouette
// within a few pixels, the lit side brighter); a program's own GL calls
// (display lists, GLU quadrics) land in a GL window and a GL dialog field
// and show after the buffer swap; 3-D text stands on the model origin; a
// 600 x 480 bitmap made the GL target
// saves the lit sphere as PNG. Where the platform gives no GL context the
// cases are skipped with the kit's reason, unless TLVR_GUI_GL_REQUIRED is
// set (the run under the virtual X server), where that fails.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiKitGl = Kit_Test;

namespace {

// Skips (or, where GL is required, fails) the case when the selection got no context.
#define REQUIRE_GL_CONTEXT()                                                                    \
  do {                                                                                          \
    if (!gk::gl_context_active()) {                                                             \
      if (std::getenv("TLVR_GUI_GL_REQUIRED")) FAIL() << gk::gl_context_failure();              \
      GTEST_SKIP() << "no OpenGL here, the software renderer draws: " << gk::gl_context_failure(); \
    }                                                                                           \
  } while (false)

gk::Rgba_Image bitmap_picture(int bitmap, const char* name) {
  gk::Rgba_Image image;
  EXPECT_TRUE(rendered(drv::render_bitmap_png, bitmap, name, image));
  return image;
}

// Pixels of one picture's silhouette (not background) with no pixel of the
// other's within `reach`, either way round.
long silhouette_misses(const gk::Rgba_Image& a, const gk::Rgba_Image& b, int reach) {
  auto inside = [](const gk::Rgba_Image& m, int x, int y) { return !is_white(pixel(m, x, y)); };
  auto near = [&](const gk::Rgba_Image& m, int x, int y, bool want) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        int u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < m.width && v < m.height && inside(m, u, v) == want) return true;
      }
    return false;
  };
  long misses = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      misses += !near(b, x, y, inside(a, x, y));
      misses += !near(a, x, y, inside(b, x, y));
    }
  return misses;
}

}  // namespace

TEST_F(GuiKitGl, ModelThroughGlAgreesWithTheSoftwarePicture) {
  const int width = 240, height = 180;
  int soft = drawing_bitmap(width, height);
  lit_sphere();
  struct Case {
    int method;
    const char* name;
  };
  for (const Case c : {Case{gk::RenderFlat, "flat"}, Case{gk::RenderGouraud, "smooth"}}) {
    SCOPED_TRACE(c.name);
    int gl = drawing_bitmap(width, height);
    gk::WglSelect(gk::DrawBitmap, gl, gk::WglDoubleBuffer);
    REQUIRE_GL_CONTEXT();
    gk::W3dRender(c.method);
    gk::WglSwapBuffers();
    gk::Rgba_Image through_gl = bitmap_picture(gl, "tlvr_gui_gl_model.png");
    gk::WglSelect(0, 0);
    gk::IGrSelect(gk::DrawBitmap, soft);
    gk::IGrAreaClear();
    gk::W3dRender(c.method);
    gk::Rgba_Image software = bitmap_picture(soft, "tlvr_gui_gl_soft.png");
    long drawn = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) drawn += !is_white(pixel(through_gl, x, y));
    ASSERT_GT(drawn, 1000) << "the sphere's disc is drawn";
    EXPECT_EQ(silhouette_misses(through_gl, software, 2), 0);
    // Towards the light (upper right) brighter than away from it, in both.
    for (const gk::Rgba_Image* image : {&through_gl, &software}) {
      int lit = brightness(pixel(*image, width / 2 + 12, height / 2 - 12));
      int dark = brightness(pixel(*image, width / 2 - 18, height / 2 + 18));
      EXPECT_GT(lit, dark + 60);
    }
    int gl_lit = brightness(pixel(through_gl, width / 2 + 12, height / 2 - 12));
    int soft_lit = brightness(pixel(software, width / 2 + 12, height / 2 - 12));
    EXPECT_NEAR(gl_lit, soft_lit, 45) << "the same light on the same colour";
  }
}

TEST_F(GuiKitGl, OwnGlCallsShowInAWindowAndADialogFieldAfterTheSwap) {
  open_main();
  gk::WglSelect(gk::DrawWin, gk::MainWindow, gk::WglDoubleBuffer);
  REQUIRE_GL_CONTEXT();
  // A display list of a GLU sphere, called under a translation, on a red ground.
  GLuint list = glGenLists(1);
  GLUquadric* quadric = gluNewQuadric();
  gluQuadricNormals(quadric, GLU_SMOOTH);
  glNewList(list, GL_COMPILE);
  gluSphere(quadric, 0.3, 24, 24);
  glEndList();
  gluDeleteQuadric(quadric);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPushMatrix();
  glTranslatef(0.5f, 0.0f, 0.0f);
  glColor3f(0.0f, 0.0f, 1.0f);
  glCallList(list);
  glPopMatrix();
  glDeleteLists(list, 1);
  gk::Rgba_Image shown;
  ASSERT_TRUE(rendered(drv::render_canvas_png, gk::MainWindow, "tlvr_gui_gl_window.png", shown));
  int w = shown.width, h = shown.height;
  EXPECT_FALSE(colour_near(shown, w / 10, h / 2, {255, 0, 0}, 0)) << "nothing shows before the swap";
  gk::WglSwapBuffers();
  ASSERT_TRUE(rendered(drv::render_canvas_png, gk::MainWindow, "tlvr_gui_gl_window.png", shown));
  ASSERT_EQ(shown.width, w);
  EXPECT_TRUE(colour_near(shown, w / 10, h / 2, {255, 0, 0}, 0));
  EXPECT_TRUE(colour_near(shown, w * 3 / 4, h / 2, {0, 0, 255}, 0)) << "the sphere right of the centre";
  EXPECT_TRUE(colour_near(shown, w * 3 / 8, h / 2, {255, 0, 0}, 0));

  // A picture field of a dialog as the GL target.
  const int dialog = 230, field = 1287;
  gk::WDialogLoad(dialog);
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  gk::WDialogSelect(dialog);
  auto green_pixels = [&] {
    gk::Rgba_Image image;
    EXPECT_TRUE(rendered(drv::render_dialog_png, dialog, "tlvr_gui_gl_dialog.png", image));
    long n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        Rgb c = pixel(image, x, y);
        n += c.r == 0 && c.g == 255 && c.b == 0;
      }
    return n;
  };
  EXPECT_EQ(green_pixels(), 0);
  gk::WglSelect(gk::DrawDialogField, field, gk::WglDoubleBuffer);
  REQUIRE_GL_CONTEXT();
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  gk::WglSwapBuffers();
  EXPECT_GT(green_pixels(), 100);
  gk::WglSelect(0, 0);
}

TEST_F(GuiKitGl, GlBitmapOfTheSizeAskedSavesTheLitSphere) {
  Scratch_Directory dir("tlvr_gui_gl_export");
  int bitmap = drawing_bitmap(600, 480);
  lit_sphere();
  gk::WglSelect(gk::DrawBitmap, bitmap);
  REQUIRE_GL_CONTEXT();
  gk::W3dRender(gk::RenderGouraud);
  std::string file = (dir.path / "sphere.png").string();
  gk::IGrSaveImage(file);
  gk::WglSelect(0, 0);
  gk::WBitmapDestroy(bitmap);
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, image, error)) << error;
  expect_lit_disc(image);
}

TEST_F(GuiKitGl, TextStandsOnTheModelOriginReadingAlongX) {
  const int width = 200, height = 100;
  int bitmap = drawing_bitmap(width, height);
  gk::WglSelect(gk::DrawBitmap, bitmap);
  REQUIRE_GL_CONTEXT();
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, 4.0, -1.0, 1.0, -1.0, 1.0);  // 50 pixels a unit, the origin at the middle of the left edge
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(0.0f, 0.0f, 1.0f);
  gk::WglTextFont(102, 0.1f);
  gk::WglTextString("HH");
  gk::WglSwapBuffers();
  gk::Rgba_Image image = bitmap_picture(bitmap, "tlvr_gui_gl_text.png");
  gk::WglSelect(0, 0);
  int left = width, right = -1, top = height, bottom = -1;
  long letters = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(image, x, y);
      if (c.r != 0 || c.g != 0 || c.b != 255) continue;
      ++letters;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  ASSERT_GT(letters, 300) << "two letters filled";
  EXPECT_LE(left, 6);
  EXPECT_GT(right, 50);
  EXPECT_LT(right, 110) << "two letters of about 0.7 units";
  EXPECT_NEAR(bottom, height / 2, 2) << "standing on the origin's line";
  EXPECT_GT(top, 5);
  EXPECT_LT(top, 25);
  // The gap between the posts of the first H above its bar is not filled.
  Rgb gap = pixel(image, (left + (left + right) / 2) / 2, top + 3);
  EXPECT_TRUE(is_white(gap));
}
