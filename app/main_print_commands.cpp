// The main window's print, preview, issuer and document commands.
#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include "app/cardlist/card_pages.h"
#include "app/cardlist/main_card_list.h"
#include "app/commands/issuer_check.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/users/rights.h"
#include "common/config/issuer_configuration.h"
#include "common/text/hotkey_marks.h"
#include "common/text/program_folder.h"
#include "database/settings/settings_store.h"
#include "database/ui/card_list_controls.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/tagged_records.h"
#include "database/queries/card_list.h"
#include "database/register/data_module.h"
#include "layout_engine/layout_engine.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/document_manager.h"
#include "records/printing/documents.h"
#include "records/printing/permit_layout.h"
#include "records/printing/print_card.h"
#include "records/settings/new_card_settings.h"
#include "records/settings/settings_dialogs.h"

namespace {

// Marks the document menu's template items.
const char *const kTemplateItem = "templateItem";

// Null when the list is closed or has no current card. The pointer is to the live record set, so
// it moves with the list.
RecordSet *CurrentMainCard() {
  TfrmDB *module = frmDB();
  if (!module || !module->TKort.Active() || module->TKort.RecNo() == 0) return nullptr;
  return &module->TKort;
}

// Puts the engine's zoom back when the print is over, however it ends.
class ZoomKeeper {
 public:
  ZoomKeeper() : zoom_(EngineZoom()) {}
  // EngineZoom returns a reference, so this assignment sets the engine's own value. Copying is
  // barred because a copy would put the zoom back a second time.
  ~ZoomKeeper() { EngineZoom() = zoom_; }
  ZoomKeeper(const ZoomKeeper &) = delete;
  ZoomKeeper &operator=(const ZoomKeeper &) = delete;

 private:
  double zoom_;
};

// Hands a right mouse press on "Skriv ut" to the window.
class PrintButtonMouse : public QObject {
 public:
  // The filter is a child of the button and is deleted with it, so nobody needs to keep a pointer
  // to it.
  PrintButtonMouse(TForm1 *form, QObject *button) : QObject(button), form_(form) { button->installEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
    const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
    // False lets other presses through, so a left click still prints.
    if (button != Qt::RightButton) return false;
    GuardUi([&] { form_->btPrintMouseDown(button); });
    // True stops the right press here; the button itself does not see it.
    return true;
  }

 private:
  TForm1 *form_;
};

}  // namespace

void TForm1::ConnectPrintCommands() {
  // Null when btPrint is not on the toolbar; then there is no right-click shortcut to set up.
  if (QWidget *button = ToolBar1->widgetForAction(btPrint)) {
    // Keeps Qt from opening a context menu on the same right press.
    button->setContextMenuPolicy(Qt::PreventContextMenu);
    new PrintButtonMouse(this, button);
  }
  ConnectCommand("btPrint", &TForm1::btPrintClick);
  ConnectCommand("btReport", &TForm1::btReportClick);
  ConnectCommand("Rapporter1", &TForm1::Rapporter1Click);
  // Wired by hand, because ConnectCommand takes only handlers without arguments and this one needs
  // the action itself.
  if (QAction *manager = Command(QStringLiteral("Rapporthanterare1")))
    connect(manager, &QAction::triggered, this,
            [this, manager] { RunCommand([this, manager] { Rapporthanterare1Click(manager); }); });
  ConnectCommand("Statistik1", &TForm1::Statistik1Click);
  ConnectCommand("miPrint", &TForm1::btPrintClick);
  ConnectCommand("miPrintOnlyCard", &TForm1::miPrintOnlyCardClick);
  ConnectCommand("miPrintOnlyDocs", &TForm1::miPrintOnlyDocsClick);
  ConnectCommand("btPreview", &TForm1::btPreviewClick);
  ConnectCommand("miPreview", &TForm1::btPreviewClick);
  ConnectCommand("miPreviewOnlyCard", &TForm1::miPreviewOnlyCardClick);
  ConnectCommand("miPreviewOnlyDocs", &TForm1::miPreviewOnlyDocsClick);
  ConnectCommand("Utfrdare1", &TForm1::Utfrdare1Click);
  ConnectCommand("miPrintDoc", &TForm1::miPrintDocClick);
  ConnectCommand("btPrintDoc", &TForm1::miPrintDocClick);
  if (QAction *handler = Command(QStringLiteral("miPrintDocHandler")))
    connect(handler, &QAction::triggered, this,
            [this, handler] { RunCommand([this, handler] { miPrintDocHandlerClick(handler); }); });
}

