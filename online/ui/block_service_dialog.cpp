/*
 * Lets the user see how many cards await the block service, synchronise them at once, and change
 * automatic synchronisation and the proxy. ShowVudarUvav copies the shared configuration into the
 * dialog, runs it modally and copies the values back only when it is accepted. The proxy button
 * edits the dialog's own copies, so a proxy change reaches the configuration only after both
 * dialogs end with OK. A synchronisation acts at once and leaves a flag that outlives the dialog.
 * A small adapter also passes the progress of a synchronisation run on to the common progress
 * window.
 */
#include "online/ui/block_service_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/config/issuer_configuration.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/tagged_records.h"
#include "common/ui/status_windows.h"
#include "online/block_service.h"
#include "online/ui/proxy_dialog.h"

namespace {

// Kept outside the dialog because callers ask for it after ShowVudarUvav has returned and the
// dialog is gone. Each ShowVudarUvav clears it first, so it describes the latest run only.
bool synchronisedInDialog = false;

QLabel *CountLabel(QWidget *parent, const char *name) {
  auto *label = new QLabel(QStringLiteral("0"), parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(40);
  return label;
}

QLabel *GreyLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::gray);
  label->setPalette(palette);
  return label;
}

class ProgressWindow : public SyncProgress {
 public:
  void start(const QString &caption, int maximum) override { ShowProgressDlg(caption, maximum); }
  void step() override { StepProgress(); }
  void finish() override { CloseProgressDlg(); }
};

}  // namespace

TdlgVudarUvav::TdlgVudarUvav(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgVudarUvav"));
  setWindowTitle(QStringLiteral("Spärrtjänst"));
  auto *layout = new QVBoxLayout(this);
  Label2 = new QLabel(QStringLiteral("Poster som inte är uppdaterade"), this);
  layout->addWidget(Label2);
  auto *grid = new QGridLayout;
  Label3 = GreyLabel(QStringLiteral("Giltiga"), this);
  Label4 = GreyLabel(QStringLiteral("Spärrade"), this);
  Label5 = GreyLabel(QStringLiteral("Makulerade"), this);
  laGilt = CountLabel(this, "laGilt");
  laSparr = CountLabel(this, "laSparr");
  laMak = CountLabel(this, "laMak");
  grid->addWidget(Label3, 0, 0);
  grid->addWidget(laGilt, 0, 1);
  grid->addWidget(Label4, 1, 0);
  grid->addWidget(laSparr, 1, 1);
  grid->addWidget(Label5, 2, 0);
  grid->addWidget(laMak, 2, 1);
  Button1 = new QPushButton(QStringLiteral("Uppdatera nu"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // Spans all three count rows (row 0, column 2, three rows high), so the button sits centred
  // beside the counts.
  grid->addWidget(Button1, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
  layout->addLayout(grid);
  ckActive = new QCheckBox(QStringLiteral("Synkronisera automatiskt"), this);
  ckActive->setObjectName(QStringLiteral("ckActive"));
  layout->addWidget(ckActive);
  btProxy = new QPushButton(QStringLiteral("Proxy"), this);
  btProxy->setObjectName(QStringLiteral("btProxy"));
  Label1 = new QLabel(QStringLiteral("VudarUvavID (DovaRer)"), this);
  Label1->setVisible(false);
  edDovaRer = new QLineEdit(this);
  edDovaRer->setObjectName(QStringLiteral("edDovaRer"));
  edDovaRer->setVisible(false);
  auto *buttons = new QDialogButtonBox(this);
  BitBtn1 = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(btProxy);
  bottom->addStretch(1);
  bottom->addWidget(buttons);
  layout->addLayout(bottom);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(btProxy, &QPushButton::clicked, this, [this] { btProxyClick(); });
  TranslateForm(this, QString());
}

// The flag is set only once the synchronisation call has returned; an exception from it leaves the
// flag as it was.
void TdlgVudarUvav::Button1Click() {
  SyncAllVudarUvavStatus();
  synchronisedInDialog = true;
}

void TdlgVudarUvav::btProxyClick() {
  // The three fields go in by reference and are replaced only when the proxy dialog ends with OK,
  // so its result needs no check here.
  ShowProxySettings(lFVudarUvavUseProxy, lFVudarUvavProxyAdress, lFVudarUvavProxyPort);
}

bool ShowVudarUvav() {
  synchronisedInDialog = false;
  BlockServiceConfig &config = BlockService();
  TdlgVudarUvav dialog;
  dialog.lFVudarUvavProxyAdress = config.ProxyAddress;
  dialog.lFVudarUvavProxyPort = config.ProxyPort;
  dialog.lFVudarUvavUseProxy = config.UseProxy;
  QString counts;
  CountPendingVudarUvav(counts);
  // The counts arrive as one tagged string. The tag for valid cards is "Godkända" although the
  // label beside the number reads "Giltiga"; the tag must match the text CountPendingVudarUvav
  // writes, not the caption.
  dialog.laGilt->setText(QString::number(GetTagInt(QStringLiteral("Godkända"), counts, 0)));
  dialog.laSparr->setText(QString::number(GetTagInt(QStringLiteral("Spärrade"), counts, 0)));
  dialog.laMak->setText(QString::number(GetTagInt(QStringLiteral("Makulerade"), counts, 0)));
  dialog.ckActive->setChecked(config.Active);
  QString named;
  GetNamedConfigValue(QStringLiteral("VudarUvavUpdateServer"), named);
  // The named value only decides whether there is a tooltip; the text shown comes from the
  // configuration's UpdateUrl.
  if (!named.isEmpty()) dialog.Button1->setToolTip(config.UpdateUrl);
  // Nothing has been written to the configuration up to here, so leaving now is all that a cancel
  // needs.
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  config.UseProxy = dialog.lFVudarUvavUseProxy;
  config.ProxyAddress = dialog.lFVudarUvavProxyAdress;
  config.ProxyPort = dialog.lFVudarUvavProxyPort;
  config.Active = dialog.ckActive->isChecked();
  return true;
}

bool VudarUvavSynchronisedInDialog() { return synchronisedInDialog; }

void InstallSyncProgressWindow() {
  // Static because SetSyncProgress is handed its address, which must stay valid after this
  // function returns.
  static ProgressWindow window;
  SetSyncProgress(&window);
}
