/*
 * Runs file prompts in two ways: a plain one goes straight to the modal runner, while one with a
 * preview or an options button builds its own QFileDialog and adds panels to it. A selection in
 * that dialog reaches SelectionChanged, which lets the owner judge the file and then paints the
 * preview at once to learn whether it can be drawn. The panels belong to the dialog, and the
 * guarded pointers to them turn null when it is destroyed at the end of Execute. Results are
 * copied back into the properties only after the user accepts.
 */
#include "KnExtDlgs.h"

#include "KnHelpFile.h"
#include "KnMessageDialog.h"
#include "KnUIGraphCtrl.h"
#include "KnUtils.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{
const QString NoneText = QStringLiteral("(None)");
const QString InvalidText = QStringLiteral("Invalid project");

// The preview button's glyph: a magnifying glass.
QIcon PreviewGlyph()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 1.6));
  painter.setBrush(QColor(200, 225, 255));
  painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  painter.setPen(QPen(QColor(40, 40, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
  return QIcon(pixmap);
}

// Opens the large preview on a double click of the small one.
class TKDoubleClickFilter : public QObject
{
public:
  // The parent owns the filter, so it lives exactly as long as the widget it is given as parent.
  TKDoubleClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), FAction(std::move(action)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::MouseButtonDblClick)
    {
      FAction();
      // True ends the handling here, so the watched control never sees the double click itself.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> FAction;
};

// "(*.lvp)" at the end of a description that repeats the pattern.
QString WithoutPatternSuffix(const QString& description, const QString& pattern)
{
  const QString suffix = QStringLiteral("(") + pattern + QStringLiteral(")");
  if (description.endsWith(suffix))
    return TrimText(description.left(description.size() - suffix.size()));
  return TrimText(description);
}
} // namespace

// "Project files (*.lvp)|*.lvp|All files (*.*)|*.*" becomes "Project files (*.lvp);;All files
// (*)". Each pair yields one entry in the same order, which is what lets FilterIndex address the
// result.
QString NameFiltersFromFilter(const QString& filter)
{
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Steps through whole pairs; a last description without a pattern is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
  {
    const QString pattern = TrimText(parts[i + 1]);
    QStringList patterns;
    for (const QString& one : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    {
      const QString trimmed = TrimText(one);
      patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    // An empty pattern matches every file: "Any|" becomes "Any (*)".
    if (patterns.isEmpty())
      patterns << QStringLiteral("*");
    filters << WithoutPatternSuffix(parts[i], pattern) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                 QStringLiteral(")");
  }
  return filters.join(QStringLiteral(";;"));
}

TKOpenDialog::TKOpenDialog(QObject* owner) : QObject(owner)
{
}

TKOpenDialog::~TKOpenDialog() = default;

QString TKOpenDialog::HelpKeyword() const
{
  return FHelpPage.isEmpty() ? MakeHelpKeyword(FTitle) : FHelpPage;
}

TKFilePrompt TKOpenDialog::MakePrompt(QWidget* parent) const
{
  TKFilePrompt prompt;
  // A save may name a new file: "must exist" means nothing there.
  prompt.Kind = IsSaveDialog() ? TKFilePromptKind::Save : TKFilePromptKind::Open;
  prompt.Parent = parent;
  prompt.Caption = FTitle;
  prompt.Filter = NameFiltersFromFilter(FFilter);
  const QStringList filters = prompt.Filter.split(QStringLiteral(";;"));
  // The index counts from 1, so 2 picks filters[1]. A value out of range selects no filter instead
  // of reading past the list.
  if (FFilterIndex >= 1 && FFilterIndex <= filters.size())
    prompt.SelectedFilter = filters[FFilterIndex - 1];
  // Accepts the extension with or without its dot: ".lvp" and "lvp" both give "lvp".
  prompt.DefaultSuffix = FDefaultExt.startsWith(QLatin1Char('.')) ? FDefaultExt.mid(1) : FDefaultExt;
  prompt.ConfirmOverwrite = !IsSaveDialog() || FOverwritePrompt;
  prompt.Directory = FInitialDir;
  // The directory field also carries the proposed name. "a.lvp" with the folder "D:/Work" gives
  // "D:/Work/a.lvp", while an absolute name overrides the initial folder.
  if (!FFileName.isEmpty())
    prompt.Directory = QFileInfo(FFileName).isAbsolute() || FInitialDir.isEmpty()
                         ? FFileName
                         : FInitialDir + QLatin1Char('/') + FFileName;
  return prompt;
}

bool TKOpenDialog::Execute(QWidget* parent)
{
  const TKFilePrompt prompt = MakePrompt(parent);
  TKFilePromptResult result;
  if (!FPreviewVisible && !FOptionsOn)
    result = ModalRunner().PromptForFiles(prompt);
  else
  {
    QFileDialog dialog(parent);
    TKModalRunner::ConfigureFileDialog(dialog, prompt);
    // Comes after ConfigureFileDialog so that this mode has the last word; AnyFile also accepts a
    // name that does not exist yet.
    if (!IsSaveDialog() && !FFileMustExist)
      dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setObjectName(IsSaveDialog() ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    FDialog = &dialog;
    // SelectionChanged ignores a repeated name. Without this reset, picking the same file as in
    // the previous run would show no preview.
    FSelected.clear();
    AddPanels(dialog);
    result = ModalRunner().RunFileDialog(dialog, prompt);
    // The dialog's hint goes with it.
    QToolTip::hideText();
    FDialog = nullptr;
  }
  // Leaving here on a cancel keeps FileName, Files and FilterIndex as they were before the call.
  if (!result.Accepted || result.Files.isEmpty())
    return false;
  FFiles = result.Files;
  FFileName = result.File();
  const QStringList filters = prompt.Filter.split(QStringLiteral(";;"));
  // Turns the chosen filter text back into a position counted from 1; a text that is not in the
  // list leaves the old index.
  if (const qsizetype index = filters.indexOf(result.SelectedFilter); index >= 0)
    FFilterIndex = int(index) + 1;
  return true;
}

void TKOpenDialog::AddPanels(QFileDialog& dialog)
{
  // Null when the dialog's layout is not a grid; the panels are then created but not placed in a
  // layout.
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (FPreviewVisible)
  {
    auto* picture = new QFrame(&dialog);
    picture->setObjectName(QStringLiteral("PicturePanel"));
    picture->setMinimumWidth(230);
    auto* layout = new QVBoxLayout(picture);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* bar = new QHBoxLayout;
    FPictureLabel = new QLabel(picture);
    FPictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    FPreviewButton = new QToolButton(picture);
    FPreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    FPreviewButton->setIcon(PreviewGlyph());
    FPreviewButton->setToolTip(QStringLiteral("Preview"));
    FPreviewButton->setAccessibleName(QStringLiteral("Preview"));
    FPreviewButton->setAutoRaise(true);
    FPreviewButton->setEnabled(false);
    bar->addWidget(FPictureLabel, 1);
    bar->addWidget(FPreviewButton);
    layout->addLayout(bar);
    auto* paint = new QFrame(picture);
    paint->setObjectName(QStringLiteral("PaintPanel"));
    paint->setFrameShape(QFrame::StyledPanel);
    paint->setFrameShadow(QFrame::Sunken);
    auto* stack = new QStackedLayout(paint);
    // Both widgets share the same area in this mode, so hide and show decide which one is seen:
    // the text or the graph.
    stack->setStackingMode(QStackedLayout::StackAll);
    FPaintText = new QLabel(NoneText, paint);
    FPaintText->setObjectName(QStringLiteral("PaintText"));
    FPaintText->setAlignment(Qt::AlignCenter);
    stack->addWidget(FPaintText);
    FGraph = new TUIGraphCtrl(paint);
    FGraph->setObjectName(QStringLiteral("UIGraphPreview"));
    FGraph->setAccessibleName(QStringLiteral("Preview"));
    FGraph->SetIsGridOn(false);
    FGraph->SetHasHRuler(false);
    FGraph->SetHasVRuler(false);
    FGraph->SetOnPaint([this](TUIGraphCtrl& graph) { PaintPreview(graph); });
    // The double click takes the same route as the preview button, and PreviewClick checks whether
    // a preview is available.
    FGraph->installEventFilter(new TKDoubleClickFilter(FGraph, [this] { PreviewClick(); }));
    FGraph->hide();
    stack->addWidget(FGraph);
    layout->addWidget(paint, 1);
    connect(FPreviewButton, &QToolButton::clicked, this, [this] { PreviewClick(); });
    connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString& file) { SelectionChanged(file); });
    // Adds a new column at the right over the full height: in a grid of 4 rows and 3 columns it
    // takes column 3 and spans 4 rows.
    if (grid)
      grid->addWidget(picture, 0, grid->columnCount(), grid->rowCount(), 1);
  }
  if (FOptionsOn)
  {
    auto* options = new QFrame(&dialog);
    options->setObjectName(QStringLiteral("OptionsPanel"));
    auto* layout = new QHBoxLayout(options);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(QStringLiteral("Options..."), options);
    button->setObjectName(QStringLiteral("OptionsButton"));
    layout->addWidget(button);
    layout->addStretch();
    connect(button, &QPushButton::clicked, this, [this] { OptionsClick(); });
    // Adds a new row at the bottom. The preview column is already counted in columnCount, so the
    // options row also runs below the preview; the order of the two blocks matters.
    if (grid)
      grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // Added with either panel. The keyword is worked out when F1 is pressed, so a help page set
  // while the dialog is open counts.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
  connect(help, &QShortcut::activated, this, [this] {
    if (HasGlobalHelpFile())
      GlobalHelpFile().ShowTopic(0, HelpKeyword());
  });
}

// Both pointers are tested because there may be no preview panel, and because a queued call from
// PaintPreview can arrive after the dialog has gone.
void TKOpenDialog::ShowNone(const QString& text)
{
  if (FGraph)
    FGraph->hide();
  if (FPaintText)
  {
    FPaintText->setText(text);
    FPaintText->show();
  }
}

void TKOpenDialog::SelectionChanged(const QString& fileName)
{
  if (fileName == FSelected)
    return;
  FSelected = fileName;
  // Folders and missing files start as not valid. The owner's handler receives this value and may
  // change it; what it leaves decides whether the preview is drawn.
  bool valid = QFileInfo(fileName).isFile();
  if (FOnSelectionChangeExt)
    FOnSelectionChangeExt(*this, fileName, valid);
  if (valid && FPreviewVisible && FGraph)
  {
    FPictureLabel->setText(QFileInfo(fileName).fileName());
    FPaintText->hide();
    FGraph->show();
    FGraph->Redraw();
    // Drawn at once, so that a file the owner cannot draw shows as such now.
    FPaintFailed = false;
    // The picture is thrown away; only the painting matters. grab() paints before it returns, so
    // PaintPreview has set FPaintFailed by the time it is tested, which a queued repaint would not
    // ensure.
    FGraph->grab();
    if (!FPaintFailed)
    {
      FPreviewButton->setEnabled(true);
      return;
    }
  }
  if (FPictureLabel)
    FPictureLabel->clear();
  if (FPreviewButton)
    FPreviewButton->setEnabled(false);
  ShowNone(FPaintFailed ? InvalidText : NoneText);
}

// An exception must not leave a paint handler, since Qt does not support throwing through its
// event loop. The failure is kept in FPaintFailed instead.
void TKOpenDialog::PaintPreview(TUIGraphCtrl& graph)
{
  if (!FOnDrawUIGraph)
    return;
  try
  {
    FOnDrawUIGraph(graph);
  }
  catch (const std::exception&)
  {
    // The paint goes on; the panel says the file is no project it can draw.
    FPaintFailed = true;
    // Queued so that the graph is not hidden in the middle of its own painting. The flag is tested
    // again on arrival, because another file may have been selected and drawn well in the
    // meantime.
    QMetaObject::invokeMethod(this, [this] {
      if (FPaintFailed)
        ShowNone(InvalidText);
    }, Qt::QueuedConnection);
  }
}

void TKOpenDialog::PreviewClick()
{
  // The double click gets here even while the button is disabled, so its state is what tells
  // whether the selected file could be drawn.
  if (!FGraph || !FPreviewButton || !FPreviewButton->isEnabled())
    return;
  QDialog form(FDialog ? static_cast<QWidget*>(FDialog.data()) : nullptr, Qt::Tool);
  form.setObjectName(QStringLiteral("PreviewForm"));
  form.setWindowTitle(QStringLiteral("Preview"));
  form.setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(&form);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* graph = new TUIGraphCtrl(&form);
  graph->setObjectName(QStringLiteral("UIGraphLarge"));
  graph->setAccessibleName(QStringLiteral("Preview"));
  // The owner's handler draws both graphs, so the large one takes over the direction of the Y axis
  // and the world limits to show the same section.
  graph->SetIsYReversed(FGraph->IsYReversed());
  graph->SetWLimitsLeft(FGraph->WLimitsLeft());
  graph->SetWLimitsTop(FGraph->WLimitsTop());
  graph->SetWLimitsRight(FGraph->WLimitsRight());
  graph->SetWLimitsBottom(FGraph->WLimitsBottom());
  graph->SetOnPaint([this](TUIGraphCtrl& large) {
    try
    {
      if (FOnDrawUIGraph)
        FOnDrawUIGraph(large);
    }
    catch (const std::exception&)
    {
      // Checked already in the small preview; a late failure leaves the canvas empty.
    }
  });
  layout->addWidget(graph);
  // The main window's size, centred on it (Esc closes, as in every dialog).
  if (QWidget* main = ApplicationMainWindow())
  {
    form.resize(main->size());
    // With the main window's centre at (700, 500) and a size of 1200 by 800, the preview moves to
    // (100, 100).
    form.move(main->geometry().center() - QPoint(form.width() / 2, form.height() / 2));
  }
  else
    form.resize(800, 600);
  // Returns only when the preview is closed, so the form and its graph can live on the stack.
  ModalRunner().RunDialog(form);
}

void TKOpenDialog::OptionsClick()
{
  // The file dialog stays open while the owner handles the options; without a handler the button
  // does nothing.
  if (FOnChangeOptions)
    FOnChangeOptions(*this);
}
