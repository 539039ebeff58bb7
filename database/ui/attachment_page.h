// The page "Bilagor" of a card holder: the toolbar "Lägg till", "Exportera",
// "Ta bort", "Granska" and "Visa", the list of attachments in four view
// styles and the line about the selected one. The main window and the card
// editor each hold one; storing, removing and reading go through
// database/card_data/attachments.h for the person the owner names.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "database/card_data/attachments.h"

class DbConnection;
class QAction;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// View styles of the list, the order "Visa" steps through.
enum : int { kAttachIcons = 0, kAttachSmallIcons = 1, kAttachList = 2, kAttachDetails = 3 };

struct AttachmentPageOptions {
  // Widths of "Filnamn", "Senast ändrad", "Typ" and "Storlek".
  int widths[4] = {85, 114, 40, 48};
  // "Exportera" and the line about the selected item.
  bool withExport = true;
  // The register; null while none is open.
  std::function<DbConnection *()> connection;
  // The person whose attachments the page shows; negative when none (a new
  // person not yet saved).
  std::function<qint64()> personId;
  // Whether "Lägg till" stores the file at once (else it is only listed).
  std::function<bool()> storeAtOnce;
  // Whether the page's commands may run (the user's right).
  std::function<bool()> allowed;
  // Called with the page icon: 2 while the list has items, 3 when empty.
  std::function<void(int)> pageIcon;
};

// Page icons of a page holding an attachment list.
constexpr int kPageIconAttachments = 2;
constexpr int kPageIconNoAttachments = 3;

class AttachmentPage : public QWidget {
 public:
  explicit AttachmentPage(AttachmentPageOptions options, QWidget *parent = nullptr);

  AttachmentPageOptions &Options() { return options_; }

  // True when an item has the caption FileName, ignoring case.
  bool AttachmentExists(const QString &fileName) const;
  // With SaveNow stores the file for the page's person and lists the row;
  // without, lists a pending item.
  void AddAttachment(const QString &fileName, bool saveNow);
  // Stores a pending file for PersonId (no list item); whether it was
  // stored. Refusal receives why a file past the limit was refused.
  bool SaveAttachment(const QString &fileName, qint64 personId, QString *refusal = nullptr);
  // Removes the rows of the page's person named by FileName's name part
  // (the selected item's caption when empty) and their items.
  void DeleteAttachment(const QString &fileName = QString());
  // Refills the list with the rows of PersonId (-1: the page's person).
  void UpdateAttachments(qint64 personId = -1);
  void AddAttachToList(const AttachmentItem &item);
  void RemoveAttachFromList(const QString &fileName);
  void ClearAttachments();

  // The files of the pending items, in list order.
  QStringList PendingFiles() const;

  // Handlers.
  void Fil1Click();
  void btAttachSaveClick();
  void btAttachDeleteClick();
  void btAttachShowClick();
  void btAttachVisaClick();
  // "Ikoner", "Små ikoner", "Lista", "Detaljerad lista".
  void SetViewStyle(int style);
  int ViewStyle() const;
  void lvAttachmentColumnClick(int column);
  void lvAttachmentSelectItem();

  QToolBar *ToolBar6;
  QToolButton *btAttachAdd;
  QMenu *pmAttachImport;
  QAction *Fil1;
  QAction *btAttachSave;
  QAction *btAttachDelete;
  QAction *btAttachShow;
  QToolButton *btAttachVisa;
  QMenu *pmAttachVisa;
  QTreeWidget *lvAttachment;  // the items; shown in the details style
  QListView *lvAttachmentIcons;  // the same items in the other styles
  QLabel *laAttachmentStat;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  // The tool bar's buttons show their captions where there is room for all
  // of them, else their pictures only, so that no command is out of sight.
  void FitToolBar(int width);
  DbConnection *Connection() const;
  qint64 PersonId() const;
  bool Allowed() const;
  void SetPageIcon();
  QList<QTreeWidgetItem *> SelectedItems() const;
  // Removes the rows of the page's person stored under Name exactly (an
  // item's caption, whatever it holds) and the items of that caption.
  void DeleteByName(const QString &name);

  AttachmentPageOptions options_;
  QStackedWidget *views_;
};

// The item's attachment id (-1 for a pending file) and full path.
qint64 AttachmentItemId(const QTreeWidgetItem *item);
QString AttachmentItemPath(const QTreeWidgetItem *item);
