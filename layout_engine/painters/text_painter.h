// Fixed and data texts: font, angle, alignment, groups, memo lines, word
// wrap, line spacing, font fitting, character spacing and opacity.
#pragma once

#include <QFont>
#include <QPoint>
#include <QString>

class QPainter;
struct ObjectContext;
struct PaintContext;

// Maps the Windows font names that layouts use to the installed metric-
// compatible families. Called once by the engine; repeated calls are cheap.
void installFontSubstitutions();

// Draws text for the current object of ctx; lineNumber is the memo line
// (0 for an ordinary text). A failure shows "error: 89 - " with the object's
// line and draws nothing more of the object.
void PrintTextObject(ObjectContext &ctx, int lineNumber, const QString &text);

// Horizontal and vertical alignment: 0 left/top, 1 centre, 2 right/bottom.
// angle in degrees counter-clockwise; opacity in percent.
void DrawTextPiece(QPainter &canvas, const QString &text, int x, int y, int w, int h, int angle,
                   int ha, int va, int opacity, bool wrap);

// The text broken into CR LF-joined lines that each fit maxWidth pixels in
// the canvas's font; every line takes at least one character.
QString WrapTextToWidth(QString text, int maxWidth, const QPainter &canvas);

// The start of a grouped text: after the texts of the group's earlier
// members (measured on the job's PrintCanvas), baselines on one line.
QPoint PlaceGroupedText(const ObjectContext &ctx);

// The font of a text line (fnm, fsp or fsz, fst) built on base. A fst that
// is missing or not a whole number throws ConversionError.
QFont RecordFont(const QString &line, const QFont &base);
// The same at the resolution and zoom of a paint context.
QFont RecordFont(const QString &line, const QFont &base, const PaintContext &paint);
// Sets RecordFont on the canvas, or on the job's PrintCanvas when null.
void SetRecordFont(const QString &line, QPainter *canvas);
