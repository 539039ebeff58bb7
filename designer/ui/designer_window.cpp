#include "designer/ui/designer_window.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QShowEvent>
#include <QWheelEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QButtonGroup>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include "common/config/program_ini.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/errors.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"
#include "common/text/program_folder.h"
#include "designer/core/barcode_image.h"
#include "designer/core/design_zoom.h"
#include "designer/core/object_groups.h"
#include "designer/ui/legacy_import.h"
#include "designer/ui/linjalx.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_effects.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/rotation.h"
#include "layout_engine/painters/text_painter.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/transparent_rich_edit.h"
#include "layout_engine/view/two_of_five.h"

// The data-field box of interface layouts (kind 131), drawn from its
// object's key text.
class DataFieldBox : public QWidget {
 public:
  DataFieldBox(TMain &window, int objectId, QWidget *parent) : QWidget(parent), window_(window), id_(objectId) {}

 protected:
  void paintEvent(QPaintEvent *) override {
    DesignObject *object = FindDesignObject(window_.designLayout(), id_);
    if (object == nullptr) return;
    const DataFieldMeasures measures = window_.MeasuresFor(*object);
    const int height = DataFieldBoxHeight(*object, measures);
    if (height != object->bounds.height()) {
      object->bounds.setHeight(height);
      resize(width(), height);
      return;
    }
    QPainter painter(this);
    PaintDataFieldBox(painter, *object, size(), measures, Qt::white);
  }

 private:
  TMain &window_;
  int id_;
};

namespace {

// The card panel: the card surface as the print engine draws it.
class CardPanel : public QWidget {
 public:
  explicit CardPanel(TMain &window) : window_(window) {}

 protected:
  void paintEvent(QPaintEvent *event) override {
    QPainter painter(this);
    window_.PaintCardPanel(painter, event->rect());
  }

 private:
  TMain &window_;
};

// The placeholders of photo objects, drawn once.
QImage PhotoPlaceholder() {
  QImage image(120, 160, QImage::Format_RGB32);
  image.fill(QColor(0xE0, 0xE0, 0xE0));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x90, 0x90, 0x90));
  painter.drawEllipse(QRectF(35, 25, 50, 60));
  QPainterPath shoulders;
  shoulders.moveTo(10, 160);
  shoulders.cubicTo(10, 100, 110, 100, 110, 160);
  painter.drawPath(shoulders);
  return image;
}

QImage SignaturePlaceholder() {
  QImage image(200, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x20, 0x20, 0x80), 2));
  QPainterPath scribble;
  scribble.moveTo(10, 40);
  scribble.cubicTo(30, 0, 45, 60, 60, 30);
  scribble.cubicTo(75, 5, 90, 55, 110, 30);
  scribble.cubicTo(130, 10, 150, 50, 190, 25);
  painter.drawPath(scribble);
  return image;
}

QImage LabelledPlaceholder(const QString &text) {
  QImage image(120, 160, QImage::Format_RGB32);
  image.fill(QColor(0xE8, 0xE8, 0xF8));
  QPainter painter(&image);
  painter.setPen(QColor(0x40, 0x40, 0x80));
  painter.drawRect(0, 0, 119, 159);
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(28);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter, text);
  return image;
}

ImageControl *Placeholder(QWidget *parent, const char *name, const QImage &image) {
  auto *control = new ImageControl(parent);
  control->setObjectName(QLatin1String(name));
  control->picture().setImage(image);
  control->resize(image.size());
  control->hide();
  return control;
}

TzrAngle AngleOfDegrees(int degrees) {
  switch (degrees) {
    case 90: return ang90;
    case 180: return ang180;
    case 270: return ang270;
    default: return ang0;
  }
}

// The key text a control shows as its hint.
void SetControlHint(QWidget *control, const QString &keyText);

bool IsImageKind(int kind) {
  return kind == DesignKind::FixedPicture || kind == DesignKind::Photo || kind == DesignKind::BarcodePicture ||
         kind == DesignKind::RichText;
}

}  // namespace

TExShapeAtt::TExShapeAtt(TMain &window, QWidget *card) : QWidget(card), window_(window) {
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
}

void TExShapeAtt::mousePressEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  window_.ShHookMouseDown(this, event->button(), event->modifiers().testFlag(Qt::ShiftModifier), at.x(), at.y());
}

void TExShapeAtt::mouseMoveEvent(QMouseEvent *event) {
  if (event->modifiers().testFlag(Qt::ControlModifier)) return;
  const QPoint at = event->position().toPoint();
  window_.ShHookMouseMove(this, at.x(), at.y());
}

