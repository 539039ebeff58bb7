/*
 * Scans a page, lets the user name it and turns it into a PDF file for an attachment.
 * FillScannerEntries offers the TWAIN sources in a menu, ScanDocument acquires the image and asks
 * for name and settings, and WriteScanPdf writes the temporary file. The image and name travel
 * between the last two in AttachmentScan, so WriteScanPdf needs a scan that ScanDocument
 * confirmed.
 */
#include "records/editor/attachment_scan.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>

#include "capture/capture_settings.h"
#include "capture/capture_sources.h"
#include "capture/scan_pdf.h"
#include "capture/ui/capture_dialog.h"
#include "capture/ui/method_icons.h"
#include "capture/ui/save_scan_dialog.h"
#include "common/messages/message_boxes.h"
#include "common/text/format_text.h"
#include "common/text/hotkey_marks.h"
#include "common/text/system_names.h"
#include "common/text/tagged_records.h"
#include "database/settings/settings_store.h"
#include "database/sql_helpers.h"

namespace {

const char *const kScanParamsDefault = "ColorBit=8\tBrightness=-10\tContrast=15";

// The stored PDF attachments' names without their extension, one per line.
QString StoredPdfNames(DbConnection *connection) {
  if (!connection) return QString();
  const QString names = SelectDistinctValues(QStringLiteral("FileName"), QStringLiteral("FileName like '%.pdf'"),
                                             QStringLiteral("Attachments"), *connection, 0, false, true);
  QStringList result;
  for (const QString &line : names.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString name = line.trimmed();
    // The query matches names ending in .pdf, so cutting four characters turns "faktura.pdf" into
    // "faktura".
    if (!name.isEmpty()) result << name.left(name.size() - 4);
  }
  return result.join(QLatin1Char('\n'));
}

}  // namespace

void FillScannerEntries(QMenu *menu, const std::function<void(const QString &)> &scan) {
  const QList<QAction *> actions = menu->actions();
  // The first three entries are fixed; the rest come from an earlier fill and are replaced. The
  // list is a copy, so removing while counting up skips none.
  for (int i = 3; i < actions.size(); ++i) {
    menu->removeAction(actions[i]);
    delete actions[i];
  }
  const QIcon icon = CaptureMethodIcon(CaptureMethodCode::Twain);
  for (const QString &line : GetTwainSourceList().split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    const QString source = line.trimmed();
    if (source.isEmpty()) continue;
    // Only the menu text is escaped; the callback passes on the exact source name, and it captures
    // scan by copy because it outlives this call.
    QAction *action = menu->addAction(icon, EscapeHotkeyMarks(source));
    action->setToolTip(source);
    action->setStatusTip(source);
    QObject::connect(action, &QAction::triggered, menu, [scan, source] { scan(source); });
  }
}

QString StoredAttachmentScanParams() {
  return ReadSettingList(QStringLiteral("BildImport"), QStringLiteral("Attachment scan params"),
                         QString::fromLatin1(kScanParamsDefault));
}

QString PdfAttachmentName(const QString &name) {
  return name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".pdf");
}

AttachmentScan::Outcome ScanDocument(const QString &source, AttachmentScan &scan) {
  QString options = SetTagValue(QStringLiteral("TwainDriver"), source, QString());
  options = SetTagValue(QStringLiteral("TwainUI"), QStringLiteral("1"), options);
  QImage image;
  // A failed or empty capture leaves scan untouched.
  if (!AcquireImage(CaptureMethodCode::Twain, options, image, 0) || image.isNull()) return AttachmentScan::NoImage;
  scan.image = image;
  const QString names = StoredPdfNames(scan.connection);
  QString name;
  QString settings = SetTagValue(QStringLiteral("No1Bit"), QStringLiteral("1"), scan.params);
  for (;;) {
    if (!ExecuteSaveScan(scan.image, name, settings, names)) {
      // The settings are handed back on Cancel too, not only on OK.
      scan.returned = settings;
      return AttachmentScan::Cancelled;
    }
    name = PdfAttachmentName(name);
    // Without an exists callback no name is refused. Otherwise a taken name reopens the dialog:
    // "Avtal" becomes "Avtal.pdf", clashes and returns as "Avtal", together with the current
    // settings.
    if (!scan.exists || !scan.exists(name)) break;
    MsgInfo(QStringLiteral("Det finns redan en bilaga med detta namn."));
    name = QFileInfo(name).completeBaseName();
  }
  scan.name = name;
  scan.returned = settings;
  return AttachmentScan::Confirmed;
}

QString WriteScanPdf(const AttachmentScan &scan, const QString &options) {
  const QString file = GetTempFolder() + scan.name;
  QString result;
  SaveImagesToPdf(scan.image, file, options, result);
  // Success is told by a non-empty result, whose value is not otherwise used; after a failure the
  // empty return means there is no file to attach.
  if (!result.isEmpty()) return file;
  MsgBoxEx(FormatText(QStringLiteral("Den skannade sidan kunde inte sparas som PDF-filen %s. Bilagan lades inte till."),
                      {QDir::toNativeSeparators(file)}),
           QString(), MB_ICONERROR | MB_OK, 0);
  return QString();
}
