/*
 * Edits one filter rule in a modal dialog and hands it back as a tab-separated string.
 * ExecuteEditRule fills the field list and the starting values, has cbFieldChange choose the value
 * page, runs the dialog and reads ResultText after OK. The current page of nbValue decides which
 * of the three value widgets counts, so a text left on a hidden page has no effect. btOKClick
 * tests the value as ResultText will return it, and a rule that fails keeps the dialog open.
 */
#include "reports/ui/edit_rule.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/format_text.h"
#include "common/ui/get_date.h"
#include "records/identity/date_edit.h"
#include "reports/report_editing.h"
#include "reports/report_rules.h"
#include "reports/report_unit.h"
#include "reports/ui/report_icons.h"

namespace {

// Paired by index with kMacroCaptions: the caption is shown in the menu, the macro is written to
// the edit. The order matters to MacroDialogDate as well, which tries the first three entries and
// leaves out the last.
const char *const kMacros[] = {"{Dagens datum}", "{Denna månad}", "{Detta år}", "{Denna nyårsafton}"};
const char *const kMacroCaptions[] = {"Dagens datum", "Denna månad", "Detta år", "Denna nyårsafton"};

bool IsDateField(const QString &field) {
  for (const char *name : {"Utfardat", "Giltigtfrm", "Giltigttom"})
    if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

// The three macros share one result, today plus the offset; the month and year macros do not move
// to the start of their period. "{Dagens datum}-7" leaves the rest "-7", read as -7, and gives the
// day a week ago. "{Denna nyårsafton}" is not tried and gives 0.
double MacroDialogDate(const QString &text) {
  for (int i = 0; i < 3; ++i) {
    const QString macro = QString::fromUtf8(kMacros[i]);
    if (!text.startsWith(macro, Qt::CaseInsensitive)) continue;
    const QString rest = text.mid(macro.size()).trimmed();
    // Counts the characters of the number, sign included. The limit of 7 keeps the number within
    // an int, and text after the digits is ignored: "+3 x" is read as 3.
    qsizetype digits = (rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('+'))) ? 1 : 0;
    while (digits < rest.size() && rest.at(digits).isDigit() && digits < 7) ++digits;
    bool ok = false;
    const int days = rest.left(digits).toInt(&ok);
    // Today stands when there is no number, or a sign alone, because toInt then fails. It is set
    // again after a failed addition, since day is also that call's output.
    double day = Today();
    if (ok && !TryAddDaysToDateTime(day, days, day)) day = Today();
    return day;
  }
  // DatumClick takes 0 as "not a macro" and proposes the edit's own text instead.
  return 0;
}

TdlgEditRule::TdlgEditRule(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgEditRule"));
  setWindowTitle(QStringLiteral("Ändra regel"));
  auto *grid = new QGridLayout(this);
  laDataField = new QLabel(QStringLiteral("Datafält"), this);
  cbField = new QComboBox(this);
  cbField->setObjectName(QStringLiteral("cbField"));
  cbField->setMaxVisibleItems(24);
  cbField->setMinimumWidth(180);
  laCondition = new QLabel(QStringLiteral("Villkor"), this);
  cbCondition = new QComboBox(this);
  cbCondition->setObjectName(QStringLiteral("cbCondition"));
  // Editable so that a condition outside the list, such as LIKE, can be typed; NoInsert keeps
  // typed texts from becoming list entries.
  cbCondition->setEditable(true);
  cbCondition->setInsertPolicy(QComboBox::NoInsert);
  cbCondition->addItems(OperatorTexts());
  laValue = new QLabel(QStringLiteral("Värde"), this);
  nbValue = new QStackedWidget(this);
  nbValue->setObjectName(QStringLiteral("nbValue"));

  // The three pages, in page order.
  auto page = [this](const char *name) {
    auto *widget = new QWidget(nbValue);
    widget->setObjectName(QLatin1String(name));
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    nbValue->addWidget(widget);
    return layout;
  };
  // The pages get their indexes from the order of these calls, which must match pgStandard,
  // pgStatus and pgDate: the widgets below find their parent page by those numbers, and so does
  // cbFieldChange.
  QHBoxLayout *standardLayout = page("Standard");
  QHBoxLayout *statusLayout = page("Status");
  QHBoxLayout *dateLayout = page("Date");
  edValue = new QLineEdit(nbValue->widget(pgStandard));
  edValue->setObjectName(QStringLiteral("edValue"));
  edValue->setAccessibleName(QStringLiteral("Värde"));
  standardLayout->addWidget(edValue);

  cbStatus = new QComboBox(nbValue->widget(pgStatus));
  cbStatus->setObjectName(QStringLiteral("cbStatus"));
  cbStatus->setIconSize(QSize(15, 15));
  const QStringList names = StatusNames();
  // Status codes start at 1 and list indexes at 0, so the name at index 0 gets the icon of code 1.
  for (int i = 0; i < names.size(); ++i) cbStatus->addItem(CardStatusIcon(i + 1), names.at(i));
  statusLayout->addWidget(cbStatus);

  edDate = new QLineEdit(nbValue->widget(pgDate));
  edDate->setObjectName(QStringLiteral("edDate"));
  DateEditFilter::Attach(edDate);
  SpeedButton1 = new QToolButton(nbValue->widget(pgDate));
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("..."));
  dateLayout->addWidget(edDate, 1);
  dateLayout->addWidget(SpeedButton1);

