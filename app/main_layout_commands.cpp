// "Verktyg" -> "Layouter...": the layout manager on the permit layouts'
// folders, the permit card's own layout chosen, the designer offering every
// value a card is printed with; afterwards the card view and the next print
// read the layouts again.
#include <QDir>

#include "common/files/file_utils.h"
#include "app/cardlist/card_pages.h"
#include "app/cardlist/main_card_list.h"
#include "app/main_window.h"
#include "designer/ui/layout_manager.h"
#include "records/printing/card_field_values.h"
#include "records/printing/permit_layout.h"

void TForm1::miLayoutsClick() {
  const QString card = CurrentPermitLayoutFileName();
  const QString fields = CardLayoutDataFields();
  for (const QString &folder : PermitLayoutFolders()) {
    if (QDir().mkpath(folder)) ShareWithOfficeGroup(folder);
    ManageLayouts(folder, card, fields, QString());
  }
  DropLoadedPermitLayout();
  if (CardList) CardList->Pages().LoadCardView();
}
