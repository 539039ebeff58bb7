// The report menu and the report button of the main window.
#include <QAction>
#include <QIcon>
#include <QMenu>

#include "app/main_settings.h"
#include "app/main_window.h"
#include "database/settings/settings_store.h"
#include "common/files/file_utils.h"
#include "common/text/hotkey_marks.h"
#include "common/messages/ui_guard.h"
#include "database/card_data/person_images.h"
#include "database/dataset_utils.h"
#include "database/queries/card_list.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "reports/report_editing.h"
#include "reports/report_run.h"
#include "reports/report_unit.h"
#include "reports/ui/report_manager.h"
#include "reports/ui/statistics_window.h"

namespace {

// Dynamic property set on the actions that BuildReportMenu creates. A rebuild uses it to tell its
// own items from the fixed ones in the same menu.
const char *kReportItem = "reportItem";

const char *kDefaultReportWidths =
    "STATUS=22\tKON=22\tPassage=22\tLayout=22\tENAMN=100\tFNAMN=100\tPERSONNR=75\tCOADRESS=125\t"
    "UTADRESS=125\tPOSTNRORT=125\tTELEFON=75\tEpost=75\tDIARIENR=75\tUTFARDAT=64\tGILTIGTFRM=64\t"
    "GILTIGTTOM=64\tTILLSTNR=50\tSIGNATUR=45\tSKAPAT=64\tSENAST=64\tUTSKRIVET=64";

QIcon ReportIcon(bool file) {
  return QIcon::fromTheme(file ? QStringLiteral("text-x-generic") : QStringLiteral("document-print"));
}

}  // namespace

// The report folder is handed over as a function, so a changed "Sökväg" "Rapporter" value counts
// at the next lookup. The last report and last file folder are copied once, so the running
// settings must be filled before this runs.
void TForm1::InitReportUnit() {
  SetReportFolderSource([] { return CurrentMainSettings().Text(QStringLiteral("Sökväg"), QStringLiteral("Rapporter")); });
  ReportUnitState &unit = ReportUnit();
  unit.LastReport = CurrentMainSettings().Text(QStringLiteral("Rapport"), QStringLiteral("Senast"));
  unit.LastFileFolder = CurrentMainSettings().Text(QStringLiteral("Rapport"), QStringLiteral("Senast filmapp"));
  unit.ValueLists = ValueLists;
}

// Updates the running settings only. WriteMainSettings takes these two values from there, so this
// has to run before it.
void TForm1::HandReportSettingsBack() {
  CurrentMainSettings().Set(QStringLiteral("Rapport"), QStringLiteral("Senast"), ReportUnit().LastReport);
  CurrentMainSettings().Set(QStringLiteral("Rapport"), QStringLiteral("Senast filmapp"), ReportUnit().LastFileFolder);
}

void TForm1::BuildReportMenu() {
  auto *menu = findChild<QMenu *>(QStringLiteral("pmReport"));
  if (!menu) return;
  // actions() returns a copy of the list, so deleting an action, which also takes it out of the
  // menu, does not disturb the loop.
  for (QAction *item : menu->actions())
    if (item->property(kReportItem).toBool()) delete item;
  // The first fixed item left after the deletion. Inserting each report before this same item
  // keeps the names in sorted order; when it is null, insertAction appends.
  QAction *before = menu->actions().value(0);
  const QStringList names = SortedReportNames();
  if (!names.isEmpty() && ReportUnit().LastReport.isEmpty()) ReportUnit().LastReport = names.first();
  for (const QString &name : names) {
    // Only the visible text is escaped. The data keeps the plain name, which is what the click
    // handler reads.
    auto *item = new QAction(EscapeHotkeyMarks(name), menu);
    item->setProperty(kReportItem, true);
    item->setData(name);  // the item's hint: the report it runs
    item->setToolTip(name);
    item->setIcon(ReportIcon(GetReportOutputKind(name) == 1));
    connect(item, &QAction::triggered, this, [this, item] { RunCommand([this, item] { Rapporthanterare1Click(item); }); });
    menu->insertAction(before, item);
  }
}

