// OpenGL targets: a GL context (Qt's OpenGL module, Mesa underneath) made
// current on a window's drawing area, a bitmap or a dialog field, drawing
// into an off-screen frame buffer of the target's size with a depth buffer;
// the buffer swap shows the frame on the target; 3-D text in the kit's font
// families through GLU's tessellation. Where no GL context can be
// made (no display and no GL on the platform), the selection is kept without
// one and the model store is drawn by the software renderer.
#include <QGuiApplication>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPixmap>
#include <QPointer>
#include <QSurfaceFormat>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "tlvr_gui_kit_graphics_internal.h"

namespace tlvr::gui_kit {

using namespace detail;

namespace {

struct Gl_Binding {
  int kind = 0;  // 0: none selected
  int handle = 0;
  int dialog = 0;  // the dialog of a field
  int width = 1;
  int height = 1;
  std::unique_ptr<QOpenGLContext> context;
  std::unique_ptr<QOffscreenSurface> surface;
  std::unique_ptr<QOpenGLFramebufferObject> frame;
  QPointer<QLabel> field_view;  // shows the frames of a dialog field
  std::string failure;
};

Gl_Binding& binding() {
  (void)kit();  // the kit's state made first, so that the context goes before the application
  static Gl_Binding b;
  return b;
}

}  // namespace

namespace detail {

void gl_release() {
  Gl_Binding& b = binding();
  if (b.context) b.context->makeCurrent(b.surface.get());
  b.frame.reset();
  if (b.context) b.context->doneCurrent();
  b.context.reset();
  b.surface.reset();
  if (b.field_view) b.field_view->deleteLater();
  b.field_view = nullptr;
  b.kind = b.handle = b.dialog = 0;
}

}  // namespace detail

namespace {

// The widget of a field of the current dialog; null (with the kit's error) when there is none.
QWidget* field_widget(int field, int& dialog) {
  Field_Record* f = current_field(field);
  if (!f || !f->widget) return nullptr;
  dialog = kit().current_dialog;
  return f->widget;
}

// A context with a frame of the binding's size, current; false with the
// reason when the platform gives none.
bool make_context(Gl_Binding& b, int options) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  format.setSwapBehavior((options & WglDoubleBuffer) ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(format);
  std::string platform = to_std(QGuiApplication::platformName());
  if (!context->create()) {
    b.failure = "no OpenGL context on the platform " + platform;
    return false;
  }
  auto surface = std::make_unique<QOffscreenSurface>();
  surface->setFormat(context->format());
  surface->create();
  if (!surface->isValid() || !context->makeCurrent(surface.get())) {
    b.failure = "the OpenGL context of the platform " + platform + " cannot be made current";
    return false;
  }
  QOpenGLFramebufferObjectFormat frame_format;
  frame_format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  auto frame = std::make_unique<QOpenGLFramebufferObject>(b.width, b.height, frame_format);
  if (!frame->isValid() || !frame->bind()) {
    context->doneCurrent();
    b.failure = "no OpenGL frame buffer of " + std::to_string(b.width) + " by " + std::to_string(b.height);
    return false;
  }
  b.context = std::move(context);
  b.surface = std::move(surface);
  b.frame = std::move(frame);
  glViewport(0, 0, b.width, b.height);
  glEnable(GL_DEPTH_TEST);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  b.failure.clear();
  return true;
}

// ---- 3-D text through OpenGL

struct Gl_Text_Font {
  int family = 102;
  double depth = 0.1;
};

Gl_Text_Font& gl_text_font() {
  static Gl_Text_Font f;
  return f;
}

// Points the tessellator makes where outlines cross, kept until the text is drawn.
std::deque<std::array<GLdouble, 3>>& tessellated_points() {
  static std::deque<std::array<GLdouble, 3>> points;
  return points;
}

void GLAPIENTRY tess_begin(GLenum mode) { glBegin(mode); }
void GLAPIENTRY tess_vertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void GLAPIENTRY tess_end() { glEnd(); }
void GLAPIENTRY tess_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out) {
  tessellated_points().push_back({coords[0], coords[1], coords[2]});
  *out = tessellated_points().back().data();
}

// One face of the letters at height z, its normal along ±z.
void text_face(const std::vector<std::vector<std::array<GLdouble, 3>>>& outlines, double normal) {
  GLUtesselator* tess = gluNewTess();
  if (!tess) return;
  using Callback = void(GLAPIENTRY*)();
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&tess_begin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&tess_vertex));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&tess_end));
  gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<Callback>(&tess_combine));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0.0, 0.0, normal);
  glNormal3d(0.0, 0.0, normal);
  gluTessBeginPolygon(tess, nullptr);
  for (const auto& outline : outlines) {
    gluTessBeginContour(tess);
    for (const auto& p : outline) gluTessVertex(tess, const_cast<GLdouble*>(p.data()), const_cast<GLdouble*>(p.data()));
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
}

}  // namespace

