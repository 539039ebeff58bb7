/*
 * Builds two fixed-size modal dialogs in code, one for the defaults of a new card and one for the
 * issuer's logo and name rows. Each constructor creates its widgets, copies the shared settings
 * state into them, runs its refresh method once by hand and connects the signals afterwards, so
 * filling in the values triggers no handler. Edits stay in the widgets until OK writes them back
 * to that state. The permit number goes another way: it is read through the database connection
 * and stored through it when its text has changed.
 */
#include "records/settings/settings_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/rounding.h"
#include "database/card_data/card_numbers.h"
#include "database/register/data_module.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_loading.h"
#include "records/settings/new_card_settings.h"

namespace {

// Card statuses whose icons the status list shows: not yet printed (ready
// for production) and application.
constexpr int kReadyStatusIcon = 2;
constexpr int kApplicationStatusIcon = 5;

// The new widget is a child of parent, so Qt deletes it with the dialog and nobody else may free
// it. The geometry is relative to that parent, which is why controls inside a group box start
// again near 10, 20.
template <typename Widget>
Widget *Make(QWidget *parent, const char *name, const QRect &geometry) {
  auto *widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

template <typename Widget>
Widget *MakeWithText(QWidget *parent, const char *name, const QString &text, const QRect &geometry) {
  auto *widget = Make<Widget>(parent, name, geometry);
  widget->setText(text);
  return widget;
}

// Needed beside MakeWithText because a QGroupBox has setTitle and no setText.
QGroupBox *Group(QWidget *parent, const char *name, const QString &title, const QRect &geometry) {
  auto *group = Make<QGroupBox>(parent, name, geometry);
  group->setTitle(title);
  return group;
}

// Reads the dialog's width, so setFixedSize has to come first: at width 460 the right edge is 452,
// OK starts at 292 and Cancel at 377. Only Cancel is connected here; each dialog connects OK
// itself because it has its own values to store. With autoDefault off, Enter reaches OK even while
// Cancel has the focus.
void AddOkCancel(QDialog *dialog, int top, QPushButton **ok, QPushButton **cancel) {
  const int right = dialog->width() - 8;
  *ok = MakeWithText<QPushButton>(dialog, "btOK", QStringLiteral("OK"), QRect(right - 160, top, 75, 25));
  (*ok)->setDefault(true);
  *cancel = MakeWithText<QPushButton>(dialog, "btCancel", QStringLiteral("Avbryt"), QRect(right - 75, top, 75, 25));
  (*cancel)->setAutoDefault(false);
  QObject::connect(*cancel, &QPushButton::clicked, dialog, [dialog] { GuardUi([dialog] { dialog->reject(); }); });
}

}  // namespace

// --- TdlgSettingsNew ---------------------------------------------------------------

TdlgSettingsNew::TdlgSettingsNew(DbConnection &connection, QWidget *parent)
    : QDialog(parent), connection_(connection) {
  setObjectName(QStringLiteral("dlgSettingsNew"));
  setWindowTitle(QStringLiteral("Inställningar vid nytt kort"));
  setFixedSize(460, 304);

  gbCounter = Group(this, "gbCounter", QStringLiteral("Löpnummerräknare"), QRect(8, 8, 206, 104));
  ckCounter = MakeWithText<QCheckBox>(gbCounter, "ckCounter", QStringLiteral("Aktivera"), QRect(10, 22, 180, 20));
  lTillstnr = MakeWithText<QLabel>(gbCounter, "lTillstnr", QStringLiteral("Nästa nummer"), QRect(10, 48, 180, 16));
  etillstnr = Make<QLineEdit>(gbCounter, "etillstnr", QRect(10, 68, 100, 24));
  btTillstnr = MakeWithText<QPushButton>(gbCounter, "btTillstnr", QStringLiteral("Hämta"), QRect(116, 67, 78, 26));
  // A push button in a dialog becomes the default button while it has the focus; turning that off
  // keeps Enter on OK.
  btTillstnr->setAutoDefault(false);

  gbStatus = Group(this, "gbStatus", QStringLiteral("Status"), QRect(222, 8, 230, 104));
  cbNewCardStatus = Make<QComboBox>(gbStatus, "cbNewCardStatus", QRect(10, 24, 210, 26));
  const TfrmDB *module = frmDB();
  // The order of the two items is part of the stored setting: btOKClick saves the index itself,
  // and ckCounterClick tests for index 1. The icons come from the data module; without one the
  // items appear with an empty icon.
  cbNewCardStatus->addItem(module ? module->ilStatus.Icon(kReadyStatusIcon) : QIcon(),
                           QStringLiteral("Klart för tillverkning"));
  cbNewCardStatus->addItem(module ? module->ilStatus.Icon(kApplicationStatusIcon) : QIcon(), QStringLiteral("Ansökan"));
  ckAlwaysCnr = MakeWithText<QCheckBox>(gbStatus, "ckAlwaysCnr", QStringLiteral("Kortnummer vid ansökan"),
                                        QRect(10, 62, 210, 20));

  // Radio buttons with the same parent exclude each other, so the group box is what keeps this
  // pair independent of the pair in gbGiltTom.
  gbGiltFrom = Group(this, "gbGiltFrom", QStringLiteral("Tillverkningsdatum"), QRect(8, 120, 206, 76));
  rbGiltFromDagens = MakeWithText<QRadioButton>(gbGiltFrom, "rbGiltFromDagens", QStringLiteral("Dagens datum"),
                                                QRect(10, 22, 186, 20));
  rbGiltFromSenast = MakeWithText<QRadioButton>(gbGiltFrom, "rbGiltFromSenast", QStringLiteral("Senast använda"),
                                                QRect(10, 46, 186, 20));

  gbGiltTom = Group(this, "gbGiltTom", QStringLiteral("Giltigt tom"), QRect(222, 120, 230, 76));
  // The run of spaces is the room for the months field, so its length decides how wide eGilt
  // becomes.
  const QString untilCaption = QStringLiteral("Tillv.datum +           månader");
  rbGiltTomDagens = MakeWithText<QRadioButton>(gbGiltTom, "rbGiltTomDagens", untilCaption, QRect(10, 20, 210, 24));
  rbGiltTomSenast = MakeWithText<QRadioButton>(gbGiltTom, "rbGiltTomSenast", QStringLiteral("Senast använda"),
                                               QRect(10, 46, 186, 20));
  // The months field sits in the gap of the caption.
  const QFontMetrics metrics(rbGiltTomDagens->font());
  // The caption starts after the button's own x of 10, the round indicator and the style's
  // spacing. Both widths depend on the current style, so they are asked for rather than fixed.
  const int textStart = 10 + style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, rbGiltTomDagens) +
                        style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, rbGiltTomDagens);
  const int gapStart = textStart + metrics.horizontalAdvance(QStringLiteral("Tillv.datum + "));
  const int gapEnd = textStart + metrics.horizontalAdvance(untilCaption.left(untilCaption.indexOf(QStringLiteral("månader"))));
  // The field ends 2 pixels before the word after the gap, but is at least 28 pixels wide, so that
  // a narrow font still leaves room for the digits.
  eGilt = Make<QSpinBox>(gbGiltTom, "eGilt", QRect(gapStart, 20, qMax(gapEnd - gapStart - 2, 28), 24));
  eGilt->setButtonSymbols(QAbstractSpinBox::NoButtons);
  // Has to come before setValue below: a spin box clamps to its current range, which by default
  // ends at 99.
  eGilt->setRange(0, kMaxValidUntilMonths);
  eGilt->setAlignment(Qt::AlignRight);

  gbAutoFill = Group(this, "gbAutoFill", QStringLiteral("Skrivhjälp (vid ny person)"), QRect(8, 204, 206, 52));
  ckAutoFill = MakeWithText<QCheckBox>(gbAutoFill, "ckAutoFill", QStringLiteral("Fyll på text"), QRect(10, 24, 186, 20));
  gbUpdate = Group(this, "gbUpdate", QStringLiteral("Uppdatering"), QRect(222, 204, 230, 52));
  ckCheckForUpdate = MakeWithText<QCheckBox>(gbUpdate, "ckCheckForUpdate",
                                             QStringLiteral("Leta efter uppdatering vid start"), QRect(10, 24, 214, 20));
  AddOkCancel(this, 268, &btOK, &btCancel);

  // The values.
  const NewCardSettings &s = NewCardSettingsState();
  ckCounter->setChecked(s.counterOn);
  // Remembers the number as first shown; btOKClick compares with it, so an untouched field causes
  // no write to the counter.
  shownNumber_ = PeekNextPermitNumber(connection_);
  etillstnr->setText(shownNumber_);
  // A stored status other than 1 is shown as the first entry, and OK then stores it as 0.
  cbNewCardStatus->setCurrentIndex(s.newCardStatus == 1 ? 1 : 0);
  ckAlwaysCnr->setChecked(s.numberAtApplication);
  (s.validFromRule == 1 ? rbGiltFromSenast : rbGiltFromDagens)->setChecked(true);
  (s.validUntilRule == 1 ? rbGiltTomSenast : rbGiltTomDagens)->setChecked(true);
  eGilt->setValue(s.validUntilMonths);
  ckAutoFill->setChecked(s.autoFill);
  ckCheckForUpdate->setChecked(s.checkForUpdate);
  // No signal is connected yet, so the enabled states have to be set once by hand from the values
  // just filled in.
  ckCounterClick();

  connect(ckCounter, &QCheckBox::toggled, this, [this] { GuardUi([this] { ckCounterClick(); }); });
  // The status decides with the counter whether ckAlwaysCnr is enabled, so both controls run the
  // same method.
  connect(cbNewCardStatus, &QComboBox::currentIndexChanged, this, [this] { GuardUi([this] { ckCounterClick(); }); });
  connect(btTillstnr, &QPushButton::clicked, this, [this] { GuardUi([this] { btTillstnrClick(); }); });
  connect(btOK, &QPushButton::clicked, this, [this] {
    GuardUi([this] {
      if (btOKClick()) accept();
    });
  });
  TranslateForm(this, QString());
}

