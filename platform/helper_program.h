// Where the program's own code is: whether it runs from its build tree, and
// where a helper program of ours is.
#pragma once

#include <QString>

// True when the running program is one of the build tree (as developers, the
// tests and `make run` start it), false for an installed program.
bool RunsFromBuildTree();

// A helper program of ours: the file the environment variable names, else
// the one beside the running program. Only in the build tree, where a
// helper is not beside every program, the one the build put there (built,
// empty when unknown), else the bare name for the search path; an installed
// program runs its helpers from its own folder only.
QString HelperProgramPath(const char *variable, const QString &name, const QString &built);
