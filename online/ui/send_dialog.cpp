/*
 * Lets the user pick among the cards with status 2 and then either sends them as card orders or
 * prints them, depending on the order mode. ShowSendQZ opens the query, shows it in a grid with
 * every card selected, and after OK turns the selected rows into bookmarks on that same query.
 * Those bookmarks drive the sending or the print loop, so the dialog that owns the query has to
 * live until the work is done. A delegate draws coded cells as pictures and gives the same meaning
 * in words, and a status window can be installed for the sending of orders.
 */
#include "online/ui/send_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "common/config/issuer_configuration.h"
#include "common/messages/end_request.h"
#include "common/messages/progress_reporter.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/lang.h"
#include "common/ui/status_windows.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/ui/card_cell_pictures.h"
#include "database/ui/card_grid.h"
#include "database/ui/db_grid.h"
#include "online/card_orders.h"
#include "records/editor/card_flows.h"
#include "layout_engine/jobs/card_batch.h"
#include "records/printing/print_card.h"

namespace {

constexpr int kExpiredPicture = 7;

// The status picture of a ready card: 7 for a valid card whose validity
// ended before today, else the status number; none for an empty status.
qint64 StatusPicture(const QString &status, const QString &validTo) {
  if (status.trimmed().isEmpty()) return -1;
  // The dates are compared as text, which follows date order for year-month-day strings; ten
  // characters cut off any time of day. With today "2024-03-02", a card valid to "2024-03-01" gets
  // picture 7, while one valid to "2024-03-02" keeps picture 1.
  if (status.trimmed() == QLatin1String("1") && validTo.left(10) < DateToIsoStr(Today())) return kExpiredPicture;
  bool ok = false;
  const qint64 number = status.trimmed().toLongLong(&ok);
  // A status that is not a number gives -1, and the cell then keeps its plain text.
  return ok ? number : -1;
}

// Draws the coded cells as pictures; a screen reader hears them in words.
class SendCellDelegate : public QStyledItemDelegate, public DbGridCellWords {
 public:
  explicit SendCellDelegate(DbGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}
  QString CellWords(const RecordSet &set, int row, const QString &field) const override {
    const QString coded = CodedCardCellWords(set, row, field);
    // A null string means that CodedCardCellWords did not handle the field; only the status column
    // is then worked out here, with the same rule as the picture so that both tell the same.
    if (!coded.isNull() || !SameFieldName(field, "status")) return coded;
    const QString status = CardRowValue(set, row, "status").toString();
    const qint64 picture = StatusPicture(status, CardRowValue(set, row, "giltigttom").toString());
    if (picture == kExpiredPicture) return CardStatusCaption(1) + QStringLiteral(", utgånget");
    const QString caption = picture < 0 ? QString() : CardStatusCaption(picture);
    return caption.isEmpty() ? QString() : caption;
  }
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const RecordSet *set = grid_->DataSet();
    // The view may ask for a cell while the query is closed or holds fewer rows than the index;
    // reading the row would then be out of range.
    if (!set || !set->Active() || set->IsEmpty() || index.row() >= set->RecordCount()) return;
    const QString field = CardCellField(index);
    const int row = index.row();
    painter->save();
    // The common drawing goes first, and the status picture is drawn only if it declined the cell.
    if (!DrawCodedCardCell(painter, option, *set, row, field) && SameFieldName(field, "status")) {
      const qint64 picture = StatusPicture(CardRowValue(*set, row, "status").toString(),
                                           CardRowValue(*set, row, "giltigttom").toString());
      if (picture >= 0) {
        // The base class has already written the status number as text, so the cell is filled
        // before the picture goes on top.
        FillCardCell(painter, option);
        DrawCellPicture(painter, option.rect, frmDB() ? &frmDB()->ilStatus : nullptr, picture, 3, 1);
      }
    }
    painter->restore();
  }

 private:
  DbGrid *grid_;
};

class StatusWindow : public OrderSendStatus {
 public:
  void file(const QString &caption, const QString &fileName) override {
    SetDispStatusCaption(caption);
    ShowDispStatus(fileName, false);
  }
  void percent(int percent) override { SetDispStatusProgress(percent); }
  void finish() override { CloseDispStatus(); }
};

}  // namespace

TdlgSendQZ::TdlgSendQZ(bool orderMode, QWidget *parent)
    : QDialog(parent), ADOQuery1(frmDB() ? &frmDB()->ADOConnection1 : nullptr) {
  setObjectName(QStringLiteral("dlgSendQZ"));
  setWindowTitle(orderMode ? QStringLiteral("Skicka QZ-kort") : QStringLiteral("Skriv ut klara för utskrift"));
  resize(762, 452);
  auto *layout = new QVBoxLayout(this);
  DBGrid1 = new DbGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::MultiSelection);
  // A view does not own its delegate; the grid passed as parent is what deletes it.
  DBGrid1->setItemDelegate(new SendCellDelegate(DBGrid1));
  layout->addWidget(DBGrid1, 1);
  auto *bottom = new QHBoxLayout;
  laStat = new QLabel(this);
  laStat->setObjectName(QStringLiteral("laStat"));
  bottom->addWidget(laStat, 1);
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  bottom->addWidget(btOK);
  bottom->addWidget(btCancel);
  layout->addLayout(bottom);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { GuardUi([this] { UpdateStat(); }); });
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex &index) { GuardUi([&] { DBGrid1DblClick(index.row()); }); });
  TranslateForm(this, QString());
}

