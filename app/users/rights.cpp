/*
 * Decides which commands of the main window the current user may use. A table of rights is
 * registered as default rows, the enciphered rights file is merged over them, and HasRight looks
 * up the user type's field in the result to enable, disable, show or hide widgets found by object
 * name. The functions share the single state behind UserRights(); its absent rows mean "not loaded
 * yet", and that alone makes RegisterAndApplyRights register again. After ResetUserRights, that
 * function must therefore run before card commands can be enabled.
 */
#include "app/users/rights.h"

#include "common/users/current_user.h"
#include "app/users/enciphered_lines.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"

#include <QAction>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

const QString kKeyName = QStringLiteral("Rights");
// These three texts must equal the keys in the table below: HasRight finds a row by its key text,
// and a key without a row is denied to every type but the system one.
const QString kAddChangeCards = QStringLiteral("Lägga till/ändra kort");
const QString kPrint = QStringLiteral("Skriva ut");
const QString kSendCards = QStringLiteral("Skicka kort");

// One line of the main window's rights: a group heading (key empty, heading
// set) or a right with its key, the key that stands in for it in order mode,
// the default flags, and the commands each key enables. "SYS" is applied but
// not registered.
struct RightDefinition {
  const char *heading;
  const char *key;
  const char *orderModeKey;
  // Empty means that no type gets the right by default, because the row then holds the key alone.
  const char *defaultFlags;
  const char *targets;           // commands of key, separated by blanks
  const char *orderModeTargets;  // commands of orderModeKey
  bool registered;
};

// The card commands of "Lägga till/ändra kort", "Skriva ut" and "Skicka
// kort" are set by ApplyRights.
const RightDefinition kRightDefinitions[] = {
    {"Knappar", nullptr, nullptr, nullptr, "", "", true},
    {nullptr, "Lägga till/ändra kort", nullptr, "1", "", "", true},
    {nullptr, "Skriva ut", "Skicka kort", "1", "", "", true},
    {nullptr, "Skriva ut rapporter", nullptr, "1", "btReport", "", true},
    {"Flikar", nullptr, nullptr, nullptr, "", "", true},
    {nullptr, "Anteckningar", nullptr, "1", "tsAnt", "", true},
    {nullptr, "Bilagor", nullptr, "", "tsAttachments", "", true},
    {nullptr, "Kortlogg", nullptr, "1", "tsLog", "", true},
    {"Alternativ", nullptr, nullptr, nullptr, "", "", true},
    {nullptr, "Inställningar", nullptr, "", "Allmnnainstllningar1", "", true},
    {nullptr, "Utskrift", "Beställning", "1", "Utskrift1 Instllningar1", "Bestllinstllningar1", true},
    {nullptr, "Foto & signatur", nullptr, "1", "Fotosignaturinstllningar1", "", true},
    {nullptr, "Utfärdare", nullptr, "1", "Utfrdare1", "", true},
    {"Data", nullptr, nullptr, nullptr, "", "", true},
    {nullptr, "Datafält", nullptr, "1", "Visadataflt1", "", true},
    {nullptr, "Ta bort", nullptr, "1", "abortperson1", "", true},
    {nullptr, "Importera från version 2", nullptr, "1", "", "", true},
    {nullptr, "Databas", nullptr, "", "Databas1", "", true},
    {"Verktyg", nullptr, nullptr, nullptr, "", "", true},
    {nullptr, "Rapporter", nullptr, "", "Rapporter1", "", true},
    {nullptr, "Statistik", nullptr, "1", "Statistik1", "", true},
    {nullptr, "Dokument", nullptr, "1", "miPrintDoc btPrintDoc", "", true},
    {nullptr, "Spärrtjänst", nullptr, "", "VudarUvav1", "", true},
    {nullptr, "Ersätt", nullptr, "1", "Ersttvrdeglobalt1", "", true},
    {nullptr, "Systemunderhåll", nullptr, "", "Systemunderhll1", "", true},
    {"Hjälpmenyn", nullptr, nullptr, nullptr, "", "", true},
    {nullptr, "Uppdatera online", nullptr, "", "Uppdateraonline1", "", true},
    {nullptr, "SYS", nullptr, nullptr,
     "Anvndare1 Behrighet1 miSynchronizePersons KonverterafrnMorvikEUversion1xx1", "", false},
};

