/*
 * Connects the program's UI hook to real windows. InstallRealUiHook fills a UiHook with functions
 * for message boxes, modal dialogs, file and folder choosers and opening of documents, and hands
 * it to SetUiHook. Message boxes go through ExecFlagsMessageBox, which builds a FlagsMessageBox
 * from Windows MB_ flags, runs it and returns the matching ID value. ActiveOwner supplies the
 * window that the boxes and choosers belong to.
 */
#include "common/ui/real_ui_hook.h"

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/ui/file_dialog.h"
#include "platform/open_document.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QUrl>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

struct ButtonSpec {
  QMessageBox::StandardButton button;
  const char *text;
};

// The order of the list matters: the constructor counts the default button by its place in it.
// Cancel and Abort share the text "Avbryt" but give different answers through IdOf. An unknown
// button type gets OK alone.
QList<ButtonSpec> ButtonsOf(unsigned flags) {
  const ButtonSpec ok{QMessageBox::Ok, "OK"};
  const ButtonSpec cancel{QMessageBox::Cancel, "Avbryt"};
  const ButtonSpec yes{QMessageBox::Yes, "Ja"};
  const ButtonSpec no{QMessageBox::No, "Nej"};
  const ButtonSpec abort{QMessageBox::Abort, "Avbryt"};
  const ButtonSpec retry{QMessageBox::Retry, "Försök igen"};
  const ButtonSpec ignore{QMessageBox::Ignore, "Ignorera"};
  switch (flags & kMbButtonMask) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    default: return {ok};
  }
}

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & kMbIconMask) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// What the icon says, for those who hear the box rather than see it.
QString IconName(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical: return QStringLiteral("Fel");
    case QMessageBox::Question: return QStringLiteral("Fråga");
    case QMessageBox::Warning: return QStringLiteral("Varning");
    case QMessageBox::Information: return QStringLiteral("Information");
    default: return QString();
  }
}

// 0 means no known button; buttonId then takes the unattended answer instead.
int IdOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return 0;
  }
}

QWidget *ActiveOwner() {
  QWidget *active = QApplication::activeWindow();
  return active && active->isVisible() ? active : nullptr;
}

}  // namespace