  pmDate = new QMenu(this);
  pmDate->setObjectName(QStringLiteral("pmDate"));
  for (int i = 0; i < 4; ++i) {
    QAction *item = pmDate->addAction(QString::fromUtf8(kMacroCaptions[i]));
    item->setToolTip(QString::fromUtf8(kMacros[i]));
    item->setStatusTip(item->toolTip());
    item->setData(i + 1);
    // Replaces the whole text of the edit; an offset such as "+3" is typed after the macro by
    // hand.
    connect(item, &QAction::triggered, this, [this, i] { edDate->setText(QString::fromUtf8(kMacros[i])); });
  }
  pmDate->addSeparator();
  QAction *pick = pmDate->addAction(QStringLiteral("Datum..."));
  connect(pick, &QAction::triggered, this, [this] { DatumClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this,
          [this] { pmDate->popup(edDate->mapToGlobal(QPoint(0, edDate->height()))); });

  pmEdits = new QMenu(this);
  pmEdits->setObjectName(QStringLiteral("pmEdits"));
  const char *const editCaptions[] = {"&Ångra", "&Klipp ut", "K&opiera", "K&listra in", "&Ta bort", "&Markera alla"};
  for (int tag = 0; tag < 6; ++tag) {
    QAction *item = pmEdits->addAction(QString::fromUtf8(editCaptions[tag]));
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] {
      // The command goes to the line edit that has the dialog's focus, or to edDate when the focus
      // is on another kind of widget.
      QLineEdit *edit = qobject_cast<QLineEdit *>(focusWidget());
      if (!edit) edit = edDate;
      switch (tag) {
        case 0: edit->undo(); break;
        case 1: edit->cut(); break;
        case 2: edit->copy(); break;
        case 3: edit->paste(); break;
        case 4: edit->clear(); break;
        default: edit->selectAll(); break;
      }
    });
  }
  pmEdits->addAction(QStringLiteral("Egenskaper"));
  edDate->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edDate, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { pmEdits->popup(edDate->mapToGlobal(at)); });

  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  grid->addWidget(laDataField, 0, 0);
  grid->addWidget(cbField, 0, 1);
  grid->addWidget(laCondition, 1, 0);
  grid->addWidget(cbCondition, 1, 1);
  grid->addWidget(laValue, 2, 0);
  grid->addWidget(nbValue, 2, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cbField, &QComboBox::currentIndexChanged, this, [this] { cbFieldChange(); });
}

// The box shows captions, so the caption is first turned into a field name and the comparisons use
// that. Switching the page leaves the texts on the other pages as they were.
void TdlgEditRule::cbFieldChange() {
  const QString field = FindReportField(cbField->currentText());
  if (field.compare(QStringLiteral("Status"), Qt::CaseInsensitive) == 0)
    nbValue->setCurrentIndex(pgStatus);
  else if (IsDateField(field))
    nbValue->setCurrentIndex(pgDate);
  else
    nbValue->setCurrentIndex(pgStandard);
}

