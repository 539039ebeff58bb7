#include "records/editor/card_flows.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/system_names.h"
#include "database/card_data/card_numbers.h"
#include "database/card_data/card_values.h"
#include "database/card_data/notes.h"
#include "database/current_login.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/ui/attachment_page.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "records/block/block_reason.h"
#include "records/editor/editor_rules.h"
#include "records/fields/field_controls.h"
#include "records/settings/new_card_settings.h"

EditorOptions CardEditorOptions() {
  const NewCardSettings &settings = NewCardSettingsState();
  EditorOptions options;
  options.counter.counterOn = settings.counterOn;
  options.counter.numberAtApplication = settings.numberAtApplication;
  options.typingHelp = settings.autoFill;
  options.newCardAsApplication = settings.newCardStatus == 1;
  options.calcValidFrom = &CalcValidFrom;
  options.calcValidUntil = &CalcValidUntil;
  return options;
}

EditorPages &CardEditorPages() {
  static EditorPages pages;
  return pages;
}

namespace {

// The editor for one flow: made current while it lives, its page remembered
// when it goes.
class FlowEditor {
 public:
  FlowEditor(int mode, RecordSet &cards, const char *caption)
      : options(CardEditorOptions()), editor(options, CardEditorPages()) {
    SetCurrentCardEditor(&editor);
    if (caption) editor.setWindowTitle(LangText(QString::fromUtf8(caption), QString::fromUtf8(caption)));
    const int page = EditorPageIndex();
    if (page >= 0 && page < editor.PageControl1->count()) editor.PageControl1->setCurrentIndex(page);
    editor.SetMode(mode, &cards);
    editor.PrepareExtraFields(RegisterUnit().ActiveExtraFields);
    if (DbConnection *connection = cards.Connection())
      editor.ePostNrOrt->addItems(GetPostNrOrtList(*connection).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
  }
  ~FlowEditor() {
    EditorPageIndex() = editor.PageControl1->currentIndex();
    SetCurrentCardEditor(nullptr);
  }
  bool show() { return HookModalDialog(&editor) == QDialog::Accepted; }

  const EditorOptions options;
  TdlgEditKort editor;
};

DbConnection &ConnectionOf(RecordSet &cards) { return *cards.Connection(); }

// The status, number and dates a new card starts with.
void StartNewCard(TdlgEditKort &editor, RecordSet &cards, const EditorOptions &options) {
  const int item = options.newCardAsApplication ? kStatusItemApplication : kStatusItemReady;
  editor.SetStatusItem(item);
  const bool draws = options.counter.counterOn &&
                     (item == kStatusItemReady || options.counter.numberAtApplication);
  editor.SetFieldText(editor.eTillstnr, draws ? PeekNextPermitNumber(ConnectionOf(cards)) : QString());
  editor.SetFieldText(editor.eDiarieNr, GetDiaryNumber());
  editor.SetFieldText(editor.eUtfardat, DateToIsoStr(Today()));
  QString from, until;
  if (item == kStatusItemReady && options.calcValidFrom) {
    from = options.calcValidFrom();
    if (options.calcValidUntil) until = options.calcValidUntil(from);
  }
  editor.SetFieldText(editor.eGiltigtfrm, from);
  editor.SetFieldText(editor.eGiltigttom, until);
  editor.lSys_Signatur->setText(CurrentLogin());
  editor.UpdateBarcodeCaption();
}

// In order mode, and in every year from 2010 on, a new card always has a
// passage once one is chosen.
bool PassageAlwaysChosen() { return true; }

qint64 IdOf(RecordSet &cards, const char *column, qint64 missing = 0) {
  const RecordField *field = cards.FindField(QString::fromLatin1(column));
  return field && !field->IsNull() ? field->AsInteger() : missing;
}

// The files chosen for a new person become his attachments once he is
// saved. A file that cannot be stored (moved or unreadable since it was
// chosen, or grown past the attachment limit) leaves the person saved; the
// user is told which, a file past the limit with the limit.
void StorePendingAttachments(TdlgEditKort &editor, qint64 personId) {
  QStringList failed;
  for (const QString &file : editor.PendingAttachmentFiles()) {
    bool stored = false;
    QString refusal;
    try {
      stored = editor.Attachments->SaveAttachment(file, personId, &refusal);
    } catch (const AppError &) {
    }
    // A scanned document waits in the temporary folder until it is stored.
    if (stored && file.startsWith(GetTempFolder())) QFile::remove(file);
    if (!stored) failed << (refusal.isEmpty() ? QFileInfo(file).fileName() : refusal);
  }
  if (!failed.isEmpty())
    MsgInfo(QStringLiteral("Dessa bilagor kunde inte sparas:\n") + failed.join(QLatin1Char('\n')));
}

}  // namespace

bool NewPersonCardOn(RecordSet &cards) {
  FlowEditor flow(kEditNewPerson, cards, "Ny person");
  TdlgEditKort &editor = flow.editor;
  editor.SetPassageMayBeEmpty(!PassageAlwaysChosen());
  editor.ClearAll();
  editor.lP_ID->setText(QString::number(GetMaxPersonId(ConnectionOf(cards))));
  editor.lK_ID->setText(QString::number(GetMaxCardId(ConnectionOf(cards))));
  StartNewCard(editor, cards, flow.options);
  editor.ShowPermitLayout(-1, -1);
  SetDefaultFieldValues();
  // Kept between OKs: a save whose commit lost its answer is looked for
  // before the person is saved again.
  SaveTrail trail;
  editor.SetSaver([&] { return SaveNewPersonCard(cards, editor.CollectEntry(), flow.options.counter, &trail); });
  if (!flow.show()) return false;
  // The holder the save stored, whatever row the list stands on.
  StorePendingAttachments(editor, trail.personId);
  return true;
}

bool NewCardOn(RecordSet &cards) {
  FlowEditor flow(kEditNewCard, cards, "Nytt kort");
  TdlgEditKort &editor = flow.editor;
  const bool always = PassageAlwaysChosen();
  editor.SetPassageMayBeEmpty(!always);
  editor.LoadFromRecord();
  if (always && !editor.btPassenger->isChecked() && !editor.btDriver->isChecked())
    editor.btDriver->setChecked(true);
  editor.lK_ID->clear();
  for (QLabel *label : {editor.lsys_Skapat, editor.lSys_Senast, editor.lSys_Utskrivet}) label->clear();
  StartNewCard(editor, cards, flow.options);
  const qint64 personId = IdOf(cards, "ID_PERSON");
  const CardOpening opening = ReadCardOpening(cards, false);
  editor.mKort->clear();
  editor.mPerson->setPlainText(opening.personNote);
  editor.ShowPermitLayout(-1, personId);
  SetDefaultFieldValues();
  SaveTrail trail;
  editor.SetSaver([&] {
    return SaveNewCard(cards, editor.CollectEntry(), flow.options.counter, editor.NumberTakenInEditor(), opening,
                       &trail);
  });
  return flow.show();
}

namespace {

// The card and its notes into the editor, as the opening holds them.
void LoadForChange(TdlgEditKort &editor, RecordSet &cards, const CardOpening &opening, bool withBlockReason) {
  editor.LoadFromRecord();
  editor.Foldcnr = cards.FieldByName(QStringLiteral("TILLSTNR"))->AsString();
  editor.mPerson->setPlainText(opening.personNote);
  editor.mKort->setPlainText(opening.cardNote);
  if (withBlockReason) BlockReasonText() = opening.blockReason;
  editor.ShowPermitLayout(int(IdOf(cards, "LAYOUT", -1)), IdOf(cards, "ID_PERSON"));
}

}  // namespace

bool EditCard(RecordSet &cards) {
  FlowEditor flow(kEditChange, cards, nullptr);
  TdlgEditKort &editor = flow.editor;
  const CardOpening opening = ReadCardOpening(cards, true);
  LoadForChange(editor, cards, opening, true);
  const qint64 mark = IdOf(cards, "DizozOvorEzuz");
  editor.LockPermitInputs(mark == 1 || mark == 10);
  editor.SetPassageMayBeEmpty(true);
  SaveTrail trail;
  editor.SetSaver([&] { return SaveEditedCard(cards, editor.CollectEntry(), opening, flow.options.counter, &trail); });
  return flow.show();
}

bool ShowCard(RecordSet &cards) {
  FlowEditor flow(kEditView, cards, "Visa kort");
  LoadForChange(flow.editor, cards, ReadCardOpening(cards, true), false);
  flow.editor.MakeReadOnly();
  flow.show();
  return false;
}

bool NewPersonCard() {
  TfrmDB *module = frmDB();
  return module && NewPersonCardOn(module->TKort);
}

bool NewCard() {
  TfrmDB *module = frmDB();
  return module && !module->TKort.IsEmpty() && NewCardOn(module->TKort);
}

bool EditCurrentCard() {
  TfrmDB *module = frmDB();
  return module && !module->TKort.IsEmpty() && EditCard(module->TKort);
}
