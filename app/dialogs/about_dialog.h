// The about box "Om": picture, version, an info line, the maker's links and
// the machine's physical memory.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <functional>

class QFrame;
class QPushButton;

// "mailto:" and the text for the e-mail link, "https://" and the text for
// the web link.
QUrl AboutLinkUrl(bool email, const QString &text);
// The total physical memory in MB ("#,##0" in the current locale formats)
// followed by " MB"; "?" for a figure below 0 (unknown).
QString PhysicalMemoryText(qint64 bytes);

// A bold navy label that turns blue under the mouse and runs onClick.
class TLinkLabel : public QLabel {
 public:
  explicit TLinkLabel(QWidget *parent = nullptr);
  std::function<void()> onClick;

 protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void SetColor(const QColor &color);
};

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
