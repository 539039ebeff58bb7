// The copy text of design objects on the clipboard: a recognisable first
// field, the copying window's id, and a container in text form.
//
//   "LayoutEdit CopyObject" TAB <id> TAB <text length> TAB [<file size> TAB ...] "þ"
//   <text block: the id line, then one layout line per object, each CR LF>
//   [base64 of the files back to back, in lines of 76 characters ended by CR LF]
//
// The text length counts UTF-16 units; the file sizes count bytes and follow
// the fim lines in order.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class LogoStore;

inline constexpr char kCopyTextMark[] = "LayoutEdit CopyObject";

// The container in text form of the lines (the id line first, then the
// object lines): the header, "þ", the text, and the base64 part. The
// picture of a fim line comes from the store, else from its file; one found
// nowhere gets the count 0 and its name goes to missing.
QString WriteClipboardContainer(const QStringList &lines, const LogoStore &store,
                                QStringList *missing = nullptr);

// The whole copy text of the object lines copied in the window with the id.
QString BuildLayoutCopyText(const QString &handle, const QStringList &lines, const LogoStore &store,
                            QStringList *missing = nullptr);

struct LayoutCopyText {
  QString handle;      // the id field when it is an optionally signed run of digits, else empty
  QString handleLine;  // the first line of the text block
  QStringList lines;   // the object lines
  QList<QPair<QString, QByteArray>> files;  // each fim name with its bytes
};

enum class CopyTextParse {
  Ok,
  NotACopyText,  // the first field is not the mark: another kind of clipboard text
  Malformed,     // a copy text that does not hold together
};

// Checks the whole text before anything is returned: counts are
// non-negative integers, the text block lies inside the text, the base64
// part decodes to exactly the counted bytes, and no count lacks its fim
// line. On anything but Ok, result is left as it was.
CopyTextParse ParseLayoutCopyText(const QString &text, LayoutCopyText *result);

// The line with lft and then top moved by 2 mm per paste, written "0.00".
// Each key is found as the first occurrence of its three letters anywhere in
// the line. A value that is no number throws ConversionError.
QString OffsetPastedLine(const QString &line, int pasteCount);
