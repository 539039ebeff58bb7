// The main window's card list: the grids, the status tabs, the filter boxes
// with their column menu, the search, the reaction to a new selected card
// and the grids' pop-up menus. The window owns the controls; this object
// finds them by name and handles their events.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

#include "app/cardlist/grid_cells.h"

class CardPages;
class DbGrid;
class GridCursorLink;
class MainSettings;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTabBar;
class QWidget;
class TForm1;

class MainCardList : public QObject {
 public:
  explicit MainCardList(TForm1 &form);
  ~MainCardList() override;

  // Start-up: the status tabs from "Flikar" and "Senaste flik", the sort
  // column and the three boxes' columns from the settings.
  void ApplySettings(const MainSettings &settings);
  // Start-up: the first search, the issuer logo, the sort mark and the
  // filter row's layout.
  void FirstSearch();

  // Status tabs.
  void BuildStatusTabs();
  bool SelectStatusTabByCaption(const QString &caption);
  void tcStatusChange();
  int LastTabIndex() const { return lastTabIndex_; }
  const QString &Flikar() const { return flikar_; }

  // Filter boxes.
  void plFilter1Click(QPushButton *button);
  // Opening a box's list; false when the list is not to be shown.
  bool cbFilter1DropDown(QComboBox *box);
  QString FilterBoxListWhere(QComboBox *box) const;
  void PickFilterPeriod(QComboBox *box);
  void Panel4Resize();
  void BuildFieldMenu();
  void miAllFieldsClick(QAction *item);
  // Focus false keeps the focus where it is (the settings applied at start).
  void SetFilterField(const QString &fieldName, QPushButton *button, bool focus = true);
  void edAltaKeyDown(int key);

  // Search and sort.
  void btSokClick();
  void MarkSortColumnTitle();
  void DBGrid1TitleClick(const QString &fieldName);

  // The selected card.
  void DS1DataChange();
  // After code moved the main set or wrote a card into it: the grid follows
  // the set's current card and the list reacts as to a selected card.
  void CardSetMoved();
  const QString &CurrentCardId() const { return currentCardId_; }
  QTimer timOpenKort;

  void pmListPopup();
  void pmKortListPopup();

  CardPages &Pages() { return *pages_; }
  const CardListImages &Images() const { return images_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QComboBox *BoxOfButton(const QPushButton *button) const;
  void ConnectControls();
  // The parts that need the data module, once the register was opened.
  void AttachRegister();

  TForm1 &form_;
  CardListImages images_;
  QString flikar_;
  int lastTabIndex_ = 0;
  QString currentCardId_;
  bool dataChangePutOff_ = false;
  QPointer<QPushButton> menuOwner_;
  QMenu *pmFields_ = nullptr;
  QMenu *miPeriod_ = nullptr;
  std::unique_ptr<GridCursorLink> ds1_;
  std::unique_ptr<GridCursorLink> ds2_;
  std::unique_ptr<CardPages> pages_;
};

// The value list the global-replace dialog offers for a column: the status
// captions as alias values for "Status", else the column's distinct values
// in the card table.
QString GetReplaceValueList(const QString &column);

// The text a period box shows: the single date when both ends are equal
// (ignoring case), else "from - to".
QString PeriodBoxText(const QString &from, const QString &to);
// A period box's text split at " - "; a text without it is both ends.
void SplitPeriodBoxText(const QString &text, QString &from, QString &to);
// A period box's list: the period picker on the box's period; on OK the box
// holds the one entry PeriodBoxText, selected, and true is returned.
bool ChoosePeriodIntoBox(QComboBox *box);
