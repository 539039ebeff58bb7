/*
 * Runs the dialog that decides how one data field of a card behaves and turns the user's choices
 * into the field's tab-separated property string. EditFieldProperties is the way through it: it
 * reads the current property from the box's companion control, lets load() spread it over the
 * pages, shows the dialog modally and, after OK, takes a snapshot with pages() that
 * BuildFieldPropertyString encodes. The required, unique and letter-case settings go to the shared
 * header record instead of the property string. The type code doubles as list index and page
 * index, and load() must run before the dialog is shown.
 */
#include "records/fields/property_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "common/ui/control_helpers.h"
#include "common/ui/dialog_parts.h"
#include "records/fields/field_controls.h"
#include "records/fields/field_definitions.h"

namespace {

// Indexed by FieldTypeCode, so the order is fixed: entry 4 must be the caption of type code 4,
// because the list index is written out as the type.
const char *const kTypeCaptions[] = {"Normal",       "Personnummer", "Rullmeny", "Datum",     "Räknare",
                                     "Flerval",      "Förvald text", "Slumptal", "Kryssryta", "Anteckning"};
constexpr int kPageWidth = 261;
constexpr int kPageHeight = 170;
// Caps only the default-value buttons on the choice page. The text of the values line is stored
// whole, however many pieces it has.
constexpr int kMaxChoiceColumns = 16;

QString Utf8(const char *text) { return QString::fromUtf8(text); }

QLabel *Text(QWidget *page, const char *text, int y, int height = 30) {
  auto *label = new QLabel(Utf8(text), page);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(0, y, kPageWidth, height);
  return label;
}

// Returns the widget it was given, with its own type, so that a control can be created, placed and
// assigned to its member in one expression.
template <typename W>
W *Put(W *widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, width, height);
  return widget;
}

// The flag pictures of "FIN" and "SWE", 16 by 11.
QIcon FlagIcon(bool finnish) {
  QPixmap flag(16, 11);
  QPainter painter(&flag);
  if (finnish) {
    flag.fill(Qt::white);
    painter.fillRect(0, 4, 16, 3, QColor(0x00, 0x35, 0x80));
    painter.fillRect(4, 0, 3, 11, QColor(0x00, 0x35, 0x80));
  } else {
    flag.fill(QColor(0x00, 0x6A, 0xA7));
    painter.fillRect(0, 4, 16, 3, QColor(0xFE, 0xCC, 0x00));
    painter.fillRect(4, 0, 3, 11, QColor(0xFE, 0xCC, 0x00));
  }
  return QIcon(flag);
}

// On failure value is overwritten with 0, so a caller must test the result before using the
// number. Blanks around the digits are accepted.
bool IsInteger(const QString &text, int &value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok && !text.trimmed().isEmpty();
}

// A memo's lines as the memo lists them: a line break at the end starts no
// line of its own.
QStringList MemoLines(const QPlainTextEdit *memo) {
  QString text = memo->toPlainText();
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Empty pieces are kept, so positions match the stored default index: "a;b;" gives three pieces,
// the last one empty, and an empty text gives one empty piece.
QStringList ChoicePieces(const QString &text) { return text.split(QLatin1Char(';')); }

}  // namespace

// Only the first colon separates: "1:a:b" gives "1" and "a:b". An entry without a colon becomes a
// value with an empty alias.
QPair<QString, QString> SplitAliasEntry(const QString &entry) {
  const qsizetype colon = entry.indexOf(QLatin1Char(':'));
  if (colon < 0) return {entry, QString()};
  return {entry.left(colon), entry.mid(colon + 1)};
}

// Writes the type code as field 0 and then the fields that load() reads back by position, so both
// must change together. Only the members belonging to p.type are used; types without options, such
// as kFieldNormal and kFieldNote, give just the code and a tab.
QString BuildFieldPropertyString(const FieldPropertyPages &p) {
  const QString tab = QStringLiteral("\t");
  const auto flag = [](bool set) { return set ? QStringLiteral("1") : QStringLiteral("0"); };
  QString s = QString::number(p.type) + tab;
  switch (p.type) {
    case kFieldPersonalNumber:
      // A Swedish number with twelve digits and separators gives the fields 1, 0, 1. "FIN" is
      // appended as field 3 only for Finnish numbers, and load() takes anything else there as
      // Swedish.
      s += flag(p.pnrNoSeparator) + tab + flag(p.pnrTwelveDigits) + tab;
      if (p.finnish) s += QStringLiteral("FIN") + tab;
      break;
    case kFieldPickList: {
      // Under the alias rule the entries are joined without a closing ";", while the other rules
      // put one after each value. Rule 0 is left out of the string, so a missing field 2 means
      // rule 0.
      if (p.comboRule == 3) {
        QStringList entries;
        for (const auto &[value, alias] : p.aliases) entries.append(value + QLatin1Char(':') + alias);
        s += entries.join(QLatin1Char(';'));
      } else {
        for (const QString &value : p.comboValues) s += value + QLatin1Char(';');
      }
      if (p.comboRule != 0) s += tab + QString::number(p.comboRule);
      break;
    }
    case kFieldDate:
      s += QString::number(p.dateSuggestion) + tab;
      // The unit is folded into the interval text: 14 with days set is stored as "d14", 36 months
      // as plain "36". For the other suggestions field 2 stays empty.
      if (p.dateSuggestion == 3) s += (p.intervalDays ? QStringLiteral("d") : QString()) + p.interval;
      break;
    case kFieldCounter:
      // The file field is written even when it is empty, which keeps the manual mark in field 4:
      // counter 12, unique, no file and manual gives 4, 12, 1, an empty field, 1.
      s += p.counter + tab + flag(p.counterUnique) + tab + p.counterFile;
      if (p.counterManual) s += tab + QStringLiteral("1");
      break;
    case kFieldChoice:
      s += p.choices;
      // A negative index means that no default is chosen and leaves the field out, so it can't be
      // mistaken for index 0, the first choice.
      if (p.choiceDefault >= 0) s += tab + QString::number(p.choiceDefault);
      break;
    case kFieldDefaultText:
      s += p.defaultText;
      break;
    case kFieldRandom:
      s += QString::number(p.randomDigits);
      break;
    case kFieldCheckBox:
      s += p.checkedValue + QLatin1Char(';') + p.uncheckedValue;
      if (p.checkDefault >= 0) s += tab + QString::number(p.checkDefault);
      break;
    default:
      break;
  }
  return s;
}