// The query is a member and is destroyed before the child widgets, so the grid must let go of it
// first.
TdlgSendQZ::~TdlgSendQZ() { DBGrid1->SetDataSet(nullptr); }

// The query has to be open before its field layout is applied and the columns are built from it.
// The count is updated by hand, because selectAll sends no click.
void TdlgSendQZ::OpenCards() {
  ADOQuery1.SetSql(QStringLiteral("Select * From [qzdata] Where Status = 2"));
  ADOQuery1.Open();
  ApplyCardFieldLayout(ADOQuery1);
  DBGrid1->SetDataSet(&ADOQuery1);
  BuildCardGridColumns(DBGrid1, &ADOQuery1);
  ApplyColumnWidths(DBGrid1);
  DBGrid1->selectAll();
  UpdateStat();
}

// The selection lists rows in no dependable order, so they are sorted to handle the cards from top
// to bottom as shown. Each bookmark is taken by moving the query itself: row 3 is the first record
// plus three steps. The query is left on the last selected card, and an empty selection gives an
// empty list.
QList<RecordSet::Bookmark> TdlgSendQZ::SelectedCards() {
  QList<int> rows;
  if (QItemSelectionModel *selection = DBGrid1->selectionModel())
    for (const QModelIndex &index : selection->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  QList<RecordSet::Bookmark> bookmarks;
  for (const int row : rows) {
    ADOQuery1.First();
    ADOQuery1.MoveBy(row);
    bookmarks << ADOQuery1.GetBookmark();
  }
  return bookmarks;
}

void TdlgSendQZ::UpdateStat() {
  const qsizetype selected = DBGrid1->selectionModel() ? DBGrid1->selectionModel()->selectedRows().size() : 0;
  // Selected out of all, such as "3/12".
  laStat->setText(QString::number(selected) + QLatin1Char('/') + QString::number(ADOQuery1.RecordCount()));
}

void TdlgSendQZ::DBGrid1DblClick(int row) {
  // The row comes from the view's index, so it is checked against the query before the cursor is
  // moved.
  if (!ADOQuery1.Active() || row < 0 || row >= ADOQuery1.RecordCount()) return;
  ADOQuery1.First();
  ADOQuery1.MoveBy(row);
  ShowCard(ADOQuery1);
}

bool PrintSelectedCards(RecordSet &cards, const QList<RecordSet::Bookmark> &selected) {
  // One batch: on "PDF-fil" the cards go into one file, and a card there is
  // marked printed once that file is written.
  CardBatch batch(QStringLiteral("Kort ") + FormatDatePicture(QStringLiteral("yyyymmdd hhmmss"), Now()));
  QList<RecordSet::Bookmark> held;
  {
    ProgressSteps steps(LangText(QStringLiteral("Printing cards"), QStringLiteral("Skriver ut kort")),
                        int(selected.size()));
    for (const RecordSet::Bookmark bookmark : selected) {
      // The end of the program (a logout) stops the batch after the card
      // under way.
      if (!batch.goingOn() || EndRequested()) break;
      steps.Step();
      // PrintCard takes the card from the current record, so the cursor must stand on it first.
      // Cards to be marked only after the batch is finished are collected in held.
      cards.GotoBookmark(bookmark);
      PrintCard(PrintMode::Printer, cards, PrintWhat::CardAndDocuments, &held);
    }
  }
  // Stopped by the end, the batch is left unfinished, as one a failed card
  // spoiled: its "PDF-fil" file is not written and no card in it is marked
  // printed. Cards a printer took one by one are marked already.
  if (EndRequested()) return true;
  if (batch.finish()) MarkCardsPrinted(cards, held);
  // True says that the run was carried out, not that every card was printed; a batch that did not
  // finish returns the same.
  return true;
}

void InstallOrderSendStatusWindow() {
  // Static because the sending code keeps using it through the pointer after this function has
  // returned.
  static StatusWindow window;
  SetOrderSendStatus(&window);
}

bool ShowSendQZ() {
  // Read once, so that the title the user saw and the action taken after OK agree.
  const bool orderMode = OrderMode();
  TdlgSendQZ dialog(orderMode);
  dialog.OpenCards();
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  // Closing the dialog only hides it: its grid selection and its query are still there to be read,
  // and both calls below work on that query.
  const QList<RecordSet::Bookmark> selected = dialog.SelectedCards();
  return orderMode ? SendCardOrders(dialog.ADOQuery1, selected) : PrintSelectedCards(dialog.ADOQuery1, selected);
}
