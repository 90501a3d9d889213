// Hard copy: a page drawn between start and finish and written as
// PostScript (its structure, escaped text, and the lines at the points a
// replay of the same page puts them), PDF (header, page and cross-reference
// table where the trailer says), or PNG; the devices this system lacks are
// refused without a file, as is a copy without a name; text files print.
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "gui_test_support.h"
#include "tool_tests.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace fs = std::filesystem;

using GuiHardCopy = Kit_Test;

namespace {

// A small plot: a red diagonal from (0.1, 0.1) to (0.9, 0.9) of the page, a
// solid blue square and a text with characters PostScript must escape.
void draw_page() {
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrColourRGB(gk::IRGB(255, 0, 0));
  gk::IGrJoin(0.1f, 0.1f, 0.9f, 0.9f);
  gk::IGrColourRGB(gk::IRGB(0, 0, 255));
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.6f, 0.1f, 0.8f, 0.3f);
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColour("Black");
  gk::IGrCharJustify('R');
  gk::IGrCharOut(0.99f, 0.02f, "vantor (2006) \\ 1.0");
}

// A reader of the PostScript the kit writes, independent of its writer:
// paths (moveto, lineto, closepath), stroke, fill, rectfill, colours, line
// width, gsave and grestore, onto a picture of the page; text, dashes, clips
// and pictures are passed over.
QImage read_postscript(const std::string& ps, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.translate(0, height);
  p.scale(1, -1);
  struct Graphics {
    QColor colour = Qt::black;
    double width = 1.0;
    QPainterPath path;
  };
  Graphics g;
  std::vector<Graphics> saved;
  std::vector<double> stack;
  auto pop = [&] {
    double v = stack.empty() ? 0.0 : stack.back();
    if (!stack.empty()) stack.pop_back();
    return v;
  };
  std::size_t i = 0;
  while (i < ps.size()) {
    char c = ps[i];
    if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
    if (c == '%') { i = ps.find('\n', i); if (i == std::string::npos) break; continue; }
    if (c == '(') {  // a string, nested parentheses and escapes
      int depth = 0;
      for (; i < ps.size(); ++i) {
        if (ps[i] == '\\') { ++i; continue; }
        if (ps[i] == '(') ++depth;
        if (ps[i] == ')' && --depth == 0) { ++i; break; }
      }
      continue;
    }
    std::size_t end = i;
    while (end < ps.size() && !std::isspace(static_cast<unsigned char>(ps[end])) && ps[end] != '(') ++end;
    std::string word = ps.substr(i, end - i);
    i = end;
    char* after = nullptr;
    double v = std::strtod(word.c_str(), &after);
    if (after && *after == '\0' && !word.empty()) { stack.push_back(v); continue; }
    QPen pen(g.colour);
    pen.setWidthF(g.width);
    if (word == "setrgbcolor") { double b = pop(), gr = pop(), r = pop(); g.colour = QColor::fromRgbF(r, gr, b); }
    else if (word == "setlinewidth") g.width = pop();
    else if (word == "newpath") g.path = QPainterPath();
    else if (word == "moveto") { double y = pop(), x = pop(); g.path.moveTo(x, y); }
    else if (word == "lineto") { double y = pop(), x = pop(); g.path.lineTo(x, y); }
    else if (word == "closepath") g.path.closeSubpath();
    else if (word == "stroke") { p.strokePath(g.path, pen); g.path = QPainterPath(); }
    else if (word == "fill") { p.fillPath(g.path, g.colour); g.path = QPainterPath(); }
    else if (word == "rectfill") { double h = pop(), w = pop(), y = pop(), x = pop(); p.fillRect(QRectF(x, y, w, h), g.colour); }
    else if (word == "gsave") saved.push_back(g);
    else if (word == "grestore") { if (!saved.empty()) { g = saved.back(); saved.pop_back(); } }
    else stack.clear();
  }
  return image;
}

// The printer options: landscape pages, into the file when it is not blank.

void set_options_file(const std::string& file) {
  drv::answer("Print", [file](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, file, {1, gk::Landscape}); });
  gk::WHardcopyOptions();
}

}  // namespace

