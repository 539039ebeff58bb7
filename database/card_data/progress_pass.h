// Progress of one pass over rows, reported through the installed progress
// reporter and ended however the pass ends.
#pragma once

#include <QString>

#include "common/messages/progress_reporter.h"

class ProgressPass {
 public:
  ProgressPass(const QString &caption, int count) { Progress().BeginSteps(caption, count); }
  // With a cancel button of that text; Aborted() tells when it was pressed.
  ProgressPass(const QString &caption, int count, const QString &cancelText) {
    Progress().BeginCancellableSteps(caption, count, cancelText);
  }
  ~ProgressPass() { Progress().EndSteps(); }
  ProgressPass(const ProgressPass &) = delete;
  ProgressPass &operator=(const ProgressPass &) = delete;

  void Step(const QString &text) { Progress().Step(text); }
  bool Aborted() const { return Progress().CancelRequested(); }
};

// A status text while it lives.
class StatusPass {
 public:
  explicit StatusPass(const QString &text) { Progress().Status(text); }
  ~StatusPass() { Progress().Status(QString()); }
  StatusPass(const StatusPass &) = delete;
  StatusPass &operator=(const StatusPass &) = delete;
  void Text(const QString &text) { Progress().Status(text); }
};
