// The ways into the designer window from the rest of the program. Each runs
// the designer modally on a layout and returns true when the user confirmed
// and the layout was saved to the file to save.
//
// The designer window installs itself as the layout editor; every entry
// point goes through the editor installed (tests install their own).
#pragma once

#include <QString>
#include <functional>

struct LayoutEditRequest {
  QString openFile;        // empty for a new layout
  QString saveFile;
  QString fieldCaptions;
  QString dataFieldsText;  // lines "caption=name"
  QString defaultTable;
  QString options;         // a DesignerOptions record
};

using LayoutEditor = std::function<bool(const LayoutEditRequest &request)>;

// Installs the editor and returns the one it replaces. Without an editor the
// entry points return false and nothing is written.
LayoutEditor SetLayoutEditor(LayoutEditor editor);

bool EditLayout(const QString &openFile, const QString &saveFile, const QString &fieldCaptions,
                const QString &dataFieldsText, const QString &defaultTable, const QString &options);
// EditLayout without a default table and options.
bool EditLayoutSimple(const QString &openFile, const QString &saveFile, const QString &fieldCaptions,
                      const QString &dataFieldsText);
