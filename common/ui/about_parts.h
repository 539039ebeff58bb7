// Parts of the about boxes of the main window and the designer: the link
// label, the links' addresses and the installed memory text.
#pragma once

#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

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
