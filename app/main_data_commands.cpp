// The main window's data commands: global replace (with its hidden picture
// import and latest-card reset) and the visible list columns.
#include <QAction>

#include "app/cardlist/main_card_list.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/users/rights.h"
#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "database/card_data/image_import.h"
#include "database/card_data/person_sync.h"
#include "database/card_data/value_replace.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "records/register_dialogs/image_import_dialog.h"
#include "records/columns/display_fields.h"
#include "records/replace/change_value.h"

namespace {

// Section and key under which the picture import keeps its settings between runs.
const QString kSpecial = QStringLiteral("Special");
const QString kImageImport = QStringLiteral("Bildimport");

QString Quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// What the question tells about the replacement.
QString ReplaceExplanation(const ChangeValueRequest &r) {
  // The whole-value choice is tested first and so wins if both flags are set.
  // ReplaceFieldValueGlobally gets the same flags, and this text must describe what it does with
  // them.
  if (r.wholeValue)
    return QStringLiteral("När värdet i fältet är ") + Quoted(r.from) + QStringLiteral(" ersätts det med värdet ") +
           Quoted(r.to) + QLatin1Char('.');
  if (r.partial)
    return QStringLiteral("Om fältet innehåller ") + Quoted(r.from) + QStringLiteral(" ersätts endast ") +
           Quoted(r.from) + QStringLiteral(" med ") + Quoted(r.to) + QStringLiteral(".\r\n") +
           QStringLiteral("Resten av innehållet i fältet förändras ej.");
  // Neither flag is set: a hit anywhere replaces the entire field. With "Stor" to "Lill", the
  // field "Storgatan" becomes "Lill", while a partial replacement would give "Lillgatan".
  return QStringLiteral("Om fältet innehåller ") + Quoted(r.from) + QStringLiteral(" ersätts fältets hela innehåll med ") +
         Quoted(r.to) + QLatin1Char('.');
}

}  // namespace

void TForm1::ConnectDataCommands() {
  ConnectCommand("Ersttvrdeglobalt1", &TForm1::Ersttvrdeglobalt1Click);
  ConnectCommand("Visadataflt1", &TForm1::Visadataflt1Click);
}

// Asks for column, old value and new value and replaces throughout the register. Two special words
// typed as the old value start other work instead; they are tested before the question, so the
// chosen column plays no part in them.
void TForm1::Ersttvrdeglobalt1Click() {
  if (!HasRight(QStringLiteral("Ersätt"))) return;
  TfrmDB *module = frmDB();
  if (!module) return;
  DbConnection &connection = module->ADOConnection1;
  const ChangeValueRequest request = ShowChangeValue(GetFieldCaptionsWithoutPersonId(), true);
  if (request.IsEmpty()) return;
  if (request.from.compare(QLatin1String("!!bildimport"), Qt::CaseInsensitive) == 0) {
    MainSettings &settings = CurrentMainSettings();
    QString importSettings = settings.Text(kSpecial, kImageImport);
    // Nothing kept yet, as at the first import: start from the defaults.
    if (importSettings.isEmpty()) importSettings = DefaultImageImportSettings();
    if (ExecuteImportImages(importSettings, GetDefaultFieldCaptions())) {
      // Kept before the import starts, so the choices survive an import that fails or is broken
      // off.
      settings.Set(kSpecial, kImageImport, KeptImageImportSettings(importSettings));
      ImportImagesFromFolder(connection, importSettings);
    }
    // A program that is ending shows no list again.
    if (!EndRequested()) CardList->btSokClick();
    return;
  }
  if (request.from.compare(QLatin1String("!!special"), Qt::CaseInsensitive) == 0) {
    FixPFilter(connection);
    if (!EndRequested()) CardList->btSokClick();
    return;
  }
  const QString question = QStringLiteral("Ersätt i fältet ") + Quoted(request.column) + QStringLiteral("\r\n\r\n") +
                           ReplaceExplanation(request);
  if (MsgBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // The dialog works with captions, the database with field names. A caption without a field stops
  // here, before anything is changed.
  const QString column = GetFieldNameForCaption(request.column);
  if (column.isEmpty()) {
    MsgBox(QStringLiteral("Fel"), MB_ICONERROR);
    return;
  }
  // The destructor reads the list again on each way out below: the early return, an exception and
  // the normal end. On the normal end that happens after the message has been closed.
  struct Requery {
    MainCardList *list;
    // A program that is ending shows no list again.
    ~Requery() {
      if (!EndRequested()) list->btSokClick();
    }
  } requery{CardList};
  const std::optional<qint64> changed = ReplaceFieldValueGlobally(
      connection, column, request.from, request.to, request.matchCase, request.wholeValue, request.partial);
  // Broken off by the end of the program: nothing changed, and nobody is
  // there to read a message.
  if (!changed) return;
  // Exactly one changed record takes the singular "post"; 0 and 2 both take "poster".
  MsgInfo(QString::number(*changed) + (*changed == 1 ? QStringLiteral(" post ") : QStringLiteral(" poster ")) +
          QStringLiteral("har ändrats."));
}

void TForm1::Visadataflt1Click() {
  if (!ShowDisplayFields()) return;
  // The field menu is rebuilt and the list read again before the settings are saved; a cancelled
  // dialog does none of it.
  CardList->BuildFieldMenu();
  CardList->btSokClick();
  SaveMainSettings();
}