QString Utf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

QString RightsFilePath() { return ResolvePathNoCase(GetProgramFolder() + kRightsFileName); }

// Makes the rows present but empty, which is not the same as absent: HasRight then denies without
// trying the file again.
void EnsureRows() {
  if (!UserRights().rows) UserRights().rows = QStringList();
}

// Enables the command, or shows or hides it when it is a page of a tab widget.
void SetCommandState(QObject *target, bool allowed) {
  if (auto *action = qobject_cast<QAction *>(target)) {
    action->setEnabled(allowed);
    return;
  }
  auto *widget = qobject_cast<QWidget *>(target);
  if (!widget) return;
  // QTabWidget keeps its pages in an inner QStackedWidget, so a page's tab widget is its
  // grandparent. Any other widget ends with index -1 and is enabled or disabled instead.
  auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget());
  auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
  const int index = tabs ? tabs->indexOf(widget) : -1;
  if (index >= 0)
    tabs->setTabVisible(index, allowed);
  else
    widget->setEnabled(allowed);
}

void SetCommandsState(QWidget *root, const QString &names, bool allowed) {
  for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (QObject *target = root->findChild<QObject *>(name)) SetCommandState(target, allowed);
  }
}

}  // namespace

UserRightsState &UserRights() {
  static UserRightsState state{std::nullopt, DefaultRightsNamesLine(), QString(), QString()};
  return state;
}

QString DefaultRightsNamesLine() { return QStringLiteral("Användare 1\tAnvändare 2"); }

// Only the rows go; the names line and the registered lists keep their values until the next
// registration or load.
void ResetUserRights() { UserRights().rows.reset(); }

void AddRight(const QString &key, const QString &caption, const QString &defaultFlags,
              QStringList &target) {
  UserRightsState &rights = UserRights();
  // Headings enter both lists too, so that a position in one always names the same entry in the
  // other.
  rights.registeredKeys += key + QLatin1Char('\t');
  QString shown = caption.isEmpty() ? key : caption;
  if (key == QLatin1String("-")) shown = QLatin1Char('-') + caption;
  rights.registeredCaptions += shown + QLatin1Char('\t');
  if (key == QLatin1String("-")) return;
  // "Kortlogg" with flags "1" becomes "Kortlogg TAB 1": field 1 grants type 1, and the missing
  // field 2 denies type 2.
  target.append(defaultFlags.isEmpty() ? key : key + QLatin1Char('\t') + defaultFlags);
}

bool LoadUserRights() {
  UserRightsState &rights = UserRights();
  rights.namesLine = DefaultRightsNamesLine();
  EnsureRows();
  const QString fileName = RightsFilePath();
  if (!QFileInfo(fileName).isFile()) return false;
  QStringList lines = LoadEncipheredLines(kKeyName, fileName);
  // The names line has to be taken off first, since what remains becomes the rights rows.
  if (!lines.isEmpty()) rights.namesLine = lines.takeFirst();
  rights.rows = lines;
  return true;
}

bool LoadRightsDefinition(const QStringList &registered) {
  UserRightsState &rights = UserRights();
  rights.namesLine = DefaultRightsNamesLine();
  EnsureRows();
  if (!LoadUserRights()) {
    rights.rows = registered;
    return false;
  }
  for (const QString &line : registered) {
    // Only the key is compared, so a row from the file keeps its own flags; the defaults reach
    // only rights the file does not know yet.
    if (FindRowByTabField(0, GetTabField(0, line), *rights.rows) < 0) rights.rows->append(line);
  }
  return true;
}

bool SaveUserRights() {
  const UserRightsState &rights = UserRights();
  // The names line goes first because LoadUserRights takes the first line as the names.
  QStringList lines{IncludeTrailingTab(rights.namesLine)};
  if (rights.rows) lines += *rights.rows;
  return SaveEncipheredLines(kKeyName, RightsFilePath(), lines);
}

bool HasRight(const QString &key, bool load) {
  const int type = CurrentUser().userType;
  // The system type is answered before any rows are looked at, so it keeps its rights even without
  // a rights file.
  if (type == kSystemUserType) return true;
  if (type < 0 || SameTextStr(key, kSystemRight)) return false;
  UserRightsState &rights = UserRights();
  if (!rights.rows && load) LoadUserRights();
  if (!rights.rows) return false;
  const int row = FindRowByTabField(0, key, *rights.rows);
  // Field 0 is the key, so the type number is itself the field index: type 2 reads field 2.
  // Anything but exactly "1" denies.
  return row >= 0 && GetTabField(type, rights.rows->at(row)) == QLatin1String("1");
}

