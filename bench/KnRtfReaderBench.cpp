// Reading rich text into the text view's document: a quarter and a whole megabyte of short
// formatting runs, groups and paragraphs. The time per byte must stay the same as the
// document grows.

#include "KnBenchMain.h"
#include "KnRtfReader.h"

#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <benchmark/benchmark.h>

namespace
{

// About the given number of bytes of rich text, made of the short runs a long generated (or
// crafted) document holds.
QByteArray MakeRtf(qsizetype bytes)
{
  const QByteArray unit = "\\b x\\b0 y\\fs30 z\\cf1 w{\\i one}{\\b two} three\\par\\qc four\\par\\pard ";
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                   "{\\colortbl ;\\red255\\green0\\blue0;}";
  rtf.reserve(bytes + unit.size() + 1);
  while (rtf.size() < bytes)
    rtf += unit;
  rtf += '}';
  return rtf;
}

void ReadInto(benchmark::State& state, QTextDocument& document)
{
  const QByteArray rtf = MakeRtf(state.range(0) * 1024);
  for (auto _ : state)
  {
    TKRtfReader::Read(rtf, document);
    benchmark::DoNotOptimize(document.characterCount());
  }
  state.SetBytesProcessed(state.iterations() * rtf.size());
}

void BM_ReadIntoDocument(benchmark::State& state)
{
  QTextDocument document;
  ReadInto(state, document);
}

// The view's document carries a layout, which every change outside one edit block re-lays.
void BM_ReadIntoTextEdit(benchmark::State& state)
{
  QTextEdit edit;
  edit.setReadOnly(true);
  edit.resize(640, 400);
  ReadInto(state, *edit.document());
}

} // namespace

BENCHMARK(BM_ReadIntoDocument)->ArgName("KB")->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIntoTextEdit)->ArgName("KB")->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  // Measured without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  return RunBenchmarks<QApplication>(argc, argv, [](TKStartupSequence&) {});
}