// Builds the controls at fixed positions and fills them with neutral values. No field is known
// yet; load() brings that in.
TdlgProperty::TdlgProperty(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Egenskap"));
  SetFixedDialogFrame(this);
  Put(new QLabel(QStringLiteral("Egenskap"), this), 8, 6, 200, 16);
  rgProperty = Put(new QComboBox(this), 8, 22, kPageWidth, 24);
  rgProperty->setMaxVisibleItems(16);
  for (int i = 0; i < 10; ++i) {
    if (i == 0) rgProperty->addItem(Utf8(kTypeCaptions[i]));
    else rgProperty->addItem(QIcon(QPixmap::fromImage(FieldTypeIcon(i - 1))), Utf8(kTypeCaptions[i]));
  }
  Notebook1 = Put(new QStackedWidget(this), 8, 52, kPageWidth, kPageHeight);
  // The pages are added in type-code order, because rgPropertyxClick passes the type straight to
  // the stack as the page index.
  QWidget *pages[10];
  for (QWidget *&page : pages) {
    page = new QWidget(Notebook1);
    Notebook1->addWidget(page);
  }

  Text(pages[0], "Det här fältet kommer att användas som ett normalt skrivfält.", 0);

  Text(pages[1],
       "Det här fältet kommer att användas som ett personnummerfält och kommer att kontrolleras så att inga "
       "felaktiga personnummer används.",
       0, 60);
  cbPnrType = Put(new QComboBox(pages[1]), 0, 64, 90, 22);
  cbPnrType->addItem(FlagIcon(true), QStringLiteral("FIN"));
  cbPnrType->addItem(FlagIcon(false), QStringLiteral("SWE"));
  cbPnrType->setCurrentIndex(1);
  ckPnrNoSep = Put(new QCheckBox(QStringLiteral("Utan skiljetecken"), pages[1]), 0, 92, kPageWidth, 20);
  ckPnr12 = Put(new QCheckBox(QStringLiteral("Tolvsiffrigt personnr."), pages[1]), 0, 112, kPageWidth, 20);

  Text(pages[2], "Det här fältet kommer att användas som en rullmeny", 0, 32);
  PageControl1 = Put(new QTabWidget(pages[2]), 0, 34, kPageWidth, kPageHeight - 34);
  auto *rules = new QWidget;
  const char *const ruleCaptions[] = {"Nya värden spara automatiskt", "Nya värden spara inte",
                                      "Bara existerande värden kan väljas", "Alias"};
  // The button's position is the rule number stored in field 2 of the property string, so the
  // captions can't be reordered without changing what saved definitions mean.
  for (int i = 0; i < 4; ++i) {
    rbCombo[i] = Put(new QRadioButton(Utf8(ruleCaptions[i]), rules), 6, 4 + 21 * i, kPageWidth - 12, 20);
    // Connected to clicked, which Qt emits for the user's clicks and not for setChecked, so
    // chooseRule can move the mark without converting the list.
    connect(rbCombo[i], &QRadioButton::clicked, this, [this] { GuardUi([this] { rbCombo3Click(); }); });
  }
  PageControl1->addTab(rules, QStringLiteral("Villkor för rullmeny"));
  pgValues = new QStackedWidget;
  mCombo = new QPlainTextEdit;
  mCombo->setContextMenuPolicy(Qt::CustomContextMenu);
  pgValues->addWidget(mCombo);
  auto *aliasPage = new QWidget;
  sgComboAlias = Put(new QTableWidget(1, 2, aliasPage), 0, 0, kPageWidth - 34, 100);
  sgComboAlias->setHorizontalHeaderLabels({QStringLiteral("Värde"), QStringLiteral("Alias")});
  sgComboAlias->horizontalHeader()->setDefaultSectionSize(114);
  sgComboAlias->verticalHeader()->setDefaultSectionSize(15);
  sgComboAlias->verticalHeader()->hide();
  sgComboAlias->installEventFilter(this);
  btNewComboAlias = Put(new QPushButton(QStringLiteral("+"), aliasPage), kPageWidth - 30, 0, 24, 22);
  btDeleteComboAlias = Put(new QPushButton(QStringLiteral("-"), aliasPage), kPageWidth - 30, 26, 24, 22);
  pgValues->addWidget(aliasPage);
  PageControl1->addTab(pgValues, QStringLiteral("Värden"));
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  connect(btNewComboAlias, &QPushButton::clicked, this, [this] { btNewComboAliasClick(); });
  connect(btDeleteComboAlias, &QPushButton::clicked, this, [this] { btDeleteComboAliasClick(); });
  connect(sgComboAlias, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
    // Leaving an empty last row removes it, unless it is the only one.
    const int last = sgComboAlias->rowCount() - 1;
    // The last row is worked out after any insertion. When a row 3 has just been appended and the
    // cell moves there from row 2, previousRow is 2 and last is 3, so the empty row 2 stays.
    if (previousRow != last || row == previousRow || row < 0 || sgComboAlias->rowCount() < 2) return;
    const auto empty = [this, last](int column) {
      const QTableWidgetItem *item = sgComboAlias->item(last, column);
      return !item || item->text().isEmpty();
    };
    if (empty(0) && empty(1)) sgComboAlias->removeRow(last);
  });
  auto *pmValues = new QMenu(this);
  pmValues->setObjectName(QStringLiteral("pmValues"));
  pmValues->addAction(QStringLiteral("&Ångra"), mCombo, &QPlainTextEdit::undo);
  pmValues->addAction(QStringLiteral("&Klipp ut"), mCombo, &QPlainTextEdit::cut);
  pmValues->addAction(QStringLiteral("K&opiera"), mCombo, &QPlainTextEdit::copy);
  pmValues->addAction(QStringLiteral("K&listra in"), mCombo, &QPlainTextEdit::paste);
  pmValues->addAction(QStringLiteral("&Ta bort"), mCombo, [this] { mCombo->textCursor().removeSelectedText(); });
  pmValues->addAction(QStringLiteral("&Markera allt"), mCombo, &QPlainTextEdit::selectAll);
  // No value source is installed: "&Hämta data" and its separator stay hidden.
  pmValues->addSeparator()->setVisible(false);
  pmValues->addAction(QStringLiteral("&Hämta data"))->setVisible(false);
  connect(mCombo, &QWidget::customContextMenuRequested, this,
          [this, pmValues](const QPoint &at) { pmValues->popup(mCombo->mapToGlobal(at)); });

  Text(pages[3],
       "Fältet kommer att användas som ett datumfält där du enkelt kan välja datum. En kontroll att det som "
       "skrivs är ett riktigt datum kommer också att ske.",
       0, 58);
  auto *dateGroup = Put(new QGroupBox(QStringLiteral("Vid nytt kort föreslå datum"), pages[3]), 0, 60, kPageWidth, 92);
  const char *const suggestions[] = {"Ingenting", "Dagens", "Senast inslagna", "Dagens +"};
  for (int i = 0; i < 4; ++i)
    rgDateType[i] = Put(new QRadioButton(Utf8(suggestions[i]), dateGroup), 8, 16 + 18 * i, 120, 18);
  eInterval = Put(new QLineEdit(QStringLiteral("36"), dateGroup), 130, 68, 40, 20);
  ppDatePlus = Put(new QLabel(QStringLiteral("månader"), dateGroup), 174, 68, 70, 20);
  ppDatePlus->setFrameShape(QFrame::NoFrame);
  // A label has no click signal, so presses on it, and the hover look, are handled in eventFilter.
  ppDatePlus->installEventFilter(this);
  Put(new QLabel(QStringLiteral("Datumformat"), pages[3]), 0, 154, 80, 16);
  Put(new QLabel(QStringLiteral("YYYY-MM-DD"), pages[3]), 90, 154, 100, 16);

  Text(pages[4], "Fältet kommer att öka värdet för varje nytt kort som skapas.", 0);
  Put(new QLabel(QStringLiteral("Nästa nummer"), pages[4]), 0, 36, 84, 20);
  eCounter = Put(new QLineEdit(QStringLiteral("0"), pages[4]), 86, 34, 56, 22);
  btHighNumber = Put(new QPushButton(QStringLiteral("Leta upp högsta +1"), pages[4]), 146, 34, 115, 22);
  btHighNumber->setEnabled(false);  // no number source is installed
  ckCounterUnik = Put(new QCheckBox(QStringLiteral("Kontrollera att nummer är unikt"), pages[4]), 0, 62, kPageWidth, 20);
  ckCounterManuell = Put(new QCheckBox(QStringLiteral("Manuell räknare (dubbellklick)"), pages[4]), 0, 82, kPageWidth, 20);
  ckCounterFile = Put(new QCheckBox(QStringLiteral("Använd extern fil för räknare"), pages[4]), 0, 102, kPageWidth, 20);
  edCounterFile = Put(new QLineEdit(pages[4]), 0, 126, kPageWidth - 30, 22);
  edCounterFile->setReadOnly(true);
  btCounterFile = Put(new QPushButton(QStringLiteral("..."), pages[4]), kPageWidth - 26, 126, 26, 22);
  connect(ckCounterFile, &QCheckBox::toggled, this, [this] { ckCounterFileClick(); });
  connect(btCounterFile, &QPushButton::clicked, this, [this] { GuardUi([this] { btCounterFileClick(); }); });

  Text(pages[5], "Det här fältet kommer att användas som ett flervalfält.", 0, 30);
  Put(new QLabel(QStringLiteral("Värden (separerade med ; tecken)"), pages[5]), 0, 32, kPageWidth, 16);
  edRadio = Put(new QLineEdit(pages[5]), 0, 49, kPageWidth, 22);
  rgRadio = Put(new QGroupBox(QStringLiteral("Förvalt värde"), pages[5]), 0, 74, kPageWidth, 66);
  auto *radioGrid = new QGridLayout(rgRadio);
  radioGrid->setContentsMargins(4, 2, 4, 2);
  paRadio = Put(new QLabel(QStringLiteral("Avmarkera förvalt värde"), pages[5]), 0, 144, kPageWidth, 22);
  paRadio->setFrameShape(QFrame::Panel);
  paRadio->setFrameShadow(QFrame::Raised);
  paRadio->setAlignment(Qt::AlignCenter);
  paRadio->installEventFilter(this);
  paRadio->hide();
  connect(edRadio, &QLineEdit::textChanged, this, [this] { edRadioChange(); });

  Text(pages[6], "En förvald text kommer att skrivas i detta fält", 0);
  Put(new QLabel(QStringLiteral("Förvald text"), pages[6]), 0, 36, kPageWidth, 16);
  edDefault = Put(new QLineEdit(pages[6]), 0, 54, kPageWidth, 22);

  Text(pages[7], "Ett slumptal kommer att skapas.", 0);
  Put(new QLabel(QStringLiteral("Antal siffror"), pages[7]), 0, 36, 90, 20);
  seRandom = Put(new QSpinBox(pages[7]), 92, 34, 60, 22);
  seRandom->setRange(1, 32);
  seRandom->setValue(4);

  Text(pages[8], "Det här fältet kommer att användas som ee kryssruta.", 0);
  Put(new QLabel(QStringLiteral("Ikryssat värde"), pages[8]), 0, 36, 100, 20);
  edChecked = Put(new QLineEdit(QStringLiteral("1"), pages[8]), 104, 34, 120, 22);
  Put(new QLabel(QStringLiteral("Okryssat värde"), pages[8]), 0, 62, 100, 20);
  edUnchecked = Put(new QLineEdit(pages[8]), 104, 60, 120, 22);
  ckCheck = Put(new QCheckBox(QStringLiteral("Förvalt"), pages[8]), 0, 90, 120, 20);
  ckCheck->setTristate(true);
  ckCheck->setCheckState(Qt::PartiallyChecked);

  Text(pages[9], "Fältet kommer att användas som ett anteckningsfält.", 0);

  ckReq = Put(new QCheckBox(QStringLiteral("Måste fyllas i"), this), 8, 226, 130, 20);
  ckUniqueData = Put(new QCheckBox(QStringLiteral("Kontrollera att data är unikt"), this), 8, 250, kPageWidth, 20);
  laFormat = Put(new QLabel(QStringLiteral("Skiftläge"), this), 140, 228, 56, 18);
  cbFormat = Put(new QComboBox(this), 196, 225, 73, 22);
  cbFormat->addItems({QStringLiteral("Normal"), QStringLiteral("Versaler"), QStringLiteral("Gemener"),
                      QStringLiteral("Auto")});
  AddOkCancelButtons(this, 113, 276, btOK, btCancel);
  setFixedSize(277, 307);

  // Connected only now, since adding the first item to an empty combo box already emits
  // currentIndexChanged, and the handler uses controls that are created after the list is filled.
  connect(rgProperty, &QComboBox::currentIndexChanged, this, [this] { rgPropertyxClick(); });
  connect(cbPnrType, &QComboBox::currentIndexChanged, this, [this] { cbPnrTypeChange(); });
  TranslateForm(this, QString());
  // Has to come last: it touches controls of nearly all pages, and setValueCount adds its number
  // to whatever caption the values tab has by then.
  reset();
}

