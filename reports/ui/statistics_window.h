// The statistics window: for a chosen year a bar chart of the cards produced
// and expiring in each month, on a chosen scale, previewed or printed through
// the statistics layout on a chosen printer.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class DbConnection;
class QChart;
class QChartView;
class QComboBox;
class QTabBar;
class QToolButton;
class QImage;

// What the main window keeps between openings ("Statistik" "Skrivare" and
// "Skala") and whether the last window changed them.
struct StatisticsSettings {
  QString StatPrinter;
  QString StatScale = QStringLiteral("100");
  bool Changed = false;
};

class TdlgStatistik : public QDialog {
 public:
  TdlgStatistik(DbConnection &connection, QWidget *parent = nullptr);

  QComboBox *cbYear;
  QComboBox *cbScale;
  QToolButton *btPreview;
  QToolButton *toPrint;
  QComboBox *cbPrinters;
  QToolButton *SpeedButton4;
  QTabBar *tcYear;
  QChartView *diaPr;

  // Draws the chart of the year chosen in cbYear.
  void AnalyseYear();
  // 1 previews, 2 prints.
  void PrintStatistik(int mode);
  // The value axis maximum from cbScale.
  void ApplyScale();
  // The chart drawn off-screen with a white background.
  QImage RenderChart(const QSize &size) const;

  // The counts of the year shown (twelve each).
  QList<int> UtfardatCounts;
  QList<int> GiltigtfrmCounts;
  QList<int> GiltigttomCounts;

 private:
  DbConnection &connection_;
  QChart *chart_;
  bool filling_ = false;
};

// The window over the register; true when the printer or scale changed (and
// Settings then holds the new values).
bool ShowStatistik(DbConnection &connection, StatisticsSettings &settings);

// The upper-case short month names of the current locale formats.
QStringList StatisticsMonthLabels();
