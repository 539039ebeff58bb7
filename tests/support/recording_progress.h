// A progress reporter for tests that writes down what the work below the
// user interface reports, installed while it lives.
#pragma once

#include <QStringList>

#include "common/messages/progress_reporter.h"

class RecordingReporter : public ProgressReporter {
 public:
  RecordingReporter() { SetProgressReporter(this); }
  ~RecordingReporter() override { SetProgressReporter(nullptr); }
  void BeginSteps(const QString &caption, int maximum) override {
    calls << caption + QStringLiteral(" /") + QString::number(maximum);
  }
  void Step(const QString &) override { calls << QStringLiteral("step"); }
  void EndSteps() override { calls << QStringLiteral("end"); }
  QStringList calls;
};
