// The boxes the layout reader shows, through the program's message boxes.
#pragma once

#include <QString>

// An error box with an OK button ("Failed to open <name>").
void ShowEngineMessage(const QString &text);

// The box for an error that stopped a read: "<kind> error raised, with
// message : <text>".
void ShowEngineError(const QString &kind, const QString &text);