// Recomputes all four enabled states from the current controls, so it can be called at any time
// and in any order. ckAlwaysCnr needs both the counter switched on and the application status,
// index 1. Disabling it leaves its check mark as it was.
void TdlgSettingsNew::ckCounterClick() {
  const bool on = ckCounter->isChecked();
  lTillstnr->setEnabled(on);
  etillstnr->setEnabled(on);
  btTillstnr->setEnabled(on);
  ckAlwaysCnr->setEnabled(on && cbNewCardStatus->currentIndex() == 1);
}

// The suggestion only goes into the edit field, and only after a Yes; the counter itself is not
// stored before OK. An empty suggestion means that no free number was found.
void TdlgSettingsNew::btTillstnrClick() {
  const QString number = SuggestNextPermitNumber(connection_);
  if (number.isEmpty()) {
    MsgInfo(LangText(QStringLiteral("Kunde inte hitta ledigt nummer."), QStringLiteral("Kunde inte hitta ledigt nummer.")));
    return;
  }
  const QString question = LangText(QStringLiteral("Nästa lediga nummer som hittades är "),
                                    QStringLiteral("Nästa lediga nummer som hittades är ")) +
                           number + LangText(QStringLiteral(". Vill du använda det?"), QStringLiteral(". Vill du använda det?"));
  if (MsgBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) etillstnr->setText(number);
}

