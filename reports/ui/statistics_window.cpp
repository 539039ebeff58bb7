/*
 * Shows monthly counts for one year as a bar chart and prints that chart through the layout
 * engine. ShowStatistik fills the boxes, calls AnalyseYear once and opens the window; after that a
 * new year is counted again, while a new scale just resets the axis in ApplyScale. The month lists
 * kept by the window feed both the chart on screen and the copy RenderChart makes for paper, so
 * printing needs no query. cbYear and tcYear hold the same years at the same indexes, and filling_
 * stops one from answering the other's change.
 */
#include "reports/ui/statistics_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsScene>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/format_text.h"
#include "common/text/locale_formats.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/system_names.h"
#include "common/ui/status_windows.h"
#include "database/db_connection.h"
#include "database/sql_helpers.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/print_variables.h"
#include "reports/statistics.h"

namespace {

// The chart's colours, from their 0x00BBGGRR values.
QColor FromBgr(quint32 value) { return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }

// Red is the lowest byte: 65280 is 0x00FF00, pure green, and 16711680 is 0xFF0000, which is pure
// blue here and not red. The background, 0xDADADA, is a light grey.
const QColor kBackground = FromBgr(14342874);
const QColor kGreen = FromBgr(65280);
const QColor kBlue = FromBgr(16711680);

// Reads tab-separated numbers and pads them with zeros to twelve months: "3 TAB 5" gives 3, 5 and
// ten zeros. An empty text gives twelve zeros, which AnalyseYear uses to reset its lists. A part
// that is not a number counts as 0.
QList<int> Counts(const QString &text) {
  QList<int> counts;
  for (const QString &part : text.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) counts.append(part.toInt());
  while (counts.size() < 12) counts.append(0);
  return counts;
}

int CurrentYear() { return DateTimeToQDateTime(Today()).date().year(); }

// AddStatistikSeries for a bar set: values, colour and outline.
void FillBarSet(QBarSet *set, const QList<int> &counts, const QColor &colour) {
  set->setColor(colour);
  set->setBorderColor(colour);
  set->setLabelColor(Qt::black);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  set->setLabelFont(font);
  for (const int count : counts) set->append(count);
}

// The bar chart of one year: "Giltigt from" and "Giltigt tom" per month
// (the "Utfärdat" counts are kept by the window but not drawn).
void FillChart(QChart *chart_, const QString &yearText, const QList<int> &from_, const QList<int> &to_, int scale) {
  // Clears what an earlier call left, as the same chart is filled again for every year. Removing
  // the series also deletes them, but removeAxis hands the axis back to the caller, so it is
  // deleted here; without this step old axes would pile up beside the new ones.
  chart_->removeAllSeries();
  for (QAbstractAxis *axis : chart_->axes()) {
    chart_->removeAxis(axis);
    delete axis;
  }
  chart_->setTitle(QStringLiteral("År ") + yearText);
  const QStringList labels = StatisticsMonthLabels();
  auto *series = new QBarSeries;
  auto *from = new QBarSet(QStringLiteral("Giltigt from"));
  FillBarSet(from, from_, kGreen);
  auto *to = new QBarSet(QStringLiteral("Giltigt tom"));
  FillBarSet(to, to_, kBlue);
  series->append(from);
  series->append(to);
  series->setLabelsVisible(true);
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  // The chart takes over the series and the axes. The series and an axis must both be in the chart
  // before attachAxis can join them, hence the order of these calls.
  chart_->addSeries(series);
  auto *months = new QBarCategoryAxis;
  months->append(labels);
  months->setLineVisible(false);
  months->setMinorGridLineVisible(false);
  chart_->addAxis(months, Qt::AlignBottom);
  series->attachAxis(months);
  auto *values = new QValueAxis;
  values->setLabelFormat(QStringLiteral("%d"));
  values->setMinorTickCount(5);
  QPen line(Qt::black);
  line.setStyle(Qt::DotLine);
  values->setLinePen(line);
  values->setGridLineColor(QColor(192, 192, 192));
  chart_->addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);
  // The top comes from the chosen scale and not from the data: at scale 100 a month with 140 does
  // not fit under it, and the user picks a larger scale.
  values->setRange(0, scale);
}