void TExShapeAtt::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::RightButton) window_.ShHookMouseUp(event->button());
}

void TExShapeAtt::setFirstOne(bool on) {
  if (firstOne_ == on) return;
  firstOne_ = on;
  update();
}

void TExShapeAtt::setOrdinal(int ordinal) {
  if (ordinal_ == ordinal) return;
  ordinal_ = ordinal;
  update();
}

void TExShapeAtt::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  PaintSelectionHandle(painter, size(), firstOne_, ordinal_);
}

TMain::TMain(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Main"));
  // The fonts layouts name (Arial, MS Sans Serif, ...) are the print's from
  // the first drawing on.
  installFontSubstitutions();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  BuildMainToolBar();
  layout->addWidget(tbLayoutEdit);
  BuildPropertyPanel();
  layout->addWidget(nbObjVal);

  auto *middle = new QHBoxLayout;
  middle->setSpacing(0);
  BuildObjectToolBar();
  middle->addWidget(ToolBar2);
  for (QToolBar *bar : {tbLayoutEdit, ToolBar2}) ConnectOverflowMenu(bar);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto *grid = new QGridLayout(Panel1);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedHeight(20);
  Panel3 = new QWidget(Panel1);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setFixedWidth(24);
  Linjalx2 = new TLinjalx(Panel2);
  Linjalx2->setObjectName(QStringLiteral("Linjalx2"));
  Linjalx2->setSida(lsTop);
  Linjalx1 = new TLinjalx(Panel3);
  Linjalx1->setObjectName(QStringLiteral("Linjalx1"));
  Linjalx1->setSida(lsLeft);
  ScrollBox1 = new QScrollArea(Panel1);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setBackgroundRole(QPalette::Dark);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  grid->addWidget(Panel2, 0, 0, 1, 2);
  grid->addWidget(Panel3, 1, 0);
  grid->addWidget(ScrollBox1, 1, 1);
  middle->addWidget(Panel1, 1);
  layout->addLayout(middle, 1);
  Panel2->installEventFilter(this);
  Panel3->installEventFilter(this);
  connect(ScrollBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { AlignRulers(); });
  connect(ScrollBox1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { AlignRulers(); });

  paDialog = new QWidget(this);
  paDialog->setObjectName(QStringLiteral("paDialog"));
  auto *foot = new QHBoxLayout(paDialog);
  foot->addStretch(1);
  btOK = new QPushButton(QStringLiteral("OK"), paDialog);
  btOK->setObjectName(QStringLiteral("btOK"));
  btCancel = new QPushButton(QStringLiteral("Avbryt"), paDialog);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  foot->addWidget(btOK);
  foot->addWidget(btCancel);
  layout->addWidget(paDialog);
  paDialog->hide();
  // The status bar: the entry function moves it into Panel18 and hides it.
  Panel18 = new QWidget(paDialog);
  Panel18->setObjectName(QStringLiteral("Panel18"));
  (new QHBoxLayout(Panel18))->setContentsMargins(0, 0, 0, 0);
  foot->insertWidget(0, Panel18);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  layout->addWidget(StatusBar1);
  // Enter belongs to the box or the card that has the focus (a position box
  // applies its value): neither button is the default one.
  for (QPushButton *button : {btOK, btCancel}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(btOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });

  pCard = new CardPanel(*this);
  pCard->setObjectName(QStringLiteral("pCard"));
  pCard->setAccessibleName(QStringLiteral("Layoutyta"));
  ScrollBox1->setWidget(pCard);
  ScrollBox1->hide();

  imBG = new ImageControl(pCard);
  imBG->setObjectName(QStringLiteral("imBG"));
  imBG->setStretch(true);
  // The card's and its background's mouse events are the card surface's.
  pCard->installEventFilter(this);
  imBG->installEventFilter(this);

  // Helpers that are never shown: the placeholders of photo objects and
  // the measuring controls of lists and data fields.
  ImP34 = Placeholder(this, "ImP34", PhotoPlaceholder());
  ImP41 = Placeholder(this, "ImP41", SignaturePlaceholder());
  ImP11 = Placeholder(this, "ImP11", LabelledPlaceholder(QStringLiteral("11")));
  ImDb = Placeholder(this, "ImDb", LabelledPlaceholder(QStringLiteral("DB")));
  lListObject = new QLabel(this);
  lListObject->setObjectName(QStringLiteral("lListObject"));
  lListObject->hide();
  eDataField = new QLineEdit(this);
  eDataField->setObjectName(QStringLiteral("eDataField"));
  eDataField->hide();
  tpreDummy = new TTransparentRichEdit(this);
  tpreDummy->setObjectName(QStringLiteral("tpreDummy"));
  tpreDummy->hide();
  ShHook = new QWidget(this);
  ShHook->setObjectName(QStringLiteral("ShHook"));
  ShHook->hide();
  shMark = new TExShape(pCard);
  shMark->setObjectName(QStringLiteral("shMark"));
  shMark->setPen(QPen(Qt::gray, 1, Qt::DotLine));
  shMark->setBrush(Qt::NoBrush);
  shMark->hide();
  // The key trap: focusable, so it lies out of sight rather than hidden.
  eTrap = new QLineEdit(this);
  eTrap->setObjectName(QStringLiteral("eTrap"));
  eTrap->setMaxLength(1);
  eTrap->setGeometry(-100, -100, 10, 10);
  startTimer = new QTimer(this);
  startTimer->setObjectName(QStringLiteral("Timer1"));
  startTimer->setSingleShot(true);
  startTimer->setInterval(200);
  connect(startTimer, &QTimer::timeout, this, [this] { RefreshAllImages(); });
  ConnectRichTextInPlace();
  BuildCommandObjects();
  // The new-layout commands of each kind and the layout properties.
  const auto command = [this](QAction *action, void (TMain::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { GuardUi([this, handler] { (this->*handler)(); }); });
  };
  command(New1, &TMain::New1Click);
  command(Newmould1, &TMain::Newmould1Click);
  command(NyInterfacelayout2, &TMain::NyInterfacelayout2Click);
  command(NyInterfacelayout1, &TMain::NyInterfacelayout2Click);
  command(NyLista1, &TMain::NyLista1Click);
  command(Nyetikettlayout1, &TMain::Nyetikettlayout1Click);
  command(CardSize1, &TMain::CardSize1Click);
  BuildObjectPopup();
  ConnectCommands();
  // Card surface: keyboard and position boxes.
  BuildSurfaceKeys();
  BuildImagePage();  // the property panel's page "Image" and its connections
  ScrollBox1->viewport()->installEventFilter(this);
  ConnectCardMouse();

  // The window's creation: the rulers and the card appear with a layout.
  Panel2->hide();
  Panel3->hide();
  spOpacity->hide();
  btOpacity->hide();
  laOpacity->hide();
  laOpacityLabel->hide();
  TranslateForm(this, QStringLiteral("lListObject;laBarTestData;LX;LY;LLeft;LTop;LWidth;LHeight;cbFontSize;cbBarType;"
                                     "cbBarCheckType;cbIFFontSize;miRecent1;miRecent2;miRecent3;miRecent4;test1;t1;N01;"
                                     "N501;N1001;N2001;N4001"));
  UpdateToolsEnabled();
  nbObjVal->setCurrentIndex(0);
  HideToolSeparator(false, ToolButton16);
  SetModified(false);
  FExeDir = GetProgramFolder();
  LoadDesignerSettings();
  eTrap->setFocus();
  InitObjectRegistry();
  LoadDataFieldFiles();
  ToolAction(toPhoto)->setVisible(true);
  OpenFromCommandLine(QCoreApplication::arguments().mid(1));
  previewPhoto_ = ImP34->picture().image();
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMain::UpdatePasteEnabled);
  UpdatePasteEnabled();
  AlignRulers();
  resize(900, 600);
}

