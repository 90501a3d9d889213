// The kit's graphs beyond the XY plot, its hard copy and its 3-D model
// store: graph kinds with data-set styles (lines, markers, error bars,
// histograms, polar and pie graphs), keys, axis number angles and label
// positions, the clipping option; contour lines and filled contours over a
// regular grid, gridding of scattered points; 3-D line and surface graphs
// seen from a rotation and an elevation; hard copy of a drawing to
// PostScript, PDF, SVG, PNG or the system printer, and printing of text
// files; the 3-D model store (vertices, facets, materials, revolved solids,
// quadrics, 3-D text, a transform stack, light and camera) drawn by render
// method into any drawing target or through OpenGL, and kept in the kit's
// model file (.w3d); OpenGL contexts on windows, bitmaps and dialog fields.
// Included by tlvr_gui_kit.h.
//
// The kit's graphics/: 2-D drawing with its display lists, the presentation
// graphics (the XY plot and the graph kinds below), contours, 3-D graphs, the
// 3-D model store and the OpenGL targets. It uses core/ and the PNG writer of
// hardcopy/.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tlvr::gui_kit {

// ---------------------------------------------------------------------------
// Graph kinds and data-set styles.

inline constexpr int PgHistogram = 1;     // bars from the x axis (or y = 0) to each value
inline constexpr int PgPieChart = 2;      // slices of a disc, one a value
inline constexpr int PgPolarGraph = 3;    // pairs (radius, angle in degrees) about the plot centre
inline constexpr int PgLineGraph = 6;     // pairs joined by lines
inline constexpr int PgScatterGraph = 7;  // pairs as markers
inline constexpr int PgGridGraph = 8;     // a regular grid: contours, filled contours, surface
inline constexpr int PgLine3DGraph = 9;   // 3-D curves, one a data set, seen at the view angles

// Marker flag of a data set: its values are drawn with its marker symbol
// (grid graphs: its band is filled).
inline constexpr int PgMarkerFlag = 4;

// Options of a grid graph, a sum of these.
inline constexpr int PgGrossLines = 1;   // contour lines drawn three pixels wide
inline constexpr int PgSmoothFill = 2;   // filled contours graded smoothly between the set colours
inline constexpr int PgGradedFill = 4;   // filled contours graded between the first and last set colours

// A new graph of a kind with `nsets` data sets of `nvalues` values each (a
// grid graph: nvalues by ny nodes) and the kind's options. The data-set
// styles start at the kit's: markers off, solid line, black.
void IPgNewGraph(int kind, int nsets, int nvalues, int ny = 0, int options = 0);
int InfoPgGraph(int item);  // 1 kind, 2 data sets, 3 values (x nodes), 4 y nodes, 5 options
// The style of a data set: marker flag (0 or PgMarkerFlag), line type (a
// line type of IGrLineType, or -1 for no connecting line), fill (1 solid
// bars, slices and bands, 0 outlines), its first and second colour (the
// second fills bars, slices and error-bar caps).
void IPgStyle(int set, int marker_flag, int line, int fill, int colour1, int colour2);
// The marker symbol of a data set: MarkerCross .. MarkerCircle.
void IPgMarker(int set, int marker);
// Error bars of a data set from (x, low) to (x, high), with caps.
void IPgErrorBars(const std::vector<float>& x, const std::vector<float>& low, const std::vector<float>& high,
                  int set = 1);
// Bars of a data set from y = 0 (or the bottom of the plot units when that
// lies above 0) up to each y, each bar as wide as the spacing of the x values.
void IPgHistogram(const std::vector<float>& x, const std::vector<float>& y, int set = 1);
// A polar graph: radius r and angle theta (degrees, counter-clockwise from
// the x axis) about the centre of the plot area; the largest radius of the
// plot units' x range reaches the nearer edge of the area.
void IPgPolar(const std::vector<float>& r, const std::vector<float>& theta, int set = 1);
// A pie of the values, slice k in the colours of data set k, the first
// slice from 12 o'clock clockwise; values below 0 count as 0.
void IPgPieChart(const std::vector<float>& values);

