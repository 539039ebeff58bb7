/*
 * Leads the user through an online update as a stack of numbered pages: 0 start, 1 connecting, 2
 * nothing found, 3 file list, 6 downloading, 7 ready to finish. btNextClick drives it: it reads
 * the page shown, runs that page's step on state_, then chooses the next page and the usable
 * buttons. The steps report back through state_, whose rows fill the list and whose log goes to
 * Memo2. InstallUpdateWizard registers a function that runs the dialog and returns whether a
 * restart is wanted.
 */
#include "online/ui/update_wizard_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "online/ui/proxy_dialog.h"
#include "online/update_session.h"

namespace {

// Page number by stack index: index 4 is page 6 and index 5 is page 7. The constructor must add
// the pages to nb in this order.
constexpr int kPages[] = {0, 1, 2, 3, 6, 7};

QLabel *Title(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.3);
  label->setFont(font);
  return label;
}

// An empty text leaves the title as the page's one label, which the constructor relies on to find
// laErr.
QWidget *SimplePage(const QString &title, const QString &text, QWidget *parent) {
  auto *page = new QWidget(parent);
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(Title(title, page));
  if (!text.isEmpty()) layout->addWidget(new QLabel(text, page));
  layout->addStretch();
  return page;
}

}  // namespace

TdlgGetUpdate::TdlgGetUpdate(UpdateSession &session, QWidget *parent) : QDialog(parent), state_(session) {
  setObjectName(QStringLiteral("dlgGetUpdate"));
  setWindowTitle(session.Caption);
  resize(552, 280);
  auto *layout = new QVBoxLayout(this);
  nb = new QStackedWidget(this);
  nb->setObjectName(QStringLiteral("nb"));
  layout->addWidget(nb, 1);

  nb->addWidget(SimplePage(QStringLiteral("Uppdatera online"),
                           QStringLiteral("Klicka på nästa för att ansluta till vår servrer."), nb));
  nb->addWidget(SimplePage(QStringLiteral("Ansluter till server"), QStringLiteral("Var god vänta..."), nb));
  auto *notFound = SimplePage(QStringLiteral("Kunde inte hitta någon uppdatering"), QString(), nb);
  laErr = notFound->findChild<QLabel *>();
  laErr->setObjectName(QStringLiteral("laErr"));
  nb->addWidget(notFound);

  auto *found = new QWidget(nb);
  auto *foundLayout = new QVBoxLayout(found);
  foundLayout->addWidget(Title(QStringLiteral("Uppdatering hittad"), found));
  foundLayout->addWidget(new QLabel(QStringLiteral("Klicka på Nästa för att fortsätta."), found));
  lvFileList = new QTreeWidget(found);
  lvFileList->setObjectName(QStringLiteral("lvFileList"));
  lvFileList->setRootIsDecorated(false);
  lvFileList->setHeaderLabels({QStringLiteral("Filnamn"), QStringLiteral("Storlek"), QStringLiteral("Typ"),
                               QStringLiteral("Datum")});
  lvFileList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  lvFileList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  foundLayout->addWidget(lvFileList, 1);
  nb->addWidget(found);

  auto *download = new QWidget(nb);
  auto *downloadLayout = new QVBoxLayout(download);
  downloadLayout->addWidget(Title(QStringLiteral("Laddar hem uppdatering"), download));
  laFile = new QLabel(download);
  laFile->setObjectName(QStringLiteral("laFile"));
  downloadLayout->addWidget(laFile);
  pg = new QProgressBar(download);
  pg->setObjectName(QStringLiteral("pg"));
  pg->setRange(0, 100);
  downloadLayout->addWidget(pg);
  laPG = new QLabel(download);
  laPG->setObjectName(QStringLiteral("laPG"));
  downloadLayout->addWidget(laPG);
  Memo2 = new QPlainTextEdit(download);
  Memo2->setObjectName(QStringLiteral("Memo2"));
  Memo2->setReadOnly(true);
  downloadLayout->addWidget(Memo2, 1);
  nb->addWidget(download);

  auto *install = new QWidget(nb);
  auto *installLayout = new QVBoxLayout(install);
  installLayout->addWidget(Title(QStringLiteral("Nedladdning slutförd"), install));
  installLayout->addWidget(new QLabel(QStringLiteral("Klicka på Slutför för att genomföra uppdateringen."), install));
  laRestart = new QLabel(QStringLiteral("Programmet kommer att startas om"), install);
  laRestart->setObjectName(QStringLiteral("laRestart"));
  installLayout->addWidget(laRestart);
  installLayout->addStretch();
  nb->addWidget(install);

  auto *buttons = new QHBoxLayout;
  btProxy = new QToolButton(this);
  btProxy->setObjectName(QStringLiteral("btProxy"));
  btProxy->setText(QStringLiteral("Proxyinställningar"));
  buttons->addWidget(btProxy);
  buttons->addStretch();
  btPrior = new QPushButton(QStringLiteral("Föregående"), this);
  btPrior->setObjectName(QStringLiteral("btPrior"));
  btNext = new QPushButton(QStringLiteral("Nästa"), this);
  btNext->setObjectName(QStringLiteral("btNext"));
  btNext->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  buttons->addWidget(btPrior);
  buttons->addWidget(btNext);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);

  connect(btNext, &QPushButton::clicked, this, [this] { GuardUi([&] { btNextClick(); }); });
  connect(btPrior, &QPushButton::clicked, this, [this] { GuardUi([&] { btPriorClick(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUi([&] { btCancelClick(); }); });
  connect(btProxy, &QToolButton::clicked, this, [this] { GuardUi([&] { btProxyClick(); }); });
  connect(lvFileList, &QTreeWidget::itemChanged, this, [this] { GuardUi([&] { lvFileListChange(); }); });
  TranslateForm(this, QString());
  FormCreate();
}

// Runs however the wizard ends: after finishing, on cancel or when the window is closed.
TdlgGetUpdate::~TdlgGetUpdate() { RemoveUpdateDownloads(); }

int TdlgGetUpdate::Page() const { return kPages[nb->currentIndex()]; }

// A number not in kPages leaves the current page showing. The limit 6 is the number of entries in
// kPages and has to grow with it.
void TdlgGetUpdate::ShowPage(int page) {
  for (int i = 0; i < 6; ++i)
    if (kPages[i] == page) nb->setCurrentIndex(i);
}

void TdlgGetUpdate::FormCreate() {
  state_.FstrKundFiler.clear();
  state_.FstrUpdateFiler.clear();
  ShowPage(0);
  btPrior->setEnabled(false);
  btNext->setEnabled(true);
  btProxy->setEnabled(true);
  laRestart->setVisible(false);
}

// Turning waiting off enables the four buttons without regard to the page, so btNextClick sets the
// exceptions after this call, not before.
void TdlgGetUpdate::SetWaiting(bool waiting) {
  for (QWidget *button : {static_cast<QWidget *>(btPrior), static_cast<QWidget *>(btNext),
                          static_cast<QWidget *>(btCancel), static_cast<QWidget *>(btProxy)})
    button->setEnabled(!waiting);
}

// logShown_ counts the lines already in Memo2: with 3 shown and 5 in the log, indices 3 and 4 are
// appended. This relies on the log growing at its end and not being shortened.
void TdlgGetUpdate::FlushLog() {
  for (; logShown_ < state_.log.size(); ++logShown_) Memo2->appendPlainText(state_.log[logShown_]);
}

void TdlgGetUpdate::FillList() {
  // Changing an item's flags or check state emits itemChanged. Without the flag, lvFileListChange
  // would meet an item whose check state is not set yet, read it as unchecked and clear
  // row.checked before it is copied to the list.
  filling_ = true;
  lvFileList->clear();
  for (const UpdateRow &row : state_.rows) {
    auto *item = new QTreeWidgetItem(lvFileList, {row.caption, row.size, row.type, row.date});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  filling_ = false;
}

// Items and rows are matched by position, so the list must keep the order FillList gave it. The
// loop runs on after a checked row is found because it also copies the marks into state_.rows.
void TdlgGetUpdate::lvFileListChange() {
  if (filling_) return;
  bool any = false;
  for (int i = 0; i < lvFileList->topLevelItemCount() && i < state_.rows.size(); ++i) {
    state_.rows[i].checked = lvFileList->topLevelItem(i)->checkState(0) == Qt::Checked;
    any = any || state_.rows[i].checked;
  }
  btNext->setEnabled(any);
}

void TdlgGetUpdate::btNextClick() {
  const int page = Page();
  if (page == 0) {
    SetWaiting(true);
    ShowPage(1);
    const bool found = SearchUpdates(state_);
    FlushLog();
    SetWaiting(false);
    FillList();
    if (!found) {
      laErr->setText(state_.serverFailure.isEmpty() ? QStringLiteral("Kunde inte hitta någon uppdatering")
                                                    : state_.serverFailure);
      ShowPage(2);
      // Page 2 is a dead end: with Next and Prior off here and the proxy button turned off at the
      // end, Cancel is the one button left.
      btNext->setEnabled(false);
      btPrior->setEnabled(false);
    } else {
      ShowPage(3);
      btPrior->setEnabled(true);
      // FillList kept the change handler quiet, so Next gets its state from this direct call: off
      // if no row starts out checked.
      lvFileListChange();
    }
  } else if (page == 3) {
    ShowPage(6);
    SetWaiting(true);
    // The callback shows progress during the download: the caption "a.zip" at 40 gives "a.zip - 40
    // % nedladdat". Flushing there brings log lines into Memo2 without waiting for the end.
    const bool any = DownloadUpdates(state_, [this](const QString &caption, int percent) {
      laFile->setText(caption);
      laPG->setText(caption + QStringLiteral(" - ") + QString::number(percent) + QStringLiteral(" % ") +
                    QStringLiteral("nedladdat"));
      pg->setValue(percent);
      FlushLog();
    });
    FlushLog();
    SetWaiting(false);
    laRestart->setVisible(state_.FDoRestart && state_.programReplaced);
    if (any) {
      ShowPage(7);
      btNext->setText(QStringLiteral("Slutför"));
      btNext->setEnabled(true);
      btPrior->setEnabled(false);
    } else {
      // With nothing fetched the wizard stays on page 6, where the log can be read, and Prior
      // leads back to the start.
      btNext->setEnabled(false);
      btPrior->setEnabled(true);
    }
  } else if (page == 7) {
    SetWaiting(true);
    const bool restart = FinishUpdate(state_);
    FlushLog();
    SetWaiting(false);
    // Accepted means that a restart is wanted, not that the update went well; finishing without a
    // restart closes the dialog as Rejected.
    done(restart ? QDialog::Accepted : QDialog::Rejected);
    return;
  }
  // SetWaiting(false) has switched the proxy button on, so it is turned off again here unless page
  // 0 is showing.
  btProxy->setEnabled(Page() == 0);
}

// Goes to the start, not one page back, so the following Next searches again and refills the list.
void TdlgGetUpdate::btPriorClick() {
  ShowPage(0);
  btNext->setText(QStringLiteral("Nästa"));
  btNext->setEnabled(true);
  btPrior->setEnabled(false);
  btProxy->setEnabled(true);
}

void TdlgGetUpdate::btCancelClick() { reject(); }

void TdlgGetUpdate::btProxyClick() {
  UpdateSession &session = state_.session;
  if (ShowProxySettings(session.FUseProxy, session.FProxyAdr, session.FProxyPort)) SaveProxySettings(session);
}

void InstallUpdateWizard() {
  // A wizard installed earlier is kept, so a repeated call changes nothing.
  if (HasUpdateWizard()) return;
  SetUpdateWizard([](UpdateSession &session) {
    TdlgGetUpdate dialog(session);
    return HookModalDialog(&dialog) == QDialog::Accepted;
  });
}
