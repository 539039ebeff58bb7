/*
 * Runs the designer window as a modal dialog on behalf of a caller and tells whether it ended with
 * OK. EditLayoutEx creates the window, makes it reachable through one static pointer, which Main
 * and DesignerSamplePhoto read, and fills in the save name, pictures and data fields. Only then
 * does it open the file or start a new layout, so that these are in place by that time.
 * InstallLayoutDesigner registers the same function as the layout editor, without pictures.
 */
#include "designer/ui/edit_layout.h"

#include <QAction>
#include <QFileInfo>
#include <QLayout>
#include <QStatusBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "designer/core/data_fields.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/layout_commands.h"
#include "designer/ui/layout_entry.h"
#include "layout_engine/images/image_control.h"

namespace {

// Returns a reference to the static pointer, so that EditLayoutEx can set the very variable that
// Main reads.
TMain *&MainWindow() {
  static TMain *window = nullptr;
  return window;
}

// Only the extension counts, in any case: "Lager.VXL" gives "vxl" and so the list layout caption.
// An unknown or absent extension gives plain "Layout".
QString KindCaption(const QString &saveFile) {
  const QString suffix = QFileInfo(saveFile).suffix().toLower();
  if (suffix == QLatin1String("vxm")) return LangText(QStringLiteral("Page layout"), QStringLiteral("Blankettmall"));
  if (suffix == QLatin1String("vxl")) return LangText(QStringLiteral("List layout"), QStringLiteral("Listlayout"));
  if (suffix == QLatin1String("vxe")) return LangText(QStringLiteral("Label layout"), QStringLiteral("Etikettlayout"));
  if (suffix == QLatin1String("vxi"))
    return LangText(QStringLiteral("Interface layout"), QStringLiteral("Interfacelayout"));
  return LangText(QStringLiteral("Layout"), QStringLiteral("Layout"));
}

// A null, empty or unconvertible picture leaves the placeholder on the card as it was.
void TakePicture(ImageControl *target, const Picture *source) {
  if (source == nullptr || source->width() <= 0) return;
  const QImage image = source->toImage();
  if (!image.isNull()) target->picture().setImage(image);
}

// Hides the tool of an option that is "1".
void HideByOption(const QString &options, const char *key, QToolButton *button) {
  if (GetTagBool(QLatin1String(key), options)) ToolAction(button)->setVisible(false);
}

}  // namespace

TMain *Main() { return MainWindow(); }

const Picture *DesignerSamplePhoto() {
  if (TMain *window = Main()) return &window->pCard->ImP34->picture();
  return nullptr;
}

bool EditLayoutEx(const QString &OpenFile, const QString &SaveFile, const QString &FieldCaptions,
                  const QString &DataFieldsText, const QString &DefaultTable, const Picture *Picture1,
                  const Picture *Picture2, const QString &Options) {
  TMain window;
  MainWindow() = &window;
  // Declared after the window and therefore destroyed before it: Main is null again by the time
  // the window is taken down, on the early return as well.
  struct Reset {
    ~Reset() { MainWindow() = nullptr; }
  } reset;
  DesignerDocument &document = window.document();
  DesignLayout &layout = document.layout();
  // OK saves to this name, so a layout opened from another file leaves that file as it was.
  document.Ffilsave = SaveFile;
  TakePicture(window.pCard->ImP34, Picture1);
  TakePicture(window.pCard->ImP41, Picture2);
  if (document.registry().GridX == 0) document.registry().GridX = 1;
  if (document.registry().GridY == 0) document.registry().GridY = 1;

  // A dialog: OK and Avbryt at the foot, no file commands, no status bar.
  window.paDialog->show();
  for (QToolButton *button : {window.btNew, window.btOpen, window.btSave})
    ToolAction(button)->setVisible(false);

  layout.customCaptions = FieldCaptions;
  // Accepts CR LF and bare LF and drops empty lines: "A\r\n\r\nB" gives the two entries A and B.
  QStringList entries = DataFieldsText.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  if (!FieldCaptions.isEmpty()) entries = ApplyCustomFieldNames(entries, FieldCaptions);
  layout.fields.setEntries(entries);
  // Raised only while the layout is opened or made, and only when the caller gave entries; it is
  // lowered again afterwards.
  layout.tabFileDone = !entries.isEmpty();

  window.StatusBar1->setSizeGripEnabled(false);
  window.Panel18->layout()->addWidget(window.StatusBar1);
  window.StatusBar1->hide();

  bool shown = true;
  if (!OpenFile.isEmpty()) {
    // A file that exists but cannot be read is not shown: OK would write an
    // empty layout over it.
    if (!window.OpenLayout(OpenFile) && QFileInfo::exists(ResolvePathNoCase(OpenFile))) return false;
  } else {
    // A new layout starts in its kind's properties dialog; cancelled, the
    // window is never shown. The table the command chose (the default
    // table among others) stays.
    layout.table = QStringLiteral("TessarkN");
    if (!DefaultTable.isEmpty()) window.layoutCommands->FDefTable = DefaultTable;
    // The trigger runs the command before it returns, so FLayPropEdited can be read right after
    // it.
    window.layoutCommands->NewLayoutCommandFor(SaveFile)->trigger();
    shown = window.layoutCommands->FLayPropEdited;
  }
  layout.tabFileDone = false;

  // Saving to the file that was opened counts as editing, anything else as new. Opening and saving
  // "a.vxe" gives the English title "Edit Label layout - a.vxe".
  const QString word = OpenFile.compare(SaveFile, Qt::CaseInsensitive) == 0
                           ? LangText(QStringLiteral("Edit"), QStringLiteral("Ändra"))
                           : LangText(QStringLiteral("New"), QStringLiteral("Ny"));
  window.setWindowTitle(word + u' ' + KindCaption(SaveFile) + QStringLiteral(" - ") + QFileInfo(SaveFile).fileName());

  bool result = false;
  if (shown) {
    HideByOption(Options, "NoLayProp", window.btLayoutProperties);
    HideByOption(Options, "NoShape", window.btShape);
    HideByOption(Options, "NoBarcode", window.tbBarCodeM);
    HideByOption(Options, "NoPhoto", window.toPhoto);
    // Blocks until the window is closed. When it was not to be shown, result stays false.
    result = HookModalDialog(&window) == QDialog::Accepted;
  }
  document.ClearObjectRegistry();
  return result;
}

void InstallLayoutDesigner() {
  SetLayoutEditor([](const LayoutEditRequest &request) {
    return EditLayoutEx(request.openFile, request.saveFile, request.fieldCaptions, request.dataFieldsText,
                        request.defaultTable, nullptr, nullptr, request.options);
  });
}
