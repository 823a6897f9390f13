/*
 * Tests the text lookup and the form translation against small in-memory stores. The lookup is
 * called directly with a language index, while the translation calls are judged by the widget's
 * title and tool tip. A filled text without an entry becomes "---", and a blank text stays as it
 * is.
 */
#include "KnFormTranslator.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace
{
// Q_OBJECT gives the type its own class name at run time, which the key [*TKTestForm.Caption#] has
// to match.
class TKTestForm : public QWidget
{
  Q_OBJECT
};
} // namespace

TEST(KnLanguageRepository, LookupWalksTheFormClassAndFollowsReferences)
{
  TKLanguageRepository repository;
  // Entries come in threes: key, text 0, text 1. For index 1 the caption is "@[*Other#]", which
  // refers to the entry [*Other#], whose text 1 is "Window".
  repository.Store() = {QStringLiteral("[*TKTestForm.Caption#]"), QStringLiteral("Venster"),
                        QStringLiteral("@[*Other#]"), QStringLiteral("[*Other#]"),
                        QStringLiteral("Ander"), QStringLiteral("Window")};
  TKTestForm form;
  EXPECT_EQ(LookupComponentText(repository, &form, QStringLiteral("Caption"), QStringLiteral("x"), 0),
            QStringLiteral("Venster"));
  EXPECT_EQ(LookupComponentText(repository, &form, QStringLiteral("Caption"), QStringLiteral("x"), 1),
            QStringLiteral("Window"));
  EXPECT_EQ(LookupComponentText(repository, &form, QStringLiteral("Hint"), QStringLiteral("x"), 0),
            QStringLiteral("---"));
  // A blank default is returned as it is, without a lookup.
  EXPECT_EQ(LookupComponentText(repository, &form, QStringLiteral("Caption"), QStringLiteral("  "), 0),
            QStringLiteral("  "));
}

TEST(KnFormTranslator, TranslatingWithAnEmptyStoreShowsDashesOnlyForFilledTexts)
{
  TKLanguageRepository repository;
  QWidget form;
  form.setWindowTitle(QStringLiteral("Soil"));
  TranslateFormCaption(repository, &form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("---"));
  form.setToolTip(QStringLiteral(" "));
  TranslateComponentProperty(repository, &form, QStringLiteral("Hint"));
  EXPECT_EQ(form.toolTip(), QStringLiteral(" "));
}

#include "KnFormTranslatorTest.moc"