// The condition is tested before the value, and accept() is reached when both pass.
void TdlgEditRule::btOKClick() {
  const QString op = OperatorFromText(cbCondition->currentText());
  if (CheckedRuleOperator(op).isEmpty()) {
    MsgInfo(FormatText(QStringLiteral("Villkoret \"%s\" kan inte användas. Välj ett villkor i listan eller skriv "
                                      "LIKE eller NOT LIKE."),
                       {op}));
    cbCondition->setFocus();
    return;
  }
  // Takes everything from the third part on, so a value that itself contains a tab is tested
  // whole: of "A, =, 5, 6" joined by tabs, "5 TAB 6" is the value.
  if (const QString problem = RuleValueProblem(ResultText().section(QLatin1Char('\t'), 2)); !problem.isEmpty()) {
    MsgInfo(QStringLiteral("Regeln kan inte användas: ") + problem);
    return;
  }
  accept();
}

void TdlgEditRule::DatumClick() {
  const QString text = edDate->text();
  // A macro opens the dialog on its day, "{Dagens datum}+3" on the day three days ahead. Any other
  // text is proposed as typed, apart from its separators. An answer other than 1 or 2 leaves the
  // edit unchanged.
  double start = MacroDialogDate(text);
  const QString proposal = start != 0 ? NormalizeDateSeparators(DateToIsoStr(start)) : NormalizeDateSeparators(text);
  const int answer = AskDateTime(proposal);
  // A time would not survive the stored rule (":" separates its parts), so
  // the day alone is written either way.
  if (answer == 1) edDate->setText(DateToIsoStr(SelectedDate()));
  if (answer == 2) edDate->setText(DateToIsoStr(DateOfDateTime(SelectedDateTime())));
}

// The status page yields the code for the chosen name rather than the name itself, and the
// condition is likewise translated from its shown text to the operator.
QString TdlgEditRule::ResultText() const {
  QString value;
  switch (nbValue->currentIndex()) {
    case pgStatus: value = StatusTextToCode(cbStatus->currentText()); break;
    case pgDate: value = edDate->text(); break;
    default: value = edValue->text(); break;
  }
  return cbField->currentText() + QLatin1Char('\t') + OperatorFromText(cbCondition->currentText()).trimmed() +
         QLatin1Char('\t') + value;
}

// An empty caption means a new rule. The empty return cannot be confused with an edited rule,
// since ResultText contains two tabs even when its parts are empty.
QString ExecuteEditRule(const QString &fieldCaption, const QString &op, const QString &value) {
  TdlgEditRule dialog;
  dialog.cbStatus->setCurrentIndex(0);
  for (const QString &name : ReportFieldNames()) dialog.cbField->addItem(ReportFieldCaption(name));
  if (!fieldCaption.isEmpty()) {
    // The match ignores case. A caption that is not in the list gives -1, which leaves the field
    // box without a choice.
    dialog.cbField->setCurrentIndex(dialog.cbField->findText(fieldCaption, Qt::MatchFixedString));
    int condition = -1;
    for (int i = 0; i < dialog.cbCondition->count(); ++i)
      if (OperatorFromText(dialog.cbCondition->itemText(i)).compare(op, Qt::CaseInsensitive) == 0) condition = i;
    // Index -1 also clears the edit text, so a typed condition has to be put back after this call.
    dialog.cbCondition->setCurrentIndex(condition);
    // A typed condition ("LIKE") stays what it was.
    if (condition < 0) dialog.cbCondition->setEditText(op);
    dialog.edValue->setText(value);
  } else {
    dialog.setWindowTitle(QStringLiteral("Ny regel"));
    dialog.cbField->setCurrentIndex(dialog.cbField->count() > 0 ? 0 : -1);
    dialog.cbCondition->setCurrentIndex(0);
    dialog.edValue->clear();
  }
  // Called directly because the box sends no signal when the wanted field is already the current
  // one, as happens with the first field.
  dialog.cbFieldChange();
  if (dialog.nbValue->currentIndex() == TdlgEditRule::pgStatus) {
    // The value was put in edValue at first; here it moves to its real page and edValue is
    // emptied, so that it does not turn up there when the user switches to a plain field. An
    // unknown status falls back to the first one.
    const int at = dialog.cbStatus->findText(StatusCodeToText(value), Qt::MatchFixedString);
    dialog.cbStatus->setCurrentIndex(at < 0 ? 0 : at);
    dialog.edValue->clear();
  } else if (dialog.nbValue->currentIndex() == TdlgEditRule::pgDate) {
    dialog.edDate->setText(value);
    dialog.edValue->clear();
  }
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  return dialog.ResultText();
}
