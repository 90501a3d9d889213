// Hard copy: a page drawn between start and finish and written as
// PostScript (its structure, escaped text, and the lines at the points a
// replay of the same page puts them), PostScript and PDF copies read back by
// outside readers (ghostscript, pdftoppm) agreeing with the PNG copy, PDF (header, page and cross-reference
// table where the trailer says), or PNG; the devices this system lacks are
// refused without a file, as is a copy without a name; text files print.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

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

namespace {

// A copy read back by an outside reader (started with an argument vector)
// into a PNG file, loaded as a picture; a null picture when it fails.
QImage outside_reading(const std::string& program, QStringList arguments, const std::string& png_file) {
  QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
  if (path.isEmpty()) {
    ADD_FAILURE() << program << " is a test dependency (scripts/install_deps.sh installs it)";
    return {};
  }
  QProcess reader;
  reader.start(path, arguments);
  if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
    ADD_FAILURE() << program << " failed: " << reader.readAllStandardError().toStdString();
    return {};
  }
  QImage image(QString::fromStdString(png_file));
  return image.convertToFormat(QImage::Format_RGB32);
}

// The fraction of the page's pixels whose colour in one picture is found
// nowhere within a pixel of it in the other (either way round), colours
// within 48 per channel counting as the same: edges may move by a pixel
// and their smoothing differ, the drawing may not.
double differing_fraction(const gk::Rgba_Image& png, const QImage& other) {
  if (other.width() != png.width || other.height() != png.height) return 1.0;
  auto close = [](Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 48 && std::abs(a.g - b.g) <= 48 && std::abs(a.b - b.b) <= 48;
  };
  auto other_at = [&](int x, int y) {
    QRgb q = other.pixel(x, y);
    return Rgb{qRed(q), qGreen(q), qBlue(q)};
  };
  auto found_near = [&](int x, int y, Rgb want, bool in_png) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int u = x + dx, v = y + dy;
        if (u < 0 || v < 0 || u >= png.width || v >= png.height) continue;
        if (close(in_png ? pixel(png, u, v) : other_at(u, v), want)) return true;
      }
    return false;
  };
  long differing = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      differing += !found_near(x, y, pixel(png, x, y), false) || !found_near(x, y, other_at(x, y), true);
  return static_cast<double>(differing) / (static_cast<double>(png.width) * png.height);
}

// A plot of every kind of mark: solid bars, outlined bars, error bars, the
// border and ticks. Its texts stay out: the readers set them in fonts of
// their own (the copies' texts are checked as text above).
void draw_plot() {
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
}

// The plot as a hard copy of a device into a file.
void copy_plot(int device, const std::string& file) {
  gk::IGrHardCopySelect(1, device);
  gk::IGrHardCopy(file);
  draw_plot();
  gk::IGrHardCopy("S");
  ASSERT_TRUE(gk::InfoHardCopyError().empty()) << gk::InfoHardCopyError();
}

}  // namespace

// The PostScript and PDF copies of a plot, read by outside readers at one
// pixel a point, agree with the PNG copy of the same plot.
TEST_F(GuiHardCopy, OutsideReadersOfThePostScriptAndPdfCopiesSeeThePngCopy) {
  Scratch_Directory dir("tlvr_gui_hardcopy_agree");
  drawing_bitmap(10, 10);
  set_options_file("");
  std::string png_file = (dir.path / "agree.png").string();
  copy_plot(gk::HardCopyBitmap, png_file);
  gk::Rgba_Image png;
  std::string error;
  ASSERT_TRUE(drv::read_png(png_file, png, error)) << error;
  ASSERT_EQ(png.width, gk::HardCopyWidth);
  long drawn = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) drawn += !is_white(pixel(png, x, y));
  ASSERT_GT(drawn, 10000);

  struct Case {
    int device;
    const char* file;
    const char* program;
    QStringList arguments;  // with {in} and {out} for the files
    const char* reading;    // the file the reader writes
  };
  const QString size = QString("-g%1x%2").arg(gk::HardCopyWidth).arg(gk::HardCopyHeight);
  const Case cases[] = {
      {gk::HardCopyPostScript, "agree.ps", "gs",
       {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", size, "-dFIXEDMEDIA",
        "-sOutputFile={out}", "{in}"},
       "ps_read.png"},
      {gk::HardCopyPdf, "agree.pdf", "pdftoppm", {"-png", "-r", "72", "-singlefile", "{in}", "{out}"}, "pdf_read.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = (dir.path / c.file).string(), reading = (dir.path / c.reading).string();
    copy_plot(c.device, file);
    QStringList arguments;
    for (QString a : c.arguments) {
      a.replace("{in}", QString::fromStdString(file));
      // pdftoppm adds the extension itself.
      a.replace("{out}", QString::fromStdString(c.device == gk::HardCopyPdf ? reading.substr(0, reading.size() - 4) : reading));
      arguments << a;
    }
    QImage read = outside_reading(c.program, arguments, reading);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.width(), png.width);
    EXPECT_EQ(read.height(), png.height);
    EXPECT_LT(differing_fraction(png, read), 0.01);
  }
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
      {gk::HardCopyMetafile, "a.emf", "Windows Metafile output is not available on this system"},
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

