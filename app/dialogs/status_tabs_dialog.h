// The status tabs of the card list and the chooser "Flikar" of the ones
// shown.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class ImageList;
class QListWidget;
class QPushButton;

// The 14 tab captions from "Alla" to "Borttagna", in their fixed order (the
// order of the data module's tab icons).
const QStringList &StatusTabCaptions();

class TdlgFlikar : public QDialog {
 public:
  explicit TdlgFlikar(QWidget *parent = nullptr);

  // One item per caption with the icon of its index (none without icons),
  // ticked when the TAB list holds it, ignoring case.
  void Setup(const QString &flikar, const ImageList *icons);
  // The ticked captions in list order, joined by TAB; empty when none.
  QString TickedTabs() const;

  QListWidget *lvFlikar;
  QPushButton *btOK;
  QPushButton *btCancel;
};

// Shows the chooser on flikar with the data module's 16-pixel tab icons. On
// OK replaces flikar with the ticked captions and returns true; the caller
// stores it. Cancel changes nothing.
bool ChooseStatusTabs(QString &flikar);