FlagsMessageBox::FlagsMessageBox(const QString &text, const QString &caption, unsigned flags,
                                 QWidget *parent)
    : QMessageBox(parent), flags_(flags) {
  setWindowTitle(caption);
  setText(text);
  // Otherwise Qt would guess the format, and a text with tags in it could be shown as rich text.
  setTextFormat(Qt::PlainText);
  setIcon(IconOf(flags));
  // The label is found by the name Qt gives it inside QMessageBox; if it is not found, the box
  // only lacks the spoken icon name.
  if (auto *iconLabel = findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
    iconLabel->setAccessibleName(IconName(icon()));
  const QList<ButtonSpec> buttons = ButtonsOf(flags);
  QList<QPushButton *> created;
  for (const ButtonSpec &entry : buttons) {
    QPushButton *button = addButton(entry.button);
    button->setText(QString::fromUtf8(entry.text));
    created.append(button);
    // Only Cancel, or a button that stands alone, may answer for Escape and the close button. For
    // Yes/No and Abort/Retry/Ignore hasEscape_ stays false, and the user has to press a button.
    if (entry.button == QMessageBox::Cancel) {
      setEscapeButton(button);
      hasEscape_ = true;
    }
  }
  if (buttons.size() == 1) {
    setEscapeButton(created.first());
    hasEscape_ = true;
  }
  int defaultIndex = 0;
  if (flags & MB_DEFBUTTON3) defaultIndex = 2;
  else if (flags & MB_DEFBUTTON2) defaultIndex = 1;
  // A default place beyond the last button falls back on the first, as when MB_DEFBUTTON2 comes
  // with OK alone.
  setDefaultButton(created.value(defaultIndex, created.first()));
}

int FlagsMessageBox::buttonId() const {
  QAbstractButton *clicked = clickedButton();
  const int id = clicked ? IdOf(standardButton(clicked)) : 0;
  return id ? id : UnattendedMessageBoxAnswer(flags_);
}

void FlagsMessageBox::keyPressEvent(QKeyEvent *event) {
  // Stopped here because QMessageBox can pick an escape button by itself, such as No in a Yes/No
  // box.
  if (!hasEscape_ && event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QMessageBox::keyPressEvent(event);
}

void FlagsMessageBox::closeEvent(QCloseEvent *event) {
  if (!hasEscape_) {
    event->ignore();
    return;
  }
  QMessageBox::closeEvent(event);
}

int ExecFlagsMessageBox(const QString &text, const QString &caption, unsigned flags) {
  QWidget *owner = nullptr;
  // Asked twice on purpose: the events handled in between may close or hide the window, and the
  // box must not get an owner that is gone.
  if (!(flags & MB_SYSTEMMODAL) && ActiveOwner()) {
    QApplication::processEvents();
    owner = ActiveOwner();
  }
  FlagsMessageBox box(text, caption, flags, owner);
  if (!owner) {
    // No system-modal windows on X11 or Wayland: above everything and
    // modal for the whole program instead.
    // (QMessageBox resets its window flags when the modality is set.)
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  // A box shown during work under the busy cursor takes the ordinary one.
  const bool busy = QApplication::overrideCursor() != nullptr;
  // Put on top of the busy cursor and taken off after exec, so the busy cursor returns; the two
  // calls have to stay paired.
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  return box.buttonId();
}

void InstallRealUiHook() {
  UiHook hook;
  hook.messageBox = [](const QString &text, const QString &caption, unsigned flags,
                       unsigned extraFlags) {
    return ExecFlagsMessageBox(text, caption, flags | extraFlags);
  };
  hook.modalDialog = [](QDialog *dialog) { return dialog->exec(); };
  hook.chooseFiles = [](const FileChooserRequest &request) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, ActiveOwner());
    if (dialog->exec() != QDialog::Accepted) return QStringList();
    QStringList chosen = dialog->selectedFiles();
    chosen.removeAll(QString());
    // Outside OpenMany the caller gets one file at most. Cancel gives an empty list in each mode.
    if (request.mode != FileChooserRequest::Mode::OpenMany && chosen.size() > 1) chosen = chosen.mid(0, 1);
    return chosen;
  };
  hook.chooseFolder = [](const QString &caption, const QString &startFolder) {
    const std::unique_ptr<QFileDialog> dialog = MakeFolderDialog(caption, startFolder, ActiveOwner());
    if (dialog->exec() != QDialog::Accepted) return QString();
    // Gives an empty string, the same as Cancel, if nothing is selected.
    return dialog->selectedFiles().value(0);
  };
  hook.openUrl = [](const QString &target) {
    // A path is opened as a local file; anything with a scheme as it stands.
    const QUrl url = QUrl(target, QUrl::StrictMode);
    // A scheme of one letter is taken for a drive: "C:/a.txt" has the scheme "c" and is opened as
    // a file, "https:" as an address.
    const bool hasScheme = url.isValid() && url.scheme().size() > 1;
    if (hasScheme) return QDesktopServices::openUrl(url);
    // A file no program opens is said so, not passed over in silence.
    const QString name = QFileInfo(target).fileName();
    // The name is captured by copy, so the callback can run after this function has returned. If
    // OpenDocument returns false, Qt's desktop service is tried instead.
    if (platform::OpenDocument(target, [name](int exitCode) {
          MsgInfo(exitCode == platform::kOpenerNoProgram
                      ? QStringLiteral("Det finns inget program som kan öppna filen %1.").arg(name)
                      : QStringLiteral("Filen %1 kunde inte öppnas.").arg(name));
        }))
      return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
  };
  SetUiHook(std::move(hook));
}
