/*
 * Starts the Qt application, passes the command line to the designer commands or to RunLayoutctl,
 * and returns the chosen command's result as the exit code.
 */
#include <QApplication>
#include <QTextStream>

#include "platform/c_numbers.h"
#include "tools/layoutctl/designer_commands.h"
#include "tools/layoutctl/layoutctl.h"

int main(int argc, char **argv) {
  // Offscreen unless the command shows a window ("edit", on the display).
  const bool onDisplay = argc > 1 && qstrcmp(argv[1], "edit") == 0;
  // Qt picks its platform plugin while QApplication is constructed, so this must come first. A
  // value already set in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !onDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::UseCNumbers();
  QApplication::setOrganizationName(QStringLiteral("Dravonic"));
  QApplication::setApplicationName(QStringLiteral("Morvik"));
  QApplication::setApplicationDisplayName(QStringLiteral("Morvik 3"));

  QTextStream out(stdout);
  QTextStream err(stderr);
  out.setEncoding(QStringConverter::Utf8);
  err.setEncoding(QStringConverter::Utf8);
  InstallLayoutctlMessageHook(err);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  // With no command given, value(0) yields an empty string, where at(0) would be out of range.
  const int code = IsDesignerCommand(arguments.value(0)) ? RunDesignerCommand(arguments, out, err)
                                                         : RunLayoutctl(arguments, out, err);
  out.flush();
  err.flush();
  return code;
}
