/*
 * Carries the order-sending values between the settings and the shared OrderSettings() object. The
 * server's values are taken in either case, the workstation's only when they have been stored.
 * After the order settings dialog the workstation's part is written back; the server's part is
 * only read here.
 */
#include "app/commands/order_commands.h"

#include "app/main_settings.h"
#include "app/server_file.h"
#include "database/settings/settings_store.h"
#include "online/card_orders.h"
#include "online/online_transport.h"

namespace {

const QString kInternet = QStringLiteral("Internet");

}  // namespace

void FillOrderSendSettings(const MainSettings &settings, const ServerSettings &server) {
  OrderSendSettings &order = OrderSettings();
  order.Ftp = server.ftpServer;
  order.FtpUserID = server.ftpUser;
  order.FtpPassword = server.ftpPassword;
  order.EMail = server.email;
  order.Http = server.http;
  // FTP needs an address and mail a mailbox besides the permission.
  order.FtpAllowed = server.canFtp && !server.ftpServer.isEmpty();
  // A permission without its address does not make a method available; HTTP depends on the
  // permission alone.
  order.MailAllowed = server.canEmail && !server.email.isEmpty();
  order.HttpAllowed = server.canHttp;
  // This one value stands for the whole group: when it is absent, the fields below keep what the
  // shared object already holds.
  if (!settings.Has(kInternet, QStringLiteral("SendMethod"))) return;
  order.SendMethod = SendMethodFromInt(settings.Integer(kInternet, QStringLiteral("SendMethod")));
  order.CopyFolder = settings.Text(kInternet, QStringLiteral("KortfilerKatalog"));
  order.UseProxy = settings.Boolean(kInternet, QStringLiteral("Använd Proxy"));
  order.ProxyAddress = DecipherProxyAddress(settings.Text(kInternet, QStringLiteral("Använd Proxy Adress")));
  order.ProxyPort = settings.Text(kInternet, QStringLiteral("Använd Proxy Port"));
  order.SmtpServer = settings.Text(kInternet, QStringLiteral("SMTP Server"));
}

void StoreOrderSendSettings() {
  const OrderSendSettings &order = OrderSettings();
  OpenSettingsCache();
  // Must be written with the others, since FillOrderSendSettings skips the group without it.
  WriteSettingVar(kInternet, QStringLiteral("SendMethod"), static_cast<int>(order.SendMethod));
  WriteSettingVar(kInternet, QStringLiteral("KortfilerKatalog"), order.CopyFolder);
  WriteSettingBool(kInternet, QStringLiteral("Använd Proxy"), order.UseProxy);
  // Enciphered here and deciphered when filled; the two calls must change together.
  WriteSettingVar(kInternet, QStringLiteral("Använd Proxy Adress"), EncipherProxyAddress(order.ProxyAddress));
  WriteSettingVar(kInternet, QStringLiteral("Använd Proxy Port"), order.ProxyPort);
  WriteSettingVar(kInternet, QStringLiteral("SMTP Server"), order.SmtpServer);
  CloseSettingsCache();
}
