// Field captions and field names, and the "!!special:" form of texts that
// mix literal text with data-field tokens.
//
// A data-field list holds entries "caption=name", or a bare name that is its
// own caption. Texts show a field as {caption[DB]format}; layout lines name
// the field itself, because the print engine looks values up by name.
//
// Special text: "!!special:" followed by tokens, each ended by "!":
//   ft"literal"!          a literal (no "{"; line breaks as U+00FF)
//   kd<format>"name"!     a field; a one-character format is written "0x"
#pragma once

#include <QString>
#include <QStringList>

class DataFieldList {
 public:
  DataFieldList() = default;
  explicit DataFieldList(QStringList entries) : entries_(std::move(entries)) {}

  const QStringList &entries() const { return entries_; }
  void setEntries(const QStringList &entries) { entries_ = entries; }
  void append(const QString &entry) { entries_.append(entry); }

  // The name of the first "caption=name" entry whose caption equals the
  // text without regard to case; empty when there is none.
  QString nameOf(const QString &caption) const;
  // The caption of the first "caption=name" entry whose name equals the
  // text without regard to case; false when there is none.
  bool captionOf(const QString &name, QString *caption) const;

 private:
  QStringList entries_;
};

// A caption, optionally followed by "[DB]" (any case) and a format, as the
// field name with "[DB]" and the format; an unknown caption stays itself.
QString FieldCaptionToName(const QString &text, const DataFieldList &fields);
// A field name, optionally followed by "[DB]" and a format, as its caption
// with "[DB]" and the format; an unknown name is its own caption. The
// result always carries "[DB]".
QString FieldNameToCaption(const QString &text, const DataFieldList &fields);

// The special form of a text with {caption[DB]format} tokens. A "{" that no
// "}" follows starts a literal holding the rest of the text.
QString EncodeSpecialText(const QString &text, const DataFieldList &fields);
// The display form of a special text; any other text comes back unchanged.
// A literal ends at the next double quote followed by "!" (or at the end);
// an unknown token ends the conversion and drops the rest.
QString SpecialToDisplay(const QString &text, const DataFieldList &fields);

// line + key + the key's value in keyText + TAB; line unchanged when the
// value is empty and not always.
QString AppendTagIfPresent(const QString &key, const QString &keyText, const QString &line, bool always);
