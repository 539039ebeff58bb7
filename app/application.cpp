/*
 * Gives Qt the names and version; default-constructed QSettings objects use the first two, so this
 * must run before them.
 */
#include "app/application.h"

#include "platform/version.h"

#include <QGuiApplication>

void SetUpApplicationNames() {
  QCoreApplication::setOrganizationName(kOrganisationName);
  QCoreApplication::setApplicationName(QStringLiteral("Morvik"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(platform::kVersionText));
  QGuiApplication::setApplicationDisplayName(kApplicationTitle);
}
