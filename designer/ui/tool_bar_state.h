// The state of the designer's tool bars and commands, a view of the
// document: what is enabled for the selection, the history's captions of
// Undo and Redo, Save while the layout is modified, the tools of the
// layout's kind, the not-print box of the selection and Paste while the
// clipboard holds something to paste.
#pragma once

#include "designer/core/designer_document.h"
#include "designer/ui/designer_bars.h"

class TToolBarState : public DocumentObserver {
 public:
  TToolBarState(DesignerDocument &document, DesignerBars &bars);
  ~TToolBarState() override;
  TToolBarState(const TToolBarState &) = delete;
  TToolBarState &operator=(const TToolBarState &) = delete;

  // Copy, Delete, the alignment and grouping items, rotation, stacking, the
  // position boxes and opacity by the selection and the current object.
  void UpdateSelectionCommands();
  // Undo1, Redo1, btUndo and btRedo follow the history: enabled when there
  // is something to undo or redo, captioned "Ångra flytta texter", the
  // buttons with the caption as tool tip (empty when disabled).
  void UpdateUndoMenus();
  // The tools and layout commands are enabled exactly while a layout page
  // is shown.
  void UpdateToolsEnabled();
  // The tools by the layout's kind: the card object on page templates, the
  // data field on interface layouts (without barcode and photo tools).
  void ShowKindTools();
  // ckNotPrint shows the selection's prn.
  void ShowNotPrintState();
  // A separator of the main tool bar shown or hidden.
  void HideToolSeparator(bool visible, QAction *separator);
  // Paste1 is enabled when the clipboard holds the designer's copy text, a
  // picture, a metafile or text (run whenever the clipboard changes).
  void UpdatePasteEnabled();

  void SelectionChanged() override;
  void HistoryApplied() override;
  void HistoryChanged() override;
  void ModifiedChanged() override;
  void LayoutPageShown() override;

 private:
  DesignerDocument &document_;
  DesignerBars &bars_;
};
