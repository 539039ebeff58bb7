// The main window's attachment routines: its page "Bilagor" works on the
// holder of the card list's current card.
#include <QFile>

#include "app/main_window.h"
#include "common/messages/ui_guard.h"
#include "common/text/tagged_records.h"
#include "database/settings/settings_store.h"
#include "records/editor/attachment_scan.h"
#include "app/users/rights.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/ui/attachment_page.h"

namespace {

// Gives the holder's id of the current card, or -1 when there is none: no data module, TKort
// closed or empty, no current record, a missing or null field, or text that is no whole number.
// "123" gives 123, "12a" gives -1.
qint64 CurrentPersonId() {
  TfrmDB *module = frmDB();
  if (!module || !module->TKort.Active() || module->TKort.IsEmpty() || module->TKort.RecNo() < 1) return -1;
  const RecordField *field = module->TKort.FindField(QStringLiteral("id_Person"));
  if (!field || field->IsNull()) return -1;
  bool ok = false;
  const qint64 id = field->AsString().toLongLong(&ok);
  return ok ? id : -1;
}

}  // namespace

// Hands the page functions instead of values, so each call finds the connection and the card
// current at that moment, and moving in the list needs no new options.
AttachmentPageOptions TForm1::MainAttachmentOptions() {
  AttachmentPageOptions options;
  options.connection = []() -> DbConnection * {
    TfrmDB *module = frmDB();
    return module && module->ADOConnection1.isOpen() ? &module->ADOConnection1 : nullptr;
  };
  options.personId = &CurrentPersonId;
  options.storeAtOnce = [] { return true; };
  options.allowed = [] { return CurrentPersonId() >= 0 && HasRight(QStringLiteral("Bilagor")); };
  return options;
}

bool TForm1::AttachmentExists(const QString &fileName) const { return Attachments->AttachmentExists(fileName); }

void TForm1::AddAttachment(const QString &fileName, bool saveNow) { Attachments->AddAttachment(fileName, saveNow); }

bool TForm1::SaveAttachment(const QString &fileName, qint64 personId, QString *refusal) {
  return Attachments->SaveAttachment(fileName, personId, refusal);
}

void TForm1::DeleteAttachment(const QString &fileName) { Attachments->DeleteAttachment(fileName); }

void TForm1::UpdateAttachments(qint64 personId) { Attachments->UpdateAttachments(personId); }

void TForm1::AddAttachToList(const AttachmentItem &item) { Attachments->AddAttachToList(item); }

void TForm1::RemoveAttachFromList(const QString &fileName) { Attachments->RemoveAttachFromList(fileName); }

// Each entry's handler holds its own copy of the source name, because it runs after this method
// has returned.
void TForm1::pmAttachImportPopup() {
  FillScannerEntries(Attachments->pmAttachImport, [this](const QString &source) {
    GuardUi([this, source] { miAttachTwainDummyClick(source); });
  });
}

void TForm1::miAttachTwainDummyClick(const QString &source) {
  const AttachmentPageOptions &options = Attachments->Options();
  // An unset permission function counts as allowed.
  if (options.allowed && !options.allowed()) return;
  AttachmentScan scan;
  scan.connection = options.connection ? options.connection() : nullptr;
  scan.exists = [this](const QString &name) { return AttachmentExists(name); };
  scan.params = StoredAttachmentScanParams();
  const QString section = QStringLiteral("BildImport");
  const QString key = QStringLiteral("Attachment scan params");
  const QString mode = QStringLiteral("SaveScanSettingsAdvanced");
  switch (ScanDocument(source, scan)) {
    case AttachmentScan::NoImage: return;
    case AttachmentScan::Cancelled:
      // A cancel still keeps a changed SaveScanSettingsAdvanced. Only that tag is copied into the
      // old parameters; other changes made in the dialog are dropped.
      if (GetTagValue(mode, scan.returned) != GetTagValue(mode, scan.params))
        WriteSettingList(section, key, SetTagValue(mode, GetTagValue(mode, scan.returned), scan.params));
      return;
    case AttachmentScan::Confirmed: break;
  }
  // No1Bit is emptied before the comparison, so its value from this scan is not stored; the
  // setting is written only if the result differs from the parameters loaded.
  const QString params = SetTagValue(QStringLiteral("No1Bit"), QString(), scan.returned);
  if (params != scan.params) WriteSettingList(section, key, params);
  const QString file = WriteScanPdf(scan, params);
  if (file.isEmpty()) return;
  // Passes true to have the attachment saved at once, since the PDF is only a passing file and is
  // deleted on the next line.
  AddAttachment(file, true);
  QFile::remove(file);
}
