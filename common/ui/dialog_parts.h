// Pieces the small dialogs share: the fixed dialog frame and the
// "OK"/"Avbryt" pair.
#pragma once

#include <functional>

class QDialog;
class QPushButton;

// Title bar with a close box, no resizing.
void SetFixedDialogFrame(QDialog *dialog);

// "OK" (the default button) at x, y and "Avbryt" 81 pixels to its right,
// each 75 by 25. OK runs onOK (accept() when empty), Avbryt rejects; both
// through the UI guard.
void AddOkCancelButtons(QDialog *dialog, int x, int y, QPushButton *&ok, QPushButton *&cancel,
                        std::function<void()> onOK = {});

// A lone "OK" (the default button, 75 by 25, named btOK) that accepts the
// dialog through the UI guard; the caller places it.
QPushButton *NewOkButton(QDialog *dialog);