// Axis numbers slanted by the angle (degrees, counter-clockwise).
void IPgXScaleAngle(float degrees);
void IPgYScaleAngle(float degrees);
// The y-axis title at a position: "T", "C" or "B" (top, centre, bottom of
// the plot area's left side) followed by "V" (letters stacked vertically),
// "L" (turned to read downwards) or "R" (turned to read upwards).
void IPgYLabelPosition(const std::string& text, const std::string& position);
// Where graphs are cut: "P" at the plot area (the kit's start), "G" at the
// graphics area, "N" nowhere.
void IPgClipRectangle(const std::string& option);

// A key entry of a data set with its text: a sample of its line, marker or
// fill and the text to its right, at (gx, gy) in graphics units.
void IPgKeySingle(int set, float gx, float gy, const std::string& text);
// A key of the first n data sets with their texts, one box of the set's
// colour and its text a row, from the top of the area (graphics units).
void IPgKeyAll(const std::vector<std::string>& texts, float x1, float y1, float x2, float y2);

// ---------------------------------------------------------------------------
// Grids: contours, filled contours and gridding. A grid z holds nx by ny
// values, x fastest (z[i + nx * j] at column i, row j from 0); it spans the
// plot units, column 0 at xmin and column nx - 1 at xmax, row 0 at ymin.

// The value range of grid graphs (levels and surface heights).
void IPgUnitsZ(float zmin, float zmax);
// Contour levels; without them the n data sets of the graph give the
// levels zmin + k (zmax - zmin) / (n + 1), k = 1 .. n.
void IPgContourLevels(const std::vector<float>& levels);
// Contour lines of the grid, level k in the line type and first colour of
// data set k.
void IPgContourPlot(const std::vector<float>& z, int nx, int ny);
// Filled contours: a point takes the first colour of the set of the first
// level at or above its value (the last set above every level). Each grid
// cell is filled as g by g patches of the value at their centres, g the fill
// granularity; PgGradedFill and PgSmoothFill grade colours instead.
void IPgConFill2(const std::vector<float>& z, int nx, int ny);
// The granularity of filled contours: patches per cell side, 1 to 50 (at start 1).
void IPgConFillGranularity(int granularity);

// The search steps and missing-value marker of the gridding: a node takes
// the points within half a step along each direction of it.
void IPgGridRadii(float dx, float dy, float missing);
// Scattered (x, y, value) points onto a grid of nx by ny nodes over the plot
// units, each node the inverse-distance mean of the points within its
// search ellipse, the marker where there is none. Nodes holding the marker
// are left out of contours and surfaces.
void IPgGridScattered(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& value,
                      std::vector<float>& grid, int nx, int ny);

// A segment of a contour line, in grid coordinates (column, row from 0).
struct Contour_Segment {
  float x1, y1, x2, y2;
};
// The level line of a grid, cells with a missing corner left out; each cell
// is cut into four triangles about its centre (the mean of its corners),
// which settles saddle cells. At most 75,000 segments.
std::vector<Contour_Segment> contour_segments(const std::vector<float>& z, int nx, int ny, float level,
                                              float missing = -1.0e30f);

// ---------------------------------------------------------------------------
// 3-D graphs. Axis 1 and axis 2 run across the floor (plot units x and y),
// the vertical axis over IPgUnitsZ; the box is seen from a rotation about the
// vertical (degrees, 0 looks along axis 2) and an elevation above the floor.

void IPgViewAngles(float rotation, float elevation);
// Surface options, a sum of these.
inline constexpr int SurfaceMesh = 1;        // the mesh lines in the lattice colour
inline constexpr int SurfaceWalls = 4;       // the three back walls of the box
inline constexpr int SurfaceHeightColour = 16;  // graded from set 1's to set 2's colour by height
inline constexpr int SurfaceBands = 32;      // the colour of the band of each facet's height
inline constexpr int SurfaceUniform = 512;   // set 1's colour everywhere
inline constexpr int SurfaceShaded = 2048;   // shaded by the facets' slope to a light above the viewer
// The lattice colour and the greys of the three walls (back, side, floor).
void IPgSurfaceColours(int lattice, int wall1, int wall2, int wall3);
// The surface of a grid, in painter's order (far facets first), with the
// options of the graph; the vertical axis with ticks and numbers.
void IPgSurface(const std::vector<float>& z, int nx, int ny);
// A 3-D curve of a data set: points (a, b, c) on axis 1, axis 2 and the
// vertical; curves are painted far to near in the order they come.
void IPgXYZTriples(const std::vector<float>& a, const std::vector<float>& b, const std::vector<float>& c,
                   int set = 1);