TEST_F(GuiHardCopy, PostScriptPageHoldsThePlotAsLinesAndText) {
  Scratch_Directory dir("tlvr_gui_hardcopy_ps");
  int bitmap = drawing_bitmap(100, 100);
  set_options_file("");
  gk::IGrHardCopySelect(1, gk::HardCopyPostScript);
  std::string file = (dir.path / "plot.ps").string();
  gk::IGrHardCopy(file);
  // Drawing meant for the bitmap lands on the page while the copy lasts.
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  draw_page();
  gk::IGrHardCopy("S");
  ASSERT_TRUE(gk::InfoHardCopyError().empty()) << gk::InfoHardCopyError();
  std::string ps = tool_tests::file_text(file);
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
  EXPECT_NE(ps.find("%%BoundingBox: 0 0 842 595\n"), std::string::npos);
  EXPECT_EQ(ps.substr(ps.size() - 6), "%%EOF\n");
  EXPECT_NE(ps.find("showpage"), std::string::npos);
  EXPECT_NE(ps.find("(vantor \\(2006\\) \\\\ 1.0) dup stringwidth pop neg 0 moveto show"), std::string::npos);
  std::size_t saves = 0, restores = 0;
  for (std::size_t at = ps.find("gsave"); at != std::string::npos; at = ps.find("gsave", at + 1)) ++saves;
  for (std::size_t at = ps.find("grestore"); at != std::string::npos; at = ps.find("grestore", at + 1)) ++restores;
  EXPECT_EQ(saves, restores);
  // The diagonal at the page points a replay of the page puts it.
  EXPECT_NE(ps.find("1.0000 0.0000 0.0000 setrgbcolor"), std::string::npos);
  EXPECT_NE(ps.find("newpath 84.20 59.50 moveto\n757.80 535.50 lineto\nstroke"), std::string::npos);
  EXPECT_NE(ps.find("newpath 505.20 59.50 moveto\n673.60 59.50 lineto\n673.60 178.50 lineto\n505.20 178.50 lineto\n"
                    "closepath\ngsave fill grestore stroke"),
            std::string::npos);
  // The bitmap got none of it; drawing after the copy goes to it again.
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_hc_bitmap.png", image));
  EXPECT_TRUE(is_white(pixel(image, 50, 50)));
  gk::IGrColourRGB(gk::IRGB(255, 0, 0));
  gk::IGrJoin(0.0f, 0.5f, 1.0f, 0.5f);
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_hc_bitmap.png", image));
  EXPECT_TRUE(colour_near(image, 50, 50, {255, 0, 0}, 1));
}

TEST_F(GuiHardCopy, PostScriptReadBackAgreesWithThePngReplayOfThePage) {
  Scratch_Directory dir("tlvr_gui_hardcopy_agree");
  drawing_bitmap(10, 10);
  set_options_file("");
  auto plot = [] {
    gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
    gk::IPgArea(0.15f, 0.15f, 0.85f, 0.85f);
    gk::IPgUnits(0.0f, 0.0f, 10.0f, 10.0f);
    gk::IPgNewGraph(gk::PgHistogram, 2, 4);
    gk::IPgStyle(1, 0, 0, 1, gk::IRGB(0, 0, 0), gk::IRGB(0, 160, 255));
    gk::IPgStyle(2, 0, 0, 0, gk::IRGB(255, 0, 0), 0);
    gk::IPgHistogram({2, 4, 6, 8}, {3, 7, 5, 9}, 1);
    gk::IPgErrorBars({2, 4, 6, 8}, {2, 6, 4, 8}, {4, 8, 6, 9.5f}, 2);
    gk::IGrColour("Black");
    gk::IPgBorder();
    gk::IPgXScale("T");
    gk::IPgYScale("T");
  };
  std::string ps_file = (dir.path / "agree.ps").string(), png_file = (dir.path / "agree.png").string();
  gk::IGrHardCopySelect(1, gk::HardCopyPostScript);
  gk::IGrHardCopy(ps_file);
  plot();
  gk::IGrHardCopy("S");
  gk::IGrHardCopySelect(1, gk::HardCopyBitmap);
  gk::IGrHardCopy(png_file);
  plot();
  gk::IGrHardCopy("S");
  gk::Rgba_Image png;
  std::string error;
  ASSERT_TRUE(drv::read_png(png_file, png, error)) << error;
  QImage ps = read_postscript(tool_tests::file_text(ps_file), gk::HardCopyWidth, gk::HardCopyHeight);
  // Every drawn pixel of either picture has its colour within a pixel in the other.
  auto ps_near = [&](int x, int y, Rgb want) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int u = x + dx, v = y + dy;
        if (u < 0 || v < 0 || u >= ps.width() || v >= ps.height()) continue;
        QColor c = ps.pixelColor(u, v);
        if (std::abs(c.red() - want.r) <= 2 && std::abs(c.green() - want.g) <= 2 && std::abs(c.blue() - want.b) <= 2)
          return true;
      }
    return false;
  };
  long drawn = 0, agree = 0, ps_drawn = 0, ps_agree = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      Rgb c = pixel(png, x, y);
      if (!is_white(c)) {
        ++drawn;
        agree += ps_near(x, y, c);
      }
      QColor q = ps.pixelColor(x, y);
      if (q != QColor(Qt::white)) {
        ++ps_drawn;
        ps_agree += colour_near(png, x, y, {q.red(), q.green(), q.blue()}, 1);  // exact: each part reads back
      }
    }
  ASSERT_GT(drawn, 10000);
  EXPECT_GT(static_cast<double>(agree) / static_cast<double>(drawn), 0.99);
  EXPECT_GT(static_cast<double>(ps_agree) / static_cast<double>(ps_drawn), 0.99);
}

