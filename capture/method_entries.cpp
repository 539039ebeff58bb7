/*
 * Builds the texts offered for choosing a capture method and maps them to and from the stored
 * settings. CaptureMethodEntries makes the list, SelectedMethodEntry finds the place of the
 * settings in it, and RecognizeMethodEntry with MethodEntryName turns a chosen text back into a
 * method and a name. Both directions form their words through the same helpers, so a change to the
 * separator or to how words are translated reaches them together.
 */
#include "capture/method_entries.h"

#include "capture/capture_sources.h"
#include "common/text/lang.h"

const char *const kNotUsedEntry = "{Används ej}";

namespace {

const QString kSeparator = QStringLiteral(" - ");

QString Word(const char *word) { return LangText(QString::fromUtf8(word), QString::fromUtf8(word)); }

QString Entry(const char *prefix, const QString &name) { return Word(prefix) + kSeparator + name; }

bool StartsWith(const QString &entry, const char *prefix) {
  return entry.startsWith(Word(prefix), Qt::CaseInsensitive);
}

bool Same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const QString kCanonCd = QStringLiteral("Plugin - Canon CD");
const QString kCanonQz = QStringLiteral("Plugin - Canon QZ");
const QString kCanonEos = QStringLiteral("Plugin - Canon EOS");
const QString kPad = QStringLiteral("Plugin - ePad");

// An entry that is not in the list, such as a camera since unplugged, falls back to 0, the place
// of the not-used entry. Of two equal texts the first wins.
int IndexOf(const QStringList &entries, const QString &entry) {
  for (int i = 0; i < entries.size(); ++i)
    if (Same(entries.at(i), entry)) return i;
  return 0;
}

}  // namespace

QStringList CaptureMethodEntries(CaptureKind kind) {
  // This must stay first: SelectedMethodEntry and RecognizeMethodEntry both take index 0 as not
  // used without looking at the text.
  QStringList entries{QString::fromUtf8(kNotUsedEntry)};
  const auto names = [](const QString &list) { return list.split(QLatin1Char('\t'), Qt::SkipEmptyParts); };
  for (const QString &name : names(GetDsDeviceList())) entries << Entry("DS", name);
  for (const QString &name : names(GetVideoDriverList())) entries << Entry("Video", name);
  for (const QString &name : names(GetTwainSourceList())) entries << Entry("Twain", name);
  entries << Word("Fil");
  if (CanonCdAvailable()) entries << kCanonCd;
  if (CanonQzAvailable()) entries << kCanonQz;
  if (CanonEosAvailable()) entries << kCanonEos;
  if (kind == CaptureKind::Signature && EpadAvailable()) entries << kPad;
  return entries;
}

int SelectedMethodEntry(const QStringList &entries, const CaptureKindSettings &settings, CaptureKind kind) {
  using M = CaptureMethodCode;
  const bool photo = kind == CaptureKind::Photo;
  switch (settings.method) {
    case M::DirectShow:
      // An unset name goes straight to 0 instead of searching for a bare "DS - ".
      return settings.dsDevice.isEmpty() ? 0 : IndexOf(entries, Entry("DS", settings.dsDevice));
    case M::VideoDriver:
      return settings.videoDriver.isEmpty() ? 0 : IndexOf(entries, Entry("Video", settings.videoDriver));
    case M::Twain:
      return settings.twainSource.isEmpty() ? 0 : IndexOf(entries, Entry("Twain", settings.twainSource));
    case M::File: return IndexOf(entries, Word("Fil"));
    case M::CanonCd: return photo ? IndexOf(entries, kCanonCd) : 0;
    case M::CanonQz: return photo ? IndexOf(entries, kCanonQz) : 0;
    case M::CanonEos: return photo ? IndexOf(entries, kCanonEos) : 0;
    case M::SignaturePad: return photo ? 0 : IndexOf(entries, kPad);
    default: return 0;
  }
}

CaptureMethodCode RecognizeMethodEntry(int index, const QString &entry, std::optional<CaptureKind> kind) {
  using M = CaptureMethodCode;
  // A negative index, as a list without a selection gives, also counts as not used.
  if (index <= 0) return M::NotUsed;
  if (StartsWith(entry, "DS")) return M::DirectShow;
  if (StartsWith(entry, "Video")) return M::VideoDriver;
  if (StartsWith(entry, "Twain")) return M::Twain;
  if (StartsWith(entry, "Fil")) return M::File;
  // Without a kind both flags are true, so the plug-ins of either kind are recognized.
  const bool photo = !kind || *kind == CaptureKind::Photo;
  const bool signature = !kind || *kind == CaptureKind::Signature;
  if (photo && Same(entry, kCanonQz)) return M::CanonQz;
  if (photo && Same(entry, kCanonEos)) return M::CanonEos;
  if (photo && Same(entry, kCanonCd)) return M::CanonCd;
  if (signature && Same(entry, kPad)) return M::SignaturePad;
  return M::NotUsed;
}

QString MethodEntryName(const QString &entry) {
  // The first separator splits, so a name may hold one itself: "DS - Cam - 2" gives "Cam - 2".
  // "Fil" has none and gives an empty name.
  const int at = entry.indexOf(kSeparator);
  return at < 0 ? QString() : entry.mid(at + kSeparator.size());
}