void TMain::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) startTimer->start();
}

void TMain::done(int result) {
  // Closing: the clipboard is no longer watched, the picture copy goes.
  disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
  startTimer->stop();
  previewPhoto_ = QImage();
  QDialog::done(result);
}

void TMain::LoadDesignerSettings() {
  // A grid step that is no number keeps the default of 1 mm; the log says so.
  const auto grid = [](const char *key) {
    const QString text = ReadIniString(QStringLiteral("Layout Editor"), QLatin1String(key), QStringLiteral("1")).trimmed();
    bool ok = false;
    const double value = QString(text).replace(u',', u'.').toDouble(&ok);
    if (!ok)
      WriteLogFile(QStringLiteral("Layout Editor: %1 \"%2\" är inget tal; 1 används.").arg(QLatin1String(key), text),
                   true, QStringLiteral("log.txt"));
    return ok ? value : 1.0;
  };
  registry_.GridX = grid("GridX");
  registry_.GridY = grid("GridY");
  registry_.LiveUpdate = ReadIniBool(QStringLiteral("Layout Editor"), QStringLiteral("MoveDirect"), false);
}

QList<QToolButton *> TMain::ObjectTools() const {
  QList<QToolButton *> tools;
  for (QAction *action : ToolBar2->actions())
    if (auto *button = qobject_cast<QToolButton *>(ToolBar2->widgetForAction(action))) tools.append(button);
  return tools;
}

