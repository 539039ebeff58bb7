/*
 * Carries out the layout commands on the one open layout held by the document. The commands for
 * new layouts set its kind and, except for a page template, raise FNewLayout and go through
 * CardSize1Click, which sends labels and lists to their own dialogs and handles cards itself.
 * After a confirmed dialog the values are written to the layout, and StartNewLayoutPage then
 * empties a new one and lowers FNewLayout. FLayPropEdited tells afterwards whether the last dialog
 * was confirmed.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/rounding.h"
#include "common/text/text_helpers.h"
#include "common/ui/control_helpers.h"
#include "designer/core/data_fields.h"
#include "designer/core/label_sheet.h"
#include "designer/core/layout_properties.h"
#include "designer/core/new_layout.h"
#include "designer/core/sheet_drawing.h"
#include "designer/core/units.h"
#include "designer/core/designer_document.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/layout_commands.h"
#include "designer/ui/legacy_import.h"
#include "designer/ui/tool_bar_state.h"
#include "designer/ui/label_sheet_dialog.h"
#include "designer/ui/layout_props_dialog.h"
#include "designer/ui/list_props_dialog.h"
#include "layout_engine/images/image_control.h"

namespace {

// Kept in the layout's mould in place of a file name, so the stored value does not depend on the
// language of the list entry.
const char kBacksideNewPage[] = "BacksideNewPage";

// The fixed first entries of the template and back-side lists: "[Ingen]"
// and "[Plastkort fram och baksida]" (through the text layer).
QString NoneEntryText() { return u'[' + LangText(QStringLiteral("None"), QStringLiteral("Ingen")) + u']'; }

// The choice is recognised by comparing texts, so filling the list and reading it back must both
// use this function.
QString CardFrontBackEntryText() {
  return u'[' + LangText(QStringLiteral("Plastic card front and back"), QStringLiteral("Plastkort fram och baksida")) +
         u']';
}

// An empty folder stays empty, since a lone "/" would mean the root. "C:/kort" becomes "C:/kort/",
// and a folder ending in either kind of slash is unchanged.
QString WithSlash(const QString &folder) {
  return folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

// The folder layouts are opened from when none is open: "layout" below the
// program folder when it exists.
QString InitialLayoutFolder() {
  const QString program = GetProgramFolder();
  const QString layouts = ResolvePathNoCase(program + QStringLiteral("/layout"));
  return QFileInfo(layouts).isDir() ? layouts : program;
}

}  // namespace

// The references and the window pointer are kept but not owned, so the objects behind them must
// outlive the commands.
TLayoutCommands::TLayoutCommands(DesignerDocument &document, TCardSurface &surface, TToolBarState &toolBars,
                                 DesignerBars &bars, QWidget *window)
    : document_(document), surface_(surface), toolBars_(toolBars), bars_(bars), window_(window) {}

// --- Opening and saving ------------------------------------------------------------

bool TLayoutCommands::OpenLayout(const QString &fileName) {
  DesignLayout &layout = document_.layout();
  // Legacy layouts come in through the designer's import, which may ask for
  // a missing logo and names what it left out.
  const LegacyLayoutImporter engineImport = SetLegacyLayoutImporter(ImportLegacyLayout);
  const OpenOutcome outcome = document_.Open(fileName);
  // Put back at once, before the early returns below, so a missing or unreadable file does not
  // leave the designer's import installed.
  SetLegacyLayoutImporter(engineImport);
  if (outcome.result == OpenOutcome::Missing) {
    MsgBox(outcome.message, MB_ICONINFORMATION);
    return false;
  }
  if (outcome.result == OpenOutcome::Failed) {
    MsgBox(outcome.message, MB_ICONERROR);
    return false;
  }
  for (const QString &message : std::as_const(layout.messages)) MsgBox(message, MB_ICONWARNING);
  // Cleared once shown, so the same messages do not appear again later.
  layout.messages.clear();
  document_.FToolType = 100;
  bars_.ToolButton1->setChecked(true);
  document_.ShowLayoutPage();
  toolBars_.ShowKindTools();
  // Comes after the page and tools are set up, so none of those steps leaves a freshly opened
  // layout marked as changed.
  document_.SetModified(false);
  if (window_->isVisible()) surface_.RefreshAllImages();
  return true;
}

bool TLayoutCommands::saveToFile(const QString &fileName) {
  const SaveOutcome outcome = document_.Save(fileName);
  // Warnings are shown whether or not the save succeeded; the error follows them.
  for (const QString &warning : outcome.warnings) MsgBox(warning, MB_ICONWARNING);
  if (!outcome.saved) MsgBox(outcome.error, MB_ICONERROR);
  return outcome.saved;
}

namespace {

// Looks only at the part after the last dot, in lower case: "Kort.2.VXL" gives "vxl" and is
// accepted.
bool IsLayoutFileName(const QString &fileName) {
  static const QStringList extensions = {QStringLiteral("vxa"), QStringLiteral("vxb"), QStringLiteral("vxc"),
                                         QStringLiteral("vxm"), QStringLiteral("vxl"), QStringLiteral("vxe"),
                                         QStringLiteral("vxi"), QStringLiteral("lay")};
  return extensions.contains(QFileInfo(fileName).suffix().toLower());
}

}  // namespace

// Anything that does not fit, such as no argument, another extension or a file that is not there,
// ends the method without a message.
void TLayoutCommands::OpenFromCommandLine(const QStringList &arguments) {
  if (arguments.isEmpty() || !IsLayoutFileName(arguments.first())) return;
  const QString file = ResolvePathNoCase(arguments.first());
  if (!QFileInfo(file).isFile()) return;
  // Looks at the second and third arguments only, and the first one with the prefix wins.
  for (int i = 1; i <= 2 && i < arguments.size(); ++i) {
    if (!arguments[i].startsWith(QLatin1String("vxnf:"), Qt::CaseInsensitive)) continue;
    // mid(5) drops the five characters of the prefix, so "vxnf:Namn;Avdelning" becomes "Namn" and
    // "Avdelning" separated by a tab. The captions are stored before OpenLayout, so they are in
    // place when the file is read.
    document_.layout().customCaptions = arguments[i].mid(5).replace(u';', u'\t');
    break;
  }
  OpenLayout(file);
}

// Returns the action without triggering it. An empty or unlisted extension gives the card command.
QAction *TLayoutCommands::NewLayoutCommandFor(const QString &saveFile) const {
  const QString suffix = QFileInfo(saveFile).suffix().toLower();
  if (suffix == QLatin1String("vxm")) return bars_.Newmould1;
  if (suffix == QLatin1String("vxl")) return bars_.NyLista1;
  if (suffix == QLatin1String("vxe")) return bars_.Nyetikettlayout1;
  if (suffix == QLatin1String("vxi")) return bars_.NyInterfacelayout2;
  return bars_.New1;
}

// --- New layouts and the layout properties ---------------------------------------

void TLayoutCommands::tLayoutPropertiesClick() { bars_.CardSize1->trigger(); }

// Does nothing for a layout that already exists, so callers may call it without asking first. The
// object registry and undo history are cleared with the old objects, as their entries would
// otherwise refer to a layout that is gone.
void TLayoutCommands::StartNewLayoutPage() {
  if (!FNewLayout) return;
  StartEmptyLayout(document_.layout());
  document_.ClearObjectRegistry();
  document_.ClearUndoHistory();
  FNewLayout = false;
}

void TLayoutCommands::ShowNewLayoutPage() {
  document_.ShowLayout();
  document_.ShowLayoutPage();
  toolBars_.ShowKindTools();
}

void TLayoutCommands::FinishSheetLayout() {
  DesignLayout &layout = document_.layout();
  // A list or label layout has neither a page template nor a back side, so values left from a card
  // are removed.
  layout.mould.clear();
  layout.back.clear();
  // Remembered here because StartNewLayoutPage lowers the flag, and the choice below still needs
  // it.
  const bool made = FNewLayout;
  StartNewLayoutPage();
  if (made) document_.ShowLayout();
  else ShowSheetLayout();
  document_.ShowLayoutPage();
  document_.SetModified(true);
  toolBars_.ShowKindTools();
}

// The flag and the kind are set before CardSize1Click, which chooses its dialog by the kind and
// treats the layout as new by the flag.
void TLayoutCommands::New1Click() {
  FNewLayout = true;
  SetNewCardKind(document_.layout(), false);
  CardSize1Click();
  toolBars_.ShowKindTools();
}

void TLayoutCommands::NyInterfacelayout2Click() {
  FNewLayout = true;
  SetNewCardKind(document_.layout(), true);
  CardSize1Click();
  toolBars_.ShowKindTools();
}

// The one new-layout command without a dialog. It therefore does the work of StartNewLayoutPage
// itself, with StartNewPageTemplate as the first step, and sets FLayPropEdited as a confirmed
// dialog would.
void TLayoutCommands::Newmould1Click() {
  StartNewPageTemplate(document_.layout());
  document_.ClearObjectRegistry();
  document_.ClearUndoHistory();
  FNewLayout = false;
  ShowNewLayoutPage();
  FLayPropEdited = true;
}

void TLayoutCommands::NyLista1Click() {
  FNewLayout = true;
  SetSheetKind(document_.layout(), false);
  // Set before the dialog opens, so the dialog starts from the defaults of a new list and not from
  // the list edited last.
  SetNewListDefaults(CurrentListLayoutSettings(), document_.layout().lastFont);
  CardSize1Click();
  toolBars_.ShowKindTools();
}

void TLayoutCommands::Nyetikettlayout1Click() {
  FNewLayout = true;
  SetSheetKind(document_.layout(), true);
  CardSize1Click();
  toolBars_.ShowKindTools();
}

namespace {

// The text of a name box, as it is written.
void ShowName(QComboBox *box, const QString &name) { box->setEditText(name); }

}  // namespace

// For a card, fills the dialog from the layout, runs it, and copies the choices back in an order
// that matters: the table step still needs FNewLayout, which is lowered only near the end.
void TLayoutCommands::CardSize1Click() {
  DesignLayout &layout_ = document_.layout();
  if (layout_.isLabel) {
    ApplyLabelLayoutProperties();
    return;
  }
  if (layout_.isList) {
    ApplyListLayoutProperties();
    return;
  }
  TdlgCardSize dialog(window_);
  dialog.trackLayout = &layout_;
  dialog.gbOther->hide();
  // A card without a size yet is proposed as a card of the CR80 format.
  if (layout_.cardWidth > 0 && layout_.cardHeight > 0)
    dialog.SetLaySize(PixelsToMM(layout_.cardWidth, layout_.zoom), PixelsToMM(layout_.cardHeight, layout_.zoom));
  else
    dialog.SetLaySize(QStringLiteral("85,50"), QStringLiteral("54,00"));

  // The template and back-side lists offer the files in the folder of the open layout, or in the
  // initial folder for one without a file name.
  const QString folder =
      WithSlash(layout_.fileName.isEmpty() ? InitialLayoutFolder() : QFileInfo(layout_.fileName).path());
  {
    // Filling the boxes must not set off the dialog's own change handlers. The blockers end with
    // this scope, so the handlers work again for the user's choices.
    const QSignalBlocker blockMould(dialog.cbMould);
    const QSignalBlocker blockBack(dialog.cbBack);
    dialog.cbMouldHint = folder;
    dialog.cbMould->addItems(FillLayoutNameList(folder, QStringLiteral("*.vxm")));
    // Both fixed entries go in at index 0, the later one pushing the earlier down: none is entry
    // 0, front and back is entry 1, and the files start at 2.
    dialog.cbMould->insertItem(0, CardFrontBackEntryText());
    dialog.cbMould->insertItem(0, NoneEntryText());
    // Written as text and not chosen by index, so a name whose file is no longer in the list is
    // still shown and kept.
    ShowName(dialog.cbMould, layout_.mould == QLatin1String(kBacksideNewPage) ? CardFrontBackEntryText()
                             : layout_.mould.isEmpty()                         ? NoneEntryText()
                                                                               : layout_.mould);
    dialog.cbBack->addItems(FillLayoutNameList(folder, QStringLiteral("*.vxc")));
    dialog.cbBack->insertItem(0, NoneEntryText());
    ShowName(dialog.cbBack, layout_.back.isEmpty() ? NoneEntryText() : layout_.back);
  }
  const QStringList chips = ChipLayoutList(QFileInfo(document_.Ffilsave).absolutePath());
  dialog.cbChipLayout->addItems(chips);
  // Entry 0 means no chip layout and is never compared, so 0 can also stand for "not found". For
  // "Kort1" with entries 1 "A.vxx" and 2 "kort1.XML", the bare name and the ".vxx" name find
  // nothing and the ".xml" name gives 2. A bare match wins over an added extension.
  int chip = 0;
  if (!layout_.chip.isEmpty()) {
    for (const QString &candidate :
         {layout_.chip, layout_.chip + QStringLiteral(".vxx"), layout_.chip + QStringLiteral(".xml")}) {
      for (int i = 1; i < chips.size() && chip == 0; ++i)
        if (chips[i].compare(candidate, Qt::CaseInsensitive) == 0) chip = i;
      if (chip != 0) break;
    }
  }
  dialog.cbChipLayout->setCurrentIndex(chip);
  dialog.edMag1->setText(layout_.tracks[0]);
  dialog.edMag2->setText(layout_.tracks[1]);
  dialog.edMag3->setText(layout_.tracks[2]);

  dialog.ckBGInLay->setChecked(layout_.backgroundInLayout);
  dialog.eBGHint = folder;
  dialog.ImBGHint = layout_.background.isEmpty() ? QString() : GetProgramFolder() + u'/' + layout_.background;
  // Remembered to tell after the dialog whether another picture was chosen.
  const QString backgroundHint = dialog.ImBGHint;
  {
    const QSignalBlocker blockBackground(dialog.eBG);
    dialog.eBG->setText(layout_.background);
  }
  // Uses the picture already on the surface, so the background does not have to be read from its
  // file again.
  if (!layout_.background.isEmpty()) dialog.SetBgImage(surface_.imBG->picture());
  else dialog.ImBG->clear();

  dialog.cbTable->addItems(FillTableList());
  dialog.cbTable->insertItem(0, NoneEntryText());
  // Taken before the next line may put in a default table. If the user leaves that default
  // standing, it still differs from this value, and its fields are loaded below.
  const QString tableBefore = layout_.table;
  if (FNewLayout) layout_.table = NewLayoutTable(FDefTable, layout_.table);
  // Without a table the box starts on entry 0 when it holds fewer than three entries, else on
  // entry 1. The count includes the entry for none: a count of 2 gives entry 0, a count of 3 gives
  // entry 1.
  if (!layout_.table.isEmpty()) ShowName(dialog.cbTable, layout_.table);
  else dialog.cbTable->setCurrentIndex(dialog.cbTable->count() < 3 ? 0 : 1);

  FLayPropEdited = false;
  dialog.FormShow();
  // On cancel FLayPropEdited stays false and no choice is copied from the boxes. FNewLayout is
  // left as it was.
  if (HookModalDialog(&dialog) != QDialog::Accepted) return;

  FLayPropEdited = true;
  // The dialog has checked both measures.
  document_.SetCardSize(dialog.eWidth->text(), dialog.eHeight->text());

  // The reverse of the filling above: the two fixed texts become the marker and an empty name, and
  // other text is stored as the file name.
  const QString mould = dialog.cbMould->currentText();
  layout_.mould = mould == CardFrontBackEntryText() ? QString::fromLatin1(kBacksideNewPage)
                  : mould == NoneEntryText()         ? QString()
                                                     : mould;
  const QString back = dialog.cbBack->currentText();
  layout_.back = back == NoneEntryText() ? QString() : back;
  // The chip layout is chosen only where its page is offered; otherwise it
  // passes through as it was.
  if (!dialog.gbChipLayout->isHidden() && !dialog.tsEncoding->isHidden())
    layout_.chip = dialog.cbChipLayout->currentIndex() > 0 ? dialog.cbChipLayout->currentText() : QString();
  const QString table = dialog.cbTable->currentText();
  layout_.table = table == NoneEntryText() ? QString() : table;

  // Fields are loaded again only for a changed table. Choosing none empties them, while a table
  // without a path leaves them as they are.
  if (layout_.table != tableBefore) {
    if (layout_.table.isEmpty()) {
      layout_.fields.setEntries({});
    } else {
      // Only a layout with a file on disk takes its objects through the snapshot; the objects of a
      // new layout are about to be dropped.
      const bool existing = !FNewLayout && !layout_.fileName.isEmpty() && QFileInfo::exists(layout_.fileName);
      TempSnapshot snapshot;
      // Must be taken before the fields change, so the objects can be read back against the new
      // table's fields.
      if (existing) TakeTempSnapshot(layout_, snapshot);
      const QString path = DataFieldTablePath(layout_.table);
      if (!path.isEmpty()) {
        // A table chosen here replaces the caller's fields as well.
        const bool callerFields = layout_.tabFileDone;
        // Lowered only for this one load and then given its former value, so later steps still
        // know that the caller supplied fields.
        layout_.tabFileDone = false;
        LoadDataFieldTable(layout_, path);
        layout_.tabFileDone = callerFields;
      }
      if (existing && ReloadFromTempSnapshot(layout_, snapshot)) {
        // Collected after the reload, so the ids reported are those of the objects the layout now
        // holds.
        QList<int> reloaded;
        for (const std::unique_ptr<DesignObject> &object : layout_.objects) reloaded.append(object->id);
        document_.ObjectsChanged(reloaded);
      }
    }
  }

  layout_.backgroundInLayout = dialog.ckBGInLay->isChecked();
  // A picture chosen with "..." is looked up where it was chosen; the
  // background kept is still found where it was found.
  if (dialog.ImBGHint != backgroundHint) layout_.backgroundFile = dialog.ImBGHint;
  // Called after backgroundFile is set, so that the new place is already known when the picture is
  // looked up.
  document_.SetBackgroundImage(dialog.eBG->text());

  // The old objects are dropped only now, after the dialog was confirmed, so a cancelled dialog
  // does not empty the open layout.
  if (FNewLayout) {
    StartNewLayoutPage();
    ShowNewLayoutPage();
  }
  document_.ShowLayoutPage();
  document_.SetModified(true);
}

// The table travels through the shared list settings: it is put in before the dialog, with its
// choice hidden, and read back afterwards. On cancel the layout itself is left alone here.
void TLayoutCommands::ApplyListLayoutProperties() {
  DesignLayout &layout_ = document_.layout();
  ListLayoutSettings &list = CurrentListLayoutSettings();
  list.HideTable = true;
  list.Table = layout_.table;
  FLayPropEdited = false;
  if (!ShowListPropDialog(::GetDataFields(layout_.fields))) return;
  FLayPropEdited = true;
  SetSheetKind(layout_, false);
  document_.SetCardSize(list.PageWidth, list.PageHeight);
  layout_.table = list.Table;
  layout_.listRect = ListAreaOf(list);
  // Raised only around FinishSheetLayout, so that other drawing of the surface does not run with
  // it.
  surface_.takeDrawnRows = true;
  FinishSheetLayout();
  surface_.takeDrawnRows = false;
}

// Works like ApplyListLayoutProperties, but on the label-sheet settings. The reference stays valid
// across the dialog, so the values read after it are the confirmed ones.
void TLayoutCommands::ApplyLabelLayoutProperties() {
  DesignLayout &layout_ = document_.layout();
  LabelSheetSettings &sheet = CurrentLabelSheetSettings();
  sheet.HideTable = true;
  sheet.Table = layout_.table;
  FLayPropEdited = false;
  if (!ShowLabelSheetDialog()) return;
  FLayPropEdited = true;
  SetSheetKind(layout_, true);
  document_.SetCardSize(sheet.SheetWidth, sheet.SheetHeight);
  layout_.table = sheet.Table;
  // Turns the margin from millimetres into pixels at four to the millimetre: "2,5" gives 10.
  const int top = int(RoundHalfEven(StrToFloatAnySep(sheet.MarginTop.trimmed()) * 4));
  // The second point is the lower right corner, not a size: a left edge of 20 and a cell 100 wide
  // put it at 120. The sum is rounded, not the cell alone, so a fraction in the cell size counts
  // from the real edge.
  layout_.labelRect = QRect(QPoint(sheet.LeftPx, top), QPoint(int(RoundHalfEven(sheet.LeftPx + sheet.CellWidth)),
                                                               int(RoundHalfEven(top + sheet.CellHeight))));
  FinishSheetLayout();
}

// A sheet without objects is shown from the start through ShowLayout; one with objects only has
// its card shown again.
void TLayoutCommands::ShowSheetLayout() {
  if (document_.layout().objects.empty()) {
    document_.ShowLayout();
    return;
  }
  document_.ShowCard();
}