// Shared by the window and the printed copy so that they look alike; the background is the part
// that differs, grey on screen and white on paper.
void StyleChart(QChart *chart, const QColor &background) {
  chart->setBackgroundBrush(background);
  chart->setPlotAreaBackgroundBrush(Qt::white);
  chart->setPlotAreaBackgroundVisible(true);
  QFont title = chart->titleFont();
  title.setBold(true);
  title.setPixelSize(13);
  chart->setTitleFont(title);
  chart->setTitleBrush(Qt::black);
  chart->legend()->setAlignment(Qt::AlignTop);
}

}  // namespace

// The names follow the current locale. The labels are matched to the bars by position, so their
// order has to be that of the month counts.
QStringList StatisticsMonthLabels() {
  QStringList labels;
  for (const QString &name : CurrentLocaleFormats().shortMonthNames) labels.append(name.toUpper());
  return labels;
}

TdlgStatistik::TdlgStatistik(DbConnection &connection, QWidget *parent)
    : QDialog(parent), connection_(connection), chart_(new QChart) {
  setObjectName(QStringLiteral("dlgStatistik"));
  setWindowTitle(QStringLiteral("Statistik"));
  resize(760, 520);
  auto *layout = new QVBoxLayout(this);
  auto *bar = new QHBoxLayout;
  layout->addLayout(bar);
  auto named = [](QWidget *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  auto *label2 = new QLabel(QStringLiteral("År"), this);
  named(label2, "Label2");
  cbYear = new QComboBox(this);
  named(cbYear, "cbYear");
  cbYear->setMaxVisibleItems(48);
  auto *label1 = new QLabel(QStringLiteral("Skala"), this);
  named(label1, "Label1");
  cbScale = new QComboBox(this);
  named(cbScale, "cbScale");
  cbScale->addItems({QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("250"), QStringLiteral("500"),
                     QStringLiteral("1000")});
  // Index 1 is "100", the same fallback ShowStatistik uses when the stored scale is not in the
  // list.
  cbScale->setCurrentIndex(1);
  auto button = [&](const char *name, const QString &caption, const QString &hint) {
    auto *b = new QToolButton(this);
    named(b, name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
  };
  btPreview = button("btPreview", QStringLiteral("Granska"), QStringLiteral("Förhandsgranska"));
  toPrint = button("toPrint", QStringLiteral("Skriv ut"), QStringLiteral("Skriv ut"));
  auto *label4 = new QLabel(QStringLiteral("Skrivare"), this);
  named(label4, "Label4");
  cbPrinters = new QComboBox(this);
  named(cbPrinters, "cbPrinters");
  cbPrinters->setMinimumWidth(160);
  SpeedButton4 = button("SpeedButton4", QStringLiteral("Stäng"), QStringLiteral("Välj period"));
  for (QWidget *w : std::initializer_list<QWidget *>{label2, cbYear, label1, cbScale, btPreview, toPrint, label4,
                                                      cbPrinters})
    bar->addWidget(w);
  bar->addStretch(1);
  bar->addWidget(SpeedButton4);
  tcYear = new QTabBar(this);
  named(tcYear, "tcYear");
  tcYear->setVisible(false);
  layout->addWidget(tcYear);

  StyleChart(chart_, kBackground);
  // The view takes ownership of the chart; chart_ remains as a plain way to reach it.
  diaPr = new QChartView(chart_, this);
  named(diaPr, "diaPr");
  diaPr->setRenderHint(QPainter::Antialiasing);
  layout->addWidget(diaPr, 1);

  connect(cbYear, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_) return;
    // While the flag is set the tab bar's handler returns at once, so the year is counted one time
    // although two widgets change. The tab bar's handler does the same in the other direction.
    filling_ = true;
    tcYear->setCurrentIndex(index);
    filling_ = false;
    GuardUi([this] { AnalyseYear(); });
  });
  connect(tcYear, &QTabBar::currentChanged, this, [this](int index) {
    if (filling_) return;
    filling_ = true;
    cbYear->setCurrentIndex(index);
    filling_ = false;
    GuardUi([this] { AnalyseYear(); });
  });
  connect(cbScale, &QComboBox::currentIndexChanged, this, [this] { ApplyScale(); });
  // Mode 1 shows the preview first, mode 2 goes straight to the printer.
  connect(btPreview, &QToolButton::clicked, this, [this] { GuardUi([this] { PrintStatistik(1); }); });
  connect(toPrint, &QToolButton::clicked, this, [this] { GuardUi([this] { PrintStatistik(2); }); });
  connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::accept);
}