void TMain::accept() {
  if (!saveToFile(Ffilsave)) return;
  QDialog::accept();
}

void TMain::AlignRulers() {
  const int h = ScrollBox1->horizontalScrollBar()->value();
  const int v = ScrollBox1->verticalScrollBar()->value();
  const QString hint = layout_.cardHint;
  Linjalx2->setZr(layout_.zoom);
  Linjalx1->setZr(layout_.zoom);
  const QString wid = FindTagValueExact(QStringLiteral("wid"), hint);
  const QString hei = FindTagValueExact(QStringLiteral("hei"), hint);
  Linjalx2->setActiveSz(wid.isEmpty() ? layout_.cardWidth / 4.0 / layout_.zoom : StrToFloatAnySep(wid));
  Linjalx1->setActiveSz(hei.isEmpty() ? layout_.cardHeight / 4.0 / layout_.zoom : StrToFloatAnySep(hei));
  Linjalx2->setGeometry(24 - h, 0, Panel2->width() - 24 + h, Panel2->height());
  Linjalx1->setGeometry(0, -v, Panel3->width(), Panel3->height() + v);
}

void TMain::ShowKindTools() {
  const auto setShown = [](QToolButton *button, bool on) { ToolAction(button)->setVisible(on); };
  setShown(toCard, layout_.isMould);
  setShown(toDataField, layout_.isInterface);
  setShown(tbBarCodeM, !layout_.isInterface);
  setShown(toPhoto, !layout_.isInterface);
}

TMain::~TMain() = default;

bool TMain::OpenLayout(const QString &fileName) {
  // Legacy layouts come in through the designer's import, which may ask for
  // a missing logo and names what it left out.
  const LegacyLayoutImporter engineImport = SetLegacyLayoutImporter(ImportLegacyLayout);
  const OpenOutcome outcome = OpenLayoutDocument(layout_, openState_, fileName);
  SetLegacyLayoutImporter(engineImport);
  if (outcome.result == OpenOutcome::Missing) {
    MsgBox(outcome.message, MB_ICONINFORMATION);
    return false;
  }
  ClearObjectRegistry();
  ClearUndoHistory();
  ShowDesignObjects();
  if (outcome.result == OpenOutcome::Failed) {
    MsgBox(outcome.message, MB_ICONERROR);
    return false;
  }
  for (const QString &message : std::as_const(layout_.messages)) MsgBox(message, MB_ICONWARNING);
  layout_.messages.clear();
  FToolType = 100;
  ToolButton1->setChecked(true);
  ShowLayoutPage();
  ShowKindTools();
  SetModified(false);
  if (isVisible()) RefreshAllImages();
  return true;
}

bool TMain::saveToFile(const QString &fileName) {
  const SaveOutcome outcome = SaveLayoutDocument(layout_, fileName);
  for (const QString &warning : outcome.warnings) MsgBox(warning, MB_ICONWARNING);
  if (!outcome.saved) MsgBox(outcome.error, MB_ICONERROR);
  return outcome.saved;
}

void TMain::ShowDesignObjects() {
  for (const QPointer<TExShapeAtt> &handle : std::as_const(handles_)) delete handle.data();
  handles_.clear();
  for (const QPointer<TTransparentRichEdit> &editor : std::as_const(rtfEditors_)) delete editor.data();
  rtfEditors_.clear();
  for (const QPointer<QWidget> &control : std::as_const(controls_)) delete control.data();
  controls_.clear();
  Fcomponent = 0;

  registry_.Zoom = layout_.zoom;
  pCard->setFixedSize(qMax(1, layout_.cardWidth), qMax(1, layout_.cardHeight));
  ShowBackgroundPicture();
  for (const std::unique_ptr<DesignObject> &object : layout_.objects) AddObjectControl(*object);
  UpdateHandleControls();
  pCard->update();
}

