/*
 * Shows the layout reader's messages through MsgBox, putting an error's kind before its text.
 */
#include "layout_engine/reader/engine_messages.h"

#include "common/messages/message_boxes.h"

void ShowEngineMessage(const QString &text) { MsgBox(text, MB_OK | MB_ICONERROR); }

void ShowEngineError(const QString &kind, const QString &text) {
  MsgBox(kind + QStringLiteral(" error raised, with message : ") + text, MB_OK);
}
