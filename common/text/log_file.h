// Diagnostic log files in the program folder. Logging is switched on by
// creating the file: WriteLogFile writes only into a file that exists.
//
// A line is the time stamp "yyyy-mm-dd hh:nn:ss" of the clock, a blank and
// the text, in Windows-1252 bytes, ended by CR LF.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Appends one stamped line to FileName in the program folder (moduleFolder:
// the module's folder, the same folder here) when that file exists. For
// "log.txt" and "printlog.txt" a file of the program's name takes
// precedence: "<name>.log.txt", then "<name>log.txt", each found in any
// case. The line is written in one write to the end of the file, which other
// programs may hold open meanwhile. A failure loses the line silently.
void WriteLogFile(const QString &text, bool moduleFolder, const QString &fileName);

// WriteLogFile of Format filled with Args (FormatText). Without arguments,
// or when they do not fit Format, Format is written as it stands.
void WriteLogFileFmt(const QString &format, const QVariantList &args, bool moduleFolder,
                     const QString &fileName);

// Adds the line (stamped when Stamp) to the run's log list and saves the
// whole list over "log.txt" in the program folder. Throws FileError when the
// file cannot be saved.
void AppendLog(const QString &text, bool stamp);

// The same into FileName in the folder, only when that file exists; nothing
// is added to the list otherwise.
void AppendLogIfPresent(const QString &text, bool stamp, bool moduleFolder,
                        const QString &fileName);

// The run's log list; main thread only.
const QStringList &SessionLogList();
