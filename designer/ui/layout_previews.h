// "Öppna layout": the layouts of a folder drawn by the engine as thumbnails
// to choose from. The thumbnails are built one per turn of the event loop
// after a short delay, so the dialog shows at once and can be closed while
// it builds.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>

class Picture;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

class TdlgPreViewLayouts : public QDialog {
 public:
  explicit TdlgPreViewLayouts(QWidget *parent = nullptr);

  // The folder shown (also the caption) and the size of the thumbnails.
  void SetFolder(const QString &folder);
  QString Folder() const { return folder_; }
  void SetThumbnailSize(const QSize &size);

  // Lists the folder's files and empties the view; the thumbnails follow
  // one per AddNextThumbnail, which the dialog runs from the event loop
  // once shown (or the folder changed).
  void LoadLayoutThumbnails();
  // Adds the next file's thumbnail; false when none is left or the dialog
  // has been closed.
  bool AddNextThumbnail();
  // The path of the selected layout, without the size line; empty with no
  // entry selected.
  QString SelectedPath() const;

  void done(int result) override;

  QListWidget *lvLayouts;
  QLabel *lStat;
  QProgressBar *PB;
  QPushButton *btFolder;
  QPushButton *btOK;
  QPushButton *btCancel;
  QTimer *Timer1;

  bool FInfo = false;   // a size line under each name
  QString xPreMask;     // ";"-separated masks
  QString xCurr;        // the name of an entry to select

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void ScheduleNext();
  QString folder_;
  QSize thumbSize_{128, 128};
  QStringList files_;
  int next_ = 0;
  bool closed_ = false;
  QTimer *stepTimer_;
};

// The picture of photo objects in thumbnails; null for none. While the
// designer window is open its sample photo is used when none is set here.
void SetPreviewSamplePhoto(const Picture *photo);

// The full path of the chosen layout; empty when cancelled.
QString ShowLayoutPreviewsEx(const QString &folder, const QString &mask, bool showFolderButton, bool showSize,
                             int thumbWidth, int thumbHeight);
// 128 x 128 thumbnails without sizes.
QString ShowLayoutPreviews(const QString &folder, const QString &mask, bool showFolderButton);
