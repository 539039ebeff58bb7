/*
 * Opens a PDF document for a job and makes its painter the engine's PrintCanvas, so that what is
 * painted there lands in the file. BeginPdfOutput asks for the file, takes title, author and
 * resolution from the PdfSettings record and the page size from the layout; NewPdfPage adds pages;
 * EndPdfOutput commits or drops the result. The open document sits in one static pointer, null
 * while none is open, and a new Begin drops an unfinished one.
 */
#include "layout_engine/jobs/pdf_output.h"
#include "common/files/save_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <memory>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/image_placement.h"

namespace {

// Members are destroyed in reverse order, so the painter goes before the writer it paints on, and
// the writer before the device it writes to. Keep the devices first and the painter last.
struct PdfDocument {
  QString FileName;
  QSaveFile File;
  QBuffer Sink;  // takes the pages when the file cannot be opened
  std::unique_ptr<QPdfWriter> Writer;
  QPainter Painter;
  explicit PdfDocument(const QString &name) : FileName(name), File(name) {}
};

std::unique_ptr<PdfDocument> &Document() {
  static std::unique_ptr<PdfDocument> document;
  return document;
}

int Resolution = 300;

QString Setting(const char *key) { return GetTagValue(QLatin1String(key), Engine().PdfSettings); }

QString XmlEscaped(const QString &text) { return text.toHtmlEscaped(); }

// Author, title, creator and creation date as XMP, the one way to give a
// document its author with QPdfWriter.
QByteArray XmpMetadata(const QString &author, const QString &title, const QString &creator, const QDateTime &created) {
  const QString date = created.toString(Qt::ISODate);
  // All four values go in through one arg call, so a title that holds %2 is not taken for the
  // author's place, as it could be with chained calls.
  const QString xmp =
      QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                     "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                     "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                     "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
                     "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
                     "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                     "<xmp:CreatorTool>%3</xmp:CreatorTool><xmp:CreateDate>%4</xmp:CreateDate>"
                     "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
          .arg(XmlEscaped(title), XmlEscaped(author), XmlEscaped(creator), date);
  return xmp.toUtf8();
}

// The file the user chooses; empty when cancelled.
QString ChoosePdfFile(double now) {
  const QString last = Setting("Filename");
  QString folder;
  // The setting may hold a folder or a file's path. A folder that no longer exists falls back to
  // the program folder.
  if (!last.isEmpty()) folder = QFileInfo(last).isDir() ? last : ExtractFolderOf(last, false);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = GetProgramFolder();
  QString format = Setting("NameFormat");
  if (format.isEmpty()) format = QStringLiteral("yyyymmdd hhmmss");
  QString offered = FormatDatePicture(format, now);
  if (ExtractFileExtNoDot(offered).isEmpty()) offered += QStringLiteral(".pdf");

  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  request.caption = QStringLiteral("Spara PDF-fil");
  request.folder = folder;
  request.fileName = offered;
  request.filter = QStringLiteral("PDF-filer (*.pdf)");
  QString chosen = HookChooseFiles(request).value(0);
  if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".pdf");
  return chosen;
}

}  // namespace

bool BeginPdfOutput(const QString &layoutFile) {
  LayoutEngine &engine = Engine();
  // The unfinished document is dropped before the user is asked, so a cancel afterwards does not
  // bring it back.
  if (Document()) EndPdfOutput(false);
  // Read once, so the offered file name and the creation date in the metadata agree.
  const double now = Now();
  const QString fileName = ChoosePdfFile(now);
  if (fileName.isEmpty()) return false;
  engine.PdfSettings = SetTagValue(QStringLiteral("Filename"), fileName, engine.PdfSettings);

  auto doc = std::make_unique<PdfDocument>(fileName);
  QIODevice *device = &doc->File;
  // A file that cannot be opened does not stop the job: the pages go to memory and EndPdfOutput
  // reports the failure when asked to save.
  if (!doc->File.open(QIODevice::WriteOnly)) {
    doc->Sink.open(QIODevice::WriteOnly);
    device = &doc->Sink;
  }
  doc->Writer = std::make_unique<QPdfWriter>(device);
  QPdfWriter &writer = *doc->Writer;
  QString title = Setting("Title");
  if (title.isEmpty()) title = QFileInfo(fileName).completeBaseName();
  writer.setTitle(title);
  writer.setCreator(Setting("Creator"));
  writer.setDocumentXmpMetadata(XmpMetadata(Setting("Author"), title, Setting("Creator"), DateTimeToQDateTime(now)));

  Resolution = int(GetTagInt(QStringLiteral("Resolution"), engine.PdfSettings, 300));
  if (Resolution <= 0) Resolution = 300;
  double widthMm = 0, heightMm = 0;
  GetLayoutSize(layoutFile, widthMm, heightMm, 1);
  // Points, 72 to the inch: 210 mm gives 595.3 and so 595, 297 mm gives 841.9 and so 842.
  const int widthPt = int(RoundHalfEven(widthMm / 25.4 * 72));
  const int heightPt = int(RoundHalfEven(heightMm / 25.4 * 72));
  engine.DrawnExtent = DrawnExtentPx{heightPt, widthPt};

  writer.setResolution(Resolution);
  const bool landscape = widthPt > heightPt;
  // The size is given upright and the orientation turns it: an 842 x 595 layout becomes 595 x 842
  // with Landscape. An empty size falls back to 595 x 842, which is A4.
  const QSize portrait = landscape ? QSize(heightPt, widthPt) : QSize(widthPt, heightPt);
  const QPageSize pageSize(portrait.isValid() && !portrait.isEmpty() ? portrait : QSize(595, 842),
                           QString(), QPageSize::ExactMatch);
  writer.setPageLayout(QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                   QMarginsF(0, 0, 0, 0), QPageLayout::Point));
  // On failure doc frees itself uncommitted, and neither PrintCanvas nor Document() has been
  // touched yet.
  if (!doc->Painter.begin(&writer)) return false;
  engine.PrintCanvas = &doc->Painter;
  Document() = std::move(doc);
  return true;
}

void NewPdfPage() {
  if (Document()) Document()->Writer->newPage();
}

bool PdfOutputOpen() { return bool(Document()); }

int PdfResolution() { return Resolution; }

bool EndPdfOutput(bool save) {
  // Taken out first, so PdfOutputOpen already gives false while the message box below is up.
  std::unique_ptr<PdfDocument> doc = std::move(Document());
  // With nothing open, dropping counts as done and saving as failed.
  if (!doc) return !save;
  LayoutEngine &engine = Engine();
  // Cleared before doc is freed, or PrintCanvas would dangle; a canvas set by someone else in the
  // meantime is kept.
  if (engine.PrintCanvas == &doc->Painter) engine.PrintCanvas = nullptr;
  doc->Painter.end();
  if (!save) {
    if (doc->File.isOpen()) doc->File.cancelWriting();
    return true;
  }
  if (doc->File.isOpen() && CommitSaveFile(doc->File)) return true;
  MsgBoxEx(QStringLiteral("Kunde inte spara PDF-filen ") + doc->FileName, QString(), MB_OK | MB_ICONERROR, 0);
  return false;
}
