/*
 * Builds the program's file and folder dialogs, set up but not shown, and turns filter strings
 * into Qt's form. QtFileFilter cuts a filter into entries; SplitEntry parts an entry into name and
 * patterns, and QtEntry joins them again once QtPatterns has put the patterns in order. The caller
 * owns the returned dialog and runs it.
 */
#include "common/ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

namespace {

// Qt's pattern list: separated by spaces; "*.*" is every file, as on
// Windows, where it also matches a name without an extension.
QString QtPatterns(const QString &patterns) {
  static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
  QStringList out;
  for (QString pattern : patterns.split(separators, Qt::SkipEmptyParts)) {
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    // Checked after the change above, so "*.*;*" gives a single "*".
    if (!out.contains(pattern)) out << pattern;
  }
  return out.join(QLatin1Char(' '));
}

struct FilterEntry {
  QString name;
  QString patterns;
};

// "Name (patterns)"; an entry without a closing "(...)" of patterns is all
// patterns.
FilterEntry SplitEntry(const QString &entry) {
  // Only a last group that holds "*" or "." counts as patterns: "Text (old) (*.txt)" gives the
  // name "Text (old)", while "Text (old)" alone does not match.
  static const QRegularExpression captioned(QStringLiteral("^(.*)\\(([^()]*[*.][^()]*)\\)\\s*$"));
  const QRegularExpressionMatch match = captioned.match(entry);
  if (!match.hasMatch()) return {QString(), entry};
  return {match.captured(1).trimmed(), match.captured(2)};
}

QString QtEntry(const QString &name, const QString &patterns) {
  const QString qtPatterns = QtPatterns(patterns);
  // A name without patterns is the whole entry; with both empty the result is empty and
  // QtFileFilter drops it.
  if (qtPatterns.isEmpty()) return name;
  if (name.isEmpty()) return qtPatterns;
  return name + QStringLiteral(" (") + qtPatterns + QLatin1Char(')');
}

}  // namespace

QString QtFileFilter(const QString &filter) {
  QStringList entries;
  if (filter.contains(QLatin1Char('|'))) {
    // Windows: caption and patterns in turn; the caption's own "(...)" is
    // only shown there, the patterns are the next item.
    const QStringList items = filter.split(QLatin1Char('|'));
    // Steps over caption and patterns: "Text (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)". A
    // last caption with no item after it falls back on the patterns in its own parentheses, and
    // the empty item after a closing "|" adds nothing.
    for (qsizetype i = 0; i < items.size(); i += 2) {
      const FilterEntry caption = SplitEntry(items[i]);
      // A caption that SplitEntry took for patterns, such as plain "Text", is still the name when
      // a pattern item follows.
      const QString name = caption.name.isEmpty() && i + 1 < items.size() ? items[i].trimmed() : caption.name;
      const QString entry = QtEntry(name, i + 1 < items.size() ? items[i + 1] : caption.patterns);
      if (!entry.isEmpty()) entries << entry;
    }
  } else {
    for (const QString &item : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
      const FilterEntry entry = SplitEntry(item);
      const QString qt = QtEntry(entry.name, entry.patterns);
      if (!qt.isEmpty()) entries << qt;
    }
  }
  return entries.join(QStringLiteral(";;"));
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileChooserRequest &request, QWidget *owner) {
  const bool save = request.mode == FileChooserRequest::Mode::Save;
  const QString start =
      request.fileName.isEmpty() ? request.folder : QDir(request.folder).filePath(request.fileName);
  const QString caption = !request.caption.isEmpty() ? request.caption
                          : save                     ? QStringLiteral("Spara som")
                                                     : QStringLiteral("Öppna");
  auto dialog = std::make_unique<QFileDialog>(owner, caption, start, QtFileFilter(request.filter));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The two Existing modes refuse a name that does not exist; saving needs AnyFile to name a new
  // file.
  switch (request.mode) {
    case FileChooserRequest::Mode::OpenMany: dialog->setFileMode(QFileDialog::ExistingFiles); break;
    case FileChooserRequest::Mode::Open: dialog->setFileMode(QFileDialog::ExistingFile); break;
    case FileChooserRequest::Mode::Save: dialog->setFileMode(QFileDialog::AnyFile); break;
  }
  return dialog;
}

std::unique_ptr<QFileDialog> MakeFolderDialog(const QString &caption, const QString &startFolder,
                                              QWidget *owner) {
  auto dialog = std::make_unique<QFileDialog>(
      owner, caption.isEmpty() ? QStringLiteral("Välj mapp") : caption, startFolder);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::Directory);
  // Qt heeds this option only in the Directory mode.
  dialog->setOption(QFileDialog::ShowDirsOnly);
  return dialog;
}