// Ticks ("T") and numbers ("N") of the vertical axis of the box, at its
// left-most corner. After a 3-D graph IPgXScale and IPgYScale draw those of
// axis 1 and axis 2 along the box's near floor edges.
void IPgZScale(const std::string& options);
// Where a point of the 3-D box lands, in graphics units.
void IPgUnitsToGrUnits3D(float a, float b, float c, float& gx, float& gy);

// ---------------------------------------------------------------------------
// Hard copy. IGrHardCopySelect chooses the device; IGrHardCopy("<name>")
// starts a hard copy into that file (blank: the file of WHardcopyOptions,
// else the printer) and makes it the drawing target, a page of
// HardCopyWidth by HardCopyHeight points (swapped in portrait);
// IGrHardCopy("S") finishes it and writes the page.

inline constexpr int HardCopyPostScript = 2;  // level-2 encapsulated PostScript, text as text
inline constexpr int HardCopySvg = 3;
inline constexpr int HardCopyBitmap = 6;      // PNG, or BMP by the file's extension
inline constexpr int HardCopyDxf = 8;         // not on this system: refused
inline constexpr int HardCopyCgm = 9;         // not on this system: refused
inline constexpr int HardCopyPrinter = 10;    // the system printer (or a PDF file given in the options)
inline constexpr int HardCopyMetafile = 11;   // metafiles exist only where the system is "WIND": refused
inline constexpr int HardCopyPdf = 12;
inline constexpr int HardCopyWidth = 842;     // A4 landscape, points
inline constexpr int HardCopyHeight = 595;
inline constexpr int DrawHardCopy = 3;        // IGrSelect kind of the hard copy in progress
inline constexpr int ErrHardCopy = 14;        // InfoError: a hard copy refused or failed (InfoHardCopyError says why)

// The first argument is the kit's option number 1 for the device; kept for
// the programs that pass it.
void IGrHardCopySelect(int option, int driver);
// Numbered hard-copy options, kept for the programs (the kit reads none).
void IGrHardCopyOptions(int option, int value);
void IGrHardCopy(const std::string& action);
// Text of the last refusal or failure of a hard copy; blank when it worked.
std::string InfoHardCopyError();
// Whether a device writes on this system (DXF, CGM and Windows metafiles do
// not); false for a number that is no device.
bool InfoHardCopyAvailable(int driver);
// For a device this system lacks: shows the kit's message that its format is
// not available here in a message box (exclamation icon, OK, the title
// given) and returns true, so that the program writes nothing; false, with
// no box, for a device that writes.
bool WHardCopyUnavailable(int driver, const std::string& title = "Hard Copy");
// Prints a text file as pages of fixed-pitch text, to the printer of the
// options or into the PDF file they name.
void IGrHardCopyTextFile(const std::string& filename);

// Writes a drawing target's display list as encapsulated PostScript of the
// given size in points (one unit a pixel of a replay of that size).
bool write_postscript(const std::string& filename, int width, int height);

// ---------------------------------------------------------------------------
// The 3-D model store: one store for the program, in model coordinates
// (y up, the camera keeps +y up). Transforms compose as a current matrix
// multiplied on the right by each rotation, scaling and translation, with a
// stack; vertices of W3dVertices and shapes made later are taken through the
// transform of their moment.
//
// The model file (.w3d), text, one record a line, numbers in decimal:
//   W3D 1
//   LIMITS <vertices> <facets> <materials>
//   MATERIAL <n> <rgb>                       colour of a material
//   VERTEX <x> <y> <z>                       vertices in order, numbered from 1
//   FACET <material> <edge rgb> <k> <v1> .. <vk>   a polygon of vertex numbers
//   TEXT <material> <m> then m lines POLY <k> <x1> <y1> <z1> .. <xk> <yk> <zk>
//                                            a 3-D text as its outline polygons
//   LIGHT <x> <y> <z>
//   CAMERA <x> <y> <z>
//   END

