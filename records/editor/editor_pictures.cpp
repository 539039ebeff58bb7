// The card editor's photo and signature: "Importera" and its menu, the text
// signatures, "Justera" and the pictures' own menu, and the capture
// settings; and scanning a document into an attachment from the drop-down
// of "Lägg till".
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "capture/capture_settings.h"
#include "capture/ui/capture_dialog.h"
#include "capture/ui/import_image_settings.h"
#include "common/messages/ui_guard.h"
#include "common/text/hotkey_marks.h"
#include "common/text/lang.h"
#include "common/text/tagged_records.h"
#include "database/ui/attachment_page.h"
#include "layout_engine/view/card_view.h"
#include "records/editor/attachment_scan.h"
#include "records/editor/edit_kort.h"
#include "records/editor/picture_commands.h"

namespace {

// The kind of the layout's photo boxes; "34" shows the photo, "41" the
// signature.
constexpr int kLayoutPhotoTag = 105;

// Reads the caption's bytes as UTF-8, so that å, ä and ö come through, and gives LangText the same
// text for both of its arguments.
QString L(const char *text) {
  const QString value = QString::fromUtf8(text);
  return LangText(value, value);
}

// Disables a button while a command runs.
class ButtonBusy {
 public:
  // Notes the button's state before the body disables it, because members are initialised first.
  // The destructor puts that state back instead of plainly enabling, also when the command throws.
  explicit ButtonBusy(QWidget *button) : button_(button), was_(button->isEnabled()) { button_->setEnabled(false); }
  ~ButtonBusy() { button_->setEnabled(was_); }

 private:
  QWidget *button_;
  bool was_;
};

}  // namespace

// Needs imPhoto, imSignature and Attachments to exist already, since it hooks into all three. It
// creates the actions that PopupMenu1Popup later enables and hides, so it must run before that
// menu can open.
void TdlgEditKort::BuildPictureControls() {
  btImport = new QToolButton(this);
  btImport->setObjectName(QStringLiteral("btImport"));
  btImport->setText(L("Importera"));
  btImport->setPopupMode(QToolButton::MenuButtonPopup);
  btImport->setGeometry(776, 186, 76, 24);
  PopupMenu1 = new QMenu(btImport);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // Ties an entry to a member function and runs it inside GuardUi. The captions are escaped
  // because Qt reads "&" in a menu text as a shortcut mark, and "Foto & signatur" holds one.
  const auto add = [this](QMenu *menu, const char *name, const char *caption, void (TdlgEditKort::*handler)()) {
    QAction *action = menu->addAction(EscapeHotkeyMarks(L(caption)));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, handler] { GuardUi([this, handler] { (this->*handler)(); }); });
    return action;
  };
  // Shares its handler with a plain click on the button, so both take the photo first and then the
  // signature.
  Fotosignatur1 = add(PopupMenu1, "Fotosignatur1", "Foto & signatur", &TdlgEditKort::btImportClick);
  Endastfoto1 = add(PopupMenu1, "Endastfoto1", "Foto", &TdlgEditKort::Endastfoto1Click);
  Enadastsignatur1 = add(PopupMenu1, "Enadastsignatur1", "Signatur", &TdlgEditKort::Enadastsignatur1Click);
  PopupMenu1->addSeparator();
  miImportPhotoFile = add(PopupMenu1, "miImportPhotoFile", "Foto (importera från fil)",
                          &TdlgEditKort::miImportPhotoFileClick);
  miImportSignatureFile = add(PopupMenu1, "miImportSignatureFile", "Signatur  (importera från fil)",
                              &TdlgEditKort::miImportSignatureFileClick);
  // Kept in a member because PopupMenu1Popup hides this separator when both file entries above it
  // are hidden.
  miImportFileSeparator = PopupMenu1->addSeparator();
  Ejskrivkunnig1 = add(PopupMenu1, "Ejskrivkunnig1", "Ej skrivkunnig", &TdlgEditKort::Ejskrivkunnig1Click);
  Kanejunderteckna1 =
      add(PopupMenu1, "Kanejunderteckna1", "Kan ej underteckna", &TdlgEditKort::Kanejunderteckna1Click);
  PopupMenu1->addSeparator();
  miImportSettings = add(PopupMenu1, "miImportSettings", "Inställningar...", &TdlgEditKort::miImportSettingsClick);
  btImport->setMenu(PopupMenu1);
  // aboutToShow comes before the menu is drawn, so the entries follow the capture methods in force
  // at that moment, also after the settings have been changed.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
  connect(btImport, &QToolButton::clicked, this, [this] { GuardUi([this] { btImportClick(); }); });
  btImport->installEventFilter(this);

  btAdjust = new QToolButton(this);
  btAdjust->setObjectName(QStringLiteral("btAdjust"));
  btAdjust->setText(L("Justera"));
  btAdjust->setPopupMode(QToolButton::MenuButtonPopup);
  btAdjust->setGeometry(776, 214, 76, 24);
  pmAdjust = new QMenu(btAdjust);
  Justerafoto1 = add(pmAdjust, "Justerafoto1", "Justera foto...", &TdlgEditKort::Justerafoto1Click);
  Justerasignatur1 = add(pmAdjust, "Justerasignatur1", "Justera signatur...", &TdlgEditKort::Justerasignatur1Click);
  btAdjust->setMenu(pmAdjust);
  connect(btAdjust, &QToolButton::clicked, this, [this] { GuardUi([this] { Justerafoto1Click(); }); });

  // One menu serves both pictures. Its "image" property must hold the label it was opened on;
  // without it the cast gives null, which matches neither label in miAdjustClick, and nothing
  // happens.
  pmImage = new QMenu(this);
  pmImage->setObjectName(QStringLiteral("pmImage"));
  miAdjust = pmImage->addAction(L("Justera"));
  miAdjust->setObjectName(QStringLiteral("miAdjust"));
  connect(miAdjust, &QAction::triggered, this, [this] {
    GuardUi([this] { miAdjustClick(qobject_cast<QWidget *>(pmImage->property("image").value<QObject *>())); });
  });
  for (QLabel *image : {imPhoto, imSignature}) image->installEventFilter(this);

  // Refills the scanner entries at each opening, before the menu shows.
  connect(Attachments->pmAttachImport, &QMenu::aboutToShow, this, [this] { GuardUi([this] { pmAttachImportPopup(); }); });
}

