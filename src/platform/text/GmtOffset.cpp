/*
 * Asks Qt for zone offsets at a given moment, so one zone can give different results across a
 * daylight saving change.
 */
#include "platform/text/GmtOffset.h"

#include <QDateTime>
#include <QTimeZone>

namespace pf {

double TimeZoneMBS() {
  return GmtOffsetSeconds(QDateTime::currentSecsSinceEpoch());
}

int GmtOffsetSeconds(int64_t unixSeconds) {
  return QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(unixSeconds));
}

int GmtOffsetSeconds(int64_t unixSeconds, std::string_view ianaZone) {
  // The view need not end in a zero byte, so its length is passed along.
  QTimeZone zone(QByteArray(ianaZone.data(), static_cast<qsizetype>(ianaZone.size())));
  if (!zone.isValid()) return 0;
  return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(unixSeconds));
}

}  // namespace pf
