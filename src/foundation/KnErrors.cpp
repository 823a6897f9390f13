/*
 * Stores the message twice, as UTF-8 for what() and as QString for Message(), and lets logs name
 * and read other standard exceptions through the same two functions.
 */
#include "KnErrors.h"

EKError::EKError(const QString& message)
  : std::runtime_error(message.toStdString()), FMessage(message)
{
}

EKError::~EKError() = default;

QString EKError::ClassName() const
{
  return QStringLiteral("EKError");
}

QString ExceptionClassName(const std::exception& e)
{
  if (auto k = dynamic_cast<const EKError*>(&e))
    return k->ClassName();
  return QStringLiteral("Exception");
}

QString ExceptionMessage(const std::exception& e)
{
  if (auto k = dynamic_cast<const EKError*>(&e))
    return k->Message();
  return QString::fromUtf8(e.what());
}
