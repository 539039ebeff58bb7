/*
 * Fills the pages beside the card list from the current record of TKort. LoadCardView shows the
 * person's note, selects the permit layout, sets its texts and pictures, and then reads the
 * earlier cards, the card's note and the attachment count; ClearCardView empties these places
 * again. The log is read when its page is shown. Widgets are found by object name and many are
 * held in QPointers, so a missing or deleted one is skipped. During a window wait, loading and
 * page changes are put off and run from the start afterwards.
 */
#include "app/cardlist/card_pages.h"

#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

#include "app/cardlist/grid_cells.h"
#include "app/main_window.h"
#include "common/text/paths.h"
#include "common/ui/window_wait_reporter.h"
#include "database/card_data/notes.h"
#include "database/db_error.h"
#include "database/ui/card_list_controls.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/sql_helpers.h"
#include "database/ui/attachment_page.h"
#include "database/ui/db_grid.h"
#include "database/ui/grid_utils.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/view/card_view.h"
#include "records/printing/permit_layout.h"
#include "records/settings/new_card_settings.h"

namespace {

// The current card's field as an integer; 0 when it is missing or no number.
qint64 CardInteger(const RecordSet &set, const char *field) {
  const RecordField *found = set.FindField(QString::fromLatin1(field));
  if (!found) return 0;
  bool ok = false;
  const qint64 value = found->AsString().toLongLong(&ok);
  return ok ? value : 0;
}

// RecNo must be above 0 as well, so a set that has rows but no current record does not count.
bool ListHasCard(const RecordSet &set) { return set.Active() && !set.IsEmpty() && set.RecNo() > 0; }

ImageList PageImages() {
  static const ImageList images = ImageList::FromSvgStrip(QStringLiteral(":/app/images/pages.svg"), 16, 4);
  return images;
}

// A child larger than its page is held at the top left edge: a page 400 high and a child 500 high
// give -50, which becomes 0. The child is moved only when its position differs.
void CentreIn(QWidget *child, const QWidget *page) {
  if (!child || !page) return;
  const int top = qMax(0, (page->height() - child->height()) / 2);
  const int left = qMax(0, (page->width() - child->width()) / 2);
  if (child->y() != top || child->x() != left) child->move(left, top);
}

}  // namespace

CardPages::CardPages(TForm1 &form) : form_(form), log_(nullptr) {
  pages_ = form.PageControl1;
  pKort_ = form.findChild<QWidget *>(QStringLiteral("pKort"));
  mPerson_ = form.findChild<QPlainTextEdit *>(QStringLiteral("mPerson"));
  mKort_ = form.findChild<QPlainTextEdit *>(QStringLiteral("mKort"));
  imFoto_ = form.findChild<QLabel *>(QStringLiteral("ImFoto"));
  imSign_ = form.findChild<QLabel *>(QStringLiteral("ImSign"));
  dbgLog_ = form.findChild<DbGrid *>(QStringLiteral("dbgLog"));
  // An empty tag equals no card id, so the first call of LoadCardNote always goes on to read the
  // note.
  if (mKort_) mKort_->setProperty("tag", QString());
  // The panels are new and empty: the next card builds its layout on them,
  // even when an earlier main window of this process showed the same file.
  PermitLayoutUnit().loadedName.clear();
  // The card view is centred on its page by tsKortResize, not by a layout.
  if (pKort_ && pKort_->parentWidget() && pKort_->parentWidget()->layout())
    pKort_->parentWidget()->layout()->removeWidget(pKort_);
  // The second letter tells the panels apart: "pFram" has F and gets pbFront, "pBak" has B and
  // gets pbBack.
  for (const char *name : {"pFram", "pBak"}) {
    QWidget *panel = form.findChild<QWidget *>(QString::fromLatin1(name));
    if (!panel) continue;
    auto *box = new CardOutline(panel);
    box->setObjectName(QString::fromLatin1(name[1] == 'F' ? "pbFront" : "pbBack"));
    box->setGeometry(panel->rect());
    box->setProperty("tag", kCallerTag);  // kept when a layout is built on the panel
    (name[1] == 'F' ? pbFront_ : pbBack_) = box;
  }
  if (dbgLog_) dbgLog_->setItemDelegate(new LogCellDelegate(dbgLog_));
  attachments_ = form.Attachments;
  // The callback captures this object, so the destructor has to take it away again.
  if (form.Attachments)
    form.Attachments->Options().pageIcon = [this](int icon) {
      SetPageIcon(form_.findChild<QWidget *>(QStringLiteral("tsAttachments")), icon);
    };
}

// The grid and the attachment page can outlive this object. The grid must drop log_ before the
// member is destroyed, and the page must drop the callback that points here.
CardPages::~CardPages() {
  if (dbgLog_) dbgLog_->SetDataSet(nullptr);
  if (attachments_) attachments_->Options().pageIcon = nullptr;
}

