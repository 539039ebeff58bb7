// Watches, from a timer, for the window the program shows while it waits
// for the database ("Söker...", "Sparar...", with "Avbryt"): notes its text
// and how long the wait ran before it showed, and presses "Avbryt" when asked.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class WaitWindowWatch {
 public:
  // Abort: press "Avbryt" as soon as the window shows.
  explicit WaitWindowWatch(bool abort) : abort_(abort) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(20);
  }
  // The text of the window once it showed; empty while it has not.
  const QString &text() const { return text_; }
  // Milliseconds from this watch's start until the window showed; -1 never.
  qint64 shownAfter() const { return shownAfter_; }
  bool pressed() const { return pressed_; }

 private:
  void look() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
      if (window->objectName() != QLatin1String("dlgWait") || !window->isVisible()) continue;
      if (shownAfter_ < 0) {
        shownAfter_ = clock_.elapsed();
        if (const auto *label = window->findChild<QLabel *>()) text_ = label->text();
      }
      if (abort_ && !pressed_)
        for (QPushButton *button : window->findChildren<QPushButton *>())
          if (button->text() == QLatin1String("Avbryt") && button->isEnabled()) {
            pressed_ = true;
            button->click();
          }
    }
  }

  bool abort_;
  QTimer timer_;
  QElapsedTimer clock_;
  QString text_;
  qint64 shownAfter_ = -1;
  bool pressed_ = false;
};