// The one way a new picture enters the editor here: capture, adjustment and text signatures all
// end in it. It keeps the stored picture, the label and the layout's boxes on both card sides in
// step. Callers pass a non-null image.
void TdlgEditKort::PutPicture(bool photo, const QImage &image) {
  Picture &picture = photo ? photo_ : signature_;
  // The photo is kept as JPEG, the signature as a bitmap.
  picture.setImage(image, photo ? Picture::Kind::Jpeg : Picture::Kind::Bitmap);
  (photo ? imPhoto : imSignature)->setPixmap(QPixmap::fromImage(image));
  FillLayoutControlsAll(photo ? QStringLiteral("34") : QStringLiteral("41"), kLayoutPhotoTag, FrontPanel(pFram),
                        BackPanel(pBak), &picture);
  // Marks the pictures as changed; nothing is written to the database in this method.
  FImChanged = true;
}

// Runs the photo step and the signature step that the kind asks for, skipping a picture whose
// method is NotUsed. The steps are independent: cancelling the photo still leads on to the
// signature.
void TdlgEditKort::CaptureImages(int kind) {
  const CaptureSettings &settings = CurrentCaptureSettings();
  // One dialog object serves both calls. With a split scan the signature is cut from the scan kept
  // by the photo call, so the object must outlive that call and the photo must come first.
  TdlgCapture capture(this);
  if (kind == kCapturePhotoAndSignature || kind == kCapturePhotoOnly) {
    if (settings.photo.method != CaptureMethodCode::NotUsed) {
      // The dialog starts from a copy of the present photo, so a cancelled or empty capture leaves
      // photo_ as it was.
      QImage image = photo_.toImage();
      if (capture.GetImageTw(PhotoCaptureRequest(settings, kind), image) && !image.isNull()) PutPicture(true, image);
    }
    // Handles waiting events so that the new photo can be painted before the signature's capture
    // starts. User input is handled here too, which is one reason why the click handlers keep the
    // button disabled.
    QCoreApplication::processEvents();
  }
  if (kind == kCapturePhotoAndSignature || kind == kCaptureSignatureOnly) {
    if (settings.signature.method != CaptureMethodCode::NotUsed) {
      QImage image = signature_.toImage();
      if (capture.GetImageTw(SignatureCaptureRequest(settings, kind), image) && !image.isNull())
        PutPicture(false, image);
    }
    QCoreApplication::processEvents();
  }
}

void TdlgEditKort::btImportClick() {
  ButtonBusy busy(btImport);
  CaptureImages(kCapturePhotoAndSignature);
}

void TdlgEditKort::Endastfoto1Click() {
  ButtonBusy busy(btImport);
  CaptureImages(kCapturePhotoOnly);
}

void TdlgEditKort::Enadastsignatur1Click() {
  ButtonBusy busy(btImport);
  CaptureImages(kCaptureSignatureOnly);
}

