/*
 * Names designer windows and carries design objects between them as clipboard text, moving copies
 * that are pasted back into their own window. CopyObjectLines and PasteObjectContainer work on the
 * same PasteState: a copy clears its count, a paste raises it, and the count sets how far the
 * lines are moved.
 */
#include "designer/core/copy_paste.h"

#include <QCoreApplication>
#include <atomic>

#include "designer/core/copy_text.h"
#include "designer/core/logo_store.h"

QString DesignerWindowId(qint64 processId, int windowNumber) {
  return QString::number(processId * 1000 + windowNumber);
}

QString NewDesignerWindowId() {
  static std::atomic<int> windows{0};
  // After 999 windows the number starts again at 1, so it stays below the factor 1000: process
  // 4321 with window 2 gives 4321002.
  const int number = windows.fetch_add(1) % 999 + 1;
  return DesignerWindowId(QCoreApplication::applicationPid(), number);
}

QString CopyObjectLines(const QString &windowId, const QStringList &lines, const LogoStore &store,
                        PasteState &state, QStringList *missing) {
  const QString text = BuildLayoutCopyText(windowId, lines, store, missing);
  state.FPasteCount = 0;
  return text;
}

PasteOutcome PasteObjectContainer(const QString &clipboardText, const QString &windowId, LogoStore &store,
                                  PasteState &state, QStringList *lines) {
  LayoutCopyText copy;
  switch (ParseLayoutCopyText(clipboardText, &copy)) {
    case CopyTextParse::NotACopyText:
      return PasteOutcome::NotACopyText;
    case CopyTextParse::Malformed:
      return PasteOutcome::Malformed;
    case CopyTextParse::Ok:
      break;
  }
  // Every line is moved before anything changes, so a value that is no
  // number leaves the window as it was.
  PasteState next = state;
  // Another copy text starts the count again; the same one pasted twice reaches 2 and lands 4 mm
  // away.
  if (copy.handleLine != next.FLastPaste) {
    next.FLastPaste = copy.handleLine;
    next.FPasteCount = 0;
  }
  ++next.FPasteCount;
  QStringList made;
  const bool own = !copy.handle.isEmpty() && copy.handle == windowId;
  for (const QString &line : copy.lines) made.append(own ? OffsetPastedLine(line, next.FPasteCount) : line);
  store.PrepareLogoDir(false);
  for (const auto &file : copy.files) store.StoreLogoFile(file.first, file.second);
  state = next;
  if (lines) *lines = made;
  return PasteOutcome::Pasted;
}
