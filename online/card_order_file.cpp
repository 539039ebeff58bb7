/*
 * Writes the order file for one card: a tab-separated order line together with the photo and
 * signature as JPEG records, saved in the temporary folder. MakeCardOrderFile checks the card's
 * fields, derives the file name and order line with the small helpers and returns the path, or an
 * empty string after telling the user why not. The caller passes the same usedNames list for every
 * card of a run.
 */
#include "online/card_order_file.h"

#include <QImage>

#include "common/config/issuer_configuration.h"
#include "common/crypto/encrypted_files.h"
#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/system_names.h"
#include "database/card_data/person_images.h"
#include "database/record_set.h"

namespace {

QString Text(const RecordSet &cards, const char *field) {
  return cards.FieldByName(QString::fromLatin1(field))->AsString();
}

// Returns false, but MakeCardOrderFile ignores that and returns its own empty string.
bool Refuse(const QString &english, const QString &swedish, const QString &name) {
  MsgInfo(LangFormat(english, swedish, {name}));
  return false;
}

}  // namespace

QString OrderPermitPart(const QString &permitNumber) {
  // Exactly five characters: "345" becomes "00345" and "1234567" is cut to "12345". Longer numbers
  // can therefore share a file name.
  return permitNumber.left(5).rightJustified(5, QLatin1Char('0'));
}

QString CardOrderFileName(const QString &customerNumber, const QString &permitNumber) {
  return QStringLiteral("qz") + customerNumber + QLatin1Char('-') + OrderPermitPart(permitNumber) +
         QStringLiteral("fp.prn");
}

QString OrderBirthYear(const QString &personnr) {
  const QString digits = QString(personnr).remove(QLatin1Char('-'));
  const qsizetype length = digits.size();
  // Lengths 4, 8 and 12 or more are taken to begin with the century, which is skipped: "19800131"
  // and "800131-1234" both give "80". An empty number gives an empty year.
  return length == 4 || length == 8 || length > 11 ? digits.mid(2, 2) : digits.left(2);
}

void PrepareCardOrderCipher() {
  const IssuerConfig issuer = CustomerRecord();
  // Sets the cipher up again only when the current check text belongs to another customer number.
  // MakeCardOrderFile does not call this itself.
  if (EncryptedRecordCheckText() != issuer.customerNumber)
    InitEncryptedRecordFile(issuer.customerNumber, QString(), issuer.municipalityCode);
}

QString MakeCardOrderFile(const RecordSet &cards, QStringList &usedNames) {
  const QString permit = Text(cards, "tillstnr");
  const QString surname = Text(cards, "enamn");
  const QString firstName = Text(cards, "fnamn");
  const QString displayName = surname + QLatin1Char(' ') + firstName;
  const QString noSerial = QStringLiteral("%s saknar korrekt serinummer.");
  if (permit.isEmpty()) {
    Refuse(QStringLiteral("%s has no valid serial number."), noSerial, displayName);
    return QString();
  }
  const IssuerConfig issuer = CustomerRecord();
  const QString fileName = CardOrderFileName(issuer.customerNumber, permit);
  const QString birthYear = OrderBirthYear(Text(cards, "personnr"));
  if (birthYear.isEmpty()) {
    Refuse(QStringLiteral("%s has no valid serial number."), noSerial, displayName);
    return QString();
  }
  // Two cards of a run with one file name would leave only the later order.
  if (usedNames.contains(fileName, Qt::CaseInsensitive)) {
    Refuse(QStringLiteral("The card for %s has the same order file as another card and is not sent now."),
           QStringLiteral("Kortet för %s har samma beställningsfil som ett annat kort och skickas inte nu."),
           displayName);
    return QString();
  }
  const QString tab = QStringLiteral("\t");
  // For customer 12, permit 345, birth year 80, kon 1 and Passage 1 the line begins
  // "12-00345-80M-P". Any other kon gives K and any other Passage gives F.
  const QString orderLine = issuer.customerNumber + QLatin1Char('-') + OrderPermitPart(permit) + QLatin1Char('-') +
                            birthYear + (Text(cards, "kon") == QLatin1String("1") ? QStringLiteral("M") : QStringLiteral("K")) +
                            (Text(cards, "Passage") == QLatin1String("1") ? QStringLiteral("-P") : QStringLiteral("-F")) +
                            tab + surname + tab + firstName + tab + Text(cards, "giltigttom") + tab +
                            QStringLiteral("0") + tab;

  QImage photo, signature;
  if (!LoadRecordPersonImages(cards, photo, signature)) {
    Refuse(QStringLiteral("%s has no photo."), QStringLiteral("%s saknar foto."), displayName);
    return QString();
  }
  const QString path = GetTempFolder() + fileName;
  try {
    // Starts a new stream, so records from a previous card do not end up in this file.
    BeginRecordStream();
    AddJpegRecord(QStringLiteral("foto"), photo, 70, true);
    AddJpegRecord(QStringLiteral("sign"), signature, 70, true);
    // A plain false result is turned into an exception, with no text of its own to add to the
    // message.
    if (!SaveRecordStreamFile(orderLine, path)) throw FileError(QString());
  } catch (const AppError &error) {
    MsgInfo(LangFormat(QStringLiteral("The order file %s could not be written."),
                       QStringLiteral("Beställningsfilen %s kunde inte skrivas."), {fileName}) +
            QStringLiteral("\r\n") + error.message());
    return QString();
  }
  // Reserved only after a successful save, so a card that failed does not block another with the
  // same name.
  usedNames << fileName;
  return path;
}
