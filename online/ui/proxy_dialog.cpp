/*
 * Edits a proxy switch, address and port on behalf of a caller that keeps the values.
 * ShowProxySettings loads them into the dialog, runs it and writes them back after OK. The address
 * is shown masked, so the loaded one is kept beside the edit and Address combines the two. When
 * the user ticks the box while both edits are empty, the proxy found in the system is offered.
 */
#include "online/ui/proxy_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/ui/control_helpers.h"
#include "online/online_transport.h"

TdlgProxy::TdlgProxy(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgProxy"));
  setWindowTitle(QStringLiteral("Proxy-inställningar"));
  auto *layout = new QVBoxLayout(this);
  ckUseProxy = new QCheckBox(QStringLiteral("Använd proxy"), this);
  ckUseProxy->setObjectName(QStringLiteral("ckUseProxy"));
  layout->addWidget(ckUseProxy);
  auto *grid = new QGridLayout;
  laAdr = new QLabel(QStringLiteral("Adress"), this);
  edProxyAdr = new QLineEdit(this);
  edProxyAdr->setObjectName(QStringLiteral("edProxyAdr"));
  laPort = new QLabel(QStringLiteral("Port"), this);
  edProxyPort = new QLineEdit(this);
  edProxyPort->setObjectName(QStringLiteral("edProxyPort"));
  edProxyPort->setFixedWidth(60);
  grid->addWidget(laAdr, 0, 0);
  grid->addWidget(edProxyAdr, 1, 0);
  grid->addWidget(laPort, 0, 1);
  grid->addWidget(edProxyPort, 1, 1);
  layout->addLayout(grid);
  auto *buttons = new QDialogButtonBox(this);
  btOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Uses clicked, which a change made by the program does not send: setChecked in Load must not
  // bring up the question about the system's proxy.
  connect(ckUseProxy, &QCheckBox::clicked, this, [this] { UpdateControls(); });
  setMinimumWidth(320);
  TranslateForm(this, QString());
}

// Keeps the unmasked address, because the edit's text alone cannot give back what the mask hides.
// It calls EnableEdits rather than UpdateControls, so that opening the dialog asks nothing.
void TdlgProxy::Load(bool useProxy, const QString &address, const QString &port) {
  address_ = address;
  ckUseProxy->setChecked(useProxy);
  edProxyAdr->setText(MaskProxyAddress(address));
  edProxyPort->setText(port);
  EnableEdits();
}

void TdlgProxy::EnableEdits() {
  const bool enabled = ckUseProxy->isChecked();
  SetEditEnabledColored(edProxyAdr, enabled);
  SetEditEnabledColored(edProxyPort, enabled);
  laAdr->setEnabled(enabled);
  laPort->setEnabled(enabled);
}

QString TdlgProxy::Address() const { return ApplyEditedProxyAddress(edProxyAdr->text(), address_); }

void TdlgProxy::UpdateControls() {
  EnableEdits();
  // Only a freshly ticked box with nothing filled in leads to the offer; a single filled edit is
  // enough to leave the user's entries alone.
  if (!ckUseProxy->isChecked() || !edProxyAdr->text().isEmpty() || !edProxyPort->text().isEmpty()) return;
  QString value, host, port;
  ReadSystemProxy(value);
  // A setting that cannot be parsed, or that names no host, is passed over without a message.
  if (!ParseProxyVariable(value, host, port) || host.isEmpty()) return;
  const QString question =
      LangText(QStringLiteral("Found proxy settings in the registry.\r\nProxy address: "),
               QStringLiteral("Hittade proxyinställningar i registret.\r\nProxyadress: ")) +
      host + QStringLiteral("  ") + LangText(QStringLiteral("Proxy port: "), QStringLiteral("Proxyport: ")) + port +
      QStringLiteral("\r\n") +
      LangText(QStringLiteral("Do you want to use these settings?"), QStringLiteral("Vill du använda dessa inställningar?"));
  // Any answer but yes leaves the edits empty and the box ticked.
  if (MsgBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  edProxyAdr->setText(host);
  edProxyPort->setText(port);
}

bool ShowProxySettings(bool &useProxy, QString &address, QString &port) {
  TdlgProxy dialog;
  dialog.Load(useProxy, address, port);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  useProxy = dialog.ckUseProxy->isChecked();
  // Must come from Address and not from the edit, or the masked text would replace the real
  // address.
  address = dialog.Address();
  port = dialog.edProxyPort->text();
  return true;
}

void ReadSystemProxy(QString &value) { value = SystemProxyVariable(); }
