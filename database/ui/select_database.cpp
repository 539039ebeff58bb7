/*
 * Lets the user choose a database and its login or file options, and turns the choice into two
 * texts. The description says where the data is, and the choice is a TAB-separated record of
 * "key=value" options. TdlgSelectDatabase takes both apart in Setup, lets rbFilClick keep the
 * pages and the OK button in step with the fields, and puts them together again in Description and
 * Choice. TdlgConnectionString edits a connection string as a grid of keys and values. The Execute
 * functions run the dialogs and change the caller's texts only on OK.
 */
#include "database/ui/select_database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"
#include "common/ui/dialog_parts.h"
#include "database/connection_string.h"
#include "platform/odbc_sources.h"

namespace {

const QString kTab = QStringLiteral("\t");
// Written without the dot, as QFileInfo::suffix gives them. A file with one of these extensions
// gets the page for delimiters instead of the one for a login.
const char *const kTextExtensions[] = {"txt", "csv", "prn", "dat", "skv"};

bool IsTextFileExtension(const QString &suffix) {
  for (const char *extension : kTextExtensions)
    if (suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The position is in pixels within the parent, as no layout is used here; the parent widget owns
// the label.
QLabel *AddLabel(QWidget *parent, const QString &text, int x, int y) {
  auto *label = new QLabel(text, parent);
  label->setGeometry(x, y, 200, 16);
  return label;
}

QLineEdit *AddEdit(QWidget *parent, const char *name, int x, int y, int width) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(x, y, width, 21);
  return edit;
}

QPushButton *AddButton(QWidget *parent, const char *name, const QString &text, int x, int y, int width = 75) {
  auto *button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(x, y, width, 25);
  return button;
}

// A page with "Server" and "Databas".
void AddServerPage(QStackedWidget *book, const char *serverName, const char *databaseName, QLineEdit *&server,
                   QLineEdit *&database) {
  auto *page = new QWidget(book);
  AddLabel(page, QStringLiteral("Server"), 0, 0);
  // The two edits go back through the reference parameters, so the constructor's calls fill the
  // dialog's members for either kind of server.
  server = AddEdit(page, serverName, 0, 18, 312);
  AddLabel(page, QStringLiteral("Databas"), 0, 46);
  database = AddEdit(page, databaseName, 0, 64, 312);
  book->addWidget(page);
}

// The description's value of Key in a "Key=value;" list.
QString DescriptionValue(const QString &description, const char *key) {
  return GetTagValueSep(QString::fromLatin1(key), description, QStringLiteral(";"));
}

// Masks the values of password keys in the connection-string grid.
class MaskedValueDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Hides the characters while the value is being edited; initStyleOption below does the same
    // for the cell at rest.
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && masked(index))
      edit->setEchoMode(QLineEdit::Password);
    return editor;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Changes only the text to be drawn, so "abc" shows as "***" while the item keeps "abc" for
    // ConnectionString to read.
    if (masked(index)) option->text = QString(option->text.size(), QLatin1Char('*'));
  }

 private:
  static bool masked(const QModelIndex &index) {
    // The key is looked up in the same row at each call, so a value becomes masked once its key
    // has been typed as a password key.
    return index.column() == 1 && IsPasswordKey(index.sibling(index.row(), 0).data().toString());
  }
};

}  // namespace

// A part of the key is enough, in upper or lower case: "UserPassword" and "DB_PWD" both count. The
// parts are decoded as UTF-8 because of the "ö".
bool IsPasswordKey(const QString &key) {
  for (const char *part : {"password", "pwd", "lösenord"})
    if (key.contains(QString::fromUtf8(part), Qt::CaseInsensitive)) return true;
  return false;
}

