/*
 * Checks how an object keeps its name and passes it through a text file. Write puts the name on
 * one line and Read takes it back through SetName, unless the object is told to skip its name.
 * Names that a plain line would damage are stored in quotes with escapes. The checked wrappers
 * turn input and output errors into an EKError with a fixed message and let a conversion error
 * pass.
 */
#include "KnErrors.h"
#include "KnObject.h"
#include "KnTextFile.h"

#include <gtest/gtest.h>

namespace
{
// Counts the names it was given, to show that reads go through SetName.
class TNameWatcher : public TKObject
{
public:
  void SetName(const QString& Value) override
  {
    ++SetNameCalls;
    TKObject::SetName(Value);
  }
  // Tells a name copied straight into the field, as Assign does, from one that went through
  // SetName, as in Read.
  int SetNameCalls = 0;
};

// An item whose Read and Write raise the exception it is given.
template <class E>
class TFailingObject : public TKObject
{
public:
  void Read(TKTextReader&, int&) override { throw E(QStringLiteral("inner read")); }
  void Write(TKTextWriter&, int) override { throw E(QStringLiteral("inner write")); }
};
} // namespace

TEST(KnObject, NewObjectDefaultsAndAssignCopiesOnlyTheName)
{
  TKObject source;
  EXPECT_EQ(source.Name(), QString());
  EXPECT_EQ(source.Id(), -1);
  EXPECT_FALSE(source.SkipName());
  EXPECT_EQ(source.GetValue(), 0.0);
  // The base class holds no value: it accepts 5.0 and still answers 0.
  source.SetValue(5.0);
  EXPECT_EQ(source.GetValue(), 0.0);

  source.SetName(QStringLiteral("Clay"));
  source.SetId(7);
  source.SetSkipName(true);
  TNameWatcher target;
  target.Assign(source);
  EXPECT_EQ(target.Name(), QStringLiteral("Clay"));
  EXPECT_EQ(target.SetNameCalls, 0); // the field itself is copied
  EXPECT_EQ(target.Id(), -1);
  EXPECT_FALSE(target.SkipName());
}

TEST(KnObject, ReadTrimsTheNameLineAndWriteWritesIt)
{
  TKTextReader reader = TKTextReader::FromText(QStringLiteral(" \tPeat  \r\nnext\r\n"));
  TNameWatcher object;
  // Passed to Read by reference, so an override could change it; the base class must leave it at
  // 3.
  int version = 3;
  object.Read(reader, version);
  EXPECT_EQ(object.Name(), QStringLiteral("Peat"));
  EXPECT_EQ(object.SetNameCalls, 1);
  EXPECT_EQ(version, 3);
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("next"));

  TKTextWriter writer;
  object.Write(writer, version);
  EXPECT_EQ(writer.Text(), QStringLiteral("Peat\r\n"));
}

// Writer and reader must agree on the flag. With it set the reader does not move, so a name line
// that was written anyway would be left for whatever is read next.
TEST(KnObject, SkipNameReadsAndWritesNoLine)
{
  TKObject object;
  object.SetName(QStringLiteral("Sand"));
  object.SetSkipName(true);
  TKTextWriter writer;
  object.Write(writer, 1);
  EXPECT_EQ(writer.Text(), QString());

  TKTextReader reader = TKTextReader::FromText(QStringLiteral("Other\r\n"));
  int version = 1;
  object.Read(reader, version);
  EXPECT_EQ(object.Name(), QStringLiteral("Sand"));
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("Other"));
}

TEST(KnObject, CheckedReadAndWriteTranslateOnlyInputOutputErrors)
{
  int version = 1;
  TKTextWriter writer;
  {
    // A reader without text is already at its end, so reading the name raises the I/O error.
    TKTextReader empty;
    TKObject object;
    EXPECT_TRUE(WriteObjectChecked(object, writer, version));
    try
    {
      ReadObjectChecked(object, empty, version);
      FAIL() << "reading past the end must fail";
    }
    catch (const EInOutError&)
    {
      FAIL() << "the I/O error must be replaced";
    }
    catch (const EKError& e)
    {
      EXPECT_EQ(e.Message(), QStringLiteral("InputFile ReadError"));
      // The class name is compared because this handler would also catch exceptions derived from
      // EKError.
      EXPECT_EQ(e.ClassName(), QStringLiteral("EKError"));
    }
  }
  {
    TFailingObject<EInOutError> object;
    TKTextReader reader = TKTextReader::FromText(QStringLiteral("x\r\n"));
    try
    {
      WriteObjectChecked(object, writer, version);
      FAIL() << "the write must fail";
    }
    catch (const EKError& e)
    {
      EXPECT_EQ(e.Message(), QStringLiteral("InputFile WriteError"));
      EXPECT_EQ(e.ClassName(), QStringLiteral("EKError"));
    }
  }
  {
    TFailingObject<EConvertError> object;
    TKTextReader reader = TKTextReader::FromText(QStringLiteral("x\r\n"));
    EXPECT_THROW(ReadObjectChecked(object, reader, version), EConvertError);
    EXPECT_THROW(WriteObjectChecked(object, writer, version), EConvertError);
  }
}

