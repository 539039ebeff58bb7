/*
 * Lets the user tick which status tabs to show and turns the ticks into one TAB-joined string and
 * back. ChooseStatusTabs creates the dialog, fills it from the incoming string, runs it modally
 * and reads the ticks only after an accept. The captions are both the visible labels and the
 * values in the string, so renaming one makes strings that hold the old text miss it.
 */
#include "app/dialogs/status_tabs_dialog.h"

#include "common/ui/dialog_parts.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "database/register/data_module.h"
#include "database/register/image_list.h"

#include <QListWidget>
#include <QPushButton>

const QStringList &StatusTabCaptions() {
  static const QStringList captions = {
      QStringLiteral("Alla"),       QStringLiteral("Personer"),   QStringLiteral("Ansökningar"),
      QStringLiteral("Klara för tillv."), QStringLiteral("Giltiga"), QStringLiteral("Avslag"),
      QStringLiteral("Spärrade"),   QStringLiteral("Makulerade"), QStringLiteral("Utgångna"),
      QStringLiteral("Kvinnor"),    QStringLiteral("Män"),        QStringLiteral("Passagerare"),
      QStringLiteral("Förare"),     QStringLiteral("Borttagna")};
  return captions;
}

TdlgFlikar::TdlgFlikar(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgFlikar"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Flikar"));
  setFixedSize(330, 232);

  lvFlikar = new QListWidget(this);
  lvFlikar->setObjectName(QStringLiteral("lvFlikar"));
  lvFlikar->setGeometry(8, 8, 314, 177);
  // List style: items in columns, top to bottom.
  lvFlikar->setViewMode(QListView::ListMode);
  lvFlikar->setFlow(QListView::TopToBottom);
  lvFlikar->setWrapping(true);
  lvFlikar->setResizeMode(QListView::Adjust);
  lvFlikar->setIconSize(QSize(16, 16));

  AddOkCancelButtons(this, 166, 197, btOK, btCancel);
  TranslateForm(this, QString());
}

void TdlgFlikar::Setup(const QString &flikar, const ImageList *icons) {
  // Whole captions are compared: "Giltiga", TAB, "Avslag" ticks two items. An empty string splits
  // into one empty entry, which matches no caption, so nothing is ticked.
  const QStringList chosen = flikar.split(QLatin1Char('\t'));
  lvFlikar->clear();
  for (int i = 0; i < StatusTabCaptions().size(); ++i) {
    const QString &caption = StatusTabCaptions()[i];
    auto *item = new QListWidgetItem(caption, lvFlikar);
    if (icons) item->setIcon(icons->Icon(i));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(chosen.contains(caption, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
  }
}

QString TdlgFlikar::TickedTabs() const {
  QStringList ticked;
  // Only captions of the list come back: an entry of the incoming string that matched none is gone
  // after OK, and a match in other case returns in the caption's spelling.
  for (int i = 0; i < lvFlikar->count(); ++i)
    if (lvFlikar->item(i)->checkState() == Qt::Checked) ticked << lvFlikar->item(i)->text();
  return ticked.join(QLatin1Char('\t'));
}

bool ChooseStatusTabs(QString &flikar) {
  TdlgFlikar dialog;
  dialog.Setup(flikar, frmDB() ? &frmDB()->ilFlikar_16 : nullptr);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  flikar = dialog.TickedTabs();
  return true;
}