void TdlgStatistik::ApplyScale() {
  const QList<QAbstractAxis *> axes = chart_->axes(Qt::Vertical);
  // There is no axis until the first FillChart. ShowStatistik sets the scale before it calls
  // AnalyseYear, so a stored scale other than 100 gets here with an empty chart; FillChart then
  // reads the scale from the box.
  if (axes.isEmpty()) return;
  static_cast<QValueAxis *>(axes.first())->setRange(0, cbScale->currentText().toInt());
}

// Counts the chosen year with three queries and redraws the chart. A database error is reported
// here and not passed on; the chart is still drawn, with zeros.
void TdlgStatistik::AnalyseYear() {
  const QString yearText = cbYear->currentText();
  const int year = yearText.toInt();
  chart_->removeAllSeries();
  chart_->setTitle(QStringLiteral("År ") + yearText);
  ShowDispStatus(QStringLiteral("Analyserar data från år ") + yearText, false);
  UtfardatCounts = GiltigtfrmCounts = GiltigttomCounts = Counts(QString());
  try {
    UtfardatCounts = Counts(CountPerMonth(connection_, year, StatisticsField::Utfardat));
    GiltigtfrmCounts = Counts(CountPerMonth(connection_, year, StatisticsField::Giltigtfrm));
    GiltigttomCounts = Counts(CountPerMonth(connection_, year, StatisticsField::Giltigttom));
  } catch (const DbError &error) {
    CloseDispStatus();
    // Some of the queries may have succeeded before the error, so the three lists are reset
    // together and the chart does not show half a result.
    UtfardatCounts = GiltigtfrmCounts = GiltigttomCounts = Counts(QString());
    // The connection's own error list is preferred; when it is empty the exception's message is
    // shown as the single entry.
    MsgBox(DbErrorListText(connection_.errors().isEmpty() ? QList<DbErrorEntry>{{0, error.message(), QString()}}
                                                           : connection_.errors(),
                           QString(), false),
           MB_ICONERROR);
  }
  FillChart(chart_, yearText, GiltigtfrmCounts, GiltigttomCounts, cbScale->currentText().toInt());
  CloseDispStatus();
}

QImage TdlgStatistik::RenderChart(const QSize &size) const {
  // A copy of the chart on a white background, laid out at a third of the
  // size and drawn scaled up, so its texts keep their proportions on paper.
  QGraphicsScene scene;
  // The scene takes ownership of this chart and deletes it when the function ends, so the chart on
  // screen is left alone.
  auto *chart = new QChart;
  scene.addItem(chart);
  StyleChart(chart, Qt::white);
  FillChart(chart, cbYear->currentText(), GiltigtfrmCounts, GiltigttomCounts, cbScale->currentText().toInt());
  // For 3154 x 1890 pixels the chart is laid out at about 1051 x 630 and drawn three times as
  // large.
  const QRectF logical(0, 0, size.width() / 3.0, size.height() / 3.0);
  chart->setGeometry(logical);
  scene.setSceneRect(logical);
  // Lets the pending layout events of the new chart run, so that it has its final geometry when
  // the scene is rendered.
  QCoreApplication::processEvents();
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), logical);
  return image;
}

