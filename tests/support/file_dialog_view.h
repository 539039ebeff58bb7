// What Qt's own file dialog lists, read from its file view once the folder
// has been read (the dialog's model reads folders on a thread of its own).
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QStringList>
#include <QTest>
#include "tests/support/time_scale.h"

// The names shown in the dialog's folder, sorted; the dialog is shown to
// read it. Waits until the dialog's model says it has read the folder and
// shows at least minimum names (up to a minute), so that a folder read in
// parts is listed whole. Call it before the event loop has run since the
// dialog was made: the model's word that it has read the folder comes
// through the event loop.
inline QStringList ListedFileNames(QFileDialog &dialog, int minimum = 1) {
  QFileSystemModel *files = dialog.findChild<QFileSystemModel *>();
  if (!files) return {QStringLiteral("<no file model>")};
  const QString folder = QDir(dialog.directory()).canonicalPath();
  bool read = false;
  const QMetaObject::Connection connection =
      QObject::connect(files, &QFileSystemModel::directoryLoaded, [&read, folder](const QString &path) {
        if (QDir(path).canonicalPath() == folder) read = true;
      });
  dialog.show();
  QListView *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
  if (!view || !view->model()) return {QStringLiteral("<no file view>")};
  const auto names = [view] {
    QStringList shown;
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
      shown << model->index(row, 0, view->rootIndex()).data().toString();
    shown.sort();
    return shown;
  };
  QTest::qWaitFor([&] { return read && names().size() >= minimum; }, ScaledMs(60000));
  QObject::disconnect(connection);
  return names();
}
