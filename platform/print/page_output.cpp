/*
 * Turns laid-out pages into a screen image, a printer job or a PDF file, all drawn by DrawPage,
 * which scales virtual page units to the device's dpi. Printing and PDF writing resolve the page
 * range first. DrawPages then opens a device page before each page but the first, and asks the
 * progress callback after each one. PDF bytes pass through PieceDevice into an atomic file write;
 * a failure in that write is rethrown after the PDF writer finishes, and a stop returns false.
 */
#include "platform/print/page_output.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/formats/file_io.h"
#include "platform/print/qt_font.h"
#include "platform/types/error.h"

namespace veltra::print {
namespace {

// Dots per inch of the PDF writer's pages; DrawPage scales the virtual page to it.
constexpr int kPdfResolution = 1200;

QPageSize ToQPageSize(Paper paper) {
  switch (paper) {
    case Paper::A4: return QPageSize(QPageSize::A4);
    case Paper::A3: return QPageSize(QPageSize::A3);
    case Paper::A5: return QPageSize(QPageSize::A5);
    case Paper::B5: return QPageSize(QPageSize::JisB5);
    case Paper::Letter: return QPageSize(QPageSize::Letter);
  }
  return QPageSize(QPageSize::A4);
}

QPageLayout ToQPageLayout(const PageSetup& setup) {
  return QPageLayout(ToQPageSize(setup.paper),
                     setup.orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                : QPageLayout::Landscape,
                     QMarginsF(0, 0, 0, 0));
}

// A pen at least one device pixel wide, so thin rules show on a screen.
QPen RulePen(const QColor& color, int width_units, double scale) {
  // Width in units times scale gives device pixels, and a cosmetic pen keeps that width whatever
  // the painter's scale. Example: width 1 at scale 0.5 would be 0.5 pixels and is raised to 1.
  QPen pen(color, std::max(width_units * scale, 1.0));
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::SquareCap);
  return pen;
}

PageRange Resolve(const PageSource& pages, PageRange range) {
  const int count = pages.PageCount();
  // Example: with 10 pages the default {0, -1} becomes {0, 9}, and {3, 12} is refused with pages 4
  // to 13 shown 1-based. With no pages the default becomes {0, -1}, which is refused since first >
  // last.
  if (range.last < 0) range.last = count - 1;
  if (range.first < 0 || range.first > range.last || range.last >= count)
    throw EngineError(EngineError::Kind::InvalidValue,
                      "pages " + std::to_string(range.first + 1) + " to " + std::to_string(range.last + 1) +
                          " are not in the printout of " + std::to_string(count) + " pages",
                      {"", "", "", 0, 0,
                       "打印的页码须在1至" + std::to_string(count) + "之间，不能是" +
                           std::to_string(range.first + 1) + "至" + std::to_string(range.last + 1)});
  return range;
}

// False when `progress` stopped it.
bool DrawPages(QPainter& painter, QPagedPaintDevice& device, PageSource& pages, PageRange range,
               const PageProgress& progress) {
  const double dpi = device.logicalDpiY();
  for (int i = range.first; i <= range.last; ++i) {
    // The device already has its first page when painting begins, so only later pages open a new
    // one.
    if (i > range.first) device.newPage();
    DrawPage(painter, pages.PageAt(i), dpi);
    // The callback gets the count done within the range, not the page index: for range 5..9 it
    // gets 3 after page 7.
    if (progress && !progress(i - range.first + 1)) return false;
  }
  return true;
}

bool PrintOnPrinter(PageSource& pages, const QString& printer_name, PageRange range, const PageProgress& progress) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(printer_name);
  printer.setFullPage(true);
  printer.setPageLayout(ToQPageLayout(pages.Setup()));
  QPainter painter;
  if (!printer.isValid() || !painter.begin(&printer))
    throw EngineError(EngineError::Kind::Io, EngineError::Words{"打印机“" + printer_name.toStdString() + "”不能打印"});
  const bool complete = DrawPages(painter, printer, pages, range, progress);
  // On a stop the job is aborted instead of being sent with the pages drawn so far.
  if (!complete) printer.abort();
  painter.end();
  return complete;
}

// Hands what the PDF writer writes on to the file in large pieces. A
// failure is kept for after the writer has finished, since it cannot pass
// through Qt's own code; what comes after a failure or a stop goes nowhere.
class PieceDevice : public QIODevice {
 public:
  explicit PieceDevice(const std::function<void(std::string_view)>& write) : write_(write) { open(WriteOnly); }

  void Discard() { discarding_ = true; }
  // Passes on what is still held and raises a failure met on the way.
  void Finish() {
    Pass();
    if (failure_) std::rethrow_exception(failure_);
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    // Every size is reported as written, so Qt never sees a failure; after Discard the bytes are
    // dropped instead of held.
    if (!discarding_) held_.append(data, static_cast<std::size_t>(size));
    if (held_.size() >= kPiece) Pass();
    return size;
  }