// Empties the store with its limits (0 keeps the kit's: 100000 vertices,
// 100000 facets, 256 materials).
void W3dReset(int max_vertices = 0, int max_facets = 0, int max_materials = 0);
// Adds vertices, numbered on from the last.
void W3dVertices(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z);
void W3dSelectMaterial(int material);
void W3dDefineMaterial(int material, int rgb);
// A facet of vertex numbers from 1 (a closing repeat of the first is dropped),
// in the selected material, its edges in the target's present colour.
void W3dFacet(const std::vector<int>& vertices);
void W3dTransformReset();
void W3dTransformPush();
void W3dTransformPop();
// Rotation about 'X', 'Y' or 'Z' by degrees.
void W3dRotate(char axis, float degrees);
void W3dTranslate(float x, float y, float z);
void W3dScale(float x, float y, float z);
// The solid of the profile (radius, position) pairs turned about the local
// y axis in `segments` steps.
void W3dRevolve(const std::vector<float>& radius, const std::vector<float>& position, int segments);
// Quadrics about the local origin: a sphere; a cylinder along local +y from
// base radius to top radius; a flat ring in the local xz plane.
void W3dSphere(float radius, int slices, int stacks);
void W3dCylinder(float base, float top, float height, int slices);
void W3dDisk(float inner, float outer, int slices);
// 3-D text: style (the kit's family code 101-104) and alignment (0 left,
// 1 centred, 2 right); the text stands on the local x axis, one character
// cell a unit high, reading along +x.
void W3dTextStyle(int style, int alignment);
void W3dText(const std::string& text);
void W3dLight(float x, float y, float z);
void W3dCamera(float x, float y, float z);

inline constexpr int RenderWireframe = 0;
inline constexpr int RenderHiddenLines = 1;
inline constexpr int RenderSolid = 2;
inline constexpr int RenderFlat = 3;
inline constexpr int RenderGouraud = 4;
inline constexpr int RenderPhong = 5;
// Draws the store as seen from the camera: through OpenGL as a new frame of
// the selected GL target, else into the current drawing target (window,
// bitmap or hard copy) far facets first; wireframe, hidden lines, unlit, or
// lit by the light (flat; the smooth methods shade by the vertices' mean
// normals).
void W3dRender(int method);
// The store rendered at that size into a PNG file.
void W3dExportImage(const std::string& filename, int width = 600, int height = 480, int method = RenderGouraud);

// ---------------------------------------------------------------------------
// OpenGL targets. WglSelect makes an OpenGL context (compatibility profile,
// a depth buffer) current on a drawing target: a window's drawing area
// (DrawWin, the window's handle) or a bitmap (DrawBitmap), which it also
// selects for the kit's drawing, or a field of the current dialog
// (DrawDialogField, the field's number); kind 0 releases the context. The
// program's own GL calls (display lists, lights, materials, projections,
// GLU quadrics) and W3dRender then draw into a frame of the target's pixel
// size, which WglSwapBuffers shows on it (IGrSaveImage of the target saves
// it). Where the platform gives no GL context (no display and no GL on the
// offscreen platform) the selection holds without one, gl_context_active
// says false, gl_context_failure says why, and W3dRender draws with the
// software renderer into the current drawing target instead.
inline constexpr int DrawDialogField = 4;
inline constexpr int WglDoubleBuffer = 1;  // option: a double-buffered context
void WglSelect(int kind, int handle = 0, int options = 0);
bool gl_context_active();
std::string gl_context_failure();
// Shows the GL frame on its target; without a context, what was drawn.
void WglSwapBuffers();
// 3-D text through OpenGL: the kit's family (101-104) and the depth of the
// letters; the text at the GL model origin, one character cell a unit high,
// reading along +x, its front face at z = 0 and its back at z = -depth, in
// the present GL colour and material. Nothing without a context.
void WglTextFont(int family, float depth);
void WglTextString(const std::string& text);
bool W3dSave(const std::string& filename);
// Reads a model file into the store; on a damaged file the store stays as
// it was and gui_kit_error_message names the file and line.
bool W3dLoad(const std::string& filename);
inline constexpr int W3dVertexCount = 1;
inline constexpr int W3dFacetCount = 2;
inline constexpr int W3dMaterialCount = 3;
inline constexpr int W3dTextCount = 4;
int InfoW3d(int item);

}  // namespace tlvr::gui_kit
