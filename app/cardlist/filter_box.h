// A filter box of the card list: an editable combo box whose list is filled
// (or replaced by a period choice) when it opens.
#pragma once

#include <QComboBox>
#include <functional>

class FilterComboBox : public QComboBox {
 public:
  explicit FilterComboBox(QWidget *parent = nullptr) : QComboBox(parent) { setEditable(true); }

  // Runs as the list opens; false keeps the list closed.
  std::function<bool()> onDropDown;
  // A box without a column is a plain edit field: it has no list to open.
  bool simpleEdit = false;

  void showPopup() override {
    if (simpleEdit) return;
    if (onDropDown && !onDropDown()) return;
    QComboBox::showPopup();
  }
};
