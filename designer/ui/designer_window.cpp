/*
 * Puts the designer's dialog together around its document and takes it apart again. The
 * constructor builds the widgets first, then the tool-bar state, the card input and the two
 * command classes, each of which is given references to parts made before it; the commands are
 * connected once all of these exist. Settings and data-field files are loaded before a layout
 * named on the command line is opened. Opening and saving are passed on to layoutCommands. Closing
 * with OK saves first, and every close through done stops the timer and the clipboard watch.
 */
#include "designer/ui/designer_window.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/text/lang.h"
#include "common/text/program_folder.h"
#include "designer/ui/card_input.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_commands.h"
#include "designer/ui/layout_commands.h"
#include "designer/ui/property_panel.h"
#include "designer/ui/ruler_view.h"
#include "designer/ui/tool_bar_state.h"
#include "layout_engine/painters/text_painter.h"
#include "layout_engine/view/transparent_rich_edit.h"

TMain::TMain(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Main"));
  // The fonts layouts name (Arial, MS Sans Serif, ...) are the print's from
  // the first drawing on.
  installFontSubstitutions();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The views, the tool bars and the rest in the order they follow each
  // other in the focus chain.
  pCard = new TCardSurface(document_);
  BuildMainToolBar();
  layout->addWidget(tbLayoutEdit);
  nbObjVal = new TPropertyPanel(document_, *pCard, this);
  layout->addWidget(nbObjVal);
  auto *middle = new QHBoxLayout;
  middle->setSpacing(0);
  BuildObjectToolBar();
  middle->addWidget(ToolBar2);
  for (QToolBar *bar : {tbLayoutEdit, ToolBar2}) ConnectOverflowMenu(bar);
  BuildLayoutPage();
  middle->addWidget(Panel1, 1);
  layout->addLayout(middle, 1);
  BuildFoot();
  layout->addWidget(paDialog);
  layout->addWidget(StatusBar1);
  // The scroll area becomes the card's owner here, so deleting ScrollBox1 in the destructor
  // deletes the card as well.
  ScrollBox1->setWidget(pCard);
  ScrollBox1->hide();

  // Helpers that are never shown.
  tpreDummy = new TTransparentRichEdit(this);
  tpreDummy->setObjectName(QStringLiteral("tpreDummy"));
  tpreDummy->hide();
  ShHook = new QWidget(this);
  ShHook->setObjectName(QStringLiteral("ShHook"));
  ShHook->hide();
  // The key trap: focusable, so it lies out of sight rather than hidden.
  eTrap = new QLineEdit(this);
  eTrap->setObjectName(QStringLiteral("eTrap"));
  eTrap->setMaxLength(1);
  eTrap->setGeometry(-100, -100, 10, 10);
  startTimer = new QTimer(this);
  startTimer->setObjectName(QStringLiteral("Timer1"));
  startTimer->setSingleShot(true);
  startTimer->setInterval(200);
  BuildCommandObjects();
  BuildObjectPopup();
  nbObjVal->BuildImagePage(eTrap);

  // The order of these four matters: the card input takes the tool-bar state, and the commands
  // take both.
  toolBarState = std::make_unique<TToolBarState>(document_, *this);
  cardInput = std::make_unique<TCardInput>(document_, *pCard, *rulers, *nbObjVal, *toolBarState, *this, ScrollBox1);
  commands = std::make_unique<TDesignerCommands>(document_, *pCard, *rulers, *nbObjVal, *toolBarState, *cardInput,
                                                 *this, this);
  layoutCommands = std::make_unique<TLayoutCommands>(document_, *pCard, *toolBarState, *this, this);
  ConnectCommands();

  // The window's creation: the rulers and the card appear with a layout.
  spOpacity->hide();
  btOpacity->hide();
  laOpacity->hide();
  laOpacityLabel->hide();
  TranslateForm(this, QStringLiteral("lListObject;laBarTestData;LX;LY;LLeft;LTop;LWidth;LHeight;cbFontSize;cbBarType;"
                                     "cbBarCheckType;cbIFFontSize;miRecent1;miRecent2;miRecent3;miRecent4;test1;t1;N01;"
                                     "N501;N1001;N2001;N4001"));
  toolBarState->UpdateToolsEnabled();
  nbObjVal->setCurrentIndex(0);
  toolBarState->HideToolSeparator(false, ToolButton16);
  // Clears any mark left by the building above, so the window starts unmodified.
  document_.SetModified(false);
  document_.LoadDesignerSettings();
  eTrap->setFocus();
  document_.LoadDataFieldFiles(GetProgramFolder());
  ToolAction(toPhoto)->setVisible(true);
  // The first argument is the program itself and is skipped: started with one file name, the list
  // passed on holds just that name.
  layoutCommands->OpenFromCommandLine(QCoreApplication::arguments().mid(1));
  toolBarState->UpdatePasteEnabled();
  rulers->AlignRulers();
  resize(900, 600);
}

TMain::~TMain() {
  // The commands and the views go before the document they follow.
  layoutCommands.reset();
  commands.reset();
  cardInput.reset();
  toolBarState.reset();
  rulers.reset();
  // Child widgets left to the base class would be deleted only after document_, a member, had been
  // destroyed. The views observe the document, so they are deleted here while it still exists.
  delete nbObjVal;
  delete ScrollBox1;
}

bool TMain::OpenLayout(const QString &fileName) { return layoutCommands->OpenLayout(fileName); }

bool TMain::saveToFile(const QString &fileName) { return layoutCommands->saveToFile(fileName); }

// A spontaneous show comes from the window system, for example when a minimized window is
// restored, and must not start the timer again.
void TMain::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) startTimer->start();
}

// QDialog sends both accept and reject through here, so this also runs when the window is
// cancelled or closed by its frame.
void TMain::done(int result) {
  // Closing: the clipboard is no longer watched.
  disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
  startTimer->stop();
  QDialog::done(result);
}

void TMain::accept() {
  if (!saveToFile(document_.Ffilsave)) return;
  QDialog::accept();
}
