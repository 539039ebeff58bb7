// A program folder of the test's own under build/test-output/<ctest name>/
// for the tests that run the program's entry: the key file, a user list
// with a system user ("anna", type 0) and a low user ("bo", type 2), and an
// ini file naming the default SQLite register and the issuer 0180
// Testkommun. The runtime folder (and so the single-instance lock) lives in
// its "runtime" subfolder.
#pragma once

#include <QDialog>
#include <QString>

#include "tests/support/ui_recorder.h"

// Prepares the folders and resets the program's state; returns the folder.
QString PrepareStartFolder(const QString &extraIni = QString());
// The same with only the key file in the program folder: the first start of
// a fresh installation.
QString PrepareEmptyStartFolder();
// The ctest name of the running test.
QString CurrentTestName();
// Queues a login of Login (password "pw") on the recorder.
void AnswerLogin(UiRecorder &recorder, const QString &login);
// Writes text as the program's ini file.
void WriteProgramIni(const QString &text);