TEST_F(GuiHardCopy, AMissingFormatIsToldInABoxBeforeAnythingIsWritten) {
  // The devices this system lacks are told in a box with the kit's message
  // and answered true; the ones that write, false and no box.
  struct Case {
    int driver;
    bool available;
    const char* message;
  };
  const Case cases[] = {
      {gk::HardCopyMetafile, false, "Windows Metafile output is not available on this system"},
      {gk::HardCopyDxf, false, "Autocad (DXF) output is not available on this system"},
      {gk::HardCopyCgm, false, "Computer Graphics Metafile (CGM) output is not available on this system"},
      {gk::HardCopyPostScript, true, ""},
      {gk::HardCopyPdf, true, ""},
      {gk::HardCopyPrinter, true, ""},
      {99, false, "This hard-copy device is not available on this system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    EXPECT_EQ(gk::InfoHardCopyAvailable(c.driver), c.available);
    const std::size_t before = drv::prompts().size();
    if (!c.available) drv::answer_button("Graphics File", 1);
    EXPECT_EQ(gk::WHardCopyUnavailable(c.driver, "Graphics File"), !c.available);
    const auto& shown = drv::prompts();
    if (c.available) {
      EXPECT_EQ(shown.size(), before);
    } else {
      ASSERT_EQ(shown.size(), before + 1);
      EXPECT_EQ(shown.back().kind, drv::PromptMessageBox);
      EXPECT_EQ(shown.back().title, "Graphics File");
      EXPECT_EQ(shown.back().message, c.message);
    }
  }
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

// An ellipse of aspect ratio 0.5 keeps that ratio on the page: the PNG copy
// and the PostScript copy read by ghostscript both hold it solid to 80 % of
// its half-width across and of its half-height up, and blank beyond them.
TEST_F(GuiHardCopy, EllipseKeepsItsAspectInThePngAndPostScriptCopies) {
  Scratch_Directory dir("tlvr_gui_hardcopy_ellipse");
  drawing_bitmap(10, 10);
  set_options_file("");
  auto copy = [](int device, const std::string& file) {
    gk::IGrHardCopySelect(1, device);
    gk::IGrHardCopy(file);
    gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
    gk::IGrColourRGB(gk::IRGB(0, 128, 0));
    gk::IGrFillPattern(gk::FillSolid);
    gk::IGrEllipse(0.5f, 0.5f, 0.1f, 0.5f);
    gk::IGrFillPattern(gk::FillOutline);
    gk::IGrHardCopy("S");
    ASSERT_TRUE(gk::InfoHardCopyError().empty()) << gk::InfoHardCopyError();
  };
  std::string png_file = (dir.path / "ellipse.png").string(), ps_file = (dir.path / "ellipse.ps").string();
  std::string reading = (dir.path / "ellipse_read.png").string();
  copy(gk::HardCopyBitmap, png_file);
  copy(gk::HardCopyPostScript, ps_file);
  gk::Rgba_Image png;
  std::string error;
  ASSERT_TRUE(drv::read_png(png_file, png, error)) << error;
  const QString size = QString("-g%1x%2").arg(gk::HardCopyWidth).arg(gk::HardCopyHeight);
  QImage read = outside_reading("gs",
                                {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", size,
                                 "-dFIXEDMEDIA", "-sOutputFile=" + QString::fromStdString(reading),
                                 QString::fromStdString(ps_file)},
                                reading);
  ASSERT_FALSE(read.isNull());
  const double cx = png.width / 2.0, cy = png.height / 2.0, rx = 0.1 * png.width, ry = 0.5 * rx;
  struct Probe {
    double dx, dy;
    bool inside;
  };
  const Probe probes[] = {{0.8 * rx, 0, true}, {-0.8 * rx, 0, true}, {0, 0.8 * ry, true}, {0, -0.8 * ry, true},
                          {1.2 * rx, 0, false}, {0, 1.3 * ry, false}, {0, -1.3 * ry, false}};
  for (const Probe& p : probes) {
    int x = static_cast<int>(std::lround(cx + p.dx)), y = static_cast<int>(std::lround(cy + p.dy));
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    Rgb from_png = pixel(png, x, y);
    QRgb q = read.pixel(x, y);
    Rgb from_ps{qRed(q), qGreen(q), qBlue(q)};
    for (Rgb c : {from_png, from_ps}) {
      if (p.inside)
        EXPECT_TRUE(c.r < 40 && c.g > 100 && c.b < 40) << c.r << " " << c.g << " " << c.b;
      else
        EXPECT_TRUE(is_white(c)) << c.r << " " << c.g << " " << c.b;
    }
  }
}
