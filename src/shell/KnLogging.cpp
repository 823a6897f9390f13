/*
 * Appends trace lines to a file through one program-wide logger, which CreateGlobalLogging makes
 * and FreeGlobalLogging destroys.
 */
#include "KnLogging.h"

#include "KnErrors.h"

#include <QFile>
#include <memory>

namespace
{
std::unique_ptr<TKLogging> GLogging;
} // namespace

void TKLogging::Log(const QString& text) const
{
  if (!Enabled || FileName.isEmpty())
    return;
  QFile file(FileName);
  // If the file cannot be opened, the line is dropped without an error.
  if (file.open(QIODevice::WriteOnly | QIODevice::Append))
    file.write(text.toUtf8() + "\r\n");
}

TKLogging& GlobalLogging()
{
  return RequireGlobal(GLogging, "GlobalLogging");
}

bool HasGlobalLogging()
{
  return GLogging != nullptr;
}

void CreateGlobalLogging()
{
  if (!GLogging)
    GLogging = std::make_unique<TKLogging>();
}

void FreeGlobalLogging()
{
  GLogging.reset();
}
