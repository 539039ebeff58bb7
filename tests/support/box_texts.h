// The texts of the message boxes a recorder saw, for a failure message.
#pragma once

#include <QStringList>
#include <string>

#include "tests/support/ui_recorder.h"

inline std::string BoxTexts(const UiRecorder &ui) {
  QStringList texts;
  for (const UiRecorder::Call &box : ui.boxes()) texts << box.text;
  return texts.join(QStringLiteral(" | ")).toStdString();
}
