/*
 * Reports the mail service as absent, so each send raises an exception.
 */
#include "KnSMapi.h"

bool MapiAvailable()
{
  return false;
}

void TKEMail::Send()
{
  if (!MapiAvailable())
    throw EMapiUnavailable(QStringLiteral("MAPI services are not available on this system"));
}
