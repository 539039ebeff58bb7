// Shared pieces of the designer tests.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QTextCursor>
#include <QTextEdit>

#include "common/text/locale_formats.h"
#include "designer/core/design_objects.h"
#include "layout_engine/layout_engine.h"

// Bytes that look like nothing in particular, the same for the same seed.
inline QByteArray PseudoRandomBytes(qsizetype size, quint32 seed) {
  QRandomGenerator generator(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = char(generator.bounded(256));
  return bytes;
}

// Swedish formats with "." as the decimal separator.
inline LocaleFormats DotFormats() {
  LocaleFormats formats = LocaleFormats::Swedish();
  formats.decimalSeparator = QChar('.');
  return formats;
}

// Puts the caret of a rich-text edit at position, with no selection.
inline void PlaceCaret(QTextEdit &edit, int position) {
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(position);
  edit.setTextCursor(cursor);
}

// A fresh print engine and fresh label and list settings for one test.
struct FreshDesignerState {
  FreshDesignerState() {
    Engine().resetForTests();
    ResetDesignerSheetSettings();
  }
  ~FreshDesignerState() {
    ResetDesignerSheetSettings();
    Engine().resetForTests();
  }
  FreshDesignerState(const FreshDesignerState &) = delete;
  FreshDesignerState &operator=(const FreshDesignerState &) = delete;
};