// Works by changing the shared settings, which CaptureImages reads again through
// CurrentCaptureSettings. Asking for one picture alone also rules out a split scan, as that needs
// the kind for both.
void TdlgEditKort::CaptureWithFileMethod(bool photo) {
  // The file method serves this one call; the stored choice stays.
  CaptureKindSettings &settings = photo ? CurrentCaptureSettings().photo : CurrentCaptureSettings().signature;
  const CaptureMethodCode method = settings.method;
  // Puts the method back when the function is left, by return or by exception; otherwise a later
  // SaveCaptureSettings could store File as the workstation's choice.
  struct Restore {
    CaptureMethodCode &target;
    CaptureMethodCode value;
    ~Restore() { target = value; }
  } restore{settings.method, method};
  settings.method = CaptureMethodCode::File;
  CaptureImages(photo ? kCapturePhotoOnly : kCaptureSignatureOnly);
}

void TdlgEditKort::miImportPhotoFileClick() { CaptureWithFileMethod(true); }

void TdlgEditKort::miImportSignatureFileClick() { CaptureWithFileMethod(false); }

// Replaces the present signature at once, without a question, by the printed text.
void TdlgEditKort::Ejskrivkunnig1Click() { PutPicture(false, TextSignature(1)); }

void TdlgEditKort::Kanejunderteckna1Click() { PutPicture(false, TextSignature(2)); }

void TdlgEditKort::miImportSettingsClick() {
  if (ExecuteImportImageSettings(true)) SaveCaptureSettings();
}

// A right click on the button is a short cut to the settings. The button's state is tested here
// because an event filter also sees presses on a disabled widget, as during a capture.
void TdlgEditKort::btImportMouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton && btImport->isEnabled()) miImportSettingsClick();
}

// With the photo on File and the signature NotUsed, for example, "Foto" stays enabled, "Signatur"
// is greyed, and both file entries and their separator disappear.
void TdlgEditKort::PopupMenu1Popup() {
  const CaptureSettings &settings = CurrentCaptureSettings();
  const ImportMenuState state = ImportMenuStateFor(settings.photo.method, settings.signature.method);
  Endastfoto1->setEnabled(state.photoEnabled);
  Enadastsignatur1->setEnabled(state.signatureEnabled);
  miImportPhotoFile->setVisible(state.photoFileShown);
  miImportSignatureFile->setVisible(state.signatureFileShown);
  miImportFileSeparator->setVisible(state.separatorShown);
}

// Crops the picture already held, without a new capture. An empty picture ends it before any
// dialog opens, and a cancelled crop changes nothing because the work is done on a copy. The
// numbers 1 and 2 mean photo and signature, as in CaptureRequest::kind.
void TdlgEditKort::AdjustPicture(bool photo) {
  QImage image = (photo ? photo_ : signature_).toImage();
  if (image.isNull()) return;
  TdlgCapture capture(this);
  if (capture.ReCrop(photo ? 1 : 2, image, QString()) && !image.isNull()) PutPicture(photo, image);
}

void TdlgEditKort::miAdjustClick(QWidget *image) {
  if (image == imPhoto) AdjustPicture(true);
  else if (image == imSignature) AdjustPicture(false);
}

// The view mode is stopped here because miAdjustClick does not look at the mode itself.
void TdlgEditKort::ImFotoDblClick(QWidget *image) {
  if (FMode == kEditView) return;
  miAdjustClick(image);
}

void TdlgEditKort::Justerafoto1Click() { AdjustPicture(true); }

void TdlgEditKort::Justerasignatur1Click() { AdjustPicture(false); }

void TdlgEditKort::pmAttachImportPopup() {
  FillScannerEntries(Attachments->pmAttachImport, [this](const QString &source) {
    GuardUi([this, source] { miAttachTwainDummyClick(source); });
  });
}

// Takes a scan from the chosen source through a PDF file to an attachment. Any result but
// Confirmed, or an empty file name, ends it without adding anything.
void TdlgEditKort::miAttachTwainDummyClick(const QString &source) {
  AttachmentScan scan;
  scan.connection = Connection();
  // Lets the scan ask whether an attachment name is taken, without knowing the attachment page.
  scan.exists = [this](const QString &name) { return Attachments->AttachmentExists(name); };
  scan.params = StoredAttachmentScanParams();
  if (ScanDocument(source, scan) != AttachmentScan::Confirmed) return;
  // The page is written whole; the resolution chosen in the dialog stays.
  const QString file = WriteScanPdf(scan, SetTagValue(QStringLiteral("Margin"), QStringLiteral("0"), scan.returned));
  if (file.isEmpty()) return;
  // Only in these two modes is the attachment stored at once. In the others the file must stay on
  // disk after this call.
  const bool storeNow = FMode == kEditChange || FMode == kEditNewCard;
  Attachments->AddAttachment(file, storeNow);
  // Removed after AddAttachment, which is given the file by its name.
  if (storeNow) QFile::remove(file);
}
