#pragma once
// Helpers shared by the test suites.

#include <QByteArray>
#include <QString>

// Writes bytes to a file, creating its folder; fails the test when it cannot.
void WriteTestFile(const QString& fileName, const QByteArray& bytes);
QByteArray ReadTestFile(const QString& fileName);