// The common path of the print and preview commands. Callers pass plain numbers, such as 2 and 0
// for a full print and 1 and 0 for a preview, which must match the values of PrintMode and
// PrintWhat. True means that a card was handed to PrintCard, not that paper came out; false means
// a check stopped it first.
bool TForm1::PrintSelectedCard(int mode, int what) {
  // Made before the checks, so the zoom is put back on each return.
  ZoomKeeper zoom;
  if (what != int(PrintWhat::DocumentsOnly) && IssuerDataMissing(IssuerSettingsState())) {
    MsgInfo(QStringLiteral("Utfärdarinformation saknas."));
    // Opens the issuer dialog at once, but the print is not taken up again afterwards; the user
    // has to choose it anew.
    if (QAction *issuer = Command(QStringLiteral("Utfrdare1"))) issuer->trigger();
    return false;
  }
  // A permit card without the municipality code carries an invalid number;
  // the code is set in the ini file (on an installed program through the
  // package's questions), not in the issuer dialog.
  if (mode == int(PrintMode::Printer) && what != int(PrintWhat::DocumentsOnly) &&
      IssuerConfiguration().municipalityCode.trimmed().isEmpty()) {
    MsgInfo(QStringLiteral("Kommunkod saknas. Ett installerat program får den med kommandot "
                           "sudo dpkg-reconfigure morvik; annars anges den i programmets ini-fil %1, "
                           "avsnitt Kund, nyckel Kommunkod.")
                .arg(GetProgramIniFileName()));
    return false;
  }
  // No card chosen: nothing is printed and no message is shown.
  RecordSet *cards = CurrentMainCard();
  if (!cards) return false;
  PrintCard(PrintMode(mode), *cards, PrintWhat(what));
  return true;
}

// A print may have made a card valid: the tally follows.
void TForm1::btPrintClick() {
  if (!PrintSelectedCard(2, 0)) return;
  RecountCardTally();
  btUpdateInfoClick();
}

void TForm1::btPrintMouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton) Utskrift1Click();
}

void TForm1::miPrintOnlyCardClick() {
  // A print stopped by a check changes nothing, so the tally and the panel are left alone.
  if (!PrintSelectedCard(2, 1)) return;
  RecountCardTally();
  btUpdateInfoClick();
}

// Documents alone and previews are not followed by a recount, so their result is ignored.
void TForm1::miPrintOnlyDocsClick() { PrintSelectedCard(2, 2); }
void TForm1::btPreviewClick() { PrintSelectedCard(1, 0); }
void TForm1::miPreviewOnlyCardClick() { PrintSelectedCard(1, 1); }
void TForm1::miPreviewOnlyDocsClick() { PrintSelectedCard(1, 2); }