TdlgSelectDatabase::TdlgSelectDatabase(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSelectDatabase"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Databasanslutning"));
  setFixedSize(470, 300);

  lbMethod = new QListWidget(this);
  lbMethod->setObjectName(QStringLiteral("lbMethod"));
  lbMethod->setGeometry(8, 8, 130, 246);
  lbMethod->setIconSize(QSize(24, 24));
  const QStyle *style = QApplication::style();
  // The order has to agree with the values of Method and with the order in which the pages are
  // added to nbDB: method() casts the list's row to a Method, and rbFilClick uses that value as
  // the page number.
  const struct {
    const char *text;
    QStyle::StandardPixmap icon;
  } methods[] = {{"Fil", QStyle::SP_FileIcon},
                 {"DSN (ODBC)", QStyle::SP_DriveNetIcon},
                 {"MS SQL-Server", QStyle::SP_ComputerIcon},
                 {"PostgreSQL", QStyle::SP_DriveHDIcon},
                 {"Egen", QStyle::SP_FileDialogDetailedView}};
  // An item made with the list as its parent adds itself to the list, which then owns it.
  for (const auto &entry : methods)
    new QListWidgetItem(style->standardIcon(entry.icon), QString::fromUtf8(entry.text), lbMethod);

  nbDB = new QStackedWidget(this);
  nbDB->setObjectName(QStringLiteral("nbDB"));
  nbDB->setGeometry(146, 8, 316, 110);
  // "Fil"
  auto *filePage = new QWidget(nbDB);
  AddLabel(filePage, QStringLiteral("Sökväg"), 0, 0);
  edFil = AddEdit(filePage, "edFil", 0, 18, 226);
  spFil = AddButton(filePage, "spFil", QStringLiteral("Bläddra..."), 232, 16, 80);
  nbDB->addWidget(filePage);
  // "DSN (ODBC)"
  auto *dsnPage = new QWidget(nbDB);
  AddLabel(dsnPage, QStringLiteral("Datakälla"), 0, 0);
  cbDSN = new QComboBox(dsnPage);
  cbDSN->setObjectName(QStringLiteral("cbDSN"));
  cbDSN->setGeometry(0, 18, 312, 21);
  cbDSN->setMaxVisibleItems(24);
  nbDB->addWidget(dsnPage);
  // "MS SQL-Server" and "PostgreSQL"
  AddServerPage(nbDB, "edMsqlServer", "edMsSqlDatabase", edMsqlServer, edMsSqlDatabase);
  AddServerPage(nbDB, "edPgServer", "edPgDatabase", edPgServer, edPgDatabase);
  // "Egen"
  auto *ownPage = new QWidget(nbDB);
  AddLabel(ownPage, QStringLiteral("Anslutningssträng"), 0, 0);
  edCS = AddEdit(ownPage, "edCS", 0, 18, 226);
  btCS = AddButton(ownPage, "btCS", QStringLiteral("Ändra..."), 232, 16, 80);
  nbDB->addWidget(ownPage);

  // The pages are added in the order database, text, workbook, and rbFilClick uses the OptionsPage
  // value as the page number, so the two orders must agree.
  nbDBType = new QStackedWidget(this);
  nbDBType->setObjectName(QStringLiteral("nbDBType"));
  nbDBType->setGeometry(146, 124, 316, 104);
  auto *databasePage = new QWidget(nbDBType);
  AddLabel(databasePage, QStringLiteral("AnvändarID"), 0, 0);
  edLogin = AddEdit(databasePage, "edLogin", 0, 18, 200);
  AddLabel(databasePage, QStringLiteral("Lösenord"), 0, 46);
  edPass = AddEdit(databasePage, "edPass", 0, 64, 200);
  edPass->setEchoMode(QLineEdit::Password);
  nbDBType->addWidget(databasePage);
  auto *textPage = new QWidget(nbDBType);
  AddLabel(textPage, QStringLiteral("Avgränsare"), 0, 0);
  cbDelimiter = new QComboBox(textPage);
  cbDelimiter->setObjectName(QStringLiteral("cbDelimiter"));
  cbDelimiter->setGeometry(0, 18, 120, 21);
  cbDelimiter->setEditable(true);
  // The places 0, 1 and 2 are what Setup and Choice translate to and from the stored words, so a
  // new entry belongs after these.
  cbDelimiter->addItems({QStringLiteral("{Tab}"), QStringLiteral("{Semi}"), QStringLiteral("{Komma}")});
  cbTextAvg = new QComboBox(textPage);
  cbTextAvg->setObjectName(QStringLiteral("cbTextAvg"));
  cbTextAvg->setGeometry(130, 18, 100, 21);
  cbTextAvg->addItems({QStringLiteral("{Auto}"), QStringLiteral("{ingen}"), QStringLiteral("\""), QStringLiteral("'")});
  // Although hidden, the box still takes part: Setup selects the stored quote character in it and
  // Choice writes it back, so the setting isn't lost when the dialog is used.
  cbTextAvg->setVisible(false);
  ckTextFieldNames = new QCheckBox(QStringLiteral("Fältnamn är inkluderade"), textPage);
  ckTextFieldNames->setObjectName(QStringLiteral("ckTextFieldNames"));
  ckTextFieldNames->setGeometry(0, 50, 250, 20);
  ckTextFieldNames->setChecked(true);
  nbDBType->addWidget(textPage);
  auto *workbookPage = new QWidget(nbDBType);
  ckExcellFieldNames = new QCheckBox(QStringLiteral("Fältnamn är inkluderade"), workbookPage);
  ckExcellFieldNames->setObjectName(QStringLiteral("ckExcellFieldNames"));
  ckExcellFieldNames->setGeometry(0, 0, 250, 20);
  ckExcellFieldNames->setChecked(true);
  nbDBType->addWidget(workbookPage);

  ckKeepConnection = new QCheckBox(QStringLiteral("Håll anslutningen igång"), this);
  ckKeepConnection->setObjectName(QStringLiteral("ckKeepConnection"));
  ckKeepConnection->setGeometry(146, 232, 250, 20);
  // Appears when Setup finds a KeepConnection tag; while it stays hidden, Choice leaves the tag
  // out.
  ckKeepConnection->setVisible(false);
  AddOkCancelButtons(this, 306, 266, btOK, btCancel);

  // The data sources of the user, then those of the system.
  cbDSN->addItems(OdbcDataSourceNames(OdbcSourceScope::User));
  cbDSN->addItems(OdbcDataSourceNames(OdbcSourceScope::System));
  // Filling an empty combo box selects its first entry. That is undone here, since rbFilClick
  // takes a selected entry as the user's choice and would enable OK.
  cbDSN->setCurrentIndex(-1);

  // Connected after the widgets have been made and filled, because rbFilClick reads the edits and
  // both page stacks and switches btOK.
  const auto refresh = [this] { GuardUiCall([this] { rbFilClick(); }); };
  connect(lbMethod, &QListWidget::currentRowChanged, this, refresh);
  for (QLineEdit *edit : {edFil, edMsqlServer, edMsSqlDatabase, edPgServer, edPgDatabase, edCS})
    connect(edit, &QLineEdit::textChanged, this, refresh);
  connect(cbDSN, &QComboBox::currentIndexChanged, this, refresh);
  connect(spFil, &QPushButton::clicked, this, [this] { GuardUiCall([this] { spFilClick(); }); });
  connect(btCS, &QPushButton::clicked, this, [this] { GuardUiCall([this] { btCSClick(); }); });
  // The list has no current row yet, so this sends currentRowChanged and brings the pages and the
  // OK button into their first state.
  lbMethod->setCurrentRow(kFile);
}

