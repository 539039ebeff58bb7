// The text layer: the program's own texts are written as an English key
// with the Swedish text; the Swedish text is what is shown.
#pragma once

#include <QString>
#include <QVariantList>

class QWidget;

// Default unless it is empty, else Key.
QString LangText(const QString &key, const QString &defaultText);
// LangText(key, defaultText) filled with args by FormatText (throws
// ConversionError when the format does not fit the arguments).
QString LangFormat(const QString &key, const QString &defaultText, const QVariantList &args);
// No translation table is loaded and no language is chosen: both give "".
QString LangSection(const QString &section);
QString LangCurrentName();
// Forms keep the texts of their design; called from each form's set-up.
void TranslateForm(QWidget *form, const QString &skipNames, bool flag = false);