namespace detail {

bool gl_make_current(int& width, int& height) {
  Gl_Binding& b = binding();
  if (!b.context || !b.frame) return false;
  if (QOpenGLContext::currentContext() != b.context.get() && !b.context->makeCurrent(b.surface.get())) return false;
  b.frame->bind();
  width = b.width;
  height = b.height;
  return true;
}

Draw_Target* gl_draw_target() {
  Gl_Binding& b = binding();
  Kit_State& k = kit();
  if (b.kind == DrawBitmap) {
    auto it = k.bitmaps.find(b.handle);
    return it == k.bitmaps.end() ? nullptr : &it->second.target;
  }
  if (b.kind == DrawWin) {
    Window_Record* w = find_window(b.handle);
    return w ? &w->target : nullptr;
  }
  return nullptr;
}

void gl_show_frame(const Draw_Target* only) {
  Gl_Binding& b = binding();
  int width = 0, height = 0;
  if (!gl_make_current(width, height)) return;
  Draw_Target* t = gl_draw_target();
  if (only && t != only) return;
  glFinish();
  auto image = std::make_shared<const QImage>(b.frame->toImage().convertToFormat(QImage::Format_RGB32));
  if (b.kind == DrawDialogField) {
    if (b.field_view) {
      b.field_view->setPixmap(QPixmap::fromImage(*image));
      b.field_view->resize(image->size());
    }
    return;
  }
  if (!t) return;
  Draw_Item item;
  item.shape = ShapeImage;
  item.image = image;
  t->items.clear();
  t->items.push_back(std::move(item));
  t->dirty = true;
}

}  // namespace detail

void WglSelect(int kind, int handle, int options) {
  ensure_application();
  Gl_Binding& b = binding();
  gl_release();
  if (kind == 0) return;
  Kit_State& k = kit();
  int width = 1, height = 1, dialog = 0;
  QWidget* field = nullptr;
  if (kind == DrawWin || kind == DrawBitmap) {
    IGrSelect(kind, handle);
    if (k.draw_kind != kind || k.draw_handle != handle) return;  // no such target: IGrSelect said so
    target_pixels(width, height);
  } else if (kind == DrawDialogField) {
    field = field_widget(handle, dialog);
    if (!field) return;
    QSize size = field->size();
    width = std::max(1, size.width());
    height = std::max(1, size.height());
  } else {
    set_error(ErrOutOfRange);
    return;
  }
  b.kind = kind;
  b.handle = handle;
  b.dialog = dialog;
  b.width = width;
  b.height = height;
  if (field) {
    // The frames show in a picture over the whole field.
    b.field_view = new QLabel(field);
    b.field_view->setGeometry(0, 0, width, height);
    // The mouse goes through to the field (a drawing field reports it).
    b.field_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    b.field_view->show();
  }
  make_context(b, options);
}

bool gl_context_active() {
  Gl_Binding& b = binding();
  return b.kind != 0 && b.context != nullptr;
}

std::string gl_context_failure() { return binding().failure; }

void WglSwapBuffers() {
  if (gl_context_active()) gl_show_frame(nullptr);
  refresh_canvases();
}

void WglTextFont(int family, float depth) { gl_text_font() = {family, std::max(0.0, static_cast<double>(depth))}; }

void WglTextString(const std::string& text) {
  int width = 0, height = 0;
  if (text.empty() || !gl_context_active() || !gl_make_current(width, height)) return;
  const Gl_Text_Font& font = gl_text_font();
  std::vector<std::vector<std::array<GLdouble, 3>>> front, back;
  for (const auto& outline : text_outlines(text, font.family, 0)) {
    std::vector<std::array<GLdouble, 3>> f, b;
    for (const QPointF& p : outline) {
      f.push_back({p.x(), p.y(), 0.0});
      b.push_back({p.x(), p.y(), -font.depth});
    }
    front.push_back(std::move(f));
    back.push_back(std::move(b));
  }
  text_face(front, 1.0);
  if (font.depth > 0.0) {
    text_face(back, -1.0);
    // The sides: a quadrilateral on each outline edge, its normal across the edge.
    glBegin(GL_QUADS);
    for (const auto& outline : front)
      for (std::size_t k = 0; k < outline.size(); ++k) {
        const auto& a = outline[k];
        const auto& c = outline[(k + 1) % outline.size()];
        double dx = c[0] - a[0], dy = c[1] - a[1], n = std::hypot(dx, dy);
        if (n <= 0.0) continue;
        glNormal3d(dy / n, -dx / n, 0.0);
        glVertex3d(a[0], a[1], 0.0);
        glVertex3d(c[0], c[1], 0.0);
        glVertex3d(c[0], c[1], -font.depth);
        glVertex3d(a[0], a[1], -font.depth);
      }
    glEnd();
  }
  tessellated_points().clear();
}

}  // namespace tlvr::gui_kit
