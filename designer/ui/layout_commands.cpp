// The designer window's new-layout commands and its layout properties
// commands: the properties dialog of the layout's kind, then the card
// panel, rulers, background and table set up from it.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QComboBox>
#include <QLineEdit>
#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>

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
#include "designer/ui/designer_window.h"
#include "designer/ui/label_sheet_dialog.h"
#include "designer/ui/layout_props_dialog.h"
#include "designer/ui/list_props_dialog.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/rotate_label.h"

namespace {

const char kBacksideNewPage[] = "BacksideNewPage";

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

void TMain::tLayoutPropertiesClick() { CardSize1->trigger(); }

void TMain::StartNewLayoutPage() {
  if (!FNewLayout) return;
  StartEmptyLayout(layout_);
  ClearObjectRegistry();
  ClearUndoHistory();
  FNewLayout = false;
}

void TMain::ShowNewLayoutPage() {
  ShowDesignObjects();
  ShowLayoutPage();
  ShowKindTools();
}

void TMain::FinishSheetLayout() {
  layout_.mould.clear();
  layout_.back.clear();
  const bool made = FNewLayout;
  StartNewLayoutPage();
  if (made) ShowDesignObjects();
  else ShowSheetLayout();
  ShowLayoutPage();
  SetModified(true);
  ShowKindTools();
}

void TMain::New1Click() {
  FNewLayout = true;
  SetNewCardKind(layout_, false);
  CardSize1Click();
  ShowKindTools();
}

void TMain::NyInterfacelayout2Click() {
  FNewLayout = true;
  SetNewCardKind(layout_, true);
  CardSize1Click();
  ShowKindTools();
}

void TMain::Newmould1Click() {
  StartNewPageTemplate(layout_);
  ClearObjectRegistry();
  ClearUndoHistory();
  FNewLayout = false;
  ShowNewLayoutPage();
  FLayPropEdited = true;
}

void TMain::NyLista1Click() {
  FNewLayout = true;
  SetSheetKind(layout_, false);
  SetNewListDefaults(CurrentListLayoutSettings(), layout_.lastFont);
  CardSize1Click();
  ShowKindTools();
}

void TMain::Nyetikettlayout1Click() {
  FNewLayout = true;
  SetSheetKind(layout_, true);
  CardSize1Click();
  ShowKindTools();
}

namespace {

// The text of a name box, as it is written.
void ShowName(QComboBox *box, const QString &name) { box->setEditText(name); }

}  // namespace

void TMain::CardSize1Click() {
  if (layout_.isLabel) {
    ApplyLabelLayoutProperties();
    return;
  }
  if (layout_.isList) {
    ApplyListLayoutProperties();
    return;
  }
  TdlgCardSize dialog(this);
  dialog.gbOther->hide();
  // A card without a size yet is proposed as a card of the CR80 format.
  if (layout_.cardWidth > 0 && layout_.cardHeight > 0)
    dialog.SetLaySize(PixelsToMM(layout_.cardWidth, layout_.zoom), PixelsToMM(layout_.cardHeight, layout_.zoom));
  else
    dialog.SetLaySize(QStringLiteral("85,50"), QStringLiteral("54,00"));

  const QString folder =
      WithSlash(layout_.fileName.isEmpty() ? InitialLayoutFolder() : QFileInfo(layout_.fileName).path());
  {
    const QSignalBlocker blockMould(dialog.cbMould);
    const QSignalBlocker blockBack(dialog.cbBack);
    dialog.cbMouldHint = folder;
    dialog.cbMould->addItems(FillLayoutNameList(folder, QStringLiteral("*.vxm")));
    dialog.cbMould->insertItem(0, CardFrontBackEntryText());
    dialog.cbMould->insertItem(0, NoneEntryText());
    ShowName(dialog.cbMould, layout_.mould == QLatin1String(kBacksideNewPage) ? CardFrontBackEntryText()
                             : layout_.mould.isEmpty()                         ? NoneEntryText()
                                                                               : layout_.mould);
    dialog.cbBack->addItems(FillLayoutNameList(folder, QStringLiteral("*.vxc")));
    dialog.cbBack->insertItem(0, NoneEntryText());
    ShowName(dialog.cbBack, layout_.back.isEmpty() ? NoneEntryText() : layout_.back);
  }
  const QStringList chips = ChipLayoutList(QFileInfo(Ffilsave).absolutePath());
  dialog.cbChipLayout->addItems(chips);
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
  const QString backgroundHint = dialog.ImBGHint;
  {
    const QSignalBlocker blockBackground(dialog.eBG);
    dialog.eBG->setText(layout_.background);
  }
  if (!layout_.background.isEmpty()) dialog.SetBgImage(imBG->picture());
  else dialog.ImBG->clear();

  dialog.cbTable->addItems(FillTableList());
  dialog.cbTable->insertItem(0, NoneEntryText());
  const QString tableBefore = layout_.table;
  if (FNewLayout) layout_.table = NewLayoutTable(FDefTable, layout_.table);
  if (!layout_.table.isEmpty()) ShowName(dialog.cbTable, layout_.table);
  else dialog.cbTable->setCurrentIndex(dialog.cbTable->count() < 3 ? 0 : 1);

  FLayPropEdited = false;
  dialog.FormShow();
  if (HookModalDialog(&dialog) != QDialog::Accepted) return;

  FLayPropEdited = true;
  // The dialog has checked both measures.
  SizeLayoutCard(layout_, dialog.eWidth->text(), dialog.eHeight->text());
  pCard->setFixedSize(qMax(1, layout_.cardWidth), qMax(1, layout_.cardHeight));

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

  if (layout_.table != tableBefore) {
    if (layout_.table.isEmpty()) {
      layout_.fields.setEntries({});
    } else {
      const bool existing = !FNewLayout && !layout_.fileName.isEmpty() && QFileInfo::exists(layout_.fileName);
      TempSnapshot snapshot;
      if (existing) TakeTempSnapshot(layout_, snapshot);
      const QString path = DataFieldTablePath(layout_.table);
      if (!path.isEmpty()) {
        // A table chosen here replaces the caller's fields as well.
        const bool callerFields = layout_.tabFileDone;
        layout_.tabFileDone = false;
        LoadDataFieldTable(layout_, path);
        layout_.tabFileDone = callerFields;
      }
      if (existing && ReloadFromTempSnapshot(layout_, snapshot)) {
        for (const std::unique_ptr<DesignObject> &object : layout_.objects) {
          if (auto *label = dynamic_cast<TzrRotateLabel *>(ControlOf(object->id))) {
            label->setCaption(object->caption);
            label->Hint = object->keyText;
          }
        }
      }
    }
  }

  layout_.backgroundInLayout = dialog.ckBGInLay->isChecked();
  // A picture chosen with "..." is looked up where it was chosen; the
  // background kept is still found where it was found.
  if (dialog.ImBGHint != backgroundHint) layout_.backgroundFile = dialog.ImBGHint;
  SetBackgroundImage(dialog.eBG->text());

  if (FNewLayout) {
    StartNewLayoutPage();
    ShowNewLayoutPage();
  }
  ShowLayoutPage();
  SetModified(true);
}

void TMain::ApplyListLayoutProperties() {
  ListLayoutSettings &list = CurrentListLayoutSettings();
  list.HideTable = true;
  list.Table = layout_.table;
  FLayPropEdited = false;
  if (!ShowListPropDialog(::GetDataFields(layout_.fields))) return;
  FLayPropEdited = true;
  SetSheetKind(layout_, false);
  SizeLayoutCard(layout_, list.PageWidth, list.PageHeight);
  layout_.table = list.Table;
  layout_.listRect = ListAreaOf(list);
  takeDrawnRows_ = true;
  FinishSheetLayout();
  takeDrawnRows_ = false;
}

void TMain::ApplyLabelLayoutProperties() {
  LabelSheetSettings &sheet = CurrentLabelSheetSettings();
  sheet.HideTable = true;
  sheet.Table = layout_.table;
  FLayPropEdited = false;
  if (!ShowLabelSheetDialog()) return;
  FLayPropEdited = true;
  SetSheetKind(layout_, true);
  SizeLayoutCard(layout_, sheet.SheetWidth, sheet.SheetHeight);
  layout_.table = sheet.Table;
  const int top = int(RoundHalfEven(StrToFloatAnySep(sheet.MarginTop.trimmed()) * 4));
  layout_.labelRect = QRect(QPoint(sheet.LeftPx, top), QPoint(int(RoundHalfEven(sheet.LeftPx + sheet.CellWidth)),
                                                               int(RoundHalfEven(top + sheet.CellHeight))));
  FinishSheetLayout();
}

void TMain::DrawSheetBackground() {
  QImage picture(pCard->size(), QImage::Format_RGB32);
  if (layout_.isLabel) {
    DrawLabelSheetBackground(picture, CurrentLabelSheetSettings(), layout_.zoom);
  } else {
    ListLayoutSettings &list = CurrentListLayoutSettings();
    const int rows = DrawListBackground(picture, list, layout_.listRect, layout_.zoom, [this](const QFont &font) {
      lListObject->setFont(font);
      lListObject->setText(QStringLiteral("Ag"));
      return lListObject->sizeHint().height();
    });
    // The rows the page holds become the list's rows per page only when its
    // properties are confirmed: the print pages the list by them.
    if (takeDrawnRows_) list.RowsPerPage = rows;
  }
  imBG->picture().setImage(picture);
  imBG->update();
}

void TMain::ShowSheetLayout() {
  if (layout_.objects.empty()) {
    ShowDesignObjects();
    return;
  }
  pCard->setFixedSize(qMax(1, layout_.cardWidth), qMax(1, layout_.cardHeight));
  ShowBackgroundPicture();
}
