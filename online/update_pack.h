// Update packs ("DravonicPack", ".dpk"): a header line, a directory of the
// packed files up to the byte 0xFF, then one zlib stream per file.
//
// Header: TAB fields, 0 = "DravonicPack", 2 = "NoEnc" (CR ignored, ends at
// LF). Directory lines (CR LF) hold 8 TAB fields: name, data offset, (not
// read), sub-folder ("" or ending "\"), size, created, written, accessed
// ("yyyy-mm-dd hh:nn:ss"). A name or sub-folder that would leave the target
// folder is refused; each file is written beside its place and renamed over
// the old one only when whole, taking the old file's permission bits.
//
// Before any file is touched the whole pack is checked: every directory
// line well formed, every entry's stream inflating to its end with its zlib
// checksum right and sharing no byte with another entry's stream, at most
// 4,096 entries and at most 1 GiB to write (the declared sizes of the
// entries taken) or to inflate. A pack that fails unpacks nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

// The reason the last entry or pack failed.
QString &LastPackError();
// Options of the next unpacking (tagged record): "Overwrite" = "New" keeps a
// local file whose last-write text is equal to or later than the entry's.
QString &PackOptions();
// The full path of a file that must not be overwritten (the running
// program): its entry goes to "<name>_new.<ext>" instead. Empty for none.
QString &RunningExeName();

// Unpacks PackPath into TargetFolder: every entry, or with a Filter (TAB
// list of sub-folder + name, ASCII case ignored) exactly those; "VersionInfo"
// only when the filter names it. Result gets each top-level file and each
// sub-folder once. Errors are shown together in one box at the end; true
// when there was none.
bool ExtractPack(const QString &PackPath, const QString &TargetFolder, const QString &Filter,
                 QStringList &Result);
// The same from a pack already read (the signature-checked bytes).
bool ExtractPackData(const QByteArray &pack, const QString &packName, const QString &TargetFolder,
                     const QString &Filter, QStringList &Result);

// Unpacks the entry of one directory line from Pack, whose data starts at
// DataStart. False with LastPackError() when it fails; nothing of the old
// file is lost then.
bool ExtractPackEntry(QIODevice &PackStream, const QString &DirectoryLine, const QString &TargetFolder,
                      qint64 DataStart);

// Adds Text to Result unless it is already there (case ignored).
void AddPackFolderOnce(QStringList &Result, const QString &Text);

// The path of the detached signature of a pack: "<pack>.sig".
QString PackSignaturePath(const QString &packPath);

// True when the signature file (64 bytes) is the Ed25519 signature of the
// whole pack by the key in the key file's entry "Update.PublicKey" (base64
// of its DER SubjectPublicKeyInfo). Else false with Error saying why.
bool VerifyPackSignature(const QString &pack, const QString &signature, QString &error);

// The only route by which a downloaded pack is unpacked: the pack is read
// once, its signature (PackSignaturePath) checked, then those same bytes
// unpacked. A failed check unpacks nothing, shows "Uppdateringen kunde inte
// kontrolleras och installeras inte: %s" and leaves the reason in Error.
// Prepare, when given, runs after the check and before anything is
// unpacked; false from it stops with its Error (and no box).
bool ExtractVerifiedPack(const QString &PackPath, const QString &TargetFolder, const QString &Filter,
                         QStringList &Result, QString &Error,
                         const std::function<bool(QString &error)> &Prepare = {});
