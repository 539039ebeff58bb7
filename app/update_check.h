// The question at start whether a newer version of the program exists.
#pragma once

#include <QString>
#include <functional>

// The online update unit's answer when asked for information only: true
// with Info holding the tagged record ("Version", "Date") when it could ask
// the update server. Settings is the request's settings text.
using UpdateInfoProvider = std::function<bool(const QString &settings, QString &info)>;

// The online update installs its provider here; tests install their own.
// Without one the check finds nothing.
void SetUpdateInfoProvider(UpdateInfoProvider provider);
bool HasUpdateInfoProvider();

// "a.b.c.d" of four whole numbers; false (Parts untouched) for anything else.
bool ParseFourPartVersion(const QString &text, int parts[4]);

// An update is newer than the running program: by the versions compared part
// by part as numbers when the update names a version (one that is not four
// whole numbers is never newer), else by the dates "yyyy-mm-dd" compared as text.
bool IsNewerUpdate(const QString &updateVersion, const QString &updateDate,
                   const QString &currentVersion, const QString &currentDate);

// The check at start. Returns true when the user chose to update now.
// CheckAtStart is the system setting "Leta efter uppdatering vid uppstart":
// when the user changes the question's check box, it takes the new state and
// is written as that system value. Status shows the check's progress.
bool CheckForUpdate(bool &checkAtStart, bool updateCommandEnabled,
                    const std::function<void(const QString &)> &status);