QWidget *TMain::MakeControl(DesignObject &object) {
  switch (object.kind) {
    case DesignKind::FixedText:
    case DesignKind::DataText:
    case DesignKind::Text: {
      auto *label = new TzrRotateLabel(pCard);
      label->setLoading(true);
      label->setGeometry(object.bounds);
      label->setFont(DesignQFont(object.font));
      label->setFontHeight(object.font.height);
      label->FontColor = DesignColour(object.font.color);
      label->Alignment = object.alignment == TextAlign::Right    ? taRightJustify
                         : object.alignment == TextAlign::Center ? taCenter
                                                                 : taLeftJustify;
      label->Layout = object.textLayout == TextLayout::Bottom   ? tlBottom
                      : object.textLayout == TextLayout::Center ? tlCenter
                                                                : tlTop;
      label->setWordWrap(object.wordWrap);
      label->ClipText = object.clipText;
      label->ExtraSpace = object.extraSpace;
      label->Opacity = object.opacity;
      label->setAngle(AngleOfDegrees(object.angle));
      label->setCaption(object.caption);
      label->setLoading(false);
      label->Tag = object.kind;
      label->Hint = object.keyText;
      return label;
    }
    case DesignKind::TwoOfFive: {
      auto *bar = new Tzr2of5(pCard);
      bar->setLoading(true);
      bar->setDesignMode(true);
      bar->setMaxSiffror(object.maxDigits);
      bar->setThickBar(object.thickBar);
      bar->setThinBar(object.thinBar);
      bar->setCheck(object.check);
      bar->setOrientation(object.vertical ? bcVertical : bcHorizontal);
      try {
        bar->setText(object.barText);
      } catch (const ConversionError &) {
        // A text longer than the places is not shown; the line keeps it.
      }
      bar->setGeometry(object.bounds);
      bar->setLoading(false);
      bar->Tag = object.kind;
      bar->Hint = object.keyText;
      return bar;
    }
    case DesignKind::Shape:
    case DesignKind::CardObject: {
      auto *shape = new TExShape(pCard);
      shape->setGeometry(object.bounds);
      if (object.kind == DesignKind::CardObject) {
        shape->setBrush(QBrush(QColor(0x80, 0x80, 0x80), Qt::BDiagPattern));
      } else {
        shape->setShape(TShapeType(object.figure));
        shape->setBrush(object.brushClear ? QBrush(Qt::NoBrush) : QBrush(DesignColour(object.fillColor)));
        shape->setPen(object.penClear ? QPen(Qt::NoPen) : QPen(DesignColour(object.penColor), object.penWidth));
        shape->setOpacity(object.opacity);
      }
      shape->Tag = object.kind;
      shape->Hint = object.keyText;
      return shape;
    }
    case DesignKind::FixedPicture:
    case DesignKind::Photo:
    case DesignKind::BarcodePicture:
    case DesignKind::RichText: {
      auto *image = new ImageControl(pCard);
      image->setGeometry(object.bounds);
      image->setStretch(true);
      image->picture().Tag = object.kind;
      image->picture().Hint = object.keyText;
      // The editor of a rich text lies hidden over its picture.
      if (object.kind == DesignKind::RichText) PairRtfEditor(object, *image);
      LoadPicture(object, *image);
      return image;
    }
    case DesignKind::DataField: {
      auto *box = new DataFieldBox(*this, object.id, pCard);
      box->setGeometry(object.bounds);
      box->setFont(DesignQFont(object.font));
      box->setProperty("designKind", object.kind);
      box->setProperty("tag", object.kind);
      box->setProperty("hint", object.keyText);
      return box;
    }
    default: return nullptr;
  }
}

void TMain::LoadPicture(DesignObject &object, ImageControl &image) {
  Picture &picture = image.picture();
  switch (object.kind) {
    case DesignKind::FixedPicture:
      LoadFixedPicture(layout_, object, picture);
      image.setTransparent(object.transparent);
      break;
    case DesignKind::Photo: {
      const QString knd = FindTagValueExact(QStringLiteral("knd"), object.keyText);
      const ImageControl *placeholder = knd == QLatin1String("41")   ? ImP41
                                        : knd == QLatin1String("11") ? ImP11
                                        : knd == QLatin1String("DB") ? ImDb
                                                                     : ImP34;
      picture.setImage(placeholder->picture().image());
      if (object.pictureAngle != 0) RotateImagePicture(object.pictureAngle, picture);
      image.setTransparent(object.transparent);
      break;
    }
    case DesignKind::BarcodePicture: {
      const QImage bars = DrawBarcodeImage(object.keyText, object.bounds.size());
      if (bars.isNull())
        picture.clear();
      else
        picture.setImage(bars, Picture::Kind::Png);
      break;
    }
    case DesignKind::RichText: RefreshRtfPicture(&image); break;
    default: break;
  }
  image.update();
}