// Renews the list condition, value lists and selection before the manager opens or a report runs.
// Without a data module it returns early and changes nothing.
void TForm1::PrepareReportCommand() {
  TfrmDB *module = frmDB();
  if (!module) return;
  ReportUnitState &unit = ReportUnit();
  unit.ListCondition = LastCardListWhere();
  unit.ValueLists = ValueLists;
  ReportSelection selection;
  selection.FieldCaptions = GetDefaultFieldCaptions();
  selection.DefaultWidths = QString::fromUtf8(kDefaultReportWidths);
  selection.Table = QStringLiteral("QzData");
  selection.Connection = &module->ADOConnection1;
  DbConnection *connection = &module->ADOConnection1;
  // The pointer is captured by value because the callback can be called after this function has
  // returned. The connection belongs to the data module, which has to exist as long as the
  // callback is in use.
  selection.ImageCallback = [connection](qint64 personId, QImage &photo, QImage &signature) {
    return LoadPersonImages(*connection, personId, photo, signature);
  };
  selection.JetDates = false;
  PrepareReportSelection(selection);
}

// The button's data decides: a report name previews that report, while an empty name or a missing
// button opens the manager.
void TForm1::btReportClick() {
  QAction *button = Command(QStringLiteral("btReport"));
  const QString report = button ? button->data().toString() : QString();
  PrepareReportCommand();
  if (report.isEmpty()) {
    ShowReportManager();
    BuildReportMenu();
    return;
  }
  RunReportByName(report, ReportMode::Preview);
  ReportUnit().LastReport = report;
}

void TForm1::Rapporter1Click() {
  PrepareReportCommand();
  ShowReportManager();
  BuildReportMenu();
}

void TForm1::Rapporthanterare1Click(QAction *item) {
  TfrmDB *module = frmDB();
  // Fetched on first use and then kept, since a filled list skips the call.
  if (module && ReportUnit().FieldTypeList.isEmpty())
    ReportUnit().FieldTypeList = GetFieldTypeList(&module->TKort);
  // Copied out of the item before BuildReportMenu, which deletes the marked items and creates new
  // ones.
  const QString report = item ? item->data().toString() : QString();
  if (report.isEmpty()) {
    PrepareReportCommand();
    ShowReportManager();
    BuildReportMenu();
    return;
  }
  // btReportClick takes the report from the button's data, so the choice is passed on through it.
  // A later click on the button repeats the same report.
  if (QAction *button = Command(QStringLiteral("btReport"))) {
    button->setData(report);
    button->setToolTip(report);
  }
  btReportClick();
  BuildReportMenu();
}

void TForm1::Statistik1Click() {
  TfrmDB *module = frmDB();
  if (!module) return;
  StatisticsSettings settings;
  settings.StatPrinter = CurrentMainSettings().Text(QStringLiteral("Statistik"), QStringLiteral("Skrivare"));
  settings.StatScale = CurrentMainSettings().Text(QStringLiteral("Statistik"), QStringLiteral("Skala"));
  // The window changes the settings object in place; a false result leaves both the store and the
  // running settings as they were.
  if (!ShowStatistik(module->ADOConnection1, settings)) return;
  OpenSettingsCache();
  WriteSettingVar(QStringLiteral("Statistik"), QStringLiteral("Skrivare"), settings.StatPrinter);
  WriteSettingVar(QStringLiteral("Statistik"), QStringLiteral("Skala"), settings.StatScale);
  CloseSettingsCache();
  // The running settings are updated too, because the next call fills the window from them and not
  // from the store.
  CurrentMainSettings().Set(QStringLiteral("Statistik"), QStringLiteral("Skrivare"), settings.StatPrinter);
  CurrentMainSettings().Set(QStringLiteral("Statistik"), QStringLiteral("Skala"), settings.StatScale);
}