bool TdlgSettingsNew::btOKClick() {
  // The counter goes first: when it cannot be stored nothing is taken over.
  if (etillstnr->text() != shownNumber_) {
    SetLastPermitNumber(connection_, etillstnr->text());
    // Moves the comparison value along, so that another call with the same text does not store the
    // counter again.
    shownNumber_ = etillstnr->text();
  }
  NewCardSettings &s = NewCardSettingsState();
  s.validFromRule = rbGiltFromSenast->isChecked() ? 1 : 0;
  s.validUntilRule = rbGiltTomSenast->isChecked() ? 1 : 0;
  s.validUntilMonths = eGilt->value();
  s.newCardStatus = cbNewCardStatus->currentIndex();
  s.counterOn = ckCounter->isChecked();
  // A disabled box says nothing about the user's choice, so the earlier setting is kept and
  // returns when the counter and the application status are chosen again.
  if (ckAlwaysCnr->isEnabled()) s.numberAtApplication = ckAlwaysCnr->isChecked();
  s.autoFill = ckAutoFill->isChecked();
  s.checkForUpdate = ckCheckForUpdate->isChecked();
  return true;
}

bool ExecuteSettingsNew() {
  TfrmDB *module = frmDB();
  if (!module || !module->ADOConnection1.isOpen()) return false;
  // The dialog holds a reference to the module's connection, so the module has to outlive it.
  TdlgSettingsNew dialog(module->ADOConnection1);
  return HookModalDialog(&dialog) == QDialog::Accepted;
}

// --- TdlgSettingsIssuer -------------------------------------------------------------