QWidget *TMain::ControlOf(int objectId) const { return controls_.value(objectId).data(); }

DesignObject *TMain::ObjectOfControl(const QWidget *control) {
  if (control == nullptr) return nullptr;
  for (auto it = controls_.cbegin(); it != controls_.cend(); ++it)
    if (it.value().data() == control) return FindDesignObject(layout_, it.key());
  return nullptr;
}

void TMain::InitObjectRegistry() {
  registry_.InitObjectRegistry(&layout_, [this] {
    UpdateHandleControls();
    ShHookDragDrop();
  });
}

QWidget *TMain::AddObjectControl(DesignObject &object) {
  QWidget *control = MakeControl(object);
  if (control == nullptr) return nullptr;
  controls_.insert(object.id, control);
  control->installEventFilter(this);
  control->setMouseTracking(true);
  control->setVisible(object.visible);
  control->setEnabled(object.enabled);
  control->raise();
  UpdateHandleControls();
  return control;
}

void TMain::UpdateControlHint(int objectId) {
  if (const DesignObject *object = FindDesignObject(layout_, objectId)) SetControlHint(ControlOf(objectId), object->keyText);
}

void TMain::ClearObjectRegistry() {
  registry_.ClearObjectRegistry();
  UpdateHandleControls();
}

void TMain::SelectObject(int objectId) {
  registry_.SelectObject(objectId);
  UpdateHandleControls();
}

void TMain::DeselectObject(int objectId) {
  registry_.DeselectObject(objectId);
  UpdateHandleControls();
}

void TMain::DeleteSelectedObjects() {
  for (int id : registry_.DeleteSelectedObjects()) {
    delete rtfEditors_.take(id).data();
    delete controls_.take(id).data();
    delete handles_.take(id).data();
    if (Fcomponent == id) Fcomponent = 0;
  }
}

void TMain::SelectGroupOf(int objectId) {
  const DesignObject *object = FindDesignObject(layout_, objectId);
  if (object == nullptr) return;
  for (int id : GroupMembersOf(layout_, *object)) SelectObject(id);
}

bool TMain::IsSelectedOrHandle(const QWidget *control) const {
  if (control == nullptr) return false;
  for (const QPointer<TExShapeAtt> &handle : handles_)
    if (handle.data() == control) return true;
  for (auto it = controls_.cbegin(); it != controls_.cend(); ++it)
    if (it.value().data() == control) return registry_.IsSelected(it.key());
  return false;
}

QList<TExShapeAtt *> TMain::HandleControls() const {
  QList<TExShapeAtt *> result;
  for (const SelectionHandle &entry : registry_.Handles()) result.append(handles_.value(entry.objectId).data());
  return result;
}

void TMain::UpdateHandleControls() {
  QSet<int> selected;
  for (const SelectionHandle &entry : registry_.Handles()) {
    selected.insert(entry.objectId);
    QPointer<TExShapeAtt> &handle = handles_[entry.objectId];
    if (handle.isNull()) {
      handle = new TExShapeAtt(*this, pCard);
      handle->objectId = entry.objectId;
      handle->hide();
    }
    handle->setGeometry(entry.bounds);
    handle->setFirstOne(entry.FirstOne);
    handle->setOrdinal(ObjectOrdinal(layout_, entry.objectId));
    handle->raise();
    handle->show();
  }
  for (auto it = handles_.begin(); it != handles_.end();) {
    if (selected.contains(it.key())) {
      ++it;
      continue;
    }
    // Later: the handle may be the one whose press is being handled.
    if (TExShapeAtt *handle = it.value().data()) {
      handle->hide();
      handle->deleteLater();
    }
    it = handles_.erase(it);
  }
}

void TMain::HandleMouseDown(TExShapeAtt *handle, bool shift, int x, int y) {
  registry_.HandleMouseDown(registry_.RegistryIndexOf(handle->objectId), shift, x, y);
  UpdateHandleControls();
}

void TMain::HandleMouseMove(TExShapeAtt *handle, int x, int y) {
  const int index = registry_.RegistryIndexOf(handle->objectId);
  if (!registry_.DragActive) {
    handle->setCursor(registry_.HandleHover(index, x, y));
    return;
  }
  registry_.HandleMouseMove(index, x, y);
  UpdateHandleControls();
  if (registry_.LiveUpdate) SyncSelectionControls();
}

void TMain::HandleMouseUp() {
  const bool openEditor = registry_.HandleMouseUp();
  SyncSelectionControls();
  if (openEditor) PlaceRtfEditor(registry_.SelectedObjectAt(0), true);
}

