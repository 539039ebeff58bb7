/*
 * Builds a card layout on one or two offscreen panels, fills in its data and reports the result as
 * JSON lines, a PNG picture, or both. ViewCommand checks the arguments first, then loads the
 * variables and pictures, has the engine create the controls, and only then fills in texts and
 * images. The panels belong to a holder widget that is never shown, and the engine is shared state
 * that receives the print variables before the layout is built. Bad arguments and unreadable input
 * stop the command early, while a failed output file only changes the exit code.
 */
#include "tools/layoutctl/view_command.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QWidget>

#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/view/card_view.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/two_of_five.h"
#include "tools/layoutctl/layoutctl.h"

const char kViewUsage[] =
    "       layoutctl view --panel WxH [--back-panel WxH] [--vars FILE] [--photo F]\n"
    "                      [--signature F] [--json OUT|-] [--shot OUT.png] LAYOUT\n";

namespace {

int ViewUsage(QTextStream &err, const QString &problem) {
  err << "layoutctl: " << problem << '\n' << kViewUsage;
  return kExitUsage;
}

// A panel size a widget can take.
bool ParsePanelSize(const QString &text, QSize *size) {
  // The limits are checked only after the text has parsed: 10000x10000 passes, 10001x5 is refused.
  return ParseSize(text, size) && size->width() <= 10000 && size->height() <= 10000;
}

// The holder becomes the Qt parent and deletes the panel with itself, so callers must not delete
// it. The white background is painted only because autofill is switched on.
QWidget *WhitePanel(QWidget &holder, QSize size) {
  auto *panel = new QWidget(&holder);
  panel->resize(size);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, Qt::white);
  panel->setPalette(palette);
  panel->setAutoFillBackground(true);
  return panel;
}

// The class name and the shown text of a control of the view.
std::pair<QString, QString> Describe(const QWidget &control) {
  // The casts name the engine's own control types; a control of another type falls back to its Qt
  // class name with an empty text.
  if (const auto *label = dynamic_cast<const TzrRotateLabel *>(&control))
    return {QStringLiteral("TzrRotateLabel"), label->Caption()};
  if (const auto *bar = dynamic_cast<const Tzr2of5 *>(&control)) return {QStringLiteral("Tzr2of5"), bar->Text()};
  if (dynamic_cast<const ImageControl *>(&control)) return {QStringLiteral("ImageControl"), QString()};
  if (dynamic_cast<const TExShape *>(&control)) return {QStringLiteral("TExShape"), QString()};
  return {QString::fromLatin1(control.metaObject()->className()), QString()};
}

// Each object is written compactly on a line of its own, so the output is a sequence of JSON
// objects and not one document.
QByteArray JsonLine(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

void AppendControls(const QWidget &panel, const QString &name, QByteArray &json) {
  // Only direct child widgets are listed, so the positions are relative to the panel. Children
  // that are not widgets, such as layouts, are passed over.
  for (QObject *child : panel.children()) {
    if (!child->isWidgetType()) continue;
    const auto *control = static_cast<const QWidget *>(child);
    const auto [className, text] = Describe(*control);
    json += JsonLine(QJsonObject{{"panel", name},
                                 {"class", className},
                                 {"tag", ComponentTag(*control)},
                                 {"x", control->x()},
                                 {"y", control->y()},
                                 {"w", control->width()},
                                 {"h", control->height()},
                                 {"text", text}});
  }
}

bool LoadPicture(const QString &file, Picture &picture, QTextStream &err) {
  if (LoadImageSourceIntoImage(picture, file)) return true;
  err << "layoutctl: cannot read the picture " << file << '\n';
  return false;
}

}  // namespace

int ViewCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
  QSize frontSize, backSize;
  QString varsFile, photoFile, signatureFile, jsonFile, shotFile, layout;
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    // An option that needs a value but stands last matches none of the branches below and is
    // reported as an unexpected argument.
    const bool hasValue = i + 1 < args.size();
    bool ok = true;
    if (arg == QLatin1String("--panel") && hasValue) {
      ok = ParsePanelSize(args.at(++i), &frontSize);
    } else if (arg == QLatin1String("--back-panel") && hasValue) {
      ok = ParsePanelSize(args.at(++i), &backSize);
    } else if (arg == QLatin1String("--vars") && hasValue) {
      varsFile = args.at(++i);
    } else if (arg == QLatin1String("--photo") && hasValue) {
      photoFile = args.at(++i);
    } else if (arg == QLatin1String("--signature") && hasValue) {
      signatureFile = args.at(++i);
    } else if (arg == QLatin1String("--json") && hasValue) {
      jsonFile = args.at(++i);
    } else if (arg == QLatin1String("--shot") && hasValue) {
      shotFile = args.at(++i);
    } else if (layout.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
      // Only the first argument without leading dashes is taken as the layout; a second one ends
      // in the usage error.
      layout = arg;
    } else {
      return ViewUsage(err, QStringLiteral("unexpected argument ") + arg);
    }
    // The reference still points at the option and not at its value, so the message names --panel
    // or --back-panel.
    if (!ok) return ViewUsage(err, QStringLiteral("bad size for ") + arg);
  }
  // A default QSize is -1 by -1 and therefore invalid, which is how a missing --panel shows here.
  // The back panel's size is tested the same way further down.
  if (!frontSize.isValid() || layout.isEmpty()) return ViewUsage(err, QStringLiteral("view needs --panel and LAYOUT"));
  if (!QFileInfo::exists(layout)) {
    err << "layoutctl: no such file: " << layout << '\n';
    return kExitUsage;
  }

  LayoutEngine &engine = Engine();
  QStringList vars;
  if (!varsFile.isEmpty() && !ReadVarsFile(varsFile, &vars, err)) return kExitUsage;
  // Database images are named by the print variables.
  engine.PrintVariableList = vars;
  // Both stay as default pictures when no file is named, and are still passed to the fill calls
  // below.
  Picture photo, signature;
  if (!photoFile.isEmpty() && !LoadPicture(photoFile, photo, err)) return kExitUsage;
  if (!signatureFile.isEmpty() && !LoadPicture(signatureFile, signature, err)) return kExitUsage;

  QWidget holder;  // never shown: the panels render offscreen
  QWidget *front = WhitePanel(holder, frontSize);
  QWidget *back = backSize.isValid() ? WhitePanel(holder, backSize) : nullptr;
  if (!ShowLayoutOnPanel(layout, FrontPanel(front), BackPanel(back))) {
    err << "layoutctl: the view was not built\n";
    return kExitFailed;
  }
  for (const QString &line : vars) {
    // Splits at the first TAB, so a value may contain further TABs: A, TAB, B, TAB, C gives the
    // name A and the value B, TAB, C. Lines without a TAB are skipped.
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0) continue;
    UpdateDataTextsAll(line.mid(tab + 1), FieldName(line.left(tab)), FrontPanel(front), BackPanel(back));
  }
  // The controls must exist by now, so the fills follow ShowLayoutOnPanel. The photo goes with
  // "34" and the signature with "41", while "DB" is given no picture because its images come from
  // the print variables.
  FillLayoutControlsAll(QStringLiteral("34"), 105, FrontPanel(front), BackPanel(back), &photo);
  FillLayoutControlsAll(QStringLiteral("41"), 105, FrontPanel(front), BackPanel(back), &signature);
  FillLayoutControlsAll(QStringLiteral("DB"), 105, FrontPanel(front), BackPanel(back), nullptr);

  int code = kExitDone;
  if (!jsonFile.isEmpty()) {
    QByteArray json = JsonLine(QJsonObject{{"layoutZoom", engine.LayoutZoom},
                                           {"viewOffsetLeft", engine.ViewOffsetLeft},
                                           {"viewOffsetTop", engine.ViewOffsetTop}});
    AppendControls(*front, QStringLiteral("front"), json);
    if (back) AppendControls(*back, QStringLiteral("back"), json);
    if (jsonFile == QLatin1String("-")) {
      out << QString::fromUtf8(json);
    } else {
      QFile file(jsonFile);
      // A short write counts as a failure too. The command carries on, so the picture is still
      // attempted after the JSON failed.
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size()) {
        err << "layoutctl: cannot write " << jsonFile << '\n';
        code = kExitFailed;
      }
    }
  }
  if (!shotFile.isEmpty()) {
    // isVisible() would be false for both panels because the holder is never shown; isHidden()
    // looks at the panel's own state instead.
    const bool withBack = back && !back->isHidden();
    const int gap = withBack ? 8 : 0;
    // A 400x250 front beside a 400x300 back gives an 808x300 image, with the 8 pixel gap left
    // light gray. The front alone gives 400x250.
    QImage shot(frontSize.width() + (withBack ? gap + backSize.width() : 0),
                qMax(frontSize.height(), withBack ? backSize.height() : 0), QImage::Format_RGB32);
    shot.fill(Qt::lightGray);
    {
      // The inner block ends the painter before the image is saved.
      QPainter painter(&shot);
      // grab() renders a widget into a pixmap without it being on screen.
      painter.drawPixmap(0, 0, front->grab());
      if (withBack) painter.drawPixmap(frontSize.width() + gap, 0, back->grab());
    }
    if (!shot.save(shotFile, "PNG")) {
      err << "layoutctl: cannot write " << shotFile << '\n';
      code = kExitFailed;
    }
  }
  return code;
}
