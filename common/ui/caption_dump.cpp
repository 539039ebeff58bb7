/*
 * Collects a window's captions as tab-separated lines and, when an environment variable names a
 * file, appends them there as windows show. A filter on the application object sees the Show
 * events, picks those of top-level widgets and runs a new collector for each. Repeated lines are
 * therefore dropped within one dump, but a window shown twice is written twice.
 */
#include "common/ui/caption_dump.h"

#include "common/files/file_utils.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QWidget>

namespace {

// Backslashes are doubled first; done later, the step would also double the ones added for tabs
// and line breaks. A real tab becomes \t, while a backslash followed by a "t" becomes \\t, so the
// two stay distinct.
QString Escaped(QString text) {
  return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
      .replace(QLatin1Char('\t'), QLatin1String("\\t"))
      .replace(QLatin1Char('\n'), QLatin1String("\\n"))
      .replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

class CaptionLines {
 public:
  explicit CaptionLines(const QWidget *window) : title_(Escaped(window->windowTitle())) {}
  void Add(const QObject *object, const QString &caption) {
    if (caption.isEmpty()) return;
    const QString line = title_ + QLatin1Char('\t') + QString::fromLatin1(object->metaObject()->className()) +
                         QLatin1Char('\t') + Escaped(object->objectName()) + QLatin1Char('\t') + Escaped(caption);
    if (!seen_.contains(line)) {
      seen_.insert(line);
      lines_ << line;
    }
  }
  // An action and, for a sub-menu, the actions below it.
  void AddAction(const QAction *action) {
    // The set of visited actions also ends the recursion between AddAction and AddMenu if a
    // sub-menu leads back to an action already taken.
    if (!action || action->isSeparator() || actions_.contains(action)) return;
    actions_.insert(action);
    Add(action, action->text());
    if (const QMenu *menu = action->menu()) AddMenu(menu);
  }
  void AddMenu(const QMenu *menu) {
    Add(menu, menu->title());
    for (const QAction *action : menu->actions()) AddAction(action);
  }
  QStringList lines() const { return lines_; }

 private:
  QString title_;
  QStringList lines_;
  QSet<QString> seen_;
  QSet<const QAction *> actions_;
};

class CaptionDump : public QObject {
 public:
  CaptionDump(const QString &file, QObject *parent) : QObject(parent), file_(file) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      const auto *widget = static_cast<QWidget *>(watched);
      if (widget->isWindow()) Append(RawCaptions(widget));
    }
    // Returning false lets the event go on to its widget; the filter only watches.
    return false;
  }

 private:
  void Append(const QStringList &lines) {
    if (lines.isEmpty()) return;
    QFile out(file_);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    ShareWithOfficeGroup(file_, out.handle());
  }
  QString file_;
};

}  // namespace

QStringList RawCaptions(const QWidget *window) {
  CaptionLines lines(window);
  for (const QAction *action : window->actions()) lines.AddAction(action);
  for (const QMenu *menu : window->findChildren<QMenu *>()) lines.AddMenu(menu);
  for (const QAction *action : window->findChildren<QAction *>()) lines.AddAction(action);
  // Catches actions attached to a child widget but owned by an object outside the window. These
  // searches overlap, and AddAction takes each action once.
  for (const QWidget *child : window->findChildren<QWidget *>())
    for (const QAction *action : child->actions()) lines.AddAction(action);
  for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) lines.Add(button, button->text());
  for (const QGroupBox *box : window->findChildren<QGroupBox *>()) lines.Add(box, box->title());
  for (const QTabBar *tabs : window->findChildren<QTabBar *>())
    for (int i = 0; i < tabs->count(); ++i) lines.Add(tabs, tabs->tabText(i));
  return lines.lines();
}

void InstallCaptionDumpFromEnvironment() {
  const QString file = qEnvironmentVariable("MORVIK_CAPTION_DUMP");
  if (file.isEmpty() || !qApp) return;
  // The application owns the filter, which lives as long as it does. Call this once: a second
  // filter would write each window again.
  qApp->installEventFilter(new CaptionDump(file, qApp));
}
