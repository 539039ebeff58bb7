// How long work below the user interface tells about itself: a status text,
// counted steps up to a maximum, and a poll whether the user asked to
// cancel. The libraries without widgets report through Progress(); the
// program installs a reporter that shows the status and progress windows
// (common/ui/window_progress_reporter.h). The default shows nothing and is
// cancelled only by the end of the program (end_request.h), which cancels
// every reporter's work as its Cancel button would.
#pragma once

#include <QString>

class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  // A status text for work without steps; an empty text closes it.
  virtual void Status(const QString &text);
  // Counted steps under a caption, maximum steps in all; Step advances one,
  // showing text when it is not empty; EndSteps closes them.
  virtual void BeginSteps(const QString &caption, int maximum);
  // The same with a cancel button of that text; CancelRequested tells when
  // it was pressed. The default has no button and begins plain steps.
  virtual void BeginCancellableSteps(const QString &caption, int maximum, const QString &cancelText);
  virtual void Step(const QString &text);
  virtual void EndSteps();
  // True once the user asked to cancel the work under way, or the end of the
  // program was asked for.
  virtual bool CancelRequested();
};

// The installed reporter, or the silent default.
ProgressReporter &Progress();
// Installs a reporter (not owned; it must outlive its use); null restores the
// silent default.
void SetProgressReporter(ProgressReporter *reporter);

// Whether a window that tells of long work (the status or the progress
// window) is open: a statement run meanwhile is part of that work, which
// that window tells of, and gets no window of a wait of its own.
bool LongWorkWindowShown();
// Called by those windows as they are made (true) and destroyed (false).
void NoteLongWorkWindow(bool made);

// Counted steps that end however the work ends.
class ProgressSteps {
 public:
  ProgressSteps(const QString &caption, int maximum) { Progress().BeginSteps(caption, maximum); }
  ~ProgressSteps() { Progress().EndSteps(); }
  ProgressSteps(const ProgressSteps &) = delete;
  ProgressSteps &operator=(const ProgressSteps &) = delete;
  void Step(const QString &text = QString()) { Progress().Step(text); }
};
