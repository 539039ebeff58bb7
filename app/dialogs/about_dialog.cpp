/*
 * Builds and shows the about box. The constructor lays out the controls with their captions and a
 * drawn default picture, and Setup then fills in the version, picture, addresses and free memory.
 * ShowImAbout runs the two in that order and takes the addresses from the maker's contact data.
 */
#include "app/dialogs/about_dialog.h"

#include "common/ui/dialog_parts.h"
#include "common/ui/maker_contact.h"
#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"
#include "common/text/lang.h"
#include "common/text/rounding.h"
#include "platform/memory_status.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kPictureSize{309, 127};

// The picture shown when the caller gives none: the program's title on a
// blue band.
QPixmap DefaultAboutPicture() {
  QPixmap picture(kPictureSize);
  QPainter painter(&picture);
  // Runs from the top left corner to the bottom right, so the band darkens towards the start of
  // the title.
  QLinearGradient band(0, 0, kPictureSize.width(), kPictureSize.height());
  band.setColorAt(0, QColor(0x1c, 0x3a, 0x6e));
  band.setColorAt(1, QColor(0x6f, 0x9c, 0xd8));
  painter.fillRect(picture.rect(), band);
  QFont font = painter.font();
  font.setPointSize(26);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(picture.rect(), Qt::AlignCenter, ApplicationTitle());
  return picture;
}

}  // namespace

TdlgImAbout::TdlgImAbout(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgImAbout"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Om"));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Image2 = new QLabel(Panel1);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setFixedSize(kPictureSize);
  // A caller's picture of another size is stretched to the fixed 309 by 127 pixels, without
  // keeping its proportions.
  Image2->setScaledContents(true);
  Image2->setPixmap(DefaultAboutPicture());
  auto *panelLayout = new QVBoxLayout(Panel1);
  // One pixel of margin keeps the picture from covering the sunken frame.
  panelLayout->setContentsMargins(1, 1, 1, 1);
  panelLayout->addWidget(Image2);

  // Makes a label owned by the dialog and gives it an object name, by which it can be found.
  const auto label = [this](const QString &name, const QString &text) {
    auto *result = new QLabel(text, this);
    result->setObjectName(name);
    return result;
  };
  laVersion = label(QStringLiteral("laVersion"), QStringLiteral("Version: "));
  laVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  laInfo = label(QStringLiteral("laInfo"), QString());
  laInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  laWeb = label(QStringLiteral("laWeb"), QStringLiteral("Websida:"));
  VogLabel1 = new TLinkLabel(this);
  VogLabel1->setObjectName(QStringLiteral("VogLabel1"));
  // The address is read from the label at the click, so the handler can be set here although Setup
  // fills in the text later. The flag tells the web link (false) from the mail link (true).
  VogLabel1->onClick = [this] { QDesktopServices::openUrl(AboutLinkUrl(false, VogLabel1->text())); };
  laEmail = label(QStringLiteral("laEmail"), QStringLiteral("E-post:"));
  VogLabel2 = new TLinkLabel(this);
  VogLabel2->setObjectName(QStringLiteral("VogLabel2"));
  VogLabel2->onClick = [this] { QDesktopServices::openUrl(AboutLinkUrl(true, VogLabel2->text())); };
  laMemCaption = label(QStringLiteral("laMemCaption"), QStringLiteral("Fysiskt minne tillgängligt:"));
  laMem = label(QStringLiteral("laMem"), QString());
  laMem->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  btOK = NewOkButton(this);

  auto *grid = new QGridLayout(this);
  // The dialog takes the size its layout asks for, so it follows when Setup hides a link row or
  // sets a longer text, and the user cannot resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setVerticalSpacing(4);
  grid->addWidget(Panel1, 0, 0, 1, 2);
  grid->addWidget(laVersion, 1, 0, 1, 2);
  grid->addWidget(laInfo, 2, 0, 1, 2);
  grid->addWidget(laWeb, 3, 0);
  grid->addWidget(VogLabel1, 3, 1);
  grid->addWidget(laEmail, 4, 0);
  grid->addWidget(VogLabel2, 4, 1);
  grid->addWidget(laMemCaption, 5, 0);
  grid->addWidget(laMem, 5, 1);
  grid->addWidget(btOK, 6, 0, 1, 2, Qt::AlignCenter);
  grid->setRowMinimumHeight(6, 40);
  // Spare width goes to the links and the memory figure, while the captions keep their own width.
  grid->setColumnStretch(1, 1);
  // Comes last, when the captions exist. Setup adds the version to laVersion's text as it stands
  // after this call.
  TranslateForm(this, QStringLiteral("VogLabel1;VogLabel2"));
}

void TdlgImAbout::Setup(const QString &version, const QPixmap &picture, const QString &info,
                        bool withDate, const QString &webAddress, const QString &emailAddress) {
  // A null picture keeps the drawn default from the constructor.
  if (!picture.isNull()) Image2->setPixmap(picture);
  // Appends to the caption, so Setup is meant for one call per dialog: "Version: " becomes
  // "Version: 2.1", and a second call would add its version behind that.
  laVersion->setText(laVersion->text() + version);
  // The caller's text wins over the date of the program file. With neither, the label stays empty
  // but keeps its row.
  if (!info.isEmpty())
    laInfo->setText(info);
  else if (withDate)
    laInfo->setText(QStringLiteral("Datum: ") +
                    GetFileDateText(QCoreApplication::applicationFilePath()));
  VogLabel1->setText(webAddress);
  // Caption and link are hidden as a pair, so an empty address leaves no lone caption behind.
  laWeb->setVisible(!webAddress.isEmpty());
  VogLabel1->setVisible(!webAddress.isEmpty());
  VogLabel2->setText(emailAddress);
  laEmail->setVisible(!emailAddress.isEmpty());
  VogLabel2->setVisible(!emailAddress.isEmpty());
  // Read once here; the figure does not change while the dialog is open.
  laMem->setText(PhysicalMemoryText(platform::GetMemoryStatus(0)));
}

bool ShowImAbout(const QString &version, const QPixmap &picture, const QString &info,
                 bool withDate) {
  // Lives on the stack without a parent, so it must be run modally before the function returns.
  TdlgImAbout dialog;
  dialog.Setup(version, picture, info, withDate, MakerWebAddress(), MakerEmailAddress());
  HookModalDialog(&dialog);
  // Says nothing about how the dialog was closed.
  return true;
}