// The extension alone decides, and just for the file method: "list.CSV" gives the text page,
// "book.xlsx" the workbook page, and "reg.sqlite" or a name without an extension the database
// page.
TdlgSelectDatabase::OptionsPage TdlgSelectDatabase::optionsPageFor(Method chosen) const {
  if (chosen != kFile) return kDatabasePage;
  const QString suffix = QFileInfo(edFil->text().trimmed()).suffix();
  if (IsTextFileExtension(suffix)) return kTextPage;
  if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ||
      suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
    return kWorkbookPage;
  return kDatabasePage;
}

TdlgSelectDatabase::Method TdlgSelectDatabase::method() const {
  const int row = lbMethod->currentRow();
  // The row is -1 when nothing is selected in the list, and that counts as the file method.
  return row < 0 ? kFile : Method(row);
}

// Fills the options first, then the field of the method, and selects the method last. The kind
// number from ConnectionKind steers both halves.
void TdlgSelectDatabase::Setup(const QString &description, const QString &choice) {
  int kind = ConnectionKind(description);
  if (kind == 5) kind = 0;
  // The options of the description's file kind.
  OptionsPage fileKind = kDatabasePage;
  // Kinds 3, 4 and 6 are servers or a whole connection string, as the choice of method below
  // shows. Their last characters are no file extension, and a string ending in "list.csv" must not
  // be taken for a text file.
  if (kind != 3 && kind != 4 && kind != 6) {
    const QString suffix = QFileInfo(description.trimmed()).suffix();
    if (IsTextFileExtension(suffix))
      fileKind = kTextPage;
    else if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
      fileKind = kWorkbookPage;
  }
  if (fileKind == kTextPage) {
    // Only the exact value "1" ticks the box, although it starts out ticked.
    ckTextFieldNames->setChecked(GetTagValue(QStringLiteral("FieldNamesIncluded"), choice) == QLatin1String("1"));
    const int quote = cbTextAvg->findText(GetTagValue(QStringLiteral("TextDelimiter"), choice));
    // A quote character that isn't in the list gives -1 and leaves the first entry selected.
    if (quote >= 0) cbTextAvg->setCurrentIndex(quote);
    const QString delimiter = GetTagValue(QStringLiteral("Delimiter"), choice);
    if (delimiter.isEmpty() || delimiter == QLatin1String("Tab")) {
      cbDelimiter->setCurrentIndex(0);
    } else if (delimiter == QLatin1String("(;)")) {
      cbDelimiter->setCurrentIndex(1);
    } else if (delimiter == QLatin1String("CSV")) {
      cbDelimiter->setCurrentIndex(2);
    } else {
      // Another delimiter may be stored in parentheses: "(|)" is shown as "|", and a bare "|" is
      // shown as it stands.
      QString typed = delimiter;
      if (typed.size() >= 2 && typed.startsWith(QLatin1Char('(')) && typed.endsWith(QLatin1Char(')')))
        typed = typed.mid(1, typed.size() - 2);
      cbDelimiter->setCurrentText(typed);
    }
  } else if (fileKind == kWorkbookPage) {
    ckExcellFieldNames->setChecked(GetTagValue(QStringLiteral("FieldNamesIncluded"), choice) == QLatin1String("1"));
  } else {
    edLogin->setText(GetTagValue(QStringLiteral("UserID"), choice));
    edPass->setText(GetTagValue(QStringLiteral("Password"), choice));
  }

  // A kind that isn't named in the lines below stays with the file method.
  Method chosen = kFile;
  if (kind == 2) chosen = kDsn;
  if (kind == 3) chosen = kMsSql;
  if (kind == 4) chosen = kOwn;
  if (kind == 6) chosen = kPostgreSql;
  switch (chosen) {
    case kOwn:
      edCS->setText(description);
      break;
    case kMsSql:
      edMsqlServer->setText(DescriptionValue(description, "MsSqlServer"));
      edMsSqlDatabase->setText(DescriptionValue(description, "MsSqlDatabase"));
      break;
    case kPostgreSql:
      edPgServer->setText(DescriptionValue(description, "PgSqlServer"));
      edPgDatabase->setText(DescriptionValue(description, "PgSqlDatabase"));
      break;
    case kDsn:
      // MatchFixedString ignores case. A source that no longer exists gives -1, which leaves the
      // box without a selection and OK disabled.
      cbDSN->setCurrentIndex(cbDSN->findText(description.trimmed(), Qt::MatchFixedString));
      break;
    case kFile:
      edFil->setText(description);
      break;
  }
  // The tag's presence makes the box visible; its value then ticks it unless it is "0".
  if (HasTag(QStringLiteral("KeepConnection"), choice)) {
    ckKeepConnection->setVisible(true);
    ckKeepConnection->setChecked(GetTagValue(QStringLiteral("KeepConnection"), choice) != QLatin1String("0"));
  }
  lbMethod->setCurrentRow(chosen);
  // Called directly because selecting a row that is already current sends no signal, as when the
  // method is the file method that the constructor selected.
  rbFilClick();
}

