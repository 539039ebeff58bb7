/*
 * Turns the TAB-separated list of chosen captions into the status tabs and finds tabs by caption.
 * StatusTabCaptions() sets the order, so the stored list only says which captions appear, not
 * where. The chooser tab is added last with an empty text.
 */
#include "app/cardlist/status_tabs.h"

#include <QIcon>
#include <QSignalBlocker>
#include <QTabBar>

#include "app/dialogs/status_tabs_dialog.h"
#include "database/register/image_list.h"

QString DefaultStatusTabs() {
  return QStringLiteral(
      "Alla\tAnsökningar\tKlara för tillv.\tGiltiga\tAvslag\tSpärrade\tMakulerade\tUtgångna");
}

QStringList ChosenStatusTabs(const QString &flikar) {
  const QStringList items = flikar.split(QLatin1Char('\t'));
  QStringList chosen;
  for (const QString &caption : StatusTabCaptions())
    if (items.contains(caption, Qt::CaseInsensitive)) chosen << caption;
  return chosen;
}

QString StatusTabsToStore(const QString &flikar) {
  // Compares the whole string, order included: the default captions in another order are stored in
  // full.
  return flikar.compare(DefaultStatusTabs(), Qt::CaseInsensitive) == 0 ? QString() : flikar;
}

void BuildStatusTabs(QTabBar *tabs, const QString &flikar, const ImageList *icons) {
  if (!tabs) return;
  // Removing and adding tabs moves the current index; without the blocker the listeners would
  // react to half-built tabs.
  const QSignalBlocker quiet(tabs);
  while (tabs->count() > 0) tabs->removeTab(tabs->count() - 1);
  const QStringList items = flikar.split(QLatin1Char('\t'));
  const QStringList &captions = StatusTabCaptions();
  for (int i = 0; i < captions.size(); ++i) {
    if (!items.contains(captions.at(i), Qt::CaseInsensitive)) continue;
    const int tab = tabs->addTab(captions.at(i));
    // The icon follows the caption's place in the fixed list, not the tab's: with only captions 0
    // and 3 chosen, tab 1 gets icon 3.
    if (icons && i < icons->Count()) tabs->setTabIcon(tab, icons->Icon(i));
  }
  const int chooser = tabs->addTab(QString());
  tabs->setTabIcon(chooser, QIcon(QStringLiteral(":/app/images/newtab.svg")));
  tabs->setTabToolTip(chooser, QStringLiteral("Välj flikar"));
  // A tab bar filled while it is hidden does not ask its layout for room by
  // itself; without this it stays zero pixels high once shown.
  tabs->updateGeometry();
}

bool SelectStatusTabByCaption(QTabBar *tabs, const QString &caption) {
  if (!tabs) return false;
  int found = -1;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i).compare(caption, Qt::CaseInsensitive) == 0) found = i;
  if (found < 0) return false;
  tabs->setCurrentIndex(found);
  return true;
}