TEST(KnObject, EveryNameReadsBackExactlyAndPlainNamesAreWrittenAsBefore)
{
  // Half of a surrogate pair has no valid UTF-8 form; the escape carries it through the byte round
  // trip below.
  const QString loneSurrogate(QChar(0xD800));
  // A name that would itself be unpacked on reading must be quoted once more: a bare pair of
  // quotes would come back as the empty name. "Sand" in quotes is written unchanged, because the
  // reader leaves a line alone that had no need of quoting.
  const struct
  {
    const char* What;
    QString Name;
    QString Line;
  } cases[] = {
    {"plain", QStringLiteral("Peat"), QStringLiteral("Peat")},
    {"inner blanks and quotes", QStringLiteral("Clay \"B\" a\\b"), QStringLiteral("Clay \"B\" a\\b")},
    {"quoted plain name", QStringLiteral("\"Sand\""), QStringLiteral("\"Sand\"")},
    {"empty", QString(), QStringLiteral("\"\"")},
    {"control character at the end", QStringLiteral("a\x03"), QStringLiteral("\"a\\u0003\"")},
    {"blanks at the ends", QStringLiteral(" Loam\t"), QStringLiteral("\" Loam\\u0009\"")},
    {"line break", QStringLiteral("two\r\nlines"), QStringLiteral("\"two\\u000d\\u000alines\"")},
    {"broken UTF-16", u'x' + loneSurrogate, QStringLiteral("\"x\\ud800\"")},
    {"byte-order mark first", QChar(0xFEFF) + QStringLiteral("Clay"), QStringLiteral("\"\\ufeffClay\"")},
    {"byte-order mark within", QStringLiteral("Clay") + QChar(0xFEFF) + QStringLiteral("B"),
     QStringLiteral("Clay") + QChar(0xFEFF) + QStringLiteral("B")},
    {"looks quoted", QStringLiteral("\"\""), QStringLiteral("\"\\\"\\\"\"")},
    {"looks escaped", QStringLiteral("\"\\u0003\""), QStringLiteral("\"\\\"\\\\u0003\\\"\"")},
  };
  for (const auto& c : cases)
  {
    TKObject object;
    object.SetName(c.Name);
    TKTextWriter writer;
    object.Write(writer, 1);
    // The line after the name proves that the name, line breaks included, took up exactly one
    // line.
    writer.WriteLine(QStringLiteral("next"));
    EXPECT_EQ(writer.Lines(), QStringList({c.Line, QStringLiteral("next")})) << c.What;

    TKTextReader reader = TKTextReader::FromBytes(writer.Text().toUtf8());
    TKObject read;
    int version = 1;
    read.Read(reader, version);
    EXPECT_EQ(read.Name(), c.Name) << c.What;
    EXPECT_EQ(reader.ReadLine(), QStringLiteral("next")) << c.What;
  }
}

TEST(KnObject, LinesThatOnlyLookQuotedAreReadAsTheyStand)
{
  // The texts miss the quoted form in different ways: quotes that were not needed, an unknown
  // escape, a bare quote inside, an escape that is too short, a lone quote, and a closing quote
  // that is itself escaped. They come back unchanged instead of raising an error.
  for (const QString& line : {QStringLiteral("\"Sand\""), QStringLiteral("\"a\\x\""), QStringLiteral("\"a\"b\""),
                             QStringLiteral("\"\\u00\""), QStringLiteral("\""), QStringLiteral("\"end\\\"")})
    EXPECT_EQ(NameFromLine(line), line) << line.toStdString();
}
