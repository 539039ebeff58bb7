// The file and folder choosers the program shows: Qt's own dialog (the same
// on every desktop, and Swedish with the program's translations), built in
// one place from a FileChooserRequest.
#pragma once

#include "common/messages/ui_hook.h"

#include <QString>
#include <QStringList>
#include <memory>

class QFileDialog;
class QWidget;

// A filter in Qt's form: entries "Caption (pattern pattern)" joined by ";;".
// A Windows filter ("Caption|*.a;*.b|Caption|*.c") and patterns separated by
// ";" inside the parentheses are converted; "*.*" means every file, as on
// Windows, and becomes "*". An empty filter stays empty.
QString QtFileFilter(const QString &filter);

// The dialog for request, not yet shown: open (one or several existing
// files) or save, with its caption (a Swedish default when the request has
// none), start folder, proposed file and the filter converted by
// QtFileFilter, its first entry selected.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileChooserRequest &request, QWidget *owner);
// The folder chooser: existing folders only.
std::unique_ptr<QFileDialog> MakeFolderDialog(const QString &caption, const QString &startFolder,
                                              QWidget *owner);
