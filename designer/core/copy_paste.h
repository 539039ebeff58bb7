// Copy and paste of design objects between designer windows, without the
// window: the window's id, the copy text of its selected lines, and what a
// paste makes of a clipboard text (the lines to make, moved when the copy
// came from the same window, and the pictures put into the window's store).
#pragma once

#include <QString>
#include <QStringList>

class LogoStore;

// The id a designer window writes into its copy texts: the process id times
// 1000 plus the window's number in the process (1 to 999), in decimal. A
// window recognises its own copies by it; another program instance never
// has the same id.
QString DesignerWindowId(qint64 processId, int windowNumber);
// The id of the next designer window of this process.
QString NewDesignerWindowId();

// What a window keeps between pastes.
struct PasteState {
  int FPasteCount = 0;  // pastes since the last copy here or the last change of source
  QString FLastPaste;   // the id line of the last pasted copy text
};

// The copy of the window's selected object lines: the copy text for the
// clipboard. The window's paste count starts again.
QString CopyObjectLines(const QString &windowId, const QStringList &lines, const LogoStore &store,
                        PasteState &state, QStringList *missing = nullptr);

enum class PasteOutcome {
  Pasted,         // lines holds the objects to make, in order
  NotACopyText,   // another kind of clipboard text: paste it some other way
  Malformed,      // nothing pasted; the window shows kMalformedCopyText
};
inline constexpr char kMalformedCopyText[] = "Urklippet innehåller inga giltiga layoutobjekt.";

// Reads a clipboard text for the window with windowId. Pasted: the pictures
// are in store (a name already there is kept), the state counts the paste
// and lines are the objects' lines, each moved by 2 mm per paste when the
// copy came from this window. Otherwise store, state and lines stay as they
// were.
PasteOutcome PasteObjectContainer(const QString &clipboardText, const QString &windowId, LogoStore &store,
                                  PasteState &state, QStringList *lines);