TEST_F(GuiHardCopy, PdfAndPngCopiesAreWholeFiles) {
  Scratch_Directory dir("tlvr_gui_hardcopy_pdf");
  drawing_bitmap(100, 100);
  set_options_file("");
  std::string pdf_file = (dir.path / "plot.pdf").string();
  gk::IGrHardCopySelect(1, gk::HardCopyPdf);
  gk::IGrHardCopy(pdf_file);
  draw_page();
  gk::IGrHardCopy("S");
  ASSERT_TRUE(gk::InfoHardCopyError().empty()) << gk::InfoHardCopyError();
  std::string pdf = tool_tests::file_text(pdf_file);
  EXPECT_EQ(pdf.rfind("%PDF-1.", 0), 0u);
  EXPECT_NE(pdf.find("/Type /Page"), std::string::npos);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(pdf, m, std::regex("startxref\\s+(\\d+)")));
  std::size_t xref = std::stoul(m[1]);
  ASSERT_LT(xref, pdf.size());
  EXPECT_EQ(pdf.compare(xref, 4, "xref"), 0) << "the trailer points at the cross-reference table";

  std::string png_file = (dir.path / "plot.png").string();
  gk::IGrHardCopySelect(1, gk::HardCopyBitmap);
  gk::IGrHardCopy(png_file);
  draw_page();
  gk::IGrHardCopy("S");
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png_file, image, error)) << error;
  ASSERT_EQ(image.width, gk::HardCopyWidth);
  ASSERT_EQ(image.height, gk::HardCopyHeight);
  // The same points the PostScript page holds: the diagonal's middle and the square.
  EXPECT_TRUE(colour_near(image, 421, 297, {255, 0, 0}, 1));
  EXPECT_TRUE(colour_near(image, 589, 476, {0, 0, 255}, 0));
}

TEST_F(GuiHardCopy, MissingDevicesAndNamesAreRefusedWithoutAFile) {
  Scratch_Directory dir("tlvr_gui_hardcopy_refused");
  drawing_bitmap(10, 10);
  struct Case {
    int driver;
    std::string name;
    const char* message;
  };
  const Case cases[] = {
      {gk::HardCopyDxf, "a.dxf", "Autocad (DXF) output is not available on this system"},
      {gk::HardCopyCgm, "a.cgm", "Computer Graphics Metafile (CGM) output is not available on this system"},
      {gk::HardCopyMetafile, "a.emf", "Windows Metafile output is available only on Windows"},
      {gk::HardCopyPostScript, "  ", "No file is named for the hard copy"},
  };
  for (const auto& c : cases) {
    gk::InfoError(1);
    gk::IGrHardCopySelect(1, c.driver);
    gk::IGrHardCopy(c.name.find_first_not_of(' ') == std::string::npos ? c.name : (dir.path / c.name).string());
    EXPECT_EQ(gk::InfoError(1), gk::ErrHardCopy);
    EXPECT_EQ(gk::InfoHardCopyError(), c.message);
    gk::IGrHardCopy("S");  // nothing in progress
    EXPECT_EQ(gk::InfoHardCopyError(), "No hard copy is in progress");
  }
  EXPECT_TRUE(fs::is_empty(dir.path));
  gk::IGrHardCopySelect(1, 99);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}

TEST_F(GuiHardCopy, TextFilePrintsIntoTheFileOfTheOptions) {
  Scratch_Directory dir("tlvr_gui_hardcopy_text");
  fs::path text = dir.path / "fourier.out";
  {
    std::ofstream out(text);
    for (int i = 1; i <= 150; ++i) out << "line " << i << "\tof the listing\n";
  }
  std::string pdf_file = (dir.path / "listing.pdf").string();
  set_options_file(pdf_file);
  gk::IGrHardCopyTextFile(text.string());
  set_options_file("");
  ASSERT_TRUE(gk::InfoHardCopyError().empty()) << gk::InfoHardCopyError();
  std::string pdf = tool_tests::file_text(pdf_file);
  EXPECT_EQ(pdf.rfind("%PDF-1.", 0), 0u);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(pdf, m, std::regex("/Type /Pages\\s*/Kids\\s*\\[[^\\]]*\\]\\s*/Count (\\d+)")));
  EXPECT_GE(std::stoi(m[1]), 2) << "150 lines take more than one page";
  gk::InfoError(1);
  gk::IGrHardCopyTextFile((dir.path / "missing.out").string());
  EXPECT_EQ(gk::InfoError(1), gk::ErrHardCopy);
  EXPECT_NE(gk::InfoHardCopyError().find("missing.out"), std::string::npos);
}
