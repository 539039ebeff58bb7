// Where the program looks for code of others: its plug-ins and the plug-ins'
// programs and libraries.
#pragma once

#include <QString>

// The folder below which the plug-ins are (in its "Plugin" folder, then in
// it), with a trailing separator: the program folder while the program runs
// from its build tree (as the tests and `make run` lay plug-ins out); an
// installed program's own folder otherwise (/usr/lib/morvik), never the
// program folder, which every user of the office may write.
QString GetPluginBaseFolder();
