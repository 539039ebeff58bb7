// What Qt's own file dialog lists, read from its file view once the folder
// has been read (the dialog's model reads folders on a thread of its own).
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QStringList>
#include <QTest>

// The names shown in the dialog's folder, sorted; the dialog is shown to
// read it. Waits up to five seconds for at least minimum names.
inline QStringList ListedFileNames(QFileDialog &dialog, int minimum = 1) {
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
  QTest::qWaitFor([&] { return names().size() >= minimum; }, 5000);
  // Another pass of the event loop, so a folder read in parts is whole.
  QTest::qWait(100);
  return names();
}