// A list without a current entry reports -1, which is taken as type 0.
int TdlgProperty::typeIndex() const { return qMax(0, rgProperty->currentIndex()); }

void TdlgProperty::reset() {
  edRadio->clear();
  // Called directly because clearing a line that is already empty emits no textChanged, and the
  // group would then be left without its one empty button.
  edRadioChange();
  mCombo->clear();
  JustExit = true;
  chooseRule(0);
  JustExit = false;
  rgDateType[0]->setChecked(true);
  eInterval->setText(QStringLiteral("36"));
  setIntervalUnit(false);
  eCounter->setText(QStringLiteral("0"));
  edDefault->clear();
  ckCheck->setCheckState(Qt::PartiallyChecked);
  edChecked->setText(QStringLiteral("1"));
  edUnchecked->clear();
  ckCounterUnik->setChecked(false);
  ckCounterManuell->setChecked(false);
  ckCounterFile->setChecked(false);
  edCounterFile->clear();
  // toggled is emitted only when the mark changes, so the path line and its button are brought
  // into step here even if the box was already off.
  ckCounterFileClick();
  seRandom->setValue(4);
  cbPnrType->setCurrentIndex(1);
  ckPnrNoSep->setChecked(false);
  ckPnr12->setChecked(false);
  // Every opening starts with an empty alias grid out of alias mode, so
  // nothing of a field edited before carries over.
  resetAliasGrid();
  aliasMark = false;
  pgValues->setCurrentIndex(0);
  setValueCount();
  PageControl1->setCurrentIndex(0);
}