void TMain::SyncSelectionControls() {
  for (const SelectionHandle &entry : registry_.Handles())
    if (DesignObject *object = FindDesignObject(layout_, entry.objectId)) PlaceControl(*object);
  if (registry_.SelectionCount() == 1) {
    const DesignObject *object = FindDesignObject(layout_, registry_.SelectedObjectAt(0));
    if (object != nullptr && object->kind == DesignKind::RichText) PlaceRtfEditor(object->id, false);
  }
  UpdateHandleControls();
}

void TMain::PlaceControl(DesignObject &object) {
  QWidget *control = ControlOf(object.id);
  if (control == nullptr || control->geometry() == object.bounds) return;
  control->setGeometry(object.bounds);
  if (object.kind == DesignKind::BarcodePicture)
    LoadPicture(object, *static_cast<ImageControl *>(control));
}

TTransparentRichEdit *TMain::RtfEditorOf(int objectId) const { return rtfEditors_.value(objectId).data(); }

void TMain::PlaceRtfEditor(int objectId, bool show) {
  TTransparentRichEdit *editor = RtfEditorOf(objectId);
  const DesignObject *object = FindDesignObject(layout_, objectId);
  if (editor == nullptr || object == nullptr) return;
  editor->setGeometry(object->bounds);
  if (show && !editor->isVisible()) {
    editor->show();
    editor->raise();
  }
}

namespace {

// The key text a control shows as its hint.
void SetControlHint(QWidget *control, const QString &keyText) {
  if (auto *label = dynamic_cast<TzrRotateLabel *>(control)) label->Hint = keyText;
  else if (auto *bar = dynamic_cast<Tzr2of5 *>(control)) bar->Hint = keyText;
  else if (auto *shape = dynamic_cast<TExShape *>(control)) shape->Hint = keyText;
  else if (auto *image = dynamic_cast<ImageControl *>(control)) image->picture().Hint = keyText;
  else if (control != nullptr) control->setProperty("hint", keyText);
}

}  // namespace

void TMain::AlignSelection(int code) {
  if (code == 4012)
    registry_.AlignTextBaselines([this](const DesignObject &object) { return PrintFontAscent(object); });
  else
    registry_.AlignSelection(code);
  SyncSelectionControls();
}

void TMain::SetSelectionGroup(bool on) {
  ::SetSelectionGroup(
      layout_, registry_, on, [this](const DesignObject &object) { return PrintTextWidth(object); },
      [this](const DesignObject &object) { return PrintFontAscent(object); });
  for (const std::unique_ptr<DesignObject> &object : layout_.objects) {
    PlaceControl(*object);
    SetControlHint(ControlOf(object->id), object->keyText);
  }
  BringSelectionToFront();
}

void TMain::SendSelectionToBack() {
  ::SendSelectionToBack(layout_, registry_);
  RestackControls();
}

void TMain::SendSelectionBackOneStep() {
  ::SendSelectionBackOneStep(layout_, registry_);
  RestackControls();
}

void TMain::BringSelectionToFront() {
  ::BringSelectionToFront(layout_, registry_);
  RestackControls();
}

void TMain::BringSelectionForwardOneStep() {
  ::BringSelectionForwardOneStep(layout_, registry_);
  RestackControls();
}

void TMain::RestackControls() {
  for (const std::unique_ptr<DesignObject> &object : layout_.objects)
    if (QWidget *control = ControlOf(object->id)) control->raise();
  imBG->lower();
  UpdateHandleControls();
}

bool TMain::SetDesignerZoom(int percent) {
  if (!::SetDesignerZoom(layout_, percent)) return false;
  registry_.Zoom = layout_.zoom;
  pCard->setFixedSize(qMax(1, layout_.cardWidth), qMax(1, layout_.cardHeight));
  imBG->setGeometry(0, 0, pCard->width(), pCard->height());
  for (const std::unique_ptr<DesignObject> &object : layout_.objects) {
    QWidget *control = ControlOf(object->id);
    if (control == nullptr) continue;
    control->setGeometry(object->bounds);
    if (auto *label = dynamic_cast<TzrRotateLabel *>(control)) label->setFontHeight(object->font.height);
    if (auto *shape = dynamic_cast<TExShape *>(control); shape && object->kind == DesignKind::Shape && !object->penClear)
      shape->setPen(QPen(DesignColour(object->penColor), object->penWidth));
    if (auto *image = dynamic_cast<ImageControl *>(control)) {
      const bool metafile = object->kind == DesignKind::FixedPicture &&
                            IsMetafileName(FindTagValueExact(QStringLiteral("fln"), object->keyText));
      if (metafile)
        LoadMetafileObject(layout_.logos, *object, image->picture());
      else if (object->kind == DesignKind::BarcodePicture)
        LoadPicture(*object, *image);
      image->update();
    }
    if (TTransparentRichEdit *editor = RtfEditorOf(object->id)) editor->setGeometry(object->bounds);
  }
  registry_.SyncHandlesToObjects();
  UpdateHandleControls();
  AlignRulers();
  pCard->update();
  return true;
}

