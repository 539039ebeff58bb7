// The entries of the capture method lists: "{Används ej}", one "DS - name"
// per camera, "Video - name" per capture driver, "Twain - name" per scanner,
// "Fil" and the plug-ins that are available. Entries compare ignoring case.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "capture/capture_settings.h"

extern const char *const kNotUsedEntry;  // "{Används ej}"

// The list of the kind from the installed source providers.
QStringList CaptureMethodEntries(CaptureKind kind);

// The index of the entry that the kind's settings select; 0 when it is not
// offered.
int SelectedMethodEntry(const QStringList &entries, const CaptureKindSettings &settings, CaptureKind kind);

// The method of an entry: index 0 is "not used", then by prefix ("DS",
// "Video", "Twain", "Fil"), then the plug-in entries by whole text. With a
// kind only its own plug-ins count: a Canon entry for the signature is "not
// used", as is the pad for the photo.
CaptureMethodCode RecognizeMethodEntry(int index, const QString &entry,
                                       std::optional<CaptureKind> kind = std::nullopt);

// The device, driver or source name after " - ".
QString MethodEntryName(const QString &entry);
