#pragma once
// The one exception base of the program. Every unit derives its own classes with
// LITHOVA_DECLARE_ERROR so that logs can print "Exception(EClassName): message".

#include <QString>
#include <stdexcept>

class EKError : public std::runtime_error
{
public:
  explicit EKError(const QString& message);
  ~EKError() override;

  QString Message() const { return FMessage; }
  // The class name as the program names it ("EParameterError", "EDataModuleError", ...).
  virtual QString ClassName() const;

private:
  QString FMessage;
};

#define LITHOVA_DECLARE_ERROR(Name, Base)                                  \
  class Name : public Base                                                 \
  {                                                                        \
  public:                                                                  \
    using Base::Base;                                                      \
    QString ClassName() const override { return QStringLiteral(#Name); }   \
  }

// A text that is not a number where one is required (the platform's conversion error).
LITHOVA_DECLARE_ERROR(EConvertError, EKError);
// Reading or writing a file failed, or input ended where data was required.
LITHOVA_DECLARE_ERROR(EInOutError, EKError);
// An index outside the range an array or a choice allows (the platform's range error).
LITHOVA_DECLARE_ERROR(ERangeError, EKError);

// The class name of any exception, for logs: EKError descendants name themselves.
QString ExceptionClassName(const std::exception& e);
QString ExceptionMessage(const std::exception& e);

// The program's singletons are created by start-up steps (KnStartup.h) and reached through
// GlobalX() accessors; using one outside start-up and shut-down is a programming error.
template <class Holder>
auto& RequireGlobal(const Holder& holder, const char* name)
{
  if (!holder)
    throw EKError(QStringLiteral("%1 is used before start-up or after shut-down").arg(QLatin1String(name)));
  return *holder;
}