int CardPages::PageIcon(const QWidget *page) const {
  if (!pages_ || !page) return -1;
  const int at = pages_->indexOf(const_cast<QWidget *>(page));
  if (at < 0) return -1;
  const QVariant icon = pages_->tabBar()->tabData(at);
  return icon.isValid() ? icon.toInt() : -1;
}

// The icon index is stored as tab data beside the picture, because PageIcon cannot get a number
// back from a QIcon. Both must be set together.
void CardPages::SetPageIcon(QWidget *page, int icon) {
  if (!pages_ || !page) return;
  const int at = pages_->indexOf(page);
  if (at < 0) return;
  pages_->tabBar()->setTabData(at, icon);
  pages_->setTabIcon(at, PageImages().Icon(icon));
}

void CardPages::SetNotesIcon() {
  const QString joined = (mPerson_ ? mPerson_->toPlainText() : QString()) +
                         (mKort_ ? mKort_->toPlainText() : QString());
  SetPageIcon(form_.findChild<QWidget *>(QStringLiteral("tsAnt")),
              joined.isEmpty() ? kNoNotesIcon : kNotesIcon);
}

void CardPages::LoadCardView() {
  if (WindowWaitUnderWay()) {
    // One pending call is enough however many arrive during the wait, since it reads the current
    // card when it runs. The flag is cleared before the call, so that the load can be put off
    // again if a new wait has begun.
    if (!loadPutOff_) {
      loadPutOff_ = true;
      AfterWindowWait(&form_, [this] {
        loadPutOff_ = false;
        LoadCardView();
      });
    }
    return;
  }
  TfrmDB *module = frmDB();
  if (!module || !ListHasCard(module->TKort)) return;
  RecordSet &cards = module->TKort;
  DbConnection &connection = module->ADOConnection1;
  const qint64 personId = CardInteger(cards, "id_Person");
  const qint64 cardId = CardInteger(cards, "id_kort");
  ++loads_;
  QString note;
  // A note that cannot be read leaves the text empty, so the note of the person shown before does
  // not stay on the page.
  try {
    note = ReadPersonNote(connection, personId);
  } catch (const DbError &) {
  }
  if (mPerson_) mPerson_->setPlainText(note);

  // The permit layout of the card's code (built only when it changes), its
  // texts, and the holder's pictures in the holders and the layout.
  const FrontPanel front(form_.findChild<QWidget *>(QStringLiteral("pFram")));
  const BackPanel back(form_.findChild<QWidget *>(QStringLiteral("pBak")));
  // The layout has to be selected first, because the next two calls fill the texts and pictures of
  // the controls on these panels.
  SelectPermitLayout(static_cast<int>(CardInteger(cards, "layout")), front, back);
  SetLayoutVariablesFromDataSet(cards, front, back);
  Picture photo;
  Picture signature;
  SetLayoutImages(personId, photo, signature, front, back);
  for (const auto &[holder, picture] : {std::pair{imFoto_.data(), &photo}, std::pair{imSign_.data(), &signature}}) {
    if (!holder) continue;
    holder->setPixmap(QPixmap::fromImage(picture->toImage()));
    holder->setToolTip(picture->Hint);
  }

  if (pKort_) pKort_->show();
  // The outlines share the panels with the layout's controls and are raised to stay on top of
  // newly built ones.
  if (pbFront_) pbFront_->raise();
  if (pbBack_) pbBack_->raise();

  try {
    // This must come before LoadCardNote, which takes its card from the current record of
    // TKortTidigare and not from TKort. If the read fails and leaves the set closed, the count
    // below shows 0.
    LoadEarlierCards(static_cast<int>(personId), static_cast<int>(cardId));
  } catch (const DbError &) {
  }
  if (QLabel *count = form_.findChild<QLabel *>(QStringLiteral("laSelectedPersonCardCount")))
    count->setText(QString::number(module->TKortTidigare.Active() ? module->TKortTidigare.RecordCount() : 0));
  LoadCardNote();

  const qint64 attachments =
      CountRows(QStringLiteral("Attachments"), QStringLiteral("PersonID = ") + QString::number(personId), connection);
  SetPageIcon(form_.findChild<QWidget *>(QStringLiteral("tsAttachments")),
              attachments < 1 ? kNoAttachmentsIcon : kAttachmentsIcon);
}

