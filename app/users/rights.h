// User types and rights. A right is a key (the caption of the command it
// guards); the rights file "UserRights.enc" in the program folder holds the
// user-type names line (type n is field n-1) and one row per right: the key,
// then "1" at position n when type n has it. Type 0 ("Systemansvarig") has
// every right; the key "SYS" belongs to type 0 alone.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

inline const QString kRightsFileName = QStringLiteral("UserRights.enc");
inline const QString kSystemRight = QStringLiteral("SYS");

// The rights as loaded; main thread only.
struct UserRightsState {
  // The rights rows (the file without its names line); absent until loaded.
  std::optional<QStringList> rows;
  QString namesLine;            // the user-type names line
  QString registeredKeys;       // TAB list of AddRight's keys, "-" for a heading
  QString registeredCaptions;   // TAB list of their captions, same positions
};
UserRightsState &UserRights();

// The names line before any file is read.
QString DefaultRightsNamesLine();

// Frees the rights rows, so that the next RegisterAndApplyRights registers
// every right again and reads the file afresh.
void ResetUserRights();

// Registers one right: its key and caption (the key when empty; "-" and the
// caption for a heading, key "-") in the registered lists and, unless a
// heading, the row "key" or "key TAB flags" in target. The flags are the
// row's fields for types 1, 2, ... ("1" grants type 1 only).
void AddRight(const QString &key, const QString &caption, const QString &defaultFlags,
              QStringList &target);

// Reads the rights file into the rows and the names line; false, leaving the
// rows as they were, when there is no file. Throws FileError when the key
// file lacks the rights file's key texts or the file cannot be read.
bool LoadUserRights();

// LoadUserRights, then every registered row whose key has no row yet is
// appended; without a file the rows become the registered ones and the
// result is false.
bool LoadRightsDefinition(const QStringList &registered);

// Writes the names line and the rows to the rights file; false when the
// write fails (the old file stays whole).
bool SaveUserRights();

// The current user's type has the right. With load and no rows yet, the
// file is read first.
bool HasRight(const QString &key, bool load = true);

// The caption of a user type: "Systemansvarig" for 0; the type's field of
// the names line; without one, "Normal" for 1 and "Låg" for 2; else empty.
QString UserTypeCaption(int userType);

// Which registration the main window uses: "Skicka kort" and "Beställning"
// stand in for "Skriva ut" and "Utskrift" in order mode.
enum class OrderMode { Off, On };

// When no rights are loaded: registers the main window's rights afresh and
// loads them (without a rights file the types are named "Normal" and "Låg").
// Then every command below root named by a right is enabled by HasRight (a
// page of a tab widget is shown or hidden instead); missing commands are
// skipped. Ends with ApplyRights.
void RegisterAndApplyRights(QWidget *root, OrderMode orderMode, bool listHasCards);

// The card commands: "btNew" by "Lägga till/ändra kort"; "btEdit" and
// "btCopy" by that right and cards in the list; "btPrint" by "Skriva ut" and
// "btSend" by "Skicka kort", both with cards; the menu items "Nyperson1",
// "ndrakort1", "Nyttkort1" follow "btNew", "btEdit", "btCopy". Nothing is
// enabled while no rights are loaded.
void ApplyRights(QWidget *root, bool listHasCards);
