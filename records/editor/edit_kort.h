// The card editor: a card holder's personal data and one permit card, its
// notes and its data fields, in one dialog that serves the new-person,
// new-card, change and view flows (card_flows.h). The dialog holds and
// checks the values; the flows write them (card_saving.h) from its OK, so
// that a save that fails leaves the dialog open with what was typed.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QImage>
#include <QHash>
#include <memory>
#include <QString>
#include <functional>

#include "layout_engine/images/picture.h"
#include "records/editor/card_saving.h"

class AttachmentPage;
class DbConnection;
class DbGrid;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class RecordSet;

// The editor's modes.
enum : int { kEditView = 0, kEditChange = 1, kEditNewPerson = 2, kEditNewCard = 3 };

// The settings the editor applies (new-card settings and the workstation's
// typing help).
struct EditorOptions {
  PermitCounterRule counter;
  bool typingHelp = true;
  bool newCardAsApplication = false;
  std::function<QString()> calcValidFrom;
  std::function<QString(const QString &)> calcValidUntil;
};

// Which of the pages beside "Kort" show (the main window's pages).
struct EditorPages {
  bool notes = true;
  bool attachments = false;
  bool log = false;
};

class TdlgEditKort : public QDialog {
 public:
  TdlgEditKort(const EditorOptions &options, const EditorPages &pages, QWidget *parent = nullptr);
  ~TdlgEditKort() override;

  // --- Preparation by the flows.
  void SetMode(int mode, RecordSet *dataSet);
  int Mode() const { return FMode; }
  // The three extra boxes by the shown extra columns (TAB list), their
  // captions, and the data fields of "properties.cfg".
  void PrepareExtraFields(const QString &shownExtraFields);
  void ClearAll();
  // The current record of the data set into the fields.
  void LoadFromRecord();
  // The fields as the flows save them.
  CardEntry CollectEntry() const;
  void MakeReadOnly();
  void SetPassageMayBeEmpty(bool allowed) { passageMayBeEmpty_ = allowed; }
  // The inputs that feed the permit number set back to the record's values.
  void LockPermitInputs(bool locked);
  void SetStatusItem(int index);  // as the program sets it, not the user
  void SetFieldText(QLineEdit *edit, const QString &text);  // without the change handlers
  void UpdateBarcodeCaption();
  // The permit layout of the code loaded afresh onto the "Kort" page, its
  // data texts from the fields, and (PersonId >= 0) the holder's stored
  // photo and signature in it and on the right.
  void ShowPermitLayout(int layoutCode, qint64 personId);
  // A number the user took in the permit-number question.
  bool NumberTakenInEditor() const { return numberTaken_; }
  // What OK does once the values pass the checks: the flow's save, under
  // the busy cursor. The editor closes only when it answers true; otherwise
  // it stays open with everything as typed (the save has said why).
  void SetSaver(std::function<bool()> saver) { saver_ = std::move(saver); }

  // --- Controls (objectName as the member's name).
  QTabWidget *PageControl1;
  QWidget *tsKort;
  QWidget *pFram;  // the front of the on-screen card
  QWidget *pBak;   // its back
  QWidget *pbFront;
  QWidget *pbBack;
  QWidget *tsAnteckningar;
  QPlainTextEdit *mPerson;
  QPlainTextEdit *mKort;
  QLineEdit *eEnamn;
  QLineEdit *eFnamn;
  QLineEdit *eCoadress;
  QLineEdit *eUtadress;
  QComboBox *ePostNrOrt;
  QLineEdit *etelefon;
  QLineEdit *ePersonnr;
  QLabel *laEpost;
  QLineEdit *eEpost;
  QToolButton *spMan;
  QToolButton *spKvinna;
  QToolButton *btPassenger;
  QToolButton *btDriver;
  QLineEdit *eGiltigttom;
  QToolButton *btGiltTom;
  QLineEdit *eTillstnr;
  QComboBox *cbStatus;
  QPushButton *btSparrAnledning;
  QLineEdit *eGiltigtfrm;
  QToolButton *btGiltFrom;
  QLineEdit *eDiarieNr;
  QLineEdit *eUtfardat;
  QToolButton *btUfardat;
  QWidget *paExtraFields;
  QLabel *lExtra1, *lExtra2, *lExtra3;
  QLineEdit *eExtra1, *eExtra2, *eExtra3;
  QLabel *lP_ID;
  QLabel *lK_ID;
  QLabel *lTillstnr;
  QLabel *lSys_Signatur, *lsys_Skapat, *lSys_Senast, *lSys_Utskrivet;
  QLabel *imPhoto;  // ImFoto
  QLabel *imSignature;  // ImSign
  // "Importera" with its menu, "Justera" with its menu, and the pictures'
  // own menu (editor_pictures.cpp).
  QToolButton *btImport;
  QMenu *PopupMenu1;
  QAction *Fotosignatur1, *Endastfoto1, *Enadastsignatur1;
  QAction *miImportPhotoFile, *miImportSignatureFile, *miImportFileSeparator;
  QAction *Ejskrivkunnig1, *Kanejunderteckna1, *miImportSettings;
  QToolButton *btAdjust;
  QMenu *pmAdjust;
  QAction *Justerafoto1, *Justerasignatur1;
  QMenu *pmImage;
  QAction *miAdjust;
  QPushButton *btOK;
  QPushButton *btCancel;
  // The holder's attachments and the card's log (editor_pages.cpp).
  QWidget *tsAttachments;
  AttachmentPage *Attachments;
  QWidget *tsLog;
  DbGrid *dbgLog;

