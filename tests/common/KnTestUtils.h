#pragma once
// Helpers shared by the test suites.

#include <QByteArray>
#include <QString>

// Writes bytes to a file, creating its folder; fails the test when it cannot.
void WriteTestFile(const QString& fileName, const QByteArray& bytes);
QByteArray ReadTestFile(const QString& fileName);

// The nine-line header block of an input file, with CR LF line ends, titled Title.
QByteArray TestInputFileHeader(const QByteArray& title);
