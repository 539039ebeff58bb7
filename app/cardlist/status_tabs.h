// The card list's status tabs: the tabs "Flikar" chooses, in the fixed
// order, followed by the chooser tab, and the tab chosen by caption.
#pragma once

#include <QString>
#include <QStringList>

class ImageList;
class QTabBar;

// "Flikar" when it is empty.
QString DefaultStatusTabs();
// The captions of the fixed list that the TAB list holds (ignoring case),
// in the fixed list's order; unknown captions are left out.
QStringList ChosenStatusTabs(const QString &flikar);
// What "Flikar" stores for a chosen list: empty when it is the default.
QString StatusTabsToStore(const QString &flikar);

// Rebuilds the tabs from "Flikar": one per chosen caption with the icon of
// its index in Icons (none without icons), then the chooser tab with an
// empty caption and the "new" icon.
void BuildStatusTabs(QTabBar *tabs, const QString &flikar, const ImageList *icons);
// Selects the last tab whose caption equals Caption (ignoring case); false,
// nothing selected, when no tab has it.
bool SelectStatusTabByCaption(QTabBar *tabs, const QString &caption);
