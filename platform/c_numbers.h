// Numbers in files are in the C form (a point, no grouping), whatever LANG
// says. Qt's application object sets the C library's locale from the
// environment; under LANG=sv_SE.UTF-8 printf then writes "0,7" and strtod
// stops at a point. The C libraries the program and its helpers call
// (libxlsxwriter, libwmf, libemf2svg, libmdb, SANE, poppler, libcups) write
// and read numbers with those functions, so every program of the system
// sets the C library's numeric category back to "C" once its application
// object exists. Only the numeric category changes: the character type, the
// collation and the messages stay the user's, and Qt's own Swedish formats
// (QLocale) do not look at the C library's locale at all.
#pragma once

namespace platform {

// setlocale(LC_NUMERIC, "C") for the whole process. Every main calls it
// right after its QCoreApplication/QApplication is made, before any other
// thread starts; the helper programs, which make none, call it first thing.
void UseCNumbers();

}  // namespace platform