void TForm1::UpdatePrintMenu() {
  // The separate choices for card and documents make sense only when the printer settings name
  // documents to go with the card.
  const bool copies = !CardPrinterSettings().documents.isEmpty();
  for (const char *name : {"miPrintOnlyCard", "miPrintOnlyDocs"})
    if (QAction *item = Command(QString::fromLatin1(name))) item->setVisible(copies);
  QAction *preview = Command(QStringLiteral("btPreview"));
  auto *menu = findChild<QMenu *>(QStringLiteral("pmPreview"));
  if (!preview) return;
  // Without documents the menu is taken off the button but not deleted: setMenu does not own it,
  // and a later call can put it back.
  preview->setMenu(copies ? menu : nullptr);
  // The popup mode has to follow the menu: with one the button gets a separate arrow, without one
  // it is a plain button.
  if (auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(preview)))
    button->setPopupMode(copies ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

void TForm1::Utfrdare1Click() {
  // The answer is not looked at: the settings are stored, between opening and closing the cache,
  // however the dialog ends.
  ExecuteSettingsIssuer();
  OpenSettingsCache();
  StoreIssuerSettings();
  CloseSettingsCache();
  // The card view shows the new logo, then its texts again from the main
  // list's card.
  CardList->Pages().RefreshIssuerLogo();
  if (RecordSet *cards = CurrentMainCard())
    SetLayoutVariablesFromDataSet(*cards, FrontPanel(findChild<QWidget *>(QStringLiteral("pFram"))),
                                  BackPanel(findChild<QWidget *>(QStringLiteral("pBak"))));
}

// Rebuilds the template items at the top of the document menu. Called again after the document
// manager has been open, so it must remove its own earlier items first.
void TForm1::BuildDocumentMenu() {
  auto *menu = findChild<QMenu *>(QStringLiteral("pmPrintDoc"));
  if (!menu) return;
  // actions() returns a list of its own, so items can be deleted during the loop, and a deleted
  // action leaves the menu by itself. Unmarked items stay.
  for (QAction *item : menu->actions())
    if (item->property(kTemplateItem).toBool()) delete item;
  // The first fixed item. Inserting each template before it keeps them in list order above the
  // fixed ones; if there is none, null makes insertAction append.
  QAction *before = menu->actions().value(0);
  const QString names = GetDocumentTemplateList();
  for (const QString &name : names.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    // The caption is escaped so that an ampersand in a name is shown and not taken as a shortcut
    // mark; the data keeps the plain name for the lookup.
    auto *item = new QAction(EscapeHotkeyMarks(name), menu);
    item->setProperty(kTemplateItem, true);
    item->setData(name);  // the item's hint: the template it previews
    item->setToolTip(name);
    connect(item, &QAction::triggered, this, [this, item] { RunCommand([this, item] { miPrintDocHandlerClick(item); }); });
    menu->insertAction(before, item);
  }
}

void TForm1::miPrintDocHandlerClick(QAction *item) {
  const QString layout = item ? item->data().toString() : QString();
  if (layout.isEmpty()) {
    // "Dokumenthanterare": the document manager's command.
    if (QAction *manager = Command(QStringLiteral("miPrintDoc"))) manager->trigger();
    return;
  }
  if (!HasRight(QStringLiteral("Dokument"))) return;
  RecordSet *cards = CurrentMainCard();
  if (!cards) return;
  // The record is built up in steps: the first call starts from an empty text, the second adds to
  // its result.
  QString params = SetTagValue(QStringLiteral("Layout"), layout, QString());
  params = SetTagValue(QStringLiteral("Location"), QStringLiteral("1"), params);
  PrintDocuments(cards, params);
}

void TForm1::miPrintDocClick() {
  if (!HasRight(QStringLiteral("Dokument"))) return;
  if (ShowDokDialog()) {
    const DocumentUnitState &unit = DocumentUnit();
    const QString section = QStringLiteral("Dokument");
    // One list feeds both stores below, the settings cache and the running main settings, so the
    // two cannot come to differ.
    const QList<QPair<QString, QVariant>> rows{{QStringLiteral("Senaste"), unit.last},
                                               {QStringLiteral("Skrivare"), unit.printer},
                                               {QStringLiteral("Skrivarfack"), unit.tray}};
    OpenSettingsCache();
    for (const auto &row : rows) WriteSettingVar(section, row.first, row.second);
    CloseSettingsCache();
    for (const auto &row : rows) CurrentMainSettings().Set(section, row.first, row.second);
  }
  // Done even when the dialog reports false, since the set of templates may have changed while it
  // was open.
  BuildDocumentMenu();
}
