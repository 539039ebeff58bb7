// The right-hand pages of the main window for the selected card: the card
// view's outline and the holder's photo and signature, the notes page, the
// earlier cards, the attachment icon and the card log.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "layout_engine/view/card_outline.h"

class AttachmentPage;
class DbGrid;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class RecordSet;
class TForm1;

// The page icons of the notes and attachment pages.
constexpr int kNotesIcon = 0;
constexpr int kNoNotesIcon = 1;
constexpr int kAttachmentsIcon = 2;
constexpr int kNoAttachmentsIcon = 3;

class CardPages {
 public:
  explicit CardPages(TForm1 &form);
  ~CardPages();

  // Runs 200 ms after the selected card last changed. While the program
  // waits for the register it is put off until the wait has ended, and
  // then loads the card selected then.
  void LoadCardView();
  // The list has no card any more: the card view, the pictures, the notes,
  // the earlier cards and their count, the log and the attachments of the
  // card shown before are cleared.
  void ClearCardView();
  void LoadCardNote();
  void OpenCardLog();
  // Loads the log or the attachments when their page is shown (put off as
  // LoadCardView is).
  void PageControl1Change();
  // Whether the page "Bilagor" is the one shown.
  bool AttachmentsShown() const;
  // Refills the card view's file pictures (the layout's "DB" picture
  // objects) when the issuer logo is another path than the one shown last.
  // The path is remembered even when its file is missing, so a later call
  // with the same path refills nothing.
  void RefreshIssuerLogo();
  // How many times LoadCardView loaded a card.
  int Loads() const { return loads_; }
  // The icon index a page shows; -1 when none was set.
  int PageIcon(const QWidget *page) const;

  void tsKortResize();
  void tsFotoSignResize();
  void tsAntResize();

  RecordSet &ADOQLog() { return *log_; }
  // tsAnt's icon from the two memos.
  void SetNotesIcon();

 private:
  void SetPageIcon(QWidget *page, int icon);

  TForm1 &form_;
  std::unique_ptr<RecordSet> log_;
  QPointer<QTabWidget> pages_;
  QPointer<QWidget> pKort_;
  QPointer<CardOutline> pbFront_;
  QPointer<CardOutline> pbBack_;
  QPointer<QPlainTextEdit> mPerson_;
  QPointer<QPlainTextEdit> mKort_;
  QPointer<QLabel> imFoto_;
  QPointer<QLabel> imSign_;
  QPointer<DbGrid> dbgLog_;
  // The pages are deleted before the card list when the main window ends.
  QPointer<AttachmentPage> attachments_;
  int loads_ = 0;
  bool loadPutOff_ = false;
  bool pageChangePutOff_ = false;
};
