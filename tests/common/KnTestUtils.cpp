#include "KnTestUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

void WriteTestFile(const QString& fileName, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadTestFile(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll();
}
