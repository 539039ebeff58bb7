// The designer window: a layout open for editing. The layout, its objects,
// the selection, the history and the modified mark are the document's
// (designer_core, no widgets); the window builds and places the views that
// show it (the card surface, the rulers, the property panel, the tool-bar
// state), its tool bars, menus and commands, and routes each command to the
// class that carries it out on the document.
#pragma once

#include <QDialog>
#include <memory>

#include "designer/core/designer_document.h"
#include "designer/ui/designer_bars.h"

class QPushButton;
class QScrollArea;
class QStatusBar;
class QTimer;
class QToolBar;
class TCardInput;
class TCardSurface;
class TDesignerCommands;
class TLayoutCommands;
class TPropertyPanel;
class TRulers;
class TToolBarState;
class TTransparentRichEdit;

class TMain : public QDialog, public DesignerBars {
 public:
  explicit TMain(QWidget *parent = nullptr);
  ~TMain() override;

  DesignerDocument &document() { return document_; }

  // Opens the file and shows its objects (see TLayoutCommands::OpenLayout).
  bool OpenLayout(const QString &fileName);
  // Saves the layout; a failure is shown and changes nothing.
  bool saveToFile(const QString &fileName);
  // OK saves the layout to the document's Ffilsave first; when that fails
  // the message shows and the window stays open.
  void accept() override;

 private:
  DesignerDocument document_;  // first: the views below observe it

 public:
  // The views of the document.
  TCardSurface *pCard;       // the card surface, in ScrollBox1
  TPropertyPanel *nbObjVal;  // the property panel
  std::unique_ptr<TRulers> rulers;
  std::unique_ptr<TToolBarState> toolBarState;
  // The commands: the pointer on the card, the commands on the selection
  // and the view, and the layout commands.
  std::unique_ptr<TCardInput> cardInput;
  std::unique_ptr<TDesignerCommands> commands;
  std::unique_ptr<TLayoutCommands> layoutCommands;

  // The layout page (the rulers and the scroll box with the card), the
  // dialog's foot and the helpers.
  QWidget *Panel1;
  QScrollArea *ScrollBox1;
  QWidget *paDialog;
  QPushButton *btOK;
  QPushButton *btCancel;
  QWidget *Panel18;
  QStatusBar *StatusBar1;
  TTransparentRichEdit *tpreDummy;
  QWidget *ShHook;
  QTimer *startTimer;  // once, 200 ms after the window shows

 protected:
  void showEvent(QShowEvent *event) override;
  void done(int result) override;

 private:
  // designer_composition.cpp: the tool bars, menus and commands.
  void BuildMainToolBar();
  void BuildObjectToolBar();
  void BuildCommandObjects();
  void BuildObjectPopup();
  void ConnectOverflowMenu(QToolBar *bar);
  // Every command of the tool bars and menus to what carries it out.
  void ConnectCommands();
  // The layout page and the foot with OK and Avbryt.
  void BuildLayoutPage();
  void BuildFoot();
};