// The flag and the caption change together here, so the label always shows the unit that pages()
// will report. The number in the line stays as it is.
void TdlgProperty::setIntervalUnit(bool days) {
  intervalDays = days;
  ppDatePlus->setText(days ? LangText(QStringLiteral("days"), QStringLiteral("dagar"))
                           : LangText(QStringLiteral("months"), QStringLiteral("månader")));
}

// Cuts an earlier count off the caption before adding the new one, so repeated calls turn "Värden
// (3)" into "Värden (5)" instead of piling up.
void TdlgProperty::setValueCount() {
  QString caption = PageControl1->tabText(1);
  if (const qsizetype open = caption.indexOf(QStringLiteral(" (")); open >= 0) caption.truncate(open);
  PageControl1->setTabText(1, caption + QStringLiteral(" (") + QString::number(MemoLines(mCombo).size()) +
                                  QLatin1Char(')'));
}

// One empty row is kept, so there is always a cell to type in; clearContents leaves the column
// headings alone.
void TdlgProperty::resetAliasGrid() {
  sgComboAlias->clearContents();
  sgComboAlias->setRowCount(1);
}

// The table takes ownership of the new items, and clearContents deletes the old ones. An empty
// list still leaves one row.
void TdlgProperty::setAliasRows(const QList<QPair<QString, QString>> &rows) {
  sgComboAlias->clearContents();
  sgComboAlias->setRowCount(qMax(1, int(rows.size())));
  for (int i = 0; i < rows.size(); ++i) {
    sgComboAlias->setItem(i, 0, new QTableWidgetItem(rows.at(i).first));
    sgComboAlias->setItem(i, 1, new QTableWidgetItem(rows.at(i).second));
  }
}

