// The designer's layout commands: opening and saving, a new layout of each
// kind, and the layout properties (the properties dialog of the layout's
// kind, then the card, its background and its table set up from it).
#pragma once

#include <QString>
#include <QStringList>

#include "designer/ui/designer_bars.h"

class DesignerDocument;
class QAction;
class TCardSurface;
class TToolBarState;

class TLayoutCommands {
 public:
  // window: the designer window the dialogs belong to.
  TLayoutCommands(DesignerDocument &document, TCardSurface &surface, TToolBarState &toolBars, DesignerBars &bars,
                  QWidget *window);

  // Opens the file and shows its objects; the messages of the read are
  // shown. False when the file was missing or could not be read (a damaged
  // file leaves an empty card).
  bool OpenLayout(const QString &fileName);
  // Saves the layout; a failure is shown and changes nothing.
  bool saveToFile(const QString &fileName);
  // The program's arguments after its name: a first argument naming an
  // existing layout file is opened, with the captions of an argument
  // "vxnf:" (second, else third) for the generic fields.
  void OpenFromCommandLine(const QStringList &arguments);
  // The new-layout command of a file to save's kind (vxm, vxl, vxe, vxi,
  // else a card layout).
  QAction *NewLayoutCommandFor(const QString &saveFile) const;

  // The new-layout command of each kind, the layout properties command and
  // the properties commands of list and label layouts.
  void New1Click();
  void NyInterfacelayout2Click();
  void Newmould1Click();
  void NyLista1Click();
  void Nyetikettlayout1Click();
  void CardSize1Click();
  void tLayoutPropertiesClick();
  void ApplyListLayoutProperties();
  void ApplyLabelLayoutProperties();
  // A layout being made starts from an empty card; a list or label layout
  // then shows its page or sheet.
  void StartNewLayoutPage();
  void FinishSheetLayout();
  // A layout just made: its objects, the layout page (rulers, card, tools
  // enabled) and the tools of its kind shown.
  void ShowNewLayoutPage();
  // The card panel of a list or label layout shown again at its size.
  void ShowSheetLayout();

  QString FDefTable;            // the table of a new layout given by the caller
  bool FNewLayout = false;      // a new layout is being set up
  bool FLayPropEdited = false;  // the last layout properties dialog was confirmed

 private:
  DesignerDocument &document_;
  TCardSurface &surface_;
  TToolBarState &toolBars_;
  DesignerBars &bars_;
  QWidget *window_;
};