void CardPages::ClearCardView() {
  if (pKort_) pKort_->hide();
  for (QLabel *holder : {imFoto_.data(), imSign_.data()}) {
    if (!holder) continue;
    holder->clear();
    holder->setToolTip(QString());
  }
  if (mPerson_) mPerson_->clear();
  if (mKort_) {
    mKort_->clear();
    // Without this reset, selecting the same card again would match the old tag, and LoadCardNote
    // would leave the memo empty.
    mKort_->setProperty("tag", QString());
  }
  SetNotesIcon();
  if (TfrmDB *module = frmDB()) module->TKortTidigare.Close();
  if (QLabel *count = form_.findChild<QLabel *>(QStringLiteral("laSelectedPersonCardCount"))) count->clear();
  if (log_) log_->Close();
  if (form_.Attachments) form_.Attachments->ClearAttachments();
  SetPageIcon(form_.findChild<QWidget *>(QStringLiteral("tsAttachments")), kNoAttachmentsIcon);
}

void CardPages::LoadCardNote() {
  TfrmDB *module = frmDB();
  if (!module || !mKort_) return;
  const RecordSet &earlier = module->TKortTidigare;
  if (!ListHasCard(earlier) || earlier.Eof()) return;
  const QString cardId = QString::number(CardInteger(earlier, "id_Kort"));
  // The tag holds the id of the card whose note is shown, so calls for the same card do not read
  // it again or replace the text in the memo.
  if (cardId == mKort_->property("tag").toString()) return;
  mKort_->setProperty("tag", cardId);
  QString note;
  try {
    note = ReadCardNote(module->ADOConnection1, cardId.toLongLong());
  } catch (const DbError &) {
  }
  mKort_->setPlainText(note);
  SetNotesIcon();
}

void CardPages::OpenCardLog() {
  TfrmDB *module = frmDB();
  if (!module || !dbgLog_) return;
  // The record set is made on first use and again when the connection is another object. ADOQLog
  // dereferences log_, so it may be called only after this. The grid lets go of the old set before
  // the assignment destroys it.
  if (!log_ || log_->Connection() != &module->ADOConnection1) {
    dbgLog_->SetDataSet(nullptr);
    log_ = std::make_unique<RecordSet>(&module->ADOConnection1);
  }
  // Closing before the check leaves the page empty when the list has no card.
  log_->Close();
  if (!ListHasCard(module->TKort)) return;
  ShowCardLog(*log_, dbgLog_, CardInteger(module->TKort, "id_kort"));  // unreadable: the page stays empty
}

void CardPages::PageControl1Change() {
  if (!pages_) return;
  if (WindowWaitUnderWay()) {
    if (!pageChangePutOff_) {
      pageChangePutOff_ = true;
      AfterWindowWait(&form_, [this] {
        pageChangePutOff_ = false;
        PageControl1Change();
      });
    }
    return;
  }
  // After a wait the whole method runs again, so the page shown at that moment decides what is
  // loaded.
  if (pages_->currentWidget() == form_.findChild<QWidget *>(QStringLiteral("tsLog"))) OpenCardLog();
  if (AttachmentsShown()) form_.UpdateAttachments(-1);
}

bool CardPages::AttachmentsShown() const {
  return pages_ && form_.Attachments &&
         pages_->currentWidget() == form_.findChild<QWidget *>(QStringLiteral("tsAttachments"));
}

void CardPages::RefreshIssuerLogo() {
  const QString logo = IssuerSettingsState().logo;
  QString &shown = PermitLayoutUnit().logoPath;
  if (logo == shown) return;
  // shown refers to logoPath itself, so this assignment is what remembers the path for the next
  // comparison.
  shown = logo;
  if (logo.isEmpty() || !QFileInfo(ResolvePathNoCase(logo)).isFile()) return;
  // The file pictures load the files their fields name in the print values;
  // the logo's field would otherwise still name the logo of the last print.
  SetPrintVariable(QStringLiteral("kommunlogo"), logo);
  constexpr int kPictureObjectTag = 105;
  FillLayoutControlsAll(QStringLiteral("DB"), kPictureObjectTag,
                        FrontPanel(form_.findChild<QWidget *>(QStringLiteral("pFram"))),
                        BackPanel(form_.findChild<QWidget *>(QStringLiteral("pBak"))), nullptr);
}

void CardPages::tsKortResize() {
  CentreIn(pKort_, form_.findChild<QWidget *>(QStringLiteral("tsKort")));
}

void CardPages::tsFotoSignResize() {
  CentreIn(form_.findChild<QWidget *>(QStringLiteral("paImages")), form_.findChild<QWidget *>(QStringLiteral("tsFotoSign")));
}

void CardPages::tsAntResize() {
  QWidget *page = form_.findChild<QWidget *>(QStringLiteral("tsAnt"));
  QWidget *person = form_.findChild<QWidget *>(QStringLiteral("paAntPerson"));
  // The person's part gets half the page, rounded down: a height of 501 gives 250.
  if (page && person) person->setFixedHeight(page->height() / 2);
}
