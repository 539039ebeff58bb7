/*
 * Answers the program's requests to its user from scripted queues, so that a test can run without
 * anyone at the screen. The constructor installs five lambdas as the UI hook; each first adds an
 * entry to calls_, then takes the front of the queue for its kind. The answer methods fill those
 * queues and must run before the call they are meant for. The destructor puts the former hook back
 * and reports answers that nobody asked for.
 */
#include "tests/support/ui_recorder.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace {

// The dialog's C++ class name (most forms carry no meta-object of their own).
QString ClassNameOf(const QDialog &dialog) {
  const char *mangled = typeid(dialog).name();
#if defined(__GNUG__)
  int status = 0;
  // The demangler allocates its result with malloc, so the text is copied into a QString before it
  // is released with free.
  char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  if (status == 0 && plain) {
    const QString name = QString::fromLatin1(plain);
    std::free(plain);
    return name;
  }
#endif
  return QString::fromLatin1(mangled);
}

}  // namespace

UiRecorder::UiRecorder() {
  UiHook hook;
  hook.messageBox = [this](const QString &text, const QString &caption, unsigned flags,
                           unsigned extraFlags) {
    // Recorded before the answer is looked up, so that an unexpected box shows in calls() too.
    calls_.push_back({Kind::MessageBox, text, caption, flags, extraFlags, {}});
    if (boxAnswers_.empty()) {
      // ADD_FAILURE marks the test as failed but does not leave the function, so the caller still
      // needs an answer to go on with.
      ADD_FAILURE() << "Unexpected message box \"" << caption.toStdString() << "\": "
                    << text.toStdString();
      return UnattendedMessageBoxAnswer(flags | extraFlags);
    }
    // Taken out of the queue before it runs: the answer may run events that open another box, and
    // that box must get the next answer, not this one again.
    const std::function<int()> answer = std::move(boxAnswers_.front());
    boxAnswers_.pop_front();
    return answer();
  };
  hook.modalDialog = [this](QDialog *dialog) {
    calls_.push_back({Kind::Dialog, {}, dialog->windowTitle(), 0, 0,
                      ClassNameOf(*dialog)});
    if (dialogAnswers_.empty()) {
      ADD_FAILURE() << "Unexpected modal dialog " << ClassNameOf(*dialog).toStdString();
      // The cast gives both returns the type int, which the lambda's deduced return type requires.
      return int(QDialog::Rejected);
    }
    const auto answer = std::move(dialogAnswers_.front());
    dialogAnswers_.pop_front();
    return answer(dialog);
  };
  hook.chooseFiles = [this](const FileChooserRequest &request) {
    calls_.push_back({Kind::ChooseFiles, request.fileName, request.caption, 0, 0, {}});
    if (fileAnswers_.empty()) {
      ADD_FAILURE() << "Unexpected file chooser " << request.caption.toStdString();
      return QStringList();
    }
    const auto answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    return answer(request);
  };
  hook.chooseFolder = [this](const QString &caption, const QString &) {
    calls_.push_back({Kind::ChooseFolder, {}, caption, 0, 0, {}});
    if (folderAnswers_.empty()) {
      ADD_FAILURE() << "Unexpected folder chooser " << caption.toStdString();
      return QString();
    }
    const QString answer = folderAnswers_.front();
    folderAnswers_.pop_front();
    return answer;
  };
  hook.openUrl = [this](const QString &target) {
    calls_.push_back({Kind::OpenUrl, target, {}, 0, 0, {}});
    // Without a scripted answer the target counts as opened; unlike the other four calls this is
    // no test failure.
    if (openAnswers_.empty()) return true;
    const bool answer = openAnswers_.front();
    openAnswers_.pop_front();
    return answer;
  };
  previous_ = SetUiHook(std::move(hook));
}

UiRecorder::~UiRecorder() {
  // The installed lambdas hold this, so the hook must be replaced before the queues they use are
  // destroyed.
  SetUiHook(std::move(previous_));
  // A leftover means that the program asked fewer times than the test planned. EXPECT does not
  // stop at a failure, so all five queues are checked.
  EXPECT_TRUE(boxAnswers_.empty()) << "scripted box answers left unused";
  EXPECT_TRUE(dialogAnswers_.empty()) << "scripted dialog answers left unused";
  EXPECT_TRUE(fileAnswers_.empty()) << "scripted file answers left unused";
  EXPECT_TRUE(folderAnswers_.empty()) << "scripted folder answers left unused";
  EXPECT_TRUE(openAnswers_.empty()) << "scripted openUrl answers left unused";
}

void UiRecorder::answerBox(int buttonId) {
  boxAnswers_.push_back([buttonId] { return buttonId; });
}

void UiRecorder::answerBoxWith(std::function<int()> answer) { boxAnswers_.push_back(std::move(answer)); }

void UiRecorder::answerDialog(std::function<int(QDialog *)> answer) {
  dialogAnswers_.push_back(std::move(answer));
}

void UiRecorder::answerDialog(int result) {
  dialogAnswers_.push_back([result](QDialog *) { return result; });
}

void UiRecorder::answerFiles(const QStringList &files) {
  fileAnswers_.push_back([files](const FileChooserRequest &) { return files; });
}

void UiRecorder::answerFilesWith(std::function<QStringList(const FileChooserRequest &)> answer) {
  fileAnswers_.push_back(std::move(answer));
}

void UiRecorder::answerFolder(const QString &folder) { folderAnswers_.push_back(folder); }

void UiRecorder::answerOpenUrl(bool opened) { openAnswers_.push_back(opened); }

QStringList UiRecorder::openedUrls() const {
  QStringList result;
  for (const Call &call : calls_)
    if (call.kind == Kind::OpenUrl) result.append(call.text);
  return result;
}

std::vector<UiRecorder::Call> UiRecorder::boxes() const {
  std::vector<Call> result;
  for (const Call &call : calls_)
    if (call.kind == Kind::MessageBox) result.push_back(call);
  return result;
}
