#pragma once
// The simple mail interface of the family's other systems. This system has no such mail
// service: it never counts as present, nothing is loaded, and a mail object raises
// EMapiUnavailable when it is asked to send. Support mail goes through the launcher's
// "mailto:" address instead.

#include "KnErrors.h"

#include <QString>
#include <QStringList>

// The mail library lacks entry points it needs.
LITHOVA_DECLARE_ERROR(EMapiDllError, EKError);
// A mail object was used on a system without the mail service.
LITHOVA_DECLARE_ERROR(EMapiUnavailable, EKError);

// Always False here.
bool MapiAvailable();

class TKEMail
{
public:
  QString Recipient;
  QString Subject;
  QString Body;
  QStringList Attachments;

  // Raises EMapiUnavailable "MAPI services are not available on this system".
  void Send();
};
