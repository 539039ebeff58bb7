// The about box "Om": picture, version, an info line, the maker's links and
// the machine's physical memory.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include "common/ui/about_parts.h"

class QFrame;
class QPushButton;

class TdlgImAbout : public QDialog {
 public:
  explicit TdlgImAbout(QWidget *parent = nullptr);

  // Fills the box; an empty address hides its row.
  void Setup(const QString &version, const QPixmap &picture, const QString &info, bool withDate,
             const QString &webAddress, const QString &emailAddress);

  QFrame *Panel1;
  QLabel *Image2;
  QLabel *laVersion;
  QLabel *laInfo;
  QLabel *laWeb;
  TLinkLabel *VogLabel1;
  QLabel *laEmail;
  TLinkLabel *VogLabel2;
  QLabel *laMemCaption;
  QLabel *laMem;
  QPushButton *btOK;
};

// Shows the about box with the maker's addresses; true once it has closed.
// withDate: without info text the info line shows the program file's date.
bool ShowImAbout(const QString &version, const QPixmap &picture, const QString &info,
                 bool withDate = false);