// A cell nobody has typed in has no item and is read as empty text. Empty rows are included, so an
// untouched grid gives one pair of empty strings and not an empty list.
QList<QPair<QString, QString>> TdlgProperty::aliasRows() const {
  QList<QPair<QString, QString>> rows;
  for (int i = 0; i < sgComboAlias->rowCount(); ++i) {
    const QTableWidgetItem *value = sgComboAlias->item(i, 0);
    const QTableWidgetItem *alias = sgComboAlias->item(i, 1);
    rows.append({value ? value->text() : QString(), alias ? alias->text() : QString()});
  }
  return rows;
}

// Numbers outside 0 to 3 are moved to the nearest end, since the rule indexes the button array.
void TdlgProperty::chooseRule(int rule) {
  rbCombo[qBound(0, rule, 3)]->setChecked(true);
  lastRule_ = qBound(0, rule, 3);
}

int TdlgProperty::rule() const {
  for (int i = 0; i < 4; ++i)
    if (rbCombo[i]->isChecked()) return i;
  return 0;
}

// Fills the pages from the stored property. The order matters: reset() first, so that a missing
// option keeps its neutral value, then the type, which decides whether the case list is enabled,
// then the header settings and the options of that type. pickListItems are the texts the field's
// pick list shows at the moment.
void TdlgProperty::load(const QString &fieldName, const QString &propertyString,
                        const QStringList &pickListItems) {
  reset();
  // Options after ":" in field 0 take no part and are dropped on OK.
  QStringList fields = propertyString.split(QLatin1Char('\t'));
  fields[0] = fields[0].section(QLatin1Char(':'), 0, 0);
  // A field past the end reads as empty, so a short property string counts as one whose remaining
  // options are unset.
  const auto field = [&fields](int i) { return fields.value(i); };
  // Kept within 0 to 9 because it selects both a list entry and a page; a code of 12 would open as
  // type 9.
  const int type = qBound(0, GetFieldType(fields[0]), 9);
  {
    // The signal would come only if the index really changes. Blocking it and calling the handler
    // below makes it run exactly once either way.
    const QSignalBlocker quiet(rgProperty);
    rgProperty->setCurrentIndex(type);
  }
  rgPropertyxClick();

  const QString header = LoadedFieldDefinitions().HeaderRecord();
  // Compares whole entries of the header's list: "1" isn't found in "18;19".
  const auto listed = [&fieldName, &header](const char *tag) {
    for (const QString &name : GetTagValue(QString::fromLatin1(tag), header).split(QLatin1Char(';')))
      if (name.compare(fieldName, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  ckReq->setChecked(listed("req"));
  ckUniqueData->setChecked(listed("unq"));
  // Relies on rgPropertyxClick having set the enabled state for this type. The list index is the
  // format code itself, and passing true lets code 3 come through as "Auto".
  cbFormat->setCurrentIndex(cbFormat->isEnabled() ? LoadedFieldDefinitions().GetFieldFormat(fieldName, true) : 0);

  int number = 0;
  switch (type) {
    case kFieldPersonalNumber:
      ckPnrNoSep->setChecked(field(1) == QLatin1String("1"));
      ckPnr12->setChecked(field(2) == QLatin1String("1"));
      cbPnrType->setCurrentIndex(field(3).compare(QLatin1String("FIN"), Qt::CaseInsensitive) == 0 ? 0 : 1);
      cbPnrTypeChange();
      break;
    case kFieldPickList:
      // For rules 0 to 2 the memo shows the pick list's current items rather than the list in
      // field 1, so values added to it since then are kept on OK.
      mCombo->setPlainText(pickListItems.join(QLatin1Char('\n')));
      setValueCount();
      if (IsInteger(field(2), number) && number >= 1 && number <= 3) {
        JustExit = true;
        chooseRule(number);
        JustExit = false;
        // The items handed in can't serve for aliases, because a pick list in this mode is given
        // display texts by pickListItems(). The stored values therefore come from field 1.
        if (number == 3) {
          aliasMark = true;
          QList<QPair<QString, QString>> rows;
          // Line breaks count as separators too, so "1:Ja" and "2:Nej" on two lines read the same
          // as "1:Ja;2:Nej". Empty parts, such as the one after a closing ";", give no row.
          const QString list = QString(field(1)).replace(QStringLiteral("\r\n"), QStringLiteral(";"))
                                   .replace(QLatin1Char('\n'), QLatin1Char(';'));
          for (const QString &entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            rows.append(SplitAliasEntry(entry));
          setAliasRows(rows);
          mCombo->clear();
          pgValues->setCurrentIndex(1);
        }
      }
      break;
    case kFieldDate:
      if (!field(1).isEmpty() && IsInteger(field(1), number) && number >= 0 && number <= 3)
        rgDateType[number]->setChecked(true);
      if (rgDateType[3]->isChecked()) {
        // "d14" shows 14 with the unit days, "36" shows 36 with months. The prefix never appears
        // in the line; BuildFieldPropertyString puts it back.
        const bool days = field(2).startsWith(QLatin1Char('d'));
        eInterval->setText(days ? field(2).mid(1) : field(2));
        setIntervalUnit(days);
      }
      break;
    case kFieldCounter: {
      // Gets the whole property string, because a counter file named in field 3 takes precedence
      // over the number in field 1. Without a value the "0" from reset() stays.
      const QString next = GetCounterValue(propertyString);
      if (!next.isEmpty()) eCounter->setText(next);
      ckCounterUnik->setChecked(field(2) == QLatin1String("1"));
      ckCounterManuell->setChecked(field(4) == QLatin1String("1"));
      // The path is stored relative and shown expanded; pages() makes it relative again. An empty
      // text here is what leaves the file option off.
      const QString file = field(3).isEmpty() ? QString() : ExpandRelativePath(field(3));
      edCounterFile->setText(file);
      ckCounterFile->setChecked(!file.isEmpty());
      ckCounterFileClick();
      break;
    }
    case kFieldChoice: {
      edRadio->setText(field(1));
      // The buttons must exist in their final form before one is marked, since each rebuild
      // deletes them. The direct call covers a text equal to the one already there, which emits no
      // textChanged.
      edRadioChange();
      const QList<QRadioButton *> buttons = rgRadio->findChildren<QRadioButton *>();
      if (IsInteger(field(2), number) && number >= 0 && number < buttons.size()) buttons.at(number)->setChecked(true);
      // Marking a button with setChecked emits no clicked, so the label that clears the default
      // has to be shown by hand.
      paRadio->setVisible(choiceIndex() >= 0);
      break;
    }
    case kFieldDefaultText:
      if (!field(1).isEmpty()) edDefault->setText(field(1));
      break;
    case kFieldRandom:
      // The spin box limits the number to its range of 1 to 32, so a stored 40 shows as 32 and is
      // written as 32 on OK.
      if (IsInteger(field(1), number)) seRandom->setValue(number);
      break;
    case kFieldCheckBox:
      // "ja;nej" fills the two lines with "ja" and "nej". An empty field 1 keeps the "1" and the
      // empty text set by reset().
      if (!field(1).isEmpty()) {
        edChecked->setText(field(1).section(QLatin1Char(';'), 0, 0));
        edUnchecked->setText(field(1).section(QLatin1Char(';'), 1, 1));
      }
      // Without a "1" or "0" the box stays in the middle state, which stands for no default.
      if (field(2) == QLatin1String("1")) ckCheck->setCheckState(Qt::Checked);
      else if (field(2) == QLatin1String("0")) ckCheck->setCheckState(Qt::Unchecked);
      break;
    default:
      break;
  }
}

// Reads the controls of all pages whatever the type is; BuildFieldPropertyString later picks what
// belongs to p.type. It changes nothing, so it can be called at any time.
FieldPropertyPages TdlgProperty::pages() const {
  FieldPropertyPages p;
  p.type = typeIndex();
  p.pnrNoSeparator = ckPnrNoSep->isChecked();
  p.pnrTwelveDigits = ckPnr12->isChecked();
  p.finnish = cbPnrType->currentText() == QLatin1String("FIN");
  p.comboRule = rule();
  p.comboValues = MemoLines(mCombo);
  p.aliases = aliasRows();
  for (int i = 0; i < 4; ++i)
    if (rgDateType[i]->isChecked()) p.dateSuggestion = i;
  p.interval = eInterval->text();
  p.intervalDays = intervalDays;
  p.counter = eCounter->text();
  p.counterUnique = ckCounterUnik->isChecked();
  // The path counts only while its box is ticked. Unticking leaves the text in the line but gives
  // an empty counterFile, so the number is then kept in the property string alone.
  p.counterFile = ckCounterFile->isChecked() && !edCounterFile->text().isEmpty()
                      ? MakeRelativePath(edCounterFile->text())
                      : QString();
  p.counterManual = ckCounterManuell->isChecked();
  p.choices = edRadio->text();
  p.choiceDefault = choiceIndex();
  p.defaultText = edDefault->text();
  p.randomDigits = seRandom->value();
  p.checkedValue = edChecked->text();
  p.uncheckedValue = edUnchecked->text();
  // The three states become -1 for no default, 1 for ticked and 0 for unticked; a negative value
  // is left out of the property string.
  p.checkDefault = ckCheck->checkState() == Qt::PartiallyChecked ? -1 : ckCheck->checkState() == Qt::Checked ? 1 : 0;
  return p;
}

QStringList TdlgProperty::choiceItems() const { return ChoicePieces(edRadio->text()); }

// findChildren lists the buttons in the order they were created, which edRadioChange makes the
// order of the pieces. The result is -1 when none is marked.
int TdlgProperty::choiceIndex() const {
  const QList<QRadioButton *> buttons = rgRadio->findChildren<QRadioButton *>();
  for (int i = 0; i < buttons.size(); ++i)
    if (buttons.at(i)->isChecked()) return i;
  return -1;
}

// Gives what the pick list should show, not what is stored: under the alias rule "1:Ja" appears as
// "Ja", and "2:" with its empty alias as "2".
QStringList TdlgProperty::pickListItems() const {
  if (rule() == 3) {
    QStringList entries;
    for (const auto &[value, alias] : aliasRows()) entries.append(value + QLatin1Char(':') + alias);
    return AliasDisplayList(entries.join(QLatin1Char(';')));
  }
  return MemoLines(mCombo);
}

void TdlgProperty::rgPropertyxClick() {
  const int type = typeIndex();
  Notebook1->setCurrentIndex(type);
  // Letter case applies to normal, pick list, choice, default text and check box fields only. For
  // the rest the disabled list makes EditFieldProperties pass 0, which removes the field's format
  // entry.
  const bool format = type == 0 || type == 2 || type == 5 || type == 6 || type == 8;
  cbFormat->setEnabled(format);
  SetComboEnabledColored(cbFormat, format);
  laFormat->setEnabled(format);
  // The counter page has its own box for uniqueness, stored in the property string instead of the
  // header.
  ckUniqueData->setEnabled(type != kFieldCounter);
}

void TdlgProperty::cbPnrTypeChange() {
  const bool swedish = cbPnrType->currentText() == QLatin1String("SWE");
  ckPnrNoSep->setEnabled(swedish);
  ckPnr12->setEnabled(swedish);
}

// Serves all four rule buttons. aliasMark tells whether the grid or the memo holds the list, so
// the list is converted only on entering or leaving rule 3; a change among rules 0 to 2 moves
// nothing.
void TdlgProperty::rbCombo3Click() {
  if (JustExit) return;
  const int chosen = rule();
  if (chosen == 3 && !aliasMark) {
    QList<QPair<QString, QString>> rows;
    // The lines "1:Ja" and "2" become the rows "1" with "Ja" and "2" with an empty alias.
    for (const QString &line : MemoLines(mCombo)) rows.append(SplitAliasEntry(line));
    setAliasRows(rows);
    aliasMark = true;
  } else if (chosen != 3 && aliasMark) {
    if (MsgBox(QStringLiteral("Detta kommer att ta bort alla eventuella alias. Vill du fortsätta"),
               MB_ICONQUESTION | MB_YESNO) != IDYES) {
      // The clicked button is already marked when the question appears, so answering no has to put
      // the mark back on rule 3. The grid hasn't been touched by then.
      JustExit = true;
      chooseRule(3);
      JustExit = false;
      return;
    }
    // Only the value column goes back into the memo, replacing the text there; the aliases are
    // lost, which is what the question warned about.
    QStringList values;
    for (const auto &row : aliasRows()) values.append(row.first);
    mCombo->setPlainText(values.join(QLatin1Char('\n')));
    resetAliasGrid();
    aliasMark = false;
  }
  lastRule_ = chosen;
  pgValues->setCurrentIndex(aliasMark ? 1 : 0);
}

void TdlgProperty::PageControl1Change() {
  if (PageControl1->currentIndex() != 1) return;
  pgValues->setCurrentIndex(aliasMark ? 1 : 0);
  if (aliasMark) {
    // Starts in the last row, where the Down key adds a further one.
    sgComboAlias->setCurrentCell(sgComboAlias->rowCount() - 1, 0);
    sgComboAlias->setFocus();
  } else {
    mCombo->setFocus();
  }
}

// The new row has no items until something is typed. Moving the current cell there lets typing go
// on in it at once.
void TdlgProperty::btNewComboAliasClick() {
  sgComboAlias->insertRow(sgComboAlias->rowCount());
  sgComboAlias->setCurrentCell(sgComboAlias->rowCount() - 1, 0);
}

// The last remaining row is only emptied, never removed, so the grid keeps at least one. With
// several rows but no current cell nothing is removed.
void TdlgProperty::btDeleteComboAliasClick() {
  const int row = sgComboAlias->currentRow();
  if (sgComboAlias->rowCount() <= 1) {
    sgComboAlias->clearContents();
  } else if (row >= 0) {
    sgComboAlias->removeRow(row);
  }
  // Deleting row 1 of three leaves rows 0 and 1 and selects the one that moved up to 1. A missing
  // current row (-1) is treated as 0.
  sgComboAlias->setCurrentCell(qMin(qMax(row, 0), sgComboAlias->rowCount() - 1), 0);
}

// Rebuilds the default-value buttons on each change of the text, keeping the mark by position:
// with the second of "a;b;c" marked, changing the text to "a;x;c" marks "x". If that position no
// longer exists, no default is left.
void TdlgProperty::edRadioChange() {
  // Has to be read before the old buttons are deleted, as the mark lives only in them.
  const int former = choiceIndex();
  // They are deleted at once rather than later, because findChildren would otherwise still count
  // them in choiceIndex(). Qt takes a deleted widget out of its layout.
  qDeleteAll(rgRadio->findChildren<QRadioButton *>());
  const QStringList pieces = ChoicePieces(edRadio->text());
  const int columns = qBound(1, int(pieces.size()), kMaxChoiceColumns);
  // The cast holds because the constructor gives the group a QGridLayout.
  auto *grid = static_cast<QGridLayout *>(rgRadio->layout());
  for (int i = 0; i < columns; ++i) {
    auto *button = new QRadioButton(pieces.value(i), rgRadio);
    grid->addWidget(button, 0, i);
    connect(button, &QRadioButton::clicked, this, [this] { paRadio->setVisible(choiceIndex() >= 0); });
    if (i == former) button->setChecked(true);
  }
  paRadio->setVisible(choiceIndex() >= 0);
}

// A group of exclusive radio buttons doesn't let its marked button be unmarked, so exclusivity is
// switched off meanwhile. It comes back in a second pass, when all marks are gone.
void TdlgProperty::paRadioClick() {
  const QList<QRadioButton *> buttons = rgRadio->findChildren<QRadioButton *>();
  for (QRadioButton *button : buttons) button->setAutoExclusive(false), button->setChecked(false);
  for (QRadioButton *button : buttons) button->setAutoExclusive(true);
  paRadio->hide();
}

void TdlgProperty::ckCounterFileClick() {
  const bool on = ckCounterFile->isChecked();
  SetEditEnabledColored(edCounterFile, on);
  edCounterFile->setEnabled(on);
  btCounterFile->setEnabled(on);
}

// Works in save mode, so a file that doesn't exist yet can be named. Nothing is written here;
// EditFieldProperties writes the file after OK. An empty answer leaves everything unchanged.
void TdlgProperty::btCounterFileClick() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  request.caption = QStringLiteral("Räknarfil");
  request.fileName = edCounterFile->text();
  request.filter = QStringLiteral("Textfiler (*.txt);;Alla filer (*)");
  const QStringList files = HookChooseFiles(request);
  if (files.isEmpty() || files.first().isEmpty()) return;
  QString path = files.first();
  // "nummer" becomes "nummer.txt", while "nummer.dat" keeps its suffix.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".txt");
  edCounterFile->setText(path);
  // The number in the file replaces the one typed before; a file that is missing or empty gives
  // "0001".
  eCounter->setText(ReadCounterFile(path));
}

void TdlgProperty::ppDatePlusClick() { setIntervalUnit(!intervalDays); }

// Gives the two labels their clicks and the alias grid its Down key. Returning true ends the event
// here; false lets the control handle it as usual.
bool TdlgProperty::eventFilter(QObject *watched, QEvent *event) {
  if (watched == ppDatePlus) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        GuardUi([this] { ppDatePlusClick(); });
        return true;
      case QEvent::Enter:
      case QEvent::Leave: {
        const bool over = event->type() == QEvent::Enter;
        ppDatePlus->setFrameShape(over ? QFrame::Panel : QFrame::NoFrame);
        ppDatePlus->setFrameShadow(QFrame::Raised);
        QPalette palette = ppDatePlus->palette();
        palette.setColor(QPalette::WindowText, over ? QColor(Qt::blue) : this->palette().color(QPalette::WindowText));
        ppDatePlus->setPalette(palette);
        // The label still has to get its own enter and leave events, so only the look is changed.
        return false;
      }
      default:
        return false;
    }
  }
  if (watched == paRadio && event->type() == QEvent::MouseButtonPress) {
    GuardUi([this] { paRadioClick(); });
    return true;
  }
  // The event type is tested first, since only a key press may be cast to QKeyEvent. In the last
  // row Down appends a row; higher up the table moves the cell itself.
  if (watched == sgComboAlias && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down &&
      sgComboAlias->currentRow() == sgComboAlias->rowCount() - 1) {
    btNewComboAliasClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Returns true only when the user pressed OK; on cancel neither the definitions nor the field have
// been changed. The new settings go into the loaded definitions in memory, and
// FieldDefinitions::Save is what brings them to the file.
bool EditFieldProperties(QLineEdit *box) {
  if (!box) return false;
  QWidget *companion = GetFieldCompanion(box);
  const QString before = GetCompanionProperty(companion);
  QStringList items;
  if (auto *combo = qobject_cast<QComboBox *>(companion))
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
  const QString fieldName = GetFieldName(box);
  const int oldType = GetFieldType(before);

  TdlgProperty dialog(box->window());
  dialog.load(fieldName, before, items);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;

  FieldDefinitions &definitions = LoadedFieldDefinitions();
  QString header = definitions.HeaderRecord();
  // Each tag is rewritten only if the box differs from the list, and the second round builds on
  // the header the first one left, so both changes end up in one record.
  for (const auto &[tag, set] : {std::pair{QStringLiteral("req"), dialog.ckReq->isChecked()},
                                 std::pair{QStringLiteral("unq"), dialog.ckUniqueData->isChecked()}}) {
    const QString list = GetTagValue(tag, header);
    const bool listed = ContainsDelimitedItem(fieldName, list, QStringLiteral(";"));
    if (listed != set) header = SetTagValue(tag, SetDelimitedItem(fieldName, list, QStringLiteral(";"), set), header);
  }
  // Must come before SetFieldFormat, which changes the "frm" entry in the stored header. Storing
  // this local copy afterwards would undo that change.
  definitions.SetHeaderRecord(header);
  definitions.SetFieldFormat(fieldName, dialog.cbFormat->isEnabled() ? dialog.cbFormat->currentIndex() : 0);

  const FieldPropertyPages pages = dialog.pages();
  const QString property = BuildFieldPropertyString(pages);
  // The number has to go to the file as well, because GetCounterValue reads the file before field
  // 1. The path in pages is the relative one and is expanded again for writing.
  if (pages.type == kFieldCounter && !pages.counterFile.isEmpty())
    WriteCounterFile(ExpandRelativePath(pages.counterFile), pages.counter);
  // A changed type, a normal field or a missing companion means the property is applied to the box
  // anew. With the same type the existing companion is kept and only gets the new property and
  // items.
  if (pages.type != oldType || pages.type == kFieldNormal || !companion) {
    ApplyFieldProperty(property, box);
  } else if (pages.type == kFieldChoice) {
    UpdateFieldCompanion(companion, property, dialog.choiceItems());
  } else {
    UpdateFieldCompanion(companion, property, dialog.pickListItems());
  }
  return true;
}

// Accepts the box itself or a control belonging to it, and returns false when no box is found.
bool EditFieldPropertiesOf(QWidget *control) {
  if (!control) return false;
  // A radio button stands for its group: the parent is what CompanionEdit is asked about.
  if (qobject_cast<QRadioButton *>(control) && control->parentWidget()) control = control->parentWidget();
  auto *box = qobject_cast<QLineEdit *>(control);
  if (!box) box = CompanionEdit(control);
  return box && EditFieldProperties(box);
}
