// Shared by the viewer's drawing units: whether OpenGL calls may be made now
// (the kit has a context selected), and the opening and closing of the
// compilation of an object's display list.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include "tlvr_gui_kit.h"
#include "tlvr_viewer_scene.h"

namespace tlvr::viewer::gl {

inline bool ready() { return gui_kit::gl_context_active(); }

// Starts compiling the list (made on first use); false, with nothing issued,
// when there is no context.
inline bool begin_list(Display_List& list) {
  if (!ready()) return false;
  if (list.id == 0) list.id = glGenLists(1);
  glNewList(list.id, GL_COMPILE);
  return true;
}

inline void end_list() { glEndList(); }

inline void call_list(const Display_List& list) {
  if (ready() && list.id != 0) glCallList(list.id);
}

// A quadric drawn with smooth normals and solid faces, released after use.
class Quadric {
 public:
  Quadric() : q_(gluNewQuadric()) {
    if (q_) {
      gluQuadricNormals(q_, GLU_SMOOTH);
      gluQuadricDrawStyle(q_, GLU_FILL);
    }
  }
  ~Quadric() {
    if (q_) gluDeleteQuadric(q_);
  }
  Quadric(const Quadric&) = delete;
  Quadric& operator=(const Quadric&) = delete;
  GLUquadric* get() const { return q_; }
  explicit operator bool() const { return q_ != nullptr; }
  void inside() const { gluQuadricOrientation(q_, GLU_INSIDE); }
  void outside() const { gluQuadricOrientation(q_, GLU_OUTSIDE); }

 private:
  GLUquadric* q_;
};

}  // namespace tlvr::viewer::gl