  // --- Handlers (public so that tests and flows can call them).
  void btOKClick();
  void cbStatusChange(bool byUser);
  void eTillstnrChange(QWidget *sender);
  void ePersonnrChange();
  void ePersonnrExit();
  void eEnamnChange(QLineEdit *edit);
  void eEnamnExit(QLineEdit *edit);
  void eGiltigtfrmChange();
  void eExtra1Change(QLineEdit *edit);
  void btDateClick(QLineEdit *edit);
  void btSparrAnledningClick();
  void mPersonChange();
  void laEpostClick();
  // Fills the attachment list the first time "Bilagor" shows while a card
  // is changed or a new card made; loads the log each time "Logg" shows.
  void PageControl1Change();
  void LoadCardLog();
  // The holder of the editor's card; -1 for a new person.
  qint64 EditorPersonId() const;
  // The files chosen for a new person, when the page "Bilagor" shows.
  QStringList PendingAttachmentFiles() const;
  // The pop-up of the data fields and their companions: "Egenskaper"
  // (miProperties) edits the field the pop-up was opened on.
  void ShowExtraFieldPopup(QWidget *control, const QPoint &globalPos);
  void miPropertiesClick();
  QMenu *pmExtraFields = nullptr;
  QAction *miProperties = nullptr;

  // --- Photo and signature (editor_pictures.cpp). Kind 1 photo and
  // signature, 2 photo only, 3 signature only; a new picture goes onto the
  // on-screen card and the right-hand side and sets FImChanged.
  void CaptureImages(int kind);
  void btImportClick();
  void Endastfoto1Click();
  void Enadastsignatur1Click();
  void miImportPhotoFileClick();
  void miImportSignatureFileClick();
  void Ejskrivkunnig1Click();
  void Kanejunderteckna1Click();
  void miImportSettingsClick();
  void btImportMouseDown(Qt::MouseButton button);
  void PopupMenu1Popup();
  // Adjusts the picture the image menu was opened on (imPhoto or
  // imSignature; another control does nothing).
  void miAdjustClick(QWidget *image);
  void ImFotoDblClick(QWidget *image);
  void Justerafoto1Click();
  void Justerasignatur1Click();
  const Picture &photo() const { return photo_; }
  const Picture &signature() const { return signature_; }
  // --- Scanning into an attachment (the drop-down of "Lägg till").
  void pmAttachImportPopup();
  void miAttachTwainDummyClick(const QString &source);

  // State the tests read.
  bool FImChanged = false;
  bool FChangeTillNrNotAllowed = false;
  QString Foldcnr;
  QString FLastAutoCompleteResult;
  // The data texts of the on-screen card, by name, as typing rewrote them.
  QHash<QString, QString> screenTexts_;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void done(int result) override;

 private:
  void BuildControls();
  void BuildAttachmentAndLogPages();
  void BuildPictureControls();
  // Puts a new photo or signature onto the card and the right-hand side.
  void PutPicture(bool photo, const QImage &image);
  void AdjustPicture(bool photo);
  void CaptureWithFileMethod(bool photo);
  QString ScreenTags() const;
  void UpdateScreenTexts(const QStringList &names);
  // Keeps the passage group as the flow allows: pressing one releases the
  // other; releasing the last one is undone unless both may be released.
  void PassageToggled(QToolButton *button, bool on);
  int PassageValue() const;
  void SetPassageValue(int passage);
  bool IsMan() const;
  void SetStatusWidth();
  bool CheckPermitNumber();
  bool CheckDates();
  DbConnection *Connection() const;

  EditorOptions options_;
  EditorPages pages_;
  int FMode = kEditChange;
  RecordSet *FDs = nullptr;
  bool FDelDown = false;
  bool FBackDown = false;
  bool FJustExit = false;
  bool passageSync_ = false;  // PassageToggled is setting the other button
  bool passageMayBeEmpty_ = true;
  bool numberTaken_ = false;
  int loadedStatus_ = 0;
  bool statusChosen_ = false;
  QString lockedKon_;
  int lockedPassage_ = 0;
  QString lockedPermit_;
  QButtonGroup *sexGroup_ = nullptr;
  QString barcodeText_;
  bool fieldsOpen_ = false;
  // True while OK checks and saves: a second OK meanwhile (a double-click,
  // Enter twice) is not taken.
  bool okUnderWay_ = false;
  QPointer<QWidget> popupControl_;
  int layoutCode_ = -1;
  Picture photo_;
  Picture signature_;
  bool attachmentsFilled_ = false;
  std::unique_ptr<RecordSet> log_;
  std::function<bool()> saver_;
};

// The editor that is open, or null; the flows set and clear it.
TdlgEditKort *CurrentCardEditor();
void SetCurrentCardEditor(TdlgEditKort *editor);
// The page index an editor opens on: the one active when the last editor
// closed (start-up reads it from "Ändra kort högerpanelsida").
int &EditorPageIndex();
