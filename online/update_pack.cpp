/*
 * Unpacks a pack of compressed files into a folder, after checking all of it in memory.
 * ExtractPackData reads the header and the directory, lets CheckPack inflate every entry, and then
 * runs ExtractEntry for each line the filter takes; an entry that can't be written doesn't stop
 * the rest. ExtractVerifiedPack checks the signature first and passes on the same bytes. The
 * options, the running program's path and the last error live in statics behind functions that
 * return references, so a caller sets the first two before unpacking and reads the third
 * afterwards.
 */
#include "online/update_pack.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "common/crypto/key_file.h"
#include "common/files/file_utils.h"
#include "common/files/safe_child_path.h"
#include "common/files/save_file.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "platform/inflate_stream.h"
#include "platform/signature_check.h"

namespace {

const QString kPackMark = QStringLiteral("DravonicPack");
constexpr qsizetype kPieceSize = 4096;
// zlib never inflates one byte into more than about 1032.
constexpr qint64 kMostInflation = 1032;
// What one pack may hold: its entries, and the bytes it may write (the
// declared sizes of the entries taken) or inflate while it is checked.
constexpr int kMostEntries = 4096;
constexpr qint64 kMostUnpackedBytes = 1024LL * 1024 * 1024;

// Failed concerns one entry and the unpacking goes on; Malformed means the directory line itself
// can't be used and ends the run.
enum class EntryOutcome { Done, Failed, Malformed };

struct PackLine {
  QString name, subFolder, times;
  qint64 offset = 0, size = 0;
};

bool ParseDecimal(const QString &text, qint64 &value) {
  // Eighteen digits always fit in a qint64, with room to add dataStart without overflow. Signs and
  // blanks are refused, so offsets and sizes are never negative.
  if (text.isEmpty() || text.size() > 18) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  value = text.toLongLong();
  return true;
}

QString Damaged(const QString &name) { return FormatText(QStringLiteral("Paketet är skadat: %s"), {name}); }

// The fields of a directory line; false when it is malformed.
bool ParsePackLine(const QString &line, PackLine &entry) {
  const QStringList fields = line.split(u'\t');
  // The name is taken before the field count is checked, so the message about a short line can
  // still name the entry.
  if (!fields.isEmpty()) entry.name = fields[0];
  if (fields.size() < 8) return false;
  entry.subFolder = fields[3];
  entry.times = fields[5] + u'\t' + fields[6] + u'\t' + fields[7] + u'\t';
  return ParseDecimal(fields[1], entry.offset) && ParseDecimal(fields[4], entry.size);
}

QString WithSeparator(const QString &folder) {
  return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

// "name_new.ext" for "name.ext", "name_new" for a name without extension.
QString NewName(const QString &path) {
  const int slash = path.lastIndexOf(u'/');
  const int dot = path.lastIndexOf(u'.');
  // Only a dot inside the file name counts: "a.b/prog" has its slash at 3 and dot at 1 and becomes
  // "a.b/prog_new"; ".rc" becomes ".rc_new".
  if (dot <= slash + 1) return path + QStringLiteral("_new");
  return path.left(dot) + QStringLiteral("_new") + path.mid(dot);
}

QString ExistingNameIgnoringCase(const QString &path) {
  const QFileInfo info(path);
  // An exact match wins over one in another case. isSymLink is asked too because exists() is false
  // for a link whose target is gone.
  if (info.exists() || info.isSymLink()) return path;
  const QDir folder(info.path());
  for (const QString &name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) return folder.filePath(name);
  return path;
}

EntryOutcome ExtractEntry(QIODevice &pack, const QString &line, const QString &targetFolder, qint64 dataStart) {
  LastPackError().clear();
  PackLine entry;
  if (!ParsePackLine(line, entry)) {
    LastPackError() = Damaged(entry.name);
    return EntryOutcome::Malformed;
  }
  const qint64 position = dataStart + entry.offset;
  // Refuses a size that the remaining bytes could never inflate to: with 100 bytes left the most
  // is 100 * 1032 + 4096 = 107296.
  if (position > pack.size() || entry.size > (pack.size() - position) * kMostInflation + kPieceSize) {
    LastPackError() = Damaged(entry.name);
    return EntryOutcome::Malformed;
  }
  QString path = SafeChildPath(targetFolder, entry.subFolder + entry.name);
  if (path.isEmpty()) {
    LastPackError() = FormatText(QStringLiteral("Ogiltigt filnamn i paketet: %s"), {entry.subFolder + entry.name});
    return EntryOutcome::Failed;
  }
  // A file of the same name in another case is the one replaced (stored
  // names compare without regard to case).
  path = ExistingNameIgnoringCase(path);
  // An existing link, dangling or not, is refused, as writing through it could change a file
  // elsewhere.
  if (QFileInfo(path).isSymLink()) {
    LastPackError() = FormatText(QStringLiteral("Ogiltigt filnamn i paketet: %s"), {entry.subFolder + entry.name});
    return EntryOutcome::Failed;
  }
  const QString written = GetTabField(1, entry.times);
  // The times compare as text, which works because they run from year down to second. A kept file
  // counts as Done, so ExtractPackData still lists it in Result.
  if (QFileInfo::exists(path) &&
      GetTagValue(QStringLiteral("Overwrite"), PackOptions()).compare(QLatin1String("New"), Qt::CaseInsensitive) == 0 &&
      GetTabField(1, GetFileTimesText(path)) >= written)
    return EntryOutcome::Done;
  // Comes after the Overwrite test, so that test looks at the running program's own file and not
  // at the "_new" copy.
  if (!RunningExeName().isEmpty() && path.compare(RunningExeName(), Qt::CaseInsensitive) == 0) {
    path = SafeChildPath(targetFolder, entry.subFolder + NewName(entry.name));
    if (path.isEmpty()) {
      LastPackError() = FormatText(QStringLiteral("Ogiltigt filnamn i paketet: %s"), {entry.subFolder + entry.name});
      return EntryOutcome::Failed;
    }
  }

  const QString folder = QFileInfo(path).path();
  if (!QDir().mkpath(folder)) {
    LastPackError() = FormatText(QStringLiteral("Misslyckades att skapa mappen \"%s\"."),
                                 {WithSeparator(targetFolder) + entry.subFolder});
    return EntryOutcome::Failed;
  }
  // The old file's state is looked up before the new one replaces it; a folder or other non-file
  // of that name is refused.
  const QFileInfo old(path);
  QSaveFile file(path);
  if ((old.exists() && !old.isFile()) || !file.open(QIODevice::WriteOnly)) {
    LastPackError() = FormatText(QStringLiteral("Misslyckades att skapa filen \"%s\"."), {path});
    return EntryOutcome::Failed;
  }
  // Packs carry no permission bits: a replaced file keeps its own, so a
  // program stays executable.
  if (old.exists()) file.setPermissions(old.permissions());

  if (!pack.seek(position)) {
    file.cancelWriting();
    LastPackError() = Damaged(entry.name);
    return EntryOutcome::Failed;
  }
  platform::InflateStream stream(pack);
  char piece[kPieceSize];
  qint64 asked = 0;
  while (true) {
    // Each request is capped by what is left of the declared size, so no more than entry.size
    // bytes are written, the amount CheckPack counted. A size of 10000 is asked for as 4096, 4096
    // and 1808.
    const qsizetype want = static_cast<qsizetype>(qMin<qint64>(kPieceSize, entry.size - asked));
    const qsizetype got = stream.read(piece, want);
    if (got == 0) break;
    asked += want;
    if (file.write(piece, got) != got) {
      // cancelWriting makes commit drop the temporary file instead of renaming it, so the old file
      // stays in place.
      file.cancelWriting();
      file.commit();
      LastPackError() = FormatText(QStringLiteral("Misslyckades att skapa filen \"%s\"."), {path});
      return EntryOutcome::Failed;
    }
  }
  if (stream.state() == platform::InflateStream::State::Truncated ||
      stream.state() == platform::InflateStream::State::Damaged) {
    file.cancelWriting();
    file.commit();
    LastPackError() = Damaged(entry.name);
    return EntryOutcome::Failed;
  }
  if (!CommitSaveFile(file)) {
    LastPackError() = FormatText(QStringLiteral("Misslyckades att skapa filen \"%s\"."), {path});
    return EntryOutcome::Failed;
  }
  // The times are set last, since writing would change them; a later run with "Overwrite" = "New"
  // compares against the last-write time.
  SetFileTimesFromText(path, entry.times);
  return EntryOutcome::Done;
}

bool InFilter(const QString &filter, const QString &item);
bool Taken(const QString &filter, const QString &subFolder, const QString &name);

// The whole pack checked before any file is touched: every directory line
// well formed, every entry's stream inflating to its end with its checksum
// right and taking bytes no other entry's stream takes, at most
// kMostEntries entries and kMostUnpackedBytes to write or to inflate. False
// with the reason.
bool CheckPack(const QByteArray &pack, qint64 dataStart, const QStringList &lines, const QString &filter,
               const QString &packName, QString &reason) {
  if (lines.size() > kMostEntries) {
    reason = FormatText(QStringLiteral("Paketet har fler filer än tillåtet: %s"), {packName});
    return false;
  }
  const QString tooMuch = FormatText(QStringLiteral("Paketet packar upp fler byte än tillåtet: %s"), {packName});
  // The compressed bytes of one stream as offsets from dataStart, end not included; index finds
  // the entry's name again after sorting.
  struct Range {
    qint64 start, end;
    int index;
  };
  QList<Range> ranges;
  QList<QString> names;
  qint64 written = 0, inflated = 0;
  QBuffer stream;
  stream.setData(pack);
  stream.open(QIODevice::ReadOnly);
  QByteArray piece(64 * 1024, Qt::Uninitialized);
  for (const QString &line : lines) {
    PackLine entry;
    if (!ParsePackLine(line, entry)) {
      reason = Damaged(entry.name);
      return false;
    }
    const qint64 position = dataStart + entry.offset;
    if (position > pack.size() || entry.size > (pack.size() - position) * kMostInflation + kPieceSize ||
        !stream.seek(position)) {
      reason = Damaged(entry.name);
      return false;
    }
    // Declared sizes count only for entries that will be written, but every stream is inflated
    // below, taken or not.
    if (Taken(filter, entry.subFolder, entry.name)) {
      written += entry.size;
      if (written > kMostUnpackedBytes) {
        reason = tooMuch;
        return false;
      }
    }
    platform::InflateStream inflate(stream);
    while (const qsizetype got = inflate.read(piece.data(), piece.size())) {
      inflated += got;
      // Tested after each piece of at most 64 KiB, so a stream that swells enormously is stopped
      // soon after the limit. The total runs over all entries.
      if (inflated > kMostUnpackedBytes) {
        reason = tooMuch;
        return false;
      }
    }
    if (inflate.state() != platform::InflateStream::State::Ended) {
      reason = Damaged(entry.name);
      return false;
    }
    ranges.append({entry.offset, entry.offset + inflate.consumed(), int(names.size())});
    names.append(entry.name);
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) {
    return a.start != b.start ? a.start < b.start : a.index < b.index;
  });
  for (qsizetype i = 1; i < ranges.size(); ++i) {
    // With the ranges sorted by start, comparing neighbours is enough. 0 to 100 and 100 to 250 may
    // touch; a start at 90 after an end at 100 is refused, as are two lines with the same offset,
    // where the later line is named.
    if (ranges[i].start < ranges[i - 1].end) {
      reason = Damaged(names[ranges[i].index]);
      return false;
    }
  }
  return true;
}

bool InFilter(const QString &filter, const QString &item) {
  const QStringList items = filter.split(u'\t');
  // Empty items are skipped, so a leading, doubled or trailing TAB in the filter matches nothing.
  for (const QString &candidate : items)
    if (!candidate.isEmpty() && candidate.compare(item, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Whether the unpacking takes the entry: every one but "VersionInfo", or
// with a filter exactly those it names.
bool Taken(const QString &filter, const QString &subFolder, const QString &name) {
  // Filter items must spell the separator as the directory does: sub-folder "Help\" with "a.htm"
  // matches "help\A.HTM" but not "Help/a.htm".
  return filter.isEmpty() ? name.compare(QLatin1String("VersionInfo"), Qt::CaseInsensitive) != 0
                          : InFilter(filter, subFolder + name);
}

bool Fail(const QString &message) {
  LastPackError() = message;
  MsgBoxEx(message, QString(), MB_OK | MB_ICONERROR, 0);
  return false;
}

}  // namespace

QString &LastPackError() {
  static QString text;
  return text;
}

QString &PackOptions() {
  // Nothing here resets the options: they hold for every later unpacking until a caller changes
  // them.
  static QString options;
  return options;
}

QString &RunningExeName() {
  static QString name;
  return name;
}

void AddPackFolderOnce(QStringList &Result, const QString &Text) {
  if (!Result.contains(Text, Qt::CaseInsensitive)) Result.append(Text);
}

bool ExtractPackEntry(QIODevice &PackStream, const QString &DirectoryLine, const QString &TargetFolder,
                      qint64 DataStart) {
  // CheckPack isn't run on this route: only the checks of this one entry apply. A file kept
  // because of "Overwrite" = "New" also gives true.
  return ExtractEntry(PackStream, DirectoryLine, TargetFolder, DataStart) == EntryOutcome::Done;
}

bool ExtractPackData(const QByteArray &pack, const QString &packName, const QString &TargetFolder,
                     const QString &Filter, QStringList &Result) {
  Result.clear();
  LastPackError().clear();
  const qsizetype headerEnd = pack.indexOf('\n');
  // Without an LF the whole pack is taken as the header, so a foreign file gets the message about
  // the wrong format. value() gives an empty text for a missing field.
  const QStringList header =
      QString::fromLatin1(pack.left(headerEnd < 0 ? pack.size() : headerEnd)).remove(u'\r').split(u'\t');
  if (header.value(0) != kPackMark) return Fail(QStringLiteral("Detta är inte en korrekt DravonicPack-fil"));
  if (header.value(2).compare(QLatin1String("NoEnc"), Qt::CaseInsensitive) != 0)
    return Fail(FormatText(QStringLiteral("Okänt packformat: %s"), {packName}));
  const qsizetype directoryStart = headerEnd + 1;
  // The first 0xFF after the header ends the directory, so no Latin-1 name in it can hold that
  // character.
  const qsizetype separator = pack.indexOf(char(0xFF), directoryStart);
  if (headerEnd < 0 || separator < 0) return Fail(Damaged(packName));
  QStringList lines =
      QString::fromLatin1(pack.mid(directoryStart, separator - directoryStart)).split(QStringLiteral("\r\n"));
  // The CR LF after the last line leaves an empty item, which would otherwise count as a malformed
  // line.
  lines.removeAll(QString());
  const qint64 dataStart = separator + 1;
  const QString target = WithSeparator(TargetFolder);
  QString refusal;
  if (!CheckPack(pack, dataStart, lines, Filter, packName, refusal)) return Fail(refusal);

  QBuffer stream;
  stream.setData(pack);
  stream.open(QIODevice::ReadOnly);
  QStringList errors;
  {
    // Every line takes one step, also those the filter leaves out, to match the count given here.
    // The block ends steps before an error box opens.
    ProgressSteps steps(QStringLiteral("Läser in filer"), static_cast<int>(lines.size()));
    for (const QString &line : lines) {
      const QString name = line.section(u'\t', 0, 0);
      steps.Step(name);
      const QString subFolder = line.section(u'\t', 3, 3);
      if (!Taken(Filter, subFolder, name)) continue;
      const EntryOutcome outcome = ExtractEntry(stream, line, target, dataStart);
      if (outcome == EntryOutcome::Done) {
        // With target "/app/", a file in sub-folder "Help\" adds "/app/Help/" and a top-level
        // "x.txt" adds "/app/x.txt".
        AddPackFolderOnce(Result, subFolder.isEmpty() ? target + name : target + QString(subFolder).replace(u'\\', u'/'));
      } else {
        errors.append(LastPackError());
        if (outcome == EntryOutcome::Malformed) break;
      }
    }
  }
  if (errors.isEmpty()) return true;
  LastPackError() = errors.last();
  MsgBoxEx(errors.join(QStringLiteral("\r\n")), QString(), MB_OK | MB_ICONERROR, 0);
  return false;
}

bool ExtractPack(const QString &PackPath, const QString &TargetFolder, const QString &Filter, QStringList &Result) {
  Result.clear();
  LastPackError().clear();
  QFile file(PackPath);
  if (!QFileInfo(PackPath).isFile() || !file.open(QIODevice::ReadOnly)) {
    LastPackError() = QStringLiteral("Can´t find file ") + PackPath;
    MsgBoxEx(LastPackError(), QStringLiteral("Error"), MB_OK | MB_ICONERROR | MB_SYSTEMMODAL, 0);
    return false;
  }
  return ExtractPackData(file.readAll(), PackPath, TargetFolder, Filter, Result);
}

QString PackSignaturePath(const QString &packPath) { return packPath + QStringLiteral(".sig"); }

namespace {

// The key file's "Update.PublicKey" as DER bytes; empty with Error when
// there is none.
QByteArray UpdatePublicKey(QString &error) {
  QString text;
  // A standard exception while reading the key file is treated like a missing key; so is invalid
  // base64, which decodes to nothing below.
  try {
    text = KeyFile(ResolvePathNoCase(GetProgramFolder() + QStringLiteral("Keys.ini"))).Text(QStringLiteral("Update.PublicKey"));
  } catch (const std::exception &) {
    text.clear();
  }
  const QByteArray der = QByteArray::fromBase64(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (text.trimmed().isEmpty() || der.isEmpty()) {
    error = QStringLiteral("nyckel för uppdateringar saknas i Keys.ini");
    return QByteArray();
  }
  return der;
}

// Takes the pack as bytes, not as a path, so that a caller can unpack exactly what was checked.
bool VerifyPackBytes(const QByteArray &pack, const QString &signaturePath, QString &error) {
  error.clear();
  const QByteArray key = UpdatePublicKey(error);
  if (key.isEmpty()) return false;
  QFile signatureFile(signaturePath);
  if (!signatureFile.open(QIODevice::ReadOnly)) {
    error = FormatText(QStringLiteral("signaturen %s saknas"), {signaturePath});
    return false;
  }
  QString why;
  if (!platform::VerifyEd25519Signature(pack, signatureFile.readAll(), key, why)) {
    error = FormatText(QStringLiteral("signaturen stämmer inte (%s)"), {why});
    return false;
  }
  return true;
}

}  // namespace

bool VerifyPackSignature(const QString &pack, const QString &signature, QString &error) {
  QFile file(pack);
  if (!file.open(QIODevice::ReadOnly)) {
    error = FormatText(QStringLiteral("paketet %s kan inte läsas"), {pack});
    return false;
  }
  return VerifyPackBytes(file.readAll(), signature, error);
}

bool ExtractVerifiedPack(const QString &PackPath, const QString &TargetFolder, const QString &Filter,
                         QStringList &Result, QString &Error, const std::function<bool(QString &error)> &Prepare) {
  Result.clear();
  QFile file(PackPath);
  QByteArray pack;
  if (!file.open(QIODevice::ReadOnly)) {
    Error = FormatText(QStringLiteral("paketet %s kan inte läsas"), {PackPath});
  } else {
    pack = file.readAll();
    if (VerifyPackBytes(pack, PackSignaturePath(PackPath), Error)) {
      if (Prepare && !Prepare(Error)) return false;
      // From here on a failure is reported through LastPackError and its own box; Error isn't
      // filled with it.
      return ExtractPackData(pack, PackPath, TargetFolder, Filter, Result);
    }
  }
  MsgBoxEx(FormatText(QStringLiteral("Uppdateringen kunde inte kontrolleras och installeras inte: %s"), {Error}),
           QString(), MB_OK | MB_ICONERROR, 0);
  return false;
}
