// Opening and saving the layout of one designer window, without the window:
// the file is read whole into lines and design objects, or the lines are
// built, packed and written in one go. The window shows what these return.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "designer/core/design_objects.h"

// How the last file was read: 1 container, 2 plain text, 3 legacy layout.
struct OpenState {
  int layType = 0;
};

struct OpenOutcome {
  enum Result { Opened, Missing, Failed } result = Opened;
  QString message;  // "Filen ... finns inte." or the reason of the failure
};

// The kind flags of a file name's extension (any case).
void SetLayoutKindFlags(DesignLayout &layout, const QString &fileName);

// Opens the file into the layout. Missing: nothing changes. Failed (a
// damaged file or a bad value on some line): the layout is emptied and the
// message names the file, the line and the error. Steps are reported to the
// installed progress reporter ("Öppnar layout <name>").
OpenOutcome OpenLayoutDocument(DesignLayout &layout, OpenState &state, const QString &fileName);

// Turns a ".lay" file into layout lines for OpenLayoutDocument. The default
// is the engine's conversion; the designer window installs its own, which
// asks for missing pictures and reports what it left out. Returns the one
// it replaces.
using LegacyLayoutImporter = std::function<void(const QString &fileName, QStringList &lines)>;
LegacyLayoutImporter SetLegacyLayoutImporter(LegacyLayoutImporter importer);

// The layout text as saved: every line followed by CR LF, in Windows-1252.
// Characters that have no place there are written as "?" and the first
// object's text holding one goes to unsavable.
QByteArray LayoutTextBytes(const QStringList &lines, QString *unsavable = nullptr);

struct SaveOutcome {
  bool saved = false;
  QString error;          // "Layouten kunde inte sparas till ..." and the reason
  QStringList warnings;   // told once each, also after a successful save
};

// Saves the layout to the file (a name that exists in other letter case is
// that file). The template and back side stay only in ".vxa" and ".vxb";
// container kinds are packed with their pictures. Nothing in the layout
// changes unless the write succeeded; then the file name, the kind flags
// and the saved state follow the new file.
SaveOutcome SaveLayoutDocument(DesignLayout &layout, const QString &fileName);

// The update-in-place snapshot: each object's id, U+00FF and its line.
struct TempSnapshot {
  bool taken = false;
  QStringList lines;
};
void TakeTempSnapshot(const DesignLayout &layout, TempSnapshot &snapshot);
// Applies each line to the object with its id; false, and nothing done,
// without a snapshot. The snapshot is used up.
bool ReloadFromTempSnapshot(DesignLayout &layout, TempSnapshot &snapshot);