void TMain::RefreshImageObject(int objectId) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  auto *image = dynamic_cast<ImageControl *>(ControlOf(objectId));
  if (object == nullptr || image == nullptr) return;
  TExShapeAtt *handle = handles_.value(objectId).data();
  if (handle != nullptr) handle->hide();
  switch (object->kind) {
    case DesignKind::FixedPicture:
    case DesignKind::Photo:
      image->picture().Hint = object->keyText;
      MakeImageAdvancedDisplay(*image, QString(), true);
      image->update();
      break;
    case DesignKind::BarcodePicture:
    case DesignKind::RichText: LoadPicture(*object, *image); break;
    default: break;
  }
  if (handle != nullptr) handle->show();
}

void TMain::RefreshSelectedImages(int objectId) {
  if (objectId != 0) {
    RefreshImageObject(objectId);
    return;
  }
  for (const SelectionHandle &entry : registry_.Handles()) RefreshImageObject(entry.objectId);
}

void TMain::RefreshAllImages() {
  for (const std::unique_ptr<DesignObject> &object : layout_.objects)
    if (IsImageKind(object->kind)) RefreshImageObject(object->id);
}

void TMain::KeepPictureProportions(int objectId, bool withHandle) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  auto *image = dynamic_cast<ImageControl *>(ControlOf(objectId));
  if (object == nullptr || image == nullptr) return;
  if (!::KeepPictureProportions(*object, image->picture().size())) return;
  image->setGeometry(object->bounds);
  if (object->kind == DesignKind::FixedPicture &&
      IsMetafileName(FindTagValueExact(QStringLiteral("fln"), object->keyText)))
    LoadMetafileObject(layout_.logos, *object, image->picture());
  if (withHandle) {
    registry_.SyncHandlesToObjects();
    UpdateHandleControls();
  }
}

void TMain::KeepCurrentPictureProportions() {
  if (Fcomponent != 0) KeepPictureProportions(Fcomponent, false);
}

void TMain::SetBackgroundImage(const QString &reference) {
  // "etik" and "list" draw the sheet or list page of the layout's kind.
  ::SetBackgroundImage(layout_, reference);
  ShowBackgroundPicture();
}

void TMain::ClearBackgroundPicture() {
  imBG->picture().clear();
  imBG->update();
}

void TMain::ShowBackgroundPicture() {
  imBG->setGeometry(0, 0, pCard->width(), pCard->height());
  imBG->lower();
  ClearBackgroundPicture();
  if (layout_.isLabel || layout_.isList) {
    DrawSheetBackground();
    return;
  }
  if (!layout_.backgroundShown || layout_.background.isEmpty()) return;
  const QString stored = QStringLiteral("bgb_") + layout_.background;
  if (!LoadStreamLogo(layout_.logos, imBG->picture(), imBG->size(), stored))
    LoadImageIntoPicture(imBG->picture(), ResolvePathNoCase(layout_.backgroundFile));
  imBG->update();
}

DataFieldMeasures TMain::MeasuresFor(const DesignObject &object) const {
  DataFieldMeasures measures;
  const QFont font = DesignQFont(object.font);
  eDataField->setFont(font);
  measures.editHeight = eDataField->sizeHint().height();
  lListObject->setFont(font);
  lListObject->setText(QStringLiteral("Ag"));
  measures.captionHeight = lListObject->sizeHint().height();
  return measures;
}

bool TMain::eventFilter(QObject *watched, QEvent *event) {
  // The design objects' controls are drawn by the card surface beneath them.
  if (event->type() == QEvent::Paint && SuppressesPaint(watched)) return true;
  // The rulers follow their panels' sizes.
  if (CardMouseEvent(watched, event)) return true;
  if ((watched == Panel2 || watched == Panel3) && event->type() == QEvent::Resize) AlignRulers();
  if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
    const auto *wheel = static_cast<QWheelEvent *>(event);
    FormMouseWheel(wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x(),
                   wheel->modifiers().testFlag(Qt::ShiftModifier));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