 private:
  static constexpr std::size_t kPiece = 1 << 20;
  void Pass() {
    if (!discarding_ && !held_.empty()) {
      try {
        write_(held_);
      } catch (...) {
        failure_ = std::current_exception();
        discarding_ = true;
      }
    }
    held_.clear();
  }

  // Held by reference, so the device must not outlive the write function it was given; here both
  // live within one callback.
  const std::function<void(std::string_view)>& write_;
  std::string held_;
  bool discarding_ = false;
  std::exception_ptr failure_;
};

// Thrown out of the file-writing callback so the file is not completed, and caught in WritePdf to
// return false.
struct OutputStopped {};

}  // namespace

void DrawPage(QPainter& painter, const Page& page, double device_dpi) {
  // Virtual page units to device pixels; with the painter scaled, every op keeps using page units.
  const double scale = device_dpi / kUnitsPerInch;
  painter.save();
  // Rules are drawn without antialiasing so they stay sharp, while text is still smoothed.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.scale(scale, scale);
  for (const DrawOp& op : page.ops) {
    if (const auto* text = std::get_if<TextOp>(&op)) {
      painter.setFont(ToQFont(text->font, device_dpi));
      painter.setPen(text->color);
      // The huge box with TextDontClip and TextSingleLine draws the text from its top left corner
      // on one line, never wrapped or cut.
      painter.drawText(QRectF(text->top_left, QSizeF(1e6, 1e6)),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                       text->text);
    } else if (const auto* line = std::get_if<LineOp>(&op)) {
      painter.setPen(RulePen(line->color, line->width, scale));
      painter.drawLine(line->line);
    } else if (const auto* frame = std::get_if<FrameOp>(&op)) {
      painter.setPen(RulePen(frame->color, frame->width, scale));
      painter.setBrush(Qt::NoBrush);
      // QRect's right edge is one unit inside; draw the exact outline.
      painter.drawRect(QRectF(frame->rect.topLeft(), QSizeF(frame->rect.size())));
    } else if (const auto* fill = std::get_if<FillOp>(&op)) {
      painter.fillRect(fill->rect, fill->color);
    }
  }
  painter.restore();
}

QImage RenderPageImage(const PageSetup& setup, const Page& page, double dpi) {
  const QSize sheet = setup.PaperSize();
  const double scale = dpi / kUnitsPerInch;
  QImage image(static_cast<int>(sheet.width() * scale), static_cast<int>(sheet.height() * scale),
               QImage::Format_RGB32);
  // Stored as dots per metre so that the image's logical dpi, which DrawPage is given, follows
  // `dpi`: 96 dpi gives lround(3779.5) = 3780.
  const int dots_per_metre = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dots_per_metre);
  image.setDotsPerMeterY(dots_per_metre);
  // A new QImage's pixels are not initialised, so the sheet is first filled white.
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawPage(painter, page, image.logicalDpiY());
  return image;
}

QImage RenderPageImage(const Document& document, int page_index, double dpi) {
  // at() throws std::out_of_range for an index outside the document's pages.
  return RenderPageImage(document.setup, document.pages.at(page_index), dpi);
}

bool WritePdf(PageSource& pages, const std::filesystem::path& path, PageRange range, const PageProgress& progress) {
  range = Resolve(pages, range);
  try {
    // Written as it is drawn, under a temporary name until it is whole.
    formats::WriteFileAtomically(path, [&](const std::function<void(std::string_view)>& write) {
      PieceDevice device(write);
      bool complete = true;
      {
        QPdfWriter writer(&device);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(ToQPageLayout(pages.Setup()));
        writer.setCreator(QStringLiteral("Veltra"));
        QPainter painter;
        if (!painter.begin(&writer))
          throw EngineError(EngineError::Kind::Io, "cannot start the PDF file " + path.string(), {path.string()});
        complete = DrawPages(painter, writer, pages, range, progress);
        // Only after a stop: whatever the painter still writes on end() is dropped.
        if (!complete) device.Discard();
        painter.end();
      }
      device.Finish();
      if (!complete) throw OutputStopped{};
    });
  } catch (const OutputStopped&) {
    return false;
  }
  return true;
}

void WritePdf(const Document& document, const std::filesystem::path& path, PageRange range) {
  DocumentPages pages(document);
  // There is no progress callback, so this write cannot be stopped and its result is not needed.
  WritePdf(pages, path, range);
}

bool PrintDocument(PageSource& pages, const PrintTarget& target, PageRange range, const PageProgress& progress) {
  // WritePdf resolves the range itself; the printer path resolves it before opening the printer,
  // so a bad range is refused before any job starts.
  if (target.ToPdf()) return WritePdf(pages, target.pdf_file, range, progress);
  return PrintOnPrinter(pages, target.printer_name, Resolve(pages, range), progress);
}

void PrintDocument(const Document& document, const PrintTarget& target, PageRange range) {
  DocumentPages pages(document);
  PrintDocument(pages, target, range);
}

}  // namespace veltra::print