// Works out everything from the present state of the fields, so it can be called at any time and
// as often as needed. It serves as the common slot for the method list, the edits and the data
// source box.
void TdlgSelectDatabase::rbFilClick() {
  const Method chosen = method();
  nbDB->setCurrentIndex(chosen);
  nbDBType->setCurrentIndex(optionsPageFor(chosen));
  // OK needs the fields that identify the database: both server and database for the two server
  // methods, one field for the others. Spaces alone don't count, and a missing login doesn't hold
  // OK back.
  bool filled = false;
  switch (chosen) {
    case kFile:
      filled = !edFil->text().trimmed().isEmpty();
      break;
    case kDsn:
      filled = cbDSN->currentIndex() >= 0;
      break;
    case kMsSql:
      filled = !edMsqlServer->text().trimmed().isEmpty() && !edMsSqlDatabase->text().trimmed().isEmpty();
      break;
    case kPostgreSql:
      filled = !edPgServer->text().trimmed().isEmpty() && !edPgDatabase->text().trimmed().isEmpty();
      break;
    case kOwn:
      filled = !edCS->text().trimmed().isEmpty();
      break;
  }
  btOK->setEnabled(filled);
}

void TdlgSelectDatabase::spFilClick() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  request.caption = QStringLiteral("Databasfil");
  request.fileName = edFil->text();
  request.folder = edFil->text().isEmpty() ? QString() : QFileInfo(edFil->text()).absolutePath();
  request.filter = QStringLiteral("SQLite-databaser (*.sqlite *.sqlite3 *.db3);;Alla filer (*)");
  const QStringList chosen = HookChooseFiles(request);
  // An empty answer keeps the old path. A new path sends textChanged, so the options page follows
  // the new file's extension.
  if (!chosen.isEmpty()) edFil->setText(chosen.first());
}

