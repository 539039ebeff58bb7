// Installs itself as the UI hook for its lifetime: records every message
// box, modal dialog and chooser call and answers from a script. A call with
// no scripted answer fails the test and is answered Cancel (or No), so a
// headless test never waits for a person.
#pragma once

#include "common/messages/ui_hook.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QDialog;

class UiRecorder {
 public:
  enum class Kind { MessageBox, Dialog, ChooseFiles, ChooseFolder, OpenUrl };
  struct Call {
    Kind kind;
    QString text;      // box text; chooser request's file name; the opened target
    QString caption;   // box or chooser caption
    unsigned flags = 0;
    unsigned extraFlags = 0;
    QString dialogClass;  // C++ class name of a modal dialog
  };

  UiRecorder();
  ~UiRecorder();
  UiRecorder(const UiRecorder &) = delete;
  UiRecorder &operator=(const UiRecorder &) = delete;

  // Queue the answer to the next call of that kind (calls of different kinds
  // keep separate queues).
  void answerBox(int buttonId);
  // The function runs while the box would wait (the program's state can be
  // checked, or events run as a shown box runs them) and returns its answer.
  void answerBoxWith(std::function<int()> answer);
  // The function gets the dialog (not yet shown): it may fill and click its
  // controls; it returns the dialog's result.
  void answerDialog(std::function<int(QDialog *)> answer);
  void answerDialog(int result);
  void answerFiles(const QStringList &files);
  // The function runs while the chooser would wait (the caller's state can
  // be checked from inside it) and returns the chosen files.
  void answerFilesWith(std::function<QStringList(const FileChooserRequest &)> answer);
  void answerFolder(const QString &folder);
  // The desktop's answer to the next openUrl; without one it is true.
  void answerOpenUrl(bool opened);

  const std::vector<Call> &calls() const { return calls_; }
  std::vector<Call> boxes() const;  // only the message boxes
  QStringList openedUrls() const;   // the targets handed to openUrl, in order
  void clear() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
  std::deque<std::function<int()>> boxAnswers_;
  std::deque<std::function<int(QDialog *)>> dialogAnswers_;
  std::deque<std::function<QStringList(const FileChooserRequest &)>> fileAnswers_;
  std::deque<QString> folderAnswers_;
  std::deque<bool> openAnswers_;
  UiHook previous_;
};