// Draws the chart to a picture file and gives the layout its path. In preview mode it goes on to
// the printer when the user asks for that in the preview; otherwise it ends there.
void TdlgStatistik::PrintStatistik(int mode) {
  const QString printer = cbPrinters->currentText();
  const QString layout = ResolvePathNoCase(GetProgramFolder() + QStringLiteral("Layout/Statistik.vxb"));
  // 267 x 160 mm at 300 dpi.
  const QString picture = GetTempFolder() + QStringLiteral("diaGram.png");
  // 267 / 25.4 * 300 is 3153.5 and 160 / 25.4 * 300 is 1889.8, both rounded up. The picture has to
  // be saved before the layout runs, so a failed save ends the command.
  if (!RenderChart(QSize(3154, 1890)).save(picture, "PNG")) {
    MsgInfo(FormatText(QStringLiteral("Diagrammet kunde inte sparas i %s."), {picture}));
    return;
  }
  LayoutEngine &engine = Engine();
  // Puts new, empty lists in place before the two variables are added, so that nothing from an
  // earlier print is carried along.
  engine.FixedTextList.emplace();
  engine.PrintVariableList.emplace();
  AddPrintVariable(QStringLiteral("År"), cbYear->currentText());
  AddPrintVariable(QStringLiteral("Diagram"), picture);
  if (mode != 2) {
    // The preview offers "Skriv ut", which prints the chart it shows.
    engine.ShowPreviewPrintButton = true;
    // Cleared before the preview, so that a true value afterwards comes from this preview.
    engine.PreviewPrintRequested = false;
    PrintAtSimple(layout, PrintAtMode::Preview, 0, MmOffset{}, 100);
    // Switched off again because the engine object outlives this call and the button is meant for
    // this preview.
    engine.ShowPreviewPrintButton = false;
    if (!engine.PreviewPrintRequested) return;
    engine.PreviewPrintRequested = false;
  }
  // The engine prints to the selected printer, so the choice in the box is made current first, if
  // it is not already. It is not changed back here.
  if (GetPrinterName().compare(printer, Qt::CaseInsensitive) != 0) SelectPrinter(printer);
  PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100);
}

// Prepares and shows the window, then compares the choices with the settings. Returns true when
// the printer or the scale differs from what was stored, which is also left in settings.Changed.
bool ShowStatistik(DbConnection &connection, StatisticsSettings &settings) {
  settings.Changed = false;
  StatisticsYears years;
  try {
    years = StatisticsYearRange(connection, CurrentYear());
  } catch (const DbError &error) {
    MsgBox(DbErrorListText(connection.errors().isEmpty() ? QList<DbErrorEntry>{{0, error.message(), QString()}}
                                                          : connection.errors(),
                           QString(), false),
           MB_ICONERROR);
    // Without a year range the window still opens, offering the current year alone.
    years.first = years.last = CurrentYear();
  }
  TdlgStatistik window(connection);
  const int scale = window.cbScale->findText(settings.StatScale);
  window.cbScale->setCurrentIndex(scale >= 0 ? scale : 1);
  const int current = CurrentYear();
  int selected = 0;
  {
    // The first year added becomes each box's choice: only the year shown
    // is counted, once, below.
    const QSignalBlocker tabs(window.tcYear);
    // The blockers end with this block. Until then a change in one box does not reach the other,
    // so both indexes are set by hand, and AnalyseYear is called explicitly afterwards.
    const QSignalBlocker box(window.cbYear);
    for (int year = years.first; year <= years.last; ++year) {
      window.tcYear->addTab(QString::number(year));
      window.cbYear->addItem(QString::number(year));
      // The index is the distance from the first year: with 2019 to 2024 and the current year 2022
      // it is 3. If the current year lies outside the range, the first year stays selected.
      if (year == current) selected = year - years.first;
    }
    window.cbYear->setCurrentIndex(selected);
    window.tcYear->setCurrentIndex(selected);
  }
  window.AnalyseYear();
  QStringList printers;
  FillPrinterList(printers);
  window.cbPrinters->addItems(printers);
  // The stored printer is looked for first, then the one now selected. If neither is in the list,
  // -1 leaves the box without a choice.
  int printer = -1;
  for (int i = 0; i < printers.size(); ++i)
    if (printers.at(i).compare(settings.StatPrinter, Qt::CaseInsensitive) == 0 && !settings.StatPrinter.isEmpty())
      printer = i;
  if (printer < 0)
    for (int i = 0; i < printers.size(); ++i)
      if (printers.at(i).compare(GetPrinterName(), Qt::CaseInsensitive) == 0) printer = i;
  window.cbPrinters->setCurrentIndex(printer);
  HookModalDialog(&window);
  QString chosen = window.cbPrinters->currentText();
  // The printer already selected is stored as an empty name. The next call then skips the search
  // for a stored name and takes whichever printer is selected at that time.
  if (chosen.compare(GetPrinterName(), Qt::CaseInsensitive) == 0) chosen.clear();
  if (chosen != settings.StatPrinter || window.cbScale->currentText() != settings.StatScale) {
    settings.StatPrinter = chosen;
    settings.StatScale = window.cbScale->currentText();
    settings.Changed = true;
  }
  return settings.Changed;
}