TdlgSettingsIssuer::TdlgSettingsIssuer(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSettingsIssuer"));
  setWindowTitle(QStringLiteral("Utfärdare"));
  setFixedSize(452, 276);

  lKLogo = MakeWithText<QLabel>(this, "lKLogo", QStringLiteral("Sökväg till kommunlogo"), QRect(8, 8, 300, 16));
  eKLogo = Make<QLineEdit>(this, "eKLogo", QRect(8, 26, 404, 24));
  btKLogo = MakeWithText<QToolButton>(this, "btKLogo", QStringLiteral("..."), QRect(416, 26, 28, 24));
  lKRad = MakeWithText<QLabel>(this, "lKRad", QStringLiteral("Kommunens namn"), QRect(8, 58, 300, 16));
  eKRad1 = Make<QLineEdit>(this, "eKRad1", QRect(8, 76, 436, 24));
  eKRad2 = Make<QLineEdit>(this, "eKRad2", QRect(8, 104, 436, 24));
  paPreview = Make<QFrame>(this, "paPreview", QRect(8, 138, 436, 92));
  paPreview->setFrameShape(QFrame::StyledPanel);
  // Without this the frame would not paint the white window colour set in the palette below.
  paPreview->setAutoFillBackground(true);
  QPalette white = paPreview->palette();
  white.setColor(QPalette::Window, Qt::white);
  paPreview->setPalette(white);
  // Starts with width 0, which UpdatePreview reads as "no logo yet"; the height of 80 stays and
  // sets the scale of each picture.
  ImKLogo = Make<ImageControl>(paPreview, "ImKLogo", QRect(6, 6, 0, 80));
  ImKLogo->setStretch(true);
  lPreviewRad1 = Make<QLabel>(paPreview, "lPreviewRad1", QRect(12, 22, 410, 20));
  lPreviewRad2 = Make<QLabel>(paPreview, "lPreviewRad2", QRect(12, 46, 410, 20));
  QFont bold = lPreviewRad1->font();
  bold.setBold(true);
  lPreviewRad1->setFont(bold);
  AddOkCancel(this, 242, &btOK, &btCancel);

  const IssuerSettings &s = IssuerSettingsState();
  eKLogo->setText(s.logo);
  eKRad1->setText(s.row1);
  eKRad2->setText(s.row2);
  UpdatePreview();

  for (QLineEdit *edit : {eKLogo, eKRad1, eKRad2})
    connect(edit, &QLineEdit::textChanged, this, [this] { GuardUi([this] { UpdatePreview(); }); });
  connect(btKLogo, &QToolButton::clicked, this, [this] { GuardUi([this] { btKLogoClick(); }); });
  connect(btOK, &QPushButton::clicked, this, [this] {
    GuardUi([this] {
      IssuerSettings &issuer = IssuerSettingsState();
      issuer.row1 = eKRad1->text();
      issuer.row2 = eKRad2->text();
      const QString logo = eKLogo->text();
      // An empty path is stored as no logo. Otherwise the setting receives what TakeOverLogo
      // returns, not the text of the field.
      issuer.logo = logo.isEmpty() ? QString() : TakeOverLogo(ExpandRelativePath(logo));
      accept();
    });
  });
  TranslateForm(this, QString());
}

void TdlgSettingsIssuer::btKLogoClick() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Open;
  request.caption = QStringLiteral("Öppna logotyp");
  request.folder = GetProgramFolder();
  request.filter = QStringLiteral("Bilder (*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff *.wmf *.emf);;Alla filer (*)");
  const QStringList files = HookChooseFiles(request);
  // A cancelled chooser gives an empty list and leaves the path alone. Setting the text fires
  // textChanged, which refreshes the preview.
  if (!files.isEmpty()) eKLogo->setText(files.first());
}

// Runs on each keystroke in the three edits. The picture is loaded only when the path differs from
// shownLogo_, so typing in the name rows does not read the file again. A path that names no file,
// as while it is being typed, leaves the last picture standing.
void TdlgSettingsIssuer::UpdatePreview() {
  const QString path = eKLogo->text();
  if (!path.isEmpty() && path != shownLogo_) {
    const QString file = ResolvePathNoCase(ExpandRelativePath(path));
    if (QFileInfo(file).isFile() && LoadImageIntoControl(*ImKLogo, file)) {
      // Set only after a successful load, so a path that failed is tried again at the next change.
      shownLogo_ = path;
      // The preview's height, the picture's proportions.
      const QSize size = ImKLogo->picture().size();
      const int height = ImKLogo->height();
      // A picture of 300 x 150 at height 80 becomes 300 * 80 / 150 = 160 wide. The test for height
      // 0 avoids a division by zero.
      const int width = size.height() > 0 ? int(RoundHalfEven(double(size.width()) * height / size.height())) : 0;
      ImKLogo->resize(width, height);
      ImKLogo->update();
    }
  }
  // The text rows start 10 pixels right of the logo: with a width of 160 that is 6 + 160 + 10 =
  // 176, which leaves 436 - 176 - 6 = 254 for the labels. Without a logo they start at 12.
  const int textLeft = ImKLogo->width() > 0 ? ImKLogo->x() + ImKLogo->width() + 10 : 12;
  for (QLabel *label : {lPreviewRad1, lPreviewRad2}) label->setGeometry(textLeft, label->y(), paPreview->width() - textLeft - 6, label->height());
  lPreviewRad1->setText(eKRad1->text());
  lPreviewRad2->setText(eKRad2->text());
}

bool ExecuteSettingsIssuer() {
  TdlgSettingsIssuer dialog;
  HookModalDialog(&dialog);
  return true;
}