// The login and password have their own boxes, so they are put into the string for the dialog and
// taken out again afterwards. With a login "anna" the dialog also lists User ID, and on OK that
// entry goes back to edLogin while the others go to edCS.
void TdlgSelectDatabase::btCSClick() {
  QString connectionString = edCS->text().trimmed();
  // An empty string stays empty, so the dialog then opens without rows even if a login has been
  // typed.
  if (!connectionString.isEmpty()) {
    if (!edLogin->text().isEmpty())
      connectionString = SetConnectionStringEntry(connectionString, QStringLiteral("User ID"), edLogin->text());
    if (!edPass->text().isEmpty())
      connectionString = SetConnectionStringEntry(connectionString, QStringLiteral("Password"), edPass->text());
  }
  // The work is done on a local copy, so Cancel leaves the three boxes as they were.
  if (!ExecuteConnectionStringDialog(connectionString)) return;
  // The login and password go to their own boxes, never into the string.
  QString rest;
  for (const ConnectionStringEntry &entry : ParseConnectionString(connectionString)) {
    if (entry.key.compare(QLatin1String("User ID"), Qt::CaseInsensitive) == 0) {
      edLogin->setText(entry.value);
    } else if (entry.key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) {
      edPass->setText(entry.value);
    } else {
      // The remaining entries are put together one by one in their order, which leaves out the two
      // handled above without cutting in the text.
      rest = SetConnectionStringEntry(rest, entry.key, entry.value);
    }
  }
  edCS->setText(rest);
}

