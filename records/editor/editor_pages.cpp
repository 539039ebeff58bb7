// The card editor's pages "Bilagor" and "Logg": the holder's attachments
// (stored at once while a card is changed or a new card made, kept as
// chosen files for a new person until he is saved) and the card's log.
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/text/lang.h"
#include "database/record_set.h"
#include "database/ui/attachment_page.h"
#include "database/ui/db_grid.h"
#include "database/ui/log_cells.h"
#include "records/editor/edit_kort.h"

namespace {

// Returns -1 for "no id": a null, closed or empty set, no current record (RecNo below 1), a
// missing column or a null value. Callers test only the sign.
qint64 IdOf(const RecordSet *set, const char *column) {
  if (!set || !set->Active() || set->IsEmpty() || set->RecNo() < 1) return -1;
  const RecordField *field = set->FindField(QString::fromLatin1(column));
  return field && !field->IsNull() ? field->AsInteger() : -1;
}

}  // namespace

void TdlgEditKort::BuildAttachmentAndLogPages() {
  tsAttachments = new QWidget;
  tsAttachments->setObjectName(QStringLiteral("tsAttachments"));
  auto *attachmentLayout = new QVBoxLayout(tsAttachments);
  attachmentLayout->setContentsMargins(0, 0, 0, 0);
  AttachmentPageOptions options;
  options.widths[0] = 94;
  options.widths[1] = 84;
  options.widths[2] = 42;
  options.widths[3] = 48;
  options.withExport = false;
  // These three callbacks read the connection, FDs and FMode when they are called, so a mode or
  // data set given later through SetMode still counts.
  options.connection = [this] { return Connection(); };
  options.personId = [this] { return EditorPersonId(); };
  options.storeAtOnce = [this] { return FMode == kEditChange || FMode == kEditNewCard; };
  options.pageIcon = [this](int icon) {
    // The index is looked up on each call because the tab is added only further down, after this
    // callback is made.
    const int page = PageControl1->indexOf(tsAttachments);
    PageControl1->tabBar()->setTabData(page, icon);
    PageControl1->setTabIcon(page, style()->standardIcon(icon == kPageIconAttachments ? QStyle::SP_FileDialogContentsView
                                                                                        : QStyle::SP_FileIcon));
  };
  Attachments = new AttachmentPage(options, tsAttachments);
  attachmentLayout->addWidget(Attachments);
  const QString attachmentsCaption = QStringLiteral("Bilagor");
  PageControl1->addTab(tsAttachments, LangText(attachmentsCaption, attachmentsCaption));

  tsLog = new QWidget;
  tsLog->setObjectName(QStringLiteral("tsLog"));
  auto *logLayout = new QVBoxLayout(tsLog);
  logLayout->setContentsMargins(2, 2, 2, 2);
  dbgLog = new DbGrid(tsLog);
  dbgLog->setObjectName(QStringLiteral("dbgLog"));
  dbgLog->setAccessibleName(QStringLiteral("Logg"));
  dbgLog->setItemDelegate(new LogCellDelegate(dbgLog));
  logLayout->addWidget(dbgLog);
  const QString logCaption = QStringLiteral("Logg");
  PageControl1->addTab(tsLog, LangText(logCaption, logCaption));

  // Connected last, so that adding the tabs cannot run the handler before tsLog and dbgLog exist.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

// A new person gets -1 even when FDs stands on a record, which keeps that record's holder from
// being taken for the new one.
qint64 TdlgEditKort::EditorPersonId() const {
  if (FMode == kEditNewPerson) return -1;
  return IdOf(FDs, "ID_PERSON");
}

QStringList TdlgEditKort::PendingAttachmentFiles() const {
  if (!pages_.attachments) return {};
  return Attachments->PendingFiles();
}

// currentChanged does not fire for a page that is already current when the dialog opens, so the
// handler is run once here.
void TdlgEditKort::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  PageControl1Change();
}

void TdlgEditKort::PageControl1Change() {
  QWidget *page = PageControl1->currentWidget();
  if (page == tsAttachments && !attachmentsFilled_ && (FMode == kEditChange || FMode == kEditNewCard)) {
    const qint64 person = EditorPersonId();
    if (person >= 0) {
      // Set only once there is a valid id; with -1 the next visit to the page tries again.
      attachmentsFilled_ = true;
      Attachments->UpdateAttachments(person);
    }
  } else if (page == tsLog) {
    LoadCardLog();
  }
}

void TdlgEditKort::LoadCardLog() {
  DbConnection *connection = Connection();
  if (!connection) return;
  if (!log_ || log_->Connection() != connection) {
    // The grid lets go of the old record set before the assignment below destroys it.
    dbgLog->SetDataSet(nullptr);
    log_ = std::make_unique<RecordSet>(connection);
  }
  // In kEditNewCard the record's ID_KORT is passed over, so an existing card's log is not shown
  // for the new card.
  const qint64 cardId = FMode == kEditChange || FMode == kEditView ? IdOf(FDs, "ID_KORT") : -1;
  if (cardId < 0) {
    log_->Close();
    return;
  }
  ShowCardLog(*log_, dbgLog, cardId);
}