QString UserTypeCaption(int userType) {
  if (userType == kSystemUserType) return QStringLiteral("Systemansvarig");
  if (userType < 1) return QString();
  const UserRightsState &rights = UserRights();
  // The names line has no key in front, hence the shift by one: type 2 reads field 1, "Användare
  // 2" in the default line.
  if (rights.rows || !rights.namesLine.isEmpty()) return GetTabField(userType - 1, rights.namesLine);
  if (userType == 1) return QStringLiteral("Normal");
  if (userType == 2) return QStringLiteral("Låg");
  return QString();
}

void RegisterAndApplyRights(QWidget *root, OrderMode orderMode, bool listHasCards) {
  UserRightsState &rights = UserRights();
  // With rows present the registration is skipped and the call only applies the rights again, for
  // instance to another user.
  if (!rights.rows) {
    rights.registeredKeys.clear();
    rights.registeredCaptions.clear();
    QStringList registered;
    for (const RightDefinition &item : kRightDefinitions) {
      if (!item.registered) continue;
      if (item.heading) {
        AddRight(QStringLiteral("-"), Utf8(item.heading), QString(), registered);
        continue;
      }
      // Only one key of a pair is registered: in order mode "Beställning" takes the place of
      // "Utskrift" and inherits its default flags.
      const bool alternative = orderMode == OrderMode::On && item.orderModeKey;
      AddRight(Utf8(alternative ? item.orderModeKey : item.key), QString(), Utf8(item.defaultFlags),
               registered);
    }
    // Without a file, LoadRightsDefinition has just set the default names, so this has to come
    // after it.
    if (!LoadRightsDefinition(registered)) rights.namesLine = QStringLiteral("Normal\tLåg");
  }
  for (const RightDefinition &item : kRightDefinitions) {
    if (item.heading) continue;
    // Both keys of a pair are applied whatever the mode; the one without a row is denied, which
    // disables its commands for all but the system type.
    SetCommandsState(root, Utf8(item.targets), HasRight(Utf8(item.key), true));
    if (item.orderModeKey)
      SetCommandsState(root, Utf8(item.orderModeTargets), HasRight(Utf8(item.orderModeKey), true));
  }
  // "Layouter..." (the card layouts) goes with the print settings: "Utskrift",
  // in order mode "Beställning".
  const QString layoutsRight = orderMode == OrderMode::On ? QStringLiteral("Beställning") : QStringLiteral("Utskrift");
  SetCommandsState(root, QStringLiteral("miLayouts"), HasRight(layoutsRight, true));
  // "Skriv ut alla klara för utskrift..." opens the dialog that prints (in
  // order mode: sends) every card ready for it.
  SetCommandsState(root, QStringLiteral("Skrivutallaklarafrutskrift1"),
                   HasRight(orderMode == OrderMode::On ? kSendCards : kPrint, true));
  // The table lists no commands for the card rights, so their buttons and menu items are set only
  // here.
  ApplyRights(root, listHasCards);
}

void ApplyRights(QWidget *root, bool listHasCards) {
  // Checked separately because HasRight grants the system type everything even without rows; this
  // keeps the card commands off for that type too. It also means that the HasRight calls below
  // never have to read the file.
  const bool loaded = UserRights().rows.has_value();
  const bool addChange = loaded && HasRight(kAddChangeCards, true);
  const bool canNew = addChange;
  // Editing and copying start from an existing card, so an empty list disables them while "btNew"
  // stays available.
  const bool canEdit = addChange && listHasCards;
  const bool canPrint = loaded && listHasCards && HasRight(kPrint, true);
  const bool canSend = loaded && listHasCards && HasRight(kSendCards, true);
  SetCommandsState(root, QStringLiteral("btNew Nyperson1"), canNew);
  SetCommandsState(root, QStringLiteral("btEdit btCopy ndrakort1 Nyttkort1"), canEdit);
  SetCommandsState(root, QStringLiteral("btPrint"), canPrint);
  SetCommandsState(root, QStringLiteral("btSend"), canSend);
}
