// The progress window of one pass over rows, closed however the pass ends.
#pragma once

#include <QString>

#include "common/ui/status_windows.h"

class ProgressPass {
 public:
  ProgressPass(const QString &caption, int count) { ShowProgressDlg(caption, count); }
  // With a cancel button of that text; Aborted() tells when it was pressed.
  ProgressPass(const QString &caption, int count, const QString &cancelText) {
    ShowProgressDlgAbortable(caption, count, cancelText);
  }
  ~ProgressPass() { CloseProgressDlg(); }
  ProgressPass(const ProgressPass &) = delete;
  ProgressPass &operator=(const ProgressPass &) = delete;

  void Step(const QString &text) { StepProgressDlg(text); }
  bool Aborted() const { return ProgressAborted(); }
};

// The status window while it lives.
class StatusPass {
 public:
  explicit StatusPass(const QString &text) { ShowDispStatus(text, false); }
  ~StatusPass() { CloseDispStatus(); }
  StatusPass(const StatusPass &) = delete;
  StatusPass &operator=(const StatusPass &) = delete;
  void Text(const QString &text) { SetDispStatusText(text, false); }
};
