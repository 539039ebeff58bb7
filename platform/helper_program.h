// Where a helper program of ours is: the file the environment variable
// names, else the one beside the running program, else where the build put
// it (built, empty when unknown), else the bare name for the search path.
#pragma once

#include <QString>

QString HelperProgramPath(const char *variable, const QString &name, const QString &built);