// Writes the form that Setup reads: a server db1 with the database reg gives
// "PgSqlServer=db1;PgSqlDatabase=reg;". The login isn't part of it but goes into Choice.
QString TdlgSelectDatabase::Description() const {
  switch (method()) {
    case kOwn:
      return edCS->text();
    case kMsSql:
    case kPostgreSql: {
      const bool pg = method() == kPostgreSql;
      const QString server = (pg ? edPgServer : edMsqlServer)->text().trimmed();
      const QString database = (pg ? edPgDatabase : edMsSqlDatabase)->text().trimmed();
      QString description;
      // A part that is empty is left out together with its key, so two empty fields give an empty
      // description.
      if (!server.isEmpty()) description += (pg ? QStringLiteral("PgSqlServer=") : QStringLiteral("MsSqlServer=")) + server + QLatin1Char(';');
      if (!database.isEmpty())
        description += (pg ? QStringLiteral("PgSqlDatabase=") : QStringLiteral("MsSqlDatabase=")) + database + QLatin1Char(';');
      return description;
    }
    case kDsn:
      return cbDSN->currentText();
    case kFile:
      break;
  }
  return edFil->text();
}

// The options page in use decides which tags are written, so a login typed before changing to a
// text file doesn't end up in the record. A database with the login "anna" and no password gives
// DataType=DB and UserID=anna, each followed by a TAB.
QString TdlgSelectDatabase::Choice() const {
  QString record;
  const auto put = [&record](const char *key, const QString &value) {
    record += QString::fromLatin1(key) + QLatin1Char('=') + value + kTab;
  };
  switch (optionsPageFor(method())) {
    case kDatabasePage:
      put("DataType", QStringLiteral("DB"));
      if (!edLogin->text().isEmpty()) put("UserID", edLogin->text());
      if (!edPass->text().isEmpty()) put("Password", edPass->text());
      break;
    case kTextPage: {
      put("DataType", QStringLiteral("Text"));
      put("FieldNamesIncluded", ckTextFieldNames->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
      // Looks up the text instead of using the current index, because the box is editable: a typed
      // "{Semi}" counts like the chosen entry. Text that isn't in the list gives -1 and is stored
      // as typed.
      const int fixed = cbDelimiter->findText(cbDelimiter->currentText());
      put("Delimiter", fixed == 0   ? QStringLiteral("Tab")
                       : fixed == 1 ? QStringLiteral("(;)")
                       : fixed == 2 ? QStringLiteral("CSV")
                                    : cbDelimiter->currentText());
      // The first entry, "{Auto}", is expressed by leaving out the tag.
      if (cbTextAvg->currentIndex() > 0) put("TextDelimiter", cbTextAvg->currentText());
      break;
    }
    case kWorkbookPage:
      put("DataType", QStringLiteral("Excell"));
      put("FieldNamesIncluded", ckExcellFieldNames->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
      break;
  }
  // isHidden tells whether the box itself was hidden. isVisible would be false for it here as
  // well, because Choice is read after the dialog has closed.
  if (!ckKeepConnection->isHidden())
    put("KeepConnection", ckKeepConnection->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  return record;
}

TdlgConnectionString::TdlgConnectionString(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgConnectionString"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Anslutningssträng"));
  setFixedSize(420, 280);
  grid = new QTableWidget(0, 2, this);
  grid->setObjectName(QStringLiteral("grid"));
  grid->setGeometry(8, 8, 404, 224);
  grid->setHorizontalHeaderLabels({QStringLiteral("Nyckel"), QStringLiteral("Värde")});
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->verticalHeader()->setVisible(false);
  // The view doesn't take ownership of a delegate, so the grid is given as its parent to have it
  // deleted along with the grid.
  grid->setItemDelegate(new MaskedValueDelegate(grid));
  btAdd = AddButton(this, "btAdd", QStringLiteral("Lägg till"), 8, 244);
  btDelete = AddButton(this, "btDelete", QStringLiteral("Ta bort"), 89, 244);
  AddOkCancelButtons(this, 256, 244, btOK, btCancel);
  connect(btAdd, &QPushButton::clicked, this, [this] {
    grid->insertRow(grid->rowCount());
    // A new row has no items of its own; both are made here so that the key and the value start as
    // empty texts, and the key cell becomes current for typing.
    grid->setItem(grid->rowCount() - 1, 0, new QTableWidgetItem());
    grid->setItem(grid->rowCount() - 1, 1, new QTableWidgetItem());
    grid->setCurrentCell(grid->rowCount() - 1, 0);
  });
  connect(btDelete, &QPushButton::clicked, this, [this] {
    // The current row is -1 when no cell is current, and then there is nothing to remove.
    if (grid->currentRow() >= 0) grid->removeRow(grid->currentRow());
  });
}

void TdlgConnectionString::Setup(const QString &connectionString) {
  // Drops the rows of an earlier call, so that the grid holds the entries of this string alone.
  grid->setRowCount(0);
  for (const ConnectionStringEntry &entry : ParseConnectionString(connectionString)) {
    const int row = grid->rowCount();
    grid->insertRow(row);
    grid->setItem(row, 0, new QTableWidgetItem(entry.key));
    grid->setItem(row, 1, new QTableWidgetItem(entry.value));
  }
}

// Builds the string again from the rows, top to bottom. A row without a key is left out, so an
// added row that was never filled in does no harm. The key is trimmed but the value is taken as
// typed, since spaces can belong to it.
QString TdlgConnectionString::ConnectionString() const {
  QString result;
  for (int row = 0; row < grid->rowCount(); ++row) {
    // A cell can be without an item, which counts as an empty text.
    const QString key = grid->item(row, 0) ? grid->item(row, 0)->text().trimmed() : QString();
    if (key.isEmpty()) continue;
    result = SetConnectionStringEntry(result, key, grid->item(row, 1) ? grid->item(row, 1)->text() : QString());
  }
  return result;
}

// The string is both input and result, and it is replaced only after OK. The dialog lives until
// the function ends, so its grid can still be read after it has closed.
bool ExecuteConnectionStringDialog(QString &connectionString) {
  TdlgConnectionString dialog;
  dialog.Setup(connectionString);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  connectionString = dialog.ConnectionString();
  return true;
}

// Both texts serve as the starting values and as the result. After Cancel they are untouched,
// which is why callers can pass their stored settings directly.
bool ExecuteSelectDatabase(QString &description, QString &choice) {
  TdlgSelectDatabase dialog;
  dialog.Setup(description, choice);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  description = dialog.Description();
  choice = dialog.Choice();
  return true;
}

// Packs the result into one text of four TAB-separated fields: description, user, password, and
// "1" for a database or "0" for a text file or workbook. For "list.csv" the two login fields are
// empty and the last is "0". Cancel gives an empty text, which can't be mistaken for a result
// because an accepted choice has at least its three TABs.
QString ShowSelectDatabase(const QString &description, const QString &userId, const QString &password) {
  QString choice;
  // Only the login is passed on, so Setup finds no KeepConnection tag and that box stays hidden
  // when the dialog is opened this way.
  choice = SetTagValue(QStringLiteral("UserID"), userId, choice);
  choice = SetTagValue(QStringLiteral("Password"), password, choice);
  QString chosen = description;
  if (!ExecuteSelectDatabase(chosen, choice)) return {};
  return chosen + kTab + GetTagValue(QStringLiteral("UserID"), choice) + kTab +
         GetTagValue(QStringLiteral("Password"), choice) + kTab +
         (GetTagValue(QStringLiteral("DataType"), choice) == QLatin1String("DB") ? QStringLiteral("1")
                                                                                 : QStringLiteral("0"));
}
