// vantor's drawing/: the screen drawing of the patterns, frames and
// graduations with the texts inside the plot, the Y scales and the fonts, the
// exports of the plot (bitmap, HP-GL, PostScript), and the text windows and
// documents beside it. It uses common/, the x-space and mouse modes of
// analysis/, the pattern files, the system applications of cell_tools/ that
// show an export, and the journal and program services of shell/.
#pragma once

#include "bitmap_export.h"
#include "font_texts.h"
#include "hpgl_export.h"
#include "postscript_export.h"
#include "screen_drawing.h"
#include "text_documents.h"
#include "text_windows.h"
#include "vector_exports.h"
#include "y_scales.h"
